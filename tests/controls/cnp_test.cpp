// The personal numeric code: validity, the date of birth and the sex it encodes.
// The valid codes were worked out by hand with the weights 279146358279.
#include "core/cnp.h"

#include <gtest/gtest.h>

namespace {

using namespace orvelin;

// One row of the table: the code, the flag passed to Corect, the expected result, and the reason
// printed when the row fails.
struct CorectCase {
    const char* code;
    bool acceptGol;
    bool valid;
    const char* why;
};

TEST(Cnp, Corect) {
    // First digits 1, 2 and 5 to 9 are accepted with a right control digit, while 0, 3 and 4 are
    // refused even then. 5 and 6 date in the 2000s; 1, 2 and 9 date in the 1900s, so 29 February
    // fails for them in 1900. Only an empty code depends on the flag.
    const CorectCase cases[] = {
        {"1800101221144", true, true, "S 1, 01.01.1980"},
        {"2850315401110", true, true, "S 2, 15.03.1985, control 0"},
        {"5040229123114", true, true, "S 5, 29.02.2004"},
        {"6121231401116", true, true, "S 6, 31.12.2012"},
        {"7790704409117", true, true, "S 7, 04.07.1979"},
        {"8660520128111", true, true, "S 8, remainder 10 gives 1"},
        {"9950817123451", true, true, "S 9, 17.08.1995, remainder 10 gives 1"},
        {"5000229123453", true, true, "S 5: 29.02.2000 is a date"},
        {"1800101221031", true, true, "remainder 10 ends in 1"},
        {"1800101221030", true, false, "remainder 10 ending in 0"},
        {"1800101221145", true, false, "wrong control digit"},
        {"1800101221144", false, true, "AcceptGol concerns only the empty code"},
        {"0001012211449", true, false, "S 0 with a right control digit"},
        {"3800101221113", true, false, "S 3 with a right control digit"},
        {"4800101221115", true, false, "S 4 with a right control digit"},
        {"1900229123453", true, false, "S 1: 29.02.1900 is no date"},
        {"9000229031118", true, false, "S 9 is of the 1900s: 29.02.1900"},
        {"1800230123458", true, false, "30 February"},
        {"1800431221141", true, false, "31 April"},
        {"1801301221142", true, false, "month 13"},
        {"1800011221146", true, false, "month 00"},
        {"1800100221141", true, false, "day 00"},
        {"180010122114", true, false, "12 digits"},
        {"18001012211440", true, false, "14 digits"},
        {"18001012211a4", true, false, "a letter"},
        {" 800101221144", true, false, "a blank"},
        {"", true, true, "empty, AcceptGol"},
        {"", false, false, "empty, no AcceptGol"},
    };
    // The code and its reason are streamed into the failure message, so a failing row names
    // itself.
    for (const auto& c : cases)
        EXPECT_EQ(cnp::Corect(QString::fromLatin1(c.code), c.acceptGol), c.valid) << c.code << ": " << c.why;
}

TEST(Cnp, CifraControl) {
    // The first twelve digits of the valid code 1800101221144 give its last digit, 4.
    EXPECT_EQ(cnp::CifraControl("180010122114"), 4);
    EXPECT_EQ(cnp::CifraControl("200022940104"), 1);  // remainder 10
    // Fewer than twelve characters, or a non-digit among them, gives -1.
    EXPECT_EQ(cnp::CifraControl("18001012211"), -1);
    EXPECT_EQ(cnp::CifraControl("1800101x2114"), -1);
}

TEST(Cnp, NascutLa) {
    const struct {
        const char* code;
        QDate date;
    } cases[] = {
        {"1800101221144", QDate(1980, 1, 1)},
        {"5040229123114", QDate(2004, 2, 29)},
        {"6121231", QDate(2012, 12, 31)},         // seven characters are enough
        {"3800101221113", QDate(1980, 1, 1)},     // an invalid S still decodes, as 1900s
        {"1800230123458", QDate(1900, 1, 1)},     // 30 February
        {"9000229031118", QDate(1900, 1, 1)},     // 29.02.1900
        {"1801301", QDate(1900, 1, 1)},           // month 13
        {"18a0101221144", cnp::DataZero()},       // not a number
        {"180010", cnp::DataZero()},              // six characters
        {"", cnp::DataZero()},
    };
    for (const auto& c : cases) EXPECT_EQ(cnp::NascutLa(QString::fromLatin1(c.code)), c.date) << c.code;
    // Pins DataZero to a fixed date, so the not-a-code rows above compare to a known value.
    EXPECT_EQ(cnp::DataZero(), QDate(1899, 12, 30));
}

TEST(Cnp, Sex) {
    const struct {
        const char* code;
        const char* sex;
        const char* item;
    } cases[] = {
        {"", "masculin", ""},           {"1800101221144", "masculin", "MASCULIN"},
        {"2", "feminin", "FEMININ"},    {"3", "feminin", ""},
        {"4", "feminin", ""},           {"5", "masculin", "MASCULIN"},
        {"6", "feminin", "FEMININ"},    {"7", "masculin", "MASCULIN"},
        {"8", "feminin", "FEMININ"},    {"9", "masculin", "MASCULIN"},
        {"x", "feminin", ""},
    };
    for (const auto& c : cases) {
        // In these cases: masculin for "" and 1, 5, 7, 9, feminin otherwise, the letter included;
        // SexItem is empty for "", 3, 4 and "x".
        EXPECT_EQ(cnp::GetSex(QString::fromLatin1(c.code)), QLatin1String(c.sex)) << c.code;
        EXPECT_EQ(cnp::SexItem(QString::fromLatin1(c.code)), QLatin1String(c.item)) << c.code;
    }
}

}  // namespace
