// The births' communications to the population records service: the list of the
// births of a period with its summary sheet, and the dialog that prints their
// communications.
#pragma once

#include "registers/births/birth_communications.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orvelin {
class TListare;
enum class ActParity;
}  // namespace orvelin

namespace orvelin::registers::births {

class TForm35;

// TForm25: the list of the births of a period whose communications go to the
// population records service ("Comunicari de Nastere").
class TForm25 : public QDialog {
    Q_OBJECT
public:
    explicit TForm25(QWidget* parent = nullptr);
    ~TForm25() override;

    QLabel* TotalNr;          // the row count, beside "total inregistrari"
    QTableWidget* DBGrid1;    // the births of the period
    QPushButton* SBut1;       // "Centralizator Comunicari"
    QPushButton* SBut2;       // "Listeaza Comunicari"
    QPushButton* InchideB;    // "&Inchide"
    TForm35* Form35;          // the print dialog

    // The print window the communications go to (the program's one).
    void setListare(TListare* listare) { listare_ = listare; }

    // Remembers the period, lists its births and shows the window modally; the
    // list is let go on return.
    void ArataComunicari(const QDate& from, const QDate& to);
    // Lists the births of the period without showing the window.
    void LoadList(const QDate& from, const QDate& to);
    const CommunicationList& list() const { return list_; }

    // "Centralizator Comunicari": the summary sheet of the list.
    void SBut1Click();
    // "Listeaza Comunicari": the print dialog, reset to the whole list, first page,
    // ascending, every act number.
    void SBut2Click();

    // Prints the communications of the list positions in `order` (from 1), with a
    // progress window; the list is locked meanwhile and stands again on the row it
    // stood on before, also when the printing fails half-way.
    void PrintCommunications(const std::vector<int>& order, int pageChoice, ActParity parity, bool preview);

private:
    void fillGrid();
    TListare& listare();

    CommunicationList list_;
    TListare* listare_ = nullptr;
    std::unique_ptr<TListare> ownListare_;
};

// TForm35: the print dialog of the communications ("Listare Comunicari").
class TForm35 : public QDialog {
    Q_OBJECT
public:
    explicit TForm35(QWidget* parent = nullptr);

    QLabel* TotalCom;        // the number of rows, after "Total Comunicari:"
    QLineEdit* Pag1;         // "incepand de la"
    QLineEdit* Pag2;         // "terminand cu"
    QComboBox* Ordine;       // "in ordine": "crescatoare", "descrescatoare"
    QComboBox* NrAct;        // "avand nr.act": "indiferent", "par", "impar"
    QCheckBox* ArataPag;     // "Arata pagina inainte de listare"
    QComboBox* ComboBox1;    // "Listeaza pagina": "1", "2", "ambele (Duplex)"
    QPushButton* ListB;      // "Listeaza Comunicarile"
    QPushButton* RenuntB;    // "&Renunt"

    // Who prints a range the dialog accepted: the list positions in print order,
    // the page choice (1, 2, 3 = both), the act-number filter and the preview flag.
    std::function<void(const std::vector<int>&, int, ActParity, bool)> print;

    // The list has `count` rows: the total shown and the range checked against it.
    void setCount(int count);
    // "Listeaza Comunicarile": a range that does not fit the list is refused with a
    // balloon on Pag1 and nothing is printed.
    void ListBClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    int count_ = 0;
};

}  // namespace orvelin::registers::births
