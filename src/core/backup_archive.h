// The bytes of a backup archive (".orv"): its entry names, the parallel zlib
// compression that writes its entries, the list of control at its end
// ("Date\Orvelin.manifest") and the reading that checks a whole archive. Used
// by backup.cpp only; the save and the restore both go through scanArchive, so
// a save reads its new archive back exactly as a restore would.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

struct evp_md_ctx_st;  // OpenSSL's digest state

namespace orvelin::archive {

// "Date\" before every file name.
extern const QString kFolderPrefix;
// The list of control's file name; no data file of this name is ever saved or restored.
extern const QString kManifestName;
// Entry names longer than this are refused (no data folder holds one).
constexpr qint32 kMaxNameLength = 1024;

// The file name an entry names, when it is a plain file of the data folder:
// "Date\" and a name without further folders, drive or parent references.
std::optional<QString> plainFileName(const QString& entryName);

// What two entry names must not share: a restore refuses an archive in which
// two names give the same key (the office's disks do not tell letter cases
// apart, and code page 1250 writes Ș and Ş alike).
QString nameKey(const QString& fileName);

// The entry name's bytes for a file name: "Date\" + the name in code page 1250.
// Empty when the code page cannot hold the name.
QByteArray entryName(const QString& fileName);

// The name a restore gives the file of an entry (the bytes decoded again).
QString decodedName(const QByteArray& entryName);

using Digest = std::array<unsigned char, 32>;

// SHA-256 over a stream of bytes (OpenSSL's).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&& other) noexcept;
    Sha256& operator=(Sha256&& other) noexcept;
    void add(const char* data, qint64 size);
    Digest finish();

private:
    ::evp_md_ctx_st* ctx_ = nullptr;
};

// One line of the list of control.
struct ManifestLine {
    QByteArray name;  // the entry name's bytes
    qint64 size = 0;
    Digest sha256{};
};
QByteArray buildManifest(const std::vector<ManifestLine>& lines);
// Empty optional when the text is not a list of control.
std::optional<std::vector<ManifestLine>> parseManifest(const QByteArray& text);

// Writes an archive's entries: each entry's name, size and zlib stream. Large
// files are compressed in blocks on every core, each block primed with the 32 KB
// before it as its dictionary, and the blocks joined into the one standard zlib
// stream (level 9) that every reader expects, their checksums combined with
// adler32_combine. The archive's bytes reach `write` in order.
class EntryWriter {
public:
    struct Source {
        QByteArray name;  // entry name bytes
        int fd = -1;      // the file, read with pread
        qint64 size = 0;  // this many of its bytes
    };
    // write: false when the bytes cannot be written. entryDone(i, sha256): entry i is written.
    EntryWriter(std::function<bool(const char*, qint64)> write, std::function<void(int, const Digest&)> entryDone);

    // False when a write failed. Throws std::runtime_error naming the source
    // when one cannot be read.
    bool writeInt32(qint32 v);
    bool writeEntries(const std::vector<Source>& sources);
    bool writeEntry(const QByteArray& name, const QByteArray& content);  // a small entry from memory

private:
    std::function<bool(const char*, qint64)> write_;
    std::function<void(int, const Digest&)> entryDone_;
};

// One entry as a check of the archive found it.
struct ScannedEntry {
    QString name;  // file name, without "Date\"
    qint64 size = 0;
};

// What a whole archive turned out to hold.
struct ArchiveScan {
    std::vector<ScannedEntry> entries;  // the data entries in order (the list of control left out)
    bool manifest = false;              // it ended with a list of control, which agreed with it
};

// A fault of the archive; detail() says what, in the restore's words.
class ArchiveDamaged : public std::runtime_error {
public:
    explicit ArchiveDamaged(const QString& detail) : std::runtime_error(detail.toStdString()), detail_(detail) {}
    const QString& detail() const { return detail_; }

private:
    QString detail_;
};

// Where the bytes of one data entry go; write() and finish() throw when they cannot.
struct EntrySink {
    std::function<void(const char* data, qint64 size)> write;
    std::function<void()> finish;
};

// Reads a whole archive, checking it as a restore must: the number of entries,
// each name (a plain file of the data folder, no two alike), each size and
// zlib stream (exactly that many bytes, checksum sound), nothing after the last
// entry, and a list of control, when there is one, agreeing with every entry
// before it. `open(name, size)` gives each data entry's sink (empty: read through
// and dropped); `progress(done, total)` as in backup.h. Throws ArchiveDamaged.
ArchiveScan scanArchive(QFile& file, const std::function<EntrySink(const QString& name, qint64 size)>& open,
                        const std::function<void(int, int)>& progress);

}  // namespace orvelin::archive
