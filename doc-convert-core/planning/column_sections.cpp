/*
 * Turns a page with a known gutter into sections listed from top to bottom. planColumnSections
 * sorts paragraphs and tables into left, right and spanning blocks, then walks down the spanning
 * ones: appendColumnBand first adds the column blocks above each, then the spanning block follows
 * as a one-column section. The results gather in a ColumnPlanContext and reach the page only at
 * the end, so a refusal on the way leaves it as it was. orderFrameRowsByX is a separate step that
 * reorders paragraphs within the columns of sections that already exist.
 */
#include "doc-convert-core/planning/column_sections.h"

#include "doc-convert-core/core/tolerant_sort.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/planning/role_groups.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace doc::convert {

namespace {

// The first box sets the union; later boxes without size do not extend it.
Box unionOfBlocks(const std::vector<PlacedBlock>& blocks)
{
    Box box;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i == 0) {
            box = blocks[i].box;
        } else if (hasSize(blocks[i].box)) {
            uniteBox(box, blocks[i].box);
        }
    }
    return box;
}

double verticalOverlap(const Box& a, const Box& b)
{
    // Negative when the boxes are apart, by the size of the gap: y ranges 0 to 10 and 14 to 20
    // give -4.
    return std::min(boxBottom(a), boxBottom(b)) - std::max(a.y, b.y);
}

} // namespace

bool appendColumnBand(ColumnPlanContext& context, double top, double bottom)
{
    std::vector<PlacedBlock> band;
    for (const PlacedBlock& block : context.blocks) {
        // The centre decides, so a block that reaches slightly into a spanning block, which
        // planColumnSections tolerates up to 2 px, is still placed by where most of it lies.
        const double centre = block.box.y + 0.5 * block.box.height;
        if (block.side != ColumnSpanning && centre > top && centre < bottom) {
            band.push_back(block);
        }
    }
    if (band.empty()) {
        // No blocks is not a failure: two spanning blocks may follow each other directly.
        return true;
    }
    const Box bandBox = unionOfBlocks(band);
    const double g = bandBox.y;
    const double f = bandBox.height;
    // Within a side the order is top to bottom, then left to right. The blocks are handed out in
    // this order below, so it becomes the flow order of each column.
    tolerantStableSort(band.begin(), band.end(), [](const PlacedBlock& a, const PlacedBlock& b) {
        if (a.side != b.side) {
            return a.side < b.side;
        }
        if (a.box.y != b.box.y) {
            return a.box.y < b.box.y;
        }
        return a.box.x < b.box.x;
    });

    const Box& content = context.contentBox;
    const ColumnSplit& split = context.split;
    WordSection section;
    section.bbox = {content.x, g, content.width, f};
    // The columns end at the gutter's edges, not at its middle: content from 100 to 900 with a
    // gutter from 480 to 520 gives two columns 380 wide, the right one starting at 520.
    WordColumn left{{content.x, g, split.gutterLeftPx - content.x, f}, {}};
    WordColumn right{{split.gutterRightPx, g, content.x + content.width - split.gutterRightPx, f}, {}};
    for (const PlacedBlock& block : band) {
        (block.side == ColumnLeft ? left : right).flowBlocks.push_back({block.kind, block.index});
    }
    if (left.flowBlocks.empty() || right.flowBlocks.empty()) {
        // Blocks on one side only may become a full-width section if they lie above or below the
        // detected band, give or take 2 px. With a band from 300 to 900, blocks from 100 to 302
        // pass, while blocks from 100 to 310 refuse the plan.
        if (g + f > split.bandTopPx + 2.0 && g < split.bandBottomPx - 2.0) {
            return false; // one column alone inside the two-column band
        }
        WordColumn single{section.bbox, {}};
        for (const PlacedBlock& block : band) {
            single.flowBlocks.push_back({block.kind, block.index});
        }
        section.columns.push_back(std::move(single));
    } else {
        section.columns.push_back(std::move(left));
        section.columns.push_back(std::move(right));
    }
    context.sections.push_back(std::move(section));
    return true;
}

bool planColumnSections(PageAnalysis& page, const ColumnSplit& split)
{
    ColumnPlanContext context;
    context.split = split;
    for (std::size_t i = 0; i < page.paragraphs.size(); ++i) {
        const Paragraph& paragraph = page.paragraphs[i];
        // Skipped paragraphs get no flow block and do not widen the content box that sets the
        // width of the sections.
        if (isFooterOrPageNumberRole(paragraph.role)) {
            continue;
        }
        const Box box = paragraphTextBox(paragraph);
        if (!isValidBox(box)) {
            return false;
        }
        context.blocks.push_back({FlowBlockParagraph, i, box, columnSide(box, split)});
    }
    for (std::size_t i = 0; i < page.tables.size(); ++i) {
        const Box& box = page.tables[i].bbox;
        context.blocks.push_back({FlowBlockTable, i, box, columnSide(box, split)});
    }
    context.contentBox = unionOfBlocks(context.blocks);

    std::vector<PlacedBlock> spanning;
    for (const PlacedBlock& block : context.blocks) {
        if (block.side == ColumnSpanning) {
            spanning.push_back(block);
        }
    }
    tolerantStableSort(spanning.begin(), spanning.end(),
                       [](const PlacedBlock& a, const PlacedBlock& b) { return a.box.y < b.box.y; });

    for (const PlacedBlock& wide : spanning) {
        for (const PlacedBlock& block : context.blocks) {
            // An overlap of up to 2 px counts as touching. With more, column text stands beside a
            // block that should fill the width, and sections stacked from top to bottom cannot
            // show that.
            if (block.side != ColumnSpanning && verticalOverlap(wide.box, block.box) > 2.0) {
                return false;
            }
        }
    }
    // Visual objects get no flow block here, but one that crosses the gutter within the band means
    // the columns are not really separate there.
    for (const VisualObject& object : page.visualObjects) {
        if (columnSide(object.bbox, split) == ColumnSpanning && object.bbox.y < split.bandBottomPx &&
            boxBottom(object.bbox) > split.bandTopPx) {
            return false;
        }
    }

    // Minus infinity lets the first band take in the column blocks above the first spanning block;
    // the call after the loop passes plus infinity for those below the last one.
    double bandStart = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < spanning.size();) {
        const PlacedBlock& first = spanning[i];
        if (first.box.y < bandStart - 2.0) {
            return false;
        }
        if (!appendColumnBand(context, bandStart, first.box.y)) {
            return false;
        }
        std::vector<FlowBlock> blocks{{first.kind, first.index}};
        Box group = first.box;
        std::size_t next = i + 1;
        // Spanning blocks that start above the group's bottom must join it or refuse the plan. A
        // heading from 100 to 140 and another of the same role from 132 to 172 overlap by 8,
        // within 0.25 * 40 = 10, and share a section; starting at 128, the overlap of 12 would be
        // too much.
        for (; next < spanning.size() && spanning[next].box.y < boxBottom(group); ++next) {
            const PlacedBlock& candidate = spanning[next];
            // Only a stacked heading of the same kind may touch the one above.
            const bool stackedHeading = first.kind == FlowBlockParagraph && candidate.kind == FlowBlockParagraph &&
                                        isHeadingRole(page.paragraphs[first.index].role) &&
                                        page.paragraphs[candidate.index].role == page.paragraphs[first.index].role &&
                                        boxBottom(group) - candidate.box.y <=
                                            0.25 * std::min(candidate.box.height, group.height);
            if (!stackedHeading) {
                return false;
            }
            blocks.push_back({candidate.kind, candidate.index});
            if (hasSize(candidate.box)) {
                uniteBox(group, candidate.box);
            }
        }
        const Box sectionBox{context.contentBox.x, group.y, context.contentBox.width, group.height};
        context.sections.push_back({sectionBox, {{sectionBox, std::move(blocks)}}});
        // The next band starts below the whole group, which may reach further down than its first
        // block.
        bandStart = boxBottom(group);
        i = next;
    }
    if (!appendColumnBand(context, bandStart, std::numeric_limits<double>::infinity())) {
        return false;
    }
    // appendColumnBand accepts bands with a single column, so the plan can get this far without
    // one section of two columns.
    const bool twoColumns = std::any_of(context.sections.begin(), context.sections.end(),
                                        [](const WordSection& section) { return section.columns.size() == 2; });
    if (!twoColumns) {
        return false;
    }
    page.wordSections = std::move(context.sections);
    return true;
}

void orderFrameRowsByX(PageAnalysis& page)
{
    const auto boxOf = [&](const FlowBlock& block) { return paragraphTextBox(page.paragraphs[block.index]); };
    const auto isParagraph = [&](const FlowBlock& block) {
        return block.kind == FlowBlockParagraph && block.index < page.paragraphs.size();
    };
    for (WordSection& section : page.wordSections) {
        for (WordColumn& column : section.columns) {
            std::vector<FlowBlock>& blocks = column.flowBlocks;
            std::size_t start = 0;
            while (start < blocks.size()) {
                // A table ends the run and keeps its place, so paragraphs are not moved across it.
                if (!isParagraph(blocks[start])) {
                    ++start;
                    continue;
                }
                const Box p = boxOf(blocks[start]);
                std::size_t end = start + 1;
                // Each block is compared with the first of the row, not with its neighbour, so a
                // slanting row cannot drift step by step into the next one.
                for (; end < blocks.size() && isParagraph(blocks[end]); ++end) {
                    const Box q = boxOf(blocks[end]);
                    const double centres = std::abs((p.y + p.height / 2.0) - (q.y + q.height / 2.0));
                    // Words 20 high at y 100 and 108 overlap by 12, above 0.4 * 20 = 8, with
                    // centres 8 apart, within 10, so they share a row. At y 111 the overlap of 9
                    // would still do, but centres 11 apart start a new row.
                    if (verticalOverlap(p, q) < 0.4 * std::min(p.height, q.height) ||
                        centres > 0.5 * std::max(p.height, q.height)) {
                        break;
                    }
                }
                tolerantStableSort(blocks.begin() + static_cast<std::ptrdiff_t>(start),
                                   blocks.begin() + static_cast<std::ptrdiff_t>(end),
                                   [&](const FlowBlock& a, const FlowBlock& b) { return boxOf(a).x < boxOf(b).x; });
                start = end;
            }
        }
    }
}

} // namespace doc::convert
