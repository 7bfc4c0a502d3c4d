// Text helpers shared by the template generators.
#pragma once

#include "dbase/cp1250.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace templategen {

// The lines of a text, without their line ends (LF or CR LF).
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

inline std::vector<std::string> split(const std::string& line, char sep) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : line) {
        if (c == sep) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// Without leading and trailing blanks and tabs.
inline std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// UTF-8 text as Windows-1250 bytes; a character the code page lacks is an error
// naming `where` and the character.
inline std::string toCp1250OrThrow(const std::string& utf8, const std::string& where) {
    std::string bytes;
    char32_t bad = 0;
    if (!dbase::toCp1250(utf8, bytes, bad)) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(bad));
        throw std::runtime_error(where + ": " + code + " has no Windows-1250 byte");
    }
    return bytes;
}

}  // namespace templategen
