/*
 * Keeps the statistical bulletins in step with the civil-status acts: it builds a bulletin row
 * from an act (CopiedFields for the values that follow the act, NewBulletin for a new bulletin's
 * defaults), numbers it within its month, and lists, reads, updates and deletes bulletins through
 * SQL over the tables. A bulletin is tied to its act by CRT, identified by an IDEXT drawn from the
 * shared INDEX/IDEXT counter, and numbered within its registration month by NREXT. Creation reads
 * the act and draws an IDEXT, then checks and inserts inside a transaction; SyncBulletins and
 * DeleteBulletinsOfAct follow the act's writes, and the upkeep functions purge, renumber and
 * relink the tables.
 */
#include "statistics/bulletins.h"

#include "statistics/bulletin_tables.h"
#include "statistics/codes.h"

#include "core/revision.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <map>

namespace orvelin::statistics {

namespace {

// The UTF-8 bytes of the text, as the SQL calls take them.
std::string s(const QString& q) { return q.toStdString(); }

// ---------------------------------------------------------------- field groups

// A name (or county and locality) of a bulletin with the codes it carries.
struct CodedNames {
    // The type picks the dictionary lookup in putCodes; a Place has two names and three codes,
    // every other type one of each.
    enum Type { Place, Citizenship, Nationality, Country };
    Type type;
    QStringList names;  // Place: county, locality
    QStringList codes;  // Place: SIRUTA, area, county code
};

// The groups whose codes are derived from names, the registration place first in each kind; all
// four lists are built on the first call and shared afterwards.
const std::vector<CodedNames>& codedNames(Kind kind) {
    using C = CodedNames;
    const C registration{C::Place, {"INRGJUD", "INRGLOC"}, {"INRGSIRUTA", "INRGRURAL", "INRGJUDCOD"}};
    static const std::vector<C> live{
        registration,
        {C::Citizenship, {"CETAT"}, {"CETCOD"}},
        {C::Nationality, {"NATION"}, {"NATIONCOD"}},
        {C::Country, {"CTARA"}, {"CTARACOD"}},
        {C::Country, {"MTARA"}, {"MTARACOD"}},
        {C::Citizenship, {"MCETAT"}, {"MCETACOD"}},
        {C::Place, {"MJUD2", "MLOC2"}, {"MLOC2SIR", "MRURAL2", "MJUD2COD"}},
        {C::Place, {"TJUD2", "TLOC2"}, {"TLOC2SIR", "TRURAL2", "TJUD2COD"}},
    };
    static const std::vector<C> still{
        registration,
        {C::Place, {"MJUD2", "MLOC2"}, {"MLOC2SIR", "MRURAL2", "MJUD2COD"}},
    };
    static const std::vector<C> marriage{
        registration,
        {C::Citizenship, {"FCETAT"}, {"FCETCOD"}},
        {C::Citizenship, {"MCETAT"}, {"MCETCOD"}},
        {C::Nationality, {"FNATION"}, {"FNATCOD"}},
        {C::Nationality, {"MNATION"}, {"MNATCOD"}},
    };
    static const std::vector<C> death{
        registration,
        {C::Citizenship, {"CETAT"}, {"CETCOD"}},
        {C::Nationality, {"NATION"}, {"NATIONCOD"}},
        {C::Place, {"DOMJUD", "DOMLOC"}, {"DOMSIRUTA", "DOMRURAL", "DOMJUDCOD"}},
    };
    return ForKind(kind, live, still, marriage, death);
}

// The codes of one group from the names in `row`, as the dictionary gives them.
void putCodes(Kind kind, const CodedNames& g, Row& row) {
    // IsTextField decides per field whether the code goes in as its text or as the number.
    auto put = [&](const QString& field, qint64 code, const QString& text) {
        if (IsTextField(kind, field)) row.set(field, text);
        else row.set(field, code);
    };
    switch (g.type) {
    case CodedNames::Place: {
        // Both names go to LocalityCodes, the county (names[0]) first and the locality (names[1])
        // second.
        const PlaceCodes c = LocalityCodes(row.text(g.names[0]), row.text(g.names[1]));
        put(g.codes[0], c.siruta, QString::number(c.siruta));
        put(g.codes[1], c.area.toLongLong(), c.area);
        put(g.codes[2], c.county, QString::number(c.county));
        return;
    }
    case CodedNames::Citizenship: put(g.codes[0], CitizenshipCode(row.text(g.names[0])), {}); return;
    case CodedNames::Nationality: put(g.codes[0], NationalityCode(row.text(g.names[0])), {}); return;
    case CodedNames::Country: put(g.codes[0], CountryCode(row.text(g.names[0])), {}); return;
    }
}

// A code field holding no code: 0, blank or not a number.
bool isZeroCode(const Row& row, const QString& field) { return row.number(field) == 0; }

// Only the full words MASCULIN (1) and FEMININ (2) are recognised, after trimming and in any case;
// an abbreviation or an empty field gives 0.
qint64 sexCode(const QString& sex) {
    const QString v = TrimBlanks(sex).toUpper();
    if (v == QLatin1String("MASCULIN")) return 1;
    if (v == QLatin1String("FEMININ")) return 2;
    return 0;
}

// The outer trim drops the joining space when one part is empty: "  POP " and "" give "POP".
QString joinedName(const QString& surname, const QString& firstName) {
    return TrimBlanks(TrimBlanks(surname) + QLatin1Char(' ') + TrimBlanks(firstName));
}

// A row being filled for a kind's table: texts cut to their field's width.
class Filler {
public:
    // Holds a reference to the row, so the row must outlive the filler; each setter returns the
    // filler for chaining.
    Filler(Kind kind, Row& row) : kind_(kind), row_(row) {}
    Filler& text(const char* field, const QString& v) {
        const QString f = QLatin1String(field);
        // The width comes from the kind's layout; a name that is not a character field there has
        // width 0 and so receives an empty string.
        row_.set(f, TrimBlanks(v).left(TextWidth(kind_, f)));
        return *this;
    }
    Filler& number(const char* field, qint64 v) {
        row_.set(QLatin1String(field), v);
        return *this;
    }
    Filler& date(const char* field, const QDate& v) {
        row_.set(QLatin1String(field), v);
        return *this;
    }
    // The same value into several number fields.
    Filler& numbers(std::initializer_list<const char*> fields, qint64 v) {
        for (const char* f : fields) number(f, v);
        return *this;
    }
    Filler& texts(std::initializer_list<const char*> fields, const QString& v) {
        for (const char* f : fields) text(f, v);
        return *this;
    }

private:
    Kind kind_;
    Row& row_;
};

QDate partsDate(const Row& act, const char* y, const char* m, const char* d) {
    return act.dateOfParts(QLatin1String(y), QLatin1String(m), QLatin1String(d));
}

// Only the names of the registration place are copied here; its SIRUTA, area and county codes are
// filled later by putCodes at the end of CopiedFields.
void copyRegistration(Filler& f, const Row& act) {
    f.text("INRGLOC", act.text("INRGLOC")).text("INRGJUD", act.text("INRGJUD")).date("DINDATA", act.date("DINDATA"));
    f.number("NR", act.number("NR"));
}

// 1 when the act has an NRDET (the transcribed case), 2 otherwise; LinkBulletinsToActs sets
// StatCas's TRANSCRIS to 1 by the same test.
qint64 transcribed(const Row& act) { return act.text("NRDET").isEmpty() ? 2 : 1; }

}  // namespace

// ---------------------------------------------------------------- layouts

const std::vector<dbase::FieldDef>& LayoutOf(Kind kind) {
    // Built once, on the first call, and shared by TextWidth and insertBulletin.
    static const std::vector<dbase::FieldDef> live = StatNasVFields(), still = StatNasMFields(),
                                              marriage = StatCasFields(), death = StatDecFields();
    return ForKind(kind, live, still, marriage, death);
}

// A linear scan matching the name exactly, case included; numeric and date fields and unknown
// names give 0.
int TextWidth(Kind kind, const QString& field) {
    for (const auto& f : LayoutOf(kind))
        if (f.type == 'C' && QLatin1String(f.name.c_str()) == field) return f.width;
    return 0;
}

// A live birth is told from a stillbirth only by the child's personal code, and a code of blanks
// alone counts as none.
Kind BirthKind(const QString& ccnp) { return TrimBlanks(ccnp).isEmpty() ? Kind::Stillbirth : Kind::LiveBirth; }

Kind BulletinKindOf(Register reg, const QString& ccnp) {
    // For the other registers the first kind of KindsOf is taken, and the code is not read.
    return reg == Register::Births ? BirthKind(ccnp) : KindsOf(reg).front();
}

// ---------------------------------------------------------------- months

QDate FirstOfMonth(const QDate& date) { return QDate(date.year(), date.month(), 1); }

// The offset counts months back from the current one, 0 being this month and 1 the previous; the
// period runs from that month's first day up to, not including, the next month's first day.
Period MonthView(int offset, const QDate& today) {
    const QDate first = FirstOfMonth(today).addMonths(-offset);
    return {first, first.addMonths(1)};
}

// Any act dated before this month, however old, opens the previous month's view (1); an act of
// this month opens the current view (0).
int MonthViewFor(const QDate& actDate, const QDate& today) { return actDate < FirstOfMonth(today) ? 1 : 0; }

namespace {

// The statement selecting `fields` of the kind's bulletins registered in `period`, in
// `order`, and its bound values.
std::pair<std::string, std::vector<dbase::Value>> periodSelect(Kind kind, const Period& period, const QString& order,
                                                               const QString& fields) {
    // The field and order texts are written into the statement as given and only the dates are
    // bound; an invalid period.to leaves the end open, so the period then runs from `from` onward.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE DINDATA >= ?1").arg(fields, Info(kind).table);
    std::vector<dbase::Value> params{DateOf(period.from)};
    if (period.to.isValid()) {
        sql += QStringLiteral(" AND DINDATA < ?2");
        params.push_back(DateOf(period.to));
    }
    sql += QStringLiteral(" ORDER BY ") + order;
    return {s(sql), params};
}

}  // namespace

// An empty column list selects every field.
std::vector<Row> BulletinsOf(Kind kind, const Period& period, const QString& order, const QStringList& columns) {
    const auto [sql, params] =
        periodSelect(kind, period, order, columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", ")));
    return SelectRows(sql, params);
}

std::vector<BulletinRef> BulletinListOf(Kind kind, const Period& period, const QString& order) {
    // Record numbers and IDEXT are kept by the month's index beside the date and the
    // number: in the page's own order the list reads no bulletin.
    const auto [sql, params] = periodSelect(kind, period, order, QStringLiteral("rowid, IDEXT"));
    std::vector<BulletinRef> list;
    for (const auto& r : db().select(sql, params).rows) list.push_back({IntOf(r[0]), IntOf(r[1])});
    return list;
}

// Gives one row per reference, in the references' order, reading each by record number and falling
// back to IDEXT; the IDEXT comparisons read the selected columns, so `columns` needs IDEXT among
// them.
std::vector<Row> BulletinRowsOf(Kind kind, const std::vector<BulletinRef>& refs, const QStringList& columns) {
    const QString table = Info(kind).table;
    const QString fields = QStringLiteral("rowid AS ROWNO, ") + columns.join(QStringLiteral(", "));
    // One statement per batch: "?1, ?2, ..." as many as the references.
    auto marks = [](size_t n) {
        QStringList m;
        for (size_t i = 1; i <= n; ++i) m << QStringLiteral("?%1").arg(i);
        return m.join(QStringLiteral(", "));
    };
    std::map<qint64, Row> byRecord;
    // With no references nothing is read and the result is empty.
    if (!refs.empty()) {
        std::vector<dbase::Value> recnos;
        for (const BulletinRef& r : refs) recnos.push_back(Whole(r.recno));
        for (Row& row : SelectRows(
                 s(QStringLiteral("SELECT %1 FROM %2 WHERE rowid IN (%3)").arg(fields, table, marks(refs.size()))), recnos))
            byRecord.emplace(row.number(QStringLiteral("ROWNO")), std::move(row));
    }
    // A record that no longer holds its bulletin (the tables are packed on another
    // workstation's start) is looked for by IDEXT.
    std::vector<dbase::Value> moved;
    for (const BulletinRef& r : refs) {
        const auto it = byRecord.find(r.recno);
        // A record found that now holds another IDEXT counts as moved too.
        if (it == byRecord.end() || it->second.number(QStringLiteral("IDEXT")) != r.idext) moved.push_back(Whole(r.idext));
    }
    std::map<qint64, Row> byIdext;
    if (!moved.empty())
        for (Row& row : SelectRows(
                 s(QStringLiteral("SELECT %1 FROM %2 WHERE IDEXT IN (%3)").arg(fields, table, marks(moved.size()))), moved))
            byIdext.emplace(row.number(QStringLiteral("IDEXT")), std::move(row));
    std::vector<Row> rows;
    rows.reserve(refs.size());
    for (const BulletinRef& r : refs) {
        // The row read by record number is used only while it still holds the expected IDEXT;
        // otherwise the row found by IDEXT, and failing both a row with IDEXT alone, so the
        // caller's list keeps its length and order.
        if (const auto it = byRecord.find(r.recno);
            it != byRecord.end() && it->second.number(QStringLiteral("IDEXT")) == r.idext)
            rows.push_back(it->second);
        else if (const auto moved = byIdext.find(r.idext); moved != byIdext.end())
            rows.push_back(moved->second);
        else
            rows.push_back(Row().set(QStringLiteral("IDEXT"), r.idext));  // deleted meanwhile
    }
    return rows;
}

// ---------------------------------------------------------------- one bulletin

std::optional<qint64> FindBulletin(Kind kind, qint64 crt) {
    // Takes the first bulletin of the kind with this CRT; none gives nullopt.
    const dbase::Value id =
        db().scalar(s(QStringLiteral("SELECT IDEXT FROM %1 WHERE CRT = ?1 LIMIT 1").arg(Info(kind).table)), {Whole(crt)});
    if (dbase::isNull(id)) return std::nullopt;
    return IntOf(id);
}

std::optional<Row> ReadBulletin(Kind kind, qint64 idext) {
    auto rows = SelectRows(s(QStringLiteral("SELECT * FROM %1 WHERE IDEXT = ?1 LIMIT 1").arg(Info(kind).table)),
                           {Whole(idext)});
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::optional<Row> ReadAct(Kind kind, qint64 crt) {
    // Act tables whose file is missing are skipped; the first table holding the CRT wins.
    for (const QString& table : Info(kind).actTables) {
        if (!QFileInfo::exists(dataPath(table + QStringLiteral(".dbf")))) continue;
        auto rows = SelectRows(s(QStringLiteral("SELECT * FROM %1 WHERE CRT = ?1 LIMIT 1").arg(table)), {Whole(crt)});
        if (!rows.empty()) return rows.front();
    }
    return std::nullopt;
}

// Only the values that follow the act: the registration, names, dates and dictionary names, then
// every coded group's codes. The answers the clerk enters on a bulletin are not in it, so
// SyncBulletins can write this row over a stored bulletin without losing them.
Row CopiedFields(Kind kind, const Row& act) {
    Row row;
    Filler f(kind, row);
    copyRegistration(f, act);
    switch (kind) {
    case Kind::LiveBirth:
        f.number("TRANSCRIS", transcribed(act))
            .text("CCNP", act.text("CCNP"))
            .text("CNUMEP", joinedName(act.text("CNUME"), act.text("CPRENUME")))
            .number("CSEX", sexCode(act.text("CSEX")))
            .number("CANUL", act.number("CANUL"))
            .number("CLUNA", act.number("CLUNA"))
            .number("CZIUA", act.number("CZIUA"))
            .text("CETAT", CitizenshipName(act.text("CCETAT")))
            .text("NATION", NationalityName(act.text("CNATION")))
            .text("CTARA", CountryName(act.text("CTARA")))
            .date("MDATAN", act.date("MDATAN"))
            .text("MTARA", CountryName(act.text("MTARA")))
            .text("MCETAT", CitizenshipName(act.text("MCETAT")))
            .text("MLOC2", act.text("MLOC2"))
            .text("MJUD2", act.text("MJUD2"))
            .date("TDATAN", act.date("TDATAN"))
            .text("TLOC2", act.text("TLOC2"))
            .text("TJUD2", act.text("TJUD2"));
        break;
    case Kind::Stillbirth:
        // The stillbirth's date is assembled from the act's three parts into the single CDATAN.
        f.text("CNUMEP", joinedName(act.text("CNUME"), act.text("CPRENUME")))
            .number("CSEX", sexCode(act.text("CSEX")))
            .date("CDATAN", partsDate(act, "CANUL", "CLUNA", "CZIUA"))
            .date("MDATAN", act.date("MDATAN"))
            .text("MLOC2", act.text("MLOC2"))
            .text("MJUD2", act.text("MJUD2"));
        break;
    case Kind::Marriage:
        // Names before marriage: surname and first names may each have 50 characters,
        // the bulletin keeps 65 of the two together; the rest is cut here on purpose.
        f.number("TRANSCRIS", transcribed(act))
            .text("FCNP", act.text("FCNP"))
            .text("MCNP", act.text("MCNP"))
            .text("FNUMEP", joinedName(act.text("FNUME"), act.text("FPRENUME")))
            .text("MNUMEP", joinedName(act.text("MNUME"), act.text("MPRENUME")))
            .date("FDATAN", partsDate(act, "FANUL", "FLUNA", "FZIUA"))
            .date("MDATAN", partsDate(act, "MANUL", "MLUNA", "MZIUA"))
            .text("FCETAT", CitizenshipName(act.text("FCETAT")))
            .text("MCETAT", CitizenshipName(act.text("MCETAT")))
            .text("FNATION", NationalityName(act.text("FNATION")))
            .text("MNATION", NationalityName(act.text("MNATION")));
        break;
    case Kind::Death: {
        const QDate registered = act.date("DINDATA");
        const QDate died = act.date("DECDATA");
        // Deaths store both dates split into parts; an invalid date gives 0 in all three of its
        // fields.
        f.number("INRGANUL", registered.isValid() ? registered.year() : 0)
            .number("INRGLUNA", registered.isValid() ? registered.month() : 0)
            .number("INRGZIUA", registered.isValid() ? registered.day() : 0)
            .text("CNP", act.text("CNP"))
            .text("NUMEP", joinedName(act.text("NUME"), act.text("PRENUME")))
            .number("SEX", sexCode(act.text("SEX")))
            .number("DECANUL", died.isValid() ? died.year() : 0)
            .number("DECLUNA", died.isValid() ? died.month() : 0)
            .number("DECZIUA", died.isValid() ? died.day() : 0)
            .number("ANUL", act.number("ANUL"))
            .number("LUNA", act.number("LUNA"))
            .number("ZIUA", act.number("ZIUA"))
            .text("CETAT", CitizenshipName(act.text("CETAT")))
            .text("NATION", NationalityName(act.text("NATION")))
            .text("DOMLOC", act.text("DOMLOC"))
            .text("DOMJUD", act.text("DOMJUD"));
        break;
    }
    }
    // Codes come last, once the names they are derived from are in the row.
    for (const CodedNames& g : codedNames(kind)) putCodes(kind, g, row);
    return row;
}

// The copied fields plus a new bulletin's defaults: most answers 1, counts and codes 0, and
// Romania for the countries.
Row NewBulletin(Kind kind, const Row& act, const QDate& today) {
    Row row = CopiedFields(kind, act);
    Filler f(kind, row);
    // A marriage date a century back stands for none.
    const QDate noMarriage = today.addMonths(-1200);
    switch (kind) {
    case Kind::LiveBirth:
        f.numbers({"UNDENAS", "ASISTNAS", "FELNAS", "SITJUR", "MOCUP", "MINSTRUIRE", "MDOMRES", "NASTERI", "NRCOPIIV",
                   "COPIIEX", "CONTROLP", "LUNASARC", "TOCUP", "TDOMRES"},
                  1)
            .numbers({"DURATAS", "GREUTATE", "MSATSIR", "NRCOPIIM", "TSATSIR"}, 0)
            .number("STARECIV", 2)
            .date("DATACAS", noMarriage)
            .text("MDOMTARA", QStringLiteral("ROMANIA"))
            .number("MDOMCOD", kRomaniaCode)
            .text("MSAT", {})
            .text("TTARA", QStringLiteral("ROMANIA"))
            .number("TCOD", kRomaniaCode)
            .text("TSAT", {});
        // The two residence blocks are written straight into the row, empty texts and zero codes
        // with RURAL as "0", without going through Filler's width cut.
        for (const char* p : {"MRES", "TRES"}) {
            const QString q = QLatin1String(p);
            for (const char* t : {"TARA", "SAT", "LOC", "JUD"}) row.set(q + QLatin1String(t), QString());
            for (const char* n : {"COD", "SATSIR", "LOCSIR", "JUDCOD"}) row.set(q + QLatin1String(n), qint64(0));
            row.set(q + QStringLiteral("RURAL"), QStringLiteral("0"));
        }
        break;
    case Kind::Stillbirth:
        f.numbers({"UNDENAS", "ASISTNAS", "FELNAS", "SITJUR", "MOCUP", "MINSTRUIRE", "NASTERI", "NRCOPIIM", "CONTROLP",
                   "LUNASARC"},
                  1)
            .numbers({"DURATAS", "GREUTATE", "CODA", "CODB", "NRCOPIIV", "COPIIEX"}, 0)
            .texts({"CAUZAA", "CAUZAB"}, {})
            .number("STARECIV", 2)
            .date("DATACAS", noMarriage)
            .text("MDOMTARA", QStringLiteral("ROMANIA"))
            .number("MDOMCOD", kRomaniaCode);
        break;
    case Kind::Marriage:
        f.numbers({"FSTARECIV", "MSTARECIV", "FNRCAS", "MNRCAS", "FOCUP", "MOCUP", "FINSTRUIRE", "MINSTRUIRE"}, 1);
        break;
    case Kind::Death:
        // NRCOPII starts at 1 only when the copied SEX is 2 (FEMININ), at 0 otherwise.
        f.number("TRANSCRIS", 2)
            .number("NRCOPII", row.number(QStringLiteral("SEX")) == 2 ? 1 : 0)
            .numbers({"STARECIV", "EAANUL", "EALUNA", "EAZIUA", "OCUP", "INSTRUIRE", "LOCDEC", "FELDEC"}, 1)
            .text("DOMTARA", QStringLiteral("ROMANIA"))
            .number("DOMCOD", kRomaniaCode)
            .text("DOMSAT", {})
            .number("DOMSATSIR", 0)
            .text("DOMRES", QStringLiteral("DA"))
            .texts({"RESTARA", "RESLOC", "RESSAT", "RESJUD", "RESRURAL"}, {})
            .numbers({"RESCOD", "RESSIRUTA", "RESSATSIR", "RESJUDCOD"}, 0)
            .text("TARADEC", QStringLiteral("ROMANIA"))
            .number("TARADECCOD", kRomaniaCode)
            .text("TARANAS", QStringLiteral("ROMANIA"))
            .number("TARANASCOD", kRomaniaCode)
            .text("CAUZAA", act.text("CAUZA"))
            .texts({"CAUZAB", "CAUZAC", "CAUZAD", "CAUZAX"}, {})
            .numbers({"CODC1", "CODC2", "CAPXX"}, 0)
            .text("AUTOPSIE", QStringLiteral("DA"));
        break;
    }
    return row;
}

// Draws the next IDEXT as the larger of the stored counter and one past the largest IDEXT in any
// existing bulletin table, and stores the id after it: a stored "40" with a largest of 52 gives 53
// and stores 54, a stored "60" gives 60 and stores 61.
qint64 NextBulletinId() {
    qint64 id = 0;
    IniFile(SharedIniPath())
        .update(QStringLiteral("INDEX"), QStringLiteral("IDEXT"), [&](const QString& stored) {
            bool ok = false;
            qint64 counter = TrimBlanks(stored).toLongLong(&ok);
            // A missing, non-numeric or non-positive counter starts at 1.
            if (!ok || counter < 1) counter = 1;
            qint64 largest = 0;
            for (Kind k : kKinds) {
                const QString table = Info(k).table;
                // A kind whose table file is absent is not counted.
                if (!QFileInfo::exists(dataPath(table + QStringLiteral(".dbf")))) continue;
                largest = std::max(largest, IntOf(db().scalar(
                                                s(QStringLiteral("SELECT IDEXT FROM %1 ORDER BY IDEXT DESC LIMIT 1").arg(table)))));
            }
            id = std::max(counter, largest + 1);
            return QString::number(id + 1);
        });
    return id;
}

namespace {

// Writes the new bulletin `row` with IDEXT `idext`: the month number is the next of
// the act's month, taken in the same statement, which writes nothing when the act
// has a bulletin already. Inside a transaction. Returns whether it wrote the row.
bool insertBulletin(Kind kind, qint64 idext, qint64 crt, const Row& row) {
    // NREXT is the month's largest plus one inside the same INSERT: with 1 to 7 in use the new
    // bulletin gets 8, in an empty month 1. Parameters ?1 to ?4 are fixed, and the copied fields
    // take ?5 onward in layout order.
    const QString table = Info(kind).table;
    const QDate date = row.date(QStringLiteral("DINDATA"));
    QStringList columns{QStringLiteral("IDEXT"), QStringLiteral("NREXT"), QStringLiteral("CRT")};
    QStringList values{QStringLiteral("?1"),
                       QStringLiteral("(SELECT COALESCE(MAX(B.NREXT), 0) + 1 FROM %1 B WHERE B.DINDATA >= ?2 AND "
                                      "B.DINDATA < ?3)")
                           .arg(table),
                       QStringLiteral("?4")};
    std::vector<dbase::Value> params{Whole(idext), DateOf(FirstOfMonth(date)), DateOf(FirstOfMonth(date).addMonths(1)),
                                     Whole(crt)};
    for (const auto& field : LayoutOf(kind)) {
        const QString name = QLatin1String(field.name.c_str());
        // The three key fields already open the column list; skipping them here keeps them from
        // appearing twice.
        if (name == QLatin1String("IDEXT") || name == QLatin1String("NREXT") || name == QLatin1String("CRT")) continue;
        // Fields the row lacks are left out of the INSERT.
        if (!row.has(name)) continue;
        columns << name;
        params.push_back(row.value(name));
        values << QStringLiteral("?%1").arg(params.size());
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 WHERE NOT EXISTS (SELECT 1 FROM %1 C WHERE C.CRT = ?4)")
                            .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    // No row is written when a bulletin with this CRT already exists, and the result is then
    // false.
    return db().exec(s(sql), params) > 0;
}

Creation create(Kind kind, qint64 crt, const QDate& today, bool replacing) {
    Creation out;
    try {
        // The act is read, the row built and the IDEXT drawn before the transaction, so an id is
        // used up even when the act turns out to have a bulletin already.
        const std::optional<Row> act = ReadAct(kind, crt);
        if (!act) {
            out.outcome = Creation::NoAct;
            return out;
        }
        // Without DINDATA neither the month nor its NREXT can be chosen.
        if (!act->date(QStringLiteral("DINDATA")).isValid()) {
            out.error = QStringLiteral("Actul nu are data inregistrarii: buletinul nu poate fi numerotat.");
            return out;
        }
        // Only the birth kinds have a counterpart: a birth act's bulletin is live or stillbirth,
        // and creation checks the other table too.
        std::optional<Kind> other;
        if (kind == Kind::LiveBirth) other = Kind::Stillbirth;
        if (kind == Kind::Stillbirth) other = Kind::LiveBirth;
        const Row row = NewBulletin(kind, *act, today);
        const qint64 idext = NextBulletinId();
        // The second attempt runs only when the first insert wrote nothing; a bulletin made
        // meanwhile is then found by FindBulletin and returned as Existing.
        for (int attempt = 0; attempt < 2; ++attempt) {
            dbase::Transaction tx(db());
            if (auto existing = FindBulletin(kind, crt)) {
                out.outcome = Creation::Existing;
                out.idext = *existing;
                return out;
            }
            if (other) {
                if (auto theirs = FindBulletin(*other, crt)) {
                    // Without replacing nothing is written, and the other kind's IDEXT goes back
                    // to the caller.
                    if (!replacing) {
                        out.outcome = Creation::OtherKind;
                        out.idext = *theirs;
                        return out;
                    }
                    // Replacing deletes every bulletin of the other kind with this CRT in the same
                    // transaction as the insert.
                    db().exec(s(QStringLiteral("DELETE FROM %1 WHERE CRT = ?1").arg(Info(*other).table)), {Whole(crt)});
                }
            }
            if (!insertBulletin(kind, idext, crt, row)) continue;  // made meanwhile elsewhere: found above
            tx.commit();
            out.outcome = Creation::Created;
            out.idext = idext;
            return out;
        }
        // Reached when both attempts wrote nothing and found no bulletin.
        out.error = QStringLiteral("Buletinul nu a putut fi creat.");
    } catch (const std::exception& e) {
        // Any exception from reading, the counter or the SQL ends here as Failed, with its
        // message.
        out.outcome = Creation::Failed;
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

}  // namespace

// For marriages and deaths the replacing flag changes nothing, since they have no other kind.
Creation CreateBulletin(Kind kind, qint64 crt, const QDate& today) { return create(kind, crt, today, false); }

Creation ReplaceBirthBulletin(Kind kind, qint64 crt, const QDate& today) { return create(kind, crt, today, true); }

namespace {

// UPDATE table SET fields... WHERE <key> = ?; returns the rows changed.
std::int64_t updateRow(Kind kind, const Row& fields, const QString& key, qint64 keyValue) {
    // The fields are bound ?1 to ?n in the row's order and the key takes the last number; the
    // key's name is written into the statement.
    QStringList sets;
    std::vector<dbase::Value> params;
    for (const QString& f : fields.fields()) {
        params.push_back(fields.value(f));
        sets << QStringLiteral("%1 = ?%2").arg(f).arg(params.size());
    }
    params.push_back(Whole(keyValue));
    return db().exec(s(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?%4")
                           .arg(Info(kind).table, sets.join(QStringLiteral(", ")), key)
                           .arg(params.size())),
                     params);
}

}  // namespace

// Opens no transaction of its own, so it joins the caller's; true when a bulletin with this IDEXT
// existed.
bool WriteBulletinFields(Kind kind, qint64 idext, const Row& fields) {
    return updateRow(kind, fields, QStringLiteral("IDEXT"), idext) > 0;
}

// The same write inside its own committed transaction.
bool UpdateBulletin(Kind kind, qint64 idext, const Row& fields) {
    dbase::Transaction tx(db());
    const bool found = WriteBulletinFields(kind, idext, fields);
    tx.commit();
    return found;
}

// Removes every row with this IDEXT in one committed transaction; false when there was none.
bool DeleteBulletin(Kind kind, qint64 idext) {
    dbase::Transaction tx(db());
    const bool found =
        db().exec(s(QStringLiteral("DELETE FROM %1 WHERE IDEXT = ?1").arg(Info(kind).table)), {Whole(idext)}) > 0;
    tx.commit();
    return found;
}

// Lists the acts of the last two months that have no bulletin in this kind's table, read from
// every act table of the kind whose file exists, joined by UNION ALL and sorted by `order`.
std::vector<Row> ActsWithoutBulletin(Kind kind, const QDate& today, const ActFilter& filter, const QString& order) {
    const KindInfo& info = Info(kind);
    QString columns;
    QString nameTerm;
    switch (info.reg) {
    case Register::Births:
        columns = QStringLiteral("CRT, VOLUM, NR, DINDATA, CCNP, CNUME, CPRENUME, NRINREG");
        nameTerm = QStringLiteral("A.CNUME LIKE ?3");
        break;
    case Register::Marriages:
        columns = QStringLiteral("CRT, VOLUM, NR, DINDATA, MNUME, MPRENUME, FNUME, FPRENUME, NRINREG");
        nameTerm = QStringLiteral("(A.MNUME LIKE ?3 OR A.FNUME LIKE ?3)");
        break;
    case Register::Deaths:
        columns = QStringLiteral("CRT, VOLUM, NR, DINDATA, CNP, NUME, PRENUME, NRINREG");
        nameTerm = QStringLiteral("A.NUME LIKE ?3");
        break;
    }
    // A live birth bulletin is looked for only on acts with a personal code and a stillbirth
    // bulletin only on acts without one, as BirthKind tells them apart.
    QString where = QStringLiteral("A.DINDATA >= ?1 AND NOT EXISTS (SELECT 1 FROM %1 B WHERE B.CRT = A.CRT)").arg(info.table);
    if (kind == Kind::LiveBirth) where += QStringLiteral(" AND TRIM(COALESCE(A.CCNP, '')) <> ''");
    if (kind == Kind::Stillbirth) where += QStringLiteral(" AND TRIM(COALESCE(A.CCNP, '')) = ''");
    // An empty box filters nothing: a number of 0, a name of "".
    where += QStringLiteral(" AND (?2 = 0 OR A.NR = ?2) AND (?3 = '%' OR %1)").arg(nameTerm);
    // The name matches as a prefix: "POP" becomes "POP%", and an empty name gives "%", which the
    // ?3 = '%' test lets through.
    const QString name = CleanText(filter.name);
    QStringList parts;
    for (const QString& acts : info.actTables) {
        if (!QFileInfo::exists(dataPath(acts + QStringLiteral(".dbf")))) continue;
        QStringList cols;
        // Each column is aliased to its own name, so the ORDER BY after the UNION can use the bare
        // names.
        for (const QString& c : columns.split(QStringLiteral(", "))) cols << QStringLiteral("A.%1 AS %1").arg(c);
        parts << QStringLiteral("SELECT %1 FROM %2 A WHERE %3").arg(cols.join(QStringLiteral(", ")), acts, where);
    }
    // With no act table on disk the list is empty and no query runs.
    if (parts.isEmpty()) return {};
    return SelectRows(s(parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY ") + order),
                      {DateOf(today.addMonths(-2)), Whole(filter.number), TextValue(name + QLatin1Char('%'))});
}

// ---------------------------------------------------------------- with the act's writes

void SyncBulletins(Register reg, const QString& actTable, qint64 crt) {
    // Reads the act as it now stands; a CRT with no act leaves its bulletins alone.
    auto acts = SelectRows(s(QStringLiteral("SELECT * FROM %1 WHERE CRT = ?1 LIMIT 1").arg(actTable)), {Whole(crt)});
    if (acts.empty()) return;
    // Every kind of the register is visited, so a birth act updates whichever of the two bulletins
    // it has.
    for (Kind kind : KindsOf(reg)) {
        const QString table = Info(kind).table;
        const auto stored = SelectRows(s(QStringLiteral("SELECT * FROM %1 WHERE CRT = ?1").arg(table)), {Whole(crt)});
        if (stored.empty()) continue;
        // Only CopiedFields is written, so the answers entered on the bulletin stay.
        Row fields = CopiedFields(kind, acts.front());
        for (const Row& bulletin : stored) {
            Row update = fields;
            // Codes: a name that did not change keeps the code it has unless the
            // dictionary now gives one; a changed name takes the dictionary's.
            for (const CodedNames& g : codedNames(kind)) {
                bool same = true;
                // A group counts as unchanged only when all its names equal the stored ones.
                for (const QString& n : g.names) same = same && bulletin.text(n) == update.text(n);
                if (!same) continue;
                for (const QString& c : g.codes)
                    if (isZeroCode(update, c)) update.set(c, bulletin.value(c));
            }
            const QDate was = bulletin.date(QStringLiteral("DINDATA"));
            const QDate now = update.date(QStringLiteral("DINDATA"));
            const qint64 idext = bulletin.number(QStringLiteral("IDEXT"));
            updateRow(kind, update, QStringLiteral("IDEXT"), idext);
            // A new month, or a date the bulletin lacked, takes the new month's largest NREXT plus
            // one, not counting itself: with 1 to 12 there it becomes 13, and its old number stays
            // unused in the old month.
            if (now.isValid() && (!was.isValid() || FirstOfMonth(was) != FirstOfMonth(now))) {
                db().exec(s(QStringLiteral("UPDATE %1 SET NREXT = (SELECT COALESCE(MAX(B.NREXT), 0) + 1 FROM %1 B "
                                           "WHERE B.DINDATA >= ?1 AND B.DINDATA < ?2 AND B.IDEXT <> ?3) WHERE IDEXT = ?3")
                                .arg(table)),
                          {DateOf(FirstOfMonth(now)), DateOf(FirstOfMonth(now).addMonths(1)), Whole(idext)});
            }
        }
    }
}

// Deletes the act's bulletins of every kind of the register, without a transaction of its own.
void DeleteBulletinsOfAct(Register reg, qint64 crt) {
    for (Kind kind : KindsOf(reg))
        db().exec(s(QStringLiteral("DELETE FROM %1 WHERE CRT = ?1").arg(Info(kind).table)), {Whole(crt)});
}

// ---------------------------------------------------------------- upkeep

namespace {

// Reads the layout from the file and compares names without regard to case; a missing file gives
// false, as does any one name absent.
bool hasFields(const QString& table, std::initializer_list<const char*> fields) {
    const QString file = dataPath(table + QStringLiteral(".dbf"));
    if (!QFileInfo::exists(file)) return false;
    const auto layout = dbase::readFields(toPath(file));
    for (const char* f : fields) {
        const bool found = std::any_of(layout.begin(), layout.end(), [&](const dbase::FieldDef& d) {
            return QString::fromStdString(d.name).compare(QLatin1String(f), Qt::CaseInsensitive) == 0;
        });
        if (!found) return false;
    }
    return true;
}

}  // namespace

void RenumberFrom(const QDate& first) {
    // Statement by statement: the revision runs it right after it restructured the
    // tables, which the engine presents anew between statements, not inside one
    // transaction.
    for (const char* name : {"StatNasV", "StatNasM", "StatDec", "StatCas"}) {
        const QString t = QLatin1String(name);
        // A table whose layout lacks NREXT or DINDATA is passed over.
        if (!hasFields(t, {"NREXT", "DINDATA"})) continue;
        // One running count over every bulletin dated from `first` onward, in record order and not
        // restarted per month: the first record gets 1, the next 2, across all the months after
        // `first`.
        const dbase::Rows rows =
            db().select(s(QStringLiteral("SELECT rowid FROM %1 WHERE DINDATA >= ?1 ORDER BY rowid").arg(t)), {DateOf(first)});
        const std::string update = s(QStringLiteral("UPDATE %1 SET NREXT = ?1 WHERE rowid = ?2").arg(t));
        std::int64_t n = 0;
        for (const auto& row : rows.rows) db().exec(update, {++n, row[0]});
    }
}

// Does nothing and returns false until eight days have passed since the day number stored in
// LASTSTATPACK: a stored 1000 skips through day 1007 and purges on 1008. A missing or unreadable
// value counts as day 1.
bool PurgeOldBulletins(const QDate& today) {
    const qint64 day = DayNumber(today);
    bool ok = false;
    qint64 last = TrimBlanks(PeekIndex(QStringLiteral("LASTSTATPACK"))).toLongLong(&ok);
    if (!ok) last = 1;
    if (last >= day - 7) return false;
    // The day is stored before purging, so the week counts as done even for a table skipped below
    // or a failure after this point.
    SetIndex(QStringLiteral("LASTSTATPACK"), QString::number(day));
    const dbase::Value limit = DateOf(today.addMonths(-6));
    for (const char* name : {"StatDec", "StatNasV", "StatNasM", "StatCas"}) {
        const QString t = QLatin1String(name);
        // A table of a very old layout has no DINDATA until the upgrade gives it one;
        // its bulletins are purged at the next week's start.
        if (!hasFields(t, {"DINDATA"})) continue;
        // Bulletins registered more than six months before today are deleted, then the file is
        // packed, which renumbers its records.
        db().exec(s(QStringLiteral("DELETE FROM %1 WHERE DINDATA < ?1").arg(t)), {limit});
        PackTable(dataPath(t + QStringLiteral(".dbf")));
    }
    return true;
}

void LinkBulletinsToActs(const QDate& today) {
    // Sixty days before today; only bulletins registered after it are relinked.
    const dbase::Value window = DateOf(today.addDays(-60));
    // Each bulletin of the window takes the largest CRT of an act with its number and
    // date; one without such an act, and every older one, stays at -1 and goes.
    auto link = [&](const QString& table, const QString& acts) {
        // An act is matched by NR and DINDATA alone, and of several such acts the largest CRT is
        // taken.
        db().exec(s(QStringLiteral("UPDATE %1 SET CRT = COALESCE((SELECT MAX(B.CRT) FROM %2 B "
                                   "WHERE B.NR = %1.NR AND B.DINDATA = %1.DINDATA), -1) WHERE DINDATA > ?1")
                        .arg(table, acts)),
                  {window});
        // This delete has no date bound: every bulletin of the table whose CRT is -1 goes.
        db().exec(s(QStringLiteral("DELETE FROM %1 WHERE CRT = -1").arg(table)));
    };
    // Statement by statement, as RenumberFrom.
    link(QStringLiteral("StatNasV"), QStringLiteral("Nastere"));
    link(QStringLiteral("StatNasM"), QStringLiteral("Nastere"));
    // Before StatCas is relinked, a bulletin matching a marriage act that has an NRDET is marked
    // TRANSCRIS 1, the same test as transcribed().
    db().exec("UPDATE StatCas SET TRANSCRIS = 1 WHERE DINDATA > ?1 AND EXISTS (SELECT 1 FROM Casatorie B "
              "WHERE B.NR = StatCas.NR AND B.DINDATA = StatCas.DINDATA AND TRIM(COALESCE(B.NRDET, '')) <> '')",
              {window});
    link(QStringLiteral("StatCas"), QStringLiteral("Casatorie"));
    link(QStringLiteral("StatDec"), QStringLiteral("Decese"));
}

// Hands the three upkeep steps to SetBulletinUpkeep in this order.
void InstallBulletinUpkeep() { SetBulletinUpkeep({PurgeOldBulletins, RenumberFrom, LinkBulletinsToActs}); }

}  // namespace orvelin::statistics
