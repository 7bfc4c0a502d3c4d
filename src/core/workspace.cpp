/*
 * Keeps the program's folders and its one open database: setupWorkspace fixes the program,
 * private, temporary and local data folders, useDataDir points the data folder elsewhere, and db()
 * opens the database on the current data folder the first time it is needed after either of them.
 * The author is kept apart from the database, so a database reopened after a change of folder gets
 * the same one.
 */
#include "core/workspace.h"

#include <QDir>
#include <QFileInfo>

namespace orvelin {
namespace {
std::unique_ptr<dbase::Database> g_db;
// Changes are credited to this program on this host until SetDatabaseAuthor replaces the author.
dbase::Author g_author{"ORVELIN", dbase::hostName()};
}

Workspace& workspace() {
    static Workspace w;
    return w;
}

QString InstalledShareDir(const QString& executableDir) {
    if (executableDir.isEmpty()) return QString();
    const QString share = QDir::cleanPath(executableDir + QStringLiteral("/../share/orvelin"));
    // The share folder counts as installed only when it holds Anexe; otherwise ProgramFilesDir
    // falls back to the executable's own folder.
    return QFileInfo(share + QStringLiteral("/Anexe")).isDir() ? share : QString();
}

QString ProgramFilesDir(const QString& executableDir) {
    const QString share = InstalledShareDir(executableDir);
    return share.isEmpty() ? QDir::cleanPath(executableDir) : share;
}

void setupWorkspace(const QString& appDir) {
    Workspace& w = workspace();
    w.appDir = QDir::cleanPath(appDir);
    // A program folder copied from a Windows machine may hold DATE or Temp: those
    // are the folders, not new ones beside them.
    w.privateDir = FindDataFile(w.appDir, QStringLiteral("TEMPSQL"));
    w.tempDir = FindDataFile(w.appDir, QStringLiteral("TEMP"));
    w.localDataDir = FindDataFile(w.appDir, QStringLiteral("Date"));
    w.dataDir = w.localDataDir;
    w.networkMode = false;
    for (const QString& d : {w.privateDir, w.tempDir, w.localDataDir}) QDir().mkpath(d);
    // Dropping the database here makes the next db() open it on the new data folder.
    g_db.reset();
}

dbase::Database& db() {
    if (!g_db) {
        g_db = std::make_unique<dbase::Database>(toPath(workspace().dataDir));
        g_db->setAuthor(g_author);
    }
    return *g_db;
}

void SetDatabaseAuthor(const dbase::Author& author) {
    g_author = author;
    if (g_db) g_db->setAuthor(author);
}

void useDataDir(const QString& dataDir, bool networkMode) {
    workspace().dataDir = QDir::cleanPath(dataDir);
    workspace().networkMode = networkMode;
    g_db.reset();
}

void closeDatabase() { g_db.reset(); }

QString FindDataFile(const QString& folder, const QString& fileName) {
    const QString exact = QDir(folder).filePath(fileName);
    if (QFileInfo::exists(exact)) return exact;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : names)
        if (name.compare(fileName, Qt::CaseInsensitive) == 0) return QDir(folder).filePath(name);
    // When nothing matches, the exact path is returned, so callers can create the file or folder
    // there.
    return exact;
}

QString dataPath(const QString& fileName) { return FindDataFile(workspace().dataDir, fileName); }

}  // namespace orvelin
