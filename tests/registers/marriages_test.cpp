// The marriage register's rules: the editor's checks, the number unique in its
// year (letters in capitals), numbering, the bulletin row that follows a modified
// act, the search, the certificate's mentions, the publication's ages, the annex 55
// papers and the lists of the register.
#include "register_support.h"

#include "registers/marriages/marriage_register.h"

#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"

using namespace orvelin;
using namespace orvelin::registers;
using namespace orvelin::registers::marriages;
using registers_test::MakeCnp;
using registers_test::MarriageAct;
using registers_test::SetValue;
using registers_test::RegisterFixture;

namespace {

// Builds a Mention whose only piece is its whole text.
Mention mention(const QDate& d, const QString& text) {
    Mention m;
    m.date = d;
    m.text = text;
    m.pieces = QStringList{text};
    return m;
}

// Only the locality and county are set, both BRASOV; the annex 55 [DATALOC] below is built from
// them.
OfficeTexts office() {
    OfficeTexts o;
    o.localitate = "BRASOV";
    o.judet = "BRASOV";
    return o;
}

// Returns "<missing>" for an absent key, so a missing value never matches an expected empty one.
QString value(const TemplateValues& v, const QString& key) {
    for (const auto& [k, x] : v)
        if (k == key) return x;
    return "<missing>";
}

// check clears asked and runs the marriage rules with a callback that records each question as
// field|title|text and answers with the given bool; add writes for the current year and fails the
// test if the act is not saved.
class MarriagesTest : public RegisterFixture {
protected:
    // answer defaults to true, so tests that do not look at questions always get Da.
    std::optional<Problem> check(const ActRecord& r, CheckContext c = {}, bool answer = true) {
        asked.clear();
        return registers_test::CheckAct(MarriageRegister(), MarriageRules(), r, c,
                                        [&](const QString& field, const QString& title, const QString& text) {
                                            asked << field + "|" + title + "|" + text;
                                            return answer;
                                        });
    }
    qint64 add(const ActRecord& r) {
        const auto w = MarriageWriter().add(r, thisYear());
        EXPECT_TRUE(w.saved) << w.error.toStdString();
        return w.crt;
    }
    ActStore acts() const { return ActStore(MarriageRegister(), MarriageRegister().current); }
    QStringList asked;
};

TEST_F(MarriagesTest, EditorChecksStopAtTheFirstProblemWithItsFieldAndMessage) {
    const QDate day(thisYear(), 3, 10);
    // Each row changes one field of act 5 in volume 1 of 10 March and must stop on that field with
    // that message.
    const struct {
        const char* field;
        QVariant value;
        const char* problemField;
        const char* message;
    } rows[] = {
        {"VOLUM", qint64(0), "VOLUM", "Ati uitat sa specificati volumul!"},
        {"NR", qint64(0), "NR", "Ati uitat Numarul Actului!"},
        {"DINDATA", QDate(), "DINDATA", "Ati uitat Data Actului!"},
        {"MNUME", " ", "MNUME", "Ati uitat Numele Sotului!"},
        {"FNUME", "", "FNUME", "Ati uitat Numele Sotiei!"},
        {"MPRENUME", "", "MPRENUME", "Ati uitat Preumele Sotului!"},
        {"FPRENUME", "", "FPRENUME", "Ati uitat Prenumele Sotiei!"},
        {"MCNP", "1900501123", "MCNP", "CNP Incorect!"},
        {"FCNP", "29", "FCNP", "CNP Incorect!"},
    };
    for (const auto& row : rows) {
        ActRecord r = MarriageAct(1, 5, day);
        SetValue(r, row.field, row.value);
        const auto stop = check(r);
        ASSERT_TRUE(stop) << row.field;
        EXPECT_EQ(stop->field, row.problemField) << row.field;
        EXPECT_EQ(stop->message, QString::fromUtf8(row.message)) << row.field;
        // These problems are hard stops, not questions to the clerk.
        EXPECT_FALSE(stop->question) << row.field;
    }
    // The unchanged act passes, so each row's problem comes from its single change.
    EXPECT_FALSE(check(MarriageAct(1, 5, day)));

    // Both codes may stay empty when the birth dates are given; a spouse without
    // either is asked for the date (a new act starts without one).
    ActRecord noCodes = MarriageAct(1, 5, day).set("MCNP", "").set("FCNP", "");
    EXPECT_FALSE(check(noCodes));
    // NewMarriageAct leaves the husband's birth date invalid; once the four names are filled, the
    // first stop is MANUL with the husband's message, and then the wife's once his date is set.
    ActRecord fresh = NewMarriageAct("BRASOV", "BRASOV", day);
    EXPECT_FALSE(SpouseBirthDate(fresh, Spouse::Husband).isValid());
    fresh.set("VOLUM", 1).set("NR", 5).set("MNUME", "A").set("MPRENUME", "B").set("FNUME", "C").set("FPRENUME", "D");
    auto stop = check(fresh);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->field, "MANUL");
    EXPECT_EQ(stop->message, "Ati uitat Data nasterii Sotului!");
    SetSpouseBirthDate(fresh, Spouse::Husband, QDate(1990, 1, 1));
    EXPECT_EQ(check(fresh)->message, "Ati uitat Data nasterii Sotiei!");

    // An old act without codes or birth dates is corrected as the register has it.
    ActRecord old = MarriageAct(1, 5, day).set("MCNP", "").set("FCNP", "");
    SetSpouseBirthDate(old, Spouse::Husband, QDate());
    SetSpouseBirthDate(old, Spouse::Wife, QDate());
    // With CheckContext{true, 1, year} the act without codes or dates is accepted, but the same
    // record checked as a new act is refused.
    EXPECT_FALSE(check(old, CheckContext{true, 1, thisYear()}));
    EXPECT_EQ(check(old)->message, "Ati uitat Data nasterii Sotului!");
}

TEST_F(MarriagesTest, ACodeOfTheOtherSexIsAskedAndNuStopsTheSave) {
    const QDate day(thisYear(), 3, 10);
    // The husband's code for a woman is asked before the wife's code is looked at.
    ActRecord r = MarriageAct(1, 5, day).set("MCNP", MakeCnp(2, QDate(1990, 5, 1))).set("FCNP", "29");
    // Answering Nu stops on MCNP as a question, and asked holds exactly one entry with the title
    // "Casatorie noua".
    auto stop = check(r, {}, false);
    ASSERT_TRUE(stop);
    EXPECT_TRUE(stop->question);
    EXPECT_EQ(stop->field, "MCNP");
    EXPECT_EQ(asked, QStringList{"MCNP|Casatorie noua|Sotul are CNP de femeie!\rContinuam in halul asta?"});
    // Da goes on to the remaining checks.
    stop = check(r, {}, true);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->field, "FCNP");
    EXPECT_EQ(stop->message, "CNP Incorect!");

    // The wife's code has first digit 1: Nu stops as a question, and Da lets the whole check pass.
    ActRecord wife = MarriageAct(1, 5, day).set("FCNP", MakeCnp(1, QDate(1992, 3, 1)));
    EXPECT_TRUE(check(wife, {}, false)->question);
    EXPECT_EQ(asked, QStringList{"FCNP|Casatorie noua|Sotia are CNP de barbat!\rContinuam in halul asta?"});
    EXPECT_FALSE(check(wife, {}, true));
}

TEST_F(MarriagesTest, NumberIsUniqueInItsYearWithTheLetterInCapitals) {
    const int y = thisYear();
    // Act 12 is saved without a letter, and act 20 with a small "a".
    const qint64 crt = add(MarriageAct(1, 12, QDate(y, 2, 1)));
    add(MarriageAct(1, 20, QDate(y, 2, 2), "a"));
    const QString taken = "Exista deja ACTUL cu Nr.12 in volumul 1 din acelasi an!";

    const struct {
        qint64 volume, number;
        QDate date;
        const char* letter;
        bool refused;
    } rows[] = {
        {1, 12, QDate(y, 11, 30), "", true},
        {1, 12, QDate(y, 5, 1), "A", false},      // a letter makes another number
        {1, 12, QDate(y - 1, 12, 31), "", false},  // another year
        {2, 12, QDate(y, 5, 1), "", false},        // another volume
        {1, 20, QDate(y, 5, 1), "A", true},        // "20a" was saved: "20A" is the same number
        {1, 20, QDate(y, 5, 1), "a", true},
    };
    // Each row is checked as a new act; the message is compared only for the number-12 rows, since
    // the number-20 refusals name another number.
    for (const auto& row : rows) {
        const auto stop = check(MarriageAct(row.volume, row.number, row.date, row.letter));
        EXPECT_EQ(bool(stop), row.refused) << row.number << row.letter;
        if (stop && row.number == 12) {
            EXPECT_EQ(stop->message, taken);
        }
    }
    // The saved letter is a capital, also when the writer is given a small one.
    EXPECT_EQ(count("Casatorie", "NRDET = 'A' AND NR = ?1", 20), 1);
    ASSERT_TRUE(MarriageWriter().add(MarriageAct(1, 30, QDate(y, 2, 3), "c"), y).saved);
    EXPECT_EQ(count("Casatorie", "NRDET = 'C' AND NR = ?1", 30), 1);
    // Modifying an act without changing its number passes: the act itself is left out.
    EXPECT_FALSE(check(MarriageAct(1, 12, QDate(y, 2, 1)), CheckContext{true, crt, y}));

    // The check runs again inside the write: another workstation saved it first.
    const auto w = MarriageWriter().add((MarriageAct(1, 20, QDate(y, 6, 1), "A")), y);
    EXPECT_FALSE(w.saved);
    ASSERT_TRUE(w.problem);
    EXPECT_EQ(w.problem->field, "NR");
    EXPECT_EQ(count("Casatorie"), 3);
}

TEST_F(MarriagesTest, NumberingMovesOnlyOnceAnActIsWritten) {
    const int y = thisYear();
    SetIndex("NRCASAT", "40");
    WriteIni("VARCAS", "VOLUM", "2");
    // NRCASAT 40 and VARCAS volume 2 become the new act's proposals.
    const ActRecord proposed = NewMarriageAct("BRASOV", "BRASOV", QDate(y, 3, 1));
    EXPECT_EQ(proposed.number("NR"), 40);
    EXPECT_EQ(proposed.number("VOLUM"), 2);

    // Saving 57 in volume 3 sets NRCASAT to 58 (saved number plus one) and the volume to 3.
    const qint64 crt = add(MarriageAct(3, 57, QDate(y, 3, 1)));
    EXPECT_EQ(PeekIndex("NRCASAT"), "58");
    EXPECT_EQ(ReadIni("VARCAS", "VOLUM"), "3");
    // A number typed lower than the proposal lowers the next proposal.
    add(MarriageAct(3, 10, QDate(y, 3, 2)));
    EXPECT_EQ(PeekIndex("NRCASAT"), "11");

    // A refused add moves nothing.
    EXPECT_FALSE(MarriageWriter().add((MarriageAct(3, 10, QDate(y, 4, 2))), y).saved);
    EXPECT_EQ(PeekIndex("NRCASAT"), "11");
    EXPECT_EQ(ReadIni("VARCAS", "VOLUM"), "3");

    // Modifying never changes the number proposal; the volume follows the act.
    const auto m = MarriageWriter().modify(crt, MarriageRegister().current,
                                           (MarriageAct(5, 90, QDate(y, 3, 1))), y);
    ASSERT_TRUE(m.saved) << m.error.toStdString();
    EXPECT_EQ(PeekIndex("NRCASAT"), "11");
    EXPECT_EQ(ReadIni("VARCAS", "VOLUM"), "5");
}

TEST_F(MarriagesTest, ModifyRewritesTheBulletinRowWithTranscris) {
    const int y = thisYear();
    const qint64 crt = add(MarriageAct(1, 3, QDate(y, 2, 1)));
    const qint64 other = add(MarriageAct(1, 4, QDate(y, 2, 1)));
    // Both acts get bulletin rows with TRANSCRIS 0 and IDEXT equal to their CRT.
    for (qint64 c : {crt, other})
        db().exec("INSERT INTO StatCas (IDEXT, CRT, TRANSCRIS) VALUES (?1, ?1, 0)", {std::int64_t(c)});

    // The modified act has letter "b", the wife's surname DOBRE, a foreign citizenship, and a
    // husband born 31 December 1988.
    ActRecord changed = MarriageAct(1, 3, QDate(y, 2, 5), "b").set("FNUME", "DOBRE").set("FCETAT", "ITALIANA");
    SetSpouseBirthDate(changed, Spouse::Husband, QDate(1988, 12, 31));
    ASSERT_TRUE(MarriageWriter().modify(crt, MarriageRegister().current, changed, y).saved);
    const auto row = db().select("SELECT TRANSCRIS, FNUMEP, MDATAN, FCETAT, DINDATA FROM StatCas WHERE CRT = ?1",
                                 {std::int64_t(crt)});
    ASSERT_EQ(row.rows.size(), 1u);
    // A lettered act gives TRANSCRIS 1; FNUMEP joins the new surname with the helper's MARIA;
    // dates are stored as yyyy-MM-dd text.
    EXPECT_EQ(IntOf(row.rows[0][0]), 1);
    EXPECT_EQ(TextOf(row.rows[0][1]), "DOBRE MARIA");
    EXPECT_EQ(TextOf(row.rows[0][2]), "1988-12-31");
    EXPECT_EQ(TextOf(row.rows[0][3]), "ITALIANA");
    EXPECT_EQ(TextOf(row.rows[0][4]), QString("%1-02-05").arg(y));
    // Without a letter: 2. The other act's bulletin is not touched.
    ASSERT_TRUE(MarriageWriter().modify(crt, MarriageRegister().current, (MarriageAct(1, 3, QDate(y, 2, 5))), y).saved);
    EXPECT_EQ(count("StatCas", "TRANSCRIS = 2 AND CRT = ?1", crt), 1);
    EXPECT_EQ(count("StatCas", "TRANSCRIS = 0 AND CRT = ?1", other), 1);
}

TEST_F(MarriagesTest, EditorFillsAsTheClerkTypes) {
    ActRecord a = NewMarriageAct("BRASOV", "BRASOV", QDate(2024, 5, 5));
    // MMAMAN is already typed, so FillParentSurnames copies MNUME into MTATAN only and leaves the
    // wife's fields alone.
    a.set("MNUME", "POPA").set("MMAMAN", "VASILE");
    FillParentSurnames(a, Spouse::Husband);
    EXPECT_EQ(a.text("MTATAN"), "POPA");
    EXPECT_EQ(a.text("MMAMAN"), "VASILE");  // typed already: kept
    EXPECT_EQ(a.text("FTATAN"), "");

    a.set("MNUMEF", "POPA");
    // FillWifeMarriedName copies MNUMEF into the empty FNUMEF; the second call with DOBRE leaves
    // POPA, since FNUMEF is no longer empty.
    FillWifeMarriedName(a);
    EXPECT_EQ(a.text("FNUMEF"), "POPA");
    a.set("MNUMEF", "DOBRE");
    FillWifeMarriedName(a);
    EXPECT_EQ(a.text("FNUMEF"), "POPA");

    // A code with first digit 6 and 29 February 2004 sets both the wife's birth date and FACTDATA.
    a.set("FCNP", MakeCnp(6, QDate(2004, 2, 29)));
    ApplySpouseCode(a, Spouse::Wife);
    EXPECT_EQ(SpouseBirthDate(a, Spouse::Wife), QDate(2004, 2, 29));
    EXPECT_EQ(a.date("FACTDATA"), QDate(2004, 2, 29));
    // Emptying the code never sets a zero date.
    a.set("FCNP", "");
    ApplySpouseCode(a, Spouse::Wife);
    EXPECT_EQ(SpouseBirthDate(a, Spouse::Wife), QDate(2004, 2, 29));
}

TEST_F(MarriagesTest, SearchIsABoundPrefixFilterWithTheYearAfter1800) {
    const int y = thisYear();
    // POP%ESCU holds a literal '%', so the search can show that a typed '%' is not a wildcard.
    add(MarriageAct(1, 1, QDate(y, 1, 1)).set("MNUMEF", "POP%ESCU"));
    add(MarriageAct(1, 2, QDate(y, 12, 31)).set("MNUMEF", "POPESCU"));
    // 1 January of next year is just past the year filter's end, so only two acts belong to year
    // y.
    add(MarriageAct(1, 3, QDate(y + 1, 1, 1)).set("MNUMEF", "POPA"));

    EXPECT_EQ(MarriageSearch(MarriageSearchCriteria{}, false).kind, SearchOutcome::Kind::Cancelled);
    MarriageSearchCriteria c;
    // A year of 1799 alone counts as no criterion.
    c.year = 1799;
    EXPECT_EQ(MarriageSearch(c, true).kind, SearchOutcome::Kind::NoCriteria);

    const struct {
        const char* married;
        int year;
        qint64 found;
    } rows[] = {
        {"pop", 0, 3},   // capitalised prefix
        {"POP%", 0, 1},  // a typed % is itself
        {"", y, 2},      // 1 January to 1 January of the next year
        {"POPE", y, 1},
    };
    // Every row must give a Filtered outcome, and acts().count applies its filter to the stored
    // acts.
    for (const auto& row : rows) {
        MarriageSearchCriteria k;
        k.husbandMarriedName = row.married;
        k.year = row.year;
        const auto out = MarriageSearch(k, true);
        ASSERT_EQ(out.kind, SearchOutcome::Kind::Filtered) << row.married;
        EXPECT_EQ(acts().count(out.filter), row.found) << row.married << row.year;
    }
}

TEST_F(MarriagesTest, AgesOnTheDayOfPrintingWithA29FebruaryBirthday) {
    // For a 29 February birthday the age turns 19 on 28 February 2023 in a common year, while in
    // leap 2024 it turns 20 only on 29 February.
    EXPECT_EQ(AgeInYears(2004, 2, 29, QDate(2023, 2, 27)), 18);
    EXPECT_EQ(AgeInYears(2004, 2, 29, QDate(2023, 2, 28)), 19);
    EXPECT_EQ(AgeInYears(2004, 2, 29, QDate(2024, 2, 28)), 19);
    EXPECT_EQ(AgeInYears(2004, 2, 29, QDate(2024, 2, 29)), 20);

    ActRecord a = MarriageAct(1, 7, QDate(2020, 6, 1));
    // With the wife born 29 February 1992, [ANIEA] is 29 on 28 February 2021 and 28 a day earlier.
    EXPECT_EQ(value(PublicationValues(a, QDate(2021, 2, 28), office()), "[ANIEA]"), "29");
    EXPECT_EQ(value(PublicationValues(a, QDate(2021, 2, 27), office()), "[ANIEA]"), "28");

    // An empty code fills its 13 extract cells with blanks.
    a.set("MCNP", "");
    const auto v = MarriageExtractValues(a, {}, "15", "DGEP", QDate(2021, 1, 1), office());
    EXPECT_EQ(value(v, "`A"), " ");
    EXPECT_EQ(value(v, "`M"), " ");
    EXPECT_EQ(value(v, "`N"), a.text("FCNP").left(1));
    EXPECT_EQ(value(v, "[MENTIUNE]"), " ");

    // The multilingual extract: birth dates digit by digit, mentions joined.
    const auto m = MarriageMultilingualValues(a, {mention(QDate(2021, 1, 2), "DIVORT"), mention(QDate(2021, 3, 4), "NUME REVENIT")},
                                              "SPCLEP", QDate(2021, 5, 6), "7");
    QString wife, husband;
    // Joins [F1]..[F8] and [M1]..[M8] into eight-digit ddMMyyyy strings.
    for (int i = 1; i <= 8; ++i) {
        wife += value(m, QString("[F%1]").arg(i));
        husband += value(m, QString("[M%1]").arg(i));
    }
    EXPECT_EQ(wife, "29021992");
    EXPECT_EQ(husband, "01051990");
    // The two mention texts are joined with "; " and end with a period.
    EXPECT_EQ(value(m, "[MENTIUNE]"), "DIVORT; NUME REVENIT.");
    EXPECT_EQ(value(m, ".1.") + value(m, ".8."), "01");
}

TEST_F(MarriagesTest, Annex55ForAPeriodHasFourPagesTheLatestCertificateAndTheForeignWifesT) {
    const int y = thisYear();
    // Act 8A has a foreign wife and three certificates; the one dated latest (CB, 9 February) is
    // not the highest number or the last one added.
    const qint64 first = add(MarriageAct(1, 8, QDate(y, 2, 1), "A").set("FCETAT", "ITALIANA"));
    add(MarriageAct(1, 9, QDate(y, 2, 2)));
    add(MarriageAct(1, 10, QDate(y, 4, 1)));  // outside the period
    const CertificateStore certificates(MarriageRegister().current);
    certificates.add(first, "CA", 100, QDate(y, 2, 3));
    certificates.add(first, "CB", 200, QDate(y, 2, 9));
    certificates.add(first, "CC", 50, QDate(y, 2, 5));

    // February gives act 8A two pages (the second with a "T" suffix, the citizenship and blank SM)
    // and act 9 two pages; act 10 in April is left out.
    const auto pages = Annex55PeriodPages(Period{QDate(y, 2, 1), QDate(y, 2, 28)}, office());
    ASSERT_EQ(pages.size(), 4u);
    const char* expected[][5] = {
        // [ACTNR], [CS], [SM], [CR], [CETATENIE]
        {"8A", "CB", "X", "X", "-"},
        {"8AT", "CB", " ", " ", "ITALIANA"},
        {"9", "-", "X", "X", "-"},
        {"9", "-", " ", "X", "-"},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(value(pages[i], "[ACTNR]"), expected[i][0]) << i;
        EXPECT_EQ(value(pages[i], "[CS]"), expected[i][1]) << i;
        EXPECT_EQ(value(pages[i], "[SM]"), expected[i][2]) << i;
        EXPECT_EQ(value(pages[i], "[CR]"), expected[i][3]) << i;
        EXPECT_EQ(value(pages[i], "[CETATENIE]"), expected[i][4]) << i;
        // [DATALOC] is the act date (1 February for the first two pages, 2 February after) with
        // the office locality and county.
        EXPECT_EQ(value(pages[i], "[DATALOC]"), QString("%1 - BRASOV, jud.BRASOV").arg(QDate(y, 2, i < 2 ? 1 : 2).toString("dd.MM.yyyy")));
    }
    EXPECT_EQ(value(pages[0], "[CDATA]"), QDate(y, 2, 9).toString("dd.MM.yyyy"));

    // The selected certificate's paper: the number alone, no "T".
    const auto act = acts().find(first);
    ASSERT_TRUE(act);
    const auto selected = certificates.list(first).front();
    // With false and the first certificate the store lists (CA), the wife's page uses that series.
    const auto wife = Annex55Values(*act, Spouse::Wife, selected, false, office());
    EXPECT_EQ(value(wife, "[ACTNR]"), "8");
    EXPECT_EQ(value(wife, "[CS]"), "CA");

    // The summary has four rows numbered from 1, and row index 1 is the wife of act 8A.
    const auto summary = Annex55SummaryRows(Period{QDate(y, 2, 1), QDate(y, 2, 28)});
    ASSERT_EQ(summary.size(), 4u);
    EXPECT_EQ(summary[1].nrCrt, 2);
    EXPECT_EQ(summary[1].name, "IONESCU MARIA");
    EXPECT_EQ(summary[1].act, "8A");
    EXPECT_EQ(summary[3].nrCrt, 4);
}

TEST_F(MarriagesTest, MixedMarriagesOncePerActAndMarriagesWithCodes) {
    const int y = thisYear();
    const MentionStore mentions(MarriageRegister().current, 3);
    // Act 1 has a transcription mention and a second mention, and must still appear once.
    const qint64 transcribed = add(MarriageAct(1, 1, QDate(y, 1, 5)).set("MNUME", "ZAHARIA"));
    mentions.add(transcribed, QDate(y, 1, 6), "ACT TRANSCRIS DIN SPANIA");
    mentions.add(transcribed, QDate(y, 1, 7), "ACT RECTIFICAT");
    add(MarriageAct(1, 2, QDate(y, 1, 6), "A").set("FCETAT", "MOLDOVEANA"));
    // Empty or blank citizenship does not count as foreign.
    add(MarriageAct(1, 3, QDate(y, 1, 7)).set("MCETAT", "").set("FCETAT", " ").set("MNUME", "ANGHEL"));  // not foreign
    // Act 4 has only a DIVORT mention, so it is not mixed.
    const qint64 romanian = add(MarriageAct(1, 4, QDate(y, 1, 8)));
    mentions.add(romanian, QDate(y, 1, 9), "DIVORT");
    add(MarriageAct(1, 5, QDate(y, 3, 1)).set("FCETAT", "GERMANA"));  // outside the period

    const Period january{QDate(y, 1, 1), QDate(y, 1, 31)};
    const auto mixed = MixedMarriages(january);
    // Two rows: act 1 once despite its two mentions, then 2A with MOLDOVEANA.
    ASSERT_EQ(mixed.rows.size(), 2u);
    EXPECT_EQ(TextOf(mixed.rows[0][0]), "1");
    EXPECT_EQ(TextOf(mixed.rows[0][2]), "ZAHARIA ION");
    EXPECT_EQ(TextOf(mixed.rows[1][0]), "2A");
    EXPECT_EQ(TextOf(mixed.rows[1][7]), "MOLDOVEANA");

    // Acts without a letter first, each group by the husband's surname.
    const auto coded = MarriagesWithCodes(january);
    QStringList order;
    for (const auto& r : coded.rows) order << TextOf(r[0]);
    // Act 3 (ANGHEL) and then act 4 come before act 1 (ZAHARIA) and 2A; the March act is outside
    // the period, and the list has 11 columns.
    EXPECT_EQ(order, (QStringList{"3", "4", "1", "2A"}));
    EXPECT_EQ(coded.columns.size(), 11u);
}

}  // namespace
