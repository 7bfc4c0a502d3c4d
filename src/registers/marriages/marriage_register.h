// The marriage register's own rules: its description and field bindings (husband
// "M", wife "F"), the act editor's checks, numbering, the bulletin fields a modified
// act gives, the search, the certificate's mention text, the values of the extracts,
// the publication and the annex 55 papers, and the register's lists.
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

namespace orvelin::registers::marriages {

// Casatorie with CCAS and MentC (three mention pieces), the StatCas bulletin,
// models "C", scans "CASATORIE", counters INDEX/NRCASAT and VARCAS/VOLUM, and the
// act grid "Volum", "Anul", "Numar", "Lit.", "Data Act", "Numele", "Prenumele"
// (husband), "Numele", "Prenumele" (wife), "Data incheierii".
const RegisterDescription& MarriageRegister();

// A spouse: "M" the husband, "F" the wife (the prefix of the spouse's fields).
enum class Spouse { Husband, Wife };
QString Prefix(Spouse s);

// A spouse's birth date kept in ANUL, LUNA, ZIUA: null when they do not form a
// date (the date edit's empty state, which a new act starts with).
const PartsDate& SpouseBorn(Spouse s);
QDate SpouseBirthDate(const ActRecord& act, Spouse s);
void SetSpouseBirthDate(ActRecord& act, Spouse s, const QDate& born);

// A new act's values: the office's locality and county for the registration and
// the conclusion, the proposed number and volume, today's act and conclusion
// dates, everything else empty (the spouses' birth dates too).
ActRecord NewMarriageAct(const QString& locality, const QString& county, const QDate& today);

// What the editor fills while the clerk types, on the record:
// a changed code gives the spouse's birth date and birth act date, only when it
// encodes a real date (an emptied code leaves the dates as they are);
void ApplySpouseCode(ActRecord& act, Spouse s);
// the spouse's surname into the parents' surnames that are still empty;
void FillParentSurnames(ActRecord& act, Spouse s);
// the husband's surname after marriage into the wife's, when hers is empty.
void FillWifeMarriedName(ActRecord& act);

// The cleaned record as the editor saves it: the act letter in capitals ("12a" and
// "12A" are one number), the fixed sexes.
ActRecord PrepareMarriageRecord(const ActRecord& clean);

// The editor's checks in the office's order: a code of the other sex is asked
// about; the number is looked for again inside the write.
const std::vector<EditorCheck>& MarriageChecks();

// The register's checks and its shaping of the record (the letter in capitals, the
// fixed sexes); the bulletin follows a modified act through the writer.
RegisterRules MarriageRules();
// The writer of marriage acts: NRCASAT and VARCAS/VOLUM moved only once written.
ActWriter MarriageWriter();

// The editor's proposal for a new act: volume (VARCAS/VOLUM, 0 when missing) and
// number (NRCASAT, 1 when missing).
std::pair<qint64, qint64> ProposedVolumeAndNumber();

// ---------------------------------------------------------------- search

struct MarriageSearchCriteria {
    QString husbandMarriedName;  // "Nume familie sot"
    QString wifeMarriedName;     // "Nume familie sotie"
    QString husbandName;         // "SOT" "Nume"
    QString husbandFirstName;    // "SOT" "Prenume"
    QString wifeName;            // "SOTIE" "Nume"
    QString wifeFirstName;       // "SOTIE" "Prenume"
    qint64 number = 0;           // "ACTUL" "Nr."
    int year = 0;                // "din anul"
    bool withoutDiacritics = false;  // "Fara diacritice": the names whatever their diacritics and case
};

SearchOutcome MarriageSearch(const MarriageSearchCriteria& criteria, bool confirmed);

// ---------------------------------------------------------------- documents


struct OfficeTexts {
    QString eliberatDe;   // issuer "Eliberat de..."
    QString localitate;   // the office's locality
    QString judet;        // the office's county
    QString uat;          // "U.A.T."
    QString ofiter;       // the civil-status officer
    QString codOperator;  // the operator code
};

// "Romanian" as the reports judge it: trimmed, upper-cased, begins with "ROM".
bool IsRomanian(const QString& text);

// The marriage extract of one act; `number` is the dialog's number for a single
// act, each act's NRINREG for a period (the caller chooses).
TemplateValues MarriageExtractValues(const ActRecord& act, const std::vector<Mention>& mentions, const QString& number,
                                     const QString& catre, const QDate& today, const OfficeTexts& office);

TemplateValues MarriageMultilingualValues(const ActRecord& act, const std::vector<Mention>& mentions,
                                          const QString& serviciu, const QDate& dataElib, const QString& codOperator);

// Whole years from the birth date to `today`; a 29 February birthday falls on
// 28 February in a common year.
int AgeInYears(int year, int month, int day, const QDate& today);

// The publication of one act, the ages counted on `today` (the day of printing).
TemplateValues PublicationValues(const ActRecord& act, const QDate& today, const OfficeTexts& office);

// One annex 55 page for spouse `s`. `certificate`: the act's latest certificate
// (period) or the selected one; "-" for each of its values when none. `period`: the
// period papers, where a foreign wife's act number is followed by "T".
TemplateValues Annex55Values(const ActRecord& act, Spouse s, const std::optional<Certificate>& certificate,
                             bool period, const OfficeTexts& office);

struct Period {
    QDate from;
    QDate to;
};

// The acts of a period (both ends included), by number: each one's CRT and record.
std::vector<std::pair<qint64, ActRecord>> ActsOfPeriod(const Period& period);

// The period's annex 55 pages: husband then wife for every act by number, each with
// the act's most recent certificate. Empty when the period has no act.
std::vector<TemplateValues> Annex55PeriodPages(const Period& period, const OfficeTexts& office);

// A row of the annex 55 summary: running number, name, act number with its letter,
// act date.
struct SummaryRow {
    int nrCrt = 0;
    QString name;
    QString act;
    QString date;
};
std::vector<SummaryRow> Annex55SummaryRows(const Period& period);

// Marriages with personal codes, letterless acts first, each group by the husband's
// surname. Columns: NR (number and letter), NRDET, DINDATA, FCNP, FNUME, FNUMEF,
// FPRENUME, MCNP, MNUME, MNUMEF, MPRENUME.
dbase::Rows MarriagesWithCodes(const Period& period);

// Mixed marriages, each act once: a spouse whose citizenship is given and is not
// Romanian, or a mention beginning with "ACT " (a transcribed act). By date and
// number. Columns: NR, DINDATA, MNUMEP, MCNP, MCETAT, FNUMEP, FCNP, FCETAT.
dbase::Rows MixedMarriages(const Period& period);

}  // namespace orvelin::registers::marriages
