// The locality dictionary Siruta.dbf: names of citizenships, nationalities, countries,
// counties and places with their statistical codes. The bulletin editors look a name
// up to prefill its code and store the codes the clerk typed, so the dictionary
// learns the codes as bulletins are written.
#pragma once

#include <QString>

namespace orvelin {

// Kinds of dictionary rows.
enum SirutaKind { skCitizenship = 1, skNationality = 2, skPlace = 3 };

// One row of the dictionary.
struct OSiruta {
    qint64 IDSIR = -1;  // -1 from FindSiruta when no row matched
    int TIP = 0;        // SirutaKind
    QString TARA;       // citizenship or nationality (kinds 1, 2), country (kind 3)
    int TARACOD = 0;    // code of TARA (642 for "ROMANIA")
    QString JUD;        // county (kind 3; "" for a country row)
    QString TIPR;       // urban or rural mark, one character
    int JUDCOD = 0;     // county code
    QString LOC;        // locality (kind 3; "" for a country or county row)
    int SIRUTA = 0;     // the locality's SIRUTA code
};

// The row with exactly the key's TIP, TARA, JUD and LOC (case-sensitive), with its
// IDSIR and codes; a copy of the key with IDSIR -1 when there is none.
OSiruta FindSiruta(const OSiruta& key);

// Inserts the row under a new IDSIR (counter "IDSIR") and returns that identifier.
qint64 AddSiruta(const OSiruta& row);

// Overwrites TARACOD, JUDCOD, TIPR and SIRUTA of the row with the given IDSIR.
void UpdateSiruta(const OSiruta& row);

// Adds the row when its names are not yet in the dictionary; otherwise updates the
// found row only when one of its four codes differs. Nothing is written when the
// dictionary already holds the same codes.
void StoreSiruta(const OSiruta& row);

}  // namespace orvelin
