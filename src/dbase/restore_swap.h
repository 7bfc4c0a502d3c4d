// The swap that puts a restored archive's files in place of a data folder's,
// and its recovery. A restore (core/backup) inflates the archive into a staging
// folder inside the data folder, takes every table exclusively, writes a marker
// and then moves the old files aside and the new ones in. A restore killed in
// that window leaves part of the old and part of the new files: every opener of
// the folder (the engine's connection, each table lock, the program's start)
// sees the marker and finishes or undoes the swap under the restore's lock
// before it reads a table, so no one ever works on a half-swapped folder.
#pragma once

#include "dbase/dbase.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dbase {

// The restore's own items in a data folder all begin with ".orvelin-"; none of
// them is data.
inline constexpr const char* kRestoreOwnPrefix = ".orvelin-";
inline constexpr const char* kRestoreLockName = ".orvelin-restaurare.lock";
inline constexpr const char* kSwapMarkerName = ".orvelin-restaurare.marker";
inline constexpr const char* kStagingPrefix = ".orvelin-restaurare-";
inline constexpr const char* kAsidePrefix = ".orvelin-vechi-";

// The lock file that keeps two restores of one folder apart, a save away from a
// restore, and openers away from a swap being finished. Open-file-description
// locks belong to the process: a restore that is killed leaves no lock behind.
class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock() { release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock, exclusive (a restore, a recovery) or shared (a save),
    // waiting at most `waitMs`. False when another process keeps it longer.
    // A shared lock on a folder that cannot be written (a share mounted
    // read-only) needs no file: no restore can run there. The last holder to
    // let go removes the file.
    bool take(const fs::path& dataDir, bool exclusive, int waitMs = 0);
    void release();

private:
    fs::path path_;
    int fd_ = -1;
    bool exclusive_ = false;
};

// What the marker of a swap records. Its presence means the staged files are
// complete and on disk, so the swap can always be carried to its end.
struct SwapMarker {
    std::string staging;             // folder names inside the data folder
    std::string aside;
    std::vector<std::string> files;  // the staged files, under their names in the data folder
};

void writeSwapMarker(const fs::path& dataDir, const SwapMarker& marker);

// Puts the staged files in place and every other file of the folder aside,
// taking up wherever an earlier run stopped. `stepDone` runs after each move.
// Throws, before moving anything, when a staged file is nowhere.
void completeSwap(const fs::path& dataDir, const SwapMarker& marker, const std::function<void()>& stepDone);

// Brings the old files back from aside. `stagedWentIn`: the swap was this
// process's own, so a staged file missing from staging is known to be in the
// data folder and goes back first.
void undoSwap(const fs::path& dataDir, const SwapMarker& marker, bool stagedWentIn);

// Removes the marker once the swap is complete or undone.
void removeSwapMarker(const fs::path& dataDir);

// The plain files of a data folder that a restore replaces: all but the restore's own.
std::vector<std::string> swappableFiles(const fs::path& dataDir);

// Whether a swap was left unfinished, or staging folders and half-written
// markers were left behind.
bool swapLeftovers(const fs::path& dataDir);
void removeSwapLeftovers(const fs::path& dataDir);

enum class SwapRecovery {
    None,      // nothing to do
    Finished,  // a swap stopped half-way was completed
    Undone,    // its staged files were gone: the old files are back
    Busy,      // another process keeps the restore's lock (a restore is running)
};

// With the folder's lock held exclusively: finishes or undoes a swap left by a
// killed restore, then clears staging folders no marker names.
SwapRecovery recoverSwapLocked(const fs::path& dataDir);

// Takes the folder's lock (waiting at most `waitMs`) and recovers; Busy when
// the lock stayed taken. Does nothing, without taking the lock, when nothing was left.
SwapRecovery recoverInterruptedSwap(const fs::path& dataDir, int waitMs = 0);

// Every opener of a folder calls this before it reads a table of it: when a
// swap is under way or was left unfinished, it waits for the restore's lock and
// finishes or undoes the swap. Throws an Error when the swap cannot be settled
// (a restore holding the folder beyond a long wait, a folder it cannot write).
// Costs one look-up when there is no swap.
void settleSwap(const fs::path& folder);

// Whether a swap marker is in `folder` (the cheap test behind settleSwap).
bool swapPending(const fs::path& folder);

}  // namespace dbase
