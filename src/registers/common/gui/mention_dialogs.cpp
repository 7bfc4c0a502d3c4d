/*
 * Edits the text of a register's mentions and the register's mention models. TMentiuni edits a
 * mention's date and text, limited to capacity(), the number of pieces times kMentionPieceWidth.
 * It can copy a model chosen in TSelMent. TSelMent lists the models of one register letter and
 * adds, modifies or deletes them through its TAddMentM editor and the store functions. After every
 * change it reloads the grid with reopenAt. TMentiuni stores a mention only through the Save
 * callback it was given, which is dropped when the dialog closes.
 */
#include "registers/common/gui/mention_dialogs.h"

#include "registers/common/mention_rules.h"
#include "registers/common/stores.h"

#include "controls/date_edit.h"
#include "core/gui/widgets_helpers.h"
#include "core/services.h"
#include "core/ui_seam.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <exception>

namespace orvelin::registers {

namespace {

// A multi-line edit has no length limit of its own: whatever is typed or pasted
// beyond `capacity()` characters is taken off the end, so the text never holds
// more than the table can keep.
void LimitText(QPlainTextEdit* edit, std::function<int()> capacity) {
    // The connection's context is the edit, so the limit lasts exactly as long as the edit does.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, capacity] {
        // The capacity is read at each change, so a later change to TMentiuni's pieces takes
        // effect at once.
        const int max = capacity();
        if (edit->toPlainText().size() <= max) return;
        QTextCursor cut(edit->document());
        // Example: with max 120 and 130 characters, the selection runs from 120 to the end and 10
        // characters are removed. The textChanged this triggers finds 120 characters and returns.
        cut.setPosition(max);
        cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    });
}

QPlainTextEdit* TextEdit(QWidget* parent, const char* name) {
    auto* e = new QPlainTextEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves to the next control instead of inserting a tab character.
    e->setTabChangesFocus(true);
    return e;
}

}  // namespace

// ---------------------------------------------------------------- model editor

TAddMentM::TAddMentM(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TAddMentM"));
    setWindowTitle(QStringLiteral("Model Mentiune"));
    Mentiune = TextEdit(this, "Mentiune");
    // A model's length limit is fixed, unlike a mention's, which depends on the pieces its
    // register gives.
    LimitText(Mentiune, [] { return kModelPieces * kMentionPieceWidth; });
    MemoB = MakeButton(this, "MemoB", "&Memoreaza");
    RenuntB = MakeButton(this, "RenuntB", "&Renunt");
    connect(MemoB, &QPushButton::clicked, this, &TAddMentM::MemoBClick);
    connect(RenuntB, &QPushButton::clicked, this, &QDialog::reject);
    auto* page = new QVBoxLayout(this);
    page->addWidget(BindLabel(new QLabel(QStringLiteral("&Continut"), this), Mentiune));
    page->addWidget(Mentiune);
    page->addLayout(ButtonRow({MemoB, RenuntB}));
    resize(520, 260);
}

bool TAddMentM::EditeazaModel(bool add) {
    // Only adding empties the text. Modifying edits the text the caller placed in Mentiune
    // beforehand.
    if (add) Mentiune->clear();
    setWindowTitle(add ? QStringLiteral("Adaugare Model") : QStringLiteral("Modificare Model"));
    saved_ = false;
    setResult(0);  // as exec does: the last use's outcome is not this one's
    Mentiune->setFocus();
    ui().execDialog(this);
    return saved_;
}

QString TAddMentM::text() const { return CleanText(Mentiune->toPlainText()); }

void TAddMentM::MemoBClick() {
    const QString clean = text();
    // The text is written back only when cleaning changed it, so unchanged text keeps its cursor
    // and undo history.
    if (clean != Mentiune->toPlainText()) Mentiune->setPlainText(clean);
    if (const auto problem = ModelTextProblem(clean)) {
        Mentiune->setFocus();
        ShowProblem(*problem, Mentiune);
        return;
    }
    saved_ = true;
    accept();
}

// ---------------------------------------------------------------- model picker

TSelMent::TSelMent(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TSelMent"));
    setWindowTitle(QStringLiteral("Modele de mentiuni"));
    // One editor, a child of this dialog, reused for every add and modify.
    editor_ = new TAddMentM(this);
    DBGrid1 = new QTableWidget(0, 1, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Continut")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setWordWrap(false);
    DBGrid1->setAccessibleName(QStringLiteral("Lista mentiuni"));
    // The filter turns Enter in the grid into "&Am ales"; see eventFilter.
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { currentChanged(); });
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { AlesBClick(); });
    MentLarg = new QLabel(this);
    MentLarg->setObjectName(QStringLiteral("MentLarg"));
    MentLarg->setTextFormat(Qt::PlainText);
    MentLarg->setAccessibleName(QStringLiteral("Mentiunea completa"));
    MentLarg->setWordWrap(true);
    MentLarg->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    MentLarg->setTextInteractionFlags(Qt::TextSelectableByMouse);
    MentLarg->setMinimumHeight(MentLarg->fontMetrics().lineSpacing() * 7);
    AlesB = MakeButton(this, "AlesB", "&Am ales");
    Button1 = MakeButton(this, "Button1", "Adauga Model");
    Button2 = MakeButton(this, "Button2", "Modifica Model");
    Button3 = MakeButton(this, "Button3", "Sterge Model");
    RenuntB = MakeButton(this, "RenuntB", "&Renunt");
    connect(AlesB, &QPushButton::clicked, this, &TSelMent::AlesBClick);
    connect(Button1, &QPushButton::clicked, this, &TSelMent::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSelMent::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TSelMent::Button3Click);
    connect(RenuntB, &QPushButton::clicked, this, &QDialog::reject);

    auto* listBox = new QGroupBox(QStringLiteral("Lista mentiuni"), this);
    (new QVBoxLayout(listBox))->addWidget(DBGrid1);
    auto* fullBox = new QGroupBox(QStringLiteral("Mentiunea completa"), this);
    (new QVBoxLayout(fullBox))->addWidget(MentLarg);
    auto* models = new QHBoxLayout;
    for (QPushButton* b : {Button1, Button2, Button3}) models->addWidget(b);
    models->addStretch(1);
    auto* page = new QVBoxLayout(this);
    page->addWidget(listBox, 3);
    page->addWidget(fullBox, 1);
    page->addLayout(models);
    page->addLayout(ButtonRow({AlesB, RenuntB}));
    resize(640, 520);
}

bool TSelMent::AlegeModel(const QString& letter) {
    // Stored before reopenAt, which reads letter_ to load the models.
    letter_ = letter;
    chosen_ = false;
    setResult(0);
    reopenAt(std::nullopt);
    DBGrid1->setFocus();
    ui().execDialog(this);
    return chosen_;
}

std::optional<MentionModel> TSelMent::current() const {
    const int row = DBGrid1->currentRow();
    // Returns nullopt when there is no current row or the row lies outside models_.
    if (row < 0 || row >= int(models_.size())) return std::nullopt;
    return models_[size_t(row)];
}

void TSelMent::reopenAt(std::optional<qint64> id) {
    models_ = ModelsFor(letter_);
    DBGrid1->setRowCount(int(models_.size()));
    int row = 0;
    for (int i = 0; i < int(models_.size()); ++i) {
        const MentionModel& m = models_[size_t(i)];
        // The grid shows only the first piece of a model's text when it splits, otherwise the
        // whole text. MentLarg always shows the whole text.
        const auto pieces = SplitMention(m.text, kModelPieces);
        DBGrid1->setItem(i, 0, new QTableWidgetItem(pieces ? pieces->at(0) : m.text));
        // The row of the model with id `id`. Without an id, or when it is missing, the first row.
        if (id && m.id == *id) row = i;
    }
    // An empty list leaves no current cell, so current() returns nullopt and MentLarg is cleared.
    if (models_.empty()) DBGrid1->setCurrentCell(-1, -1);
    else DBGrid1->setCurrentCell(row, 0);
    currentChanged();
}

void TSelMent::currentChanged() {
    const auto model = current();
    MentLarg->setText(model ? model->text : QString());
}

void TSelMent::AlesBClick() {
    if (!current()) {
        Mesaj(kNothingChosen.title, kNothingChosen.text, mbOK, mkError);
        return;
    }
    chosen_ = true;
    accept();
}

void TSelMent::Button1Click() {
    // Cancelling the editor changes nothing.
    if (!editor_->EditeazaModel(true)) return;
    try {
        // A model added from a register belongs to it, never to "X".
        const auto id = AddPickedModel(letter_, editor_->text());
        // Reopens at the new model's id, so the model just added becomes the current row.
        reopenAt(id);
    } catch (const std::exception& e) {
        Mesaj(QStringLiteral("Eroare"), QString::fromStdString(e.what()), mbOK, mkError);
    }
}

void TSelMent::Button2Click() {
    const auto model = current();
    if (!model) {
        Mesaj(kNothingToModify.title, kNothingToModify.text, mbOK, mkError);
        return;
    }
    // Set before EditeazaModel(false), which does not clear the text.
    editor_->Mentiune->setPlainText(model->text);
    if (!editor_->EditeazaModel(false)) return;
    try {
        UpdateModel(model->id, editor_->text());
    } catch (const std::exception& e) {
        Mesaj(QStringLiteral("Eroare"), QString::fromStdString(e.what()), mbOK, mkError);
    }
    // Reloads even after a failed update, so the grid shows what the store holds, with the same
    // model current.
    reopenAt(model->id);
}

void TSelMent::Button3Click() {
    const auto model = current();
    if (!model) {
        Mesaj(kNothingToDelete.title, kNothingToDelete.text, mbOK, mkError);
        return;
    }
    // Only "Da" deletes; "Nu" or closing the question leaves the model.
    if (Mesaj(kDeleteModelQuestion.title, kDeleteModelQuestion.text, mbDa | mbNu, mkConfirmation) != mrYes) return;
    try {
        DeleteModel(model->id);
    } catch (const std::exception& e) {
        Mesaj(QStringLiteral("Eroare"), QString::fromStdString(e.what()), mbOK, mkError);
    }
    // The deleted row is gone, so the first row becomes current.
    reopenAt(std::nullopt);
}

bool TSelMent::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AlesBClick();
            // Returning true consumes Enter, so the grid does not move to the next row.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- mention editor

TMentiuni::TMentiuni(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TMentiuni"));
    setWindowTitle(QStringLiteral("Mentiune"));
    picker_ = new TSelMent(this);
    DataC = new TDateEdit(this);
    DataC->setObjectName(QStringLiteral("DataC"));
    MentiuneC = TextEdit(this, "MentiuneC");
    // Reads pieces_ at each change, so the limit follows each call's pieces.
    LimitText(MentiuneC, [this] { return capacity(); });
    ModelSelB = MakeButton(this, "ModelSelB", "Alege un model predefinit");
    MemoBut = MakeButton(this, "MemoBut", "&Memoreaza");
    CancelBut = MakeButton(this, "CancelBut", "&Renunt");
    connect(ModelSelB, &QPushButton::clicked, this, &TMentiuni::ModelSelBClick);
    connect(MemoBut, &QPushButton::clicked, this, &TMentiuni::MemoButClick);
    connect(CancelBut, &QPushButton::clicked, this, &QDialog::reject);

    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(BindLabel(new QLabel(QStringLiteral("&Data"), this), DataC));
    dateRow->addWidget(DataC);
    dateRow->addStretch(1);
    dateRow->addWidget(ModelSelB);
    auto* page = new QVBoxLayout(this);
    page->addLayout(dateRow);
    page->addWidget(BindLabel(new QLabel(QStringLiteral("&Continut"), this), MentiuneC));
    page->addWidget(MentiuneC, 1);
    page->addLayout(ButtonRow({MemoBut, CancelBut}));
    setTabOrder(DataC, ModelSelB);
    setTabOrder(ModelSelB, MentiuneC);
    setTabOrder(MentiuneC, MemoBut);
    setTabOrder(MemoBut, CancelBut);
    resize(560, 320);
}

void TMentiuni::setPieces(int pieces) { pieces_ = pieces; }

int TMentiuni::capacity() const { return pieces_ * kMentionPieceWidth; }

bool TMentiuni::EditeazaMentiunea(MentionMode mode, const QString& letter, int pieces, Save save) {
    // Set before the text is shown, so the limit fits this register. Only Add resets the date and
    // text; other modes keep them as they stand.
    setPieces(pieces);
    if (mode == MentionMode::Add) {
        DataC->setDate(QDate::currentDate());
        MentiuneC->clear();
    }
    setWindowTitle(MentionEditorTitle(mode));
    letter_ = letter;
    // Held only while the dialog is open and dropped after exec, so no callback outlives its call.
    save_ = std::move(save);
    accepted_ = false;
    setResult(0);
    DataC->setFocus();
    ui().execDialog(this);
    save_ = {};
    return accepted_;
}

QDate TMentiuni::date() const { return DataC->date(); }

QString TMentiuni::text() const { return CleanText(MentiuneC->toPlainText()); }

QStringList TMentiuni::pieces() const {
    // Empty when the text does not split into pieces_ pieces.
    return SplitMention(text(), pieces_).value_or(QStringList());
}

void TMentiuni::MemoButClick() {
    // Checks the raw text first, then the date, then the save. The first failure keeps the dialog
    // open.
    if (const auto problem = MentionTextProblem(MentiuneC->toPlainText(), pieces_)) {
        MentiuneC->setFocus();
        ShowProblem(*problem, MentiuneC);
        return;
    }
    if (!DataC->Verifica()) return;
    if (save_) {
        // The callback returns an error text when saving failed. The dialog then stays open with
        // the clerk's text still in place.
        if (const auto error = save_(date(), text())) {
            Mesaj(QStringLiteral("Eroare"), *error, mbOK, mkError);
            return;
        }
    }
    accepted_ = true;
    accept();
}

void TMentiuni::ModelSelBClick() {
    // Takes the text from MentLarg, which currentChanged filled with the chosen model's full text.
    // Cancelling the picker leaves the mention's text as it was.
    if (picker_->AlegeModel(letter_)) MentiuneC->setPlainText(picker_->MentLarg->text());
}

void TMentiuni::keyPressEvent(QKeyEvent* e) {
    // Enter on the date moves straight to the text and skips the model button. Elsewhere QDialog
    // handles Enter as usual.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() == DataC) {
        MentiuneC->setFocus();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace orvelin::registers
