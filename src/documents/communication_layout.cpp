// The birth communication for the population records service: the whole form
// (frames, boxes, captions) and its data, on two pages printed on blank paper.
#include "documents/certificate_layouts.h"

#include "core/services.h"

namespace orvelin {

namespace {

const QString kTimes = QStringLiteral("Times New Roman");
constexpr int kCellWidth = 20;
constexpr int kCellHeight = 24;
constexpr int kMarkBox = 24;
constexpr int kRight = 676;  // where the writing lines of the form end

// Form only appends items to the page's item vector and never removes any, so the printed order is
// the order of the calls; it keeps a reference to the page, which must outlive it.
class Form {
public:
    explicit Form(LayoutPage& page) : page_(page) {}

    void caption(int x, int y, const QString& text, double points = 8, bool bold = false, bool italic = false) {
        LayoutItem item;
        item.text = text;
        item.x = x;
        item.y = y;
        item.font.points = points;
        item.font.bold = bold;
        item.font.italic = italic;
        page_.items.push_back(item);
    }
    void frame(int x, int y, int width, int height) {
        LayoutItem item;
        item.kind = LayoutItem::Frame;
        item.x = x;
        item.y = y;
        item.width = width;
        item.height = height;
        page_.items.push_back(item);
    }
    void line(int x1, int y1, int x2, int y2) {
        LayoutItem item;
        item.kind = LayoutItem::Line;
        item.x = x1;
        item.y = y1;
        item.width = x2 - x1;
        item.height = y2 - y1;
        page_.items.push_back(item);
    }
    // A data label: Times New Roman, 14 points bold unless told.
    LayoutItem& data(const QString& name, int x, int y, double points = 14, bool bold = true) {
        LayoutItem item;
        item.name = name;
        item.x = x;
        item.y = y;
        item.width = 20;
        item.height = 21;
        item.font.family = kTimes;
        item.font.points = points;
        item.font.bold = bold;
        page_.items.push_back(item);
        return page_.items.back();
    }
    // A data label on a writing line that runs to the right edge of the form.
    void field(const QString& name, int x, int y, double points = 14, bool bold = true) {
        data(name, x, y, points, bold);
        // The writing line sits 22 pixels below the label's top, just under its 21-pixel box, and
        // always ends at kRight, whatever x the label starts at.
        line(x, y + 22, kRight, y + 22);
    }
    // A box that holds one character, centred.
    void box(const QString& name, int x, int y, int width, int height, double points) {
        // The frame is appended before the label, so the reference that data returns is the last
        // element and stays valid while the next lines resize it. Adding another item first would
        // leave it dangling.
        frame(x, y, width, height);
        LayoutItem& item = data(name, x, y, points);
        item.width = width;
        item.height = height;
        // Fixed keeps the box at the cell's size, so the character is centred in the cell instead
        // of growing to the right of it.
        item.rule = LayoutItem::Fixed;
        item.centred = true;
    }
    // A row of digit boxes named prefix + 1 .. prefix + count.
    void cells(const QString& prefix, int x, int y, int count) {
        // The boxes touch without a gap: 13 cells at x = 200 cover 200 to 460, and the names run
        // from 1, not 0, matching SpreadChars.
        for (int i = 0; i < count; ++i)
            box(prefix + QString::number(i + 1), x + i * kCellWidth, y, kCellWidth, kCellHeight, 14);
    }
    // Eight date boxes with the year, month and day captions under them.
    void dateCells(const QString& prefix, int x, int y) {
        cells(prefix, x, y, 8);
        // Each caption sits 8 pixels left of a group's centre: the year cells 1 to 4 span 0 to 80,
        // so the caption goes at 32; the month cells span 80 to 120 (caption at 92); the day cells
        // span 120 to 160 (caption at 132).
        caption(x + 2 * kCellWidth - 8, y + kCellHeight + 1, QStringLiteral("anul"), 7);
        caption(x + 5 * kCellWidth - 8, y + kCellHeight + 1, QStringLiteral("luna"), 7);
        caption(x + 7 * kCellWidth - 8, y + kCellHeight + 1, QStringLiteral("ziua"), 7);
    }
    // A caption followed by the box where an X marks the choice.
    void choice(const QString& text, int x, int y, int boxX, const QString& name, double points = 18) {
        // The caption drops 6 pixels so that its 8-point text lines up with the middle of the
        // taller box beside it.
        caption(x, y + 6, text);
        box(name, boxX, y, kMarkBox, kMarkBox, points);
    }

private:
    LayoutPage& page_;
};

LayoutPage communicationPage(const char* name, int bandHeight) {
    LayoutPage page;
    page.name = QLatin1String(name);
    // 684 pixels is the band's width for both pages. The frames drawn at width 684 span it
    // exactly, while the writing lines stop at kRight, 8 pixels short.
    page.bandWidth = 684;
    page.bandHeight = bandHeight;
    page.topMm = 15;
    page.leftMm = 15;
    page.bottomMm = 12;
    page.rightMm = 14;
    return page;
}

LayoutPage firstPage() {
    LayoutPage page = communicationPage("Pag1Com", 1046);
    Form f(page);

    f.caption(0, 0, QStringLiteral("Judetul / Sectorul"));
    f.data(QStringLiteral("QRLabel34"), 0, 13);
    f.line(0, 35, 260, 35);
    f.caption(0, 44, QStringLiteral("Comuna/Orasul/Municipiul"));
    f.data(QStringLiteral("QRLabel35"), 0, 57);
    f.line(0, 79, 260, 79);

    f.caption(290, 4, QStringLiteral("COMUNICARE"), 18, true);
    f.caption(290, 34, QStringLiteral("DE NASTERE*)"), 14, true);
    f.caption(290, 64, QStringLiteral("Confidential dupa completare"), 8, false, true);
    f.frame(540, 0, 144, 80);
    f.caption(556, 6, QStringLiteral("PENTRU"), 11, true);
    f.caption(556, 30, QStringLiteral("EVIDENTA"), 11, true);
    f.caption(556, 54, QStringLiteral("POPULATIEI"), 11, true);

    f.frame(0, 104, 684, 84);
    f.caption(8, 110, QStringLiteral("Locul si data inregistrarii nasterii"), 9, true);
    f.caption(8, 142, QStringLiteral("Data inregistrarii"));
    f.dateCells(QStringLiteral("d1"), 130, 136);
    f.caption(340, 142, QStringLiteral("Actul nr."));
    f.cells(QStringLiteral("n1"), 400, 136, 5);
    f.data(QStringLiteral("CNLit"), 506, 139, 12, false);

    // The child's section is laid out downward from top. Each y step is the height of one row, and
    // the frame around the section is drawn only at the end, once its bottom is known.
    const int top = 214;
    f.caption(8, top + 6, QStringLiteral("DATE REFERITOARE LA COPIL"), 10, true);
    f.line(0, top + 26, 684, top + 26);
    int y = top + 42;
    f.caption(8, y + 6, QStringLiteral("1. Cod numeric personal"));
    f.cells(QStringLiteral("c1"), 200, y, 13);
    y += 48;
    f.caption(8, y + 6, QStringLiteral("2. Numele de familie"));
    f.field(QStringLiteral("QRLabel83"), 200, y);
    y += 46;
    f.caption(8, y + 6, QStringLiteral("3. Prenumele"));
    f.field(QStringLiteral("QRLabel85"), 200, y);
    y += 48;
    f.caption(8, y + 6, QStringLiteral("4. Sexul"));
    f.choice(QStringLiteral("Masculin M"), 200, y, 270, QStringLiteral("QRLabel88"));
    f.choice(QStringLiteral("Feminin F"), 330, y, 395, QStringLiteral("QRLabel68"));
    y += 48;
    f.caption(8, y + 6, QStringLiteral("5. Data nasterii"));
    f.dateCells(QStringLiteral("nc1"), 200, y);
    y += 56;
    f.caption(8, y + 6, QStringLiteral("6. Cetatenia"));
    f.choice(QStringLiteral("Romana 10"), 200, y, 262, QStringLiteral("QRLabel105"));
    f.caption(310, y + 6, QStringLiteral("Alta si anume"));
    f.field(QStringLiteral("QRLabel107"), 380, y + 2, 12);
    y += 46;
    f.caption(8, y + 6, QStringLiteral("7. Nationalitatea"));
    f.choice(QStringLiteral("Romana 10"), 200, y, 262, QStringLiteral("QRLabel110"));
    f.caption(310, y + 6, QStringLiteral("Alta si anume"));
    f.field(QStringLiteral("QRLabel112"), 380, y + 2, 12);
    y += 46;
    f.caption(8, y + 6, QStringLiteral("8. Religia"));
    // Religion gets only a writing line and no data label, so that row always prints blank.
    f.line(200, y + 22, kRight, y + 22);
    y += 50;
    f.caption(8, y + 10, QStringLiteral("9. Locul nasterii"));
    f.caption(200, y - 4, QStringLiteral("Judetul/Sectorul/Tara"), 7);
    f.field(QStringLiteral("QRLabel115"), 200, y + 7, 12);
    f.caption(200, y + 38, QStringLiteral("Localitatea"), 7);
    f.field(QStringLiteral("QRLabel118"), 200, y + 49, 12);
    y += 98;
    f.caption(8, y + 10, QStringLiteral("10. Certificat de nastere"));
    f.caption(200, y - 4, QStringLiteral("Seria, Numarul/Data - Locul eliberarii"), 7);
    f.field(QStringLiteral("QRLabel121"), 200, y + 7, 12);
    // Tracing the steps from y = 256 gives y = 742 for the certificate row, so bottom is 788 and
    // the frame is 574 pixels high.
    const int bottom = y + 46;
    f.frame(0, top, 684, bottom - top);

    y = bottom + 22;
    f.caption(0, y, QStringLiteral("*)  Nu tine loc de certificat de nastere"), 8, true);
    y += 30;
    f.caption(0, y, QStringLiteral("Instructiuni de completare:"), 8, true);
    const char* const instructions[] = {
        "- datele se completeaza cu majuscule, citet, fara prescurtari si fara stersaturi;",
        "- in casutele de alegere se inscrie X;",
        "- datele calendaristice se inscriu in ordinea: anul, luna, ziua;",
        "- rubricile pentru care nu exista date se bareaza cu o linie;",
        "- comunicarea se transmite serviciului de evidenta a persoanelor in cel mult 10 zile de la inregistrare.",
    };
    // Each instruction line goes 16 pixels below the one before, starting 16 pixels under the
    // heading.
    for (const char* text : instructions) {
        y += 16;
        f.caption(8, y, QString::fromUtf8(text), 8);
    }
    return page;
}

// The parents' blocks of the second page: personal code, names, birth date and
// the first names of their own parents.
void parentBlock(Form& f, int top, const QString& heading, const QString& cnp, const QString& surname,
                 const QString& firstNames, const QString& birth, const QString& fatherOf, const QString& motherOf) {
    // The block is 236 pixels high whatever its rows. The second block at top 250 leaves a
    // 14-pixel gap, and it ends at 486, before the domicile frame at 500.
    f.frame(0, top, 684, 236);
    f.caption(8, top + 6, heading, 10, true);
    f.line(0, top + 26, 684, top + 26);
    int y = top + 38;
    f.caption(8, y + 6, QStringLiteral("1. Cod numeric personal"));
    // cnp and birth are prefixes, not label names: the cells become cnp + 1 .. cnp + 13, and the
    // date boxes birth + 1 .. birth + 8.
    f.cells(cnp, 200, y, 13);
    y += 38;
    f.caption(8, y + 6, QStringLiteral("2. Numele de familie"));
    f.field(surname, 200, y);
    y += 36;
    f.caption(8, y + 6, QStringLiteral("3. Prenumele"));
    f.field(firstNames, 200, y);
    y += 38;
    f.caption(8, y + 6, QStringLiteral("4. Data nasterii"));
    f.dateCells(birth, 200, y);
    y += 48;
    f.caption(8, y + 6, QStringLiteral("5. Prenumele parintilor"));
    f.caption(200, y + 6, QStringLiteral("tatal"));
    f.data(fatherOf, 236, y);
    f.line(236, y + 22, 430, y + 22);
    f.caption(446, y + 6, QStringLiteral("mama"));
    f.data(motherOf, 484, y);
    f.line(484, y + 22, kRight, y + 22);
}

LayoutPage secondPage() {
    LayoutPage page = communicationPage("Pag2Com", 1036);
    Form f(page);

    // The label names and prefixes given here are the ones BirthCommunicationLayout fills, so a
    // change on either side must be made on both.
    parentBlock(f, 0, QStringLiteral("DATE REFERITOARE LA TATA"), QStringLiteral("cn2"), QStringLiteral("QRLabel158"),
                QStringLiteral("QRLabel160"), QStringLiteral("d2"), QStringLiteral("QRLabel163"),
                QStringLiteral("QRLabel165"));
    parentBlock(f, 250, QStringLiteral("DATE REFERITOARE LA MAMA"), QStringLiteral("d2c"),
                QStringLiteral("QRLabel195"), QStringLiteral("QRLabel197"), QStringLiteral("an2"),
                QStringLiteral("QRLabel248"), QStringLiteral("QRLabel247"));

    int top = 500;
    f.frame(0, top, 684, 196);
    f.caption(8, top + 8, QStringLiteral("Domiciliul"), 8, true);
    f.caption(8, top + 21, QStringLiteral("inscris in actul"), 8, true);
    f.caption(8, top + 34, QStringLiteral("de identitate al:"), 8, true);
    // The five mark boxes are named caz0 to caz4 so that the act's CAZ number picks the box to
    // mark directly.
    f.choice(QStringLiteral("ambilor parinti"), 112, top + 14, 190, QStringLiteral("caz0"), 16);
    f.choice(QStringLiteral("mamei"), 230, top + 14, 266, QStringLiteral("caz1"), 16);
    f.choice(QStringLiteral("tatalui"), 306, top + 14, 346, QStringLiteral("caz2"), 16);
    f.choice(QStringLiteral("tutorelui"), 386, top + 14, 438, QStringLiteral("caz3"), 16);
    f.line(482, top, 482, top + 56);
    f.caption(492, top + 4, QStringLiteral("Domiciliul"), 7, true);
    f.caption(492, top + 16, QStringLiteral("copilului"), 7, true);
    f.caption(492, top + 28, QStringLiteral("la unitatea"), 7, true);
    f.caption(492, top + 40, QStringLiteral("de ocrotire"), 7, true);
    f.box(QStringLiteral("caz4"), 580, top + 14, kMarkBox, kMarkBox, 16);
    f.line(0, top + 56, 684, top + 56);

    // The address: three rows of entries, each a small caption over its value and
    // the writing line under it, which runs from x to `right`.
    struct AddressEntry {
        int row;
        const char* caption;
        const char* name;
        int x, right;
    };
    static constexpr AddressEntry address[] = {
        {0, "Judetul/Sectorul", "QRLabel215", 8, 280}, {0, "Localitatea", "QRLabel217", 300, kRight},
        {1, "Strada", "QRLabel226", 8, 400},           {1, "Nr.", "QRLabel228", 420, 530},
        {1, "Litera", "QRLabel229", 550, kRight},      {2, "Bloc", "QRLabel249", 8, 230},
        {2, "Scara", "QRLabel251", 250, 360},          {2, "Etaj", "QRLabel253", 380, 480},
        {2, "Apartament", "QRLabel255", 500, kRight},
    };
    for (const AddressEntry& e : address) {
        // Rows are 42 pixels apart from top + 62: row 0 at 562, row 1 at 604, row 2 at 646. The
        // last writing line falls at 679, inside the frame that ends at 696.
        const int y = top + 62 + 42 * e.row;
        f.caption(e.x, y, QString::fromLatin1(e.caption), 7);
        f.data(QString::fromLatin1(e.name), e.x, y + 11);
        f.line(e.x, y + 33, e.right, y + 33);
    }

    // The tutor's frame runs from 712 to 840, and the mentions row at 856 begins below it.
    top = 712;
    f.frame(0, top, 684, 128);
    f.caption(8, top + 6, QStringLiteral("DATE REFERITOARE LA TUTORE"), 10, true);
    f.line(0, top + 26, 684, top + 26);
    int y = top + 34;
    f.caption(8, y + 6, QStringLiteral("1. Cod numeric personal"));
    f.cells(QStringLiteral("cn23"), 200, y, 13);
    y += 32;
    f.caption(8, y + 6, QStringLiteral("2. Numele de familie"));
    f.field(QStringLiteral("QRLabel287"), 200, y);
    y += 30;
    f.caption(8, y + 6, QStringLiteral("3. Prenumele"));
    f.field(QStringLiteral("QRLabel288"), 200, y);

    y = 856;
    f.caption(0, y + 4, QStringLiteral("MENTIUNI:**)"), 9, true);
    f.data(QStringLiteral("QRLabel295"), 100, y + 2, 12, false);
    f.line(100, y + 22, 684, y + 22);
    f.line(0, y + 46, 684, y + 46);

    y = 926;
    f.caption(220, y + 10, QStringLiteral("L.S."), 9, true);
    f.caption(400, y, QStringLiteral("Ofiterul de stare civila,"), 9, true);
    f.caption(400, y + 16, QStringLiteral("(numele, prenumele si semnatura)"), 7);
    f.line(400, y + 48, kRight, y + 48);

    // The footnote at 990 is the last item, so it must stay within the band height of 1036.
    f.caption(0, 990,
              QStringLiteral("**) Se inscriu seria si numarul actului de identitate al mamei si alte date privind "
                             "nasterea copilului."),
              7);
    return page;
}

QString withFormerName(const QString& name, const QString& former) {
    // An example: "POPESCU" with former name "IONESCU" gives "POPESCU (IONESCU)". A former name of
    // only blanks is ignored, but a real one is printed untrimmed.
    return former.trimmed().isEmpty() ? name : name + QStringLiteral(" (") + former + u')';
}

// A parent's birth date prints only when it is a real date: days counted from
// 30.12.1899 above 3000 (after 18.03.1908); an empty date gives none.
QDate realBirthDate(const QDate& date) { return date.isValid() && DayNumber(date) > 3000 ? date : QDate(); }

// Citizenship and nationality: the Romanian box, or the text in "Alta si anume".
void romanianOrOther(LayoutPage& p, const QString& value, const char* box, const char* other) {
    // Only a six-character value beginning with ROM marks the box: "ROMANA" gives an X, while
    // "ROMANIA" (seven characters) goes to the other label as text. Each call clears one of the
    // two labels so that only one prints.
    const bool romanian = value.size() == 6 && value.startsWith(QLatin1String("ROM"));
    p.setText(QLatin1String(box), romanian ? QStringLiteral("X") : QString());
    p.setText(QLatin1String(other), romanian ? QString() : value);
}

}  // namespace

// Both pages are first built with empty labels, then filled by name through setText, so a name
// missing from the layout is silently skipped.
std::vector<LayoutPage> BirthCommunicationLayout(const QueryRow& a, const std::optional<CertificateRow>& certificate,
                                                 const ListareSettings& s) {
    LayoutPage p1 = firstPage();
    // The county and locality at the head of the form come from the office's settings, not from
    // the act.
    p1.setText(QStringLiteral("QRLabel34"), s.judet);
    p1.setText(QStringLiteral("QRLabel35"), s.comuna);
    SpreadDate(p1, QStringLiteral("d1"), a.date("DINDATA"));
    // The act number is padded with zeros to five digits, so 42 becomes "00042" and fills n1 to
    // n5.
    SpreadChars(p1, QStringLiteral("%1").arg(a.number("NR"), 5, 10, QLatin1Char('0')), QStringLiteral("n1"));
    const QString letter = a.text("NRDET").trimmed();
    // A non-empty letter is printed after the number as "/A"; with no letter the label stays
    // empty.
    p1.setText(QStringLiteral("CNLit"), letter.isEmpty() ? QString() : u'/' + letter);
    // A child with no personal code spreads 13 blanks, which clears all the c1 boxes.
    SpreadChars(p1, a.text("CCNP").trimmed(), QStringLiteral("c1"));
    p1.setText(QStringLiteral("QRLabel83"), a.text("CNUME"));
    p1.setText(QStringLiteral("QRLabel85"), a.text("CPRENUME"));
    // Any sex not starting with F, including an empty one, marks the male box.
    const bool female = a.text("CSEX").startsWith(u'F');
    p1.setText(QStringLiteral("QRLabel88"), female ? QString() : QStringLiteral("X"));
    p1.setText(QStringLiteral("QRLabel68"), female ? QStringLiteral("X") : QString());
    // The birth date is built from three number fields. An impossible combination, such as month
    // 0, gives an invalid QDate.
    SpreadDate(p1, QStringLiteral("nc1"), QDate(int(a.number("CANUL")), int(a.number("CLUNA")), int(a.number("CZIUA"))));
    romanianOrOther(p1, a.text("CCETAT"), "QRLabel105", "QRLabel107");
    romanianOrOther(p1, a.text("CNATION"), "QRLabel110", "QRLabel112");
    const QString country = a.text("CTARA").toUpper();
    // The county alone is printed when the country begins with ROM or repeats the county.
    // Otherwise the uppercased country is appended, so county "Paris" with country "Franta" prints
    // "Paris FRANTA".
    const QString place = country.startsWith(QLatin1String("ROM")) || country == a.text("CJUD").toUpper()
                              ? a.text("CJUD")
                              : a.text("CJUD") + u' ' + country;
    p1.setText(QStringLiteral("QRLabel115"), place);
    // The label always exists because firstPage creates it. Its size falls from 12 to 10 points
    // once the text reaches 36 characters.
    p1.find(QStringLiteral("QRLabel115"))->font.points = rules::kCommunicationCounty.sizeFor(place);
    p1.setText(QStringLiteral("QRLabel118"), a.text("CLOC"));
    // The certificate line is filled only when the last certificate has a series. It reads as
    // series, number, " / ", the date as dd.MM.yyyy, " - " and the office's locality.
    if (certificate && !certificate->certifs.isEmpty())
        p1.setText(QStringLiteral("QRLabel121"), certificate->certifs + u' ' + QString::number(certificate->certifnr) +
                                                     QStringLiteral(" / ") +
                                                     certificate->certifdata.toString(QStringLiteral("dd.MM.yyyy")) +
                                                     QStringLiteral(" - ") + s.comuna);

    LayoutPage p2 = secondPage();
    SpreadChars(p2, a.text("TCNP").trimmed(), QStringLiteral("cn2"));
    p2.setText(QStringLiteral("QRLabel158"), withFormerName(a.text("TNUME"), a.text("NUMEANTT")));
    p2.setText(QStringLiteral("QRLabel160"), a.text("TPRENUME"));
    // The father's birth date prints only when his first names are filled in and the date passes
    // realBirthDate; otherwise the d2 boxes get blanks.
    SpreadDate(p2, QStringLiteral("d2"), a.text("TPRENUME").trimmed().isEmpty() ? QDate() : realBirthDate(a.date("TDATAN")));
    p2.setText(QStringLiteral("QRLabel163"), a.text("TTATA"));
    p2.setText(QStringLiteral("QRLabel165"), a.text("TMAMA"));
    SpreadChars(p2, a.text("MCNP").trimmed(), QStringLiteral("d2c"));
    p2.setText(QStringLiteral("QRLabel195"), withFormerName(a.text("MNUME"), a.text("NUMEANTM")));
    p2.setText(QStringLiteral("QRLabel197"), a.text("MPRENUME"));
    SpreadDate(p2, QStringLiteral("an2"), realBirthDate(a.date("MDATAN")));
    p2.setText(QStringLiteral("QRLabel248"), a.text("MTATA"));
    p2.setText(QStringLiteral("QRLabel247"), a.text("MMAMA"));
    // A CAZ of 0 to 4 marks one of the five domicile boxes. Any other value names no label, so
    // nothing is marked.
    p2.setText(QStringLiteral("caz") + QString::number(int(a.number("CAZ"))), QStringLiteral("X"));
    p2.setText(QStringLiteral("QRLabel215"), a.text("DJUD"));
    p2.setText(QStringLiteral("QRLabel217"), a.text("DLOC"));
    p2.setText(QStringLiteral("QRLabel226"), a.text("DSTR"));
    p2.setText(QStringLiteral("QRLabel228"), a.text("DNR"));
    p2.setText(QStringLiteral("QRLabel229"), a.text("DLITERA"));
    p2.setText(QStringLiteral("QRLabel249"), a.text("DBL"));
    p2.setText(QStringLiteral("QRLabel251"), a.text("DSC"));
    p2.setText(QStringLiteral("QRLabel253"), a.text("DET"));
    p2.setText(QStringLiteral("QRLabel255"), a.text("DAP"));
    // Without this check an empty tutor code would be spread as 13 blanks; with it the cn23 boxes
    // keep their empty text.
    if (!a.text("DCNP").trimmed().isEmpty()) SpreadChars(p2, a.text("DCNP").trimmed(), QStringLiteral("cn23"));
    p2.setText(QStringLiteral("QRLabel287"), a.text("DNUME"));
    p2.setText(QStringLiteral("QRLabel288"), a.text("DPRENUME"));
    const QString id = a.text("BICI").trimmed();
    // The "; " separator is always printed, even when there is no identity card number to follow
    // it.
    p2.setText(QStringLiteral("QRLabel295"),
               a.text("CMENTIUNE") + QStringLiteral("; ") + (id.isEmpty() ? QString() : QStringLiteral("C.I. ") + id));
    // The first page comes first, matching the order of LComunPag1.
    return {p1, p2};
}

}  // namespace orvelin
