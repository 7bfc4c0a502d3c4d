/*
 * Lists rectification files under a filter panel, shows the entries of the chosen file in a lower
 * table, and opens two modal editors, one for files and one for entries. Before each open the
 * window gives the editor a save callback that calls the store and converts its Outcome with
 * asWrite. RectificariShow opens the scan register, fills the list and runs the window modally.
 * After it, filter edits go through ApplyFilter and row changes go through rowChanged, which
 * reloads the entries. The filtering_ flag is shared by these paths so that refilling a filter
 * combo does not start a second reopen.
 */
#include "transcriptions/gui/rectificari_window.h"

#include "transcriptions/gui/transcr_add.h"

#include "registers/common/gui/comun_ment.h"
#include "registers/common/gui/diacritics_box.h"
#include "registers/common/gui/window_parts.h"

#include "controls/date_edit.h"
#include "core/startup.h"
#include "core/gui/scan_window.h"
#include "core/gui/widgets_helpers.h"
#include "core/office_settings.h"
#include "core/scans.h"
#include "core/ui_seam.h"
#include "documents/rtf_replace.h"
#include "documents/template_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <iterator>

namespace orvelin::transcriptions {

using registers::CommandButton;

namespace {

// Turns a store Outcome into the WriteResult the editors expect: the saved flag, the error text,
// and the new or changed id as crt, which callers later read from result().crt.
registers::WriteResult asWrite(const Outcome& o) {
    registers::WriteResult w;
    w.saved = o.saved;
    w.crt = o.id;
    w.error = o.error;
    return w;
}

// Refills a town-hall combo with the distinct PRIMARIA values and keeps its text. With withAny,
// kIndiferent comes first and a text not in the list falls back to index 0. For example, at = -1
// gives max(-1, 0) = 0. Without withAny the index stays -1 and the typed text is put back as edit
// text. Clearing the combo changes its index, so the window wraps filter-combo calls in
// filtering_.
void fillTownHalls(QComboBox* combo, bool withAny) {
    const QString text = combo->currentText();
    combo->clear();
    if (withAny) combo->addItem(kIndiferent);
    FillComboDistinct(combo, QStringLiteral("Rectificari"), Filter(), QStringLiteral("PRIMARIA"));
    const int at = combo->findText(text, Qt::MatchExactly);
    combo->setCurrentIndex(withAny ? std::max(at, 0) : at);
    if (!withAny) combo->setEditText(text);
}

}  // namespace

// ---------------------------------------------------------------- TRectifAdd

TRectifAdd::TRectifAdd(QWidget* parent) : ActEditor(RectificationRegister(), registers::RegisterRules{}, parent) {
    setObjectName(QStringLiteral("TRectifAdd"));
    TipAct = comboBox(QStringLiteral("TIPACT"), ActKinds(), false);
    TipAct->setObjectName(QStringLiteral("TipAct"));
    Nume = textEdit(QStringLiteral("NUME"));
    Nume->setObjectName(QStringLiteral("Nume"));
    Primaria = comboBox(QStringLiteral("PRIMARIA"), {}, true);
    Primaria->setObjectName(QStringLiteral("Primaria"));
    Primaria->setInsertPolicy(QComboBox::NoInsert);
    NrAct = textEdit(QStringLiteral("NRACT"));
    NrAct->setObjectName(QStringLiteral("NrAct"));
    DinData = dateEdit(QStringLiteral("DINDATA"), true);
    DinData->setObjectName(QStringLiteral("DinData"));
    NrAdr = textEdit(QStringLiteral("NRADR"));
    NrAdr->setObjectName(QStringLiteral("NrAdr"));
    DataAdr = dateEdit(QStringLiteral("DATAADR"), true);
    DataAdr->setObjectName(QStringLiteral("DataAdr"));
    // The editor treats DinData as its last control.
    setLastControl(DinData);
    ArataScanB->setText(QStringLiteral("Arata scanare"));
    AddScanB->setText(QStringLiteral("Adauga scanare"));
    DelScanB->setText(QStringLiteral("Sterge scanare"));

    // The holder and the town hall whole on their rows; each number beside its
    // date. Enter goes down the rows and the act's date, the last, saves.
    auto* box = new QGroupBox(QStringLiteral("Act rectificat"), this);
    registers::EditorForm f(box, 2);
    f.add(TipAct, label(QStringLiteral("&TIP Act"), TipAct));
    f.next();
    f.add(Nume, label(QStringLiteral("&Nume si prenume"), Nume), 2);
    f.add(Primaria, label(QStringLiteral("&Primaria"), Primaria), 2);
    f.add(NrAdr, label(QStringLiteral("Nr.&adresa"), NrAdr));
    f.add(DataAdr, label(QStringLiteral("d&in data"), DataAdr, QStringLiteral("Adresa din data")));
    f.add(NrAct, label(QStringLiteral("Nr.a&ct"), NrAct));
    f.add(DinData, label(QStringLiteral("din &data"), DinData, QStringLiteral("Actul din data")));
    FitToChars(Nume, 50);
    FitToChars(Primaria, 50);
    // The casts give the braced list a single element type, because two QLineEdit pointers and a
    // QWidget loop variable would not deduce one otherwise.
    for (QWidget* w : {static_cast<QWidget*>(NrAdr), static_cast<QWidget*>(NrAct)}) FitToChars(w, 20);
    // Tab follows this array: each widget is chained to the one before it, so seven widgets give
    // six setTabOrder calls. A new input must be inserted here at its place.
    QWidget* order[] = {TipAct, Nume, Primaria, NrAdr, DataAdr, NrAct, DinData};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    auto* page = new QVBoxLayout(this);
    page->addWidget(Titlu);
    page->addWidget(box);
    page->addWidget(ScanPanel);
    page->addLayout(ButtonRow({MemoBut, CancelBut}));
}

// Refills the town halls without the "any" item, and only then blanks the edit text, since
// fillTownHalls restores the previous text.
void TRectifAdd::CurataCampurile() {
    fillTownHalls(Primaria, false);
    Primaria->setEditText(QString());
    for (QLineEdit* e : {NrAdr, Nume, NrAct}) e->clear();
    DataAdr->setDate(QDate::currentDate());
    DinData->setDate(QDate::currentDate());
}

// clearResult runs before the modal loop, so saved() reports only this session. UpdateScanButtons
// uses the ScanFile the window set before calling.
bool TRectifAdd::Deschide(const QString& caption) {
    setWindowTitle(caption);
    Titlu->setText(caption.toUpper());
    clearResult();
    UpdateScanButtons();
    TipAct->setFocus();
    ui().execDialog(this);
    return saved();
}

bool TRectifAdd::openNew() {
    CurataCampurile();
    return Deschide(QStringLiteral("Adaugare Act rectificat"));
}

// The id is unused here, because the window's save callback already holds it. The town halls are
// read again before load puts the stored values over the emptied fields.
bool TRectifAdd::openStored(qint64, const ActRecord& file) {
    CurataCampurile();
    load(file);
    return Deschide(QStringLiteral("Modificare Act"));
}

// ---------------------------------------------------------------- TRectifDet

TRectifDet::TRectifDet(QWidget* parent)
    : ActEditor(RectificationEntryRegister(), registers::RegisterRules{&checks_}, parent) {
    // checks_ was handed to the rules by address in the initializer and is filled in below, after
    // the base is built.
    setObjectName(QStringLiteral("TRectifDet"));
    Rubrica = comboBox(QStringLiteral("RUBRICA"), {}, true);
    Rubrica->setObjectName(QStringLiteral("Rubrica"));
    Rubrica->setInsertPolicy(QComboBox::NoInsert);
    Gresit = textEdit(QStringLiteral("GRESIT"));
    Gresit->setObjectName(QStringLiteral("Gresit"));
    Corect = textEdit(QStringLiteral("CORECT"));
    Corect->setObjectName(QStringLiteral("Corect"));
    checks_ = {registers::Required(QStringLiteral("RUBRICA"), QStringLiteral("Nu ati specificat rubrica!"))};
    setLastControl(Corect);
    // Entries carry no scans, so the scan panel inherited from ActEditor is hidden and never
    // updated here.
    ScanPanel->hide();
    auto* grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral("Ru&brica"), Rubrica), 0, 0);
    grid->addWidget(Rubrica, 0, 1);
    grid->addWidget(label(QStringLiteral("&Gresit"), Gresit), 1, 0);
    grid->addWidget(Gresit, 1, 1);
    grid->addWidget(label(QStringLiteral("&Corect"), Corect), 2, 0);
    grid->addWidget(Corect, 2, 1);
    auto* page = new QVBoxLayout(this);
    page->addWidget(Titlu);
    page->addLayout(grid);
    page->addLayout(ButtonRow({MemoBut, CancelBut}));
    FitToChars(Rubrica, 32);
    FitToChars(Gresit, 40);
    FitToChars(Corect, 40);
}

// Rubrica is read again from the RectifDet table on each open, so rubrics typed in earlier entries
// become choices. The loaded text is kept, and the index is set to -1 so that no list item
// replaces it.
bool TRectifDet::Deschide(const QString& caption) {
    setWindowTitle(caption);
    Titlu->setText(caption.toUpper());
    const QString text = Rubrica->currentText();
    Rubrica->clear();
    FillComboDistinct(Rubrica, QStringLiteral("RectifDet"), Filter(), QStringLiteral("RUBRICA"));
    Rubrica->setCurrentIndex(-1);
    Rubrica->setEditText(text);
    clearResult();
    Rubrica->setFocus();
    ui().execDialog(this);
    return saved();
}

bool TRectifDet::openNew() {
    // Loading three empty fields clears whatever the previous entry left in the editor.
    load(ActRecord().set(QStringLiteral("RUBRICA"), QString()).set(QStringLiteral("GRESIT"), QString())
             .set(QStringLiteral("CORECT"), QString()));
    return Deschide(QStringLiteral("Adaugare rectificare"));
}

bool TRectifDet::openStored(qint64, const ActRecord& entry) {
    load(entry);
    return Deschide(QStringLiteral("Modificare Rectificare"));
}

// ---------------------------------------------------------------- TRectificari

TRectificari::TRectificari(TSelectRef* report, QWidget* parent)
    : RecordListWindow(RectificationRegister(), QStringLiteral("Total rectificari afisate :"), parent),
      fileEditor_(new TRectifAdd(this)),
      entryEditor_(new TRectifDet(this)),
      report_(report) {
    setObjectName(QStringLiteral("TRectificari"));
    setWindowTitle(QStringLiteral("Orvelin"));

    // The kind filter starts with kIndiferent, followed by every act kind.
    TipAct = new QComboBox(this);
    TipAct->setObjectName(QStringLiteral("TipAct"));
    TipAct->addItem(kIndiferent);
    TipAct->addItems(ActKinds());
    Nume = new QLineEdit(this);
    Nume->setObjectName(QStringLiteral("Nume"));
    SetUpperCase(Nume, 50);
    FaraDiacritice = new registers::DiacriticsBox(this);
    Primaria = new QComboBox(this);
    Primaria->setObjectName(QStringLiteral("Primaria"));
    NrAct = new QLineEdit(this);
    NrAct->setObjectName(QStringLiteral("NrAct"));
    SetUpperCase(NrAct, 20);
    // The date filter starts off: "Indiferent" is checked and the date is disabled until the box
    // is unchecked.
    CheckBox1 = new QCheckBox(QStringLiteral("Indiferent"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    DinData = new TDateEdit(this);
    DinData->setObjectName(QStringLiteral("DinData"));
    DinData->setDate(QDate::currentDate());
    DinData->setEnabled(false);
    connect(TipAct, &QComboBox::currentIndexChanged, this, &TRectificari::ApplyFilter);
    connect(Nume, &QLineEdit::textEdited, this, &TRectificari::ApplyFilter);
    connect(FaraDiacritice, &QCheckBox::toggled, this, &TRectificari::ApplyFilter);
    connect(Primaria, &QComboBox::currentIndexChanged, this, &TRectificari::ApplyFilter);
    connect(NrAct, &QLineEdit::textEdited, this, &TRectificari::ApplyFilter);
    // Unchecking "Indiferent" enables the date and refilters at once with today's date.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool any) {
        DinData->setEnabled(!any);
        ApplyFilter();
    });
    // The date refilters on editingFinished rather than on every keystroke. The connection
    // compiles only because TDateEdit derives from QLineEdit.
    connect(DinData, &QLineEdit::editingFinished, this, &TRectificari::ApplyFilter);

    // The entries table is read-only with single-row selection. Its rows mirror entries_ by index,
    // which is what selectedEntry relies on.
    SMDBGrid2 = new QTableWidget(0, 3, this);
    SMDBGrid2->setObjectName(QStringLiteral("SMDBGrid2"));
    SMDBGrid2->setHorizontalHeaderLabels({QStringLiteral("Rubrica"), QStringLiteral("Gresit"), QStringLiteral("Corect")});
    SMDBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SMDBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    SMDBGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    SMDBGrid2->verticalHeader()->hide();
    SMDBGrid2->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    SMDBGrid2->setAccessibleName(QStringLiteral("Rectificari"));
    Grid->setAccessibleName(QStringLiteral("Acte"));

    AddActB = CommandButton(this, "AddActB", "Adauga Act", "Adauga un dosar de rectificare nou.");
    EditActB = CommandButton(this, "EditActB", "Modifica Act", "Modifica dosarul ales.");
    DelActB = CommandButton(this, "DelActB", "Sterge Act", "Sterge dosarul ales cu rectificarile lui.");
    FinalizatB = CommandButton(this, "FinalizatB", "Marcheaza FINALIZAT", nullptr);
    InLucruB = CommandButton(this, "InLucruB", "Marcheaza IN LUCRU", nullptr);
    AddRectB = CommandButton(this, "AddRectB", "Adauga rectificare", nullptr);
    EditRectB = CommandButton(this, "EditRectB", "Modifica rectificare", nullptr);
    DelRectB = CommandButton(this, "DelRectB", "Sterge rectificare", nullptr);
    ReferatB = CommandButton(this, "ReferatB", "Referat rectificare", "Listeaza referatul dosarului ales.");
    CentralizatorB = CommandButton(this, "CentralizatorB", "Centralizator Rectificari", nullptr);
    RectifArh = CommandButton(this, "RectifArh", "ACT SCANAT: Arata !", nullptr);
    RectifArh->setVisible(false);
    connect(AddActB, &QPushButton::clicked, this, &TRectificari::AddActBClick);
    connect(EditActB, &QPushButton::clicked, this, &TRectificari::EditActBClick);
    connect(DelActB, &QPushButton::clicked, this, &TRectificari::DelActBClick);
    connect(FinalizatB, &QPushButton::clicked, this, [this] { SetStatutClick(kFinalizat); });
    connect(InLucruB, &QPushButton::clicked, this, [this] { SetStatutClick(kInLucru); });
    connect(AddRectB, &QPushButton::clicked, this, &TRectificari::AddRectBClick);
    connect(EditRectB, &QPushButton::clicked, this, &TRectificari::EditRectBClick);
    // A double click on an empty table does nothing.
    connect(SMDBGrid2, &QTableWidget::cellDoubleClicked, this, [this] {
        if (!entries_.empty()) EditRectBClick();
    });
    connect(DelRectB, &QPushButton::clicked, this, &TRectificari::DelRectBClick);
    connect(ReferatB, &QPushButton::clicked, this, &TRectificari::ReferatBClick);
    connect(CentralizatorB, &QPushButton::clicked, this, &TRectificari::CentralizatorBClick);
    // ScanPath is the scan that rowChanged found for the current file.
    connect(RectifArh, &QPushButton::clicked, this, [this] { ShowScan(ScanPath); });

    auto* filters = new QGroupBox(QStringLiteral(" Afiseaza rectificarile cu "), this);
    auto* fg = new QGridLayout(filters);
    // Puts a caption in row 0 and its input in row 1 of the given column, with the label bound to
    // that input.
    auto put = [&](int col, const char* caption, QWidget* w) {
        fg->addWidget(BindLabel(new QLabel(QString::fromUtf8(caption), this), w), 0, col);
        fg->addWidget(w, 1, col);
    };
    put(0, "&TIP", TipAct);
    put(1, "&Nume si Prenume", Nume);
    put(2, "&Primaria", Primaria);
    put(3, "Numar a&ct", NrAct);
    auto* dateBox = new QHBoxLayout;
    dateBox->addWidget(CheckBox1);
    dateBox->addWidget(DinData);
    fg->addWidget(BindLabel(new QLabel(QStringLiteral("Din &data"), this), DinData), 0, 4);
    fg->addLayout(dateBox, 1, 4);
    fg->addWidget(FaraDiacritice, 2, 1);
    fg->setColumnStretch(1, 2);
    fg->setColumnStretch(2, 2);

    auto* page = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(MakeDialogHeader(this, QStringLiteral("Acte rectificate"), 1.4), 1);
    top->addWidget(RectifArh);
    page->addLayout(top);
    page->addWidget(filters);
    // The file list gets stretch 2 and the entries table stretch 1, so the files take about two
    // thirds of the spare height.
    page->addWidget(registers::TitledBox(this, QStringLiteral(" Acte"), Grid), 2);
    auto* counts = new QHBoxLayout;
    counts->addWidget(TotalL);
    counts->addStretch(1);
    for (QPushButton* b : {AddActB, EditActB, DelActB, FinalizatB, InLucruB}) counts->addWidget(b);
    page->addLayout(counts);
    auto* entriesBox = registers::TitledBox(this, QStringLiteral("  Rectificari"), SMDBGrid2);
    page->addWidget(entriesBox, 1);
    auto* entryButtons = new QHBoxLayout;
    for (QPushButton* b : {AddRectB, EditRectB, DelRectB, ReferatB}) entryButtons->addWidget(b);
    entryButtons->addStretch(1);
    entryButtons->addWidget(CentralizatorB);
    page->addLayout(entryButtons);
    resize(1100, 720);
}

// The diacritics box is reloaded and the town halls are refilled with filtering_ set, so that the
// combo's index change does not reopen the list early. The scan register is opened before the list
// is shown because rowChanged looks scans up, and it is closed only after the modal loop returns.
void TRectificari::RectificariShow() {
    FaraDiacritice->reload();
    filtering_ = true;
    fillTownHalls(Primaria, true);
    filtering_ = false;
    OpenScanRegister(kScanRectificare);
    ScanPath.clear();
    reopenAt(std::nullopt);
    ui().execDialog(this);
    CloseScanRegister();
}

Filter TRectificari::currentFilter() const {
    RectificationFilter f;
    f.tipAct = TipAct->currentText();
    f.nume = Nume->text();
    f.withoutDiacritics = FaraDiacritice->isChecked();
    f.primaria = Primaria->currentText();
    f.nrAct = NrAct->text();
    // The date joins the filter only when "Indiferent" is unchecked and the date is valid;
    // otherwise any date matches.
    if (!CheckBox1->isChecked() && DinData->date().isValid()) f.dinData = DinData->date();
    return f.build();
}

void TRectificari::ApplyFilter() {
    // Ignores signals raised while a reopen or town-hall refill is under way. Reopening at
    // currentId() keeps the same file selected if it still passes the filter.
    if (filtering_) return;
    filtering_ = true;
    reopenAt(currentId());
    filtering_ = false;
}

void TRectificari::rowChanged() {
    // The scan is looked up by the file id in decimal, for example id 42 becomes "42". The "Arata"
    // button shows only when a path is found.
    const bool has = currentId().has_value();
    ScanPath = has ? FindScan(QString::number(*currentId())) : QString();
    RectifArh->setVisible(!ScanPath.isEmpty());
    // The file and entry-add buttons need a current file, and the entries are reloaded with their
    // first row selected.
    for (QWidget* w : std::initializer_list<QWidget*>{AddRectB, EditActB, DelActB, FinalizatB, InLucruB}) w->setEnabled(has);
    showEntries(std::nullopt);
}

// Rebuilds the table from the store for the current file, or empties it when there is none. If nrr
// matches an entry, that row is selected, otherwise row 0. For example, nrrs 5, 7, 9 with nrr = 7
// select row 1. An empty table gets current row -1, and the edit, delete and report buttons are
// disabled.
void TRectificari::showEntries(std::optional<qint64> nrr) {
    entries_ = currentId() ? Entries(*currentId()) : std::vector<Entry>{};
    SMDBGrid2->setRowCount(int(entries_.size()));
    int row = 0;
    for (int i = 0; i < int(entries_.size()); ++i) {
        const Entry& e = entries_[size_t(i)];
        SMDBGrid2->setItem(i, 0, new QTableWidgetItem(e.rubrica));
        SMDBGrid2->setItem(i, 1, new QTableWidgetItem(e.gresit));
        SMDBGrid2->setItem(i, 2, new QTableWidgetItem(e.corect));
        if (nrr && e.nrr == *nrr) row = i;
    }
    SMDBGrid2->setCurrentCell(entries_.empty() ? -1 : row, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{EditRectB, DelRectB, ReferatB}) w->setEnabled(!entries_.empty());
}

// Falls back to the first entry when the table has no valid current row. The pointer is into
// entries_ and dangles after the next showEntries.
const Entry* TRectificari::selectedEntry() const {
    if (entries_.empty()) return nullptr;
    const int row = SMDBGrid2->currentRow();
    return &entries_[row >= 0 && row < int(entries_.size()) ? size_t(row) : 0];
}

void TRectificari::AddActBClick() {
    // A new file starts with no scan. The callback reads ScanFile when it saves, so a scan added
    // in the editor is passed to AddFile.
    fileEditor_->ScanFile.clear();
    fileEditor_->save = [this](const ActRecord& r) { return asWrite(AddFile(r, fileEditor_->ScanFile)); };
    if (!fileEditor_->openNew()) return;
    filtering_ = true;
    // The saved file may bring a new town hall, so the filter combo is refilled under the guard.
    // The list then reopens at the id AddFile returned.
    fillTownHalls(Primaria, true);
    filtering_ = false;
    reopenAt(fileEditor_->result().crt);
}

void TRectificari::EditActBClick() {
    if (!currentId()) return;
    const qint64 crt = *currentId();
    const auto file = registers::ActStore(RectificationRegister(), RectificationRegister().current).find(crt);
    if (!file) return;
    // The stored scan path is remembered so that the callback sends a path only when it changed.
    // For example, stored "" and an added scan give the new path, while an untouched scan gives
    // nullopt. An emptied path differs from the stored one and is sent as "".
    const QString stored = FindScan(QString::number(crt));
    fileEditor_->ScanFile = stored;
    fileEditor_->save = [this, crt, stored](const ActRecord& r) {
        const std::optional<QString> scan =
            fileEditor_->ScanFile == stored ? std::nullopt : std::optional<QString>(fileEditor_->ScanFile);
        return asWrite(ModifyFile(crt, r, scan));
    };
    if (!fileEditor_->openStored(crt, *file)) return;
    reopenAt(crt);
}

void TRectificari::DelActBClick() {
    if (!currentId()) return;
    const qint64 crt = *currentId();
    // A missing record only blanks the number and date shown in the question.
    const auto file = registers::ActStore(RectificationRegister(), RectificationRegister().current).find(crt);
    const QString nr = file ? file->text(QStringLiteral("NRACT")) : QString();
    const QDate date = file ? file->date(QStringLiteral("DINDATA")) : QDate();
    if (Mesaj(QStringLiteral("Stergere Act"),
              QStringLiteral("Doriti sa stergeti Actul %1 / %2?").arg(nr, date.toString(QStringLiteral("dd.MM.yyyy"))),
              mbDa | mbNu, mkConfirmation) != mrYes)
        return;
    // The neighbour id is taken before deleting so that the selection has somewhere to land. The
    // list is reopened even when the delete failed.
    const std::optional<qint64> before = idBefore();
    const Outcome out = DeleteFile(crt);
    if (!out.saved) Mesaj(QStringLiteral("Eroare"), out.error, mbOK, mkError);
    reopenAt(before, true);
}

void TRectificari::SetStatutClick(const QString& state) {
    if (!currentId()) return;
    const qint64 crt = *currentId();
    // A failure in SetStatut is shown as a message, and the list is reopened on the same file
    // either way.
    try {
        SetStatut(crt, state);
    } catch (const std::exception& e) {
        Mesaj(QStringLiteral("Eroare"), QString::fromUtf8(e.what()), mbOK, mkError);
    }
    reopenAt(crt);
}

void TRectificari::AddRectBClick() {
    if (!currentId()) return;
    const qint64 crt = *currentId();
    // The callback captures the file id by value. After a save, result().crt holds the new entry's
    // nrr, which selects it.
    entryEditor_->save = [crt](const ActRecord& r) { return asWrite(AddEntry(crt, r)); };
    if (entryEditor_->openNew()) showEntries(entryEditor_->result().crt);
}

void TRectificari::EditRectBClick() {
    const Entry* e = selectedEntry();
    if (!e) return;
    // nrr is copied out because showEntries replaces entries_ and leaves e dangling. The editor
    // gets the cached row, not a fresh read from the store.
    const qint64 nrr = e->nrr;
    entryEditor_->save = [nrr](const ActRecord& r) { return asWrite(ModifyEntry(nrr, r)); };
    const ActRecord entry = ActRecord().set(QStringLiteral("RUBRICA"), e->rubrica).set(QStringLiteral("GRESIT"), e->gresit)
                                .set(QStringLiteral("CORECT"), e->corect);
    if (entryEditor_->openStored(nrr, entry)) showEntries(nrr);
}

void TRectificari::DelRectBClick() {
    const Entry* e = selectedEntry();
    if (!e) return;
    const qint64 nrr = e->nrr;
    if (Mesaj(QStringLiteral("Stergere Rectificare"), QStringLiteral("Doriti sa stergeti Rectificarea selectata?"),
              mbDa | mbNu, mkConfirmation) != mrYes)
        return;
    // After the delete the table is rebuilt with its first row selected, whether or not the delete
    // succeeded.
    const Outcome out = DeleteEntry(nrr);
    if (!out.saved) Mesaj(QStringLiteral("Eroare"), out.error, mbOK, mkError);
    showEntries(std::nullopt);
}

void TRectificari::ReferatBClick() {
    // A report needs a current file with at least one entry. The template must exist and the
    // document folder must take a new file, otherwise a message explains which is missing.
    if (!currentId() || entries_.empty()) return;
    const qint64 crt = *currentId();
    const QString title = QStringLiteral("Referat Rectificare");
    const QString model = AnexeFile(kReportTemplate);
    if (!QFileInfo(model).isFile()) {
        Mesaj(title,
              QStringLiteral("Nu exista fisierul %1!\rActualizati programul de pe pagina de internet a producatorului.")
                  .arg(QDir::toNativeSeparators(model)),
              mbOK, mkError);
        return;
    }
    TRTFReplace names;
    if (!registers::NextDocumentDest(names, QStringLiteral("RefRectif"))) {
        Mesaj(title,
              WithFolderReason(QStringLiteral("Nu pot scrie in %1 !!").arg(QDir::toNativeSeparators(registers::DocumentFolder())),
                               registers::DocumentFolder()),
              mbOK, mkError);
        return;
    }
    const OfficeValues office = OfficeSettings::Read();
    const auto values = ReportValues(crt, office.consiliul, office.judet);
    // No values for the file means no report, and nothing more is shown here.
    if (!values) return;
    // The current entry row is saved before the letters are shown and selected again afterwards.
    const int row = SMDBGrid2->currentRow();
    registers::ShowLetters(title, model, names.RTFDest, {*values});
    SMDBGrid2->setCurrentCell(row, 0);
}

void TRectificari::CentralizatorBClick() {
    // Asks for a period and a state; a cancel leaves nothing to do. Both dates and the state word
    // go into the sheet's markers and its row query.
    if (!report_->AlegeRaport(QStringLiteral("Raport Rectificari"), RectificationReportStates())) return;
    const QDate from = report_->Data0->date(), to = report_->Data1->date();
    const QString state = report_->Stare->currentText();
    registers::FillList(QStringLiteral("Centralizator Rectificari"), kRectificationSummaryTemplate,
                        SummaryMarkers(OfficeSettings::Read().consiliul, QStringLiteral("CENTRALIZATOR RECTIFICARI"),
                                       SummaryStateWord(state), from, to),
                        RectificationSummaryRows(from, to, state));
}

}  // namespace orvelin::transcriptions
