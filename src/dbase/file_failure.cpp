/*
 * Turns a failed file action and its error number into a cause and a message in Romanian for the
 * user. fileCause maps error numbers that say enough straight to a cause; for the rest (ENOENT,
 * numbers with no case) probe looks at the path itself with stat, statvfs and access to find the
 * part that is missing, unwritable or of the wrong kind. fileFailureReason gives each cause an
 * explanation with advice, and fileFailure puts the verb, the thing named and the path in front of
 * it. The probes look at the file system after the failure, so they see it as it is then.
 */
#include "dbase/file_failure.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace dbase {
namespace {

namespace fs = std::filesystem;

// The actions that change the disk: for these the probes check write rights on the folder and the
// file, for the others read rights. Open counts as reading.
bool writing(FileAction a) {
    return a == FileAction::Write || a == FileAction::Create || a == FileAction::Delete || a == FileAction::Move ||
           a == FileAction::Copy;
}

bool present(const fs::path& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0;
}

bool isFolder(const fs::path& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder a file of `path` lives in ("." for a bare name).
fs::path folderOf(const fs::path& path) {
    const fs::path parent = path.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// The part of the path, above the file, that exists but is no folder; "" when none.
fs::path fileInPath(const fs::path& path) {
    // Climbs from the file's folder; the first ancestor that exists decides: a folder means the
    // path is sound, anything else is returned. For a/b.txt/c.dbf with b.txt a plain file, stat of
    // a/b.txt succeeds without S_ISDIR, so a/b.txt is returned.
    for (fs::path at = path.parent_path(); !at.empty(); at = at.parent_path()) {
        struct stat st{};
        if (::stat(at.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? fs::path() : at;
        // The parent of a root path is the root itself, so without this stop the loop would never
        // end on a path whose every ancestor is missing.
        if (at == at.root_path()) break;
    }
    return {};
}

// The first folder of the path, from the top, that does not exist; "" when the
// file's own folder exists.
fs::path missingFolder(const fs::path& path) {
    // Each missing ancestor overwrites the last, so the one left is the topmost: for /mnt/x/y/f
    // with only /mnt present, it gives /mnt/x.
    fs::path missing;
    for (fs::path at = path.parent_path(); !at.empty(); at = at.parent_path()) {
        if (present(at)) break;
        missing = at;
        if (at == at.root_path()) break;
    }
    return missing;
}

// Errors of a lost or broken connection, ESTALE among them; fileCause asks this only when no case
// of its switch took the number.
bool networkError(int e) {
    switch (e) {
    case ENOTCONN: case ESTALE: case EHOSTDOWN: case EHOSTUNREACH: case ENETDOWN: case ENETUNREACH:
    case ENETRESET: case ECONNRESET: case ECONNABORTED: case ECONNREFUSED: case ETIMEDOUT: case ENOLINK:
        return true;
    default:
        return false;
    }
}

// The cause the path itself shows, for an error number that tells nothing.
FileCause probe(FileAction action, const fs::path& path, int error) {
    // With no path there is nothing to look at; only EIO still says something.
    if (path.empty()) return error == EIO ? FileCause::DiskError : FileCause::Unknown;
    // Delete, Move and Find may name a folder on purpose, so a folder at the path is a cause only
    // for the other actions.
    const bool onTheFile = action != FileAction::Delete && action != FileAction::Move && action != FileAction::Find;
    if (onTheFile && isFolder(path)) return FileCause::IsAFolder;
    if (!fileInPath(path).empty()) return FileCause::NotAFolder;
    if (!missingFolder(path).empty()) return FileCause::FolderMissing;
    const bool there = present(path);
    // Reading actions end here: the file is missing, or not readable, or the number decides
    // between a disk error and unknown.
    if (!writing(action)) {
        if (!there) return FileCause::FileMissing;
        if (::access(path.c_str(), R_OK) != 0) return FileCause::NoRight;
        return error == EIO ? FileCause::DiskError : FileCause::Unknown;
    }
    const fs::path folder = folderOf(path);
    struct statvfs vfs{};
    // A read-only mount or no blocks left to ordinary users is blamed before the rights; when
    // statvfs itself fails these checks are skipped.
    if (::statvfs(folder.c_str(), &vfs) == 0) {
        if (vfs.f_flag & ST_RDONLY) return FileCause::ReadOnlyDisk;
        if (vfs.f_bavail == 0) return FileCause::DiskFull;
    }
    // errno here is set by this access call, not by the failed action.
    if (::access(folder.c_str(), W_OK) != 0) return errno == EROFS ? FileCause::ReadOnlyDisk : FileCause::NoRight;
    // A writable folder holding an unwritable file means the file's own read-only mark is the
    // cause.
    if (there && !isFolder(path) && ::access(path.c_str(), W_OK) != 0) return FileCause::ReadOnlyFile;
    return error == EIO ? FileCause::DiskError : FileCause::Unknown;
}

// Completes "Nu pot ..." in fileFailure; the return after the switch covers values outside the
// enum.
const char* verb(FileAction a) {
    switch (a) {
    case FileAction::Read: return "citi";
    case FileAction::Write: return "scrie";
    case FileAction::Create: return "crea";
    case FileAction::Open: return "deschide";
    case FileAction::Delete: return "sterge";
    case FileAction::Move: return "muta";
    case FileAction::Copy: return "copia";
    case FileAction::Find: return "gasi";
    }
    return "folosi";
}

}  // namespace

FileCause fileCause(FileAction action, const fs::path& path, int error) {
    // A folder where a file was wanted, whatever the number says (Qt's file
    // classes refuse a folder themselves and leave an older errno behind).
    const bool onTheFile = action != FileAction::Delete && action != FileAction::Move && action != FileAction::Find;
    if (onTheFile && !path.empty() && isFolder(path)) return FileCause::IsAFolder;
    switch (error) {
    case ENOSPC: case EDQUOT: return FileCause::DiskFull;
    case EROFS: return FileCause::ReadOnlyDisk;
    // A refused write is put down to the file's read-only mark only when the file exists, is no
    // folder, and its folder is writable; otherwise it is a matter of rights.
    case EACCES: case EPERM:
        if (writing(action) && present(path) && !isFolder(path) && ::access(folderOf(path).c_str(), W_OK) == 0 &&
            ::access(path.c_str(), W_OK) != 0)
            return FileCause::ReadOnlyFile;
        return FileCause::NoRight;
    case EBUSY: case ETXTBSY: case EAGAIN: case EDEADLK: case ENOLCK: return FileCause::InUse;
    case EMFILE: case ENFILE: return FileCause::TooManyOpen;
    case ENAMETOOLONG: return FileCause::NameTooLong;
    // EEXIST where a folder holds the name is reported as the folder, whose message tells the user
    // to choose a file name.
    case EEXIST: return isFolder(path) ? FileCause::IsAFolder : FileCause::Exists;
    case EFBIG: return FileCause::TooLarge;
    case ENOTDIR: return FileCause::NotAFolder;
    case EISDIR: return FileCause::IsAFolder;
    case ENOENT: {
        const FileCause seen = probe(action, path, error);
        // A path that exists after all was removed or renamed meanwhile: it was missing.
        return seen == FileCause::IsAFolder || seen == FileCause::NotAFolder || seen == FileCause::FolderMissing
                   ? seen
                   : FileCause::FileMissing;
    }
    default: break;
    }
    // Reached only by numbers no case took, so the path is probed only when the network is not to
    // blame.
    if (networkError(error)) return FileCause::NetworkLost;
    return probe(action, path, error);
}

std::string fileFailureReason(FileAction action, const fs::path& path, int error) {
    // The file's folder, named by the messages about write rights and missing folders.
    const fs::path folder = folderOf(path);
    switch (fileCause(action, path, error)) {
    case FileCause::DiskFull:
        return "discul este plin. Eliberati spatiu pe disc (stergeti fisierele de care nu mai aveti nevoie) "
               "sau alegeti alt disc, apoi incercati din nou.";
    case FileCause::NoRight:
        if (!writing(action))
            return "nu aveti dreptul sa il cititi. Cereti administratorului retelei dreptul de citire.";
        return "nu aveti dreptul sa scrieti in directorul " + folder.string() +
               ". Cereti administratorului retelei dreptul de scriere sau alegeti alt loc.";
    case FileCause::ReadOnlyFile:
        return "fisierul este doar pentru citire. Scoateti-i atributul \"doar pentru citire\" sau cereti "
               "administratorului retelei dreptul de scriere, apoi incercati din nou.";
    case FileCause::ReadOnlyDisk:
        return "discul este doar pentru citire (protejat la scriere). Alegeti alt disc sau cereti administratorului "
               "retelei dreptul de scriere, apoi incercati din nou.";
    case FileCause::FolderMissing: {
        // The topmost missing folder is named; when it exists by now the file's own folder is
        // named instead.
        const fs::path missing = missingFolder(path);
        return "directorul " + (missing.empty() ? folder : missing).string() +
               " nu exista. Verificati calea; daca este pe un disc de retea sau pe un stick, verificati ca "
               "este conectat.";
    }
    case FileCause::FileMissing:
        return "fisierul nu exista. Verificati calea si numele fisierului.";
    case FileCause::NotAFolder: {
        const fs::path file = fileInPath(path);
        return (file.empty() ? std::string("o parte a caii") : file.string()) +
               " este un fisier, nu un director. Alegeti un director existent.";
    }
    case FileCause::IsAFolder:
        return path.string() + " este un director, nu un fisier. Alegeti un nume de fisier.";
    case FileCause::InUse:
        return "fisierul este folosit de alt program. Inchideti programul care il foloseste (sau asteptati sa "
               "termine) si incercati din nou.";
    case FileCause::TooManyOpen:
        return "sunt deschise prea multe fisiere. Inchideti ferestrele si programele de care nu aveti nevoie "
               "si incercati din nou.";
    case FileCause::NameTooLong:
        return "numele sau calea este prea lunga. Alegeti un nume mai scurt sau un director mai apropiat de "
               "radacina discului.";
    case FileCause::Exists:
        return "exista deja un fisier cu acest nume. Alegeti alt nume.";
    case FileCause::TooLarge:
        return "fisierul ar fi prea mare pentru acest disc. Alegeti alt disc.";
    case FileCause::DiskError:
        return "discul nu poate fi citit sau scris (eroare de disc). Verificati discul sau legatura cu serverul "
               "si incercati din nou; daca se repeta, anuntati administratorul.";
    case FileCause::NetworkLost:
        return "legatura cu serverul s-a intrerupt. Verificati reteaua si incercati din nou.";
    case FileCause::Unknown:
        break;
    }
    // Unknown causes show the error number when there is one, so a message never ends without a
    // reason.
    return (error ? "eroare de sistem nr. " + std::to_string(error) : std::string("cauza nu se cunoaste")) +
           ". Incercati din nou; daca se repeta, anuntati administratorul.";
}

// The message reads "Nu pot <verb> <what> <path>: <reason>", e.g. a Read of what="tabelul" gives
// "Nu pot citi tabelul <path>: ...".
std::string fileFailure(FileAction action, const fs::path& path, int error, const std::string& what) {
    return std::string("Nu pot ") + verb(action) + " " + what + " " + path.string() + ": " +
           fileFailureReason(action, path, error);
}

// An empty error_code becomes 0, which gives the "cauza nu se cunoaste" ending when the path shows
// nothing.
std::string fileFailure(FileAction action, const fs::path& path, const std::error_code& error,
                        const std::string& what) {
    // Errors of the system's category and of the generic one are errno values.
    return fileFailure(action, path, error ? error.value() : 0, what);
}

}  // namespace dbase
