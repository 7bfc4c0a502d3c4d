// The pieces of an .xlsx workbook that the list filler and the build-time template
// generator both need: cell references, XML text of a part and the zip package of
// parts. Plain C++ (pugixml, libzip), no Qt, so the generator can use it too.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvelin::workbook {

inline constexpr int kMaxRows = 1048576;  // the most rows a sheet can have
inline constexpr int kMaxColumns = 16384;

// "A", "Z", "AA" ... for columns 1, 26, 27 ...
std::string ColumnName(int column);
// "B12" for row 12, column 2.
std::string RefName(int row, int column);
// "B12" or "$B$12": column 2, row 12. False for anything else, and for a cell
// beyond the sheet's limits.
bool ParseRef(std::string_view s, int& column, int& row);

// A part's XML as the spreadsheet programs write it: UTF-8, no indentation, and a
// bare declaration completed with its encoding and "standalone".
std::string XmlText(const pugi::xml_document& doc);

// One file of the package; a name ending in "/" is a folder entry.
struct Part {
    std::string name;
    std::string data;
};

// A package that cannot be read or written. `opened` tells whether the file was a
// zip package at all. When the file itself failed (`fileError`, its errno), what()
// is the office's whole sentence naming the file and the cause; otherwise it is the
// package's fault, said in a few Romanian words.
class PackageError : public std::runtime_error {
public:
    PackageError(const std::string& why, bool opened, int fileError = 0)
        : std::runtime_error(why), opened(opened), fileError(fileError) {}
    bool opened;
    int fileError;
};

// Every part of the package at `path` (a file name in the system's encoding).
// More than `maxBytes` of parts together is refused.
std::vector<Part> ReadPackage(const std::string& path, std::uint64_t maxBytes);

// Writes the parts as a new package at `path`, compressed at the highest level.
// With `fixedTime` every entry carries that date, so that the same parts always
// give the same bytes. On failure no file is left at `path`.
void WritePackage(const std::string& path, const std::vector<const Part*>& parts,
                  std::optional<std::time_t> fixedTime = std::nullopt);

}  // namespace orvelin::workbook
