/*
 * Builds the register window the registers share: the act grid over ActListModel, plus a mention
 * grid and a certificate grid with their command buttons. The description d_ supplies the columns,
 * texts and piece counts. writer_ writes acts, and set_ and filter_ decide what model_ loads.
 * Every change of the current act goes through currentRowChanged, which rereads the act, its scan,
 * mentions and certificates and then enables the commands. After a write, the model is reloaded
 * with stale_ set, so the same act is read again, and the written or a neighbouring act is
 * selected. Mentions are written from inside the TMentiuni editor through a Save callback, so an
 * error keeps the editor open.
 */
#include "registers/common/gui/register_window.h"

#include "statistics/bulletins.h"
#include "statistics/gui/stat_window.h"

#include "registers/common/gui/act_editor.h"
#include "registers/common/gui/banded_header.h"
#include "registers/common/gui/certificate_dialog.h"
#include "registers/common/gui/mention_dialogs.h"
#include "registers/common/gui/search_dialog.h"
#include "registers/common/gui/window_parts.h"
#include "registers/common/mention_rules.h"

#include "controls/date_edit.h"
#include "core/gui/scan_window.h"
#include "core/gui/widgets_helpers.h"
#include "core/scans.h"
#include "core/ui_seam.h"
#include "documents/gui/listare.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orvelin::registers {

namespace {

// Makes a read-only table with one column per title, single whole-row selection and a stretched
// last column. It serves the mention and certificate lists.
QTableWidget* childGrid(QWidget* parent, const char* name, const QStringList& titles) {
    auto* g = new QTableWidget(0, int(titles.size()), parent);
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// An invalid date yields an empty string, so a missing date shows as an empty cell.
QString dmy(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

// Name, caption and hint come from the description's Command. A tooltip is set only when a hint is
// given.
QPushButton* commandButton(QWidget* parent, const Command& c) {
    QPushButton* b = MakeButton(parent, "", "");
    b->setObjectName(c.name);
    b->setText(c.caption);
    if (!c.hint.isEmpty()) b->setToolTip(c.hint);
    return b;
}

// Puts the list in a titled box with a row of buttons under it. Null buttons are skipped, so an
// absent ListMentB or CertPaperB leaves no gap. The static_cast requires that TitledBox give the
// box a QVBoxLayout.
QGroupBox* listBox(QWidget* parent, const QString& title, QWidget* list, std::initializer_list<QPushButton*> commands) {
    QGroupBox* box = TitledBox(parent, title, list);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : commands)
        if (b) row->addWidget(b);
    static_cast<QVBoxLayout*>(box->layout())->addLayout(row);
    return box;
}

}  // namespace

RegisterWindow::RegisterWindow(const RegisterDescription& description, ActWriter writer, QWidget* parent)
    : QDialog(parent), d_(description), writer_(std::move(writer)), set_(description.current) {
    NameCombosByTheirLabels();
    model_ = new ActListModel(d_, this);
    SMDBGrid1 = new QTableView(this);
    SMDBGrid1->setObjectName(QStringLiteral("SMDBGrid1"));
    SMDBGrid1->setHorizontalHeader(new BandedHeader(SMDBGrid1));
    SMDBGrid1->setModel(model_);
    SMDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    SMDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    SMDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SMDBGrid1->verticalHeader()->hide();
    // Fixed row heights: the grid never measures rows it does not show.
    SMDBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SMDBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Each column as wide as its field (a date as dd.MM.yyyy, long names cut at
    // 16 characters): the grid never measures its rows to size them.
    const int digit = SMDBGrid1->fontMetrics().horizontalAdvance(QLatin1Char('M'));
    for (int i = 0; i < int(d_.gridColumns.size()); ++i) {
        // Ten characters are used for a date column and for any column with no matching binding.
        // If several bindings match, the last one wins.
        int chars = 10;
        for (const auto& b : d_.bindings)
            if (b.field == d_.gridColumns[size_t(i)].field && b.kind != FieldKind::Date)
                chars = std::clamp(b.width, 4, 16);
        // For example, with 'M' 8 px wide, a text field of width 30 is clamped to 16, giving
        // 8*16*3/4+12 = 108 px. A date column gives 8*10*3/4+12 = 72 px.
        SMDBGrid1->setColumnWidth(i, digit * chars * 3 / 4 + 12);
    }
    connect(SMDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { currentRowChanged(); });
    SMDBGrid2 = childGrid(this, "SMDBGrid2", {QStringLiteral("Data"), QStringLiteral("Mentiune")});
    // The mention grid's hint is the whole text of the mention clicked.
    connect(SMDBGrid2, &QTableWidget::currentCellChanged, this, [this](int row) {
        // A row outside the list, such as -1 when the grid is cleared, empties the hint.
        SMDBGrid2->setToolTip(row >= 0 && row < int(mentions_.size()) ? mentions_[size_t(row)].text : QString());
    });
    SMDBGrid3 = childGrid(this, "SMDBGrid3", {QStringLiteral("Data"), QStringLiteral("Seria"), QStringLiteral("Nr.")});
    TotalL = new QLabel(this);
    TotalL->setObjectName(QStringLiteral("TotalL"));

    const WindowTexts& t = d_.window;
    if (!t.header.isEmpty()) Header = MakeDialogHeader(this, t.header, 1.3);
    AddActB = commandButton(this, t.addAct);
    EditActB = commandButton(this, t.editAct);
    DelActB = commandButton(this, t.deleteAct);
    FindActB = commandButton(this, t.findAct);
    AllActB = commandButton(this, t.allActs);
    RapB = commandButton(this, t.reports);
    BStatB = commandButton(this, t.bulletin);
    ScanB = commandButton(this, t.scan);
    // Hidden until currentRowChanged finds a scan for the current act.
    ScanB->setVisible(false);
    AddMentB = commandButton(this, t.addMention);
    EditMentB = commandButton(this, t.editMention);
    DelMentB = commandButton(this, t.deleteMention);
    // The communication and certificate-paper buttons are created only when the description
    // provides them. Their later connects and command lists test for them.
    if (t.mentionCommunication) ListMentB = commandButton(this, *t.mentionCommunication);
    AddCertB = commandButton(this, t.addCertificate);
    DelCertB = commandButton(this, t.deleteCertificate);
    if (t.certificatePaper) CertPaperB = commandButton(this, *t.certificatePaper);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));

    connect(AddActB, &QPushButton::clicked, this, &RegisterWindow::AddActBClick);
    connect(EditActB, &QPushButton::clicked, this, &RegisterWindow::EditActBClick);
    connect(DelActB, &QPushButton::clicked, this, &RegisterWindow::DelActBClick);
    connect(FindActB, &QPushButton::clicked, this, &RegisterWindow::FindActBClick);
    connect(AllActB, &QPushButton::clicked, this, &RegisterWindow::AllActBClick);
    // The reports menu pops up just under the button.
    connect(RapB, &QPushButton::clicked, this, [this] { PopupMenu1->popup(RapB->mapToGlobal(QPoint(0, RapB->height()))); });
    connect(BStatB, &QPushButton::clicked, this, [this] { OpenBulletin(BStatB); });
    connect(ScanB, &QPushButton::clicked, this, [this] { ShowScan(ScanPath); });
    connect(AddMentB, &QPushButton::clicked, this, &RegisterWindow::AddMentBClick);
    connect(EditMentB, &QPushButton::clicked, this, &RegisterWindow::EditMentBClick);
    connect(DelMentB, &QPushButton::clicked, this, &RegisterWindow::DelMentBClick);
    if (ListMentB) connect(ListMentB, &QPushButton::clicked, this, &RegisterWindow::ListMentBClick);
    connect(AddCertB, &QPushButton::clicked, this, &RegisterWindow::AddCertBClick);
    connect(DelCertB, &QPushButton::clicked, this, &RegisterWindow::DelCertBClick);
    // UpdateButtons toggles these lists. Act commands need a current act, and mention or
    // certificate commands also need a non-empty list. Add, find, all and reports are in no list,
    // so UpdateButtons never disables them.
    actCommands_ = {EditActB, DelActB, BStatB, AddMentB, AddCertB};
    mentionCommands_ = {EditMentB, DelMentB};
    if (ListMentB) mentionCommands_.push_back(ListMentB);
    certificateCommands_ = {DelCertB};
    if (CertPaperB) certificateCommands_.push_back(CertPaperB);
}

// Returns a new row of the act commands, with stretch after them, for the caller to place.
QHBoxLayout* RegisterWindow::actStrip() {
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {AddActB, EditActB, DelActB, FindActB, AllActB, RapB, BStatB}) row->addWidget(b);
    row->addStretch(1);
    return row;
}

QGroupBox* RegisterWindow::mentionsBox() {
    return listBox(this, d_.window.mentionsTitle, SMDBGrid2, {AddMentB, EditMentB, DelMentB, ListMentB});
}

QGroupBox* RegisterWindow::certificatesBox() {
    return listBox(this, d_.window.certificatesTitle, SMDBGrid3, {AddCertB, DelCertB, CertPaperB});
}

RegisterWindow::~RegisterWindow() = default;

// Switching the table set also drops the filter, so the new set is shown whole.
void RegisterWindow::showSet(const TableSet& set) {
    set_ = set;
    applyFilter(Filter());
}

void RegisterWindow::applyFilter(const Filter& filter) {
    filter_ = filter;
    reopenAt(std::nullopt);
}

// Reloads the model and marks the act stale, so it is read again even if it is the same act. If
// `crt` is absent or filtered out, the last row becomes current. For example, after a search the
// newest listed act is shown. currentRowChanged is called directly, because after a reset no
// selection signal arrives.
void RegisterWindow::reopenAt(std::optional<qint64> crt) {
    model_->reload(set_, filter_);
    stale_ = true;
    // When the act is found, selectCrt has already shown the row and refreshed everything.
    if (!crt || !selectCrt(*crt)) {
        if (model_->rowCount() > 0) showRow(model_->rowCount() - 1);
        // A reset model has no current row: the selection signal does not come.
        currentRowChanged();
    }
}

void RegisterWindow::showRow(int row) {
    const QModelIndex index = model_->index(row, 0);
    // Setting the current index emits currentRowChanged when the row changes. stale_ makes that
    // call reread the act.
    SMDBGrid1->setCurrentIndex(index);
    // The row on screen too: the grid does not follow a current row set from here.
    SMDBGrid1->scrollTo(index);
}

void RegisterWindow::AddActBClick() {
    // Without an act editor the command does nothing.
    if (!editor_) return;
    ActEditor& editor = *editor_;
    editor.ScanFile.clear();
    // The callback captures the editor by reference, so the scan chosen in the editor is the one
    // written. Today's year goes along with the act, and the list is reopened only if openNew
    // reports a save.
    editor.save = [this, &editor](const ActRecord& act) {
        return writer_.add(act, QDate::currentDate().year(), editor.ScanFile);
    };
    if (editor.openNew()) afterWrite(editor.result());
}

void RegisterWindow::EditActBClick() {
    if (!editor_ || !crt_ || !act_) return;
    ActEditor& editor = *editor_;
    const qint64 crt = *crt_;
    // crt and set are copied into the callback, so the write targets the act that was opened. The
    // scan is passed only when the clerk changed it from the stored path; otherwise nullopt is
    // passed.
    const TableSet set = set_;
    const QString stored = FindScan(QString::number(crt));
    editor.ScanFile = stored;
    editor.save = [this, &editor, crt, set, stored](const ActRecord& act) {
        const std::optional<QString> scan =
            editor.ScanFile == stored ? std::nullopt : std::optional<QString>(editor.ScanFile);
        return writer_.modify(crt, set, act, QDate::currentDate().year(), scan);
    };
    if (editor.openStored(crt, *act_)) afterWrite(editor.result());
}

void RegisterWindow::DelActBClick() {
    if (!act_) {
        // With no current act, a message appears only if the description gives one; otherwise the
        // click is silent.
        if (!d_.window.nothingToDelete.isEmpty()) ShowProblem(d_.window.nothingToDelete, DelActB);
        return;
    }
    // The act's "NR" field fills the %1 of the deletion text.
    deleteCurrent(d_.window.deleteActTitle, QString(d_.window.deleteActText).arg(act_->number(QStringLiteral("NR"))));
}

void RegisterWindow::FindActBClick() {
    if (!search_) return;
    const SearchOutcome found = search_->Cauta();
    // Cancelling resets the filter only when the description asks for it. A search with no
    // criteria goes through AllActBClick, which also clears the criteria.
    switch (found.kind) {
    case SearchOutcome::Kind::Cancelled:
        // The criteria stay as typed, for the next search.
        if (d_.window.cancelShowsAll) applyFilter(Filter());
        return;
    case SearchOutcome::Kind::NoCriteria:
        if (d_.window.noCriteriaShowsAll) AllActBClick();
        return;
    case SearchOutcome::Kind::Filtered:
        applyFilter(found.filter);
        return;
    }
}

void RegisterWindow::AllActBClick() {
    // The criteria are cleared, so the next search opens empty, and then the whole set is shown.
    if (search_) search_->clearCriteria();
    applyFilter(Filter());
}

bool RegisterWindow::selectCrt(qint64 crt) {
    // False when the act is not in the loaded list, as after it was deleted or filtered out.
    const auto row = model_->rowOf(crt);
    if (!row) return false;
    showRow(*row);
    currentRowChanged();
    return true;
}

void RegisterWindow::currentRowChanged() {
    const QModelIndex index = SMDBGrid1->currentIndex();
    const std::optional<qint64> crt =
        index.isValid() && model_->rowCount() > 0 ? std::optional<qint64>(model_->crtAt(index.row())) : std::nullopt;
    // The same act after a reopen is read again: it may just have been written.
    if (crt == crt_ && !stale_) return;
    stale_ = false;
    crt_ = crt;
    // The act is read from the store, not from the grid row. The scan button shows only when a
    // scan file is found for this act.
    act_ = crt ? ActStore(d_, set_).find(*crt) : std::nullopt;
    ScanPath = act_ ? FindScan(QString::number(*crt_)) : QString();
    ScanB->setVisible(!ScanPath.isEmpty());
    // The child lists are filled before UpdateButtons, which enables commands by whether mentions_
    // and certificates_ are empty.
    fillChildren();
    showAct(act_);
    UpdateButtons();
}

void RegisterWindow::fillChildren() {
    fillMentions();
    fillCertificates();
}

void RegisterWindow::fillMentions() {
    // No current act gives an empty list. Each mention is split into the register's piece count.
    mentions_ = crt_ ? MentionStore(set_, d_.mentionPieces).list(*crt_) : std::vector<Mention>{};
    SMDBGrid2->setRowCount(int(mentions_.size()));
    for (int i = 0; i < int(mentions_.size()); ++i) {
        const Mention& m = mentions_[size_t(i)];
        SMDBGrid2->setItem(i, 0, new QTableWidgetItem(dmy(m.date)));
        // The cell shows only the first piece, or an empty string if there is none. The whole text
        // goes in the tooltip.
        auto* text = new QTableWidgetItem(m.pieces.value(0));
        text->setToolTip(m.text);
        SMDBGrid2->setItem(i, 1, text);
    }
}

void RegisterWindow::fillCertificates() {
    // The row the clerk picked stays picked while the list is the same act's.
    const std::optional<Certificate> picked = selectedCertificate();
    certificates_ = crt_ ? CertificateStore(set_).list(*crt_) : std::vector<Certificate>{};
    SMDBGrid3->setRowCount(int(certificates_.size()));
    for (int i = 0; i < int(certificates_.size()); ++i) {
        const Certificate& c = certificates_[size_t(i)];
        SMDBGrid3->setItem(i, 0, new QTableWidgetItem(dmy(c.date)));
        SMDBGrid3->setItem(i, 1, new QTableWidgetItem(c.series));
        SMDBGrid3->setItem(i, 2, new QTableWidgetItem(QString::number(c.number)));
    }
    // Another act's list stands on its first row: the row picked before has nothing
    // to do with it.
    int row = 0;
    for (int i = 0; i < int(certificates_.size()); ++i)
        if (picked && picked->crt == certificates_[size_t(i)].crt && picked->recno == certificates_[size_t(i)].recno)
            row = i;
    // An empty list gets row -1, so no certificate is current.
    SMDBGrid3->setCurrentCell(certificates_.empty() ? -1 : row, 0);
}

void RegisterWindow::UpdateButtons() {
    // The total counts the rows loaded under the current filter, not the whole table.
    TotalL->setText(QStringLiteral("Total inregistrari: %1").arg(model_->rowCount()));
    const bool hasAct = crt_.has_value();
    for (QWidget* w : actCommands_) w->setEnabled(hasAct);
    for (QWidget* w : mentionCommands_) w->setEnabled(hasAct && !mentions_.empty());
    for (QWidget* w : certificateCommands_) w->setEnabled(hasAct && !certificates_.empty());
}

// Asks for confirmation and deletes the current act. It then stands on the act that was just above
// it, for example row 4 after deleting row 5. After deleting row 0, or when that act is gone, it
// stands on the first row.
bool RegisterWindow::deleteCurrent(const QString& title, const QString& text) {
    if (!crt_) return false;
    if (Mesaj(title, text, mbDa | mbNu, mkConfirmation) != mrYes) return false;
    const int row = SMDBGrid1->currentIndex().row();
    // Taken before the removal, because after the reload the row numbers shift.
    const std::optional<qint64> before = row > 0 ? std::optional<qint64>(model_->crtAt(row - 1)) : std::nullopt;
    const WriteResult result = writer_.remove(*crt_, set_, true);
    if (!result.saved) {
        // On failure the error is shown and the list is not reloaded, so the act stays current.
        Mesaj(QStringLiteral("Eroare"), result.error, mbOK, mkError);
        return false;
    }
    model_->reload(set_, filter_);
    stale_ = true;
    if (!before || !selectCrt(*before)) {
        if (model_->rowCount() > 0) showRow(0);
        currentRowChanged();
    }
    return true;
}

void RegisterWindow::afterWrite(const WriteResult& result) {
    // Nothing happens when the editor did not save.
    if (!result.saved) return;
    // When the act was saved into a set other than the one shown, only the description's warning
    // appears and the list is left as it is. Otherwise the list reopens on the written act.
    if (const auto elsewhere = d_.savedElsewhere(result.set, set_)) {
        Mesaj(QStringLiteral("Memorare Act"), *elsewhere, mbOK, mkWarning);
        return;
    }
    reopenAt(result.crt);
}

void RegisterWindow::NotAvailableYet(const QString& title) {
    Mesaj(title, QStringLiteral("Aceasta comanda nu este inca disponibila in aceasta versiune."), mbOK, mkInformation);
}

std::optional<Certificate> RegisterWindow::selectedCertificate() const {
    if (certificates_.empty()) return std::nullopt;
    const int row = SMDBGrid3->currentRow();
    // With no valid current row, the first certificate counts as selected.
    return certificates_[size_t(row >= 0 && row < int(certificates_.size()) ? row : 0)];
}

TListare& RegisterWindow::listare() {
    // A TListare supplied from outside is used first. Otherwise the window creates its own once
    // and keeps it.
    if (listare_) return *listare_;
    if (!ownListare_) ownListare_ = std::make_unique<TListare>();
    return *ownListare_;
}

void RegisterWindow::AddCertBClick() {
    if (!crt_) return;
    if (!certificateDialog_) {
        NotAvailableYet(QStringLiteral("Certificate"));
        return;
    }
    if (!certificateDialog_->Adaugare()) return;
    // The commit is reached only if the add did not throw. After an error the list is refilled
    // anyway, so the grid matches the table.
    try {
        Transaction t;
        CertificateStore(set_).add(*crt_, certificateDialog_->series(), certificateDialog_->number(),
                                   certificateDialog_->date());
        t.commit();
    } catch (const std::exception& e) {
        Mesaj(QStringLiteral("Eroare"), QString::fromUtf8(e.what()), mbOK, mkError);
    }
    fillCertificates();
    // The row just added is the table's last one, whatever its date's place in the list.
    const auto added = std::max_element(certificates_.begin(), certificates_.end(),
                                         [](const Certificate& a, const Certificate& b) { return a.recno < b.recno; });
    if (added != certificates_.end()) SMDBGrid3->setCurrentCell(int(added - certificates_.begin()), 0);
    UpdateButtons();
}

void RegisterWindow::DelCertBClick() {
    const std::optional<Certificate> selected = selectedCertificate();
    if (!crt_ || !selected) return;
    if (!certificateDialog_) {
        NotAvailableYet(QStringLiteral("Certificate"));
        return;
    }
    const CertificateTexts& texts = certificateDialog_->texts();
    // The confirmation texts come from the certificate dialog's texts.
    if (Mesaj(texts.deleteTitle, texts.deleteText(*selected), mbDa | mbNu, mkConfirmation) != mrYes) return;
    try {
        Transaction t;
        // false means the row was already gone. The clerk is told, and the list is read again
        // below.
        const bool removed = CertificateStore(set_).remove(*selected);
        t.commit();
        if (!removed)
            Mesaj(texts.deleteTitle, QStringLiteral("Certificatul ales nu mai este in lista; lista a fost recitita."),
                  mbOK, mkWarning);
    } catch (const std::exception& e) {
        Mesaj(QStringLiteral("Eroare"), QString::fromUtf8(e.what()), mbOK, mkError);
    }
    fillCertificates();
    UpdateButtons();
}

void RegisterWindow::PrintCertificate(bool duplicate) {
    // A certificate row is sent only when there is an act. Each mention passes its first three
    // pieces, with an empty string for a missing piece, and crt falls back to 0.
    const std::optional<Certificate> selected = act_ ? selectedCertificate() : std::nullopt;
    std::optional<CertificateRow> certificate;
    if (selected) certificate = CertificateRow{selected->series, selected->number, selected->date};
    std::vector<ActMention> mentions;
    for (const Mention& m : mentions_) mentions.push_back({m.date, m.pieces.value(0), m.pieces.value(1), m.pieces.value(2)});
    printCertificate(listare(), ActRow(d_.bindings, crt_.value_or(0), act_), certificate, mentions, duplicate);
}

void RegisterWindow::printCertificate(TListare&, const dbase::Rows&, const std::optional<CertificateRow>&,
                                      const std::vector<ActMention>&, bool) {
    // Reports the command as not yet available instead of printing.
    NotAvailableYet(QStringLiteral("Listare Certificat"));
}

// ---------------------------------------------------------------- mentions

TMentiuni* RegisterWindow::mentionEditor() {
    // Created on first use with the window as parent, then reused for every mention command.
    if (!mentiuni_) mentiuni_ = new TMentiuni(this);
    return mentiuni_;
}

const Mention* RegisterWindow::selectedMention() const {
    // The pointer points into mentions_, so it stays valid only until fillMentions replaces the
    // vector. With no valid current row, the first mention counts as selected.
    if (mentions_.empty()) return nullptr;
    const int row = SMDBGrid2->currentRow();
    return &mentions_[row >= 0 && row < int(mentions_.size()) ? size_t(row) : 0];
}

// Refills the mentions and stands on the one with `id`, or on the first row when `id` is absent or
// not found.
void RegisterWindow::showMentions(std::optional<qint64> id) {
    fillMentions();
    UpdateButtons();
    int row = 0;
    for (int i = 0; i < int(mentions_.size()); ++i)
        if (id && mentions_[size_t(i)].id == *id) row = i;
    if (mentions_.empty()) {
        SMDBGrid2->setCurrentCell(-1, -1);
        SMDBGrid2->setToolTip(QString());
        return;
    }
    SMDBGrid2->setCurrentCell(row, 1);
    // The hint is set here as well, because the cell-change handler does not run when the current
    // cell stays the same.
    SMDBGrid2->setToolTip(mentions_[size_t(row)].text);
}

void RegisterWindow::AddMentBClick() {
    if (!crt_) return;
    const qint64 crt = *crt_;
    // The callback runs while the editor is open. A returned error keeps the editor open with the
    // clerk's text, and `written` is set only on success. The list is refreshed only when the
    // editor reports a save and an id came back.
    const MentionWrites writes(set_, d_.mentionPieces);
    std::optional<qint64> written;
    const bool saved = mentionEditor()->EditeazaMentiunea(
        MentionMode::Add, d_.modelLetter, d_.mentionPieces,
        [&](const QDate& date, const QString& text) -> std::optional<QString> {
            const MentionWrite w = writes.add(crt, date, text);
            if (!w.saved) return w.error;
            written = w.id;
            return std::nullopt;
        });
    if (saved && written) showMentions(written);
}

void RegisterWindow::EditMentBClick() {
    const Mention* selected = selectedMention();
    if (!selected) return;
    const qint64 id = selected->id;
    TMentiuni* editor = mentionEditor();
    // The register's room first: the loaded text must not be cut to another's.
    editor->setPieces(d_.mentionPieces);
    // The date and text are loaded before EditeazaMentiunea, which in Modify mode keeps what was
    // loaded.
    editor->DataC->setDate(selected->date);
    editor->MentiuneC->setPlainText(selected->text);
    const MentionWrites writes(set_, d_.mentionPieces);
    const bool saved = editor->EditeazaMentiunea(
        MentionMode::Modify, d_.modelLetter, d_.mentionPieces,
        [&](const QDate& date, const QString& text) -> std::optional<QString> {
            // The mention is found by its id, captured before the editor opened.
            const MentionWrite w = writes.modify(id, date, text);
            return w.saved ? std::nullopt : std::optional<QString>(w.error);
        });
    if (saved) showMentions(id);
}

void RegisterWindow::DelMentBClick() {
    const Mention* selected = selectedMention();
    if (!selected) return;
    const qint64 id = selected->id;
    // The confirmation texts come from the description. After the attempt the list is refreshed
    // either way and stands on its first row.
    if (Mesaj(d_.mentionDeleteTitle, d_.mentionDeleteText, mbDa | mbNu, mkConfirmation) != mrYes) return;
    const MentionWrite w = MentionWrites(set_, d_.mentionPieces).remove(id);
    if (!w.saved) Mesaj(QStringLiteral("Eroare"), w.error, mbOK, mkError);
    showMentions(std::nullopt);
}

statistics::TStatF& RegisterWindow::statisticsWindow() {
    // A TStatF supplied from outside is used first. Otherwise the window creates its own once and
    // keeps it.
    if (statistics_) return *statistics_;
    if (!ownStatistics_) ownStatistics_ = std::make_unique<statistics::TStatF>();
    return *ownStatistics_;
}

void RegisterWindow::OpenBulletin(QPushButton* button) {
    // The button stays disabled while the bulletin opens. It is enabled again only if an act is
    // still current.
    button->setEnabled(false);
    if (crt_ && act_) {
        // The bulletin kind is chosen from the act's CCNP field through the description's bulletin
        // table.
        const statistics::Kind kind = statistics::BulletinKindOf(d_.bulletins, act_->text(QStringLiteral("CCNP")));
        statisticsWindow().OpenBulletinOfAct(kind, *crt_);
    }
    button->setEnabled(crt_.has_value());
}

// Only reports that the mention communication is not yet available.
void RegisterWindow::ListMentBClick() { NotAvailableYet(QStringLiteral("Comunicare de mentiune")); }

}  // namespace orvelin::registers
