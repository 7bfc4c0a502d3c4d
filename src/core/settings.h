// The two Orvelin.ini files: the shared one in the data folder (settings of the
// office, counters) and the machine-local one. Windows profile format in code page
// 1250; section and key names without regard to case; every call opens, reads or
// writes, and closes the file, so another workstation's change is seen at once.
#pragma once

#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

namespace orvelin {

// A settings file that cannot be written, a value the code page cannot hold, or a
// counter that is not a number. The message is ready to be shown to the clerk.
class IniError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One key of a batch write.
struct IniEntry {
    QString section, key, value;
};

// One ini file by path.
class IniFile {
public:
    explicit IniFile(QString path) : path_(std::move(path)) {}
    const QString& path() const { return path_; }

    // "" when the file, the section or the key is missing.
    QString read(const QString& section, const QString& key) const;
    // Writes through a new file renamed over the old one: a crash never leaves half a file.
    // Holds the file's lock (below) meanwhile, so a counter allocated at the same moment
    // by another workstation is not lost.
    // Refuses (IniError) a value with a line break or a character that code page 1250
    // lacks; the file is then left as it was.
    void write(const QString& section, const QString& key, const QString& value) const;
    // Writes every entry in one rewrite of the file, under the same lock: the file
    // then holds all of them or, when one is refused (IniError), none.
    void write(const std::vector<IniEntry>& entries) const;

    // Reads the value and stores change(value) in one step, while holding the file's
    // lock (the file "<name>.lock" beside it) so that no other process, on this or
    // another workstation, writes between the two. Returns the value read. When
    // change throws, nothing is written and the exception passes on. change must not
    // write the same file (the lock would keep it waiting).
    QString update(const QString& section, const QString& key,
                   const std::function<QString(const QString&)>& change) const;

private:
    QString path_;
};

// The shared file's path, for a reading and writing under its lock (IniFile::update).
QString SharedIniPath();

QString ReadIni(const QString& section, const QString& key);                        // shared file
void WriteIni(const QString& section, const QString& key, const QString& value);
void WriteIni(const std::vector<IniEntry>& entries);                                // all or none
QString ReadLocalIni(const QString& section, const QString& key);                   // local file
void WriteLocalIni(const QString& section, const QString& key, const QString& value);

// Counters of section INDEX in the shared file ("1" when missing or empty).
// NextIndex returns the current value and stores the next, holding a lock on the
// shared file so two workstations never receive the same value. A value that is
// not an integer throws and stays unchanged.
QString NextIndex(const QString& key);
QString PeekIndex(const QString& key);
void SetIndex(const QString& key, const QString& value);
// Raises the counter to `atLeast` unless it already holds as much, reading and
// writing under the file's lock, so a counter is never lowered under an identifier
// another workstation has just taken. A stored value that is not an integer is
// replaced only when `replaceNonNumber`; otherwise it stays for NextIndex to refuse.
void RaiseIndex(const QString& key, qlonglong atLeast, bool replaceNonNumber);

// The maker's support telephone number, told to the clerk when an upgrade of the
// tables fails (SETARI/SUPORT); "" when it is not set.
QString SupportTelephone();

// Yes/no keys hold "DA" or "NU".
inline bool isDa(const QString& v) { return v == QLatin1String("DA"); }

}  // namespace orvelin
