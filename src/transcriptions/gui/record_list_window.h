// The base of the transcriptions and rectifications windows: the grid over a
// lazy model of the register's rows, the row the window stands on, the count of
// the rows shown, and the repositioning after a write.
#pragma once

#include "registers/common/gui/act_list_model.h"
#include "registers/common/register_description.h"

#include <QDialog>

#include <optional>

class QLabel;
class QTableView;

namespace orvelin::transcriptions {

class RecordListWindow : public QDialog {
    Q_OBJECT
public:
    RecordListWindow(const registers::RegisterDescription& description, const QString& countCaption,
                     QWidget* parent = nullptr);

    QTableView* Grid = nullptr;
    QLabel* TotalL = nullptr;  // the count caption and the rows shown

    registers::ActListModel* model() const { return model_; }
    // The row the window stands on (its key), nothing when the list is empty.
    std::optional<qint64> currentId() const { return id_; }
    // The rows shown, and their first one's index when the list is not empty.
    int rowCount() const;

    // Reads the list again with the window's filter and stands on row `id`; with
    // no such row, on `fallbackFirst` ? the first row : the last one.
    void reopenAt(std::optional<qint64> id, bool fallbackFirst = false);
    // Stands on row `id`; false when the list does not hold it.
    bool selectId(qint64 id);
    // The key of the row before the current one, nothing at the top.
    std::optional<qint64> idBefore() const;

protected:
    // The filter the list is read with.
    virtual Filter currentFilter() const = 0;
    // The row changed (also to none).
    virtual void rowChanged() = 0;

private:
    void currentRowChanged();
    void showRow(int row);

    const registers::RegisterDescription& d_;
    registers::ActListModel* model_ = nullptr;
    QString countCaption_;
    std::optional<qint64> id_;
    bool stale_ = true;
};

}  // namespace orvelin::transcriptions
