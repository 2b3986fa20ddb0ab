/*
 * Measures one page into a single feature record, each step reading what earlier ones stored.
 * Content boxes and margins come first, then the typography profile, then each paragraph against
 * the page or its column. The line heights gathered on the way give the typical line height, which
 * font sizes, line pitch and blank-line counts are scaled by. The flow order comes after that and
 * writes its gaps back into the paragraph entries. One column split serves both the paragraph
 * frames and the flow order, so the two agree on where the gutter is.
 */
#include "doc-convert-core/planning/page_feature_extraction.h"

#include "doc-convert-core/core/tolerant_sort.h"
#include "doc-convert-core/perf/perf_stage.h"
#include "doc-convert-core/planning/column_split.h"
#include "doc-convert-core/planning/ink_mask.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/planning/paragraph_features.h"
#include "doc-convert-core/planning/role_groups.h"
#include "doc-convert-core/planning/table_track_sizes.h"
#include "doc-convert-core/planning/typography_profile.h"
#include "doc-convert-core/report/quality_check_helpers.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace doc::convert {

namespace {

// These kinds widen the main content box; a visual of another kind leaves the box as text and
// tables set it.
bool isContentVisual(int kind)
{
    return kind == VisualFigure || kind == VisualSeal || kind == VisualSignature;
}

// The middle four fifths of the page: 1000 x 1400 px gives x 100, y 140, width 800, height 1120.
Box fallbackContentBox(double pageWidth, double pageHeight)
{
    return {0.1 * pageWidth, 0.1 * pageHeight, 0.8 * pageWidth, 0.8 * pageHeight};
}

// Empty text lines that fit a vertical gap, 0 to 6.
int32_t blankLines(double gap, double typicalLine)
{
    // Overlapping blocks give a negative gap, and a line height of 1 px or less is no usable unit.
    // Below 1.35 lines the gap counts as ordinary spacing: with 20 px lines, 26 px gives 0.
    if (gap <= 0.0 || typicalLine <= 1.0 || gap < 1.35 * typicalLine) {
        return 0;
    }
    // One line is taken off for the normal spacing, and the lower clamp keeps a gap that passed
    // the test at 1 or more. With 20 px lines, 27 px rounds to 1 and gives 1, 50 px rounds to 3
    // and gives 2, and 200 px is cut from 9 to 6.
    return static_cast<int32_t>(std::clamp(std::round(gap / typicalLine) - 1.0, 1.0, 6.0));
}

// The union of the line boxes that have size; all 0 without one.
Box cellTextBox(const TableCell& cell)
{
    Box box;
    for (const OcrLine& line : cell.lines) {
        if (hasSize(lineBox(line))) {
            uniteBox(box, lineBox(line));
        }
    }
    return box;
}

// On a page with a gutter, the blocks between two blocks that span it come
// left column first, then right, each top to bottom; a top-to-bottom order
// would read the two columns' paragraphs alternately. A block that crosses
// the gutter beside column blocks (a line the OCR ran on into the other
// column) goes with the side that holds its centre; blocks above or below
// the band of two columns keep their place.
// A box's column, spanning when it crosses the gutter or lies outside the
// band where the page has two columns.
int bandSide(const Box& box, const ColumnSplit& split)
{
    // Both comparisons are strict, so a box that only touches the top or bottom edge of the band
    // counts as outside it.
    const bool inBand = box.y < split.bandBottomPx && boxBottom(box) > split.bandTopPx;
    return inBand ? columnSide(box, split) : ColumnSpanning;
}

// Expects the blocks sorted top to bottom and keeps that order within each column, because it only
// deals them out again and compares no tops.
void orderByColumns(std::vector<FlowBlockFeatures>& blocks, const ColumnSplit& split)
{
    const double middle = (split.gutterLeftPx + split.gutterRightPx) / 2.0;
    std::vector<int> sides(blocks.size(), ColumnSpanning);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        sides[i] = bandSide(blocks[i].bbox, split);
    }
    // A copy, so that a spanning block moved into a column does not count as a column block for
    // the spanning blocks tested after it: the loop reads sides and changes only placed.
    std::vector<int> placed = sides;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (sides[i] != ColumnSpanning) {
            continue;
        }
        const Box& box = blocks[i].bbox;
        for (std::size_t j = 0; j < blocks.size(); ++j) {
            const Box& other = blocks[j].bbox;
            // More than 2 px of common rows are needed. A heading on rows 100 to 120 over a column
            // block that starts at 119 shares 1 px and stays spanning.
            if (sides[j] != ColumnSpanning &&
                std::min(boxBottom(box), boxBottom(other)) - std::max(box.y, other.y) > 2.0) {
                // With a gutter from 490 to 510 the middle is 500: a block at x 100, 600 wide, has
                // its centre at 400 and goes left. A centre exactly on the middle goes right.
                placed[i] = box.x + box.width / 2.0 < middle ? ColumnLeft : ColumnRight;
                break;
            }
        }
    }
    std::vector<FlowBlockFeatures> ordered;
    ordered.reserve(blocks.size());
    std::vector<FlowBlockFeatures> right;
    // Left blocks are written at once and right blocks held back until a spanning block closes the
    // band. The sorted order L1 R1 L2 R2 S L3 becomes L1 L2 R1 R2 S L3.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (placed[i] == ColumnSpanning) {
            ordered.insert(ordered.end(), right.begin(), right.end());
            right.clear();
            ordered.push_back(blocks[i]);
        } else if (placed[i] == ColumnLeft) {
            ordered.push_back(blocks[i]);
        } else {
            right.push_back(blocks[i]);
        }
    }
    // The right blocks after the last spanning block are still held here and would be lost without
    // this line.
    ordered.insert(ordered.end(), right.begin(), right.end());
    blocks = std::move(ordered);
}

// The box a paragraph's alignment and indents are measured against: on a
// page read column by column, the column that holds it (in the band of two
// columns); else the page's flow box. Measured against the page, a right
// column's paragraphs read as right-aligned.
Box columnFrame(const ColumnSplit& split, const Box& flow, const Box& box)
{
    // Without a split, or without a flow box to cut, the frame is the flow box unchanged.
    if (!split.found || !hasSize(flow)) {
        return flow;
    }
    // A flow box from x 100 to 900 with a gutter from 480 to 520 gives two frames 380 wide, at 100
    // and at 520. The minimum width of 1 keeps a frame usable when the gutter lies at or past the
    // flow's edge. A paragraph that crosses the gutter gets the whole flow, even if orderByColumns
    // places it in a column.
    switch (bandSide(box, split)) {
    case ColumnLeft:
        return {flow.x, flow.y, std::max(1.0, split.gutterLeftPx - flow.x), flow.height};
    case ColumnRight:
        return {split.gutterRightPx, flow.y, std::max(1.0, boxRight(flow) - split.gutterRightPx), flow.height};
    default:
        return flow;
    }
}

// `split` found only when the page is read column by column.
std::vector<FlowBlockFeatures> measureFlowBlocks(std::vector<ParagraphFeatures>& paragraphs, const PageAnalysis& page,
                                                 const ColumnSplit& split, double typicalLine)
{
    std::vector<FlowBlockFeatures> blocks;
    for (std::size_t i = 0; i < page.paragraphs.size(); ++i) {
        const Box box = paragraphTextBox(page.paragraphs[i]);
        // Footers are planned apart from the flow, and a box without size has no place in it.
        // Paragraphs skipped here keep gaps and blank lines of 0.
        if (!isFooterOrPageNumberRole(page.paragraphs[i].role) && hasSize(box)) {
            blocks.push_back({FlowBlockParagraph, i, box});
        }
    }
    for (std::size_t i = 0; i < page.tables.size(); ++i) {
        if (hasSize(page.tables[i].bbox)) {
            blocks.push_back({FlowBlockTable, i, page.tables[i].bbox});
        }
    }
    // Blocks on one row go left to right, others by their tops. The rule is not transitive: with
    // tops at 100, 103 and 106, neighbours compare by x while the outer two may compare by top. A
    // standard sort needs a strict weak order, so it must not be given this comparator.
    tolerantStableSort(blocks.begin(), blocks.end(), [](const FlowBlockFeatures& a, const FlowBlockFeatures& b) {
        if (std::abs(a.bbox.y - b.bbox.y) > 4.0 && !shareMostRows(a.bbox, b.bbox)) {
            return a.bbox.y < b.bbox.y;
        }
        return a.bbox.x < b.bbox.x;
    });
    if (split.found) {
        orderByColumns(blocks, split);
    }
    // Gaps are taken after the column order is settled, so they lie between reading neighbours.
    // From the foot of the left column to the head of the right one the gap is usually negative,
    // which counts as no blank lines. The first block keeps 0 before it and the last 0 after it.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        FlowBlockFeatures& block = blocks[i];
        if (i > 0) {
            block.rawGapBeforePx = block.bbox.y - boxBottom(blocks[i - 1].bbox);
            block.estimatedBlankLinesBefore = blankLines(block.rawGapBeforePx, typicalLine);
        }
        if (i + 1 < blocks.size()) {
            block.rawGapAfterPx = blocks[i + 1].bbox.y - boxBottom(block.bbox);
            block.estimatedBlankLinesAfter = blankLines(block.rawGapAfterPx, typicalLine);
        }
    }
    for (const FlowBlockFeatures& block : blocks) {
        if (block.kind != FlowBlockParagraph) {
            continue;
        }
        // The flow position differs from the paragraph index, so the entry is looked up by index.
        // Table gaps stay in the flow block alone.
        const auto it = std::find_if(paragraphs.begin(), paragraphs.end(),
                                     [&](const ParagraphFeatures& p) { return p.paragraphIndex == block.index; });
        if (it != paragraphs.end()) {
            it->rawGapBeforePx = block.rawGapBeforePx;
            it->rawGapAfterPx = block.rawGapAfterPx;
            it->estimatedBlankLinesBefore = block.estimatedBlankLinesBefore;
            it->estimatedBlankLinesAfter = block.estimatedBlankLinesAfter;
        }
    }
    return blocks;
}

// Per track, the median size of the single-span cells in it, else an equal
// share of the table box (72 or 28 px without one).
std::vector<double> trackSizes(const RecognizedTable& table, bool columns)
{
    // Sizes already stored with the table win as they are; measuring from the cells is done only
    // when that list is empty.
    const std::vector<double>& planned = columns ? table.columnWidths : table.rowHeights;
    if (!planned.empty()) {
        return planned;
    }
    const int count = columns ? table.cols : table.rows;
    std::vector<double> sizes;
    for (int track = 0; track < count; ++track) {
        sizes.push_back(singleSpanTrackSize(table, track, columns));
    }
    return sizes;
}

// Line height and line steps are measured before the box checks, so a cell without a usable box
// still reports them.
TableCellFeatures measureCell(const TableCell& cell)
{
    TableCellFeatures f;
    f.row = cell.row;
    f.col = cell.col;
    f.cellBox = cell.bbox;
    f.textBox = cellTextBox(cell);

    // Stays at 1 for a cell without lines, which keeps the height above 0 for whoever divides by
    // it.
    f.medianLineHeightPx = 1.0;
    if (!cell.lines.empty()) {
        std::vector<double> heights;
        for (const OcrLine& line : cell.lines) {
            if (line.height > 0.0) {
                heights.push_back(line.height);
            }
        }
        f.medianLineHeightPx = medianOf(std::move(heights), f.textBox.height > 0.0 ? f.textBox.height : 1.0);
    }
    if (f.medianLineHeightPx > 0.0 && cell.lines.size() >= 2) {
        // A sorted copy, because measureLineSteps needs reading order and the cell's own lines
        // must stay as they are.
        std::vector<OcrLine> lines = cell.lines;
        sortLinesInReadingOrder(lines.begin(), lines.end());
        const LineStepStatistics steps = measureLineSteps(lines, f.medianLineHeightPx);
        f.medianLineTopStepPx = steps.medianStepPx;
        f.lineSpacingEvidenceCount = steps.count;
        f.lineSpacingEvidenceConfidence = steps.confidence;
    }

    const Box& c = f.cellBox;
    const Box& t = f.textBox;
    // Without both boxes there are no gaps to compare, so the hint stays at top with confidence 0.
    if (!hasSize(c) || !hasSize(t)) {
        return f;
    }
    f.textHeightRatio = t.height / std::max(c.height, 1.0);
    f.topGapPx = t.y - c.y;
    f.bottomGapPx = boxBottom(c) - boxBottom(t);
    // Text that fills over 72 % of the cell leaves gaps too small to judge by, so it reads as top,
    // with the ratio as confidence: 30 px of text in a 40 px cell gives 0.75.
    if (f.textHeightRatio > 0.72) {
        f.verticalAlignmentHint = AlignTop;
        f.verticalAlignmentConfidence = std::min(f.textHeightRatio, 1.0);
    } else if (0.35 * f.bottomGapPx > f.topGapPx) {
        // One gap must be under 35 % of the other to decide. In a 100 px cell, text on rows 10 to
        // 30 leaves 10 above and 70 below; 0.35 x 70 is 24.5, more than 10, so it is top.
        f.verticalAlignmentHint = AlignTop;
        f.verticalAlignmentConfidence = 0.74;
    } else if (0.35 * f.topGapPx > f.bottomGapPx) {
        f.verticalAlignmentHint = AlignBottom;
        f.verticalAlignmentConfidence = 0.74;
    } else if (std::abs(f.topGapPx - f.bottomGapPx) <= std::max(0.25 * c.height, 4.0)) {
        // Gaps that differ by a quarter of the cell height or less, or by up to 4 px in a low
        // cell, count as centred: 40 above and 40 below, for example.
        f.verticalAlignmentHint = AlignMiddle;
        f.verticalAlignmentConfidence = 0.82;
    } else {
        // What is left is uneven but not clearly so, and the smaller gap decides. In a 100 px
        // cell, gaps of 20 and 50 fail the 35 % test and differ by more than 25, so the hint is
        // top at 0.7.
        f.verticalAlignmentHint = f.topGapPx < f.bottomGapPx ? AlignTop : AlignBottom;
        f.verticalAlignmentConfidence = 0.7;
    }
    return f;
}

// Cell features keep the stored order of the table's cells, one entry for each; tableIndex is the
// position in the page's table list.
TableFeatures measureTable(const RecognizedTable& table, std::size_t index)
{
    TableFeatures f;
    f.tableIndex = index;
    f.bbox = table.bbox;
    f.columnWidthsPx = trackSizes(table, true);
    f.rowHeightsPx = trackSizes(table, false);
    f.cells.reserve(table.cells.size());
    for (const TableCell& cell : table.cells) {
        f.cells.push_back(measureCell(cell));
    }
    return f;
}

} // namespace

PageLayoutFeatures extractPageLayoutFeatures(const PageFeatureOptions& options, const PageAnalysis& page)
{
    PerfStage stage("layout.features.extract_page", "page=" + std::to_string(page.pageIndex) + " paragraphs=" +
                                                        std::to_string(page.paragraphs.size()) +
                                                        " tables=" + std::to_string(page.tables.size()));
    // At least 1, so a page without recorded dimensions still gives a content box with size.
    const double pageWidth = std::max(1, page.width);
    const double pageHeight = std::max(1, page.height);
    PageLayoutFeatures features;

    // The main box takes in figures, seals and signatures but leaves captions out; the flow box
    // below does the reverse.
    Box main;
    for (const Paragraph& paragraph : page.paragraphs) {
        if (!isFooterOrPageNumberRole(paragraph.role) && !hasRole(paragraph.role, TextRole::caption)) {
            uniteBox(main, paragraphTextBox(paragraph));
        }
    }
    for (const RecognizedTable& table : page.tables) {
        uniteBox(main, table.bbox);
    }
    for (const VisualObject& object : page.visualObjects) {
        if (isContentVisual(object.kind)) {
            uniteBox(main, object.bbox);
        }
    }
    features.mainContentBoxPx = hasSize(main) ? main : fallbackContentBox(pageWidth, pageHeight);

    Box flow;
    for (const Paragraph& paragraph : page.paragraphs) {
        if (!isFooterOrPageNumberRole(paragraph.role)) {
            uniteBox(flow, paragraphTextBox(paragraph));
        }
    }
    for (const RecognizedTable& table : page.tables) {
        uniteBox(flow, table.bbox);
    }
    features.flowContentBoxPx = hasSize(flow) ? flow : features.mainContentBoxPx;

    const Box& f = features.flowContentBoxPx;
    // Top, right, bottom, left. On a 1000 x 1400 page, a flow box at 100, 120 of 800 x 1100 gives
    // 120, 100, 180, 100. A side is negative when the flow runs past that page edge.
    features.pageMarginsPx = {f.y, pageWidth - boxRight(f), pageHeight - boxBottom(f), f.x};

    // Without ink evidence the mask is built from no pixels, so the report
    // never reads the raster.
    const PageImage noPixels;
    const InkMask mask = buildInkMask(options.useInkEvidence ? page.fullPageReferenceImage : noPixels);
    // Null tells the measuring functions to work without ink. The pointer refers to the local
    // mask, so it must not be kept in the returned record.
    const InkMask* ink =
        options.useInkEvidence && page.hasFullPageReferenceImage && mask.isReady() ? &mask : nullptr;

    {
        PerfStage profileStage("layout.typography_profile");
        const TypographyProfile profile = buildTypographyProfile(page, ink);
        profileStage.setDetail("bodyFontPt=" + formatFixed6(profile.mainBodyFontPt) +
                               " inkEvidence=" + std::to_string(profile.bodyInkEvidenceCount) +
                               " totalEvidence=" + std::to_string(profile.bodyFontEvidenceCount));
        features.typicalInkHeightPx = profile.typicalInkHeightPx;
        features.rawMainBodyFontPt = profile.rawMainBodyFontPt;
        features.mainBodyFontPt = profile.mainBodyFontPt;
        features.bodyFontEvidenceCount = profile.bodyFontEvidenceCount;
        features.bodyInkEvidenceCount = profile.bodyInkEvidenceCount;
        features.bodyFontUsesInkEvidence = profile.bodyFontUsesInkEvidence;
        features.bodyFontConfidence = profile.bodyFontConfidence;
    }

    for (const Paragraph& paragraph : page.paragraphs) {
        const Box box = paragraphTextBox(paragraph);
        // The title's centre may lie up to 16 % of the page width off the middle: 340 to 660 on a
        // 1000 px page. One such title is enough.
        if (hasRole(paragraph.role, TextRole::title) && hasSize(box) &&
            std::abs(box.x + box.width / 2.0 - pageWidth / 2.0) <= 0.16 * pageWidth) {
            features.hasCenteredTitle = true;
            break;
        }
    }

    // With column order off, the default split counts as not found, so frames are the whole flow
    // box and the blocks keep their plain sort.
    const ColumnSplit split = options.columnOrder ? detectColumnSplit(page) : ColumnSplit{};
    std::vector<double> lineHeights;
    {
        PerfStage paragraphStage("layout.paragraph_features",
                                 "paragraphs=" + std::to_string(page.paragraphs.size()));
        features.paragraphs.reserve(page.paragraphs.size());
        for (std::size_t i = 0; i < page.paragraphs.size(); ++i) {
            const Box frame = columnFrame(split, features.flowContentBoxPx, paragraphTextBox(page.paragraphs[i]));
            features.paragraphs.push_back(measureParagraphFeatures(page, i, ink, frame));
            const double height = features.paragraphs.back().medianLineHeightPx;
            // Footers and page numbers are measured like other paragraphs, but their line heights
            // are kept out of the page's typical height.
            if (height > 0.0 && !isFooterOrPageNumberRole(page.paragraphs[i].role)) {
                lineHeights.push_back(height);
            }
        }
        paragraphStage.setDetail("paragraphs=" + std::to_string(features.paragraphs.size()));
    }

    for (const RecognizedTable& table : page.tables) {
        for (const TableCell& cell : table.cells) {
            // A cell adds one value, the height of its whole text box, however many lines it
            // holds.
            const Box text = cellTextBox(cell);
            if (hasSize(text)) {
                lineHeights.push_back(std::max(1.0, text.height));
            }
        }
    }
    // A page without text takes 1.8 % of its height, 25.2 px for 1400.
    features.typicalLineHeightPx = medianOf(std::move(lineHeights), std::max(1.0, 0.018 * pageHeight));

    // Font sizes come before line spacing, which reads them, and both need the typical line height
    // set just above.
    inferParagraphFontSizes(page, features);
    inferLineSpacing(page, features);
    // Also writes the gaps into features.paragraphs, so that list must be complete by now.
    features.flowBlocks = measureFlowBlocks(features.paragraphs, page, split, features.typicalLineHeightPx);
    features.tables.reserve(page.tables.size());
    for (std::size_t i = 0; i < page.tables.size(); ++i) {
        features.tables.push_back(measureTable(page.tables[i], i));
    }
    return features;
}

} // namespace doc::convert
