// Small routines every window uses: cleaning typed text, search filters with bound
// values, Romanian month names and long dates, free names in the temporary folder,
// day numbers, the debug log and the table maintenance of the start-up.
#pragma once

#include "dbase/dbase.h"
#include "dbase/file_failure.h"

#include <QDate>
#include <QFileDevice>
#include <QString>

#include <cerrno>
#include <string>
#include <vector>

namespace orvelin {

// ---------------------------------------------------------------- texts

// Without the blanks at both ends: spaces and control characters (tabs, line ends),
// as the office's text routines and the settings files understand them.
QString TrimBlanks(const QString& text);

// Trims blanks at both ends, turns every double quote into an apostrophe, trims again.
QString CleanText(const QString& text);

// Trims; then puts " AND " between every ")(" pair: "(A)(B)" gives "(A) AND (B)".
// Blank input gives "".
QString JoinFilters(const QString& text);

// ---------------------------------------------------------------- values

// Values for bound parameters and back.
dbase::Value TextValue(const QString& text);  // UTF-8 text
dbase::Value DateValue(const QDate& date);    // 'YYYY-MM-DD'; NULL for an invalid date
QString TextOf(const dbase::Value& v);        // NULL gives ""; numbers in decimal
qint64 IntOf(const dbase::Value& v);          // NULL, blank or non-numeric text gives 0; reals are truncated

// ---------------------------------------------------------------- search filters

// A search condition made of parenthesised terms, the shape in which every register
// builds its searches. Each term is written with a bare "?" where a value goes; the
// values travel beside the text and are bound, so nothing typed by the clerk ever
// becomes part of the statement.
//
//     Filter f;
//     if (!name.isEmpty()) f.add("(CNUME LIKE ?)", {TextValue(name + "%")});
//     if (volume > 0)      f.add("(VOLUM = ?)", {volume});
//     if (from.isValid())  f.add("(DINDATA >= ? AND DINDATA <= ?)", {DateValue(from), DateValue(to)});
//     const std::string sql = "SELECT * FROM Nastere " + f.where().toStdString() + " ORDER BY NR";
//     dbase::Rows rows = db().select(sql, f.params());
//
// where() gives "WHERE (CNUME LIKE ?1) AND (VOLUM = ?2) AND (...)", or "" without
// terms; text() the joined terms alone (JoinFilters of the terms written one after
// another). The "?" marks are numbered in order of the values. A statement that binds
// values of its own before the filter's starts the filter after them: Filter f(3)
// numbers its values ?3, ?4, ...; bind the statement's two values, then f.params().
//
// A term must start with "(" and end with ")" and contain exactly as many "?" as it
// is given values; a term that does not is a programming error (std::invalid_argument).
class Filter {
public:
    explicit Filter(int firstIndex = 1) : first_(firstIndex) {}

    Filter& add(const QString& term, std::vector<dbase::Value> values = {});

    bool empty() const { return terms_.isEmpty(); }
    QString text() const { return JoinFilters(terms_); }
    QString where() const { return empty() ? QString() : QStringLiteral("WHERE ") + text(); }
    const std::vector<dbase::Value>& params() const { return params_; }

private:
    int first_;
    QString terms_;
    std::vector<dbase::Value> params_;
};

// ---------------------------------------------------------------- dates

// "ianuarie" ... "decembrie" in small letters, or in capitals; "" outside 1..12.
QString MonthName(int month, bool smallLetters);
// As above, small letters when the office's setting CERTDATAMIC is "DA".
QString MonthName(int month);

// "05 MARTIE 2009": two-digit day, month name, four-digit year.
QString FormatDateLong(const QDate& date, bool smallLetters);
QString FormatDateLong(const QDate& date);  // month name as the office's setting says

// The first day of the date's month as "dd.MM.yyyy" (17.03.2009 gives 01.03.2009).
QString FirstOfMonthText(const QDate& date);

// Day numbers: whole days since 30 December 1899, the form in which the settings keep
// the dates of the last maintenance and purge.
qint64 DayNumber(const QDate& date);
QDate DateOfDayNumber(qint64 day);
qint64 TodayDayNumber();

// Today's date as the office's rules read it: the month views, periods, pruning and
// default answers of the statistical bulletins. The system's date, unless a test
// pinned another with SetToday (a null date gives the system's date back).
QDate Today();
void SetToday(const QDate& date);

// ---------------------------------------------------------------- files

// The first of stem + n + suffix (n = 0 .. last) that does not exist or whose old
// file could be deleted. A file a word processor or spreadsheet program has open
// (LibreOffice leaves ".~lock.<name>#" beside it) is never taken: the clerk may
// still be reading or printing it. "" when none is free.
QString FreeNumberedFile(const QString& stem, const QString& suffix, int last);

// FreeNumberedFile in the temporary folder, n = 0 .. 100: FreeTempFileName("tmp",
// "tmp") gives <TempDir>/tmp0tmp.
QString FreeTempFileName(const QString& prefix, const QString& suffix);

// The office's sentence for a file that failed (dbase::fileFailure): "Nu pot scrie
// fisierul <path>: discul este plin. Eliberati spatiu ...". `error` is the errno of
// the failed call (0 when not known: the path is then looked at). With a Qt file,
// the file's own error says which call failed; call it right after the failure, so
// errno is still the one of the failed call. `what` names the thing ("fisierul",
// "salvarea", "documentul", ...).
using dbase::FileAction;
QString FileFailure(FileAction action, const QString& path, int error, const QString& what = QStringLiteral("fisierul"));
QString FileFailure(FileAction action, const QFileDevice& file, const QString& what = QStringLiteral("fisierul"),
                    int error = errno);
// The cause and the advice alone, for a sentence naming the file in its own words.
QString FileFailureReason(FileAction action, const QString& path, int error);

// ---------------------------------------------------------------- debug log

// The debug log "Log.txt" in the program folder is switched at build time; the
// built program has it off, and OpenLog and WriteLog then do nothing.
inline constexpr bool kDebugLog = false;

// Creates or empties the log; false when it cannot be created (the start-up then
// reports it and stops). Always true while the log is off.
bool OpenLog();
// Appends one line, closes the file and lets the interface process pending events.
void WriteLog(const QString& line);

// The log's work at a given path, whatever the switch says.
bool CreateLogFile(const QString& path);
void AppendLogLine(const QString& path, const QString& line);

// ---------------------------------------------------------------- tables

// When the file exists: removes its deleted records and rebuilds its indexes, holding
// it exclusively (fails with dbase::Error when another user has it open).
void PackTable(const QString& tablePath);
// Clears the production-index flag of the file and deletes its .mdx; a file that
// cannot be opened is left alone.
void DropProductionIndex(const QString& tablePath);
// DropProductionIndex, then an index on the field.
void BuildIndex(const QString& tablePath, const QString& field);

}  // namespace orvelin
