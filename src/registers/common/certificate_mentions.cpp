/*
 * Builds the mention text of a certificate form: the mark is cleaned, the act's mentions are
 * rendered as CR-ended lines, and the caller then places the two on the front label or splits them
 * between front and back.
 */
#include "registers/common/certificate_mentions.h"

namespace orvelin::registers {

QString CleanCertificateMark(QString mark) {
    mark = mark.trimmed();
    int lead = 0;
    // Skips leading characters that are neither a digit nor an ASCII capital, lower-case letters
    // included. For example, " ,-DUPLICAT;" becomes "DUPLICAT-".
    while (lead < mark.size() &&
           !(mark.at(lead).isDigit() || (mark.at(lead) >= QLatin1Char('A') && mark.at(lead) <= QLatin1Char('Z'))))
        ++lead;
    mark = mark.mid(lead);
    if (mark.endsWith(QLatin1Char(';'))) mark[mark.size() - 1] = QLatin1Char('-');
    return mark;
}

QString CertificateMentionLines(const std::vector<Mention>& mentions, bool withDate, const QString& none) {
    // `none` appears only when there are no mentions at all. If every mention is a transcription,
    // the result is empty.
    QString list = mentions.empty() ? none : QString();
    for (const auto& m : mentions) {
        // The comparison ignores case.
        if (m.text.toUpper().startsWith(QLatin1String("ACT TRAN"))) continue;
        list += m.text;
        // An invalid date still leaves the " - " separator with nothing after it.
        if (withDate) list += QStringLiteral(" - ") + (m.date.isValid() ? m.date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
        list += QLatin1Char('\r');
    }
    return list;
}

CertificateMentions PlaceCertificateMentions(QString mark, QString list, bool onBack) {
    CertificateMentions out;
    if (onBack) {
        out.front = mark;
        out.verso = list;
        return out;
    }
    // A mark of three characters or fewer is dropped, and a kept mark ends its own line before the
    // list.
    if (mark.size() >= 4) mark += QLatin1Char('\r');
    else mark.clear();
    if (list.size() < 4) list.clear();
    out.front = mark + list;
    return out;
}

}  // namespace orvelin::registers
