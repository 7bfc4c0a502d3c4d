// Searching names whatever their diacritics and case, in SQL:
//
//   fold(X)            X as foldRomanian() writes it ("Ştefănescu" -> "STEFANESCU");
//   fold_prefix(X, P)  whether fold(X) begins with fold(P): a name's beginning typed
//                      with or without diacritics; every character of P counts as
//                      itself ("%" and "_" too). NULL when X or P is NULL.
//
// Written as fold_prefix(FIELD, ?) on a table whose disk index keeps the field's
// folded form (IndexSpec::Folded), the condition is served by that index.
#pragma once

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;
struct sqlite3_vtab;

namespace dbase {

// The operator under which xBestIndex sees fold_prefix(COLUMN, value).
constexpr int kFoldPrefixOp = 151;  // SQLITE_INDEX_CONSTRAINT_FUNCTION + 1

// Registers fold() and fold_prefix() on a connection.
void registerFoldFunctions(sqlite3* db);

// xFindFunction of the table module: fold_prefix with a column of the table as its
// first argument becomes a constraint the planner hands to xBestIndex.
int findFoldFunction(sqlite3_vtab* vtab, int nArg, const char* name,
                     void (**fn)(sqlite3_context*, int, sqlite3_value**), void** arg);

}  // namespace dbase
