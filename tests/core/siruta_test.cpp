// The locality dictionary learns codes as bulletins are stored: a new name is added
// under a fresh IDSIR, a changed code rewrites its own row only, an unchanged one
// writes nothing.
#include "core/services.h"
#include "core/settings.h"
#include "core/siruta.h"
#include "core/tables.h"
#include "core/workspace.h"

#include "dbase/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace orvelin;

namespace {

class SirutaTest : public ::testing::Test {
protected:
    void SetUp() override {
        setupWorkspace(orvelin::fromPath(tmp_.path()));
        ASSERT_TRUE(CreateSirutaTable(toPath(dataPath("Siruta.dbf"))));
    }
    void TearDown() override { closeDatabase(); }

    static std::string fileBytes() {
        std::ifstream in(toPath(dataPath("Siruta.dbf")), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::vector<std::vector<dbase::Value>> rows() {
        return db().select("SELECT * FROM Siruta ORDER BY IDSIR").rows;
    }

    testing_support::TempDir tmp_;
};

OSiruta place(const char* loc, int siruta) {
    OSiruta s;
    s.TIP = skPlace;
    s.TARA = "ROMANIA";
    s.TARACOD = 642;
    s.JUD = "VASLUI";
    s.JUDCOD = 37;
    s.TIPR = "U";
    s.LOC = QString::fromUtf8(loc);
    s.SIRUTA = siruta;
    return s;
}

TEST_F(SirutaTest, StoreAddsFindsAndRewritesOnlyAChangedRow) {
    EXPECT_EQ(FindSiruta(place("Bârlad", 0)).IDSIR, -1);

    SetIndex("IDSIR", "7");
    StoreSiruta(place("Bârlad", 161794));
    StoreSiruta(place("Huşi", 161838));
    OSiruta country;
    country.TIP = skCitizenship;
    country.TARA = "ROMANA";
    country.TARACOD = 642;
    StoreSiruta(country);
    EXPECT_EQ(PeekIndex("IDSIR"), "10");

    const OSiruta found = FindSiruta(place("Huşi", 0));
    EXPECT_EQ(found.IDSIR, 8);
    EXPECT_EQ(found.SIRUTA, 161838);
    EXPECT_EQ(found.TIPR, "U");
    EXPECT_EQ(FindSiruta(country).IDSIR, 9);
    // Names are matched exactly, kind included.
    EXPECT_EQ(FindSiruta(place("HUŞI", 0)).IDSIR, -1);
    OSiruta otherKind = country;
    otherKind.TIP = skNationality;
    EXPECT_EQ(FindSiruta(otherKind).IDSIR, -1);

    // The same codes again: the file is not touched and no identifier is used.
    const std::string before = fileBytes();
    StoreSiruta(place("Huşi", 161838));
    StoreSiruta(country);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(PeekIndex("IDSIR"), "10");

    // A changed SIRUTA code rewrites that row and no other.
    auto all = rows();
    StoreSiruta(place("Huşi", 161847));
    auto after = rows();
    ASSERT_EQ(after.size(), all.size());
    all[1][8] = std::int64_t(161847);
    EXPECT_EQ(after, all);

    // So does a changed urban/rural mark.
    OSiruta rural = place("Bârlad", 161794);
    rural.TIPR = "R";
    StoreSiruta(rural);
    EXPECT_EQ(FindSiruta(rural).TIPR, "R");
    EXPECT_EQ(rows().size(), 3u);
}

}  // namespace
