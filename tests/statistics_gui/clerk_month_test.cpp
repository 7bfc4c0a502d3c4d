// A clerk's month, from the main window to the statistics office: register a birth,
// complete its statistical bulletin from the birth window's "Buletin Statistic",
// find it in the statistics window and export the month in the office's layout.
#include "registers/register_support.h"

#include "registers/births/gui/add_nastere.h"
#include "registers/births/gui/nasteri_window.h"
#include "statistics/bulletins.h"
#include "statistics/gui/bulletin_editor.h"
#include "statistics/gui/stat_window.h"

#include "controls/cnp_edit.h"
#include "core/gui/main_window.h"
#include "core/gui/scripted_ui.h"
#include "core/qt_app_support.h"
#include "core/services.h"
#include "core/workspace.h"
#include "documents/template_store.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace orvelin;
using namespace orvelin::registers::births;
using namespace orvelin::statistics;
using registers_test::MakeCnp;

namespace {

// The register tests' fixture supplies the workspace, tmp_ and Today(). The suite makes sure a Qt
// application exists before any window is built.
class ClerkMonthTest : public registers_test::RegisterFixture {
protected:
    static void SetUpTestSuite() { EnsureQtApplication(); }
    ScriptedUi ui_;
};

// Everything runs through nested dialogs: each window shown calls ui_.onDialog, which acts inside
// it and returns its result.
TEST_F(ClerkMonthTest, ABirthFromItsRegisterToTheStatisticsOffice) {
    ExportTemplates();
    const QDate today = Today();
    const QDate born = today.addDays(-2);
    // The export folder lives under tmp_ and is created up front, because the picker answer below
    // hands it back as an existing directory.
    const QString folder = QString::fromStdString((tmp_.path() / "INS").string());
    QDir().mkpath(folder);

    TForm3 main;
    TStatF stat;
    stat.reportPauseMs = 0;
    TFNasteri births;
    // The births window is given this statistics window, and its BStatB click is what opens the
    // live-birth bulletin editor in this flow.
    births.setStatistics(&stat);
    main.setCommand(MenuCommand::Nasteri, [&births] { births.NasteriShow(); });
    main.setCommand(MenuCommand::Statistica, [&stat] { stat.StatShow(); });
    main.show();
    // Signing in comes first, and the test stops if it fails, because both menu buttons below
    // assume a signed-in main window.
    main.StartBut->click();
    ASSERT_TRUE(main.signedIn());

    QStringList steps;
    // The callback is re-entered for each dialog that opens, and `steps` records the order.
    // Clicking AddActB inside the births window opens the act editor before BStatB opens the
    // bulletin, which is why "act" comes before "bulletin".
    ui_.onDialog = [&](QDialog* d) {
        if (d == &births) {
            steps << QStringLiteral("births");
            births.AddActB->click();
            births.BStatB->click();
            return int(QDialog::Accepted);
        }
        if (d == births.editor()) {
            steps << QStringLiteral("act");
            TAddNastere& e = *births.editor();
            // The bulletin below is expected to show sex code 2, which is derived from this
            // personal code.
            e.Edit3->setText(MakeCnp(6, born, 77));
            e.Edit4->setText(QStringLiteral("MARIN"));
            // setText does not emit editingFinished in Qt, so the signal is emitted by hand for
            // whatever the editor does when the surname is left.
            emit e.Edit4->editingFinished();
            e.Edit5->setText(QStringLiteral("ELENA"));
            e.Edit6->setText(QStringLiteral("SIBIU"));
            e.Edit7->setText(QStringLiteral("SIBIU"));
            e.MemoBut->click();
            return d->result();
        }
        if (auto* b = qobject_cast<TStatNasVF*>(d)) {
            steps << QStringLiteral("bulletin");
            // The bulletin copies the child's name from the act as surname followed by first name.
            EXPECT_EQ(b->control<QLineEdit>(QStringLiteral("CNumeP"))->text(), QStringLiteral("MARIN ELENA"));
            EXPECT_EQ(b->control<QLineEdit>(QStringLiteral("CSex"))->text(), QStringLiteral("2"));
            b->control<QLineEdit>(QStringLiteral("Greutate"))->setText(QStringLiteral("3100"));
            b->control<QLineEdit>(QStringLiteral("DurataS"))->setText(QStringLiteral("39"));
            b->MemoBut->click();
            return d->result();
        }
        if (d == &stat) {
            steps << QStringLiteral("statistics");
            const QAbstractItemModel* m = stat.Grid1->model();
            // Only the single bulletin just saved is listed, and column 5 holds the child's name.
            EXPECT_EQ(m->rowCount(), 1);
            EXPECT_EQ(m->index(0, 5).data().toString(), QStringLiteral("MARIN ELENA"));
            // The answers are queued before the export starts: OK for its one question, then the
            // folder for the picker.
            ui_.mesajAnswers = {mrOk};
            ui_.pickerAnswers = {folder};
            stat.ExpTM->trigger();
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };
    // Meniu1 opens the births window and MenuStatB the statistics window, through the commands
    // registered above. The statistics step therefore sees a bulletin that already exists.
    main.Meniu1->click();
    main.MenuStatB->click();

    EXPECT_EQ(steps, QStringList({"births", "act", "bulletin", "statistics"}));
    EXPECT_TRUE(ui_.problems.empty()) << (ui_.problems.empty() ? "" : ui_.problems[0].text.toStdString());
    ASSERT_TRUE(births.currentCrt());
    // The bulletin is found through the CRT of the act the births window left current.
    const auto idext = FindBulletin(Kind::LiveBirth, *births.currentCrt());
    ASSERT_TRUE(idext);
    const auto bulletin = ReadBulletin(Kind::LiveBirth, *idext);
    EXPECT_EQ(bulletin->number(QStringLiteral("GREUTATE")), 3100);
    // As the month's first bulletin, it gets number 1.
    EXPECT_EQ(bulletin->number(QStringLiteral("NREXT")), 1);
    // The month went to the statistics office: one live birth, the other kinds empty.
    QFile live(folder + QStringLiteral("/NascutiVii.dbf"));
    ASSERT_TRUE(live.open(QIODevice::ReadOnly)) << ui_.shown.join('\n').toStdString();
    const QByteArray bytes = live.readAll();
    EXPECT_EQ(quint8(bytes[4]), 1);
    EXPECT_EQ(bytes.size(), 2728 + 238 + 1);
    // With no death bulletins in the month, no Decese.dbf is written.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Decese.dbf")));
    // The closing message starts with a carriage return and names the folder with native
    // separators.
    EXPECT_EQ(ui_.messages.back().text, QStringLiteral("\rDBF-urile au fost salvate in ") +
                                            QDir::toNativeSeparators(folder) + QStringLiteral("."));
}

}  // namespace
