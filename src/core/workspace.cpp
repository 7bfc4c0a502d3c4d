#include "core/workspace.h"

#include <QDir>

namespace orvelin {
namespace {
std::unique_ptr<dbase::Database> g_db;
}

Workspace& workspace() {
    static Workspace w;
    return w;
}

void setupWorkspace(const QString& appDir) {
    Workspace& w = workspace();
    w.appDir = QDir::cleanPath(appDir);
    w.privateDir = w.appDir + "/TEMPSQL";
    w.tempDir = w.appDir + "/TEMP";
    w.localDataDir = w.appDir + "/Date";
    w.dataDir = w.localDataDir;
    w.networkMode = false;
    for (const QString& d : {w.privateDir, w.tempDir, w.localDataDir}) QDir().mkpath(d);
    g_db.reset();
}

dbase::Database& db() {
    if (!g_db) g_db = std::make_unique<dbase::Database>(toPath(workspace().dataDir));
    return *g_db;
}

void useDataDir(const QString& dataDir, bool networkMode) {
    workspace().dataDir = QDir::cleanPath(dataDir);
    workspace().networkMode = networkMode;
    g_db.reset();
}

void closeDatabase() { g_db.reset(); }

QString dataPath(const QString& fileName) { return workspace().dataDir + "/" + fileName; }

}  // namespace orvelin
