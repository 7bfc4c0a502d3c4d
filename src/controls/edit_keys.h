// Key handling shared by the edits that type their own text: which keys are left
// to the standard edit, and the text, caret and selection a handled key works on.
#pragma once

#include <QString>

class QKeyEvent;
class QLineEdit;
class QMenu;

namespace orvelin::editkeys {

// Keys that never change the text and keep their standard meaning: caret moves
// and selection (arrows, Home, End, with or without Shift or Ctrl), copy, select
// all, and the keys the form handles (Enter, Esc, Tab).
bool isStandardKey(const QKeyEvent* e);

// The digit of a top-row or numeric-pad digit key, or -1.
int digitOf(const QKeyEvent* e);

// The edit's standard context menu with only the actions that do not change the
// text enabled (copy, select all): pasting would bypass the key rules.
QMenu* createCopyOnlyMenu(QLineEdit* edit);

// Leaves the edit's own key handling as the only way its text changes: one event
// filter, shared by every such edit, drops a middle-click paste of the X11
// selection, drags and drops, and the input method's commits (unless the edit
// keeps its input method for typing), and shows the copy-only context menu.
void GuardTextInput(QLineEdit* edit);

// The text of an edit with its caret and selection, changed by a handled key and
// shown again only when the key's rules accept the result.
struct EditState {
    QString text;
    int caret = 0;
    int selStart = 0;
    int selLength = 0;

    static EditState of(const QLineEdit* edit);
    void applyTo(QLineEdit* edit) const;

    // Deletes the selection (the caret goes to its start); false when there is none.
    bool deleteSelection();
    // The selection, or the character before the caret.
    void backspace();
    // The selection, or the character after the caret.
    void deleteForward();
    // Deletes the selection; clears a lone "0"; then inserts the digit at the caret
    // unless the text is full or the caret stands before a "-".
    void typeDigit(QChar digit, int maxLength);
};

}  // namespace orvelin::editkeys
