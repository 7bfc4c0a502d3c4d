// The SQL the registers rely on, over dBase tables: Romanian case and order,
// case-sensitive LIKE, NULL dates, joins, unions, sub-selects and bound values.
#include "test_support.h"

using namespace dbase;
using namespace testing_support;

namespace {

// A small register: acts, their certificates and a second table for unions.
class Register : public ::testing::Test {
protected:
    void SetUp() override {
        createTable(dir / "Acte.dbf", {Decimal("CRT", 10), Decimal("NR", 6), Char("NUME", 32), Date("DINDATA")});
        createTable(dir / "Cert.dbf", {Decimal("CRT", 10), Char("SERIA", 5), Decimal("NUMAR", 10)});
        createTable(dir / "Vechi.dbf", {Decimal("CRT", 10), Decimal("NR", 6), Char("NUME", 32), Date("DINDATA")});
        db = std::make_unique<Database>(dir.path());
        const std::vector<std::vector<Value>> acts = {
            {I(1), I(10), S("Ţepeş"), S("2020-03-01")}, {I(2), I(11), S("Ana"), N},
            {I(3), I(12), S("ROMAN"), S("2020-01-15")}, {I(4), I(13), S("romania"), S("2019-12-31")},
            {I(5), I(14), S("ANA"), S("2020-03-01")},
        };
        for (const auto& a : acts) db->exec("INSERT INTO Acte (CRT, NR, NUME, DINDATA) VALUES (?1, ?2, ?3, ?4)", a);
        db->exec("INSERT INTO Cert (CRT, SERIA, NUMAR) VALUES (1, 'N', 100), (1, 'N', 101), (3, 'A', 7)");
        db->exec("INSERT INTO Vechi (CRT, NR, NUME, DINDATA) VALUES (20, 1, 'Bălan', '1990-05-05')");
    }

    std::vector<Value> column(const std::string& sql, const std::vector<Value>& params = {}) {
        std::vector<Value> out;
        for (auto& r : db->select(sql, params).rows) out.push_back(r.at(0));
        return out;
    }

    TempDir dir;
    std::unique_ptr<Database> db;
};

}  // namespace

TEST_F(Register, QueriesGiveTheOldEngineResults) {
    struct Case {
        const char* sql;
        std::vector<Value> params;
        std::vector<Value> expected;
    };
    const std::vector<Case> cases = {
        // LIKE tells capitals from small letters.
        {"SELECT NUME FROM Acte WHERE NUME LIKE ?1 ORDER BY CRT", {S("ROM%")}, {S("ROMAN")}},
        {"SELECT NUME FROM Acte WHERE NUME LIKE ?1 ORDER BY CRT", {S("rom%")}, {S("romania")}},
        {"SELECT NUME FROM Acte WHERE NUME LIKE ?1 AND NR > 0", {S("Ţ_p%")}, {S("Ţepeş")}},
        {"SELECT COUNT(*) FROM Acte WHERE NUME LIKE ?1", {S("ROMANIA PREA LUNG PENTRU CAMPUL DE 32 %")}, {I(0)}},
        // UPPER and LOWER know the Romanian letters.
        {"SELECT UPPER(?1)", {S("ăâîşţșț ion")}, {S("ĂÂÎŞŢȘȚ ION")}},
        {"SELECT LOWER(?1)", {S("ĂÂÎŞŢ ION")}, {S("ăâîşţ ion")}},
        {"SELECT CRT FROM Acte WHERE UPPER(NUME) = ?1", {S("ŢEPEŞ")}, {I(1)}},
        // Empty dates are NULL and compare as such.
        {"SELECT CRT FROM Acte WHERE DINDATA IS NULL", {}, {I(2)}},
        {"SELECT COUNT(*) FROM Acte WHERE DINDATA < ?1", {S("2020-02-01")}, {I(2)}},
        {"SELECT MAX(DINDATA) FROM Acte", {}, {S("2020-03-01")}},
        // MAX over nothing is NULL.
        {"SELECT MAX(CRT) FROM Acte WHERE NR > ?1", {I(1000)}, {N}},
        // Different texts never compare equal, so DISTINCT keeps both spellings.
        {"SELECT COUNT(DISTINCT NUME) FROM Acte WHERE UPPER(NUME) = 'ANA'", {}, {I(2)}},
        {"SELECT COUNT(*) FROM Acte WHERE NUME = 'ANA'", {}, {I(1)}},
        // Texts joined, cut and cast.
        {"SELECT NUME || ' ' || CAST(NR AS TEXT) FROM Acte WHERE CRT = 3", {}, {S("ROMAN 12")}},
        {"SELECT SUBSTR(NUME, 2, 3) FROM Acte WHERE CRT = 1", {}, {S("epe")}},
        {"SELECT CAST(NR AS REAL) / 4 FROM Acte WHERE CRT = 3", {}, {R(3.0)}},
        // GROUP BY with COUNT, LEFT OUTER JOIN with aliases.
        {"SELECT A.CRT || ':' || COUNT(B.CRT) FROM Acte A LEFT OUTER JOIN Cert B ON A.CRT = B.CRT "
         "GROUP BY A.CRT ORDER BY A.CRT",
         {},
         {S("1:2"), S("2:0"), S("3:1"), S("4:0"), S("5:0")}},
        // NOT ... IN with a sub-select.
        {"SELECT CRT FROM Acte WHERE CRT NOT IN (SELECT CRT FROM Cert) ORDER BY CRT", {}, {I(2), I(4), I(5)}},
        // Current and old tables read together.
        {"SELECT NUME FROM Acte WHERE CRT = 3 UNION SELECT NUME FROM Vechi ORDER BY 1", {}, {S("Bălan"), S("ROMAN")}},
        // A bound value stays a value, whatever it holds.
        {"SELECT COUNT(*) FROM Acte WHERE NUME = ?1", {S("x' OR '1'='1")}, {I(0)}},
        // A number given as text finds the act by its identifier.
        {"SELECT NR FROM Acte WHERE CRT = ?1", {S("4")}, {I(13)}},
    };
    for (const auto& c : cases) EXPECT_EQ(column(c.sql, c.params), c.expected) << c.sql;
}

TEST_F(Register, RomanianAlphabeticalOrder) {
    createTable(dir / "Nume.dbf", {Char("NUME", 20)});
    db->refresh();
    const std::vector<std::string> shuffled = {"Zaharia", "Ţepeş", "Tudor", "Şerban", "Sandu", "Îon", "Ion",
                                               "Ilie",    "Bălan", "Barbu", "Âr",     "Ăsta",  "Ana", "ana",
                                               "Ştefan", "Ștefan", "Sârbu", "Müller", "Muller", "Mut"};
    for (const auto& n : shuffled) db->exec("INSERT INTO Nume (NUME) VALUES (?1)", {S(n)});
    std::vector<Value> expected;
    for (const char* n : {"ana", "Ana", "Ăsta", "Âr", "Barbu", "Bălan", "Ilie", "Ion", "Îon", "Muller", "Müller", "Mut",
                          "Sandu", "Sârbu", "Şerban", "Ştefan", "Tudor", "Ţepeş", "Zaharia"})
        expected.push_back(S(n));
    // "Ștefan" is stored with the cedilla, so both spellings are the same act name.
    expected.insert(expected.begin() + 16, S("Ştefan"));
    EXPECT_EQ(column("SELECT NUME FROM Nume ORDER BY NUME"), expected);
}

TEST_F(Register, CorrelatedUpdateAndDelete) {
    createTable(dir / "UpTmp.dbf", {Decimal("CRT", 10), Decimal("NR", 6), Char("NRDET", 2), Date("DINDATA")});
    db->refresh();
    db->exec("INSERT INTO UpTmp (CRT, NR, DINDATA) VALUES (0, 11, NULL), (0, 12, '2020-01-15'), (0, 99, '2020-01-01')");
    const auto changed = db->exec(
        "UPDATE UpTmp SET CRT = (SELECT MAX(B.CRT) FROM Acte B WHERE B.NR = UpTmp.NR) "
        "WHERE EXISTS (SELECT 1 FROM Acte B WHERE B.NR = UpTmp.NR)");
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(column("SELECT CRT FROM UpTmp ORDER BY NR"), (std::vector<Value>{I(2), I(3), I(0)}));

    EXPECT_EQ(db->exec("DELETE FROM Acte WHERE DINDATA < ?1", {S("2020-01-01")}), 1);
    EXPECT_EQ(column("SELECT CRT FROM Acte ORDER BY CRT"), (std::vector<Value>{I(1), I(2), I(3), I(5)}));
    // The deleted act stays in the file until the table is packed.
    packTable(dir / "Acte.dbf");
    EXPECT_EQ(column("SELECT rowid FROM Acte ORDER BY CRT"), (std::vector<Value>{I(1), I(2), I(3), I(4)}));
}

TEST_F(Register, IdentifierLookupsFollowEveryWriter) {
    // The index on CRT is built at the first lookup, then kept up to date with this
    // connection's writes and rebuilt after another connection's.
    EXPECT_EQ(column("SELECT NUMAR FROM Cert WHERE CRT = ?1 ORDER BY NUMAR", {I(1)}), (std::vector<Value>{I(100), I(101)}));
    db->exec("INSERT INTO Cert (CRT, SERIA, NUMAR) VALUES (1, 'N', 102)");
    db->exec("UPDATE Cert SET CRT = 1 WHERE NUMAR = 7");
    db->exec("DELETE FROM Cert WHERE NUMAR = 100");
    EXPECT_EQ(column("SELECT NUMAR FROM Cert WHERE CRT = ?1 ORDER BY NUMAR", {I(1)}),
              (std::vector<Value>{I(7), I(101), I(102)}));
    {
        Database other(dir.path());
        other.exec("INSERT INTO Cert (CRT, SERIA, NUMAR) VALUES (1, 'X', 200)");
    }
    EXPECT_EQ(column("SELECT NUMAR FROM Cert WHERE CRT = ?1 ORDER BY NUMAR", {I(1)}),
              (std::vector<Value>{I(7), I(101), I(102), I(200)}));
    EXPECT_EQ(column("SELECT NUMAR FROM Cert WHERE CRT IN (3, 1) AND SERIA = 'X'"), (std::vector<Value>{I(200)}));
}

TEST_F(Register, TablesOfTheFolderAndAttachedWorkTables) {
    // A table created after the connection opened is found by its name.
    createTable(dir / "CDEC.dbf", {Decimal("CRT", 10)});
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM CDEC"), I(0));
    // Work tables elsewhere are presented under the name the caller gives.
    TempDir temp;
    createTable(temp / "MentN3.dbf", {Decimal("CRT", 10), Char("T", 4)});
    db->attach("Lucru", temp / "MentN3.dbf");
    db->exec("INSERT INTO Lucru (CRT, T) SELECT CRT, 'x' FROM Acte WHERE CRT < 3");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Lucru"), I(2));
    db->detach("Lucru");
    EXPECT_THROW(db->scalar("SELECT COUNT(*) FROM Lucru"), Error);
    // A name that is not a plain identifier is refused.
    EXPECT_THROW(db->attach("x\"; DROP TABLE Acte; --", temp / "MentN3.dbf"), Error);
}

TEST_F(Register, LayoutChangesAreSeenByOpenConnections) {
    addField(dir / "Acte.dbf", Char("PRIMARIA", 32));
    db->exec("UPDATE Acte SET PRIMARIA = ?1 WHERE CRT = 1", {S("Arad")});
    EXPECT_EQ(db->scalar("SELECT PRIMARIA FROM Acte WHERE CRT = 1"), S("Arad"));
    dropField(dir / "Acte.dbf", "PRIMARIA");
    EXPECT_THROW(db->select("SELECT PRIMARIA FROM Acte"), Error);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Acte"), I(5));
}

// A field added while the connection was open, seen by refresh(), then written by a
// statement prepared beforehand in a transaction: the table's write is begun as
// every other's, and the transaction keeps it.
TEST_F(Register, LayoutChangeSeenByRefreshIsWrittenInATransaction) {
    Statement insert = db->prepare("INSERT INTO Acte (CRT, NR, NUME) VALUES (?1, ?2, ?3)");
    addField(dir / "Acte.dbf", Char("PRIMARIA", 32));
    db->refresh();
    Transaction tx(*db);
    insert.bindAll({I(6), I(15), S("Nou")});
    insert.next();
    db->exec("UPDATE Acte SET PRIMARIA = ?1 WHERE CRT = 6", {S("Arad")});
    tx.commit();
    Database fresh(dir.path());
    EXPECT_EQ(fresh.scalar("SELECT PRIMARIA FROM Acte WHERE CRT = 6"), S("Arad"));
}
