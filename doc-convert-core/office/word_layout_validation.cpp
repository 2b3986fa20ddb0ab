/*
 * Decides whether a page's Word layout plan can be written, stopping at the first problem.
 * validateWordPagePlan goes from page-wide values to the flow, the column sections and the
 * positioned frames, then hands footers, pictures, runs and tables to the shared plan checks. The
 * flow check comes before the section check, which replays the same flow blocks and compares them
 * one by one. Nothing is kept between pages, and the plan is only read.
 */
#include "doc-convert-core/office/word_layout_validation.h"

#include "doc-convert-core/office/docx_units.h"
#include "doc-convert-core/office/word_plan_rules.h"
#include "doc-convert-core/office/word_plan_checks.h"
#include "doc-convert-core/report/quality_check_helpers.h"
#include "doc-convert-core/typography/typography_estimators.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace doc::convert {

using namespace wordplan;

namespace {

// Text in the line itself or in one of its words is enough. checkBodyFlow uses this to excuse
// empty paragraphs from needing a place in the flow.
bool hasText(const Paragraph& paragraph)
{
    for (const OcrLine& line : paragraph.lines) {
        if (!line.text.empty()) {
            return true;
        }
        for (const OcrWord& run : line.words) {
            if (!run.text.empty()) {
                return true;
            }
        }
    }
    return false;
}

// Counts how often the flow names each paragraph and table, then looks for counts other than one.
// Each index is range-checked before it is used, and a block of a kind other than paragraph is
// taken as a table.
Status checkBodyFlow(const PageAnalysis& page)
{
    const std::string label = pageLabel(page);
    std::vector<int> paragraphUses(page.paragraphs.size(), 0);
    std::vector<int> tableUses(page.tables.size(), 0);
    for (const FlowBlock& block : page.flowBlocks) {
        if (block.kind == FlowBlockParagraph) {
            if (block.index >= page.paragraphs.size()) {
                return failure(label + " has invalid paragraph flow block");
            }
            if (isFooterRole(page.paragraphs[block.index].role)) {
                return failure(label + " puts footer content in body flow");
            }
            ++paragraphUses[block.index];
        } else {
            if (block.index >= page.tables.size()) {
                return failure(label + " has invalid table flow block");
            }
            ++tableUses[block.index];
        }
    }
    for (std::size_t i = 0; i < page.paragraphs.size(); ++i) {
        const Paragraph& paragraph = page.paragraphs[i];
        // A body paragraph without text may be left out or repeated. One with text fails with the
        // same message whether it is used zero times or twice.
        if (!isFooterRole(paragraph.role) && hasText(paragraph) && paragraphUses[i] != 1) {
            return failure(label + " paragraph " + decimal(static_cast<int64_t>(i)) +
                           " has no planned body flow position");
        }
    }
    for (std::size_t i = 0; i < page.tables.size(); ++i) {
        // Tables get no such exemption: an empty one must be placed exactly once too.
        if (tableUses[i] != 1) {
            return failure(label + " table " + decimal(static_cast<int64_t>(i)) + " has no planned body flow position");
        }
    }
    return {};
}

// Walks the sections in order and the columns inside them, with one position running through
// page.flowBlocks across all of them. Passing means the columns, read one after another, give
// exactly the page's flow.
Status checkColumnSections(const PageAnalysis& page)
{
    const double pageWidth = page.width;
    const double pageHeight = page.height;
    // A point is 20 twips, so a page 595 pt wide gives 11900.
    const int64_t pageWidthTwips = std::max<int64_t>(1, truncatedHalfUp(page.widthPt * 20.0));
    const int64_t marginTwips = docxTwips(page.marginsPx.rightPx + page.marginsPx.leftPx, page.dpiX);
    std::size_t position = 0;
    double previousBottom = 0.0;
    bool twoColumns = false;
    for (const WordSection& section : page.wordSections) {
        const Box& s = section.bbox;
        // Right and bottom edges have two pixels of slack, and so has the overlap with the section
        // before: after one ending at 500, the next may start at 498 but not at 497. Left and top
        // edges have none against the page.
        const bool sectionOk = std::isfinite(s.x) && std::isfinite(s.y) && positiveFinite(s.width) &&
                               positiveFinite(s.height) && s.x >= 0.0 && s.y >= 0.0 && s.x + s.width <= pageWidth + 2 &&
                               s.y + s.height <= pageHeight + 2 && !section.columns.empty() &&
                               previousBottom <= s.y + 2 && section.columns.size() <= 2;
        if (!sectionOk) {
            return failure("invalid Word section geometry");
        }
        twoColumns = twoColumns || section.columns.size() == 2;
        double previousRight = 0.0;
        for (const WordColumn& column : section.columns) {
            const Box& c = column.bbox;
            // A column may stand out of its section by two pixels, but it may not start left of
            // the previous column's right edge. That edge restarts at 0 in each section.
            const bool columnOk = std::isfinite(c.x) && std::isfinite(c.y) && positiveFinite(c.width) &&
                                  positiveFinite(c.height) && c.x >= 0.0 && c.y >= 0.0 && !column.flowBlocks.empty() &&
                                  c.x >= previousRight && c.x >= s.x - 2 && c.x + c.width <= s.x + s.width + 2 &&
                                  c.y >= s.y - 2 && c.y + c.height <= s.y + s.height + 2;
            if (!columnOk) {
                return failure("invalid Word column geometry");
            }
            for (const FlowBlock& block : column.flowBlocks) {
                // The bound is tested first, so columns holding more blocks than the flow fail
                // here instead of reading past its end.
                if (position >= page.flowBlocks.size() || page.flowBlocks[position].kind != block.kind ||
                    page.flowBlocks[position].index != block.index) {
                    return failure("Word sections disagree with planned reading order");
                }
                ++position;
            }
            previousRight = c.x + c.width;
        }
        if (section.columns.size() == 2) {
            const Box& first = section.columns[0].bbox;
            const Box& second = section.columns[1].bbox;
            const Status notWritable{1, "Word column width is not writable"};
            // Written as a negation so that NaN fails too.
            if (!(page.dpiX > 0.0)) {
                return notWritable;
            }
            // The first column is measured from the left page margin, not from its own left edge.
            const int64_t firstTwips = docxTwips(first.x + first.width - page.marginsPx.leftPx, page.dpiX);
            if (firstTwips <= 0) {
                return notWritable;
            }
            const int64_t gap = docxTwips(second.x - (first.x + first.width), page.dpiX);
            // The second column gets what is left. With a page of 11900 twips, margins of 2880
            // together, a first column of 4200 and a gap of 400, 4420 remain; zero or less cannot
            // be written.
            if (pageWidthTwips - (firstTwips + marginTwips + gap) <= 0) {
                return notWritable;
            }
        }
        previousBottom = s.y + s.height;
    }
    // Flow blocks left over fail, and so does a plan whose sections all have a single column.
    if (position != page.flowBlocks.size() || !twoColumns) {
        return failure("incomplete Word section plan");
    }
    return {};
}

// Each non-footer paragraph must be one line of one run in a box inside the page, with no slack. A
// box is compared with those accepted before it, so each pair is tested once.
Status checkPositionedPage(const PageAnalysis& page)
{
    if (page.wordSections.empty()) {
        return failure("positioned Word page has no column plan");
    }
    const double pageWidth = page.width;
    const double pageHeight = page.height;
    std::vector<Box> accepted;
    for (const Paragraph& paragraph : page.paragraphs) {
        if (isFooterRole(paragraph.role)) {
            continue;
        }
        const Box& box = paragraph.bbox;
        const bool shapeOk = paragraph.lines.size() == 1 && paragraph.lines.front().words.size() == 1 &&
                             std::isfinite(box.x) && std::isfinite(box.y) && positiveFinite(box.width) &&
                             positiveFinite(box.height) && box.x >= 0.0 && box.y >= 0.0 &&
                             box.x + box.width <= pageWidth && box.y + box.height <= pageHeight;
        if (!shapeOk) {
            return failure("invalid Word text frame");
        }
        const OcrWord& run = paragraph.lines.front().words.front();
        // Word stores font sizes in half points, so the text is measured at the rounded size: 10.3
        // becomes 10.5.
        const double size = std::round(2.0 * run.style.fontSizePt) / 2.0;
        const double textWidth = textWidthPixels(run.text, size, page.dpiX);
        // At 150 dpi a 10 pt run needs 10 * 150 / 72 * 1.2 = 25 pixels, or the planned line
        // spacing if that is larger.
        const double lineHeight = std::max(size * page.dpiY / 72.0 * 1.2, paragraph.lineSpacingPx);
        // The width is held against the frame but the height against the page bottom, so a line
        // may be taller than its box.
        if (textWidth > box.width || box.y + lineHeight > pageHeight) {
            return failure("Word text does not fit its measured frame");
        }
        const double area = box.width * box.height;
        for (const Box& other : accepted) {
            // Measured against the smaller frame, so that a small one lying in a large one is
            // caught. For frames of 2000 and 8000 square pixels the limit is 500.
            if (intersectionArea(other, box) > 0.25 * std::min(area, other.width * other.height)) {
                return failure("unresolved overlapping Word text frames at " + formatFixed6(box.x) + "," + formatFixed6(box.y));
            }
        }
        for (const RecognizedTable& table : page.tables) {
            // Tables tolerate less overlap than figures: a tenth of the frame's area against a
            // quarter.
            if (intersectionArea(table.bbox, box) > 0.1 * area) {
                return failure("unresolved text overlapping Word table");
            }
        }
        for (const VisualObject& object : page.visualObjects) {
            if (intersectionArea(object.bbox, box) > 0.25 * area) {
                return failure("Word text frame overlaps a figure");
            }
        }
        accepted.push_back(box);
    }
    // The table's extent comes from its row heights and planned width, which may differ from the
    // size of its box.
    for (const RecognizedTable& table : page.tables) {
        double height = 0.0;
        for (const double rowHeight : table.rowHeights) {
            height += rowHeight;
        }
        if (table.bbox.y + height > pageHeight || table.bbox.x + table.planned.widthPx > pageWidth) {
            return failure("positioned Word table exceeds page bounds");
        }
    }
    return {};
}

} // namespace

Status validateWordLayoutPlan(const DocumentAnalysis& document, const DocxWriteOptions& options)
{
    if (document.pages.empty()) {
        return failure("document is empty");
    }
    for (const PageAnalysis& page : document.pages) {
        if (Status status = validateWordPagePlan(page, options, options.visualReferenceLayer); !status.ok()) {
            return status;
        }
    }
    return {};
}

// Margins and layout score are checked only when no reference layer is written, and the content
// only when the editable layer is wanted. A page without an editable layer can therefore pass with
// its flow unexamined.
Status validateWordPagePlan(const PageAnalysis& page, const DocxWriteOptions& options, bool referenceLayerWritten)
{
    const std::string label = pageLabel(page);
    if (page.dpiX <= 0.0 || page.dpiY <= 0.0) {
        return failure(label + " has invalid dpi evidence");
    }
    if (!(page.widthPt > 0.0) || !(page.heightPt > 0.0)) {
        return failure(label + " has no planned page size");
    }
    if (!referenceLayerWritten) {
        if (page.layoutScore <= 0.0) {
            return failure(label + " has no planned page layout");
        }
        const MarginsPx& m = page.marginsPx;
        if (!finiteNotNegative(m.topPx) || !finiteNotNegative(m.rightPx) || !finiteNotNegative(m.bottomPx) ||
            !finiteNotNegative(m.leftPx) || !finiteNotNegative(page.headerDistancePx) ||
            !finiteNotNegative(page.footerDistancePx)) {
            return failure(label + " has invalid planned margins");
        }
    }
    if (!options.editableLayer) {
        return {};
    }
    if (Status s = checkBodyFlow(page); !s.ok()) {
        return s;
    }
    // Ordinary pages may have no sections, but checkPositionedPage refuses a positioned page
    // without them.
    if (!page.wordSections.empty()) {
        if (Status s = checkColumnSections(page); !s.ok()) {
            return s;
        }
    }
    if (page.positionedLayout) {
        if (Status s = checkPositionedPage(page); !s.ok()) {
            return s;
        }
    }
    if (Status s = checkPlannedFooters(page); !s.ok()) {
        return s;
    }
    if (Status s = checkPlannedVisualObjects(page); !s.ok()) {
        return s;
    }
    for (std::size_t i = 0; i < page.paragraphs.size(); ++i) {
        const std::string paragraphLabel = label + " paragraph " + decimal(static_cast<int64_t>(i));
        if (Status s = checkPlannedTextRuns(page.paragraphs[i].lines, paragraphLabel); !s.ok()) {
            return s;
        }
    }
    return checkPlannedTables(page);
}

} // namespace doc::convert
