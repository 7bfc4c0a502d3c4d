// The keyboard in the transcription, rectification and communication windows:
// each input is named by its label (buddy and accessible name), Alt and the
// label's letter move to it, no two letters of one window clash, and Enter goes
// through an editor's inputs in the form's order, the last one saving.
#include "core/labels_support.h"
#include "core/qt_app_support.h"
#include "registers/register_support.h"

#include "transcriptions/gui/rectificari_window.h"
#include "transcriptions/gui/transcr_add.h"
#include "transcriptions/gui/transcrieri_window.h"

#include "registers/common/gui/comun_ment.h"

#include "controls/date_edit.h"
#include "core/gui/scripted_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

using namespace orvelin;
using namespace orvelin::transcriptions;

namespace {

class WindowLettersTest : public registers_test::RegisterFixture {
protected:
    static void SetUpTestSuite() { EnsureQtApplication(); }
    ScriptedUi ui_;
    TSelectRef report_;
};

TEST_F(WindowLettersTest, EveryInputIsReachedByItsLabelsLetter) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<QWidget>(TSelectRef*)> make;
        int inputs;
        QStringList withoutLetter;
    } windows[] = {
        {"TForm36", [](TSelectRef*) { return std::make_unique<TForm36>(); }, 20,
         // The captions have too few letters for all twenty: the applicant's
         // number, entrance, floor and apartment go without.
         {"SolNr", "SolSc", "SolEt", "SolAp"}},
        {"TSelectRef", [](TSelectRef*) { return std::make_unique<TSelectRef>(); }, 3, {}},
        {"TRectifAdd", [](TSelectRef*) { return std::make_unique<TRectifAdd>(); }, 7, {}},
        {"TRectifDet", [](TSelectRef*) { return std::make_unique<TRectifDet>(); }, 3, {}},
        {"TComunMentF", [](TSelectRef*) { return std::make_unique<registers::TComunMentF>(); }, 6, {}},
        {"TComunMentCas", [](TSelectRef*) { return std::make_unique<registers::TComunMentCas>(); }, 2, {}},
        {"TTranscrF",
         [](TSelectRef* report) {
             auto w = std::make_unique<TTranscrF>(report);
             w->CheckBox1->setChecked(false);  // the date filter in use, as its letter needs
             return std::unique_ptr<QWidget>(std::move(w));
         },
         6, {}},
        {"TRectificari",
         [](TSelectRef* report) {
             auto w = std::make_unique<TRectificari>(report);
             w->CheckBox1->setChecked(false);
             return std::unique_ptr<QWidget>(std::move(w));
         },
         5, {}},
    };
    for (const auto& c : windows) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> w = c.make(&report_);
        w->show();
        labels_test::ExpectInputsNamedByLabels(w.get(), c.inputs, c.withoutLetter);
        w->hide();
    }
}

TEST_F(WindowLettersTest, EnterGoesThroughAnEditorsInputsInOrderAndTheLastSaves) {
    TForm36 request;
    request.DinData->setDate(QDate(2024, 5, 6));
    request.CNr->setText("1");
    request.Nume_P->setText("MORARU DAN");
    request.Solic->setEditText("POPA ION");
    TRectifAdd file;
    TRectifDet entry;
    entry.Rubrica->setEditText("NUMELE");
    const struct {
        registers::ActEditor* editor;
        QStringList order;
    } editors[] = {
        // The apartment comes after the floor, which saves: Tab reaches it.
        {&request, {"NrDos", "DinData", "TipT", "CSeria", "CNr", "ElibDe", "PrimDest", "JudDest", "SPC", "AdrNr",
                    "AdrData", "Nume_P", "Solic", "SolLoc", "SolStr", "SolNr", "SolBl", "SolSc", "SolEt"}},
        {&file, {"TipAct", "Nume", "Primaria", "NrAdr", "DataAdr", "NrAct", "DinData"}},
        {&entry, {"Rubrica", "Gresit", "Corect"}},
    };
    for (const auto& c : editors) {
        SCOPED_TRACE(c.editor->objectName().toStdString());
        int saves = 0;
        c.editor->save = [&](const registers::ActRecord&) {
            ++saves;
            registers::WriteResult w;
            w.saved = true;
            return w;
        };
        c.editor->show();
        c.editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.editor));
        c.editor->findChild<QWidget*>(c.order.first())->setFocus();
        QStringList visited;
        for (int i = 0; i < c.order.size() + 2 && saves == 0; ++i) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus);
            // An editable combo's own line edit stands for the combo.
            if (qobject_cast<QComboBox*>(focus->parentWidget())) focus = focus->parentWidget();
            visited << focus->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        EXPECT_EQ(visited.join(u' ').toStdString(), c.order.join(u' ').toStdString());
        EXPECT_EQ(saves, 1);
        EXPECT_TRUE(ui_.problems.empty()) << ui_.problems.front().text.toStdString();
        c.editor->hide();
    }
}

}  // namespace
