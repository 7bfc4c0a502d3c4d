/*
 * Reads the office's settings from the shared file's SETARI and LISTFONT sections and the local
 * file's CONSTANTE section, filling fresh-installation defaults where keys are missing. PrintFont
 * keeps its point size and its 96-dpi pixel height in step, whichever one is set. Store and
 * StoreFont write through WriteIniRecorded, so every changed key also lands in the change history.
 */
#include "core/office_settings.h"

#include "core/history.h"
#include "core/settings.h"

#include <algorithm>
#include <cmath>

namespace orvelin {

namespace {

const QString kSetari = QStringLiteral("SETARI");
const QString kListFont = QStringLiteral("LISTFONT");
const QString kConstante = QStringLiteral("CONSTANTE");

// Windows' MulDiv: a * b / c rounded half away from zero.
int mulDiv(int a, int b, int c) { return int(std::lround(double(a) * b / c)); }

QString da(bool on) { return on ? QStringLiteral("DA") : QStringLiteral("NU"); }

}  // namespace

void PrintFont::setSize(int points) {
    size = points;
    // For 8 points: 8 × 96 / 72 = 10.67, which rounds to 11, so height is -11.
    height = -mulDiv(points, 96, 72);
}

void PrintFont::setHeight(int pixels) {
    height = pixels;
    // The sign is ignored: -11 or 11 both give 11 × 72 / 96 = 8.25, which rounds to 8 points.
    size = mulDiv(std::abs(pixels), 72, 96);
}

QFont PrintFont::toQFont() const {
    QFont f(name);
    // A size of zero or less falls back to 8 points; the height and character set are not carried
    // into the QFont.
    f.setPointSize(size > 0 ? size : 8);
    return f;
}

void PrintFont::takeFrom(const QFont& font) {
    name = font.family();
    // A pixel-sized font is stored as a negative height; a font with neither size keeps the
    // current size.
    if (font.pointSize() > 0)
        setSize(font.pointSize());
    else if (font.pixelSize() > 0)
        setHeight(-font.pixelSize());
}

OfficeValues OfficeSettings::Read() {
    OfficeValues v;
    auto text = [](const char* key, QString& field) {
        const QString s = ReadIni(kSetari, QLatin1String(key));
        if (!s.isEmpty()) field = s;
    };
    auto margin = [](const char* key, int& field) {
        bool ok = false;
        const int n = ReadIni(kSetari, QLatin1String(key)).trimmed().toInt(&ok);
        // The text is trimmed before parsing; "120" is clamped to 99, "-3" to 0, and "abc" keeps
        // the default.
        if (ok) field = std::clamp(n, 0, OfficeValues::kMarginMax);
    };
    auto check = [](const char* key) { return isDa(ReadIni(kSetari, QLatin1String(key))); };

    text("COMUNA", v.comuna);
    text("JUDET", v.judet);
    text("CONSILIUL", v.consiliul);
    text("OFITER", v.ofiter);
    text("ELIBERAT", v.eliberat);
    text("CODOPERATOR", v.codOperator);
    margin("LISTNASTOP", v.nasTop);
    margin("LISTNASLEFT", v.nasLeft);
    margin("LISTCASTOP", v.casTop);
    margin("LISTCASLEFT", v.casLeft);
    margin("LISTDECTOP", v.decTop);
    margin("LISTDECLEFT", v.decLeft);
    v.preview = check("LISTPREVIEW");
    v.noLocCert = check("NOLOCCERT");
    v.mentVerso = check("MENTVERSO");
    v.mentVersoData = check("MENTVERSODATA");
    v.certDataMic = check("CERTDATAMIC");

    // In this order, so a stored size wins over a stored height.
    bool ok = false;
    const int charset = ReadIni(kListFont, QStringLiteral("CHARSET")).trimmed().toInt(&ok);
    if (ok) v.font.charset = charset;
    // Each toInt call resets ok. With HEIGHT -13 and SIZE 8, setHeight first gives size 10, then
    // setSize(8) resets the height to -11.
    const int height = ReadIni(kListFont, QStringLiteral("HEIGHT")).trimmed().toInt(&ok);
    if (ok) v.font.setHeight(height);
    const QString name = ReadIni(kListFont, QStringLiteral("NAME"));
    if (!name.isEmpty()) v.font.name = name;
    const int size = ReadIni(kListFont, QStringLiteral("SIZE")).trimmed().toInt(&ok);
    if (ok) v.font.setSize(size);

    // The folders come from the local file and have no default, so they are empty when missing.
    v.caleSalvari = ReadLocalIni(kConstante, QStringLiteral("CALESALVARI"));
    v.caleServer = ReadLocalIni(kConstante, QStringLiteral("CALESERVER"));
    return v;
}

void OfficeSettings::Store(const OfficeValues& v) {
    auto entry = [](const char* key, const QString& value) { return IniEntry{kSetari, QLatin1String(key), value}; };
    // Options are stored as DA or NU, and margins as plain numbers, which Read parses back.
    WriteIniRecorded({
        entry("COMUNA", v.comuna.trimmed()),
        entry("JUDET", v.judet.trimmed()),
        entry("CONSILIUL", v.consiliul.trimmed()),
        entry("OFITER", v.ofiter.trimmed()),
        entry("ELIBERAT", v.eliberat.trimmed()),
        entry("CODOPERATOR", v.codOperator.trimmed()),
        entry("LISTNASTOP", QString::number(v.nasTop)),
        entry("LISTNASLEFT", QString::number(v.nasLeft)),
        entry("LISTCASTOP", QString::number(v.casTop)),
        entry("LISTCASLEFT", QString::number(v.casLeft)),
        entry("LISTDECTOP", QString::number(v.decTop)),
        entry("LISTDECLEFT", QString::number(v.decLeft)),
        entry("LISTPREVIEW", da(v.preview)),
        entry("NOLOCCERT", da(v.noLocCert)),
        entry("MENTVERSO", da(v.mentVerso)),
        entry("MENTVERSODATA", da(v.mentVersoData)),
        entry("CERTDATAMIC", da(v.certDataMic)),
    });
}

void OfficeSettings::StoreFont(const PrintFont& font) {
    // All four keys go in one call; only those whose stored values differ are recorded in the
    // history.
    WriteIniRecorded({
        {kListFont, QStringLiteral("CHARSET"), QString::number(font.charset)},
        {kListFont, QStringLiteral("HEIGHT"), QString::number(font.height)},
        {kListFont, QStringLiteral("NAME"), font.name},
        {kListFont, QStringLiteral("SIZE"), QString::number(font.size)},
    });
}

}  // namespace orvelin
