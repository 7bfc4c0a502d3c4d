// Equality indexes on identifier fields, built on first use and kept, per process,
// while the table file is unchanged.
#pragma once

#include "dbase/dbf_file.h"

#include <memory>
#include <string>
#include <vector>

namespace dbase {

// Keys of one field: numbers for numeric fields, text for the rest. Lookups
// return a superset of the matching records (the caller checks each record);
// records appended or changed by this process are added without a rebuild.
class FieldIndex {
public:
    DbfFile::Signature signature;
    bool numeric = false;

    void add(double key, uint32_t recno0);
    void add(std::string key, uint32_t recno0);
    void seal();  // sorts what was added
    void mergeIfLarge();  // sorts the recent additions in once they are many
    std::vector<uint32_t> lookup(double key) const;
    std::vector<uint32_t> lookup(const std::string& key) const;

private:
    std::vector<std::pair<double, uint32_t>> nums_;
    std::vector<std::pair<std::string, uint32_t>> texts_;
    size_t sortedNums_ = 0, sortedTexts_ = 0;
};

// Whether equality lookups on this field are served from an index.
bool isIndexedField(const std::string& canonicalFile, const std::string& field);  // DbfFile::canonicalPath()
void registerIndexedField(const fs::path& file, const std::string& field);

// The index of visible field `col` of a table held under a lock; built when
// missing or when the file changed since it was built.
std::shared_ptr<FieldIndex> indexFor(DbfFile& table, size_t col);

// Called by a writer holding the exclusive lock after it has finished: indexes
// that were current at `before` take the written records and become current at `after`.
struct IndexChange {
    uint32_t recno0;
    std::vector<char> record;
};
void noteWrites(const DbfFile& table, const DbfFile::Signature& before, const DbfFile::Signature& after,
                const std::vector<IndexChange>& changes);

// The key of a record's field, as the index keeps it; false for a blank value.
bool numericKey(const Field& f, const char* rec, bool foxpro, double& key);
bool textKey(const Field& f, const char* rec, bool foxpro, std::string& key);

}  // namespace dbase
