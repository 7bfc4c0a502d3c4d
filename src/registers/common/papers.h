// The papers of the registers as files, made without windows: a command that makes
// a paper returns what it produced (the file, or the message that says why there
// is none) and only the register window shows it. A template of the data folder is
// found whatever the letter case of its name.
#pragma once

#include "dbase/sql.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace orvelin {
class TExportXLSModel;
class TRTFReplace;
}

namespace orvelin::registers {

// The placeholders of a template and their values, in the order they are added;
// a key that repeats in a row is a list.
using TemplateValues = std::vector<std::pair<QString, QString>>;

// What a command produced: the file written, or the message (title, text) that
// says why there is none; a note the clerk is told once the paper is made.
struct Paper {
    QString file;
    QString title;
    QString message;        // empty when the paper was made
    QString note = {};      // information after a paper was made
    bool handedOn = false;  // a list already handed to the spreadsheet program
    bool ok() const { return message.isEmpty(); }
};

// No paper, and why.
Paper NoPaper(const QString& title, const QString& message);

// The folder of the documents the office keeps beside the program (letters,
// reports): the program folder, or, when that cannot be written (an installed
// copy), the user's data folder for the program.
QString DocumentFolder();
// Chooses rtf.RTFDest: the first free name <stem><n>.rtf in DocumentFolder().
// False when that folder cannot be written either or no name is free; the
// caller's message then names DocumentFolder().
bool NextDocumentDest(TRTFReplace& rtf, const QString& stem);

// A free name for a document beside the program, <DocumentFolder>/<stem><n>.rtf (see
// TRTFReplace::NextFreeDest); "" when every name is taken by an open document.
QString DocumentBesideProgram(const QString& stem);

// The path of the data folder's template `file`, "" when no spelling of it is there.
QString TemplateFile(const QString& file);
// "Nu exista fisierul model Date\<file>!", for a template missing from the data folder.
QString MissingTemplateText(const QString& file);
// The template's path, or no paper naming it (under `title`) when it is missing.
Paper FindTemplate(const QString& title, const QString& file);

// How a document came out: written (its path), or why not.
struct DocumentOutcome {
    bool written = false;
    QString path;
    int pagesWritten = 0;  // the pages filled before a failure (nothing is kept then)
    QString error;
};

// Writes `pages` into rtf.RTFDest (chosen by the caller), one page each, a page
// break between them; every page's values are given afresh; `step` runs after each
// page. Nothing is left on disk unless every page was written.
DocumentOutcome WritePages(TRTFReplace& rtf, const QString& templatePath, const std::vector<TemplateValues>& pages,
                           const std::function<void(int done, int total)>& step = {});

// One RTF document into `dest` (chosen by the caller; "" when no name was free):
// the template's body once per page, a page break between pages; `step` runs after
// each page. A template that cannot be used, or a value the document cannot hold,
// gives no paper (nothing is left behind).
Paper WriteDocument(const QString& title, const QString& templatePath, const QString& dest,
                    const std::vector<TemplateValues>& pages, const std::function<void(int done, int total)>& step = {});

// A spreadsheet list over its workbook template, filled by `fill`, saved and handed
// to the spreadsheet program. A missing template, or a workbook that cannot be read
// or written, gives no paper: its message names the file.
Paper WriteList(const QString& title, const QString& workbook, const std::function<void(TExportXLSModel&)>& fill);
// WriteList over the data folder's workbook template `file`: the markers replaced,
// one list row per row of `rows`.
Paper WriteRowsList(const QString& title, const QString& file, const std::vector<std::pair<QString, QString>>& markers,
                    const dbase::Rows& rows);

}  // namespace orvelin::registers
