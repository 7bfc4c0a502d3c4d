// The editor's checks as an ordered list: each names the field whose control gets
// the balloon and gives the message when the record fails it. The first failure
// stops the list, as the clerk fixes one problem at a time.
#pragma once

#include "registers/common/act_record.h"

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
    QString field;    // the field whose control shows the balloon
    QString message;  // the text of the "Problema !" balloon
};

struct EditorCheck {
    QString field;
    // The message when the record fails, nothing when it passes.
    std::function<std::optional<QString>(const ActRecord&, const CheckContext&)> check;
};

inline std::optional<Problem> FirstProblem(const std::vector<EditorCheck>& checks, const ActRecord& record,
                                           const CheckContext& context) {
    for (const auto& c : checks)
        if (auto message = c.check(record, context)) return Problem{c.field, *message};
    return std::nullopt;
}

}  // namespace orvelin::registers
