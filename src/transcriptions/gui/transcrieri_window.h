// TTranscrF: the transcriptions register window ("Transcrieri"): the requests
// under a filter panel, their add, modify and delete, their states, the address
// letter and the summary sheet.
#pragma once

#include "transcriptions/gui/record_list_window.h"
#include "transcriptions/transcriptions.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace orvelin {
class TDateEdit;
}
namespace orvelin::registers {
class DiacriticsBox;
}

namespace orvelin::transcriptions {

class TForm36;
class TSelectRef;

class TTranscrF : public RecordListWindow {
    Q_OBJECT
public:
    // `report` is the summaries' dialog, shared with the rectifications window.
    explicit TTranscrF(TSelectRef* report, QWidget* parent = nullptr);

    TForm36* editor() const { return editor_; }

    // Filter panel "  Afiseaza transcrierile cu  ".
    QComboBox* ComboBox1;  // "TIP"
    QComboBox* Nume_P;     // "Nume si Prenume"
    registers::DiacriticsBox* FaraDiacritice;  // "Fara diacritice"
    QComboBox* ElibDe;     // "Eliberat de autoritatile"
    QLineEdit* Edit2;      // "Numar adresa"
    QCheckBox* CheckBox1;  // "Indiferent"
    TDateEdit* Data1;      // "Din data"
    QPushButton* BitBtn1;  // "Afiseaza tot"

    QPushButton *AddB, *EditB, *DelB;
    QPushButton *AprobatB, *RespinsB, *LucruB;
    QComboBox* ModelNr;  // "Modelul de adresa utilizat"
    QPushButton *AdresaB, *CentralizatorB;
    QPushButton* TransArh;  // "ACT SCANAT: Arata !"
    QString ScanPath;

    // The window from the toolbar: the filter lists read again, the list opened.
    void TranscrieriShow();
    // Reads the lists of the filter combos from the table.
    void IncarcaFiltre();

    void AddBClick();
    void EditBClick();
    void DelBClick();
    void SetAprobatClick(const QString& state);
    void AdresaBClick();
    void CentralizatorBClick();
    // The filter from the panel, at once; "Afiseaza tot" resets the panel.
    void ApplyFilter();
    void AfiseazaTot();

protected:
    Filter currentFilter() const override;
    void rowChanged() override;

private:
    TForm36* editor_;
    TSelectRef* report_;
    bool filtering_ = false;
};

}  // namespace orvelin::transcriptions
