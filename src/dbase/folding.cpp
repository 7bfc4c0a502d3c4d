/*
 * Adds two SQL functions that compare text after foldRomanian() has folded it, and a hook that
 * lets the table module see fold_prefix as an index constraint. registerFoldFunctions() must run
 * on a connection before its SQL uses fold() or fold_prefix(). findFoldFunction() hands
 * kFoldPrefixOp to the planner, so xBestIndex can serve the prefix test from a folded disk index.
 */
#include "dbase/folding.h"

#include "dbase/dbase.h"
#include "dbase/romanian.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace dbase {

// SQLite accepts an overloaded function's constraint operator only above
// SQLITE_INDEX_CONSTRAINT_FUNCTION and no higher than 255.
static_assert(kFoldPrefixOp > SQLITE_INDEX_CONSTRAINT_FUNCTION && kFoldPrefixOp <= 255);

namespace {

std::string_view textOf(sqlite3_value* v) {
    const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
    // The text is read before its byte count, so the count is the UTF-8 length; a null pointer
    // gives an empty view.
    return s ? std::string_view(s, size_t(sqlite3_value_bytes(v))) : std::string_view();
}

void foldFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string out = foldRomanian(textOf(argv[0]));
    // SQLITE_TRANSIENT makes SQLite copy the result, since `out` is destroyed on return.
    sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

void foldPrefixFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The prefix is folded once per statement, not once per record, when SQLite
    // keeps it (a bound or literal value).
    std::string folded;
    const auto* prefix = static_cast<const std::string*>(sqlite3_get_auxdata(ctx, 1));
    if (!prefix) {
        folded = foldRomanian(textOf(argv[1]));
        prefix = &folded;
        // SQLite owns and deletes the cached copy, and may drop it at once for a non-constant
        // argument, so `prefix` points at the local `folded`.
        sqlite3_set_auxdata(ctx, 1, new std::string(folded), [](void* p) { delete static_cast<std::string*>(p); });
    }
    const std::string name = foldRomanian(textOf(argv[0]));
    // The record matches when its first prefix->size() folded bytes equal the prefix: "STEFANESCU"
    // against "STEF" gives 1; a name shorter than the prefix gives 0; an empty prefix matches
    // every name.
    sqlite3_result_int(ctx, name.compare(0, prefix->size(), *prefix) == 0 ? 1 : 0);
}

}  // namespace

void registerFoldFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (sqlite3_create_function_v2(db, "fold", 1, flags, nullptr, foldFunction, nullptr, nullptr, nullptr) !=
            SQLITE_OK ||
        sqlite3_create_function_v2(db, "fold_prefix", 2, flags, nullptr, foldPrefixFunction, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        throw Error(sqlite3_errmsg(db));
}

int findFoldFunction(sqlite3_vtab*, int nArg, const char* name, void (**fn)(sqlite3_context*, int, sqlite3_value**),
                     void** arg) {
    // Returning 0 leaves every other function un-overloaded.
    if (nArg != 2 || sqlite3_stricmp(name, "fold_prefix") != 0) return 0;
    *fn = foldPrefixFunction;
    *arg = nullptr;
    return kFoldPrefixOp;
}

}  // namespace dbase
