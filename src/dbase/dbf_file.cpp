#include "dbase/dbf_file.h"

#include "dbase/cp1250.h"
#include "dbase/journal.h"
#include "dbase/disk_index.h"
#include "dbase/restore_swap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>
#include <thread>

namespace dbase {
namespace {

constexpr off_t kLockOffset = off_t(1) << 40;  // far past any record: locks no data byte
constexpr int kLockWaitMs = 30000;

uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
void put32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}
void put16(char* p, uint32_t v) {
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
}

bool knownVersion(unsigned char v) {
    switch (v) {
    case 0x03: case 0x04: case 0x83: case 0x8B: case 0x30: case 0x31: return true;
    default: return false;
    }
}

bool validName(std::string_view n) {
    if (n.empty() || n.size() > 10) return false;
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return !std::isdigit(static_cast<unsigned char>(n[0]));
}

[[noreturn]] void damaged(const fs::path& file, const std::string& why) {
    throw Error("Fisierul " + fileLabel(file) + " este deteriorat: " + why + ".");
}

std::atomic<uint64_t> gLargestTable{kLargestTable};

}  // namespace

uint64_t largestTable() { return gLargestTable.load(std::memory_order_relaxed); }

void setLargestTable(uint64_t bytes) { gLargestTable.store(bytes, std::memory_order_relaxed); }

void checkTableSize(const fs::path& file, uint64_t bytes, const char* refused) {
    const uint64_t limit = largestTable();
    if (bytes <= limit) return;
    char size[32];
    std::snprintf(size, sizeof size, "%.3g GB", double(limit + 1) / double(uint64_t(1) << 30));
    throw Error("Tabela " + fileLabel(file) + " ar trece de " + size + ", cat pot citi programele dBase: " + refused +
                ".");
}

bool preadAll(int fd, char* buf, size_t n, off_t off) {
    while (n > 0) {
        const ssize_t r = ::pread(fd, buf, n, off);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        countTableRead(fd, uint64_t(r));
        buf += r;
        n -= size_t(r);
        off += r;
    }
    return true;
}

bool pwriteAll(int fd, const char* buf, size_t n, off_t off) {
    while (n > 0) {
        const ssize_t r = ::pwrite(fd, buf, n, off);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        countTableWritten(uint64_t(r));
        buf += r;
        n -= size_t(r);
        off += r;
    }
    return true;
}

namespace {

std::string describeChar(char32_t cp) {
    std::string s;
    if (cp >= 0x20 && cp != 0xFFFD) {
        s = "'";
        appendUtf8(s, cp);
        s += "' ";
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "(U+%04X)", unsigned(cp));
    return s + buf;
}

bool isTextType(char t) { return t == 'C' || t == 'M' || t == 'G' || t == 'N' || t == 'F' || t == 'D' || t == 'L'; }

}  // namespace

std::string upperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return r;
}

std::string fileLabel(const fs::path& file) { return "\"" + file.filename().string() + "\""; }

[[noreturn]] void systemError(const fs::path& file, FileAction action) {
    throw Error(fileFailure(action, file, errno));
}

namespace {

bool sameNameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

int Layout::find(std::string_view name) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (!fields[i].hidden && sameNameAscii(fields[i].name, name)) return int(i);
    return -1;
}

std::vector<FieldDef> Layout::visibleDefs() const {
    std::vector<FieldDef> r;
    for (const auto& f : fields)
        if (!f.hidden) r.push_back({f.name, f.type, f.width, f.decimals});
    return r;
}

Layout parseLayout(const fs::path& file, int fd, uint64_t fileSize) {
    if (fileSize < 32) damaged(file, "antetul lipseste sau este incomplet");
    unsigned char head[32];
    if (!preadAll(fd, reinterpret_cast<char*>(head), 32, 0)) systemError(file, FileAction::Read);
    Layout L;
    L.version = head[0];
    if (!knownVersion(L.version)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "tip de fisier necunoscut (0x%02X)", head[0]);
        damaged(file, buf);
    }
    L.foxpro = L.version == 0x30 || L.version == 0x31;
    L.count = le32(head + 4);
    L.headerLength = le16(head + 8);
    L.recordLength = le16(head + 10);
    const uint32_t backlink = L.foxpro ? 263 : 0;
    if (L.headerLength < 32 + 1 || L.headerLength > fileSize)
        damaged(file, "lungimea antetului nu se potriveste cu fisierul");
    L.header.resize(L.headerLength);
    if (!preadAll(fd, L.header.data(), L.headerLength, 0)) systemError(file, FileAction::Read);

    uint32_t pos = 32;
    uint32_t offset = 1;
    std::set<std::string> names;  // visible field names, in capitals
    bool terminated = false;
    while (pos < L.headerLength) {
        if (static_cast<unsigned char>(L.header[pos]) == 0x0D) {
            terminated = true;
            break;
        }
        if (pos + 32 > L.headerLength) damaged(file, "descrierile campurilor depasesc antetul");
        const auto* d = reinterpret_cast<const unsigned char*>(L.header.data() + pos);
        Field f;
        size_t n = 0;
        while (n < 11 && d[n] != 0) ++n;
        f.name.assign(reinterpret_cast<const char*>(d), n);
        f.type = char(std::toupper(d[11]));
        f.width = d[16];
        f.decimals = d[17];
        f.hidden = L.foxpro && (d[18] & 0x01) != 0;
        if (!f.hidden && !validName(f.name)) damaged(file, "nume de camp nevalid");
        if (f.width <= 0) damaged(file, "campul " + f.name + " are lungimea 0");
        switch (f.type) {
        case 'N': case 'F':
            if (f.width > 20 || f.decimals >= f.width) damaged(file, "campul " + f.name + " are o lungime nevalida");
            break;
        case 'D':
            if (f.width != 8) damaged(file, "campul " + f.name + " are o lungime nevalida");
            break;
        case 'L':
            if (f.width != 1) damaged(file, "campul " + f.name + " are o lungime nevalida");
            break;
        default:
            break;
        }
        if (L.foxpro) {
            f.offset = le32(d + 12);
            if (f.offset == 0) f.offset = offset;
        } else {
            f.offset = offset;
        }
        f.raw.assign(reinterpret_cast<const char*>(d), 32);
        offset += uint32_t(f.width);
        if (uint64_t(f.offset) + uint64_t(f.width) > L.recordLength || f.offset == 0)
            damaged(file, "lungimile campurilor nu se potrivesc cu lungimea inregistrarii");
        if (!f.hidden && !names.insert(upperAscii(f.name)).second)
            damaged(file, "campul " + f.name + " apare de doua ori");
        L.fields.push_back(std::move(f));
        pos += 32;
    }
    if (!terminated) damaged(file, "lipseste terminatorul descrierilor de campuri");
    if (L.fields.empty()) damaged(file, "tabela nu are campuri");
    if (pos + 1 + backlink > L.headerLength && L.foxpro) damaged(file, "zona de dupa descrieri lipseste");
    if (!L.foxpro && offset != L.recordLength)
        damaged(file, "lungimile campurilor nu se potrivesc cu lungimea inregistrarii");
    if (L.foxpro && offset > L.recordLength)
        damaged(file, "lungimile campurilor nu se potrivesc cu lungimea inregistrarii");
    if (L.foxpro) {
        // Visual FoxPro gives each field its offset: two fields must never share a byte,
        // or a write to one would change the other.
        std::vector<std::pair<uint32_t, uint32_t>> spans;
        for (const auto& f : L.fields) spans.emplace_back(f.offset, f.offset + uint32_t(f.width));
        std::sort(spans.begin(), spans.end());
        for (size_t i = 1; i < spans.size(); ++i)
            if (spans[i].first < spans[i - 1].second) damaged(file, "campurile se suprapun in inregistrare");
    }
    const uint64_t need = uint64_t(L.headerLength) + uint64_t(L.count) * L.recordLength;
    if (need > fileSize) damaged(file, "numarul de inregistrari depaseste marimea fisierului");
    return L;
}

std::vector<Field> planFields(const fs::path& file, const std::vector<FieldDef>& defs) {
    if (defs.empty()) throw Error("Tabela " + fileLabel(file) + " trebuie sa aiba cel putin un camp.");
    if (defs.size() > 255) throw Error("Tabela " + fileLabel(file) + " are prea multe campuri.");
    std::vector<Field> out;
    uint32_t offset = 1;
    for (const auto& d : defs) {
        const std::string what = "Campul " + d.name + " al tabelei " + fileLabel(file);
        if (!validName(d.name)) throw Error(what + ": nume nevalid (cel mult 10 litere, cifre sau _).");
        for (const auto& f : out)
            if (upperAscii(f.name) == upperAscii(d.name)) throw Error(what + " apare de doua ori.");
        Field f{upperAscii(d.name), char(std::toupper(static_cast<unsigned char>(d.type))), d.width, d.decimals, offset, false, {}};
        switch (f.type) {
        case 'C':
            if (f.width < 1 || f.width > 254 || f.decimals != 0) throw Error(what + ": lungime nevalida.");
            break;
        case 'N': case 'F':
            if (f.width < 1 || f.width > 20 || f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2))
                throw Error(what + ": lungime nevalida.");
            break;
        case 'D':
            if (f.width != 8 || f.decimals != 0) throw Error(what + ": lungime nevalida.");
            break;
        case 'L':
            if (f.width != 1 || f.decimals != 0) throw Error(what + ": lungime nevalida.");
            break;
        default:
            throw Error(what + ": tipul '" + std::string(1, f.type) + "' nu poate fi creat.");
        }
        offset += uint32_t(f.width);
        out.push_back(std::move(f));
    }
    if (offset > 65535) throw Error("Inregistrarile tabelei " + fileLabel(file) + " sunt prea lungi.");
    return out;
}

void stampDate(std::string& header) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    header[1] = char(tm.tm_year);  // years since 1900, as dBase keeps them
    header[2] = char(tm.tm_mon + 1);
    header[3] = char(tm.tm_mday);
}

std::string buildHeader(const std::vector<Field>& fields, uint32_t count, const Layout* like) {
    const bool foxpro = like && like->foxpro;
    uint32_t recordLength = 1;
    for (const auto& f : fields) recordLength = std::max(recordLength, f.offset + uint32_t(f.width));
    const uint32_t headerLength = 32 + 32 * uint32_t(fields.size()) + 1 + (foxpro ? 263 : 0);
    std::string h(headerLength, '\0');
    if (like) {
        h.replace(0, 32, like->header.substr(0, 32));
    } else {
        h[0] = char(0x03);
        h[29] = char(0xC8);  // language driver: Windows code page 1250
    }
    h[28] = 0;  // no production index
    stampDate(h);
    put32(&h[4], count);
    put16(&h[8], headerLength);
    put16(&h[10], recordLength);
    size_t pos = 32;
    for (const auto& f : fields) {
        char* d = &h[pos];
        if (like && f.raw.size() == 32) {
            // The same field as before: its descriptor stays as the writer made it
            // (flags, and whatever else other programs keep there); only the offset moves.
            std::memcpy(d, f.raw.data(), 32);
            if (foxpro) put32(d + 12, f.offset);
            pos += 32;
            continue;
        }
        std::memcpy(d, f.name.data(), std::min<size_t>(f.name.size(), 10));
        d[11] = f.type;
        if (foxpro) put32(d + 12, f.offset);
        d[16] = char(f.width);
        d[17] = char(f.decimals);
        if (foxpro && f.hidden) d[18] = 0x01;
        pos += 32;
    }
    h[pos] = char(0x0D);
    if (foxpro) {
        const size_t oldBacklink = like->header.size() >= 263 ? like->header.size() - 263 : 0;
        h.replace(pos + 1, 263, like->header.substr(oldBacklink, 263));
    }
    return h;
}

// ---------------------------------------------------------------- values

Decoded decodeField(const Field& f, const char* rec, bool foxpro, std::string& scratch) {
    const char* p = rec + f.offset;
    Decoded d;
    switch (f.type) {
    case 'C': case 'M': case 'G': case 'B':
        if (f.type == 'B' && foxpro) {
            if (f.width == 8) {
                std::memcpy(&d.r, p, 8);
                d.kind = Kind::Real;
            }
            return d;
        } else {
            // Most of a name's field is its padding, and most names are plain letters:
            // both are looked at eight bytes at a time.
            constexpr uint64_t kBlanks = 0x2020202020202020ULL, kHighBits = 0x8080808080808080ULL;
            int n = f.width;
            while (n >= 8) {
                uint64_t w;
                std::memcpy(&w, p + n - 8, 8);
                if (w != kBlanks) break;
                n -= 8;
            }
            while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0')) --n;
            bool ascii = true;
            int i = 0;
            for (uint64_t w; i + 8 <= n && ascii; i += 8) {
                std::memcpy(&w, p + i, 8);
                ascii = (w & kHighBits) == 0;
            }
            for (; i < n && ascii; ++i) ascii = static_cast<unsigned char>(p[i]) < 0x80;
            if (ascii) {
                d.text = std::string_view(p, size_t(n));
            } else {
                scratch = fromCp1250(std::string_view(p, size_t(n)));
                d.text = scratch;
            }
            d.kind = Kind::Text;
            return d;
        }
    case 'N': case 'F': {
        int b = 0, e = f.width;
        while (b < e && p[b] == ' ') ++b;
        while (e > b && (p[e - 1] == ' ' || p[e - 1] == '\0')) --e;
        if (b == e) return d;
        bool neg = false;
        int i = b;
        if (p[i] == '-' || p[i] == '+') {
            neg = p[i] == '-';
            ++i;
        }
        int64_t v = 0;
        int digits = 0;
        for (; i < e && p[i] >= '0' && p[i] <= '9'; ++i, ++digits) v = v * 10 + (p[i] - '0');
        if (i == e && digits > 0 && digits <= 18) {
            d.kind = Kind::Integer;
            d.i = neg ? -v : v;
            if (f.decimals > 0) {
                d.kind = Kind::Real;
                d.r = double(d.i);
            }
            return d;
        }
        char buf[32];
        const int n = e - b;
        std::memcpy(buf, p + b, size_t(n));
        buf[n] = 0;
        char* end = nullptr;
        const double r = std::strtod(buf, &end);
        if (end != buf + n) return d;  // not a number (a writer's overflow stars): no value
        d.kind = Kind::Real;
        d.r = r;
        return d;
    }
    case 'D': {
        bool blank = true;
        for (int i = 0; i < 8; ++i)
            if (p[i] != ' ' && p[i] != '0' && p[i] != '\0') blank = false;
        if (blank) return d;
        for (int i = 0; i < 8; ++i)
            if (p[i] < '0' || p[i] > '9') return d;
        scratch.assign(10, '-');
        std::memcpy(&scratch[0], p, 4);
        std::memcpy(&scratch[5], p + 4, 2);
        std::memcpy(&scratch[8], p + 6, 2);
        d.kind = Kind::Text;
        d.text = scratch;
        return d;
    }
    case 'L':
        switch (p[0]) {
        case 'T': case 't': case 'Y': case 'y': d.kind = Kind::Integer; d.i = 1; break;
        case 'F': case 'f': case 'N': case 'n': d.kind = Kind::Integer; d.i = 0; break;
        default: break;
        }
        return d;
    case 'I':
        if (f.width == 4) {
            d.kind = Kind::Integer;
            d.i = int32_t(le32(reinterpret_cast<const unsigned char*>(p)));
        }
        return d;
    case 'Y':
        if (f.width == 8) {
            int64_t v;
            std::memcpy(&v, p, 8);
            d.kind = Kind::Real;
            d.r = double(v) / 10000.0;
        }
        return d;
    default:
        return d;  // other kinds (date-times, system fields) have no value in SQL
    }
}

namespace {

[[noreturn]] void refuse(const Field& f, const std::string& table, const std::string& why) {
    throw Error("Campul " + f.name + " al tabelei " + table + ": " + why + ".");
}

std::string valueText(const Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (const auto* r = std::get_if<double>(&v)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", *r);
        return buf;
    }
    return {};
}

// A number written as the office writes one: an optional sign, digits and at most
// one decimal point. strtod alone would also take "0x1A", "1e3", "inf" and "nan".
bool plainDecimal(std::string_view s) {
    size_t i = 0, digits = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') ++digits;
        else if (s[i] == '.' && !point) point = true;
        else return false;
    }
    return digits > 0;
}

bool daysValid(int y, int m, int d) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

}  // namespace

void encodeField(const Field& f, const Value& v, char* rec, const std::string& table) {
    char* p = rec + f.offset;
    switch (f.type) {
    case 'C': {
        std::string bytes;
        char32_t bad = 0;
        if (!toCp1250(valueText(v), bytes, bad))
            refuse(f, table, "caracterul " + describeChar(bad) + " nu exista in pagina de cod 1250");
        if (bytes.size() > size_t(f.width))
            refuse(f, table, "textul are " + std::to_string(bytes.size()) + " caractere, incap " + std::to_string(f.width));
        std::memset(p, ' ', size_t(f.width));
        std::memcpy(p, bytes.data(), bytes.size());
        return;
    }
    case 'N': case 'F': {
        std::memset(p, ' ', size_t(f.width));
        if (isNull(v)) return;
        char buf[64];
        int n = 0;
        auto formatReal = [&](double r) {
            if (!std::isfinite(r)) refuse(f, table, "valoarea nu este un numar");
            if (f.decimals == 0 && r != std::trunc(r)) {
                char shown[64];
                std::snprintf(shown, sizeof shown, "%.15g", r);
                refuse(f, table, std::string("numarul ") + shown + " are zecimale, campul nu are");
            }
            n = std::snprintf(buf, sizeof buf, "%.*f", f.decimals, r);
            if (n >= int(sizeof buf)) n = f.width + 1;
        };
        if (const auto* i = std::get_if<int64_t>(&v)) {
            if (f.decimals == 0)
                n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(*i));
            else
                n = std::snprintf(buf, sizeof buf, "%lld.%0*d", static_cast<long long>(*i), f.decimals, 0);
        } else if (const auto* r = std::get_if<double>(&v)) {
            formatReal(*r);
        } else {
            std::string s = std::get<std::string>(v);
            const auto b = s.find_first_not_of(' ');
            if (b == std::string::npos) return;  // blank text: no value
            s = s.substr(b, s.find_last_not_of(' ') - b + 1);
            bool integral = !s.empty();
            for (size_t k = 0; k < s.size(); ++k)
                if (!(std::isdigit(static_cast<unsigned char>(s[k])) || (k == 0 && (s[k] == '-' || s[k] == '+'))))
                    integral = false;
            if (integral && s.size() <= 19 && f.decimals == 0) {
                n = std::snprintf(buf, sizeof buf, "%lld", std::strtoll(s.c_str(), nullptr, 10));
            } else {
                char* end = nullptr;
                const double r = plainDecimal(s) ? std::strtod(s.c_str(), &end) : 0;
                if (end != s.c_str() + s.size()) refuse(f, table, "valoarea \"" + s + "\" nu este un numar");
                formatReal(r);
            }
        }
        if (n > f.width)
            refuse(f, table, "numarul " + std::string(buf, size_t(std::max(0, std::min<int>(n, 40)))) + " nu incape in " +
                                 std::to_string(f.width) + " pozitii");
        std::memcpy(p + (f.width - n), buf, size_t(n));
        return;
    }
    case 'D': {
        std::memset(p, ' ', 8);
        if (isNull(v)) return;
        const std::string s = valueText(v);
        if (s.empty()) return;
        int y = 0, m = 0, d = 0;
        char tail = 0;
        if (!std::holds_alternative<std::string>(v) || s.size() != 10 ||
            std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || s[4] != '-' || s[7] != '-' ||
            !daysValid(y, m, d))
            refuse(f, table, "\"" + s + "\" nu este o data de forma AAAA-LL-ZZ");
        char buf[40];  // room for any int, though the checks above keep it to 8 digits
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
        std::memcpy(p, buf, 8);
        return;
    }
    case 'L': {
        p[0] = ' ';
        if (isNull(v)) return;
        if (const auto* i = std::get_if<int64_t>(&v)) {
            p[0] = *i ? 'T' : 'F';
            return;
        }
        if (const auto* r = std::get_if<double>(&v)) {
            p[0] = *r != 0 ? 'T' : 'F';
            return;
        }
        const std::string s = upperAscii(std::get<std::string>(v));
        if (s == "T" || s == "Y" || s == "1" || s == "DA" || s == "TRUE") p[0] = 'T';
        else if (s == "F" || s == "N" || s == "0" || s == "NU" || s == "FALSE") p[0] = 'F';
        else if (!s.empty()) refuse(f, table, "\"" + s + "\" nu este o valoare logica");
        return;
    }
    default:
        if (isNull(v)) return;
        refuse(f, table, std::string("campurile de tipul '") + f.type + "' nu pot fi scrise");
    }
}

void blankRecord(const Layout& L, char* rec) {
    std::memset(rec, ' ', L.recordLength);
    for (const auto& f : L.fields)
        if (!isTextType(f.type) || (f.type == 'B' && L.foxpro)) std::memset(rec + f.offset, 0, size_t(f.width));
}

// ---------------------------------------------------------------- locks

bool tryLock(int fd, short type) {
    struct flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockOffset;
    fl.l_len = 1;
    while (true) {
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
        if (errno == EINTR) continue;
        return false;
    }
}

void unlock(int fd) { tryLock(fd, F_UNLCK); }

// ---------------------------------------------------------------- DbfFile

DbfFile::DbfFile(fs::path path) : path_(std::move(path)), label_(fileLabel(path_)) {
    std::error_code ec;
    const fs::path c = fs::weakly_canonical(path_, ec);
    canonical_ = ec ? path_.string() : c.string();
    open();
}

// The state of one transaction on this table.
struct DbfFile::Transaction {
    std::string commitName;
    uint32_t count0 = 0;          // the table at the start: record count, length, header
    uint64_t length0 = 0;
    std::string header0;
    std::unique_ptr<Journal> journal;  // made at the first change
    std::vector<bool> saved;           // records (below count0) whose images are in the journal
    std::map<uint32_t, std::string> changed;  // records waiting for their images to be on disk
    size_t changedBytes = 0;
    uint64_t changes = 0;
    bool appended = false;
    bool synced = false;
    bool appendOnly = false;              // no journal: the start is cut back to
    std::string tail0;                    // (appendOnly) the bytes after the last record
    std::unique_ptr<Companion> companion;  // kept by this table's journal
    struct Frame {
        int level;
        uint32_t count;
        // Records as they were when the savepoint began: a record first changed in the
        // transaction after it began is as the journal keeps it (entry number), any
        // other is copied here.
        std::vector<std::pair<uint32_t, uint32_t>> fromJournal;
        std::map<uint32_t, std::string> undo;
        std::vector<bool> kept;  // records already saved for this savepoint
    };
    std::vector<Frame> frames;
    // Savepoints up to this level began before the table's first change: going back
    // to one of them is going back to the start, which the journal already holds.
    int startLevel = -1;
};

namespace {
// Changed records kept in memory before they go to the file (with their images
// forced into the journal first): large enough for a register's usual statements,
// small enough for an UPDATE over a whole register.
constexpr size_t kSpillBytes = 1u << 20;
}  // namespace

DbfFile::~DbfFile() {
    if (tx_) {
        try {
            rollbackTransaction();
        } catch (...) {
            // The journal stays: the next opener puts the table back.
        }
    }
    if (fd_ >= 0) ::close(fd_);
}

void DbfFile::recoverIfJournaled() {
    if (::access(journalPath(path_).c_str(), F_OK) == 0) recoverJournal(path_);
}

void DbfFile::open() {
    settleSwap(path_.parent_path());
    recoverIfJournaled();
    int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    writable_ = fd >= 0;
    readOnlyWhy_ = writable_ ? 0 : errno;
    if (fd < 0) fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) systemError(path_, FileAction::Open);
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        systemError(path_, FileAction::Read);
    }
    bool swapping = false;
    try {
        // Read the layout under a shared lock so a writer's half-done header is never seen.
        if (!tryLock(fd, F_RDLCK)) {
            for (int waited = 0; !tryLock(fd, F_RDLCK); waited += 5) {
                if (waited > kLockWaitMs) throw Error("Tabela " + label_ + " este folosita de alt utilizator.");
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        swapping = swapPending(path_.parent_path());
        if (!swapping) {
            if (::fstat(fd, &st) != 0) systemError(path_, FileAction::Read);
            layout_ = parseLayout(path_, fd, uint64_t(st.st_size));
            unlock(fd);
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (swapping) {
        // A restore began its swap meanwhile: open the table it leaves in place.
        ::close(fd);
        open();
        return;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

void DbfFile::waitLock(short type) {
    if (tryLock(fd_, type)) return;
    const auto start = std::chrono::steady_clock::now();
    int pause = 1;
    while (!tryLock(fd_, type)) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kLockWaitMs))
            throw Error("Tabela " + label_ + " este folosita de alt utilizator; incercati din nou.");
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        pause = std::min(pause * 2, 50);
    }
}

// Called with a lock held: follows a file replaced by another process and re-reads the
// header. Returns true when the file was replaced; `beforeChange` runs just before a
// changed field layout is taken in place of the old one.
bool DbfFile::reload(const std::function<void()>& beforeChange) {
    struct stat byPath{}, byFd{};
    if (::stat(path_.c_str(), &byPath) != 0) systemError(path_, FileAction::Find);
    if (::fstat(fd_, &byFd) != 0) systemError(path_, FileAction::Read);
    if (byPath.st_ino != byFd.st_ino || byPath.st_dev != byFd.st_dev) return true;  // replaced
    ++generation_;
    // The usual case: only the record count moved. Field descriptors are never
    // rewritten in place, so the same lengths mean the same layout.
    unsigned char head[32];
    if (byFd.st_size >= 32 && preadAll(fd_, reinterpret_cast<char*>(head), 32, 0) &&
        le16(head + 8) == layout_.headerLength && le16(head + 10) == layout_.recordLength && head[0] == layout_.version) {
        const uint32_t count = le32(head + 4);
        if (uint64_t(layout_.headerLength) + uint64_t(count) * layout_.recordLength > uint64_t(byFd.st_size))
            damaged(path_, "numarul de inregistrari depaseste marimea fisierului");
        layout_.count = count;
        layout_.header.replace(0, 32, reinterpret_cast<const char*>(head), 32);
        return false;
    }
    Layout fresh = parseLayout(path_, fd_, uint64_t(byFd.st_size));
    beforeChange();
    layout_ = std::move(fresh);
    return false;
}

// Takes the lock (`upgrading`: over a shared lock of our own) and follows a file that
// was replaced meanwhile. True when the visible fields are no longer the ones seen before.
bool DbfFile::acquire(short type, bool upgrading) {
    std::optional<std::vector<FieldDef>> before;
    const auto remember = [&] {
        if (!before) before = layout_.visibleDefs();
    };
    for (int attempt = 0;; ++attempt) {
        waitLock(type);
        if (!upgrading && swapPending(path_.parent_path())) {
            // A restore's swap under way or cut short: no table of the folder is
            // read until it is finished (or undone).
            unlock(fd_);
            if (attempt > 100) throw Error("Tabela " + label_ + " nu poate fi citita: directorul ei este restaurat.");
            settleSwap(path_.parent_path());
            continue;
        }
        if (!upgrading && ::access(journalPath(path_).c_str(), F_OK) == 0) {
            // A transaction killed half-way: the table is put back before anyone reads it.
            unlock(fd_);
            if (attempt > 100) throw Error("Tabela " + label_ + " nu poate fi refacuta dupa o tranzactie intrerupta.");
            recoverJournal(path_);
            continue;
        }
        if (!upgrading && companionOfJournals_) {
            // Tables whose killed transactions wrote this one too: put back first,
            // each with this table (each takes this lock after its own).
            const auto naming = tablesNaming(path_.parent_path().empty() ? fs::path(".") : path_.parent_path(),
                                             path_.filename().string());
            if (!naming.empty()) {
                unlock(fd_);
                if (attempt > 100) throw Error("Tabela " + label_ + " nu poate fi refacuta dupa o tranzactie intrerupta.");
                for (const auto& table : naming) recoverJournal(table);
                continue;
            }
        }
        bool replaced = false;
        try {
            replaced = reload(remember);
        } catch (...) {
            if (upgrading) tryLock(fd_, F_RDLCK); else unlock(fd_);
            throw;
        }
        if (!replaced) break;
        if (upgrading) throw Error("Tabela " + label_ + " a fost refacuta de alt utilizator; reluati operatia.");
        unlock(fd_);
        remember();
        open();  // the file was replaced by a rewrite: follow it
        if (attempt > 100) throw Error("Tabela " + label_ + " se schimba continuu.");
    }
    return before && layout_.visibleDefs() != *before;
}

bool DbfFile::lockShared() {
    if (exclusive_ || shared_ > 0) {
        ++shared_;
        return false;
    }
    const bool changed = acquire(F_RDLCK, false);
    ++shared_;
    return changed;
}

bool DbfFile::lockExclusive() {
    if (exclusive_) return false;
    if (!writable_) throw Error(fileFailure(FileAction::Write, path_, readOnlyWhy_, "tabela"));
    const bool changed = acquire(F_WRLCK, shared_ > 0);  // a shared lock of our own is upgraded in place
    exclusive_ = true;
    dirty_ = appended_ = false;
    removeKilledRewrite(path_);
    return changed;
}

void DbfFile::unlockShared() {
    if (shared_ == 0) return;
    if (--shared_ == 0 && !exclusive_) unlock(fd_);
}

void DbfFile::unlockExclusive() {
    if (!exclusive_) return;
    try {
        if (tx_) rollbackTransaction();  // a transaction nobody committed
        finishWrites();
    } catch (...) {
        exclusive_ = false;
        if (shared_ > 0) tryLock(fd_, F_RDLCK); else unlock(fd_);
        throw;
    }
    exclusive_ = false;
    if (shared_ > 0)
        tryLock(fd_, F_RDLCK);  // back to the shared lock still in use
    else
        unlock(fd_);
}

DbfFile::Signature DbfFile::signatureOf(int fd, const Layout& layout) {
    struct stat st{};
    ::fstat(fd, &st);
    const auto* h = reinterpret_cast<const unsigned char*>(layout.header.data());
    const uint32_t stamp = layout.header.size() >= 4 ? uint32_t(h[1]) << 16 | uint32_t(h[2]) << 8 | h[3] : 0;
    return {st.st_dev,
            st.st_ino,
            st.st_size,
            int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
            stamp,
            layout.count,
            0};
}

DbfFile::Signature DbfFile::signature() const {
    Signature sig = signatureOf(fd_, layout_);
    sig.pending = tx_ ? tx_->changes : 0;
    return sig;
}

void DbfFile::read(uint32_t first, uint32_t n, char* buf) const {
    const off_t off = off_t(layout_.headerLength) + off_t(first) * layout_.recordLength;
    if (!preadAll(fd_, buf, size_t(n) * layout_.recordLength, off))
        throw Error("Fisierul " + label_ + " s-a scurtat in timpul citirii.");
    if (tx_ && !tx_->changed.empty()) {
        for (auto it = tx_->changed.lower_bound(first); it != tx_->changed.end() && it->first < first + n; ++it)
            std::memcpy(buf + size_t(it->first - first) * layout_.recordLength, it->second.data(), layout_.recordLength);
    }
}

void DbfFile::writeRecord(uint32_t recno0, const char* rec) {
    ++generation_;
    if (!dirty_) bumpChangeCounter();
    dirty_ = true;
    const size_t rl = layout_.recordLength;
    const off_t off = off_t(layout_.headerLength) + off_t(recno0) * off_t(rl);
    if (!tx_) {
        if (!pwriteAll(fd_, rec, rl, off)) systemError(path_, FileAction::Write);
        return;
    }
    Transaction& tx = *tx_;
    if (tx.appendOnly) {
        if (recno0 < tx.count0) throw Error("Tabela " + label_ + " poate doar primi inregistrari noi.");
        ++tx.changes;
        tx.synced = false;
        if (!pwriteAll(fd_, rec, rl, off)) systemError(path_, FileAction::Write);
        return;
    }
    if (!tx.journal) {
        const uint64_t dataEnd = uint64_t(layout_.headerLength) + uint64_t(tx.count0) * layout_.recordLength;
        std::string tail(tx.length0 > dataEnd ? size_t(tx.length0 - dataEnd) : 0, '\0');
        if (!preadAll(fd_, tail.data(), tail.size(), off_t(dataEnd))) systemError(path_, FileAction::Read);
        tx.journal = std::make_unique<Journal>(path_, tx.commitName, tx.length0, tx.header0, tail, layout_.recordLength,
                                               tx.companion.get());
        tx.saved.assign(tx.count0, false);
    }
    ++tx.changes;
    tx.synced = false;
    if (recno0 >= tx.count0) {  // a record this transaction added: the journal's length covers it
        if (!pwriteAll(fd_, rec, rl, off)) systemError(path_, FileAction::Write);
        return;
    }
    if (!tx.saved[recno0]) {
        std::string original(rl, '\0');
        if (!preadAll(fd_, original.data(), rl, off)) systemError(path_, FileAction::Read);
        tx.journal->add(recno0, original.data());
        tx.saved[recno0] = true;
    }
    auto [it, added] = tx.changed.try_emplace(recno0);
    it->second.assign(rec, rl);
    if (added) tx.changedBytes += rl;
    if (tx.changedBytes >= kSpillBytes) spill();
}

// The engine's change counter (reserved header bytes 16..19) moves before the
// first record of a change does: an index sealed against the old count is never
// taken for the changed table, whatever happens to the change afterwards (a
// rollback puts the old count back with the old header, and the index is then
// checked against the file's time as well). Only in tables of our own making
// (dBase III, code page 1250 mark); other writers' files keep their header bytes.
void DbfFile::bumpChangeCounter() {
    auto* h = reinterpret_cast<unsigned char*>(layout_.header.data());
    if (layout_.header.size() < 32 || h[0] != 0x03 || h[29] != 0xC8) return;
    put32(&layout_.header[16], le32(h + 16) + 1);
    if (!pwriteAll(fd_, layout_.header.data() + 16, 4, 16)) systemError(path_, FileAction::Write);
}

// The saved images to disk first, then the changed records into the file.
void DbfFile::spill() {
    Transaction& tx = *tx_;
    if (!tx.journal) return;
    tx.journal->flush();
    for (const auto& [recno0, rec] : tx.changed) {
        const off_t off = off_t(layout_.headerLength) + off_t(recno0) * layout_.recordLength;
        if (!pwriteAll(fd_, rec.data(), rec.size(), off)) systemError(path_, FileAction::Write);
    }
    tx.changed.clear();
    tx.changedBytes = 0;
}

void DbfFile::write(uint32_t recno0, const char* rec) {
    if (tx_) {
        Transaction& tx = *tx_;
        const bool firstChange = recno0 < tx.count0 && (tx.saved.empty() || !tx.saved[recno0]);
        const uint32_t entry = tx.journal ? tx.journal->entries() : 0;  // the image writeRecord saves
        for (auto& frame : tx.frames) {
            if (recno0 >= frame.count) continue;
            if (frame.kept.empty()) frame.kept.assign(frame.count, false);
            if (frame.kept[recno0]) continue;
            frame.kept[recno0] = true;
            if (firstChange) {
                frame.fromJournal.emplace_back(recno0, entry);
                continue;
            }
            std::string before(layout_.recordLength, '\0');
            read(recno0, 1, before.data());
            frame.undo.emplace(recno0, std::move(before));
        }
    }
    writeRecord(recno0, rec);
}

uint32_t DbfFile::append(const char* rec) {
    const uint32_t n = layout_.count;
    checkTableSize(path_, uint64_t(layout_.headerLength) + (uint64_t(n) + 1) * layout_.recordLength + 1,
                   "inregistrarea nu a fost adaugata");
    writeRecord(n, rec);
    layout_.count = n + 1;
    appended_ = true;
    if (tx_) tx_->appended = true;
    return n;
}

uint32_t DbfFile::appendAll(const char* recs, uint32_t n) {
    const uint32_t first = layout_.count;
    if (!tx_ || !tx_->appendOnly) {
        for (uint32_t i = 0; i < n; ++i) append(recs + size_t(i) * layout_.recordLength);
        return first;
    }
    if (n == 0) return first;
    checkTableSize(path_, uint64_t(layout_.headerLength) + (uint64_t(first) + n) * layout_.recordLength + 1,
                   "inregistrarile nu au fost adaugate");
    // An append-only transaction has no journal to keep ahead of the file: one write.
    ++generation_;
    if (!dirty_) bumpChangeCounter();
    dirty_ = true;
    const size_t rl = layout_.recordLength;
    if (!pwriteAll(fd_, recs, rl * n, off_t(layout_.headerLength) + off_t(first) * off_t(rl))) systemError(path_, FileAction::Write);
    tx_->changes += n;
    tx_->synced = false;
    tx_->appended = true;
    layout_.count = first + n;
    appended_ = true;
    return first;
}

void DbfFile::beginTransaction(const std::string& commitName) {
    if (!exclusive_) throw Error("Tabela " + label_ + " nu este deschisa pentru scriere.");
    if (tx_) rollbackTransaction();
    auto tx = std::make_unique<Transaction>();
    tx->commitName = commitName;
    tx->count0 = layout_.count;
    struct stat st{};
    if (::fstat(fd_, &st) != 0) systemError(path_, FileAction::Read);
    tx->length0 = uint64_t(st.st_size);
    tx->header0.resize(layout_.headerLength);
    if (!preadAll(fd_, tx->header0.data(), tx->header0.size(), 0)) systemError(path_, FileAction::Read);
    tx_ = std::move(tx);
    dirty_ = appended_ = false;
}

void DbfFile::beginAppendOnly(const std::string& commitName) {
    beginTransaction(commitName);
    Transaction& tx = *tx_;
    tx.appendOnly = true;
    const uint64_t dataEnd = uint64_t(layout_.headerLength) + uint64_t(tx.count0) * layout_.recordLength;
    tx.tail0.assign(tx.length0 > dataEnd ? size_t(tx.length0 - dataEnd) : 0, '\0');
    if (!preadAll(fd_, tx.tail0.data(), tx.tail0.size(), off_t(dataEnd))) systemError(path_, FileAction::Read);
}

Companion DbfFile::companion() const {
    if (!tx_ || !tx_->appendOnly) throw Error("Tabela " + label_ + " nu este scrisa ca tabela insotitoare.");
    return {path_.filename().string(), tx_->length0, tx_->header0, tx_->tail0};
}

void DbfFile::setCompanion(const Companion& companion) {
    if (!tx_) throw Error("Tabela " + label_ + " nu este deschisa pentru scriere.");
    if (tx_->companion) return;
    // A journal made without it would let the companion keep a killed transaction's rows.
    if (tx_->journal) throw Error("Tabela " + label_ + " a fost schimbata inainte de inceputul istoricului.");
    tx_->companion = std::make_unique<Companion>(companion);
}

bool DbfFile::hasCompanion() const { return tx_ && tx_->companion; }

bool DbfFile::journaled() const { return tx_ && tx_->journal; }

fs::path DbfFile::journalFile() const { return journalPath(path_); }

void DbfFile::syncTransaction() { writeTransaction()(); }

std::function<void()> DbfFile::writeTransaction() {
    if (!tx_ || tx_->synced) return [] {};
    Transaction& tx = *tx_;
    if (!tx.journal && !(tx.appendOnly && tx.changes > 0)) {
        tx.synced = true;
        return [] {};
    }
    spill();
    finishWrites();
    if (tx.appended) {
        // Records added and then taken back by a savepoint leave nothing past the end mark.
        const off_t end = off_t(layout_.headerLength) + off_t(layout_.count) * layout_.recordLength + 1;
        struct stat st{};
        if (::fstat(fd_, &st) == 0 && st.st_size > end && ::ftruncate(fd_, end) != 0) systemError(path_, FileAction::Write);
    }
    tx.synced = true;
    return [fd = fd_, path = path_] { syncFd(fd, path); };
}

void DbfFile::commitTransaction() {
    if (!tx_) return;
    syncTransaction();
    if (tx_->journal) tx_->journal->remove();
    tx_.reset();
    ++generation_;
}

// Puts the table back as it was at the start of the transaction, from its journal.
void DbfFile::revertToStart(Transaction& tx) {
    const bool wrote = tx.changes > 0;
    dirty_ = appended_ = false;
    ++generation_;
    tx.changed.clear();
    tx.changedBytes = 0;
    tx.frames.clear();
    tx.appended = false;
    tx.synced = false;
    ++tx.changes;
    if (tx.appendOnly) {
        if (!wrote) return;
        // Cut back to the start: its records, end mark and header as they were.
        if (!pwriteAll(fd_, tx.tail0.data(), tx.tail0.size(), off_t(tx.length0 - tx.tail0.size())) ||
            !pwriteAll(fd_, tx.header0.data(), tx.header0.size(), 0))
            systemError(path_, FileAction::Write);
        if (::ftruncate(fd_, off_t(tx.length0)) != 0) systemError(path_, FileAction::Write);
        syncFd(fd_, path_);
        layout_.count = tx.count0;
        layout_.header = tx.header0;
        return;
    }
    if (!tx.journal) return;  // nothing was changed
    tx.journal->drop();       // images still in memory: their records never reached the file
    tx.journal.reset();       // the next change makes a new one
    applyJournal(fd_, path_, true);
    layout_.count = tx.count0;
    layout_.header = tx.header0;
}

void DbfFile::rollbackTransaction() {
    if (!tx_) return;
    std::unique_ptr<Transaction> tx = std::move(tx_);
    revertToStart(*tx);
}

void DbfFile::savepoint(int level) {
    if (!tx_) return;
    Transaction& tx = *tx_;
    auto& frames = tx.frames;
    while (!frames.empty() && frames.back().level >= level) frames.pop_back();
    if (tx.changes == 0 && frames.empty()) {
        tx.startLevel = std::max(tx.startLevel, level);
        return;
    }
    frames.push_back({level, layout_.count, {}, {}, {}});
}

void DbfFile::releaseSavepoint(int level) {
    if (!tx_) return;
    auto& frames = tx_->frames;
    while (!frames.empty() && frames.back().level >= level) frames.pop_back();
    tx_->startLevel = std::min(tx_->startLevel, level - 1);
}

void DbfFile::rollbackToSavepoint(int level) {
    if (!tx_) return;
    if (level <= tx_->startLevel) {
        revertToStart(*tx_);  // the savepoint stays open, at the start
        return;
    }
    auto& frames = tx_->frames;
    size_t keep = frames.size();
    while (keep > 0 && frames[keep - 1].level >= level) --keep;
    if (keep == frames.size()) return;
    std::vector<char> original(layout_.recordLength);
    for (size_t i = frames.size(); i-- > keep;) {
        for (const auto& [recno0, entry] : frames[i].fromJournal) {
            tx_->journal->original(entry, original.data());
            writeRecord(recno0, original.data());
        }
        for (const auto& [recno0, rec] : frames[i].undo) writeRecord(recno0, rec.data());
        layout_.count = frames[i].count;
    }
    // The savepoint stays open: later changes are undone to it again.
    frames.resize(keep + 1);
    frames[keep].level = level;
    frames[keep].fromJournal.clear();
    frames[keep].undo.clear();
    frames[keep].kept.clear();
}

void DbfFile::finishWrites() {
    if (!dirty_) return;
    if (appended_) {
        const char eof = 0x1A;
        const off_t end = off_t(layout_.headerLength) + off_t(layout_.count) * layout_.recordLength;
        if (!pwriteAll(fd_, &eof, 1, end)) systemError(path_, FileAction::Write);
    }
    // The count goes in last: records past it are not part of the table until then.
    std::string head = layout_.header.substr(0, 8);
    stampDate(head);
    put32(&head[4], layout_.count);
    if (!pwriteAll(fd_, head.data(), 8, 0)) systemError(path_, FileAction::Write);
    layout_.header.replace(0, 8, head);
    dirty_ = appended_ = false;
}

void replaceFile(const fs::path& file, const std::string& header, const std::function<void(int)>& writeRecords,
                 const std::function<void(int)>& inPlace) {
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    // One name per table: only the holder of the table's exclusive lock writes it,
    // and the next one removes what a killed rewrite left.
    const fs::path tmp = rewritePath(file);
    int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) systemError(tmp, FileAction::Create);
    // A second descriptor holds the new file's lock from the start: once renamed,
    // the new table is nobody else's until `inPlace` has run. The writing one is
    // closed before the rename, as a share may set the file's times on its close.
    int held = -1;
    try {
        if (inPlace) {
            held = ::open(tmp.c_str(), O_RDWR | O_CLOEXEC);
            if (held < 0) systemError(tmp, FileAction::Open);
            if (!tryLock(held, F_WRLCK)) throw Error("Tabela noua " + fileLabel(tmp) + " este folosita de alt proces.");
        }
        if (!pwriteAll(fd, header.data(), header.size(), 0)) systemError(tmp, FileAction::Write);
        if (::lseek(fd, off_t(header.size()), SEEK_SET) < 0) systemError(tmp, FileAction::Write);
        writeRecords(fd);
        syncFd(fd, tmp);
        struct stat st{};
        if (::stat(file.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
        ::close(fd);
        fd = -1;
        if (::rename(tmp.c_str(), file.c_str()) != 0) systemError(file, FileAction::Write);
    } catch (...) {
        if (fd >= 0) ::close(fd);
        if (held >= 0) ::close(held);
        ::unlink(tmp.c_str());
        throw;
    }
    try {
        syncFolder(dir);
        if (inPlace) inPlace(held);
    } catch (...) {
        if (held >= 0) ::close(held);
        throw;
    }
    if (held >= 0) ::close(held);
}

}  // namespace dbase
