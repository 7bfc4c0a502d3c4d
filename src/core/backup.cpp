#include "core/backup.h"

#include "dbase/cp1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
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

Packed compressFile(const QString& path) {
    Packed p;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        p.error = "Nu pot citi fisierul " + path + ": " + file.errorString();
        return p;
    }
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

    enum class Stream { Ok, Truncated, Damaged, Short, WriteFailed };

    // Inflates one zlib stream into `out`, keeping its first `size` bytes, and
    // leaves the reader right after the stream.
    Stream inflateInto(QFile& out, qint64 size) {
        z_stream z{};
        if (inflateInit(&z) != Z_OK) return Stream::Damaged;
        std::vector<char> chunk(kChunk);
        qint64 left = size;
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
                const qint64 keep = std::min(have, left);
                if (keep > 0 && out.write(chunk.data(), keep) != keep) {
                    result = Stream::WriteFailed;
                    break;
                }
                left -= keep;
                produced += have;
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

// Moves every file of `dataDir` aside, then the staged files in; on a failure
// puts everything back.
void replaceFolderFiles(const QString& dataDir, const QString& stagingDir, const QStringList& names) {
    QTemporaryDir aside(dataDir + "/.orvelin-vechi-XXXXXX");
    if (!aside.isValid())
        throw BackupError("Nu pot scrie in directorul " + dataDir + ": " + aside.errorString() + unchangedNote());

    QStringList movedOut, movedIn;
    std::error_code ec;
    auto rollBack = [&](const QString& why) {
        bool whole = true;
        std::error_code e;
        for (const QString& n : movedIn) {
            fs::remove(fsPath(dataDir + "/" + n), e);
            if (e) whole = false;
        }
        for (const QString& n : movedOut) {
            fs::rename(fsPath(aside.path() + "/" + n), fsPath(dataDir + "/" + n), e);
            if (e) whole = false;
        }
        if (whole) throw BackupError(why + unchangedNote());
        aside.setAutoRemove(false);
        throw BackupError(why + "\rFisierele anterioare se afla in " + aside.path() + ".");
    };

    const QFileInfoList current =
        QDir(dataDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& f : current) {
        if (f.isDir()) continue;
        fs::rename(fsPath(f.absoluteFilePath()), fsPath(aside.path() + "/" + f.fileName()), ec);
        if (ec) rollBack("Nu pot muta fisierul " + f.absoluteFilePath() + ": " + QString::fromStdString(ec.message()));
        movedOut << f.fileName();
    }
    for (const QString& n : names) {
        fs::rename(fsPath(stagingDir + "/" + n), fsPath(dataDir + "/" + n), ec);
        if (ec) rollBack("Nu pot pune la loc fisierul " + n + ": " + QString::fromStdString(ec.message()));
        movedIn << n;
    }
}

}  // namespace

QStringList CollectDataFiles(const QString& folder) {
    QStringList files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& f : entries) {
        if (f.size() > 0 && f.suffix().toUpper() != QLatin1String("EXE")) files << f.absoluteFilePath();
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

int SaveArchive(const QString& dataDir, const QString& archivePath, const BackupProgress& progress) {
    if (SameFolder(QFileInfo(archivePath).absolutePath(), dataDir))
        throw BackupError(QStringLiteral("Nu puteti salva in directorul Data al programului!!\rIn alta parte nu gasiti un loc?!"));
    if (!QFileInfo(dataDir).isDir()) throw BackupError("Directorul " + dataDir + " nu exista.");
    const QStringList files = CollectDataFiles(dataDir);
    if (files.isEmpty()) throw BackupError("Directorul " + dataDir + " nu contine date de salvat.");

    std::vector<QByteArray> names;
    for (const QString& f : files) {
        const QString name = kFolderPrefix + QFileInfo(f).fileName();
        std::string bytes;
        char32_t bad = 0;
        if (!dbase::toCp1250(name.toStdString(), bytes, bad)) {
            throw BackupError("Numele fisierului " + f + " are litere care nu pot fi scrise in salvare.");
        }
        names.emplace_back(bytes.data(), static_cast<qsizetype>(bytes.size()));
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
    return total;
}

int RestoreArchive(const QString& archivePath, const QString& dataDir, const BackupProgress& progress) {
    QFile file(archivePath);
    if (!QFileInfo(archivePath).isFile()) throw BackupError("Salvarea " + archivePath + " nu exista !");
    if (!QFileInfo(dataDir).isDir()) throw BackupError("Directorul " + dataDir + " nu exista.");
    // The folder's files all go aside, and the archive would go with them.
    if (SameFolder(QFileInfo(archivePath).absolutePath(), dataDir))
        throw BackupError("Salvarea " + archivePath +
                          " se afla chiar in directorul datelor.\rMutati-o in alta parte si reluati restaurarea." +
                          unchangedNote());
    if (!file.open(QIODevice::ReadOnly))
        throw BackupError("Nu pot citi salvarea " + archivePath + ": " + file.errorString() + unchangedNote());
    auto damaged = [&](const QString& detail) {
        return BackupError("Salvarea " + archivePath + " este deteriorata: " + detail + "." + unchangedNote());
    };

    // Everything is first inflated beside the data, on the same disk, so that
    // putting it in place is a matter of renames.
    QTemporaryDir staging(dataDir + "/.orvelin-restaurare-XXXXXX");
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

        QFile out(staging.path() + "/" + *name);
        if (!out.open(QIODevice::WriteOnly))
            throw BackupError("Nu pot scrie fisierul " + *name + ": " + out.errorString() + unchangedNote());
        switch (reader.inflateInto(out, size)) {
        case ArchiveReader::Stream::Ok: break;
        case ArchiveReader::Stream::Truncated: throw damaged("se termina in datele fisierului " + *name);
        case ArchiveReader::Stream::Damaged: throw damaged("datele fisierului " + *name + " sunt stricate");
        case ArchiveReader::Stream::Short: throw damaged("fisierul " + *name + " are mai putine date decat marimea lui");
        case ArchiveReader::Stream::WriteFailed:
            throw BackupError("Nu pot scrie fisierul " + *name + ": " + out.errorString() + unchangedNote());
        }
        if (!out.flush()) throw BackupError("Nu pot scrie fisierul " + *name + ": " + out.errorString() + unchangedNote());
        out.close();
        names << *name;
        if (progress) progress(i + 1, total);
    }
    if (!reader.atEnd()) throw damaged(QStringLiteral("are date in plus dupa ultimul fisier"));
    file.close();

    replaceFolderFiles(dataDir, staging.path(), names);
    return total;
}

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

QString AutoSave(const QString& folder, const QString& dataDir, const BackupProgress& progress, const QDate& day) {
    const QString path = AutoSaveName(folder, day);
    SaveArchive(dataDir, path, progress);
    return path;
}

int runBackupCommand(int argc, const char* const* argv) {
    if (argc != 3) {
        std::fputs("usage: orvelin-admin backup DIR ARCHIVE | orvelin-admin restore ARCHIVE DIR\n", stderr);
        return 2;
    }
    const QString command = QString::fromLocal8Bit(argv[0]);
    const QString first = QString::fromLocal8Bit(argv[1]), second = QString::fromLocal8Bit(argv[2]);
    try {
        if (command == QLatin1String("backup")) {
            SaveArchive(first, second);
        } else if (command == QLatin1String("restore")) {
            RestoreArchive(first, second);
        } else {
            std::fputs("usage: orvelin-admin backup DIR ARCHIVE | orvelin-admin restore ARCHIVE DIR\n", stderr);
            return 2;
        }
    } catch (const BackupError& e) {
        std::fprintf(stderr, "orvelin-admin: %s\n", qUtf8Printable(QString(e.message()).replace('\r', ' ')));
        return 1;
    }
    return 0;
}

}  // namespace orvelin
