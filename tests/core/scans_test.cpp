// Scans of acts: the stored copies in the year folders and their rows in
// Arhiva.dbf, followed through storing, replacing, removing, files lost or out of
// reach, the shared data folder and names that must not be kept; then the file
// dialog and the showing of a scan through the scripted seam.
#include "core/gui/scan_window.h"
#include "core/scans.h"
#include "core/settings.h"
#include "core/tables.h"
#include "core/gui/scripted_ui.h"
#include "core/workspace.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <filesystem>
#include <ostream>

namespace fs = std::filesystem;

// Readable failure messages (this file only).
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace orvelin {
namespace {

class ScansTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = QDir::cleanPath(QString::fromStdString(
            (fs::temp_directory_path() /
             ("orvelin-scans-" + std::to_string(::getpid()) + "-" + info->name())).string()));
        QDir(dir_).removeRecursively();
        setupWorkspace(dir_ + "/app");
        ASSERT_TRUE(CreateArchiveTable(toPath(dataPath("Arhiva.dbf"))));
        OpenScanRegister(kScanNastere);
    }
    void TearDown() override {
        CloseScanRegister();
        closeDatabase();
        QDir(dir_).removeRecursively();
    }

    // A file of the clerk's, outside the program's folders.
    QString source(const QString& name, const QByteArray& content) {
        QDir().mkpath(dir_ + "/in");
        const QString path = dir_ + "/in/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    static QByteArray contentOf(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QString text(const dbase::Value& v) {
        if (const auto* i = std::get_if<std::int64_t>(&v)) return QString::number(*i);
        if (const auto* d = std::get_if<double>(&v)) return QString::number(*d);
        if (const auto* s = std::get_if<std::string>(&v)) return QString::fromStdString(*s);
        return "NULL";
    }
    // Arhiva as "CODARH|CRT|TIPACT|ANUL|TIPFIS" lines.
    static QStringList rows() {
        QStringList out;
        for (const auto& r :
             db().select("SELECT CODARH, CRT, TIPACT, ANUL, TIPFIS FROM Arhiva ORDER BY CODARH").rows) {
            QStringList cells;
            for (const auto& v : r) cells << text(v);
            out << cells.join('|');
        }
        return out;
    }
    // Every file under `folder`, relative to it.
    static QStringList filesUnder(const QString& folder) {
        QStringList out;
        for (const auto& e : fs::recursive_directory_iterator(toPath(folder)))
            if (e.is_regular_file()) out << fromPath(fs::relative(e.path(), toPath(folder)));
        out.sort();
        return out;
    }
    QString app(const QString& rel) const { return dir_ + "/app/" + rel; }

    QString dir_;
};

TEST_F(ScansTest, StoredUnderItsNumberInTheYearFolderOfTheActAndFound) {
    ASSERT_TRUE(StoreScan("12", source("act 12.jpg", "JPEG-12"), QDate(2009, 5, 3)));
    ASSERT_TRUE(StoreScan("13", source("act13.PNG", "PNG-13"), QDate(2010, 1, 1)));

    EXPECT_EQ(contentOf(app("2009/1.jpg")), "JPEG-12");
    EXPECT_EQ(contentOf(app("2010/2.PNG")), "PNG-13");
    EXPECT_EQ(FindScan("12"), app("2009/1.jpg"));
    EXPECT_EQ(FindScan(" 13 "), app("2010/2.PNG"));
    EXPECT_EQ(FindScan("14"), "");
    EXPECT_EQ(rows(), QStringList({"1|12|NASTERE|2009|.jpg", "2|13|NASTERE|2010|.PNG"}));
    EXPECT_EQ(PeekIndex("CODARH"), "3");

    // Another register does not see the births' scans, and the same act number
    // there is another act.
    OpenScanRegister(kScanDeces);
    EXPECT_EQ(FindScan("12"), "");

    // A counter left behind the table does not hand out a number in use: the
    // birth act's file stays whole.
    SetIndex("CODARH", "1");
    ASSERT_TRUE(StoreScan("12", source("deces.jpg", "DEC-12"), QDate(2009, 7, 1)));
    EXPECT_EQ(FindScan("12"), app("2009/3.jpg"));
    EXPECT_EQ(contentOf(app("2009/1.jpg")), "JPEG-12");

    CloseScanRegister();
    EXPECT_EQ(FindScan("12"), "");
}

TEST_F(ScansTest, ReplacingKeepsTheNumberAndMovesOnlyWithAnotherFile) {
    ASSERT_TRUE(StoreScan("12", source("a.jpg", "JPEG"), QDate(2009, 5, 3)));
    ASSERT_TRUE(StoreScan("12", source("b.pdf", "PDF"), QDate(2009, 5, 3)));
    EXPECT_EQ(filesUnder(app("2009")), QStringList({"1.pdf"}));
    EXPECT_EQ(contentOf(app("2009/1.pdf")), "PDF");
    EXPECT_EQ(rows(), QStringList({"1|12|NASTERE|2009|.pdf"}));

    // The act saved again with the path FindScan gave, its date now in 2011: nothing moves.
    ASSERT_TRUE(StoreScan("12", FindScan("12"), QDate(2011, 2, 2)));
    EXPECT_EQ(rows(), QStringList({"1|12|NASTERE|2009|.pdf"}));
    EXPECT_FALSE(QFileInfo::exists(app("2011")));

    // Another file: stored in the act's new year, the old copy gone.
    ASSERT_TRUE(StoreScan("12", source("c.pdf", "PDF-2"), QDate(2011, 2, 2)));
    EXPECT_EQ(rows(), QStringList({"1|12|NASTERE|2011|.pdf"}));
    EXPECT_EQ(contentOf(FindScan("12")), "PDF-2");
    EXPECT_TRUE(filesUnder(app("2009")).isEmpty());
    EXPECT_EQ(filesUnder(app("2011")), QStringList({"1.pdf"}));

    // Same name in the same year: the copy is overwritten.
    ASSERT_TRUE(StoreScan("12", source("d.pdf", "PDF-3"), QDate(2011, 3, 3)));
    EXPECT_EQ(contentOf(app("2011/1.pdf")), "PDF-3");
    EXPECT_EQ(PeekIndex("CODARH"), "2");
}

TEST_F(ScansTest, RemovingAScan) {
    ASSERT_TRUE(StoreScan("12", source("a.jpg", "A"), QDate(2009, 1, 1)));
    ASSERT_TRUE(StoreScan("13", source("b.jpg", "B"), QDate(2009, 1, 1)));

    ASSERT_TRUE(StoreScan("12", "", QDate::currentDate()));
    EXPECT_EQ(rows(), QStringList({"2|13|NASTERE|2009|.jpg"}));
    EXPECT_EQ(filesUnder(app("2009")), QStringList({"2.jpg"}));

    // An act without scan: nothing to do.
    ASSERT_TRUE(StoreScan("14", "", QDate::currentDate()));
    RemoveScan("14");
    EXPECT_EQ(rows(), QStringList({"2|13|NASTERE|2009|.jpg"}));

    RemoveScan("13");
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(filesUnder(app("2009")).isEmpty());
}

TEST_F(ScansTest, AFileOutOfReachKeepsItsRow) {
    ASSERT_TRUE(StoreScan("12", source("a.jpg", "A"), QDate(2009, 1, 1)));
    const QString stored = FindScan("12");
    const QString aside = dir_ + "/aside.jpg";
    ASSERT_TRUE(QFile::rename(stored, aside));

    EXPECT_EQ(FindScan("12"), "");
    // The act saved by a clerk who saw no scan: the record stays.
    ASSERT_TRUE(StoreScan("12", "", QDate(2009, 1, 1)));
    EXPECT_EQ(rows(), QStringList({"1|12|NASTERE|2009|.jpg"}));

    ASSERT_TRUE(QFile::rename(aside, stored));
    EXPECT_EQ(FindScan("12"), stored);

    // A file that is truly gone is replaced under the same number, or goes with its act.
    ASSERT_TRUE(QFile::remove(stored));
    ASSERT_TRUE(StoreScan("12", source("b.png", "B"), QDate(2009, 1, 1)));
    EXPECT_EQ(FindScan("12"), app("2009/1.png"));
    ASSERT_TRUE(QFile::remove(app("2009/1.png")));
    RemoveScan("12");
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(ScansTest, SharedModeKeepsScansBesideTheSharedDataFolder) {
    const QString server = dir_ + "/server/Date";
    ASSERT_TRUE(QDir().mkpath(server));
    ASSERT_TRUE(CreateArchiveTable(toPath(server + "/Arhiva.dbf")));
    useDataDir(server, true);

    ASSERT_TRUE(StoreScan("7", source("a.jpg", "A"), QDate(2012, 6, 1)));
    EXPECT_EQ(contentOf(dir_ + "/server/2012/1.jpg"), "A");
    EXPECT_FALSE(QFileInfo::exists(app("2012")));

    // Another workstation with its own program folder finds the same file.
    CloseScanRegister();
    setupWorkspace(dir_ + "/app2");
    useDataDir(server, true);
    OpenScanRegister(kScanNastere);
    EXPECT_EQ(FindScan("7"), dir_ + "/server/2012/1.jpg");
}

TEST_F(ScansTest, ATableAndScansNamedInCapitalsAreFound) {
    // Copied from a Windows server: ARHIVA.DBF, and 1.JPG for a row that says ".jpg".
    closeDatabase();
    ASSERT_TRUE(QFile::rename(dataPath("Arhiva.dbf"), workspace().dataDir + "/ARHIVA.DBF"));
    db().exec("INSERT INTO Arhiva (CODARH, CRT, TIPACT, ANUL, TIPFIS) VALUES (?1, ?2, ?3, ?4, ?5)",
              {std::int64_t(1), std::int64_t(12), std::string("NASTERE"), std::int64_t(2009), std::string(".jpg")});
    ASSERT_TRUE(QDir().mkpath(app("2009")));
    {
        QFile f(app("2009/1.JPG"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("JPEG");
    }
    EXPECT_EQ(FindScan("12"), app("2009/1.JPG"));
    ASSERT_TRUE(StoreScan("12", FindScan("12"), QDate(2009, 5, 3)));
    EXPECT_EQ(filesUnder(app("2009")), QStringList({"1.JPG"}));

    // Another file takes its place; the copy in capitals does not stay behind.
    ASSERT_TRUE(StoreScan("12", source("b.jpg", "B"), QDate(2009, 5, 3)));
    EXPECT_EQ(filesUnder(app("2009")), QStringList({"1.jpg"}));
    RemoveScan("12");
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(filesUnder(app("2009")).isEmpty());
}

TEST_F(ScansTest, AFileThatCannotBeStoredLeavesTheEarlierScan) {
    ASSERT_TRUE(StoreScan("12", source("a.jpg", "A"), QDate(2009, 1, 1)));
    const QStringList before = rows();

    struct Case {
        const char* what;
        QString path;
    };
    const Case cases[] = {
        {"space in extension", source("b.jp g", "B")},
        {"extension too long for TIPFIS", source("b.abcdefghij", "B")},
        {"wildcard in extension", source("b.j*g", "B")},
        {"letter outside ASCII", source(QString::fromUtf8("b.jp\xc4\x83"), "B")},
        {"file gone", dir_ + "/in/none.jpg"},
        {"a folder", dir_ + "/in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* crt : {"12", "13"}) {
            QString problem;
            EXPECT_FALSE(StoreScan(crt, c.path, QDate(2010, 1, 1), &problem));
            EXPECT_FALSE(problem.isEmpty());
        }
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(filesUnder(app("2009")), QStringList({"1.jpg"}));
        EXPECT_FALSE(QFileInfo::exists(app("2010")));
        EXPECT_EQ(contentOf(FindScan("12")), "A");
    }
    // A name without extension is kept as the bare number.
    ASSERT_TRUE(StoreScan("13", source("scan", "S"), QDate(2009, 1, 1)));
    EXPECT_EQ(FindScan("13"), app("2009/2"));
}

TEST_F(ScansTest, ARowWrittenByHandCannotNameAFileOutsideTheYearFolders) {
    db().exec("INSERT INTO Arhiva (CODARH, CRT, TIPACT, ANUL, TIPFIS) VALUES (?1, ?2, ?3, ?4, ?5)",
              {std::int64_t(5), std::int64_t(20), std::string("NASTERE"), std::int64_t(2009),
               std::string("/../../a")});
    ASSERT_TRUE(QDir().mkpath(app("2009/5")));
    source("x", "X");
    ASSERT_TRUE(QFile::copy(dir_ + "/in/x", app("a")));  // what the row would reach

    EXPECT_EQ(FindScan("20"), "");
    RemoveScan("20");
    EXPECT_TRUE(QFileInfo::exists(app("a")));
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(ScansTest, StoreScanToldShowsWhyTheFileWasNotStored) {
    ScriptedUi ui;
    EXPECT_TRUE(StoreScanTold("12", source("a.jpg", "A"), QDate(2009, 1, 1)));
    EXPECT_TRUE(ui.messages.empty());

    EXPECT_FALSE(StoreScanTold("12", dir_ + "/in/none.jpg", QDate(2009, 1, 1)));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Memorare Act scanat");
    EXPECT_EQ(ui.messages[0].kind, mkError);
    EXPECT_EQ(FindScan("12"), app("2009/1.jpg"));
}

TEST(ScanWindowTest, PickScanFile) {
    struct Case {
        const char* what;
        std::optional<QString> answer;
        QString expected;
        size_t messages;
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, "", 0},
        {"chosen", QString("/home/ana/act 12.jpg"), "/home/ana/act 12.jpg", 0},
        {"extension that cannot be kept", QString("/home/ana/act.j;pg"), "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedUi ui;
        ui.pickerAnswers.push_back(c.answer);
        EXPECT_EQ(PickScanFile(), c.expected);
        ASSERT_FALSE(ui.shown.isEmpty());
        EXPECT_EQ(ui.shown[0], "open: Indicati Scanarea||");
        ASSERT_EQ(ui.messages.size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(ui.messages[0].title, "Indicati Scanarea");
            EXPECT_EQ(ui.messages[0].kind, mkWarning);
        }
    }
}

TEST(ScanWindowTest, ShowScan) {
    {
        ScriptedUi ui;
        ShowScan("");
        EXPECT_TRUE(ui.shown.isEmpty());
        ShowScan("/srv/2009/1.jpg");
        EXPECT_EQ(ui.opened, QStringList({"/srv/2009/1.jpg"}));
        EXPECT_TRUE(ui.messages.empty());
    }
    {
        struct NoProgramUi : ScriptedUi {
            bool openDocument(const QString& path) override {
                ScriptedUi::openDocument(path);
                return false;
            }
        } ui;
        ShowScan("/srv/2009/1.xyz");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].kind, mkError);
        EXPECT_TRUE(ui.messages[0].text.contains("/srv/2009/1.xyz"));
    }
}

}  // namespace
}  // namespace orvelin
