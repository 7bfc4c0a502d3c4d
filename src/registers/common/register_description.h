// What one register is made of, as plain data: its tables, the mention and model
// conventions, its scan word, its counters and the columns of its act grid.
// Births, marriages and deaths each give one description; the stores, the writes
// and the windows work from it alone.
#pragma once

#include "registers/common/act_record.h"
#include "statistics/kinds.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvelin::registers {

// The tables of one set of acts (table names are the files' stems).
struct TableSet {
    QString acts;          // "Nastere"
    QString certificates;  // "CNastere"
    QString mentions;      // "MentN"
};

// One column of the act grid: its title and the field it shows.
struct GridColumn {
    QString title;
    QString field;
};

struct RegisterDescription {
    TableSet current;
    // The field that names a row: CRT for acts, TRID for transcription requests.
    QString keyField = QStringLiteral("CRT");
    // Births keep the acts of earlier years in a second set ("Old"); the other
    // registers have none.
    std::optional<TableSet> old;
    // The statistical bulletins of the register's acts (kept by the statistics).
    statistics::Register bulletins = statistics::Register::Births;
    int mentionPieces = 2;     // 254-character pieces a mention table stores
    QString mentionDeleteTitle;  // the confirmation before a mention is deleted
    QString mentionDeleteText;
    QString modelLetter;       // TIP of the mention models: "N", "C", "D"
    QString scanWord;          // Arhiva.TIPACT of the register's acts
    QString numberCounter;     // INDEX key of the next act number
    QString volumeCounter;     // key of the volume proposal
    QString volumeSection = QStringLiteral("INDEX");  // its ini section ("VARCAS" for marriages, "VARDEC" for deaths)
    // The volume proposal follows a modified act too (marriages), not only a new one.
    bool volumeFollowsModify = false;
    std::vector<GridColumn> gridColumns;
    QString gridOrder;         // ORDER BY of the act list: "DINDATA, NR"
    // Every field the editor fills, with its width and kind; CRT is not among them.
    std::vector<FieldBinding> bindings;

    // The characters the mention editor takes: what the register's pieces hold.
    int mentionCapacity() const { return 254 * mentionPieces; }

    // The set an act dated `actDate` belongs to: the archive for a year before
    // `currentYear` when the register has one, else the current set.
    const TableSet& setFor(const QDate& actDate, int currentYear) const;
    bool isOld(const TableSet& set) const { return old && set.acts == old->acts; }
    // The message after an act was added into the set not on screen ("Memorare Act"):
    // nothing when it went to the set shown.
    std::optional<QString> savedElsewhere(const TableSet& target, const TableSet& shown) const {
        if (target.acts == shown.acts) return std::nullopt;
        return QStringLiteral("Actul a fost memorat cu succes!\rIl gasiti in %1!")
            .arg(isOld(target) ? QStringLiteral("ARHIVA") : QStringLiteral("ANUL CURENT"));
    }

    // Every set of the register, the current one first.
    std::vector<TableSet> sets() const;
};

}  // namespace orvelin::registers
