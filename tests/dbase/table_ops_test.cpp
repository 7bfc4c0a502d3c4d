// Whole-table operations: restructuring with every record kept, packing, the
// production-index flag, exclusive use and the largest table dBase readers take.
#include "test_support.h"

#include <fstream>
#include <functional>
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

namespace {

// Grows a table to within `room` records of the largest table the engine writes:
// its record count set, its records the holes of a sparse file (no disk is used),
// the end-of-file mark after them. Returns the record count it gave the table.
uint64_t growToTheLimit(const fs::path& file, uint32_t room) {
    std::string header = enginetest::readBytes(file);
    header.pop_back();  // the end-of-file mark of the empty table
    const uint64_t headerLength = enginetest::le16(header, 8), recordLength = enginetest::le16(header, 10);
    const uint64_t count = (kLargestTable - 1 - headerLength) / recordLength - room;
    enginetest::put32(header, 4, uint32_t(count));
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << header;
    out.seekp(std::streamoff(headerLength + count * recordLength));
    out.put('\x1A');
    return count;
}

// What a refused change must leave as it was: the size, the header and the last bytes.
std::string fileState(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(64, '\0'), tail(64, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    in.seekg(-std::streamoff(tail.size()), std::ios::end);
    in.read(tail.data(), std::streamsize(tail.size()));
    return std::to_string(fs::file_size(file)) + "|" + head + "|" + tail;
}

void expectRefusedPastTheLimit(const std::function<void()>& change, const fs::path& file) {
    try {
        change();
        ADD_FAILURE() << "a change carried " << file.filename() << " past 2 GB";
    } catch (const Error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(file.filename().string()), std::string::npos) << message;
        EXPECT_NE(message.find("2 GB"), std::string::npos) << message;
    }
}

}  // namespace

// dBase readers take tables up to 2 GB: the engine never writes a byte that would
// carry one past it, whatever the change (an append, several in a transaction, the
// history's rows of a recorded change, a wider field), and the table stays whole.
TEST(TableOps, TableIsNeverCarriedPastTwoGigabytes) {
    TempDir dir;
    const fs::path file = dir / "Mare.dbf";
    createTable(file, {Decimal("CRT", 10), Char("NUME", 254), Char("PRENUME", 254)});
    const uint64_t count = growToTheLimit(file, 1);
    Database db(dir.path());
    const std::string insert = "INSERT INTO Mare (CRT, NUME) VALUES (?1, 'POPESCU')";

    // Two in one transaction: the second is refused and the first goes with it.
    std::string before = fileState(file);
    expectRefusedPastTheLimit(
        [&] {
            Transaction tx(db);
            db.exec(insert, {I(1)});
            db.exec(insert, {I(2)});
            tx.commit();
        },
        file);
    EXPECT_EQ(fileState(file), before);

    // The last record that fits is written; the next one is refused before any byte.
    db.exec(insert, {I(3)});
    EXPECT_LE(fs::file_size(file), kLargestTable);
    EXPECT_EQ(db.scalar("SELECT NUME FROM Mare WHERE rowid = ?1", {I(std::int64_t(count) + 1)}), S("POPESCU"));
    before = fileState(file);
    expectRefusedPastTheLimit([&] { db.exec(insert, {I(4)}); }, file);
    EXPECT_EQ(fileState(file), before);
    expectRefusedPastTheLimit([&] { alterFieldDesc(file, "CRT", FieldDef{"", '\0', 11, -1}); }, file);
    EXPECT_EQ(fileState(file), before);

    // A recorded act whose history is full is not added either.
    declareHistory("acte", {"CRT", "CRT", {}});
    createTable(dir / "acte.dbf", {Decimal("CRT", 10), Char("CNUME", 32)});
    createTable(dir / "Istoric.dbf", historyFields());
    growToTheLimit(dir / "Istoric.dbf", 1);
    Database recorded(dir.path());
    const std::string acts = fileState(dir / "acte.dbf"), history = fileState(dir / "Istoric.dbf");
    expectRefusedPastTheLimit([&] { recorded.exec("INSERT INTO acte (CRT, CNUME) VALUES (7, 'POPA')"); },
                              dir / "Istoric.dbf");
    EXPECT_EQ(fileState(dir / "acte.dbf"), acts);
    EXPECT_EQ(fileState(dir / "Istoric.dbf"), history);
}
