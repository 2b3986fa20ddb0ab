/*
 * Feeds page plans to the Word plan checks and compares the status that comes back, message
 * included. A fixture function builds a valid page, changed() wraps it with an edit, and
 * expectCases() builds the page, validates it and compares the result. Some rows break two things
 * at once, so the expected message also fixes which check comes first. Rows share no page, because
 * each page is built afresh when its row is run.
 */
#include "doc-convert-core/office/word_layout_validation.h"
#include "doc-convert-core/office/word_plan_checks.h"

#include "doc-convert-core/tests/planned_document.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace doc::convert {
namespace {

using testing::addBody;
using testing::plannedParagraph;

// NaN compares false with every number, so a check written as value <= 0 lets it by while one
// written as !(value > 0) refuses it. The rows that use it pin down which fields accept it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Infinity is greater than zero and so passes a plain sign check; the rows that use it are refused
// only if the validator also asks for a finite value.
constexpr double kInf = std::numeric_limits<double>::infinity();

// A report page: paragraphs 0 to 5 are body, 6 and 7 the footer row; one
// table, one picture.
PageAnalysis reportPage()
{
    return testing::reportPage(0);
}

// Paragraph 0 is a full-width title in a one-column section, paragraphs 1
// and 2 the left column and 3 the right column of a two-column section.
PageAnalysis twoColumnPage()
{
    // The sections further down name paragraphs by index, so these four calls must keep their
    // order; swapping two of them would put the wrong text into a column.
    PageAnalysis page = testing::plannedPage(0);
    addBody(page, plannedParagraph(2, {118, 130, 1004, 50}, {"Title across both columns"}));
    addBody(page, plannedParagraph(1, {118, 200, 482, 30}, {"Left column, first"}));
    addBody(page, plannedParagraph(1, {118, 260, 482, 30}, {"Left column, second"}));
    addBody(page, plannedParagraph(1, {640, 200, 482, 30}, {"Right column"}));
    WordSection title;
    title.bbox = {118, 130, 1004, 50};
    title.columns.push_back({title.bbox, {{FlowBlockParagraph, 0}}});
    WordSection columns;
    // Both sections run from x = 118 to 1122. The left column ends at 118 + 482 = 600 and the
    // right one starts at 640, which leaves a gap of 40 px. The band above ends at 130 + 50 = 180,
    // 20 px before this section starts. The geometry cases move these edges, so changing a number
    // here changes what they test.
    columns.bbox = {118, 200, 1004, 400};
    columns.columns.push_back({{118, 200, 482, 400}, {{FlowBlockParagraph, 1}, {FlowBlockParagraph, 2}}});
    columns.columns.push_back({{640, 200, 482, 400}, {{FlowBlockParagraph, 3}}});
    page.wordSections = {title, columns};
    return page;
}

// Keeps the paragraphs and sections of the two-column page and turns on the frame checks. Each
// paragraph has one line and no two boxes overlap, so a case built on this page fails for its own
// change and not for the fixture.
PageAnalysis positionedPage()
{
    PageAnalysis page = twoColumnPage();
    page.positionedLayout = true;
    return page;
}

// One row of a test table. The page is held as a function, so nothing is built until expectCases()
// reaches the row, and an edit cannot leak into the next row.
struct Case {
    const char* name;
    std::function<PageAnalysis()> page;
    const char* message; // "" for a pass
};

// Joins a fixture and an edit into a function for Case::page. Both are captured by value because
// the returned function outlives this call. An edit that captures a local helper by reference must
// still run inside the test that owns the helper, as it does when the table goes straight to
// expectCases().
template <typename Change>
std::function<PageAnalysis()> changed(PageAnalysis (*make)(), Change change)
{
    return [make, change] {
        PageAnalysis page = make();
        change(page);
        return page;
    };
}

// An empty message means that the status must be ok; otherwise the code must be 1 and the text
// must match to the letter, so rewording a message in the validator breaks these tests. EXPECT is
// used instead of ASSERT so that the rows after a mismatch still run.
void expectCases(const std::vector<Case>& cases, const DocxWriteOptions& options = {}, bool reference = false)
{
    for (const Case& c : cases) {
        const Status status = validateWordPagePlan(c.page(), options, reference);
        if (std::string(c.message).empty()) {
            EXPECT_TRUE(status.ok()) << c.name << ": " << status.message;
        } else {
            EXPECT_EQ(status.code, 1) << c.name;
            EXPECT_EQ(status.message, c.message) << c.name;
        }
    }
}

TEST(WordLayoutValidationTest, DocumentsArePlannedPageByPage)
{
    DocumentAnalysis document;
    EXPECT_EQ(validateWordLayoutPlan(document, {}).message, "document is empty");
    document = testing::reportDocument(2);
    EXPECT_TRUE(validateWordLayoutPlan(document, {}).ok());
    // Only the second page is broken and the message calls it page 1, so page numbers in these
    // messages count from 0. The valid first page must not end the check early.
    document.pages[1].dpiX = 0;
    const Status status = validateWordLayoutPlan(document, {});
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(status.message, "page 1 has invalid dpi evidence");
}

TEST(WordLayoutValidationTest, PageGeometry)
{
    // The unplanned page also has a negative top margin, yet the missing layout is what gets
    // reported, so that check comes before the margins. The NaN row works the same way: the
    // page-size message can appear only because the dpi check let NaN through. The footer distance
    // shares its message with the margins, and -0.0 equals zero, so it is a valid margin.
    expectCases({
        {"a planned report page", reportPage, ""},
        {"no dpi", changed(reportPage, [](PageAnalysis& p) { p.dpiY = 0; }), "page 0 has invalid dpi evidence"},
        {"NaN dpi passes, a NaN page width does not",
         changed(reportPage, [](PageAnalysis& p) { p.dpiX = kNaN, p.widthPt = kNaN; }), "page 0 has no planned page size"},
        {"not planned", changed(reportPage, [](PageAnalysis& p) { p.layoutScore = 0, p.marginsPx.topPx = -1; }),
         "page 0 has no planned page layout"},
        {"negative margin", changed(reportPage, [](PageAnalysis& p) { p.marginsPx.leftPx = -1; }),
         "page 0 has invalid planned margins"},
        {"infinite footer distance", changed(reportPage, [](PageAnalysis& p) { p.footerDistancePx = kInf; }),
         "page 0 has invalid planned margins"},
        {"zero and negative zero margins", changed(reportPage, [](PageAnalysis& p) { p.marginsPx = {0, -0.0, 0, 0}; }),
         ""},
    });
    // Behind a full-page picture the page layout is not needed.
    expectCases({{"reference layer", changed(reportPage, [](PageAnalysis& p) { p.layoutScore = 0, p.marginsPx.topPx = -1; }),
                  ""}},
                {}, true);
    // Without the editable layer only resolution and page size count.
    expectCases({{"editable layer off", changed(reportPage, [](PageAnalysis& p) { p.flowBlocks.clear(), p.tables[0].rows = 0; }),
                  ""}},
                {false, false});
}

TEST(WordLayoutValidationTest, BodyFlowPlacesEachParagraphAndTableOnce)
{
    // A paragraph with text must occur exactly once in the flow, so a second mention and a missing
    // one give the same message. A paragraph whose text is empty is excused, but a table is not,
    // even without cells. Indexes are checked against the page: with paragraphs 0 to 7, index 8 is
    // the first one out of range, and with one table, index 1 is.
    expectCases({
        {"a paragraph twice", changed(reportPage, [](PageAnalysis& p) { p.flowBlocks.push_back({FlowBlockParagraph, 1}); }),
         "page 0 paragraph 1 has no planned body flow position"},
        {"a paragraph missing", changed(reportPage, [](PageAnalysis& p) { p.flowBlocks.erase(p.flowBlocks.begin() + 2); }),
         "page 0 paragraph 2 has no planned body flow position"},
        {"an empty paragraph needs no place",
         changed(reportPage, [](PageAnalysis& p) { p.paragraphs.push_back(plannedParagraph(1, {118, 900, 100, 20}, {""})); }),
         ""},
        {"footer content in the flow", changed(reportPage, [](PageAnalysis& p) { p.flowBlocks.push_back({FlowBlockParagraph, 7}); }),
         "page 0 puts footer content in body flow"},
        {"paragraph index out of range",
         changed(reportPage, [](PageAnalysis& p) { p.flowBlocks.push_back({FlowBlockParagraph, 8}); }),
         "page 0 has invalid paragraph flow block"},
        {"kind 2 is a table", changed(reportPage, [](PageAnalysis& p) { p.flowBlocks.push_back({2, 1}); }),
         "page 0 has invalid table flow block"},
        {"a table missing, cells or not",
         changed(reportPage, [](PageAnalysis& p) { p.tables.push_back(p.tables[0]), p.tables[1].cells.clear(); }),
         "page 0 table 1 has no planned body flow position"},
    });
}

TEST(WordLayoutValidationTest, ColumnSectionsReplayTheFlowOnThePage)
{
    // The return type is spelled out because a lambda would otherwise return a copy of the
    // section, and the edits below would change that copy and not the page.
    const auto section = [](PageAnalysis& p) -> WordSection& { return p.wordSections[1]; };
    // The limits follow from the boxes. A width of 1124 ends at 118 + 1124 = 1242, which passes as
    // 2 px beyond the page, while 1124.5 does not. A title band of height 72 ends at 202, 2 px
    // below the next section's top at 200, and passes; height 73 ends at 203 and fails. Columns
    // get no such slack: the left one ends at 600, so a right one starting at 599 is refused.
    expectCases({
        {"title band and two columns", twoColumnPage, ""},
        {"one column everywhere",
         changed(twoColumnPage, [&](PageAnalysis& p) {
             // Moving paragraph 3 into the left column keeps the reading order 0, 1, 2, 3, so the
             // order check has nothing to object to. What is refused is a section plan in which no
             // section has two columns.
             section(p).columns[0].flowBlocks.push_back({FlowBlockParagraph, 3});
             section(p).columns.pop_back();
         }),
         "incomplete Word section plan"},
        {"flow not fully replayed", changed(twoColumnPage, [](PageAnalysis& p) { p.flowBlocks.push_back({FlowBlockParagraph, 3}); }),
         "page 0 paragraph 3 has no planned body flow position"},
        {"columns in another order",
         changed(twoColumnPage, [&](PageAnalysis& p) { std::swap(section(p).columns[0].flowBlocks[0], section(p).columns[0].flowBlocks[1]); }),
         "Word sections disagree with planned reading order"},
        {"2 px beyond the page", changed(twoColumnPage, [&](PageAnalysis& p) { section(p).bbox.width = 1124; }), ""},
        {"2.5 px beyond the page", changed(twoColumnPage, [&](PageAnalysis& p) { section(p).bbox.width = 1124.5; }),
         "invalid Word section geometry"},
        {"starts 2 px above the band before", changed(twoColumnPage, [&](PageAnalysis& p) { p.wordSections[0].bbox.height = 72; }),
         ""},
        {"starts 3 px above the band before", changed(twoColumnPage, [&](PageAnalysis& p) { p.wordSections[0].bbox.height = 73; }),
         "invalid Word section geometry"},
        {"three columns",
         changed(twoColumnPage, [&](PageAnalysis& p) { section(p).columns.push_back(section(p).columns[1]); }),
         "invalid Word section geometry"},
        {"a column without width", changed(twoColumnPage, [&](PageAnalysis& p) { section(p).columns[1].bbox.width = 0; }),
         "invalid Word column geometry"},
        {"columns overlapping", changed(twoColumnPage, [&](PageAnalysis& p) { section(p).columns[1].bbox.x = 599; }),
         "invalid Word column geometry"},
        {"no room for the second column",
         changed(twoColumnPage, [&](PageAnalysis& p) { section(p).columns[0].bbox.width = 1004, section(p).columns[1].bbox.x = 1122; }),
         "invalid Word column geometry"},
        {"second column of 0 twips",
         changed(twoColumnPage, [&](PageAnalysis& p) {
             // The numbers are twips at 9.6 to a pixel. The first column's 482 px give 4627, the
             // gap from 600 to 640 gives 384, and the margins give 6895, of which 600.2 px on the
             // right are 5762 and 118 px on the left are 1133. Nothing of the page width is left
             // for the last column.
             p.marginsPx.rightPx = 600.2; // 11906 - (4627 + 6895 + 384) = 0
             // The measured box keeps its 482 px, so the pixel geometry passes and only the width
             // worked out from the margins can fail.
             section(p).columns[1].bbox = {640, 200, 482, 400};
         }),
         "Word column width is not writable"},
    });
}

TEST(WordLayoutValidationTest, PositionedFramesFitAndDoNotCollide)
{
    // The frames of paragraphs 1 and 2 share their x range, so the share of overlap depends on
    // height alone. The first ends at 200 + 30 = 230; a second one starting at 222.5 covers 7.5 of
    // 30 px, exactly a quarter, and passes. Starting at 222.25 it covers 7.75 px and fails, and
    // the message gives the position of that second frame.
    expectCases({
        {"single-line frames", positionedPage, ""},
        {"no column plan", changed(positionedPage, [](PageAnalysis& p) { p.wordSections.clear(); }),
         "positioned Word page has no column plan"},
        {"a frame of two lines",
         changed(positionedPage, [](PageAnalysis& p) { p.paragraphs[1].lines.push_back(p.paragraphs[1].lines[0]); }),
         "invalid Word text frame"},
        {"an empty run passes the shape check",
         changed(positionedPage, [](PageAnalysis& p) { p.paragraphs[2].lines[0].words[0].text.clear(); }), ""},
        {"text wider than its frame", changed(positionedPage, [](PageAnalysis& p) { p.paragraphs[3].bbox.width = 100; }),
         "Word text does not fit its measured frame"},
        // Frames of 482 x 30: a quarter of the area is an overlap of 7.5 px.
        {"overlap of exactly a quarter", changed(positionedPage, [](PageAnalysis& p) { p.paragraphs[2].bbox.y = 222.5; }), ""},
        {"overlap of more than a quarter",
         changed(positionedPage, [](PageAnalysis& p) { p.paragraphs[2].bbox.y = 222.25; }),
         "unresolved overlapping Word text frames at 118.000000,222.250000"},
        {"a frame over a table",
         changed(positionedPage, [](PageAnalysis& p) {
             // The table spans y 190 to 230 and x 640 to 840, so it covers the full height of
             // paragraph 3's frame and 200 of its 482 px in width.
             p.tables.push_back(testing::plannedTable({640, 190, 200, 40}, 1, 1, {}));
             // The table has to be entered in the page flow and, on the next line, at the end of
             // the last column. With either entry missing, the flow or reading order check would
             // have something to report and the overlap would not be the only fault.
             p.flowBlocks.push_back({FlowBlockTable, 0});
             p.wordSections[1].columns[1].flowBlocks.push_back({FlowBlockTable, 0});
         }),
         "unresolved text overlapping Word table"},
        {"a frame over a picture",
         changed(positionedPage, [](PageAnalysis& p) {
             // The picture covers the left 200 of the 482 px of paragraph 1's frame. Unlike a
             // table, it gets no flow block.
             VisualObject picture;
             picture.bbox = {118, 200, 200, 30};
             // Real pixels are needed here, since a picture without image bytes is a fault of its
             // own.
             picture.image = testing::solidImage(2, 2, Gray8, {0});
             p.visualObjects.push_back(picture);
         }),
         "Word text frame overlaps a figure"},
        {"a table below the page",
         changed(positionedPage, [](PageAnalysis& p) {
             // The table ends at 1700 + 60 = 1760 px, past the lower edge of the page. No frame
             // reaches that far down, so it collides with nothing and the page bounds alone
             // decide.
             p.tables.push_back(testing::plannedTable({118, 1700, 200, 60}, 1, 1, {}));
             p.flowBlocks.push_back({FlowBlockTable, 0});
             p.wordSections[1].columns[1].flowBlocks.push_back({FlowBlockTable, 0});
         }),
         "positioned Word table exceeds page bounds"},
    });
}

TEST(WordPlanContentTest, FooterRowsAndPictures)
{
    const auto row = [](PageAnalysis& p) -> FooterRow& { return p.footerRows[0]; };
    // A footer paragraph must appear once in the footer order and also in a row, and the row's
    // items must match its paragraph indexes in number and order. The row that drops paragraph 7
    // shortens both lists together, because shortening only the items gives the message about
    // incomplete items instead. A tab stop of 0 is the lowest one accepted.
    expectCases({
        {"a footer twice in the order", changed(reportPage, [](PageAnalysis& p) { p.footerOrder.push_back(7); }),
         "page 0 footer paragraph 7 has no planned footer order"},
        {"a footer in no row",
         changed(reportPage, [&](PageAnalysis& p) { row(p).paragraphIndexes.pop_back(), row(p).items.pop_back(); }),
         "page 0 footer paragraph 7 has no planned footer row"},
        {"the order names a body paragraph", changed(reportPage, [](PageAnalysis& p) { p.footerOrder.push_back(1); }),
         "page 0 footer order references body paragraph"},
        {"items missing", changed(reportPage, [&](PageAnalysis& p) { row(p).items.pop_back(); }),
         "page 0 has footer row without complete planned items"},
        {"items in another order",
         changed(reportPage, [&](PageAnalysis& p) { std::swap(row(p).items[0], row(p).items[1]); }),
         "page 0 has footer row item order mismatch"},
        {"tab stop 0", changed(reportPage, [&](PageAnalysis& p) { row(p).items[1].tabStopPx = 0; }), ""},
        {"tab stop -1", changed(reportPage, [&](PageAnalysis& p) { row(p).items[1].tabStopPx = -1; }),
         "page 0 has invalid planned footer tab stop"},
        {"NaN row width passes", changed(reportPage, [&](PageAnalysis& p) { row(p).bbox.width = kNaN; }), ""},
        {"row without height", changed(reportPage, [&](PageAnalysis& p) { row(p).bbox.height = 0; }),
         "page 0 has footer row without planned geometry"},
        {"picture without box", changed(reportPage, [](PageAnalysis& p) { p.visualObjects[0].bbox.width = 0; }),
         "page 0 visual object 0 has no planned geometry"},
        {"borrowed pointer without bytes, owned bytes beside it",
         changed(reportPage, [](PageAnalysis& p) {
             // The image keeps only the address, and the page is returned from this function, so
             // the byte must be static to be still alive when the page is validated.
             static const uint8_t byte = 0;
             // The image still owns the bytes it got from the fixture. Once the borrowed pointer
             // is set, its own byte count is what matters, so a count of 0 is a fault even with
             // usable bytes beside it.
             p.visualObjects[0].image.pixels = &byte;
             p.visualObjects[0].image.pixelBytes = 0;
         }),
         "page 0 visual object 0 has incomplete planned image evidence"},
    });
}

TEST(WordPlanContentTest, RunsTablesCellsAndBorders)
{
    const auto table = [](PageAnalysis& p) -> RecognizedTable& { return p.tables[0]; };
    const auto run = [](PageAnalysis& p) -> OcrWord& { return p.paragraphs[1].lines[0].words[0]; };
    // A run of one blank still needs its font family, whereas a run with empty text may lack its
    // whole style. Only as many column widths as the table has columns are looked at, so a surplus
    // 0 does no harm, but a 0 among them is refused. For cell 1, a row span of 3 ends on the last
    // row and 4 leaves the grid. Cell 2 lacks both its lines and a border colour, and the lines
    // are reported first.
    expectCases({
        {"run without colour", changed(reportPage, [&](PageAnalysis& p) { run(p).style.color.clear(); }),
         "page 0 paragraph 1 line 0 run 0 has no planned text color"},
        {"run of NaN size", changed(reportPage, [&](PageAnalysis& p) { run(p).style.fontSizePt = kNaN; }),
         "page 0 paragraph 1 line 0 run 0 has no planned positive font size"},
        {"blank run without family", changed(reportPage, [&](PageAnalysis& p) { run(p).text = " ", run(p).style.fontFamily.clear(); }),
         "page 0 paragraph 1 line 0 run 0 has no planned font family"},
        {"empty run without style", changed(reportPage, [&](PageAnalysis& p) { run(p).text.clear(), run(p).style = {}; }), ""},
        {"line text without runs", changed(reportPage, [](PageAnalysis& p) { p.paragraphs[1].lines[0].words.clear(); }),
         "page 0 paragraph 1 line 0 has text but no planned text runs"},
        {"no columns", changed(reportPage, [&](PageAnalysis& p) { table(p).cols = 0; }), "table 0 has invalid planned dimensions"},
        {"no width", changed(reportPage, [&](PageAnalysis& p) { table(p).planned.widthPx = kNaN; }), "table 0 has no planned width"},
        {"column widths short", changed(reportPage, [&](PageAnalysis& p) { table(p).columnWidths.pop_back(); }),
         "table 0 has incomplete planned column widths"},
        {"an extra zero width is ignored", changed(reportPage, [&](PageAnalysis& p) { table(p).columnWidths.push_back(0); }), ""},
        {"zero column width", changed(reportPage, [&](PageAnalysis& p) { table(p).columnWidths[1] = 0; }),
         "table 0 has invalid planned column width"},
        {"row heights short", changed(reportPage, [&](PageAnalysis& p) { table(p).rowHeights.resize(2); }),
         "table 0 has incomplete planned row heights"},
        {"infinite row height", changed(reportPage, [&](PageAnalysis& p) { table(p).rowHeights[3] = kInf; }),
         "table 0 has invalid planned row height"},
        {"span to the last row", changed(reportPage, [&](PageAnalysis& p) { table(p).cells[1].rowSpan = 3; }), ""},
        {"span past the last row", changed(reportPage, [&](PageAnalysis& p) { table(p).cells[1].rowSpan = 4; }),
         "table 0 cell 1 is outside planned table grid"},
        {"text without lines, broken border too",
         changed(reportPage, [&](PageAnalysis& p) { table(p).cells[2].lines.clear(), table(p).cells[2].borderTop.color.clear(); }),
         "table 0 cell 2 text has no planned line evidence"},
        {"cell run without colour",
         changed(reportPage, [&](PageAnalysis& p) { table(p).cells[7].lines[1].words[0].style.color.clear(); }),
         "table 0 cell 7 line 1 run 0 has no planned text color"},
        {"border width 0 with a colour", changed(reportPage, [&](PageAnalysis& p) { table(p).cells[0].borderTop.lineWidth = 0; }),
         ""},
        {"negative border width", changed(reportPage, [&](PageAnalysis& p) { table(p).cells[0].borderRight.lineWidth = -1; }),
         "table 0 cell 0 right has invalid planned border width"},
        {"border without colour", changed(reportPage, [&](PageAnalysis& p) { table(p).cells[0].borderLeft.color.clear(); }),
         "table 0 cell 0 left has no planned border color"},
    });
}

} // namespace
} // namespace doc::convert
