// The death register's own rules: its description and field bindings, the act
// editor's checks, numbering and counters, the bulletin fields an act gives, the
// search, the certificate, the burial certificate's number, the extracts' values
// and the death-related lists (identity documents, military booklets, succession
// annexes).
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
#include <optional>
#include <utility>
#include <vector>

namespace orvelin::registers::deaths {

// Decese with CDEC and MentD, the StatDec bulletin, two mention pieces, models
// "D", scans "DECES", counters INDEX/NRDECES and VARDEC/VOLUM, and the act grid
// "Volum", "Anul", "Nr.", "Data", "Numele", "Prenumele".
const RegisterDescription& DeathRegister();

// The sex items of the editor's list.
extern const QStringList kSexItems;  // "MASCULIN", "FEMININ"
// The single item of the military booklet combo.
inline const QString kLivretNeprezentat = QStringLiteral("NU A PREZENTAT");

// ---------------------------------------------------------------- editor

// The deceased's birth date kept in ANUL, LUNA, ZIUA: null when they do not form
// a date (the editor then shows today, as the office's editor always did).
QDate DeathBirthDate(const ActRecord& act);
void SetDeathBirthDate(ActRecord& act, const QDate& born);

// The birth act date as the register shows it: " - " for none (the date edit's
// empty state, day numbers below 10 included), else "dd.MM.yyyy".
QString BirthActDateText(const QDate& date);

// A changed personal code: the sex ("" when the code does not tell it, e.g. a
// first digit 3 or 4) and, when the code encodes one, the birth date.
void ApplyDeathCode(ActRecord& act);
// Leaving the father's surname: copied into the mother's surname when that is empty.
void FillMotherSurname(ActRecord& act);

// The new-act defaults: volume, number and registration number from their
// counters, the office's place of registration, today for the act, death and
// birth dates, the birth act date empty, everything else empty.
ActRecord NewDeathAct(const QString& officeLocality, const QString& officeCounty, const QDate& today);

// The editor's checks in the office's order, each with its field and message; the
// number in its volume and year and the personal code in the whole register are
// looked for again inside the write.
const std::vector<EditorCheck>& DeathChecks();

// The register's checks, the bulletin that follows a modified act and the
// counters: after every save NRDECES becomes the number plus one and VARDEC/VOLUM
// the volume; after a new act DecNrInreg moves by one.
RegisterRules DeathRules();
ActWriter DeathWriter();

// The editor's first proposal: volume, number and registration number.
struct DeathProposal {
    qint64 volume = 0, number = 0, registration = 0;
};
DeathProposal ProposedDeathNumbers();

// ---------------------------------------------------------------- search

struct DeathSearchCriteria {
    qint64 number = 0;  // "ACTUL" "Nr."
    int year = 0;       // "din anul"
    QString name;       // "Nume"
    QString firstName;  // "Prenume"
    bool withoutDiacritics = false;  // "Fara diacritice": the names whatever their diacritics and case
};

SearchOutcome DeathSearch(const DeathSearchCriteria& criteria, bool confirmed);

// ---------------------------------------------------------------- extracts


struct OfficeTexts {
    QString eliberatDe, judet, localitate, uat, ofiter, codOperator;
};

// The extract dialog: its proposal from the counter and the last recipient, its
// "&Listeaza" check, and the counter moved once the extract exists.
struct ExtractRequest {
    qint64 number = 0;
    QString catre;
};
ExtractRequest ProposedExtract();
std::optional<Problem> ExtractRequestProblem(const ExtractRequest& request);
void ExtractWritten(const ExtractRequest& request);

TemplateValues DeathExtractValues(const ActRecord& act, const std::vector<Mention>& mentions,
                                  const ExtractRequest& request, const QDate& today, const OfficeTexts& office);
// "Listare Extras": the extract beside the program (ExtDec<n>.rtf); the extract
// number moves only once the document exists.
Paper WriteDeathExtract(const ActRecord& act, const std::vector<Mention>& mentions, const ExtractRequest& request,
                        const QDate& today, const OfficeTexts& office);

TemplateValues DeathMultilingualValues(const ActRecord& act, const QString& serviciu, const QDate& dataElib,
                                       const QString& codOperator);

// ---------------------------------------------------------------- burial certificate

// What the number dialog opens with.
struct BurialProposal {
    bool autoNumber = false;  // "CONST"/"AutoNum" is "DA"
    qint64 number = 0;        // the counter DecAutoNr with "Auto", else the act's NRINREG
    QDate date;               // the act's date
};
BurialProposal ProposedBurialNumber(const ActRecord& act);

// The number dialog's "&Listeaza".
std::optional<Problem> BurialNumberProblem(qint64 number);

struct BurialChoice {
    bool autoNumber = false;
    qint64 proposed = 0;  // what the dialog showed
    qint64 number = 0;    // what the clerk accepted
    QDate date;
};

struct BurialResult {
    bool written = false;
    qint64 number = 0;
    // The message and its title when no document was made; with "Auto", when the
    // counter no longer holds the proposal, `retry` carries the number to propose.
    QString title, message;
    std::optional<qint64> retry;
};

// The template of the burial certificate, AppDir/Anexe/inhumare.rtf.
QString BurialTemplatePath();

TemplateValues BurialValues(const ActRecord& act, qint64 number, const QDate& date, const QString& eliberatDe);

// The burial certificate's document beside the program (AdvInh<n>.rtf).
Paper WriteBurialDocument(const TemplateValues& values);

// Issues the burial certificate: a missing template is told first and moves
// nothing. With "Auto" the number is taken under the ini lock and kept only when
// the counter still holds the proposal; `writeDocument` runs while the lock is held
// and the counter becomes the number plus one only when it returns true. Without
// "Auto" no counter moves. AutoNum keeps the clerk's choice once a document exists.
BurialResult IssueBurialCertificate(const ActRecord& act, const BurialChoice& choice, const QString& eliberatDe,
                                    const std::function<bool(const TemplateValues&)>& writeDocument);

// ---------------------------------------------------------------- lists

struct Period {
    QDate from;
    QDate to;
};

// "Borderou Buletine": "Interval de timp incorect!" on DataA1 for a start after the end.
std::optional<Problem> IdentityListProblem(const Period& period);

// The item that stands for any county or locality.
inline const QString kIndiferent = QStringLiteral(" * indiferent *");

// One row per act of the period and each of its certificates (an act without one
// gives one row with an empty CERTIF), optionally of one domicile county and
// locality (kIndiferent or empty: any), by NR and DECDATA. Columns: NUME_P, CNP,
// BI, NR, DINDATA, DECDATA, DOMICIL, CERTIF, CAUZA. DOMICIL joins the non-empty
// parts of the address, locality and county, never cut.
dbase::Rows IdentityDocumentList(const Period& period, const QString& county, const QString& locality);
// The list into the data folder's BordCI.xlsx: `numar` the list's number (blank:
// dots to write it by hand), dated `today`.
Paper WriteIdentityDocumentList(const Period& period, const QString& county, const QString& locality,
                                const QString& numar, const QDate& today, const OfficeTexts& office);

// "Borderou Livrete": the proposal and the acceptance of the list's number and recipient.
struct BookletRequest {
    QString nrTab;
    QDate dataTab;
    QString catre;
    Period period;
};
BookletRequest ProposedBookletRequest(const QDate& today);
std::optional<Problem> BookletRequestProblem(const BookletRequest& request);
void BookletRequestAccepted(const BookletRequest& request);

struct BookletRow {
    QString nume;      // NUME TPRENUME PRENUME, cleaned
    QString cnp;
    QString decData;   // "dd.MM.yyyy"
    QString act;       // NR/DINDATA
    QString livret;
    QString domLoc;
};

struct BookletList {
    std::vector<BookletRow> rows;
    int withoutDates = 0;  // acts left out because their birth or death date is not valid
};

// Men (any sex but "feminin", whatever its letter case) of Romanian citizenship
// who died after their 18th and before their 60th birthday, acts dated in the
// period, by name.
BookletList MilitaryBooklets(const Period& period);
// The sheet's markers and their texts.
TemplateValues BookletMarkers(const BookletRequest& request, const OfficeTexts& office);
// The list on the sheet the program carries; the note tells how many acts were
// left out for want of a valid birth or death date.
Paper WriteMilitaryBookletList(const BookletRequest& request, const OfficeTexts& office);

// "Proceduri succesorale": the dialog's proposal for the current act (or none),
// its "&Am ales" check, and the acts of the period and number range (0/0: all).
struct AnnexRequest {
    Period period;
    qint64 nr0 = 0, nr1 = 0;
};
AnnexRequest ProposedAnnex(const std::optional<ActRecord>& current, const QDate& today);
std::optional<Problem> AnnexRequestProblem(const AnnexRequest& request);
std::vector<ActRecord> AnnexActs(const AnnexRequest& request);
TemplateValues AnnexValues(const ActRecord& act, const OfficeTexts& office);
// "\rNu exista nici un act in perioada specificata!" under the title "Listare " + annex.
QString AnnexEmptyMessage();
// The succession annex `annex` ("Anexa23", "Anexa24") of the acts of the request,
// one page each, beside the program (AnxSuc<n>.rtf); `step` once per act.
Paper WriteSuccessionAnnex(const QString& annex, const AnnexRequest& request, const OfficeTexts& office,
                           const std::function<void(int done, int total)>& step = {});

}  // namespace orvelin::registers::deaths
