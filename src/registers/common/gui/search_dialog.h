// The search dialog of a register: its criteria one under the other, each under
// its label, then "&Cauta" and "&Renunt". Enter moves to the next criterion and
// searches from the one that ends the form; the criteria stay filled between
// searches until they are cleared. Under the criteria, "Fara diacritice": the
// names whatever their diacritics and case, as the workstation last chose.
#pragma once

#include "registers/common/search.h"

#include <QDialog>
#include <QString>

#include <vector>

class QGridLayout;
class QLineEdit;
class QPushButton;

namespace orvelin::registers {

class DiacriticsBox;

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton* SearchBut = nullptr;  // "&Cauta"
    QPushButton* CancelBut = nullptr;  // "&Renunt"
    DiacriticsBox* FaraDiacritice = nullptr;  // "&Fara diacritice"

    // Empties every criterion ("Afiseaza toate actele").
    void clearCriteria();
    // Shows the dialog: cancelled, no criterion, or the filter of the criteria.
    virtual SearchOutcome Cauta() = 0;

protected:
    SearchDialog(QWidget* parent, const char* name, const QString& title);
    // The next criterion: digits only, or capitals, at most `width` characters.
    QLineEdit* criterion(const char* name, const char* caption, int width, bool numeric);
    // The buttons under the criteria. Enter in `last` searches; "&Cauta" first
    // trims every criterion, and with `cleanQuotes` turns double quotes into
    // apostrophes as the editors store them.
    void finish(QLineEdit* last, bool cleanQuotes);
    // Shows the dialog from `first`; true when the clerk chose "&Cauta".
    bool ask(QWidget* first);
    // Whether the names are searched without diacritics ("Fara diacritice").
    bool withoutDiacritics() const;

    void keyPressEvent(QKeyEvent* e) override;

private:
    QGridLayout* grid_;
    int row_ = 0;
    std::vector<QLineEdit*> criteria_;
    QLineEdit* last_ = nullptr;
};

}  // namespace orvelin::registers
