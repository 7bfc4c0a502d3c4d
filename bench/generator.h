// A synthetic birth register for measurements: acts with one certificate and
// one mention each, written either into the dBase archive tables (NastereOld,
// CNastereOld, MentNOld) through the engine's SQL or into a plain SQLite file
// with the same columns. Every act is a pure function of (seed, index, count),
// so both stores receive the same rows and any act can be rebuilt on its own.
#pragma once

#include "dbase/dbase.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvelin::bench {

namespace fs = std::filesystem;

inline constexpr std::uint64_t kSeed = 0x0A5C1E5E6E5EEDULL;

// Bumped whenever the generated rows change, so cached data are rebuilt.
inline constexpr int kGeneratorVersion = 1;

// The generated columns of the three tables, in the order of the values below
// (the tables' physical order). Types and widths are the dBase ones.
const std::vector<dbase::FieldDef>& actFields();
const std::vector<dbase::FieldDef>& certificateFields();
const std::vector<dbase::FieldDef>& mentionFields();

// One act with its certificate and its mention, as SQL values: C fields as
// text without trailing blanks, N fields as integers, D fields as 'YYYY-MM-DD'.
struct GeneratedAct {
    std::vector<dbase::Value> act;
    std::vector<dbase::Value> certificate;
    std::vector<dbase::Value> mention;
};

// Where names and places come from: the lists of a small town's office (a
// hundred surnames, a few dozen places), or wide lists as a large office's archive
// has them (thousands of surnames, localities and streets, weighted by rank).
enum class Variety { Office, Wide };

// The register of `count` acts, dated from 1 January 1975 to 31 December 2024
// in act order, numbered from 1 within each year.
class Register {
public:
    explicit Register(std::size_t count, std::uint64_t seed = kSeed, Variety variety = Variety::Office);

    std::size_t count() const { return count_; }

    // Fills `out` with act `index` (0-based); the vectors are reused.
    void fill(std::size_t index, GeneratedAct& out) const;

    // The CRT of act `index`: increasing with the index, with gaps, as the
    // counter is shared with the marriage and death registers.
    static std::int64_t crt(std::size_t index);

private:
    std::size_t count_;
    std::uint64_t seed_;
    Variety variety_;
    std::size_t perYear_;
};

// "INSERT INTO <table> (<columns>) VALUES (?1, ...)" for the given columns.
std::string insertSql(std::string_view table, const std::vector<dbase::FieldDef>& fields);

// Called every so many acts with the number written so far.
using Progress = std::function<void(std::size_t written)>;

// Creates NastereOld.dbf, CNastereOld.dbf and MentNOld.dbf in `dataDir`
// (which must not hold them yet) and writes the register through the engine's
// SQL. Returns the seconds spent writing (table creation included).
double writeDbaseRegister(const Register& reg, const fs::path& dataDir,
                          const Progress& progress = {});

// Creates the SQLite file `dbFile` (which must not exist) with the tables
// NastereOld, CNastereOld and MentNOld, the same columns, and an index on CRT
// for the certificates and the mentions. Returns the seconds spent.
double writeNativeRegister(const Register& reg, const fs::path& dbFile,
                           const Progress& progress = {});

}  // namespace orvelin::bench
