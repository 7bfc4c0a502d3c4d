// The program's users: the table PS.dbf (UTZ, the name in capitals; PSD, the stored
// password), sign-in, and the user part of the administration window. There are no
// rights: every signed-in user can use every function. ADMIN exists from the moment
// the table is made and cannot be deleted.
//
// A password is never stored as typed: PSD holds 32 characters, the base64 form of
// an 8-byte random salt followed by a 16-byte Argon2id hash of the password (slow on
// purpose, so a copied table does not give the passwords away). An empty password
// stays an empty PSD. Names and passwords are compared in capitals, as the sign-in
// and password fields type them.
#pragma once

#include <QString>

namespace orvelin {

inline const QString kAdminUser = QStringLiteral("ADMIN");

// Texts shown by the windows.
inline const QString kUnknownUserText = QStringLiteral("Utilizator inexistent!");
inline const QString kWrongPasswordText = QStringLiteral("Parola incorecta!");
inline const QString kEmptyUserNameText = QStringLiteral("Nu ati scris nimic!");
inline const QString kUserExistsText = QStringLiteral("Utilizatorul exista deja!");
inline const QString kAdminUndeletableText = QStringLiteral("Nu puteti sterge utilizatorul ADMIN!");
inline const QString kFirstSignInTitle = QStringLiteral("Autentificare");
// "Utilizatorul initial este ADMIN si / Parola este <password>. / Le puteti schimba ..."
QString FirstSignInText(const QString& initialPassword);

// A data folder this workstation may only read: signing in is allowed (searching,
// viewing and printing need no writing), and the clerk is told at once, before a
// first save fails. The text names the folder (or its tables), the cause and what
// to do; "" when the workstation can write the folder, its tables and its settings.
inline const QString kReadOnlyDataTitle = QStringLiteral("Date doar pentru citire");
QString ReadOnlyDataText(const QString& dataDir);

// The password given to ADMIN and to every user added later: the shared setting
// SETARI/PAROLAINITIALA, "123" when it is not set.
QString InitialPassword();

// A typed user name as it is stored: cleaned (CleanText) and in capitals.
QString UserName(const QString& typed);

// Creates PS.dbf with ADMIN and the initial password when the table does not exist
// yet; returns whether it did (the sign-in then tells the clerk ADMIN's password).
bool EnsureUserTable();

enum class SignInResult { Ok, UnknownUser, WrongPassword };

// Checks a name and a password against PS.dbf (a missing table knows no user).
SignInResult SignIn(const QString& name, const QString& password);

// The sign-in button: makes PS.dbf when missing (then `tableCreated` is true and the
// clerk is in as ADMIN), otherwise checks the name and password. Writes the debug log.
struct SignInOutcome {
    bool tableCreated = false;
    SignInResult result = SignInResult::UnknownUser;
};
SignInOutcome StartSignIn(const QString& name, const QString& password);

bool UserExists(const QString& name);

enum class AddUserResult { Added, EmptyName, Exists };
// Adds a user with the initial password; `name` is cleaned and put in capitals first.
AddUserResult AddUser(const QString& name);

enum class DeleteUserResult { Deleted, AdminUndeletable };
DeleteUserResult DeleteUser(const QString& name);

// What a change of password asks for, from the two password fields.
enum class PasswordChange {
    Mismatch,  // the two differ: "Nu ati scris parola noua la fel in cele doua casute !"
    Clear,     // both empty: ask "Doriti sa va dezactivati parola?" first
    Set,       // store the new password
};
PasswordChange CheckPasswordChange(const QString& newPassword, const QString& again);

// Stores the password of the user; false when there is no such user.
bool SetPassword(const QString& name, const QString& password);

// The stored form of a password ("" for ""), and the check of a typed password
// against a stored form (compared in constant time).
QString HashPassword(const QString& password);
bool PasswordMatches(const QString& stored, const QString& typed);

}  // namespace orvelin
