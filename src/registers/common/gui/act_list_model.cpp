#include "registers/common/gui/act_list_model.h"

#include "core/services.h"

#include <QDate>

#include <algorithm>

namespace orvelin::registers {

namespace {
// Pages kept at once: enough for a screen and the scrolling around it.
constexpr size_t kPagesKept = 16;
}  // namespace

QString GridText(const dbase::Value& v) {
    const QString text = TextOf(v);
    if (text.size() == 10 && text.at(4) == u'-' && text.at(7) == u'-') {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid()) return d.toString(QStringLiteral("dd.MM.yyyy"));
    }
    return text;
}

ActListModel::ActListModel(const RegisterDescription& description, QObject* parent)
    : QAbstractTableModel(parent), d_(description) {}

void ActListModel::reload(const TableSet& set, const Filter& filter) {
    beginResetModel();
    store_.emplace(d_, set);
    crts_ = store_->crts(filter);
    pages_.clear();
    pagesFetched_ = 0;
    endResetModel();
}

std::optional<int> ActListModel::rowOf(qint64 crt) const {
    const auto it = std::find(crts_.begin(), crts_.end(), crt);
    if (it == crts_.end()) return std::nullopt;
    return int(it - crts_.begin());
}

int ActListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(crts_.size()); }

int ActListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(d_.gridColumns.size());
}

const std::vector<GridRow>& ActListModel::page(int pageNo) const {
    if (auto it = pages_.find(pageNo); it != pages_.end()) return it->second;
    if (pages_.size() >= kPagesKept) pages_.erase(pages_.begin());
    const size_t from = size_t(pageNo) * kPageRows;
    const size_t to = std::min(crts_.size(), from + kPageRows);
    ++pagesFetched_;
    return pages_[pageNo] = store_->gridRows(std::vector<qint64>(crts_.begin() + long(from), crts_.begin() + long(to)));
}

QVariant ActListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || !store_) return {};
    const auto& rows = page(index.row() / kPageRows);
    const GridRow& row = rows.at(size_t(index.row() % kPageRows));
    if (size_t(index.column()) >= row.columns.size()) return {};
    const dbase::Value& v = row.columns[size_t(index.column())];
    const GridColumn& column = d_.gridColumns[size_t(index.column())];
    return format_ ? format_(column, v) : GridText(v);
}

QVariant ActListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        size_t(section) >= d_.gridColumns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return d_.gridColumns[size_t(section)].title;
}

}  // namespace orvelin::registers
