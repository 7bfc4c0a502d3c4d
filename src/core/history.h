// The history of changes as the office reads it: who changed what and when, for
// the administration's "Istoric modificari" window and orvelin-admin's history
// command. The engine writes the history (dbase/history.h) for every table the
// office's tables declare here; the administration's settings are added to it when
// they are stored.
#pragma once

#include "core/settings.h"
#include "dbase/sql.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace orvelin {

// Istoric.dbf, in the data folder beside the tables (so it is backed up with them).
inline const QString kHistoryFile = QStringLiteral("Istoric.dbf");

// What the window tells of writes the history cannot see.
inline const QString kForeignWritesNote =
    QStringLiteral("Modificarile facute tabelelor de alte programe nu apar in istoric.");

// How the recorded tables are named in the history (which field is a record's key,
// which names its act, which are never written out), declared to the engine.
// Called by DeclareTableIndexes, so every program that opens the data folder has it.
void DeclareTableHistory();

// The author of the changes of every connection this process opens on the data
// folder: the signed-in user (or the program's own name before the sign-in) and
// this workstation's name.
void SetHistoryUser(const QString& user);
QString HistoryUser();
inline const QString kProgramUser = QStringLiteral("ORVELIN");

// The registers as the window offers them, each with its tables.
struct HistoryRegister {
    QString name;           // "Nasteri"
    QStringList tables;     // every table of the register: acts, certificates, mentions, bulletins
    QStringList actTables;  // those holding its acts (their NR is the act number)
};
const std::vector<HistoryRegister>& HistoryRegisters();
// The register a table belongs to, or null.
const HistoryRegister* RegisterOfTable(const QString& table);

// One change of one field (or the whole record, when `field` is empty), its
// value pieces joined.
struct HistoryEntry {
    QDate date;
    QString time, workstation, user, action, table, key;
    qint64 act = 0;  // the CRT of the act the record belongs to; 0 none
    QString field, before, after;
};

struct HistoryFilter {
    QDate from, to;        // invalid: no bound
    QString user;          // "" any
    QString registerName;  // "" any (a name of HistoryRegisters())
    QString table;         // "" any
    QString key;           // "" any: the record's key, or the CRT of its act
    qint64 actNumber = 0;  // 0 any: the acts of that number (NR), with everything of theirs
};

// The changes that pass the filter, oldest first. A data folder without a history
// gives none.
std::vector<HistoryEntry> ReadHistory(dbase::Database& db, const HistoryFilter& filter);

// The whole history of the act an entry belongs to: every change of the act and of
// its certificates, mentions and bulletins, in its register. An entry of no act
// gives the history of its own record.
std::vector<HistoryEntry> ActHistory(dbase::Database& db, const HistoryEntry& entry);

// The users named in the history, in order.
QStringList HistoryUsers(dbase::Database& db);

// Writes the entries as a workbook (.xlsx): a header row, then one row per entry.
// Throws std::runtime_error when the file cannot be written.
void ExportHistory(const std::vector<HistoryEntry>& entries, const QString& path);

// The administration's settings, stored and then recorded in the history: each key
// whose value changed is one change (the shared file as "SETARI", the
// workstation's own as "SETARI LOCALE"). Throws IniError as the writes do; a
// failure to record after the write is told through the seam.
void WriteIniRecorded(const std::vector<IniEntry>& entries);
void WriteLocalIniRecorded(const QString& section, const QString& key, const QString& value);

}  // namespace orvelin
