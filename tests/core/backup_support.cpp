/*
 * Supports the backup tests by writing and snapshotting files, hand-building archive bytes from
 * little-endian 32-bit fields and level-9 zlib streams, and producing dBase table bytes from an
 * engine-made header. ChildProcess forks a body and reports its readiness through a pipe. The
 * parent must call waitReady before wait or kill reaps the child.
 */
#include "backup_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "dbase/dbase.h"

#include <QTemporaryDir>

#include <poll.h>
#include <cerrno>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <stdexcept>

namespace backup_test {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Throws on a failed open or a short write, so a test never runs against a partly written
    // fixture.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) throw std::runtime_error("cannot write test file");
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // An unreadable path yields the marker text rather than an empty array, so a snapshot can tell
    // a missing file from an empty one.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

QMap<QString, QByteArray> snapshot(const QString& root) {
    QMap<QString, QByteArray> m;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Keys are relative to root, so snapshots of different folders compare equal when their
        // contents match.
        m.insert(base.relativeFilePath(path), info.isDir() ? QByteArray("<dir>") : readFile(path));
    }
    return m;
}

QByteArray le32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    QByteArray b(4, '\0');
    // Byte i takes bits 8i to 8i+7, so 1 gives 01 00 00 00 and -1 gives FF FF FF FF.
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return b;
}

QByteArray zlib9(const QByteArray& data) {
    // compressBound is the worst-case output size, and the buffer is cut to the real length
    // afterwards.
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(length), '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.constData()),
                  static_cast<uLong>(data.size()), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(static_cast<qsizetype>(length));
    return out;
}

QByteArray entryBytes(const RawEntry& e) {
    // The size field holds the uncompressed content length, not the stream length.
    return le32(static_cast<std::int32_t>(e.name.size())) + e.name +
           le32(static_cast<std::int32_t>(e.content.size())) + zlib9(e.content);
}

QByteArray archiveBytes(const std::vector<RawEntry>& entries) {
    QByteArray out = le32(static_cast<std::int32_t>(entries.size()));
    for (const RawEntry& e : entries) out += entryBytes(e);
    return out;
}

QByteArray tableBytes(int rows) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/T.dbf";
    dbase::createTable(path.toStdString(), {dbase::Char("NUME", 20)});
    QByteArray bytes = readFile(path);
    // The dBase header length sits little-endian at bytes 8 and 9, and truncating there drops
    // whatever the engine wrote after the header.
    const int headerLength = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    bytes.truncate(headerLength);
    // Each record is a one-byte flag followed by the 20-character field, for example "ROW 7"
    // padded with spaces.
    for (int i = 0; i < rows; ++i) bytes += " " + QString("ROW %1").arg(i).leftJustified(20, ' ').toLatin1();
    bytes += '\x1A';
    // Patches the header's record count at offset 4 to match the records appended.
    bytes.replace(4, 4, le32(rows));
    return bytes;
}

ChildProcess::ChildProcess(const std::function<void(const std::function<void()>& ready)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::close(fds[0]);
        int code = 0;
        try {
            body([&] {
                const char b = 'r';
                (void)!::write(fds[1], &b, 1);
            });
        } catch (...) {
            // A throwing body exits with 3 instead of unwinding into the forked copy of the test.
            code = 3;
        }
        ::_exit(code);
    }
    ::close(fds[1]);
    readyFd_ = fds[0];
}

ChildProcess::~ChildProcess() {
    kill();
    if (readyFd_ >= 0) ::close(readyFd_);
}

bool ChildProcess::waitReady(int timeoutMs) {
    pollfd p{readyFd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) != 1) return false;
    char b = 0;
    return ::read(readyFd_, &b, 1) == 1;
}

int ChildProcess::wait() {
    if (pid_ > 0) {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        // A signal is folded into the code, so SIGKILL (9) gives 137.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return status_;
}

void ChildProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    wait();
}

}  // namespace backup_test
