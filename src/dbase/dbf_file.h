// One dBase table file: its header, its records and its lock. Internal to the engine.
#pragma once

#include "dbase/dbase.h"
#include "dbase/file_failure.h"

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <functional>
#include <map>
#include <memory>

namespace dbase {

class Journal;
struct Companion;

// Names of fields and tables compared without regard to case (ASCII letters only:
// dBase names are ASCII).
std::string upperAscii(std::string_view s);

struct Field {
    std::string name;
    char type = 'C';
    int width = 0;
    int decimals = 0;
    uint32_t offset = 0;   // from the start of the record (the deletion flag is byte 0)
    bool hidden = false;   // Visual FoxPro system field (_NullFlags)
    std::string raw;       // the descriptor as read (32 bytes), kept by rewrites of the same field
};

// Everything the header says.
struct Layout {
    unsigned char version = 0x03;
    bool foxpro = false;          // Visual FoxPro: 263-byte backlink area after the descriptors
    uint32_t count = 0;
    uint32_t headerLength = 0;
    uint32_t recordLength = 0;
    std::vector<Field> fields;    // every field, hidden ones included
    std::string header;           // the raw header bytes, kept for rewrites

    int find(std::string_view name) const;  // index in `fields` (case-insensitive) or -1
    std::vector<FieldDef> visibleDefs() const;
};

// Reads and checks a header; every fault names the file.
Layout parseLayout(const fs::path& file, int fd, uint64_t fileSize);

// Builds the header of a new dBase III table (or of a rewrite of `like`, keeping
// its kind, code-page mark and backlink area).
std::string buildHeader(const std::vector<Field>& fields, uint32_t count, const Layout* like);

// Assigns offsets and checks names, types and widths of a new field list.
std::vector<Field> planFields(const fs::path& file, const std::vector<FieldDef>& defs);

std::string fileLabel(const fs::path& file);  // the name used in messages

// Writes today's date into bytes 1..3 of a header.
void stampDate(std::string& header);

// Value conversions of one field of a record.
enum class Kind { Null, Integer, Real, Text };

struct Decoded {
    Kind kind = Kind::Null;
    std::int64_t i = 0;
    double r = 0;
    std::string_view text;  // for Text: UTF-8, valid until the next decode on the same scratch
};

// Decodes the field at `rec + field.offset`. `scratch` holds decoded text.
Decoded decodeField(const Field& field, const char* rec, bool foxpro, std::string& scratch);

// Encodes a value into the field's bytes; throws an Error naming the field when
// the value does not fit or cannot be written. `table` names the table in messages.
void encodeField(const Field& field, const Value& value, char* rec, const std::string& table);

// Fills a new record: blanks for text-like fields, zero bytes for binary ones.
void blankRecord(const Layout& layout, char* rec);

// An open table file with an inter-process lock (shared to read, exclusive to write).
// Locks are counted, so nested users in one process share one lock.
class DbfFile {
public:
    explicit DbfFile(fs::path path);
    ~DbfFile();  // a transaction still open is rolled back
    DbfFile(const DbfFile&) = delete;
    DbfFile& operator=(const DbfFile&) = delete;

    const fs::path& path() const { return path_; }
    const std::string& label() const { return label_; }
    const Layout& layout() const { return layout_; }
    const std::string& canonicalPath() const { return canonical_; }

    // Changes whenever the lock is taken afresh or this process writes: what was
    // learnt of the file under an earlier generation must be checked again.
    uint64_t generation() const { return generation_; }

    // Locking. Each lock call puts back first a table that a killed transaction
    // left with its journal (recoverJournal), re-reads the header (the record count
    // may have grown) and reopens the file when it was replaced; it returns true
    // when the field layout differs from the one seen before. The exclusive lock
    // also removes the new content a pack or field change killed half-way left.
    bool lockShared();
    bool lockExclusive();
    void unlockShared();
    void unlockExclusive();
    bool exclusive() const { return exclusive_; }
    int sharedLocks() const { return shared_; }
    // A companion table (see beginAppendOnly): each lock call first puts back the
    // tables whose killed transactions left journals naming it, and itself with them.
    void watchCompanionJournals() { companionOfJournals_ = true; }

    // Identity of the file's content: changes whenever any process writes it.
    // A writer that puts the size and the modification time back (utime, a repair
    // tool, a share that keeps coarse times) cannot put back the status-change
    // time, and a dBase writer stamps its last-update date in the header.
    struct Signature {
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        int64_t mtimeNs = 0;
        int64_t ctimeNs = 0;
        uint32_t stamp = 0;    // header bytes 1..3: year, month, day of the last update
        uint32_t count = 0;
        uint64_t pending = 0;  // changes of this process's transaction not yet in the file
        bool operator==(const Signature&) const = default;
    };
    Signature signature() const;
    // The signature of a table file open as `fd`, whose header says `layout`.
    static Signature signatureOf(int fd, const Layout& layout);

    // Reads records [first, first + n) into buf (n * recordLength bytes).
    void read(uint32_t first, uint32_t n, char* buf) const;

    // Writing, only while holding the exclusive lock.
    void write(uint32_t recno0, const char* rec);   // 0-based record number
    uint32_t append(const char* rec);                // returns the 0-based number
    // Appends `n` records laid end to end; returns the first one's number.
    uint32_t appendAll(const char* recs, uint32_t n);
    void finishWrites();                             // header count, date, end-of-file mark

    // Transactions, while holding the exclusive lock. Before the first change the
    // table's header and length go to a journal beside it (forced to disk); each
    // existing record is saved there before it is first overwritten. Changed
    // records wait in memory (read back through read()) and reach the file after
    // their saved images are on disk. `commitName` names the commit record that a
    // transaction over several tables writes (see journal.h).
    void beginTransaction(const std::string& commitName);
    // A transaction that only appends (the history of changes): no journal of its
    // own; the journal of a table written in the same transaction keeps its state
    // at the start (companion()). Changing a record it had before is refused.
    void beginAppendOnly(const std::string& commitName);
    Companion companion() const;
    // The companion whose state this table's journal keeps, from the journal's making on.
    void setCompanion(const Companion& companion);
    bool hasCompanion() const;
    bool inTransaction() const { return tx_ != nullptr; }
    bool journaled() const;                  // changed in this transaction
    fs::path journalFile() const;
    void syncTransaction();                  // every change in the file, forced to disk
    // Every change in the file; the returned call forces it to disk (it may run on
    // another thread, while this file is left alone until it returns).
    std::function<void()> writeTransaction();
    void commitTransaction();                // removes the journal: the changes stay
    void rollbackTransaction();              // the table as it was at beginTransaction
    // Savepoints (statements inside a transaction), numbered as SQLite numbers them.
    void savepoint(int level);
    void releaseSavepoint(int level);
    void rollbackToSavepoint(int level);

private:
    struct Transaction;
    void open();
    void recoverIfJournaled();
    void writeRecord(uint32_t recno0, const char* rec);
    void bumpChangeCounter();
    void revertToStart(Transaction& tx);
    void spill();
    bool reload(const std::function<void()>& beforeChange);
    bool acquire(short type, bool upgrading);
    void waitLock(short type);

    fs::path path_;
    std::string label_;
    std::string canonical_;
    uint64_t generation_ = 0;
    int fd_ = -1;
    bool writable_ = false;
    int readOnlyWhy_ = 0;  // errno of the refused opening for writing
    Layout layout_;
    int shared_ = 0;
    bool exclusive_ = false;
    bool dirty_ = false;
    bool appended_ = false;
    bool companionOfJournals_ = false;
    std::unique_ptr<Transaction> tx_;
};

// Writes the whole content of a table file through a new file that replaces the old
// one in one rename. `writeRecords(out)` writes the records after the header (and
// may write the header's count once they are written). `inPlace(fd)`, when given,
// runs once the new file is in place, with the new file open as `fd` and still
// held under its exclusive lock, so nobody has written it yet.
void replaceFile(const fs::path& file, const std::string& header,
                 const std::function<void(int fd)>& writeRecords,
                 const std::function<void(int fd)>& inPlace = {});

// Refuses (throws Error) a table file that would be `bytes` long, past largestTable();
// `refused` says in the message what was therefore not done.
void checkTableSize(const fs::path& file, uint64_t bytes, const char* refused);

bool preadAll(int fd, char* buf, size_t n, off_t off);   // counted as table reads
bool pwriteAll(int fd, const char* buf, size_t n, off_t off);  // counted as table writes

// Byte-range lock helpers on an open descriptor (open file description locks).
bool tryLock(int fd, short type);
void unlock(int fd);

// Raises an Error for a failed system call on `file`: the office's sentence for
// errno (see file_failure.h).
[[noreturn]] void systemError(const fs::path& file, FileAction action);

}  // namespace dbase
