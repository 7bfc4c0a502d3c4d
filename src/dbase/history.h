// The history of changes: every record the program adds, changes or deletes in a
// table of the data folder is written to the history table (Istoric.dbf) beside
// them, inside the same transaction as the change, so the journals that guard the
// tables guard the history too: a rolled-back or killed transaction leaves neither.
//
// A change is one or more rows of the history table: when, which workstation,
// which user, which table and record (its key, and the act it belongs to), the
// action, and for each field its old and new value. A value longer than the
// history's value fields goes on as many rows as it needs (PARTE 1, 2, ...). An
// addition lists the values written, a deletion the values the record held.
// Nothing ever changes or removes a row of the history: SQL may only read it.
#pragma once

#include "dbase/dbase.h"

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dbase {

class DbfFile;
class DiskIndex;

// The history table of a data folder: Istoric.dbf, with these fields.
inline constexpr const char* kHistoryStem = "Istoric";
std::vector<FieldDef> historyFields();
inline constexpr int kHistoryValueWidth = 100;  // VECHI, NOU: one piece of a value

// The actions, as ACTIUNE holds them.
inline constexpr const char* kHistoryAdded = "ADAUGARE";
inline constexpr const char* kHistoryChanged = "MODIFICARE";
inline constexpr const char* kHistoryDeleted = "STERGERE";
// What stands in the history for the value of a secret field (a password hash).
inline constexpr const char* kHistorySecret = "***";

// How the records of one table are named in the history.
struct HistorySpec {
    std::string key;                  // the record's own key field ("CRT", "IDMENT", "UTZ"); "" none
    std::string act;                  // the field naming the act it belongs to ("CRT"); "" none
    std::vector<std::string> secret;  // fields whose values are never written out
};

// Declares that the tables whose stem is `stem` (any letter case) are recorded when
// they stand in a data folder beside its history table. Tables without a
// declaration (work tables, tables attached from elsewhere) are not recorded.
void declareHistory(const std::string& stem, HistorySpec spec);
std::optional<HistorySpec> declaredHistory(const std::string& stem);

// Who makes the changes of a connection.
struct Author {
    std::string user;
    std::string workstation;
};

// This machine's name.
std::string hostName();

// One change written by the recorder.
struct HistoryChange {
    std::string table;  // as TABELA holds it
    std::string key;    // CHEIE
    std::string action;
    std::string field;  // CAMP
    std::string before, after;
    std::int64_t act = 0;  // CRT; 0 none
};

// The recorder of one connection (internal to the engine: the SQL module calls it).
// Rows are kept in memory while the transaction runs (statements inside it may be
// rolled back to their savepoints) and go to the history table when the
// transaction's tables are made durable, as one more table of the transaction.
class HistoryRecorder {
public:
    explicit HistoryRecorder(fs::path dataDir);
    ~HistoryRecorder();
    HistoryRecorder(const HistoryRecorder&) = delete;
    HistoryRecorder& operator=(const HistoryRecorder&) = delete;

    Author author;

    // What is recorded of a table presented from `file` (its key fields), when its changes are recorded.
    std::optional<HistorySpec> specFor(const fs::path& file, const std::string& name) const;
    // Whether `file` is the history table of this data folder.
    bool isHistoryFile(const fs::path& file) const;
    // Whether `file` stands in this data folder (where the history would be).
    bool inDataFolder(const fs::path& file) const;

    // A record of `table` changed: `before` null for an addition, `after` null for a
    // deletion (both in the table's layout).
    void note(const DbfFile& table, const HistorySpec& spec, const char* before, const char* after);

    // Statement savepoints of the transaction.
    void savepoint(int level);
    void release(int level);
    void rollbackTo(int level);

    // Before the first change of a recorded table in a transaction: the history
    // joins it (locked until the transaction ends, only appended to) and `table`'s
    // journal keeps the history's state at the start, so that a rollback, or the
    // next opener after a killed writer, cuts the history back with the table.
    // enter() takes the history's lock alone, before the recorded table's own lock:
    // every writer takes the history first, so two transactions never wait for each
    // other's tables and history in opposite order.
    void join(DbfFile& table, const std::string& commitName);
    bool enter(const std::string& commitName);
    bool joined() const { return joined_; }

    // Writes the rows kept so far into the history table. Forcing them to disk goes
    // on beside the tables' own (one flush of the device serves both); durable()
    // waits for it, before the transaction's commit point.
    void flush();
    void durable();
    // The end of the transaction: rollback() cuts the history back (before the
    // tables' journals go), end() keeps what is written (committed, or cut back
    // already) and releases the lock once no journal names the history.
    void rollback();
    void end();

    // Changes made outside the tables (settings files): written at once, in a
    // transaction of their own.
    void recordNow(const std::vector<HistoryChange>& changes);

private:
    bool open();
    void append(const HistoryChange& change, const std::string& date, const std::string& time);
    std::string changeRecord(const HistoryChange& change, const std::string& date, const std::string& time) const;
    void appendField(std::string rec, const std::string& field, const std::string& before, const std::string& after);
    void put(std::string& rec, const char* name, const Value& v) const;
    std::string fitted(const char* name, const std::string& text) const;
    void appendsFrom();
    void vouchAppends();

    fs::path dataDir_;
    fs::path file_;
    std::unique_ptr<DbfFile> history_;
    std::unique_ptr<DiskIndex> disk_;
    bool checked_ = false;   // whether the history table was looked for in this transaction
    bool joined_ = false;    // the history table is part of the transaction under way
    std::string rows_;       // encoded history records waiting for the flush
    std::future<void> syncing_;  // the flush to disk of the rows written
    std::string indexMark_;  // the history as the transaction found it, for its index
    std::vector<std::pair<int, size_t>> marks_;  // savepoint level -> rows_ size at it
};

}  // namespace dbase
