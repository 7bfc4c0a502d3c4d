// TDateEdit: the one date edit of the program. It takes a date typed with or
// without separators ("01.06.2025", "1.6.2025", "01062025"), shows it as
// dd.MM.yyyy, refuses an impossible one with the "Problema !" balloon and, for an
// optional date, has an empty state: the null date, never today or 30.12.1899.
#pragma once

#include <QDate>
#include <QLineEdit>
#include <QString>

namespace orvelin {

// What a typed date text means: the date, or why it is refused.
struct DateText {
    QDate date;       // null when the text is empty or refused
    bool empty = false;
    QString problem;  // the balloon's text; empty when the text is a date (or empty)
};

// The years a typed date may have: four digits, so a two-digit year never lands
// in the wrong century.
constexpr int kFirstDateYear = 1800;
constexpr int kLastDateYear = 2999;

// Reads a typed date: day, month and four-digit year separated by ".", "/", "-"
// or ",", or the eight digits ddMMyyyy; blanks around it are ignored.
DateText ParseDateText(const QString& text);

class TDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);

    // The date shown; null when the edit is empty or its text is not a date.
    QDate date() const;
    // Shows the date as dd.MM.yyyy; a null date empties the edit.
    void setDate(const QDate& date);

    // An empty edit counts as a date (the optional dates); default false.
    bool AcceptGol() const { return acceptGol_; }
    void setAcceptGol(bool on) { acceptGol_ = on; }

    // The text is a date, or it is empty and AcceptGol is true.
    bool Corect() const;
    // Corect; otherwise focuses the edit, shows the balloon with the reason and
    // returns false. A date is shown again as dd.MM.yyyy.
    bool Verifica();

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    QString problemOf(const DateText& parsed) const;

    bool acceptGol_ = false;
};

}  // namespace orvelin
