// TStatF ("Buletine statistice"): the month's statistical bulletins on four pages
// (live births, stillbirths, marriages, deaths), with the commands that add a
// bulletin for an act without one, open one in its editor, delete, print and export
// them. The register windows use it, without showing it, to open an act's bulletin.
#pragma once

#include "statistics/bulletins.h"
#include "statistics/export.h"
#include "statistics/kinds.h"
#include "statistics/row.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <array>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;

namespace orvelin::statistics {

class BulletinEditor;
class TSelectCasF;
class TSelectDecF;
class TSelectNasF;
class TSelStatF;

// One page's bulletins as the grid shows them; read when the page is first shown.
// The page's list (record numbers and IDEXT) is taken whole, from the month's index
// in the default order; the bulletins' fields are read kFetchRows at a time, as the
// grid scrolls to them (rowCount() is the rows read so far, total() the page's).
class BulletinPageModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kFetchRows = 100;

    explicit BulletinPageModel(Kind kind, QObject* parent = nullptr);

    Kind kind() const { return kind_; }
    // Takes the page's bulletins of `period` in `order` (the page's sort) and reads
    // the first of them.
    void load(const Period& period);
    // The bulletins on the page, read or not.
    int total() const { return int(list_.size()); }
    // Reads the rows up to `row` (of total()) when they are not read yet.
    void fetchTo(int row);
    // The page's order: "NREXT, DINDATA" or the field of the column clicked.
    QString order() const { return order_; }
    void setOrder(const QString& order) { order_ = order; }
    // The field a column sorts by (LUNAEXT by DINDATA, TRANSCRISS by TRANSCRIS).
    QString sortField(int column) const;

    // The rows read so far.
    const std::vector<Row>& rows() const { return rows_; }
    // The row of bulletin `idext` (read up to it), -1 when it is not on the page.
    int rowOf(qint64 idext);

    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Kind kind_;
    QString order_;
    QStringList columns_;  // the fields read of each bulletin
    std::vector<BulletinRef> list_;
    std::vector<Row> rows_;
};

class TStatF : public QDialog {
    Q_OBJECT
public:
    explicit TStatF(QWidget* parent = nullptr);
    ~TStatF() override;

    QComboBox* LunaX = nullptr;        // "Afiseaza luna"
    QLabel* NrRec = nullptr;           // "Nr.buletine :"
    QPushButton* AddActB = nullptr;    // "Adauga Buletin"
    QPushButton* EditActB = nullptr;   // "Modifica Buletin"
    QPushButton* DelActB = nullptr;    // "Sterge Buletin"
    QPushButton* RapB = nullptr;       // "Listare Buletine"
    QPushButton* ExportB = nullptr;    // "Export in DBF"
    QMenu* PopupMenu1 = nullptr;
    QAction* ExpComplet = nullptr;     // "Export Format complet"
    QAction* ExpTM = nullptr;          // "Export Format Timisoara"
    QTabWidget* PageControl1 = nullptr;
    // The pages' grids: live births, stillbirths, marriages, deaths.
    QTableView* Grid1 = nullptr;
    QTableView* SMDBGrid2 = nullptr;
    QTableView* SMDBGrid1 = nullptr;
    QTableView* Grid4 = nullptr;

    // Shows the window modally on the month last chosen, first page active.
    void StatShow();

    // The commands.
    void AddActBClick();
    void EditActBClick();
    void DelActBClick();
    void RapBClick();
    void ExportProc(ExportFormat format);

    // What the register windows use: the act's bulletin of that kind (made first
    // when it has none), its page active on its month, opened in its editor. A
    // birth act whose bulletin is of the other kind asks before it is replaced.
    // True when the editor saved.
    bool OpenBulletinOfAct(Kind kind, qint64 crt);

    // The page of a kind, its grid and the bulletin the grid stands on.
    Kind activeKind() const;
    BulletinPageModel* page(Kind kind) const { return models_[size_t(kind)]; }
    QTableView* grid(Kind kind) const;
    std::optional<qint64> currentBulletin() const;
    // Makes the kind's page active, on bulletin `idext` when the page holds it.
    void showBulletin(Kind kind, std::optional<qint64> idext);
    // Reloads every page of the month shown (pages are read when first shown).
    void reloadPages();

    BulletinEditor* editor(Kind kind) const { return editors_[size_t(kind)]; }
    TSelectNasF* birthSelection() const { return selectNas_; }
    TSelectCasF* marriageSelection() const { return selectCas_; }
    TSelectDecF* deathSelection() const { return selectDec_; }
    TSelStatF* printOptions() const { return selStat_; }

    // How long the missing-bulletin report stays alone on the screen before the
    // question (one second; tests shorten it).
    int reportPauseMs = 1000;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void pageShown();
    void updateButtons();
    void ensureLoaded(Kind kind);
    bool editBulletin(Kind kind, qint64 idext);
    // Creates the act's bulletin, asking first to replace one of the other birth kind.
    std::optional<qint64> createFor(Kind kind, qint64 crt);

    std::array<BulletinPageModel*, 4> models_{};
    std::array<bool, 4> loaded_{};
    std::array<BulletinEditor*, 4> editors_{};
    TSelectNasF* selectNas_ = nullptr;
    TSelectCasF* selectCas_ = nullptr;
    TSelectDecF* selectDec_ = nullptr;
    TSelStatF* selStat_ = nullptr;
};

}  // namespace orvelin::statistics
