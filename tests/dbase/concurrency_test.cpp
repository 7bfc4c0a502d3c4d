// Several workstations on one table: processes appending together, a reader
// beside a writer, rewrites killed part-way, and exclusive use.
#include "dbase/engine_support.h"

#include "dbase/dbase.h"
#include "dbase/disk_index.h"
#include "dbase/sql.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

namespace {

using namespace enginetest;
using dbase::Value;
using Clock = std::chrono::steady_clock;

// Every record carries a number and fields derived from it, so a record mixing
// two writes, or cut short, shows.
const std::vector<dbase::FieldDef> kFields = {dbase::Decimal("CRT", 8), dbase::Char("TEXT", 30), dbase::Date("DATA"),
                                              dbase::Logical("BIFAT")};

// Each record's text contains non-ASCII letters, so every write also goes through the text
// encoding.
std::string textOf(std::int64_t n) { return "Înregistrarea " + std::to_string(n) + " ş"; }
// The day is n % 28 + 1, always from 1 to 28, so every date is valid in February 2000; e.g. n = 30
// gives 2000-02-03.
std::string dateOf(std::int64_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "2000-02-%02d", int(n % 28) + 1);
    return buf;
}
// BIFAT is n % 2, so the logical field alternates with the number.
std::vector<Value> rowOf(std::int64_t n) { return {n, textOf(n), dateOf(n), std::int64_t(n % 2)}; }

constexpr const char* kInsert = "INSERT INTO registru (CRT, TEXT, DATA, BIFAT) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kSelect = "SELECT CRT, TEXT, DATA, BIFAT FROM registru";

// The number of a consistent row, or -1.
std::int64_t numberOf(const std::vector<Value>& row) {
    // A row is consistent only if its number is an integer and its text, date and flag all match
    // the values derived from that number.
    const auto* n = std::get_if<std::int64_t>(&row[0]);
    if (!n || row[1] != Value(textOf(*n)) || row[2] != Value(dateOf(*n)) || row[3] != Value(std::int64_t(*n % 2)))
        return -1;
    return *n;
}

std::string describeRow(const std::vector<Value>& row) {
    std::string s;
    for (const auto& v : row) s += (s.empty() ? "" : "|") + show(v);
    return s;
}

// Appends rows n = first, first + 1, ... one statement each, with `pause` between them.
void appendRows(const fs::path& dir, std::int64_t first, int n,
                std::chrono::microseconds pause = std::chrono::microseconds(0)) {
    // Each call opens its own connection, as a separate workstation would. The prepared insert is
    // reset and rebound for every row, one statement per row.
    dbase::Database db(dir);
    dbase::Statement st = db.prepare(kInsert);
    for (int i = 0; i < n; ++i) {
        st.reset();
        st.bindAll(rowOf(first + i));
        st.next();
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
    }
}

// Two child processes each append 2000 rows, starting at 100000 and 200000. Every record must have
// a clean flag and a consistent row, and each number must appear exactly once.
TEST(Concurrency, TwoProcessesAppendingKeepEveryRecordWhole) {
    TempDir dir;
    const auto file = dir / "registru.dbf";
    dbase::createTable(file, kFields);
    std::vector<int> workers;
    for (int w = 1; w <= 2; ++w)
        workers.push_back(startChild([&, w] {
            appendRows(dir.path(), w * 100000, 2000);
            return 0;
        }));
    for (int pid : workers) EXPECT_EQ(waitChild(pid), "");

    const std::string bytes = readBytes(file);
    // The dBase header holds the record count at offset 4, the header length at offset 8 and the
    // record length at offset 10.
    const uint32_t headerLength = le16(bytes, 8), recordLength = le16(bytes, 10);
    ASSERT_EQ(le32(bytes, 4), 4000u);
    // The extra byte is the 0x1A end-of-file mark checked on the next line.
    ASSERT_EQ(bytes.size(), headerLength + 4000 * recordLength + 1);
    EXPECT_EQ(uint8_t(bytes.back()), 0x1A);
    for (uint32_t i = 0; i < 4000; ++i)
        ASSERT_EQ(bytes[headerLength + i * recordLength], ' ') << "record " << i + 1 << " has a bad flag";

    dbase::Database db(dir.path());
    std::set<std::int64_t> seen;
    for (const auto& row : db.select(kSelect).rows) {
        const std::int64_t n = numberOf(row);
        ASSERT_GE(n, 0) << "inconsistent row " << describeRow(row);
        EXPECT_TRUE(seen.insert(n).second) << "row " << n << " twice";
    }
    std::set<std::int64_t> expected;
    for (int w = 1; w <= 2; ++w)
        for (int i = 0; i < 2000; ++i) expected.insert(w * 100000 + i);
    EXPECT_EQ(seen, expected);
}

// The parent keeps reading while the child writes. Each scan must show rows 1 to k in order, never
// fewer rows than the scan before, and at least one scan must land mid-write.
TEST(Concurrency, ReaderBesideAWriterNeverSeesATornRow) {
    TempDir dir;
    dbase::createTable(dir / "registru.dbf", kFields);
    constexpr int kRows = 1000;
    dbase::Database db(dir.path());
    const int writer = startChild([&] {
        appendRows(dir.path(), 1, kRows, std::chrono::microseconds(100));  // a clerk's pace, sped up
        return 0;
    });

    int scans = 0, partial = 0, status = 0;
    size_t lastCount = 0;
    // With WNOHANG, waitpid returns 0 while the writer still runs; once it returns the child's
    // pid, status holds its exit.
    while (::waitpid(writer, &status, WNOHANG) == 0) {
        const auto rows = db.select(kSelect).rows;
        ++scans;
        ASSERT_GE(rows.size(), lastCount) << "records disappeared";
        lastCount = rows.size();
        partial += rows.size() > 0 && rows.size() < kRows;
        for (size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ(numberOf(rows[i]), std::int64_t(i) + 1) << "scan " << scans << ": " << describeRow(rows[i]);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a workstation's pause between reads
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed";
    EXPECT_EQ(db.select(kSelect).rows.size(), size_t(kRows));
    EXPECT_GT(partial, 0) << "no scan overlapped the writer (" << scans << " scans)";
}

// A table of 200,000 records, every third one marked deleted.
constexpr std::int64_t kBig = 200000;
// 200000 minus the 66666 multiples of 3 leaves 133334 live records.
constexpr std::int64_t kLive = kBig - kBig / 3;

// A single statement inserts rows 1 to kBig with the same derived text, date and flag that rowOf
// produces, so numberOf accepts them. It then marks every multiple of 3 as deleted.
void makeBigTable(const fs::path& dir) {
    dbase::createTable(dir / "registru.dbf", kFields);
    dbase::Database db(dir);
    db.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO registru (CRT, TEXT, DATA, BIFAT) "
        "SELECT i, 'Înregistrarea ' || i || ' ş', printf('2000-02-%02d', i % 28 + 1), i % 2 FROM n",
        {kBig});
    db.exec("DELETE FROM registru WHERE CRT % 3 = 0");
}

// newFields and newCount describe a finished rewrite. A pack drops deleted records, leaving kLive;
// the other two rewrites keep all kBig records.
struct Rewrite {
    const char* name;
    std::function<void(const fs::path&)> run;
    std::vector<dbase::FieldDef> newFields;
    uint32_t newCount;
};

// Each rewrite runs in a child process that is killed after a growing delay. Afterwards the file
// must be either the old table or the finished new one, readable with all live rows. Leftover
// files must disappear once the exclusive lock is next taken.
TEST(Concurrency, RewriteKilledPartWayLeavesTheOldOrTheNewTable) {
    TempDir master;
    makeBigTable(master.path());
    auto widerText = kFields;
    widerText[1].width = 40;
    auto withObs = kFields;
    withObs.push_back(dbase::Char("OBS", 10));
    const std::vector<Rewrite> rewrites = {
        {"pack", [](const fs::path& f) { dbase::packTable(f); }, kFields, uint32_t(kLive)},
        {"addField", [](const fs::path& f) { dbase::addField(f, dbase::Char("OBS", 10)); }, withObs, uint32_t(kBig)},
        {"alterFieldDesc", [](const fs::path& f) { dbase::alterFieldDesc(f, "TEXT", {"", '\0', 40, -1}); }, widerText,
         uint32_t(kBig)},
    };

    // With an index declared, a rewrite also builds the table's index as it goes.
    struct Declared {
        // Declares an index on CRT for this test only; the destructor clears the declaration even
        // when an assertion returns early.
        Declared() { dbase::declareIndexes("registru", {{dbase::IndexSpec::Equal, {"CRT"}}}); }
        ~Declared() { dbase::declareIndexes("registru", {}); }
    } declared;

    int leftBehind = 0;
    for (const auto& rewrite : rewrites) {
        TempDir dir;
        const auto file = dir / "registru.dbf";
        int interrupted = 0;
        int round = 0;
        // The growing delays aim for some kills early, some during the writing of new content, and
        // possibly some after the rewrite has finished.
        for (int delayMs : {1, 5, 15, 40, 80, 150}) {
            // Rounds alternate the path that clears leftovers: even rounds write a row first, odd
            // rounds take exclusive use first.
            const bool writeFirst = round++ % 2 == 0;
            SCOPED_TRACE(std::string(rewrite.name) + " killed after " + std::to_string(delayMs) + " ms");
            fs::copy_file(master / "registru.dbf", file, fs::copy_options::overwrite_existing);
            const int pid = startChild([&] {
                rewrite.run(file);
                return 0;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
            interrupted += WIFSIGNALED(status);
            ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));

            const auto fields = dbase::readFields(file);
            // For a pack only the record count changes (kBig to kLive); for the other rewrites the
            // field list changes.
            const bool rewritten = fields != kFields || le32(readBytes(file), 4) != uint32_t(kBig);
            if (rewritten) {
                EXPECT_EQ(fields, rewrite.newFields);
            }
            const std::string bytes = readBytes(file);
            EXPECT_EQ(le32(bytes, 4), rewritten ? rewrite.newCount : uint32_t(kBig));
            // The file must at least hold the header plus count × record length bytes.
            EXPECT_GE(bytes.size(), le16(bytes, 8) + uint64_t(le32(bytes, 4)) * le16(bytes, 10));

            dbase::Database db(dir.path());
            const auto rows = db.select(kSelect).rows;
            // The live row count is the same in the old and the new table, because deleted records
            // are hidden either way.
            ASSERT_EQ(rows.size(), size_t(kLive));
            for (size_t i = 0; i < rows.size(); ++i) {
                const std::int64_t n = numberOf(rows[i]);
                // Live numbers skip the multiples of 3; e.g. i = 2 gives 2 / 2 × 3 + 0 + 1 = 4,
                // and i = 3 gives 3 + 1 + 1 = 5.
                const std::int64_t want = std::int64_t(i / 2 * 3 + i % 2 + 1);  // 1, 2, 4, 5, 7, ...
                ASSERT_EQ(n, want) << "record " << describeRow(rows[i]);
            }
            // Files a killed rewrite left behind are not tables, and readers leave them be.
            const auto tables = db.select("SELECT name FROM sqlite_master WHERE type = 'table'");
            EXPECT_EQ(showRows(tables), std::vector<std::string>{"registru"});
            // What the killed rewrite left beside the table and its index (with the
            // index's own journal, which a write keeps between changes).
            auto leftovers = [&] {
                std::vector<std::string> names;
                for (const auto& e : fs::directory_iterator(dir.path())) {
                    const std::string name = e.path().filename().string();
                    if (name != "registru.dbf" && name != "registru.orx" && name != "registru.orx-journal")
                        names.push_back(name);
                }
                return names;
            };
            // Counts rounds in which the kill left extra files, to prove some kill landed while
            // new content was being written.
            leftBehind += !leftovers().empty();

            // The next holder of the exclusive lock removes the new content (and the
            // index being built) the killed rewrite left: a statement that writes, or
            // exclusive use. The killed process holds nothing: the table takes writes at once.
            if (writeFirst) {
                EXPECT_EQ(db.exec(kInsert, rowOf(kBig + 1)), 1);
            } else {
                { dbase::ExclusiveTable hold(file); }
                EXPECT_EQ(leftovers(), std::vector<std::string>{});
                EXPECT_EQ(db.exec(kInsert, rowOf(kBig + 1)), 1);
            }
            EXPECT_EQ(leftovers(), std::vector<std::string>{});
        }
        // Each rewrite must be interrupted at least once, or these checks would only ever see
        // finished rewrites.
        EXPECT_GT(interrupted, 0) << rewrite.name << " always finished before the kill";
    }
    EXPECT_GT(leftBehind, 0) << "no rewrite was killed while writing its new content";
}

// A child holds exclusive use for four seconds. A pack in the parent must fail with an error
// naming the table, while an insert must wait until the hold ends and then succeed.
TEST(Concurrency, ExclusiveUseElsewhereStopsAPackAndDelaysStatements) {
    TempDir dir;
    const auto file = dir / "registru.dbf";
    dbase::createTable(file, kFields);
    dbase::Database db(dir.path());
    ASSERT_EQ(db.exec(kInsert, rowOf(1)), 1);

    constexpr auto kHold = std::chrono::milliseconds(4000);
    int ready[2];
    // The pipe lets the parent start only once the child has actually taken the table.
    ASSERT_EQ(::pipe(ready), 0);
    const int holder = startChild([&] {
        dbase::ExclusiveTable hold(file);
        const char c = 'x';
        // A nonzero exit code here makes waitChild report the failure.
        if (::write(ready[1], &c, 1) != 1) return 2;
        std::this_thread::sleep_for(kHold);
        return 0;
    });
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the holder could not take the table";
    const auto held = Clock::now();

    try {
        dbase::packTable(file);
        ADD_FAILURE() << "pack ran while another process held the table";
    } catch (const dbase::Error& e) {
        EXPECT_NE(std::string(e.what()).find("registru.dbf"), std::string::npos) << e.what();
    }
    // The pack must fail within 6 seconds.
    EXPECT_LT(Clock::now() - held, std::chrono::seconds(6));

    // A statement waits for the holder and then goes through.
    EXPECT_EQ(db.exec(kInsert, rowOf(2)), 1);
    // Elapsed time is measured from when the holder signalled readiness, with a 100 ms tolerance.
    EXPECT_GE(Clock::now() - held, kHold - std::chrono::milliseconds(100));
    EXPECT_EQ(waitChild(holder), "");
    EXPECT_EQ(show(db.scalar("SELECT count(*) FROM registru")), "2");
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
