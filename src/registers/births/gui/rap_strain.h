// TRapNStrain: the report of births abroad ("Nasteri in strainatate") — the acts
// of both table sets whose country of birth is not Romania, with the birth
// certificates issued for them, for a period of act dates; exported to a workbook.
#pragma once

#include "registers/births/birth_register.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace orvelin {
class TDateEdit;
}

namespace orvelin::registers::births {

class TRapNStrain : public QDialog {
    Q_OBJECT
public:
    explicit TRapNStrain(QWidget* parent = nullptr);

    TDateEdit* dela;        // "de la"
    TDateEdit* panala;      // "pana la"
    QTableWidget* Grid;     // one row per certificate (an act without one, once)
    QLabel* TotRec;         // "Numar nasteri:"
    QPushButton *ExportB, *InchideB;

    // Opens the report on the last month and shows it modally.
    void RaportNasStrain();
    // Reads the rows of the period in the dates and shows them in the order chosen.
    void ApplyPeriod();
    // A title click: the rows ordered by that column, the selected act kept.
    void SortByColumn(int column);
    // "&Export in Excel": the rows as shown, into the births-abroad workbook.
    void ExportBClick();

    // The rows as shown (the columns of BirthsAbroad).
    const dbase::Rows& rows() const { return rows_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showRows(int current);
    void sortRows();

    dbase::Rows rows_;
    int sortColumn_ = -1;  // grid column of the last title click; -1: volume and number
};

}  // namespace orvelin::registers::births
