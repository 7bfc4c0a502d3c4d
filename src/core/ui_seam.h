// Every modal interaction of the program goes through this one seam: messages,
// field balloons, file and folder pickers, the font dialog, modal windows, opening
// or printing a file with its program, and the beep. The desktop implementation
// shows real windows; tests install a ScriptedUi that answers from a script and
// records what was shown.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QWidget;

namespace orvelin {

// Kinds of Mesaj.
enum MesajKind { mkWarning = 0, mkError = 1, mkInformation = 2, mkConfirmation = 3 };

// Buttons of Mesaj (bits) and the modal results they give. mbImplicitNu, added
// to mbDa | mbNu, makes "Nu" the default button: for a question whose "Da" risks data.
enum MesajButton { mbDa = 1, mbNu = 2, mbOK = 4, mbRenunt = 8, mbImplicitNu = 16 };
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

class Ui {
public:
    virtual ~Ui() = default;

    // The message window: returns the modal result of the pressed button.
    virtual int mesaj(const QString& title, const QString& text, int buttons, int kind) = 0;
    // The "Problema !" balloon pointing at a control, gone after 5 seconds.
    virtual void showProblem(const QString& text, QWidget* control) = 0;

    virtual std::optional<QString> browseForFolder(const QString& title, const QString& folder) = 0;
    virtual std::optional<QString> openFileName(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual std::optional<QString> saveFileName(const QString& title, const QString& folder, const QString& filter,
                                                const QString& defaultSuffix) = 0;
    virtual std::optional<QFont> chooseFont(const QFont& initial) = 0;

    // Shows a window modally and returns its result (QDialog::Accepted / Rejected
    // or a modal result set by the window).
    virtual int execDialog(QDialog* dialog) = 0;

    // The file's own program: "open" and "print". Which program prints is the
    // seam's choice (on the desktop: the office suite when installed, otherwise
    // the file's own program). False when nothing took the file.
    virtual bool openDocument(const QString& path) = 0;
    virtual bool printDocument(const QString& path) = 0;

    virtual void beep() = 0;
};

// The installed seam (the desktop one unless a test installed another).
Ui& ui();
// Installs a seam; returns the previous one. The caller keeps ownership.
Ui* setUi(Ui* ui);

// Shorthands used all over the program.
inline int Mesaj(const QString& title, const QString& text, int buttons, int kind) {
    return ui().mesaj(title, text, buttons, kind);
}
inline void ShowProblem(const QString& text, QWidget* control) { ui().showProblem(text, control); }

}  // namespace orvelin
