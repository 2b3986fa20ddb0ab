/*
 * Turns the measured features of a page into a flowing layout written back onto the page itself,
 * with lengths in pixels and font sizes in points. Margins are settled first, since paragraph
 * indents, table indents and the content width are all taken from them; gaps and fonts follow, and
 * two last corrections overwrite some of those values. Features refer to paragraphs and tables by
 * position, so neither vector may be reordered or shortened between feature extraction and the
 * last step. Measured values generally win where they exist or are confident enough, and geometry
 * or fixed fallbacks fill in otherwise.
 */
#include "doc-convert-core/planning/document_layout_planner.h"

#include "doc-convert-core/core/tolerant_sort.h"
#include "doc-convert-core/perf/perf_stage.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/planning/page_feature_extraction.h"
#include "doc-convert-core/planning/paragraph_typography.h"
#include "doc-convert-core/planning/role_groups.h"
#include "doc-convert-core/planning/table_track_sizes.h"
#include "doc-convert-core/planning/typography_profile.h"
#include "doc-convert-core/report/quality_check_helpers.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace doc::convert {

namespace {

// At least 1, so that thresholds written as a share of the page width stay positive on a page
// without a size.
double pageWidthPx(const PageAnalysis& page)
{
    return std::max(1, page.width);
}

double pageHeightPx(const PageAnalysis& page)
{
    return std::max(1, page.height);
}

// Fills only what is missing: a family, usable size or colour that is already set is kept.
void applyStyleDefaults(TextStyle& style)
{
    if (style.fontFamily.empty()) {
        style.fontFamily = "SimSun";
    }
    if (!isUsableFontSize(style.fontSizePt)) {
        style.fontSizePt = 10.5;
    }
    if (style.color.empty()) {
        style.color = "000000";
    }
}

// Upper limit first, as the planning rules state their ranges.
double clampLength(double value, double low, double high)
{
    // The lower limit is applied last and so wins when the limits cross: 5 clamped to low 1 and
    // high 0.5 gives 1. std::clamp would be undefined for such limits.
    return std::max(std::min(value, high), low);
}

// A paragraph without lines counts as one line. Three lines at a pitch of 20 with 10 after them
// take 3 * 20 + 10 = 70.
double paragraphFlowHeight(const Paragraph& paragraph)
{
    const double pitch = paragraph.lineSpacingPx > 0.0 ? paragraph.lineSpacingPx : std::max(1.0, paragraph.bbox.height);
    return std::max<double>(1.0, static_cast<double>(paragraph.lines.size())) * pitch + paragraph.spaceBeforePx +
           paragraph.spaceAfterPx;
}

// Sums the heights as currently planned, so the result is only as final as the pitches, spacing
// and row heights at the time of the call. Footers and page numbers are left out because they take
// no room in the body.
double estimatedFlowHeight(const PageAnalysis& page)
{
    double height = 0.0;
    const auto addParagraph = [&](const Paragraph& paragraph) {
        if (!isFooterOrPageNumberRole(paragraph.role)) {
            height += paragraphFlowHeight(paragraph);
        }
    };
    // Without a planned flow, all body paragraphs and all tables count; with one, only the blocks
    // it lists do.
    if (page.flowBlocks.empty()) {
        for (const Paragraph& paragraph : page.paragraphs) {
            addParagraph(paragraph);
        }
        for (const RecognizedTable& table : page.tables) {
            height += tableFlowHeight(table);
        }
        return height;
    }
    for (const FlowBlock& block : page.flowBlocks) {
        if (block.kind == FlowBlockTable) {
            if (block.index < page.tables.size()) {
                height += tableFlowHeight(page.tables[block.index]);
            }
        } else if (block.index < page.paragraphs.size()) {
            addParagraph(page.paragraphs[block.index]);
        }
    }
    return height;
}

// A caption right under a full-height table keeps to the table's page:
// no spacing around it and its own line pitch.
void attachTrailingTableCaption(PageAnalysis& page, const PageLayoutFeatures& features)
{
    const std::vector<FlowBlockFeatures>& blocks = features.flowBlocks;
    if (blocks.size() < 2) {
        return;
    }
    // Only the last two blocks are looked at: the caption must close the flow and the table must
    // stand directly before it.
    const FlowBlockFeatures& p = blocks[blocks.size() - 1];
    const FlowBlockFeatures& t = blocks[blocks.size() - 2];
    if (p.kind != FlowBlockParagraph || t.kind != FlowBlockTable || p.index >= page.paragraphs.size() ||
        t.index >= page.tables.size()) {
        return;
    }
    Paragraph& caption = page.paragraphs[p.index];
    RecognizedTable& table = page.tables[t.index];
    if (caption.lines.size() != 1 || !hasSize(p.bbox) || !hasSize(t.bbox)) {
        return;
    }
    const double w = pageWidthPx(page);
    const double h = pageHeightPx(page);
    const int role = caption.role;
    // The table must span at least half the page width and the caption at most 35 % of it, which
    // keeps ordinary text below a table out.
    if (t.bbox.width < 0.5 * w || p.bbox.width > 0.35 * w || isHeadingRole(role) || isPageFurnitureRole(role)) {
        return;
    }
    const Box& flow = features.flowContentBoxPx;
    const double span = hasSize(flow) ? flow.width : w;
    // The caption has to be centred on the flow's content box, or on the page when that box has no
    // size, within 14 % of the width in question.
    const double reference = hasSize(flow) ? flow.x + flow.width / 2.0 : w / 2.0;
    if (std::abs(p.bbox.x + p.bbox.width / 2.0 - reference) > 0.14 * std::max(1.0, span)) {
        return;
    }
    const double line = std::max(1.0, features.typicalLineHeightPx);
    const double gap = p.bbox.y - boxBottom(t.bbox);
    // With a typical line of 20 the caption may overlap the table by 5 and lie at most 14 below
    // it. It must also end in the bottom fifth of the page, under a table at least 45 % of the
    // page high.
    if (gap < -0.25 * line || gap > 0.7 * line || h - boxBottom(p.bbox) > 0.2 * h || table.bbox.height < 0.45 * h) {
        return;
    }
    // Replaces the gap that applyFlowGapSpacing gave the table, so this has to run after that step
    // or the gap would come back.
    table.planned.spaceAfterPx = 0.0;
    caption.spaceBeforePx = 0.0;
    caption.spaceAfterPx = 0.0;
    const ParagraphFeatures* pf = features.findParagraph(p.index);
    // The measured line box is preferred; the caption's own box height serves because it holds a
    // single line.
    const double pitch = pf != nullptr && pf->sourceWordLineBoxPx > 0.0 ? pf->sourceWordLineBoxPx : p.bbox.height;
    if (pitch > 0.0) {
        caption.lineSpacingPx = pitch;
    }
}

// A flow slightly taller than the page gets the bottom margin it needs,
// down to 2 % of the page; a page-high exact table gets room for its last row.
void fitBottomMargin(PageAnalysis& page)
{
    const double h = pageHeightPx(page);
    MarginsPx& margins = page.marginsPx;
    // A margin already at 2 % of the page or below has nothing to give. The negated test also
    // stops here when the margin is not a number.
    if (!(margins.bottomPx > 0.02 * h)) {
        return;
    }
    const double flow = estimatedFlowHeight(page);
    const double available = h - margins.topPx - margins.bottomPx;
    // On a page 1000 high with margins of 80, 840 are available; a flow of 870 runs over by 30 and
    // the bottom margin drops to 50.
    const double overflow = flow - available;
    if (overflow <= 0.0) {
        for (const RecognizedTable& table : page.tables) {
            // The reserve concerns only a table whose rows cannot shrink or grow and which fills
            // at least 45 % of the page height.
            if (!table.planned.exactRowHeights || tableFlowHeight(table) < 0.45 * h) {
                continue;
            }
            const double reserve = std::max(18.0, 0.025 * h);
            // At a page height of 1000 the reserve is 25: with a slack of 10 the bottom margin
            // gives up the other 15. A shortfall over 4 % of the page is left alone.
            const double slack = available - flow;
            if (slack < reserve && reserve - slack <= 0.04 * h) {
                margins.bottomPx = std::max(margins.bottomPx - (reserve - slack), 0.02 * h);
            }
            // The first table that qualifies decides for the page; further tables must not lower
            // the margin again.
            break;
        }
    } else if (overflow <= 0.04 * h) {
        // An overflow beyond 4 % of the page leaves the margin as it is, and the flow stays longer
        // than the page.
        margins.bottomPx = std::max(margins.bottomPx - overflow, 0.02 * h);
    }
}

// Infers the alignment from where the text sits in the cell, then derives the margins from that
// alignment, so the two halves cannot change places. The features may be null, in which case
// geometry alone decides.
void planCell(TableCell& cell, const TableCellFeatures* cf)
{
    ensureCellLines(cell);
    const Box& c = cell.bbox;
    Box text;
    for (const OcrLine& line : cell.lines) {
        uniteBox(text, lineBox(line));
    }
    // Without a sized cell and sized text the gaps below mean nothing; the cell then keeps its
    // alignment and gets the default margins.
    const bool measurable = hasSize(c) && hasSize(text);
    const double leftGap = text.x - c.x;
    const double rightGap = boxRight(c) - boxRight(text);
    const double topGap = text.y - c.y;
    const double bottomGap = boxBottom(c) - boxBottom(text);

    if (measurable) {
        // In a cell 100 wide, gaps may differ by 10 and still count as centred. Gaps of 40 left
        // and 10 right differ by 30, and 10 is below 0.45 * 40 = 18, so the text is right-aligned.
        // Text wider than 85 % of the cell leaves too little gap to prove centring and falls to
        // the left unless the right gap is clearly the smaller.
        if (std::abs(leftGap - rightGap) > std::max(4.0, 0.1 * c.width) || text.width > 0.85 * c.width) {
            cell.alignment = rightGap < 0.45 * leftGap ? AlignRight : AlignLeft;
        } else {
            cell.alignment = AlignCenter;
        }
    }
    // A confident measured hint outranks the geometry, and it applies even when the cell cannot be
    // measured.
    if (cf != nullptr && cf->verticalAlignmentConfidence >= 0.6) {
        cell.verticalAlignment = cf->verticalAlignmentHint;
    } else if (measurable) {
        // Same reasoning as across: nearly full or uneven cells go to the top, or to the bottom
        // when the gap there is under 45 % of the one above.
        if (text.height > 0.72 * c.height || std::abs(topGap - bottomGap) > std::max(4.0, 0.12 * c.height)) {
            cell.verticalAlignment = bottomGap < 0.45 * topGap ? AlignBottom : AlignTop;
        } else {
            cell.verticalAlignment = AlignMiddle;
        }
    }
    // Zero stands for no known pitch; weak evidence resets the value instead of keeping an earlier
    // one.
    cell.lineSpacingPx = cf != nullptr && cf->lineSpacingEvidenceConfidence >= 0.5 ? cf->medianLineTopStepPx : 0.0;

    const double side = clampLength(0.018 * c.width, 3.0, 10.0);
    const double vertical = clampLength(0.012 * c.height, 2.0, 6.0);
    // The members are filled in the order top, right, bottom, left, here and wherever margins are
    // written as a list.
    MarginsPx margins{vertical, side, vertical, side};
    if (measurable) {
        // The caps bound how much of a measured gap becomes margin. For a cell 200 wide the
        // default side is 3.6 and the cap 12, so a left gap of 30 yields a margin of 12.
        const double sideCap = std::max(side, std::min(0.06 * c.width, 14.0));
        const double verticalCap = std::max(vertical, std::min(0.04 * c.height, 8.0));
        // Only the side the text rests against takes its measured gap; the opposite side keeps the
        // default so that it does not narrow the line.
        if (cell.alignment == AlignLeft) {
            margins.leftPx = clampLength(leftGap, 1.0, sideCap);
        } else if (cell.alignment == AlignRight) {
            margins.rightPx = clampLength(rightGap, 1.0, sideCap);
        }
        if (cell.verticalAlignment == AlignBottom) {
            margins.bottomPx = clampLength(bottomGap, 1.0, verticalCap);
        } else if (cell.verticalAlignment == AlignTop) {
            if (cf != nullptr && cf->textHeightRatio >= 0.78 && cf->medianLineHeightPx > 0.0) {
                // A cell filled with text: its top margin leaves the glyphs'
                // own leading to the line pitch.
                margins.topPx = clampLength(cf->topGapPx - std::max(0.0, 0.35 * cf->medianLineHeightPx), 0.0,
                                            std::max(0.0, verticalCap));
            } else {
                margins.topPx = clampLength(topGap, 1.0, verticalCap);
            }
        }
    }
    cell.marginsPx = margins;
}

double printInches(double lengthPx, double dpi)
{
    // An unknown resolution or an invalid length gives a margin of 0 rather than an infinite or
    // negative one; 300 px at 150 dpi give 2 inches.
    if (!std::isfinite(lengthPx) || lengthPx < 0.0 || !std::isfinite(dpi) || !(dpi > 0.0)) {
        return 0.0;
    }
    return lengthPx / dpi;
}

} // namespace

void applyTableCellFontDefaults(PageAnalysis& page)
{
    for (RecognizedTable& table : page.tables) {
        for (TableCell& cell : table.cells) {
            // The cell's style must be completed first, because its words inherit from it below.
            applyStyleDefaults(cell.style);
            ensureCellLines(cell);
            for (OcrLine& line : cell.lines) {
                for (OcrWord& word : line.words) {
                    if (word.style.fontFamily.empty()) {
                        word.style.fontFamily = cell.style.fontFamily;
                    }
                    if (!isUsableFontSize(word.style.fontSizePt)) {
                        word.style.fontSizePt = cell.style.fontSizePt;
                    }
                    if (word.style.color.empty()) {
                        word.style.color = cell.style.color;
                    }
                }
            }
        }
    }
}

void planPageGeometry(PageAnalysis& page, const PageLayoutFeatures& features)
{
    const double w = pageWidthPx(page);
    const double h = pageHeightPx(page);
    Box content = features.flowContentBoxPx;
    // The content box falls back step by step: the flow's box, the main content box, the union of
    // the page's own objects, and last the middle 80 % of the page.
    if (!hasSize(content)) {
        content = features.mainContentBoxPx;
    }
    if (!hasSize(content)) {
        content = {};
        for (const Paragraph& paragraph : page.paragraphs) {
            // Footers and captions are left out so that they do not stretch the body's box.
            if (!isFooterOrPageNumberRole(paragraph.role) && !hasRole(paragraph.role, TextRole::caption)) {
                uniteBox(content, paragraphTextBox(paragraph));
            }
        }
        for (const RecognizedTable& table : page.tables) {
            uniteBox(content, table.bbox);
        }
        for (const VisualObject& object : page.visualObjects) {
            if (object.kind == VisualFigure || object.kind == VisualSeal || object.kind == VisualSignature) {
                uniteBox(content, object.bbox);
            }
        }
    }
    if (!hasSize(content)) {
        content = {0.1 * w, 0.1 * h, 0.8 * w, 0.8 * h};
    }
    page.contentBoxPx = content;

    // The bottom margin is measured from the union of both boxes, so main content that reaches
    // below the flow's box still lies inside the body.
    Box used = hasSize(features.mainContentBoxPx) ? features.mainContentBoxPx : content;
    if (hasSize(features.mainContentBoxPx)) {
        uniteBox(used, content);
    }

    const MarginsPx& measured = features.pageMarginsPx;
    // A measured margin of zero or less counts as not measured, and the distance from the content
    // box to the page edge takes its place.
    double left = measured.leftPx > 0.0 ? measured.leftPx : content.x;
    double right = measured.rightPx > 0.0 ? measured.rightPx : w - boxRight(content);
    // With at most 40 % on either side, a fifth of the page width is always left for text.
    left = clampLength(left, 0.02 * w, 0.4 * w);
    right = clampLength(right, 0.02 * w, 0.4 * w);
    // A centred title is centred between the margins when set, so unequal margins would push it
    // off the middle of the page. A title among the paragraphs counts when its centre lies within
    // 16 % of the page width from the middle.
    bool centred = features.hasCenteredTitle;
    for (std::size_t i = 0; i < page.paragraphs.size() && !centred; ++i) {
        const Box box = paragraphTextBox(page.paragraphs[i]);
        centred = hasRole(page.paragraphs[i].role, TextRole::title) && hasSize(box) &&
                  std::abs(box.x + box.width / 2.0 - w / 2.0) <= 0.16 * w;
    }
    if (centred) {
        // The smaller margin is used on both sides, so the text area can only grow: 120 and 80
        // become 80 and 80.
        left = right = std::min(left, right);
    }
    const double top = clampLength(measured.topPx > 0.0 ? measured.topPx : content.y, 0.02 * h, 0.4 * h);
    double bottom = clampLength(h - boxBottom(used), 0.02 * h, 0.4 * h);
    for (const Paragraph& paragraph : page.paragraphs) {
        if (isFooterOrPageNumberRole(paragraph.role)) {
            // The footer sits in the footer area, so the body may run down to it.
            bottom = 0.02 * h;
            break;
        }
    }
    page.marginsPx = {top, right, bottom, left};
    // A quarter of an inch, or 3 % of the page height when the resolution is unknown.
    page.headerDistancePx = page.footerDistancePx = page.dpiY > 0.0 ? 0.25 * page.dpiY : 0.03 * h;
    page.landscape = page.height < page.width;
    page.layoutScore = 0.75;
}

void planFlowAndFooterRows(PageAnalysis& page, const PageLayoutFeatures& features)
{
    page.flowBlocks.clear();
    for (const FlowBlockFeatures& block : features.flowBlocks) {
        // Blocks of another kind or with an index past the end are dropped, so later readers of
        // the page's flow find only entries that were valid here.
        const bool valid = block.kind == FlowBlockParagraph   ? block.index < page.paragraphs.size()
                           : block.kind == FlowBlockTable ? block.index < page.tables.size()
                                                              : false;
        if (valid) {
            page.flowBlocks.push_back({block.kind, block.index});
        }
    }

    page.footerOrder.clear();
    for (std::size_t i = 0; i < page.paragraphs.size(); ++i) {
        if (isFooterOrPageNumberRole(page.paragraphs[i].role)) {
            page.footerOrder.push_back(i);
        }
    }
    tolerantStableSort(page.footerOrder.begin(), page.footerOrder.end(),
                       [&](std::size_t a, std::size_t b) { return footerReadingOrderLess(page, a, b); });

    page.footerRows.clear();
    for (const std::size_t index : page.footerOrder) {
        const Paragraph& paragraph = page.paragraphs[index];
        const Box box = paragraphTextBox(paragraph);
        // A footer paragraph without a sized text box stays in the footer order but belongs to no
        // row.
        if (!hasSize(box)) {
            continue;
        }
        // Points into the row vector. It stays valid because a row is appended only while no row
        // was found, and the pointer is then taken from the new last element.
        FooterRow* joined = nullptr;
        for (FooterRow& row : page.footerRows) {
            const Box& r = row.bbox;
            const double overlap = std::min(boxBottom(r), boxBottom(box)) - std::max(r.y, box.y);
            const double centres = std::abs((r.y + r.height / 2.0) - (box.y + box.height / 2.0));
            // Two boxes 20 high, at 100 and 112, share 8 of the 7 required and join. Near centres
            // also join, which helps when a short text stands beside a tall one. A row's box grows
            // with each member, so the order of the footers can matter.
            if (overlap >= 0.35 * std::max(1.0, std::min(r.height, box.height)) ||
                centres <= 0.45 * std::max(r.height, box.height)) {
                joined = &row;
                break;
            }
        }
        if (joined == nullptr) {
            page.footerRows.push_back({{index}, {}, box, paragraph.confidence});
            joined = &page.footerRows.back();
        } else {
            uniteBox(joined->bbox, box);
            // A row is only as certain as its least certain paragraph.
            joined->confidence = std::min(joined->confidence, paragraph.confidence);
            joined->paragraphIndexes.push_back(index);
        }
        // Sorted from left to right after each addition; the stops below rely on the first index
        // being the leftmost and the last the rightmost.
        tolerantStableSort(joined->paragraphIndexes.begin(), joined->paragraphIndexes.end(),
                           [&](std::size_t a, std::size_t b) { return footerRowLeftLess(page, a, b); });
    }

    for (FooterRow& row : page.footerRows) {
        row.items.clear();
        for (std::size_t i = 0; i < row.paragraphIndexes.size(); ++i) {
            const std::size_t index = row.paragraphIndexes[i];
            const Box box = paragraphTextBox(page.paragraphs[index]);
            // This is the alignment the paragraph holds before planParagraphLayouts sets it again,
            // as the footer rows are planned earlier.
            const int32_t own = page.paragraphs[index].alignment;
            if (i == 0) {
                row.items.push_back({index, 0.0, own});
                continue;
            }
            // The last item hangs from its right edge: in a row starting at 100, a final box from
            // 700 to 800 gets a right-aligned stop at 700. Other items start at their left edge
            // unless they are right-aligned themselves.
            const bool rightAligned = i + 1 == row.paragraphIndexes.size() || own == AlignRight;
            const double stop = rightAligned ? boxRight(box) : box.x;
            row.items.push_back({index, std::max(1.0, stop - row.bbox.x), rightAligned ? AlignRight : own});
        }
    }
}

void planParagraphLayouts(PageAnalysis& page, const PageLayoutFeatures& features)
{
    for (std::size_t i = 0; i < page.paragraphs.size(); ++i) {
        Paragraph& paragraph = page.paragraphs[i];
        const ParagraphFeatures* pf = features.findParagraph(i);
        // Clears both spacings, so the gaps from applyFlowGapSpacing must be written after this
        // step.
        paragraph.spaceBeforePx = 0.0;
        paragraph.spaceAfterPx = 0.0;
        paragraph.alignment = pf != nullptr && pf->alignmentConfidence > 0.0 ? pf->alignmentHint
                                                                              : inferParagraphAlignment(page, paragraph);
        if (pf != nullptr) {
            // The source's line box is taken first only where lines follow one another, in body
            // text of two lines or more, or where line breaks are kept.
            const bool lineBoxPitch =
                (paragraph.lines.size() >= 2 && isBodyTextRole(paragraph.role)) || paragraph.preserveLineBreaks;
            // The first source that holds a positive value wins. When none does, the paragraph
            // keeps the pitch it came with.
            if (pf->sourceWordLineBoxPx > 0.0 && lineBoxPitch) {
                paragraph.lineSpacingPx = pf->sourceWordLineBoxPx;
            } else if (pf->inferredLineSpacingPx > 0.0) {
                paragraph.lineSpacingPx = pf->inferredLineSpacingPx;
            } else if (pf->medianLineTopStepPx > 0.0 && paragraph.lines.size() >= 2 &&
                       pf->lineSpacingEvidenceCount > 0 && pf->lineSpacingEvidenceConfidence >= 0.55) {
                paragraph.lineSpacingPx = pf->medianLineTopStepPx;
            } else if (pf->sourceLineSpacingPx > 0.0) {
                paragraph.lineSpacingPx = pf->sourceLineSpacingPx;
            }
        }
        // Without a sized text box there is no position to derive indents from, so the existing
        // ones stay.
        if (!hasSize(paragraphTextBox(paragraph))) {
            continue;
        }
        if (paragraph.alignment == AlignLeft || paragraph.alignment == AlignJustified) {
            if (pf != nullptr) {
                paragraph.leftIndentPx = std::max(0.0, pf->inferredLeftIndentPx);
                paragraph.firstLineIndentPx = std::max(0.0, pf->inferredFirstLineIndentPx);
                paragraph.hangingIndentPx = std::max(0.0, pf->inferredHangingIndentPx);
            } else {
                paragraph.leftIndentPx = std::max(0.0, paragraphTextBox(paragraph).x - page.marginsPx.leftPx);
                paragraph.firstLineIndentPx = 0.0;
                paragraph.hangingIndentPx = 0.0;
            }
        } else {
            // Centred and right-aligned text takes no indent, which would shift it away from its
            // place.
            paragraph.leftIndentPx = paragraph.firstLineIndentPx = paragraph.hangingIndentPx = 0.0;
        }
        paragraph.rightIndentPx = 0.0;
    }
}

void planTableLayouts(PageAnalysis& page, const PageLayoutFeatures& features)
{
    for (std::size_t j = 0; j < page.tables.size(); ++j) {
        RecognizedTable& table = page.tables[j];
        const TableFeatures* tf = features.findTable(j);
        // Has to come first: the width below may be summed from the column widths that this call
        // completes.
        completeTableTrackSizes(table, tf);

        TableLayoutPlan& plan = table.planned;
        plan.fixedLayout = true;
        plan.exactRowHeights = true;
        if (table.bbox.width > 0.0) {
            plan.widthPx = table.bbox.width;
        } else {
            plan.widthPx = 0.0;
            for (const double width : table.columnWidths) {
                plan.widthPx += width;
            }
        }
        plan.leftIndentPx = std::max(0.0, table.bbox.x - page.marginsPx.leftPx);
        plan.sourceConfidence = table.confidence;

        SheetPrintSetup& print = plan.printSetup;
        print.enabled = true;
        print.landscape = page.landscape || table.bbox.width > table.bbox.height;
        print.fitToPage = true;
        // One page across and one down, so the whole sheet is scaled onto a single printed page.
        print.fitToWidth = 1;
        print.fitToHeight = 1;
        print.paperSize = 9;
        // Vertical lengths are divided by the vertical resolution and horizontal ones by the
        // horizontal, since a scan may differ in the two.
        print.marginsIn.top = printInches(page.marginsPx.topPx, page.dpiY);
        print.marginsIn.right = printInches(page.marginsPx.rightPx, page.dpiX);
        print.marginsIn.bottom = printInches(page.marginsPx.bottomPx, page.dpiY);
        print.marginsIn.left = printInches(page.marginsPx.leftPx, page.dpiX);
        print.marginsIn.header = printInches(page.headerDistancePx, page.dpiY);
        print.marginsIn.footer = printInches(page.footerDistancePx, page.dpiY);

        std::vector<double> tops;
        std::vector<double> rights;
        std::vector<double> bottoms;
        std::vector<double> lefts;
        for (TableCell& cell : table.cells) {
            // Sets the cell's own margins, which are then collected for the table's.
            planCell(cell, tf != nullptr ? tf->findCell(cell.row, cell.col) : nullptr);
            tops.push_back(cell.marginsPx.topPx);
            rights.push_back(cell.marginsPx.rightPx);
            bottoms.push_back(cell.marginsPx.bottomPx);
            lefts.push_back(cell.marginsPx.leftPx);
        }
        // The median keeps a single cell with an unusual margin from setting the value for the
        // whole table.
        plan.cellMarginsPx = {medianOf(std::move(tops), 2.0), medianOf(std::move(rights), 4.0),
                              medianOf(std::move(bottoms), 2.0), medianOf(std::move(lefts), 4.0)};
    }
}

void applyFlowGapSpacing(PageAnalysis& page, const PageLayoutFeatures& features)
{
    for (const FlowBlockFeatures& block : features.flowBlocks) {
        // Overlapping blocks have a negative gap, which becomes 0.
        const double after = std::max(0.0, block.rawGapAfterPx);
        if (block.kind == FlowBlockTable && block.index < page.tables.size()) {
            // The gap is carried only by the block above it; a space before as well would count it
            // twice.
            page.tables[block.index].planned.spaceBeforePx = 0.0;
            page.tables[block.index].planned.spaceAfterPx = after;
        } else if (block.kind == FlowBlockParagraph && block.index < page.paragraphs.size()) {
            page.paragraphs[block.index].spaceAfterPx = after;
        }
    }
}

namespace {

// A cell's size is measured from its text's box, which is shorter for a run
// of figures or Latin letters than for Chinese characters of the same type:
// a table printed in one size would come out in several, a lone "7" in the
// smallest. Sizes within half again of the table's median become that
// median; one further off (a heading set larger) keeps its own.
void evenTableFontSizes(RecognizedTable& table)
{
    std::vector<double> sizes;
    for (const TableCell& cell : table.cells) {
        if (isUsableFontSize(cell.style.fontSizePt)) {
            sizes.push_back(cell.style.fontSizePt);
        }
    }
    // With one or two sizes a median says nothing about which of them is the table's usual one.
    if (sizes.size() < 3) {
        return;
    }
    const double median = medianOf(std::move(sizes), 0.0);
    const auto evened = [median](double& size) {
        // Around a median of 10, sizes above 6.67 and below 15 become 10, while 15 itself is kept.
        // Word sizes are measured against the same cell median.
        if (isUsableFontSize(size) && size > median / 1.5 && size < median * 1.5) {
            size = median;
        }
    };
    for (TableCell& cell : table.cells) {
        evened(cell.style.fontSizePt);
        for (OcrLine& line : cell.lines) {
            for (OcrWord& word : line.words) {
                evened(word.style.fontSizePt);
            }
        }
    }
}

} // namespace

void planPageFonts(PageAnalysis& page, const PageLayoutFeatures& features)
{
    double body = features.mainBodyFontPt;
    // Without a measured body size, the median of the declared sizes is held between 7.5 and 16 pt
    // and then snapped.
    if (!(body > 0.0)) {
        std::vector<double> sizes = declaredBodyFontSizes(page);
        body = snapBodyFontSize(clampLength(medianOf(std::move(sizes), 10.5), 7.5, 16.0));
    }

    // Needs the margins from planPageGeometry; the floor of 1 keeps the width positive.
    const double contentWidth = std::max(1.0, pageWidthPx(page) - page.marginsPx.leftPx - page.marginsPx.rightPx);
    for (std::size_t i = 0; i < page.paragraphs.size(); ++i) {
        planParagraphTypography(page.paragraphs[i], features.findParagraph(i), body, contentWidth, page.dpiX,
                                page.dpiY);
    }

    if (page.tables.empty()) {
        return;
    }
    // Table text stays close to the body size: a cell is a cramped place.
    const double cap = clampLength(1.1 * body, 7.0, 12.0);
    // A body of 10 pt caps table text at 11 pt, and one of 14 pt at 12. Smaller sizes are never
    // raised.
    const auto capped = [cap](double& size) {
        if (isUsableFontSize(size) && size > cap) {
            size = cap;
        }
    };
    for (RecognizedTable& table : page.tables) {
        // Evened before the cap, so the median comes from the measured sizes: 13, 13 and 20 keep
        // their difference here, and the cap then lowers what exceeds it.
        evenTableFontSizes(table);
        for (TableCell& cell : table.cells) {
            capped(cell.style.fontSizePt);
            for (OcrLine& line : cell.lines) {
                for (OcrWord& word : line.words) {
                    capped(word.style.fontSizePt);
                }
            }
        }
    }
}

Status planDocumentLayout(DocumentAnalysis* document)
{
    if (document == nullptr) {
        return {1, "document layout output is null"};
    }
    PerfStage documentStage("layout.plan_document", "pages=" + std::to_string(document->pages.size()));
    for (PageAnalysis& page : document->pages) {
        const std::string counts = " paragraphs=" + std::to_string(page.paragraphs.size()) +
                                   " tables=" + std::to_string(page.tables.size());
        PerfStage pageStage("layout.plan_page", "page=" + std::to_string(page.pageIndex) + counts);
        PageLayoutFeatures features;
        {
            PerfStage extractStage("layout.plan_page.extract_features");
            // Runs before the extraction so that the features are measured on cells that already
            // have lines and usable font sizes.
            applyTableCellFontDefaults(page);
            features = extractPageLayoutFeatures(PageFeatureOptions{true, true}, page);
        }
        {
            PerfStage applyStage("layout.plan_page.apply_layout");
            planPageGeometry(page, features);
            planFlowAndFooterRows(page, features);
            planParagraphLayouts(page, features);
            planTableLayouts(page, features);
            applyFlowGapSpacing(page, features);
            planPageFonts(page, features);
            // Overrides the spacing and the pitch set by the steps before it, so it must follow
            // both the gaps and the fonts.
            attachTrailingTableCaption(page, features);
            // Comes last because it adds up the final heights; a later change of pitch or spacing
            // would make the fitted margin wrong.
            fitBottomMargin(page);
        }
        // The detail is replaced once the features are known. It reports the measured body size,
        // not the fallback that planPageFonts works out for itself.
        pageStage.setDetail("page=" + std::to_string(page.pageIndex) +
                            " bodyFontPt=" + formatFixed6(features.mainBodyFontPt) + counts);
    }
    return {};
}

} // namespace doc::convert
