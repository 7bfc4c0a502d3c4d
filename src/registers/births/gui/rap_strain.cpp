/*
 * Shows the births-abroad report in a modal grid. Two date edits bound the period, BirthsAbroad
 * reads the rows, and showRows lays them into a table with a banded header built from kColumns.
 * rows_ holds the rows in the order shown. A header click re-sorts rows_ stably by that column's
 * sort field and keeps the selected act by its number. Export passes rows_, in that same order, to
 * ListBirthsAbroad.
 */
#include "registers/births/gui/rap_strain.h"

#include "registers/births/birth_reports.h"
#include "registers/common/gui/banded_header.h"
#include "registers/common/gui/window_parts.h"

#include "controls/date_edit.h"
#include "core/gui/widgets_helpers.h"
#include "core/services.h"
#include "core/ui_seam.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orvelin::registers::births {

namespace {

// The grid's columns: band, title, the column of the rows shown and the one a
// title click orders by. "Data nasterii" and the certificate date are computed.
struct Column {
    const char* band;
    const char* title;
    const char* field;
    const char* sortField;
};
// An empty band means the title stands alone. "Data nasterii" is built from CANUL, CLUNA and CZIUA
// but sorts by DINDATA; the certificate's "Din data" shows CERTIFDATAS, built in showRows, and
// sorts by CERTIFDATA.
const Column kColumns[] = {
    {"", "Volum", "VOLUM", "VOLUM"},
    {"", "Numar Act", "NR", "NRNUM"},  // "10A" after "9": by the number, then the letter
    {"", "Din data", "DINDATA", "DINDATA"},
    {"Copil", "Numele", "CNUME", "CNUME"},
    {"Copil", "Prenumele", "CPRENUME", "CPRENUME"},
    {"Copil", "C.N.P.", "CCNP", "CCNP"},
    {"Copil", "Data nasterii", "CDATA", "DINDATA"},
    {"", "Localitatea", "CLOC", "CLOC"},
    {"", "Judetul", "CJUD", "CJUD"},
    {"", "Tara", "CTARA", "CTARA"},
    {"Certificat de nastere", "Seria", "CERTIFS", "CERTIFS"},
    {"Certificat de nastere", "Numarul", "CERTIFNR", "CERTIFNR"},
    {"Certificat de nastere", "Din data", "CERTIFDATAS", "CERTIFDATA"},
};

// Returns -1 when the rows have no column with that name.
int indexOf(const dbase::Rows& rows, const char* name) {
    const auto it = std::find(rows.columns.begin(), rows.columns.end(), std::string(name));
    return it == rows.columns.end() ? -1 : int(it - rows.columns.begin());
}

QString dmy(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }
// Only yyyy-MM-dd text parses: "2024-03-05" becomes 05.03.2024 through dmy. Any other text gives
// an invalid date, which dmy turns into empty text.
QDate dateOf(const dbase::Value& v) { return QDate::fromString(TextOf(v), QStringLiteral("yyyy-MM-dd")); }

// Nothing first, then numbers by value, then texts.
bool lessValue(const dbase::Value& a, const dbase::Value& b) {
    // Ranks null as 0, text as 2 and every other value as 1. So null sorts before 3, 3 before
    // 10.5, and 10.5 before "abc".
    auto rank = [](const dbase::Value& v) { return dbase::isNull(v) ? 0 : std::holds_alternative<std::string>(v) ? 2 : 1; };
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    if (rank(a) == 1) {
        auto num = [](const dbase::Value& v) {
            // Integers are widened to double, so 3 and 3.0 compare as equal.
            return std::holds_alternative<double>(v) ? std::get<double>(v) : double(std::get<std::int64_t>(v));
        };
        return num(a) < num(b);
    }
    // Texts compare by std::string's operator<, character by character.
    if (rank(a) == 2) return std::get<std::string>(a) < std::get<std::string>(b);
    // Two nulls are equal, so a stable sort keeps their order.
    return false;
}

}  // namespace

TRapNStrain::TRapNStrain(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TRapNStrain"));
    setWindowTitle(QStringLiteral("Nasteri"));
    dela = new TDateEdit(this);
    dela->setObjectName(QStringLiteral("dela"));
    panala = new TDateEdit(this);
    panala->setObjectName(QStringLiteral("panala"));
    for (TDateEdit* e : {dela, panala})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (dela->date().isValid() && panala->date().isValid()) ApplyPeriod();
        });

    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeader(new BandedHeader(Grid));
    Grid->setColumnCount(int(std::size(kColumns)));
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        const QString band = QString::fromUtf8(kColumns[i].band), title = QString::fromUtf8(kColumns[i].title);
        auto* item = new QTableWidgetItem(title);
        item->setData(BandedHeader::BandRole, band);
        // The accessible name joins band and title, for example "Copil Numele".
        item->setData(Qt::AccessibleTextRole, band.isEmpty() ? title : band + QLatin1Char(' ') + title);
        Grid->setHorizontalHeaderItem(i, item);
    }
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    // A click on a column title re-sorts the rows by that column.
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TRapNStrain::SortByColumn);

    TotRec = new QLabel(this);
    TotRec->setObjectName(QStringLiteral("TotRec"));
    ExportB = MakeButton(this, "ExportB", "&Export in Excel");
    InchideB = MakeButton(this, "InchideB", "&Inchide");
    connect(ExportB, &QPushButton::clicked, this, &TRapNStrain::ExportBClick);
    connect(InchideB, &QPushButton::clicked, this, &QDialog::accept);

    auto* period = new QHBoxLayout;
    period->addWidget(BindLabel(new QLabel(QStringLiteral("&de la"), this), dela));
    period->addWidget(dela);
    period->addWidget(BindLabel(new QLabel(QStringLiteral("&pana la"), this), panala));
    period->addWidget(panala);
    period->addStretch(1);
    period->addWidget(TotRec);
    auto* page = new QVBoxLayout(this);
    page->addWidget(MakeDialogHeader(this, QStringLiteral("Nasteri in strainatate"), 1.3));
    page->addLayout(period);
    page->addWidget(Grid, 1);
    page->addLayout(ButtonRow({ExportB, InchideB}));
    resize(1100, 600);
}

void TRapNStrain::RaportNasStrain() {
    const QDate today = QDate::currentDate();
    // Signals are blocked while both dates are set, so their textChanged does not fire a query
    // with one date still old; ApplyPeriod then runs once.
    for (TDateEdit* e : {dela, panala}) e->blockSignals(true);
    dela->setDate(today.addMonths(-1));
    panala->setDate(today);
    for (TDateEdit* e : {dela, panala}) e->blockSignals(false);
    // Each opening starts again in the query's own order.
    sortColumn_ = -1;
    ApplyPeriod();
    ui().execDialog(this);
    // The rows and the grid are emptied once the dialog closes, so rows() is empty afterwards.
    rows_ = {};
    Grid->setRowCount(0);
}

void TRapNStrain::ApplyPeriod() {
    // The new rows keep the last chosen order, and the cursor goes back to the first row.
    rows_ = BirthsAbroad({dela->date(), panala->date()});
    sortRows();
    showRows(0);
}

void TRapNStrain::sortRows() {
    if (sortColumn_ < 0) return;  // the query's own order: volume, then the act number
    const int key = indexOf(rows_, kColumns[sortColumn_].sortField);
    if (key < 0) return;
    // A stable sort keeps the query's volume and number order among rows with equal keys.
    std::stable_sort(rows_.rows.begin(), rows_.rows.end(),
                     [key](const auto& a, const auto& b) { return lessValue(a[size_t(key)], b[size_t(key)]); });
}

void TRapNStrain::SortByColumn(int column) {
    // Clicks on an empty grid or outside kColumns are ignored.
    if (rows_.rows.empty() || column < 0 || column >= int(std::size(kColumns))) return;
    const int nr = indexOf(rows_, "NR");
    const int current = Grid->currentRow();
    // The act number of the current row is remembered. Several rows can share one act, one per
    // certificate, so after the sort the first row with that number is selected; if none matches,
    // row 0 is.
    const QString remembered = current >= 0 ? TextOf(rows_.rows[size_t(current)][size_t(nr)]) : QString();
    sortColumn_ = column;
    sortRows();
    int back = 0;
    for (size_t i = 0; i < rows_.rows.size(); ++i)
        if (TextOf(rows_.rows[i][size_t(nr)]) == remembered) {
            back = int(i);
            break;
        }
    showRows(back);
}

void TRapNStrain::showRows(int current) {
    Grid->setRowCount(int(rows_.rows.size()));
    // The column indexes are looked up once per redraw, not once per cell.
    const int canul = indexOf(rows_, "CANUL"), cluna = indexOf(rows_, "CLUNA"), cziua = indexOf(rows_, "CZIUA");
    const int certifNr = indexOf(rows_, "CERTIFNR"), certifData = indexOf(rows_, "CERTIFDATA");
    for (int r = 0; r < int(rows_.rows.size()); ++r) {
        const auto& row = rows_.rows[size_t(r)];
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            const QLatin1String field(kColumns[c].field);
            QString text;
            if (field == QLatin1String("CDATA")) {
                // Unknown birth dates were kept as days of early 1900.
                const QDate born(int(IntOf(row[size_t(canul)])), int(IntOf(row[size_t(cluna)])),
                                 int(IntOf(row[size_t(cziua)])));
                // A date that does not form a valid calendar day, such as all zeros, shows as "-".
                text = born.isValid() && DayNumber(born) >= 100 ? dmy(born) : QStringLiteral("-");
            } else if (field == QLatin1String("CERTIFDATAS")) {
                // An act without a certificate (CERTIFNR 0 or less) shows "-" instead of a date.
                text = IntOf(row[size_t(certifNr)]) > 0 ? dmy(dateOf(row[size_t(certifData)])) : QStringLiteral("-");
            } else if (field == QLatin1String("DINDATA")) {
                text = dmy(dateOf(row[size_t(indexOf(rows_, "DINDATA"))]));
            } else {
                text = TextOf(row[size_t(indexOf(rows_, kColumns[c].field))]);
            }
            Grid->setItem(r, c, new QTableWidgetItem(text));
        }
    }
    Grid->resizeColumnsToContents();
    TotRec->setText(QStringLiteral("Numar nasteri: %1").arg(rows_.rows.size()));
    ExportB->setEnabled(!rows_.rows.empty());
    // The requested row is clamped to the rows present: row 7 with 5 rows selects row 4.
    if (!rows_.rows.empty()) Grid->setCurrentCell(std::clamp(current, 0, int(rows_.rows.size()) - 1), 0);
}

void TRapNStrain::ExportBClick() {
    if (rows_.rows.empty()) return;
    const int current = Grid->currentRow();
    {
        const DisabledWhile running(ExportB);
        ShowPaper(ListBirthsAbroad(rows_, {dela->date(), panala->date()}));
    }
    if (current >= 0) Grid->setCurrentCell(current, 0);
}

void TRapNStrain::keyPressEvent(QKeyEvent* e) {
    // Enter in a date does not close the report.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter moves focus on like Tab, instead of reaching QDialog's default handling.
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace orvelin::registers::births
