// The export to the statistics office: the values of the office's layout, the files
// byte for byte against the empty tables the office hands out (and read back by an
// independent reader), the periods of the complete format, the acts without a
// bulletin, and an export that cannot be whole leaving the folder as it was.
#include "statistics_support.h"

#include "statistics/export.h"

#include "core/services.h"
#include "core/ui_seam.h"
#include "core/workspace.h"
#include "documents/template_store.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace orvelin;
using namespace orvelin::statistics;
using statistics_test::StatisticsFixture;

namespace {

// Each test gets an empty export folder under the fixture's temporary directory. run() always
// exports there, so a test finds its files by name through file().
class ExportTest : public StatisticsFixture {
protected:
    void SetUp() override {
        StatisticsFixture::SetUp();
        folder_ = fromPath(tmp_.path() / "export");
        QDir().mkpath(folder_);
    }
    QString file(const char* name) const { return folder_ + QLatin1Char('/') + QLatin1String(name); }
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        // A file that cannot be opened reads as an empty array, so a missing export fails the byte
        // comparisons instead of stopping the test.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The period comes from the format, the month offset and the fixture's today(). The same
    // offset can therefore name different months for the two formats, as
    // TheCompleteFormatCopiesThePeriodOfTheMonthList shows.
    ExportOutcome run(ExportFormat format, int offset) {
        ExportRequest r;
        r.format = format;
        r.period = ExportedPeriod(format, offset, today());
        r.folder = folder_;
        return WriteExport(r);
    }
    // The records of a dBase file as another program reads them.
    static QJsonArray readBack(const QString& path) {
        // dbfread decodes text strictly, so a field written in the wrong encoding makes Python
        // exit with a non-zero code. The exit-code check below then prints Python's stderr.
        QProcess p;
        p.start(QStringLiteral(ORVELIN_PYTHON),
                {QStringLiteral("-c"),
                 QStringLiteral("import dbfread, json, sys\n"
                                "t = dbfread.DBF(sys.argv[1], load=True, char_decode_errors='strict')\n"
                                "print(json.dumps([dict(r) for r in t.records], default=str))\n"),
                 path});
        p.waitForFinished(30000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // Output that is not a JSON array yields an empty array, which then fails the callers'
        // size checks.
        return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    }
    QString folder_;
};

// A bulletin as the export reads it.
Row liveBirth(std::initializer_list<std::pair<const char*, dbase::Value>> changes = {}) {
    Row b;
    b.set("DINDATA", QDate(2025, 3, 1)).set("NREXT", 7).set("INRGJUDCOD", 8).set("INRGSIRUTA", "40198");
    b.set("INRGRURAL", "1").set("NR", 12).set("TRANSCRIS", 2).set("CCNP", "5250301080011").set("CSEX", 1);
    b.set("CANUL", 2025).set("CLUNA", 3).set("CZIUA", 1).set("MDATAN", QDate(1990, 5, 6));
    b.set("TDATAN", QDate(1988, 1, 2)).set("DATACAS", QDate(1925, 3, 18)).set("CONTROLP", 1).set("MRURAL2", "");
    for (const auto& [f, v] : changes) b.set(QLatin1String(f), v);
    return b;
}

// Each case converts one bulletin with TimisoaraRecord and checks only the fields it lists, by
// name.
TEST(TimisoaraValues, AgesCountsCodesAndOverrides) {
    const QDate born(2025, 3, 1);
    struct Case {
        const char* label;
        Kind kind;
        Row bulletin;
        std::vector<std::pair<const char*, dbase::Value>> want;
    };
    Row death;
    death.set("DINDATA", QDate(2025, 3, 7)).set("INRGANUL", 2025).set("INRGLUNA", 3).set("INRGZIUA", 7);
    death.set("DECANUL", 2025).set("DECLUNA", 3).set("DECZIUA", 7).set("ANUL", 1940).set("LUNA", 6).set("ZIUA", 7);
    death.set("EAANUL", 1).set("EALUNA", 1).set("EAZIUA", 1).set("CETAT", "ROMANA").set("CETCOD", 0);
    death.set("NATION", "ROMA").set("NATIONCOD", 1003).set("DOMRES", "NU").set("AUTOPSIE", "").set("CODC1", 0);
    death.set("DOMTARA", "romania").set("DOMCOD", 0).set("CNP", "").set("SEX", 1);
    // This row copies the death row and overrides nationality and the registration date. The new
    // date is February 30, which does not exist.
    Row romanian = death;
    romanian.set("NATION", "Română").set("NATIONCOD", 0).set("INRGANUL", 2025).set("INRGLUNA", 2).set("INRGZIUA", 30);
    Row marriage;
    marriage.set("DINDATA", QDate(2025, 3, 7)).set("MDATAN", QDate(1992, 3, 4)).set("FDATAN", QDate()).set("MCNP", " ");
    marriage.set("INRGRURAL", "U");
    Row still;
    still.set("DINDATA", QDate(2025, 3, 1)).set("CONTROLP", 1).set("CODA", 0).set("CODB", 1234);
    // 3652 days before 2025-03-01 is 2015-03-02, one day short of ten calendar years, so the
    // mother's age is expected as 9, 12, 30. Below 100 days all three parts are zero. A father
    // born after the child also gives zeros. CONTROLP 1 gives CPE 2 for a live birth but CPE 1 for
    // a stillbirth. An invalid or null date is written as 1899-12-30.
    const Case cases[] = {
        {"ten calendar years", Kind::LiveBirth, liveBirth({{"MDATAN", DateValue(born.addDays(-3652))}}),
         {{"VNASCA_M", 9}, {"VNASCL_M", 12}, {"VNASCZ_M", 30}, {"CPE", 2}, {"ACT_I", 2}, {"CNP", 5250301080011},
          {"LOCA_I", 40198}, {"MEDIU_I", 1}, {"MEDIUD_M", 0}, {"DATAN", "2025-03-01"}, {"SECTOR_I", 0}}},
        {"a mother 99 days old", Kind::LiveBirth, liveBirth({{"MDATAN", DateValue(born.addDays(-99))}}),
         {{"VNASCA_M", 0}, {"VNASCL_M", 0}, {"VNASCZ_M", 0}}},
        {"a mother 100 days old", Kind::LiveBirth, liveBirth({{"MDATAN", DateValue(born.addDays(-100))}}),
         {{"VNASCA_M", 0}, {"VNASCL_M", 4}, {"VNASCZ_M", 9}}},
        {"no marriage date", Kind::LiveBirth, liveBirth(),
         {{"VCASA_M", -66}, {"VCASL_M", 11}, {"VCASZ_M", 11}, {"VCASA_T", 0}, {"VCASL_T", 0}, {"VCASZ_T", 0},
          {"DATAC_M", "1925-03-18"}}},
        {"an unknown father", Kind::LiveBirth, liveBirth({{"TDATAN", DateValue(QDate(2025, 6, 1))}}),
         {{"VNASCA_T", 0}, {"VNASCL_T", 0}, {"VNASCZ_T", 0}}},
        {"a stillbirth", Kind::Stillbirth, still, {{"CPE", 1}, {"CAUZAM_F", "0"}, {"CAUZAM_M", "1234"}, {"DOM_M", 1}}},
        {"a husband without a wife's date", Kind::Marriage, marriage,
         {{"VCASA_M", 33}, {"VCASL_M", 1}, {"VCASZ_M", 2}, {"DATAN_F", "1899-12-30"}, {"CNP_M", 0}, {"MEDIU_I", 0}}},
        {"a death never completed", Kind::Death, death,
         {{"CET", 642}, {"NAT", 1003}, {"DOM", 2}, {"AUTOPSIE", 2}, {"DATAN_S", "1899-12-30"}, {"VDECA_S", 125},
          {"VDECA", 84}, {"VDECL", 9}, {"VDECZ", 29}, {"CAUZAI_1", "0"}, {"TARAD_D", 642}, {"CNP", 0},
          {"DATA_I", "2025-03-07"}}},
        {"the Romanian word", Kind::Death, romanian, {{"NAT", 1001}, {"DATA_I", "1899-12-30"}}},
    };
    for (const Case& c : cases) {
        const Row r = TimisoaraRecord(c.kind, c.bulletin);
        for (const auto& [field, value] : c.want) EXPECT_EQ(r.value(QLatin1String(field)), value) << c.label << " " << field;
    }
}

// Three live bulletins are inserted, but the February one lies outside the period of run(…, 0),
// which leaves two records.
TEST_F(ExportTest, TheOfficeLayoutIsWrittenOverItsEmptyTables) {
    insert(QStringLiteral("StatNasV"), {{"IDEXT", 1}, {"NREXT", 2}, {"CRT", 1}, {"DINDATA", QDate(2025, 3, 4)},
                                        {"NR", 31}, {"CSEX", 2}, {"CONTROLP", 2}, {"CCNP", "6250304080011"}});
    insert(QStringLiteral("StatNasV"), {{"IDEXT", 2}, {"NREXT", 1}, {"CRT", 2}, {"DINDATA", QDate(2025, 3, 9)}, {"NR", 30}});
    insert(QStringLiteral("StatNasV"), {{"IDEXT", 3}, {"NREXT", 1}, {"CRT", 3}, {"DINDATA", QDate(2025, 2, 9)}, {"NR", 5}});
    insert(QStringLiteral("StatNasM"), {{"IDEXT", 4}, {"NREXT", 1}, {"CRT", 4}, {"DINDATA", QDate(2025, 3, 1)}, {"CODA", 0}});
    insert(QStringLiteral("StatCas"), {{"IDEXT", 5}, {"NREXT", 1}, {"CRT", 5}, {"DINDATA", QDate(2025, 3, 2)}});
    insert(QStringLiteral("StatDec"), {{"IDEXT", 6}, {"NREXT", 1}, {"CRT", 6}, {"DINDATA", QDate(2025, 3, 3)},
                                       {"INRGANUL", 2025}, {"INRGLUNA", 3}, {"INRGZIUA", 3}, {"AUTOPSIE", "DA"}});
    const ExportOutcome out = run(ExportFormat::Timisoara, 0);
    ASSERT_EQ(out.status, ExportOutcome::Saved);
    ASSERT_FALSE(out.notices.empty());
    // The last notice reports the save with a leading carriage return and the folder in native
    // separators.
    EXPECT_EQ(out.notices.back().text, QStringLiteral("\rDBF-urile au fost salvate in ") + QDir::toNativeSeparators(folder_) + ".");
    EXPECT_EQ(out.notices.back().kind, mkInformation);

    struct Case {
        const char* file;
        const char* skeleton;
        int records;
        int headerLength, recordLength;
    };
    // Sizes follow the dBase layout: header, fixed-length records, then one end-of-file byte. For
    // example, NascutiVii.dbf must be 2728 + 2 × 238 + 1 = 3205 bytes.
    const Case cases[] = {{"NascutiVii.dbf", "StatNasVDBF", 2, 2728, 238},
                          {"NascutiMorti.dbf", "StatNasMDBF", 1, 1832, 145},
                          {"Casatorii.dbf", "StatCasDBF", 1, 1320, 116},
                          {"Decese.dbf", "StatDecDBF", 1, 2024, 190}};
    for (const Case& c : cases) {
        const QByteArray skeleton = TemplateBytes(QLatin1String(c.skeleton));
        const QByteArray written = bytes(file(c.file));
        ASSERT_EQ(skeleton.size(), c.headerLength) << c.file;
        ASSERT_EQ(written.size(), c.headerLength + c.records * c.recordLength + 1) << c.file;
        // The header is the office's, date bytes included; only the count differs.
        QByteArray header = written.left(c.headerLength);
        // Bytes 4 to 7 of a dBase header hold the record count. Zeroing them must give back the
        // office's empty table byte for byte.
        EXPECT_EQ(quint8(header[4]), c.records) << c.file;
        header.replace(4, 4, QByteArray(4, '\0'));
        EXPECT_EQ(header, skeleton) << c.file;
        // 0x1A ends the file. Each record's first byte is its deletion flag, and a space marks a
        // live record.
        EXPECT_EQ(written.back(), '\x1A') << c.file;
        for (int r = 0; r < c.records; ++r) EXPECT_EQ(written[c.headerLength + r * c.recordLength], ' ') << c.file;
    }
    // The cause code is text in a four-character field.
    const QByteArray still = bytes(file("NascutiMorti.dbf"));
    // The only stillbirth record starts at byte 1832, and its cause field begins 55 bytes in. CODA
    // 0 is written there as "0" followed by spaces.
    EXPECT_EQ(still.mid(1832 + 55, 4), QByteArray("0   "));

    // Read back by another program: the page's order (by number), the office's values.
    const QJsonArray live = readBack(file("NascutiVii.dbf"));
    ASSERT_EQ(live.size(), 2);
    // NRBUL numbers records from 1 in written order, so the act with NR 30 comes first although it
    // was inserted second.
    EXPECT_EQ(live[0].toObject()["NRBUL"].toInt(), 1);
    EXPECT_EQ(live[0].toObject()["NRACT_I"].toInt(), 30);
    EXPECT_EQ(live[1].toObject()["NRACT_I"].toInt(), 31);
    EXPECT_EQ(live[1].toObject()["SEX"].toInt(), 2);
    // CONTROLP 2 becomes CPE 3 here, just as CONTROLP 1 became CPE 2 in the value cases.
    EXPECT_EQ(live[1].toObject()["CPE"].toInt(), 3);
    // The 13-digit CNP sits in a numeric field and comes back from dbfread as a float.
    EXPECT_EQ(live[1].toObject()["CNP"].toDouble(), 6250304080011.0);
    EXPECT_EQ(live[1].toObject()["DATA_I"].toString(), QStringLiteral("2025-03-04"));
    EXPECT_EQ(live[1].toObject()["AN"].toInt(), 2025);
    // AUTOPSIE "DA" becomes 1, where an empty value became 2 in the value cases.
    EXPECT_EQ(readBack(file("Decese.dbf"))[0].toObject()["AUTOPSIE"].toInt(), 1);
}

TEST_F(ExportTest, TheCompleteFormatCopiesThePeriodOfTheMonthList) {
    // There is one marriage each in December, February, March and April. The expectations below
    // place today in March 2025.
    for (const auto& [id, date] : {std::pair{1, QDate(2024, 12, 5)}, std::pair{2, QDate(2025, 2, 10)},
                                   std::pair{3, QDate(2025, 3, 5)}, std::pair{4, QDate(2025, 4, 2)}})
        insert(QStringLiteral("StatCas"), {{"IDEXT", id}, {"NREXT", 1}, {"CRT", id}, {"DINDATA", date}, {"MNUMEP", "POPA ION"}});
    auto exported = [&](ExportFormat format, int offset) {
        // The file is removed before each run, so readBack can only see what that run wrote.
        QFile::remove(file("Casatorii.dbf"));
        EXPECT_EQ(run(format, offset).status, ExportOutcome::Saved);
        std::vector<int> ids;
        for (const QJsonValue& r : readBack(file("Casatorii.dbf"))) ids.push_back(r.toObject()["IDEXT"].toInt());
        return ids;
    };
    // "Curenta": everything from the first of this month on; any other choice: the
    // previous month, while the office's layout follows the month the pages show.
    EXPECT_EQ(exported(ExportFormat::Complete, 0), (std::vector<int>{3, 4}));
    // Offset 0 takes March plus the later April act. Offset 3 in the complete format still takes
    // only the previous month, February.
    EXPECT_EQ(exported(ExportFormat::Complete, 3), (std::vector<int>{2}));
    EXPECT_EQ(readBack(file("Casatorii.dbf"))[0].toObject()["MNUMEP"].toString(), QStringLiteral("POPA ION"));
    // The complete format's fields must equal those of the StatCas.dbf table in the data folder.
    EXPECT_EQ(dbase::readFields(toPath(file("Casatorii.dbf"))), dbase::readFields(toPath(dataPath("StatCas.dbf"))));
    QFile::remove(file("Casatorii.dbf"));
    // The same offset 3 in the office layout goes three months back to December, so the only
    // record has LUNA 12.
    ASSERT_EQ(run(ExportFormat::Timisoara, 3).status, ExportOutcome::Saved);
    EXPECT_EQ(readBack(file("Casatorii.dbf"))[0].toObject()["LUNA"].toInt(), 12);
}

TEST_F(ExportTest, ActsWithoutABulletinAreReported) {
    SetToday(QDate(2025, 1, 10));
    // December's acts are in the archive by January; a bulletin row without a CRT
    // hides nothing.
    birthAct(1, QDate(2024, 12, 15), 7, QStringLiteral("5241215080011"), {{"NRDET", "A"}}, QStringLiteral("NastereOld"));
    birthAct(2, QDate(2024, 12, 16), 8, QString(), {}, QStringLiteral("NastereOld"));
    birthAct(3, QDate(2025, 1, 3), 1, QStringLiteral("5250103080011"));
    marriageAct(4, QDate(2024, 12, 20), 3);
    // Marriage act 4 has a bulletin whose CRT is 4, so the report has no marriage section.
    insert(QStringLiteral("StatCas"), {{"IDEXT", 1}, {"CRT", 4}, {"DINDATA", QDate(2024, 12, 20)}});
    insert(QStringLiteral("StatNasV"), {{"IDEXT", 2}, {"DINDATA", QDate(2024, 12, 1)}});
    deathAct(5, QDate(2024, 12, 21), 9);

    // CheckedPeriod(1, …) on 10 January 2025 checks December 2024, where the acts with ids 1, 2, 4
    // and 5 lie.
    const MissingBulletins missing = FindMissingBulletins(CheckedPeriod(1, Today()));
    // Birth lines keep a space before the comma for NRDET even when it is empty. Death lines have
    // none.
    EXPECT_EQ(MissingReportLines(missing),
              QStringList({"PROBLEME LA EXPORT DBF", "************************", " ", "BULETINE STATISTICE LIPSA", " ",
                           "NASCUTI VII:", "=============", "VOLUM: 1,   NR.ACT: 7 A,   DIN DATA: 15.12.2024", " ", " ",
                           "NASCUTI MORTI:", "=============", "VOLUM: 1,   NR.ACT: 8 ,   DIN DATA: 16.12.2024", " ", " ",
                           "DECESE:", "=============", "VOLUM: 1,   NR.ACT: 9,   DIN DATA: 21.12.2024", " ", " "}));
    const QString report = WriteMissingReport(missing);
    EXPECT_TRUE(QFileInfo(report).fileName().startsWith(QStringLiteral("Erori"))) << report.toStdString();
    // The report is written with CRLF line ends and begins with its title line.
    EXPECT_TRUE(bytes(report).startsWith("PROBLEME LA EXPORT DBF\r\n"));
    // Offset 0 checks January, where act 1 of 3 January has a CNP but no bulletin. The first list
    // therefore holds exactly that act.
    EXPECT_TRUE(FindMissingBulletins(CheckedPeriod(0, Today())).acts[0].size() == 1);
    // A period starting on 1 February with no end date finds no acts, because every act here is
    // dated earlier.
    EXPECT_TRUE(FindMissingBulletins({QDate(2025, 2, 1), QDate()}).empty());
}

TEST_F(ExportTest, NothingIsWrittenUnlessEveryFileCanBe) {
    // The folder as the previous month's export left it.
    for (const char* name : {"NascutiVii.dbf", "Casatorii.dbf"}) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // NR 100000 has six digits, one more than the five positions of NRACT_I, and that one value
    // refuses the whole export.
    insert(QStringLiteral("StatNasV"), {{"IDEXT", 1}, {"NREXT", 1}, {"CRT", 1}, {"DINDATA", QDate(2025, 3, 4)}, {"NR", 100000}});
    insert(QStringLiteral("StatCas"), {{"IDEXT", 2}, {"NREXT", 1}, {"CRT", 2}, {"DINDATA", QDate(2025, 3, 4)}});
    insert(QStringLiteral("StatDec"), {{"IDEXT", 3}, {"NREXT", 1}, {"CRT", 3}, {"DINDATA", QDate(2025, 3, 4)}});
    // The listing includes hidden files and directories, so any temporary file or folder left
    // behind shows up in the comparison.
    const auto untouched = [&] {
        QStringList names = QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    };
    const QStringList before = untouched();

    // A value too wide for its field: listed with its bulletin, in a file of the
    // temporary folder; nothing exported.
    ExportOutcome out = run(ExportFormat::Timisoara, 0);
    EXPECT_EQ(out.status, ExportOutcome::Refused);
    ASSERT_EQ(out.notices.size(), 1u);
    EXPECT_TRUE(out.notices[0].text.contains(QStringLiteral("Nascuti Vii, buletinul nr. 1: campul NRACT_I (5 pozitii) nu poate primi 100000")))
        << out.notices[0].text.toStdString();
    // The error file goes to the workspace's temporary folder, so the export folder must still
    // match before.
    EXPECT_TRUE(out.errorFile.startsWith(workspace().tempDir)) << out.errorFile.toStdString();
    EXPECT_TRUE(out.notices[0].text.contains(QDir::toNativeSeparators(out.errorFile)));
    EXPECT_TRUE(bytes(out.errorFile).contains("NRACT_I = 100000"));
    EXPECT_EQ(untouched(), before);
    EXPECT_EQ(bytes(file("NascutiVii.dbf")), QByteArray("old"));
    // Bringing NR back within five digits lets the later runs get past the width check.
    db().exec("UPDATE StatNasV SET NR = 12");

    // A file another program has open: named, and nothing touched.
    QFile lock(folder_ + QStringLiteral("/.~lock.Casatorii.dbf#"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    out = run(ExportFormat::Timisoara, 0);
    EXPECT_EQ(out.status, ExportOutcome::Refused);
    ASSERT_EQ(out.notices.size(), 1u);
    EXPECT_EQ(out.notices[0].title, QStringLiteral("Export Casatorii"));
    EXPECT_EQ(out.notices[0].text, QStringLiteral("\rFisierul ") + QDir::toNativeSeparators(file("Casatorii.dbf")) +
                                       QStringLiteral(" este in utilizare!\rNU va fi inlocuit!"));
    // The complete format puts the same message into the notice's title instead of its text.
    out = run(ExportFormat::Complete, 0);
    EXPECT_EQ(out.notices[0].title, QStringLiteral("Fisierul ") + QDir::toNativeSeparators(file("Casatorii.dbf")) +
                                        QStringLiteral(" este in utilizare!"));
    EXPECT_EQ(bytes(file("Casatorii.dbf")), QByteArray("old"));
    lock.remove();

    // A file that cannot be written half-way: the kind is named, no old file replaced
    // and no new one left.
    ASSERT_TRUE(QDir(folder_).mkdir(QStringLiteral("Decese.dbf.partial")));
    out = run(ExportFormat::Timisoara, 0);
    EXPECT_EQ(out.status, ExportOutcome::Failed);
    ASSERT_EQ(out.notices.size(), 2u);  // the stillbirths' empty page, then the failure
    EXPECT_TRUE(out.notices[1].text.contains(QStringLiteral("Decese"))) << out.notices[1].text.toStdString();
    EXPECT_FALSE(out.notices[1].text.contains(QStringLiteral("salvate")));
    QStringList after = before;
    after << QStringLiteral("Decese.dbf.partial");
    after.sort();
    EXPECT_EQ(untouched(), after);
    EXPECT_EQ(bytes(file("NascutiVii.dbf")), QByteArray("old"));
    QDir(folder_).rmdir(QStringLiteral("Decese.dbf.partial"));

    // Whole at last: a page without bulletins takes away its old file.
    QFile stale(file("NascutiMorti.dbf"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    out = run(ExportFormat::Timisoara, 0);
    ASSERT_EQ(out.status, ExportOutcome::Saved);
    EXPECT_EQ(out.notices[0].title, QStringLiteral("Export in BDF"));
    EXPECT_EQ(out.notices[0].text, QStringLiteral("\rLa Nascuti Morti nu aveti nici un Buletin de exportat!"));
    EXPECT_EQ(out.notices[0].kind, mkWarning);
    EXPECT_FALSE(QFile::exists(file("NascutiMorti.dbf")));
    // Three files are written: live births, marriages and deaths.
    EXPECT_EQ(out.written.size(), 3);
}

}  // namespace
