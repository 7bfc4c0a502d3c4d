// Certificates on the pre-printed forms and the birth communication: the font
// sizes that follow the text length, the digit boxes, the mentions box, the field
// positions kept in the settings file, the pages a communication prints, and
// where the fields land on paper (a printed PDF read back with pdftotext).
#include "core/services.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/tables.h"
#include "core/gui/scripted_ui.h"
#include "core/workspace.h"
#include "documents/certificate_layouts.h"
#include "documents/gui/listare.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>

using namespace orvelin;


namespace {

// This is the same one-time QApplication setup as in the index tests; argc and argv stay static
// because QApplication keeps references to them.
void ensureApplication() {
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "documents_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

QDate d(int y, int m, int day) { return QDate(y, m, day); }

// An act's row as a register window hands it to the layouts, set field by field.
class Act {
public:
    // The single row is made here, so put always writes into rows_.rows[0].
    Act() { rows_.rows.emplace_back(); }
    // Texts go through TextValue, dates through DateValue, and integers are stored as 64-bit dbase
    // values; the int overload forwards to the qint64 one.
    Act& set(const char* field, const QString& v) { return put(field, TextValue(v)); }
    Act& set(const char* field, const char* v) { return put(field, TextValue(QString::fromUtf8(v))); }
    Act& set(const char* field, qint64 v) { return put(field, dbase::Value(std::int64_t(v))); }
    Act& set(const char* field, int v) { return set(field, qint64(v)); }
    Act& set(const char* field, const QDate& v) { return put(field, DateValue(v)); }
    // The layouts read the act through QueryRow, as row 0 of rows_ together with its column names.
    operator QueryRow() const { return QueryRow(rows_, 0); }

private:
    // Setting a field again replaces its value. A new field appends its column name and its value
    // together, so columns and row 0 keep the same length.
    Act& put(const char* field, const dbase::Value& v) {
        for (std::size_t c = 0; c < rows_.columns.size(); ++c)
            if (rows_.columns[c] == field) {
                rows_.rows[0][c] = v;
                return *this;
            }
        rows_.columns.emplace_back(field);
        rows_.rows[0].push_back(v);
        return *this;
    }
    dbase::Rows rows_;
};

// Texts compared as std::string, which the test framework prints readably.
std::string str(const QString& s) { return s.toStdString(); }

// ---------------------------------------------------------------- length rules

TEST(ListareLayoutTest, FontSizeFollowsTextLength) {
    const ListareSettings s;
    // birth, marriage and death turn a setter into a builder. The builder makes a fresh act with
    // only that field set and lays out the certificate with default settings and empty other
    // arguments.
    auto birth = [&](std::function<void(Act&, const QString&)> set) {
        return [=](const QString& t) {
            Act a;
            set(a, t);
            return BirthCertificateLayout(a, {}, {}, s);
        };
    };
    auto marriage = [&](std::function<void(Act&, const QString&)> set) {
        return [=](const QString& t) {
            Act a;
            set(a, t);
            return MarriageCertificateLayout(a, {}, {}, s);
        };
    };
    auto death = [&](std::function<void(Act&, const QString&)> set) {
        return [=](const QString& t) {
            Act a;
            set(a, t);
            return DeathCertificateLayout(a, {}, {}, s);
        };
    };
    // With CTARA set to ROMANIA, QRLabel115 holds the county alone, so its length is exactly the
    // typed text's length.
    auto communication = [&](const QString& t) {
        Act a;
        a.set("CJUD", t);
        a.set("CTARA", "ROMANIA");
        return BirthCommunicationLayout(a, std::nullopt, s)[0];
    };
    const auto loc = birth([](Act& a, const QString& t) { a.set("CLOC", t); });
    const auto jud = birth([](Act& a, const QString& t) { a.set("CJUD", t); });
    const auto nameHim = marriage([](Act& a, const QString& t) { a.set("MNUME", t); });
    const auto newNameHer = marriage([](Act& a, const QString& t) { a.set("FNUMEF", t); });
    const auto placeHim = marriage([](Act& a, const QString& t) { a.set("MLOC", t); });
    const auto placeHer = marriage([](Act& a, const QString& t) { a.set("FLOC", t); });
    const auto countyHer = marriage([](Act& a, const QString& t) { a.set("FJUD", t); });
    const auto concludedIn = marriage([](Act& a, const QString& t) { a.set("INCHJUD", t); });
    const auto registeredIn = marriage([](Act& a, const QString& t) { a.set("INRGJUD", t); });
    const auto deathPlace = death([](Act& a, const QString& t) { a.set("LOC", t); });
    const auto address = death([](Act& a, const QString& t) { a.set("ADRESA", t); });

    struct Case {
        std::function<LayoutPage(const QString&)> build;
        const char* label;
        int length;
        double points;
    };
    const std::vector<Case> cases = {
        {loc, "QRLabel41", 13, 16},          {loc, "QRLabel41", 14, 11},
        {jud, "CNasJud", 13, 16},            {jud, "CNasJud", 14, 11},
        {jud, "CNasJud", 32, 11},            {jud, "CNasJud", 33, 9},
        {nameHim, "QRLabel396", 22, 14},     {nameHim, "QRLabel396", 23, 11},
        {newNameHer, "QRLabel392", 22, 14},  {newNameHer, "QRLabel392", 23, 11},
        {placeHim, "QRLabel402", 16, 10},    {placeHim, "QRLabel402", 17, 8},
        {placeHer, "QRLabel390", 15, 10},    {placeHer, "QRLabel390", 16, 8},
        {countyHer, "CASFJud", 17, 10},      {countyHer, "CASFJud", 18, 8},
        {concludedIn, "JudElibCasat", 17, 10}, {concludedIn, "JudElibCasat", 18, 8},
        {registeredIn, "JudCasat", 17, 10},  {registeredIn, "JudCasat", 18, 8},
        {deathPlace, "LocDN", 20, 12},       {deathPlace, "LocDN", 21, 10},
        {address, "AdresaDN", 30, 12},       {address, "AdresaDN", 31, 9},
        {communication, "QRLabel115", 35, 12}, {communication, "QRLabel115", 36, 10},
    };
    // A domicile without a street prints its locality alone.
    EXPECT_EQ(str(DeathCertificateLayout(Act().set("DOMLOC", "CAREI").set("ADRESA", " "), {}, {}, s).text("AdresaDN")),
              "CAREI");
    // When there is a street, the locality comes first and the street follows after ", ".
    EXPECT_EQ(str(DeathCertificateLayout(Act().set("DOMLOC", "CAREI").set("ADRESA", "STR. MICA 2"), {}, {}, s)
                      .text("AdresaDN")),
              "CAREI, STR. MICA 2");
    for (const auto& c : cases) {
        // The text is exactly the stated number of letters. Each pair of cases sits one character
        // apart, so the size must drop just past the length: CLOC with 13 letters prints at 16
        // points and with 14 at 11. CJUD steps twice, staying at 11 up to 32 letters and using 9
        // from 33.
        const LayoutPage page = c.build(QString(c.length, u'A'));
        const LayoutItem* item = page.find(c.label);
        ASSERT_NE(item, nullptr) << c.label;
        // The whole text is kept at every length; only the font shrinks.
        EXPECT_EQ(item->text.size(), c.length) << c.label;
        EXPECT_EQ(item->font.points, c.points) << c.label << " with " << c.length << " characters";
    }

    // The two first names of the marriage certificate share one size.
    struct Names {
        int his, hers;
        double points;
    };
    // The longer of the two first names decides both sizes: 16 letters each keep 14 points, 17 on
    // either side brings both to 11, and two empty names keep 14.
    for (const Names& n : {Names{16, 16, 14}, Names{17, 3, 11}, Names{3, 17, 11}, Names{0, 0, 14}}) {
        Act a;
        a.set("MPRENUME", QString(n.his, u'M'));
        a.set("FPRENUME", QString(n.hers, u'F'));
        const LayoutPage page = MarriageCertificateLayout(a, {}, {}, s);
        EXPECT_EQ(page.find("QRLabel384")->font.points, n.points) << n.his << "/" << n.hers;
        EXPECT_EQ(page.find("QRLabel385")->font.points, n.points) << n.his << "/" << n.hers;
    }
}

// ---------------------------------------------------------------- digit boxes

// A page with the boxes of the communication's father and tutor codes, whose
// names share a prefix (cn2 + 3 is a father's box, cn23 + 1 a tutor's).
LayoutPage boxes() {
    // The boxes are cn21..cn213, cn231..cn2313 and d11..d18, and all of them start without text.
    LayoutPage p;
    for (const char* prefix : {"cn2", "cn23", "d1"})
        for (int i = 1; i <= (QString(prefix) == "d1" ? 8 : 13); ++i) {
            LayoutItem item;
            item.name = QString(prefix) + QString::number(i);
            p.items.push_back(item);
        }
    return p;
}

// Joins the texts of the boxes prefix1..prefixcount with '|'. A box that was never written reads
// empty, so "A||" and "A| |" tell an untouched box from a blanked one.
QString boxTexts(const LayoutPage& p, const QString& prefix, int count) {
    QStringList t;
    for (int i = 1; i <= count; ++i) t << p.text(prefix + QString::number(i));
    return t.join(u'|');
}

TEST(ListareLayoutTest, SpreadCharsAndSpreadDate) {
    struct Case {
        const char* what;
        std::function<void(LayoutPage&)> spread;
        const char* prefix;
        int count;
        QString expected;
    };
    // An empty text or a null date writes a space into every box, while a shorter text leaves the
    // boxes past its end untouched. Characters 14 and 15 of a 15-character text have no cn214 or
    // cn215 and are dropped. Filling cn2 leaves cn231..cn2313 alone, because cn2 plus 13 is cn213,
    // not a tutor's box.
    const std::vector<Case> cases = {
        {"one character per box", [](LayoutPage& p) { SpreadChars(p, "1960312245678", "cn2"); }, "cn2", 13,
         "1|9|6|0|3|1|2|2|4|5|6|7|8"},
        {"a shorter text leaves the other boxes alone", [](LayoutPage& p) { SpreadChars(p, "AB", "cn2"); }, "cn2", 13,
         "A|B|||||||||||"},
        {"an empty text blanks thirteen boxes", [](LayoutPage& p) { SpreadChars(p, "", "cn2"); }, "cn2", 13,
         " | | | | | | | | | | | | "},
        {"characters without a box are skipped", [](LayoutPage& p) { SpreadChars(p, "123456789012345", "cn2"); },
         "cn2", 13, "1|2|3|4|5|6|7|8|9|0|1|2|3"},
        {"a prefix does not reach the boxes of a longer one",
         [](LayoutPage& p) { SpreadChars(p, "9999999999999", "cn2"); }, "cn23", 13, "||||||||||||"},
        {"a date as year, month, day", [](LayoutPage& p) { SpreadDate(p, "d1", d(2009, 3, 5)); }, "d1", 8,
         "2|0|0|9|0|3|0|5"},
        {"no date blanks eight boxes", [](LayoutPage& p) { SpreadDate(p, "d1", QDate()); }, "d1", 8,
         " | | | | | | | "},
    };
    // Each case starts from a fresh page, so no box keeps text from an earlier case.
    for (const auto& c : cases) {
        LayoutPage p = boxes();
        c.spread(p);
        EXPECT_EQ(str(boxTexts(p, c.prefix, c.count)), str(c.expected)) << c.what;
    }
}

// ---------------------------------------------------------------- mentions

ActMention mention(const QString& one, const QString& two = {}, const QString& three = {}, QDate date = {}) {
    return {date, one, two, three};
}

TEST(ListareLayoutTest, MentionsBox) {
    enum Register { Birth, Marriage, Death };
    struct Case {
        const char* what;
        Register reg;
        QString country, note;  // birth act: CTARA, CMENTIUNE
        std::vector<ActMention> mentions;
        bool duplicate, verso, withDate;
        QString label, list;
    };
    const QDate march5 = d(2009, 3, 5);
    // label is the box on the front and list is the full mention text. For a birth abroad the box
    // says "ACT TRANSCRIS;", then the upper-cased note, then "DUPLICAT."; on an original with
    // nothing after it, the last semicolon becomes a dash. A mention beginning "Act transcris" is
    // left out of both texts. A list under four characters stays out of the box but is kept in
    // list. With mentions on the back, the box keeps only its head, "DUPLICAT-".
    const std::vector<Case> cases = {
        {"birth abroad, stillborn, duplicate", Birth, "GERMANIA", "nascut mort", {}, true, false, false,
         "ACT TRANSCRIS; NASCUT MORT; DUPLICAT.\r", ""},
        {"birth abroad, original: the final semicolon becomes a dash", Birth, "Germania", "", {}, false, false, false,
         "ACT TRANSCRIS-\r", ""},
        {"birth abroad, duplicate", Birth, "ITALIA", "", {}, true, false, false, "ACT TRANSCRIS;  DUPLICAT.\r", ""},
        {"birth in Romania, duplicate", Birth, "ROMANIA", "", {}, true, false, false, "DUPLICAT.\r", ""},
        {"birth in Romania without mentions", Birth, "ROMANIA", "", {}, false, false, false, "", ""},
        {"the transcription mention is not repeated; dates follow the mentions", Birth, "ROMANIA", "",
         {mention("Act transcris din ", "registrele germane", {}, march5),
          mention("Divortat prin ", "sentinta 12/2009", "ignored", march5)},
         false, false, true, "Divortat prin sentinta 12/2009 - 05.03.2009\r",
         "Divortat prin sentinta 12/2009 - 05.03.2009\r"},
        {"a list shorter than four characters is dropped", Birth, "ROMANIA", "", {mention("AB")}, false, false, false,
         "", "AB\r"},
        {"marriage without mentions, original", Marriage, {}, {}, {}, false, false, false, "", " - "},
        {"marriage without mentions, duplicate", Marriage, {}, {}, {}, true, false, false, "DUPLICAT-\r", " - "},
        {"marriage: a transcribed act is marked; the third piece of text counts", Marriage, {}, {},
         {mention("Casatorie ", "inregistrata ", "in strainatate"), mention("Act transcris din Italia")}, true, false,
         false, "DUPLICAT; ACT TRANSCRIS-\rCasatorie inregistrata in strainatate\r",
         "Casatorie inregistrata in strainatate\r"},
        {"marriage looks at the first piece only", Marriage, {}, {}, {mention("Mentiune: ", "act transcris")}, false,
         false, false, "Mentiune: act transcris\r", "Mentiune: act transcris\r"},
        {"death joins two pieces to find the transcription", Death, {}, {}, {mention("ACT ", "TRANSCRIS 3/2001")},
         false, false, false, "ACT TRANSCRIS-\r", ""},
        {"mentions on the back: the box keeps the head part only", Death, {}, {},
         {mention("Rectificat numele", {}, {}, march5)}, true, true, true, "DUPLICAT-",
         "Rectificat numele - 05.03.2009\r"},
    };
    // The settings are made anew for each case, so mentVerso and mentVersoData do not carry over.
    for (const auto& c : cases) {
        ListareSettings s;
        s.mentVerso = c.verso;
        s.mentVersoData = c.withDate;
        Act act;
        act.set("CTARA", c.country);
        act.set("CMENTIUNE", c.note);
        // Only the birth builder reads the act (CTARA and CMENTIUNE); marriages and deaths work
        // from the mentions list alone.
        const MentionsText t = c.reg == Birth      ? BirthMentions(act, c.mentions, c.duplicate, s)
                               : c.reg == Marriage ? MarriageMentions(c.mentions, c.duplicate, s)
                                                   : DeathMentions(c.mentions, c.duplicate, s);
        EXPECT_EQ(str(t.label), str(c.label)) << c.what;
        EXPECT_EQ(str(t.list), str(c.list)) << c.what;
    }
}

// ---------------------------------------------------------------- the birth communication

TEST(ListareLayoutTest, BirthCommunicationContent) {
    // The base act is a boy born 2009-03-12 and registered 2009-03-17 as act 7, living with the
    // father (CAZ 2). Each case changes one field and reads one label, or one row of digit boxes,
    // from page 0 or page 1.
    ListareSettings s;
    s.judet = "SATU MARE";
    s.comuna = "CAREI";
    Act base;
    base.set("NR", 7);
    base.set("DINDATA", d(2009, 3, 17));
    base.set("CCNP", "5090312301234");
    base.set("CSEX", "MASCULIN");
    base.set("CANUL", 2009);
    base.set("CLUNA", 3);
    base.set("CZIUA", 12);
    base.set("CCETAT", "ROMÂNA");
    base.set("CNATION", "ROMANA");
    base.set("CJUD", "SATU MARE");
    base.set("CTARA", "ROMANIA");
    base.set("TNUME", "POP");
    base.set("TPRENUME", "ION");
    base.set("TDATAN", d(1980, 1, 2));
    base.set("MDATAN", d(1982, 11, 30));
    base.set("CAZ", 2);
    base.set("CMENTIUNE", "RECUNOASTERE");
    const CertificateRow certificate{"N", 123456, d(2009, 3, 18)};

    struct Case {
        const char* what;
        std::function<void(Act&)> change;
        int page;  // 0 or 1
        const char* prefixOrLabel;
        int count;  // digit boxes; 0 for one label
        QString expected;
    };
    const auto same = [](Act&) {};
    // Act 7 fills the five n boxes as 00007. The NRDET value "A " becomes "/A" with its space
    // trimmed. "ROMÂNA" ticks QRLabel105, while the longer "ROMANESCA" is written out in
    // QRLabel107. A country equal to the county apart from case prints once ("Franta"); a
    // different country is upper-cased after the county. The remarks join CMENTIUNE and "C.I."
    // followed by the trimmed BICI.
    const std::vector<Case> cases = {
        {"act number padded to five digits", same, 0, "n1", 5, "0|0|0|0|7"},
        {"letter after the number", [](Act& a) { a.set("NRDET", "A "); }, 0, "CNLit", 0, "/A"},
        {"no letter", same, 0, "CNLit", 0, ""},
        {"registration date", same, 0, "d1", 8, "2|0|0|9|0|3|1|7"},
        {"birth date from year, month and day", same, 0, "nc1", 8, "2|0|0|9|0|3|1|2"},
        {"a boy is marked in the M box", same, 0, "QRLabel88", 0, "X"},
        {"and not in the F box", same, 0, "QRLabel68", 0, ""},
        {"a girl", [](Act& a) { a.set("CSEX", "FEMININ"); }, 0, "QRLabel68", 0, "X"},
        {"Romanian citizenship of six letters", same, 0, "QRLabel105", 0, "X"},
        {"longer text beginning with ROM is another citizenship", [](Act& a) { a.set("CCETAT", "ROMANESCA"); }, 0,
         "QRLabel107", 0, "ROMANESCA"},
        {"nationality by the same rule", [](Act& a) { a.set("CNATION", "MAGHIARA"); }, 0, "QRLabel112", 0,
         "MAGHIARA"},
        {"born abroad: county and country", [](Act& a) { a.set("CJUD", "Bavaria").set("CTARA", "Germania"); }, 0,
         "QRLabel115", 0, "Bavaria GERMANIA"},
        {"country equal to the county", [](Act& a) { a.set("CJUD", "Franta").set("CTARA", "FRANTA"); }, 0, "QRLabel115",
         0, "Franta"},
        {"last certificate with the office's locality", same, 0, "QRLabel121", 0, "N 123456 / 18.03.2009 - CAREI"},
        {"father's former name", [](Act& a) { a.set("NUMEANTT", "POPESCU"); }, 1, "QRLabel158", 0, "POP (POPESCU)"},
        {"father's birth date", same, 1, "d2", 8, "1|9|8|0|0|1|0|2"},
        {"father without first name: no birth date", [](Act& a) { a.set("TPRENUME", ""); }, 1, "d2", 8,
         " | | | | | | | "},
        {"a birth date up to 18.03.1908 is no date", [](Act& a) { a.set("MDATAN", d(1908, 3, 18)); }, 1, "an2", 8,
         " | | | | | | | "},
        {"the day after counts", [](Act& a) { a.set("MDATAN", d(1908, 3, 19)); }, 1, "an2", 8, "1|9|0|8|0|3|1|9"},
        {"domicile with the father", same, 1, "caz", 5, "||X||"},
        {"an unknown domicile case marks nothing", [](Act& a) { a.set("CAZ", 7); }, 1, "caz", 5, "||||"},
        {"no tutor: his boxes stay empty", same, 1, "cn23", 13, "||||||||||||"},
        {"remarks with the mother's identity card", [](Act& a) { a.set("BICI", " XB 123456 "); }, 1, "QRLabel295", 0,
         "RECUNOASTERE; C.I. XB 123456"},
    };
    for (const auto& c : cases) {
        Act a = base;
        c.change(a);
        const auto pages = BirthCommunicationLayout(a, certificate, s);
        // Every communication has two pages, whatever the case changes.
        ASSERT_EQ(pages.size(), 2u);
        const LayoutPage& p = pages[c.page];
        if (c.count == 0) {
            EXPECT_EQ(str(p.text(c.prefixOrLabel)), str(c.expected)) << c.what;
        } else {
            // The domicile boxes are caz0..caz4, so CAZ 2 marks the third one; the other prefixes
            // start at 1. CAZ 7 has no box, so every domicile box stays empty.
            const int first = QString(c.prefixOrLabel) == "caz" ? 0 : 1;
            QStringList t;
            for (int i = first; i < first + c.count; ++i) t << p.text(c.prefixOrLabel + QString::number(i));
            EXPECT_EQ(str(t.join(u'|')), str(c.expected)) << c.what;
        }
    }
    // Without a certificate series the certificate line is empty.
    const CertificateRow noSeries{"", 5, d(2009, 3, 18)};
    // An empty series, or no certificate at all, leaves the whole line empty rather than "/ date -
    // CAREI".
    EXPECT_EQ(str(BirthCommunicationLayout(base, noSeries, s)[0].text("QRLabel121")), "");
    EXPECT_EQ(str(BirthCommunicationLayout(base, std::nullopt, s)[0].text("QRLabel121")), "");
}

// ---------------------------------------------------------------- printing

// Words of a PDF with their boxes in points, from pdftotext -bbox.
struct Word {
    // xMin and yMin are in PDF points from the page's top-left corner, and page counts from 1.
    QString text;
    double xMin, yMin;
    int page;
};

// Returns an empty list if pdftotext has not finished within 30 seconds, and the callers'
// non-empty checks turn that into a failure.
std::vector<Word> pdfWords(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    if (!p.waitForFinished(30000)) return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<Word> words;
    int page = 0;
    // One pattern matches both page starts and words. A "<page " match only advances the counter,
    // which is 0 before the first page, so words get page 1 onward. A word match captures xMin,
    // yMin and the word's text.
    static const QRegularExpression re(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re");
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith("<page")) {
            ++page;
            continue;
        }
        words.push_back({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble(), page});
    }
    return words;
}

// Joins the words with spaces for contains checks and failure messages.
QString pdfText(const std::vector<Word>& words) {
    QStringList t;
    for (const auto& w : words) t << w.text;
    return t.join(u' ');
}

class ListareTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    // Each test gets a new workspace and its own settings file. Printing goes to a PDF in the
    // test's directory, and printed() tells by that file's existence whether anything was printed.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        setupWorkspace(dir_.path() + "/app");
        listare_.printFile = dir_.path() + "/printed.pdf";
    }
    void TearDown() override { closeDatabase(); }

    // The office settings used here are kept in the SETARI section of the settings file.
    static void setting(const char* key, const QString& value) { WriteIni("SETARI", key, value); }
    bool printed() const { return QFile::exists(listare_.printFile); }

    // Each act has just the fields that the printed positions and texts below look for.
    static Act birthAct() {
        Act a;
        a.set("NR", 125);
        a.set("NRDET", "A");
        a.set("DINDATA", d(2009, 3, 17));
        a.set("CCNP", "5090312301234");
        a.set("CNUME", "POPESCU");
        a.set("CPRENUME", "ANDREI");
        a.set("CSEX", "masculin");
        a.set("CANUL", 2009);
        a.set("CLUNA", 3);
        a.set("CZIUA", 5);
        a.set("CLOC", "CAREI");
        a.set("CJUD", "SATU MARE");
        a.set("CTARA", "ROMANIA");
        a.set("TNUME", "POPESCU");
        a.set("TPRENUME", "ION");
        a.set("MNUME", "POPESCU");
        a.set("MPRENUME", "MARIA");
        a.set("INRGLOC", "CAREI");
        a.set("INRGJUD", "SATU MARE");
        return a;
    }
    static Act marriageAct() {
        Act a;
        a.set("NR", 40);
        a.set("DINDATA", d(2010, 6, 12));
        a.set("INCHDATA", d(2010, 6, 12));
        a.set("INCHLOC", "CAREI");
        a.set("MCNP", "1850101301234");
        a.set("FCNP", "2870202301234");
        a.set("MNUME", "POPESCU");
        a.set("FNUME", "IONESCU");
        a.set("MPRENUME", "ANDREI");
        a.set("FPRENUME", "ELENA");
        a.set("MNUMEF", "POPESCU");
        a.set("FNUMEF", "POPESCU");
        a.set("MANUL", 1985);
        a.set("FANUL", 1987);
        a.set("INRGLOC", "CAREI");
        return a;
    }
    static Act deathAct() {
        Act a;
        a.set("NR", 9);
        a.set("DINDATA", d(2011, 2, 3));
        a.set("DECDATA", d(2011, 2, 1));
        a.set("CNP", "1400101301234");
        a.set("NUME", "POPESCU");
        a.set("PRENUME", "VASILE");
        a.set("ANUL", 1940);
        a.set("TNUME", "POPESCU");
        a.set("MNUME", "POP");
        a.set("INRGLOC", "CAREI");
        return a;
    }

    QTemporaryDir dir_;
    ScriptedUi ui_;
    TListare listare_;
};

// The independent check: each field is where the form's design puts it, moved
// by the certificate's own margins and by a position changed in the settings
// file, within half a millimetre on the printed page.
TEST_F(ListareTest, PrintedFieldsLandWhereTheFormHasThem) {
    struct Field {
        const char* word;
        int x, y;  // 1/96 inch from the band's corner, as the form is designed
    };
    struct Case {
        const char* what;
        const char* topKey;
        const char* leftKey;
        int top, left;  // millimetres
        std::function<bool(TListare&)> print;
        std::vector<Field> fields;
    };
    const CertificateRow certificate{"N", 1, d(2012, 4, 9)};
    const std::vector<Case> cases = {
        {"birth",
         "LISTNASTOP",
         "LISTNASLEFT",
         20,
         7,
         [&](TListare& l) { return l.PrintBirthCertificate(birthAct(), certificate, {}, false); },
         {{"5", 423, 203},       // first box of the personal code
          {"POPESCU", 250, 257}, // moved in the settings file (design: 189)
          {"ANDREI", 189, 292},
          {"MASCULIN", 82, 330},
          {"2009", 393, 340},
          {"MARTIE", 508, 340},
          {"05", 647, 340},
          {"CAREI", 189, 382},
          {"125A", 153, 582},
          {"17", 420, 582},
          {"2", 560, 832},  // issue date boxes: 20120409
          {"9", 688, 832}}},
        {"marriage",
         "LISTCASTOP",
         "LISTCASLEFT",
         0,
         0,
         [&](TListare& l) { return l.PrintMarriageCertificate(marriageAct(), certificate, {}, false); },
         {{"1", 152, 204},
          {"2", 413, 204},
          {"IONESCU", 413, 243},
          {"ELENA", 413, 270},
          {"1985", 173, 305},
          {"1987", 440, 305},
          {"40", 167, 564},
          {"CAREI", 187, 597}}},
        {"death",
         "LISTDECTOP",
         "LISTDECLEFT",
         31,
         25,
         [&](TListare& l) { return l.PrintDeathCertificate(deathAct(), certificate, {}, false); },
         {{"1", 408, 171},
          {"VASILE", 158, 245},
          {"1940", 378, 279},
          {"2011", 0, 408},
          {"9", 151, 566},
          {"POP", 273, 518}}},
    };
    // In the birth section, NUME_FAM_Stanga set to 250 moves the surname from its design x of 189
    // to 250.
    WriteIni(kBirthSection, "NUME_FAM_Stanga", "250");
    for (const auto& c : cases) {
        // The margins are written before each print, so every case prints with its own top and
        // left.
        setting(c.topKey, QString::number(c.top));
        setting(c.leftKey, QString::number(c.left));
        // The previous PDF is removed, so a failed print cannot pass on the previous case's file.
        QFile::remove(listare_.printFile);
        ASSERT_TRUE(c.print(listare_)) << c.what;
        const std::vector<Word> words = pdfWords(listare_.printFile);
        ASSERT_FALSE(words.empty()) << c.what << ": nothing readable in the PDF";
        const double halfMm = 72 / 25.4 / 2;
        for (const Field& f : c.fields) {
            // The expected point is the margin in millimetres times 72/25.4 plus the design
            // coordinate in 1/96 inch times 72/96. For the birth "5": x = 7·2.835 + 423·0.75 ≈
            // 337.1 and y = 20·2.835 + 203·0.75 ≈ 208.9. Half a millimetre is about 1.42 points
            // either way.
            const double x = c.left * 72 / 25.4 + f.x * 72.0 / 96;
            const double y = c.top * 72 / 25.4 + f.y * 72.0 / 96;
            const bool found = std::any_of(words.begin(), words.end(), [&](const Word& w) {
                // Digits in boxes close together read as one word: the first one starts it.
                return w.text.startsWith(f.word) && std::abs(w.xMin - x) <= halfMm && std::abs(w.yMin - y) <= halfMm;
            });
            EXPECT_TRUE(found) << c.what << ": \"" << f.word << "\" not at " << x << ", " << y << " pt; page has "
                               << pdfText(words).toStdString();
        }
    }
}

TEST_F(ListareTest, PositionsKeptInTheSettingsFile) {
    // At the first print every field of the form is written with its design position.
    LayoutPage page = DeathCertificateLayout(deathAct(), {}, {}, ListareSettings());
    // The layout is copied before PlaceFromIni, so the expected positions are the layout's own
    // design values.
    const LayoutPage design = page;
    PlaceFromIni(kDeathSection, page);
    QFile ini(workspace().dataDir + "/Orvelin.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(ini.readAll());
    const QString section = text.mid(text.indexOf("[Certif_Deces]"));
    // The death section gets 92 position lines, and the loop below checks each design item for
    // both its _Stanga and its _Sus.
    EXPECT_EQ(section.count(QRegularExpression("\\n[A-Z0-9_]+_(Stanga|Sus)=")), 92);
    for (const auto& item : design.items) {
        // Positions are stored under each item's key, not its label name: PRENUME's label is
        // QRLabel566.
        EXPECT_EQ(ReadIni(kDeathSection, item.key + "_Stanga"), QString::number(item.x)) << item.key.toStdString();
        EXPECT_EQ(ReadIni(kDeathSection, item.key + "_Sus"), QString::number(item.y)) << item.key.toStdString();
    }

    // A position edited by hand moves the field; its other coordinate stays.
    WriteIni(kDeathSection, "PRENUME_Sus", "300");
    LayoutPage again = design;
    PlaceFromIni(kDeathSection, again);
    EXPECT_EQ(again.find("QRLabel566")->x, 158);
    EXPECT_EQ(again.find("QRLabel566")->y, 300);

    // A position that is not a number stops the print.
    WriteIni(kDeathSection, "NUME_Stanga", "12a");
    // On "12a" PlaceFromIni throws ListareError, and the print of the same certificate returns
    // false, writes no file and shows one message quoting the bad value.
    EXPECT_THROW(PlaceFromIni(kDeathSection, again), ListareError);
    EXPECT_FALSE(listare_.PrintDeathCertificate(deathAct(), CertificateRow{"D", 1, d(2011, 2, 3)}, {}, false));
    EXPECT_FALSE(printed());
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_TRUE(ui_.messages[0].text.contains("12a"));
}

TEST_F(ListareTest, IssuerDateAndCertificateRow) {
    setting("ELIBERAT", "PRIMARIA CAREI");
    const CertificateRow certificate{"N", 1, d(2012, 4, 9)};
    ASSERT_TRUE(listare_.PrintBirthCertificate(birthAct(), certificate, {}, false));
    // The ELIBERAT setting becomes the enabled issuer text, and the DCN boxes spread the
    // certificate date 2012-04-09.
    EXPECT_EQ(str(listare_.lastJob().pages.at(0).text("EliberatNastere")), str("PRIMARIA CAREI"));
    EXPECT_TRUE(listare_.lastJob().pages.at(0).find("EliberatNastere")->enabled);
    EXPECT_EQ(boxTexts(listare_.lastJob().pages[0], "DCN", 8), "2|0|1|2|0|4|0|9");

    // A duplicate carries today's date; the issuer is left out when the office says so.
    setting("NOLOCCERT", "DA");
    // This is a duplicate, so the CND boxes carry today's date rather than the certificate's. With
    // NOLOCCERT set to DA, EliberatCasat is disabled and "PRIMARIA" is absent from the PDF.
    ASSERT_TRUE(listare_.PrintMarriageCertificate(marriageAct(), certificate, {}, true));
    const LayoutPage& p = listare_.lastJob().pages.at(0);
    EXPECT_FALSE(p.find("EliberatCasat")->enabled);
    EXPECT_EQ(boxTexts(p, "CND", 8).remove(u'|'), QDate::currentDate().toString("yyyyMMdd"));
    EXPECT_FALSE(pdfText(pdfWords(listare_.printFile)).contains("PRIMARIA"));

    // Without a certificate row nothing prints and the clerk is told to add one.
    QFile::remove(listare_.printFile);
    struct NoRow {
        std::function<bool()> print;
        const char* message;
    };
    // Each kind of certificate refuses to print without a certificate row and raises one problem
    // with its own text; the marriage text has a lower-case "certificat".
    for (const NoRow& n : {
             NoRow{[&] { return listare_.PrintBirthCertificate(birthAct(), std::nullopt, {}, true); },
                   "Adaugati mai intai un Certificat!"},
             NoRow{[&] { return listare_.PrintMarriageCertificate(marriageAct(), std::nullopt, {}, false); },
                   "Adaugati mai intai un certificat!"},
             NoRow{[&] { return listare_.PrintDeathCertificate(deathAct(), std::nullopt, {}, false); },
                   "Adaugati mai intai un Certificat!"},
         }) {
        ui_.problems.clear();
        EXPECT_FALSE(n.print());
        ASSERT_EQ(ui_.problems.size(), 1u);
        EXPECT_EQ(str(ui_.problems[0].text), str(n.message));
    }
    // None of the three refused prints recreated the PDF removed above.
    EXPECT_FALSE(printed());
}

TEST_F(ListareTest, PreviewOffersSavingAsPdf) {
    // With LISTPREVIEW on, the preview dialog opens maximized, and its SalveazaPdf action writes
    // the form to the file the picker answers. The callback rejects the dialog, so nothing reaches
    // printFile. "FEBRUARIE" is the month of the death act's dates written in words.
    setting("LISTPREVIEW", "DA");
    const QString saved = dir_.path() + "/copie.pdf";
    ui_.pickerAnswers.push_back(saved);
    bool maximized = false;
    ui_.onDialog = [&](QDialog* dialog) {
        maximized = dialog->windowState().testFlag(Qt::WindowMaximized);
        auto* save = dialog->findChild<QAction*>("SalveazaPdf");
        if (save) save->trigger();
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(listare_.PrintDeathCertificate(deathAct(), CertificateRow{"D", 1, d(2011, 2, 3)}, {}, false));
    EXPECT_TRUE(maximized);
    EXPECT_FALSE(printed()) << "the preview printed at once";
    const QString text = pdfText(pdfWords(saved));
    EXPECT_TRUE(text.contains("VASILE")) << text.toStdString();
    EXPECT_TRUE(text.contains("FEBRUARIE")) << text.toStdString();
}

// Without a printer, whatever the preview setting, the form the preview would
// show is offered as a PDF to save and open; "Nu" saves nothing.
TEST_F(ListareTest, WithoutAPrinterTheFormIsOfferedAsPdf) {
    // With printFile cleared and printerInstalled returning false there is no printer. Any preview
    // dialog fails the test, since none may be shown.
    listare_.printFile.clear();
    listare_.printerInstalled = [] { return false; };
    ui_.onDialog = [](QDialog*) {
        ADD_FAILURE() << "a preview was shown without a printer";
        return int(QDialog::Rejected);
    };
    const CertificateRow certificate{"D", 1, d(2011, 2, 3)};
    for (const char* preview : {"DA", "NU"}) {
        SCOPED_TRACE(preview);
        setting("LISTPREVIEW", preview);
        const QString saved = dir_.path() + "/certificat-" + preview + ".pdf";
        ui_.messages.clear();
        ui_.opened.clear();
        // Each print here raises two messages, both answered Yes, and the picker supplies the PDF
        // name.
        ui_.mesajAnswers = {mrYes, mrYes};
        ui_.pickerAnswers = {saved};
        ASSERT_TRUE(listare_.PrintDeathCertificate(deathAct(), certificate, {}, false));
        ASSERT_EQ(ui_.messages.size(), 2u);
        // The first message is the no-printer question with Da and Nu; after it the PDF is saved
        // and opened.
        EXPECT_TRUE(ui_.messages[0].text.startsWith("Nu este instalata nici o imprimanta.\r")) << str(ui_.messages[0].text);
        EXPECT_EQ(ui_.messages[0].buttons, mbDa | mbNu);
        EXPECT_TRUE(pdfText(pdfWords(saved)).contains("VASILE"));
        EXPECT_EQ(ui_.opened, QStringList{saved});
    }

    // "Nu": nothing saved, nothing opened.
    ui_.messages.clear();
    ui_.opened.clear();
    // Answering Nu to the first question ends the print: it returns false after one message, and
    // the picked name is never written.
    ui_.mesajAnswers = {mrNo};
    ui_.pickerAnswers = {dir_.path() + "/nu.pdf"};
    EXPECT_FALSE(listare_.PrintDeathCertificate(deathAct(), certificate, {}, false));
    EXPECT_EQ(ui_.messages.size(), 1u);
    EXPECT_FALSE(QFile::exists(dir_.path() + "/nu.pdf"));

    // A name that is a folder: told why, nothing opened.
    ui_.messages.clear();
    ui_.mesajAnswers = {mrYes};
    // The test's directory given as the file name cannot be written; the second message says why,
    // naming the path twice, and nothing is opened.
    ui_.pickerAnswers = {dir_.path()};
    EXPECT_FALSE(listare_.PrintDeathCertificate(deathAct(), certificate, {}, false));
    ASSERT_EQ(ui_.messages.size(), 2u);
    EXPECT_EQ(str(ui_.messages[1].text),
              str("Nu pot scrie fisierul " + dir_.path() + ": " + dir_.path() + " este un director, nu un fisier. "
                  "Alegeti un nume de fisier."));
    EXPECT_TRUE(ui_.opened.isEmpty());

    // The communications of a period: one question and one PDF for all their pages.
    ui_.messages.clear();
    ui_.mesajAnswers = {mrYes, mrNo};
    const QString all = dir_.path() + "/toate.pdf";
    ui_.pickerAnswers = {all};
    {
        // While a Batch exists, prints ask nothing. When it leaves the scope, two messages are
        // raised for both certificates together, and the PDF holds them on consecutive pages.
        const TListare::Batch batch(listare_);
        ASSERT_TRUE(listare_.PrintDeathCertificate(deathAct(), certificate, {}, false));
        ASSERT_TRUE(listare_.PrintMarriageCertificate(marriageAct(), CertificateRow{"C", 7, d(2012, 1, 1)}, {}, false));
        EXPECT_TRUE(ui_.messages.empty());
    }
    EXPECT_EQ(ui_.messages.size(), 2u);
    const std::vector<Word> words = pdfWords(all);
    ASSERT_FALSE(words.empty());
    // Two certificates give two pages, the death certificate with VASILE and the marriage
    // certificate with ELENA.
    EXPECT_EQ(words.back().page, words.front().page + 1);
    EXPECT_TRUE(pdfText(words).contains("VASILE"));
    EXPECT_TRUE(pdfText(words).contains("ELENA"));
}

// Qt's preview window speaks Romanian once the program's start installed the translation.
TEST_F(ListareTest, ThePreviewSpeaksRomanian) {
    // The translation must install, or the action texts stay in Qt's own language.
    ASSERT_TRUE(InstallQtRomanian());
    setting("LISTPREVIEW", "DA");
    QStringList actions;
    ui_.onDialog = [&](QDialog* dialog) {
        // The action texts are collected from the dialog's children before it is rejected.
        for (const QAction* a : dialog->findChildren<QAction*>()) actions << a->text();
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(listare_.PrintDeathCertificate(deathAct(), CertificateRow{"D", 1, d(2011, 2, 3)}, {}, false));
    // Every translator under the application is removed and deleted, so later tests see Qt's
    // default texts.
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    for (const char* text : {"Pagina urmatoare", "Listeaza", "Asezare in pagina", "Mareste"})
        EXPECT_TRUE(actions.contains(text)) << text << ": " << actions.join('|').toStdString();
}

TEST_F(ListareTest, MentionsOnTheBackOfTheForm) {
    // With both settings on, the mentions go to the back of the form together with their dates.
    setting("MENTVERSO", "DA");
    setting("MENTVERSODATA", "DA");
    QFile model(dataPath("Mentiuni.rtf"));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    // The RTF model carries a [MENTIUNI] placeholder that the mentions replace in the back page's
    // file.
    model.write("{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}}\r\n"
                "\\pard\\plain Mentiuni: [MENTIUNI]\\par\r\n}\r\n");
    model.close();

    const std::vector<ActMention> mentions = {{d(2015, 5, 4), "Divortat prin ", "sentinta 1/2015", "."},
                                              {d(2016, 1, 2), "Recasatorit", {}, {}}};
    // For this duplicate the front box holds only "DUPLICAT-". The back is written as Ment0.rtf in
    // the temp directory and opened, with each mention upper-cased, followed by " - date" and
    // \par, and then one more \par.
    ASSERT_TRUE(listare_.PrintMarriageCertificate(marriageAct(), CertificateRow{"C", 7, d(2012, 1, 1)}, mentions,
                                                  true));
    EXPECT_EQ(str(listare_.lastJob().pages.at(0).text("CasMent")), str("DUPLICAT-"));
    ASSERT_EQ(ui_.opened.size(), 1);
    EXPECT_EQ(str(ui_.opened[0]), str(workspace().tempDir + "/Ment0.rtf"));
    QFile back(ui_.opened[0]);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_TRUE(back.readAll().contains(
        "Mentiuni: DIVORTAT PRIN SENTINTA 1/2015. - 04.05.2015 \\par RECASATORIT - 02.01.2016 \\par \\par"));

    // Without the setting the mentions stay in the box on the front.
    setting("MENTVERSO", "NU");
    // With MENTVERSO set to NU, the mentions fill the front box, each ended by \r, and no further
    // file is opened.
    ASSERT_TRUE(listare_.PrintMarriageCertificate(marriageAct(), CertificateRow{"C", 7, d(2012, 1, 1)}, mentions,
                                                  false));
    EXPECT_EQ(str(listare_.lastJob().pages.at(0).text("CasMent")),
              str("Divortat prin sentinta 1/2015. - 04.05.2015\rRecasatorit - 02.01.2016\r"));
    EXPECT_EQ(ui_.opened.size(), 1);
}

TEST_F(ListareTest, BirthCommunicationFromTheRegister) {
    // The full table set is created here, and COMUNA gives the locality at the end of the
    // certificate line.
    CreateTables(toPath(workspace().dataDir));
    setting("COMUNA", "CAREI");
    const char* current = "INSERT INTO Nastere (CRT, NR, DINDATA, CNUME, CSEX) VALUES (?1, ?2, ?3, ?4, ?5)";
    const char* earlier = "INSERT INTO NastereOld (CRT, NR, DINDATA, CNUME, CSEX) VALUES (?1, ?2, ?3, ?4, ?5)";
    // The acts differ only in CRT, act number and name; all are girls registered on 2009-03-17.
    auto addAct = [](const char* insert, int crt, int nr, const char* name) {
        db().exec(insert, {std::int64_t(crt), std::int64_t(nr), std::string("2009-03-17"), std::string(name),
                           std::string("FEMININ")});
    };
    addAct(current, 1, 12, "POP");
    addAct(current, 2, 13, "RUS");
    addAct(earlier, 3, 14, "SAS");
    // Act 1 gets two certificate rows with the same number and date, and the closing check expects
    // series B, the one inserted second.
    for (const char* series : {"A", "B"})
        db().exec("INSERT INTO CNastere (CRT, CERTIFS, CERTIFNR, CERTIFDATA) VALUES (1, ?1, 5, '2009-03-20')",
                  {std::string(series)});

    struct Case {
        const char* what;
        int choice;
        qint64 crt;
        const char* suffix;
        ActParity parity;
        bool prints;
        QStringList pages;
        bool duplex;
        QString name;  // the child's name on the first page, when printed
    };
    // Choice 1 prints the child's page Pag1Com, choice 2 the parents' page Pag2Com, and choice 3
    // both pages duplex. Parity goes by the act number: 12 is even and 13 is odd. The suffix "Old"
    // reads NastereOld, so CRT 3 is not found without it. A case that prints nothing leaves no PDF
    // behind.
    const std::vector<Case> cases = {
        {"the child's page, with the last certificate", 1, 1, "", ActParity::Any, true, {"Pag1Com"}, false, "POP"},
        {"the parents' page only", 2, 1, "", ActParity::Any, true, {"Pag2Com"}, false, {}},
        {"both sides of one sheet", 3, 1, "", ActParity::Any, true, {"Pag1Com", "Pag2Com"}, true, "POP"},
        {"even numbers only: 12 prints", 1, 1, "", ActParity::Even, true, {"Pag1Com"}, false, "POP"},
        {"even numbers only: 13 is skipped", 1, 2, "", ActParity::Even, false, {}, false, {}},
        {"odd numbers only: 13 prints", 1, 2, "", ActParity::Odd, true, {"Pag1Com"}, false, "RUS"},
        {"an act of an earlier year", 1, 3, "Old", ActParity::Any, true, {"Pag1Com"}, false, "SAS"},
        {"not in the current tables", 1, 3, "", ActParity::Any, false, {}, false, {}},
        {"no such act", 1, 99, "", ActParity::Any, false, {}, false, {}},
    };
    for (const auto& c : cases) {
        QFile::remove(listare_.printFile);
        EXPECT_EQ(listare_.PrintBirthCommunication(c.choice, c.crt, c.suffix, c.parity), c.prints) << c.what;
        EXPECT_EQ(printed(), c.prints) << c.what;
        if (!c.prints) continue;
        const PrintJob& job = listare_.lastJob();
        QStringList names;
        for (const auto& p : job.pages) names << p.name;
        EXPECT_EQ(str(names.join(u',')), str(c.pages.join(u','))) << c.what;
        EXPECT_EQ(job.duplex, c.duplex) << c.what;
        if (!c.name.isEmpty()) {
            EXPECT_EQ(str(job.pages[0].text("QRLabel83")), str(c.name)) << c.what;
        }
        const std::vector<Word> words = pdfWords(listare_.printFile);
        // The printed PDF has as many pages as the job.
        EXPECT_EQ(words.empty() ? 0 : words.back().page, int(c.pages.size())) << c.what;
    }
    // Called without a parity, this prints act 1's child page; QRLabel68 carries the X because the
    // act is FEMININ.
    listare_.PrintBirthCommunication(1, 1, "");
    EXPECT_EQ(str(listare_.lastJob().pages[0].text("QRLabel121")), str("B 5 / 20.03.2009 - CAREI"));
    EXPECT_EQ(str(listare_.lastJob().pages[0].text("QRLabel68")), str("X"));
}

}  // namespace
