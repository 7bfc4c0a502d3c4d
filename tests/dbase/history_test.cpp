// The history of changes: what a change of a recorded table writes to Istoric.dbf,
// in the change's own transaction, and what it never writes.
#include "dbase/engine_support.h"

#include "dbase/dbase.h"
#include "dbase/dbf_file.h"
#include "dbase/disk_index.h"
#include "dbase/history.h"
#include "dbase/sql.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace enginetest;
using dbase::Value;

// A birth register in small: acts, their certificates and mentions, users, and a
// work table that is not recorded.
void makeFolder(const fs::path& dir) {
    dbase::declareHistory("acte", {"CRT", "CRT", {}});
    dbase::declareHistory("certif", {"CRT", "CRT", {}});
    dbase::declareHistory("mentiuni", {"IDMENT", "CRT", {}});
    dbase::declareHistory("utiliz", {"UTZ", "", {"PSD"}});
    dbase::createTable(dir / "acte.dbf", {dbase::Decimal("CRT", 10), dbase::Decimal("NR", 6), dbase::Date("DINDATA"),
                                          dbase::Char("CNUME", 32), dbase::Char("CPRENUME", 32)});
    dbase::createTable(dir / "certif.dbf", {dbase::Decimal("CRT", 10), dbase::Char("CERTIFS", 5),
                                            dbase::Decimal("CERTIFNR", 10)});
    dbase::createTable(dir / "mentiuni.dbf", {dbase::Decimal("CRT", 10), dbase::Decimal("IDMENT", 10),
                                              dbase::Char("MENTIUNE1", 254)});
    dbase::createTable(dir / "utiliz.dbf", {dbase::Char("UTZ", 20), dbase::Char("PSD", 32)});
    dbase::createTable(dir / "lucru.dbf", {dbase::Decimal("CRT", 10)});
    dbase::createTable(dir / "Istoric.dbf", dbase::historyFields());
}

// The history as lines "UTZ|ACTIUNE|TABELA|CHEIE|CRT|CAMP|PARTE|VECHI|NOU", in order.
std::vector<std::string> historyLines(dbase::Database& db) {
    return showRows(db.select("SELECT UTZ, ACTIUNE, TABELA, CHEIE, CRT, CAMP, PARTE, VECHI, NOU FROM Istoric ORDER BY rowid"));
}

TEST(History, AddChangeAndDeleteOfAnActWithItsCertificate) {
    TempDir dir;
    makeFolder(dir.path());
    dbase::Database db(dir.path());
    db.setAuthor({"ION", "POST-3"});
    {
        dbase::Transaction tx(db);
        db.exec("INSERT INTO acte (CRT, NR, DINDATA, CNUME, CPRENUME) VALUES (7, 12, '2024-03-05', 'POPESCU', 'ANA')");
        db.exec("INSERT INTO certif (CRT, CERTIFS, CERTIFNR) VALUES (7, 'N.18', 456)");
        tx.commit();
    }
    db.setAuthor({"MARIA", "POST-1"});
    db.exec("UPDATE acte SET CNUME = 'POPA', CPRENUME = 'ANA MARIA', NR = 12 WHERE CRT = 7");
    db.setAuthor({"ADMIN", "POST-1"});
    {
        dbase::Transaction tx(db);
        db.exec("DELETE FROM certif WHERE CRT = 7");
        db.exec("DELETE FROM acte WHERE CRT = 7");
        tx.commit();
    }
    EXPECT_EQ(historyLines(db), (std::vector<std::string>{
                                    "ION|ADAUGARE|acte|7|7|CRT|1||7",
                                    "ION|ADAUGARE|acte|7|7|NR|1||12",
                                    "ION|ADAUGARE|acte|7|7|DINDATA|1||05.03.2024",
                                    "ION|ADAUGARE|acte|7|7|CNUME|1||POPESCU",
                                    "ION|ADAUGARE|acte|7|7|CPRENUME|1||ANA",
                                    "ION|ADAUGARE|certif|7|7|CRT|1||7",
                                    "ION|ADAUGARE|certif|7|7|CERTIFS|1||N.18",
                                    "ION|ADAUGARE|certif|7|7|CERTIFNR|1||456",
                                    // NR was written again unchanged: no row.
                                    "MARIA|MODIFICARE|acte|7|7|CNUME|1|POPESCU|POPA",
                                    "MARIA|MODIFICARE|acte|7|7|CPRENUME|1|ANA|ANA MARIA",
                                    "ADMIN|STERGERE|certif|7|7|CRT|1|7|",
                                    "ADMIN|STERGERE|certif|7|7|CERTIFS|1|N.18|",
                                    "ADMIN|STERGERE|certif|7|7|CERTIFNR|1|456|",
                                    "ADMIN|STERGERE|acte|7|7|CRT|1|7|",
                                    "ADMIN|STERGERE|acte|7|7|NR|1|12|",
                                    "ADMIN|STERGERE|acte|7|7|DINDATA|1|05.03.2024|",
                                    "ADMIN|STERGERE|acte|7|7|CNUME|1|POPA|",
                                    "ADMIN|STERGERE|acte|7|7|CPRENUME|1|ANA MARIA|",
                                }));
    EXPECT_EQ(showRows(db.select("SELECT DISTINCT STATIE FROM Istoric ORDER BY 1")),
              (std::vector<std::string>{"POST-1", "POST-3"}));
    EXPECT_EQ(show(db.scalar("SELECT count(*) FROM Istoric WHERE DATA = date('now', 'localtime') AND length(ORA) = 8")),
              "18");
}

TEST(History, RolledBackChangesLeaveNoRow) {
    TempDir dir;
    makeFolder(dir.path());
    dbase::Database db(dir.path());
    db.setAuthor({"ION", "POST-3"});
    {
        dbase::Transaction tx(db);
        db.exec("INSERT INTO acte (CRT, NR, CNUME) VALUES (1, 1, 'RENUNTAT')");
        db.exec("INSERT INTO certif (CRT, CERTIFS) VALUES (1, 'N.1')");
    }  // not committed
    EXPECT_EQ(historyLines(db), std::vector<std::string>{});

    // Inside a transaction, a statement failing part-way takes back only its own rows.
    db.exec("INSERT INTO acte (CRT, NR, CNUME) VALUES (2, 2, 'A'), (3, 3, 'B')");
    {
        dbase::Transaction tx(db);
        db.exec("UPDATE acte SET CNUME = 'PRIMUL' WHERE CRT = 2");
        EXPECT_THROW(db.exec("UPDATE acte SET CNUME = CASE WHEN CRT = 3 THEN ?1 ELSE 'X' END", {std::string(40, 'Z')}),
                     dbase::Error);
        db.exec("DELETE FROM acte WHERE CRT = 3");
        tx.commit();
    }
    EXPECT_EQ(showRows(db.select("SELECT ACTIUNE, CHEIE, CAMP, VECHI, NOU FROM Istoric WHERE ACTIUNE <> 'ADAUGARE' "
                                 "AND CAMP IN ('CNUME', '') ORDER BY rowid")),
              (std::vector<std::string>{"MODIFICARE|2|CNUME|A|PRIMUL", "STERGERE|3|CNUME|B|"}));
    EXPECT_EQ(showRows(db.select("SELECT CRT, CNUME FROM acte")), std::vector<std::string>{"2|PRIMUL"});
}

TEST(History, LongValueSpansRowsWhole) {
    TempDir dir;
    makeFolder(dir.path());
    dbase::Database db(dir.path());
    // Three pieces of a hundred characters at most, the first two ending in a blank.
    std::string text;
    for (int i = 0; i < 99; ++i) text += "ă";
    text += " " + std::string(99, 'b') + " sfârşit";
    db.exec("INSERT INTO mentiuni (CRT, IDMENT, MENTIUNE1) VALUES (7, 31, ?1)", {text});
    db.exec("UPDATE mentiuni SET MENTIUNE1 = 'Scurt' WHERE IDMENT = 31");
    const auto added = db.select("SELECT PARTE, NOU FROM Istoric WHERE CAMP = 'MENTIUNE1' AND ACTIUNE = 'ADAUGARE' "
                                 "ORDER BY rowid");
    ASSERT_EQ(added.rows.size(), 3u);
    // Every piece but the last is a full field: its blanks at the end are the value's.
    std::string whole;
    for (size_t i = 0; i < added.rows.size(); ++i) {
        EXPECT_EQ(show(added.rows[i][0]), std::to_string(i + 1));
        std::string piece = std::get<std::string>(added.rows[i][1]);
        const auto chars = std::count_if(piece.begin(), piece.end(), [](char c) { return (c & 0xC0) != 0x80; });
        if (i + 1 < added.rows.size()) piece.append(size_t(dbase::kHistoryValueWidth - chars), ' ');
        whole += piece;
    }
    EXPECT_EQ(whole, text);
    EXPECT_EQ(showRows(db.select("SELECT CHEIE, CRT, PARTE, length(VECHI) > 0, NOU FROM Istoric "
                                 "WHERE ACTIUNE = 'MODIFICARE' ORDER BY rowid")),
              (std::vector<std::string>{"31|7|1|1|Scurt", "31|7|2|1|", "31|7|3|1|"}));
}

TEST(History, OnlyReadFromSqlAndPasswordsNeverWritten) {
    TempDir dir;
    makeFolder(dir.path());
    dbase::Database db(dir.path());
    db.exec("INSERT INTO utiliz (UTZ, PSD) VALUES ('ION', 'c2FyZWFzaSBoYXNoIGRlIHBhcm9sYQ==')");
    db.exec("UPDATE utiliz SET PSD = 'YWx0IGhhc2ggZGUgcGFyb2xhIG5vdQ==' WHERE UTZ = 'ION'");
    db.exec("INSERT INTO lucru (CRT) VALUES (1)");  // a work table: not recorded
    EXPECT_EQ(historyLines(db), (std::vector<std::string>{"|ADAUGARE|utiliz|ION|NULL|UTZ|1||ION",
                                                         "|ADAUGARE|utiliz|ION|NULL|PSD|1||***",
                                                         "|MODIFICARE|utiliz|ION|NULL|PSD|1|***|***"}));
    const std::string bytes = readBytes(dir / "Istoric.dbf");
    EXPECT_EQ(bytes.find("c2FyZWFz"), std::string::npos);
    EXPECT_EQ(bytes.find("YWx0IGhh"), std::string::npos);

    for (const char* sql : {"UPDATE Istoric SET UTZ = 'ALTUL'", "DELETE FROM Istoric",
                            "INSERT INTO Istoric (UTZ, ACTIUNE) VALUES ('FALS', 'STERGERE')"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(db.exec(sql), dbase::Error);
    }
    EXPECT_EQ(show(db.scalar("SELECT count(*) FROM Istoric WHERE UTZ = ''")), "3");
}

TEST(History, ChangesOutsideTheTablesAreRecordedAtOnce) {
    TempDir dir;
    makeFolder(dir.path());
    dbase::Database db(dir.path());
    db.setAuthor({"ADMIN", "POST-1"});
    db.recordOutside({{"SETARI", "CONSTANTE/COMUNA", dbase::kHistoryChanged, "", "CLUJ", "NAPOCA"}});
    EXPECT_EQ(historyLines(db),
              std::vector<std::string>{"ADMIN|MODIFICARE|SETARI|CONSTANTE/COMUNA|NULL||1|CLUJ|NAPOCA"});
    dbase::Transaction tx(db);
    EXPECT_THROW(db.recordOutside({{"SETARI", "K", dbase::kHistoryChanged, "", "a", "b"}}), dbase::Error);
}

// The history's index is not entered at each commit: the recorder vouches for its
// appends beside the index and the next reader enters them into it. A write to the
// history by anything else, or a tail file torn by a power cut, makes the index
// built anew: what it answers is always what the table holds.
TEST(History, IndexEntersTheRecordersAppendsAndIsBuiltAgainAfterAnyOtherWrite) {
    TempDir dir;
    makeFolder(dir.path());
    dbase::declareIndexes(dbase::kHistoryStem,
                          {{dbase::IndexSpec::Order, {"DATA", "ORA"}}, {dbase::IndexSpec::Equal, {"CRT"}}});
    const fs::path history = dir / "Istoric.dbf", index = dir / "Istoric.orx", tail = dir / "Istoric.orx-tail";
    dbase::Database db(dir.path());
    db.setAuthor({"ION", "POST-3"});
    auto add = [&](int64_t crt) { db.exec("INSERT INTO acte (CRT, NR, CNUME) VALUES (?1, 1, 'POP')", {crt}); };
    // Rows of one act, through the index (CRT) and in the index's order (DATA, ORA).
    auto rowsOf = [&](int64_t crt) { return show(db.scalar("SELECT count(*) FROM Istoric WHERE CRT = ?1", {crt})); };
    auto ordered = [&] { return show(db.scalar("SELECT count(*) FROM (SELECT CRT FROM Istoric ORDER BY DATA, ORA)")); };
    auto inode = [](const fs::path& f) {
        struct stat st{};
        return ::stat(f.c_str(), &st) == 0 ? uint64_t(st.st_ino) : 0;
    };

    add(1);
    EXPECT_EQ(rowsOf(1), "3");  // CRT, NR, CNUME
    const uint64_t built = inode(index);
    ASSERT_NE(built, 0u);
    add(2);
    add(3);
    EXPECT_TRUE(fs::exists(tail));
    EXPECT_EQ(rowsOf(3), "3");
    EXPECT_EQ(rowsOf(2), "3");
    EXPECT_EQ(ordered(), "9");
    EXPECT_EQ(inode(index), built) << "the appends were entered, not the index built anew";
    EXPECT_FALSE(fs::exists(tail));

    // Another program changes the first row's act, with the history's appends going on.
    add(4);
    {
        dbase::DbfFile file(history);
        const dbase::Layout& L = file.layout();
        const dbase::Field& crt = L.fields[size_t(L.find("CRT"))];
        const int fd = ::open(history.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "        99", 10, off_t(L.headerLength + crt.offset)), 10);
        ::close(fd);
    }
    add(5);
    EXPECT_EQ(rowsOf(99), "1");
    EXPECT_EQ(rowsOf(1), "2");
    EXPECT_EQ(rowsOf(5), "3");
    EXPECT_NE(inode(index), built);

    // A tail torn by a power cut vouches for nothing.
    add(6);
    ASSERT_TRUE(fs::exists(tail));
    std::string torn = readBytes(tail);
    torn.resize(torn.size() / 2);
    writeBytes(tail, torn);
    const uint64_t before = inode(index);
    EXPECT_EQ(rowsOf(6), "3");
    EXPECT_EQ(ordered(), "18");
    EXPECT_NE(inode(index), before);
}

// Two workstations writing an unrecorded and a recorded table of the data folder in
// opposite orders: each takes the history before any table, so one waits for the
// other and both transactions go through (neither waits on a lock the other holds
// while holding one it wants).
TEST(History, WritersOfTablesInOppositeOrdersBothCommit) {
    TempDir dir;
    makeFolder(dir.path());
    int ready[2], go[2], wrote[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(wrote), 0);
    const int child = startChild([&] {
        dbase::Database db(dir.path());
        db.setAuthor({"MARIA", "POST-2"});
        char c = 0;
        if (::write(ready[1], "r", 1) != 1 || ::read(go[0], &c, 1) != 1) return 2;  // the parent holds lucru
        dbase::Transaction tx(db);
        db.exec("INSERT INTO acte (CRT, NR) VALUES (2, 2)");
        if (::write(wrote[1], "w", 1) != 1) return 2;
        db.exec("INSERT INTO lucru (CRT) VALUES (2)");
        tx.commit();
        return 0;
    });
    {
        dbase::Database db(dir.path());
        db.setAuthor({"ION", "POST-1"});
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        dbase::Transaction tx(db);
        db.exec("INSERT INTO lucru (CRT) VALUES (1)");
        ASSERT_EQ(::write(go[1], "g", 1), 1);
        // The child writes acte now, or waits for this transaction: a second at most.
        pollfd p{wrote[0], POLLIN, 0};
        ::poll(&p, 1, 1000);
        db.exec("INSERT INTO acte (CRT, NR) VALUES (1, 1)");
        tx.commit();
    }
    EXPECT_EQ(waitChild(child), "");
    for (int* p : {ready, go, wrote}) {
        ::close(p[0]);
        ::close(p[1]);
    }
    dbase::Database db(dir.path());
    EXPECT_EQ(show(db.scalar("SELECT count(*) FROM lucru")), "2");
    EXPECT_EQ(showRows(db.select("SELECT UTZ, CRT FROM Istoric WHERE CAMP = 'CRT' ORDER BY rowid")),
              (std::vector<std::string>{"ION|1", "MARIA|2"}));
}

}  // namespace
