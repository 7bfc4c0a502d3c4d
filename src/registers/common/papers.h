// The papers of the registers as files: a template of the data folder found
// whatever the letter case of its name, and one record's document filled from it.
#pragma once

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

// FillDocument, telling the clerk under `title` why a document could not be made.
bool MakeDocument(TRTFReplace& rtf, const QString& title, const QString& templatePath, const TemplateValues& values);

}  // namespace orvelin::registers
