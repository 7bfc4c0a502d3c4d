// The birth register's rules: the editor's checks, duplicates across years and
// table sets, numbering, the bulletin rows that follow a modified act, the search,
// the extracts' values and the register's lists.
#include "register_support.h"

#include "registers/births/birth_register.h"
#include "registers/common/mention_models.h"

#include "core/siruta.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"

using namespace orvelin;
using namespace orvelin::registers;
using namespace orvelin::registers::births;
using registers_test::BirthAct;
using registers_test::MakeCnp;
using registers_test::SetValue;
using registers_test::RegisterFixture;

namespace {

// Builds search criteria from the child's surname, the father's first name, a year and an act
// number; the zero defaults do not narrow the search, as the "ion" search below still finds acts
// of every year and number.
BirthSearchCriteria criteria(const char* child, const char* father = "", int year = 0, qint64 number = 0) {
    BirthSearchCriteria c;
    c.childName = child;
    c.fatherFirstName = father;
    c.year = year;
    c.number = number;
    return c;
}

// Gives the birth tests short names for the editor's checks, for storing acts directly and for the
// register's current and archive table sets.
class BirthsTest : public RegisterFixture {
protected:
    // Runs the birth rules on a record and returns the first problem or an empty optional; the
    // default context checks it as a new act, while CheckContext{true, 3, y} below checks the
    // stored act 3 so that it is not its own duplicate.
    std::optional<Problem> check(const ActRecord& r, CheckContext c = {}) {
        return registers_test::CheckAct(BirthRegister(), BirthRules(), r, c);
    }
    // Saves an act straight into `set`, as an earlier day's work left it.
    void store(qint64 crt, const ActRecord& r, const TableSet& set) { ActStore(BirthRegister(), set).insert(crt, r); }
    // The set that holds this year's acts.
    const TableSet& current() { return BirthRegister().current; }
    // Dereferences the register's archive set, so these tests rely on the birth register having
    // one.
    const TableSet& old() { return *BirthRegister().old; }
};

// The expected problem is the one for the field that was spoiled, so the rows also fix which
// checks exist and the exact message text each one gives.
TEST_F(BirthsTest, EditorChecksStopAtTheFirstProblemWithItsFieldAndMessage) {
    const QDate day(thisYear(), 3, 10);
    const struct {
        const char* field;
        QVariant value;
        const char* problemField;
        const char* message;
    } rows[] = {
        {"VOLUM", qint64(0), "VOLUM", "Lipseste numarul Volumului!"},
        {"NR", qint64(0), "NR", "Lipseste numarul Actului de Nastere!"},
        {"DINDATA", QDate(), "DINDATA", "Lipseste data Actului de Nastere!"},
        {"CNUME", " ", "CNUME", "Lipseste Numele copilului!"},
        {"CCNP", "1234567890123", "CCNP", "CNP Copil incorect!"},
        {"CCETAT", "", "CCETAT", "Lipseste Cetatenia copilului!"},
        {"CNATION", "", "CNATION", "Lipseste Nationalitatea copilului!"},
        {"CLOC", "", "CLOC", "Lipseste Localitatea nasterii copilului!"},
        {"CJUD", "", "CJUD", "Lipseste Judetul nasterii copilului!"},
        {"CTARA", "", "CTARA", "Lipseste Tara de nastere a copilului!"},
        {"TCNP", "1900101123450", "TCNP", "CNP TATA incorect!"},
        {"MCNP", "29", "MCNP", "CNP MAMA incorect!"},
        {"CTARA", "ITALIA", "CMENTIUNE", "Nu ati scris la Mentiuni: ACT TRANSCRIS !"},
    };
    // Each row starts again from the valid act and spoils one field, so the first problem can only
    // come from that field; the last row is the exception: a foreign country is reported on
    // CMENTIUNE, not on CTARA.
    for (const auto& row : rows) {
        ActRecord r = BirthAct(1, 5, day);
        SetValue(r, row.field, row.value);
        const auto p = check(r);
        ASSERT_TRUE(p) << row.field;
        EXPECT_EQ(p->field, row.problemField) << row.field;
        EXPECT_EQ(p->message, QString::fromUtf8(row.message)) << row.field;
    }
    // The untouched act passes, which shows that each failure above came from the spoiled field
    // alone.
    EXPECT_FALSE(check(BirthAct(1, 5, day)));

    // A stillbirth (no child code) needs no citizenship, nationality or place.
    ActRecord still = BirthAct(1, 5, day);
    // With the child's code blank the act counts as a stillbirth, and citizenship, nationality,
    // place and county may all be empty too.
    for (const char* f : {"CCNP", "CCETAT", "CNATION", "CLOC", "CJUD"}) still.set(f, "");
    EXPECT_FALSE(check(still));
    // Born abroad and written as transcribed.
    EXPECT_FALSE(check(BirthAct(1, 5, day).set("CTARA", "ITALIA").set("CMENTIUNE", "ACT TRANSCRIS")));

    // The guardian's block counts only when the child is in the guardian's care.
    ActRecord g = BirthAct(1, 5, day).set("DCNP", "123").set("DNUME", "");
    // A bad guardian code and an empty guardian surname pass here because CAZ is not yet the
    // guardian's care.
    EXPECT_FALSE(check(g));
    // In guardian's care the guardian checks come in order: the code first, then the surname, then
    // the first name, each shown only after the one before is fixed.
    g.set("CAZ", kCazTutore);
    EXPECT_EQ(check(g)->message, "CNP Tutore incorect!");
    g.set("DCNP", "");
    EXPECT_EQ(check(g)->message, "Lipseste Numele tutore!");
    g.set("DNUME", "IONESCU");
    EXPECT_EQ(check(g)->message, "Lipseste Prenumele tutore!");
}

// PreparedRecord writes UnknownFatherDate into TDATAN only when the father has neither a first
// name nor a code; once a first name is given, the date BirthAct supplied is kept.
TEST_F(BirthsTest, FatherWithoutNameAndCodeGetsTheUnknownDate) {
    ActRecord r = BirthAct(1, 5, QDate(thisYear(), 3, 10)).set("TPRENUME", "").set("TCNP", "");
    EXPECT_EQ(PreparedRecord(BirthRegister(), BirthRules(), r).date("TDATAN"), UnknownFatherDate());
    r.set("TPRENUME", "ION");
    EXPECT_EQ(PreparedRecord(BirthRegister(), BirthRules(), r).date("TDATAN"), QDate(1990, 5, 1));
}

// These helpers work on a bare record with no register, copying what the clerk typed in one block
// into the empty fields of another.
TEST(BirthEditor, FillsAsTheClerkTypesAndDatesOfUnknownParents) {
    ActRecord r;
    r.set("CNUME", "DOBRE").set("MNUME", "VASILE").set("DJUD", "SECTOR 3").set("DNR", "12").set("TJUD2", "ILFOV");
    // FillParentSurnames gives the father the child's surname and keeps the mother's typed
    // surname; FillParentDomicile copies the county to the mother's empty MJUD2 but leaves the
    // father's typed TJUD2, and copies DNR into TSTRNR.
    FillParentSurnames(r);
    FillParentDomicile(r);
    EXPECT_EQ(r.text("TNUME"), "DOBRE");
    EXPECT_EQ(r.text("MNUME"), "VASILE");  // typed already: kept
    EXPECT_EQ(r.text("TJUD2"), "ILFOV");
    EXPECT_EQ(r.text("MJUD2"), "SECTOR 3");
    EXPECT_EQ(r.text("TSTRNR"), "12");

    // A code beginning with 6 and encoding 2021-02-28 makes ApplyChildCode set the sex to FEMININ,
    // and ChildBirthDate then gives that date.
    r.set("CCNP", MakeCnp(6, QDate(2021, 2, 28)));
    ApplyChildCode(r);
    EXPECT_EQ(r.text("CSEX"), "FEMININ");
    EXPECT_EQ(ChildBirthDate(r), QDate(2021, 2, 28));
    // A one-digit code tells neither sex nor date, so CSEX is cleared rather than left as FEMININ.
    r.set("CCNP", "4");  // a code that tells neither sex nor date
    ApplyChildCode(r);
    EXPECT_EQ(r.text("CSEX"), "");

    ActRecord bad;
    // The 30th of February is no date; ChildBirthDate returns an invalid date instead of
    // correcting or replacing it.
    bad.set("CANUL", 2021).set("CLUNA", 2).set("CZIUA", 30);
    EXPECT_FALSE(ChildBirthDate(bad).isValid());  // shown empty, never as today

    // 1900-01-01, the unknown-father date and a null date all print as " - "; any other date
    // prints as dd.MM.yyyy.
    EXPECT_EQ(ParentBirthDateText(QDate(1900, 1, 1)), " - ");
    EXPECT_EQ(ParentBirthDateText(UnknownFatherDate()), " - ");
    EXPECT_EQ(ParentBirthDateText(QDate()), " - ");
    EXPECT_EQ(ParentBirthDateText(QDate(1908, 3, 19)), "19.03.1908");
}

// Duplicates are looked up by volume, number with its letter and year of the act date, across the
// current and archive sets alike.
TEST_F(BirthsTest, NumbersAndCodesAreUniqueAcrossYearsAndTableSets) {
    const int y = thisYear();
    store(1, BirthAct(1, 15, QDate(y, 2, 1)), current());
    store(2, BirthAct(1, 40, QDate(y - 1, 6, 1)), old());
    // An act of this year left in the archive set (its date was changed later).
    store(3, BirthAct(1, 60, QDate(y, 2, 2)).set("CCNP", MakeCnp(6, QDate(y, 1, 30), 777)), old());

    // The duplicate message; %1 is the number that clashed.
    const QString dup = "Exista deja ACTUL cu Nr.%1 in volumul 1 din acelasi an!";
    EXPECT_EQ(check(BirthAct(1, 15, QDate(y, 5, 1)))->message, dup.arg(15));
    // NRDET adds a letter, so 15A does not clash with 15.
    EXPECT_FALSE(check(BirthAct(1, 15, QDate(y, 5, 1)).set("NRDET", "A")));  // with a letter it is another number
    EXPECT_FALSE(check(BirthAct(2, 15, QDate(y, 5, 1))));                     // another volume
    // Number 40 exists only in last year's acts, so a new act with it this year is allowed; dated
    // last year (next line) it clashes.
    EXPECT_FALSE(check(BirthAct(1, 40, QDate(y, 5, 1))));                     // used last year only
    EXPECT_EQ(check(BirthAct(1, 40, QDate(y - 1, 12, 30)))->message, dup.arg(40));
    // Act 60 is dated this year yet stored in the archive set, and it still clashes: the year of
    // the date counts, not the set.
    EXPECT_EQ(check(BirthAct(1, 60, QDate(y, 5, 1)))->message, dup.arg(60));  // found in the other set

    // The act itself, saved unchanged, passes both checks.
    EXPECT_FALSE(check(BirthAct(1, 60, QDate(y, 2, 2)).set("CCNP", MakeCnp(6, QDate(y, 1, 30), 777)),
                       CheckContext{true, 3, y}));

    // A new number with act 60's child code is refused on CCNP, and the message names act 60's
    // number, volume and date.
    const auto p = check(BirthAct(1, 61, QDate(y, 5, 1)).set("CCNP", MakeCnp(6, QDate(y, 1, 30), 777)));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->field, "CCNP");
    EXPECT_EQ(p->message, QString("Exista deja acest CNP in ACTUL Nr.60 din volumul 1 din 02.02.%1!").arg(y));
}

// The death row is written straight into Decese; a birth act dated after that death (25 Jan
// against 20 Jan) is refused for the same code.
TEST_F(BirthsTest, ACodeOfSomeoneAlreadyDeadIsRefused) {
    const int y = thisYear();
    const QString code = MakeCnp(5, QDate(y, 1, 2), 321);
    db().exec("INSERT INTO Decese (CRT, VOLUM, NR, DINDATA, CNP) VALUES (90, 3, 12, ?1, ?2)",
              {DateValue(QDate(y, 1, 20)), TextValue(code)});
    const auto p = check(BirthAct(1, 5, QDate(y, 1, 25)).set("CCNP", code));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->message, QString("Posesorul acestui CNP este deja decedat cu ACTUL Nr.12 din volumul 3 din 20.01.%1!").arg(y));
    // A death registered after the birth act does not block it.
    EXPECT_FALSE(check(BirthAct(1, 5, QDate(y, 1, 15)).set("CCNP", code)));
}

// SetIndex and PeekIndex set and read the stored counters; the proposal for the editor is the
// VOLUM and NR counters as they stand.
TEST_F(BirthsTest, NumberingMovesOnlyWithAWrittenNewAct) {
    const int y = thisYear();
    SetIndex("NR", "130");
    SetIndex("VOLUM", "2");
    SetIndex("CRT", "500");
    EXPECT_EQ(ProposedVolumeAndNumber(), std::make_pair(qint64(2), qint64(130)));
    const ActWriter writer = BirthWriter();

    // The insert keeps the number the editor checked, whatever the counter says now.
    SetIndex("NR", "135");
    // The counter was moved to 135 after the check, but the add saves number 130 and takes its
    // CRT, 500, from the CRT counter.
    const auto a = writer.add(BirthAct(2, 130, QDate(y, 3, 1)), y);
    ASSERT_TRUE(a.saved) << a.error.toStdString();
    EXPECT_EQ(a.crt, 500);
    EXPECT_EQ(ActStore(BirthRegister(), current()).find(500)->number("NR"), 130);
    // After the add NR becomes the saved number plus one (131), not 136, and CRT moves by one.
    EXPECT_EQ(PeekIndex("NR"), "131");
    EXPECT_EQ(PeekIndex("CRT"), "501");

    // Modifying an act, even an old one, leaves the proposal alone.
    const auto m = writer.modify(500, current(), BirthAct(2, 12, QDate(y, 3, 1)), y);
    // Modifying act 500 to number 12 leaves the NR counter at 131.
    ASSERT_TRUE(m.saved) << m.error.toStdString();
    EXPECT_EQ(PeekIndex("NR"), "131");

    // A lower typed number lowers the next proposal, as the office wants.
    ASSERT_TRUE(writer.add(BirthAct(3, 7, QDate(y, 3, 2)), y).saved);
    // Adding volume 3 number 7 sets the counters from that act: NR becomes 8 and VOLUM 3, even
    // though 8 is below the earlier 131.
    EXPECT_EQ(PeekIndex("NR"), "8");
    EXPECT_EQ(PeekIndex("VOLUM"), "3");
}

// Both editors passed the check before either saved, so only the check made inside the add can
// catch the clash.
TEST_F(BirthsTest, TheSecondWorkstationCannotSaveTheSameNumber) {
    const int y = thisYear();
    const ActRecord mine = BirthAct(1, 131, QDate(y, 4, 1));
    const ActRecord theirs = BirthAct(1, 131, QDate(y, 4, 2)).set("CCNP", MakeCnp(6, QDate(y, 3, 30), 999));
    // Both editors checked number 131 while it was free.
    ASSERT_FALSE(check(mine));
    ASSERT_FALSE(check(theirs));
    SetIndex("CRT", "10");
    SetIndex("NR", "131");

    const ActWriter writer = BirthWriter();
    ASSERT_TRUE(writer.add(mine, y).saved);
    const auto second = writer.add(theirs, y);
    // The second add with number 131 is refused with a problem on NR and writes no row.
    EXPECT_FALSE(second.saved);
    ASSERT_TRUE(second.problem);
    EXPECT_EQ(second.problem->field, "NR");
    EXPECT_EQ(count("Nastere"), 1);
    // The refused save moved no counter.
    EXPECT_EQ(PeekIndex("CRT"), "11");
    // Only the first save moved the counters: CRT 10 to 11 and NR 131 to 132.
    EXPECT_EQ(PeekIndex("NR"), "132");
}

// An add picks the table set from the act date: a date of last year goes to the archive set.
TEST_F(BirthsTest, AnActGoesToTheSetOfItsDateAndStaysThereWhenModified) {
    const int y = thisYear();
    const ActWriter writer = BirthWriter();
    const auto a = writer.add(BirthAct(1, 300, QDate(y - 1, 12, 30)), y);
    ASSERT_TRUE(a.saved);
    EXPECT_TRUE(BirthRegister().isOld(a.set));
    // savedElsewhere gives a message only when the act landed in a set other than the one the
    // clerk is looking at.
    EXPECT_EQ(BirthRegister().savedElsewhere(a.set, current()), "Actul a fost memorat cu succes!\rIl gasiti in ARHIVA!");
    EXPECT_FALSE(BirthRegister().savedElsewhere(a.set, old()));
    EXPECT_EQ(count("NastereOld", "CRT = ?1", a.crt), 1);
    EXPECT_EQ(count("Nastere"), 0);

    // Moving the date into this year does not move the row: it stays in NastereOld under the same
    // CRT.
    const auto m = writer.modify(a.crt, a.set, BirthAct(1, 300, QDate(y, 1, 2)), y);
    ASSERT_TRUE(m.saved) << m.error.toStdString();
    EXPECT_EQ(count("NastereOld", "CRT = ?1", a.crt), 1);
    EXPECT_EQ(count("Nastere"), 0);
}

// The bulletin row is inserted by hand; one for another CRT (999) checks that only rows of the
// modified act are rewritten.
TEST_F(BirthsTest, ModifyRewritesTheActsBulletinRowsNamesAndCodesTogether) {
    const int y = thisYear();
    const ActWriter writer = BirthWriter();
    const auto a = writer.add(BirthAct(1, 3, QDate(y, 2, 1)), y);
    ASSERT_TRUE(a.saved);
    db().exec("INSERT INTO StatNasV (IDEXT, CRT, CNUMEP, CSEX) VALUES (1, ?1, 'POPESCU ANDREI', 1)", {std::int64_t(a.crt)});
    db().exec("INSERT INTO StatNasV (IDEXT, CRT, CNUMEP) VALUES (2, 999, 'ALTUL')");

    ActRecord r = BirthAct(1, 3, QDate(y, 2, 1)).set("CPRENUME", "ANA").set("CSEX", "FEMININ").set("NRDET", "A");
    ASSERT_TRUE(writer.modify(a.crt, a.set, r, y).saved);
    const auto row = db().select("SELECT CNUMEP, CSEX, TRANSCRIS, NR FROM StatNasV WHERE CRT = ?1", {std::int64_t(a.crt)});
    ASSERT_EQ(row.rows.size(), 1u);
    // CNUMEP is rebuilt from surname and first name, CSEX goes from 1 to 2 for FEMININ, and
    // TRANSCRIS becomes 1 because the number now has the letter A.
    EXPECT_EQ(TextOf(row.rows[0][0]), "POPESCU ANA");
    EXPECT_EQ(IntOf(row.rows[0][1]), 2);
    EXPECT_EQ(IntOf(row.rows[0][2]), 1);  // a number with a letter
    EXPECT_EQ(TextOf(db().scalar("SELECT CNUMEP FROM StatNasV WHERE CRT = 999")), "ALTUL");
    // Modify only rewrites bulletin rows that already exist; it creates no StatNasM row.
    EXPECT_EQ(count("StatNasM"), 0);  // no stillbirth row is made up

    // Where the locality dictionary knows the codes, a changed county changes its code with it.
    OSiruta cluj;
    cluj.TIP = skPlace;
    cluj.TARA = "ROMANIA";
    cluj.TARACOD = 642;
    cluj.JUD = "CLUJ";
    cluj.JUDCOD = 12;
    AddSiruta(cluj);
    ASSERT_TRUE(writer.modify(a.crt, a.set, r.set("INRGJUD", "CLUJ"), y).saved);
    const auto codedRow = db().select("SELECT INRGJUD, INRGJUDCOD FROM StatNasV WHERE CRT = ?1", {std::int64_t(a.crt)});
    EXPECT_EQ(TextOf(codedRow.rows[0][0]), "CLUJ");
    EXPECT_EQ(IntOf(codedRow.rows[0][1]), 12);
}

// The three fathers' names all begin with ION; the underscore and the percent sign test that the
// search treats them as plain characters.
TEST_F(BirthsTest, SearchGivesCancelledNoCriteriaOrABoundFilter) {
    const int y = thisYear();
    store(1, BirthAct(1, 1, QDate(y, 1, 5)).set("TPRENUME", "IONEL"), current());
    store(2, BirthAct(1, 2, QDate(y, 1, 6)).set("TPRENUME", "ION_VASILE"), current());
    store(3, BirthAct(1, 3, QDate(y, 1, 7)).set("TPRENUME", "IONXVASILE").set("CNUME", "50% POP"), current());

    // With false as its second argument BirthSearch gives Cancelled whatever the criteria; blank
    // names with only year 1900 give NoCriteria.
    EXPECT_EQ(BirthSearch(criteria("ION"), false).kind, SearchOutcome::Kind::Cancelled);
    EXPECT_EQ(BirthSearch(criteria("  ", "", 1900), true).kind, SearchOutcome::Kind::NoCriteria);

    // Runs the search and lists the CRTs the filter selects from the current set, in the store's
    // own order.
    const auto found = [&](const BirthSearchCriteria& c) {
        const auto outcome = BirthSearch(c, true);
        EXPECT_EQ(outcome.kind, SearchOutcome::Kind::Filtered);
        QList<qint64> crts;
        for (const auto& row : ActStore(BirthRegister(), current()).list(outcome.filter)) crts << row.crt;
        return crts;
    };
    EXPECT_EQ(found(criteria("", "ion")), (QList<qint64>{1, 2, 3}));  // a prefix, upper-cased
    // Underscore matches only itself, so IONXVASILE is not found; likewise "50%" finds only the
    // name that begins with those characters.
    EXPECT_EQ(found(criteria("", "ION_")), (QList<qint64>{2}));        // "_" is the character itself
    EXPECT_EQ(found(criteria("50%")), (QList<qint64>{3}));
    EXPECT_EQ(found(criteria("", "", y, 2)), (QList<qint64>{2}));
    // All three acts are of this year, so last year finds none.
    EXPECT_TRUE(found(criteria("", "", y - 1)).isEmpty());
}

// Each person mixes cedilla and comma-below letters, capitals and small letters, so both kinds of
// search can be compared.
TEST_F(BirthsTest, SearchWithoutDiacriticsFindsTheNamesWhateverTheirLetters) {
    const QDate day(thisYear(), 2, 1);
    // Both forms of ş and ţ (the comma-below ones are kept as cedilla ones by the
    // table), capitals and small letters, â and î.
    const struct {
        qint64 crt;
        const char *child, *childFirst, *father, *mother;
    } people[] = {
        {1, "ŞTEFĂNESCU", "ION", "ŢICU", "ANA"},
        {2, "ȘTEFĂNESCU", "IOANA", "ȚICU", "ÎNGERA"},
        {3, "STEFANESCU", "ION", "TICU", "INGERA"},
        {4, "Câmpeanu", "ŞERBAN", "Ţicu", "Ana"},
        {5, "CAMPEANU", "SERBAN", "VASILE", "ANA"},
    };
    for (const auto& p : people) {
        store(p.crt, BirthAct(1, p.crt, day).set("CNUME", QString::fromUtf8(p.child))
                         .set("CPRENUME", QString::fromUtf8(p.childFirst)).set("TPRENUME", QString::fromUtf8(p.father))
                         .set("MPRENUME", QString::fromUtf8(p.mother)), current());
    }
    const struct {
        const char *child, *childFirst, *father, *mother;
        // folded lists the acts found with the letters reduced to plain ones; exact lists those
        // found with the letters matched as typed.
        QList<qint64> folded, exact;  // checked; unchecked (the letters as typed)
    } cases[] = {
        {"STEFANESCU", "", "", "", {1, 2, 3}, {3}},
        {"ştefănescu", "", "", "", {1, 2, 3}, {1, 2}},
        {"ȘTEFĂNESCU", "", "", "", {1, 2, 3}, {1, 2}},  // typed with the comma below
        {"STEF", "IOA", "", "", {2}, {}},
        {"", "", "ticu", "", {1, 2, 3, 4}, {3}},
        {"", "", "ȚI", "", {1, 2, 3, 4}, {1, 2}},
        {"", "", "", "INGERA", {2, 3}, {3}},
        {"", "", "", "îng", {2, 3}, {2}},
        {"CAMPEANU", "serban", "", "", {4, 5}, {5}},
        {"câmpeanu", "", "", "ANA", {4, 5}, {}},  // stored in small letters
        {"STEFANESCU", "", "TICU", "ANA", {1}, {}},
    };
    // The CRTs are sorted so that the index path and the full-table path can be held to the same
    // expected list.
    const auto found = [&](BirthSearchCriteria c, bool withoutDiacritics) {
        c.withoutDiacritics = withoutDiacritics;
        const auto outcome = BirthSearch(c, true);
        EXPECT_EQ(outcome.kind, SearchOutcome::Kind::Filtered);
        QList<qint64> crts;
        for (const auto& row : ActStore(BirthRegister(), current()).list(outcome.filter)) crts << row.crt;
        std::sort(crts.begin(), crts.end());
        return crts;
    };
    const auto check = [&](const char* how) {
        SCOPED_TRACE(how);
        for (const auto& c : cases) {
            BirthSearchCriteria k;
            k.childName = QString::fromUtf8(c.child);
            k.childFirstName = QString::fromUtf8(c.childFirst);
            k.fatherFirstName = QString::fromUtf8(c.father);
            k.motherFirstName = QString::fromUtf8(c.mother);
            SCOPED_TRACE(QStringList({k.childName, k.childFirstName, k.fatherFirstName, k.motherFirstName})
                             .join('/').toStdString());
            EXPECT_EQ(found(k, true), c.folded);
            EXPECT_EQ(found(k, false), c.exact);
        }
    };
    // The same cases are run twice: first with the name indexes in place.
    check("through the names' indexes");
    // The index cannot be built (its name taken by a folder): the whole table is read.
    const auto index = toPath(workspace().dataDir) / "Nastere.orx";
    ASSERT_TRUE(std::filesystem::exists(index));
    std::filesystem::remove(index);
    std::filesystem::create_directory(index);
    check("without the indexes");
}

TEST_F(BirthsTest, ExtractValuesForAnActBornAbroadWithTwoMentions) {
    const int y = thisYear();
    ActRecord a = BirthAct(1, 657, QDate(y, 2, 9)).set("NRDET", "A").set("CTARA", "ITALIA").set("CJUD", "ITALIA");
    a.set("CLOC", "ROMA").set("CCNP", "").set("CZIUA", 4).set("CLUNA", 2).set("CANUL", y);
    // Two stored mentions, dated March and April of this year.
    const std::vector<Mention> mentions{
        {1, 1, QDate(y, 3, 1), "CASATORIT", {}},
        {1, 2, QDate(y, 4, 1), "DIVORTAT", {}},
    };
    // The extract values come as key and value pairs: [MENTIUNE] repeats once per line and keys
    // starting with a backtick carry one character of the code each.
    const auto v = BirthExtractValues(a, mentions, {"12", QDate(y, 1, 1), QDate(y, 1, 2), "ADRESA", "CATRE"},
                                      {"PRIMARIA", "BRASOV", "OFITER", "OP1"});
    QStringList lines, code;
    QMap<QString, QString> single;
    for (const auto& [k, val] : v) {
        if (k == "[MENTIUNE]") lines << val;
        else if (k.startsWith('`')) code << val;
        else single[k] = val;
    }
    const QString d = QString("%1.%2").arg("09.02").arg(y);
    // Birth abroad adds "Act transcris" as mention 1, dated on the act date 09.02, so the stored
    // mentions become 2 and 3.
    EXPECT_EQ(lines, (QStringList{"1) " + d + ": Act transcris;", QString("2) 01.03.%1: CASATORIT;").arg(y),
                                  QString("3) 01.04.%1: DIVORTAT;").arg(y)}));
    // A child with no code fills all 13 code places with spaces.
    EXPECT_EQ(code, QStringList(QList<QString>(13, " ")));  // a child without code
    // The act number carries its letter, and the day is written with two digits.
    EXPECT_EQ(single["[NRACT]"], "657A");
    EXPECT_EQ(single["[ZIUA]"], "04");
    EXPECT_EQ(single["[LUNAACT]"].toUpper(), "FEBRUARIE");

    const auto m = BirthMultilingualValues(a, {}, "SERVICIUL", QDate(y, 5, 6), "OP1");
    QMap<QString, QString> mv;
    for (const auto& [k, val] : m) mv[k] = val;
    // The county and the country are both ITALIA, so the place shows the country only once after
    // ROMA.
    EXPECT_EQ(mv["[CLOC]"], "ROMA, ITALIA");  // county and country alike: written once
    EXPECT_EQ(mv["[MENTIUNE]"], "Act transcris.");
    // [1] to [4] spell the birth date's day and month digit by digit: 4 February gives 0, 4, 0, 2.
    EXPECT_EQ(mv["[1]"] + mv["[2]"] + mv["[3]"] + mv["[4]"], "0402");
    // The issue date 6 May gives the day 06 and the last digit of the year.
    EXPECT_EQ(mv[".1."] + mv[".2."] + mv[".8."], "06" + QString::number(y % 10));

    // An act born at home has no transcription mention, so its mention is "-".
    const auto home = BirthMultilingualValues(BirthAct(1, 1, QDate(y, 2, 9)), {}, "S", QDate(y, 5, 6), "");
    for (const auto& [k, val] : home) {
        if (k == "[MENTIUNE]") {
            EXPECT_EQ(val, "-");
        }
    }
}

// A mention text of 509 characters is too long in two pieces but fits in three, the marriage case.
TEST(DialogChecks, MentionModelAndExtractDialogs) {
    EXPECT_EQ(MentionTextProblem("  ", 2), "Nu ati scris nici o mentiune!");
    EXPECT_EQ(MentionTextProblem(QString(509, 'a'), 2), kMentionTooLong);
    EXPECT_FALSE(MentionTextProblem(QString(509, 'a'), 3));  // marriages keep three pieces
    EXPECT_EQ(ModelTextProblem("\"\""), std::nullopt);      // quotes clean to apostrophes: a text
    EXPECT_EQ(ModelTextProblem(" "), "Nu ati scris nimic!");

    // The extract request is checked in order: the recipient first, then the exit number; "0"
    // counts as no exit number.
    ExtractRequest rq{"0", QDate(), QDate(), "", ""};
    EXPECT_EQ(ExtractRequestProblem(rq)->message, "Lipseste Destinatarul!");
    rq.catre = "POLITIA";
    EXPECT_EQ(ExtractRequestProblem(rq)->message, "Lipseste numarul de iesire!");
    rq.nrOut = "0012";
    EXPECT_FALSE(ExtractRequestProblem(rq));
}

// The name is trimmed and upper-cased before testing its start, so a space inside ("R OMANA") or a
// letter before ("AROMANA") fails.
TEST(BirthRomanian, TrimmedUpperCasedBeginsWithRom) {
    for (const char* yes : {"ROMÂNA", " romana ", "Romania"}) EXPECT_TRUE(IsRomanian(QString::fromUtf8(yes))) << yes;
    for (const char* no : {"", "MOLDOVA", "R OMANA", "AROMANA"}) EXPECT_FALSE(IsRomanian(QString::fromUtf8(no))) << no;
}

// Act 10 has two certificates and is listed twice; acts without a certificate are listed once with
// an empty column 14; act 11 born in Romania and act 12 before the period are left out.
TEST_F(BirthsTest, BirthsAbroadListOneRowPerCertificateAcrossNewYear) {
    const int y = thisYear();
    store(1, BirthAct(1, 10, QDate(y, 1, 3)).set("CTARA", "ITALIA"), current());
    store(2, BirthAct(1, 9, QDate(y, 1, 4)).set("CTARA", "SPANIA"), current());
    store(3, BirthAct(1, 400, QDate(y - 1, 12, 28)).set("CTARA", "FRANTA"), old());
    store(4, BirthAct(1, 11, QDate(y, 1, 5)), current());                         // born in Romania
    store(5, BirthAct(1, 12, QDate(y - 1, 11, 1)).set("CTARA", "GRECIA"), old());  // before the period
    const CertificateStore certs(current());
    certs.add(1, "N", 1, QDate(y, 1, 10));
    certs.add(1, "N", 2, QDate(y, 1, 11));

    const auto rows = BirthsAbroad({QDate(y - 1, 12, 15), QDate(y, 1, 31)});
    QStringList seen;
    for (const auto& r : rows.rows) seen << TextOf(r[1]) + "/" + TextOf(r[14]);
    // The expected order puts 9 before 10 although act 10 is dated earlier, and the archive act
    // 400 last.
    EXPECT_EQ(seen, (QStringList{"9/", "10/1", "10/2", "400/"}));
}

// An empty citizenship is not foreign; act 3 comes from the archive set and is expected before act
// 1.
TEST_F(BirthsTest, ForeignParentsAndMaternityCertificates) {
    const int y = thisYear();
    store(1, BirthAct(1, 1, QDate(y, 1, 3)).set("TCETAT", "MOLDOVENEASCA"), current());
    store(2, BirthAct(1, 2, QDate(y, 1, 4)).set("TCETAT", "").set("MCETAT", ""), current());  // not given: not foreign
    store(3, BirthAct(1, 3, QDate(y - 1, 12, 20)).set("MCETAT", "ITALIANA"), old());
    const auto foreign = ForeignParents({QDate(y - 1, 12, 1), QDate(y, 1, 31)});
    QStringList nrs;
    for (const auto& r : foreign.rows) nrs << TextOf(r[0]);
    EXPECT_EQ(nrs, (QStringList{"3", "1"}));

    // Certificates are read from both sets for a period crossing the new year; a period starting
    // this year gives only the current set's 77.
    store(4, BirthAct(1, 4, QDate(y, 1, 5)).set("CCNR", "77").set("CCDATA", QDate(y, 1, 2)), current());
    store(5, BirthAct(1, 5, QDate(y - 1, 12, 30)).set("CCNR", "66").set("CCDATA", QDate(y - 1, 12, 29)), old());
    QStringList certs;
    for (const auto& r : MaternityCertificates({QDate(y - 1, 12, 1), QDate(y, 1, 31)}, y).rows) certs << TextOf(r[0]);
    EXPECT_EQ(certs, (QStringList{"66", "77"}));
    certs.clear();
    for (const auto& r : MaternityCertificates({QDate(y, 1, 1), QDate(y, 1, 31)}, y).rows) certs << TextOf(r[0]);
    EXPECT_EQ(certs, QStringList{"77"});
}

}  // namespace
