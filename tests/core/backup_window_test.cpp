// The backup window's questions, refusals and endings, with scripted answers.
#include "core/gui/backup_window.h"

#include "backup_support.h"
#include "core/gui/scripted_ui.h"
#include "core/workspace.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "qt_app_support.h"

#include <gtest/gtest.h>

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
        writeFile(data_ + "/Nastere.dbf", "births in use");
        writeFile(data_ + "/PS.dbf", "users in use");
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
    writeFile(away("buna.orv"), archiveBytes({{"Date\\PS.dbf", "users of the archive"}}));
    writeFile(away("stricata.orv"), archiveBytes({{"Date\\PS.dbf", "users of the archive"}}).chopped(1));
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
            EXPECT_EQ(snapshot(data_), (QMap<QString, QByteArray>{{"PS.dbf", "users of the archive"}}));
        } else {
            EXPECT_EQ(snapshot(data_), inUse) << c.what;
        }
    }
}

TEST_F(BackupWindowTest, AutoSaveAtExit) {
    EXPECT_TRUE(orvelin::RunAutoSave(away_.path()));
    const QString name = away_.path() + "/" + QDate::currentDate().toString("dd.MM.yyyy") + "_0.orv";
    EXPECT_EQ(orvelin::RestoreArchive(name, away("verificare")), 2);
    EXPECT_FALSE(orvelin::RunAutoSave(data_));  // the data folder itself is refused
    EXPECT_EQ(messages(), (QStringList{"Informatie|Salvare incheiata cu succes !",
                                       "Salvare Automata|Nu puteti salva in directorul Data al programului!!\rIn alta "
                                       "parte nu gasiti un loc?!"}));
}

}  // namespace
