// The history as the office reads it: the signed-in user on every change, the
// register and act-number searches, a password never shown, the settings, and the
// "Istoric modificari" window with its double click and export.
#include "core/gui/admin_window.h"
#include "core/gui/history_window.h"
#include "core/gui/main_window.h"
#include "core/gui/scripted_ui.h"
#include "core/history.h"
#include "core/services.h"
#include "core/tables.h"
#include "core/users.h"
#include "core/workspace.h"
#include "documents/workbook_package.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include "qt_app_support.h"
#include "labels_support.h"

#include <gtest/gtest.h>

using namespace orvelin;

namespace {

// Each test gets a fresh temporary workspace with the program's tables, and the history user is
// emptied before and after, so no test starts with another test's signed-in name.
class HistoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureQtApplication(); }
    void SetUp() override {
        // If the temporary directory could not be made, the test stops here before any workspace
        // is set up.
        ASSERT_TRUE(root_.isValid());
        setupWorkspace(root_.path());
        CreateTables(toPath(workspace().dataDir));
        // With no user set, rows written before any sign-in get the history's own author: the
        // ADMIN row of the users' table is expected below under ORVELIN.
        SetHistoryUser(QString());
    }
    void TearDown() override {
        SetHistoryUser(QString());
        // The database is closed here, before root_ removes the folder when the fixture is
        // destroyed.
        closeDatabase();
    }

    // As the clerk signs in at the main window.
    static void signIn(const QString& user) {
        // Start is given InitialPassword(), so this only signs in a user whose password was never
        // changed; an existing name is reused rather than added twice.
        if (!UserExists(user)) AddUser(user);
        SignInState state;
        // An ASSERT failure here only leaves signIn, and the calling test goes on.
        ASSERT_EQ(state.Start(user, InitialPassword()), SignInState::Step::SignedIn);
    }

    // The act and its certificate are written in one transaction with the same CRT, which the
    // history shows as both key and act number, as in "Nastere|7|7".
    static void addAct(qint64 crt, int nr, const QString& name) {
        dbase::Transaction tx(db());
        db().exec("INSERT INTO Nastere (CRT, NR, DINDATA, CNUME, CPRENUME) VALUES (?1, ?2, '2024-03-05', ?3, 'ANA')",
                  {dbase::Value(std::int64_t(crt)), dbase::Value(std::int64_t(nr)), TextValue(name)});
        db().exec("INSERT INTO CNastere (CRT, CERTIFS, CERTIFNR) VALUES (?1, 'N.18', 456)", {dbase::Value(std::int64_t(crt))});
        tx.commit();
    }

    // Each entry becomes "user|action|table|key|act|field|before|after"; an empty before or after
    // leaves two bars side by side, as in "||456" for an added value.
    static QStringList lines(const std::vector<HistoryEntry>& entries) {
        QStringList out;
        for (const auto& e : entries)
            out << QStringList{e.user, e.action, e.table, e.key, QString::number(e.act), e.field, e.before, e.after}.join(u'|');
        return out;
    }

    QTemporaryDir root_;
    ScriptedUi ui_;
};

// ION adds acts 7 and 8, and MARIA changes and then deletes act 7; the search by register and
// number must still find act 7 after its rows are gone, and nothing of act 8.
TEST_F(HistoryTest, ChangesOfAnActAreTheSignedInClerksAndFoundByRegisterAndNumber) {
    EnsureUserTable();
    signIn(QStringLiteral("ION"));
    addAct(7, 12, QStringLiteral("POPESCU"));
    addAct(8, 13, QStringLiteral("IONESCU"));
    signIn(QStringLiteral("MARIA"));
    db().exec("UPDATE Nastere SET CNUME = 'POPA', CPRENUME = 'ANA MARIA' WHERE CRT = 7");
    {
        dbase::Transaction tx(db());
        db().exec("DELETE FROM CNastere WHERE CRT = 7");
        db().exec("DELETE FROM Nastere WHERE CRT = 7");
        tx.commit();
    }

    HistoryFilter byNumber;
    byNumber.registerName = QStringLiteral("Nasteri");
    byNumber.actNumber = 12;  // the act is gone: its number is known from the history
    const QStringList act = lines(ReadHistory(db(), byNumber));
    // Only the two changed fields appear as MODIFICARE, each with its old and new value.
    EXPECT_EQ(act.filter(QStringLiteral("|MODIFICARE|")),
              (QStringList{"MARIA|MODIFICARE|Nastere|7|7|CNUME|POPESCU|POPA",
                           "MARIA|MODIFICARE|Nastere|7|7|CPRENUME|ANA|ANA MARIA"}));
    // A deletion keeps the old value and leaves the new one empty, the mirror of an addition.
    EXPECT_EQ(act.filter(QStringLiteral("|CERTIFNR|")),
              (QStringList{"ION|ADAUGARE|CNastere|7|7|CERTIFNR||456", "MARIA|STERGERE|CNastere|7|7|CERTIFNR|456|"}));
    // "|8|" would match the key or act field of act 8, so an empty result shows that number 12
    // keeps out act 13.
    EXPECT_TRUE(act.filter(QStringLiteral("|8|")).isEmpty()) << act.join('\n').toStdString();
    // The deletion records POPA, the value after MARIA's change, not the name first inserted.
    EXPECT_TRUE(act.contains("MARIA|STERGERE|Nastere|7|7|CNUME|POPA|"));

    HistoryFilter other = byNumber;
    other.registerName = QStringLiteral("Decese");
    // The same act number in another register finds nothing.
    EXPECT_TRUE(ReadHistory(db(), other).empty());
    HistoryFilter byUser;
    byUser.user = QStringLiteral("MARIA");
    for (const HistoryEntry& e : ReadHistory(db(), byUser)) EXPECT_EQ(e.user, "MARIA");

    // The users' table: created by the program itself, a password change never in clear.
    ASSERT_TRUE(SetPassword(QStringLiteral("ION"), QStringLiteral("SECRET")));
    HistoryFilter users;
    users.registerName = QStringLiteral("Utilizatori");
    const QStringList passwords = lines(ReadHistory(db(), users)).filter(QStringLiteral("|PSD|"));
    // Both values of a password change show as ***; the key is ION, whose password changed, the
    // author is MARIA, and the act is 0 outside the registers.
    EXPECT_TRUE(passwords.contains("MARIA|MODIFICARE|PS|ION|0|PSD|***|***")) << passwords.join('\n').toStdString();
    for (const QString& line : passwords) EXPECT_TRUE(line.endsWith(QStringLiteral("***"))) << line.toStdString();
    EXPECT_TRUE(lines(ReadHistory(db(), users)).contains("ORVELIN|ADAUGARE|PS|ADMIN|0|UTZ||ADMIN"));
}

TEST_F(HistoryTest, AdministrationSettingsAreRecordedWhenTheyChange) {
    EnsureUserTable();
    signIn(QStringLiteral("ADMIN"));
    AdminSettings settings;
    settings.load();
    AdminValues v = settings.values;
    v.comuna = QStringLiteral("FLORESTI");
    ASSERT_TRUE(settings.save(v));
    v.comuna = QStringLiteral("GILAU");
    ASSERT_TRUE(settings.save(v));
    HistoryFilter f;
    f.registerName = QStringLiteral("Setari");
    const QStringList comuna = lines(ReadHistory(db(), f)).filter(QStringLiteral("/COMUNA"));
    // The first save records an empty old value, and the second records FLORESTI to GILAU, under
    // the key SETARI/COMUNA.
    EXPECT_EQ(comuna, (QStringList{"ADMIN|MODIFICARE|SETARI|SETARI/COMUNA|0|||FLORESTI",
                                   "ADMIN|MODIFICARE|SETARI|SETARI/COMUNA|0||FLORESTI|GILAU"}));
}

TEST_F(HistoryTest, WindowFiltersShowsAnActsWholeHistoryAndExports) {
    EnsureUserTable();
    signIn(QStringLiteral("ION"));
    addAct(7, 12, QStringLiteral("POPESCU"));
    signIn(QStringLiteral("MARIA"));
    addAct(8, 13, QStringLiteral("IONESCU"));
    db().exec("INSERT INTO MentN (CRT, IDMENT, MENTIUNE1) VALUES (7, 3, 'Divortat')");

    TIstoricF window;
    window.show();
    // Five inputs, each named by a label with its own underlined letter.
    labels_test::ExpectInputsNamedByLabels(&window, 5);
    window.OpenHistory();
    EXPECT_EQ(window.Nota->text(), kForeignWritesNote);
    const int all = window.model()->rowCount();
    EXPECT_GT(all, 10);
    // Index 0 is left for every user (it is chosen below to clear the filter), so a real name is
    // found after it.
    EXPECT_EQ(window.Utilizator->findText(QStringLiteral("MARIA")) > 0, true);

    window.Utilizator->setCurrentText(QStringLiteral("ION"));
    window.CautaBClick();
    ASSERT_GT(window.model()->rowCount(), 0);
    for (const HistoryEntry& e : window.model()->entries()) EXPECT_EQ(e.user, "ION");

    // A period before today's changes shows none.
    window.Utilizator->setCurrentIndex(0);
    // Every change of this test was made today, so an end date of yesterday shows none; today
    // brings back all of them.
    window.PanaLa->setDate(QDate::currentDate().addDays(-1));
    window.CautaBClick();
    EXPECT_EQ(window.model()->rowCount(), 0);
    window.PanaLa->setDate(QDate::currentDate());
    window.CautaBClick();
    EXPECT_EQ(window.model()->rowCount(), all);

    // Double click on the act's certificate: the act, its certificate and its mention, nothing of act 8.
    int certificate = -1;
    // The last CNastere row of act 7 is kept; any of them would do.
    for (int i = 0; i < window.model()->rowCount(); ++i)
        if (window.model()->entries()[size_t(i)].table == "CNastere" && window.model()->entries()[size_t(i)].act == 7)
            certificate = i;
    ASSERT_GE(certificate, 0);
    QStringList tables;
    // The dialog is not shown: onDialog reads its grid's model and returns Rejected to close it.
    ui_.onDialog = [&](QDialog* dialog) {
        auto* grid = dialog->findChild<QTableView*>();
        auto* model = grid ? dynamic_cast<HistoryModel*>(grid->model()) : nullptr;
        if (model)
            for (const HistoryEntry& e : model->entries()) {
                EXPECT_EQ(e.act, 7);
                if (!tables.contains(e.table)) tables << e.table;
            }
        return int(QDialog::Rejected);
    };
    window.GridDblClick(certificate);
    // Tables are listed in the order they first appear among the dialog's rows.
    EXPECT_EQ(tables, (QStringList{"Nastere", "CNastere", "MentN"}));

    // The export: the rows shown, in a workbook handed to its program.
    const QString file = root_.path() + "/istoric.xlsx";
    // The picker's answer is where the workbook is saved, and ui_.opened records the file handed
    // to its program.
    ui_.pickerAnswers.push_back(file);
    window.ExportBClick();
    EXPECT_EQ(ui_.opened, QStringList{file});
    std::string sheet;
    for (const auto& part : workbook::ReadPackage(file.toStdString(), 1 << 24))
        if (part.name == "xl/worksheets/sheet1.xml") sheet = part.data;
    EXPECT_NE(sheet.find("Valoarea veche"), std::string::npos);
    EXPECT_NE(sheet.find("Divortat"), std::string::npos);
    EXPECT_NE(sheet.find("IONESCU"), std::string::npos);
}

}  // namespace
