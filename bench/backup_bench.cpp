// The backup of a data folder that holds a large birth archive (200,000 acts
// in NastereOld, CNastereOld and MentNOld by default, every other table of the
// office beside them), timed beside `pigz -9 -p 2` compressing the same files,
// with the save's peak memory: once on a small town's names and places, once on
// the varied names, places and dates of a large office (wide lists, which
// compress less).
//
//   orvelin-backup-bench [--data DIR] [--acts N] [--runs R] [--table FILE]
//
// The folders are generated once into DIR/backup-acts-N and DIR/backup-varied-N
// and reused. Each save
// runs in a child process of its own, so its peak memory is its own. The
// closing table (medians of R runs) is printed and written to FILE.
#include "bench_support.h"
#include "generator.h"

#include "core/backup.h"
#include "core/tables.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvelin::bench::Clock;
using orvelin::bench::SecondsSince;

// The save's targets: against pigz on this machine, and its memory.
constexpr double kMaxRatio = 1.2;
constexpr double kMaxPeakMb = 200;

struct Options {
    fs::path data = "bench-data";
    std::size_t acts = 200000;
    int runs = 3;
    std::string table;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? std::nan("") : v[v.size() / 2];
}

// The data folder of a save: the three archive tables of `o.acts` generated acts
// and every other table of the office, empty. Generated once and reused.
fs::path ensureFolder(const Options& o, orvelin::bench::Variety variety) {
    const std::string kind = variety == orvelin::bench::Variety::Wide ? "backup-varied-" : "backup-acts-";
    const fs::path root = o.data / (kind + std::to_string(o.acts));
    const fs::path dir = root / "Date";
    const fs::path marker = root / "complete";
    if (fs::exists(marker)) {
        std::cerr << "using the folder " << dir << "\n";
        return dir;
    }
    std::cerr << "generating " << o.acts << " acts into " << dir << "\n";
    fs::remove_all(root);
    fs::create_directories(dir);
    const orvelin::bench::Register reg(o.acts, orvelin::bench::kSeed, variety);
    orvelin::bench::writeDbaseRegister(reg, dir, [](std::size_t done) {
        if (done % 100000 == 0) std::cerr << "  " << done << " acts\n";
    });
    orvelin::CreateTables(dir);  // the office's other tables, empty
    std::ofstream(marker) << o.acts << "\n";
    return dir;
}

// The peak resident memory of this program since it started (kB). Unlike
// getrusage's, it is not carried over from the process that started it.
long peakSinceExecKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    throw std::runtime_error("no VmHWM in /proc/self/status");
}

// A save in this process: prints its seconds and its peak memory (kB).
int childSave(const std::string& dir, const std::string& archive) {
    const auto t0 = Clock::now();
    orvelin::SaveArchive(QString::fromStdString(dir), QString::fromStdString(archive));
    const double s = SecondsSince(t0);
    std::printf("%.6f %ld\n", s, peakSinceExecKb());
    return 0;
}

std::string mb(double bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f MB", bytes / 1e6);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 4 && std::string(argv[1]) == "--save-child") return childSave(argv[2], argv[3]);
        Options o;
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
                return argv[++i];
            };
            if (a == "--data") o.data = value();
            else if (a == "--acts") o.acts = std::stoul(value());
            else if (a == "--runs") o.runs = std::stoi(value());
            else if (a == "--table") o.table = value();
            else throw std::runtime_error("unknown argument " + a);
        }
        if (o.acts == 0 || o.runs <= 0) throw std::runtime_error("--acts and --runs must be positive");
        o.data = fs::absolute(o.data);
        const fs::path work = o.data / "backup-work";
        fs::remove_all(work);
        fs::create_directories(work);

        std::ostringstream table;
        char line[256];
        std::snprintf(line, sizeof line, "%-48s %10s %10s %7s  %-16s %s\n", "figure", "Orvelin", "pigz", "ratio",
                      "target", "verdict");
        table << line;
        const std::pair<orvelin::bench::Variety, const char*> folders[] = {
            {orvelin::bench::Variety::Office, "archive"},
            {orvelin::bench::Variety::Wide, "archive of varied names"},
        };
        for (const auto& [variety, what] : folders) {
            const fs::path dir = ensureFolder(o, variety);
            std::vector<std::string> files;
            double folderBytes = 0;
            for (const QString& f : orvelin::CollectDataFiles(QString::fromStdString(dir.string()))) {
                files.push_back(f.toStdString());
                folderBytes += static_cast<double>(QFileInfo(f).size());
            }
            std::vector<std::string> pigz{"pigz", "-9", "-p", "2", "-c"};
            pigz.insert(pigz.end(), files.begin(), files.end());

            std::vector<double> mine, theirs;
            long peakKb = 0;
            const fs::path archive = work / "salvare.orv", pigzOut = work / "pigz.out";
            // One unmeasured pass of each, so both read the files from memory.
            orvelin::bench::RunProgram(pigz, pigzOut);
            orvelin::bench::RunSelf({"--save-child", dir.string(), archive.string()});
            // In turns, so both see the same moments of the machine.
            for (int r = 0; r < o.runs; ++r) {
                const auto t0 = Clock::now();
                orvelin::bench::RunProgram(pigz, pigzOut);
                theirs.push_back(SecondsSince(t0));
                fs::remove(archive);
                std::istringstream out(orvelin::bench::RunSelf({"--save-child", dir.string(), archive.string()}));
                double s = 0;
                long kb = 0;
                out >> s >> kb;
                if (!out) throw std::runtime_error("the save child gave no figure");
                mine.push_back(s);
                peakKb = std::max(peakKb, kb);
                std::cerr << what << ", run " << r + 1 << ": save " << s << " s, pigz " << theirs.back()
                          << " s, peak " << kb / 1024 << " MB\n";
            }
            const double save = median(mine), reference = median(theirs), ratio = save / reference;
            const double peakMb = static_cast<double>(peakKb) / 1024.0;
            std::snprintf(line, sizeof line, "%-48s %9.2fs %9.2fs %7.2f  %-16s %s\n",
                          ("save of the folder, " + std::to_string(o.acts) + "-act " + what).c_str(), save, reference,
                          ratio, "<= 1.2x pigz -9", ratio <= kMaxRatio ? "ok" : "MISSED");
            table << line;
            std::snprintf(line, sizeof line, "%-48s %8.0fMB %10s %7s  %-16s %s\n", "  peak memory of the save", peakMb,
                          "-", "-", "<= 200 MB", peakMb <= kMaxPeakMb ? "ok" : "MISSED");
            table << line;
            std::snprintf(line, sizeof line, "%-48s %10s %10s %7s  %-16s %s\n", "  (info) folder, archive / pigz output",
                          mb(static_cast<double>(fs::file_size(archive))).c_str(),
                          mb(static_cast<double>(fs::file_size(pigzOut))).c_str(), "-", mb(folderBytes).c_str(), "info");
            table << line;
        }
        std::cout << "\n" << table.str() << std::flush;
        if (!o.table.empty()) std::ofstream(o.table) << table.str();
        fs::remove_all(work);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "orvelin-backup-bench: " << e.what() << "\n";
        return 1;
    }
}
