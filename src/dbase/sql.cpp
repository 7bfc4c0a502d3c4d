// SQL over the dBase tables: an SQLite virtual-table module ("dbf") whose tables
// read and write the files directly, plus the Romanian collation and case rules.
#include "dbase/sql.h"

#include "dbase/cp1250.h"
#include "dbase/dbf_file.h"
#include "dbase/disk_index.h"
#include "dbase/folding.h"
#include "dbase/history.h"
#include "dbase/index.h"
#include "dbase/journal.h"
#include "dbase/restore_swap.h"
#include "dbase/romanian.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace dbase {
namespace {

// Errors the module raises when a table changed its layout under us; the statement
// is run again after the table is presented anew.
constexpr const char* kLayoutChanged = "Structura tabelei ";
constexpr const char* kLayoutChangedTail = " s-a schimbat";

// The transaction of one connection across its tables. SQLite calls xBegin on
// each table the transaction writes, then xSync on all of them, then xCommit (or
// xRollback) on all of them: the counts tell the first and the last call.
struct Shared {
    int begun = 0, synced = 0, ended = 0;
    std::string commitName;
    std::vector<DbfFile*> changed;        // tables with a journal, known at xSync
    std::vector<fs::path> commitRecords;  // written once all of them are durable
};

}  // namespace

struct Database::ModuleState {
    std::vector<fs::path> pending;  // files by module key
    // The layout the last table connected was presented with, so that presenting
    // a table reads its header once.
    std::vector<FieldDef> connectedFields;
    Shared tx;
    std::map<std::string, sqlite3_vtab*> byName;  // NAME -> the table connected under it
    std::unique_ptr<HistoryRecorder> history;     // the changes of the data folder's tables
};

namespace {

struct Table : sqlite3_vtab {
    Database::ModuleState* state = nullptr;
    std::string name;
    std::unique_ptr<DbfFile> file;
    std::vector<size_t> columns;  // SQL column -> index in the layout's fields
    std::vector<bool> indexed;    // per SQL column
    // The write under way (between xBegin and xCommit/xRollback).
    bool writing = false;
    DbfFile::Signature before;
    std::vector<IndexChange> changes;
    bool anyIndexed = false;
    std::vector<char> record;
    // The index last used on each column, valid while the file's generation holds.
    std::vector<std::pair<uint64_t, std::shared_ptr<FieldIndex>>> lastIndex;
    // The table's indexes on disk, when it has any.
    std::unique_ptr<DiskIndex> disk;
    // How its changes are recorded in the history; the history table itself is only read.
    std::optional<HistorySpec> recorded;
    bool isHistory = false;
    bool inDataFolder = false;  // a table of the data folder the history stands in
    std::vector<char> previous;  // a record as it was, for the history
};

struct Cursor : sqlite3_vtab_cursor {
    Table* table = nullptr;
    bool locked = false;
    bool eof = true;
    uint32_t count = 0;
    // Full scan: a block of records.
    bool scanning = false;
    std::vector<char> block;
    uint32_t blockFirst = 0, blockCount = 0;
    uint32_t recno = 0;  // 0-based current record
    // Index or rowid lookup: the candidate records.
    std::vector<uint32_t> candidates;
    size_t next = 0;
    std::vector<char> single;
    const char* current = nullptr;
    std::string scratch;
    // Fixed beginnings that LIKE patterns demand of text fields: records whose bytes
    // do not begin so are passed over without decoding (SQLite still checks the rest).
    std::vector<std::pair<const Field*, std::string>> prefixes;
    // An ordered plan of the disk index: further candidates as they are asked for.
    std::unique_ptr<IndexStream> stream;
    // A statement the disk index answers alone: the values of its fields for each
    // candidate, and where each SQL column's value is among them (-1: not carried,
    // the record is read when that column is asked for).
    Carried carried;
    std::vector<int> slot;
    bool refill() {
        if (!stream || !stream->fill(candidates, carried.values)) return false;
        next = 0;
        return true;
    }
};

bool passesPrefixes(const Cursor* c, const char* rec) {
    for (const auto& [field, prefix] : c->prefixes)
        if (std::memcmp(rec + field->offset, prefix.data(), prefix.size()) != 0) return false;
    return true;
}

void setError(sqlite3_vtab* vtab, const std::string& message) {
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message.c_str());
}

std::string declaration(const Layout& L, std::vector<size_t>& columns) {
    std::string sql = "CREATE TABLE x(";
    bool first = true;
    for (size_t i = 0; i < L.fields.size(); ++i) {
        const Field& f = L.fields[i];
        if (f.hidden) continue;
        if (!first) sql += ", ";
        first = false;
        sql += "\"" + f.name + "\"";  // names are checked: letters, digits and _ only
        switch (f.type) {
        case 'C': case 'M': case 'G': sql += " TEXT COLLATE RO"; break;
        case 'N': case 'F': sql += f.decimals > 0 ? " REAL" : " INTEGER"; break;
        case 'D': sql += " TEXT"; break;
        case 'L': case 'I': sql += " INTEGER"; break;
        case 'B': sql += L.foxpro ? " REAL" : " TEXT COLLATE RO"; break;
        case 'Y': sql += " REAL"; break;
        default: break;
        }
        columns.push_back(i);
    }
    return sql + ")";
}

// xCreate / xConnect: argv[3] is the key of the file registered by Database::attachTable.
int connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err) {
    auto* state = static_cast<Database::ModuleState*>(aux);
    const auto* pending = &state->pending;
    if (argc < 4) {
        *err = sqlite3_mprintf("dbf: lipseste fisierul");
        return SQLITE_ERROR;
    }
    const size_t key = size_t(std::strtoul(argv[3], nullptr, 10));
    if (key >= pending->size()) {
        *err = sqlite3_mprintf("dbf: fisier necunoscut");
        return SQLITE_ERROR;
    }
    auto t = std::make_unique<Table>();
    try {
        t->file = std::make_unique<DbfFile>((*pending)[key]);
    } catch (const std::exception& e) {
        *err = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    t->name = argv[2];
    t->state = state;
    t->recorded = state->history->specFor(t->file->path(), t->name);
    t->isHistory = state->history->isHistoryFile(t->file->path());
    t->inDataFolder = state->history->inDataFolder(t->file->path());
    if (t->isHistory) t->file->watchCompanionJournals();
    try {
        t->disk = DiskIndex::forTable(*t->file);
    } catch (const std::exception&) {
        t->disk.reset();  // the table is read whole
    }
    const std::string decl = declaration(t->file->layout(), t->columns);
    for (size_t c : t->columns) {
        const bool ix = isIndexedField(t->file->canonicalPath(), t->file->layout().fields[c].name);
        t->indexed.push_back(ix);
        t->lastIndex.emplace_back();
        t->anyIndexed = t->anyIndexed || ix;
    }
    const int rc = sqlite3_declare_vtab(db, decl.c_str());
    if (rc != SQLITE_OK) {
        *err = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    sqlite3_vtab_config(db, SQLITE_VTAB_CONSTRAINT_SUPPORT, 0);
    state->connectedFields = t->file->layout().visibleDefs();
    state->byName[upperAscii(t->name)] = t.get();
    *out = t.release();
    return SQLITE_OK;
}

int rollback(sqlite3_vtab* vtab);

int disconnect(sqlite3_vtab* vtab) {
    auto* t = static_cast<Table*>(vtab);
    if (t->writing) rollback(t);  // a table dropped in the middle of a transaction takes nothing with it
    auto& byName = t->state->byName;
    if (auto it = byName.find(upperAscii(t->name)); it != byName.end() && it->second == t) byName.erase(it);
    delete t;
    return SQLITE_OK;
}

// Plans: 0 full scan; 1 record number; 2 index on column (idxNum >> 4).
int bestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    auto* t = static_cast<Table*>(vtab);
    const double rows = std::max<double>(1, t->file->layout().count);
    int rowidAt = -1, indexAt = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        if (c.iColumn < 0) rowidAt = i;
        else if (indexAt < 0 && t->indexed[size_t(c.iColumn)]) indexAt = i;
    }
    // LIKE on a text field, in a full scan: its fixed beginning filters raw records.
    std::string likeColumns;
    int argv = 0;
    auto planLikes = [&] {
        for (int i = 0; i < info->nConstraint; ++i) {
            const auto& c = info->aConstraint[i];
            if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_LIKE || c.iColumn < 0) continue;
            const Field& f = t->file->layout().fields[t->columns[size_t(c.iColumn)]];
            if (f.type != 'C') continue;
            info->aConstraintUsage[i].argvIndex = ++argv;
            info->aConstraintUsage[i].omit = 0;
            likeColumns += std::to_string(c.iColumn) + ",";
        }
    };
    if (rowidAt < 0 && t->disk && t->disk->bestIndex(t->file->layout(), t->columns, info)) {
        // Every column the statement uses kept exactly by the index: the plan takes
        // their values from the index and reads no record. Its columns follow "|".
        const std::vector<std::string> exact = t->disk->exactFields();
        std::string carried = "|";
        for (size_t col = 0; col < t->columns.size(); ++col) {
            const sqlite3_uint64 bit = sqlite3_uint64(1) << std::min<size_t>(col, 63);
            if (!(info->colUsed & bit)) continue;
            const std::string name = upperAscii(t->file->layout().fields[t->columns[col]].name);
            if (col >= 63 || std::find(exact.begin(), exact.end(), name) == exact.end()) return SQLITE_OK;
            carried += std::to_string(col) + ",";
        }
        char* plan = sqlite3_mprintf("%s%s", info->idxStr ? info->idxStr : "", carried.c_str());
        if (info->needToFreeIdxStr) sqlite3_free(info->idxStr);
        info->idxStr = plan;
        info->needToFreeIdxStr = 1;
        return SQLITE_OK;
    }
    if (rowidAt >= 0) {
        info->idxNum = 1;
        info->aConstraintUsage[rowidAt].argvIndex = 1;
        info->aConstraintUsage[rowidAt].omit = 1;
        info->estimatedCost = 1;
        info->estimatedRows = 1;
        info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
    } else if (indexAt >= 0) {
        info->idxNum = 2 | (info->aConstraint[indexAt].iColumn << 4);
        info->aConstraintUsage[indexAt].argvIndex = 1;
        info->aConstraintUsage[indexAt].omit = 0;  // every candidate is checked again
        info->estimatedCost = 20;
        info->estimatedRows = 4;
    } else {
        info->idxNum = 0;
        planLikes();
        if (!likeColumns.empty()) {
            info->idxStr = sqlite3_mprintf("%s", likeColumns.c_str());
            info->needToFreeIdxStr = 1;
        }
        info->estimatedCost = rows * 2 + 10;
        info->estimatedRows = sqlite3_int64(rows);
    }
    return SQLITE_OK;
}

int open(sqlite3_vtab* vtab, sqlite3_vtab_cursor** out) {
    auto* c = new Cursor;
    c->table = static_cast<Table*>(vtab);
    *out = c;
    return SQLITE_OK;
}

void release(Cursor* c) {
    if (c->locked) {
        c->table->file->unlockShared();
        c->locked = false;
    }
}

int close(sqlite3_vtab_cursor* cur) {
    auto* c = static_cast<Cursor*>(cur);
    release(c);
    delete c;
    return SQLITE_OK;
}

// Moves to the next live record at or after the current position.
void settle(Cursor* c) {
    const Layout& L = c->table->file->layout();
    if (c->scanning) {
        while (c->recno < c->count) {
            if (c->recno < c->blockFirst || c->recno >= c->blockFirst + c->blockCount) {
                const uint32_t perBlock = std::max<uint32_t>(1, (256u << 10) / L.recordLength);
                c->blockFirst = c->recno;
                c->blockCount = std::min(perBlock, c->count - c->recno);
                c->block.resize(size_t(c->blockCount) * L.recordLength);
                c->table->file->read(c->blockFirst, c->blockCount, c->block.data());
            }
            const char* rec = c->block.data() + size_t(c->recno - c->blockFirst) * L.recordLength;
            if (rec[0] != '*' && (c->prefixes.empty() || passesPrefixes(c, rec))) {
                c->current = rec;
                return;
            }
            ++c->recno;
        }
    } else {
        c->single.resize(L.recordLength);
        while (c->next < c->candidates.size() || c->refill()) {
            c->recno = c->candidates[c->next];
            if (c->recno < c->count && c->carried.given) {
                // The index holds live records only: the record is read if a column
                // the index does not carry is asked for.
                c->current = nullptr;
                c->eof = false;
                return;
            }
            if (c->recno < c->count) {
                c->table->file->read(c->recno, 1, c->single.data());
                if (c->single[0] != '*') {
                    c->current = c->single.data();
                    return;
                }
            }
            ++c->next;
        }
    }
    c->eof = true;
    c->current = nullptr;
    // The lock stays until the statement ends (xClose): a nested loop filters this
    // cursor again for every outer row.
}

// The bytes a text field must begin with for `pattern` (a LIKE pattern without ESCAPE)
// to match it: everything before the first wildcard, in code page 1250.
bool likePrefix(sqlite3_value* pattern, const Field& f, std::string& out) {
    if (sqlite3_value_type(pattern) != SQLITE_TEXT) return false;
    const std::string_view p(reinterpret_cast<const char*>(sqlite3_value_text(pattern)),
                             size_t(sqlite3_value_bytes(pattern)));
    const std::string_view fixed = p.substr(0, p.find_first_of("%_"));
    char32_t bad = 0;
    if (fixed.empty() || !toCp1250(fixed, out, bad)) return false;
    if (out.size() > size_t(f.width)) out.resize(size_t(f.width) + 1);  // cannot match: passes nothing
    return out.size() <= size_t(f.width);
}

int filter(sqlite3_vtab_cursor* cur, int idxNum, const char* idxStr, int argc, sqlite3_value** argv) {
    auto* c = static_cast<Cursor*>(cur);
    Table* t = c->table;
    c->stream.reset();
    c->carried = Carried{};
    try {
        // The history is read as it stands while this connection's transaction holds
        // it (its rows of the transaction are not written yet).
        if (!c->locked && !(t->isHistory && t->state->history->joined())) {
            if (t->file->lockShared()) {
                t->file->unlockShared();
                setError(t, kLayoutChanged + t->file->label() + kLayoutChangedTail);
                return SQLITE_ERROR;
            }
            c->locked = true;
        }
        c->count = t->file->layout().count;
        c->eof = false;
        c->candidates.clear();
        c->next = 0;
        c->blockCount = 0;
        c->blockFirst = 0;
        if (idxNum == DiskIndex::kPlan) {
            const auto ready = t->disk ? t->disk->prepare(*t->file) : DiskIndex::Ready::No;
            if (ready == DiskIndex::Ready::LayoutChanged) {
                release(c);
                setError(t, kLayoutChanged + t->file->label() + kLayoutChangedTail);
                return SQLITE_ERROR;
            }
            c->count = t->file->layout().count;
            c->scanning = false;
            // The columns the statement takes from the index, after "|".
            std::string plan = idxStr ? idxStr : "";
            if (const size_t bar = plan.find('|'); bar != std::string::npos) {
                c->carried.wanted = true;
                c->slot.assign(t->columns.size(), -1);
                for (const char* p = plan.c_str() + bar + 1; *p;) {
                    char* end = nullptr;
                    const size_t col = size_t(std::strtoul(p, &end, 10));
                    if (end == p || col >= t->columns.size()) {
                        c->carried = Carried{};
                        break;
                    }
                    c->slot[col] = int(c->carried.fields.size());
                    c->carried.fields.push_back(t->file->layout().fields[t->columns[col]].name);
                    p = *end == ',' ? end + 1 : end;
                }
                plan.resize(bar);
            }
            if (t->disk && t->disk->filter(*t->file, ready == DiskIndex::Ready::Yes, plan.c_str(), argc, argv,
                                           c->candidates, c->stream, c->carried)) {
                settle(c);
                return SQLITE_OK;
            }
            c->carried = Carried{};
            idxNum = 0;  // the index cannot serve: every record is read and checked
            idxStr = nullptr;
        }
        const int plan = idxNum & 0xF;
        c->prefixes.clear();
        if (plan == 0) {
            c->scanning = true;
            c->recno = 0;
            int arg = 0;
            for (const char* p = idxStr; p && *p && arg < argc; ++arg) {
                const size_t col = size_t(std::strtoul(p, nullptr, 10));
                p = std::strchr(p, ',');
                if (p) ++p;
                const Field& f = t->file->layout().fields[t->columns[col]];
                std::string prefix;
                if (likePrefix(argv[arg], f, prefix)) c->prefixes.emplace_back(&f, std::move(prefix));
            }
        } else {
            c->scanning = false;
            if (argc >= 1 && sqlite3_value_type(argv[0]) != SQLITE_NULL) {
                if (plan == 1) {
                    double r = 0;
                    if (parseNumber(argv[0], r) && r >= 1 && r <= double(c->count) && r == double(int64_t(r)))
                        c->candidates.push_back(uint32_t(r) - 1);
                } else {
                    const size_t col = size_t(idxNum >> 4);
                    auto& last = t->lastIndex[col];
                    if (!last.second || last.first != t->file->generation()) {
                        last.second = indexFor(*t->file, t->columns[col]);
                        last.first = t->file->generation();
                    }
                    const auto& idx = last.second;
                    if (idx->numeric) {
                        double key = 0;
                        if (parseNumber(argv[0], key)) c->candidates = idx->lookup(key);
                    } else {
                        const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
                        if (s) c->candidates = idx->lookup(std::string(s, size_t(sqlite3_value_bytes(argv[0]))));
                    }
                }
            }
        }
        settle(c);
        return SQLITE_OK;
    } catch (const std::exception& e) {
        release(c);
        setError(t, e.what());
        return SQLITE_ERROR;
    }
}

int next(sqlite3_vtab_cursor* cur) {
    auto* c = static_cast<Cursor*>(cur);
    try {
        if (c->scanning) ++c->recno;
        else ++c->next;
        settle(c);
        return SQLITE_OK;
    } catch (const std::exception& e) {
        release(c);
        setError(c->table, e.what());
        return SQLITE_ERROR;
    }
}

int eof(sqlite3_vtab_cursor* cur) { return static_cast<Cursor*>(cur)->eof ? 1 : 0; }

int column(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int i) {
    auto* c = static_cast<Cursor*>(cur);
    if (sqlite3_vtab_nochange(ctx)) return SQLITE_OK;  // an UPDATE that leaves this field alone
    const Layout& L = c->table->file->layout();
    if (c->carried.given) {
        if (const int k = c->slot[size_t(i)]; k >= 0) {
            const Value& v = c->carried.values[c->next * c->carried.fields.size() + size_t(k)];
            if (const auto* n = std::get_if<std::int64_t>(&v)) sqlite3_result_int64(ctx, *n);
            else if (const auto* r = std::get_if<double>(&v)) sqlite3_result_double(ctx, *r);
            else if (const auto* text = std::get_if<std::string>(&v))
                sqlite3_result_text(ctx, text->data(), int(text->size()), SQLITE_TRANSIENT);
            else sqlite3_result_null(ctx);
            return SQLITE_OK;
        }
        if (!c->current) {
            try {
                c->table->file->read(c->recno, 1, c->single.data());
            } catch (const std::exception& e) {
                setError(c->table, e.what());
                return SQLITE_ERROR;
            }
            c->current = c->single.data();
        }
    }
    const Decoded d = decodeField(L.fields[c->table->columns[size_t(i)]], c->current, L.foxpro, c->scratch);
    switch (d.kind) {
    case Kind::Integer: sqlite3_result_int64(ctx, d.i); break;
    case Kind::Real: sqlite3_result_double(ctx, d.r); break;
    case Kind::Text: sqlite3_result_text(ctx, d.text.data(), int(d.text.size()), SQLITE_TRANSIENT); break;
    default: sqlite3_result_null(ctx); break;
    }
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* cur, sqlite3_int64* out) {
    *out = sqlite3_int64(static_cast<Cursor*>(cur)->recno) + 1;
    return SQLITE_OK;
}

Value toValue(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return sqlite3_value_int64(v);
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)), size_t(sqlite3_value_bytes(v)));
    default: return std::monostate{};
    }
}

int begin(sqlite3_vtab* vtab) {
    auto* t = static_cast<Table*>(vtab);
    Shared& tx = t->state->tx;
    // The history is taken before the table (see HistoryRecorder::enter); when no
    // other table is in the transaction yet, a failure here lets it go again.
    const auto leaveHistory = [&] {
        if (tx.begun > 0) return;
        try {
            t->state->history->rollback();
            t->state->history->end();
        } catch (...) {
        }
    };
    try {
        if (tx.begun == 0) tx = Shared{0, 0, 0, newCommitName(), {}, {}};
        // Every table of the data folder, recorded or not: a transaction that locked an
        // unrecorded table first and then waited for the history would wait in the
        // opposite order of one holding the history and waiting for that table.
        if (t->recorded || (t->inDataFolder && !t->isHistory)) t->state->history->enter(tx.commitName);
        if (t->file->lockExclusive()) {
            t->file->unlockExclusive();
            leaveHistory();
            setError(t, kLayoutChanged + t->file->label() + kLayoutChangedTail);
            return SQLITE_ERROR;
        }
        try {
            t->file->beginTransaction(tx.commitName);
        } catch (...) {
            t->file->unlockExclusive();
            throw;
        }
        ++tx.begun;
        t->writing = true;
        if (t->disk) t->disk->beginWrite(*t->file);
        t->before = t->file->signature();
        t->changes.clear();
        return SQLITE_OK;
    } catch (const std::exception& e) {
        leaveHistory();
        setError(t, e.what());
        return SQLITE_ERROR;
    }
}

// One table's part of the transaction is over (committed or rolled back).
void ended(Table* t) {
    Shared& tx = t->state->tx;
    t->writing = false;
    t->changes.clear();
    try {
        t->file->unlockExclusive();
    } catch (...) {
    }
    if (++tx.ended >= tx.begun) {
        for (const auto& record : tx.commitRecords) removeCommitRecord(record);
        tx = Shared{};
        try {
            t->state->history->end();  // no journal names it any more: its lock goes
        } catch (...) {
        }
    }
}

// Phase one: every table's changes durable. After the last table, a transaction
// that changed several tables writes its commit record: from then on the next
// opener of any of them keeps the changes instead of putting the table back.
int sync(sqlite3_vtab* vtab) {
    auto* t = static_cast<Table*>(vtab);
    if (!t->writing) return SQLITE_OK;
    Shared& tx = t->state->tx;
    try {
        // The history's rows go to its file first; they are forced to disk beside the
        // tables, and are durable before the commit point (the commit record, or the
        // removal of the one journal, which keeps the history's state too).
        if (tx.synced == 0) t->state->history->flush();
        t->file->syncTransaction();
        if (t->file->journaled()) tx.changed.push_back(t->file.get());
        if (++tx.synced == tx.begun) t->state->history->durable();
        if (tx.synced == tx.begun && tx.changed.size() > 1) {
            // One record in each folder the transaction wrote (the data folder, and the
            // temporary folder of attached work tables); journals look beside themselves.
            std::map<fs::path, std::vector<fs::path>> byFolder;
            for (DbfFile* f : tx.changed) {
                const fs::path folder = f->path().parent_path().empty() ? fs::path(".") : f->path().parent_path();
                byFolder[folder].push_back(f->journalFile());
            }
            for (const auto& [folder, journals] : byFolder)
                tx.commitRecords.push_back(writeCommitRecord(folder, tx.commitName, journals));
        }
        return SQLITE_OK;
    } catch (const std::exception& e) {
        setError(t, e.what());
        return SQLITE_ERROR;
    }
}

int commit(sqlite3_vtab* vtab) {
    auto* t = static_cast<Table*>(vtab);
    if (!t->writing) return SQLITE_OK;
    int rc = SQLITE_OK;
    try {
        t->file->commitTransaction();
        if (t->disk) t->disk->commit(*t->file);
        if (t->anyIndexed) noteWrites(*t->file, t->before, t->file->signature(), t->changes);
    } catch (const std::exception& e) {
        setError(t, e.what());
        rc = SQLITE_ERROR;
    }
    ended(t);
    return rc;
}

int rollback(sqlite3_vtab* vtab) {
    auto* t = static_cast<Table*>(vtab);
    if (!t->writing) return SQLITE_OK;
    Shared& tx = t->state->tx;
    // A commit record written already would make a later opener keep this table's
    // changes: it goes before any table is put back.
    for (const auto& record : tx.commitRecords) removeCommitRecord(record);
    tx.commitRecords.clear();
    try {
        t->state->history->rollback();  // cut back before the journals keeping its state go
    } catch (const std::exception&) {
        // A history that cannot be cut back (a failing disk) keeps the rows; the
        // tables still go back, so the transaction is not left half-done.
    }
    if (t->disk) t->disk->rollback();
    int rc = SQLITE_OK;
    try {
        t->file->rollbackTransaction();
    } catch (const std::exception& e) {
        setError(t, e.what());
        rc = SQLITE_ERROR;
    }
    ended(t);
    return rc;
}

int savepoint(sqlite3_vtab* vtab, int level) {
    auto* t = static_cast<Table*>(vtab);
    t->state->history->savepoint(level);
    if (t->writing) t->file->savepoint(level);
    return SQLITE_OK;
}

int releaseSavepoint(sqlite3_vtab* vtab, int level) {
    auto* t = static_cast<Table*>(vtab);
    t->state->history->release(level);
    if (t->writing) t->file->releaseSavepoint(level);
    return SQLITE_OK;
}

int rollbackTo(sqlite3_vtab* vtab, int level) {
    auto* t = static_cast<Table*>(vtab);
    t->state->history->rollbackTo(level);
    if (!t->writing) return SQLITE_OK;
    // The index entries noted since the savepoint cannot be taken back one by one:
    // the index leaves this transaction and is rebuilt by its next user.
    if (t->disk) t->disk->rollback();
    try {
        t->file->rollbackToSavepoint(level);
        return SQLITE_OK;
    } catch (const std::exception& e) {
        setError(t, e.what());
        return SQLITE_ERROR;
    }
}

int update(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64* newRowid) {
    auto* t = static_cast<Table*>(vtab);
    try {
        if (!t->writing) throw Error("Tabela " + t->file->label() + " nu este deschisa pentru scriere.");
        if (t->isHistory) throw Error("Istoricul modificarilor (" + t->file->label() + ") poate fi doar citit.");
        const Layout& L = t->file->layout();
        t->record.resize(L.recordLength);
        char* rec = t->record.data();
        uint32_t recno0 = 0;
        if (argc == 1 || sqlite3_value_type(argv[0]) != SQLITE_NULL) {
            const sqlite3_int64 r = sqlite3_value_int64(argv[0]);
            if (r < 1 || r > sqlite3_int64(L.count)) throw Error("Inregistrarea " + std::to_string(r) + " nu exista.");
            recno0 = uint32_t(r - 1);
            t->file->read(recno0, 1, rec);
        }
        if (t->recorded) {
            t->state->history->join(*t->file, t->state->tx.commitName);
            t->previous.assign(rec, rec + L.recordLength);
        }
        if (argc == 1) {  // DELETE marks the record; the pack removes it
            if (t->recorded) t->state->history->note(*t->file, *t->recorded, t->previous.data(), nullptr);
            rec[0] = '*';
            t->file->write(recno0, rec);
            if (t->disk) t->disk->note(recno0, rec);
            return SQLITE_OK;
        }
        const bool inserting = sqlite3_value_type(argv[0]) == SQLITE_NULL;
        if (inserting) {
            if (sqlite3_value_type(argv[1]) != SQLITE_NULL)
                throw Error("Numarul inregistrarii nu poate fi ales la adaugare.");
            blankRecord(L, rec);
        } else if (sqlite3_value_int64(argv[1]) != sqlite3_value_int64(argv[0])) {
            throw Error("Numarul inregistrarii nu poate fi schimbat.");
        }
        for (size_t i = 0; i < t->columns.size(); ++i) {
            sqlite3_value* v = argv[2 + i];
            if (!inserting && sqlite3_value_nochange(v)) continue;
            encodeField(L.fields[t->columns[i]], toValue(v), rec, t->file->label());
        }
        if (t->recorded) t->state->history->note(*t->file, *t->recorded, inserting ? nullptr : t->previous.data(), rec);
        if (inserting) {
            recno0 = t->file->append(rec);
            *newRowid = sqlite3_int64(recno0) + 1;
        } else {
            t->file->write(recno0, rec);
        }
        if (t->anyIndexed) t->changes.push_back({recno0, t->record});
        if (t->disk) t->disk->note(recno0, rec);
        return SQLITE_OK;
    } catch (const std::exception& e) {
        setError(t, e.what());
        return SQLITE_ERROR;
    }
}

int rename(sqlite3_vtab*, const char*) { return SQLITE_ERROR; }

sqlite3_module makeModule() {
    sqlite3_module m{};
    m.iVersion = 2;
    m.xCreate = connect;
    m.xConnect = connect;
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnect;
    m.xDestroy = disconnect;
    m.xOpen = open;
    m.xClose = close;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    m.xUpdate = update;
    m.xBegin = begin;
    m.xSync = sync;
    m.xCommit = commit;
    m.xRollback = rollback;
    m.xFindFunction = findFoldFunction;
    m.xRename = rename;
    m.xSavepoint = savepoint;
    m.xRelease = releaseSavepoint;
    m.xRollbackTo = rollbackTo;
    return m;
}

const sqlite3_module kModule = makeModule();

// ------------------------------------------------------------ functions

int collateRo(void*, int na, const void* a, int nb, const void* b) {
    return compareRomanian(std::string_view(static_cast<const char*>(a), size_t(na)),
                           std::string_view(static_cast<const char*>(b), size_t(nb)));
}

void caseFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string_view in(s, size_t(sqlite3_value_bytes(argv[0])));
    const std::string out = sqlite3_user_data(ctx) ? upperRomanian(in) : lowerRomanian(in);
    sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

bool validTableName(const std::string& name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Answers a function about a whole table (named by its first argument) under the
// table's shared lock, with its disk index checked first: `answer(table, usable)`
// gives the value, `usable` saying whether the index may be asked.
template <class Answer>
void aboutTable(sqlite3_context* ctx, sqlite3_value** argv, Answer&& answer) {
    auto* state = static_cast<Database::ModuleState*>(sqlite3_user_data(ctx));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string name = text ? text : "";
    auto it = state->byName.find(upperAscii(name));
    if (it == state->byName.end() && validTableName(name)) {
        // Presented but not yet used by this connection: preparing a statement on
        // the table connects it (only a checked name reaches the text).
        sqlite3_stmt* st = nullptr;
        const std::string probe = "SELECT 1 FROM main.\"" + name + "\"";
        sqlite3_prepare_v2(sqlite3_context_db_handle(ctx), probe.c_str(), -1, &st, nullptr);
        sqlite3_finalize(st);
        it = state->byName.find(upperAscii(name));
    }
    if (it == state->byName.end()) {
        sqlite3_result_error(ctx, ("Tabela " + name + " nu exista.").c_str(), -1);
        return;
    }
    auto* t = static_cast<Table*>(it->second);
    const std::string changed = kLayoutChanged + t->file->label() + kLayoutChangedTail;
    bool locked = false;
    try {
        const bool layoutChanged = t->file->lockShared();
        locked = true;
        auto ready = layoutChanged ? DiskIndex::Ready::LayoutChanged
                                   : t->disk ? t->disk->prepare(*t->file) : DiskIndex::Ready::No;
        if (ready == DiskIndex::Ready::LayoutChanged) {
            t->file->unlockShared();
            sqlite3_result_error(ctx, changed.c_str(), -1);
            return;
        }
        const Value v = answer(*t, ready == DiskIndex::Ready::Yes);
        t->file->unlockShared();
        locked = false;
        if (const auto* i = std::get_if<std::int64_t>(&v)) sqlite3_result_int64(ctx, *i);
        else if (const auto* r = std::get_if<double>(&v)) sqlite3_result_double(ctx, *r);
        else sqlite3_result_null(ctx);
    } catch (const std::exception& e) {
        if (locked) {
            try {
                t->file->unlockShared();
            } catch (...) {
            }
        }
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// dbf_live_count(name): the live records of a table, from its trusted disk index
// when it has one, else counted by reading it. COUNT(*) knows nothing of the index
// and reads every record; this asks the index for the one number it keeps.
void liveCountFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    aboutTable(ctx, argv, [](Table& t, bool usable) -> Value {
        return std::int64_t(usable ? t.disk->liveCount() : countLiveRecords(*t.file));
    });
}

// dbf_max(name, field): the largest number in a numeric field of a table, from its
// trusted disk index when that keeps the field, else by reading the table. MAX()
// reads every record of a virtual table; the counters of the data folder are
// resynchronised from these maxima every day.
void largestFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const std::string field = text ? text : "";
    aboutTable(ctx, argv, [&field](Table& t, bool usable) -> Value {
        const Layout& L = t.file->layout();
        const int at = L.find(field);
        if (at < 0) throw Error("Tabela " + t.file->label() + " nu are campul " + field + ".");
        const char type = L.fields[size_t(at)].type;
        Value v;
        if (usable && (type == 'N' || type == 'F' || type == 'I') && t.disk->largest(field, v)) return v;
        return largestByReading(*t.file, field);
    });
}

void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) throw Error(sqlite3_errmsg(db));
}

}  // namespace

// ------------------------------------------------------------ Database

Database::Database(fs::path dataDir) : dataDir_(std::move(dataDir)) {
    // One connection serves one thread: no connection mutex.
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        const std::string msg = db_ ? sqlite3_errmsg(db_) : "sqlite";
        sqlite3_close(db_);
        throw Error(msg);
    }
    try {
        open();
    } catch (...) {
        sqlite3_close_v2(db_);
        throw;
    }
}

void Database::open() {
    auto state = std::make_unique<ModuleState>();
    state->history = std::make_unique<HistoryRecorder>(dataDir_);
    state->history->author.workstation = hostName();
    module_ = state.get();
    // The connection owns the tables' shared state and frees it once it has let go of
    // every table: a statement its caller still holds keeps the connection, its tables
    // and their state until the statement is finalised, after this object has gone
    // (SQLite frees the state itself should the module not be made).
    check(db_, sqlite3_create_module_v2(db_, "dbf", &kModule, state.release(),
                                        [](void* p) { delete static_cast<ModuleState*>(p); }));
    check(db_, sqlite3_create_collation_v2(db_, "RO", SQLITE_UTF8, nullptr, collateRo, nullptr));
    static int upperTag = 1;
    check(db_, sqlite3_create_function_v2(db_, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &upperTag,
                                          caseFunction, nullptr, nullptr, nullptr));
    check(db_, sqlite3_create_function_v2(db_, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, caseFunction,
                                          nullptr, nullptr, nullptr));
    check(db_, sqlite3_create_function_v2(db_, "dbf_live_count", 1, SQLITE_UTF8, module_, liveCountFunction,
                                          nullptr, nullptr, nullptr));
    check(db_, sqlite3_create_function_v2(db_, "dbf_max", 2, SQLITE_UTF8, module_, largestFunction, nullptr,
                                          nullptr, nullptr));
    registerFoldFunctions(db_);
    // LIKE tells capitals from small letters, as the office's searches always did.
    check(db_, sqlite3_exec(db_, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr));
    // Large sorts (a register's act list) use the second core.
    check(db_, sqlite3_exec(db_, "PRAGMA threads = 1", nullptr, nullptr, nullptr));
    refresh();
}

void Database::setAuthor(Author author) { module_->history->author = std::move(author); }

const Author& Database::author() const { return module_->history->author; }

void Database::recordOutside(const std::vector<HistoryChange>& changes) {
    if (inTransaction()) throw Error("Schimbarile din afara tabelelor se inregistreaza in afara tranzactiilor.");
    module_->history->recordNow(changes);
}

Database::~Database() {
    if (db_) sqlite3_close_v2(db_);
}

void Database::attachTable(const std::string& name, const fs::path& file) {
    if (!validTableName(name))
        throw Error("Numele de tabela \"" + name + "\" nu este permis (litere, cifre si _).");
    const std::string key = upperAscii(name);
    if (tables_.count(key)) dropTable(name);
    module_->pending.push_back(file);
    // Only a checked name and a number reach the statement text.
    const std::string sql = "CREATE VIRTUAL TABLE main.\"" + name + "\" USING dbf(" +
                            std::to_string(module_->pending.size() - 1) + ")";
    module_->connectedFields.clear();
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        throw Error(msg);
    }
    tables_[key] = {name, file, std::move(module_->connectedFields)};
}

void Database::dropTable(const std::string& name) {
    const std::string key = upperAscii(name);
    auto it = tables_.find(key);
    if (it == tables_.end()) return;
    const std::string sql = "DROP TABLE main.\"" + it->second.name + "\"";
    tables_.erase(it);
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        throw Error(msg);
    }
}

void Database::attach(const std::string& name, const fs::path& file) {
    attachTable(name, file);
    attached_.insert(upperAscii(name));
}

void Database::detach(const std::string& name) {
    attached_.erase(upperAscii(name));
    dropTable(name);
}

void Database::refresh() {
    // A restore's swap cut short is finished before the folder's tables are listed.
    settleSwap(dataDir_);
    std::map<std::string, fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dataDir_, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const fs::path& p = entry.path();
        std::string ext = upperAscii(p.extension().string());
        if (ext == ".DBF-COMMIT") forgetCommitRecord(p);
        if (ext != ".DBF") continue;
        const std::string stem = p.stem().string();
        if (!validTableName(stem)) continue;
        found.emplace(upperAscii(stem), p);  // the first of names that differ only in case
    }
    // Tables whose files are gone, or whose files changed layout, are presented anew.
    std::vector<std::string> stale;
    for (const auto& [key, entry] : tables_)
        if (!attached_.count(key) && !found.count(key)) stale.push_back(entry.name);
    for (const auto& n : stale) dropTable(n);
    std::set<std::string> fresh;  // presented just now, from their current header
    for (const auto& [key, path] : found) {
        if (attached_.count(key)) continue;
        auto it = tables_.find(key);
        if (it != tables_.end() && it->second.file == path) continue;
        fresh.insert(key);
        try {
            attachTable(path.stem().string(), path);
        } catch (const Error&) {
            // A damaged file is not presented; naming it in a statement reports the damage.
            tables_.erase(key);
            broken_[key] = path;
        }
    }
    // Tables whose layout changed (a field added by the data revision) are presented
    // anew here, outside a transaction: a table presented inside one would join it
    // without beginning its write (SQLite counts a table created in a transaction as
    // part of it), and its first change would be refused. A table a running statement
    // still reads cannot be presented anew yet: its statements do it when they meet it.
    if (inTransaction()) return;
    try {
        refreshChangedLayouts(fresh);
    } catch (const Error&) {
    }
}

bool Database::refreshAfterError(const std::string& message) {
    const auto at = message.find(kLayoutChanged);
    if (at == std::string::npos || message.find(kLayoutChangedTail) == std::string::npos) return false;
    // Present again every table whose file is no longer the one we read.
    std::vector<std::pair<std::string, fs::path>> again;
    for (const auto& [key, entry] : tables_)
        if (message.find(fileLabel(entry.file)) != std::string::npos) again.emplace_back(entry.name, entry.file);
    for (const auto& [name, path] : again) attachTable(name, path);
    return !again.empty();
}

// After a statement failed to compile: tables whose files now have another layout
// (a field added or dropped by another program) are presented anew.
bool Database::refreshChangedLayouts(const std::set<std::string>& skip) {
    std::vector<std::pair<std::string, fs::path>> again;
    for (const auto& [key, entry] : tables_) {
        if (skip.count(key)) continue;
        try {
            if (readFields(entry.file) != entry.fields) again.emplace_back(entry.name, entry.file);
        } catch (const Error&) {
        }
    }
    for (const auto& [name, path] : again) attachTable(name, path);
    return !again.empty();
}

namespace {

// The names a statement's text holds (outside its string literals), in capitals:
// plain words and quoted names ("...", [...], `...`).
std::set<std::string> namesIn(std::string_view sql) {
    std::set<std::string> names;
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t i = 0; i < sql.size();) {
        const char c = sql[i];
        if (c == '\'') {  // a string literal: skipped whole, a doubled '' inside it included
            for (++i; i < sql.size(); ++i) {
                if (sql[i] != '\'') continue;
                if (i + 1 < sql.size() && sql[i + 1] == '\'') {
                    ++i;
                    continue;
                }
                break;
            }
            ++i;
        } else if (c == '"' || c == '[' || c == '`') {
            const char close = c == '[' ? ']' : c;
            const std::size_t end = sql.find(close, i + 1);
            names.insert(upperAscii(std::string(sql.substr(i + 1, end == std::string_view::npos ? end : end - i - 1))));
            i = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (word(c)) {
            std::size_t end = i;
            while (end < sql.size() && word(sql[end])) ++end;
            names.insert(upperAscii(std::string(sql.substr(i, end - i))));
            i = end;
        } else {
            ++i;
        }
    }
    return names;
}

// Where the text after `from` holds more than blanks, semicolons and comments: the
// position of the next statement, or npos.
size_t nextStatementAt(std::string_view sql, size_t from) {
    size_t i = from;
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == ';' || std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (sql.substr(i, 2) == "--") {
            const size_t end = sql.find('\n', i);
            i = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (sql.substr(i, 2) == "/*") {
            const size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else {
            return i;
        }
    }
    return std::string_view::npos;
}

}  // namespace

std::vector<std::string> splitStatements(std::string_view sql) {
    std::vector<std::string> out;
    size_t start = nextStatementAt(sql, 0);
    while (start != std::string_view::npos) {
        // SQLite's own lexer tells where a statement is complete: at a semicolon
        // outside strings, quoted names, comments and trigger bodies.
        size_t end = sql.size();
        for (size_t semi = sql.find(';', start); semi != std::string_view::npos; semi = sql.find(';', semi + 1)) {
            if (sqlite3_complete(std::string(sql.substr(start, semi + 1 - start)).c_str())) {
                end = semi + 1;
                break;
            }
        }
        out.emplace_back(sql.substr(start, end - start));
        start = nextStatementAt(sql, end);
    }
    return out;
}

Statement Database::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.data(), int(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        std::string msg = sqlite3_errmsg(db_);
        sqlite3_finalize(stmt);
        stmt = nullptr;
        // SQLite refuses a table it does not know with its plain SQLITE_ERROR, the
        // code of any statement it cannot compile; it says nothing more but in its
        // message's words. So the folder itself is looked at: a damaged file the
        // statement names reports its damage, and a statement that may name a file
        // come since (or a table whose layout another program changed) is compiled
        // again once they are presented.
        if (rc == SQLITE_ERROR) {
            const std::set<std::string> named = namesIn(sql);
            for (const auto& [name, file] : broken_)
                if (named.count(name)) DbfFile probe(file);  // throws the damage of the file
            std::map<std::string, std::pair<fs::path, std::vector<FieldDef>>> before;
            for (const auto& [key, entry] : tables_) before.emplace(key, std::make_pair(entry.file, entry.fields));
            refresh();
            bool presented = false;
            for (const auto& [key, entry] : tables_)
                if (auto b = before.find(key);
                    b == before.end() || b->second.first != entry.file || b->second.second != entry.fields)
                    presented = true;
            for (const auto& [name, file] : broken_)
                if (named.count(name)) DbfFile probe(file);
            // Inside a transaction this connection holds its tables' locks: their
            // layouts are read again only outside one.
            if (presented || (!inTransaction() && refreshChangedLayouts())) {
                rc = sqlite3_prepare_v2(db_, sql.data(), int(sql.size()), &stmt, &tail);
                if (rc != SQLITE_OK) {
                    msg = sqlite3_errmsg(db_);
                    sqlite3_finalize(stmt);
                    throw Error(msg);
                }
            } else {
                throw Error(msg);
            }
        } else {
            throw Error(msg);
        }
    }
    if (!stmt) throw Error("Comanda SQL este goala.");
    // SQLite prepares the first statement and leaves the rest unread: a second
    // statement would be dropped without a word.
    const size_t rest = tail ? size_t(tail - sql.data()) : sql.size();
    if (const size_t next = nextStatementAt(sql, rest); next != std::string_view::npos) {
        sqlite3_finalize(stmt);
        throw Error("Se poate rula o singura comanda SQL odata; textul mai contine: " +
                    std::string(sql.substr(next, 80)));
    }
    return Statement(this, stmt);
}

std::int64_t Database::exec(std::string_view sql, const std::vector<Value>& params) {
    Statement st = prepare(sql);
    st.bindAll(params);
    while (st.next()) {
    }
    return sqlite3_changes64(db_);
}

Rows Database::select(std::string_view sql, const std::vector<Value>& params) {
    Statement st = prepare(sql);
    st.bindAll(params);
    Rows rows;
    // Names are read after the first step: a table presented anew may re-prepare the statement.
    const bool any = st.next();
    for (int i = 0; i < st.columnCount(); ++i) rows.columns.push_back(st.columnName(i));
    for (bool more = any; more; more = st.next()) {
        std::vector<Value> row;
        row.reserve(size_t(st.columnCount()));
        for (int i = 0; i < st.columnCount(); ++i) row.push_back(st.value(i));
        rows.rows.push_back(std::move(row));
    }
    return rows;
}

Value Database::scalar(std::string_view sql, const std::vector<Value>& params) {
    Statement st = prepare(sql);
    st.bindAll(params);
    if (!st.next()) return std::monostate{};
    Value v = st.value(0);
    while (st.next()) {
    }
    return v;
}

// ------------------------------------------------------------ Statement

Statement::Statement(Statement&& o) noexcept : db_(o.db_), stmt_(o.stmt_), started_(o.started_) { o.stmt_ = nullptr; }

Statement& Statement::operator=(Statement&& o) noexcept {
    if (this != &o) {
        sqlite3_finalize(stmt_);
        db_ = o.db_;
        stmt_ = o.stmt_;
        started_ = o.started_;
        o.stmt_ = nullptr;
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, const Value& v) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(v)) rc = sqlite3_bind_null(stmt_, index);
    else if (const auto* i = std::get_if<std::int64_t>(&v)) rc = sqlite3_bind_int64(stmt_, index, *i);
    else if (const auto* r = std::get_if<double>(&v)) rc = sqlite3_bind_double(stmt_, index, *r);
    else {
        const auto& s = std::get<std::string>(v);
        rc = sqlite3_bind_text(stmt_, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) throw Error(sqlite3_errmsg(db_->db_));
    return *this;
}

Statement& Statement::bindAll(const std::vector<Value>& values) {
    if (int(values.size()) != sqlite3_bind_parameter_count(stmt_))
        throw Error("Comanda SQL asteapta " + std::to_string(sqlite3_bind_parameter_count(stmt_)) + " valori, a primit " +
                    std::to_string(values.size()) + ".");
    for (size_t i = 0; i < values.size(); ++i) bind(int(i) + 1, values[i]);
    return *this;
}

bool Statement::next() {
    for (int attempt = 0;; ++attempt) {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            started_ = true;
            return true;
        }
        if (rc == SQLITE_DONE) {
            started_ = false;
            return false;
        }
        const std::string msg = sqlite3_errmsg(db_->db_);
        sqlite3_reset(stmt_);
        // A table rewritten by another process: present it anew and run the statement again,
        // as long as nothing of it has been seen yet.
        if (!started_ && attempt < 3 && db_->refreshAfterError(msg)) continue;
        started_ = false;
        throw Error(msg);
    }
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

std::string Statement::columnName(int column) const {
    const char* n = sqlite3_column_name(stmt_, column);
    return n ? n : "";
}

Value Statement::value(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return std::int64_t(sqlite3_column_int64(stmt_, column));
    case SQLITE_FLOAT: return sqlite3_column_double(stmt_, column);
    case SQLITE_NULL: return std::monostate{};
    default:
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                           size_t(sqlite3_column_bytes(stmt_, column)));
    }
}

void Statement::valueInto(int column, Value& out) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: out = std::int64_t(sqlite3_column_int64(stmt_, column)); return;
    case SQLITE_FLOAT: out = sqlite3_column_double(stmt_, column); return;
    case SQLITE_NULL: out = std::monostate{}; return;
    default: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        const size_t size = size_t(sqlite3_column_bytes(stmt_, column));
        if (auto* s = std::get_if<std::string>(&out)) s->assign(text, size);
        else out = std::string(text, size);
    }
    }
}

Value Statement::value(std::string_view name) const {
    for (int i = 0; i < columnCount(); ++i)
        if (upperAscii(columnName(i)) == upperAscii(std::string(name))) return value(i);
    throw Error("Coloana " + std::string(name) + " nu exista in rezultat.");
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    started_ = false;
}

// ------------------------------------------------------------ Transaction

Transaction::Transaction(Database& db) : db_(db) { db_.exec("BEGIN"); }

bool Database::inTransaction() const { return !sqlite3_get_autocommit(db_); }

Transaction::~Transaction() {
    if (!open_ || !db_.inTransaction()) return;
    // Uncommitted: every table goes back as it was. A failure here cannot be
    // reported from a destructor; the journals then stay for the next opener.
    sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    db_.exec("COMMIT");  // when it fails, the destructor still rolls back what is left open
    open_ = false;
}

}  // namespace dbase
