/*
 * Backs the register tests with a fixture that builds a fresh workspace and tables in a temp
 * folder, and with builders for acts that pass their editors' checks. SetUp must run before any
 * test reads the workspace or database, and TearDown closes the database. MakeCnp gives each
 * builder a personal code whose date matches the act's birth fields. CheckAct runs an editor's
 * checks over a record prepared as the editor would prepare it.
 */
#include "register_support.h"

#include "registers/marriages/marriage_register.h"

#include "core/cnp.h"
#include "core/services.h"
#include "core/tables.h"
#include "core/workspace.h"

using namespace orvelin;

namespace registers_test {

// The workspace is set first because dataDir comes from it. The database refresh runs last, after
// every table file and the MentSTAS mention-model table exist.
void RegisterFixture::SetUp() {
    setupWorkspace(fromPath(tmp_.path()));
    const auto data = toPath(workspace().dataDir);
    CreateTables(data);
    CreateMentionModelTable(data / "MentSTAS.dbf");
    db().refresh();
}

void RegisterFixture::TearDown() { closeDatabase(); }

// With an empty `where` no WHERE clause is added and nothing is bound. Otherwise `value` is bound
// as ?1, for example count("X", "NR = ?1", 42).
qint64 RegisterFixture::count(const QString& table, const QString& where, qint64 value) {
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 %2").arg(table, where.isEmpty() ? QString() : "WHERE " + where);
    if (where.isEmpty()) return IntOf(db().scalar(sql.toStdString()));
    return IntOf(db().scalar(sql.toStdString(), {std::int64_t(value)}));
}

// Twelve characters made of the sex digit, the birth date as yyMMdd, "12" and a three-digit
// zero-padded order, followed by the control digit computed from them. For example s=5, born
// 2009-03-02, order 42 gives "509030212042" plus its control digit. An order above 999 adds
// digits, so callers pass number % 1000.
QString MakeCnp(int s, const QDate& born, int order) {
    const QString first12 = QString::number(s) + born.toString(QStringLiteral("yyMMdd")) + QStringLiteral("12") +
                            QStringLiteral("%1").arg(order, 3, 10, QLatin1Char('0'));
    return first12 + QString::number(cnp::CifraControl(first12));
}

std::optional<registers::Problem> CheckAct(const registers::RegisterDescription& description,
                                          const registers::RegisterRules& rules, const registers::ActRecord& record,
                                          registers::CheckContext context, const registers::Ask& ask) {
    // A currentYear of 0 means "not given" and is replaced by today's year, so the default context
    // still checks year ranges.
    if (context.currentYear == 0) context.currentYear = QDate::currentDate().year();
    return registers::FirstProblem(*rules.checks, registers::PreparedRecord(description, rules, record), context, ask);
}

// The child is born three days before the act date. CANUL/CLUNA/CZIUA and the code's date are all
// taken from that one date, so they agree.
registers::ActRecord BirthAct(qint64 volume, qint64 number, const QDate& actDate) {
    const QDate born = actDate.addDays(-3);
    registers::ActRecord r;
    r.set("VOLUM", volume).set("NR", number).set("NRDET", "").set("DINDATA", actDate).set("NRINREG", 0);
    r.set("INRGLOC", "BRASOV").set("INRGJUD", "BRASOV");
    r.set("CNUME", "POPESCU").set("CPRENUME", "ANDREI").set("CSEX", "MASCULIN");
    r.set("CCNP", MakeCnp(5, born, int(number % 1000)));
    r.set("CANUL", born.year()).set("CLUNA", born.month()).set("CZIUA", born.day());
    r.set("CCETAT", "ROMÂNA").set("CNATION", "ROMÂNA").set("CLOC", "BRASOV").set("CJUD", "BRASOV");
    r.set("CTARA", "ROMÂNIA");
    r.set("TNUME", "POPESCU").set("TPRENUME", "ION").set("TDATAN", QDate(1990, 5, 1)).set("TCETAT", "ROMÂNA");
    r.set("MNUME", "POPESCU").set("MPRENUME", "MARIA").set("MDATAN", QDate(1992, 7, 2)).set("MCETAT", "ROMÂNA");
    r.set("CAZ", 0);
    return r;
}

// Starts from NewMarriageAct and overrides its fields. Each spouse's birth date is set to the same
// date used in that spouse's code; the wife is born on a leap day.
registers::ActRecord MarriageAct(qint64 volume, qint64 number, const QDate& actDate, const char* letter) {
    using registers::marriages::Spouse;
    registers::ActRecord a = registers::marriages::NewMarriageAct("BRASOV", "BRASOV", actDate);
    a.set("VOLUM", volume).set("NR", number).set("NRDET", letter);
    a.set("MNUME", "POPESCU").set("MPRENUME", "ION").set("MCNP", MakeCnp(1, QDate(1990, 5, 1), int(number % 1000)));
    a.set("FNUME", "IONESCU").set("FPRENUME", "MARIA").set("FCNP", MakeCnp(2, QDate(1992, 2, 29), int(number % 1000)));
    SetSpouseBirthDate(a, Spouse::Husband, QDate(1990, 5, 1));
    SetSpouseBirthDate(a, Spouse::Wife, QDate(1992, 2, 29));
    a.set("MCETAT", "ROMANA").set("FCETAT", "ROMANA");
    a.set("MNUMEF", "POPESCU").set("FNUMEF", "POPESCU");
    return a;
}

// The death falls one day before the act date. ACTNR is empty and ACTDATA invalid, so the birth
// act is left unknown.
registers::ActRecord DeathAct(qint64 volume, qint64 number, const QDate& actDate, const QDate& born) {
    registers::ActRecord r;
    r.set("VOLUM", volume).set("NR", number).set("DINDATA", actDate).set("NRINREG", 40);
    r.set("INRGLOC", "BRASOV").set("INRGJUD", "BRASOV");
    r.set("CNP", MakeCnp(1, born, int(number % 1000))).set("SEX", "MASCULIN");
    r.set("NUME", "POPESCU").set("PRENUME", "ION");
    r.set("ANUL", born.year()).set("LUNA", born.month()).set("ZIUA", born.day());
    r.set("LOC", "BRASOV").set("JUD", "BRASOV").set("CETAT", "ROMANA").set("NATION", "ROMANA");
    r.set("DOMLOC", "BRASOV").set("ADRESA", "STR. LUNGA NR. 3").set("DOMJUD", "BRASOV");
    r.set("DECDATA", actDate.addDays(-1)).set("DECLOC", "BRASOV").set("DECJUD", "BRASOV").set("CAUZA", "Stop cardiac");
    r.set("TNUME", "POPESCU").set("TPRENUME", "VASILE").set("MNUME", "POPESCU").set("MPRENUME", "ANA");
    r.set("BISERIA", "BV").set("BINR", "123456").set("LIVRET", "");
    r.set("ACTNR", "").set("ACTDATA", QDate());
    return r;
}

}  // namespace registers_test
