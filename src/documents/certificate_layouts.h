// The print layouts of the certificates (birth, marriage, death) printed into
// the boxes of the state's pre-printed forms, and of the two-page birth
// communication for the population records service printed whole on blank paper.
//
// A layout is plain data: a page with its margins and a list of items (text
// labels, frames, lines) placed in pixels of 1/96 inch from the top-left corner
// of the band, which sits at the page's left and top margins. The builders below
// compute a page from an act record and the print settings; the painter of
// listare.h draws it. Nothing here touches a printer, so the geometry can be
// checked without printing.
#pragma once

#include "dbase/sql.h"

#include <QDate>
#include <QFont>
#include <QString>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <vector>

namespace orvelin {

// ---------------------------------------------------------------- settings

// The print settings of the administration window as the shared settings file
// keeps them (section SETARI, and LISTFONT for the listing font).
struct ListareSettings {
    struct Margins {
        int top = 15;   // millimetres from the paper's top edge
        int left = 16;  // millimetres from the paper's left edge
    };
    Margins nas, cas, dec;       // birth, marriage and death certificate
    bool preview = false;        // LISTPREVIEW: show the print preview instead of printing
    QString eliberat;            // ELIBERAT: the issuer printed on every certificate
    bool noLocCert = false;      // NOLOCCERT: the issuer is not printed
    bool mentVerso = false;      // MENTVERSO: mentions go to a page for the back of the form
    bool mentVersoData = false;  // MENTVERSODATA: each mention followed by its date
    bool certDataMic = false;    // CERTDATAMIC: month names in small letters
    QString judet, comuna;       // JUDET, COMUNA: the office's county and locality
    QFont listFont;              // LISTFONT: NAME, SIZE, HEIGHT, CHARSET

    // Reads the shared settings file; an empty key keeps the value of a fresh
    // installation, and a margin that is not a whole number of 0..99 does too.
    static ListareSettings FromIni();
};

// ---------------------------------------------------------------- layout items

struct LayoutFont {
    QString family = QStringLiteral("Arial");
    double points = 10;
    bool bold = false;
    bool italic = false;
};

struct LayoutItem {
    enum Kind { Label, Frame, Line };
    // How a label takes its size: an AutoSize label is one line that grows to the
    // right with its text; a Fixed label keeps its box, wraps its text inside it
    // and is cut at its edges.
    enum Rule { AutoSize, Fixed };

    Kind kind = Label;
    QString name;  // the label's name; empty for the printed captions of a form
    QString key;   // its position key in the settings file; empty when it does not move
    QString text;  // empty text prints nothing; "\r" starts a new line
    int x = 0, y = 0;           // 1/96 inch from the band's top-left corner
    int width = 0, height = 0;  // a Line runs from (x, y) to (x + width, y + height)
    LayoutFont font;
    Rule rule = AutoSize;
    bool centred = false;
    bool enabled = true;  // a disabled label is not printed
};

struct LayoutPage {
    QString name;  // the layout's name (LFormNas, CertifCasatL, ...)
    int bandWidth = 0, bandHeight = 0;  // 1/96 inch
    double topMm = 15, leftMm = 16, bottomMm = 12, rightMm = 8;
    std::vector<LayoutItem> items;

    LayoutItem* find(const QString& name);
    const LayoutItem* find(const QString& name) const;
    // The text of a label; "" when there is no such label.
    QString text(const QString& name) const;
    // Sets the text of a label when it exists.
    void setText(const QString& name, const QString& text);
};

// One print: the pages in order and whether both sides of a sheet are used.
struct PrintJob {
    QString title;
    std::vector<LayoutPage> pages;
    bool duplex = false;
};

// ---------------------------------------------------------------- filling labels

// For i = 1 .. length of text, the label named prefix + i gets the i-th
// character; names that do not exist are skipped. An empty text counts as 13
// blanks (the personal numeric code of a person who has none).
void SpreadChars(LayoutPage& page, const QString& text, const QString& prefix);
// SpreadChars of the date as yyyyMMdd, or of 8 blanks when there is no date.
void SpreadDate(LayoutPage& page, const QString& prefix, const QDate& date);

// A position key whose value is not a whole number.
class ListareError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Moves the item to the position the shared settings file keeps for it in
// `section` under key + "_Stanga" (left) and key + "_Sus" (top). A position the
// file does not have is written there with the item's current one, so that after
// the first print every field is listed, ready to be edited by hand. Throws
// ListareError for a value that is not a whole number.
void PlaceFromIni(const QString& section, const QString& key, LayoutItem& item);
// PlaceFromIni for every item of the page that has a position key, in order.
void PlaceFromIni(const QString& section, LayoutPage& page);

// ---------------------------------------------------------------- length rules

// Font size of a label by the length of its text: `points` for short text,
// `points1` from `from1` characters up, `points2` from `from2` characters up.
struct LengthRule {
    double points;
    int from1 = 0;
    double points1 = 0;
    int from2 = 0;
    double points2 = 0;
    double sizeFor(const QString& text) const;
};

namespace rules {
inline constexpr LengthRule kBirthPlace{16, 14, 11};             // birth: locality
inline constexpr LengthRule kBirthCounty{16, 14, 11, 33, 9};     // birth: county or country
inline constexpr LengthRule kMarriageName{14, 23, 11};           // names before and after marriage
inline constexpr LengthRule kMarriagePlaceHim{10, 17, 8};        // his birthplace
inline constexpr LengthRule kMarriagePlaceHer{10, 16, 8};        // her birthplace
inline constexpr LengthRule kMarriageCounty{10, 18, 8};          // counties of the marriage certificate
inline constexpr LengthRule kDeathPlace{12, 21, 10};             // death: birthplace
inline constexpr LengthRule kDeathAddress{12, 31, 9};            // death: domicile
inline constexpr LengthRule kCommunicationCounty{12, 36, 10};    // communication: county/sector/country
}  // namespace rules

// Both first names of the marriage certificate share one size: 14 points when
// his has at most 16 characters and hers fewer than 17, else 11.
double MarriageFirstNamesSize(const QString& his, const QString& hers);

// ---------------------------------------------------------------- records

// One row of a query read by field name: the register windows hand their act rows
// (as the register's field bindings describe them), certificate and mention rows
// to the layouts through it.
class QueryRow {
public:
    QueryRow(const dbase::Rows& rows, std::size_t index) : rows_(rows), index_(index) {}
    QString text(const char* field) const;  // "" for NULL or a field the query lacks
    qint64 number(const char* field) const;
    QDate date(const char* field) const;    // invalid for NULL

private:
    const dbase::Value* value(const char* field) const;
    const dbase::Rows& rows_;
    std::size_t index_;
};

// A certificate row (CNastere, CCAS, CDEC).
struct CertificateRow {
    QString certifs;
    qint64 certifnr = 0;
    QDate certifdata;
    static CertificateRow FromRow(const QueryRow& row);
};

// A mention row (MentN, MentC, MentD); mentiune3 exists for marriages only.
struct ActMention {
    QDate mdata;
    QString mentiune1, mentiune2, mentiune3;
    static ActMention FromRow(const QueryRow& row);
};

// ---------------------------------------------------------------- mentions

// What a certificate says about the act's mentions: the head part (transcribed
// act, stillbirth note, duplicate), the list of mentions with one line each, and
// the text of the mentions box on the front of the form.
struct MentionsText {
    QString head;
    QString list;
    QString label;
};

MentionsText BirthMentions(const QueryRow& act, const std::vector<ActMention>& mentions, bool duplicate,
                           const ListareSettings& settings);
MentionsText MarriageMentions(const std::vector<ActMention>& mentions, bool duplicate,
                              const ListareSettings& settings);
MentionsText DeathMentions(const std::vector<ActMention>& mentions, bool duplicate,
                           const ListareSettings& settings);

// ---------------------------------------------------------------- the layouts

// Each certificate layout filled from its act (a row of Nastere, Casatorie or
// Decese), with the design positions and the margins of the settings; `mentions`
// is the text of the mentions box and `issueDate` the date in the issue date boxes.
LayoutPage BirthCertificateLayout(const QueryRow& act, const QString& mentions, const QDate& issueDate,
                                  const ListareSettings& settings);
LayoutPage MarriageCertificateLayout(const QueryRow& act, const QString& mentions, const QDate& issueDate,
                                     const ListareSettings& settings);
LayoutPage DeathCertificateLayout(const QueryRow& act, const QString& mentions, const QDate& issueDate,
                                  const ListareSettings& settings);

// The two pages of the birth communication (LComunPag1: Pag1Com, Pag2Com), frames
// and captions included; `lastCertificate` is the act's last certificate row.
std::vector<LayoutPage> BirthCommunicationLayout(const QueryRow& act,
                                                 const std::optional<CertificateRow>& lastCertificate,
                                                 const ListareSettings& settings);

// The sections of the settings file that keep the field positions.
inline const QString kBirthSection = QStringLiteral("Certif_Nastere");
inline const QString kMarriageSection = QStringLiteral("Certif_Casat");
inline const QString kDeathSection = QStringLiteral("Certif_Deces");

}  // namespace orvelin
