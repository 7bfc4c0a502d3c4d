// Build-time generator of the templates that are not plain text: the workbooks
// (.xlsx) from their line descriptions, the empty dBase tables of the statistics
// office's files from their field lists, and Windows-1250 texts from UTF-8 sources.
//
//   orvelin-template-gen xlsx BOOK.txt OUT.xlsx
//   orvelin-template-gen dbf FIELDS.csv OUT.dbf
//   orvelin-template-gen text1250 IN.txt OUT.txt
//   orvelin-template-gen bulletin1|bulletin2|bulletin12 FORM.txt OUT.rtf
//
// Every output is the same byte for byte from one build to the next (fixed dates
// in the archives), so the program carries the same templates whoever built it.
#include "bulletin_rtf.h"
#include "dbase/cp1250.h"
#include "documents/workbook_package.h"
#include "gen_text.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using orvelin::workbook::ParseRef;
using orvelin::workbook::Part;
using orvelin::workbook::RefName;
using orvelin::workbook::WritePackage;
using orvelin::workbook::XmlText;

// Errors the generator raises itself. main catches any std::exception, so these and library errors
// end the run the same way.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string readFile(const std::string& path) {
    // Binary mode hands CR LF through unchanged; lines() strips the CR later.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The stream is checked again after the write to catch a failed write. If anything throws,
    // main removes the output, so no partial file is left.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw Failure("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw Failure("cannot write " + path);
}

using templategen::lines;
using templategen::split;
using templategen::trim;

int toInt(const std::string& s, const std::string& where) {
    try {
        size_t used = 0;
        // The whole string must be consumed, so "12a" fails (2 of 3 characters used), and so does
        // "". Out-of-range values throw std::out_of_range, which is caught here too. std::stoi
        // skips leading blanks but not trailing ones.
        const int v = std::stoi(s, &used);
        if (used != s.size()) throw std::invalid_argument(s);
        return v;
    } catch (const std::exception&) {
        throw Failure(where + ": not a whole number: '" + s + "'");
    }
}

// ---------------------------------------------------------------- dBase skeletons

// An empty Visual FoxPro table: 32-byte header, one 32-byte descriptor per field,
// the terminator 0x0D and the 263-byte backlink area; no records and no end-of-file
// byte. The last-update date and the code page mark are those of the files the
// statistics office hands out.
std::string buildSkeleton(const std::string& description, const std::string& source) {
    // offset is the record byte where the field starts. It is taken from the description and
    // checked, not computed.
    struct Field {
        std::string name;
        char type;
        int width;
        int offset;
    };
    std::vector<Field> fields;
    int next = 1;  // byte 0 of a record is the deletion flag
    int lineNo = 0;
    for (const std::string& raw : lines(description)) {
        ++lineNo;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        const std::string where = source + ":" + std::to_string(lineNo);
        const auto parts = split(line, ',');
        if (parts.size() != 4) throw Failure(where + ": expected name,type,width,offset");
        // type is filled only after it is validated below. Each part is trimmed on its own.
        Field f{trim(parts[0]), 0, toInt(trim(parts[2]), where), toInt(trim(parts[3]), where)};
        const std::string type = trim(parts[1]);
        if (type != "N" && type != "C" && type != "D") throw Failure(where + ": type must be N, C or D");
        f.type = type[0];
        // The descriptor keeps bytes 0 to 10 for the name and byte 11 for the type, so a name of
        // at most 10 characters always leaves a zero byte after it in the zeroed header.
        if (f.name.empty() || f.name.size() > 10) throw Failure(where + ": a field name has 1 to 10 characters");
        for (char c : f.name)
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
                throw Failure(where + ": field names are written in capitals, digits and '_'");
        if (f.width < 1 || f.width > 254) throw Failure(where + ": width out of range");
        if (f.type == 'D' && f.width != 8) throw Failure(where + ": a date field is 8 bytes wide");
        // Fields must follow each other without gaps or overlaps. A first field at offset 1 with
        // width 8 ends at 9, so the next line must give offset 9.
        if (f.offset != next)
            throw Failure(where + ": offset " + std::to_string(f.offset) + ", the previous field ends at " +
                          std::to_string(next));
        next = f.offset + f.width;
        fields.push_back(f);
    }
    if (fields.empty()) throw Failure(source + ": no fields");

    // For 3 fields this is 32 + 96 + 1 + 263 = 392. The record length is next, which already
    // counts the deletion byte: widths 8 and 10 give 19.
    const int headerLength = 32 + 32 * static_cast<int>(fields.size()) + 1 + 263;
    const int recordLength = next;
    // Every byte starts at zero, so the record count at bytes 4 to 7 and every unset header byte
    // stay 0.
    std::string out(static_cast<size_t>(headerLength), '\0');
    // Writes two bytes, the low one first.
    auto put16 = [&](size_t at, int v) {
        out[at] = static_cast<char>(v & 0xFF);
        out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    out[0] = 0x30;  // Visual FoxPro table
    out[1] = 15;    // last update: year, month, day
    out[2] = 2;
    out[3] = 5;
    // The header length and record length are the little-endian words at bytes 8 and 10 of the
    // header.
    put16(8, headerLength);
    put16(10, recordLength);
    out[29] = 0x03;  // code page mark: Windows ANSI
    size_t at = 32;
    for (const Field& f : fields) {
        for (size_t i = 0; i < f.name.size(); ++i) out[at + i] = f.name[i];
        out[at + 11] = f.type;
        // The field's offset goes to bytes 12 to 15, low byte first, and its width goes to byte
        // 16.
        for (int i = 0; i < 4; ++i) out[at + 12 + i] = static_cast<char>((f.offset >> (8 * i)) & 0xFF);
        out[at + 16] = static_cast<char>(f.width);
        at += 32;
    }
    // The terminator sits at 32 + 32 × fields; the 263 bytes after it stay zero.
    out[at] = 0x0D;
    return out;
}

// ---------------------------------------------------------------- workbooks

// Cell styles a description may name. The list row of a template ("model row")
// uses t, tc, n and d; dates get the office's dd.mm.yyyy format.
enum StyleId { kNormal, kBold, kTitle, kBig, kCenter, kBoldCenter, kHeader, kText, kTextCenter, kNumber, kDate, kNote, kRight };

// The values are StyleId numbers, which are also the positions in cellXfs, because stylesXml
// writes its xfs in StyleId order. Adding a style means keeping both lists in the same order.
const std::map<std::string, int>& styleNames() {
    static const std::map<std::string, int> names = {
        {"normal", kNormal}, {"bold", kBold}, {"title", kTitle}, {"big", kBig},
        {"center", kCenter}, {"boldc", kBoldCenter}, {"header", kHeader}, {"t", kText},
        {"tc", kTextCenter}, {"n", kNumber}, {"d", kDate}, {"note", kNote}, {"right", kRight},
    };
    return names;
}

struct CellRef {
    int row = 0;  // 1-based
    int col = 0;  // 1-based
};

CellRef parseRef(const std::string& ref, const std::string& where) {
    CellRef r;
    // ParseRef fills the column first and then the row; a reference it rejects becomes a Failure
    // naming the line.
    if (!ParseRef(ref, r.col, r.row)) throw Failure(where + ": bad cell reference '" + ref + "'");
    return r;
}

// A measure as the spreadsheet programs write it ("12.75", not "12.750000000000002").
std::string measure(double v) {
    // %g keeps six significant digits and drops trailing zeros: 8.43 stays "8.43" and 15.0 becomes
    // "15".
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// cells is a std::map keyed by (row, column), so iteration runs row by row and left to right
// within a row. The sheet writer relies on this to open each row element once and in order.
struct Book {
    std::string sheet = "Foaie1";
    std::string title;
    bool landscape = false;
    std::vector<double> widths;
    std::map<int, double> heights;
    std::vector<std::pair<CellRef, CellRef>> merges;
    std::map<std::pair<int, int>, std::pair<int, std::string>> cells;  // (row, col) -> (style, text)
};

int styleOf(const std::string& name, const std::string& where) {
    const auto it = styleNames().find(name);
    // An unknown style name becomes a Failure naming the description line.
    if (it == styleNames().end()) throw Failure(where + ": unknown style '" + name + "'");
    return it->second;
}

// One directive a line, fields separated by '|'; lines starting with "//" are notes.
//   sheet|NAME            title|DOCUMENT TITLE      landscape
//   widths|W1|W2|...      height|ROW|POINTS         merge|A1:E1
//   cell|REF|STYLE|TEXT   cells|REF|STYLE|TEXT|TEXT|...   (to the right of REF)
Book parseBook(const std::string& description, const std::string& source) {
    Book book;
    int lineNo = 0;
    for (const std::string& raw : lines(description)) {
        ++lineNo;
        const std::string where = source + ":" + std::to_string(lineNo);
        // The blank and note test uses the trimmed line, but the fields come from the raw line, so
        // texts keep their blanks and a leading blank makes the directive unknown (" cell" is not
        // "cell").
        if (trim(raw).empty() || trim(raw).rfind("//", 0) == 0) continue;
        const auto parts = split(raw, '|');
        // split always returns at least one part, so parts[0] exists even for a line without '|'.
        const std::string& what = parts[0];
        auto need = [&](size_t n) {
            if (parts.size() < n) throw Failure(where + ": too few fields for '" + what + "'");
        };
        if (what == "sheet") {
            need(2);
            book.sheet = parts[1];
        } else if (what == "title") {
            need(2);
            book.title = parts[1];
        } else if (what == "landscape") {
            book.landscape = true;
        } else if (what == "widths") {
            // The i-th width belongs to column i + 1. A width that is not a number makes std::stod
            // throw, and main reports it.
            for (size_t i = 1; i < parts.size(); ++i) book.widths.push_back(std::stod(parts[i]));
        } else if (what == "height") {
            need(3);
            // A later height line for the same row replaces the earlier one.
            book.heights[toInt(parts[1], where)] = std::stod(parts[2]);
        } else if (what == "merge") {
            need(2);
            const auto ends = split(parts[1], ':');
            if (ends.size() != 2) throw Failure(where + ": merge needs FROM:TO");
            const CellRef a = parseRef(ends[0], where), b = parseRef(ends[1], where);
            // A one-cell merge such as A1:A1 passes this check.
            if (b.row < a.row || b.col < a.col) throw Failure(where + ": merge corners reversed");
            book.merges.emplace_back(a, b);
        } else if (what == "cell" || what == "cells") {
            need(4);
            const CellRef start = parseRef(parts[1], where);
            const int style = styleOf(parts[2], where);
            // "cell" needs exactly four fields, so a '|' in its text is an error instead of
            // spilling into the next column.
            if (what == "cell" && parts.size() != 4) throw Failure(where + ": a cell has one text ('|' is not allowed in it)");
            for (size_t i = 3; i < parts.size(); ++i)
                book.cells[{start.row, start.col + static_cast<int>(i) - 3}] = {style, parts[i]};
        } else {
            throw Failure(where + ": unknown directive '" + what + "'");
        }
    }
    // The cells covered by a merge take the style of its first cell, so borders and
    // fills run across the whole merged area.
    for (const auto& [a, b] : book.merges) {
        const auto first = book.cells.find({a.row, a.col});
        // A merge whose first cell was never given falls back to kNormal.
        const int style = first == book.cells.end() ? kNormal : first->second.first;
        for (int r = a.row; r <= b.row; ++r)
            for (int c = a.col; c <= b.col; ++c)
                if (r != a.row || c != a.col) {
                    // A covered cell may already exist with an empty text, for example from an
                    // overlapping merge. Only a covered cell holding text is an error.
                    if (book.cells.count({r, c}) && !book.cells[{r, c}].second.empty())
                        throw Failure(source + ": text inside the merged area at " + RefName(r, c));
                    book.cells[{r, c}] = {style, std::string()};
                }
    }
    // The merge loop may have created cells, so a description with only merge lines passes this
    // check.
    if (book.cells.empty()) throw Failure(source + ": no cells");
    return book;
}

// Writes the XML declaration, then the root element with ns as its default namespace, and returns
// that element.
pugi::xml_node root(pugi::xml_document& doc, const char* name, const char* ns) {
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    auto node = doc.append_child(name);
    node.append_attribute("xmlns") = ns;
    return node;
}

const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* kPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";

std::string stylesXml() {
    pugi::xml_document doc;
    // The element order below follows the order the spreadsheet schema gives for a styleSheet.
    auto ss = root(doc, "styleSheet", kMain);
    auto numFmts = ss.append_child("numFmts");
    numFmts.append_attribute("count") = 1;
    auto nf = numFmts.append_child("numFmt");
    // 164 is the number the xfs below use for this dd.mm.yyyy format.
    nf.append_attribute("numFmtId") = 164;
    nf.append_attribute("formatCode") = "dd\\.mm\\.yyyy";

    struct Font {
        bool bold, italic;
        int size;
    };
    // Font indices as the xfs use them: 0 plain 10 pt, 1 bold 10, 2 bold 12, 3 bold 14, 4 italic
    // 9.
    const Font fonts[] = {{false, false, 10}, {true, false, 10}, {true, false, 12}, {true, false, 14}, {false, true, 9}};
    auto fontsNode = ss.append_child("fonts");
    fontsNode.append_attribute("count") = static_cast<int>(std::size(fonts));
    for (const Font& f : fonts) {
        auto font = fontsNode.append_child("font");
        if (f.bold) font.append_child("b");
        if (f.italic) font.append_child("i");
        font.append_child("sz").append_attribute("val") = f.size;
        font.append_child("name").append_attribute("val") = "Arial";
        font.append_child("family").append_attribute("val") = 2;
        font.append_child("charset").append_attribute("val") = 238;
    }

    auto fills = ss.append_child("fills");
    fills.append_attribute("count") = 3;
    fills.append_child("fill").append_child("patternFill").append_attribute("patternType") = "none";
    fills.append_child("fill").append_child("patternFill").append_attribute("patternType") = "gray125";
    // Fill 2 is the grey one; only the header style uses it.
    auto grey = fills.append_child("fill").append_child("patternFill");
    grey.append_attribute("patternType") = "solid";
    grey.append_child("fgColor").append_attribute("rgb") = "FFE0E0E0";
    grey.append_child("bgColor").append_attribute("indexed") = 64;

    auto borders = ss.append_child("borders");
    borders.append_attribute("count") = 2;
    auto none = borders.append_child("border");
    for (const char* side : {"left", "right", "top", "bottom", "diagonal"}) none.append_child(side);
    // Border 1 is thin on all four sides; the list-row and header styles use it.
    auto thin = borders.append_child("border");
    for (const char* side : {"left", "right", "top", "bottom"}) {
        auto s = thin.append_child(side);
        s.append_attribute("style") = "thin";
        s.append_child("color").append_attribute("indexed") = 64;
    }
    thin.append_child("diagonal");

    auto csx = ss.append_child("cellStyleXfs");
    csx.append_attribute("count") = 1;
    auto base = csx.append_child("xf");
    base.append_attribute("numFmtId") = 0;
    base.append_attribute("fontId") = 0;
    base.append_attribute("fillId") = 0;
    base.append_attribute("borderId") = 0;

    struct Xf {
        int numFmt, font, fill, border;
        const char* horizontal;  // nullptr: general
        bool wrap;
    };
    // In the order of StyleId.
    const Xf xfs[] = {
        {0, 0, 0, 0, nullptr, false},      // normal
        {0, 1, 0, 0, nullptr, false},      // bold
        {0, 2, 0, 0, "center", false},     // title
        {0, 3, 0, 0, "center", false},     // big
        {0, 0, 0, 0, "center", false},     // center
        {0, 1, 0, 0, "center", false},     // boldc
        {0, 1, 2, 1, "center", true},      // header
        {49, 0, 0, 1, "left", true},       // t: text
        {49, 0, 0, 1, "center", false},    // tc: text, centred
        {1, 0, 0, 1, "center", false},     // n: whole number
        {164, 0, 0, 1, "center", false},   // d: date
        {0, 4, 0, 0, nullptr, false},      // note
        {0, 0, 0, 0, "right", false},      // right
    };
    auto cx = ss.append_child("cellXfs");
    cx.append_attribute("count") = static_cast<int>(std::size(xfs));
    for (const Xf& x : xfs) {
        auto xf = cx.append_child("xf");
        xf.append_attribute("numFmtId") = x.numFmt;
        xf.append_attribute("fontId") = x.font;
        xf.append_attribute("fillId") = x.fill;
        xf.append_attribute("borderId") = x.border;
        xf.append_attribute("xfId") = 0;
        // The apply flags are written only for non-zero ids, so the normal style carries none.
        if (x.numFmt) xf.append_attribute("applyNumberFormat") = 1;
        if (x.font) xf.append_attribute("applyFont") = 1;
        if (x.fill) xf.append_attribute("applyFill") = 1;
        if (x.border) xf.append_attribute("applyBorder") = 1;
        // Styles with neither a horizontal alignment nor wrapping get no alignment element and
        // keep the default vertical position. Every other style is centred vertically.
        if (x.horizontal || x.wrap) {
            xf.append_attribute("applyAlignment") = 1;
            auto al = xf.append_child("alignment");
            if (x.horizontal) al.append_attribute("horizontal") = x.horizontal;
            al.append_attribute("vertical") = "center";
            if (x.wrap) al.append_attribute("wrapText") = 1;
        }
    }
    auto cs = ss.append_child("cellStyles");
    cs.append_attribute("count") = 1;
    auto normal = cs.append_child("cellStyle");
    normal.append_attribute("name") = "Normal";
    normal.append_attribute("xfId") = 0;
    normal.append_attribute("builtinId") = 0;
    return XmlText(doc);
}

std::vector<Part> workbookParts(const Book& book) {
    // Texts go to the shared string table in order of first appearance.
    std::vector<std::string> strings;
    std::map<std::string, int> index;
    // Both maxima start at 1, so the dimension is at least A1.
    int maxRow = 1, maxCol = 1;
    for (const auto& [pos, cell] : book.cells) {
        maxRow = std::max(maxRow, pos.first);
        maxCol = std::max(maxCol, pos.second);
        // Empty texts stay out of the table, and their cells are written with a style and no
        // value. Texts are numbered in the map's row-then-column order.
        if (!cell.second.empty() && !index.count(cell.second)) {
            index[cell.second] = static_cast<int>(strings.size());
            strings.push_back(cell.second);
        }
    }

    std::vector<Part> parts;
    // The lambda is called at once; its result is the content-types text, which lists one override
    // for each part pushed below.
    parts.push_back({"[Content_Types].xml", [] {
                         pugi::xml_document doc;
                         auto types = root(doc, "Types", "http://schemas.openxmlformats.org/package/2006/content-types");
                         auto def = [&](const char* ext, const char* type) {
                             auto d = types.append_child("Default");
                             d.append_attribute("Extension") = ext;
                             d.append_attribute("ContentType") = type;
                         };
                         auto over = [&](const char* part, const char* type) {
                             auto o = types.append_child("Override");
                             o.append_attribute("PartName") = part;
                             o.append_attribute("ContentType") = type;
                         };
                         def("rels", "application/vnd.openxmlformats-package.relationships+xml");
                         def("xml", "application/xml");
                         over("/xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
                         over("/xl/worksheets/sheet1.xml",
                              "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
                         over("/xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
                         over("/xl/sharedStrings.xml",
                              "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");
                         over("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
                         over("/docProps/app.xml",
                              "application/vnd.openxmlformats-officedocument.extended-properties+xml");
                         return XmlText(doc);
                     }()});

    // Ids are rId1, rId2 and so on, in list order. The sheet element in workbook.xml refers to
    // rId1, so the worksheet must stay first in the list passed at 1055.
    auto relationships = [](std::initializer_list<std::pair<const char*, const char*>> rels, const char* typeBase) {
        pugi::xml_document doc;
        auto r = root(doc, "Relationships", kPkgRel);
        int n = 1;
        for (const auto& [type, target] : rels) {
            auto rel = r.append_child("Relationship");
            rel.append_attribute("Id") = ("rId" + std::to_string(n++)).c_str();
            rel.append_attribute("Type") = (std::string(typeBase) + type).c_str();
            rel.append_attribute("Target") = target;
        }
        return XmlText(doc);
    };
    const char* officeRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    {
        pugi::xml_document doc;
        auto r = root(doc, "Relationships", kPkgRel);
        auto add = [&](const char* id, const std::string& type, const char* target) {
            auto rel = r.append_child("Relationship");
            rel.append_attribute("Id") = id;
            rel.append_attribute("Type") = type.c_str();
            rel.append_attribute("Target") = target;
        };
        add("rId1", std::string(officeRel) + "officeDocument", "xl/workbook.xml");
        add("rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
            "docProps/core.xml");
        add("rId3", std::string(officeRel) + "extended-properties", "docProps/app.xml");
        parts.push_back({"_rels/.rels", XmlText(doc)});
    }
    {
        pugi::xml_document doc;
        // The core properties use prefixed namespaces, so root() does not fit. The declaration is
        // added afterwards with prepend_child, so it comes before the root element.
        auto props = doc.append_child("cp:coreProperties");
        props.append_attribute("xmlns:cp") = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
        props.append_attribute("xmlns:dc") = "http://purl.org/dc/elements/1.1/";
        props.append_attribute("xmlns:dcterms") = "http://purl.org/dc/terms/";
        props.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
        // With no title line, the sheet name becomes the document title.
        props.append_child("dc:title").text() = book.title.empty() ? book.sheet.c_str() : book.title.c_str();
        props.append_child("dc:creator").text() = "Orvelin";
        doc.prepend_child(pugi::node_declaration).append_attribute("version") = "1.0";
        parts.push_back({"docProps/core.xml", XmlText(doc)});
    }
    {
        pugi::xml_document doc;
        auto props = root(doc, "Properties", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties");
        props.append_child("Application").text() = "Orvelin";
        parts.push_back({"docProps/app.xml", XmlText(doc)});
    }
    {
        pugi::xml_document doc;
        auto wb = root(doc, "workbook", kMain);
        wb.append_attribute("xmlns:r") = kRel;
        wb.append_child("bookViews").append_child("workbookView");
        auto sheet = wb.append_child("sheets").append_child("sheet");
        sheet.append_attribute("name") = book.sheet.c_str();
        sheet.append_attribute("sheetId") = 1;
        sheet.append_attribute("r:id") = "rId1";
        parts.push_back({"xl/workbook.xml", XmlText(doc)});
    }
    parts.push_back({"xl/_rels/workbook.xml.rels",
                     relationships({{"worksheet", "worksheets/sheet1.xml"},
                                    {"styles", "styles.xml"},
                                    {"sharedStrings", "sharedStrings.xml"}},
                                   officeRel)});
    {
        pugi::xml_document doc;
        auto ws = root(doc, "worksheet", kMain);
        ws.append_attribute("xmlns:r") = kRel;
        // fitToPage here, with fitToWidth 1 and fitToHeight 0 in pageSetup, prints the sheet one
        // page wide and as many pages tall as it needs.
        ws.append_child("sheetPr").append_child("pageSetUpPr").append_attribute("fitToPage") = 1;
        // The range runs from A1 to the cell at the largest row and the largest column found
        // above, which need not be one cell of the description.
        ws.append_child("dimension").append_attribute("ref") = ("A1:" + RefName(maxRow, maxCol)).c_str();
        auto view = ws.append_child("sheetViews").append_child("sheetView");
        view.append_attribute("workbookViewId") = 0;
        ws.append_child("sheetFormatPr").append_attribute("defaultRowHeight") = "12.75";
        if (!book.widths.empty()) {
            auto cols = ws.append_child("cols");
            // Each width gets a col element covering just its own column (min equals max).
            for (size_t i = 0; i < book.widths.size(); ++i) {
                auto col = cols.append_child("col");
                col.append_attribute("min") = static_cast<int>(i + 1);
                col.append_attribute("max") = static_cast<int>(i + 1);
                col.append_attribute("width") = measure(book.widths[i]).c_str();
                col.append_attribute("customWidth") = 1;
            }
        }
        auto data = ws.append_child("sheetData");
        int currentRow = 0;
        pugi::xml_node rowNode;
        auto openRow = [&](int r) {
            rowNode = data.append_child("row");
            rowNode.append_attribute("r") = r;
            if (book.heights.count(r)) {
                rowNode.append_attribute("ht") = measure(book.heights.at(r)).c_str();
                rowNode.append_attribute("customHeight") = 1;
            }
            currentRow = r;
        };
        for (const auto& [pos, cell] : book.cells) {
            // Because book.cells is ordered, a row element is opened only when the row number
            // changes, and it receives its height if one was given.
            if (pos.first != currentRow) openRow(pos.first);
            auto c = rowNode.append_child("c");
            c.append_attribute("r") = RefName(pos.first, pos.second).c_str();
            // kNormal is xf 0, the default, so its cells carry no s attribute.
            if (cell.first != kNormal) c.append_attribute("s") = cell.first;
            if (!cell.second.empty()) {
                c.append_attribute("t") = "s";
                // The value of a shared-string cell is the text's position in the table, written
                // as a number.
                c.append_child("v").text() = index.at(cell.second);
            }
        }
        // This is checked here, after the cells are known, rather than in parseBook, so the
        // message names the row but no description line.
        for (const auto& [r, h] : book.heights)
            if (std::none_of(book.cells.begin(), book.cells.end(), [r = r](const auto& e) { return e.first.first == r; }))
                throw Failure("a row height is given for row " + std::to_string(r) + ", which has no cells");
        if (!book.merges.empty()) {
            auto merges = ws.append_child("mergeCells");
            merges.append_attribute("count") = static_cast<int>(book.merges.size());
            for (const auto& [a, b] : book.merges)
                merges.append_child("mergeCell").append_attribute("ref") =
                    (RefName(a.row, a.col) + ":" + RefName(b.row, b.col)).c_str();
        }
        // Page margins in SpreadsheetML are in inches.
        auto margins = ws.append_child("pageMargins");
        margins.append_attribute("left") = "0.6";
        margins.append_attribute("right") = "0.4";
        margins.append_attribute("top") = "0.6";
        margins.append_attribute("bottom") = "0.6";
        margins.append_attribute("header") = "0.3";
        margins.append_attribute("footer") = "0.3";
        auto setup = ws.append_child("pageSetup");
        setup.append_attribute("paperSize") = 9;  // A4
        setup.append_attribute("orientation") = book.landscape ? "landscape" : "portrait";
        setup.append_attribute("fitToWidth") = 1;
        setup.append_attribute("fitToHeight") = 0;
        parts.push_back({"xl/worksheets/sheet1.xml", XmlText(doc)});
    }
    parts.push_back({"xl/styles.xml", stylesXml()});
    {
        pugi::xml_document doc;
        auto sst = root(doc, "sst", kMain);
        sst.append_attribute("count") = static_cast<int>(strings.size());
        sst.append_attribute("uniqueCount") = static_cast<int>(strings.size());
        for (const std::string& s : strings) {
            auto t = sst.append_child("si").append_child("t");
            // s is never empty, because empty texts never enter strings, so front() and back()
            // always have a character. Leading or trailing blanks need xml:space to survive
            // reading.
            if (s.front() == ' ' || s.back() == ' ') t.append_attribute("xml:space") = "preserve";
            t.text() = s.c_str();
        }
        parts.push_back({"xl/sharedStrings.xml", XmlText(doc)});
    }
    return parts;
}

void writeZip(const std::string& path, const std::vector<Part>& parts) {
    std::vector<const Part*> pointers;
    // WritePackage takes pointers; parts outlives the call, so they stay valid.
    for (const Part& p : parts) pointers.push_back(&p);
    // A fixed date (5 February 2015, noon UTC) keeps the archive the same at every build.
    try {
        WritePackage(path, pointers, std::time_t(1423137600));
    } catch (const orvelin::workbook::PackageError& e) {
        throw Failure("cannot write " + path + ": " + e.what());
    }
}

// ---------------------------------------------------------------- texts

std::string toWindows1250(const std::string& utf8, const std::string& source) {
    std::string out;
    int lineNo = 0;
    // Each line is converted on its own, so an unmappable character is reported with its line
    // number. CR LF is appended after every line, so LF sources come out with CR LF and the output
    // always ends in one; empty input gives empty output.
    for (const std::string& line : lines(utf8)) {
        ++lineNo;
        out += templategen::toCp1250OrThrow(line, source + ":" + std::to_string(lineNo));
        out += "\r\n";
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit codes: 2 for usage or an unknown kind, 1 for a failed run, 0 for success.
    if (argc != 4) {
        std::cerr << "usage: orvelin-template-gen xlsx|dbf|text1250|bulletin1|bulletin2|bulletin12 INPUT OUTPUT\n";
        return 2;
    }
    const std::string kind = argv[1], input = argv[2], output = argv[3];
    try {
        // The input is read before the kind is checked, so a missing input is reported even for an
        // unknown kind.
        const std::string source = readFile(input);
        if (kind == "xlsx") {
            writeZip(output, workbookParts(parseBook(source, input)));
        } else if (kind == "dbf") {
            writeFile(output, buildSkeleton(source, input));
        } else if (kind == "text1250") {
            writeFile(output, toWindows1250(source, input));
        } else if (kind == "bulletin1" || kind == "bulletin2" || kind == "bulletin12") {
            // "bulletin" has 8 characters, so the rest is "1", "2" or "12", exactly the sides
            // bulletinRtf accepts.
            writeFile(output, templategen::bulletinRtf(source, input, std::stoi(kind.substr(8))));
        } else {
            std::cerr << "unknown kind '" << kind << "'\n";
            return 2;
        }
    } catch (const std::exception& e) {
        // The output is removed even when the failure came before any writing, so an output left
        // by an earlier run does not survive a failed one.
        std::remove(output.c_str());
        std::cerr << "orvelin-template-gen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
