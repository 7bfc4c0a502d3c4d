/*
 * Converts between column numbers, cell references and their "A1" text, turns a pugixml document
 * into a part's text, and reads or writes the zip package that holds the parts. ReadPackage loads
 * every entry fully into memory as a Part, keeping folder entries with empty data and refusing a
 * package whose parts add up to more than the given limit. WritePackage builds a fresh package
 * from a list of Part pointers, and their data must stay alive until it returns. Both turn
 * libzip's error codes into PackageError through packageError, so a failed file call carries the
 * path and errno while a broken package gets a short Romanian reason.
 */
#include "documents/workbook_package.h"

#include "dbase/file_failure.h"

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <sstream>

namespace orvelin::workbook {

// Bijective base 26, with no zero digit, so each step takes one off before dividing. For example,
// 28 gives (27 % 26 = 1) "B", then column 1 gives "A", so "AB". Zero or a negative column gives an
// empty string.
std::string ColumnName(int column) {
    std::string s;
    while (column > 0) {
        s.insert(s.begin(), static_cast<char>('A' + (column - 1) % 26));
        column = (column - 1) / 26;
    }
    return s;
}

std::string RefName(int row, int column) { return ColumnName(column) + std::to_string(row); }

// Only uppercase letters are accepted, with one optional "$" before the letters and one before the
// digits. Lowercase, a missing part, row 0 or trailing text all give false. Column and row are
// left partly built on failure.
bool ParseRef(std::string_view s, int& column, int& row) {
    size_t i = 0;
    column = 0;
    row = 0;
    if (i < s.size() && s[i] == '$') ++i;
    const size_t letters = i;
    while (i < s.size() && s[i] >= 'A' && s[i] <= 'Z' && column <= kMaxColumns) column = column * 26 + (s[i++] - 'A' + 1);
    if (i == letters || column > kMaxColumns) return false;
    if (i < s.size() && s[i] == '$') ++i;
    const size_t digits = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && row <= kMaxRows) row = row * 10 + (s[i++] - '0');
    return i > digits && i == s.size() && row >= 1 && row <= kMaxRows;
}

std::string XmlText(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    std::string text = out.str();
    // pugixml writes a declaration made in code without its encoding; the package
    // readers of the spreadsheet programs expect the full form.
    const std::string bare = "<?xml version=\"1.0\"?>";
    // rfind at position 0 only tests for a prefix, so a declaration that already has an encoding
    // is left alone.
    if (text.rfind(bare, 0) == 0)
        text.replace(0, bare.size(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    return text;
}

namespace {
bool isFolder(const std::string& name) { return !name.empty() && name.back() == '/'; }

// libzip's error as the office tells it: a failed file call names the file and the
// cause; a fault of the package is said in its own words.
PackageError packageError(const zip_error_t* e, const std::string& path, bool opened, bool writing) {
    auto* error = const_cast<zip_error_t*>(e);
    int sys = 0;
    // Besides real system errors, libzip's "no such file" and "file exists" are mapped to their
    // errno values so the message names the file.
    if (zip_error_system_type(error) == ZIP_ET_SYS) sys = zip_error_code_system(error);
    else if (zip_error_code_zip(error) == ZIP_ER_NOENT) sys = ENOENT;
    else if (zip_error_code_zip(error) == ZIP_ER_EXISTS) sys = EEXIST;
    if (sys != 0) {
        const auto action = writing ? dbase::FileAction::Write : dbase::FileAction::Read;
        return PackageError(dbase::fileFailure(action, path, sys, "registrul de calcul"), opened, sys);
    }
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP: return PackageError("nu este o arhiva zip", opened);
    case ZIP_ER_MEMORY: return PackageError("memorie insuficienta", opened);
    case ZIP_ER_CRC: case ZIP_ER_INCONS: case ZIP_ER_EOF: case ZIP_ER_COMPNOTSUPP: case ZIP_ER_ENCRNOTSUPP:
        return PackageError("fisierul este deteriorat sau intr-un format necunoscut", opened);
    default:
        return PackageError("eroare a arhivei zip nr. " + std::to_string(zip_error_code_zip(error)), opened);
    }
}

// For zip_open, which reports only an int. The code is wrapped in a temporary zip_error_t that is
// released after use, and it always counts as not opened.
PackageError packageError(int code, const std::string& path, bool writing) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    PackageError out = packageError(&e, path, false, writing);
    zip_error_fini(&e);
    return out;
}
}  // namespace

std::vector<Part> ReadPackage(const std::string& path, std::uint64_t maxBytes) {
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!za) throw packageError(error, path, false);
    std::vector<Part> parts;
    std::uint64_t total = 0;
    // Both helpers discard the archive before throwing, so no failure leaks the handle; fail gives
    // a package-level reason with opened set.
    auto fail = [&](const std::string& why) {
        zip_discard(za);
        throw PackageError(why, true);
    };
    auto failed = [&] {
        const PackageError e = packageError(zip_get_error(za), path, true, false);
        zip_discard(za);
        throw e;
    };
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) failed();
        Part part{st.name, {}};
        if (isFolder(part.name)) {
            parts.push_back(std::move(part));
            continue;
        }
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!f) failed();
        char buffer[65536];
        zip_int64_t got = 0;
        while ((got = zip_fread(f, buffer, sizeof buffer)) > 0) {
            total += std::uint64_t(got);
            // Checked before appending, so a part's data never goes past the limit; at most one 64
            // KiB chunk beyond it is read.
            if (total > maxBytes) {
                zip_fclose(f);
                fail("prea mare");
            }
            part.data.append(buffer, size_t(got));
        }
        zip_fclose(f);
        // A negative read means the entry could not be decompressed; the part is named in the
        // reason.
        if (got < 0) fail("partea " + part.name + " este deteriorata");
        parts.push_back(std::move(part));
    }
    zip_discard(za);
    return parts;
}

void WritePackage(const std::string& path, const std::vector<const Part*>& parts, std::optional<std::time_t> fixedTime) {
    // Removes any file already at path, whether or not that succeeds, so a failed open or write
    // cannot leave the old package in its place.
    std::remove(path.c_str());
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) throw packageError(error, path, true);
    auto fail = [&] {
        const PackageError e = packageError(zip_get_error(za), path, true, true);
        zip_discard(za);
        std::remove(path.c_str());
        throw e;
    };
    for (const Part* p : parts) {
        if (isFolder(p->name)) {
            if (zip_dir_add(za, p->name.c_str(), ZIP_FL_ENC_UTF_8) < 0) fail();
            continue;
        }
        // With freep 0 libzip neither copies nor frees the buffer, and it reads sources only at
        // zip_close, so each part's data must outlive this call.
        zip_source_t* src = zip_source_buffer(za, p->data.data(), p->data.size(), 0);
        if (!src) fail();
        // ZIP_FL_OVERWRITE lets a later part with the same name replace an earlier one.
        const zip_int64_t index = zip_file_add(za, p->name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // A source that was not added still belongs to the caller and is freed here.
            zip_source_free(src);
            fail();
        }
        zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
        if (fixedTime) zip_file_set_mtime(za, zip_uint64_t(index), *fixedTime, 0);
    }
    // The archive is written only here; on failure the partial file is discarded and removed.
    if (zip_close(za) < 0) fail();
}

}  // namespace orvelin::workbook
