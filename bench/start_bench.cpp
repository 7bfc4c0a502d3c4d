// The first start of the program on a data folder brought from another server:
// the registers' tables without their index files, the daily maintenance due.
// Each start runs in a fresh process (the program's own start-up sequence, then
// the first screen of every register and one act's certificates and mentions, so
// that every index the tables declare is built) and counts the bytes read from
// each table file. The figure that matters is how many times each table is read
// whole: over the office network that is what the clerk waits for.
//
//   orvelin-start-bench [--data DIR] [--births N] [--marriages N] [--deaths N]
//                       [--runs R] [--table FILE]
//
// The folder is generated once into DIR/start-<births>-<marriages>-<deaths> and
// copied afresh for every start.
#include "bench_support.h"
#include "generator.h"
#include "register_generators.h"

#include "core/revision.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/tables.h"
#include "core/workspace.h"
#include "dbase/disk_index.h"
#include "dbase/sql.h"
#include "documents/template_store.h"
#include "registers/deaths/gui/add_deces.h"

#include <QApplication>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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
using orvelin::bench::Clock;
using orvelin::bench::PublishTable;
using orvelin::bench::SecondsSince;

constexpr int kFolderVersion = 1;

struct Settings {
    fs::path dataRoot = "bench-data";
    std::size_t births = 120000, marriages = 40000, deaths = 40000;
    int runs = 3;
    fs::path tableFile;

    fs::path root() const {
        return dataRoot / ("start-" + std::to_string(births) + "-" + std::to_string(marriages) + "-" +
                           std::to_string(deaths));
    }
    fs::path made() const { return root() / "made"; }  // the program folder the data were made in
    fs::path run() const { return root() / "run"; }    // the copy one start works on
    fs::path marker() const { return root() / "complete"; }
};
Settings g;

std::string markerText() {
    std::ostringstream s;
    s << "version " << kFolderVersion << " " << orvelin::bench::kGeneratorVersion << " "
      << orvelin::bench::kRegistersGeneratorVersion << "\n";
    return s.str();
}

bool folderUsable() {
    std::ifstream in(g.marker());
    std::stringstream text;
    text << in.rdbuf();
    return in && text.str() == markerText();
}

// Removes the index files of a folder: derived data a copy leaves behind.
void dropIndexFiles(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (dbase::isIndexFile(e.path())) fs::remove(e.path());
}

void exec(const std::string& sql, const std::vector<dbase::Value>& params = {}) { orvelin::db().exec(sql, params); }

// The folder as the other server kept it: births of earlier years in the "Old"
// tables and this year's in the current ones (those moved out of the archive
// leave deleted records behind), marriages and deaths, the program's version
// recorded, the last maintenance long ago.
void makeFolder() {
    std::cerr << "making a data folder of " << g.births << " births, " << g.marriages << " marriages and "
              << g.deaths << " deaths in " << g.root() << "\n";
    fs::remove_all(g.root());
    orvelin::setupWorkspace(QString::fromStdString(g.made().string()));
    const fs::path data = orvelin::toPath(orvelin::workspace().dataDir);
    orvelin::DeclareTableIndexes();
    orvelin::bench::writeDbaseRegister(orvelin::bench::Register(g.births), data);
    orvelin::CreateTables(data);
    orvelin::db().refresh();
    orvelin::ReviseData();
    for (const auto kind : {orvelin::bench::RegisterKind::Marriages, orvelin::bench::RegisterKind::Deaths}) {
        const std::size_t n = kind == orvelin::bench::RegisterKind::Marriages ? g.marriages : g.deaths;
        orvelin::bench::WriteDbaseRegister(orvelin::bench::SyntheticRegister(kind, n), data);
    }
    const std::string cut = "2024-07-01";
    const auto columns = [](const std::vector<dbase::FieldDef>& fields) {
        std::string s;
        for (const auto& f : fields) s += (s.empty() ? "" : ", ") + f.name;
        return s;
    };
    const std::string acts = columns(orvelin::bench::actFields());
    const std::string thisYear = "(SELECT CRT FROM NastereOld WHERE DINDATA >= ?1)";
    exec("BEGIN");
    exec("INSERT INTO Nastere (" + acts + ") SELECT " + acts + " FROM NastereOld WHERE DINDATA >= ?1", {cut});
    const std::string certificates = columns(orvelin::bench::certificateFields());
    exec("INSERT INTO CNastere (" + certificates + ") SELECT " + certificates + " FROM CNastereOld WHERE CRT IN " +
             thisYear,
         {cut});
    const std::string mentions = columns(orvelin::bench::mentionFields());
    exec("INSERT INTO MentN (" + mentions + ") SELECT " + mentions + " FROM MentNOld WHERE CRT IN " + thisYear, {cut});
    exec("DELETE FROM CNastereOld WHERE CRT IN " + thisYear, {cut});
    exec("DELETE FROM MentNOld WHERE CRT IN " + thisYear, {cut});
    exec("DELETE FROM NastereOld WHERE DINDATA >= ?1", {cut});
    exec("COMMIT");
    orvelin::WriteIni(QStringLiteral("CONSTANTE"), QStringLiteral("LASTPACK"), QStringLiteral("0"));
    orvelin::closeDatabase();
    dropIndexFiles(data);
    std::ofstream(g.marker()) << markerText();
}

// ---------------------------------------------------------------------------
// One start, in a child process.

int startChild(const fs::path& appDir) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "orvelin-start-bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    dbase::countReadsPerFile(true);

    // The start-up steps the program adds, as its main() does.
    orvelin::registers::deaths::TAddDecesF deathEditor;
    orvelin::AddStartupStep(orvelin::StartupHook::ExtractTemplates, [] { orvelin::ExportTemplates(); });
    orvelin::AddStartupStep(orvelin::StartupHook::FillDeathChoiceLists, [&] { deathEditor.IncarcaCombo(); });

    const auto t0 = Clock::now();
    orvelin::StartupSequence start;
    if (!start.Run(QString::fromStdString(appDir.string()), orvelin::TodayDayNumber()))
        throw std::runtime_error("the start-up stopped");
    if (start.maintenance != orvelin::DailyMaintenance::Done)
        throw std::runtime_error("the daily maintenance did not run: " + start.statusText.toStdString());
    if (start.revisionError) throw std::runtime_error(start.revisionError->toStdString());
    const double startSeconds = SecondsSince(t0);

    // The registers opened for the first time: a first screen of every act table,
    // the count of its acts, and one act's certificates and mentions.
    auto& db = orvelin::db();
    for (const char* acts : {"Nastere", "NastereOld", "Casatorie", "Decese"}) {
        db.select(std::string("SELECT CRT FROM ") + acts + " ORDER BY DINDATA DESC, NR DESC LIMIT 50");
        db.scalar("SELECT dbf_live_count(?1)", {std::string(acts)});
    }
    for (const char* children : {"CNastere", "CNastereOld", "MentN", "MentNOld", "CCAS", "MentC", "CDEC", "MentD",
                                 "Arhiva"})
        db.select(std::string("SELECT * FROM ") + children + " WHERE CRT = ?1", {std::int64_t{12345}});
    const double totalSeconds = SecondsSince(t0);

    for (const auto& [file, bytes] : dbase::tableReadsPerFile()) std::printf("read %s %llu\n", file.c_str(), (unsigned long long)bytes);
    std::printf("start_seconds %f\nfirst_use_seconds %f\nindex_read %llu\n", startSeconds, totalSeconds - startSeconds,
                (unsigned long long)dbase::ioCounts().indexRead);
    orvelin::closeDatabase();
    return 0;
}

// Copies the made folder for one start: every file but the index files.
void copyFolder() {
    fs::remove_all(g.run());
    fs::copy(g.made(), g.run(), fs::copy_options::recursive);
    dropIndexFiles(g.run() / "Date");
    const int fd = ::open(g.run().c_str(), O_RDONLY);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

double median(std::vector<double> v) {
    if (v.empty()) return std::nan("");
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string printTable(const std::map<std::string, std::uint64_t>& sizes, const std::map<std::string, std::uint64_t>& read,
                       double startSeconds, double firstUseSeconds, double indexMb) {
    std::ostringstream out;
    char line[256];
    std::snprintf(line, sizeof line, "%-20s %10s %10s %7s\n", "table", "size", "read", "reads");
    out << line;
    double most = 0;
    std::string mostTable;
    std::uint64_t totalSize = 0, totalRead = 0;
    std::vector<std::pair<std::uint64_t, std::string>> bySize;
    for (const auto& [name, size] : sizes) bySize.emplace_back(size, name);
    std::sort(bySize.rbegin(), bySize.rend());
    for (const auto& [size, name] : bySize) {
        const auto it = read.find(name);
        const std::uint64_t bytes = it == read.end() ? 0 : it->second;
        totalSize += size;
        totalRead += bytes;
        const double times = size > 0 ? double(bytes) / double(size) : 0;
        if (size >= (1u << 20) && times > most) {
            most = times;
            mostTable = name;
        }
        if (size < (64u << 10) && bytes < (64u << 10)) continue;  // the small tables of the folder
        std::snprintf(line, sizeof line, "%-20s %7.1f MB %7.1f MB %7.2f\n", name.c_str(), double(size) / 1048576.0,
                      double(bytes) / 1048576.0, times);
        out << line;
    }
    std::snprintf(line, sizeof line, "%-20s %7.1f MB %7.1f MB %7.2f\n", "all tables", double(totalSize) / 1048576.0,
                  double(totalRead) / 1048576.0, totalSize ? double(totalRead) / double(totalSize) : 0.0);
    out << line;
    // A read of the header (a few hundred bytes, at each lock) is no read of the table.
    std::snprintf(line, sizeof line, "most reads of one table (%s): %.2f   target <= 2   %s\n", mostTable.c_str(),
                  most, most < 2.005 ? "ok" : "MISSED");
    out << line;
    std::snprintf(line, sizeof line, "(info) index files read: %.1f MB; start-up %.2f s, then first use %.2f s (medians)\n",
                  indexMb, startSeconds, firstUseSeconds);
    out << line;
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::string(argv[1]) == "--start-child") return startChild(argv[2]);
        orvelin::bench::ReadOptions(
            argc, argv,
            {{"--data", [](const std::string& v) { g.dataRoot = v; }},
             {"--births", [](const std::string& v) { g.births = std::stoul(v); }},
             {"--marriages", [](const std::string& v) { g.marriages = std::stoul(v); }},
             {"--deaths", [](const std::string& v) { g.deaths = std::stoul(v); }},
             {"--runs", [](const std::string& v) { g.runs = std::max(1, std::stoi(v)); }},
             {"--table", [](const std::string& v) { g.tableFile = v; }}},
            [](char* a) { throw std::runtime_error("unknown argument " + std::string(a)); });
        g.dataRoot = fs::absolute(g.dataRoot);
        if (!folderUsable()) makeFolder();

        std::map<std::string, std::uint64_t> sizes;
        for (const auto& e : fs::directory_iterator(g.made() / "Date"))
            if (e.path().extension() == ".dbf") sizes[e.path().filename().string()] = e.file_size();

        std::map<std::string, std::uint64_t> read;
        std::vector<double> start, firstUse;
        double indexMb = 0;
        for (int r = 0; r < g.runs; ++r) {
            copyFolder();
            std::istringstream out(orvelin::bench::RunSelf({"--start-child", (g.run()).string()}));
            read.clear();
            for (std::string key; out >> key;) {
                if (key == "read") {
                    std::string file;
                    std::uint64_t bytes = 0;
                    out >> file >> bytes;
                    read[file] = bytes;
                } else {
                    double v = 0;
                    out >> v;
                    if (key == "start_seconds") start.push_back(v);
                    else if (key == "first_use_seconds") firstUse.push_back(v);
                    else if (key == "index_read") indexMb = v / 1048576.0;
                }
            }
            std::cerr << "start " << r + 1 << " of " << g.runs << ": " << start.back() << " s\n";
        }
        fs::remove_all(g.run());

        const std::string table = printTable(sizes, read, median(start), median(firstUse), indexMb);
        PublishTable(table, g.tableFile.string());
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "orvelin-start-bench: " << e.what() << "\n";
        return 1;
    }
}
