// The transcriptions and rectifications windows driven as a clerk would: from
// the toolbar's "Transcrieri" a request is added, approved and summarised; the
// editor's applicant lookup and its fields' widths; the filter panel; the
// rectification report and the refused and guarded commands.
#include "core/qt_app_support.h"
#include "registers/register_support.h"
#include "registers/rtf_text_support.h"

#include "transcriptions/gui/rectificari_window.h"
#include "transcriptions/gui/transcr_add.h"
#include "transcriptions/gui/transcrieri_window.h"

#include "controls/date_edit.h"
#include "core/gui/main_window.h"
#include "core/gui/scripted_ui.h"
#include "core/scans.h"
#include "core/settings.h"
#include "core/workspace.h"
#include "documents/export_xls.h"
#include "documents/template_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

using namespace orvelin;
using namespace orvelin::transcriptions;
using orvelin::registers::ActRecord;

namespace {

// The fixture builds on RegisterFixture; each test answers modal dialogs through ui_.onDialog and
// then checks what ui_ recorded: messages, problems with their controls, and files handed to the
// shell.
class TranscriptionsWindowTest : public registers_test::RegisterFixture {
protected:
    // The Qt application is made once per suite, before any test builds a widget.
    static void SetUpTestSuite() { EnsureQtApplication(); }
    void SetUp() override {
        RegisterFixture::SetUp();
        // Exported templates let the summary and the report build their files; a shell pause of 0
        // lets the tests skip the wait after handing a file to the shell.
        ExportTemplates();
        ExportXLSModel().shellPauseMs = 0;
    }
    // A request typed into the editor as the clerk would.
    static void typeRequest(TForm36& e, const QString& person, const QString& authority) {
        e.NrDos->setText("D17");
        e.CNr->setText("778899");
        e.ElibDe->setEditText(authority);
        e.PrimDest->setEditText("SIBIU");
        e.Nume_P->setText(person);
        e.Solic->setEditText("POPA ION");
        e.SolLoc->setText("BRASOV");
        e.AdrNr->setText("120");
    }
    ScriptedUi ui_;
    // One report dialog is shared by the windows under test, which get its address, so a handler
    // can tell it apart from other dialogs by comparing pointers.
    TSelectRef report_;
};

// The whole scenario runs inside the Meniu4 click: each dialog opened on the way is answered by
// the handler, in the order checked by steps.
TEST_F(TranscriptionsWindowTest, ClerkAddsApprovesAndSummarisesFromTheToolbar) {
    TForm3 main;
    TTranscrF w(&report_);
    main.setCommand(MenuCommand::Transcrieri, [&w] { w.TranscrieriShow(); });
    main.show();
    // Signing in comes first, since the command is run only for a signed-in user, and it adds the
    // first entry of ui_.messages.
    main.StartBut->click();
    ASSERT_TRUE(main.signedIn());

    QStringList steps;
    // The window's handler makes its clicks in a fixed order: add, save, approve, refused letter,
    // summary.
    ui_.onDialog = [&](QDialog* d) {
        if (d == &w) {
            steps << "window";
            EXPECT_FALSE(w.EditB->isEnabled());  // nothing to modify on an empty list
            // A double-click with no row must open nothing; steps would otherwise hold a second
            // "editor".
            emit w.Grid->doubleClicked(QModelIndex());
            w.AddB->click();
            w.AprobatB->click();
            w.AdresaB->click();  // refused: the request is approved
            w.CentralizatorB->click();
            // Returning Accepted closes the window once all clicks are done, so Meniu4's click
            // returns.
            return int(QDialog::Accepted);
        }
        if (d == w.editor()) {
            steps << "editor";
            typeRequest(*w.editor(), "MORARU DAN", "TRIBUNALUL PARIS");
            // Saving here gives the window a current request, which AprobatB then approves.
            w.editor()->MemoBut->click();
        } else if (d == &report_) {
            steps << "report";
            EXPECT_EQ(report_.windowTitle(), "Raport Transcrieri");
            // Choosing the approved state makes the summary list the request just approved.
            report_.Stare->setCurrentText(kAprobat);
            report_.AlesB->click();
        }
        // Other dialogs keep the result their own buttons set while they were driven.
        return d->result();
    };
    main.Meniu4->click();

    EXPECT_EQ(steps, QStringList({"window", "editor", "report"}));
    // One saved row shows that neither the double-click nor the refused letter added a request.
    EXPECT_EQ(count("Transcrieri"), 1);
    ASSERT_TRUE(w.currentId());
    EXPECT_EQ(StateOf(*w.currentId()), kAprobat);
    EXPECT_EQ(w.TotalL->text(), "Total transcrieri afisate 1");
    // The new authority can be chosen in the filter at once.
    EXPECT_GE(w.ElibDe->findText("TRIBUNALUL PARIS"), 1);
    // The sign-in's first message, then the refused letter.
    ASSERT_EQ(ui_.messages.size(), 2u);  // the sign-in's welcome, then the refusal
    EXPECT_EQ(ui_.messages[1].text, "Transcrierea este deja APROBATA!");
    // The summary of the approved requests went to the spreadsheet program.
    ASSERT_EQ(ui_.opened.size(), 1) << ui_.shown.join('\n').toStdString();
    XlsxSheet sheet;
    sheet.open(ui_.opened[0]);
    // Every cell is scanned, so the check does not rely on where the heading and the name sit; |=
    // keeps a match once it is found.
    bool heading = false, person = false;
    for (int r = 1; r <= sheet.lastRow(); ++r)
        for (int c = 1; c <= sheet.lastColumn(); ++c) {
            heading |= sheet.cellText(r, c) == "CENTRALIZATOR TRANSCRIERI APROBATE";
            person |= sheet.cellText(r, c) == "MORARU DAN";
        }
    EXPECT_TRUE(heading);
    EXPECT_TRUE(person);
}

// The applicant lookup fills the address only from the latest request of a name that matches in
// full, and leaves the apartment alone.
TEST_F(TranscriptionsWindowTest, EditorLimitsFieldsAndLooksUpOnlyTheClerksApplicant) {
    OpenScanRegister(kScanTranscriere);
    ActRecord stored;
    stored.set("NRDOS", "D1").set("DINDATA", QDate::currentDate()).set("TIP", "DECES").set("CNR", "1");
    stored.set("NUME_P", "X").set("SOLIC", "RADU ION").set("SOLLOC", "CODLEA").set("SOLAP", "4");
    stored.set("ELIBDE", "ROMA").set("SPC", "Serviciul Codlea");
    // The first record's id is kept to load it back into the editor.
    const Outcome first = AddTranscription(stored, QString());
    ActRecord other = stored;
    other.set("SOLLOC", "ZARNESTI");  // the same applicant's older address
    // Dated two months earlier, ZARNESTI is the older address, so CODLEA is the one the lookup
    // should pick.
    other.set("DINDATA", QDate::currentDate().addMonths(-2));
    ASSERT_TRUE(AddTranscription(other, QString()).saved);

    TForm36 e;
    const struct {
        QWidget* control;
        int width;
    } widths[] = {{e.NrDos, 16}, {e.CSeria, 10}, {e.CNr, 16}, {e.SolEt, 6}, {e.SolAp, 8}, {e.Nume_P, 50},
                  {e.Solic->lineEdit(), 32}, {e.ElibDe->lineEdit(), 32}, {e.JudDest->lineEdit(), 64}};
    // The combos are checked through their line edits, because maxLength belongs to QLineEdit; the
    // object name shows which control failed.
    for (const auto& w : widths)
        EXPECT_EQ(qobject_cast<QLineEdit*>(w.control)->maxLength(), w.width) << w.control->objectName().toStdString();

    bool checked = false;
    // The handler runs while Modificare shows the editor, with the stored record already loaded.
    ui_.onDialog = [&](QDialog*) {
        // Loaded as stored: the lookup has not touched the address.
        EXPECT_EQ(e.SolLoc->text(), "CODLEA");
        EXPECT_EQ(e.SPC->currentText(), "Serviciul Codlea");
        EXPECT_EQ(e.TipT->currentText(), "DECES");
        e.Solic->lineEdit()->setText("RADU IO");
        // "RADU IO" is not a whole applicant name, so the lookup finds nobody and clears the
        // locality.
        emit e.Solic->lineEdit()->textEdited("RADU IO");
        EXPECT_EQ(e.SolLoc->text(), "");
        EXPECT_EQ(e.SolAp->text(), "4");  // the apartment is never touched
        e.Solic->lineEdit()->setText("RADU ION");
        emit e.Solic->lineEdit()->textEdited("RADU ION");
        EXPECT_EQ(e.SolLoc->text(), "CODLEA");  // his latest address
        checked = true;
        // Rejected leaves the stored record as it was.
        return int(QDialog::Rejected);
    };
    const auto loaded = registers::ActStore(TranscriptionRegister(), TranscriptionRegister().current).find(first.id);
    ASSERT_TRUE(loaded);
    e.Modificare(*loaded);
    EXPECT_TRUE(checked);

    // The required fields, in order, each with its balloon.
    ui_.onDialog = [&](QDialog*) {
        e.MemoBut->click();
        return int(QDialog::Rejected);
    };
    // Adaugare opens an empty editor, so saving stops at the first missing required field, the
    // name, with one problem.
    e.Adaugare();
    ASSERT_EQ(ui_.problems.size(), 1u);
    EXPECT_EQ(ui_.problems[0].text, "Lipsesc Numele si Prenumele!");
    EXPECT_EQ(ui_.problems[0].control, e.Nume_P);
}

TEST_F(TranscriptionsWindowTest, FilterPanelFollowsEveryChange) {
    OpenScanRegister(kScanTranscriere);
    TTranscrF w(&report_);
    // With house numbers 12, 120 and 312, the filter "12" keeps two rows, so 312 is not matched
    // although it holds "12".
    for (const char* nr : {"12", "120", "312"}) {
        ActRecord r;
        r.set("NRDOS", "D").set("DINDATA", QDate::currentDate()).set("TIP", "NASTERE").set("CNR", "1");
        r.set("NUME_P", QStringLiteral("P%1").arg(nr)).set("SOLIC", "S").set("ADRNR", nr).set("ELIBDE", "ROMA");
        AddTranscription(r, QString());
    }
    // The filter lists are loaded before the grid is filled, so the name combo holds P12, P120 and
    // P312.
    w.IncarcaFiltre();
    w.reopenAt(std::nullopt);
    EXPECT_EQ(w.rowCount(), 3);
    w.Edit2->setText("12");
    emit w.Edit2->textEdited("12");
    EXPECT_EQ(w.rowCount(), 2);
    EXPECT_EQ(w.TotalL->text(), "Total transcrieri afisate 2");
    w.Nume_P->setEditText("P99");  // not a name of the list: no term
    emit w.Nume_P->lineEdit()->textEdited("P99");
    EXPECT_EQ(w.rowCount(), 2);
    // Choosing P120 narrows the two rows kept by "12" to one, so both filters apply together.
    w.Nume_P->setCurrentIndex(w.Nume_P->findText("P120"));
    EXPECT_EQ(w.rowCount(), 1);
    // BitBtn1 resets every filter: all three rows come back, CheckBox1 is checked again and the
    // number field is empty.
    w.BitBtn1->click();
    EXPECT_EQ(w.rowCount(), 3);
    EXPECT_TRUE(w.CheckBox1->isChecked());
    EXPECT_EQ(w.Edit2->text(), "");

    // Deleting every request leaves the commands off and the count 0.
    ui_.mesajAnswers = {mrYes, mrYes, mrYes};
    for (int i = 0; i < 3; ++i) w.DelB->click();
    EXPECT_EQ(w.rowCount(), 0);
    EXPECT_FALSE(w.DelB->isEnabled());
    EXPECT_FALSE(w.AdresaB->isEnabled());
    EXPECT_EQ(w.TotalL->text(), "Total transcrieri afisate 0");
}

// "Fara diacritice" in both filter panels: there, checked at first, remembered on
// the workstation from one window to the other, and the name found whatever its
// diacritics and case only while it is checked.
TEST_F(TranscriptionsWindowTest, FiltersFindNamesWithoutDiacriticsAsTheWorkstationChose) {
    OpenScanRegister(kScanTranscriere);
    // Two names differ only in diacritics and a third does not match; a rectification file of the
    // same name is added with each request.
    for (const char* name : {"ŞTEFĂNESCU ION", "STEFANESCU ION", "POPA ANA"}) {
        ActRecord r;
        r.set("NRDOS", "D").set("DINDATA", QDate::currentDate()).set("TIP", "NASTERE").set("CNR", "1");
        r.set("NUME_P", QString::fromUtf8(name)).set("SOLIC", "S").set("ADRNR", "1").set("ELIBDE", "ROMA");
        AddTranscription(r, QString());
        AddFile(ActRecord().set("TIPACT", "NASTERE").set("NUME", QString::fromUtf8(name)).set("PRIMARIA", "SIBIU")
                    .set("NRACT", "45").set("DINDATA", QDate(2001, 2, 3)).set("DATAADR", QDate(2024, 1, 1)),
                QString());
    }
    // The box's letter is its own in the window (its editors are windows of their own).
    const auto expectOwnLetter = [](QWidget* window, QCheckBox* box) {
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), "&Fara diacritice");
        QStringList sharing;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->window() == window && QKeySequence::mnemonic(b->text()) == QKeySequence::mnemonic(box->text()))
                sharing << b->text();
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->window() == window && QKeySequence::mnemonic(l->text()) == QKeySequence::mnemonic(box->text()))
                sharing << l->text();
        EXPECT_EQ(sharing, QStringList{box->text()});
    };

    TTranscrF t(&report_);
    auto* box = t.findChild<QCheckBox*>("FaraDiacritice");
    expectOwnLetter(&t, box);
    EXPECT_TRUE(box->isChecked());
    t.IncarcaFiltre();
    t.reopenAt(std::nullopt);
    t.Nume_P->setEditText("STEFANESCU ION");
    emit t.Nume_P->lineEdit()->textEdited("STEFANESCU ION");
    // With the box checked, "STEFANESCU ION" finds both spellings: 2 rows.
    EXPECT_EQ(t.rowCount(), 2);
    t.Nume_P->setEditText("STEFANESCU");  // not a whole name of the list: no term
    emit t.Nume_P->lineEdit()->textEdited("STEFANESCU");
    EXPECT_EQ(t.rowCount(), 3);
    t.Nume_P->setEditText("STEFANESCU ION");
    emit t.Nume_P->lineEdit()->textEdited("STEFANESCU ION");
    // Unchecking keeps the typed name, which now matches only the plain spelling: 1 row, and "NU"
    // is written to the workstation's settings.
    box->click();
    EXPECT_EQ(t.rowCount(), 1);
    EXPECT_EQ(ReadLocalIni("CONST", "FARADIACRITICE"), "NU");

    // The rectifications window reads the "NU" just saved, so its box starts unchecked.
    TRectificari r(&report_);
    auto* rbox = r.findChild<QCheckBox*>("FaraDiacritice");
    expectOwnLetter(&r, rbox);
    EXPECT_FALSE(rbox->isChecked());  // as the transcriptions left it
    int shown = -1;
    ui_.onDialog = [&](QDialog* d) {
        if (d == &r) {
            r.Nume->setText("STEF");
            // "STEF" matches only the plain spelling while the box is off; checking it adds the
            // one with diacritics: 1, then 2.
            emit r.Nume->textEdited("STEF");
            EXPECT_EQ(r.rowCount(), 1);
            rbox->click();
            EXPECT_EQ(r.rowCount(), 2);
        } else if (d == &t) {
            // The count is taken while the transcriptions window is showing again after the
            // rectifications have changed the choice.
            shown = t.rowCount();
        }
        return int(QDialog::Rejected);
    };
    r.RectificariShow();
    EXPECT_EQ(ReadLocalIni("CONST", "FARADIACRITICE"), "DA");
    // Shown again, the transcriptions take the choice made in the rectifications
    // (a name of the list stays chosen).
    t.Nume_P->setCurrentIndex(t.Nume_P->findText("STEFANESCU ION"));
    EXPECT_EQ(t.rowCount(), 1);
    t.TranscrieriShow();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(shown, 2);
}

TEST_F(TranscriptionsWindowTest, RectificationFileReportAndGuards) {
    TRectificari w(&report_);
    // The report template is copied where the annexes are looked for, so ReferatB can build the
    // report.
    const QString anexe = AnexeFile(kReportTemplate);
    QDir().mkpath(QFileInfo(anexe).path());
    QFile::copy(QStringLiteral(ORVELIN_SOURCE_DIR) + "/src/templates/anexe/refrectif.rtf", anexe);
    QStringList steps;
    ui_.onDialog = [&](QDialog* d) {
        if (d == &w) {
            steps << "window";
            // With no file chosen yet, entries cannot be added.
            EXPECT_FALSE(w.AddRectB->isEnabled());
            w.AddActB->click();
            for (int i = 0; i < 3; ++i) w.AddRectB->click();
            w.ReferatB->click();
            return int(QDialog::Accepted);
        }
        if (d == w.fileEditor()) {
            steps << "file";
            w.fileEditor()->Nume->setText("LUPU ION");
            w.fileEditor()->NrAct->setText("45");
            w.fileEditor()->MemoBut->click();
        } else if (d == w.entryEditor()) {
            // n is the number of earlier entry editors, counted before this one is recorded.
            const int n = int(steps.count("entry"));
            steps << "entry";
            TRectifDet& e = *w.entryEditor();
            if (n == 0) {
                // The first save, with no box chosen, is refused and gives the single "Nu ati
                // specificat rubrica!" problem.
                e.MemoBut->click();  // no box: refused, the editor stays
                EXPECT_TRUE(e.isVisible() || !e.saved());
            }
            // Numbered boxes let the report check that entries keep the order they were added in.
            e.Rubrica->setEditText(QStringLiteral("RUBRICA %1").arg(n + 1));
            e.Gresit->setText("A");
            e.Corect->setText("B");
            e.MemoBut->click();
        }
        // The window's entry grid shows the third box on row 2, in the order of saving.
        return d->result();
    };
    w.RectificariShow();
    EXPECT_EQ(steps, QStringList({"window", "file", "entry", "entry", "entry"}));
    ASSERT_EQ(ui_.problems.size(), 1u);
    EXPECT_EQ(ui_.problems[0].text, "Nu ati specificat rubrica!");
    ASSERT_EQ(w.entries().size(), 3u);
    EXPECT_EQ(w.SMDBGrid2->item(2, 0)->text(), "RUBRICA 3");
    ASSERT_EQ(ui_.opened.size(), 1) << ui_.shown.join('\n').toStdString();
    const QString text = rtf_test::RtfFileText(ui_.opened[0]);
    // Each of the three entries gives one "La rubrica" paragraph in the report.
    EXPECT_EQ(text.count("La rubrica"), 3);
    EXPECT_LT(text.indexOf("RUBRICA 1"), text.indexOf("RUBRICA 3"));
}

TEST_F(TranscriptionsWindowTest, ReportPeriodMustNotEndBeforeItStarts) {
    ui_.onDialog = [&](QDialog*) {
        report_.Data0->setDate(QDate(2024, 5, 10));
        // An end one day before the start is refused and the dialog stays open for a second try.
        report_.Data1->setDate(QDate(2024, 5, 9));
        report_.AlesB->click();
        EXPECT_EQ(ui_.problems.size(), 1u);
        // An end equal to the start is accepted, so AlegeRaport returns true with only the one
        // problem.
        report_.Data1->setDate(QDate(2024, 5, 10));
        report_.AlesB->click();
        return report_.result();
    };
    EXPECT_TRUE(report_.AlegeRaport("Raport Rectificari", RectificationReportStates()));
    ASSERT_EQ(ui_.problems.size(), 1u);
    EXPECT_EQ(ui_.problems[0].text, "Interval incorect!");
}

}  // namespace
