// Our tables against an independent reader (dbfread), and tables of other writers
// (put together byte by byte in Python) against our engine.
#include "dbase/engine_support.h"

#include "dbase/dbase.h"
#include "dbase/sql.h"

#include <gtest/gtest.h>

namespace {

using namespace enginetest;
using dbase::Value;
using Strings = std::vector<std::string>;

const Value kNull = std::monostate{};

// Takes the first list by value and appends the second, so expected dumps can be built from a
// shared list such as live without changing it.
Strings concat(Strings a, const Strings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The field descriptors of a file, one hexadecimal line each, for readable comparisons.
Strings descriptors(const std::string& file) {
    // Returns one line of 64 hex digits per field descriptor, so two headers can be compared field
    // by field.
    Strings out;
    // Descriptors start after the 32-byte file header and are 32 bytes each; the walk stops at the
    // 0x0D header terminator, or when a whole descriptor no longer fits in a short file.
    for (size_t pos = 32; pos + 32 <= file.size() && file[pos] != 0x0D; pos += 32) {
        std::string line;
        char buf[4];
        for (size_t i = 0; i < 32; ++i) {
            // The cast through uint8_t keeps bytes of 0x80 and above from sign-extending into
            // ffffffxx. The four-byte buffer holds two digits and the terminator.
            std::snprintf(buf, sizeof buf, "%02x", unsigned(uint8_t(file[pos + i])));
            line += buf;
        }
        out.push_back(line);
    }
    return out;
}

TEST(Interop, TablesWeWriteReadTheSameInDbfread) {
    TempDir dir;
    const auto file = dir / "acte.dbf";
    // Field widths are 25, 12, 6, 9 (two decimals), 8 and 1, which gives the record length
    // computed below.
    dbase::createTable(file, {dbase::Char("NUME", 25), dbase::Char("SCURT", 12), dbase::Decimal("NR", 6),
                              dbase::Decimal("SUMA", 9, 2), dbase::Date("DATA"), dbase::Logical("VIU")});
    dbase::Database db(dir.path());
    const std::vector<std::vector<Value>> rows = {
        // Comma-below letters go in; the file keeps their cedilla forms.
        {"ăâîșț ĂÂÎȘȚ", "ȚĂRĂNUȘ IOAN", std::int64_t(0), 1234.5, "2024-02-29", std::int64_t(1)},
        {"Şerban Ştefania", "", std::int64_t(-42), -0.75, kNull, std::int64_t(0)},
        {"de şters", "x", std::int64_t(1), 2.5, "2000-01-01", std::int64_t(1)},
        {"Ion", kNull, kNull, kNull, "1900-01-01", kNull},
        // Full-width numbers, given as text the way the admin tool passes them.
        {"ăâîşţĂÂÎŞŢ", "X", "999999", "-99999.99", "2099-12-31", "T"},
    };
    for (const auto& r : rows)
        ASSERT_EQ(db.exec("INSERT INTO acte (NUME, SCURT, NR, SUMA, DATA, VIU) VALUES (?1, ?2, ?3, ?4, ?5, ?6)", r), 1);
    // Deleting only marks the record. dbfread still lists it with a leading '*', and the file
    // keeps all five records.
    ASSERT_EQ(db.exec("DELETE FROM acte WHERE NUME = ?1", {"de şters"}), 1);

    // The comma-below letters read back as their cedilla forms, the text "T" reads back as logical
    // 1, and a NULL text comes back empty.
    const Strings live = {
        "ăâîşţ ĂÂÎŞŢ|ŢĂRĂNUŞ IOAN|0|1234.5|2024-02-29|1",
        "Şerban Ştefania||-42|-0.75|NULL|0",
        "Ion||NULL|NULL|1900-01-01|NULL",
        "ăâîşţĂÂÎŞŢ|X|999999|-99999.99|2099-12-31|1",
    };
    EXPECT_EQ(showRows(db.select("SELECT * FROM acte")), live);
    EXPECT_EQ(dbfreadDump(file),
              concat(concat({"fields NUME,SCURT,NR,SUMA,DATA,VIU"}, live), {"* de şters|x|1|2.5|2000-01-01|1"}));

    const std::string b = readBytes(file);
    // With six fields, the header is 32 + 6·32 + 1 = 225 bytes and a record is 1 + 25 + 12 + 6 + 9
    // + 8 + 1 = 62 bytes. The file is 225 + 5·62 + 1 = 536 bytes, where the last byte is the 0x1A
    // end mark.
    const size_t headerLength = 32 + 6 * 32 + 1, recordLength = 1 + 25 + 12 + 6 + 9 + 8 + 1;
    ASSERT_EQ(b.size(), headerLength + 5 * recordLength + 1);
    EXPECT_EQ(uint8_t(b[0]), 0x03);
    EXPECT_EQ(uint8_t(b[28]), 0x00);
    EXPECT_EQ(uint8_t(b[29]), 0xC8);
    // The record count at offset 4 is still 5, because it includes the deleted record.
    EXPECT_EQ(le32(b, 4), 5u);
    EXPECT_EQ(le16(b, 8), headerLength);
    EXPECT_EQ(le16(b, 10), recordLength);
    EXPECT_EQ(uint8_t(b[headerLength - 1]), 0x0D);
    EXPECT_EQ(uint8_t(b.back()), 0x1A);
    // Text left-aligned in Windows-1250, numbers right-aligned, blanks as spaces.
    auto record = [&](size_t i) { return b.substr(headerLength + i * recordLength, recordLength); };
    EXPECT_EQ(record(0), std::string(" \xE3\xE2\xEE\xBA\xFE \xC3\xC2\xCE\xAA\xDE") + std::string(14, ' ') +
                             "\xDE\xC3R\xC3NU\xAA IOAN" + "     0" + "  1234.50" + "20240229" + "T");
    EXPECT_EQ(record(2)[0], '*');
    // In the fourth record, the NULL text and numbers are all blanks: 3 + 22 fills NUME, then 12 +
    // 6 + 9 fill the next three fields. The NULL logical is a single space.
    EXPECT_EQ(record(3), " Ion" + std::string(22 + 12 + 6 + 9, ' ') + "19000101" + " ");
}

// Writes, with plain struct packing, a dBase III table with a memo mark and a
// code-page mark other than ours, and a Visual FoxPro table.
constexpr const char* kOtherWriter = R"PY(
import os, struct, sys
d = sys.argv[1]

def table(name, version, mark, fields, records, eof, backlink=None):
    fox = backlink is not None
    rl = 1 + sum(f[2] for f in fields)
    hl = 32 + 32 * len(fields) + 1 + (263 if fox else 0)
    h = struct.pack('<BBBBIHH16xBB2x', version, 124, 3, 15, len(records), hl, rl, 0, mark)
    off = 1
    for fname, typ, width, dec, flags in fields:
        h += struct.pack('<11scIBBB13x', fname.encode('ascii'), typ.encode('ascii'),
                         off if fox else 0, width, dec, flags)
        off += width
    h += b'\r'
    if fox:
        h += backlink.ljust(263, b'\0')
    assert len(h) == hl
    with open(os.path.join(d, name), 'wb') as f:
        f.write(h)
        for r in records:
            assert len(r) == rl, r
            f.write(r)
        if eof:
            f.write(b'\x1a')

def c(s, w): return s.encode('cp1250').ljust(w)
def n(s, w): return s.rjust(w).encode('ascii')
def i4(v): return struct.pack('<i', v)

table('vechi.dbf', 0x83, 0x57,
      [('NUME', 'C', 10, 0, 0), ('NOTE', 'M', 10, 0, 0), ('NR', 'N', 5, 0, 0),
       ('CAND', 'D', 8, 0, 0), ('ACTIV', 'L', 1, 0, 0)],
      [b' ' + c('Ion', 10) + b' ' * 10 + n('12', 5) + b'19991231' + b'T',
       b'*' + c('Vechi', 10) + b' ' * 10 + n('1', 5) + b'20000101' + b'F',
       b' ' + c('Maria', 10) + n('1', 10) + n('-7', 5) + b' ' * 8 + b'?'],
      True)

table('fox.dbf', 0x30, 0xC8,
      [('ID', 'I', 4, 0, 0), ('NUME', 'C', 20, 0, 0), ('SUMA', 'N', 10, 2, 0),
       ('DATA', 'D', 8, 0, 0), ('ACTIV', 'L', 1, 0, 0), ('_NullFlags', '0', 1, 0, 5)],
      [b' ' + i4(7) + c('Ionescu Ştefan', 20) + n('1234.50', 10) + b'20230115' + b'T' + b'\0',
       b' ' + i4(-3) + c('Ţăranu Ana', 20) + b' ' * 10 + b' ' * 8 + b' ' + b'\0',
       b'*' + i4(99) + c('Şters', 20) + n('5.00', 10) + b'20200202' + b'F' + b'\0',
       b' ' + i4(2147483647) + c('ŞTEFĂNESCU ANA MARIA', 20) + n('-987654.32', 10) + b'19991231' + b'F' + b'\0'],
      False, b'..\\date\\starecivila.dbc')
)PY";

class OtherWriter : public ::testing::Test {
protected:
    // Each test starts from the two files the Python script writes into its own temporary folder.
    void SetUp() override {
        runPython(kOtherWriter, {dir.path().string()});
        ASSERT_TRUE(fs::exists(dir / "vechi.dbf") && fs::exists(dir / "fox.dbf"));
    }
    TempDir dir;
};

TEST_F(OtherWriter, DBaseIIIWithForeignMarksIsReadAndKeepsItsMarks) {
    const auto file = dir / "vechi.dbf";
    const std::string before = readBytes(file);
    dbase::Database db(dir.path());
    // The deleted "Vechi" record is skipped. Maria's blank date and her '?' logical both read as
    // NULL.
    EXPECT_EQ(showRows(db.select("SELECT NUME, NR, CAND, ACTIV FROM vechi")),
              (Strings{"Ion|12|1999-12-31|1", "Maria|-7|NULL|NULL"}));

    ASSERT_EQ(db.exec("INSERT INTO vechi (NUME, NR, CAND, ACTIV) VALUES (?1, ?2, ?3, ?4)",
                      {"Ana", std::int64_t(3), "2024-05-06", std::int64_t(0)}),
              1);
    EXPECT_EQ(showRows(db.select("SELECT NUME, NR, CAND, ACTIV FROM vechi")),
              (Strings{"Ion|12|1999-12-31|1", "Maria|-7|NULL|NULL", "Ana|3|2024-05-06|0"}));
    const std::string after = readBytes(file);
    // The comparison starts at offset 8, so the record count at 4–7 and the bytes before it may
    // change. The header length, record length and every descriptor must stay byte for byte.
    const size_t headerLength = le16(before, 8);
    EXPECT_EQ(uint8_t(after[0]), 0x83);
    EXPECT_EQ(uint8_t(after[29]), 0x57);
    // The count is 4: three original records, one of them deleted, plus the inserted one.
    EXPECT_EQ(le32(after, 4), 4u);
    EXPECT_EQ(after.substr(8, headerLength - 8), before.substr(8, headerLength - 8));
}

TEST_F(OtherWriter, FoxProTableIsReadWrittenAndStaysFoxPro) {
    const auto file = dir / "fox.dbf";
    const std::string original = readBytes(file);
    const size_t headerLength = le16(original, 8), recordLength = le16(original, 10);
    // The header is 32 + 6·32 + 1 + 263 = 488 bytes, where 263 is the backlink area that follows
    // the terminator.
    ASSERT_EQ(headerLength, 32u + 6 * 32 + 1 + 263);

    dbase::Database db(dir.path());
    const dbase::Rows rows = db.select("SELECT * FROM fox");
    EXPECT_EQ(rows.columns, (Strings{"ID", "NUME", "SUMA", "DATA", "ACTIV"}));  // no system field
    // The second row's blank SUMA, blank date and blank logical all read as NULL.
    EXPECT_EQ(showRows(rows), (Strings{"7|Ionescu Ştefan|1234.5|2023-01-15|1", "-3|Ţăranu Ana|NULL|NULL|NULL",
                                       "2147483647|ŞTEFĂNESCU ANA MARIA|-987654.32|1999-12-31|0"}));

    // ID is not given, and dbfread later shows it as 0. The comma-below ș is stored as ş.
    EXPECT_EQ(db.exec("INSERT INTO fox (NUME, SUMA, DATA, ACTIV) VALUES (?1, ?2, ?3, ?4)",
                      {"Mureșan Ioana", 10.25, "2024-03-01", std::int64_t(1)}),
              1);
    EXPECT_EQ(db.exec("UPDATE fox SET SUMA = ?1 WHERE ID = ?2", {1.5, std::int64_t(-3)}), 1);
    EXPECT_EQ(db.exec("DELETE FROM fox WHERE ID = ?1", {std::int64_t(7)}), 1);

    // In file order the records are 7 (deleted here), −3, 99 (deleted by the other writer), the
    // maximum ID and the new row. dbfread shows _NullFlags as 00 for each.
    const Strings live = {
        "fields ID,NUME,SUMA,DATA,ACTIV,_NullFlags",
        "-3|Ţăranu Ana|1.5|NULL|NULL|00",
        "2147483647|ŞTEFĂNESCU ANA MARIA|-987654.32|1999-12-31|0|00",
        "0|Mureşan Ioana|10.25|2024-03-01|1|00",
    };
    EXPECT_EQ(dbfreadDump(file),
              concat(live, {"* 7|Ionescu Ştefan|1234.5|2023-01-15|1|00", "* 99|Şters|5.0|2020-02-02|0|00"}));
    const std::string written = readBytes(file);
    EXPECT_EQ(uint8_t(written[0]), 0x30);
    EXPECT_EQ(le32(written, 4), 5u);
    EXPECT_EQ(le16(written, 8), headerLength);
    EXPECT_EQ(le16(written, 10), recordLength);
    // Descriptors (offsets, flags) and the backlink are the other writer's, untouched.
    const std::string backlink = original.substr(headerLength - 263, 263);
    EXPECT_EQ(descriptors(written), descriptors(original));
    EXPECT_TRUE(written.compare(headerLength - 263, 263, backlink, 0, 263) == 0) << "backlink changed";
    // The expected size is a lower bound because it excludes any end mark after the five records;
    // the other writer wrote none.
    EXPECT_GE(written.size(), headerLength + 5 * recordLength);

    // A pack rewrites the file: it must still be the same kind of file.
    dbase::packTable(file);
    EXPECT_EQ(dbfreadDump(file), live);
    const std::string packed = readBytes(file);
    EXPECT_EQ(uint8_t(packed[0]), 0x30);
    EXPECT_EQ(uint8_t(packed[29]), 0xC8);
    EXPECT_EQ(le32(packed, 4), 3u);
    EXPECT_EQ(le16(packed, 8), headerLength);
    EXPECT_EQ(descriptors(packed), descriptors(original));
    EXPECT_TRUE(packed.compare(headerLength - 263, 263, backlink, 0, 263) == 0) << "backlink changed";
    // The handle opened before the pack still finds the inserted row by its ID of 0.
    EXPECT_EQ(showRows(db.select("SELECT NUME FROM fox WHERE ID = ?1", {std::int64_t(0)})), (Strings{"Mureşan Ioana"}));
}

}  // namespace
