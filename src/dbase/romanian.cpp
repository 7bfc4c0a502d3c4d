#include "dbase/romanian.h"

#include "dbase/cp1250.h"

#include <array>

namespace dbase {

char32_t upperCodePoint(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0xB5) return c;
    if (c == 0xB5) return c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x137) return c & ~char32_t(1);
    if (c >= 0x139 && c <= 0x148) return (c % 2 == 0) ? c - 1 : c;
    if (c >= 0x14A && c <= 0x177) return c & ~char32_t(1);
    if (c >= 0x179 && c <= 0x17E) return (c % 2 == 0) ? c - 1 : c;
    if (c >= 0x218 && c <= 0x21B) return c & ~char32_t(1);
    return c;
}

char32_t lowerCodePoint(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0xC0) return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x137) return c | 1;
    if (c >= 0x139 && c <= 0x148) return (c % 2 == 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c | 1;
    if (c >= 0x179 && c <= 0x17E) return (c % 2 == 1) ? c + 1 : c;
    if (c >= 0x218 && c <= 0x21B) return c | 1;
    return c;
}

namespace {

// Rewrites UTF-8 text code point by code point: put(out, code point) appends what
// stands for it; malformed bytes are left as they are.
template <class Put>
std::string mapText(std::string_view s, Put&& put) {
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) {
        const auto c = static_cast<unsigned char>(s[pos]);
        if (c < 0x80) {
            put(out, char32_t(c));
            ++pos;
            continue;
        }
        const size_t start = pos;
        const char32_t cp = nextCodePoint(s, pos);
        if (cp == 0xFFFD)
            out.append(s.substr(start, pos - start));
        else
            put(out, cp);
    }
    return out;
}

std::string mapCase(std::string_view s, char32_t (*fn)(char32_t)) {
    return mapText(s, [fn](std::string& out, char32_t cp) {
        if (cp < 0x80) out.push_back(char(fn(cp)));
        else appendUtf8(out, fn(cp));
    });
}

// Weights of one character: primary decides first (letters of the alphabet in
// Romanian order), secondary separates accents of the same letter, tertiary case.
struct Weight {
    uint32_t primary;
    uint8_t secondary;
    uint8_t tertiary;
};

// Rank of each Romanian letter: a ă â b c d e f g h i î j k l m n o p q r s ş t ţ u v w x y z
constexpr uint32_t kLetterBase = 0x1000;

uint32_t letterRank(char32_t lower) {
    // Base letters in alphabet order, with room after a, i, s, t for the Romanian letters.
    static const std::array<uint32_t, 26> base = [] {
        std::array<uint32_t, 26> b{};
        uint32_t r = 0;
        for (int i = 0; i < 26; ++i) {
            b[size_t(i)] = r;
            const char c = char('a' + i);
            r += (c == 'a') ? 3 : (c == 'i' || c == 's' || c == 't') ? 2 : 1;
        }
        return b;
    }();
    return kLetterBase + base[size_t(lower - 'a')] * 4;
}

// The base letter and accent number of a Latin letter of the code page; 0 when not a letter.
char32_t baseLetter(char32_t lower, uint8_t& accent) {
    accent = 0;
    if (lower >= 'a' && lower <= 'z') return lower;
    struct Map { char32_t cp; char base; uint8_t accent; };
    static constexpr Map table[] = {
        {0xE1, 'a', 1}, {0xE4, 'a', 2}, {0x105, 'a', 3}, {0xE7, 'c', 1}, {0x107, 'c', 2}, {0x10D, 'c', 3},
        {0x10F, 'd', 1}, {0x111, 'd', 2}, {0xE9, 'e', 1}, {0xEB, 'e', 2}, {0x119, 'e', 3}, {0x11B, 'e', 4},
        {0xED, 'i', 1}, {0x13A, 'l', 1}, {0x13E, 'l', 2}, {0x142, 'l', 3}, {0x144, 'n', 1}, {0x148, 'n', 2},
        {0xF3, 'o', 1}, {0xF4, 'o', 2}, {0xF6, 'o', 3}, {0x151, 'o', 4}, {0x155, 'r', 1}, {0x159, 'r', 2},
        {0x15B, 's', 1}, {0x161, 's', 2}, {0xDF, 's', 3}, {0x165, 't', 1}, {0xFA, 'u', 1}, {0xFC, 'u', 2},
        {0x16F, 'u', 3}, {0x171, 'u', 4}, {0xFD, 'y', 1}, {0xFF, 'y', 2}, {0x17A, 'z', 1}, {0x17C, 'z', 2},
        {0x17E, 'z', 3},
    };
    for (const auto& m : table)
        if (m.cp == lower) {
            accent = m.accent;
            return char32_t(m.base);
        }
    return 0;
}

Weight weigh(char32_t c) {
    const char32_t lower = lowerCodePoint(c);
    const uint8_t tertiary = lower != c ? 1 : 0;
    // Romanian letters are letters of their own.
    switch (lower) {
    case 0x103: return {letterRank('a') + 4, 0, tertiary};       // ă
    case 0xE2: return {letterRank('a') + 8, 0, tertiary};        // â
    case 0xEE: return {letterRank('i') + 4, 0, tertiary};        // î
    case 0x15F: case 0x219: return {letterRank('s') + 4, lower == 0x219 ? uint8_t(1) : uint8_t(0), tertiary};  // ş ș
    case 0x163: case 0x21B: return {letterRank('t') + 4, lower == 0x21B ? uint8_t(1) : uint8_t(0), tertiary};  // ţ ț
    default: break;
    }
    uint8_t accent = 0;
    if (const char32_t b = baseLetter(lower, accent)) return {letterRank(b), uint8_t(accent ? accent + 1 : 0), tertiary};
    if (c >= '0' && c <= '9') return {0x800 + uint32_t(c - '0'), 0, 0};
    if (c < 0x80) return {c, 0, 0};                    // blanks and punctuation before digits
    if (c < 0x800) return {0x100 + c, 0, 0};           // other signs of the code page, still before digits
    return {0x10000 + c, 0, 0};                        // anything else after the letters
}

}  // namespace

std::string upperRomanian(std::string_view s) { return mapCase(s, upperCodePoint); }
std::string lowerRomanian(std::string_view s) { return mapCase(s, lowerCodePoint); }

int compareRomanian(std::string_view a, std::string_view b) {
    int secondary = 0, tertiary = 0;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (ca < 0x80 && ca == cb) {  // the common case: the same plain character
            ++i;
            ++j;
            continue;
        }
        const char32_t x = ca < 0x80 ? (++i, char32_t(ca)) : nextCodePoint(a, i);
        const char32_t y = cb < 0x80 ? (++j, char32_t(cb)) : nextCodePoint(b, j);
        if (x == y) continue;
        const Weight wx = weigh(x), wy = weigh(y);
        if (wx.primary != wy.primary) return wx.primary < wy.primary ? -1 : 1;
        if (!secondary && wx.secondary != wy.secondary) secondary = wx.secondary < wy.secondary ? -1 : 1;
        if (!tertiary && wx.tertiary != wy.tertiary) tertiary = wx.tertiary < wy.tertiary ? -1 : 1;
    }
    const bool aMore = i < a.size(), bMore = j < b.size();
    if (aMore != bMore) return aMore ? 1 : -1;
    if (secondary) return secondary;
    if (tertiary) return tertiary;
    // Equal to a reader, yet different texts: order by the characters themselves.
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

namespace {

// The base letter of a Latin letter with an accent, as foldRomanian() writes it,
// or null for a code point that is not one. Unicode's decompositions would give
// most of these, but not Ł, Đ, Ø or ß, and the engine carries no Unicode library:
// the two Latin blocks are small enough to spell out.
const char* foldedLetter(char32_t cp) {
    // U+00C0..U+00FF; '.' is not a letter with a base (×, ÷, Þ, þ).
    static constexpr std::string_view kLatin1 =
        "AAAAAA" "\x01" "CEEEEIIIIDNOOOOO." "OUUUUY.\x02"
        "AAAAAA" "\x01" "CEEEEIIIIDNOOOOO." "OUUUUY.Y";
    // U+0100..U+017F; '\x03' is Ĳ, '\x04' is Œ.
    static constexpr std::string_view kExtendedA =
        "AAAAAACCCCCCCCDDDDEEEEEEEEEEGGGGGGGGHHHHIIIIIIIIII" "\x03\x03" "JJKKKLLLLLLLLLLNNNNNNNNN"
        "OOOOOO" "\x04\x04" "RRRRRRSSSSSSSSTTTTTTUUUUUUUUUUUUWWYYYZZZZZZS";
    static_assert(kLatin1.size() == 64 && kExtendedA.size() == 128);
    static constexpr const char* kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                               "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    char code = 0;
    if (cp >= 0xC0 && cp <= 0xFF) code = kLatin1[cp - 0xC0];
    else if (cp >= 0x100 && cp <= 0x17F) code = kExtendedA[cp - 0x100];
    else if (cp >= 0x218 && cp <= 0x21B) code = cp < 0x21A ? 'S' : 'T';  // Ș ș Ț ț
    switch (code) {
    case 0: case '.': return nullptr;
    case '\x01': return "AE";
    case '\x02': return "SS";
    case '\x03': return "IJ";
    case '\x04': return "OE";
    default: return kLetters[code - 'A'];
    }
}

}  // namespace

std::string foldRomanian(std::string_view s) {
    return mapText(s, [](std::string& out, char32_t cp) {
        if (const char* base = foldedLetter(cp)) out += base;
        else if (cp < 0x80) out.push_back(char(upperCodePoint(cp)));
        else appendUtf8(out, upperCodePoint(cp));
    });
}

}  // namespace dbase
