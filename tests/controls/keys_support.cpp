/*
 * Test helpers for the edit controls. They create a single offscreen QApplication, convert a
 * QLineEdit's text, caret and selection to and from a one-line notation, and replay key scripts on
 * an edit through QTest. They also count control beeps by swapping in a counting hook for as long
 * as a BeepCounter lives. A test usually calls ensureApp first, then setState, typeKeys and state
 * in that order.
 */
#include "keys_support.h"

#include "controls/beep.h"

#include <QApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace controls_test {

// The argc and argv storage is static because QApplication keeps references to them, so they must
// outlive the application. The application is never deleted. If another QApplication already
// exists, no second one is made.
void ensureApp() {
    static int argc = 1;
    static char name[] = "controls_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (!app && !QApplication::instance()) {
        // An offscreen platform is set only when the environment does not already name one, so a
        // caller can still choose a visible platform.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
    }
}

// When the string has brackets, they win and any '|' is left in the text. Example "1[23]4":
// open=1, close=4, and removing ']' first keeps index 1 valid, giving "1234" with selection start
// 1 and length 4-1-1=2, so "23" is selected.
void setState(QLineEdit* edit, const QString& s) {
    QString text = s;
    int caret = int(text.indexOf(u'|'));
    const int open = int(text.indexOf(u'['));
    if (open >= 0) {
        const int close = int(text.indexOf(u']'));
        text.remove(close, 1);
        text.remove(open, 1);
        edit->setText(text);
        edit->setSelection(open, close - open - 1);  // caret at the selection's end
        return;
    }
    text.remove(caret, 1);
    edit->setText(text);
    edit->setCursorPosition(caret);
}

// This is the inverse of setState. A selection records only its range, not the caret, so a round
// trip keeps the caret only when it sits at the selection's end.
QString state(const QLineEdit* edit) {
    QString s = edit->text();
    if (edit->hasSelectedText()) {
        const int start = edit->selectionStart();
        // ']' is inserted before '[' so that start still points at the selection's first
        // character.
        s.insert(start + edit->selectionLength(), u']');
        s.insert(start, u'[');
        return s;
    }
    s.insert(edit->cursorPosition(), u'|');
    return s;
}

// Each plain character is sent as one Latin-1 key click. A "<NAME>" token is looked up among the
// named keys or the keypad digits.
void typeKeys(QLineEdit* edit, const QString& script) {
    struct Named {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    static const Named named[] = {
        {"BS", Qt::Key_Backspace, Qt::NoModifier},     {"DEL", Qt::Key_Delete, Qt::NoModifier},
        {"HOME", Qt::Key_Home, Qt::NoModifier},        {"END", Qt::Key_End, Qt::NoModifier},
        {"LEFT", Qt::Key_Left, Qt::NoModifier},        {"RIGHT", Qt::Key_Right, Qt::NoModifier},
        {"SHOME", Qt::Key_Home, Qt::ShiftModifier},    {"ENTER", Qt::Key_Return, Qt::NoModifier},
        {"SPACE", Qt::Key_Space, Qt::NoModifier},      {"PASTE", Qt::Key_V, Qt::ControlModifier},
        {"KPMINUS", Qt::Key_Minus, Qt::KeypadModifier}, {"KPDOT", Qt::Key_Comma, Qt::KeypadModifier},
    };
    for (int i = 0; i < script.size(); ++i) {
        if (script[i] != u'<') {
            QTest::keyClick(edit, script[i].toLatin1());
            continue;
        }
        const int end = int(script.indexOf(u'>', i));
        const QString name = script.mid(i + 1, end - i - 1);
        // The loop's ++i then moves past '>', so typing resumes right after the token.
        i = end;
        // Example "<KP7>" sends Key_7 with text "7" and the keypad modifier.
        if (name.startsWith(QLatin1String("KP")) && name.size() == 3 && name[2].isDigit()) {
            const char digit = name[2].toLatin1();
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(Qt::Key_0 + (digit - '0')), QString(QChar(digit)),
                                Qt::KeypadModifier);
            continue;
        }
        bool found = false;
        for (const auto& n : named) {
            if (name != QLatin1String(n.name)) continue;
            // The numeric-pad decimal key writes "," on a Romanian layout.
            const QString text = n.key == Qt::Key_Comma ? QStringLiteral(",")
                                 : n.key == Qt::Key_Minus ? QStringLiteral("-")
                                                          : QString();
            // Keypad minus and decimal are sent with explicit text so the edit receives a
            // character along with the keypad modifier. All other named keys go through keyClick.
            if (text.isEmpty())
                QTest::keyClick(edit, n.key, n.mods);
            else
                QTest::sendKeyEvent(QTest::Click, edit, n.key, text, n.mods);
            found = true;
        }
        // An unknown name records a non-fatal test failure, and typing continues with the rest of
        // the script.
        if (!found) ADD_FAILURE() << "unknown key <" << name.toStdString() << ">";
    }
}

// The previous hook returned by setControlBeep is saved, and the destructor puts it back. Nested
// counters must therefore end in reverse order of creation.
BeepCounter::BeepCounter() {
    previous_ = orvelin::setControlBeep([this] { ++count; });
}
BeepCounter::~BeepCounter() { orvelin::setControlBeep(previous_); }

}  // namespace controls_test
