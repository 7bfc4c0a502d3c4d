// The national codes a bulletin carries beside its names: citizenships,
// nationalities, countries and localities, looked up in the locality dictionary
// Siruta.dbf, with the office's rules for what counts as Romanian.
#pragma once

#include <QString>

namespace orvelin::statistics {

inline constexpr int kRomaniaCode = 642;      // country ROMANIA, citizenship ROMANA
inline constexpr int kRomanianNationality = 1001;

// A citizenship or a country whose text (trimmed, in capitals) begins with "ROM".
bool BeginsWithRom(const QString& text);

// The Romanian nationality: the word itself, "ROMAN" or "ROMANA", in any letter case
// and with or without its diacritics ("ROMÂNĂ"). The Roma minority ("ROMA", "RROMA")
// is not Romanian, although its name begins with the same letters.
bool IsRomanianNationality(const QString& text);

// The code of a citizenship: 642 for a Romanian one, else the dictionary's (0 when
// the dictionary does not know it).
int CitizenshipCode(const QString& name);
// The code of a nationality: 1001 for the Romanian one, else the dictionary's.
int NationalityCode(const QString& name);
// The code of a country: 642 for Romania, else the dictionary's.
int CountryCode(const QString& name);
// The code the dictionary gives a foreign country (kind 3, no county, no locality);
// 0 when unknown. No rule for Romania: the editors' country lists are foreign.
int DictionaryCountryCode(const QString& name);

// The codes of a Romanian locality of a county: its SIRUTA code, its one-digit area
// code (TIPR) and its county code. All 0 / "" when the dictionary does not know it;
// a county known without that locality still gives its county code.
struct PlaceCodes {
    int siruta = 0;
    QString area;
    int county = 0;
};
PlaceCodes LocalityCodes(const QString& county, const QString& locality);

// The name a bulletin keeps for a citizenship, nationality or country copied from an
// act: "ROMANA" / "ROMANIA" for the Romanian ones, else the act's text.
QString CitizenshipName(const QString& name);
QString NationalityName(const QString& name);
QString CountryName(const QString& name);

}  // namespace orvelin::statistics
