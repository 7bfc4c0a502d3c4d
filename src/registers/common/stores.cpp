/*
 * Reads and writes one register's table set with bound SQL, built from the table and field names
 * in its description. Transaction wraps a group of writes and rolls back unless commit() is
 * reached. ActStore serves the act grid by filter and offset, by position in the whole table, or
 * onward from a row already shown, and it writes acts through the description's field bindings.
 * CertificateStore and MentionStore work on the rows tied to an act by CRT. A mention is kept as
 * fixed-width pieces that SplitMention cuts and JoinMention puts back together.
 */
#include "registers/common/stores.h"

#include "core/settings.h"
#include "core/workspace.h"

#include <algorithm>

namespace orvelin::registers {

namespace {

// Converts to the std::string form that prepare(), exec() and the rest of the database calls take.
std::string s(const QString& q) { return q.toStdString(); }

// The piece columns count from 1: pieceName(0) is "MENTIUNE1".
QString pieceName(int i) { return QStringLiteral("MENTIUNE%1").arg(i + 1); }

}  // namespace

// ---------------------------------------------------------------- transaction

Transaction::Transaction() { db().exec("BEGIN"); }

// Leaving scope without commit() rolls back. Errors are swallowed because a destructor must not
// throw.
Transaction::~Transaction() {
    if (!open_) return;
    try {
        db().exec("ROLLBACK");
    } catch (...) {
        // The engine ends a transaction whose statement failed on its own; a
        // ROLLBACK refused then has nothing left to undo.
    }
}

// open_ is cleared only after COMMIT returns, so a COMMIT that throws leaves the destructor to try
// a rollback.
void Transaction::commit() {
    db().exec("COMMIT");
    open_ = false;
}

// ---------------------------------------------------------------- acts

std::vector<GridRow> ActStore::list(const Filter& filter, qint64 limit, qint64 offset) const {
    // The key comes first so column 0 is the CRT and the grid columns start at 1.
    QStringList cols{d_.keyField};
    for (const auto& c : d_.gridColumns) cols << c.field;
    const auto& params = filter.params();
    // The LIMIT and OFFSET placeholders are numbered after the filter's: with two filter
    // parameters they become ?3 and ?4. The key as the last order term makes ties give a stable
    // page.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 %3 ORDER BY %4, %5 LIMIT ?%6 OFFSET ?%7")
                            .arg(cols.join(QStringLiteral(", ")), set_.acts, filter.where(), d_.gridOrder, d_.keyField)
                            .arg(params.size() + 1)
                            .arg(params.size() + 2);
    std::vector<dbase::Value> values = params;
    AddNumber(values, limit);
    AddNumber(values, offset);
    dbase::Statement st = db().prepare(s(sql));
    st.bindAll(values);
    std::vector<GridRow> out;
    while (st.next()) {
        GridRow r;
        r.crt = IntOf(st.value(0));
        r.columns.reserve(d_.gridColumns.size());
        for (int i = 1; i < st.columnCount(); ++i) r.columns.push_back(st.value(i));
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<qint64> ActStore::crts(const Filter& filter) const {
    dbase::Statement st = db().prepare(s(QStringLiteral("SELECT %4 FROM %1 %2 ORDER BY %3, %4")
                                             .arg(set_.acts, filter.where(), d_.gridOrder, d_.keyField)));
    st.bindAll(filter.params());
    std::vector<qint64> out;
    while (st.next()) out.push_back(IntOf(st.value(0)));
    return out;
}

std::vector<GridRow> ActStore::gridRows(const std::vector<qint64>& crts) const {
    QStringList cols;
    for (const auto& c : d_.gridColumns) cols << c.field;
    // One lookup by CRT per row, each served from the CRT index.
    dbase::Statement st =
        db().prepare(s(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1").arg(cols.join(QStringLiteral(", ")), set_.acts, d_.keyField)));
    std::vector<GridRow> out;
    out.reserve(crts.size());
    for (qint64 crt : crts) {
        // The statement is prepared once and reset before each new CRT is bound.
        st.reset();
        st.bind(1, std::int64_t(crt));
        GridRow r;
        r.crt = crt;
        // A CRT no longer in the table still gives a row, with no columns, so the output stays
        // aligned with `crts`.
        if (st.next())
            for (int i = 0; i < st.columnCount(); ++i) r.columns.push_back(st.value(i));
        out.push_back(std::move(r));
    }
    return out;
}

qint64 ActStore::count(const Filter& filter) const {
    return IntOf(db().scalar(s(QStringLiteral("SELECT COUNT(*) FROM %1 %2").arg(set_.acts, filter.where())),
                             filter.params()));
}

namespace {

// The grid's order with the record number breaking ties, forwards or backwards.
QString orderedBy(const QString& gridOrder, bool backwards) {
    QStringList terms;
    // Backwards, "DINDATA, NR" becomes "DINDATA DESC, NR DESC, rowid DESC"; forwards it stays
    // ascending and gets ", rowid" at the end.
    for (const QString& t : gridOrder.split(u',')) terms << t.trimmed() + (backwards ? QStringLiteral(" DESC") : QString());
    terms << (backwards ? QStringLiteral("rowid DESC") : QStringLiteral("rowid"));
    return terms.join(QStringLiteral(", "));
}

}  // namespace

qint64 ActStore::liveCount() const {
    return IntOf(db().scalar("SELECT dbf_live_count(?1)", {s(set_.acts)}));
}

namespace {

// The grid's order fields and the record number, read after CRT and the columns.
QString orderColumns(const QString& gridOrder) {
    QStringList fields;
    // "DINDATA, NR" gives "DINDATA, NR, rowid": the values readOrdered keeps in GridRow::order.
    for (const QString& t : gridOrder.split(u',')) fields << t.trimmed();
    fields << QStringLiteral("rowid");
    return fields.join(QStringLiteral(", "));
}

// Expects column 0 to be the CRT, the next `columns` to be the grid, and the rest to be the order
// values.
std::vector<GridRow> readOrdered(dbase::Statement& st, std::size_t columns) {
    std::vector<GridRow> out;
    while (st.next()) {
        GridRow r;
        r.crt = IntOf(st.value(0));
        r.columns.reserve(columns);
        for (std::size_t i = 0; i < columns; ++i) r.columns.push_back(st.value(int(i) + 1));
        for (int i = int(columns) + 1; i < st.columnCount(); ++i) r.order.push_back(st.value(i));
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace

// Reads positions [from, to) of the whole table in grid order, with no filter. The scan starts
// from whichever end is nearer.
std::vector<GridRow> ActStore::orderedRows(qint64 from, qint64 to, qint64 total) const {
    std::vector<GridRow> out;
    if (to <= from) return out;
    QStringList cols{d_.keyField};
    for (const auto& c : d_.gridColumns) cols << c.field;
    // For example, with total 1000, from 900 and to 950 the scan runs backwards with offset 50 and
    // limit 50. That reads positions 949 down to 900, and the rows are then reversed.
    const bool backwards = 2 * from >= total;
    const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4 LIMIT ?1 OFFSET ?2")
                            .arg(cols.join(QStringLiteral(", ")), orderColumns(d_.gridOrder), set_.acts,
                                 orderedBy(d_.gridOrder, backwards));
    std::vector<dbase::Value> values;
    AddNumber(values, to - from);
    // The offset is held at 0 when `to` passes the total.
    AddNumber(values, backwards ? std::max<qint64>(0, total - to) : from);
    dbase::Statement st = db().prepare(s(sql));
    st.bindAll(values);
    out = readOrdered(st, d_.gridColumns.size());
    if (backwards) std::reverse(out.begin(), out.end());
    return out;
}

std::optional<std::vector<GridRow>> ActStore::rowsAfter(const GridRow& last, int sameDate, qint64 count) const {
    return next(last, sameDate, count, false);
}

std::optional<std::vector<GridRow>> ActStore::rowsBefore(const GridRow& first, int sameDate, qint64 count) const {
    return next(first, sameDate, count, true);
}

std::optional<std::vector<GridRow>> ActStore::next(const GridRow& from, int sameDate, qint64 count,
                                                   bool backwards) const {
    // Needs the order values readOrdered stored; a row without them, or with a null first value,
    // gives nullopt so the caller reads by position.
    if (from.order.empty() || dbase::isNull(from.order.front())) return std::nullopt;
    QStringList cols{QStringLiteral("CRT")};
    for (const auto& c : d_.gridColumns) cols << c.field;
    // Only the first order field, such as DINDATA, bounds the scan; the full order sorts within
    // it.
    const QString first = d_.gridOrder.split(u',').front().trimmed();
    // From the act's date on: the acts of that date before it (`sameDate`, it
    // included) come first and are dropped.
    const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 %5 ?1 ORDER BY %6 LIMIT ?2")
                            .arg(cols.join(QStringLiteral(", ")), orderColumns(d_.gridOrder), set_.acts, first,
                                 backwards ? QStringLiteral("<=") : QStringLiteral(">="),
                                 orderedBy(d_.gridOrder, backwards));
    std::vector<dbase::Value> values{from.order.front()};
    // Asks for `sameDate` extra rows: the acts of the starting date that come up to and including
    // `from`.
    AddNumber(values, count + sameDate);
    dbase::Statement st = db().prepare(s(sql));
    st.bindAll(values);
    std::vector<GridRow> rows = readOrdered(st, d_.gridColumns.size());
    // The act itself must close the dropped acts: otherwise the register changed
    // under the list, and the caller reads the page by its position.
    if (sameDate < 1 || int(rows.size()) < sameDate || rows[size_t(sameDate) - 1].order != from.order) return std::nullopt;
    rows.erase(rows.begin(), rows.begin() + sameDate);
    if (backwards) std::reverse(rows.begin(), rows.end());
    return rows;
}

std::vector<qint64> ActStore::orderedCrts() const {
    dbase::Statement st =
        db().prepare(s(QStringLiteral("SELECT %3 FROM %1 ORDER BY %2").arg(set_.acts, orderedBy(d_.gridOrder, false), d_.keyField)));
    std::vector<qint64> out;
    while (st.next()) out.push_back(IntOf(st.value(0)));
    return out;
}

std::optional<ActRecord> ActStore::find(qint64 crt) const {
    QStringList cols;
    for (const auto& b : d_.bindings) cols << b.field;
    const dbase::Rows rows =
        db().select(s(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1").arg(cols.join(QStringLiteral(", ")), set_.acts, d_.keyField)),
                    {std::int64_t(crt)});
    // An unknown CRT gives nullopt; otherwise the row is mapped onto the bindings by its column
    // names.
    if (rows.rows.empty()) return std::nullopt;
    return LoadRecord(d_.bindings, rows.columns, rows.rows.front());
}

void ActStore::insert(qint64 crt, const ActRecord& record) const {
    // The record is cleaned before binding, so the values stored are the cleaned ones.
    const ActRecord clean = CleanRecord(d_.bindings, record);
    QStringList cols{d_.keyField};
    QStringList marks{QStringLiteral("?1")};
    std::vector<dbase::Value> values{std::int64_t(crt)};
    for (const auto& b : d_.bindings) {
        cols << b.field;
        values.push_back(BoundValue(b, clean));
        // Placeholders follow the values: the key is ?1 and the bindings take ?2 onward.
        marks << QStringLiteral("?%1").arg(values.size());
    }
    db().exec(s(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(set_.acts, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))),
              values);
}

// True only when a row with this key changed. The key is bound last: with three bindings the WHERE
// uses ?4.
bool ActStore::update(qint64 crt, const ActRecord& record) const {
    const ActRecord clean = CleanRecord(d_.bindings, record);
    QStringList sets;
    std::vector<dbase::Value> values;
    for (const auto& b : d_.bindings) {
        values.push_back(BoundValue(b, clean));
        sets << QStringLiteral("%1 = ?%2").arg(b.field).arg(values.size());
    }
    AddNumber(values, crt);
    return db().exec(s(QStringLiteral("UPDATE %1 SET %2 WHERE %4 = ?%3")
                           .arg(set_.acts, sets.join(QStringLiteral(", ")))
                           .arg(values.size())
                           .arg(d_.keyField)),
                     values) > 0;
}

// ---------------------------------------------------------------- certificates

std::vector<Certificate> CertificateStore::list(qint64 crt) const {
    // A date's certificates come in the order the rows were added, through rowid.
    const dbase::Rows rows = db().select(
        s(QStringLiteral("SELECT rowid, CRT, CERTIFS, CERTIFNR, CERTIFDATA FROM %1 WHERE CRT = ?1 "
                         "ORDER BY CERTIFDATA, rowid")
              .arg(set_.certificates)),
        {std::int64_t(crt)});
    std::vector<Certificate> out;
    for (const auto& r : rows.rows)
        out.push_back({IntOf(r[0]), IntOf(r[1]), TextOf(r[2]), IntOf(r[3]),
                       QDate::fromString(TextOf(r[4]), Qt::ISODate)});
    return out;
}

void CertificateStore::add(qint64 crt, const QString& series, qint64 number, const QDate& date) const {
    db().exec(s(QStringLiteral("INSERT INTO %1 (CRT, CERTIFS, CERTIFNR, CERTIFDATA) VALUES (?1, ?2, ?3, ?4)")
                    .arg(set_.certificates)),
              {std::int64_t(crt), TextValue(CleanText(series).toUpper().left(5)), std::int64_t(number),
               DateValue(date)});
}

bool CertificateStore::remove(const Certificate& c) const {
    // The row number alone could name another row after a pack on another
    // workstation; the row's values make sure it is still the one listed.
    return db().exec(s(QStringLiteral("DELETE FROM %1 WHERE rowid = ?1 AND CRT = ?2 AND CERTIFS = ?3 "
                                      "AND CERTIFNR = ?4 AND CERTIFDATA IS ?5")
                           .arg(set_.certificates)),
                     {std::int64_t(c.recno), std::int64_t(c.crt), TextValue(c.series), std::int64_t(c.number),
                      DateValue(c.date)}) > 0;
}

// ---------------------------------------------------------------- mentions

std::optional<QStringList> SplitMention(const QString& text, int pieces) {
    // Cuts the text into at most `pieces` pieces of at most kMentionPieceWidth characters each.
    // The blanks at a piece's end are carried to the start of the next piece, and any unused
    // pieces are filled with "".
    QStringList out;
    int at = 0;
    while (at < text.size()) {
        // More text is left after the last piece was filled, so the mention does not fit.
        if (out.size() == pieces) return std::nullopt;
        int end = std::min<int>(at + kMentionPieceWidth, text.size());
        // Back off over blanks so the piece ends on a character the table keeps.
        while (end > at && text.at(end - 1) == QLatin1Char(' ')) --end;
        if (end == at) return std::nullopt;  // a run of blanks longer than a piece
        out << text.mid(at, end - at);
        at = end;
    }
    while (out.size() < pieces) out << QString();
    return out;
}

// The inverse of SplitMention: since only the carried blanks moved, joining gives the split text
// back.
QString JoinMention(const QStringList& pieces) { return pieces.join(QString()); }

// nullopt means the text can be stored; the checks run on the cleaned text, as add() and update()
// store it.
std::optional<QString> MentionTextProblem(const QString& text, int pieces) {
    const QString clean = CleanText(text);
    if (clean.isEmpty()) return QStringLiteral("Nu ati scris nici o mentiune!");
    if (!SplitMention(clean, pieces)) return kMentionTooLong;
    return std::nullopt;
}

QString MentionStore::pieceColumns() const {
    QStringList cols;
    // With pieces_ 2 this gives "MENTIUNE1, MENTIUNE2", the order the values are read and bound
    // in.
    for (int i = 0; i < pieces_; ++i) cols << pieceName(i);
    return cols.join(QStringLiteral(", "));
}

std::vector<Mention> MentionStore::list(qint64 crt) const {
    const dbase::Rows rows = db().select(
        s(QStringLiteral("SELECT CRT, IDMENT, MDATA, %1 FROM %2 WHERE CRT = ?1 ORDER BY MDATA, IDMENT")
              .arg(pieceColumns(), set_.mentions)),
        {std::int64_t(crt)});
    std::vector<Mention> out;
    for (const auto& r : rows.rows) {
        Mention m{IntOf(r[0]), IntOf(r[1]), QDate::fromString(TextOf(r[2]), Qt::ISODate), {}, {}};
        // The pieces start after CRT, IDMENT and MDATA, at column 3.
        for (int i = 0; i < pieces_; ++i) m.pieces << TextOf(r[size_t(3 + i)]);
        m.text = JoinMention(m.pieces);
        out.push_back(std::move(m));
    }
    return out;
}

std::optional<Mention> MentionStore::find(qint64 id) const {
    // The act is looked up first, and its mentions are read through list() so that this mention is
    // put together the same way.
    const dbase::Value crt =
        db().scalar(s(QStringLiteral("SELECT CRT FROM %1 WHERE IDMENT = ?1").arg(set_.mentions)), {std::int64_t(id)});
    if (dbase::isNull(crt)) return std::nullopt;
    for (auto& m : list(IntOf(crt)))
        if (m.id == id) return m;
    return std::nullopt;
}

std::optional<qint64> MentionStore::add(qint64 crt, const QDate& date, const QString& text) const {
    const auto split = SplitMention(CleanText(text), pieces_);
    // A text that does not fit returns before NextIndex is called, so no id is drawn for it.
    if (!split) return std::nullopt;
    const qint64 id = NextIndex(QStringLiteral("IDMENT")).toLongLong();
    QStringList marks;
    std::vector<dbase::Value> values{std::int64_t(crt), DateValue(date)};
    for (int i = 0; i < pieces_; ++i) {
        values.push_back(TextValue(split->at(i)));
        marks << QStringLiteral("?%1").arg(values.size());
    }
    // The id is bound last: with 2 pieces CRT is ?1, MDATA ?2, the pieces ?3 and ?4, and IDMENT
    // ?5.
    AddNumber(values, id);
    db().exec(s(QStringLiteral("INSERT INTO %1 (CRT, MDATA, %2, IDMENT) VALUES (?1, ?2, %3, ?%4)")
                    .arg(set_.mentions, pieceColumns(), marks.join(QStringLiteral(", ")))
                    .arg(values.size())),
              values);
    return id;
}

bool MentionStore::update(qint64 id, const QDate& date, const QString& text) const {
    const auto split = SplitMention(CleanText(text), pieces_);
    // false means only that the text does not fit; true does not say whether a row with this id
    // existed.
    if (!split) return false;
    QStringList sets{QStringLiteral("MDATA = ?1")};
    std::vector<dbase::Value> values{DateValue(date)};
    for (int i = 0; i < pieces_; ++i) {
        values.push_back(TextValue(split->at(i)));
        sets << QStringLiteral("%1 = ?%2").arg(pieceName(i)).arg(values.size());
    }
    AddNumber(values, id);
    db().exec(s(QStringLiteral("UPDATE %1 SET %2 WHERE IDMENT = ?%3")
                    .arg(set_.mentions, sets.join(QStringLiteral(", ")))
                    .arg(values.size())),
              values);
    return true;
}

void MentionStore::remove(qint64 id) const {
    // Removes the mention by its id alone, whatever act it belongs to.
    db().exec(s(QStringLiteral("DELETE FROM %1 WHERE IDMENT = ?1").arg(set_.mentions)), {std::int64_t(id)});
}

}  // namespace orvelin::registers
