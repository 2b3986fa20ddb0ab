/*
 * Checks the WordprocessingML fragments built for runs, paragraphs, spacers, tables and sections.
 * Most tests compare exact strings, because the order of child elements matters to the schema;
 * merged cells and font choices are read back with pugixml instead. Pixel lengths become twips as
 * px * 1440 / dpi, rounded, with the horizontal and the vertical resolution applied to their own
 * axes. At 300 dpi one pixel is 4.8 twips, and at 150 dpi it is 9.6, which is where most expected
 * numbers come from.
 */
#include "doc-convert-core/office/docx_elements.h"

#include "doc-convert-core/tests/office_readers.h"
#include "doc-convert-core/tests/planned_document.h"

#include <gtest/gtest.h>

namespace doc::convert {
namespace {

using testing::plannedLine;
using testing::plannedStyle;

TEST(DocxRunTest, FontFieldsInSchemaOrderAndOnlyTextEscaped)
{
    // A style with nothing set still produces an empty w:rPr, so each unset field has to be left
    // out on its own. Empty text, by contrast, yields no run at all.
    const TextStyle none{"", 0.0, false, false, false, ""};
    EXPECT_EQ(buildDocxRunXml("", plannedStyle()), "");
    EXPECT_EQ(buildDocxRunXml("x", none), "<w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\">x</w:t></w:r>");
    // The size is written in half-points, so 10.5 pt becomes 21. The font name is an attribute
    // value and its ampersand has to be escaped as well as the one in the text.
    const TextStyle full{"A&B Sans", 10.5, true, true, true, "1F2E3D"};
    EXPECT_EQ(buildDocxRunXml("1 < 2 & 3 > 0", full),
              "<w:r><w:rPr><w:rFonts w:ascii=\"A&amp;B Sans\" w:hAnsi=\"A&amp;B Sans\" w:eastAsia=\"A&amp;B Sans\"/>"
              "<w:b/><w:bCs/><w:i/><w:iCs/><w:color w:val=\"1F2E3D\"/><w:sz w:val=\"21\"/><w:szCs w:val=\"21\"/>"
              "<w:u w:val=\"single\"/></w:rPr><w:t xml:space=\"preserve\">1 &lt; 2 &amp; 3 &gt; 0</w:t></w:r>");
    // A negative size is treated like an unset one and writes no w:sz.
    EXPECT_EQ(buildDocxRunXml("x", {"", -2.0, false, false, false, ""}),
              "<w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\">x</w:t></w:r>");
}

// An e-invoice's run mixes CJK and Latin: each script gets a face made for it.
TEST(DocxRunTest, LatinTextGetsALatinFaceBesideTheCjkOne)
{
    const struct {
        const char* family;
        const char* latin;
    } cases[] = {
        {"SimSun", "Times New Roman"},       {"宋体", "Times New Roman"},  {"KaiTi", "Times New Roman"},
        {"Noto Serif SC", "Times New Roman"}, {"SimHei", "Arial"},         {"Microsoft YaHei", "Arial"},
        {"Noto Sans CJK SC", "Arial"},        {"黑体", "Arial"},           {"Calibri", "Calibri"},
        {"Century Gothic", "Century Gothic"},
    };
    // The East Asian slot keeps the requested family in each case; only the ascii and hAnsi slots
    // change. Serif-like CJK families are paired with a serif Latin face and the others with a
    // sans one, while a Latin family fills all three slots itself.
    for (const auto& c : cases) {
        const std::string xml = buildDocxRunXml("发票号码 No. 0123", {c.family, 10.5, false, false, false, ""});
        const pugi::xml_document document = testing::parseXml(xml);
        const pugi::xml_node fonts = document.child("w:r").child("w:rPr").child("w:rFonts");
        EXPECT_EQ(fonts.attribute("w:ascii").value(), std::string(c.latin)) << c.family;
        EXPECT_EQ(fonts.attribute("w:hAnsi").value(), std::string(c.latin)) << c.family;
        EXPECT_EQ(fonts.attribute("w:eastAsia").value(), std::string(c.family)) << c.family;
    }
}

TEST(DocxParagraphTest, PropertiesIndentsAndLineBreaks)
{
    // A paragraph without lines becomes an empty element rather than an empty string, so it still
    // stands in the document.
    Paragraph empty;
    EXPECT_EQ(buildDocxParagraphXml(empty, 300, 300), "<w:p/>");

    Paragraph p;
    // The second line has text but no words. Runs come from the words, so "no runs" must not
    // appear in the output.
    p.lines = {plannedLine("ab", {}, {"", 0, false, false, false, ""}), OcrLine{}};
    p.lines[1].text = "no runs";
    p.alignment = AlignJustified;
    p.spaceBeforePx = 150;
    p.spaceAfterPx = 37.5;
    p.lineSpacingPx = 41.7;
    // Both indents are set, and the first-line one wins: 60 px gives 288 twips and the hanging
    // indent is not written. The negative left indent is clamped to 0 but still written.
    p.firstLineIndentPx = 60;
    p.hangingIndentPx = 30;
    p.leftIndentPx = -10;
    const std::string run = "<w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\">ab</w:t></w:r>";
    EXPECT_EQ(buildDocxParagraphXml(p, 300, 300),
              "<w:p><w:pPr><w:spacing w:before=\"720\" w:after=\"180\" w:line=\"200\" "
              "w:lineRule=\"exact\"/><w:ind w:firstLine=\"288\" w:left=\"0\"/><w:jc w:val=\"both\"/></w:pPr>" +
                  run + "</w:p>");
    // With line breaks kept, the wordless second line still adds its break. Clearing the
    // first-line indent lets the hanging one through, 30 px giving 144 twips, and a zero left
    // indent or line spacing drops its attributes.
    p.preserveLineBreaks = true;
    p.firstLineIndentPx = 0;
    p.leftIndentPx = 0;
    p.lineSpacingPx = 0;
    EXPECT_EQ(buildDocxParagraphXml(p, 300, 300),
              "<w:p><w:pPr><w:spacing w:before=\"720\" w:after=\"180\"/>"
              "<w:ind w:hanging=\"144\"/><w:jc w:val=\"both\"/></w:pPr>" +
                  run + "<w:r><w:br/></w:r></w:p>");
    // Without a vertical resolution every vertical length is 0.
    EXPECT_NE(buildDocxParagraphXml(p, 300, 0).find("<w:spacing w:before=\"0\" w:after=\"0\"/>"), std::string::npos);

    // A row's items: a tab before each after the first, at its stop, even
    // where the source kept its line breaks.
    Paragraph row;
    const TextStyle bare{"", 0, false, false, false, ""};
    row.lines = {plannedLine("a", {}, bare), plannedLine("b", {}, bare), plannedLine("c", {}, bare)};
    row.preserveLineBreaks = true;
    // One stop for each item after the first, so two stops serve three items: 150 px becomes 720
    // twips and 600 px becomes 2880.
    row.tabStopsPx = {150, 600};
    const auto item = [](const char* text) {
        return std::string("<w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\">") + text + "</w:t></w:r>";
    };
    EXPECT_EQ(buildDocxParagraphXml(row, 300, 300),
              "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/><w:tab w:val=\"left\" w:pos=\"2880\"/>"
              "</w:tabs><w:spacing w:before=\"0\" w:after=\"0\"/><w:jc w:val=\"left\"/></w:pPr>" +
                  item("a") + "<w:r><w:tab/></w:r>" + item("b") + "<w:r><w:tab/></w:r>" + item("c") + "</w:p>");
}

TEST(DocxSpacerTest, ExactHeightOrNothing)
{
    // 0.1 px is 0.48 twips and rounds to 0, so no paragraph is written. One pixel is 4.8 twips and
    // rounds to 5; the exact line rule keeps the empty paragraph from growing to the height of its
    // font.
    EXPECT_EQ(buildDocxSpacerParagraphXml(0.1, 300), "");
    EXPECT_EQ(buildDocxSpacerParagraphXml(10, 0), "");
    EXPECT_EQ(buildDocxSpacerParagraphXml(1, 300),
              "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"5\" w:lineRule=\"exact\"/></w:pPr></w:p>");
}

// The cells of each row as (gridSpan, vMerge, text) read back with pugixml.
struct ReadCell {
    // Stays 1 when the cell has no w:gridSpan, which is what the format means by leaving it out.
    int gridSpan = 1;
    std::string vMerge; // "", "restart" or "continue"
    std::string text;
    std::string width;
    // Lets whole rows be compared in one expectation; PrintTo makes a mismatch readable, since
    // GoogleTest finds it by argument-dependent lookup and would otherwise print raw bytes.
    bool operator==(const ReadCell&) const = default;
};

void PrintTo(const ReadCell& cell, std::ostream* os)
{
    *os << "{span " << cell.gridSpan << " merge '" << cell.vMerge << "' text '" << cell.text << "' width "
        << cell.width << "}";
}

std::vector<std::vector<ReadCell>> readRows(const std::string& tableXml)
{
    // The fragment uses the w: prefix without declaring it, so it is wrapped in a root that does.
    const std::string part = std::string("<w:document xmlns:w=\"x\">") + tableXml + "</w:document>";
    EXPECT_TRUE(testing::isWellFormedXml(part));
    const pugi::xml_document document = testing::parseXml(part);
    std::vector<std::vector<ReadCell>> rows;
    for (const pugi::xml_node& tr : document.child("w:document").child("w:tbl").children("w:tr")) {
        rows.emplace_back();
        for (const pugi::xml_node& tc : tr.children("w:tc")) {
            ReadCell cell;
            const pugi::xml_node properties = tc.child("w:tcPr");
            if (const pugi::xml_node span = properties.child("w:gridSpan")) {
                cell.gridSpan = span.attribute("w:val").as_int();
            }
            if (const pugi::xml_node merge = properties.child("w:vMerge")) {
                // A w:vMerge without a value means that the cell continues the one above, so it is
                // read as "continue" and kept apart from a cell with no merge at all.
                cell.vMerge = merge.attribute("w:val") ? merge.attribute("w:val").value() : "continue";
            }
            // pugixml returns null nodes and empty strings for missing elements, so a cell without
            // w:tcW reads back with an empty width.
            cell.width = properties.child("w:tcW").attribute("w:w").value();
            cell.text = testing::collectText(tc, "w:t");
            rows.back().push_back(cell);
        }
    }
    return rows;
}

TEST(DocxTableTest, MergedCellsContinuationsAndFillers)
{
    // 2 x 3: the first cell spans two rows and two columns.
    RecognizedTable table = testing::plannedTable({0, 0, 300, 100}, 2, 3, {{0, 0, 2, 2, "A"}, {0, 2, 1, 1, "B"}});
    const auto rows = readRows(buildDocxTableXml(table, 300, 300));
    // Each column is 300 / 3 = 100 px, or 480 twips, and the merged cell takes two, 960. The
    // second row repeats the span and width in a continuation without text; grid position (1, 2),
    // which no cell covers, gets a filler with no width.
    const std::vector<std::vector<ReadCell>> expected = {
        {{2, "restart", "A", "960"}, {1, "", "B", "480"}},
        {{2, "continue", "", "960"}, {1, "", "", ""}},
    };
    EXPECT_EQ(rows, expected);

    // Once a real cell covers (1, 2) it takes the filler's place, now with a width of 480.
    table.cells.push_back(testing::plannedTable({0, 0, 300, 100}, 2, 3, {{1, 2, 1, 1, "C"}}).cells[0]);
    EXPECT_EQ(readRows(buildDocxTableXml(table, 300, 300))[1].back(), (ReadCell{1, "", "C", "480"}));
}

TEST(DocxTableTest, GridWidthsHeightsAndMargins)
{
    RecognizedTable table = testing::plannedTable({0, 0, 300, 100}, 2, 3, {{0, 0, 1, 1, "A"}});
    // The third grid column has no width and is written as 0. The cell spanning all three is then
    // 720 + 360 + 0 = 1080 twips wide.
    table.columnWidths = {150, 75}; // one short
    table.planned.widthPx = 0;
    table.planned.leftIndentPx = 30;
    table.planned.exactRowHeights = false;
    table.cells[0].colSpan = 3;
    // All four margins at 0 count as not set, so the table's margins apply.
    table.cells[0].marginsPx = {};
    const std::string xml = buildDocxTableXml(table, 300, 300);
    EXPECT_NE(xml.find("<w:tblPr><w:tblW w:w=\"0\" w:type=\"dxa\"/><w:tblInd w:w=\"144\" w:type=\"dxa\"/>"
                       "<w:tblLayout w:type=\"fixed\"/></w:tblPr>"),
              std::string::npos);
    EXPECT_NE(xml.find("<w:tblGrid><w:gridCol w:w=\"720\"/><w:gridCol w:w=\"360\"/><w:gridCol w:w=\"0\"/></w:tblGrid>"),
              std::string::npos);
    EXPECT_NE(xml.find("<w:trHeight w:val=\"240\" w:hRule=\"atLeast\"/>"), std::string::npos);
    // A missing grid width adds nothing to a spanning cell's width.
    EXPECT_NE(xml.find("<w:tcW w:w=\"1080\" w:type=\"dxa\"/><w:gridSpan w:val=\"3\"/>"), std::string::npos);
    // The cell without margins of its own, and the fillers, get the table's.
    const std::string tableMargins = "<w:tcMar><w:top w:w=\"10\" w:type=\"dxa\"/><w:left w:w=\"19\" w:type=\"dxa\"/>"
                                     "<w:bottom w:w=\"10\" w:type=\"dxa\"/><w:right w:w=\"19\" w:type=\"dxa\"/></w:tcMar>";
    EXPECT_NE(xml.find(tableMargins + "<w:vAlign w:val=\"center\"/></w:tcPr>"), std::string::npos);
    // The second row has no cells of its own and consists of fillers. Each one holds an empty
    // paragraph because a Word table cell has to contain at least one.
    EXPECT_NE(xml.find("<w:tcPr>" + tableMargins + "</w:tcPr><w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr></w:p>"),
              std::string::npos);
    // Without a horizontal resolution every listed grid column counts 1 twip.
    EXPECT_NE(buildDocxTableXml(table, 0, 300).find("<w:gridCol w:w=\"1\"/><w:gridCol w:w=\"1\"/><w:gridCol w:w=\"0\"/>"),
              std::string::npos);

    // No rows means no table, even though the cell list is not empty.
    table.rows = 0;
    EXPECT_EQ(buildDocxTableXml(table, 300, 300), "");
}

TEST(DocxTableTest, CellPropertiesBordersAndExactLines)
{
    RecognizedTable table = testing::plannedTable({0, 0, 300, 100}, 1, 1, {{0, 0, 1, 1, "one\ntwo"}});
    TableCell& cell = table.cells[0];
    cell.fillColor = "FFEECC";
    // The four borders cover the style choices: 0 is nil, 1 single, 2 dashed, and the unlisted 7
    // falls back to single. The size is written as four times the width, so 0.75 gives 3, and the
    // negative width becomes 0.
    cell.borderTop = {0, 0.5, "000000"};
    cell.borderLeft = {2, 0.75, ""};
    cell.borderBottom = {1, 1.5, "808080"};
    cell.borderRight = {7, -1, "123456"};
    // Margins are listed top, right, bottom, left. One non-zero side is enough for the cell to use
    // its own set, zeros included: 15 px on the left gives 72 twips.
    cell.marginsPx = {0, 0, 0, 15};
    cell.alignment = AlignRight;
    EXPECT_EQ(buildDocxCellPropertiesXml(table, &cell, false, 300, 300),
              "<w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/><w:tcBorders>"
              "<w:top w:val=\"nil\" w:sz=\"2\" w:color=\"000000\"/><w:left w:val=\"dashed\" w:sz=\"3\" w:color=\"\"/>"
              "<w:bottom w:val=\"single\" w:sz=\"6\" w:color=\"808080\"/>"
              "<w:right w:val=\"single\" w:sz=\"0\" w:color=\"123456\"/></w:tcBorders>"
              "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFEECC\"/>"
              "<w:tcMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"72\" w:type=\"dxa\"/>"
              "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"0\" w:type=\"dxa\"/></w:tcMar>"
              "<w:vAlign w:val=\"center\"/></w:tcPr>");

    const std::string run1 = buildDocxRunXml("one", cell.style);
    const std::string run2 = buildDocxRunXml("two", cell.style);
    EXPECT_EQ(buildDocxCellContentXml(&cell, 300),
              "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr>" + run1 + "<w:r><w:br/></w:r>" + run2 + "</w:p>");
    // An exact line spacing changes the structure: each text line becomes its own paragraph of 30
    // * 4.8 = 144 twips, where before both shared one paragraph with a break between them.
    cell.lineSpacingPx = 30;
    const std::string exact =
        "<w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"144\" w:lineRule=\"exact\"/><w:jc w:val=\"right\"/></w:pPr>";
    EXPECT_EQ(buildDocxCellContentXml(&cell, 300), "<w:p>" + exact + run1 + "</w:p><w:p>" + exact + run2 + "</w:p>");
}

TEST(DocxSectionTest, PageSizeMarginsFooterAndOrder)
{
    PageAnalysis page = testing::plannedPage(0);
    // Different resolutions expose a mix-up of axes: the top margin of 150 px at 150 dpi and the
    // right one of 300 px at 300 dpi both come to 1440 twips. Landscape only adds the orient
    // attribute; width and height are not swapped.
    page.dpiX = 300;
    page.dpiY = 150;
    page.landscape = true;
    page.marginsPx = {150, 300, 75, 30};
    page.headerDistancePx = 15;
    page.footerDistancePx = 30;
    EXPECT_EQ(buildDocxSectionPropertiesXml(page, false, "rFooter3", true),
              "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rFooter3\"/><w:type w:val=\"nextPage\"/>"
              "<w:pgSz w:w=\"11906\" w:h=\"16838\" w:orient=\"landscape\"/>"
              "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"720\" w:left=\"144\" w:header=\"144\" w:footer=\"288\" "
              "w:gutter=\"0\"/></w:sectPr>");
    // With no page width, the height, the margins and the header and footer distances fall to 0
    // too. The empty footer id leaves out the reference.
    page.widthPt = 0;
    EXPECT_EQ(buildDocxSectionPropertiesXml(page, true, "", false),
              "<w:sectPr><w:pgSz w:w=\"0\" w:h=\"0\" w:orient=\"landscape\"/>"
              "<w:pgMar w:top=\"0\" w:right=\"0\" w:bottom=\"0\" w:left=\"0\" w:header=\"0\" w:footer=\"0\" "
              "w:gutter=\"0\"/></w:sectPr>");
}

TEST(DocxSectionTest, ColumnSectionsOfOneAndTwoColumns)
{
    PageAnalysis page = testing::plannedPage(0); // 150 dpi, margins 118 px
    const std::string margins = "<w:pgMar w:top=\"1133\" w:right=\"1133\" w:bottom=\"1133\" w:left=\"1133\" "
                                "w:header=\"576\" w:footer=\"576\" w:gutter=\"0\"/>";
    const std::string start = "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rFooter1\"/>";
    const std::string size = "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>";
    WordSection single;
    single.columns.resize(1);
    // A null section is written as one column, just like a section holding a single column. The
    // last argument selects a continuous section instead of one on a new page.
    EXPECT_EQ(buildDocxColumnSectionXml(page, "rFooter1", nullptr, false),
              start + "<w:type w:val=\"nextPage\"/>" + size + margins + "<w:cols w:num=\"1\"/></w:sectPr>");
    EXPECT_EQ(buildDocxColumnSectionXml(page, "rFooter1", &single, true),
              start + "<w:type w:val=\"continuous\"/>" + size + margins + "<w:cols w:num=\"1\"/></w:sectPr>");

    WordSection two;
    two.columns.resize(2);
    two.columns[0].bbox = {118, 200, 482, 300};
    two.columns[1].bbox = {640, 200, 482, 300};
    // first = 600 - 118 = 482 px -> 4627 twips; gap 40 px -> 384; margins 236 px -> 2266.
    EXPECT_EQ(buildDocxColumnSectionXml(page, "", &two, true),
              "<w:sectPr><w:type w:val=\"continuous\"/>" + size + margins +
                  "<w:cols w:num=\"2\" w:equalWidth=\"0\"><w:col w:w=\"4627\" w:space=\"384\"/>"
                  "<w:col w:w=\"4629\" w:space=\"0\"/></w:cols></w:sectPr>");
}

} // namespace
} // namespace doc::convert
