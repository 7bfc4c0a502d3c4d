// The data revision run at every start: it brings the tables of a data folder kept
// for years up to the layout of the running program. Once a week it purges old
// statistical bulletins; data from a much older program get two templates anew;
// at the first start of another program version it inspects the tables and runs
// the upgrade steps in their fixed order (fields added, widened, renamed and
// dropped, old values carried over); at the first start of a new year it moves the
// birth acts of earlier years, with their certificates and mentions, to the "Old"
// tables.
//
// Table changes go through the engine's field operations (an SQLite virtual table
// cannot be altered by ALTER TABLE); value changes are SQL statements in SQLite's
// dialect with bound values.
#pragma once

#include "dbase/dbase.h"

#include <QDate>
#include <QString>

#include <functional>

namespace orvelin {

// The descriptor of one field of a table of the data folder (name, type, width,
// decimals). `table` is the table's name ("Nastere") or file name ("Nastere.dbf"),
// found whatever the letter case of its file. The table is opened exclusively;
// dbase::Error when it is in use elsewhere or has no such field.
dbase::FieldDef ReadFieldDesc(const QString& table, const QString& field);

// Gives the field the descriptor's non-empty parts (see dbase::alterFieldDesc),
// keeping every other field and every record. dbase::Error when the table is in use
// elsewhere or a value would no longer fit; the table is then left as it was.
void AlterFieldDesc(const QString& table, const QString& field, const dbase::FieldDef& desc);

// The catalogue of mention models MentSTAS.dbf, made when missing from the models the
// program carries (Windows-1250 text, one model per line "L - text"). It is built under
// a temporary name and put in place only when whole, never over a catalogue another
// workstation made meanwhile. The counter IDM is raised past the last model, never
// lowered. Returns whether this call made the catalogue.
bool CreeazaModele();

// What the revision does to the statistical bulletins, given by the statistics,
// which the core does not know: the weekly purge (true when it ran), the numbering
// of the bulletins registered from a day on, and the link of an old layout's
// bulletins to their acts. The program installs the statistics' own before its
// start-up; without them the revision leaves the bulletins' rows alone.
struct BulletinUpkeep {
    std::function<bool(const QDate& today)> purge;
    std::function<void(const QDate& from)> renumber;
    std::function<void(const QDate& today)> link;
};
void SetBulletinUpkeep(BulletinUpkeep upkeep);
const BulletinUpkeep& InstalledBulletinUpkeep();

struct RevisionOptions {
    QDate today = QDate::currentDate();
    // Writes the missing templates into the data folder (run after the two old
    // templates of a much older program were deleted).
    std::function<void()> extractTemplates;
    // Rows done of a long row-by-row step; (total, total) when it ends.
    std::function<void(qint64 done, qint64 total)> rowProgress;
    BulletinUpkeep bulletins = InstalledBulletinUpkeep();
};

struct RevisionReport {
    bool purged = false;          // the weekly purge of the bulletins ran
    bool upgraded = false;        // the version's upgrade steps ran
    bool moved = false;           // the yearly move ran and recorded the year
    bool movePostponed = false;   // the move was due but a birth table was in use
    QString problem;              // why the move was postponed
};

// The whole revision, in the fixed order. An error of a step that is not expected
// to fail ends the revision with dbase::Error (or IniError); the start-up goes on and
// reports it.
RevisionReport ReviseData(const RevisionOptions& options = {});

}  // namespace orvelin
