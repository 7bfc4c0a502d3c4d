// The act grid's model: it reads the grid's columns a page at a time, only for the
// rows the grid asks for. The whole register is paged by position in the acts'
// index, its length taken from the index, so opening it reads the last page only;
// a page next to one read is read on from that page's edge act; a search's few
// matches are listed by CRT once and paged through that list.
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

    explicit ActListModel(const RegisterDescription& description, QObject* parent = nullptr);

    // Shows the acts of `set` that pass `filter` (all of them when it is empty); the
    // columns are fetched again as rows come into view.
    void reload(const TableSet& set, const Filter& filter);

    // The CRT of a row (0 when the act went meanwhile, deleted on another workstation).
    qint64 crtAt(int row) const;
    // The row of act `crt`, or nothing when the list does not hold it. In the whole
    // register it is looked for in the pages read and the last few pages (a write
    // is usually on one of the last acts) before the whole CRT list is read.
    std::optional<int> rowOf(qint64 crt) const;
    // Pages read since the last reload (a grid that scrolls reads only what it shows).
    int pagesFetched() const { return pagesFetched_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const std::vector<GridRow>& page(int pageNo) const;
    // A page of the whole register next to a page read (the clerk moving or
    // scrolling on): read on from that page's edge act, not by its position.
    std::optional<std::vector<GridRow>> nextToAPageRead(int pageNo, int rows) const;

    const RegisterDescription& d_;
    std::optional<ActStore> store_;
    bool listed_ = true;                                 // a search: its CRT list is read
    std::vector<qint64> crts_;                           // ... here
    int count_ = 0;                                      // rows
    mutable std::optional<std::vector<qint64>> every_;  // the whole register's CRTs, once rowOf needed them
    mutable std::map<int, std::vector<GridRow>> pages_;
    mutable int pagesFetched_ = 0;
};

// A stored date ("yyyy-MM-dd") as dd.MM.yyyy; any other value as its text.
QString GridText(const dbase::Value& v);

}  // namespace orvelin::registers
