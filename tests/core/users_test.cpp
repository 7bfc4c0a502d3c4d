// Users of the program: the table made on first sign-in with ADMIN, the sign-in
// outcomes, passwords kept only as salted hashes, and the administration's rules.
#include "core/settings.h"
#include "core/users.h"
#include "core/services.h"
#include "core/workspace.h"

#include "dbase/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace orvelin;

namespace {

// Each test starts from a fresh temporary workspace with no PS table; the database is closed after
// every test.
class UsersTest : public ::testing::Test {
protected:
    void SetUp() override { setupWorkspace(orvelin::fromPath(tmp_.path())); }
    void TearDown() override { closeDatabase(); }

    // Reads the stored password form for one user, with the name bound as a parameter.
    static QString storedFor(const char* user) {
        return TextOf(db().scalar("SELECT PSD FROM PS WHERE UTZ = ?1", {std::string(user)}));
    }

    testing_support::TempDir tmp_;
};

TEST_F(UsersTest, FirstSignInMakesTheTableWithAdminAndTheInitialPassword) {
    // Before the table exists, a sign-in is reported as an unknown user and does not fail.
    EXPECT_EQ(SignIn("ADMIN", "123"), SignInResult::UnknownUser);  // no table yet

    // Even with an empty name and password, this first sign-in creates the table and reports Ok;
    // EnsureUserTable afterwards returns false because the table is already there.
    const SignInOutcome first = StartSignIn("", "");
    EXPECT_TRUE(first.tableCreated);
    EXPECT_EQ(first.result, SignInResult::Ok);
    EXPECT_TRUE(QFile::exists(dataPath("PS.dbf")));
    EXPECT_FALSE(EnsureUserTable());

    const dbase::Rows rows = db().select("SELECT UTZ, PSD FROM PS");
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(TextOf(rows.rows[0][0]), kAdminUser);
    const QString psd = TextOf(rows.rows[0][1]);
    // The stored form is 32 characters and does not contain the password text.
    EXPECT_EQ(psd.size(), 32);
    EXPECT_FALSE(psd.contains("123"));

    const SignInOutcome again = StartSignIn("ADMIN", "124");
    EXPECT_FALSE(again.tableCreated);
    EXPECT_EQ(again.result, SignInResult::WrongPassword);
    // The first-sign-in message must state the initial password.
    EXPECT_TRUE(FirstSignInText(InitialPassword()).contains("Parola este 123."));
}

TEST_F(UsersTest, InitialPasswordComesFromTheSharedSettings) {
    // The initial password is written to the settings before the table exists, and applies to
    // ADMIN and to users added later.
    WriteIni("SETARI", "PAROLAINITIALA", "456");
    ASSERT_TRUE(EnsureUserTable());
    EXPECT_EQ(SignIn("ADMIN", "456"), SignInResult::Ok);
    EXPECT_EQ(SignIn("ADMIN", "123"), SignInResult::WrongPassword);
    EXPECT_EQ(AddUser("ion"), AddUserResult::Added);
    EXPECT_EQ(SignIn("ION", "456"), SignInResult::Ok);
}

TEST_F(UsersTest, SignInOutcomes) {
    ASSERT_TRUE(EnsureUserTable());
    ASSERT_EQ(AddUser("maria"), AddUserResult::Added);
    ASSERT_TRUE(SetPassword("MARIA", "SECRET"));
    ASSERT_EQ(AddUser("ana"), AddUserResult::Added);
    ASSERT_TRUE(SetPassword("ANA", ""));
    const struct {
        const char *name, *password;
        SignInResult expected;
    } cases[] = {
        {"ADMIN", "123", SignInResult::Ok},
        {"admin", "123", SignInResult::Ok},  // the field types capitals
        {"  ADMIN ", "123", SignInResult::Ok},
        {"ADMIN", "", SignInResult::WrongPassword},
        {"ADMIN", "1234", SignInResult::WrongPassword},
        {"MARIA", "SECRET", SignInResult::Ok},
        {"MARIA", "123", SignInResult::WrongPassword},
        {"ANA", "", SignInResult::Ok},  // a password set to empty
        {"ANA", "123", SignInResult::WrongPassword},
        {"ION", "123", SignInResult::UnknownUser},
        {"", "", SignInResult::UnknownUser},
        {"ADMIN\" OR \"1\"=\"1", "123", SignInResult::UnknownUser},
    };
    // Names are matched ignoring case and surrounding blanks; a name containing quotes is just an
    // unknown name.
    for (const auto& c : cases) EXPECT_EQ(SignIn(c.name, c.password), c.expected) << c.name << " / " << c.password;
}

TEST_F(UsersTest, PasswordsAreStoredSaltedAndNeverInTheClear) {
    ASSERT_TRUE(EnsureUserTable());
    ASSERT_EQ(AddUser("ION"), AddUserResult::Added);
    const QString admin = storedFor("ADMIN"), ion = storedFor("ION");
    EXPECT_EQ(ion.size(), 32);
    // Both users hold the same initial password, yet their stored forms differ.
    EXPECT_NE(admin, ion) << "the same initial password gives different stored forms";
    EXPECT_TRUE(PasswordMatches(ion, "123"));

    ASSERT_TRUE(SetPassword("ION", "PAROLA"));
    EXPECT_FALSE(storedFor("ION").contains("PAROLA"));
    EXPECT_EQ(SignIn("ION", "PAROLA"), SignInResult::Ok);
    ASSERT_TRUE(SetPassword("ION", ""));
    // An empty password is stored as an empty string, and setting a password for an unknown user
    // returns false.
    EXPECT_EQ(storedFor("ION"), "");
    EXPECT_FALSE(SetPassword("NIMENI", "X"));

    // A stored form of another kind never matches, and is not an error.
    for (const char* foreign : {"}K#x", "ABC", "123", "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"})
        EXPECT_FALSE(PasswordMatches(foreign, foreign)) << foreign;
}

// Duplicate names are detected after trimming and ignoring case, and a blank name is refused. The
// test expects a name typed with a double quote to be found afterwards under a single quote.
TEST_F(UsersTest, AddAndDeleteUsers) {
    ASSERT_TRUE(EnsureUserTable());
    const struct {
        const char* name;
        AddUserResult expected;
    } adds[] = {
        {"ion", AddUserResult::Added},
        {" ION ", AddUserResult::Exists},
        {"admin", AddUserResult::Exists},
        {"   ", AddUserResult::EmptyName},
        {"D\"ALMA", AddUserResult::Added},
    };
    for (const auto& a : adds) EXPECT_EQ(AddUser(a.name), a.expected) << a.name;
    EXPECT_TRUE(UserExists("D'ALMA"));

    // ADMIN cannot be deleted, whatever case it is typed in.
    EXPECT_EQ(DeleteUser("admin"), DeleteUserResult::AdminUndeletable);
    EXPECT_EQ(DeleteUser("ADMIN"), DeleteUserResult::AdminUndeletable);
    EXPECT_TRUE(UserExists("ADMIN"));
    EXPECT_EQ(DeleteUser("ION"), DeleteUserResult::Deleted);
    EXPECT_FALSE(UserExists("ION"));
    // ADMIN and D'ALMA remain.
    EXPECT_EQ(IntOf(db().scalar("SELECT COUNT(*) FROM PS")), 2);
}

// Differing entries are a mismatch, two empty entries clear the password, and two equal non-empty
// entries set it.
TEST(UsersRules, PasswordChangeRequests) {
    EXPECT_EQ(CheckPasswordChange("ABC", "ABD"), PasswordChange::Mismatch);
    EXPECT_EQ(CheckPasswordChange("ABC", ""), PasswordChange::Mismatch);
    EXPECT_EQ(CheckPasswordChange("", ""), PasswordChange::Clear);
    EXPECT_EQ(CheckPasswordChange("ABC", "ABC"), PasswordChange::Set);
}

}  // namespace
