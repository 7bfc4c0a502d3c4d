// Measurements of the statistical bulletins on a data folder like a busy office's:
// a birth register of 500,000 acts (the archive), six months of bulletins with
// 3,000 of each kind a month (what the weekly purge leaves), and the last month's
// acts with their bulletins:
//   - the statistics window opening on the month (its first page read);
//   - each export format of the month (files written into a folder);
//   - the month's acts without a bulletin (the check before an export);
//   - the month's live-birth bulletins read by the month's index, against the
//     size of the whole table.
//
//   orvelin-bench-statistics [--data DIR] [--acts N] [--per-kind N] [--table FILE] [--benchmark_...]
//
// The data folder is generated once into DIR/statistics-a<N>-b<N> and reused while
// it is complete. At the end a table of medians against the targets is printed
// (and written to FILE).
#include "bench_support.h"
#include "generator.h"

#include "core/gui/scripted_ui.h"
#include "core/services.h"
#include "core/tables.h"
#include "core/workspace.h"
#include "dbase/disk_index.h"
#include "dbase/sql.h"
#include "statistics/bulletins.h"
#include "statistics/export.h"
#include "statistics/gui/stat_window.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orvelin;
using namespace orvelin::statistics;
using orvelin::bench::Guarded;
using orvelin::bench::InitializeBenchmarks;
using orvelin::bench::PublishTable;
using orvelin::bench::MedianCollector;

// The month measured is the current one of a pinned "today".
const QDate kToday(2025, 3, 28);
constexpr int kMonths = 6;  // what the weekly purge keeps
// Act numbers of the month start here. Each kind is offset by its enum value times a million, so
// equal row numbers of different kinds never share a CRT.
constexpr std::int64_t kFirstCrt = 50'000'000;

// Command-line sizes. root() names the folder after both counts, so a run with other sizes gets a
// folder of its own and never reuses one built for other counts.
struct Settings {
    fs::path dataRoot = "bench-data";
    std::size_t acts = 500000;
    std::size_t perKind = 3000;
    fs::path tableFile;

    fs::path root() const {
        return dataRoot / ("statistics-a" + std::to_string(acts) + "-b" + std::to_string(perKind));
    }
    fs::path appDir() const { return root() / "app"; }
    fs::path exportDir() const { return root() / "export"; }
    fs::path marker() const { return root() / "complete"; }
};
// The single instance. main fills it from the options before any data is generated.
Settings g;

// Figures measured beside Google Benchmark: KB for "..._read" keys.
std::map<std::string, double> g_extra;

// Kilobytes read from tables and indexes since the snapshot `from`, taken as the difference of the
// running counters. Callers take the snapshot right before the measured call, so each iteration
// counts only its own reads.
double readKb(const dbase::IoCounts& from) {
    const auto now = dbase::ioCounts();
    return double(now.tableRead - from.tableRead + now.indexRead - from.indexRead) / 1024.0;
}

// ---------------------------------------------------------------------------
// The data folder.

// An act of the measured month, as the bulletins copy it.
Row monthAct(Kind kind, std::size_t i) {
    // Days 1 to 28 exist in every month, so i % 28 spreads the acts over the month without an
    // invalid date; act 30 falls on day 3.
    const QDate date(kToday.year(), kToday.month(), 1 + int(i % 28));
    Row a;
    // Each kind's acts sit in their own million-wide block above kFirstCrt, numbered by i.
    a.set("CRT", qint64(kFirstCrt + std::int64_t(kind) * 1'000'000 + std::int64_t(i)));
    a.set("VOLUM", 1).set("NR", qint64(i + 1)).set("DINDATA", date).set("INRGLOC", "BRASOV").set("INRGJUD", "BRASOV");
    // The fields depend on the register of the kind, not on the kind itself, so kinds sharing a
    // register get the same columns.
    switch (Info(kind).reg) {
    case Register::Births:
        // Only live births get a CCNP; other kinds of the births register get an empty one.
        a.set("CCNP", kind == Kind::LiveBirth ? QStringLiteral("5%1").arg(qint64(2503010800000) + qint64(i)).left(13) : QString());
        a.set("CNUME", "POPESCU").set("CPRENUME", "ANDREI").set("CSEX", i % 2 ? "FEMININ" : "MASCULIN");
        a.set("CANUL", date.year()).set("CLUNA", date.month()).set("CZIUA", date.day());
        a.set("CCETAT", "ROMANA").set("CNATION", "ROMANA").set("CTARA", "ROMANIA").set("MTARA", "ROMANIA");
        a.set("MCETAT", "ROMANA").set("MDATAN", QDate(1990, 5, 6)).set("TDATAN", QDate(1988, 1, 2));
        a.set("MLOC2", "BRASOV").set("MJUD2", "BRASOV").set("TLOC2", "BRASOV").set("TJUD2", "BRASOV");
        break;
    case Register::Marriages:
        a.set("MNUME", "POPA").set("MPRENUME", "ION").set("FNUME", "RADU").set("FPRENUME", "ANA");
        a.set("MANUL", 1990).set("MLUNA", 1).set("MZIUA", 2).set("FANUL", 1992).set("FLUNA", 3).set("FZIUA", 4);
        a.set("MCETAT", "ROMANA").set("FCETAT", "ROMANA").set("MNATION", "ROMANA").set("FNATION", "ROMANA");
        break;
    case Register::Deaths:
        a.set("NUME", "IONESCU").set("PRENUME", "VASILE").set("SEX", "MASCULIN").set("ANUL", 1940).set("LUNA", 6);
        a.set("ZIUA", 7).set("DECDATA", date).set("CETAT", "ROMANA").set("NATION", "ROMANA").set("DOMLOC", "BRASOV");
        a.set("DOMJUD", "BRASOV").set("CAUZA", "INFARCT");
        break;
    }
    return a;
}

// Inserts the rows with one prepared statement inside one transaction. The columns come from the
// first row, so every row is expected to carry the same fields; a field absent from the first row
// is written for no row. An empty vector writes nothing.
void insertRows(const QString& table, const std::vector<Row>& rows) {
    if (rows.empty()) return;
    const QStringList columns = rows.front().fields();
    QStringList marks;
    // Numbered placeholders ?1..?n, one per column, in the order fields() returned them.
    for (int i = 1; i <= columns.size(); ++i) marks << QStringLiteral("?%1").arg(i);
    dbase::Transaction tx(db());
    dbase::Statement st = db().prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                           .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                                           .toStdString());
    for (const Row& r : rows) {
        std::vector<dbase::Value> values;
        for (const QString& c : columns) values.push_back(r.value(c));
        // The statement is reset before binding so it can run again for each row; stepping until
        // next() is false completes the insert.
        st.reset();
        st.bindAll(values);
        while (st.next()) {
        }
    }
    tx.commit();
}

// Opens the workspace under the data folder and pins today before anything reads dates. The marker
// file is written only after every table is filled, so an interrupted generation is rebuilt from
// scratch on the next run.
void ensureData() {
    setupWorkspace(QString::fromStdString(g.appDir().string()));
    SetToday(kToday);
    if (fs::exists(g.marker())) {
        // A complete folder only needs its indexes declared.
        DeclareTableIndexes();
        return;
    }
    // An incomplete folder is removed whole, and the workspace is set up again on the now empty
    // path.
    fs::remove_all(g.root());
    setupWorkspace(QString::fromStdString(g.appDir().string()));
    const fs::path data = toPath(workspace().dataDir);
    std::cerr << "generating " << g.acts << " birth acts and " << g.perKind << " bulletins of each kind a month...\n";
    bench::writeDbaseRegister(bench::Register(g.acts), data);
    CreateTables(data);
    db().refresh();
    qint64 idext = 1;
    // For each kind, perKind acts of the month and kMonths bulletins per act; with the defaults
    // that is 3,000 acts and 18,000 bulletins a kind.
    for (Kind kind : kKinds) {
        std::vector<Row> acts, bulletins;
        for (std::size_t i = 0; i < g.perKind; ++i) {
            const Row act = monthAct(kind, i);
            acts.push_back(act);
            // The same bulletin in each month kept, the act's only in the last.
            for (int m = kMonths - 1; m >= 0; --m) {
                Row b = NewBulletin(kind, act, kToday);
                // Oldest month first: m = 5 dates the bulletin five months back, m = 0 in the
                // measured month, so IDEXT grows with the date.
                const QDate date = act.date("DINDATA").addMonths(-m);
                b.set("IDEXT", idext++).set("NREXT", qint64(i + 1)).set("DINDATA", date);
                // Only the measured month's bulletin points at its act. Older ones take a negative
                // CRT, distinct for each because idext has already advanced, and it matches no
                // act.
                b.set("CRT", m == 0 ? act.number("CRT") : -idext);
                if (kind == Kind::Death) b.set("INRGANUL", date.year()).set("INRGLUNA", date.month()).set("INRGZIUA", date.day());
                bulletins.push_back(b);
            }
        }
        // Acts go to the kind's first act table, bulletins to the kind's bulletin table.
        insertRows(Info(kind).actTables.front(), acts);
        insertRows(Info(kind).table, bulletins);
    }
    std::ofstream(g.marker()) << "ok\n";
}

// ---------------------------------------------------------------------------
// The measurements.

void windowOpen(benchmark::State& s) {
    // Made on the first call and kept across repetitions, so each repetition times the page
    // reload, not the building of the window.
    static TStatF* window = new TStatF;
    window->reloadPages();  // the indexes built, the files in the page cache
    double kb = 0;
    std::size_t n = 0;
    for (auto _ : s) {
        const auto io = dbase::ioCounts();
        window->reloadPages();
        kb += readKb(io);
        ++n;
    }
    // Checked after timing: the live-birth page must total exactly perKind bulletins, or the
    // figures measured another range.
    if (window->page(Kind::LiveBirth)->total() != int(g.perKind)) throw std::runtime_error("the page is not the month");
    // Average kilobytes per iteration, read by printTable under the _read key.
    g_extra["window_open_read"] = kb / double(n);
}

// Writes the month's export in the given format into the export folder on each iteration. Any
// status other than Saved stops the benchmark with the text of the first notice.
void exportFormat(benchmark::State& s, ExportFormat format) {
    fs::create_directories(g.exportDir());
    ExportRequest r;
    r.format = format;
    r.period = ExportedPeriod(format, 0, kToday);
    r.folder = QString::fromStdString(g.exportDir().string());
    // Only two formats are registered, so every format other than Timisoara is reported under
    // export_complete.
    const std::string key = format == ExportFormat::Timisoara ? "export_timisoara" : "export_complete";
    double kb = 0;
    std::size_t n = 0;
    for (auto _ : s) {
        const auto io = dbase::ioCounts();
        const ExportOutcome out = WriteExport(r);
        kb += readKb(io);
        ++n;
        if (out.status != ExportOutcome::Saved) throw std::runtime_error(out.notices.front().text.toStdString());
    }
    g_extra[key + "_read"] = kb / double(n);
}

// Times the search for the month's acts without a bulletin; DoNotOptimize keeps the result from
// being discarded.
void missingCheck(benchmark::State& s) {
    double kb = 0;
    std::size_t n = 0;
    for (auto _ : s) {
        const auto io = dbase::ioCounts();
        const MissingBulletins m = FindMissingBulletins(CheckedPeriod(0, kToday));
        benchmark::DoNotOptimize(m);
        kb += readKb(io);
        ++n;
    }
    g_extra["missing_check_read"] = kb / double(n);
}

void monthBulletins(benchmark::State& s) {
    double kb = 0;
    std::size_t n = 0;
    for (auto _ : s) {
        const auto io = dbase::ioCounts();
        // The generated data has exactly perKind live-birth bulletins in the month, so any other
        // count is an error.
        const auto rows = BulletinsOf(Kind::LiveBirth, MonthView(0, kToday));
        if (rows.size() != g.perKind) throw std::runtime_error("the month has other bulletins");
        kb += readKb(io);
        ++n;
    }
    g_extra["month_bulletins_read"] = kb / double(n);
    // Size of the live-birth bulletin table file in KB, a reference for how much of it the month's
    // read touched.
    g_extra["month_table_size"] = double(fs::file_size(toPath(dataPath(QStringLiteral("StatNasV.dbf"))))) / 1024.0;
}

// Each measurement runs one iteration per repetition and five repetitions, reporting only the
// aggregates; Guarded wraps every function.
void registerBenchmarks() {
    using benchmark::kMillisecond;
    auto add = [](const char* name, auto fn) {
        benchmark::RegisterBenchmark(name, Guarded(fn))
            ->Unit(kMillisecond)
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    };
    add("window_open", windowOpen);
    add("export_timisoara", [](benchmark::State& s) { exportFormat(s, ExportFormat::Timisoara); });
    add("export_complete", [](benchmark::State& s) { exportFormat(s, ExportFormat::Complete); });
    add("missing_check", missingCheck);
    add("month_bulletins", monthBulletins);
}

// Keys containing _read or _size print as KB, the rest as seconds. A value in g_extra takes
// precedence over a median with the same key. A recorded error wins over everything, a missing
// value reads not measured, and a limit of 0 gives info; otherwise the verdict is ok when the
// value is at most the limit, so 1,500 KB against 2048 is ok.
std::string printTable(const MedianCollector& c) {
    struct Figure {
        std::string title, key;
        double limit;  // seconds or KB; 0 = information only
    };
    const std::string month = std::to_string(g.perKind) + " bulletins of each kind";
    const std::vector<Figure> figures{
        {"statistics window: open on the month", "window_open", 0.5},
        {"  bytes read", "window_open_read", 2048},
        {"export, office's layout (" + month + ")", "export_timisoara", 1.0},
        {"  bytes read", "export_timisoara_read", 0},
        {"export, complete format", "export_complete", 1.0},
        {"  bytes read", "export_complete_read", 0},
        {"acts of the month without a bulletin", "missing_check", 0},
        {"  bytes read", "missing_check_read", 0},
        {"the month's live-birth bulletins", "month_bulletins", 0},
        {"  bytes read", "month_bulletins_read", 0},
        {"  the whole table (6 months)", "month_table_size", 0},
    };
    std::ostringstream out;
    char line[512];
    std::snprintf(line, sizeof line, "%-52s %12s  %-10s %s\n", "figure", "Orvelin", "target", "verdict");
    out << line;
    for (const Figure& f : figures) {
        const bool kb = f.key.find("_read") != std::string::npos || f.key.find("_size") != std::string::npos;
        double v = std::nan("");
        if (auto it = c.medians.find(f.key); it != c.medians.end()) v = it->second;
        if (auto it = g_extra.find(f.key); it != g_extra.end()) v = it->second;
        std::string verdict = "info";
        if (auto e = c.errors.find(f.key); e != c.errors.end()) verdict = "ERROR: " + e->second;
        else if (std::isnan(v)) verdict = "not measured";
        else if (f.limit > 0) verdict = v <= f.limit ? "ok" : "MISSED";
        char value[64], target[64] = "";
        if (kb) std::snprintf(value, sizeof value, "%.0f KB", v);
        else std::snprintf(value, sizeof value, "%.3f s", v);
        if (f.limit > 0 && kb) std::snprintf(target, sizeof target, "<= %.0f KB", f.limit);
        else if (f.limit > 0) std::snprintf(target, sizeof target, "<= %.1f s", f.limit);
        std::snprintf(line, sizeof line, "%-52s %12s  %-10s %s\n", f.title.c_str(), value, target, verdict.c_str());
        out << line;
    }
    return out.str();
}

}  // namespace

// Own options are consumed together with their values; every other argument, --benchmark_ flags
// included, is passed on to the benchmark library.
int main(int argc, char** argv) {
    try {
        std::vector<char*> rest = {argv[0]};
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            auto value = [&]() -> std::string {
                // An option given as the last argument has no value, and the run stops.
                if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
                return argv[++i];
            };
            if (a == "--data") g.dataRoot = value();
            else if (a == "--acts") g.acts = std::stoul(value());
            else if (a == "--per-kind") g.perKind = std::stoul(value());
            else if (a == "--table") g.tableFile = value();
            else rest.push_back(argv[i]);
        }
        // perKind must be positive and at most 980,000. That keeps i below a million, so the
        // per-kind CRT blocks of monthAct never overlap.
        if (g.perKind == 0 || g.perKind > 28 * 35000) throw std::runtime_error("--per-kind out of range");
        // Made absolute so the workspace paths do not depend on the working directory.
        g.dataRoot = fs::absolute(g.dataRoot);

        // Offscreen unless the caller chose a platform, so the window can be built without a
        // display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt sees only the program name; the other arguments are left for the benchmark library.
        int qtArgc = 1;
        QApplication app(qtArgc, argv);
        ScriptedUi ui;

        // Exits with 2 when the benchmark options are rejected.
        if (!InitializeBenchmarks(rest)) return 2;

        // Data is generated or reused before any benchmark is registered or run.
        ensureData();
        registerBenchmarks();
        MedianCollector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        benchmark::Shutdown();

        const std::string table = printTable(collector);
        PublishTable(table, g.tableFile.string());
        closeDatabase();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "orvelin-bench-statistics: " << e.what() << "\n";
        // Any exception that reaches here ends the run with status 1.
        return 1;
    }
}
