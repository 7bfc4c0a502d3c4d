// SQL over the dBase tables of a data folder, through an SQLite virtual-table
// module. Values always travel as bound parameters (?1, ?2, ...).
#pragma once

#include "dbase.h"
#include "history.h"

#include <initializer_list>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dbase {

class Database;

// One prepared statement. Rows are read with next(); columns with value().
// While a statement is part-way through its rows it holds its tables' shared locks,
// which keep other workstations' writes waiting: read the rows and let it finish
// (or reset() it) rather than keeping it open.
class Statement {
public:
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    ~Statement();

    Statement& bind(int index, const Value& value);  // index from 1
    Statement& bindAll(const std::vector<Value>& values);

    // Runs the statement up to its next row; false when there are no more rows
    // (or the statement writes and has finished).
    bool next();

    int columnCount() const;
    std::string columnName(int column) const;
    Value value(int column) const;
    Value value(std::string_view columnName) const;
    // The same into `out`, whose text keeps its room: rows read by the hundred
    // thousand build no new string for each value.
    void valueInto(int column, Value& out) const;

    // Rewinds the statement so it can run again with new bindings.
    void reset();

private:
    friend class Database;
    Statement(Database* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    Database* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool started_ = false;
};

// The whole result of a query.
struct Rows {
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> rows;
};

class Database {
public:
    // Presents every .dbf file of `dataDir` as a table named by its file's stem.
    explicit Database(fs::path dataDir);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const fs::path& dataDir() const { return dataDir_; }

    // Presents another table file (a work table in the temporary folder) under `name`.
    void attach(const std::string& name, const fs::path& file);
    void detach(const std::string& name);

    // Looks at the data folder again: new files become tables, removed ones go.
    void refresh();

    // One statement; a text holding another statement after it is refused
    // (splitStatements() gives the statements of a text one by one).
    Statement prepare(std::string_view sql);

    // Runs a statement without result rows; returns the number of rows it changed.
    std::int64_t exec(std::string_view sql, const std::vector<Value>& params = {});

    // Runs a query and returns all its rows.
    Rows select(std::string_view sql, const std::vector<Value>& params = {});

    // The first column of the first row, or NULL when there is no row.
    Value scalar(std::string_view sql, const std::vector<Value>& params = {});

    // Whether a transaction begun by BEGIN (or a Transaction) is still open.
    bool inTransaction() const;

    // Who makes this connection's changes, as the history of the data folder records
    // them (history.h). Every change a statement makes to a recorded table goes into
    // the history in the statement's transaction.
    void setAuthor(Author author);
    const Author& author() const;
    // Records changes made outside the tables (the settings files) at once, in a
    // transaction of the history table alone; refused inside a transaction.
    void recordOutside(const std::vector<HistoryChange>& changes);

    sqlite3* handle() const { return db_; }

private:
    friend class Statement;
    void attachTable(const std::string& name, const fs::path& file);
    void dropTable(const std::string& name);
    bool refreshAfterError(const std::string& message);

    fs::path dataDir_;
    sqlite3* db_ = nullptr;
    struct Presented {
        std::string name;
        fs::path file;
        std::vector<FieldDef> fields;  // the layout SQL was given
    };
    bool refreshChangedLayouts(const std::set<std::string>& skip = {});
    std::map<std::string, Presented> tables_;  // NAME -> table
    std::set<std::string> attached_;                                   // NAMEs given by attach()
    std::map<std::string, fs::path> broken_;                           // damaged files of the folder

public:
    struct ModuleState;  // what the table module shares across the connection's tables

private:
    void open();  // the module, collation, functions and tables of the connection
    ModuleState* module_ = nullptr;  // owned by the connection db_
};

// The statements of an SQL text, in order, each with its own text (what the
// IT staff's tool is given); the blanks, semicolons and comments between them are
// left out. A semicolon inside a string, a quoted name or a comment ends nothing.
std::vector<std::string> splitStatements(std::string_view sql);

// A transaction over a database: BEGIN at construction, COMMIT in commit(), and
// ROLLBACK when it goes out of scope uncommitted (an exception on the way out).
// Every table it writes stays locked for this workstation until it ends, and
// either every change of it is kept or none.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& db_;
    bool open_ = true;
};

}  // namespace dbase
