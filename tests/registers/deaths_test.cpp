// The death register's rules: the editor's checks, numbering and its counters, the
// bulletin that follows a modified act, the certificate's values, the burial
// certificate's number and the death-related lists.
#include "register_support.h"

#include "registers/deaths/death_register.h"

#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"

#include <QDir>
#include <QFile>

using namespace orvelin;
using namespace orvelin::registers;
using namespace orvelin::registers::deaths;
using registers_test::DeathAct;
using registers_test::MakeCnp;
using registers_test::SetValue;
using registers_test::RegisterFixture;

namespace {

class DeathsTest : public RegisterFixture {
protected:
    std::optional<Problem> check(const ActRecord& r, CheckContext c = {}) {
        return registers_test::CheckAct(DeathRegister(), DeathRules(), r, c);
    }
    qint64 store(const ActRecord& r) {
        const auto w = DeathWriter().add(r, thisYear());
        EXPECT_TRUE(w.saved) << w.error.toStdString();
        return w.crt;
    }
    void certificate(qint64 crt, const char* series, qint64 number) {
        CertificateStore(DeathRegister().current).add(crt, series, number, QDate(thisYear(), 1, 5));
    }
};

TEST_F(DeathsTest, EditorChecksInTheOfficesOrder) {
    const int y = thisYear();
    const QDate day(y, 3, 10);
    const QDate firstDay(y, 2, 1);
    const QString code = MakeCnp(2, QDate(1940, 1, 2), 777);
    store(DeathAct(1, 12, firstDay).set("CNP", code).set("SEX", "FEMININ"));

    const struct {
        const char* field;
        QVariant value;
        const char* problemField;
        QString message;
    } rows[] = {
        {"VOLUM", qint64(0), "VOLUM", "Volum incorect!"},
        {"NR", qint64(0), "NR", "Numar Act incorect!"},
        {"CNP", "1234567890123", "CNP", "CNP incorect!"},
        // A first digit 3 or 4 is a code the office never hands out.
        {"CNP", MakeCnp(3, QDate(1850, 1, 1)), "CNP", "CNP incorect!"},
        {"NUME", "IO ", "NUME", "Lipseste Numele!"},
        {"PRENUME", " AL", "PRENUME", "Lipseste Prenumele!"},
        {"NR", qint64(12), "NR", "Exista deja ACTUL cu Nr.12 in volumul 1 din acelasi an!"},
        {"CNP", code, "CNP", QString("Exista deja acest CNP in ACTUL Nr.12 din volumul 1 din 01.02.%1!").arg(y)},
    };
    for (const auto& row : rows) {
        ActRecord r = DeathAct(1, 13, day);
        SetValue(r, row.field, row.value);
        const auto p = check(r);
        ASSERT_TRUE(p) << row.field;
        EXPECT_EQ(p->field, row.problemField) << row.field;
        EXPECT_EQ(p->message, row.message) << row.field;
    }
    // Three letters pass; an empty code is accepted; the same number in another
    // volume or another year passes.
    EXPECT_FALSE(check(DeathAct(1, 13, day).set("NUME", "POP").set("PRENUME", "ANA").set("CNP", "")));
    EXPECT_FALSE(check(DeathAct(2, 12, day)));
    EXPECT_FALSE(check(DeathAct(1, 12, QDate(y - 1, 12, 30))));
    // The act itself is left out when it is modified.
    const qint64 crt = IntOf(db().scalar("SELECT CRT FROM Decese WHERE NR = 12"));
    EXPECT_FALSE(check(DeathAct(1, 12, firstDay).set("CNP", code), CheckContext{true, crt, y}));
}

// Plain TEST without the fixture: the helpers below are exercised on a record built in memory, not
// on a stored act.
TEST(DeathEditor, TheCodeFillsSexAndBirthDate) {
    ActRecord r;
    // Sex and birth date start with values that contradict the code, so the assertions show the
    // code overriding them.
    r.set("SEX", "MASCULIN").set("ANUL", 1950).set("LUNA", 1).set("ZIUA", 1);
    r.set("CNP", MakeCnp(2, QDate(1961, 8, 30)));
    // A code with first digit 2 and birth date 30 August 1961 turns SEX into FEMININ and replaces
    // the 1950-01-01 date with 1961-08-30.
    ApplyDeathCode(r);
    EXPECT_EQ(r.text("SEX"), "FEMININ");
    EXPECT_EQ(DeathBirthDate(r), QDate(1961, 8, 30));
    // A one-character code "4" clears SEX but holds no date, so the date from the previous code
    // survives.
    r.set("CNP", "4");
    ApplyDeathCode(r);
    EXPECT_EQ(r.text("SEX"), "");
    EXPECT_EQ(DeathBirthDate(r), QDate(1961, 8, 30));  // a code without a date leaves the date

    r.set("TNUME", "DOBRE").set("MNUME", "");
    // MNUME is empty, so FillMotherSurname copies TNUME into it.
    FillMotherSurname(r);
    EXPECT_EQ(r.text("MNUME"), "DOBRE");
    // An invalid date and 30 December 1899 both print as " - ", while a real date such as 12 April
    // 1950 prints as dd.MM.yyyy.
    EXPECT_EQ(BirthActDateText(QDate()), " - ");
    EXPECT_EQ(BirthActDateText(QDate(1899, 12, 30)), " - ");
    EXPECT_EQ(BirthActDateText(QDate(1950, 4, 12)), "12.04.1950");
}

// NRDECES proposes the act number, DecNrInreg the registration number and VARDEC/VOLUM the volume,
// while INDEX/VOLUM must stay at 9 throughout.
TEST_F(DeathsTest, NumberingAfterAddAndModifyAndNotAfterARefusal) {
    const int y = thisYear();
    SetIndex("NRDECES", "40");
    SetIndex("DecNrInreg", "700");
    WriteIni("VARDEC", "VOLUM", "3");
    WriteIni("INDEX", "VOLUM", "9");  // the birth register's volume
    SetIndex("CRT", "100");
    // The new act takes volume 3, number 40 and registration number 700 from the counters and
    // leaves ACTDATA unset.
    const ActRecord fresh = NewDeathAct("SACELE", "BRASOV", QDate(y, 5, 6));
    EXPECT_EQ(fresh.number("VOLUM"), 3);
    EXPECT_EQ(fresh.number("NR"), 40);
    EXPECT_EQ(fresh.number("NRINREG"), 700);
    EXPECT_FALSE(fresh.date("ACTDATA").isValid());

    // The clerk typed another registration number: the proposal still moves by one.
    const auto a = DeathWriter().add(DeathAct(4, 40, QDate(y, 5, 6)).set("NRINREG", 12), y);
    ASSERT_TRUE(a.saved) << a.error.toStdString();
    EXPECT_EQ(PeekIndex("NRDECES"), "41");
    EXPECT_EQ(PeekIndex("DecNrInreg"), "701");
    EXPECT_EQ(ReadIni("VARDEC", "VOLUM"), "4");
    EXPECT_EQ(ReadIni("INDEX", "VOLUM"), "9");

    // Modifying act 12 of an old year proposes 13 next; the birth act date stays empty.
    const auto m = DeathWriter().modify(a.crt, DeathRegister().current, DeathAct(2, 12, QDate(y - 3, 5, 6)), y);
    ASSERT_TRUE(m.saved) << m.error.toStdString();
    EXPECT_EQ(PeekIndex("NRDECES"), "13");
    EXPECT_EQ(ReadIni("VARDEC", "VOLUM"), "2");
    EXPECT_EQ(PeekIndex("DecNrInreg"), "701");
    EXPECT_FALSE(ActStore(DeathRegister(), DeathRegister().current).find(a.crt)->date("ACTDATA").isValid());

    // Another workstation saved number 12 in volume 2 meanwhile: refused inside the
    // write, nothing written, no counter moved.
    const auto dup = DeathWriter().add(DeathAct(2, 12, QDate(y - 3, 7, 1)).set("CNP", ""), y);
    EXPECT_FALSE(dup.saved);
    ASSERT_TRUE(dup.problem);
    EXPECT_EQ(dup.problem->field, "NR");
    // One row: the act added above and then modified; the refused add wrote nothing.
    EXPECT_EQ(count("Decese"), 1);
    EXPECT_EQ(PeekIndex("NRDECES"), "13");
    EXPECT_EQ(PeekIndex("DecNrInreg"), "701");
}

// Modify must rewrite the existing StatDec row from the act, and a delete must cascade to CDEC,
// MentD and StatDec.
TEST_F(DeathsTest, ModifyWritesTheBulletinWithTheSexCode) {
    const int y = thisYear();
    const qint64 crt = store(DeathAct(1, 5, QDate(y, 2, 3)));
    // The bulletin row is inserted by hand with NUMEP 'X' and SEX 1, so every expected value below
    // proves the modify overwrote it.
    db().exec("INSERT INTO StatDec (IDEXT, CRT, NUMEP, SEX) VALUES (1, ?1, 'X', 1)", {std::int64_t(crt)});
    // A code starting with 4 leaves no sex: the act is saved and its bulletin gets 0.
    ActRecord r = DeathAct(1, 5, QDate(y, 2, 3)).set("NUME", "IONESCU").set("CNP", "");
    // CNP and SEX are both empty, so the modify has no sex to write.
    r.set("SEX", "");
    ASSERT_TRUE(DeathWriter().modify(crt, DeathRegister().current, r, y).saved);
    // The row is expected to hold the full name "IONESCU ION", sex 0, INRGANUL equal to the
    // current year, and DECZIUA 2 and ANUL 1950 from the DeathAct helper's values.
    const auto rows = db().select("SELECT NUMEP, SEX, INRGANUL, DECZIUA, ANUL FROM StatDec WHERE CRT = ?1", {std::int64_t(crt)});
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(TextOf(rows.rows[0][0]), "IONESCU ION");
    EXPECT_EQ(IntOf(rows.rows[0][1]), 0);
    EXPECT_EQ(IntOf(rows.rows[0][2]), y);
    EXPECT_EQ(IntOf(rows.rows[0][3]), 2);
    EXPECT_EQ(IntOf(rows.rows[0][4]), 1950);
    // With FEMININ the bulletin's SEX column becomes 2.
    ASSERT_TRUE(DeathWriter().modify(crt, DeathRegister().current, r.set("SEX", "FEMININ"), y).saved);
    EXPECT_EQ(IntOf(db().scalar("SELECT SEX FROM StatDec WHERE CRT = ?1", {std::int64_t(crt)})), 2);

    // Deleting the act takes its certificates, mentions and bulletin with it.
    certificate(crt, "DX", 1);
    ASSERT_TRUE(MentionStore(DeathRegister().current, 2).add(crt, QDate(y, 3, 1), "Rectificat"));
    ASSERT_TRUE(DeathWriter().remove(crt, DeathRegister().current).saved);
    for (const char* table : {"Decese", "CDEC", "MentD", "StatDec"}) EXPECT_EQ(count(table), 0) << table;
}

// Stored names POP_A and POPXA differ only at the '_', and a third POP act belongs to last year.
TEST_F(DeathsTest, SearchUsesBoundPrefixesAndTheYear) {
    const int y = thisYear();
    store(DeathAct(1, 1, QDate(y, 1, 3)).set("NUME", "POP_A"));
    store(DeathAct(1, 2, QDate(y, 1, 4)).set("NUME", "POPXA"));
    store(DeathAct(1, 3, QDate(y - 1, 1, 4)).set("NUME", "POPESCU"));
    const ActStore acts(DeathRegister(), DeathRegister().current);
    // A search that is not confirmed is Cancelled, while a confirmed one with empty criteria
    // reports NoCriteria.
    EXPECT_EQ(DeathSearch({}, false).kind, SearchOutcome::Kind::Cancelled);
    EXPECT_EQ(DeathSearch({}, true).kind, SearchOutcome::Kind::NoCriteria);
    // Lower-case "pop_" matches only POP_A, so the prefix is capitalised and '_' is taken as
    // itself, not as a one-character wildcard.
    EXPECT_EQ(acts.count(DeathSearch({0, 0, "pop_", ""}, true).filter), 1);
    // Year y keeps this year's two acts and drops last year's POPESCU.
    EXPECT_EQ(acts.count(DeathSearch({0, y, "POP", ""}, true).filter), 2);
    // Criteria with 3 in the first field and "IO" in the fourth match one act.
    EXPECT_EQ(acts.count(DeathSearch({3, 0, "", "IO"}, true).filter), 1);
    // The grid: volume, year, number, date, names; oldest act first.
    const auto grid = acts.list(DeathSearch({0, 0, "POP", ""}, true).filter);
    ASSERT_EQ(grid.size(), 3u);
    ASSERT_EQ(grid[0].columns.size(), 6u);
    EXPECT_EQ(TextOf(grid[0].columns[4]), "POPESCU");
}

// NREXTRAS feeds the proposed number; ExtractWritten stores the written number plus one and the
// recipient, so 500 proposes 501 and POLITIA again.
TEST_F(DeathsTest, ExtractValuesAndTheirNumber) {
    SetIndex("NREXTRAS", "17");
    ExtractRequest rq = ProposedExtract();
    EXPECT_EQ(rq.number, 17);
    // A proposal with no recipient is refused; once catre is set the problem is gone.
    EXPECT_EQ(ExtractRequestProblem(rq)->message, "Lipseste Catre cine!");
    rq.number = 500;
    rq.catre = "POLITIA";
    EXPECT_FALSE(ExtractRequestProblem(rq));
    ExtractWritten(rq);
    EXPECT_EQ(ProposedExtract().number, 501);
    EXPECT_EQ(ProposedExtract().catre, "POLITIA");

    // A fixed 2024 act with an empty SEX keeps the values independent of today's date.
    ActRecord a = DeathAct(1, 7, QDate(2024, 3, 1)).set("SEX", "");
    const auto v = DeathExtractValues(a, {}, rq, QDate(2024, 6, 1), {});
    auto value = [](const TemplateValues& vs, const char* key) {
        for (const auto& [k, val] : vs)
            if (k == key) return val;
        return QStringLiteral("<none>");
    };
    // [DATAIN] is expected empty while [MENTIUNE] is a single space.
    EXPECT_EQ(value(v, "[DATAIN]"), "");
    EXPECT_EQ(value(v, "[MENTIUNE]"), " ");
    // The multilingual values print an empty sex as "-" and give [N1] as "1".
    EXPECT_EQ(value(DeathMultilingualValues(a, "S", QDate(2024, 6, 1), "X"), "[SEX]"), "-");
    EXPECT_EQ(value(DeathMultilingualValues(a, "S", QDate(2024, 6, 1), "X"), "[N1]"), "1");
}

// Adds one act (number 9, registration number 321) and a writer callback that records the template
// values and returns a chosen result, so a failed document write can be simulated.
class BurialTest : public DeathsTest {
protected:
    void SetUp() override {
        DeathsTest::SetUp();
        act_ = DeathAct(1, 9, QDate(thisYear(), 3, 1)).set("NRINREG", 321);
    }
    // Creates Anexe/inhumare.rtf under the workspace's app directory with a [NR] placeholder;
    // before this the issue reports the missing file.
    void makeTemplate() {
        QDir().mkpath(workspace().appDir + "/Anexe");
        QFile f(workspace().appDir + "/Anexe/inhumare.rtf");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 [NR]}");
    }
    // The callback copies the values into written_, and its bool decides whether the certificate
    // counts as written.
    BurialResult issue(const BurialChoice& c, bool ok = true) {
        return IssueBurialCertificate(act_, c, "PRIMARIA", [&](const TemplateValues& v) {
            written_ = v;
            return ok;
        });
    }
    ActRecord act_;
    TemplateValues written_;
};

TEST_F(BurialTest, NumberWithAndWithoutAutoAndAMissingTemplate) {
    // DecAutoNr at 50 with AutoNum DA makes the proposal automatic, with number 50.
    SetIndex("DecAutoNr", "50");
    WriteIni("CONST", "AutoNum", "DA");
    BurialProposal p = ProposedBurialNumber(act_);
    EXPECT_TRUE(p.autoNumber);
    EXPECT_EQ(p.number, 50);

    // No template: told first, nothing moves.
    BurialResult r = issue({true, 50, 50, p.date});
    EXPECT_FALSE(r.written);
    // The message has a "\r" line break between its two sentences.
    EXPECT_EQ(r.message, "Nu exista fisierul Anexe\\inhumare.rtf!\rActualizati programul !");
    EXPECT_EQ(PeekIndex("DecAutoNr"), "50");

    makeTemplate();
    // The document could not be written: the number stays free.
    EXPECT_FALSE(issue({true, 50, 50, p.date}, false).written);
    EXPECT_EQ(PeekIndex("DecAutoNr"), "50");

    r = issue({true, 50, 50, p.date});
    ASSERT_TRUE(r.written);
    // The second template value carries the number "50", and the counter becomes 51.
    EXPECT_EQ(written_[1].second, "50");
    EXPECT_EQ(PeekIndex("DecAutoNr"), "51");

    // Another workstation took 51 after this dialog proposed it.
    SetIndex("DecAutoNr", "52");
    // Issuing 51 while the counter stands at 52 is refused with retry 52, and the counter is left
    // at 52.
    r = issue({true, 51, 51, p.date});
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.retry, 52);
    EXPECT_EQ(PeekIndex("DecAutoNr"), "52");

    // Without "Auto": the act's registration number, no counter moves.
    WriteIni("CONST", "AutoNum", "NU");
    // With AutoNum NU the proposal is the act's NRINREG 321, and issuing it moves no counter.
    p = ProposedBurialNumber(act_);
    EXPECT_EQ(p.number, 321);
    ASSERT_TRUE(issue({false, 321, 321, p.date}).written);
    EXPECT_EQ(PeekIndex("DecAutoNr"), "52");
    // Number 0 is refused.
    EXPECT_EQ(BurialNumberProblem(0)->message, "Nu ati ales Numarul !");
}

// Act 2 has two certificates; act 1 has long domicile parts and no certificate; act 3 in February
// lies outside the January period.
TEST_F(DeathsTest, IdentityDocumentListOneRowPerCertificateAndLongDomiciles) {
    const int y = thisYear();
    const qint64 two = store(DeathAct(1, 2, QDate(y, 1, 10)));
    certificate(two, "DX", 1001);
    certificate(two, "DX", 1002);
    // 50 + 32 + 32 characters plus two separating spaces make 116, so the domicile column is
    // joined with single spaces and not cut.
    const QString street(50, QLatin1Char('S'));
    const QString place(32, QLatin1Char('L'));
    store(DeathAct(1, 1, QDate(y, 1, 11)).set("ADRESA", street).set("DOMLOC", place).set("DOMJUD", place).set("CNP", ""));
    store(DeathAct(1, 3, QDate(y, 2, 11)).set("CNP", ""));  // outside the period

    // With kIndiferent in both filters there are three rows: act 1 once and act 2 once per
    // certificate.
    const auto rows = IdentityDocumentList({QDate(y, 1, 1), QDate(y, 1, 31)}, kIndiferent, kIndiferent);
    ASSERT_EQ(rows.rows.size(), 3u);
    // Row 0 is act 1 (NR 1 in column 3) with an empty certificate column; rows 1 and 2 are act 2's
    // certificates in number order.
    EXPECT_EQ(IntOf(rows.rows[0][3]), 1);
    EXPECT_EQ(TextOf(rows.rows[0][6]), street + " " + place + " " + place);  // 116 characters, whole
    EXPECT_EQ(TextOf(rows.rows[0][7]), "");
    EXPECT_EQ(TextOf(rows.rows[1][7]), "DX 1001");
    EXPECT_EQ(TextOf(rows.rows[2][7]), "DX 1002");
    // "BV 123456" and "stop cardiac" come from the DeathAct helper's defaults.
    EXPECT_EQ(TextOf(rows.rows[1][2]), "BV 123456");
    EXPECT_EQ(TextOf(rows.rows[1][8]), "stop cardiac");
    // With "BRASOV" as the first filter, act 1 (whose locality and county were replaced) drops
    // out, leaving act 2's two rows.
    EXPECT_EQ(IdentityDocumentList({QDate(y, 1, 1), QDate(y, 1, 31)}, "BRASOV", kIndiferent).rows.size(), 2u);
    // A period whose end comes before its start is refused.
    EXPECT_EQ(IdentityListProblem({QDate(y, 2, 1), QDate(y, 1, 1)})->message, "Interval de timp incorect!");
}

// Everyone is born 15 June 1990 and every act is dated 5 January, so only the death date decides
// the age at death.
TEST_F(DeathsTest, MilitaryBookletsOfMenBetweenEighteenAndSixty) {
    const int y = thisYear();
    const QDate born(1990, 6, 15);
    auto died = [&](qint64 nr, const char* name, const QDate& death) {
        ActRecord r = DeathAct(1, nr, QDate(y, 1, 5), born).set("NUME", name).set("DECDATA", death);
        return r;
    };
    // Deaths exactly on the 18th or the 60th birthday are left out, while one day after 18 and one
    // day before 60 are listed, so both limits are exclusive.
    store(died(1, "EIGHTEEN", born.addYears(18)));
    store(died(2, "AFTER", born.addYears(18).addDays(1)));
    store(died(3, "SIXTY", born.addYears(60)));
    store(died(4, "BEFORE", born.addYears(60).addDays(-1)));
    // Women are out whatever the letter case of the stored sex.
    store(died(5, "WOMAN", born.addYears(30)).set("SEX", "FEMININ"));
    store(died(8, "LADY", born.addYears(30)).set("SEX", "feminin"));
    // A foreign citizenship (ITALIANA) also leaves the act out.
    store(died(6, "FOREIGN", born.addYears(30)).set("CETAT", "ITALIANA"));
    // ANUL 0 with an empty CNP leaves no birth date, so the act is counted in withoutDates instead
    // of being listed.
    store(died(7, "NODATE", born.addYears(30)).set("ANUL", 0).set("CNP", ""));

    const BookletList list = MilitaryBooklets({QDate(y, 1, 1), QDate(y, 1, 31)});
    QStringList names;
    for (const auto& row : list.rows) names << row.nume;
    EXPECT_EQ(names, QStringList({"AFTER VASILE ION", "BEFORE VASILE ION"}));
    EXPECT_EQ(list.withoutDates, 1);
    // The act column is number/dd.MM.yyyy of the act date: act 2 gives "2/05.01.y".
    EXPECT_EQ(list.rows[0].act, QString("2/05.01.%1").arg(y));

    // The list's number is proposed again unchanged.
    BookletRequest rq = ProposedBookletRequest(QDate(y, 2, 1));
    rq.nrTab = "14";
    rq.catre = "CMJ BRASOV";
    BookletRequestAccepted(rq);
    EXPECT_EQ(ProposedBookletRequest(QDate(y, 2, 1)).nrTab, "14");
    // A reversed period is reported on the field PanaLa.
    rq.period = {QDate(y, 2, 1), QDate(y, 1, 1)};
    EXPECT_EQ(BookletRequestProblem(rq)->field, "PanaLa");
}

TEST_F(DeathsTest, SuccessionAnnexesByPeriodAndNumbers) {
    const int y = thisYear();
    // Acts 0, 1, 5 and 6 fall on 2, 3, 7 and 8 March; act 7 lies in April with an empty TPRENUME.
    for (qint64 nr : {0, 1, 5, 6}) store(DeathAct(1, nr, QDate(y, 3, 2 + int(nr))).set("CNP", ""));
    store(DeathAct(1, 7, QDate(y, 4, 2)).set("CNP", "").set("TPRENUME", ""));

    // From act 5 of 7 March, the proposal covers 1 to 31 March of that month, with 5 as both the
    // first and the last number.
    const AnnexRequest proposed = ProposedAnnex(DeathAct(1, 5, QDate(y, 3, 7)), QDate(y, 9, 9));
    EXPECT_EQ(proposed.period.from, QDate(y, 3, 1));
    EXPECT_EQ(proposed.period.to, QDate(y, 3, 31));
    EXPECT_EQ(proposed.nr0, 5);
    EXPECT_EQ(proposed.nr1, 5);

    // Returns the NR of each act that AnnexActs selects in March between numbers a and b.
    auto numbers = [&](qint64 a, qint64 b) {
        QList<qint64> out;
        for (const auto& act : AnnexActs({{QDate(y, 3, 1), QDate(y, 3, 31)}, a, b})) out << act.number("NR");
        return out;
    };
    // 0 and 0 select every act, including number 0, while 5..5 selects one act and 0..1 selects
    // two.
    EXPECT_EQ(numbers(0, 0), QList<qint64>({0, 1, 5, 6}));
    EXPECT_EQ(numbers(5, 5), QList<qint64>({5}));
    EXPECT_EQ(numbers(0, 1), QList<qint64>({0, 1}));
    // A first number higher than the last is reported on Nr1.
    EXPECT_EQ(AnnexRequestProblem({{QDate(y, 3, 1), QDate(y, 3, 31)}, 6, 5})->field, "Nr1");

    const auto acts = AnnexActs({{QDate(y, 4, 1), QDate(y, 4, 30)}, 0, 0});
    ASSERT_EQ(acts.size(), 1u);
    // For act 7 the second value must equal CleanText of the text with its empty part, so the
    // tidying is left to CleanText.
    EXPECT_EQ(AnnexValues(acts[0], {})[1].second, CleanText("POPESCU  . ION"));
}

}  // namespace
