// Orvelin: start, one copy per user and program folder, the windows made once, the
// start-up behind the splash, the main window, and the exit steps.
#include "core/gui/admin_window.h"
#include "core/gui/backup_window.h"
#include "core/gui/contor.h"
#include "core/gui/desktop_ui.h"
#include "core/gui/main_window.h"
#include "core/services.h"
#include "core/gui/splash.h"
#include "core/startup.h"
#include "core/workspace.h"
#include "controls/beep.h"
#include "documents/gui/formulare.h"
#include "documents/gui/listare.h"
#include "documents/gui/template_menu.h"
#include "documents/template_store.h"
#include "registers/births/gui/nasteri_window.h"
#include "registers/marriages/gui/casatorie_window.h"
#include "registers/deaths/gui/add_deces.h"
#include "registers/deaths/gui/decese_window.h"
#include "transcriptions/gui/rectificari_window.h"
#include "transcriptions/gui/transcr_add.h"
#include "transcriptions/gui/transcrieri_window.h"
#include "statistics/gui/stat_window.h"

#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QMenu>
#include <QPalette>
#include <QStandardPaths>
#include <QToolTip>

#include <exception>

namespace {

using namespace orvelin;

// Where the start-up got to, for IT staff and the package's test:
// QT_LOGGING_RULES="orvelin.startup.info=true" orvelin
Q_LOGGING_CATEGORY(lcStartup, "orvelin.startup", QtWarningMsg)

// An error that no window caught is reported to the clerk, and the program goes on.
class Application : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            Mesaj(QStringLiteral("Eroare"), QString::fromUtf8(e.what()), mbOK, mkError);
        } catch (...) {
            Mesaj(QStringLiteral("Eroare"), QStringLiteral("Eroare necunoscuta."), mbOK, mkError);
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    Application app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    QGuiApplication::setDesktopFileName(QStringLiteral("ro.tarvenic.Orvelin"));
    InstallQtRomanian();  // Qt's file, print and preview dialogs and standard buttons

    // The program's folder (beside the executable, or the user's data folder for an
    // installed copy) is also what one running copy is counted by.
    const QString appDir =
        ChooseAppDir(QCoreApplication::applicationDirPath(),
                     QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    SingleInstance instance(appDir);
    if (!instance.Acquire()) {
        instance.AskRunningCopyToShow();
        return 0;
    }

    // The program ends when the main window closes or when a command ends it
    // (a restore, a new server folder); the exit steps run after the event loop.
    app.setQuitOnLastWindowClosed(false);
    app.setWindowIcon(QIcon(QStringLiteral(":/orvelin/orvelin.png")));
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, Qt::white);
    tips.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(tips);

    DesktopUi desktop;
    setUi(&desktop);
    setControlBeep([] { ui().beep(); });  // a refused key sounds through the seam

    // Every window once, in this order; later they are only shown and hidden.
    TForm1 form1;
    TForm3 form3;
    TForm4 form4;
    TForm21 form21;
    TFormulareF formulareF;
    TListare listare;
    Contor();
    statistics::TStatF statF;
    registers::births::TFNasteri fNasteri;
    fNasteri.setListare(&listare);
    fNasteri.setStatistics(&statF);
    registers::marriages::TCasatorieF fCasatorii;
    fCasatorii.setListare(&listare);
    fCasatorii.setStatistics(&statF);
    registers::deaths::TDeceseF fDecese;
    fDecese.setListare(&listare);
    fDecese.setStatistics(&statF);
    transcriptions::TSelectRef selectRef;
    transcriptions::TTranscrF transcrF(&selectRef);
    transcriptions::TRectificari rectificari(&selectRef);
    // The listing font of the administration window reaches the print window when
    // the settings are loaded and whenever the administrator picks another.
    form4.onPrintFont = [&listare](const QFont& font) { listare.ApplyListFont(font); };

    // The data revision's steps on the statistical bulletins are the statistics' own.
    statistics::InstallBulletinUpkeep();
    // The templates the program carries are written into the data folder at start-up;
    // the administration menu edits them or puts the originals back.
    AddStartupStep(StartupHook::ExtractTemplates, [] { ExportTemplates(); });
    AddStartupStep(StartupHook::FillDeathChoiceLists, [&fDecese] { fDecese.editor()->IncarcaCombo(); });
    if (form4.ModeleMenu) {
        BuildModeleMenu(form4.ModeleMenu);
        form4.ModeleMenu->setEnabled(true);
    }

    form3.openAdministration = [&form4](const QString& user) { form4.OpenAdministration(user); };
    form3.setCommand(MenuCommand::Nasteri, [&fNasteri] { fNasteri.NasteriShow(); });
    form3.setCommand(MenuCommand::Casatorii, [&fCasatorii] { fCasatorii.CasatorieShow(); });
    form3.setCommand(MenuCommand::Decese, [&fDecese] { fDecese.DeceseShow(); });
    form3.setCommand(MenuCommand::Transcrieri, [&transcrF] { transcrF.TranscrieriShow(); });
    form3.setCommand(MenuCommand::Rectificari, [&rectificari] { rectificari.RectificariShow(); });
    form3.setCommand(MenuCommand::Statistica, [&statF] { statF.StatShow(); });
    form3.setCommand(MenuCommand::Salvare, [&form21] { ui().execDialog(&form21); });
    form3.setCommand(MenuCommand::Opisuri,
                     [&] { FormulareClick(formulareF, form4.settings.values.consiliul); });
    QObject::connect(&form3, &TForm3::closed, &app, [] { QCoreApplication::exit(0); });
    QObject::connect(&instance, &SingleInstance::showRequested, &form3, [&] {
        if (form3.isVisible() || form3.isMinimized()) form3.ShowFromOtherCopy();
        else form1.raise();
    });

    bool started = false;
    form1.onStart = [&] {
        StartupSequence sequence;
        sequence.showStatus = [&form1](const QString& text) { form1.setStatus(text); };
        sequence.showProgress = [&form1](int position) { form1.setProgress(position); };
        sequence.loadSettings = [&form4] { form4.LoadSettings(); };
        try {
            if (!sequence.Run(appDir, TodayDayNumber())) {
                QCoreApplication::exit(1);
                return;
            }
        } catch (const std::exception& e) {
            form1.unsetCursor();
            Mesaj(QStringLiteral("Eroare"), QString::fromUtf8(e.what()), mbOK, mkError);
            QCoreApplication::exit(1);
            return;
        }
        started = true;
        form3.setWindowTitle(QString::fromLatin1(VersionCaption));
        form3.setStatusText(sequence.statusText);
        if (sequence.revisionError)
            Mesaj(QStringLiteral("Eroare"), *sequence.revisionError, mbOK, mkError);
        form1.unsetCursor();
        form1.hide();
        form3.show();
        form3.activateWindow();
        qCInfo(lcStartup).noquote() << QStringLiteral("sign-in bar shown; program folder %1; data folder %2")
                                           .arg(workspace().appDir, workspace().dataDir);
    };
    form1.show();

    const int result = app.exec();
    if (started) {
        form3.hide();
        RunShutdown(form3.closedByUser(), [](const QString& folder) { RunAutoSave(folder); });
    }
    setUi(nullptr);
    return result;
}
