/*
 * Swaps a data folder's files for a restored set in a way that survives a crash. A marker file
 * names a staging folder holding the new files, an aside folder that takes the old files, and the
 * staged file names. completeSwap moves old files aside and staged ones in, and undoSwap moves
 * them back. recoverSwapLocked reads a leftover marker, tries to finish the swap and falls back to
 * undoing it, then removes the marker and leftover folders. A FolderLock on a lock file in the
 * folder, shared or exclusive, keeps a restore apart from other users; the last holder deletes the
 * file.
 */
#include "dbase/restore_swap.h"

#include "dbase/file_failure.h"
#include "dbase/journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace dbase {
namespace {

// How long settleSwap waits for the exclusive folder lock.
constexpr int kOpenerWaitMs = 30000;  // as long as a reader waits for a writer

// Unlike journal.cpp's helper, this takes the folder itself and maps only an empty path to ".".
fs::path folderOf(const fs::path& folder) { return folder.empty() ? fs::path(".") : folder; }

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Uses lstat, so a dangling symlink still counts as present.
bool present(const fs::path& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

// Flushes a folder's list of names to disk.
void syncDir(const fs::path& dir) {
    // Best effort: open and fsync failures are ignored.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// rename replaces an existing `to`; a failure raises an Error that carries the OS reason.
void moveFile(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw Error("Nu pot muta fisierul " + from.string() + " in " + to.string() + ": " +
                    fileFailureReason(FileAction::Move, from, errno));
}

struct Entry {
    std::string name;
    bool dir = false;
    bool link = false;
};

// Entries that vanish before lstat are skipped, and an unopenable folder gives an empty list.
// Sorting by name makes the moves run in a stable order.
std::vector<Entry> entries(const fs::path& dir) {
    std::vector<Entry> out;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return out;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        struct stat st{};
        if (::lstat((dir / n).c_str(), &st) != 0) continue;
        out.push_back({n, S_ISDIR(st.st_mode), S_ISLNK(st.st_mode)});
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return out;
}

bool isLeftover(const Entry& e) {
    // Real directories with the staging or aside prefix count as leftovers, and so does a
    // half-written marker ".new" file; a symlinked directory does not.
    if (e.dir && !e.link) return startsWith(e.name, kStagingPrefix) || startsWith(e.name, kAsidePrefix);
    return e.name == std::string(kSwapMarkerName) + ".new";
}

// Refuses names that could leave the folder: empty, ".", ".." or any containing '/'.
bool plainName(const std::string& n) { return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos; }

// A missing marker gives nullopt, and unknown lines are ignored. The marker is accepted only with
// its "end" line, the expected prefixes and plain names, and with no file in the restore's own
// prefix; otherwise it throws, so a truncated marker is never acted on.
std::optional<SwapMarker> readSwapMarker(const fs::path& dataDir) {
    const fs::path path = dataDir / kSwapMarkerName;
    if (!present(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error(fileFailure(FileAction::Read, path, errno));
    SwapMarker m;
    bool ended = false;
    for (std::string line; std::getline(in, line);) {
        if (startsWith(line, "staging=")) m.staging = line.substr(8);
        else if (startsWith(line, "aside=")) m.aside = line.substr(6);
        else if (startsWith(line, "file=")) m.files.push_back(line.substr(5));
        else if (line == "end") ended = true;
    }
    bool sound = ended && startsWith(m.staging, kStagingPrefix) && startsWith(m.aside, kAsidePrefix) &&
                 plainName(m.staging) && plainName(m.aside);
    for (const std::string& f : m.files) sound = sound && plainName(f) && !startsWith(f, kRestoreOwnPrefix);
    if (!sound) throw Error("Fisierul " + path.string() + " al unei restaurari intrerupte este deteriorat.");
    return m;
}

}  // namespace

// Makes up to 1000 attempts. Each one opens or creates the lock file and locks it, retrying with
// pauses of 1, 2, 4 ms and so on up to 50 ms until the deadline, in which case it returns false.
// It then checks that the path still names the locked file; a holder may have unlinked it
// meanwhile. A shared taker that cannot create the file opens it read-only.
bool FolderLock::take(const fs::path& dataDir, bool exclusive, int waitMs) {
    release();
    path_ = folderOf(dataDir) / kRestoreLockName;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0 && !exclusive) {
            fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT) return true;  // read-only folder: no restore can run in it
        }
        if (fd < 0) throw Error(fileFailure(FileAction::Create, path_, errno));
        struct flock fl{};
        fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
        fl.l_whence = SEEK_SET;
        int r;
        int pause = 1;
        // F_OFD_SETLK locks belong to the open file description, so separate opens in one process
        // also exclude each other.
        while ((r = ::fcntl(fd, F_OFD_SETLK, &fl)) != 0) {
            if (errno == EINTR) continue;
            if (std::chrono::steady_clock::now() >= deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            pause = std::min(pause * 2, 50);
        }
        if (r != 0) {
            ::close(fd);
            return false;
        }
        // A finished restore removes the file; a lock on a removed file keeps nobody apart.
        struct stat byPath{}, byFd{};
        if (::stat(path_.c_str(), &byPath) == 0 && ::fstat(fd, &byFd) == 0 && byPath.st_ino == byFd.st_ino &&
            byPath.st_dev == byFd.st_dev) {
            fd_ = fd;
            exclusive_ = exclusive;
            return true;
        }
        ::close(fd);
    }
    return false;
}

void FolderLock::release() {
    if (fd_ < 0) return;
    // The last holder removes the file, so a save leaves the folder as it found it.
    // Whoever opened it meanwhile finds it unlinked after locking, and takes a new one.
    struct flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    // A shared holder's attempt to upgrade succeeds only when no other holder is left, so only the
    // last one unlinks.
    if (exclusive_ || ::fcntl(fd_, F_OFD_SETLK, &fl) == 0) ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

// Writes a ".new" file, fsyncs it, renames it over the marker and syncs the folder, so readers see
// either the old marker or the complete new one.
void writeSwapMarker(const fs::path& dataDir, const SwapMarker& m) {
    std::string text = "staging=" + m.staging + "\naside=" + m.aside + "\n";
    for (const std::string& f : m.files) text += "file=" + f + "\n";
    text += "end\n";
    const fs::path tmp = dataDir / (std::string(kSwapMarkerName) + ".new");
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool written = fd >= 0;
    for (size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += size_t(n);
    }
    written = written && ::fsync(fd) == 0;
    // Saved before close can change errno.
    const int why = errno;
    if (fd >= 0) ::close(fd);
    if (!written) {
        ::unlink(tmp.c_str());
        throw Error(fileFailure(FileAction::Write, tmp, why));
    }
    moveFile(tmp, dataDir / kSwapMarkerName);
    syncDir(dataDir);
}

// A marker that is already missing is not an error.
void removeSwapMarker(const fs::path& dataDir) {
    const fs::path path = dataDir / kSwapMarkerName;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw Error(fileFailure(FileAction::Delete, path, errno));
    syncDir(dataDir);
}

// Non-directory entries, including symlinks to files, minus names with the restore's own prefix.
std::vector<std::string> swappableFiles(const fs::path& dataDir) {
    std::vector<std::string> names;
    for (const Entry& e : entries(dataDir))
        if (!e.dir && !startsWith(e.name, kRestoreOwnPrefix)) names.push_back(e.name);
    return names;
}

// A file still in the staging folder has not been moved in, so a file of that
// name in the data folder is an old one.
void completeSwap(const fs::path& dataDir, const SwapMarker& m, const std::function<void()>& stepDone) {
    // First checks that every listed file is either in staging or already in the data folder, and
    // throws before any move if one is in neither. Because progress is judged by what is still in
    // staging, a rerun after a crash resumes where it stopped. stepDone runs after each move.
    const fs::path staging = dataDir / m.staging, aside = dataDir / m.aside;
    for (const std::string& f : m.files)
        if (!present(staging / f) && !present(dataDir / f)) throw Error("Fisierul " + f + " al restaurarii lipseste.");
    std::error_code ec;
    // The error code is ignored unless the aside path is not a directory afterwards.
    fs::create_directories(aside, ec);
    if (!fs::is_directory(aside)) throw Error(fileFailure(FileAction::Create, aside, ec, "directorul"));
    for (const std::string& f : swappableFiles(dataDir)) {
        const bool staged = std::find(m.files.begin(), m.files.end(), f) != m.files.end();
        // A staged name with nothing left in staging means the data folder's copy is already the
        // new file.
        if (staged && !present(staging / f)) continue;  // already in place
        moveFile(dataDir / f, aside / f);
        stepDone();
    }
    for (const std::string& f : m.files) {
        if (!present(staging / f)) continue;
        moveFile(staging / f, dataDir / f);
        stepDone();
    }
    syncDir(dataDir);
}

// Otherwise (staged files lost) a new file whose name no old file had stays
// beside the old ones: a table too many, never one missing.
void undoSwap(const fs::path& dataDir, const SwapMarker& m, bool stagedWentIn) {
    // With stagedWentIn, new files already moved in go back to staging first. Then everything in
    // aside returns, replacing any same-named file in the data folder.
    const fs::path staging = dataDir / m.staging, aside = dataDir / m.aside;
    if (stagedWentIn) {
        for (const std::string& f : m.files)
            if (!present(staging / f) && present(dataDir / f)) moveFile(dataDir / f, staging / f);
    }
    for (const std::string& f : swappableFiles(aside)) moveFile(aside / f, dataDir / f);
    syncDir(dataDir);
}

// A check without locking: a marker, or any leftover folder or ".new" file.
bool swapLeftovers(const fs::path& dataDir) {
    if (present(dataDir / kSwapMarkerName)) return true;
    const std::vector<Entry> all = entries(dataDir);
    return std::any_of(all.begin(), all.end(), isLeftover);
}

void removeSwapLeftovers(const fs::path& dataDir) {
    for (const Entry& e : entries(dataDir)) {
        if (!isLeftover(e)) continue;
        std::error_code ec;
        // Errors are ignored; a leftover that cannot be removed is tried again at the next
        // recovery.
        fs::remove_all(dataDir / e.name, ec);
    }
}

// The caller holds the exclusive FolderLock. Any Error while completing leads to an undo. The
// marker is removed only after one of them returns, so if undoSwap throws, the marker stays for
// the next attempt.
SwapRecovery recoverSwapLocked(const fs::path& dataDir) {
    SwapRecovery outcome = SwapRecovery::None;
    if (const std::optional<SwapMarker> m = readSwapMarker(dataDir)) {
        try {
            completeSwap(dataDir, *m, [] {});
            outcome = SwapRecovery::Finished;
        } catch (const Error&) {
            undoSwap(dataDir, *m, false);
            outcome = SwapRecovery::Undone;
        }
        removeSwapMarker(dataDir);
    }
    removeSwapLeftovers(dataDir);
    return outcome;
}

SwapRecovery recoverInterruptedSwap(const fs::path& dataDir, int waitMs) {
    const fs::path dir = folderOf(dataDir);
    // Returns None without locking when nothing is left over, and Busy when the lock is not taken
    // within waitMs.
    if (!fs::is_directory(dir) || !swapLeftovers(dir)) return SwapRecovery::None;
    FolderLock lock;
    if (!lock.take(dir, true, waitMs)) return SwapRecovery::Busy;
    return recoverSwapLocked(dir);
}

bool swapPending(const fs::path& folder) {
    return ::access((folderOf(folder) / kSwapMarkerName).c_str(), F_OK) == 0;
}

// Does nothing when no marker exists. Otherwise it waits up to kOpenerWaitMs for the exclusive
// lock and rethrows a recovery error with the folder named.
void settleSwap(const fs::path& folder) {
    if (!swapPending(folder)) return;
    const fs::path dir = folderOf(folder);
    FolderLock lock;
    if (!lock.take(dir, true, kOpenerWaitMs))
        throw Error("Directorul " + dir.string() + " este restaurat chiar acum de pe alta statie; incercati din nou.");
    try {
        recoverSwapLocked(dir);
    } catch (const Error& e) {
        throw Error(std::string("O restaurare intrerupta a directorului ") + dir.string() +
                    " nu poate fi incheiata: " + e.what());
    }
}

}  // namespace dbase
