// Indexes on disk: the same answers as a whole-table read, in step with the table
// after every kind of write, rebuilt after a foreign change or a killed writer, and
// shared by a reader and a writer in two processes.
#include "dbase/engine_support.h"

#include "dbase/dbase.h"
#include "dbase/dbf_file.h"
#include "dbase/disk_index.h"
#include "dbase/sql.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>

namespace {

using namespace enginetest;
using dbase::IndexSpec;
using dbase::Value;

// A register like the birth acts, with a wide filler so that reading the whole
// table costs far more than reading a few records.
const std::vector<dbase::FieldDef> kFields = {
    dbase::Decimal("VOLUM", 10), dbase::Decimal("CRT", 10),  dbase::Decimal("NR", 6),  dbase::Char("NRDET", 2),
    dbase::Date("DINDATA"),      dbase::Char("CNUME", 32),   dbase::Char("CPRENUME", 32),
    dbase::Char("REST", 250),
};
constexpr int kRecordLength = 1 + 10 + 10 + 6 + 2 + 8 + 32 + 32 + 250;

const char* const kSurnames[] = {"POPESCU", "POPA", "POP", "IONESCU", "ŞTEFAN", "ȘERBAN", "POPOVICI", "ANGHEL", "P"};
const char* const kNames[] = {"ION", "IONEL", "MARIA", "ANA", "ŢICU", "IOANA", "ELENA"};

// Every act has a distinct (DINDATA, NR), so every ordering has one right answer.
std::vector<Value> actRow(int i) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2000 + i % 4, 1 + i % 12, 1 + i % 28);
    Value when = std::string(date);
    if (i % 97 == 5) when = Value{};  // acts without a date sort first
    return {std::int64_t(1 + i % 3), std::int64_t(1000 + i), std::int64_t(i / 48 + 1), std::string(i % 11 ? "" : "A"),
            when, std::string(kSurnames[i % 9]), std::string(kNames[(i / 9) % 7]), std::string("x")};
}

constexpr const char* kInsert =
    "INSERT INTO Acte (VOLUM, CRT, NR, NRDET, DINDATA, CNUME, CPRENUME, REST) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";

// A data folder holding Acte.dbf with `n` acts, a few deleted.
void fillRegister(const fs::path& dir, int n) {
    dbase::createTable(dir / "Acte.dbf", kFields);
    dbase::Database db(dir);
    db.exec("BEGIN");
    for (int i = 0; i < n; ++i) db.exec(kInsert, actRow(i));
    db.exec("COMMIT");
    db.exec("DELETE FROM Acte WHERE CRT % 50 = 7");
}

class DiskIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        dbase::declareIndexes("Acte", {{IndexSpec::Equal, {"CRT"}},
                                       {IndexSpec::Order, {"DINDATA", "NR"}},
                                       {IndexSpec::Prefix, {"CNUME", "CPRENUME"}},
                                       {IndexSpec::Order, {"NR"}}});
    }

    // The index checked against a fresh read of the table: the index file must be
    // trusted once a statement has used it, and hold exactly the live records.
    void expectAgreement(const std::string& when) {
        SCOPED_TRACE(when);
        dbase::Database db(dir.path());
        db.select("SELECT CRT FROM Acte WHERE CRT = -1");  // builds the index if it must
        {
            dbase::DbfFile table(dir / "Acte.dbf");
            table.lockShared();
            auto ix = dbase::DiskIndex::forTable(table);
            ASSERT_TRUE(ix);
            EXPECT_TRUE(ix->trusted(table)) << "the index is not in step with its table";
            table.unlockShared();
        }
        std::uint64_t counted = 0;
        {
            dbase::DbfFile table(dir / "Acte.dbf");
            table.lockShared();
            auto ix = dbase::DiskIndex::forTable(table);
            if (ix && ix->trusted(table)) counted = ix->liveCount();
            table.unlockShared();
        }
        std::vector<std::string> expected;
        for (const auto& r : db.select("SELECT rowid, CRT, DINDATA, NR, CNUME, CPRENUME FROM Acte").rows) {
            std::string line;
            for (const auto& v : r) line += show(v) + "|";
            expected.push_back(line);
        }
        std::vector<std::string> indexed;
        sqlite3* ix = nullptr;
        ASSERT_EQ(sqlite3_open_v2((dir / "Acte.orx").c_str(), &ix, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(ix, "SELECT rec, CRT, DINDATA, NR, CNUME, CPRENUME FROM entries ORDER BY rec", -1,
                                     &st, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string line;
            for (int c = 0; c < 6; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: line += show(Value{std::int64_t(sqlite3_column_int64(st, c))}); break;
                case SQLITE_NULL: line += show(Value{}); break;
                default: line += show(Value{std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)))});
                }
                line += "|";
            }
            indexed.push_back(line);
        }
        sqlite3_finalize(st);
        sqlite3_close(ix);
        EXPECT_EQ(indexed, expected);
        EXPECT_EQ(counted, expected.size()) << "the index's count of live records";
        EXPECT_EQ(show(db.scalar("SELECT dbf_live_count(?1)", {std::string("Acte")})),
                  show(Value(std::int64_t(expected.size()))));
    }

    TempDir dir;
};

std::uint64_t tableBytesRead() { return dbase::ioCounts().tableRead; }

// ------------------------------------------------------------ the planner's answers

TEST_F(DiskIndexTest, SameResultsWithAndWithoutTheIndexes) {
    fillRegister(dir.path(), 3000);
    // The same file under a name that has no index declared.
    fs::copy_file(dir / "Acte.dbf", dir / "Simplu.dbf");
    dbase::Database db(dir.path());

    struct Case {
        std::string sql;  // {T}: the table
        std::vector<Value> params;
    };
    const Case cases[] = {
        {"SELECT * FROM {T} WHERE CRT = ?1", {std::int64_t(1500)}},
        {"SELECT * FROM {T} WHERE CRT = ?1", {std::string(" 1500 ")}},
        {"SELECT * FROM {T} WHERE CRT = ?1", {1500.0}},
        {"SELECT * FROM {T} WHERE CRT = ?1", {1500.5}},
        {"SELECT * FROM {T} WHERE CRT = ?1", {std::int64_t(1007)}},  // deleted
        {"SELECT * FROM {T} WHERE CRT = ?1", {Value{}}},
        {"SELECT * FROM {T} WHERE CRT = ?1", {std::string("abc")}},
        {"SELECT CRT, DINDATA, NR FROM {T} ORDER BY DINDATA, NR", {}},
        {"SELECT CRT, DINDATA, NR FROM {T} ORDER BY DINDATA DESC, NR DESC LIMIT 50", {}},
        {"SELECT CRT FROM {T} ORDER BY DINDATA, NR LIMIT 20 OFFSET 2900", {}},
        {"SELECT CRT, NR FROM {T} ORDER BY DINDATA DESC, NR DESC LIMIT ?1 OFFSET ?2", {std::int64_t(64), std::int64_t(130)}},
        {"SELECT CRT FROM {T} ORDER BY DINDATA DESC, NR DESC, rowid DESC LIMIT 9 OFFSET 17", {}},
        {"SELECT CRT FROM {T} ORDER BY NR, DINDATA, rowid LIMIT 30", {}},
        {"SELECT CRT FROM {T} ORDER BY DINDATA, rowid LIMIT 30", {}},  // not the index's order
        {"SELECT CRT FROM {T} ORDER BY DINDATA, NR, rowid DESC LIMIT 30", {}},
        {"SELECT CRT FROM {T} ORDER BY DINDATA, NR LIMIT 5 OFFSET ?1", {std::int64_t(2937)}},  // past the end
        {"SELECT CRT FROM {T} ORDER BY DINDATA, NR LIMIT 5 OFFSET ?1", {std::int64_t(-3)}},
        {"SELECT CRT FROM {T} ORDER BY DINDATA, NR LIMIT 3 OFFSET 0", {}},
        {"SELECT CRT FROM {T} WHERE VOLUM = 2 ORDER BY DINDATA, NR LIMIT 10 OFFSET 40", {}},
        {"SELECT CRT FROM {T} WHERE CNUME LIKE 'POP%' ORDER BY DINDATA, NR LIMIT 10 OFFSET 40", {}},
        {"SELECT count(*) FROM (SELECT CRT FROM {T} ORDER BY DINDATA, NR LIMIT 7 OFFSET 13)", {}},
        {"SELECT CRT, DINDATA, NR FROM {T} WHERE CRT < 1030 UNION ALL SELECT CRT, DINDATA, NR FROM {T} "
         "ORDER BY 2, 3 LIMIT 4 OFFSET 6",
         {}},
        {"SELECT CRT FROM {T} WHERE CRT < 1030 UNION ALL SELECT CRT FROM {T} LIMIT 4 OFFSET 25", {}},
        {"SELECT CRT FROM {T} WHERE CRT < 1030 UNION ALL "
         "SELECT * FROM (SELECT CRT FROM {T} ORDER BY DINDATA, NR LIMIT 4 OFFSET 25)",
         {}},
        {"SELECT CRT FROM {T} WHERE VOLUM = 2 ORDER BY DINDATA DESC, NR DESC LIMIT 10", {}},
        {"SELECT CRT, CNUME FROM {T} WHERE CNUME LIKE ?1", {std::string("POP%")}},
        {"SELECT CRT, CNUME FROM {T} WHERE CNUME LIKE ?1", {std::string("POP")}},
        {"SELECT CRT, CNUME FROM {T} WHERE CNUME LIKE ?1", {std::string("Ş%")}},
        {"SELECT CRT, CNUME FROM {T} WHERE CNUME LIKE ?1", {std::string("P_P%")}},
        {"SELECT CRT, CNUME FROM {T} WHERE CNUME LIKE ?1", {std::string("%ESCU")}},
        {"SELECT CRT, CNUME FROM {T} WHERE CNUME LIKE ?1", {std::string("pop%")}},
        {"SELECT CRT, CNUME FROM {T} WHERE CNUME LIKE ?1", {std::string("")}},
        {"SELECT CRT FROM {T} WHERE CNUME LIKE ?1 AND CPRENUME LIKE ?2 ORDER BY DINDATA, NR",
         {std::string("POP%"), std::string("ION%")}},
        {"SELECT CRT FROM {T} WHERE CNUME LIKE ?1 AND CPRENUME LIKE ?2", {std::string("%A"), std::string("ION%")}},
        {"SELECT CRT FROM {T} WHERE CNUME LIKE ?1 AND CPRENUME LIKE ?2", {std::string("POP"), std::string("I_N%")}},
        {"SELECT CRT FROM {T} WHERE CNUME LIKE ?1 AND CPRENUME LIKE ?2", {std::string("Ş%"), std::string("Ţ%")}},
        {"SELECT CRT FROM {T} WHERE CPRENUME LIKE ?1 AND CNUME LIKE ?2", {std::string("%EL"), std::string("IO%")}},
        {"SELECT a.CRT, b.CRT FROM {T} a JOIN {T} b ON b.CRT = a.CRT + 1 WHERE a.CNUME LIKE 'ANG%'", {}},
        {"SELECT COUNT(*) FROM {T} WHERE CRT IN (1001, 1002, 1007, 5000)", {}},
        // A period's acts: bounds on the date, of every kind a caller may bind.
        {"SELECT CRT, DINDATA FROM {T} WHERE DINDATA >= ?1 AND DINDATA <= ?2",
         {std::string("2001-01-01"), std::string("2001-12-31")}},
        {"SELECT CRT FROM {T} WHERE DINDATA BETWEEN ?1 AND ?2 ORDER BY DINDATA, NR",
         {std::string("2002-03-01"), std::string("2002-03-31")}},
        {"SELECT CRT FROM {T} WHERE DINDATA > ?1", {std::string("2003-10-28")}},
        {"SELECT CRT FROM {T} WHERE DINDATA < ?1", {std::string("2000-03")}},
        {"SELECT CRT FROM {T} WHERE DINDATA > ?1", {std::string("2000-01-01")}},  // most of the table
        {"SELECT CRT FROM {T} WHERE DINDATA = ?1", {std::string("2002-03-03")}},
        {"SELECT CRT FROM {T} WHERE DINDATA >= ?1 AND DINDATA <= ?2",
         {std::string("2002-01-01"), std::string("2001-12-31")}},
        {"SELECT CRT FROM {T} WHERE DINDATA >= ?1 AND DINDATA < ?2", {std::string("2001-05"), std::string("2001-06")}},
        {"SELECT CRT FROM {T} WHERE DINDATA <= ?1", {std::int64_t(2001)}},
        {"SELECT CRT FROM {T} WHERE DINDATA > ?1 AND DINDATA < ?2", {2001.5, std::string("2002-02")}},
        {"SELECT CRT FROM {T} WHERE DINDATA = ?1", {std::int64_t(20010101)}},
        {"SELECT CRT FROM {T} WHERE DINDATA >= ?1 AND DINDATA <= ?2", {Value{}, std::string("2001-12-31")}},
        {"SELECT CRT FROM {T} WHERE DINDATA >= ?1 AND CRT > ?2", {std::string("2003-11-01"), std::string("2000")}},
        {"SELECT CRT, DINDATA, NR FROM {T} WHERE DINDATA >= ?1 AND DINDATA <= ?2 ORDER BY DINDATA, NR "
         "LIMIT 10 OFFSET 5",
         {std::string("2001-01-01"), std::string("2001-12-31")}},
        {"SELECT CRT FROM {T} WHERE DINDATA <= ?1 ORDER BY DINDATA DESC, NR DESC, rowid DESC LIMIT 7 OFFSET ?2",
         {std::string("2002-06-30"), std::int64_t(3)}},
        {"SELECT CRT FROM {T} WHERE DINDATA > ?1 ORDER BY DINDATA, NR LIMIT 4", {std::int64_t(2003)}},
        // Compared with another table's columns: a number column is below every date.
        {"SELECT count(*) FROM {T} a JOIN {T} b ON b.DINDATA >= a.NR WHERE a.CRT IN (1001, 3500)", {}},
        {"SELECT count(*) FROM {T} a JOIN {T} b ON b.DINDATA <= a.NR WHERE a.CRT IN (1001, 3500)", {}},
        {"SELECT count(*) FROM {T} a JOIN {T} b ON b.DINDATA < a.DINDATA WHERE a.CRT = 1500", {}},
        // A number field: numbers compare as numbers; text is left to SQL.
        {"SELECT CRT FROM {T} WHERE NR BETWEEN ?1 AND ?2", {std::int64_t(10), 12.0}},
        {"SELECT CRT FROM {T} WHERE NR > ?1", {60.5}},
        {"SELECT CRT FROM {T} WHERE NR > ?1", {std::string(" 60 ")}},
        {"SELECT CRT FROM {T} WHERE NR >= ?1", {std::string("abc")}},
    };
    auto text = [](const dbase::Rows& rows) {
        std::string s;
        for (const auto& line : showRows(rows)) s += line + "\n";
        return s;
    };
    auto compareAll = [&](const std::string& how) {
        SCOPED_TRACE(how);
        for (const auto& c : cases) {
            auto sql = [&](const std::string& table) {
                std::string s = c.sql;
                for (size_t at; (at = s.find("{T}")) != std::string::npos;) s.replace(at, 3, table);
                return s;
            };
            SCOPED_TRACE(sql("Acte"));
            const auto plain = db.select(sql("Simplu"), c.params);
            const auto indexed = db.select(sql("Acte"), c.params);
            EXPECT_EQ(text(indexed), text(plain));
        }
    };
    compareAll("with the index");
    EXPECT_FALSE(fs::exists(dir / "Simplu.orx")) << "a table without a declaration got an index";
    // And the index is what answered: a handful of records read, not the table.
    struct Small {
        const char* sql;
        std::vector<Value> params;
        std::uint64_t records;
    };
    const Small smalls[] = {
        {"SELECT * FROM Acte WHERE CRT = ?1", {std::int64_t(2500)}, 1},
        {"SELECT * FROM Acte ORDER BY DINDATA DESC, NR DESC LIMIT 50", {}, 64},
        // The rows an OFFSET skips cost index entries only.
        {"SELECT * FROM Acte ORDER BY DINDATA, NR LIMIT 20 OFFSET 2800", {}, 64},
        {"SELECT * FROM Acte ORDER BY DINDATA DESC, NR DESC, rowid DESC LIMIT 20 OFFSET 100", {}, 64},
        {"SELECT dbf_live_count('Acte')", {}, 0},
        {"SELECT * FROM Acte WHERE CNUME LIKE ?1 AND CPRENUME LIKE ?2", {std::string("POPA%"), std::string("ANA")}, 48},
        // A year of acts out of four: its own records only.
        {"SELECT * FROM Acte WHERE DINDATA >= ?1 AND DINDATA <= ?2",
         {std::string("2001-01-01"), std::string("2001-12-31")}, 750},
        {"SELECT * FROM Acte WHERE DINDATA >= ?1 AND DINDATA <= ?2 ORDER BY DINDATA DESC, NR DESC LIMIT 20",
         {std::string("2001-01-01"), std::string("2001-12-31")}, 64},
    };
    for (const auto& s : smalls) {
        SCOPED_TRACE(s.sql);
        const auto before = tableBytesRead();
        db.select(s.sql, s.params);
        EXPECT_LE(tableBytesRead() - before, s.records * kRecordLength + 4096);
    }
    {
        // An index that cannot be built (its name taken by a folder): the same answers.
        fs::remove(dir / "Acte.orx");
        fs::create_directory(dir / "Acte.orx");
        compareAll("without a usable index");
        fs::remove(dir / "Acte.orx");
    }
}

// A statement that uses only fields the index keeps is answered from the index:
// the same rows, values and types as from the records, without reading one, as the
// table is built, inside a transaction of its own writes, and after another writer.
TEST_F(DiskIndexTest, StatementsOfIndexedFieldsAreAnsweredWithoutReadingRecords) {
    fillRegister(dir.path(), 3000);  // 60 of them deleted
    fs::copy_file(dir / "Acte.dbf", dir / "Simplu.dbf");
    const Value from = std::string("2001-01-01"), to = std::string("2001-07-01");
    struct Case {
        std::string sql;  // {T}: the table
        std::vector<Value> params;
        bool indexOnly;   // every field it uses is kept by the index
    };
    const Case cases[] = {
        {"SELECT rowid FROM {T} WHERE DINDATA >= ?1 AND DINDATA < ?2 ORDER BY NR, DINDATA", {from, to}, true},
        {"SELECT COUNT(*) FROM {T} WHERE DINDATA BETWEEN ?1 AND ?2", {from, to}, true},
        {"SELECT rowid, typeof(DINDATA), DINDATA, typeof(NR), NR, CRT, CNUME, CPRENUME FROM {T} "
         "WHERE DINDATA >= ?1 AND DINDATA < ?2",
         {from, to}, true},
        {"SELECT rowid, CRT, DINDATA, NR FROM {T} WHERE DINDATA >= ?1 ORDER BY DINDATA, NR LIMIT 30", {from}, true},
        {"SELECT rowid, NR FROM {T} ORDER BY DINDATA DESC, NR DESC LIMIT 20 OFFSET 100", {}, true},
        {"SELECT rowid FROM {T} WHERE DINDATA <= ?1", {std::string("2000-02-28")}, true},  // acts without a date: none
        {"SELECT CRT FROM {T} WHERE DINDATA > ?1 AND CRT % 7 = 0", {std::string("2000-01-01")}, true},  // most of it
        {"SELECT rowid, VOLUM, REST FROM {T} WHERE DINDATA >= ?1 AND DINDATA < ?2", {from, to}, false},
    };
    dbase::Database db(dir.path());
    auto compareAll = [&](const std::string& when) {
        SCOPED_TRACE(when);
        db.select("SELECT CRT FROM Acte WHERE CRT = -1");  // the index (re)built when it must be
        for (const auto& c : cases) {
            auto sql = [&](const std::string& table) {
                std::string s = c.sql;
                for (size_t at; (at = s.find("{T}")) != std::string::npos;) s.replace(at, 3, table);
                return s;
            };
            SCOPED_TRACE(sql("Acte"));
            const auto plain = db.select(sql("Simplu"), c.params);
            const auto before = tableBytesRead();
            const auto indexed = db.select(sql("Acte"), c.params);
            if (c.indexOnly) {
                EXPECT_LT(tableBytesRead() - before, std::uint64_t(kRecordLength)) << "a record read";  // the header only
            }
            EXPECT_EQ(showRows(indexed), showRows(plain));
            EXPECT_FALSE(plain.rows.empty());
        }
    };
    compareAll("as built, with deleted records");
    {
        // Written and read in one transaction, through the same plans: an act added, one
        // deleted, one moved into the period, one changed through an index-only WHERE.
        db.exec("BEGIN");
        for (const char* table : {"Acte", "Simplu"}) {
            std::string insert = kInsert;
            insert.replace(insert.find("Acte"), 4, table);
            std::vector<Value> added = actRow(5000);
            added[4] = std::string("2001-04-15");
            db.exec(insert, added);
            db.exec(std::string("DELETE FROM ") + table + " WHERE CRT = 1015");
            db.exec(std::string("UPDATE ") + table + " SET DINDATA = '2001-05-05', NR = 1 WHERE CRT = 1002");
            db.exec(std::string("UPDATE ") + table + " SET REST = 'z' || NR WHERE DINDATA >= ?1 AND DINDATA < ?2",
                    {from, to});
        }
        compareAll("inside the transaction");
        db.exec("ROLLBACK");
        compareAll("rolled back");
    }
    {
        // Another dBase writer, byte by byte, to both files: a date moved and an act
        // deleted. The index is rebuilt once, then answers alone again.
        for (const char* name : {"Acte.dbf", "Simplu.dbf"}) {
            std::string bytes = readBytes(dir / name);
            const size_t headerLength = le16(bytes, 8);
            bytes.replace(headerLength + 10 * kRecordLength + 29, 8, "20010420");
            bytes[headerLength + 11 * kRecordLength] = '*';
            writeBytes(dir / name, bytes);
        }
        compareAll("after another writer");
    }
}

// ------------------------------------------------------------ keeping in step

TEST_F(DiskIndexTest, IndexAgreesWithTheTableAfterEveryKindOfWrite) {
    fillRegister(dir.path(), 400);
    expectAgreement("built");
    {
        // Plain writes keep the index: none of them reads the table whole again.
        dbase::Database db(dir.path());
        const auto before = tableBytesRead();
        db.exec(kInsert, actRow(5000));
        db.exec("UPDATE Acte SET CRT = 99, CNUME = 'ZAHARIA' WHERE CRT = 1010");
        db.exec("UPDATE Acte SET REST = 'y' WHERE CRT = 1011");
        db.exec("DELETE FROM Acte WHERE CRT = 1012");
        db.exec("UPDATE Acte SET DINDATA = NULL, NR = 7 WHERE CRT = 1013");
        EXPECT_EQ(db.select("SELECT CRT FROM Acte WHERE CNUME LIKE 'ZAH%'").rows.size(), 1u);
        EXPECT_LT(tableBytesRead() - before, 40u * kRecordLength) << "a write or a lookup read the table whole";
    }
    expectAgreement("insert, update, delete");
    {
        // A process that declares no index keeps the one it finds in step.
        const int pid = startChild([&] {
            dbase::declareIndexes("Acte", {});
            dbase::Database db(dir.path());
            db.exec(kInsert, actRow(7777));
            return 0;
        });
        EXPECT_EQ(waitChild(pid), "");
        const auto before = tableBytesRead();
        dbase::Database db(dir.path());
        EXPECT_EQ(db.select("SELECT CRT FROM Acte WHERE CRT = 8777").rows.size(), 1u);
        EXPECT_LT(tableBytesRead() - before, 8u * kRecordLength) << "the index was rebuilt";
    }
    expectAgreement("written by a process without declarations");
    {
        // Inside one transaction, the writer's own reads see its writes through the index.
        dbase::Database db(dir.path());
        db.exec("BEGIN");
        db.exec(kInsert, actRow(6000));
        db.exec("UPDATE Acte SET CRT = 98 WHERE CRT = 1020");
        EXPECT_EQ(db.select("SELECT CRT FROM Acte WHERE CRT = 7000").rows.size(), 1u);
        EXPECT_EQ(db.select("SELECT CRT FROM Acte WHERE CRT = 98").rows.size(), 1u);
        EXPECT_EQ(db.select("SELECT CRT FROM Acte WHERE CRT = 1020").rows.size(), 0u);
        db.exec("COMMIT");
    }
    expectAgreement("transaction");
    {
        // A statement that fails part-way is rolled back.
        dbase::Database db(dir.path());
        std::vector<Value> bad = actRow(8001);
        bad[5] = std::string(40, 'Z');  // wider than CNUME
        EXPECT_THROW(db.exec("INSERT INTO Acte (VOLUM, CRT, NR, NRDET, DINDATA, CNUME, CPRENUME, REST) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8), (1, 9000, 1, '', NULL, 'A', 'B', ''), "
                             "(?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)",
                             [&] {
                                 std::vector<Value> p = actRow(8000);
                                 p.insert(p.end(), bad.begin(), bad.end());
                                 return p;
                             }()),
                     dbase::Error);
    }
    expectAgreement("rollback");
    {
        // The same failure inside BEGIN ... COMMIT takes back only that statement;
        // the statements before and after it are committed with the index.
        dbase::Database db(dir.path());
        db.exec("BEGIN");
        db.exec(kInsert, actRow(8100));
        EXPECT_THROW(db.exec("UPDATE Acte SET CNUME = CASE WHEN CRT = 1030 THEN ?1 ELSE 'ZORILA' END "
                             "WHERE CRT IN (1029, 1030)",
                             {Value(std::string(40, 'Z'))}),
                     dbase::Error);
        db.exec("DELETE FROM Acte WHERE CRT = 1031");
        db.exec("COMMIT");
        EXPECT_EQ(db.select("SELECT CRT FROM Acte WHERE CNUME LIKE 'ZORILA%'").rows.size(), 0u);
        EXPECT_EQ(db.select("SELECT CRT FROM Acte WHERE CRT = 9100").rows.size(), 1u);
        EXPECT_EQ(db.select("SELECT CRT FROM Acte WHERE CRT = 1031").rows.size(), 0u);
    }
    expectAgreement("statement taken back inside a transaction");
    dbase::packTable(dir / "Acte.dbf");
    expectAgreement("pack");
    dbase::addField(dir / "Acte.dbf", dbase::Char("NOU", 5));
    expectAgreement("field added");
    dbase::alterFieldDesc(dir / "Acte.dbf", "CNUME", {"", '\0', 40, -1});
    expectAgreement("field widened");
}

TEST_F(DiskIndexTest, LiveCountOfATransactionAndOfTablesWithoutAnIndex) {
    fillRegister(dir.path(), 500);  // 10 of them deleted
    fs::copy_file(dir / "Acte.dbf", dir / "Simplu.dbf");
    dbase::Database db(dir.path());
    auto live = [&](const char* table) {
        return show(db.scalar("SELECT dbf_live_count(?1)", {std::string(table)}));
    };
    EXPECT_EQ(live("Acte"), "490");
    EXPECT_EQ(live("simplu"), "490") << "a table without an index is counted by reading it";
    EXPECT_THROW(db.scalar("SELECT dbf_live_count('Lipsa')"), dbase::Error);
    {
        // A transaction counts its own writes, and its rollback takes them back.
        db.exec("BEGIN");
        db.exec(kInsert, actRow(900));
        db.exec(kInsert, actRow(901));
        db.exec("DELETE FROM Acte WHERE CRT IN (1001, 1007, 1002)");  // 1007 was deleted already
        db.exec("UPDATE Acte SET CNUME = 'X' WHERE CRT = 1003");
        EXPECT_EQ(live("Acte"), "490");
        db.exec(kInsert, actRow(902));
        EXPECT_EQ(live("Acte"), "491");
        db.exec("ROLLBACK");
        EXPECT_EQ(live("Acte"), "490");
    }
    // COUNT(*) does not take the index's word; DELETE without WHERE takes every row.
    EXPECT_EQ(db.exec("DELETE FROM Acte"), 490);
    EXPECT_EQ(show(db.scalar("SELECT COUNT(*) FROM Acte")), "0");
    EXPECT_EQ(live("Acte"), "0");
    db.exec(kInsert, actRow(903));
    EXPECT_EQ(show(db.scalar("SELECT COUNT(*) FROM Acte")), "1");
    EXPECT_EQ(live("Acte"), "1");
}

TEST_F(DiskIndexTest, TableChangedByAnotherProgramMakesTheIndexRebuilt) {
    fillRegister(dir.path(), 300);
    expectAgreement("built");
    // Another dBase writer: changes one act's CRT in place and appends an act,
    // byte by byte, without knowing of the index.
    std::string bytes = readBytes(dir / "Acte.dbf");
    const uint32_t count = le32(bytes, 4);
    const size_t headerLength = le16(bytes, 8);
    const size_t crtAt = 1 + 10;
    bytes.replace(headerLength + 3 * kRecordLength + crtAt, 10, "      4242");
    std::string rec = bytes.substr(headerLength, kRecordLength);
    rec.replace(crtAt, 10, "      4343");
    bytes.resize(headerLength + size_t(count) * kRecordLength);
    bytes += rec;
    bytes += '\x1A';
    put32(bytes, 4, count + 1);
    writeBytes(dir / "Acte.dbf", bytes);

    dbase::Database db(dir.path());
    EXPECT_EQ(db.select("SELECT CRT FROM Acte WHERE CRT = 4242").rows.size(), 1u);
    EXPECT_EQ(db.select("SELECT CRT FROM Acte WHERE CRT = 4343").rows.size(), 1u);
    EXPECT_EQ(db.select("SELECT CRT FROM Acte WHERE CRT = 1003").rows.size(), 0u);
    expectAgreement("after the foreign writer");
}

// A pack or a field change reads the table once and builds its indexes from the
// records it writes: the next lookups find them ready and read no table.
TEST_F(DiskIndexTest, ARewriteReadsTheTableOnceAndLeavesItsIndexesReady) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> run;
    };
    const Case cases[] = {
        {"pack", [](const fs::path& f) { dbase::packTable(f); }},
        {"field added", [](const fs::path& f) { dbase::addField(f, dbase::Char("OBS", 10)); }},
        {"field widened", [](const fs::path& f) { dbase::alterFieldDesc(f, "CNUME", {"", '\0', 40, -1}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* f : {"Acte.dbf", "Acte.orx"}) fs::remove(dir / f);
        fillRegister(dir.path(), 3000);
        dbase::Database db(dir.path());
        const auto size = fs::file_size(dir / "Acte.dbf");
        auto before = tableBytesRead();
        c.run(dir / "Acte.dbf");
        EXPECT_LT(tableBytesRead() - before, size + size / 2) << "the table was read more than once";
        ASSERT_TRUE(fs::exists(dir / "Acte.orx"));

        before = tableBytesRead();
        EXPECT_EQ(showRows(db.select("SELECT CRT FROM Acte WHERE CRT = 1005")), std::vector<std::string>{"1005"});
        EXPECT_EQ(db.select("SELECT CRT FROM Acte ORDER BY DINDATA DESC, NR DESC LIMIT 5").rows.size(), 5u);
        EXPECT_EQ(show(db.scalar("SELECT dbf_max('Acte', 'CRT')")), "3999");
        EXPECT_EQ(show(db.scalar("SELECT dbf_live_count('Acte')")), "2940");
        EXPECT_LT(tableBytesRead() - before, 64u * 1024) << "a lookup read the table";
        expectAgreement(c.what);
    }
}

// Another writer that edits records in place and puts the modification time back
// (a repair tool, an older program on the share, a share that keeps coarse times):
// the size, the record count and the time are as the index knows them, and still
// no query may take the index's word for the changed records.
TEST_F(DiskIndexTest, ForeignEditThatPutsTheTimeBackMakesTheIndexRebuilt) {
    struct Case {
        const char* how;
        bool wholeFile;  // false: the changed bytes written in place
    };
    for (const Case c : {Case{"patched in place", false}, Case{"rewritten whole on the same inode", true}}) {
        SCOPED_TRACE(c.how);
        for (const char* f : {"Acte.dbf", "Acte.orx", "Simplu.dbf"}) fs::remove(dir / f);
        fillRegister(dir.path(), 300);
        expectAgreement("built");
        const fs::path file = dir / "Acte.dbf";
        struct stat before{};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);

        const std::string original = readBytes(file);
        std::string bytes = original;
        const size_t headerLength = le16(bytes, 8);
        const auto at = [&](int record, size_t offset) { return headerLength + size_t(record) * kRecordLength + offset; };
        constexpr size_t kCrt = 1 + 10, kDate = 1 + 10 + 10 + 6 + 2, kName = kDate + 8;
        bytes.replace(at(3, kCrt), 10, "      4242");            // act 1003 gets another CRT
        bytes.replace(at(4, kName), 7, "ZZTOPAN");                 // act 1004 another surname
        bytes.replace(at(6, kDate), 8, "19000101");                // act 1006 the earliest date
        ASSERT_EQ(bytes[at(7, 0)], '*');
        bytes[at(7, 0)] = ' ';                                     // act 1007 undeleted
        if (c.wholeFile) {
            writeBytes(file, bytes);
        } else {
            const int fd = ::open(file.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            for (size_t i = 0; i < bytes.size(); ++i) {
                if (bytes[i] != original[i]) {
                    ASSERT_EQ(::pwrite(fd, &bytes[i], 1, off_t(i)), 1);
                }
            }
            ::close(fd);
        }
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        struct stat after{};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        ASSERT_EQ(after.st_ino, before.st_ino);
        ASSERT_EQ(after.st_size, before.st_size);
        ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);

        // The same bytes under a name without indexes give the right answers.
        fs::copy_file(file, dir / "Simplu.dbf");
        dbase::Database db(dir.path());
        const char* const queries[] = {
            "SELECT CRT FROM {} WHERE CRT = 4242",
            "SELECT CRT FROM {} WHERE CRT = 1003",
            "SELECT CRT, CNUME FROM {} WHERE CRT = 1007",
            "SELECT CRT FROM {} WHERE CNUME LIKE 'ZZ%'",
            "SELECT CRT FROM {} WHERE CNUME LIKE 'POPA%' AND CPRENUME LIKE 'I%'",
            "SELECT CRT, DINDATA FROM {} ORDER BY DINDATA, NR LIMIT 6",
            "SELECT CRT FROM {} WHERE DINDATA <= '1900-12-31'",
            "SELECT dbf_live_count('{}')",
            "SELECT dbf_max('{}', 'CRT')",
        };
        for (const char* q : queries) {
            const auto on = [&](const char* table) {
                std::string sql = q;
                sql.replace(sql.find("{}"), 2, table);
                return showRows(db.select(sql));
            };
            EXPECT_EQ(on("Acte"), on("Simplu")) << q;
        }
        EXPECT_EQ(showRows(db.select("SELECT CRT FROM Acte WHERE CRT = 4242")), std::vector<std::string>{"4242"});
        EXPECT_EQ(showRows(db.select("SELECT CRT FROM Acte WHERE CRT = 1007")), std::vector<std::string>{"1007"});
        expectAgreement("after the foreign writer");
    }
}

// ------------------------------------------------------------ processes

TEST_F(DiskIndexTest, WriterKilledAtRandomPointsLeavesTableAndIndexAgreeing) {
    fillRegister(dir.path(), 200);
    expectAgreement("built");
    std::mt19937 random(12345);
    for (int round = 0; round < 6; ++round) {
        const int base = 10000 + round * 100000;
        const int pid = startChild([&] {
            dbase::Database db(dir.path());
            for (int i = 0;; ++i) {
                db.exec(kInsert, actRow(base + i));
                db.exec("UPDATE Acte SET CNUME = 'KILL' WHERE CRT = ?1", {std::int64_t(1000 + base + i / 2)});
                if (i % 5 == 0) db.exec("DELETE FROM Acte WHERE CRT = ?1", {std::int64_t(1000 + base + i - 3)});
            }
            return 0;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 120));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        expectAgreement("round " + std::to_string(round));
        if (HasFailure()) break;
    }
}

TEST_F(DiskIndexTest, ReaderInAnotherProcessFindsEveryCommittedAct) {
    fillRegister(dir.path(), 2000);
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    constexpr int kActs = 150;
    const int writer = startChild([&] {
        ::close(pipefd[0]);
        dbase::Database db(dir.path());
        for (int i = 0; i < kActs; ++i) {
            db.exec(kInsert, actRow(20000 + i));
            const std::int64_t crt = 21000 + i;
            if (::write(pipefd[1], &crt, sizeof crt) != sizeof crt) return 1;
        }
        return 0;
    });
    ::close(pipefd[1]);
    dbase::Database db(dir.path());
    std::int64_t crt = 0;
    int seen = 0;
    const auto before = tableBytesRead();
    while (::read(pipefd[0], &crt, sizeof crt) == sizeof crt) {
        ++seen;
        EXPECT_EQ(db.select("SELECT CRT FROM Acte WHERE CRT = ?1", {crt}).rows.size(), 1u) << "act " << crt;
        const auto last = db.select("SELECT CRT FROM Acte ORDER BY DINDATA DESC, NR DESC LIMIT 1");
        EXPECT_EQ(last.rows.size(), 1u);
    }
    ::close(pipefd[0]);
    EXPECT_EQ(waitChild(writer), "");
    EXPECT_EQ(seen, kActs);
    // Every append elsewhere left the index usable here: a few records per lookup.
    EXPECT_LT(tableBytesRead() - before, std::uint64_t(seen) * 8 * kRecordLength);
    expectAgreement("after both");
}

}  // namespace
