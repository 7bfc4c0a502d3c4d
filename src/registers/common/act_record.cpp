/*
 * Turns a table layout into field bindings and uses them to move an act between database rows and
 * ActRecord maps. The bindings from BindingsFromLayout drive three steps: LoadRecord fills a
 * record from a row, CleanRecord trims and clamps it to the field widths, and BoundValue turns one
 * field back into an engine value. The file also formats a date kept as three number parts, and
 * picks or lists a RegisterDescription's table sets.
 */
#include "registers/common/act_record.h"

#include "registers/common/register_description.h"

#include "core/services.h"

#include <stdexcept>

namespace orvelin::registers {

std::vector<FieldBinding> BindingsFromLayout(const std::vector<dbase::FieldDef>& layout, const QStringList& fields) {
    std::vector<FieldBinding> out;
    out.reserve(size_t(fields.size()));
    // The bindings follow the order of `fields`, not the order of the layout.
    for (const QString& name : fields) {
        const std::string want = name.toStdString();
        const dbase::FieldDef* def = nullptr;
        for (const auto& f : layout)
            if (f.name == want) def = &f;
        if (!def) throw std::logic_error("no field " + want + " in the table layout");
        FieldKind kind;
        switch (def->type) {
        case 'C': kind = FieldKind::Text; break;
        case 'N': kind = FieldKind::Number; break;
        case 'D': kind = FieldKind::Date; break;
        default: throw std::logic_error("field " + want + " has a type the editors do not fill");
        }
        out.push_back({name, def->width, kind});
    }
    return out;
}

namespace {

QVariant loadValue(const FieldBinding& b, const dbase::Value& v) {
    switch (b.kind) {
    case FieldKind::Text: return TextOf(v);
    case FieldKind::Number: return IntOf(v);
    case FieldKind::Date: return QDate::fromString(TextOf(v), Qt::ISODate);
    }
    // Reached only for a kind outside the three cases, and yields a null QVariant.
    return {};
}

// Builds a run of nines, for example 3 digits gives 999. Zero or a negative count gives 0, and the
// cap of 18 keeps the result inside qint64.
qint64 largestOfDigits(int digits) {
    qint64 m = 0;
    for (int i = 0; i < digits && i < 18; ++i) m = m * 10 + 9;
    return m;
}

}  // namespace

ActRecord LoadRecord(const std::vector<FieldBinding>& bindings, const std::vector<std::string>& columns,
                     const std::vector<dbase::Value>& row) {
    ActRecord r;
    // Stops at the shorter of the column list and the row.
    for (size_t c = 0; c < columns.size() && c < row.size(); ++c) {
        // Column names are upper-cased before matching, so only bindings whose field is written in
        // capitals can ever match.
        const QString name = QString::fromStdString(columns[c]).toUpper();
        for (const auto& b : bindings) {
            if (b.field != name) continue;
            const QVariant v = loadValue(b, row[c]);
            if (b.kind == FieldKind::Text) r.set(name, v.toString());
            else if (b.kind == FieldKind::Number) r.set(name, v.toLongLong());
            else r.set(name, v.toDate());
        }
    }
    return r;
}

ActRecord CleanRecord(const std::vector<FieldBinding>& bindings, const ActRecord& record) {
    ActRecord r;
    // Only bound fields are copied, so fields of `record` that no binding names are dropped.
    for (const auto& b : bindings) {
        switch (b.kind) {
        case FieldKind::Text:
            // The text is cleaned before it is cut, so the width counts the characters left after
            // cleaning.
            r.set(b.field, CleanText(record.text(b.field)).left(b.width));
            break;
        case FieldKind::Number: {
            const qint64 top = largestOfDigits(b.width);
            // The minus sign uses up one digit. Width 3 gives the range -99..999, and width 1
            // gives 0..9, because largestOfDigits(0) is 0.
            r.set(b.field, std::clamp(record.number(b.field), -largestOfDigits(b.width - 1), top));
            break;
        }
        case FieldKind::Date:
            // Dates pass through unchanged, and a field the record lacks becomes a null QDate.
            r.set(b.field, record.date(b.field));
            break;
        }
    }
    return r;
}

dbase::Value BoundValue(const FieldBinding& b, const ActRecord& record) {
    switch (b.kind) {
    case FieldKind::Text: return TextValue(record.text(b.field));
    case FieldKind::Number: return dbase::Value(std::int64_t(record.number(b.field)));
    case FieldKind::Date: return DateValue(record.date(b.field));
    }
    return {};
}

QString PartsDateText(qint64 year, qint64 month, qint64 day) {
    // All three parts zero means nothing is known.
    if (year == 0 && month == 0 && day == 0) return {};
    // Parts that form no calendar day, such as day 30 of month 2, make an invalid QDate and fall
    // through to the partial forms.
    const QDate whole{int(year), int(month), int(day)};
    if (whole.isValid()) return whole.toString(QStringLiteral("dd.MM.yyyy"));
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (year > 0 && month == 0 && day == 0) return QStringLiteral("anul %1").arg(year);
    if (year > 0 && month >= 1 && month <= 12 && day == 0) return QStringLiteral("luna %1.%2").arg(two(month)).arg(year);
    // Remaining cases print the raw parts zero-padded. For example, year 2021, month 2 and day 30
    // give "30.02.2021".
    return QStringLiteral("%1.%2.%3").arg(two(day), two(month)).arg(year);
}

const TableSet& RegisterDescription::setFor(const QDate& actDate, int currentYear) const {
    // The old set is used only when it exists and the act has a valid date from a year before
    // `currentYear`. An empty date always goes to the current set.
    if (old && actDate.isValid() && actDate.year() < currentYear) return *old;
    return current;
}

const PartsDate* RegisterDescription::partsDateOf(const QString& field) const {
    // Returns the first PartsDate that names `field` as its year, month or day.
    for (const PartsDate& p : partsDates)
        if (p.year == field || p.month == field || p.day == field) return &p;
    return nullptr;
}

std::vector<TableSet> RegisterDescription::sets() const {
    // The current set always comes first, followed by the old one when present.
    std::vector<TableSet> s{current};
    if (old) s.push_back(*old);
    return s;
}

}  // namespace orvelin::registers
