// orvelin-admin run as a process on a scratch data folder, and its CSV writer.

#include "../../tools/orvelin-admin/csv.h"

#include "dbase/dbase.h"
#include "dbase/ordinary_user.h"
#include "dbase/sql.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// environ is passed to posix_spawn, so the tool inherits the test's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Outcome {
    // status stays -1 when the tool could not be started or was ended by a signal.
    int status = -1;  // exit code; -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

std::string readAll(const fs::path& file) {
    // A missing file gives an empty string, because the stream fails and the iterator starts at
    // its end.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A run of the tool that must fail: its arguments, exit code and a word of stderr.
struct Case {
    std::vector<std::string> args;
    int status;
    std::string inStderr;
};

class AdminTool : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep parallel runs and separate tests apart. Leftovers
        // from an earlier run are removed first. data_ is not created here, because init or
        // makePersons make it.
        root_ = fs::temp_directory_path() /
                ("orvelin-admin-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "out");
        data_ = root_ / "Date";
    }
    void TearDown() override { fs::remove_all(root_); }

    // Runs the tool with exactly these arguments (no shell in between), `input` on
    // its standard input.
    Outcome admin(const std::vector<std::string>& args, const std::string& input = {}) const {
        // ORVELIN_ADMIN becomes argv[0], and each argument is passed unsplit, so spaces, quotes
        // and semicolons reach the tool as they are.
        std::vector<std::string> all{ORVELIN_ADMIN};
        all.insert(all.end(), args.begin(), args.end());
        return spawn(all, input);
    }

    // The tool with a small empty disk (a 64 KB tmpfs of a private mount namespace,
    // root of a user namespace of its own) mounted at `mountPoint`.
    Outcome adminOnASmallDisk(const fs::path& mountPoint, const std::vector<std::string>& args) const {
        // unshare -r maps the caller to root and -m gives a private mount namespace. In the sh
        // script, $0 is the mount point and "$@" is the tool with its arguments. exec makes the
        // tool's exit status the shell's, and a failed mount stops the && chain.
        std::vector<std::string> all{"/usr/bin/unshare", "-rm", "/bin/sh", "-c",
                                     "mount -t tmpfs -o size=64k tmpfs \"$0\" && exec \"$@\"", mountPoint.string(),
                                     ORVELIN_ADMIN};
        all.insert(all.end(), args.begin(), args.end());
        return spawn(all, {});
    }

    // Runs all[0] with exactly these arguments (no shell in between), `input` on its
    // standard input.
    Outcome spawn(std::vector<std::string> all, const std::string& input) const {
        // The three standard streams go through files under root_/out, which are rewritten on
        // every run. Stdin is written before the child starts.
        const fs::path inFile = root_ / "out" / "stdin";
        const fs::path outFile = root_ / "out" / "stdout";
        const fs::path errFile = root_ / "out" / "stderr";
        std::ofstream(inFile, std::ios::binary) << input;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, inFile.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

        std::vector<char*> argv;
        // argv points into `all`, which is taken by value and lives until this function returns.
        // The array must end with nullptr.
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);

        pid_t pid = 0;
        // posix_spawn uses all[0] as a path and does not search PATH, so the program must be given
        // with its location.
        const int spawned = posix_spawn(&pid, all[0].c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        Outcome run;
        // If the tool cannot start, the failure is recorded and an Outcome with status -1 and
        // empty output is returned.
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << all[0];
            return run;
        }
        int wstatus = 0;
        // Output is read only after waitpid returns, so it is complete.
        waitpid(pid, &wstatus, 0);
        if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
        run.out = readAll(outFile);
        run.err = readAll(errFile);
        return run;
    }

    // A small table of our own, so these tests do not hang on the office's layouts.
    fs::path makePersons() const {
        fs::create_directories(data_);
        const fs::path file = data_ / "Persoane.dbf";
        // Text of width 40, an integer of width 6, a number of width 8 with 2 decimals, and a
        // date. The dump test expects exactly these widths.
        dbase::createTable(file, {dbase::Char("NUME", 40), dbase::Decimal("NR", 6),
                                  dbase::Decimal("SUMA", 8, 2), dbase::Date("DATA")});
        return file;
    }

    fs::path root_;
    fs::path data_;
};

TEST_F(AdminTool, InitCreatesTheFolderAndEachMissingTableOnce) {
    // init has to create both missing folder levels.
    const fs::path dir = data_ / "nou";  // two levels that do not exist yet
    const Outcome first = admin({"init", dir.string()});
    ASSERT_EQ(first.status, 0) << first.err;

    std::vector<std::string> printed;
    std::istringstream lines(first.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("created ", 0) == 0) printed.push_back(line);
    std::vector<std::string> onDisk;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".dbf") onDisk.push_back("created " + entry.path().filename().string());
    }
    std::sort(printed.begin(), printed.end());
    std::sort(onDisk.begin(), onDisk.end());
    EXPECT_FALSE(onDisk.empty());
    // Every .dbf file on disk has to be announced exactly once, and nothing else is announced as
    // created.
    EXPECT_EQ(printed, onDisk);
    // The document templates come with the tables, as at the program's start-up.
    EXPECT_NE(first.out.find("wrote ExtrasN.rtf"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "ExtrasN.rtf"));

    // A second init on a complete folder prints nothing at all.
    const Outcome second = admin({"init", dir.string()});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err, "");
}

TEST_F(AdminTool, BoundValuesTravelIntactAndComeBackAsCsv) {
    makePersons();
    // A quote, a comma, a line break and Romanian letters, all in one value.
    const std::string name = "Pop \"Ion\", \u0103\u00ee\u015f\u0163\nr\u00e2nd 2";
    // The values arrive as text, so the CASTs store NR as an integer and SUMA as a real, which
    // comes back as "100.0".
    const Outcome insert = admin({"sql", data_.string(),
                              "INSERT INTO Persoane (NUME, NR, SUMA, DATA) "
                              "VALUES (?1, CAST(?2 AS INTEGER), CAST(?3 AS REAL), ?4)",
                              name, "12", "100", "2024-02-29"});
    ASSERT_EQ(insert.status, 0) << insert.err;
    EXPECT_EQ(insert.out, "");  // no result rows, no output

    const Outcome second = admin({"sql", data_.string(), "INSERT INTO Persoane (NUME) VALUES (?1)",
                              "\u0162\u0103ran"});
    ASSERT_EQ(second.status, 0) << second.err;

    const Outcome select = admin({"sql", data_.string(), "SELECT NUME, NR, SUMA, DATA FROM Persoane"});
    ASSERT_EQ(select.status, 0) << select.err;
    // Lines end in CRLF. The first value is quoted and its inner quotes doubled because of the
    // quote, the comma and the line break. NULLs come back as empty fields.
    EXPECT_EQ(select.out,
              "NUME,NR,SUMA,DATA\r\n"
              "\"Pop \"\"Ion\"\", \u0103\u00ee\u015f\u0163\nr\u00e2nd 2\",12,100.0,2024-02-29\r\n"
              "\u0162\u0103ran,,,\r\n");

    // A query without rows still names its columns.
    const Outcome none = admin({"sql", data_.string(), "SELECT NUME FROM Persoane WHERE NR = ?1", "99"});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, "NUME\r\n");
}

TEST_F(AdminTool, FailuresAndWrongUsage) {
    makePersons();
    const std::string dir = data_.string();
    // The first five cases fail while working, with status 1. The rest are usage errors, with
    // status 2, including an unknown command and missing or extra arguments.
    const Case cases[] = {
        {{"sql", dir, "SELECT * FROM Lipsa"}, 1, "Lipsa"},
        {{"sql", dir, "SELEC NUME FROM Persoane"}, 1, "SELEC"},
        {{"sql", dir, "SELECT ?1", "a", "b"}, 1, "value 2"},  // more values than parameters
        {{"sql", (root_ / "lipsa").string(), "SELECT 1"}, 1, "lipsa"},
        {{"dump", (data_ / "Lipsa.dbf").string()}, 1, "Lipsa.dbf"},
        {{}, 2, "usage:"},
        {{"copiaza", dir}, 2, "usage:"},
        {{"init"}, 2, "usage:"},
        {{"sql", dir}, 2, "usage:"},
        {{"dump", dir, dir}, 2, "usage:"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += " [" + a + "]";
        // Each argument is shown in brackets, so empty arguments stay visible in the trace.
        SCOPED_TRACE("orvelin-admin" + shown);
        const Outcome run = admin(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.inStderr), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");  // every case here fails before any row
    }
}

TEST_F(AdminTool, ExportStatWritesTheMonthOrSaysWhyNot) {
    // The tables come from init, and one March bulletin goes into each of three kinds. There is
    // none for stillbirths.
    ASSERT_EQ(admin({"init", data_.string()}).status, 0);
    const std::string dir = data_.string();
    const fs::path out = root_ / "statistica";
    fs::create_directories(out);
    for (const char* table : {"StatNasV", "StatCas", "StatDec"}) {
        const Outcome put = admin({"sql", dir,
                                   std::string("INSERT INTO ") + table +
                                       " (IDEXT, NREXT, CRT, DINDATA, NR) VALUES (?1, 1, ?1, '2025-03-04', 7)",
                                   "1"});
        ASSERT_EQ(put.status, 0) << put.err;
    }
    // A month without a stillbirth: three files, the fourth kind named.
    Outcome run = admin({"export-stat", dir, "timisoara", "2025-03", out.string() + "/"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("La Nascuti Morti nu aveti nici un Buletin de exportat!"), std::string::npos) << run.err;
    for (const char* file : {"NascutiVii.dbf", "Casatorii.dbf", "Decese.dbf"}) {
        EXPECT_TRUE(fs::exists(out / file)) << file;
        EXPECT_NE(run.out.find(file), std::string::npos) << run.out;
    }
    EXPECT_FALSE(fs::exists(out / "NascutiMorti.dbf"));
    EXPECT_EQ(readAll(out / "Decese.dbf").substr(0, 1), std::string(1, '\x30'));
    // The "complete" layout writes NascutiMorti.dbf even though there is no stillbirth.
    run = admin({"export-stat", dir, "complete", "2025-03", out.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(out / "NascutiMorti.dbf"));

    // A file another program holds: refused, nothing written, the reason on stderr.
    std::ofstream(out / ".~lock.Decese.dbf#") << "x";
    const std::string before = readAll(out / "Casatorii.dbf");
    run = admin({"export-stat", dir, "timisoara", "2025-03", out.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("este in utilizare"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(readAll(out / "Casatorii.dbf"), before);

    // An unknown layout and a month without two digits are usage errors. A missing output folder
    // is a failure.
    const Case wrong[] = {{{"export-stat", dir, "csv", "2025-03", out.string()}, 2, "usage:"},
                          {{"export-stat", dir, "complete", "2025-3", out.string()}, 2, "usage:"},
                          {{"export-stat", dir, "complete", "2025-03", (root_ / "lipsa").string()}, 1, "lipsa"}};
    for (const Case& c : wrong) {
        const Outcome bad = admin(c.args);
        EXPECT_EQ(bad.status, c.status) << c.args[2] << " " << c.args[3];
        EXPECT_NE(bad.err.find(c.inStderr), std::string::npos) << bad.err;
    }
}

TEST_F(AdminTool, StatementsRunInOrderAndStopAtTheFirstThatFails) {
    makePersons();
    const std::string dir = data_.string();
    const std::string ana = "INSERT INTO Persoane (NUME, NR) VALUES ('ANA', 1)";
    struct Case {
        const char* what;
        std::vector<std::string> args;  // after: sql DIR
        std::string input;
        int status;
        std::string out;
        std::string inStderr;
        std::string kept;  // Persoane afterwards
    };
    // A semicolon inside a quoted literal does not split statements. In the failure message, the
    // statement's line breaks and indentation are collapsed to single spaces.
    const Case cases[] = {
        {"a transaction kept whole",
         {"BEGIN; " + ana + "; INSERT INTO Persoane (NUME, NR) VALUES ('ION; POP', 2); COMMIT;"}, "", 0, "", "",
         "NUME\r\nANA\r\nION; POP\r\n"},
        {"a failing statement rolls the open transaction back",
         {"BEGIN;\n" + ana + ";\nUPDATE Lipsa\n   SET X = 1;\nCOMMIT"}, "", 1, "",
         "statement 3 of 4 failed: \"UPDATE Lipsa SET X = 1;\"", "NUME\r\n"},
        {"without a transaction the statements before the failure stay",
         {ana + "; INSERT INTO Persoane (NUMEX) VALUES ('X'); INSERT INTO Persoane (NUME, NR) VALUES ('ION', 2)"}, "",
         1, "", "statement 2 of 3", "NUME\r\nANA\r\n"},
        {"a transaction begun and not committed is rolled back", {"BEGIN; " + ana}, "", 1, "", "COMMIT",
         "NUME\r\n"},
        {"statements from standard input, a comment between them",
         {"-"}, ana + ";\n-- nota; fara comanda\nSELECT NUME FROM Persoane;\nSELECT COUNT(*) AS N FROM Persoane;\n", 0,
         "NUME\r\nANA\r\n\r\nN\r\n1\r\n", "", "NUME\r\nANA\r\n"},
        {"values belong to one statement", {"INSERT INTO Persoane (NUME) VALUES (?1); DELETE FROM Persoane", "ANA"}, "",
         1, "", "DELETE FROM Persoane", "NUME\r\n"},
        {"a bound value with a semicolon stays one value",
         {"INSERT INTO Persoane (NUME, NR) VALUES (?1, 1)", "ANA'); DELETE FROM Persoane; --"}, "", 0, "", "",
         "NUME\r\nANA'); DELETE FROM Persoane; --\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Persoane is emptied before each case, so `kept` reflects that case alone. It is read
        // ordered by NR.
        ASSERT_EQ(admin({"sql", dir, "DELETE FROM Persoane"}).status, 0);
        std::vector<std::string> args{"sql", dir};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = admin(args, c.input);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_NE(run.err.find(c.inStderr), std::string::npos) << run.err;
        EXPECT_EQ(admin({"sql", dir, "SELECT NUME FROM Persoane ORDER BY NR"}).out, c.kept);
    }
}

TEST_F(AdminTool, DumpShowsFieldsThenRows) {
    const fs::path file = makePersons();
    {
        // The row is written through dbase::Database directly, and the block closes it before the
        // tool reads the file.
        dbase::Database db(data_);
        db.exec("INSERT INTO Persoane (NUME, NR, SUMA, DATA) VALUES (?1, ?2, ?3, ?4)",
                {std::string("ION, POP"), std::int64_t{7}, 2.5, std::string("2023-01-15")});
    }
    const Outcome run = admin({"dump", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The field list comes first, then an empty line, then the rows in the same CSV form as sql.
    EXPECT_EQ(run.out,
              "field,type,width,decimals\r\n"
              "NUME,C,40,0\r\n"
              "NR,N,6,0\r\n"
              "SUMA,N,8,2\r\n"
              "DATA,D,8,0\r\n"
              "\r\n"
              "NUME,NR,SUMA,DATA\r\n"
              "\"ION, POP\",7,2.5,2023-01-15\r\n");
}

TEST_F(AdminTool, HistoryPrintsTheChangesAsCsvByUserTableAndKey) {
    ASSERT_EQ(admin({"init", data_.string()}).status, 0);
    // 130 characters, so the check below shows a long mention text is printed whole.
    const std::string mention(130, 'm');
    const Outcome write = admin({"sql", data_.string(),
                                 "BEGIN; INSERT INTO Nastere (CRT, NR, CNUME) VALUES (5, 12, 'POPESCU');"
                                 "INSERT INTO MentN (CRT, IDMENT, MENTIUNE1) VALUES (5, 9, '" + mention + "');"
                                 "UPDATE Nastere SET CNUME = 'POPA' WHERE CRT = 5;"
                                 "INSERT INTO Nastere (CRT, NR, CNUME) VALUES (6, 13, 'ALTUL'); COMMIT"});
    ASSERT_EQ(write.status, 0) << write.err;

    // The user is given in lower case, yet it matches rows recorded as ORVELIN-ADMIN.
    const Outcome byKey = admin({"history", data_.string(), "--table", "Nastere", "--key", "5", "--user", "orvelin-admin"});
    ASSERT_EQ(byKey.status, 0) << byKey.err;
    std::vector<std::string> rows;
    std::istringstream in(byKey.out);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Date, time and workstation vary: the rest is checked.
        size_t cut = 0;
        // cut ends on the third comma, so each data line keeps everything from UTZ on. The header
        // line is kept whole.
        for (int comma = 0; comma < 3 && cut != std::string::npos; ++comma) cut = line.find(',', cut + 1);
        rows.push_back(rows.empty() ? line : line.substr(cut + 1));
    }
    // An insert logs one ADAUGARE row per field it set, with an empty old value. The update logs
    // CNUME with its old and new value.
    EXPECT_EQ(rows, (std::vector<std::string>{"DATA,ORA,STATIE,UTZ,ACTIUNE,TABELA,CHEIE,CRT,CAMP,VECHI,NOU",
                                              "ORVELIN-ADMIN,ADAUGARE,Nastere,5,5,CRT,,5",
                                              "ORVELIN-ADMIN,ADAUGARE,Nastere,5,5,NR,,12",
                                              "ORVELIN-ADMIN,ADAUGARE,Nastere,5,5,CNUME,,POPESCU",
                                              "ORVELIN-ADMIN,MODIFICARE,Nastere,5,5,CNUME,POPESCU,POPA"}));

    // --key also names the act: its mention comes with it, its long text whole.
    const Outcome act = admin({"history", data_.string(), "--key", "5", "--from", "2000-01-01", "--to", "31.12.2999"});
    ASSERT_EQ(act.status, 0) << act.err;
    EXPECT_NE(act.out.find(",MentN,9,5,MENTIUNE1,," + mention + "\r\n"), std::string::npos) << act.out;
    EXPECT_EQ(act.out.find("ALTUL"), std::string::npos);
    EXPECT_EQ(admin({"history", data_.string(), "--from", "2000-01-01", "--to", "2000-12-31"}).out,
              "DATA,ORA,STATIE,UTZ,ACTIUNE,TABELA,CHEIE,CRT,CAMP,VECHI,NOU\r\n");

    // The history itself is only read.
    EXPECT_EQ(admin({"sql", data_.string(), "DELETE FROM Istoric"}).status, 1);
    EXPECT_EQ(admin({"history", data_.string(), "--from", "31.02.2024"}).status, 1);
    EXPECT_EQ(admin({"history", data_.string(), "--table"}).status, 2);
}

TEST_F(AdminTool, BackupThenRestorePutsTheSavedDataBack) {
    makePersons();
    ASSERT_EQ(admin({"sql", data_.string(), "INSERT INTO Persoane (NUME) VALUES (?1)", "\u015etefan"}).status, 0);
    const std::string archive = (root_ / "azi.orv").string();
    const Outcome saved = admin({"backup", data_.string(), archive});
    ASSERT_EQ(saved.status, 0) << saved.err;

    ASSERT_EQ(admin({"sql", data_.string(), "DELETE FROM Persoane"}).status, 0);
    const Outcome restored = admin({"restore", archive, data_.string()});
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(admin({"sql", data_.string(), "SELECT NUME FROM Persoane"}).out, "NUME\r\n\u015etefan\r\n");

    // A damaged archive is refused and the folder stays as it was.
    std::string bytes = readAll(archive);
    std::ofstream(archive, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const Outcome refused = admin({"restore", archive, data_.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_FALSE(refused.err.empty());
    EXPECT_EQ(admin({"sql", data_.string(), "SELECT COUNT(*) AS N FROM Persoane"}).out, "N\r\n1\r\n");
}

// No English text of the system in what the tool tells.
void expectRomanianOnly(const std::string& text) {
    for (const char* english : {"No such", "Not a directory", "denied", "No space", "Unknown error", "Is a directory",
                                "Read-only"})
        EXPECT_EQ(text.find(english), std::string::npos) << text;
}

// Files that cannot be written are named with the cause and what to do: a backup
// onto a full disk, an export into a file or a folder the user may only read, a
// change of a table in a data folder the user may only read.
TEST_F(AdminTool, FileFailuresSayWhichFileWhyAndWhatToDo) {
    ASSERT_EQ(admin({"init", data_.string()}).status, 0);
    makePersons();
    // Six thousand rows of 40 random hex characters come to about 240 000 characters of names,
    // well past the 64 KB disk.
    const Outcome filled = admin({"sql", data_.string(),
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                                  "INSERT INTO Persoane (NUME, NR) SELECT hex(randomblob(20)), i FROM n"});
    ASSERT_EQ(filled.status, 0) << filled.err;

    const fs::path stick = root_ / "stick";
    fs::create_directories(stick);
    const std::string archive = (stick / "azi.orv").string();
    Outcome run = adminOnASmallDisk(stick, {"backup", data_.string(), archive});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("Nu pot scrie salvarea " + archive + ": discul este plin. Eliberati spatiu pe disc"),
              std::string::npos)
        << run.err;
    expectRomanianOnly(run.err);

    // "Read error: Not a directory" was all a backup through a file said.
    std::ofstream(root_ / "nota.txt") << "x";
    run = admin({"backup", data_.string(), (root_ / "nota.txt" / "azi.orv").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find((root_ / "nota.txt").string() + " este un fisier, nu un director. Alegeti un director existent."),
              std::string::npos)
        << run.err;
    expectRomanianOnly(run.err);

    const fs::path closed = root_ / "inchis";
    fs::create_directories(closed);
    // The tool's standard files stay writable for the ordinary user.
    ::chmod((root_ / "out").c_str(), 0777);
    for (const char* f : {"stdin", "stdout", "stderr"}) ::chmod((root_ / "out" / f).c_str(), 0666);
    testing_support::OrdinaryUser::openTo(root_, closed);
    testing_support::OrdinaryUser::openTo(root_, data_);
    // Data files become readable but not writable, and both folders 0555, so the clerk can read
    // but neither folder can be written to.
    for (const auto& f : fs::directory_iterator(data_)) ::chmod(f.path().c_str(), 0644);
    ::chmod(closed.c_str(), 0555);
    ::chmod(data_.c_str(), 0555);
    {
        // Both runs happen while `clerk` is alive. The export names the folder it cannot write,
        // and the UPDATE names the data folder.
        testing_support::OrdinaryUser clerk;
        run = admin({"export-stat", data_.string(), "complete", "2025-03", closed.string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("nu aveti dreptul sa scrieti in directorul " + closed.string() +
                               ". Cereti administratorului retelei dreptul de scriere"),
                  std::string::npos)
            << run.err;
        expectRomanianOnly(run.err);

        run = admin({"sql", data_.string(), "UPDATE Persoane SET NUME = 'POP' WHERE NR = 1"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(data_.string() + ". Cereti administratorului retelei dreptul de scriere"),
                  std::string::npos)
            << run.err;
        expectRomanianOnly(run.err);
    }
    ::chmod(data_.c_str(), 0755);
    ::chmod(closed.c_str(), 0755);
}

TEST_F(AdminTool, BackupNamesTheFilesItLeavesOut) {
    makePersons();
    // Left out: a letter code page 1250 lacks, a name a restore takes for another's.
    // Saved under another spelling: comma-below letters.
    for (const char* name : {"Cerere Mu\u00f1oz.rtf", "nota.txt", "NOTA.TXT", "\u021aar\u0103.txt"})
        std::ofstream(data_ / name) << "text";
    const std::string archive = (root_ / "azi.orv").string();
    const Outcome saved = admin({"backup", data_.string(), archive});
    EXPECT_EQ(saved.status, 0) << saved.err;
    for (const char* line : {"nu am salvat fisierul Cerere Mu\u00f1oz.rtf", "nu am salvat fisierul nota.txt",
                             "am salvat fisierul \u021aar\u0103.txt sub numele \u0162ar\u0103.txt"})
        EXPECT_NE(saved.err.find(line), std::string::npos) << line << " in " << saved.err;
    // Of the two names that differ only in case, only nota.txt is reported as left out.
    EXPECT_EQ(saved.err.find("nu am salvat fisierul NOTA.TXT"), std::string::npos) << saved.err;
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_EQ(admin({"restore", archive, data_.string()}).status, 0);

    // Only such files: nothing could be saved, and that is a failure.
    const fs::path only = root_ / "Doar";
    fs::create_directories(only);
    std::ofstream(only / "Cerere Mu\u00f1oz.rtf") << "x";
    // A folder holding only unsavable files is a failure, and no archive is left behind.
    const Outcome nothing = admin({"backup", only.string(), (root_ / "nimic.orv").string()});
    EXPECT_EQ(nothing.status, 1);
    EXPECT_NE(nothing.err.find("Cerere Mu\u00f1oz.rtf"), std::string::npos) << nothing.err;
    EXPECT_FALSE(fs::exists(root_ / "nimic.orv"));
}

// An older archive (no list of control) that would remove the office's tables
// while bringing one the program does not know is refused unless --force.
TEST_F(AdminTool, RestoreOfADoubtfulOlderArchiveNeedsForce) {
    makePersons();
    const std::string archive = (root_ / "veche.orv").string();
    ASSERT_EQ(admin({"backup", data_.string(), archive}).status, 0);
    // The same archive as an older program wrote it: without its last entry, the list of control.
    std::string bytes = readAll(archive);
    const std::string last = "Date\\Orvelin.manifest";
    // rfind finds the last occurrence of the entry name. The archive is cut four bytes before it
    // and its first byte lowered by one.
    const size_t at = bytes.rfind(last);
    ASSERT_NE(at, std::string::npos);
    bytes.resize(at - 4);
    bytes[0] = static_cast<char>(bytes[0] - 1);
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;

    const fs::path office = root_ / "Birou";
    // The office folder gets its own tables from init. Refused, the restore names Nastere.dbf,
    // Persoane.dbf and --force, and leaves the folder untouched.
    ASSERT_EQ(admin({"init", office.string()}).status, 0);
    const Outcome refused = admin({"restore", archive, office.string()});
    EXPECT_EQ(refused.status, 1);
    for (const char* word : {"Nastere.dbf", "Persoane.dbf", "--force"})
        EXPECT_NE(refused.err.find(word), std::string::npos) << word << " in " << refused.err;
    EXPECT_TRUE(fs::exists(office / "Nastere.dbf"));
    EXPECT_FALSE(fs::exists(office / "Persoane.dbf"));

    // Forced, the restore replaces the folder's tables with the archive's, so Nastere.dbf is gone.
    const Outcome forced = admin({"restore", "--force", archive, office.string()});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_TRUE(fs::exists(office / "Persoane.dbf"));
    EXPECT_FALSE(fs::exists(office / "Nastere.dbf"));
}

// A field is quoted only when it holds a comma, a quote, CR or LF, and inner quotes are doubled. A
// single empty field is written as "" so the line is not blank.
TEST(AdminCsv, QuotesOnlyTheFieldsThatNeedIt) {
    using orvelin::admin::csvLine;
    const struct {
        std::vector<std::string> fields;
        std::string line;
    } cases[] = {
        {{"POPESCU", "12"}, "POPESCU,12\r\n"},
        {{"a,b"}, "\"a,b\"\r\n"},
        {{"5\" lung"}, "\"5\"\" lung\"\r\n"},
        {{"\""}, "\"\"\"\"\r\n"},
        {{"a\nb", "c\rd", "e\r\nf"}, "\"a\nb\",\"c\rd\",\"e\r\nf\"\r\n"},
        {{" \u0103\u00ee\u015f\u0163 ", ""}, " \u0103\u00ee\u015f\u0163 ,\r\n"},  // spaces and letters as they are
        {{"", ""}, ",\r\n"},
        {{""}, "\"\"\r\n"},  // a lone empty field must not make a blank line
    };
    for (const auto& c : cases) {
        EXPECT_EQ(csvLine(c.fields), c.line);
    }
}

// The integer 2^53 + 1 comes back exactly, so integers are not passed through a double. Reals keep
// ".0", use the shortest text that reads back the same value, and switch to exponent form at 1e20.
// Text values are not quoted here.
TEST(AdminCsv, ValuesAsFieldText) {
    using orvelin::admin::csvValue;
    const struct {
        dbase::Value value;
        std::string text;
    } cases[] = {
        {dbase::Value{}, ""},
        {std::int64_t{-42}, "-42"},
        {std::int64_t{9007199254740993}, "9007199254740993"},
        {2.5, "2.5"},
        {100.0, "100.0"},
        {-0.125, "-0.125"},
        {0.1 + 0.2, "0.30000000000000004"},  // every digit that reads back the same
        {1e20, "1e+20"},
        {std::string("a,b"), "a,b"},  // quoting is the line's business
    };
    for (const auto& c : cases) {
        EXPECT_EQ(csvValue(c.value), c.text);
    }
}

}  // namespace
