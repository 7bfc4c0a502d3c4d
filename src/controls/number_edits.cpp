/*
 * Implements right-aligned number edits that start at "0". Each key goes through typeChar, which
 * checks sign, separator, leading zeros and the digit mask in copies of the text before letting
 * QLineEdit insert or erase. A refused key beeps through ControlBeep. The limits come from
 * limitInt, limitZec and deletesSelectionFirst; TNumeric reads the first two from its mask.
 */
#include "controls/number_edits.h"

#include "controls/beep.h"
#include "controls/edit_keys.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <cmath>
#include <cstdlib>

namespace orvelin {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isNonZeroDigit(QChar c) { return c >= u'1' && c <= u'9'; }

}  // namespace

TNumberEditBase::TNumberEditBase(int maxLength, QWidget* parent) : QLineEdit(parent) {
    setMaxLength(maxLength);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    editkeys::GuardTextInput(this);
    setText(QStringLiteral("0"));
}

// Reads a half-typed number: ".5" gives 0.5, "-.5" gives -0.5 and "12." gives 12; a text that
// still fails to parse, such as "-", gives 0.
double TNumberEditBase::Value() const {
    QString t = text();
    if (t.startsWith(u'.'))
        t.prepend(u'0');
    else if (t.startsWith(QLatin1String("-.")))
        t.insert(1, u'0');
    if (t.endsWith(u'.')) t.chop(1);
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

bool TNumberEditBase::MaskTest(int maskInt, int maskZec, const QString& text) {
    // Only a sign is skipped, so two leading zeros always fail. Both limits zero means no length
    // limit. The integer part may have |maskInt| digits and the decimals maskZec.
    if (text.isEmpty()) return true;
    const QString t = text.startsWith(u'-') ? text.mid(1) : text;
    if (t.startsWith(QLatin1String("00"))) return false;
    if (maskInt == 0 && maskZec == 0) return true;
    // Worked: maskInt 3 and maskZec 2 on "123.45" give p 4, 4 <= 4 and 6 - 4 = 2 <= 2, so it is
    // accepted; "1234" has no separator and 4 > 3, so it is refused.
    const int p = int(t.indexOf(u'.')) + 1;  // counted from 1; 0 without separator
    if (p > 0) return p <= std::abs(maskInt) + 1 && t.size() - p <= maskZec;
    return t.size() <= std::abs(maskInt);
}

void TNumberEditBase::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Delete) {  // Backspace is the only erasing key
        e->accept();
        return;
    }
    if (editkeys::isStandardKey(e)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    QChar ch;
    if (e->key() == Qt::Key_Backspace)
        ch = u'\b';
    else if ((e->modifiers() & Qt::KeypadModifier) && (e->key() == Qt::Key_Period || e->key() == Qt::Key_Comma))
        ch = u'.';  // the numeric-pad decimal key, whatever the keyboard layout writes
    else if (!e->text().isEmpty())
        ch = e->text().front();
    else {
        e->ignore();  // not a character: function keys, modifiers alone
        return;
    }
    // Accepted even when refused, so the key never reaches the form or the base edit; a refusal is
    // only heard.
    e->accept();
    if (!typeChar(ch)) ControlBeep();
}

bool TNumberEditBase::typeChar(QChar ch) {
    const bool digit = isDigit(ch);
    const bool minus = ch == u'-';
    const bool sep = ch == u'.';
    const bool back = ch == u'\b';
    if (!digit && !minus && !sep && !back) return false;

    // When the subclass deletes selections first, that happens before any check. Otherwise only
    // Backspace over the whole text acts here, resetting it to "0" with a beep. Other keys go on
    // and replace the selection through insert.
    if (hasSelectedText()) {
        if (deletesSelectionFirst()) {
            del();
        } else if (back && selectedText() == text()) {
            setText(QStringLiteral("0"));
            setCursorPosition(1);
            return false;
        }
    }
    QString t = text();
    const int caret = cursorPosition();

    if (sep && deletesSelectionFirst() && limitZec() == 0) return false;
    // At most one separator and one minus sign, counted in the text after any selection was
    // deleted.
    if ((sep || minus) && t.contains(ch)) return false;
    // A positive limitInt forbids negatives; MaskTest uses |maskInt|, so a negative mask allows
    // the sign with the same digit count.
    if (minus && limitInt() > 0) return false;

    // The minus only goes at the start; typed at caret 1 after a leading 0, it replaces the whole
    // text with "-".
    if (minus && caret != 0) {
        if (caret == 1 && t.startsWith(u'0')) {
            setText(QStringLiteral("-"));
            setCursorPosition(1);
            return true;
        }
        return false;
    }
    // "0" counts as empty: a digit or a minus sign replaces it, so typing 7 gives "7".
    if (t == QLatin1String("0") && (digit || minus)) {
        setText(QString(ch));
        setCursorPosition(1);
        return true;
    }
    if (caret == 0 && t.contains(u'-')) return false;  // nothing goes before the minus sign
    // No leading zero: a 0 before "5", or between "-" and "5", is refused.
    if (ch == u'0') {  // no leading zeros
        if (caret == 0 && !t.isEmpty() && isNonZeroDigit(t[0])) return false;
        if (caret == 1 && t.size() > 1 && t[0] == u'-' && isNonZeroDigit(t[1])) return false;
    }
    // The digit is tried in a copy first: with limitInt 2, the caret at 2 in "12" would give
    // "123", which MaskTest refuses.
    if (digit && !MaskTest(limitInt(), limitZec(), QString(t).insert(caret, ch))) return false;
    // The erase is tried in a copy too: with limitInt 2, Backspace after the dot in "12.34" would
    // give "1234", which is refused.
    if (back && caret > 0) {
        if (!MaskTest(limitInt(), limitZec(), QString(t).remove(caret - 1, 1))) return false;
        if (t.size() == 1 && caret == 1) {
            setText(QStringLiteral("0"));
            setCursorPosition(1);
            return false;  // the text stays "0", with the beep
        }
    }

    // What the standard edit does with the key.
    if (back) {
        backspace();
        return true;
    }
    // Checked here so that a full edit beeps; with a selection, insert replaces it and the text
    // cannot grow.
    if (!hasSelectedText() && text().size() >= maxLength()) return false;  // the edit is full
    insert(QString(ch));
    return true;
}

void TNumberEditBase::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    selectAll();  // the first key typed replaces the whole text
}

TNumericF::TNumericF(QWidget* parent) : TNumberEditBase(10, parent) {}

TNumeric::TNumeric(QWidget* parent) : TNumberEditBase(16, parent) {}

// The mask's integer part is the integer limit: mask 5.2 gives 5, and -5.2 gives -5.
int TNumeric::limitInt() const { return int(std::trunc(mask_)); }

// The decimal limit is the mask's fraction digits read as a number, to four places with trailing
// zeros dropped: 5.2 gives "2000", then "2", so 2; mask 5 gives an empty string and 0.
int TNumeric::limitZec() const {
    QString s = QString::number(std::fabs(mask_), 'f', 4);
    s = s.mid(s.indexOf(u'.') + 1);
    while (s.endsWith(u'0')) s.chop(1);
    return s.toInt();
}

}  // namespace orvelin
