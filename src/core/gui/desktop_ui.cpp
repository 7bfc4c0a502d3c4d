/*
 * Implements the Ui seam with real Qt windows. Messages go through one shared TErori dialog, and
 * problems appear as a ProblemBalloon tool-tip window pointing at a control. The pickers wrap
 * QFileDialog and QFontDialog, parented to the active window, and documents are opened with
 * xdg-open or printed with soffice. DesktopUi keeps QPointers to the message window and the
 * current balloon: it reuses the first, replaces the second, and on destruction deletes whichever
 * still exists. The balloon lays out its labels, measures its height, chooses tail up or down and
 * places itself, then masks its window to the same outline that paintEvent draws.
 */
#include "core/gui/desktop_ui.h"

#include "core/gui/erori.h"

#include <QApplication>
#include <QBitmap>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace orvelin {

namespace {
constexpr int kTail = 12;    // height of the balloon's tail
constexpr int kTailX = 18;   // where the tail leaves the body, from the left edge
// Corner radius of the body, used both by the mask and by the painted border, so the two stay in
// step.
constexpr int kRadius = 6;
}  // namespace

ProblemBalloon::ProblemBalloon(const QString& text, QWidget* control)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    // Registers the core resource file so the ":/orvelin/icons/..." path below resolves; repeated
    // calls register it only once.
    InitCoreResources();
    setObjectName("ProblemBalloon");
    // Closing by timer, click or replacement deletes the balloon, and DesktopUi's QPointer to it
    // then reads null.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap(":/orvelin/icons/dialog-error-16.png"));
    title_ = new QLabel(QStringLiteral("Problema !"), this);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    text_ = new QLabel(this);
    // Plain text, so markup in a problem's text is shown as typed.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setText(text);

    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(icon);
    head->addWidget(title_, 1);
    auto* box = new QVBoxLayout(this);
    box->setSpacing(4);
    box->addLayout(head);
    box->addWidget(text_);

    // The tail's global target is 10,10 inside the control; with no control it is the point 0,0.
    tip_ = control ? control->mapToGlobal(kPointInControl) : QPoint();
    // The width is fixed before sizeHint so the wrapped text's height is measured at its real
    // width: 300 - 20 = 280, the 20 being the two 10-pixel side margins.
    text_->setFixedWidth(kPreferredWidth - 20);
    // The top margin reserves kTail pixels for the tail above the body; these margins are the
    // tail-up case.
    box->setContentsMargins(10, kTail + 6, 10, 6);
    const int totalHeight = box->sizeHint().height();

    // Below the point with the tail up, unless that would leave the screen.
    const QScreen* screen = control ? control->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 4000, 4000);
    // Example: tip y 900, height 100, area 0..959: 1000 > 959 and 800 >= 0, so the tail points
    // down and the balloon sits above the tip. When it fits on neither side, it goes below.
    tailUp_ = tip_.y() + totalHeight <= area.bottom() || tip_.y() - totalHeight < area.top();
    // The tail leaves the body 18 pixels from the left, so the balloon starts 18 left of the tip,
    // clamped into the area. std::max keeps the clamp's upper bound from falling under its lower
    // one on an area narrower than 300.
    const int left =
        std::clamp(tip_.x() - kTailX, area.left(), std::max(area.left(), area.right() - kPreferredWidth));
    if (tailUp_) {
        setGeometry(left, tip_.y(), kPreferredWidth, totalHeight);
    } else {
        // Swapping the margins moves the reserved tail space to the bottom; the total height does
        // not change.
        box->setContentsMargins(10, 6, 10, kTail + 6);
        setGeometry(left, tip_.y() - totalHeight, kPreferredWidth, totalHeight);
    }

    // Shaped by a mask, not a translucent background: a desktop without a compositor
    // shows a translucent window's empty corners black.
    updateShape();

    // The timer is the balloon's child, so it dies with a balloon closed earlier.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &QWidget::close);
    timer->start(kLifetimeMs);
}

QString ProblemBalloon::title() const { return title_->text(); }
QString ProblemBalloon::text() const { return text_->text(); }

QPainterPath ProblemBalloon::outline() const {
    // The global tip in the balloon's own coordinates; the geometry has already been set by the
    // constructor.
    const QPoint tipLocal = tip_ - geometry().topLeft();
    const int bodyTop = tailUp_ ? kTail : 0;
    const int bodyBottom = tailUp_ ? height() - 1 : height() - 1 - kTail;
    QPainterPath path;
    // The half-pixel offsets centre the 1-pixel pen on pixel rows, so the border is not blurred
    // across two.
    path.addRoundedRect(QRectF(0.5, bodyTop + 0.5, width() - 1, bodyBottom - bodyTop), kRadius, kRadius);
    QPainterPath tail;
    // The tail's 14-pixel base is clamped to 4..width-24 to stay on the straight part of the edge,
    // while its point still goes to the real tip. Usually the tip is at local x 18, so the base
    // runs from 18 to 32.
    const qreal tx = std::clamp<qreal>(tipLocal.x(), 4, width() - 24);
    if (tailUp_) {
        tail.moveTo(tx, bodyTop + 1);
        tail.lineTo(tipLocal.x(), 0.5);
        tail.lineTo(tx + 14, bodyTop + 1);
    } else {
        tail.moveTo(tx, bodyBottom - 1);
        tail.lineTo(tipLocal.x(), height() - 0.5);
        tail.lineTo(tx + 14, bodyBottom - 1);
    }
    tail.closeSubpath();
    // One united path, so no line is drawn between the body and the tail.
    return path.united(tail);
}

void ProblemBalloon::updateShape() {
    // In the mask, color0 pixels are cut away and color1 pixels are kept; the pen makes the border
    // pixels part of the window too.
    QBitmap shape(size());
    shape.fill(Qt::color0);
    QPainter p(&shape);
    p.setPen(QPen(Qt::color1, 1));
    p.setBrush(Qt::color1);
    p.drawPath(outline());
    p.end();
    setMask(shape);
}

void ProblemBalloon::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The outline depends on the size, so the mask is rebuilt on every resize.
    updateShape();
}

void ProblemBalloon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor("#767676"), 1));
    p.setBrush(QColor("#FFFFE1"));
    p.drawPath(outline());
}

// Any click dismisses the balloon before its five seconds are up.
void ProblemBalloon::mousePressEvent(QMouseEvent*) { close(); }

DesktopUi::DesktopUi() = default;

DesktopUi::~DesktopUi() {
    // Neither window has a parent, so they are deleted here; the QPointer check skips one that is
    // already gone.
    if (balloon_) delete balloon_.data();
    if (erori_) delete erori_.data();
}

int DesktopUi::mesaj(const QString& title, const QString& text, int buttons, int kind) {
    // No button bits set: mrCancel at once, without creating a window.
    if (MesajButtonLayout(buttons).empty()) return mrCancel;
    // One message window for the program; a message asked while another is
    // showing gets a window of its own.
    if (!erori_) erori_ = new TErori;
    if (erori_->isVisible()) {
        TErori nested;
        // The nested window lives on the stack and is destroyed when its answer returns.
        return nested.Mesaj(title, text, buttons, kind);
    }
    return erori_->Mesaj(title, text, buttons, kind);
}

void DesktopUi::showProblem(const QString& text, QWidget* control) {
    if (balloon_) balloon_->close();
    balloon_ = new ProblemBalloon(text, control);
    balloon_->show();
}

std::optional<QString> DesktopUi::browseForFolder(const QString& title, const QString& folder) {
    // Only an existing folder is offered as the start; otherwise the dialog chooses.
    const QString start = !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
    const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start,
                                                             QFileDialog::ShowDirsOnly);
    // Cancel gives an empty string, reported as no choice.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

QString QtFileFilter(const QString& filter) {
    if (!filter.contains(QLatin1Char('|'))) return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Pairs are read two at a time, and a trailing odd part is dropped. Example:
    // "Text|*.txt;*.log|All|*.*" becomes "Text (*.txt *.log);;All (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + " (" + patterns.simplified() + ")";
    }
    return out.join(QLatin1String(";;"));
}

std::optional<QString> DesktopUi::openFileName(const QString& title, const QString& folder, const QString& filter) {
    const QString chosen =
        QFileDialog::getOpenFileName(QApplication::activeWindow(), title, folder, QtFileFilter(filter));
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

std::optional<QString> DesktopUi::saveFileName(const QString& title, const QString& folder, const QString& filter,
                                               const QString& defaultSuffix) {
    QFileDialog dialog(QApplication::activeWindow(), title, folder, QtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QString suffix = defaultSuffix;
    while (suffix.startsWith(QLatin1Char('*')) || suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
    if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
    // The caller asks its own question before replacing a file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Both cancel and an accepted dialog with no selection count as no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QFont> DesktopUi::chooseFont(const QFont& initial) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, QApplication::activeWindow());
    if (!ok) return std::nullopt;
    return font;
}

// A null dialog counts as rejected.
int DesktopUi::execDialog(QDialog* dialog) { return dialog ? dialog->exec() : int(QDialog::Rejected); }

bool DesktopUi::openDocument(const QString& path) {
    const QString opener = DocumentOpener();
    // An absolute path, so the opener does not depend on the working directory.
    const QString file = QFileInfo(path).absoluteFilePath();
    // Without xdg-open, Qt's desktop services open the file instead.
    if (opener.isEmpty()) return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    return OpenWithOpener(file, opener, kOpenerAnswerMs);
}

QString DocumentOpener() { return QStandardPaths::findExecutable(QStringLiteral("xdg-open")); }

bool OpenWithOpener(const QString& path, const QString& opener, int answerMs) {
    // An opener still running when the wait ends has started the file's program
    // (some run it in the foreground until the clerk closes it): its QProcess is
    // kept alive past this call, since destroying it would end the program.
    auto process = std::make_unique<QProcess>();
    // The opener's output goes to this program's own output, and its input is the null device, so
    // it cannot wait on a terminal.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // The path is one argument of the program, never text for a shell.
    process->start(opener, {path});
    if (!process->waitForStarted()) return false;
    {
        // Windows repaint while the opener answers; the clerk's keys and clicks wait.
        QEventLoop wait;
        // The wait ends when the opener finishes or after answerMs, whichever comes first. It is
        // entered only while the opener still runs, so one that is already done does not hold the
        // caller.
        QObject::connect(process.get(), &QProcess::finished, &wait, &QEventLoop::quit);
        QTimer::singleShot(answerMs, &wait, &QEventLoop::quit);
        if (process->state() != QProcess::NotRunning) wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (process->state() != QProcess::NotRunning) {
        // Ownership passes to the application object. The process deletes itself when it finishes,
        // or goes with the application at exit.
        QProcess* running = process.release();
        running->setParent(QCoreApplication::instance());
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
        return true;
    }
    // Finished within the wait: success only on a normal exit with code 0.
    return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

bool DesktopUi::printDocument(const QString& path) { return PrintWithOffice(path, OfficeProgram()); }

QString OfficeProgram() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

bool PrintWithOffice(const QString& path, const QString& office) {
    const QFileInfo info(path);
    // Without the office suite, the file is opened in its own program through the current Ui.
    if (office.isEmpty()) return ui().openDocument(info.absoluteFilePath());
    // The path is one argument of the program, never text for a shell.
    return QProcess::startDetached(office, {QStringLiteral("--headless"), QStringLiteral("-p"), info.absoluteFilePath()},
                                   info.absolutePath());
}

void DesktopUi::beep() { QApplication::beep(); }

}  // namespace orvelin
