// What the benchmark programs share: the clock, the process's peak memory, a
// run of the program itself as a child, the medians for the closing table, and
// the values of the native SQLite side.
#pragma once

#include "dbase/dbase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvelin::bench {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t0);

// The "--name value" options of a benchmark program: each name in `takes` is given
// its value (a name without one throws); every other argument goes to `other`.
using OptionTakers = std::map<std::string, std::function<void(const std::string& value)>>;
void ReadOptions(int argc, char** argv, const OptionTakers& takes, const std::function<void(char* argument)>& other);

// The high-water mark of this process's resident memory, in kB.
long PeakResidentKb();

// Runs this program again with `args` and returns what it printed; throws when
// it cannot start or does not end well.
std::string RunSelf(const std::vector<std::string>& args);

// Registers of 2,000,000 acts take 3.4 GB, past the 2 GB the engine keeps a table
// to for dBase readers: the programs that generate and measure them lift the limit
// to what the file format itself counts (4 GB).
void LiftTableSizeLimit();

// Runs a program (found on PATH) with its standard output into `out`; throws when
// it cannot start or does not end well.
void RunProgram(const std::vector<std::string>& args, const std::string& out);

// The figures of a run, "name value" a line (seconds, MB or KB as the name's table
// gives them), for comparing runs on registers of other sizes (orvelin-bench-scale).
void PublishFigures(const std::map<std::string, double>& figures, const std::string& file);
std::map<std::string, double> ReadFigures(const std::string& file);

// A value bound to a native statement's parameter, and a native column read as
// the engine's wrapper gives it.
void BindValue(sqlite3_stmt* s, int index, const dbase::Value& v);
dbase::Value ColumnValue(sqlite3_stmt* s, int column);

// The bytes read from the tables and their index files from its making on, per
// iteration counted.
class ReadMeter {
public:
    ReadMeter();
    void count() { ++iterations_; }
    // Kilobytes a counted iteration read; NaN when none was counted.
    double kilobytesPerIteration() const;

private:
    std::uint64_t start_ = 0;
    std::size_t iterations_ = 0;
};

// A figure of the closing tables: seconds as "s", "ms" or "us", or kilobytes
// read as "KB"; "-" when not measured.
std::string FormatFigure(double v, bool kilobytes);

// The verdict of a figure against its limit: "ok", or how many times over it is.
std::string LimitVerdict(double value, double limit);

// Hands the arguments left over to Google Benchmark; false when it does not know
// one of them (the program then ends with 2).
bool InitializeBenchmarks(std::vector<char*>& rest);

// The closing table on standard output, and in `file` when one is given.
void PublishTable(const std::string& table, const std::string& file);

// A benchmark body whose exception marks the benchmark as failed, with its message,
// instead of ending the program.
template <class Body>
auto Guarded(Body body) {
    return [body](benchmark::State& state) {
        try {
            body(state);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
    };
}

// The console report, keeping each benchmark's median (seconds) and error.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    MedianCollector();
    std::map<std::string, double> medians;
    std::map<std::string, std::string> errors;
    void ReportRuns(const std::vector<Run>& runs) override;
};

}  // namespace orvelin::bench
