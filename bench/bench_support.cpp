/*
 * Helpers that the benchmark programs share: option reading, a steady clock, peak memory, starting
 * this program or another one as a child and waiting for it, "name value" figure files, conversion
 * between the engine's values and native SQLite columns, a meter of bytes read, and a Google
 * Benchmark console reporter that keeps medians. RunSelf and RunProgram both use posix_spawn and
 * waitpid and throw on any start failure or unclean exit, so a caller only ever sees a finished,
 * successful child.
 */
#include "bench_support.h"

#include "dbase/disk_index.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <fstream>
#include <stdexcept>

// The process environment, passed unchanged to every spawned child.
extern char** environ;

namespace orvelin::bench {

// Names are matched exactly, so "--runs=3" is not a match and goes to `other`. A match consumes
// the next argument as its value and advances `i` past it, so that value is never tried as a name;
// a name that is the last argument throws.
void ReadOptions(int argc, char** argv, const OptionTakers& takes, const std::function<void(char* argument)>& other) {
    for (int i = 1; i < argc; ++i) {
        const auto take = takes.find(argv[i]);
        if (take == takes.end()) {
            other(argv[i]);
            continue;
        }
        if (i + 1 >= argc) throw std::runtime_error(take->first + " needs a value");
        take->second(argv[++i]);
    }
}

double SecondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// ru_maxrss of this process alone (RUSAGE_SELF), which on Linux is counted in kilobytes.
long PeakResidentKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

std::string RunSelf(const std::vector<std::string>& args) {
    // out[0] is the read end the parent keeps; out[1] becomes the child's standard output.
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, descriptor 1 becomes the pipe's write end, and then both original pipe
    // descriptors are closed so that only descriptor 1 holds the pipe.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    // /proc/self/exe is this same binary on Linux, so the child runs the same code with `args`
    // after its own path as argv[0].
    std::vector<std::string> all = {"/proc/self/exe"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent closes its write end before reading; otherwise read would never see end of file,
    // because a writer would still be open.
    if (rc != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start a child process");
    }
    // Everything is read before waitpid: a child that filled the pipe while nobody read it would
    // block forever.
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal or exiting non-zero throws with its arguments in the message; its
    // partial output is discarded.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string what;
        for (const auto& a : args) what += " " + a;
        throw std::runtime_error("the child process" + what + " failed");
    }
    return text;
}

// Raises the engine's per-table size cap to the largest 32-bit value.
void LiftTableSizeLimit() { dbase::setLargestTable(std::numeric_limits<std::uint32_t>::max()); }

void RunProgram(const std::vector<std::string>& args, const std::string& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output is opened write-only, created with mode 0644 and truncated, so
    // each run replaces the previous output.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A copy of the arguments, because argv needs mutable char pointers.
    std::vector<std::string> all = args;
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp looks the program up on PATH.
    const int rc = posix_spawnp(&pid, all[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + all[0] + " (scripts/setup installs it)");
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(all[0] + " failed");
}

// An empty file name writes nothing. NaN figures are skipped, and stream failure is checked only
// once after every write.
void PublishFigures(const std::map<std::string, double>& figures, const std::string& file) {
    if (file.empty()) return;
    std::ofstream out(file);
    out.precision(9);
    for (const auto& [name, value] : figures)
        if (!std::isnan(value)) out << name << ' ' << value << '\n';
    if (!out) throw std::runtime_error("cannot write " + file);
}

// Reads pairs until one fails to parse; a name that appears twice keeps its last value.
std::map<std::string, double> ReadFigures(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file);
    std::map<std::string, double> figures;
    std::string name;
    double value = 0;
    while (in >> name >> value) figures[name] = value;
    return figures;
}

void BindValue(sqlite3_stmt* s, int index, const dbase::Value& v) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the binding. Any
    // other variant alternative is bound as NULL.
    if (const auto* i = std::get_if<std::int64_t>(&v)) sqlite3_bind_int64(s, index, *i);
    else if (const auto* d = std::get_if<double>(&v)) sqlite3_bind_double(s, index, *d);
    else if (const auto* t = std::get_if<std::string>(&v))
        sqlite3_bind_text(s, index, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
    else sqlite3_bind_null(s, index);
}

dbase::Value ColumnValue(sqlite3_stmt* s, int column) {
    switch (sqlite3_column_type(s, column)) {
    // Integer, float and NULL map to their own alternatives; text, and blobs too, come back as
    // strings built from the column's byte count.
    case SQLITE_INTEGER: return std::int64_t(sqlite3_column_int64(s, column));
    case SQLITE_FLOAT: return sqlite3_column_double(s, column);
    case SQLITE_NULL: return {};
    default:
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                           static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
    }
}

namespace {
// Counts from the engine's global I/O counters, so reads made by anything else in the process are
// included as well.
std::uint64_t bytesRead() {
    const dbase::IoCounts c = dbase::ioCounts();
    return c.tableRead + c.indexRead;
}
}  // namespace

// The starting count is taken at construction; only reads after it are charged.
ReadMeter::ReadMeter() : start_(bytesRead()) {}

double ReadMeter::kilobytesPerIteration() const {
    if (iterations_ == 0) return std::nan("");
    // For example, 2,048,000 bytes over 100 counted iterations gives 20 KB.
    return double(bytesRead() - start_) / (double(iterations_) * 1024.0);
}

// For example, a value of 300 against a limit of 200 gives "MISSED: 1.5x over"; a value equal to
// the limit is "ok".
std::string LimitVerdict(double value, double limit) {
    if (value <= limit) return "ok";
    char m[64];
    std::snprintf(m, sizeof m, "MISSED: %.1fx over", value / limit);
    return m;
}

bool InitializeBenchmarks(std::vector<char*>& rest) {
    int count = int(rest.size());
    // Initialize removes the flags it recognizes and lowers `count` to match;
    // ReportUnrecognizedArguments returns true if any arguments are left.
    benchmark::Initialize(&count, rest.data());
    return !benchmark::ReportUnrecognizedArguments(count, rest.data());
}

void PublishTable(const std::string& table, const std::string& file) {
    std::cout << "\n" << table << std::flush;
    if (!file.empty()) std::ofstream(file) << table;
}

// NaN means not measured and prints "-". Otherwise, for example, 0.0042 s gives "4.2 ms" and
// 0.00005 s gives "50 us".
std::string FormatFigure(double v, bool kilobytes) {
    char buf[32];
    if (std::isnan(v)) return "-";
    if (kilobytes) std::snprintf(buf, sizeof buf, "%.0f KB", v);
    else if (v >= 1.0) std::snprintf(buf, sizeof buf, "%.2f s", v);
    else if (v >= 1e-3) std::snprintf(buf, sizeof buf, "%.1f ms", v * 1e3);
    else std::snprintf(buf, sizeof buf, "%.0f us", v * 1e6);
    return buf;
}

// Colored tables only when standard output is a terminal.
MedianCollector::MedianCollector() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

// Entries are keyed by function name, so a later run with the same name overwrites an earlier one.
// Real time is divided by the unit's multiplier to turn it into seconds before the base reporter
// prints the runs.
void MedianCollector::ReportRuns(const std::vector<Run>& runs) {
    for (const auto& r : runs) {
        const std::string name = r.run_name.function_name;
        if (r.error_occurred) errors[name] = r.error_message;
        else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
            medians[name] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
}

}  // namespace orvelin::bench
