/*
 * Runs the report checks on small hand-built documents and compares ratios, counts and the exact
 * failure messages. Formatting, message and line-sorting helpers come first, then table structure,
 * then seal images. The table and seal tests each build a sound object, spoil one aspect of it,
 * wrap it in a page and read the finding both per object and in the document totals. Message texts
 * and their order are part of what is compared, so rewording a message in the checks means
 * changing the expected lists here.
 */
#include "doc-convert-core/report/quality_check_helpers.h"
#include "doc-convert-core/report/seal_image_check.h"
#include "doc-convert-core/report/table_structure_check.h"

#include "doc-convert-core/tests/planned_document.h"

#include <gtest/gtest.h>

#include <cmath>

namespace doc::convert {
namespace {

TEST(QualityCheckHelpersTest, FixedFourDecimalsAndUniqueMessages)
{
    for (const auto& [value, text] : std::vector<std::pair<double, std::string>>{
             {0, "0.0000"}, {1, "1.0000"}, {0.9, "0.9000"}, {12, "12.0000"}, {0.035, "0.0350"}, {-0.5, "-0.5000"},
             {0.75, "0.7500"}, {123456.78905, "123456.7891"}}) {
        EXPECT_EQ(formatFixed4(value), text) << value;
    }
    std::vector<std::string> messages;
    // The first occurrence keeps its place, an empty message counts like another, and "B" differs
    // from "b".
    for (const char* message : {"b", "a", "b", "", "B", ""}) {
        appendUniqueMessage(messages, message);
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"b", "a", "", "B"}));
}

TEST(QualityCheckHelpersTest, LinesSortByTopAndKeepTiesInOrder)
{
    std::vector<OcrLine> lines(4);
    const double tops[] = {30, 10, 30, 20};
    for (int i = 0; i < 4; ++i) {
        lines[i].y = tops[i];
        lines[i].text = std::to_string(i);
    }
    // The two lines at 30 are numbers 0 and 2. They must keep that order behind 10 and 20, which
    // gives "1302"; an unstable sort could swap them.
    sortLinesByTop(lines);
    std::string order;
    for (const OcrLine& line : lines) {
        order += line.text;
    }
    EXPECT_EQ(order, "1302");
}

// Puts the tables on one page numbered 3, which differs from its position 0 in the document.
// Messages reading "page 3" therefore show that the page's own number is used.
DocumentAnalysis withTables(std::vector<RecognizedTable> tables)
{
    DocumentAnalysis document;
    document.pages.push_back(testing::plannedPage(3));
    document.pages[0].tables = std::move(tables);
    return document;
}

TEST(TableStructureCheckTest, GridCoverageSpansSizesAndGeometry)
{
    struct Case {
        const char* name;
        RecognizedTable table;
        double coverage;
        std::vector<std::string> failures;
    };
    // A planned cell is row, column, row span, column span and an optional text.
    const auto grid = [](std::vector<testing::PlannedCell> cells, int rows = 2, int cols = 2) {
        return testing::plannedTable({0, 0, 200, 60}, rows, cols, cells);
    };
    const std::vector<testing::PlannedCell> full = {{0, 0, 1, 1, "a"}, {0, 1, 1, 1, "b"}, {1, 0, 1, 1, "c"}, {1, 1, 1, 1, "d"}};
    RecognizedTable noRows = grid(full);
    noRows.rows = 0;
    RecognizedTable threeQuarters = grid({{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}});
    // Nine cells fill the slots of a 2 x 5 table up to row 1, column 3, leaving one of ten free.
    // Coverage is then 0.9, which equals the required minimum and must pass.
    RecognizedTable ninety = grid({}, 2, 5);
    for (int i = 0; i < 9; ++i) {
        ninety.cells.push_back(grid({{i / 5, i % 5, 1, 1}}, 2, 5).cells[0]);
    }
    RecognizedTable badSpans = grid(full);
    // A row span of 0 is invalid, and the next cell starts at row -1, outside the table. The four
    // sound cells still cover the grid, so coverage stays at 1.0.
    badSpans.cells.push_back(grid({{0, 0, 0, 1}}).cells[0]);
    badSpans.cells.push_back(grid({{-1, 0, 1, 1}}).cells[0]);
    RecognizedTable duplicate = grid(full);
    // One 2 x 2 cell over a full grid repeats the anchor at 0, 0 and covers all four slots a
    // second time.
    duplicate.cells.push_back(grid({{0, 0, 2, 2}}).cells[0]);
    RecognizedTable shortSizes = grid(full);
    shortSizes.rowHeights.pop_back();
    shortSizes.columnWidths.clear();
    shortSizes.rowHeights.push_back(5); // back to two: counts, whatever they say
    shortSizes.rowHeights.push_back(5);
    RecognizedTable noBox = grid(full);
    // Not a number stands for a box that cannot be measured; coverage comes from the cells and is
    // still 1.0.
    noBox.bbox.width = std::nan("");

    const std::string label = "page 3 table 0";
    const Case cases[] = {
        {"a full grid", grid(full), 1.0, {}},
        {"no rows", noRows, 0.0, {label + " has invalid row or column count"}},
        {"three quarters covered", threeQuarters, 0.75, {label + " cell coverage 0.7500 is below required 0.9000"}},
        {"exactly the required coverage", ninety, 0.9, {}},
        {"invalid and outside cells", badSpans, 1.0,
         {label + " contains cells with invalid rowSpan/colSpan", label + " contains cells outside declared table bounds"}},
        {"one duplicate", duplicate, 1.0, {label + " contains overlapping or duplicate cells"}},
        {"sizes missing", shortSizes, 1.0, {label + " is missing column width evidence"}},
        {"no box", noBox, 1.0, {label + " is missing table geometry"}},
    };
    for (const Case& c : cases) {
        const TableStructureReport report = checkTableStructure(withTables({c.table}), 0.9);
        ASSERT_EQ(report.tables.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(report.tables[0].cellCoverageRatio, c.coverage) << c.name;
        EXPECT_EQ(report.tables[0].failures, c.failures) << c.name;
        EXPECT_EQ(report.failures, c.failures) << c.name;
        // Tables are counted, not messages: the table with invalid and outside cells has two
        // failures and adds 1.
        EXPECT_EQ(report.failedTableCount, c.failures.empty() ? 0 : 1) << c.name;
    }

    const TableStructureCheck counted = checkTableStructure(withTables({duplicate}), 0.9).tables[0];
    EXPECT_EQ(counted.duplicateAnchorCount, 1);
    // Each slot is taken twice, but occupied slots are counted once, so coverage cannot rise above
    // 1.0 here.
    EXPECT_EQ(counted.duplicateSlotCount, 4);
    EXPECT_EQ(counted.occupiedCellSlots, 4);
    const TableStructureCheck invalid = checkTableStructure(withTables({badSpans}), 0.9).tables[0];
    EXPECT_EQ(invalid.invalidSpanCellCount, 1);
    EXPECT_EQ(invalid.outOfBoundsCellCount, 1);
}

TEST(TableStructureCheckTest, DocumentSummary)
{
    // Without tables the minimum and the average are both 0.0, not the result of a division by
    // zero.
    const TableStructureReport none = checkTableStructure(DocumentAnalysis{}, 0.9);
    EXPECT_EQ(none.tableCount, 0);
    EXPECT_EQ(none.minCellCoverageRatio, 0.0);
    EXPECT_EQ(none.averageCellCoverageRatio, 0.0);

    RecognizedTable full = testing::plannedTable({0, 0, 100, 40}, 1, 2, {{0, 0, 1, 1}, {0, 1, 1, 1}});
    RecognizedTable half = testing::plannedTable({0, 0, 100, 40}, 1, 2, {{0, 0, 1, 1}});
    RecognizedTable alsoHalf = half;
    // The failing tables sit at position 1 on page 3 and position 0 on page 4, so the messages
    // show that table numbers start again on each page.
    DocumentAnalysis document = withTables({full, half});
    document.pages.push_back(testing::plannedPage(4));
    document.pages[1].tables = {alsoHalf};
    const TableStructureReport report = checkTableStructure(document, 0.9);
    EXPECT_EQ(report.tableCount, 3);
    EXPECT_EQ(report.failedTableCount, 2);
    EXPECT_DOUBLE_EQ(report.minCellCoverageRatio, 0.5);
    // Coverages of 1, 0.5 and 0.5 add up to 2 over three tables.
    EXPECT_DOUBLE_EQ(report.averageCellCoverageRatio, 2.0 / 3);
    EXPECT_EQ(report.failures, (std::vector<std::string>{"page 3 table 1 cell coverage 0.5000 is below required 0.9000",
                                                         "page 4 table 0 cell coverage 0.5000 is below required 0.9000"}));
}

// A crop of `width` x `height`: paper everywhere, ink in the middle third of the rows.
VisualObject seal(int pixelFormat, std::vector<uint8_t> paper, std::vector<uint8_t> ink, int width = 30, int height = 30)
{
    VisualObject object;
    object.kind = VisualSeal;
    object.bbox = {0, 0, double(width), double(height)};
    object.image = testing::solidImage(width, height, pixelFormat, paper);
    // Bytes per pixel follow from the paper colour, so `ink` must have as many components as
    // `paper`. The offset below also relies on rows without padding.
    const std::size_t bpp = paper.size();
    // For a height of 30 the ink fills rows 10 to 19, which is 300 of 900 pixels.
    for (int y = height / 3; y < 2 * height / 3; ++y) {
        for (int x = 0; x < width; ++x) {
            std::copy(ink.begin(), ink.end(), object.image.ownedPixels.begin() + (std::size_t(y) * width + x) * bpp);
        }
    }
    return object;
}

TEST(SealImageCheckTest, CropsAreClassifiedByTheirInkAndBackground)
{
    struct Case {
        const char* name;
        VisualObject object;
        int inkMode;
        std::vector<std::string> failures;
    };
    // The width and height stay declared while the bytes are gone.
    VisualObject missing = seal(Rgba32, {0, 0, 0, 0}, {200, 20, 20, 255});
    missing.image.ownedPixels.clear();
    VisualObject residue = seal(Rgba32, {0, 0, 0, 0}, {200, 20, 20, 255});
    for (int x = 0; x < 30; ++x) { // a line of dark text left in the crop
        // Row 11 lies inside the ink band. Only three components per pixel are overwritten, so
        // alpha stays 255 and the dark grey remains visible: 30 of the 300 ink pixels, enough for
        // a failure while the seal still counts as chromatic.
        std::fill_n(residue.image.ownedPixels.begin() + (11 * 30 + x) * 4, 3, uint8_t(40));
    }
    // The BGRA case stores the same red with its components reversed. RGB pixels count as opaque,
    // so white paper becomes residue, yet the two messages about the alpha mask are expected only
    // for the crop that has one. In the opaque crop, paper and ink share one colour, leaving
    // nothing transparent.
    const Case cases[] = {
        {"red ink on transparent paper", seal(Rgba32, {255, 255, 255, 0}, {200, 20, 20, 255}), SealInkChromatic, {}},
        {"the same in BGRA", seal(Bgra32, {255, 255, 255, 0}, {20, 20, 200, 255}), SealInkChromatic, {}},
        {"a black stamp", seal(Rgba32, {255, 255, 255, 0}, {30, 30, 30, 255}), SealInkNeutral, {}},
        {"red ink on opaque white RGB", seal(Rgb24, {255, 255, 255}, {200, 20, 20}), SealInkChromatic,
         {"seal image has no alpha channel", "seal image contains opaque paper/background residue"}},
        {"no pixels", missing, SealInkNone, {"seal image is missing or invalid"}},
        {"everything transparent", seal(Rgba32, {0, 0, 0, 8}, {0, 0, 0, 8}), SealInkNone,
         {"seal image has no visible foreground ink"}},
        {"dark text beside red ink", residue, SealInkChromatic, {"seal image contains dark neutral residual pixels"}},
        {"grey ink, neither coloured nor dark", seal(Rgba32, {0, 0, 0, 0}, {140, 140, 140, 255}), SealInkNone,
         {"seal image has no classifiable seal ink"}},
        {"an opaque crop", seal(Rgba32, {200, 20, 20, 255}, {200, 20, 20, 255}), SealInkChromatic,
         {"seal alpha mask keeps almost the whole crop opaque", "seal transparent background ratio is too low"}},
        {"an unknown pixel format reads nothing", seal(7, {0}, {0}), SealInkNone,
         {"seal image has no alpha channel", "seal image has no visible foreground ink"}},
    };
    for (const Case& c : cases) {
        DocumentAnalysis document;
        document.pages.push_back(testing::plannedPage(0));
        document.pages[0].visualObjects = {VisualObject{}, c.object}; // a figure first: counted for the position
        const SealQualityReport report = checkSealImages(document);
        ASSERT_EQ(report.seals.size(), 1u) << c.name;
        // The index is the position among all visual objects of the page, not among the seals.
        EXPECT_EQ(report.seals[0].objectIndex, 1) << c.name;
        EXPECT_EQ(report.seals[0].inkMode, c.inkMode) << c.name;
        EXPECT_EQ(report.seals[0].failures, c.failures) << c.name;
    }
}

TEST(SealImageCheckTest, RatiosAndDocumentSummary)
{
    // Alpha 8 is transparent, 9 visible.
    VisualObject edge = seal(Rgba32, {255, 255, 255, 8}, {200, 20, 20, 9}, 10, 3);
    DocumentAnalysis document;
    document.pages.push_back(testing::plannedPage(0));
    // The 10 x 3 crop has one ink row: 10 pixels with alpha 9 against 20 with alpha 8.
    document.pages[0].visualObjects = {edge, seal(Rgb24, {255, 255, 255}, {200, 20, 20})};
    const SealQualityReport report = checkSealImages(document);
    ASSERT_EQ(report.seals.size(), 2u);
    const SealImageCheck& first = report.seals[0];
    EXPECT_NEAR(first.opaquePixelRatio, 1.0 / 3, 1e-12);
    EXPECT_NEAR(first.transparentPixelRatio, 2.0 / 3, 1e-12);
    // Transparent pixels still add their alpha of 8, and dividing by 255 brings the mean into the
    // range 0 to 1.
    EXPECT_NEAR(first.meanAlpha, (20 * 8 + 10 * 9) / (255.0 * 30), 1e-12);
    // The share is taken of the visible pixels, not of the whole crop: a third is visible and all
    // of that is red.
    EXPECT_DOUBLE_EQ(first.chromaticInkRatio, 1.0);
    EXPECT_EQ(report.sealCount, 2);
    EXPECT_EQ(report.sealImageCount, 2);
    // Only the RGB seal fails, so faint ink just above the alpha limit is accepted. The same RGB
    // seal sets the extremes below, being opaque throughout.
    EXPECT_EQ(report.failedSealCount, 1);
    EXPECT_EQ(report.chromaticSealCount, 2);
    EXPECT_DOUBLE_EQ(report.maxOpaquePixelRatio, 1.0);
    EXPECT_DOUBLE_EQ(report.minTransparentPixelRatio, 0.0);

    const SealQualityReport none = checkSealImages(DocumentAnalysis{});
    EXPECT_EQ(none.sealCount, 0);
    // With no seals the minimum stays at 1.0, unlike the table report, whose minimum is 0.0 for an
    // empty document.
    EXPECT_DOUBLE_EQ(none.minTransparentPixelRatio, 1.0);
}

} // namespace
} // namespace doc::convert
