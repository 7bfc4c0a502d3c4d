#include "controls/memory_edit.h"

#include "controls/edit_keys.h"

namespace orvelin {

// Typing keeps the input method: some desktops type Romanian letters through it.
TMemoryEdit::TMemoryEdit(QWidget* parent) : QLineEdit(parent) { editkeys::GuardTextInput(this); }

void TMemoryEdit::LoadValue(const QString& value) {
    initial_ = value;
    setText(value);
}

// Worked out from the current text whenever it is asked, so it is already up to
// date when the change signal's receivers read it.
bool TMemoryEdit::Intact() const {
    return majuscule_ ? text() == initial_ : text().toUpper() == initial_.toUpper();
}

}  // namespace orvelin
