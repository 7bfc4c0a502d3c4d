// The program's folders and its one connection to the tables, fixed by the
// start-up sequence and read by every window and routine.
#pragma once

#include "dbase/sql.h"

#include <QString>

#include <filesystem>
#include <memory>

namespace orvelin {

struct Workspace {
    QString appDir;        // folder of the program (or the user's data folder for an installed copy)
    QString privateDir;    // appDir/TEMPSQL: the engine's scratch folder
    QString tempDir;       // appDir/TEMP: generated documents and work tables
    QString localDataDir;  // appDir/Date: the machine-local ini file
    QString dataDir;       // localDataDir, or the server folder in shared mode
    bool networkMode = false;
};

// The process-wide workspace. Tests set it up with a temporary folder.
Workspace& workspace();

// An installed copy is known by where it stands: its own files (the folder "Anexe")
// are in ../share/orvelin beside the folder of its executable (/usr/bin/orvelin,
// /usr/share/orvelin/Anexe). That folder, or "" for a copy that runs from its own
// folder with "Anexe" beside it.
QString InstalledShareDir(const QString& executableDir);

// The folder holding the program's own files, "Anexe" among them: the installed
// copy's share folder, otherwise the executable's folder.
QString ProgramFilesDir(const QString& executableDir);

// Sets every folder from `appDir` (local mode, dataDir = appDir/Date) and creates
// the missing ones. Folders already there are taken whatever the letter case of
// their names (DATE is the data folder).
void setupWorkspace(const QString& appDir);

// The connection to the tables of workspace().dataDir, opened on first use and
// reopened after useDataDir() changes the folder.
dbase::Database& db();
// Who makes the changes of db(), now and after it is reopened (history.h).
void SetDatabaseAuthor(const dbase::Author& author);
void useDataDir(const QString& dataDir, bool networkMode);
void closeDatabase();

inline std::filesystem::path toPath(const QString& s) { return std::filesystem::path(s.toStdString()); }
inline QString fromPath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// The file `fileName` of `folder`, whatever the letter case of its name on disk
// (data folders copied from a Windows server hold NASTERE.DBF as often as
// Nastere.dbf). The exact name wins when both exist; when no file matches, the
// path with the name as given, for a file about to be created.
QString FindDataFile(const QString& folder, const QString& fileName);

// Path of a file in the data folder, found through FindDataFile: dataPath("Nastere.dbf").
QString dataPath(const QString& fileName);

}  // namespace orvelin
