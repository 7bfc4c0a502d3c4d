/*
 * Keeps process-wide equality indexes in a mutex-guarded registry keyed by (canonical file path,
 * upper-cased field name), together with the set of field names registered as indexed beyond a
 * fixed list. indexFor returns a cached FieldIndex while its stored table signature still matches.
 * Otherwise it scans the table in blocks of about 1 MiB, adds the key of each live record, sorts
 * the result and caches it. noteWrites lets a writer add its new keys to indexes that matched the
 * pre-write signature and move them to the post-write signature, so they stay usable without a
 * rebuild. Each FieldIndex keeps a sorted prefix and an unsorted tail.
 */
#include "dbase/index.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>

namespace dbase {
namespace {

// Upper-case field names that isIndexedField accepts without any registration.
const std::set<std::string> kIdentifierFields = {"CRT", "IDEXT", "IDMENT", "TRID", "CODARH", "IDSIR", "NRR", "IDM"};

// Returns the weakly canonical form, so one table reached by different spellings shares a registry
// key; on a filesystem error the path is used as given.
std::string canonicalName(const fs::path& file) {
    std::error_code ec;
    auto p = fs::weakly_canonical(file, ec);
    return ec ? file.string() : p.string();
}

// One instance per process, shared by all threads; every access to either member goes through the
// mutex. `cache` entries carry the table signature they reflect.
struct Registry {
    std::mutex mutex;
    std::set<std::pair<std::string, std::string>> indexed;                        // (file, FIELD)
    std::map<std::pair<std::string, std::string>, std::shared_ptr<FieldIndex>> cache;  // (file, FIELD)
};

// Function-local static, so it is constructed on first use with thread-safe initialisation.
Registry& registry() {
    static Registry r;
    return r;
}

// Size of the unsorted tail at which mergeIfLarge folds the tail into the sorted prefix.
constexpr size_t kMergeAt = 4096;

}  // namespace

void FieldIndex::add(double key, uint32_t recno0) { nums_.emplace_back(key, recno0); }
void FieldIndex::add(std::string key, uint32_t recno0) { texts_.emplace_back(std::move(key), recno0); }

// The prefix [0, sortedNums_) is sorted and the entries after it are unsorted appends. When either
// tail exceeds kMergeAt, both tails are sorted and merged in place, so both counters move to the
// end. Example: 10000 sorted plus 4097 appended numbers exceed 4096, so all 14097 become the
// sorted prefix.
void FieldIndex::mergeIfLarge() {
    if (nums_.size() - sortedNums_ > kMergeAt || texts_.size() - sortedTexts_ > kMergeAt) {
        std::sort(nums_.begin() + long(sortedNums_), nums_.end());
        std::inplace_merge(nums_.begin(), nums_.begin() + long(sortedNums_), nums_.end());
        std::sort(texts_.begin() + long(sortedTexts_), texts_.end());
        std::inplace_merge(texts_.begin(), texts_.begin() + long(sortedTexts_), texts_.end());
        sortedNums_ = nums_.size();
        sortedTexts_ = texts_.size();
    }
}

// Sorts both vectors completely after a bulk build, so lookups start with empty tails.
void FieldIndex::seal() {
    std::sort(nums_.begin(), nums_.end());
    std::sort(texts_.begin(), texts_.end());
    sortedNums_ = nums_.size();
    sortedTexts_ = texts_.size();
}

namespace {
// Binary-searches the sorted prefix and walks its run of equal keys, then scans the tail linearly.
// The result is sorted and deduplicated because one record can be added twice. Example: prefix
// (5,3),(5,7) and tail (5,3) give {3,7}.
template <typename K>
std::vector<uint32_t> find(const std::vector<std::pair<K, uint32_t>>& v, size_t sorted, const K& key) {
    std::vector<uint32_t> out;
    auto lo = std::lower_bound(v.begin(), v.begin() + long(sorted), key,
                               [](const auto& e, const K& k) { return e.first < k; });
    for (; lo != v.begin() + long(sorted) && lo->first == key; ++lo) out.push_back(lo->second);
    for (size_t i = sorted; i < v.size(); ++i)
        if (v[i].first == key) out.push_back(v[i].second);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}
}  // namespace

std::vector<uint32_t> FieldIndex::lookup(double key) const { return find(nums_, sortedNums_, key); }
std::vector<uint32_t> FieldIndex::lookup(const std::string& key) const { return find(texts_, sortedTexts_, key); }

// Fixed identifier names answer without taking the lock. `field` is upper-cased here, but
// `canonicalFile` is compared verbatim against the paths registerIndexedField stored.
bool isIndexedField(const std::string& canonicalFile, const std::string& field) {
    const std::string f = upperAscii(field);
    if (kIdentifierFields.count(f)) return true;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.indexed.count({canonicalFile, f}) > 0;
}

// Stores the pair with the same normalisation isIndexedField looks up; registering the same pair
// twice changes nothing, since it is a set.
void registerIndexedField(const fs::path& file, const std::string& field) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.indexed.insert({canonicalName(file), upperAscii(field)});
}

// Integers are widened to double, so both numeric kinds share one key space. Any other decoded
// kind returns false and leaves `key` untouched.
bool numericKey(const Field& f, const char* rec, bool foxpro, double& key) {
    std::string scratch;
    const Decoded d = decodeField(f, rec, foxpro, scratch);
    if (d.kind == Kind::Integer) key = double(d.i);
    else if (d.kind == Kind::Real) key = d.r;
    else return false;
    return true;
}

// Only values that decode as Text become keys; other kinds return false and leave `key` untouched.
bool textKey(const Field& f, const char* rec, bool foxpro, std::string& key) {
    std::string scratch;
    const Decoded d = decodeField(f, rec, foxpro, scratch);
    if (d.kind != Kind::Text) return false;
    key.assign(d.text);
    return true;
}

namespace {
// Fields of these type letters use the numeric key vector; every other type is indexed as text.
bool isNumericField(const Field& f) { return f.type == 'N' || f.type == 'F' || f.type == 'L' || f.type == 'I'; }

// A record whose first byte is '*', the dBase deleted mark, is skipped. Records whose key does not
// decode are also left out, so they never show up in lookups.
void addRecord(FieldIndex& idx, const Field& f, const char* rec, bool foxpro, uint32_t recno0) {
    if (rec[0] == '*') return;
    if (idx.numeric) {
        double k;
        if (numericKey(f, rec, foxpro, k)) idx.add(k, recno0);
    } else {
        std::string k;
        if (textKey(f, rec, foxpro, k)) idx.add(std::move(k), recno0);
    }
}
}  // namespace

// The cache check runs under the lock, but the scan runs without it, so two threads may build the
// same index at once; the last one stored replaces the other in the cache, and both reflect `sig`.
std::shared_ptr<FieldIndex> indexFor(DbfFile& table, size_t col) {
    const Layout& L = table.layout();
    const Field& f = L.fields.at(col);
    const auto key = std::make_pair(table.canonicalPath(), upperAscii(f.name));
    const auto sig = table.signature();
    auto& r = registry();
    {
        std::lock_guard lock(r.mutex);
        auto it = r.cache.find(key);
        if (it != r.cache.end() && it->second->signature == sig) return it->second;
    }
    auto idx = std::make_shared<FieldIndex>();
    idx->numeric = isNumericField(f);
    idx->signature = sig;
    // Reads about 1 MiB of records per call, and at least one record. Example: with recordLength
    // 100 a block holds 10485 records, so 25000 records take reads of 10485, 10485 and 4030.
    const uint32_t perBlock = std::max<uint32_t>(1, (1u << 20) / L.recordLength);
    std::vector<char> buf(size_t(perBlock) * L.recordLength);
    for (uint32_t first = 0; first < L.count; first += perBlock) {
        const uint32_t n = std::min(perBlock, L.count - first);
        table.read(first, n, buf.data());
        for (uint32_t i = 0; i < n; ++i) addRecord(*idx, f, buf.data() + size_t(i) * L.recordLength, L.foxpro, first + i);
    }
    // Sealed before it is stored, so other threads only ever see a fully sorted index.
    idx->seal();
    std::lock_guard lock(r.mutex);
    r.cache[key] = idx;
    return idx;
}

// Cache keys are ordered by (file, field), so lower_bound with an empty field name lands on this
// file's first index, and the loop stops at the first key of another file.
void noteWrites(const DbfFile& table, const DbfFile::Signature& before, const DbfFile::Signature& after,
                const std::vector<IndexChange>& changes) {
    const std::string& file = table.canonicalPath();
    const Layout& L = table.layout();
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    for (auto it = r.cache.lower_bound({file, std::string()}); it != r.cache.end() && it->first.first == file; ++it) {
        auto& idx = it->second;
        if (!(idx->signature == before)) continue;  // already stale: rebuilt on next use
        // An index whose field is no longer in the layout keeps its old signature, so it is
        // rebuilt on next use.
        const int col = L.find(it->first.second);
        if (col < 0) continue;
        // Each written record is added under its new key, and any older entry for the same record
        // number stays; this is why lookups return a superset.
        for (const auto& c : changes) addRecord(*idx, L.fields[size_t(col)], c.record.data(), L.foxpro, c.recno0);
        // Keeps the unsorted tail bounded, so lookups after many writes do not degrade into long
        // linear scans.
        idx->mergeIfLarge();
        idx->signature = after;
    }
}

}  // namespace dbase
