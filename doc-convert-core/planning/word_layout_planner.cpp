/*
 * Plans a document for Word in two passes: planDocumentLayout plans all pages, then a page with a
 * detected gutter may be replaced by a two-column candidate built afresh from the input page.
 * planCandidate splits the page into sections, runs the page planners, refits each column to its
 * own width, sets the gaps and has the result validated. Failure travels as a reason string, and
 * any non-empty reason leaves the page with its first plan. Where text stands beside a picture,
 * the candidate becomes a positioned page whose words keep their measured size. Flow blocks name
 * paragraphs and tables by index, so those lists must keep their order once sections exist.
 */
#include "doc-convert-core/planning/word_layout_planner.h"

#include "doc-convert-core/office/word_layout_validation.h"
#include "doc-convert-core/perf/perf_stage.h"
#include "doc-convert-core/planning/column_sections.h"
#include "doc-convert-core/planning/column_split.h"
#include "doc-convert-core/planning/document_layout_planner.h"
#include "doc-convert-core/planning/form_rows.h"
#include "doc-convert-core/planning/frame_words.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/planning/page_feature_extraction.h"
#include "doc-convert-core/planning/paragraph_reconstruction.h"
#include "doc-convert-core/planning/paragraph_typography.h"
#include "doc-convert-core/planning/role_groups.h"
#include "doc-convert-core/planning/word_flow_validation.h"
#include "doc-convert-core/report/quality_check_helpers.h"
#include "doc-convert-core/typography/typography_estimators.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace doc::convert {

namespace {

// The box a flow block occupies: the table's box or the paragraph's text box.
Box flowBlockBox(const PageAnalysis& page, const FlowBlock& block)
{
    // The index is used unchecked here and in the two setters below, so the block must belong to
    // this page.
    return block.kind == FlowBlockTable ? page.tables[block.index].bbox
                                        : paragraphTextBox(page.paragraphs[block.index]);
}

// Tables keep their spacing in the plan and paragraphs in their own fields; callers can treat both
// kinds of block alike.
void setSpaceBefore(PageAnalysis& page, const FlowBlock& block, double space)
{
    (block.kind == FlowBlockTable ? page.tables[block.index].planned.spaceBeforePx
                                  : page.paragraphs[block.index].spaceBeforePx) = space;
}

void setSpaceAfter(PageAnalysis& page, const FlowBlock& block, double space)
{
    (block.kind == FlowBlockTable ? page.tables[block.index].planned.spaceAfterPx
                                  : page.paragraphs[block.index].spaceAfterPx) = space;
}

// Text that sits beside a picture in the picture's column: the column
// cannot flow as plain paragraphs.
bool hasTextBesidePicture(const PageAnalysis& page, const ColumnSplit& split)
{
    for (const VisualObject& object : page.visualObjects) {
        const Box& v = object.bbox;
        const int side = columnSide(v, split);
        // A picture across the gutter belongs to neither column, so nothing can be beside it
        // within one.
        if (side == ColumnSpanning) {
            continue;
        }
        for (const Paragraph& paragraph : page.paragraphs) {
            for (const OcrLine& line : paragraph.lines) {
                const Box l = lineBox(line);
                const double overlap = std::min(boxBottom(l), boxBottom(v)) - std::max(l.y, v.y);
                if (columnSide(l, split) == side && overlap > 0.5 * l.height &&
                    (l.x >= boxRight(v) || v.x >= boxRight(l))) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Single-line fragments of one column merge back into the paragraphs the
// column's own width shows, where that gives exactly one paragraph.
void remergeColumnParagraphs(PageAnalysis& page)
{
    const int height = page.height;
    for (const WordSection& section : page.wordSections) {
        if (section.columns.size() != 2) {
            continue;
        }
        for (const WordColumn& column : section.columns) {
            const double width = std::ceil(column.bbox.width);
            // Rounded up, so 412.3 becomes 413. The clamp has to come before the cast, since
            // converting a double outside the int range is undefined; a width that is not finite
            // becomes 0.
            const RegionSize region{std::isfinite(width) ? static_cast<int>(std::clamp(width, 0.0, double(INT_MAX))) : 0,
                                    height};
            for (const FlowBlock& block : column.flowBlocks) {
                if (block.kind != FlowBlockParagraph) {
                    continue;
                }
                Paragraph& paragraph = page.paragraphs[block.index];
                // Each line becomes a paragraph of its own, so that the merge is decided afresh
                // from the column's width instead of the page's.
                std::vector<Paragraph> singles;
                singles.reserve(paragraph.lines.size());
                for (const OcrLine& line : paragraph.lines) {
                    singles.push_back(paragraphWithLines(paragraph, {line}));
                }
                std::vector<Paragraph> merged = reconstructParagraphs(std::move(singles), region);
                // The flow block's index names one paragraph, so only a single result can take its
                // place; with several, the paragraph stays as it was.
                if (merged.size() == 1) {
                    paragraph = std::move(merged.front());
                }
            }
        }
    }
}

// Stretches the sections to the page margins and the columns to the gutter. On a page 1000 px wide
// with margins of 100 and a gutter from 480 to 520, both columns become 380 wide; the right one
// keeps the x it already has.
void placeSectionsOnMargins(PageAnalysis& page, const ColumnSplit& split)
{
    const double pageWidth = std::max(1, page.width);
    const double left = page.marginsPx.leftPx;
    const double right = page.marginsPx.rightPx;
    for (WordSection& section : page.wordSections) {
        section.bbox.x = left;
        section.bbox.width = pageWidth - right - left;
        if (section.columns.size() == 1) {
            section.columns.front().bbox = section.bbox;
        } else if (section.columns.size() == 2) {
            section.columns[0].bbox.x = left;
            section.columns[0].bbox.width = split.gutterLeftPx - left;
            section.columns[1].bbox.width = pageWidth - right - split.gutterRightPx;
        }
    }
}

// The column seen as a page of its own, for alignment inference.
PageAnalysis columnFrame(const PageAnalysis& page, const Box& column)
{
    // Takes over the page's settings but none of its paragraphs or tables; the margins and content
    // box are those of the column.
    PageAnalysis frame;
    frame.width = page.width;
    frame.height = page.height;
    frame.dpiX = page.dpiX;
    frame.dpiY = page.dpiY;
    frame.marginsPx = page.marginsPx;
    frame.headerDistancePx = page.headerDistancePx;
    frame.footerDistancePx = page.footerDistancePx;
    frame.landscape = page.landscape;
    frame.layoutScore = page.layoutScore;
    frame.contentBoxPx = column;
    frame.marginsPx.leftPx = column.x;
    frame.marginsPx.rightPx = std::max(1, page.width) - boxRight(column);
    return frame;
}

// A positioned word keeps the size its box shows: the smaller of its height
// and its width at the recorded text, down to the half point. 0 when the
// frame has no usable word.
double sourceFrameFontSize(const Paragraph& frame, double dpiX, double dpiY)
{
    if (frame.lines.empty() || frame.lines.front().words.empty()) {
        return 0.0;
    }
    const OcrWord& word = frame.lines.front().words.front();
    // At 144 dpi a word 30 px high gives 15 pt, and a recorded 14 pt lowers that to 14. With a
    // width of 100 px over 4 units the width allows 10.75 pt, so the result is 10.5.
    double size = std::min(word.height * 72.0 / dpiY, word.style.fontSizePt);
    const double units = measureTextWidthUnits(word.text);
    if (units > 0.0) {
        const double widthSize = word.width / units * 72.0 / dpiX * 0.86;
        if (widthSize > 0.0) {
            size = std::min(widthSize, size);
        }
    }
    return std::floor(2.0 * size) / 2.0;
}

bool isSingleWordParagraph(const Paragraph& paragraph)
{
    return paragraph.lines.size() == 1 && paragraph.lines.front().words.size() == 1;
}

bool isDigitsOnly(const std::string& text)
{
    const std::u32string key = normalizeMatchText(text);
    // The test for an empty key is needed because all_of is true for an empty range.
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; });
}

// Short words (under 4 em) take the size of the comparable longer words
// around them: their boxes say little about their size.
void harmoniseShortWords(PageAnalysis& page, const ColumnSplit& split)
{
    // Sizes are changed in place, yet the page order does not affect the result: only words under
    // 4 em are changed, and only words of 4 em or more are used as a reference.
    for (Paragraph& q : page.paragraphs) {
        if (!isBodyOrCaptionRole(q.role) || !isSingleWordParagraph(q)) {
            continue;
        }
        OcrWord& word = q.lines.front().words.front();
        // Numbers keep their own size, whatever the words around them show.
        if (isDigitsOnly(word.text) || measureTextWidthUnits(word.text) >= 4.0) {
            continue;
        }
        const int side = columnSide(q.bbox, split);
        std::vector<double> sizes;
        for (const Paragraph& other : page.paragraphs) {
            // Comparable means the same role group, the same side of the gutter and a similar box:
            // for a word 20 px high, boxes from 16 to 25 px count.
            if (!isBodyOrCaptionRole(other.role) || !isSingleWordParagraph(other) ||
                columnSide(other.bbox, split) != side || other.bbox.height < 0.8 * q.bbox.height ||
                other.bbox.height > 1.25 * q.bbox.height ||
                measureTextWidthUnits(other.lines.front().words.front().text) < 4.0) {
                continue;
            }
            sizes.push_back(other.style.fontSizePt);
        }
        // Fewer than three references are too few to go by. The size can only shrink: with a
        // median of 11 pt, a word at 14 becomes 11.5 and a word at 10 stays at 10.
        if (sizes.size() >= 3) {
            const double size = std::min(medianOf(std::move(sizes), word.style.fontSizePt) + 0.5, word.style.fontSizePt);
            // Word and paragraph carry the size separately, so both are set to keep them equal.
            word.style.fontSizePt = size;
            q.style.fontSizePt = size;
        }
    }
}

// Plans one column of a two-column section; an empty reason means it fits.
std::string planColumn(PageAnalysis& page, const WordColumn& column, const PageLayoutFeatures& features,
                       bool positioned, const std::vector<Paragraph>& saved)
{
    const Box& c = column.bbox;
    const PageAnalysis frame = columnFrame(page, c);
    for (const FlowBlock& block : column.flowBlocks) {
        if (block.kind == FlowBlockTable) {
            TableLayoutPlan& plan = page.tables[block.index].planned;
            // In flowing columns the table keeps its distance from the column's left edge; on a
            // positioned page it has no indent.
            const double indent = positioned ? 0.0 : std::max(0.0, page.tables[block.index].bbox.x - c.x);
            plan.leftIndentPx = indent;
            // Allows 2 px for rounding: in a column of 380 with an indent of 20, a table of 362
            // fits and one of 363 rejects the candidate.
            if (indent + plan.widthPx > c.width + 2.0) {
                return "table_exceeds_column_width";
            }
            continue;
        }
        const std::size_t k = block.index;
        Paragraph& q = page.paragraphs[k];
        // Page furniture is planned as ordinary text even on a positioned page.
        if (!positioned || isPageFurnitureRole(q.role)) {
            q.alignment = inferParagraphAlignment(frame, q);
            const ParagraphFeatures* pf = features.findParagraph(k);
            // The inferred indent counts from the page's flow content box and is moved to the
            // column's edge: 420 with the content box at 100 and the column at 520 becomes 0.
            // Without features the text box gives the distance directly.
            const double indent = pf != nullptr
                                      ? pf->inferredLeftIndentPx - (c.x - features.flowContentBoxPx.x)
                                      : paragraphTextBox(q).x - c.x;
            q.leftIndentPx = indent > 0.0 ? indent : 0.0;
            // An indent on one side would push centred or right-aligned text off its axis within
            // the column.
            if (q.alignment == AlignCenter || q.alignment == AlignRight) {
                q.firstLineIndentPx = q.hangingIndentPx = q.leftIndentPx = 0.0;
            }
            q.rightIndentPx = 0.0;
            // Passes the column's width, so the typography is planned for the narrower measure and
            // not for the page.
            planParagraphTypography(q, pf, features.mainBodyFontPt, c.width, page.dpiX, page.dpiY);
            continue;
        }
        // A source frame keeps the word as recognised, at its measured size.
        q = saved[k];
        // The saved copy has just replaced everything the page planners did to this paragraph. It
        // is found by the same index, so the paragraphs must not have moved since it was taken.
        const double size = sourceFrameFontSize(q, page.dpiX, page.dpiY);
        // A frame without a word yields 0 and is rejected here, which is what makes the front()
        // calls below valid.
        if (!std::isfinite(size) || !(size > 0.0)) {
            return "invalid_source_frame_font_" + std::to_string(k);
        }
        OcrWord& word = q.lines.front().words.front();
        q.style = word.style;
        q.style.fontSizePt = size;
        word.style.fontSizePt = size;
        q.alignment = AlignLeft;
        q.firstLineIndentPx = q.hangingIndentPx = q.leftIndentPx = q.rightIndentPx = 0.0;
        q.spaceBeforePx = q.spaceAfterPx = 0.0;
        // The line is at least as high as the recognised word: 10.5 pt at 144 dpi gives 25.2 px,
        // but a word box of 30 px raises it to 30.
        q.lineSpacingPx = std::max(size * page.dpiY / 72.0 * 1.2, word.height);
    }
    const std::vector<FlowBlock>& blocks = column.flowBlocks;
    // The distance to the next block becomes space after, or 0 where boxes touch or overlap; this
    // expects the blocks from top to bottom. Writing i + 1 on the left avoids the unsigned wrap of
    // size() - 1 for an empty column.
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        setSpaceAfter(page, blocks[i],
                      std::max(0.0, flowBlockBox(page, blocks[i + 1]).y - boxBottom(flowBlockBox(page, blocks[i]))));
    }
    if (!blocks.empty()) {
        setSpaceAfter(page, blocks.back(), 0.0);
    }
    return {};
}

// The gaps between sections and above each column's first block.
void spaceSections(PageAnalysis& page)
{
    const WordSection* previous = nullptr;
    for (const WordSection& section : page.wordSections) {
        // If the last section ends at 400, this one starts at 430 and a column's first block lies
        // at 445, that block gets 30 + 15 = 45 px. The first section has no gap above it, only the
        // block's own drop.
        const double gap =
            previous == nullptr ? 0.0 : std::max(0.0, section.bbox.y - boxBottom(previous->bbox));
        for (const WordColumn& column : section.columns) {
            if (column.flowBlocks.empty()) {
                continue;
            }
            const FlowBlock& first = column.flowBlocks.front();
            setSpaceBefore(page, first, gap + std::max(0.0, flowBlockBox(page, first).y - section.bbox.y));
            // The gap to the next section is carried by that section's first blocks, so space left
            // here would count twice.
            setSpaceAfter(page, column.flowBlocks.back(), 0.0);
        }
        previous = &section;
    }
}

// Re-plans one page with a gutter as a Word page; an empty reason means the
// candidate was accepted.
std::string planCandidate(const PageAnalysis& input, const ColumnSplit& split, PageAnalysis& candidate)
{
    // Starts from the input page, not from the plan already made, so nothing of the first plan
    // leaks into the candidate. Paragraphs are split at the gutter before anything asks which side
    // they are on.
    candidate = input;
    candidate.wordSections.clear();
    candidate.positionedLayout = false;
    splitParagraphsAtGutter(candidate, split);

    bool positioned = false;
    std::vector<Paragraph> saved;
    if (!candidate.visualObjects.empty() && !candidate.paragraphs.empty() && hasTextBesidePicture(candidate, split)) {
        applyTableCellFontDefaults(candidate);
        if (!isolateFrameWords(candidate, split)) {
            return "ambiguous_frame_evidence";
        }
        positioned = true;
        // Taken after the words are isolated and before any planner changes them; planColumn
        // restores the frames from this copy.
        saved = candidate.paragraphs;
    }
    if (!planColumnSections(candidate, split)) {
        return "ambiguous_regions";
    }
    if (positioned) {
        orderFrameRowsByX(candidate);
    }
    // Has to come before the features are extracted, since these are looked up by paragraph index
    // and should describe the merged paragraphs.
    remergeColumnParagraphs(candidate);

    applyTableCellFontDefaults(candidate);
    const PageLayoutFeatures features = extractPageLayoutFeatures(PageFeatureOptions{true}, candidate);
    planPageGeometry(candidate, features);
    planFlowAndFooterRows(candidate, features);
    planParagraphLayouts(candidate, features);
    planTableLayouts(candidate, features);
    applyFlowGapSpacing(candidate, features);
    planPageFonts(candidate, features);

    // planColumn reads the column boxes set here for indents, widths and the table check, so this
    // comes first.
    placeSectionsOnMargins(candidate, split);
    for (const WordSection& section : candidate.wordSections) {
        // Sections with one column keep what the page planners gave them.
        if (section.columns.size() != 2) {
            continue;
        }
        for (const WordColumn& column : section.columns) {
            if (std::string reason = planColumn(candidate, column, features, positioned, saved); !reason.empty()) {
                return reason;
            }
        }
    }
    // Runs after planColumn, which writes spacing of its own and would overwrite these gaps.
    spaceSections(candidate);

    if (positioned) {
        harmoniseShortWords(candidate, split);
        // A frame's position already holds its distance from its neighbours, and
        // measurePositionedPage starts from the box's top, so any spacing would be added on top of
        // that.
        for (Paragraph& paragraph : candidate.paragraphs) {
            paragraph.spaceBeforePx = paragraph.spaceAfterPx = 0.0;
        }
        for (RecognizedTable& table : candidate.tables) {
            table.planned.spaceBeforePx = table.planned.spaceAfterPx = 0.0;
        }
        candidate.positionedLayout = true;
    }
    // Rebuilds the page's order from the sections: within each section the left column comes
    // completely before the right one.
    candidate.flowBlocks.clear();
    for (const WordSection& section : candidate.wordSections) {
        for (const WordColumn& column : section.columns) {
            candidate.flowBlocks.insert(candidate.flowBlocks.end(), column.flowBlocks.begin(), column.flowBlocks.end());
        }
    }

    // The candidate is judged as the Word writer would see it, whatever
    // options the conversion runs with.
    DocumentAnalysis single;
    // Moved into a one-page document for the validators and moved back afterwards; between the two
    // moves the candidate must not be read.
    single.pages.push_back(std::move(candidate));
    const Status plan = validateWordLayoutPlan(single, DocxWriteOptions{});
    // The flow is measured only for a valid plan; otherwise an empty result stands in and the
    // plan's message is returned below.
    const WordFlowValidation flow = plan.ok() ? validateWordFlow(single) : WordFlowValidation{};
    candidate = std::move(single.pages.front());
    if (!plan.ok()) {
        return plan.message;
    }
    // Only overflow and wrapped source lines reject a candidate; small fonts, font spread and line
    // pitch are measured but do not count here.
    if (flow.overflowRiskPageCount != 0 || flow.sourceLineWrapRiskPageCount != 0) {
        return "capacity=" + formatFixed6(flow.maxCapacityRatio) +
               " source_wrap=" + formatFixed6(flow.maxSourceLineWrapRatio);
    }
    return {};
}

} // namespace

// The output is assigned only at the very end, so a failure leaves it untouched, and it may even
// be the same object as the input.
Status planWordLayout(const DocumentAnalysis& input, const DocxWriteOptions& options, DocumentAnalysis* output)
{
    if (output == nullptr) {
        return {1, "Word layout output is null"};
    }
    DocumentAnalysis planned;
    planned.id = input.id;
    planned.pages = input.pages;
    // Sections and the positioned flag from an earlier plan are dropped, so a page that ends up
    // without a candidate does not keep them.
    for (PageAnalysis& page : planned.pages) {
        page.wordSections.clear();
        page.positionedLayout = false;
    }
    if (Status status = planDocumentLayout(&planned); !status.ok()) {
        return status;
    }
    if (options.editableLayer) {
        for (std::size_t i = 0; i < input.pages.size(); ++i) {
            const PageAnalysis& page = input.pages[i];
            // A form's fields side by side are no columns of text.
            if (planFormRows(planned.pages[i]) || options.visualReferenceLayer || !options.planWordCandidates) {
                // planFormRows stands first in the condition so that it runs on the planned page
                // even where the options rule out candidates.
                continue;
            }
            // Searched on the input page, because the candidate is built from that page and uses
            // the gutter's coordinates.
            const ColumnSplit split = detectColumnSplit(page);
            if (!split.found) {
                continue;
            }
            PerfStage stage("layout.word_candidate", "page=" + std::to_string(page.pageIndex));
            PageAnalysis candidate;
            const std::string reason = planCandidate(page, split, candidate);
            if (!reason.empty()) {
                // The rejected candidate is simply dropped: planned.pages[i] has not been touched
                // by it, so the page keeps its first plan and the loop goes on.
                setWordCandidateFallback(stage, page.pageIndex, reason);
                continue;
            }
            stage.setDetail("page=" + std::to_string(page.pageIndex) + " accepted=1");
            planned.pages[i] = std::move(candidate);
        }
    }
    *output = std::move(planned);
    return {};
}

} // namespace doc::convert
