// The act grid's column titles with the bands the office's forms draw over them:
// "SOTUL" over the husband's names, "Numar Act" over the number and its letter.
// A column names its band through the model's header data (BandRole); consecutive
// columns with the same band share one cell over their titles, and a column
// without a band has its title over the whole height.
#pragma once

#include <QHeaderView>

namespace orvelin::registers {

class BandedHeader : public QHeaderView {
    Q_OBJECT
public:
    // The header data role that holds a column's band.
    static constexpr int BandRole = Qt::UserRole + 40;

    explicit BandedHeader(QWidget* parent = nullptr);

    // The band of a column, "" for none.
    QString band(int logicalIndex) const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    bool anyBand() const;
};

}  // namespace orvelin::registers
