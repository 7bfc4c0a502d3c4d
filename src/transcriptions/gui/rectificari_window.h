// TRectificari: the rectifications window ("Acte rectificate"): the files under
// a filter panel with their entries below, the file editor TRectifAdd, the entry
// editor TRectifDet, the report of a file and the summary sheet.
#pragma once

#include "transcriptions/gui/record_list_window.h"
#include "transcriptions/rectifications.h"

#include "registers/common/gui/act_editor.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orvelin {
class TDateEdit;
}
namespace orvelin::registers {
class DiacriticsBox;
}

namespace orvelin::transcriptions {

class TSelectRef;

class TRectifAdd : public registers::ActEditor {
    Q_OBJECT
public:
    explicit TRectifAdd(QWidget* parent = nullptr);

    QComboBox *TipAct, *Primaria;
    QLineEdit *Nume, *NrAct, *NrAdr;
    TDateEdit *DinData, *DataAdr;

    // The town halls read again; the names and numbers emptied, the dates today
    // (the kind stays).
    void CurataCampurile();
    // Shows the editor under `caption`; true when the file was written.
    bool Deschide(const QString& caption);
    // "Adaugare Act rectificat" emptied; "Modificare Act" with the stored file.
    bool openNew() override;
    bool openStored(qint64 crt, const registers::ActRecord& file) override;
};

class TRectifDet : public registers::ActEditor {
    Q_OBJECT
public:
    explicit TRectifDet(QWidget* parent = nullptr);

    QComboBox* Rubrica;
    QLineEdit *Gresit, *Corect;

    bool Deschide(const QString& caption);
    // "Adaugare rectificare" emptied; "Modificare Rectificare" with the stored entry.
    bool openNew() override;
    bool openStored(qint64 nrr, const registers::ActRecord& entry) override;

private:
    std::vector<registers::EditorCheck> checks_;
};

class TRectificari : public RecordListWindow {
    Q_OBJECT
public:
    explicit TRectificari(TSelectRef* report, QWidget* parent = nullptr);

    TRectifAdd* fileEditor() const { return fileEditor_; }
    TRectifDet* entryEditor() const { return entryEditor_; }

    // Filter panel " Afiseaza rectificarile cu ".
    QComboBox* TipAct;
    QLineEdit* Nume;
    registers::DiacriticsBox* FaraDiacritice;  // "Fara diacritice"
    QComboBox* Primaria;
    QLineEdit* NrAct;
    QCheckBox* CheckBox1;
    TDateEdit* DinData;

    QTableWidget* SMDBGrid2;  // the entries of the file
    QPushButton *AddActB, *EditActB, *DelActB, *FinalizatB, *InLucruB;
    QPushButton *AddRectB, *EditRectB, *DelRectB, *ReferatB, *CentralizatorB;
    QPushButton* RectifArh;  // "ACT SCANAT: Arata !"
    QString ScanPath;

    void RectificariShow();
    void ApplyFilter();

    void AddActBClick();
    void EditActBClick();
    void DelActBClick();
    void SetStatutClick(const QString& state);
    void AddRectBClick();
    void EditRectBClick();
    void DelRectBClick();
    void ReferatBClick();
    void CentralizatorBClick();

    const std::vector<Entry>& entries() const { return entries_; }

protected:
    Filter currentFilter() const override;
    void rowChanged() override;

private:
    void showEntries(std::optional<qint64> nrr);
    const Entry* selectedEntry() const;

    TRectifAdd* fileEditor_;
    TRectifDet* entryEditor_;
    TSelectRef* report_;
    std::vector<Entry> entries_;
    bool filtering_ = false;
};

}  // namespace orvelin::transcriptions
