/*
 * Builds and runs the editor's checks on an ActRecord. FirstProblem runs every check in order and
 * lets the user confirm past those that carry a question; FirstDuplicate runs only the checks
 * marked againInsideWrite and never asks. Rule, Required and ValidCode wrap simple predicates,
 * while NumberUnique and CodeUnique query each table set of a register for another act with the
 * same number or code. Both use ExcludeSelf to leave the modified act out of the count.
 */
#include "registers/common/checks.h"

#include "registers/common/stores.h"

#include "core/cnp.h"
#include "core/services.h"
#include "core/workspace.h"

namespace orvelin::registers {

namespace {

QString dmy(const dbase::Value& v) {
    // Dates are read as ISO text. Text that does not parse is shown as stored.
    const QDate d = QDate::fromString(TextOf(v), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : TextOf(v);
}

bool hasLetter(const RegisterDescription& d) {
    // A register has act letters exactly when one of its bindings is NRDET.
    for (const auto& b : d.bindings)
        if (b.field == QLatin1String("NRDET")) return true;
    return false;
}

}  // namespace

std::optional<Problem> FirstProblem(const std::vector<EditorCheck>& checks, const ActRecord& record,
                                    const CheckContext& context, const Ask& ask) {
    for (const auto& c : checks) {
        const Message message = c.check(record, context);
        if (!message) continue;
        // A check without a question stops at once. A question that goes unasked or unconfirmed
        // returns the problem with its third member set to true.
        if (c.question.isEmpty()) return Problem{c.field, *message, false};
        // When `ask` confirms, the loop goes on to the next check.
        if (!ask || !ask(c.field, c.question, *message)) return Problem{c.field, *message, true};
    }
    return std::nullopt;
}

std::optional<Problem> FirstDuplicate(const std::vector<EditorCheck>& checks, const ActRecord& record,
                                      const CheckContext& context) {
    for (const auto& c : checks)
        if (c.againInsideWrite)
            if (const Message message = c.check(record, context)) return Problem{c.field, *message, false};
    return std::nullopt;
}

EditorCheck Rule(const QString& field, const QString& message, std::function<bool(const ActRecord&)> fails) {
    // The message is captured by value and the predicate is moved into the closure.
    return {field, [fails = std::move(fails), message](const ActRecord& r, const CheckContext&) -> Message {
                if (fails(r)) return message;
                return std::nullopt;
            }};
}

EditorCheck Required(const QString& field, const QString& message) {
    // A value that is only blanks counts as missing.
    return Rule(field, message, [field](const ActRecord& r) { return r.text(field).trimmed().isEmpty(); });
}

EditorCheck ValidCode(const QString& field, const QString& message) {
    return Rule(field, message, [field](const ActRecord& r) {
        const QString code = r.text(field).trimmed();
        // An empty code passes this check, so only a code that is present can fail it.
        return !code.isEmpty() && !cnp::Corect(code);
    });
}

// Appends the CRT after the values already in the list and numbers its placeholder by the new
// size. With four values, the CRT becomes ?5. Call it only once every other value is in place.
QString ExcludeSelf(const CheckContext& c, std::vector<dbase::Value>& values) {
    if (!c.modify) return {};
    AddNumber(values, c.crt);
    return QStringLiteral(" AND CRT <> ?%1").arg(values.size());
}

EditorCheck NumberUnique(const RegisterDescription& d) {
    const bool letters = hasLetter(d);
    EditorCheck c;
    c.field = QStringLiteral("NR");
    c.againInsideWrite = true;
    // The description is captured by reference, so it must outlive the returned check.
    c.check = [&d, letters](const ActRecord& r, const CheckContext& context) -> Message {
        // The number is unique within one year, matched over DINDATA from January 1 to December 31
        // of the act's date.
        const int year = r.date(QStringLiteral("DINDATA")).year();
        for (const TableSet& set : d.sets()) {
            std::vector<dbase::Value> values{std::int64_t(r.number(QStringLiteral("VOLUM"))),
                                             std::int64_t(r.number(QStringLiteral("NR"))),
                                             DateValue(QDate(year, 1, 1)), DateValue(QDate(year, 12, 31))};
            QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE VOLUM = ?1 AND NR = ?2 "
                                         "AND DINDATA >= ?3 AND DINDATA <= ?4")
                              .arg(set.acts);
            if (letters) {
                // "12a" saved by an older program and "12A" are one number.
                values.push_back(TextValue(r.text(QStringLiteral("NRDET")).trimmed().toUpper()));
                sql += QStringLiteral(" AND upper(trim(COALESCE(NRDET, ''))) = ?%1").arg(values.size());
            }
            sql += ExcludeSelf(context, values);
            // Each set is counted separately, and the first set with a match gives the message.
            if (IntOf(db().scalar(sql.toStdString(), values)) > 0)
                return QStringLiteral("Exista deja ACTUL cu Nr.%1 in volumul %2 din acelasi an!")
                    .arg(r.number(QStringLiteral("NR")))
                    .arg(r.number(QStringLiteral("VOLUM")));
        }
        return std::nullopt;
    };
    return c;
}

EditorCheck CodeUnique(const RegisterDescription& d, const QString& field) {
    EditorCheck c;
    c.field = field;
    c.againInsideWrite = true;
    c.check = [&d, field](const ActRecord& r, const CheckContext& context) -> Message {
        const QString code = r.text(field).trimmed();
        // An empty code never conflicts.
        if (code.isEmpty()) return std::nullopt;
        for (const TableSet& set : d.sets()) {
            std::vector<dbase::Value> values{TextValue(code)};
            const QString sql = QStringLiteral("SELECT VOLUM, NR, DINDATA FROM %1 WHERE %2 = ?1").arg(set.acts, field) +
                                ExcludeSelf(context, values) + QStringLiteral(" ORDER BY DINDATA LIMIT 1");
            const dbase::Rows rows = db().select(sql.toStdString(), values);
            if (rows.rows.empty()) continue;
            const auto& f = rows.rows.front();
            // The selected columns are VOLUM, NR and DINDATA in that order, so f[1] is the number
            // and f[0] the volume.
            return QStringLiteral("Exista deja acest CNP in ACTUL Nr.%1 din volumul %2 din %3!")
                .arg(TextOf(f[1]), TextOf(f[0]), dmy(f[2]));
        }
        return std::nullopt;
    };
    return c;
}

}  // namespace orvelin::registers
