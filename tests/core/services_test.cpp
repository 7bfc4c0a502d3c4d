// The shared text, date, file and filter routines, and the resynchronisation of the
// identifier counters with the tables.
#include "core/resync.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/tables.h"
#include "core/workspace.h"

#include "dbase/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace fs = std::filesystem;
using namespace orvelin;

namespace {

// Fixture for tests that touch settings, temp files or tables: each test gets a workspace in a
// fresh temporary folder and TearDown closes the database, so no test sees another's files or open
// tables.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override { setupWorkspace(orvelin::fromPath(tmp_.path())); }
    void TearDown() override { closeDatabase(); }
    testing_support::TempDir tmp_;
};

TEST(ServicesText, CleanTextAndJoinFilters) {
    const struct {
        const char *in, *clean;
    } clean[] = {
        {"  Ion \"Vodă\" cel Cumplit \t", "Ion 'Vodă' cel Cumplit"},
        {"\" Popescu \"", "' Popescu '"},
        {"   ", ""},
        {"", ""},
    };
    // CleanText trims surrounding blanks and tabs and turns each double quote into a single one;
    // blanks inside the quotes stay because the quotes are the string's ends.
    for (const auto& c : clean) EXPECT_EQ(CleanText(QString::fromUtf8(c.in)), QString::fromUtf8(c.clean)) << c.in;

    const struct {
        const char *in, *joined;
    } join[] = {
        {"(A=1)(B=2)(C LIKE 'x%')", "(A=1) AND (B=2) AND (C LIKE 'x%')"},
        {"  (A=1)  ", "(A=1)"},
        {"(A=1) (B=2)", "(A=1) (B=2)"},  // only terms written together are joined
        {"   ", ""},
    };
    // JoinFilters trims the whole string and puts ' AND ' between a closing and an opening
    // parenthesis that touch.
    for (const auto& c : join) EXPECT_EQ(JoinFilters(c.in), c.joined) << c.in;
}

TEST(ServicesDates, MonthNamesLongDatesAndDayNumbers) {
    const struct {
        int month;
        const char *caps, *small;
    } months[] = {
        {1, "IANUARIE", "ianuarie"}, {3, "MARTIE", "martie"}, {12, "DECEMBRIE", "decembrie"},
        {0, "", ""},                 {13, "", ""},
    };
    // The second argument chooses small letters; 0 and 13, outside 1 to 12, give an empty name in
    // both forms.
    for (const auto& m : months) {
        EXPECT_EQ(MonthName(m.month, false), m.caps) << m.month;
        EXPECT_EQ(MonthName(m.month, true), m.small) << m.month;
    }

    EXPECT_EQ(FormatDateLong(QDate(2009, 3, 5), false), "05 MARTIE 2009");
    EXPECT_EQ(FormatDateLong(QDate(2009, 11, 30), true), "30 noiembrie 2009");
    EXPECT_EQ(FirstOfMonthText(QDate(2009, 3, 17)), "01.03.2009");
    EXPECT_EQ(FirstOfMonthText(QDate(2024, 12, 31)), "01.12.2024");

    const struct {
        QDate date;
        qint64 day;
    } days[] = {
        {QDate(1899, 12, 30), 0},
        {QDate(1900, 3, 1), 61},
        {QDate(2009, 3, 5), 39877},
        {QDate(2024, 2, 29), 45351},
    };
    // Day 0 is 30 December 1899: 1 March 1900 is 2 days to 1 January, plus 31 and 28 for a
    // February with no 29th, giving 61; DateOfDayNumber must turn each number back into its date.
    for (const auto& d : days) {
        EXPECT_EQ(DayNumber(d.date), d.day) << d.date.toString().toStdString();
        EXPECT_EQ(DateOfDayNumber(d.day), d.date);
    }
}

TEST_F(ServicesTest, MonthCaseFollowsTheOfficeSetting) {
    const struct {
        const char* setting;  // nullptr: not set
        const char* expected;
    } cases[] = {{nullptr, "MARTIE"}, {"NU", "MARTIE"}, {"da", "MARTIE"}, {"DA", "martie"}};
    for (const auto& c : cases) {
        // Without the flag, MonthName and FormatDateLong read SETARI/CERTDATAMIC, and only the
        // exact text DA gives small letters. The cases share one workspace in order: the first
        // runs before any write, and each later one overwrites the value.
        if (c.setting) WriteIni("SETARI", "CERTDATAMIC", c.setting);
        EXPECT_EQ(MonthName(3), c.expected) << (c.setting ? c.setting : "missing");
        EXPECT_EQ(FormatDateLong(QDate(2009, 3, 5)), QString("05 ") + c.expected + " 2009");
    }
}

TEST_F(ServicesTest, FreeTempFileNameTakesTheFirstFreeOrDeletableName) {
    const QString temp = workspace().tempDir;
    // The number counts from 0 and the suffix is appended as given, with no dot added, so ('tmp',
    // 'tmp') yields tmp0tmp.
    EXPECT_EQ(FreeTempFileName("tmp", "tmp"), temp + "/tmp0tmp");

    // An old document is deleted and its name reused.
    QFile f(temp + "/Extras0.rtf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(FreeTempFileName("Extras", ".rtf"), temp + "/Extras0.rtf");
    EXPECT_FALSE(QFile::exists(temp + "/Extras0.rtf"));

    // A document LibreOffice still has open keeps its name and its file.
    for (const QString& name : {QString("Extras0.rtf"), QString(".~lock.Extras0.rtf#")}) {
        // Each QFile closes as the loop body ends; the lock file .~lock.Extras0.rtf# is what makes
        // FreeTempFileName keep Extras0.rtf and move on to number 1.
        QFile open(temp + "/" + name);
        ASSERT_TRUE(open.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(FreeTempFileName("Extras", ".rtf"), temp + "/Extras1.rtf");
    EXPECT_TRUE(QFile::exists(temp + "/Extras0.rtf"));

    // Names that cannot be deleted (here: folders with something inside) are skipped.
    auto block = [&](int n) { QDir().mkpath(temp + "/Lista" + QString::number(n) + ".xls/x"); };
    block(0);
    block(1);
    EXPECT_EQ(FreeTempFileName("Lista", ".xls"), temp + "/Lista2.xls");
    // With 0 through 100 blocked the result is empty although Lista101.xls is free, so the search
    // gives up after 101 numbers.
    for (int n = 2; n <= 100; ++n) block(n);
    EXPECT_EQ(FreeTempFileName("Lista", ".xls"), "");
}

// Filter(2) leaves ?1 to the caller: each bare ? becomes the next number from ?2 and its value
// joins params() in that order, so the name holding quotes and ?1 stays a bound value, never
// statement text.
TEST_F(ServicesTest, FilterBindsValuesThatWouldBreakStatementText) {
    ASSERT_TRUE(CreateBirthTable(toPath(dataPath("Nastere.dbf"))));
    const char* names[] = {"POPESCU", "O\"NEILL ?1) OR (1=1", "O'NEILL"};
    int crt = 0;
    for (const char* n : names)
        db().exec("INSERT INTO Nastere (CRT, CNUME, VOLUM) VALUES (?1, ?2, ?3)", {++crt, std::string(n), 2});

    Filter f(2);
    f.add("(CNUME LIKE ?)", {TextValue("O\"NEILL ?1%")}).add("(VOLUM = ? AND CRT >= ?)", {2, 1});
    EXPECT_EQ(f.where(), "WHERE (CNUME LIKE ?2) AND (VOLUM = ?3 AND CRT >= ?4)");
    // Slot 1 is the caller's table name, tested by the appended AND ?1 <> ''; slots 2 to 4 hold
    // the filter's values, so only CRT 2 matches.
    std::vector<dbase::Value> params{std::string("Nastere")};
    params.insert(params.end(), f.params().begin(), f.params().end());
    const dbase::Rows rows =
        db().select("SELECT CRT FROM Nastere " + f.where().toStdString() + " AND ?1 <> ''", params);
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(IntOf(rows.rows[0][0]), 2);

    EXPECT_EQ(Filter().where(), "");
    // Each term is refused with std::invalid_argument: one not in parentheses, ones with more
    // placeholders than values, and one with an already numbered placeholder.
    const struct {
        const char* term;
        size_t values;
    } wrong[] = {{"CNUME = ?", 1}, {"(CNUME = ?)", 0}, {"(CNUME = ?1)", 1}, {"(A = ?)(B = ?)", 1}};
    for (const auto& w : wrong) {
        Filter g;
        EXPECT_THROW(g.add(w.term, std::vector<dbase::Value>(w.values, dbase::Value(1))), std::invalid_argument)
            << w.term;
    }
}

TEST_F(ServicesTest, LogLinesAppendAfterTheLogIsEmptied) {
    const QString path = workspace().appDir + "/Log.txt";
    ASSERT_TRUE(OpenLog());  // off in the built program: nothing is made
    WriteLog("Start program!");
    EXPECT_EQ(QFile::exists(path), kDebugLog);

    // CreateLogFile empties an existing log and fails when its folder is missing; each
    // AppendLogLine adds its text and one LF.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("from yesterday\n");
    old.close();
    ASSERT_TRUE(CreateLogFile(path));
    AppendLogLine(path, "Start program!");
    AppendLogLine(path, "Creez tabelele DBF:");
    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "Start program!\nCreez tabelele DBF:\n");
    EXPECT_FALSE(CreateLogFile(workspace().appDir + "/absent/Log.txt"));
}

TEST_F(ServicesTest, ResyncCountersFollowTheLargestIdentifierOfTheirTables) {
    auto make = [](bool (*create)(const fs::path&), const char* file) {
        ASSERT_TRUE(create(toPath(dataPath(file))));
    };
    make(CreateBirthTable, "Nastere.dbf");
    make(CreateBirthTable, "NastereOld.dbf");
    make(CreateMarriageTable, "Casatorie.dbf");  // empty; Decese.dbf missing
    make(CreateRectificationTable, "Rectificari.dbf");
    make(CreateMentionTable, "MentN.dbf");
    make(CreateMarriageMentionTable, "MentC.dbf");
    make(CreateArchiveTable, "Arhiva.dbf");  // empty; Transcrieri.dbf missing
    auto put = [](const char* sql, std::vector<dbase::Value> v) { db().exec(sql, v); };
    put("INSERT INTO Nastere (CRT) VALUES (?1), (?2)", {5, 9});
    put("INSERT INTO NastereOld (CRT) VALUES (?1)", {12});
    put("INSERT INTO Rectificari (CRT) VALUES (?1)", {3});
    put("INSERT INTO MentN (IDMENT, CRT) VALUES (?1, ?2)", {4, 5});
    put("INSERT INTO MentC (IDMENT, CRT) VALUES (?1, ?2)", {40, 9});

    SetIndex("CRT", "2");      // behind the tables: raised
    SetIndex("IDMENT", "500"); // ahead (acts being added elsewhere): never lowered
    SetIndex("TRID", "abc");   // every table read: the number replaces the text
    SetIndex("IDSIR", "77");   // not one of the four
    // Missing tables are not reported, so the list of unread tables is empty. CRT becomes 13, one
    // above NastereOld's 12; IDMENT would be 41 from MentC's 40 but keeps 500; TRID and CODARH
    // become 1, Transcrieri being missing and Arhiva empty.
    EXPECT_EQ(ResyncCounters(), QStringList());
    EXPECT_EQ(ReadIni("INDEX", "CRT"), "13");
    EXPECT_EQ(ReadIni("INDEX", "IDMENT"), "500");
    EXPECT_EQ(ReadIni("INDEX", "TRID"), "1");
    EXPECT_EQ(ReadIni("INDEX", "CODARH"), "1");
    EXPECT_EQ(ReadIni("INDEX", "IDSIR"), "77");
}

// Folders copied from a Windows server name their files in capitals; a table that
// cannot be read must not let its counter fall under identifiers in use.
TEST_F(ServicesTest, ResyncCountersFindTablesInCapitalsAndNeverLowerACounter) {
    // Files are made in capitals yet addressed below as Nastere, MentN and so on, so tables must
    // be matched without regard to case.
    auto make = [](bool (*create)(const fs::path&), const char* file) {
        ASSERT_TRUE(create(toPath(workspace().dataDir + "/" + file)));
    };
    make(CreateBirthTable, "NASTERE.DBF");
    make(CreateMarriageTable, "CASATORIE.DBF");
    make(CreateMentionTable, "MENTN.DBF");
    make(CreateTranscriptionTable, "TRANSCRIERI.DBF");
    make(CreateArchiveTable, "ARHIVA.DBF");
    auto put = [](const char* sql, std::vector<dbase::Value> v) { db().exec(sql, v); };
    put("INSERT INTO Nastere (CRT) VALUES (?1)", {30});
    put("INSERT INTO Casatorie (CRT) VALUES (?1)", {31});
    put("INSERT INTO MentN (IDMENT, CRT) VALUES (?1, ?2)", {8, 30});
    put("INSERT INTO Transcrieri (TRID) VALUES (?1)", {6});
    put("INSERT INTO Arhiva (CODARH, CRT) VALUES (?1, ?2)", {11, 30});

    // Each counter lands one above its largest identifier: CRT 32 from Casatorie's 31, IDMENT 9,
    // TRID 7, CODARH 12.
    EXPECT_EQ(ResyncCounters(), QStringList());
    EXPECT_EQ(ReadIni("INDEX", "CRT"), "32");
    EXPECT_EQ(ReadIni("INDEX", "IDMENT"), "9");
    EXPECT_EQ(ReadIni("INDEX", "TRID"), "7");
    EXPECT_EQ(ReadIni("INDEX", "CODARH"), "12");

    // The death register holds acts up to CRT 90 but its file is damaged today.
    SetIndex("CRT", "91");
    SetIndex("IDMENT", "oops");  // with a table unread, a broken counter stays broken
    // Closing first means the next ResyncCounters opens the folder anew and meets the damaged
    // files.
    closeDatabase();
    for (const char* name : {"DECESE.DBF", "MENTD.DBF"}) {
        QFile damaged(workspace().dataDir + "/" + name);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a table");
    }
    // Unread tables come back under their names on disk. With one unread, CRT keeps 91 and the
    // non-number oops stays, unlike abc in the previous test where every table was read.
    EXPECT_EQ(ResyncCounters(), QStringList({"DECESE.DBF", "MENTD.DBF"}));
    EXPECT_EQ(ReadIni("INDEX", "CRT"), "91");
    EXPECT_EQ(ReadIni("INDEX", "IDMENT"), "oops");
    EXPECT_EQ(ReadIni("INDEX", "TRID"), "7");
}

}  // namespace
