#include "statistics/row.h"

#include "core/services.h"
#include "core/workspace.h"

namespace orvelin::statistics {

Row::Row(const std::vector<std::string>& columns, const std::vector<dbase::Value>& values) {
    for (size_t i = 0; i < columns.size() && i < values.size(); ++i)
        set(QString::fromStdString(columns[i]).toUpper(), values[i]);
}

QString Row::text(const QString& field) const { return TrimBlanks(TextOf(value(field))); }

qint64 Row::number(const QString& field) const { return IntOf(value(field)); }

QDate Row::date(const QString& field) const {
    return QDate::fromString(TextOf(value(field)).left(10), QStringLiteral("yyyy-MM-dd"));
}

QDate Row::dateOfParts(const QString& year, const QString& month, const QString& day) const {
    return QDate(int(number(year)), int(number(month)), int(number(day)));
}

Row& Row::set(const QString& field, const dbase::Value& v) {
    if (!values_.contains(field)) order_ << field;
    values_.insert(field, v);
    return *this;
}

Row& Row::set(const QString& field, const QString& text) { return set(field, TextValue(text)); }
Row& Row::set(const QString& field, qint64 n) { return set(field, Whole(n)); }
Row& Row::set(const QString& field, const QDate& date) { return set(field, DateOf(date)); }

dbase::Value DateOf(const QDate& date) { return DateValue(date); }

std::vector<Row> SelectRows(const std::string& sql, const std::vector<dbase::Value>& params) {
    const dbase::Rows rows = db().select(sql, params);
    std::vector<Row> out;
    out.reserve(rows.rows.size());
    for (const auto& r : rows.rows) out.emplace_back(rows.columns, r);
    return out;
}

}  // namespace orvelin::statistics
