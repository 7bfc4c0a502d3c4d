// Spreadsheet lists filled from workbook templates. A template's first sheet holds
// markers ("#CONSILIU", "[PERIOADA]") that callers replace by values, and a model
// row, marked by a cell "#DBF", whose cells name what each list row receives:
// "%NRCRT" the running number, "#" + a column of the caller's query that column's
// value. The filled workbook is saved as TempDir/Rap<n>.xlsx and opened in the
// spreadsheet program.
//
// Workbooks are .xlsx files, read and written as their zip package of XML parts
// (libzip, pugixml): no maintained library here reads and writes the older binary
// .xls format. Only the cells of the first sheet change; styles, column widths and
// every other part of the package are written back as they were read. Formulas
// are kept as written and are not moved with the rows (the office's templates hold
// values only).
#pragma once

#include "dbase/sql.h"

#include <QString>

#include <memory>
#include <stdexcept>

namespace orvelin {

// A file that is not a workbook, a workbook this code cannot read, or a result
// that cannot be written. Reaches the application's error report.
class XlsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The first sheet of an .xlsx workbook, held in memory while a list is built.
// Rows and columns count from 1.
class XlsxSheet {
public:
    XlsxSheet();
    ~XlsxSheet();
    XlsxSheet(const XlsxSheet&) = delete;
    XlsxSheet& operator=(const XlsxSheet&) = delete;

    // Reads the workbook (throws XlsError when it cannot); the first sheet becomes
    // the current one.
    void open(const QString& path);
    // Writes the workbook with the sheet as it stands now (throws XlsError).
    void save(const QString& path) const;
    void close();
    bool isOpen() const;

    // The last row and the last column that hold a cell; 0 on an empty sheet.
    int lastRow() const;
    int lastColumn() const;

    // The cell's value as text: a text as it stands, a number as the file writes it,
    // "TRUE"/"FALSE" for a logical value, "" for an empty or missing cell.
    QString cellText(int row, int column) const;

    // Writing keeps the cell's format; a missing cell is made with the format of its
    // row (when the row has one) or of its column.
    void setText(int row, int column, const QString& text);
    void setNumber(int row, int column, double value);
    // A database value: a number stays a number; a date ('YYYY-MM-DD') becomes its
    // day number (days since 30 December 1899), shown in the cell's date format;
    // other text is written as text; NULL empties the cell.
    void setValue(int row, int column, const dbase::Value& value);
    // Removes the value, keeping the format.
    void clearCell(int row, int column);

    // Inserts a copy of the row at its own place: values, formats, height and the
    // merged areas lying within the row. The row and everything below it move down
    // by one, merged areas and other ranges with them.
    void insertRowCopy(int row);
    // Removes the row; everything below it moves up by one.
    void deleteRow(int row);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Builds the spreadsheet lists for every window; one for the whole program,
// reused from list to list (ExportXLSModel()).
class TExportXLSModel {
public:
    // The current workbook. Callers that fill rows themselves use CopyRow, write the
    // copied row's cells here and delete the remaining model row before FinishSheet.
    XlsxSheet XCell;

    // Opens the template when the file exists and returns true; otherwise false (the
    // caller reports it). A damaged template throws XlsError.
    bool OpenTemplate(const QString& path);

    // Replaces the marker, in any letter case, wherever it stands in a cell of the
    // sheet. Each occurrence is replaced once: the search goes on after the inserted
    // value, so a value that holds its own marker does not repeat.
    void ReplaceMarker(const QString& marker, const QString& value);

    // One list row per query row (those the statement has not yet given), made from
    // the model row, which is removed at the end. Nothing happens without a model row.
    void FillFromQuery(dbase::Statement& query);
    void FillFromQuery(const dbase::Rows& rows);

    // Inserts a copy of the row at its own place (XlsxSheet::insertRowCopy), then lets
    // pending events run.
    void CopyRow(int row);

    // Saves the workbook as the first free TempDir/Rap<n>.xlsx, closes it and opens
    // the file in its program. With all 101 names taken the workbook is only closed.
    // Nothing happens when no template is open.
    void FinishSheet();

    bool isOpen() const { return open_; }
    // The last result saved, "" before the first.
    const QString& savedPath() const { return saved_; }

    // How long the spreadsheet program is given to come up after the list was handed
    // to it, before another command can start.
    int shellPauseMs = 1000;

    // Lets events run for `ms` milliseconds.
    static void Pause(int ms);

private:
    struct Source;
    void fill(Source& source);

    bool open_ = false;
    QString saved_;
};

// The program's one list builder.
TExportXLSModel& ExportXLSModel();

// The first TempDir/Rap<n>.xlsx (n = 0 .. 100) that does not exist or whose old file
// could be deleted. A list still open in the spreadsheet program (its lock file
// ".~lock.Rap<n>.xlsx#" lies beside it) is never taken. "" when none is free.
QString FreeListFileName();

}  // namespace orvelin
