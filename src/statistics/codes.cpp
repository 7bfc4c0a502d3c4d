/*
 * Maps citizenship, nationality, country and locality names to national codes, first applying
 * fixed Romanian answers and otherwise querying the Siruta dictionary through FindSiruta with a
 * kind and trimmed names. A Romanian citizenship or country (text beginning with "ROM") gives 642
 * and the nationality ROMAN/ROMANA gives 1001, both without a lookup. A dictionary miss, seen as
 * IDSIR below 0, gives 0. The *Name functions use the same tests to choose the text a bulletin
 * keeps.
 */
#include "statistics/codes.h"

#include "core/services.h"
#include "core/siruta.h"

namespace orvelin::statistics {

namespace {

QString romania() { return QStringLiteral("ROMANIA"); }

// A blank name gives 0 without a lookup; otherwise the trimmed name is searched as TARA under the
// given kind, and a hit yields its TARACOD.
int dictionaryCode(SirutaKind kind, const QString& name) {
    if (TrimBlanks(name).isEmpty()) return 0;
    OSiruta key;
    key.TIP = kind;
    key.TARA = TrimBlanks(name);
    const OSiruta found = FindSiruta(key);
    return found.IDSIR < 0 ? 0 : found.TARACOD;
}

// The letters without their Romanian diacritics, in capitals.
QString plainCapitals(const QString& text) {
    // Capitals first, so only the upper-case diacritics need mapping, in both comma-below and
    // cedilla forms: "română" becomes "ROMÂNĂ" and then "ROMANA".
    QString out = TrimBlanks(text).toUpper();
    for (QChar& c : out) {
        switch (c.unicode()) {
        case 0x00C2: case 0x0102: c = QLatin1Char('A'); break;   // Â Ă
        case 0x00CE: c = QLatin1Char('I'); break;                 // Î
        case 0x0218: case 0x015E: c = QLatin1Char('S'); break;   // Ș Ş
        case 0x021A: case 0x0162: c = QLatin1Char('T'); break;   // Ț Ţ
        default: break;
        }
    }
    return out;
}

}  // namespace

bool BeginsWithRom(const QString& text) { return TrimBlanks(text).toUpper().startsWith(QLatin1String("ROM")); }

bool IsRomanianNationality(const QString& text) {
    const QString word = plainCapitals(text);
    return word == QLatin1String("ROMAN") || word == QLatin1String("ROMANA");
}

int CitizenshipCode(const QString& name) {
    return BeginsWithRom(name) ? kRomaniaCode : dictionaryCode(skCitizenship, name);
}

int NationalityCode(const QString& name) {
    return IsRomanianNationality(name) ? kRomanianNationality : dictionaryCode(skNationality, name);
}

int CountryCode(const QString& name) { return BeginsWithRom(name) ? kRomaniaCode : DictionaryCountryCode(name); }

int DictionaryCountryCode(const QString& name) { return dictionaryCode(skPlace, name); }

PlaceCodes LocalityCodes(const QString& county, const QString& locality) {
    PlaceCodes codes;
    if (TrimBlanks(county).isEmpty() && TrimBlanks(locality).isEmpty()) return codes;
    OSiruta key;
    key.TIP = skPlace;
    key.TARA = romania();
    key.JUD = TrimBlanks(county);
    key.LOC = TrimBlanks(locality);
    OSiruta found = FindSiruta(key);
    if (found.IDSIR >= 0) {
        codes.siruta = found.SIRUTA;
        codes.area = TrimBlanks(found.TIPR);
        codes.county = found.JUDCOD;
        return codes;
    }
    // With the locality cleared the key names only the county, so a known county beside an unknown
    // locality still gives its county code while siruta and area stay 0 and "".
    key.LOC.clear();
    found = FindSiruta(key);
    if (found.IDSIR >= 0) codes.county = found.JUDCOD;
    return codes;
}

QString CitizenshipName(const QString& name) { return BeginsWithRom(name) ? QStringLiteral("ROMANA") : TrimBlanks(name); }
QString NationalityName(const QString& name) {
    return IsRomanianNationality(name) ? QStringLiteral("ROMANA") : TrimBlanks(name);
}
QString CountryName(const QString& name) { return BeginsWithRom(name) ? romania() : TrimBlanks(name); }

}  // namespace orvelin::statistics
