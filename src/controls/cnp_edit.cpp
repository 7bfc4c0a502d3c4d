/*
 * Restricts a line edit to a 13-digit personal code. Navigation, copy and form keys go to
 * QLineEdit. Digits, Backspace and Delete change a copy of the text, caret and selection that is
 * then written back. Every other key is swallowed. Validity, sex and birth date are read from the
 * current text by the cnp functions.
 */
#include "controls/cnp_edit.h"

#include "controls/edit_keys.h"
#include "core/cnp.h"

#include <QKeyEvent>

namespace orvelin {

using editkeys::EditState;

namespace {
constexpr int kCnpLength = 13;
}

TCNPEdit::TCNPEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(kCnpLength);
    // With the input method off, GuardTextInput's filter also drops composed commits, so
    // keyPressEvent stays the only way in.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    editkeys::GuardTextInput(this);
}

bool TCNPEdit::Corect() const { return cnp::Corect(text(), acceptGol_); }
QString TCNPEdit::Sex() const { return cnp::GetSex(text()); }
QDate TCNPEdit::NascutLa() const { return cnp::NascutLa(text()); }

void TCNPEdit::keyPressEvent(QKeyEvent* e) {
    if (editkeys::isStandardKey(e)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    EditState s = EditState::of(this);
    const int digit = editkeys::digitOf(e);
    if (e->key() == Qt::Key_Backspace)
        s.backspace();
    else if (e->key() == Qt::Key_Delete)
        s.deleteForward();
    else if (digit >= 0)
        s.typeDigit(QChar(u'0' + digit), kCnpLength);
    else {
        e->accept();  // every other key changes nothing
        return;
    }
    s.applyTo(this);
    e->accept();
}

}  // namespace orvelin
