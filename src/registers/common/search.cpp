/*
 * Builds the terms of a search filter and keeps the workstation's diacritics choice. AsStored
 * round-trips a text through code page 1250 so it matches what the tables hold. AddPrefixTerm
 * picks one of three SQL forms: a folded comparison, a plain LIKE, or a LIKE with escaped
 * wildcards. The year and number terms add nothing for values out of range, and the diacritics
 * choice is read and written in the local ini.
 */
#include "registers/common/search.h"

#include "core/settings.h"

#include "dbase/cp1250.h"
#include "dbase/romanian.h"

#include <QDate>

namespace orvelin::registers {

QString AsStored(const QString& text) {
    std::string bytes;
    char32_t bad = 0;
    // When the text holds a character code page 1250 cannot encode, the conversion fails and the
    // text is returned unchanged.
    if (!dbase::toCp1250(text.toStdString(), bytes, bad)) return text;
    return QString::fromStdString(dbase::fromCp1250(bytes));
}

void AddPrefixTerm(Filter& filter, const QString& field, const QString& prefix, bool withoutDiacritics) {
    if (prefix.isEmpty()) return;
    if (withoutDiacritics) {
        // The prefix goes in unchanged: fold_prefix does the folding of both sides itself.
        filter.add(QStringLiteral("(fold_prefix(%1, ?))").arg(field), {TextValue(prefix)});
        return;
    }
    const QString typed = AsStored(prefix);
    // The usual case, a prefix with no wildcard or backslash, keeps the plain LIKE form.
    if (!typed.contains(QLatin1Char('%')) && !typed.contains(QLatin1Char('_')) &&
        !typed.contains(QLatin1Char('\\'))) {
        // Without ESCAPE the engine narrows the scan to the records that begin so.
        filter.add(QStringLiteral("(%1 LIKE ?)").arg(field), {TextValue(typed + QLatin1Char('%'))});
        return;
    }
    QString escaped;
    for (const QChar c : typed) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) escaped += QLatin1Char('\\');
        escaped += c;
    }
    filter.add(QStringLiteral("(%1 LIKE ? ESCAPE '\\')").arg(field), {TextValue(escaped + QLatin1Char('%'))});
}

void AddYearTerm(Filter& filter, const QString& dateField, int year, int after) {
    // Half-open range: 2020 gives dates from 2020-01-01 up to but not including 2021-01-01; a year
    // at or below `after`, or above 9998, adds nothing.
    if (year <= after || year > 9998) return;
    filter.add(QStringLiteral("(%1 >= ? AND %1 < ?)").arg(dateField),
               {DateValue(QDate(year, 1, 1)), DateValue(QDate(year + 1, 1, 1))});
}

void AddNumberTerm(Filter& filter, const QString& field, qint64 value) {
    // Zero or a negative number means no criterion.
    if (value <= 0) return;
    filter.add(QStringLiteral("(%1 = ?)").arg(field), {std::int64_t(value)});
}

QString FoldedName(const QString& name) { return QString::fromStdString(dbase::foldRomanian(name.toStdString())); }

namespace {
const QString kSection = QStringLiteral("CONST");
const QString kKey = QStringLiteral("FARADIACRITICE");
}  // namespace

// Only an explicit "NU" turns the choice off; a missing or empty key, or any other text, leaves it
// on.
bool SearchWithoutDiacritics() { return ReadLocalIni(kSection, kKey).trimmed().toUpper() != QLatin1String("NU"); }

void RememberSearchWithoutDiacritics(bool on) {
    WriteLocalIni(kSection, kKey, on ? QStringLiteral("DA") : QStringLiteral("NU"));
}

}  // namespace orvelin::registers
