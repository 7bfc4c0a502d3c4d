#include "registers/common/gui/window_parts.h"

#include "core/gui/contor.h"
#include "core/gui/widgets_helpers.h"
#include "core/ui_seam.h"
#include "documents/rtf_replace.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace orvelin::registers {

namespace {

// A combo box as a screen reader meets it: its label's name, its current text as
// its value; its line edit stays its child.
class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}
    QString text(QAccessible::Text t) const override {
        const auto* combo = static_cast<const QComboBox*>(object());
        if (t == QAccessible::Name) return combo->accessibleName();
        if (t == QAccessible::Value) return combo->currentText();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* namedComboFactory(const QString& className, QObject* object) {
    // Asked with the object's own class first, before the platform's factory is
    // asked with "QComboBox".
    if (className != QLatin1String(LabelledComboBox::staticMetaObject.className())) return nullptr;
    return new NamedComboBox(static_cast<QComboBox*>(object));
}

}  // namespace

void NameCombosByTheirLabels() {
    static const bool installed = [] {
        QAccessible::installFactory(namedComboFactory);
        return true;
    }();
    (void)installed;
}

bool ShowPaper(const Paper& paper) {
    if (!paper.ok()) {
        Mesaj(paper.title, paper.message, mbOK, mkError);
        return false;
    }
    if (!paper.handedOn && !paper.file.isEmpty()) OpenFinishedFile(paper.file);
    if (!paper.note.isEmpty()) Mesaj(paper.title, paper.note, mbOK, mkInformation);
    return true;
}

QString ReportTemplate(const QString& title, const QString& file) {
    const Paper found = FindTemplate(title, file);
    if (!found.ok()) {
        Mesaj(found.title, found.message, mbOK, mkError);
        return {};
    }
    return found.file;
}

bool FillList(const QString& title, const QString& file, const std::vector<std::pair<QString, QString>>& markers,
              const dbase::Rows& rows) {
    return ShowPaper(WriteRowsList(title, file, markers, rows));
}

ProgressScope::ProgressScope(const QString& text, int maximum) {
    TContor& progress = Contor();
    progress.Descr->setText(text);
    progress.Bar->setMaximum(std::max(1, maximum));
    progress.ShowProgress();
}

ProgressScope::~ProgressScope() { Contor().HideProgress(); }

void ProgressScope::step() { Contor().StepProgress(); }

void ProgressScope::say(const QString& text) { Contor().Descr->setText(text); }

std::function<void(int, int)> ProgressScope::follower() {
    return [this](int done, int total) {
        Contor().Bar->setMaximum(std::max(1, total));
        if (done > 0) step();
    };
}

DisabledWhile::DisabledWhile(QWidget* control) : control_(control) {
    if (control_) control_->setEnabled(false);
}

DisabledWhile::~DisabledWhile() {
    if (control_) control_->setEnabled(true);
}

QPushButton* CommandButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
    QPushButton* b = MakeButton(parent, name, caption);
    if (hint) b->setToolTip(QString::fromUtf8(hint));
    return b;
}

namespace {

QLabel* SetUpDetails(QLabel* l, const char* name) {
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    l->setWordWrap(true);
    return l;
}

// A label whose room comes from its lines, never from laying its text out: the text
// changes at every move in the grid, and a wrapped text asked for its sizes at each
// change made the whole window lay its text out again (most of a move's time). The
// room is as many lines as its text has ever had ("<br>" apart; at least `lines`), so
// the window does not jump from act to act; only painting lays the text out.
class RoomLabel : public QLabel {
public:
    RoomLabel(QWidget* parent, int lines) : QLabel(parent), lines_(lines) {}
    QSize sizeHint() const override {
        lines_ = std::max<int>(lines_, int(text().count(QLatin1String("<br>"))) + 1);
        const QMargins m = contentsMargins();
        return {0, lines_ * fontMetrics().lineSpacing() + m.top() + m.bottom() + 2 * margin()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return false; }
    int heightForWidth(int) const override { return -1; }

private:
    mutable int lines_;
};

}  // namespace

QLabel* DetailsLabel(QWidget* parent, const char* name) { return SetUpDetails(new QLabel(parent), name); }

QLabel* DetailsPanel(QWidget* parent, const char* name) {
    QLabel* l = SetUpDetails(new RoomLabel(parent, 1), name);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}

QLabel* DetailsLine(QWidget* parent, const char* name, int lines) {
    QLabel* l = SetUpDetails(new RoomLabel(parent, lines), name);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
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
