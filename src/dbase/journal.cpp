/*
 * Writes and replays the rollback journal laid out below. A Journal first forces a checksummed
 * head to disk; the head holds the table's starting length, header and tail, plus optional
 * companion state. The Journal then buffers original record images, and flush forces them to disk
 * in batches. applyJournal is the recovery side. It deletes a journal that is incomplete, of
 * another layout, or whose commit record exists. Otherwise it writes back every valid image,
 * restores the tail and header, truncates to the old length, restores the companion, and then
 * removes the journal. Commit records are plain files listing journal names. All durability goes
 * through syncFd and syncFolder.
 */
#include "dbase/journal.h"

#include "dbase/dbf_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

namespace dbase {
namespace {

// Layout of a journal file:
//   "ORVJRNL2", nonce (8), table length (8), record length (4), header length (4),
//   commit record name length (2), tail length (4), companion name length (2),
//   companion length (8), companion header length (4), companion tail length (4),
//   the name, the header bytes, the tail (the bytes after the last record: the end
//   mark, or what another writer left there, which an append overwrites), the
//   companion's name, header and tail, checksum (4);
//   then entries: record number (4, 0-based), the record's bytes, checksum (4).
// "ORVJRNL1" journals (written before companions) lack the companion's four sizes
// and three parts.
// Checksums are seeded with the journal's nonce, so bytes of an older journal
// never pass for this one's; a torn last entry (a kill while it was written)
// fails its checksum and is ignored: its record was not yet overwritten.
constexpr char kMagic[8] = {'O', 'R', 'V', 'J', 'R', 'N', 'L', '2'};
// The older magic, still accepted by readHead, whose companion fields then stay empty.
constexpr char kMagicV1[8] = {'O', 'R', 'V', 'J', 'R', 'N', 'L', '1'};

// An FNV-1a hash whose offset basis is XORed with the nonce, folded to 32 bits by XORing its two
// halves. The same bytes under another nonce give a different sum.
uint32_t checksum(uint64_t nonce, const char* p, size_t n) {
    uint64_t h = 1469598103934665603ULL ^ nonce;
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(p[i]);
        h *= 1099511628211ULL;
    }
    return uint32_t(h ^ (h >> 32));
}

// Appends the low `bytes` bytes of v, least significant first, dropping the rest. Example:
// putLe(s, 0x1234, 1) appends only 0x34.
void putLe(std::string& s, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

// The inverse of putLe: it builds from the last byte down, so the bytes 34 12 read back as 0x1234.
uint64_t getLe(const char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

// Read once per process; only the exact value "1" turns syncing off.
bool syncWanted() {
    static const bool wanted = [] {
        const char* v = std::getenv("ORVELIN_NO_FSYNC");
        return !(v && std::strcmp(v, "1") == 0);
    }();
    return wanted;
}

// Continues after short reads and retries on EINTR. It returns false on an error, or on end of
// file before n bytes, which readHead treats as an incomplete journal.
bool readAt(int fd, char* buf, size_t n, off_t off) {
    while (n > 0) {
        const ssize_t r = ::pread(fd, buf, n, off);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        buf += r;
        n -= size_t(r);
        off += r;
    }
    return true;
}

// Loops the same way, but failure raises systemError; a zero-byte write counts as failure, so the
// loop cannot spin.
void writeAt(int fd, const char* buf, size_t n, off_t off, const fs::path& file) {
    while (n > 0) {
        const ssize_t r = ::pwrite(fd, buf, n, off);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) systemError(file, FileAction::Write);
        buf += r;
        n -= size_t(r);
        off += r;
    }
}

// A bare file name has no parent, so "." stands for the current folder in stats and folder syncs.
fs::path folderOf(const fs::path& file) { return file.parent_path().empty() ? fs::path(".") : file.parent_path(); }

// Parsed head: `length`, `header` and `tail` describe the table as it was when the transaction
// began.
struct JournalHead {
    uint64_t nonce = 0;
    uint64_t length = 0;
    uint32_t recordLength = 0;
    std::string commitName;
    std::string header;
    std::string tail;
    Companion companion;  // file "" when none
    off_t entries = 0;  // where the entries begin
};

// Reads a journal's head; false when it is missing or incomplete (its writer died
// before it was on disk, so the table was not touched).
bool readHead(int jfd, JournalHead& h) {
    // Reads the 38 bytes both versions share first, then 18 more for v2 (56 in all), so a v1 head
    // is not rejected for lacking the v2 fields.
    char fixed[60];
    if (!readAt(jfd, fixed, 38, 0)) return false;
    const bool v2 = std::memcmp(fixed, kMagic, 8) == 0;
    if (!v2 && std::memcmp(fixed, kMagicV1, 8) != 0) return false;
    const size_t fixedSize = v2 ? 56 : 38;
    if (v2 && !readAt(jfd, fixed + 38, 18, 38)) return false;
    h.nonce = getLe(fixed + 8, 8);
    h.length = getLe(fixed + 16, 8);
    h.recordLength = uint32_t(getLe(fixed + 24, 4));
    const uint32_t headerLength = uint32_t(getLe(fixed + 28, 4));
    const uint32_t nameLength = uint32_t(getLe(fixed + 32, 2));
    const uint32_t tailLength = uint32_t(getLe(fixed + 34, 4));
    uint32_t cNameLength = 0, cHeaderLength = 0, cTailLength = 0;
    if (v2) {
        cNameLength = uint32_t(getLe(fixed + 38, 2));
        h.companion.length = getLe(fixed + 40, 8);
        cHeaderLength = uint32_t(getLe(fixed + 48, 4));
        cTailLength = uint32_t(getLe(fixed + 52, 4));
    }
    // Rejects a garbled head before the large read. The header must reach past byte 32, because
    // bytes 8 to 11 and 32 onward are compared with the table later. The tail must also fit inside
    // the table length.
    if (h.recordLength == 0 || headerLength < 32 || headerLength > 65535 || tailLength > h.length) return false;
    if (cHeaderLength > 65535 || cTailLength > 65535 || (cNameLength > 0 && cHeaderLength < 32)) return false;
    // Example: a 30-byte name, a 321-byte header, a 1-byte tail and no companion give 352 bytes,
    // plus the 4-byte checksum, read from offset 56.
    const size_t parts = size_t(nameLength) + headerLength + tailLength + cNameLength + cHeaderLength + cTailLength;
    std::string rest(parts + 4, '\0');
    if (!readAt(jfd, rest.data(), rest.size(), off_t(fixedSize))) return false;
    std::string all(fixed, fixedSize);
    all += rest.substr(0, rest.size() - 4);
    // The checksum covers the fixed part and every variable part, so a head torn anywhere reads as
    // missing.
    if (checksum(h.nonce, all.data(), all.size()) != uint32_t(getLe(rest.data() + rest.size() - 4, 4))) return false;
    size_t at = 0;
    auto take = [&](size_t n) {
        std::string part = rest.substr(at, n);
        at += n;
        return part;
    };
    h.commitName = take(nameLength);
    h.header = take(headerLength);
    h.tail = take(tailLength);
    h.companion.file = take(cNameLength);
    h.companion.header = take(cHeaderLength);
    h.companion.tail = take(cTailLength);
    // Entries begin right after the head's checksum.
    h.entries = off_t(fixedSize + rest.size());
    return true;
}

bool readHeadOf(const fs::path& journal, JournalHead& h) {
    const int jfd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
    if (jfd < 0) return false;
    const bool ok = readHead(jfd, h);
    ::close(jfd);
    return ok;
}

// Puts a companion back as the journal keeps it: its records added since cut off,
// its header (count, last update) and end mark as they were, forced to disk. A
// companion shorter than that, or of another layout, was replaced some other way.
void restoreCompanion(int cfd, const fs::path& file, const Companion& c) {
    // Acts only on a file at least as long as recorded, whose header bytes 8 to 11 and 32 onward
    // equal the kept ones; otherwise it returns without writing.
    struct stat st{};
    if (::fstat(cfd, &st) != 0 || uint64_t(st.st_size) < c.length) return;
    std::string now(c.header.size(), '\0');
    if (!readAt(cfd, now.data(), now.size(), 0) || now.compare(8, 4, c.header, 8, 4) != 0 ||
        now.compare(32, std::string::npos, c.header, 32, std::string::npos) != 0)
        return;
    // Restores the tail at its old offset first, then the header. Truncation then drops the
    // records appended since, and the file is synced.
    writeAt(cfd, c.tail.data(), c.tail.size(), off_t(c.length - c.tail.size()), file);
    writeAt(cfd, c.header.data(), c.header.size(), 0, file);
    if (::ftruncate(cfd, off_t(c.length)) != 0) systemError(file, FileAction::Write);
    syncFd(cfd, file);
}

// Empty when the journal cannot be read; callers compare the result with a record's name.
std::string commitNameOf(const fs::path& journal) {
    JournalHead h;
    return readHeadOf(journal, h) ? h.commitName : std::string();
}

// Counts as committed only when the journal names a record and that file exists beside the table.
bool committed(const fs::path& folder, const JournalHead& h) {
    if (h.commitName.empty()) return false;
    struct stat st{};
    return ::stat((folder / h.commitName).c_str(), &st) == 0;
}

}  // namespace

// Keeps the record while any journal listed in it still names it as its commit record. A missing
// or unreadable record yields no lines, so it is unlinked.
void forgetCommitRecord(const fs::path& record) {
    std::ifstream in(record);
    const std::string name = record.filename().string();
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        if (commitNameOf(folderOf(record) / line) == name) return;
    }
    ::unlink(record.c_str());
}

// Also empty when the journal names no companion.
std::string pendingCompanion(const fs::path& table) {
    JournalHead h;
    if (!readHeadOf(journalPath(table), h) || committed(folderOf(table), h)) return {};
    return h.companion.file;
}

// Matches names ending in ".DBF-JOURNAL" in any case. Dropping the last 8 characters, "-journal",
// gives the table path, e.g. "A.dbf-journal" becomes "A.dbf". Companion names also compare
// case-insensitively.
std::vector<fs::path> tablesNaming(const fs::path& folder, const std::string& companion) {
    std::vector<fs::path> out;
    std::error_code ec;
    const std::string wanted = upperAscii(companion);
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The length test requires at least one character before the suffix.
        if (name.size() <= 12 || upperAscii(name.substr(name.size() - 12)) != ".DBF-JOURNAL") continue;
        JournalHead h;
        if (!readHeadOf(entry.path(), h) || upperAscii(h.companion.file) != wanted) continue;
        out.push_back(folder / name.substr(0, name.size() - 8));
    }
    return out;
}

fs::path journalPath(const fs::path& table) { return fs::path(table.string() + "-journal"); }
fs::path rewritePath(const fs::path& table) { return fs::path(table.string() + "-rewrite"); }

// The folder is synced only when a file was actually removed.
void removeKilledRewrite(const fs::path& table) {
    if (::unlink(rewritePath(table).c_str()) == 0) syncFolder(table.parent_path().empty() ? "." : table.parent_path());
}

// Case-insensitive suffix test; a name that is nothing but the suffix does not count.
bool isEngineScratchFile(const fs::path& file) {
    std::string name = file.filename().string();
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* tail : {".dbf-journal", ".dbf-rewrite", ".dbf-commit"}) {
        const size_t n = std::strlen(tail);
        if (name.size() > n && name.compare(name.size() - n, n, tail) == 0) return true;
    }
    return false;
}

void syncFd(int fd, const fs::path& file) {
    if (!syncWanted()) return;
    if (::fsync(fd) != 0) systemError(file, FileAction::Write);
}

// Unlike syncFd, a folder that cannot be opened is skipped, and its fsync result is ignored.
void syncFolder(const fs::path& folder) {
    if (!syncWanted()) return;
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    ::fsync(dfd);
    ::close(dfd);
}

// Mixes a per-process random seed, a steady-clock reading and a counter term that changes on every
// call; the pid in the name separates processes.
std::string newCommitName() {
    static std::atomic<uint64_t> counter{0};
    static const uint64_t seed = std::random_device{}() ^ (uint64_t(std::random_device{}()) << 32);
    const uint64_t now = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    char buf[64];
    std::snprintf(buf, sizeof buf, "orvelin-%d-%016llx.dbf-commit", int(::getpid()),
                  static_cast<unsigned long long>(seed ^ now ^ (++counter * 0x9E3779B97F4A7C15ULL)));
    return buf;
}

// Writes the images first, then the old tail and header, then truncates, syncs and restores the
// companion. Only then is the journal unlinked, so a crash before the unlink leaves it to be
// replayed, which writes the same bytes again.
bool applyJournal(int fd, const fs::path& table, bool ignoreCommit, int companionFd) {
    const fs::path jpath = journalPath(table);
    const int jfd = ::open(jpath.c_str(), O_RDONLY | O_CLOEXEC);
    if (jfd < 0) {
        if (errno == ENOENT) return false;
        systemError(jpath, FileAction::Open);
    }
    JournalHead h;
    if (!readHead(jfd, h)) {
        ::close(jfd);
        ::unlink(jpath.c_str());  // never finished: the table was not changed
        syncFolder(folderOf(table));
        return false;
    }
    {
        // A journal of another layout is not this file's (the table was replaced
        // some other way): its images would tear the records, so it only goes.
        std::string now(h.header.size(), '\0');
        // A table too short to read the kept header's length also counts as another layout. The
        // journal is then deleted without touching the table.
        if (!readAt(fd, now.data(), now.size(), 0) || now.compare(8, 4, h.header, 8, 4) != 0 ||
            now.compare(32, std::string::npos, h.header, 32, std::string::npos) != 0) {
            ::close(jfd);
            ::unlink(jpath.c_str());
            syncFolder(folderOf(table));
            return false;
        }
    }
    // With ignoreCommit the caller is rolling back its own transaction, so an existing record does
    // not stop the replay.
    if (!ignoreCommit && !h.commitName.empty()) {
        const fs::path record = folderOf(table) / h.commitName;
        struct stat st{};
        if (::stat(record.c_str(), &st) == 0) {
            // The transaction was committed: the table already holds its outcome.
            ::close(jfd);
            ::unlink(jpath.c_str());
            syncFolder(folderOf(table));
            // With this journal gone, the record may have no journal left that names it, so it is
            // removed then.
            forgetCommitRecord(record);
            return false;
        }
    }
    try {
        // Each entry is a 4-byte record number, the image and a 4-byte checksum. Example: a record
        // length of 100 gives 108-byte entries, 9709 to a 1 MiB block.
        const size_t entry = 4 + size_t(h.recordLength) + 4;
        const size_t perBlock = std::max<size_t>(1, (1u << 20) / entry);
        std::vector<char> block(perBlock * entry);
        off_t at = h.entries;
        bool more = true;
        while (more) {
            ssize_t got = 0;
            while (true) {
                got = ::pread(jfd, block.data(), block.size(), at);
                if (got < 0 && errno == EINTR) continue;
                break;
            }
            if (got < 0) systemError(jpath, FileAction::Read);
            const size_t whole = size_t(got) / entry;
            // A block that is not completely full means end of file; a partial trailing entry is
            // never applied.
            more = whole == perBlock;
            for (size_t i = 0; i < whole; ++i) {
                const char* e = block.data() + i * entry;
                // The first entry that fails its checksum ends the replay, since it and anything
                // after it are torn or left over.
                if (checksum(h.nonce, e, entry - 4) != uint32_t(getLe(e + entry - 4, 4))) {
                    more = false;
                    break;
                }
                const uint64_t recno0 = getLe(e, 4);
                // The image goes to the kept header size plus recno0 times the record length.
                writeAt(fd, e + 4, h.recordLength, off_t(h.header.size() + recno0 * h.recordLength), table);
            }
            at += off_t(whole * entry);
        }
        // Restores the tail at h.length minus its size, over whatever an append wrote there, and
        // only then the header.
        writeAt(fd, h.tail.data(), h.tail.size(), off_t(h.length - h.tail.size()), table);
        writeAt(fd, h.header.data(), h.header.size(), 0, table);
        if (::ftruncate(fd, off_t(h.length)) != 0) systemError(table, FileAction::Write);
        syncFd(fd, table);
        // The companion goes back before the journal that keeps its state does.
        if (!ignoreCommit && companionFd >= 0 && !h.companion.file.empty())
            restoreCompanion(companionFd, folderOf(table) / h.companion.file, h.companion);
    } catch (...) {
        ::close(jfd);
        // The journal file stays in place, so a later open retries the rollback.
        throw;
    }
    ::close(jfd);
    // A journal that is already gone counts as removed.
    if (::unlink(jpath.c_str()) != 0 && errno != ENOENT) systemError(jpath, FileAction::Delete);
    syncFolder(folderOf(table));
    return true;
}

Journal::Journal(const fs::path& table, const std::string& commitName, uint64_t length, const std::string& header,
                 const std::string& tail, uint32_t recordLength, const Companion* companion)
    : path_(journalPath(table)), recordLength_(recordLength) {
    // Mixes two random draws with the clock, so entries from an earlier journal at this path fail
    // this journal's checksums.
    std::random_device rd;
    nonce_ = (uint64_t(rd()) << 32) ^ rd() ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    std::string head(kMagic, 8);
    putLe(head, nonce_, 8);
    putLe(head, length, 8);
    putLe(head, recordLength, 4);
    putLe(head, header.size(), 4);
    putLe(head, commitName.size(), 2);
    putLe(head, tail.size(), 4);
    // Without a companion, zero sizes and empty parts are written, which readHead reads back as
    // companion file "".
    const Companion none;
    const Companion& c = companion ? *companion : none;
    putLe(head, c.file.size(), 2);
    putLe(head, c.length, 8);
    putLe(head, c.header.size(), 4);
    putLe(head, c.tail.size(), 4);
    head += commitName;
    head += header;
    head += tail;
    head += c.file;
    head += c.header;
    head += c.tail;
    putLe(head, checksum(nonce_, head.data(), head.size()), 4);
    // Truncates any earlier file of this name. The head and its folder entry are on disk before
    // the constructor returns.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) systemError(path_, FileAction::Create);
    try {
        writeAt(fd_, head.data(), head.size(), 0, path_);
        syncFd(fd_, path_);
        syncFolder(folderOf(path_));
    } catch (...) {
        ::close(fd_);
        ::unlink(path_.c_str());
        // On failure the partial file is unlinked, and fd_ = -1 keeps the destructor from closing
        // it again.
        fd_ = -1;
        throw;
    }
    // head_ and end_ start equal because no entry is on disk yet.
    end_ = head_ = head.size();
}

Journal::~Journal() {
    if (fd_ >= 0) ::close(fd_);
}

// Builds the entry in the on-disk format and checksums it with this journal's nonce; the file is
// untouched until flush.
void Journal::add(uint32_t recno0, const char* original) {
    const size_t start = buffer_.size();
    putLe(buffer_, recno0, 4);
    buffer_.append(original, recordLength_);
    putLe(buffer_, checksum(nonce_, buffer_.data() + start, buffer_.size() - start), 4);
    ++entries_;
}

void Journal::original(uint32_t entry, char* out) const {
    // Skips the entry's record number. Example: with record length 100 and head_ 400, entry 2 is
    // read at 400 + 2*108 + 4 = 620. Offsets at or past end_ are still in the buffer, at the same
    // relative position.
    const uint64_t at = head_ + uint64_t(entry) * (4 + uint64_t(recordLength_) + 4) + 4;
    if (at >= end_) {
        std::memcpy(out, buffer_.data() + (at - end_), recordLength_);
    } else if (!readAt(fd_, out, recordLength_, off_t(at))) {
        systemError(path_, FileAction::Read);
    }
}

// Writes at end_ and syncs before end_ advances; if either step throws, the buffer is kept.
void Journal::flush() {
    if (buffer_.empty()) return;
    writeAt(fd_, buffer_.data(), buffer_.size(), off_t(end_), path_);
    syncFd(fd_, path_);
    end_ += buffer_.size();
    buffer_.clear();
}

void Journal::drop() {
    // Only buffered entries are taken back; entries already flushed stay counted and on disk.
    entries_ -= uint32_t(buffer_.size() / (4 + size_t(recordLength_) + 4));
    buffer_.clear();
}

// A journal that is already gone is not an error; the folder sync makes the removal durable.
void Journal::remove() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) systemError(path_, FileAction::Delete);
    syncFolder(folderOf(path_));
}

// Writes one journal file name per line, the format forgetCommitRecord reads. On failure the
// partial record is unlinked, because its mere existence marks the transaction as committed.
fs::path writeCommitRecord(const fs::path& folder, const std::string& name, const std::vector<fs::path>& journals) {
    const fs::path record = folder / name;
    std::string text;
    for (const auto& j : journals) text += j.filename().string() + "\n";
    const int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) systemError(record, FileAction::Create);
    try {
        writeAt(fd, text.data(), text.size(), 0, record);
        syncFd(fd, record);
    } catch (...) {
        ::close(fd);
        ::unlink(record.c_str());
        throw;
    }
    ::close(fd);
    syncFolder(folder);
    return record;
}

// The unlink result is ignored, and the folder is synced in either case.
void removeCommitRecord(const fs::path& record) {
    ::unlink(record.c_str());
    syncFolder(folderOf(record));
}

}  // namespace dbase
