// How the birth register's figures grow with the register: the figures of two runs
// of orvelin-bench and orvelin-window-bench (their --figures files, one file per
// register size) side by side, each with its growth against its target. What the
// clerk waits for at each step (opening, moving, searching, an act by CRT, the
// first screen) goes through the indexes and must grow little; building the
// indexes and packing read the whole register and grow with it.
//
//   orvelin-bench-scale SMALL.txt LARGE.txt [--table FILE]
#include "bench_support.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
    const char* title;
    const char* key;
    bool megabytes;
    double maxGrowth;   // the large figure over the small one; 0 = none
    double maxLarge;    // the large figure itself (MB); 0 = none
};

const Row kRows[] = {
    {"the window opens on the archive", "window/open", false, 1.5, 0},
    {"the window: arrow key to the next act", "window/window_move", false, 1.5, 0},
    {"  the same after the name search", "window/window_move_search", false, 1.5, 0},
    {"the window: name search POP / ION, list and act", "window/search", false, 1.5, 0},
    {"name search POP% / SERBAN%, fresh, after an append", "name_search_first_use/orvelin", false, 1.5, 0},
    {"  the same, pop / serban without diacritics", "folded_name_search_first_use/orvelin", false, 1.5, 0},
    {"act + certificates + mentions by CRT", "by_crt/orvelin", false, 1.5, 0},
    {"  the same, fresh, after an append elsewhere", "by_crt_first_use/orvelin", false, 1.5, 0},
    {"first screen (last 50 acts), after an append", "first_screen/orvelin", false, 1.5, 0},
    {"append one act to the register", "append_full/orvelin", false, 1.5, 0},
    {"build every disk index of the register", "build_disk_indexes/orvelin", false, 4.5, 0},
    {"pack the act table (1% deleted)", "pack/orvelin", false, 4.5, 0},
    {"peak memory of the window's process", "window/peak", true, 0, 200},
    {"(info) act list, all rows", "act_list/orvelin", false, 0, 0},
    {"(info) act list, orvelin-admin sql process", "act_list_process/orvelin", false, 0, 0},
};

std::string figure(double v, bool megabytes) {
    if (megabytes && !std::isnan(v)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f MB", v);
        return buf;
    }
    return orvelin::bench::FormatFigure(v, false);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::vector<std::string> files;
        std::string tableFile;
        orvelin::bench::ReadOptions(argc, argv, {{"--table", [&](const std::string& v) { tableFile = v; }}},
                                    [&](char* a) { files.emplace_back(a); });
        if (files.size() != 2) {
            std::cerr << "usage: orvelin-bench-scale SMALL.txt LARGE.txt [--table FILE]\n";
            return 2;
        }
        const auto small = orvelin::bench::ReadFigures(files[0]), large = orvelin::bench::ReadFigures(files[1]);
        auto at = [](const std::map<std::string, double>& f, const char* key) {
            const auto it = f.find(key);
            return it == f.end() ? std::nan("") : it->second;
        };
        const auto acts = [&](const std::map<std::string, double>& f) {
            const double n = at(f, "acts");
            return std::isnan(n) ? std::string("?") : std::to_string(static_cast<long long>(n));
        };
        std::ostringstream out;
        char line[512];
        std::snprintf(line, sizeof line, "%-52s %11s %11s %7s  %-14s %s\n", "figure", (acts(small) + " acts").c_str(),
                      (acts(large) + " acts").c_str(), "growth", "target", "verdict");
        out << line;
        for (const Row& r : kRows) {
            const double a = at(small, r.key), b = at(large, r.key), growth = b / a;
            std::string target, verdict = "info";
            char buf[64];
            if (r.maxGrowth > 0) {
                std::snprintf(buf, sizeof buf, "<= %gx", r.maxGrowth);
                target = buf;
                verdict = std::isnan(growth) ? "not measured" : growth <= r.maxGrowth ? "ok" : "MISSED";
            } else if (r.maxLarge > 0) {
                std::snprintf(buf, sizeof buf, "<= %g MB", r.maxLarge);
                target = buf;
                verdict = std::isnan(b) ? "not measured" : orvelin::bench::LimitVerdict(b, r.maxLarge);
            }
            std::string g = "-";
            if (!std::isnan(growth)) {
                std::snprintf(buf, sizeof buf, "%.2fx", growth);
                g = buf;
            }
            std::snprintf(line, sizeof line, "%-52s %11s %11s %7s  %-14s %s\n", r.title, figure(a, r.megabytes).c_str(),
                          figure(b, r.megabytes).c_str(), g.c_str(), target.c_str(), verdict.c_str());
            out << line;
        }
        orvelin::bench::PublishTable(out.str(), tableFile);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "orvelin-bench-scale: " << e.what() << "\n";
        return 1;
    }
}
