#include "core/backup.h"

#include "dbase/cp1250.h"
#include "dbase/dbase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orvelin {
namespace {

namespace fs = std::filesystem;

constexpr qint64 kChunk = 256 * 1024;
constexpr qint32 kMaxNameLength = 1024;  // far above any name a data folder holds
const QString kFolderPrefix = QStringLiteral("Date\\");

// Files the engine keeps beside a table while it works on it: a rollback
// journal, a rewrite in progress, a transaction's journal, an index it can
// rebuild. None of them is data; a journal put back beside a restored table
// would even roll it back to another day's state.


// The restore's own items in the data folder all begin with this.
const QString kOwnPrefix = QStringLiteral(".orvelin-");
const QString kLockName = QStringLiteral(".orvelin-restaurare.lock");
const QString kMarkerName = QStringLiteral(".orvelin-restaurare.marker");
const QString kStagingPrefix = QStringLiteral(".orvelin-restaurare-");
const QString kAsidePrefix = QStringLiteral(".orvelin-vechi-");

std::function<void(int)>& stepHook() {
    static std::function<void(int)> hook;
    return hook;
}

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The same bytes QFile uses for the name, so renames meet the files it wrote.
fs::path fsPath(const QString& s) { return fs::path(QFile::encodeName(s).toStdString()); }

void appendInt32(QByteArray& out, qint32 v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((u >> shift) & 0xFF));
}

qint32 int32At(const char* p) {
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(p[i]);
    return static_cast<qint32>(u);
}

// ---------------------------------------------------------------- saving

// One data file compressed, or why it could not be.
struct Packed {
    QByteArray stream;
    qint64 size = 0;
    QString error;
    bool ready = false;
};

bool isTable(const QString& path) { return path.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive); }

// Copies the first `size` bytes of one descriptor into another, at disk speed.
bool copyBytes(int from, int to, qint64 size) {
    off_t in = 0, out = 0;
    while (in < size) {
        const ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<size_t>(size - in), 0);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return false;  // the file is shorter than it was a moment ago
        // No copy_file_range between these two (another file system, an old kernel).
        std::vector<char> buf(kChunk);
        while (in < size) {
            const ssize_t got = ::pread(from, buf.data(), std::min<qint64>(kChunk, size - in), in);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            for (ssize_t done = 0; done < got;) {
                const ssize_t w = ::pwrite(to, buf.data() + done, static_cast<size_t>(got - done), out + done);
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) return false;
                done += w;
            }
            in += got;
            out += got;
        }
    }
    return true;
}

// Tables above this size are copied aside under their lock and compressed from
// the copy: level 9 runs several times slower than a disk copy, and the other
// workstations' writes wait for as long as the lock is held.
constexpr qint64 kCopyAsideAbove = 4 * 1024 * 1024;

Packed compressFile(const QString& path) {
    Packed p;
    // A table is read under its shared lock: a workstation appending to it
    // finishes first, and none starts until the copy is done.
    std::unique_ptr<dbase::SharedTable> lock;
    QTemporaryFile aside(QDir::tempPath() + "/orvelin-copie-XXXXXX");
    QFile direct;
    QFile* source = &direct;
    if (isTable(path)) {
        try {
            lock = std::make_unique<dbase::SharedTable>(fsPath(path));
        } catch (const dbase::Error& e) {
            p.error = QString::fromStdString(e.what());
            return p;
        }
        struct stat st{};
        if (::fstat(lock->fd(), &st) != 0) {
            p.error = "Nu pot citi fisierul " + path + ": " + errnoText();
            return p;
        }
        if (st.st_size > kCopyAsideAbove) {
            if (!aside.open() || !copyBytes(lock->fd(), static_cast<int>(aside.handle()), st.st_size) ||
                !aside.seek(0)) {
                p.error = "Nu pot copia tabela " + path + " in " + aside.fileName() + ": " + errnoText();
                return p;
            }
            lock.reset();
            source = &aside;
        } else if (!direct.open(lock->fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
            p.error = "Nu pot citi fisierul " + path + ": " + direct.errorString();
            return p;
        }
    } else {
        direct.setFileName(path);
        if (!direct.open(QIODevice::ReadOnly)) {
            p.error = "Nu pot citi fisierul " + path + ": " + direct.errorString();
            return p;
        }
    }
    QFile& file = *source;
    z_stream z{};
    if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) {
        p.error = QStringLiteral("Nu pot porni compresia.");
        return p;
    }
    std::vector<char> in(kChunk);
    std::vector<char> out(kChunk);
    int flush = Z_NO_FLUSH;
    try {
        do {
            const qint64 got = file.read(in.data(), kChunk);
            if (got < 0) {
                p.error = "Nu pot citi fisierul " + path + ": " + file.errorString();
                break;
            }
            p.size += got;
            if (p.size > INT32_MAX) {
                p.error = "Fisierul " + path + " este prea mare pentru o salvare.";
                break;
            }
            flush = got == 0 || file.atEnd() ? Z_FINISH : Z_NO_FLUSH;
            z.next_in = reinterpret_cast<Bytef*>(in.data());
            z.avail_in = static_cast<uInt>(got);
            do {
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = static_cast<uInt>(out.size());
                deflate(&z, flush);
                p.stream.append(out.data(), static_cast<qsizetype>(out.size() - z.avail_out));
            } while (z.avail_out == 0);
        } while (flush != Z_FINISH);
    } catch (const std::exception&) {
        p.error = "Nu ajunge memoria pentru fisierul " + path + ".";
    }
    deflateEnd(&z);
    if (!p.error.isEmpty()) p.stream.clear();
    return p;
}

// Compresses the files on every core while the caller writes them out in their
// order. Workers stay at most kAhead entries in front of the writer, so the
// compressed data held in memory stays small.
class ParallelPacker {
public:
    explicit ParallelPacker(const QStringList& files) : files_(files), results_(files.size()) {
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        const int count = std::min<int>(static_cast<int>(cores), static_cast<int>(files.size()));
        for (int i = 0; i < count; ++i) workers_.emplace_back([this] { work(); });
    }
    ~ParallelPacker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : workers_) t.join();
    }

    // Waits for entry `i` (taken in order 0, 1, ...) and hands it over.
    Packed take(int i) {
        Packed p;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return results_[i].ready; });
            p = std::move(results_[i]);
            taken_ = i + 1;
        }
        changed_.notify_all();
        return p;
    }

private:
    static constexpr int kAhead = 8;

    void work() {
        for (;;) {
            int i;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || next_ >= files_.size() || next_ - taken_ < kAhead; });
                if (stop_ || next_ >= files_.size()) return;
                i = next_++;
            }
            Packed p = compressFile(files_[i]);
            p.ready = true;
            {
                std::lock_guard lock(mutex_);
                results_[i] = std::move(p);
            }
            changed_.notify_all();
        }
    }

    const QStringList& files_;
    std::vector<Packed> results_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int next_ = 0, taken_ = 0;
    bool stop_ = false;
};

// ---------------------------------------------------------------- restoring

// Reads an archive front to back through one buffer, so that a zlib stream can
// hand back the bytes it did not use.
class ArchiveReader {
public:
    explicit ArchiveReader(QFile& file) : file_(file) {}

    bool readExact(char* dst, qint64 n) {
        while (n > 0) {
            if (pos_ == buf_.size() && !fill()) return false;
            const qint64 take = std::min<qint64>(n, buf_.size() - pos_);
            std::copy_n(buf_.constData() + pos_, take, dst);
            pos_ += take;
            dst += take;
            n -= take;
        }
        return true;
    }

    bool readInt32(qint32& v) {
        char b[4];
        if (!readExact(b, 4)) return false;
        v = int32At(b);
        return true;
    }

    bool atEnd() { return pos_ == buf_.size() && !fill(); }

    enum class Stream { Ok, Truncated, Damaged, Short, Long, WriteFailed };

    // Inflates one zlib stream, handing its bytes to `sink` (which returns false
    // when it cannot keep them), and leaves the reader right after the stream.
    // The stream must inflate to exactly `size` bytes: one that gives more or
    // fewer belongs to a damaged archive.
    Stream inflateInto(const std::function<bool(const char*, qint64)>& sink, qint64 size) {
        z_stream z{};
        if (inflateInit(&z) != Z_OK) return Stream::Damaged;
        std::vector<char> chunk(kChunk);
        qint64 produced = 0;
        int ret = Z_OK;
        Stream result = Stream::Ok;
        while (ret != Z_STREAM_END) {
            if (pos_ == buf_.size() && !fill()) {
                result = Stream::Truncated;
                break;
            }
            z.next_in = reinterpret_cast<Bytef*>(buf_.data() + pos_);
            z.avail_in = static_cast<uInt>(buf_.size() - pos_);
            do {
                z.next_out = reinterpret_cast<Bytef*>(chunk.data());
                z.avail_out = static_cast<uInt>(chunk.size());
                ret = inflate(&z, Z_NO_FLUSH);
                if (ret == Z_NEED_DICT || ret == Z_DATA_ERROR || ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR) {
                    result = Stream::Damaged;
                    break;
                }
                const qint64 have = static_cast<qint64>(chunk.size() - z.avail_out);
                produced += have;
                if (produced > size) {  // stop at once: a hostile stream may be huge
                    result = Stream::Long;
                    break;
                }
                if (have > 0 && !sink(chunk.data(), have)) {
                    result = Stream::WriteFailed;
                    break;
                }
            } while (z.avail_out == 0 && ret != Z_STREAM_END);
            pos_ = buf_.size() - z.avail_in;
            if (result != Stream::Ok) break;
        }
        inflateEnd(&z);
        if (result == Stream::Ok && produced < size) result = Stream::Short;
        return result;
    }

private:
    bool fill() {
        buf_.resize(kChunk);
        const qint64 got = file_.read(buf_.data(), kChunk);
        if (got < 0) throw BackupError("Nu pot citi salvarea " + file_.fileName() + ": " + file_.errorString());
        buf_.resize(got);
        pos_ = 0;
        return got > 0;
    }

    QFile& file_;
    QByteArray buf_;
    qsizetype pos_ = 0;
};

// The file name an entry names, when it is a plain file of the data folder:
// "Date\" and a name without further folders, drive or parent references.
std::optional<QString> plainFileName(const QString& entryName) {
    if (!entryName.startsWith(kFolderPrefix, Qt::CaseInsensitive)) return std::nullopt;
    const QString name = entryName.mid(kFolderPrefix.size());
    if (name.isEmpty() || name == "." || name == "..") return std::nullopt;
    for (const QChar c : name) {
        if (c == '\\' || c == '/' || c == ':' || c.unicode() < 0x20) return std::nullopt;
    }
    return name;
}

QString unchangedNote() { return QStringLiteral("\rDatele actuale au ramas neschimbate."); }

QByteArray nativeName(const QString& s) { return QFile::encodeName(s); }

bool exists(const QString& path) {
    struct stat st{};
    return ::lstat(nativeName(path).constData(), &st) == 0;
}

// Flushes a file, or a folder's list of names, to disk.
bool syncPath(const QString& path) {
    const int fd = ::open(nativeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void moveFile(const QString& from, const QString& to) {
    if (::rename(nativeName(from).constData(), nativeName(to).constData()) != 0)
        throw BackupError("Nu pot muta fisierul " + from + " in " + to + ": " + errnoText());
}

void removeFile(const QString& path) {
    if (::unlink(nativeName(path).constData()) != 0 && errno != ENOENT)
        throw BackupError("Nu pot sterge fisierul " + path + ": " + errnoText());
}

// The plain files of a data folder that a restore replaces: all but the restore's own.
QStringList folderFiles(const QString& dir) {
    QStringList names;
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& f : entries)
        if (!f.isDir() && !f.fileName().startsWith(kOwnPrefix)) names << f.fileName();
    return names;
}

// The lock file that keeps two restores of one folder apart, and a save away
// from a restore. Open-file-description locks belong to the process: a restore
// that is killed leaves no lock behind.
class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock() { release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock without waiting: exclusive for a restore, shared for a save
    // (which creates nothing: no lock file means no restore has begun). False
    // when another process holds it.
    bool take(const QString& dataDir, bool exclusive) {
        path_ = dataDir + "/" + kLockName;
        const QByteArray native = nativeName(path_);
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int fd = ::open(native.constData(), (exclusive ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (!exclusive && errno == ENOENT) return true;
                throw BackupError("Nu pot crea fisierul " + path_ + ": " + errnoText());
            }
            struct flock fl{};
            fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
            fl.l_whence = SEEK_SET;
            int r;
            do {
                r = ::fcntl(fd, F_OFD_SETLK, &fl);
            } while (r != 0 && errno == EINTR);
            if (r != 0) {
                ::close(fd);
                return false;
            }
            // A finished restore removes the file; a lock on a removed file keeps nobody apart.
            struct stat byPath{}, byFd{};
            if (::stat(native.constData(), &byPath) == 0 && ::fstat(fd, &byFd) == 0 && byPath.st_ino == byFd.st_ino &&
                byPath.st_dev == byFd.st_dev) {
                fd_ = fd;
                exclusive_ = exclusive;
                return true;
            }
            ::close(fd);
        }
        return false;
    }

    void release() {
        if (fd_ < 0) return;
        if (exclusive_) ::unlink(nativeName(path_).constData());
        ::close(fd_);
        fd_ = -1;
    }

private:
    QString path_;
    int fd_ = -1;
    bool exclusive_ = false;
};

// What the marker of a swap records. Its presence means the staged files are
// complete and on disk, so the swap can always be carried to its end.
struct Marker {
    QString staging;    // folder names inside the data folder
    QString aside;
    QStringList files;  // the staged files, under their names in the data folder
};

void writeMarker(const QString& dataDir, const Marker& m) {
    QByteArray text = "staging=" + m.staging.toUtf8() + "\n" + "aside=" + m.aside.toUtf8() + "\n";
    for (const QString& f : m.files) text += "file=" + f.toUtf8() + "\n";
    text += "end\n";
    const QString tmp = dataDir + "/" + kMarkerName + ".new";
    QFile out(tmp);
    const bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size() &&
                         out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    if (!written) {
        QFile::remove(tmp);
        throw BackupError("Nu pot scrie fisierul " + tmp + ": " + out.errorString() + unchangedNote());
    }
    moveFile(tmp, dataDir + "/" + kMarkerName);
    syncPath(dataDir);
}

std::optional<Marker> readMarker(const QString& dataDir) {
    QFile in(dataDir + "/" + kMarkerName);
    if (!in.exists()) return std::nullopt;
    if (!in.open(QIODevice::ReadOnly)) throw BackupError("Nu pot citi fisierul " + in.fileName() + ": " + in.errorString());
    Marker m;
    bool ended = false;
    for (const QByteArray& line : in.readAll().split('\n')) {
        const QString l = QString::fromUtf8(line);
        if (l.startsWith(QLatin1String("staging="))) m.staging = l.mid(8);
        else if (l.startsWith(QLatin1String("aside="))) m.aside = l.mid(6);
        else if (l.startsWith(QLatin1String("file="))) m.files << l.mid(5);
        else if (l == QLatin1String("end")) ended = true;
    }
    const auto plain = [](const QString& n) { return !n.contains('/') && n != "." && n != ".." && !n.isEmpty(); };
    bool sound = ended && m.staging.startsWith(kStagingPrefix) && m.aside.startsWith(kAsidePrefix) &&
                 plain(m.staging) && plain(m.aside);
    for (const QString& f : m.files) sound = sound && plain(f) && !f.startsWith(kOwnPrefix);
    if (!sound) throw BackupError("Fisierul " + in.fileName() + " al unei restaurari intrerupte este deteriorat.");
    return m;
}

// Puts the staged files in place and every other file of the folder aside. It
// takes up wherever an earlier run stopped: a file still in the staging folder
// has not been moved in, so a file of that name in the data folder is an old
// one. Throws, before moving anything, when a staged file is nowhere.
void completeSwap(const QString& dataDir, const Marker& m, const std::function<void()>& stepDone) {
    const QString staging = dataDir + "/" + m.staging, aside = dataDir + "/" + m.aside;
    for (const QString& f : m.files)
        if (!exists(staging + "/" + f) && !exists(dataDir + "/" + f))
            throw BackupError("Fisierul " + f + " al restaurarii lipseste.");
    if (!QDir().mkpath(aside)) throw BackupError("Nu pot crea directorul " + aside + ".");
    for (const QString& f : folderFiles(dataDir)) {
        if (m.files.contains(f) && !exists(staging + "/" + f)) continue;  // already in place
        moveFile(dataDir + "/" + f, aside + "/" + f);
        stepDone();
    }
    for (const QString& f : m.files) {
        if (!exists(staging + "/" + f)) continue;
        moveFile(staging + "/" + f, dataDir + "/" + f);
        stepDone();
    }
    syncPath(dataDir);
}

// Brings the old files back from aside. `stagedWentIn`: the swap was this
// process's own, so a staged file missing from staging is known to be in the
// data folder and goes back first. Otherwise (staged files lost) a new file
// whose name no old file had stays beside the old ones: a table too many, never
// one missing.
void undoSwap(const QString& dataDir, const Marker& m, bool stagedWentIn) {
    const QString staging = dataDir + "/" + m.staging, aside = dataDir + "/" + m.aside;
    if (stagedWentIn) {
        for (const QString& f : m.files)
            if (!exists(staging + "/" + f) && exists(dataDir + "/" + f)) moveFile(dataDir + "/" + f, staging + "/" + f);
    }
    for (const QString& f : folderFiles(aside)) moveFile(aside + "/" + f, dataDir + "/" + f);
    syncPath(dataDir);
}

bool isLeftover(const QFileInfo& f) {
    const QString n = f.fileName();
    if (f.isDir() && !f.isSymLink()) return n.startsWith(kStagingPrefix) || n.startsWith(kAsidePrefix);
    return n == kMarkerName + ".new";
}

bool hasInterruptedRestore(const QString& dataDir) {
    if (exists(dataDir + "/" + kMarkerName)) return true;
    const QFileInfoList entries =
        QDir(dataDir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(entries.begin(), entries.end(), isLeftover);
}

void removeLeftovers(const QString& dataDir) {
    const QFileInfoList entries =
        QDir(dataDir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& f : entries) {
        if (!isLeftover(f)) continue;
        if (f.isDir()) QDir(f.absoluteFilePath()).removeRecursively();
        else QFile::remove(f.absoluteFilePath());
    }
}

// With the folder's lock held: finishes or undoes a swap left by a killed
// restore, then clears staging folders that no marker names.
InterruptedRestore recoverLocked(const QString& dataDir) {
    InterruptedRestore outcome = InterruptedRestore::None;
    if (const std::optional<Marker> m = readMarker(dataDir)) {
        try {
            completeSwap(dataDir, *m, [] {});
            outcome = InterruptedRestore::Finished;
        } catch (const BackupError&) {
            undoSwap(dataDir, *m, false);
            outcome = InterruptedRestore::Undone;
        }
        removeFile(dataDir + "/" + kMarkerName);
        syncPath(dataDir);
    }
    removeLeftovers(dataDir);
    return outcome;
}

// Where a path really is: links resolved as far as the path exists, the rest
// (a folder not made yet, or typed in other letter cases) appended as written.
QString realPath(const QString& path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QString rest;
    QString at = clean;
    for (;;) {
        const QString real = QFileInfo(at).canonicalFilePath();
        if (!real.isEmpty()) return rest.isEmpty() ? real : QDir::cleanPath(real + "/" + rest);
        const qsizetype slash = at.lastIndexOf('/');
        if (slash < 0) return clean;
        rest = rest.isEmpty() ? at.mid(slash + 1) : at.mid(slash + 1) + "/" + rest;
        at = slash == 0 ? QStringLiteral("/") : at.left(slash);
    }
}

}  // namespace

bool IsScratchFile(const QString& fileName) {
    if (fileName.startsWith(kOwnPrefix)) return true;
    // The engine's journals, commit records and rewrite files, and the indexes it
    // derives from the tables (rebuilt from them after a restore).
    const std::filesystem::path path(fileName.toStdString());
    return dbase::isEngineScratchFile(path) || dbase::isIndexFile(path);
}

QString SkippedFilesNote(const QStringList& skipped) {
    if (skipped.isEmpty()) return {};
    return "Nu am salvat " + QString(skipped.size() == 1 ? "fisierul " : "fisierele ") + skipped.join(", ") +
           ": numele au litere pe care salvarea nu le poate scrie.\rRedenumiti-le si salvati din nou.";
}

QStringList CollectDataFiles(const QString& folder) {
    QStringList files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& f : entries) {
        if (f.size() > 0 && f.suffix().toUpper() != QLatin1String("EXE") && !IsScratchFile(f.fileName()))
            files << f.absoluteFilePath();
    }
    return files;
}

bool SameFolder(const QString& a, const QString& b) {
    const QString ca = QDir::cleanPath(QDir(a).absolutePath());
    const QString cb = QDir::cleanPath(QDir(b).absolutePath());
    if (ca.compare(cb, Qt::CaseInsensitive) == 0) return true;
    const QString ra = QFileInfo(ca).canonicalFilePath(), rb = QFileInfo(cb).canonicalFilePath();
    return !ra.isEmpty() && ra == rb;
}

bool FolderWithin(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty()) return false;
    const QString p = realPath(path), f = realPath(folder);
    if (p.compare(f, Qt::CaseInsensitive) == 0) return true;
    return p.startsWith(f.endsWith('/') ? f : f + "/", Qt::CaseInsensitive);
}

QString ArchivePlaceProblem(const QString& archiveFolder, const QString& dataDir, const QStringList& scratchFolders) {
    if (FolderWithin(archiveFolder, dataDir))
        return QStringLiteral("Nu puteti salva in directorul Data al programului!!\rIn alta parte nu gasiti un loc?!");
    for (const QString& scratch : scratchFolders) {
        if (FolderWithin(archiveFolder, scratch))
            return "Nu puteti salva in directorul " + scratch +
                   " al programului:\rel se goleste la iesirea din program!\rAlegeti alta cale.";
    }
    return {};
}

SaveResult SaveArchive(const QString& dataDir, const QString& archivePath, const BackupProgress& progress,
                       const QStringList& scratchFolders) {
    const QString problem = ArchivePlaceProblem(QFileInfo(archivePath).absolutePath(), dataDir, scratchFolders);
    if (!problem.isEmpty()) throw BackupError(problem);
    if (!QFileInfo(dataDir).isDir()) throw BackupError("Directorul " + dataDir + " nu exista.");
    const QString busy = "Directorul " + dataDir + " este restaurat chiar acum.\rSalvati dupa ce restaurarea se incheie.";
    if (FinishInterruptedRestore(dataDir) == InterruptedRestore::Busy) throw BackupError(busy);
    FolderLock lock;
    if (!lock.take(dataDir, false)) throw BackupError(busy);

    SaveResult result;
    result.archive = archivePath;
    QStringList files;
    std::vector<QByteArray> names;
    for (const QString& f : CollectDataFiles(dataDir)) {
        const QString fileName = QFileInfo(f).fileName();
        std::string bytes;
        char32_t bad = 0;
        if (!dbase::toCp1250((kFolderPrefix + fileName).toStdString(), bytes, bad)) {
            result.skipped << fileName;
            continue;
        }
        files << f;
        names.emplace_back(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    if (files.isEmpty()) {
        if (!result.skipped.isEmpty()) throw BackupError(SkippedFilesNote(result.skipped));
        throw BackupError("Directorul " + dataDir + " nu contine date de salvat.");
    }

    // The archive appears under its name only when it is whole; a failed save
    // leaves an earlier file of that name as it was.
    QSaveFile out(archivePath);
    if (!out.open(QIODevice::WriteOnly)) throw BackupError("Nu pot crea salvarea " + archivePath + ": " + out.errorString());
    auto writeFailed = [&] { return BackupError("Nu pot scrie salvarea " + archivePath + ": " + out.errorString()); };

    const int total = static_cast<int>(files.size());
    if (progress) progress(0, total);
    QByteArray head;
    appendInt32(head, total);
    if (out.write(head) != head.size()) throw writeFailed();

    ParallelPacker packer(files);
    for (int i = 0; i < total; ++i) {
        const Packed p = packer.take(i);
        if (!p.error.isEmpty()) throw BackupError(p.error);
        head.clear();
        appendInt32(head, static_cast<qint32>(names[i].size()));
        head.append(names[i]);
        appendInt32(head, static_cast<qint32>(p.size));
        if (out.write(head) != head.size() || out.write(p.stream) != p.stream.size()) throw writeFailed();
        if (progress) progress(i + 1, total);
    }
    if (!out.commit()) throw writeFailed();
    result.saved = total;
    return result;
}

int RestoreArchive(const QString& archivePath, const QString& dataDir, const BackupProgress& progress) {
    QFile file(archivePath);
    if (!QFileInfo(archivePath).isFile()) throw BackupError("Salvarea " + archivePath + " nu exista !");
    if (!QFileInfo(dataDir).isDir()) throw BackupError("Directorul " + dataDir + " nu exista.");
    // The folder's files all go aside, and the archive would go with them.
    if (FolderWithin(QFileInfo(archivePath).absolutePath(), dataDir))
        throw BackupError("Salvarea " + archivePath +
                          " se afla chiar in directorul datelor.\rMutati-o in alta parte si reluati restaurarea." +
                          unchangedNote());
    FolderLock lock;
    if (!lock.take(dataDir, true))
        throw BackupError("Directorul " + dataDir + " este salvat sau restaurat chiar acum de pe alta statie." + unchangedNote());
    recoverLocked(dataDir);

    if (!file.open(QIODevice::ReadOnly))
        throw BackupError("Nu pot citi salvarea " + archivePath + ": " + file.errorString() + unchangedNote());
    auto damaged = [&](const QString& detail) {
        return BackupError("Salvarea " + archivePath + " este deteriorata: " + detail + "." + unchangedNote());
    };

    // Everything is first inflated beside the data, on the same disk, so that
    // putting it in place is a matter of renames.
    QTemporaryDir staging(dataDir + "/" + kStagingPrefix + "XXXXXX");
    if (!staging.isValid())
        throw BackupError("Nu pot scrie in directorul " + dataDir + ": " + staging.errorString() + unchangedNote());

    ArchiveReader reader(file);
    qint32 total = 0;
    if (!reader.readInt32(total)) throw damaged(QStringLiteral("lipseste numarul de fisiere"));
    if (total <= 0) throw damaged(QStringLiteral("nu contine niciun fisier"));
    if (progress) progress(0, total);

    QStringList names;
    QStringList seen;  // in capitals: the office's disks do not tell letter cases apart
    for (qint32 i = 0; i < total; ++i) {
        const QString which = "fisierul nr. " + QString::number(i + 1);
        qint32 length = 0;
        if (!reader.readInt32(length)) throw damaged("se termina inainte de " + which);
        if (length <= 0 || length > kMaxNameLength) throw damaged("numele pentru " + which + " are o lungime gresita");
        QByteArray raw(length, '\0');
        if (!reader.readExact(raw.data(), length)) throw damaged("se termina in numele pentru " + which);
        const QString entryName = QString::fromStdString(dbase::fromCp1250(std::string_view(raw.constData(), raw.size())));
        const std::optional<QString> name = plainFileName(entryName);
        if (!name) throw damaged("numele \"" + entryName + "\" nu este al unui fisier din directorul Date");
        if (seen.contains(name->toUpper())) throw damaged("fisierul " + *name + " apare de doua ori");
        seen << name->toUpper();
        qint32 size = 0;
        if (!reader.readInt32(size)) throw damaged("se termina inainte de marimea fisierului " + *name);
        if (size < 0) throw damaged("marimea fisierului " + *name + " este gresita");

        // A scratch file of the engine is read through but not put back.
        const bool keep = !IsScratchFile(*name);
        QFile out(staging.path() + "/" + *name);
        if (keep && !out.open(QIODevice::WriteOnly))
            throw BackupError("Nu pot scrie fisierul " + *name + ": " + out.errorString() + unchangedNote());
        const auto sink = [&](const char* p, qint64 n) { return !keep || out.write(p, n) == n; };
        switch (reader.inflateInto(sink, size)) {
        case ArchiveReader::Stream::Ok: break;
        case ArchiveReader::Stream::Truncated: throw damaged("se termina in datele fisierului " + *name);
        case ArchiveReader::Stream::Damaged: throw damaged("datele fisierului " + *name + " sunt stricate");
        case ArchiveReader::Stream::Short: throw damaged("fisierul " + *name + " are mai putine date decat marimea lui");
        case ArchiveReader::Stream::Long: throw damaged("fisierul " + *name + " are mai multe date decat marimea lui");
        case ArchiveReader::Stream::WriteFailed:
            throw BackupError("Nu pot scrie fisierul " + *name + ": " + out.errorString() + unchangedNote());
        }
        if (keep) {
            // On disk before the swap: a crash after it must find every byte.
            if (!out.flush() || ::fsync(out.handle()) != 0)
                throw BackupError("Nu pot scrie fisierul " + *name + ": " + out.errorString() + unchangedNote());
            out.close();
            names << *name;
        }
        if (progress) progress(i + 1, total);
    }
    if (!reader.atEnd()) throw damaged(QStringLiteral("are date in plus dupa ultimul fisier"));
    file.close();
    if (names.isEmpty()) throw damaged(QStringLiteral("nu contine niciun fisier de date"));
    for (const QString& n : names) {
        if (!isTable(n)) continue;
        try {
            dbase::readFields(fsPath(staging.path() + "/" + n));
        } catch (const dbase::Error& e) {
            throw damaged("tabela " + n + " nu se poate deschide (" + QString::fromStdString(e.what()) + ")");
        }
    }
    if (!syncPath(staging.path()))
        throw BackupError("Nu pot scrie in directorul " + staging.path() + ": " + errnoText() + unchangedNote());

    // No workstation writes into a folder while it is being replaced.
    std::vector<std::unique_ptr<dbase::ExclusiveTable>> held;
    for (const QString& f : folderFiles(dataDir)) {
        if (!isTable(f)) continue;
        try {
            held.push_back(std::make_unique<dbase::ExclusiveTable>(fsPath(dataDir + "/" + f)));
        } catch (const dbase::Error& e) {
            throw BackupError(QString::fromStdString(e.what()) +
                              "\rInchideti programul pe celelalte statii si reluati restaurarea." + unchangedNote());
        }
    }

    QTemporaryDir aside(dataDir + "/" + kAsidePrefix + "XXXXXX");
    if (!aside.isValid())
        throw BackupError("Nu pot scrie in directorul " + dataDir + ": " + aside.errorString() + unchangedNote());
    const Marker marker{QFileInfo(staging.path()).fileName(), QFileInfo(aside.path()).fileName(), names};
    int step = 0;
    const auto stepDone = [&] {
        if (stepHook()) stepHook()(step);
        ++step;
    };
    stepDone();  // step 0: all staged, nothing moved
    writeMarker(dataDir, marker);
    // From here on the marker owns both folders: whatever happens, the next
    // start (or save, or restore) finishes the swap and removes them.
    staging.setAutoRemove(false);
    aside.setAutoRemove(false);
    stepDone();
    try {
        completeSwap(dataDir, marker, stepDone);
    } catch (const BackupError& e) {
        try {
            undoSwap(dataDir, marker, true);
            removeFile(dataDir + "/" + kMarkerName);
        } catch (const BackupError&) {
            throw RestoreInterrupted(e.message() +
                                     "\rRestaurarea s-a oprit la jumatate; la urmatoarea pornire programul o va incheia.");
        }
        syncPath(dataDir);
        removeLeftovers(dataDir);
        throw BackupError(e.message() + unchangedNote());
    }
    try {
        removeFile(dataDir + "/" + kMarkerName);
    } catch (const BackupError& e) {
        throw RestoreInterrupted(e.message() + "\rLa urmatoarea pornire programul va incheia restaurarea.");
    }
    syncPath(dataDir);
    stepDone();
    removeLeftovers(dataDir);
    return static_cast<int>(names.size());
}

InterruptedRestore FinishInterruptedRestore(const QString& dataDir) {
    if (!QFileInfo(dataDir).isDir() || !hasInterruptedRestore(dataDir)) return InterruptedRestore::None;
    FolderLock lock;
    if (!lock.take(dataDir, true)) return InterruptedRestore::Busy;
    return recoverLocked(dataDir);
}

void SetRestoreStepHook(std::function<void(int)> hook) { stepHook() = std::move(hook); }

void DeleteFolderFiles(const QString& folder) {
    QDir dir(folder);
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!f.isDir()) dir.remove(f.fileName());
    }
}

QString AutoSaveName(const QString& folder, const QDate& day) {
    const QString stem = QDir(folder).filePath(day.toString(QStringLiteral("dd.MM.yyyy")) + "_");
    for (int n = 0;; ++n) {
        const QString path = stem + QString::number(n) + ".orv";
        if (!QFileInfo::exists(path)) return path;
    }
}

SaveResult AutoSave(const QString& folder, const QString& dataDir, const BackupProgress& progress, const QDate& day,
                    const QStringList& scratchFolders) {
    return SaveArchive(dataDir, AutoSaveName(folder, day), progress, scratchFolders);
}

int runBackupCommand(int argc, const char* const* argv) {
    if (argc != 3) {
        std::fputs("usage: orvelin-admin backup DIR ARCHIVE | orvelin-admin restore ARCHIVE DIR\n", stderr);
        return 2;
    }
    const QString command = QString::fromLocal8Bit(argv[0]);
    const QString first = QString::fromLocal8Bit(argv[1]), second = QString::fromLocal8Bit(argv[2]);
    const auto say = [](const QString& text) {
        std::fprintf(stderr, "orvelin-admin: %s\n", qUtf8Printable(QString(text).replace('\r', ' ')));
    };
    try {
        if (command == QLatin1String("backup")) {
            const SaveResult saved = SaveArchive(first, second);
            for (const QString& name : saved.skipped)
                say("nu am salvat fisierul " + name + ": numele are litere pe care salvarea nu le poate scrie");
        } else if (command == QLatin1String("restore")) {
            RestoreArchive(first, second);
        } else {
            std::fputs("usage: orvelin-admin backup DIR ARCHIVE | orvelin-admin restore ARCHIVE DIR\n", stderr);
            return 2;
        }
    } catch (const BackupError& e) {
        say(e.message());
        return 1;
    }
    return 0;
}

}  // namespace orvelin
