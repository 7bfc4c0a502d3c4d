/*
 * Builds the dialog shown before a multilingual extract and runs the whole extract through it.
 * ListeazaExtras first finds the template, then AlegeExtrasMultilingv fills the fields and runs
 * the dialog modally. ListeazaBClick cleans the service text and checks the date, and it is the
 * only place that sets accepted_, so the run succeeds only through "&Listeaza". After that the
 * service is written to the shared settings and the preview flag to the workstation's settings,
 * both under "CONST". The document is then written from the register's values and either opened or
 * printed.
 */
#include "registers/common/gui/multilingual_extract_dialog.h"

#include "registers/common/gui/window_parts.h"

#include "controls/date_edit.h"
#include "core/gui/widgets_helpers.h"
#include "core/office_settings.h"
#include "core/settings.h"
#include "core/ui_seam.h"
#include "core/workspace.h"
#include "documents/rtf_replace.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelin::registers {

namespace {

// Where the choices are remembered: the service in the shared file, the preview
// choice on this workstation.
const QString kSection = QStringLiteral("CONST");
// The service goes through ReadIni/WriteIni and the preview choice through
// ReadLocalIni/WriteLocalIni. So the service is shared, while each workstation keeps its own
// preview choice.
const QString kServiceKey = QStringLiteral("EXTRMSERV");
const QString kPreviewKey = QStringLiteral("EXTRMPREVIEW");

}  // namespace

TExtrasM::TExtrasM(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TExtrasM"));
    setWindowTitle(QStringLiteral("Extras multilingv"));
    TitluF = MakeDialogHeader(this, QString(), 1.2);
    TitluF->setObjectName(QStringLiteral("TitluF"));
    Serviciu = new QLineEdit(this);
    Serviciu->setObjectName(QStringLiteral("Serviciu"));
    SetUpperCase(Serviciu, 255);
    DataElib = new TDateEdit(this);
    DataElib->setObjectName(QStringLiteral("DataElib"));
    PreviewCheck = new QCheckBox(QStringLiteral("&Arata formularul inainte de listare"), this);
    PreviewCheck->setObjectName(QStringLiteral("PreviewCheck"));
    ListeazaB = MakeButton(this, "ListeazaB", "&Listeaza");
    RenuntB = MakeButton(this, "RenuntB", "&Renunt");
    connect(ListeazaB, &QPushButton::clicked, this, &TExtrasM::ListeazaBClick);
    connect(RenuntB, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(BindLabel(new QLabel(QStringLiteral("&Servicul de stare civila al"), this), Serviciu), 0, 0);
    grid->addWidget(Serviciu, 0, 1);
    grid->addWidget(BindLabel(new QLabel(QStringLiteral("&Data eliberarii"), this), DataElib), 1, 0);
    grid->addWidget(DataElib, 1, 1);
    grid->addWidget(PreviewCheck, 2, 0, 1, 2);
    auto* page = new QVBoxLayout(this);
    page->addWidget(TitluF);
    page->addLayout(grid);
    page->addLayout(ButtonRow({ListeazaB, RenuntB}));
    Serviciu->setMinimumWidth(360);
}

bool TExtrasM::AlegeExtrasMultilingv(const QString& title) {
    TitluF->setText(title);
    // A blank or missing remembered service falls back to the office's consiliul setting, so even
    // the first extract proposes a service.
    const QString remembered = TrimBlanks(ReadIni(kSection, kServiceKey));
    Serviciu->setText(remembered.isEmpty() ? OfficeSettings::Read().consiliul : remembered);
    // Preview stays on unless the stored value, trimmed and upper-cased, is "NU". So " nu " turns
    // preview off, and a missing key leaves it on.
    PreviewCheck->setChecked(ReadLocalIni(kSection, kPreviewKey).trimmed().toUpper() != QLatin1String("NU"));
    DataElib->setDate(QDate::currentDate());
    DataElib->setFocus();
    // Reset on every run, so an earlier "&Listeaza" cannot count again. Closing through "&Renunt"
    // or the window leaves it false.
    accepted_ = false;
    ui().execDialog(this);
    if (!accepted_) return false;
    try {
        // Reached only after acceptance. A cancelled dialog leaves the remembered choices as they
        // were.
        WriteIni(kSection, kServiceKey, Serviciu->text());
        WriteLocalIni(kSection, kPreviewKey, PreviewCheck->isChecked() ? QStringLiteral("DA") : QStringLiteral("NU"));
    } catch (const std::exception& e) {
        // The extract is still made; only the choice is not remembered.
        Mesaj(TitluF->text(), QString::fromUtf8(e.what()), mbOK, mkError);
    }
    return true;
}

QString TExtrasM::serviciu() const { return Serviciu->text(); }
QDate TExtrasM::dataEliberarii() const { return DataElib->date(); }
bool TExtrasM::preview() const { return PreviewCheck->isChecked(); }

void TExtrasM::ListeazaBClick() {
    // The field is set to the cleaned text, so the cleaned service is both remembered and passed
    // to the values.
    Serviciu->setText(CleanText(Serviciu->text()));
    // The issue date is printed digit by digit: it must be a date.
    if (!DataElib->Verifica()) return;
    accepted_ = true;
    accept();
}

void TExtrasM::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter steps through the fields and presses "&Listeaza" only from the checkbox. Enter in
        // the service or date field therefore never prints early.
        if (focusWidget() == PreviewCheck) ListeazaB->click();
        else focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TExtrasM::ListeazaExtras(const QString& title, const QString& messageTitle, const QString& file,
                              const QString& stem,
                              const std::function<TemplateValues(const QString&, const QDate&)>& values) {
    const Paper model = FindTemplate(messageTitle, file);
    // The template is looked for before the clerk types anything.
    if (!model.ok()) return ShowPaper(model);
    if (!AlegeExtrasMultilingv(title)) return false;
    // The values are built once, from the service and date as accepted. They go in as the only set
    // of values for the template. The document takes the first free name of `stem` beside the
    // program.
    const Paper paper =
        WriteDocument(messageTitle, model.file, DocumentBesideProgram(stem), {values(serviciu(), dataEliberarii())});
    // A failed write is reported by ShowPaper, and its result is what the caller gets back.
    if (!paper.ok()) return ShowPaper(paper);
    // Preview opens the finished file instead of sending it to the printer.
    if (preview()) OpenFinishedFile(paper.file);
    else PrintFinishedFile(paper.file);
    return true;
}

}  // namespace orvelin::registers
