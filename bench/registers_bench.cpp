// Measurements of the marriage and death registers as their windows use them
// (500,000 marriages and 500,000 deaths by default), each beside the same
// queries on a plain SQLite file holding the same rows:
//   - opening the window: the ordered CRT list the act grid reads, the grid's
//     columns of the first screen and of the last act's page (where the window
//     stands), and the last act shown (record, certificates, mentions, scan);
//   - a name search through the register's own search, shown the same way;
//   - moving to another act: record, certificates and mentions by CRT, scan;
//   - a screen of the grid scrolled into view (the columns of 64 acts);
//   - the window's opening again with the register's files dropped from the
//     page cache (information: what a first opening costs the disk);
//   - for deaths, the identity-document list of one year;
//   - the register window itself, built offscreen and painted (no native
//     counterpart): its opening, the name search, and the clerk's move to the
//     next act with the arrow key, in the whole register and after the search.
//
//   orvelin-bench-registers [--data DIR] [--marriages N] [--deaths N] [--table FILE] [--benchmark_...]
//
// The data folder is generated once into DIR/registers-m<N>-d<N> and reused
// while it is complete. At the end a table of medians against the targets is
// printed (and written to FILE).
#include "bench_support.h"
#include "register_generators.h"
#include "window_moves.h"

#include "core/revision.h"
#include "core/scans.h"
#include "core/services.h"
#include "core/tables.h"
#include "core/workspace.h"
#include "dbase/disk_index.h"
#include "dbase/sql.h"
#include "core/gui/scripted_ui.h"
#include "registers/common/gui/act_list_model.h"
#include "registers/common/gui/register_window.h"
#include "registers/deaths/gui/decese_window.h"
#include "registers/marriages/gui/casatorie_window.h"
#include "registers/common/stores.h"
#include "registers/deaths/death_register.h"
#include "registers/marriages/marriage_register.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orvelin;
using namespace orvelin::registers;
using orvelin::bench::RegisterKind;
using dbase::Value;
using orvelin::bench::Clock;
using orvelin::bench::Guarded;
using orvelin::bench::FormatFigure;
using orvelin::bench::InitializeBenchmarks;
using orvelin::bench::LimitVerdict;
using orvelin::bench::PublishTable;
using orvelin::bench::MedianCollector;
using orvelin::bench::SecondsSince;


// Rows of the act grid read for one screen: a page of the grid's model.
constexpr int kScreenRows = ActListModel::kPageRows;
// The year of the identity-document list.
constexpr int kListYear = 2010;

struct Settings {
    fs::path dataRoot = "bench-data";
    std::size_t marriages = 500000;
    std::size_t deaths = 500000;
    fs::path tableFile;

    fs::path root() const {
        return dataRoot / ("registers-m" + std::to_string(marriages) + "-d" + std::to_string(deaths));
    }
    fs::path appDir() const { return root() / "app"; }
    fs::path nativeFile() const { return root() / "native.sqlite"; }
    fs::path marker() const { return root() / "complete"; }
};
Settings g;

std::size_t countOf(RegisterKind k) { return k == RegisterKind::Marriages ? g.marriages : g.deaths; }
const RegisterDescription& describe(RegisterKind k) {
    return k == RegisterKind::Marriages ? marriages::MarriageRegister() : deaths::DeathRegister();
}
const char* keyOf(RegisterKind k) { return k == RegisterKind::Marriages ? "marriages" : "deaths"; }

// Figures measured beside Google Benchmark: seconds, or KB for "..._read" keys.
std::map<std::string, double> g_extra;

// Bytes read from table and index files while it lives, per iteration, kept in
// KB under `key`.
class IoMeter {
public:
    IoMeter() : start_(dbase::ioCounts()) {}
    void count() { ++iterations_; }
    void keep(const std::string& key) const {
        if (iterations_ == 0) return;
        const auto now = dbase::ioCounts();
        g_extra[key] = double(now.tableRead - start_.tableRead + now.indexRead - start_.indexRead) /
                       (double(iterations_) * 1024.0);
    }

private:
    dbase::IoCounts start_;
    std::size_t iterations_ = 0;
};

// ---------------------------------------------------------------------------
// The native side: the same queries on the plain SQLite file.

class Native {
public:
    explicit Native(const fs::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file.string());
        // The names are stored in capitals and searched in capitals: LIKE may use the indexes.
        run("PRAGMA case_sensitive_like = ON", {});
    }
    ~Native() {
        for (auto& [sql, s] : cache_) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;

    // Runs `sql` with `params`, turning every column of every row into a Value
    // as the engine's wrapper does; `each` sees the rows.
    template <class Each>
    std::size_t run(const std::string& sql, const std::vector<Value>& params, Each each) {
        sqlite3_stmt*& s = cache_[sql];
        if (!s && sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error("sqlite: " + std::string(sqlite3_errmsg(db_)));
        sqlite3_reset(s);
        for (std::size_t i = 0; i < params.size(); ++i) orvelin::bench::BindValue(s, int(i + 1), params[i]);
        std::size_t rows = 0;
        std::vector<Value> row;
        const int cols = sqlite3_column_count(s);
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            row.clear();
            for (int c = 0; c < cols; ++c) row.push_back(orvelin::bench::ColumnValue(s, c));
            each(row);
            ++rows;
        }
        if (rc != SQLITE_DONE) throw std::runtime_error("sqlite: " + std::string(sqlite3_errmsg(db_)));
        return rows;
    }
    std::size_t run(const std::string& sql, const std::vector<Value>& params) {
        return run(sql, params, [](const std::vector<Value>&) {});
    }

private:

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> cache_;
};

Native& native() {
    static Native n(g.nativeFile());
    return n;
}

// ---------------------------------------------------------------------------
// The generated data folder.

std::string markerText() {
    std::ostringstream s;
    s << "version " << bench::kRegistersGeneratorVersion << "\nmarriages " << g.marriages << "\ndeaths "
      << g.deaths << "\n";
    return s.str();
}

bool cachedDataUsable() {
    std::ifstream in(g.marker());
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    std::istringstream lines(text.str());
    std::string firstLines, line;
    for (int i = 0; i < 3 && std::getline(lines, line); ++i) firstLines += line + "\n";
    if (firstLines != markerText() || !fs::exists(g.nativeFile())) return false;
    while (lines >> line) {
        double v = 0;
        if (lines >> v) g_extra[line] = v;
    }
    try {
        for (RegisterKind k : {RegisterKind::Marriages, RegisterKind::Deaths}) {
            const auto& acts = bench::Layout(k).acts;
            if (IntOf(db().scalar("SELECT COUNT(*) FROM " + acts)) != qint64(countOf(k))) return false;
            if (native().run("SELECT 1 FROM " + acts, {}) != countOf(k)) return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void ensureData() {
    setupWorkspace(fromPath(g.appDir()));
    DeclareTableIndexes();
    if (cachedDataUsable()) {
        std::cerr << "using the registers in " << g.root() << "\n";
        return;
    }
    closeDatabase();
    std::cerr << "generating " << g.marriages << " marriages and " << g.deaths << " deaths into " << g.root()
              << "\n";
    fs::remove_all(g.root());
    setupWorkspace(fromPath(g.appDir()));
    // The folder as the program leaves it at its first start: the tables made,
    // then brought to the running layout by the data revision.
    CreateTables(toPath(workspace().dataDir));
    ReviseData();
    closeDatabase();
    std::ostringstream figures;
    for (RegisterKind k : {RegisterKind::Marriages, RegisterKind::Deaths}) {
        const bench::SyntheticRegister reg(k, countOf(k));
        auto progress = [k](const char* side) {
            return [k, side](std::size_t done) {
                if (done % 100000 == 0) std::cerr << "  " << keyOf(k) << ", " << side << ": " << done << " acts\n";
            };
        };
        const double d = bench::WriteDbaseRegister(reg, toPath(workspace().dataDir), progress("dBase"));
        const double n = bench::WriteNativeRegister(reg, g.nativeFile(), progress("SQLite"));
        std::cerr << "  " << keyOf(k) << ": dBase " << d << " s, SQLite " << n << " s\n";
        const std::string key = std::string(keyOf(k)) + "/generate";
        g_extra[key + "/orvelin"] = d;
        g_extra[key + "/native"] = n;
        figures << key << "/orvelin " << d << "\n" << key << "/native " << n << "\n";
    }
    std::ofstream(g.marker()) << markerText() << figures.str();
    setupWorkspace(fromPath(g.appDir()));
}

// ---------------------------------------------------------------------------
// What the register window does.

// The act shown: its record, mentions, certificates and scan, as the window's
// currentRowChanged reads them.
std::size_t showActOrvelin(const RegisterDescription& d, qint64 crt) {
    std::size_t n = 0;
    if (ActStore(d, d.current).find(crt)) ++n;
    n += MentionStore(d.current, d.mentionPieces).list(crt).size();
    n += CertificateStore(d.current).list(crt).size();
    if (!FindScan(QString::number(crt)).isEmpty()) ++n;
    return n;
}

// The window after a reload: the CRT list, the first screen and the last act's
// page of the grid, and the last act shown. Returns the acts listed.
std::size_t openOrvelin(const RegisterDescription& d, const Filter& filter) {
    ActListModel model(d);
    model.reload(d.current, filter);
    const int rows = model.rowCount();
    std::size_t shown = 0;
    auto touch = [&](int from, int to) {
        for (int r = std::max(0, from); r < std::min(rows, to); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                if (!model.data(model.index(r, c)).toString().isEmpty()) ++shown;
    };
    touch(0, kScreenRows);
    touch(rows - kScreenRows, rows);
    benchmark::DoNotOptimize(shown);
    if (rows > 0) showActOrvelin(d, model.crtAt(rows - 1));
    return std::size_t(rows);
}

std::string columnsOf(const RegisterDescription& d, bool grid) {
    std::string cols;
    if (grid)
        for (const auto& c : d.gridColumns) cols += (cols.empty() ? "" : ", ") + c.field.toStdString();
    else
        for (const auto& b : d.bindings) cols += (cols.empty() ? "" : ", ") + b.field.toStdString();
    return cols;
}

std::size_t showActNative(const RegisterDescription& d, qint64 crt) {
    const std::vector<Value> key{std::int64_t(crt)};
    std::size_t n = native().run("SELECT " + columnsOf(d, false) + " FROM " + d.current.acts.toStdString() +
                                     " WHERE CRT = ?1",
                                 key);
    n += native().run("SELECT * FROM " + d.current.mentions.toStdString() + " WHERE CRT = ?1 ORDER BY MDATA, IDMENT",
                      key);
    n += native().run("SELECT rowid, * FROM " + d.current.certificates.toStdString() +
                          " WHERE CRT = ?1 ORDER BY CERTIFDATA",
                      key);
    n += native().run("SELECT * FROM Arhiva WHERE CRT = ?1 AND TIPACT = ?2",
                      {std::int64_t(crt), d.scanWord.toStdString()});
    return n;
}

std::size_t openNative(const RegisterDescription& d, const std::string& where, const std::vector<Value>& params) {
    std::vector<qint64> crts;
    native().run("SELECT CRT FROM " + d.current.acts.toStdString() + " " + where + " ORDER BY " +
                     d.gridOrder.toStdString() + ", CRT",
                 params, [&](const std::vector<Value>& row) { crts.push_back(IntOf(row[0])); });
    const std::string gridSql =
        "SELECT " + columnsOf(d, true) + " FROM " + d.current.acts.toStdString() + " WHERE CRT = ?1";
    const auto rows = std::int64_t(crts.size());
    auto touch = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t r = std::max<std::int64_t>(0, from); r < std::min(rows, to); ++r)
            native().run(gridSql, {std::int64_t(crts[std::size_t(r)])});
    };
    touch(0, kScreenRows);
    touch(rows - kScreenRows, rows);
    if (!crts.empty()) showActNative(d, crts.back());
    return crts.size();
}

// The register's own search for surnames beginning with POP and first names
// beginning with ION (the husband's, for marriages).
Filter nameSearch(RegisterKind k) {
    SearchOutcome found;
    if (k == RegisterKind::Marriages) {
        marriages::MarriageSearchCriteria c;
        c.husbandName = QStringLiteral("pop");
        c.husbandFirstName = QStringLiteral("ion");
        found = marriages::MarriageSearch(c, true);
    } else {
        deaths::DeathSearchCriteria c;
        c.name = QStringLiteral("pop");
        c.firstName = QStringLiteral("ion");
        found = deaths::DeathSearch(c, true);
    }
    if (found.kind != SearchOutcome::Kind::Filtered) throw std::runtime_error("the search gave no filter");
    return found.filter;
}

std::string nativeSearchWhere(RegisterKind k) {
    return k == RegisterKind::Marriages ? "WHERE MNUME LIKE ?1 AND MPRENUME LIKE ?2"
                                        : "WHERE NUME LIKE ?1 AND PRENUME LIKE ?2";
}
const std::vector<Value> kNativeSearchParams = {std::string("POP%"), std::string("ION%")};

// Acts spread over the register, to move to.
std::vector<qint64> sampleCrts(RegisterKind k, std::size_t howMany) {
    const bench::SyntheticRegister reg(k, countOf(k));
    std::vector<qint64> v;
    std::uint64_t x = 0x9E3779B97F4A7C15ULL;
    for (std::size_t i = 0; i < howMany; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        v.push_back(reg.crt(std::size_t(x % reg.count())));
    }
    return v;
}

deaths::Period listYear() { return {QDate(kListYear, 1, 1), QDate(kListYear, 12, 31)}; }

std::string nativeIdentityListSql() {
    return "SELECT D.NUME, D.PRENUME, D.CNP, D.BISERIA, D.BINR, D.NR, D.DINDATA, D.DECDATA, D.ADRESA, D.DOMLOC, "
           "D.DOMJUD, C.CERTIFS, C.CERTIFNR, D.CAUZA FROM Decese D LEFT OUTER JOIN CDEC C ON D.CRT = C.CRT "
           "WHERE D.DINDATA >= ?1 AND D.DINDATA <= ?2 ORDER BY D.NR, D.DECDATA";
}

// ---------------------------------------------------------------------------
// The benchmarks.

void openBench(benchmark::State& state, RegisterKind k, bool search, bool orvelinSide) {
    const RegisterDescription& d = describe(k);
    OpenScanRegister(d.scanWord);
    IoMeter io;
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = orvelinSide ? openOrvelin(d, search ? nameSearch(k) : Filter())
                           : openNative(d, search ? nativeSearchWhere(k) : std::string(),
                                        search ? kNativeSearchParams : std::vector<Value>{});
        io.count();
    }
    CloseScanRegister();
    state.counters["acts"] = double(rows);
    if (orvelinSide) io.keep(std::string(keyOf(k)) + (search ? "/search_read" : "/open_read") + "/orvelin");
    if (!search && rows != countOf(k)) state.SkipWithError("the act list did not hold every act");
    if (search && rows == 0) state.SkipWithError("the search found nothing");
}

// Drops the register's files from the page cache (after writing them out), as
// after a restart of the machine that serves them; other files are left alone.
void evictFromCache(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void evictRegister(bool orvelinSide) {
    if (!orvelinSide) return evictFromCache(g.nativeFile());
    for (const auto& e : fs::directory_iterator(toPath(workspace().dataDir)))
        if (e.is_regular_file()) evictFromCache(e.path());
}

// Opening the window with none of the tables in the page cache.
void coldOpenBench(benchmark::State& state, RegisterKind k, bool orvelinSide) {
    const RegisterDescription& d = describe(k);
    OpenScanRegister(d.scanWord);
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        evictRegister(orvelinSide);
        state.ResumeTiming();
        rows = orvelinSide ? openOrvelin(d, Filter()) : openNative(d, std::string(), {});
    }
    CloseScanRegister();
    if (rows != countOf(k)) state.SkipWithError("the act list did not hold every act");
}

void moveBench(benchmark::State& state, RegisterKind k, bool orvelinSide) {
    const RegisterDescription& d = describe(k);
    OpenScanRegister(d.scanWord);
    const auto crts = sampleCrts(k, 1000);
    IoMeter io;
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        const qint64 crt = crts[i++ % crts.size()];
        found += orvelinSide ? showActOrvelin(d, crt) : showActNative(d, crt);
        io.count();
    }
    CloseScanRegister();
    if (found == 0) state.SkipWithError("no act was found");
    if (orvelinSide) io.keep(std::string(keyOf(k)) + "/move_read/orvelin");
}

// A screen of the grid scrolled into view: the grid columns of a page of acts
// (64 consecutive acts of the list) by their CRTs, as the act grid's model
// fetches them.
void pageBench(benchmark::State& state, RegisterKind k, bool orvelinSide) {
    const RegisterDescription& d = describe(k);
    const bench::SyntheticRegister reg(k, countOf(k));
    const auto starts = sampleCrts(k, 1000);
    const std::string gridSql =
        "SELECT " + columnsOf(d, true) + " FROM " + d.current.acts.toStdString() + " WHERE CRT = ?1";
    const ActStore store(d, d.current);
    IoMeter io;
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        // The acts are generated in list order: a page is a run of consecutive CRTs.
        const std::size_t first = std::size_t(starts[i++ % starts.size()] / 3) % (reg.count() - kScreenRows);
        std::vector<qint64> crts;
        for (std::size_t r = first; r < first + kScreenRows; ++r) crts.push_back(reg.crt(r));
        if (orvelinSide) {
            for (const auto& row : store.gridRows(crts)) found += row.columns.empty() ? 0 : 1;
        } else {
            for (qint64 crt : crts) found += native().run(gridSql, {std::int64_t(crt)});
        }
        io.count();
    }
    if (found == 0) state.SkipWithError("no act was found");
    if (orvelinSide) io.keep(std::string(keyOf(k)) + "/page_read/orvelin");
}

void identityListBench(benchmark::State& state, bool orvelinSide) {
    IoMeter io;
    std::size_t rows = 0;
    const deaths::Period p = listYear();
    for (auto _ : state) {
        rows = orvelinSide ? deaths::IdentityDocumentList(p, deaths::kIndiferent, deaths::kIndiferent).rows.size()
                           : native().run(nativeIdentityListSql(), {DateValue(p.from), DateValue(p.to)});
        io.count();
    }
    state.counters["rows"] = double(rows);
    if (rows == 0) state.SkipWithError("the list is empty");
    if (orvelinSide) io.keep("deaths/identity_list_read/orvelin");
}

// The register's window, built offscreen, with the acts opened as the window
// opens them.
std::unique_ptr<RegisterWindow> openWindow(RegisterKind k) {
    if (k == RegisterKind::Marriages) {
        auto w = std::make_unique<marriages::TCasatorieF>();
        w->OpenTables();
        return w;
    }
    auto w = std::make_unique<deaths::TDeceseF>();
    w->OpenTables();
    return w;
}

// Shows the window and lets it paint what the clerk sees.
void paint(RegisterWindow& w) {
    w.show();
    QCoreApplication::processEvents();
}

void windowOpenBench(benchmark::State& state, RegisterKind k) {
    OpenScanRegister(describe(k).scanWord);
    IoMeter io;
    int rows = 0;
    for (auto _ : state) {
        auto w = openWindow(k);
        paint(*w);
        rows = w->model()->rowCount();
        io.count();
        state.PauseTiming();
        w.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    CloseScanRegister();
    state.counters["acts"] = double(rows);
    io.keep(std::string(keyOf(k)) + "/window_open_read/orvelin");
    if (std::size_t(rows) != countOf(k)) state.SkipWithError("the window did not list every act");
}

void windowSearchBench(benchmark::State& state, RegisterKind k) {
    OpenScanRegister(describe(k).scanWord);
    auto w = openWindow(k);
    paint(*w);
    IoMeter io;
    for (auto _ : state) {
        w->applyFilter(nameSearch(k));
        QCoreApplication::processEvents();
        io.count();
    }
    state.counters["acts"] = double(w->model()->rowCount());
    CloseScanRegister();
    io.keep(std::string(keyOf(k)) + "/window_search_read/orvelin");
    if (w->model()->rowCount() == 0) state.SkipWithError("the search found nothing");
}

// The clerk's move in the window (window_moves.h), in the whole register or, with
// `search`, in the acts the name search found. Only the move is timed and counted.
void windowMoveBench(benchmark::State& state, RegisterKind k, bool search) {
    OpenScanRegister(describe(k).scanWord);
    auto w = openWindow(k);
    paint(*w);
    if (search) {
        w->applyFilter(nameSearch(k));
        QCoreApplication::processEvents();
    }
    std::uint64_t x = 0x9E3779B97F4A7C15ULL;
    double read = 0;
    std::size_t moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!bench::StandOnSomeRow(*w, x)) {
            state.ResumeTiming();
            state.SkipWithError("no two acts to move between");
            break;
        }
        const auto before = dbase::ioCounts();
        state.ResumeTiming();
        bench::ArrowDown(*w);
        state.PauseTiming();
        const auto after = dbase::ioCounts();
        read += double(after.tableRead - before.tableRead + after.indexRead - before.indexRead);
        ++moves;
        state.ResumeTiming();
    }
    CloseScanRegister();
    if (moves > 0)
        g_extra[std::string(keyOf(k)) + (search ? "/window_move_search_read" : "/window_move_read") + "/orvelin"] =
            read / double(moves) / 1024.0;
    if (!w->currentAct()) state.SkipWithError("no act is shown");
}

void registerBenchmarks() {
    using benchmark::kMicrosecond;
    using benchmark::kMillisecond;
    for (RegisterKind k : {RegisterKind::Marriages, RegisterKind::Deaths}) {
        const std::string key = keyOf(k);
        for (bool orvelinSide : {true, false}) {
            const std::string side = orvelinSide ? "/orvelin" : "/native";
            for (bool search : {false, true})
                benchmark::RegisterBenchmark((key + (search ? "/search" : "/open") + side).c_str(),
                                             Guarded([=](benchmark::State& s) { openBench(s, k, search, orvelinSide); }))
                    ->Unit(kMillisecond)
                    ->Iterations(1)
                    ->Repetitions(5)
                    ->ReportAggregatesOnly(true);
            benchmark::RegisterBenchmark((key + "/move" + side).c_str(),
                                         Guarded([=](benchmark::State& s) { moveBench(s, k, orvelinSide); }))
                ->Unit(kMicrosecond)
                ->MinTime(0.3)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
            benchmark::RegisterBenchmark((key + "/open_cold" + side).c_str(),
                                         Guarded([=](benchmark::State& s) { coldOpenBench(s, k, orvelinSide); }))
                ->Unit(kMillisecond)
                ->Iterations(1)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
            benchmark::RegisterBenchmark((key + "/page" + side).c_str(),
                                         Guarded([=](benchmark::State& s) { pageBench(s, k, orvelinSide); }))
                ->Unit(kMicrosecond)
                ->MinTime(0.3)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
        }
    }
    for (RegisterKind k : {RegisterKind::Marriages, RegisterKind::Deaths}) {
        const std::string key = keyOf(k);
        for (auto [what, fn] : {std::pair{"/window_open/orvelin", &windowOpenBench},
                                std::pair{"/window_search/orvelin", &windowSearchBench}})
            benchmark::RegisterBenchmark((key + what).c_str(),
                                         Guarded([=](benchmark::State& s) { fn(s, k); }))
                ->Unit(kMillisecond)
                ->Iterations(1)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
        for (bool search : {false, true})
            benchmark::RegisterBenchmark((key + (search ? "/window_move_search/orvelin" : "/window_move/orvelin")).c_str(),
                                         Guarded([=](benchmark::State& s) { windowMoveBench(s, k, search); }))
                ->Unit(kMicrosecond)
                ->Iterations(200)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
    }
    for (bool orvelinSide : {true, false})
        benchmark::RegisterBenchmark(orvelinSide ? "deaths/identity_list/orvelin" : "deaths/identity_list/native",
                                     Guarded([=](benchmark::State& s) { identityListBench(s, orvelinSide); }))
            ->Unit(kMillisecond)
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
}

// The first query of each table after the program starts: the engine may have
// indexes to open or build. Measured once, before the runs.
void measureFirstUse() {
    for (RegisterKind k : {RegisterKind::Marriages, RegisterKind::Deaths}) {
        const RegisterDescription& d = describe(k);
        OpenScanRegister(d.scanWord);
        const auto t0 = Clock::now();
        openOrvelin(d, Filter());
        openOrvelin(d, nameSearch(k));
        g_extra[std::string(keyOf(k)) + "/first_use/orvelin"] = SecondsSince(t0);
        CloseScanRegister();
    }
    const auto t0 = Clock::now();
    deaths::IdentityDocumentList(listYear(), deaths::kIndiferent, deaths::kIndiferent);
    g_extra["deaths/identity_list_first_use/orvelin"] = SecondsSince(t0);
}

// ---------------------------------------------------------------------------
// The closing table.

std::string printTable(const MedianCollector& c) {
    struct Figure {
        std::string title, key;
        double limit;  // seconds, or KB for "..._read" keys; 0 = information only
    };
    std::vector<Figure> figures;
    for (RegisterKind k : {RegisterKind::Marriages, RegisterKind::Deaths}) {
        const std::string key = keyOf(k);
        const std::string n = std::to_string(countOf(k)) + " " + key;
        figures.push_back({"generate " + n, key + "/generate", 0});
        figures.push_back({key + ": first open and search after start", key + "/first_use", 0});
        figures.push_back({key + ": open the window", key + "/open", 1.0});
        figures.push_back({"  bytes read", key + "/open_read", 1024});
        figures.push_back({"  the same, tables not in the page cache", key + "/open_cold", 0});
        figures.push_back({key + ": name search POP / ION", key + "/search", 1.0});
        figures.push_back({"  bytes read", key + "/search_read", 0});
        figures.push_back({key + ": move to another act", key + "/move", 20e-3});
        figures.push_back({"  bytes read", key + "/move_read", 64});
        figures.push_back({key + ": a screen of the grid (64 acts)", key + "/page", 0});
        figures.push_back({"  bytes read", key + "/page_read", 0});
        figures.push_back({key + " window: open, painted", key + "/window_open", 1.0});
        figures.push_back({"  bytes read", key + "/window_open_read", 1024});
        figures.push_back({key + " window: search POP / ION", key + "/window_search", 1.0});
        figures.push_back({"  bytes read", key + "/window_search_read", 0});
        figures.push_back({key + " window: move to the next act (arrow key)", key + "/window_move", 20e-3});
        figures.push_back({"  bytes read (mean)", key + "/window_move_read", 64});
        figures.push_back({key + " window: the same after the name search", key + "/window_move_search", 20e-3});
        figures.push_back({"  bytes read (mean)", key + "/window_move_search_read", 64});
    }
    figures.push_back({"deaths: identity-document list of a year", "deaths/identity_list", 2.0});
    figures.push_back({"  bytes read", "deaths/identity_list_read", 0});
    figures.push_back({"  first use after start", "deaths/identity_list_first_use", 0});

    auto lookup = [&](const std::string& key) {
        if (auto it = c.medians.find(key); it != c.medians.end()) return it->second;
        if (auto it = g_extra.find(key); it != g_extra.end()) return it->second;
        return std::nan("");
    };
    std::ostringstream out;
    char line[512];
    std::snprintf(line, sizeof line, "%-44s %11s %11s %7s  %-9s %s\n", "figure", "Orvelin", "native", "ratio",
                  "target", "verdict");
    out << line;
    for (const auto& f : figures) {
        const bool kb = f.key.size() > 5 && f.key.compare(f.key.size() - 5, 5, "_read") == 0;
        const double mine = lookup(f.key + "/orvelin");
        const double other = lookup(f.key + "/native");
        std::string verdict = "info";
        if (auto e = c.errors.find(f.key + "/orvelin"); e != c.errors.end()) verdict = "ERROR: " + e->second;
        else if (std::isnan(mine)) verdict = "not measured";
        else if (f.limit > 0) verdict = LimitVerdict(mine, f.limit);
        char ratio[32] = "-";
        if (!std::isnan(mine) && !std::isnan(other) && other > 0) std::snprintf(ratio, sizeof ratio, "%.2f", mine / other);
        const std::string target = f.limit > 0 ? "<= " + FormatFigure(f.limit, kb) : "";
        std::snprintf(line, sizeof line, "%-44s %11s %11s %7s  %-9s %s\n", f.title.c_str(),
                      FormatFigure(mine, kb).c_str(), FormatFigure(other, kb).c_str(), ratio, target.c_str(),
                      verdict.c_str());
        out << line;
    }
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::vector<char*> rest = {argv[0]};
        bench::ReadOptions(argc, argv,
                           {{"--data", [](const std::string& v) { g.dataRoot = v; }},
                            {"--marriages", [](const std::string& v) { g.marriages = std::stoul(v); }},
                            {"--deaths", [](const std::string& v) { g.deaths = std::stoul(v); }},
                            {"--table", [](const std::string& v) { g.tableFile = v; }}},
                           [&rest](char* a) { rest.push_back(a); });
        if (g.marriages == 0 || g.deaths == 0) throw std::runtime_error("the registers need acts");
        g.dataRoot = fs::absolute(g.dataRoot);

        // The windows are built offscreen; their modal interactions go to the
        // scripted seam (none is expected).
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        int qtArgc = 1;
        QApplication app(qtArgc, argv);
        ScriptedUi ui;

        if (!InitializeBenchmarks(rest)) return 2;

        ensureData();
        measureFirstUse();
        registerBenchmarks();
        MedianCollector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        benchmark::Shutdown();

        const std::string table = printTable(collector);
        PublishTable(table, g.tableFile.string());
        if (!ui.shown.isEmpty())
            std::cerr << "the windows asked: " << ui.shown.join(QStringLiteral("; ")).toStdString() << "\n";
        closeDatabase();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "orvelin-bench-registers: " << e.what() << "\n";
        return 1;
    }
}
