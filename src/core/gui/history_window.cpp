/*
 * Browses the change history. HistoryModel serves a vector of HistoryEntry rows to read-only
 * grids, and TIstoricF turns its filter controls into a HistoryFilter, reads matching entries,
 * exports them and shows one record's history. The constructor only builds controls; OpenHistory
 * seeds the dates and the user list, then runs the first search. The search button, Enter in the
 * act number field and OpenHistory all go through CautaBClick, which replaces the model's rows.
 * Double-clicking a row opens a second modal grid with ActHistory for that entry, owned by a
 * dialog on the stack.
 */
#include "core/gui/history_window.h"

#include "core/gui/widgets_helpers.h"
#include "core/ui_seam.h"
#include "core/workspace.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>

namespace orvelin {

namespace {

// First item of the user and register combos, meaning no filter; controlFilter tests the index,
// not this text.
const QString kAll = QStringLiteral("(toti)");
const QString kAllRegisters = QStringLiteral("(toate)");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
constexpr int kActNumberWidth = 6;  // NR of the act tables

QTableView* makeGrid(QWidget* parent, HistoryModel* model) {
    auto* grid = new QTableView(parent);
    grid->setObjectName("Grid");
    grid->setModel(model);
    // Whole rows, one at a time, never edited in place.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

}  // namespace

// ---------------------------------------------------------------- HistoryModel

void HistoryModel::setEntries(std::vector<HistoryEntry> entries) {
    // The reset makes attached views drop their indexes and reread everything; the vector is moved
    // in.
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

int HistoryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(entries_.size()); }
// 11 columns, matching the names in headerData and the cases in data.
int HistoryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 11; }

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    // Only display text is served; every other role is empty.
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const HistoryEntry& e = entries_[size_t(index.row())];
    switch (index.column()) {
    case 0: return e.date.toString(kDateFormat);
    case 1: return e.time;
    case 2: return e.workstation;
    case 3: return e.user;
    case 4: return e.action;
    case 5: return e.table;
    case 6: return e.key;
    // Act 0 shows as an empty cell.
    case 7: return e.act ? QString::number(e.act) : QString();
    case 8: return e.field;
    case 9: return e.before;
    case 10: return e.after;
    default: return {};
    }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const QStringList names = {"Data", "Ora", "Statia", "Utilizator", "Actiunea", "Tabela",
                                      "Cheia", "CRT", "Campul", "Valoarea veche", "Valoarea noua"};
    // Sections outside the 11 names and vertical headers give nothing.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= names.size()) return {};
    return names[section];
}

// ---------------------------------------------------------------- TIstoricF

TIstoricF::TIstoricF(QWidget* parent) : QDialog(parent) {
    setObjectName("TIstoricF");
    setWindowTitle(QStringLiteral("Istoric modificari"));
    resize(1000, 600);

    DeLa = new QDateEdit(this);
    DeLa->setObjectName("DeLa");
    PanaLa = new QDateEdit(this);
    PanaLa->setObjectName("PanaLa");
    for (QDateEdit* d : {DeLa, PanaLa}) {
        d->setDisplayFormat(kDateFormat);
        d->setCalendarPopup(true);
    }
    Utilizator = new QComboBox(this);
    Utilizator->setObjectName("Utilizator");
    Utilizator->setMinimumContentsLength(20);  // UTZ
    Registru = new QComboBox(this);
    Registru->setObjectName("Registru");
    Registru->addItem(kAllRegisters);
    // The registers are filled once here; index 0 stands for all of them.
    for (const HistoryRegister& r : HistoryRegisters()) Registru->addItem(r.name);
    NrAct = new QLineEdit(this);
    NrAct->setObjectName("NrAct");
    NrAct->setMaxLength(kActNumberWidth);
    // 0..999999 matches the six-character limit, so the text always fits a long long.
    NrAct->setValidator(new QIntValidator(0, 999999, NrAct));
    CautaB = MakeButton(this, "CautaB", "&Cauta");
    ExportB = MakeButton(this, "ExportB", "E&xport .xlsx");
    InchideB = MakeButton(this, "InchideB", "&Inchide");

    auto* filters = new QGridLayout;
    filters->addWidget(BindLabel(new QLabel(QStringLiteral("&De la"), this), DeLa), 0, 0);
    filters->addWidget(DeLa, 0, 1);
    filters->addWidget(BindLabel(new QLabel(QStringLiteral("&Pana la"), this), PanaLa), 0, 2);
    filters->addWidget(PanaLa, 0, 3);
    filters->addWidget(BindLabel(new QLabel(QStringLiteral("&Utilizator"), this), Utilizator), 0, 4);
    filters->addWidget(Utilizator, 0, 5);
    filters->addWidget(BindLabel(new QLabel(QStringLiteral("&Registru"), this), Registru), 0, 6);
    filters->addWidget(Registru, 0, 7);
    filters->addWidget(BindLabel(new QLabel(QStringLiteral("&Nr. act"), this), NrAct), 0, 8);
    filters->addWidget(NrAct, 0, 9);
    filters->addWidget(CautaB, 0, 10);
    // The empty stretching column keeps the filters packed to the left.
    filters->setColumnStretch(11, 1);

    model_ = new HistoryModel(this);
    Grid = makeGrid(this, model_);
    Nota = new QLabel(kForeignWritesNote, this);
    Nota->setObjectName("Nota");

    auto* root = new QVBoxLayout(this);
    root->addLayout(filters);
    root->addWidget(Grid, 1);
    root->addWidget(Nota);
    root->addLayout(ButtonRow({ExportB, InchideB}));

    connect(CautaB, &QPushButton::clicked, this, &TIstoricF::CautaBClick);
    connect(ExportB, &QPushButton::clicked, this, &TIstoricF::ExportBClick);
    connect(InchideB, &QPushButton::clicked, this, &TIstoricF::reject);
    // Enter in the act number field searches like the button.
    connect(NrAct, &QLineEdit::returnPressed, this, &TIstoricF::CautaBClick);
    connect(Grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { GridDblClick(index.row()); });
}

void TIstoricF::OpenHistory(const QDate& today) {
    DeLa->setDate(today.addDays(-30));
    PanaLa->setDate(today);
    Utilizator->clear();
    Utilizator->addItem(kAll);
    // The user list is rebuilt from the database on every open, after the "(toti)" entry.
    Utilizator->addItems(HistoryUsers(db()));
    Registru->setCurrentIndex(0);
    NrAct->clear();
    CautaBClick();
}

HistoryFilter TIstoricF::controlFilter() const {
    HistoryFilter f;
    f.from = DeLa->date();
    f.to = PanaLa->date();
    if (Utilizator->currentIndex() > 0) f.user = Utilizator->currentText();
    if (Registru->currentIndex() > 0) f.registerName = Registru->currentText();
    // An empty or unreadable field gives 0.
    f.actNumber = NrAct->text().trimmed().toLongLong();
    return f;
}

// Each search replaces the grid's rows with the database's answer.
void TIstoricF::CautaBClick() { model_->setEntries(ReadHistory(db(), controlFilter())); }

void TIstoricF::ExportBClick() {
    // An empty grid gives a balloon at the grid instead of a save dialog.
    if (model_->entries().empty()) {
        ShowProblem(QStringLiteral("Nu aveti ce exporta."), Grid);
        return;
    }
    // The filter has no "|", so it reaches Qt unchanged; "xlsx" is appended to a name typed
    // without it.
    const auto path = ui().saveFileName(QStringLiteral("Export istoric modificari"), workspace().tempDir,
                                        QStringLiteral("Registru Excel (*.xlsx)"), QStringLiteral("xlsx"));
    if (!path) return;
    try {
        ExportHistory(model_->entries(), *path);
    } catch (const std::exception& e) {
        Mesaj(QStringLiteral("Export istoric"), QString::fromUtf8(e.what()), mbOK, mkError);
        return;
    }
    // Opens the new workbook in its own program; a failure to open is ignored.
    ui().openDocument(*path);
}

void TIstoricF::GridDblClick(int row) {
    // Guards against an invalid index, which gives row -1.
    if (row < 0 || row >= int(model_->entries().size())) return;
    const HistoryEntry& e = model_->entries()[size_t(row)];
    // The dialog lives on the stack; its model, grid and button are its children and go with it on
    // return.
    QDialog act(this);
    act.setObjectName("IstoricAct");
    // With an act number, the title names the act; otherwise it names the key and table.
    act.setWindowTitle(e.act ? QStringLiteral("Istoricul actului (CRT %1)").arg(e.act)
                             : QStringLiteral("Istoricul inregistrarii %1 din %2").arg(e.key, e.table));
    act.resize(900, 450);
    auto* model = new HistoryModel(&act);
    model->setEntries(ActHistory(db(), e));
    auto* layout = new QVBoxLayout(&act);
    layout->addWidget(makeGrid(&act, model), 1);
    auto* close = MakeButton(&act, "InchideB", "&Inchide");
    connect(close, &QPushButton::clicked, &act, &QDialog::reject);
    layout->addLayout(ButtonRow({close}));
    // Run through the Ui seam rather than by calling exec directly.
    ui().execDialog(&act);
}

}  // namespace orvelin
