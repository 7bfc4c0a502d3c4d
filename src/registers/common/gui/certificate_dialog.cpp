/*
 * Builds one certificate dialog (date of issue, series, number) from a CertificateTexts and runs
 * it modally. Adaugare empties the fields, runs the dialog and returns accepted_, which only
 * AdaugaBClick sets, after the date, series and number pass their checks. The three register
 * classes at the end differ only in the texts they pass and in the names under which they expose
 * the number control and the Adauga button.
 */
#include "registers/common/gui/certificate_dialog.h"

#include "controls/date_edit.h"
#include "controls/numeric_edit.h"
#include "core/gui/widgets_helpers.h"
#include "core/ui_seam.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelin::registers {

namespace {

constexpr int kSeriesWidth = 5;   // CERTIFS
constexpr int kNumberWidth = 10;  // CERTIFNR

// The caption with its first letter as the label's Alt key.
QString withKey(const QString& caption) { return QLatin1Char('&') + caption; }

}  // namespace

CertificateDialog::CertificateDialog(const CertificateTexts& texts, QWidget* parent)
    : QDialog(parent), texts_(texts) {
    setWindowTitle(texts.caption);
    if (texts.staysOnTop) setWindowFlag(Qt::WindowStaysOnTopHint);
    DataC = new TDateEdit(this);
    DataC->setObjectName(QStringLiteral("DataC"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    SetUpperCase(Edit1, kSeriesWidth);
    // With numberAtLeastOne the number is a TNumericEdit; otherwise it is a plain line edit styled
    // for digits. TAddCertDec's static_cast of NumberEdit relies on its texts choosing this
    // branch.
    if (texts.numberAtLeastOne) {
        auto* numeric = new TNumericEdit(this);
        numeric->setMaska(9999999999.0);  // ten digits, no sign, no decimals
        numeric->setAlignment(Qt::AlignRight);
        NumberEdit = numeric;
    } else {
        NumberEdit = new QLineEdit(this);
        SetNumericStyle(NumberEdit);
    }
    // Set after the branch, so either kind of control holds at most kNumberWidth characters.
    NumberEdit->setMaxLength(kNumberWidth);
    // The object name comes from the texts, so each register's number control keeps its own name.
    NumberEdit->setObjectName(texts.numberControl);
    AdaugaB = MakeButton(this, "AdaugaB", "&Adauga");
    RenuntB = MakeButton(this, "RenuntB", "&Renunt");
    connect(AdaugaB, &QPushButton::clicked, this, &CertificateDialog::AdaugaBClick);
    connect(RenuntB, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(BindLabel(new QLabel(withKey(texts.dateLabel), this), DataC), 0, 0);
    grid->addWidget(DataC, 0, 1);
    grid->addWidget(BindLabel(new QLabel(withKey(texts.seriesLabel), this), Edit1), 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(BindLabel(new QLabel(withKey(texts.numberLabel), this), NumberEdit), 2, 0);
    grid->addWidget(NumberEdit, 2, 1);
    auto* page = new QVBoxLayout(this);
    page->addLayout(grid);
    page->addLayout(ButtonRow({AdaugaB, RenuntB}));
    setTabOrder(DataC, Edit1);
    setTabOrder(Edit1, NumberEdit);
    setTabOrder(NumberEdit, AdaugaB);
    setTabOrder(AdaugaB, RenuntB);
}

void CertificateDialog::CurataCampurile() {
    Edit1->clear();
    NumberEdit->clear();
    DataC->setDate(QDate::currentDate());
}

bool CertificateDialog::Adaugare() {
    CurataCampurile();
    // Reset before showing, so "&Renunt" or closing the window returns false even after an earlier
    // use was confirmed.
    accepted_ = false;
    DataC->setFocus();
    ui().execDialog(this);
    return accepted_;
}

void CertificateDialog::AdaugaBClick() {
    // The checks run in order: date, then series and number. The first one that fails stops the
    // rest.
    if (!DataC->Verifica()) return;
    // The cleaned texts are written back, so CertificateEntryProblem checks exactly the values
    // that series() and number() will return.
    Edit1->setText(CleanText(Edit1->text()));
    NumberEdit->setText(CleanText(NumberEdit->text()));
    if (const auto problem = CertificateEntryProblem(texts_, Edit1->text(), NumberEdit->text())) {
        // Only a problem on field "CERTIFS" goes to the series control; a problem on any other
        // field goes to the number.
        QLineEdit* on = problem->field == QLatin1String("CERTIFS") ? Edit1 : NumberEdit;
        on->setFocus();
        ShowProblem(problem->message, on);
        return;
    }
    accepted_ = true;
    accept();
}

QString CertificateDialog::series() const { return CleanText(Edit1->text()); }
// toLongLong gives 0 for text it cannot parse, so an empty number reads as 0.
qint64 CertificateDialog::number() const { return CleanText(NumberEdit->text()).toLongLong(); }
QDate CertificateDialog::date() const { return DataC->date(); }

void CertificateDialog::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter never reaches QDialog's default-button handling. On the number it presses
        // "&Adauga"; on any other control it moves focus to the next one.
        if (focusWidget() == NumberEdit) AdaugaB->click();
        else focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The base constructor runs first, so NumberEdit already exists when Edit2 is initialised from it.
TForm32::TForm32(QWidget* parent) : CertificateDialog(BirthCertificateTexts(), parent), Edit2(NumberEdit) {
    setObjectName(QStringLiteral("TForm32"));
}

TAddCertifCasF::TAddCertifCasF(QWidget* parent)
    : CertificateDialog(MarriageCertificateTexts(), parent), Edit2(NumberEdit), MemoBut(AdaugaB) {
    setObjectName(QStringLiteral("TAddCertifCasF"));
    MemoBut->setObjectName(QStringLiteral("MemoBut"));
}

TAddCertDec::TAddCertDec(QWidget* parent)
    : CertificateDialog(DeathCertificateTexts(), parent), NumericEdit1(static_cast<TNumericEdit*>(NumberEdit)) {
    setObjectName(QStringLiteral("TAddCertDec"));
}

}  // namespace orvelin::registers
