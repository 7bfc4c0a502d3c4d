// orvelin-gen DIR N [--native FILE]
// Writes a synthetic birth register of N acts into DIR (NastereOld.dbf,
// CNastereOld.dbf, MentNOld.dbf) and, with --native, the same rows into a
// plain SQLite file.
#include "bench_support.h"
#include "generator.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--native")) {
        std::fprintf(stderr, "usage: orvelin-gen DIR N [--native FILE]\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long long n = std::strtoull(argv[2], &end, 10);
    if (!end || *end || n == 0) {
        std::fprintf(stderr, "orvelin-gen: N must be a positive number\n");
        return 2;
    }
    try {
        orvelin::bench::LiftTableSizeLimit();
        const orvelin::bench::Register reg(n);
        auto progress = [n](std::size_t done) { std::fprintf(stderr, "\r%zu / %llu acts", done, n); };
        const double s = orvelin::bench::writeDbaseRegister(reg, argv[1], progress);
        std::fprintf(stderr, "\r");
        std::printf("%llu acts written to %s in %.2f s\n", n, argv[1], s);
        if (argc == 5) {
            const double ns = orvelin::bench::writeNativeRegister(reg, argv[4], progress);
            std::fprintf(stderr, "\r");
            std::printf("%llu acts written to %s in %.2f s\n", n, argv[4], ns);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "\norvelin-gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
