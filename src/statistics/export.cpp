/*
 * Works out the months to check or export, lists acts that have no statistical bulletin and writes
 * that list as a text report, turns bulletins into the fixed records of the Timisoara files, and
 * writes the DBF export files. WriteExport runs in stages, and each stage can end the export.
 * First it refuses if any existing destination is held open. Then it builds every record of every
 * kind and checks each value against its field. Only then does it write all files under temporary
 * names and rename them over the old ones. TimisoaraRecord fills its rows through the Record
 * builder, and SpanOf measures ages and durations from DayZero, the same day written for any date
 * a bulletin lacks.
 */
#include "statistics/export.h"

#include "statistics/codes.h"

#include "core/services.h"
#include "core/ui_seam.h"
#include "core/workspace.h"
#include "dbase/cp1250.h"
#include "documents/template_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <filesystem>
#include <stdexcept>

namespace orvelin::statistics {

namespace {

std::string s(const QString& q) { return q.toStdString(); }

QString dmy(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Writes text lines (CR LF) in the Windows code page of the office's files.
bool writeLines(const QString& path, const QStringList& lines) {
    // Everything is converted to the code page before the file is opened, so a character the code
    // page cannot hold returns false and leaves any existing file untouched.
    std::string bytes;
    char32_t bad = 0;
    // The lines are joined with CR LF and one more CR LF is added, so the last line is terminated
    // too; an empty list still writes a single CR LF.
    if (!dbase::toCp1250(s(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")), bytes, bad)) return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // A short write counts as a failure, so the caller never reports a partly written report as
    // done.
    const bool ok = f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
    f.close();
    return ok;
}

}  // namespace

// ---------------------------------------------------------------- periods

Period CheckedPeriod(int offset, const QDate& today) {
    // An offset of 0 checks the current month with no end, so acts registered later in the month
    // are included. Any other offset checks the whole previous month: for a day in March this is
    // from 1 February up to, but not including, 1 March.
    const QDate current = FirstOfMonth(today);
    if (offset == 0) return {current, QDate()};
    return {current.addMonths(-1), current};
}

Period ExportedPeriod(ExportFormat format, int offset, const QDate& today) {
    // The Timisoara format uses MonthView's choice of month; every other format uses the checked
    // period above.
    return format == ExportFormat::Timisoara ? MonthView(offset, today) : CheckedPeriod(offset, today);
}

Period PeriodOfMonth(ExportFormat format, const QDate& month, const QDate& today) {
    const QDate first = FirstOfMonth(month);
    // The current month is left open-ended only for the Complete format. Any other month, or any
    // other format, covers the whole month from its first day to the first day of the next month.
    if (format == ExportFormat::Complete && first == FirstOfMonth(today)) return {first, QDate()};
    return {first, first.addMonths(1)};
}

// ---------------------------------------------------------------- missing bulletins

bool MissingBulletins::empty() const {
    // The report is empty only when no kind has a single missing act.
    for (const QStringList& a : acts)
        if (!a.isEmpty()) return false;
    return true;
}

MissingBulletins FindMissingBulletins(const Period& period) {
    MissingBulletins out;
    // The parameters are positional (?1 and ?2) and are shared by every SELECT in the union. ?2 is
    // added only when the period has an end.
    std::vector<dbase::Value> params{DateOf(period.from)};
    QString when = QStringLiteral("A.DINDATA >= ?1");
    if (period.to.isValid()) {
        when += QStringLiteral(" AND A.DINDATA < ?2");
        params.push_back(DateOf(period.to));
    }
    for (Kind kind : kKinds) {
        const KindInfo& info = Info(kind);
        // Death act tables have no NRDET letter, so for deaths the column is selected as an empty
        // text and left out of the report line.
        const bool withLetter = kind != Kind::Death;
        QString condition = when;
        // The kind of a birth act's bulletin follows its personal code.
        if (kind == Kind::LiveBirth) condition += QStringLiteral(" AND TRIM(COALESCE(A.CCNP, '')) <> ''");
        // A birth act with an empty personal code is expected to have a stillbirth bulletin; one
        // with a code is expected to have a live-birth bulletin. This way a single act table is
        // checked against exactly one of the two bulletin tables.
        if (kind == Kind::Stillbirth) condition += QStringLiteral(" AND TRIM(COALESCE(A.CCNP, '')) = ''");
        QStringList parts;
        for (const QString& acts : info.actTables) {
            // Act tables whose file is absent are skipped, so the query never names a missing
            // table. A kind with none of its act tables present adds no lines at all.
            if (!QFileInfo::exists(dataPath(acts + QStringLiteral(".dbf")))) continue;
            // NOT EXISTS: a bulletin row without a CRT must not hide every act.
            parts << QStringLiteral("SELECT A.VOLUM AS VOLUM, A.NR AS NR, %1 AS NRDET, A.DINDATA AS DINDATA FROM %2 A "
                                    "WHERE %3 AND NOT EXISTS (SELECT 1 FROM %4 B WHERE B.CRT = A.CRT)")
                         .arg(withLetter ? QStringLiteral("A.NRDET") : QStringLiteral("''"), acts, condition, info.table);
        }
        if (parts.isEmpty()) continue;
        const auto rows =
            SelectRows(s(parts.join(QStringLiteral(" UNION ALL ")) + " ORDER BY DINDATA, NR, VOLUM"), params);
        for (const Row& r : rows) {
            QString line = QStringLiteral("VOLUM: ") + r.text(QStringLiteral("VOLUM")) + QStringLiteral(",   NR.ACT: ") +
                           r.text(QStringLiteral("NR"));
            if (withLetter) line += QLatin1Char(' ') + r.text(QStringLiteral("NRDET"));
            line += QStringLiteral(",   DIN DATA: ") + dmy(r.date(QStringLiteral("DINDATA")));
            // The lines are stored at the kind's position, which is the order in which
            // MissingReportLines prints them.
            out.acts[size_t(kind)] << line;
        }
    }
    return out;
}

QStringList MissingReportLines(const MissingBulletins& missing) {
    // The fixed heading always comes first, even when no kind has a missing act.
    QStringList lines{QStringLiteral("PROBLEME LA EXPORT DBF"), QStringLiteral("************************"),
                      QStringLiteral(" "), QStringLiteral("BULETINE STATISTICE LIPSA"), QStringLiteral(" ")};
    for (Kind kind : kKinds) {
        const QStringList& acts = missing.acts[size_t(kind)];
        if (acts.isEmpty()) continue;
        // Each kind with entries gets its heading, an underline, one line per act and two blank
        // lines; kinds with no entries print nothing.
        lines << Info(kind).missingHeading << QStringLiteral("=============") << acts << QStringLiteral(" ")
              << QStringLiteral(" ");
    }
    return lines;
}

QString WriteMissingReport(const MissingBulletins& missing) {
    // An empty result means either that no free temporary name was found or that the write failed;
    // the caller cannot tell which.
    const QString path = FreeTempFileName(QStringLiteral("Erori"), QStringLiteral(".txt"));
    if (path.isEmpty() || !writeLines(path, MissingReportLines(missing))) return QString();
    return path;
}

// ---------------------------------------------------------------- values

QDate DayZero() { return QDate(1899, 12, 30); }

Span SpanOf(const QDate& earlier, const QDate& later) {
    Span span;
    // SpanOf turns a day count into years, months and days. For example, 32 days after day 0 lands
    // on 31 January 1900, which gives 0 years, 1 month and 31 days. Whenever the result is formed,
    // months and days are calendar values, never 0.
    span.dayCount = earlier.daysTo(later);
    const QDate d = DayZero().addDays(span.dayCount);
    // A span is left unformed only when the shifted date is invalid. In that case years, months
    // and days keep the Span defaults.
    span.formed = d.isValid();
    if (!span.formed) return span;
    span.years = d.year() - 1900;
    span.months = d.month();
    span.days = d.day();
    return span;
}

namespace {

// The date a file carries for a stored date: day 0 when there is none.
QDate storedDate(const Row& b, const char* field) {
    const QDate d = b.date(QLatin1String(field));
    return d.isValid() ? d : DayZero();
}

// A date from three stored numbers: day 0 when they form none, or one before 1900
// (a bulletin never completed keeps 1, 1, 1 for the spouse).
QDate partsDate(const Row& b, const char* y, const char* m, const char* d) {
    const QDate date = b.dateOfParts(QLatin1String(y), QLatin1String(m), QLatin1String(d));
    return date.isValid() && date.year() >= 1900 ? date : DayZero();
}

// A stored text that must be written as a whole number; 0 when it is not one.
qint64 whole(const Row& b, const char* field) {
    bool ok = false;
    // Only a text that is a whole number counts, so an empty or mixed text such as "12a" gives 0.
    const qint64 n = b.text(QLatin1String(field)).toLongLong(&ok);
    return ok ? n : 0;
}

// Record builds one export row from bulletin `b_`. Each setter returns the builder, so
// TimisoaraRecord can chain a kind's fields in file order. It keeps a reference to the bulletin,
// so the bulletin must outlive the builder.
class Record {
public:
    // `shape`: a blank record of the kind when one was made before, so the fields
    // find their places instead of being added one by one.
    Record(const Row& b, const Row& shape) : b_(b), row_(shape) {}
    Record& field(const char* to, const char* from) {
        // This copies a stored number into the field as a whole number.
        row_.set(QLatin1String(to), Whole(b_.number(QLatin1String(from))));
        return *this;
    }
    Record& number(const char* to, qint64 v) {
        row_.set(QLatin1String(to), Whole(v));
        return *this;
    }
    Record& zeros(std::initializer_list<const char*> fields) {
        // These fields exist in the file but are always written as 0.
        for (const char* f : fields) number(f, 0);
        return *this;
    }
    Record& date(const char* to, const QDate& d) {
        row_.set(QLatin1String(to), DateOf(d));
        return *this;
    }
    // A cause code written as text into a four-character field ("0   ").
    Record& code(const char* to, const char* from) {
        // The stored value is turned into text before it is written, so a numeric cause code
        // becomes the text the field expects.
        row_.set(QLatin1String(to), TextValue(TextOf(b_.value(QLatin1String(from)))));
        return *this;
    }
    // Years, months and days of a span; all 0 when `zero` says so.
    Record& span(const char* years, const char* months, const char* days, const Span& sp, bool zero) {
        // Zeroing is chosen by the caller. An unformed span also gives 0 in all three fields,
        // rather than leaving them unset.
        const bool none = zero || !sp.formed;
        return number(years, none ? 0 : sp.years).number(months, none ? 0 : sp.months).number(days, none ? 0 : sp.days);
    }
    // The registration: year, month, number, county, sector, locality, area, date, act number.
    Record& registration(const QDate& date) {
        // AN and LUNA always come from the bulletin's DINDATA, even when `date` is built
        // otherwise, as it is for deaths. A bulletin without a valid DINDATA gets 0 in both.
        const QDate registered = b_.date(QStringLiteral("DINDATA"));
        number("AN", registered.isValid() ? registered.year() : 0);
        number("LUNA", registered.isValid() ? registered.month() : 0);
        // The sector is always written as 0, whatever the bulletin holds.
        field("NRBUL", "NREXT").field("JUDET_I", "INRGJUDCOD").number("SECTOR_I", 0);
        // Locality and area are stored as texts, so they pass through whole(), which gives 0 for
        // anything that is not a number.
        number("LOCA_I", whole(b_, "INRGSIRUTA")).number("MEDIU_I", whole(b_, "INRGRURAL"));
        return this->date("DATA_I", date).field("NRACT_I", "NR");
    }
    // Boxes 4 to 9 of the birth bulletins: place, assistance, weeks, grams, kind, legal situation.
    Record& birthBoxes() {
        return field("LOCN", "UNDENAS")
            .field("ASISTN", "ASISTNAS")
            .field("DURATAS", "DURATAS")
            .field("GRAMEN", "GREUTATE")
            .field("FELN", "FELNAS")
            .field("SITJUR", "SITJUR");
    }
    Row done() const { return row_; }

private:
    const Row& b_;
    Row row_;
};

// Spans shorter than 100 days are zeroed by the callers that use this check. This also covers a
// negative span, where the later date comes before the earlier one.
bool under100(const Span& sp) { return sp.dayCount < 100; }

// 642 for a Romanian country (the text begins with "ROM"), else the stored code.
qint64 countryOr(const Row& b, const char* name, const char* code) {
    // Only the start of the text is tested, so any spelling that begins with "ROM" gets
    // kRomaniaCode regardless of the code stored beside it.
    return BeginsWithRom(b.text(QLatin1String(name))) ? kRomaniaCode : b.number(QLatin1String(code));
}

}  // namespace

Row TimisoaraRecord(Kind kind, const Row& b) {
    // There is one cached blank row per kind and per thread. A kind's first record fills its cache
    // entry, and every later record of that kind starts from a copy of it.
    static thread_local std::array<Row, 4> shapes;
    Row& shape = shapes[size_t(kind)];
    Record r(b, shape);
    switch (kind) {
    case Kind::LiveBirth: {
        // The child's birth date is built from its stored parts, so an incomplete set gives day 0.
        const QDate born = partsDate(b, "CANUL", "CLUNA", "CZIUA");
        const QDate mother = storedDate(b, "MDATAN"), father = storedDate(b, "TDATAN"),
                    married = storedDate(b, "DATACAS");
        const Span motherAge = SpanOf(mother, born), fatherAge = SpanOf(father, born);
        const Span motherMarried = SpanOf(mother, married), fatherMarried = SpanOf(father, married);
        // The registration date is read once by storedDate here, and again inside registration()
        // for the year and month.
        r.registration(storedDate(b, "DINDATA"))
            .field("ACT_I", "TRANSCRIS")
            .number("CNP", whole(b, "CCNP"))
            .field("SEX", "CSEX")
            .date("DATAN", born)
            .birthBoxes()
            .field("CET", "CETCOD")
            .field("NAT", "NATIONCOD")
            .field("TARA", "CTARACOD")
            .date("DATAN_M", mother)
            .span("VNASCA_M", "VNASCL_M", "VNASCZ_M", motherAge, under100(motherAge))
            .field("TARA_M", "MTARACOD")
            .field("CET_M", "MCETACOD")
            .field("ACTIV_M", "MOCUP")
            .field("SCOALA_M", "MINSTRUIRE")
            .zeros({"TARAD_ARH", "JUDD_ARH", "LOCAD_ARH", "MEDIUD_ARH"})
            .field("TARA_MD", "MDOMCOD")
            .field("JUDD_M", "MJUD2COD")
            .field("LOCAD_M", "MLOC2SIR")
            .field("SATD_M", "MSATSIR")
            .number("MEDIUD_M", whole(b, "MRURAL2"))
            .field("DOM_M", "MDOMRES")
            .field("TARA_MR", "MRESCOD")
            .field("JUDD_MR", "MRESJUDCOD")
            .field("LOCAD_MR", "MRESLOCSIR")
            .field("SATD_MR", "MRESSATSIR")
            .number("MEDIUD_MR", whole(b, "MRESRURAL"))
            .field("STCIV_M", "STARECIV")
            .date("DATAC_M", married)
            .span("VCASA_M", "VCASL_M", "VCASZ_M", motherMarried, false)
            .field("NRN_M", "NASTERI")
            .field("NRNV_M", "NRCOPIIV")
            .field("NRNM_M", "NRCOPIIM")
            .field("NRCV_M", "COPIIEX")
            .date("DATAN_T", father)
            .span("VNASCA_T", "VNASCL_T", "VNASCZ_T", fatherAge, fatherAge.formed && fatherAge.years <= 0)
            .field("ACTIV_T", "TOCUP")
            .number("R", 0)
            .number("CPE", b.number(QStringLiteral("CONTROLP")) + 1)
            .field("CPE_LUNA", "LUNASARC")
            .span("VCASA_T", "VCASL_T", "VCASZ_T", fatherMarried, under100(fatherMarried))
            .field("TARA_T", "TCOD")
            .field("JUDD_T", "TJUD2COD")
            .field("LOCAD_T", "TLOC2SIR")
            .field("SATD_T", "TSATSIR")
            .number("MEDIUD_T", whole(b, "TRURAL2"))
            .field("DOM_T", "TDOMRES")
            .field("TARA_TR", "TRESCOD")
            .field("JUDD_TR", "TRESJUDCOD")
            .field("LOCAD_TR", "TRESLOCSIR")
            .field("SATD_TR", "TRESSATSIR")
            .number("MEDIUD_TR", whole(b, "TRESRURAL"));
        break;
    }
    case Kind::Stillbirth: {
        const QDate born = storedDate(b, "CDATAN"), mother = storedDate(b, "MDATAN"),
                    married = storedDate(b, "DATACAS");
        // Stillbirths register a domicile only. DOM_M is always 1 and the residence fields are
        // always 0.
        r.registration(storedDate(b, "DINDATA"))
            .field("SEX", "CSEX")
            .date("DATAN", born)
            .birthBoxes()
            .code("CAUZAM_F", "CODA")
            .number("CAUZAM_F_N", 0)
            .code("CAUZAM_M", "CODB")
            .number("CAUZAM_M_N", 0)
            .date("DATAN_M", mother)
            .span("VNASCA_M", "VNASCL_M", "VNASCZ_M", SpanOf(mother, born), false)
            .field("ACTIV_M", "MOCUP")
            .field("SCOALA_M", "MINSTRUIRE")
            .field("TARA_M", "MDOMCOD")
            .field("JUDD_M", "MJUD2COD")
            .field("LOCAD_M", "MLOC2SIR")
            .number("MEDIUD_M", whole(b, "MRURAL2"))
            .number("DOM_M", 1)
            .zeros({"TARA_MR", "JUDD_MR", "LOCAD_MR", "MEDIUD_MR"})
            .field("STCIV_M", "STARECIV")
            .date("DATAC_M", married)
            .span("VCASA_M", "VCASL_M", "VCASZ_M", SpanOf(mother, married), false)
            .field("NRN_M", "NASTERI")
            .field("NRNV_M", "NRCOPIIV")
            .field("NRNM_M", "NRCOPIIM")
            .field("NRCV_M", "COPIIEX")
            .number("R", 0)
            .field("CPE", "CONTROLP")
            .field("CPE_LUNA", "LUNASARC");
        break;
    }
    case Kind::Marriage: {
        const QDate registered = storedDate(b, "DINDATA");
        const QDate husband = storedDate(b, "MDATAN"), wife = storedDate(b, "FDATAN");
        r.registration(registered)
            .number("CNP_M", whole(b, "MCNP"))
            .number("CNP_F", whole(b, "FCNP"))
            .date("DATAN_M", husband)
            .span("VCASA_M", "VCASL_M", "VCASZ_M", SpanOf(husband, registered), false)
            .date("DATAN_F", wife)
            .span("VCASA_F", "VCASL_F", "VCASZ_F", SpanOf(wife, registered), false)
            .field("STCIV_M", "MSTARECIV")
            .field("STCIV_F", "FSTARECIV")
            .field("NRCAS_M", "MNRCAS")
            .field("NRCAS_F", "FNRCAS")
            .field("ACTIV_M", "MOCUP")
            .field("ACTIV_F", "FOCUP")
            .field("SCOALA_M", "MINSTRUIRE")
            .field("SCOALA_F", "FINSTRUIRE")
            .field("CET_M", "MCETCOD")
            .field("CET_F", "FCETCOD")
            .field("NAT_M", "MNATCOD")
            .field("NAT_F", "FNATCOD")
            .number("R", 0);
        break;
    }
    case Kind::Death: {
        const QDate died = partsDate(b, "DECANUL", "DECLUNA", "DECZIUA");
        const QDate born = partsDate(b, "ANUL", "LUNA", "ZIUA");
        const QDate spouse = partsDate(b, "EAANUL", "EALUNA", "EAZIUA");
        // A death's registration date comes from its three stored parts, but AN and LUNA still
        // come from DINDATA inside registration().
        r.registration(partsDate(b, "INRGANUL", "INRGLUNA", "INRGZIUA"))
            .field("ACT_I", "TRANSCRIS")
            .number("CNP", whole(b, "CNP"))
            .field("SEX", "SEX")
            .field("NRNV", "NRCOPII")
            .date("DATAD", died)
            .date("DATAN", born)
            .span("VDECA", "VDECL", "VDECZ", SpanOf(born, died), false)
            .field("STCIV", "STARECIV")
            .date("DATAN_S", spouse)
            .span("VDECA_S", "VDECL_S", "VDECZ_S", SpanOf(spouse, died), false)
            .field("ACTIV", "OCUP")
            .field("SCOALA", "INSTRUIRE")
            .number("CET", countryOr(b, "CETAT", "CETCOD"))
            .number("NAT", IsRomanianNationality(b.text(QStringLiteral("NATION"))) ? kRomanianNationality
                                                                                    : b.number(QStringLiteral("NATIONCOD")))
            .zeros({"TARAD_ARH", "JUDD_ARH", "LOCAD_ARH", "MEDIUD_ARH"})
            .number("TARAD_D", countryOr(b, "DOMTARA", "DOMCOD"))
            .field("JUDD", "DOMJUDCOD")
            .field("LOCAD", "DOMSIRUTA")
            .field("SATD", "DOMSATSIR")
            .number("MEDIUD", 0)
            .number("DOM", b.text(QStringLiteral("DOMRES")) == QLatin1String("DA") ? 1 : 2)
            .number("TARAD_R", countryOr(b, "RESTARA", "RESCOD"))
            .field("JUDD_R", "RESJUDCOD")
            .field("LOCAD_R", "RESSIRUTA")
            .field("SATD_R", "RESSATSIR")
            .number("MEDIUD_R", 0)
            .field("LOCD", "LOCDEC")
            .number("TARAD", countryOr(b, "TARADEC", "TARADECCOD"))
            .number("TARA", countryOr(b, "TARANAS", "TARANASCOD"))
            .code("CAUZAI_1", "CODC1")
            .number("CAUZAI_1_N", 0)
            .code("CAUZAE", "CAPXX")
            .number("CAUZAE_N", 0)
            .code("CAUZAI_2", "CODC2")
            .number("CAUZAI_2_N", 0)
            .number("R", 0)
            .field("FELDECES", "FELDEC")
            .number("AUTOPSIE", b.text(QStringLiteral("AUTOPSIE")) == QLatin1String("DA") ? 1 : 2);
        break;
    }
    }
    Row record = r.done();
    // The blank shape is stored only after a kind's first record. From then on, records of that
    // kind start with their fields already in place.
    if (shape.fields().isEmpty()) shape = record.Blank();
    return record;
}

// ---------------------------------------------------------------- the export

QStringList ExistingExportFiles(const QString& folder) {
    QStringList out;
    for (Kind kind : kKinds) {
        // Only files that already exist are listed. FindDataFile resolves each kind's file name
        // within the folder.
        const QString path = FindDataFile(folder, Info(kind).exportFile);
        if (QFileInfo::exists(path)) out << path;
    }
    return out;
}

bool FileInUse(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return false;
    if (QFileInfo::exists(info.absolutePath() + QStringLiteral("/.~lock.") + info.fileName() + QLatin1Char('#')))
        return true;
    try {
        // If the table cannot be opened exclusively, the file counts as in use. The lock is
        // released when `held` leaves the try block.
        dbase::ExclusiveTable held(toPath(path));
    } catch (const std::exception&) {
        return true;
    }
    return false;
}

namespace {

struct Job {
    Kind kind = Kind::LiveBirth;
    // The destination path as returned by FindDataFile.
    QString path;        // the destination, in the spelling found on disk
    bool exists = false;
    bool write = false;  // a Timisoara kind without bulletins writes no file
    // The DBF header bytes. The field list is read from them, and they are written again at the
    // start of the new file.
    std::string header;
    std::vector<dbase::FieldDef> fields;
    std::vector<Row> bulletins;
    // One value list per bulletin, in the order of `fields`.
    std::vector<std::vector<dbase::Value>> records;
    // Set while a written file waits to be renamed, and cleared once it is renamed or removed. The
    // failure path uses it to find the files it must delete.
    QString temporary;
};

Notice inUseNotice(ExportFormat format, Kind kind, const QString& path) {
    const QString file = QStringLiteral("Fisierul ") + native(path) + QStringLiteral(" este in utilizare!");
    // Timisoara notices only warn that the file will not be replaced. WriteExport still refuses
    // the whole export for any held file, in either format.
    if (format == ExportFormat::Timisoara)
        return {QStringLiteral("Export ") + Info(kind).exportName, QStringLiteral("\r") + file + QStringLiteral("\rNU va fi inlocuit!"),
                mkWarning};
    if (kind == Kind::LiveBirth)
        return {QStringLiteral("Export in DBF"), QStringLiteral("\r") + file + QStringLiteral("\rInchideti-l si incercati din nou!"),
                mkError};
    return {file, QStringLiteral("\rInchideti-l si incercati din nou!"), mkError};
}

QString shown(const dbase::Value& v) {
    // A null value is shown as "(nimic)" in the balloon and in the error file, so it can be told
    // apart from an empty text.
    if (dbase::isNull(v)) return QStringLiteral("(nimic)");
    return TextOf(v);
}

}  // namespace

ExportOutcome WriteExport(const ExportRequest& request) {
    ExportOutcome out;
    const QString folder = request.folder;
    std::vector<Job> jobs;
    for (Kind kind : kKinds) {
        Job job;
        job.kind = kind;
        job.path = FindDataFile(folder, Info(kind).exportFile);
        job.exists = QFileInfo::exists(job.path);
        jobs.push_back(std::move(job));
    }

    // Every file to be replaced must be free before any is touched.
    for (const Job& job : jobs) {
        // The first held file ends the export before any bulletin is read, so nothing has been
        // written yet.
        if (job.exists && FileInUse(job.path)) {
            out.status = ExportOutcome::Refused;
            out.notices.push_back(inUseNotice(request.format, job.kind, job.path));
            return out;
        }
    }

    // The records, every value checked against its field.
    QStringList problems, failedRows;
    try {
        for (Job& job : jobs) {
            const KindInfo& info = Info(job.kind);
            if (request.format == ExportFormat::Timisoara) {
                job.bulletins = BulletinsOf(job.kind, request.period, request.order[size_t(job.kind)]);
                // A Timisoara kind with no bulletins gets only a notice. Its job keeps write
                // false, so no file is written for it, and an old file of that kind is removed
                // after a successful export.
                if (job.bulletins.empty()) {
                    out.notices.push_back({QStringLiteral("Export in BDF"), info.emptyPageText, info.emptyPageKind});
                    continue;
                }
                const QByteArray skeleton = TemplateBytes(info.skeleton);
                // A missing template throws, and the catch below turns it into a Failed outcome
                // with this message.
                if (skeleton.isNull()) throw std::runtime_error("Lipseste modelul " + s(info.skeleton) + ".");
                job.header.assign(skeleton.constData(), size_t(skeleton.size()));
            } else {
                // The Complete format writes each bulletin row as stored, in table order, under
                // the header of the working table's own DBF file. Unlike Timisoara, it writes the
                // file even when there are no bulletins.
                job.bulletins = BulletinsOf(job.kind, request.period, QStringLiteral("rowid"));
                job.header = dbase::readHeader(toPath(dataPath(info.table + QStringLiteral(".dbf"))));
            }
            job.write = true;
            job.fields = dbase::headerFields(job.header);
            QStringList names;
            // Field names are upper-cased so they match the row's column names.
            for (const auto& field : job.fields) names << QString::fromStdString(field.name).toUpper();
            // The place of each file field among the values, found again only when a
            // record is shaped unlike the one before (the rows of one query share it).
            const void* shape = nullptr;
            std::vector<int> places;
            for (const Row& bulletin : job.bulletins) {
                const Row values =
                    request.format == ExportFormat::Timisoara ? TimisoaraRecord(job.kind, bulletin) : bulletin;
                // The first row has no previous shape, so its places are always computed. After
                // that they are computed again only when the row's shape changes.
                if (values.shape() != shape || !shape) {
                    shape = values.shape();
                    places.clear();
                    for (size_t i = 0; i < job.fields.size(); ++i) {
                        places.push_back(values.position(names[qsizetype(i)]));
                        // A field of the file with no matching value is an error in the program
                        // rather than in the bulletin. It throws and ends the export as Failed.
                        if (places.back() < 0)
                            throw std::logic_error("Campul " + job.fields[i].name + " al fisierului " +
                                                   s(info.exportFile) + " nu are valoare.");
                    }
                }
                std::vector<dbase::Value> record;
                record.reserve(job.fields.size());
                QStringList bad;
                for (size_t i = 0; i < job.fields.size(); ++i) {
                    const auto& field = job.fields[i];
                    const QString& name = names[qsizetype(i)];
                    dbase::Value v = values.at(places[i]);
                    // Every value is checked and kept, even a bad one, so that all problems across
                    // all kinds are collected before anything is written.
                    if (!dbase::valueProblem(field, v).empty())
                        bad << QStringLiteral("campul %1 (%2 pozitii) nu poate primi %3")
                                   .arg(name)
                                   .arg(field.width)
                                   .arg(shown(v));
                    record.push_back(std::move(v));
                }
                if (!bad.isEmpty()) {
                    const QString which = QStringLiteral("%1, buletinul nr. %2: ")
                                              .arg(info.exportName)
                                              .arg(bulletin.number(QStringLiteral("NREXT")));
                    for (const QString& b : bad) problems << which + b;
                    // The trailing ": " is cut off, so the bulletin's heading in the error file is
                    // followed by every field of that bulletin, not only the bad ones.
                    failedRows << which.chopped(2);
                    for (size_t i = 0; i < job.fields.size(); ++i)
                        failedRows << QStringLiteral("    %1 = %2").arg(QString::fromStdString(job.fields[i].name), shown(record[i]));
                }
                job.records.push_back(std::move(record));
            }
        }
    } catch (const std::exception& e) {
        out.status = ExportOutcome::Failed;
        out.notices = {{QStringLiteral("Export DBF"), QStringLiteral("\rEroare la export!\r") + QString::fromUtf8(e.what()),
                        mkError}};
        return out;
    }
    if (!problems.isEmpty()) {
        out.status = ExportOutcome::Refused;
        out.errorFile = FreeTempFileName(QStringLiteral("SCError"), QStringLiteral(".txt"));
        // If the error file cannot be written, its name is cleared, so the notice does not point
        // to a missing file.
        if (!out.errorFile.isEmpty() && !writeLines(out.errorFile, failedRows)) out.errorFile.clear();
        QString text = QStringLiteral("\rEroare la crearea DBF-ului!\rNu am exportat nimic; corectati buletinele:\r");
        // The balloon shows at most 12 problems, followed by "..." when there are more. The full
        // list is in the error file.
        const qsizetype shownLines = std::min<qsizetype>(problems.size(), 12);
        text += problems.mid(0, shownLines).join(QLatin1Char('\r'));
        if (problems.size() > shownLines) text += QStringLiteral("\r...");
        if (!out.errorFile.isEmpty()) text += QStringLiteral("\rVedeti ") + native(out.errorFile) + QStringLiteral("!");
        out.notices = {{QStringLiteral("Export DBF"), text, mkError}};
        return out;
    }

    // Each file whole under a temporary name beside its place; none replaces an old
    // one unless all could be written.
    QStringList failedKinds;
    QString reason;
    for (Job& job : jobs) {
        if (!job.write) continue;
        // The temporary file is placed in the same folder as its destination, so the rename below
        // only moves it within that folder.
        job.temporary = folder + QLatin1Char('/') + Info(job.kind).exportFile + QStringLiteral(".partial");
        try {
            dbase::writeTable(toPath(job.temporary), job.header, job.records);
        } catch (const std::exception& e) {
            failedKinds << Info(job.kind).exportName;
            if (reason.isEmpty()) reason = QString::fromUtf8(e.what());
            // A failed write deletes its own partial file here. The lambda below deletes the files
            // that other kinds have already written.
            QFile::remove(job.temporary);
            job.temporary.clear();
        }
    }
    auto failed = [&](const QStringList& kinds, const QString& why) {
        for (Job& job : jobs)
            if (!job.temporary.isEmpty()) QFile::remove(job.temporary);
        out.status = ExportOutcome::Failed;
        out.notices.push_back({QStringLiteral("Export in DBF"),
                               QStringLiteral("\rExportul nu a fost facut: fisierele pentru %1 nu au putut fi scrise in %2.\r%3")
                                   .arg(kinds.join(QStringLiteral(", ")), native(folder), why),
                               mkError});
        return out;
    };
    // If any kind failed to write, no old file is replaced.
    if (!failedKinds.isEmpty()) return failed(failedKinds, reason);
    for (Job& job : jobs) {
        if (!job.write) continue;
        std::error_code error;
        // Each temporary file is renamed over its destination in kind order.
        std::filesystem::rename(toPath(job.temporary), toPath(job.path), error);
        if (error) {
            QStringList left;
            for (const Job& j : jobs)
                if (!j.temporary.isEmpty() && j.kind >= job.kind) left << Info(j.kind).exportName;
            return failed(left, FileFailure(FileAction::Write, job.path, error.value()));
        }
        job.temporary.clear();
        out.written << job.path;
    }
    for (const Job& job : jobs) {
        // Only Timisoara kinds without bulletins reach the removal. A file that cannot be removed
        // stays in place without a notice and is not added to `removed`.
        if (job.write || !job.exists) continue;
        if (QFile::remove(job.path)) out.removed << job.path;
    }
    out.status = ExportOutcome::Saved;
    out.notices.push_back({QStringLiteral("Export in DBF"),
                           QStringLiteral("\rDBF-urile au fost salvate in ") + native(folder) + QStringLiteral("."),
                           mkInformation});
    return out;
}

}  // namespace orvelin::statistics
