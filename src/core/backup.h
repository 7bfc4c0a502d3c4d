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
// inflated into a staging folder and found sound; a damaged or hostile archive
// leaves the folder exactly as it was.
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

// Progress of a save or restore: called on the caller's thread, first with
// done = 0 once the number of entries is known, then once per entry.
using BackupProgress = std::function<void(int done, int total)>;

// Full paths of the files of `folder` that go into an archive, by name.
QStringList CollectDataFiles(const QString& folder);

// Whether two paths name the same folder, also when they differ only in the
// case of their letters or in a trailing separator.
bool SameFolder(const QString& a, const QString& b);

// Writes the files of `dataDir` into a new archive at `archivePath`, replacing
// an existing file only once the new archive is complete. Returns the number of
// entries. Refuses an archive inside `dataDir` and a folder with nothing to save.
int SaveArchive(const QString& dataDir, const QString& archivePath, const BackupProgress& progress = {});

// Puts the archive's files in place of every file of `dataDir` (its subfolders
// stay). Returns the number of files restored. On any failure the folder is left
// as it was and the message says so.
int RestoreArchive(const QString& archivePath, const QString& dataDir, const BackupProgress& progress = {});

// Deletes every file of `folder`, leaving its subfolders.
void DeleteFolderFiles(const QString& folder);

// The exit-time archive's name in `folder`: "dd.MM.yyyy_n.orv" with the
// smallest n from 0 upwards that no file has yet.
QString AutoSaveName(const QString& folder, const QDate& day);

// The exit-time backup: saves `dataDir` into `folder` under AutoSaveName and
// returns the archive's path.
QString AutoSave(const QString& folder, const QString& dataDir, const BackupProgress& progress = {},
                 const QDate& day = QDate::currentDate());

// The command-line form: argv[0] is "backup" (DIR ARCHIVE) or "restore"
// (ARCHIVE DIR). Returns 0 done, 1 failed (message on stderr), 2 wrong usage.
int runBackupCommand(int argc, const char* const* argv);

}  // namespace orvelin
