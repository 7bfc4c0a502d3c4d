// "Fara diacritice": the check box of every name search. Checked, a name is
// found whatever its letters' diacritics and case ("STEFANESCU" finds
// "ŞTEFĂNESCU"); the clerk's choice is kept on the workstation for every search.
#pragma once

#include <QCheckBox>

namespace orvelin::registers {

class DiacriticsBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DiacriticsBox(QWidget* parent);
    // Takes again the workstation's choice, which another search may have changed,
    // without signalling a change.
    void reload();
};

}  // namespace orvelin::registers
