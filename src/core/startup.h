// The program's life from launch to exit: the folders of the run, the choice
// between the local and the shared data folder, the daily maintenance of the
// tables, the start-up steps in their fixed order and the exit steps. Nothing
// here owns a window: the splash and the main window call these classes and show
// what they report, and the tests call them directly.
#pragma once

#include <QDate>
#include <QLockFile>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvelin {

// Constants of the build.
inline constexpr char ApplicationTitle[] = "Orvelin";
inline constexpr char VersionCaption[] = "Orvelin 2.97";
inline constexpr char ProgramVersion[] = "2.97";
inline constexpr bool kDailyMaintenance = true;

// "." as decimal separator and "dd.MM.yyyy" dates for the whole run, whatever the
// system's regional settings say; the program writes every date and number with
// explicit formats on top of that.
void SetProcessFormats();

// Qt's own texts (standard buttons, the file, print and preview dialogs) in
// Romanian: the program's translation of them, and Qt's own Romanian one from its
// translations folder (QLibraryInfo::TranslationsPath) where the system has one.
// Called once the application object exists; true when a translation was installed.
bool InstallQtRomanian();

// Whether a file can be created and deleted in the folder.
bool FolderIsWritable(const QString& folder);
// Why no file can be created in the folder ("Nu pot scrie in directorul <folder>:
// <cause>. <what to do>"), or "" when one can.
QString FolderWriteProblem(const QString& folder);
// The same without its beginning: "<cause>. <what to do>", or "".
QString FolderWriteReason(const QString& folder);
// `text` ("Nu pot scrie in <folder>!") followed, when the folder cannot be written,
// by a line with the cause and what to do.
QString WithFolderReason(const QString& text, const QString& folder);

// The folder as written, without a trailing separator (a bare root stays).
QString WithoutTrailingSeparator(QString folder);

// The program's folder: the executable's own folder, or the user's data folder
// (made when missing) for an installed copy (InstalledShareDir) and for a copy
// whose folder the clerk cannot write to.
QString ChooseAppDir(const QString& executableDir, const QString& userDataDir);

// ---------------------------------------------------------------- data folder

// Where the tables live for this run, decided from the CALESERVER setting.
struct DataFolderChoice {
    bool networkMode = false;
    QString dataDir;         // the local data folder, or the server folder as written
    QString statusText;      // the main window's status bar text
    bool serverUnreachable = false;  // the "Conectare la server" error is due
};

// What a CALESERVER value names, as the start-up reads it. The administration
// checks a chosen folder with the same routine before it stores it, so it accepts
// exactly the folders the next start will work in.
struct ServerFolder {
    enum State { NotSet, NoData, Usable };
    State state = NotSet;
    QString folder;  // blanks trimmed, without a trailing separator: the form to store
};

// Fewer than 2 characters (once trimmed of blanks and of a trailing separator):
// NotSet. A folder holding Nastere.dbf (its name in any letter case): Usable.
// Anything else (no such folder, no birth table in it): NoData.
ServerFolder CheckServerFolder(const QString& caleServer);

// NotSet: local mode, "Lucru local.". Usable: shared mode, "Lucru in retea: <folder>".
// NoData: local mode, "Lucru local !!", and the clerk is told the server cannot be
// reached.
DataFolderChoice DecideDataFolder(const QString& caleServer, const QString& localDataDir);

// ---------------------------------------------------------------- daily maintenance

// LASTPACK holds the day number of the last maintenance, whole, as written (a
// 16-bit day number would wrap in 2079); a text that is not a number counts as 0.
// Due when that day lies before today, so a clock set back skips it.
bool MaintenanceDue(const QString& lastPack, qint64 today);

// The re-index and pack of the act tables, run on the first start of each day by
// whichever workstation starts first.
class DailyMaintenance {
public:
    enum Outcome { NotDue, Done, Postponed };

    std::function<void(const QString&)> showStatus;
    std::function<void(int)> showProgress;

    // Runs when due and records today in LASTPACK. When a table is held by another
    // workstation (or cannot be packed), the maintenance stops, LASTPACK stays as it
    // was so the next start tries again, and `problem` tells why. A table the counter
    // resynchronisation could not read is named in `problem` after a finished run.
    Outcome Run(qint64 today);

    QString problem;

    // The tables whose production index is dropped, in order.
    static const QStringList& IndexedTables();
    // The tables packed, in order, with the progress position after each.
    struct PackStep {
        QString table;
        int position;
        bool rebuildCrtIndex;
    };
    static const std::vector<PackStep>& PackSteps();

private:
    bool TablesAreFree();
    void Report(const QString& status) const;
    void Progress(int position) const;
};

// ---------------------------------------------------------------- start-up

// Places in the start-up sequence where later parts of the program add their own
// work: the document templates, the data revision and the editors' choice lists.
enum class StartupHook { ExtractTemplates, ReviseData, FillDeathChoiceLists, FillMarriageChoiceLists };
void AddStartupStep(StartupHook at, std::function<void()> step);
void ClearStartupSteps();

// The start-up, one method per step in the order they run. Run() does them all.
class StartupSequence {
public:
    // The splash's status label and progress bar.
    std::function<void(const QString&)> showStatus;
    std::function<void(int)> showProgress;
    // Loads the administration settings into their window.
    std::function<void()> loadSettings;

    // What the run found, for the main window.
    QString statusText;               // data folder mode, and a postponed maintenance
    QStringList createdTables;        // file names created by this start
    DailyMaintenance::Outcome maintenance = DailyMaintenance::NotDue;
    std::optional<QString> revisionError;  // reported once the other steps are done

    // All steps. False only when the debug log could not be created: the clerk has
    // been told and the program stops.
    bool Run(const QString& appDir, qint64 today);

    bool OpenDebugLog();
    void PrepareFolders(const QString& appDir);
    void DecideDataFolder();
    void CreateMissingTables();
    void ExtractTemplates();
    // The data revision; a move of earlier years' birth acts that had to wait for
    // another workstation is told on the status line.
    void ReviseData(qint64 today);
    void LoadSettings();
    void FillDeathChoiceLists();
    void RunDailyMaintenance(qint64 today);
    void FillMarriageChoiceLists();

private:
    void Status(const QString& text) const;
    void Progress(int position) const;
};

// ---------------------------------------------------------------- exit

// The automatic backup folder set on this machine (CALESALVARI), or "" when none
// is set or a test file cannot be created and deleted in it.
QString AutoBackupFolder();

// The exit steps after the main window closed. When the clerk closed it and an
// automatic backup folder is usable, asks "Salvare Automata"; No ends at once and
// leaves TEMP and TEMPSQL as they are (returns false). Yes writes the day's archive
// with `autoSave(folder)`. Then the two scratch folders are emptied.
// A program ended from elsewhere (a restore, a new server folder) skips the question.
bool RunShutdown(bool offerBackup, const std::function<void(const QString& folder)>& autoSave);

// ---------------------------------------------------------------- one copy

// One running copy per user and program folder. The first copy holds a lock file
// and listens; a later copy finds the lock taken, asks the first one to show its
// window and ends without making any window of its own.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& programDir, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only copy (it now listens for later ones).
    bool Acquire();
    // From a later copy: asks the running one to come forward. False when it
    // could not be reached.
    bool AskRunningCopyToShow(int timeoutMs = 2000) const;

    const QString& serverName() const { return name_; }

signals:
    // A later copy asked this one to restore or raise its window.
    void showRequested();

private:
    QString name_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace orvelin
