/*
 * Lists the births of a period whose communications go to the population records service, and
 * prints those communications. TForm25 loads the rows from BirthCommunications into list_, shows
 * them in a read-only grid, writes the summary sheet and opens TForm35 for printing. TForm35 turns
 * its range into list positions through PrintSequence and hands them back through its print
 * callback, which TForm25 sets to PrintCommunications. Each position is selected in the grid and
 * sent to the print window, either the one given through setListare or one made on first use and
 * owned by the list. ArataComunicari empties list_ when the window closes.
 */
#include "registers/births/gui/comunicari.h"

#include "registers/common/gui/window_parts.h"


#include "core/gui/contor.h"
#include "core/gui/widgets_helpers.h"
#include "core/office_settings.h"
#include "core/ui_seam.h"
#include "documents/export_xls.h"
#include "documents/gui/listare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvelin::registers::births {

// ---------------------------------------------------------------- the list

TForm25::TForm25(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm25"));
    setWindowTitle(QStringLiteral("Comunicari de Nastere"));
    // The print dialog never prints by itself; its callback sends the chosen positions back to
    // this list.
    Form35 = new TForm35(this);
    Form35->print = [this](const std::vector<int>& order, int pageChoice, ActParity parity, bool preview) {
        PrintCommunications(order, pageChoice, parity, preview);
    };

    auto* header = MakeDialogHeader(this, QStringLiteral("Comunicari de Nastere"), 1.3);
    TotalNr = new QLabel(QStringLiteral("0"), this);
    TotalNr->setObjectName(QStringLiteral("TotalNr"));
    // The ten columns must match the ten cells built for each row in fillGrid.
    DBGrid1 = new QTableWidget(0, 10, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Nr. crt."), QStringLiteral("Numele si prenumele"),
                                        QStringLiteral("Sex"), QStringLiteral("Numar"), QStringLiteral("Lit."),
                                        QStringLiteral("Inregiistrare dupa 30 zile"), QStringLiteral("Data intocmirii"),
                                        QStringLiteral("Declaratie recunoastere"), QStringLiteral("Tara"),
                                        QStringLiteral("Mentiuni")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    DBGrid1->setWordWrap(false);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setAccessibleName(QStringLiteral("Comunicari de Nastere"));

    SBut1 = MakeButton(this, "SBut1", "Centralizator Comunicari");
    SBut2 = MakeButton(this, "SBut2", "Listeaza Comunicari");
    InchideB = MakeButton(this, "InchideB", "&Inchide");
    connect(SBut1, &QPushButton::clicked, this, &TForm25::SBut1Click);
    connect(SBut2, &QPushButton::clicked, this, &TForm25::SBut2Click);
    connect(InchideB, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(header, 1);
    top->addWidget(TotalNr);
    top->addWidget(new QLabel(QStringLiteral("total inregistrari"), this));
    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SBut1);
    buttons->addWidget(SBut2);
    buttons->addStretch(1);
    buttons->addWidget(InchideB);
    page->addLayout(buttons);
    resize(1000, 600);
}

TForm25::~TForm25() = default;

// A print window given through setListare wins; otherwise one is made on first use and reused for
// the life of the list.
TListare& TForm25::listare() {
    if (listare_) return *listare_;
    if (!ownListare_) ownListare_ = std::make_unique<TListare>();
    return *ownListare_;
}

void TForm25::LoadList(const QDate& from, const QDate& to) {
    // The rows are read again for the period each time; the current year is passed along.
    list_ = BirthCommunications({from, to}, QDate::currentDate().year());
    fillGrid();
}

void TForm25::ArataComunicari(const QDate& from, const QDate& to) {
    LoadList(from, to);
    ui().execDialog(this);
    // The rows go; the period stays for the next summary.
    list_.rows.clear();
    // Redrawn empty, so the count shows 0 and both buttons are disabled until the next load.
    fillGrid();
}

void TForm25::fillGrid() {
    // Setting the count to 0 first drops every old item before the grid is sized for the new rows.
    DBGrid1->setRowCount(0);
    DBGrid1->setRowCount(int(list_.rows.size()));
    int i = 0;
    for (const CommunicationRow& r : list_.rows) {
        // The cells follow the header order; the date is written with a two-digit day and month
        // and a four-digit year.
        const QString cells[] = {QString::number(r.nrcrt), r.numeP,   r.sex,
                                 QString::number(r.nrnr),  r.litera,  r.dupa15,
                                 r.dindata.toString(QStringLiteral("dd.MM.yyyy")), r.recun, r.ctara, r.obs};
        for (int c = 0; c < 10; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The row number and act number are right-aligned; sex, late registration and
            // recognition are centered.
            if (c == 0 || c == 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 2 || c == 5 || c == 7) item->setTextAlignment(Qt::AlignCenter);
            DBGrid1->setItem(i, c, item);
        }
        ++i;
    }
    DBGrid1->resizeColumnsToContents();
    if (!list_.rows.empty()) DBGrid1->selectRow(0);
    TotalNr->setText(QString::number(list_.rows.size()));
    // With no rows, neither the summary nor the print dialog can be opened.
    SBut1->setEnabled(!list_.rows.empty());
    SBut2->setEnabled(!list_.rows.empty());
}

void TForm25::SBut1Click() {
    // The selected row is remembered so the grid stands on it again after the summary.
    const int bookmark = DBGrid1->currentRow();
    ShowPaper(WriteCommunicationsSummary(list_, OfficeSettings::Read(), QDate::currentDate()));
    if (bookmark >= 0) DBGrid1->selectRow(bookmark);
}

void TForm25::SBut2Click() {
    // The dialog always opens on the whole list: from 1 to the row count.
    const int n = int(list_.rows.size());
    Form35->setCount(n);
    Form35->Pag1->setText(QStringLiteral("1"));
    Form35->Pag2->setText(QString::number(n));
    Form35->ComboBox1->setCurrentIndex(0);
    Form35->Ordine->setCurrentIndex(0);
    Form35->NrAct->setCurrentIndex(0);
    Form35->Pag1->setFocus();
    ui().execDialog(Form35);
}

void TForm25::PrintCommunications(const std::vector<int>& order, int pageChoice, ActParity parity, bool preview) {
    // The block below ends the batch, the disabled state and the progress window before the old
    // row is selected again.
    const int bookmark = DBGrid1->currentRow();
    {
        const TListare::Batch batch(listare());  // without a printer, the period's pages become one PDF
        // The list's controls and the progress window come back however the printing ends.
        const DisabledWhile grid(DBGrid1), first(SBut1), second(SBut2), close(InchideB);
        ProgressScope progress(QStringLiteral("Trimit paginile la imprimanta..."), int(order.size()));
        for (const int position : order) {
            progress.step();
            // Positions count from 1, so position 1 is row 0; at() throws when a position falls
            // outside the list.
            const CommunicationRow& row = list_.rows.at(std::size_t(position - 1));
            // The selection follows the page being printed.
            DBGrid1->selectRow(position - 1);
            // An act deleted since the list was made prints nothing; the run goes on.
            listare().PrintBirthCommunication(pageChoice, row.crt, row.suffix(), parity, preview);
        }
    }
    if (bookmark >= 0) DBGrid1->selectRow(bookmark);
}

// ---------------------------------------------------------------- the print dialog

TForm35::TForm35(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm35"));
    setWindowTitle(QStringLiteral("Listare Comunicari"));
    // Kept above the list it prints from.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

    TotalCom = new QLabel(QStringLiteral("0"), this);
    TotalCom->setObjectName(QStringLiteral("TotalCom"));
    auto number = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        SetNumericStyle(e);
        // The range edits take at most six digits.
        e->setMaxLength(6);
        return e;
    };
    Pag1 = number("Pag1");
    Pag2 = number("Pag2");
    auto combo = [this](const char* name, const QStringList& items) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        return c;
    };
    Ordine = combo("Ordine", {QStringLiteral("crescatoare"), QStringLiteral("descrescatoare")});
    NrAct = combo("NrAct", {QStringLiteral("indiferent"), QStringLiteral("par"), QStringLiteral("impar")});
    ArataPag = new QCheckBox(QStringLiteral("Arata pagina inainte de listare"), this);
    ArataPag->setObjectName(QStringLiteral("ArataPag"));
    ComboBox1 = combo("ComboBox1", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("ambele (Duplex)")});
    ListB = MakeButton(this, "ListB", "Listeaza Comunicarile");
    RenuntB = MakeButton(this, "RenuntB", "&Renunt");
    connect(ListB, &QPushButton::clicked, this, &TForm35::ListBClick);
    connect(RenuntB, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Total Comunicari:"), this), row, 0);
    grid->addWidget(TotalCom, row++, 1);
    auto add = [&](const char* caption, QWidget* input) {
        grid->addWidget(BindLabel(new QLabel(QString::fromLatin1(caption), this), input), row, 0);
        grid->addWidget(input, row++, 1);
    };
    add("&incepand de la", Pag1);
    add("&terminand cu", Pag2);
    add("in &ordine", Ordine);
    add("avand &nr.act", NrAct);
    grid->addWidget(ArataPag, row++, 0, 1, 2);
    add("&Listeaza pagina", ComboBox1);
    auto* page = new QVBoxLayout(this);
    page->addLayout(grid);
    page->addLayout(ButtonRow({ListB, RenuntB}));
    setTabOrder(Pag1, Pag2);
    setTabOrder(Pag2, Ordine);
    setTabOrder(Ordine, NrAct);
    setTabOrder(NrAct, ArataPag);
    setTabOrder(ArataPag, ComboBox1);
    setTabOrder(ComboBox1, ListB);
    setTabOrder(ListB, RenuntB);
}

void TForm35::setCount(int count) {
    count_ = count;
    TotalCom->setText(QString::number(count));
}

void TForm35::ListBClick() {
    // QString::toInt gives 0 for text that is not a number; PrintSequence returns no value when
    // the range does not fit `count_`; the last argument asks for descending order.
    const std::optional<std::vector<int>> order =
        PrintSequence(count_, Pag1->text().toInt(), Pag2->text().toInt(), Ordine->currentIndex() == 1);
    if (!order) {
        Pag1->setFocus();
        ShowProblem(kWrongPrintRange, Pag1);
        return;
    }
    // Index 1 means even act numbers, 2 odd ones; any other index, including -1 with no selection,
    // means all.
    const ActParity parity = NrAct->currentIndex() == 1   ? ActParity::Even
                             : NrAct->currentIndex() == 2 ? ActParity::Odd
                                                          : ActParity::Any;
    // The page choice is the combo index plus one, so 1, 2 or 3 for duplex; the dialog stays open
    // after printing.
    if (print) print(*order, ComboBox1->currentIndex() + 1, parity, ArataPag->isChecked());
}

// Enter walks through the fields and only prints from the last input, so an early Enter does not
// start a print run.
void TForm35::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (focusWidget() == ComboBox1) ListB->click();
        else focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace orvelin::registers::births
