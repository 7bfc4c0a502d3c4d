// The editor's checks as an ordered list: each names the field whose control gets
// the balloon and gives the message when the record fails it. The first failure
// stops the list, as the clerk fixes one problem at a time. A check may instead ask
// the clerk (Da/Nu): Da goes on to the next check. The checks that look at other
// acts (a number or a code already used) run again inside the write.
#pragma once

#include "registers/common/act_record.h"
#include "registers/common/register_description.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvelin::registers {

// What the checks know besides the record.
struct CheckContext {
    bool modify = false;  // modify mode: the act itself is left out of the duplicate checks
    qint64 crt = 0;       // the act being modified
    int currentYear = 0;  // the calendar year of the workstation's date
};

struct Problem {
    QString field;          // the field whose control shows the balloon (or gets the focus)
    QString message;        // the text of the "Problema !" balloon, or the question asked
    bool question = false;  // a question the clerk answered Nu: nothing more is shown
};

using Message = std::optional<QString>;

struct EditorCheck {
    QString field;
    // The message when the record fails, nothing when it passes.
    std::function<Message(const ActRecord&, const CheckContext&)> check;
    // When set, a failure is a question asked under this title with Da and Nu (a
    // warning); Da lets the save go on.
    QString question = {};
    // The check looks at other acts: another workstation may change its answer
    // between the editor's check and the write, which runs it again.
    bool againInsideWrite = false;
};

// Asks the question of the check on `field`; true for Da.
using Ask = std::function<bool(const QString& field, const QString& title, const QString& text)>;

// The first check the record fails, in order. A question is asked through `ask`;
// without one, or answered Nu, it stops the list.
std::optional<Problem> FirstProblem(const std::vector<EditorCheck>& checks, const ActRecord& record,
                                    const CheckContext& context, const Ask& ask = {});
// The first of the checks that look at other acts the record fails.
std::optional<Problem> FirstDuplicate(const std::vector<EditorCheck>& checks, const ActRecord& record,
                                      const CheckContext& context);

// The pieces the registers' lists are made of.

// Fails with `message` when `fails` says so.
EditorCheck Rule(const QString& field, const QString& message, std::function<bool(const ActRecord&)> fails);
// The field must not be blank (RequireEdit / RequireCombo).
EditorCheck Required(const QString& field, const QString& message);
// A personal code, when given, must be valid.
EditorCheck ValidCode(const QString& field, const QString& message);
// Volume, number and letter (in capitals, where the register writes one) unique
// within the calendar year of the act, in every table set of the register: an act
// keeps the set it was saved in when its date changes later.
EditorCheck NumberUnique(const RegisterDescription& description);
// The personal code in `field`, when given, stands on no other act of the register.
EditorCheck CodeUnique(const RegisterDescription& description, const QString& field);

// The act itself is left out when it is being modified: the condition to add to a
// statement whose values are `values`.
QString ExcludeSelf(const CheckContext& context, std::vector<dbase::Value>& values);

}  // namespace orvelin::registers
