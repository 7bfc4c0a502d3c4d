#include "core/backup.h"

#include "core/backup_archive.h"
#include "core/services.h"
#include "core/tables.h"
#include "dbase/dbase.h"
#include "dbase/restore_swap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace orvelin {
namespace {

namespace fs = std::filesystem;
using archive::ArchiveDamaged;

constexpr qint64 kChunk = 256 * 1024;
// How long a save waits for the other workstations to let go of the tables.
constexpr int kTableWaitMs = 5000;

std::function<void(int)>& stepHook() {
    static std::function<void(int)> hook;
    return hook;
}

std::function<void(int)>& writtenHook() {
    static std::function<void(int)> hook;
    return hook;
}

// The same bytes QFile uses for the name, so the engine meets the files it wrote.
fs::path fsPath(const QString& s) { return fs::path(QFile::encodeName(s).toStdString()); }

QString unchangedNote() { return QStringLiteral("\rDatele actuale au ramas neschimbate."); }

// Flushes a folder's list of names to disk.
bool syncFolder(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool isTable(const QString& name) { return name.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive); }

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

// ---------------------------------------------------------------- saving

// A file a save takes, with the name it gets in the archive.
struct Planned {
    QString path;      // in the data folder
    QString file;      // its name there
    QByteArray entry;  // the entry name's bytes
    QString copy;      // its copy in the snapshot
    qint64 size = 0;
};

SaveNote leftOut(const QString& file, const QString& why) { return {file, true, why, {}}; }

// Chooses the files of a save and their names in the archive. A name the
// restore would refuse, or would take for another file's name, never reaches
// the archive: of files whose names a restore takes for one (nota.txt and
// NOTA.TXT; Ștefan and Ştefan, which code page 1250 writes alike) the one whose
// name is kept exactly is saved, else the first by name.
std::vector<Planned> planSave(const QString& dataDir, std::vector<SaveNote>& notes) {
    struct Candidate {
        Planned p;
        QString restored;  // the name a restore gives it
        int order = 0;
    };
    std::vector<Candidate> candidates;
    std::vector<std::pair<int, SaveNote>> ordered;  // notes in the folder's order
    QHash<QString, int> byKey;                      // name key -> candidate kept so far
    int order = 0;
    for (const QString& path : CollectDataFiles(dataDir)) {
        const QString file = QFileInfo(path).fileName();
        ++order;
        const QByteArray entry = archive::entryName(file);
        if (entry.isEmpty()) {
            ordered.emplace_back(order, leftOut(file, QStringLiteral("numele are litere pe care salvarea nu le poate scrie")));
            continue;
        }
        const std::optional<QString> restored = archive::plainFileName(archive::decodedName(entry));
        if (!restored || entry.size() > archive::kMaxNameLength) {
            ordered.emplace_back(order, leftOut(file, QStringLiteral("numele are semne pe care salvarea nu le poate scrie")));
            continue;
        }
        const QString key = archive::nameKey(*restored);
        if (key == archive::nameKey(archive::kManifestName)) {
            ordered.emplace_back(order, leftOut(file, QStringLiteral("numele este al listei de control a salvarilor")));
            continue;
        }
        Candidate c{{path, file, entry, {}, 0}, *restored, order};
        const auto at = byKey.constFind(key);
        if (at == byKey.cend()) {
            byKey.insert(key, static_cast<int>(candidates.size()));
            candidates.push_back(std::move(c));
            continue;
        }
        Candidate& kept = candidates[static_cast<size_t>(*at)];
        if (kept.restored != kept.p.file && c.restored == c.p.file) std::swap(kept, c);
        ordered.emplace_back(c.order, leftOut(c.p.file, "in salvare ar avea acelasi nume ca fisierul " + kept.p.file));
    }
    std::vector<Planned> files;
    for (Candidate& c : candidates) {
        if (c.restored != c.p.file) ordered.emplace_back(c.order, SaveNote{c.p.file, false, {}, c.restored});
        files.push_back(std::move(c.p));
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [o, note] : ordered) notes.push_back(std::move(note));
    std::sort(files.begin(), files.end(), [](const Planned& a, const Planned& b) { return a.file < b.file; });
    return files;
}

// Holds the shared lock of every table of a save at once. It never waits for
// one table while holding another: whatever order a writer takes its tables in,
// neither the writer nor the save is left waiting on the other.
class TableLocks {
public:
    void take(const std::vector<fs::path>& tables) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTableWaitMs);
        const auto left = [&] {
            return static_cast<int>(std::max<qint64>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                       .count()));
        };
        std::minstd_rand jitter(static_cast<unsigned>(::getpid()));
        size_t waitFor = tables.size();
        for (;;) {
            held_.clear();
            held_.resize(tables.size());
            size_t busy = tables.size();
            try {
                // Holding nothing else, the busy one is waited for...
                if (waitFor < tables.size()) held_[waitFor] = std::make_unique<dbase::SharedTable>(tables[waitFor], left());
                // ...and every other one is only tried.
                for (size_t i = 0; i < tables.size() && busy == tables.size(); ++i) {
                    if (i == waitFor) continue;
                    try {
                        held_[i] = std::make_unique<dbase::SharedTable>(tables[i], 0);
                    } catch (const dbase::TableBusy&) {
                        busy = i;
                    }
                }
            } catch (const dbase::TableBusy& e) {
                held_.clear();
                throw BackupError(QString::fromStdString(e.what()) +
                                  "\rSalvati din nou dupa ce statia care o scrie termina.");
            } catch (const dbase::Error& e) {
                held_.clear();
                throw BackupError(QString::fromStdString(e.what()));
            }
            if (busy == tables.size()) return;
            held_.clear();
            waitFor = busy;
            std::this_thread::sleep_for(std::chrono::microseconds(200 + jitter() % 2000));
        }
    }
    int fd(size_t i) const { return held_[i]->fd(); }
    void release() { held_.clear(); }

private:
    std::vector<std::unique_ptr<dbase::SharedTable>> held_;
};

// A copy of the save that failed: the cause is the temporary folder's (the
// data file was read already).
QString copyFailed(const Planned& p, const QString& into, int error) {
    return "Nu pot copia fisierul " + p.path + " in directorul temporar " + into + ": " +
           FileFailureReason(FileAction::Write, p.copy, error);
}

// A folder of the save or restore that could not be made inside `folder`.
QString cannotWriteIn(const QString& folder, const QString& child, int error) {
    return "Nu pot scrie in directorul " + folder + ": " + FileFailureReason(FileAction::Create, folder + "/" + child, error);
}

// Copies every planned file into `into` (tables together, under their locks)
// and records each copy's size. Files the restore could not take back are left
// out into `notes`; so are files emptied meanwhile, as empty files always are.
void takeSnapshot(std::vector<Planned>& files, const QString& into, std::vector<SaveNote>& notes) {
    const auto copyInto = [&](Planned& p, int fd) {
        struct stat st{};
        if (::fstat(fd, &st) != 0) throw BackupError(FileFailure(FileAction::Read, p.path, errno));
        p.copy = into + "/" + p.file;
        p.size = st.st_size;
        const int out = ::open(QFile::encodeName(p.copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0) throw BackupError(copyFailed(p, into, errno));
        const bool copied = copyBytes(fd, out, st.st_size);
        const int why = errno;
        ::close(out);
        if (!copied) throw BackupError(copyFailed(p, into, why));
    };

    std::vector<size_t> tables;
    std::vector<fs::path> tablePaths;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!isTable(files[i].file)) continue;
        tables.push_back(i);
        tablePaths.push_back(fsPath(files[i].path));
    }
    TableLocks locks;
    locks.take(tablePaths);
    for (size_t t = 0; t < tables.size(); ++t) copyInto(files[tables[t]], locks.fd(t));
    locks.release();

    for (size_t i = 0; i < files.size(); ++i) {
        if (isTable(files[i].file)) continue;
        const int fd = ::open(QFile::encodeName(files[i].path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw BackupError(FileFailure(FileAction::Read, files[i].path, errno));
        try {
            copyInto(files[i], fd);
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
    }

    std::vector<Planned> kept;
    for (Planned& p : files) {
        if (p.size == 0) continue;
        if (p.size > INT32_MAX) {
            notes.push_back(leftOut(p.file, QStringLiteral("este prea mare pentru o salvare")));
            continue;
        }
        if (isTable(p.file)) {
            // The restore opens every table it brings; one that does not open
            // would make it refuse the whole archive.
            try {
                dbase::readFields(fsPath(p.copy));
            } catch (const dbase::Error& e) {
                notes.push_back(leftOut(p.file, "tabela nu se poate deschide (" + QString::fromStdString(e.what()) + ")"));
                continue;
            }
        }
        kept.push_back(std::move(p));
    }
    files = std::move(kept);
}

// Reads a just written archive back through the restore's checks, without
// writing anything; throws when a restore would refuse it.
void readBack(int fd, const QString& archivePath, int expectedEntries) {
    QFile in(QStringLiteral("/proc/self/fd/") + QString::number(fd));
    if (!in.open(QIODevice::ReadOnly))
        throw BackupError(FileFailure(FileAction::Read, archivePath, errno, QStringLiteral("salvarea")));
    const auto refused = [&](const QString& detail) {
        return BackupError("Salvarea " + archivePath + " nu a putut fi verificata: " + detail +
                           ".\rNu am pastrat-o; salvati din nou.");
    };
    try {
        const archive::ArchiveScan scan = archive::scanArchive(in, {}, {});
        if (!scan.manifest || static_cast<int>(scan.entries.size()) != expectedEntries)
            throw refused(QStringLiteral("nu contine toate fisierele scrise"));
    } catch (const ArchiveDamaged& e) {
        throw refused(e.detail());
    } catch (const BackupError&) {
        throw;
    } catch (const std::exception& e) {
        throw refused(QString::fromStdString(e.what()));
    }
}

// ---------------------------------------------------------------- restoring

// The program's tables (those it creates, and the users and mention models)
// as name keys.
QStringList programTableKeys() {
    QStringList keys;
    for (const std::string& t : OfficeTableNames()) keys << archive::nameKey(QString::fromStdString(t));
    return keys;
}

// For an archive without a list of control: the question when it would remove
// tables the folder has while bringing tables the program does not know (as a
// damaged name would: Nastere.dbf gone, Nastese.dbf come). "" when it would not.
QString doubtfulRestore(const QString& archivePath, const QStringList& restored, const QString& dataDir) {
    QStringList incoming, removed, unknown;
    for (const QString& n : restored)
        if (isTable(n)) incoming << archive::nameKey(n);
    QStringList present;
    for (const std::string& f : dbase::swappableFiles(fsPath(dataDir))) {
        const QString n = QFile::decodeName(QByteArray::fromStdString(f));
        if (!isTable(n)) continue;
        present << archive::nameKey(n);
        if (!incoming.contains(archive::nameKey(n))) removed << n;
    }
    const QStringList known = programTableKeys();
    for (const QString& n : restored) {
        if (isTable(n) && !known.contains(archive::nameKey(n)) && !present.contains(archive::nameKey(n))) unknown << n;
    }
    if (removed.isEmpty() || unknown.isEmpty()) return {};
    return "Salvarea " + archivePath + " nu are lista de control, iar restaurarea ar sterge " +
           (removed.size() == 1 ? "tabela " : "tabelele ") + removed.join(", ") + " si ar aduce " +
           (unknown.size() == 1 ? "tabela " : "tabelele ") + unknown.join(", ") +
           ", pe care programul nu le cunoaste.\rSalvarea poate fi deteriorata.";
}

}  // namespace

bool IsScratchFile(const QString& fileName) {
    if (fileName.startsWith(QLatin1String(dbase::kRestoreOwnPrefix))) return true;
    // The engine's journals, commit records and rewrite files, and the indexes it
    // derives from the tables (rebuilt from them after a restore).
    const fs::path path = fsPath(fileName);
    return dbase::isEngineScratchFile(path) || dbase::isIndexFile(path);
}

QString SaveNotesText(const std::vector<SaveNote>& notes) {
    QStringList out, renamed;
    for (const SaveNote& n : notes) {
        if (n.leftOut) out << n.file + " (" + n.why + ")";
        else renamed << n.file + " sub numele " + n.archivedAs;
    }
    QStringList text;
    if (!out.isEmpty()) text << "Nu am salvat " + QString(out.size() == 1 ? "fisierul " : "fisierele ") + out.join(", ") + ".";
    if (!renamed.isEmpty())
        text << "Am salvat " + QString(renamed.size() == 1 ? "fisierul " : "fisierele ") + renamed.join(", ") + ".";
    if (!text.isEmpty()) text << QStringLiteral("Redenumiti sau mutati aceste fisiere si salvati din nou.");
    return text.join('\r');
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

namespace {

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
    dbase::FolderLock lock;
    try {
        if (!lock.take(fsPath(dataDir), false)) throw BackupError(busy);
    } catch (const dbase::Error& e) {
        throw BackupError(QString::fromStdString(e.what()));
    }

    SaveResult result;
    result.archive = archivePath;
    std::vector<Planned> files = planSave(dataDir, result.notes);
    QTemporaryDir snapshot(QDir::tempPath() + "/orvelin-salvare-XXXXXX");
    if (!files.empty()) {
        if (!snapshot.isValid())
            throw BackupError(cannotWriteIn(QDir::tempPath(), QStringLiteral("orvelin-salvare"), errno));
        takeSnapshot(files, snapshot.path(), result.notes);
    }
    for (const SaveNote& n : result.notes)
        if (n.leftOut) result.skipped << n.file;
    if (files.empty()) {
        if (!result.notes.empty()) throw BackupError(SaveNotesText(result.notes));
        throw BackupError("Directorul " + dataDir + " nu contine date de salvat.");
    }

    // The archive appears under its name only when it is whole and read back;
    // a failed save leaves an earlier file of that name as it was.
    QSaveFile out(archivePath);
    if (!out.open(QIODevice::WriteOnly)) throw BackupError(FileFailure(FileAction::Create, out, QStringLiteral("salvarea")));
    auto writeFailed = [&] { return BackupError(FileFailure(FileAction::Write, out, QStringLiteral("salvarea"))); };

    struct Source {
        int fd = -1;
        ~Source() {
            if (fd >= 0) ::close(fd);
        }
    };
    std::vector<Source> open(files.size());
    std::vector<archive::EntryWriter::Source> sources;
    std::vector<archive::ManifestLine> lines;
    for (size_t i = 0; i < files.size(); ++i) {
        open[i].fd = ::open(QFile::encodeName(files[i].copy).constData(), O_RDONLY | O_CLOEXEC);
        if (open[i].fd < 0) throw BackupError(FileFailure(FileAction::Read, files[i].copy, errno));
        sources.push_back({files[i].entry, open[i].fd, files[i].size});
        lines.push_back({files[i].entry, files[i].size, {}});
    }
    const int total = static_cast<int>(files.size()) + 1;
    if (progress) progress(0, total);
    archive::EntryWriter writer([&](const char* p, qint64 n) { return out.write(p, n) == n; },
                                [&](int i, const archive::Digest& sha) {
                                    lines[static_cast<size_t>(i)].sha256 = sha;
                                    if (progress) progress(i + 1, total);
                                });
    try {
        if (!writer.writeInt32(total) || !writer.writeEntries(sources) ||
            !writer.writeEntry(archive::entryName(archive::kManifestName), archive::buildManifest(lines)))
            throw writeFailed();
    } catch (const std::runtime_error& e) {
        if (dynamic_cast<const BackupError*>(&e)) throw;
        throw BackupError(QString::fromStdString(e.what()));
    }
    if (progress) progress(total, total);
    if (!out.flush() || ::fsync(out.handle()) != 0) throw writeFailed();
    if (writtenHook()) writtenHook()(out.handle());
    readBack(out.handle(), archivePath, static_cast<int>(files.size()));
    if (!out.commit()) throw writeFailed();
    result.saved = static_cast<int>(files.size());
    return result;
}

int RestoreArchive(const QString& archivePath, const QString& dataDir, const BackupProgress& progress,
                   const RestoreQuestion& ask) {
    QFile file(archivePath);
    if (!QFileInfo(archivePath).isFile()) throw BackupError("Salvarea " + archivePath + " nu exista !");
    if (!QFileInfo(dataDir).isDir()) throw BackupError("Directorul " + dataDir + " nu exista.");
    // The folder's files all go aside, and the archive would go with them.
    if (FolderWithin(QFileInfo(archivePath).absolutePath(), dataDir))
        throw BackupError("Salvarea " + archivePath +
                          " se afla chiar in directorul datelor.\rMutati-o in alta parte si reluati restaurarea." +
                          unchangedNote());
    const fs::path dir = fsPath(dataDir);
    dbase::FolderLock lock;
    try {
        if (!lock.take(dir, true))
            throw BackupError("Directorul " + dataDir + " este salvat sau restaurat chiar acum de pe alta statie." +
                              unchangedNote());
        dbase::recoverSwapLocked(dir);
    } catch (const dbase::Error& e) {
        throw BackupError(QString::fromStdString(e.what()) + unchangedNote());
    }

    if (!file.open(QIODevice::ReadOnly))
        throw BackupError(FileFailure(FileAction::Read, file, QStringLiteral("salvarea")) + unchangedNote());
    auto damaged = [&](const QString& detail) {
        return BackupError("Salvarea " + archivePath + " este deteriorata: " + detail + "." + unchangedNote());
    };

    // Everything is first inflated beside the data, on the same disk, so that
    // putting it in place is a matter of renames.
    QTemporaryDir staging(dataDir + "/" + dbase::kStagingPrefix + "XXXXXX");
    if (!staging.isValid())
        throw BackupError(cannotWriteIn(dataDir, dbase::kStagingPrefix, errno) + unchangedNote());

    QStringList names;
    std::unique_ptr<QFile> current;
    const auto cannotWrite = [&](const QString& name) {
        return BackupError((current ? FileFailure(FileAction::Write, *current) : FileFailure(FileAction::Write, name, 0)) +
                           unchangedNote());
    };
    const auto openEntry = [&](const QString& name, qint64) -> archive::EntrySink {
        // A scratch file of the engine is read through but not put back.
        if (IsScratchFile(name)) return {};
        current = std::make_unique<QFile>(staging.path() + "/" + name);
        if (!current->open(QIODevice::WriteOnly)) throw cannotWrite(name);
        return {[&, name](const char* p, qint64 n) {
                    if (current->write(p, n) != n) throw cannotWrite(name);
                },
                [&, name] {
                    // On disk before the swap: a crash after it must find every byte.
                    if (!current->flush() || ::fsync(current->handle()) != 0) throw cannotWrite(name);
                    current->close();
                    names << name;
                }};
    };
    archive::ArchiveScan scan;
    try {
        scan = archive::scanArchive(file, openEntry, progress);
    } catch (const ArchiveDamaged& e) {
        throw damaged(e.detail());
    } catch (const BackupError&) {
        throw;
    } catch (const std::exception& e) {
        throw BackupError(QString::fromStdString(e.what()) + unchangedNote());
    }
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
    if (!syncFolder(staging.path()))
        throw BackupError(FileFailure(FileAction::Write, staging.path(), errno, QStringLiteral("directorul")) +
                          unchangedNote());

    if (!scan.manifest) {
        const QString doubt = doubtfulRestore(archivePath, names, dataDir);
        if (!doubt.isEmpty() && !(ask && ask(doubt)))
            throw BackupError(doubt + "\rRestaurarea a fost oprita." + unchangedNote());
    }

    // No workstation writes into a folder while it is being replaced.
    std::vector<std::unique_ptr<dbase::ExclusiveTable>> held;
    for (const std::string& f : dbase::swappableFiles(dir)) {
        if (!isTable(QFile::decodeName(QByteArray::fromStdString(f)))) continue;
        try {
            held.push_back(std::make_unique<dbase::ExclusiveTable>(dir / f));
        } catch (const dbase::Error& e) {
            throw BackupError(QString::fromStdString(e.what()) +
                              "\rInchideti programul pe celelalte statii si reluati restaurarea." + unchangedNote());
        }
    }

    QTemporaryDir aside(dataDir + "/" + dbase::kAsidePrefix + "XXXXXX");
    if (!aside.isValid())
        throw BackupError(cannotWriteIn(dataDir, dbase::kAsidePrefix, errno) + unchangedNote());
    dbase::SwapMarker marker;
    marker.staging = QFile::encodeName(QFileInfo(staging.path()).fileName()).toStdString();
    marker.aside = QFile::encodeName(QFileInfo(aside.path()).fileName()).toStdString();
    for (const QString& n : names) marker.files.push_back(QFile::encodeName(n).toStdString());
    int step = 0;
    const auto stepDone = [&] {
        if (stepHook()) stepHook()(step);
        ++step;
    };
    stepDone();  // step 0: all staged, nothing moved
    try {
        dbase::writeSwapMarker(dir, marker);
    } catch (const dbase::Error& e) {
        throw BackupError(QString::fromStdString(e.what()) + unchangedNote());
    }
    // From here on the marker owns both folders: whatever happens, the next
    // opener of the folder finishes the swap and removes them.
    staging.setAutoRemove(false);
    aside.setAutoRemove(false);
    stepDone();
    try {
        dbase::completeSwap(dir, marker, stepDone);
    } catch (const dbase::Error& e) {
        const QString why = QString::fromStdString(e.what());
        try {
            dbase::undoSwap(dir, marker, true);
            dbase::removeSwapMarker(dir);
        } catch (const dbase::Error&) {
            throw RestoreInterrupted(why + "\rRestaurarea s-a oprit la jumatate; la urmatoarea pornire programul o va incheia.");
        }
        dbase::removeSwapLeftovers(dir);
        throw BackupError(why + unchangedNote());
    }
    try {
        dbase::removeSwapMarker(dir);
    } catch (const dbase::Error& e) {
        throw RestoreInterrupted(QString::fromStdString(e.what()) +
                                 "\rLa urmatoarea pornire programul va incheia restaurarea.");
    }
    stepDone();
    dbase::removeSwapLeftovers(dir);
    return static_cast<int>(names.size());
}

InterruptedRestore FinishInterruptedRestore(const QString& dataDir) {
    try {
        switch (dbase::recoverInterruptedSwap(fsPath(dataDir))) {
        case dbase::SwapRecovery::None: return InterruptedRestore::None;
        case dbase::SwapRecovery::Finished: return InterruptedRestore::Finished;
        case dbase::SwapRecovery::Undone: return InterruptedRestore::Undone;
        case dbase::SwapRecovery::Busy: return InterruptedRestore::Busy;
        }
    } catch (const dbase::Error& e) {
        throw BackupError(QString::fromStdString(e.what()));
    }
    return InterruptedRestore::None;
}

void SetRestoreStepHook(std::function<void(int)> hook) { stepHook() = std::move(hook); }

void SetArchiveWrittenHook(std::function<void(int)> hook) { writtenHook() = std::move(hook); }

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
    static const char* const kUsage =
        "usage: orvelin-admin backup DIR ARCHIVE | orvelin-admin restore [--force] ARCHIVE DIR\n";
    std::vector<QString> args;
    for (int i = 1; i < argc; ++i) args.push_back(QString::fromLocal8Bit(argv[i]));
    const QString command = argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString();
    const bool force = command == QLatin1String("restore") && !args.empty() && args[0] == QLatin1String("--force");
    if (force) args.erase(args.begin());
    if (args.size() != 2 || (command != QLatin1String("backup") && command != QLatin1String("restore"))) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const auto say = [](const QString& text) {
        std::fprintf(stderr, "orvelin-admin: %s\n", qUtf8Printable(QString(text).replace('\r', ' ')));
    };
    bool doubted = false;  // refused as doubtful: --force would go on
    try {
        if (command == QLatin1String("backup")) {
            const SaveResult saved = SaveArchive(args[0], args[1]);
            for (const SaveNote& n : saved.notes) {
                if (n.leftOut) say("nu am salvat fisierul " + n.file + ": " + n.why);
                else say("am salvat fisierul " + n.file + " sub numele " + n.archivedAs);
            }
        } else {
            RestoreArchive(args[0], args[1], {}, [&](const QString&) {
                doubted = true;
                return force;
            });
        }
    } catch (const BackupError& e) {
        say(e.message() + (doubted ? QStringLiteral(" Daca salvarea este buna, reluati cu --force.") : QString()));
        return 1;
    }
    return 0;
}

}  // namespace orvelin
