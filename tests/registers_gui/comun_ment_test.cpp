// The communications of mentions from the register windows: the period batches
// move the progress window one page at a time, and a letter meant for the
// program folder goes to the user's data folder when the program folder cannot
// be written, the message naming the folder that was tried.
#include "core/qt_app_support.h"
#include "registers/register_support.h"
#include "registers/rtf_text_support.h"

#include "registers/common/gui/comun_ment.h"
#include "registers/common/gui/period_dialog.h"

#include "controls/date_edit.h"
#include "core/gui/contor.h"
#include "core/gui/scripted_ui.h"
#include "core/services.h"
#include "core/workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>

#include <functional>

using namespace orvelin;
using namespace orvelin::registers;

namespace {

// Marriages and deaths are written into their tables with plain SQL, so no writer check stands
// between a test and the rows it needs.
class ComunMentTest : public registers_test::RegisterFixture {
protected:
    static void SetUpTestSuite() { EnsureQtApplication(); }
    void SetUp() override {
        RegisterFixture::SetUp();
        // Both tests rely on LetterTemplate(true) being non-empty, so an empty one stops them
        // here.
        ASSERT_FALSE(LetterTemplate(true).isEmpty());
    }
    static void addMarriage(qint64 crt, qint64 nr, const QDate& date) {
        // Parameters are bound by position; NRINREG is nr + 100, so marriage 2 gets 102.
        db().exec("INSERT INTO Casatorie (CRT, NR, DINDATA, NRINREG, MNUME, MPRENUME, FNUME, FPRENUME, MLOC, FLOC) "
                  "VALUES (?1, ?2, ?3, ?4, 'IONESCU', 'MIHAI', 'POPA', 'ANA', 'SIBIU', 'ZARNESTI')",
                  {std::int64_t(crt), std::int64_t(nr), DateValue(date), std::int64_t(nr + 100)});
    }
    static void addDeath(qint64 crt, qint64 nr, const QDate& date) {
        db().exec("INSERT INTO Decese (CRT, NR, DINDATA, NRINREG, NUME, PRENUME, SEX, LOC) "
                  "VALUES (?1, ?2, ?3, ?4, 'MARIN', 'IOANA', 'FEMININ', 'FAGARAS')",
                  {std::int64_t(crt), std::int64_t(nr), DateValue(date), std::int64_t(nr + 100)});
    }
    ScriptedUi ui_;
};

TEST_F(ComunMentTest, APeriodsLettersMoveTheProgressWindowPageByPage) {
    // Two marriages on 1 and 2 May 2024 and three deaths on 1 to 3 May fall inside May; the June
    // marriage does not.
    for (qint64 i = 1; i <= 2; ++i) addMarriage(i, i, QDate(2024, 5, int(i)));
    addMarriage(3, 3, QDate(2024, 6, 1));  // outside the period
    for (qint64 i = 1; i <= 3; ++i) addDeath(10 + i, i, QDate(2024, 5, int(i)));

    // The marriage command makes one page per spouse, 2 marriages × 2 = 4, the death command one
    // per death, 3.
    const struct {
        const char* command;
        std::function<void(TPerComF&)> run;
        int pages;
    } cases[] = {
        {"D: both spouses of every marriage", MarriageBirthCommunications, 4},
        {"F: every death", DeathBirthCommunications, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        TPerComF period;
        ui_.onDialog = [&](QDialog* d) {
            if (d == &period) {
                period.DeLa->setDate(QDate(2024, 5, 1));
                period.PanaLa->setDate(QDate(2024, 5, 31));
                period.AlesB->click();
            }
            return d->result();
        };
        // Contor() hands back the progress window the commands move; the bar's valueChanged
        // reports each step.
        TContor& contor = Contor();
        QList<int> steps;
        const auto connection = QObject::connect(contor.Bar, &QProgressBar::valueChanged, [&](int v) {
            if (v == 0) return;  // the bar made ready before the window shows
            steps << v;
            // Each page step must happen while the window is on screen.
            EXPECT_TRUE(contor.isVisible()) << v;
        });
        // ui_.opened keeps growing across cases, so its size is taken before each run.
        const qsizetype opened = ui_.opened.size();
        c.run(period);
        // steps lives only in this loop pass, so the connection is dropped before the next case
        // could call it with steps gone.
        QObject::disconnect(connection);

        QList<int> expected;
        for (int i = 1; i <= c.pages; ++i) expected << i;
        EXPECT_EQ(steps, expected);
        // The bar ends full, its maximum one per page.
        EXPECT_EQ(contor.Bar->maximum(), c.pages);
        EXPECT_FALSE(contor.isVisible());
        ASSERT_EQ(ui_.opened.size(), opened + 1) << ui_.shown.join('\n').toStdString();
        // Each page carries the heading once, so counting it in the opened RTF gives the page
        // count.
        EXPECT_EQ(rtf_test::RtfFileText(ui_.opened.last()).count(QStringLiteral("COMUNICARE DE MEN")), c.pages);
    }
}

TEST_F(ComunMentTest, ALetterForAProgramFolderThatCannotBeWrittenGoesToTheUsersFolder) {
    addMarriage(1, 7, QDate(2024, 5, 4));
    // Nobody, root included, can make a file under a plain file: the program
    // folder below it cannot be written.
    const QString blocker = QDir(workspace().appDir).filePath(QStringLiteral("blocker"));
    {
        // The file is closed at the end of the block, leaving an empty plain file on disk.
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    workspace().appDir = blocker + QStringLiteral("/Orvelin");
    // The user's data folder follows XDG_DATA_HOME; it is given back afterwards.
    struct DataHome {
        // qgetenv gives a null array when the variable is unset, which the destructor uses to tell
        // unset from empty and restore either.
        QByteArray before = qgetenv("XDG_DATA_HOME");
        ~DataHome() {
            if (before.isNull()) qunsetenv("XDG_DATA_HOME");
            else qputenv("XDG_DATA_HOME", before);
        }
    } dataHome;

    // In the second case the user's folder also lies under the blocker, so neither folder can be
    // written.
    const struct {
        const char* userFolder;
        QString dataHome;
        bool written;
    } cases[] = {
        {"writable", QDir(fromPath(tmp_.path())).filePath(QStringLiteral("home")), true},
        {"not writable either", blocker + QStringLiteral("/home"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userFolder);
        qputenv("XDG_DATA_HOME", c.dataHome.toLocal8Bit());
        // This is the folder the letter should fall back to; the assertion makes sure the
        // environment change took.
        const QString user = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        ASSERT_TRUE(user.startsWith(c.dataHome)) << user.toStdString();
        TComunMentCas dialog;
        // The letter dialog is answered by clicking ListBut; other dialogs keep their own result.
        ui_.onDialog = [&](QDialog* d) {
            if (d == &dialog) dialog.ListBut->click();
            return d->result();
        };
        ui_.messages.clear();
        ui_.opened.clear();
        MarriageBirthCommunication(dialog, 1);
        if (c.written) {
            EXPECT_TRUE(ui_.messages.empty()) << ui_.shown.join('\n').toStdString();
            ASSERT_EQ(ui_.opened.size(), 1);
            // The fallback file lands directly in the user's folder, its name starting with
            // Comunic.
            EXPECT_EQ(QFileInfo(ui_.opened[0]).path(), user);
            EXPECT_TRUE(QFileInfo(ui_.opened[0]).fileName().startsWith(QStringLiteral("Comunic")));
        } else {
            EXPECT_TRUE(ui_.opened.isEmpty());
            ASSERT_EQ(ui_.messages.size(), 1u);
            EXPECT_EQ(ui_.messages[0].title.toStdString(), "Listare Comunicare");
            // The message names the user's folder with native separators, then, after a carriage
            // return, gives the cause naming blocker.
            EXPECT_EQ(ui_.messages[0].text.toStdString(),
                      (QStringLiteral("Nu pot scrie in %1!").arg(QDir::toNativeSeparators(user)) + "\rCauza: " + blocker +
                       " este un fisier, nu un director. Alegeti un director existent.")
                          .toStdString());
        }
    }
}

}  // namespace
