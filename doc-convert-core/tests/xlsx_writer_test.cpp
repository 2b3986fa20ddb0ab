/*
 * Tests the spreadsheet export in its two steps: planWorkbook turns recognized tables into sheet
 * plans with sizes and cells, and writeXlsx turns such plans into a package. The planning tests
 * start from tables built by table() and documentOf(). The writer tests build their plans by hand
 * with sheet() and cellAt(), so they do not depend on the planner. They read the package back and
 * compare its XML partly as exact text and partly through a parser.
 */
#include "doc-convert-core/office/workbook_plan.h"
#include "doc-convert-core/office/xlsx_writer.h"

#include "doc-convert-core/tests/office_readers.h"
#include "doc-convert-core/tests/planned_document.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace doc::convert {
namespace {

using testing::TempDir;

// The box grows with the grid at 100 px a column and 30 px a row, so the cells have plausible
// sizes at any dimensions.
RecognizedTable table(int rows, int cols, std::vector<testing::PlannedCell> cells = {})
{
    return testing::plannedTable({0, 0, 100.0 * cols, 30.0 * rows}, rows, cols, cells);
}

DocumentAnalysis documentOf(std::vector<std::vector<RecognizedTable>> pages)
{
    DocumentAnalysis document;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        document.pages.push_back(testing::plannedPage(static_cast<int>(i)));
        document.pages.back().tables = std::move(pages[i]);
    }
    return document;
}

// An empty plan gives a blank sheet, because plan[0] on an empty workbook would be undefined. The
// size comparison in expectNear() then fails in the ordinary way.
WorksheetPlan planOne(const RecognizedTable& recognized)
{
    WorkbookPlan plan;
    EXPECT_TRUE(planWorkbook(documentOf({{recognized}}), &plan).ok());
    return plan.empty() ? WorksheetPlan{} : plan[0];
}

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, const char* name)
{
    // The sizes must agree before the loop indexes both lists. ASSERT leaves only this function,
    // so the caller goes on with its next case.
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-3) << name << " [" << i << "]";
    }
}

TEST(WorkbookPlanTest, OneSheetPerUsableTableInDocumentOrder)
{
    // A table without rows gets no sheet and uses up no number: the table after it is still
    // Table2, and the one on the third page is Table3.
    RecognizedTable skipped = table(0, 2);
    RecognizedTable printed = table(2, 2, {{0, 0, 5, 9, "reaches past the grid"}});
    printed.planned.printSetup.enabled = true;
    printed.planned.printSetup.landscape = true;
    // The plan starts with a leftover sheet, and the count of three shows that planWorkbook
    // replaces the old contents and does not append to them.
    WorkbookPlan plan{WorksheetPlan{}};
    ASSERT_TRUE(planWorkbook(documentOf({{table(1, 1), skipped, table(2, 3)}, {}, {printed}}), &plan).ok());
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].name, "Table1");
    EXPECT_EQ(plan[1].name, "Table2");
    EXPECT_EQ(plan[2].name, "Table3");
    EXPECT_EQ(plan[1].cols, 3);
    ASSERT_EQ(plan[2].cells.size(), 1u); // kept as it is, spans and all
    EXPECT_EQ(plan[2].cells[0].colSpan, 9);
    EXPECT_EQ(plan[2].cells[0].format.verticalAlignment, AlignMiddle);
    EXPECT_TRUE(plan[2].printSetup.landscape);

    // The plan still holds the three sheets from above, so finding it empty shows that a failed
    // call clears it too.
    const Status none = planWorkbook(documentOf({{skipped}, {}}), &plan);
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.message, "未识别到可导出的 Excel 表格内容");
    EXPECT_TRUE(plan.empty());
    EXPECT_EQ(planWorkbook(documentOf({}), nullptr).code, 1);
}

TEST(WorkbookPlanTest, ColumnWidthsFollowMeasuresAndTexts)
{
    const std::string thirtyHan = [] {
        std::string text;
        for (int i = 0; i < 30; ++i) {
            text += "表";
        }
        return text;
    }();
    struct Case {
        const char* name;
        RecognizedTable table;
        std::vector<double> widths;
    };
    RecognizedTable measured = table(1, 3);
    measured.columnWidths = {100, 100, 200};
    RecognizedTable partlyMeasured = table(1, 3);
    partlyMeasured.columnWidths = {100, 200};
    RecognizedTable badMeasure = table(1, 2);
    badMeasure.columnWidths = {100, -1};
    std::vector<testing::PlannedCell> wide;
    for (int c = 0; c < 12; ++c) {
        wide.push_back({0, c, 1, 1, thirtyHan});
    }
    // Columns share 12 each up to 170 in all: three give 36, split 1:1:2 into 9, 9 and 18, and
    // twenty would give 240, so they get 170 / 20 = 8.5. The text widths fit 1.15 per unit plus 2,
    // with a Han character as two units. Thirty of them need 60 * 1.15 + 2 = 71, which is 35.5 in
    // each of two columns but stops at 48 in one. Twenty letters need 25. Twelve columns of 48
    // exceed 170 and are scaled down.
    const Case cases[] = {
        {"measured proportions", measured, {9, 9, 18}},
        {"twenty equal columns share 170", table(1, 20), std::vector<double>(20, 8.5)},
        {"a short measure list is ignored", partlyMeasured, {12, 12, 12}},
        {"a bad measure falls back to 12", badMeasure, {24, 12}},
        {"thirty Han characters", table(1, 2, {{0, 0, 1, 1, thirtyHan}}), {48, 12}},
        {"spread over two columns", table(1, 3, {{0, 0, 1, 2, thirtyHan}}), {35.5, 35.5, 12}},
        {"a span past the grid counts its share inside", table(1, 2, {{0, 1, 1, 5, "ABCDEFGHIJKLMNOPQRST"}}), {12, 25}},
        {"wide sheets are scaled to 170", table(1, 12, wide), std::vector<double>(12, 170.0 / 12)},
    };
    for (const Case& c : cases) {
        expectNear(planOne(c.table).columnWidths, c.widths, c.name);
    }
}

TEST(WorkbookPlanTest, RowHeightsFollowLineCounts)
{
    RecognizedTable fiveLines = table(2, 1, {{0, 0, 1, 1, "1\n2\n3\n4\n5"}});
    RecognizedTable spanning = table(3, 1, {{0, 0, 2, 1, "1\n2\n3\n4\n5"}});
    RecognizedTable moreOcrLines = table(1, 1, {{0, 0, 1, 1, "one line"}});
    // The text has one line but the cell now has three recognized ones, and the larger count
    // decides the height.
    moreOcrLines.cells[0].lines.resize(3);
    // The expected heights fit 14 per line plus 4, held between 22 and 58 for a row. Five lines
    // need 74, which is cut to 58 in one row but gives 37 to each of two rows. Three lines need
    // 46, and a single line's 18 is raised to 22.
    expectNear(planOne(fiveLines).rowHeights, {58, 22}, "five lines in one row");
    expectNear(planOne(spanning).rowHeights, {37, 37, 22}, "five lines over two rows");
    expectNear(planOne(moreOcrLines).rowHeights, {46}, "OCR lines count when there are more");
}

struct WrittenXlsx {
    Status status;
    // Stays empty when no file was written, which is how the tests tell a refused plan from a
    // written one.
    std::optional<testing::ZipEntries> package;
};

WrittenXlsx write(const WorkbookPlan& plan)
{
    TempDir dir;
    const auto path = dir.path() / "out.xlsx";
    WrittenXlsx written;
    written.status = writeXlsx(plan, path);
    // Looks for the file whatever the status says, so that a file left behind by a failed write
    // would show up in the result. The package is read into memory while the directory is still in
    // scope.
    if (std::filesystem::exists(path)) {
        written.package = testing::readZip(path);
    }
    return written;
}

// Gives one width per column and one height per row, as the writer demands, so a test that wants
// an incomplete plan has to remove an entry itself.
WorksheetPlan sheet(int rows, int cols, std::vector<WorksheetCellPlan> cells = {})
{
    WorksheetPlan plan;
    plan.rows = rows;
    plan.cols = cols;
    plan.columnWidths.assign(static_cast<std::size_t>(cols), 12);
    plan.rowHeights.assign(static_cast<std::size_t>(rows), 22);
    plan.cells = std::move(cells);
    return plan;
}

// Row and column count from 0 here, while the references in the written XML count from 1:
// cellAt(0, 1) ends up as B1.
WorksheetCellPlan cellAt(int row, int col, std::string text = {}, int rowSpan = 1, int colSpan = 1)
{
    WorksheetCellPlan cell;
    cell.row = row;
    cell.col = col;
    cell.rowSpan = rowSpan;
    cell.colSpan = colSpan;
    cell.text = std::move(text);
    return cell;
}

const std::string kWorksheetStart = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><worksheet "
                                    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";

TEST(XlsxWriterTest, OneSheetWorkbookIsWrittenExactly)
{
    WorksheetPlan plan = sheet(1, 2, {cellAt(0, 0, "A&B")});
    plan.name = "Q&A <1>";
    plan.columnWidths = {12, 8.5};
    plan.cells[0].format.alignment = AlignCenter;
    plan.cells[0].format.verticalAlignment = AlignMiddle;
    const WrittenXlsx xlsx = write({plan});
    ASSERT_TRUE(xlsx.status.ok()) << xlsx.status.message;
    ASSERT_TRUE(xlsx.package.has_value());
    // The names are expected in byte order, so [Content_Types].xml comes first and the sheets come
    // after the five fixed parts.
    EXPECT_EQ(xlsx.package->names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels",
                                                             "xl/_rels/workbook.xml.rels", "xl/styles.xml",
                                                             "xl/workbook.xml", "xl/worksheets/sheet1.xml"}));
    for (const auto& [name, content] : xlsx.package->contents) {
        EXPECT_TRUE(testing::isWellFormedXml(content)) << name;
    }
    // B1 has no planned cell and is still written, with style 1 and no text. The ampersand must
    // appear escaped in the XML.
    EXPECT_EQ(xlsx.package->contents.at("xl/worksheets/sheet1.xml"),
              kWorksheetStart +
                  "<dimension ref=\"A1:B1\"/><cols><col min=\"1\" max=\"1\" width=\"12\" customWidth=\"1\"/>"
                  "<col min=\"2\" max=\"2\" width=\"8.5\" customWidth=\"1\"/></cols><sheetData>"
                  "<row r=\"1\" ht=\"22\" customHeight=\"1\"><c r=\"A1\" s=\"5\" t=\"inlineStr\"><is>"
                  "<t xml:space=\"preserve\">A&amp;B</t></is></c><c r=\"B1\" s=\"1\"/></row></sheetData></worksheet>");
    const pugi::xml_document workbook = testing::parseXml(xlsx.package->contents.at("xl/workbook.xml"));
    const pugi::xml_node entry = workbook.child("workbook").child("sheets").child("sheet");
    // The parser undoes the escaping, so getting the plain name back shows that the writer escaped
    // it properly in the attribute.
    EXPECT_STREQ(entry.attribute("name").value(), "Q&A <1>");
    EXPECT_STREQ(entry.attribute("r:id").value(), "rId1");
    const std::string rels = xlsx.package->contents.at("xl/_rels/workbook.xml.rels");
    // The single sheet holds rId1, so the styles get rId2.
    EXPECT_NE(rels.find("Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\""),
              std::string::npos);
    const std::string styles = xlsx.package->contents.at("xl/styles.xml");
    // The style numbers in these tests fit 1 + 3 * horizontal + vertical, counting from left and
    // top as 0. Centre and middle give 1 + 3 + 1 = 5, right and bottom give 1 + 6 + 2 = 9.
    // Together with style 0 that makes ten entries, and their order must not change without the
    // numbers in the cells.
    EXPECT_NE(styles.find("<cellXfs count=\"10\">"), std::string::npos);
    EXPECT_NE(styles.find("horizontal=\"center\" vertical=\"center\"/></xf><xf"), std::string::npos);
}

TEST(XlsxWriterTest, PrintSetupFollowsItsSwitches)
{
    WorksheetPlan plan = sheet(1, 1);
    plan.printSetup.enabled = true;
    plan.printSetup.landscape = true;
    plan.printSetup.fitToPage = true;
    const std::string margins =
        "<pageMargins left=\"0.25\" right=\"0.25\" top=\"0.25\" bottom=\"0.25\" header=\"0\" footer=\"0\"/>";
    std::string xml = write({plan}).package->contents.at("xl/worksheets/sheet1.xml");
    // Fitting to a page shows in two places: the flag in sheetPr, which must come before the
    // dimension, and the page counts on pageSetup at the end.
    EXPECT_TRUE(xml.starts_with(kWorksheetStart + "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr><dimension"));
    EXPECT_TRUE(xml.ends_with("</sheetData>" + margins +
                              "<pageSetup paperSize=\"9\" orientation=\"landscape\" fitToWidth=\"1\" fitToHeight=\"1\"/>"
                              "</worksheet>"));
    // Without fitting, both of those disappear, while the margins and the paper size stay.
    plan.printSetup.fitToPage = false;
    plan.printSetup.landscape = false;
    xml = write({plan}).package->contents.at("xl/worksheets/sheet1.xml");
    EXPECT_EQ(xml.find("sheetPr"), std::string::npos);
    EXPECT_TRUE(xml.ends_with(margins + "<pageSetup paperSize=\"9\" orientation=\"portrait\"/></worksheet>"));
    // The main switch wins: with printing off, the fit request leaves no trace in the XML.
    plan.printSetup.enabled = false;
    plan.printSetup.fitToPage = true;
    plan.printSetup.fitToWidth = 0; // not checked while printing is off
    xml = write({plan}).package->contents.at("xl/worksheets/sheet1.xml");
    EXPECT_TRUE(xml.ends_with("</sheetData></worksheet>"));
    EXPECT_EQ(xml.find("sheetPr"), std::string::npos);
}

TEST(XlsxWriterTest, EveryGridPositionIsACellAndColumnsAreLettered)
{
    // Two planned cells claim B1, and the first one's text is written. The positions C1 and D1
    // under the merge keep empty cells of their own.
    WorksheetPlan plan = sheet(2, 27, {cellAt(0, 1, "merged", 2, 3), cellAt(0, 1, "second"), cellAt(1, 26, "a\nb")});
    plan.cells[2].format.alignment = AlignRight;
    plan.cells[2].format.verticalAlignment = AlignBottom;
    const std::string xml = write({plan}).package->contents.at("xl/worksheets/sheet1.xml");
    EXPECT_NE(xml.find("<dimension ref=\"A1:AA2\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<c r=\"B1\" s=\"1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">merged</t>"), std::string::npos);
    EXPECT_NE(xml.find("<c r=\"C1\" s=\"1\"/><c r=\"D1\" s=\"1\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<c r=\"AA2\" s=\"9\" t=\"inlineStr\"><is><t xml:space=\"preserve\">a\nb</t>"), std::string::npos);
    EXPECT_NE(xml.find("<mergeCells count=\"1\"><mergeCell ref=\"B1:D2\"/></mergeCells>"), std::string::npos);
    // All 2 * 27 = 54 positions are present, merged or not. The plain name c matches although the
    // worksheet declares a default namespace, because pugixml compares names as written.
    EXPECT_EQ(testing::parseXml(xml).select_nodes("//c").size(), 54u);

    struct Name {
        int column;
        const char* name;
    };
    // Columns count from 1 and there is no digit for zero, so 26 is Z and 27 is AA. Likewise 702 =
    // 26 * 26 + 26 is ZZ, and 703 starts three letters. Column 0 has no name.
    for (const Name& n : {Name{1, "A"}, Name{26, "Z"}, Name{27, "AA"}, Name{52, "AZ"}, Name{53, "BA"}, Name{702, "ZZ"},
                          Name{703, "AAA"}, Name{0, ""}}) {
        EXPECT_EQ(xlsxColumnName(n.column), n.name) << n.column;
    }
}

// Merges used to be written as planned; overlapping or out-of-grid ones made
// the workbook one that spreadsheet programs refuse.
TEST(XlsxWriterTest, MergesAreClippedToTheGridAndNeverOverlap)
{
    // On the 4 by 4 grid, A1:B2 is kept, and the second cell's B2:C3 is dropped because it shares
    // B2. The third is cut from 5 by 9 down to C3:D4; it shares C3 with the dropped merge, so a
    // dropped merge reserves nothing. The others start outside the grid, span no rows, or come
    // down to a single cell, and give no merge.
    WorksheetPlan plan = sheet(4, 4, {cellAt(0, 0, "a", 2, 2), cellAt(1, 1, "overlaps a", 2, 2), cellAt(2, 2, "past the grid", 5, 9),
                                      cellAt(3, 0, "one row", 1, 1), cellAt(-1, 0, "above", 2, 2), cellAt(0, 3, "no rows", 0, 2),
                                      cellAt(3, 3, "clipped to one cell", 3, 3)});
    const std::string xml = write({plan}).package->contents.at("xl/worksheets/sheet1.xml");
    std::vector<std::string> merges;
    const pugi::xml_document worksheet = testing::parseXml(xml);
    for (const pugi::xpath_node& node : worksheet.select_nodes("//mergeCell")) {
        merges.push_back(node.node().attribute("ref").value());
    }
    EXPECT_EQ(merges, (std::vector<std::string>{"A1:B2", "C3:D4"}));
    EXPECT_NE(xml.find("<mergeCells count=\"2\">"), std::string::npos);
}

TEST(XlsxWriterTest, InvalidPlansWriteNothing)
{
    struct Case {
        const char* name;
        WorksheetPlan bad;
        const char* message;
    };
    WorksheetPlan badHeight = sheet(2, 2);
    badHeight.rowHeights[1] = std::nan("");
    WorksheetPlan shortWidths = sheet(2, 2);
    shortWidths.columnWidths.pop_back();
    WorksheetPlan badFit = sheet(1, 1);
    badFit.printSetup.enabled = true;
    badFit.printSetup.fitToPage = true;
    badFit.printSetup.fitToHeight = 0;
    WorksheetPlan badPaper = sheet(1, 1);
    badPaper.printSetup.enabled = true;
    badPaper.printSetup.paperSize = 0;
    const Case cases[] = {
        {"row height", badHeight, "sheet 2 has invalid planned row height"},
        {"widths", shortWidths, "sheet 2 has incomplete planned column widths"},
        {"no rows", sheet(0, 2), "sheet 2 has invalid planned dimensions"},
        {"fit pages", badFit, "sheet 2 has invalid XLSX print fit pages"},
        {"paper", badPaper, "sheet 2 has invalid XLSX paper size"},
    };
    for (const Case& c : cases) {
        // Two good sheets stand before the bad one, which is therefore sheet 2 counting from 0.
        // That no file exists afterwards shows that the good sheets are not written either.
        const WrittenXlsx xlsx = write({sheet(1, 1), sheet(1, 1), c.bad});
        EXPECT_EQ(xlsx.status.code, 1) << c.name;
        EXPECT_EQ(xlsx.status.message, c.message) << c.name;
        EXPECT_FALSE(xlsx.package.has_value()) << c.name;
    }
    EXPECT_EQ(write({}).status.message, "workbook has no sheets");
    EXPECT_EQ(writeXlsx({sheet(1, 1)}, {}).message, "output path is empty");
}

TEST(XlsxWriterTest, ManySheetsKeepTheirNumbers)
{
    // Twelve sheets take the numbers into two digits. Sheets without a name are called Table and
    // their position from 1, so index 1 is Table2, while a name that is set is kept.
    WorkbookPlan plan(12, sheet(1, 1));
    plan[9].name = "Tenth";
    const WrittenXlsx xlsx = write(plan);
    ASSERT_TRUE(xlsx.status.ok()) << xlsx.status.message;
    EXPECT_EQ(xlsx.package->names[5], "xl/worksheets/sheet1.xml");
    // In byte order a full stop sorts before 0, so sheet10.xml follows directly after sheet1.xml.
    // The workbook itself must still list the sheets in plan order.
    EXPECT_EQ(xlsx.package->names[6], "xl/worksheets/sheet10.xml");
    const pugi::xml_document workbook = testing::parseXml(xlsx.package->contents.at("xl/workbook.xml"));
    const auto sheets = workbook.select_nodes("//sheet");
    ASSERT_EQ(sheets.size(), 12u);
    EXPECT_STREQ(sheets[1].node().attribute("name").value(), "Table2");
    EXPECT_STREQ(sheets[9].node().attribute("name").value(), "Tenth");
    EXPECT_STREQ(sheets[11].node().attribute("sheetId").value(), "12");
}

} // namespace
} // namespace doc::convert
