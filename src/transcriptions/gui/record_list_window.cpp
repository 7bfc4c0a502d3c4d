/*
 * Shows a register's rows in a grid over a lazy model and tracks the row the window stands on.
 * reopenAt reloads the model with the subclass's filter, updates the count caption and
 * repositions, through selectId or showRow. currentRowChanged derives the current key and calls
 * the subclass's rowChanged only when the key changed or stale_ is set, so each reload reports
 * once.
 */
#include "transcriptions/gui/record_list_window.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

#include <algorithm>

namespace orvelin::transcriptions {

RecordListWindow::RecordListWindow(const registers::RegisterDescription& description, const QString& countCaption,
                                   QWidget* parent)
    : QDialog(parent), d_(description), countCaption_(countCaption) {
    model_ = new registers::ActListModel(d_, this);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("SMDBGrid1"));
    Grid->setModel(model_);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    // Fixed row heights and column widths from the fields: the grid never
    // measures rows it does not show.
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->horizontalHeader()->setStretchLastSection(true);
    // Columns are sized from the width of 'M': with 8 pixels and a field width of 10, 8*10*3/4+12
    // gives 72 pixels.
    const int digit = Grid->fontMetrics().horizontalAdvance(QLatin1Char('M'));
    for (int i = 0; i < int(d_.gridColumns.size()); ++i) {
        int chars = 10;
        // Date fields and fields without a binding keep 10 characters; a later binding of the same
        // field overrides an earlier one.
        for (const auto& b : d_.bindings)
            if (b.field == d_.gridColumns[size_t(i)].field && b.kind != registers::FieldKind::Date)
                chars = std::clamp(b.width, 6, 18);
        Grid->setColumnWidth(i, digit * chars * 3 / 4 + 12);
    }
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { currentRowChanged(); });
    TotalL = new QLabel(this);
    TotalL->setObjectName(QStringLiteral("TotalL"));
}

int RecordListWindow::rowCount() const { return model_->rowCount(); }

void RecordListWindow::reopenAt(std::optional<qint64> id, bool fallbackFirst) {
    model_->reload(d_.current, currentFilter());
    TotalL->setText(countCaption_ + QStringLiteral(" %1").arg(model_->rowCount()));
    // Forces the next currentRowChanged to report, even when the reloaded list stands on the same
    // key as before.
    stale_ = true;
    if (!id || !selectId(*id)) {
        if (model_->rowCount() > 0) showRow(fallbackFirst ? 0 : model_->rowCount() - 1);
        // A reset model has no current row: the selection signal does not come.
        currentRowChanged();
    }
}

bool RecordListWindow::selectId(qint64 id) {
    const auto row = model_->rowOf(id);
    if (!row) return false;
    showRow(*row);
    currentRowChanged();
    return true;
}

std::optional<qint64> RecordListWindow::idBefore() const {
    const int row = Grid->currentIndex().row();
    // Row -1 (no current index) and row 0 both give nothing.
    if (row <= 0) return std::nullopt;
    return model_->crtAt(row - 1);
}

void RecordListWindow::showRow(int row) {
    const QModelIndex index = model_->index(row, 0);
    Grid->setCurrentIndex(index);
    Grid->scrollTo(index);
}

void RecordListWindow::currentRowChanged() {
    const QModelIndex index = Grid->currentIndex();
    const std::optional<qint64> id =
        index.isValid() && model_->rowCount() > 0 ? std::optional<qint64>(model_->crtAt(index.row())) : std::nullopt;
    // An unchanged key after a report is ignored, so repeated selection signals do not call
    // rowChanged twice.
    if (id == id_ && !stale_) return;
    stale_ = false;
    id_ = id;
    rowChanged();
}

}  // namespace orvelin::transcriptions
