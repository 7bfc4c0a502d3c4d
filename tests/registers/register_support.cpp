#include "register_support.h"

#include "core/cnp.h"
#include "core/services.h"
#include "core/tables.h"
#include "core/workspace.h"

using namespace orvelin;

namespace registers_test {

void RegisterFixture::SetUp() {
    setupWorkspace(fromPath(tmp_.path()));
    const auto data = toPath(workspace().dataDir);
    CreateTables(data);
    CreateMentionModelTable(data / "MentSTAS.dbf");
    db().refresh();
}

void RegisterFixture::TearDown() { closeDatabase(); }

qint64 RegisterFixture::count(const QString& table, const QString& where, qint64 value) {
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 %2").arg(table, where.isEmpty() ? QString() : "WHERE " + where);
    if (where.isEmpty()) return IntOf(db().scalar(sql.toStdString()));
    return IntOf(db().scalar(sql.toStdString(), {std::int64_t(value)}));
}

QString MakeCnp(int s, const QDate& born, int order) {
    const QString first12 = QString::number(s) + born.toString(QStringLiteral("yyMMdd")) + QStringLiteral("12") +
                            QStringLiteral("%1").arg(order, 3, 10, QLatin1Char('0'));
    return first12 + QString::number(cnp::CifraControl(first12));
}

std::optional<registers::Problem> CheckAct(const registers::RegisterDescription& description,
                                          const registers::RegisterRules& rules, const registers::ActRecord& record,
                                          registers::CheckContext context, const registers::Ask& ask) {
    if (context.currentYear == 0) context.currentYear = QDate::currentDate().year();
    return registers::FirstProblem(*rules.checks, registers::PreparedRecord(description, rules, record), context, ask);
}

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

}  // namespace registers_test
