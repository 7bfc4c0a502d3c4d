// Measurements of the birth register on a large archive (500,000 acts by
// default), each taken on the dBase tables through the engine and on the same
// rows in a plain SQLite file, with the targets the register must meet.
//
//   orvelin-bench [--data DIR] [--acts N] [--table FILE] [--figures FILE] [--admin PATH]
//                 [--skip-peak] [--benchmark_...]
//
// The register is generated once into DIR/acts-N and reused while it is
// complete. Runs that write (append, pack, first use of the index) work on
// copies under DIR/acts-N/work. At the end a table of medians against the
// targets is printed (and written to FILE; the figures themselves to --figures).
// With --admin (orvelin-admin), the act list is also timed as that tool's whole
// process beside the sqlite3 shell's on the SQLite copy.
#include "bench_support.h"
#include "generator.h"

#include "core/history.h"
#include "core/tables.h"
#include "dbase/dbf_file.h"
#include "dbase/disk_index.h"
#include "dbase/folding.h"
#include "dbase/sql.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using orvelin::bench::GeneratedAct;
using orvelin::bench::InitializeBenchmarks;
using orvelin::bench::PublishTable;
using orvelin::bench::Register;
using dbase::Value;
using orvelin::bench::Clock;
using orvelin::bench::Guarded;
using orvelin::bench::MedianCollector;
using orvelin::bench::PeakResidentKb;
using orvelin::bench::RunSelf;
using orvelin::bench::SecondsSince;

// ---------------------------------------------------------------------------
// The statements. The act list reads the columns of the register window's grid
// (volume, year of the act date, number, letter, personal code, name, first
// names, father's and mother's first names) and the CRT that links the
// certificates and mentions.

constexpr const char* kActList =
    "SELECT VOLUM, DINDATA, NR, NRDET, CCNP, CNUME, CPRENUME, TPRENUME, MPRENUME, CRT "
    "FROM NastereOld ORDER BY DINDATA, NR";
// Both stores run this same text: LIKE with a trailing % matches names that begin with the given
// prefix. The engine's and SQLite's row counts are then compared.
constexpr const char* kNameSearch =
    "SELECT VOLUM, DINDATA, NR, NRDET, CCNP, CNUME, CPRENUME, TPRENUME, MPRENUME, CRT "
    "FROM NastereOld WHERE CNUME LIKE ?1 AND CPRENUME LIKE ?2 ORDER BY DINDATA, NR";
// The same, the names typed without diacritics ("Fara diacritice").
constexpr const char* kFoldedNameSearch =
    "SELECT VOLUM, DINDATA, NR, NRDET, CCNP, CNUME, CPRENUME, TPRENUME, MPRENUME, CRT "
    "FROM NastereOld WHERE fold_prefix(CNUME, ?1) AND fold_prefix(CPRENUME, ?2) ORDER BY DINDATA, NR";
// Each generated act has exactly one certificate and one mention, so a lookup by a generated CRT
// expects one row from this query and one from kMentionsOf.
constexpr const char* kCertificatesOf = "SELECT * FROM CNastereOld WHERE CRT = ?1 ORDER BY CERTIFDATA";
constexpr const char* kMentionsOf = "SELECT * FROM MentNOld WHERE CRT = ?1 ORDER BY MDATA, IDMENT";
// Removes the acts whose CRT ends in the given two digits. With ?1 = 7, CRT 1207 and 1307 go and
// 1208 stays, which is about one act in a hundred.
constexpr const char* kDeleteSome = "DELETE FROM NastereOld WHERE CRT % 100 = ?1";
// Uses SELECT * so every column of the act is read back, as the certificate and mention lookups
// do.
constexpr const char* kActOf = "SELECT * FROM NastereOld WHERE CRT = ?1";
// The first screen of the act list: the last 50 acts, newest first.
constexpr const char* kFirstScreen =
    "SELECT VOLUM, DINDATA, NR, NRDET, CCNP, CNUME, CPRENUME, TPRENUME, MPRENUME, CRT "
    "FROM NastereOld ORDER BY DINDATA DESC, NR DESC LIMIT 50";

// Prefix patterns for the wide name search; the engine's count for them is checked against
// SQLite's in nameSearchOrvelin.
const std::vector<Value> kNameParams = {std::string("POP%"), std::string("ION%")};
// A search of the register window that finds about 200 acts.
const std::vector<Value> kNarrowNameParams = {std::string("POP%"), std::string("ŞERBAN%")};
// ... typed by a clerk without diacritics nor capitals.
const std::vector<Value> kFoldedNameParams = {std::string("pop"), std::string("serban")};

// ---------------------------------------------------------------------------
// Settings and paths.

struct Settings {
    // Relative by default; main turns it into an absolute path before anything uses it.
    fs::path dataRoot = "bench-data";
    // Set by --acts; main rejects zero, which also keeps sampleActs' modulo away from zero.
    std::size_t acts = 500000;
    fs::path tableFile;
    fs::path figuresFile;
    fs::path admin;  // orvelin-admin, for the act list as a whole process
    // Set by --skip-peak, which main takes out before the benchmark library sees the flags.
    bool skipPeak = false;

    // With the defaults this is bench-data/acts-500000. Because the count is part of the path,
    // registers of different sizes are cached side by side.
    fs::path root() const { return dataRoot / ("acts-" + std::to_string(acts)); }
    fs::path registerDir() const { return root() / "register"; }
    fs::path nativeFile() const { return root() / "native.sqlite"; }
    // Written by ensureRegister only after both stores are complete. Its absence or stale content
    // makes the register regenerate.
    fs::path marker() const { return root() / "complete"; }
    // main deletes and recreates this directory before the benchmarks and deletes it again at the
    // end, so the copies never carry appends from an earlier run.
    fs::path work() const { return root() / "work"; }
};
// Filled by main before any benchmark runs. The lazily opened static connections below read their
// paths from it on first use.
Settings g;

// Figures measured outside Google Benchmark, in seconds, MB or KB.
std::map<std::string, double> g_extra;

// Bytes read from and written to table and index files while it lives, per
// iteration, kept as a figure in KB under `key` ("<figure>_read/orvelin").
class IoMeter {
public:
    // Snapshots the engine's I/O counters at construction; keep() reports the growth since then.
    IoMeter() : start_(dbase::ioCounts()) {}
    void count() { ++iterations_; }
    // Divides the byte growth by iterations times 1024 to give KB per iteration: 3 iterations
    // reading 196,608 bytes give 64 KB. With no iteration it writes no figure, which also avoids a
    // division by zero.
    void keep(const char* readKey, const char* writtenKey = nullptr) const {
        if (iterations_ == 0) return;
        const auto now = dbase::ioCounts();
        const double n = double(iterations_) * 1024.0;
        if (readKey)
            g_extra[readKey] = double(now.tableRead - start_.tableRead + now.indexRead - start_.indexRead) / n;
        if (writtenKey)
            g_extra[writtenKey] =
                double(now.tableWritten - start_.tableWritten + now.indexWritten - start_.indexWritten) / n;
    }

private:
    dbase::IoCounts start_;
    std::size_t iterations_ = 0;
};

// ---------------------------------------------------------------------------
// Reading results. Every column of every row is turned into a Value, on both
// sides, so that the comparison is between the stores and not the wrappers.

void addToChecksum(std::uint64_t& sum, const Value& v) {
    // Strings add their length, integers their value, and doubles their truncated value; any other
    // alternative adds nothing. The unsigned sum may wrap, which is harmless because it only keeps
    // the reads from being optimised away.
    if (const auto* s = std::get_if<std::string>(&v)) sum += s->size();
    else if (const auto* i = std::get_if<std::int64_t>(&v)) sum += static_cast<std::uint64_t>(*i);
    else if (const auto* d = std::get_if<double>(&v)) sum += static_cast<std::uint64_t>(*d);
}

// Steps the statement to its end and turns every column of every row into a Value, returning the
// row count.
std::size_t readAll(dbase::Statement& st, std::uint64_t& sum) {
    std::size_t rows = 0;
    // The column count is taken once, before stepping, and used for every row.
    const int cols = st.columnCount();
    while (st.next()) {
        for (int c = 0; c < cols; ++c) addToChecksum(sum, st.value(c));
        ++rows;
    }
    return rows;
}

class Native {
public:
    // Without SQLITE_OPEN_CREATE, sqlite3_open_v2 fails on a missing file instead of creating one,
    // so a wrong path throws here.
    explicit Native(const fs::path& file, bool readOnly = false) {
        const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file.string());
    }
    // Each Native owns its handle and closes it here.
    ~Native() { sqlite3_close(db_); }
    // Copying is removed so that two objects never close the same handle.
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;

    // Runs `sql` with `params`, reading every column of every row; returns the rows.
    std::size_t run(const char* sql, const std::vector<Value>& params, std::uint64_t& sum) const {
        sqlite3_stmt* s = nullptr;
        // A length of -1 makes SQLite read the SQL up to its terminating NUL.
        check(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr));
        // SQLite parameters are 1-based, so params[0] binds ?1, matching the ?1, ?2 of the
        // statements above.
        for (std::size_t i = 0; i < params.size(); ++i) orvelin::bench::BindValue(s, static_cast<int>(i + 1), params[i]);
        std::size_t rows = 0;
        const int cols = sqlite3_column_count(s);
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            for (int c = 0; c < cols; ++c) addToChecksum(sum, orvelin::bench::ColumnValue(s, c));
            ++rows;
        }
        // The statement is finalized before the step result is judged, so an error thrown by
        // check() does not leave it open.
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) check(rc);
        return rows;
    }

    // For callers that need only the row count; the checksum is computed and dropped.
    std::size_t run(const char* sql, const std::vector<Value>& params = {}) const {
        std::uint64_t sum = 0;
        return run(sql, params, sum);
    }

    // The rows changed by the most recent INSERT, UPDATE or DELETE on this connection. packNative
    // reads it straight after its DELETE.
    std::int64_t changes() const { return sqlite3_changes64(db_); }

    // fold() and fold_prefix() as the engine has them, for the searches without diacritics.
    Native& withFolding() {
        // Registers the functions on this handle only. Every fresh Native that runs a folded
        // search must call this again.
        dbase::registerFoldFunctions(db_);
        return *this;
    }

private:
    // SQLITE_DONE and SQLITE_ROW count as success, so check() can be given any step result.
    void check(int rc) const {
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
    }

    sqlite3* db_ = nullptr;
};

// ---------------------------------------------------------------------------
// Helpers.


void copyFile(const fs::path& from, const fs::path& to) {
    // overwrite_existing lets each iteration of packOrvelin replace the previous iteration's
    // packed copy with a fresh full one.
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// Writes dirty pages out so that a timed run does not pay for an earlier copy.
void flushToDisk(const fs::path& file) {
    // syncfs flushes the whole filesystem that holds the file, not just this file. A file that
    // cannot be opened is skipped silently.
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

// The act is taken by value, so the pooled row stays untouched and only the returned copy gets the
// new CRT.
std::vector<Value> withCrt(std::vector<Value> act, std::int64_t crt) {
    // The CRT column's position in actFields() is looked up once, on the first call, and reused
    // afterwards.
    static const std::size_t column = [] {
        const auto& f = orvelin::bench::actFields();
        const auto it = std::find_if(f.begin(), f.end(), [](const dbase::FieldDef& d) { return d.name == "CRT"; });
        return static_cast<std::size_t>(it - f.begin());
    }();
    act[column] = crt;
    return act;
}

// Acts spread over the register, for lookups and appends.
std::vector<std::size_t> sampleActs(std::size_t howMany) {
    std::vector<std::size_t> v;
    // A fixed nonzero start, so every call returns the same sequence. An xorshift state of zero
    // would stay zero.
    std::uint64_t x = 0x9E3779B97F4A7C15ULL;
    for (std::size_t i = 0; i < howMany; ++i) {
        // One xorshift step with shifts 13, 7 and 17. Because the start is shared, the first 64
        // acts of lookupCrts' 512 are the acts of actPool.
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // Reduced modulo the register size; the same act can be drawn twice.
        v.push_back(static_cast<std::size_t>(x % g.acts));
    }
    return v;
}

// ---------------------------------------------------------------------------
// The cached register.

std::string markerText(double dbaseSeconds, double nativeSeconds) {
    // One key and value per line. cachedRegisterUsable reads them back with >>, which works
    // because no value holds a blank.
    std::ostringstream s;
    s << "version " << orvelin::bench::kGeneratorVersion << "\nacts " << g.acts << "\ndbase_seconds "
      << dbaseSeconds << "\nnative_seconds " << nativeSeconds << "\n";
    return s.str();
}

// The cache is reused only if the marker's version and act count match, all four files exist, and
// every table holds exactly one row per act in both stores.
bool cachedRegisterUsable() {
    std::ifstream in(g.marker());
    if (!in) return false;
    std::map<std::string, std::string> kv;
    std::string k, v;
    while (in >> k >> v) kv[k] = v;
    if (kv["version"] != std::to_string(orvelin::bench::kGeneratorVersion) ||
        kv["acts"] != std::to_string(g.acts))
        return false;
    for (const char* t : {"NastereOld.dbf", "CNastereOld.dbf", "MentNOld.dbf"})
        if (!fs::exists(g.registerDir() / t)) return false;
    if (!fs::exists(g.nativeFile())) return false;
    // Any exception while opening or counting (a damaged or half-written file) sends the caller
    // back to generating.
    try {
        dbase::Database db(g.registerDir());
        Native native(g.nativeFile(), true);
        const auto n = static_cast<std::int64_t>(g.acts);
        for (const char* t : {"NastereOld", "CNastereOld", "MentNOld"}) {
            const std::string sql = std::string("SELECT COUNT(*) FROM ") + t;
            // All three tables must hold g.acts rows, since each act has one certificate and one
            // mention. The SQLite side counts the rows that SELECT 1 returns.
            if (db.scalar(sql) != Value{n}) return false;
            if (native.run(("SELECT 1 FROM " + std::string(t)).c_str()) != g.acts) return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    // The generation times stored in the marker are reported even when nothing was generated in
    // this run.
    g_extra["generate/orvelin"] = std::stod(kv["dbase_seconds"]);
    g_extra["generate/native"] = std::stod(kv["native_seconds"]);
    return true;
}

// Regenerates the whole register into an emptied root when the cached one is not usable.
void ensureRegister() {
    if (cachedRegisterUsable()) {
        std::cerr << "using the register in " << g.root() << "\n";
        return;
    }
    std::cerr << "generating " << g.acts << " acts into " << g.root() << "\n";
    // Cleared first, because both writers require that their files do not exist yet.
    fs::remove_all(g.root());
    fs::create_directories(g.root());
    const Register reg(g.acts);
    // Makes a progress callback that prints one line every 100,000 acts, labelled with the store
    // being written.
    auto progress = [](const char* what) {
        return [what](std::size_t done) {
            if (done % 100000 == 0) std::cerr << "  " << what << ": " << done << " acts\n";
        };
    };
    const double d = orvelin::bench::writeDbaseRegister(reg, g.registerDir(), progress("dBase"));
    std::cerr << "  dBase tables written in " << d << " s\n";
    const double n = orvelin::bench::writeNativeRegister(reg, g.nativeFile(), progress("SQLite"));
    std::cerr << "  SQLite file written in " << n << " s\n";
    // Written only after both writers have returned. An interrupted generation therefore leaves no
    // marker and is redone on the next run.
    std::ofstream(g.marker()) << markerText(d, n);
    g_extra["generate/orvelin"] = d;
    g_extra["generate/native"] = n;
}

// ---------------------------------------------------------------------------
// Long-lived connections, opened on first use and kept as the program keeps
// its own.

dbase::Database& registerDb() {
    // A function-local static, so it opens on first call (after main has set g) and stays open
    // until the program exits.
    static dbase::Database db(g.registerDir());
    return db;
}

Native& registerNative() {
    // Read-only, so the timed reads cannot change the cached SQLite file.
    static Native n(g.nativeFile(), true);
    return n;
}

// The register with the CRT index of the certificates and mentions built, as
// the daily maintenance leaves it.
dbase::Database& indexedDb() {
    // Builds the two CRT indexes in the cached register directory itself, not in a copy, on the
    // first call only. The build time is recorded as an info figure.
    static std::unique_ptr<dbase::Database> db = [] {
        const auto t0 = Clock::now();
        dbase::buildIndex(g.registerDir() / "CNastereOld.dbf", "CRT");
        dbase::buildIndex(g.registerDir() / "MentNOld.dbf", "CRT");
        g_extra["build_index/orvelin"] = SecondsSince(t0);
        return std::make_unique<dbase::Database>(g.registerDir());
    }();
    return *db;
}

// ---------------------------------------------------------------------------
// The benchmarks.

void actListOrvelin(benchmark::State& state) {
    // The statement is prepared inside the loop, so preparation is part of each timed iteration.
    std::uint64_t sum = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        auto st = registerDb().prepare(kActList);
        rows = readAll(st, sum);
    }
    benchmark::DoNotOptimize(sum);
    // Judged on the last iteration's count: the list must return every act of the register.
    if (rows != g.acts) state.SkipWithError("the act list did not return every act");
    state.counters["rows"] = static_cast<double>(rows);
}

void actListNative(benchmark::State& state) {
    std::uint64_t sum = 0;
    std::size_t rows = 0;
    // The SQLite side is not checked here; nameSearchOrvelin and the list check compare against
    // it.
    for (auto _ : state) rows = registerNative().run(kActList, {}, sum);
    benchmark::DoNotOptimize(sum);
    state.counters["rows"] = static_cast<double>(rows);
}

// The native count of matches, for checking the engine's.
std::size_t nativeNameHits() {
    // Counted once, on first call, after the engine's loop has finished, so its cost stays out of
    // the timed run.
    static const std::size_t hits = registerNative().run(kNameSearch, kNameParams);
    return hits;
}

std::size_t nativeNarrowHits() {
    static const std::size_t hits = registerNative().run(kNameSearch, kNarrowNameParams);
    return hits;
}

void nameSearchOrvelin(benchmark::State& state) {
    std::uint64_t sum = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        auto st = registerDb().prepare(kNameSearch);
        st.bindAll(kNameParams);
        rows = readAll(st, sum);
    }
    benchmark::DoNotOptimize(sum);
    // The engine must find exactly as many rows as SQLite does for the same patterns.
    if (rows != nativeNameHits()) state.SkipWithError("the name search found other acts than SQLite");
    state.counters["hits"] = static_cast<double>(rows);
}

void nameSearchNative(benchmark::State& state) {
    std::uint64_t sum = 0;
    std::size_t rows = 0;
    for (auto _ : state) rows = registerNative().run(kNameSearch, kNameParams, sum);
    benchmark::DoNotOptimize(sum);
    state.counters["hits"] = static_cast<double>(rows);
}

const std::vector<std::int64_t>& lookupCrts() {
    // The CRTs of 512 sampled acts. They are computed with Register::crt, so no register object is
    // needed.
    static const std::vector<std::int64_t> crts = [] {
        std::vector<std::int64_t> v;
        for (std::size_t i : sampleActs(512)) v.push_back(Register::crt(i));
        return v;
    }();
    return crts;
}

// Cycles through the 512 sampled CRTs. Each iteration asks three queries that should each return
// one row, so found must equal asked.
void byCrtOrvelin(benchmark::State& state) {
    auto& db = indexedDb();
    std::size_t i = 0, found = 0, asked = 0;
    IoMeter io;
    for (auto _ : state) {
        // i % 512 wraps the list, so long runs revisit the same CRTs.
        const Value crt = lookupCrts()[i++ % lookupCrts().size()];
        const auto act = db.select(kActOf, {crt});
        const auto certificates = db.select(kCertificatesOf, {crt});
        const auto mentions = db.select(kMentionsOf, {crt});
        found += act.rows.size() + certificates.rows.size() + mentions.rows.size();
        asked += 3;
        io.count();
    }
    // Only bytes read are kept; these lookups write nothing.
    io.keep("by_crt_read/orvelin");
    if (found != asked) state.SkipWithError("an act, its certificate or its mention was not found by CRT");
}

// The same three lookups on the long-lived read-only SQLite connection, with no index build and no
// I/O meter.
void byCrtNative(benchmark::State& state) {
    std::size_t i = 0, found = 0, asked = 0;
    std::uint64_t sum = 0;
    for (auto _ : state) {
        const Value crt = lookupCrts()[i++ % lookupCrts().size()];
        found += registerNative().run(kActOf, {crt}, sum);
        found += registerNative().run(kCertificatesOf, {crt}, sum);
        found += registerNative().run(kMentionsOf, {crt}, sum);
        asked += 3;
    }
    benchmark::DoNotOptimize(sum);
    if (found != asked) state.SkipWithError("an act, its certificate or its mention was not found by CRT");
}

// First use of the indexes after another workstation changed the tables: a
// child process appends an act, a certificate and a mention, then a fresh
// connection asks for one act with its children, for the first screen of the
// act list, or searches by name.
fs::path firstUseDir() { return g.work() / "first-use"; }

// Shared by every benchmark that appends through a child and only ever increases. No two foreign
// appends in a run therefore carry the same CRT.
std::int64_t g_foreignCrt = 9000000000;

// Copies all three tables once per run, flushes them, and gives each a CRT index. Later calls
// return at once, so the copies keep every foreign append made by the benchmarks before.
void prepareFirstUse() {
    static bool done = false;
    if (done) return;
    for (const char* t : {"NastereOld.dbf", "CNastereOld.dbf", "MentNOld.dbf"}) {
        copyFile(g.registerDir() / t, firstUseDir() / t);
        flushToDisk(firstUseDir() / t);
        dbase::buildIndex(firstUseDir() / t, "CRT");
    }
    done = true;
}

// One act appended elsewhere, then `ask` on a fresh connection, timed.
template <class Ask>
void afterForeignAppend(benchmark::State& state, const char* readKey, Ask ask) {
    // The copies and indexes are made before the clock starts for any iteration.
    prepareFirstUse();
    IoMeter io;
    for (auto _ : state) {
        // Runs this program with --append-child to add one act, certificate and mention to the
        // copies. This happens before t0, so the append itself is not timed.
        RunSelf({"--append-child", firstUseDir().string(), std::to_string(g_foreignCrt++)});
        const auto t0 = Clock::now();
        // A new connection on each iteration, so the engine meets tables changed since it last
        // looked. Opening it is inside the timed span.
        dbase::Database db(firstUseDir());
        const std::string problem = ask(db);
        // Manual time: the benchmarks using this are registered with UseManualTime.
        state.SetIterationTime(SecondsSince(t0));
        io.count();
        // The lambda returns an empty string when its check passes and a message otherwise.
        if (!problem.empty()) state.SkipWithError(problem.c_str());
    }
    io.keep(readKey);
}

void firstScreenOrvelin(benchmark::State& state) {
    afterForeignAppend(state, "first_screen_read/orvelin", [](dbase::Database& db) -> std::string {
        std::uint64_t sum = 0;
        auto st = db.prepare(kFirstScreen);
        // kFirstScreen has LIMIT 50 and the register holds far more acts, so anything but 50 rows
        // is an error.
        return readAll(st, sum) == 50 ? "" : "the first screen did not have 50 acts";
    });
}

// No foreign append on the SQLite side: it only opens a fresh read-only connection and reads the
// first screen.
void firstScreenNative(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Native fresh(g.nativeFile(), true);
        const std::size_t rows = fresh.run(kFirstScreen);
        state.SetIterationTime(SecondsSince(t0));
        if (rows != 50) state.SkipWithError("the first screen did not have 50 acts");
    }
}

void nameSearchFirstUseOrvelin(benchmark::State& state) {
    afterForeignAppend(state, "name_search_first_use_read/orvelin", [](dbase::Database& db) -> std::string {
        std::uint64_t sum = 0;
        auto st = db.prepare(kNameSearch);
        st.bindAll(kNarrowNameParams);
        const std::size_t rows = readAll(st, sum);
        // Compared with SQLite's count on the unchanged register. The appended act's names do not
        // start with the searched prefixes, so they leave the count the same.
        return rows == nativeNarrowHits() ? "" : "the name search found other acts than SQLite";
    });
}

// The native count of the folded search's matches (SQLite reads its whole table).
std::size_t nativeFoldedHits() {
    // A temporary connection with the fold functions, used once on first call and closed at the
    // end of the statement.
    static const std::size_t hits = Native(g.nativeFile(), true).withFolding().run(kFoldedNameSearch, kFoldedNameParams);
    return hits;
}

void foldedNameSearchFirstUseOrvelin(benchmark::State& state) {
    afterForeignAppend(state, "folded_name_search_first_use_read/orvelin", [](dbase::Database& db) -> std::string {
        std::uint64_t sum = 0;
        auto st = db.prepare(kFoldedNameSearch);
        st.bindAll(kFoldedNameParams);
        const std::size_t rows = readAll(st, sum);
        // The engine's count must equal SQLite's, and must be no smaller than the exact narrow
        // search's count, because every exact match also matches when folded.
        if (rows != nativeFoldedHits()) return "the folded name search found other acts than SQLite";
        return rows >= nativeNarrowHits() ? "" : "the folded name search found fewer acts than the exact one";
    });
}

void foldedNameSearchFirstUseNative(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Native fresh(g.nativeFile(), true);
        // The fold functions are registered on each fresh connection inside the timed span, as the
        // folded search needs them.
        fresh.withFolding().run(kFoldedNameSearch, kFoldedNameParams);
        state.SetIterationTime(SecondsSince(t0));
    }
}

void nameSearchFirstUseNative(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Native fresh(g.nativeFile(), true);
        fresh.run(kNameSearch, kNarrowNameParams);
        state.SetIterationTime(SecondsSince(t0));
    }
}


void byCrtFirstUseOrvelin(benchmark::State& state) {
    // Static, so each repetition continues through lookupCrts where the previous one stopped.
    static std::size_t k = 0;
    afterForeignAppend(state, "by_crt_first_use_read/orvelin", [](dbase::Database& db) -> std::string {
        const Value crt = lookupCrts()[k++ % lookupCrts().size()];
        const auto act = db.select(kActOf, {crt});
        const auto certificates = db.select(kCertificatesOf, {crt});
        const auto mentions = db.select(kMentionsOf, {crt});
        // Each lookup must return exactly one row; a sampled act has one certificate and one
        // mention.
        return act.rows.size() == 1 && certificates.rows.size() == 1 && mentions.rows.size() == 1
                   ? ""
                   : "an act, its certificate or its mention was not found by CRT";
    });
}

// The program's own path: its one connection, used before, asks again after
// another workstation appended (the indexes are checked against their tables
// again, the SQLite side of the connection is kept).
void byCrtAfterAppendOrvelin(benchmark::State& state) {
    // The connection stays open for the whole run and is never reopened between iterations.
    prepareFirstUse();
    static dbase::Database db(firstUseDir());
    static std::size_t k = 0;
    // Reads once before the loop so that the connection has read the tables and their indexes
    // before the first foreign append.
    db.select(kActOf, {lookupCrts()[0]});  // in use before the other workstation writes
    IoMeter io;
    for (auto _ : state) {
        // The append is done before t0; only the three lookups on the open connection are timed.
        RunSelf({"--append-child", firstUseDir().string(), std::to_string(g_foreignCrt++)});
        const Value crt = lookupCrts()[k++ % lookupCrts().size()];
        const auto t0 = Clock::now();
        const auto act = db.select(kActOf, {crt});
        const auto certificates = db.select(kCertificatesOf, {crt});
        const auto mentions = db.select(kMentionsOf, {crt});
        state.SetIterationTime(SecondsSince(t0));
        io.count();
        if (act.rows.size() != 1 || certificates.rows.size() != 1 || mentions.rows.size() != 1)
            state.SkipWithError("an act, its certificate or its mention was not found by CRT");
    }
    io.keep("by_crt_after_append_read/orvelin");
}

void byCrtFirstUseNative(benchmark::State& state) {
    // Local, so every repetition starts again from the first sampled CRT.
    std::size_t k = 0;
    for (auto _ : state) {
        const Value crt = lookupCrts()[k++ % lookupCrts().size()];
        const auto t0 = Clock::now();
        Native fresh(g.nativeFile(), true);
        std::uint64_t sum = 0;
        const std::size_t found =
            fresh.run(kActOf, {crt}, sum) + fresh.run(kCertificatesOf, {crt}, sum) + fresh.run(kMentionsOf, {crt}, sum);
        state.SetIterationTime(SecondsSince(t0));
        if (found != 3) state.SkipWithError("an act, its certificate or its mention was not found by CRT");
    }
}

// Appending one act, as the editor's save does: one INSERT statement each time.
const std::vector<std::vector<Value>>& actPool() {
    // 64 sampled acts, generated with the default seed, so they are rows of the cached register.
    // The appends insert copies of them under new CRTs.
    static const std::vector<std::vector<Value>> pool = [] {
        const Register reg(g.acts);
        std::vector<std::vector<Value>> v;
        GeneratedAct a;
        for (std::size_t i : sampleActs(64)) {
            reg.fill(i, a);
            v.push_back(a.act);
        }
        return v;
    }();
    return pool;
}

const std::string& actInsertSql() {
    // Built once from the act columns and reused by every append, in both stores, since the SQLite
    // tables have the same column names.
    static const std::string sql = orvelin::bench::insertSql("NastereOld", orvelin::bench::actFields());
    return sql;
}

// Starts at 5,000,000,000 and grows by one per append. It is shared by all append benchmarks,
// including the setup insert of appendHistoryDb, so no inserted act reuses a CRT.
std::int64_t g_nextCrt = 5000000000;

// One INSERT per iteration, timed by the library itself. Written bytes are recorded only when a
// key is given.
void appendOrvelin(benchmark::State& state, dbase::Database& db, const char* writtenKey) {
    std::size_t i = 0;
    IoMeter io;
    for (auto _ : state) {
        db.exec(actInsertSql(), withCrt(actPool()[i++ % actPool().size()], g_nextCrt++));
        io.count();
    }
    io.keep(nullptr, writtenKey);
}

void appendNative(benchmark::State& state, Native& db) {
    std::size_t i = 0;
    for (auto _ : state) {
        // SQLite's result is not checked here; the row count of an INSERT is zero.
        db.run(actInsertSql().c_str(), withCrt(actPool()[i++ % actPool().size()], g_nextCrt++));
    }
}

dbase::Database& appendFullDb() {
    static std::unique_ptr<dbase::Database> db = [] {
        // Only the act table is copied. Its full 500,000-row history makes this the append into a
        // large table.
        copyFile(g.registerDir() / "NastereOld.dbf", g.work() / "append-full" / "NastereOld.dbf");
        flushToDisk(g.work() / "append-full" / "NastereOld.dbf");
        auto db = std::make_unique<dbase::Database>(g.work() / "append-full");
        db->select(kActOf, {std::int64_t{-1}});  // the indexes are built before the appends are timed
        return db;
    }();
    return *db;
}

// A freshly created empty act table in its own directory. It is made once per run and then grows
// by every append of the run.
dbase::Database& appendEmptyDb() {
    static std::unique_ptr<dbase::Database> db = [] {
        const fs::path dir = g.work() / "append-empty";
        fs::remove_all(dir);
        fs::create_directories(dir);
        orvelin::CreateBirthTable(dir / "NastereOld.dbf");
        return std::make_unique<dbase::Database>(dir);
    }();
    return *db;
}

// The same empty register with the history of changes beside it: every act added
// also writes its values to Istoric.dbf in the same transaction.
dbase::Database& appendHistoryDb() {
    // Like appendEmptyDb, with a history table beside it and an author set for the recorded
    // changes.
    static std::unique_ptr<dbase::Database> db = [] {
        const fs::path dir = g.work() / "append-history";
        fs::remove_all(dir);
        fs::create_directories(dir);
        orvelin::CreateBirthTable(dir / "NastereOld.dbf");
        orvelin::CreateHistoryTable(dir / "Istoric.dbf");
        auto db = std::make_unique<dbase::Database>(dir);
        db->setAuthor({"ION", "POST-1"});
        // An office's history has its index: a first act and a first look at the history.
        db->exec(actInsertSql(), withCrt(actPool()[0], g_nextCrt++));
        // CRT -1 is never generated. The query only makes the connection read the history before
        // the timed appends begin.
        db->select("SELECT count(*) FROM Istoric WHERE CRT = -1");
        return db;
    }();
    return *db;
}

// One act added with the history and one without, in turns, so that both sides see
// the same moments of the machine (the disk's flushes vary with what else runs).
// The time with the history is the benchmark's; the time without, over the same
// repetition, is kept for the table (median of the repetitions, like the others).
std::vector<double> g_withoutHistory;

// Both sides insert the same pooled act, each under its own new CRT. Only the time with history
// goes to the library; the other side's time is accumulated for the table.
void appendHistoryPaired(benchmark::State& state) {
    dbase::Database& with = appendHistoryDb();
    dbase::Database& without = appendEmptyDb();
    std::size_t i = 0;
    double spentWithout = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        const auto& act = actPool()[i++ % actPool().size()];
        // i is already incremented, so the first iteration (i = 1) runs the table without history
        // first and the second runs the table with history first.
        const bool withFirst = (i % 2) == 0;
        double tWith = 0;
        for (int side = 0; side < 2; ++side) {
            // Worked through: with withFirst false, side 0 gives history false (the table without
            // history) and side 1 gives history true.
            const bool history = (side == 0) == withFirst;
            const auto t0 = std::chrono::steady_clock::now();
            (history ? with : without).exec(actInsertSql(), withCrt(act, g_nextCrt++));
            (history ? tWith : spentWithout) += SecondsSince(t0);
        }
        state.SetIterationTime(tWith);
        ++n;
    }
    // One mean per repetition, in seconds per act. printTable takes the median of these as the
    // figure's native column.
    if (n > 0) g_withoutHistory.push_back(spentWithout / double(n));
}

// A year of 100,000 changes in the history, spread over its days, as the recorder
// writes them (several fields per change, a few users and tables).
fs::path historyYearDir() {
    // Built once per run: main wipes the work directory at start, and later calls find the file
    // and return at once.
    const fs::path dir = g.work() / "history-year";
    if (fs::exists(dir / "Istoric.dbf")) return dir;
    fs::create_directories(dir);
    orvelin::CreateHistoryTable(dir / "Istoric.dbf");
    dbase::DbfFile file(dir / "Istoric.dbf");
    // The records are written straight into the file, bypassing SQL, so the file is held
    // exclusively while they are written.
    file.lockExclusive();
    const dbase::Layout& L = file.layout();
    std::vector<char> rec(L.recordLength);
    auto put = [&](const char* field, const Value& v) {
        // Encodes the value into the field's bytes inside the reusable record buffer.
        dbase::encodeField(L.fields[size_t(L.find(field))], v, rec.data(), file.label());
    };
    // Dates are relative to today, so the window's last thirty days always fall inside the data.
    const QDate today = QDate::currentDate();
    const char* users[] = {"ION", "MARIA", "ADMIN", "ELENA"};
    const char* tables[] = {"Nastere", "CNastere", "MentN", "Casatorie", "Decese"};
    const char* fields[] = {"CNUME", "CPRENUME", "NR", "DINDATA", "CERTIFNR"};
    constexpr int kChanges = 100000;
    for (int i = 0; i < kChanges; ++i) {
        dbase::blankRecord(L, rec.data());
        // Spreads the changes evenly over the past year: i = 0 gives today minus 365 days, i =
        // 50,000 today minus 183, and i = 99,999 yesterday.
        const QDate day = today.addDays(-365 + i * 365 / kChanges);
        put("DATA", day.toString(QStringLiteral("yyyy-MM-dd")).toStdString());
        put("ORA", std::string("10:15:00"));
        put("STATIE", std::string("POST-1"));
        // Cycles through four users. historyWindowOpen therefore expects exactly four.
        put("UTZ", std::string(users[i % 4]));
        put("ACTIUNE", std::string(dbase::kHistoryChanged));
        put("TABELA", std::string(tables[i % 5]));
        // i / 3 gives three consecutive changes the same key and CRT: 0, 0, 0, 1, 1, 1 and so on.
        put("CHEIE", std::to_string(i / 3));
        put("CRT", std::int64_t(i / 3));
        put("CAMP", std::string(fields[i % 5]));
        put("PARTE", std::int64_t(1));
        put("VECHI", std::string("POPESCU"));
        put("NOU", std::string("POPA"));
        file.append(rec.data());
    }
    file.unlockExclusive();
    return dir;
}

// Opening the history window: its users and the last thirty days, as the window reads them.
void historyWindowOpen(benchmark::State& state) {
    const fs::path dir = historyYearDir();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        dbase::Database db(dir);
        // Both reads are timed together with opening the connection, as the window does them on
        // opening.
        const QStringList users = orvelin::HistoryUsers(db);
        orvelin::HistoryFilter f;
        f.from = QDate::currentDate().addDays(-30);
        f.to = QDate::currentDate();
        const auto shown = orvelin::ReadHistory(db, f);
        state.SetIterationTime(SecondsSince(t0));
        // Four users and at least one change in the last thirty days are expected from the data
        // built above.
        if (users.size() != 4 || shown.empty()) state.SkipWithError("the history showed nothing");
        state.counters["rows"] = double(shown.size());
    }
}

Native& appendFullNative() {
    static std::unique_ptr<Native> db = [] {
        // A copy of the whole SQLite file, so the appends never touch the cached register.
        copyFile(g.nativeFile(), g.work() / "append-full.sqlite");
        flushToDisk(g.work() / "append-full.sqlite");
        return std::make_unique<Native>(g.work() / "append-full.sqlite");
    }();
    return *db;
}

Native& appendEmptyNative() {
    static std::unique_ptr<Native> db = [] {
        const fs::path file = g.work() / "append-empty.sqlite";
        // Removed first, because writeNativeRegister requires the file not to exist.
        fs::remove(file);
        {
            // An empty copy of the act table, made by the generator on zero acts.
            orvelin::bench::writeNativeRegister(Register(0), file);
        }
        return std::make_unique<Native>(file);
    }();
    return *db;
}

// Packing the act table after some acts were deleted (one in a hundred).
void packOrvelin(benchmark::State& state) {
    // Each iteration copies the full table again, deletes about one act in a hundred, and times
    // only the pack.
    const fs::path dir = g.work() / "pack";
    const fs::path file = dir / "NastereOld.dbf";
    for (auto _ : state) {
        copyFile(g.registerDir() / "NastereOld.dbf", file);
        std::int64_t deleted = 0;
        {
            dbase::Database db(dir);
            // The connection is closed at the end of this block, before the file is flushed and
            // packed.
            deleted = db.exec(kDeleteSome, {std::int64_t{7}});
        }
        flushToDisk(file);
        const auto before = fs::file_size(file);
        const auto t0 = Clock::now();
        dbase::packTable(file);
        state.SetIterationTime(SecondsSince(t0));
        // At least one act must have been deleted and the packed file must be smaller than before.
        if (deleted == 0 || fs::file_size(file) >= before)
            state.SkipWithError("packing did not shrink the table");
        state.counters["deleted"] = static_cast<double>(deleted);
    }
}

// The SQLite side is dropped to the act table and compacted first, so that the timed VACUUM, like
// the engine's pack, rewrites only the acts.
void packNative(benchmark::State& state) {
    const fs::path file = g.work() / "pack.sqlite";
    for (auto _ : state) {
        copyFile(g.nativeFile(), file);
        std::int64_t deleted = 0;
        {
            Native db(file);
            // Only the act table is packed on the other side too.
            db.run("DROP TABLE CNastereOld");
            db.run("DROP TABLE MentNOld");
            db.run("VACUUM");
            db.run(kDeleteSome, {std::int64_t{7}});
            // Read right after the DELETE, before any other statement can change the count.
            deleted = db.changes();
        }
        flushToDisk(file);
        Native db(file);
        const auto t0 = Clock::now();
        // Only this second VACUUM, on a fresh connection, is timed.
        db.run("VACUUM");
        state.SetIterationTime(SecondsSince(t0));
        state.counters["deleted"] = static_cast<double>(deleted);
    }
}

void registerBenchmarks() {
    using benchmark::kMicrosecond;
    using benchmark::kMillisecond;
    // One iteration per repetition and five repetitions, reporting only the aggregates. This is
    // meant for runs that each take a long time or change their files.
    auto heavy = [](benchmark::internal::Benchmark* b) {
        b->Unit(kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    heavy(benchmark::RegisterBenchmark("act_list/orvelin", Guarded(actListOrvelin)));
    heavy(benchmark::RegisterBenchmark("act_list/native", Guarded(actListNative)));
    // No fixed iteration count: the library picks how many iterations each repetition runs.
    for (auto* b : {benchmark::RegisterBenchmark("name_search/orvelin", Guarded(nameSearchOrvelin)),
                    benchmark::RegisterBenchmark("name_search/native", Guarded(nameSearchNative))})
        b->Unit(kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    for (auto* b : {benchmark::RegisterBenchmark("by_crt/orvelin", Guarded(byCrtOrvelin)),
                    benchmark::RegisterBenchmark("by_crt/native", Guarded(byCrtNative))})
        b->Unit(kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
    // A lookup of about a millisecond after a child process: one sample per
    // repetition is at the mercy of the machine's other work, so each repetition
    // is the mean of ten.
    for (auto* b : {benchmark::RegisterBenchmark("by_crt_first_use/orvelin", Guarded(byCrtFirstUseOrvelin)),
                    benchmark::RegisterBenchmark("by_crt_first_use/native", Guarded(byCrtFirstUseNative)),
                    benchmark::RegisterBenchmark("by_crt_after_append/orvelin", Guarded(byCrtAfterAppendOrvelin))})
        b->Unit(kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime();
    // These time themselves with SetIterationTime, so each gets manual time on top of the heavy
    // settings.
    for (auto* b : {benchmark::RegisterBenchmark("first_screen/orvelin", Guarded(firstScreenOrvelin)),
                    benchmark::RegisterBenchmark("first_screen/native", Guarded(firstScreenNative)),
                    benchmark::RegisterBenchmark("name_search_first_use/orvelin", Guarded(nameSearchFirstUseOrvelin)),
                    benchmark::RegisterBenchmark("name_search_first_use/native", Guarded(nameSearchFirstUseNative)),
                    benchmark::RegisterBenchmark("folded_name_search_first_use/orvelin",
                                                 Guarded(foldedNameSearchFirstUseOrvelin)),
                    benchmark::RegisterBenchmark("folded_name_search_first_use/native",
                                                 Guarded(foldedNameSearchFirstUseNative))}) {
        heavy(b);
        b->UseManualTime();
    }
    // Each repetition runs for at least 0.2 s, so a single append's cost is averaged over many
    // inserts.
    auto append = [](const char* name, std::function<void(benchmark::State&)> fn) {
        benchmark::RegisterBenchmark(name, Guarded(fn))
            ->Unit(kMicrosecond)
            ->MinTime(0.2)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    };
    append("append_empty/orvelin", [](benchmark::State& s) { appendOrvelin(s, appendEmptyDb(), nullptr); });
    append("append_empty/native", [](benchmark::State& s) { appendNative(s, appendEmptyNative()); });
    append("append_full/orvelin",
           [](benchmark::State& s) { appendOrvelin(s, appendFullDb(), "append_full_written/orvelin"); });
    append("append_full/native", [](benchmark::State& s) { appendNative(s, appendFullNative()); });
    // Beside its time without the history, measured again in the same run.
    benchmark::RegisterBenchmark("append_history/orvelin", Guarded(appendHistoryPaired))
        ->Unit(kMicrosecond)
        ->MinTime(0.2)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->UseManualTime();
    // The history's files are built on the first run, outside the timed span, because timing is
    // manual.
    auto* history = benchmark::RegisterBenchmark("history_window/orvelin", Guarded(historyWindowOpen));
    heavy(history);
    history->UseManualTime();
    for (auto* b : {benchmark::RegisterBenchmark("pack/orvelin", Guarded(packOrvelin)),
                    benchmark::RegisterBenchmark("pack/native", Guarded(packNative))}) {
        heavy(b);
        b->UseManualTime();
    }
}

// ---------------------------------------------------------------------------
// Peak memory of the act list, each side in a fresh process.

int childPeakActList(const std::string& side, const fs::path& where) {
    // Runs in a child process so that the reported peak belongs to one query. "orvelin" streams
    // the rows, "orvelin-held" keeps the whole result, and any other side reads the SQLite file.
    std::uint64_t sum = 0;
    std::size_t rows = 0;
    if (side == "orvelin") {
        dbase::Database db(where);
        auto st = db.prepare(kActList);
        rows = readAll(st, sum);
    } else if (side == "orvelin-held") {
        dbase::Database db(where);
        const auto all = db.select(kActList);
        rows = all.rows.size();
    } else {
        Native n(where, true);
        rows = n.run(kActList, {}, sum);
    }
    benchmark::DoNotOptimize(sum);
    // One line with the row count and the peak resident size in KB, which measurePeaks parses.
    std::printf("%zu %ld\n", rows, PeakResidentKb());
    return 0;
}

int childAppend(const fs::path& dir, std::int64_t crt) {
    // Runs in its own process, so the table indexes are declared here too, before the tables are
    // opened.
    orvelin::DeclareTableIndexes();
    dbase::Database db(dir);
    {
        const auto& fields = orvelin::bench::actFields();
        std::vector<Value> act(fields.size());
        // Fields that are not set stay as default-constructed Values.
        auto set = [&](const char* name, Value v) {
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (fields[i].name == name) act[i] = std::move(v);
        };
        set("CRT", crt);
        set("VOLUM", std::int64_t{1});
        set("NR", std::int64_t{999999});
        set("DINDATA", std::string("2024-12-30"));
        set("CNUME", std::string("ADAUGAT"));
        set("CPRENUME", std::string("ALTUNDEVA"));
        db.exec(orvelin::bench::insertSql("NastereOld", fields), act);
    }
    // Positional values in the order of certificateFields(): CRT first, then three further values.
    db.exec(orvelin::bench::insertSql("CNastereOld", orvelin::bench::certificateFields()),
            {crt, std::string("N.18"), std::int64_t{1}, std::string("2024-12-30")});
    // Positional values in the order of mentionFields(); the CRT also fills the second column
    // here.
    db.exec(orvelin::bench::insertSql("MentNOld", orvelin::bench::mentionFields()),
            {crt, crt, std::string("2024-12-30"), std::string("Menţiune adăugată de alt post de lucru."),
             std::string()});
    return 0;
}

// Building every disk index of the register from scratch, as after a pack: the
// median of three builds, as the other figures are medians.
void measureIndexBuild() {
    // Three full rebuilds; after sorting, seconds[1] is the median.
    std::vector<double> seconds;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = Clock::now();
        for (const char* t : {"NastereOld.dbf", "CNastereOld.dbf", "MentNOld.dbf"}) {
            dbase::DbfFile table(g.registerDir() / t);
            table.lockExclusive();
            // A table with no disk index from forTable is skipped.
            if (auto index = dbase::DiskIndex::forTable(table)) index->rebuild(table);
            table.unlockExclusive();
        }
        seconds.push_back(SecondsSince(t0));
    }
    std::sort(seconds.begin(), seconds.end());
    g_extra["build_disk_indexes/orvelin"] = seconds[1];
    std::cerr << "every disk index built in " << seconds[1] << " s (median of 3)\n";
}

// The act list as the IT staff's tool gives it, a whole process from its start to
// the last CSV line, beside the sqlite3 shell giving the same rows of the SQLite copy
// as CSV: five of each, in turns, so both see the same moments of the machine.
void measureActListProcesses() {
    // Skipped unless --admin names the tool.
    if (g.admin.empty()) return;
    const std::vector<std::string> mine = {g.admin.string(), "sql", g.registerDir().string(), kActList};
    const std::vector<std::string> theirs = {"sqlite3", "-csv", "-header", g.nativeFile().string(), kActList};
    // Both give the same rows (the check: the shell quotes more fields and ends its
    // lines in LF alone), and both have read their files once.
    const fs::path a = g.work() / "act-list-orvelin.csv", b = g.work() / "act-list-native.csv";
    orvelin::bench::RunProgram(mine, a.string());
    orvelin::bench::RunProgram(theirs, b.string());
    // Drops every quote and carriage return, so the two outputs differ only in data, not in
    // quoting or line endings.
    const auto rows = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), {}};
        std::erase_if(text, [](char c) { return c == '"' || c == '\r'; });
        return text;
    };
    // The timed runs below are only meaningful if both programs list the same acts.
    if (rows(a) != rows(b)) throw std::runtime_error("orvelin-admin sql and the sqlite3 shell listed the acts differently");
    fs::remove(a);
    fs::remove(b);
    std::vector<double> ours, native;
    // Alternating the two programs, five times each, exposes both to the same disk and CPU
    // moments.
    for (int i = 0; i < 5; ++i) {
        auto t0 = Clock::now();
        orvelin::bench::RunProgram(mine, "/dev/null");
        ours.push_back(SecondsSince(t0));
        t0 = Clock::now();
        orvelin::bench::RunProgram(theirs, "/dev/null");
        native.push_back(SecondsSince(t0));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(native.begin(), native.end());
    // With five sorted samples the middle one, index 2, is the median; the log line prints the
    // same index.
    g_extra["act_list_process/orvelin"] = ours[ours.size() / 2];
    g_extra["act_list_process/native"] = native[native.size() / 2];
    std::cerr << "act list as a process: orvelin-admin " << ours[2] << " s, sqlite3 " << native[2] << " s\n";
}

void measurePeaks() {
    auto peakMb = [](const std::string& side, const fs::path& where) {
        // Each side runs in a fresh child process, so one side's memory never counts toward the
        // other's peak.
        std::istringstream out(RunSelf({"--peak-child", side, where.string()}));
        std::size_t rows = 0;
        long kb = -1;
        out >> rows >> kb;
        // kb starts at -1, so output that cannot be parsed fails this check as well as a wrong row
        // count.
        if (rows != g.acts || kb < 0) throw std::runtime_error("the " + side + " act list child gave no figure");
        return static_cast<double>(kb) / 1024.0;
    };
    const std::pair<const char*, std::function<double()>> runs[] = {
        {"peak_act_list/orvelin", [&] { return peakMb("orvelin", g.registerDir()); }},
        {"peak_act_list/native", [&] { return peakMb("native", g.nativeFile()); }},
        {"peak_act_list_held/orvelin", [&] { return peakMb("orvelin-held", g.registerDir()); }},
    };
    // A failing side is reported and skipped; the others still run, and its figure shows as "-" in
    // the table.
    for (const auto& [name, run] : runs) {
        try {
            g_extra[name] = run();
            std::cerr << name << ": " << g_extra[name] << " MB\n";
        } catch (const std::exception& e) {
            std::cerr << name << ": " << e.what() << "\n";
        }
    }
}

// ---------------------------------------------------------------------------
// The closing table.

enum class Unit { Seconds, Megabytes, Kilobytes };

struct Figure {
    std::string title;
    // The figure's row reads the engine's value and the native value under these two suffixes.
    std::string key;      // "<key>/orvelin" and "<key>/native"
    Unit unit;
    // Only a positive value is a target; zero means none.
    double limit;         // the target for Orvelin's median; 0 = none
    // Only a positive value is a target; zero means none.
    double maxRatio;      // the target for Orvelin / native; 0 = none
};

std::string formatValue(double v, Unit unit) {
    char buf[32];
    if (std::isnan(v)) return "-";
    if (unit == Unit::Megabytes) std::snprintf(buf, sizeof buf, "%.0f MB", v);
    else if (unit == Unit::Kilobytes) std::snprintf(buf, sizeof buf, "%.0f KB", v);
    else if (v >= 1.0) std::snprintf(buf, sizeof buf, "%.2f s", v);
    else if (v >= 1e-3) std::snprintf(buf, sizeof buf, "%.1f ms", v * 1e3);
    else std::snprintf(buf, sizeof buf, "%.0f us", v * 1e6);
    return buf;
}

// A target in round figures: "1 s", "300 ms", "300 MB".
std::string formatLimit(double v, Unit unit) {
    // %g drops trailing zeros, so 20e-3 prints "20 ms" and 0.3 prints "300 ms".
    char buf[32];
    if (unit == Unit::Megabytes) std::snprintf(buf, sizeof buf, "%g MB", v);
    else if (unit == Unit::Kilobytes) std::snprintf(buf, sizeof buf, "%g KB", v);
    else if (v >= 1.0) std::snprintf(buf, sizeof buf, "%g s", v);
    else if (v >= 1e-3) std::snprintf(buf, sizeof buf, "%g ms", v * 1e3);
    else std::snprintf(buf, sizeof buf, "%g us", v * 1e6);
    return buf;
}

std::string printTable(const MedianCollector& c) {
    // Puts the act count into the titles of the figures that depend on it.
    const std::string n = std::to_string(g.acts);
    const std::vector<Figure> figures = {
        {"generate the register, " + n + " acts", "generate", Unit::Seconds, 60.0, 0},
        {"act list, all rows, ORDER BY DINDATA, NR", "act_list", Unit::Seconds, 1.0, 2.0},
        {"  the same as CSV, orvelin-admin sql / sqlite3 shell", "act_list_process", Unit::Seconds, 0, 1.3},
        {"name search POP% / ION%", "name_search", Unit::Seconds, 0.3, 3.0},
        {"act + certificates + mentions by CRT", "by_crt", Unit::Seconds, 1e-3, 0},
        {"  bytes read from tables and indexes", "by_crt_read", Unit::Kilobytes, 64, 0},
        {"  the same, fresh, after an append elsewhere", "by_crt_first_use", Unit::Seconds, 1e-3, 0},
        {"  bytes read", "by_crt_first_use_read", Unit::Kilobytes, 64, 0},
        {"  the same, on a connection in use, after an append", "by_crt_after_append", Unit::Seconds, 1e-3, 0},
        {"  bytes read", "by_crt_after_append_read", Unit::Kilobytes, 64, 0},
        {"first screen (last 50 acts), after an append", "first_screen", Unit::Seconds, 20e-3, 0},
        {"  bytes read", "first_screen_read", Unit::Kilobytes, 256, 0},
        {"name search POP% / ŞERBAN%, fresh, after an append", "name_search_first_use", Unit::Seconds, 20e-3, 0},
        {"  bytes read", "name_search_first_use_read", Unit::Kilobytes, 1024, 0},
        {"  the same, pop / serban without diacritics", "folded_name_search_first_use", Unit::Seconds, 20e-3, 0},
        {"  bytes read", "folded_name_search_first_use_read", Unit::Kilobytes, 1024, 0},
        {"append one act, empty table", "append_empty", Unit::Seconds, 5e-3, 0},
        {"append one act, " + n + "-act table", "append_full", Unit::Seconds, 5e-3, 0},
        {"  bytes written to table and indexes", "append_full_written", Unit::Kilobytes, 64, 0},
        {"append one act with history (native: without)", "append_history", Unit::Seconds, 0, 1.2},
        {"history window opens, a year of 100,000 changes", "history_window", Unit::Seconds, 0.5, 0},
        {"build every disk index of the register", "build_disk_indexes", Unit::Seconds, 3.0, 0},
        {"pack the " + n + "-act table (1% deleted)", "pack", Unit::Seconds, 5.0, 0},
        {"peak memory of the act list", "peak_act_list", Unit::Megabytes, 300.0, 0},
        {"  (info) act list held whole by select()", "peak_act_list_held", Unit::Megabytes, 0, 0},
        {"  (info) build the two CRT indexes", "build_index", Unit::Seconds, 0, 0},
    };
    // The native column of append_history is the median of the per-repetition times without
    // history. With an even count, size / 2 picks the upper middle.
    if (!g_withoutHistory.empty()) {
        std::vector<double> v = g_withoutHistory;
        std::sort(v.begin(), v.end());
        g_extra["append_history/native"] = v[v.size() / 2];
    }
    // Library medians come first, then the figures measured outside the library; a missing figure
    // is NaN.
    auto lookup = [&](const std::string& key) {
        if (auto it = c.medians.find(key); it != c.medians.end()) return it->second;
        if (auto it = g_extra.find(key); it != g_extra.end()) return it->second;
        return std::nan("");
    };
    std::ostringstream out;
    char line[512];
    std::snprintf(line, sizeof line, "%-44s %11s %11s %7s  %-26s %s\n", "figure", "Orvelin", "native",
                  "ratio", "target", "verdict");
    out << line;
    for (const auto& f : figures) {
        const double mine = lookup(f.key + "/orvelin");
        const double native = lookup(f.key + "/native");
        // NaN when either side is missing, which leaves the ratio column as "-".
        const double ratio = mine / native;
        std::string target;
        auto limitText = [&] { return "<= " + formatLimit(f.limit, f.unit); };
        // A limit of 0.3 s and a ratio of 3 give "<= 300 ms, <= 3x native".
        if (f.limit > 0) target = limitText();
        if (f.maxRatio > 0) {
            char r[32];
            std::snprintf(r, sizeof r, "%s%gx native", target.empty() ? "<= " : ", <= ", f.maxRatio);
            target += r;
        }
        std::string verdict;
        // An error reported by a benchmark outranks every other verdict.
        if (auto e = c.errors.find(f.key + "/orvelin"); e != c.errors.end()) {
            verdict = "ERROR: " + e->second;
        } else if (std::isnan(mine) || (f.limit <= 0 && std::isnan(ratio))) {
            // A figure judged only against native is not judged without it.
            verdict = "not measured";
        } else if (f.limit <= 0 && f.maxRatio <= 0) {
            // Neither target is set, so the figure is shown without a verdict.
            verdict = "info";
        } else {
            std::vector<std::string> misses;
            char m[96];
            // A median of 1.5 s against a 1 s limit gives "1.5x over 1 s".
            if (f.limit > 0 && mine > f.limit) {
                std::snprintf(m, sizeof m, "%.1fx over %s", mine / f.limit, formatLimit(f.limit, f.unit).c_str());
                misses.push_back(m);
            }
            // A missing native figure is not judged against the ratio when the figure also has a
            // limit.
            if (f.maxRatio > 0 && !std::isnan(ratio) && ratio > f.maxRatio) {
                std::snprintf(m, sizeof m, "%.1fx native", ratio);
                misses.push_back(m);
            }
            if (misses.empty()) verdict = "ok";
            else {
                verdict = "MISSED:";
                for (const auto& s : misses) verdict += " " + s;
            }
        }
        char ratioText[32] = "-";
        if (!std::isnan(ratio)) std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
        std::snprintf(line, sizeof line, "%-44s %11s %11s %7s  %-26s %s\n", f.title.c_str(),
                      formatValue(mine, f.unit).c_str(), formatValue(native, f.unit).c_str(), ratioText,
                      target.c_str(), verdict.c_str());
        out << line;
    }
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Done before the child branches too, so children can also open the large tables.
        orvelin::bench::LiftTableSizeLimit();
        // Child processes first: they must not parse the benchmark flags.
        if (argc == 4 && std::string(argv[1]) == "--peak-child") return childPeakActList(argv[2], argv[3]);
        // The foreign append made by afterForeignAppend and byCrtAfterAppendOrvelin.
        if (argc == 4 && std::string(argv[1]) == "--append-child")
            return childAppend(argv[2], std::stoll(argv[3]));

        // Collects argv[0] and every argument not taken here, for the benchmark library to parse.
        std::vector<char*> rest = {argv[0]};
        orvelin::bench::ReadOptions(argc, argv,
                                    {{"--data", [](const std::string& v) { g.dataRoot = v; }},
                                     {"--acts", [](const std::string& v) { g.acts = std::stoul(v); }},
                                     {"--table", [](const std::string& v) { g.tableFile = v; }},
                                     {"--figures", [](const std::string& v) { g.figuresFile = v; }},
                                     {"--admin", [](const std::string& v) { g.admin = fs::absolute(v); }}},
                                    [&rest](char* a) {
                                        if (std::string(a) == "--skip-peak") g.skipPeak = true;
                                        else rest.push_back(a);
                                    });
        // Zero acts would leave nothing to measure and would make sampleActs divide by zero.
        if (g.acts == 0) throw std::runtime_error("--acts must be positive");
        // Made absolute so that the directory paths passed to child processes do not depend on
        // their working directory.
        g.dataRoot = fs::absolute(g.dataRoot);

        // Returns 2 when the library rejects its flags.
        if (!InitializeBenchmarks(rest)) return 2;

        ensureRegister();
        // Declared before any index below is rebuilt or looked up.
        orvelin::DeclareTableIndexes();
        measureIndexBuild();
        // Cleared so that every copy under work starts from the cached register.
        fs::remove_all(g.work());
        fs::create_directories(g.work());

        registerBenchmarks();
        MedianCollector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        benchmark::Shutdown();
        // Peaks are measured after the benchmarks, each in a fresh child process.
        if (!g.skipPeak) measurePeaks();
        measureActListProcesses();

        const std::string table = printTable(collector);
        PublishTable(table, g.tableFile.string());
        // insert keeps existing keys, so a figure measured outside the library wins over a library
        // median with the same key.
        std::map<std::string, double> figures = g_extra;
        figures.insert(collector.medians.begin(), collector.medians.end());
        figures["acts"] = double(g.acts);
        orvelin::bench::PublishFigures(figures, g.figuresFile.string());
        // The copies are removed; the cached register and its marker stay for the next run.
        fs::remove_all(g.work());
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "orvelin-bench: " << e.what() << "\n";
        // Any exception ends the program with status 1 after one line on stderr.
        return 1;
    }
}
