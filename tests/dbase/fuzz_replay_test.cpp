// Replays the fuzzer's seeds and the inputs that once made the reader fail
// through the same reading paths as the fuzz target. Run under the sanitizers,
// this keeps every past crash mended without a fuzzing toolchain.
#include "dbase/dbase.h"
#include "dbase/sql.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

void readThrough(const fs::path& folder) {
    try {
        (void)dbase::readFields(folder / "t.dbf");
    } catch (const dbase::Error&) {
    }
    try {
        dbase::Database db(folder);
        dbase::Statement all = db.prepare("SELECT * FROM t");
        while (all.next())
            for (int i = 0; i < all.columnCount(); ++i) (void)all.value(i);
        dbase::Statement one = db.prepare("SELECT * FROM t WHERE rowid = ?1");
        one.bind(1, std::int64_t(1));
        while (one.next())
            for (int i = 0; i < one.columnCount(); ++i) (void)one.value(i);
    } catch (const dbase::Error&) {
    }
}

TEST(FuzzCorpusReplay, EveryKeptInputIsReadOrRefusedCleanly) {
    int replayed = 0;
    for (const char* sub : {"corpus", "repro"}) {
        const fs::path dir = fs::path(ORVELIN_SOURCE_DIR) / "fuzz" / sub;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            SCOPED_TRACE(entry.path().string());
            testing_support::TempDir folder;
            fs::copy_file(entry.path(), folder / "t.dbf");
            readThrough(folder.path());
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
