// A filled RTF document read back as the text a word processor shows: letters
// outside ASCII from their Unicode escapes (or code-page bytes), paragraph and
// page breaks as line ends, every other control word and every brace dropped.
#pragma once

#include "dbase/cp1250.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>

namespace rtf_test {

inline QString RtfPlainText(const QByteArray& rtf) {
    QString s = QString::fromLatin1(rtf);
    s.remove(QStringLiteral("\r\n"));
    static const QRegularExpression unicode(QStringLiteral("\\{\\\\uc1\\\\u(-?\\d+)\\\\'[0-9a-f]{2}\\}"));
    QString out;
    qsizetype at = 0;
    for (auto it = unicode.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        out += s.mid(at, m.capturedStart() - at);
        int code = m.captured(1).toInt();
        if (code < 0) code += 0x10000;
        out += QChar(char16_t(code));
        at = m.capturedEnd();
    }
    out += s.mid(at);
    static const QRegularExpression hex(QStringLiteral("\\\\'([0-9a-f]{2})"));
    QString decoded;
    at = 0;
    for (auto it = hex.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        decoded += out.mid(at, m.capturedStart() - at);
        const char byte = char(m.captured(1).toInt(nullptr, 16));
        decoded += QString::fromStdString(dbase::fromCp1250(std::string(1, byte)));
        at = m.capturedEnd();
    }
    decoded += out.mid(at);
    decoded.replace(QRegularExpression(QStringLiteral(" ?\\\\(par|page)\\b ?")), QStringLiteral("\n"));
    decoded.replace(QRegularExpression(QStringLiteral("\\\\[a-z]+-?\\d* ?")), QString());
    decoded.remove(u'{').remove(u'}');
    return decoded;
}

inline QString RtfFileText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return RtfPlainText(f.readAll());
}

}  // namespace rtf_test
