#include "registers/common/act_writer.h"

#include "core/scans.h"
#include "core/settings.h"
#include "core/workspace.h"
#include "statistics/bulletins.h"

#include <exception>

namespace orvelin::registers {

namespace {

std::string s(const QString& q) { return q.toStdString(); }

// Tries to store the scan inside the open transaction; an error when it cannot.
QString storeScan(qint64 crt, const QString& file, const QDate& actDate) {
    QString problem;
    if (!StoreScan(QString::number(crt), file, actDate, &problem))
        return problem.isEmpty() ? QStringLiteral("Actul scanat nu a putut fi memorat.") : problem;
    return {};
}

constexpr int kCrtTries = 5;

void storeVolume(const RegisterDescription& d, qint64 volume) {
    if (d.volumeSection == QLatin1String("INDEX")) SetIndex(d.volumeCounter, QString::number(volume));
    else WriteIni(d.volumeSection, d.volumeCounter, QString::number(volume));
}

}  // namespace

ActRecord PreparedRecord(const RegisterDescription& d, const RegisterRules& rules, const ActRecord& record) {
    ActRecord clean = CleanRecord(d.bindings, record);
    return rules.prepare ? rules.prepare(clean) : clean;
}

std::optional<Problem> ActWriter::duplicate(const ActRecord& record, const CheckContext& context) const {
    if (!rules_.checks) return std::nullopt;
    return FirstDuplicate(*rules_.checks, record, context);
}

WriteResult ActWriter::add(const ActRecord& record, int currentYear, const QString& scanFile) const {
    const ActRecord clean = PreparedRecord(d_, rules_, record);
    WriteResult result;
    result.set = d_.setFor(clean.date(QStringLiteral("DINDATA")), currentYear);
    const ActStore acts(d_, result.set);
    try {
        for (int attempt = 0; attempt < kCrtTries; ++attempt) {
            Transaction tx;
            // Checked before writing, so a refused save writes nothing at all, and
            // again once the act's table is held by this write.
            if (auto p = duplicate(clean, CheckContext{false, 0, currentYear})) {
                result.problem = p;
                return result;
            }
            // The act is written under the CRT the counter shows; the counter moves
            // only then, and the act is kept only when no other workstation took the
            // same CRT meanwhile (NextIndex hands each value out once).
            const qint64 crt = PeekIndex(QStringLiteral("CRT")).toLongLong();
            acts.insert(crt, clean);
            // A workstation that saved the same number between the check above
            // and the insert is seen here, and this write is undone.
            if (auto p = duplicate(clean, CheckContext{true, crt, currentYear})) {
                result.problem = p;
                return result;
            }
            if (NextIndex(QStringLiteral("CRT")).toLongLong() != crt) continue;  // rolled back; try the next
            if (!scanFile.isEmpty()) {
                result.error = storeScan(crt, scanFile, clean.date(QStringLiteral("DINDATA")));
                if (!result.error.isEmpty()) return result;
            }
            tx.commit();
            result.saved = true;
            result.crt = crt;
            SetIndex(d_.numberCounter, QString::number(clean.number(QStringLiteral("NR")) + 1));
            storeVolume(d_, clean.number(QStringLiteral("VOLUM")));
            if (rules_.afterSave) rules_.afterSave(clean, true);
            return result;
        }
        result.error = QStringLiteral("Nu am putut obtine un numar intern liber pentru act.");
    } catch (const std::exception& e) {
        result.error = QString::fromStdString(e.what());
    }
    return result;
}

WriteResult ActWriter::modify(qint64 crt, const TableSet& set, const ActRecord& record, int currentYear,
                              const std::optional<QString>& scanFile) const {
    const ActRecord clean = PreparedRecord(d_, rules_, record);
    WriteResult result;
    result.set = set;
    result.crt = crt;
    try {
        Transaction tx;
        if (auto p = duplicate(clean, CheckContext{true, crt, currentYear})) {
            result.problem = p;
            return result;
        }
        if (!ActStore(d_, set).update(crt, clean)) {
            result.error = QStringLiteral("Actul nu mai exista: a fost sters de pe alt calculator.");
            return result;
        }
        if (auto p = duplicate(clean, CheckContext{true, crt, currentYear})) {
            result.problem = p;
            return result;
        }
        statistics::SyncBulletins(d_.bulletins, set.acts, crt);
        if (scanFile) {
            result.error = storeScan(crt, *scanFile, clean.date(QStringLiteral("DINDATA")));
            if (!result.error.isEmpty()) return result;
        }
        tx.commit();
        result.saved = true;
        if (d_.volumeFollowsModify) storeVolume(d_, clean.number(QStringLiteral("VOLUM")));
        if (rules_.afterSave) rules_.afterSave(clean, false);
    } catch (const std::exception& e) {
        result.error = QString::fromStdString(e.what());
    }
    return result;
}

WriteResult ActWriter::remove(qint64 crt, const TableSet& set, bool withScan) const {
    WriteResult result;
    result.set = set;
    result.crt = crt;
    try {
        Transaction tx;
        for (const QString& t : {set.acts, set.certificates, set.mentions})
            db().exec(s(QStringLiteral("DELETE FROM %1 WHERE CRT = ?1").arg(t)), {std::int64_t(crt)});
        statistics::DeleteBulletinsOfAct(d_.bulletins, crt);
        tx.commit();
        result.saved = true;
    } catch (const std::exception& e) {
        result.error = QString::fromStdString(e.what());
        return result;
    }
    // A file cannot be taken back by ROLLBACK: it goes only once the act is gone.
    if (withScan) RemoveScan(QString::number(crt));
    return result;
}

}  // namespace orvelin::registers
