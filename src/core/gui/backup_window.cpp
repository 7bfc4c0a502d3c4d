/*
 * Wraps the archive work of backup.h in the clerk's questions, a progress window and a final
 * message for the backup window's two commands and for the exit-time backup. SaveBaza asks for a
 * path, refuses a place that ArchivePlaceProblem objects to, then writes. LoadBaza asks twice,
 * closes the database and restores, then ends the program through endProgram once the data folder
 * was replaced or left half replaced. ProgressShown drives the shared Contor for the length of one
 * call, and every BackupError becomes a message rather than leaving the function.
 */
#include "core/gui/backup_window.h"

#include "core/gui/contor.h"
#include "core/ui_seam.h"
#include "core/workspace.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelin {
namespace {

// Used by both the save and the open file dialog.
const QString kFilter = QStringLiteral("Salvare Orvelin (*.orv)");

// The progress window for the length of one save or restore, one step per entry.
class ProgressShown {
public:
    explicit ProgressShown(const QString& text) {
        // Without a QApplication no progress window is made and contor_ stays null, so the
        // callback and the destructor do nothing.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        contor_ = &Contor();
        contor_->Descr->setText(text);
        // A placeholder until the first callback call, with done 0, gives the real total.
        contor_->Bar->setMaximum(1);
        contor_->ShowProgress();
    }
    // Since each ProgressShown lives inside a try block, the window is hidden even when a
    // BackupError leaves it, and before any message shows.
    ~ProgressShown() {
        if (contor_) contor_->HideProgress();
    }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

    // The lambda captures this, so it may only be called while this ProgressShown lives.
    BackupProgress callback() {
        return [this](int done, int total) {
            if (!contor_) return;
            // done 0 starts a run: with total 40 the maximum becomes 40 and ShowProgress resets
            // the bar to 0; every later call adds one step whatever done holds, and StepProgress
            // stops at 40.
            if (done == 0) {
                contor_->Bar->setMaximum(total);
                contor_->ShowProgress();
            } else {
                contor_->StepProgress();
            }
        };
    }

private:
    TContor* contor_ = nullptr;
};

// TEMP and TEMPSQL: the program empties them at exit, an archive there is lost.
QStringList ScratchFolders() { return {workspace().tempDir, workspace().privateDir}; }

// The success message; files left out or renamed are named in it, and make it a warning.
void ReportSaved(const QString& title, const SaveResult& saved) {
    const QString done = QStringLiteral("Salvare incheiata cu succes !");
    // Without notes the message is plain information; with notes they follow a carriage return and
    // the message becomes a warning.
    if (saved.notes.empty()) {
        Mesaj(title, done, mbOK, mkInformation);
        return;
    }
    Mesaj(title, done + "\r" + SaveNotesText(saved.notes), mbOK, mkWarning);
}

}  // namespace

TForm21::TForm21(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Salvare - Restaurare"));
    SaveB = new QPushButton(QStringLiteral("Salveaza baza de date"), this);
    SaveB->setObjectName(QStringLiteral("SaveB"));
    SaveB->setToolTip(QStringLiteral("Salveaza toate datele programului."));
    LoadB = new QPushButton(QStringLiteral("Incarca o baza de date"), this);
    LoadB->setObjectName(QStringLiteral("LoadB"));
    LoadB->setToolTip(QStringLiteral("Sterge toate datele programului si le inlocuieste cu o salvare anterioara."));
    for (QPushButton* b : {SaveB, LoadB}) {
        b->setAutoDefault(false);
        b->setMinimumSize(260, 40);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SaveB);
    layout->addWidget(LoadB);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(SaveB, &QPushButton::clicked, this, &TForm21::SaveBaza);
    connect(LoadB, &QPushButton::clicked, this, &TForm21::LoadBaza);
    // The default leaves the event loop with code 0; tests replace it.
    endProgram = [] { QCoreApplication::exit(0); };
}

void TForm21::done(int result) {
    QDialog::done(result);
    // Runs after every close, whatever the result; an empty appDir leaves the current folder as it
    // is.
    if (!workspace().appDir.isEmpty()) QDir::setCurrent(workspace().appDir);
}

void TForm21::SaveBaza() {
    const std::optional<QString> path =
        ui().saveFileName(QStringLiteral("Unde salvam arhiva ?"), QString(), kFilter, QStringLiteral("orv"));
    // No path or an empty one means the clerk cancelled, and nothing happens.
    if (!path || path->isEmpty()) return;
    // An existing archive is replaced only when the clerk answers "Da".
    if (QFileInfo::exists(*path) &&
        Mesaj(QStringLiteral("Salvare"), "Vreti sa inlocuiti salvarea " + *path + "?", mbDa | mbNu, mkWarning) != mrYes)
        return;
    // A non-empty text is the reason the archive's folder is refused, with the data folder and the
    // scratch folders to compare against; nothing is written then.
    const QString place = ArchivePlaceProblem(QFileInfo(*path).absolutePath(), workspace().dataDir, ScratchFolders());
    if (!place.isEmpty()) {
        Mesaj(QStringLiteral("Salvare Date"), place, mbOK, mkError);
        return;
    }
    // Disabled for the whole save so no second command can start from this window.
    setEnabled(false);
    QString failure;
    SaveResult saved;
    try {
        ProgressShown progress(QStringLiteral("Salvez starea actuala..."));
        saved = SaveArchive(workspace().dataDir, *path, progress.callback(), ScratchFolders());
    } catch (const BackupError& e) {
        failure = e.message();
    }
    setEnabled(true);
    // The window closes whatever the outcome, before the message shows.
    reject();
    if (!failure.isEmpty()) {
        Mesaj(QStringLiteral("Salvare date"), failure, mbOK, mkError);
        return;
    }
    ReportSaved(QStringLiteral("Salvare date"), saved);
}

void TForm21::LoadBaza() {
    if (Mesaj(QStringLiteral("Restaurare date"),
              QStringLiteral("Prin restaurare, datele actuale se pierd definitiv,\rsi sunt inlocuite cu cele din "
                             "salvare.\rContinuati restaurarea?"),
              mbDa | mbNu, mkWarning) != mrYes)
        return;
    const std::optional<QString> path =
        ui().openFileName(QStringLiteral("Indicati salvarea precedenta"), QString(), kFilter);
    if (!path || path->isEmpty()) return;
    if (!QFileInfo(*path).isFile()) {
        Mesaj(QStringLiteral("Salvare"), "Salvarea " + *path + " nu exista !", mbOK, mkError);
        return;
    }
    setEnabled(false);
    closeDatabase();  // this program holds no table of the folder while it is replaced
    QString failure;
    try {
        ProgressShown progress(QStringLiteral("Restaurez baza de date..."));
        // An older archive that would drop tables for ones the program does not
        // know is likely damaged: restored only when the clerk says so, "Nu" the default.
        const auto ask = [](const QString& text) {
            return Mesaj(QStringLiteral("Restaurare date"), text + "\rContinuati restaurarea?", mbDa | mbNu | mbImplicitNu,
                         mkWarning) == mrYes;
        };
        // RestoreArchive receives ask for its question about an older archive.
        RestoreArchive(*path, workspace().dataDir, progress.callback(), ask);
    } catch (const RestoreInterrupted& e) {
        // The folder is half replaced: the next start finishes the swap.
        setEnabled(true);
        reject();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Restart"));
        Mesaj(QStringLiteral("Restaurare date"), e.message(), mbOK, mkError);
        // An empty endProgram leaves the program running.
        if (endProgram) endProgram();
        return;
    } catch (const BackupError& e) {
        failure = e.message();
    }
    setEnabled(true);
    reject();
    if (!failure.isEmpty()) {
        // The data in use are untouched, so the program goes on.
        Mesaj(QStringLiteral("Restaurare date"), failure, mbOK, mkError);
        return;
    }
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Restart"));
    Mesaj(QStringLiteral("Restaurare date"),
          QStringLiteral("Restaurare incheiata cu succes !\r\nVa rog sa porniti programul din nou !"), mbOK,
          mkInformation);
    // The database was closed before the restore, so the program ends here.
    if (endProgram) endProgram();
}

bool RunAutoSave(const QString& folder) {
    QString failure;
    SaveResult saved;
    try {
        ProgressShown progress(QStringLiteral("Salvez datele actuale..."));
        // Unlike SaveBaza there is no path question and no window to disable; AutoSave also
        // receives today's date.
        saved = AutoSave(folder, workspace().dataDir, progress.callback(), QDate::currentDate(), ScratchFolders());
    } catch (const BackupError& e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        Mesaj(QStringLiteral("Salvare Automata"), failure, mbOK, mkError);
        return false;
    }
    ReportSaved(QStringLiteral("Informatie"), saved);
    return true;
}

}  // namespace orvelin
