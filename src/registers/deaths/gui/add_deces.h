// TAddDecesF: the death act editor. The act header, the deceased, the death and
// the birth act on the left; parents, identity document and military booklet on
// the right; the scan of the act under them.
#pragma once

#include "registers/common/gui/act_editor.h"

class QComboBox;
class QGroupBox;
class QLineEdit;

namespace orvelin::registers::deaths {

class TAddDecesF : public ActEditor {
    Q_OBJECT
public:
    explicit TAddDecesF(QWidget* parent = nullptr);

    QLabel* Label10;  // the heading: "ADAUGARE ACT DE DECES" / "MODIFICARE ACT DE DECES"
    // Registration.
    QLineEdit *MemoryEdit1, *MemoryEdit9, *VolumE, *Nr, *NrInreg;
    TDateEdit* DinData;
    // The deceased.
    TCNPEdit* CNPD;
    QLineEdit *MemoryEdit2, *MemoryEdit4;
    QComboBox* Sex;
    TDateEdit* DataN;  // the birth date (ANUL, LUNA, ZIUA)
    QComboBox *Loc, *ComboBox3, *ComboBox5, *ComboBox7, *ComboBox9, *ComboBox11;
    QLineEdit* MemoryEdit6;  // address, as typed
    // The death.
    TDateEdit* DateTimePicker2;
    QComboBox *ComboBox2, *ComboBox4;
    QLineEdit* MemoryEdit7;  // cause, as typed
    // Identity document, parents, military booklet, birth act.
    QLineEdit *MemoryEdit3, *MemoryEdit5, *MemoryEdit8, *MemoryEdit11, *MemoryEdit13, *MemoryEdit12;
    QComboBox* Livret;
    QLineEdit* ActNr;
    TDateEdit* ActData;

    // Fills the choice lists from the register; once, at the first opening.
    void IncarcaCombo();
    // The new-act defaults.
    void CurataCampurile();
    // Add mode; true when the act was written.
    bool Adaugare();
    // Modify mode over act `crt` (ScanFile set by the caller); true when written.
    bool Modificare(qint64 crt, const ActRecord& act);

    bool openNew() override { return Adaugare(); }
    bool openStored(qint64 crt, const ActRecord& act) override { return Modificare(crt, act); }

private:
    bool combosLoaded_ = false;
};

}  // namespace orvelin::registers::deaths
