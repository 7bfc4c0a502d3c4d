// Operations on whole table files: creation, restructuring, packing, indexes and
// exclusive use. Every rewrite goes through a new file renamed over the old one.
#include "dbase/dbase.h"

#include "dbase/dbf_file.h"
#include "dbase/disk_index.h"
#include "dbase/index.h"
#include "dbase/journal.h"
#include "dbase/restore_swap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace dbase {
namespace {

constexpr int kExclusiveWaitMs = 3000;
constexpr int kRecoveryWaitMs = 30000;  // as long as a reader waits for a writer

fs::path folderOf(const fs::path& file) { return file.parent_path().empty() ? fs::path(".") : file.parent_path(); }

// Opens a companion table and takes its exclusive lock; -1 when it is gone.
int lockCompanion(const fs::path& file, int waitMs) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return -1;
    const auto start = std::chrono::steady_clock::now();
    while (!tryLock(fd, F_WRLCK)) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(waitMs)) {
            ::close(fd);
            throw Error("Tabela " + fileLabel(file) + " este folosita de alt utilizator si nu poate fi refacuta.");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fd;
}

// An open descriptor holding the table's lock exclusively. Taking it puts back a
// table that a killed transaction left half-changed and removes the new content (and
// index) a killed rewrite left beside it: holding the lock, nobody else is writing either.
class Held {
public:
    explicit Held(const fs::path& file, int waitMs = kExclusiveWaitMs) : file_(file) {
        // The companion a killed transaction's journal names (the history of
        // changes) is locked before the table, as its own lock calls do.
        int companionFd = -1;
        std::string companion;
        struct CloseCompanion {
            int& fd;
            ~CloseCompanion() {
                if (fd >= 0) ::close(fd);
            }
        } closeCompanion{companionFd};
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string named = pendingCompanion(file);
            if (!named.empty() && named != companion) {
                if (companionFd >= 0) ::close(companionFd);
                companion = named;
                companionFd = lockCompanion(folderOf(file) / named, waitMs);
            }
            fd_ = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
            if (fd_ < 0) systemError(file, FileAction::Open);
            const auto start = std::chrono::steady_clock::now();
            while (!tryLock(fd_, F_WRLCK)) {
                if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(waitMs)) {
                    ::close(fd_);
                    fd_ = -1;
                    throw Error("Tabela " + fileLabel(file) +
                                " este folosita de alt utilizator si nu poate fi deschisa exclusiv.");
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (swapPending(file.parent_path())) {
                // A restore's swap under way or cut short: take the table it leaves in place.
                ::close(fd_);
                fd_ = -1;
                settleSwap(file.parent_path());
                continue;
            }
            struct stat byPath{}, byFd{};
            if (::stat(file.c_str(), &byPath) == 0 && ::fstat(fd_, &byFd) == 0 && byPath.st_ino == byFd.st_ino &&
                byPath.st_dev == byFd.st_dev) {
                const std::string now = pendingCompanion(file);
                if (!now.empty() && now != companion) {
                    // Named by a journal made since it was looked at: taken first, then this.
                    ::close(fd_);
                    fd_ = -1;
                    continue;
                }
                const auto naming = tablesNaming(folderOf(file), file.filename().string());
                if (!naming.empty()) {
                    // Tables whose killed transactions wrote this one as their companion.
                    ::close(fd_);
                    fd_ = -1;
                    for (const auto& table : naming) recoverJournal(table);
                    continue;
                }
                try {
                    applyJournal(fd_, file, false, companionFd);
                    removeKilledRewrite(file);
                    removeKilledIndexBuilds(file);
                } catch (...) {
                    ::close(fd_);
                    fd_ = -1;
                    throw;
                }
                return;
            }
            ::close(fd_);  // replaced meanwhile by another rewrite: take the new file
            fd_ = -1;
        }
        throw Error("Tabela " + fileLabel(file) + " se schimba continuu.");
    }
    ~Held() {
        if (fd_ >= 0) ::close(fd_);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    int fd() const { return fd_; }
    Layout layout() const {
        struct stat st{};
        if (::fstat(fd_, &st) != 0) systemError(file_, FileAction::Read);
        return parseLayout(file_, fd_, uint64_t(st.st_size));
    }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    fs::path file_;
    int fd_ = -1;
};

// Writes records to the new file in large blocks.
class BlockWriter {
public:
    BlockWriter(int fd, const fs::path& file) : fd_(fd), file_(file) { buf_.reserve(1 << 20); }
    void put(const char* p, size_t n) {
        buf_.insert(buf_.end(), p, p + n);
        if (buf_.size() >= (1 << 20)) flush();
    }
    void flush() {
        size_t done = 0;
        while (done < buf_.size()) {
            const ssize_t r = ::write(fd_, buf_.data() + done, buf_.size() - done);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) systemError(file_, FileAction::Write);
            countTableWritten(uint64_t(r));
            done += size_t(r);
        }
        buf_.clear();
    }

private:
    int fd_;
    fs::path file_;
    std::vector<char> buf_;
};

// Reads every record of a held table, in blocks, and hands each to `fn`.
template <typename Fn>
void eachRecord(int fd, const fs::path& file, const Layout& L, Fn&& fn) {
    const uint32_t perBlock = std::max<uint32_t>(1, (1u << 20) / L.recordLength);
    std::vector<char> buf(size_t(perBlock) * L.recordLength);
    for (uint32_t first = 0; first < L.count; first += perBlock) {
        const uint32_t n = std::min(perBlock, L.count - first);
        size_t want = size_t(n) * L.recordLength, got = 0;
        const off_t off = off_t(L.headerLength) + off_t(first) * L.recordLength;
        while (got < want) {
            const ssize_t r = ::pread(fd, buf.data() + got, want - got, off + off_t(got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) throw Error("Fisierul " + fileLabel(file) + " s-a scurtat in timpul citirii.");
            countTableRead(fd, uint64_t(r));
            got += size_t(r);
        }
        for (uint32_t i = 0; i < n; ++i) fn(buf.data() + size_t(i) * L.recordLength);
    }
}

// Rewrites a held table with a new field list; `convert` builds each new record.
// One pass over the table: the records are written as they are read, the count
// goes into the new header after them, and the table's declared indexes are built
// from the same records, to be put in place with the new file.
template <typename Convert>
void rewrite(const fs::path& file, const Layout& old, int fd, const std::vector<Field>& fields, bool dropDeleted,
             Convert&& convert) {
    const std::string header = buildHeader(fields, 0, &old);
    uint32_t recordLength = 1;
    for (const auto& f : fields) recordLength = std::max(recordLength, f.offset + uint32_t(f.width));
    Layout fresh = old;
    fresh.fields = fields;
    fresh.recordLength = recordLength;
    fresh.headerLength = uint32_t(header.size());
    fresh.header = header;
    std::vector<char> out(recordLength);
    dropDiskIndex(file);  // the index goes with the old file
    // An index that cannot be built now is left to its next user: the rewrite goes on.
    std::unique_ptr<IndexBuilder> index;
    const auto indexFailed = [&index] { index.reset(); };
    if (auto specs = declaredIndexes(file.stem().string()); !specs.empty()) {
        try {
            index = std::make_unique<IndexBuilder>(file, std::move(specs), fresh);
        } catch (const std::exception&) {
            indexFailed();
        }
    }
    uint32_t kept = 0;
    replaceFile(
        file, header,
        [&](int outFd) {
            BlockWriter w(outFd, file);
            eachRecord(fd, file, old, [&](const char* rec) {
                if (dropDeleted && rec[0] == '*') return;
                convert(rec, out.data());
                w.put(out.data(), out.size());
                if (index && out[0] != '*') {
                    try {
                        index->add(kept, out.data());
                    } catch (const std::exception&) {
                        indexFailed();
                    }
                }
                ++kept;
            });
            const char eof = 0x1A;
            w.put(&eof, 1);
            w.flush();
            const char count[4] = {char(kept & 0xFF), char((kept >> 8) & 0xFF), char((kept >> 16) & 0xFF),
                                   char((kept >> 24) & 0xFF)};
            if (!pwriteAll(outFd, count, 4, 4)) systemError(file, FileAction::Write);
            if (index) {
                try {
                    index->complete();
                } catch (const std::exception&) {
                    indexFailed();
                }
            }
        },
        [&](int heldFd) {
            if (!index) return;
            try {
                struct stat st{};
                if (::fstat(heldFd, &st) != 0) return;
                const Layout written = parseLayout(file, heldFd, uint64_t(st.st_size));
                index->seal(DbfFile::signatureOf(heldFd, written), written);
            } catch (const std::exception&) {
                indexFailed();
            }
        });
}

// The position of a field in the layout; a missing field is an error naming the table.
int requireField(const fs::path& file, const Layout& L, const std::string& name) {
    const int i = L.find(name);
    if (i < 0) throw Error("Tabela " + fileLabel(file) + " nu are campul " + name + ".");
    return i;
}

Value toValue(const Decoded& d) {
    switch (d.kind) {
    case Kind::Integer: return d.i;
    case Kind::Real: return d.r;
    case Kind::Text: return std::string(d.text);
    default: return std::monostate{};
    }
}

// Changes the field list: `fields` is the new list (offsets assigned), `source[i]`
// the old field whose value goes into new field i (-1: blank).
void restructure(const fs::path& file, Held& held, const Layout& old, std::vector<Field> fields,
                 const std::vector<int>& source) {
    uint32_t offset = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        Field& f = fields[i];
        f.offset = offset;
        offset += uint32_t(f.width);
        if (source[i] >= 0) {
            const Field& from = old.fields[size_t(source[i])];
            if (from.name == f.name && from.type == f.type && from.width == f.width && from.decimals == f.decimals)
                f.raw = from.raw;
        }
    }
    if (offset > 65535) throw Error("Inregistrarile tabelei " + fileLabel(file) + " ar fi prea lungi.");
    Layout fresh = old;
    fresh.fields = fields;
    fresh.recordLength = offset;
    checkTableSize(file, buildHeader(fields, 0, &old).size() + uint64_t(old.count) * offset + 1,
                   "structura ei nu a fost schimbata");
    const std::string label = fileLabel(file);
    std::string scratch;
    rewrite(file, old, held.fd(), fields, false, [&](const char* rec, char* out) {
        blankRecord(fresh, out);
        out[0] = rec[0];
        for (size_t i = 0; i < fields.size(); ++i) {
            if (source[i] < 0) continue;
            const Field& from = old.fields[size_t(source[i])];
            const Field& to = fields[i];
            if (from.type == to.type && from.width == to.width && from.decimals == to.decimals) {
                std::memcpy(out + to.offset, rec + from.offset, size_t(to.width));
            } else if (from.type == 'C' && to.type == 'C') {
                // Text keeps its bytes; a narrower field must still hold every character.
                int n = from.width;
                while (n > 0 && (rec[from.offset + n - 1] == ' ' || rec[from.offset + n - 1] == '\0')) --n;
                if (n > to.width) {
                    throw Error("Campul " + to.name + " al tabelei " + label + ": textul \"" +
                                std::string(decodeField(from, rec, old.foxpro, scratch).text) + "\" nu incape in " +
                                std::to_string(to.width) + " caractere.");
                }
                std::memset(out + to.offset, ' ', size_t(to.width));
                std::memcpy(out + to.offset, rec + from.offset, size_t(n));
            } else {
                encodeField(to, toValue(decodeField(from, rec, old.foxpro, scratch)), out, label);
            }
        }
    });
}

}  // namespace

void createTable(const fs::path& file, const std::vector<FieldDef>& defs) {
    const std::vector<Field> fields = planFields(file, defs);
    const std::string header = buildHeader(fields, 0, nullptr);
    // O_EXCL: an existing table is never overwritten, even when two workstations race.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) throw Error("Tabela " + fileLabel(file) + " exista deja.");
        systemError(file, FileAction::Create);
    }
    std::string bytes = header;
    bytes.push_back(char(0x1A));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t r = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            ::close(fd);
            ::unlink(file.c_str());
            systemError(file, FileAction::Write);
        }
        done += size_t(r);
    }
    try {
        syncFd(fd, file);
    } catch (...) {
        ::close(fd);
        ::unlink(file.c_str());
        throw;
    }
    ::close(fd);
}

std::vector<FieldDef> readFields(const fs::path& file) {
    DbfFile f(file);
    return f.layout().visibleDefs();
}

FieldDef readFieldDesc(const fs::path& file, const std::string& field) {
    Held held(file);
    const Layout L = held.layout();
    const Field& f = L.fields[size_t(requireField(file, L, field))];
    return {f.name, f.type, f.width, f.decimals};
}

void alterFieldDesc(const fs::path& file, const std::string& field, FieldDef desc) {
    Held held(file);
    const Layout old = held.layout();
    const int at = requireField(file, old, field);
    std::vector<FieldDef> defs;
    std::vector<int> source;
    for (size_t i = 0; i < old.fields.size(); ++i) {
        const Field& f = old.fields[i];
        if (f.hidden) continue;
        FieldDef d{f.name, f.type, f.width, f.decimals};
        if (int(i) == at) {
            if (!desc.name.empty()) d.name = desc.name;
            if (desc.type != '\0') d.type = desc.type;
            if (desc.width > 0) d.width = desc.width;
            if (desc.decimals >= 0 && (desc.decimals > 0 || desc.width > 0 || desc.type != '\0')) d.decimals = desc.decimals;
        }
        defs.push_back(d);
        source.push_back(int(i));
    }
    std::vector<Field> fields = planFields(file, defs);
    restructure(file, held, old, std::move(fields), source);
}

void addField(const fs::path& file, const FieldDef& field) {
    Held held(file);
    const Layout old = held.layout();
    if (old.find(field.name) >= 0) throw Error("Tabela " + fileLabel(file) + " are deja campul " + field.name + ".");
    std::vector<FieldDef> defs = old.visibleDefs();
    std::vector<int> source;
    for (size_t i = 0; i < old.fields.size(); ++i)
        if (!old.fields[i].hidden) source.push_back(int(i));
    defs.push_back(field);
    source.push_back(-1);
    restructure(file, held, old, planFields(file, defs), source);
}

void dropField(const fs::path& file, const std::string& field) {
    Held held(file);
    const Layout old = held.layout();
    const int at = requireField(file, old, field);
    std::vector<FieldDef> defs;
    std::vector<int> source;
    for (size_t i = 0; i < old.fields.size(); ++i) {
        if (old.fields[i].hidden || int(i) == at) continue;
        const Field& f = old.fields[i];
        defs.push_back({f.name, f.type, f.width, f.decimals});
        source.push_back(int(i));
    }
    restructure(file, held, old, planFields(file, defs), source);
}

void packTable(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    Held held(file);
    const Layout old = held.layout();
    const size_t n = old.recordLength;
    rewrite(file, old, held.fd(), old.fields, true, [n](const char* rec, char* out) { std::memcpy(out, rec, n); });
}

void dropProductionIndex(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;  // a file that cannot be opened is left alone
    // Only a flag that is set is cleared: a write would change the file's times, and
    // the indexes kept beside the table would have to be built again.
    char flag = 0;
    if (!preadAll(fd, &flag, 1, 28)) {
        ::close(fd);
        return;
    }
    const char zero = 0;
    const bool cleared = flag == 0 || ::pwrite(fd, &zero, 1, 28) == 1;
    ::close(fd);
    if (!cleared) return;
    fs::path mdx = file;
    mdx.replace_extension(".mdx");
    std::error_code ec;
    fs::remove(mdx, ec);
    mdx.replace_extension(".MDX");
    fs::remove(mdx, ec);
}

void buildIndex(const fs::path& file, const std::string& field) {
    dropProductionIndex(file);
    {
        Held held(file);  // the table must be free, as for any exclusive operation
        requireField(file, held.layout(), field);
    }
    DbfFile table(file);
    {
        // The disk index of the table, when it has one (after a pack it has none);
        // a field it serves needs no index in memory.
        table.lockExclusive();
        try {
            if (auto disk = DiskIndex::forTable(table)) {
                if (!disk->trusted(table)) disk->rebuild(table);
                for (const auto& spec : disk->specs())
                    if (spec.kind == IndexSpec::Equal && table.layout().find(spec.fields[0]) == table.layout().find(field)) {
                        table.unlockExclusive();
                        return;
                    }
            }
        } catch (...) {
            table.unlockExclusive();
            throw;
        }
        table.unlockExclusive();
    }
    registerIndexedField(file, field);
    table.lockShared();
    try {
        const int col = table.layout().find(field);
        indexFor(table, size_t(col));
    } catch (...) {
        table.unlockShared();
        throw;
    }
    table.unlockShared();
}

namespace {

// The layout a header describes, read the way a table file's is.
Layout layoutOfHeader(const std::string& header, const fs::path& label) {
    FILE* scratch = std::tmpfile();
    if (!scratch) systemError(label, FileAction::Read);
    struct Closer {
        FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{scratch};
    if (std::fwrite(header.data(), 1, header.size(), scratch) != header.size() || std::fflush(scratch) != 0)
        systemError(label, FileAction::Read);
    Layout L = parseLayout(label, ::fileno(scratch), header.size());
    if (L.count != 0) throw Error("Antetul tabelei " + fileLabel(label) + " numara inregistrari pe care nu le are.");
    return L;
}

}  // namespace

std::string readHeader(const fs::path& file) {
    SharedTable held(file);
    struct stat st{};
    if (::fstat(held.fd(), &st) != 0) systemError(file, FileAction::Read);
    std::string header = parseLayout(file, held.fd(), uint64_t(st.st_size)).header;
    std::memset(&header[4], 0, 4);
    return header;
}

std::vector<FieldDef> headerFields(const std::string& header) {
    return layoutOfHeader(header, "antet").visibleDefs();
}

std::string valueProblem(const FieldDef& field, const Value& value) {
    Field f;
    f.name = field.name;
    f.type = field.type;
    f.width = field.width;
    f.decimals = field.decimals;
    f.offset = 0;
    std::vector<char> bytes(size_t(std::max(1, field.width)));
    try {
        encodeField(f, value, bytes.data(), "");
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

void writeTable(const fs::path& file, const std::string& header, const std::vector<std::vector<Value>>& records) {
    const Layout L = layoutOfHeader(header, file);
    std::vector<const Field*> visible;
    for (const Field& f : L.fields)
        if (!f.hidden) visible.push_back(&f);
    const std::string label = fileLabel(file);
    checkTableSize(file, header.size() + uint64_t(records.size()) * L.recordLength + 1, "nu a fost scrisa");
    std::string bytes = header;
    bytes.reserve(header.size() + records.size() * L.recordLength + 1);
    std::vector<char> rec(L.recordLength);
    for (size_t r = 0; r < records.size(); ++r) {
        if (records[r].size() != visible.size())
            throw Error("Inregistrarea " + std::to_string(r + 1) + " a tabelei " + label + " nu are toate campurile.");
        blankRecord(L, rec.data());
        try {
            for (size_t i = 0; i < visible.size(); ++i) encodeField(*visible[i], records[r][i], rec.data(), label);
        } catch (const Error& e) {
            throw Error("Inregistrarea " + std::to_string(r + 1) + ": " + e.what());
        }
        bytes.append(rec.data(), rec.size());
    }
    bytes.push_back(char(0x1A));
    const uint32_t count = uint32_t(records.size());
    for (int i = 0; i < 4; ++i) bytes[4 + size_t(i)] = char((count >> (8 * i)) & 0xFF);

    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) systemError(file, FileAction::Create);
    try {
        BlockWriter w(fd, file);
        w.put(bytes.data(), bytes.size());
        w.flush();
        syncFd(fd, file);
    } catch (...) {
        ::close(fd);
        ::unlink(file.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        ::unlink(file.c_str());
        systemError(file, FileAction::Write);
    }
}

void recoverJournal(const fs::path& table) {
    if (::access(journalPath(table).c_str(), F_OK) != 0) return;
    Held held(table, kRecoveryWaitMs);  // taking the lock puts the table back
}

ExclusiveTable::ExclusiveTable(const fs::path& file) {
    Held held(file);
    fd_ = held.release();
}

ExclusiveTable::~ExclusiveTable() {
    if (fd_ >= 0) ::close(fd_);
}

SharedTable::SharedTable(const fs::path& file, int waitMs) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) systemError(file, FileAction::Open);
        const auto start = std::chrono::steady_clock::now();
        while (!tryLock(fd, F_RDLCK)) {
            if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(waitMs)) {
                ::close(fd);
                throw TableBusy("Tabela " + fileLabel(file) + " este scrisa de alt utilizator si nu poate fi citita acum.");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (swapPending(file.parent_path())) {
            ::close(fd);
            settleSwap(file.parent_path());
            continue;
        }
        if (::access(journalPath(file).c_str(), F_OK) == 0) {
            // A journal beside a table nobody writes: a writer was killed mid-transaction.
            // The table is put back (under the exclusive lock) before it is read.
            ::close(fd);
            recoverJournal(file);
            continue;
        }
        if (const auto naming = tablesNaming(folderOf(file), file.filename().string()); !naming.empty()) {
            // A killed transaction wrote this table beside others: put back with them.
            ::close(fd);
            for (const auto& table : naming) recoverJournal(table);
            continue;
        }
        struct stat byPath{}, byFd{};
        if (::stat(file.c_str(), &byPath) == 0 && ::fstat(fd, &byFd) == 0 && byPath.st_ino == byFd.st_ino &&
            byPath.st_dev == byFd.st_dev) {
            fd_ = fd;
            return;
        }
        ::close(fd);  // replaced meanwhile by a rewrite: lock the new file
    }
    throw Error("Tabela " + fileLabel(file) + " se schimba continuu.");
}

SharedTable::~SharedTable() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace dbase
