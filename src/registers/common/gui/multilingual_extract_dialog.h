// TExtrasM: the dialog before a multilingual extract, for births, marriages and
// deaths alike (each passes its own title): the issuing civil-status service, the
// issue date and whether to preview instead of printing. The service and the
// preview choice are remembered for the next extract, of whatever register.
#pragma once

#include <QDate>
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvelin {
class TDateEdit;
}

namespace orvelin::registers {

class TExtrasM : public QDialog {
    Q_OBJECT
public:
    explicit TExtrasM(QWidget* parent = nullptr);

    QLabel* TitluF;             // the caller's title
    QLineEdit* Serviciu;        // "Servicul de stare civila al"
    TDateEdit* DataElib;        // "Data eliberarii"
    QCheckBox* PreviewCheck;    // "Arata formularul inainte de listare"
    QPushButton *ListeazaB, *RenuntB;

    // Proposes the service remembered last (the office's administrative unit the
    // first time), today's date and the remembered preview choice; shows the dialog
    // under `title`. True when the clerk chose "&Listeaza"; the service and the
    // preview choice are then remembered.
    bool AlegeExtrasMultilingv(const QString& title);

    QString serviciu() const;
    QDate dataEliberarii() const;
    bool preview() const;

    void ListeazaBClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool accepted_ = false;
};

}  // namespace orvelin::registers
