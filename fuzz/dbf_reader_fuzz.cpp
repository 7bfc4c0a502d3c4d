// Opens arbitrary bytes as a table file, the way a damaged file on the shared
// folder would be met: reading its fields and every row through SQL. Any fault
// must come out as a dbase::Error; a crash, a leak or a hang is a bug.
#include "dbase/dbase.h"
#include "dbase/sql.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A scratch folder for one input, removed with it (libFuzzer's jobs end without
// running exit handlers, so nothing is left for the end).
class Folder {
public:
    Folder() {
        char tmpl[] = "/tmp/orvelin-fuzz-XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        path_ = tmpl;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void readAll(dbase::Statement& st) {
    while (st.next())
        for (int i = 0; i < st.columnCount(); ++i) (void)st.value(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Folder folder;
    const fs::path file = folder.path() / "t.dbf";
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, out) != size) std::abort();
    std::fclose(out);

    try {
        (void)dbase::readFields(file);
    } catch (const dbase::Error&) {
    }
    try {
        dbase::Database db(folder.path());
        dbase::Statement all = db.prepare("SELECT * FROM t");
        readAll(all);
        // A lookup by record number takes the other reading path.
        dbase::Statement one = db.prepare("SELECT * FROM t WHERE rowid = ?1");
        one.bind(1, std::int64_t(1));
        readAll(one);
    } catch (const dbase::Error&) {
    }
    return 0;
}
