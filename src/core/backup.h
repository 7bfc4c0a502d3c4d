// Backup archives of the data folder (".orv") and their restore.
//
// An archive holds every file of the data folder with a size above 0 and an
// extension other than ".EXE"; subfolders are left out. Layout, all integers
// 32-bit signed little-endian:
//
//   N                       number of entries
//   N times:
//     L                     length of the entry name in bytes
//     name                  L bytes, code page 1250, no terminator: "Date\" + file name
//     S                     size of the file in bytes
//     stream                the file compressed as one zlib stream at level 9;
//                           its length is not stored: the next entry starts
//                           right after the stream's end
//
// A restore never touches the data folder until the whole archive has been read,
// inflated into a staging folder, flushed to disk and found sound; a damaged or
// hostile archive leaves the folder exactly as it was.
//
// These functions know no workspace: they take folders and paths, so the
// program's window and the command-line tool run the same code.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace orvelin {

// A failed save or restore; message() is the Romanian text shown to the user.
class BackupError : public std::runtime_error {
public:
    explicit BackupError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A restore stopped during its swap whose old files could not be put back: the
// folder is complete again only once the next start has finished the swap, so
// the program must end.
class RestoreInterrupted : public BackupError {
public:
    using BackupError::BackupError;
};

// Progress of a save or restore: called on the caller's thread, first with
// done = 0 once the number of entries is known, then once per entry.
using BackupProgress = std::function<void(int done, int total)>;

// What a save wrote.
struct SaveResult {
    QString archive;      // the archive's path
    int saved = 0;        // entries written
    QStringList skipped;  // file names left out: code page 1250 cannot hold them
};

// The sentence naming the files a save left out; "" when none was.
QString SkippedFilesNote(const QStringList& skipped);

// Whether a file of the data folder stays out of archives and restores: the
// engine's journals, rewrites in progress and index files, and the restore's
// own lock, marker and staging folders.
bool IsScratchFile(const QString& fileName);

// Full paths of the files of `folder` that go into an archive, by name.
QStringList CollectDataFiles(const QString& folder);

// Whether two paths name the same folder, also when they differ only in the
// case of their letters or in a trailing separator.
bool SameFolder(const QString& a, const QString& b);

// Whether `path` is `folder` or lies somewhere inside it, comparing the real
// paths (links resolved) and ignoring the case of letters.
bool FolderWithin(const QString& path, const QString& folder);

// Why an archive cannot be written into `archiveFolder`: it is the data folder
// or one of `scratchFolders` (TEMP, TEMPSQL: emptied at exit), or lies inside
// one of them. "" when the place is fine.
QString ArchivePlaceProblem(const QString& archiveFolder, const QString& dataDir,
                            const QStringList& scratchFolders = {});

// Writes the files of `dataDir` into a new archive at `archivePath`, replacing
// an existing file only once the new archive is complete. Each table is read
// under its shared lock, so a workstation writing it is waited for. Files whose
// names code page 1250 cannot hold are left out and listed; the save fails only
// when nothing at all can be saved, or the place is refused (ArchivePlaceProblem).
SaveResult SaveArchive(const QString& dataDir, const QString& archivePath, const BackupProgress& progress = {},
                       const QStringList& scratchFolders = {});

// Puts the archive's files in place of every file of `dataDir` (its subfolders
// stay). Returns the number of files restored. The whole archive is inflated
// and checked beside the data first (each entry exactly its size, each table
// opening cleanly); then, holding every table exclusively, the old files go
// aside and the new ones in, under a marker that lets the next start finish an
// interrupted swap. On any failure before the swap the folder is left as it was
// and the message says so.
int RestoreArchive(const QString& archivePath, const QString& dataDir, const BackupProgress& progress = {});

// What FinishInterruptedRestore found.
enum class InterruptedRestore {
    None,      // nothing to do
    Finished,  // a restore stopped half-way was completed
    Undone,    // a restore stopped half-way could not be completed; the old files are back
    Busy,      // another process is restoring this folder right now
};

// Completes (or, when its staged files are gone, undoes) a restore of `dataDir`
// that was stopped during its swap, and removes leftover staging folders. Runs
// at start-up and before every save and restore.
InterruptedRestore FinishInterruptedRestore(const QString& dataDir);

// Called with 1, 2, ... after each step of a restore's swap (the marker, each
// file moved, the marker removed). Tests stop a restore there; nothing else sets it.
void SetRestoreStepHook(std::function<void(int step)> hook);

// Deletes every file of `folder`, leaving its subfolders.
void DeleteFolderFiles(const QString& folder);

// The exit-time archive's name in `folder`: "dd.MM.yyyy_n.orv" with the
// smallest n from 0 upwards that no file has yet.
QString AutoSaveName(const QString& folder, const QDate& day);

// The exit-time backup: saves `dataDir` into `folder` under AutoSaveName.
SaveResult AutoSave(const QString& folder, const QString& dataDir, const BackupProgress& progress = {},
                    const QDate& day = QDate::currentDate(), const QStringList& scratchFolders = {});

// The command-line form: argv[0] is "backup" (DIR ARCHIVE) or "restore"
// (ARCHIVE DIR). Returns 0 done, 1 failed (message on stderr), 2 wrong usage.
// A backup names the files it left out on stderr and still returns 0.
int runBackupCommand(int argc, const char* const* argv);

}  // namespace orvelin
