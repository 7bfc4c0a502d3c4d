/*
 * Tests TExportXLSModel against small workbooks built here from literal XML parts. writeBook zips
 * a one-sheet package from a Book. The fixture's run opens that package as a template, lets a test
 * edit it, saves it, and reads the saved sheet and shared strings back into a Saved for checks.
 * The tests cover marker replacement, filling a list from query rows, copying rows with merged
 * cells, refusing bad templates and saving under a free name. The last test runs only where
 * soffice exists: it converts a filled list to CSV to show how a spreadsheet program reads it.
 */
#include "documents/export_xls.h"

#include "core/gui/scripted_ui.h"
#include "core/workspace.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <pugixml.hpp>
#include <zip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace orvelin;

// Lets gtest show a QString in a failed expectation as quoted text; it stays unused when no such
// value needs printing.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// ---------------------------------------------------------------- building workbooks

// Cell formats of the test workbooks: 1 bold text, 2 date dd.mm.yyyy, 3 whole number.
const char* kStyles = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="dd\.mm\.yyyy"/></numFmts><fonts count="2"><font><sz val="10"/><name val="Arial"/></font><font><b/><sz val="10"/><name val="Arial"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="49" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1" applyNumberFormat="1"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="1" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>)";

// Holds the parts of a template that differ between tests; writeBook wraps them in a fixed package
// with the styles in kStyles. A cell with t="s" and <v>n</v> refers to shared[n], so the indices
// used in rows must stay within shared.
struct Book {
    std::string rows;                 // the content of <sheetData>
    std::string after;                // elements after <sheetData> (mergeCells ...)
    std::vector<std::string> shared;  // the content of each <si>
};

// xml:space="preserve" keeps leading and trailing blanks, as in " #NR ", so the exporter sees the
// marker text with its blanks.
std::string sharedText(const std::string& text) { return "<t xml:space=\"preserve\">" + text + "</t>"; }

// Writes each named part into a new zip at path, replacing any file already there.
// zip_source_buffer is given freep 0, so libzip neither copies nor frees the data and reads it
// only at zip_close; parts belongs to the caller and outlives that call.
void writeZip(const QString& path, const std::map<std::string, std::string>& parts) {
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, data] : parts) {
        zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
        ASSERT_GE(zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(za), 0);
}

// Builds the minimal package a template needs: content types, the root relationship to
// xl/workbook.xml, one sheet named Lista under rId1, and relationships to the sheet, styles and
// shared strings. The dimension stays A1 whatever rows holds, so a saved dimension such as A1:G8
// shows that the exporter recomputed it.
void writeBook(const QString& path, const Book& b) {
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // One <si> per entry of b.shared, in order, so entry n answers a cell holding <v>n</v>.
    std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + main + "\">";
    for (const std::string& si : b.shared) sst += "<si>" + si + "</si>";
    sst += "</sst>";
    writeZip(path, {
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                                "\"><sheets><sheet name=\"Lista\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + main +
                                         "\"><dimension ref=\"A1\"/><cols><col min=\"1\" max=\"6\" width=\"14\" customWidth=\"1\"/></cols><sheetData>" +
                                         b.rows + "</sheetData>" + b.after + "</worksheet>"},
        {"xl/styles.xml", kStyles},
        {"xl/sharedStrings.xml", sst},
    });
}

// ---------------------------------------------------------------- reading results

// The saved sheet, read on its own (not through XlsxSheet).
struct Saved {
    // The saved worksheet, parsed whole; the lookups below run XPath over it.
    pugi::xml_document sheet;
    // Plain text of each <si> in order, with its runs joined, so a shared index maps straight to a
    // value.
    std::vector<std::string> shared;
    // Raw text of the styles part, compared byte for byte with kStyles.
    std::string styles;

    // A missing cell gives a null node, whose attributes and child values read as empty strings in
    // pugixml, so value, type and style of an absent cell are all "".
    pugi::xml_node cell(const std::string& ref) const {
        return sheet.select_node(("//c[@r='" + ref + "']").c_str()).node();
    }
    // Rows missing from sheetData give a null node, and child lookups on it find nothing.
    pugi::xml_node row(int r) const {
        return sheet.select_node(("//row[@r='" + std::to_string(r) + "']").c_str()).node();
    }
    // Text of a string cell, the number of a number cell, "" for an empty one.
    std::string value(const std::string& ref) const {
        const pugi::xml_node c = cell(ref);
        const std::string t = c.attribute("t").value();
        if (t == "inlineStr") {
            std::string s;
            // Inline text may be split into several runs, each with its own <t>, so all of them
            // are joined.
            for (pugi::xpath_node n : c.select_nodes(".//t")) s += n.node().child_value();
            return s;
        }
        // at throws std::out_of_range when the index is past the shared table, and stoul throws on
        // a non-numeric <v>.
        if (t == "s") return shared.at(std::stoul(c.child_value("v")));
        return c.child_value("v");
    }
    std::string type(const std::string& ref) const { return cell(ref).attribute("t").value(); }
    std::string style(const std::string& ref) const { return cell(ref).attribute("s").value(); }
    // Sorted so that comparisons do not depend on the order in which the exporter writes its
    // mergeCell elements.
    std::vector<std::string> merges() const {
        std::vector<std::string> out;
        for (pugi::xpath_node n : sheet.select_nodes("//mergeCell")) out.push_back(n.node().attribute("ref").value());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Returns the whole content of one part of the zip, or an empty string when the archive cannot be
// opened or lacks that part. It reads 4096-byte chunks until zip_fread reports end or error;
// zip_discard closes the archive without writing anything back.
std::string readPart(const QString& path, const char* name) {
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!za) return {};
    std::string data;
    if (zip_file_t* f = zip_fopen(za, name, 0)) {
        char buf[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) data.append(buf, size_t(n));
        zip_fclose(f);
    }
    zip_discard(za);
    return data;
}

// The sheet must parse, but a missing shared string part only leaves shared empty.
// parse_ws_pcdata_single keeps a text node made only of blanks when it is the element's only
// child, so blank cell text reads back as blanks instead of being dropped.
void readSaved(const QString& path, Saved& out) {
    const std::string sheet = readPart(path, "xl/worksheets/sheet1.xml");
    ASSERT_TRUE(out.sheet.load_string(sheet.c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single)) << path.toStdString();
    pugi::xml_document sst;
    sst.load_string(readPart(path, "xl/sharedStrings.xml").c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    for (pugi::xpath_node si : sst.select_nodes("//si")) {
        std::string s;
        for (pugi::xpath_node t : si.node().select_nodes(".//t")) s += t.node().child_value();
        out.shared.push_back(s);
    }
    out.styles = readPart(path, "xl/styles.xml");
}

// ---------------------------------------------------------------- fixture

class ExportXlsTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary directory with a workspace inside it; TearDown closes the
    // database after every test.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        setupWorkspace(dir_.path() + "/app");
        xls_.shellPauseMs = 0;
    }
    void TearDown() override { closeDatabase(); }

    // path names files beside the test's templates; temp names files in the workspace's temp
    // directory, where FinishSheet is expected to save.
    QString path(const QString& name) const { return dir_.path() + u'/' + name; }
    QString temp(const QString& name) const { return workspace().tempDir + u'/' + name; }

    // Opens a template made from `book`, runs `work`, saves the result and reads it back.
    template <class Work>
    void run(const Book& book, Work work, Saved& saved) {
        // The template always goes to model.xlsx and the result to out.xlsx, so a second run in
        // one test overwrites both. Saved values read earlier stay valid because they were parsed
        // into memory.
        writeBook(path("model.xlsx"), book);
        ASSERT_TRUE(xls_.OpenTemplate(path("model.xlsx")));
        work();
        // Saving through XCell directly skips FinishSheet, so no free name is searched and nothing
        // is shown to the user.
        xls_.XCell.save(path("out.xlsx"));
        readSaved(path("out.xlsx"), saved);
    }

    QTemporaryDir dir_;
    // Records what the model shows; the FinishSheet tests read the documents it asked to open from
    // ui_.opened.
    ScriptedUi ui_;
    TExportXLSModel xls_;
};

// ---------------------------------------------------------------- markers

TEST_F(ExportXlsTest, ReplaceMarkerReplacesEachOccurrenceOnce) {
    // Each case builds a one-cell template at A1 with style 1 and checks the text after one
    // ReplaceMarker call.
    struct Case {
        const char* name;
        std::string cell;    // the cell A1 as the template has it
        std::vector<std::string> shared;
        QString marker, value;
        std::string expected;
        bool rewritten = true;  // false: the cell must stay as the template had it
    };
    // Markers match regardless of letter case. In the third case the value a#xb contains #x, and
    // the expected a#xb si a#xb shows that the scan resumes after each inserted value instead of
    // matching inside it. In the split case the marker spans a bold run and a plain one, and the
    // phonetic <rPh> text must not reach the result.
    const std::vector<Case> cases = {
        {"caption before the marker", R"(<c r="A1" s="1" t="s"><v>0</v></c>)", {sharedText("Perioada: #PERIOADA.")},
         "#PERIOADA", "01.01.2010 - 31.01.2010", "Perioada: 01.01.2010 - 31.01.2010."},
        {"several occurrences in any letter case", R"(<c r="A1" s="1" t="s"><v>0</v></c>)", {sharedText("[vol] / [VOL] / [Vol]")},
         "[VOL]", "3", "3 / 3 / 3"},
        {"a value holding its own marker is inserted once", R"(<c r="A1" s="1" t="s"><v>0</v></c>)", {sharedText("#X si #X")},
         "#X", "a#xb", "a#xb si a#xb"},
        {"marker split over formatted runs", R"(<c r="A1" s="1" t="s"><v>0</v></c>)",
         {"<r><rPr><b/></rPr><t>Volumul: [VOL</t></r><r><t>UMUL]</t></r><rPh sb=\"0\" eb=\"1\"><t>ignored</t></rPh>"},
         "[VOLUMUL]", "VOLUMUL: 2", "Volumul: VOLUMUL: 2"},
        {"inline text", R"(<c r="A1" s="1" t="inlineStr"><is><t>CONSILIUL #CONSILIU</t></is></c>)", {},
         "#CONSILIU", "LOCAL", "CONSILIUL LOCAL"},
        {"marker equal to its value", R"(<c r="A1" s="1" t="s"><v>0</v></c>)", {sharedText("#X")},
         "#X", "#X", "#X", false},
        {"cell without the marker", R"(<c r="A1" s="1" t="s"><v>0</v></c>)", {sharedText("Nr. crt.")},
         "#X", "1", "Nr. crt.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Saved saved;
        // The template is just row 1 around the case's cell and shared table; nothing follows
        // sheetData.
        run({"<row r=\"1\">" + c.cell + "</row>", "", c.shared}, [&] { xls_.ReplaceMarker(c.marker, c.value); }, saved);
        EXPECT_EQ(saved.value("A1"), c.expected);
        EXPECT_EQ(saved.style("A1"), "1");
        // A rewritten cell, and any inline cell, must be inlineStr; a shared cell left alone must
        // still point into the shared table. Style 1 is kept either way.
        EXPECT_EQ(saved.type("A1"), c.rewritten || c.shared.empty() ? "inlineStr" : "s");
    }
}

// ---------------------------------------------------------------- list rows

// Heading, a header row, the model row (row 4, 20 points high) and a footer.
Book listTemplate() {
    // Shared indices: 3 (%NrCrt) gives the running number; 4 to 7 name the columns NUME, data, NR
    // and LIPSA; 8 marks the model row with #dbf in lower case and with blanks; 9 is fixed text;
    // 10 is the footer. F4:G4 is merged on the model row.
    return {R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"
            R"(<row r="3"><c r="A3" s="1" t="s"><v>1</v></c><c r="B3" s="1" t="s"><v>2</v></c></row>)"
            R"(<row r="4" ht="20" customHeight="1"><c r="A4" s="3" t="s"><v>3</v></c><c r="B4" s="1" t="s"><v>4</v></c>)"
            R"(<c r="C4" s="2" t="s"><v>5</v></c><c r="D4" s="3" t="s"><v>6</v></c><c r="E4" s="3" t="s"><v>7</v></c>)"
            R"(<c r="F4" t="s"><v>8</v></c><c r="G4" t="s"><v>9</v></c></row>)"
            R"(<row r="6"><c r="B6" t="s"><v>10</v></c></row>)",
            R"(<mergeCells count="1"><mergeCell ref="F4:G4"/></mergeCells>)",
            {sharedText("Lista"), sharedText("Nr. crt."), sharedText("Numele"), sharedText("%NrCrt"), sharedText("#NUME"),
             sharedText("#data"), sharedText(" #NR "), sharedText("#LIPSA"), sharedText(" #dbf "), sharedText("fix"),
             sharedText("Intocmit,")}};
}

TEST_F(ExportXlsTest, FillFromQueryMakesOneRowPerQueryRow) {
    // The same rows from a finished result and from a statement over a dBase table.
    const std::vector<std::string> columns = {"NUME", "DATA", "NR", "LIPSA"};
    // Covers text that looks like a number (0123), text needing XML escaping, a date on the first
    // serial day, a fractional number, a negative one and a column that is null in every row.
    dbase::Rows rows{columns,
                     {{std::string("POPESCU ION"), std::string("2010-01-01"), std::int64_t(12), std::monostate{}},
                      {std::string("0123"), std::string("1899-12-31"), 7.5, std::monostate{}},
                      {std::string("A & <B>"), std::monostate{}, std::int64_t(-3), std::monostate{}}}};
    const QString data = path("data");
    QDir().mkpath(data);
    // The dBase table gets the same rows; LIPSA is left out of the INSERT so it stays null, and NR
    // keeps one decimal so 7.5 survives.
    dbase::createTable(toPath(data + "/Lista.dbf"),
                       {dbase::Char("NUME", 20), dbase::Date("DATA"), dbase::Decimal("NR", 6, 1), dbase::Decimal("LIPSA", 6)});
    dbase::Database db(toPath(data));
    for (const auto& r : rows.rows) db.exec("INSERT INTO Lista (NUME, DATA, NR) VALUES (?1, ?2, ?3)", {r[0], r[1], r[2]});

    // Both paths must give the same sheet. The statement's ORDER BY NR DESC yields 12, 7.5, -3,
    // the same order as rows, and its alias Data checks that columns match markers regardless of
    // case.
    for (const bool fromStatement : {false, true}) {
        SCOPED_TRACE(fromStatement ? "statement" : "rows");
        Saved saved;
        run(listTemplate(), [&] {
            if (fromStatement) {
                dbase::Statement st = db.prepare("SELECT NUME, DATA AS Data, NR, LIPSA FROM Lista ORDER BY NR DESC");
                xls_.FillFromQuery(st);
            } else {
                xls_.FillFromQuery(rows);
            }
        }, saved);

        // Columns are running number, name, date, NR and LIPSA. Dates become serial day numbers:
        // 2010-01-01 gives 40179 and 1899-12-31 gives 1; a null date leaves the cell empty.
        const std::vector<std::vector<std::string>> expected = {
            {"1", "POPESCU ION", "40179", "12", ""},
            {"2", "0123", "1", "7.5", ""},
            {"3", "A & <B>", "", "-3", ""},
        };
        // Data row i lands on sheet row 4+i, starting where the model row was, with its styles A
        // 3, B 1, C 2, E 3 and height 20.
        for (int i = 0; i < 3; ++i) {
            const std::string r = std::to_string(4 + i);
            SCOPED_TRACE("row " + r);
            EXPECT_EQ(saved.value("A" + r), expected[i][0]);
            EXPECT_EQ(saved.type("A" + r), "");
            EXPECT_EQ(saved.value("B" + r), expected[i][1]);
            EXPECT_EQ(saved.type("B" + r), "inlineStr");  // text stays text, even when it looks like a number
            EXPECT_EQ(saved.value("C" + r), expected[i][2]);
            EXPECT_EQ(saved.type("C" + r), "");
            EXPECT_EQ(saved.value("D" + r), expected[i][3]);
            EXPECT_EQ(saved.value("E" + r), expected[i][4]);
            EXPECT_EQ(saved.value("F" + r), "");  // the "#DBF" mark is gone
            EXPECT_EQ(saved.value("G" + r), "fix");
            // Formats and height come with every row.
            EXPECT_EQ(saved.style("A" + r) + saved.style("B" + r) + saved.style("C" + r) + saved.style("E" + r), "3123");
            EXPECT_EQ(std::string(saved.row(4 + i).attribute("ht").value()), "20");
        }
        // The model row is gone and the footer moved below the list.
        EXPECT_FALSE(saved.row(7).child("c"));
        EXPECT_EQ(saved.value("B8"), "Intocmit,");
        // The model row's F4:G4 merge is repeated on each list row, 4 to 6.
        EXPECT_EQ(saved.merges(), (std::vector<std::string>{"F4:G4", "F5:G5", "F6:G6"}));
        EXPECT_EQ(std::string(saved.sheet.select_node("//dimension").node().attribute("ref").value()), "A1:G8");
    }
}

TEST_F(ExportXlsTest, FillFromQueryEdgeCases) {
    // No rows: neither the model row nor list rows are left.
    Saved empty;
    // With zero rows the model row and its merge are removed and the footer moves up by one, from
    // B6 to B5; the header at row 3 stays.
    run(listTemplate(), [&] { xls_.FillFromQuery(dbase::Rows{{"NUME"}, {}}); }, empty);
    EXPECT_EQ(empty.value("A3"), "Nr. crt.");
    EXPECT_EQ(empty.value("B5"), "Intocmit,");
    EXPECT_FALSE(empty.cell("A4"));
    EXPECT_EQ(empty.merges(), std::vector<std::string>{});

    // Without a "#DBF" cell nothing changes.
    Book noModel = listTemplate();
    // Replacing shared[8] removes the only #dbf mark, so the model row's markers and the footer
    // must stay where the template had them.
    noModel.shared[8] = sharedText("nimic");
    Saved untouched;
    run(noModel, [&] { xls_.FillFromQuery(dbase::Rows{{"NUME"}, {{std::string("X")}}}); }, untouched);
    EXPECT_EQ(untouched.value("B4"), "#NUME");
    EXPECT_EQ(untouched.value("B6"), "Intocmit,");
}

// ---------------------------------------------------------------- copied rows

TEST_F(ExportXlsTest, CopyRowKeepsFormatsHeightAndMergedCells) {
    // Row 2 is the model: 30 points high, row style 2 with customFormat, and cells A2 (style 1)
    // and D2 (style 3). The merges cover three cases: A2:C2 lies on the copied row, A5:B6 lies
    // below it and E1:E3 spans across it.
    const Book book{R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"
                    R"(<row r="2" ht="30" customHeight="1" s="2" customFormat="1"><c r="A2" s="1" t="s"><v>1</v></c><c r="D2" s="3"><v>5</v></c></row>)"
                    R"(<row r="3"><c r="A3" t="s"><v>2</v></c></row>)"
                    R"(<row r="5"><c r="A5" t="s"><v>3</v></c></row>)",
                    R"(<mergeCells count="3"><mergeCell ref="A2:C2"/><mergeCell ref="A5:B6"/><mergeCell ref="E1:E3"/></mergeCells>)",
                    {sharedText("titlu"), sharedText("model"), sharedText("dupa"), sharedText("jos")}};
    Saved saved;
    run(book, [&] {
        // The copy becomes row 3, pushing the old rows 3 and 5 down to 4 and 6.
        xls_.CopyRow(2);
        xls_.XCell.setText(2, 2, "nou");  // a cell the template did not have takes the row's format
    }, saved);
    for (const char* r : {"2", "3"}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(saved.value(std::string("A") + r), "model");
        EXPECT_EQ(saved.style(std::string("A") + r), "1");
        EXPECT_EQ(saved.value(std::string("D") + r), "5");
        EXPECT_EQ(saved.style(std::string("D") + r), "3");
        EXPECT_EQ(std::string(saved.row(std::stoi(r)).attribute("ht").value()), "30");
    }
    EXPECT_EQ(saved.value("B2"), "nou");
    EXPECT_EQ(saved.style("B2"), "2");
    // The copy holds only the cells the model had, so B3 is not created.
    EXPECT_FALSE(saved.cell("B3"));
    EXPECT_EQ(saved.value("A4"), "dupa");
    EXPECT_EQ(saved.value("A6"), "jos");
    // A2:C2 is repeated for the copy, A5:B6 moves down one row, and E1:E3 grows to E1:E4 because
    // the copy was inserted inside it; the count attribute must follow the number of mergeCell
    // elements.
    EXPECT_EQ(saved.merges(), (std::vector<std::string>{"A2:C2", "A3:C3", "A6:B7", "E1:E4"}));
    EXPECT_EQ(std::string(saved.sheet.select_node("//mergeCells").node().attribute("count").value()), "4");

    // Deleting the copy gives the template's layout back.
    Saved back;
    // run writes the same template again, so this starts from the original layout. Deleting row 2
    // moves the copy up into its place, and every merge shifts or shrinks back.
    run(book, [&] {
        xls_.CopyRow(2);
        xls_.XCell.deleteRow(2);
    }, back);
    EXPECT_EQ(back.value("A3"), "dupa");
    EXPECT_EQ(back.merges(), (std::vector<std::string>{"A2:C2", "A5:B6", "E1:E3"}));
}

// ---------------------------------------------------------------- templates and results

TEST_F(ExportXlsTest, OpenTemplateRefusesMissingAndDamagedFiles) {
    // A missing file is reported by a false result, without throwing.
    EXPECT_FALSE(xls_.OpenTemplate(path("missing.xlsx")));
    EXPECT_FALSE(xls_.isOpen());

    // Files that exist but are not usable workbooks throw XlsError. The cases are plain text, a
    // zip without the sheet part, and a sheet whose row 2 comes after row 6.
    QFile text(path("text.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a workbook");
    text.close();
    EXPECT_THROW(xls_.OpenTemplate(path("text.xlsx")), XlsError);

    writeZip(path("nosheet.xlsx"), {{"readme.txt", "x"}});
    EXPECT_THROW(xls_.OpenTemplate(path("nosheet.xlsx")), XlsError);

    Book broken = listTemplate();
    broken.rows += "<row r=\"2\"><c r=\"A2\"/></row>";  // rows out of order
    writeBook(path("broken.xlsx"), broken);
    EXPECT_THROW(xls_.OpenTemplate(path("broken.xlsx")), XlsError);
    // A failed open leaves the model closed.
    EXPECT_FALSE(xls_.isOpen());
}

TEST_F(ExportXlsTest, FinishSheetSavesUnderTheFirstFreeName) {
    // Creates an empty file; the later size check on Rap0 shows it was never overwritten.
    auto touch = [](const QString& p) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    writeBook(path("model.xlsx"), listTemplate());

    // Rap0 is still open in the spreadsheet program; Rap1 is an old list.
    touch(temp("Rap0.xlsx"));
    // Rap0 has a lock file beside it, so it counts as taken. Rap1 exists without one and is
    // overwritten, so the result goes to Rap1, not Rap2.
    touch(temp(".~lock.Rap0.xlsx#"));
    touch(temp("Rap1.xlsx"));
    ASSERT_TRUE(xls_.OpenTemplate(path("model.xlsx")));
    xls_.ReplaceMarker("Lista", "Opis");
    xls_.FinishSheet();
    EXPECT_EQ(xls_.savedPath(), temp("Rap1.xlsx"));
    // FinishSheet asks the UI to open the saved file once and then closes the template.
    EXPECT_EQ(ui_.opened, QStringList{temp("Rap1.xlsx")});
    EXPECT_FALSE(xls_.isOpen());
    EXPECT_EQ(QFileInfo(temp("Rap0.xlsx")).size(), 0);
    Saved saved;
    readSaved(temp("Rap1.xlsx"), saved);
    EXPECT_EQ(saved.value("A1"), "Opis");
    EXPECT_EQ(saved.styles, kStyles);  // the formats are written back as they were

    // Nothing happens without an open template.
    xls_.FinishSheet();
    EXPECT_EQ(ui_.opened.size(), 1);

    // All names taken: the workbook is closed and nothing is shown.
    QFile::remove(temp("Rap1.xlsx"));
    // Rap0.xlsx through Rap100.xlsx become directories, each holding a file, so no candidate name
    // can take a saved workbook. The template must still be closed, with no document opened.
    for (int n = 0; n <= 100; ++n) QDir().mkpath(temp(QStringLiteral("Rap%1.xlsx/x").arg(n)));
    ASSERT_TRUE(xls_.OpenTemplate(path("model.xlsx")));
    xls_.FinishSheet();
    EXPECT_FALSE(xls_.isOpen());
    EXPECT_EQ(ui_.opened.size(), 1);
}

// With no program for workbooks the clerk is told where the list was saved.
TEST_F(ExportXlsTest, FinishSheetSaysWhenNoProgramOpensTheList) {
    // openDocument still records the path through ScriptedUi but reports failure. The test expects
    // exactly one message, of kind mkError, naming the saved file with native separators.
    struct NoProgram : ScriptedUi {
        bool openDocument(const QString& p) override {
            ScriptedUi::openDocument(p);
            return false;
        }
    } seam;
    writeBook(path("model.xlsx"), listTemplate());
    ASSERT_TRUE(xls_.OpenTemplate(path("model.xlsx")));
    xls_.FinishSheet();
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_TRUE(seam.messages[0].text.contains(QDir::toNativeSeparators(temp("Rap0.xlsx"))))
        << seam.messages[0].text.toStdString();
    EXPECT_EQ(seam.messages[0].kind, mkError);
}

// The spreadsheet program reads the filled list: values, running numbers and dates
// shown in the cell's format.
TEST_F(ExportXlsTest, SpreadsheetProgramReadsTheList) {
    // Skipped where soffice is not found on PATH, since only a real spreadsheet program shows how
    // the saved list is read.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) GTEST_SKIP() << "soffice is not installed";

    writeBook(path("model.xlsx"), listTemplate());
    ASSERT_TRUE(xls_.OpenTemplate(path("model.xlsx")));
    // The second row has non-ASCII letters, text shaped like an escaped character sequence that
    // must come back literally, and 7.5 in a whole-number column.
    xls_.FillFromQuery(dbase::Rows{{"NUME", "DATA", "NR", "LIPSA"},
                                   {{std::string("POPESCU ION"), std::string("2010-01-01"), std::int64_t(12), std::monostate{}},
                                    {std::string("ȘTEFĂNESCU A_x0041_"), std::string("2009-05-09"), 7.5, std::monostate{}}}});
    // The title carries characters that XML must escape and quotes that CSV doubles, as the
    // expected first line shows.
    xls_.ReplaceMarker("Lista", "Opis <1> & \"2\"");
    xls_.FinishSheet();
    ASSERT_EQ(xls_.savedPath(), temp("Rap0.xlsx"));

    // This one conversion uses its own user profile under the temp directory, removed together
    // with profile.
    QTemporaryDir profile(QDir::tempPath() + "/orvelin-lo-XXXXXX");
    QProcess p;
    // The converted file lands in csv/Rap0.csv. The expected lines assume comma separators, and
    // text in quotes with its inner quotes doubled.
    p.start(soffice, {"-env:UserInstallation=file://" + profile.path(), "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76",
                      "--outdir", path("csv"), xls_.savedPath()});
    // The conversion gets two minutes (120000 ms); if no CSV appears, soffice's stderr is printed.
    ASSERT_TRUE(p.waitForFinished(120000)) << "soffice did not finish";
    QFile csv(path("csv/Rap0.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n');
    ASSERT_GE(lines.size(), 6);
    // CSV line n is sheet row n+1. The title is at row 1 and the list rows at 4 and 5, with dates
    // shown as dd.mm.yyyy by style 2. Row 6 is empty, and the footer has moved from row 6 to row
    // 7; its comma forces quotes.
    EXPECT_EQ(lines[0].trimmed(), "\"Opis <1> & \"\"2\"\"\",,,,,,");
    EXPECT_EQ(lines[3].trimmed(), "1,POPESCU ION,01.01.2010,12,,,fix");
    EXPECT_EQ(lines[4].trimmed(), "2,ȘTEFĂNESCU A_x0041_,09.05.2009,8,,,fix");  // 7.5 shown as a whole number
    EXPECT_EQ(lines[6].trimmed(), ",\"Intocmit,\",,,,,");
}

}  // namespace
