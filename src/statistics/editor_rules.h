// The four bulletin editors without their widgets: which boxes each one has (with
// the numbering of the paper form), how a bulletin fills them, which are enabled,
// what a box chosen fills in others, how a save is checked and which fields it
// writes, and which codes it teaches the locality dictionary. The windows
// (statistics/gui) build their controls from these descriptions and only show what
// these rules decide.
#pragma once

#include "statistics/kinds.h"
#include "statistics/row.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <optional>
#include <vector>

namespace orvelin::statistics {

enum class ControlType {
    Show,   // a value of the act, read-only
    Code,   // a numeric code of `width` digits
    Text,   // free text of `width` characters
    List,   // one of `answers`
    Choice, // an editable list filled from the dictionary or earlier bulletins
    Check,  // "RO" / "ROMANIA": the place is in Romania
    Date,   // a date typed by the clerk
};

struct ControlSpec {
    QString name;      // the control's name, e.g. "InrgSIRUTA"
    QString caption;   // its label
    ControlType type;
    int width = 0;     // digits of a code, characters of a text or a choice
    QStringList answers;
    QString group;     // the titled box it stands in
};

// Every control of a kind's editor, in the order of the form.
const std::vector<ControlSpec>& EditorControls(Kind kind);
const ControlSpec* FindControl(Kind kind, const QString& name);

// The value of each control and whether it is enabled: texts for shown values,
// codes, texts and choices; the list position (from 0, -1 for none) for lists; a
// bool for check boxes; a QDate for dates.
class EditorState {
public:
    QString text(const QString& control) const { return values_.value(control).toString(); }
    int index(const QString& control) const { return values_.value(control, -1).toInt(); }
    bool checked(const QString& control) const { return values_.value(control).toBool(); }
    QDate date(const QString& control) const { return values_.value(control).toDate(); }
    // A code box's number: 0 when empty or not a number.
    qint64 code(const QString& control) const;
    bool enabled(const QString& control) const { return !disabled_.contains(control); }

    void setText(const QString& control, const QString& v) { values_.insert(control, v); }
    void setIndex(const QString& control, int i) { values_.insert(control, i); }
    void setChecked(const QString& control, bool on) { values_.insert(control, on); }
    void setDate(const QString& control, const QDate& d) { values_.insert(control, d); }
    void setEnabled(const QString& control, bool on) {
        if (on) disabled_.remove(control);
        else disabled_.insert(control);
    }

    // The stored values of fields the editor shows but does not own (the spouse's
    // date parts as loaded), kept to be written back unchanged.
    Row kept;

private:
    QHash<QString, QVariant> values_;
    QSet<QString> disabled_;
};

// What the editor's choice lists offer, rebuilt each time it opens: the foreign
// countries and the Romanian localities and counties of the dictionary, and the
// villages and causes written on earlier bulletins.
struct EditorLists {
    std::map<QString, QStringList> items;  // choice control -> its entries
    // Stillbirth causes: for each text, the largest code used with it.
    QHash<QString, qint64> causeCodes;
};
EditorLists PrepareLists(Kind kind);

// The bulletin in the editor: lists at their stored codes, "RO" checked for a place
// in Romania, the codes the dictionary knows filled where the bulletin has 0, and
// the enabling applied.
EditorState LoadEditor(Kind kind, const Row& bulletin, const QDate& today);

// The enabling rules, run when the editor opens and after every change.
void ApplyEnabling(Kind kind, EditorState& state);

// A control changed: a foreign country fills its code, a residence locality and
// county fill their codes, a stillbirth cause its remembered code; then the
// enabling runs again.
void ControlChanged(Kind kind, EditorState& state, const QString& control, const EditorLists& lists);

// A box the save refused: its control and the balloon's text.
struct EditorProblem {
    QString control;
    QString text;
};

// "&Memoreaza": the checks and clean-ups in the office's order. The state is
// changed as the save goes (empty numbers become 0, texts are cleaned, a place in
// Romania gets 642 ...); the first problem stops it.
std::optional<EditorProblem> CheckEditor(Kind kind, EditorState& state, const QDate& today);

// The fields a save writes, from a checked state.
Row EditorFields(Kind kind, const EditorState& state);

// Teaches the dictionary the codes of a saved state: the registration place, the
// countries, citizenships, nationalities and Romanian localities with their codes.
// A code the dictionary knows is never replaced by 0.
void StoreEditorCodes(Kind kind, const EditorState& state);

// The save: the dictionary's codes and the bulletin's fields in one transaction.
// False when the bulletin is no longer there.
bool SaveEditor(Kind kind, qint64 idext, const EditorState& state);

}  // namespace orvelin::statistics
