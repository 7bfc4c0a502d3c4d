// Romanian text rules shared by the SQL layer: alphabetical order and case.
#pragma once

#include <string>
#include <string_view>

namespace dbase {

// Order of a Romanian reader: A Ă Â B C ... I Î J ... S Ş T Ţ U ... Z, letters with
// other accents beside their base letter, case and accents deciding only between
// otherwise equal texts. Total: different texts never compare equal.
int compareRomanian(std::string_view a, std::string_view b);

std::string upperRomanian(std::string_view utf8);
std::string lowerRomanian(std::string_view utf8);

// The form a name is searched by when its diacritics do not count: capitals with
// the Romanian letters and the other Latin letters with accents turned into their
// base letter ("Ştefănescu", "ȘTEFĂNESCU" -> "STEFANESCU"; "ß" -> "SS").
std::string foldRomanian(std::string_view utf8);

char32_t upperCodePoint(char32_t cp);
char32_t lowerCodePoint(char32_t cp);

}  // namespace dbase
