/*
 * Rows keep their values by position and find a field's position through a Columns object that all
 * rows of one query share. Lookups by QString go through the QHash, and lookups by QLatin1String
 * go through the byte-keyed map, so no string has to be built. Every typed reader funnels through
 * at, which answers unknown positions with one static default value. Setting a field the row lacks
 * first copies the Columns if other rows still hold it, so those rows keep their shape. SelectRows
 * gives every row of a result the same Columns.
 */
#include "statistics/row.h"

#include "core/services.h"
#include "core/workspace.h"

namespace orvelin::statistics {

// The new name's place is the count before it, so places run 0, 1, 2 in the order names are added,
// and all three views must get the same place. Callers check for the name first: QHash::insert
// would overwrite the old place while emplace keeps it, and the two views would disagree.
void Row::Columns::add(const QString& name) {
    const int at = int(names.size());
    index.insert(name, at);
    byBytes.emplace(name.toStdString(), at);
    names << name;
}

// Names are upper-cased, so query fields must be asked for in capitals. A name that repeats after
// upper-casing is added once, at its first place: "id", "ID" give the single name ID at 0.
std::shared_ptr<Row::Columns> Row::ColumnsOf(const std::vector<std::string>& columns) {
    auto c = std::make_shared<Columns>();
    for (const std::string& name : columns) {
        const QString n = QString::fromStdString(name).toUpper();
        if (!c->index.contains(n)) c->add(n);
    }
    return c;
}

// This Row gets Columns of its own, shared with no other row, and its values are padded with
// default values or cut to the number of names.
Row::Row(const std::vector<std::string>& columns, const std::vector<dbase::Value>& values)
    : columns_(ColumnsOf(columns)), values_(values) {
    values_.resize(size_t(columns_->names.size()));
}

// The match is exact against the stored name. A default-constructed Row has no Columns and
// therefore no fields.
int Row::position(const QString& field) const {
    if (!columns_) return -1;
    const auto it = columns_->index.constFind(field);
    return it == columns_->index.cend() ? -1 : *it;
}

int Row::position(QLatin1String field) const {
    if (!columns_) return -1;
    // The string_view is looked up without building a std::string, because BytesHash is
    // transparent and the map compares with std::equal_to<>.
    const auto it = columns_->byBytes.find(std::string_view(field.data(), size_t(field.size())));
    return it == columns_->byBytes.end() ? -1 : it->second;
}

Row Row::Blank() const {
    // The copy shares columns_, so it has the same shape() and setting a known field takes setAt's
    // first path without adding a name.
    return Row(columns_, std::vector<dbase::Value>(columns_ ? size_t(columns_->names.size()) : 0));
}

const dbase::Value& Row::at(int position) const {
    static const dbase::Value none;
    // Position -1, meaning a missing field, and any position past a short values_ both yield the
    // static default value, so a reference can always be returned.
    return position < 0 || size_t(position) >= values_.size() ? none : values_[size_t(position)];
}

dbase::Value Row::value(const QString& field) const { return valueAt(position(field)); }
dbase::Value Row::value(QLatin1String field) const { return valueAt(position(field)); }

QString Row::text(const QString& field) const { return TrimBlanks(TextOf(value(field))); }
QString Row::text(QLatin1String field) const { return TrimBlanks(TextOf(value(field))); }

qint64 Row::number(const QString& field) const { return IntOf(value(field)); }
qint64 Row::number(QLatin1String field) const { return IntOf(value(field)); }

namespace {

// 'YYYY-MM-DD', read by hand: a month of bulletins holds tens of thousands.
QDate storedDate(const dbase::Value& v) {
    const auto* s = std::get_if<std::string>(&v);
    // Only the std::string alternative can hold a date. It needs dashes at 4 and 7, and characters
    // past the tenth are ignored: "2015-02-05" gives 2015, 2, 5. A calendar-invalid day such as
    // "2015-02-30" makes QDate invalid.
    if (!s || s->size() < 10 || (*s)[4] != '-' || (*s)[7] != '-') return {};
    int parts[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < len[p]; ++i) {
            const char c = (*s)[size_t(from[p] + i)];
            if (c < '0' || c > '9') return {};
            parts[p] = parts[p] * 10 + (c - '0');
        }
    return QDate(parts[0], parts[1], parts[2]);
}

}  // namespace

QDate Row::date(const QString& field) const { return storedDate(value(field)); }
QDate Row::date(QLatin1String field) const { return storedDate(value(field)); }

QDate Row::dateOfParts(const QString& year, const QString& month, const QString& day) const {
    // number gives 0 for a missing or NULL part, and no valid QDate has a zero year, month or day,
    // so the result is then invalid.
    return QDate(int(number(year)), int(number(month)), int(number(day)));
}

QDate Row::dateOfParts(QLatin1String year, QLatin1String month, QLatin1String day) const {
    return QDate(int(number(year)), int(number(month)), int(number(day)));
}

Row& Row::setAt(int position, const QString& field, const dbase::Value& v) {
    if (position >= 0) {
        // Rows built with the shared constructor may hold fewer values than names, so the vector
        // grows to reach the position.
        if (size_t(position) >= values_.size()) values_.resize(size_t(position) + 1);
        values_[size_t(position)] = v;
        return *this;
    }
    // A new field: this row's names part from the rows it shared them with.
    if (!columns_) columns_ = std::make_shared<Columns>();
    else if (columns_.use_count() > 1) columns_ = std::make_shared<Columns>(*columns_);
    // Padding to the name count first makes push_back land on the new field's place. With 3 names
    // and 2 values, the vector becomes 3, the field gets place 3, and the size becomes 4.
    values_.resize(size_t(columns_->names.size()));
    columns_->add(field);
    values_.push_back(v);
    return *this;
}

Row& Row::set(const QString& field, const dbase::Value& v) { return setAt(position(field), field, v); }
Row& Row::set(QLatin1String field, const dbase::Value& v) {
    const int at = position(field);
    // A QString is only built for a new field, because setAt reads the name only on that path.
    return setAt(at, at >= 0 ? QString() : QString(field), v);
}

Row& Row::set(const QString& field, const QString& text) { return set(field, TextValue(text)); }
Row& Row::set(const QString& field, qint64 n) { return set(field, Whole(n)); }
Row& Row::set(const QString& field, const QDate& date) { return set(field, DateOf(date)); }
Row& Row::set(QLatin1String field, const QString& text) { return set(field, TextValue(text)); }
Row& Row::set(QLatin1String field, qint64 n) { return set(field, Whole(n)); }
Row& Row::set(QLatin1String field, const QDate& date) { return set(field, DateOf(date)); }

dbase::Value DateOf(const QDate& date) { return DateValue(date); }

std::vector<Row> SelectRows(const std::string& sql, const std::vector<dbase::Value>& params) {
    dbase::Rows rows = db().select(sql, params);
    const auto columns = Row::ColumnsOf(rows.columns);
    std::vector<Row> out;
    out.reserve(rows.rows.size());
    // Each row takes its values by move, without padding; a short vector reads as default values
    // through at.
    for (auto& r : rows.rows) out.emplace_back(columns, std::move(r));
    return out;
}

}  // namespace orvelin::statistics
