// The statistical bulletins as records: one per act and kind, in the tables
// StatNasV, StatNasM, StatCas and StatDec. A bulletin is made from its act (with the
// default answers and the dictionary's codes), numbered within the month of its
// act's registration, kept in step when the act changes, deleted with it, and
// pruned six months after registration. Each operation is one engine transaction;
// the ones a register runs inside its own write say so.
#pragma once

#include "statistics/kinds.h"
#include "statistics/row.h"

#include "dbase/dbase.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace orvelin::statistics {

// The table layout of a kind's bulletins.
const std::vector<dbase::FieldDef>& LayoutOf(Kind kind);
// The width of a character field of the kind's table (0 for another field).
int TextWidth(Kind kind, const QString& field);
inline bool IsTextField(Kind kind, const QString& field) { return TextWidth(kind, field) > 0; }

// The bulletin kind of a birth act: live birth when its personal code (trimmed) is
// not empty, stillbirth when it is.
Kind BirthKind(const QString& ccnp);
// The bulletin kind of an act of `reg` (a birth's by its personal code).
Kind BulletinKindOf(Register reg, const QString& ccnp);

// ---------------------------------------------------------------- months

// A stretch of registration dates: from `from` (included) up to `to` (excluded); a
// null `to` leaves it open.
struct Period {
    QDate from;
    QDate to;
};

QDate FirstOfMonth(const QDate& date);

// The month the statistics window shows for its month list's position `offset`
// (0 "Curenta", 1 "Anterioara", 2 "Acum doua luni", 3 "Acum trei luni").
Period MonthView(int offset, const QDate& today);

// The month list's position for a new bulletin of an act registered on `actDate`:
// "Anterioara" before the first day of this month, else "Curenta".
int MonthViewFor(const QDate& actDate, const QDate& today);

// The default order of a page: by number, then date.
inline const char* const kPageOrder = "NREXT, DINDATA";

// The kind's bulletins registered in `period`, in `order` (a field list of the
// program's own, e.g. kPageOrder; never typed text): every field, or the fields of
// `columns` (the program's own names) when given.
std::vector<Row> BulletinsOf(Kind kind, const Period& period, const QString& order = QLatin1String(kPageOrder),
                             const QStringList& columns = {});

// A bulletin of a list: its record number and IDEXT.
struct BulletinRef {
    qint64 recno = 0;
    qint64 idext = 0;
};
// The kind's bulletins registered in `period`, in `order` (as for BulletinsOf), as
// references only: in the default order they come from the month's index alone.
std::vector<BulletinRef> BulletinListOf(Kind kind, const Period& period, const QString& order = QLatin1String(kPageOrder));
// The fields `columns` (the program's own names, IDEXT among them) of the bulletins
// of `refs`, in their order. A bulletin deleted since the list was taken gives a row
// holding its IDEXT alone.
std::vector<Row> BulletinRowsOf(Kind kind, const std::vector<BulletinRef>& refs, const QStringList& columns);

// ---------------------------------------------------------------- one bulletin

// The IDEXT of the act's bulletin of that kind, if it has one.
std::optional<qint64> FindBulletin(Kind kind, qint64 crt);
// Every field of bulletin `idext`, if it is still there.
std::optional<Row> ReadBulletin(Kind kind, qint64 idext);

// The act row a bulletin is made from (births: the current set, then the archive).
std::optional<Row> ReadAct(Kind kind, qint64 crt);

// The bulletin a new act gives: every field of the kind's table but IDEXT and
// NREXT, from the act, the default answers and the dictionary's codes. `today`
// dates the default marriage date of the birth bulletins (a century back, which
// stands for none).
Row NewBulletin(Kind kind, const Row& act, const QDate& today);

// The fields an act copies into its bulletin, with the codes of its names as the
// dictionary gives them (the registration place, citizenships, nationalities,
// countries, localities).
Row CopiedFields(Kind kind, const Row& act);

struct Creation {
    enum Outcome {
        Created,    // a new bulletin: `idext`
        Existing,   // the act had one already: `idext`
        OtherKind,  // a birth act with a bulletin of the other kind: `idext` is that one
        NoAct,      // no act has this CRT (deleted on another workstation)
        Failed,     // `error`
    };
    Outcome outcome = Failed;
    qint64 idext = 0;
    QString error;
};

// Creates the act's bulletin of that kind. The month number and the row are written
// by one statement that refuses a second bulletin for the act, so two workstations
// never make two, nor give one number twice.
Creation CreateBulletin(Kind kind, qint64 crt, const QDate& today);

// A birth act whose personal code was added or removed after its bulletin was made:
// the bulletin of the other kind goes and one of `kind` is made, in one transaction.
Creation ReplaceBirthBulletin(Kind kind, qint64 crt, const QDate& today);

// The IDEXT of a new bulletin: the shared counter "IDEXT", or one more than the
// largest IDEXT of the four tables when that is larger; the counter is left past it.
qint64 NextBulletinId();

// Writes `fields` into bulletin `idext`, one transaction; false when the bulletin is
// no longer there. WriteBulletinFields does the same inside the caller's transaction.
bool UpdateBulletin(Kind kind, qint64 idext, const Row& fields);
bool WriteBulletinFields(Kind kind, qint64 idext, const Row& fields);

// Deletes bulletin `idext`; false when it was already gone.
bool DeleteBulletin(Kind kind, qint64 idext);

// The recent acts that still lack a bulletin of the kind (the selection dialogs):
// registered from two months before today on, births by their personal code (live
// births with one, stillbirths without), narrowed to an act number and the beginning
// of a name (marriages: either spouse's) when given, in `order` (the program's own
// field list). Births come from both table sets.
struct ActFilter {
    qint64 number = 0;
    QString name;
};
std::vector<Row> ActsWithoutBulletin(Kind kind, const QDate& today, const ActFilter& filter,
                                     const QString& order = QStringLiteral("DINDATA, NR"));

// ---------------------------------------------------------------- with the act's writes

// Inside the register's transaction: the act `crt` of table `actTable` was written;
// its bulletins take the copied fields again. A name that changed takes its code
// from the dictionary; an unchanged one keeps the code the clerk gave it unless the
// dictionary now knows one. A bulletin whose act moved to another month takes the
// next number of that month.
void SyncBulletins(Register reg, const QString& actTable, qint64 crt);

// Inside the register's transaction: the act's bulletins go with it.
void DeleteBulletinsOfAct(Register reg, qint64 crt);

// ---------------------------------------------------------------- upkeep

// In each table the bulletins registered from `first` on are numbered 1, 2, 3 ...
// in the order of the table file.
void RenumberFrom(const QDate& first);

// Once a week (the day number of the last run is INDEX/LASTSTATPACK, a missing key
// counting as 1): deletes the bulletins registered more than six months before
// today and packs the four tables. Returns whether it ran.
bool PurgeOldBulletins(const QDate& today);

// The data revision's link of bulletins of an older layout to their acts: every
// bulletin of the last 60 days takes the CRT of the act with its number and date,
// marriages also their transcription mark; the rest are deleted. The CRT and
// TRANSCRIS fields must exist (set to -1 and 2 beforehand).
void LinkBulletinsToActs(const QDate& today);

// Gives the data revision the three steps above (the core revision runs them
// without knowing the statistics); the program calls it before its start-up.
void InstallBulletinUpkeep();

}  // namespace orvelin::statistics
