/*
 * Implements the act picker shared by TSelectNasF, TSelectCasF and TSelectDecF, and the printing
 * options dialog TSelStatF. choose() resets the kind, sort order and filter boxes, fills the grid
 * through reload() from ActsWithoutBulletin, runs the dialog modally and returns the current row's
 * CRT only when "&Am ales" accepted it. Filter edits and header clicks re-query the list and keep
 * the same act by its CRT. TSelStatF::Alege restores the two list choices from the CONST settings,
 * and ListButClick checks the range and saves those choices before accepting.
 */
#include "statistics/gui/select_dialogs.h"

#include "statistics/bulletins.h"

#include "core/gui/widgets_helpers.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/ui_seam.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvelin::statistics {

namespace {

// A grid column: the act field it shows, which is also the sort order used when its header is
// clicked, and its header title.
struct Column {
    const char* field;
    const char* title;
};

// The picker's columns by kind; live births and stillbirths share the births list, passed twice to
// ForKind. The vectors are function statics, so the returned reference stays valid for the
// program's life.
const std::vector<Column>& columnsOf(Kind kind) {
    static const std::vector<Column> births{{"VOLUM", "Volum"}, {"NR", "Numar"},       {"DINDATA", "Din data"},
                                            {"CCNP", "C.N.P."}, {"CNUME", "Nume"},    {"CPRENUME", "Prenume"},
                                            {"NRINREG", "Numar inregistrare"}};
    static const std::vector<Column> marriages{{"VOLUM", "Volum"},        {"NR", "Numar"},         {"DINDATA", "Din data"},
                                               {"MNUME", "Numele"},       {"MPRENUME", "Prenumele"}, {"FNUME", "Numele"},
                                               {"FPRENUME", "Prenumele"}, {"NRINREG", "Numar inregistrare"}};
    static const std::vector<Column> deaths{{"VOLUM", "Volum"}, {"NR", "Numar"},    {"DINDATA", "Din data"},
                                            {"CNP", "C.N.P."},  {"NUME", "Nume"},   {"PRENUME", "Prenume"},
                                            {"NRINREG", "Numar inregistrare"}};
    return ForKind(kind, births, births, marriages, deaths);
}

// Cell text: DINDATA as day.month.year with two-digit day and month, so the fifth of March shows
// as 05.03 followed by the year; every other field as its text.
QString shown(const Row& r, const QString& field) {
    if (field == QLatin1String("DINDATA")) return r.date(field).toString(QStringLiteral("dd.MM.yyyy"));
    return r.text(field);
}

// Both the main Return key and the keypad Enter count as Enter.
bool isEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

}  // namespace

// ---------------------------------------------------------------- acts without a bulletin

TSelectActF::TSelectActF(const QString& name, QWidget* parent) : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Buletine statistice"));
    Titlu = MakeDialogHeader(this, QString(), 1.2);
    Titlu->setObjectName(QStringLiteral("Titlu"));
    NRE = new QLineEdit(this);
    NRE->setObjectName(QStringLiteral("NRE"));
    NRE->setMaxLength(10);
    SetNumericStyle(NRE);
    // Room for 13 digit widths plus 12 pixels, enough for the 10 characters the box accepts.
    NRE->setMaximumWidth(NRE->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 13 + 12);
    NumeE = new QLineEdit(this);
    NumeE->setObjectName(QStringLiteral("NumeE"));
    SetUpperCase(NumeE, 32);
    SMDBGrid1 = new QTableWidget(this);
    SMDBGrid1->setObjectName(QStringLiteral("SMDBGrid1"));
    SMDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    SMDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    SMDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SMDBGrid1->verticalHeader()->hide();
    SMDBGrid1->horizontalHeader()->setStretchLastSection(true);
    SMDBGrid1->setAccessibleName(QStringLiteral("Actele fara buletin statistic"));
    OKBut = MakeButton(this, "OKBut", "&Am ales");
    CancelBut = MakeButton(this, "CancelBut", "&Renunt");
    // With no current row the click does nothing, so chosen_ is set only when currentCrt() has a
    // value to return.
    connect(OKBut, &QPushButton::clicked, this, [this] {
        if (!currentCrt()) return;
        chosen_ = true;
        accept();
    });
    connect(CancelBut, &QPushButton::clicked, this, &QDialog::reject);
    // Each keystroke in either filter re-queries the list and tries to stay on the act currently
    // selected.
    connect(NRE, &QLineEdit::textChanged, this, [this] { reload(currentCrt()); });
    connect(NumeE, &QLineEdit::textChanged, this, [this] { reload(currentCrt()); });
    // Double-click goes through OKBut, so the same empty-list guard applies.
    connect(SMDBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { OKBut->click(); });
    connect(SMDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TSelectActF::sortBy);

    auto* grid = new QGridLayout;
    auto* numberLabel = new QLabel(QStringLiteral("Numar &act"), this);
    BindLabel(numberLabel, NRE);
    auto* nameLabel = new QLabel(QStringLiteral("N&umele"), this);
    nameLabel->setObjectName(QStringLiteral("NumeL"));
    BindLabel(nameLabel, NumeE);
    grid->addWidget(numberLabel, 0, 0);
    grid->addWidget(NRE, 0, 1);
    grid->addWidget(nameLabel, 0, 2);
    grid->addWidget(NumeE, 0, 3);
    auto* page = new QVBoxLayout(this);
    page->addWidget(Titlu);
    page->addLayout(grid);
    page->addWidget(SMDBGrid1, 1);
    page->addLayout(ButtonRow({OKBut, CancelBut}));
    resize(760, 480);
}

// Grid rows are filled in rows_ order, so the current row indexes rows_ directly; no current row
// (-1) or an index past the list gives nothing.
std::optional<qint64> TSelectActF::currentCrt() const {
    const int row = SMDBGrid1->currentRow();
    if (row < 0 || row >= int(rows_.size())) return std::nullopt;
    return rows_[size_t(row)].number(QStringLiteral("CRT"));
}

void TSelectActF::reload(std::optional<qint64> keep) {
    // A blank or non-numeric number box parses to 0; the name box is passed untrimmed.
    rows_ = ActsWithoutBulletin(kind_, Today(), ActFilter{TrimBlanks(NRE->text()).toLongLong(), NumeE->text()}, order_);
    const auto& columns = columnsOf(kind_);
    // clear() drops the header labels too, so they are set again for the kind's columns.
    SMDBGrid1->clear();
    SMDBGrid1->setColumnCount(int(columns.size()));
    QStringList titles;
    for (const Column& c : columns) titles << QString::fromUtf8(c.title);
    SMDBGrid1->setHorizontalHeaderLabels(titles);
    SMDBGrid1->setRowCount(int(rows_.size()));
    // The list stands on its last act unless the kept CRT is found: with 5 rows and no match the
    // current row is 4; with no rows at is -1 and no cell is made current.
    int at = int(rows_.size()) - 1;
    for (int r = 0; r < int(rows_.size()); ++r) {
        for (int c = 0; c < int(columns.size()); ++c)
            SMDBGrid1->setItem(r, c, new QTableWidgetItem(shown(rows_[size_t(r)], QLatin1String(columns[size_t(c)].field))));
        if (keep && rows_[size_t(r)].number(QStringLiteral("CRT")) == *keep) at = r;
    }
    SMDBGrid1->resizeColumnsToContents();
    if (at >= 0) SMDBGrid1->setCurrentCell(at, 0);
    // An empty list leaves nothing to choose, so OK is disabled.
    OKBut->setEnabled(!rows_.empty());
}

void TSelectActF::sortBy(int column) {
    const auto& columns = columnsOf(kind_);
    // Lists of fewer than two rows and out-of-range columns are left as they are.
    if (rows_.size() < 2 || column < 0 || column >= int(columns.size())) return;
    // One field replaces the default two-field order "DINDATA, NR".
    order_ = QLatin1String(columns[size_t(column)].field);
    reload(currentCrt());
}

// The dialog object is reused for every call, so the kind, choice flag, order and filters are
// reset each time.
std::optional<qint64> TSelectActF::choose(Kind kind) {
    kind_ = kind;
    chosen_ = false;
    order_ = QStringLiteral("DINDATA, NR");
    Titlu->setText(Info(kind).selectCaption);
    // The label is found by the object name the constructor gave it; for marriages the name filter
    // covers either spouse.
    findChild<QLabel*>(QStringLiteral("NumeL"))
        ->setText(Info(kind).reg == Register::Marriages ? QStringLiteral("N&ume sot sau sotie") : QStringLiteral("N&umele"));
    {
        // Blocked so clearing the boxes does not fire two reloads; the single reload below starts
        // with no act to keep.
        const QSignalBlocker a(NRE), b(NumeE);
        NRE->clear();
        NumeE->clear();
    }
    reload(std::nullopt);
    SMDBGrid1->setFocus();
    ui().execDialog(this);
    // chosen_ is set only by the OK handler, so Cancel, Escape or closing the window returns
    // nothing.
    if (!chosen_) return std::nullopt;
    return currentCrt();
}

void TSelectActF::keyPressEvent(QKeyEvent* e) {
    if (isEnter(e)) {
        // Enter in the grid picks the act; anywhere else it moves focus to the next control and
        // never reaches QDialog's own key handling.
        if (focusWidget() == SMDBGrid1) OKBut->click();
        else focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

TSelectNasF::TSelectNasF(QWidget* parent) : TSelectActF(QStringLiteral("TSelectNasF"), parent) {}
TSelectCasF::TSelectCasF(QWidget* parent) : TSelectActF(QStringLiteral("TSelectCasF"), parent) {}
TSelectDecF::TSelectDecF(QWidget* parent) : TSelectActF(QStringLiteral("TSelectDecF"), parent) {}

// ---------------------------------------------------------------- printing options

TSelStatF::TSelStatF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TSelStatF"));
    setWindowTitle(QStringLiteral("Listare Buletine Statistice"));
    Pag1 = new QLineEdit(this);
    Pag1->setObjectName(QStringLiteral("Pag1"));
    Pag1->setMaxLength(6);
    SetNumericStyle(Pag1);
    // Room for 9 digit widths plus 12 pixels for the 6-character limit.
    Pag1->setMaximumWidth(Pag1->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 9 + 12);
    Pag2 = new QLineEdit(this);
    Pag2->setObjectName(QStringLiteral("Pag2"));
    Pag2->setMaxLength(6);
    SetNumericStyle(Pag2);
    Pag2->setMaximumWidth(Pag2->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 9 + 12);
    PagAles = new QComboBox(this);
    PagAles->setObjectName(QStringLiteral("PagAles"));
    // The index, not the text, is what is saved in the settings and returned as the page side: 0,
    // 1 or 2.
    PagAles->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("duplex")});
    Ordine = new QComboBox(this);
    Ordine->setObjectName(QStringLiteral("Ordine"));
    // Index 1 is what Alege reports as descending.
    Ordine->addItems({QStringLiteral("crescatoare"), QStringLiteral("descrescatoare")});
    ListBut = MakeButton(this, "ListBut", "&Listeaza");
    CancelBut = MakeButton(this, "CancelBut", "&Renunt");
    connect(ListBut, &QPushButton::clicked, this, &TSelStatF::ListButClick);
    connect(CancelBut, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    // Each caption is bound as the label of its input and placed on the next grid row.
    const std::pair<const char*, QWidget*> rows[] = {{"&incepand de la Nr.", Pag1},
                                                     {"&terminand cu Nr.", Pag2},
                                                     {"Listeaza &pagina", PagAles},
                                                     {"Aranjare in &ordine", Ordine}};
    int r = 0;
    for (const auto& [caption, input] : rows) {
        grid->addWidget(BindLabel(new QLabel(QString::fromUtf8(caption), this), input), r, 0);
        grid->addWidget(input, r++, 1);
    }
    auto* page = new QVBoxLayout(this);
    page->addWidget(MakeDialogHeader(this, QStringLiteral("Listare Buletine Statistice"), 1.2));
    page->addLayout(grid);
    page->addLayout(ButtonRow({ListBut, CancelBut}));
}

std::optional<PrintRequest> TSelStatF::Alege() {
    accepted_ = false;
    // A saved index that is missing, unparsable, negative or not below count falls back to 0; with
    // three page choices a saved 5 selects "1".
    auto position = [](const QString& key, int count) {
        bool ok = false;
        const int v = TrimBlanks(ReadIni(QStringLiteral("CONST"), key)).toInt(&ok);
        return ok && v >= 0 && v < count ? v : 0;
    };
    PagAles->setCurrentIndex(position(QStringLiteral("STATPAGALES"), PagAles->count()));
    Ordine->setCurrentIndex(position(QStringLiteral("STATORDINE"), Ordine->count()));
    Pag1->setFocus();
    ui().execDialog(this);
    if (!accepted_) return std::nullopt;
    PrintRequest r;
    // ListButClick has rewritten both boxes as plain numbers before accepting, so these parse
    // without trimming.
    r.from = Pag1->text().toLongLong();
    r.to = Pag2->text().toLongLong();
    r.side = PagAles->currentIndex();
    r.descending = Ordine->currentIndex() == 1;
    return r;
}

void TSelStatF::ListButClick() {
    // Blank or non-numeric text becomes 0, and " 12 " is rewritten as "12".
    const qint64 from = TrimBlanks(Pag1->text()).toLongLong(), to = TrimBlanks(Pag2->text()).toLongLong();
    Pag1->setText(QString::number(from));
    Pag2->setText(QString::number(to));
    // Equal bounds pass; on refusal nothing is saved and the dialog stays open.
    if (from > to) {
        Pag2->setFocus();
        ShowProblem(QStringLiteral("Interval incorect!"), Pag2);
        return;
    }
    // The list choices are saved only for an accepted run.
    WriteIni({{QStringLiteral("CONST"), QStringLiteral("STATPAGALES"), QString::number(PagAles->currentIndex())},
              {QStringLiteral("CONST"), QStringLiteral("STATORDINE"), QString::number(Ordine->currentIndex())}});
    accepted_ = true;
    accept();
}

void TSelStatF::keyPressEvent(QKeyEvent* e) {
    if (isEnter(e)) {
        // Ordine is the last box, so Enter there starts the listing; elsewhere Enter steps to the
        // next control.
        if (focusWidget() == Ordine) ListBut->click();
        else focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace orvelin::statistics
