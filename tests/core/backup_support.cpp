#include "backup_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <zlib.h>

#include <stdexcept>

namespace backup_test {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) throw std::runtime_error("cannot write test file");
}

QByteArray readFile(const QString& path) {
    QFile f(path);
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
        m.insert(base.relativeFilePath(path), info.isDir() ? QByteArray("<dir>") : readFile(path));
    }
    return m;
}

QByteArray le32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return b;
}

QByteArray zlib9(const QByteArray& data) {
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(length), '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.constData()),
                  static_cast<uLong>(data.size()), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(static_cast<qsizetype>(length));
    return out;
}

QByteArray entryBytes(const RawEntry& e) {
    return le32(static_cast<std::int32_t>(e.name.size())) + e.name +
           le32(static_cast<std::int32_t>(e.content.size())) + zlib9(e.content);
}

QByteArray archiveBytes(const std::vector<RawEntry>& entries) {
    QByteArray out = le32(static_cast<std::int32_t>(entries.size()));
    for (const RawEntry& e : entries) out += entryBytes(e);
    return out;
}

}  // namespace backup_test
