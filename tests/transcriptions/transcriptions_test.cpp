// The transcriptions register and the rectification files as rules: writes with
// their scans as single transactions, identifiers after a settings file went
// back, the filters, the states, the letter's values, the report's paragraphs
// and the summaries' periods.
#include "registers/register_support.h"
#include "registers/rtf_text_support.h"

#include "transcriptions/rectifications.h"
#include "transcriptions/transcriptions.h"

#include "registers/common/gui/act_list_model.h"
#include "registers/common/mention_communications.h"

#include "core/history.h"
#include "core/resync.h"
#include "core/scans.h"
#include "core/tables.h"
#include "core/settings.h"
#include "core/workspace.h"
#include "documents/rtf_replace.h"
#include "documents/template_store.h"

#include <QDir>
#include <QFile>

#include <algorithm>

using namespace orvelin;
using namespace orvelin::transcriptions;
using orvelin::registers::ActRecord;

namespace {

// Builds a complete transcription request in which only the person, the address number and the
// request date (DINDATA, today by default) vary. ADRDATA is always 3 Feb 2024, which the
// address-date filter cases and the letter's "03.02.2024" rely on.
ActRecord request(const QString& name, const QString& adrNr, const QDate& date = QDate::currentDate()) {
    ActRecord r;
    r.set("NRDOS", "D1").set("DINDATA", date).set("TIP", "NASTERE").set("CSERIA", "AB").set("CNR", "1234");
    r.set("ELIBDE", "PARIS").set("PRIMDEST", "SIBIU").set("JUDDEST", "SIBIU").set("SPC", "Serviciul Sibiu");
    r.set("ADRNR", adrNr).set("ADRDATA", QDate(2024, 2, 3)).set("NUME_P", name).set("SOLIC", "POP ION");
    r.set("SOLLOC", "BRASOV").set("SOLSTR", "LUNGA").set("SOLNR", "5").set("SOLBL", "A1").set("SOLSC", "B");
    r.set("SOLET", "3").set("SOLAP", "12");
    return r;
}

// Builds a rectification file whose act date (DINDATA) is always 3 Feb 2001 and whose act number
// is 45, as the report text expects. Only the holder's name, the address date and the kind vary.
ActRecord file(const QString& name, const QDate& addressDate, const QString& kind = "NASTERE") {
    ActRecord r;
    r.set("TIPACT", kind).set("NUME", name).set("PRIMARIA", "SIBIU").set("NRACT", "45");
    r.set("DINDATA", QDate(2001, 2, 3)).set("NRADR", "A7").set("DATAADR", addressDate);
    return r;
}

// One rectification entry: the box (RUBRICA), the wrong value and the correct value. The report
// turns each entry into a "La rubrica … in loc de … se va inscrie …" paragraph.
ActRecord entry(const QString& box, const QString& wrong, const QString& right) {
    return ActRecord().set("RUBRICA", box).set("GRESIT", wrong).set("CORECT", right);
}

// Each test gets a real scan file plus the registers of RegisterFixture. The scan register a test
// opens is closed in TearDown, before the base fixture's own teardown.
class TranscriptionsTest : public registers_test::RegisterFixture {
protected:
    void SetUp() override {
        RegisterFixture::SetUp();
        // The scan must exist on disk for AddTranscription to keep it. Its content is only the
        // four bytes "jpeg", and the ".gone" path built from it is never created.
        scan_ = QString::fromStdString((tmp_.path() / "cerere.jpg").string());
        QFile f(scan_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("jpeg");
    }
    void TearDown() override {
        CloseScanRegister();
        RegisterFixture::TearDown();
    }
    // Returns the identifiers that the register's current store lists for a built filter, in the
    // store's order. The cases compare them with vectors in insertion order.
    static std::vector<qint64> listed(const registers::RegisterDescription& d, const Filter& f) {
        return registers::ActStore(d, d.current).crts(f);
    }
    QString scan_;
};

TEST_F(TranscriptionsTest, WritesTakeTheirScansAllOrNothing) {
    OpenScanRegister(kScanTranscriere);
    const Outcome added = AddTranscription(request("MORARU DAN", "12"), scan_);
    ASSERT_TRUE(added.saved) << added.error.toStdString();
    // Stored scans are looked up by the record's identifier as text.
    const QString stored = FindScan(QString::number(added.id));
    EXPECT_TRUE(QFile::exists(stored));
    EXPECT_EQ(StateOf(added.id), kLucru);

    // A scan that cannot be kept: neither the request nor a scan row is written.
    const Outcome refused = AddTranscription(request("MORARU ANA", "13"), scan_ + QStringLiteral(".gone"));
    EXPECT_FALSE(refused.saved);
    EXPECT_FALSE(refused.error.isEmpty());
    // Only the first request and its one Arhiva row remain, so the refused add left neither a
    // request nor a scan row behind.
    EXPECT_EQ(count("Transcrieri"), 1);
    EXPECT_EQ(count("Arhiva"), 1);

    // Modifying keeps the state; removing the scan goes with the rewrite.
    ASSERT_TRUE(SetAprobat(added.id, kAprobat));
    // An empty scan path on modify detaches the stored scan: its Arhiva row and its file both go.
    // The APROBAT state set just before survives the rewrite.
    ASSERT_TRUE(ModifyTranscription(added.id, request("MORARU DANIEL", "12"), QString()).saved);
    EXPECT_EQ(StateOf(added.id), kAprobat);
    EXPECT_EQ(count("Arhiva"), 0);
    EXPECT_FALSE(QFile::exists(stored));

    // The scan is attached again so that deletion can be checked to remove the row, the Arhiva row
    // and the file together.
    ASSERT_TRUE(ModifyTranscription(added.id, request("MORARU DANIEL", "12"), scan_).saved);
    const QString again = FindScan(QString::number(added.id));
    ASSERT_TRUE(DeleteTranscription(added.id).saved);
    EXPECT_EQ(count("Transcrieri"), 0);
    EXPECT_EQ(count("Arhiva"), 0);
    EXPECT_FALSE(QFile::exists(again));

    // Rectification files use their own scan register. Deleting a file also removes its RectifDet
    // entries, its Arhiva row and its scan file.
    OpenScanRegister(kScanRectificare);
    const Outcome f = AddFile(file("LUPU ION", QDate(2024, 1, 1)), scan_);
    ASSERT_TRUE(f.saved);
    const QString fileScan = FindScan(QString::number(f.id));
    for (const char* box : {"NUME", "PRENUME"}) ASSERT_TRUE(AddEntry(f.id, entry(box, "X", "Y")).saved);
    ASSERT_TRUE(DeleteFile(f.id).saved);
    EXPECT_EQ(count("Rectificari"), 0);
    EXPECT_EQ(count("RectifDet"), 0);
    EXPECT_EQ(count("Arhiva"), 0);
    EXPECT_FALSE(QFile::exists(fileScan));
    EXPECT_TRUE(Entries(f.id).empty());
}

// Requests, files and their entries go into the history under their own keys, the
// entries under the file they belong to, as the clerk who wrote them.
TEST_F(TranscriptionsTest, HistoryNamesEachRecordByItsKey) {
    // Every write until the reset below is recorded under this user. The reset keeps the name off
    // any later writes.
    SetHistoryUser(QStringLiteral("ELENA"));
    OpenScanRegister(kScanTranscriere);
    const Outcome added = AddTranscription(request("MORARU DAN", "12"), QString());
    ASSERT_TRUE(added.saved);
    ASSERT_TRUE(SetAprobat(added.id, kAprobat));
    OpenScanRegister(kScanRectificare);
    const Outcome f = AddFile(file("LUPU ION", QDate(2024, 1, 1)), QString());
    const Outcome e = AddEntry(f.id, entry("NUME", "LUPUL", "LUPU"));
    ASSERT_TRUE(f.saved && e.saved);
    ASSERT_TRUE(DeleteEntry(e.id).saved);
    SetHistoryUser(QString());

    HistoryFilter byRegister;
    byRegister.registerName = QStringLiteral("Transcrieri");
    const auto requests = ReadHistory(db(), byRegister);
    ASSERT_FALSE(requests.empty());
    for (const HistoryEntry& h : requests) {
        EXPECT_EQ(h.table, "Transcrieri");
        EXPECT_EQ(h.key, QString::number(added.id));
        EXPECT_EQ(h.user, "ELENA");
    }
    // The approval appears as a change of the APROBAT field from kLucru to kAprobat.
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const HistoryEntry& h) {
        return h.action == dbase::kHistoryChanged && h.field == "APROBAT" && h.before == kLucru && h.after == kAprobat;
    }));

    // The file's whole history: its addition and its state IN LUCRU, its entry's addition
    // and deletion.
    byRegister.registerName = QStringLiteral("Rectificari");
    const auto files = ReadHistory(db(), byRegister);
    ASSERT_FALSE(files.empty());
    // ActHistory starts from the file's first history row and gathers every row whose act is f.id,
    // from both Rectificari and RectifDet.
    const auto whole = ActHistory(db(), files.front());
    QStringList seen;
    for (const HistoryEntry& h : whole) {
        EXPECT_EQ(h.act, f.id);
        // A single action can leave several history rows, so table, key and action are collapsed
        // to one line each, kept in first-seen order.
        const QString line = h.table + '|' + h.key + '|' + h.action;
        if (!seen.contains(line)) seen << line;
    }
    const QString fileKey = QString::number(f.id), nrr = QString::number(e.id);
    const QStringList expected = {"Rectificari|" + fileKey + "|ADAUGARE", "Rectificari|" + fileKey + "|MODIFICARE",
                                  "RectifDet|" + nrr + "|ADAUGARE", "RectifDet|" + nrr + "|STERGERE"};
    EXPECT_EQ(seen.join(u' ').toStdString(), expected.join(u' ').toStdString());
}

TEST_F(TranscriptionsTest, IdentifiersNeverRepeatAfterTheSettingsWentBack) {
    OpenScanRegister(kScanTranscriere);
    for (const char* n : {"A", "B", "C"}) ASSERT_TRUE(AddTranscription(request(n, "1"), QString()).saved);
    const Outcome f = AddFile(file("LUPU ION", QDate(2024, 1, 1)), QString());
    const Outcome e = AddEntry(f.id, entry("NUME", "X", "Y"));
    // An older copy of the settings file comes back.
    for (const char* key : {"TRID", "RECTIFCRT", "NRR"}) SetIndex(QLatin1String(key), QStringLiteral("1"));

    // TRID was set back to 1, yet the new request gets 4, one past the three already stored, and
    // the counter then stands at 5. Files and entries likewise continue one past their highest
    // stored identifier.
    EXPECT_EQ(AddTranscription(request("D", "1"), QString()).id, 4);
    EXPECT_EQ(PeekIndex("TRID"), "5");
    EXPECT_EQ(AddFile(file("LUPU ANA", QDate(2024, 1, 1)), QString()).id, f.id + 1);
    EXPECT_EQ(AddEntry(f.id, entry("NUME", "X", "Z")).id, e.id + 1);

    for (const char* key : {"TRID", "RECTIFCRT", "NRR"}) SetIndex(QLatin1String(key), QStringLiteral("1"));
    // ResyncCounters returns no messages and raises each counter to one past its highest stored
    // identifier. Transcriptions reach 4, so TRID becomes 5; files reach f.id+1, so RECTIFCRT
    // becomes f.id+2; entries reach e.id+1, so NRR becomes e.id+2.
    EXPECT_TRUE(ResyncCounters().isEmpty());
    EXPECT_EQ(PeekIndex("TRID"), "5");
    EXPECT_EQ(PeekIndex("RECTIFCRT"), QString::number(f.id + 2));
    EXPECT_EQ(PeekIndex("NRR"), QString::number(e.id + 2));
}

TEST_F(TranscriptionsTest, FiltersBindTheirValues) {
    OpenScanRegister(kScanTranscriere);
    std::map<QString, qint64> ids;
    // The numbers contain % and _ so that a filter passing them on as wildcards would match too
    // much. For example, "1%" used as a pattern would also catch "12", "120", "12B", "1X" and
    // "1_".
    for (const char* nr : {"12", "120", "12B", "312", "1%", "1X", "1_"}) {
        ActRecord r = request(QStringLiteral("P") + QLatin1String(nr), QLatin1String(nr));
        // Only "120" differs in kind and authority, so the kind and authority filters must pick it
        // alone.
        if (QLatin1String(nr) == QLatin1String("120")) r.set("TIP", "DECES").set("ELIBDE", "ROMA");
        ids[QLatin1String(nr)] = AddTranscription(r, QString()).id;
    }
    auto idsOf = [&](std::initializer_list<const char*> nrs) {
        std::vector<qint64> v;
        for (const char* n : nrs) v.push_back(ids[QLatin1String(n)]);
        return v;
    };
    const auto& d = TranscriptionRegister();
    // The TranscriptionFilter fields are kind, person, authority, address number and address date,
    // and kIndiferent leaves a field unrestricted. The address number matches as a prefix: "12"
    // finds 12, 120 and 12B but not 312. All requests share the address date 3 Feb 2024, so 4 Feb
    // finds none.
    const struct {
        const char* what;
        TranscriptionFilter filter;
        std::vector<qint64> rows;
    } cases[] = {
        {"address number 12 as a prefix", {kIndiferent, "", kIndiferent, "12", std::nullopt}, idsOf({"12", "120", "12B"})},
        {"a typed % matches itself", {kIndiferent, "", kIndiferent, "1%", std::nullopt}, idsOf({"1%"})},
        {"a typed _ matches itself", {kIndiferent, "", kIndiferent, "1_", std::nullopt}, idsOf({"1_"})},
        {"kind", {"DECES", "", kIndiferent, "", std::nullopt}, idsOf({"120"})},
        {"authority", {kIndiferent, "", "ROMA", "", std::nullopt}, idsOf({"120"})},
        {"person", {kIndiferent, "P312", kIndiferent, "", std::nullopt}, idsOf({"312"})},
        {"address date", {kIndiferent, "", kIndiferent, "", QDate(2024, 2, 3)}, idsOf({"12", "120", "12B", "312", "1%", "1X", "1_"})},
        {"another address date", {kIndiferent, "", kIndiferent, "", QDate(2024, 2, 4)}, {}},
    };
    // The `<<` attaches each case's description to any failure.
    for (const auto& c : cases) EXPECT_EQ(listed(d, c.filter.build()), c.rows) << c.what;

    // Rectification files by the beginning of the holder's name, the count following.
    for (const char* n : {"POPESCU ION", "POPA ANA", "POP_ESCU", "LUPU ION"}) AddFile(file(n, QDate(2024, 1, 1)), QString());
    const auto& r = RectificationRegister();
    auto names = [&](const QString& typed) {
        // The holder's name is the second field, as the person is in TranscriptionFilter.
        RectificationFilter f{kIndiferent, typed, kIndiferent, "", std::nullopt};
        return registers::ActStore(r, r.current).count(f.build());
    };
    EXPECT_EQ(names("POP"), 3);
    EXPECT_EQ(names("POPE"), 1);
    EXPECT_EQ(names("POP_"), 1);
    EXPECT_EQ(names(""), 4);
}

TEST_F(TranscriptionsTest, NameFiltersWithoutDiacritics) {
    OpenScanRegister(kScanTranscriere);
    // Both forms of ş and ţ (comma below and cedilla), capitals and small letters.
    const char* people[] = {"ŞTEFĂNESCU ŢICU", "ȘTEFĂNESCU ȚICU", "STEFANESCU TICU", "Ştefănescu Ţicu",
                            "STEFANESCU TICUŢA"};
    // ids[i] belongs to people[i], which the persons column of the cases indexes.
    std::vector<qint64> ids;
    for (const char* p : people) {
        ids.push_back(AddTranscription(request(QString::fromUtf8(p), "1"), QString()).id);
        // Every person is also a rectification file holder, so each case checks both registers at
        // once.
        AddFile(file(QString::fromUtf8(p), QDate(2024, 1, 1)), QString());
    }
    const auto& d = TranscriptionRegister();
    const auto& r = RectificationRegister();
    // A transcription's person must match whole, while a file holder only has to begin with the
    // typed text. So folded "STEFANESCU TICU" finds persons 0 to 3 but not TICUŢA, yet counts all
    // 5 files. Exact matching keeps case: "STEFANESCU TICU" finds person 2 and files 2 and 4. The
    // comma-below spelling finds persons 0 and 1 but not the small-letter person 3.
    const struct {
        const char* typed;
        bool fold;
        std::vector<int> persons;  // the transcriptions' person, whole
        int files;                 // the rectification files whose holder begins so
    } cases[] = {
        {"STEFANESCU TICU", true, {0, 1, 2, 3}, 5},
        {"ştefănescu ţicu", true, {0, 1, 2, 3}, 5},
        {"stefanescu ticuta", true, {4}, 1},
        {"STEFANESCU TICU", false, {2}, 2},
        {"ŞTEFĂNESCU", false, {}, 2},  // both stored with the cedilla letters
        {"ȘTEFĂNESCU ȚICU", false, {0, 1}, 2},  // typed with the comma below, found as stored
        {"ŞT%", true, {}, 0},          // a typed % matches itself
    };
    for (const auto& c : cases) {
        // The trace names the typed text and its mode on each failure.
        SCOPED_TRACE(std::string(c.typed) + (c.fold ? " folded" : " exact"));
        TranscriptionFilter t{kIndiferent, QString::fromUtf8(c.typed), kIndiferent, "", std::nullopt};
        t.withoutDiacritics = c.fold;
        std::vector<qint64> expected;
        for (int i : c.persons) expected.push_back(ids[size_t(i)]);
        EXPECT_EQ(listed(d, t.build()), expected);
        RectificationFilter f{kIndiferent, QString::fromUtf8(c.typed), kIndiferent, "", std::nullopt};
        f.withoutDiacritics = c.fold;
        EXPECT_EQ(registers::ActStore(r, r.current).count(f.build()), c.files);
    }
}

TEST_F(TranscriptionsTest, StatesGateTheLetterWhichFillsEveryColumn) {
    // The table as the data revision leaves it, PRIMARIA appended.
    closeDatabase();
    const auto table = toPath(dataPath("Transcrieri.dbf"));
    std::filesystem::remove(table);
    ASSERT_TRUE(CreateTableIfMissing(table, TranscriptionFields()));
    OpenScanRegister(kScanTranscriere);
    const qint64 id = AddTranscription(request("MORARU DAN", "12"), QString()).id;
    // A request in work may get its letter, so there is no refusal for kLucru. An answered request
    // cannot be set back to kLucru.
    EXPECT_FALSE(LetterRefusal(kLucru));
    EXPECT_FALSE(SetAprobat(id, kLucru));
    ASSERT_TRUE(SetAprobat(id, kRespins));
    EXPECT_EQ(LetterRefusal(StateOf(id)), QStringLiteral("Transcrierea este deja RESPINSA!"));
    EXPECT_EQ(LetterRefusal(kAprobat), QStringLiteral("Transcrierea este deja APROBATA!"));
    // The model number chooses the letter's RTF file.
    EXPECT_EQ(LetterModelFile(1), "AdresaT.rtf");
    EXPECT_EQ(LetterModelFile(2), "AdresaT2.rtf");

    // The county comes first as [JUDET], followed by one bracketed value per column. Dates are
    // written dd.MM.yyyy, and the unset PRIMARIA gives an empty text.
    const auto values = LetterValues(id, "BRASOV");
    ASSERT_TRUE(values);
    std::map<QString, QString> v(values->begin(), values->end());
    EXPECT_EQ(values->front().first, "[JUDET]");
    EXPECT_EQ(v.size(), 24u);  // [JUDET] and the 23 columns of the table
    EXPECT_EQ(v["[DINDATA]"], QDate::currentDate().toString("dd.MM.yyyy"));
    EXPECT_EQ(v["[ADRDATA]"], "03.02.2024");
    EXPECT_EQ(v["[PRIMARIA]"], "");
    EXPECT_EQ(v["[SPC]"], "Serviciul Sibiu");
    EXPECT_EQ(v["[TRID]"], QString::number(id));

    // Model 2's file, filled: every placeholder of the shipped letter has its value.
    ExportTemplates();
    TRTFReplace rtf;
    rtf.RTFDest = workspace().tempDir + "/AdresaT0.rtf";
    ASSERT_TRUE(registers::WritePages(rtf, dataPath(LetterModelFile(2)), {*values}).written);
    const QString text = rtf_test::RtfFileText(rtf.RTFDest);
    EXPECT_TRUE(text.contains("Dosar nr. D1 din " + QDate::currentDate().toString("dd.MM.yyyy"))) << text.toStdString();
    EXPECT_TRUE(text.contains("nr. 12 din 03.02.2024"));
    // No '[' is left in the text, so no placeholder of the model stayed unreplaced.
    EXPECT_FALSE(text.contains(u'['));
}

// The date passed to request() becomes DINDATA. The applicant filed 8 months before `today` is
// found with his locality, the one filed 13 months before is not, and an unknown name gives
// nothing.
TEST_F(TranscriptionsTest, ApplicantAddressComesFromTheLastYear) {
    OpenScanRegister(kScanTranscriere);
    const QDate today(2024, 6, 10);
    ActRecord recent = request("X", "1", today.addMonths(-8));
    recent.set("SOLIC", "RADU ION").set("SOLLOC", "CODLEA");
    ActRecord old = request("Y", "1", today.addMonths(-13));
    old.set("SOLIC", "RADU ANA").set("SOLLOC", "FAGARAS");
    AddTranscription(recent, QString());
    AddTranscription(old, QString());
    ASSERT_TRUE(FindApplicant("RADU ION", today));
    EXPECT_EQ(FindApplicant("RADU ION", today)->loc, "CODLEA");
    EXPECT_FALSE(FindApplicant("RADU ANA", today));
    EXPECT_FALSE(FindApplicant("NIMENI", today));
}

TEST_F(TranscriptionsTest, ReportHasOneParagraphPerEntryInOrder) {
    OpenScanRegister(kScanRectificare);
    const qint64 crt = AddFile(file("LUPU ION", QDate(2024, 1, 1)), QString()).id;
    AddEntry(crt, entry("NUMELE", "LUPUL", "LUPU"));
    AddEntry(crt, entry("PRENUMELE", "IOAN", "ION"));
    AddEntry(crt, entry("LOCUL NASTERII", "SIBU", "SIBIU"));
    const auto values = ReportValues(crt, "MUNICIPIUL BRASOV", "BRASOV");
    ASSERT_TRUE(values);
    TRTFReplace rtf;
    rtf.RTFDest = workspace().tempDir + "/RefRectif0.rtf";
    const QString model = QStringLiteral(ORVELIN_SOURCE_DIR) + "/src/templates/anexe/refrectif.rtf";
    ASSERT_TRUE(registers::WritePages(rtf, model, {*values}).written);
    const QString text = rtf_test::RtfFileText(rtf.RTFDest);
    const QStringList paragraphs{"La rubrica “NUMELE” in loc de LUPUL se va inscrie LUPU;",
                                 "La rubrica “PRENUMELE” in loc de IOAN se va inscrie ION;",
                                 "La rubrica “LOCUL NASTERII” in loc de SIBU se va inscrie SIBIU;"};
    // Each paragraph is searched from just after the previous match, so the entries must appear in
    // the order they were added. EXPECT_GT(found, at - 1) means found >= at, which also fails when
    // indexOf returns -1.
    qsizetype at = 0;
    for (const QString& p : paragraphs) {
        const qsizetype found = text.indexOf(p, at);
        EXPECT_GT(found, at - 1) << p.toStdString() << "\n" << text.toStdString();
        at = found + 1;
    }
    // Exactly one paragraph per entry, with no extra or repeated ones.
    EXPECT_EQ(text.count("La rubrica"), 3);
    EXPECT_TRUE(text.contains("actului de nastere nr. 45 din 03.02.2001"));
    // The county is written after "JUDEŢUL", spelled with the cedilla ţ.
    EXPECT_TRUE(text.contains("JUDEŢUL BRASOV"));
}

TEST_F(TranscriptionsTest, SummariesTakeTheirPeriodAndState) {
    OpenScanRegister(kScanRectificare);
    // Act dates lie outside the period; only the address dates count.
    const qint64 inside = AddFile(file("A", QDate(2024, 3, 10)), QString()).id;
    const qint64 finished = AddFile(file("B", QDate(2024, 3, 31)), QString()).id;
    AddFile(file("C", QDate(2024, 4, 1)), QString());
    SetStatut(finished, kFinalizat);
    // The first column of each summary row holds the file's identifier.
    auto crts = [](const dbase::Rows& rows) {
        std::vector<qint64> v;
        for (const auto& r : rows.rows) v.push_back(IntOf(r[0]));
        return v;
    };
    const QDate from(2024, 3, 1), to(2024, 3, 31);
    // "* INDIFERENT *" accepts any state. A file not marked finished counts as kInLucru.
    EXPECT_EQ(crts(RectificationSummaryRows(from, to, "* INDIFERENT *")), (std::vector<qint64>{inside, finished}));
    EXPECT_EQ(crts(RectificationSummaryRows(from, to, kFinalizat)), (std::vector<qint64>{finished}));
    EXPECT_EQ(crts(RectificationSummaryRows(from, to, kInLucru)), (std::vector<qint64>{inside}));

    // The markers are the header line, the title with its plural state word, and the period
    // written dd.MM.yyyy. With "* INDIFERENT *" the title stands alone, while kFinalizat gives
    // "FINALIZATE" and kRespins gives "RESPINSE".
    const auto markers = SummaryMarkers("BRASOV", "CENTRALIZATOR RECTIFICARI", SummaryStateWord(kFinalizat), from, to);
    EXPECT_EQ(markers[0].second, "CONSILIUL LOCAL BRASOV - Serviciul de Orvelin");
    EXPECT_EQ(markers[1].second, "CENTRALIZATOR RECTIFICARI FINALIZATE");
    EXPECT_EQ(markers[2].second, "din perioada 01.03.2024 - 31.03.2024");
    EXPECT_EQ(SummaryMarkers("X", "CENTRALIZATOR TRANSCRIERI", SummaryStateWord("* INDIFERENT *"), from, to)[1].second,
              "CENTRALIZATOR TRANSCRIERI");
    EXPECT_EQ(SummaryStateWord(kRespins), "RESPINSE");
}

}  // namespace
