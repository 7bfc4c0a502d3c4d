// The certificates recorded against an act, as the three registers differ in
// them: the texts of the certificate dialog and of the delete confirmation, the
// dialog's checks, and the selected act as one row for the certificate printers.
#pragma once

#include "registers/common/checks.h"
#include "registers/common/stores.h"

#include "dbase/sql.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvelin::registers {

struct CertificateTexts {
    QString caption;       // "Adaugare Certificat de Nastere"
    QString dateLabel;     // "Data"
    QString seriesLabel;   // "Seria"
    QString numberLabel;   // "Numarul"
    QString numberControl; // the number control's name: "Edit2", or "NumericEdit1" for deaths
    QString missingSeries = QStringLiteral("Lipseste Seria!");
    QString missingNumber; // "Lipseste Numarul!"
    // Deaths take the number in a numeric edit: a 0 there is no number.
    bool numberAtLeastOne = false;
    bool staysOnTop = false;
    QString deleteTitle;   // "Stergere certificat"
    // The confirmation before a certificate row goes; "%1" stands for the
    // series and "%2" for the number where the register names them.
    QString deleteQuestion;

    QString deleteText(const Certificate& c) const;
};

const CertificateTexts& BirthCertificateTexts();
const CertificateTexts& MarriageCertificateTexts();
const CertificateTexts& DeathCertificateTexts();

// The dialog's "&Adauga": the series first, then the number. The problem names
// CERTIFS or CERTIFNR, whose control gets the balloon.
std::optional<Problem> CertificateEntryProblem(const CertificateTexts& texts, const QString& series,
                                               const QString& number);

// The act as a one-row result over its bound fields and CRT, as the certificate
// printers read an act's row; no row when there is no act.
dbase::Rows ActRow(const std::vector<FieldBinding>& bindings, qint64 crt, const std::optional<ActRecord>& act);

}  // namespace orvelin::registers
