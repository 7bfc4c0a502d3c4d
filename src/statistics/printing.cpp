/*
 * Turns statistical bulletins into a printable RTF document. BulletinsToPrint reads one kind's
 * bulletins of a period, optionally limited to a range of NREXT, in ascending or descending NREXT
 * order. SlotValues maps one bulletin onto the numbered slots of its form through the Form
 * helpers. MakeBulletinDocument picks the template, then feeds each bulletin's slots to
 * TRTFReplace, one page per bulletin, and reports Empty, or Made with the document and count, or
 * an error text.
 */
#include "statistics/printing.h"

#include "statistics/codes.h"

#include "core/services.h"
#include "core/workspace.h"
#include "documents/rtf_replace.h"
#include "documents/template_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace orvelin::statistics {

namespace {

// put stores this single space in place of any empty value, and text() returns it for empty or "0"
// fields, so no slot receives empty text.
const QString kBlank = QStringLiteral(" ");
const QString kTick = QStringLiteral("X");

// The slots of one bulletin, filled by the rules of the forms.
class Form {
public:
    // Keeps a reference to the row, which must outlive the Form. upperCompare makes beginsWithRom
    // ignore case, and SlotValues sets it only for death bulletins, so for the other kinds the
    // stored text itself must start with "ROM".
    Form(const Row& b, bool upperCompare) : b_(b), upper_(upperCompare) {}

    void put(int slot, const QString& value) {
        // The slot key is the number between dots, so slot 12 becomes ".12.". Slots are appended
        // in call order, and a slot written twice appears twice.
        slots_.emplace_back(QStringLiteral(".%1.").arg(slot), value.isEmpty() ? kBlank : value);
    }
    void blanks(int from, int to) {
        for (int n = from; n <= to; ++n) put(n, kBlank);
    }
    // A field: its text, a blank for an empty one or exactly "0".
    QString text(const char* field) const {
        const QString v = b_.text(QLatin1String(field));
        return v.isEmpty() || v == QLatin1String("0") ? kBlank : v;
    }
    void field(int slot, const char* f) { put(slot, text(f)); }
    void fields(int first, std::initializer_list<const char*> fs) {
        for (const char* f : fs) field(first++, f);
    }
    // A date field: the year in full, month and day with two digits; blanks for none.
    void date(int first, const char* f) { date(first, b_.date(QLatin1String(f))); }
    void date(int first, const QDate& d) {
        if (!d.isValid()) return blanks(first, first + 2);
        put(first, QString::number(d.year()));
        put(first + 1, d.toString(QStringLiteral("MM")));
        // For 5 March 2024 the three slots get "2024", "03" and "05"; an invalid or null date
        // blanks all three.
        put(first + 2, d.toString(QStringLiteral("dd")));
    }
    // A date kept as three numbers: the year as a field, month and day brought to two
    // characters with a leading "0".
    void dateParts(int first, const char* y, const char* m, const char* d) {
        put(first, text(y));
        // Pads only values shorter than two characters: a month stored as 3 prints as "03", while
        // 12 stays "12".
        put(first + 1, twoChars(text(m)));
        put(first + 2, twoChars(text(d)));
    }
    // "X" in the slot whose place (1 for `from`) is the code, blanks in the others.
    void tick(int from, int to, qint64 code) {
        // Example: tick(14, 15, 2) puts X in slot 15 and a blank in 14. A code that is zero,
        // negative or past the range ticks no slot, though every slot is still written.
        for (int n = from; n <= to; ++n) put(n, n - from + 1 == code ? kTick : kBlank);
    }
    void tick(int from, int to, const char* f) { tick(from, to, b_.number(QLatin1String(f))); }
    // A country, citizenship or nationality: "X" in the first slot when Romanian,
    // otherwise the name in the second.
    void choice(int first, const char* name, bool romanian) {
        put(first, romanian ? kTick : kBlank);
        // The name is read without text()'s "0" rule, and an empty name still becomes a blank
        // through put.
        put(first + 1, romanian ? kBlank : b_.text(QLatin1String(name)));
    }
    void country(int first, const char* name) { choice(first, name, beginsWithRom(name)); }
    void nationality(int first, const char* name) {
        choice(first, name, IsRomanianNationality(b_.text(QLatin1String(name))));
    }
    // A choice with its code in the third slot.
    void countryWithCode(int first, const char* name, const char* code) {
        country(first, name);
        // The code slot stays blank for a Romanian entry, so each call writes exactly three slots,
        // first through first+2.
        put(first + 2, beginsWithRom(name) ? kBlank : text(code));
    }
    void nationalityWithCode(int first, const char* name, const char* code) {
        nationality(first, name);
        put(first + 2, IsRomanianNationality(b_.text(QLatin1String(name))) ? kBlank : text(code));
    }
    bool beginsWithRom(const char* name) const {
        const QString v = b_.text(QLatin1String(name));
        return (upper_ ? v.toUpper() : v).startsWith(QLatin1String("ROM"));
    }
    qint64 number(const char* f) const { return b_.number(QLatin1String(f)); }
    // The marriage date: printed only for a married mother and a date after 1900.
    void marriageDate(int first) {
        const QDate d = b_.date(QStringLiteral("DATACAS"));
        // Only STARECIV 2 counts as married here. Any other status, a null date or a year before
        // 1901 leaves the three slots blank.
        if (number("STARECIV") == 2 && d.isValid() && d.year() >= 1901) date(first, d);
        else blanks(first, first + 2);
    }
    // Prenatal control: "nu", "da" and the month.
    void prenatal(int first) {
        // CONTROLP 1 ticks the "da" slot and prints the month of pregnancy; any other value, none
        // included, ticks "nu".
        if (number("CONTROLP") == 1) {
            put(first, kBlank);
            put(first + 1, kTick);
            field(first + 2, "LUNASARC");
        } else {
            put(first, kTick);
            blanks(first + 1, first + 2);
        }
    }
    // The usual residence of a birth bulletin: blank when the domicile is it.
    void birthResidence(int first, const char* sameAsDomicile, const char* prefix) {
        // Either branch writes ten slots, first through first+9: two for the country, then eight
        // fields from first+2. With prefix "MRES" the fields read are MRESTARA, MRESCOD, MRESSAT
        // and so on.
        if (number(sameAsDomicile) == 1) return blanks(first, first + 9);
        const QString p = QLatin1String(prefix);
        // The QByteArray is kept in a named variable because constData points into it and must
        // stay valid during the call. It is named country, which is why the method is then called
        // through this.
        const QByteArray country = (p + QStringLiteral("TARA")).toLatin1();
        this->country(first, country.constData());
        int slot = first + 2;
        for (const char* f : {"COD", "SAT", "SATSIR", "LOC", "LOCSIR", "JUD", "RURAL", "JUDCOD"}) {
            const QByteArray name = (p + QLatin1String(f)).toLatin1();
            field(slot++, name.constData());
        }
    }
    // A place of a death bulletin, prefix "DOM" or "RES": in Romania "X", then its
    // locality, SIRUTA, county, area and county code (the village in `village` and
    // the next slot); abroad the country and its code.
    void deathPlace(int first, int village, const char* prefix) {
        const QString p = QLatin1String(prefix);
        auto f = [&](const char* name) { return (p + QLatin1String(name)).toLatin1(); };
        // Both branches fill the same slots: first through first+7, plus village and village+1.
        // For the domicile at 54 with village 96, in Romania slot 54 is X, 55 and 56 are blank,
        // LOC and SIRUTA go to 57 and 58, the village to 96 and 97, and JUD, RURAL and JUDCOD to
        // 59 through 61.
        if (beginsWithRom(f("TARA").constData())) {
            put(first, kTick);
            blanks(first + 1, first + 2);
            int slot = first + 3;
            for (const char* name : {"LOC", "SIRUTA"}) field(slot++, f(name).constData());
            field(village, f("SAT").constData());
            field(village + 1, f("SATSIR").constData());
            for (const char* name : {"JUD", "RURAL", "JUDCOD"}) field(slot++, f(name).constData());
        } else {
            put(first, kBlank);
            field(first + 1, f("TARA").constData());
            field(first + 2, f("COD").constData());
            blanks(first + 3, first + 7);
            blanks(village, village + 1);
        }
    }
    // The registration: number, locality, codes, date, act number.
    void registration(bool dateFromParts) {
        // Slots 0 to 9 are shared by every form: 0 the external number, 1 to 5 the place of
        // registration and its codes, 6 to 8 the date, 9 the act number.
        field(0, "NREXT");
        fields(1, {"INRGLOC", "INRGSIRUTA", "INRGJUD", "INRGRURAL", "INRGJUDCOD"});
        if (dateFromParts) dateParts(6, "INRGANUL", "INRGLUNA", "INRGZIUA");
        else date(6, "DINDATA");
        field(9, "NR");
    }
    Slots done() const { return slots_; }

private:
    static QString twoChars(QString v) { return v.size() < 2 ? QStringLiteral("0") + v : v; }
    const Row& b_;
    bool upper_;
    Slots slots_;
};

// The stored marital statuses before marriage 1, 3, 4 are the places 1, 2, 3.
qint64 placeOfStatus(qint64 code) { return code == 1 ? 1 : code == 3 ? 2 : code == 4 ? 3 : 0; }

}  // namespace

// Fills the kind's form in one fixed sequence of calls. Each slot number is where that value lands
// in the document, so changing a number moves the value.
Slots SlotValues(Kind kind, const Row& b) {
    Form f(b, kind == Kind::Death);
    switch (kind) {
    case Kind::LiveBirth:
        f.registration(false);
        f.tick(10, 11, "TRANSCRIS");
        f.fields(12, {"CCNP", "CNUMEP"});
        f.tick(14, 15, "CSEX");
        f.dateParts(16, "CANUL", "CLUNA", "CZIUA");
        f.tick(19, 21, "UNDENAS");
        f.tick(22, 25, "ASISTNAS");
        f.fields(26, {"DURATAS", "GREUTATE"});
        f.tick(28, 30, "FELNAS");
        f.tick(31, 32, "SITJUR");
        f.country(33, "CETAT");
        f.field(35, "CETCOD");
        f.nationality(36, "NATION");
        f.field(38, "NATIONCOD");
        f.country(39, "CTARA");
        f.field(41, "CTARACOD");
        f.date(42, "MDATAN");
        f.country(45, "MTARA");
        f.field(47, "MTARACOD");
        f.country(48, "MCETAT");
        f.field(50, "MCETACOD");
        f.tick(51, 58, "MOCUP");
        f.tick(59, 69, "MINSTRUIRE");
        f.country(70, "MDOMTARA");
        f.field(72, "MDOMCOD");
        f.fields(73, {"MSAT", "MSATSIR", "MLOC2", "MLOC2SIR", "MJUD2", "MRURAL2", "MJUD2COD"});
        f.tick(80, 81, "MDOMRES");
        // MDOMRES is ticked in slots 80 and 81; when it is 1, the residence slots 82 through 91
        // are blanked.
        f.birthResidence(82, "MDOMRES", "MRES");
        f.tick(92, 95, "STARECIV");
        f.marriageDate(96);
        f.fields(99, {"NASTERI", "NRCOPIIV", "NRCOPIIM", "COPIIEX"});
        f.prenatal(103);
        f.date(106, "TDATAN");
        f.tick(109, 116, "TOCUP");
        f.country(117, "TTARA");
        f.field(119, "TCOD");
        f.fields(120, {"TSAT", "TSATSIR", "TLOC2", "TLOC2SIR", "TJUD2", "TRURAL2", "TJUD2COD"});
        f.tick(127, 128, "TDOMRES");
        f.birthResidence(129, "TDOMRES", "TRES");
        break;
    case Kind::Stillbirth:
        f.registration(false);
        f.field(10, "CNUMEP");
        f.tick(11, 12, "CSEX");
        f.date(13, "CDATAN");
        f.tick(16, 18, "UNDENAS");
        f.tick(19, 22, "ASISTNAS");
        f.fields(23, {"DURATAS", "GREUTATE"});
        f.tick(25, 27, "FELNAS");
        f.tick(28, 29, "SITJUR");
        f.fields(30, {"CAUZAA", "CODA", "CAUZAB", "CODB"});
        f.date(34, "MDATAN");
        f.tick(37, 44, "MOCUP");
        f.tick(45, 54, "MINSTRUIRE");
        f.country(55, "MDOMTARA");
        f.field(57, "MDOMCOD");
        f.fields(58, {"MLOC2", "MLOC2SIR", "MJUD2", "MRURAL2", "MJUD2COD"});
        f.tick(63, 66, "STARECIV");
        f.marriageDate(67);
        f.fields(70, {"NASTERI", "NRCOPIIV", "NRCOPIIM", "COPIIEX"});
        f.prenatal(74);
        break;
    case Kind::Marriage: {
        f.registration(false);
        f.fields(10, {"MCNP", "FCNP", "MNUMEP", "FNUMEP"});
        f.date(14, "MDATAN");
        f.date(17, "FDATAN");
        // placeOfStatus maps stored statuses 1, 3 and 4 to places 1, 2 and 3. Any other status, 2
        // included, gives 0 and ticks none of slots 20 to 22.
        f.tick(20, 22, placeOfStatus(f.number("MSTARECIV")));
        f.tick(23, 25, placeOfStatus(f.number("FSTARECIV")));
        // The order of the marriage: a first one ticks nothing.
        f.tick(26, 29, f.number("MNRCAS") - 1);
        // The same rule holds for the wife: FNRCAS 3 gives place 2, which ticks slot 31.
        f.tick(30, 33, f.number("FNRCAS") - 1);
        // The husband's list has no "Casnica" (6): the codes after it take one place less.
        const qint64 husband = f.number("MOCUP");
        // A husband's code of 7 becomes place 6 and ticks slot 64; codes up to 5 keep their place.
        f.tick(59, 65, husband > 5 ? husband - 1 : husband);
        f.tick(66, 73, "FOCUP");
        f.tick(74, 84, "MINSTRUIRE");
        f.tick(85, 95, "FINSTRUIRE");
        f.country(96, "MCETAT");
        f.field(98, "MCETCOD");
        f.country(99, "FCETAT");
        f.field(101, "FCETCOD");
        f.nationality(102, "MNATION");
        f.field(104, "MNATCOD");
        f.nationality(105, "FNATION");
        f.field(107, "FNATCOD");
        break;
    }
    case Kind::Death:
        // Death bulletins take the registration date from the three INRG fields instead of
        // DINDATA.
        f.registration(true);
        f.tick(10, 11, "TRANSCRIS");
        f.fields(12, {"CNP", "NUMEP"});
        f.tick(14, 15, "SEX");
        f.field(16, "NRCOPII");
        f.dateParts(17, "DECANUL", "DECLUNA", "DECZIUA");
        f.dateParts(20, "ANUL", "LUNA", "ZIUA");
        f.tick(23, 26, "STARECIV");
        // The marriage date parts are printed only for status 2; any other status blanks slots 27
        // to 29.
        if (f.number("STARECIV") == 2) f.dateParts(27, "EAANUL", "EALUNA", "EAZIUA");
        else f.blanks(27, 29);
        f.tick(30, 37, "OCUP");
        f.tick(38, 47, "INSTRUIRE");
        f.countryWithCode(48, "CETAT", "CETCOD");
        f.nationalityWithCode(51, "NATION", "NATIONCOD");
        f.deathPlace(54, 96, "DOM");
        // DOMRES "DA" ticks slot 62 and blanks the residence slots 63 to 71 and its village slots
        // 98 and 99. Otherwise slot 63 is ticked, and the residence fills 64 to 71 plus 98 and 99.
        if (b.text(QStringLiteral("DOMRES")) == QLatin1String("DA")) {
            f.put(62, kTick);
            f.blanks(63, 71);
            f.blanks(98, 99);
        } else {
            f.put(62, kBlank);
            f.put(63, kTick);
            f.deathPlace(64, 98, "RES");
        }
        f.tick(72, 74, "LOCDEC");
        f.countryWithCode(75, "TARADEC", "TARADECCOD");
        f.countryWithCode(78, "TARANAS", "TARANASCOD");
        f.fields(81, {"CAUZAA", "CAUZAB", "CAUZAC", "CAUZAD", "CAUZAX"});
        f.fields(86, {"CODC1", "CAPXX", "CODC2"});
        f.tick(89, 93, "FELDEC");
        // Exactly one of slots 94 and 95 gets the tick: 94 for AUTOPSIE "DA", and 95 for anything
        // else, empty included.
        f.put(94, b.text(QStringLiteral("AUTOPSIE")) == QLatin1String("DA") ? kTick : kBlank);
        f.put(95, b.text(QStringLiteral("AUTOPSIE")) == QLatin1String("DA") ? kBlank : kTick);
        break;
    }
    return f.done();
}

std::vector<Row> BulletinsToPrint(Kind kind, const PrintRequest& r) {
    // DINDATA must fall in the half-open span from period.from up to, but not including,
    // period.to.
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE DINDATA >= ?1 AND DINDATA < ?2").arg(Info(kind).table);
    std::vector<dbase::Value> params{DateOf(r.period.from), DateOf(r.period.to)};
    // A zero sum of from and to means no number range. Otherwise NREXT must lie between them
    // inclusive, so from 10 and to 20 selects bulletins 10 through 20.
    if (r.from + r.to > 0) {
        sql += QStringLiteral(" AND NREXT >= ?3 AND NREXT <= ?4");
        params.push_back(Whole(r.from));
        params.push_back(Whole(r.to));
    }
    sql += r.descending ? QStringLiteral(" ORDER BY NREXT DESC") : QStringLiteral(" ORDER BY NREXT");
    return SelectRows(sql.toStdString(), params);
}

// Returns early with only an error text, and the status left as constructed, when the duplex
// template is missing, no free temp name is found, or BeginDocument rejects the template.
PrintOutcome MakeBulletinDocument(Kind kind, const PrintRequest& request, const std::function<void()>& step) {
    PrintOutcome out;
    const KindInfo& info = Info(kind);
    try {
        const std::vector<Row> bulletins = BulletinsToPrint(kind, request);
        if (bulletins.empty()) {
            out.status = PrintOutcome::Empty;
            return out;
        }
        QString templ;
        // Side 2 uses the duplex file from the data folder directly. Side 1 extracts the back
        // template, and any other side the front one, into a fresh temp file.
        if (request.side == 2) {
            templ = dataPath(info.duplexFile);
            if (!QFileInfo::exists(templ)) {
                out.error = QStringLiteral("Lipseste modelul %1!").arg(QDir::toNativeSeparators(templ));
                return out;
            }
        } else {
            templ = FreeTempFileName(info.templateStem, QStringLiteral(".rtf"));
            if (templ.isEmpty()) {
                out.error = QStringLiteral("Nu am gasit un nume liber pentru model in %1.")
                                .arg(QDir::toNativeSeparators(workspace().tempDir));
                return out;
            }
            ExtractTemplate(request.side == 1 ? info.backTemplate : info.frontTemplate, QStringLiteral("Model"), templ);
        }
        const QString document = FreeTempFileName(info.documentStem, QStringLiteral(".rtf"));
        if (document.isEmpty()) {
            out.error = QStringLiteral("Nu am gasit un nume liber pentru document in %1.")
                            .arg(QDir::toNativeSeparators(workspace().tempDir));
            return out;
        }
        TRTFReplace rtf;
        rtf.RTFSursa = templ;
        rtf.RTFDest = document;
        // info.cleaning is passed as BeginDocument's prepare argument; only live births pass true.
        if (!rtf.BeginDocument(info.cleaning)) {
            out.error = QStringLiteral("Modelul %1 nu poate fi folosit.").arg(QDir::toNativeSeparators(templ));
            return out;
        }
        bool first = true;
        for (const Row& bulletin : bulletins) {
            // A page break goes before every bulletin but the first, so N bulletins give N pages
            // with no trailing break.
            if (!first) rtf.AppendPageBreak();
            first = false;
            // Each slot is handed to AddValue before AppendBody(1) writes this bulletin's body.
            // step, when set, runs once per bulletin written.
            for (const auto& [slot, value] : SlotValues(kind, bulletin)) rtf.AddValue(slot, value);
            rtf.AppendBody(1);
            if (step) step();
        }
        rtf.EndDocument();
        out.status = PrintOutcome::Made;
        out.document = document;
        out.count = int(bulletins.size());
    } catch (const std::exception& e) {
        out.status = PrintOutcome::Failed;
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

}  // namespace orvelin::statistics
