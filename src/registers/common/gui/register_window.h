// The register window's base: the act grid over a lazy model, the selected act's
// record, the certificates and mentions of that act, the command strips named and
// captioned by the register's description (adding, modifying, deleting and
// searching acts, certificates, mentions, the scan), the buttons that need an act,
// and the repositioning on the act just written. A register's window adds its
// panels and the papers of its "Rapoarte / Listari" menu.
#pragma once

#include "registers/common/act_writer.h"
#include "registers/common/gui/act_list_model.h"
#include "registers/common/register_description.h"
#include "registers/common/stores.h"

#include <QDialog>

#include <memory>
#include <functional>
#include <optional>
#include <vector>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QTableWidget;

namespace orvelin {
class TListare;
struct ActMention;
struct CertificateRow;
}  // namespace orvelin

namespace orvelin::statistics {
class TStatF;
}  // namespace orvelin::statistics

namespace orvelin::registers {

class ActEditor;
class CertificateDialog;
class SearchDialog;
class TMentiuni;

class RegisterWindow : public QDialog {
    Q_OBJECT
public:
    RegisterWindow(const RegisterDescription& description, ActWriter writer, QWidget* parent = nullptr);
    ~RegisterWindow() override;

    QTableView* SMDBGrid1 = nullptr;     // acts
    QTableWidget* SMDBGrid2 = nullptr;   // mentions of the selected act
    QTableWidget* SMDBGrid3 = nullptr;   // certificates of the selected act
    QLabel* TotalL = nullptr;            // "Total inregistrari"
    QLabel* Header = nullptr;            // the heading over the act list; nullptr for none

    // The commands, named and captioned as the register's description says.
    QPushButton *AddActB, *EditActB, *DelActB, *FindActB, *AllActB, *RapB, *BStatB;
    QPushButton* ScanB;  // "ACT SCANAT: Arata !", shown only for an act with a stored scan
    QPushButton *AddMentB, *EditMentB, *DelMentB;
    QPushButton* ListMentB = nullptr;   // the selected mention's communication, where the register has it
    QPushButton *AddCertB, *DelCertB;
    QPushButton* CertPaperB = nullptr;  // the selected certificate's paper, where the register has it
    QMenu* PopupMenu1;                  // "Rapoarte / Listari"; the register fills it
    // The stored scan of the selected act; empty when it has none.
    QString ScanPath;

    ActListModel* model() const { return model_; }
    // The register's act editor.
    ActEditor* actEditor() const { return editor_; }
    const TableSet& shownSet() const { return set_; }
    const Filter& filter() const { return filter_; }

    // The set on screen; showing another drops the search.
    void showSet(const TableSet& set);
    // Reopens the act list with `filter` and moves to the last act.
    void applyFilter(const Filter& filter);
    // Reopens the list of the set on screen and moves to act `crt` (to the last
    // act when `crt` is not in the list).
    void reopenAt(std::optional<qint64> crt);

    // The act commands. Adding and modifying go through the register's editor, a
    // search through its search dialog: what a search closed without criteria or
    // cancelled does is the register's (its description says).
    void AddActBClick();
    void EditActBClick();
    // The selected act, confirmed first, goes with everything that hangs on it.
    void DelActBClick();
    void FindActBClick();
    // Drops the search: every act, the search dialog's criteria cleared.
    void AllActBClick();

    // The selected act: its CRT and every bound field, read when it was selected.
    std::optional<qint64> currentCrt() const { return crt_; }
    const std::optional<ActRecord>& currentAct() const { return act_; }
    const std::vector<Certificate>& certificates() const { return certificates_; }
    const std::vector<Mention>& mentions() const { return mentions_; }

    // Selects the row of act `crt`; false when the list does not hold it.
    bool selectCrt(qint64 crt);

    // The selected act, confirmed with `title`/`text` (Da/Nu), goes with everything
    // that hangs on it; the list then stands on the act before it (the first
    // act when it was the first). False when nothing was deleted.
    bool deleteCurrent(const QString& title, const QString& text);

    // What follows a write: a refusal or an error is shown, the list repositions
    // on the act written when it went into the set on screen.
    void afterWrite(const WriteResult& result);

    // The commands on the selected act's certificates and mentions, the same in
    // the three registers.
    // A certificate from the register's dialog, added to the act and selected.
    void AddCertBClick();
    // The certificate row selected in the list, confirmed first; the act's other
    // rows and other acts' certificates with the same series and number stay.
    void DelCertBClick();
    // The selected certificate on the pre-printed form: "Original" or "Duplicat".
    // Without a certificate the clerk is asked to add one first.
    void PrintCertificate(bool duplicate);

    // The certificate row selected in the list (the first one until the clerk
    // picks another); nothing when the act has none.
    std::optional<Certificate> selectedCertificate() const;
    CertificateDialog* certificateDialog() const { return certificateDialog_; }
    // The print window the certificates go to: the program's one once given, else
    // the window's own.
    TListare& listare();
    void setListare(TListare* listare) { listare_ = listare; }
    // Add, modify and delete a mention of the selected act through the mention
    // editor, each one transaction; the mention grid then shows the act's
    // mentions, on the one written.
    void AddMentBClick();
    void EditMentBClick();
    void DelMentBClick();
    // The mention editor of this register, made the first time it is needed.
    TMentiuni* mentionEditor();
    // The communication of the selected mention (each register's own letter).
    virtual void ListMentBClick();
    // "Buletin Statistic" of the selected act; `button` is off while it runs: the
    // act's bulletin (made first when it has none) in its editor.
    void OpenBulletin(QPushButton* button);
    // The statistics window the bulletins open through: the program's one once
    // given, else the window's own.
    statistics::TStatF& statisticsWindow();
    void setStatistics(statistics::TStatF* window) { statistics_ = window; }

protected:
    // The selected act changed: the register's panels show it (nothing when the
    // list is empty).
    virtual void showAct(const std::optional<ActRecord>& act) { (void)act; }
    // The register's dialogs (children of the window): its act editor, its search,
    // its certificate dialog.
    void setEditor(ActEditor* editor) { editor_ = editor; }
    void setSearchDialog(SearchDialog* search) { search_ = search; }
    void setCertificateDialog(CertificateDialog* dialog) { certificateDialog_ = dialog; }
    // The strips the register's window places: the act commands in a row, and the
    // mentions and certificates lists each titled with their commands under them.
    QHBoxLayout* actStrip();
    QGroupBox* mentionsBox();
    QGroupBox* certificatesBox();
    // Prints the selected act's certificate with the register's printer of `l`;
    // `actRow` is the act as one row (no row without an act), `certificate` the
    // selected row, `mentions` the act's mentions in the list's order.
    virtual void printCertificate(TListare& l, const dbase::Rows& actRow, const std::optional<CertificateRow>& certificate,
                                  const std::vector<ActMention>& mentions, bool duplicate);
    void UpdateButtons();
    // The mention on the grid's current row (the first when none is current).
    const Mention* selectedMention() const;
    // The message of a command whose window comes in a later version.
    static void NotAvailableYet(const QString& title);

    const RegisterDescription& d_;
    ActWriter writer_;

private:
    void currentRowChanged();
    // Makes `row` the grid's current row and scrolls it into view.
    void showRow(int row);
    void fillChildren();
    void fillMentions();
    void fillCertificates();
    // Lists the act's mentions again and stands on mention `id` (the first when
    // it is not there); the grid's hint is its whole text.
    void showMentions(std::optional<qint64> id);

    ActListModel* model_ = nullptr;
    TableSet set_;
    Filter filter_;
    std::optional<qint64> crt_;
    bool stale_ = true;  // the list was reopened: the act is read again
    std::optional<ActRecord> act_;
    std::vector<Certificate> certificates_;
    std::vector<Mention> mentions_;
    std::vector<QWidget*> actCommands_, mentionCommands_, certificateCommands_;
    ActEditor* editor_ = nullptr;
    SearchDialog* search_ = nullptr;
    CertificateDialog* certificateDialog_ = nullptr;
    TListare* listare_ = nullptr;
    std::unique_ptr<TListare> ownListare_;
    statistics::TStatF* statistics_ = nullptr;
    std::unique_ptr<statistics::TStatF> ownStatistics_;
    TMentiuni* mentiuni_ = nullptr;
};

}  // namespace orvelin::registers
