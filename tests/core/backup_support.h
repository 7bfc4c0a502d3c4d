// Helpers of the backup tests: folder snapshots and an archive writer of our
// own, independent of the program's, built straight on zlib.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>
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

}  // namespace backup_test
