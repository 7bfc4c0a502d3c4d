// The act, certificate and mention stores of one table set of a register. Every
// value travels as a bound parameter; table names come from the description only.
#pragma once

#include "registers/common/act_record.h"
#include "registers/common/checks.h"
#include "registers/common/register_description.h"

#include "core/services.h"
#include "dbase/sql.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvelin::registers {

// Appends a whole number to a statement's values.
inline void AddNumber(std::vector<dbase::Value>& values, qint64 n) {
    values.emplace_back(std::in_place_type<std::int64_t>, n);
}

// BEGIN ... COMMIT around the writes of one operation; ROLLBACK when it is left
// without commit() (an exception, a refusal found inside).
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    bool open_ = true;
};

// One row of the act grid: the act's CRT and the grid's columns, in order.
struct GridRow {
    qint64 crt = 0;
    std::vector<dbase::Value> columns;
    // Its place in the grid's order (the order's fields, then the record number);
    // given by the reads of the whole register in that order.
    std::vector<dbase::Value> order = {};
};

class ActStore {
public:
    ActStore(const RegisterDescription& description, TableSet set) : d_(description), set_(std::move(set)) {}

    const TableSet& set() const { return set_; }

    // CRT and the grid columns of the acts that pass `filter`, in the grid's order:
    // all of them, or the `limit` rows from row `offset` on (a grid fetches the
    // rows it shows).
    std::vector<GridRow> list(const Filter& filter = Filter(), qint64 limit = -1, qint64 offset = 0) const;
    // The CRT of every act that passes `filter`, in the grid's order: what a grid
    // reads once; the columns of the rows in view come from gridRows.
    std::vector<qint64> crts(const Filter& filter = Filter()) const;
    // The grid columns of the acts `crts`, in that order; an act gone meanwhile
    // (deleted on another workstation) gives a row with no columns.
    std::vector<GridRow> gridRows(const std::vector<qint64>& crts) const;
    // How many acts pass `filter`.
    qint64 count(const Filter& filter = Filter()) const;

    // The whole set, unfiltered, in the grid's order with ties in record order:
    // the order the acts' index keeps, so a page of it reads only its own records.
    //
    // The number of acts, as the index keeps it (the table is read only when its
    // index cannot be used).
    qint64 liveCount() const;
    // CRT and grid columns of the rows [from, to) of all `total` acts; a page in the
    // second half is read backwards from the last act, so the index entries skipped
    // on the way are few.
    std::vector<GridRow> orderedRows(qint64 from, qint64 to, qint64 total) const;
    // The `count` acts that follow act `last` in that order, or the `count` acts that
    // come before act `first`: read from the acts' index from the act's own date on,
    // so a page next to one on screen costs its own rows, not the entries before it.
    // `sameDate` acts of that date stand between the bound and the act (the page the
    // caller has shows them). Nothing when the read does not meet the act again.
    std::optional<std::vector<GridRow>> rowsAfter(const GridRow& last, int sameDate, qint64 count) const;
    std::optional<std::vector<GridRow>> rowsBefore(const GridRow& first, int sameDate, qint64 count) const;
    // The CRT of every act in that order (the whole table is read).
    std::vector<qint64> orderedCrts() const;
    // Every bound field of the act, or nothing when no act has this CRT.
    std::optional<ActRecord> find(qint64 crt) const;
    // Writes the cleaned record under `crt`.
    void insert(qint64 crt, const ActRecord& record) const;
    // Rewrites the bound fields of act `crt`; false when no row has that CRT.
    bool update(qint64 crt, const ActRecord& record) const;

private:
    std::optional<std::vector<GridRow>> next(const GridRow& from, int sameDate, qint64 count, bool backwards) const;
    const RegisterDescription& d_;
    TableSet set_;
};

struct Certificate {
    qint64 recno = 0;  // the row's place in the table, to delete exactly this row
    qint64 crt = 0;
    QString series;
    qint64 number = 0;
    QDate date;
};

class CertificateStore {
public:
    explicit CertificateStore(TableSet set) : set_(std::move(set)) {}

    // The certificates of act `crt`, by date of issue.
    std::vector<Certificate> list(qint64 crt) const;
    void add(qint64 crt, const QString& series, qint64 number, const QDate& date) const;
    // Deletes the selected row of the selected act: another act's certificate with
    // the same series and number, or a second row of the same act, stays. False
    // when that row is no longer there as it was listed.
    bool remove(const Certificate& selected) const;

private:
    TableSet set_;
};

struct Mention {
    qint64 crt = 0;
    qint64 id = 0;  // IDMENT
    QDate date;
    QString text;   // the pieces joined
    QStringList pieces;
};

// Room of one piece of mention text (one char field).
inline constexpr int kMentionPieceWidth = 254;

// Cuts a cleaned mention into at most `pieces` pieces of 254 characters. A piece
// never ends on a blank: the tables drop trailing blanks, which would glue the
// last word of a piece to the first of the next; the blanks go to the start of
// the next piece instead. Nothing when the text cannot be stored whole in that
// many pieces. The result always has `pieces` entries (empty ones at the end).
std::optional<QStringList> SplitMention(const QString& text, int pieces);
// The stored pieces read back: joined with nothing between them.
QString JoinMention(const QStringList& pieces);

// Shown when a mention cannot be stored whole in the register's pieces.
inline const QString kMentionTooLong = QStringLiteral("Mentiunea este prea lunga si nu incape intreaga!");

// The mention editor's "&Memoreaza": "Nu ati scris nici o mentiune!" for an empty
// text, kMentionTooLong for one the register's pieces cannot hold whole.
std::optional<QString> MentionTextProblem(const QString& text, int pieces);

class MentionStore {
public:
    MentionStore(TableSet set, int pieces) : set_(std::move(set)), pieces_(pieces) {}

    // The mentions of act `crt`, by date, then IDMENT.
    std::vector<Mention> list(qint64 crt) const;
    std::optional<Mention> find(qint64 id) const;
    // Adds a mention (IDMENT from the shared counter, taken once the text is known
    // to fit); returns its IDMENT, or nothing when the text does not fit.
    std::optional<qint64> add(qint64 crt, const QDate& date, const QString& text) const;
    // False when the text does not fit (nothing is written then).
    bool update(qint64 id, const QDate& date, const QString& text) const;
    void remove(qint64 id) const;

private:
    QString pieceColumns() const;
    TableSet set_;
    int pieces_;
};

}  // namespace orvelin::registers
