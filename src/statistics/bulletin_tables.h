// Layouts and creation of the four statistical bulletin tables: StatNasV.dbf
// (live births), StatNasM.dbf (stillbirths), StatCas.dbf (marriages) and
// StatDec.dbf (deaths). Field lists are in the files' physical order.
#pragma once

#include "dbase/dbase.h"

#include <filesystem>
#include <vector>

namespace orvelin {

// Creates the table `file` with `fields` unless a file of that name already
// exists in its folder (the name compared without regard to case, since data
// folders come from offices whose disks ignore case). Returns whether it created
// the table. A failed creation raises dbase::Error.
bool CreateTableIfMissing(const std::filesystem::path& file,
                          const std::vector<dbase::FieldDef>& fields);

std::vector<dbase::FieldDef> StatNasVFields();  // 84 fields
std::vector<dbase::FieldDef> StatNasMFields();  // 41 fields
std::vector<dbase::FieldDef> StatCasFields();   // 33 fields
std::vector<dbase::FieldDef> StatDecFields();   // 68 fields

// Declares the bulletin tables' indexes on disk: equality on the act's CRT, the
// order of IDEXT, and the registration date with the month number.
void DeclareBulletinIndexes();

// Each creates its table at the full path `file` when missing; returns whether it did.

bool CreateStatNasVTable(const std::filesystem::path& file);
bool CreateStatNasMTable(const std::filesystem::path& file);
bool CreateStatCasTable(const std::filesystem::path& file);
bool CreateStatDecTable(const std::filesystem::path& file);

}  // namespace orvelin
