/*
 * Holds each register's certificate dialog texts, checks a typed series and number, and renders an
 * act as a one-row result. Each *CertificateTexts function builds its object on the first call and
 * returns a reference to that same static afterward. CertificateEntryProblem reads only the
 * missing-value messages and the numberAtLeastOne flag from the texts it is given.
 */
#include "registers/common/certificates.h"

#include "core/services.h"

namespace orvelin::registers {

QString CertificateTexts::deleteText(const Certificate& c) const {
    // The number first: a series is letters only and never holds "%2".
    return QString(deleteQuestion).replace(QLatin1String("%2"), QString::number(c.number)).replace(QLatin1String("%1"), c.series);
}

const CertificateTexts& BirthCertificateTexts() {
    static const CertificateTexts t = [] {
        CertificateTexts t;
        t.caption = QStringLiteral("Adaugare Certificat de Nastere");
        t.dateLabel = QStringLiteral("Data");
        t.seriesLabel = QStringLiteral("Seria");
        t.numberLabel = QStringLiteral("Numarul");
        t.numberControl = QStringLiteral("Edit2");
        t.missingNumber = QStringLiteral("Lipseste Numarul!");
        t.deleteTitle = QStringLiteral("Stergere certificat");
        t.deleteQuestion = QStringLiteral("Sterg Certificatul de Nastere seria %1 nr.%2?");
        return t;
    }();
    return t;
}

const CertificateTexts& MarriageCertificateTexts() {
    static const CertificateTexts t = [] {
        CertificateTexts t;
        t.caption = QStringLiteral("Adaugare Certificat de Casatorie");
        t.dateLabel = QStringLiteral("Certificat din data");
        t.seriesLabel = QStringLiteral("Seria");
        t.numberLabel = QStringLiteral("Numarul");
        t.numberControl = QStringLiteral("Edit2");
        t.missingNumber = QStringLiteral("Lipseste Numărul!");
        t.deleteTitle = QStringLiteral("Stergere Certificat");
        // This question holds neither placeholder, so deleteText returns it unchanged.
        t.deleteQuestion = QStringLiteral("\rStergeti certificatul selectat?");
        return t;
    }();
    return t;
}

const CertificateTexts& DeathCertificateTexts() {
    static const CertificateTexts t = [] {
        CertificateTexts t;
        t.caption = QStringLiteral("Adaugare Certificat de Deces");
        t.dateLabel = QStringLiteral("Din data");
        t.seriesLabel = QStringLiteral("seria");
        t.numberLabel = QStringLiteral("numarul");
        t.numberControl = QStringLiteral("NumericEdit1");
        t.missingNumber = QStringLiteral("Nu ati scris Numarul!");
        // Makes CertificateEntryProblem treat a number below 1 as missing.
        t.numberAtLeastOne = true;
        t.staysOnTop = true;
        t.deleteTitle = QStringLiteral("Stergere certificat");
        t.deleteQuestion = QStringLiteral("Stergeti Certificatul?");
        return t;
    }();
    return t;
}

std::optional<Problem> CertificateEntryProblem(const CertificateTexts& t, const QString& series,
                                               const QString& number) {
    // The series is checked first, so a form missing both values reports only the series.
    if (CleanText(series).isEmpty()) return Problem{QStringLiteral("CERTIFS"), t.missingSeries};
    const QString n = CleanText(number);
    // For deaths, "0" and any text that does not parse (toLongLong gives 0) count as missing.
    // Other registers accept any non-empty number.
    const bool missing = t.numberAtLeastOne ? n.toLongLong() < 1 : n.isEmpty();
    if (missing) return Problem{QStringLiteral("CERTIFNR"), t.missingNumber};
    return std::nullopt;
}

dbase::Rows ActRow(const std::vector<FieldBinding>& bindings, qint64 crt, const std::optional<ActRecord>& act) {
    dbase::Rows rows;
    // The columns are filled even without an act, so a caller always gets the column names, with
    // zero rows when there is no act.
    rows.columns.push_back("CRT");
    for (const auto& b : bindings) rows.columns.push_back(b.field.toStdString());
    if (!act) return rows;
    // Values follow the same order as the columns: CRT first, then each binding in turn.
    std::vector<dbase::Value> row{dbase::Value(std::int64_t(crt))};
    for (const auto& b : bindings) row.push_back(BoundValue(b, *act));
    rows.rows.push_back(std::move(row));
    return rows;
}

}  // namespace orvelin::registers
