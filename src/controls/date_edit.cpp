/*
 * Turns typed text into a date and back. ParseDateText does all the reading, and date, Corect,
 * Verifica and the focus-out handler each parse the current text again instead of keeping a parsed
 * value. A refusal carries the Romanian balloon text that ShowProblem displays; AcceptGol only
 * decides whether an empty text is a problem.
 */
#include "controls/date_edit.h"

#include "core/ui_seam.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace orvelin {

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kNoDate = QStringLiteral("Scrieti data!");
const QString kBadDate = QStringLiteral("Data incorecta!");
const QString kShortYear = QStringLiteral("Scrieti anul cu patru cifre!");

// Built from the two constants, so the message follows any change to the allowed years.
QString yearRangeProblem() {
    return QStringLiteral("Anul trebuie sa fie intre %1 si %2!").arg(kFirstDateYear).arg(kLastDateYear);
}

// Only the problem is set: the date stays null and empty stays false.
DateText refused(const QString& problem) {
    DateText r;
    r.problem = problem;
    return r;
}

}  // namespace

DateText ParseDateText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        DateText r;
        r.empty = true;
        return r;
    }
    QString day, month, year;
    // Static, so each pattern is compiled once; the two separators may differ, so "1/6-2025" reads
    // as day 1, month 6, year 2025.
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,2})[./,-](\\d{1,2})[./,-](\\d+)$"));
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (const auto m = separated.match(t); m.hasMatch()) {
        day = m.captured(1);
        month = m.captured(2);
        year = m.captured(3);
    } else if (digits.match(t).hasMatch() && (t.size() == 8 || t.size() == 6)) {
        // Six or eight digits are split as dd, MM and the rest; six digits leave a two-digit year,
        // so "010625" gives year "25" and is refused just below.
        day = t.mid(0, 2);
        month = t.mid(2, 2);
        year = t.mid(4);
    } else {
        return refused(kBadDate);
    }
    // Any year length other than four is refused before the range check: "1.6.20251" has a
    // five-digit year.
    if (year.size() != 4) return refused(kShortYear);
    const int y = year.toInt();
    if (y < kFirstDateYear || y > kLastDateYear) return refused(yearRangeProblem());
    // QDate is invalid for 31.02 or month 0, so isValid catches days and months out of range,
    // including "00".
    const QDate date(y, month.toInt(), day.toInt());
    if (!date.isValid()) return refused(kBadDate);
    DateText r;
    r.date = date;
    return r;
}

TDateEdit::TDateEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(10);
    setPlaceholderText(QStringLiteral("zz.ll.aaaa"));
    // Digits and separators only, however they arrive (typed, pasted, dropped).
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9./,-]*")), this));
}

QDate TDateEdit::date() const { return ParseDateText(text()).date; }

void TDateEdit::setDate(const QDate& date) { setText(date.isValid() ? date.toString(kDateFormat) : QString()); }

QString TDateEdit::problemOf(const DateText& parsed) const {
    // For an empty text the answer depends only on AcceptGol; for any other text it is the parse's
    // own problem.
    if (parsed.empty) return acceptGol_ ? QString() : kNoDate;
    return parsed.problem;
}

bool TDateEdit::Corect() const { return problemOf(ParseDateText(text())).isEmpty(); }

bool TDateEdit::Verifica() {
    const DateText parsed = ParseDateText(text());
    const QString problem = problemOf(parsed);
    if (problem.isEmpty()) {
        // Rewrites the text in full form, so "1.6.2025" becomes "01.06.2025"; an accepted empty
        // text stays empty because a null date clears the edit.
        setDate(parsed.date);
        return true;
    }
    setFocus();
    ShowProblem(problem, this);
    return false;
}

// Leaving the edit shows a date in its full form at once, and says at once why a
// typed text is not one; an empty edit is left to the dialog's own checks.
void TDateEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    const DateText parsed = ParseDateText(text());
    if (parsed.date.isValid()) {
        setDate(parsed.date);
        return;
    }
    // Focus lost because another window became active or a popup opened does not count as leaving
    // the edit, so no balloon is shown then.
    const bool clerkLeft = e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
    if (!parsed.empty && clerkLeft) ShowProblem(parsed.problem, this);
}

}  // namespace orvelin
