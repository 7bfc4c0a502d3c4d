// Rectification files: for an act with wrong entries, the file (Rectificari.dbf)
// names the act and the address that asked for the correction, and each entry
// (RectifDet.dbf) names the box of the act, the wrong and the correct text. The
// file prints a report proposing the rectification and is followed until it is
// finished; the summary sheet lists the files of a period.
#pragma once

#include "transcriptions/transcriptions.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvelin::transcriptions {

// The files: table, fields bound to the editor, grid columns, scan word. Rows are
// named by CRT (their own counter RECTIFCRT, not the acts').
const registers::RegisterDescription& RectificationRegister();
// The entries' fields bound to their editor (RUBRICA, GRESIT, CORECT).
const registers::RegisterDescription& RectificationEntryRegister();

inline const QString kInLucru = QStringLiteral("IN LUCRU");
inline const QString kFinalizat = QStringLiteral("FINALIZAT");
const QStringList& ActKinds();  // "NASTERE", "CASATORIE", "DECES"

// The filter panel " Afiseaza rectificarile cu ". Empty texts set no term.
struct RectificationFilter {
    QString tipAct;    // a kind, or "INDIFERENT"
    QString nume;      // beginning of the holder's name
    QString primaria;  // beginning of the town hall, or "INDIFERENT"
    QString nrAct;     // the act's number, whole
    std::optional<QDate> dinData;
    bool withoutDiacritics = false;  // "Fara diacritice": the name whatever its diacritics and case
    Filter build() const;
};

// Adds a file "IN LUCRU" with its scan in one transaction (the scan register
// "RECTIFICARE" must be open); CRT from its counter, never one the table holds.
Outcome AddFile(const ActRecord& file, const QString& scanFile);
// Rewrites the file's fields (not its state) and, when given, its scan.
Outcome ModifyFile(qint64 crt, const ActRecord& file, const std::optional<QString>& scanFile);
// Deletes the file, its entries and its scan's row in one transaction; the
// stored scan goes once the tables are written.
Outcome DeleteFile(qint64 crt);
// Sets "IN LUCRU" or "FINALIZAT".
void SetStatut(qint64 crt, const QString& state);

struct Entry {
    qint64 nrr = 0;
    qint64 crt = 0;
    QString rubrica, gresit, corect;
};
// The entries of file `crt`, in the order they were added.
std::vector<Entry> Entries(qint64 crt);
// Adds an entry to file `crt` (NRR from its counter); its NRR.
Outcome AddEntry(qint64 crt, const ActRecord& entry);
Outcome ModifyEntry(qint64 nrr, const ActRecord& entry);
Outcome DeleteEntry(qint64 nrr);

// ---------------------------------------------------------------- report

// The report's template, installed beside the program (its folder "Anexe").
inline const QString kReportTemplate = QStringLiteral("refrectif.rtf");
// The file's placeholders and one "[RECTIFICARE]" per entry, in entry order:
// "La rubrica “<box>” in loc de <wrong> se va inscrie <correct>". Nothing when
// the file is gone.
std::optional<registers::TemplateValues> ReportValues(qint64 crt, const QString& uat, const QString& judet);

// ---------------------------------------------------------------- summary

const QStringList& RectificationReportStates();  // "* INDIFERENT *", "FINALIZAT", "IN LUCRU"
// The files whose address is dated in the period, in `state` unless it is the first item.
dbase::Rows RectificationSummaryRows(const QDate& from, const QDate& to, const QString& state);
inline const QString kRectificationSummaryTemplate = QStringLiteral("CenRectif.xlsx");

}  // namespace orvelin::transcriptions
