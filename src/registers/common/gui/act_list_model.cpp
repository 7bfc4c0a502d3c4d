/*
 * Serves the act grid from an ActStore, reading GridRows a page of kPageRows at a time and only
 * when a row is asked for. A non-empty filter reads its matching CRTs once, and pages are cut from
 * that list. Otherwise the whole register is paged by position, but a page next to a cached one is
 * read on from that page's edge act when possible. Pages are cached in a map bounded by
 * kPagesKept, and reload() drops every cache inside a model reset.
 */
#include "registers/common/gui/act_list_model.h"

#include "registers/common/gui/banded_header.h"

#include "core/services.h"

#include <QDate>

#include <algorithm>
#include <cstdlib>

namespace orvelin::registers {

namespace {
// Pages kept at once: enough for a screen and the scrolling around it.
constexpr size_t kPagesKept = 16;
// Pages from the end that rowOf reads before it reads the whole CRT list.
constexpr int kPagesSearched = 4;
}  // namespace

QString GridText(const dbase::Value& v) {
    const QString text = TextOf(v);
    // Only the "yyyy-MM-dd" shape is converted: "1987-03-05" becomes "05.03.1987", while an
    // invalid date of that shape, such as "1987-13-40", is returned as it is.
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
    // The caches are cleared between the reset calls, so views re-read from the new store.
    store_.emplace(d_, set);
    listed_ = !filter.empty();
    crts_ = listed_ ? store_->crts(filter) : std::vector<qint64>{};
    count_ = listed_ ? int(crts_.size()) : int(store_->liveCount());
    every_.reset();
    pages_.clear();
    pagesFetched_ = 0;
    endResetModel();
}

qint64 ActListModel::crtAt(int row) const {
    if (listed_) return crts_.at(size_t(row));
    // Example: row 130 is entry 2 of page 2 (130 / 64 = 2, 130 % 64 = 2).
    const auto& rows = page(row / kPageRows);
    const size_t at = size_t(row % kPageRows);
    return at < rows.size() ? rows[at].crt : 0;
}

std::optional<int> ActListModel::rowOf(qint64 crt) const {
    const auto at = [](const std::vector<qint64>& list, qint64 crt) -> std::optional<int> {
        const auto it = std::find(list.begin(), list.end(), crt);
        if (it == list.end()) return std::nullopt;
        return int(it - list.begin());
    };
    if (listed_) return at(crts_, crt);
    const auto inPage = [&](int pageNo, const std::vector<GridRow>& rows) -> std::optional<int> {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].crt == crt) return pageNo * kPageRows + int(i);
        return std::nullopt;
    };
    for (const auto& [pageNo, rows] : pages_)
        if (auto row = inPage(pageNo, rows)) return row;
    // With 200 acts, last is 199 / 64 = 3, so pages 3, 2, 1 and 0 are searched; each is read and
    // cached as a side effect.
    const int last = (count_ - 1) / kPageRows;
    for (int p = last; p >= 0 && p > last - kPagesSearched; --p) {
        if (pages_.count(p)) continue;  // looked at above
        if (auto row = inPage(p, page(p))) return row;
    }
    // The full CRT list is read at most once per reload and kept in every_.
    if (!every_) every_ = store_->orderedCrts();
    const auto row = at(*every_, crt);
    if (row && *row >= count_) return std::nullopt;  // appended since the list was counted
    return row;
}

int ActListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

int ActListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(d_.gridColumns.size());
}

const std::vector<GridRow>& ActListModel::page(int pageNo) const {
    if (auto it = pages_.find(pageNo); it != pages_.end()) return it->second;
    const int from = pageNo * kPageRows;
    // Example: with 200 acts, page 3 spans rows 192 to 200, so it holds 8 rows.
    const int to = std::min(count_, from + kPageRows);
    // Only cache misses are counted.
    ++pagesFetched_;
    std::vector<GridRow> rows;
    if (listed_) rows = store_->gridRows(std::vector<qint64>(crts_.begin() + from, crts_.begin() + to));
    else if (auto next = nextToAPageRead(pageNo, to - from)) rows = std::move(*next);
    else rows = store_->orderedRows(from, to, count_);
    // The page farthest from the one the clerk is at goes first.
    if (pages_.size() >= kPagesKept) {
        // When the cache is full, the page whose number differs most from pageNo goes; on a tie
        // the lowest-numbered one goes, since the comparison is strict.
        auto farthest = pages_.begin();
        for (auto it = pages_.begin(); it != pages_.end(); ++it)
            if (std::abs(it->first - pageNo) > std::abs(farthest->first - pageNo)) farthest = it;
        pages_.erase(farthest);
    }
    return pages_[pageNo] = std::move(rows);
}

std::optional<std::vector<GridRow>> ActListModel::nextToAPageRead(int pageNo, int rows) const {
    // The acts of the same date as the page's neighbouring act, on that side of
    // it; a page all of one date cannot tell where the date began.
    const auto sameDate = [](const std::vector<GridRow>& page, bool fromTheEnd) {
        int n = 0;
        // A row without order values counts as having an empty date.
        const auto date = [](const GridRow& r) { return r.order.empty() ? dbase::Value() : r.order.front(); };
        const dbase::Value edge = date(fromTheEnd ? page.back() : page.front());
        for (int i = 0; i < int(page.size()); ++i)
            if (date(page[size_t(fromTheEnd ? page.size() - 1 - size_t(i) : size_t(i))]) == edge) ++n;
            else break;
        return n;
    };
    std::optional<std::vector<GridRow>> read;
    // Only a full page before is used. If all 64 of its rows share one date, nothing is read and
    // the after page is not tried either, so the page falls back to a read by position.
    if (auto before = pages_.find(pageNo - 1); before != pages_.end() && int(before->second.size()) == kPageRows) {
        const int n = sameDate(before->second, true);
        if (n < kPageRows) read = store_->rowsAfter(before->second.back(), n, rows);
    } else if (auto after = pages_.find(pageNo + 1); after != pages_.end() && !after->second.empty()) {
        const int n = sameDate(after->second, false);
        if (n < int(after->second.size())) read = store_->rowsBefore(after->second.front(), n, rows);
    }
    // A neighbour read that returns a different count from the page's span is dropped for a read
    // by position.
    if (read && int(read->size()) != rows) return std::nullopt;
    return read;
}

QVariant ActListModel::data(const QModelIndex& index, int role) const {
    // Before the first reload there is no store, so every cell is empty.
    if (role != Qt::DisplayRole || !index.isValid() || !store_) return {};
    const auto& rows = page(index.row() / kPageRows);
    if (size_t(index.row() % kPageRows) >= rows.size()) return {};  // fewer acts than counted: deleted meanwhile
    const GridRow& row = rows[size_t(index.row() % kPageRows)];
    if (size_t(index.column()) >= row.columns.size()) return {};
    const dbase::Value& v = row.columns[size_t(index.column())];
    const GridColumn& column = d_.gridColumns[size_t(index.column())];
    // A date as dd.MM.yyyy, or its year alone ("Anul").
    return column.yearOnly ? GridText(v).right(4) : GridText(v);
}

QVariant ActListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || size_t(section) >= d_.gridColumns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& c = d_.gridColumns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole: return c.title;
    case BandedHeader::BandRole: return c.band;
    // A screen reader tells the husband's "Numele" from the wife's.
    case Qt::AccessibleTextRole: return c.band.isEmpty() ? c.title : c.band + QLatin1Char(' ') + c.title;
    default: return QAbstractTableModel::headerData(section, orientation, role);
    }
}

}  // namespace orvelin::registers
