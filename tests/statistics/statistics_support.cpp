/*
 * Test support for the statistics tests, built on a fresh workspace in a temporary folder. SetUp
 * points the workspace at that folder, creates the tables in its data folder, refreshes the
 * database and pins today's date. TearDown clears the date and closes the database. Every row
 * writer goes through insertWith, which lays the caller's fields over a set of defaults and binds
 * each value with a type taken from its QVariant. birthAct, marriageAct and deathAct differ only
 * in their table and defaults. count and bulletin read back what the code under test wrote.
 */
#include "statistics_support.h"

#include "statistics/bulletins.h"

#include "core/services.h"
#include "core/siruta.h"
#include "core/tables.h"
#include "core/workspace.h"

using namespace orvelin;
using namespace orvelin::statistics;

namespace statistics_test {

void StatisticsFixture::SetUp() {
    // The workspace comes first because CreateTables takes its folder from workspace().dataDir,
    // and the database is refreshed only after those tables exist.
    setupWorkspace(fromPath(tmp_.path()));
    CreateTables(toPath(workspace().dataDir));
    db().refresh();
    SetToday(today());
}

void StatisticsFixture::TearDown() {
    // A null QDate is passed so a later test does not inherit this fixture's pinned day.
    SetToday(QDate());
    closeDatabase();
}

namespace {

// base is taken by value, so a caller's defaults are never altered. Each field in `more`
// overwrites every base entry with exactly the same name, or is appended if none matches. For
// example, base {CRT,1},{NR,12} with more {NR,13},{X,"a"} gives CRT=1, NR=13, X="a". The names are
// compared case-sensitively, so "nr" would be appended as a second column instead of replacing NR.
void insertWith(const QString& table, std::vector<std::pair<const char*, QVariant>> base, Fields more) {
    for (const auto& m : more) {
        bool replaced = false;
        for (auto& b : base)
            if (QLatin1String(b.first) == QLatin1String(m.first)) {
                b.second = m.second;
                replaced = true;
            }
        if (!replaced) base.push_back(m);
    }
    QStringList names, marks;
    std::vector<dbase::Value> values;
    for (const auto& [name, v] : base) {
        names << QLatin1String(name);
        // QDate becomes a date value and Int or LongLong becomes a whole number. Everything else,
        // including doubles, bools and the QStrings made from string literals, goes in as text.
        if (v.typeId() == QMetaType::QDate) values.push_back(DateValue(v.toDate()));
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) values.push_back(Whole(v.toLongLong()));
        else values.push_back(TextValue(v.toString()));
        // The placeholder is numbered after the push, so the first value is ?1 and each mark
        // matches its position in `values`. Three fields give "?1, ?2, ?3".
        marks << QStringLiteral("?%1").arg(values.size());
    }
    // Only the values are bound. The table and column names are spliced into the SQL text.
    db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                  .toStdString(),
              values);
}

}  // namespace

// With no defaults, each field is appended in order, and a later field with a repeated name
// replaces the earlier one.
void StatisticsFixture::insert(const QString& table, Fields fields) { insertWith(table, {}, fields); }

// CANUL and CLUNA follow `date`, while CZIUA is always 1. `table` lets the same defaults be
// written to a table other than Nastere.
void StatisticsFixture::birthAct(qint64 crt, const QDate& date, qint64 nr, const QString& cnp, Fields more,
                                 const QString& table) {
    insertWith(table,
               {{"CRT", crt}, {"VOLUM", 1}, {"NR", nr}, {"DINDATA", date}, {"CCNP", cnp}, {"CNUME", "POPESCU"},
                {"CPRENUME", "ANDREI"}, {"CSEX", "MASCULIN"}, {"CANUL", date.year()}, {"CLUNA", date.month()},
                {"CZIUA", 1}, {"INRGLOC", "BRASOV"}, {"INRGJUD", "BRASOV"}, {"CCETAT", "ROMANA"},
                {"CNATION", "ROMANA"}, {"CTARA", "ROMANIA"}, {"MDATAN", QDate(1990, 5, 6)},
                {"TDATAN", QDate(1988, 1, 2)}},
               more);
}

void StatisticsFixture::marriageAct(qint64 crt, const QDate& date, qint64 nr, Fields more) {
    insertWith(QStringLiteral("Casatorie"),
               {{"CRT", crt}, {"VOLUM", 1}, {"NR", nr}, {"DINDATA", date}, {"INRGLOC", "BRASOV"},
                {"INRGJUD", "BRASOV"}, {"MNUME", "POPA"}, {"MPRENUME", "ION"}, {"FNUME", "RADU"},
                {"FPRENUME", "ANA"}, {"MANUL", 1990}, {"MLUNA", 1}, {"MZIUA", 2}, {"FANUL", 1992},
                {"FLUNA", 3}, {"FZIUA", 4}, {"MCETAT", "ROMANA"}, {"FCETAT", "ROMANA"},
                {"MNATION", "ROMANA"}, {"FNATION", "ROMANA"}},
               more);
}

void StatisticsFixture::deathAct(qint64 crt, const QDate& date, qint64 nr, Fields more) {
    // DECDATA is set one day before the act, so an act of 6 March 2025 records a death on 5 March
    // 2025.
    insertWith(QStringLiteral("Decese"),
               {{"CRT", crt}, {"VOLUM", 1}, {"NR", nr}, {"DINDATA", date}, {"INRGLOC", "BRASOV"},
                {"INRGJUD", "BRASOV"}, {"NUME", "IONESCU"}, {"PRENUME", "VASILE"}, {"SEX", "MASCULIN"},
                {"ANUL", 1940}, {"LUNA", 6}, {"ZIUA", 7}, {"DECDATA", date.addDays(-1)}, {"CETAT", "ROMANA"},
                {"NATION", "ROMANA"}, {"DOMLOC", "BRASOV"}, {"DOMJUD", "BRASOV"}},
               more);
}

void StatisticsFixture::dictionary() {
    // Each call fills one OSiruta record and passes it to AddSiruta. Fields not meant to be set
    // are passed as "" or 0.
    auto add = [](int tip, const char* tara, int taracod, const char* jud, const char* tipr, int judcod, const char* loc,
                  int siruta) {
        OSiruta r;
        r.TIP = tip;
        r.TARA = QLatin1String(tara);
        r.TARACOD = taracod;
        r.JUD = QLatin1String(jud);
        r.TIPR = QLatin1String(tipr);
        r.JUDCOD = judcod;
        r.LOC = QLatin1String(loc);
        r.SIRUTA = siruta;
        AddSiruta(r);
    };
    add(skPlace, "ROMANIA", 642, "BRASOV", "1", 8, "BRASOV", 40198);
    add(skPlace, "ROMANIA", 642, "BRASOV", "", 8, "", 0);
    add(skPlace, "FRANTA", 250, "", "", 0, "", 0);
    add(skCitizenship, "MOLDOVENEASCA", 498, "", "", 0, "", 0);
    add(skNationality, "MAGHIARA", 1002, "", "", 0, "", 0);
    add(skNationality, "ROMA", 1003, "", "", 0, "", 0);
}

qint64 StatisticsFixture::count(const QString& table) {
    // The table name is spliced into the query, so it must be a plain identifier.
    return IntOf(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table).toStdString()));
}

Row StatisticsFixture::bulletin(Kind kind, qint64 idext) {
    // An empty result from ReadBulletin becomes a default-constructed Row, so a test can read
    // fields without dereferencing an empty result.
    const auto b = ReadBulletin(kind, idext);
    return b ? *b : Row();
}

}  // namespace statistics_test
