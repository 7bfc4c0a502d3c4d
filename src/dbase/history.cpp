#include "dbase/history.h"

#include "dbase/cp1250.h"
#include "dbase/dbf_file.h"
#include "dbase/disk_index.h"
#include "dbase/journal.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

namespace dbase {

std::vector<FieldDef> historyFields() {
    return {
        Date("DATA"),
        Char("ORA", 8),
        Char("STATIE", 24),
        Char("UTZ", 20),
        Char("ACTIUNE", 10),
        Char("TABELA", 16),
        Char("CHEIE", 30),
        Decimal("CRT", 10),
        Char("CAMP", 10),
        Decimal("PARTE", 3),
        Char("VECHI", kHistoryValueWidth),
        Char("NOU", kHistoryValueWidth),
    };
}

namespace {

struct Declarations {
    std::mutex mutex;
    std::map<std::string, HistorySpec> byStem;  // STEM -> what is recorded of it
};
Declarations& declarations() {
    static Declarations d;
    return d;
}

std::string upperSpec(std::string s) { return upperAscii(s); }

// The value of a field as the history shows it: text as it reads, numbers as
// written in the file, dates as "dd.MM.yyyy".
std::string shownValue(const Field& f, const char* rec, bool foxpro) {
    const char* p = rec + f.offset;
    auto trimmed = [&] {
        int b = 0, e = f.width;
        while (b < e && (p[b] == ' ' || p[b] == '\0')) ++b;
        while (e > b && (p[e - 1] == ' ' || p[e - 1] == '\0')) --e;
        return std::string(p + b, size_t(e - b));
    };
    switch (f.type) {
    case 'N': case 'F': case 'L': return trimmed();
    case 'D': {
        const std::string raw = trimmed();
        if (raw.size() != 8 || raw.find_first_not_of("0123456789") != std::string::npos || raw == "00000000")
            return raw == "00000000" ? std::string() : raw;
        return raw.substr(6, 2) + "." + raw.substr(4, 2) + "." + raw.substr(0, 4);
    }
    default: {
        std::string scratch;
        const Decoded d = decodeField(f, rec, foxpro, scratch);
        switch (d.kind) {
        case Kind::Text: return std::string(d.text);
        case Kind::Integer: return std::to_string(d.i);
        case Kind::Real: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.15g", d.r);
            return buf;
        }
        default: return {};
        }
    }
    }
}

// The pieces of a value, each at most `width` characters (UTF-8 kept whole).
std::vector<std::string> pieces(const std::string& value, size_t width) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < value.size()) {
        size_t end = at, chars = 0;
        while (end < value.size() && chars < width) {
            const unsigned char c = static_cast<unsigned char>(value[end]);
            end += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            ++chars;
        }
        end = std::min(end, value.size());
        out.push_back(value.substr(at, end - at));
        at = end;
    }
    return out;
}

bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec1, ec2;
    const fs::path ca = fs::weakly_canonical(a, ec1), cb = fs::weakly_canonical(b, ec2);
    return !ec1 && !ec2 && ca == cb;
}

}  // namespace

void declareHistory(const std::string& stem, HistorySpec spec) {
    spec.key = upperSpec(spec.key);
    spec.act = upperSpec(spec.act);
    for (auto& s : spec.secret) s = upperSpec(s);
    auto& d = declarations();
    std::lock_guard lock(d.mutex);
    d.byStem[upperAscii(stem)] = std::move(spec);
}

std::optional<HistorySpec> declaredHistory(const std::string& stem) {
    auto& d = declarations();
    std::lock_guard lock(d.mutex);
    auto it = d.byStem.find(upperAscii(stem));
    if (it == d.byStem.end()) return std::nullopt;
    return it->second;
}

std::string hostName() {
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

// ------------------------------------------------------------ HistoryRecorder

HistoryRecorder::HistoryRecorder(fs::path dataDir) : dataDir_(std::move(dataDir)) {}

HistoryRecorder::~HistoryRecorder() {
    try {
        rollback();
        end();
    } catch (...) {
    }
}

bool HistoryRecorder::isHistoryFile(const fs::path& file) const {
    return upperAscii(file.stem().string()) == upperAscii(kHistoryStem) && upperAscii(file.extension().string()) == ".DBF" &&
           sameFolder(file.parent_path().empty() ? fs::path(".") : file.parent_path(), dataDir_);
}

bool HistoryRecorder::inDataFolder(const fs::path& file) const {
    return sameFolder(file.parent_path().empty() ? fs::path(".") : file.parent_path(), dataDir_);
}

std::optional<HistorySpec> HistoryRecorder::specFor(const fs::path& file, const std::string& name) const {
    // A table is recorded under its own file's name, in the data folder only: a work
    // table attached from the temporary folder under a data table's name is not.
    if (upperAscii(file.stem().string()) != upperAscii(name)) return std::nullopt;
    auto spec = declaredHistory(name);
    if (!spec) return std::nullopt;
    if (!sameFolder(file.parent_path().empty() ? fs::path(".") : file.parent_path(), dataDir_)) return std::nullopt;
    return spec;
}

bool HistoryRecorder::open() {
    if (checked_) return history_ != nullptr;
    checked_ = true;
    std::error_code ec;
    // Looked for once a transaction: a data folder given its history meanwhile (the
    // start-up makes it) is recorded from then on, one whose history went is not.
    if (history_ && fs::exists(file_, ec)) return true;
    history_.reset();
    disk_.reset();
    file_.clear();
    for (const auto& entry : fs::directory_iterator(dataDir_, ec)) {
        if (isHistoryFile(entry.path())) {
            file_ = entry.path();
            break;
        }
    }
    if (file_.empty()) return false;
    history_ = std::make_unique<DbfFile>(file_);
    history_->watchCompanionJournals();
    return true;
}

// The record every row of a change shares: when, who, which table and record, the
// action; its field and value pieces are put by appendField().
std::string HistoryRecorder::changeRecord(const HistoryChange& c, const std::string& date, const std::string& time) const {
    const Layout& L = history_->layout();
    std::string rec(L.recordLength, ' ');
    blankRecord(L, rec.data());
    put(rec, "DATA", date);
    put(rec, "ORA", time);
    put(rec, "STATIE", fitted("STATIE", author.workstation));
    put(rec, "UTZ", fitted("UTZ", author.user));
    put(rec, "ACTIUNE", c.action);
    put(rec, "TABELA", fitted("TABELA", c.table));
    put(rec, "CHEIE", fitted("CHEIE", c.key));
    if (c.act != 0) put(rec, "CRT", c.act);
    return rec;
}

// The rows of one field of a change: its value in as many pieces as it needs.
void HistoryRecorder::appendField(std::string rec, const std::string& field, const std::string& before,
                                  const std::string& after) {
    put(rec, "CAMP", fitted("CAMP", field));
    const auto old = pieces(before, kHistoryValueWidth);
    const auto now = pieces(after, kHistoryValueWidth);
    const size_t n = std::max<size_t>(1, std::max(old.size(), now.size()));
    for (size_t i = 0; i < n; ++i) {
        put(rec, "PARTE", std::int64_t(i + 1));
        put(rec, "VECHI", i < old.size() ? old[i] : std::string());
        put(rec, "NOU", i < now.size() ? now[i] : std::string());
        rows_ += rec;
    }
}

void HistoryRecorder::put(std::string& rec, const char* name, const Value& v) const {
    const Layout& L = history_->layout();
    const int at = L.find(name);
    if (at < 0) throw Error("Tabela " + history_->label() + " nu are campul " + name + ".");
    encodeField(L.fields[size_t(at)], v, rec.data(), history_->label());
}

// Text the code page lacks cannot reach a table; each text is fitted to its field.
std::string HistoryRecorder::fitted(const char* name, const std::string& text) const {
    const Layout& L = history_->layout();
    const int at = L.find(name);
    if (at < 0) return std::string();
    const auto p = pieces(text, size_t(L.fields[size_t(at)].width));
    return p.empty() ? std::string() : p.front();
}

void HistoryRecorder::append(const HistoryChange& c, const std::string& date, const std::string& time) {
    appendField(changeRecord(c, date, time), c.field, c.before, c.after);
}

void HistoryRecorder::note(const DbfFile& table, const HistorySpec& spec, const char* before, const char* after) {
    if (!open()) return;
    const Layout& L = table.layout();
    const char* rec = after ? after : before;
    auto valueOf = [&](const std::string& field) {
        const int at = field.empty() ? -1 : L.find(field);
        return at < 0 ? std::string() : shownValue(L.fields[size_t(at)], rec, L.foxpro);
    };
    HistoryChange base;
    base.table = table.path().stem().string();
    base.key = valueOf(spec.key);
    base.act = std::atoll(valueOf(spec.act).c_str());
    base.action = !before ? kHistoryAdded : !after ? kHistoryDeleted : kHistoryChanged;

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16], time[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);

    const size_t start = rows_.size();
    const std::string shared = changeRecord(base, date, time);
    for (const Field& f : L.fields) {
        if (f.hidden) continue;
        const bool secret = std::find(spec.secret.begin(), spec.secret.end(), upperAscii(f.name)) != spec.secret.end();
        std::string old, now;
        if (before && after) {
            if (std::memcmp(before + f.offset, after + f.offset, size_t(f.width)) == 0) continue;
            old = shownValue(f, before, L.foxpro);
            now = shownValue(f, after, L.foxpro);
            if (secret) old = now = kHistorySecret;
        } else {
            std::string& value = before ? old : now;
            value = shownValue(f, rec, L.foxpro);
            if (value.empty()) continue;
            if (secret) value = kHistorySecret;
        }
        appendField(shared, f.name, old, now);
    }
    // An addition or deletion of a record without values is still a change.
    if (rows_.size() == start && (!before || !after)) appendField(shared, "", "", "");
}

void HistoryRecorder::savepoint(int level) {
    while (!marks_.empty() && marks_.back().first >= level) marks_.pop_back();
    marks_.emplace_back(level, rows_.size());
}

void HistoryRecorder::release(int level) {
    while (!marks_.empty() && marks_.back().first >= level) marks_.pop_back();
}

void HistoryRecorder::rollbackTo(int level) {
    // A savepoint without a mark began before the transaction's first change.
    size_t size = 0;
    for (const auto& [at, rows] : marks_)
        if (at == level) size = rows;
    rows_.resize(std::min(rows_.size(), size));
    // The savepoint stays open.
    while (!marks_.empty() && marks_.back().first > level) marks_.pop_back();
}

void HistoryRecorder::join(DbfFile& table, const std::string& commitName) {
    if (!enter(commitName)) return;
    table.setCompanion(history_->companion());
}

bool HistoryRecorder::enter(const std::string& commitName) {
    if (!open()) return false;
    if (!joined_) {
        // The rows are made in the layout read before the lock: another layout
        // since (the table rewritten elsewhere) fails the transaction.
        if (history_->lockExclusive()) {
            history_->unlockExclusive();
            throw Error("Tabela " + history_->label() + " si-a schimbat structura; reluati operatia.");
        }
        try {
            history_->beginAppendOnly(commitName);
            appendsFrom();
        } catch (...) {
            history_->unlockExclusive();
            throw;
        }
        joined_ = true;
    }
    return true;
}

// The history's index is not entered at each commit (a second table's index to
// make durable would double the time of a clerk's save): the recorder vouches for
// its appends after the commit, and the history's next reader enters them.
void HistoryRecorder::appendsFrom() {
    indexMark_.clear();
    if (!disk_) {
        try {
            disk_ = DiskIndex::forTable(*history_);
        } catch (const std::exception&) {
            disk_.reset();
        }
    }
    if (disk_) indexMark_ = disk_->appendsFrom(*history_);
}

void HistoryRecorder::vouchAppends() {
    if (disk_ && !indexMark_.empty()) disk_->vouchAppends(*history_, indexMark_);
    indexMark_.clear();
}

void HistoryRecorder::flush() {
    if (rows_.empty() || !joined_) return;
    history_->appendAll(rows_.data(), uint32_t(rows_.size() / history_->layout().recordLength));
    rows_.clear();
    syncing_ = std::async(std::launch::async, history_->writeTransaction());
}

void HistoryRecorder::durable() {
    if (syncing_.valid()) syncing_.get();
}

void HistoryRecorder::rollback() {
    rows_.clear();
    marks_.clear();
    if (syncing_.valid()) syncing_.wait();
    syncing_ = {};
    if (!joined_) return;
    history_->rollbackTransaction();
}

void HistoryRecorder::end() {
    rows_.clear();
    marks_.clear();
    checked_ = false;
    if (syncing_.valid()) syncing_.wait();
    syncing_ = {};
    if (!joined_) return;
    joined_ = false;
    try {
        history_->commitTransaction();
        vouchAppends();  // committed, or cut back (which breaks the chain)
    } catch (...) {
        history_->unlockExclusive();
        throw;
    }
    history_->unlockExclusive();
}

void HistoryRecorder::recordNow(const std::vector<HistoryChange>& changes) {
    if (joined_ || !rows_.empty()) throw Error("Istoricul nu poate primi schimbari din afara tabelelor in timpul unei tranzactii.");
    if (changes.empty() || !open()) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16], time[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    // The history alone: a transaction of its own, whose journal's removal is the commit.
    if (history_->lockExclusive()) {
        history_->unlockExclusive();
        throw Error("Tabela " + history_->label() + " si-a schimbat structura; reluati operatia.");
    }
    try {
        history_->beginTransaction(newCommitName());
        appendsFrom();
        for (const HistoryChange& c : changes) append(c, date, time);
        history_->appendAll(rows_.data(), uint32_t(rows_.size() / history_->layout().recordLength));
        rows_.clear();
        history_->commitTransaction();
        vouchAppends();
    } catch (...) {
        rows_.clear();
        history_->unlockExclusive();
        throw;
    }
    history_->unlockExclusive();
    checked_ = false;
}

}  // namespace dbase
