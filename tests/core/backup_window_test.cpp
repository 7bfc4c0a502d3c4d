// The backup window's questions, refusals and endings, with scripted answers.
#include "core/gui/backup_window.h"

#include "backup_support.h"
#include "core/gui/scripted_ui.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/workspace.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "qt_app_support.h"

#include <gtest/gtest.h>
#include <signal.h>

using namespace backup_test;
using orvelin::ScriptedUi;

namespace {

class BackupWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        EnsureQtApplication();
        app_ = qApp;
    }

    void SetUp() override {
        ASSERT_TRUE(root_.isValid() && away_.isValid());
        orvelin::setupWorkspace(root_.path() + "/app");
        data_ = orvelin::workspace().dataDir;
        writeFile(data_ + "/Nastere.dbf", tableBytes(3));
        writeFile(data_ + "/PS.dbf", tableBytes(1));
        window_.endProgram = [this] { ++ended_; };
        QDir().mkpath(away("verificare"));
    }

    QString away(const QString& name) const { return away_.path() + "/" + name; }
    QStringList messages() const {
        QStringList m;
        for (const auto& msg : ui_.messages) m << msg.title + "|" + msg.text;
        return m;
    }

    static inline QApplication* app_ = nullptr;
    QTemporaryDir root_, away_;
    QString data_;
    ScriptedUi ui_;
    orvelin::TForm21 window_;
    int ended_ = 0;
};

TEST_F(BackupWindowTest, Save) {
    const QString refused = "Salvare Date|Nu puteti salva in directorul Data al programului!!\rIn alta parte nu gasiti un loc?!";
    const QString done = "Salvare date|Salvare incheiata cu succes !";
    const struct {
        const char* what;
        QString chosen;
        bool exists;
        std::deque<int> answers;
        QStringList expected;
        bool written;
    } cases[] = {
        {"new archive", away("nou.orv"), false, {}, {done}, true},
        {"replace: yes", away("vechi.orv"), true, {orvelin::mrYes},
         {"Salvare|Vreti sa inlocuiti salvarea " + away("vechi.orv") + "?", done}, true},
        {"replace: no", away("vechi.orv"), true, {orvelin::mrNo},
         {"Salvare|Vreti sa inlocuiti salvarea " + away("vechi.orv") + "?"}, false},
        {"data folder", data_ + "/a.orv", false, {}, {refused}, false},
        {"data folder in small letters", root_.path() + "/app/date/a.orv", false, {}, {refused}, false},
        {"inside TEMP", orvelin::workspace().tempDir + "/copii/a.orv", false, {},
         {"Salvare Date|Nu puteti salva in directorul " + orvelin::workspace().tempDir +
          " al programului:\rel se goleste la iesirea din program!\rAlegeti alta cale."},
         false},
        {"cancelled", QString(), false, {}, {}, false},
    };
    for (const auto& c : cases) {
        ui_.messages.clear();
        ui_.mesajAnswers = c.answers;
        if (c.exists) writeFile(c.chosen, "old archive");
        if (c.chosen.isEmpty()) ui_.pickerAnswers.push_back(std::nullopt);
        else ui_.pickerAnswers.push_back(c.chosen);

        window_.SaveBaza();
        EXPECT_EQ(messages(), c.expected) << c.what;
        if (c.chosen.isEmpty()) continue;
        const QByteArray now = readFile(c.chosen);
        if (c.written) EXPECT_EQ(orvelin::RestoreArchive(c.chosen, away("verificare")), 2) << c.what;
        else EXPECT_EQ(now, c.exists ? QByteArray("old archive") : QByteArray("<missing>")) << c.what;
        QFile::remove(c.chosen);
    }
    EXPECT_EQ(ended_, 0);
}

TEST_F(BackupWindowTest, Restore) {
    const QString warning = "Restaurare date|Prin restaurare, datele actuale se pierd definitiv,\rsi sunt inlocuite cu "
                            "cele din salvare.\rContinuati restaurarea?";
    const QByteArray users = tableBytes(2);
    writeFile(away("buna.orv"), archiveBytes({{"Date\\PS.dbf", users}}));
    writeFile(away("stricata.orv"), archiveBytes({{"Date\\PS.dbf", users}}).chopped(1));
    const auto inUse = snapshot(data_);

    const struct {
        const char* what;
        int answer;
        std::optional<QString> chosen;
        QStringList expected;
        bool restored;
    } cases[] = {
        {"answered no", orvelin::mrNo, std::nullopt, {warning}, false},
        {"no file chosen", orvelin::mrYes, std::nullopt, {warning}, false},
        {"missing archive", orvelin::mrYes, away("lipsa.orv"),
         {warning, "Salvare|Salvarea " + away("lipsa.orv") + " nu exista !"}, false},
        {"damaged archive", orvelin::mrYes, away("stricata.orv"), {warning}, false},
        {"good archive", orvelin::mrYes, away("buna.orv"),
         {warning, "Restaurare date|Restaurare incheiata cu succes !\r\nVa rog sa porniti programul din nou !"}, true},
    };
    for (const auto& c : cases) {
        ui_.messages.clear();
        ui_.mesajAnswers = {c.answer};
        ui_.pickerAnswers = {c.chosen};
        window_.LoadBaza();

        QStringList shown = messages();
        if (QString(c.what) == "damaged archive") {
            ASSERT_EQ(shown.size(), 2);
            EXPECT_TRUE(shown[1].startsWith("Restaurare date|Salvarea " + away("stricata.orv") + " este deteriorata"));
            EXPECT_TRUE(shown[1].endsWith("Datele actuale au ramas neschimbate."));
            shown.removeLast();
        }
        EXPECT_EQ(shown, c.expected) << c.what;
        EXPECT_EQ(ended_, c.restored ? 1 : 0) << c.what;
        if (c.restored) {
            EXPECT_EQ(snapshot(data_), (QMap<QString, QByteArray>{{"PS.dbf", users}}));
        } else {
            EXPECT_EQ(snapshot(data_), inUse) << c.what;
        }
    }
}

// An older archive that would drop the birth table for one the program does not
// know: the window asks, with "Nu" as the default, and only a "Da" restores it.
TEST_F(BackupWindowTest, RestoreOfADoubtfulOlderArchiveAsksWithNuAsTheDefault) {
    writeFile(away("veche.orv"), archiveBytes({{"Date\\Nastese.dbf", tableBytes(2)}, {"Date\\PS.dbf", tableBytes(1)}}));
    const auto inUse = snapshot(data_);
    for (const int answer : {orvelin::mrNo, orvelin::mrYes}) {
        ui_.messages.clear();
        ui_.mesajAnswers = {orvelin::mrYes, answer};
        ui_.pickerAnswers = {away("veche.orv")};
        window_.LoadBaza();
        ASSERT_EQ(ui_.messages.size(), 3u) << answer;
        const auto& question = ui_.messages[1];
        EXPECT_EQ(question.buttons, orvelin::mbDa | orvelin::mbNu | orvelin::mbImplicitNu);
        EXPECT_TRUE(question.text.contains("Nastere.dbf") && question.text.contains("Nastese.dbf"))
            << question.text.toStdString();
        const auto& last = ui_.messages[2];
        if (answer == orvelin::mrNo) {
            EXPECT_EQ(last.kind, orvelin::mkError);
            EXPECT_TRUE(last.text.endsWith("Datele actuale au ramas neschimbate.")) << last.text.toStdString();
            EXPECT_EQ(snapshot(data_), inUse);
            EXPECT_EQ(ended_, 0);
        } else {
            EXPECT_TRUE(last.text.startsWith("Restaurare incheiata cu succes !"));
            EXPECT_TRUE(QFile::exists(data_ + "/Nastese.dbf"));
            EXPECT_EQ(ended_, 1);
        }
    }
}

TEST_F(BackupWindowTest, AutoSaveAtExit) {
    EXPECT_TRUE(orvelin::RunAutoSave(away_.path()));
    const QString name = away_.path() + "/" + QDate::currentDate().toString("dd.MM.yyyy") + "_0.orv";
    EXPECT_EQ(orvelin::RestoreArchive(name, away("verificare")), 2);
    EXPECT_FALSE(orvelin::RunAutoSave(data_));  // the data folder itself is refused
    // A file whose name the archive cannot hold no longer stops the exit backup.
    writeFile(data_ + "/Cerere Muñoz.rtf", "{\\rtf1 cerere}");
    EXPECT_TRUE(orvelin::RunAutoSave(away_.path()));
    EXPECT_EQ(messages(),
              (QStringList{"Informatie|Salvare incheiata cu succes !",
                           "Salvare Automata|Nu puteti salva in directorul Data al programului!!\rIn alta "
                           "parte nu gasiti un loc?!",
                           "Informatie|Salvare incheiata cu succes !\rNu am salvat fisierul Cerere Muñoz.rtf (numele "
                           "are litere pe care salvarea nu le poate scrie).\rRedenumiti sau mutati aceste fisiere si "
                           "salvati din nou."}));
    EXPECT_EQ(ui_.messages.back().kind, orvelin::mkWarning);
}

TEST_F(BackupWindowTest, ExitSaysWhyTheBackupFolderCannotTakeTheArchive) {
    const orvelin::Workspace& w = orvelin::workspace();
    QDir().mkpath(w.tempDir + "/copii");
    const QString unwritten = "\rDatele de azi nu au fost salvate.";
    const struct {
        const char* what;
        QString folder;
        QString text;
    } cases[] = {
        {"unplugged disk", away("stick/Salvari"),
         "Directorul salvarilor automate nu poate primi salvarea.\rNu pot scrie in directorul " + away("stick/Salvari") +
             ": directorul " + away("stick") +
             " nu exista. Verificati calea; daca este pe un disc de retea sau pe un stick, verificati ca este "
             "conectat." + unwritten},
        {"inside TEMP", w.tempDir + "/copii",
         "Nu puteti salva in directorul " + w.tempDir + " al programului:\rel se goleste la iesirea din program!\r"
         "Alegeti alta cale." + unwritten},
        {"TEMPSQL", w.privateDir,
         "Nu puteti salva in directorul " + w.privateDir + " al programului:\rel se goleste la iesirea din program!\r"
         "Alegeti alta cale." + unwritten},
        {"the data folder in capitals", w.dataDir.toUpper(),
         "Nu puteti salva in directorul Data al programului!!\rIn alta parte nu gasiti un loc?!" + unwritten},
    };
    for (const auto& c : cases) {
        ui_.messages.clear();
        orvelin::WriteLocalIni("CONSTANTE", "CALESALVARI", c.folder);
        writeFile(w.tempDir + "/doc0.rtf", "document");
        int saves = 0;
        EXPECT_TRUE(orvelin::RunShutdown(true, [&](const QString&) { ++saves; })) << c.what;
        EXPECT_EQ(saves, 0) << c.what;
        EXPECT_EQ(messages(), QStringList{"Salvare Automata|" + c.text}) << c.what;
        EXPECT_EQ(ui_.messages.back().kind, orvelin::mkWarning) << c.what;
        EXPECT_FALSE(QFile::exists(w.tempDir + "/doc0.rtf")) << c.what;  // the exit still empties the scratch folders
    }
}

TEST_F(BackupWindowTest, TheNextStartFinishesARestoreKilledHalfWay) {
    const QByteArray births = tableBytes(9), users = tableBytes(4);
    writeFile(away("nou.orv"), archiveBytes({{"Date\\Nastere.dbf", births}, {"Date\\PS.dbf", users}}));
    // Killed with both old tables aside and no new one in place yet.
    ChildProcess restore([&](const std::function<void()>&) {
        orvelin::SetRestoreStepHook([](int at) {
            if (at == 3) ::raise(SIGKILL);
        });
        orvelin::RestoreArchive(away("nou.orv"), data_);
    });
    ASSERT_EQ(restore.wait(), 128 + SIGKILL);
    ASSERT_FALSE(QFile::exists(data_ + "/Nastere.dbf"));

    orvelin::StartupSequence s;
    s.PrepareFolders(root_.path() + "/app");
    s.DecideDataFolder();
    s.CreateMissingTables();  // would make an empty Nastere.dbf, were the swap not finished first
    EXPECT_EQ(readFile(data_ + "/Nastere.dbf"), births);
    EXPECT_EQ(readFile(data_ + "/PS.dbf"), users);
    EXPECT_FALSE(s.createdTables.contains("Nastere.dbf"));
    EXPECT_TRUE(s.statusText.contains("O restaurare intrerupta a fost incheiata.")) << s.statusText.toStdString();
    EXPECT_TRUE(ui_.messages.empty());
    orvelin::closeDatabase();
}

}  // namespace
