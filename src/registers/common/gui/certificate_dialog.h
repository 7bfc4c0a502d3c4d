// The certificate dialog of the three registers: the date of issue, the series
// and the number of the blank form. The registers differ in texts and in the
// number control only, so each one is a configuration of CertificateDialog.
#pragma once

#include "registers/common/certificates.h"

#include <QDate>
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orvelin {
class TDateEdit;
class TNumericEdit;
}  // namespace orvelin

namespace orvelin::registers {

class CertificateDialog : public QDialog {
    Q_OBJECT
public:
    CertificateDialog(const CertificateTexts& texts, QWidget* parent = nullptr);

    TDateEdit* DataC;        // date of issue
    QLineEdit* Edit1;        // series, capitals, at most 5
    QLineEdit* NumberEdit;   // number, digits only, at most 10 ("Edit2" or "NumericEdit1")
    QPushButton* AdaugaB;    // "&Adauga"
    QPushButton* RenuntB;    // "&Renunt"

    const CertificateTexts& texts() const { return texts_; }

    // Series and number empty, date today; shows the dialog; true when the clerk
    // confirmed a certificate, whose values are then series(), number(), date().
    bool Adaugare();
    void CurataCampurile();

    // "&Adauga": the date, the series, the number; the first problem shows on its
    // control and the dialog stays open.
    void AdaugaBClick();

    QString series() const;
    qint64 number() const;
    QDate date() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    const CertificateTexts& texts_;
    bool accepted_ = false;
};

// TForm32: the birth certificate dialog.
class TForm32 : public CertificateDialog {
    Q_OBJECT
public:
    explicit TForm32(QWidget* parent = nullptr);
    QLineEdit* Edit2;  // the number
};

class TAddCertifCasF : public CertificateDialog {
    Q_OBJECT
public:
    explicit TAddCertifCasF(QWidget* parent = nullptr);
    QLineEdit* Edit2;       // the number
    QPushButton* MemoBut;   // "&Adauga"
    bool AskCertificate() { return Adaugare(); }
};

class TAddCertDec : public CertificateDialog {
    Q_OBJECT
public:
    explicit TAddCertDec(QWidget* parent = nullptr);
    TNumericEdit* NumericEdit1;  // the number
};

}  // namespace orvelin::registers
