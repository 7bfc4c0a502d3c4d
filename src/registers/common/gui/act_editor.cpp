/*
 * Builds the act editor dialog that each register fills with its own form. The constructor makes
 * the title, the save and cancel buttons and the scan panel. The form's control makers record each
 * control in controls_ under its field name, which record() and load() use to turn the
 * description's bindings into an ActRecord and back. Dates kept as three numbers are kept apart in
 * partsControls_. MemoButClick cleans the texts, checks the dates, runs the register's checks and
 * then calls save, and the dialog closes only when the write went through.
 */
#include "registers/common/gui/act_editor.h"

#include "registers/common/gui/window_parts.h"

#include "controls/cnp_edit.h"
#include "controls/date_edit.h"
#include "core/gui/widgets_helpers.h"
#include "core/gui/scan_window.h"
#include "core/ui_seam.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>

namespace orvelin::registers {

ActEditor::ActEditor(const RegisterDescription& description, const RegisterRules& rules, QWidget* parent)
    : QDialog(parent), d_(description), rules_(rules) {
    NameCombosByTheirLabels();
    Titlu = MakeDialogHeader(this, QString(), 1.3);
    MemoBut = MakeButton(this, "MemoBut", "&Memoreaza");
    CancelBut = MakeButton(this, "CancelBut", "&Renunt");
    connect(MemoBut, &QPushButton::clicked, this, [this] { MemoButClick(); });
    connect(CancelBut, &QPushButton::clicked, this, &QDialog::reject);

    ScanPanel = new QGroupBox(QStringLiteral("Scanare"), this);
    ScanPanel->setObjectName(QStringLiteral("ScanPanel"));
    ArataScanB = MakeButton(ScanPanel, "ArataScanB", "Arata");
    ArataScanB->setToolTip(QStringLiteral("Arata Actul scanat."));
    AddScanB = MakeButton(ScanPanel, "AddScanB", "Adauga");
    AddScanB->setToolTip(QStringLiteral("Adauga Actul scanat."));
    DelScanB = MakeButton(ScanPanel, "DelScanB", "Sterge");
    DelScanB->setToolTip(QStringLiteral("Sterge Actul scanat."));
    auto* scanRow = new QHBoxLayout(ScanPanel);
    for (QPushButton* b : {ArataScanB, AddScanB, DelScanB}) scanRow->addWidget(b);
    connect(ArataScanB, &QPushButton::clicked, this, [this] { ShowScan(ScanFile); });
    connect(AddScanB, &QPushButton::clicked, this, [this] {
        // An empty path, from a cancelled pick, leaves the scan chosen before.
        const QString path = PickScanFile();
        if (!path.isEmpty()) ScanFile = path;
        UpdateScanButtons();
    });
    connect(DelScanB, &QPushButton::clicked, this, [this] {
        // Only Da clears the scan; the buttons are updated whatever the answer.
        if (Mesaj(QStringLiteral("Stergere Act scanat"), QStringLiteral("Doriti sa stergeti Actul %1?").arg(ScanFile),
                  mbDa | mbNu, mkConfirmation) == mrYes)
            ScanFile.clear();
        UpdateScanButtons();
    });
    // The buttons start out matching the empty ScanFile of a new dialog, so whoever sets ScanFile
    // later must call UpdateScanButtons again.
    UpdateScanButtons();
}

void ActEditor::UpdateScanButtons() {
    const bool has = !ScanFile.isEmpty();
    ArataScanB->setEnabled(has);
    DelScanB->setEnabled(has);
    AddScanB->setEnabled(!has);
}

// Searches the bindings one by one and throws for a field the description does not bind, so a
// misnamed field fails when its control is made and never yields a control that record() would
// silently skip.
const FieldBinding* ActEditor::binding(const QString& field) const {
    for (const auto& b : d_.bindings)
        if (b.field == field) return &b;
    throw std::logic_error("no binding for field " + field.toStdString());
}

namespace {

// Wide enough to show a value of `chars` characters whole ("SATU MARE", a whole
// personal code), and never narrower than the layout gives it.
void showWhole(QWidget* w, int chars) {
    // The minimum width is the advance of `chars` letters N plus 16 pixels of frame, so 11 gives
    // the width of "NNNNNNNNNNN" plus 16. Being a minimum, it still lets the layout widen the
    // control.
    w->setMinimumWidth(w->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('N'))) + 16);
}

// The characters a text field shows whole: its width, up to a long place name.
constexpr int kShownChars = 11;

// A whole date, dd.MM.yyyy.
void showDate(QWidget* w) { w->setMinimumWidth(w->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16); }

}  // namespace

QLineEdit* ActEditor::textEdit(const QString& field) {
    auto* e = new QLineEdit(this);
    e->setObjectName(field);
    SetUpperCase(e, binding(field)->width);
    // The length limit is the field's whole width, but the shown width is capped: a 30-character
    // field shows 11 characters, a 5-character field shows 5.
    showWhole(e, std::min(binding(field)->width, kShownChars));
    controls_[field] = e;
    return e;
}

QLineEdit* ActEditor::numberEdit(const QString& field) {
    auto* e = new QLineEdit(this);
    e->setObjectName(field);
    SetNumericStyle(e);
    e->setMaxLength(binding(field)->width);
    showWhole(e, std::min(binding(field)->width, 6));
    controls_[field] = e;
    return e;
}

TDateEdit* ActEditor::dateEdit(const QString& field, bool optional) {
    auto* e = new TDateEdit(this);
    e->setObjectName(field);
    e->setAcceptGol(optional);
    showDate(e);
    // A date edit without a field stays out of controls_, so record() and load() pass it by, but
    // dates_ still has it, so MemoButClick verifies it.
    if (!field.isEmpty()) controls_[field] = e;
    dates_.push_back(e);
    return e;
}

TDateEdit* ActEditor::partsDateEdit(const PartsDate& parts) {
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* edit = new TDateEdit(holder);
    edit->setObjectName(parts.year);
    edit->setAcceptGol(true);
    showDate(edit);
    auto* note = new QLabel(holder);
    note->setObjectName(parts.year + QStringLiteral("Nota"));
    note->setVisible(false);
    row->addWidget(edit);
    row->addWidget(note, 1);
    // Focus given to the holder passes to the edit inside it.
    holder->setFocusProxy(edit);
    controls_[parts.year] = edit;
    dates_.push_back(edit);
    // The loaded text and the parts stay empty and zero until load() fills them.
    partsControls_.push_back({parts, edit, holder, note, QString(), 0, 0, 0});
    // The lambda finds its entry by the edit's pointer rather than holding a reference, because
    // the vector's elements move when later date edits are added.
    connect(edit, &QLineEdit::textChanged, this, [this, edit] {
        for (const PartsControl& p : partsControls_)
            if (p.edit == edit) showNote(p);
    });
    return edit;
}

QWidget* ActEditor::placed(QWidget* control) const {
    for (const PartsControl& p : partsControls_)
        if (p.edit == control) return p.holder;
    return control;
}

void ActEditor::showNote(const PartsControl& p) const {
    // Parts that form no date but say something, shown while the edit is as loaded.
    const QString known = PartsDateText(p.year, p.month, p.day);
    // Example: stored parts 1950, 0, 0 make QDate(1950, 0, 0), which is invalid, so the note shows
    // while the edit still holds its loaded text. As soon as the clerk types, the text differs and
    // the note hides. A whole valid date never gets a note.
    const bool partial = !known.isEmpty() && !QDate(int(p.year), int(p.month), int(p.day)).isValid() &&
                         p.edit->text() == p.loadedText;
    const QString text = partial ? QStringLiteral("Data incompleta: %1").arg(known) : QString();
    p.note->setText(text);
    p.note->setVisible(partial);
    // The same text goes to the accessible description and the tooltip, so the note is not only
    // visual.
    p.edit->setAccessibleDescription(text);
    p.edit->setToolTip(text);
}

TCNPEdit* ActEditor::codeEdit(const QString& field) {
    auto* e = new TCNPEdit(this);
    e->setObjectName(field);
    e->setMaxLength(std::min(13, binding(field)->width));
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("8888888888888")) + 16);
    controls_[field] = e;
    return e;
}

// Only an editable combo on a text field gets a length limit; a number combo stores its index, so
// it gets none.
QComboBox* ActEditor::comboBox(const QString& field, const QStringList& items, bool editable, bool upperCase) {
    auto* c = new LabelledComboBox(this);
    c->setObjectName(field);
    c->setEditable(editable);
    c->addItems(items);
    const FieldBinding* b = binding(field);
    if (editable && b->kind == FieldKind::Text) {
        if (upperCase) SetUpperCase(c->lineEdit(), b->width);
        else c->lineEdit()->setMaxLength(b->width);
    }
    showWhole(c, b->kind == FieldKind::Text ? std::min(b->width, kShownChars) : kShownChars);
    controls_[field] = c;
    return c;
}

QLabel* ActEditor::label(const QString& caption, QWidget* input, const QString& accessibleName) {
    return BindLabel(new QLabel(caption, this), input, accessibleName);
}

ActRecord ActEditor::record() const {
    ActRecord r;
    for (const auto& b : d_.bindings) {
        QWidget* w = controls_.value(b.field);
        // Parts-date fields are skipped here and filled from partsControls_ below.
        if (!w || d_.partsDateOf(b.field)) continue;
        // TDateEdit is a QLineEdit, so the date cast must come before the line-edit cast, or a
        // date would be read as text.
        if (auto* date = qobject_cast<TDateEdit*>(w)) {
            r.set(b.field, date->date());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // A combo with nothing selected has index -1, which is stored as 0.
            if (b.kind == FieldKind::Number) r.set(b.field, qint64(std::max(0, combo->currentIndex())));
            else r.set(b.field, combo->currentText());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // Blank or non-numeric text gives 0 from toLongLong.
            if (b.kind == FieldKind::Number) r.set(b.field, edit->text().trimmed().toLongLong());
            else r.set(b.field, edit->text());
        }
    }
    for (const PartsControl& p : partsControls_) {
        // An edit never loaded and left empty also matches its empty loaded text, so it gives zero
        // parts.
        if (p.edit->text() == p.loadedText)
            r.set(p.parts.year, p.year).set(p.parts.month, p.month).set(p.parts.day, p.day);
        else r.set(p.parts, p.edit->date());
    }
    return r;
}

void ActEditor::load(const ActRecord& act) {
    // The previous flag is restored rather than cleared, so a call of load() inside a register's
    // reset leaves loading() true until that reset ends.
    const bool wasLoading = loading_;
    loading_ = true;
    for (const auto& b : d_.bindings) {
        QWidget* w = controls_.value(b.field);
        // A field missing from `act` keeps whatever its control showed before; it is not cleared.
        if (!w || !act.has(b.field) || d_.partsDateOf(b.field)) continue;
        if (auto* date = qobject_cast<TDateEdit*>(w)) {
            date->setDate(act.date(b.field));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (b.kind == FieldKind::Number) combo->setCurrentIndex(int(act.number(b.field)));
            else if (combo->isEditable()) combo->setEditText(act.text(b.field));
            else SelectComboItem(combo, act.text(b.field).trimmed().toUpper());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(b.kind == FieldKind::Number ? QString::number(act.number(b.field)) : act.text(b.field));
        }
    }
    for (PartsControl& p : partsControls_) {
        // Only an act that holds the year touches this date; otherwise its parts and loaded text
        // stay as they were.
        if (!act.has(p.parts.year)) continue;
        p.year = act.number(p.parts.year);
        p.month = act.number(p.parts.month);
        p.day = act.number(p.parts.day);
        // Parts that form no date show the date edit's empty state, never today.
        p.edit->setDate(act.date(p.parts));
        // The text is taken after setDate, so record() compares against exactly what the edit
        // showed once loaded.
        p.loadedText = p.edit->text();
        showNote(p);
    }
    loading_ = wasLoading;
}

void ActEditor::showProblem(const QString& field, const QString& message) {
    // A field without a control falls back to the dialog itself.
    QWidget* w = controls_.value(field, this);
    w->setFocus();
    ShowProblem(message, w);
}

bool ActEditor::MemoButClick() {
    // Every text as it will be written: trimmed, double quotes made apostrophes.
    for (QWidget* w : controls_) {
        // Date edits are skipped so their text is not rewritten.
        if (qobject_cast<TDateEdit*>(w)) continue;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(CleanText(edit->text()));
        else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable())
            combo->setEditText(CleanText(combo->currentText()));
    }
    // The first date edit whose Verifica returns false stops the save before any register check
    // runs.
    for (TDateEdit* date : dates_)
        if (!date->Verifica()) return false;
    // The checks and the save get the same prepared record, so what is checked is what is written.
    const ActRecord clean = PreparedRecord(d_, rules_, record());
    if (rules_.checks) {
        // A question's control has the focus while the clerk answers.
        const Ask ask = [this](const QString& field, const QString& title, const QString& text) {
            controls_.value(field, this)->setFocus();
            return Mesaj(title, text, mbDa | mbNu, mkWarning) == mrYes;
        };
        if (auto problem = FirstProblem(*rules_.checks, clean, context, ask)) {
            // A question answered Nu gets no balloon, since the clerk has just seen its text; only
            // the focus returns to its control.
            if (problem->question) controls_.value(problem->field, this)->setFocus();
            else showProblem(problem->field, problem->message);
            return false;
        }
    }
    // Without a save function the dialog stays open and nothing is written.
    if (!save) return false;
    const WriteResult written = save(clean);
    // A refusal from a check run again inside the write is shown like an editor check, on its
    // control.
    if (written.problem) {
        showProblem(written.problem->field, written.problem->message);
        return false;
    }
    if (!written.saved) {
        Mesaj(QStringLiteral("Eroare"), written.error, mbOK, mkError);
        return false;
    }
    // The result is stored before accept(), so result() and saved() can be read once the dialog
    // has closed.
    result_ = written;
    accept();
    return true;
}

void ActEditor::keyPressEvent(QKeyEvent* e) {
    // Enter is consumed in both cases, so QDialog's default-button handling never sees it. With no
    // last control set, Enter only moves the focus.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (lastControl_ && focusWidget() == lastControl_) MemoButClick();
        else focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace orvelin::registers
