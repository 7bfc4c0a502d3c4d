// The act editor's base: controls made from the register's field bindings (each
// limited to its field's width, each with its label as buddy), the record read
// from and loaded into them, the register's checks run in order with each message
// on its control (or its question asked), and the save run while the editor is
// still open, so that a refused write keeps everything the clerk typed.
#pragma once

#include "registers/common/act_writer.h"
#include "registers/common/checks.h"
#include "registers/common/register_description.h"

#include <QDialog>
#include <QMap>

#include <functional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvelin {
class TCNPEdit;
class TDateEdit;
}  // namespace orvelin

namespace orvelin::registers {

class ActEditor : public QDialog {
    Q_OBJECT
public:
    ActEditor(const RegisterDescription& description, const RegisterRules& rules, QWidget* parent = nullptr);

    // The register's two entries, as the register window opens the editor: a new
    // act, and act `crt` as stored (the window has set ScanFile and `save`). True
    // when the act was written.
    virtual bool openNew() = 0;
    virtual bool openStored(qint64 crt, const ActRecord& act) = 0;

    QLabel* Titlu = nullptr;           // "ADAUGARE ..." / "MODIFICARE ..."
    QPushButton* MemoBut = nullptr;    // "&Memoreaza"
    QPushButton* CancelBut = nullptr;  // "&Renunt"

    // The scan panel "Scanare": the scan chosen for the act (empty for none), set
    // by the register window before the editor opens and stored with the act by
    // the save; nothing is copied or removed before the act is written.
    QString ScanFile;
    QGroupBox* ScanPanel = nullptr;
    QPushButton* ArataScanB = nullptr;  // "Arata"
    QPushButton* AddScanB = nullptr;    // "Adauga"
    QPushButton* DelScanB = nullptr;    // "Sterge"
    // "Arata" and "Sterge" with a scan, "Adauga" without one.
    void UpdateScanButtons();

    // The control that fills `field`; nullptr for a field without one.
    QWidget* control(const QString& field) const { return controls_.value(field); }

    // The record the controls hold (every bound field that has a control). A date
    // kept as three numbers that the clerk left as it was loaded keeps its stored
    // parts, also when they are only a year.
    ActRecord record() const;
    // Shows `act` in the controls; a null date shows the date edit empty, and a
    // date known only in part shows empty with what is known beside it.
    void load(const ActRecord& act);

    // Writes the checked record; set by the register window before the editor
    // opens. Its refusal or error keeps the editor open.
    std::function<WriteResult(const ActRecord&)> save;
    // What the checks know: the mode, the act being modified, the year.
    CheckContext context;
    // The outcome of the last save that went through.
    const WriteResult& result() const { return result_; }
    bool saved() const { return result_.saved; }

    // "&Memoreaza": cleans the controls, runs the date edits' own checks and then
    // the register's checks in order, stopping at the first problem (its message
    // in a balloon on its control, which gets the focus) or at a question answered
    // Nu; then saves. True when the act was written and the editor closed.
    bool MemoButClick();

protected:
    // The controls, made from the bindings of `field`: upper-case text limited to
    // the field's width, digits for a number, the date edit, the code edit, a
    // combo (its text for a text field, its item index for a number field; an
    // editable one in capitals unless `upperCase` is false). A
    // date edit without field is the register's own (read by its record()), and
    // is checked with the others.
    QLineEdit* textEdit(const QString& field);
    QLineEdit* numberEdit(const QString& field);
    TDateEdit* dateEdit(const QString& field, bool optional);
    // The one date edit of a date kept as three numbers (optional), with its note
    // of a date known in part beside it; placed(edit) is what goes in the form.
    TDateEdit* partsDateEdit(const PartsDate& parts);
    // The widget that holds a control in the form: the control itself, or the
    // date edit together with its note.
    QWidget* placed(QWidget* control) const;
    TCNPEdit* codeEdit(const QString& field);
    QComboBox* comboBox(const QString& field, const QStringList& items, bool editable, bool upperCase = true);
    // A label naming `input`: its buddy, and its accessible name.
    QLabel* label(const QString& caption, QWidget* input, const QString& accessibleName = QString());

    // Enter in this control presses "&Memoreaza"; elsewhere it moves to the next control.
    void setLastControl(QWidget* w) { lastControl_ = w; }
    // Focuses the control of `field` and shows `message` over it.
    void showProblem(const QString& field, const QString& message);

    // A new showing starts without the outcome of the last one.
    void clearResult() { result_ = WriteResult(); }
    // True while load() or a register's reset puts values into the controls: what
    // the editor fills as the clerk types waits.
    bool loading() const { return loading_; }
    bool loading_ = false;

    void keyPressEvent(QKeyEvent* e) override;

    const RegisterDescription& d_;
    const RegisterRules rules_;

private:
    const FieldBinding* binding(const QString& field) const;
    // A date kept as three numbers: its edit, its note, and the parts it was loaded
    // with (kept while the edit shows what it was loaded with).
    struct PartsControl {
        PartsDate parts;
        TDateEdit* edit = nullptr;
        QWidget* holder = nullptr;
        QLabel* note = nullptr;
        QString loadedText;
        qint64 year = 0, month = 0, day = 0;
    };
    void showNote(const PartsControl& p) const;
    QMap<QString, QWidget*> controls_;
    std::vector<TDateEdit*> dates_;  // every date edit, in the form's order
    std::vector<PartsControl> partsControls_;
    QWidget* lastControl_ = nullptr;
    WriteResult result_;
};

}  // namespace orvelin::registers
