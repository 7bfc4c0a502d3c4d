// Names searched whatever their diacritics and case: the folded form, the beginning
// of a folded name through the folded index and without it, and the index kept in
// step by the writes of a transaction.
#include "dbase/engine_support.h"

#include "dbase/dbase.h"
#include "dbase/disk_index.h"
#include "dbase/sql.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace enginetest;
using dbase::IndexSpec;
using dbase::Value;

TEST(Folding, FoldedFormOfNames) {
    TempDir dir;
    dbase::Database db(dir.path());
    const std::pair<const char*, const char*> cases[] = {
        {"Ştefănescu", "STEFANESCU"},          // ş with cedilla (U+015F)
        {"ȘTEFĂNESCU", "STEFANESCU"},          // Ș with comma below (U+0218)
        {"ŞTEFĂNESCU", "STEFANESCU"},          // Ş with cedilla (U+015E)
        {"șerban", "SERBAN"},                   // ș with comma below (U+0219)
        {"ţăranu", "TARANU"},                   // ţ with cedilla (U+0163)
        {"ȚĂRANU", "TARANU"},                   // Ț with comma below (U+021A)
        {"Ţuțu", "TUTU"},                       // Ţ (U+0162), ț (U+021B)
        {"Câmpeanu", "CAMPEANU"},               // â
        {"ÎNCEU", "INCEU"},                     // Î
        {"Mânăstirea Îngerilor", "MANASTIREA INGERILOR"},
        {"Müller-Łukasz", "MULLER-LUKASZ"},     // other Latin letters to their base
        {"Groß Dvořák Ødegård", "GROSS DVORAK ODEGARD"},
        {"pop%_ 12.", "POP%_ 12."},             // signs and digits stay
        {"", ""},
    };
    for (const auto& [name, folded] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(show(db.scalar("SELECT fold(?1)", {std::string(name)})), show(Value(std::string(folded))));
    }
    EXPECT_EQ(show(db.scalar("SELECT fold(NULL)")), show(Value{}));
    EXPECT_EQ(show(db.scalar("SELECT fold_prefix(NULL, 'A')")), show(Value{}));
    EXPECT_EQ(show(db.scalar("SELECT fold_prefix('A', NULL)")), show(Value{}));
}

// A register of names: the same names written in every way the office meets them,
// and a long tail of other acts, so that reading the table whole shows in the bytes read.
const std::vector<dbase::FieldDef> kFields = {dbase::Decimal("CRT", 10), dbase::Char("CNUME", 32),
                                              dbase::Char("CPRENUME", 32), dbase::Char("REST", 250)};
constexpr int kRecordLength = 1 + 10 + 32 + 32 + 250;

struct Person {
    int crt;
    const char* name;
    const char* firstName;
};
const Person kPeople[] = {
    {1, "ŞTEFĂNESCU", "ION"},    {2, "ȘTEFĂNESCU", "IOANA"}, {3, "STEFANESCU", "Ţicu"},
    {4, "Ştefănescu", "ion"},    {5, "ŞTEFAN", "ȚĂRANU"},    {6, "ÎNCEU", "IOANA"},
    {7, "CÂMPEANU", "MARIA"},    {8, "CAMPEANU", "Măria"},   {9, "ŢEPEŞ", "VLAD"},
    {10, "TEPES", "VLAD"},       {11, "POP%A", "ION"},       {12, "POPA", "ION"},
    {13, "", ""},                {14, "INCEU", "ANA"},
};
constexpr int kOthers = 3000;  // acts of other names, CRT from 100

class FoldedSearch : public ::testing::Test {
protected:
    void SetUp() override {
        // The folded index alone serves the exact beginnings (LIKE) as well.
        dbase::declareIndexes("Acte", {{IndexSpec::Equal, {"CRT"}}, {IndexSpec::Folded, {"CNUME", "CPRENUME"}}});
        dbase::createTable(dir / "Acte.dbf", kFields);
        dbase::Database db(dir.path());
        db.exec("BEGIN");
        for (const auto& p : kPeople)
            db.exec("INSERT INTO Acte (CRT, CNUME, CPRENUME, REST) VALUES (?1, ?2, ?3, 'x')",
                    {std::int64_t(p.crt), std::string(p.name), std::string(p.firstName)});
        for (int i = 0; i < kOthers; ++i)
            db.exec("INSERT INTO Acte (CRT, CNUME, CPRENUME, REST) VALUES (?1, ?2, 'GHEORGHE', 'x')",
                    {std::int64_t(100 + i), std::string(i % 2 ? "ANGHEL" : "Ănghel")});
        db.exec("COMMIT");
        // The same file under a name without declared indexes: SQLite's own answer.
        fs::copy_file(dir / "Acte.dbf", dir / "Simplu.dbf");
    }
    void TearDown() override { dbase::declareIndexes("Acte", {}); }

    static std::set<std::int64_t> crts(const dbase::Rows& rows) {
        std::set<std::int64_t> out;
        for (const auto& r : rows.rows) out.insert(std::get<std::int64_t>(r[0]));
        return out;
    }

    TempDir dir;
};

TEST_F(FoldedSearch, CriteriaFindTheNamesWhateverTheirDiacriticsWithAndWithoutTheIndex) {
    dbase::Database db(dir.path());
    struct Case {
        const char* name;
        const char* firstName;  // null: no first-name criterion
        std::set<std::int64_t> found;
    };
    const Case cases[] = {
        {"STEFANESCU", nullptr, {1, 2, 3, 4}},
        {"ştefănescu", nullptr, {1, 2, 3, 4}},
        {"ȘTEF", nullptr, {1, 2, 3, 4, 5}},
        {"ŞTEFAN", nullptr, {1, 2, 3, 4, 5}},
        {"STEFANESCUL", nullptr, {}},
        {"STEFANESCU", "IOA", {2}},
        {"STEFANESCU", "ţi", {3}},
        {"STEFANESCU", "ION", {1, 4}},
        {"STEFAN", "TARANU", {5}},
        {"CAMPEANU", nullptr, {7, 8}},
        {"câmp", "MARIA", {7, 8}},
        {"INCEU", nullptr, {6, 14}},
        {"Î", nullptr, {6, 14}},
        {"ȚEPEȘ", "vlad", {9, 10}},
        {"TEPES", nullptr, {9, 10}},
        {"POP", nullptr, {11, 12}},
        {"POP%", nullptr, {11}},  // a typed % is itself, not any ending
        {"POP_", nullptr, {}},
        {"TEPES ", nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + (c.firstName ? c.firstName : "-"));
        std::string where = "fold_prefix(CNUME, ?1)";
        std::vector<Value> params = {std::string(c.name)};
        if (c.firstName) {
            where += " AND fold_prefix(CPRENUME, ?2)";
            params.push_back(std::string(c.firstName));
        }
        const auto before = dbase::ioCounts().tableRead;
        const auto indexed = db.select("SELECT CRT FROM Acte WHERE " + where, params);
        const auto read = dbase::ioCounts().tableRead - before;
        EXPECT_EQ(crts(indexed), c.found);
        EXPECT_EQ(crts(db.select("SELECT CRT FROM Simplu WHERE " + where, params)), c.found) << "without the index";
        // The index answered: the records of the names found and their look-alikes, not the table.
        EXPECT_LE(read, 8u * kRecordLength + 4096) << "the folded search read the table whole";
    }
    // Whatever the planner is given, the same answers as SQLite's own over the whole table.
    const std::pair<const char*, std::vector<Value>> others[] = {
        {"SELECT CRT FROM {T} WHERE fold_prefix(CNUME, ?1) ORDER BY CRT", {std::string("")}},
        {"SELECT CRT FROM {T} WHERE fold_prefix(CNUME, ?1)", {Value{}}},
        {"SELECT CRT FROM {T} WHERE fold_prefix(CPRENUME, ?1) ORDER BY CRT", {std::string("ioa")}},
        {"SELECT CRT FROM {T} WHERE fold_prefix(CNUME, ?1) AND CNUME LIKE ?2", {std::string("ste"), std::string("Ş%")}},
        {"SELECT CRT FROM {T} WHERE fold_prefix(CNUME, ?1) OR CRT = 12 ORDER BY CRT", {std::string("ţep")}},
        {"SELECT CRT FROM {T} WHERE fold_prefix(CRT, ?1) ORDER BY CRT", {std::string("10")}},
        {"SELECT a.CRT FROM {T} a JOIN {T} b ON fold_prefix(b.CNUME, a.CNUME) AND b.CRT = 3 ORDER BY a.CRT", {}},
        {"SELECT count(*) FROM {T} WHERE NOT fold_prefix(CNUME, ?1)", {std::string("ANGHEL")}},
        // Exact beginnings (capitals apart from small letters, ş apart from s).
        {"SELECT CRT FROM {T} WHERE CNUME LIKE ?1 ORDER BY CRT", {std::string("ŞTEF%")}},
        {"SELECT CRT FROM {T} WHERE CNUME LIKE ?1 ORDER BY CRT", {std::string("Ştef%")}},
        {"SELECT CRT FROM {T} WHERE CNUME LIKE ?1 AND CPRENUME LIKE ?2 ORDER BY CRT",
         {std::string("ŞTEF%"), std::string("ION%")}},
        {"SELECT CRT FROM {T} WHERE CNUME LIKE ?1 AND fold_prefix(CPRENUME, ?2) ORDER BY CRT",
         {std::string("STEF%"), std::string("ţ")}},
        {"SELECT CRT FROM {T} WHERE CNUME LIKE ?1 ORDER BY CRT", {std::string("P_P%A")}},
        {"SELECT CRT FROM {T} WHERE CNUME LIKE ?1 ORDER BY CRT", {std::string("CÂMP%")}},
        {"SELECT CRT FROM {T} WHERE CPRENUME LIKE ?1 ORDER BY CRT", {std::string("ȚĂR%")}},
        {"SELECT count(*) FROM {T} WHERE CNUME LIKE ?1", {std::string("%")}},
        {"SELECT count(*) FROM {T} WHERE CNUME LIKE ?1", {Value{}}},
    };
    for (const auto& [sql, params] : others) {
        auto on = [&](const std::string& table) {
            std::string s = sql;
            for (size_t at; (at = s.find("{T}")) != std::string::npos;) s.replace(at, 3, table);
            return s;
        };
        SCOPED_TRACE(on("Acte"));
        EXPECT_EQ(showRows(db.select(on("Acte"), params)), showRows(db.select(on("Simplu"), params)));
    }
    EXPECT_FALSE(fs::exists(dir / "Simplu.orx"));
}

TEST_F(FoldedSearch, WritesOfATransactionKeepTheFoldedIndexInStep) {
    dbase::Database db(dir.path());
    auto found = [&](const char* name) {
        return crts(db.select("SELECT CRT FROM Acte WHERE fold_prefix(CNUME, ?1)", {std::string(name)}));
    };
    db.exec("BEGIN");
    db.exec("UPDATE Acte SET CNUME = 'ŢUŢUIANU' WHERE CRT = 8");
    db.exec("INSERT INTO Acte (CRT, CNUME, CPRENUME) VALUES (20, 'Tuțuianu', 'DAN')");
    db.exec("DELETE FROM Acte WHERE CRT = 7");
    // The transaction's own reads see its writes through the index.
    EXPECT_EQ(found("TUTUIANU"), (std::set<std::int64_t>{8, 20}));
    EXPECT_EQ(found("CAMPEANU"), (std::set<std::int64_t>{}));
    db.exec("ROLLBACK");
    EXPECT_EQ(found("TUTUIANU"), (std::set<std::int64_t>{}));
    EXPECT_EQ(found("CAMPEANU"), (std::set<std::int64_t>{7, 8}));

    db.exec("UPDATE Acte SET CNUME = 'ŢUŢUIANU' WHERE CRT = 8");
    db.exec("DELETE FROM Acte WHERE CRT = 7");
    EXPECT_EQ(found("tutu"), (std::set<std::int64_t>{8}));
    EXPECT_EQ(found("CAMPEANU"), (std::set<std::int64_t>{}));
    {
        // The index on disk is the one the writes kept, trusted as it is.
        dbase::DbfFile table(dir / "Acte.dbf");
        table.lockShared();
        auto ix = dbase::DiskIndex::forTable(table);
        ASSERT_TRUE(ix);
        EXPECT_TRUE(ix->trusted(table));
        table.unlockShared();
    }
    fs::copy_file(dir / "Acte.dbf", dir / "Copie.dbf");
    dbase::Database fresh(dir.path());
    for (const char* name : {"TUTU", "STEF", "CAMP", "ANGHEL"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(showRows(fresh.select("SELECT CRT FROM Acte WHERE fold_prefix(CNUME, ?1) ORDER BY CRT",
                                        {std::string(name)})),
                  showRows(fresh.select("SELECT CRT FROM Copie WHERE fold_prefix(CNUME, ?1) ORDER BY CRT",
                                        {std::string(name)})));
    }
}

}  // namespace
