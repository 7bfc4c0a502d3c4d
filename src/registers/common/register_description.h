// What one register is made of, as plain data: its tables, the mention and model
// conventions, its scan word, its counters, the columns of its act grid and the
// names, captions and hints of its window's commands.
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

// One column of the act grid: its title, the field it shows, the band its title
// stands under ("SOTUL" over the husband's names; empty for none), and whether a
// date shows only its year ("Anul").
struct GridColumn {
    QString title;
    QString field;
    QString band = {};
    bool yearOnly = false;
};

// A command of the register window: the control's name, its caption (with the
// letter Alt reaches it by) and its hint (empty for none).
struct Command {
    QString name;
    QString caption;
    QString hint = {};
};

// The register window as the register names it. The commands that are the same in
// the three registers differ only in these texts.
struct WindowTexts {
    QString header;  // the heading over the act list ("Acte de deces"); empty for none
    // The act strip, in its order.
    Command addAct, editAct, deleteAct, findAct, allActs, reports, bulletin;
    Command scan;  // "ACT SCANAT: Arata !"
    // Under the mentions: add, modify, delete and, where the register has it, the
    // communication of the selected mention.
    QString mentionsTitle;
    Command addMention, editMention, deleteMention;
    std::optional<Command> mentionCommunication;
    // Under the certificates: add, delete and, where the register has it, the
    // paper of the selected certificate.
    QString certificatesTitle;
    Command addCertificate, deleteCertificate;
    std::optional<Command> certificatePaper;
    // The confirmation before the selected act is deleted; "%1" stands for its number.
    QString deleteActTitle, deleteActText;
    // Told over the delete command when there is no act; empty when nothing is said.
    QString nothingToDelete;
    // What a search closed without criteria, and one cancelled, do to the list:
    // show every act (the criteria cleared too for the one without criteria), or
    // leave the list as it is.
    bool noCriteriaShowsAll = true;
    bool cancelShowsAll = false;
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
    WindowTexts window;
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
    // The dates kept as three number fields (among the bindings), each filled by
    // one date control.
    std::vector<PartsDate> partsDates;
    // The parts date one of whose fields is `field`; nullptr for another field.
    const PartsDate* partsDateOf(const QString& field) const;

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
