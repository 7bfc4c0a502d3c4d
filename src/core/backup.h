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
// The last entry, "Date\Orvelin.manifest", is the list of control: a plain text
// file (see backup_archive.cpp) with the name, size and SHA-256 of every entry
// before it. Any reader of the layout above takes it for one more file; a restore
// checks the archive against it and never puts it into the data folder.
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
#include <vector>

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

// A file of the data folder that a save left out, or saved under another name.
struct SaveNote {
    QString file;        // its name in the data folder
    bool leftOut = true;
    QString why;         // left out: why, in the office's words
    QString archivedAs;  // saved: the name a restore gives it (Ș and Ț become Ş and Ţ)
};

// What a save wrote.
struct SaveResult {
    QString archive;              // the archive's path
    int saved = 0;                // data files written (the list of control not counted)
    QStringList skipped;          // names of the files left out
    std::vector<SaveNote> notes;  // every file left out or renamed, in the folder's order
};

// The sentences naming the files a save left out or renamed; "" when none was.
QString SaveNotesText(const std::vector<SaveNote>& notes);

// Whether a file of the data folder stays out of archives and restores without a
// word: the engine's journals, rewrites in progress and index files (each by its
// exact suffix), and the restore's own lock, marker and staging folders.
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
// an existing file only once the new archive is complete and has been read back
// through the restore's checks. The tables are copied aside together, holding
// every table's shared lock at once, so the archive holds each transaction of
// the other workstations wholly or not at all; the copies are then compressed.
// The archive ends with a list of control ("Date\Orvelin.manifest": name, size
// and SHA-256 of every entry). Files a restore could not take back (names the
// code page cannot hold, two names a restore takes for one, a table that does
// not open) are left out and named in the notes. The save fails only when
// nothing at all can be saved, or the place is refused (ArchivePlaceProblem).
SaveResult SaveArchive(const QString& dataDir, const QString& archivePath, const BackupProgress& progress = {},
                       const QStringList& scratchFolders = {});

// Asked by a restore of an archive without a list of control (an older one)
// that would remove tables the folder has while bringing tables the program
// does not know, as a damaged name would: the text names both; true goes on.
using RestoreQuestion = std::function<bool(const QString& text)>;

// Puts the archive's files in place of every file of `dataDir` (its subfolders
// stay). Returns the number of files restored. The whole archive is inflated
// and checked beside the data first (each entry exactly its size, the list of
// control agreeing with every entry, each table opening cleanly); then, holding
// every table exclusively, the old files go aside and the new ones in, under a
// marker that lets any opener of the folder finish an interrupted swap. On any
// failure before the swap the folder is left as it was and the message says so.
// Without `ask`, a doubtful older archive is refused.
int RestoreArchive(const QString& archivePath, const QString& dataDir, const BackupProgress& progress = {},
                   const RestoreQuestion& ask = {});

// What FinishInterruptedRestore found.
enum class InterruptedRestore {
    None,      // nothing to do
    Finished,  // a restore stopped half-way was completed
    Undone,    // a restore stopped half-way could not be completed; the old files are back
    Busy,      // another process is restoring this folder right now
};

// Completes (or, when its staged files are gone, undoes) a restore of `dataDir`
// that was stopped during its swap, and removes leftover staging folders. Runs
// at start-up and before every save and restore; the engine does the same
// before it reads a table of the folder.
InterruptedRestore FinishInterruptedRestore(const QString& dataDir);

// Called with 1, 2, ... after each step of a restore's swap (the marker, each
// file moved, the marker removed). Tests stop a restore there; nothing else sets it.
void SetRestoreStepHook(std::function<void(int step)> hook);

// Called with the new archive's descriptor once it is written, before the save
// reads it back. Tests damage the archive there; nothing else sets it.
void SetArchiveWrittenHook(std::function<void(int fd)> hook);

// Deletes every file of `folder`, leaving its subfolders.
void DeleteFolderFiles(const QString& folder);

// The exit-time archive's name in `folder`: "dd.MM.yyyy_n.orv" with the
// smallest n from 0 upwards that no file has yet.
QString AutoSaveName(const QString& folder, const QDate& day);

// The exit-time backup: saves `dataDir` into `folder` under AutoSaveName.
SaveResult AutoSave(const QString& folder, const QString& dataDir, const BackupProgress& progress = {},
                    const QDate& day = QDate::currentDate(), const QStringList& scratchFolders = {});

// The command-line form: argv[0] is "backup" (DIR ARCHIVE) or "restore"
// ([--force] ARCHIVE DIR). Returns 0 done, 1 failed (message on stderr), 2 wrong
// usage. A backup names the files it left out or renamed on stderr and still
// returns 0. A restore refuses a doubtful older archive (see RestoreQuestion)
// unless --force is given.
int runBackupCommand(int argc, const char* const* argv);

}  // namespace orvelin
