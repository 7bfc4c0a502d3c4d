// Indexes kept on disk beside their table (<table>.orx), so that a workstation on
// the office network looks an act up by reading kilobytes, not the whole register.
//
// The indexes are derived data: whatever is found on disk is used only after it has
// been checked against its table, and a mismatch of any kind (a foreign writer, a
// rolled-back or interrupted change, a restored copy) makes it be rebuilt, never
// used wrong.
#pragma once

#include "dbase/dbf_file.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_index_info;
struct sqlite3_value;

namespace dbase {

// ------------------------------------------------------------ byte counts

// Bytes read from and written to table files and index files by this process.
struct IoCounts {
    uint64_t tableRead = 0;
    uint64_t tableWritten = 0;
    uint64_t indexRead = 0;
    uint64_t indexWritten = 0;
};
IoCounts ioCounts();
// `fd`: the table file read from, named in the counts per file.
void countTableRead(int fd, uint64_t bytes);
void countTableWritten(uint64_t bytes);

// Bytes read from each table file, by its file name, while counting per file is
// on: a measure for the benchmarks (each read then looks its descriptor up).
void countReadsPerFile(bool on);
std::map<std::string, uint64_t> tableReadsPerFile();

// A value bound to a numeric comparison, as a number: integers, reals and text
// that is a number with blanks around it. False for anything else.
bool parseNumber(sqlite3_value* v, double& out);

// ------------------------------------------------------------ declarations

// One index of a table:
//   Equal  - equality on one numeric field (WHERE CRT = ?);
//   Order  - the order of its fields (ORDER BY DINDATA, NR[, rowid], either direction,
//            with a LIMIT and maybe an OFFSET: a page of an act list), and bounds or
//            an equality on its first field when that is a date or a number
//            (WHERE DINDATA >= ? AND DINDATA <= ?: a period's acts);
//   Prefix - beginnings of text fields (WHERE CNUME LIKE 'POP%' [AND CPRENUME LIKE 'ION%']);
//   Folded - the same, whatever the letters' diacritics and case: the fields' folded
//            form is kept (WHERE fold_prefix(CNUME, ?) [AND fold_prefix(CPRENUME, ?)],
//            dbase/folding.h); it serves the LIKE beginnings of Prefix as well, so a
//            table needs only the one.
struct IndexSpec {
    enum Kind { Equal, Order, Prefix, Folded };
    Kind kind = Equal;
    std::vector<std::string> fields;
    bool operator==(const IndexSpec&) const = default;
};

// Declares the indexes of every table file whose stem is `stem` (any letter case),
// in whatever folder. Tables without a declaration and without an index file have
// no disk index. Declaring again replaces the list.
void declareIndexes(const std::string& stem, std::vector<IndexSpec> specs);
std::vector<IndexSpec> declaredIndexes(const std::string& stem);

// The live records of a table counted by reading it whole (lock held by the caller).
uint64_t countLiveRecords(DbfFile& table);

// The largest number in a field over the live records, read from the whole table
// (lock held by the caller); NULL when no record holds one.
Value largestByReading(DbfFile& table, const std::string& field);

// The index file of a table: beside it, under the same stem.
fs::path indexFileOf(const fs::path& table);

// Removes the index file of a table (a rewrite replaces table and index together;
// the next user builds the index of the new file). Call with the table held.
void dropDiskIndex(const fs::path& table);

// Removes what a build of the table's index killed half-way left beside it. Only
// the holder of the table's exclusive lock builds its index: call with it held.
void removeKilledIndexBuilds(const fs::path& table);

// ------------------------------------------------------------ building

// Builds the index file of a table from its live records handed one by one: a
// rebuild reads them from the table, a pack hands over those it writes, so the
// table is read once for both. Nothing replaces the index on disk before seal();
// a builder destroyed unsealed leaves no trace.
class IndexBuilder {
public:
    IndexBuilder(const fs::path& tableFile, std::vector<IndexSpec> specs, const Layout& layout);
    ~IndexBuilder();
    IndexBuilder(const IndexBuilder&) = delete;
    IndexBuilder& operator=(const IndexBuilder&) = delete;

    void add(uint32_t recno0, const char* record);  // a live record, in record order
    // Sorts the entries into the declared indexes: the long part of the work,
    // done before the table is put in place so that seal() is short.
    void complete();
    // Seals the index against the table as it now is (its signature and layout,
    // taken under its exclusive lock) and puts it in place of the index file.
    void seal(const DbfFile::Signature& table, const Layout& layout);

private:
    void abandon();

    fs::path file_;
    fs::path tmp_;
    std::vector<IndexSpec> specs_;
    Layout layout_;
    std::vector<std::string> fields_;
    std::vector<int> at_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    std::string scratch_;
    int64_t written_ = 0;
    bool completed_ = false;
};

// ------------------------------------------------------------ one table's index

class IndexStream;

// The values a plan takes from the index entries for a statement that uses no
// field outside `fields`: the statement is then answered without reading records.
struct Carried {
    bool wanted = false;              // the statement's fields are all kept exactly
    std::vector<std::string> fields;  // ... these, in the order of `values`
    bool given = false;               // the plan followed gives them (else records are read)
    std::vector<Value> values;        // fields.size() values a record, beside its number
};

// The index file of one open table, used only while the table's own lock is held:
// read under the shared lock, written and built under the exclusive one. SQLite's
// own file locking is switched off (it is not to be relied on over the network).
class DiskIndex {
public:
    // The index of `table`, or null when it has none declared and none on disk.
    static std::unique_ptr<DiskIndex> forTable(const DbfFile& table);
    ~DiskIndex();
    DiskIndex(const DiskIndex&) = delete;
    DiskIndex& operator=(const DiskIndex&) = delete;

    // Planning (xBestIndex): true when a plan of the index was chosen. `columns`
    // maps SQL columns to the layout's fields. The plan's idxNum is kPlan.
    static constexpr int kPlan = 8;
    bool bestIndex(const Layout& layout, const std::vector<size_t>& columns, sqlite3_index_info* info) const;

    // Before a plan of the index is followed, with the table's shared lock held by
    // the caller: checks the index and, when it cannot be trusted and this handle
    // holds the only lock, builds it under the exclusive lock.
    enum class Ready { Yes, No, LayoutChanged };
    Ready prepare(DbfFile& table);

    // Follows a plan (xFilter): the candidate records, in record order, or a stream
    // of them in the index's order. `usable`: what prepare() said. False when the
    // plan cannot be served (the caller then reads the whole table); an ordered plan
    // is always served, without the index by a sort of the whole table.
    // `carried`: the values the statement wants from the entries, when it wants them;
    // `given` says whether this plan gave them.
    bool filter(DbfFile& table, bool usable, const char* idxStr, int argc, sqlite3_value** argv,
                std::vector<uint32_t>& candidates, std::unique_ptr<IndexStream>& stream, Carried& carried);

    // The fields whose values the entries keep as SQL sees them (the folded forms
    // are not the values): a statement that uses no others needs no record.
    std::vector<std::string> exactFields() const;

    // Writes, with the table's exclusive lock held. A write begins with the index in
    // step with the table (built first when missing or stale); each changed,
    // appended or deleted record is entered at once, inside the index's own
    // transaction, so reads of the same writer see them; commit() seals the index
    // against the table as written, rollback() drops the entries. When anything
    // fails the index is left to be rebuilt by its next user.
    void beginWrite(DbfFile& table);
    void note(uint32_t recno0, const char* record);
    void commit(const DbfFile& table);
    void rollback();

    // Whether the index on disk describes the table as it is now (shared or
    // exclusive lock held).
    bool trusted(const DbfFile& table);

    // A table that only grows by this program's appends (the history of changes):
    // its writer does not enter each append into the index at the commit; it
    // vouches for them in a small file beside the index ("<index>-tail"), and the
    // next user of the index enters the records appended since it was sealed
    // instead of building it anew. A write by anyone else between two vouched
    // commits breaks the chain, and the index is built again. Both calls with the
    // table's exclusive lock held: appendsFrom() before the transaction's first
    // append, vouchAppends() after its commit, with what appendsFrom() gave.
    std::string appendsFrom(const DbfFile& table) const;
    void vouchAppends(const DbfFile& table, const std::string& mark);

    // Builds the index from the table, replacing the file (exclusive lock held).
    void rebuild(DbfFile& table);

    // The number of live records of the table, as the index counts them: valid
    // after trusted() or prepare() said yes, with the lock still held. A write under
    // way counts its own appends and deletions.
    uint64_t liveCount() const { return uint64_t(std::max<int64_t>(0, count_ + delta_)); }

    // The largest value of a numeric field the index keeps, over the live records,
    // as largestByReading() gives it: valid after trusted() or prepare() said yes.
    // False when the index does not keep the field.
    bool largest(const std::string& field, Value& out);

    const std::vector<IndexSpec>& specs() const { return specs_; }

private:
    DiskIndex(const fs::path& tableFile, std::vector<IndexSpec> specs);
    bool openFile();
    void closeFile();
    std::string tableSignature(const DbfFile& table) const;
    // The table's signature the index was sealed against; "" when it cannot be read.
    std::string sealedSignature();
    // Enters the records appended since the index was sealed, as the tail vouches
    // (exclusive lock held); false when it does not vouch for the table as it is.
    bool catchUp(DbfFile& table);
    // Begins the index's own transaction for entering records (the index in step).
    void startEntries(const DbfFile& table);
    fs::path tailPath() const;
    void removeTail();
    std::vector<std::string> indexedFields() const;
    static void sortWhole(DbfFile& table, const IndexSpec& spec, bool desc, std::vector<uint32_t>& candidates);

    fs::path file_;
    std::vector<IndexSpec> specs_;
    sqlite3* db_ = nullptr;
    uint64_t openIno_ = 0;
    bool writing_ = false;   // the connection is set up for writing
    bool inStep_ = false;    // a write is under way with the index following it
    bool noted_ = false;     // ... and has entered a record
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* meta_ = nullptr;
    sqlite3_stmt* has_ = nullptr;  // whether a record has an entry
    int64_t count_ = 0;            // live records, as the trusted file says
    int64_t delta_ = 0;            // ... and the change of the write under way
    std::map<std::string, sqlite3_stmt*> equal_;  // field -> lookup
    std::vector<int> putFields_;  // layout field of each entry column
    std::vector<bool> putFolded_;  // ... and whether the column keeps its folded form
    std::vector<Field> putLayout_;
    bool foxpro_ = false;
};

// Records of an ordered plan, fetched from the index as the statement asks for them.
class IndexStream {
public:
    // `width`: the values after the record number in each row of `stmt`.
    explicit IndexStream(sqlite3_stmt* stmt, size_t width = 0) : stmt_(stmt), width_(width) {}
    ~IndexStream();
    IndexStream(const IndexStream&) = delete;
    IndexStream& operator=(const IndexStream&) = delete;
    // Replaces `out` with the next records (and `values` with their values, when
    // the stream carries any); false when there are no more.
    bool fill(std::vector<uint32_t>& out, std::vector<Value>& values);

private:
    sqlite3_stmt* stmt_;
    size_t width_ = 0;
    size_t batch_ = 64;
};

}  // namespace dbase
