// The communications of mentions: each command's letter read back from the
// document as text, the period batches page by page, the county list kept whole,
// and a batch that fails half-way leaving nothing behind.
#include "registers/register_support.h"
#include "registers/rtf_text_support.h"

#include "registers/common/mention_communications.h"

#include "core/office_settings.h"
#include "core/services.h"
#include "core/tables.h"
#include "core/workspace.h"
#include "dbase/cp1250.h"
#include "documents/rtf_replace.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <map>

using namespace orvelin;
using namespace orvelin::registers;

namespace {

// Sender office shared by every test; every written letter is checked for the county and council
// headings built from it, and the period batches expect its first two fields in [JUDET] and
// [CONSILIUL].
const SenderOffice kOffice{QStringLiteral("BRASOV"), QStringLiteral("MUNICIPIUL BRASOV"),
                           QStringLiteral("Primaria Municipiului Brasov")};

// Flattens the placeholder/value pairs into a map so a test can look a placeholder up by name; if
// a placeholder appears twice, the later value wins.
std::map<QString, QString> asMap(const TemplateValues& v) {
    std::map<QString, QString> m;
    for (const auto& [k, value] : v) m[k] = value;
    return m;
}

// NRINREG is nr + 100, so act 7 carries 107 and act 8 carries 108, as the period batch test
// checks. The wife has no FACTDATA, which gives her letter the dotted date. Both spouses take
// IONESCU as their family name after marriage.
ActRecord marriage(qint64 nr, const QDate& date) {
    ActRecord m;
    m.set("NR", nr).set("NRDET", "A").set("DINDATA", date).set("NRINREG", nr + 100);
    m.set("MNUME", "IONESCU").set("MPRENUME", "MIHAI").set("MCNP", "1900101080011").set("MNUMEF", "IONESCU");
    m.set("MTATAN", "IONESCU").set("MTATAP", "PETRE").set("MMAMAN", "IONESCU").set("MMAMAP", "ELENA");
    m.set("MLOC", "SIBIU").set("MJUD", "SIBIU").set("MACTNR", "77").set("MACTDATA", QDate(1990, 1, 3));
    m.set("FNUME", "POPA").set("FPRENUME", "ANA").set("FCNP", "2920202080022").set("FNUMEF", "IONESCU");
    m.set("FTATAN", "POPA").set("FTATAP", "VASILE").set("FMAMAN", "POPA").set("FMAMAP", "IOANA");
    m.set("FLOC", "ZARNESTI").set("FJUD", "BRASOV").set("FACTNR", "12");  // her birth date unknown
    return m;
}

// NRINREG is nr + 500, so death(4, ...) yields 504. `birthActDate` may be an invalid QDate to
// exercise the dotted birth-act date.
ActRecord death(qint64 nr, const QString& sex, const QDate& birthActDate) {
    ActRecord d;
    d.set("NR", nr).set("DINDATA", QDate(2024, 3, 5)).set("NRINREG", nr + 500).set("DECDATA", QDate(2024, 3, 4));
    d.set("NUME", "MARIN").set("PRENUME", "IOANA").set("SEX", sex).set("CNP", "2500505080033");
    d.set("TNUME", "MARIN").set("TPRENUME", "GHEORGHE").set("MNUME", "MARIN").set("MPRENUME", "LUCIA");
    d.set("LOC", "FAGARAS").set("JUD", "BRASOV").set("ACTNR", "345").set("ACTDATA", birthActDate);
    return d;
}

class MentionCommunicationsTest : public registers_test::RegisterFixture {
protected:
    // The letters written through the data folder's template, read back.
    QString written(const std::vector<TemplateValues>& pages) {
        // LetterTemplate(true) must find a non-empty model in the data folder; otherwise every
        // letter check below fails.
        const QString model = LetterTemplate(true);
        EXPECT_FALSE(model.isEmpty());
        TRTFReplace rtf;
        rtf.RTFDest = workspace().tempDir + QStringLiteral("/Comunic0.rtf");
        // Each call overwrites the same Comunic0.rtf, so every case reads back only its own pages.
        const DocumentOutcome out = WritePages(rtf, model, pages);
        EXPECT_TRUE(out.written) << out.error.toStdString();
        return rtf_test::RtfFileText(rtf.RTFDest);
    }
    // Builds an INSERT holding only the layout fields the act actually sets, plus CRT. Each
    // placeholder number is taken after the value is pushed, so it matches that value's position:
    // three present fields give "?1,?2,?3". Fields the act lacks are left out of the column list.
    static void insertAct(const QString& table, const std::vector<dbase::FieldDef>& layout, qint64 crt,
                          const ActRecord& act) {
        QStringList names;
        for (const auto& f : layout) names << QString::fromStdString(f.name);
        const auto bindings = BindingsFromLayout(layout, names);
        QStringList cols, marks;
        std::vector<dbase::Value> values;
        ActRecord full = act;
        full.set("CRT", crt);
        for (const auto& b : bindings) {
            if (!full.has(b.field)) continue;
            cols << b.field;
            values.push_back(BoundValue(b, full));
            marks << QStringLiteral("?%1").arg(values.size());
        }
        db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(u','), marks.join(u',')).toStdString(),
                  values);
    }
};

// Dates up to 1900-04-08 and invalid dates print the dotted form. 1900-04-09 is the first date
// printed in full, with two-digit month and day.
TEST(ActDateTextTest, UnknownAndEarlyDatesAreDotted) {
    const QString dotted = QStringLiteral("anul ...... luna .... ziua ....");
    const struct {
        QDate date;
        QString text;
    } cases[] = {
        {QDate(), dotted},
        {QDate(1899, 12, 30), dotted},
        {QDate(1900, 4, 8), dotted},
        {QDate(1900, 4, 9), QStringLiteral("anul 1900 luna 04 ziua 09")},
        {QDate(2009, 3, 5), QStringLiteral("anul 2009 luna 03 ziua 05")},
    };
    for (const auto& c : cases) EXPECT_EQ(ActDateText(c.date), c.text) << c.date.toString().toStdString();
}

// Covers commands A, B, C and E. The sex of the act's subject picks "fiica"/"fiul". The
// LetterHead's number and date come out as "Nr. 15 din 01.06.2024". Its third to fifth fields make
// the county council line.
TEST_F(MentionCommunicationsTest, EachCommandFillsItsLetter) {
    ActRecord girl = registers_test::BirthAct(1, 42, QDate(2009, 3, 5));
    girl.set("CSEX", "FEMININ").set("CNUME", "POPESCU").set("CPRENUME", "IRINA");
    ActRecord boy = registers_test::BirthAct(1, 43, QDate(2009, 3, 6));
    const LetterHead head{QStringLiteral("15"), QDate(2024, 6, 1), QStringLiteral("Judetean"), QStringLiteral("SIBIU"),
                          QStringLiteral("SIBIU")};
    // Shared by the B and both C cases; the wife's missing birth-act date must print dotted while
    // the husband's MACTDATA 1990-01-03 prints in full.
    const ActRecord m = marriage(7, QDate(2024, 5, 4));

    const struct {
        const char* command;
        TemplateValues page;
        std::vector<QString> shows;
    } cases[] = {
        {"A, a girl, a mention of two lines",
         BirthMentionLetter(girl, QStringLiteral("Divortata prin sentinta 12\nRecasatorita"), kOffice, head,
                            QStringLiteral("Primaria Brasov")),
         {QStringLiteral("pe POPESCU IRINA"), QStringLiteral("fiica lui POPESCU ION"), QStringLiteral("CONSILIUL JUDETEAN SIBIU"),
          QStringLiteral("anul 2009 luna 03 ziua 05"), QStringLiteral("Divortata prin sentinta 12\nRecasatorita"),
          QStringLiteral("actul de nastere"), QStringLiteral("Nr. 15 din 01.06.2024")}},
        {"A, a boy", BirthMentionLetter(boy, QStringLiteral("Decedat"), kOffice, head, QStringLiteral("Primaria Brasov")),
         {QStringLiteral("fiul lui POPESCU ION")}},
        {"B", MarriageMentionLetter(m, QStringLiteral("Divortati"), kOffice, head),
         {QStringLiteral("actul de casatorie"), QStringLiteral("pe IONESCU MIHAI"),
          QStringLiteral("al IONESCU ELENA si a POPA ANA, fiica lui POPA VASILE si a POPA IOANA"),
          QStringLiteral("la Primaria Municipiului Brasov")}},
        {"C, the wife, her birth date unknown", SpouseBirthLetter(m, Spouse::Wife, kOffice, "9", QDate(2024, 5, 6)),
         {QStringLiteral("CONSILIUL LOCAL ZARNESTI"), QStringLiteral("fiica lui POPA VASILE"),
          QStringLiteral("la Primaria ZARNESTI sub"), QStringLiteral("anul ...... luna .... ziua ...."),
          QStringLiteral("Căsătorită cu IONESCU MIHAI, act de căsătorie nr. 7A din 04.05.2024"),
          QStringLiteral(", iar sotul poartă numele de familie IONESCU.")}},
        {"C, the husband", SpouseBirthLetter(m, Spouse::Husband, kOffice, "9", QDate(2024, 5, 6)),
         {QStringLiteral("fiul lui IONESCU PETRE"), QStringLiteral("anul 1990 luna 01 ziua 03"),
          QStringLiteral("Căsătorit cu POPA ANA"), QStringLiteral("iar sotia poartă numele de familie IONESCU.")}},
        {"E, a woman whose birth act date is unknown", DeathBirthLetter(death(31, "FEMININ", QDate()), kOffice, "0", QDate(2024, 3, 6)),
         {QStringLiteral("pe MARIN G IOANA"), QStringLiteral("fiica lui MARIN GHEORGHE"), QStringLiteral("CONSILIUL LOCAL FAGARAS"),
          QStringLiteral("anul ...... luna .... ziua ...."),
          QStringLiteral("Decedată la data de 04.03.2024, act nr.31 din 05.03.2024, înregistrat la Primaria Municipiului "
                         "Brasov, judetul BRASOV.")}},
        {"E, a man", DeathBirthLetter(death(32, "masculin", QDate(1950, 5, 5)), kOffice, "0", QDate(2024, 3, 6)),
         {QStringLiteral("fiul lui"), QStringLiteral("Decedat la data de"), QStringLiteral("anul 1950 luna 05 ziua 05")}},
    };
    // Each case is written as a one-page document, so a case's expected text can only come from
    // its own page.
    for (const auto& c : cases) {
        const QString text = written({c.page});
        for (const QString& s : c.shows) EXPECT_TRUE(text.contains(s)) << c.command << ": " << s.toStdString() << "\n" << text.toStdString();
        // The sender's county and local council headings must appear whatever the command.
        EXPECT_TRUE(text.contains(QStringLiteral("JUDEŢUL BRASOV"))) << c.command;
        EXPECT_TRUE(text.contains(QStringLiteral("CONSILIUL LOCAL MUNICIPIUL BRASOV"))) << c.command;
    }
}

// Checks that [MENTIUNEA] holds the long form and [MENTIUNEB] the short one. Dropping the short
// form's final period gives exactly the start of the long form. The long form then adds the clause
// naming the other spouse's family name, "sotul" for the wife's letter and "sotia" for the
// husband's.
TEST_F(MentionCommunicationsTest, MarriageMentionsDifferOnlyByTheOtherSpousesName) {
    const ActRecord m = marriage(7, QDate(2024, 5, 4));
    for (Spouse s : {Spouse::Wife, Spouse::Husband}) {
        const MarriageMention t = MarriageMentionText(m, s, kOffice);
        const auto v = asMap(SpouseBirthLetter(m, s, kOffice, "1", QDate(2024, 5, 6)));
        EXPECT_EQ(v.at("[MENTIUNEA]"), t.longForm);
        EXPECT_EQ(v.at("[MENTIUNEB]"), t.shortForm);
        EXPECT_TRUE(t.shortForm.endsWith(QStringLiteral("titularul poartă numele de familie IONESCU.")));
        // Compares all but the last character of each form: the short form's closing period is
        // where the long form's extra clause begins.
        EXPECT_EQ(t.longForm.left(t.shortForm.size() - 1), t.shortForm.chopped(1));
        EXPECT_TRUE(t.longForm.endsWith(s == Spouse::Wife ? QStringLiteral(", iar sotul poartă numele de familie IONESCU.")
                                                          : QStringLiteral(", iar sotia poartă numele de familie IONESCU.")));
    }
}

// Checks a marriage batch for May. Each marriage in the range yields two pages, wife first and
// then husband. Act 7 comes out first although act 8 was inserted first, and the June act is left
// out. Every page repeats the sender's county and council rather than carrying only the first
// page's values.
TEST_F(MentionCommunicationsTest, PeriodBatchesFillEveryPageAfresh) {
    // Two marriages of May, out of number order in the table, and one of June.
    ActRecord second = marriage(8, QDate(2024, 5, 20));
    second.set("FNUME", "RUS").set("FPRENUME", "DANA").set("FLOC", "CODLEA");
    insertAct("Casatorie", MarriageFields(), 2, second);
    insertAct("Casatorie", MarriageFields(), 1, marriage(7, QDate(2024, 5, 4)));
    insertAct("Casatorie", MarriageFields(), 3, marriage(9, QDate(2024, 6, 1)));
    const auto pages = MarriagePeriodLetters(QDate(2024, 5, 1), QDate(2024, 5, 31), kOffice);
    ASSERT_EQ(pages.size(), 4u);
    const QStringList expected{"POPA ANA", "IONESCU MIHAI", "RUS DANA", "IONESCU MIHAI"};
    for (size_t i = 0; i < pages.size(); ++i) {
        const auto v = asMap(pages[i]);
        EXPECT_EQ(v.at("[NUME]"), expected[int(i)]) << i;
        EXPECT_EQ(v.at("[JUDET]"), "BRASOV") << i;
        EXPECT_EQ(v.at("[CONSILIUL]"), "MUNICIPIUL BRASOV") << i;
        // Pages 0 and 1 belong to act 7 (NRINREG 7 + 100 = 107); pages 2 and 3 to act 8 (108).
        EXPECT_EQ(v.at("[NR]"), i < 2 ? "107" : "108") << i;
    }
    const QString text = written(pages);
    // Four pages must each print the heading once, so the written text holds it exactly four
    // times.
    EXPECT_EQ(text.count(QStringLiteral("JUDEŢUL BRASOV")), 4);
    EXPECT_EQ(text.count(QStringLiteral("CONSILIUL LOCAL MUNICIPIUL BRASOV")), 4);
    EXPECT_LT(text.indexOf(QStringLiteral("pe POPA ANA")), text.indexOf(QStringLiteral("pe RUS DANA")));

    // Act 5 is inserted before act 4 with the lower CRT; the batch still puts act 4 first, whose
    // NRINREG 4 + 500 = 504.
    insertAct("Decese", DeathFields(), 10, death(5, "FEMININ", QDate()));
    insertAct("Decese", DeathFields(), 11, death(4, "MASCULIN", QDate(1950, 1, 1)));
    const auto deaths = DeathPeriodLetters(QDate(2024, 3, 1), QDate(2024, 3, 31), kOffice);
    ASSERT_EQ(deaths.size(), 2u);
    EXPECT_EQ(asMap(deaths[0]).at("[NR]"), "504");
    // The second death page is act 5, whose invalid birth-act date gives the dotted [DATAACT].
    EXPECT_EQ(asMap(deaths[1]).at("[DATAACT]"), "anul ...... luna .... ziua ....");
    // A range with no acts yields no pages at all.
    EXPECT_TRUE(MarriagePeriodLetters(QDate(2023, 1, 1), QDate(2023, 12, 31), kOffice).empty());
}

// Writes two pages where the second cannot be encoded. The first page is counted as written, yet
// the outcome reports failure with an error. No destination file and no other file is left in the
// temp folder.
TEST_F(MentionCommunicationsTest, ABatchThatFailsHalfWayLeavesNoDocument) {
    const ActRecord m = marriage(7, QDate(2024, 5, 4));
    std::vector<TemplateValues> pages{SpouseBirthLetter(m, Spouse::Wife, kOffice, "1", QDate(2024, 5, 6)),
                                      SpouseBirthLetter(m, Spouse::Husband, kOffice, "1", QDate(2024, 5, 6))};
    // The extra [NUME] pair is added after the page's own, so this value is the one that reaches
    // the encoder.
    pages[1].emplace_back(QStringLiteral("[NUME]"), QStringLiteral("名"));  // no code-page letter for it
    TRTFReplace rtf;
    rtf.RTFDest = workspace().tempDir + QStringLiteral("/ComunicM0.rtf");
    const DocumentOutcome out = WritePages(rtf, LetterTemplate(true), pages);
    EXPECT_FALSE(out.written);
    EXPECT_EQ(out.pagesWritten, 1);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_FALSE(QFile::exists(rtf.RTFDest));
    EXPECT_EQ(QDir(workspace().tempDir).entryList(QDir::Files), QStringList());
}

// The list starts empty when no file exists. AddCounty must reread the file written meanwhile
// rather than rely on an earlier read. It returns the whole list with the new county appended. A
// county already present is not added again. The file ends up as CP1250 bytes with CRLF after
// every line, and no .lock file remains.
TEST_F(MentionCommunicationsTest, CountyListStaysWholeInItsCodePage) {
    const QString file = dataPath(kCountyListFile);
    EXPECT_TRUE(ReadCountyList().isEmpty());
    // Stored by another workstation (or another dialog) since this one read the list.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ALBA\r\nSIBIU\r\n");
    }
    // The comma-below Ț given here comes back as the cedilla form Ţ, the form the code page
    // stores.
    EXPECT_EQ(AddCounty(QStringLiteral("BISTRIȚA-NĂSĂUD")), (QStringList{"ALBA", "SIBIU", "BISTRIŢA-NĂSĂUD"}));
    EXPECT_EQ(AddCounty(QStringLiteral("SIBIU")), (QStringList{"ALBA", "SIBIU", "BISTRIŢA-NĂSĂUD"}));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    std::string expected;
    char32_t bad = 0;
    ASSERT_TRUE(dbase::toCp1250("ALBA\r\nSIBIU\r\nBISTRIŢA-NĂSĂUD\r\n", expected, bad));
    EXPECT_EQ(bytes.toStdString(), expected);
    EXPECT_EQ(ReadCountyList(), (QStringList{"ALBA", "SIBIU", "BISTRIŢA-NĂSĂUD"}));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".lock")));
}

}  // namespace
