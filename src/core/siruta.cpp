/*
 * Looks up, adds and updates rows of the Siruta locality dictionary through db(), passing every
 * value as a bound parameter. FindSiruta matches the four name fields exactly. StoreSiruta uses
 * that lookup to choose between AddSiruta and UpdateSiruta. AddSiruta takes a fresh IDSIR from the
 * shared INDEX counter before inserting. UpdateSiruta rewrites only the four codes.
 */
#include "core/siruta.h"

#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"

namespace orvelin {

OSiruta FindSiruta(const OSiruta& key) {
    // TIP, TARA, JUD and LOC are compared with "=", so case and blanks must match. LIMIT 1 yields
    // a single row even when several rows share the names.
    const dbase::Rows rows = db().select(
        "SELECT IDSIR, TARACOD, JUDCOD, TIPR, SIRUTA FROM Siruta "
        "WHERE TIP = ?1 AND TARA = ?2 AND JUD = ?3 AND LOC = ?4 LIMIT 1",
        {dbase::Value(std::int64_t(key.TIP)), TextValue(key.TARA), TextValue(key.JUD), TextValue(key.LOC)});
    // Starting from the key keeps its names; only IDSIR and the codes come from the table.
    OSiruta found = key;
    if (rows.rows.empty()) {
        found.IDSIR = -1;
        return found;
    }
    const auto& r = rows.rows.front();
    found.IDSIR = IntOf(r[0]);
    found.TARACOD = int(IntOf(r[1]));
    found.JUDCOD = int(IntOf(r[2]));
    found.TIPR = TextOf(r[3]);
    found.SIRUTA = int(IntOf(r[4]));
    return found;
}

qint64 AddSiruta(const OSiruta& row) {
    // NextIndex hands out the number under the settings file's lock, so two workstations do not
    // receive the same IDSIR.
    const qint64 id = NextIndex(QStringLiteral("IDSIR")).toLongLong();
    db().exec("INSERT INTO Siruta (IDSIR, TIP, TARA, TARACOD, JUD, JUDCOD, TIPR, LOC, SIRUTA) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
              {dbase::Value(std::int64_t(id)), dbase::Value(std::int64_t(row.TIP)), TextValue(row.TARA),
               dbase::Value(std::int64_t(row.TARACOD)), TextValue(row.JUD), dbase::Value(std::int64_t(row.JUDCOD)),
               TextValue(row.TIPR), TextValue(row.LOC), dbase::Value(std::int64_t(row.SIRUTA))});
    return id;
}

void UpdateSiruta(const OSiruta& row) {
    // The names are left as they are; an IDSIR that matches no row changes nothing.
    db().exec("UPDATE Siruta SET TARACOD = ?1, JUDCOD = ?2, TIPR = ?3, SIRUTA = ?4 WHERE IDSIR = ?5",
              {dbase::Value(std::int64_t(row.TARACOD)), dbase::Value(std::int64_t(row.JUDCOD)), TextValue(row.TIPR),
               dbase::Value(std::int64_t(row.SIRUTA)), dbase::Value(std::int64_t(row.IDSIR))});
}

void StoreSiruta(const OSiruta& row) {
    const OSiruta found = FindSiruta(row);
    // Any IDSIR below 1 counts as not found, including the -1 from FindSiruta.
    if (found.IDSIR < 1) {
        AddSiruta(row);
        return;
    }
    // Comparing first avoids a write when the codes are already stored. A place found with SIRUTA
    // 1234 and typed as 1234 writes nothing; typed as 1235, it is updated.
    if (found.TARACOD != row.TARACOD || found.TIPR != row.TIPR || found.JUDCOD != row.JUDCOD ||
        found.SIRUTA != row.SIRUTA) {
        OSiruta changed = row;
        changed.IDSIR = found.IDSIR;
        UpdateSiruta(changed);
    }
}

}  // namespace orvelin
