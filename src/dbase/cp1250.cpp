/*
 * Converts text between the Windows-1250 bytes of the tables and UTF-8. Decoding maps each byte
 * from 0x80 up through kHigh and writes it with appendUtf8. Encoding walks the UTF-8 with
 * nextCodePoint and looks each non-ASCII code point up in reverseTable, which is built once from
 * kHigh plus four extra letters. ASCII passes through unchanged both ways, and encoding stops at
 * the first character it cannot map.
 */
#include "dbase/cp1250.h"

#include <array>
#include <unordered_map>

namespace dbase {
namespace {

// Code points of bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// A function-local static, built on the first call (thread-safe since C++11); every later call
// returns the same map.
const std::unordered_map<char32_t, unsigned char>& reverseTable() {
    static const auto table = [] {
        std::unordered_map<char32_t, unsigned char> m;
        for (int i = 0; i < 128; ++i) m.emplace(kHigh[i], static_cast<unsigned char>(0x80 + i));
        // Romanian comma-below letters are kept as the cedilla letters the code page has.
        m.emplace(0x0218, 0xAA);  // Ș -> Ş
        m.emplace(0x0219, 0xBA);  // ș -> ş
        m.emplace(0x021A, 0xDE);  // Ț -> Ţ
        m.emplace(0x021B, 0xFE);  // ț -> ţ
        return m;
    }();
    return table;
}

}  // namespace

// Chooses 1 to 4 bytes by range. For example, U+0103 is below 0x800, so it becomes 0xC0|(0x103>>6)
// = 0xC4 followed by 0x80|(0x103&0x3F) = 0x83. No range check is made here.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Expects pos < s.size(). The lead byte gives the sequence length and its payload bits.
char32_t nextCodePoint(std::string_view s, size_t& pos) {
    const auto c = static_cast<unsigned char>(s[pos]);
    if (c < 0x80) {
        ++pos;
        return c;
    }
    int len = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        // A stray continuation byte, or a lead byte from 0xF8 up, consumes just that byte.
        ++pos;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the input consumes the rest of it, so the caller's loop
    // ends.
    if (pos + len > s.size()) {
        pos = s.size();
        return 0xFFFD;
    }
    for (int i = 1; i < len; ++i) {
        const auto cc = static_cast<unsigned char>(s[pos + i]);
        // The bad byte is not consumed and is read again as the next lead. For example, "\xC3A"
        // gives U+FFFD and then 'A'.
        if ((cc & 0xC0) != 0x80) {
            pos += i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    pos += len;
    // Over-long forms (a letter written in more bytes than it needs, the classic way
    // round a filter), UTF-16 surrogate halves and numbers past Unicode are malformed.
    static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // least[len] is the smallest code point that needs len bytes. For example, C0 80 decodes to 0,
    // which is below 0x80, so it is refused.
    if (cp < least[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0xFFFD;
    return cp;
}

// Every byte maps to one code point, so no input is rejected. Since kHigh is char16_t, each high
// byte grows to at most 3 UTF-8 bytes.
std::string fromCp1250(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 8);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out.push_back(ch);
        else
            appendUtf8(out, kHigh[c - 0x80]);
    }
    return out;
}

// On failure, out holds the part encoded so far. bad is set only when false is returned.
bool toCp1250(std::string_view utf8, std::string& out, char32_t& bad) {
    out.clear();
    out.reserve(utf8.size());
    const auto& rev = reverseTable();
    size_t pos = 0;
    while (pos < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[pos]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++pos;
            continue;
        }
        const size_t start = pos;
        const char32_t cp = nextCodePoint(utf8, pos);
        // A U+FFFD written literally as EF BF BD goes on to the lookup like any other character.
        // Only one produced by malformed input is reported here.
        if (cp == 0xFFFD && !(pos - start == 3 && utf8.substr(start, 3) == "\xEF\xBF\xBD")) {
            bad = cp;
            return false;
        }
        const auto it = rev.find(cp);
        // A code point the page lacks, such as U+4E2D, fails here and is returned in bad.
        if (it == rev.end()) {
            bad = cp;
            return false;
        }
        out.push_back(static_cast<char>(it->second));
    }
    return true;
}

}  // namespace dbase
