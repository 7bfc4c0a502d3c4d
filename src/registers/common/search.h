// The outcome of a search dialog: cancelled, confirmed without criteria (show every
// act), or a filter of bound terms over the act table.
#pragma once

#include "core/services.h"

#include <QString>

namespace orvelin::registers {

struct SearchOutcome {
    enum class Kind { Cancelled, NoCriteria, Filtered };
    Kind kind = Kind::Cancelled;
    Filter filter;
};

// Adds "(FIELD LIKE ?)" matching the texts that begin with `prefix`, when `prefix`
// is not empty. A "%" or "_" the clerk typed is matched as that character.
void AddPrefixTerm(Filter& filter, const QString& field, const QString& prefix);

// Adds the acts dated in `year` (1 January to 1 January of the next year) on
// `dateField`, when the year is after `after` (1900 for births, 1800 for marriages and deaths).
void AddYearTerm(Filter& filter, const QString& dateField, int year, int after = 1900);

// Adds "(FIELD = ?)" when `value` is above 0.
void AddNumberTerm(Filter& filter, const QString& field, qint64 value);

}  // namespace orvelin::registers
