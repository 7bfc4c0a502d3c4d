// The act grid's model over a whole register: its rows in the grid's order
// whichever way a page is read (by its position, or on from a page next to it,
// forwards and backwards, across days with many acts and a day with more acts than
// a page), only the last page read to show the last acts, and any act found again
// by its CRT.
#include "registers/register_support.h"

#include "registers/births/birth_register.h"
#include "registers/common/gui/act_list_model.h"

#include "core/qt_app_support.h"
#include "core/services.h"
#include "core/workspace.h"

#include <gtest/gtest.h>

namespace {

using namespace orvelin;
using namespace orvelin::registers;
using namespace orvelin::registers::births;
using registers_test::BirthAct;

class ActListModelTest : public registers_test::RegisterFixture {
protected:
    static void SetUpTestSuite() { EnsureQtApplication(); }
};

TEST_F(ActListModelTest, PagesOfTheWholeRegisterFollowTheGridsOrder) {
    const TableSet& set = BirthRegister().current;
    {
        // Written out of the grid's order, days shared by several acts, one day with
        // more acts than a page, a few deleted: 370 acts make six pages, the last short.
        Transaction tx;
        const ActStore store(BirthRegister(), set);
        for (int n = 1; n <= 310; ++n)
            store.insert(1000 + n, BirthAct(1, n, QDate(thisYear(), 1, 1).addDays((n * 37) % 90)));
        for (int n = 311; n <= 382; ++n) store.insert(1000 + n, BirthAct(1, n, QDate(thisYear(), 1, 20)));
        tx.commit();
        db().exec("DELETE FROM Nastere WHERE CRT % 31 = 0");
    }
    const std::vector<qint64> expected = ActStore(BirthRegister(), set).crts();
    ASSERT_EQ(expected.size(), 370u);

    ActListModel model(BirthRegister());
    model.reload(set, Filter());
    ASSERT_EQ(model.rowCount(), 370);
    EXPECT_EQ(model.crtAt(369), expected.back());
    EXPECT_EQ(model.pagesFetched(), 1) << "the last acts are shown from the last page alone";
    // An act of the last pages is found there; one at the top, through the whole list.
    EXPECT_EQ(model.rowOf(expected[200]), 200);
    EXPECT_EQ(model.rowOf(expected[3]), 3);
    EXPECT_EQ(model.rowOf(7), std::nullopt);
    std::vector<qint64> shown;
    for (int row = 0; row < model.rowCount(); ++row) shown.push_back(model.crtAt(row));
    EXPECT_EQ(shown, expected);
}

}  // namespace
