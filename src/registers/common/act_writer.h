// Adding, modifying and deleting an act with everything that hangs on it, each as
// one transaction: a write that fails leaves the tables as they were.
#pragma once

#include "registers/common/checks.h"
#include "registers/common/register_description.h"
#include "registers/common/stores.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvelin::registers {

// What one register adds to the shared editor and writes.
struct RegisterRules {
    // The editor's checks in the office's order; those that look at other acts run
    // again inside the write: another workstation may have saved the same number
    // since the editor checked it.
    const std::vector<EditorCheck>* checks = nullptr;
    // The register's shaping of a cleaned record before it is checked and written
    // (marriages: the act letter in capitals); none leaves it as cleaned.
    std::function<ActRecord(const ActRecord&)> prepare = {};
    // Counters a register moves once an act is written (`added` for a new act),
    // besides the number and volume counters the add moves for every register.
    std::function<void(const ActRecord&, bool added)> afterSave = {};
};

// The record as the editor checks it and the writer writes it: cleaned and cut to
// the fields' widths (CleanRecord), then shaped by the register.
ActRecord PreparedRecord(const RegisterDescription& description, const RegisterRules& rules, const ActRecord& record);

struct WriteResult {
    bool saved = false;
    qint64 crt = 0;
    TableSet set;                     // where the act went
    std::optional<Problem> problem;   // refused by a check inside the write
    QString error;                    // the engine's or the scan's failure
};

class ActWriter {
public:
    ActWriter(const RegisterDescription& description, RegisterRules rules)
        : d_(description), rules_(std::move(rules)) {}

    const RegisterDescription& description() const { return d_; }
    const RegisterRules& rules() const { return rules_; }

    // Adds the act into the set of its date. The act's number is the one the
    // editor checked (not a second NextIndex); once the act is written the number
    // counter holds that number plus one and the volume counter its volume, and
    // CRT is taken from its counter only as the act is written. `scanFile`, when
    // not empty, is stored with the act in the same transaction (the scan register
    // of the description's word must be open).
    WriteResult add(const ActRecord& record, int currentYear, const QString& scanFile = QString()) const;

    // Rewrites act `crt` in `set` (a changed date never moves it to the other set)
    // and, through the statistics, the fields its bulletins copy from it. The number counter is not
    // touched; the volume one only when the register says so, once written.
    // `scanFile`, when given, replaces (or with "" removes) the act's scan.
    WriteResult modify(qint64 crt, const TableSet& set, const ActRecord& record, int currentYear,
                       const std::optional<QString>& scanFile = std::nullopt) const;

    // Deletes the act, its certificates, mentions and bulletin rows in one
    // transaction; its scan goes once the tables are written.
    WriteResult remove(qint64 crt, const TableSet& set, bool withScan = false) const;

private:
    std::optional<Problem> duplicate(const ActRecord& record, const CheckContext& context) const;
    const RegisterDescription& d_;
    RegisterRules rules_;
};

}  // namespace orvelin::registers
