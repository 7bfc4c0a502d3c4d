/*
 * Brings the program up and shuts it down. StartupSequence::Run takes fixed steps in order: the
 * log, the folders, the choice between the local data folder and a server folder that holds
 * Nastere.dbf, table creation, the hooks registered with AddStartupStep, data revision, settings
 * and the daily maintenance. DailyMaintenance packs and reindexes the tables once per day number,
 * which it keeps in CONSTANTE/LASTPACK. Problems of the later steps are gathered in statusText,
 * revisionError and maintenance instead of stopping the start. RunShutdown offers the automatic
 * backup and empties the temporary folders. SingleInstance combines a lock file with a local
 * socket so that a second copy asks the first to come forward.
 */
#include "core/startup.h"

#include "core/backup.h"
#include "core/resync.h"
#include "core/revision.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/tables.h"
#include "core/ui_seam.h"
#include "core/workspace.h"
#include "dbase/dbase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLibraryInfo>
#include <QLocale>
#include <QTemporaryFile>
#include <QTranslator>

#include <clocale>
#include <map>
#include <unistd.h>

namespace orvelin {

void SetProcessFormats() {
    // Default-constructed QLocale objects then format and parse like the C locale.
    QLocale::setDefault(QLocale::c());
    // The C library too: the engine and the ini files write numbers with ".".
    std::setlocale(LC_NUMERIC, "C");
}

bool InstallQtRomanian() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    // Once any translator has been installed, later calls return true without loading again; when
    // none loaded, the next call tries again.
    static bool installed = false;
    if (installed) return true;
    // The last one installed is asked first: the program's own words win.
    const std::pair<QString, QString> sources[] = {
        {QStringLiteral("qtbase_ro"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)},
        {QStringLiteral("qt_ro"), QStringLiteral(":/orvelin/translations")},
    };
    // Each translator is parented to the application, so it lives as long as the application does;
    // a translator that fails to load or install is deleted at once.
    for (const auto& [name, folder] : sources) {
        auto* translator = new QTranslator(app);
        if (translator->load(name, folder) && QCoreApplication::installTranslator(translator)) installed = true;
        else delete translator;
    }
    return installed;
}

// An empty folder is reported as not writable without any probe.
bool FolderIsWritable(const QString& folder) { return !folder.isEmpty() && FolderWriteProblem(folder).isEmpty(); }

QString FolderWriteReason(const QString& folder) {
    // A file of its own name, so a clerk's file is never overwritten by the test.
    const QString name = QDir(folder).filePath(QStringLiteral("Test-XXXXXX.txt"));
    // A path that is not a folder is reported as "no such file" through ENOENT.
    int error = ENOENT;
    if (QFileInfo(folder).isDir()) {
        // QTemporaryFile replaces the XXXXXX with unique characters, so two workstations can test
        // the same folder at the same time.
        QTemporaryFile probe(name);
        if (probe.open()) return {};  // removed again when `probe` goes
        // errno still holds the error of the failed open, because nothing runs between the two.
        error = errno;
    }
    return FileFailureReason(FileAction::Create, name, error);
}

QString WithFolderReason(const QString& text, const QString& folder) {
    const QString why = FolderWriteReason(folder);
    // "\r" separates the lines of a message, as in the program's other messages.
    return why.isEmpty() ? text : text + QStringLiteral("\rCauza: ") + why;
}

QString FolderWriteProblem(const QString& folder) {
    const QString why = FolderWriteReason(folder);
    // "" when the folder can be written to; otherwise one sentence that names the folder and the
    // cause.
    return why.isEmpty() ? why : "Nu pot scrie in directorul " + folder + ": " + why;
}

// A copy with no installed share folder works beside its executable when that folder is writable.
// Otherwise it uses the user data folder, which mkpath creates when it is missing.
QString ChooseAppDir(const QString& executableDir, const QString& userDataDir) {
    // An installed copy never makes folders beside its executable, even when it
    // could (run by root, /usr/bin is writable).
    if (InstalledShareDir(executableDir).isEmpty() && FolderIsWritable(executableDir))
        return QDir::cleanPath(executableDir);
    QDir().mkpath(userDataDir);
    return QDir::cleanPath(userDataDir);
}

// Stops at one character, so "/" stays "/", while "/srv/date//" becomes "/srv/date".
QString WithoutTrailingSeparator(QString folder) {
    while (folder.size() > 1 && (folder.endsWith('/') || folder.endsWith('\\'))) folder.chop(1);
    return folder;
}

// ---------------------------------------------------------------- data folder

ServerFolder CheckServerFolder(const QString& caleServer) {
    ServerFolder s;
    // The settings file keeps no blanks around a value; check the folder it will give back.
    s.folder = WithoutTrailingSeparator(TrimBlanks(caleServer));
    // Fewer than two characters means no server: "", or the "-" the administration shows.
    if (s.folder.size() < 2) {
        s.state = ServerFolder::NotSet;
        return s;
    }
    const bool holdsBirths =
        QFileInfo(s.folder).isDir() && QFileInfo(FindDataFile(s.folder, QStringLiteral("Nastere.dbf"))).isFile();
    s.state = holdsBirths ? ServerFolder::Usable : ServerFolder::NoData;
    return s;
}

DataFolderChoice DecideDataFolder(const QString& caleServer, const QString& localDataDir) {
    DataFolderChoice c;
    c.dataDir = localDataDir;
    const ServerFolder server = CheckServerFolder(caleServer);
    // NotSet means quiet local work. Usable switches to network mode on the server folder. NoData
    // also keeps the local folder, but marks the server as unreachable so the start-up warns the
    // clerk.
    if (server.state == ServerFolder::NotSet) {
        c.statusText = QStringLiteral("Lucru local.");
        return c;
    }
    if (server.state == ServerFolder::Usable) {
        c.networkMode = true;
        c.dataDir = server.folder;
        c.statusText = QStringLiteral("Lucru in retea: ") + server.folder;
        return c;
    }
    c.statusText = QStringLiteral("Lucru local !!");
    c.serverUnreachable = true;
    return c;
}

// ---------------------------------------------------------------- daily maintenance

bool MaintenanceDue(const QString& lastPack, qint64 today) {
    bool ok = false;
    const qint64 stored = TrimBlanks(lastPack).toLongLong(&ok);
    // An unreadable or empty LASTPACK counts as day 0, so maintenance is due. Stored 45000 and
    // today 45001 means due; 45001 and 45001 means not due.
    return (ok ? stored : 0) < today;
}

// The tables whose production index is dropped before packing; Arhiva.dbf is packed but not listed
// here.
const QStringList& DailyMaintenance::IndexedTables() {
    static const QStringList tables = {
        "Nastere.dbf", "CNastere.dbf", "MentN.dbf", "NastereOld.dbf", "CNastereOld.dbf",
        "MentNOld.dbf", "MentC.dbf",   "MentD.dbf", "Transcrieri.dbf", "Casatorie.dbf",
        "CCAS.dbf",    "Decese.dbf",   "CDEC.dbf",
    };
    return tables;
}

const std::vector<DailyMaintenance::PackStep>& DailyMaintenance::PackSteps() {
    // Each step gives the table, the progress position reached after it (rising from 20 to 97),
    // and whether its CRT index is built again after packing.
    static const std::vector<PackStep> steps = {
        {"Nastere.dbf", 20, false},     {"CNastere.dbf", 25, false},    {"MentN.dbf", 30, false},
        {"NastereOld.dbf", 35, true},   {"CNastereOld.dbf", 40, true},  {"MentNOld.dbf", 50, true},
        {"MentC.dbf", 53, false},       {"MentD.dbf", 57, false},       {"Casatorie.dbf", 60, false},
        {"CCAS.dbf", 70, false},        {"Decese.dbf", 80, false},      {"CDEC.dbf", 90, false},
        {"Transcrieri.dbf", 95, false}, {"Arhiva.dbf", 97, false},
    };
    return steps;
}

void DailyMaintenance::Report(const QString& status) const {
    if (showStatus) showStatus(status);
}

void DailyMaintenance::Progress(int position) const {
    if (showProgress) showProgress(position);
}

// Every table of the maintenance must be free before anything is touched: a table
// in use on another workstation postpones the whole maintenance to a later start.
bool DailyMaintenance::TablesAreFree() {
    for (const PackStep& step : PackSteps()) {
        const QString path = dataPath(step.table);
        if (!QFileInfo::exists(path)) continue;
        try {
            // The table is held only for the length of the try block; opening it exclusively fails
            // when another workstation has it. A missing file is skipped, as packing leaves it
            // alone.
            dbase::ExclusiveTable held(toPath(path));
        } catch (const dbase::Error& e) {
            // Only the first busy table is reported.
            problem = QString::fromStdString(e.what());
            return false;
        }
    }
    return true;
}

DailyMaintenance::Outcome DailyMaintenance::Run(qint64 today) {
    problem.clear();
    // LASTPACK is read from the shared settings file.
    if (!MaintenanceDue(ReadIni(QStringLiteral("CONSTANTE"), QStringLiteral("LASTPACK")), today)) return NotDue;
    if (!TablesAreFree()) return Postponed;
    try {
        WriteLog(QStringLiteral("Reindexare date:"));
        WriteLog(QStringLiteral("Sterg indecsii:"));
        // The production indexes are dropped before any pack, so packing does not have to keep
        // .mdx files up to date.
        for (const QString& table : IndexedTables()) DropProductionIndex(dataPath(table));
        WriteLog(QStringLiteral("   > Indecsi stersi."));

        Report(QStringLiteral("Refac bazele de date ..."));
        Progress(0);
        WriteLog(QStringLiteral("Impachetare DBF-uri:"));
        for (const PackStep& step : PackSteps()) {
            const QString path = dataPath(step.table);
            PackTable(path);
            // The CRT index is built only for a table that exists, since PackTable leaves an
            // absent table alone.
            if (step.rebuildCrtIndex && QFileInfo::exists(path)) BuildIndex(path, QStringLiteral("CRT"));
            Progress(step.position);
        }
        // A table that ResyncCounters cannot read still ends in Done, with its names kept in
        // `problem`.
        const QStringList unread = ResyncCounters();
        if (!unread.isEmpty())
            problem = QStringLiteral("Tabelele %1 nu pot fi citite; contoarele lor au ramas neschimbate.")
                          .arg(unread.join(QStringLiteral(", ")));
    } catch (const std::exception& e) {
        problem = QString::fromUtf8(e.what());
        // A failure anywhere leaves LASTPACK unchanged, so the whole maintenance runs again at the
        // next start.
        return Postponed;
    }
    // Written only after every step has run without an exception.
    WriteIni(QStringLiteral("CONSTANTE"), QStringLiteral("LASTPACK"), QString::number(today));
    return Done;
}

// ---------------------------------------------------------------- start-up

namespace {

std::map<StartupHook, std::vector<std::function<void()>>>& Hooks() {
    // A function-local static, so the map exists before the first AddStartupStep, whenever that
    // runs.
    static std::map<StartupHook, std::vector<std::function<void()>>> hooks;
    return hooks;
}

void RunHooks(StartupHook at) {
    // operator[] creates an empty list for a hook with no steps; the steps run in the order they
    // were added.
    for (const auto& step : Hooks()[at]) step();
}

}  // namespace

void AddStartupStep(StartupHook at, std::function<void()> step) { Hooks()[at].push_back(std::move(step)); }
void ClearStartupSteps() { Hooks().clear(); }

void StartupSequence::Status(const QString& text) const {
    if (showStatus) showStatus(text);
}

void StartupSequence::Progress(int position) const {
    if (showProgress) showProgress(position);
}

bool StartupSequence::Run(const QString& appDir, qint64 today) {
    // The log lives in the program folder, so the folder is known first.
    workspace().appDir = QDir::cleanPath(appDir);
    // The only step that can stop the start: without the log, Run returns false.
    if (!OpenDebugLog()) return false;
    PrepareFolders(appDir);
    DecideDataFolder();
    CreateMissingTables();
    ExtractTemplates();
    ReviseData(today);
    LoadSettings();
    FillDeathChoiceLists();
    RunDailyMaintenance(today);
    FillMarriageChoiceLists();
    Progress(100);
    return true;
}

bool StartupSequence::OpenDebugLog() {
    if (OpenLog()) return true;
    Mesaj(QStringLiteral("Mod Depanare"), QStringLiteral("Nu pot crea ") + workspace().appDir + QStringLiteral("/Log.txt"),
          mbOK, mkError);
    return false;
}

void StartupSequence::PrepareFolders(const QString& appDir) {
    WriteLog(QStringLiteral("Start program!"));
    SetProcessFormats();
    setupWorkspace(appDir);
    const Workspace& w = workspace();
    WriteLog(QStringLiteral("Creez directorul privat ") + w.privateDir + QStringLiteral(":"));
    WriteLog(QStringLiteral("   > Creat ok."));
    // Work files of the engine's SQL go to the private folder.
    qputenv("SQLITE_TMPDIR", QFile::encodeName(w.privateDir));
    WriteLog(QStringLiteral("Stabilesc Session.PrivateDir in ") + w.privateDir + QStringLiteral(":"));
    WriteLog(QStringLiteral("Creez directorul Date, daca nu exista:"));
    WriteLog(QStringLiteral("   > Dir.Date creat."));
}

namespace {

// A restore killed during its swap is carried to its end before any table is
// created or read: the folder may hold part of the old and part of the new files.
void FinishRestore(QString& statusText) {
    // A BackupError is shown to the clerk and the start continues; the other outcomes only add
    // text to the status line.
    try {
        switch (FinishInterruptedRestore(workspace().dataDir)) {
        case InterruptedRestore::Finished:
            statusText += QStringLiteral("   O restaurare intrerupta a fost incheiata.");
            break;
        case InterruptedRestore::Undone:
            statusText += QStringLiteral("   O restaurare intrerupta a fost anulata; datele anterioare sunt la loc.");
            break;
        case InterruptedRestore::Busy:
            statusText += QStringLiteral("   Datele sunt restaurate chiar acum de pe alta statie.");
            break;
        case InterruptedRestore::None: break;
        }
    } catch (const BackupError& e) {
        Mesaj(QStringLiteral("Restaurare date"), e.message(), mbOK, mkError);
    }
}

}  // namespace

void StartupSequence::DecideDataFolder() {
    WriteLog(QStringLiteral("Creez tabelele DBF:"));
    // The server folder is a setting of this machine: at this moment the shared
    // settings file is still the local one.
    const DataFolderChoice choice =
        orvelin::DecideDataFolder(ReadIni(QStringLiteral("CONSTANTE"), QStringLiteral("CALESERVER")),
                                  workspace().localDataDir);
    statusText = choice.statusText;
    // After the warning, the start continues on the local folder that the choice already holds.
    if (choice.serverUnreachable)
        Mesaj(QStringLiteral("Conectare la server"),
              QStringLiteral("\rServerul nu este pornit sau este o eroare la retea!\rVeti lucra LOCAL!!"), mbOK, mkError);
    useDataDir(choice.dataDir, choice.networkMode);
    // Runs after useDataDir, so it works on the folder that has just been chosen.
    FinishRestore(statusText);
}

void StartupSequence::CreateMissingTables() {
    createdTables.clear();
    for (const std::string& name : CreateTables(toPath(workspace().dataDir)))
        createdTables << QString::fromStdString(name);
    // The database is refreshed only when a table was created.
    if (!createdTables.isEmpty()) db().refresh();
}

void StartupSequence::ExtractTemplates() { RunHooks(StartupHook::ExtractTemplates); }

void StartupSequence::ReviseData(qint64 today) {
    Status(QStringLiteral("Revizuire date..."));
    revisionError.reset();
    try {
        RevisionOptions options;
        options.today = DateOfDayNumber(today);
        // The same template hooks go to the revision, which may run them again.
        options.extractTemplates = [] { RunHooks(StartupHook::ExtractTemplates); };
        // The splash's bar counts the rows of a long step, then goes back to the start.
        options.rowProgress = [this](qint64 done, qint64 total) {
            // With 50 of 200 rows done, the bar shows 25; at the last row, or with no total, it
            // goes back to 0.
            Progress(done >= total || total <= 0 ? 0 : int(done * 100 / total));
        };
        const RevisionReport report = orvelin::ReviseData(options);
        if (report.movePostponed)
            statusText += QStringLiteral("   Mutarea actelor de nastere din anii trecuti s-a amanat pana la "
                                         "urmatoarea pornire: ") +
                          report.problem;
        // The ReviseData hooks run only when the revision itself did not throw.
        RunHooks(StartupHook::ReviseData);
    } catch (const std::exception& e) {
        // A failed revision is kept in revisionError instead of stopping the start.
        revisionError = QString::fromUtf8(e.what());
    }
}

void StartupSequence::LoadSettings() {
    WriteLog(QStringLiteral("Incarc constantele de la Administrare:"));
    // loadSettings is an optional callback; with none set, only the log lines are written.
    if (loadSettings) loadSettings();
    WriteLog(QStringLiteral("   > ok."));
}

void StartupSequence::FillDeathChoiceLists() {
    WriteLog(QStringLiteral("AddDecesF.IncarcaCombo:"));
    RunHooks(StartupHook::FillDeathChoiceLists);
}

void StartupSequence::RunDailyMaintenance(qint64 today) {
    Status(QStringLiteral("Revizuire date..."));
    // The status line is shown even when maintenance is switched off at build time.
    if (!kDailyMaintenance) return;
    DailyMaintenance m;
    // The splash callbacks are copied, so the maintenance reports through the same status and
    // progress display.
    m.showStatus = showStatus;
    m.showProgress = showProgress;
    maintenance = m.Run(today);
    // A postponed maintenance explains why it was postponed. A finished one adds any remark, such
    // as unreadable counter tables, to the status line.
    if (maintenance == DailyMaintenance::Postponed)
        statusText += QStringLiteral("   Refacerea bazelor de date s-a amanat pana la urmatoarea pornire: ") + m.problem;
    else if (!m.problem.isEmpty())
        statusText += QStringLiteral("   ") + m.problem;
}

void StartupSequence::FillMarriageChoiceLists() { RunHooks(StartupHook::FillMarriageChoiceLists); }

// ---------------------------------------------------------------- exit

namespace {

// The automatic backup folder as set on this machine: "" when none is (empty,
// or the "-" the administration shows).
QString ConfiguredBackupFolder() {
    const QString folder = ReadLocalIni(QStringLiteral("CONSTANTE"), QStringLiteral("CALESALVARI")).trimmed();
    // Values shorter than two characters, "" or "-", mean that no folder is set.
    return folder.size() < 2 ? QString() : folder;
}

// Why the set folder cannot take today's archive, or "" when it can.
QString BackupFolderProblem(const QString& folder) {
    const Workspace& w = workspace();
    // The archive place is judged against the data, temporary and private folders before any write
    // test, and each problem message ends with the sentence that nothing was saved.
    const QString place = ArchivePlaceProblem(folder, w.dataDir, {w.tempDir, w.privateDir});
    if (!place.isEmpty()) return place + QStringLiteral("\rDatele de azi nu au fost salvate.");
    if (const QString problem = FolderWriteProblem(folder); !problem.isEmpty())
        return "Directorul salvarilor automate nu poate primi salvarea.\r" + problem +
               QStringLiteral("\rDatele de azi nu au fost salvate.");
    return {};
}

}  // namespace

QString AutoBackupFolder() {
    const QString folder = ConfiguredBackupFolder();
    // "" both when no folder is set and when the set folder has any problem.
    return folder.isEmpty() || !BackupFolderProblem(folder).isEmpty() ? QString() : folder;
}

bool RunShutdown(bool offerBackup, const std::function<void(const QString& folder)>& autoSave) {
    if (offerBackup) {
        const QString folder = ConfiguredBackupFolder();
        const QString problem = folder.isEmpty() ? QString() : BackupFolderProblem(folder);
        // With a problem, the clerk is warned and shutdown goes on without a backup.
        if (!problem.isEmpty()) {
            // An unplugged disk must not end the day's work without a word.
            Mesaj(QStringLiteral("Salvare Automata"), problem, mbOK, mkWarning);
        } else if (!folder.isEmpty()) {
            if (Mesaj(QStringLiteral("Salvare Automata"), QStringLiteral("Doriti sa facem o copie la datele de azi?"),
                      mbDa | mbNu, mkConfirmation) != mrYes)
                return false;
            // autoSave runs while the database is still open.
            if (autoSave) autoSave(folder);
        }
    }
    closeDatabase();
    const Workspace& w = workspace();
    // The temporary and private folders are emptied only after the database has been closed.
    for (const QString& folder : {w.tempDir, w.privateDir})
        if (!folder.isEmpty()) DeleteFolderFiles(folder);
    return true;
}

// ---------------------------------------------------------------- one copy

SingleInstance::SingleInstance(const QString& programDir, QObject* parent) : QObject(parent) {
    // The name joins the user id with the first 16 hex digits of the SHA-1 of the canonical
    // program folder, so copies run by other users or from other folders do not meet.
    const QByteArray folder = QDir(programDir).canonicalPath().toUtf8();
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16));
    name_ = QStringLiteral("orvelin-%1-%2").arg(::getuid()).arg(hash);
}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
}

bool SingleInstance::Acquire() {
    // The lock file settles which copy is first even when two start together; the
    // socket then only carries the request to come forward.
    lock_ = std::make_unique<QLockFile>(QDir::temp().filePath(name_ + QStringLiteral(".lock")));
    // tryLock(0) makes a single attempt without waiting; when it fails, another copy holds the
    // lock and this one must not serve.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        lock_.reset();
        return false;
    }
    // Holding the lock makes it sound to remove a socket left by an earlier copy before listening
    // on the same name.
    QLocalServer::removeServer(name_);
    server_ = new QLocalServer(this);
    // UserAccessOption lets only the same user connect.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // Every pending connection is taken, since one signal can stand for several.
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            // The request may arrive before, with or after the connection is seen.
            const auto read = [this, s] {
                // Whatever has arrived is read at once, and "show" anywhere in it raises the
                // window.
                if (s->bytesAvailable() > 0 && s->readAll().contains("show")) emit showRequested();
            };
            connect(s, &QLocalSocket::readyRead, this, read);
            // Reading again on disconnect catches a request that arrives together with the close.
            connect(s, &QLocalSocket::disconnected, this, read);
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            read();
        }
    });
    // Listening starts only after the handlers are connected, so no connection is missed.
    server_->listen(name_);
    return true;
}

bool SingleInstance::AskRunningCopyToShow(int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(name_);
    // false when no copy answers within the timeout.
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write("show\n");
    // true only when "show\n" was fully written before the timeout.
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

}  // namespace orvelin
