/*
 * A modal dialog that edits one statistics bulletin of the kind it was made for. The constructor
 * builds one control per entry of EditorControls(kind), grouped in boxes inside a scroll area.
 * Editeaza reads the bulletin, refills the choice lists, loads state_ through LoadEditor and runs
 * the dialog, returning whether it was saved. A change to a code, list, choice or check control
 * goes through changed, which reads every control into state_, lets ControlChanged adjust it, and
 * writes it back. Memoreaza checks state_ with CheckEditor before SaveEditor stores it.
 */
#include "statistics/gui/bulletin_editor.h"

#include "statistics/bulletins.h"

#include "controls/date_edit.h"
#include "core/gui/widgets_helpers.h"
#include "core/services.h"
#include "core/ui_seam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvelin::statistics {

namespace {

// Each kind gets its own object name, picked by ForKind in the order live birth, stillbirth,
// marriage, death.
QString objectNameOf(Kind kind) {
    static const QString live = QStringLiteral("TStatNasVF"), still = QStringLiteral("TStatNasMF"),
                         marriage = QStringLiteral("TStatCasF"), death = QStringLiteral("TStatDecesF");
    return ForKind(kind, live, still, marriage, death);
}

// Causes are written as the doctor wrote them; places in capitals, as on the acts.
bool isCause(const QString& name) { return name.startsWith(QLatin1String("Cauza")); }

}  // namespace

// The controls are built once here, so Editeaza can only fill them.
BulletinEditor::BulletinEditor(Kind kind, QWidget* parent) : QDialog(parent), kind_(kind) {
    setObjectName(objectNameOf(kind));
    setWindowTitle(Info(kind).editorCaption);
    build();
}

// Builds the widget for one spec and returns it. Code, List, Choice and Check controls call
// changed when edited. Text and Date controls do not, so their values reach state_ only when
// another control changes or on save.
QWidget* BulletinEditor::makeControl(const ControlSpec& spec) {
    QWidget* w = nullptr;
    switch (spec.type) {
    case ControlType::Show: {
        // The act's values: readable and selectable, on the window's colour, so the
        // clerk sees at once what cannot be changed here.
        auto* e = new QLineEdit(this);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        e->setPalette(p);
        w = e;
        break;
    }
    case ControlType::Code: {
        auto* e = new QLineEdit(this);
        e->setMaxLength(spec.width);
        SetNumericStyle(e);
        // The box is sized to the field width plus three digits and 12 pixels. For a width of 3
        // that is six zero-digit advances plus 12.
        e->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * (spec.width + 3) + 12);
        connect(e, &QLineEdit::editingFinished, this, [this, n = spec.name] { changed(n); });
        w = e;
        break;
    }
    case ControlType::Text: {
        auto* e = new QLineEdit(this);
        SetUpperCase(e, spec.width);
        w = e;
        break;
    }
    case ControlType::List: {
        auto* c = new QComboBox(this);
        c->addItems(spec.answers);
        connect(c, &QComboBox::currentIndexChanged, this, [this, n = spec.name] { changed(n); });
        w = c;
        break;
    }
    case ControlType::Choice: {
        auto* c = new QComboBox(this);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        // Causes keep the doctor's case and are only length-limited, while other choices are
        // forced to capitals.
        if (isCause(spec.name)) c->lineEdit()->setMaxLength(spec.width);
        else SetUpperCase(c->lineEdit(), spec.width);
        // A choice reports both an entry picked from the list and text typed into its line.
        connect(c, &QComboBox::activated, this, [this, n = spec.name] { changed(n); });
        connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this, n = spec.name] { changed(n); });
        w = c;
        break;
    }
    case ControlType::Check: {
        auto* c = new QCheckBox(spec.caption, this);
        c->setAccessibleName(spec.group + QStringLiteral(": ") + spec.caption);
        connect(c, &QCheckBox::toggled, this, [this, n = spec.name] { changed(n); });
        w = c;
        break;
    }
    case ControlType::Date: {
        auto* d = new TDateEdit(this);
        d->setAcceptGol(true);
        w = d;
        break;
    }
    }
    // The spec name also keys controls_, which is how a problem's control is found for focusing.
    w->setObjectName(spec.name);
    return w;
}

// Lays out a four-column grid per group box, with a label and its control in each of two pairs. A
// new box opens whenever the group differs from the previous spec, so a group split across the
// list would get two boxes with the same title.
void BulletinEditor::build() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    QGroupBox* box = nullptr;
    QGridLayout* grid = nullptr;
    int row = 0, col = 0;
    constexpr int kPairs = 2;
    for (const ControlSpec& spec : EditorControls(kind_)) {
        if (!box || box->title() != spec.group) {
            box = new QGroupBox(spec.group, content);
            grid = new QGridLayout(box);
            column->addWidget(box);
            row = col = 0;
        }
        QWidget* w = makeControl(spec);
        controls_.insert(spec.name, w);
        // Long texts and choices take a whole row.
        const bool wide = (spec.type == ControlType::Choice && spec.width > 32) || spec.name == QLatin1String("CNumeP") ||
                          spec.name.endsWith(QLatin1String("NUMEP")) || spec.name == QLatin1String("NumeP");
        // A wide control never shares a row. If the row is half used, it starts a new one, spans
        // columns 1 to 3, and then col = kPairs forces the next control onto a fresh row.
        if (wide && col > 0) {
            ++row;
            col = 0;
        }
        // A check box has no separate label, since its caption is its own text. It sits in the
        // control column.
        if (spec.type == ControlType::Check) {
            grid->addWidget(w, row, col * 2 + 1);
        } else {
            auto* label = new QLabel(spec.caption, box);
            BindLabel(label, w, spec.group + QStringLiteral(": ") + spec.caption);
            grid->addWidget(label, row, col * 2);
            grid->addWidget(w, row, col * 2 + 1, 1, wide ? kPairs * 2 - 1 : 1);
        }
        col = wide ? kPairs : col + 1;
        if (col >= kPairs) {
            ++row;
            col = 0;
        }
    }
    column->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);

    MemoBut = MakeButton(this, "MemoBut", "&Memoreaza");
    CancelBut = MakeButton(this, "CancelBut", "&Renunt");
    connect(MemoBut, &QPushButton::clicked, this, &BulletinEditor::MemoButClick);
    connect(CancelBut, &QPushButton::clicked, this, &QDialog::reject);
    auto* page = new QVBoxLayout(this);
    page->addWidget(MakeDialogHeader(this, Info(kind_).editorCaption, 1.2));
    page->addWidget(scroll, 1);
    page->addLayout(ButtonRow({MemoBut, CancelBut}));
    resize(900, 700);
}

// Copies every editable control into state_. The static_casts rely on makeControl having built the
// widget type that matches spec.type.
void BulletinEditor::readState() {
    for (const ControlSpec& spec : EditorControls(kind_)) {
        QWidget* w = controls_.value(spec.name);
        switch (spec.type) {
        case ControlType::Show: break;  // the act's values stay as loaded
        case ControlType::Code:
        case ControlType::Text: state_.setText(spec.name, static_cast<QLineEdit*>(w)->text()); break;
        case ControlType::List: state_.setIndex(spec.name, static_cast<QComboBox*>(w)->currentIndex()); break;
        case ControlType::Choice: state_.setText(spec.name, static_cast<QComboBox*>(w)->currentText()); break;
        case ControlType::Check: state_.setChecked(spec.name, static_cast<QCheckBox*>(w)->isChecked()); break;
        case ControlType::Date: state_.setDate(spec.name, static_cast<TDateEdit*>(w)->date()); break;
        }
    }
}

// Writes state_ back into the controls and applies its enabled flags. The showing_ flag makes
// changed ignore the signals these setters emit, so there is no recursion.
void BulletinEditor::showState() {
    showing_ = true;
    for (const ControlSpec& spec : EditorControls(kind_)) {
        QWidget* w = controls_.value(spec.name);
        switch (spec.type) {
        case ControlType::Show:
        case ControlType::Code:
        case ControlType::Text: {
            auto* e = static_cast<QLineEdit*>(w);
            // Text is set only when it differs, leaving an unchanged box and its cursor alone.
            if (e->text() != state_.text(spec.name)) e->setText(state_.text(spec.name));
            break;
        }
        case ControlType::List: static_cast<QComboBox*>(w)->setCurrentIndex(state_.index(spec.name)); break;
        case ControlType::Choice: {
            auto* c = static_cast<QComboBox*>(w);
            if (c->currentText() != state_.text(spec.name)) c->setEditText(state_.text(spec.name));
            break;
        }
        case ControlType::Check: static_cast<QCheckBox*>(w)->setChecked(state_.checked(spec.name)); break;
        case ControlType::Date: static_cast<TDateEdit*>(w)->setDate(state_.date(spec.name)); break;
        }
        w->setEnabled(state_.enabled(spec.name));
    }
    showing_ = false;
}

// Each change runs the whole cycle, so ControlChanged always sees every control's current value
// together with the name of the one that changed.
void BulletinEditor::changed(const QString& name) {
    if (showing_) return;
    readState();
    ControlChanged(kind_, state_, name, lists_);
    showState();
}

// Returns false at once if the bulletin is gone. Otherwise it returns saved_, which only
// MemoButClick sets to true.
bool BulletinEditor::Editeaza(qint64 idext) {
    saved_ = false;
    const std::optional<Row> bulletin = ReadBulletin(kind_, idext);
    if (!bulletin) {
        Mesaj(Info(kind_).editorCaption, QStringLiteral("\rBuletinul nu mai exista: a fost sters de pe alt calculator."),
              mbOK, mkError);
        return false;
    }
    idext_ = idext;
    // The lists are built afresh at every opening, the change handlers quiet meanwhile.
    showing_ = true;
    lists_ = PrepareLists(kind_);
    for (const ControlSpec& spec : EditorControls(kind_)) {
        if (spec.type != ControlType::Choice) continue;
        auto* c = static_cast<QComboBox*>(controls_.value(spec.name));
        c->clear();
        const auto it = lists_.items.find(spec.name);
        if (it != lists_.items.end()) c->addItems(it->second);
    }
    showing_ = false;
    state_ = LoadEditor(kind_, *bulletin, Today());
    showState();
    // Focus goes to the first enabled control that can be typed into; shown values and checks are
    // skipped.
    for (const ControlSpec& spec : EditorControls(kind_)) {
        QWidget* w = controls_.value(spec.name);
        if (spec.type != ControlType::Show && spec.type != ControlType::Check && w->isEnabled()) {
            w->setFocus();
            break;
        }
    }
    // Blocks until MemoButClick accepts, or the dialog is rejected.
    ui().execDialog(this);
    return saved_;
}

// On a problem, the dialog stays open with focus on the offending control. If SaveEditor finds the
// bulletin deleted, the dialog is rejected. A thrown error is shown and the dialog stays open,
// with saved_ still false.
void BulletinEditor::MemoButClick() {
    readState();
    const std::optional<EditorProblem> problem = CheckEditor(kind_, state_, Today());
    // state_ is shown again so the controls match what was checked before any problem is reported.
    showState();
    if (problem) {
        QWidget* w = controls_.value(problem->control);
        if (w) w->setFocus();
        ShowProblem(problem->text, w);
        return;
    }
    try {
        if (!SaveEditor(kind_, idext_, state_)) {
            Mesaj(Info(kind_).editorCaption,
                  QStringLiteral("\rBuletinul nu mai exista: a fost sters de pe alt calculator."), mbOK, mkError);
            reject();
            return;
        }
    } catch (const std::exception& e) {
        Mesaj(QStringLiteral("Eroare"), QString::fromUtf8(e.what()), mbOK, mkError);
        return;
    }
    saved_ = true;
    accept();
}

void BulletinEditor::keyPressEvent(QKeyEvent* e) {
    // Enter moves on to the next box, as in every editor of the office.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !qobject_cast<QPushButton*>(focusWidget())) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace orvelin::statistics
