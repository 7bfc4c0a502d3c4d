/*
 * Key presses edit a copy of the text and caret (EditState), and the copy replaces the shown text
 * only when MaskaAccepts lets Maska allow it; keys editkeys treats as standard go straight to
 * QLineEdit. LoadValue records the value that Intact compares against.
 */
#include "controls/numeric_edit.h"

#include "controls/edit_keys.h"

#include <QKeyEvent>


namespace orvelin {

using editkeys::EditState;

namespace {

// Maska written as a number: "999", "-99.5" (at most four decimals, as a currency).
QString maskaText(double maska) {
    // Example: -99.5 gives "-99.5000", and the trailing zeros are chopped to "-99.5".
    QString s = QString::number(maska, 'f', 4);
    while (s.endsWith(u'0')) s.chop(1);
    // Example: 999 becomes "999." after the chop, then "999".
    if (s.endsWith(u'.')) s.chop(1);
    return s;
}

int maskaDecimals(double maska) {
    const QString s = maskaText(maska);
    const int dot = s.indexOf(u'.');
    // Example: "-99.5" has its dot at index 3 and size 5, so 5 - 3 - 1 = 1 decimal.
    return dot < 0 ? 0 : int(s.size() - dot - 1);
}

}  // namespace

TNumericEdit::TNumericEdit(QWidget* parent) : QLineEdit(parent) {
    setAttribute(Qt::WA_InputMethodEnabled, false);
    editkeys::GuardTextInput(this);
    // Starting from "0" means a cleared edit still counts as Intact.
    LoadValue(QStringLiteral("0"));
}

void TNumericEdit::LoadValue(const QString& value) {
    initial_ = value;
    setText(value);
}

bool TNumericEdit::Intact() const {
    if (text() == initial_) return true;
    if (!text().isEmpty()) return false;
    bool ok = false;
    const double v = initial_.toDouble(&ok);
    return ok && v == 0;
}

double TNumericEdit::Value() const {
    bool ok = false;
    const double v = text().toDouble(&ok);
    return ok ? v : 0;
}

// The decimals allowed are those of Maska written as a number: 999.99 allows two.
bool TNumericEdit::MaskaAccepts(double maska, const QString& text) {
    if (maska == 0 || text.isEmpty()) return true;
    // A lone minus passes only when Maska is negative, so typing can begin with the sign.
    if (text == QLatin1String("-")) return maska < 0;
    if (text.startsWith(u'-') && maska > 0) return false;
    // Example: Maska -99.5 is "-99.5", so the text is at most 5 characters.
    if (text.size() > maskaText(maska).size()) return false;
    const int dot = text.indexOf(u'.');
    const int typed = dot < 0 ? 0 : int(text.size() - dot - 1);
    return typed <= maskaDecimals(maska);
}

void TNumericEdit::keyPressEvent(QKeyEvent* e) {
    if (editkeys::isStandardKey(e)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    EditState s = EditState::of(this);
    const int digit = editkeys::digitOf(e);
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const int key = e->key();
    // The key is accepted before it is handled, so a refused key is swallowed rather than passed
    // on.
    e->accept();
    if (key == Qt::Key_Backspace) {
        s.backspace();
    } else if (key == Qt::Key_Delete) {
        s.deleteForward();
    } else if (digit >= 0) {
        s.typeDigit(QChar(u'0' + digit), maxLength());
    } else if (plain && key == Qt::Key_Minus) {
        s.deleteSelection();
        // Minus on a lone "0" clears the text instead of making "-0".
        if (s.text == QLatin1String("0")) {
            s.text.clear();
            s.caret = 0;
        } else if (s.text.size() < maxLength() && s.caret == 0 && !s.text.startsWith(u'-')) {
            s.text.prepend(u'-');
            s.caret = 1;
        }
    } else if (plain && (key == Qt::Key_Period || key == Qt::Key_Comma)) {
        // This returns before the selection is deleted, so a refused separator leaves the text
        // untouched.
        if (maskaDecimals(maska_) == 0) return;
        s.deleteSelection();
        if (s.text.contains(u'.') || s.text.size() >= maxLength()) {
            // the separator is ignored, the deleted selection stays deleted
        } else {
            s.text.insert(s.caret, u'.');
            ++s.caret;
        }
    } else {
        return;  // every other key changes nothing
    }
    if (MaskaAccepts(maska_, s.text)) s.applyTo(this);
}

}  // namespace orvelin
