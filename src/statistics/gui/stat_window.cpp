/*
 * Implements the statistics window: one tab per bulletin kind, each a QTableView over a
 * BulletinPageModel that lists the bulletins of the month picked in LunaX. The model reads every
 * bulletin reference of the period in load() but the row fields in batches of kFetchRows, adding
 * more on scroll or through fetchTo. Pages load lazily: reloadPages empties them all and loads
 * only the visible one, and loaded_ makes ensureLoaded read a page once until it is cleared. The
 * buttons run the act pickers, the per-kind editors, the printing options and the export; after
 * each change the page is reread and the grid put back on the bulletin by its IDEXT.
 */
#include "statistics/gui/stat_window.h"

#include "statistics/bulletins.h"
#include "statistics/gui/bulletin_editor.h"
#include "statistics/gui/select_dialogs.h"
#include "statistics/printing.h"

#include "core/gui/contor.h"
#include "core/gui/widgets_helpers.h"
#include "core/services.h"
#include "core/startup.h"
#include "core/ui_seam.h"
#include "documents/rtf_replace.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace orvelin::statistics {

namespace {

// A page column: the field it shows and its header title. LUNAEXT and TRANSCRISS are display names
// only; the model reads DINDATA and TRANSCRIS for them.
struct PageColumn {
    const char* field;
    const char* title;
};

// The position in each list is the view column index used by data, headerData and sortField.
const std::vector<PageColumn>& pageColumns(Kind kind) {
    static const std::vector<PageColumn> live{{"NREXT", "Numar"},         {"LUNAEXT", "Luna"},
                                              {"NR", "Numar"},            {"DINDATA", "Din data"},
                                              {"TRANSCRISS", "Transcris"}, {"CNUMEP", "Nume si prenume copil"},
                                              {"CCNP", "C.N.P."}};
    static const std::vector<PageColumn> still{{"NREXT", "Numar"},    {"LUNAEXT", "Luna"},
                                               {"NR", "Numar"},       {"DINDATA", "Din data"},
                                               {"CNUMEP", "Nume si prenume copil"}, {"CDATAN", "Data nasterii"}};
    static const std::vector<PageColumn> marriage{{"NREXT", "Numar"},         {"LUNAEXT", "Luna"},
                                                  {"NR", "Numar"},            {"DINDATA", "Din data"},
                                                  {"TRANSCRISS", "Transcris"}, {"MNUMEP", "Sotul"},
                                                  {"FNUMEP", "Sotia"}};
    static const std::vector<PageColumn> death{{"NREXT", "Numar"},         {"LUNAEXT", "Luna"},
                                               {"NR", "Numar"},            {"DINDATA", "Din data"},
                                               {"TRANSCRISS", "Transcris"}, {"NUMEP", "Nume si prenume decedat"},
                                               {"CNP", "C.N.P."}};
    return ForKind(kind, live, still, marriage, death);
}

// An invalid date shows as an empty cell.
QString dmy(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

// The month list's position that shows the month of `date` (the oldest it has for
// an older one).
int offsetOf(const QDate& date, const QDate& today) {
    // No date puts the list on the current month, position 0.
    if (!date.isValid()) return 0;
    // Whole months between the two dates: today in May and a date in December of the previous year
    // give 12 + 5 - 12 = 5, clamped to 3, the oldest month offered; a date later than today gives
    // a negative count and so 0.
    const int months = (today.year() - date.year()) * 12 + today.month() - date.month();
    return std::clamp(months, 0, 3);
}

}  // namespace

// ---------------------------------------------------------------- a page

BulletinPageModel::BulletinPageModel(Kind kind, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind), order_(QLatin1String(kPageOrder)) {
    // The fields the page shows, and its bulletins' identifiers.
    columns_ << QStringLiteral("IDEXT");
    // Display names are mapped to the fields they read and duplicates skipped, so for live births
    // the fields are IDEXT, NREXT, DINDATA, NR, TRANSCRIS, CNUMEP, CCNP, with DINDATA read once
    // for both date columns.
    for (const PageColumn& c : pageColumns(kind_)) {
        QString f = QLatin1String(c.field);
        if (f == QLatin1String("LUNAEXT")) f = QStringLiteral("DINDATA");
        if (f == QLatin1String("TRANSCRISS")) f = QStringLiteral("TRANSCRIS");
        if (!columns_.contains(f)) columns_ << f;
    }
}

void BulletinPageModel::load(const Period& period) {
    // The reset brackets the clearing and reading so attached views drop the old rows; a period
    // without a valid start, such as the empty one reloadPages passes, leaves the page empty.
    beginResetModel();
    rows_.clear();
    list_.clear();
    if (period.from.isValid()) {
        list_ = BulletinListOf(kind_, period, order_);
        // All references are kept in list_, but only the first batch of rows is read now.
        const size_t first = std::min(list_.size(), size_t(kFetchRows));
        rows_ = BulletinRowsOf(kind_, std::vector<BulletinRef>(list_.begin(), list_.begin() + qsizetype(first)), columns_);
    }
    endResetModel();
}

bool BulletinPageModel::canFetchMore(const QModelIndex& parent) const {
    // A flat table: only the root has rows, and more can be fetched while references remain
    // unread.
    return !parent.isValid() && rows_.size() < list_.size();
}

void BulletinPageModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent)) fetchTo(int(rows_.size()));
}

void BulletinPageModel::fetchTo(int row) {
    // A row already read or past the list needs nothing.
    if (row < int(rows_.size()) || row >= int(list_.size())) return;
    // Whole batches, so that the grid's next scroll finds its rows read.
    const size_t from = rows_.size();
    // Reading runs to the end of the batch holding row, capped at the list's end: a row in the
    // third batch reads through the end of the third batch.
    const size_t to = std::min(list_.size(), (size_t(row) / kFetchRows + 1) * kFetchRows);
    std::vector<Row> more =
        BulletinRowsOf(kind_, std::vector<BulletinRef>(list_.begin() + qsizetype(from), list_.begin() + qsizetype(to)), columns_);
    // Rows are appended from the current end, so those already read are never read again.
    beginInsertRows({}, int(from), int(to) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    endInsertRows();
}

QString BulletinPageModel::sortField(int column) const {
    const auto& columns = pageColumns(kind_);
    // Out-of-range columns give an empty field name.
    if (column < 0 || column >= int(columns.size())) return {};
    const QString f = QLatin1String(columns[size_t(column)].field);
    if (f == QLatin1String("LUNAEXT")) return QStringLiteral("DINDATA");
    if (f == QLatin1String("TRANSCRISS")) return QStringLiteral("TRANSCRIS");
    return f;
}

// Searches the references, not the rows read, then reads batches up to the match so index(row) is
// usable; -1 when the bulletin is not in this page's period.
int BulletinPageModel::rowOf(qint64 idext) {
    for (size_t i = 0; i < list_.size(); ++i) {
        if (list_[i].idext != idext) continue;
        fetchTo(int(i));
        return int(i);
    }
    return -1;
}

int BulletinPageModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int BulletinPageModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(pageColumns(kind_).size());
}

QVariant BulletinPageModel::data(const QModelIndex& index, int role) const {
    // Only display text; a row not yet read shows nothing.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(rows_.size())) return {};
    const Row& r = rows_[size_t(index.row())];
    const QString f = QLatin1String(pageColumns(kind_)[size_t(index.column())].field);
    // The month column shows DINDATA as month.year; the transcribed column shows X only when
    // TRANSCRIS is 1.
    if (f == QLatin1String("LUNAEXT")) return r.date(QStringLiteral("DINDATA")).toString(QStringLiteral("MM.yyyy"));
    if (f == QLatin1String("TRANSCRISS")) return r.number(QStringLiteral("TRANSCRIS")) == 1 ? QStringLiteral("X") : QString();
    // Both date fields show day.month.year, blank when not set.
    if (f == QLatin1String("DINDATA") || f == QLatin1String("CDATAN")) return dmy(r.date(f));
    return r.text(f);
}

QVariant BulletinPageModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    const auto& columns = pageColumns(kind_);
    if (section < 0 || section >= int(columns.size())) return {};
    return QString::fromUtf8(columns[size_t(section)].title);
}

// ---------------------------------------------------------------- the window

TStatF::TStatF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TStatF"));
    setWindowTitle(QStringLiteral("Buletine statistice"));
    LunaX = new QComboBox(this);
    LunaX->setObjectName(QStringLiteral("LunaX"));
    LunaX->addItems({QStringLiteral("Curenta"), QStringLiteral("Anterioara"), QStringLiteral("Acum doua luni"),
                     QStringLiteral("Acum trei luni")});
    NrRec = new QLabel(QStringLiteral("Nr.buletine :"), this);
    NrRec->setObjectName(QStringLiteral("NrRec"));
    AddActB = MakeButton(this, "AddActB", "Adauga Buletin");
    EditActB = MakeButton(this, "EditActB", "Modifica Buletin");
    DelActB = MakeButton(this, "DelActB", "Sterge Buletin");
    RapB = MakeButton(this, "RapB", "Listare Buletine");
    ExportB = MakeButton(this, "ExportB", "Export in DBF");
    ExportB->setToolTip(QStringLiteral("Exporta Buletinele in format DBF."));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ExpComplet = PopupMenu1->addAction(QStringLiteral("Export Format complet"));
    ExpComplet->setObjectName(QStringLiteral("ExpComplet"));
    ExpTM = PopupMenu1->addAction(QStringLiteral("Export Format Timisoara"));
    ExpTM->setObjectName(QStringLiteral("ExpTM"));
    connect(ExpComplet, &QAction::triggered, this, [this] { ExportProc(ExportFormat::Complete); });
    connect(ExpTM, &QAction::triggered, this, [this] { ExportProc(ExportFormat::Timisoara); });

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Tab index, grid name index and int(kind) must agree: tabs are added in kKinds order, while
    // grid() and activeKind() go between tab index and kind directly.
    const char* gridNames[] = {"Grid1", "SMDBGrid2", "SMDBGrid1", "Grid4"};
    for (Kind kind : kKinds) {
        auto* model = new BulletinPageModel(kind, this);
        models_[size_t(kind)] = model;
        auto* view = new QTableView(this);
        view->setObjectName(QLatin1String(gridNames[size_t(kind)]));
        view->setModel(model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->verticalHeader()->hide();
        view->setWordWrap(false);
        view->horizontalHeader()->setSectionsClickable(true);
        view->horizontalHeader()->setStretchLastSection(true);
        // Columns are fitted to their contents after every load.
        connect(model, &QAbstractItemModel::modelReset, view, [view] { view->resizeColumnsToContents(); });
        view->setAccessibleName(Info(kind).pageCaption.trimmed());
        // Double-click edits only while Edit is enabled, which updateButtons ties to the page
        // having bulletins.
        connect(view, &QTableView::doubleClicked, this, [this] {
            if (EditActB->isEnabled()) EditActBClick();
        });
        connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, kind](int column) {
            BulletinPageModel* m = page(kind);
            // Sorting under two bulletins is skipped; otherwise the page is reread in the clicked
            // column's order for the current month and the grid returned to the bulletin it stood
            // on.
            if (m->total() < 2) return;
            const std::optional<qint64> keep = currentBulletin();
            m->setOrder(m->sortField(column));
            m->load(MonthView(LunaX->currentIndex(), Today()));
            showBulletin(kind, keep);
        });
        PageControl1->addTab(view, Info(kind).pageCaption);
        switch (kind) {
        case Kind::LiveBirth: Grid1 = view; break;
        case Kind::Stillbirth: SMDBGrid2 = view; break;
        case Kind::Marriage: SMDBGrid1 = view; break;
        case Kind::Death: Grid4 = view; break;
        }
    }
    connect(PageControl1, &QTabWidget::currentChanged, this, &TStatF::pageShown);
    // A new month empties every page and reloads the visible one.
    connect(LunaX, &QComboBox::currentIndexChanged, this, [this] { reloadPages(); });
    connect(AddActB, &QPushButton::clicked, this, &TStatF::AddActBClick);
    connect(EditActB, &QPushButton::clicked, this, &TStatF::EditActBClick);
    connect(DelActB, &QPushButton::clicked, this, &TStatF::DelActBClick);
    connect(RapB, &QPushButton::clicked, this, &TStatF::RapBClick);
    // The export menu opens just below the button.
    connect(ExportB, &QPushButton::clicked, this, [this] { PopupMenu1->popup(ExportB->mapToGlobal(ExportB->rect().bottomLeft())); });

    // Indexed by kind in this order; editors and dialogs are made once and reused.
    editors_ = {new TStatNasVF(this), new TStatNasMF(this), new TStatCasF(this), new TStatDecesF(this)};
    selectNas_ = new TSelectNasF(this);
    selectCas_ = new TSelectCasF(this);
    selectDec_ = new TSelectDecF(this);
    selStat_ = new TSelStatF(this);

    auto* header = new QHBoxLayout;
    header->addWidget(BindLabel(new QLabel(QStringLiteral("Afiseaza &luna"), this), LunaX));
    header->addWidget(LunaX);
    header->addStretch();
    header->addWidget(NrRec);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {AddActB, EditActB, DelActB, RapB, ExportB}) buttons->addWidget(b);
    buttons->addStretch();
    auto* page = new QVBoxLayout(this);
    page->addWidget(MakeDialogHeader(this, QStringLiteral("Buletine statistice"), 1.3));
    page->addLayout(header);
    page->addLayout(buttons);
    page->addWidget(PageControl1, 1);
    resize(900, 560);
}

TStatF::~TStatF() = default;

// With no current tab the index -1 is treated as the first page.
Kind TStatF::activeKind() const { return kKinds[size_t(std::max(0, PageControl1->currentIndex()))]; }

QTableView* TStatF::grid(Kind kind) const { return qobject_cast<QTableView*>(PageControl1->widget(int(kind))); }

// The IDEXT of the current row, read from the rows already fetched; nothing when no row is
// current.
std::optional<qint64> TStatF::currentBulletin() const {
    const Kind kind = activeKind();
    const int row = grid(kind)->currentIndex().row();
    const auto& rows = page(kind)->rows();
    if (row < 0 || row >= int(rows.size())) return std::nullopt;
    return rows[size_t(row)].number(QStringLiteral("IDEXT"));
}

// Each page is read once until loaded_ is cleared; after the read the grid stands on its first
// bulletin, if any.
void TStatF::ensureLoaded(Kind kind) {
    if (loaded_[size_t(kind)]) return;
    page(kind)->load(MonthView(LunaX->currentIndex(), Today()));
    loaded_[size_t(kind)] = true;
    if (page(kind)->rowCount() > 0) grid(kind)->setCurrentIndex(page(kind)->index(0, 0));
}

void TStatF::reloadPages() {
    // Hidden pages stay empty until pageShown or showBulletin loads them for the new month.
    loaded_ = {};
    for (Kind kind : kKinds) page(kind)->load({});  // emptied until shown
    ensureLoaded(activeKind());
    updateButtons();
}

void TStatF::pageShown() {
    ensureLoaded(activeKind());
    updateButtons();
}

void TStatF::updateButtons() {
    // The count comes from the model's total; Edit, Delete, Listing and Export need at least one
    // bulletin, while Add is not touched here.
    const int count = page(activeKind())->total();
    for (QPushButton* b : {EditActB, DelActB, RapB, ExportB}) b->setEnabled(count > 0);
    NrRec->setText(QStringLiteral("Nr.buletine : %1").arg(count));
}

void TStatF::showBulletin(Kind kind, std::optional<qint64> idext) {
    // Changing the tab also runs pageShown through currentChanged; ensureLoaded below does nothing
    // if that already loaded the page.
    if (PageControl1->currentIndex() != int(kind)) PageControl1->setCurrentIndex(int(kind));
    ensureLoaded(kind);
    BulletinPageModel* m = page(kind);
    // A missing or unknown bulletin falls back to the first row; on an empty page no row is made
    // current.
    int row = idext ? m->rowOf(*idext) : -1;
    if (row < 0 && m->rowCount() > 0) row = 0;
    if (row >= 0) {
        grid(kind)->setCurrentIndex(m->index(row, 0));
        grid(kind)->scrollTo(m->index(row, 0));
    }
    updateButtons();
}

// Starts on the first tab; after the modal run every page is emptied and marked unloaded, so the
// next showing reads everything anew.
void TStatF::StatShow() {
    PageControl1->setCurrentIndex(0);
    reloadPages();
    ui().execDialog(this);
    loaded_ = {};
    for (Kind kind : kKinds) page(kind)->load({});
}

bool TStatF::editBulletin(Kind kind, qint64 idext) {
    // Edit stays disabled while the editor is open; the updateButtons call in showBulletin enables
    // it again.
    EditActB->setEnabled(false);
    const bool saved = editor(kind)->Editeaza(idext);
    ensureLoaded(kind);
    // The page is reread after the editor closes, so a saved bulletin shows its new fields, and
    // the grid returns to it.
    page(kind)->load(MonthView(LunaX->currentIndex(), Today()));
    showBulletin(kind, idext);
    return saved;
}

// OtherKind means the act already has a bulletin of the other birth kind; it is replaced only
// after the clerk agrees, and that outcome goes through the same switch. Exceptions are not caught
// here; both callers catch them.
std::optional<qint64> TStatF::createFor(Kind kind, qint64 crt) {
    Creation c = CreateBulletin(kind, crt, Today());
    if (c.outcome == Creation::OtherKind) {
        const QString text = kind == Kind::LiveBirth
                                 ? QStringLiteral("\rActul are un buletin de nascut mort, facut cand nu avea C.N.P.\r"
                                                  "Il inlocuim cu un buletin de nascut viu?")
                                 : QStringLiteral("\rActul are un buletin de nascut viu, facut cand avea C.N.P.\r"
                                                  "Il inlocuim cu un buletin de nascut mort?");
        // Declining returns nothing without a further message.
        if (Mesaj(QStringLiteral("Buletin Statistic"), text, mbDa | mbNu, mkConfirmation) != mrYes) return std::nullopt;
        c = ReplaceBirthBulletin(kind, crt, Today());
    }
    // A bulletin made now or found already made is opened; a vanished act and every other outcome
    // are reported and give nothing.
    switch (c.outcome) {
    case Creation::Created:
    case Creation::Existing: return c.idext;
    case Creation::NoAct:
        Mesaj(QStringLiteral("Buletin Statistic"), QStringLiteral("\rActul nu mai exista: a fost sters de pe alt calculator."),
              mbOK, mkError);
        return std::nullopt;
    default:
        Mesaj(QStringLiteral("Buletin Statistic"), QStringLiteral("\r") + c.error, mbOK, mkError);
        return std::nullopt;
    }
}

// Uses the act's existing bulletin or creates one; an exception is shown and gives false, as does
// ending with no bulletin. Otherwise the result is whether the editor saved.
bool TStatF::OpenBulletinOfAct(Kind kind, qint64 crt) {
    std::optional<qint64> idext;
    try {
        idext = FindBulletin(kind, crt);
        if (!idext) idext = createFor(kind, crt);
    } catch (const std::exception& e) {
        Mesaj(QStringLiteral("Eroare"), QString::fromUtf8(e.what()), mbOK, mkError);
        return false;
    }
    if (!idext) return false;
    // The month list shows the act's month, the page stands on its bulletin.
    if (const auto b = ReadBulletin(kind, *idext)) {
        // Blocked so the index change does not reload every page; clearing loaded_ below makes
        // showBulletin read the visible page for the new month.
        const QSignalBlocker quiet(LunaX);
        LunaX->setCurrentIndex(offsetOf(b->date(QStringLiteral("DINDATA")), Today()));
    }
    loaded_ = {};
    showBulletin(kind, idext);
    return editor(kind)->Editeaza(*idext);
}

// Add stays disabled while the picker and editor run and is enabled again at the end of every
// path. Both birth kinds use TSelectNasF, told which kind to list.
void TStatF::AddActBClick() {
    AddActB->setEnabled(false);
    const Kind kind = activeKind();
    std::optional<qint64> crt;
    switch (kind) {
    case Kind::LiveBirth: crt = selectNas_->Alege(true); break;
    case Kind::Stillbirth: crt = selectNas_->Alege(false); break;
    case Kind::Marriage: crt = selectCas_->Alege(); break;
    case Kind::Death: crt = selectDec_->Alege(); break;
    }
    std::optional<qint64> idext;
    if (crt) {
        try {
            idext = createFor(kind, *crt);
        } catch (const std::exception& e) {
            // A failed creation is reported and nothing is opened.
            Mesaj(QStringLiteral("Eroare"), QString::fromUtf8(e.what()), mbOK, mkError);
        }
    }
    if (idext) {
        // When the bulletin cannot be read the month list stays as it is.
        const auto b = ReadBulletin(kind, *idext);
        const QSignalBlocker quiet(LunaX);
        if (b) LunaX->setCurrentIndex(offsetOf(b->date(QStringLiteral("DINDATA")), Today()));
        loaded_ = {};
        showBulletin(kind, idext);
        // Whether the clerk saved is not used here.
        editBulletin(kind, *idext);
    }
    AddActB->setEnabled(true);
    updateButtons();
}

void TStatF::EditActBClick() {
    const std::optional<qint64> idext = currentBulletin();
    if (!idext) return;
    editBulletin(activeKind(), *idext);
}

// Asks with the bulletin's NREXT, deletes it, then rereads the page and moves to its last
// bulletin, reading every batch up to it.
void TStatF::DelActBClick() {
    const Kind kind = activeKind();
    const int row = grid(kind)->currentIndex().row();
    const auto& rows = page(kind)->rows();
    if (row < 0 || row >= int(rows.size())) return;
    // A copy, so the values stay usable whatever the model does with its rows.
    const Row bulletin = rows[size_t(row)];
    if (Mesaj(QStringLiteral("Stergere Buletin"),
              QStringLiteral("Doriti sa stergeti buletinul numarul ") + bulletin.text(QStringLiteral("NREXT")) +
                  QStringLiteral(" ?"),
              mbDa | mbNu, mkConfirmation) != mrYes)
        return;
    try {
        DeleteBulletin(kind, bulletin.number(QStringLiteral("IDEXT")));
    } catch (const std::exception& e) {
        Mesaj(QStringLiteral("Eroare"), QString::fromUtf8(e.what()), mbOK, mkError);
    }
    // The page is reread even when the delete failed.
    page(kind)->load(MonthView(LunaX->currentIndex(), Today()));
    const int last = page(kind)->total() - 1;
    // On an empty page last is -1; fetchTo ignores it and no row is made current.
    page(kind)->fetchTo(last);
    if (last >= 0) grid(kind)->setCurrentIndex(page(kind)->index(last, 0));
    updateButtons();
}

// The period comes from the month list, not the dialog; the bulletins to print are counted first
// to size the progress bar, and a count of zero stops before any document is made.
void TStatF::RapBClick() {
    std::optional<PrintRequest> request = selStat_->Alege();
    if (!request) return;
    const Kind kind = activeKind();
    request->period = MonthView(LunaX->currentIndex(), Today());
    const qsizetype count = qsizetype(BulletinsToPrint(kind, *request).size());
    if (count == 0) {
        Mesaj(QStringLiteral("Listare Buletine statistice"), QStringLiteral("\rNu exista niciun Buletin in intervalul ales!"),
              mbOK, mkError);
        return;
    }
    TContor& progress = Contor();
    progress.Descr->setText(QStringLiteral("Creez Buletinele..."));
    progress.Bar->setMaximum(int(count));
    progress.ShowProgress();
    // The callback steps the bar while the document is made; the bar is hidden before any outcome
    // is shown.
    const PrintOutcome out = MakeBulletinDocument(kind, *request, [&progress] { progress.StepProgress(); });
    progress.HideProgress();
    switch (out.status) {
    case PrintOutcome::Made: OpenFinishedFile(out.document); break;
    case PrintOutcome::Empty:
        Mesaj(QStringLiteral("Listare Buletine statistice"), QStringLiteral("\rNu exista niciun Buletin in intervalul ales!"),
              mbOK, mkError);
        break;
    case PrintOutcome::Failed:
        Mesaj(QStringLiteral("Listare Buletine statistice"), QStringLiteral("\r") + out.error, mbOK, mkError);
        break;
    }
}

// Checks for acts of the period missing a bulletin before asking for a folder; the clerk can stop
// after the report, at the folder choice, or at any existing file.
void TStatF::ExportProc(ExportFormat format) {
    const int offset = LunaX->currentIndex();
    const QDate today = Today();
    // The acts of the period without a bulletin, shown before anything else.
    MissingBulletins missing;
    TContor& progress = Contor();
    progress.Descr->setText(QStringLiteral("Verific datele..."));
    // The check is one call, so the four steps below only fill the bar after it returns.
    progress.Bar->setMaximum(4);
    progress.ShowProgress();
    try {
        missing = FindMissingBulletins(CheckedPeriod(offset, today));
    } catch (const std::exception& e) {
        progress.HideProgress();
        Mesaj(QStringLiteral("Export DBF"), QStringLiteral("\r") + QString::fromUtf8(e.what()), mbOK, mkError);
        return;
    }
    for (int i = 0; i < 4; ++i) progress.StepProgress();
    progress.HideProgress();
    if (!missing.empty()) {
        const QString report = WriteMissingReport(missing);
        if (!report.isEmpty()) OpenFinishedFile(report);
        // A local event loop waits reportPauseMs before the question while events keep being
        // processed; zero or less skips the wait.
        if (reportPauseMs > 0) {
            QEventLoop pause;
            QTimer::singleShot(reportPauseMs, &pause, &QEventLoop::quit);
            pause.exec();
        }
        if (Mesaj(QStringLiteral("Export DBF"), QStringLiteral("\rAveti Borderouri statistice lipsa!\rContinuam asa?"),
                  mbDa | mbNu, mkWarning) != mrYes)
            return;
    }
    const std::optional<QString> chosen = ui().browseForFolder(QStringLiteral("Alegeti Directorul"), QString());
    // A cancelled or empty choice stops the export.
    if (!chosen || chosen->isEmpty()) return;
    const QString folder = WithoutTrailingSeparator(*chosen);
    // Declining any one file stops the whole export.
    for (const QString& path : ExistingExportFiles(folder)) {
        if (Mesaj(QStringLiteral("Inlocuire"),
                  QStringLiteral("Fisierul ") + QFileInfo(path).fileName() +
                      QStringLiteral(" exista in Directorul selectat.\rIl inlocuim?"),
                  mbDa | mbNu, mkWarning) != mrYes)
            return;
    }
    ExportRequest request;
    request.format = format;
    // The exported period depends on the format as well as the month offset; the checked period
    // above came from CheckedPeriod instead.
    request.period = ExportedPeriod(format, offset, today);
    request.folder = folder;
    // Each kind is exported in the order its page is sorted by.
    for (Kind kind : kKinds) request.order[size_t(kind)] = page(kind)->order();
    const ExportOutcome out = WriteExport(request);
    // Every notice the export returns is shown in turn, with its own message kind.
    for (const Notice& n : out.notices) Mesaj(n.title, n.text, mbOK, n.kind);
}

// Enter in any grid edits the current bulletin when Edit is enabled and is consumed either way;
// other keys go to QDialog.
void TStatF::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        qobject_cast<QTableView*>(focusWidget()) != nullptr) {
        if (EditActB->isEnabled()) EditActBClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace orvelin::statistics
