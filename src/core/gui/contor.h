// The progress window of long loops: a description and a bar shown as a
// percentage, borderless, on top of everything, in the middle of the screen.
// While it shows, the window that was active stays disabled under an hourglass.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace orvelin {

class TContor : public QWidget {
    Q_OBJECT
public:
    explicit TContor(QWidget* parent = nullptr);

    QLabel* Descr = nullptr;      // callers set its text
    QProgressBar* Bar = nullptr;  // callers set its maximum

    // Bar to 0; when hidden, disables the active window under an hourglass and shows itself.
    void ShowProgress();
    // One step unless the bar is full; then lets the interface repaint.
    void StepProgress();
    // When shown: hides, gives the remembered window back its input, cursor and focus.
    void HideProgress();

private:
    QPointer<QWidget> remembered_;
};

// The program's one progress window, made on first use.
TContor& Contor();

}  // namespace orvelin
