/*
 * Builds a register's search form and runs it. Each criterion call adds a labelled edit on the
 * next grid row and records it, so every criterion must be added before finish. finish sets the
 * Enter target, adds the buttons and the diacritics box, and lays out the page. ask shows the
 * dialog modally and needs finish first, because FaraDiacritice is made there.
 */
#include "registers/common/gui/search_dialog.h"

#include "registers/common/gui/diacritics_box.h"
#include "registers/common/gui/window_parts.h"

#include "core/gui/widgets_helpers.h"
#include "core/services.h"
#include "core/ui_seam.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelin::registers {

SearchDialog::SearchDialog(QWidget* parent, const char* name, const QString& title)
    : QDialog(parent), grid_(new QGridLayout) {
    setObjectName(QLatin1String(name));
    setWindowTitle(title);
}

QLineEdit* SearchDialog::criterion(const char* name, const char* caption, int width, bool numeric) {
    QLineEdit* e = CriterionEdit(this, grid_, row_, name, caption, width, numeric);
    criteria_.push_back(e);
    return e;
}

void SearchDialog::finish(QLineEdit* last, bool cleanQuotes) {
    last_ = last;
    SearchBut = MakeButton(this, "SearchBut", "&Cauta");
    CancelBut = MakeButton(this, "CancelBut", "&Renunt");
    // The criteria are rewritten in place before accepting, so the subclass reads the cleaned
    // text; with cleanQuotes, CleanText is used instead of plain trimming.
    connect(SearchBut, &QPushButton::clicked, this, [this, cleanQuotes] {
        for (QLineEdit* e : criteria_) e->setText(cleanQuotes ? CleanText(e->text()) : e->text().trimmed());
        accept();
    });
    connect(CancelBut, &QPushButton::clicked, this, &QDialog::reject);
    FaraDiacritice = new DiacriticsBox(this);
    auto* page = new QVBoxLayout(this);
    page->addLayout(grid_);
    page->addWidget(FaraDiacritice);
    page->addLayout(ButtonRow({SearchBut, CancelBut}));
}

bool SearchDialog::ask(QWidget* first) {
    // The box is reloaded at each showing, before the dialog runs.
    FaraDiacritice->reload();
    first->setFocus();
    return ui().execDialog(this) == QDialog::Accepted;
}

bool SearchDialog::withoutDiacritics() const { return FaraDiacritice->isChecked(); }

void SearchDialog::clearCriteria() {
    for (QLineEdit* e : criteria_) e->clear();
}

void SearchDialog::keyPressEvent(QKeyEvent* e) {
    // Enter never reaches QDialog, so it cannot press the default button; only the last criterion
    // searches, and it goes through the button's cleaning.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (focusWidget() == last_) SearchBut->click();
        else focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace orvelin::registers
