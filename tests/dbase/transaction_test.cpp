// Statements and transactions are all or nothing: a statement failing part-way,
// ROLLBACK, and processes killed at any moment, checked with an independent reader.
#include "dbase/engine_support.h"

#include "dbase/dbase.h"
#include "dbase/dbf_file.h"
#include "dbase/history.h"
#include "dbase/journal.h"
#include "dbase/sql.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

namespace {

using namespace enginetest;
using dbase::Value;

// A small register: acts, their certificates (wide records: an UPDATE of all of them
// is more than the engine keeps in memory), their mentions, and a source of new acts.
constexpr int kActs = 12;
// Each certificate record is 1 flag byte plus 8 + 10 + 240 + 6 field bytes, 265 in all, so 4500 of
// them come to about 1.19 MB.
constexpr int kCertificates = 4500;
constexpr int kMentions = 600;
// Each insert step adds these 40 acts with CRT moved up by step × 1000, so the CRTs of different
// steps never meet while the source stays under 1000 rows.
constexpr int kSource = 40;

// Builds the same starting register in a fresh folder: every act has PAS 0, every certificate
// SERIA 'S0' and PAS 0, and sursa supplies the rows that the insert steps copy into acte.
void makeRegister(const fs::path& dir) {
    dbase::createTable(dir / "acte.dbf", {dbase::Decimal("CRT", 8), dbase::Char("NUME", 20), dbase::Decimal("PAS", 6)});
    dbase::createTable(dir / "certif.dbf",
                       {dbase::Decimal("CRT", 8), dbase::Char("SERIA", 10), dbase::Char("OBS", 240), dbase::Decimal("PAS", 6)});
    dbase::createTable(dir / "mentiuni.dbf", {dbase::Decimal("CRT", 8), dbase::Char("TEXT", 30)});
    dbase::createTable(dir / "sursa.dbf", {dbase::Decimal("CRT", 8), dbase::Char("NUME", 20)});
    dbase::Database db(dir);
    dbase::Transaction tx(db);
    // The recursive CTE yields i = 1 up to the bound ?1, so each fill numbers its rows from 1. For
    // example, ?1 = 12 gives acts 1 to 12.
    const char* fill = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) ";
    db.exec(std::string(fill) + "INSERT INTO acte (CRT, NUME, PAS) SELECT i, 'Act ' || i, 0 FROM n",
            {std::int64_t(kActs)});
    db.exec(std::string(fill) + "INSERT INTO certif (CRT, SERIA, OBS, PAS) SELECT i, 'S0', 'Ştampilă ' || i, 0 FROM n",
            {std::int64_t(kCertificates)});
    db.exec(std::string(fill) + "INSERT INTO mentiuni (CRT, TEXT) SELECT i, 'Mențiune ' || i FROM n",
            {std::int64_t(kMentions)});
    db.exec(std::string(fill) + "INSERT INTO sursa (CRT, NUME) SELECT i, 'Nou ' || i FROM n", {std::int64_t(kSource)});
    // All four fills are committed as one transaction, not as separate statements.
    tx.commit();
}

// sursa is left out because the tests only read it, so snapshots and byte comparisons cover only
// the tables that get written.
const std::vector<std::string> kTables = {"acte.dbf", "certif.dbf", "mentiuni.dbf"};

// Holds the whole file of each table, header and end mark included, so any byte the engine changes
// shows up in changedSince.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> bytes;
    for (const auto& t : kTables) bytes[t] = readBytes(dir / t);
    return bytes;
}

// The tables whose bytes are no longer those of `before`.
std::vector<std::string> changedSince(const fs::path& dir, const std::map<std::string, std::string>& before) {
    // Walks the map in key order, so the result is sorted by file name. An empty result means
    // every table is byte for byte as before.
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : before)
        if (readBytes(dir / name) != bytes) changed.push_back(name);
    return changed;
}

// Files in the folder other than the tables.
// Index files are derived data that follow their table of their own accord.
std::vector<std::string> leftovers(const fs::path& dir) {
    // A journal such as "acte.dbf-journal" has the extension ".dbf-journal", not ".dbf", so it is
    // listed here. An empty result therefore means no engine scratch file was left behind.
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() != ".dbf" && !dbase::isIndexFile(e.path())) out.push_back(e.path().filename().string());
    return out;
}

// ------------------------------------------------------------ failing statements and ROLLBACK

TEST(Transactions, StatementFailingOnItsSixthRowKeepsNone) {
    // 25 characters fit neither NUME (20) nor SERIA (10), so each statement fails only at the one
    // row whose CASE yields ?1.
    const std::string tooLong(25, 'X');  // NUME and SERIA are narrower
    struct Case {
        const char* name;
        const char* sql;
    };
    // The first case fails on sursa's sixth row and the second on act 6. The third fails on
    // certificate 4000, late enough that the rows written before it are larger than the engine
    // keeps in memory.
    const std::vector<Case> cases = {
        {"INSERT ... SELECT", "INSERT INTO acte (CRT, NUME) SELECT CRT + 100, CASE WHEN CRT = 6 THEN ?1 ELSE NUME END "
                              "FROM sursa"},
        {"UPDATE", "UPDATE acte SET NUME = CASE WHEN CRT = 6 THEN ?1 ELSE 'Schimbat' END"},
        {"UPDATE failing on row 4000, part of it already in the file", "UPDATE certif SET SERIA = CASE WHEN CRT = 4000 THEN ?1 ELSE 'S9' END"},
    };
    for (const auto& c : cases) {
        // Each case runs once on its own and once inside a transaction, each time in a fresh
        // folder, so one run's failure never shapes the next.
        for (const bool inTransaction : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (inTransaction ? " inside BEGIN ... COMMIT" : " on its own"));
            TempDir dir;
            makeRegister(dir.path());
            const auto before = snapshot(dir.path());
            dbase::Database db(dir.path());
            if (inTransaction) {
                // The statements before the failing one touch all three tables. Undoing the failed
                // statement must therefore stop at the statement's start and keep the
                // transaction's earlier changes.
                dbase::Transaction tx(db);
                // Earlier statements of the transaction touch each table once.
                db.exec("DELETE FROM mentiuni WHERE CRT = 1");
                db.exec("UPDATE acte SET PAS = 5 WHERE CRT = 2");
                db.exec("UPDATE certif SET PAS = 5 WHERE CRT = 2");
                // The transaction stays open after the throw, and the INSERT after it still goes
                // into the same commit.
                EXPECT_THROW(db.exec(c.sql, {tooLong}), dbase::Error);
                db.exec("INSERT INTO acte (CRT, NUME) VALUES (99, 'Dupa')");
                tx.commit();
                // The failed statement left nothing; the statements around it stay.
                EXPECT_EQ(show(db.scalar("SELECT count(*) FROM mentiuni")), std::to_string(kMentions - 1));
                // Act 2 carries PAS 5 from the earlier UPDATE, acts 11 and 12 are there because
                // CRT > 10, and 99 is the later insert. No act from 101 to 140 appears, so no row
                // of the failed INSERT ... SELECT survived.
                EXPECT_EQ(showRows(db.select("SELECT CRT, NUME FROM acte WHERE CRT > 10 OR PAS = 5")),
                          (std::vector<std::string>{"2|Act 2", "11|Act 11", "12|Act 12", "99|Dupa"}));
                // All 12 original acts still read 'Act n', so no row of the failed UPDATE stayed.
                // Act 99 is not counted, since its name 'Dupa' is not 'Act 99'.
                EXPECT_EQ(show(db.scalar("SELECT count(*) FROM acte WHERE NUME = 'Act ' || CRT")), std::to_string(kActs));
                // All 4500 certificates keep their original SERIA and OBS, and only certificate 2
                // carries the PAS 5 set earlier in the transaction.
                EXPECT_EQ(show(db.scalar("SELECT count(*) FROM certif WHERE SERIA = 'S0' AND OBS = 'Ştampilă ' || CRT "
                                         "AND PAS = (CASE WHEN CRT = 2 THEN 5 ELSE 0 END)")),
                          std::to_string(kCertificates));
            } else {
                EXPECT_THROW(db.exec(c.sql, {tooLong}), dbase::Error);
                // With no transaction around it, the failed statement must leave every table file
                // exactly as it was.
                EXPECT_EQ(changedSince(dir.path(), before), std::vector<std::string>{});
            }
            EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
        }
    }
}

TEST(Transactions, RollbackPutsEveryTableBack) {
    TempDir dir;
    makeRegister(dir.path());
    const auto before = snapshot(dir.path());
    dbase::Database db(dir.path());
    // Touches every table: it adds 40 acts (CRT 101 to 140), rewrites all 4500 certificates,
    // deletes the 200 mentions whose CRT is a multiple of 3, and renames act 2.
    auto changeAll = [&] {
        db.exec("INSERT INTO acte (CRT, NUME, PAS) SELECT CRT + 100, NUME, 1 FROM sursa");
        db.exec("UPDATE certif SET SERIA = 'S1', PAS = 1");  // more than is kept in memory: part is in the file
        db.exec("DELETE FROM mentiuni WHERE CRT % 3 = 0");
        db.exec("UPDATE acte SET NUME = 'Schimbat' WHERE CRT = 2");
    };

    db.exec("BEGIN");
    changeAll();
    // This checks that the update really took effect before the ROLLBACK, so the rollback has
    // something to undo.
    EXPECT_EQ(show(db.scalar("SELECT count(*) FROM certif WHERE SERIA = 'S1'")), std::to_string(kCertificates));
    db.exec("ROLLBACK");
    EXPECT_EQ(changedSince(dir.path(), before), std::vector<std::string>{}) << "after ROLLBACK";

    // The Transaction is destroyed by stack unwinding without commit(), which must undo the
    // changes just like ROLLBACK does.
    try {
        dbase::Transaction tx(db);
        changeAll();
        throw std::runtime_error("the clerk's operation failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(changedSince(dir.path(), before), std::vector<std::string>{}) << "after a Transaction left by an exception";
    EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});

    {
        dbase::Transaction tx(db);
        changeAll();
        tx.commit();
    }
    EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
    dbase::Database fresh(dir.path());
    // 12 original acts plus the 40 copied from sursa give 52.
    EXPECT_EQ(show(fresh.scalar("SELECT count(*) FROM acte")), std::to_string(kActs + kSource));
    EXPECT_EQ(show(fresh.scalar("SELECT count(*) FROM certif WHERE SERIA = 'S1'")), std::to_string(kCertificates));
    // 200 of the 600 mentions have a CRT divisible by 3, leaving 400.
    EXPECT_EQ(show(fresh.scalar("SELECT count(*) FROM mentiuni")), std::to_string(kMentions - kMentions / 3));
    EXPECT_EQ(show(fresh.scalar("SELECT NUME FROM acte WHERE CRT = 2")), "Schimbat");
}

TEST(Transactions, RollbackToASavepointUndoesOnlyWhatFollowedIt) {
    TempDir dir;
    makeRegister(dir.path());
    dbase::Database db(dir.path());
    {
        dbase::Transaction tx(db);
        // This change comes before the savepoint, so it must survive the ROLLBACK TO.
        db.exec("UPDATE acte SET NUME = 'Inainte' WHERE CRT = 1");
        db.exec("SAVEPOINT corectura");
        db.exec("UPDATE acte SET NUME = 'Dupa' WHERE CRT <= 2");
        db.exec("INSERT INTO acte (CRT, NUME) VALUES (50, 'Anulat')");
        // mentiuni is first written after the savepoint. Rolling back to the savepoint must
        // therefore restore it fully, even though the transaction's start never saw it changed.
        db.exec("DELETE FROM mentiuni WHERE CRT = 7");  // a table the transaction had not touched
        db.exec("ROLLBACK TO corectura");
        // This insert is made after the rollback to the savepoint and must be committed with the
        // rest of the transaction.
        db.exec("INSERT INTO acte (CRT, NUME) VALUES (51, 'Pastrat')");
        tx.commit();
    }
    dbase::Database fresh(dir.path());
    // Act 1 keeps 'Inainte' and act 2 goes back to 'Act 2'. Act 50 is gone and act 51 stays, while
    // acts 3 to 12 are left out of the query.
    EXPECT_EQ(showRows(fresh.select("SELECT CRT, NUME FROM acte WHERE CRT <= 2 OR CRT > 12")),
              (std::vector<std::string>{"1|Inainte", "2|Act 2", "51|Pastrat"}));
    EXPECT_EQ(show(fresh.scalar("SELECT count(*) FROM mentiuni")), std::to_string(kMentions));
    EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
}

// A statement kept by its caller after the connection went (the program's shared
// connection is closed whenever the data folder changes): the tables let go of
// their files once the statement goes, and what was left uncommitted is undone.
TEST(Transactions, StatementOutlivingItsConnection) {
    struct Case {
        const char* name;
        bool transaction;  // the connection goes with its transaction open
        bool reading;      // the statement stands part-way through its rows
    };
    const Case cases[] = {{"finished write", false, false},
                          {"write of an open transaction", true, false},
                          {"read part-way", false, true}};
    dbase::declareHistory("acteist", {"CRT", "CRT", {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        makeRegister(dir.path());
        dbase::createTable(dir.path() / "acteist.dbf", {dbase::Decimal("CRT", 8), dbase::Char("NUME", 20)});
        dbase::createTable(dir.path() / "Istoric.dbf", dbase::historyFields());
        // Declared outside the block so the statement outlives the Database built inside it.
        std::optional<dbase::Statement> kept;
        {
            dbase::Database db(dir.path());
            if (c.transaction) db.exec("BEGIN");
            // In the two writing cases the same prepared INSERT is run three times with new
            // values, calling reset() between runs.
            kept = db.prepare(c.reading ? "SELECT CRT FROM acte ORDER BY CRT" : "INSERT INTO acteist (CRT, NUME) VALUES (?1, ?2)");
            if (c.reading) {
                ASSERT_TRUE(kept->next());
            } else {
                for (std::int64_t i = 1; i <= 3; ++i) {
                    kept->bindAll({i, "Act " + std::to_string(i)});
                    kept->next();
                    kept->reset();
                }
            }
            // This write goes through the connection rather than the kept statement, so it is
            // undone or kept along with the connection's transaction.
            db.exec("INSERT INTO acteist (CRT, NUME) VALUES (99, 'Alt')");
        }
        // The statement is destroyed only here, after its connection is already gone.
        kept.reset();
        dbase::Database fresh(dir.path());
        // With the transaction left open, everything is undone (0). A reading statement leaves
        // only the connection's act 99 (1). A finished write keeps the three rows plus 99 (4).
        const std::int64_t written = c.transaction ? 0 : c.reading ? 1 : 4;
        EXPECT_EQ(show(fresh.scalar("SELECT count(*) FROM acteist")), std::to_string(written));
        // The history must follow the table: one distinct key per act that survived, and none for
        // the undone ones.
        EXPECT_EQ(show(fresh.scalar("SELECT count(DISTINCT CHEIE) FROM Istoric")), std::to_string(written));
        // Nothing of the old connection holds the tables: this one writes them.
        EXPECT_EQ(fresh.exec("UPDATE acte SET PAS = 1"), kActs);
        EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
    }
}

// ------------------------------------------------------------ processes killed

// The steps a writer goes through, numbered from 1: an INSERT ... SELECT, an UPDATE
// of every certificate, a DELETE of mentions, and all three in one transaction.
// Every row a step writes carries its number.
enum StepKind { kInsert = 0, kUpdate = 1, kDelete = 2, kAll = 3 };
// The number of a step modulo 4 chooses its kind, so the steps cycle through update (1), delete
// (2), all three (3) and insert (4).
StepKind kindOf(int step) { return StepKind(step % 4); }

void runStep(dbase::Database& db, int step) {
    const std::int64_t k = step;
    // Step k copies every source row as CRT source + k × 1000 with PAS k. For example, step 4 adds
    // acts 4001 to 4040 with PAS 4.
    auto insert = [&] { db.exec("INSERT INTO acte (CRT, NUME, PAS) SELECT CRT + ?1 * 1000, NUME, ?1 FROM sursa", {k}); };
    // Every certificate gets SERIA 'S' + k and PAS k, so the table only ever shows the last update
    // step.
    auto update = [&] { db.exec("UPDATE certif SET SERIA = ?1, PAS = ?2", {"S" + std::to_string(k), k}); };
    // Deletes the mentions whose CRT has the same remainder mod 37 as the step. For example, step
    // 2 deletes mentions 2, 39, 76 and so on; step 39 hits the same remainder again and deletes
    // nothing new.
    auto remove = [&] { db.exec("DELETE FROM mentiuni WHERE CRT % 37 = ?1 % 37", {k}); };
    switch (kindOf(step)) {
    case kInsert: insert(); break;
    case kUpdate: update(); break;
    case kDelete: remove(); break;
    case kAll: {
        // In a step of kind kAll the three writes share one transaction, so a kill must leave all
        // three or none.
        dbase::Transaction tx(db);
        insert();
        update();
        remove();
        tx.commit();
        break;
    }
    }
}

// What dbfreadDump() shows of each table once steps 1..n are done.
struct Model {
    std::vector<std::string> acte, certif, mentiuni;
};

// Replays the steps on plain strings, starting from the state makeRegister leaves. The first line
// of each table is the field list, as the dump shows it.
Model modelAfter(int steps) {
    std::vector<std::string> acts = {"fields CRT,NUME,PAS"};
    for (int i = 1; i <= kActs; ++i) acts.push_back(std::to_string(i) + "|Act " + std::to_string(i) + "|0");
    // Zero stands for "no update yet" and gives SERIA 'S0' with PAS 0, matching the freshly made
    // register.
    int lastUpdate = 0;
    std::set<int> deletedResidues;
    for (int k = 1; k <= steps; ++k) {
        const StepKind kind = kindOf(k);
        if (kind == kInsert || kind == kAll)
            for (int i = 1; i <= kSource; ++i)
                acts.push_back(std::to_string(i + k * 1000) + "|Nou " + std::to_string(i) + "|" + std::to_string(k));
        if (kind == kUpdate || kind == kAll) lastUpdate = k;
        // A set, because a remainder deleted twice removes nothing the second time.
        if (kind == kDelete || kind == kAll) deletedResidues.insert(k % 37);
    }
    Model m;
    m.acte = acts;
    m.certif = {"fields CRT,SERIA,OBS,PAS"};
    for (int i = 1; i <= kCertificates; ++i)
        m.certif.push_back(std::to_string(i) + "|S" + std::to_string(lastUpdate) + "|Ştampilă " + std::to_string(i) + "|" +
                           std::to_string(lastUpdate));
    m.mentiuni = {"fields CRT,TEXT"};
    std::vector<std::string> deleted;
    for (int i = 1; i <= kMentions; ++i) {
        // makeRegister writes the comma-below letter, while the dump is expected to show the
        // cedilla form, the spelling the engine stores.
        const std::string line = std::to_string(i) + "|Menţiune " + std::to_string(i);
        if (deletedResidues.count(i % 37)) deleted.push_back("* " + line);
        else m.mentiuni.push_back(line);
    }
    // Deleted mentions stay in the file. The model lists them after the live ones, marked "* ", as
    // the comparison expects from the dump.
    m.mentiuni.insert(m.mentiuni.end(), deleted.begin(), deleted.end());
    return m;
}

// The number of steps whose outcome the tables show, read by dbfread; -1 when the
// tables match no number of whole steps (a table between two states, or tables
// at different steps).
int stepsShown(const fs::path& dir) {
    // Each dump is read once; the models for n = 0, 1, 2, ... are then compared against it.
    const auto acte = dbfreadDump(dir / "acte.dbf");
    const auto certif = dbfreadDump(dir / "certif.dbf");
    const auto mentiuni = dbfreadDump(dir / "mentiuni.dbf");
    for (int n = 0; n < 10000; ++n) {
        const Model m = modelAfter(n);
        // The model's act list never shrinks as n grows, so once it is longer than the table's no
        // larger n can match.
        if (m.acte.size() > acte.size()) break;
        if (m.acte == acte && m.certif == certif && m.mentiuni == mentiuni) return n;
    }
    return -1;
}

TEST(Transactions, WriterKilledAtRandomMomentsLeavesEveryTableBeforeOrAfter) {
    // A fixed seed makes the kill delays the same on every run.
    std::mt19937 random(20260613);
    int killed = 0, progressed = 0;
    for (int round = 0; round < 8; ++round) {
        TempDir dir;
        makeRegister(dir.path());
        const int delayMs = std::uniform_int_distribution<int>(20, 400)(random);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delayMs) + " ms");
        // The writer runs in its own process so that SIGKILL stops it at an arbitrary point, with
        // no destructor or cleanup running.
        const int pid = startChild([&] {
            dbase::Database db(dir.path());
            for (int step = 1; step < 100000; ++step) runStep(db, step);
            return 0;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Counts the rounds in which the child really died of a signal rather than exiting.
        killed += WIFSIGNALED(status);

        {
            // The next opener puts back whatever the killed writer left half-done.
            dbase::Database db(dir.path());
            // Reads each of the three tables so each one is opened, and so recovered, before the
            // files are inspected below.
            for (const auto& t : {"acte", "certif", "mentiuni"})
                EXPECT_NO_THROW(db.scalar(std::string("SELECT count(*) FROM ") + t));
        }
        EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
        // Judged with dbfread's dump, not with the engine itself.
        const int steps = stepsShown(dir.path());
        EXPECT_GE(steps, 0) << "the tables show no whole number of steps";
        // Counts the rounds in which at least one whole step is visible, so the test cannot pass
        // on empty tables alone.
        progressed += steps > 0;
    }
    EXPECT_EQ(killed, 8);
    EXPECT_GT(progressed, 0) << "the writer never finished a step before it was killed";
}

// The tables as the history tells them: each table's records by key, each record's
// non-blank fields, from the additions, changes and deletions in order.
using Replayed = std::map<std::string, std::map<std::string, std::map<std::string, std::string>>>;

// Applies Istoric rows in rowid order. A deletion drops the key, an empty NOU drops that field,
// and any other row sets the field to NOU.
Replayed replayHistory(dbase::Database& db) {
    Replayed out;
    for (const auto& row : db.select("SELECT TABELA, CHEIE, ACTIUNE, CAMP, NOU FROM Istoric ORDER BY rowid").rows) {
        const std::string table = show(row[0]), key = show(row[1]), action = show(row[2]);
        auto& records = out[table];
        if (action == dbase::kHistoryDeleted) records.erase(key);
        else if (show(row[4]).empty()) records[key].erase(show(row[3]));
        else records[key][show(row[3])] = show(row[4]);
    }
    return out;
}

// The first listed field is the key. Blank and "NULL" values are omitted to match replayHistory,
// which drops fields whose new value is empty.
Replayed tablesNow(dbase::Database& db, const std::map<std::string, std::vector<std::string>>& fields) {
    Replayed out;
    for (const auto& [table, names] : fields) {
        std::string sql = "SELECT ";
        for (size_t i = 0; i < names.size(); ++i) sql += (i ? ", " : "") + names[i];
        auto& records = out[table];
        for (const auto& row : db.select(sql + " FROM " + table).rows) {
            auto& record = records[show(row[0])];
            for (size_t i = 0; i < names.size(); ++i)
                if (!show(row[i]).empty() && show(row[i]) != "NULL") record[names[i]] = show(row[i]);
        }
    }
    return out;
}

TEST(Transactions, KilledWriterLeavesTheHistoryInStepWithTheTables) {
    dbase::declareHistory("acteist", {"CRT", "CRT", {}});
    dbase::declareHistory("certist", {"CRT", "CRT", {}});
    std::mt19937 random(20260614);
    int progressed = 0;
    for (int round = 0; round < 6; ++round) {
        TempDir dir;
        dbase::createTable(dir / "acteist.dbf", {dbase::Decimal("CRT", 8), dbase::Char("NUME", 20)});
        dbase::createTable(dir / "certist.dbf", {dbase::Decimal("CRT", 8), dbase::Char("SERIA", 10)});
        dbase::createTable(dir / "Istoric.dbf", dbase::historyFields());
        const int delayMs = std::uniform_int_distribution<int>(20, 400)(random);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delayMs) + " ms");
        const int pid = startChild([&] {
            dbase::Database db(dir.path());
            db.setAuthor({"ION", "POST-2"});
            // Every step adds act and certificate n. Every third step renames act n - 1, and every
            // fifth deletes certificate n - 2; for example, step 5 deletes certificate 3.
            for (std::int64_t step = 1; step < 100000; ++step) {
                dbase::Transaction tx(db);
                db.exec("INSERT INTO acteist (CRT, NUME) VALUES (?1, 'Act ' || ?1)", {step});
                db.exec("INSERT INTO certist (CRT, SERIA) VALUES (?1, 'N.' || ?1)", {step});
                if (step % 3 == 0) db.exec("UPDATE acteist SET NUME = 'Schimbat ' || ?1 WHERE CRT = ?1 - 1", {step});
                if (step % 5 == 0) db.exec("DELETE FROM certist WHERE CRT = ?1 - 2", {step});
                tx.commit();
            }
            return 0;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(pid, SIGKILL);
        EXPECT_NE(waitChild(pid), "");

        dbase::Database db(dir.path());
        const Replayed told = replayHistory(db);
        const Replayed tables = tablesNow(db, {{"acteist", {"CRT", "NUME"}}, {"certist", {"CRT", "SERIA"}}});
        // A table with no history rows is compared as empty, which covers a writer killed before
        // its first commit.
        EXPECT_EQ(told.count("acteist") ? told.at("acteist") : Replayed::mapped_type{}, tables.at("acteist"));
        EXPECT_EQ(told.count("certist") ? told.at("certist") : Replayed::mapped_type{}, tables.at("certist"));
        EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
        // Counts the rounds in which some step committed, so the test is not passing only on empty
        // tables.
        progressed += !tables.at("acteist").empty();
    }
    EXPECT_GT(progressed, 0) << "the writer never finished a step before it was killed";
}

// An act added with its history, the writer killed at each step of the commit: the
// act's journal keeps the history's state at the start, so whichever is opened
// first after the kill, the history and the act are both there or both gone.
TEST(Transactions, KilledAtEachStepOfAHistoryRecordingCommitLeavesBothInStep) {
    dbase::declareHistory("acteist", {"CRT", "CRT", {}});
    // The points where the child is stopped, in the order the commit passes through them.
    enum Step { kJournalMade, kHistoryWritten, kBothOnDisk, kJournalRemoved };
    struct Case {
        const char* point;
        Step stopAfter;
        bool committed;
    };
    const std::vector<Case> cases = {{"act's journal made", kJournalMade, false},
                                     {"history rows written, not forced", kHistoryWritten, false},
                                     {"act and history on disk", kBothOnDisk, false},
                                     {"act's journal removed", kJournalRemoved, true}};
    for (const auto& c : cases) {
        for (const bool historyFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.point) + (historyFirst ? ", history opened first" : ", act opened first"));
            TempDir dir;
            dbase::createTable(dir / "acteist.dbf", {dbase::Decimal("CRT", 8), dbase::Char("NUME", 20)});
            dbase::createTable(dir / "Istoric.dbf", dbase::historyFields());
            {
                dbase::Database db(dir.path());
                db.exec("INSERT INTO acteist (CRT, NUME) VALUES (1, 'Inainte')");
            }
            const std::string actsBefore = readBytes(dir / "acteist.dbf"), historyBefore = readBytes(dir / "Istoric.dbf");
            const std::string outcome = inChild([&] {
                // Drives the table files directly instead of through Database, so the child can
                // kill itself between the separate steps of one commit.
                dbase::DbfFile acts(dir / "acteist.dbf"), history(dir / "Istoric.dbf");
                acts.lockExclusive();
                history.lockExclusive();
                // One commit name is shared by the history's append-only write and the act's
                // transaction.
                const std::string name = dbase::newCommitName();
                history.beginAppendOnly(name);
                acts.beginTransaction(name);
                acts.setCompanion(history.companion());
                std::vector<char> rec(acts.layout().recordLength);
                dbase::blankRecord(acts.layout(), rec.data());
                // Only CRT (2) is set; the act's other fields stay blank.
                dbase::encodeField(acts.layout().fields[0], std::int64_t{2}, rec.data(), acts.label());
                acts.append(rec.data());
                if (c.stopAfter == kJournalMade) ::kill(::getpid(), SIGKILL);
                std::vector<char> row(history.layout().recordLength);
                dbase::blankRecord(history.layout(), row.data());
                // Both history rows carry only TABELA, which is enough for the counts checked
                // below.
                dbase::encodeField(history.layout().fields[size_t(history.layout().find("TABELA"))],
                                   std::string("acteist"), row.data(), history.label());
                history.append(row.data());
                history.append(row.data());
                if (c.stopAfter == kHistoryWritten) {
                    history.writeTransaction();  // in the file, not forced
                    ::kill(::getpid(), SIGKILL);
                }
                // The history is forced to disk before the act, and the act's journal is removed
                // only after both are on disk.
                history.syncTransaction();
                acts.syncTransaction();
                if (c.stopAfter == kBothOnDisk) ::kill(::getpid(), SIGKILL);
                acts.commitTransaction();
                if (c.stopAfter == kJournalRemoved) ::kill(::getpid(), SIGKILL);
                return std::string("not killed");
            });
            // inChild's result must report the kill; "not killed" would mean the chosen stop point
            // was never reached.
            ASSERT_NE(outcome.find("killed by signal"), std::string::npos) << outcome;

            dbase::Database db(dir.path());
            const auto historyRows = [&] { return show(db.scalar("SELECT count(*) FROM Istoric")); };
            const auto acts = [&] { return show(db.scalar("SELECT count(*) FROM acteist")); };
            std::string rows, added;
            // The order in which the two tables are first opened varies, and the outcome must not
            // depend on it.
            if (historyFirst) {
                rows = historyRows();
                added = acts();
            } else {
                added = acts();
                rows = historyRows();
            }
            EXPECT_EQ(rows, c.committed ? "4" : "2");  // the first act's two rows, then these two
            EXPECT_EQ(added, c.committed ? "2" : "1");
            if (!c.committed) {
                EXPECT_EQ(readBytes(dir / "acteist.dbf"), actsBefore);
                EXPECT_EQ(readBytes(dir / "Istoric.dbf"), historyBefore);
            }
            EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
            // A later change is recorded after what the history kept, and kept.
            db.exec("INSERT INTO acteist (CRT, NUME) VALUES (3, 'Dupa')");
            // The new act adds two rows under key '3', as the first act did, after the rows the
            // history kept.
            EXPECT_EQ(show(db.scalar("SELECT count(*) FROM Istoric WHERE CHEIE = '3'")), "2");
        }
    }
}

TEST(Transactions, ReaderWaitsForAKilledWriterThenReadsTheTablesAsBefore) {
    TempDir dir;
    makeRegister(dir.path());
    const auto before = snapshot(dir.path());
    const auto dumpBefore = dbfreadDump(dir / "certif.dbf");
    dbase::Database reader(dir.path());
    const auto actsBefore = showRows(reader.select("SELECT * FROM acte"));

    // The writer sends one byte through this pipe only after all its statements have run, so the
    // read below starts while its transaction is open.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const int writer = startChild([&] {
        dbase::Database db(dir.path());
        db.exec("BEGIN");
        runStep(db, 4);  // INSERT ... SELECT
        runStep(db, 1);  // UPDATE of every certificate
        runStep(db, 2);  // DELETE
        const char c = 'x';
        if (::write(ready[1], &c, 1) != 1) return 2;
        // Holds the transaction open far longer than the test waits; the kill comes first, so the
        // COMMIT is never reached.
        std::this_thread::sleep_for(std::chrono::seconds(60));
        db.exec("COMMIT");
        return 0;
    });
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the writer did not get through its statements";

    // Reads through the reader's own connection on another thread, so the test can watch whether
    // the read blocks.
    auto acts = std::async(std::launch::async, [&] { return showRows(reader.select("SELECT * FROM acte")); });
    // Still running after 300 ms means the read is waiting for the writer's lock instead of seeing
    // half-written tables.
    EXPECT_EQ(acts.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "read a table another workstation is changing";
    ::kill(writer, SIGKILL);
    EXPECT_NE(waitChild(writer), "");
    // Once the writer is dead, the waiting read completes and sees the acts exactly as before the
    // writer began.
    EXPECT_EQ(acts.get(), actsBefore);

    EXPECT_EQ(show(reader.scalar("SELECT count(*) FROM certif WHERE SERIA = 'S0'")), std::to_string(kCertificates));
    EXPECT_EQ(show(reader.scalar("SELECT count(*) FROM mentiuni")), std::to_string(kMentions));
    EXPECT_EQ(changedSince(dir.path(), before), std::vector<std::string>{});
    EXPECT_EQ(dbfreadDump(dir / "certif.dbf"), dumpBefore);
    EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
    ::close(ready[0]);
    ::close(ready[1]);
}

// A transaction over two tables killed at each point of its commit: before its
// commit record, after it, and after the first table's journal is gone.
TEST(Transactions, KilledBetweenTwoTablesCommitsLeavesBothBeforeOrBothAfter) {
    struct Case {
        const char* point;
        int stopAfter;  // 0: both tables durable; 1: commit record written; 2: first journal removed
        bool committed;
    };
    const std::vector<Case> cases = {{"both tables on disk", 0, false},
                                     {"commit record written", 1, true},
                                     {"first journal removed", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        TempDir dir;
        makeRegister(dir.path());
        const auto before = snapshot(dir.path());
        const std::string outcome = inChild([&] {
            dbase::DbfFile acts(dir / "acte.dbf"), certificates(dir / "certif.dbf");
            acts.lockExclusive();
            certificates.lockExclusive();
            const std::string name = dbase::newCommitName();
            acts.beginTransaction(name);
            certificates.beginTransaction(name);
            // Each table's second field (NUME for acts, SERIA for certificates) is set to
            // 'Schimbat'. The record is written back and also appended as a copy, which is why a
            // committed outcome counts 2.
            for (dbase::DbfFile* f : {&acts, &certificates}) {
                const dbase::Layout& L = f->layout();
                std::vector<char> rec(L.recordLength);
                f->read(1, 1, rec.data());
                dbase::encodeField(L.fields[1], std::string("Schimbat"), rec.data(), f->label());
                f->write(1, rec.data());
                f->append(rec.data());
            }
            acts.syncTransaction();
            certificates.syncTransaction();
            if (c.stopAfter == 0) ::kill(::getpid(), SIGKILL);
            // The commit record names both journals under the shared commit name; from this point
            // the cases expect the transaction to count as committed.
            dbase::writeCommitRecord(dir.path(), name, {acts.journalFile(), certificates.journalFile()});
            if (c.stopAfter == 1) ::kill(::getpid(), SIGKILL);
            // Only the acts' journal is removed here, so in the last case the certificates'
            // journal is still on disk.
            acts.commitTransaction();
            if (c.stopAfter == 2) ::kill(::getpid(), SIGKILL);
            return std::string("not killed");
        });
        ASSERT_NE(outcome.find("killed by signal"), std::string::npos) << outcome;

        // Whichever table is opened first decides nothing for the other.
        dbase::recoverJournal(dir / "certif.dbf");
        dbase::Database db(dir.path());
        EXPECT_EQ(show(db.scalar("SELECT count(*) FROM acte WHERE NUME = 'Schimbat'")), c.committed ? "2" : "0");
        EXPECT_EQ(show(db.scalar("SELECT count(*) FROM certif WHERE SERIA = 'Schimbat'")), c.committed ? "2" : "0");
        if (!c.committed) {
            EXPECT_EQ(changedSince(dir.path(), before), std::vector<std::string>{});
        }
        EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
    }
}

TEST(Transactions, JournalOfAnotherLayoutIsNotAppliedToATableThatReplacedIt) {
    TempDir dir;
    makeRegister(dir.path());
    const auto file = dir / "acte.dbf";
    const std::string outcome = inChild([&] {
        dbase::DbfFile acts(file);
        acts.lockExclusive();
        acts.beginTransaction(dbase::newCommitName());
        // Overwrites the first record with 'Z' bytes, so an applied journal would visibly differ
        // from the table copied in below.
        std::vector<char> rec(acts.layout().recordLength, 'Z');
        acts.write(0, rec.data());
        acts.syncTransaction();
        ::kill(::getpid(), SIGKILL);
        return std::string("not killed");
    });
    ASSERT_NE(outcome.find("killed by signal"), std::string::npos) << outcome;
    // The kill came after the journal was forced, so a journal is waiting for the next opener.
    ASSERT_TRUE(fs::exists(dbase::journalPath(file)));

    // The table is put in place another way (copied back by hand), with other fields.
    TempDir elsewhere;
    // NUME is 40 wide here, not 20, so the copied-in table has a different layout from the one the
    // journal was made for.
    dbase::createTable(elsewhere / "acte.dbf", {dbase::Decimal("CRT", 8), dbase::Char("NUME", 40)});
    dbase::Database(elsewhere.path()).exec("INSERT INTO acte (CRT, NUME) VALUES (1, 'Intreg')");
    fs::copy_file(elsewhere / "acte.dbf", file, fs::copy_options::overwrite_existing);

    dbase::Database db(dir.path());
    EXPECT_EQ(showRows(db.select("SELECT CRT, NUME FROM acte")), std::vector<std::string>{"1|Intreg"});
    // Opening the folder leaves the copied table untouched, so none of the journal was applied to
    // it.
    EXPECT_EQ(readBytes(file), readBytes(elsewhere / "acte.dbf"));
    // The journal that does not fit the table is removed, not left behind for a later opener.
    EXPECT_FALSE(fs::exists(dbase::journalPath(file)));
}

TEST(Transactions, ScratchFilesOfTheEngineAreRecognised) {
    struct Case {
        const char* name;
        bool scratch;
    };
    // The suffix is recognised in capitals too. A bare "journal" and a suffix with no table name
    // before it are not scratch files.
    const std::vector<Case> cases = {
        {"Nastere.dbf-journal", true}, {"NASTERE.DBF-JOURNAL", true}, {"Nastere.dbf-rewrite", true},
        {"orvelin-123-00ab.dbf-commit", true}, {"Nastere.dbf", false}, {"journal", false},
        {"Cerere.rtf", false}, {".dbf-journal", false},
    };
    for (const auto& c : cases) EXPECT_EQ(dbase::isEngineScratchFile(c.name), c.scratch) << c.name;
    TempDir dir;
    // The names the engine itself builds for journal, rewrite and commit files must all be
    // recognised.
    EXPECT_TRUE(dbase::isEngineScratchFile(dbase::journalPath(dir / "acte.dbf")));
    EXPECT_TRUE(dbase::isEngineScratchFile(dbase::rewritePath(dir / "acte.dbf")));
    EXPECT_TRUE(dbase::isEngineScratchFile(dbase::newCommitName()));
}

}  // namespace
