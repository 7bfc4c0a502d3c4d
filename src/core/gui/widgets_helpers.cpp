/*
 * Form helpers shared by the windows. RequireEdit, RequireCombo and RequireText tidy text with
 * CleanText and report an empty value through ShowProblem; they return true when the value is
 * empty, which tells the caller to stop. FillCombosDistinct loads combos with the distinct values
 * of table columns, in the order of the ListKey comparison. The remaining functions set up
 * validators, widths, label buddies, buttons and button rows.
 */
#include "core/gui/widgets_helpers.h"

#include "core/ui_seam.h"
#include "core/workspace.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QValidator>

#include "dbase/romanian.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvelin {

namespace {

bool isPlainName(const QString& name) {
    // Only plain identifiers are placed into the SQL text; values go in as bound parameters.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// Turns whatever is typed into capitals; the cursor stays where it was.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        // Never rejects input; it only converts it to capitals in place, which is why validate
        // always returns Acceptable.
        input = input.toUpper();
        return Acceptable;
    }
    void fixup(QString& input) const override { input = input.toUpper(); }
};

}  // namespace

bool RequireEdit(QLineEdit* edit, const QString& message) {
    const QString cleaned = CleanText(edit->text());
    // The field is written back only when cleaning actually changed its text.
    if (cleaned != edit->text()) edit->setText(cleaned);
    if (!cleaned.isEmpty()) return false;
    edit->setFocus();
    ShowProblem(message, edit);
    return true;
}

bool RequireCombo(QComboBox* combo, const QString& message) {
    const QString cleaned = CleanText(combo->currentText());
    if (cleaned != combo->currentText()) {
        if (combo->isEditable())
            combo->setEditText(cleaned);
        else
            combo->setCurrentIndex(combo->findText(cleaned, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    if (!cleaned.isEmpty()) return false;
    combo->setFocus();
    ShowProblem(message, combo);
    return true;
}

bool RequireText(const QString& text, QWidget* control, const QString& message) {
    // Checks a bare value: nothing is tidied and the focus is not moved.
    if (!CleanText(text).isEmpty()) return false;
    ShowProblem(message, control);
    return true;
}

namespace {

// A value in the order of "ORDER BY" over the tables: NULL, then numbers, then text
// in the Romanian order (which tells every two different texts apart, so equal keys
// are the values DISTINCT keeps once).
struct ListKey {
    // Rank 0 is NULL or any other type, 1 is a number, and 2 is text.
    int rank = 0;
    double number = 0;
    std::string text;
    bool operator<(const ListKey& o) const {
        if (rank != o.rank) return rank < o.rank;
        // Integers and reals are compared as doubles, so 3 and 3.0 are one key. All rank-0 keys
        // are equal to each other.
        if (rank == 1) return number < o.number;
        return rank == 2 && dbase::compareRomanian(text, o.text) < 0;
    }
};

ListKey listKey(const dbase::Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return {1, double(*i), {}};
    if (const auto* r = std::get_if<double>(&v)) return {1, *r, {}};
    if (const auto* t = std::get_if<std::string>(&v)) return {2, 0, *t};
    return {};
}

}  // namespace

// One query reads every listed field. For each column, a map ordered by ListKey keeps one text per
// distinct value, and values that are blank after trimming are skipped. Items are appended to what
// the combo already holds.
void FillCombosDistinct(const QString& table, const Filter& condition, const std::vector<ComboField>& lists) {
    if (lists.empty()) return;
    QStringList fields;
    for (const ComboField& l : lists) fields << l.field;
    if (!isPlainName(table) || !std::all_of(fields.begin(), fields.end(), isPlainName))
        throw std::invalid_argument("FillCombosDistinct: not a table or field name");
    const QString sql = "SELECT " + fields.join(QStringLiteral(", ")) + " FROM " + table + " " + condition.where();
    std::vector<std::map<ListKey, QString>> values(lists.size());
    dbase::Statement st = db().prepare(sql.toStdString());
    st.bindAll(condition.params());
    while (st.next()) {
        for (size_t c = 0; c < lists.size(); ++c) {
            const dbase::Value v = st.value(int(c));
            const QString text = TextOf(v);
            // try_emplace keeps the first text seen. For example, 5 read as an integer followed by
            // 5.0 as a real adds only "the text of 5".
            if (!text.trimmed().isEmpty()) values[c].try_emplace(listKey(v), text);
        }
    }
    for (size_t c = 0; c < lists.size(); ++c) {
        QStringList items;
        for (const auto& [key, text] : values[c]) items << text;
        lists[c].combo->addItems(items);
        // Index 0 is selected whenever the combo has items, even if that item was there before the
        // call.
        if (lists[c].combo->count() > 0) lists[c].combo->setCurrentIndex(0);
    }
}

void FillComboDistinct(QComboBox* combo, const QString& table, const Filter& condition, const QString& field) {
    FillCombosDistinct(table, condition, {{combo, field}});
}

void SelectComboItem(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // When the text is not found, the index is -1, which clears the selection, and an editable
    // combo's text is emptied.
    combo->setCurrentIndex(index);
    if (combo->isEditable()) combo->setEditText(index >= 0 ? text : QString());
}

void SetNumericStyle(QLineEdit* edit) {
    // Accepts digits only; an empty field is still valid.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void SetUpperCase(QLineEdit* edit, int maxLength) {
    edit->setValidator(new UpperCaseValidator(edit));
    // A maxLength of 0 or less leaves the edit's own limit in place.
    if (maxLength > 0) edit->setMaxLength(maxLength);
}

void FitToChars(QWidget* input, int chars) {
    const int capitals = input->fontMetrics().horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // Takes the average width of a capital letter times the number of characters, plus 40 px for a
    // combo or 16 px for an edit. Example: an alphabet 260 px wide and 10 characters give 100 + 16
    // = 116.
    input->setMinimumWidth(capitals * chars / 26 + (qobject_cast<QComboBox*>(input) ? 40 : 16));
}

QLabel* BindLabel(QLabel* label, QWidget* input, const QString& name) {
    label->setBuddy(input);
    QString caption = label->text();
    // "&&" is a literal ampersand: it is set aside as \x01, the mnemonic '&' characters are
    // removed, then it is restored. So "&Numele" becomes "Numele" and "A && B" becomes "A & B".
    caption.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(u'&').replace(u'\x01', u'&');
    input->setAccessibleName(name.isEmpty() ? caption.trimmed() : name);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QLatin1String(name));
    // Not auto-default, so pressing Enter in a field does not press this button.
    b->setAutoDefault(false);
    return b;
}

QLabel* MakeDialogHeader(QWidget* parent, const QString& text, double scale) {
    auto* header = new QLabel(text, parent);
    header->setObjectName("Header");
    QFont font = header->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * scale);
    header->setFont(font);
    header->setAlignment(Qt::AlignCenter);
    return header;
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    // The leading stretch pushes the buttons to the right edge.
    row->addStretch(1);
    for (QPushButton* b : buttons) row->addWidget(b);
    return row;
}

}  // namespace orvelin
