// The monthly export to the statistics office: four dBase files (NascutiVii.dbf,
// NascutiMorti.dbf, Casatorii.dbf, Decese.dbf) in a folder the clerk chooses, in one
// of two formats: the office's fixed layout ("Timisoara", written over the empty
// tables the program carries) or copies of the bulletin tables cut down to the
// period ("complet"). Before it, the acts of the period without a bulletin are
// listed.
//
// The export is whole or nothing: every destination file is checked free, every
// value checked against its field, and every file built under a temporary name in
// the folder before any old file is replaced.
#pragma once

#include "statistics/bulletins.h"
#include "statistics/kinds.h"
#include "statistics/row.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace orvelin::statistics {

enum class ExportFormat { Complete, Timisoara };

// ---------------------------------------------------------------- periods

// The month list's position `offset` (0 "Curenta" ... 3 "Acum trei luni") as the
// export reads it. The missing-bulletin check and the complete format take, for
// "Curenta", every registration from the first day of this month on, and for any
// other choice the previous month; the Timisoara format takes the month the pages
// show.
Period CheckedPeriod(int offset, const QDate& today);
Period ExportedPeriod(ExportFormat format, int offset, const QDate& today);

// The same for a month named outright (the command-line export): the Timisoara
// format and the check take that month; the complete format of the current month
// runs open-ended, as "Curenta" does.
Period PeriodOfMonth(ExportFormat format, const QDate& month, const QDate& today);

// ---------------------------------------------------------------- missing bulletins

// The acts registered in `period` without a bulletin of their kind, one line per act
// ("VOLUM: 1,   NR.ACT: 12 A,   DIN DATA: 05.03.2025"), by kind in export order.
// Births are looked for in both table sets.
struct MissingBulletins {
    std::array<QStringList, 4> acts;
    bool empty() const;
};
MissingBulletins FindMissingBulletins(const Period& period);

// The report's lines ("PROBLEME LA EXPORT DBF" ...), and the report written to the
// first free "Erori<n>.txt" of the temporary folder; its path.
QStringList MissingReportLines(const MissingBulletins& missing);
QString WriteMissingReport(const MissingBulletins& missing);

// ---------------------------------------------------------------- values

// The day from which the office's dates count: 30.12.1899, day 0, which the files
// carry for a date that is not there.
QDate DayZero();

// A span of life (age at an event): the days D from `earlier` to `later` counted
// as a date D days after day 0, whose year minus 1900, month and day are the
// years, months and days. 3652 days (ten calendar years) give 9 years, 12 months,
// 30 days; a negative span gives a year before 1900.
struct Span {
    qint64 dayCount = 0;  // D
    int years = 0, months = 0, days = 0;
    bool formed = true;   // false when the date D days after day 0 cannot be formed
};
Span SpanOf(const QDate& earlier, const QDate& later);

// One record of a Timisoara file, by the file's field names.
Row TimisoaraRecord(Kind kind, const Row& bulletin);

// ---------------------------------------------------------------- the export

struct ExportRequest {
    ExportFormat format = ExportFormat::Timisoara;
    Period period;                 // the registration dates exported
    QString folder;                // where the four files go
    // The order of each kind's records (the Timisoara format writes the bulletins in
    // the order the window's page shows them); the program's own field lists.
    std::array<QString, 4> order{QLatin1String(kPageOrder), QLatin1String(kPageOrder), QLatin1String(kPageOrder),
                                 QLatin1String(kPageOrder)};
};

// A message the caller shows (the window) or prints (the command-line tool).
struct Notice {
    QString title, text;
    int kind = 0;  // MesajKind
};

struct ExportOutcome {
    enum Status {
        Saved,    // every file written (a Timisoara kind without bulletins has none)
        Refused,  // a destination file is in use, or a value does not fit: nothing written
        Failed,   // a file could not be written: nothing replaced
    };
    Status status = Failed;
    std::vector<Notice> notices;   // in the order to show them
    QStringList written;           // the files written, full paths
    QStringList removed;           // old files of Timisoara kinds without bulletins
    QString errorFile;             // the record of the rows that did not fit
};

// The export files already in the folder, in export order (the clerk is asked
// whether to replace each).
QStringList ExistingExportFiles(const QString& folder);

// Whether another program holds a file: the engine cannot hold it exclusively, or
// LibreOffice has it open (its lock file ".~lock.<name>#" lies beside it).
bool FileInUse(const QString& path);

// Writes the export. The caller has asked the questions (missing bulletins, folder,
// replacements) and gives the answers' result.
ExportOutcome WriteExport(const ExportRequest& request);

}  // namespace orvelin::statistics
