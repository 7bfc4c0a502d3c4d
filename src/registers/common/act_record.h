// An act as the rules see it: field name -> value, with the table's widths and kinds
// given by the register's field bindings. The bindings load a record from a row,
// clean and limit its values, and give the columns and values of the insert and
// the update.
#pragma once

#include "dbase/dbase.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QVariant>

#include <vector>

namespace orvelin::registers {

enum class FieldKind {
    Text,    // char field: trimmed, double quotes made apostrophes, at most `width` characters
    Number,  // numeric field: a whole number of at most `width` digits
    Date,    // date field: a QDate, null for an empty date
};

struct FieldBinding {
    QString field;
    int width = 0;
    FieldKind kind = FieldKind::Text;
};

// A date kept as three number fields (year, month, day), as the birth dates of the
// registers are. Old acts may know it only in part (the year alone, month and day
// 0): such parts are kept as they are until the clerk types the whole date.
struct PartsDate {
    QString year, month, day;
};

// Parts as the register shows them: a whole date as dd.MM.yyyy; "" when none is
// known; a date known in part by what is known ("anul 1950", "luna 03.1950"), or
// as its parts when they form no date ("30.02.2021").
QString PartsDateText(qint64 year, qint64 month, qint64 day);

// The bindings of `fields`, their widths and kinds read from the table layout
// `layout` (so no width is written twice). Throws std::logic_error for a field the
// layout does not have or whose type is neither C, N nor D.
std::vector<FieldBinding> BindingsFromLayout(const std::vector<dbase::FieldDef>& layout, const QStringList& fields);

class ActRecord {
public:
    QString text(const QString& field) const { return values_.value(field).toString(); }
    qint64 number(const QString& field) const { return values_.value(field).toLongLong(); }
    QDate date(const QString& field) const { return values_.value(field).toDate(); }
    bool has(const QString& field) const { return values_.contains(field); }
    // A date kept as three number fields; invalid when the parts form no date.
    QDate date(const PartsDate& p) const { return QDate(int(number(p.year)), int(number(p.month)), int(number(p.day))); }
    // Its text as the register shows it (PartsDateText).
    QString text(const PartsDate& p) const { return PartsDateText(number(p.year), number(p.month), number(p.day)); }

    ActRecord& set(const QString& field, const QString& v) { values_[field] = v; return *this; }
    ActRecord& set(const QString& field, const char* v) { values_[field] = QString::fromUtf8(v); return *this; }
    ActRecord& set(const QString& field, qint64 v) { values_[field] = v; return *this; }
    ActRecord& set(const QString& field, int v) { values_[field] = qint64(v); return *this; }
    ActRecord& set(const QString& field, const QDate& v) { values_[field] = v; return *this; }
    // Writes `v` into the three number fields; an empty date writes zeros.
    ActRecord& set(const PartsDate& p, const QDate& v) {
        const bool ok = v.isValid();
        return set(p.year, ok ? v.year() : 0).set(p.month, ok ? v.month() : 0).set(p.day, ok ? v.day() : 0);
    }

    const QMap<QString, QVariant>& values() const { return values_; }

private:
    QMap<QString, QVariant> values_;
};

// The record of one row: columns named as the bindings' fields. Text is read as
// stored (the engine drops the padding), numbers as whole numbers, dates as QDate
// (null when empty or unreadable). Columns the bindings do not name are left out.
ActRecord LoadRecord(const std::vector<FieldBinding>& bindings, const std::vector<std::string>& columns,
                     const std::vector<dbase::Value>& row);

// The record ready to be written: texts cleaned (CleanText) and cut to their
// width, numbers kept inside their digits, missing fields empty. The editor's
// controls are limited to the same widths, so the cut never takes what the clerk saw.
ActRecord CleanRecord(const std::vector<FieldBinding>& bindings, const ActRecord& record);

// The bound value of one field of a cleaned record.
dbase::Value BoundValue(const FieldBinding& binding, const ActRecord& record);

}  // namespace orvelin::registers
