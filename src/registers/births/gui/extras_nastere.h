// TExtrasNF: the dialog before a birth extract, with the values the act does not
// hold: the outgoing number, the dates the request came in and is answered, the
// letterhead address and the addressee.
#pragma once

#include "registers/births/birth_register.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orvelin {
class TDateEdit;
}

namespace orvelin::registers::births {

class TExtrasNF : public QDialog {
    Q_OBJECT
public:
    explicit TExtrasNF(QWidget* parent = nullptr);

    QLineEdit* NrOut;     // "Nr.iesire", up to 10 digits
    TDateEdit* Data1;     // "Data intrarii"; a month ago at first, then as left
    TDateEdit* Data2;     // "Data iesirii"; today at first, then as left
    QLineEdit* Edit3;     // "Adresa": the letterhead address line
    QLineEdit* Catre;     // "CATRE": the addressee
    QPushButton *ListeazaB, *RenuntB;

    // Empties the number, proposes the address and addressee used last and shows the
    // dialog; true when the clerk chose "&Listeaza" (the address and addressee are
    // then remembered).
    bool VreaListareExtrasNastere();
    ExtractRequest request() const;

    void ListeazaBClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool accepted_ = false;
};

}  // namespace orvelin::registers::births
