// The bulletin records: made from each register's acts, numbered within their month
// (by two workstations at once too), kept in step with their act, replaced when a
// birth changes kind, purged and linked by the data revision.
#include "statistics_support.h"

#include "statistics/bulletins.h"

#include "core/resync.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"
#include "dbase/sql.h"

#include <sys/wait.h>
#include <unistd.h>

#include <set>

using namespace orvelin;
using namespace orvelin::statistics;
using statistics_test::StatisticsFixture;

namespace {

class BulletinsTest : public StatisticsFixture {};

// One expected field: a text, a whole number or a date.
struct Expect {
    const char* field;
    QVariant value;
};

// Compares each expected field with the bulletin row, choosing the reader by the QVariant's type.
// A date goes through date(), an int through number(), and anything else, C strings included,
// through text(). The label and field name in the message tell which case and which field failed.
void expectFields(const Row& b, const std::vector<Expect>& want, const std::string& label) {
    for (const auto& [field, value] : want) {
        const QString f = QLatin1String(field);
        if (value.typeId() == QMetaType::QDate) EXPECT_EQ(b.date(f), value.toDate()) << label << " " << field;
        else if (value.typeId() == QMetaType::Int) EXPECT_EQ(b.number(f), value.toInt()) << label << " " << field;
        else EXPECT_EQ(b.text(f), value.toString()) << label << " " << field;
    }
}

TEST_F(BulletinsTest, MadeFromEachRegistersActWithCodesAndDefaultAnswers) {
    dictionary();
    // Fifty letters plus " MARIA-ELENA" make 62 characters, so the expected FNUMEP cut with
    // left(65) is the whole joined name.
    const QString longName = QString(50, QLatin1Char('A'));
    // Act 1 has a CNP, so it yields the live-birth bulletin; the expectations show its words
    // stored without diacritics (ROMÂNA as ROMANA) and turned into dictionary codes.
    birthAct(1, QDate(2025, 3, 5), 12, QStringLiteral("5250301080011"),
             {{"NRDET", "A"}, {"CCETAT", "ROMÂNA"}, {"CNATION", "ROMA"}, {"CTARA", "FRANTA"}, {"MTARA", "ROMANIA"},
              {"MCETAT", "MOLDOVENEASCA"}, {"MLOC2", "BRASOV"}, {"MJUD2", "BRASOV"}, {"TLOC2", "NECUNOSCUT"},
              {"TJUD2", "BRASOV"}});
    // Act 2 has no CNP, so it is the stillbirth; its birth date is built from CANUL, CLUNA and
    // CZIUA and is expected as CDATAN 5 March 2025.
    birthAct(2, QDate(2025, 3, 6), 13, QString(), {{"CSEX", "FEMININ"}, {"CANUL", 2025}, {"CLUNA", 3}, {"CZIUA", 5}});
    marriageAct(3, QDate(2025, 3, 7), 4,
                {{"FNUME", longName}, {"FPRENUME", "MARIA-ELENA"}, {"FNATION", "ROMÂNĂ"}, {"MCETAT", "BRITANICA"},
                 {"MNATION", "MAGHIARA"}});
    deathAct(4, QDate(2025, 3, 8), 9, {{"SEX", "FEMININ"}, {"CAUZA", "INFARCT"}, {"NATION", "MAGHIARA"}});
    // A second death in the same month with no extra fields: it is expected to be numbered 2, with
    // SEX 1 and no children.
    deathAct(5, QDate(2025, 3, 9), 10);

    struct Case {
        Kind kind;
        qint64 crt;
        std::vector<Expect> want;
    };
    // The expected values show the codings. A word the dictionary lacks, such as NECUNOSCUT or
    // BRITANICA, gives code 0. Acts with NRDET set give TRANSCRIS 1 and those without give 2. A
    // full name is the surname and given name joined by a space.
    const Case cases[] = {
        {Kind::LiveBirth,
         1,
         {{"NREXT", 1}, {"TRANSCRIS", 1}, {"CCNP", "5250301080011"}, {"CNUMEP", "POPESCU ANDREI"}, {"CSEX", 1},
          {"INRGSIRUTA", "40198"}, {"INRGRURAL", "1"}, {"INRGJUDCOD", 8}, {"DINDATA", QDate(2025, 3, 5)}, {"NR", 12},
          {"CETAT", "ROMANA"}, {"CETCOD", 642}, {"NATION", "ROMA"}, {"NATIONCOD", 1003}, {"CTARA", "FRANTA"},
          {"CTARACOD", 250}, {"MTARA", "ROMANIA"}, {"MTARACOD", 642}, {"MCETAT", "MOLDOVENEASCA"}, {"MCETACOD", 498},
          {"MLOC2SIR", 40198}, {"MRURAL2", "1"}, {"MJUD2COD", 8}, {"TLOC2SIR", 0}, {"TJUD2COD", 8},
          {"MDOMTARA", "ROMANIA"}, {"MDOMCOD", 642}, {"MDOMRES", 1}, {"MRESRURAL", "0"}, {"TRESRURAL", "0"},
          {"TTARA", "ROMANIA"}, {"TCOD", 642}, {"STARECIV", 2}, {"DATACAS", QDate(1925, 3, 18)}, {"NASTERI", 1},
          {"NRCOPIIV", 1}, {"NRCOPIIM", 0}, {"COPIIEX", 1}, {"CONTROLP", 1}, {"LUNASARC", 1}, {"UNDENAS", 1},
          {"DURATAS", 0}, {"GREUTATE", 0}, {"MDATAN", QDate(1990, 5, 6)}, {"TDATAN", QDate(1988, 1, 2)}}},
        {Kind::Stillbirth,
         2,
         {{"NREXT", 1}, {"CSEX", 2}, {"CDATAN", QDate(2025, 3, 5)}, {"NASTERI", 1}, {"NRCOPIIV", 0}, {"NRCOPIIM", 1},
          {"COPIIEX", 0}, {"CODA", 0}, {"CAUZAA", ""}, {"MDOMCOD", 642}, {"DATACAS", QDate(1925, 3, 18)}}},
        {Kind::Marriage,
         3,
         {{"NREXT", 1}, {"TRANSCRIS", 2}, {"FNUMEP", (longName + QStringLiteral(" MARIA-ELENA")).left(65)},
          {"MNUMEP", "POPA ION"}, {"FDATAN", QDate(1992, 3, 4)}, {"MDATAN", QDate(1990, 1, 2)}, {"FNATION", "ROMANA"},
          {"FNATCOD", 1001}, {"MNATCOD", 1002}, {"MCETAT", "BRITANICA"}, {"MCETCOD", 0}, {"FCETCOD", 642},
          {"MSTARECIV", 1}, {"FNRCAS", 1}, {"INRGJUDCOD", 8}}},
        {Kind::Death,
         4,
         {{"NREXT", 1}, {"TRANSCRIS", 2}, {"SEX", 2}, {"NRCOPII", 1}, {"INRGANUL", 2025}, {"INRGLUNA", 3},
          {"INRGZIUA", 8}, {"DECANUL", 2025}, {"DECLUNA", 3}, {"DECZIUA", 7}, {"ANUL", 1940}, {"CAUZAA", "INFARCT"},
          {"NATIONCOD", 1002}, {"CETCOD", 642}, {"DOMSIRUTA", 40198}, {"DOMRURAL", "1"}, {"DOMJUDCOD", 8},
          {"DOMRES", "DA"}, {"AUTOPSIE", "DA"}, {"EAANUL", 1}, {"TARADECCOD", 642}, {"STARECIV", 1}}},
        {Kind::Death, 5, {{"NREXT", 2}, {"SEX", 1}, {"NRCOPII", 0}}},
    };
    for (const Case& c : cases) {
        const Creation made = CreateBulletin(c.kind, c.crt, today());
        // The first request for each act must come back Created; the error text is printed only
        // when it does not.
        ASSERT_EQ(made.outcome, Creation::Created) << c.crt << " " << made.error.toStdString();
        expectFields(bulletin(c.kind, made.idext), c.want, "act " + std::to_string(c.crt));
        // Asked again, the act's bulletin is the one made.
        const Creation again = CreateBulletin(c.kind, c.crt, today());
        EXPECT_EQ(again.outcome, Creation::Existing);
        EXPECT_EQ(again.idext, made.idext);
    }
    // A CNP of spaces alone counts as none, so such a birth is a stillbirth.
    EXPECT_EQ(BirthKind(QStringLiteral("   ")), Kind::Stillbirth);
    // There are two death bulletins, not four: the repeated requests for acts 4 and 5 added
    // nothing.
    EXPECT_EQ(count(QStringLiteral("StatDec")), 2);
}

TEST_F(BulletinsTest, NumbersFollowTheMonthOfRegistration) {
    // 31 January and 1 February, made on the same day, are each the first of their month.
    birthAct(1, QDate(2025, 1, 31), 1, QStringLiteral("5250131080011"));
    birthAct(2, QDate(2025, 2, 1), 2, QStringLiteral("5250201080011"));
    // Numbers count within the month of DINDATA, not the day the bulletin was made: both
    // bulletins, made today, get 1.
    EXPECT_EQ(bulletin(Kind::LiveBirth, CreateBulletin(Kind::LiveBirth, 1, today()).idext).number("NREXT"), 1);
    EXPECT_EQ(bulletin(Kind::LiveBirth, CreateBulletin(Kind::LiveBirth, 2, today()).idext).number("NREXT"), 1);

    // Deleting 5 of 7 leaves a gap: the next is 8; deleting the highest gives its number again.
    std::vector<qint64> ids;
    // Seven deaths on 1 to 7 March get numbers 1 to 7, so ids[4] holds number 5.
    for (int i = 0; i < 7; ++i) {
        deathAct(10 + i, QDate(2025, 3, 1 + i), 20 + i);
        ids.push_back(CreateBulletin(Kind::Death, 10 + i, today()).idext);
    }
    ASSERT_TRUE(DeleteBulletin(Kind::Death, ids[4]));
    deathAct(30, QDate(2025, 3, 10), 40);
    // The new number is the month's highest plus one, 7 + 1 = 8, so the gap left at 5 stays open.
    const qint64 eighth = CreateBulletin(Kind::Death, 30, today()).idext;
    EXPECT_EQ(bulletin(Kind::Death, eighth).number("NREXT"), 8);
    ASSERT_TRUE(DeleteBulletin(Kind::Death, eighth));
    // A second delete of the same bulletin finds nothing and returns false.
    EXPECT_FALSE(DeleteBulletin(Kind::Death, eighth));
    deathAct(31, QDate(2025, 3, 11), 41);
    // With 8 gone the highest is 7 again, so the next bulletin is given 8 once more.
    EXPECT_EQ(bulletin(Kind::Death, CreateBulletin(Kind::Death, 31, today()).idext).number("NREXT"), 8);

    // The revision's renumbering: 1, 2, 3 ... from the first of the month, in file order.
    RenumberFrom(QDate(2025, 3, 1));
    std::vector<qint64> numbers;
    // Before renumbering the rows held 1, 2, 3, 4, 6, 7 and 8; reading them by rowid checks that
    // they now count 1 to 7 in file order.
    for (const auto& r : db().select("SELECT NREXT FROM StatDec ORDER BY rowid").rows) numbers.push_back(IntOf(r[0]));
    EXPECT_EQ(numbers, (std::vector<qint64>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(BulletinsTest, TwoWorkstationsNeverShareANumberOrAnIdentifier) {
    // Each process makes fifteen. All 30 acts fall in March because i % 28 wraps the 29th and 30th
    // back to days 1 and 2, so both processes draw from one monthly sequence.
    constexpr int kEach = 15;
    for (int i = 0; i < 2 * kEach; ++i) marriageAct(100 + i, QDate(2025, 3, 1 + i % 28), i + 1);
    // The parent's connection is closed before forking, so neither child works through a handle
    // inherited from it.
    closeDatabase();
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Exit code 0 means every act gave Created, 2 that some act got another outcome, and 1
            // that an exception escaped. _exit ends the child without running the test framework's
            // exit handlers.
            int code = 0;
            try {
                for (int i = 0; i < kEach; ++i)
                    if (CreateBulletin(Kind::Marriage, 100 + p * kEach + i, today()).outcome != Creation::Created) code = 2;
            } catch (...) {
                code = 1;
            }
            closeDatabase();
            ::_exit(code);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Each child must end normally with code 0; otherwise the raw status is printed.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::set<qint64> numbers, ids;
    for (const auto& r : db().select("SELECT NREXT, IDEXT FROM StatCas").rows) {
        numbers.insert(IntOf(r[0]));
        ids.insert(IntOf(r[1]));
    }
    // Thirty distinct numbers whose highest is 30 can only be 1 to 30, so no number was handed out
    // twice.
    EXPECT_EQ(numbers.size(), size_t(2 * kEach));
    EXPECT_EQ(*numbers.rbegin(), 2 * kEach);
    // Thirty distinct IDEXT values mean that no identifier went to two bulletins.
    EXPECT_EQ(ids.size(), size_t(2 * kEach));
}

TEST_F(BulletinsTest, IdentifiersPassTheCounterAndTheTables) {
    // A counter behind the tables (a folder copied from elsewhere) cannot hand out an
    // identifier in use; the daily resynchronisation knows the bulletins too.
    insert(QStringLiteral("StatDec"), {{"IDEXT", 500}, {"CRT", 1}, {"DINDATA", QDate(2025, 3, 1)}});
    // The counter at 7 lags the table's highest IDEXT, 500. The id given is therefore 500 + 1 =
    // 501, and the counter moves past it to 502.
    SetIndex(QStringLiteral("IDEXT"), QStringLiteral("7"));
    EXPECT_EQ(NextBulletinId(), 501);
    EXPECT_EQ(PeekIndex(QStringLiteral("IDEXT")), QStringLiteral("502"));
    // A counter ahead of the table is used as it stands, giving 900.
    SetIndex(QStringLiteral("IDEXT"), QStringLiteral("900"));
    EXPECT_EQ(NextBulletinId(), 900);
    SetIndex(QStringLiteral("IDEXT"), QStringLiteral("3"));
    // A counter lagging at 3 is raised by the resynchronisation to the table's highest IDEXT plus
    // one: 500 + 1 = 501.
    ResyncCounters();
    EXPECT_EQ(PeekIndex(QStringLiteral("IDEXT")), QStringLiteral("501"));
}

TEST_F(BulletinsTest, FollowsItsActsNamesCodesAndMonth) {
    dictionary();
    birthAct(1, QDate(2025, 2, 20), 5, QStringLiteral("5250220080011"), {{"MLOC2", "SATU NOU"}, {"MJUD2", "BRASOV"}});
    birthAct(2, QDate(2025, 3, 2), 6, QStringLiteral("5250302080011"));
    // Act 1's bulletin is the first of February and act 2's the first of March.
    const qint64 id = CreateBulletin(Kind::LiveBirth, 1, today()).idext;
    CreateBulletin(Kind::LiveBirth, 2, today());
    // The clerk typed the code of a village the dictionary does not know.
    db().exec("UPDATE StatNasV SET MLOC2SIR = 123456 WHERE IDEXT = ?1", {Whole(id)});

    // Each step changes the act and syncs the bulletins for act 1 inside one transaction,
    // committed only after both.
    auto sync = [](const char* update) {
        dbase::Transaction tx(db());
        db().exec(update);
        SyncBulletins(Register::Births, QStringLiteral("Nastere"), 1);
        tx.commit();
    };
    sync("UPDATE Nastere SET CNUME = 'STAN', CCETAT = 'MOLDOVENEASCA' WHERE CRT = 1");
    Row b = bulletin(Kind::LiveBirth, id);
    // The name, the citizenship and its code follow the act: STAN with ANDREI, and MOLDOVENEASCA
    // coded 498.
    EXPECT_EQ(b.text("CNUMEP"), QStringLiteral("STAN ANDREI"));
    EXPECT_EQ(b.text("CETAT"), QStringLiteral("MOLDOVENEASCA"));
    EXPECT_EQ(b.number("CETCOD"), 498);
    EXPECT_EQ(b.number("MLOC2SIR"), 123456) << "an unchanged name keeps the code the clerk gave it";
    EXPECT_EQ(b.number("NREXT"), 1);

    // Moved to March, where one bulletin is numbered already, with another mother's locality.
    sync("UPDATE Nastere SET DINDATA = '2025-03-04', MLOC2 = 'BRASOV' WHERE CRT = 1");
    b = bulletin(Kind::LiveBirth, id);
    EXPECT_EQ(b.date("DINDATA"), QDate(2025, 3, 4));
    // March already holds act 2's bulletin as number 1, so the moved bulletin takes 2. The changed
    // locality BRASOV brings the dictionary's 40198 in place of the clerk's code.
    EXPECT_EQ(b.number("NREXT"), 2);
    EXPECT_EQ(b.number("MLOC2SIR"), 40198);

    // An act without a bulletin of this kind: nothing to change, nothing made.
    birthAct(3, QDate(2025, 3, 3), 7, QString());
    dbase::Transaction tx(db());
    // Act 3 has no CNP and no bulletin, so the sync must not create a stillbirth bulletin for it.
    SyncBulletins(Register::Births, QStringLiteral("Nastere"), 3);
    tx.commit();
    EXPECT_EQ(count(QStringLiteral("StatNasM")), 0);
}

TEST_F(BulletinsTest, ABirthThatChangedKindIsReplacedNotDoubled) {
    birthAct(1, QDate(2025, 3, 5), 12, QString());
    // Act 1 starts without a CNP, so its bulletin is a stillbirth one.
    const qint64 still = CreateBulletin(Kind::Stillbirth, 1, today()).idext;
    db().exec("UPDATE Nastere SET CCNP = '5250305080011' WHERE CRT = 1");
    // Once a CNP is set, the act asks for a live-birth bulletin. CreateBulletin only reports
    // OtherKind with the stillbirth's id and writes nothing.
    const Creation asked = CreateBulletin(Kind::LiveBirth, 1, today());
    EXPECT_EQ(asked.outcome, Creation::OtherKind);
    EXPECT_EQ(asked.idext, still);
    EXPECT_EQ(count(QStringLiteral("StatNasV")), 0);

    // ReplaceBirthBulletin drops the stillbirth bulletin and makes the live one, so the act keeps
    // a single bulletin.
    const Creation replaced = ReplaceBirthBulletin(Kind::LiveBirth, 1, today());
    ASSERT_EQ(replaced.outcome, Creation::Created);
    EXPECT_EQ(count(QStringLiteral("StatNasM")), 0);
    EXPECT_EQ(FindBulletin(Kind::LiveBirth, 1), replaced.idext);

    // An act deleted on another workstation has nothing to make a bulletin from.
    EXPECT_EQ(CreateBulletin(Kind::Death, 77, today()).outcome, Creation::NoAct);
}

TEST_F(BulletinsTest, WeeklyPurgeKeepsSixMonths) {
    // One row is dated exactly six months back and one a day older. Only the first is expected to
    // survive, so the boundary day is kept.
    const QDate sixMonthsAgo = today().addMonths(-6);
    insert(QStringLiteral("StatNasM"), {{"IDEXT", 1}, {"CRT", 1}, {"DINDATA", sixMonthsAgo}});
    insert(QStringLiteral("StatNasM"), {{"IDEXT", 2}, {"CRT", 2}, {"DINDATA", sixMonthsAgo.addDays(-1)}});
    struct Case {
        const char* last;  // LASTSTATPACK; nullptr: missing
        bool runs;
    };
    const qint64 day = DayNumber(today());
    const std::string weekAgo = std::to_string(day - 7);
    // A purge recorded seven days ago does not run again; a missing LASTSTATPACK lets it run.
    const Case cases[] = {{weekAgo.c_str(), false}, {nullptr, true}};
    for (const Case& c : cases) {
        if (c.last) SetIndex(QStringLiteral("LASTSTATPACK"), QLatin1String(c.last));
        else WriteIni(QStringLiteral("INDEX"), QStringLiteral("LASTSTATPACK"), QString());
        EXPECT_EQ(PurgeOldBulletins(today()), c.runs) << (c.last ? c.last : "missing");
    }
    // The run stores today's day number in LASTSTATPACK, which is why the last call below returns
    // false.
    EXPECT_EQ(PeekIndex(QStringLiteral("LASTSTATPACK")), QString::number(day));
    std::vector<qint64> kept;
    for (const auto& r : db().select("SELECT IDEXT FROM StatNasM").rows) kept.push_back(IntOf(r[0]));
    EXPECT_EQ(kept, std::vector<qint64>{1});
    EXPECT_FALSE(PurgeOldBulletins(today()));
}

// A page's list is taken once and its rows read later: by then another workstation
// may have deleted a bulletin and packed the table, so that record numbers name
// other bulletins. Each row is still the bulletin listed; one gone holds its IDEXT alone.
TEST_F(BulletinsTest, RowsOfAListStayTheBulletinsListedAfterAPack) {
    // Six deaths carry IDEXT 11 to 16 and numbers 6 down to 1. A February row is also added; the
    // expected list shows the period leaves it out.
    const Period march = MonthView(0, today());
    for (int i = 1; i <= 6; ++i)
        insert(QStringLiteral("StatDec"), {{"IDEXT", 10 + i}, {"NREXT", 7 - i}, {"CRT", i}, {"DINDATA", QDate(2025, 3, i)},
                                           {"NUMEP", QStringLiteral("DECEDAT %1").arg(i)}});
    insert(QStringLiteral("StatDec"), {{"IDEXT", 30}, {"NREXT", 1}, {"CRT", 30}, {"DINDATA", QDate(2025, 2, 1)}});
    // The list holds references taken now, and the rows are read through them later.
    const std::vector<BulletinRef> list = BulletinListOf(Kind::Death, march);
    std::vector<qint64> listed;
    for (const BulletinRef& r : list) listed.push_back(r.idext);
    EXPECT_EQ(listed, (std::vector<qint64>{16, 15, 14, 13, 12, 11}));  // by number
    const QStringList columns{QStringLiteral("IDEXT"), QStringLiteral("NUMEP")};
    auto names = [&] {
        QStringList out;
        for (const Row& r : BulletinRowsOf(Kind::Death, list, columns))
            out << QStringLiteral("%1:%2").arg(r.number(QStringLiteral("IDEXT"))).arg(r.text(QStringLiteral("NUMEP")));
        return out;
    };
    const QStringList before = names();
    EXPECT_EQ(before.front(), QStringLiteral("16:DECEDAT 6"));
    EXPECT_EQ(before.size(), 6);
    // Deleting one row outside the list and one inside it, then packing the file, shifts the
    // record numbers of the rows that stay.
    db().exec("DELETE FROM StatDec WHERE IDEXT IN (30, 13)");
    PackTable(dataPath(QStringLiteral("StatDec.dbf")));
    QStringList after = before;
    // IDEXT 13 had number 4, so it is the fourth entry, index 3; only it changes, to its IDEXT
    // with an empty name.
    after[3] = QStringLiteral("13:");
    EXPECT_EQ(names(), after);
}

TEST_F(BulletinsTest, OldBulletinsAreLinkedToTheirActsByNumberAndDate) {
    const QDate recent = today().addDays(-10), old = today().addDays(-90);
    birthAct(41, recent, 3, QStringLiteral("5250308080011"));
    marriageAct(42, recent, 4, {{"NRDET", "B"}});
    insert(QStringLiteral("StatNasV"), {{"IDEXT", 1}, {"CRT", -1}, {"NR", 3}, {"DINDATA", recent}});
    insert(QStringLiteral("StatNasV"), {{"IDEXT", 2}, {"CRT", -1}, {"NR", 99}, {"DINDATA", recent}});
    insert(QStringLiteral("StatNasV"), {{"IDEXT", 3}, {"CRT", -1}, {"NR", 3}, {"DINDATA", old}});
    insert(QStringLiteral("StatCas"), {{"IDEXT", 4}, {"CRT", -1}, {"TRANSCRIS", 2}, {"NR", 4}, {"DINDATA", recent}});
    // The recent NR 3 finds birth act 41 by number and date. NR 99 finds no act, and the bulletin
    // from 90 days back is not matched. The expectations below leave only the matched row in the
    // table.
    LinkBulletinsToActs(today());
    const auto live = db().select("SELECT IDEXT, CRT FROM StatNasV").rows;
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(IntOf(live[0][0]), 1);
    EXPECT_EQ(IntOf(live[0][1]), 41);
    // Act 42 has NRDET set, so linking replaces the TRANSCRIS 2 the bulletin was inserted with by
    // 1.
    EXPECT_EQ(IntOf(db().scalar("SELECT TRANSCRIS FROM StatCas WHERE CRT = 42")), 1);
}

}  // namespace
