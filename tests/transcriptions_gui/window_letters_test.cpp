// The inputs of the transcription, rectification and communication windows are
// reached as in every other window: each is named by its label (buddy and
// accessible name), Alt and the label's letter move to it, and no two letters
// of one window clash.
#include "core/labels_support.h"
#include "core/qt_app_support.h"
#include "registers/register_support.h"

#include "transcriptions/gui/rectificari_window.h"
#include "transcriptions/gui/transcr_add.h"
#include "transcriptions/gui/transcrieri_window.h"

#include "registers/common/gui/comun_ment.h"

#include "core/gui/scripted_ui.h"

#include <QCheckBox>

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

}  // namespace
