// The small pieces the register windows are made of: command buttons with their
// hints, the read-only detail panels, titled group boxes, and the criteria of the
// search dialogs.
#pragma once

#include <QString>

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

}  // namespace orvelin::registers
