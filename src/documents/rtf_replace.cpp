#include "documents/rtf_replace.h"

#include "core/services.h"
#include "core/ui_seam.h"
#include "core/workspace.h"
#include "dbase/cp1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <filesystem>

namespace orvelin {

namespace {

const QByteArray kPard = QByteArrayLiteral("\\pard");
const QByteArray kMarker = QByteArrayLiteral("\\'aa");  // the letter Ş before a placeholder
const QByteArray kEmptyValue = QByteArrayLiteral("..........");
const QByteArray kEol = QByteArrayLiteral("\r\n");

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
bool isLowerAscii(char c) { return c >= 'a' && c <= 'z'; }
bool isLetterAscii(char c) { return isLowerAscii(c) || (c >= 'A' && c <= 'Z'); }

// First occurrence of `key` in `line` at or after `from`, ignoring the case of the
// letters a-z only. An empty key is never found.
qsizetype findKey(const QByteArray& line, const QByteArray& key, qsizetype from) {
    const qsizetype n = key.size();
    if (n == 0) return -1;
    for (qsizetype p = std::max<qsizetype>(from, 0); p + n <= line.size(); ++p) {
        qsizetype i = 0;
        while (i < n && lowerAscii(line[p + i]) == lowerAscii(key[i])) ++i;
        if (i == n) return p;
    }
    return -1;
}

bool hasLowerAscii(const QByteArray& text) { return std::any_of(text.begin(), text.end(), isLowerAscii); }

// A numbered box of a statistical bulletin form (".12.", ".138."): it has no letters,
// and its value prints as given.
bool isBulletinSlot(const QByteArray& key) {
    return key.size() >= 3 && key.front() == '.' && key.back() == '.' &&
           std::all_of(key.begin() + 1, key.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
}

// Blanks and control characters off both ends.
QByteArray trimLine(const QByteArray& line) {
    qsizetype b = 0, e = line.size();
    while (b < e && static_cast<unsigned char>(line[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(line[e - 1]) <= ' ') --e;
    return line.mid(b, e - b);
}

int braceBalance(const QByteArray& line) { return int(line.count('{')) - int(line.count('}')); }

// The lines of a text file; a line ends with LF or CR LF, and a final line end
// does not start another line.
std::vector<QByteArray> splitLines(const QByteArray& text) {
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) end = text.size();
        QByteArray line = text.mid(start, end - start);
        if (line.endsWith('\r')) line.chop(1);
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

bool readFile(const QString& path, QByteArray& text) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    text = f.readAll();
    return f.error() == QFileDevice::NoError;
}

[[noreturn]] void refuseCharacter(char32_t bad, const QString& key) {
    const QString shown = QString::fromUcs4(&bad, 1);
    throw RtfError(QStringLiteral("Textul pentru %1 contine caracterul \"%2\" (U+%3), care nu poate fi scris "
                                  "in document.")
                       .arg(key, shown, QString::number(uint(bad), 16).toUpper().rightJustified(4, u'0'))
                       .toStdString());
}

// The Windows-1250 bytes of a text, or RtfError naming the first character the
// code page lacks.
QByteArray encode(const QString& text, const QString& key) {
    std::string out;
    char32_t bad = 0;
    if (!dbase::toCp1250(text.toStdString(), out, bad)) refuseCharacter(bad, key);
    return QByteArray(out.data(), qsizetype(out.size()));
}

// Whether Windows-1250 has the character.
bool inCodePage(char32_t c) {
    std::string out;
    char32_t bad = 0;
    return dbase::toCp1250(QString::fromUcs4(&c, 1).toStdString(), out, bad);
}

// The line with its groups closed inside it: closing braces of groups opened on
// earlier lines are dropped and groups it leaves open are closed at its end.
// Escaped braces ("\{", "\}") and hex escapes are text, not groups.
QByteArray closedInside(const QByteArray& line) {
    QByteArray out;
    out.reserve(line.size() + 4);
    int open = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            const qsizetype n = line[i + 1] == '\'' ? 4 : 2;
            out += line.mid(i, n);
            i += n - 1;
            continue;
        }
        if (c == '{') ++open;
        if (c == '}') {
            if (open == 0) continue;
            --open;
        }
        out += c;
    }
    out += QByteArray(open, '}');
    return out;
}

// Whether the line ends a paragraph of its own ("\par" as a whole control word).
bool endsParagraph(const QByteArray& line) {
    for (qsizetype at = line.indexOf("\\par"); at >= 0; at = line.indexOf("\\par", at + 1)) {
        const qsizetype after = at + 4;
        if (after >= line.size() || !isLetterAscii(line[after])) return true;
    }
    return false;
}

bool sameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    return fa.absoluteFilePath() == fb.absoluteFilePath() ||
           (fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath());
}

}  // namespace

QByteArray RtfText(const QString& value, const QString& key) {
    QByteArray out;
    out.reserve(value.size() + 8);
    const QList<uint> chars = value.toUcs4();
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < chars.size() && chars[i + 1] == '\n') ++i;
            out += " \\par ";
        } else if (c < 0x80) {
            out += char(c);
        } else {
            // The letter itself for readers of Unicode, its Windows-1250 byte for
            // the others; the group keeps "\uc1" from reaching the template's text.
            std::string byte;
            char32_t bad = 0;
            if (!dbase::toCp1250(QString::fromUcs4(&c, 1).toStdString(), byte, bad) || byte.size() != 1)
                refuseCharacter(c, key);
            const int code = c > 0x7FFF ? int(c) - 0x10000 : int(c);  // RTF's \u takes a signed 16-bit number
            out += "{\\uc1\\u" + QByteArray::number(code) + "\\'" +
                   QByteArray::number(static_cast<unsigned char>(byte[0]), 16).rightJustified(2, '0') + '}';
        }
    }
    return out;
}

QString RaiseLetters(const QString& value) {
    QList<uint> chars = value.toUcs4();
    for (uint& c : chars) {
        const char32_t upper = QChar::toUpper(c);
        // A capital the code page lacks (µ has none there) keeps the small letter.
        if (upper != c && (upper < 0x80 || inCodePage(upper))) c = upper;
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size());
}

TRTFReplace::~TRTFReplace() { abandon(); }

void TRTFReplace::abandon() {
    ClearValues();
    if (!partial_.isEmpty()) {
        QFile::remove(partial_);
        partial_.clear();
    }
    if (!preparedTemplate_.isEmpty()) {
        QFile::remove(preparedTemplate_);
        preparedTemplate_.clear();
        RTFSursa = originalTemplate_;
    }
}

void TRTFReplace::fail(const QString& message) {
    abandon();
    throw RtfError(message.toStdString());
}

bool TRTFReplace::NextFreeDest(const QString& base) {
    const QString path = FreeNumberedFile(base, QStringLiteral(".rtf"), 99);
    if (path.isEmpty()) return false;
    RTFDest = path;
    return true;
}

bool TRTFReplace::BeginDocument(bool prepare) {
    abandon();
    failure_.clear();
    originalTemplate_ = RTFSursa;
    if (RTFSursa.isEmpty() || RTFDest.isEmpty()) return false;
    if (!QFileInfo(RTFSursa).isFile()) {
        failure_ = FileFailure(FileAction::Read, RTFSursa, 0, QStringLiteral("modelul"));
        return false;
    }

    auto failed = [this](const QString& why = {}) {
        abandon();
        failure_ = why;
        return false;
    };

    if (prepare && !NormalizeTemplate()) return failed(failure_);
    if (sameFile(RTFDest, RTFSursa) || sameFile(RTFDest, originalTemplate_)) return failed();

    QByteArray text;
    if (!readFile(RTFSursa, text)) return failed(FileFailure(FileAction::Read, originalTemplate_, errno, QStringLiteral("modelul")));

    // The header is every line before the first one holding "\pard"; text before
    // "\pard" on that line still belongs to it. Without "\pard" there is no body,
    // and the template counts as empty.
    const std::vector<QByteArray> lines = splitLines(text);
    QByteArray header;
    bool found = false;
    for (const QByteArray& line : lines) {
        const qsizetype at = line.indexOf(kPard);
        if (at < 0) {
            header += line + kEol;
            continue;
        }
        const QByteArray before = trimLine(line.left(at));
        if (!before.isEmpty()) header += before + kEol;
        found = true;
        break;
    }
    if (!found) return failed();

    // The document grows under a name of its own beside RTFDest and takes
    // RTFDest's name when it is finished, so that a fill that fails half-way
    // never leaves a document that looks whole.
    const QFileInfo dest(RTFDest);
    QTemporaryFile part(dest.absolutePath() + u'/' + dest.completeBaseName() + QStringLiteral("_XXXXXX.part"));
    part.setAutoRemove(false);
    if (!part.open()) return failed(FileFailure(FileAction::Create, RTFDest, errno, QStringLiteral("documentul")));
    partial_ = part.fileName();
    const bool written = part.write(header) == header.size() && part.flush();
    const int error = part.error() == QFileDevice::ResourceError ? ENOSPC : errno;
    part.close();
    if (!written || part.error() != QFileDevice::NoError)
        return failed(FileFailure(FileAction::Write, RTFDest, error, QStringLiteral("documentul")));
    return true;
}

bool TRTFReplace::NormalizeTemplate() {
    preparedTemplate_ = QFileInfo(RTFDest).absolutePath() + QStringLiteral("/tmp.rtf");
    QByteArray text;
    if (!readFile(RTFSursa, text)) {
        failure_ = FileFailure(FileAction::Read, RTFSursa, errno, QStringLiteral("modelul"));
        return false;
    }

    // A marker is dropped, with the formatting between it and its placeholder, when
    // the first blank or line end after it (one not followed by another control
    // word, group brace or CR) stands right before "[". Any other Ş is a letter.
    QByteArray out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(kMarker, from);
        if (at < 0) {
            out += text.mid(from);
            break;
        }
        out += text.mid(from, at - from);
        qsizetype stop = -1;
        for (qsizetype j = at + kMarker.size(); j + 1 < text.size(); ++j) {
            if (text[j] != ' ' && text[j] != '\n') continue;
            const char next = text[j + 1];
            if (next != '\r' && next != '\\' && next != '{' && next != '}') {
                stop = j;
                break;
            }
        }
        if (stop >= 0 && text[stop + 1] == '[') {
            from = stop + 1;
        } else {
            out += kMarker;
            from = at + kMarker.size();
        }
    }

    QFile f(preparedTemplate_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size() || !f.flush()) {
        failure_ = FileFailure(FileAction::Write, f);
        f.close();
        return false;
    }
    f.close();
    RTFSursa = preparedTemplate_;
    return true;
}

void TRTFReplace::AddValue(const QString& key, const QString& value) {
    QByteArray k, v, raised;
    try {
        k = encode(key, key);
        v = RtfText(value, key);
        raised = RtfText(RaiseLetters(value), key);
    } catch (const RtfError& e) {
        fail(QString::fromStdString(e.what()));
    }
    keys_.push_back(k);
    values_.push_back(v);
    raised_.push_back(raised);
}

void TRTFReplace::ClearValues() {
    keys_.clear();
    values_.clear();
    raised_.clear();
    repeatIndex_ = -1;
}

// Replaces every placeholder of one line. A key given once takes its value
// everywhere; a run of equal keys is a list whose values are handed out one
// occurrence at a time, repeatIndex_ pointing at the next one. The walk over the
// keys never moves back and the search for the next occurrence resumes after the
// value just put in, so a value holding its own placeholder cannot start a loop.
QByteArray TRTFReplace::ReplaceLine(QByteArray line) {
    bool replaced = false;
    const int n = int(keys_.size());
    for (int k = 0; k < n; ++k) {
        const int start = k;
        qsizetype p = findKey(line, keys_[k], 0);
        while (p >= 0) {
            replaced = true;
            if (repeatIndex_ >= 0 && keys_[repeatIndex_] == keys_[k]) k = repeatIndex_;
            const qsizetype length = keys_[k].size();
            // A placeholder written in capitals, longer than four characters, asks
            // for the value in capitals: "[PRIMARIA]" but not "[Primaria]" or "[NR]",
            // nor a bulletin's box ".100.".
            const bool raise = length > 4 && !isBulletinSlot(keys_[k]) && !hasLowerAscii(line.mid(p, length));
            QByteArray value = raise ? raised_[k] : values_[k];
            if (value.isEmpty()) value = kEmptyValue;
            line.replace(p, length, value);
            p = findKey(line, keys_[k], p + value.size());

            int run = 1;
            while (k + run < n && keys_[k + run] == keys_[k]) ++run;
            if (run == 1 && repeatIndex_ >= 0 && keys_[repeatIndex_] == keys_[k]) repeatIndex_ = -1;
            if (run > 1) {
                repeatIndex_ = k + 1;
                k += run - 1;
            }
        }
        k = std::max(k, start);
    }
    if (!replaced) repeatIndex_ = -1;
    return line;
}

void TRTFReplace::appendLines(const std::vector<QByteArray>& lines) {
    // The document was begun by BeginDocument; appending never creates it.
    const auto failed = [this](int error) { return FileFailure(FileAction::Write, RTFDest, error, QStringLiteral("documentul")); };
    if (partial_.isEmpty() || !QFileInfo(partial_).isFile()) fail(failed(ENOENT));
    QFile f(partial_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) fail(failed(errno));
    QByteArray block;
    for (const QByteArray& line : lines) block += line + kEol;
    const bool ok = f.write(block) == block.size() && f.flush();
    const int error = f.error() == QFileDevice::ResourceError ? ENOSPC : errno;
    f.close();
    if (!ok || f.error() != QFileDevice::NoError) fail(failed(error));
}

void TRTFReplace::AppendBody(int copies) {
    QByteArray text;
    if (!readFile(RTFSursa, text)) fail(FileFailure(FileAction::Read, originalTemplate_, errno, QStringLiteral("modelul")));
    const std::vector<QByteArray> lines = splitLines(text);
    qsizetype first = 0;
    while (first < qsizetype(lines.size()) && !lines[first].contains(kPard)) ++first;

    std::vector<QByteArray> out;
    for (int c = 1; c <= copies && first < qsizetype(lines.size()); ++c) {
        if (c > 1) out.push_back(QByteArrayLiteral("\\page"));
        qsizetype i = first;
        QByteArray line = lines[i].mid(lines[i].indexOf(kPard));
        int depth = braceBalance(line) + 1;  // the header left the document group open
        while (i + 1 < qsizetype(lines.size()) && depth != 0) {
            if (!line.isEmpty()) {
                std::vector<QByteArray> filled{ReplaceLine(line)};
                // A line holding a list is written once per value. Each new copy
                // must use a later value; a line holding two lists at once stops
                // when a copy would use none.
                while (repeatIndex_ != -1) {
                    const int before = repeatIndex_;
                    QByteArray again = ReplaceLine(line);
                    if (repeatIndex_ != -1 && repeatIndex_ <= before) {
                        repeatIndex_ = -1;
                        break;
                    }
                    filled.push_back(std::move(again));
                }
                // Word processors end a paragraph's group on the line of its last
                // text ("[Mentiune]}"): every copy but the last keeps its groups to
                // itself, so the copies close exactly what the line closed once,
                // and each ends its paragraph when the line does not.
                if (filled.size() > 1) {
                    const bool paragraph = endsParagraph(line);
                    for (size_t j = 0; j + 1 < filled.size(); ++j) {
                        filled[j] = closedInside(filled[j]);
                        if (!paragraph) filled[j] += " \\par ";
                    }
                }
                for (QByteArray& f : filled) out.push_back(std::move(f));
            }
            line = lines[++i];
            depth += braceBalance(line);
        }
        // The line that closed the document group (or the file's last line) loses
        // that closing brace; EndDocument writes the document's own.
        QByteArray last = trimLine(line);
        if (last.endsWith('}')) last.chop(1);
        if (!last.isEmpty()) out.push_back(ReplaceLine(last));
    }
    ClearValues();
    appendLines(out);
}

void TRTFReplace::AppendPageBreak() {
    ClearValues();
    appendLines({QByteArrayLiteral(" \\par \\page ")});
}

void TRTFReplace::EndDocument() {
    ClearValues();
    appendLines({QByteArrayLiteral("}")});
    std::error_code error;
    std::filesystem::rename(toPath(partial_), toPath(RTFDest), error);
    if (error) fail(FileFailure(FileAction::Write, RTFDest, error.value(), QStringLiteral("documentul")));
    partial_.clear();
    abandon();  // only the cleaned template copy is left to remove
}

bool OpenFinishedFile(const QString& path) {
    if (ui().openDocument(path)) return true;
    Mesaj(QStringLiteral("Deschidere fisier"),
          QStringLiteral("Nu am gasit un program care sa deschida fisierul\r") + QDir::toNativeSeparators(path) +
              QStringLiteral(" !"),
          mbOK, mkError);
    return false;
}

bool PrintFinishedFile(const QString& path) {
    if (ui().printDocument(path)) return true;
    Mesaj(QStringLiteral("Listare fisier"),
          QStringLiteral("Nu am gasit un program care sa listeze fisierul\r") + QDir::toNativeSeparators(path) +
              QStringLiteral(" !"),
          mbOK, mkError);
    return false;
}

void TRTFReplace::ShowDocument(bool /*useWord*/) {
    if (RTFDest.isEmpty() || !RTFDest.contains(u'/') || !QFileInfo::exists(RTFDest)) return;
    OpenFinishedFile(RTFDest);
}

bool TRTFReplace::OpenDocument() { return !RTFDest.isEmpty() && OpenFinishedFile(RTFDest); }

bool TRTFReplace::PrintDocument() { return !RTFDest.isEmpty() && QFileInfo::exists(RTFDest) && PrintFinishedFile(RTFDest); }

}  // namespace orvelin
