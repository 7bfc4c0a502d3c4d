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

const QString kFilter = QStringLiteral("Salvare Orvelin (*.orv)");

// The progress window for the length of one save or restore, one step per entry.
class ProgressShown {
public:
    explicit ProgressShown(const QString& text) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        contor_ = &Contor();
        contor_->Descr->setText(text);
        contor_->Bar->setMaximum(1);
        contor_->ShowProgress();
    }
    ~ProgressShown() {
        if (contor_) contor_->HideProgress();
    }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

    BackupProgress callback() {
        return [this](int done, int total) {
            if (!contor_) return;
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
    endProgram = [] { QCoreApplication::exit(0); };
}

void TForm21::done(int result) {
    QDialog::done(result);
    if (!workspace().appDir.isEmpty()) QDir::setCurrent(workspace().appDir);
}

void TForm21::SaveBaza() {
    const std::optional<QString> path =
        ui().saveFileName(QStringLiteral("Unde salvam arhiva ?"), QString(), kFilter, QStringLiteral("orv"));
    if (!path || path->isEmpty()) return;
    if (QFileInfo::exists(*path) &&
        Mesaj(QStringLiteral("Salvare"), "Vreti sa inlocuiti salvarea " + *path + "?", mbDa | mbNu, mkWarning) != mrYes)
        return;
    if (SameFolder(QFileInfo(*path).absolutePath(), workspace().dataDir)) {
        Mesaj(QStringLiteral("Salvare Date"),
              QStringLiteral("Nu puteti salva in directorul Data al programului!!\rIn alta parte nu gasiti un loc?!"),
              mbOK, mkError);
        return;
    }
    setEnabled(false);
    QString failure;
    try {
        ProgressShown progress(QStringLiteral("Salvez starea actuala..."));
        SaveArchive(workspace().dataDir, *path, progress.callback());
    } catch (const BackupError& e) {
        failure = e.message();
    }
    setEnabled(true);
    reject();
    if (!failure.isEmpty()) {
        Mesaj(QStringLiteral("Salvare date"), failure, mbOK, mkError);
        return;
    }
    Mesaj(QStringLiteral("Salvare date"), QStringLiteral("Salvare incheiata cu succes !"), mbOK, mkInformation);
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
        RestoreArchive(*path, workspace().dataDir, progress.callback());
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
    if (endProgram) endProgram();
}

bool RunAutoSave(const QString& folder) {
    QString failure;
    try {
        ProgressShown progress(QStringLiteral("Salvez datele actuale..."));
        AutoSave(folder, workspace().dataDir, progress.callback());
    } catch (const BackupError& e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        Mesaj(QStringLiteral("Salvare Automata"), failure, mbOK, mkError);
        return false;
    }
    Mesaj(QStringLiteral("Informatie"), QStringLiteral("Salvare incheiata cu succes !"), mbOK, mkInformation);
    return true;
}

}  // namespace orvelin
