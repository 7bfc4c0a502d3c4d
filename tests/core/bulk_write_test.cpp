// Many rows written through the program's shared connection right after the
// tables are created and revised, as a freshly installed office's first import
// does: statements prepared once and run again with new values, in one
// transaction, and still held when the shared connection is closed (the data
// folder changing under them).
#include "core/revision.h"
#include "core/services.h"
#include "core/tables.h"
#include "core/workspace.h"
#include "dbase/sql.h"
#include "dbase/test_support.h"
#include "qt_app_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvelin;
using dbase::Value;

namespace {

// Creates a workspace's tables, revises them, and then writes 600 rows each into Transcrieri,
// Rectificari and Casatorie, with dependent rows in Arhiva and RectifDet. Each insert is prepared
// once on db() and bound again for every row inside one BEGIN/COMMIT. The workspace is then set up
// again while those statements are still in scope, so they are destroyed after the connection that
// prepared them was closed. Row counts and an UPDATE made afterwards check that every write landed
// and that the new connection can still write the tables. Values come from a fixed scramble of the
// row index, so every run writes the same data.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Appends k modulo 997 to the stem, so texts stay short and repeat across rows: k = 1000 with stem
// "P" gives "P3".
std::string Word(std::uint64_t k, const char* stem) { return stem + std::to_string(k % 997); }

dbase::Statement Insert(const char* table, const char* columns, int n) {
    std::string marks;
    // Builds numbered placeholders. For n = 3, marks is "?1, ?2, ?3". n must equal the number of
    // names in columns, because each placeholder pairs with one column in order.
    for (int i = 1; i <= n; ++i) marks += (i > 1 ? ", ?" : "?") + std::to_string(i);
    // The statement is prepared on whatever shared connection db() has open at this moment, and it
    // stays tied to that connection.
    return db().prepare(std::string("INSERT INTO ") + table + " (" + columns + ") VALUES (" + marks + ")");
}

class BulkWriteTest : public ::testing::Test {
protected:
    // Creates the Qt application once for the suite, before any test's SetUp runs.
    static void SetUpTestSuite() { EnsureQtApplication(); }
    void SetUp() override {
        // Each test gets a fresh workspace named Orvelin inside its own temporary directory.
        setupWorkspace(fromPath(tmp_ / "Orvelin"));
        DeclareTableIndexes();
    }
    // Closes the shared connection, so the next test starts without one open.
    void TearDown() override { closeDatabase(); }
    testing_support::TempDir tmp_;
};

TEST_F(BulkWriteTest, RowsThroughTheSharedConnectionAfterRevision) {
    const auto dataDir = toPath(workspace().dataDir);
    // The tables are created, the connection is refreshed so it sees them, and they are revised.
    // All three steps happen in this order before any row is written.
    CreateTables(dataDir);
    db().refresh();
    RevisionOptions options;
    // Template extraction is replaced with a no-op, so the revision only touches the tables.
    options.extractTemplates = [] {};
    ReviseData(options);

    const std::size_t n = 600;
    // codarh and nrr are the running keys of Arhiva and RectifDet, and they end as those tables'
    // expected row counts.
    std::int64_t codarh = 0, nrr = 0;
    {
        auto requests = Insert("Transcrieri",
                               "TRID, NRDOS, DINDATA, TIP, NUME_P, ELIBDE, APROBAT, PRIMDEST, JUDDEST, ADRNR, ADRDATA, "
                               "CSERIA, CNR, SOLIC, SOLLOC, SOLSTR, SOLNR, SOLBL, SOLSC, SOLET, SOLAP, SPC",
                               22);
        auto files = Insert("Rectificari", "CRT, TIPACT, NRACT, DINDATA, NUME, NRADR, DATAADR, PRIMARIA, STATUT", 9);
        auto entries = Insert("RectifDet", "NRR, CRT, RUBRICA, GRESIT, CORECT", 5);
        auto scans = Insert("Arhiva", "CODARH, CRT, TIPACT, ANUL, TIPFIS", 5);
        auto marriages = Insert("Casatorie",
                                "CRT, VOLUM, NR, DINDATA, NRINREG, MNUME, MPRENUME, MCNP, MNUMEF, MTATAN, MTATAP, "
                                "MMAMAN, MMAMAP, MLOC, MJUD, MACTNR, MACTDATA, FNUME, FPRENUME, FCNP, FNUMEF, FTATAN, "
                                "FTATAP, FMAMAN, FMAMAP, FLOC, FJUD, FACTNR, FACTDATA",
                                29);
        // A single transaction holds every insert of the three loops.
        db().exec("BEGIN");
        for (std::size_t i = 0; i < n; ++i) {
            // Each loop seeds the scramble with its own offset (0, 7777777, 99999), so the tables
            // get different text for the same row number.
            const std::uint64_t k = Mix(i);
            requests.bindAll({std::int64_t(i + 1), std::to_string(i + 1), "2020-01-01", "NASTERE", Word(k, "NUME "),
                              "PRIMARIA " + Word(k >> 8, "P"), "APROBAT", Word(k >> 12, "T"), Word(k >> 16, "J"),
                              std::to_string(1000 + k % 9000), "2019-12-20", "A", std::to_string(100000 + k % 900000),
                              Word(k >> 20, "SOLICITANT "), Word(k >> 24, "L"), "STR. " + Word(k >> 28, "S"), "1", "", "",
                              "", "", "SPCLEP " + Word(k >> 32, "X")});
            requests.next();
            // reset() readies the same prepared statement for the next row's values.
            requests.reset();
            // Every fourth request (i = 0, 4, 8, ...) gets one scan row, so 600 requests give 150
            // Arhiva rows.
            if (i % 4 == 0) {
                scans.bindAll({++codarh, std::int64_t(i + 1), "TRANSCRIERE", std::int64_t(2024), ".jpg"});
                scans.next();
                scans.reset();
            }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t k = Mix(i + 7777777);
        files.bindAll({std::int64_t(i + 1), "NASTERE", std::to_string(1 + k % 2000), "1960-01-01", Word(k, "NUME "),
                       std::to_string(100 + k % 9000), "2020-02-02", "PRIMARIA " + Word(k >> 8, "P"), "FINALIZAT"});
        files.next();
        files.reset();
        // Each file gets between 1 and 5 entries (1 + i % 5). Over 600 files that is 120 rounds of
        // 1+2+3+4+5, so nrr ends at 1800.
        for (std::size_t e = 0; e < 1 + i % 5; ++e) {
            entries.bindAll({++nrr, std::int64_t(i + 1), "NUMELE", Word(k >> e, "G"), Word(k >> (e + 8), "C")});
            entries.next();
            entries.reset();
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t k = Mix(i + 99999);
        // The last column gets a null Value instead of a date whenever k % 10 == 0.
        marriages.bindAll({std::int64_t(i + 1), std::int64_t(2023), std::int64_t(i + 1), "2023-03-03",
                           std::int64_t(i + 5001), Word(k, "M"), Word(k >> 8, "P"), "1900101012345", Word(k, "M"),
                           Word(k, "M"), Word(k >> 12, "T"), Word(k, "M"), Word(k >> 16, "MA"), Word(k >> 20, "L"),
                           Word(k >> 24, "J"), std::to_string(1 + k % 900), "1960-01-01", Word(k >> 28, "F"),
                           Word(k >> 32, "FP"), "2900202012345", Word(k, "M"), Word(k >> 28, "F"), Word(k >> 36, "T"),
                           Word(k >> 28, "F"), Word(k >> 40, "MP"), Word(k >> 44, "L"), Word(k >> 48, "J"),
                           std::to_string(1 + k % 900), k % 10 == 0 ? Value() : Value("1962-01-01")});
        marriages.next();
        marriages.reset();
    }
    db().exec("COMMIT");
    // The folder is opened anew while the statements are still held; they go after.
    setupWorkspace(workspace().appDir);
    }
    // The counts are read through the connection opened by the second setupWorkspace, after the
    // first connection's statements were destroyed.
    EXPECT_EQ(IntOf(db().scalar("SELECT COUNT(*) FROM Transcrieri")), qint64(n));
    EXPECT_EQ(IntOf(db().scalar("SELECT COUNT(*) FROM Rectificari")), qint64(n));
    EXPECT_EQ(IntOf(db().scalar("SELECT COUNT(*) FROM RectifDet")), nrr);
    EXPECT_EQ(IntOf(db().scalar("SELECT COUNT(*) FROM Casatorie")), qint64(n));
    EXPECT_EQ(IntOf(db().scalar("SELECT COUNT(*) FROM Arhiva")), codarh);
    // Nothing of the closed connection holds the tables.
    EXPECT_EQ(db().exec("UPDATE Transcrieri SET APROBAT = 'RESPINS'"), std::int64_t(n));
}

}  // namespace
