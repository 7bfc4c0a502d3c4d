// The act grid's model: it reads the ordered CRT list of the acts once, and the
// grid's columns a page at a time, only for the rows the grid asks for.
#pragma once

#include "registers/common/register_description.h"
#include "registers/common/stores.h"

#include <QAbstractTableModel>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace orvelin::registers {

class ActListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageRows = 64;

    // How a column's stored value is shown; the default shows dates as dd.MM.yyyy.
    using Formatter = std::function<QString(const GridColumn&, const dbase::Value&)>;

    explicit ActListModel(const RegisterDescription& description, QObject* parent = nullptr);

    void setFormatter(Formatter f) { format_ = std::move(f); }

    // Reads the CRT list of the acts of `set` that pass `filter`; the columns are
    // fetched again as rows come into view.
    void reload(const TableSet& set, const Filter& filter);

    qint64 crtAt(int row) const { return crts_.at(size_t(row)); }
    // The row of act `crt`, or nothing when the list does not hold it.
    std::optional<int> rowOf(qint64 crt) const;
    // Pages read since the last reload (a grid that scrolls reads only what it shows).
    int pagesFetched() const { return pagesFetched_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const std::vector<GridRow>& page(int pageNo) const;

    const RegisterDescription& d_;
    std::optional<ActStore> store_;
    std::vector<qint64> crts_;
    Formatter format_;
    mutable std::map<int, std::vector<GridRow>> pages_;
    mutable int pagesFetched_ = 0;
};

// A stored date ("yyyy-MM-dd") as dd.MM.yyyy; any other value as its text.
QString GridText(const dbase::Value& v);

}  // namespace orvelin::registers
