// The seam as the clerk sees it: real windows, pickers and the printer.
#pragma once

#include "core/ui_seam.h"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace orvelin {

class TErori;

// The "Problema !" balloon: error icon, title, the text, 300 pixels wide, its
// tail pointing at 10,10 inside the control. It appears at once and is removed
// after five seconds; a new balloon replaces the one still showing.
class ProblemBalloon : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPreferredWidth = 300;
    static constexpr int kLifetimeMs = 5000;
    static constexpr QPoint kPointInControl{10, 10};

    ProblemBalloon(const QString& text, QWidget* control);

    QString title() const;
    QString text() const;
    // The global point the tail touches.
    QPoint tip() const { return tip_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    // The rounded body with its tail, in the balloon's own coordinates.
    QPainterPath outline() const;
    // The window takes the outline's shape.
    void updateShape();

    QLabel* title_ = nullptr;
    QLabel* text_ = nullptr;
    QPoint tip_;
    bool tailUp_ = true;
};

class DesktopUi : public Ui {
public:
    DesktopUi();
    ~DesktopUi() override;

    int mesaj(const QString& title, const QString& text, int buttons, int kind) override;
    void showProblem(const QString& text, QWidget* control) override;
    std::optional<QString> browseForFolder(const QString& title, const QString& folder) override;
    std::optional<QString> openFileName(const QString& title, const QString& folder, const QString& filter) override;
    std::optional<QString> saveFileName(const QString& title, const QString& folder, const QString& filter,
                                        const QString& defaultSuffix) override;
    std::optional<QFont> chooseFont(const QFont& initial) override;
    int execDialog(QDialog* dialog) override;
    bool openDocument(const QString& path) override;
    // PrintWithOffice with the installed office suite.
    bool printDocument(const QString& path) override;
    void beep() override;

    // The balloon showing now, if any.
    ProblemBalloon* balloon() const { return balloon_; }

private:
    QPointer<TErori> erori_;
    QPointer<ProblemBalloon> balloon_;
};

// The office suite's program ("soffice" on the PATH), or "" when not installed.
QString OfficeProgram();

// The desktop's opener of files by their kind ("xdg-open" on the PATH), or "".
QString DocumentOpener();

// How long the clerk's document waits for the opener's answer, in milliseconds.
inline constexpr int kOpenerAnswerMs = 5000;

// Opens a file with the desktop's opener, started with the path as its one
// argument. False when the opener cannot be started, or says within `answerMs`
// that nothing took the file (it ends with another code than 0, as xdg-open does
// when no program is set for the file's kind). An opener still running then has
// started the file's program: true, and it is left running.
bool OpenWithOpener(const QString& path, const QString& opener, int answerMs);

// Prints a document: with the office suite's headless printing when `office`
// names its program (office --headless -p <file>, started with an argument list
// in the file's folder and not waited for), otherwise by opening the file in its
// own program so the clerk prints it from there. False when nothing took it.
bool PrintWithOffice(const QString& path, const QString& office);

// File-dialog filters may be written as "Description|*.ext;*.ext2|..." pairs; the
// Qt form is "Description (*.ext *.ext2);;...". A filter without "|" is kept as is.
QString QtFileFilter(const QString& filter);

}  // namespace orvelin
