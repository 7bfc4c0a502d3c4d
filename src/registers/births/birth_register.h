// The birth register's own rules: its description and field bindings, the act
// editor's checks, numbering, the bulletin fields an act gives, the search, the
// values of the two extracts and the lists of the register window.
#pragma once

#include "registers/common/papers.h"
#include "registers/common/act_writer.h"
#include "registers/common/checks.h"
#include "registers/common/register_description.h"
#include "registers/common/search.h"
#include "registers/common/stores.h"

#include <QDate>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace orvelin::registers::births {

// Nastere/NastereOld with their certificates and mentions, the two birth bulletins,
// two mention pieces, models "N", scans "NASTERE", counters NR and VOLUM, and the
// act grid "Volum", "Anul", "Nr.", "Lit.", "C.N.P.", "Numele", "Prenumele",
// "Tatal", "Mama" ("Anul" is the act date, shown as its year).
const RegisterDescription& BirthRegister();

// The items of the "inscris in actul de identitate al :" list; CAZ is the index.
inline constexpr int kCazTutore = 3;
extern const QStringList kCazItems;

// A parent whose birth date is unknown: the father without first name and code.
inline QDate UnknownFatherDate() { return QDate(1899, 12, 31); }

// The adjustments the editor makes to the cleaned record before its checks (they
// cannot fail): a father without first name and code gets the 31.12.1899 birth date.
ActRecord PrepareBirthRecord(const ActRecord& clean);

// The child's birth date kept in CANUL, CLUNA, CZIUA: null when they do not form
// a date (the editor then shows its empty state, never today).
QDate ChildBirthDate(const ActRecord& act);
void SetChildBirthDate(ActRecord& act, const QDate& born);

// A parent's birth date as the register shows it: " - " for the placeholder dates
// of an unknown parent (before 18.03.1908, day number 3000) and for none.
QString ParentBirthDateText(const QDate& born);

// What the editor fills while the clerk types, on the record:
// the child's surname into the parents' surnames that are still empty;
void FillParentSurnames(ActRecord& act);
// the identity-document domicile (county, locality, street, number) into the
// parents' domicile fields that are still empty;
void FillParentDomicile(ActRecord& act);
// a changed child code: the sex ("" for a code that does not tell it) and the birth date.
void ApplyChildCode(ActRecord& act);

// The editor's checks in the office's order, each with its field and message; the
// number, the code and a code of someone already dead are looked for again inside
// the write.
const std::vector<EditorCheck>& BirthChecks();

// The register's checks and its shaping of the record; the live-birth and
// stillbirth bulletins follow the act through the writer (the statistics keep them).
RegisterRules BirthRules();
ActWriter BirthWriter();

// The editor's first proposal: volume and number from the counters.
std::pair<qint64, qint64> ProposedVolumeAndNumber();

// ---------------------------------------------------------------- search

struct BirthSearchCriteria {
    QString childName;        // "Numele copilului"
    QString childFirstName;   // "Prenumele copilului"
    QString fatherFirstName;  // "Prenume tata"
    QString motherFirstName;  // "Prenume mama"
    int year = 0;             // "din anul"
    qint64 number = 0;        // "ACTUL" "Nr."
    bool withoutDiacritics = false;  // "Fara diacritice": the names whatever their diacritics and case
};

// The search dialog's result: cancelled, no criterion, or the bound filter.
SearchOutcome BirthSearch(const BirthSearchCriteria& criteria, bool confirmed);

// ---------------------------------------------------------------- extracts


// What the office's settings give the documents.
struct OfficeTexts {
    QString eliberatDe;   // issuer "Eliberat de..."
    QString judet;        // the office's county
    QString ofiter;       // the civil-status officer
    QString codOperator;  // the operator code
};

// The extract dialog's values.
struct ExtractRequest {
    QString nrOut;
    QDate dataIn;
    QDate dataOut;
    QString antet;
    QString catre;
};

// "Romanian" as the reports judge it: trimmed, upper-cased, begins with "ROM".
bool IsRomanian(const QString& text);

TemplateValues BirthExtractValues(const ActRecord& act, const std::vector<Mention>& mentions,
                                  const ExtractRequest& request, const OfficeTexts& office);

TemplateValues BirthMultilingualValues(const ActRecord& act, const std::vector<Mention>& mentions,
                                       const QString& serviciu, const QDate& dataElib,
                                       const QString& codOperator);

// The extract dialog's "&Listeaza": an addressee and an outgoing number above 0.
std::optional<Problem> ExtractRequestProblem(const ExtractRequest& request);

// ---------------------------------------------------------------- lists

struct Period {
    QDate from;
    QDate to;
};

// Births abroad, one row per certificate (an act without certificate once), in both
// sets, within the period of the act date, ordered by volume and numeric act
// number. Columns: VOLUM, NR (number and letter), NRNUM, DINDATA, CNUME, CPRENUME,
// CLOC, CJUD, CTARA, CANUL, CLUNA, CZIUA, CCNP, CERTIFS, CERTIFNR, CERTIFDATA.
dbase::Rows BirthsAbroad(const Period& period);

// Newborns with at least one parent whose citizenship is given and is not Romanian,
// in both sets, by date and number. Columns: NR, DINDATA, CNUMEP, CCNP, TNUMEP,
// TCETAT, MNUMEP, MCETAT.
dbase::Rows ForeignParents(const Period& period);

// Maternity certificates recorded on acts in the period (the archive too when the
// period starts before `currentYear`), by certificate date. Columns: CCNR, CCDATA, CCLOC.
dbase::Rows MaternityCertificates(const Period& period, int currentYear);

}  // namespace orvelin::registers::births
