// The dialogs of the statistics window: the recent acts without a bulletin
// (TSelectNasF for births, live or stillborn; TSelectCasF; TSelectDecF) and the
// options of a printing run, TSelStatF ("Listare Buletine Statistice").
#pragma once

#include "statistics/kinds.h"
#include "statistics/printing.h"
#include "statistics/row.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orvelin::statistics {

// The acts registered in the last two months that still lack a bulletin of the
// kind; the clerk narrows the list by number and name and picks one.
class TSelectActF : public QDialog {
    Q_OBJECT
public:
    QLabel* Titlu = nullptr;            // "Selectati un Act de ..."
    QLineEdit* NRE = nullptr;           // "Numar act"
    QLineEdit* NumeE = nullptr;         // "Numele" / "Nume sot sau sotie"
    QTableWidget* SMDBGrid1 = nullptr;
    QPushButton* OKBut = nullptr;       // "&Am ales"
    QPushButton* CancelBut = nullptr;   // "&Renunt"

    // The CRT of the act the list stands on (nothing for an empty list).
    std::optional<qint64> currentCrt() const;
    // Sorts by a column, keeping the act (a list of one row stays as it is).
    void sortBy(int column);

protected:
    TSelectActF(const QString& name, QWidget* parent);
    // Shows the dialog for `kind`: boxes emptied, list on its last act. The chosen
    // act's CRT, or nothing when the clerk gave up.
    std::optional<qint64> choose(Kind kind);
    void keyPressEvent(QKeyEvent* e) override;

private:
    void reload(std::optional<qint64> keep);
    Kind kind_ = Kind::LiveBirth;
    QString order_ = QStringLiteral("DINDATA, NR");
    std::vector<Row> rows_;
    bool chosen_ = false;
};

// Births: live births (acts with a personal code) or stillbirths (without).
class TSelectNasF : public TSelectActF {
    Q_OBJECT
public:
    explicit TSelectNasF(QWidget* parent = nullptr);
    std::optional<qint64> Alege(bool liveBirth) { return choose(liveBirth ? Kind::LiveBirth : Kind::Stillbirth); }
};

class TSelectCasF : public TSelectActF {
    Q_OBJECT
public:
    explicit TSelectCasF(QWidget* parent = nullptr);
    std::optional<qint64> Alege() { return choose(Kind::Marriage); }
};

class TSelectDecF : public TSelectActF {
    Q_OBJECT
public:
    explicit TSelectDecF(QWidget* parent = nullptr);
    std::optional<qint64> Alege() { return choose(Kind::Death); }
};

// TSelStatF: the options of a printing run of bulletins; the list choices are kept
// in the shared settings (CONST/STATPAGALES, CONST/STATORDINE).
class TSelStatF : public QDialog {
    Q_OBJECT
public:
    explicit TSelStatF(QWidget* parent = nullptr);

    QLineEdit* Pag1 = nullptr;       // "incepand de la Nr."
    QLineEdit* Pag2 = nullptr;       // "terminand cu Nr."
    QComboBox* PagAles = nullptr;    // "Listeaza pagina": "1", "2", "duplex"
    QComboBox* Ordine = nullptr;     // "Aranjare in ordine"
    QPushButton* ListBut = nullptr;  // "&Listeaza"
    QPushButton* CancelBut = nullptr;

    // Shows the dialog; the options chosen, or nothing when the clerk gave up.
    std::optional<PrintRequest> Alege();

    // "&Listeaza": the numbers rewritten as numbers, a start after the end refused.
    void ListButClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool accepted_ = false;
};

}  // namespace orvelin::statistics
