// The births' communications: the list of a period over both table sets with its
// computed columns, and the range and order in which communications print.
#include "register_support.h"

#include "registers/births/birth_communications.h"

#include "core/services.h"

using namespace orvelin;
using namespace orvelin::registers;
using namespace orvelin::registers::births;
using registers_test::BirthAct;
using registers_test::RegisterFixture;

namespace {

class BirthCommunicationsTest : public RegisterFixture {
protected:
    static void store(qint64 crt, const ActRecord& r, const TableSet& set) { ActStore(BirthRegister(), set).insert(crt, r); }
    // An act born `daysBefore` days before its act date.
    static ActRecord act(qint64 number, const QDate& date, int daysBefore = 3) {
        ActRecord r = BirthAct(1, number, date);
        const QDate born = date.addDays(-daysBefore);
        r.set("CANUL", born.year()).set("CLUNA", born.month()).set("CZIUA", born.day());
        return r;
    }
};

TEST_F(BirthCommunicationsTest, APeriodAcrossNewYearListsBothSetsInDateLetterAndNumberOrder) {
    const int y = thisYear();
    const TableSet& current = BirthRegister().current;
    const TableSet& old = *BirthRegister().old;
    store(1, act(400, QDate(y - 1, 12, 20), 31).set("CSEX", "FEMININ").set("CNUME", "IONESCU").set("CPRENUME", "ANA")
                 .set("CMENTIUNE", "Declaratie de recunoastere nr. 4"),
          old);
    store(2, act(390, QDate(y - 1, 11, 30)), old);                             // before the period
    store(3, act(10, QDate(y, 1, 5), 30).set("CTARA", "ITALIA"), current);    // 30 days: in time
    store(4, act(9, QDate(y, 1, 5)).set("CMENTIUNE", "fara mentiuni"), current);
    store(5, act(2, QDate(y, 1, 10)).set("NRDET", "A"), current);
    store(6, act(3, QDate(y, 1, 10)), current);
    store(7, act(4, QDate(y, 1, 11)), current);                               // after the period
    // An archive act whose date was later changed into this year stays in the archive.
    store(8, act(401, QDate(y, 1, 2)), old);

    const CommunicationList list = BirthCommunications({QDate(y - 1, 12, 15), QDate(y, 1, 10)}, y);
    struct Expected {
        qint64 crt;
        const char* nr;
        const char* nameSex;
        const char* dupa15;
        const char* recun;
        bool old;
    };
    // Within a day: no letter before a letter, then the numbers as numbers (9 before 10).
    const Expected expected[] = {
        {1, "400", "IONESCU ANA F", "X", "X", true}, {8, "401", "POPESCU ANDREI M", "-", "-", true},
        {4, "9", "POPESCU ANDREI M", "-", "-", false}, {3, "10", "POPESCU ANDREI M", "-", "-", false},
        {6, "3", "POPESCU ANDREI M", "-", "-", false}, {5, "2A", "POPESCU ANDREI M", "-", "-", false},
    };
    ASSERT_EQ(list.rows.size(), std::size(expected));
    for (std::size_t i = 0; i < list.rows.size(); ++i) {
        const CommunicationRow& r = list.rows[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.nr);
        EXPECT_EQ(r.nrcrt, int(i) + 1);
        EXPECT_EQ(r.crt, e.crt);
        EXPECT_EQ(r.nr, e.nr);
        EXPECT_EQ(r.numeP + " " + r.sex, e.nameSex);
        EXPECT_EQ(r.dupa15, e.dupa15);
        EXPECT_EQ(r.recun, e.recun);
        EXPECT_EQ(r.suffix(), e.old ? "Old" : "");
    }
    EXPECT_EQ(list.rows[3].ctara, "ITALIA");
    EXPECT_EQ(list.rows[5].litera, "A");
    EXPECT_EQ(list.rows[5].nrnr, 2);

    // A period that starts this year reads the current tables only.
    const CommunicationList thisYearOnly = BirthCommunications({QDate(y, 1, 1), QDate(y, 1, 10)}, y);
    ASSERT_EQ(thisYearOnly.rows.size(), 4u);
    for (const CommunicationRow& r : thisYearOnly.rows) EXPECT_FALSE(r.old) << r.nr.toStdString();
}

TEST(BirthCommunicationsRules, AnUnknownBirthDateIsNeverLateAndRecognitionIsFoundInAnyCase) {
    EXPECT_FALSE(RegisteredAfter30Days(QDate(2026, 3, 1), QDate()));
    EXPECT_TRUE(RecognitionDeclared("recunoastere"));
    EXPECT_FALSE(RecognitionDeclared("RECU N"));
}

TEST(BirthCommunicationsRules, ThePrintRangeMustLieInTheListAndSetsTheOrder) {
    const struct {
        int first, last;
        bool descending;
        std::optional<std::vector<int>> order;
    } cases[] = {
        {3, 5, true, std::vector<int>{5, 4, 3}},
        {1, 5, false, std::vector<int>{1, 2, 3, 4, 5}},
        {4, 4, true, std::vector<int>{4}},
        {0, 3, false, std::nullopt},  // an empty start
        {2, 0, false, std::nullopt},  // an empty end
        {4, 3, false, std::nullopt},  // the end before the start
        {6, 6, false, std::nullopt},  // beyond the list
        {2, 6, false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintSequence(5, c.first, c.last, c.descending), c.order) << c.first << ".." << c.last;
    EXPECT_EQ(PrintSequence(0, 1, 1, false), std::nullopt);  // an empty list prints nothing
}

}  // namespace
