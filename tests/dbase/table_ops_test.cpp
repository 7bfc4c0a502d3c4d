// Whole-table operations: restructuring with every record kept, packing, the
// production-index flag and exclusive use.
#include "test_support.h"

#include <fstream>
#include <iterator>

using namespace dbase;
using namespace testing_support;

namespace {

std::string fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

fs::path sampleTable(const TempDir& dir) {
    const fs::path file = dir / "Transcrieri.dbf";
    createTable(file, {Char("TIP", 15), Char("NRDOS", 10), Decimal("TRID", 10), Date("DINDATA")});
    Database db(dir.path());
    for (int i = 1; i <= 50; ++i)
        db.exec("INSERT INTO Transcrieri (TIP, NRDOS, TRID, DINDATA) VALUES (?1, ?2, ?3, ?4)",
                {S(i % 2 ? "NAŞTERE" : "DECES"), S("D" + std::to_string(i)), I(i), S("2021-06-0" + std::to_string(i % 9 + 1))});
    db.exec("DELETE FROM Transcrieri WHERE TRID > 45");
    return file;
}

Rows everything(const TempDir& dir) {
    Database db(dir.path());
    return db.select("SELECT TIP, NRDOS, TRID, DINDATA FROM Transcrieri ORDER BY TRID");
}

}  // namespace

TEST(TableOps, CreateRefusesAnExistingFileAndBadLayouts) {
    TempDir dir;
    createTable(dir / "A.dbf", {Char("X", 1)});
    EXPECT_THROW(createTable(dir / "A.dbf", {Char("X", 1)}), Error);
    EXPECT_THROW(createTable(dir / "B.dbf", {Char("X", 255)}), Error);
    EXPECT_THROW(createTable(dir / "B.dbf", {Char("X", 1), Char("x", 1)}), Error);
    EXPECT_THROW(createTable(dir / "B.dbf", {Char("PREA_LUNG_NUME", 1)}), Error);
    EXPECT_FALSE(fs::exists(dir / "B.dbf"));
}

TEST(TableOps, FieldChangesKeepEveryRecord) {
    TempDir dir;
    const fs::path file = sampleTable(dir);
    const Rows before = everything(dir);

    alterFieldDesc(file, "nrdos", FieldDef{"", '\0', 16, -1});
    EXPECT_EQ(readFieldDesc(file, "NRDOS"), (FieldDef{"NRDOS", 'C', 16, 0}));
    addField(file, Char("PRIMARIA", 32));
    EXPECT_EQ(readFields(file).back(), Char("PRIMARIA", 32));
    EXPECT_EQ(everything(dir).rows, before.rows);

    dropField(file, "PRIMARIA");
    EXPECT_EQ(readFields(file).size(), 4u);
    EXPECT_EQ(everything(dir).rows, before.rows);

    // Deleted records survive a field change and go only with the pack.
    const auto sizeBefore = fs::file_size(file);
    packTable(file);
    EXPECT_EQ(everything(dir).rows, before.rows);
    EXPECT_EQ(fs::file_size(file), sizeBefore - 5 * (1 + 15 + 16 + 10 + 8));
    const std::string bytes = fileBytes(file);
    EXPECT_EQ(bytes[4], 45);  // record count in the header
    EXPECT_EQ(bytes.back(), '\x1A');
}

TEST(TableOps, NarrowingThatWouldCutTextFailsAndChangesNothing) {
    TempDir dir;
    const fs::path file = sampleTable(dir);
    const std::string before = fileBytes(file);
    try {
        alterFieldDesc(file, "TIP", FieldDef{"", '\0', 5, -1});
        FAIL() << "narrowed a field that holds longer texts";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("TIP"), std::string::npos) << e.what();
    }
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_THROW(alterFieldDesc(file, "NUEXISTA", FieldDef{"", '\0', 5, -1}), Error);
}

TEST(TableOps, PackOfAMissingTableDoesNothing) {
    TempDir dir;
    EXPECT_NO_THROW(packTable(dir / "Lipsa.dbf"));
    EXPECT_FALSE(fs::exists(dir / "Lipsa.dbf"));
}

TEST(TableOps, DropProductionIndexClearsTheFlagAndRemovesTheIndexFile) {
    TempDir dir;
    const fs::path file = sampleTable(dir);
    std::string bytes = fileBytes(file);
    bytes[28] = 1;
    std::ofstream(file, std::ios::binary) << bytes;
    std::ofstream(dir / "Transcrieri.mdx") << "old index";
    dropProductionIndex(file);
    EXPECT_EQ(fileBytes(file)[28], 0);
    EXPECT_FALSE(fs::exists(dir / "Transcrieri.mdx"));
    EXPECT_NO_THROW(dropProductionIndex(dir / "Lipsa.dbf"));
}

TEST(TableOps, BuildIndexServesLookupsOnTheNamedField) {
    TempDir dir;
    const fs::path file = sampleTable(dir);
    buildIndex(file, "NRDOS");
    Database db(dir.path());
    EXPECT_EQ(db.scalar("SELECT TRID FROM Transcrieri WHERE NRDOS = ?1", {S("D17")}), I(17));
    db.exec("INSERT INTO Transcrieri (NRDOS, TRID) VALUES ('D17', 99)");
    EXPECT_EQ(db.select("SELECT TRID FROM Transcrieri WHERE NRDOS = ?1", {S("D17")}).rows.size(), 2u);
    EXPECT_THROW(buildIndex(file, "NUEXISTA"), Error);
}

TEST(TableOps, ExclusiveUseRefusesOtherUsers) {
    TempDir dir;
    const fs::path file = sampleTable(dir);
    ExclusiveTable held(file);
    try {
        packTable(file);
        FAIL() << "packed a table held by another user";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Transcrieri.dbf"), std::string::npos) << e.what();
    }
}
