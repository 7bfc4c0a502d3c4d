#include "registers/common/search.h"

#include <QDate>

namespace orvelin::registers {

void AddPrefixTerm(Filter& filter, const QString& field, const QString& prefix) {
    if (prefix.isEmpty()) return;
    if (!prefix.contains(QLatin1Char('%')) && !prefix.contains(QLatin1Char('_')) &&
        !prefix.contains(QLatin1Char('\\'))) {
        // Without ESCAPE the engine narrows the scan to the records that begin so.
        filter.add(QStringLiteral("(%1 LIKE ?)").arg(field), {TextValue(prefix + QLatin1Char('%'))});
        return;
    }
    QString escaped;
    for (const QChar c : prefix) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) escaped += QLatin1Char('\\');
        escaped += c;
    }
    filter.add(QStringLiteral("(%1 LIKE ? ESCAPE '\\')").arg(field), {TextValue(escaped + QLatin1Char('%'))});
}

void AddYearTerm(Filter& filter, const QString& dateField, int year, int after) {
    if (year <= after || year > 9998) return;
    filter.add(QStringLiteral("(%1 >= ? AND %1 < ?)").arg(dateField),
               {DateValue(QDate(year, 1, 1)), DateValue(QDate(year + 1, 1, 1))});
}

void AddNumberTerm(Filter& filter, const QString& field, qint64 value) {
    if (value <= 0) return;
    filter.add(QStringLiteral("(%1 = ?)").arg(field), {std::int64_t(value)});
}

}  // namespace orvelin::registers
