// One row of a table by field name (a bulletin, or the act it is made from), as the
// engine gives it: texts, whole numbers and dates ('YYYY-MM-DD'), NULL for empty.
#pragma once

#include "dbase/sql.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <string>
#include <vector>

namespace orvelin::statistics {

class Row {
public:
    Row() = default;
    Row(const std::vector<std::string>& columns, const std::vector<dbase::Value>& values);

    bool has(const QString& field) const { return values_.contains(field); }
    dbase::Value value(const QString& field) const { return values_.value(field); }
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

    // The fields in the order they were first set.
    const QStringList& fields() const { return order_; }

private:
    QHash<QString, dbase::Value> values_;
    QStringList order_;
};

// Every row of a query.
std::vector<Row> SelectRows(const std::string& sql, const std::vector<dbase::Value>& params = {});

// A whole number as a bound value.
inline dbase::Value Whole(qint64 n) { return dbase::Value(std::int64_t(n)); }

// A date's bound value: 'YYYY-MM-DD', NULL for a null date.
dbase::Value DateOf(const QDate& date);

}  // namespace orvelin::statistics
