/*
 * Grabs an image of the births window, the marriage and death windows and the dialogs they open,
 * saving each as a PNG named after the window. Forty birth acts fill the register first, so the
 * list is not empty. ScriptedUi's onDialog hook acts as the user: each dialog shown is grabbed and
 * then rejected. This lets every click handler return without input. The marriage and death
 * windows are grabbed directly once their tables are open.
 */
#include "registers/register_support.h"
#include "registers/births/gui/add_nastere.h"
#include "registers/births/gui/nasteri_window.h"
#include "registers/births/gui/comunicari.h"
#include "registers/common/gui/certificate_dialog.h"
#include "registers/common/gui/mention_dialogs.h"
#include "registers/common/gui/multilingual_extract_dialog.h"
#include "registers/common/gui/period_dialog.h"
#include "registers/marriages/gui/casatorie_window.h"
#include "registers/marriages/gui/add_casatorie.h"
#include "registers/deaths/gui/decese_window.h"
#include "registers/deaths/gui/add_deces.h"
#include "core/gui/scripted_ui.h"
#include "core/qt_app_support.h"
#include "documents/template_store.h"
#include <QApplication>
#include <QPixmap>
using namespace orvelin; using namespace orvelin::registers;
namespace {
class Shots : public registers_test::RegisterFixture { protected: static void SetUpTestSuite() { EnsureQtApplication(); } ScriptedUi ui_; };
// Showing the widget and processing events before grab lays it out, so the image holds its real
// contents; the widget is hidden again afterwards.
void shot(QWidget* w, const char* name) { w->show(); QApplication::processEvents(); w->grab().save(QStringLiteral("/tmp/shots/%1.png").arg(name)); w->hide(); }
TEST_F(Shots, Take) {
    ExportTemplates();
    for (int i = 1; i <= 40; ++i) births::BirthWriter().add(registers_test::BirthAct(1, i, QDate(thisYear(), 1, 1).addDays(i)), thisYear());
    births::TFNasteri w;
    ui_.onDialog = [&](QDialog* d) {
        // NasteriShow runs the births window itself as a dialog, so it gets the fixed name
        // nasteri. Other dialogs take their object name or, if that is empty, the class name after
        // its last "::".
        if (d == &w) { shot(&w, "nasteri"); }
        else shot(d, qPrintable(d->objectName().isEmpty() ? QString(d->metaObject()->className()).section("::", -1) : d->objectName()));
        return int(QDialog::Rejected);
    };
    w.NasteriShow();
    // Once NasteriShow has returned, the hook names each dialog by its class alone and rejects it,
    // so each click below shows one dialog and comes straight back.
    ui_.onDialog = [&](QDialog* d) { shot(d, qPrintable(QString(d->metaObject()->className()).section("::", -1))); return int(QDialog::Rejected); };
    w.AddActBClick(); w.AddCertBClick(); w.AddMentBClick(); w.ExtrasMultilingvClick(); w.ExtrasClick();
    w.periodDialog()->AlegePerioada("Comunicari de nastere");
    marriages::TCasatorieF m; m.OpenTables(); shot(&m, "casatorii"); m.editor()->ActCasatorieNou();
    deaths::TDeceseF dd; dd.OpenTables(); shot(&dd, "decese"); dd.editor()->Adaugare();
}
}
