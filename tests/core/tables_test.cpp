// Creation of the data folder's tables, checked through an independent dBase
// reader (Python's dbfread) so that a slip in a field list shows up as a wrong
// count, record length or type mix against figures worked out by hand.
#include "core/tables.h"
#include "dbase/history.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using dbase::FieldDef;

namespace dbase {
// Readable failure messages (this file only).
[[maybe_unused]] static void PrintTo(const FieldDef& f, std::ostream* os) {
    *os << f.name << " " << f.type << "(" << f.width << "," << f.decimals << ")";
}
}  // namespace dbase

namespace {

const std::vector<std::string> kStartupTables = {
    "Nastere.dbf",  "NastereOld.dbf", "CNastere.dbf", "CNastereOld.dbf", "MentN.dbf",
    "MentNOld.dbf", "Transcrieri.dbf", "Casatorie.dbf", "CCAS.dbf",      "Decese.dbf",
    "CDEC.dbf",     "Rectificari.dbf", "RectifDet.dbf", "Arhiva.dbf",    "StatNasV.dbf",
    "StatNasM.dbf", "StatCas.dbf",     "StatDec.dbf",   "MentC.dbf",     "MentD.dbf",
    "Siruta.dbf",   "Istoric.dbf",
};

// Each test gets its own empty folder, named after the process id and the test's name so that
// concurrent runs and different tests never share files; the folder is deleted after every test.
class TablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The current test's name is only used to build a folder name that differs from one test
        // to the next.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("orvelin-tables-" + std::to_string(::getpid()) + "-" + info->name());
        // Clearing first means files left by an earlier killed run with the same process id and
        // test name cannot leak into this test's checks.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A set, so it can be compared with kStartupTables regardless of the order in which the
    // directory lists files.
    std::set<std::string> filesInDir() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
        return names;
    }

    // Maps each file name to its last write time; two equal snapshots show that no file was added,
    // removed or rewritten between them.
    std::map<std::string, fs::file_time_type> writeTimes() const {
        std::map<std::string, fs::file_time_type> times;
        for (const auto& e : fs::directory_iterator(dir_))
            times[e.path().filename().string()] = fs::last_write_time(e.path());
        return times;
    }

    fs::path dir_;
};

// One table as the Python reader reports it: the record length from the header, and the fields in
// file order.
struct ReadBack {
    int recordLength = 0;
    std::vector<FieldDef> fields;
};

// Every .dbf of `dir` as dbfread sees it.
std::map<std::string, ReadBack> readWithDbfread(const fs::path& dir) {
    // The helper script is written into the data folder itself; its name does not end in .dbf, so
    // its own loop skips it.
    const fs::path script = dir / "dump_layouts.py";
    std::ofstream(script) << R"(import os, sys, dbfread
d = sys.argv[1]
for fn in sorted(os.listdir(d)):
    if not fn.lower().endswith('.dbf'):
        continue
    t = dbfread.DBF(os.path.join(d, fn), load=False)
    print(fn, '#', t.header.recordlen, sep='\t')
    for f in t.fields:
        print(fn, f.name, f.type, f.length, f.decimal_count, sep='\t')
)";
    // Both paths are passed to the interpreter as single-quoted shell arguments.
    const std::string cmd = std::string(ORVELIN_PYTHON) + " '" + script.string() + "' '" + dir.string() + "'";
    std::map<std::string, ReadBack> tables;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    // If the pipe cannot be opened, an empty map comes back, and the caller's size check and
    // per-file assertions then fail.
    if (!pipe) return tables;
    std::string out;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    // A nonzero status, for instance when dbfread cannot be imported or raises, fails the test and
    // prints whatever the script wrote. The script is removed before this check, so it never
    // lingers for later directory checks.
    const int status = ::pclose(pipe);
    fs::remove(script);
    EXPECT_EQ(status, 0) << "dbfread failed:\n" << out;

    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream cols(line);
        std::string file, name, type, length, decimals;
        std::getline(cols, file, '\t');
        std::getline(cols, name, '\t');
        std::getline(cols, type, '\t');
        // Header lines carry "#" in the name column and the record length in the third column,
        // e.g. "CDEC.dbf\t#\t34", so the third value is read as a number instead of a type.
        if (name == "#") {
            tables[file].recordLength = std::stoi(type);
            continue;
        }
        std::getline(cols, length, '\t');
        std::getline(cols, decimals, '\t');
        // Only the first character of dbfread's type string is kept. The braces fill name, type,
        // width and decimals in the same order the local PrintTo prints them.
        tables[file].fields.push_back({name, type.at(0), std::stoi(length), std::stoi(decimals)});
    }
    return tables;
}

// Each comparison adds 0 or 1, so the result is the number of fields of exactly that type letter.
int countType(const std::vector<FieldDef>& fields, char type) {
    int n = 0;
    for (const auto& f : fields) n += f.type == type;
    return n;
}

// Returns -1 when the name is absent; callers use this both to locate fields at any position and
// to assert that a field does not exist.
int indexOf(const std::vector<FieldDef>& fields, const std::string& name) {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

// On an empty folder every startup table is created and returned in startup order. A second call
// creates nothing and rewrites no file. After one table is deleted, only that table is recreated,
// with its expected layout.
TEST_F(TablesTest, CreatesMissingTablesInStartupOrderAndLeavesExistingOnesAlone) {
    EXPECT_EQ(orvelin::CreateTables(dir_), kStartupTables);
    EXPECT_EQ(filesInDir(), std::set<std::string>(kStartupTables.begin(), kStartupTables.end()));

    const auto before = writeTimes();
    EXPECT_TRUE(orvelin::CreateTables(dir_).empty());
    EXPECT_EQ(writeTimes(), before);

    fs::remove(dir_ / "CDEC.dbf");
    EXPECT_EQ(orvelin::CreateTables(dir_), std::vector<std::string>{"CDEC.dbf"});
    auto after = writeTimes();
    // CDEC.dbf is dropped from both snapshots because its write time legitimately changed; every
    // other file must keep its earlier time.
    after.erase("CDEC.dbf");
    auto untouched = before;
    untouched.erase("CDEC.dbf");
    EXPECT_EQ(after, untouched);
    EXPECT_EQ(dbase::readFields(dir_ / "CDEC.dbf"), orvelin::CertificateFields());
}

// Folders copied from the office's disks may hold NASTERE.DBF or cdec.dbf:
// those are the same tables and must not get a twin.
TEST_F(TablesTest, FileNamedInOtherCaseCountsAsPresent) {
    // Tables created under differently cased names must count as present.
    dbase::createTable(dir_ / "NASTERE.DBF", orvelin::BirthFields());
    dbase::createTable(dir_ / "cdec.dbf", orvelin::CertificateFields());

    std::vector<std::string> expected;
    for (const auto& t : kStartupTables)
        if (t != "Nastere.dbf" && t != "CDEC.dbf") expected.push_back(t);
    // The expected list is the startup order with only the two pre-created tables removed.
    EXPECT_EQ(orvelin::CreateTables(dir_), expected);
    EXPECT_FALSE(fs::exists(dir_ / "Nastere.dbf"));
    EXPECT_FALSE(fs::exists(dir_ / "CDEC.dbf"));
}

TEST_F(TablesTest, MissingDataFolderRaisesTheEngineError) {
    // A data folder that does not exist must raise dbase::Error.
    EXPECT_THROW(orvelin::CreateTables(dir_ / "absent"), dbase::Error);
}

// Creates the 22 startup tables plus six tables made by the single-table creators, then checks all
// 28 through dbfread.
TEST_F(TablesTest, LayoutsReadBackMatchTheOfficeTables) {
    orvelin::CreateTables(dir_);
    EXPECT_TRUE(orvelin::CreateUserTable(dir_ / "PS.dbf"));
    EXPECT_TRUE(orvelin::CreateMentionModelTable(dir_ / "MentSTAS.dbf"));
    EXPECT_TRUE(orvelin::CreateUpTmpTable(dir_ / "UpTmp1.dbf"));
    EXPECT_TRUE(orvelin::CreateBordTable(dir_ / "Bord1.dbf"));
    EXPECT_TRUE(orvelin::CreateCertificateTable(dir_ / "CNastere1.dbf"));
    EXPECT_TRUE(orvelin::CreateMentionTable(dir_ / "MentN1.dbf"));
    // The creators return true only when they made the file; PS.dbf already exists here, so the
    // second call reports false.
    EXPECT_FALSE(orvelin::CreateUserTable(dir_ / "PS.dbf"));

    const auto read = readWithDbfread(dir_);

    // Worked out by hand from the office's table descriptions; the record
    // length counts the deletion mark.
    struct Facts {
        // Expected figures for one file: field count, record length, number of N and D fields, and
        // the function giving its full layout.
        const char* file;
        int fields, recordLength, numeric, dates;
        std::vector<FieldDef> (*layout)();
    };
    // Example: the certificate tables have 4 fields and a record length of 34, so their four
    // widths must sum to 33 once the one-byte deletion mark is subtracted.
    const Facts facts[] = {
        {"Nastere.dbf", 70, 1698, 8, 4, orvelin::BirthFields},
        {"NastereOld.dbf", 70, 1698, 8, 4, orvelin::BirthFields},
        {"CNastere.dbf", 4, 34, 2, 1, orvelin::CertificateFields},
        {"CNastereOld.dbf", 4, 34, 2, 1, orvelin::CertificateFields},
        {"CCAS.dbf", 4, 34, 2, 1, orvelin::CertificateFields},
        {"CDEC.dbf", 4, 34, 2, 1, orvelin::CertificateFields},
        {"CNastere1.dbf", 4, 34, 2, 1, orvelin::CertificateFields},
        {"MentN.dbf", 5, 537, 2, 1, orvelin::MentionFields},
        {"MentNOld.dbf", 5, 537, 2, 1, orvelin::MentionFields},
        {"MentD.dbf", 5, 537, 2, 1, orvelin::MentionFields},
        {"MentN1.dbf", 5, 537, 2, 1, orvelin::MentionFields},
        {"MentC.dbf", 6, 791, 2, 1, orvelin::MarriageMentionFields},
        {"Transcrieri.dbf", 22, 431, 1, 2, orvelin::TranscriptionFieldsAsCreated},
        {"Casatorie.dbf", 53, 1565, 10, 4, orvelin::MarriageFields},
        {"Decese.dbf", 36, 888, 7, 3, orvelin::DeathFieldsAsCreated},
        {"Rectificari.dbf", 9, 199, 1, 2, orvelin::RectificationFields},
        {"RectifDet.dbf", 5, 133, 2, 0, orvelin::RectificationDetailFields},
        {"Arhiva.dbf", 5, 53, 3, 0, orvelin::ArchiveFields},
        {"Siruta.dbf", 9, 132, 5, 0, orvelin::SirutaFields},
        {"StatNasV.dbf", 84, 1160, 49, 4, orvelin::StatNasVFields},
        {"StatNasM.dbf", 41, 750, 26, 4, orvelin::StatNasMFields},
        {"StatCas.dbf", 33, 524, 18, 3, orvelin::StatCasFields},
        {"StatDec.dbf", 68, 1756, 40, 1, orvelin::StatDecFields},
        {"PS.dbf", 2, 53, 0, 0, orvelin::UserFields},
        {"MentSTAS.dbf", 4, 520, 1, 0, orvelin::MentionModelFields},
        {"UpTmp1.dbf", 4, 27, 2, 1, orvelin::UpTmpFields},
        {"Bord1.dbf", 9, 348, 1, 2, orvelin::BordFields},
        {"Istoric.dbf", 12, 340, 2, 1, dbase::historyFields},
    };
    // Equal sizes, together with every expected file being found below, mean the folder holds no
    // .dbf beyond these 28.
    EXPECT_EQ(read.size(), std::size(facts));
    for (const auto& f : facts) {
        SCOPED_TRACE(f.file);
        // This is an ASSERT so that read.at below is never reached for a missing file.
        ASSERT_TRUE(read.count(f.file));
        const ReadBack& t = read.at(f.file);
        EXPECT_EQ(static_cast<int>(t.fields.size()), f.fields);
        EXPECT_EQ(t.recordLength, f.recordLength);
        EXPECT_EQ(countType(t.fields, 'N'), f.numeric);
        EXPECT_EQ(countType(t.fields, 'D'), f.dates);
        // The counts above make a drift easy to read in a failure, while this full comparison also
        // catches any change in names, widths, decimals or order.
        EXPECT_EQ(t.fields, f.layout());
    }

    // Single fields that are easy to get wrong.
    struct FieldFact {
        const char* file;
        // A non-negative index pins the field's position; -1 accepts the field wherever indexOf
        // finds it.
        int index;  // -1: anywhere
        FieldDef field;
    };
    const FieldFact fieldFacts[] = {
        {"Decese.dbf", 2, dbase::Char("INCHLOC", 32)},
        {"Decese.dbf", 3, dbase::Char("INCHJUD", 32)},
        {"Decese.dbf", 4, dbase::Char("INRGLOC", 32)},
        {"Transcrieri.dbf", 21, dbase::Decimal("TRID", 10)},
        {"MentC.dbf", 5, dbase::Char("MENTIUNE3", 254)},
        {"StatCas.dbf", 3, dbase::Decimal("TRANSCRIS", 6)},
        {"StatCas.dbf", 6, dbase::Char("INRGJUD", 60)},
        {"StatDec.dbf", 12, dbase::Decimal("NR", 6)},
        {"StatNasV.dbf", 10, dbase::Decimal("TRANSCRIS", 6)},
        {"Nastere.dbf", -1, dbase::Char("MLOC", 60)},
        {"Nastere.dbf", -1, dbase::Char("MSTRNR", 8)},
        {"Nastere.dbf", -1, dbase::Decimal("CAZ", 3)},
        {"Casatorie.dbf", -1, dbase::Char("MJUD", 60)},
        {"Casatorie.dbf", -1, dbase::Char("INCHJUD", 60)},
    };
    for (const auto& f : fieldFacts) {
        SCOPED_TRACE(std::string(f.file) + " " + f.field.name);
        const auto& fields = read.at(f.file).fields;
        const int at = f.index >= 0 ? f.index : indexOf(fields, f.field.name);
        // Guards the indexing below, both for a pinned index past the end and for a name indexOf
        // did not find.
        ASSERT_TRUE(at >= 0 && at < static_cast<int>(fields.size()));
        EXPECT_EQ(fields[at], f.field);
    }
    // The created Transcrieri has no PRIMARIA, and MentN lacks the sixth mention field that MentC
    // has.
    EXPECT_EQ(indexOf(read.at("Transcrieri.dbf").fields, "PRIMARIA"), -1);
    EXPECT_EQ(indexOf(read.at("MentN.dbf").fields, "MENTIUNE3"), -1);
    EXPECT_EQ(indexOf(read.at("Decese.dbf").fields, "INCHLOC"), 2);

    // The mother's block on a birth act repeats the father's right after it, and
    // the husband's block on a marriage act repeats the wife's.
    struct Mirror {
        const char* file;
        const char* first;
        const char* second;
        // The number of fields in each block; the second block must start exactly this many fields
        // after the first.
        int length;
    };
    const Mirror mirrors[] = {
        {"Nastere.dbf", "TNUME", "MNUME", 15},
        {"Casatorie.dbf", "FACTNR", "MACTNR", 21},
    };
    for (const auto& m : mirrors) {
        SCOPED_TRACE(m.file);
        const auto& fields = read.at(m.file).fields;
        const int a = indexOf(fields, m.first);
        const int b = indexOf(fields, m.second);
        ASSERT_GE(a, 0);
        // Example: if TNUME is field a, then MNUME must be field a + 15, so the two blocks sit
        // back to back.
        ASSERT_EQ(b, a + m.length);
        for (int k = 0; k < m.length; ++k) {
            FieldDef mirrored = fields[a + k];
            // Only the first letter of the name is replaced, e.g. TNUME becomes MNUME and FACTNR
            // becomes MACTNR; type, width and decimals must match unchanged.
            mirrored.name = m.second[0] + mirrored.name.substr(1);
            EXPECT_EQ(fields[b + k], mirrored);
        }
    }
}

// After the data revision Decese loses INCHLOC/INCHJUD and Transcrieri gains
// PRIMARIA at the end; the lists the revision aims at must say exactly that.
TEST(TableLayouts, RevisedLayoutsDifferFromCreatedOnesOnlyByTheRevisedFields) {
    // Removing fields 2 and 3 from the created death layout must give the revised one, and
    // appending PRIMARIA (Char 32) to the created transcription layout must give its revised one,
    // with nothing else differing.
    auto death = orvelin::DeathFieldsAsCreated();
    // These guards make sure the erase below removes the two intended fields and not whatever
    // happens to sit at those positions.
    ASSERT_EQ(death[2].name, "INCHLOC");
    ASSERT_EQ(death[3].name, "INCHJUD");
    // The half-open range [2, 4) removes exactly fields 2 and 3.
    death.erase(death.begin() + 2, death.begin() + 4);
    EXPECT_EQ(death, orvelin::DeathFields());

    auto transcription = orvelin::TranscriptionFieldsAsCreated();
    transcription.push_back(dbase::Char("PRIMARIA", 32));
    EXPECT_EQ(transcription, orvelin::TranscriptionFields());
}
