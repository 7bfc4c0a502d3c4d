// Synthetic marriage and death registers for measurements. Every act, with its
// certificates, mentions and scan row, is a pure function of (seed, index,
// count), so the dBase tables and the plain SQLite file receive the same rows
// and any act can be rebuilt on its own.
//
// The dBase side is a whole data folder made by the program's own CreateTables
// and data revision (so the tables have the running layout and carry the
// indexes the program declares for them); marriages go
// to Casatorie, CCAS, MentC, deaths to Decese, CDEC, MentD, and the scans of
// both to Arhiva.
#pragma once

#include "dbase/dbase.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvelin::bench {

namespace fs = std::filesystem;

// Bumped whenever the generated rows change, so cached data are rebuilt.
inline constexpr int kRegistersGeneratorVersion = 2;

enum class RegisterKind { Marriages, Deaths };

// The tables and columns one register writes (column names of each table in the
// order of the generated values).
struct RegisterLayout {
    std::string acts, certificates, mentions;
    std::string scanWord;  // Arhiva.TIPACT
    std::vector<std::string> actColumns, certificateColumns, mentionColumns, scanColumns;
};
const RegisterLayout& Layout(RegisterKind kind);

// One act and the rows that hang on it, as SQL values (texts without trailing
// blanks, whole numbers, dates as 'YYYY-MM-DD').
struct GeneratedRows {
    std::vector<dbase::Value> act;
    std::vector<std::vector<dbase::Value>> certificates;  // none, one or two
    std::vector<std::vector<dbase::Value>> mentions;      // none, one or two
    std::vector<std::vector<dbase::Value>> scans;         // none or one
};

// `count` acts dated from 1 January 1975 to the end of 2024 in act order,
// numbered from 1 within each year.
class SyntheticRegister {
public:
    SyntheticRegister(RegisterKind kind, std::size_t count, std::uint64_t seed = 0x5EED0F0FF1CEULL);

    RegisterKind kind() const { return kind_; }
    std::size_t count() const { return count_; }
    void fill(std::size_t index, GeneratedRows& out) const;

    // The CRT of act `index`: increasing with gaps, as the counter is shared
    // between the registers; marriages and deaths never share one.
    std::int64_t crt(std::size_t index) const;
    // The year of act `index`.
    int year(std::size_t index) const;

private:
    RegisterKind kind_;
    std::size_t count_;
    std::uint64_t seed_;
    std::size_t perYear_;
};

using Progress = std::function<void(std::size_t written)>;

// Writes the register through the engine's SQL into the tables of `dataDir`
// (already made by CreateTables), one transaction per 10,000 acts. Returns the
// seconds spent.
double WriteDbaseRegister(const SyntheticRegister& reg, const fs::path& dataDir, const Progress& progress = {});

// Writes the same rows into the SQLite file `dbFile` (created when missing) with
// the same columns and the indexes a native design would have: CRT, the act
// list's order and the names searched. Returns the seconds spent.
double WriteNativeRegister(const SyntheticRegister& reg, const fs::path& dbFile, const Progress& progress = {});

}  // namespace orvelin::bench
