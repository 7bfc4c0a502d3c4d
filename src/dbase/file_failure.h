// The office's sentence for a file that could not be used: which file, what was
// being done to it, why, and what the clerk can do about it, all in Romanian.
// The system's own texts (strerror, the file classes' English messages) never
// reach a clerk: every failure of a file of the program is told through here.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace dbase {

// What was being done when the file failed.
enum class FileAction { Read, Write, Create, Open, Delete, Move, Copy, Find };

// Why a file failed, as the office tells it.
enum class FileCause {
    DiskFull,       // no room left on the disk (or the user's quota)
    NoRight,        // the workstation's user may not do this there
    ReadOnlyFile,   // the file itself is marked read-only
    ReadOnlyDisk,   // the disk or share is mounted read-only, or write-protected
    FolderMissing,  // a folder of the path does not exist
    FileMissing,    // the file does not exist
    NotAFolder,     // a part of the path that should be a folder is a file
    IsAFolder,      // the path is a folder where a file was expected
    InUse,          // another program holds the file
    TooManyOpen,    // the system's limit of open files is reached
    NameTooLong,    // the name or the path is too long
    Exists,         // a file of that name exists already
    TooLarge,       // the file would be larger than the disk allows
    DiskError,      // the disk answered with an input/output error
    NetworkLost,    // the connection to the server was lost
    Unknown,        // none of these: the error number is named
};

// The cause behind an error number (errno) of `action` on `path`. When the number
// tells little (0, a number none of the causes knows) the path is looked at: a
// missing folder, a file in place of a folder, a folder in place of the file, a
// full or read-only disk, a folder the user may not write.
FileCause fileCause(FileAction action, const std::filesystem::path& path, int error);

// "Nu pot scrie fisierul /date/Nastere.dbf: discul este plin. Eliberati spatiu ..."
// `what` names the thing ("fisierul", "salvarea", "directorul", ...). `error` is the
// errno of the failed call, 0 when it is not known (the path is then looked at).
std::string fileFailure(FileAction action, const std::filesystem::path& path, int error,
                        const std::string& what = "fisierul");
std::string fileFailure(FileAction action, const std::filesystem::path& path, const std::error_code& error,
                        const std::string& what = "fisierul");

// The cause and the advice alone ("discul este plin. Eliberati spatiu ..."), for a
// sentence that names the file in its own words.
std::string fileFailureReason(FileAction action, const std::filesystem::path& path, int error);

}  // namespace dbase
