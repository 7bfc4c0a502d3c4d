// The birth register's papers: the two extracts filled from their RTF templates and
// the three lists filled into workbook templates, all from the data folder. Each
// finds its template whatever the letter case of its name; a missing one is reported
// to the clerk by its file name before anything is written.
#pragma once

#include "registers/births/birth_register.h"
#include "registers/common/papers.h"

#include <QString>

namespace orvelin::registers::births {

// The template files of the data folder.
inline constexpr char kExtractTemplate[] = "ExtrasN.rtf";
inline constexpr char kMultilingualTemplate[] = "ExtrasNM.rtf";
inline constexpr char kAbroadTemplate[] = "ModelNS.xlsx";
inline constexpr char kForeignParentsTemplate[] = "CenNasPS.xlsx";
inline constexpr char kMaternityTemplate[] = "BordConst.xlsx";

// The lists, each into its template and handed to the spreadsheet program; false
// when nothing was shown (the clerk has been told why).

// "Nasteri in strainatate": the rows of BirthsAbroad as the report window shows them.
bool ListBirthsAbroad(const dbase::Rows& rows, const Period& period);
// "Parinti straini": `consiliul` is the administrative unit of the settings.
bool ListForeignParents(const Period& period, const QString& consiliul);
// "Borderou Certificate constatatoare"; a period without certificates is told and
// opens no template.
bool ListMaternityCertificates(const Period& period, int currentYear);

}  // namespace orvelin::registers::births
