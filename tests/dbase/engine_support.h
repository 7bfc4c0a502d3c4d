// Helpers shared by the engine's file-level tests: scratch folders, raw bytes,
// the independent Python reader, and work done in a child process.
#pragma once

#include "dbase/sql.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <stdlib.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace enginetest {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
// Inline, so the core and register tests use it without the engine tests' helpers.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "orvelin-engine-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(std::string_view name) const { return path_ / name; }

private:
    fs::path path_;
};

std::string readBytes(const fs::path& file);
void writeBytes(const fs::path& file, std::string_view bytes);

uint32_t le32(std::string_view bytes, size_t at);
uint16_t le16(std::string_view bytes, size_t at);
void put32(std::string& bytes, size_t at, uint32_t v);
void put16(std::string& bytes, size_t at, uint16_t v);

// Runs a Python program with /usr/bin/python3 and returns what it printed.
// A program that fails makes the current test fail and yields "".
std::string runPython(const std::string& program, const std::vector<std::string>& args);

// Reads a table with dbfread (encoding cp1250) and lists it one line per record:
// "fields A,B,C", then the live records, then "* " and each deleted record.
// Values are joined by '|': NULL for none, 1/0 for logicals, ISO dates,
// hexadecimal for raw bytes.
std::vector<std::string> dbfreadDump(const fs::path& file);

// The same lines as dbfreadDump() gives for values, from our own engine.
std::string show(const dbase::Value& v);
std::vector<std::string> showRows(const dbase::Rows& rows);

std::vector<std::string> splitLines(const std::string& text);

// A field of a file put together byte by byte (the way another writer would).
struct RawField {
    std::string name;
    char type;
    int width;
    int decimals = 0;
    uint8_t flags = 0;
};

// The bytes of a table file: header, descriptors (with offsets for Visual FoxPro),
// terminator, the 263-byte backlink area for Visual FoxPro, the records (each
// given whole, deletion flag first) and, when asked, the end-of-file byte.
std::string rawTable(uint8_t version, uint8_t codePage, const std::vector<RawField>& fields,
                     const std::vector<std::string>& records, bool eofMark, std::string_view backlink = {});

// Starts `work` in a child process, whose exit code is what `work` returns
// (1 when it throws; the message goes to stderr).
int startChild(const std::function<int()>& work);

// Waits for a child: "" when it exited with 0, otherwise how it ended.
std::string waitChild(int pid);

// Runs `work` in a child process and returns what it returned; a child that dies
// (a crash, an abort) yields a description of how it ended.
std::string inChild(const std::function<std::string()>& work);

}  // namespace enginetest
