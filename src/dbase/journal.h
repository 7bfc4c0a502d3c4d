// Rollback journals: what a transaction will overwrite in a table, kept beside the
// table until the transaction ends, so that a failed statement, a ROLLBACK or a
// process killed half-way leaves every table as it was. Internal to the engine.
#pragma once

#include "dbase/dbase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dbase {

// The files the engine keeps beside a table "X.dbf": "X.dbf-journal" while a
// transaction changes it, "X.dbf-rewrite" while a pack or a field change writes
// its new content. A commit record of a transaction over several tables is named
// "orvelin-<id>.dbf-commit".
fs::path journalPath(const fs::path& table);
fs::path rewritePath(const fs::path& table);

// Removes the new content that a pack or field change killed half-way left beside
// the table. Only the holder of the table's exclusive lock writes that file, so
// the caller, holding it, knows nobody is writing it now.
void removeKilledRewrite(const fs::path& table);

// Forces a file (or a folder's entries) to disk, unless ORVELIN_NO_FSYNC=1 is set
// in the environment. That switch exists for benchmarks only: with it a power cut
// can tear a committed transaction.
void syncFd(int fd, const fs::path& file);
void syncFolder(const fs::path& folder);

// A table that only grows (the history of changes) and is written in the same
// transaction as another table: its rollback needs only its state at the start,
// which the other table's journal keeps, so it has no journal of its own.
struct Companion {
    std::string file;    // its file name, in the journal's folder
    uint64_t length = 0;
    std::string header;
    std::string tail;    // the bytes after its last record (the end mark)
};

// Puts a table back from its journal, if it has one. The caller holds the table's
// exclusive lock through `fd`, so the journal's writer is gone (or is the caller).
// A journal whose transaction had reached its commit record is only removed.
// `ignoreCommit`: the caller's own transaction is being rolled back (its companion
// is then put back by the caller). `companionFd`: the companion the journal names,
// held under its exclusive lock, put back with the table (-1: not held, left as is).
// Returns true when the table's bytes were put back.
bool applyJournal(int fd, const fs::path& table, bool ignoreCommit = false, int companionFd = -1);

// The companion a table's journal names when its transaction has to be rolled back
// (no commit record), or "" (no journal, none named, or committed).
std::string pendingCompanion(const fs::path& table);

// The tables of `folder` whose journals name `companion` (a file name) for rollback.
std::vector<fs::path> tablesNaming(const fs::path& folder, const std::string& companion);

// The journal a writer keeps for one table during one transaction. Record images
// are buffered and reach the disk (forced) in flush(), always before the records
// they save are overwritten in the table.
class Journal {
public:
    // Creates the journal file and forces it to disk with the table's state at
    // the start: its length, header and the bytes after its last record (`tail`).
    // `commitName` names the commit record that would mark the transaction as committed.
    Journal(const fs::path& table, const std::string& commitName, uint64_t length, const std::string& header,
            const std::string& tail, uint32_t recordLength, const Companion* companion = nullptr);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    const fs::path& path() const { return path_; }

    void add(uint32_t recno0, const char* original);  // buffered
    uint32_t entries() const { return entries_; }     // images added so far
    void original(uint32_t entry, char* out) const;   // the image of entry number `entry`
    bool pending() const { return !buffer_.empty(); }
    void flush();  // writes the buffered images and forces them to disk
    void drop();   // discards what is buffered (a rollback: those records were never overwritten)
    void remove(); // deletes the file: the commit point of a transaction over one table

private:
    fs::path path_;
    int fd_ = -1;
    uint64_t nonce_ = 0;
    uint32_t recordLength_ = 0;
    uint64_t head_ = 0;  // where the entries begin
    uint64_t end_ = 0;   // what is in the file
    uint32_t entries_ = 0;
    std::string buffer_;
};

// The commit record of a transaction over several tables: written, forced to disk,
// once every table of the transaction is durable; it lists the journals that name it.
// A journal whose commit record exists belongs to a committed transaction.
fs::path writeCommitRecord(const fs::path& folder, const std::string& name, const std::vector<fs::path>& journals);
void removeCommitRecord(const fs::path& record);

// Removes a commit record once no journal that names it is left (its writer was
// killed after its last journal went, before the record did).
void forgetCommitRecord(const fs::path& record);

// A fresh commit record name for a new transaction.
std::string newCommitName();

}  // namespace dbase
