/*
 * Builds the death register's modal dialogs and the rules they share. Each constructor lays out
 * its caption and control rows through the local Rows helper, wires its confirm and Renunt
 * buttons, and, where it sets them, names the controls from which Enter presses the confirm
 * button. Each Ask or List method writes a proposal into the controls, runs the dialog through
 * ui().execDialog, and reads the values back only when it was accepted, so a cancel returns
 * nullopt or false. The click handlers first verify the date edits, then pass the request to a
 * problem function; a returned Problem keeps the dialog open with a balloon on the named control.
 */
#include "registers/deaths/gui/death_dialogs.h"

#include "controls/date_edit.h"
#include "core/gui/widgets_helpers.h"
#include "core/settings.h"
#include "core/ui_seam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelin::registers::deaths {

namespace {

// Rows of caption and control.
class Rows {
public:
    // Rows are filled top to bottom: row_ starts at 0 and each add or note takes the next row, so
    // the order of the calls is the order on screen.
    Rows(QDialog* dialog, QGridLayout* grid) : dialog_(dialog), grid_(grid) {}
    template <class W>
    W* add(W* w, const char* name, const char* caption) {
        // The object name is what refuse() looks up with findChild, so it must equal the field
        // name a Problem reports for that control.
        w->setObjectName(QLatin1String(name));
        grid_->addWidget(BindLabel(new QLabel(QString::fromUtf8(caption), dialog_), w), row_, 0);
        // The caption goes in column 0 and the control in column 1; row_ is incremented only on
        // this second addWidget, so both land on the same row.
        grid_->addWidget(w, row_++, 1);
        return w;
    }
    QLineEdit* text(const char* name, const char* caption, int width) {
        auto* e = new QLineEdit(dialog_);
        SetUpperCase(e, width);
        return add(e, name, caption);
    }
    QLineEdit* number(const char* name, const char* caption, int digits) {
        auto* e = new QLineEdit(dialog_);
        SetNumericStyle(e);
        // digits caps how many characters can be typed, for example 10 for the extract number and
        // 6 for the annex act numbers.
        e->setMaxLength(digits);
        return add(e, name, caption);
    }
    TDateEdit* date(const char* name, const char* caption) { return add(new TDateEdit(dialog_), name, caption); }
    // A note spans both columns and takes a row of its own, so every row added after it moves down
    // by one.
    void note(const QString& text) { grid_->addWidget(new QLabel(text, dialog_), row_++, 0, 1, 2); }

private:
    QDialog* dialog_;
    QGridLayout* grid_;
    int row_ = 0;
};

// Passing d as the parent installs this layout on the dialog. A null header, as in TBorderouF, is
// simply left out.
QVBoxLayout* page(QDialog* d, QLabel* header, QGridLayout* grid, std::initializer_list<QPushButton*> buttons) {
    auto* p = new QVBoxLayout(d);
    if (header) p->addWidget(header);
    p->addLayout(grid);
    p->addLayout(ButtonRow(buttons));
    return p;
}

// The balloon of a refused value, on the dialog's control of that name.
bool refuse(QDialog* d, const std::optional<Problem>& problem) {
    // No problem means the value passes, and the caller goes on to accept().
    if (!problem) return false;
    QWidget* w = d->findChild<QWidget*>(problem->field);
    // Falls back to the dialog itself when no child has the field's name, so the message is still
    // shown.
    if (!w) w = d;
    w->setFocus();
    ShowProblem(problem->message, w);
    return true;
}

// Checks the edits in the order given and stops at the first one that fails; the click handlers
// then return without accepting.
bool datesRead(std::initializer_list<TDateEdit*> dates) {
    for (TDateEdit* e : dates)
        if (!e->Verifica()) return false;
    return true;
}

}  // namespace

void DeathDialog::keyPressEvent(QKeyEvent* e) {
    // Return and Enter never reach QDialog's own handling, so no default button fires. From a
    // control in confirmFrom_ the confirm button is clicked; from any other control, focus moves
    // to the next one.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (confirm_ && confirmFrom_.contains(focusWidget())) confirm_->click();
        else focusNextChild();
        return;
    }
    // Every other key, Escape included, keeps QDialog's behaviour.
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- search

TCautaDecesF::TCautaDecesF(QWidget* parent)
    : SearchDialog(parent, "TCautaDecesF", QStringLiteral("Cautare Acte de Deces")) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    NrAct = criterion("NrAct", "ACTUL Nr.", 6, true);
    AnulAct = criterion("AnulAct", "din &anul", 4, true);
    Edit1 = criterion("Edit1", "&Nume", 32, false);
    Edit2 = criterion("Edit2", "&Prenume", 32, false);
    // The year ends the search: Enter there searches at once.
    finish(AnulAct, false);
}

DeathSearchCriteria TCautaDecesF::criteria() const {
    // An empty or non-numeric act number or year reads as 0, because toLongLong and toInt return 0
    // when parsing fails.
    return {NrAct->text().toLongLong(), AnulAct->text().toInt(), Edit1->text(), Edit2->text(), withoutDiacritics()};
}

SearchOutcome TCautaDecesF::Cauta() {
    const bool confirmed = ask(NrAct);  // the criteria as the clerk left them
    return DeathSearch(criteria(), confirmed);
}

void TCautaDecesF::ClearSearch() { clearCriteria(); }

// ---------------------------------------------------------------- extract

TExtrasDecesF::TExtrasDecesF(QWidget* parent) : DeathDialog(parent) {
    setObjectName(QStringLiteral("TExtrasDecesF"));
    setWindowTitle(QStringLiteral("Orvelin"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* grid = new QGridLayout;
    Rows r(this, grid);
    NrExtras = r.number("NrExtras", "Numar extras", 10);
    Edit5 = r.text("Edit5", "Catre", 32);
    ListB = MakeButton(this, "ListB", "&Listeaza");
    RenuntB = MakeButton(this, "RenuntB", "&Renunt");
    connect(ListB, &QPushButton::clicked, this, &TExtrasDecesF::ListBClick);
    connect(RenuntB, &QPushButton::clicked, this, &QDialog::reject);
    // Enter presses Listeaza only from the recipient; from the number box it moves on to the
    // recipient.
    confirm_ = ListB;
    confirmFrom_ = {Edit5};
    page(this, MakeDialogHeader(this, QStringLiteral("Listare Extras de deces"), 1.2), grid, {ListB, RenuntB});
}

ExtractRequest TExtrasDecesF::request() const { return {NrExtras->text().toLongLong(), Edit5->text()}; }

void TExtrasDecesF::ListBClick() {
    // The recipient is trimmed in the control itself before validation, so request(), read again
    // by ListOk after exec, sees the same text that was checked.
    Edit5->setText(Edit5->text().trimmed());
    if (refuse(this, ExtractRequestProblem(request()))) return;
    accept();
}

std::optional<ExtractRequest> TExtrasDecesF::ListOk() {
    // Every showing starts from ProposedExtract and the last recipient, which overwrites whatever
    // was typed the previous time.
    const ExtractRequest proposed = ProposedExtract();
    NrExtras->setText(QString::number(proposed.number));
    Edit5->setText(proposed.catre);
    NrExtras->setFocus();
    if (ui().execDialog(this) != QDialog::Accepted) return std::nullopt;
    return request();
}

// ---------------------------------------------------------------- number

TAdevNr::TAdevNr(QWidget* parent) : DeathDialog(parent) {
    setObjectName(QStringLiteral("TAdevNr"));
    setWindowTitle(QStringLiteral("Orvelin"));
    // The header starts empty; AskNumber sets its text on every call.
    TitluC = MakeDialogHeader(this, QString(), 1.2);
    TitluC->setObjectName(QStringLiteral("TitluC"));
    auto* grid = new QGridLayout;
    Rows r(this, grid);
    Numar = r.number("Numar", "&Numarul", 10);
    DinData = r.date("DinData", "Din &data");
    AutoNum = new QCheckBox(QStringLiteral("Auto"), this);
    AutoNum->setObjectName(QStringLiteral("AutoNum"));
    AutoNum->setToolTip(QStringLiteral("Numerotare automata"));
    // Placed directly at row 2, column 1: Rows has used row 0 for Numar and row 1 for DinData, so
    // the checkbox sits under the date.
    grid->addWidget(AutoNum, 2, 1);
    ListB = MakeButton(this, "ListB", "&Listeaza");
    RenuntB = MakeButton(this, "RenuntB", "&Renunt");
    connect(ListB, &QPushButton::clicked, this, &TAdevNr::ListBClick);
    connect(RenuntB, &QPushButton::clicked, this, &QDialog::reject);
    // Ticking shows counter_ and unticking shows actNumber_; AskNumber sets both before the dialog
    // runs.
    connect(AutoNum, &QCheckBox::toggled, this, [this](bool on) {
        Numar->setText(QString::number(on ? counter_ : actNumber_));
    });
    confirm_ = ListB;
    confirmFrom_ = {Numar, DinData};
    page(this, TitluC, grid, {ListB, RenuntB});
}

void TAdevNr::ListBClick() {
    // The date is checked before the number, so a bad date is reported first.
    if (!datesRead({DinData})) return;
    // An empty number box reads as 0 before it is checked.
    if (refuse(this, BurialNumberProblem(Numar->text().toLongLong()))) return;
    accept();
}

std::optional<BurialChoice> TAdevNr::AskNumber(const QString& title, const BurialProposal& proposal, qint64 actNumber) {
    TitluC->setText(title);
    actNumber_ = actNumber;
    // With auto numbering the proposal's number is the counter; without it, the counter comes from
    // PeekIndex for DecAutoNr, so ticking Auto can still show it.
    counter_ = proposal.autoNumber ? proposal.number : PeekIndex(QStringLiteral("DecAutoNr")).toLongLong();
    {
        // Signals are blocked while the box is set, so the toggled lambda does not overwrite
        // Numar; Numar is then set from the proposal.
        const QSignalBlocker quiet(AutoNum);
        AutoNum->setChecked(proposal.autoNumber);
    }
    Numar->setText(QString::number(proposal.number));
    DinData->setDate(proposal.date);
    Numar->setFocus();
    if (ui().execDialog(this) != QDialog::Accepted) return std::nullopt;
    BurialChoice c;
    c.autoNumber = AutoNum->isChecked();
    // proposed records what the final state of the box offered. For example, with Auto ticked and
    // a counter of 57, proposed is 57 even if the clerk typed 60 into Numar.
    c.proposed = c.autoNumber ? counter_ : actNumber_;
    c.number = Numar->text().toLongLong();
    c.date = DinData->date();
    return c;
}

// ---------------------------------------------------------------- identity documents

TBorderouF::TBorderouF(QWidget* parent) : DeathDialog(parent) {
    setObjectName(QStringLiteral("TBorderouF"));
    setWindowTitle(QStringLiteral("Borderou cu buletinele de predat"));
    auto* grid = new QGridLayout;
    Rows r(this, grid);
    Numar = r.text("Numar", "&Numarul", 12);
    DataA1 = r.date("DataA1", "incepand cu");
    DataA2 = r.date("DataA2", "pana la data de");
    r.note(QStringLiteral("Domiciliul"));
    DomJud = r.add(new QComboBox(this), "DomJud", "- Judetul");
    DomLoc = r.add(new QComboBox(this), "DomLoc", "- Localitatea");
    // The default period runs from one month back to today. It is set only here, so later showings
    // keep the clerk's last dates.
    const QDate today = QDate::currentDate();
    DataA1->setDate(today.addMonths(-1));
    DataA2->setDate(today);
    ListB = MakeButton(this, "ListB", "&Listeaza");
    RenuntB = MakeButton(this, "RenuntB", "&Renunt");
    connect(ListB, &QPushButton::clicked, this, &TBorderouF::ListBClick);
    connect(RenuntB, &QPushButton::clicked, this, &QDialog::reject);
    page(this, nullptr, grid, {ListB, RenuntB});
}

Period TBorderouF::period() const { return {DataA1->date(), DataA2->date()}; }

void TBorderouF::ListBClick() {
    if (!datesRead({DataA1, DataA2})) return;
    if (refuse(this, IdentityListProblem(period()))) return;
    accept();
}

bool TBorderouF::AskBorderou() {
    // Only the number is cleared on each showing; the dates stay as they were last left.
    Numar->clear();
    Numar->setFocus();
    const QString table = DeathRegister().current.acts;
    // Both combos are refilled on each showing from the current acts table, with kIndiferent
    // always first and selected.
    for (const auto& [combo, field] : {std::pair{DomJud, "DOMJUD"}, std::pair{DomLoc, "DOMLOC"}}) {
        combo->clear();
        combo->addItem(kIndiferent);
        FillComboDistinct(combo, table, Filter(), QLatin1String(field));
        combo->setCurrentIndex(0);
    }
    return ui().execDialog(this) == QDialog::Accepted;
}

// ---------------------------------------------------------------- military booklets

TLivSelect::TLivSelect(QWidget* parent) : DeathDialog(parent) {
    setObjectName(QStringLiteral("TLivSelect"));
    setWindowTitle(QStringLiteral("Orvelin"));
    auto* grid = new QGridLayout;
    Rows r(this, grid);
    NrTab = r.number("NrTab", "&Nr.", 16);
    DataTab = r.date("DataTab", "din data");
    // The recipient box is given a width of 0, unlike the other text boxes.
    CatreTab = r.text("CatreTab", "&Catre", 0);
    r.note(QStringLiteral("Perioada raportata"));
    DeLa = r.date("DeLa", "incepand cu");
    PanaLa = r.date("PanaLa", "terminand cu");
    const QDate today = QDate::currentDate();
    DeLa->setDate(today.addMonths(-1));
    PanaLa->setDate(today);
    DataTab->setDate(today);
    ListB = MakeButton(this, "ListB", "&Listeaza");
    RenuntB = MakeButton(this, "RenuntB", "&Renunt");
    connect(ListB, &QPushButton::clicked, this, &TLivSelect::ListBClick);
    connect(RenuntB, &QPushButton::clicked, this, &QDialog::reject);
    confirm_ = ListB;
    // Enter confirms only from the last date of the period.
    confirmFrom_ = {PanaLa};
    page(this, MakeDialogHeader(this, QStringLiteral("Tabel Livrete militare"), 1.2), grid, {ListB, RenuntB});
}

BookletRequest TLivSelect::request() const {
    // Only the recipient is trimmed here; NrTab is taken as typed, even though it uses the numeric
    // style.
    return {NrTab->text(), DataTab->date(), CatreTab->text().trimmed(), {DeLa->date(), PanaLa->date()}};
}

void TLivSelect::ListBClick() {
    if (!datesRead({DataTab, DeLa, PanaLa})) return;
    if (refuse(this, BookletRequestProblem(request()))) return;
    accept();
}

std::optional<BookletRequest> TLivSelect::AskLivrete() {
    // Only the number and recipient are proposed again; the three dates keep their last values.
    const BookletRequest proposed = ProposedBookletRequest(QDate::currentDate());
    NrTab->setText(proposed.nrTab);
    CatreTab->setText(proposed.catre);
    NrTab->setFocus();
    if (ui().execDialog(this) != QDialog::Accepted) return std::nullopt;
    const BookletRequest chosen = request();
    // Called only after acceptance, with exactly the request that is returned.
    BookletRequestAccepted(chosen);
    return chosen;
}

// ---------------------------------------------------------------- succession annexes

TSelPerAnx::TSelPerAnx(QWidget* parent) : DeathDialog(parent) {
    setObjectName(QStringLiteral("TSelPerAnx"));
    setWindowTitle(QStringLiteral("Proceduri succesorale"));
    TitluL = MakeDialogHeader(this, QString(), 1.2);
    TitluL->setObjectName(QStringLiteral("TitluL"));
    auto* grid = new QGridLayout;
    Rows r(this, grid);
    r.note(QStringLiteral("Pentru acte de deces:"));
    DeLa = r.date("DeLa", " - Incepand cu data de");
    PanaLa = r.date("PanaLa", "si terminand cu data de");
    r.note(QStringLiteral(" - Avand numere:"));
    // Rows make the act numbers rows 4 and 5, under the period at rows 1 and 2 and the notes at
    // rows 0 and 3.
    Nr0 = r.number("Nr0", "Incepand cu numarul", 6);
    Nr1 = r.number("Nr1", "terminand cu numarul", 6);
    r.note(QStringLiteral("* lasati casutele goale, daca le doriti pe toate"));
    AlesB = MakeButton(this, "AlesB", "&Am ales");
    RenuntB = MakeButton(this, "RenuntB", "&Renunt");
    connect(AlesB, &QPushButton::clicked, this, &TSelPerAnx::AlesBClick);
    connect(RenuntB, &QPushButton::clicked, this, &QDialog::reject);
    page(this, TitluL, grid, {AlesB, RenuntB});
}

AnnexRequest TSelPerAnx::request() const {
    return {{DeLa->date(), PanaLa->date()}, Nr0->text().toLongLong(), Nr1->text().toLongLong()};
}

void TSelPerAnx::AlesBClick() {
    if (!datesRead({DeLa, PanaLa})) return;
    // Empty boxes are numbers too: 0 and 0 take every act of the period.
    for (QLineEdit* e : {Nr0, Nr1}) e->setText(QString::number(e->text().toLongLong()));
    if (refuse(this, AnnexRequestProblem(request()))) return;
    accept();
}

std::optional<AnnexRequest> TSelPerAnx::AskAnexa(const QString& heading, const AnnexRequest& proposal) {
    TitluL->setText(heading);
    DeLa->setDate(proposal.period.from);
    PanaLa->setDate(proposal.period.to);
    Nr0->setText(QString::number(proposal.nr0));
    Nr1->setText(QString::number(proposal.nr1));
    // The dates, numbers and heading all come from the caller's proposal on every showing.
    DeLa->setFocus();
    if (ui().execDialog(this) != QDialog::Accepted) return std::nullopt;
    return request();
}

}  // namespace orvelin::registers::deaths
