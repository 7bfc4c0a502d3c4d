// Measurements of the transcriptions register and the rectification files as
// their windows use them (20,000 requests; 20,000 files with 60,000 entries by
// default), and of the marriage window's birth-register letters of a month:
//   - each window opened as the toolbar opens it (the filter lists read, the
//     list opened, the row it stands on shown with its scan and, for a file, its
//     entries), painted offscreen and closed again;
//   - a filter change of the panel, the panel's filters set and cleared in turn,
//     one change an iteration, the list painted again;
//   - moving to another row: a request's scan; a file's scan and its entries,
//     found through the file's index;
//   - command "Pe o perioada" of the marriage window for a month of 300
//     marriages (600 pages), from the chosen period to the document handed to
//     the word processor.
// Beside each time, the kilobytes read from the tables and their indexes.
//
//   orvelin-bench-transcriptions [--data DIR] [--requests N] [--files N] [--table FILE] [--benchmark_...]
//
// The data folder is generated once into DIR/transcriptions-t<N>-r<N> and reused
// while it is complete. Every row is a pure function of its number. A file has
// one to five entries (three on average); one request and one file in four has
// a stored scan; the marriage register holds 300 marriages a month over two years.
// At the end a table of medians against the targets is printed (and written to FILE).
#include "bench_support.h"

#include "core/gui/contor.h"
#include "core/gui/scripted_ui.h"
#include "core/resync.h"
#include "core/revision.h"
#include "core/scans.h"
#include "core/services.h"
#include "core/tables.h"
#include "core/workspace.h"
#include "dbase/sql.h"
#include "registers/common/gui/comun_ment.h"
#include "registers/common/gui/period_dialog.h"
#include "registers/common/mention_communications.h"
#include "transcriptions/gui/rectificari_window.h"
#include "transcriptions/gui/transcr_add.h"
#include "transcriptions/gui/transcrieri_window.h"

#include "controls/date_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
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
using dbase::Value;
using orvelin::bench::FormatFigure;
using orvelin::bench::InitializeBenchmarks;
using orvelin::bench::LimitVerdict;
using orvelin::bench::PublishTable;
using orvelin::bench::Guarded;
using orvelin::bench::MedianCollector;
using orvelin::bench::ReadMeter;

// Bumped whenever the generated rows change, so cached data are rebuilt.
constexpr int kGeneratorVersion = 1;
constexpr int kScanEvery = 4;            // one request and one file in four has a scan
constexpr int kMarriagesPerMonth = 300;  // the month of command D
constexpr int kMarriageMonths = 24;      // 2023 and 2024
// The month whose letters are measured. It lies inside the generated marriage months, so it holds
// kMarriagesPerMonth marriages.
const QDate kLetterMonth(2024, 3, 1);

// Sizes from the command line. root() names the folder after both counts, so each size gets its
// own cache.
struct Settings {
    fs::path dataRoot = "bench-data";
    std::size_t requests = 20000;
    std::size_t files = 20000;
    fs::path tableFile;

    fs::path root() const {
        return dataRoot / ("transcriptions-t" + std::to_string(requests) + "-r" + std::to_string(files));
    }
    fs::path appDir() const { return root() / "app"; }
    fs::path marker() const { return root() / "complete"; }
    // One to five entries a file, three on average.
    static std::size_t entriesOf(std::size_t file) { return 1 + file % 5; }
    // Total entries over all files. With 20,000 files, each residue mod 5 occurs 4,000 times, so
    // the total is 4,000 × (1+2+3+4+5) = 60,000.
    std::size_t entries() const {
        std::size_t n = 0;
        for (std::size_t i = 0; i < files; ++i) n += entriesOf(i);
        return n;
    }
};
// Filled by main before any data is generated.
Settings g;

// Kilobytes read, under "<benchmark>_read".
std::map<std::string, double> g_read;

// ---------------------------------------------------------------------------
// The generated rows.

// A fixed scramble of a row's number, for picking names and places.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Picks an element by key modulo the list length, so any key gives a valid entry.
template <std::size_t N>
std::string pick(const char* const (&list)[N], std::uint64_t key) {
    return list[key % N];
}

const char* const kSurnames[] = {"POPESCU", "IONESCU", "POPA",    "RADU",    "DUMITRU", "STAN",    "STOICA",
                                 "GHEORGHE", "MATEI",  "CIOBANU", "RUSU",    "MUNTEANU", "MOLDOVAN", "BARBU",
                                 "LUPU",    "MORARU",  "TOMA",    "SERBAN",  "MARIN",   "COSTEA",  "DINU",
                                 "NEAGU",   "OPREA",   "VOICU",   "NISTOR",  "SAVA",    "ENACHE",  "DOBRE",
                                 "CRISTEA", "FLOREA",  "ANTON",   "BALAN",   "CONSTANTIN", "ILIE", "LAZAR",
                                 "MIHAI",   "NICOLAE", "PAUN",    "SIMION",  "ZAHARIA"};
const char* const kFirstNames[] = {"ION",    "MARIA",  "ANDREI", "ELENA",   "MIHAI",  "ANA",     "GHEORGHE",
                                   "IOANA",  "VASILE", "ALEXANDRA", "DAN",  "CRISTINA", "ADRIAN", "GABRIELA",
                                   "STEFAN", "MIHAELA", "PETRU", "ANDREEA", "RADU",   "DANIELA", "FLORIN",
                                   "CARMEN", "SORIN",  "LAURA",  "CATALIN", "RALUCA", "BOGDAN",  "OANA",
                                   "LUCIAN", "IRINA",  "VLAD",   "SIMONA",  "TUDOR",  "ALINA",   "PAUL",
                                   "DIANA",  "CRISTIAN", "CORINA", "OVIDIU", "LAVINIA"};
const char* const kTowns[] = {"BRASOV",  "SIBIU",    "CLUJ-NAPOCA", "IASI",   "CONSTANTA", "TIMISOARA", "CRAIOVA",
                              "GALATI",  "PLOIESTI", "ORADEA",  "BRAILA",  "ARAD",      "PITESTI",   "BACAU",
                              "TARGU MURES", "BAIA MARE", "BUZAU", "BOTOSANI", "SATU MARE", "SUCEAVA", "FAGARAS",
                              "CODLEA",  "ZARNESTI", "RASNOV",  "SACELE",  "MEDIAS",    "SIGHISOARA", "DEVA",
                              "HUNEDOARA", "ALBA IULIA", "ZALAU", "BISTRITA", "TULCEA",  "FOCSANI",   "SLATINA",
                              "VASLUI",  "TARGOVISTE", "GIURGIU", "SLOBOZIA", "CALARASI"};
const char* const kCounties[] = {"BRASOV", "SIBIU", "CLUJ",  "IASI",   "CONSTANTA", "TIMIS", "DOLJ",  "GALATI",
                                 "PRAHOVA", "BIHOR", "BRAILA", "ARAD", "ARGES",     "BACAU", "MURES", "MARAMURES"};
const char* const kAbroad[] = {"PARIS",  "ROMA",   "MADRID", "MILANO", "TORINO", "LONDRA", "BERLIN", "MUNCHEN",
                               "VIENA",  "BRUXELLES", "LISABONA", "ATENA", "DUBLIN", "VALENCIA", "BARCELONA",
                               "STUTTGART", "NAPOLI", "BOLOGNA", "LYON",  "CHISINAU"};
const char* const kBoxes[] = {"NUMELE",          "PRENUMELE",        "DATA NASTERII",  "LOCUL NASTERII",
                              "PRENUMELE TATALUI", "PRENUMELE MAMEI", "NUMELE MAMEI",   "DOMICILIUL",
                              "CETATENIA",       "CODUL NUMERIC PERSONAL"};
const char* const kKinds[] = {"NASTERE", "CASATORIE", "DECES", "SCHIMB NUME", "MENTIUNE"};

// Surname and two first names drawn from different bits of the key, so the three parts vary
// independently.
std::string name3(std::uint64_t key) {
    return pick(kSurnames, key) + " " + pick(kFirstNames, key >> 8) + " " + pick(kFirstNames, key >> 16);
}

std::string isoDate(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

// A date `days` after `from`.
std::string dayAfter(const QDate& from, std::uint64_t days) { return isoDate(from.addDays(qint64(days))); }

// The document-type word stored with a scan: one value for requests, another for rectification
// files.
std::string scanWordOf(bool request) { return request ? "TRANSCRIERE" : "RECTIFICARE"; }

// Writes one request for each number from 1 to requests, binding in the column order of the
// Transcrieri statement from ensureData. Every kScanEvery-th request also gets a scan row with the
// next value of the shared codarh.
void writeRequests(dbase::Statement& insert, dbase::Statement& scan, std::int64_t& codarh) {
    const QDate first(2010, 1, 1);
    const std::uint64_t span = std::uint64_t(first.daysTo(QDate(2024, 12, 31)));
    for (std::size_t i = 0; i < g.requests; ++i) {
        const std::uint64_t k = mix(i);
        // Dates grow linearly with the number: request i falls span*i/requests days after first,
        // so the last one lands just before the end of the span.
        const std::uint64_t day = span * i / g.requests;
        // The last 200 requests stay in work. Of the rest, those whose key is divisible by 7 are
        // rejected, about one in seven.
        const std::string state = i + 200 >= g.requests ? "LUCRU" : (k % 7 == 0 ? "RESPINS" : "APROBAT");
        // The address date is 10 days before the request and clamped to the first day, because day
        // is unsigned and day - 10 would wrap for days below 10.
        insert.bindAll({std::int64_t(i + 1), std::to_string(i + 1), dayAfter(first, day), pick(kKinds, k),
                        name3(k), "PRIMARIA " + pick(kAbroad, k >> 24), state, pick(kTowns, k >> 28),
                        pick(kCounties, k >> 32), std::to_string(1000 + (k >> 36) % 9000),
                        dayAfter(first, day > 10 ? day - 10 : 0), std::string(1, char('A' + (k >> 40) % 26)),
                        std::to_string(100000 + (k >> 44) % 900000), name3(k >> 4).substr(0, 32),
                        pick(kTowns, k >> 48), "STR. " + pick(kSurnames, k >> 52), std::to_string(1 + (k >> 56) % 99),
                        "", "", "", "", "SPCLEP " + pick(kTowns, k >> 20)});
        // Step, then reset, so the statement is ready for the next bind.
        insert.next();
        insert.reset();
        if (i % kScanEvery == 0) {
            // codarh is shared with writeFiles, so scan codes stay unique across both tables and
            // match the file names ensureData writes.
            scan.bindAll({++codarh, std::int64_t(i + 1), scanWordOf(true), std::int64_t(2024), ".jpg"});
            scan.next();
            scan.reset();
        }
    }
}

// Writes files numbered 1 to files with their scans, and their entries with NRR numbered from 1 in
// insertion order.
void writeFiles(dbase::Statement& insert, dbase::Statement& entry, dbase::Statement& scan, std::int64_t& codarh) {
    const QDate first(2010, 1, 1);
    const std::uint64_t span = std::uint64_t(first.daysTo(QDate(2024, 12, 31)));
    std::int64_t nrr = 0;
    // The entries of a file are typed within days of it, while other files are
    // worked on: they go to the table in turns, fifty files at a time.
    constexpr std::size_t kTogether = 50;
    for (std::size_t block = 0; block < g.files; block += kTogether) {
        const std::size_t end = std::min(g.files, block + kTogether);
        for (std::size_t i = block; i < end; ++i) {
            // The seed is offset so a file's key differs from that of the request with the same
            // number.
            const std::uint64_t k = mix(i + 7777777);
            // k % 3 keeps the act type among the first three kinds; the last 200 files stay in
            // work.
            insert.bindAll({std::int64_t(i + 1), pick(kKinds, k % 3), std::to_string(1 + (k >> 8) % 2000),
                            dayAfter(QDate(1950, 1, 1), (k >> 12) % 25000), name3(k),
                            std::to_string(100 + (k >> 28) % 9000), dayAfter(first, span * i / g.files),
                            "PRIMARIA " + pick(kTowns, k >> 40), i + 200 >= g.files ? "IN LUCRU" : "FINALIZAT"});
            insert.next();
            insert.reset();
            if (i % kScanEvery == 0) {
                scan.bindAll({++codarh, std::int64_t(i + 1), scanWordOf(false), std::int64_t(2024), ".jpg"});
                scan.next();
                scan.reset();
            }
        }
        // Entries go in by turns within a block: the first entry of every file, then the second of
        // those that have two, and so on. In block 0, turn 4 writes only files 4, 9, …, 49, so a
        // file's entries lie apart in the table and must be found through its index.
        for (std::size_t turn = 0; turn < 5; ++turn)
            for (std::size_t i = block; i < end; ++i) {
                // A file with entriesOf(i) entries takes part in exactly that many turns.
                if (turn >= Settings::entriesOf(i)) continue;
                const std::uint64_t k = mix(i * 8 + turn);
                entry.bindAll({++nrr, std::int64_t(i + 1), pick(kBoxes, k), pick(kFirstNames, k >> 8),
                               pick(kFirstNames, k >> 16)});
                entry.next();
                entry.reset();
            }
    }
}

// Writes kMarriageMonths months of kMarriagesPerMonth marriages, with CRT numbered across all of
// them; the binding follows the 29 columns of the Casatorie statement.
void writeMarriages(dbase::Statement& insert) {
    std::int64_t crt = 0;
    for (int month = 0; month < kMarriageMonths; ++month) {
        const QDate start = QDate(2023, 1, 1).addMonths(month);
        for (int n = 0; n < kMarriagesPerMonth; ++n) {
            const std::uint64_t k = mix(std::uint64_t(month * 1000 + n) + 99999);
            // NR restarts every twelve months, with VOLUM set to the year: in the second month of
            // the second year, n = 0 gives 1 × 300 + 1 = 301.
            const std::int64_t nr = std::int64_t((month % 12) * kMarriagesPerMonth + n + 1);
            // Spreads the marriages over the days of the month: in a 31-day month, n = 299 gives
            // 299 × 31 / 300 = 30 days after the first, the last day.
            const std::string date = isoDate(start.addDays(n * start.daysInMonth() / kMarriagesPerMonth));
            const std::string husband = pick(kSurnames, k), wife = pick(kSurnames, k >> 8);
            insert.bindAll({++crt, std::int64_t(start.year()), nr, date, nr + 5000, husband,
                            pick(kFirstNames, k >> 16), "19001010" + std::to_string(10000 + k % 89999), husband,
                            husband, pick(kFirstNames, k >> 20), husband, pick(kFirstNames, k >> 24),
                            pick(kTowns, k >> 28), pick(kCounties, k >> 32), std::to_string(1 + (k >> 36) % 900),
                            dayAfter(QDate(1960, 1, 1), (k >> 40) % 12000), wife, pick(kFirstNames, k >> 44),
                            "29002020" + std::to_string(10000 + (k >> 4) % 89999), husband, wife,
                            pick(kFirstNames, k >> 48), wife, pick(kFirstNames, k >> 52), pick(kTowns, k >> 56),
                            pick(kCounties, k >> 60), std::to_string(1 + (k >> 12) % 900),
                            // One wife in ten was born where the date of her birth act is not known.
                            k % 10 == 0 ? Value() : Value(dayAfter(QDate(1962, 1, 1), (k >> 20) % 12000))});
            insert.next();
            insert.reset();
        }
    }
}

// The marker's text. A change in the version or either count makes cachedDataUsable reject the
// folder.
std::string markerText() {
    std::ostringstream s;
    s << "version " << kGeneratorVersion << "\nrequests " << g.requests << "\nfiles " << g.files << "\n";
    return s.str();
}

// Usable only when the marker matches and the three generated tables hold the expected counts. A
// failing query, as on a missing table, counts as unusable. Neither the marriages nor the scan
// files are checked.
bool cachedDataUsable() {
    std::ifstream in(g.marker());
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    if (text.str() != markerText()) return false;
    try {
        return IntOf(db().scalar("SELECT COUNT(*) FROM Transcrieri")) == qint64(g.requests) &&
               IntOf(db().scalar("SELECT COUNT(*) FROM Rectificari")) == qint64(g.files) &&
               IntOf(db().scalar("SELECT COUNT(*) FROM RectifDet")) == qint64(g.entries());
    } catch (const std::exception&) {
        return false;
    }
}

void ensureData() {
    setupWorkspace(fromPath(g.appDir()));
    // Indexes are declared before both the reuse and the rebuild path.
    DeclareTableIndexes();
    if (cachedDataUsable()) {
        std::cerr << "using the registers in " << g.root() << "\n";
        return;
    }
    // The connection is closed before its folder is removed.
    closeDatabase();
    std::cerr << "generating " << g.requests << " requests, " << g.files << " rectification files with "
              << g.entries() << " entries and " << kMarriageMonths * kMarriagesPerMonth << " marriages into "
              << g.root() << "\n";
    fs::remove_all(g.root());
    setupWorkspace(fromPath(g.appDir()));
    const fs::path dataDir = toPath(workspace().dataDir);
    // Tables are created and revised through the workspace connection, then closed so the bulk
    // insert runs on a separate connection.
    CreateTables(dataDir);
    db().refresh();
    ReviseData();
    // The rows go in through a connection of their own, as the register benchmarks write theirs.
    closeDatabase();
    std::int64_t codarh = 0;
    {
    dbase::Database out(dataDir);
    // Builds an INSERT with placeholders ?1..?n, where n must equal the number of listed columns;
    // for n = 3 the values read ?1, ?2, ?3.
    auto insert = [&out](const char* table, const char* columns, int n) {
        std::string marks;
        for (int i = 1; i <= n; ++i) marks += (i > 1 ? ", ?" : "?") + std::to_string(i);
        return out.prepare(std::string("INSERT INTO ") + table + " (" + columns + ") VALUES (" + marks + ")");
    };
    auto requests = insert("Transcrieri",
                           "TRID, NRDOS, DINDATA, TIP, NUME_P, ELIBDE, APROBAT, PRIMDEST, JUDDEST, ADRNR, ADRDATA, "
                           "CSERIA, CNR, SOLIC, SOLLOC, SOLSTR, SOLNR, SOLBL, SOLSC, SOLET, SOLAP, SPC",
                           22);
    auto files = insert("Rectificari", "CRT, TIPACT, NRACT, DINDATA, NUME, NRADR, DATAADR, PRIMARIA, STATUT", 9);
    auto entries = insert("RectifDet", "NRR, CRT, RUBRICA, GRESIT, CORECT", 5);
    auto scans = insert("Arhiva", "CODARH, CRT, TIPACT, ANUL, TIPFIS", 5);
    auto marriages = insert("Casatorie",
                            "CRT, VOLUM, NR, DINDATA, NRINREG, MNUME, MPRENUME, MCNP, MNUMEF, MTATAN, MTATAP, "
                            "MMAMAN, MMAMAP, MLOC, MJUD, MACTNR, MACTDATA, FNUME, FPRENUME, FCNP, FNUMEF, FTATAN, "
                            "FTATAP, FMAMAN, FMAMAP, FLOC, FJUD, FACTNR, FACTDATA",
                            29);
    // All tables are written in one transaction. The end of the block destroys the connection
    // before the workspace reopens.
    out.exec("BEGIN");
    writeRequests(requests, scans, codarh);
    writeFiles(files, entries, scans, codarh);
    writeMarriages(marriages);
    out.exec("COMMIT");
    }
    // Reopened so that ScanRoot and the counter resync run through the workspace again.
    setupWorkspace(fromPath(g.appDir()));
    // The stored scans, so that finding one goes as far as the file.
    const QString year = ScanRoot() + QStringLiteral("/2024");
    QDir().mkpath(year);
    // One small file per codarh, named after it, in the year folder that matches the ANUL bound to
    // every scan row.
    for (std::int64_t c = 1; c <= codarh; ++c) {
        QFile f(year + QStringLiteral("/%1.jpg").arg(c));
        if (!f.open(QIODevice::WriteOnly) || f.write("scan") != 4) throw std::runtime_error("cannot write a scan");
    }
    // The counters past what the tables hold, as the daily maintenance leaves them.
    ResyncCounters();
    // The marker is written last, so a run stopped earlier leaves no marker and the folder is
    // generated again.
    std::ofstream(g.marker()) << markerText();
    // Closed and reopened so the benchmarks start on a fresh connection to the finished data.
    closeDatabase();
    setupWorkspace(fromPath(g.appDir()));
}

// ---------------------------------------------------------------------------
// The windows.

// The clerk's side of the modal loop: a window shown, painted and closed.
void paintAndClose(QDialog* d) {
    // processEvents lets the shown dialog paint before it is hidden.
    d->show();
    QCoreApplication::processEvents();
    d->hide();
}

// Both windows share one report object. They are built once in main after the data exists and live
// until the run ends.
struct Windows {
    transcriptions::TSelectRef report;
    transcriptions::TTranscrF transcrieri{&report};
    transcriptions::TRectificari rectificari{&report};
};
// Set by main; every benchmark reaches the windows and the scripted UI through these pointers.
Windows* g_windows = nullptr;
ScriptedUi* g_ui = nullptr;

// Times the toolbar opening of one window. Every modal dialog it raises is painted, closed and
// answered Rejected, which ends the modal loop. The hook is cleared afterwards so later benchmarks
// can script their own dialogs.
void openBench(benchmark::State& state, bool requests) {
    g_ui->onDialog = [](QDialog* d) {
        paintAndClose(d);
        return int(QDialog::Rejected);
    };
    ReadMeter io;
    int rows = 0;
    for (auto _ : state) {
        if (requests) {
            g_windows->transcrieri.TranscrieriShow();
            rows = g_windows->transcrieri.rowCount();
        } else {
            g_windows->rectificari.RectificariShow();
            rows = g_windows->rectificari.rowCount();
        }
        io.count();
    }
    g_ui->onDialog = nullptr;
    state.counters["rows"] = double(rows);
    g_read[std::string(requests ? "transcriptions" : "rectifications") + "/open_read"] = io.kilobytesPerIteration();
    // The unfiltered list must hold every generated row, or the repetition is flagged as an error.
    if (std::size_t(rows) != (requests ? g.requests : g.files)) state.SkipWithError("the window did not list every row");
}

// The panel's changes, in turns: each filter set, then cleared.
std::vector<std::function<void()>> requestFilterChanges(transcriptions::TTranscrF& w) {
    // setText alone does not emit textEdited, so the signal is emitted by hand to reach the
    // window's filter as typing would.
    auto edit = [](QLineEdit* e, const QString& text) {
        e->setText(text);
        emit e->textEdited(text);
    };
    // Changes come in set-then-clear pairs, so after an even number of them the panel is back
    // where it started.
    return {
        [&w] { w.ComboBox1->setCurrentIndex(3); },  // DECES
        [&w] { w.ComboBox1->setCurrentIndex(0); },
        [&w, edit] { edit(w.Edit2, QStringLiteral("12")); },
        [&w, edit] { edit(w.Edit2, QString()); },
        [&w] { w.ElibDe->setCurrentIndex(5); },
        [&w] { w.ElibDe->setCurrentIndex(0); },
        [&w] { w.Nume_P->setCurrentIndex(w.Nume_P->count() / 2); },
        [&w] { w.Nume_P->setCurrentIndex(0); },
        [&w] { w.CheckBox1->setChecked(false); },  // the requests answered on today's date
        [&w] { w.CheckBox1->setChecked(true); },
    };
}

std::vector<std::function<void()>> fileFilterChanges(transcriptions::TRectificari& w) {
    auto edit = [](QLineEdit* e, const QString& text) {
        e->setText(text);
        emit e->textEdited(text);
    };
    return {
        [&w] { w.TipAct->setCurrentIndex(2); },  // CASATORIE
        [&w] { w.TipAct->setCurrentIndex(0); },
        [&w, edit] { edit(w.Nume, QStringLiteral("POP")); },
        [&w, edit] { edit(w.Nume, QString()); },
        [&w] { w.Primaria->setCurrentIndex(5); },
        [&w] { w.Primaria->setCurrentIndex(0); },
        [&w, edit] { edit(w.NrAct, QStringLiteral("345")); },
        [&w, edit] { edit(w.NrAct, QString()); },
        [&w] { w.CheckBox1->setChecked(false); },
        [&w] { w.CheckBox1->setChecked(true); },
    };
}

// The window as it stands open: its lists read, shown (painted).
void standOpen(bool requests) {
    // Opens the scan register of the window's kind, reads the filters, reopens the list at no
    // particular row and shows it; closeWindow closes the scan register again.
    if (requests) {
        OpenScanRegister(kScanTranscriere);
        g_windows->transcrieri.IncarcaFiltre();
        g_windows->transcrieri.reopenAt(std::nullopt);
        g_windows->transcrieri.show();
    } else {
        g_windows->rectificari.RectificariShow();  // the town halls of the filter (shown and closed)
        OpenScanRegister(kScanRectificare);
        g_windows->rectificari.reopenAt(std::nullopt);
        g_windows->rectificari.show();
    }
    QCoreApplication::processEvents();
}

void closeWindow(bool requests) {
    if (requests) g_windows->transcrieri.hide();
    else g_windows->rectificari.hide();
    CloseScanRegister();
}

// Applies one filter change per iteration, cycling through the list, and processes events inside
// the timed part so the list repaints.
void filterBench(benchmark::State& state, bool requests) {
    standOpen(requests);
    const auto changes =
        requests ? requestFilterChanges(g_windows->transcrieri) : fileFilterChanges(g_windows->rectificari);
    ReadMeter io;
    std::size_t i = 0;
    for (auto _ : state) {
        changes[i++ % changes.size()]();
        QCoreApplication::processEvents();
        io.count();
    }
    // Left as it was found.
    while (i % changes.size() != 0) changes[i++ % changes.size()]();
    closeWindow(requests);
    g_read[std::string(requests ? "transcriptions" : "rectifications") + "/filter_read"] = io.kilobytesPerIteration();
}

// Jumps to pseudo-random rows, with x chained through mix from a fixed seed so every run visits
// the same rows in the same order. Selecting, scrolling and processing events shows the row's scan
// and, for a file, its entries.
void moveBench(benchmark::State& state, bool requests) {
    standOpen(requests);
    transcriptions::RecordListWindow& w = requests ? static_cast<transcriptions::RecordListWindow&>(g_windows->transcrieri)
                                                   : g_windows->rectificari;
    const int rows = w.rowCount();
    std::uint64_t x = 0x9E3779B97F4A7C15ULL;
    ReadMeter io;
    for (auto _ : state) {
        x = mix(x);
        const QModelIndex index = w.model()->index(int(x % std::uint64_t(rows)), 0);
        w.Grid->setCurrentIndex(index);
        w.Grid->scrollTo(index);
        QCoreApplication::processEvents();
        io.count();
    }
    // After timing, a row must be current and, for files, its entries loaded, or the repetition is
    // flagged.
    const bool shown = w.currentId().has_value();
    const bool entries = requests || !g_windows->rectificari.entries().empty();
    closeWindow(requests);
    g_read[std::string(requests ? "transcriptions" : "rectifications") + "/move_read"] = io.kilobytesPerIteration();
    if (!shown || !entries) state.SkipWithError("no row is shown");
}

// Command D for the month: the period chosen, the 600 pages written, the
// document handed to the word processor (and removed again).
void letterBench(benchmark::State& state) {
    registers::TPerComF period;
    g_ui->onDialog = [&period](QDialog* d) {
        if (d == &period) {
            period.DeLa->setDate(kLetterMonth);
            period.PanaLa->setDate(kLetterMonth.addMonths(1).addDays(-1));
            period.AlesB->click();
        }
        return d->result();
    };
    ReadMeter io;
    for (auto _ : state) {
        // Each run must hand exactly one document to the word processor, recorded in opened.
        const qsizetype before = g_ui->opened.size();
        registers::MarriageBirthCommunications(period);
        io.count();
        // The check and the removal of the document stay outside the timing.
        state.PauseTiming();
        if (g_ui->opened.size() != before + 1) {
            // The messages shown are joined into the error to tell why no document came.
            state.SkipWithError(("no document: " + g_ui->shown.join(QStringLiteral("; ")).toStdString()).c_str());
            // break stops a failed repetition from running again.
            break;
        }
        QFile::remove(g_ui->opened.last());
        state.ResumeTiming();
    }
    g_ui->onDialog = nullptr;
    // Two pages per marriage.
    state.counters["pages"] = double(2 * kMarriagesPerMonth);
    g_read["marriages/letters_read"] = io.kilobytesPerIteration();
}

// Open and letters run once per repetition. Filter runs 10 iterations, one full cycle of the 10
// changes, and move runs for at least 0.3 s. Each has five repetitions and reports aggregates
// only.
void registerBenchmarks() {
    using benchmark::kMicrosecond;
    using benchmark::kMillisecond;
    for (bool requests : {true, false}) {
        const std::string key = requests ? "transcriptions" : "rectifications";
        benchmark::RegisterBenchmark((key + "/open").c_str(), Guarded([=](benchmark::State& s) { openBench(s, requests); }))
            ->Unit(kMillisecond)
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark((key + "/filter").c_str(),
                                     Guarded([=](benchmark::State& s) { filterBench(s, requests); }))
            ->Unit(kMillisecond)
            ->Iterations(10)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark((key + "/move").c_str(), Guarded([=](benchmark::State& s) { moveBench(s, requests); }))
            ->Unit(kMicrosecond)
            ->MinTime(0.3)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    benchmark::RegisterBenchmark("marriages/letters", Guarded([](benchmark::State& s) { letterBench(s); }))
        ->Unit(kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

// ---------------------------------------------------------------------------
// The closing table.

std::string printTable(const MedianCollector& c) {
    struct Figure {
        std::string title, key;
        double limit;  // seconds
    };
    const std::string requests = std::to_string(g.requests) + " requests";
    const std::string files = std::to_string(g.files) + " files, " + std::to_string(g.entries()) + " entries";
    // Limits are in seconds; 20e-3 is 20 ms for moving to another row.
    const std::vector<Figure> figures = {
        {"transcriptions window opens (" + requests + ")", "transcriptions/open", 0.3},
        {"transcriptions: a filter change", "transcriptions/filter", 0.1},
        {"transcriptions: move to another request", "transcriptions/move", 20e-3},
        {"rectifications window opens (" + files + ")", "rectifications/open", 0.3},
        {"rectifications: a filter change", "rectifications/filter", 0.1},
        {"rectifications: move to another file", "rectifications/move", 20e-3},
        {"marriages: letters of a month (" + std::to_string(kMarriagesPerMonth) + " acts)", "marriages/letters", 2.0},
    };
    std::ostringstream out;
    char line[512];
    std::snprintf(line, sizeof line, "%-56s %11s %11s  %-9s %s\n", "figure", "Orvelin", "read", "target", "verdict");
    out << line;
    // The time is the collector's median and the reads come from g_read under the key plus _read.
    // An error wins, then a missing median; otherwise LimitVerdict compares the median with the
    // limit.
    for (const auto& f : figures) {
        const auto m = c.medians.find(f.key);
        const double mine = m == c.medians.end() ? std::nan("") : m->second;
        const auto r = g_read.find(f.key + "_read");
        const double read = r == g_read.end() ? std::nan("") : r->second;
        std::string verdict;
        if (auto e = c.errors.find(f.key); e != c.errors.end()) verdict = "ERROR: " + e->second;
        else if (std::isnan(mine)) verdict = "not measured";
        else verdict = LimitVerdict(mine, f.limit);
        std::snprintf(line, sizeof line, "%-56s %11s %11s  %-9s %s\n", f.title.c_str(), FormatFigure(mine, false).c_str(),
                      FormatFigure(read, true).c_str(), ("<= " + FormatFigure(f.limit, false)).c_str(), verdict.c_str());
        out << line;
    }
    return out.str();
}

}  // namespace

// ReadOptions handles the program's own options; every other argument, --benchmark_ flags
// included, is collected in rest for the library.
int main(int argc, char** argv) {
    try {
        std::vector<char*> rest = {argv[0]};
        bench::ReadOptions(argc, argv,
                           {{"--data", [](const std::string& v) { g.dataRoot = v; }},
                            {"--requests", [](const std::string& v) { g.requests = std::stoul(v); }},
                            {"--files", [](const std::string& v) { g.files = std::stoul(v); }},
                            {"--table", [](const std::string& v) { g.tableFile = v; }}},
                           [&rest](char* a) { rest.push_back(a); });
        // Zero rows are rejected: generation divides by both counts, and moveBench takes a row
        // modulo the row count.
        if (g.requests == 0 || g.files == 0) throw std::runtime_error("the registers need rows");
        g.dataRoot = fs::absolute(g.dataRoot);

        // The windows are built offscreen; their modal interactions go to the
        // scripted seam, which shows and paints them.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        int qtArgc = 1;
        // Qt sees only the program name.
        QApplication app(qtArgc, argv);
        ScriptedUi ui;
        g_ui = &ui;

        if (!InitializeBenchmarks(rest)) return 2;

        ensureData();
        // The windows are made once, at start-up, as the program makes them.
        Windows windows;
        // Published for the benchmarks while the windows live in this scope.
        g_windows = &windows;
        registerBenchmarks();
        MedianCollector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        benchmark::Shutdown();

        const std::string table = printTable(collector);
        PublishTable(table, g.tableFile.string());
        // Cleared before the database closes and the windows go out of scope.
        g_windows = nullptr;
        closeDatabase();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "orvelin-bench-transcriptions: " << e.what() << "\n";
        return 1;
    }
}
