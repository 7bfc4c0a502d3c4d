// TAddNastere: the birth act editor. Three columns (child, father, mother) under
// the act header, the identity-document domicile and the guardian below the child.
#pragma once

#include "registers/common/gui/act_editor.h"

class QComboBox;
class QLineEdit;

namespace orvelin::registers::births {

class TAddNastere : public ActEditor {
    Q_OBJECT
public:
    explicit TAddNastere(QWidget* parent = nullptr);

    // Act header.
    QLineEdit *Volum, *Nr, *Litera, *NrInreg, *Edit42, *Edit43, *CCNR, *CCLOC;
    TDateEdit *ActData, *CCDATA;
    // Child.
    TCNPEdit* Edit3;
    QComboBox* ComboBox11;         // sex
    TDateEdit* DateTimePicker1;    // the child's birth date (CANUL, CLUNA, CZIUA)
    QLineEdit *Edit4, *Edit5, *Edit6, *Edit7;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3, *Mentiuni;
    // Father and mother.
    TCNPEdit *Edit8, *Edit19;
    TDateEdit *TDataN, *MDataN;
    QLineEdit *Edit9, *Edit10, *Edit20, *Edit21, *Edit29;
    // Identity-document domicile and guardian.
    QComboBox* ComboBox10;
    QLineEdit *Edit30, *Edit31, *Edit32, *Edit36;
    TCNPEdit* Edit33;
    QLineEdit *Edit34, *Edit35;

    // Add mode: the reset, then the editor; true when the act was written.
    bool Adaugare();
    // Modify mode over act `crt`: the reset, its fields, then the editor.
    bool Modificare(qint64 crt, const ActRecord& act);

    bool openNew() override { return Adaugare(); }
    bool openStored(qint64 crt, const ActRecord& act) override { return Modificare(crt, act); }

    // The reset before every use: the counters' proposal, today, the office's place.
    void CurataCampurile();

private:
    void fillFields(const ActRecord& filled, const QStringList& fields);
};

}  // namespace orvelin::registers::births
