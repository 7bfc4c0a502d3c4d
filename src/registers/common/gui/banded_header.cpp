/*
 * Draws a horizontal header of two rows when the model gives band names under BandRole. A column
 * with a band paints the band's cell in its top half, spanning the adjacent columns of the same
 * band, and its own title below. Columns without a band paint as usual, and sizeHint doubles the
 * height only when some column has a band.
 */
#include "registers/common/gui/banded_header.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace orvelin::registers {

BandedHeader::BandedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(true);
}

QString BandedHeader::band(int logicalIndex) const {
    if (!model() || logicalIndex < 0) return {};
    return model()->headerData(logicalIndex, orientation(), BandRole).toString();
}

// Asks the model once per column on each call.
bool BandedHeader::anyBand() const {
    for (int i = 0; i < count(); ++i)
        if (!band(i).isEmpty()) return true;
    return false;
}

QSize BandedHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    if (anyBand()) size.setHeight(size.height() * 2);
    return size;
}

void BandedHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const QString name = band(logicalIndex);
    if (name.isEmpty()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The band's cell spans the neighbouring columns of the same band; each column
    // paints its own part of it.
    int first = visualIndex(logicalIndex), last = first;
    while (first > 0 && band(this->logicalIndex(first - 1)) == name) --first;
    while (last + 1 < count() && band(this->logicalIndex(last + 1)) == name) ++last;
    const int left = sectionViewportPosition(this->logicalIndex(first));
    const int right = sectionViewportPosition(this->logicalIndex(last)) + sectionSize(this->logicalIndex(last));
    const QRect top(rect.left(), rect.top(), rect.width(), rect.height() / 2);
    const QRect below(rect.left(), top.bottom() + 1, rect.width(), rect.height() - top.height());

    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = QRect(left, rect.top(), right - left, top.height());
    option.text = name;
    option.textAlignment = Qt::AlignCenter;
    option.position = QStyleOptionHeader::Middle;
    painter->save();
    // Every column of the band draws the whole spanning cell but is clipped to its own top half.
    // Example: band columns at 0–100 and 100–180 each draw a cell 180 pixels wide, showing 100 and
    // 80 pixels of it, so the centred name appears once over both.
    painter->setClipRect(top);
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
    QHeaderView::paintSection(painter, below, logicalIndex);
}

}  // namespace orvelin::registers
