// The statistics window as the clerk meets it: the month list, the pages and their
// buttons, adding a bulletin for an act from the selection dialogs, the editor's
// balloons, deleting, the printing options and the export's questions.
#include "statistics/statistics_support.h"

#include "statistics/bulletins.h"
#include "statistics/gui/bulletin_editor.h"
#include "statistics/gui/select_dialogs.h"
#include "statistics/gui/stat_window.h"

#include "core/gui/scripted_ui.h"
#include "core/qt_app_support.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"
#include "dbase/sql.h"
#include "documents/template_store.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QHeaderView>
#include <QTest>

using namespace orvelin;
using namespace orvelin::statistics;
using statistics_test::StatisticsFixture;

namespace {

// Each test gets its own statistics window, made after the database exists and destroyed before it
// is closed.
class StatWindowTest : public StatisticsFixture {
protected:
    static void SetUpTestSuite() { EnsureQtApplication(); }
    void SetUp() override {
        StatisticsFixture::SetUp();
        w_ = std::make_unique<TStatF>();
        // reportPauseMs is set to zero for every window this fixture makes.
        w_->reportPauseMs = 0;
    }
    void TearDown() override {
        // The window is released first, because base TearDown closes the database it reads.
        w_.reset();
        StatisticsFixture::TearDown();
    }
    // Shows the window and runs `inside` while it is up.
    void inWindow(const std::function<void()>& inside, const std::function<int(QDialog*)>& others = {}) {
        // `inside` and `others` are captured by reference, so they are valid only while this call
        // runs. The next inWindow call replaces the handler.
        ui_.onDialog = [&](QDialog* d) {
            if (d == w_.get()) {
                inside();
                return int(QDialog::Accepted);
            }
            // Dialogs other than the window go to `others` when given. Otherwise they are
            // rejected.
            return others ? others(d) : int(QDialog::Rejected);
        };
        w_->StatShow();
    }
    ScriptedUi ui_;
    std::unique_ptr<TStatF> w_;
};

TEST_F(StatWindowTest, TheMonthListAndTheButtonsFollowThePage) {
    // Today is moved to 3 March, so the list's first entry is March and its third is January. Of
    // the four births, only the one dated 1 March shows at first.
    SetToday(QDate(2025, 3, 3));
    for (const auto& [id, date] : {std::pair{1, QDate(2025, 1, 31)}, std::pair{2, QDate(2025, 1, 2)},
                                   std::pair{3, QDate(2025, 2, 10)}, std::pair{4, QDate(2025, 3, 1)}})
        insert(QStringLiteral("StatNasV"), {{"IDEXT", id}, {"NREXT", id}, {"CRT", id}, {"DINDATA", date}, {"TRANSCRIS", 1},
                                            {"CNUMEP", QStringLiteral("COPIL %1").arg(id)}});
    insert(QStringLiteral("StatDec"), {{"IDEXT", 9}, {"NREXT", 1}, {"CRT", 9}, {"DINDATA", QDate(2025, 1, 5)}});
    inWindow([&] {
        EXPECT_EQ(w_->windowTitle(), QStringLiteral("Buletine statistice"));
        EXPECT_EQ(w_->Grid1->model()->rowCount(), 1);
        EXPECT_EQ(w_->NrRec->text(), QStringLiteral("Nr.buletine : 1"));
        // On 3 March, two months back is January: by number, then date.
        w_->LunaX->setCurrentIndex(2);
        const QAbstractItemModel* m = w_->Grid1->model();
        ASSERT_EQ(m->rowCount(), 2);
        EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("1"));
        EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("01.2025"));
        EXPECT_EQ(m->index(0, 3).data().toString(), QStringLiteral("31.01.2025"));
        EXPECT_EQ(m->index(0, 4).data().toString(), QStringLiteral("X"));
        EXPECT_EQ(m->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Nume si prenume copil"));
        // A title click sorts by that column and keeps the bulletin.
        w_->Grid1->setCurrentIndex(m->index(1, 0));
        w_->Grid1->horizontalHeader()->sectionClicked(3);
        EXPECT_EQ(m->index(0, 3).data().toString(), QStringLiteral("02.01.2025"));
        EXPECT_EQ(w_->currentBulletin(), 2);
        // An empty page disables what needs a bulletin, whatever the other pages hold.
        w_->PageControl1->setCurrentIndex(1);
        for (QPushButton* b : {w_->EditActB, w_->DelActB, w_->RapB, w_->ExportB}) EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        EXPECT_TRUE(w_->AddActB->isEnabled());
        w_->PageControl1->setCurrentIndex(3);
        EXPECT_TRUE(w_->DelActB->isEnabled());
        EXPECT_EQ(w_->PageControl1->tabText(3), QStringLiteral("  Decese  "));
    });
    // The month chosen stays while the program runs.
    inWindow([&] { EXPECT_EQ(w_->LunaX->currentIndex(), 2); });
}

// A month of more bulletins than the grid reads at once: its first rows shown, the
// rest read as the grid scrolls to them, a bulletin past them found by IDEXT, and the
// count the month's own.
TEST_F(StatWindowTest, ALongMonthIsReadAsTheGridScrolls) {
    // The month holds more than two batches of kFetchRows. NREXT runs opposite to IDEXT, so IDEXT
    // n has NREXT 1 and comes first. IDEXT 900 falls in February and is not counted. Deleting
    // IDEXT 5 leaves n - 1 bulletins.
    const int n = 2 * BulletinPageModel::kFetchRows + 37;
    {
        // All rows go in inside one transaction that is committed before the window reads them.
        dbase::Transaction tx(db());
        for (int i = 1; i <= n; ++i)  // numbered the other way round from their IDEXT
            insert(QStringLiteral("StatNasV"), {{"IDEXT", i}, {"NREXT", n + 1 - i}, {"CRT", i},
                                                {"DINDATA", QDate(2025, 3, 1 + i % 28)},
                                                {"CNUMEP", QStringLiteral("COPIL %1").arg(i, 3, 10, QLatin1Char('0'))}});
        insert(QStringLiteral("StatNasV"), {{"IDEXT", 900}, {"NREXT", 1}, {"CRT", 900}, {"DINDATA", QDate(2025, 2, 27)}});
        tx.commit();
    }
    db().exec("DELETE FROM StatNasV WHERE IDEXT = 5");
    inWindow([&] {
        // The window is shown and exposed so the grid has a size, and scrolling it can ask the
        // page for more rows.
        w_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w_.get()));
        BulletinPageModel* m = w_->page(Kind::LiveBirth);
        EXPECT_EQ(m->total(), n - 1);
        EXPECT_EQ(m->rowCount(), BulletinPageModel::kFetchRows);
        EXPECT_EQ(w_->NrRec->text(), QStringLiteral("Nr.buletine : %1").arg(n - 1));
        EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("1"));
        EXPECT_EQ(m->index(0, 5).data().toString(), QStringLiteral("COPIL %1").arg(n));
        EXPECT_EQ(w_->currentBulletin(), n);
        // Scrolled to the end, the grid reads the rest.
        for (int tries = 0; tries < 10 && m->canFetchMore({}); ++tries) {
            w_->Grid1->scrollToBottom();
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(m->rowCount(), n - 1);
        // The last row is NREXT n, which is IDEXT 1, so its name is COPIL 001.
        EXPECT_EQ(m->index(n - 2, 0).data().toString(), QString::number(n));
        EXPECT_EQ(m->index(n - 2, 5).data().toString(), QStringLiteral("COPIL 001"));
        EXPECT_EQ(w_->NrRec->text(), QStringLiteral("Nr.buletine : %1").arg(n - 1));
        // Read again (another month and back), the page finds a bulletin past its
        // first rows; a sort keeps it.
        w_->LunaX->setCurrentIndex(1);
        w_->LunaX->setCurrentIndex(0);
        EXPECT_EQ(m->rowCount(), BulletinPageModel::kFetchRows);
        // IDEXT 7 has NREXT n - 6. The deleted bulletin has NREXT n - 4, which is higher, so the
        // row is n - 7, well past the first kFetchRows. The page has to read up to it.
        w_->showBulletin(Kind::LiveBirth, 7);  // NREXT n - 6, near the end
        EXPECT_EQ(w_->currentBulletin(), 7);
        EXPECT_EQ(w_->Grid1->currentIndex().row(), n - 7);
        // Names are zero-padded, so sorted by name they run 001, 002, 003, 004, 006, 007 (005 was
        // deleted), which puts COPIL 007 at row 5.
        w_->Grid1->horizontalHeader()->sectionClicked(5);  // by name: COPIL 007 is the sixth
        EXPECT_EQ(w_->currentBulletin(), 7);
        EXPECT_EQ(w_->Grid1->currentIndex().row(), 5);
        EXPECT_EQ(m->total(), n - 1);
    });
}

TEST_F(StatWindowTest, ABulletinIsAddedForARecentActAndCompletedInItsEditor) {
    // Only act 1 is both recent and has a personal code. Act 2 lacks the code and act 3 is dated
    // December 2024.
    birthAct(1, QDate(2025, 3, 5), 12, QStringLiteral("5250305080011"), {{"CNUME", "POPESCU"}});
    birthAct(2, QDate(2025, 3, 6), 13, QString(), {{"CNUME", "IONESCU"}});
    birthAct(3, QDate(2024, 12, 1), 14, QStringLiteral("5241201080011"));  // too old for the dialog
    marriageAct(4, QDate(2025, 3, 1), 1, {{"MNUME", "POPA"}, {"FNUME", "RADU"}});
    marriageAct(5, QDate(2025, 3, 2), 2, {{"MNUME", "STAN"}, {"FNUME", "POPOVICI"}});
    marriageAct(6, QDate(2025, 3, 3), 3, {{"MNUME", "DUMITRU"}, {"FNUME", "ENE"}});
    QStringList seen;
    inWindow(
        [&] {
            // The first click is on the live-birth page. The second, after switching to page 2,
            // asks for a marriage act.
            w_->AddActB->click();
            w_->PageControl1->setCurrentIndex(2);
            w_->AddActB->click();
        },
        [&](QDialog* d) {
            if (auto* sel = qobject_cast<TSelectNasF*>(d)) {
                // A birth with a personal code is offered for a live-birth bulletin only.
                EXPECT_EQ(sel->Titlu->text(), QStringLiteral("Selectati un Act de nastere"));
                EXPECT_EQ(sel->SMDBGrid1->rowCount(), 1);
                EXPECT_EQ(sel->SMDBGrid1->item(0, 4)->text(), QStringLiteral("POPESCU"));
                seen << QStringLiteral("births");
                sel->OKBut->click();
                return sel->result();
            }
            if (auto* sel = qobject_cast<TSelectCasF*>(d)) {
                EXPECT_EQ(sel->SMDBGrid1->rowCount(), 3);
                // "POP" matches the groom POPA in act 4 and the bride POPOVICI in act 5, so two
                // rows remain. Number 2 narrows them to act 5.
                sel->NumeE->setText(QStringLiteral("POP"));  // either spouse's name
                EXPECT_EQ(sel->SMDBGrid1->rowCount(), 2);
                sel->NRE->setText(QStringLiteral("2"));
                EXPECT_EQ(sel->SMDBGrid1->rowCount(), 1);
                seen << QStringLiteral("marriages");
                // The marriage choice is cancelled, which is why StatCas stays empty.
                sel->CancelBut->click();
                return sel->result();
            }
            if (auto* e = qobject_cast<TStatNasVF*>(d)) {
                // The bulletin editor opens straight after the birth is chosen, which is why
                // "editor" is recorded before "marriages".
                EXPECT_EQ(e->control<QLineEdit>(QStringLiteral("CNumeP"))->text(), QStringLiteral("POPESCU ANDREI"));
                EXPECT_EQ(e->control<QLineEdit>(QStringLiteral("Greutate"))->maxLength(), 4);
                // The weight typed, the month of the first prenatal visit forgotten.
                e->control<QLineEdit>(QStringLiteral("Greutate"))->setText(QStringLiteral("3250"));
                // The empty field is refused and reported against LunaSarc itself. The editor
                // stays open, so the same dialog is corrected and saved again.
                e->control<QLineEdit>(QStringLiteral("LunaSarc"))->setText(QString());
                e->MemoBut->click();
                EXPECT_EQ(ui_.problems.size(), 1u);
                EXPECT_EQ(ui_.problems.back().text, QStringLiteral("Valoare incorecta!"));
                EXPECT_EQ(ui_.problems.back().control, e->control(QStringLiteral("LunaSarc")));
                e->control<QLineEdit>(QStringLiteral("LunaSarc"))->setText(QStringLiteral("3"));
                e->MemoBut->click();
                seen << QStringLiteral("editor");
                return e->result();
            }
            return int(QDialog::Rejected);
        });
    EXPECT_EQ(seen, QStringList({"births", "editor", "marriages"}));
    const auto id = FindBulletin(Kind::LiveBirth, 1);
    ASSERT_TRUE(id);
    EXPECT_EQ(bulletin(Kind::LiveBirth, *id).number("GREUTATE"), 3250);
    EXPECT_EQ(bulletin(Kind::LiveBirth, *id).number("LUNASARC"), 3);
    EXPECT_EQ(count(QStringLiteral("StatCas")), 0);
}

TEST_F(StatWindowTest, DeletingAsksAndPrintingTakesItsOptions) {
    // Three marriage bulletins with NREXT 1 to 3. The templates are exported because printing
    // needs them.
    for (int i = 1; i <= 3; ++i)
        insert(QStringLiteral("StatCas"), {{"IDEXT", i}, {"NREXT", i}, {"CRT", i}, {"DINDATA", QDate(2025, 3, i)}});
    ExportTemplates();
    inWindow(
        [&] {
            w_->PageControl1->setCurrentIndex(2);
            // Row 1 is the bulletin with NREXT 2. The first deletion is answered No and the second
            // Yes, one queued answer per click.
            w_->SMDBGrid1->setCurrentIndex(w_->page(Kind::Marriage)->index(1, 0));
            ui_.mesajAnswers = {mrNo};
            w_->DelActB->click();
            EXPECT_EQ(count(QStringLiteral("StatCas")), 3);
            ui_.mesajAnswers = {mrYes};
            w_->DelActB->click();
            EXPECT_EQ(ui_.messages.back().title, QStringLiteral("Stergere Buletin"));
            EXPECT_EQ(ui_.messages.back().text, QStringLiteral("Doriti sa stergeti buletinul numarul 2 ?"));
            EXPECT_EQ(count(QStringLiteral("StatCas")), 2);
            // After the deletion, the selection moves to row 1, the last of the two rows left.
            EXPECT_EQ(w_->SMDBGrid1->currentIndex().row(), 1);  // the last row
            // RapB is clicked twice. The first report is printed, and the second opens the options
            // dialog only to be cancelled.
            w_->RapB->click();
            w_->RapB->click();
        },
        [&](QDialog* d) {
            auto* opt = qobject_cast<TSelStatF*>(d);
            if (!opt) return int(QDialog::Rejected);
            // Whether a document has been opened yet tells the first options dialog from the
            // second.
            if (ui_.opened.isEmpty()) {
                // Page 5 to page 3 is a backwards interval. It is refused, and the problem is
                // reported on Pag2.
                opt->Pag1->setText(QStringLiteral("5"));
                opt->Pag2->setText(QStringLiteral("3"));
                opt->ListBut->click();
                EXPECT_EQ(ui_.problems.back().text, QStringLiteral("Interval incorect!"));
                EXPECT_EQ(ui_.problems.back().control, opt->Pag2);
                opt->Pag1->setText(QString());
                opt->Pag2->setText(QString());
                opt->PagAles->setCurrentIndex(2);
                opt->ListBut->click();
            } else {
                // The choice of side is offered again.
                EXPECT_EQ(opt->PagAles->currentText(), QStringLiteral("duplex"));
                opt->CancelBut->click();
            }
            return opt->result();
        });
    ASSERT_EQ(ui_.opened.size(), 1);
    EXPECT_TRUE(QFileInfo(ui_.opened[0]).fileName().startsWith(QStringLiteral("StatC0")));
    EXPECT_EQ(ReadIni(QStringLiteral("CONST"), QStringLiteral("STATPAGALES")), QStringLiteral("2"));
}

TEST_F(StatWindowTest, TheExportAsksBeforeItTouchesTheFolder) {
    // Both files already hold "old". The single death act has no bulletin, which is what makes the
    // export report a missing one.
    const QString folder = fromPath(tmp_.path() / "export");
    QDir().mkpath(folder);
    for (const char* name : {"NascutiVii.dbf", "Casatorii.dbf"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    insert(QStringLiteral("StatNasV"), {{"IDEXT", 1}, {"NREXT", 1}, {"CRT", 1}, {"DINDATA", QDate(2025, 3, 4)}});
    deathAct(7, QDate(2025, 3, 6), 9);  // an act without its bulletin
    inWindow([&] {
        // The missing bulletin is reported; Nu ends the export before the folder is asked.
        ui_.mesajAnswers = {mrNo};
        w_->ExpTM->trigger();
        ASSERT_EQ(ui_.opened.size(), 1);
        EXPECT_TRUE(QFileInfo(ui_.opened[0]).fileName().startsWith(QStringLiteral("Erori")));
        EXPECT_EQ(ui_.messages.back().text, QStringLiteral("\rAveti Borderouri statistice lipsa!\rContinuam asa?"));
        EXPECT_TRUE(ui_.pickerAnswers.empty());
        // Da, the folder (with a trailing separator), Da for NascutiVii.dbf, Nu for Casatorii.dbf.
        ui_.mesajAnswers = {mrYes, mrYes, mrNo};
        ui_.pickerAnswers = {folder + QLatin1Char('/')};
        w_->ExpComplet->trigger();
        EXPECT_EQ(ui_.messages.back().title, QStringLiteral("Inlocuire"));
        EXPECT_EQ(ui_.messages.back().text, QStringLiteral("Fisierul Casatorii.dbf exista in Directorul selectat.\rIl inlocuim?"));
    });
    // Hidden files are listed too, so any leftover lock or temporary file would also fail the
    // comparison.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    EXPECT_EQ(names, QStringList({"Casatorii.dbf", "NascutiVii.dbf"}));
    QFile f(folder + QStringLiteral("/NascutiVii.dbf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

}  // namespace
