// The statistical bulletin forms as RTF documents, built from a readable form
// description (bulletins/<Kind>.txt). One description gives the three templates
// of a kind: the front side, the back side and both sides (front, page break,
// back). Every box of the paper form is a table cell holding its slot ".N.",
// alone on its line, so the filler replaces it like any placeholder.
//
// Description lines (UTF-8; '#' starts a comment line):
//   title TEXT          centred bold heading
//   subtitle TEXT       centred line under the heading
//   section TEXT        bold heading of a group of questions, ruled below
//   note TEXT           small italic line
//   row CELL | CELL ... one row of the form
//   side 2              the back side starts here
// A CELL is a label ("Anul") or a box ("[.16.]"); either may end in "~W" to give
// its width in centimetres (boxes default to 1 cm). Labels without a width share
// what the row has left.
#include "bulletin_rtf.h"

#include "gen_text.h"

#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace templategen {

namespace {

constexpr int kPageWidth = 11906;  // A4, twips
constexpr int kPageHeight = 16838;
constexpr int kMarginSide = 851;   // 1.5 cm
constexpr int kMarginTop = 567;    // 1 cm
constexpr int kTextWidth = kPageWidth - 2 * kMarginSide;
constexpr double kTwipsPerCm = 566.929;
constexpr double kBoxWidthCm = 1.0;

struct Cell {
    std::string text;  // label text (UTF-8) or the slot ".N."
    bool box = false;
    double widthCm = 0;  // 0: share the rest
};

// UTF-8 text as RTF: Windows-1250 bytes above 127 as \'xx escapes, except the
// capital S with cedilla, which the filler reads as its marker byte and which is
// therefore written as a Unicode escape.
std::string rtfText(const std::string& utf8, const std::string& where) {
    std::string out;
    for (unsigned char c : toCp1250OrThrow(utf8, where)) {
        if (c == '\\' || c == '{' || c == '}') throw std::runtime_error(where + ": '\\', '{' and '}' are not form text");
        if (c == 0xAA) {
            out += "\\u350?";
        } else if (c >= 0x80) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\'%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string header(const std::string& title) {
    std::ostringstream h;
    h << "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1048\\uc1\r\n"
      << "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset238 Times New Roman;}{\\f1\\fswiss\\fprq2\\fcharset238 Arial;}}\r\n"
      << "{\\colortbl;\\red0\\green0\\blue0;\\red217\\green217\\blue217;}\r\n"
      << "{\\stylesheet{\\ql\\widctlpar\\f1\\fs16\\lang1048 \\snext0 Normal;}}\r\n"
      << "{\\info{\\title " << title << "}{\\author Orvelin}}\r\n"
      << "\\paperw" << kPageWidth << "\\paperh" << kPageHeight << "\\margl" << kMarginSide << "\\margr"
      << kMarginSide << "\\margt" << kMarginTop << "\\margb" << kMarginTop << "\r\n"
      << "\\widowctrl\\viewkind1\r\n"
      << "\\sectd\\pgwsxn" << kPageWidth << "\\pghsxn" << kPageHeight << "\\marglsxn" << kMarginSide
      << "\\margrsxn" << kMarginSide << "\\margtsxn" << kMarginTop << "\\margbsxn" << kMarginTop << "\r\n";
    return h.str();
}

class FormWriter {
public:
    FormWriter(std::string source, int side) : source_(std::move(source)), side_(side) {}

    std::string build(const std::string& description) {
        std::string title;
        int lineNo = 0, currentSide = 1;
        bool breakPending = false;
        for (const std::string& raw : lines(description)) {
            ++lineNo;
            const std::string line = trim(raw);
            if (line.empty() || line[0] == '#') continue;
            where_ = source_ + ":" + std::to_string(lineNo);
            const auto space = line.find(' ');
            const std::string word = line.substr(0, space);
            const std::string rest = space == std::string::npos ? "" : trim(line.substr(space + 1));
            if (word == "side") {
                if (rest != "2" || currentSide != 1) throw std::runtime_error(where_ + ": only 'side 2', once");
                currentSide = 2;
                breakPending = side_ == 12;
                continue;
            }
            if (word == "title" && title.empty()) title = rtfText(rest, where_);
            if (side_ != 12 && side_ != currentSide) continue;
            const std::string pageBreak = breakPending ? "\\pagebb" : "";
            if (word == "title") {
                body_ << "\\pard\\plain\\qc\\keepn" << pageBreak << "\\f1\\fs22\\b " << rtfText(rest, where_)
                      << "\\par\r\n";
            } else if (word == "subtitle") {
                body_ << "\\pard\\plain\\qc\\keepn\\sa60" << pageBreak << "\\f1\\fs18 " << rtfText(rest, where_)
                      << "\\par\r\n";
            } else if (word == "section") {
                body_ << "\\pard\\plain\\ql\\keepn\\sb100\\sa30" << pageBreak
                      << "\\brdrb\\brdrs\\brdrw10\\brsp20\\f1\\fs17\\b " << rtfText(rest, where_) << "\\par\r\n";
            } else if (word == "note") {
                body_ << "\\pard\\plain\\ql\\sb40" << pageBreak << "\\f1\\fs14\\i " << rtfText(rest, where_)
                      << "\\par\r\n";
            } else if (word == "row") {
                if (breakPending) throw std::runtime_error(where_ + ": the back side starts with a heading");
                row(rest);
            } else {
                throw std::runtime_error(where_ + ": unknown line '" + word + "'");
            }
            breakPending = false;
        }
        if (title.empty()) throw std::runtime_error(source_ + ": no title");
        if (currentSide != 2) throw std::runtime_error(source_ + ": no 'side 2'");
        // The body ends outside the table, so that what the filler appends after it
        // (a paragraph and a page break) is not taken for another row.
        body_ << "\\pard\\plain\\ql\\f1\\fs16\\par\r\n";
        return header(title) + body_.str() + "}\r\n";
    }

private:
    void row(const std::string& text) {
        std::vector<Cell> cells;
        for (const std::string& part : split(text, '|')) cells.push_back(cell(trim(part)));

        double fixed = 0;
        int shared = 0;
        for (const Cell& c : cells) {
            fixed += c.widthCm;
            if (c.widthCm == 0) ++shared;
        }
        const double fixedTwips = fixed * kTwipsPerCm;
        if (fixedTwips > kTextWidth + 1) throw std::runtime_error(where_ + ": the row is wider than the page");
        // Every row spans the page: word processors stretch a shorter row's cells.
        if (shared == 0 && fixedTwips < kTextWidth - 1) {
            cells.push_back(Cell{});
            shared = 1;
        }
        const double share = shared ? (kTextWidth - fixedTwips) / shared : 0;
        if (shared && share < 0.5 * kTwipsPerCm) throw std::runtime_error(where_ + ": no room left for the labels");

        body_ << "\\trowd\\trgaph40\\trleft0\\trkeep\\trrh340\r\n";
        double right = 0;
        for (const Cell& c : cells) {
            right += c.widthCm ? c.widthCm * kTwipsPerCm : share;
            body_ << "\\clvertalc";
            if (c.box)
                body_ << "\\clbrdrt\\brdrs\\brdrw10 \\clbrdrl\\brdrs\\brdrw10 \\clbrdrb\\brdrs\\brdrw10 "
                         "\\clbrdrr\\brdrs\\brdrw10 ";
            body_ << "\\cellx" << static_cast<int>(right + 0.5) << "\r\n";
        }
        for (const Cell& c : cells) {
            if (c.box)
                body_ << "\\pard\\plain\\intbl\\qc\\f1\\fs18 " << c.text << "\\cell\r\n";
            else
                body_ << "\\pard\\plain\\intbl\\ql\\f1\\fs17 " << rtfText(c.text, where_) << "\\cell\r\n";
        }
        body_ << "\\row\r\n";
    }

    Cell cell(const std::string& text) {
        Cell c;
        std::string t = text;
        const auto tilde = t.rfind('~');
        if (tilde != std::string::npos) {
            try {
                size_t used = 0;
                c.widthCm = std::stod(t.substr(tilde + 1), &used);
                if (used != t.size() - tilde - 1 || c.widthCm <= 0) throw std::invalid_argument(t);
            } catch (const std::exception&) {
                throw std::runtime_error(where_ + ": bad width in '" + text + "'");
            }
            t = trim(t.substr(0, tilde));
        }
        static const std::regex slot(R"(\[\.(\d+)\.\])");
        std::smatch m;
        if (std::regex_match(t, m, slot)) {
            c.box = true;
            c.text = "." + m[1].str() + ".";
            if (c.widthCm == 0) c.widthCm = kBoxWidthCm;
            if (!slots_.insert(std::stoi(m[1].str())).second)
                throw std::runtime_error(where_ + ": slot " + c.text + " appears twice");
        } else {
            // A label never holds a slot by accident: ".3." in a label would be filled.
            static const std::regex stray(R"(\.\d+\.)");
            if (std::regex_search(t, stray)) throw std::runtime_error(where_ + ": '" + t + "' reads as a slot");
            c.text = t;
        }
        return c;
    }

    std::string source_;
    int side_;
    std::string where_;
    std::ostringstream body_;
    std::set<int> slots_;
};

}  // namespace

std::string bulletinRtf(const std::string& description, const std::string& source, int side) {
    if (side != 1 && side != 2 && side != 12) throw std::runtime_error("side must be 1, 2 or 12");
    FormWriter writer(source, side);
    return writer.build(description);
}

}  // namespace templategen
