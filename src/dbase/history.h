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

    // A record of `table` changed: `before` null for an addition, `after` null for a
    // deletion (both in the table's layout).
    void note(const DbfFile& table, const HistorySpec& spec, const char* before, const char* after);

    // Statement savepoints of the transaction.
    void savepoint(int level);
    void release(int level);
    void rollbackTo(int level);

    // Writes the rows kept so far into the history table, in a transaction of the
    // history table named `commitName`, made durable. Returns the history's file
    // when it now belongs to the transaction (the caller counts it among the
    // transaction's tables), or null when there was nothing to write.
    DbfFile* flush(const std::string& commitName);
    // The end of the transaction: the history's part is kept or undone, the lock
    // released, the rows forgotten.
    void commit();
    void rollback();

    // Changes made outside the tables (settings files): written at once, in a
    // transaction of their own.
    void recordNow(const std::vector<HistoryChange>& changes);

private:
    bool open();
    void append(const HistoryChange& change, const std::string& date, const std::string& time);
    void finish(bool keep);

    fs::path dataDir_;
    fs::path file_;
    std::unique_ptr<DbfFile> history_;
    std::unique_ptr<DiskIndex> disk_;
    bool checked_ = false;   // whether the history table was looked for in this transaction
    bool joined_ = false;    // the history table is part of the transaction under way
    std::string rows_;       // encoded history records waiting for the flush
    std::vector<std::pair<int, size_t>> marks_;  // savepoint level -> rows_ size at it
};

}  // namespace dbase
