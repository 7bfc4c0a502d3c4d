// "Istoric modificari": the history of changes for the administration, by period,
// user, register and act number; a double click shows the whole history of the
// act of a row; the rows shown can be saved as a workbook.
#pragma once

#include "core/history.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace orvelin {

// The rows of the history as a table: date, time, workstation, user, action,
// table, key, CRT, field, old and new value.
class HistoryModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setEntries(std::vector<HistoryEntry> entries);
    const std::vector<HistoryEntry>& entries() const { return entries_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<HistoryEntry> entries_;
};

// The history window of the administration.
class TIstoricF : public QDialog {
    Q_OBJECT
public:
    explicit TIstoricF(QWidget* parent = nullptr);

    QDateEdit* DeLa = nullptr;
    QDateEdit* PanaLa = nullptr;
    QComboBox* Utilizator = nullptr;
    QComboBox* Registru = nullptr;
    QLineEdit* NrAct = nullptr;
    QPushButton* CautaB = nullptr;
    QPushButton* ExportB = nullptr;
    QPushButton* InchideB = nullptr;
    QTableView* Grid = nullptr;
    QLabel* Nota = nullptr;  // writes by other programs are not in the history
    HistoryModel* model() const { return model_; }

    // Opens on the last thirty days of every user and register.
    void OpenHistory(const QDate& today = QDate::currentDate());

    // The filter the controls describe.
    HistoryFilter controlFilter() const;

    // Handlers.
    void CautaBClick();
    void ExportBClick();
    // The whole history of the act of the row, in a window of its own.
    void GridDblClick(int row);

private:
    HistoryModel* model_ = nullptr;
};

}  // namespace orvelin
