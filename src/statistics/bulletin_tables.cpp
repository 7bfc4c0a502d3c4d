/*
 * Builds the field layouts of the four statistical bulletin tables and creates a table file only
 * when no file of that name, in any letter case, is in its folder. Each layout function starts
 * from a head of IDEXT, NREXT, CRT, the registration place, DINDATA and NR, then appends its own
 * groups in physical order, so the order of the append calls is the order of the columns on disk.
 * DeclareBulletinIndexes is separate from creation and gives the same three indexes to every
 * table.
 */
#include "statistics/bulletin_tables.h"

#include "dbase/disk_index.h"

#include <string>
#include <system_error>

namespace orvelin {

namespace fs = std::filesystem;
using dbase::Char;
using dbase::Date;
using dbase::Decimal;
using dbase::FieldDef;

namespace {

// Lowers only the ASCII letters A to Z; every other byte, including those of multibyte UTF-8
// characters, passes unchanged, so names that differ only in the case of an accented letter still
// count as different.
std::string asciiLower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Checks the exact path first, then scans the parent folder comparing lowered names, so
// "statcas.DBF" is found when "StatCas.dbf" is asked for. An error from the first check is
// ignored, and the scan decides.
bool fileExistsAnyCase(const fs::path& file) {
    std::error_code ec;
    if (fs::exists(file, ec)) return true;
    fs::path dir = file.parent_path();
    // A bare file name has an empty parent, which is read as the current folder.
    if (dir.empty()) dir = ".";
    const std::string wanted = asciiLower(file.filename().string());
    // A folder that cannot be listed holds nothing we could see; the creation
    // that follows then reports the engine's own error.
    fs::directory_iterator it(dir, ec);
    // increment(ec) ends the loop on a listing error instead of throwing; such an error leaves the
    // answer false.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (asciiLower(it->path().filename().string()) == wanted) return true;
    }
    return false;
}

// Appends in the list's order; since a layout is the physical order, a field inserted anywhere but
// at its place shifts every later column.
void append(std::vector<FieldDef>& to, std::initializer_list<FieldDef> fields) {
    to.insert(to.end(), fields);
}

// Place of registration: every bulletin table carries it, StatCas with a wider county.
void appendRegistrationPlace(std::vector<FieldDef>& f, int countyWidth) {
    // Five fields: the locality, its SIRUTA, the county, the rural flag and the county code; only
    // the county's width varies (32 on births and deaths, 60 on StatCas).
    append(f, {
        Char("INRGLOC", 32),
        Char("INRGSIRUTA", 6),
        Char("INRGJUD", countyWidth),
        Char("INRGRURAL", 1),
        Decimal("INRGJUDCOD", 6),
    });
}

// IDEXT ... NR, as the birth bulletins lay them out.
std::vector<FieldDef> birthCommonFields() {
    // Only StatNasV and StatNasM share this head: StatCas puts TRANSCRIS before the registration
    // place and widens the county, and StatDec puts the registration date's parts between DINDATA
    // and NR.
    std::vector<FieldDef> f{
        Decimal("IDEXT", 10),
        Decimal("NREXT", 6),
        Decimal("CRT", 10),
    };
    appendRegistrationPlace(f, 32);
    append(f, {
        Date("DINDATA"),
        Decimal("NR", 6),
    });
    return f;
}

// A country, village, locality and county block with codes, as on the birth
// bulletins (prefix e.g. "MRES": MRESTARA, MRESCOD, MRESSAT, ...).
void appendResidence(std::vector<FieldDef>& f, const std::string& p) {
    // Nine fields per prefix, with texts and their codes alternating and a one-character RURAL
    // last; only the live birth layout uses it, for MRES and TRES.
    append(f, {
        Char(p + "TARA", 32),
        Decimal(p + "COD", 6),
        Char(p + "SAT", 32),
        Decimal(p + "SATSIR", 6),
        Char(p + "LOC", 32),
        Decimal(p + "LOCSIR", 6),
        Char(p + "JUD", 32),
        Decimal(p + "JUDCOD", 6),
        Char(p + "RURAL", 1),
    });
}

}  // namespace

// An existing file, whatever its layout, is left as it is and false is returned; createTable runs
// only after that test.
bool CreateTableIfMissing(const fs::path& file, const std::vector<FieldDef>& fields) {
    if (fileExistsAnyCase(file)) return false;
    dbase::createTable(file, fields);
    return true;
}

// Live births keep the child's birth date as three number fields (CANUL, CLUNA, CZIUA), the
// mother's domicile with MLOC2 and MJUD2, the father's domicile with the T prefix, and a
// usual-residence block for each parent.
std::vector<FieldDef> StatNasVFields() {
    std::vector<FieldDef> f = birthCommonFields();
    append(f, {
        Decimal("TRANSCRIS", 6),
        Char("CCNP", 13),
        Char("CNUMEP", 65),
        Decimal("CSEX", 6),
        Decimal("CANUL", 6),
        Decimal("CLUNA", 6),
        Decimal("CZIUA", 6),
        Decimal("UNDENAS", 6),
        Decimal("ASISTNAS", 6),
        Decimal("DURATAS", 6),
        Decimal("GREUTATE", 6),
        Decimal("FELNAS", 6),
        Decimal("SITJUR", 6),
        Char("CETAT", 32),
        Decimal("CETCOD", 6),
        Char("NATION", 32),
        Decimal("NATIONCOD", 6),
        Char("CTARA", 32),
        Decimal("CTARACOD", 6),
        Date("MDATAN"),
        Char("MTARA", 32),
        Decimal("MTARACOD", 6),
        Char("MCETAT", 32),
        Decimal("MCETACOD", 6),
        Decimal("MOCUP", 6),
        Decimal("MINSTRUIRE", 6),
        // mother's domicile
        Char("MDOMTARA", 32),
        Decimal("MDOMCOD", 6),
        Char("MSAT", 32),
        Decimal("MSATSIR", 6),
        Char("MLOC2", 32),
        Decimal("MLOC2SIR", 6),
        Char("MJUD2", 32),
        Decimal("MJUD2COD", 6),
        Char("MRURAL2", 1),
        Decimal("MDOMRES", 6),
    });
    // The mother's usual residence sits between her MDOMRES answer and STARECIV.
    appendResidence(f, "MRES");
    append(f, {
        Decimal("STARECIV", 6),
        Date("DATACAS"),
        Decimal("NASTERI", 6),
        Decimal("NRCOPIIV", 6),
        Decimal("NRCOPIIM", 6),
        Decimal("COPIIEX", 6),
        Decimal("CONTROLP", 6),
        Decimal("LUNASARC", 6),
        Date("TDATAN"),
        Decimal("TOCUP", 6),
        // father's domicile
        Char("TTARA", 32),
        Decimal("TCOD", 6),
        Char("TSAT", 32),
        Decimal("TSATSIR", 6),
        Char("TLOC2", 32),
        Decimal("TLOC2SIR", 6),
        Char("TJUD2", 32),
        Decimal("TJUD2COD", 6),
        Char("TRURAL2", 1),
        Decimal("TDOMRES", 6),
    });
    // The father's residence block closes the layout.
    appendResidence(f, "TRES");
    return f;
}

// Stillbirths have no personal code and no TRANSCRIS, keep the child's birth date as the single
// date CDATAN, add two causes with their codes, and have no father's fields or residence blocks.
std::vector<FieldDef> StatNasMFields() {
    std::vector<FieldDef> f = birthCommonFields();
    append(f, {
        Char("CNUMEP", 65),
        Decimal("CSEX", 6),
        Date("CDATAN"),
        Decimal("UNDENAS", 6),
        Decimal("ASISTNAS", 6),
        Decimal("DURATAS", 6),
        Decimal("GREUTATE", 6),
        Decimal("FELNAS", 6),
        Decimal("SITJUR", 6),
        Char("CAUZAA", 160),
        Decimal("CODA", 6),
        Char("CAUZAB", 160),
        Decimal("CODB", 6),
        Date("MDATAN"),
        Decimal("MOCUP", 6),
        Decimal("MINSTRUIRE", 6),
        Char("MDOMTARA", 32),
        Decimal("MDOMCOD", 6),
        Char("MLOC2", 32),
        Decimal("MLOC2SIR", 6),
        Char("MJUD2", 32),
        Decimal("MJUD2COD", 6),
        Char("MRURAL2", 1),
        Decimal("STARECIV", 6),
        Date("DATACAS"),
        Decimal("NASTERI", 6),
        Decimal("NRCOPIIV", 6),
        Decimal("NRCOPIIM", 6),
        Decimal("COPIIEX", 6),
        Decimal("CONTROLP", 6),
        Decimal("LUNASARC", 6),
    });
    return f;
}

// Every spouse field is a pair with the F (wife) field before the M (husband) one.
std::vector<FieldDef> StatCasFields() {
    std::vector<FieldDef> f{
        Decimal("IDEXT", 10),
        Decimal("NREXT", 6),
        Decimal("CRT", 10),
        Decimal("TRANSCRIS", 6),
    };
    appendRegistrationPlace(f, 60);
    append(f, {
        Date("DINDATA"),
        Decimal("NR", 6),
        Char("FCNP", 13),
        Char("MCNP", 13),
        Char("FNUMEP", 65),
        Char("MNUMEP", 65),
        Date("FDATAN"),
        Date("MDATAN"),
        Decimal("FSTARECIV", 6),
        Decimal("MSTARECIV", 6),
        Decimal("FNRCAS", 6),
        Decimal("MNRCAS", 6),
        Decimal("FOCUP", 6),
        Decimal("MOCUP", 6),
        Decimal("FINSTRUIRE", 6),
        Decimal("MINSTRUIRE", 6),
        Char("FCETAT", 32),
        Decimal("FCETCOD", 6),
        Char("MCETAT", 32),
        Decimal("MCETCOD", 6),
        Char("FNATION", 32),
        Decimal("FNATCOD", 6),
        Char("MNATION", 32),
        Decimal("MNATCOD", 6),
    });
    return f;
}

// Deaths split the registration date into INRGANUL, INRGLUNA and INRGZIUA right after DINDATA;
// DOMRES here is a two-character text, while the birth layouts keep MDOMRES and TDOMRES as
// numbers.
std::vector<FieldDef> StatDecFields() {
    std::vector<FieldDef> f{
        Decimal("IDEXT", 10),
        Decimal("NREXT", 6),
        Decimal("CRT", 10),
    };
    appendRegistrationPlace(f, 32);
    append(f, {
        Date("DINDATA"),
        Decimal("INRGANUL", 6),
        Decimal("INRGLUNA", 6),
        Decimal("INRGZIUA", 6),
        Decimal("NR", 6),
        Decimal("TRANSCRIS", 6),
        Char("CNP", 13),
        Char("NUMEP", 65),
        Decimal("SEX", 6),
        Decimal("NRCOPII", 6),
        Decimal("DECANUL", 6),
        Decimal("DECLUNA", 6),
        Decimal("DECZIUA", 6),
        Decimal("ANUL", 6),
        Decimal("LUNA", 6),
        Decimal("ZIUA", 6),
        Decimal("STARECIV", 6),
        Decimal("EAANUL", 6),
        Decimal("EALUNA", 6),
        Decimal("EAZIUA", 6),
        Decimal("OCUP", 6),
        Decimal("INSTRUIRE", 6),
        Char("CETAT", 32),
        Decimal("CETCOD", 6),
        Char("NATION", 32),
        Decimal("NATIONCOD", 6),
        // domicile
        Char("DOMTARA", 32),
        Decimal("DOMCOD", 6),
        Char("DOMLOC", 32),
        Decimal("DOMSIRUTA", 6),
        Char("DOMSAT", 32),
        Decimal("DOMSATSIR", 6),
        Char("DOMJUD", 32),
        Char("DOMRURAL", 1),
        Decimal("DOMJUDCOD", 6),
        Char("DOMRES", 2),
        // usual residence
        Char("RESTARA", 32),
        Decimal("RESCOD", 6),
        Char("RESLOC", 32),
        Decimal("RESSIRUTA", 6),
        Char("RESSAT", 32),
        Decimal("RESSATSIR", 6),
        Char("RESJUD", 32),
        Char("RESRURAL", 1),
        Decimal("RESJUDCOD", 6),
        Decimal("LOCDEC", 6),
        Char("TARADEC", 32),
        Decimal("TARADECCOD", 6),
        Char("TARANAS", 32),
        Decimal("TARANASCOD", 6),
        // causes of death
        Char("CAUZAA", 160),
        Char("CAUZAB", 160),
        Char("CAUZAC", 240),
        Char("CAUZAD", 240),
        Char("CAUZAX", 160),
        Decimal("CODC1", 6),
        Decimal("CODC2", 6),
        Decimal("CAPXX", 6),
        Decimal("FELDEC", 6),
        Char("AUTOPSIE", 2),
    });
    return f;
}

// The same three index specifications go to each table named in the list, so a table left out of
// the list gets none of them.
void DeclareBulletinIndexes() {
    using dbase::IndexSpec;
    // An act's bulletin by CRT; a bulletin by IDEXT (and the largest IDEXT); a
    // month's bulletins by their registration date, with their numbers and IDEXT
    // beside it, so that the statistics window lists a month from this index alone.
    for (const char* table : {"StatNasV", "StatNasM", "StatCas", "StatDec"})
        dbase::declareIndexes(table, {{IndexSpec::Equal, {"CRT"}},
                                      {IndexSpec::Order, {"IDEXT"}},
                                      {IndexSpec::Order, {"DINDATA", "NREXT", "IDEXT"}}});
}

// Each passes a freshly built layout, so a created file has the current field list.
bool CreateStatNasVTable(const fs::path& file) { return CreateTableIfMissing(file, StatNasVFields()); }
bool CreateStatNasMTable(const fs::path& file) { return CreateTableIfMissing(file, StatNasMFields()); }
bool CreateStatCasTable(const fs::path& file) { return CreateTableIfMissing(file, StatCasFields()); }
bool CreateStatDecTable(const fs::path& file) { return CreateTableIfMissing(file, StatDecFields()); }

}  // namespace orvelin
