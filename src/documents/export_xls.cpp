/*
 * Fills an .xlsx template with rows of data and saves the result under a temporary name. XlsxSheet
 * reads every part of the package into memory and parses only the first sheet, with the shared
 * strings decoded for reading. It edits cells, inserts and deletes rows, and on saving writes the
 * parts back in their old order with the sheet replaced. TExportXLSModel drives it in a fixed
 * order: OpenTemplate, then ReplaceMarker and FillFromQuery in any number, then FinishSheet.
 * FillFromQuery finds the "#DBF" template row, copies it once per record and fills the copy's
 * marker cells from a Source.
 */
#include "documents/export_xls.h"

#include "core/services.h"
#include "core/ui_seam.h"
#include "core/workspace.h"
#include "documents/rtf_replace.h"
#include "documents/workbook_package.h"

#include <QCoreApplication>
#include <QDate>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace orvelin {

namespace {

using workbook::kMaxColumns;
using workbook::kMaxRows;
using workbook::ParseRef;
using workbook::Part;
using workbook::RefName;
using workbook::XmlText;

// 256 << 20 is 268435456 bytes, that is 256 MiB.
constexpr std::uint64_t kMaxPackage = 256u << 20;  // bytes read from one template, all parts together

// Processes pending events only when an application object exists, so the export also works
// without one.
void letEventsRun() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// ---------------------------------------------------------------- XML helpers

// The name without its namespace prefix: the parts may be written with one.
const char* localName(const char* name) {
    // Example: "x:row" gives "row"; a name without a colon comes back whole.
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

// Only element nodes match, so text, comments and declarations are passed over.
bool is(const pugi::xml_node& n, const char* local) {
    return n.type() == pugi::node_element && std::strcmp(localName(n.name()), local) == 0;
}

// Returns the first matching child, or a null node that pugixml lets the caller keep chaining on.
pugi::xml_node child(const pugi::xml_node& n, const char* local) {
    for (pugi::xml_node c : n.children())
        if (is(c, local)) return c;
    return {};
}

std::vector<pugi::xml_node> children(const pugi::xml_node& n, const char* local) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c : n.children())
        if (is(c, local)) out.push_back(c);
    return out;
}

bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// parse_declaration keeps the XML declaration so that it is written back. parse_ws_pcdata_single
// keeps a text node made only of spaces when it is an element's only child, so a <t> holding " "
// keeps its space.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

// A parse failure throws XlsError naming the part and pugixml's description, so a broken template
// stops the export before any change.
void parseXml(pugi::xml_document& doc, const std::string& data, const std::string& part) {
    const pugi::xml_parse_result result = doc.load_buffer(data.data(), data.size(), kParseOptions, pugi::encoding_utf8);
    if (!result)
        throw XlsError("Registrul de calcul este deteriorat (" + part + ": " + result.description() + ").");
}

// ---------------------------------------------------------------- cell references

int columnOf(const pugi::xml_node& cell) {
    // Column 0 is the result whenever ParseRef does not set it. After load every cell has an "r",
    // and columns count from 1.
    int column = 0, row = 0;
    ParseRef(cell.attribute("r").value(), column, row);
    return column;
}

// A list of ranges ("A1:C1 E5") after rows were inserted (delta 1) or deleted
// (delta -1) at `at`. A range lying wholly in a deleted row goes; a range around the
// place grows or shrinks. nullopt when nothing is left of the list.
std::optional<std::string> shiftRanges(const std::string& list, int at, int delta) {
    // Tokens are split on whitespace. A token that ParseRef cannot read is copied unchanged.
    std::istringstream in(list);
    std::string token, out;
    while (in >> token) {
        const size_t colon = token.find(':');
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        const bool single = colon == std::string::npos;
        const bool ok = single ? ParseRef(token, c1, r1)
                               : ParseRef(token.substr(0, colon), c1, r1) && ParseRef(token.substr(colon + 1), c2, r2);
        if (ok) {
            if (single) {
                c2 = c1;
                r2 = r1;
            }
            // Inserting at 3: "A2:C4" becomes "A2:C5" because only the end is at or below row 3,
            // and "B3" becomes "B4".
            if (delta > 0) {
                if (r1 >= at) ++r1;
                if (r2 >= at) ++r2;
            } else {
                // Deleting at 3: "B3" and "A3:C3" are dropped. "A2:C4" becomes "A2:C3", and
                // "A3:C5" becomes "A3:C4" because its start stays on the row that moves up into
                // place 3.
                if (r1 == at && r2 == at) continue;
                if (r1 > at) --r1;
                if (r2 >= at) --r2;
            }
            token = single ? RefName(r1, c1) : RefName(r1, c1) + ':' + RefName(r2, c2);
        }
        if (!out.empty()) out += ' ';
        out += token;
    }
    // Returning nullopt lets the callers remove the element that held the list instead of leaving
    // it with an empty range.
    if (out.empty()) return std::nullopt;
    return out;
}

// ---------------------------------------------------------------- texts in cells

bool isHex4(const QString& s, qsizetype at) {
    // Needs all four characters in the string; there is no partial match at its end.
    if (at + 4 > s.size()) return false;
    for (qsizetype i = at; i < at + 4; ++i) {
        const QChar c = s[i];
        if (!(c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
    }
    return true;
}

// "_xHHHH_" at `at`: the way workbooks write characters XML cannot carry.
bool escapeAt(const QString& s, qsizetype at) {
    return at + 7 <= s.size() && s[at] == u'_' && s[at + 1] == u'x' && isHex4(s, at + 2) && s[at + 6] == u'_';
}

QString decodeEscapes(const QString& s) {
    // A fast path: without "_x" no escape can be present, so the string is returned as it is.
    if (!s.contains(QStringLiteral("_x"))) return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        if (escapeAt(s, i)) {
            // Example: "_x000D_" becomes the character 0x0D, and the scan goes on after the
            // closing underscore.
            out += QChar(char16_t(s.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 7;
        } else {
            out += s[i++];
        }
    }
    return out;
}

QString encodeEscapes(const QString& s) {
    QString out;
    out.reserve(s.size());
    auto hex = [&out](char16_t c) {
        out += QStringLiteral("_x") + QString::number(int(c), 16).toUpper().rightJustified(4, u'0') + u'_';
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // Tab, newline and carriage return are the only control characters XML allows, so only the
        // other ones are escaped.
        const bool control = c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
        const bool high = QChar::isHighSurrogate(c), low = QChar::isLowSurrogate(c);
        const bool paired = high && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode());
        // Unpaired surrogates and the noncharacters 0xFFFE and 0xFFFF are escaped as well.
        // Example: 0x01 becomes "_x0001_" through the zero padding in hex.
        if (control || c == 0xFFFE || c == 0xFFFF || (high && !paired) || low) {
            hex(c);
        } else if (escapeAt(s, i)) {
            // Only the underscore is replaced, and the loop goes on at the 'x'. So "_x0041_"
            // becomes "_x005F_x0041_", and decodeEscapes turns it back into "_x0041_".
            out += QStringLiteral("_x005F_");  // a literal "_xHHHH_" keeps its underscore
        } else {
            out += s[i];
            // A valid surrogate pair is copied as two code units, and the low half is skipped in
            // the next step.
            if (paired) out += s[++i];
        }
    }
    return out;
}

// The text of a shared string or an inline string: its plain text and the text of
// its formatted runs, without the phonetic hints.
QString runText(const pugi::xml_node& n) {
    std::string s;
    for (pugi::xml_node c : n.children()) {
        // The phonetic-hint elements are neither "t" nor "r", so their text is left out.
        if (is(c, "t")) {
            s += c.child_value();
        } else if (is(c, "r")) {
            for (pugi::xml_node t : c.children())
                if (is(t, "t")) s += t.child_value();
        }
    }
    return decodeEscapes(QString::fromUtf8(s.data(), qsizetype(s.size())));
}

std::string numberText(double v) {
    char buf[32];
    // to_chars with no format gives the shortest text that reads back as the same double, for
    // example "0.1". std::to_string is used only if the buffer is too small.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

// ---------------------------------------------------------------- the package

std::vector<Part> readPackage(const QString& path) {
    try {
        // Paths go through QFile::encodeName so that they reach the package reader in the local
        // file-name encoding.
        return workbook::ReadPackage(QFile::encodeName(path).toStdString(), kMaxPackage);
    } catch (const workbook::PackageError& e) {
        // Errors are grouped by the flags of PackageError: file errors are passed on as they are,
        // and the others say whether the file could be opened as a package.
        if (e.fileError) throw XlsError(e.what());
        if (!e.opened)
            throw XlsError("Fisierul " + path.toStdString() + " nu este un registru de calcul .xlsx (" + e.what() + ").");
        throw XlsError("Registrul de calcul " + path.toStdString() + " nu poate fi citit (" + e.what() + ").");
    }
}

void writePackage(const QString& path, const std::vector<const Part*>& parts) {
    try {
        workbook::WritePackage(QFile::encodeName(path).toStdString(), parts);
    } catch (const workbook::PackageError& e) {
        if (e.fileError) throw XlsError(e.what());
        throw XlsError("Registrul de calcul " + path.toStdString() + " nu poate fi scris (" + e.what() + ").");
    }
}

std::string folderOf(const std::string& part) {
    const size_t slash = part.rfind('/');
    // Keeps the trailing slash: "xl/workbook.xml" gives "xl/"; a name at the root gives "".
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string relsOf(const std::string& part) {
    const size_t slash = part.rfind('/');
    const std::string base = slash == std::string::npos ? part : part.substr(slash + 1);
    // Example: "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
    return folderOf(part) + "_rels/" + base + ".rels";
}

// A relationship's target as a part name.
std::string resolve(const std::string& folder, const std::string& target) {
    // A leading '/' makes the target relative to the package root; otherwise it is relative to the
    // folder of the part that holds the relationship.
    const std::string joined = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
    std::vector<std::string> pieces;
    std::istringstream in(joined);
    std::string piece;
    while (std::getline(in, piece, '/')) {
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") {
            // ".." above the root is dropped. For example, folder "xl/" with target
            // "../docProps/app.xml" resolves to "docProps/app.xml".
            if (!pieces.empty()) pieces.pop_back();
        } else {
            pieces.push_back(piece);
        }
    }
    std::string out;
    for (const std::string& p : pieces) out += (out.empty() ? "" : "/") + p;
    return out;
}

}  // namespace

// ================================================================ XlsxSheet

struct XlsxSheet::Impl {
    // The whole package as read. sheetPart, workbookRelsPart and contentTypesPart are indexes into
    // it, with -1 when not found.
    std::vector<Part> parts;
    int sheetPart = -1;
    int workbookRelsPart = -1;
    int contentTypesPart = -1;
    std::string calcChain;  // the formula order part, dropped on saving (its cells move)

    pugi::xml_document sheet;
    std::string prefix;  // of the sheet's elements
    // root is the sheet's document element, and sheetData holds every row element.
    pugi::xml_node root, sheetData;
    // Holes for rows without an element are null nodes. rows.size() can be larger than the last
    // row holding cells.
    std::vector<pugi::xml_node> rows;  // rows[r - 1]: the element of row r, or null
    // Used for reading only: cells this code writes become inline strings, so this table never
    // changes.
    std::vector<QString> shared;
    // ensureCell raises the value only once it has been counted. deleteRow sets it back to -1
    // because the widest row may be gone.
    mutable int lastColumn = -1;  // -1: to be counted

    // Part names are compared without regard to case, so a relationship target finds its part even
    // when the letters differ in case.
    int findPart(const std::string& name) const {
        for (size_t i = 0; i < parts.size(); ++i)
            if (QString::fromStdString(parts[i].name).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

    // New elements take the sheet's own prefix, for example "x:" for "x:worksheet", so that they
    // sit in the same namespace as their neighbours.
    std::string tag(const char* local) const { return prefix + local; }

    pugi::xml_node rowNode(int row) const {
        return row >= 1 && row <= int(rows.size()) ? rows[size_t(row - 1)] : pugi::xml_node();
    }

    // Cells are in column order, as load enforces, so the search stops at the first column past
    // the one wanted.
    pugi::xml_node cellNode(int row, int column) const {
        for (pugi::xml_node c : rowNode(row).children()) {
            if (!is(c, "c")) continue;
            const int col = columnOf(c);
            if (col == column) return c;
            if (col > column) break;
        }
        return {};
    }

    pugi::xml_node ensureRow(int row) {
        if (row < 1 || row > kMaxRows) throw XlsError("Rand inexistent: " + std::to_string(row) + ".");
        if (pugi::xml_node r = rowNode(row)) return r;
        if (int(rows.size()) < row) rows.resize(size_t(row));
        pugi::xml_node next;
        // Finds the nearest existing row below the new one so that sheetData stays in row order.
        // With rows 2 and 5, ensureRow(3) looks at rows 4 and 5 and inserts before 5.
        for (size_t i = size_t(row); i < rows.size() && !next; ++i) next = rows[i];
        pugi::xml_node r = next ? sheetData.insert_child_before(tag("row").c_str(), next)
                                : sheetData.append_child(tag("row").c_str());
        r.append_attribute("r") = row;
        rows[size_t(row - 1)] = r;
        return r;
    }

    // The format a new cell takes: its row's, when the row has one, else its column's.
    std::string newCellStyle(const pugi::xml_node& row, int column) const {
        // A row format counts only when customFormat is set; otherwise the first <col> range that
        // covers the column gives the style.
        if (row.attribute("customFormat").as_bool() && row.attribute("s")) return row.attribute("s").value();
        for (pugi::xml_node col : children(child(root, "cols"), "col"))
            if (col.attribute("min").as_int() <= column && column <= col.attribute("max").as_int())
                return col.attribute("style").value();
        return {};
    }

    pugi::xml_node ensureCell(int row, int column) {
        if (column < 1 || column > kMaxColumns) throw XlsError("Coloana inexistenta: " + std::to_string(column) + ".");
        pugi::xml_node r = ensureRow(row);
        // Same ordered search as cellNode; the new cell goes before the first cell with a higher
        // column, or at the end.
        pugi::xml_node before;
        for (pugi::xml_node c : r.children()) {
            if (!is(c, "c")) continue;
            const int col = columnOf(c);
            if (col == column) return c;
            if (col > column) {
                before = c;
                break;
            }
        }
        pugi::xml_node c = before ? r.insert_child_before(tag("c").c_str(), before) : r.append_child(tag("c").c_str());
        c.append_attribute("r") = RefName(row, column).c_str();
        const std::string style = newCellStyle(r, column);
        // Style "0" is the default, so it is not written.
        if (!style.empty() && style != "0") c.append_attribute("s") = style.c_str();
        if (lastColumn >= 0) lastColumn = std::max(lastColumn, column);
        return c;
    }

    static void removeValue(pugi::xml_node c) {
        // The "s" attribute stays, so a cleared or rewritten cell keeps its format. Cleared cells
        // remain as empty <c> elements and still count in lastRow.
        for (const char* name : {"v", "f", "is"})
            while (pugi::xml_node n = child(c, name)) c.remove_child(n);
        c.remove_attribute("t");
    }

    // Rewrites the row number and every cell reference in the row; the columns stay as they were.
    void renumberRow(pugi::xml_node r, int row) {
        r.attribute("r").set_value(row);
        for (pugi::xml_node c : r.children())
            if (is(c, "c")) c.attribute("r").set_value(RefName(row, columnOf(c)).c_str());
    }

    // Moves every range of the sheet after rows were inserted or deleted at `at`.
    void shiftSheetRanges(int at, int delta) {
        auto shiftAll = [&](pugi::xml_node parent, const char* element, const char* attribute) {
            // Returns how many elements are left, so that the caller can drop an empty container
            // or update its "count".
            int kept = 0;
            for (pugi::xml_node n : children(parent, element)) {
                const auto shifted = shiftRanges(n.attribute(attribute).value(), at, delta);
                if (shifted) {
                    n.attribute(attribute).set_value(shifted->c_str());
                    ++kept;
                } else {
                    parent.remove_child(n);
                }
            }
            return kept;
        };
        if (pugi::xml_node merges = child(root, "mergeCells")) {
            const int kept = shiftAll(merges, "mergeCell", "ref");
            if (kept == 0) root.remove_child(merges);
            else if (merges.attribute("count")) merges.attribute("count").set_value(kept);
        }
        if (pugi::xml_node links = child(root, "hyperlinks")) {
            if (shiftAll(links, "hyperlink", "ref") == 0) root.remove_child(links);
        }
        if (pugi::xml_node validations = child(root, "dataValidations")) {
            const int kept = shiftAll(validations, "dataValidation", "sqref");
            if (kept == 0) root.remove_child(validations);
            else if (validations.attribute("count")) validations.attribute("count").set_value(kept);
        }
        for (pugi::xml_node format : children(root, "conditionalFormatting")) {
            const auto shifted = shiftRanges(format.attribute("sqref").value(), at, delta);
            if (shifted) format.attribute("sqref").set_value(shifted->c_str());
            else root.remove_child(format);
        }
        if (pugi::xml_node filter = child(root, "autoFilter")) {
            const auto shifted = shiftRanges(filter.attribute("ref").value(), at, delta);
            if (shifted) filter.attribute("ref").set_value(shifted->c_str());
            else root.remove_child(filter);
        }
        // A page break after row n lies between n and n + 1.
        for (pugi::xml_node brk : children(child(root, "rowBreaks"), "brk")) {
            const int id = brk.attribute("id").as_int();
            // Inserting at 3 moves a break after row 5 to row 6. std::max keeps a break id from
            // going below 0 on deletion.
            if (id >= at) brk.attribute("id").set_value(std::max(0, id + delta));
        }
    }

    // Order: the root relationships find the workbook, its first <sheet> gives a relationship id,
    // and the workbook relationships give the sheet, the shared strings and the formula order
    // parts. Then the sheet is parsed and its references are written out.
    void load(const QString& path) {
        parts = readPackage(path);

        // This default is used when the package has no root relationships or none of type
        // officeDocument.
        std::string workbook = "xl/workbook.xml";
        if (const int rels = findPart("_rels/.rels"); rels >= 0) {
            pugi::xml_document doc;
            parseXml(doc, parts[size_t(rels)].data, "_rels/.rels");
            for (pugi::xml_node rel : children(doc.document_element(), "Relationship"))
                if (endsWith(rel.attribute("Type").value(), "/officeDocument"))
                    workbook = resolve("", rel.attribute("Target").value());
        }
        const int book = findPart(workbook);
        if (book < 0) throw XlsError("Fisierul " + path.toStdString() + " nu este un registru de calcul .xlsx.");
        pugi::xml_document bookDoc;
        parseXml(bookDoc, parts[size_t(book)].data, workbook);
        std::string sheetId;
        // Only the first sheet of the workbook is used. Its relationship id is taken from any
        // attribute whose name ends in ":id", whatever the prefix.
        if (pugi::xml_node first = child(child(bookDoc.document_element(), "sheets"), "sheet"))
            for (pugi::xml_attribute a : first.attributes())
                if (endsWith(a.name(), ":id")) sheetId = a.value();

        workbookRelsPart = findPart(relsOf(workbook));
        if (workbookRelsPart < 0 || sheetId.empty())
            throw XlsError("Registrul de calcul " + path.toStdString() + " nu are nicio foaie.");
        pugi::xml_document relsDoc;
        parseXml(relsDoc, parts[size_t(workbookRelsPart)].data, relsOf(workbook));
        std::string sheetName, stringsName;
        for (pugi::xml_node rel : children(relsDoc.document_element(), "Relationship")) {
            const std::string type = rel.attribute("Type").value();
            const std::string target = resolve(folderOf(workbook), rel.attribute("Target").value());
            if (rel.attribute("Id").value() == sheetId) sheetName = target;
            else if (endsWith(type, "/sharedStrings")) stringsName = target;
            else if (endsWith(type, "/calcChain")) calcChain = target;
        }
        sheetPart = findPart(sheetName);
        if (sheetPart < 0) throw XlsError("Registrul de calcul " + path.toStdString() + " nu are nicio foaie.");
        contentTypesPart = findPart("[Content_Types].xml");

        // A workbook without shared strings is accepted; findPart of an empty name gives -1.
        if (const int strings = findPart(stringsName); strings >= 0) {
            pugi::xml_document doc;
            parseXml(doc, parts[size_t(strings)].data, stringsName);
            for (pugi::xml_node si : children(doc.document_element(), "si")) shared.push_back(runText(si));
        }

        parseXml(sheet, parts[size_t(sheetPart)].data, sheetName);
        root = sheet.document_element();
        const std::string rootName = root.name();
        // The prefix is the root name minus its local name: "x:worksheet" gives "x:", and an
        // unprefixed root gives "".
        prefix = rootName.substr(0, rootName.size() - std::strlen(localName(rootName.c_str())));
        sheetData = child(root, "sheetData");
        if (!sheetData) throw XlsError("Foaia registrului " + path.toStdString() + " este deteriorata.");

        // Every row and cell gets its reference written out (a file may leave it to
        // the position), so that rows can be moved by renumbering.
        int nextRow = 1;
        for (pugi::xml_node r : children(sheetData, "row")) {
            int row = r.attribute("r") ? r.attribute("r").as_int() : nextRow;
            // Row numbers must rise strictly. A row that repeats or goes back makes the sheet
            // count as damaged.
            if (row < nextRow || row > kMaxRows)
                throw XlsError("Foaia registrului " + path.toStdString() + " este deteriorata (randul " + std::to_string(row) + ").");
            if (!r.attribute("r")) r.append_attribute("r") = row;
            nextRow = row + 1;
            int nextColumn = 1;
            for (pugi::xml_node c : children(r, "c")) {
                int column = nextColumn, cellRow = 0;
                // A cell without "r" takes the next column. One with "r" must not go back in
                // column, and its row part is replaced by its row's number.
                if (c.attribute("r") && !ParseRef(c.attribute("r").value(), column, cellRow))
                    throw XlsError("Foaia registrului " + path.toStdString() + " este deteriorata (celula " +
                                   c.attribute("r").value() + ").");
                if (column < nextColumn)
                    throw XlsError("Foaia registrului " + path.toStdString() + " este deteriorata (randul " + std::to_string(row) + ").");
                if (!c.attribute("r")) c.append_attribute("r");
                c.attribute("r").set_value(RefName(row, column).c_str());
                nextColumn = column + 1;
            }
            // Since rows rise, this only grows the vector, and the rows in between are left as
            // null holes.
            rows.resize(size_t(row));
            rows[size_t(row - 1)] = r;
        }
    }
};

XlsxSheet::XlsxSheet() = default;
XlsxSheet::~XlsxSheet() = default;

// close() comes first and d is set only after load succeeds, so a load that throws leaves no sheet
// open.
void XlsxSheet::open(const QString& path) {
    close();
    auto impl = std::make_unique<Impl>();
    impl->load(path);
    d = std::move(impl);
}

void XlsxSheet::close() { d.reset(); }

bool XlsxSheet::isOpen() const { return d != nullptr; }

void XlsxSheet::save(const QString& path) const {
    if (!d) throw XlsError("Niciun registru de calcul deschis.");
    // The <dimension> is rewritten only if the sheet has one. An empty sheet gets "A1"; otherwise
    // the range runs from A1 to lastRow and lastColumn.
    if (pugi::xml_node dimension = child(d->root, "dimension")) {
        const int rows = lastRow(), columns = lastColumn();
        const std::string ref = rows && columns ? "A1:" + RefName(rows, columns) : "A1";
        dimension.attribute("ref") ? dimension.attribute("ref").set_value(ref.c_str())
                                   : dimension.append_attribute("ref").set_value(ref.c_str());
    }
    Part sheetPart{d->parts[size_t(d->sheetPart)].name, XmlText(d->sheet)};

    // The formula order names cells by place; rows moved, so it goes, and the
    // spreadsheet program makes it again.
    std::optional<Part> rels, types;
    // Removing the formula order part also means removing its relationship and its content-type
    // override. Those two parts are rewritten only when that part exists.
    const int chain = d->calcChain.empty() ? -1 : d->findPart(d->calcChain);
    if (chain >= 0) {
        pugi::xml_document doc;
        // The relationships are parsed again from the stored data, which load left unchanged.
        parseXml(doc, d->parts[size_t(d->workbookRelsPart)].data, d->parts[size_t(d->workbookRelsPart)].name);
        for (pugi::xml_node rel : children(doc.document_element(), "Relationship"))
            if (endsWith(rel.attribute("Type").value(), "/calcChain")) doc.document_element().remove_child(rel);
        rels = Part{d->parts[size_t(d->workbookRelsPart)].name, XmlText(doc)};
        if (d->contentTypesPart >= 0) {
            pugi::xml_document ct;
            parseXml(ct, d->parts[size_t(d->contentTypesPart)].data, "[Content_Types].xml");
            for (pugi::xml_node o : children(ct.document_element(), "Override"))
                if (QString::fromUtf8(o.attribute("PartName").value())
                        .compare(QString::fromStdString("/" + d->calcChain), Qt::CaseInsensitive) == 0)
                    ct.document_element().remove_child(o);
            types = Part{d->parts[size_t(d->contentTypesPart)].name, XmlText(ct)};
        }
    }

    // Parts keep their original order, with the three rewritten ones swapped in. The local Parts
    // must outlive writePackage, since only their pointers are passed.
    std::vector<const Part*> out;
    for (size_t i = 0; i < d->parts.size(); ++i) {
        if (int(i) == chain) continue;
        if (int(i) == d->sheetPart) out.push_back(&sheetPart);
        else if (rels && int(i) == d->workbookRelsPart) out.push_back(&*rels);
        else if (types && int(i) == d->contentTypesPart) out.push_back(&*types);
        else out.push_back(&d->parts[i]);
    }
    writePackage(path, out);
}

int XlsxSheet::lastRow() const {
    if (!d) return 0;
    // Counts the last row holding a <c> element, including a cell whose value was cleared.
    for (size_t i = d->rows.size(); i > 0; --i)
        if (child(d->rows[i - 1], "c")) return int(i);
    return 0;
}

int XlsxSheet::lastColumn() const {
    if (!d) return 0;
    // Full scan only when the cache is -1, so repeated calls after load or deleteRow count once.
    if (d->lastColumn < 0) {
        int last = 0;
        for (const pugi::xml_node& r : d->rows)
            for (pugi::xml_node c : r.children())
                if (is(c, "c")) last = std::max(last, columnOf(c));
        d->lastColumn = last;
    }
    return d->lastColumn;
}

QString XlsxSheet::cellText(int row, int column) const {
    if (!d) return {};
    const pugi::xml_node c = d->cellNode(row, column);
    if (!c) return {};
    const std::string type = c.attribute("t").value();
    // Cell types: "s" indexes the shared strings, and an index out of range gives empty text. "b"
    // becomes TRUE or FALSE, "str" is a formula's cached text. Any other type gives the raw <v>
    // text.
    if (type == "inlineStr") return runText(child(c, "is"));
    const char* v = child(c, "v").child_value();
    if (type == "s") {
        const int index = std::atoi(v);
        return index >= 0 && index < int(d->shared.size()) ? d->shared[size_t(index)] : QString();
    }
    if (type == "b") return std::strcmp(v, "1") == 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (type == "str") return decodeEscapes(QString::fromUtf8(v));
    return QString::fromUtf8(v);
}

void XlsxSheet::setText(int row, int column, const QString& text) {
    if (!d) return;
    if (text.isEmpty()) {
        clearCell(row, column);
        return;
    }
    pugi::xml_node c = d->ensureCell(row, column);
    Impl::removeValue(c);
    c.append_attribute("t") = "inlineStr";
    pugi::xml_node t = c.append_child(d->tag("is").c_str()).append_child(d->tag("t").c_str());
    // xml:space="preserve" is set so that leading or trailing spaces and line breaks survive when
    // the file is read.
    if (text.front().isSpace() || text.back().isSpace() || text.contains(u'\n')) t.append_attribute("xml:space") = "preserve";
    t.text().set(encodeEscapes(text).toUtf8().constData());
}

void XlsxSheet::setNumber(int row, int column, double value) {
    if (!d) return;
    // NaN and the infinities cannot be written as numbers, so the cell is cleared instead.
    if (!std::isfinite(value)) {
        clearCell(row, column);
        return;
    }
    pugi::xml_node c = d->ensureCell(row, column);
    Impl::removeValue(c);
    // Without a "t" attribute the cell is read as a number.
    c.append_child(d->tag("v").c_str()).text().set(numberText(value).c_str());
}

void XlsxSheet::setValue(int row, int column, const dbase::Value& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        // Integers go through double, so values beyond 2^53 lose precision.
        setNumber(row, column, double(*i));
    } else if (const auto* r = std::get_if<double>(&value)) {
        setNumber(row, column, *r);
    } else if (const auto* s = std::get_if<std::string>(&value)) {
        const QString text = QString::fromStdString(*s);
        // Only a ten-character string that parses as an ISO date (year-month-day) is written as a
        // number through DayNumber; any other string is written as text.
        const QDate date = text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
        if (date.isValid()) setNumber(row, column, double(DayNumber(date)));
        else setText(row, column, text);
    } else {
        clearCell(row, column);
    }
}

void XlsxSheet::clearCell(int row, int column) {
    if (!d) return;
    if (pugi::xml_node c = d->cellNode(row, column)) Impl::removeValue(c);
}

void XlsxSheet::insertRowCopy(int row) {
    if (!d) return;
    // row must be below kMaxRows, because the last row would be pushed past the limit.
    if (row < 1 || row >= kMaxRows) throw XlsError("Rand inexistent: " + std::to_string(row) + ".");

    // The merged areas of the row alone are copied with it.
    std::vector<std::string> rowMerges;
    for (pugi::xml_node m : children(child(d->root, "mergeCells"), "mergeCell")) {
        const std::string ref = m.attribute("ref").value();
        const size_t colon = ref.find(':');
        int c1, r1, c2, r2;
        if (colon != std::string::npos && ParseRef(ref.substr(0, colon), c1, r1) &&
            ParseRef(ref.substr(colon + 1), c2, r2) && r1 == row && r2 == row)
            rowMerges.push_back(ref);
    }

    pugi::xml_node original = d->rowNode(row);
    // The copy goes in before the original and keeps the original's references, which already name
    // `row`. Only the original and the rows after it are renumbered, from the bottom up.
    pugi::xml_node copy = original ? d->sheetData.insert_copy_before(original, original) : pugi::xml_node();
    // When row lies past the last row element, no row moves, and only the ranges shift.
    if (int(d->rows.size()) >= row) {
        for (size_t i = d->rows.size(); i >= size_t(row); --i)
            if (d->rows[i - 1]) d->renumberRow(d->rows[i - 1], int(i) + 1);
        d->rows.insert(d->rows.begin() + (row - 1), copy);
    }
    d->shiftSheetRanges(row, 1);

    if (!rowMerges.empty()) {
        pugi::xml_node merges = child(d->root, "mergeCells");
        for (const std::string& ref : rowMerges) merges.append_child(d->tag("mergeCell").c_str()).append_attribute("ref") = ref.c_str();
        if (merges.attribute("count")) merges.attribute("count").set_value(int(children(merges, "mergeCell").size()));
    }
}

void XlsxSheet::deleteRow(int row) {
    if (!d) return;
    // Out-of-range rows are ignored without an error, unlike insertRowCopy.
    if (row < 1 || row > kMaxRows) return;
    if (int(d->rows.size()) >= row) {
        if (pugi::xml_node r = d->rows[size_t(row - 1)]) d->sheetData.remove_child(r);
        d->rows.erase(d->rows.begin() + (row - 1));
        // Every row after the removed one moves up by one; after erase the element at index i - 1
        // belongs to row i.
        for (size_t i = size_t(row); i <= d->rows.size(); ++i)
            if (d->rows[i - 1]) d->renumberRow(d->rows[i - 1], int(i));
    }
    d->shiftSheetRanges(row, -1);
    d->lastColumn = -1;
}

// ================================================================ TExportXLSModel

struct TExportXLSModel::Source {
    virtual ~Source() = default;
    // Parallel to the value indexes: markers[i] names the cell text that receives value(i).
    std::vector<QString> markers;  // "#" + column name, upper-cased
    // Must return true before value is called; each call moves to the next record.
    virtual bool next() = 0;
    virtual dbase::Value value(int column) const = 0;
};

bool TExportXLSModel::OpenTemplate(const QString& path) {
    XCell.close();
    open_ = false;
    // Returns false for an empty or missing path. XCell.open can still throw XlsError, and then
    // open_ stays false.
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    XCell.open(path);
    open_ = true;
    return true;
}

void TExportXLSModel::ReplaceMarker(const QString& marker, const QString& value) {
    if (!open_ || marker.isEmpty() || marker == value) return;
    // Only the cells inside the used area at the time of the call are searched.
    const int rows = XCell.lastRow(), columns = XCell.lastColumn();
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            QString text = XCell.cellText(r, c);
            qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive);
            if (at < 0) continue;
            while (at >= 0) {
                text.replace(at, marker.size(), value);
                // The search goes on after the inserted value, so a value that contains the marker
                // is not replaced again.
                at = text.indexOf(marker, at + value.size(), Qt::CaseInsensitive);
            }
            // The cell is rewritten as text, even when it held a number or a formula's text.
            XCell.setText(r, c, text);
        }
    }
}

void TExportXLSModel::FillFromQuery(dbase::Statement& query) {
    struct StatementSource : Source {
        dbase::Statement& q;
        explicit StatementSource(dbase::Statement& s) : q(s) {
            for (int i = 0; i < q.columnCount(); ++i)
                markers.push_back(u'#' + QString::fromStdString(q.columnName(i)).trimmed().toUpper());
        }
        bool next() override { return q.next(); }
        dbase::Value value(int column) const override { return q.value(column); }
    } source(query);
    fill(source);
}

void TExportXLSModel::FillFromQuery(const dbase::Rows& rows) {
    struct RowsSource : Source {
        const dbase::Rows& r;
        size_t at = 0;
        bool started = false;
        explicit RowsSource(const dbase::Rows& rows) : r(rows) {
            for (const std::string& name : r.columns) markers.push_back(u'#' + QString::fromStdString(name).trimmed().toUpper());
        }
        bool next() override {
            // The first call does not advance, so it only reports whether any row exists, as
            // Statement::next does.
            if (started) ++at;
            started = true;
            return at < r.rows.size();
        }
        dbase::Value value(int column) const override {
            const auto& row = r.rows[at];
            // A row shorter than the column list gives empty values, and setValue clears those
            // cells.
            return column < int(row.size()) ? row[size_t(column)] : dbase::Value{};
        }
    } source(rows);
    fill(source);
}

void TExportXLSModel::fill(Source& source) {
    if (!open_) return;
    const int rows = XCell.lastRow(), columns = XCell.lastColumn();
    int model = 0;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            // Only the first "#DBF" cell of each row is cleared, and the lowest row holding one
            // becomes the template row.
            if (XCell.cellText(r, c).trimmed().toUpper() == QLatin1String("#DBF")) {
                XCell.clearCell(r, c);
                model = r;
                break;
            }
        }
    }
    if (model == 0) return;

    int number = 0;
    int row = model;
    while (source.next()) {
        ++number;
        // After this copy the template is at row + 1 and the copy at row is filled. Then row moves
        // down, onto the template again, so records appear in source order above it.
        CopyRow(row);
        for (int c = 1; c <= columns; ++c) {
            const QString key = XCell.cellText(row, c).trimmed().toUpper();
            if (key.isEmpty()) continue;
            // "%NRCRT" takes the record's number counted from 1; other cells are matched against
            // the markers.
            if (key == QLatin1String("%NRCRT")) {
                XCell.setNumber(row, c, number);
                continue;
            }
            for (size_t i = 0; i < source.markers.size(); ++i) {
                if (key == source.markers[i]) {
                    XCell.setValue(row, c, source.value(int(i)));
                    break;
                }
            }
        }
        ++row;
        letEventsRun();
    }
    // When the source has no records, the template row itself is removed; otherwise it is the row
    // left under the filled copies.
    XCell.deleteRow(row);
}

void TExportXLSModel::CopyRow(int row) {
    if (!open_) return;
    XCell.insertRowCopy(row);
    letEventsRun();
}

void TExportXLSModel::FinishSheet() {
    if (!open_) return;
    // An empty file name closes the template without saving.
    const QString path = FreeListFileName();
    if (path.isEmpty()) {
        XCell.close();
        open_ = false;
        return;
    }
    XCell.save(path);
    letEventsRun();
    // Gives the file up to a second to appear before closing, and once more after closing.
    if (!QFileInfo::exists(path)) Pause(1000);
    XCell.close();
    open_ = false;
    letEventsRun();
    if (!QFileInfo::exists(path)) Pause(1000);
    saved_ = path;
    OpenFinishedFile(path);
    Pause(shellPauseMs);
}

void TExportXLSModel::Pause(int ms) {
    if (ms <= 0) return;
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    QEventLoop loop;
    // A local event loop keeps events running during the wait; without an application object the
    // thread sleeps instead.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TExportXLSModel& ExportXLSModel() {
    // A single instance, created on first use and shared by every caller.
    static TExportXLSModel model;
    return model;
}

// The name has the prefix "Rap" and the .xlsx extension, as given to FreeTempFileName.
QString FreeListFileName() { return FreeTempFileName(QStringLiteral("Rap"), QStringLiteral(".xlsx")); }

}  // namespace orvelin
