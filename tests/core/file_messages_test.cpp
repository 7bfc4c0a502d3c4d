// What the clerk is told when a file fails (a backup onto a place that cannot take
// it, a data folder this workstation may only read), and Qt's own dialogs in
// Romanian once the program's start has installed the translation.
#include "core/backup.h"
#include "core/gui/main_window.h"
#include "core/gui/scripted_ui.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/users.h"
#include "core/workspace.h"

#include "dbase/ordinary_user.h"
#include "dbase/test_support.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include "qt_app_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace orvelin;
using testing_support::OrdinaryUser;

namespace {

// Checks the Romanian texts the clerk sees when a file cannot be used. These cover SaveArchive
// errors for bad backup destinations, the warning at sign-in and from ReadOnlyDataText when the
// data folder or a table cannot be written, and Qt's standard buttons and file dialog after
// InstallQtRomanian. Rights are changed with chmod. The failing calls run while an OrdinaryUser
// object is alive, after OrdinaryUser::openTo has been given the paths involved. The translation
// test removes every translator at its end.
void chmodPath(const QString& path, mode_t mode) { ::chmod(QFile::encodeName(path).constData(), mode); }

// No English text of the system inside a message.
void expectRomanianOnly(const QString& text) {
    // Any of these fragments of system error texts in the message fails the test, and the whole
    // message is printed.
    for (const char* english : {"No such", "Not a directory", "denied", "No space", "Unknown error", "Is a directory",
                                "directory", "error"})
        EXPECT_FALSE(text.contains(QLatin1String(english))) << text.toStdString();
}

TEST(FileMessages, ABackupThatCannotBeWrittenSaysWhereAndWhy) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // data holds the table to save. away gets an archive-named folder, a plain file and a folder
    // that will be read-only, one for each failing case.
    const QString data = root.path() + "/Date", away = root.path() + "/salvari";
    QDir().mkpath(data);
    QDir().mkpath(away + "/dosar.orv");
    QDir().mkpath(away + "/doar-citire");
    QFile note(away + "/nota.txt");
    ASSERT_TRUE(note.open(QIODevice::WriteOnly) && note.write("x") == 1);
    note.close();
    QFile table(data + "/Acte.txt");
    ASSERT_TRUE(table.open(QIODevice::WriteOnly) && table.write("date") == 4);
    table.close();
    OrdinaryUser::openTo(root.path().toStdString(), (away + "/doar-citire").toStdString());
    OrdinaryUser::openTo(root.path().toStdString(), (data + "/Acte.txt").toStdString());
    chmodPath(data, 0777);  // a save takes the folder's lock beside the data
    chmodPath(away, 0777);
    // 0555 lets the folder be entered and listed but not written, which the last case needs.
    chmodPath(away + "/doar-citire", 0555);

    // Each case gives a destination that fails in its own way and a fragment, path included, that
    // the message must contain. The stick folder is never created, so the first case expects the
    // first directory that does not exist, away/stick, to be named, not Salvari.
    const struct {
        const char* what;
        QString archive;
        QString says;
    } cases[] = {
        {"unplugged stick", away + "/stick/Salvari/a.orv",
         "Nu pot crea salvarea " + away + "/stick/Salvari/a.orv: directorul " + away + "/stick nu exista."},
        {"a file for a folder", away + "/nota.txt/a.orv", away + "/nota.txt este un fisier, nu un director."},
        {"a folder for the archive", away + "/dosar.orv", away + "/dosar.orv este un director, nu un fisier."},
        {"a folder the clerk may only read", away + "/doar-citire/a.orv",
         "nu aveti dreptul sa scrieti in directorul " + away + "/doar-citire. Cereti administratorului"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // If SaveArchive does not throw, text stays "(saved)", and the contains check below then
        // fails.
        QString text = "(saved)";
        {
            // The clerk object ends with this scope, before the message is checked.
            OrdinaryUser clerk;
            try {
                SaveArchive(data, c.archive);
            } catch (const BackupError& e) {
                text = e.message();
            }
        }
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        expectRomanianOnly(text);
    }
}

// Each test starts with a workspace whose user table exists, with the connection closed, and with
// every data file at 0644, so the folder's own rights decide whether writing is possible.
class ReadOnlyDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureQtApplication(); }
    void SetUp() override {
        setupWorkspace(QString::fromStdString((tmp_ / "Orvelin").string()));
        ASSERT_TRUE(EnsureUserTable());
        closeDatabase();
        OrdinaryUser::openTo(tmp_.path(), workspace().dataDir.toStdString());
        for (const QFileInfo& f : QDir(workspace().dataDir).entryInfoList(QDir::Files)) chmodPath(f.filePath(), 0644);
    }
    void TearDown() override {
        // The folder is set back to 0755 so its contents can be removed with the temporary
        // directory after a test has narrowed its rights.
        chmodPath(workspace().dataDir, 0755);
        closeDatabase();
    }

    testing_support::TempDir tmp_;
    // Records the messages shown during a test, which the tests read through ui_.messages.
    ScriptedUi ui_;
};

// Signing in stays allowed (searching, viewing and printing need no writing), and
// the clerk learns at once that nothing can be saved, and why.
TEST_F(ReadOnlyDataTest, SignInTellsAFolderThatCannotBeWritten) {
    const QString data = workspace().dataDir;
    // An empty text means the folder can be written. This is checked before the chmod to 0555.
    EXPECT_EQ(ReadOnlyDataText(data), QString()) << "a folder the clerk may write";
    chmodPath(data, 0555);
    TForm3 form;
    form.show();
    {
        OrdinaryUser clerk;
        // The name and the password are each typed followed by Return, while the clerk object is
        // alive.
        QTest::keyClicks(form.UtzNume, kAdminUser);
        QTest::keyClick(form.UtzNume, Qt::Key_Return);
        QTest::keyClicks(form.UtzParola, InitialPassword());
        QTest::keyClick(form.UtzParola, Qt::Key_Return);
    }
    EXPECT_TRUE(form.signedIn());
    EXPECT_FALSE(form.MenuPanel->isHidden());
    // Exactly one message may appear at sign-in: the read-only warning.
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].title, kReadOnlyDataTitle);
    EXPECT_EQ(ui_.messages[0].kind, mkWarning);
    const QString text = ui_.messages[0].text;
    // The lines of the message are joined with \r.
    EXPECT_TRUE(text.startsWith("Directorul de date " + data + " poate fi doar citit de pe aceasta statie.\r"
                                "Nu aveti dreptul sa scrieti in directorul " + data +
                                ". Cereti administratorului retelei dreptul de scriere"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("Puteti cauta, vedea si lista actele, dar nu puteti adauga, modifica sau sterge nimic "
                              "pana atunci."))
        << text.toStdString();
    EXPECT_FALSE(text.contains("Istoric")) << text.toStdString();
}

// A folder that takes new files but whose tables are read-only says which tables.
TEST_F(ReadOnlyDataTest, TablesMarkedReadOnlyAreNamed) {
    const QString data = workspace().dataDir;
    chmodPath(data, 0777);
    // The folder takes new files (0777) but only PS.dbf is 0444, so the text must name that table.
    chmodPath(data + "/PS.dbf", 0444);
    QString text;
    {
        OrdinaryUser clerk;
        text = ReadOnlyDataText(data);
    }
    EXPECT_TRUE(text.contains("\rFisierul PS.dbf nu poate fi scris: fisierul este doar pentru citire.")) << text.toStdString();
}

TEST(QtRomanian, StandardButtonsAndTheFileDialogSpeakRomanian) {
    EnsureQtApplication();
    // The widgets below are built after the translation is installed, so their texts are read in
    // Romanian.
    ASSERT_TRUE(InstallQtRomanian());
    {
        QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::Open |
                             QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Close);
        const std::pair<QDialogButtonBox::StandardButton, const char*> expected[] = {
            {QDialogButtonBox::Save, "Salveaza"}, {QDialogButtonBox::Cancel, "Renunt"},
            {QDialogButtonBox::Open, "Deschide"}, {QDialogButtonBox::Yes, "&Da"},
            {QDialogButtonBox::No, "&Nu"},        {QDialogButtonBox::Close, "Inchide"},
        };
        for (const auto& [button, text] : expected) EXPECT_EQ(box.button(button)->text(), QString(text));

        QFileDialog dialog(nullptr, QStringLiteral("Salvare"), QDir::tempPath());
        // Qt's own dialog is used instead of the platform's, so its QLabel children exist and can
        // be read.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QStringList labels;
        for (const QLabel* l : dialog.findChildren<QLabel*>()) labels << l->text();
        EXPECT_TRUE(labels.contains("&Nume fisier:")) << labels.join('|').toStdString();
        EXPECT_TRUE(labels.contains("Fisiere de tipul:")) << labels.join('|').toStdString();
    }
    // The other tests of this program keep Qt's own words.
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        // Each translator is taken out of the application before it is deleted.
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

}  // namespace
