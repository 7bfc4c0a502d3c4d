#include "csv.h"

#include <charconv>
#include <type_traits>

namespace orvelin::admin {

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string csvLine(const std::vector<std::string>& fields) {
    // A lone empty field is written quoted, so that the line is not blank
    // (readers skip blank lines and would lose the row).
    if (fields.size() == 1 && fields[0].empty()) return "\"\"\r\n";
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) line += ',';
        line += csvField(fields[i]);
    }
    line += "\r\n";
    return line;
}

std::string csvValue(const dbase::Value& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return std::to_string(v);
            } else if constexpr (std::is_same_v<T, double>) {
                char buf[64];
                auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
                std::string text(buf, ec == std::errc() ? end : buf);
                // A whole real keeps its ".0" so it does not pass for an integer.
                if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
                return text;
            } else {
                return v;
            }
        },
        value);
}

}  // namespace orvelin::admin
