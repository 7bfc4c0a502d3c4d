/*
 * Manages the users in PS.dbf and their passwords: a password is put in capitals, hashed with
 * libsodium's Argon2id over a fresh random salt, and stored as base64 text, and a sign-in reads
 * the user's PSD through storedPassword and recomputes the hash in PasswordMatches. StartSignIn
 * first makes the table through EnsureUserTable when it is missing, which inserts ADMIN with the
 * initial password from the settings; otherwise it falls back to SignIn. Adding, deleting and
 * changing a password run plain SQL on PS through the shared db(), keyed by the cleaned,
 * capitalised name from UserName. ReadOnlyDataText separately words why this workstation cannot
 * write the data folder or its files.
 */
#include "core/users.h"

#include "core/services.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/tables.h"
#include "core/workspace.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

#include <algorithm>

#include <sodium.h>

#include <cstring>
#include <optional>
#include <stdexcept>

namespace orvelin {
namespace {

const QString kDefaultInitialPassword = QStringLiteral("123");

// The hash's parameters are part of the stored form: every workstation sharing a
// PS.dbf must use the same ones, so they are fixed here rather than taken from the
// library's current defaults. 64 MiB and two passes keep a sign-in near a tenth of
// a second.
constexpr unsigned long long kOpsLimit = 2;
// Changing any of these values makes every PSD already stored stop matching, since PasswordMatches
// recomputes with them.
constexpr size_t kMemLimit = size_t(64) << 20;
constexpr size_t kSaltBytes = 8;
constexpr size_t kHashBytes = 16;
// 8 salt bytes plus 16 hash bytes make 24 bytes, and base64 writes each 3 bytes as 4 characters:
// 24 * 4 / 3 = 32, with no padding.
static_assert((kSaltBytes + kHashBytes) * 4 / 3 == 32, "the stored form must fill PSD's 32 characters");
// The library takes a 16-byte salt: the 8 random bytes followed by this tag.
constexpr char kSaltTag[8] = {'O', 'r', 'v', 'e', 'l', 'i', 'n', '1'};
// crypto_pwhash needs exactly crypto_pwhash_SALTBYTES of salt; only the first 8 are random and
// stored in PSD.
static_assert(kSaltBytes + sizeof kSaltTag == crypto_pwhash_SALTBYTES);

void initSodium() {
    // sodium_init runs once per process; a failure is remembered, and every later call throws
    // again.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("Biblioteca de criptare nu a putut fi pornita.");
}

// Normalised password bytes, wiped when they go.
struct Secret {
    // Putting the text in capitals here makes "abc" and "ABC" the same password, both when hashing
    // and when checking.
    explicit Secret(const QString& password) : bytes(password.toUpper().toUtf8()) {}
    ~Secret() { sodium_memzero(bytes.data(), size_t(bytes.size())); }
    QByteArray bytes;
};

// Writes kHashBytes bytes to out; the same password and salt8 give the same bytes each time, which
// is what PasswordMatches relies on.
void derive(const Secret& pw, const unsigned char* salt8, unsigned char* out) {
    unsigned char salt[crypto_pwhash_SALTBYTES];
    std::memcpy(salt, salt8, kSaltBytes);
    std::memcpy(salt + kSaltBytes, kSaltTag, sizeof kSaltTag);
    // Any failure of the hash is reported to the clerk as a lack of memory.
    if (crypto_pwhash(out, kHashBytes, pw.bytes.constData(), size_t(pw.bytes.size()), salt, kOpsLimit, kMemLimit,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("Memorie insuficienta pentru verificarea parolei.");
}

QString usersPath() { return dataPath(QStringLiteral("PS.dbf")); }

// The stored PSD of the user, or nothing when the user is unknown.
std::optional<QString> storedPassword(const QString& name) {
    // Names are stored already capitalised, so the caller must pass UserName's form, as SignIn
    // does.
    const dbase::Rows rows = db().select("SELECT PSD FROM PS WHERE UTZ = ?1 LIMIT 1", {TextValue(name)});
    if (rows.rows.empty()) return std::nullopt;
    return TextOf(rows.rows.front()[0]);
}

}  // namespace

QString ReadOnlyDataText(const QString& dataDir) {
    QString why = FolderWriteReason(dataDir);
    if (why.isEmpty()) {
        // The folder takes new files; its tables and settings must take changes too.
        QStringList locked;
        // Only the errno of the first unwritable file is kept; its reason stands for all of them
        // in the message.
        int error = 0;
        // (Name filters ignore the case of letters: NASTERE.DBF is a table too.)
        const QFileInfoList files = QDir(dataDir).entryInfoList({QStringLiteral("*.dbf"), QStringLiteral("Orvelin.ini")},
                                                                QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& f : files) {
            // access checks write permission for this process without opening the file, so no
            // table is touched.
            if (::access(QFile::encodeName(f.absoluteFilePath()).constData(), W_OK) == 0) continue;
            if (locked.isEmpty()) error = errno;
            locked << f.fileName();
        }
        if (locked.isEmpty()) return {};
        // At most five names are listed: with seven locked files the text shows five and adds " si
        // inca 2".
        const qsizetype shown = std::min<qsizetype>(locked.size(), 5);
        QString names = locked.mid(0, shown).join(QStringLiteral(", "));
        if (locked.size() > shown) names += QStringLiteral(" si inca %1").arg(locked.size() - shown);
        why = (locked.size() == 1 ? "fisierul " + names + " nu poate fi scris: "
                                  : "fisierele " + names + " nu pot fi scrise: ") +
              FileFailureReason(FileAction::Write, dataDir + "/" + locked.first(), error);
    }
    // why is not empty here: either FolderWriteReason gave a text or the locked branch built one.
    why[0] = why[0].toUpper();
    return "Directorul de date " + dataDir + " poate fi doar citit de pe aceasta statie.\r" + why +
           QStringLiteral("\rPuteti cauta, vedea si lista actele, dar nu puteti adauga, modifica sau sterge nimic "
                          "pana atunci.");
}

QString FirstSignInText(const QString& initialPassword) {
    return QStringLiteral("Utilizatorul initial este ADMIN si\rParola este ") + initialPassword +
           QStringLiteral(".\rLe puteti schimba sau adauga utilizatori de la Administrare!");
}

QString InitialPassword() {
    // Spaces around the setting are dropped, and a blank setting falls back to "123".
    const QString v = ReadIni(QStringLiteral("SETARI"), QStringLiteral("PAROLAINITIALA")).trimmed();
    return v.isEmpty() ? kDefaultInitialPassword : v;
}

QString UserName(const QString& typed) { return CleanText(typed).toUpper(); }

QString HashPassword(const QString& password) {
    if (password.isEmpty()) return QString();
    initSodium();
    const Secret pw(password);
    unsigned char stored[kSaltBytes + kHashBytes];
    // Each call draws a new salt, so the same password hashed twice gives different stored texts;
    // only PasswordMatches can compare them.
    randombytes_buf(stored, kSaltBytes);
    derive(pw, stored, stored + kSaltBytes);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(stored), sizeof stored).toBase64());
}

bool PasswordMatches(const QString& stored, const QString& typed) {
    // An empty PSD means no password: it matches only an empty typed password, and a non-empty PSD
    // never matches an empty one.
    if (stored.isEmpty() || typed.isEmpty()) return stored.isEmpty() && typed.isEmpty();
    const auto decoded =
        QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Anything that is not valid base64 of exactly 24 bytes, such as a PSD written by hand, is
    // refused rather than compared.
    if (!decoded || decoded.decoded.size() != qsizetype(kSaltBytes + kHashBytes)) return false;  // not our form
    initSodium();
    const Secret pw(typed);
    const auto* raw = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    unsigned char fresh[kHashBytes];
    derive(pw, raw, fresh);
    // sodium_memcmp takes the same time whichever byte differs, and the fresh hash is wiped before
    // returning.
    const bool same = sodium_memcmp(fresh, raw + kSaltBytes, kHashBytes) == 0;
    sodium_memzero(fresh, sizeof fresh);
    return same;
}

bool EnsureUserTable() {
    if (QFileInfo::exists(usersPath())) return false;
    // Another workstation may make it at the same moment: only the maker adds ADMIN.
    if (!CreateUserTable(toPath(usersPath()))) return false;
    // ADMIN's hash is made from the initial password as it is now; changing the setting later
    // leaves ADMIN's password as it was.
    db().exec("INSERT INTO PS (UTZ, PSD) VALUES (?1, ?2)",
              {TextValue(kAdminUser), TextValue(HashPassword(InitialPassword()))});
    return true;
}

SignInResult SignIn(const QString& name, const QString& password) {
    if (!QFileInfo::exists(usersPath())) return SignInResult::UnknownUser;
    const auto stored = storedPassword(UserName(name));
    if (!stored) return SignInResult::UnknownUser;
    return PasswordMatches(*stored, password) ? SignInResult::Ok : SignInResult::WrongPassword;
}

SignInOutcome StartSignIn(const QString& name, const QString& password) {
    WriteLog(QStringLiteral("Verific PS.dbf"));
    SignInOutcome out;
    if (!QFileInfo::exists(usersPath())) {
        WriteLog(QStringLiteral("Nu exista. Il creez."));
        WriteLog(QStringLiteral("Adaug utilizatorul ADMIN."));
        // When the table was just made, the clerk is in without any check of the typed name or
        // password; when another workstation made it first, EnsureUserTable returns false and the
        // normal check below runs.
        out.tableCreated = EnsureUserTable();
        if (out.tableCreated) {
            WriteLog(QStringLiteral("   > Ok."));
            out.result = SignInResult::Ok;
            return out;
        }
    }
    WriteLog(QStringLiteral("Caut in PS.dbf > UTZ si PSD."));
    out.result = SignIn(name, password);
    WriteLog(QStringLiteral("   > Deschis PS.dbf Ok."));
    // A missing table and an unknown name both give UnknownUser, so both write this same line.
    if (out.result == SignInResult::UnknownUser) WriteLog(QStringLiteral("   > Este gol! Ies."));
    if (out.result == SignInResult::Ok) WriteLog(QStringLiteral("   > Am terminat cu parola."));
    return out;
}

bool UserExists(const QString& name) {
    return IntOf(db().scalar("SELECT COUNT(*) FROM PS WHERE UTZ = ?1", {TextValue(UserName(name))})) > 0;
}

AddUserResult AddUser(const QString& name) {
    const QString user = UserName(name);
    if (user.isEmpty()) return AddUserResult::EmptyName;
    if (UserExists(user)) return AddUserResult::Exists;
    // Every new user starts with the current initial password, hashed with its own salt.
    db().exec("INSERT INTO PS (UTZ, PSD) VALUES (?1, ?2)", {TextValue(user), TextValue(HashPassword(InitialPassword()))});
    return AddUserResult::Added;
}

DeleteUserResult DeleteUser(const QString& name) {
    const QString user = UserName(name);
    // The name is compared after UserName, so a typed "admin" is refused as well.
    if (user == kAdminUser) return DeleteUserResult::AdminUndeletable;
    // Deleting an unknown name changes no row and still reports Deleted.
    db().exec("DELETE FROM PS WHERE UTZ = ?1", {TextValue(user)});
    return DeleteUserResult::Deleted;
}

PasswordChange CheckPasswordChange(const QString& newPassword, const QString& again) {
    if (newPassword != again) return PasswordChange::Mismatch;
    // Two equal empty fields ask for the password to be removed; SetPassword with "" then stores
    // an empty PSD.
    return newPassword.isEmpty() ? PasswordChange::Clear : PasswordChange::Set;
}

bool SetPassword(const QString& name, const QString& password) {
    // The count of changed rows tells whether the user existed; an empty password is stored as an
    // empty PSD, not hashed.
    return db().exec("UPDATE PS SET PSD = ?1 WHERE UTZ = ?2", {TextValue(HashPassword(password)), TextValue(UserName(name))}) >
           0;
}

}  // namespace orvelin
