#include "registers/common/gui/window_parts.h"

#include "core/gui/widgets_helpers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelin::registers {

QPushButton* CommandButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
    QPushButton* b = MakeButton(parent, name, caption);
    if (hint) b->setToolTip(QString::fromUtf8(hint));
    return b;
}

QLabel* DetailsLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    l->setWordWrap(true);
    return l;
}

QGroupBox* TitledBox(QWidget* parent, const QString& title, QWidget* content) {
    auto* box = new QGroupBox(title, parent);
    (new QVBoxLayout(box))->addWidget(content);
    return box;
}

QString DetailLine(const char* caption, const QString& value) {
    return QStringLiteral("<b>%1</b> %2").arg(QString::fromUtf8(caption), value.toHtmlEscaped());
}

QLineEdit* CriterionEdit(QWidget* parent, QGridLayout* grid, int& row, const char* name, const char* caption, int width,
                         bool numeric) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (numeric) {
        SetNumericStyle(e);
        e->setMaxLength(width);
    } else {
        SetUpperCase(e, width);
    }
    grid->addWidget(BindLabel(new QLabel(QString::fromUtf8(caption), parent), e), row, 0);
    grid->addWidget(e, row++, 1);
    return e;
}

EditorForm::EditorForm(QGroupBox* box, int pairs)
    : grid_(new QGridLayout(box)), title_(box->title().trimmed()), pairs_(pairs) {
    for (int i = 0; i < pairs; ++i) grid_->setColumnStretch(i * 2 + 1, 1);
}

void EditorForm::place(QWidget* w, QLabel* label, int span) {
    if (col_ > 0 && col_ + span > pairs_) next();
    grid_->addWidget(label, row_, col_ * 2);
    grid_->addWidget(w, row_, col_ * 2 + 1, 1, span * 2 - 1);
    col_ += span;
    if (col_ >= pairs_) next();
}

}  // namespace orvelin::registers
