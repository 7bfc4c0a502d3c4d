/*
 * Defines the column layouts of the office's dBase tables, declares the indexes they are searched
 * by, and creates any table missing from the data folder. Layout functions build FieldDef vectors
 * in order, with repeated blocks added by helpers that put a one-letter prefix before each field
 * name. Each Create… function passes one layout to CreateTableIfMissing. kTables pairs every file
 * name with its creator. CreateTables declares the indexes and then walks that array in order, and
 * OfficeTableNames lists the same names. Death and transcription tables have two layouts: the one
 * a new table is created with, and a second that differs by a few fields.
 */
#include "core/tables.h"

#include "core/history.h"
#include "core/workspace.h"
#include "dbase/disk_index.h"

#include <initializer_list>

namespace orvelin {

namespace fs = std::filesystem;
using dbase::Char;
using dbase::Date;
using dbase::Decimal;
using dbase::FieldDef;

namespace {

// Puts the given fields after those already in `to`, in their listed order; every layout here is
// built from such appends, so their order is the order of the resulting vector.
void append(std::vector<FieldDef>& to, std::initializer_list<FieldDef> fields) {
    to.insert(to.end(), fields);
}

// One parent on a birth act: "T" the father, "M" the mother.
void appendParent(std::vector<FieldDef>& f, const std::string& p) {
    // Adds fifteen fields, each named by the prefix followed by a suffix. With "T" the first is
    // TNUME (32 characters) and the last is TTARA. BirthFields calls this with "T" and then "M",
    // so the father's block comes before the mother's.
    append(f, {
        Char(p + "NUME", 32),
        Char(p + "PRENUME", 32),
        Char(p + "CNP", 13),
        Date(p + "DATAN"),
        Char(p + "TATA", 32),
        Char(p + "MAMA", 32),
        Char(p + "CETAT", 32),
        Char(p + "NATION", 32),
        Char(p + "LOC", 60),
        Char(p + "JUD", 32),
        Char(p + "LOC2", 32),
        Char(p + "JUD2", 32),
        Char(p + "STR", 32),
        Char(p + "STRNR", 8),
        Char(p + "TARA", 32),
    });
}

// One spouse on a marriage act: "F" the wife, "M" the husband.
void appendSpouse(std::vector<FieldDef>& f, const std::string& p) {
    // Adds twenty-one fields named by the prefix plus a suffix, so "F" gives FACTNR through
    // FNUMEF. The FNUME/FPRENUME and MNUME/MPRENUME pairs made here are the ones
    // DeclareTableIndexes folds for Casatorie, so renaming a suffix must be matched there.
    append(f, {
        Char(p + "ACTNR", 12),
        Date(p + "ACTDATA"),
        Char(p + "CNP", 13),
        Char(p + "SEX", 10),
        Decimal(p + "ANUL", 6),
        Decimal(p + "LUNA", 6),
        Decimal(p + "ZIUA", 6),
        Char(p + "NUME", 50),
        Char(p + "PRENUME", 50),
        Char(p + "LOC", 32),
        Char(p + "JUD", 60),
        Char(p + "CETAT", 32),
        Char(p + "NATION", 32),
        Char(p + "DOMLOC", 32),
        Char(p + "ADRESA", 32),
        Char(p + "DOMJUD", 32),
        Char(p + "TATAN", 50),
        Char(p + "TATAP", 50),
        Char(p + "MAMAN", 50),
        Char(p + "MAMAP", 50),
        Char(p + "NUMEF", 50),
    });
}

// Builds the death layout in two forms that differ only in INCHLOC and INCHJUD. When asCreated is
// true, these two fields sit right after VOLUM and CRT, so every later field moves two places
// further on. When it is false, they are absent. CreateDeathTable uses the true form.
std::vector<FieldDef> deathFields(bool asCreated) {
    std::vector<FieldDef> f{
        Decimal("VOLUM", 10),
        Decimal("CRT", 10),
    };
    if (asCreated) {
        append(f, {
            Char("INCHLOC", 32),
            Char("INCHJUD", 32),
        });
    }
    append(f, {
        Char("INRGLOC", 32),
        Char("INRGJUD", 32),
        Decimal("NR", 6),
        Decimal("NRINREG", 10),
        Date("DINDATA"),
        Char("CNP", 13),
        Char("SEX", 10),
        Decimal("ANUL", 6),
        Decimal("LUNA", 6),
        Decimal("ZIUA", 6),
        Char("ACTNR", 12),
        Date("ACTDATA"),
        Char("NUME", 32),
        Char("PRENUME", 32),
        Char("LOC", 32),
        Char("JUD", 32),
        Char("CETAT", 32),
        Char("NATION", 32),
        Char("DOMLOC", 32),
        Char("ADRESA", 50),
        Char("DOMJUD", 32),
        Date("DECDATA"),
        Char("DECLOC", 32),
        Char("DECJUD", 32),
        Char("CAUZA", 100),
        Char("TNUME", 32),
        Char("TPRENUME", 32),
        Char("MNUME", 32),
        Char("MPRENUME", 32),
        Char("BISERIA", 4),
        Char("BINR", 12),
        Char("LIVRET", 32),
    });
    return f;
}

}  // namespace

// Builds the birth layout shared by Nastere and NastereOld, made of the register data, the
// C-prefixed block, the T and M blocks from appendParent, and the D-prefixed blocks.
// CNUME/CPRENUME and DINDATA/NR in it back the indexes declared for both tables.
std::vector<FieldDef> BirthFields() {
    std::vector<FieldDef> f{
        Decimal("VOLUM", 10),
        Decimal("CRT", 10),
        Char("INRGLOC", 32),
        Char("INRGJUD", 32),
        Decimal("NR", 6),
        Char("NRDET", 2),
        Decimal("NRINREG", 10),
        Date("DINDATA"),
        // the child
        Char("CNUME", 32),
        Char("CPRENUME", 32),
        Char("CCNP", 13),
        Char("CSEX", 10),
        Decimal("CANUL", 6),
        Decimal("CLUNA", 6),
        Decimal("CZIUA", 6),
        Char("CCETAT", 32),
        Char("CNATION", 32),
        Char("CLOC", 60),
        Char("CJUD", 60),
        Char("CTARA", 32),
        Char("CMENTIUNE", 32),
    };
    appendParent(f, "T");
    appendParent(f, "M");
    append(f, {
        Char("NUMEANTM", 32),
        Char("NUMEANTT", 32),
        Char("BICI", 16),
        Decimal("CAZ", 3),
        // the child's domicile
        Char("DJUD", 32),
        Char("DLOC", 32),
        Char("DSTR", 32),
        Char("DNR", 8),
        Char("DLITERA", 2),
        Char("DBL", 16),
        Char("DSC", 5),
        Char("DET", 3),
        Char("DAP", 6),
        // the guardian
        Char("DCNP", 13),
        Char("DNUME", 32),
        Char("DPRENUME", 32),
        // the medical birth certificate
        Char("CCNR", 16),
        Date("CCDATA"),
        Char("CCLOC", 32),
    });
    return f;
}

// One layout serves CNastere, CNastereOld, CCAS and CDEC alike (see kTables); CRT is their only
// indexed field.
std::vector<FieldDef> CertificateFields() {
    return {
        Decimal("CRT", 10),
        Char("CERTIFS", 5),
        Decimal("CERTIFNR", 10),
        Date("CERTIFDATA"),
    };
}

std::vector<FieldDef> MentionFields() {
    return {
        Decimal("CRT", 10),
        Decimal("IDMENT", 10),
        Date("MDATA"),
        Char("MENTIUNE1", 254),
        Char("MENTIUNE2", 254),
    };
}

// Returns MentionFields with MENTIUNE3 added last. MentC is created with this layout, while MentN,
// MentNOld and MentD keep two mention lines.
std::vector<FieldDef> MarriageMentionFields() {
    std::vector<FieldDef> f = MentionFields();
    f.push_back(Char("MENTIUNE3", 254));
    return f;
}

std::vector<FieldDef> MarriageFields() {
    std::vector<FieldDef> f{
        Decimal("VOLUM", 10),
        Decimal("CRT", 10),
        Char("INCHLOC", 32),
        Char("INCHJUD", 60),
        Date("INCHDATA"),
        Char("INRGLOC", 32),
        Char("INRGJUD", 60),
        Decimal("NR", 6),
        Date("DINDATA"),
        Char("NRDET", 2),
        Decimal("NRINREG", 10),
    };
    appendSpouse(f, "F");
    appendSpouse(f, "M");
    return f;
}

std::vector<FieldDef> DeathFields() { return deathFields(false); }
std::vector<FieldDef> DeathFieldsAsCreated() { return deathFields(true); }

// Gives the layout a new Transcrieri table is created with. TranscriptionFields is the same layout
// plus PRIMARIA at the end, so a table made from this one has no PRIMARIA field. TRID is the field
// its indexes use.
std::vector<FieldDef> TranscriptionFieldsAsCreated() {
    return {
        Char("TIP", 15),
        Char("NUME_P", 50),
        Char("ELIBDE", 32),
        Char("NRDOS", 16),
        Date("DINDATA"),
        Char("PRIMDEST", 24),
        Char("JUDDEST", 64),
        Char("ADRNR", 12),
        Date("ADRDATA"),
        Char("CSERIA", 10),
        Char("CNR", 16),
        Char("SOLIC", 32),
        Char("SOLLOC", 24),
        Char("SOLSTR", 32),
        Char("SOLNR", 8),
        Char("SOLBL", 8),
        Char("SOLSC", 8),
        Char("SOLET", 6),
        Char("SOLAP", 8),
        Char("SPC", 32),
        Char("APROBAT", 7),
        Decimal("TRID", 10),
    };
}

std::vector<FieldDef> TranscriptionFields() {
    std::vector<FieldDef> f = TranscriptionFieldsAsCreated();
    f.push_back(Char("PRIMARIA", 32));
    return f;
}

std::vector<FieldDef> RectificationFields() {
    return {
        Decimal("CRT", 10),
        Char("TIPACT", 16),
        Char("NRACT", 20),
        Date("DINDATA"),
        Char("NUME", 50),
        Char("NRADR", 20),
        Date("DATAADR"),
        Char("PRIMARIA", 50),
        Char("STATUT", 16),
    };
}

// Each entry carries the CRT of its rectification file, which DeclareTableIndexes indexes
// alongside NRR.
std::vector<FieldDef> RectificationDetailFields() {
    return {
        Decimal("NRR", 10),
        Decimal("CRT", 10),
        Char("RUBRICA", 32),
        Char("GRESIT", 40),
        Char("CORECT", 40),
    };
}

std::vector<FieldDef> ArchiveFields() {
    return {
        Decimal("CODARH", 10),
        Decimal("CRT", 10),
        Char("TIPACT", 16),
        Decimal("ANUL", 6),
        Char("TIPFIS", 10),
    };
}

std::vector<FieldDef> SirutaFields() {
    return {
        Decimal("IDSIR", 10),
        Decimal("TIP", 6),
        Char("TARA", 32),
        Decimal("TARACOD", 6),
        Char("JUD", 32),
        Char("TIPR", 1),
        Decimal("JUDCOD", 6),
        Char("LOC", 32),
        Decimal("SIRUTA", 6),
    };
}

std::vector<FieldDef> UserFields() {
    return {
        Char("UTZ", 20),
        Char("PSD", 32),
    };
}

std::vector<FieldDef> MentionModelFields() {
    return {
        Decimal("IDM", 10),
        Char("TIP", 1),
        Char("LIN1", 254),
        Char("LIN2", 254),
    };
}

std::vector<FieldDef> UpTmpFields() {
    return {
        Decimal("CRT", 10),
        Decimal("NR", 6),
        Char("NRDET", 2),
        Date("DINDATA"),
    };
}

std::vector<FieldDef> BordFields() {
    return {
        Date("DINDATA"),
        Char("NUME_P", 65),
        Char("CNP", 13),
        Char("BI", 17),
        Decimal("NR", 6),
        Date("DECDATA"),
        Char("DOMICIL", 114),
        Char("CERTIF", 16),
        Char("CAUZA", 100),
    };
}

// Each creator hands one layout to CreateTableIfMissing and passes its result on. CreateTables
// lists the file whenever this returns true. The death and transcription creators use the
// AsCreated layouts, not DeathFields or TranscriptionFields.
bool CreateBirthTable(const fs::path& file) { return CreateTableIfMissing(file, BirthFields()); }
bool CreateCertificateTable(const fs::path& file) { return CreateTableIfMissing(file, CertificateFields()); }
bool CreateMentionTable(const fs::path& file) { return CreateTableIfMissing(file, MentionFields()); }
bool CreateMarriageMentionTable(const fs::path& file) {
    return CreateTableIfMissing(file, MarriageMentionFields());
}
bool CreateMarriageTable(const fs::path& file) { return CreateTableIfMissing(file, MarriageFields()); }
bool CreateDeathTable(const fs::path& file) { return CreateTableIfMissing(file, DeathFieldsAsCreated()); }
bool CreateTranscriptionTable(const fs::path& file) {
    return CreateTableIfMissing(file, TranscriptionFieldsAsCreated());
}
bool CreateRectificationTable(const fs::path& file) { return CreateTableIfMissing(file, RectificationFields()); }
bool CreateRectificationDetailTable(const fs::path& file) {
    return CreateTableIfMissing(file, RectificationDetailFields());
}
bool CreateArchiveTable(const fs::path& file) { return CreateTableIfMissing(file, ArchiveFields()); }
bool CreateSirutaTable(const fs::path& file) { return CreateTableIfMissing(file, SirutaFields()); }
bool CreateUserTable(const fs::path& file) { return CreateTableIfMissing(file, UserFields()); }
bool CreateMentionModelTable(const fs::path& file) { return CreateTableIfMissing(file, MentionModelFields()); }
bool CreateUpTmpTable(const fs::path& file) { return CreateTableIfMissing(file, UpTmpFields()); }
bool CreateBordTable(const fs::path& file) { return CreateTableIfMissing(file, BordFields()); }
bool CreateHistoryTable(const fs::path& file) { return CreateTableIfMissing(file, dbase::historyFields()); }

// byCrt finds rows by an exact CRT value. actOrder orders acts by DINDATA, then by NR among acts
// of the same date. Birth, marriage and death tables get both plus a folded name index, while
// their certificate, mention and archive tables get only byCrt. Bulletin indexes and table history
// are declared by their own calls within this function.
void DeclareTableIndexes() {
    using dbase::IndexSpec;
    const IndexSpec byCrt{IndexSpec::Equal, {"CRT"}};
    const IndexSpec actOrder{IndexSpec::Order, {"DINDATA", "NR"}};
    // Names found by their beginning, as written or whatever their diacritics: the
    // folded index serves both searches.
    for (const char* births : {"Nastere", "NastereOld"})
        dbase::declareIndexes(births, {byCrt, actOrder, {IndexSpec::Folded, {"CNUME", "CPRENUME"}}});
    dbase::declareIndexes("Casatorie", {byCrt, actOrder, {IndexSpec::Folded, {"MNUME", "MPRENUME"}},
                                        {IndexSpec::Folded, {"FNUME", "FPRENUME"}}});
    dbase::declareIndexes("Decese", {byCrt, actOrder, {IndexSpec::Folded, {"NUME", "PRENUME"}}});
    for (const char* children : {"CNastere", "CNastereOld", "CCAS", "CDEC", "MentN", "MentNOld", "MentC", "MentD",
                                 "Arhiva"})
        dbase::declareIndexes(children, {byCrt});
    // Transcription requests listed by TRID and found by it; rectification files
    // listed and found by CRT, their entries found by the file's CRT and by NRR.
    dbase::declareIndexes("Transcrieri", {{IndexSpec::Equal, {"TRID"}}, {IndexSpec::Order, {"TRID"}}});
    dbase::declareIndexes("Rectificari", {byCrt, {IndexSpec::Order, {"CRT"}}});
    dbase::declareIndexes("RectifDet", {byCrt, {IndexSpec::Equal, {"NRR"}}});
    DeclareBulletinIndexes();
    // The history read by period (its rows are appended in time order) and by act.
    dbase::declareIndexes(dbase::kHistoryStem, {{IndexSpec::Order, {"DATA", "ORA"}}, byCrt});
    DeclareTableHistory();
}

namespace {

using Creator = bool (*)(const fs::path&);
// Pairs a file name with the function that creates it. Several names share one creator, and
// therefore one layout.
struct TableEntry {
    const char* file;
    Creator create;
};
// The order is the office's start-up order; keep it.
const TableEntry kTables[] = {
    {"Nastere.dbf", CreateBirthTable},
    {"NastereOld.dbf", CreateBirthTable},
    {"CNastere.dbf", CreateCertificateTable},
    {"CNastereOld.dbf", CreateCertificateTable},
    {"MentN.dbf", CreateMentionTable},
    {"MentNOld.dbf", CreateMentionTable},
    {"Transcrieri.dbf", CreateTranscriptionTable},
    {"Casatorie.dbf", CreateMarriageTable},
    {"CCAS.dbf", CreateCertificateTable},
    {"Decese.dbf", CreateDeathTable},
    {"CDEC.dbf", CreateCertificateTable},
    {"Rectificari.dbf", CreateRectificationTable},
    {"RectifDet.dbf", CreateRectificationDetailTable},
    {"Arhiva.dbf", CreateArchiveTable},
    {"StatNasV.dbf", CreateStatNasVTable},
    {"StatNasM.dbf", CreateStatNasMTable},
    {"StatCas.dbf", CreateStatCasTable},
    {"StatDec.dbf", CreateStatDecTable},
    {"MentC.dbf", CreateMarriageMentionTable},
    {"MentD.dbf", CreateMentionTable},
    {"Siruta.dbf", CreateSirutaTable},
    {"Istoric.dbf", CreateHistoryTable},
};

}  // namespace

// Returns the kTables names in their array order, followed by PS.dbf and MentSTAS.dbf, which this
// list includes but CreateTables never creates.
std::vector<std::string> OfficeTableNames() {
    std::vector<std::string> names;
    for (const TableEntry& t : kTables) names.emplace_back(t.file);
    names.emplace_back("PS.dbf");
    names.emplace_back("MentSTAS.dbf");
    return names;
}

// Indexes are declared before any table is made. Each kTables entry is then tried in array order.
// Its name, spelled as in kTables rather than as found on disk, goes into the result when its
// creator returns true. An empty result means every listed table was already present.
std::vector<std::string> CreateTables(const fs::path& dataDir) {
    DeclareTableIndexes();
    std::vector<std::string> created;
    for (const TableEntry& t : kTables) {
        // A NASTERE.DBF copied from a Windows server is the birth table: it gets no
        // Nastere.dbf beside it.
        if (t.create(toPath(FindDataFile(fromPath(dataDir), QString::fromLatin1(t.file))))) created.emplace_back(t.file);
    }
    return created;
}

}  // namespace orvelin
