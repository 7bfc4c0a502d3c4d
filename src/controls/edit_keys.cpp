/*
 * Holds what the self-typing edits share: a test for keys left to QLineEdit, digit reading, and
 * one application-wide filter that closes the other ways text can get in. EditState is a copy of
 * the text, caret and selection. A key handler changes it by its own rules, then writes it back
 * with applyTo.
 */
#include "controls/edit_keys.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

#include <memory>

namespace orvelin::editkeys {

bool isStandardKey(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        // Copy and select-all are matched as shortcut sequences, so Ctrl+C reaches the edit, while
        // paste and cut are left to the caller's own handling.
        return e->matches(QKeySequence::Copy) || e->matches(QKeySequence::SelectAll);
    }
}

int digitOf(const QKeyEvent* e) {
    // A digit with Ctrl, Alt or Meta is a shortcut, not typing; Shift and the keypad modifier are
    // allowed, so numeric-pad digits count.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return -1;
    if (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9) return e->key() - Qt::Key_0;
    return -1;
}

QMenu* createCopyOnlyMenu(QLineEdit* edit) {
    // The standard menu disables every changing action of a read-only edit; the
    // edit is read-only only while the menu is built, so its caret stays visible.
    const bool wasReadOnly = edit->isReadOnly();
    edit->setReadOnly(true);
    QMenu* menu = edit->createStandardContextMenu();
    edit->setReadOnly(wasReadOnly);
    return menu;
}

namespace {

class InputGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // The middle button pastes the X11 selection.
            return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // Ignoring the event refuses the drop; returning true keeps the edit from handling it.
            event->ignore();
            return true;
        case QEvent::InputMethod:
            // Commits are dropped only for edits that turned their input method off; TMemoryEdit
            // keeps it on and types through it.
            return !edit->testAttribute(Qt::WA_InputMethodEnabled);
        case QEvent::ContextMenu: {
            // The menu is owned here and deleted when exec returns, so each right-click builds a
            // fresh one.
            std::unique_ptr<QMenu> menu(createCopyOnlyMenu(edit));
            menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        default:
            return false;
        }
    }
};

}  // namespace

void GuardTextInput(QLineEdit* edit) {
    // One filter for the whole program, parented to the application; the QPointer lets it be made
    // again if that object was deleted.
    static QPointer<InputGuard> guard;
    if (!guard) guard = new InputGuard(QCoreApplication::instance());
    edit->setAcceptDrops(false);
    edit->installEventFilter(guard);
}

EditState EditState::of(const QLineEdit* edit) {
    EditState s;
    s.text = edit->text();
    s.caret = edit->cursorPosition();
    if (edit->hasSelectedText()) {
        // The selection is recorded only when there is one, so selLength 0 means no selection.
        s.selStart = edit->selectionStart();
        s.selLength = edit->selectionLength();
    }
    return s;
}

void EditState::applyTo(QLineEdit* edit) const {
    // The text is set only when it differs, so a key that changed nothing only moves the caret.
    if (edit->text() != text) edit->setText(text);
    edit->setCursorPosition(caret);
}

bool EditState::deleteSelection() {
    if (selLength <= 0) return false;
    text.remove(selStart, selLength);
    caret = selStart;
    selLength = 0;
    return true;
}

void EditState::backspace() {
    if (deleteSelection()) return;
    if (caret > 0) {
        text.remove(caret - 1, 1);
        --caret;
    }
}

void EditState::deleteForward() {
    if (deleteSelection()) return;
    if (caret < text.size()) text.remove(caret, 1);
}

void EditState::typeDigit(QChar digit, int maxLength) {
    deleteSelection();
    // A lone "0" counts as empty, so typing 5 into "0" gives "5", not "05" or "50".
    if (text == QLatin1String("0")) {
        text.clear();
        caret = 0;
    }
    if (text.size() >= maxLength) return;
    // Keeps a minus sign first: with the caret at 0 in "-12" a digit is refused.
    if (caret < text.size() && text[caret] == u'-') return;
    text.insert(caret, digit);
    ++caret;
}

}  // namespace orvelin::editkeys
