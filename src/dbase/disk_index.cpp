// Indexes on disk, one SQLite database per table beside it.
//
// Why SQLite and not a B-tree of our own: SQLite's B-trees, its rollback journal and
// its page cache are well kept and do all we need (ordered keys, range scans,
// crash-safe changes); what it cannot do safely is lock files over the office
// network, so its locking is switched off (the "unix-none" files) and the table's
// own lock guards the index: read under the table's shared lock, written or built
// under its exclusive one.
//
// Layout of an index file: a table "entries" with one row per live record of the
// dBase table (rowid = record number, 1-based as SQL sees it, plus the values of
// the indexed fields as SQL sees them), an SQLite index for each declared index,
// and "meta" with the declarations and the signature of the table the entries
// describe (inode, size, modification and status-change times, the header's
// last-update date, record count, the engine's change counter, the field layout)
// and the number of entries, kept with them in the same transaction, so a
// register's length is known without reading it. Any difference of signature, or
// a file without the number, means the file is stale. The status-change time is
// what a foreign writer cannot put back: utime sets it to now.
#include "dbase/disk_index.h"

#include "dbase/dbase.h"
#include "dbase/file_failure.h"

#include "dbase/cp1250.h"
#include "dbase/folding.h"
#include "dbase/romanian.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <mutex>

namespace dbase {

// ------------------------------------------------------------ byte counts

namespace {

std::atomic<uint64_t> gTableRead{0}, gTableWritten{0}, gIndexRead{0}, gIndexWritten{0};
std::atomic<bool> gPerFile{false};
std::mutex gPerFileMutex;
std::map<std::string, uint64_t> gPerFileRead;

}  // namespace

IoCounts ioCounts() {
    return {gTableRead.load(), gTableWritten.load(), gIndexRead.load(), gIndexWritten.load()};
}

void countTableRead(int fd, uint64_t bytes) {
    gTableRead += bytes;
    if (!gPerFile.load(std::memory_order_relaxed)) return;
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target);
    if (n <= 0) return;
    std::string name = fs::path(std::string(target, size_t(n))).filename().string();
    if (const auto cut = name.rfind(" (deleted)"); cut != std::string::npos && cut + 10 == name.size()) name.resize(cut);
    const std::lock_guard<std::mutex> hold(gPerFileMutex);
    gPerFileRead[name] += bytes;
}

void countTableWritten(uint64_t bytes) { gTableWritten += bytes; }

void countReadsPerFile(bool on) {
    const std::lock_guard<std::mutex> hold(gPerFileMutex);
    gPerFile = on;
    gPerFileRead.clear();
}

std::map<std::string, uint64_t> tableReadsPerFile() {
    const std::lock_guard<std::mutex> hold(gPerFileMutex);
    return gPerFileRead;
}

namespace {

// ------------------------------------------------------------ the index files' VFS

// "unix-none" (no file locking) with the bytes read and written counted.
struct CountedFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_vfs* gRoot = nullptr;

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<CountedFile*>(f)->real; }

int fClose(sqlite3_file* f) {
    sqlite3_file* r = realOf(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int fRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    gIndexRead += uint64_t(n);
    return realOf(f)->pMethods->xRead(realOf(f), buf, n, off);
}
int fWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    gIndexWritten += uint64_t(n);
    return realOf(f)->pMethods->xWrite(realOf(f), buf, n, off);
}
int fTruncate(sqlite3_file* f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); }
int fSync(sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); }
int fFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int fLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int fUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int fCheckReserved(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int fFileControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int fSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int fDevice(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }

sqlite3_io_methods makeIo() {
    sqlite3_io_methods m{};
    m.iVersion = 1;  // no shared memory, no mapping: plain reads and writes only
    m.xClose = fClose;
    m.xRead = fRead;
    m.xWrite = fWrite;
    m.xTruncate = fTruncate;
    m.xSync = fSync;
    m.xFileSize = fFileSize;
    m.xLock = fLock;
    m.xUnlock = fUnlock;
    m.xCheckReservedLock = fCheckReserved;
    m.xFileControl = fFileControl;
    m.xSectorSize = fSectorSize;
    m.xDeviceCharacteristics = fDevice;
    return m;
}
const sqlite3_io_methods kIo = makeIo();

int vOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* c = reinterpret_cast<CountedFile*>(f);
    c->real = reinterpret_cast<sqlite3_file*>(c + 1);
    const int rc = gRoot->xOpen(gRoot, name, c->real, flags, outFlags);
    c->base.pMethods = rc == SQLITE_OK ? &kIo : nullptr;
    return rc;
}
int vDelete(sqlite3_vfs*, const char* n, int sync) { return gRoot->xDelete(gRoot, n, sync); }
int vAccess(sqlite3_vfs*, const char* n, int flags, int* out) { return gRoot->xAccess(gRoot, n, flags, out); }
int vFull(sqlite3_vfs*, const char* n, int size, char* out) { return gRoot->xFullPathname(gRoot, n, size, out); }
void* vDlOpen(sqlite3_vfs*, const char* n) { return gRoot->xDlOpen(gRoot, n); }
void vDlError(sqlite3_vfs*, int n, char* msg) { gRoot->xDlError(gRoot, n, msg); }
void (*vDlSym(sqlite3_vfs*, void* h, const char* s))(void) { return gRoot->xDlSym(gRoot, h, s); }
void vDlClose(sqlite3_vfs*, void* h) { gRoot->xDlClose(gRoot, h); }
int vRandom(sqlite3_vfs*, int n, char* out) { return gRoot->xRandomness(gRoot, n, out); }
int vSleep(sqlite3_vfs*, int us) { return gRoot->xSleep(gRoot, us); }
int vTime(sqlite3_vfs*, double* t) { return gRoot->xCurrentTime(gRoot, t); }
int vLastError(sqlite3_vfs*, int n, char* msg) { return gRoot->xGetLastError(gRoot, n, msg); }
int vTime64(sqlite3_vfs*, sqlite3_int64* t) { return gRoot->xCurrentTimeInt64(gRoot, t); }

constexpr const char* kVfsName = "orvelin-index";

const char* indexVfs() {
    static std::once_flag once;
    static sqlite3_vfs vfs{};
    std::call_once(once, [] {
        gRoot = sqlite3_vfs_find("unix-none");
        if (!gRoot) gRoot = sqlite3_vfs_find(nullptr);
        vfs.iVersion = 2;
        vfs.szOsFile = int(sizeof(CountedFile)) + gRoot->szOsFile;
        vfs.mxPathname = gRoot->mxPathname;
        vfs.zName = kVfsName;
        vfs.xOpen = vOpen;
        vfs.xDelete = vDelete;
        vfs.xAccess = vAccess;
        vfs.xFullPathname = vFull;
        vfs.xDlOpen = vDlOpen;
        vfs.xDlError = vDlError;
        vfs.xDlSym = vDlSym;
        vfs.xDlClose = vDlClose;
        vfs.xRandomness = vRandom;
        vfs.xSleep = vSleep;
        vfs.xCurrentTime = vTime;
        vfs.xGetLastError = vLastError;
        vfs.xCurrentTimeInt64 = vTime64;
        sqlite3_vfs_register(&vfs, 0);
    });
    return kVfsName;
}

// ------------------------------------------------------------ helpers

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct Declarations {
    std::mutex mutex;
    std::map<std::string, std::vector<IndexSpec>> byStem;  // STEM -> specs
};
Declarations& declarations() {
    static Declarations d;
    return d;
}

std::string specsText(const std::vector<IndexSpec>& specs) {
    std::string s;
    for (const auto& spec : specs) {
        s += spec.kind == IndexSpec::Equal   ? "E:"
             : spec.kind == IndexSpec::Order ? "O:"
             : spec.kind == IndexSpec::Prefix ? "P:"
                                              : "F:";
        for (size_t i = 0; i < spec.fields.size(); ++i) {
            if (i) s += ',';
            s += upper(spec.fields[i]);
        }
        s += ";";
    }
    return s;
}

// The entry column of a folded index's field: "~" and the field's name, holding
// the field's folded form (foldRomanian); the other columns are named by their field.
constexpr char kFoldedMark = '~';
bool isFoldedColumn(const std::string& column) { return !column.empty() && column[0] == kFoldedMark; }
std::string fieldOfColumn(const std::string& column) { return isFoldedColumn(column) ? column.substr(1) : column; }
std::string columnOf(const IndexSpec& spec, size_t k) {
    return spec.kind == IndexSpec::Folded ? kFoldedMark + spec.fields[k] : spec.fields[k];
}

// The columns an index file keeps, each once, in the order of the declarations.
std::vector<std::string> fieldsOfSpecs(const std::vector<IndexSpec>& specs) {
    std::vector<std::string> out;
    for (const auto& s : specs)
        for (size_t k = 0; k < s.fields.size(); ++k)
            if (const std::string c = columnOf(s, k); std::find(out.begin(), out.end(), c) == out.end())
                out.push_back(c);
    return out;
}

std::vector<IndexSpec> parseSpecs(const std::string& text) {
    std::vector<IndexSpec> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find(';', at);
        if (end == std::string::npos || end < at + 2 || text[at + 1] != ':') break;
        IndexSpec spec;
        switch (text[at]) {
        case 'E': spec.kind = IndexSpec::Equal; break;
        case 'O': spec.kind = IndexSpec::Order; break;
        case 'P': spec.kind = IndexSpec::Prefix; break;
        case 'F': spec.kind = IndexSpec::Folded; break;
        default: return {};  // a kind this program does not know: the file is not used
        }
        const std::string list = text.substr(at + 2, end - at - 2);
        for (size_t p = 0; p <= list.size();) {
            const size_t comma = std::min(list.find(',', p), list.size());
            if (comma > p) spec.fields.push_back(list.substr(p, comma - p));
            p = comma + 1;
        }
        if (!spec.fields.empty()) out.push_back(std::move(spec));
        at = end + 1;
    }
    return out;
}

bool validName(const std::string& n) {
    if (n.empty() || n.size() > 10) return false;
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Field names are checked (letters, digits, _) before they reach statement text.
std::string quoted(const std::string& field) {
    std::string q = "\"";
    q += upper(field);
    q += '"';
    return q;
}

uint64_t fnv1a(std::string_view bytes) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// Why the index file failed: a failure of the file (a full disk, a folder that
// cannot be written, a disk error) in the office's words, naming the index;
// any other fault of the index in SQLite's own.
std::string indexError(sqlite3* db, const char* text = nullptr) {
    int error = 0;
    switch (sqlite3_errcode(db) & 0xff) {
    case SQLITE_FULL: error = ENOSPC; break;
    case SQLITE_IOERR: error = sqlite3_system_errno(db) ? sqlite3_system_errno(db) : EIO; break;
    case SQLITE_CANTOPEN: error = sqlite3_system_errno(db) ? sqlite3_system_errno(db) : EACCES; break;
    case SQLITE_READONLY: error = sqlite3_system_errno(db) ? sqlite3_system_errno(db) : EROFS; break;
    case SQLITE_BUSY: case SQLITE_LOCKED: error = EBUSY; break;
    default: break;
    }
    const char* file = sqlite3_db_filename(db, "main");
    if (error != 0 && file && *file) return fileFailure(FileAction::Write, file, error, "indexul");
    return "Indexul: " + std::string(text ? text : sqlite3_errmsg(db));
}

void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = indexError(db, err);
        sqlite3_free(err);
        throw Error(msg);
    }
}

sqlite3_stmt* compile(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        const std::string msg = indexError(db);
        sqlite3_finalize(st);
        throw Error(msg);
    }
    return st;
}

struct Finalizer {
    sqlite3_stmt* st;
    ~Finalizer() { sqlite3_finalize(st); }
};

// Binds a field's value as SQL sees it (the same decoding as the table's columns).
void bindField(sqlite3_stmt* st, int at, const Field& f, const char* rec, bool foxpro, std::string& scratch) {
    const Decoded d = decodeField(f, rec, foxpro, scratch);
    switch (d.kind) {
    case Kind::Integer: sqlite3_bind_int64(st, at, d.i); break;
    case Kind::Real: sqlite3_bind_double(st, at, d.r); break;
    case Kind::Text: sqlite3_bind_text(st, at, d.text.data(), int(d.text.size()), SQLITE_TRANSIENT); break;
    default: sqlite3_bind_null(st, at); break;
    }
}

// Binds an entry column of a record: the field's value, or its folded form.
void bindColumn(sqlite3_stmt* st, int at, bool folded, const Field& f, const char* rec, bool foxpro,
                std::string& scratch) {
    if (!folded) return bindField(st, at, f, rec, foxpro, scratch);
    const Decoded d = decodeField(f, rec, foxpro, scratch);
    if (d.kind != Kind::Text) {
        sqlite3_bind_null(st, at);
        return;
    }
    const std::string text = foldRomanian(d.text);
    sqlite3_bind_text(st, at, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

// An entry column's value as it was bound: the type SQL gave the field.
Value entryValue(sqlite3_stmt* st, int at) {
    switch (sqlite3_column_type(st, at)) {
    case SQLITE_INTEGER: return std::int64_t(sqlite3_column_int64(st, at));
    case SQLITE_FLOAT: return sqlite3_column_double(st, at);
    case SQLITE_NULL: return Value{};
    default:
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, at)), size_t(sqlite3_column_bytes(st, at)));
    }
}

// The fixed beginning of a LIKE pattern (before its first wildcard), or "".
std::string fixedPrefix(sqlite3_value* pattern) {
    if (sqlite3_value_type(pattern) == SQLITE_NULL) return {};
    const std::string_view p(reinterpret_cast<const char*>(sqlite3_value_text(pattern)),
                             size_t(sqlite3_value_bytes(pattern)));
    return std::string(p.substr(0, p.find_first_of("%_")));
}

// The folded form of the beginning given to fold_prefix().
std::string foldedPrefix(sqlite3_value* prefix) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(prefix));
    return text ? foldRomanian(std::string_view(text, size_t(sqlite3_value_bytes(prefix)))) : std::string();
}

bool isNumericField(const Field& f) { return f.type == 'N' || f.type == 'F' || f.type == 'I'; }

constexpr const char* kTableKey = "table";
constexpr const char* kSpecsKey = "specs";
constexpr const char* kCountKey = "count";  // live records: the entries written
constexpr int kPageSize = 2048;  // small pages: one append rewrites few bytes

}  // namespace

// ------------------------------------------------------------ declarations

void declareIndexes(const std::string& stem, std::vector<IndexSpec> specs) {
    for (auto& s : specs)
        for (auto& f : s.fields) {
            if (!validName(f)) throw Error("Indexul tabelei " + stem + ": campul \"" + f + "\" nu este valid.");
            f = upper(f);
        }
    auto& d = declarations();
    std::lock_guard lock(d.mutex);
    d.byStem[upper(stem)] = std::move(specs);
}

std::vector<IndexSpec> declaredIndexes(const std::string& stem) {
    auto& d = declarations();
    std::lock_guard lock(d.mutex);
    auto it = d.byStem.find(upper(stem));
    return it == d.byStem.end() ? std::vector<IndexSpec>{} : it->second;
}

fs::path indexFileOf(const fs::path& table) {
    fs::path p = table;
    p.replace_extension(".orx");
    return p;
}

void dropDiskIndex(const fs::path& table) {
    std::error_code ec;
    const fs::path f = indexFileOf(table);
    fs::remove(f, ec);
    fs::remove(f.string() + "-journal", ec);
}

void removeKilledIndexBuilds(const fs::path& table) {
    // A build writes "<index>.<process>.new" and renames it over the index at its end.
    const std::string prefix = indexFileOf(table).filename().string() + ".";
    const fs::path dir = table.parent_path().empty() ? fs::path(".") : table.parent_path();
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - 4, 4, ".new") == 0) {
            std::error_code gone;
            fs::remove(it->path(), gone);
        }
    }
}

// ------------------------------------------------------------ IndexStream

IndexStream::~IndexStream() { sqlite3_finalize(stmt_); }

bool IndexStream::fill(std::vector<uint32_t>& out, std::vector<Value>& values) {
    out.clear();
    values.clear();
    if (!stmt_) return false;
    while (out.size() < batch_) {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            out.push_back(uint32_t(sqlite3_column_int64(stmt_, 0) - 1));
            for (size_t k = 0; k < width_; ++k) values.push_back(entryValue(stmt_, int(k) + 1));
            continue;
        }
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        if (rc != SQLITE_DONE) throw Error("Indexul nu poate fi citit.");
        break;
    }
    batch_ = std::min<size_t>(batch_ * 4, 4096);  // the first screen asks little; a whole list, much
    return !out.empty();
}

// ------------------------------------------------------------ DiskIndex

DiskIndex::DiskIndex(const fs::path& tableFile, std::vector<IndexSpec> specs)
    : file_(indexFileOf(tableFile)), specs_(std::move(specs)) {}

DiskIndex::~DiskIndex() {
    if (inStep_) rollback();
    closeFile();
}

std::unique_ptr<DiskIndex> DiskIndex::forTable(const DbfFile& table) {
    std::vector<IndexSpec> specs = declaredIndexes(table.path().stem().string());
    const bool declared = !specs.empty();
    std::error_code ec;
    if (!declared && !fs::exists(indexFileOf(table.path()), ec)) return nullptr;
    std::unique_ptr<DiskIndex> ix(new DiskIndex(table.path(), std::move(specs)));
    if (!declared) {
        // Undeclared in this process: the file's own declarations, so that this
        // process keeps the index in step when it writes. Read without the table's
        // lock, so read-only: a writer's journal is never taken for a hot one here.
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(ix->file_.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, indexVfs()) ==
            SQLITE_OK) {
            try {
                sqlite3_stmt* st = compile(db, "SELECT v FROM meta WHERE k = ?1");
                Finalizer fin{st};
                sqlite3_bind_text(st, 1, kSpecsKey, -1, SQLITE_STATIC);
                if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
                    ix->specs_ = parseSpecs(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            } catch (const Error&) {
            }
        }
        sqlite3_close_v2(db);
        for (const auto& s : ix->specs_)
            for (const auto& f : s.fields)
                if (!validName(f)) ix->specs_.clear();
    }
    if (ix->specs_.empty()) return nullptr;
    return ix;
}

bool DiskIndex::openFile() {
    struct stat st{};
    if (::stat(file_.c_str(), &st) != 0) {
        closeFile();
        return false;
    }
    if (db_ && uint64_t(st.st_ino) == openIno_) return true;
    closeFile();  // replaced by a rebuild elsewhere: follow it
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, indexVfs()) != SQLITE_OK) {
        closeFile();
        return false;
    }
    openIno_ = uint64_t(st.st_ino);
    writing_ = false;
    return true;
}

void DiskIndex::closeFile() {
    sqlite3_finalize(put_);
    sqlite3_finalize(erase_);
    sqlite3_finalize(meta_);
    sqlite3_finalize(has_);
    for (auto& [field, st] : equal_) sqlite3_finalize(st);
    equal_.clear();
    put_ = erase_ = meta_ = has_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    openIno_ = 0;
}

std::vector<std::string> DiskIndex::indexedFields() const { return fieldsOfSpecs(specs_); }

std::vector<std::string> DiskIndex::exactFields() const {
    std::vector<std::string> out;
    for (const auto& c : fieldsOfSpecs(specs_))
        if (!isFoldedColumn(c)) out.push_back(c);
    return out;
}

namespace {

// What the index keeps of its table to know it describes it: the file's identity
// and times, the header (record count, last-update date, the engine's change
// counter) and the field layout.
std::string signatureText(const DbfFile::Signature& sig, const Layout& L) {
    uint32_t counter = 0;
    if (L.header.size() >= 20) std::memcpy(&counter, L.header.data() + 16, 4);
    const uint64_t layout = fnv1a(std::string_view(L.header).substr(std::min<size_t>(32, L.header.size()))) ^
                            (uint64_t(L.recordLength) << 32) ^ L.headerLength;
    return std::to_string(uint64_t(sig.dev)) + ":" + std::to_string(uint64_t(sig.ino)) + ":" +
           std::to_string(int64_t(sig.size)) + ":" + std::to_string(sig.mtimeNs) + ":" + std::to_string(sig.ctimeNs) +
           ":" + std::to_string(sig.stamp) + ":" + std::to_string(sig.count) + ":" + std::to_string(counter) + ":" +
           std::to_string(layout);
}

}  // namespace

std::string DiskIndex::tableSignature(const DbfFile& table) const { return signatureText(table.signature(), table.layout()); }

bool DiskIndex::trusted(const DbfFile& table) {
    if (inStep_) return true;  // our own write, entered as it goes
    const std::string sealed = sealedSignature();
    return !sealed.empty() && sealed == tableSignature(table);
}

std::string DiskIndex::sealedSignature() {
    std::error_code ec;
    // A change interrupted half-way: its journal is rolled back under the exclusive lock.
    if (fs::file_size(file_.string() + "-journal", ec) > 0 && !ec) return {};
    if (!openFile()) return {};
    try {
        // Statements stay compiled while the file is open: a fresh connection's first
        // lookup is what a clerk waits for.
        if (!meta_) meta_ = compile(db_, "SELECT k, v FROM meta");
        sqlite3_stmt* st = meta_;
        struct Reset {
            sqlite3_stmt* st;
            ~Reset() { sqlite3_reset(st); }
        } reset{st};
        std::string table_, specs;
        bool counted = false;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const std::string k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const char* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            if (k == kTableKey) table_ = v ? v : "";
            else if (k == kSpecsKey) specs = v ? v : "";
            else if (k == kCountKey && sqlite3_column_type(st, 1) == SQLITE_INTEGER) {
                count_ = sqlite3_column_int64(st, 1);
                counted = count_ >= 0;
            }
        }
        if (specs != specsText(specs_) || !counted) return {};
        delta_ = 0;
        return table_;
    } catch (const Error&) {
        closeFile();
        return {};
    }
}

namespace {

// Every record not marked deleted, read a megabyte at a time: fn(record number
// from 0, record bytes).
template <class Fn>
void forEachLiveRecord(DbfFile& table, Fn&& fn, uint32_t from = 0) {
    const Layout& L = table.layout();
    const uint32_t perBlock = std::max<uint32_t>(1, (1u << 20) / L.recordLength);
    std::vector<char> buf(size_t(perBlock) * L.recordLength);
    for (uint32_t first = from; first < L.count; first += perBlock) {
        const uint32_t n = std::min(perBlock, L.count - first);
        table.read(first, n, buf.data());
        for (uint32_t i = 0; i < n; ++i) {
            const char* rec = buf.data() + size_t(i) * L.recordLength;
            if (rec[0] != '*') fn(first + i, rec);
        }
    }
}

}  // namespace

uint64_t countLiveRecords(DbfFile& table) {
    uint64_t n = 0;
    forEachLiveRecord(table, [&](uint32_t, const char*) { ++n; });
    return n;
}

Value largestByReading(DbfFile& table, const std::string& field) {
    const Layout& L = table.layout();
    const int at = L.find(field);
    Value best;
    if (at < 0) return best;
    const Field& f = L.fields[size_t(at)];
    std::string scratch;
    double top = 0;
    forEachLiveRecord(table, [&](uint32_t, const char* rec) {
        const Decoded d = decodeField(f, rec, L.foxpro, scratch);
        if (d.kind == Kind::Integer && (isNull(best) || double(d.i) > top)) {
            best = d.i;
            top = double(d.i);
        } else if (d.kind == Kind::Real && (isNull(best) || d.r > top)) {
            best = d.r;
            top = d.r;
        }
    });
    return best;
}

bool DiskIndex::largest(const std::string& field, Value& out) {
    const std::string name = upper(field);
    const std::vector<std::string> kept = indexedFields();
    if (!db_ || std::find(kept.begin(), kept.end(), name) == kept.end()) return false;
    // SQLite answers from the index on the field, without reading the entries.
    sqlite3_stmt* st = compile(db_, "SELECT MAX(" + quoted(name) + ") FROM entries");
    Finalizer fin{st};
    if (sqlite3_step(st) != SQLITE_ROW) throw Error(indexError(db_));
    switch (sqlite3_column_type(st, 0)) {
    case SQLITE_INTEGER: out = int64_t(sqlite3_column_int64(st, 0)); break;
    case SQLITE_FLOAT: out = sqlite3_column_double(st, 0); break;
    default: out = std::monostate{};
    }
    return true;
}

// ------------------------------------------------------------ IndexBuilder

IndexBuilder::IndexBuilder(const fs::path& tableFile, std::vector<IndexSpec> specs, const Layout& layout)
    : file_(indexFileOf(tableFile)), specs_(std::move(specs)), layout_(layout), fields_(fieldsOfSpecs(specs_)) {
    for (const auto& f : fields_) at_.push_back(layout_.find(fieldOfColumn(f)));
    removeKilledIndexBuilds(tableFile);
    tmp_ = file_.string() + "." + std::to_string(::getpid()) + ".new";
    if (sqlite3_open_v2(tmp_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        indexVfs()) != SQLITE_OK) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw Error("Indexul " + file_.filename().string() + " nu poate fi creat.");
    }
    try {
        exec(db_, "PRAGMA page_size = " + std::to_string(kPageSize));
        exec(db_, "PRAGMA journal_mode = OFF");
        exec(db_, "PRAGMA synchronous = FULL");  // one flush, before the file takes the old one's place
        exec(db_, "PRAGMA cache_size = -65536");
        std::string create = "CREATE TABLE entries(rec INTEGER PRIMARY KEY";
        std::string insert = "INSERT INTO entries VALUES(?1";
        for (size_t i = 0; i < fields_.size(); ++i) {
            const std::string& field = fields_[i];
            create += ", " + quoted(field);
            insert += ", ?" + std::to_string(i + 2);
        }
        exec(db_, create + ")");
        // v has no type: the count stays a number.
        exec(db_, "CREATE TABLE meta(k TEXT PRIMARY KEY, v)");
        exec(db_, "BEGIN");
        insert_ = compile(db_, insert + ")");
    } catch (...) {
        abandon();
        throw;
    }
}

IndexBuilder::~IndexBuilder() { abandon(); }

void IndexBuilder::abandon() {
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    if (!tmp_.empty()) {
        std::error_code ec;
        fs::remove(tmp_, ec);
        tmp_.clear();
    }
}

void IndexBuilder::add(uint32_t recno0, const char* record) {
    sqlite3_bind_int64(insert_, 1, sqlite3_int64(recno0) + 1);
    for (size_t k = 0; k < fields_.size(); ++k) {
        if (at_[k] < 0) sqlite3_bind_null(insert_, int(k) + 2);
        else
            bindColumn(insert_, int(k) + 2, isFoldedColumn(fields_[k]), layout_.fields[size_t(at_[k])], record,
                       layout_.foxpro, scratch_);
    }
    if (sqlite3_step(insert_) != SQLITE_DONE) throw Error(indexError(db_));
    sqlite3_reset(insert_);
    ++written_;
}

void IndexBuilder::complete() {
    if (completed_) return;
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    // The SQLite indexes go in after the rows: sorting once is faster than
    // inserting in key order.
    for (size_t s = 0; s < specs_.size(); ++s) {
        std::string cols;
        for (size_t k = 0; k < specs_[s].fields.size(); ++k)
            cols += (cols.empty() ? "" : ", ") + quoted(columnOf(specs_[s], k));
        exec(db_, "CREATE INDEX ix" + std::to_string(s) + " ON entries(" + cols + ")");
    }
    sqlite3_stmt* meta = compile(db_, "INSERT INTO meta VALUES(?1, ?2)");
    Finalizer fin{meta};
    sqlite3_bind_text(meta, 1, kSpecsKey, -1, SQLITE_STATIC);
    const std::string specs = specsText(specs_);
    sqlite3_bind_text(meta, 2, specs.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(meta) != SQLITE_DONE) throw Error(indexError(db_));
    sqlite3_reset(meta);
    sqlite3_bind_text(meta, 1, kCountKey, -1, SQLITE_STATIC);
    sqlite3_bind_int64(meta, 2, written_);
    if (sqlite3_step(meta) != SQLITE_DONE) throw Error(indexError(db_));
    completed_ = true;
}

void IndexBuilder::seal(const DbfFile::Signature& table, const Layout& layout) {
    complete();
    {
        sqlite3_stmt* meta = compile(db_, "INSERT INTO meta VALUES(?1, ?2)");
        Finalizer fin{meta};
        const std::string sig = signatureText(table, layout);
        sqlite3_bind_text(meta, 1, kTableKey, -1, SQLITE_STATIC);
        sqlite3_bind_text(meta, 2, sig.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(meta) != SQLITE_DONE) throw Error(indexError(db_));
    }
    exec(db_, "COMMIT");
    if (sqlite3_close(db_) != SQLITE_OK) throw Error("Indexul " + file_.filename().string() + " nu poate fi inchis.");
    db_ = nullptr;
    std::error_code ec;
    fs::remove(file_.string() + "-journal", ec);
    fs::rename(tmp_, file_, ec);
    if (ec) throw Error(fileFailure(FileAction::Write, file_, ec, "indexul"));
    tmp_.clear();
}

void DiskIndex::rebuild(DbfFile& table) {
    closeFile();
    IndexBuilder builder(table.path(), specs_, table.layout());
    forEachLiveRecord(table, [&](uint32_t recno0, const char* rec) { builder.add(recno0, rec); });
    builder.seal(table.signature(), table.layout());
    removeTail();
}

// ------------------------------------------------------------ appends vouched for

// The tail file: what the writers of an append-only table vouch for since the index
// was sealed. Lines: a mark, the sealed signature the chain starts from, the number
// of records then, the table's signature after the last vouched commit, a checksum
// of the lines before it. It is written without forcing it to disk: a tail lost or
// torn (a power cut) only makes the next user build the index anew.
namespace {
constexpr const char* kTailMark = "ORVTAIL1";

struct Tail {
    std::string from;
    uint64_t records = 0;
    std::string to;
};

std::string tailText(const Tail& t) {
    const std::string body = std::string(kTailMark) + "\n" + t.from + "\n" + std::to_string(t.records) + "\n" + t.to + "\n";
    return body + std::to_string(fnv1a(body)) + "\n";
}

std::optional<Tail> parseTail(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t nl = text.find('\n', at);
        if (nl == std::string::npos) return std::nullopt;
        lines.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    if (lines.size() != 5 || lines[0] != kTailMark) return std::nullopt;
    const size_t bodyEnd = text.size() - lines[4].size() - 1;
    if (std::to_string(fnv1a(std::string_view(text).substr(0, bodyEnd))) != lines[4]) return std::nullopt;
    Tail t;
    t.from = lines[1];
    t.to = lines[3];
    char* end = nullptr;
    t.records = std::strtoull(lines[2].c_str(), &end, 10);
    if (lines[2].empty() || *end != '\0' || t.from.empty() || t.to.empty()) return std::nullopt;
    return t;
}
// The tail as `fd` holds it; nothing when it is missing, torn or of another form.
std::optional<Tail> readTail(int fd) {
    if (fd < 0) return std::nullopt;
    std::string text(4096, '\0');
    const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
    text.resize(got > 0 ? size_t(got) : 0);
    return parseTail(text);
}
}  // namespace

fs::path DiskIndex::tailPath() const { return fs::path(file_.string() + "-tail"); }

void DiskIndex::removeTail() {
    std::error_code ec;
    fs::remove(tailPath(), ec);
}

std::string DiskIndex::appendsFrom(const DbfFile& table) const {
    return tableSignature(table) + "\n" + std::to_string(table.layout().count);
}

void DiskIndex::vouchAppends(const DbfFile& table, const std::string& mark) {
    // Opened without creating it: a table whose index is missing or not in step
    // leaves no tail at all (no new directory entry at each commit).
    int fd = ::open(tailPath().c_str(), O_RDWR | O_CLOEXEC);
    bool written = false;
    try {
        std::optional<Tail> tail = readTail(fd);
        const size_t nl = mark.find('\n');
        const std::string before = nl == std::string::npos ? std::string() : mark.substr(0, nl);
        if (before.empty()) {
            tail.reset();
        } else if (tail && tail->to == before) {
            // The chain goes on: nobody wrote the table since the last vouched commit.
        } else if (sealedSignature() == before) {
            tail = Tail{before, std::stoull(mark.substr(nl + 1)), {}};
        } else {
            tail.reset();  // changed by someone else: the next user builds the index
        }
        if (tail) {
            tail->to = tableSignature(table);
            if (fd < 0) fd = ::open(tailPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            // Written in place: a write torn by a kill fails the checksum.
            const std::string text = tailText(*tail);
            written = fd >= 0 && ::pwrite(fd, text.data(), text.size(), 0) == ssize_t(text.size()) &&
                      ::ftruncate(fd, off_t(text.size())) == 0;
        }
    } catch (const std::exception&) {
    }
    const bool existed = fd >= 0;
    if (fd >= 0) ::close(fd);
    if (!written && existed) removeTail();
}

bool DiskIndex::catchUp(DbfFile& table) {
    const int fd = ::open(tailPath().c_str(), O_RDONLY | O_CLOEXEC);
    const std::optional<Tail> tail = readTail(fd);
    if (fd >= 0) ::close(fd);
    if (!tail || tail->to != tableSignature(table) || tail->records > table.layout().count ||
        sealedSignature() != tail->from)
        return false;
    try {
        startEntries(table);
        if (!inStep_) return false;
        forEachLiveRecord(table, [&](uint32_t recno0, const char* rec) { note(recno0, rec); }, uint32_t(tail->records));
        noted_ = true;  // sealed against the table as it is now, even with nothing to enter
        commit(table);
    } catch (const std::exception&) {
        rollback();
        return false;
    }
    removeTail();
    return trusted(table);
}

DiskIndex::Ready DiskIndex::prepare(DbfFile& table) {
    if (trusted(table)) return Ready::Yes;
    // Building needs the table to itself: only when this handle's lock is the one
    // lock we hold (a nested reader of the same table reads it whole instead).
    if (table.exclusive()) {
        try {
            if (!catchUp(table)) rebuild(table);
        } catch (const std::exception&) {
            return Ready::No;
        }
        return trusted(table) ? Ready::Yes : Ready::No;
    }
    if (table.sharedLocks() != 1) return Ready::No;
    table.unlockShared();
    bool changed = false;
    try {
        changed = table.lockExclusive();
        if (!changed) {
            try {
                if (!trusted(table) && !catchUp(table)) rebuild(table);
            } catch (const std::exception&) {
            }
        }
        table.unlockExclusive();
    } catch (const std::exception&) {
        // Busy elsewhere for too long: this statement reads the table whole.
    }
    if (table.lockShared() || changed) return Ready::LayoutChanged;
    return trusted(table) ? Ready::Yes : Ready::No;
}

// ------------------------------------------------------------ planning

bool DiskIndex::bestIndex(const Layout& L, const std::vector<size_t>& columns, sqlite3_index_info* info) const {
    const double rows = std::max<double>(1, L.count);
    auto fieldOf = [&](int col) -> std::string {
        if (col < 0 || size_t(col) >= columns.size()) return {};
        return upper(L.fields[columns[size_t(col)]].name);
    };
    // Equality on a numeric field.
    for (const auto& spec : specs_) {
        if (spec.kind != IndexSpec::Equal) continue;
        const int f = L.find(spec.fields[0]);
        if (f < 0 || !isNumericField(L.fields[size_t(f)])) continue;
        for (int i = 0; i < info->nConstraint; ++i) {
            const auto& c = info->aConstraint[i];
            if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ || fieldOf(c.iColumn) != spec.fields[0]) continue;
            info->idxNum = kPlan;
            info->idxStr = sqlite3_mprintf("E %s", spec.fields[0].c_str());
            info->needToFreeIdxStr = 1;
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 0;  // every record is checked again
            info->estimatedCost = 10;
            info->estimatedRows = 4;
            return true;
        }
    }
    // Beginnings of text fields, or of their folded form (character fields only: the
    // index keeps no folded form of other values), the first field of the index at least.
    // A folded index serves a LIKE beginning too: a text that begins so has a folded
    // form that begins with the beginning's folded form, and SQLite checks each
    // record found again (so one index serves both searches of a name). Its LIKE
    // terms are marked "L" in the plan.
    for (size_t s = 0; s < specs_.size(); ++s) {
        const auto& spec = specs_[s];
        if (spec.kind != IndexSpec::Prefix && spec.kind != IndexSpec::Folded) continue;
        const bool folded = spec.kind == IndexSpec::Folded;
        int argv = 0;
        std::string which;
        for (size_t k = 0; k < spec.fields.size(); ++k) {
            int found = -1;
            for (const int op : {folded ? kFoldPrefixOp : SQLITE_INDEX_CONSTRAINT_LIKE, SQLITE_INDEX_CONSTRAINT_LIKE}) {
                for (int i = 0; i < info->nConstraint && found < 0; ++i) {
                    const auto& c = info->aConstraint[i];
                    if (!c.usable || c.op != op || fieldOf(c.iColumn) != spec.fields[k]) continue;
                    if (folded && L.fields[columns[size_t(c.iColumn)]].type != 'C') continue;
                    found = i;
                }
                if (found >= 0) {
                    which += " " + std::to_string(k) + (folded && op == SQLITE_INDEX_CONSTRAINT_LIKE ? "L" : "");
                    break;
                }
            }
            if (found < 0) {
                if (k == 0) break;
                continue;
            }
            info->aConstraintUsage[found].argvIndex = ++argv;
            info->aConstraintUsage[found].omit = 0;
        }
        if (argv == 0) continue;
        info->idxNum = kPlan;
        info->idxStr = sqlite3_mprintf("%c %d%s", folded ? 'F' : 'P', int(s), which.c_str());
        info->needToFreeIdxStr = 1;
        info->estimatedCost = rows / 100 + 50;
        info->estimatedRows = sqlite3_int64(rows / 100 + 1);
        return true;
    }
    // An order the index keeps (its first fields, all ascending or all descending),
    // for a statement with a LIMIT: a screenful is read record by record in the
    // index's order. A whole list is read faster in file order and sorted.
    // An OFFSET is ours to skip when nothing else filters the rows (SQLite then stops
    // skipping them itself): the skipped rows cost index entries, not records.
    bool limited = false, onlyLimits = true;
    int offsetAt = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.op == SQLITE_INDEX_CONSTRAINT_LIMIT) limited = true;
        else if (c.op == SQLITE_INDEX_CONSTRAINT_OFFSET && c.usable) offsetAt = i;
        else onlyLimits = false;
    }
    if (!onlyLimits) offsetAt = -1;
    auto keepsOrder = [&](const IndexSpec& spec) {
        if (spec.kind != IndexSpec::Order || info->nOrderBy == 0) return false;
        // The index orders ties by record number: a last term "rowid" after all
        // of its fields, the same way, is the order it keeps too.
        int keys = info->nOrderBy;
        const auto& lastTerm = info->aOrderBy[keys - 1];
        if (keys == int(spec.fields.size()) + 1 && lastTerm.iColumn < 0 && lastTerm.desc == info->aOrderBy[0].desc)
            --keys;
        if (size_t(keys) > spec.fields.size()) return false;
        for (int k = 0; k < keys; ++k) {
            const auto& o = info->aOrderBy[k];
            const int f = L.find(spec.fields[size_t(k)]);
            // Text would sort by the Romanian collation, which the index does not keep.
            if (fieldOf(o.iColumn) != spec.fields[size_t(k)] || f < 0 || L.fields[size_t(f)].type == 'C' ||
                o.desc != info->aOrderBy[0].desc)
                return false;
        }
        return true;
    };
    // Dates and numbers between bounds (or equal to one) on the first field of an
    // order: a period's acts. Dates are kept as 'YYYY-MM-DD' text and numbers as
    // numbers, compared as SQL compares the table's columns; text fields are not,
    // the index does not keep their collation. Every record is checked again.
    for (size_t s = 0; s < specs_.size(); ++s) {
        const auto& spec = specs_[s];
        if (spec.kind != IndexSpec::Order) continue;
        const int f = L.find(spec.fields[0]);
        if (f < 0 || !(L.fields[size_t(f)].type == 'D' || isNumericField(L.fields[size_t(f)]))) continue;
        int argv = 0;
        bool equal = false, low = false, high = false;
        std::string ops;
        for (int i = 0; i < info->nConstraint; ++i) {
            const auto& c = info->aConstraint[i];
            if (!c.usable || fieldOf(c.iColumn) != spec.fields[0]) continue;
            if (c.op != SQLITE_INDEX_CONSTRAINT_EQ && c.op != SQLITE_INDEX_CONSTRAINT_GT &&
                c.op != SQLITE_INDEX_CONSTRAINT_GE && c.op != SQLITE_INDEX_CONSTRAINT_LT &&
                c.op != SQLITE_INDEX_CONSTRAINT_LE)
                continue;
            const char* coll = sqlite3_vtab_collation(info, i);
            if (coll && sqlite3_stricmp(coll, "BINARY") != 0) continue;
            info->aConstraintUsage[i].argvIndex = ++argv;
            info->aConstraintUsage[i].omit = 0;
            ops += " " + std::to_string(c.op);
            equal = equal || c.op == SQLITE_INDEX_CONSTRAINT_EQ;
            low = low || c.op == SQLITE_INDEX_CONSTRAINT_GT || c.op == SQLITE_INDEX_CONSTRAINT_GE;
            high = high || c.op == SQLITE_INDEX_CONSTRAINT_LT || c.op == SQLITE_INDEX_CONSTRAINT_LE;
        }
        if (argv == 0) continue;
        // With a LIMIT and the index's order, the records come in that order and the
        // statement stops after its page; otherwise in file order, sorted by SQLite.
        int order = 0;
        if (limited && keepsOrder(spec)) {
            order = info->aOrderBy[0].desc ? 2 : 1;
            info->orderByConsumed = 1;
        }
        info->idxNum = kPlan;
        info->idxStr = sqlite3_mprintf("R %d %d%s", int(s), order, ops.c_str());
        info->needToFreeIdxStr = 1;
        // Dearer than an act by CRT or a name's beginning, far cheaper than the table.
        const double share = equal ? 1000 : low && high ? 20 : 3;
        info->estimatedCost = rows / share + 60;
        info->estimatedRows = sqlite3_int64(rows / share + 1);
        return true;
    }
    if (info->nOrderBy > 0 && limited) {
        for (size_t s = 0; s < specs_.size(); ++s) {
            if (!keepsOrder(specs_[s])) continue;
            info->idxNum = kPlan;
            info->idxStr = sqlite3_mprintf("O %d %d %d", int(s), info->aOrderBy[0].desc ? 1 : 0, offsetAt >= 0 ? 1 : 0);
            if (offsetAt >= 0) {
                info->aConstraintUsage[offsetAt].argvIndex = 1;
                info->aConstraintUsage[offsetAt].omit = 1;
            }
            info->needToFreeIdxStr = 1;
            info->orderByConsumed = 1;
            info->estimatedCost = rows * 2 + 5;
            info->estimatedRows = sqlite3_int64(rows);
            return true;
        }
    }
    return false;
}

namespace {

// A value as SQLite orders it: NULL, then numbers, then text (bytes).
struct SortKey {
    int rank = 0;
    double number = 0;
    std::string text;
    bool operator<(const SortKey& o) const {
        if (rank != o.rank) return rank < o.rank;
        if (rank == 1) return number < o.number;
        return text < o.text;
    }
    bool operator==(const SortKey& o) const { return rank == o.rank && number == o.number && text == o.text; }
};

SortKey sortKey(const Field& f, const char* rec, bool foxpro, std::string& scratch) {
    const Decoded d = decodeField(f, rec, foxpro, scratch);
    switch (d.kind) {
    case Kind::Integer: return {1, double(d.i), {}};
    case Kind::Real: return {1, d.r, {}};
    case Kind::Text: return {2, 0, std::string(d.text)};
    default: return {};
    }
}

}  // namespace

// The order of an ordered plan without the index (it could not be built): every
// record is read and sorted here, since SQLite was told the order is ours.
void DiskIndex::sortWhole(DbfFile& table, const IndexSpec& spec, bool desc, std::vector<uint32_t>& candidates) {
    const Layout& L = table.layout();
    std::vector<int> at;
    for (const auto& f : spec.fields) at.push_back(L.find(f));
    std::vector<std::pair<std::vector<SortKey>, uint32_t>> rows;
    std::string scratch;
    forEachLiveRecord(table, [&](uint32_t recno0, const char* rec) {
        std::vector<SortKey> key;
        for (int a : at) key.push_back(a < 0 ? SortKey{} : sortKey(L.fields[size_t(a)], rec, L.foxpro, scratch));
        rows.emplace_back(std::move(key), recno0);
    });
    std::sort(rows.begin(), rows.end());
    if (desc) std::reverse(rows.begin(), rows.end());
    candidates.clear();
    for (const auto& r : rows) candidates.push_back(r.second);
}

bool DiskIndex::filter(DbfFile& table, bool usable, const char* idxStr, int argc, sqlite3_value** argv,
                       std::vector<uint32_t>& candidates, std::unique_ptr<IndexStream>& stream, Carried& carried) {
    if (!idxStr) return false;
    const std::string plan = idxStr;
    candidates.clear();
    stream.reset();
    carried.given = false;
    carried.values.clear();
    // The entry columns a range or an order gives beside the record number, when the
    // statement wants nothing else (names checked: only fields the entries keep).
    std::string carriedColumns;
    if (carried.wanted) {
        const std::vector<std::string> exact = exactFields();
        for (const auto& f : carried.fields) {
            if (std::find(exact.begin(), exact.end(), upper(f)) == exact.end()) {
                carried.wanted = false;
                carriedColumns.clear();
                break;
            }
            carriedColumns += ", " + quoted(f);
        }
    }
    const size_t width = carried.fields.size();
    // An ordered plan: which order, which way, and the rows to skip (when the plan
    // took the statement's OFFSET, its value is the one argument).
    int s = -1, desc = 0, skips = 0;
    int64_t offset = 0;
    if (plan[0] == 'O') {
        if (std::sscanf(plan.c_str(), "O %d %d %d", &s, &desc, &skips) != 3 || s < 0 || size_t(s) >= specs_.size())
            return false;
        if (skips) {
            if (argc < 1) return false;
            offset = std::max<int64_t>(0, sqlite3_value_int64(argv[0]));  // a negative OFFSET skips nothing
        }
    }
    if ((!usable || !db_) && plan[0] != 'R') {  // a range's plan says below
        if (plan[0] != 'O') return false;
        sortWhole(table, specs_[size_t(s)], desc != 0, candidates);
        candidates.erase(candidates.begin(), candidates.begin() + std::min<int64_t>(offset, int64_t(candidates.size())));
        return true;
    }
    auto collect = [&](sqlite3_stmt* st, bool carrying = false) {
        Finalizer fin{st};
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            candidates.push_back(uint32_t(sqlite3_column_int64(st, 0) - 1));
            if (carrying)
                for (size_t k = 0; k < width; ++k) carried.values.push_back(entryValue(st, int(k) + 1));
        }
        if (rc != SQLITE_DONE) throw Error(indexError(db_));
    };
    if (plan[0] == 'E') {
        const std::string field = plan.substr(2);
        if (!validName(field) || argc < 1) return false;
        double key = 0;
        if (!parseNumber(argv[0], key)) return true;  // no number equals it: no record
        sqlite3_stmt*& st = equal_[field];
        if (!st) st = compile(db_, "SELECT rec FROM entries WHERE " + quoted(field) + " = ?1 ORDER BY rec");
        if (key == double(int64_t(key))) sqlite3_bind_int64(st, 1, int64_t(key));
        else sqlite3_bind_double(st, 1, key);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) candidates.push_back(uint32_t(sqlite3_column_int64(st, 0) - 1));
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) throw Error(indexError(db_));
        return true;
    }
    if (plan[0] == 'P' || plan[0] == 'F') {
        const bool folded = plan[0] == 'F';
        int s = -1;
        std::vector<int> which;
        std::vector<bool> like;  // a LIKE beginning, of a folded plan
        {
            size_t p = 2;
            s = std::atoi(plan.c_str() + p);
            while ((p = plan.find(' ', p)) != std::string::npos) {
                which.push_back(std::atoi(plan.c_str() + ++p));
                const size_t end = plan.find_first_not_of("0123456789", p);
                like.push_back(end != std::string::npos && plan[end] == 'L');
            }
        }
        if (s < 0 || size_t(s) >= specs_.size() || which.empty() || int(which.size()) > argc) return false;
        const auto& spec = specs_[size_t(s)];
        std::string sql = "SELECT rec FROM entries WHERE 1";
        std::vector<std::string> bounds;
        for (size_t i = 0; i < which.size(); ++i) {
            if (folded && !like[i] && sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;  // holds for no record
            std::string low = !folded ? fixedPrefix(argv[i])
                              : like[i] ? foldRomanian(fixedPrefix(argv[i]))
                                        : foldedPrefix(argv[i]);
            if (low.empty()) {
                if (which[i] == 0) return false;  // nothing fixed on the leading field: whole table
                continue;
            }
            // Every text beginning with `low` lies in [low, high): high is low with its
            // last byte raised (UTF-8 never holds 0xFF).
            std::string high = low;
            high.back() = char(static_cast<unsigned char>(high.back()) + 1);
            const std::string field = columnOf(spec, size_t(which[i]));
            sql += " AND " + quoted(field) + " >= ?" + std::to_string(bounds.size() + 1) + " AND " + quoted(field) +
                   " < ?" + std::to_string(bounds.size() + 2);
            bounds.push_back(std::move(low));
            bounds.push_back(std::move(high));
        }
        if (bounds.size() == 4 && which.size() == 2 && which[0] == 0 && which[1] == 1) {
            // Both fields have a beginning: for each distinct value of the first field
            // in its range, a seek on both, so the entries read are about the ones
            // that match (a range on the first alone would read every POP... entry).
            const std::string f0 = quoted(columnOf(spec, 0)), f1 = quoted(columnOf(spec, 1));
            sqlite3_stmt* first = compile(db_, "SELECT " + f0 + " FROM entries WHERE " + f0 + " >= ?1 AND " + f0 +
                                                   " < ?2 ORDER BY " + f0 + " LIMIT 1");
            Finalizer finFirst{first};
            sqlite3_stmt* after = compile(db_, "SELECT " + f0 + " FROM entries WHERE " + f0 + " > ?1 AND " + f0 +
                                                   " < ?2 ORDER BY " + f0 + " LIMIT 1");
            Finalizer finAfter{after};
            sqlite3_stmt* recs = compile(db_, "SELECT rec FROM entries WHERE " + f0 + " = ?1 AND " + f1 + " >= ?2 AND " +
                                                  f1 + " < ?3");
            Finalizer finRecs{recs};
            std::string value = bounds[0];
            for (sqlite3_stmt* seek = first;; seek = after) {
                sqlite3_bind_text(seek, 1, value.data(), int(value.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(seek, 2, bounds[1].data(), int(bounds[1].size()), SQLITE_TRANSIENT);
                const int rc = sqlite3_step(seek);
                if (rc != SQLITE_ROW) {
                    if (rc != SQLITE_DONE) throw Error(indexError(db_));
                    break;
                }
                value.assign(reinterpret_cast<const char*>(sqlite3_column_text(seek, 0)),
                             size_t(sqlite3_column_bytes(seek, 0)));
                sqlite3_reset(seek);
                sqlite3_bind_text(recs, 1, value.data(), int(value.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(recs, 2, bounds[2].data(), int(bounds[2].size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(recs, 3, bounds[3].data(), int(bounds[3].size()), SQLITE_TRANSIENT);
                int r;
                while ((r = sqlite3_step(recs)) == SQLITE_ROW)
                    candidates.push_back(uint32_t(sqlite3_column_int64(recs, 0) - 1));
                if (r != SQLITE_DONE) throw Error(indexError(db_));
                sqlite3_reset(recs);
            }
            std::sort(candidates.begin(), candidates.end());
            return true;
        }
        sqlite3_stmt* st = compile(db_, sql + " ORDER BY rec");
        for (size_t i = 0; i < bounds.size(); ++i)
            sqlite3_bind_text(st, int(i) + 1, bounds[i].data(), int(bounds[i].size()), SQLITE_TRANSIENT);
        collect(st);
        return true;
    }
    if (plan[0] == 'R') {
        // A range of the first field of an order: "R <index number> order op...", an argument
        // per op; order 0 is file order, 1 and 2 the index's order up and down.
        std::vector<int> ops;
        int order = 0;
        {
            int used = 0;
            if (std::sscanf(plan.c_str(), "R %d %d%n", &s, &order, &used) != 2 || s < 0 || size_t(s) >= specs_.size())
                return false;
            for (const char* p = plan.c_str() + used; *p;) {
                char* end = nullptr;
                ops.push_back(int(std::strtol(p, &end, 10)));
                if (end == p) return false;
                p = end;
            }
            if (int(ops.size()) > argc) return false;
        }
        const auto& spec = specs_[size_t(s)];
        std::string orderBy;
        for (const auto& f : spec.fields) orderBy += quoted(f) + (order == 2 ? " DESC, " : ", ");
        orderBy += order == 2 ? "rec DESC" : "rec";
        if (!usable || !db_) {
            if (order == 0) return false;
            sortWhole(table, spec, order == 2, candidates);
            return true;
        }
        const int at = table.layout().find(spec.fields[0]);
        if (at < 0) return false;
        const bool date = table.layout().fields[size_t(at)].type == 'D';
        // The bounds the index can apply. What SQL makes of a bound depends on what
        // it is compared with, so a bound whose outcome is not certain is left out:
        // the records are checked again, and a wider range only costs reading.
        std::string where;
        std::vector<sqlite3_value*> bounds;
        for (size_t i = 0; i < ops.size(); ++i) {
            sqlite3_value* v = argv[i];
            const int type = sqlite3_value_type(v);
            if (type == SQLITE_NULL) return true;  // nothing compares with NULL: no record
            const bool lower = ops[i] == SQLITE_INDEX_CONSTRAINT_GT || ops[i] == SQLITE_INDEX_CONSTRAINT_GE;
            if (date) {
                // A date is text: a number bound as a parameter is compared as its text,
                // one from a numeric column is below every text. As an upper bound or an
                // equality its text covers both; as a lower bound it limits nothing.
                if (type == SQLITE_BLOB || (type != SQLITE_TEXT && lower)) continue;
            } else if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
                continue;  // text against a number: converted or not, as SQL decides
            }
            const char* op = ops[i] == SQLITE_INDEX_CONSTRAINT_EQ ? " = "
                             : ops[i] == SQLITE_INDEX_CONSTRAINT_GT ? " > "
                             : ops[i] == SQLITE_INDEX_CONSTRAINT_GE ? " >= "
                             : ops[i] == SQLITE_INDEX_CONSTRAINT_LT ? " < "
                             : ops[i] == SQLITE_INDEX_CONSTRAINT_LE ? " <= "
                                                                    : nullptr;
            if (!op) return false;
            bounds.push_back(v);
            where += " AND " + quoted(spec.fields[0]) + op + "?" + std::to_string(bounds.size());
        }
        if (bounds.empty() && order == 0) return false;  // no bound left: the table is read in file order
        const bool carrying = carried.wanted;
        std::string sql = "SELECT rec" + carriedColumns + " FROM entries INDEXED BY ix" + std::to_string(s) + " WHERE 1" + where;
        // Answered from the entries alone, the rows still come in record order, as
        // they would from the records.
        if (order) sql += " ORDER BY " + orderBy;
        else if (carrying) sql += " ORDER BY rec";
        sqlite3_stmt* st = compile(db_, sql);
        for (size_t i = 0; i < bounds.size(); ++i) {
            if (date && sqlite3_value_type(bounds[i]) != SQLITE_TEXT) {
                // The number's text as SQL writes it, taken from a copy: the statement's
                // own value keeps its type for the check that follows.
                sqlite3_value* copy = sqlite3_value_dup(bounds[i]);
                const auto* text = copy ? reinterpret_cast<const char*>(sqlite3_value_text(copy)) : nullptr;
                if (text) sqlite3_bind_text(st, int(i) + 1, text, sqlite3_value_bytes(copy), SQLITE_TRANSIENT);
                sqlite3_value_free(copy);
                if (!text) {
                    sqlite3_finalize(st);
                    throw Error("Indexul: memorie insuficienta.");
                }
            } else {
                sqlite3_bind_value(st, int(i) + 1, bounds[i]);
            }
        }
        carried.given = carrying;
        if (order) {
            stream = std::make_unique<IndexStream>(st, carrying ? width : 0);
            return true;
        }
        collect(st, carrying);
        if (carrying) return true;  // no record is read: however many, the entries cost less
        // Most of the register: reading it whole, in large blocks, costs less than
        // record by record.
        if (candidates.size() > table.layout().count / 2) {
            candidates.clear();
            return false;
        }
        std::sort(candidates.begin(), candidates.end());
        return true;
    }
    if (plan[0] == 'O') {
        std::string order;
        for (const auto& f : specs_[size_t(s)].fields) order += quoted(f) + (desc ? " DESC, " : ", ");
        order += desc ? "rec DESC" : "rec";
        sqlite3_stmt* st =
            compile(db_, "SELECT rec" + carriedColumns + " FROM entries ORDER BY " + order + " LIMIT -1 OFFSET ?1");
        sqlite3_bind_int64(st, 1, offset);
        carried.given = carried.wanted;
        stream = std::make_unique<IndexStream>(st, carried.given ? width : 0);
        return true;
    }
    return false;
}

// ------------------------------------------------------------ writing

void DiskIndex::beginWrite(DbfFile& table) {
    inStep_ = false;
    try {
        if (!trusted(table) && !catchUp(table)) {
            rebuild(table);
            if (!trusted(table)) return;
        }
        startEntries(table);
    } catch (const std::exception&) {
        inStep_ = false;  // left stale: the next user rebuilds it
    }
}

void DiskIndex::startEntries(const DbfFile& table) {
    inStep_ = false;
    try {
        // The layout cannot change while the exclusive lock is held.
        const Layout& L = table.layout();
        putLayout_ = L.fields;
        foxpro_ = L.foxpro;
        const std::vector<std::string> fields = indexedFields();
        putFields_.clear();
        putFolded_.clear();
        std::string sql = "INSERT OR REPLACE INTO entries VALUES(?1";
        for (size_t i = 0; i < fields.size(); ++i) {
            putFields_.push_back(L.find(fieldOfColumn(fields[i])));
            putFolded_.push_back(isFoldedColumn(fields[i]));
            sql += ", ?" + std::to_string(i + 2);
        }
        if (!writing_) {
            // The rollback journal is kept (emptied, not deleted) between changes:
            // fewer file creations on the server; an interrupted change leaves it full.
            exec(db_, "PRAGMA journal_mode = TRUNCATE");
            exec(db_, "PRAGMA synchronous = NORMAL");
            writing_ = true;
        }
        if (!put_) put_ = compile(db_, sql + ")");
        if (!erase_) erase_ = compile(db_, "DELETE FROM entries WHERE rec = ?1");
        if (!has_) has_ = compile(db_, "SELECT 1 FROM entries WHERE rec = ?1");
        exec(db_, "BEGIN");
        inStep_ = true;
        noted_ = false;
        delta_ = 0;
    } catch (const std::exception&) {
        inStep_ = false;  // left stale: the next user rebuilds it
    }
}

void DiskIndex::note(uint32_t recno0, const char* rec) {
    if (!inStep_) return;
    try {
        sqlite3_stmt* st = rec[0] == '*' ? erase_ : put_;
        sqlite3_bind_int64(st, 1, sqlite3_int64(recno0) + 1);
        if (st == put_) {
            // An entry more unless the record had one (a change, not an append).
            sqlite3_bind_int64(has_, 1, sqlite3_int64(recno0) + 1);
            const int found = sqlite3_step(has_);
            sqlite3_reset(has_);
            if (found != SQLITE_ROW && found != SQLITE_DONE) throw Error("index");
            if (found == SQLITE_DONE) ++delta_;
            std::string scratch;
            for (size_t k = 0; k < putFields_.size(); ++k) {
                if (putFields_[k] < 0) sqlite3_bind_null(st, int(k) + 2);
                else
                    bindColumn(st, int(k) + 2, putFolded_[k], putLayout_[size_t(putFields_[k])], rec, foxpro_,
                               scratch);
            }
        }
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) throw Error("index");
        if (st == erase_) delta_ -= sqlite3_changes(db_);
        noted_ = true;
    } catch (...) {
        rollback();  // left stale: the next user rebuilds it
    }
}

void DiskIndex::commit(const DbfFile& table) {
    if (!inStep_) return;
    if (!noted_) {  // nothing written: the index still describes the table
        rollback();
        return;
    }
    try {
        sqlite3_stmt* st = compile(db_, "INSERT OR REPLACE INTO meta VALUES(?1, ?2)");
        Finalizer fin{st};
        const std::string sig = tableSignature(table);
        sqlite3_bind_text(st, 1, kTableKey, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, sig.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE) throw Error("index");
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, kCountKey, -1, SQLITE_STATIC);
        sqlite3_bind_int64(st, 2, count_ + delta_);
        if (sqlite3_step(st) != SQLITE_DONE) throw Error("index");
        exec(db_, "COMMIT");
        count_ += delta_;
        delta_ = 0;
        inStep_ = false;
    } catch (...) {
        rollback();
    }
}

void DiskIndex::rollback() {
    inStep_ = false;
    delta_ = 0;
    if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool isIndexFile(const fs::path& file) {
    std::string name = file.filename().string();
    for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    const auto endsWith = [&](std::string_view tail) {
        return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (endsWith(".orx") || endsWith(".orx-journal") || endsWith(".orx-tail")) return true;
    // A rebuild's new file, "<index>.orx.<process number>.new", left by a rebuild killed half-way.
    if (!endsWith(".new")) return false;
    const size_t at = name.rfind(".orx.", name.size() - 4);
    if (at == std::string::npos || at == 0 || at + 5 > name.size() - 4) return false;
    const std::string_view digits(name.data() + at + 5, name.size() - 4 - (at + 5));
    return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool parseNumber(sqlite3_value* v, double& out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: out = double(sqlite3_value_int64(v)); return true;
    case SQLITE_FLOAT: out = sqlite3_value_double(v); return true;
    case SQLITE_TEXT: {
        std::string s(reinterpret_cast<const char*>(sqlite3_value_text(v)), size_t(sqlite3_value_bytes(v)));
        const auto b = s.find_first_not_of(" \t");
        if (b == std::string::npos) return false;
        s = s.substr(b, s.find_last_not_of(" \t") - b + 1);
        char* end = nullptr;
        out = std::strtod(s.c_str(), &end);
        return end == s.c_str() + s.size();
    }
    default: return false;
    }
}

}  // namespace dbase
