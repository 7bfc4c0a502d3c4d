// The office's sentence for a file that failed: which file, why and what to do,
// in Romanian, for the system's error numbers and for what the path itself shows.
#include "dbase/file_failure.h"

#include "dbase/dbase.h"
#include "dbase/ordinary_user.h"
#include "dbase/sql.h"
#include "dbase/test_support.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

using dbase::FileAction;
using dbase::FileCause;
using testing_support::OrdinaryUser;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// No text of the system (strerror, in English) reaches the sentence.
void expectNoSystemText(const std::string& text, int error) {
    if (error > 0 && error < 1000) {
        EXPECT_EQ(text.find(std::strerror(error)), std::string::npos) << text;
    }
    for (const char* english : {"error", "Error", "denied", "such file", "Unknown", "space"})
        EXPECT_EQ(text.find(english), std::string::npos) << text;
}

TEST(FileFailure, CauseFileAndAdviceForEachErrorAndPath) {
    TempDir dir;
    const fs::path folder = dir / "folder", plain = dir / "nota.txt";
    fs::create_directories(folder);
    enginetest::writeBytes(plain, "x");
    const std::string root = dir.path().string();
    const struct {
        FileAction action;
        fs::path path;
        int error;
        FileCause cause;
        std::string says;  // part of the sentence after the file's name
    } cases[] = {
        {FileAction::Write, dir / "Salvare.orv", ENOSPC, FileCause::DiskFull, "discul este plin. Eliberati spatiu"},
        {FileAction::Write, dir / "Salvare.orv", EDQUOT, FileCause::DiskFull, "discul este plin"},
        {FileAction::Create, dir / "stick" / "Salvari" / "Salvare.orv", ENOENT, FileCause::FolderMissing,
         "directorul " + root + "/stick nu exista. Verificati calea"},
        // "Read error: Not a directory": a file stands where the path wants a folder.
        {FileAction::Read, plain / "Nastere.dbf", ENOTDIR, FileCause::NotAFolder,
         plain.string() + " este un fisier, nu un director"},
        {FileAction::Write, plain / "Nastere.dbf", 0, FileCause::NotAFolder, plain.string() + " este un fisier"},
        {FileAction::Write, folder, EISDIR, FileCause::IsAFolder, folder.string() + " este un director, nu un fisier"},
        // A save over a folder: Qt's file leaves an unrelated errno behind.
        {FileAction::Write, folder, ENOENT, FileCause::IsAFolder, "este un director"},
        {FileAction::Write, folder, 0, FileCause::IsAFolder, "este un director"},
        {FileAction::Read, dir / "Lipsa.dbf", ENOENT, FileCause::FileMissing, "fisierul nu exista"},
        {FileAction::Write, dir / "Nastere.dbf", EROFS, FileCause::ReadOnlyDisk, "discul este doar pentru citire"},
        {FileAction::Create, dir / "Nastere.dbf", EACCES, FileCause::NoRight,
         "nu aveti dreptul sa scrieti in directorul " + root + ". Cereti administratorului"},
        {FileAction::Read, plain, EACCES, FileCause::NoRight, "dreptul de citire"},
        {FileAction::Write, plain, EAGAIN, FileCause::InUse, "este folosit de alt program. Inchideti programul"},
        {FileAction::Write, plain, ETXTBSY, FileCause::InUse, "folosit de alt program"},
        {FileAction::Write, dir / "x", EIO, FileCause::DiskError, "eroare de disc"},
        {FileAction::Read, dir / "x", ESTALE, FileCause::NetworkLost, "legatura cu serverul s-a intrerupt"},
        {FileAction::Open, plain, EMFILE, FileCause::TooManyOpen, "prea multe fisiere"},
        {FileAction::Create, dir / "x", ENAMETOOLONG, FileCause::NameTooLong, "prea lunga"},
        {FileAction::Write, dir / "x", EFBIG, FileCause::TooLarge, "prea mare"},
        {FileAction::Write, plain, 4242, FileCause::Unknown, "eroare de sistem nr. 4242. Incercati din nou"},
        {FileAction::Write, plain, 0, FileCause::Unknown, "cauza nu se cunoaste"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string() + " errno " + std::to_string(c.error));
        EXPECT_EQ(dbase::fileCause(c.action, c.path, c.error), c.cause);
        const std::string text = dbase::fileFailure(c.action, c.path, c.error);
        EXPECT_EQ(text.rfind("Nu pot ", 0), 0u) << text;
        EXPECT_NE(text.find(" fisierul " + c.path.string() + ": "), std::string::npos) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        expectNoSystemText(text, c.error);
    }
    EXPECT_EQ(dbase::fileFailure(FileAction::Read, dir / "a.orv", std::error_code(ENOSPC, std::generic_category()),
                                 "salvarea"),
              "Nu pot citi salvarea " + root + "/a.orv: " +
                  dbase::fileFailureReason(FileAction::Read, dir / "a.orv", ENOSPC));
}

// The engine's own failures carry the sentence: a table file marked read-only, a
// folder the workstation may only read.
TEST(FileFailure, TheEngineTellsWhyATableCannotBeWritten) {
    TempDir dir;
    const fs::path data = dir / "Date";
    fs::create_directories(data);
    dbase::createTable(data / "Acte.dbf", {dbase::Char("NUME", 20)});
    {
        dbase::Database db(data);
        db.exec("INSERT INTO Acte (NUME) VALUES ('POP')");
    }
    OrdinaryUser::openTo(dir.path(), data / "Acte.dbf");

    const auto failureOf = [&](const std::string& sql) {
        try {
            dbase::Database db(data);
            db.exec(sql);
        } catch (const dbase::Error& e) {
            return std::string(e.what());
        }
        return std::string("(no failure)");
    };

    // A table file marked read-only in a folder the clerk may write.
    ::chmod((data / "Acte.dbf").c_str(), 0444);
    ::chmod(data.c_str(), 0777);
    std::string text;
    {
        OrdinaryUser clerk;
        text = failureOf("UPDATE Acte SET NUME = 'ION'");
    }
    EXPECT_NE(text.find("Nu pot scrie tabela " + (data / "Acte.dbf").string() + ": fisierul este doar pentru citire"),
              std::string::npos)
        << text;
    expectNoSystemText(text, EACCES);

    // A folder the clerk may only read: the table's journal cannot be made beside it.
    ::chmod((data / "Acte.dbf").c_str(), 0666);
    ::chmod(data.c_str(), 0555);
    {
        OrdinaryUser clerk;
        text = failureOf("UPDATE Acte SET NUME = 'ION'");
    }
    ::chmod(data.c_str(), 0755);
    EXPECT_NE(text.find("nu aveti dreptul sa scrieti in directorul " + data.string()), std::string::npos) << text;
    expectNoSystemText(text, EACCES);

}

}  // namespace
