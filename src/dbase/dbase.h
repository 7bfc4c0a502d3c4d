// The dBase table engine: field layouts, values and the table operations that
// work on whole files (create, restructure, pack, indexes, exclusive use).
// SQL over the tables lives in sql.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace dbase {

namespace fs = std::filesystem;

// Every failure of the engine: damaged files, values that do not fit, busy tables.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One field of a table, in the file's physical order.
// type: 'C' character, 'N' numeric, 'F' float (read like N), 'D' date, 'L' logical;
// files of other writers may carry further letters, which are read but not written.
struct FieldDef {
    std::string name;
    char type = 'C';
    int width = 0;
    int decimals = 0;

    bool operator==(const FieldDef&) const = default;
};

// Shorthands for the layouts of the office's tables.
inline FieldDef Char(std::string name, int width) { return {std::move(name), 'C', width, 0}; }
inline FieldDef Decimal(std::string name, int digits, int decimals = 0) {
    return {std::move(name), 'N', digits, decimals};
}
inline FieldDef Date(std::string name) { return {std::move(name), 'D', 8, 0}; }
inline FieldDef Logical(std::string name) { return {std::move(name), 'L', 1, 0}; }

// A value as SQL sees it: NULL, integer, real or UTF-8 text.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

inline bool isNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

// The largest table file the engine writes: 2 GB, what dBase readers take (they
// count a file's bytes in signed 32-bit numbers). An append, a field change or a
// table written whole that would make a file larger is refused with an Error before
// any byte of it is written. The benchmarks lift it to measure registers larger than
// one such table holds; the program keeps it.
inline constexpr std::uint64_t kLargestTable = (std::uint64_t(1) << 31) - 1;
std::uint64_t largestTable();
void setLargestTable(std::uint64_t bytes);

// Creates an empty dBase III table (code page 1250 mark). Refuses an existing file.
void createTable(const fs::path& file, const std::vector<FieldDef>& fields);

// The field list of a table, in physical order (hidden system fields left out).
std::vector<FieldDef> readFields(const fs::path& file);

// The descriptor of one field (name compared without regard to case); throws when absent.
FieldDef readFieldDesc(const fs::path& file, const std::string& field);

// Gives one field a new descriptor; the non-empty parts of `desc` (a name that is
// not empty, a type other than '\0', a width or decimals above -1) replace the old
// ones. Every other field and every record are kept; a value that no longer fits
// makes the whole change fail and leaves the table as it was.
void alterFieldDesc(const fs::path& file, const std::string& field, FieldDef desc);

// Appends a field at the end of the record (blank in every existing record).
void addField(const fs::path& file, const FieldDef& field);

// Removes a field, keeping every record.
void dropField(const fs::path& file, const std::string& field);

// Removes the records marked deleted. Does nothing when the file does not exist.
void packTable(const fs::path& file);

// Clears the production-index flag (header byte 28) and deletes the .mdx file of
// the same name. A file that cannot be opened is left alone.
void dropProductionIndex(const fs::path& file);

// Marks `field` of the table as indexed for equality lookups (in this process)
// and builds the index now, after dropProductionIndex.
void buildIndex(const fs::path& file, const std::string& field);

// Puts a table back as it was before a transaction that a killed process left
// half-done (its journal is still beside it), under the table's exclusive lock so
// that two workstations never both do it. Does nothing when there is no journal.
// Every opener of a table goes through it before reading.
void recoverJournal(const fs::path& table);

// Whether a file is one of the engine's own beside the tables: a transaction's
// journal or commit record, or the new content of a table being rewritten. Such
// files are no data: a copy of the folder leaves them out.
bool isEngineScratchFile(const fs::path& file);

// Whether a file is one of a table's indexes kept on disk (<table>.orx), the
// index's own journal, or what a rebuild killed half-way left. Indexes are derived
// from their tables: a copy of the folder leaves them out, and they are rebuilt.
bool isIndexFile(const fs::path& file);

// The header of a table file (everything before its first record), read under the
// table's shared lock, with a record count of 0: the beginning of a copy of the table
// that holds other records.
std::string readHeader(const fs::path& file);

// The visible fields a header describes (readHeader, or the bytes of an empty table).
std::vector<FieldDef> headerFields(const std::string& header);

// Why `value` cannot be stored in `field` (the engine's own words), or "" when it can.
std::string valueProblem(const FieldDef& field, const Value& value);

// Writes the table file `file` (replacing a file of that name) from `header` and
// `records`, each the values of the header's visible fields in order. The header
// keeps every byte but the record count, its date of last update too: a file
// written for another office's program keeps the header that office gave. No
// record is marked deleted and 0x1A follows the last one. The records are encoded
// before anything is written: a value that does not fit throws Error naming the
// record (from 1) and the field, and leaves no file; a file that cannot be written
// throws and is removed.
void writeTable(const fs::path& file, const std::string& header, const std::vector<std::vector<Value>>& records);

// Holds a table for this process alone until destroyed. Throws an Error naming
// the table when another process (or another open handle) is using it.
// A journal left by a killed transaction is rolled back first, and the new
// content of a rewrite that was killed half-way is removed.
class ExclusiveTable {
public:
    explicit ExclusiveTable(const fs::path& file);
    ~ExclusiveTable();
    ExclusiveTable(const ExclusiveTable&) = delete;
    ExclusiveTable& operator=(const ExclusiveTable&) = delete;

private:
    int fd_ = -1;
};

// A table another process keeps locked beyond the wait.
class TableBusy : public Error {
public:
    using Error::Error;
};

// Holds a table's shared lock until destroyed: other readers go on, while a
// writer (which needs the exclusive lock) waits, so the file read through fd()
// never shows a write half done. Throws TableBusy naming the table when a writer
// holds it beyond `waitMs` (0: only one try).
class SharedTable {
public:
    explicit SharedTable(const fs::path& file, int waitMs = 3000);
    ~SharedTable();
    SharedTable(const SharedTable&) = delete;
    SharedTable& operator=(const SharedTable&) = delete;

    // The locked file, open for reading at offset 0.
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace dbase
