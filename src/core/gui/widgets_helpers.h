// Small routines every window uses on its controls: the required-field checks
// that report through the "Problema !" balloon, filling and selecting in combo
// boxes, numeric and capital-letter edits.
#pragma once

#include "core/services.h"

#include <QString>

#include <initializer_list>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orvelin {

// Each check cleans the text (blanks trimmed, double quotes to apostrophes) and
// returns true when it is empty, after showing `message` in a balloon on the control.
// The edit and combo variants write the cleaned text back and focus the control when
// empty; RequireText only looks at the given text and leaves the control alone.
bool RequireEdit(QLineEdit* edit, const QString& message);
bool RequireCombo(QComboBox* combo, const QString& message);
bool RequireText(const QString& text, QWidget* control, const QString& message);

// Appends to the combo's items the distinct non-blank values of `field` in `table`
// (the rows the filter keeps; an empty filter keeps all), sorted, then selects the
// first item. `table` and `field` are the program's own names, never typed text;
// anything but a plain name throws std::invalid_argument.
void FillComboDistinct(QComboBox* combo, const QString& table, const Filter& condition, const QString& field);

// The same for several combo boxes, each from its field of the one table, in one
// read of the table (an editor's lists of a register, filled at start-up).
struct ComboField {
    QComboBox* combo;
    QString field;
};
void FillCombosDistinct(const QString& table, const Filter& condition, const std::vector<ComboField>& lists);

// Selects the first item equal to `text` (case counts) and shows it; when none is
// equal, selects nothing and clears the text.
void SelectComboItem(QComboBox* combo, const QString& text);

// Digits only, aligned to the right.
void SetNumericStyle(QLineEdit* edit);

// Whatever is typed or pasted shows in capitals (Romanian letters included);
// `maxLength` > 0 also limits the length.
void SetUpperCase(QLineEdit* edit, int maxLength = 0);

// Room in `input` for `chars` capitals of its font (and a combo's arrow), so a
// field typed to its full width shows whole.
void FitToChars(QWidget* input, int chars);

// Makes the label name its input: Alt and the label's underlined letter ("&Numele")
// move the focus to the input, and a screen reader announces the label's text as the
// input's name, or `name` where the label alone does not say it. Returns the label.
QLabel* BindLabel(QLabel* label, QWidget* input, const QString& name = QString());

// A named push button that Enter never presses by itself.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption);

// The bold, centred title line at the top of a dialog, `scale` times the usual size.
QLabel* MakeDialogHeader(QWidget* parent, const QString& text, double scale);

// A dialog's buttons in a row, pushed to the right.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);

}  // namespace orvelin
