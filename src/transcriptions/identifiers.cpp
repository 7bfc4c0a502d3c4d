/*
 * Hands out identifiers from a settings counter, and moves the counter past the table's largest
 * existing value when it lags behind.
 */
#include "transcriptions/identifiers.h"

#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"

#include <stdexcept>

namespace orvelin::transcriptions {

qint64 TakeIdentifier(const QString& key, const QString& table, const QString& field) {
    bool ok = false;
    const qint64 counter = NextIndex(key).toLongLong(&ok);
    // A counter whose text is not a number throws, naming its key.
    if (!ok) throw std::runtime_error(QStringLiteral("Contorul %1 nu este un numar.").arg(key).toStdString());
    // Table and field are the program's own names.
    const qint64 above = IntOf(db().scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(field, table).toStdString())) + 1;
    // For example, with counter 5 and largest CRT 9, above is 10. The counter is raised to 11 and
    // 10 is returned.
    if (above <= counter) return counter;
    RaiseIndex(key, above + 1, false);
    return above;
}

}  // namespace orvelin::transcriptions
