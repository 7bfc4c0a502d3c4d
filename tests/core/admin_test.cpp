// Administration: which setting goes to which file and comes back, the folder
// choices with their refusals, and the user commands of the window.
#include "core/gui/add_user.h"
#include "core/gui/admin_window.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/gui/scripted_ui.h"
#include "core/users.h"
#include "core/workspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include "qt_app_support.h"
#include "labels_support.h"

#include <gtest/gtest.h>

using namespace orvelin;

namespace {

// Each test gets a fresh temporary root, with the workspace under root/app and the shared data
// under root/server.
class AdminTest : public ::testing::Test {
protected:
    // The Qt application is created once for the whole suite, not once per test.
    static void SetUpTestSuite() {
        EnsureQtApplication();
    }

    // Shared mode, so that the shared and the local settings files are two files.
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        setupWorkspace(root_.path() + "/app");
        QDir().mkpath(server());
        useDataDir(server(), true);
        // Ending the program only bumps a counter here, so tests can check when a choice would
        // restart the program.
        settings_.endProgram = [this] { ++ended_; };
    }
    // The database is closed after each test so the next one starts against its own temporary
    // folders.
    void TearDown() override { closeDatabase(); }

    QString server() const { return root_.path() + "/server"; }
    // The folder is created on every call, so case tables can name folders that exist.
    QString folder(const QString& name) const {
        const QString f = root_.path() + "/" + name;
        QDir().mkpath(f);
        return f;
    }
    // A new IniFile is built on each call, so reads see what is on disk at that moment.
    static IniFile shared() { return IniFile(workspace().dataDir + "/Orvelin.ini"); }
    static IniFile local() { return IniFile(workspace().localDataDir + "/Orvelin.ini"); }
    // Messages are flattened to "title|text" so that whole sequences compare as one string list.
    QStringList messages() const {
        QStringList m;
        for (const auto& msg : ui_.messages) m << msg.title + "|" + msg.text;
        return m;
    }

    QTemporaryDir root_;
    ScriptedUi ui_;
    AdminSettings settings_;
    int ended_ = 0;
};

TEST_F(AdminTest, FreshInstallationShowsTheDesignValues) {
    TForm4 window;
    QFont received;
    // The hook is set before LoadSettings so the font handed over during loading is caught.
    window.onPrintFont = [&](const QFont& f) { received = f; };
    window.LoadSettings();
    EXPECT_EQ(window.settings.values, AdminValues{});
    EXPECT_EQ(window.LocalitS->text(), "");
    EXPECT_EQ(window.SpinEdit1->value(), 15);
    EXPECT_EQ(window.SpinEdit6->value(), 16);
    EXPECT_FALSE(window.PreviewBox->isChecked());
    EXPECT_FALSE(window.MentVersoData->isEnabled());
    EXPECT_EQ(window.CaleSalvari->text(), "-");
    EXPECT_EQ(window.CaleServer->text(), "-");
    EXPECT_EQ(received.family(), "MS Sans Serif");
    EXPECT_EQ(received.pointSize(), 8);
}

TEST_F(AdminTest, SavedSettingsGoToTheSharedFileAndComeBack) {
    TForm4 window;
    window.LoadSettings();
    // Leading and trailing spaces are dropped when saved: "  SIBIU " is stored as "SIBIU", as the
    // table below shows.
    window.LocalitS->setText("  SIBIU ");
    window.JudetL->setText("SIBIU");
    window.UAT->setText("SIBIU");
    window.OfiterEdit->setText("POPESCU ION");
    window.EliberatDe->setText("Primaria Sibiu ");
    window.CodOperator->setText("OP7");
    window.SpinEdit1->setValue(0);
    window.SpinEdit2->setValue(20);
    window.SpinEdit3->setValue(99);
    window.SpinEdit5->setValue(7);
    window.PreviewBox->setChecked(true);
    window.MentVerso->setChecked(true);
    window.MentVersoData->setChecked(true);
    window.MentVerso->click();  // unticked again: the date option is disabled but keeps its tick
    EXPECT_FALSE(window.MentVersoData->isEnabled());
    EXPECT_TRUE(window.MentVersoData->isChecked());
    window.CertDataMic->setChecked(true);
    // In the table, LISTCASLEFT holds 16 although no line here set it. NOLOCCERT stays "NU"
    // because its box was never ticked.
    ASSERT_TRUE(window.SaveSettings());

    const struct {
        const char *key, *value;
    } stored[] = {
        {"COMUNA", "SIBIU"},      {"ELIBERAT", "Primaria Sibiu"}, {"CODOPERATOR", "OP7"},
        {"LISTNASTOP", "0"},      {"LISTNASLEFT", "20"},          {"LISTCASTOP", "99"},
        {"LISTCASLEFT", "16"},    {"LISTDECTOP", "7"},            {"LISTPREVIEW", "DA"},
        {"NOLOCCERT", "NU"},      {"MENTVERSO", "NU"},            {"MENTVERSODATA", "DA"},
        {"CERTDATAMIC", "DA"},
    };
    // Every saved key must be in the shared file and none in the local one.
    for (const auto& s : stored) {
        EXPECT_EQ(shared().read("SETARI", s.key), s.value) << s.key;
        EXPECT_EQ(local().read("SETARI", s.key), "") << s.key;
    }

    // A new window reads back the same values and applies the rule again that the date option is
    // disabled while MENTVERSO is unticked.
    TForm4 again;
    again.LoadSettings();
    EXPECT_EQ(again.settings.values, window.settings.values);
    EXPECT_EQ(again.LocalitS->text(), "SIBIU");
    EXPECT_EQ(again.SpinEdit3->value(), 99);
    EXPECT_TRUE(again.MentVersoData->isChecked());
    EXPECT_FALSE(again.MentVersoData->isEnabled());

    // "Renunt" forgets what was typed: the controls show the settings in force.
    again.LocalitS->setText("ALTCEVA");
    // Cancelling refills the controls from the loaded settings and writes nothing, so the shared
    // file keeps "SIBIU".
    again.CancelBut->click();
    EXPECT_EQ(again.LocalitS->text(), "SIBIU");
    EXPECT_EQ(shared().read("SETARI", "COMUNA"), "SIBIU");
}

TEST_F(AdminTest, LoadKeepsDesignValuesForEmptyOrUnusableKeys) {
    WriteIni("SETARI", "COMUNA", "");
    WriteIni("SETARI", "JUDET", "ALBA");
    // "abc" is not a number, so the design value 15 stays. "150" comes back as 99.
    WriteIni("SETARI", "LISTNASTOP", "abc");
    WriteIni("SETARI", "LISTNASLEFT", "150");
    WriteIni("SETARI", "LISTCASTOP", "3");
    WriteIni("SETARI", "PREVIEW", "DA");      // not a key of ours
    WriteIni("SETARI", "LISTPREVIEW", "da");  // only "DA" ticks
    WriteLocalIni("CONSTANTE", "CALESALVARI", "/mnt/salvari");
    // The server path is read only from the local file, so this shared value is ignored.
    WriteIni("CONSTANTE", "CALESERVER", "/mnt/shared");  // the shared file does not say it
    settings_.load();
    const AdminValues& v = settings_.values;
    EXPECT_EQ(v.comuna, "");
    EXPECT_EQ(v.judet, "ALBA");
    EXPECT_EQ(v.nasTop, 15);
    EXPECT_EQ(v.nasLeft, 99);
    EXPECT_EQ(v.casTop, 3);
    EXPECT_FALSE(v.preview);
    EXPECT_EQ(v.caleSalvari, "/mnt/salvari");
    EXPECT_EQ(v.caleServer, "");

    // The pairs in these cases fit points × 96 / 72 rounded: -16 gives 12 points, and 10 points
    // gives -13. An empty charset with a name given yields 238.
    const struct {
        const char *charset, *height, *name, *size;
        PrintFont font;
    } fonts[] = {
        {"", "", "", "", PrintFont{}},
        {"0", "-16", "", "", PrintFont{"MS Sans Serif", 12, -16, 0}},
        {"", "-16", "Arial", "10", PrintFont{"Arial", 10, -13, 238}},  // the size wins over the height
    };
    for (const auto& f : fonts) {
        WriteIni("LISTFONT", "CHARSET", f.charset);
        WriteIni("LISTFONT", "HEIGHT", f.height);
        WriteIni("LISTFONT", "NAME", f.name);
        WriteIni("LISTFONT", "SIZE", f.size);
        settings_.load();
        EXPECT_EQ(settings_.values.font, f.font) << f.height << " " << f.size;
    }
}

TEST_F(AdminTest, FontIsStoredAtOnceAndHandedToTheLayouts) {
    TForm4 window;
    window.LoadSettings();
    QFont received;
    window.onPrintFont = [&](const QFont& f) { received = f; };
    // Answers are consumed in order: the first dialog is cancelled, the second returns 11-point
    // DejaVu Sans.
    ui_.fontAnswers = {std::nullopt, QFont("DejaVu Sans", 11)};
    window.SelectFontL();  // cancelled
    EXPECT_EQ(shared().read("LISTFONT", "NAME"), "");
    // The font reaches the shared file without any SaveSettings call. The stored height -15
    // matches 11 × 96 / 72 ≈ 14.67, rounded.
    window.SelectFontL();
    EXPECT_EQ(shared().read("LISTFONT", "NAME"), "DejaVu Sans");
    EXPECT_EQ(shared().read("LISTFONT", "SIZE"), "11");
    EXPECT_EQ(shared().read("LISTFONT", "HEIGHT"), "-15");
    EXPECT_EQ(shared().read("LISTFONT", "CHARSET"), "238");
    EXPECT_EQ(received.family(), "DejaVu Sans");
    EXPECT_EQ(received.pointSize(), 11);
}

TEST_F(AdminTest, BackupFolderChecks) {
    const QString good = folder("salvari");
    const QString missing = root_.path() + "/nu-exista";
    const QString missingFolder = "directorul " + missing +
                                  " nu exista. Verificati calea; daca este pe un disc de retea sau pe un stick, "
                                  "verificati ca este conectat.";
    const QString refusedData =
        "Stabilire cale salvari|Nu puteti salva in baza de date a programului !\rAlegeti alta cale!";
    // Each case queues one folder-picker answer, where nullopt means the picker was cancelled. A
    // non-empty "stored" means the choice must be accepted and written.
    const struct {
        const char* what;
        std::optional<QString> chosen;
        QString message, stored;
    } cases[] = {
        {"cancelled", std::nullopt, "", ""},
        {"the data folder", workspace().dataDir + "/", refusedData, ""},
        {"a folder inside the data", folder("server/Scan"), refusedData, ""},
        {"inside TEMP", folder("app/TEMP/copii"),
         "Stabilire cale salvari|Nu puteti salva in directorul " + workspace().tempDir +
             " al programului:\rel se goleste la iesirea din program!\rAlegeti alta cale.",
         ""},
        {"cannot write", missing,
         "Stabilire cale salvari|Nu pot scrie in " + missing + " !\rCauza: " + missingFolder + "\rAlegeti alta cale, unde sa pot scrie!",
         ""},
        {"accepted", good + "/", "Salvari automate|Calea pentru Salvari Automate este acum\r" + good + ".", good},
    };
    for (const auto& c : cases) {
        ui_.messages.clear();
        ui_.pickerAnswers = {c.chosen};
        EXPECT_EQ(settings_.chooseBackupFolder(), !c.stored.isEmpty()) << c.what;
        EXPECT_EQ(messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.what;
        EXPECT_EQ(local().read("CONSTANTE", "CALESALVARI"), c.stored) << c.what;
        EXPECT_EQ(settings_.values.caleSalvari, c.stored) << c.what;
    }
    // Acceptance writes a probe file to test writability. None may remain afterwards, hidden ones
    // included.
    EXPECT_EQ(QDir(good).entryList(QDir::Files | QDir::Hidden), QStringList());  // the write probe is gone
    EXPECT_EQ(shared().read("CONSTANTE", "CALESALVARI"), "");
    // Choosing a backup folder never ends the program.
    EXPECT_EQ(ended_, 0);
}

TEST_F(AdminTest, BackupFolderCancel) {
    QLabel label;
    // With no path set, only a balloon appears at the given label, and no question is asked.
    EXPECT_FALSE(settings_.cancelBackupFolder(&label));  // none set: only the balloon
    ASSERT_EQ(ui_.problems.size(), 1u);
    EXPECT_EQ(ui_.problems[0].text, "Nu aveti ce sterge.");
    EXPECT_EQ(ui_.problems[0].control, &label);
    EXPECT_TRUE(ui_.messages.empty());

    const QString f = folder("salvari");
    WriteLocalIni("CONSTANTE", "CALESALVARI", f);
    settings_.load();
    // The first confirmation is declined and keeps the path. The second is accepted and clears
    // both the file and the in-memory value.
    ui_.mesajAnswers = {mrNo, mrYes};
    EXPECT_FALSE(settings_.cancelBackupFolder(&label));
    EXPECT_EQ(local().read("CONSTANTE", "CALESALVARI"), f);
    EXPECT_TRUE(settings_.cancelBackupFolder(&label));
    EXPECT_EQ(local().read("CONSTANTE", "CALESALVARI"), "");
    EXPECT_EQ(settings_.values.caleSalvari, "");
    EXPECT_EQ(messages(), (QStringList{"Stergere cale salvari|Doriti sa dezactivati salvarea automata?",
                                       "Stergere cale salvari|Doriti sa dezactivati salvarea automata?",
                                       "Salvare Automata|Salvarea automata a fost dezactivata!"}));
    EXPECT_EQ(ended_, 0);
}

TEST_F(AdminTest, ServerFolderChecksAndTheEndOfTheProgram) {
    const QString empty = folder("gol");
    const QString network = folder("retea");
    // A NASTERE.DBF file marks a folder as holding data. The "gol" folder lacks it and is refused.
    QFile(network + "/NASTERE.DBF").open(QIODevice::WriteOnly);
    const QString missing = root_.path() + "/nu-exista";
    const QString missingFolder = "directorul " + missing +
                                  " nu exista. Verificati calea; daca este pe un disc de retea sau pe un stick, "
                                  "verificati ca este conectat.";
    const struct {
        const char* what;
        std::optional<QString> chosen;
        QString message, stored;
    } cases[] = {
        {"cancelled", std::nullopt, "", ""},
        {"the local data folder", workspace().localDataDir,
         "Stabilire cale server|Directorul ales este cel local !\rAlegeti alt director Date, din retea!", ""},
        {"cannot write", missing,
         "Stabilire Cale server|Nu pot scrie in " + missing + " !\rCauza: " + missingFolder + "\rAlegeti alta cale, unde sa pot scrie!",
         ""},
        {"no data there", empty, "Stabilire Cale server|Calea aleasa nu contine date !", ""},
        {"accepted", network, "Lucru in retea|Conectarea a reusit!\rVa rog sa reporniti programul!", network},
    };
    for (const auto& c : cases) {
        ui_.messages.clear();
        ui_.pickerAnswers = {c.chosen};
        EXPECT_EQ(settings_.chooseServerFolder(), !c.stored.isEmpty()) << c.what;
        EXPECT_EQ(messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.what;
        EXPECT_EQ(local().read("CONSTANTE", "CALESERVER"), c.stored) << c.what;
        // ended_ accumulates across cases. Only the accepted case, which comes last, ends the
        // program, bringing the count to 1.
        EXPECT_EQ(ended_, c.stored.isEmpty() ? 0 : 1) << c.what;
    }

    ui_.messages.clear();
    QLabel label;
    ui_.mesajAnswers = {mrNo};
    // A declined confirmation keeps the path and does not end the program again.
    EXPECT_FALSE(settings_.cancelServerFolder(&label));
    EXPECT_EQ(ended_, 1);
    ui_.mesajAnswers = {mrYes};
    // An accepted cancellation clears the local key and ends the program a second time.
    EXPECT_TRUE(settings_.cancelServerFolder(&label));
    EXPECT_EQ(local().read("CONSTANTE", "CALESERVER"), "");
    EXPECT_EQ(ended_, 2);
    EXPECT_EQ(messages().last(), "Lucru in retea|Lucru in retea a fost dezactivat!\rReporniti programul!");
    // With nothing stored, only the balloon appears, and the program is not ended.
    EXPECT_FALSE(settings_.cancelServerFolder(&label));  // nothing left to cancel
    EXPECT_EQ(ui_.problems.back().text, "Nu aveti ce sterge.");
    EXPECT_EQ(ended_, 2);
}

// Whatever the administration decides about a folder, the next start decides the
// same about the value it stored: a folder accepted here is worked in there.
TEST_F(AdminTest, AServerFolderIsAcceptedExactlyWhenTheNextStartWorksInIt) {
    const QString capitals = folder("capitale");
    QFile(capitals + "/NASTERE.DBF").open(QIODevice::WriteOnly);
    const QString small = folder("mici");
    QFile(small + "/nastere.dbf").open(QIODevice::WriteOnly);
    const QString notAFile = folder("dosar");
    // A directory that only bears the data file's name is not taken as the data file.
    QDir().mkpath(notAFile + "/Nastere.dbf");
    const struct {
        QString chosen;
        bool accepted;
    } cases[] = {
        {capitals, true},
        {small + "/", true},
        {notAFile, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        WriteLocalIni("CONSTANTE", "CALESERVER", "");
        ui_.pickerAnswers = {c.chosen};
        EXPECT_EQ(settings_.chooseServerFolder(), c.accepted);
        const QString stored = local().read("CONSTANTE", "CALESERVER");
        // An accepted choice is checked through its stored value. A refused one is checked through
        // the raw choice, to show the next start refuses it too.
        const DataFolderChoice next =
            DecideDataFolder(c.accepted ? stored : c.chosen, workspace().localDataDir);
        EXPECT_EQ(next.networkMode, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(next.dataDir, stored);
        }
    }
}

TEST_F(AdminTest, WindowButtonsShowTheFoldersTheyStore) {
    TForm4 window;
    window.settings.endProgram = [this] { ++ended_; };
    window.LoadSettings();
    const QString f = folder("salvari");
    ui_.pickerAnswers = {f};
    // The backup button's label shows the chosen path right away. After a confirmed cancel, the
    // label goes back to "-".
    window.ConvexBtn6->click();
    EXPECT_EQ(window.CaleSalvari->text(), f);
    ui_.mesajAnswers = {mrYes};
    window.ConvexBtn5->click();
    EXPECT_EQ(window.CaleSalvari->text(), "-");
    // No server path is set, so the balloon points at the server path label.
    window.delServerB->click();
    EXPECT_EQ(ui_.problems.back().control, window.CaleServer);
}

class AdminUsersTest : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        // The user table must exist before any user command runs.
        ASSERT_TRUE(EnsureUserTable());
    }
    static QStringList grid(const TForm4& w) {
        QStringList l;
        // Only the first column, the user name, is read from each row.
        for (int r = 0; r < w.SMDBGrid1->rowCount(); ++r) l << w.SMDBGrid1->item(r, 0)->text();
        return l;
    }
    static QString selected(const TForm4& w) {
        const auto* item = w.SMDBGrid1->item(w.SMDBGrid1->currentRow(), 0);
        // An empty string is returned when no row is current.
        return item ? item->text() : QString();
    }
};

TEST_F(AdminUsersTest, AdministrationNeedsTheSignedInUser) {
    TForm4 window;
    // A blank name opens nothing, so no dialog is shown.
    EXPECT_FALSE(window.OpenAdministration("  "));
    EXPECT_TRUE(ui_.shown.isEmpty());

    // The password change applies to the user who signed in.
    ASSERT_EQ(AddUser("ion"), AddUserResult::Added);
    QStringList listed;
    // This runs while the dialog is open, so the grid and the buttons are live.
    ui_.onDialog = [&](QDialog*) {
        listed = grid(window);
        window.Edit2->setText("NOUA");
        window.Edit3->setText("NOUA");
        window.ChangePassB->click();
        // After a successful change, the new-password box is emptied.
        EXPECT_EQ(window.Edit2->text(), "");
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(window.OpenAdministration("ion"));
    EXPECT_EQ(listed, (QStringList{"ADMIN", "ION"}));
    EXPECT_EQ(SignIn("ION", "NOUA"), SignInResult::Ok);
    // Only the signed-in user's password changed. ADMIN keeps its initial one.
    EXPECT_EQ(SignIn("ADMIN", InitialPassword()), SignInResult::Ok);
    EXPECT_EQ(messages(), QStringList{"Schimbare parola|Parola a fost schimbata cu succes!"});
    EXPECT_EQ(window.SMDBGrid1->rowCount(), 0);  // the list is closed with the window
}

TEST_F(AdminUsersTest, PasswordChangeRefusalsAndClearing) {
    ASSERT_EQ(AddUser("ion"), AddUserResult::Added);
    EXPECT_FALSE(AdminUsers::changePassword("ION", "UNU", "DOI"));
    EXPECT_EQ(messages(), QStringList{"Schimbare parola|Nu ati scris parola noua la fel in cele doua casute !"});
    // A mismatch shows the error and beeps twice in total.
    EXPECT_EQ(ui_.beeps, 2);  // the error's and one more

    ui_.messages.clear();
    ui_.mesajAnswers = {mrNo, mrYes};
    // Clearing a password asks first. A "no" leaves the old password in force, so an empty one
    // still fails.
    EXPECT_FALSE(AdminUsers::changePassword("ION", "", ""));
    EXPECT_EQ(SignIn("ION", ""), SignInResult::WrongPassword);
    EXPECT_TRUE(AdminUsers::changePassword("ION", "", ""));
    EXPECT_EQ(SignIn("ION", ""), SignInResult::Ok);
    EXPECT_EQ(messages().first(), "Stergere parola|ATENTIE !\r\nDoriti sa va dezactivati parola?");
    EXPECT_EQ(ui_.messages.front().kind, mkWarning);

    // A user deleted meanwhile gets no success message.
    ui_.messages.clear();
    ui_.mesajAnswers = {mrYes};
    // The user is deleted without any control to point at.
    ASSERT_TRUE(AdminUsers::deleteUser("ION", nullptr));
    EXPECT_FALSE(AdminUsers::changePassword("ION", "X", "X"));
    EXPECT_EQ(messages().last(), "Schimbare parola|Utilizator inexistent!");
}

TEST_F(AdminUsersTest, AddAndDeleteUsersFromTheWindow) {
    TForm4 window;
    // Each new-user dialog: type a name, press "Adauga"; the dialog says whether it accepted.
    QStringList typed = {"  ion  ", "admin", "  ", "maria"};
    // The same dialog object appears to be reused: the name box is expected empty each time. The
    // result is reset so that each round's result reflects only that round's press.
    ui_.onDialog = [&](QDialog* d) {
        auto* add = qobject_cast<TAddUtz*>(d);
        EXPECT_TRUE(add);
        EXPECT_EQ(add->UtzNume->text(), "");  // cleared for each user
        EXPECT_EQ(add->Parola->text(), InitialPassword());
        add->UtzNume->setText(typed.takeFirst());
        add->MemoBut->click();
        const int r = add->result();
        add->setResult(0);
        return r;
    };
    // Of the four names, "  ion  " becomes ION, "admin" clashes with ADMIN, "  " is blank and
    // "maria" is added. That leaves two balloons and three rows.
    for (int i = 0; i < 4; ++i) window.AddUserBClick();
    EXPECT_EQ(grid(window), (QStringList{"ADMIN", "ION", "MARIA"}));
    EXPECT_EQ(selected(window), "MARIA");
    ASSERT_EQ(ui_.problems.size(), 2u);
    EXPECT_EQ(ui_.problems[0].text, "Utilizatorul exista deja!");
    EXPECT_EQ(ui_.problems[1].text, "Nu ati scris nimic!");
    EXPECT_EQ(SignIn("MARIA", InitialPassword()), SignInResult::Ok);

    // ADMIN cannot go; another user goes after a yes, and the list moves to its last row.
    window.SMDBGrid1->selectRow(0);
    // Deleting ADMIN is refused with a balloon at the grid, and no question is asked.
    window.delUserBClick();
    EXPECT_EQ(ui_.problems.back().text, "Nu puteti sterge utilizatorul ADMIN!");
    EXPECT_EQ(ui_.problems.back().control, window.SMDBGrid1);
    EXPECT_TRUE(ui_.messages.empty());

    window.SMDBGrid1->selectRow(1);
    ui_.mesajAnswers = {mrNo, mrYes};
    // The first question is answered no and nothing changes. The second call gets a yes and
    // removes ION, and MARIA becomes current.
    window.delUserBClick();
    EXPECT_EQ(grid(window), (QStringList{"ADMIN", "ION", "MARIA"}));
    window.delUserBClick();
    EXPECT_EQ(grid(window), (QStringList{"ADMIN", "MARIA"}));
    EXPECT_EQ(selected(window), "MARIA");
    EXPECT_EQ(messages().first(), "Stergere Utilizator|Doriti sa stergeti utilizatorul ION ?");
}

TEST_F(AdminTest, EveryInputIsNamedByItsLabel) {
    TForm4 window;
    window.show();
    // The windows are shown before checking. The admin window has 14 inputs, and the add-user
    // dialog has 1.
    labels_test::ExpectInputsNamedByLabels(&window, 14);
    window.hide();

    TAddUtz dialog;
    dialog.show();
    labels_test::ExpectInputsNamedByLabels(&dialog, 1);
}

}  // namespace
