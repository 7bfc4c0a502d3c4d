/*
 * Shows a small frameless window that stays on top, with a text and a progress bar, shared through
 * Contor(). ShowProgress centres it on the primary screen and disables the active window under a
 * wait cursor. StepProgress adds one unit, and HideProgress gives the remembered window back.
 * Showing and stepping both process pending events without user input, so the window repaints
 * during long work while clicks wait.
 */
#include "core/gui/contor.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace orvelin {

TContor::TContor(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("TContor");
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(1);
    Descr = new QLabel(frame);
    Descr->setObjectName("Descr");
    Descr->setTextFormat(Qt::PlainText);
    Descr->setAlignment(Qt::AlignCenter);
    Bar = new QProgressBar(frame);
    Bar->setObjectName("Bar");
    // A placeholder range; callers set the maximum before stepping.
    Bar->setRange(0, 100);
    Bar->setValue(0);
    Bar->setFormat(QStringLiteral("%p%"));
    Bar->setTextVisible(true);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(12, 10, 12, 12);
    inner->addWidget(Descr);
    inner->addWidget(Bar);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    setFixedSize(360, 78);
}

void TContor::ShowProgress() {
    Bar->setValue(0);
    // When already visible, only the bar is reset and the remembered window is kept.
    if (isVisible()) return;
    remembered_ = QApplication::activeWindow();
    // The progress window itself is never remembered, so it is never disabled.
    if (remembered_ == this) remembered_ = nullptr;
    if (remembered_) {
        remembered_->setEnabled(false);
        remembered_->setCursor(Qt::WaitCursor);
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TContor::StepProgress() {
    // Held at the maximum, so surplus steps leave the bar full.
    if (Bar->value() < Bar->maximum()) Bar->setValue(Bar->value() + 1);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TContor::HideProgress() {
    if (!isVisible()) return;
    hide();
    if (remembered_) {
        remembered_->setEnabled(true);
        remembered_->unsetCursor();
        if (remembered_->isVisible()) {
            remembered_->activateWindow();
            remembered_->setFocus();
        }
    }
    // Cleared so a later ShowProgress remembers afresh.
    remembered_ = nullptr;
}

TContor& Contor() {
    // A QPointer turns null if the window is deleted, and the next call then makes a new one,
    // without a parent.
    static QPointer<TContor> contor;
    if (!contor) contor = new TContor;
    return *contor;
}

}  // namespace orvelin
