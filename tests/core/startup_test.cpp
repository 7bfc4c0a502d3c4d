// The start-up: folders and tables of a first start, the choice of the data
// folder, the daily maintenance and when it runs, the exit steps, and the one
// running copy.
#include "core/backup.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/tables.h"
#include "core/gui/scripted_ui.h"
#include "core/workspace.h"
#include "dbase/dbase.h"

#include "dbase/test_support.h"
#include "qt_app_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace orvelin;

namespace {

// Fixture for the start-up tests: a Qt application exists once per suite, appDir_ points at a not
// yet made Orvelin folder under the temporary one, and TearDown closes the database and drops the
// registered start-up steps, whose lambdas capture a test's locals by reference.
class StartupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureQtApplication(); }
    void SetUp() override { appDir_ = fromPath(tmp_ / "Orvelin"); }
    void TearDown() override {
        closeDatabase();
        ClearStartupSteps();
    }

    QString path(const QString& name) const { return fromPath(tmp_.path()) + "/" + name; }

    // Records in the table's header, deleted ones included.
    static quint32 recordsInFile(const QString& table) {
        QFile f(dataPath(table));
        if (!f.open(QIODevice::ReadOnly)) return 0;
        // The count is the 32-bit little-endian number in header bytes 4 to 7; a file that cannot
        // be opened gives 0.
        const QByteArray h = f.read(8);
        return quint32(uchar(h[4])) | quint32(uchar(h[5])) << 8 | quint32(uchar(h[6])) << 16 |
               quint32(uchar(h[7])) << 24;
    }

    // A folder with tables, an act with CRT 41 and one deleted act, and counters behind.
    void prepareTablesToMaintain() {
        // Deleting CRT 7 only marks its record, so the file still holds 2; a maintenance run is
        // expected to leave 1 record and raise CRT from 1 to 42.
        StartupSequence s;
        s.PrepareFolders(appDir_);
        s.CreateMissingTables();
        db().exec("INSERT INTO Nastere (CRT, NR) VALUES (?1, ?2)", {qint64(41), qint64(1)});
        db().exec("INSERT INTO Nastere (CRT, NR) VALUES (?1, ?2)", {qint64(7), qint64(2)});
        db().exec("DELETE FROM Nastere WHERE CRT = ?1", {qint64(7)});
        SetIndex("CRT", "1");
        ASSERT_EQ(recordsInFile("Nastere.dbf"), 2u);
    }

    testing_support::TempDir tmp_;
    QString appDir_;
    // Scripted UI that records the messages shown, which tests expect to stay empty.
    ScriptedUi ui_;
};

TEST_F(StartupTest, FirstStartMakesTheFoldersAndTablesAndRunsEveryStepInOrder) {
    QStringList steps;
    // Registration order differs from run order: Run calls templates, revision, loadSettings,
    // death lists, marriage lists, whatever order AddStartupStep saw.
    AddStartupStep(StartupHook::FillMarriageChoiceLists, [&] { steps << "marriage lists"; });
    AddStartupStep(StartupHook::ExtractTemplates, [&] { steps << "templates"; });
    AddStartupStep(StartupHook::ReviseData, [&] {
        steps << "revision";
        throw std::runtime_error("Versiunea datelor nu poate fi citita.");
    });
    AddStartupStep(StartupHook::FillDeathChoiceLists, [&] { steps << "death lists"; });

    StartupSequence s;
    QStringList statuses;
    QList<int> progress;
    s.showStatus = [&](const QString& t) { statuses << t; };
    s.showProgress = [&](int p) { progress << p; };
    s.loadSettings = [&] { steps << "settings"; };
    // The day is passed in so the maintenance date written to LASTPACK can be checked.
    const qint64 today = DayNumber(QDate(2024, 3, 5));
    ASSERT_TRUE(s.Run(appDir_, today));

    for (const char* folder : {"TEMPSQL", "TEMP", "Date"}) EXPECT_TRUE(QDir(appDir_ + "/" + folder).exists()) << folder;
    EXPECT_EQ(workspace().dataDir, appDir_ + "/Date");
    EXPECT_FALSE(workspace().networkMode);
    for (const char* table : {"Nastere.dbf", "NastereOld.dbf", "Casatorie.dbf", "Decese.dbf", "Arhiva.dbf", "Siruta.dbf"}) {
        EXPECT_TRUE(s.createdTables.contains(table)) << table;
        EXPECT_TRUE(QFile::exists(appDir_ + "/Date/" + table)) << table;
    }

    // An error of the data revision does not stop the steps after it; it is kept to be shown.
    EXPECT_EQ(steps, QStringList({"templates", "revision", "settings", "death lists", "marriage lists"}));
    ASSERT_TRUE(s.revisionError.has_value());
    EXPECT_EQ(*s.revisionError, "Versiunea datelor nu poate fi citita.");

    EXPECT_EQ(s.statusText, "Lucru local.");
    // The revision status is shown twice and then the table rebuild; progress only rises and ends
    // at 100.
    EXPECT_EQ(statuses, QStringList({"Revizuire date...", "Revizuire date...", "Refac bazele de date ..."}));
    // On a first start LASTPACK is unset, so maintenance runs and stores today's day number.
    EXPECT_EQ(s.maintenance, DailyMaintenance::Done);
    EXPECT_EQ(ReadIni("CONSTANTE", "LASTPACK"), QString::number(today));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(ui_.messages.empty());

    // A second start finds everything in place.
    StartupSequence again;
    // The second Run makes no table and, with LASTPACK now equal to today, skips maintenance.
    ASSERT_TRUE(again.Run(appDir_, today));
    EXPECT_TRUE(again.createdTables.isEmpty());
    EXPECT_EQ(again.maintenance, DailyMaintenance::NotDue);
}

TEST_F(StartupTest, TheServerSettingChoosesTheDataFolder) {
    const QString server = path("server/Date");
    const QString empty = path("empty");
    QDir().mkpath(server);
    QDir().mkpath(empty);
    // The server folder holds a Nastere.dbf while empty holds nothing, which is the difference
    // between the last case and the third.
    dbase::createTable(toPath(server + "/Nastere.dbf"), {dbase::Char("NUME", 10)});

    struct Case {
        QString caleServer;
        bool network;
        QString dataDir;
        QString status;
        bool warned;
    };
    const QString local = appDir_ + "/Date";
    // An empty CALESERVER and X stay local without a word; an existing folder without tables and a
    // missing folder stay local with the error box and a status ending in !!; the server folder,
    // given with a trailing slash, is used without it.
    const Case cases[] = {
        {"", false, local, "Lucru local.", false},
        {"X", false, local, "Lucru local.", false},
        {empty, false, local, "Lucru local !!", true},
        {path("missing"), false, local, "Lucru local !!", true},
        {server + "/", true, server, "Lucru in retea: " + server, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caleServer.toStdString());
        ScriptedUi ui;
        StartupSequence s;
        // Each case prepares the local folders anew and writes CALESERVER to the local settings
        // before DecideDataFolder reads it.
        s.PrepareFolders(appDir_);
        WriteLocalIni("CONSTANTE", "CALESERVER", c.caleServer);
        s.DecideDataFolder();

        EXPECT_EQ(workspace().networkMode, c.network);
        EXPECT_EQ(workspace().dataDir, c.dataDir);
        EXPECT_EQ(s.statusText, c.status);
        ASSERT_EQ(ui.messages.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(ui.messages[0].title, "Conectare la server");
            EXPECT_EQ(ui.messages[0].text, "\rServerul nu este pornit sau este o eroare la retea!\rVeti lucra LOCAL!!");
            EXPECT_EQ(ui.messages[0].buttons, mbOK);
            EXPECT_EQ(ui.messages[0].kind, mkError);
        }
    }

    // In shared mode the missing tables are made in the server's folder, not the local one.
    StartupSequence s;
    // The last case left shared mode on, so CreateMissingTables works in the server folder and
    // skips the Nastere.dbf already there.
    s.CreateMissingTables();
    EXPECT_TRUE(QFile::exists(server + "/Casatorie.dbf"));
    EXPECT_FALSE(QFile::exists(local + "/Casatorie.dbf"));
    EXPECT_FALSE(s.createdTables.contains("Nastere.dbf"));
}

// Folders copied from Windows name every file in capitals. The start reads the
// server setting from the program's DATE\ORVELIN.INI, works in the server folder,
// makes no second table beside one it holds, maintains its tables and keeps
// counting from its acts, with the settings of its ORVELIN.INI.
TEST_F(StartupTest, AServerFolderNamedInCapitalsIsUsedAsItIs) {
    const QString server = path("server/DATE");
    QDir().mkpath(server);
    // The server folder, its tables and its ORVELIN.INI all have capital names; Decese is left
    // out, and the start is expected to make it.
    ASSERT_TRUE(CreateBirthTable(toPath(server + "/NASTERE.DBF")));
    ASSERT_TRUE(CreateMarriageTable(toPath(server + "/CASATORIE.DBF")));
    ASSERT_TRUE(CreateMentionTable(toPath(server + "/MENTN.DBF")));
    ASSERT_TRUE(CreateArchiveTable(toPath(server + "/ARHIVA.DBF")));
    IniFile(server + "/ORVELIN.INI").write("SETARI", "COMUNA", "BRAILA");
    {
        // This database lives in its own block, so it is gone before Run opens the same folder.
        // CRT 7 is deleted to leave a record for the packing to remove.
        dbase::Database tables(toPath(server));
        tables.exec("INSERT INTO Nastere (CRT, NR) VALUES (?1, ?2), (?3, ?4)",
                    {qint64(41), qint64(1), qint64(7), qint64(2)});
        tables.exec("DELETE FROM Nastere WHERE CRT = ?1", {qint64(7)});
        tables.exec("INSERT INTO Casatorie (CRT) VALUES (?1)", {qint64(52)});
        tables.exec("INSERT INTO MentN (IDMENT, CRT) VALUES (?1, ?2)", {qint64(17), qint64(41)});
        tables.exec("INSERT INTO Arhiva (CODARH, CRT) VALUES (?1, ?2)", {qint64(5), qint64(41)});
    }
    // The workstation's program folder came from Windows too.
    QDir().mkpath(appDir_ + "/DATE");
    // CALESERVER is read from the workstation's DATE/ORVELIN.INI, not from a Date folder.
    IniFile(appDir_ + "/DATE/ORVELIN.INI").write("CONSTANTE", "CALESERVER", server);

    StartupSequence s;
    const qint64 today = DayNumber(QDate(2024, 3, 5));
    ASSERT_TRUE(s.Run(appDir_, today));

    EXPECT_EQ(workspace().localDataDir, appDir_ + "/DATE");
    // No Date folder is made beside DATE.
    EXPECT_FALSE(QFileInfo::exists(appDir_ + "/Date"));
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_TRUE(workspace().networkMode);
    EXPECT_EQ(workspace().dataDir, server);
    EXPECT_EQ(s.statusText, "Lucru in retea: " + server);

    for (const char* held : {"Nastere.dbf", "Casatorie.dbf", "MentN.dbf", "Arhiva.dbf"})
        EXPECT_FALSE(s.createdTables.contains(held)) << held;
    EXPECT_TRUE(s.createdTables.contains("Decese.dbf"));
    QStringList names = QDir(server).entryList(QDir::Files);
    for (QString& n : names) n = n.toUpper();
    // removeDuplicates returns how many names it dropped; 0 means no table exists under two
    // spellings, such as NASTERE.DBF beside Nastere.dbf.
    EXPECT_EQ(names.removeDuplicates(), 0) << names.join(' ').toStdString();

    EXPECT_EQ(s.maintenance, DailyMaintenance::Done);
    EXPECT_EQ(recordsInFile("Nastere.dbf"), 1u);  // the deleted act is packed away
    // Counters follow the server's acts: CRT 53 from Casatorie's 52, IDMENT 18 from 17, CODARH 6
    // from 5; COMUNA and LASTPACK are in the server's ORVELIN.INI.
    EXPECT_EQ(PeekIndex("CRT"), "53");
    EXPECT_EQ(PeekIndex("IDMENT"), "18");
    EXPECT_EQ(PeekIndex("CODARH"), "6");
    EXPECT_EQ(ReadIni("SETARI", "COMUNA"), "BRAILA");
    EXPECT_EQ(IniFile(server + "/ORVELIN.INI").read("CONSTANTE", "LASTPACK"), QString::number(today));
}

TEST_F(StartupTest, MaintenanceRunsOnTheFirstStartOfTheDayOnly) {
    // Maintenance runs when LASTPACK is missing, not a number, or below today, and not when it
    // equals or exceeds today, as after the clock moved back.
    const qint64 day2024 = DayNumber(QDate(2024, 3, 5));
    const qint64 day2080 = DayNumber(QDate(2080, 3, 5));  // past the 16-bit day numbers
    struct Case {
        const char* name;
        qint64 today;
        std::optional<QString> lastPack;
        bool runs;
    };
    // Day numbers in 2080 exceed 65535: cut to 16 bits, the 2024 value would look later than today
    // in 2080 and stop the run, which the last case rules out.
    const Case cases[] = {
        {"never ran", day2024, std::nullopt, true},
        {"ran yesterday", day2024, QString::number(day2024 - 1), true},
        {"not a number", day2024, "ieri", true},
        {"ran today", day2024, QString::number(day2024), false},
        {"date moved backwards", day2024, QString::number(day2024 + 3), false},
        {"date moved far backwards", day2024, QString::number(day2024 + 65536), false},
        {"ran today, after 2079", day2080, QString::number(day2080), false},
        {"ran yesterday, after 2079", day2080, QString::number(day2080 - 1), true},
        {"ran in 2024, seen after 2079", day2080, QString::number(day2024), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 today = c.today;
        testing_support::TempDir dir;
        // Each case uses its own folder, and closeDatabase at the end of the body runs before dir
        // is destroyed with it.
        appDir_ = fromPath(dir / "Orvelin");
        prepareTablesToMaintain();
        if (c.lastPack) WriteIni("CONSTANTE", "LASTPACK", *c.lastPack);
        const QString before = ReadIni("CONSTANTE", "LASTPACK");

        DailyMaintenance m;
        EXPECT_EQ(m.Run(today), c.runs ? DailyMaintenance::Done : DailyMaintenance::NotDue);

        // The deleted act is gone and the counters follow the tables only when it ran.
        EXPECT_EQ(recordsInFile("Nastere.dbf"), c.runs ? 1u : 2u);
        EXPECT_EQ(PeekIndex("CRT"), c.runs ? "42" : "1");
        EXPECT_EQ(ReadIni("CONSTANTE", "LASTPACK"), c.runs ? QString::number(today) : before);
        closeDatabase();
    }
}

TEST_F(StartupTest, MaintenanceWaitsWhenAnotherWorkstationHoldsATable) {
    prepareTablesToMaintain();
    const qint64 today = DayNumber(QDate(2024, 3, 5));
    WriteIni("CONSTANTE", "LASTPACK", QString::number(today - 1));

    // ready tells the parent whether the child got the table, 1 or 0; release tells the child to
    // let go.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const std::filesystem::path held = toPath(dataPath("Casatorie.dbf"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other workstation: holds the table until told to let go.
        char b = 0;
        try {
            // ExclusiveTable is destroyed at the end of the try block, before _exit, so the table
            // is freed when the child ends.
            dbase::ExclusiveTable table(held);
            (void)!::write(ready[1], "1", 1);
            (void)!::read(release[0], &b, 1);
        } catch (...) {
            (void)!::write(ready[1], "0", 1);
        }
        ::_exit(0);
    }
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ASSERT_EQ(state, '1');

    StartupSequence s;
    s.statusText = "Lucru local.";
    // Maintenance runs while Casatorie.dbf is held by the child.
    s.RunDailyMaintenance(today);

    (void)!::write(release[1], "x", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);

    // Postponed leaves LASTPACK at yesterday so the next start tries again, touches no table, not
    // even Nastere which is free, and appends a note naming the table to the status instead of
    // showing a message.
    EXPECT_EQ(s.maintenance, DailyMaintenance::Postponed);
    EXPECT_EQ(ReadIni("CONSTANTE", "LASTPACK"), QString::number(today - 1));
    EXPECT_EQ(recordsInFile("Nastere.dbf"), 2u);  // nothing was touched
    EXPECT_TRUE(s.statusText.startsWith("Lucru local."));
    EXPECT_TRUE(s.statusText.contains("s-a amanat")) << s.statusText.toStdString();
    EXPECT_TRUE(s.statusText.contains("Casatorie")) << s.statusText.toStdString();
    EXPECT_TRUE(ui_.messages.empty());

    // Once the table is free, the next start does the work.
    DailyMaintenance m;
    // With the child gone, a new run packs Nastere.dbf down to 1 record.
    EXPECT_EQ(m.Run(today), DailyMaintenance::Done);
    EXPECT_EQ(recordsInFile("Nastere.dbf"), 1u);
}

TEST_F(StartupTest, ExitOffersTheBackupAndEmptiesTheScratchFolders) {
    struct Case {
        const char* name;
        bool backupFolderSet;
        bool closedByClerk;
        std::optional<int> answer;  // the clerk's answer, when asked
        bool archived;
        bool emptied;
    };
    // Only a clerk's close with a backup folder set asks the question; yes archives and empties
    // the scratch folders, no leaves them and RunShutdown returns false, and without the question
    // the folders are emptied and it returns true.
    const Case cases[] = {
        {"yes", true, true, mrYes, true, true},
        {"no", true, true, mrNo, false, false},
        {"no backup folder", false, true, std::nullopt, false, true},
        {"ended by a command", true, false, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        setupWorkspace(fromPath(dir / "Orvelin"));
        const QString backups = fromPath(dir / "copii");
        QDir().mkpath(backups);
        if (c.backupFolderSet) WriteLocalIni("CONSTANTE", "CALESALVARI", backups);
        for (const QString& f : {workspace().tempDir + "/doc0.rtf", workspace().privateDir + "/q.tmp"}) {
            QFile file(f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }

        ScriptedUi ui;
        if (c.answer) ui.mesajAnswers.push_back(*c.answer);
        // The save callback fixes the date, so the archive is named 05.03.2024_0.orv in the chosen
        // folder.
        const bool finished = RunShutdown(c.closedByClerk, [](const QString& folder) {
            AutoSave(folder, workspace().dataDir, {}, QDate(2024, 3, 5));
        });

        EXPECT_EQ(finished, c.emptied);
        ASSERT_EQ(ui.messages.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(ui.messages[0].title, "Salvare Automata");
            EXPECT_EQ(ui.messages[0].text, "Doriti sa facem o copie la datele de azi?");
            EXPECT_EQ(ui.messages[0].buttons, mbDa | mbNu);
        }
        EXPECT_EQ(QFile::exists(backups + "/05.03.2024_0.orv"), c.archived);
        EXPECT_EQ(QDir(workspace().tempDir).isEmpty(), c.emptied);
        EXPECT_EQ(QDir(workspace().privateDir).isEmpty(), c.emptied);
        EXPECT_EQ(QDir(backups).entryList(QDir::Files).size(), c.archived ? 1 : 0);  // no test file left behind
    }
}

// An installed copy (its annexes in ../share/orvelin) keeps its folders in the
// user's data folder even where it could write beside its executable, as when run
// by root; a copy that runs from its own folder keeps them there.
TEST_F(StartupTest, AnInstalledCopyKeepsItsFoldersInTheUsersDataFolder) {
    struct Case {
        const char* name;
        const char* annexes;  // where the folder Anexe stands, under the case's root
        bool installed;
    };
    const Case cases[] = {
        {"program folder", "usr/bin/Anexe", false},
        {"installed", "usr/share/orvelin/Anexe", true},
        {"share folder of another program", "usr/share/other/Anexe", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = path(c.name);
        const QString bin = root + "/usr/bin";
        const QString user = root + "/home/.local/share/Orvelin";
        ASSERT_TRUE(QDir().mkpath(bin));
        ASSERT_TRUE(QDir().mkpath(root + "/" + c.annexes));
        const QStringList before = QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        // An Anexe folder in ../share/orvelin beside bin marks an installed copy; one in bin
        // itself or in another program's share folder does not, and ProgramFilesDir falls back to
        // bin.
        EXPECT_EQ(InstalledShareDir(bin), c.installed ? root + "/usr/share/orvelin" : QString());
        EXPECT_EQ(ProgramFilesDir(bin), c.installed ? root + "/usr/share/orvelin" : bin);
        // ChooseAppDir accepts bin with a trailing slash and creates the user folder only for an
        // installed copy.
        const QString appDir = ChooseAppDir(bin + "/", user);
        EXPECT_EQ(appDir, c.installed ? user : bin);
        EXPECT_EQ(QFileInfo(user).isDir(), c.installed);

        StartupSequence s;
        s.PrepareFolders(appDir);
        if (c.installed) {
            // Preparing the folders of an installed copy leaves bin exactly as it was.
            EXPECT_EQ(QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        }
        EXPECT_TRUE(QFileInfo(appDir + "/Date").isDir());
    }
}

TEST_F(StartupTest, ALaterCopyOnlyAsksTheRunningOneToComeForward) {
    const QString folder = path("program");
    QDir().mkpath(folder);
    // The lock is per program folder: the first copy gets it, a second in the same folder is
    // refused and can only ask the first to show itself, which the first reports once through
    // showRequested within five seconds.
    SingleInstance first(folder);
    ASSERT_TRUE(first.Acquire());
    QSignalSpy asked(&first, &SingleInstance::showRequested);

    SingleInstance later(folder);
    EXPECT_FALSE(later.Acquire());
    EXPECT_TRUE(later.AskRunningCopyToShow());
    EXPECT_TRUE(asked.wait(5000));
    EXPECT_EQ(asked.count(), 1);

    // A copy in another program folder is a program of its own.
    QDir().mkpath(path("other"));
    SingleInstance other(path("other"));
    EXPECT_TRUE(other.Acquire());
}

}  // namespace
