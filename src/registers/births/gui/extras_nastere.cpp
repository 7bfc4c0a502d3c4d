/*
 * Asks for the details of a birth extract: exit number, entry and exit dates, address and
 * addressee. VreaListareExtrasNastere fills the address and addressee from the settings file, runs
 * the dialog modally and reports whether it was accepted; the caller then reads request().
 * ListeazaBClick tidies the inputs, checks them with ExtractRequestProblem and the date edits,
 * stores both texts back in the settings file and only then accepts.
 */
#include "registers/births/gui/extras_nastere.h"

#include "controls/date_edit.h"
#include "core/gui/widgets_helpers.h"
#include "core/settings.h"
#include "core/ui_seam.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelin::registers::births {

namespace {

// Section and keys of the settings file that remember the address and addressee between uses.
const QString kSection = QStringLiteral("VARIABILE");
const QString kAddressKey = QStringLiteral("ADRESA");
const QString kAddresseeKey = QStringLiteral("CATREN");
// A line of the settings file holds them; longer would not come back whole.
constexpr int kTextWidth = 255;

}  // namespace

TExtrasNF::TExtrasNF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TExtrasNF"));
    setWindowTitle(QStringLiteral("Extras de nastere"));
    NrOut = new QLineEdit(this);
    NrOut->setObjectName(QStringLiteral("NrOut"));
    SetNumericStyle(NrOut);
    NrOut->setMaxLength(10);
    Data1 = new TDateEdit(this);
    Data1->setObjectName(QStringLiteral("Data1"));
    Data2 = new TDateEdit(this);
    Data2->setObjectName(QStringLiteral("Data2"));
    const QDate today = QDate::currentDate();
    // The period defaults to the month up to today.
    Data1->setDate(today.addMonths(-1));
    Data2->setDate(today);
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setMaxLength(kTextWidth);
    Catre = new QLineEdit(this);
    Catre->setObjectName(QStringLiteral("Catre"));
    SetUpperCase(Catre, kTextWidth);
    ListeazaB = MakeButton(this, "ListeazaB", "&Listeaza");
    RenuntB = MakeButton(this, "RenuntB", "&Renunt");
    connect(ListeazaB, &QPushButton::clicked, this, &TExtrasNF::ListeazaBClick);
    connect(RenuntB, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    int row = 0;
    auto add = [&](const char* caption, QWidget* input) {
        grid->addWidget(BindLabel(new QLabel(QString::fromUtf8(caption), this), input), row, 0);
        grid->addWidget(input, row++, 1);
    };
    add("&Nr.iesire", NrOut);
    add("Data &intrarii", Data1);
    add("Data i&esirii", Data2);
    add("&Adresa", Edit3);
    add("&CATRE", Catre);
    auto* page = new QVBoxLayout(this);
    page->addWidget(MakeDialogHeader(this, QStringLiteral("Extras de nastere"), 1.2));
    page->addLayout(grid);
    page->addLayout(ButtonRow({ListeazaB, RenuntB}));
    // Wider than the other inputs, since an address runs up to kTextWidth characters.
    Edit3->setMinimumWidth(360);
}

bool TExtrasNF::VreaListareExtrasNastere() {
    // The number starts empty on every use, while both texts come back from the settings file.
    NrOut->clear();
    Edit3->setText(ReadIni(kSection, kAddressKey));
    Catre->setText(ReadIni(kSection, kAddresseeKey));
    NrOut->setFocus();
    // Reset so that closing with Renunt or the window button reports false.
    accepted_ = false;
    ui().execDialog(this);
    return accepted_;
}

ExtractRequest TExtrasNF::request() const {
    // Fields in ExtractRequest order: number, entry date, exit date, address, addressee.
    return {NrOut->text(), Data1->date(), Data2->date(), Edit3->text(), Catre->text()};
}

void TExtrasNF::ListeazaBClick() {
    Catre->setText(CleanText(Catre->text()));
    // The number as a whole number: "0012" prints as 12.
    NrOut->setText(QString::number(NrOut->text().trimmed().toLongLong()));
    // Non-numeric text becomes "0" in the step above; a problem naming Catre focuses the
    // addressee, and any other problem focuses the number.
    if (const auto problem = ExtractRequestProblem(request())) {
        QWidget* control = problem->field == QLatin1String("Catre") ? static_cast<QWidget*>(Catre) : NrOut;
        control->setFocus();
        ShowProblem(problem->message, control);
        return;
    }
    // When either date edit refuses its value, the dialog stays open.
    if (!Data1->Verifica() || !Data2->Verifica()) return;
    try {
        // Both texts are written in one call.
        WriteIni({{kSection, kAddressKey, Edit3->text()}, {kSection, kAddresseeKey, Catre->text()}});
    } catch (const std::exception& e) {
        // The extract is still made; only the texts are not remembered.
        Mesaj(QStringLiteral("Extras de nastere"), QString::fromUtf8(e.what()), mbOK, mkError);
    }
    // The flag is set only after every check has passed.
    accepted_ = true;
    accept();
}

void TExtrasNF::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter on the addressee, the last input, lists; anywhere else it moves to the next input.
        if (focusWidget() == Catre) ListeazaB->click();
        else focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace orvelin::registers::births
