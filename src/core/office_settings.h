// The office's settings as the administration keeps them in the shared settings
// file: the identity texts printed on documents, the certificate margins and print
// font, the printing options; and the two folders of the machine-local file. One
// reader for the administration window and for the printing.
#pragma once

#include <QFont>
#include <QString>

namespace orvelin {

// The font of the certificate layouts as the settings keep it (section LISTFONT).
struct PrintFont {
    static constexpr int kCentralEurope = 238;  // the character set number of the settings

    QString name = QStringLiteral("MS Sans Serif");
    int size = 8;        // points
    int height = -11;    // pixels at 96 dpi, negative: the size without the line spacing
    int charset = kCentralEurope;

    void setSize(int points);    // also sets height
    void setHeight(int pixels);  // also sets size
    QFont toQFont() const;
    // The chosen family and size; the character set stays.
    void takeFrom(const QFont& font);
    bool operator==(const PrintFont&) const = default;
};

// Every office setting, with the values of a fresh installation.
struct OfficeValues {
    static constexpr int kMarginMax = 99;

    QString comuna, judet, consiliul, ofiter, eliberat, codOperator;
    int nasTop = 15, nasLeft = 16;
    int casTop = 15, casLeft = 16;
    int decTop = 15, decLeft = 16;
    bool preview = false, noLocCert = false, mentVerso = false, mentVersoData = false, certDataMic = false;
    PrintFont font;
    QString caleSalvari;  // automatic-backup folder, "" when none
    QString caleServer;   // shared data folder, "" when none
    bool operator==(const OfficeValues&) const = default;
};

class OfficeSettings {
public:
    // Reads every setting; a missing or empty key keeps the fresh-installation
    // value, and so does a margin that is not a whole number (margins are held to
    // 0..99). A stored font size wins over a stored height.
    static OfficeValues Read();

    // Stores the texts (trimmed), margins and options in one rewrite of the shared
    // file: all of them or, when the file refuses one (IniError), none. The font
    // and the folders are stored by their own commands.
    static void Store(const OfficeValues& values);

    // Stores the print font's four keys in one rewrite.
    static void StoreFont(const PrintFont& font);
};

}  // namespace orvelin
