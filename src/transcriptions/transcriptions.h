// The transcriptions register: one request (file) per foreign certificate to be
// transcribed, in Transcrieri.dbf, with its state, its scan, the address letter
// sent about it and the summary sheet of a period.
#pragma once

#include "registers/common/papers.h"
#include "registers/common/register_description.h"
#include "registers/common/stores.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvelin::transcriptions {

using registers::ActRecord;

// The table, its fields as the editor binds them (each with its width), the grid's
// columns and the scan word. Rows are named by TRID.
const registers::RegisterDescription& TranscriptionRegister();

// States of a request.
inline const QString kLucru = QStringLiteral("LUCRU");
inline const QString kAprobat = QStringLiteral("APROBAT");
inline const QString kRespins = QStringLiteral("RESPINS");

// Kinds of certificate.
const QStringList& CertificateKinds();  // "NASTERE" ... "MENTIUNE"
inline const QString kIndiferent = QStringLiteral("INDIFERENT");

// The filter panel " Afiseaza transcrierile cu ". Empty texts set no term.
struct TranscriptionFilter {
    QString tip;       // a kind, or "INDIFERENT"
    QString nume;      // a person chosen from the list
    QString elibDe;    // an authority, or "INDIFERENT"
    QString adrNr;     // beginning of the address number
    std::optional<QDate> adrData;
    bool withoutDiacritics = false;  // "Fara diacritice": the person whatever the diacritics and case
    // Bound terms: equality on kind, person and authority, a prefix on the address
    // number (a typed "%" or "_" matches itself), the address date.
    Filter build() const;
};

// What a write did: the request written (TRID), or why not.
struct Outcome {
    bool saved = false;
    qint64 id = 0;
    QString error;
};

// Adds a request in state "LUCRU" with its scan (when `scanFile` is not empty),
// all in one transaction; TRID from its counter, never one the table holds.
// The scan register "TRANSCRIERE" must be open.
Outcome AddTranscription(const ActRecord& request, const QString& scanFile);
// Rewrites the request's fields (not its state) and, when `scanFile` is given,
// its scan ("" removes it), in one transaction.
Outcome ModifyTranscription(qint64 trid, const ActRecord& request, const std::optional<QString>& scanFile);
// Deletes the request and its scan's row in one transaction; the stored file
// goes once the tables are written.
Outcome DeleteTranscription(qint64 trid);
// Sets the state; false when it already was that state (nothing is written).
bool SetAprobat(qint64 trid, const QString& state);
// The request's state, "" when it is gone.
QString StateOf(qint64 trid);

// The applicant's address from his requests of the last 12 months before
// `today` (the latest one first); nothing when he has none.
struct ApplicantAddress {
    QString loc, str, nr, bl, sc, et;
};
std::optional<ApplicantAddress> FindApplicant(const QString& name, const QDate& today);
// The applicants of the requests dated in the last 12 months before `today`.
Filter RecentApplicants(const QDate& today);

// ---------------------------------------------------------------- address letter

// The models: "MODELUL 1" AdresaT.rtf, "MODELUL 2" AdresaT2.rtf.
QString LetterModelFile(int model);
// Why a letter cannot be written for a request in `state`: "Transcrierea este
// deja APROBATA!" for a finished one; nothing for a request in work.
std::optional<QString> LetterRefusal(const QString& state);
// [JUDET], then "[" + column + "]" for every column of the request's row, dates
// as dd.MM.yyyy; nothing when the request is gone.
std::optional<registers::TemplateValues> LetterValues(qint64 trid, const QString& judet);

// ---------------------------------------------------------------- summary

// The states of the report dialog; the first means any.
const QStringList& ReportStates();  // "* INDIFERENT *", "APROBAT", "RESPINS", "LUCRU"
// The requests dated in the period, in `state` unless it is the first item.
dbase::Rows SummaryRows(const QDate& from, const QDate& to, const QString& state);
// "#CONSILIU", "#CENTRALIZATOR" (`heading` followed by `stateWord`, when there
// is one) and "#PERIOADA" with their values; the rectifications' summary too.
std::vector<std::pair<QString, QString>> SummaryMarkers(const QString& uat, const QString& heading,
                                                        const QString& stateWord, const QDate& from, const QDate& to);
// The heading's word for a state: "APROBATE", "RESPINSE", "IN LUCRU"; "" for any.
QString SummaryStateWord(const QString& state);
inline const QString kSummaryTemplate = QStringLiteral("CenTrans.xlsx");

}  // namespace orvelin::transcriptions
