// The birth register window's work on the archive of the generated register
// (500,000 acts by default), done the way the window does it: the act list's
// model (the grid's columns a page at a time, by position in the acts' index), the birth
// search, the selected act's record, certificates, mentions and scan. Beside
// each figure, the same queries on the register's plain SQLite copy. Then the
// window itself, offscreen: the clerk's move to the next act, after a search too.
//
//   orvelin-window-bench [--data DIR] [--acts N] [--table FILE] [--figures FILE]
//
// The register is the one orvelin-bench generates into DIR/acts-N (run it
// first). Its tables are linked, not copied, into DIR/acts-N/window beside a
// scan table (Arhiva.dbf, one scan in fifty acts); the SQLite copy gets the same
// scan table and the indexes the window's queries need. Each side runs in a
// child process of its own, so that its peak memory is its own.
#include "bench_support.h"
#include "generator.h"

#include "core/scans.h"
#include "core/tables.h"
#include "core/workspace.h"
#include "dbase/disk_index.h"
#include "dbase/sql.h"
#include "core/gui/scripted_ui.h"
#include "registers/births/birth_register.h"
#include "registers/births/gui/nasteri_window.h"
#include "registers/common/gui/act_list_model.h"
#include "window_moves.h"

#include <QApplication>
#include <QCoreApplication>
#include <QRadioButton>

#include <sqlite3.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace orvelin::registers;
using dbase::Value;
using orvelin::bench::Clock;
using orvelin::bench::LimitVerdict;
using orvelin::bench::PublishTable;
using orvelin::bench::PeakResidentKb;
using orvelin::bench::RunSelf;
using orvelin::bench::SecondsSince;

constexpr int kScreenRows = 25;     // rows of the act grid on a screen
constexpr int kScanEvery = 50;      // one act in fifty has a stored scan
constexpr int kOpens = 5;           // fresh openings of the window, per side
constexpr int kSearches = 5;
constexpr int kMoves = 200;
constexpr int kScrolls = 40;

struct Settings {
    fs::path dataRoot = "bench-data";
    std::size_t acts = 500000;
    fs::path tableFile;
    fs::path figuresFile;
    fs::path root() const { return dataRoot / ("acts-" + std::to_string(acts)); }
    fs::path registerDir() const { return root() / "register"; }
    fs::path nativeSource() const { return root() / "native.sqlite"; }
    fs::path work() const { return root() / "window"; }
    fs::path workNative() const { return work() / "native.sqlite"; }
    fs::path ready() const { return work() / "ready"; }
};
Settings g;


double median(std::vector<double> v) {
    if (v.empty()) return std::nan("");
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The acts the clerk moves to: spread over the register, the same on both sides.
std::vector<std::size_t> sampleRows(std::size_t howMany, std::size_t count) {
    std::vector<std::size_t> v;
    std::uint64_t x = 0x2545F4914F6CDD1DULL;
    for (std::size_t i = 0; i < howMany; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        v.push_back(static_cast<std::size_t>(x % count));
    }
    return v;
}

// The year of generated act `index` (acts are dated in order from 1975 to 2024).
std::int64_t yearOf(std::size_t index) { return 1975 + std::int64_t(index * 50 / std::max<std::size_t>(1, g.acts)); }

// ---------------------------------------------------------------------------
// Plain SQLite.

class Native {
public:
    explicit Native(const fs::path& file, int flags = SQLITE_OPEN_READONLY) {
        if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file.string());
        exec("PRAGMA case_sensitive_like = ON");  // as the engine's LIKE
    }
    ~Native() { sqlite3_close(db_); }
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;

    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string msg = err ? err : "sqlite";
            sqlite3_free(err);
            throw std::runtime_error(msg);
        }
    }

    // Every row of `sql` with `params`, each column read as the program reads it.
    std::vector<std::vector<Value>> rows(const char* sql, const std::vector<Value>& params = {}) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
        for (std::size_t i = 0; i < params.size(); ++i) orvelin::bench::BindValue(s, int(i) + 1, params[i]);
        std::vector<std::vector<Value>> out;
        const int cols = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::vector<Value> row;
            for (int c = 0; c < cols; ++c) row.push_back(orvelin::bench::ColumnValue(s, c));
            out.push_back(std::move(row));
        }
        sqlite3_finalize(s);
        return out;
    }

    // Bytes read from the file so far: pages that were not in the connection's cache.
    double bytesRead() const {
        int cur = 0, hi = 0;
        sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_MISS, &cur, &hi, 0);
        return double(cur) * pageSize_;
    }

    void setPageSize() { pageSize_ = double(std::get<std::int64_t>(rows("PRAGMA page_size")[0][0])); }

private:
    sqlite3* db_ = nullptr;
    double pageSize_ = 4096;
};

// ---------------------------------------------------------------------------
// The work folder: the register's tables linked in, a scan table beside them,
// and a SQLite copy with the same scan table and the window's indexes.

void linkOrCopy(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_hard_link(from, to, ec);
    if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void prepareWork() {
    if (fs::exists(g.ready())) return;
    for (const char* t : {"NastereOld.dbf", "CNastereOld.dbf", "MentNOld.dbf"})
        if (!fs::exists(g.registerDir() / t))
            throw std::runtime_error("no generated register in " + g.root().string() + ": run orvelin-bench first");
    std::cerr << "preparing " << g.work() << "\n";
    fs::remove_all(g.work());
    fs::create_directories(g.work());
    for (const char* t : {"NastereOld.dbf", "CNastereOld.dbf", "MentNOld.dbf"}) linkOrCopy(g.registerDir() / t, g.work() / t);
    orvelin::CreateArchiveTable(g.work() / "Arhiva.dbf");
    {
        dbase::Database db(g.work());
        dbase::Transaction tx(db);
        auto put = db.prepare("INSERT INTO Arhiva (CODARH, CRT, TIPACT, ANUL, TIPFIS) VALUES (?1, ?2, ?3, ?4, ?5)");
        for (std::size_t i = 0; i < g.acts; i += kScanEvery) {
            put.bindAll({std::int64_t(i / kScanEvery + 1), orvelin::bench::Register::crt(i), std::string("NASTERE"),
                         yearOf(i), std::string(".jpg")});
            while (put.next()) {
            }
            put.reset();
        }
        tx.commit();
    }
    std::cerr << "  copying the SQLite register and giving it the window's indexes\n";
    fs::copy_file(g.nativeSource(), g.workNative(), fs::copy_options::overwrite_existing);
    {
        Native n(g.workNative(), SQLITE_OPEN_READWRITE);
        n.exec("BEGIN");
        n.exec("CREATE INDEX NastereOld_CRT ON NastereOld (CRT)");
        n.exec("CREATE INDEX NastereOld_Order ON NastereOld (DINDATA, NR, CRT)");
        n.exec("CREATE INDEX NastereOld_Names ON NastereOld (CNUME, CPRENUME)");
        n.exec("CREATE TABLE Arhiva (CODARH INTEGER, CRT INTEGER, TIPACT TEXT, ANUL INTEGER, TIPFIS TEXT)");
        n.exec("CREATE INDEX Arhiva_CRT ON Arhiva (TIPACT, CRT)");
        for (std::size_t i = 0; i < g.acts; i += kScanEvery) {
            n.rows("INSERT INTO Arhiva VALUES (?1, ?2, 'NASTERE', ?3, '.jpg')",
                   {std::int64_t(i / kScanEvery + 1), orvelin::bench::Register::crt(i), yearOf(i)});
        }
        n.exec("COMMIT");
    }
    std::ofstream(g.ready()) << "ready\n";
}

// ---------------------------------------------------------------------------
// The figures of one side, printed by its child process as "key value" lines.

struct Figures {
    std::vector<double> open, openRead, search, searchRead, move, moveRead, scroll, scrollRead;
    // The birth window itself (Orvelin only): the clerk's move to the next act.
    std::vector<double> windowMove, windowMoveRead, windowMoveSearch, windowMoveSearchRead;
    std::size_t hits = 0;
    void print() const {
        auto line = [](const char* key, const std::vector<double>& v) { std::printf("%s %.9g\n", key, median(v)); };
        line("open", open);
        line("open_read", openRead);
        line("search", search);
        line("search_read", searchRead);
        line("move", move);
        line("move_read", moveRead);
        line("scroll", scroll);
        line("scroll_read", scrollRead);
        if (!windowMove.empty()) {
            // A move that crosses into a page not read yet reads it: the bytes are
            // the mean of the moves, not their median.
            auto mean = [](const std::vector<double>& v) {
                double sum = 0;
                for (double x : v) sum += x;
                return v.empty() ? std::nan("") : sum / double(v.size());
            };
            line("window_move", windowMove);
            std::printf("window_move_read %.9g\n", mean(windowMoveRead));
            line("window_move_search", windowMoveSearch);
            std::printf("window_move_search_read %.9g\n", mean(windowMoveSearchRead));
        }
        // Most screens come from pages the model holds; the largest is a page fetched.
        const double largest = scrollRead.empty() ? 0.0 : *std::max_element(scrollRead.begin(), scrollRead.end());
        std::printf("scroll_read_max %.9g\n", largest);
        std::printf("hits %zu\n", hits);
        std::printf("peak %.9g\n", double(PeakResidentKb()) / 1024.0);
    }
};

double engineBytes() {
    const auto c = dbase::ioCounts();
    return double(c.tableRead + c.indexRead);
}

// The window on the archive set, through its own model and stores.
class OrvelinWindow {
public:
    OrvelinWindow() : d_(births::BirthRegister()), set_(*d_.old) {}

    // Opening the window: a fresh connection, the whole list, the last screen, its act.
    void open() {
        orvelin::closeDatabase();
        model_ = std::make_unique<ActListModel>(d_);
        model_->reload(set_, orvelin::Filter());
        showBottom();
    }

    void search(const QString& name, const QString& firstName, std::size_t& hits) {
        births::BirthSearchCriteria c;
        c.childName = name;
        c.childFirstName = firstName;
        const SearchOutcome out = births::BirthSearch(c, true);
        model_->reload(set_, out.filter);
        hits = std::size_t(model_->rowCount());
        showBottom();
    }

    void showRow(int row) { showRows(row); }
    void moveTo(int row) { select(model_->crtAt(row)); }

    // One screen further up from `top`: the grid asks for the rows coming into view.
    void scrollUp(int& top) {
        top = std::max(0, top - kScreenRows);
        showRows(top);
    }

    int rows() const { return model_->rowCount(); }

private:
    void showBottom() {
        const int n = model_->rowCount();
        if (n == 0) return;
        showRows(std::max(0, n - kScreenRows));
        select(model_->crtAt(n - 1));
    }

    void showRows(int top) {
        const int end = std::min(model_->rowCount(), top + kScreenRows);
        for (int r = top; r < end; ++r)
            for (int c = 0; c < model_->columnCount(); ++c) sink_ += model_->data(model_->index(r, c)).toString().size();
    }

    void select(qint64 crt) {
        const auto act = ActStore(d_, set_).find(crt);
        const auto certificates = CertificateStore(set_).list(crt);
        const auto mentions = MentionStore(set_, d_.mentionPieces).list(crt);
        const QString scan = orvelin::FindScan(QString::number(crt));
        sink_ += (act ? 1 : 0) + certificates.size() + mentions.size() + scan.size();
        if (!act) throw std::runtime_error("an act of the list was not found by CRT");
    }

    const RegisterDescription& d_;
    TableSet set_;
    std::unique_ptr<ActListModel> model_;
    std::size_t sink_ = 0;
};

// The same work on the SQLite copy: the ordered CRT list, the grid's columns of
// the rows in view by CRT, the act's fields, certificates, mentions and scan row.
class NativeWindow {
public:
    void open() {
        db_ = std::make_unique<Native>(g.workNative());
        db_->setPageSize();
        list("SELECT CRT FROM NastereOld ORDER BY DINDATA, NR, CRT", {});
    }

    void search(const std::string& name, const std::string& firstName, std::size_t& hits) {
        list("SELECT CRT FROM NastereOld WHERE (CNUME LIKE ?1) AND (CPRENUME LIKE ?2) ORDER BY DINDATA, NR, CRT",
             {name + "%", firstName + "%"});
        hits = crts_.size();
    }

    void showRow(int row) { showRows(row); }
    void moveTo(int row) { select(crts_[size_t(row)]); }

    void scrollUp(int& top) {
        top = std::max(0, top - kScreenRows);
        showRows(top);
    }

    int rows() const { return int(crts_.size()); }
    double bytesRead() const { return db_->bytesRead(); }

private:
    void list(const char* sql, const std::vector<Value>& params) {
        crts_.clear();
        for (const auto& r : db_->rows(sql, params)) crts_.push_back(std::get<std::int64_t>(r[0]));
        if (crts_.empty()) return;
        showRows(std::max(0, int(crts_.size()) - kScreenRows));
        select(crts_.back());
    }

    void showRows(int top) {
        const int end = std::min(int(crts_.size()), top + kScreenRows);
        for (int r = top; r < end; ++r)
            sink_ += db_->rows("SELECT VOLUM, DINDATA, NR, NRDET, CCNP, CNUME, CPRENUME, TPRENUME, MPRENUME "
                               "FROM NastereOld WHERE CRT = ?1",
                               {crts_[size_t(r)]})
                         .size();
    }

    void select(std::int64_t crt) {
        sink_ += db_->rows("SELECT * FROM NastereOld WHERE CRT = ?1", {crt}).size();
        sink_ += db_->rows("SELECT rowid, CRT, CERTIFS, CERTIFNR, CERTIFDATA FROM CNastereOld WHERE CRT = ?1 "
                           "ORDER BY CERTIFDATA, rowid",
                           {crt})
                     .size();
        sink_ += db_->rows("SELECT * FROM MentNOld WHERE CRT = ?1 ORDER BY MDATA, IDMENT", {crt}).size();
        sink_ += db_->rows("SELECT CODARH, ANUL, TIPFIS FROM Arhiva WHERE TIPACT = 'NASTERE' AND CRT = ?1 "
                           "AND CODARH > 0 ORDER BY CODARH",
                           {crt})
                     .size();
    }

    std::unique_ptr<Native> db_;
    std::vector<std::int64_t> crts_;
    std::size_t sink_ = 0;
};

// Runs the clerk's work on one side: opening, searching, moving, scrolling.
template <class Window, class Bytes>
Figures runSide(Window& w, Bytes bytes, const std::function<void(Window&, std::size_t&)>& search) {
    Figures f;
    for (int i = 0; i < kOpens; ++i) {
        const auto t0 = Clock::now();
        w.open();
        const double seconds = SecondsSince(t0);
        f.open.push_back(seconds);
        f.openRead.push_back(bytes(w, true));
    }
    const auto rows = sampleRows(kMoves, std::size_t(w.rows()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The clerk clicks a row on the screen: the grid has shown it already (what
        // showing a screen costs is the scrolling's figure).
        w.showRow(int(rows[i]));
        const double b0 = bytes(w, false);
        const auto t0 = Clock::now();
        w.moveTo(int(rows[i]));
        f.move.push_back(SecondsSince(t0));
        f.moveRead.push_back(bytes(w, false) - b0);
    }
    int top = w.rows();
    for (int i = 0; i < kScrolls; ++i) {
        const double b0 = bytes(w, false);
        const auto t0 = Clock::now();
        w.scrollUp(top);
        f.scroll.push_back(SecondsSince(t0));
        f.scrollRead.push_back(bytes(w, false) - b0);
    }
    for (int i = 0; i < kSearches; ++i) {
        const double b0 = bytes(w, false);
        const auto t0 = Clock::now();
        search(w, f.hits);
        f.search.push_back(SecondsSince(t0));
        f.searchRead.push_back(bytes(w, false) - b0);
    }
    return f;
}

// The birth window itself on the archive, built offscreen and painted: the clerk's
// move to the next act with the arrow key (window_moves.h), in the whole register
// and after the name search.
void windowMoves(Figures& f) {
    births::TFNasteri w;
    w.ArhivaR->setChecked(true);  // opens the archive
    w.show();
    QCoreApplication::processEvents();
    std::uint64_t x = 0x2545F4914F6CDD1DULL;
    auto moves = [&](std::vector<double>& seconds, std::vector<double>& bytes) {
        for (int i = 0; i < kMoves && orvelin::bench::StandOnSomeRow(w, x); ++i) {
            const double b0 = engineBytes();
            const auto t0 = Clock::now();
            orvelin::bench::ArrowDown(w);
            seconds.push_back(SecondsSince(t0));
            bytes.push_back(engineBytes() - b0);
        }
    };
    moves(f.windowMove, f.windowMoveRead);
    births::BirthSearchCriteria c;
    c.childName = QStringLiteral("POP");
    c.childFirstName = QStringLiteral("ION");
    w.applyFilter(births::BirthSearch(c, true).filter);
    QCoreApplication::processEvents();
    moves(f.windowMoveSearch, f.windowMoveSearchRead);
}

int childOrvelin() {
    orvelin::DeclareTableIndexes();
    orvelin::workspace().dataDir = QString::fromStdString(g.work().string());
    orvelin::workspace().appDir = QString::fromStdString(g.root().string());
    orvelin::OpenScanRegister(orvelin::kScanNastere);
    OrvelinWindow w;
    // The indexes as the daily maintenance leaves them: built (or found in step)
    // before anything is timed.
    w.open();
    double since = 0;
    auto bytes = [&since](OrvelinWindow&, bool sinceOpen) {
        const double now = engineBytes();
        if (!sinceOpen) return now;
        const double read = now - since;
        since = now;
        return read;
    };
    since = engineBytes();
    Figures f = runSide<OrvelinWindow>(w, bytes, [](OrvelinWindow& win, std::size_t& hits) {
        win.search(QStringLiteral("POP"), QStringLiteral("ION"), hits);
    });
    windowMoves(f);
    f.print();
    return 0;
}

int childNative() {
    NativeWindow w;
    const Figures f = runSide<NativeWindow>(
        // A fresh connection at each opening: its count is what the opening read.
        w, [](NativeWindow& win, bool) { return win.bytesRead(); },
        [](NativeWindow& win, std::size_t& hits) { win.search("POP", "ION", hits); });
    f.print();
    return 0;
}

// Runs this program again with `args`; returns what it printed as key -> value.
std::map<std::string, double> runChild(const std::vector<std::string>& args) {
    const std::string text = RunSelf(args);
    std::map<std::string, double> kv;
    std::istringstream in(text);
    std::string k;
    double v;
    while (in >> k >> v) kv[k] = v;
    return kv;
}

// ---------------------------------------------------------------------------
// The table.

enum class Unit { Seconds, Kilobytes, Megabytes, Count };

std::string format(double v, Unit u) {
    char buf[32];
    if (std::isnan(v)) return "-";
    switch (u) {
    case Unit::Kilobytes: std::snprintf(buf, sizeof buf, "%.0f KB", v / 1024.0); break;
    case Unit::Megabytes: std::snprintf(buf, sizeof buf, "%.0f MB", v); break;
    case Unit::Count: std::snprintf(buf, sizeof buf, "%.0f", v); break;
    default:
        if (v >= 1.0) std::snprintf(buf, sizeof buf, "%.2f s", v);
        else if (v >= 1e-3) std::snprintf(buf, sizeof buf, "%.1f ms", v * 1e3);
        else std::snprintf(buf, sizeof buf, "%.0f us", v * 1e6);
    }
    return buf;
}

std::string printTable(std::map<std::string, double> mine, std::map<std::string, double> native) {
    struct Row {
        std::string title, key;
        Unit unit;
        double limit;  // in the unit's base (seconds, bytes, MB); 0 = none
        std::string target;
    };
    const std::string n = std::to_string(g.acts);
    const std::vector<Row> rows = {
        {"open the window on the archive (" + n + " acts)", "open", Unit::Seconds, 1.0, "<= 1 s"},
        {"  bytes read", "open_read", Unit::Kilobytes, 1024.0 * 1024.0, "<= 1024 KB"},
        {"name search POP / ION, list and first act", "search", Unit::Seconds, 1.0, "<= 1 s"},
        {"  bytes read", "search_read", Unit::Kilobytes, 0, ""},
        {"  acts found", "hits", Unit::Count, 0, ""},
        {"move to another act (record, certif., mentions, scan)", "move", Unit::Seconds, 20e-3, "<= 20 ms"},
        {"  bytes read", "move_read", Unit::Kilobytes, 64.0 * 1024.0, "<= 64 KB"},
        {"the window: move to the next act (arrow key)", "window_move", Unit::Seconds, 20e-3, "<= 20 ms"},
        {"  bytes read (mean)", "window_move_read", Unit::Kilobytes, 64.0 * 1024.0, "<= 64 KB"},
        {"the window: the same after the name search", "window_move_search", Unit::Seconds, 20e-3, "<= 20 ms"},
        {"  bytes read (mean)", "window_move_search_read", Unit::Kilobytes, 64.0 * 1024.0, "<= 64 KB"},
        {"scroll the grid one screen", "scroll", Unit::Seconds, 0, ""},
        {"  bytes read", "scroll_read", Unit::Kilobytes, 0, ""},
        {"  bytes read, the largest (a page of 64 rows fetched)", "scroll_read_max", Unit::Kilobytes, 0, ""},
        {"peak memory of the process", "peak", Unit::Megabytes, 200.0, "<= 200 MB"},
    };
    std::ostringstream out;
    char line[512];
    std::snprintf(line, sizeof line, "%-56s %11s %11s  %-12s %s\n", "figure", "Orvelin", "native", "target", "verdict");
    out << line;
    for (const auto& r : rows) {
        const double a = mine.count(r.key) ? mine[r.key] : std::nan("");
        const double b = native.count(r.key) ? native[r.key] : std::nan("");
        std::string verdict = r.limit > 0 ? "ok" : "info";
        if (std::isnan(a)) verdict = "not measured";
        else if (r.limit > 0) verdict = LimitVerdict(a, r.limit);
        std::snprintf(line, sizeof line, "%-56s %11s %11s  %-12s %s\n", r.title.c_str(), format(a, r.unit).c_str(),
                      format(b, r.unit).c_str(), r.target.c_str(), verdict.c_str());
        out << line;
    }
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::string side;
        orvelin::bench::ReadOptions(argc, argv,
                                    {{"--data", [](const std::string& v) { g.dataRoot = v; }},
                                     {"--acts", [](const std::string& v) { g.acts = std::stoul(v); }},
                                     {"--table", [](const std::string& v) { g.tableFile = v; }},
                                     {"--figures", [](const std::string& v) { g.figuresFile = v; }},
                                     {"--side", [&side](const std::string& v) { side = v; }}},
                                    [](char* a) { throw std::runtime_error("unknown option " + std::string(a)); });
        if (g.acts == 0) throw std::runtime_error("--acts must be positive");
        g.dataRoot = fs::absolute(g.dataRoot);
        if (side == "orvelin") {
            // The window's own move is measured too: widgets, offscreen.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
            QApplication app(argc, argv);
            orvelin::ScriptedUi ui;
            return childOrvelin();
        }
        if (side == "native") return childNative();

        prepareWork();
        const std::vector<std::string> common = {"--data", g.dataRoot.string(), "--acts", std::to_string(g.acts)};
        auto with = [&](const char* s) {
            std::vector<std::string> a = {"--side", s};
            a.insert(a.end(), common.begin(), common.end());
            return a;
        };
        std::cerr << "the register window on the engine's tables...\n";
        const auto mine = runChild(with("orvelin"));
        std::cerr << "the same on SQLite...\n";
        const auto native = runChild(with("native"));
        const std::string table = printTable(mine, native);
        PublishTable(table, g.tableFile.string());
        std::map<std::string, double> figures;
        for (const auto& [key, value] : mine) figures["window/" + key] = value;
        orvelin::bench::PublishFigures(figures, g.figuresFile.string());
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "orvelin-window-bench: " << e.what() << "\n";
        return 1;
    }
}
