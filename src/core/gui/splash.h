// The splash window shown while the start-up prepares the workspace.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QTimer;

namespace orvelin {

class TForm1 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 195;

    explicit TForm1(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;  // title shadow
    QLabel* Label2 = nullptr;  // title
    QLabel* Label3 = nullptr;  // the program's purpose
    QLabel* Status = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;

    // The start-up sequence, run once by the timer a second after the window shows.
    std::function<void()> onStart;

    void FormShow();
    void Timer1Timer();

    // The status line and the bar; both repaint at once.
    void setStatus(const QString& text);
    void setProgress(int position);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool started_ = false;
};

}  // namespace orvelin
