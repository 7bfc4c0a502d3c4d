// Helpers of the backup tests: folder snapshots and an archive writer of our
// own, independent of the program's, built straight on zlib.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace backup_test {

void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// Every file and folder under `root`, hidden ones too, by relative path; a
// folder maps to "<dir>". Two equal snapshots mean nothing was written, moved or
// left behind.
QMap<QString, QByteArray> snapshot(const QString& root);

// Little-endian 32-bit integer.
QByteArray le32(std::int32_t v);
// One zlib stream at level 9, made by compress2.
QByteArray zlib9(const QByteArray& data);

// One entry: raw name bytes (code page 1250), size field, stream.
struct RawEntry {
    QByteArray name;
    QByteArray content;
};
// Entry bytes: L, name, S = content size, compress2 stream of the content.
QByteArray entryBytes(const RawEntry& e);
// N followed by the entries.
QByteArray archiveBytes(const std::vector<RawEntry>& entries);

// The bytes of a small dBase table with one text field and `rows` records
// ("ROW 0", "ROW 1", ...), made by the engine in a folder of its own.
QByteArray tableBytes(int rows);

// A second workstation: `body` runs in a forked process, which ends with exit
// code 0 after it (3 when it throws). `ready()` in the body wakes waitReady().
class ChildProcess {
public:
    explicit ChildProcess(const std::function<void(const std::function<void()>& ready)>& body);
    ~ChildProcess();  // kills a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool waitReady(int timeoutMs = 10000);
    int wait();  // the exit code, or 128 + the signal that ended it
    void kill();

private:
    pid_t pid_ = -1;
    int readyFd_ = -1;
    int status_ = -1;
};

}  // namespace backup_test
