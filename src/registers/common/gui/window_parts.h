// The small pieces the register windows are made of: command buttons with their
// hints, the read-only detail panels, titled group boxes, and the criteria of the
// search dialogs.
#pragma once

#include "registers/common/papers.h"

#include <QComboBox>
#include <QPointer>
#include <QString>

#include <QGridLayout>

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orvelin::registers {

// What a paper command produced, shown: the message that stopped it (an error),
// or the document handed to its program (a list has been already), then the note.
// True when a paper was made.
bool ShowPaper(const Paper& paper);

// The path of the data folder's template `file`; "" after the message `title` /
// "Nu exista fisierul model Date\<file>! Actualizati programul !" (error kind).
QString ReportTemplate(const QString& title, const QString& file);
// A list filled into the data folder's workbook template `file` (WriteRowsList) and
// handed to the spreadsheet program; false after telling the clerk why not.
bool FillList(const QString& title, const QString& file, const std::vector<std::pair<QString, QString>>& markers,
              const dbase::Rows& rows);

// The progress window for the life of the scope: shown with `text` and `maximum`
// steps, hidden on every way out (a failure too), giving the window back its input.
class ProgressScope {
public:
    ProgressScope(const QString& text, int maximum);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    void step();
    // What is being done now.
    void say(const QString& text);
    // A callback for the rules' steps (done, total): the bar follows them.
    std::function<void(int, int)> follower();
};

// A control disabled for the life of the scope, enabled again on every way out.
class DisabledWhile {
public:
    explicit DisabledWhile(QWidget* control);
    ~DisabledWhile();
    DisabledWhile(const DisabledWhile&) = delete;
    DisabledWhile& operator=(const DisabledWhile&) = delete;

private:
    QPointer<QWidget> control_;
};

// A combo box of the act editors: a screen reader announces it by its label's name
// (BindLabel), as every other input, and its current text as its value. The
// platform's own accessible combo box gives its current value as its name on Linux
// ("ROMÂNA", "MASCULIN").
class LabelledComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
};

// Makes LabelledComboBox announced as it says; once for the program.
void NameCombosByTheirLabels();

// A named button that Enter never presses by itself; `hint` may be null.
QPushButton* CommandButton(QWidget* parent, const char* name, const char* caption, const char* hint);

// A read-only, selectable, wrapping label of the detail panels.
QLabel* DetailsLabel(QWidget* parent, const char* name);
// The same, filling the room the window's layout gives it (a register window's panel
// of the current act), or `lines` lines high across the window.
QLabel* DetailsPanel(QWidget* parent, const char* name);
QLabel* DetailsLine(QWidget* parent, const char* name, int lines);

// A group box titled `title` holding `content`.
QGroupBox* TitledBox(QWidget* parent, const QString& title, QWidget* content);

// One line of a detail panel: the caption in bold, then the value as plain text.
QString DetailLine(const char* caption, const QString& value);

// A criterion of a search dialog on the next row of `grid`, under its label:
// digits only or capitals, at most `width` characters.
QLineEdit* CriterionEdit(QWidget* parent, QGridLayout* grid, int& row, const char* name, const char* caption, int width,
                         bool numeric);

// The rows of an editor's group box: label and control pairs, `pairs` of them
// a row, the controls' columns taking the width. The box's title goes before a
// caption for a screen reader ("Tata: Localitatea" tells which place it is).
class EditorForm {
public:
    explicit EditorForm(QGroupBox* box, int pairs = 2);
    QString spoken(const QString& caption) const { return title_ + QStringLiteral(": ") + caption; }
    // The pair at the next place of the row; a control spanning more pairs than
    // the row has left starts the next row.
    template <class W>
    W* add(W* w, QLabel* label, int span = 1) {
        place(w, label, span);
        return w;
    }
    // The next pair starts a new row.
    void next() {
        if (col_ > 0) ++row_;
        col_ = 0;
    }

private:
    void place(QWidget* w, QLabel* label, int span);
    QGridLayout* grid_;
    QString title_;
    int pairs_;
    int row_ = 0, col_ = 0;
};

}  // namespace orvelin::registers
