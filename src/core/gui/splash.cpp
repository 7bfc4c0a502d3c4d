/*
 * Splash window that starts the program. Each show centres it on its screen and starts a
 * one-second single-shot timer, and the first timeout runs onStart exactly once. While onStart is
 * running, setStatus and setProgress repaint straight away and process pending events other than
 * user input. This lets the window update before control returns to the event loop.
 */
#include "core/gui/splash.h"

#include "core/startup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

namespace orvelin {

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::WaitCursor);

    Image1 = new QLabel(this);
    Image1->setPixmap(QPixmap(QStringLiteral(":/orvelin/orvelin.png")));
    Image1->setGeometry(20, 20, 48, 48);
    Image1->setAlignment(Qt::AlignCenter);

    QFont title = font();
    title.setPointSize(22);
    title.setBold(true);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    // Label1 is the shadow: the same title in grey, 2 px right of and below the white Label2.
    // Label2 is created later, so it is drawn on top.
    for (auto [label, colour, dx] : {std::tuple{Label1, "#505050", 2}, std::tuple{Label2, "#ffffff", 0}}) {
        label->setFont(title);
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(colour)));
        label->setGeometry(84 + dx, 20 + dx, kWidth - 100, 44);
    }

    Label3 = new QLabel(QStringLiteral("Evidenta certificate de nastere, casatorie si deces"), this);
    Label3->setStyleSheet(QStringLiteral("color: #f0f4ff; background: transparent;"));
    Label3->setGeometry(84, 68, kWidth - 100, 20);

    Status = new QLabel(QStringLiteral("Incarcare date"), this);
    Status->setStyleSheet(QStringLiteral("color: #ffffff; background: transparent;"));
    Status->setGeometry(20, 130, kWidth - 40, 20);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(20, 156, kWidth - 40, 16);

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    FormShow();
}

void TForm1::FormShow() {
    Label1->setText(QString::fromLatin1(VersionCaption));
    Label2->setText(QString::fromLatin1(VersionCaption));
    // A show before the start-up has begun restarts the timer; once started_ is set, the timer is
    // not started again.
    if (!started_) Timer1->start();
}

void TForm1::Timer1Timer() {
    Timer1->stop();
    // started_ keeps onStart from running a second time.
    if (started_) return;
    started_ = true;
    if (onStart) onStart();
}

void TForm1::setStatus(const QString& text) {
    Status->setText(text);
    Status->repaint();
    // Excluding user input keeps clicks and keys from being handled in the middle of the start-up.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm1::setProgress(int position) {
    ProgressBar1->setValue(position);
    ProgressBar1->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm1::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A vertical gradient from dark at the top to light at the bottom. The border is shrunk by one
    // pixel so its right and bottom lines fall inside the widget.
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x1c, 0x4e, 0x8c));
    g.setColorAt(1, QColor(0x6f, 0xa3, 0xd8));
    p.fillRect(rect(), g);
    p.setPen(QColor(0x10, 0x30, 0x60));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace orvelin
