// The birth register's papers: the two extracts filled from their RTF templates and
// the three lists filled into workbook templates, all from the data folder. Each
// finds its template whatever the letter case of its name; a missing one is named
// in the paper's message before anything is written.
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

// "Listare Extras de nastere": the extract of one act into TEMP (ExtNas<n>.rtf).
Paper WriteBirthExtract(const ActRecord& act, const std::vector<Mention>& mentions, const ExtractRequest& request,
                        const OfficeTexts& office);

// The lists, each into its template and handed to the spreadsheet program.

// "Nasteri in strainatate": the rows of BirthsAbroad as the report window shows them.
Paper ListBirthsAbroad(const dbase::Rows& rows, const Period& period);
// "Parinti straini": `consiliul` is the administrative unit of the settings.
Paper ListForeignParents(const Period& period, const QString& consiliul);
// "Borderou Certificate constatatoare"; a period without certificates is told and
// opens no template.
Paper ListMaternityCertificates(const Period& period, int currentYear);

}  // namespace orvelin::registers::births
