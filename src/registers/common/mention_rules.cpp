/*
 * Runs each MentionStore write inside its own Transaction. Refusals and exceptions become
 * MentionWrite results carrying an error text rather than propagating. The text is checked with
 * MentionTextProblem before any transaction starts.
 */
#include "registers/common/mention_rules.h"

#include "registers/common/mention_models.h"

#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"

#include <exception>

namespace orvelin::registers {

namespace {

const QString kGone = QStringLiteral("Mentiunea nu mai exista: a fost stearsa intre timp.");

MentionWrite failed(const QString& error) {
    MentionWrite w;
    w.error = error;
    return w;
}

MentionWrite written(qint64 id) {
    MentionWrite w;
    w.saved = true;
    w.id = id;
    return w;
}

}  // namespace

QString MentionEditorTitle(MentionMode mode) {
    return mode == MentionMode::Add ? QStringLiteral("Adaugare mentiune") : QStringLiteral("Modificare mentiune");
}

std::optional<qint64> AddPickedModel(const QString& letter, const QString& text) {
    if (ModelTextProblem(text)) return std::nullopt;
    // The text is checked before the counter is touched, so a refused text never moves the
    // counter. The counter is raised to one past the table's highest IDM.
    RaiseIndex(QStringLiteral("IDM"), IntOf(db().scalar("SELECT MAX(IDM) FROM MentSTAS")) + 1, false);
    return AddModel(letter, text);
}

MentionWrite MentionWrites::add(qint64 crt, const QDate& date, const QString& text) const {
    if (const auto problem = MentionTextProblem(text, pieces_)) return failed(*problem);
    try {
        Transaction tx;
        const auto id = store_.add(crt, date, text);
        // A refusal from the store means the text did not fit; returning here skips commit.
        if (!id) return failed(kMentionTooLong);
        tx.commit();
        return written(*id);
    } catch (const std::exception& e) {
        return failed(QString::fromStdString(e.what()));
    }
}

MentionWrite MentionWrites::modify(qint64 id, const QDate& date, const QString& text) const {
    if (const auto problem = MentionTextProblem(text, pieces_)) return failed(*problem);
    try {
        Transaction tx;
        // The lookup runs inside the same transaction, so a mention deleted elsewhere is reported
        // as gone instead of the update changing nothing.
        if (!store_.find(id)) return failed(kGone);
        if (!store_.update(id, date, text)) return failed(kMentionTooLong);
        tx.commit();
        return written(id);
    } catch (const std::exception& e) {
        return failed(QString::fromStdString(e.what()));
    }
}

MentionWrite MentionWrites::remove(qint64 id) const {
    try {
        Transaction tx;
        // No existence check here: the result is written(id) whenever remove does not throw.
        store_.remove(id);
        tx.commit();
        return written(id);
    } catch (const std::exception& e) {
        return failed(QString::fromStdString(e.what()));
    }
}

}  // namespace orvelin::registers
