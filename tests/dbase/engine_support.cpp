/*
 * Provides the file-level test helpers: whole-file byte reading and writing, little-endian 16- and
 * 32-bit reads and writes inside byte strings, table files assembled byte by byte, a Python script
 * run through the shell, and work run in forked child processes. rawTable fills its header with
 * put16 and put32. dbfreadDump feeds runPython's output through splitLines, and show and showRows
 * render the engine's values as '|'-joined lines to compare with it. inChild sends the child's
 * report back through a pipe and appends waitChild's account of how the child ended.
 */
#include "dbase/engine_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace enginetest {

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Assembles four bytes starting at `at`, lowest first; bytes 01 02 00 00 give 0x0201 = 513. Bytes
// at through at+3 must lie within b.
uint32_t le32(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

uint16_t le16(std::string_view b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// Writes v lowest byte first into bytes that already exist; b must hold at+4 bytes, because it is
// not grown.
void put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

void put16(std::string& b, size_t at, uint16_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

namespace {

// Single-quotes s for the shell, turning each embedded quote into '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string r = "'";
    for (char c : s) {
        if (c == '\'') r += "'\\''";
        else r += c;
    }
    return r + "'";
}

// Strict cp1250 decoding makes undecodable text fail the script, so runPython reports it instead
// of returning mangled lines.
constexpr const char* kDumpProgram = R"PY(
import sys, dbfread

def show(v):
    if v is None: return 'NULL'
    if v is True: return '1'
    if v is False: return '0'
    if isinstance(v, bytes): return v.hex()
    return str(v)

t = dbfread.DBF(sys.argv[1], encoding='cp1250', char_decode_errors='strict',
                ignore_missing_memofile=True)
print('fields ' + ','.join(t.field_names))
for r in t:
    print('|'.join(show(v) for v in r.values()))
for r in t.deleted:
    print('* ' + '|'.join(show(v) for v in r.values()))
)PY";

}  // namespace

std::string runPython(const std::string& program, const std::vector<std::string>& args) {
    TempDir dir;
    const fs::path script = dir / "program.py";
    writeBytes(script, program);
    std::string cmd = std::string(ORVELIN_PYTHON) + " " + quote(script.string());
    for (const auto& a : args) cmd += " " + quote(a);
    // Stderr joins the captured output, so a Python traceback appears in the failure message.
    cmd += " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot start " << ORVELIN_PYTHON;
        return {};
    }
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose returns a wait status, so a signal as well as a nonzero exit counts as failure.
    const int status = ::pclose(p);
    if (status != 0) {
        ADD_FAILURE() << "python failed (status " << status << "):\n" << out;
        return {};
    }
    return out;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A failed run yields "", which splitLines turns into an empty vector.
std::vector<std::string> dbfreadDump(const fs::path& file) { return splitLines(runPython(kDumpProgram, {file.string()})); }

std::string show(const dbase::Value& v) {
    if (dbase::isNull(v)) return "NULL";
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (const auto* r = std::get_if<double>(&v)) {
        char buf[64];
        // %.15g drops trailing zeros: 2.5 prints as "2.5", and 1e20 as "1e+20".
        std::snprintf(buf, sizeof buf, "%.15g", *r);
        return buf;
    }
    // Any other value is read as a string; std::get throws std::bad_variant_access if v holds
    // another alternative.
    return std::get<std::string>(v);
}

std::vector<std::string> showRows(const dbase::Rows& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows.rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + show(row[i]);
        out.push_back(line);
    }
    return out;
}

std::string rawTable(uint8_t version, uint8_t codePage, const std::vector<RawField>& fields,
                     const std::vector<std::string>& records, bool eofMark, std::string_view backlink) {
    const bool foxpro = version == 0x30 || version == 0x31;
    // Starts at 1 for the deletion flag that begins each record.
    uint32_t recordLength = 1;
    for (const auto& f : fields) recordLength += uint32_t(f.width);
    // Two fields give 32 + 64 + 1 = 97 bytes; for versions 0x30 and 0x31 the 263-byte backlink
    // area makes it 360.
    const uint32_t headerLength = 32 + 32 * uint32_t(fields.size()) + 1 + (foxpro ? 263 : 0);
    std::string b(headerLength, '\0');
    b[0] = char(version);
    b[1] = char(124);
    b[2] = char(3);
    b[3] = char(15);
    put32(b, 4, uint32_t(records.size()));
    put16(b, 8, uint16_t(headerLength));
    put16(b, 10, uint16_t(recordLength));
    b[29] = char(codePage);
    uint32_t offset = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        const RawField& f = fields[i];
        const size_t d = 32 + 32 * i;
        // The name is written without a terminator; the zeros from b's construction pad it.
        b.replace(d, f.name.size(), f.name);
        b[d + 11] = f.type;
        // Each field's offset within the record counts from 1, past the flag, so widths 10 and 5
        // give offsets 1 and 11.
        if (foxpro) put32(b, d + 12, offset);
        b[d + 16] = char(f.width);
        b[d + 17] = char(f.decimals);
        b[d + 18] = char(f.flags);
        offset += uint32_t(f.width);
    }
    b[32 + 32 * fields.size()] = 0x0D;
    // The backlink fills the start of the 263-byte area, and the rest stays zero.
    if (foxpro) b.replace(headerLength - 263, backlink.size(), backlink);
    for (const auto& r : records) {
        // Records are given whole, flag included, and must match recordLength exactly.
        if (r.size() != recordLength) throw std::logic_error("record of the wrong length: " + r);
        b += r;
    }
    if (eofMark) b += char(0x1A);
    return b;
}

int startChild(const std::function<int()>& work) {
    // Flushing before fork keeps buffered stdio output from being written twice, once by each
    // process.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Stays 1 when work throws.
        int code = 1;
        try {
            code = work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child %d: %s\n", int(::getpid()), e.what());
        }
        // _exit does not flush stdio, so the child flushes first.
        std::fflush(nullptr);
        ::_exit(code);
    }
    return int(pid);
}

namespace {

std::string describe(int status) {
    if (WIFSIGNALED(status))
        return "[child killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")]";
    // Any exit that is neither a signal nor status 0 is reported with its status.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "[child exited with status " + std::to_string(WEXITSTATUS(status)) + "]";
    return {};
}

}  // namespace

std::string waitChild(int pid) {
    int status = 0;
    // Retries when a signal interrupts the wait.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return "[waitpid failed]";
    return describe(status);
}

std::string inChild(const std::function<std::string()>& work) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        ::close(fds[0]);
        std::string report;
        try {
            report = work();
        } catch (const std::exception& e) {
            report = std::string("unexpected exception: ") + e.what();
        }
        // Loops over partial writes and stops at the first error.
        size_t done = 0;
        while (done < report.size()) {
            const ssize_t w = ::write(fds[1], report.data() + done, report.size() - done);
            if (w <= 0) break;
            done += size_t(w);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buf[4096];
    ssize_t n;
    // Read returns 0 only when every write end is closed, so the parent drops its own write end
    // before reading.
    while ((n = ::read(fds[0], buf, sizeof buf)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        report.append(buf, size_t(n));
    }
    ::close(fds[0]);
    // After a clean exit waitChild adds "", so the result is exactly work's report; after a crash,
    // any partial report is followed by the bracketed description.
    return report + waitChild(int(pid));
}

}  // namespace enginetest
