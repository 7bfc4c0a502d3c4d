/*
 * Small shared helpers for the rest of the core: trimming and quoting text, converting between Qt
 * values and dbase::Value cells, building parenthesised filter terms with numbered parameter
 * marks, month names and long dates, day numbers with a today that can be pinned, free numbered
 * file names, the office's file-failure messages, the debug log and table maintenance passed on to
 * dbase. The only state is the pinned today. Month and date wording reads the SETARI/CERTDATAMIC
 * setting, and temporary files and the log sit in the workspace's folders.
 */
#include "core/services.h"

#include "core/settings.h"
#include "core/workspace.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace orvelin {

// Drops every character up to the space code, control characters included, from both ends; an
// all-blank string gives "".
QString TrimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= u' ') ++b;
    while (e > b && s[e - 1].unicode() <= u' ') --e;
    return s.mid(b, e - b);
}

QString CleanText(const QString& text) {
    QString s = TrimBlanks(text);
    // Double quotes become single quotes, so the text cannot close a double-quoted literal it is
    // put into.
    s.replace(u'"', u'\'');
    return TrimBlanks(s);
}

QString JoinFilters(const QString& text) {
    QString s = TrimBlanks(text);
    // Only parentheses that touch are joined: "(A)(B)" becomes "(A) AND (B)", while "(A) (B)" is
    // left as it is.
    s.replace(QStringLiteral(")("), QStringLiteral(") AND ("));
    return s;
}

dbase::Value TextValue(const QString& text) { return text.toStdString(); }

dbase::Value DateValue(const QDate& date) {
    // An invalid date is stored as null, not as text.
    if (!date.isValid()) return std::monostate{};
    return date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

QString TextOf(const dbase::Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return QString::fromStdString(*s);
    if (const auto* i = std::get_if<std::int64_t>(&v)) return QString::number(*i);
    // Reals keep 15 significant digits, so 0.1 gives "0.1" rather than its binary tail.
    if (const auto* r = std::get_if<double>(&v)) return QString::number(*r, 'g', 15);
    return QString();
}

qint64 IntOf(const dbase::Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    // Reals are cut toward zero (2.9 gives 2), and infinities and NaN give 0, as does text that is
    // not a whole number.
    if (const auto* r = std::get_if<double>(&v)) return std::isfinite(*r) ? qint64(*r) : 0;
    if (const auto* s = std::get_if<std::string>(&v)) return QString::fromStdString(*s).trimmed().toLongLong();
    return 0;
}

// Each bare "?" is renumbered after the marks already held. With first_ 1 and two values held, "(A
// = ? OR B = ?)" becomes "(A = ?3 OR B = ?4)". Terms are appended with nothing between them, so
// two terms read "(A)(B)".
Filter& Filter::add(const QString& term, std::vector<dbase::Value> values) {
    const QString t = term.trimmed();
    if (!t.startsWith(u'(') || !t.endsWith(u')'))
        throw std::invalid_argument("Filter term must be parenthesised: " + term.toStdString());
    QString numbered;
    size_t used = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] != u'?') {
            numbered += t[i];
            continue;
        }
        // Marks that are already numbered would clash with the renumbering.
        if (i + 1 < t.size() && t[i + 1].isDigit())
            throw std::invalid_argument("Filter terms take bare '?' marks: " + term.toStdString());
        numbered += u'?' + QString::number(first_ + int(params_.size() + used));
        ++used;
    }
    if (used != values.size())
        throw std::invalid_argument("Filter term has " + std::to_string(used) + " marks for " +
                                    std::to_string(values.size()) + " values: " + term.toStdString());
    terms_ += numbered;
    for (auto& v : values) params_.push_back(std::move(v));
    return *this;
}

QString MonthName(int month, bool smallLetters) {
    static const char* const kNames[] = {"ianuarie", "februarie", "martie",     "aprilie",   "mai",       "iunie",
                                         "iulie",    "august",    "septembrie", "octombrie", "noiembrie", "decembrie"};
    if (month < 1 || month > 12) return QString();
    const QString name = QString::fromLatin1(kNames[month - 1]);
    return smallLetters ? name : name.toUpper();
}

// The letter case comes from the SETARI/CERTDATAMIC setting. Small letters are used when isDa
// accepts its value.
QString MonthName(int month) { return MonthName(month, isDa(ReadIni(QStringLiteral("SETARI"), QStringLiteral("CERTDATAMIC")))); }

QString FormatDateLong(const QDate& date, bool smallLetters) {
    if (!date.isValid()) return QString();
    // Two-digit day, month name and four-digit year: day 5 of month 3 gives "05 martie" and then
    // the year.
    return date.toString(QStringLiteral("dd")) + u' ' + MonthName(date.month(), smallLetters) + u' ' +
           date.toString(QStringLiteral("yyyy"));
}

QString FormatDateLong(const QDate& date) {
    return FormatDateLong(date, isDa(ReadIni(QStringLiteral("SETARI"), QStringLiteral("CERTDATAMIC"))));
}

QString FirstOfMonthText(const QDate& date) {
    if (!date.isValid()) return QString();
    return QDate(date.year(), date.month(), 1).toString(QStringLiteral("dd.MM.yyyy"));
}

namespace {
// Day 0 of the day numbers. The next day is 1, and earlier dates give negative numbers.
const QDate kDayZero(1899, 12, 30);
QDate pinnedToday;
}

qint64 DayNumber(const QDate& date) { return kDayZero.daysTo(date); }
QDate DateOfDayNumber(qint64 day) { return kDayZero.addDays(day); }
// SetToday with an invalid date unpins it, and the clock's date is used again.
QDate Today() { return pinnedToday.isValid() ? pinnedToday : QDate::currentDate(); }
void SetToday(const QDate& date) { pinnedToday = date; }
qint64 TodayDayNumber() { return DayNumber(Today()); }

QString FreeNumberedFile(const QString& stem, const QString& suffix, int last) {
    for (int n = 0; n <= last; ++n) {
        const QString path = stem + QString::number(n) + suffix;
        const QFileInfo info(path);
        // A dangling symbolic link counts as taken.
        if (!info.exists() && !info.isSymLink()) return path;
        // A name with a lock file ".~lock.<name>#" beside it is left alone as still open. Any
        // other existing file is removed and its name reused.
        if (QFileInfo::exists(info.absolutePath() + QStringLiteral("/.~lock.") + info.fileName() + u'#')) continue;
        if (QFile::remove(path)) return path;
    }
    return QString();
}

QString FileFailure(FileAction action, const QString& path, int error, const QString& what) {
    return QString::fromStdString(
        dbase::fileFailure(action, std::filesystem::path(QFile::encodeName(path).toStdString()), error, what.toStdString()));
}

QString FileFailure(FileAction action, const QFileDevice& file, const QString& what, int error) {
    // A full disk is the one cause the file's own error tells for certain; a stale
    // errno of an earlier call is not believed against it.
    if (file.error() == QFileDevice::ResourceError && error != ENOSPC && error != EDQUOT && error != EMFILE &&
        error != ENFILE)
        error = ENOSPC;
    return FileFailure(action, file.fileName(), error, what);
}

QString FileFailureReason(FileAction action, const QString& path, int error) {
    return QString::fromStdString(
        dbase::fileFailureReason(action, std::filesystem::path(QFile::encodeName(path).toStdString()), error));
}

QString FreeTempFileName(const QString& prefix, const QString& suffix) {
    if (workspace().tempDir.isEmpty()) return QString();
    // Tries the names numbered 0 to 100, and gives "" when no temporary folder is set.
    return FreeNumberedFile(workspace().tempDir + u'/' + prefix, suffix, 100);
}

namespace {
QString logPath() { return workspace().appDir + QStringLiteral("/Log.txt"); }
}

bool CreateLogFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void AppendLogLine(const QString& path, const QString& line) {
    {
        QFile f(path);
        // The file is reopened for each line, so every line is written before the next one comes.
        if (f.open(QIODevice::WriteOnly | QIODevice::Append)) f.write((line + u'\n').toUtf8());
    }
    // Pending events run only when an application object exists.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

bool OpenLog() {
    // With kDebugLog off, OpenLog reports success without making the file, and WriteLog writes
    // nothing.
    if constexpr (!kDebugLog) return true;
    return CreateLogFile(logPath());
}

void WriteLog(const QString& line) {
    if constexpr (kDebugLog) AppendLogLine(logPath(), line);
}

void PackTable(const QString& tablePath) { dbase::packTable(toPath(tablePath)); }

void DropProductionIndex(const QString& tablePath) { dbase::dropProductionIndex(toPath(tablePath)); }

void BuildIndex(const QString& tablePath, const QString& field) {
    dbase::buildIndex(toPath(tablePath), field.toStdString());
}

}  // namespace orvelin
