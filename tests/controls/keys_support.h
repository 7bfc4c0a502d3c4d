// Helpers of the edit tests: one QApplication for the test program, the state of
// an edit written as text ("12|34": caret after "12"; "1[23]4": "23" selected,
// caret at its end), key scripts typed into an edit, and a beep counter.
#pragma once

#include <QLineEdit>
#include <QString>

#include <functional>

namespace controls_test {

// Creates the application on first use (offscreen in the test run).
void ensureApp();

// Sets text, caret and selection from a state string.
void setState(QLineEdit* edit, const QString& state);
// The edit's text, caret and selection as a state string.
QString state(const QLineEdit* edit);

// Types a key script: plain characters are typed as themselves; <BS>, <DEL>,
// <HOME>, <END>, <LEFT>, <RIGHT>, <SHOME> (Shift+Home), <ENTER>, <SPACE>,
// <PASTE>, <KP0>..<KP9>, <KPMINUS>, <KPDOT> (numeric pad) are named keys.
void typeKeys(QLineEdit* edit, const QString& script);

// Counts the beeps of refused keys while alive.
class BeepCounter {
public:
    BeepCounter();
    ~BeepCounter();
    int count = 0;

private:
    std::function<void()> previous_;
};

}  // namespace controls_test
