// The Romanian personal numeric code (CNP): 13 digits S YY MM DD JJ NNN C, where S
// gives the sex and the century, YY MM DD the date of birth, JJ the county, NNN an
// order number and C the control digit. Shared by the code edit of the act editors
// and by the data revision that decodes stored codes.
#pragma once

#include <QDate>
#include <QString>

namespace orvelin::cnp {

// The date the program shows for "no date" (day 0 of the old date type).
inline QDate DataZero() { return QDate(1899, 12, 30); }

// Control digit of the first twelve digits of a code: each digit times its weight
// from "279146358279", summed, modulo 11, with remainder 10 written as 1.
// -1 when `first12` does not start with twelve digits.
int CifraControl(const QString& first12);

// A valid code: 13 digits, S one of 1, 2, 5-9, a real date of birth and the right
// control digit. An empty code counts as valid when `acceptGol` is true.
bool Corect(const QString& code, bool acceptGol = true);

// The date of birth the code encodes (century 2000 for S 5 or 6, 1900 otherwise).
// DataZero() for a code of six characters or fewer or with a date part that is not
// a number; 1 January 1900 when the numbers do not form a calendar date.
QDate NascutLa(const QString& code);

// "masculin" for an empty code or S 1, 5, 7, 9; "feminin" otherwise.
QString GetSex(const QString& code);

// The item the act editors select in their sex list when the code changes:
// "MASCULIN" for S 1, 5, 7, 9; "FEMININ" for S 2, 6, 8; "" (no item) for an empty
// code or any other first character.
QString SexItem(const QString& code);

}  // namespace orvelin::cnp
