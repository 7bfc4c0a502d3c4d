/*
 * Test implementation of the Ui seam. The constructor installs this object with setUi and the
 * destructor puts back the one it replaced, so instances have to be destroyed in the reverse order
 * of their creation. Each call appends a line to shown and takes its answer from the front of its
 * own queue, or uses a default when that queue is empty.
 */
#include "core/gui/scripted_ui.h"

#include <QDialog>

namespace orvelin {
namespace {

// The default button's result: the first one the message window lays out, or "Nu" when asked to.
int defaultButtonResult(int buttons) {
    // mbImplicitNu counts only when Nu is among the buttons. For example, mbDa|mbNu|mbImplicitNu
    // gives mrNo, while mbDa|mbNu gives mrYes.
    if ((buttons & mbImplicitNu) && (buttons & mbNu)) return mrNo;
    if (buttons & mbDa) return mrYes;
    if (buttons & mbNu) return mrNo;
    if (buttons & mbRenunt) return mrCancel;
    if (buttons & mbOK) return mrOk;
    return mrCancel;
}

}  // namespace

ScriptedUi::ScriptedUi() { previous_ = setUi(this); }
ScriptedUi::~ScriptedUi() { setUi(previous_); }

int ScriptedUi::mesaj(const QString& title, const QString& text, int buttons, int kind) {
    messages.push_back({title, text, buttons, kind});
    shown << "mesaj: " + title + "|" + text;
    // A message with none of the four buttons is recorded, but it takes no queued answer and adds
    // no beep.
    if ((buttons & (mbDa | mbNu | mbOK | mbRenunt)) == 0) return mrCancel;  // nothing to show
    // Any kind other than warning, information or confirmation adds a beep.
    if (kind != mkWarning && kind != mkInformation && kind != mkConfirmation) ++beeps;
    if (!mesajAnswers.empty()) {
        const int a = mesajAnswers.front();
        mesajAnswers.pop_front();
        return a;
    }
    return defaultButtonResult(buttons);
}

void ScriptedUi::showProblem(const QString& text, QWidget* control) {
    problems.push_back({text, control});
    shown << "problem: " + text;
}

namespace {
// Moves the front answer out of the queue; an empty queue gives nullopt, which means cancelled.
// All three pickers share pickerAnswers, so answers are used in the order the dialogs are asked.
std::optional<QString> take(std::deque<std::optional<QString>>& q) {
    std::optional<QString> a;
    if (!q.empty()) {
        a.swap(q.front());
        q.pop_front();
    }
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
    // Without onDialog the dialog is never executed.
    return onDialog ? onDialog(dialog) : int(QDialog::Rejected);
}

// Documents always report success here.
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
