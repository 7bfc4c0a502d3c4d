#include "csv.h"

#include <charconv>
#include <type_traits>

namespace orvelin::admin {

namespace {

bool needsQuotes(std::string_view text) {
    for (const char c : text)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
    return false;
}

}  // namespace

void appendCsvField(std::string& line, std::string_view text) {
    if (!needsQuotes(text)) {
        line += text;
        return;
    }
    line += '"';
    for (char c : text) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

void appendCsvValue(std::string& line, const dbase::Value& value) {
    std::visit(
        [&line](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return;
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                char buf[24];
                line.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
            } else if constexpr (std::is_same_v<T, double>) {
                char buf[64];
                auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
                const std::string_view text(buf, ec == std::errc() ? std::size_t(end - buf) : 0);
                line += text;
                // A whole real keeps its ".0" so it does not pass for an integer.
                if (text.find_first_not_of("-0123456789") == std::string_view::npos) line += ".0";
            } else {
                appendCsvField(line, v);
            }
        },
        value);
}

void endCsvLine(std::string& line, std::size_t lineStart, int fields) {
    // A lone empty field is written quoted, so that the line is not blank
    // (readers skip blank lines and would lose the row).
    if (fields == 1 && line.size() == lineStart) line += "\"\"";
    line += "\r\n";
}

std::string csvField(std::string_view text) {
    std::string out;
    appendCsvField(out, text);
    return out;
}

std::string csvLine(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) line += ',';
        appendCsvField(line, fields[i]);
    }
    endCsvLine(line, 0, int(fields.size()));
    return line;
}

std::string csvValue(const dbase::Value& value) {
    // Text as it is: quoting is the line's business.
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    std::string out;
    appendCsvValue(out, value);
    return out;
}

}  // namespace orvelin::admin
