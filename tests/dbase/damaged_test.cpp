// Damaged table files: every way of opening one gives an error naming the file,
// never a crash. Each case runs in a child process so a crash fails only its case.
#include "dbase/engine_support.h"

#include "dbase/dbase.h"
#include "dbase/sql.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace enginetest;
using dbase::Value;

// A good dBase III table of three records, written by the engine.
std::string goodDBase(const TempDir& scratch) {
    const auto file = scratch / "good.dbf";
    dbase::createTable(file, {dbase::Char("NUME", 10), dbase::Decimal("NR", 5), dbase::Date("DATA")});
    dbase::Database db(scratch.path());
    for (int i = 1; i <= 3; ++i)
        db.exec("INSERT INTO good (NUME, NR, DATA) VALUES (?1, ?2, ?3)",
                {"Nume " + std::to_string(i), std::int64_t(i), "2024-01-0" + std::to_string(i)});
    return readBytes(file);
}

// A good Visual FoxPro table of two records: ID I(4), NUME C(10), _NullFlags.
std::string goodFoxPro() {
    return rawTable(0x30, 0xC8, {{"ID", 'I', 4}, {"NUME", 'C', 10}, {"_NullFlags", '0', 1, 0, 0x05}},
                    {std::string(" \x01\0\0\0", 5) + "Ana       " + '\0', std::string(" \x02\0\0\0", 5) + "Ion       " + '\0'},
                    false, "..\\date\\acte.dbc");
}

struct Damage {
    const char* name;
    bool foxpro;
    // Damage to the first 32 bytes or to the file's length, which a connection that
    // already has the table open must notice too (descriptors are never rewritten
    // in place, so an open connection keeps the layout it read).
    bool header;
    std::function<void(std::string&)> mutate;
};

// dBase III layout of goodDBase(): header 129 bytes (descriptors at 32, 64, 96; terminator at 128).
// Visual FoxPro layout of goodFoxPro(): descriptors at 32, 64, 96; terminator at 128; backlink 129..391.
const std::vector<Damage> kDamages = {
    {"truncated to 10 bytes", false, true, [](std::string& b) { b.resize(10); }},
    {"truncated inside the descriptors", false, true, [](std::string& b) { b.resize(32 + 40); }},
    {"unknown first byte", false, true, [](std::string& b) { b[0] = 0x44; }},
    {"header length beyond the file", false, true, [](std::string& b) { put16(b, 8, uint16_t(b.size() + 200)); }},
    {"record count beyond the file", false, true, [](std::string& b) { put32(b, 4, 1000); }},
    {"descriptors without terminator", false, false, [](std::string& b) { b[128] = ' '; }},
    {"field widths not adding up to the record length", false, false, [](std::string& b) { b[64 + 16] = 4; }},
    {"zero-width field", false, false, [](std::string& b) { b[32 + 16] = 0; }},
    {"bad field name bytes", false, false, [](std::string& b) { b[33] = '\xC8'; }},
    {"two fields of one name", false, false, [](std::string& b) { b.replace(64, 4, "NUME"); }},
    {"FoxPro without the backlink area", true, true,
     [](std::string& b) {
         b.erase(129, 263);
         put16(b, 8, 129);
     }},
    {"FoxPro field offset past the record", true, false, [](std::string& b) { put32(b, 64 + 12, 200); }},
    {"FoxPro field offset wrapping around", true, false, [](std::string& b) { put32(b, 64 + 12, 0xFFFFFFF8u); }},
    {"FoxPro fields sharing bytes", true, false, [](std::string& b) { put32(b, 64 + 12, 3); }},
};

// Empty when `work` throws a dbase::Error naming `file`; otherwise what happened.
std::string expectErrorNaming(const std::string& what, const std::string& file, const std::function<void()>& work) {
    try {
        work();
    } catch (const dbase::Error& e) {
        if (std::string(e.what()).find(file) == std::string::npos)
            return what + ": the error does not name " + file + ": " + e.what() + "\n";
        return {};
    }
    return what + ": no error\n";
}

TEST(Damaged, EveryWayOfOpeningGivesAnErrorNamingTheFile) {
    TempDir scratch;
    const std::string good[2] = {goodDBase(scratch), goodFoxPro()};
    for (const auto& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        TempDir dir;
        const auto bad = dir / "bad.dbf";
        const std::string& base = good[damage.foxpro];
        std::string bytes = base;
        damage.mutate(bytes);
        writeBytes(dir / "other.dbf", good[0]);

        const std::string report = inChild([&] {
            std::string out;
            writeBytes(bad, bytes);
            out += expectErrorNaming("readFields", "bad.dbf", [&] { dbase::readFields(bad); });
            {
                dbase::Database db(dir.path());  // a damaged file in the folder does not stop the others
                out += expectErrorNaming("SELECT on a new connection", "bad.dbf",
                                         [&] { db.select("SELECT * FROM bad"); });
                if (show(db.scalar("SELECT count(*) FROM other")) != "3") out += "other table unreadable\n";
            }
            {
                // Damaged in place while a connection has the table open.
                writeBytes(bad, base);
                dbase::Database db(dir.path());
                const auto before = showRows(db.select("SELECT * FROM bad"));
                writeBytes(bad, bytes);
                const std::string failure = expectErrorNaming("SELECT on an open connection", "bad.dbf", [&] {
                    if (showRows(db.select("SELECT * FROM bad")) != before) out += "open connection: rows changed\n";
                });
                if (damage.header || failure.find("no error") == std::string::npos) out += failure;
            }
            return out;
        });
        EXPECT_EQ(report, "");
    }
}

TEST(Damaged, BytesAfterTheLastRecordAreNotRecords) {
    TempDir dir;
    std::string bytes = goodDBase(dir);
    fs::remove(dir / "good.dbf");
    ASSERT_EQ(uint8_t(bytes.back()), 0x1A);
    // An append that died after writing its record but before the header count:
    // one whole record and a part of another follow the counted ones.
    bytes.pop_back();
    bytes += " Fantoma      99" + std::string("20240109") + " Juma";
    const auto file = dir / "acte.dbf";
    writeBytes(file, bytes);

    EXPECT_EQ(dbase::readFields(file).size(), 3u);
    dbase::Database db(dir.path());
    EXPECT_EQ(showRows(db.select("SELECT NUME, NR FROM acte")),
              (std::vector<std::string>{"Nume 1|1", "Nume 2|2", "Nume 3|3"}));
    // The next append takes the place of the leftover record.
    ASSERT_EQ(db.exec("INSERT INTO acte (NUME, NR) VALUES (?1, ?2)", {"Nou", std::int64_t(4)}), 1);
    EXPECT_EQ(showRows(db.select("SELECT NUME, NR, DATA FROM acte WHERE NR > ?1", {std::int64_t(2)})),
              (std::vector<std::string>{"Nume 3|3|2024-01-03", "Nou|4|NULL"}));
    EXPECT_EQ(le32(readBytes(file), 4), 4u);
}

}  // namespace
