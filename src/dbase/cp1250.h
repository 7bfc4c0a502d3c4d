// Windows-1250 <-> UTF-8, the only place where the tables' code page is known.
#pragma once

#include <string>
#include <string_view>

namespace dbase {

// Decodes Windows-1250 bytes. The five bytes the code page leaves undefined
// decode to the C1 control of the same number, so every byte round-trips.
std::string fromCp1250(std::string_view bytes);

// Encodes UTF-8 text. Romanian comma-below letters become their cedilla forms.
// Returns false (and the offending character in `bad`) for a character the code
// page lacks or for malformed UTF-8.
bool toCp1250(std::string_view utf8, std::string& out, char32_t& bad);

// Appends one code point as UTF-8.
void appendUtf8(std::string& out, char32_t cp);

// Decodes one code point at `pos`, advancing it; malformed input (over-long forms,
// surrogate halves and values past U+10FFFF included) yields U+FFFD.
char32_t nextCodePoint(std::string_view s, size_t& pos);

}  // namespace dbase
