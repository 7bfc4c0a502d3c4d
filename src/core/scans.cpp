#include "core/scans.h"

#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <optional>
#include <stdexcept>

namespace orvelin {
namespace {

struct ScanRegister {
    bool open = false;
    QString word;
};

ScanRegister& scanRegister() {
    static ScanRegister r;
    return r;
}

struct ScanRow {
    qint64 codarh = 0;
    qint64 year = 0;
    QString extension;
};

std::optional<qint64> crtNumber(const QString& crt) {
    bool ok = false;
    const qint64 n = crt.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

// The act's row in the open register (the first by CODARH should there be two).
std::optional<ScanRow> findRow(qint64 crt) {
    const dbase::Rows rows = db().select(
        "SELECT CODARH, ANUL, TIPFIS FROM Arhiva WHERE TIPACT = ?1 AND CRT = ?2 AND CODARH > 0 ORDER BY CODARH",
        {scanRegister().word.toStdString(), std::int64_t(crt)});
    if (rows.rows.empty()) return std::nullopt;
    const auto& r = rows.rows.front();
    return ScanRow{IntOf(r[0]), IntOf(r[1]), TextOf(r[2])};
}

QString yearFolder(qint64 year) { return ScanRoot() + QLatin1Char('/') + QString::number(year); }

QString storedName(qint64 codarh, const QString& extension) { return QString::number(codarh) + extension; }

// The stored file of a row, whatever the letter case of its name on disk (57.JPG
// for a row of ".jpg", as scans copied from a Windows server are); "" for a row
// whose year or extension could not name a file inside the year folders (a row
// written by hand).
QString storedPath(const ScanRow& row) {
    if (row.year <= 0 || !IsKeepableScanExtension(row.extension)) return {};
    return FindDataFile(yearFolder(row.year), storedName(row.codarh, row.extension));
}

bool samePath(const QString& a, const QString& b) {
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// A new scan number. A counter left behind the table (settings restored from an
// older copy) must not hand out a number in use: the stored file would overwrite
// another act's scan.
qint64 newScanNumber() {
    for (;;) {
        bool ok = false;
        const qint64 code = NextIndex(QStringLiteral("CODARH")).toLongLong(&ok);
        if (!ok) throw std::runtime_error("CODARH counter is not a number");
        if (dbase::isNull(db().scalar("SELECT CODARH FROM Arhiva WHERE CODARH = ?1", {std::int64_t(code)}))) return code;
    }
}

// Copies `source` onto `target` through a file beside the target that replaces it
// only once complete, so a failed copy leaves an earlier file of that name whole.
// "" when copied, else why not, in the office's words.
QString copyOnto(const QString& source, const QString& target) {
    QFile in(source);
    if (!QFileInfo(source).isFile()) return FileFailure(FileAction::Read, source, 0);
    if (!in.open(QIODevice::ReadOnly)) return FileFailure(FileAction::Read, in);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return FileFailure(FileAction::Write, out);
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            const QString why = FileFailure(FileAction::Read, in);
            out.cancelWriting();
            return why;
        }
        if (n == 0) break;
        if (out.write(buffer, n) != n) {
            const QString why = FileFailure(FileAction::Write, out);
            out.cancelWriting();
            return why;
        }
    }
    return out.commit() ? QString() : FileFailure(FileAction::Write, out);
}

void requireOpen(const char* routine) {
    if (!scanRegister().open) throw std::logic_error(std::string(routine) + ": no scan register is open");
}

qint64 requireCrt(const QString& crt, const char* routine) {
    const auto n = crtNumber(crt);
    if (!n) throw std::logic_error(std::string(routine) + ": act number is not a number: " + crt.toStdString());
    return *n;
}

void deleteRow(qint64 codarh) { db().exec("DELETE FROM Arhiva WHERE CODARH = ?1", {std::int64_t(codarh)}); }

}  // namespace

QString ScanRoot() {
    const Workspace& w = workspace();
    if (!w.networkMode) return w.appDir;
    return QDir::cleanPath(QFileInfo(w.dataDir).absoluteDir().absolutePath());
}

QString ScanExtension(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

bool IsKeepableScanExtension(const QString& extension) {
    static const QRegularExpression keepable(QStringLiteral("\\A(\\.[A-Za-z0-9]{1,9})?\\z"));
    return keepable.match(extension).hasMatch();
}

void OpenScanRegister(const QString& word) {
    scanRegister().open = true;
    scanRegister().word = word;
}

void CloseScanRegister() {
    scanRegister().open = false;
    scanRegister().word.clear();
}

QString FindScan(const QString& crt) {
    if (!scanRegister().open) return {};
    const auto n = crtNumber(crt);
    if (!n) return {};
    const auto row = findRow(*n);
    if (!row) return {};
    const QString path = storedPath(*row);
    if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
    return path;
}

bool StoreScan(const QString& crt, const QString& path, const QDate& actDate, QString* problem) {
    requireOpen("StoreScan");
    const qint64 crtNo = requireCrt(crt, "StoreScan");
    const auto row = findRow(crtNo);
    const QString old = row ? storedPath(*row) : QString();

    if (path.isEmpty()) {
        if (!row) return true;
        if (!old.isEmpty()) {
            if (!QFileInfo::exists(old)) return true;  // not seen, so not removed by the clerk
            QFile::remove(old);
        }
        deleteRow(row->codarh);
        return true;
    }
    if (!old.isEmpty() && samePath(old, path)) return true;

    auto fail = [&](const QString& why) {
        if (problem) *problem = why;
        return false;
    };
    const QString extension = ScanExtension(path);
    if (!IsKeepableScanExtension(extension))
        return fail(QStringLiteral("Fisierul %1 nu poate fi pastrat: extensia trebuie sa fie un punct urmat de "
                                   "cel mult 9 litere sau cifre.")
                        .arg(QFileInfo(path).fileName()));
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("Fisierul %1 nu exista.").arg(path));

    const qint64 year = actDate.isValid() ? actDate.year() : QDate::currentDate().year();
    const QString folder = yearFolder(year);
    if (!QDir().mkpath(folder)) return fail(FileFailure(FileAction::Create, folder, errno, QStringLiteral("dosarul")));
    const qint64 codarh = row ? row->codarh : newScanNumber();
    const QString target = folder + QLatin1Char('/') + storedName(codarh, extension);
    if (const QString why = copyOnto(path, target); !why.isEmpty())
        return fail(QStringLiteral("Actul scanat %1 nu a putut fi copiat in dosarul %2.\r").arg(path, folder) + why);

    try {
        if (row)
            db().exec("UPDATE Arhiva SET ANUL = ?1, TIPFIS = ?2 WHERE CODARH = ?3",
                      {std::int64_t(year), extension.toStdString(), std::int64_t(codarh)});
        else
            db().exec("INSERT INTO Arhiva (CODARH, CRT, TIPACT, ANUL, TIPFIS) VALUES (?1, ?2, ?3, ?4, ?5)",
                      {std::int64_t(codarh), std::int64_t(crtNo), scanRegister().word.toStdString(),
                       std::int64_t(year), extension.toStdString()});
    } catch (...) {
        if (old.isEmpty() || !samePath(old, target)) QFile::remove(target);
        throw;
    }
    if (!old.isEmpty() && !samePath(old, target)) QFile::remove(old);
    return true;
}

void RemoveScan(const QString& crt) {
    requireOpen("RemoveScan");
    const auto row = findRow(requireCrt(crt, "RemoveScan"));
    if (!row) return;
    const QString old = storedPath(*row);
    if (!old.isEmpty()) QFile::remove(old);
    deleteRow(row->codarh);
}

}  // namespace orvelin
