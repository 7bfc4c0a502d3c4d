// The small pieces the register windows are made of: command buttons with their
// hints, the read-only detail panels, titled group boxes, and the criteria of the
// search dialogs.
#pragma once

#include <QString>

#include <QGridLayout>

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orvelin::registers {

// A named button that Enter never presses by itself; `hint` may be null.
QPushButton* CommandButton(QWidget* parent, const char* name, const char* caption, const char* hint);

// A read-only, selectable, wrapping label of the detail panels.
QLabel* DetailsLabel(QWidget* parent, const char* name);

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
