// One row of a table by field name (a bulletin, or the act it is made from), as the
// engine gives it: texts, whole numbers and dates ('YYYY-MM-DD'), NULL for empty.
// The rows of one query share their column names.
#pragma once

#include "dbase/sql.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvelin::statistics {

class Row {
public:
    Row() = default;
    Row(const std::vector<std::string>& columns, const std::vector<dbase::Value>& values);

    bool has(const QString& field) const { return position(field) >= 0; }
    dbase::Value value(const QString& field) const;
    // The text without the blanks at both ends; "" for NULL; numbers in decimal.
    QString text(const QString& field) const;
    // A whole number; 0 for NULL, blank text or anything that is not a number.
    qint64 number(const QString& field) const;
    // A date field; null when empty or not a date.
    QDate date(const QString& field) const;
    // A date kept as three numbers; null when they do not form one.
    QDate dateOfParts(const QString& year, const QString& month, const QString& day) const;

    // The same for the program's own field names, found without making a QString
    // (the export reads a hundred fields of each of thousands of bulletins).
    bool has(QLatin1String field) const { return position(field) >= 0; }
    dbase::Value value(QLatin1String field) const;
    QString text(QLatin1String field) const;
    qint64 number(QLatin1String field) const;
    QDate date(QLatin1String field) const;
    QDate dateOfParts(QLatin1String year, QLatin1String month, QLatin1String day) const;

    // The place of a field among the row's values, -1 when it has none; the value at
    // a place. Rows of one query (or made alike, see Blank) share their places: `shape`
    // tells them apart.
    int position(const QString& field) const;
    int position(QLatin1String field) const;
    const dbase::Value& at(int position) const;
    const void* shape() const { return columns_.get(); }
    // A row with the same fields, all NULL: setting them finds their places and adds none.
    Row Blank() const;

    Row& set(const QString& field, const dbase::Value& v);
    Row& set(const QString& field, const QString& text);
    Row& set(const QString& field, const char* text) { return set(field, QString::fromUtf8(text)); }
    Row& set(const QString& field, qint64 n);
    Row& set(const QString& field, int n) { return set(field, qint64(n)); }
    Row& set(const QString& field, const QDate& date);  // a null date stores NULL
    Row& set(QLatin1String field, const dbase::Value& v);
    Row& set(QLatin1String field, const QString& text);
    Row& set(QLatin1String field, const char* text) { return set(field, QString::fromUtf8(text)); }
    Row& set(QLatin1String field, qint64 n);
    Row& set(QLatin1String field, int n) { return set(field, qint64(n)); }
    Row& set(QLatin1String field, const QDate& date);

    // The fields in the order they were first set (or the query's columns).
    QStringList fields() const { return columns_ ? columns_->names : QStringList(); }

    // The names of a query's columns, shared by its rows.
    struct Columns {
        QStringList names;
        QHash<QString, int> index;
        // The same places by the names' bytes (field names are ASCII).
        struct BytesHash {
            using is_transparent = void;
            size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
        };
        std::unordered_map<std::string, int, BytesHash, std::equal_to<>> byBytes;
        void add(const QString& name);
    };
    Row(std::shared_ptr<Columns> columns, std::vector<dbase::Value> values)
        : columns_(std::move(columns)), values_(std::move(values)) {}
    static std::shared_ptr<Columns> ColumnsOf(const std::vector<std::string>& columns);

private:
    dbase::Value valueAt(int position) const { return at(position); }
    Row& setAt(int position, const QString& field, const dbase::Value& v);

    // Shared with the other rows of a query until this row gets a field of its own.
    std::shared_ptr<Columns> columns_;
    std::vector<dbase::Value> values_;
};

// Every row of a query.
std::vector<Row> SelectRows(const std::string& sql, const std::vector<dbase::Value>& params = {});

// A whole number as a bound value.
inline dbase::Value Whole(qint64 n) { return dbase::Value(std::int64_t(n)); }

// A date's bound value: 'YYYY-MM-DD', NULL for a null date.
dbase::Value DateOf(const QDate& date);

}  // namespace orvelin::statistics
