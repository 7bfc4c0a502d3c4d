// The main window's sign-in, sign-out and keys, driven as the clerk drives them,
// with the messages and balloons caught by the scripted seam.
#include "core/gui/main_window.h"

#include "core/settings.h"
#include "core/gui/scripted_ui.h"
#include "core/users.h"
#include "core/workspace.h"

#include "dbase/test_support.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "qt_app_support.h"
#include "labels_support.h"

#include <gtest/gtest.h>

using namespace orvelin;

namespace {

// Each test gets a main window over a new workspace; openAdministration only records for whom it
// was asked, so no administration window opens.
class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        EnsureQtApplication();
    }
    void SetUp() override {
        setupWorkspace(fromPath(tmp_ / "Orvelin"));
        form_.openAdministration = [this](const QString& user) { administrationFor_ << user; };
        form_.show();
    }
    void TearDown() override { closeDatabase(); }

    // Types into the fields as the clerk does and presses Enter in the password.
    void signIn(const QString& name, const QString& password) {
        // The fields are cleared first, so a case's text is never added to the last case's.
        form_.UtzNume->clear();
        form_.UtzParola->clear();
        QTest::keyClicks(form_.UtzNume, name);
        QTest::keyClick(form_.UtzNume, Qt::Key_Return);
        QTest::keyClicks(form_.UtzParola, password);
        QTest::keyClick(form_.UtzParola, Qt::Key_Return);
    }
    // Both panels are checked, so a switch that shows one without hiding the other fails.
    bool menuShown() const { return !form_.MenuPanel->isHidden() && form_.SignInPanel->isHidden(); }

    testing_support::TempDir tmp_;
    ScriptedUi ui_;
    // Members are built in order, so ui_ exists before form_ and is destroyed after it.
    TForm3 form_;
    QStringList administrationFor_;
};

TEST_F(MainWindowTest, FirstStartMakesTheUsersAndSignsInAsAdmin) {
    ASSERT_FALSE(QFile::exists(dataPath("PS.dbf")));
    // With no PS.dbf yet, the button makes the users' table, fills in ADMIN and the initial
    // password, shows one information message and signs in.
    form_.StartBut->click();

    EXPECT_TRUE(QFile::exists(dataPath("PS.dbf")));
    EXPECT_EQ(form_.UtzNume->text(), "ADMIN");
    EXPECT_EQ(form_.UtzParola->text(), InitialPassword());
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].title, "Autentificare");
    EXPECT_EQ(ui_.messages[0].text, FirstSignInText(InitialPassword()));
    EXPECT_TRUE(ui_.messages[0].text.contains("Parola este " + InitialPassword() + "."));
    EXPECT_EQ(ui_.messages[0].kind, mkInformation);
    EXPECT_TRUE(menuShown());
    EXPECT_EQ(form_.signIn().user(), "ADMIN");
}

TEST_F(MainWindowTest, SignInChecksTheNameAndThePassword) {
    ASSERT_TRUE(EnsureUserTable());
    ASSERT_EQ(AddUser("ION"), AddUserResult::Added);
    // ION's password is set to empty for the last case.
    ASSERT_TRUE(SetPassword("ION", ""));
    const QString initial = InitialPassword();

    const struct {
        QString name, password;
        QString problem;  // "" when the clerk gets in
        bool onNameField;
    } cases[] = {
        {"NIMENI", initial, "Utilizator inexistent!", true},
        {"", "", "Utilizator inexistent!", true},
        {"ADMIN", initial + "9", "Parola incorecta!", false},
        {"ADMIN", "", "Parola incorecta!", false},
        {"admin", initial, "", false},  // the field types capitals
        {"ION", "", "", false},         // a password set to empty signs in empty
    };
    // Each case gets its own ScriptedUi, whose problems and messages are the ones checked; a case
    // that signs in signs out with Meniu10, so the next case starts at the sign-in panel.
    for (const auto& c : cases) {
        SCOPED_TRACE((c.name + "/" + c.password).toStdString());
        ScriptedUi ui;
        signIn(c.name, c.password);
        if (c.problem.isEmpty()) {
            EXPECT_TRUE(ui.problems.empty());
            EXPECT_TRUE(menuShown());
            // "admin" gets in as ADMIN because the field types capitals, so the expected user is
            // the name in upper case.
            EXPECT_EQ(form_.signIn().user(), c.name.toUpper());
            form_.Meniu10->click();
        } else {
            ASSERT_EQ(ui.problems.size(), 1u);
            EXPECT_EQ(ui.problems[0].text, c.problem);
            // The problem points at the field to correct: the name for an unknown user, the
            // password for a wrong one.
            EXPECT_EQ(ui.problems[0].control, c.onNameField ? static_cast<QWidget*>(form_.UtzNume) : form_.UtzParola);
            EXPECT_FALSE(menuShown());
            EXPECT_FALSE(form_.signedIn());
        }
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(MainWindowTest, AdministrationOpensOnlyForTheUserWhoSignedIn) {
    ASSERT_TRUE(EnsureUserTable());
    ASSERT_EQ(AddUser("ION"), AddUserResult::Added);

    // Signed out, F10 and the button refuse.
    QTest::keyClick(form_.UtzNume, Qt::Key_F10);
    EXPECT_TRUE(administrationFor_.isEmpty());
    ASSERT_EQ(ui_.problems.size(), 1u);
    EXPECT_EQ(ui_.problems[0].control, form_.UtzNume);

    signIn("ION", InitialPassword());
    ASSERT_TRUE(menuShown());
    // The name typed after sign-in does not change whose password administration changes.
    form_.UtzNume->setText("ADMIN");
    QTest::keyClick(form_.Meniu1, Qt::Key_F10);
    form_.Meniu7->click();
    // F10 and Meniu7 both open administration for ION, the user who signed in, not for the "ADMIN"
    // typed in the name field afterwards.
    EXPECT_EQ(administrationFor_, QStringList({"ION", "ION"}));

    // Sign out: the panel comes back with the name kept and the password cleared.
    form_.Meniu10->click();
    EXPECT_FALSE(menuShown());
    EXPECT_FALSE(form_.signedIn());
    EXPECT_TRUE(form_.UtzParola->text().isEmpty());
    EXPECT_EQ(form_.UtzNume->text(), "ADMIN");
    form_.Meniu7->click();
    // Signed out again, Meniu7 adds nothing.
    EXPECT_EQ(administrationFor_.size(), 2);
}

TEST_F(MainWindowTest, MenuButtonsOfLaterRegistersSaySoAndEscCloses) {
    form_.Meniu1->click();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].title, "Nasteri");
    EXPECT_EQ(ui_.messages[0].text, "Registrul de nasteri nu este inca disponibil in aceasta versiune.");
    EXPECT_EQ(ui_.messages[0].buttons, mbOK);

    int opened = 0;
    // Once a command is set, the button runs it instead of the not-available message, so the
    // message count stays at 1.
    form_.setCommand(MenuCommand::Nasteri, [&] { ++opened; });
    form_.Meniu1->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ui_.messages.size(), 1u);

    // Esc in the password field closes the window, emits closed once and marks the close as the
    // user's.
    QSignalSpy closed(&form_, &TForm3::closed);
    form_.show();
    QTest::keyClick(form_.UtzParola, Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(form_.closedByUser());
    EXPECT_FALSE(form_.isVisible());
}

TEST_F(MainWindowTest, SignInInputsAreNamedByTheirLabels) {
    // The sign-in panel has two inputs, the name and the password.
    labels_test::ExpectInputsNamedByLabels(&form_, 2);
}

}  // namespace
