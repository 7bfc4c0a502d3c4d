// TPerComF: the period dialog of the lists and communications ("Incepand cu" ...
// "pana la data"); it keeps the last chosen dates between uses.
#pragma once

#include <QDate>
#include <QDialog>

class QLabel;
class QPushButton;

namespace orvelin {
class TDateEdit;
}

namespace orvelin::registers {

class TPerComF : public QDialog {
    Q_OBJECT
public:
    explicit TPerComF(QWidget* parent = nullptr);

    QLabel* TitluL;        // the heading the caller passes
    TDateEdit* DeLa;       // "Incepand cu"
    TDateEdit* PanaLa;     // "pana la data"
    QPushButton* AlesB;    // "&Am ales"
    QPushButton* RenuntB;  // "&Renunt"

    // Shows the dialog under `title`; true when the clerk chose a period, which
    // the caller then reads from from() and to().
    bool AlegePerioada(const QString& title);
    QDate from() const;
    QDate to() const;

    // "&Am ales": a start after the end is refused with a balloon on DeLa.
    void AlesBClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool accepted_ = false;
};

}  // namespace orvelin::registers
