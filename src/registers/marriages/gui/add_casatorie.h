// TAddCasatorie: the marriage act editor. The act's register coordinates and the
// conclusion on top, the husband ("SOTUL") and the wife ("SOTIA") side by side,
// the scan panel beside the buttons.
#pragma once

#include "registers/common/gui/act_editor.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace orvelin::registers::marriages {

class TAddCasatorie : public ActEditor {
    Q_OBJECT
public:
    explicit TAddCasatorie(QWidget* parent = nullptr);

    // Act header and the conclusion of the marriage.
    QLineEdit *Volumul, *MemoryEdit1, *MemoryEdit18, *Nr, *Litera, *NrInreg, *InchLoc, *InchJud;
    TDateEdit *DinData, *InchData;
    // Husband.
    TCNPEdit* CNPEdit1;
    QLineEdit *MemoryEdit2, *MemoryEdit4, *MemoryEdit6, *MemoryEdit8, *MemoryEdit11, *MemoryEdit13, *MemoryEdit12,
        *MemoryEdit16, *MActNr;
    TDateEdit *DataNastereSotD, *MActData;
    QComboBox *ComboBox1, *ComboBox3, *ComboBox5, *ComboBox7, *ComboBox9, *ComboBox11;
    // Wife.
    TCNPEdit* CNPEdit2;
    QLineEdit *MemoryEdit3, *MemoryEdit5, *MemoryEdit7, *MemoryEdit9, *MemoryEdit10, *MemoryEdit14, *MemoryEdit15,
        *MemoryEdit17, *FActNr;
    TDateEdit *DataNastereSotieD, *FActData;
    QComboBox *ComboBox2, *ComboBox4, *ComboBox6, *ComboBox8, *ComboBox10, *ComboBox12;

    // The twelve choice lists: the distinct values written so far, once a run.
    void IncarcaComboIni();
    // A new act's values: the office's place, the proposed number and volume,
    // today's dates, the spouses' birth dates empty.
    void CurataCasatorie();
    // New act; true when it was written.
    bool ActCasatorieNou();
    // Act `crt` as stored; true when it was written.
    bool ActCasatorieModificat(qint64 crt, const ActRecord& act);

    bool openNew() override { return ActCasatorieNou(); }
    bool openStored(qint64 crt, const ActRecord& act) override { return ActCasatorieModificat(crt, act); }

private:
    void codeChanged(int spouse);
    void fill(const ActRecord& filled, std::initializer_list<QLineEdit*> edits, std::initializer_list<const char*> fields);
    bool combosLoaded_ = false;
};

}  // namespace orvelin::registers::marriages
