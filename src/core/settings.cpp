/*
 * Reads and rewrites the program's Windows-style ini files in code page 1250. Every call loads the
 * whole file as a list of lines and looks up the section header and the key without regard to
 * case. A write changes or inserts one line, then saves the whole list through a QSaveFile.
 * Writes, and the read-change-write of update, run inside an IniLock on a "<ini>.lock" file beside
 * the ini. Names and values are checked before anything is saved, so a refused write leaves the
 * file as it was. The INDEX counters are built on update, and the shared and local paths are taken
 * from the workspace at each call.
 */
#include "core/settings.h"

#include "core/services.h"
#include "core/workspace.h"
#include "dbase/cp1250.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>
#include <thread>

namespace orvelin {
namespace {

// Section that holds the identifier counters used by NextIndex, PeekIndex, SetIndex and
// RaiseIndex.
const QLatin1String kIndexSection("INDEX");

// How long a writer waits for another workstation to finish with the file. A holder
// keeps it only for one read and one write, a few milliseconds.
constexpr auto kLockWait = std::chrono::seconds(20);

// Names match without regard to case, so "Constante" finds [CONSTANTE].
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The section a line opens; nothing when the line opens none.
std::optional<QString> sectionOf(const QString& line) {
    const QString t = TrimBlanks(line);
    if (!t.startsWith(u'[')) return std::nullopt;
    // A header with no "]" still opens a section, and the rest of the line is taken as its name:
    // "[INDEX" gives "INDEX".
    qsizetype end = t.indexOf(u']');
    if (end < 0) end = t.size();
    // Blanks inside the brackets are dropped: "[ INDEX ]" gives "INDEX".
    return TrimBlanks(t.mid(1, end - 1));
}

// The key of a "key=value" line; nothing for blank, comment and other lines.
std::optional<QString> keyOf(const QString& line, QString* value = nullptr) {
    const QString t = TrimBlanks(line);
    // A line starting with ";" is a comment and one starting with "[" is a header; neither holds a
    // key, even when it contains "=".
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'[')) return std::nullopt;
    // The split is at the first "=", so a value may itself hold "=": "A=b=c" gives key "A" and
    // value "b=c".
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0) return std::nullopt;
    if (value) *value = TrimBlanks(t.mid(eq + 1));
    return TrimBlanks(t.left(eq));
}

// Names a character the code page lacks by its code point, with at least four hex digits: code
// point 0x3A9 gives "U+03A9".
QString describe(char32_t c) {
    return QStringLiteral("\"%1\" (U+%2)")
        .arg(QString::fromUcs4(&c, 1), QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
}

const QString kIniWhat = QStringLiteral("fisierul de setari");

// The file's lines as text; an absent file has none. An existing file that cannot be
// read is an error when `mustRead` (a write would otherwise replace it with one key).
QStringList loadLines(const QString& path, bool mustRead) {
    QFile f(path);
    // An absent file reads as empty even when mustRead is set, so a first write creates it.
    if (!f.exists()) return {};
    if (!f.open(QIODevice::ReadOnly)) {
        if (!mustRead) return {};
        throw IniError(FileFailure(FileAction::Read, f, kIniWhat).toStdString());
    }
    const QByteArray bytes = f.readAll();
    // For a plain read, an error after opening is ignored and whatever bytes came are used.
    if (f.error() != QFileDevice::NoError && mustRead)
        throw IniError(FileFailure(FileAction::Read, f, kIniWhat).toStdString());
    const QString text = QString::fromStdString(dbase::fromCp1250(std::string_view(bytes.constData(), size_t(bytes.size()))));
    // Windows line ends "a\r\nb\r\n" split into "a\r", "b\r" and ""; the trailing empty piece is
    // dropped and each "\r" chopped, which gives "a" and "b". A file whose last line has no line
    // end keeps that line.
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // the file's final line end
    for (QString& l : lines)
        if (l.endsWith(u'\r')) l.chop(1);
    return lines;
}

// Index of the line holding the key in the section, or -1; `sectionLine` receives the
// section's header line (-1 when the section is missing) and `lastLine` the section's
// last line that is not blank.
qsizetype findKey(const QStringList& lines, const QString& section, const QString& key, qsizetype* sectionLine = nullptr,
                  qsizetype* lastLine = nullptr, QString* value = nullptr) {
    // Only the first header with the section's name counts; a second header of the same name
    // further down is never searched.
    qsizetype header = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto s = sectionOf(lines[i]);
        if (s && sameName(*s, section)) {
            header = i;
            break;
        }
    }
    if (sectionLine) *sectionLine = header;
    if (header < 0) return -1;
    qsizetype last = header;
    // The scan stops at the next header, so a key of the same name in a later section is not
    // found.
    for (qsizetype i = header + 1; i < lines.size() && !sectionOf(lines[i]); ++i) {
        // Blank lines do not move the section's end, so an inserted key goes before the blank
        // lines that separate this section from the next one.
        if (!TrimBlanks(lines[i]).isEmpty()) last = i;
        QString v;
        const auto k = keyOf(lines[i], &v);
        if (k && sameName(*k, key)) {
            if (value) *value = v;
            return i;
        }
    }
    // lastLine is filled only when the key is missing, the one case in which setValue uses it.
    if (lastLine) *lastLine = last;
    return -1;
}

// A blank name, a "]" or line break in a section name, or "=", "[", ";" or a line break in a key
// would change how the file parses on its next read, so such names throw IniError.
void checkNames(const QString& section, const QString& key) {
    auto bad = [](const QString& s, QStringView forbidden) {
        if (TrimBlanks(s).isEmpty()) return true;
        for (QChar c : forbidden)
            if (s.contains(c)) return true;
        return false;
    };
    if (bad(section, u"]\r\n") || bad(key, u"=[;\r\n"))
        throw IniError(QStringLiteral("Numele de setare [%1] %2 nu este permis.").arg(section, key).toStdString());
}

// Code page 1250 bytes of a value, or IniError naming the first character it lacks.
std::string encodeText(const QString& text, const QString& section, const QString& key) {
    // toCp1250 takes UTF-8 and reports in `bad` the first character it cannot map. checkValue
    // discards the bytes, and saveLines converts them again.
    std::string out;
    char32_t bad = 0;
    if (!dbase::toCp1250(text.toStdString(), out, bad))
        throw IniError(QStringLiteral("Valoarea setarii [%1] %2 contine caracterul %3, care nu poate fi scris in "
                                      "fisierul de setari.")
                           .arg(section, key, describe(bad))
                           .toStdString());
    return out;
}

void checkValue(const QString& section, const QString& key, const QString& value) {
    // A line break would split the value across lines, and the part after it would be read back as
    // a separate line.
    if (value.contains(u'\r') || value.contains(u'\n'))
        throw IniError(QStringLiteral("Valoarea setarii [%1] %2 nu poate avea mai multe randuri.")
                           .arg(section, key)
                           .toStdString());
    encodeText(value, section, key);
}

void setValue(QStringList& lines, const QString& section, const QString& key, const QString& value) {
    qsizetype header = -1, last = -1;
    const qsizetype at = findKey(lines, section, key, &header, &last);
    // There are three cases. The key exists, and its line is rewritten in place. The section
    // exists, and a new line goes after its last non-blank line. Otherwise the section is appended
    // at the end, after one blank line unless the file already ends with one.
    if (at >= 0) {
        // The dereference holds because findKey returns only a line that keyOf accepted; the
        // rewritten line has no blanks around "=".
        lines[at] = *keyOf(lines[at]) + u'=' + value;  // the key keeps the spelling it has in the file
    } else if (header >= 0) {
        lines.insert(last + 1, key + u'=' + value);
    } else {
        if (!lines.isEmpty() && !TrimBlanks(lines.last()).isEmpty()) lines.append(QString());
        lines.append(u'[' + section + u']');
        lines.append(key + u'=' + value);
    }
}

// Replaces the file with the lines, through a new file renamed over the old one.
void saveLines(const QString& path, const QStringList& lines) {
    // The whole file is encoded before the save file is opened, so a character that cannot be
    // written throws while the old file is still untouched.
    std::string bytes;
    for (const QString& l : lines) {
        std::string enc;
        char32_t bad = 0;
        if (!dbase::toCp1250(l.toStdString(), enc, bad))
            throw IniError(QStringLiteral("Fisierul de setari %1 contine caracterul %2, care nu poate fi scris.")
                               .arg(path, describe(bad))
                               .toStdString());
        bytes += enc;
        // Every line, the last included, ends with "\r\n".
        bytes += "\r\n";
    }
    QSaveFile out(path);
    auto fail = [&] {
        // The failure text is built before cancelWriting, which could change the file's error and
        // errno.
        const QString why = FileFailure(FileAction::Write, out, kIniWhat);
        out.cancelWriting();
        throw IniError(why.toStdString());
    };
    if (!out.open(QIODevice::WriteOnly)) fail();
    if (out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) fail();
    // Only commit puts the new file in place of the old one; until then the old file stays intact.
    if (!out.commit()) {
        throw IniError(FileFailure(FileAction::Write, out, kIniWhat).toStdString());
    }
}

// An exclusive lock on "<ini>.lock", held from construction to destruction. The lock
// belongs to this open file (not to the process), so it also keeps out a second
// writer inside this process, and the system drops it when a holder dies.
class IniLock {
public:
    // The lock file is created when missing and is never removed here; only the lock on it is
    // taken and released.
    explicit IniLock(const QString& iniPath) {
        const QString lockPath = iniPath + QStringLiteral(".lock");
        const QByteArray native = QFile::encodeName(lockPath);
        fd_ = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) throw error(lockPath, errno);
        // Zero start and length from SEEK_SET lock the whole file, whatever its size.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
        const int cmd = F_OFD_SETLK;
#else
        const int cmd = F_SETLK;
#endif
        // The pause doubles from 0.5 ms up to a 10 ms cap (0.5, 1, 2, 4, 8, 10, 10 ...) until
        // kLockWait has passed. A busy lock or an interrupted call is retried; any other error
        // throws at once.
        const auto deadline = std::chrono::steady_clock::now() + kLockWait;
        auto pause = std::chrono::microseconds(500);
        while (::fcntl(fd_, cmd, &fl) != 0) {
            const int e = errno;
            if (e != EACCES && e != EAGAIN && e != EINTR) {
                ::close(fd_);
                throw error(lockPath, e);
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ::close(fd_);
                throw IniError(QStringLiteral("Fisierul de setari %1 este folosit de alt calculator. Incercati din nou.")
                                   .arg(iniPath)
                                   .toStdString());
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(10000));
        }
    }
    // Closing the descriptor releases the lock.
    ~IniLock() { ::close(fd_); }
    IniLock(const IniLock&) = delete;
    IniLock& operator=(const IniLock&) = delete;

private:
    static IniError error(const QString& lockPath, int e) {
        return IniError(FileFailure(FileAction::Create, lockPath, e).toStdString());
    }
    int fd_ = -1;
};

QString iniIn(const QString& folder) {
    // An empty folder throws IniError before any path is built, which happens when the workspace
    // folder has not been set.
    if (folder.isEmpty()) throw IniError("Folderul de date al programului nu a fost stabilit.");
    return FindDataFile(folder, QStringLiteral("Orvelin.ini"));
}
// The workspace is read at each call, so these paths follow a later change of its folders.
QString sharedPath() { return iniIn(workspace().dataDir); }
QString localPath() { return iniIn(workspace().localDataDir); }

}  // namespace

QString IniFile::read(const QString& section, const QString& key) const {
    QString value;
    // A read passes mustRead false and takes no lock, so an unreadable file gives "" just like a
    // missing one.
    if (findKey(loadLines(path_, false), section, key, nullptr, nullptr, &value) < 0) return QString();
    return value;
}

void IniFile::write(const QString& section, const QString& key, const QString& value) const {
    update(section, key, [&value](const QString&) { return value; });
}

// Every entry is checked before the lock is taken, so one refused value means nothing is written.
// An empty batch neither locks nor creates the file. A later entry for the same key overrides an
// earlier one, because setValue finds the line again.
void IniFile::write(const std::vector<IniEntry>& entries) const {
    for (const IniEntry& e : entries) {
        checkNames(e.section, e.key);
        checkValue(e.section, e.key, e.value);
    }
    if (entries.empty()) return;
    IniLock lock(path_);
    QStringList lines = loadLines(path_, true);
    for (const IniEntry& e : entries) setValue(lines, e.section, e.key, e.value);
    saveLines(path_, lines);
}

QString IniFile::update(const QString& section, const QString& key,
                        const std::function<QString(const QString&)>& change) const {
    // Names are checked before locking. change runs under the lock, between the read and the
    // write, and a missing key reaches it as "". Its result is checked only after it returns, and
    // any throw before saveLines leaves the file as it was.
    checkNames(section, key);
    IniLock lock(path_);
    QStringList lines = loadLines(path_, true);
    QString old;
    findKey(lines, section, key, nullptr, nullptr, &old);
    const QString value = change(old);
    checkValue(section, key, value);
    setValue(lines, section, key, value);
    saveLines(path_, lines);
    return old;
}

QString SharedIniPath() { return sharedPath(); }
QString ReadIni(const QString& section, const QString& key) { return IniFile(sharedPath()).read(section, key); }
void WriteIni(const QString& section, const QString& key, const QString& value) {
    IniFile(sharedPath()).write(section, key, value);
}
void WriteIni(const std::vector<IniEntry>& entries) { IniFile(sharedPath()).write(entries); }
QString ReadLocalIni(const QString& section, const QString& key) { return IniFile(localPath()).read(section, key); }
void WriteLocalIni(const QString& section, const QString& key, const QString& value) {
    IniFile(localPath()).write(section, key, value);
}

namespace {
// A counter's value as a number; "" counts as 1.
qlonglong counterValue(const QString& key, const QString& text) {
    // A missing or empty counter counts as 1, the first identifier ever given.
    if (text.isEmpty()) return 1;
    bool ok = false;
    // Decimal only: text such as "12a" or "0x10" is refused with IniError.
    const qlonglong n = text.toLongLong(&ok, 10);
    if (!ok)
        throw IniError(QStringLiteral("Contorul %1 din fisierul de setari are valoarea \"%2\", care nu este un numar "
                                      "intreg. Identificatorul nu poate fi alocat.")
                           .arg(key, text)
                           .toStdString());
    return n;
}
}  // namespace

QString NextIndex(const QString& key) {
    qlonglong current = 0;
    // current is set inside the lambda, so it is the value read under the lock. With "41" stored,
    // the call returns "41" and leaves "42"; with nothing stored, it returns "1" and leaves "2".
    IniFile(sharedPath()).update(kIndexSection, key, [&](const QString& old) {
        current = counterValue(key, old);
        // Refusing the largest value keeps current + 1 from overflowing.
        if (current == LLONG_MAX)
            throw IniError(QStringLiteral("Contorul %1 din fisierul de setari a ajuns la valoarea maxima.")
                               .arg(key)
                               .toStdString());
        return QString::number(current + 1);
    });
    return QString::number(current);
}

QString PeekIndex(const QString& key) {
    // A look without the lock and without any change; a missing counter gives "1", the value
    // NextIndex would hand out.
    const QString v = ReadIni(kIndexSection, key);
    return v.isEmpty() ? QStringLiteral("1") : v;
}

// Stores the text as given, with no number check and no comparison with the stored value.
void SetIndex(const QString& key, const QString& value) { WriteIni(kIndexSection, key, value); }

void RaiseIndex(const QString& key, qlonglong atLeast, bool replaceNonNumber) {
    // With "7" stored and atLeast 10 it stores "10"; with "12" it writes "12" back. An empty value
    // counts as 1. A value such as "x" is written back unchanged, or replaced by atLeast when
    // replaceNonNumber is set.
    IniFile(sharedPath()).update(kIndexSection, key, [&](const QString& old) {
        qlonglong current = 0;
        try {
            current = counterValue(key, old);
        } catch (const IniError&) {
            return replaceNonNumber ? QString::number(atLeast) : old;
        }
        return QString::number(std::max(current, atLeast));
    });
}

// Reads section SETARI, key SUPORT of the shared file.
QString SupportTelephone() { return ReadIni(QStringLiteral("SETARI"), QStringLiteral("SUPORT")).trimmed(); }

}  // namespace orvelin
