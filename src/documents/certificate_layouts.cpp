/*
 * Builds the printable pages for three kinds of certificate, the Birth, Marriage and Death
 * layouts, from one database row, a prepared mentions text, an issue date and settings read from
 * the office values. Query rows are read by column name without regard to case. The mention
 * helpers join the act's mention rows into a head and a list, and finish() decides which of these
 * reach the page. Each layout function first adds its designed labels to a LayoutPage, then fills
 * them by label name, resizes some fonts by text length, and spreads digit strings across rows of
 * one-character cells. PlaceFromIni can move labels to positions stored under their keys, and
 * writes the designed position for any key that is missing.
 */
#include "documents/certificate_layouts.h"

#include "core/office_settings.h"
#include "core/services.h"
#include "core/settings.h"

#include <algorithm>

namespace orvelin {

// ---------------------------------------------------------------- settings

ListareSettings ListareSettings::FromIni() {
    // Reads the office values once and copies them field by field; each margin pair is stored as
    // {top, left}.
    const OfficeValues v = OfficeSettings::Read();
    ListareSettings s;
    s.nas = {v.nasTop, v.nasLeft};
    s.cas = {v.casTop, v.casLeft};
    s.dec = {v.decTop, v.decLeft};
    s.preview = v.preview;
    s.eliberat = v.eliberat;
    s.noLocCert = v.noLocCert;
    s.mentVerso = v.mentVerso;
    s.mentVersoData = v.mentVersoData;
    s.certDataMic = v.certDataMic;
    s.judet = v.judet;
    s.comuna = v.comuna;
    // The stored font is converted here, so later code only deals with a QFont.
    s.listFont = v.font.toQFont();
    return s;
}

// ---------------------------------------------------------------- pages

LayoutItem* LayoutPage::find(const QString& name) {
    // This is a linear scan that returns the first match, so with duplicate names only the first
    // item can be reached. Items with an empty name never match, so find("") always returns
    // nullptr.
    for (auto& item : items)
        if (!item.name.isEmpty() && item.name == name) return &item;
    return nullptr;
}

const LayoutItem* LayoutPage::find(const QString& name) const {
    // Reuses the non-const scan; the cast only removes const for the lookup itself.
    return const_cast<LayoutPage*>(this)->find(name);
}

QString LayoutPage::text(const QString& name) const {
    const LayoutItem* item = find(name);
    // A missing label reads as an empty string, which cannot be told apart from a label that
    // exists and is empty.
    return item ? item->text : QString();
}

void LayoutPage::setText(const QString& name, const QString& text) {
    // Does nothing when no item has that name. Every fill step in the layouts relies on this, so a
    // label must be added before it is filled.
    if (LayoutItem* item = find(name)) item->text = text;
}

// ---------------------------------------------------------------- filling labels

void SpreadChars(LayoutPage& page, const QString& text, const QString& prefix) {
    // An empty text becomes 13 blanks, one for each cell in the 13-cell rows built below. A longer
    // text reaches names that do not exist and is silently dropped. A shorter text leaves the
    // later cells as they were.
    const QString spread = text.isEmpty() ? QString(13, u' ') : text;
    // Cells are numbered from 1, so for prefix "LCN" the third character goes to "LCN3". This
    // matches the names addCells creates.
    for (qsizetype i = 0; i < spread.size(); ++i) page.setText(prefix + QString::number(i + 1), QString(spread[i]));
}

void SpreadDate(LayoutPage& page, const QString& prefix, const QDate& date) {
    // A valid date fills 8 cells as yyyyMMdd. An invalid one fills them with 8 blanks, so the
    // cells are cleared rather than left untouched.
    SpreadChars(page, date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString(8, u' '), prefix);
}

namespace {

// Returns the integer stored under section/key. When the key is empty or missing, the current
// value is written back and returned, which seeds the ini with the designed position.
int placeOne(const QString& section, const QString& key, int current) {
    const QString stored = ReadIni(section, key).trimmed();
    if (stored.isEmpty()) {
        WriteIni(section, key, QString::number(current));
        return current;
    }
    bool ok = false;
    const int value = stored.toInt(&ok);
    // Text that is present but not an integer (after trimming) throws ListareError instead of
    // falling back to the designed value.
    if (!ok)
        throw ListareError(QStringLiteral("Pozitia \"%1\" din sectiunea %2, cheia %3, nu este un numar intreg.")
                               .arg(stored, section, key)
                               .toStdString());
    return value;
}

}  // namespace

void PlaceFromIni(const QString& section, const QString& key, LayoutItem& item) {
    // For an item with key "NUME_FAM", the x value comes from "NUME_FAM_Stanga" and the y value
    // from "NUME_FAM_Sus". Either key may be written the first time it is read.
    item.x = placeOne(section, key + QStringLiteral("_Stanga"), item.x);
    item.y = placeOne(section, key + QStringLiteral("_Sus"), item.y);
}

void PlaceFromIni(const QString& section, LayoutPage& page) {
    // Acts only on items already in the page, and skips items with no key. It can throw partway
    // through, leaving earlier items already moved.
    for (auto& item : page.items)
        if (!item.key.isEmpty()) PlaceFromIni(section, item.key, item);
}

// ---------------------------------------------------------------- length rules

double LengthRule::sizeFor(const QString& text) const {
    // Thresholds are compared against the character count, and a threshold of 0 turns its tier
    // off.
    const int n = int(text.size());
    // from2 is checked first, so it wins whenever both thresholds are met. For example, with from1
    // = 20 and from2 = 30, a 25-character text gets points1 and a 35-character text gets points2.
    if (from2 > 0 && n >= from2) return points2;
    if (from1 > 0 && n >= from1) return points1;
    return points;
}

double MarriageFirstNamesSize(const QString& his, const QString& hers) {
    // The result is 14 only if both names are at most 16 characters, otherwise 11. For example,
    // lengths 16 and 17 give 11. Both first-name labels receive this same value.
    return his.size() <= 16 && hers.size() < 17 ? 14 : 11;
}

// ---------------------------------------------------------------- records

const dbase::Value* QueryRow::value(const char* field) const {
    // Returns nullptr when the row cursor is past the last row, so every accessor below then gives
    // its empty result.
    if (index_ >= rows_.rows.size()) return nullptr;
    const auto& row = rows_.rows[index_];
    const QString wanted = QLatin1String(field);
    // Column names are matched without regard to case, in order, and the first match wins. The
    // loop stops at the shorter of the column list and the row, so a short row hides its missing
    // columns.
    for (std::size_t c = 0; c < rows_.columns.size() && c < row.size(); ++c)
        if (QString::fromStdString(rows_.columns[c]).compare(wanted, Qt::CaseInsensitive) == 0) return &row[c];
    return nullptr;
}

QString QueryRow::text(const char* field) const {
    const dbase::Value* v = value(field);
    return v ? TextOf(*v) : QString();
}

qint64 QueryRow::number(const char* field) const {
    const dbase::Value* v = value(field);
    // A missing field reads as 0, which number() and twoDigits() below turn into an empty label.
    return v ? IntOf(*v) : 0;
}

QDate QueryRow::date(const char* field) const {
    // Only ISO-formatted text parses. A missing field or any other format gives an invalid QDate.
    return QDate::fromString(text(field), Qt::ISODate);
}

CertificateRow CertificateRow::FromRow(const QueryRow& r) {
    // Brace order follows the member order of CertificateRow.
    return {r.text("CERTIFS"), r.number("CERTIFNR"), r.date("CERTIFDATA")};
}

ActMention ActMention::FromRow(const QueryRow& r) {
    // Brace order follows the member order of ActMention.
    return {r.date("MDATA"), r.text("MENTIUNE1"), r.text("MENTIUNE2"), r.text("MENTIUNE3")};
}

// ---------------------------------------------------------------- mentions

namespace {

// Trimmed; leading characters other than digits and capitals A-Z removed; a
// final ";" turned into "-".
QString cleanHead(QString head) {
    // Example: "  ; DUPLICAT;" trims to "; DUPLICAT;", loses its leading "; " and becomes
    // "DUPLICAT-". Lower-case letters at the start are removed as well, and an empty head stays
    // empty.
    head = head.trimmed();
    qsizetype start = 0;
    while (start < head.size()) {
        const QChar c = head[start];
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) break;
        ++start;
    }
    head = head.mid(start);
    if (head.endsWith(u';')) head[head.size() - 1] = u'-';
    return head;
}

// One line per mention, in the act's order; mentions of the transcription itself
// are not repeated on the certificate.
QString mentionList(const std::vector<ActMention>& mentions, bool withThird, bool noneGivesDash,
                    const ListareSettings& settings) {
    // With no mentions, the result is " - " only when the caller asks for a dash. If every mention
    // is skipped below, the result is empty either way.
    if (mentions.empty()) return noneGivesDash ? QStringLiteral(" - ") : QString();
    QString list;
    for (const auto& m : mentions) {
        const QString text = m.mentiune1 + m.mentiune2 + (withThird ? m.mentiune3 : QString());
        // The prefix test is done on an upper-cased copy, so "act transcris" is skipped too. The
        // text itself is added unchanged.
        if (text.toUpper().startsWith(QLatin1String("ACT TRAN"))) continue;
        list += text;
        // The date is appended only when the mention date setting is on and the row's date is
        // valid. It is written as dd.MM.yyyy after " - ".
        if (settings.mentVersoData && m.mdata.isValid())
            list += QStringLiteral(" - ") + m.mdata.toString(QStringLiteral("dd.MM.yyyy"));
        // Each line ends with a carriage return, including the last one.
        list += u'\r';
    }
    return list;
}

MentionsText finish(const QString& rawHead, const QString& list, const ListareSettings& settings) {
    MentionsText t;
    t.head = cleanHead(rawHead);
    t.list = list;
    // With the mention setting on, the label shows only the head, while the full list is still
    // returned in t.list for the caller.
    if (settings.mentVerso) {
        t.label = t.head;
    } else {
        // A head of 3 characters or fewer, and a list of fewer than 4, are left off the label. So
        // the " - " placeholder, at 3 characters, never appears on it.
        const QString head = t.head.size() > 3 ? t.head + u'\r' : QString();
        t.label = head + (list.size() < 4 ? QString() : list);
    }
    return t;
}

}  // namespace

MentionsText BirthMentions(const QueryRow& act, const std::vector<ActMention>& mentions, bool duplicate,
                           const ListareSettings& settings) {
    QString head;
    // A country field that is empty or does not start with "ROM" (in any case) adds the
    // transcription marker.
    if (!act.text("CTARA").toUpper().startsWith(QLatin1String("ROM"))) head += QStringLiteral("ACT TRANSCRIS; ");
    const QString note = act.text("CMENTIUNE").toUpper();
    // The whole upper-cased note is copied into the head, followed by ";". If nothing follows it,
    // cleanHead turns that final ";" into "-".
    if (note.contains(QLatin1String(" MORT"))) head += note + u';';
    if (duplicate) head += QStringLiteral(" DUPLICAT.");
    // Birth lists use only the first two mention parts and give no dash when empty.
    return finish(head, mentionList(mentions, false, false, settings), settings);
}

namespace {

MentionsText marriageOrDeath(const std::vector<ActMention>& mentions, bool duplicate, bool marriage,
                             const ListareSettings& settings) {
    // The duplicate marker comes first here, unlike the birth head where it comes last. For
    // example, "DUPLICAT; ACT TRANSCRIS; " cleans to "DUPLICAT; ACT TRANSCRIS-".
    QString head = duplicate ? QStringLiteral("DUPLICAT; ") : QString();
    for (const auto& m : mentions) {
        // Marriage looks only at the first mention part; death looks at the first two joined.
        const QString text = marriage ? m.mentiune1.trimmed() : (m.mentiune1 + m.mentiune2).trimmed();
        if (text.toUpper().startsWith(QLatin1String("ACT TRANS"))) {
            head += QStringLiteral("ACT TRANSCRIS; ");
            // Stops at the first match, so the marker is added at most once however many mentions
            // match.
            break;
        }
    }
    // For marriage the third part joins the list. Both kinds give " - " when there are no
    // mentions.
    return finish(head, mentionList(mentions, marriage, true, settings), settings);
}

}  // namespace

MentionsText MarriageMentions(const std::vector<ActMention>& mentions, bool duplicate,
                              const ListareSettings& settings) {
    return marriageOrDeath(mentions, duplicate, true, settings);
}

MentionsText DeathMentions(const std::vector<ActMention>& mentions, bool duplicate, const ListareSettings& settings) {
    return marriageOrDeath(mentions, duplicate, false, settings);
}

// ---------------------------------------------------------------- the certificates

namespace {

// One label of a certificate as designed.
struct Design {
    // Label name used by setText, setSize and find.
    const char* name;
    // Ini key prefix read by PlaceFromIni.
    const char* key;
    int x, y, width, height;
    // Brace initialisers follow this order: name, key, x, y, width, height, points, bold, fixed,
    // centred. So {..., 16, false, true} means not bold but fixed.
    double points;
    bool bold = false;
    bool fixed = false;
    bool centred = false;
};

// The name and key may point into short-lived buffers, such as the ones addCells builds for each
// cell, so they are converted here and not kept as pointers.
void add(LayoutPage& page, const Design& d) {
    LayoutItem item;
    item.name = QLatin1String(d.name);
    item.key = QLatin1String(d.key);
    item.x = d.x;
    item.y = d.y;
    item.width = d.width;
    item.height = d.height;
    item.font.points = d.points;
    item.font.bold = d.bold;
    // Labels not marked fixed get AutoSize.
    item.rule = d.fixed ? LayoutItem::Fixed : LayoutItem::AutoSize;
    item.centred = d.centred;
    page.items.push_back(item);
}

// A row of one-character boxes: name prefix + 1.., key prefix + 1...
void addCells(LayoutPage& page, const char* name, const char* key, std::initializer_list<int> lefts, int top,
              int width, int height, double points, bool bold = false) {
    // Cells are numbered from 1, so the fourth cell of "LCN"/"CNP_CIFRA" is named "LCN4" with key
    // "CNP_CIFRA4". The number of cells is the number of lefts given.
    int i = 1;
    for (int left : lefts) {
        // These buffers are destroyed at the end of each iteration, after add has taken their
        // contents.
        const QByteArray n = QByteArray(name) + QByteArray::number(i);
        const QByteArray k = QByteArray(key) + QByteArray::number(i);
        add(page, {n.constData(), k.constData(), left, top, width, height, points, bold});
        ++i;
    }
}

LayoutPage certificatePage(const char* name, int bandHeight, const ListareSettings::Margins& margins) {
    LayoutPage page;
    page.name = QLatin1String(name);
    page.bandWidth = 703;
    page.bandHeight = bandHeight;
    // Top and left margins come from the settings for each certificate kind; bottom and right are
    // fixed here.
    page.topMm = margins.top;
    page.leftMm = margins.left;
    page.bottomMm = 12;
    page.rightMm = 8;
    return page;
}

void setSize(LayoutPage& page, const char* name, double points) {
    // Does nothing when the label is missing, so it must follow the add of that label.
    if (LayoutItem* item = page.find(QLatin1String(name))) item->font.points = points;
}

// 0 gives an empty string, so a missing or zero year or act number leaves the label blank.
QString number(qint64 n) { return n ? QString::number(n) : QString(); }
// Pads to two digits, so 7 gives "07" and 0 gives an empty string.
QString twoDigits(int n) { return n ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) : QString(); }

void setIssuer(LayoutPage& page, const char* name, const ListareSettings& s) {
    page.setText(QLatin1String(name), s.eliberat);
    // The label must already exist, because the find result is used without a null check. The text
    // is still set when the label is disabled.
    page.find(QLatin1String(name))->enabled = !s.noLocCert;
}

}  // namespace

LayoutPage BirthCertificateLayout(const QueryRow& a, const QString& mentions, const QDate& issueDate,
                                  const ListareSettings& s) {
    // All labels are added first, then filled, because setText and setSize silently skip names
    // that do not exist yet.
    LayoutPage p = certificatePage("LFormNas", 866, s.nas);
    addCells(p, "LCN", "CNP_CIFRA", {423, 447, 468, 490, 512, 534, 556, 578, 600, 621, 643, 666, 688}, 203, 14, 29, 18);
    add(p, {"QRLabel56", "NUME_FAM", 189, 257, 94, 25, 16});
    add(p, {"QRLabel57", "PRENUME_FAM", 189, 292, 155, 25, 16});
    add(p, {"QRLabel58", "SEX", 82, 330, 12, 19, 11});
    add(p, {"QRLabel38", "ANUL_N", 393, 340, 37, 20, 12, true});
    add(p, {"LunaNastere", "LUNA_N", 508, 340, 17, 19, 11});
    add(p, {"QRLabel40", "ZIUA_N", 647, 340, 19, 20, 12, true});
    add(p, {"QRLabel41", "LOC_N_LOC", 189, 382, 188, 51, 16, false, true});
    add(p, {"CNasJud", "LOC_N_JUD", 500, 382, 197, 51, 16, false, true});
    add(p, {"QRLabel44", "TATA_NUME", 308, 450, 94, 25, 16});
    add(p, {"QRLabel46", "TATA_PRENUME", 308, 482, 128, 25, 16});
    add(p, {"QRLabel47", "MAMA_NUME", 308, 513, 94, 25, 16});
    add(p, {"QRLabel49", "MAMA_PRENUME", 308, 545, 126, 25, 16});
    add(p, {"QRLabel50", "ACTN_NR", 153, 582, 28, 19, 12});
    add(p, {"ElibDataNastere", "ACTN_DATA", 420, 582, 81, 19, 12});
    add(p, {"QRLabel52", "INREG_LOC", 153, 612, 66, 19, 12});
    add(p, {"JudetElibNastere", "INREG_JUD", 500, 612, 57, 19, 12});
    add(p, {"MentNas", "MENTIUNI", 113, 657, 584, 168, 11, false, true});
    add(p, {"EliberatNastere", "ELIBERAT", 93, 833, 118, 19, 12});
    addCells(p, "DCN", "DATA_CIF", {560, 578, 596, 614, 633, 651, 669, 688}, 832, 10, 19, 12);

    // The trimmed value is spread one character per cell into LCN1 to LCN13; an empty value blanks
    // all 13.
    SpreadChars(p, a.text("CCNP").trimmed(), QStringLiteral("LCN"));
    p.setText(QStringLiteral("QRLabel56"), a.text("CNUME"));
    p.setText(QStringLiteral("QRLabel57"), a.text("CPRENUME"));
    p.setText(QStringLiteral("QRLabel58"), a.text("CSEX").toUpper());
    p.setText(QStringLiteral("QRLabel38"), number(int(a.number("CANUL"))));
    p.setText(QStringLiteral("LunaNastere"), MonthName(int(a.number("CLUNA")), s.certDataMic));
    p.setText(QStringLiteral("QRLabel40"), twoDigits(int(a.number("CZIUA"))));
    p.setText(QStringLiteral("QRLabel41"), a.text("CLOC"));
    // The font size is chosen from the same text just set, so it follows that label's length.
    setSize(p, "QRLabel41", rules::kBirthPlace.sizeFor(a.text("CLOC")));
    p.setText(QStringLiteral("CNasJud"), a.text("CJUD"));
    setSize(p, "CNasJud", rules::kBirthCounty.sizeFor(a.text("CJUD")));
    p.setText(QStringLiteral("QRLabel44"), a.text("TNUME"));
    p.setText(QStringLiteral("QRLabel46"), a.text("TPRENUME"));
    p.setText(QStringLiteral("QRLabel47"), a.text("MNUME"));
    p.setText(QStringLiteral("QRLabel49"), a.text("MPRENUME"));
    // The number and its detail are joined with no separator; a number of 0 leaves only the
    // detail.
    p.setText(QStringLiteral("QRLabel50"), number(a.number("NR")) + a.text("NRDET"));
    p.setText(QStringLiteral("ElibDataNastere"), FormatDateLong(a.date("DINDATA"), s.certDataMic).toUpper());
    p.setText(QStringLiteral("QRLabel52"), a.text("INRGLOC"));
    p.setText(QStringLiteral("JudetElibNastere"), a.text("INRGJUD"));
    p.setText(QStringLiteral("MentNas"), mentions);
    setIssuer(p, "EliberatNastere", s);
    // The issue date goes into DCN1 to DCN8 as yyyyMMdd.
    SpreadDate(p, QStringLiteral("DCN"), issueDate);
    return p;
}

LayoutPage MarriageCertificateLayout(const QueryRow& a, const QString& mentions, const QDate& issueDate,
                                     const ListareSettings& s) {
    // The same ordering holds here: build every label, then fill.
    LayoutPage p = certificatePage("CertifCasatL", 866, s.cas);
    addCells(p, "MCNP", "CNP_EL_CIFRA", {152, 171, 190, 209, 228, 248, 268, 287, 306, 325, 344, 363, 383}, 204, 12, 23,
             14, true);
    addCells(p, "FCNP", "CNP_EA_CIFRA", {413, 432, 452, 471, 491, 510, 529, 548, 568, 588, 607, 626, 646}, 204, 12, 23,
             14, true);
    add(p, {"QRLabel396", "NUME_EL", 153, 243, 248, 23, 14, true, true});
    add(p, {"QRLabel383", "NUME_EA", 413, 243, 284, 23, 14, true, true});
    add(p, {"QRLabel384", "PRENUME_EL", 153, 270, 256, 23, 14, true, true});
    add(p, {"QRLabel385", "PRENUME_EA", 413, 270, 284, 23, 14, true, true});
    add(p, {"QRLabel399", "NASCUT_AN_EL", 173, 305, 33, 19, 11, true});
    add(p, {"LunaEl", "NASCUT_LUNA_EL", 249, 305, 15, 19, 10});
    add(p, {"QRLabel401", "NASCUT_ZI_EL", 360, 305, 17, 19, 11, true});
    add(p, {"QRLabel386", "NASCUT_AN_EA", 440, 305, 33, 19, 11, true});
    add(p, {"LunaEa", "NASCUT_LUNA_EA", 516, 305, 15, 19, 10});
    add(p, {"QRLabel388", "NASCUT_ZI_EA", 627, 305, 17, 19, 11, true});
    add(p, {"QRLabel402", "NASCUT_LOC_EL", 137, 337, 136, 32, 10, false, true});
    add(p, {"QRLabel390", "NASCUT_LOC_EA", 413, 337, 140, 32, 10, false, true});
    add(p, {"CASMJud", "NASCUT_JUD_EL", 272, 337, 137, 40, 10, false, true});
    add(p, {"CASFJud", "NASCUT_JUD_EA", 552, 337, 145, 56, 10, false, true});
    add(p, {"QRLabel391", "NUMECAS_EL", 153, 363, 248, 46, 14, true, true});
    add(p, {"QRLabel392", "NUMECAS_EA", 413, 363, 284, 46, 14, true, true});
    add(p, {"QRLabel393", "NUME_TATA_EL", 153, 430, 72, 19, 12});
    add(p, {"QRLabel394", "NUME_TATA_EA", 413, 430, 72, 19, 12});
    add(p, {"QRLabel395", "PRENUME_TATA_EL", 153, 457, 72, 19, 12});
    add(p, {"QRLabel397", "PRENUME_TATA_EA", 413, 457, 72, 19, 12});
    add(p, {"QRLabel405", "NUME_MAMA_EL", 153, 483, 72, 19, 12});
    add(p, {"QRLabel406", "NUME_MAMA_EA", 413, 483, 72, 19, 12});
    add(p, {"QRLabel398", "PRENUME_MAMA_EL", 153, 510, 72, 19, 12});
    add(p, {"QRLabel404", "PRENUME_MAMA_EA", 413, 510, 72, 19, 12});
    add(p, {"QRLabel407", "INCHEIAT_DATA", 20, 548, 139, 18, 11});
    add(p, {"JudElibCasat", "INCHEIAT_JUD", 387, 548, 310, 18, 10, false, true});
    add(p, {"QRLabel408", "ACT_NR", 167, 564, 41, 18, 11});
    add(p, {"DataElibCasat", "ACT_DATA", 387, 564, 73, 18, 11});
    add(p, {"QRLabel410", "INREG_LOC", 187, 597, 59, 18, 11});
    add(p, {"JudCasat", "INREG_JUD", 480, 597, 217, 44, 10, false, true});
    add(p, {"CasMent", "MENTIUNI", 128, 648, 569, 145, 11, false, true});
    add(p, {"EliberatCasat", "ELIB", 93, 805, 118, 19, 12});
    addCells(p, "CND", "DATA_CIFRA", {528, 546, 564, 582, 600, 618, 637, 655}, 806, 10, 20, 12, true);

    // Two 13-cell rows, one per spouse, filled from separate columns.
    SpreadChars(p, a.text("MCNP").trimmed(), QStringLiteral("MCNP"));
    SpreadChars(p, a.text("FCNP").trimmed(), QStringLiteral("FCNP"));
    p.setText(QStringLiteral("QRLabel396"), a.text("MNUME"));
    setSize(p, "QRLabel396", rules::kMarriageName.sizeFor(a.text("MNUME")));
    p.setText(QStringLiteral("QRLabel383"), a.text("FNUME"));
    setSize(p, "QRLabel383", rules::kMarriageName.sizeFor(a.text("FNUME")));
    p.setText(QStringLiteral("QRLabel384"), a.text("MPRENUME"));
    p.setText(QStringLiteral("QRLabel385"), a.text("FPRENUME"));
    // Both first-name labels get the size computed from both names, so they always match.
    setSize(p, "QRLabel384", MarriageFirstNamesSize(a.text("MPRENUME"), a.text("FPRENUME")));
    setSize(p, "QRLabel385", MarriageFirstNamesSize(a.text("MPRENUME"), a.text("FPRENUME")));
    p.setText(QStringLiteral("QRLabel399"), number(int(a.number("MANUL"))));
    p.setText(QStringLiteral("LunaEl"), MonthName(int(a.number("MLUNA")), s.certDataMic));
    p.setText(QStringLiteral("QRLabel401"), twoDigits(int(a.number("MZIUA"))));
    p.setText(QStringLiteral("QRLabel386"), number(int(a.number("FANUL"))));
    p.setText(QStringLiteral("LunaEa"), MonthName(int(a.number("FLUNA")), s.certDataMic));
    p.setText(QStringLiteral("QRLabel388"), twoDigits(int(a.number("FZIUA"))));
    p.setText(QStringLiteral("QRLabel402"), a.text("MLOC"));
    setSize(p, "QRLabel402", rules::kMarriagePlaceHim.sizeFor(a.text("MLOC")));
    p.setText(QStringLiteral("QRLabel390"), a.text("FLOC"));
    setSize(p, "QRLabel390", rules::kMarriagePlaceHer.sizeFor(a.text("FLOC")));
    p.setText(QStringLiteral("CASMJud"), a.text("MJUD"));
    setSize(p, "CASMJud", rules::kMarriageCounty.sizeFor(a.text("MJUD")));
    p.setText(QStringLiteral("CASFJud"), a.text("FJUD"));
    setSize(p, "CASFJud", rules::kMarriageCounty.sizeFor(a.text("FJUD")));
    p.setText(QStringLiteral("QRLabel391"), a.text("MNUMEF"));
    setSize(p, "QRLabel391", rules::kMarriageName.sizeFor(a.text("MNUMEF")));
    p.setText(QStringLiteral("QRLabel392"), a.text("FNUMEF"));
    setSize(p, "QRLabel392", rules::kMarriageName.sizeFor(a.text("FNUMEF")));
    p.setText(QStringLiteral("QRLabel393"), a.text("MTATAN"));
    p.setText(QStringLiteral("QRLabel394"), a.text("FTATAN"));
    p.setText(QStringLiteral("QRLabel395"), a.text("MTATAP"));
    p.setText(QStringLiteral("QRLabel397"), a.text("FTATAP"));
    p.setText(QStringLiteral("QRLabel405"), a.text("MMAMAN"));
    p.setText(QStringLiteral("QRLabel406"), a.text("FMAMAN"));
    p.setText(QStringLiteral("QRLabel398"), a.text("MMAMAP"));
    p.setText(QStringLiteral("QRLabel404"), a.text("FMAMAP"));
    // Date and place share one label, separated by two spaces.
    const QString concluded = FormatDateLong(a.date("INCHDATA"), s.certDataMic);
    p.setText(QStringLiteral("QRLabel407"), concluded + QStringLiteral("  ") + a.text("INCHLOC"));
    p.setText(QStringLiteral("JudElibCasat"), a.text("INCHJUD"));
    setSize(p, "JudElibCasat", rules::kMarriageCounty.sizeFor(a.text("INCHJUD")));
    p.setText(QStringLiteral("QRLabel408"), number(a.number("NR")) + a.text("NRDET"));
    p.setText(QStringLiteral("DataElibCasat"), FormatDateLong(a.date("DINDATA"), s.certDataMic));
    p.setText(QStringLiteral("QRLabel410"), a.text("INRGLOC"));
    p.setText(QStringLiteral("JudCasat"), a.text("INRGJUD"));
    setSize(p, "JudCasat", rules::kMarriageCounty.sizeFor(a.text("INRGJUD")));
    p.setText(QStringLiteral("CasMent"), mentions);
    setIssuer(p, "EliberatCasat", s);
    SpreadDate(p, QStringLiteral("CND"), issueDate);
    return p;
}

LayoutPage DeathCertificateLayout(const QueryRow& a, const QString& mentions, const QDate& issueDate,
                                  const ListareSettings& s) {
    // The band height differs from the other two kinds, but the band width, bottom and right
    // margins are the same.
    LayoutPage p = certificatePage("CerifDecesL", 848, s.dec);
    addCells(p, "CNPD", "CNP_CIFRA", {408, 429, 451, 472, 495, 516, 538, 560, 583, 602, 625, 648, 669}, 171, 14, 29,
             18);
    add(p, {"QRLabel565", "NUME", 158, 218, 88, 23, 14});
    add(p, {"QRLabel566", "PRENUME", 158, 245, 144, 23, 14});
    add(p, {"QRLabel567", "SEX", 56, 276, 12, 19, 11});
    add(p, {"QRLabel568", "DEC_AN", 378, 279, 29, 18, 10, true});
    add(p, {"LunaDec", "DEC_LUNA", 493, 279, 15, 19, 10});
    add(p, {"QRLabel570", "DEC_ZI", 631, 279, 15, 19, 10, true});
    add(p, {"LocDN", "LOC1", 158, 308, 259, 37, 12, false, true});
    add(p, {"QRLabel572", "JUD1", 462, 308, 57, 19, 12});
    add(p, {"AdresaDN", "LOC2", 158, 342, 283, 43, 12, false, true});
    add(p, {"QRLabel553", "JUD2", 462, 345, 57, 19, 12});
    add(p, {"QRLabel554", "N_AN", 0, 408, 37, 19, 12});
    // This label is both fixed and centred.
    add(p, {"LunaDeces", "N_LUNA", 44, 408, 37, 19, 12, false, true, true});
    add(p, {"AnDeces", "N_ZI", 112, 408, 19, 19, 12});
    add(p, {"QRLabel557", "N_LOC", 158, 408, 66, 19, 12});
    add(p, {"QRLabel558", "N_JUD", 462, 408, 57, 19, 12});
    add(p, {"QRLabel573", "TATA_NUME", 273, 465, 88, 23, 14});
    add(p, {"QRLabel574", "TATA_PRENUME", 273, 491, 122, 23, 14});
    add(p, {"QRLabel575", "MAMA_NUME", 273, 518, 88, 23, 14});
    add(p, {"QRLabel576", "MAMA_PRENUME", 273, 542, 117, 23, 14});
    add(p, {"QRLabel577", "ACT_NR", 151, 566, 28, 19, 12});
    add(p, {"DataElibDeces", "ACT_DATA", 372, 566, 81, 19, 12});
    add(p, {"InregDeces", "INREG_LOC", 129, 596, 66, 19, 12});
    add(p, {"JudetDeces", "INREG_JUD", 452, 596, 57, 19, 12});
    add(p, {"DecMent", "MENTIUNI", 130, 640, 569, 145, 11, false, true});
    add(p, {"EliberatDeces", "ELIBERAT", 93, 818, 118, 19, 12});
    addCells(p, "DD", "DATA_CIFRA", {544, 559, 576, 593, 609, 628, 646, 664}, 816, 10, 19, 12);

    SpreadChars(p, a.text("CNP").trimmed(), QStringLiteral("CNPD"));
    p.setText(QStringLiteral("QRLabel565"), a.text("NUME"));
    p.setText(QStringLiteral("QRLabel566"), a.text("PRENUME"));
    p.setText(QStringLiteral("QRLabel567"), a.text("SEX").toUpper());
    p.setText(QStringLiteral("QRLabel568"), number(int(a.number("ANUL"))));
    p.setText(QStringLiteral("LunaDec"), MonthName(int(a.number("LUNA")), s.certDataMic));
    p.setText(QStringLiteral("QRLabel570"), twoDigits(int(a.number("ZIUA"))));
    p.setText(QStringLiteral("LocDN"), a.text("LOC"));
    setSize(p, "LocDN", rules::kDeathPlace.sizeFor(a.text("LOC")));
    p.setText(QStringLiteral("QRLabel572"), a.text("JUD"));
    QStringList domicile;
    // Only non-empty trimmed parts are kept. Both parts join as "A, B", one part stands alone, and
    // none gives an empty label.
    if (!a.text("DOMLOC").trimmed().isEmpty()) domicile << a.text("DOMLOC").trimmed();
    if (!a.text("ADRESA").trimmed().isEmpty()) domicile << a.text("ADRESA").trimmed();
    const QString address = domicile.join(QStringLiteral(", "));
    p.setText(QStringLiteral("AdresaDN"), address);
    setSize(p, "AdresaDN", rules::kDeathAddress.sizeFor(address));
    p.setText(QStringLiteral("QRLabel553"), a.text("DOMJUD"));
    // The date of death from its ddMMyyyy form: year, month and day boxes.
    if (a.date("DECDATA").isValid()) {
        // The date is parsed twice; with an invalid date, the three boxes keep whatever text they
        // held.
        const QString d = a.date("DECDATA").toString(QStringLiteral("ddMMyyyy"));
        // Characters 5–8 of the ddMMyyyy form.
        p.setText(QStringLiteral("QRLabel554"), d.mid(4, 4));
        p.setText(QStringLiteral("LunaDeces"), d.mid(2, 2));
        p.setText(QStringLiteral("AnDeces"), d.mid(0, 2));
    }
    p.setText(QStringLiteral("QRLabel557"), a.text("DECLOC"));
    p.setText(QStringLiteral("QRLabel558"), a.text("DECJUD"));
    p.setText(QStringLiteral("QRLabel573"), a.text("TNUME"));
    p.setText(QStringLiteral("QRLabel574"), a.text("TPRENUME"));
    p.setText(QStringLiteral("QRLabel575"), a.text("MNUME"));
    p.setText(QStringLiteral("QRLabel576"), a.text("MPRENUME"));
    // Only the number is shown here, without the detail used on the other two certificates.
    p.setText(QStringLiteral("QRLabel577"), number(a.number("NR")));
    p.setText(QStringLiteral("DataElibDeces"), FormatDateLong(a.date("DINDATA"), s.certDataMic));
    p.setText(QStringLiteral("InregDeces"), a.text("INRGLOC"));
    p.setText(QStringLiteral("JudetDeces"), a.text("INRGJUD"));
    p.setText(QStringLiteral("DecMent"), mentions);
    setIssuer(p, "EliberatDeces", s);
    // The issue date goes into DD1 to DD8 as yyyyMMdd.
    SpreadDate(p, QStringLiteral("DD"), issueDate);
    return p;
}

}  // namespace orvelin
