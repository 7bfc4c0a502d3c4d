// The settings files: Windows profile format in code page 1250, names without regard
// to case, whole-file replacement on every write, and the counters of section INDEX,
// including two processes allocating from the same file at once.
#include "core/settings.h"
#include "core/workspace.h"

#include "dbase/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace orvelin;

namespace {

// Fixture over the shared settings file Orvelin.ini in the data folder; bytes and setBytes read
// and write it raw, so code-page bytes and CR LF endings are compared untranslated.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { setupWorkspace(orvelin::fromPath(tmp_.path())); }
    void TearDown() override { closeDatabase(); }

    QString iniPath() const { return workspace().dataDir + "/Orvelin.ini"; }
    std::string bytes() const {
        std::ifstream in(toPath(iniPath()), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void setBytes(const std::string& b) const { std::ofstream(toPath(iniPath()), std::ios::binary) << b; }

    testing_support::TempDir tmp_;
};

TEST_F(SettingsTest, ReadsNamesWithoutRegardToCaseAndMissingAsEmpty) {
    // Bârlad, Vaslui, Ştefan in code page 1250.
    setBytes("; setarile primariei\r\n"
             "[Setari]\r\n"
             "Comuna = B\xE2rlad\r\n"
             "judet=Vaslui\r\n"
             "OFITER=\xAA" "tefan\r\n"
             "LISTPREVIEW=\r\n"
             "\r\n"
             "[INDEX]\n"  // a line written by hand without CR
             "CRT=41\n");
    // Spaces around = are trimmed, section and key names match in any case, bytes 0xE2 and 0xAA
    // come back as â and Ş, a line ending in LF alone still counts, and a key outside its section,
    // an absent section or key, or an absent file all read as empty.
    const struct {
        const char *section, *key, *expected;
    } cases[] = {
        {"SETARI", "COMUNA", "B\u00e2rlad"},
        {"setari", "Judet", "Vaslui"},
        {"SETARI", "OFITER", "\u015etefan"},
        {"SETARI", "LISTPREVIEW", ""},
        {"SETARI", "CRT", ""},  // a key of another section
        {"SETARI", "ELIBERAT", ""},
        {"LISTFONT", "NAME", ""},
        {"index", "crt", "41"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadIni(c.section, c.key), QString::fromUtf8(c.expected)) << c.section << "/" << c.key;

    QFile::remove(iniPath());
    EXPECT_EQ(ReadIni("SETARI", "COMUNA"), "");
}

TEST_F(SettingsTest, WritesCodePage1250WithCrLfKeepingTheRestOfTheFile) {
    setBytes("; comentariu\r\n[SETARI]\r\nComuna=Vechi\r\nJUDET=Vaslui\r\n\r\n[CONST]\r\nAutoNum=DA\r\n");
    // A replaced key keeps its spelling Comuna; a new key goes after the last key of its section,
    // before the blank line; a new section is added at the end after a blank line, every line in
    // CR LF.
    WriteIni("setari", "COMUNA", QString::fromUtf8("Bârlad"));        // existing key, other case
    WriteIni("SETARI", "OFITER", QString::fromUtf8("Ştefan Ţăranu"));  // new key in an existing section
    WriteIni("VARCAS", "VOLUM", "");                                    // new section, empty value
    EXPECT_EQ(bytes(),
              "; comentariu\r\n"
              "[SETARI]\r\n"
              "Comuna=B\xE2rlad\r\n"
              "JUDET=Vaslui\r\n"
              "OFITER=\xAA" "tefan \xDE\xE3ranu\r\n"
              "\r\n"
              "[CONST]\r\n"
              "AutoNum=DA\r\n"
              "\r\n"
              "[VARCAS]\r\n"
              "VOLUM=\r\n");
    EXPECT_EQ(ReadIni("SETARI", "OFITER"), QString::fromUtf8("Ştefan Ţăranu"));
}

TEST_F(SettingsTest, LocalAndSharedFilesAreOneInLocalModeAndTwoInSharedMode) {
    // In local mode the local and shared writes land in one file and one section.
    WriteLocalIni("CONSTANTE", "CALESERVER", "");
    WriteIni("CONSTANTE", "LASTPACK", "45000");
    EXPECT_EQ(bytes(), "[CONSTANTE]\r\nCALESERVER=\r\nLASTPACK=45000\r\n");

    const QString server = orvelin::fromPath(tmp_ / "server");
    QDir().mkpath(server);
    // Switching to a shared folder sends WriteIni there while ReadLocalIni keeps reading the local
    // file, so the two LASTPACK values part.
    useDataDir(server, true);
    WriteIni("CONSTANTE", "LASTPACK", "45001");
    EXPECT_EQ(ReadLocalIni("CONSTANTE", "LASTPACK"), "45000");
    EXPECT_EQ(ReadIni("CONSTANTE", "LASTPACK"), "45001");
}

TEST_F(SettingsTest, RefusedWritesLeaveTheFileAsItWas) {
    WriteIni("SETARI", "COMUNA", "Husi");
    const std::string before = bytes();
    const struct {
        const char* what;
        QString section, key, value;
    } cases[] = {
        {"character outside code page 1250", "SETARI", "COMUNA", QString::fromUtf8("Хуши")},
        {"line break in a value", "SETARI", "COMUNA", "Husi\r\n[INDEX]"},
        {"equals sign in a key", "SETARI", "A=B", "x"},
        {"empty section", "", "COMUNA", "x"},
    };
    // Each refused write throws IniError and leaves the bytes as the Husi write made them.
    for (const auto& c : cases) {
        EXPECT_THROW(WriteIni(c.section, c.key, c.value), IniError) << c.what;
        EXPECT_EQ(bytes(), before) << c.what;
    }
    // Comma-below letters are kept as the cedilla letters the code page has.
    WriteIni("SETARI", "COMUNA", QString::fromUtf8("Hușii"));
    EXPECT_EQ(ReadIni("SETARI", "COMUNA"), QString::fromUtf8("Huşii"));

    // Writes go through a new file renamed over the old one: nothing else stays behind.
    QStringList left = QDir(workspace().dataDir).entryList(QDir::Files | QDir::Hidden);
    // The lock file is allowed to stay; only Orvelin.ini must remain beside it.
    left.removeAll("Orvelin.ini.lock");
    EXPECT_EQ(left, QStringList{"Orvelin.ini"});

    useDataDir(orvelin::fromPath(tmp_ / "absent"), true);
    // In a data folder that does not exist the write cannot be made and throws IniError.
    EXPECT_THROW(WriteIni("SETARI", "COMUNA", "x"), IniError);
}

TEST_F(SettingsTest, CountersOfSectionIndex) {
    const struct {
        const char* stored;  // nullptr: key missing
        const char* next;    // what NextIndex returns; nullptr: it throws
        const char* after;   // what the file then holds
    } cases[] = {
        {nullptr, "1", "2"},
        {"", "1", "2"},
        {"41", "41", "42"},
        {"0", "0", "1"},
        {"99999", "99999", "100000"},
        {"12a", nullptr, "12a"},
        {"4.5", nullptr, "4.5"},
        {"9223372036854775807", nullptr, "9223372036854775807"},
    };
    // Each case starts with no file. PeekIndex reads without writing, giving 1 for a missing or
    // empty value and otherwise the stored text even when it is no number; NextIndex returns the
    // current value and stores one more, 99999 growing to 100000 with no width limit, and throws
    // IniError for a non-integer or for the largest 64-bit value, whose successor overflows,
    // leaving the stored text.
    for (const auto& c : cases) {
        QFile::remove(iniPath());
        if (c.stored) SetIndex("CRT", c.stored);
        if (!c.stored) {
            EXPECT_EQ(PeekIndex("CRT"), "1");
            EXPECT_FALSE(QFile::exists(iniPath())) << "PeekIndex writes nothing";
        } else {
            EXPECT_EQ(PeekIndex("crt"), c.stored[0] ? c.stored : "1");
        }
        if (c.next) {
            EXPECT_EQ(NextIndex("CRT"), c.next) << (c.stored ? c.stored : "missing");
        } else {
            EXPECT_THROW(NextIndex("CRT"), IniError) << c.stored;
        }
        EXPECT_EQ(ReadIni("INDEX", "CRT"), c.after);
    }
}

// Two forked children each draw 1000 IDMENT values and write them to their own file; 2000 distinct
// values from 1 to 2000 prove no number was handed out twice or skipped, and the final counter and
// the untouched COMUNA show the rest of the file was kept.
TEST_F(SettingsTest, TwoProcessesNeverReceiveTheSameIdentifier) {
    constexpr int kEach = 1000;
    WriteIni("SETARI", "COMUNA", "Husi");
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int code = 0;
            try {
                std::ofstream out(tmp_ / ("got" + std::to_string(p)));
                // out closes at the end of the try block, before _exit, so its lines reach the
                // disk; _exit skips the fixture's destruction in the child, leaving the temporary
                // folder to the parent.
                for (int i = 0; i < kEach; ++i) out << NextIndex("IDMENT").toStdString() << "\n";
            } catch (...) {
                code = 1;
            }
            ::_exit(code);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<long long> got;
    size_t count = 0;
    for (int p = 0; p < 2; ++p) {
        std::ifstream in(tmp_ / ("got" + std::to_string(p)));
        // count counts every line read, got only distinct ones.
        for (long long v; in >> v; ++count) got.insert(v);
    }
    EXPECT_EQ(count, 2u * kEach);
    ASSERT_EQ(got.size(), 2u * kEach);
    EXPECT_EQ(*got.begin(), 1);
    EXPECT_EQ(*got.rbegin(), 2 * kEach);
    EXPECT_EQ(PeekIndex("IDMENT"), QString::number(2 * kEach + 1));
    EXPECT_EQ(ReadIni("SETARI", "COMUNA"), "Husi");
}

}  // namespace
