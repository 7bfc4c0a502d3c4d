/*
 * Provides the dialog in which the clerk picks a date range. AlegePerioada sets the heading,
 * resets accepted_ and runs the dialog modally. AlesBClick accepts only two valid dates in order,
 * and the caller then reads them through from() and to(). The dates are set only in the
 * constructor, so a reused dialog offers the period chosen last.
 */
#include "registers/common/gui/period_dialog.h"

#include "controls/date_edit.h"
#include "core/gui/widgets_helpers.h"
#include "core/ui_seam.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelin::registers {

TPerComF::TPerComF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TPerComF"));
    setWindowTitle(QStringLiteral("Alegeti perioada"));
    TitluL = MakeDialogHeader(this, QStringLiteral("Comunicari de Nastere"), 1.2);
    TitluL->setObjectName(QStringLiteral("TitluL"));
    DeLa = new TDateEdit(this);
    DeLa->setObjectName(QStringLiteral("DeLa"));
    PanaLa = new TDateEdit(this);
    PanaLa->setObjectName(QStringLiteral("PanaLa"));
    // The first range runs from one month back to today: on 15.03 it is 15.02 to 15.03. Later
    // calls do not touch it.
    const QDate today = QDate::currentDate();
    DeLa->setDate(today.addMonths(-1));
    PanaLa->setDate(today);
    AlesB = MakeButton(this, "AlesB", "&Am ales");
    RenuntB = MakeButton(this, "RenuntB", "&Renunt");
    connect(AlesB, &QPushButton::clicked, this, &TPerComF::AlesBClick);
    connect(RenuntB, &QPushButton::clicked, this, &QDialog::reject);
    auto* grid = new QGridLayout;
    grid->addWidget(BindLabel(new QLabel(QStringLiteral("&Incepand cu"), this), DeLa), 0, 0);
    grid->addWidget(DeLa, 0, 1);
    grid->addWidget(BindLabel(new QLabel(QStringLiteral("&pana la data"), this), PanaLa), 1, 0);
    grid->addWidget(PanaLa, 1, 1);
    auto* page = new QVBoxLayout(this);
    page->addWidget(TitluL);
    page->addLayout(grid);
    page->addLayout(ButtonRow({AlesB, RenuntB}));
}

bool TPerComF::AlegePerioada(const QString& title) {
    TitluL->setText(title);
    // Cleared on each run, so only a fresh "&Am ales" makes AlegePerioada return true.
    accepted_ = false;
    DeLa->setFocus();
    ui().execDialog(this);
    return accepted_;
}

QDate TPerComF::from() const { return DeLa->date(); }
QDate TPerComF::to() const { return PanaLa->date(); }

void TPerComF::AlesBClick() {
    if (!DeLa->Verifica() || !PanaLa->Verifica()) return;
    // Equal dates pass, so a one-day period is allowed. A start after the end is refused with a
    // balloon on DeLa and the dialog stays open.
    if (!from().isValid() || !to().isValid() || from() > to()) {
        ShowProblem(QStringLiteral("Perioada aleasa este incorecta!"), DeLa);
        return;
    }
    accepted_ = true;
    accept();
}

void TPerComF::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter on PanaLa confirms the period. From DeLa or any other widget, Enter only moves to
        // PanaLa.
        if (focusWidget() == PanaLa) AlesB->click();
        else PanaLa->setFocus();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace orvelin::registers
