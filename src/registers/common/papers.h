// The papers of the registers as files: a template of the data folder found
// whatever the letter case of its name, and one record's document filled from it.
#pragma once

#include "dbase/sql.h"

#include <QString>

#include <utility>
#include <vector>

namespace orvelin {
class TRTFReplace;
}

namespace orvelin::registers {

// The placeholders of a template and their values, in the order they are added;
// a key that repeats in a row is a list.
using TemplateValues = std::vector<std::pair<QString, QString>>;

// The path of the data folder's template `file`; "" after the message `title` /
// "Nu exista fisierul model Date\<file>! Actualizati programul !" (error kind).
QString ReportTemplate(const QString& title, const QString& file);

// One document of one record: the template's header, its body with `values`, the
// closing brace, into rtf.RTFDest (chosen by the caller). False when the template
// cannot be used (nothing is left behind); throws RtfError for a value the document
// cannot hold.
bool FillDocument(TRTFReplace& rtf, const QString& templatePath, const TemplateValues& values);

// A list filled into the data folder's workbook template `file`: the markers
// replaced, one list row per row of `rows`, handed to the spreadsheet program.
// False when the template is missing (the clerk is told under `title`, as
// ReportTemplate does).
bool FillList(const QString& title, const QString& file, const std::vector<std::pair<QString, QString>>& markers,
              const dbase::Rows& rows);

// The folder of the documents the office keeps beside the program (letters,
// reports): the program folder, or, when that cannot be written (an installed
// copy), the user's data folder for the program.
QString DocumentFolder();
// Chooses rtf.RTFDest: the first free name <stem><n>.rtf in DocumentFolder().
// False when that folder cannot be written either or no name is free; the
// caller's message then names DocumentFolder().
bool NextDocumentDest(TRTFReplace& rtf, const QString& stem);

// FillDocument, telling the clerk under `title` why a document could not be made.
bool MakeDocument(TRTFReplace& rtf, const QString& title, const QString& templatePath, const TemplateValues& values);

}  // namespace orvelin::registers
