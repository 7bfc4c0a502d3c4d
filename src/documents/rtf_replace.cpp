#include "documents/rtf_replace.h"

#include "core/gui/desktop_ui.h"
#include "core/services.h"
#include "core/ui_seam.h"
#include "dbase/cp1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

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

// Letters a-z raised; letters with diacritics keep their case. Control words a
// caller put into the value (" \par ") and hex escapes ("\'aa") are copied as they
// are, since RTF reads "\PAR" as an unknown word and drops the line break.
QByteArray raiseAscii(const QByteArray& value) {
    QByteArray out;
    out.reserve(value.size());
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n;) {
        const char c = value[i];
        if (c == '\\' && i + 1 < n) {
            qsizetype end = i + 1;
            if (isLetterAscii(value[end])) {
                while (end < n && isLetterAscii(value[end])) ++end;
            } else if (value[end] == '\'') {
                end = std::min(n, i + 4);
            } else {
                end = i + 2;
            }
            out += value.mid(i, end - i);
            i = end;
            continue;
        }
        out += isLowerAscii(c) ? char(c - 32) : c;
        ++i;
    }
    return out;
}

bool hasLowerAscii(const QByteArray& text) { return std::any_of(text.begin(), text.end(), isLowerAscii); }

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

QByteArray encode(const QString& text, const QString& key) {
    std::string out;
    char32_t bad = 0;
    if (!dbase::toCp1250(text.toStdString(), out, bad)) {
        const QString shown = QString::fromUcs4(&bad, 1);
        throw RtfError(QStringLiteral("Textul pentru %1 contine caracterul \"%2\" (U+%3), care nu poate fi scris "
                                      "in document.")
                           .arg(key, shown, QString::number(uint(bad), 16).toUpper().rightJustified(4, u'0'))
                           .toStdString());
    }
    return QByteArray(out.data(), qsizetype(out.size()));
}

bool sameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    return fa.absoluteFilePath() == fb.absoluteFilePath() ||
           (fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath());
}

}  // namespace

bool TRTFReplace::NextFreeDest(const QString& base) {
    const QString path = FreeNumberedFile(base, QStringLiteral(".rtf"), 99);
    if (path.isEmpty()) return false;
    RTFDest = path;
    return true;
}

bool TRTFReplace::BeginDocument(bool prepare) {
    preparedTemplate_.clear();
    originalTemplate_ = RTFSursa;
    ClearValues();
    if (RTFSursa.isEmpty() || RTFDest.isEmpty() || !QFileInfo(RTFSursa).isFile()) return false;

    auto fail = [this](bool removeDest) {
        if (removeDest) QFile::remove(RTFDest);
        if (!preparedTemplate_.isEmpty()) {
            QFile::remove(preparedTemplate_);
            preparedTemplate_.clear();
            RTFSursa = originalTemplate_;
        }
        return false;
    };

    if (prepare && !NormalizeTemplate()) return fail(false);
    if (sameFile(RTFDest, RTFSursa) || sameFile(RTFDest, originalTemplate_)) return fail(false);

    QByteArray text;
    if (!readFile(RTFSursa, text)) return fail(false);
    QFile dest(RTFDest);
    if (!dest.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail(false);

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
    if (!found) {
        dest.close();
        return fail(true);
    }
    const bool written = dest.write(header) == header.size() && dest.flush();
    dest.close();
    if (!written || dest.error() != QFileDevice::NoError) return fail(true);
    return true;
}

bool TRTFReplace::NormalizeTemplate() {
    preparedTemplate_ = QFileInfo(RTFDest).absolutePath() + QStringLiteral("/tmp.rtf");
    QByteArray text;
    if (!readFile(RTFSursa, text)) return false;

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
        f.close();
        return false;
    }
    f.close();
    RTFSursa = preparedTemplate_;
    return true;
}

void TRTFReplace::AddValue(const QString& key, const QString& value) {
    const QByteArray k = encode(key, key);
    const QByteArray raw = encode(value, key);
    QByteArray v;
    v.reserve(raw.size());
    for (const char c : raw) {
        switch (static_cast<unsigned char>(c)) {
        case '{': v += '('; break;
        case '}': v += ')'; break;
        case 0xAA: v += "\\'aa"; break;  // Ş
        case 0xDE: v += "\\'de"; break;  // Ţ
        default: v += c;
        }
    }
    keys_.push_back(k);
    values_.push_back(v);
}

void TRTFReplace::ClearValues() {
    keys_.clear();
    values_.clear();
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
        qsizetype p = findKey(line, keys_[k], 0);
        while (p >= 0) {
            replaced = true;
            if (repeatIndex_ > k && keys_[repeatIndex_] == keys_[k]) k = repeatIndex_;
            const qsizetype length = keys_[k].size();
            // A placeholder written in capitals, longer than four characters, asks
            // for the value in capitals: "[PRIMARIA]" but not "[Primaria]" or "[NR]".
            QByteArray value = length > 4 && !hasLowerAscii(line.mid(p, length)) ? raiseAscii(values_[k]) : values_[k];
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
    }
    if (!replaced) repeatIndex_ = -1;
    return line;
}

void TRTFReplace::appendLines(const std::vector<QByteArray>& lines) {
    const auto failed = [this] {
        return RtfError(QStringLiteral("Documentul %1 nu poate fi scris.").arg(QDir::toNativeSeparators(RTFDest))
                            .toStdString());
    };
    // The document was created by BeginDocument; appending never creates it.
    if (RTFDest.isEmpty() || !QFileInfo(RTFDest).isFile()) throw failed();
    QFile f(RTFDest);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) throw failed();
    QByteArray block;
    for (const QByteArray& line : lines) block += line + kEol;
    const bool ok = f.write(block) == block.size() && f.flush();
    f.close();
    if (!ok || f.error() != QFileDevice::NoError) throw failed();
}

void TRTFReplace::AppendBody(int copies) {
    QByteArray text;
    if (!readFile(RTFSursa, text)) {
        ClearValues();
        throw RtfError(QStringLiteral("Modelul %1 nu poate fi citit.").arg(QDir::toNativeSeparators(RTFSursa))
                           .toStdString());
    }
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
                out.push_back(ReplaceLine(line));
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
                    out.push_back(std::move(again));
                }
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
    const QString prepared = preparedTemplate_;
    if (!prepared.isEmpty()) {
        QFile::remove(prepared);
        preparedTemplate_.clear();
        RTFSursa = originalTemplate_;
    }
    appendLines({QByteArrayLiteral("}")});
}

void TRTFReplace::ShowDocument(bool /*useWord*/) {
    if (RTFDest.isEmpty() || !RTFDest.contains(u'/') || !QFileInfo::exists(RTFDest)) return;
    ui().openDocument(RTFDest);
}

bool TRTFReplace::OpenDocument() { return !RTFDest.isEmpty() && ui().openDocument(RTFDest); }

bool TRTFReplace::PrintDocument() {
    if (RTFDest.isEmpty() || !QFileInfo::exists(RTFDest)) return false;
    // On the clerk's desktop the office suite prints; under any other seam (the
    // tests, the command-line tool) the request goes to the seam itself.
    if (dynamic_cast<DesktopUi*>(&ui())) return PrintRtfFile(RTFDest, OfficeProgram());
    return ui().printDocument(RTFDest);
}

QString OfficeProgram() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

bool PrintRtfFile(const QString& path, const QString& office) {
    const QFileInfo info(path);
    if (office.isEmpty()) return ui().openDocument(info.absoluteFilePath());
    // The path is one argument of the program, never text for a shell.
    return QProcess::startDetached(office, {QStringLiteral("--headless"), QStringLiteral("-p"), info.absoluteFilePath()},
                                   info.absolutePath());
}

}  // namespace orvelin
