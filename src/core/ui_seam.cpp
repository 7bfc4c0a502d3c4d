#include "core/ui_seam.h"

#include <QDialog>

#include <cstdio>

namespace orvelin {
namespace {

// Without windows (the command-line tool): messages go to standard error and
// every question is answered with its first button; pickers are cancelled.
class ConsoleUi : public Ui {
public:
    int mesaj(const QString& title, const QString& text, int buttons, int) override {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(QString(text).replace('\r', ' ')));
        for (int bit : {mbDa, mbNu, mbRenunt, mbOK})
            if (buttons & bit) return bit == mbDa ? mrYes : bit == mbNu ? mrNo : bit == mbOK ? mrOk : mrCancel;
        return mrCancel;
    }
    void showProblem(const QString& text, QWidget*) override {
        std::fprintf(stderr, "Problema ! %s\n", qUtf8Printable(text));
    }
    std::optional<QString> browseForFolder(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFileName(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> saveFileName(const QString&, const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QFont> chooseFont(const QFont&) override { return std::nullopt; }
    int execDialog(QDialog*) override { return QDialog::Rejected; }
    bool openDocument(const QString&) override { return false; }
    bool printDocument(const QString&) override { return false; }
    void beep() override {}
};

Ui* g_ui = nullptr;

int firstButtonResult(int buttons) {
    // The order in which the message window lays its buttons out.
    if (buttons & mbDa) return mrYes;
    if (buttons & mbNu) return mrNo;
    if (buttons & mbRenunt) return mrCancel;
    if (buttons & mbOK) return mrOk;
    return mrCancel;
}

}  // namespace

Ui& ui() {
    static ConsoleUi console;
    return g_ui ? *g_ui : console;
}

Ui* setUi(Ui* ui) {
    Ui* previous = g_ui;
    g_ui = ui;
    return previous;
}

ScriptedUi::ScriptedUi() { previous_ = setUi(this); }
ScriptedUi::~ScriptedUi() { setUi(previous_); }

int ScriptedUi::mesaj(const QString& title, const QString& text, int buttons, int kind) {
    messages.push_back({title, text, buttons, kind});
    shown << "mesaj: " + title + "|" + text;
    if ((buttons & (mbDa | mbNu | mbOK | mbRenunt)) == 0) return mrCancel;  // nothing to show
    if (kind != mkWarning && kind != mkInformation && kind != mkConfirmation) ++beeps;
    if (!mesajAnswers.empty()) {
        const int a = mesajAnswers.front();
        mesajAnswers.pop_front();
        return a;
    }
    return firstButtonResult(buttons);
}

void ScriptedUi::showProblem(const QString& text, QWidget* control) {
    problems.push_back({text, control});
    shown << "problem: " + text;
}

namespace {
std::optional<QString> take(std::deque<std::optional<QString>>& q) {
    if (q.empty()) return std::nullopt;
    auto a = q.front();
    q.pop_front();
    return a;
}
}  // namespace

std::optional<QString> ScriptedUi::browseForFolder(const QString& title, const QString& folder) {
    shown << "folder: " + title + "|" + folder;
    return take(pickerAnswers);
}

std::optional<QString> ScriptedUi::openFileName(const QString& title, const QString& folder, const QString& filter) {
    shown << "open: " + title + "|" + folder + "|" + filter;
    return take(pickerAnswers);
}

std::optional<QString> ScriptedUi::saveFileName(const QString& title, const QString& folder, const QString& filter,
                                                const QString&) {
    shown << "save: " + title + "|" + folder + "|" + filter;
    return take(pickerAnswers);
}

std::optional<QFont> ScriptedUi::chooseFont(const QFont&) {
    shown << "font";
    if (fontAnswers.empty()) return std::nullopt;
    auto a = fontAnswers.front();
    fontAnswers.pop_front();
    return a;
}

int ScriptedUi::execDialog(QDialog* dialog) {
    shown << "dialog: " + (dialog ? dialog->windowTitle() : QString());
    return onDialog ? onDialog(dialog) : int(QDialog::Rejected);
}

bool ScriptedUi::openDocument(const QString& path) {
    opened << path;
    shown << "open document: " + path;
    return true;
}

bool ScriptedUi::printDocument(const QString& path) {
    printed << path;
    shown << "print document: " + path;
    return true;
}

void ScriptedUi::beep() {
    ++beeps;
    shown << "beep";
}

}  // namespace orvelin
