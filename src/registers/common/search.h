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

// The text as the tables keep it, in their code page: Ș, ș, Ț, ț typed with the
// comma below (a Romanian keyboard's letters) become the cedilla letters stored,
// so that a name typed so still matches. A text the code page cannot hold stays.
QString AsStored(const QString& text);

// Adds "(FIELD LIKE ?)" matching the texts that begin with `prefix`, when `prefix`
// is not empty. A "%" or "_" the clerk typed is matched as that character.
// `withoutDiacritics` ("Fara diacritice"): the letters' diacritics and case do not
// count, "STEFANESCU" finds "ŞTEFĂNESCU" and "Ştefănescu" (a term fold_prefix(FIELD, ?),
// which the folded-name indexes serve).
void AddPrefixTerm(Filter& filter, const QString& field, const QString& prefix, bool withoutDiacritics = false);

// A name as the searches without diacritics compare it: capitals, without the
// letters' diacritics ("Ştefănescu" -> "STEFANESCU").
QString FoldedName(const QString& name);

// Whether this workstation searches names without diacritics ("Fara diacritice",
// on unless turned off), and remembering the clerk's choice (local ini
// CONST/FARADIACRITICE, "DA" or "NU").
bool SearchWithoutDiacritics();
void RememberSearchWithoutDiacritics(bool on);

// Adds the acts dated in `year` (1 January to 1 January of the next year) on
// `dateField`, when the year is after `after` (1900 for births, 1800 for marriages and deaths).
void AddYearTerm(Filter& filter, const QString& dateField, int year, int after = 1900);

// Adds "(FIELD = ?)" when `value` is above 0.
void AddNumberTerm(Filter& filter, const QString& field, qint64 value);

}  // namespace orvelin::registers
