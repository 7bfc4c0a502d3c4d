// One row of a table by field name (a bulletin, or the act it is made from), as the
// engine gives it: texts, whole numbers and dates ('YYYY-MM-DD'), NULL for empty.
// The rows of one query share their column names.
#pragma once

#include "dbase/sql.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace orvelin::statistics {

class Row {
public:
    Row() = default;
    Row(const std::vector<std::string>& columns, const std::vector<dbase::Value>& values);

    bool has(const QString& field) const { return columns_ && columns_->index.contains(field); }
    dbase::Value value(const QString& field) const;
    // The text without the blanks at both ends; "" for NULL; numbers in decimal.
    QString text(const QString& field) const;
    // A whole number; 0 for NULL, blank text or anything that is not a number.
    qint64 number(const QString& field) const;
    // A date field; null when empty or not a date.
    QDate date(const QString& field) const;
    // A date kept as three numbers; null when they do not form one.
    QDate dateOfParts(const QString& year, const QString& month, const QString& day) const;

    Row& set(const QString& field, const dbase::Value& v);
    Row& set(const QString& field, const QString& text);
    Row& set(const QString& field, const char* text) { return set(field, QString::fromUtf8(text)); }
    Row& set(const QString& field, qint64 n);
    Row& set(const QString& field, int n) { return set(field, qint64(n)); }
    Row& set(const QString& field, const QDate& date);  // a null date stores NULL

    // The fields in the order they were first set (or the query's columns).
    QStringList fields() const { return columns_ ? columns_->names : QStringList(); }

    // The names of a query's columns, shared by its rows.
    struct Columns {
        QStringList names;
        QHash<QString, int> index;
    };
    Row(std::shared_ptr<Columns> columns, std::vector<dbase::Value> values)
        : columns_(std::move(columns)), values_(std::move(values)) {}
    static std::shared_ptr<Columns> ColumnsOf(const std::vector<std::string>& columns);

private:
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
