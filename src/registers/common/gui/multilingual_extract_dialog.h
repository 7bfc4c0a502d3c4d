// TExtrasM: the dialog before a multilingual extract, for births, marriages and
// deaths alike (each passes its own title): the issuing civil-status service, the
// issue date and whether to preview instead of printing. The service and the
// preview choice are remembered for the next extract, of whatever register.
#pragma once

#include <QDate>
#include <QDialog>

#include "registers/common/papers.h"

#include <functional>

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

    // The whole extract: the template `file` of the data folder (a missing one is
    // told under `messageTitle` before the clerk types anything), the dialog under
    // `title`, the register's values from the service and the issue date, the
    // document under the first free name of `stem` in the program folder, then
    // previewed or printed as the clerk chose. True when a document was made.
    bool ListeazaExtras(const QString& title, const QString& messageTitle, const QString& file, const QString& stem,
                        const std::function<TemplateValues(const QString& serviciu, const QDate& dataElib)>& values);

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
