// Values through a table file and back: every field type, blanks, full widths,
// Romanian letters, and the values a field must refuse.
#include "test_support.h"

#include <fstream>
#include <iterator>

using namespace dbase;
using namespace testing_support;

namespace {

std::vector<FieldDef> allTypes() {
    return {Decimal("CRT", 10), Char("NUME", 12), Decimal("SUMA", 8, 2), Date("DATA"), Logical("VIU")};
}

std::string fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(Codec, ValuesRoundTripThroughTheFile) {
    TempDir dir;
    createTable(dir / "T.dbf", allTypes());
    struct Row {
        Value crt, nume, suma, data, viu;
    };
    const std::vector<Row> rows = {
        {I(1), S("ăâîşţĂÂÎŞŢ"), R(-12.5), S("1999-12-31"), I(1)},
        {I(9999999999), S("ABCDEFGHIJKL"), R(99999.99), S("2024-02-29"), I(0)},  // full widths
        {N, S(""), N, N, N},                                                      // blanks
        {I(-123456789), S("  lead"), I(7), S("0001-01-01"), S("T")},
    };
    Database db(dir.path());
    for (const auto& r : rows)
        db.exec("INSERT INTO T (CRT, NUME, SUMA, DATA, VIU) VALUES (?1, ?2, ?3, ?4, ?5)",
                {r.crt, r.nume, r.suma, r.data, r.viu});

    const Rows got = db.select("SELECT CRT, NUME, SUMA, DATA, VIU FROM T");
    ASSERT_EQ(got.rows.size(), rows.size());
    const std::vector<std::vector<Value>> expected = {
        {I(1), S("ăâîşţĂÂÎŞŢ"), R(-12.5), S("1999-12-31"), I(1)},
        {I(9999999999), S("ABCDEFGHIJKL"), R(99999.99), S("2024-02-29"), I(0)},
        {N, S(""), N, N, N},
        {I(-123456789), S("  lead"), R(7.0), S("0001-01-01"), I(1)},
    };
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(got.rows[i], expected[i]) << "row " << i;

    // On disk: right-aligned numbers, blank-padded text in code page 1250, yyyymmdd dates.
    const std::string bytes = fileBytes(dir / "T.dbf");
    const size_t header = 32 + 5 * 32 + 1, length = 1 + 10 + 12 + 8 + 8 + 1;
    const std::string first = bytes.substr(header, length);
    EXPECT_EQ(first, std::string(" ") + "         1" + "\xE3\xE2\xEE\xBA\xFE\xC3\xC2\xCE\xAA\xDE  " + "  -12.50" +
                         "19991231" + "T");
    EXPECT_EQ(bytes.substr(header + length * 2, length), std::string(length, ' '));
    EXPECT_EQ(bytes.back(), '\x1A');
}

TEST(Codec, CommaBelowLettersAreKeptAsCedillaLetters) {
    TempDir dir;
    createTable(dir / "T.dbf", allTypes());
    Database db(dir.path());
    db.exec("INSERT INTO T (NUME) VALUES (?1)", {S("Ștefănuț")});
    EXPECT_EQ(db.scalar("SELECT NUME FROM T"), S("Ştefănuţ"));
}

TEST(Codec, ValuesThatDoNotFitAreRefusedNamingTheField) {
    struct Case {
        const char* column;
        Value value;
        const char* mentions;
    };
    const std::vector<Case> cases = {
        {"NUME", S("ABCDEFGHIJKLM"), "NUME"},            // 13 characters in 12
        {"NUME", S("日本"), "U+65E5"},                   // not in code page 1250
        {"NUME", S("€uro ș"), ""},                        // present in the code page: accepted
        {"CRT", I(12345678901), "CRT"},                   // 11 digits in 10
        {"SUMA", R(123456.5), "SUMA"},                    // 123456.50 is 9 wide in 8
        {"SUMA", S("doi"), "SUMA"},                       // not a number
        {"DATA", S("31.12.1999"), "DATA"},                // dates travel as YYYY-MM-DD
        {"DATA", S("2023-02-29"), "DATA"},                // no such day
        {"VIU", S("poate"), "VIU"},
        // Decimals are never rounded away in a field without them.
        {"CRT", R(1.5), "CRT"},
        {"CRT", S("1.5"), "CRT"},
        {"CRT", R(2.0), ""},
        {"SUMA", S("-3.25"), ""},
        // Number text is decimal, as the office writes it.
        {"CRT", S("0x1A"), "CRT"},
        {"SUMA", S("0X10"), "SUMA"},
        {"SUMA", S("inf"), "SUMA"},
        // Malformed UTF-8 that would decode to a harmless letter: over-long 'A' and '/',
        // a UTF-16 surrogate half.
        {"NUME", S("\xC1\x81"), "NUME"},
        {"NUME", S("x\xE0\x80\xAFy"), "NUME"},
        {"NUME", S("\xED\xA0\x80"), "NUME"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        createTable(dir / "T.dbf", allTypes());
        Database db(dir.path());
        const std::string sql = std::string("INSERT INTO T (") + c.column + ") VALUES (?1)";
        if (std::string(c.mentions).empty()) {
            EXPECT_NO_THROW(db.exec(sql, {c.value})) << c.column;
            continue;
        }
        try {
            db.exec(sql, {c.value});
            ADD_FAILURE() << "accepted a value for " << c.column;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
        // Nothing was written.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM T"), I(0)) << c.column;
    }
}

TEST(Codec, UpdateLeavesUntouchedFieldsByteForByte) {
    TempDir dir;
    createTable(dir / "T.dbf", allTypes());
    {
        Database db(dir.path());
        db.exec("INSERT INTO T (CRT, NUME, SUMA) VALUES (1, 'X', 2.5)");
    }
    // Another writer left the number left-aligned; an update of another field keeps it so.
    std::string bytes = fileBytes(dir / "T.dbf");
    const size_t header = 32 + 5 * 32 + 1;
    bytes.replace(header + 1, 10, "1         ");
    std::ofstream(dir / "T.dbf", std::ios::binary) << bytes;
    Database db(dir.path());
    db.exec("UPDATE T SET NUME = ?1 WHERE CRT = 1", {S("Y")});
    const std::string after = fileBytes(dir / "T.dbf");
    EXPECT_EQ(after.substr(header + 1, 10), "1         ");
    EXPECT_EQ(after.substr(header + 11, 1), "Y");
}
