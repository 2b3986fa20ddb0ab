/*
 * Estimates how high the paragraphs and tables of each page become when their text is reflowed at
 * the planned sizes, and turns that into risk flags, page counts and failure messages.
 * validateWordFlow picks one of three measurements per page: frame by frame for positioned pages,
 * column by column for sectioned pages, one single stack for the rest. They share measureFlow,
 * which passes the paragraphs to measureParagraph and gathers the results in a FlowTally. Heights
 * and widths are pixels and font sizes are points, converted with dpi / 72. The pages are only
 * read, and the pointers collected on the way borrow from them.
 */
#include "doc-convert-core/planning/word_flow_validation.h"

#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/planning/role_groups.h"
#include "doc-convert-core/planning/typography_profile.h"
#include "doc-convert-core/report/quality_check_helpers.h"
#include "doc-convert-core/typography/typography_estimators.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace doc::convert {

namespace {

// What one measurement sees: the page's size, resolution and content box
// with the side margins of the frame, column or page being measured.
struct FlowFrame {
    // Borrowed and dereferenced without a check, so a frame must have its page before it is
    // measured.
    const PageAnalysis* page = nullptr;
    MarginsPx margins;
};

// Running statistics of one measurement.
struct FlowTally {
    WordFlowPageMetrics metrics;
    // Starts at infinity so that the first body paragraph sets it; measureFlow copies it out only
    // after counting a body paragraph, which keeps infinity out of the metrics.
    double minFont = std::numeric_limits<double>::infinity();
    double maxFont = 0.0;
    double minMultiple = std::numeric_limits<double>::infinity();
    double maxMultiple = 0.0;
    // Body paragraphs may all lack a planned pitch, so the body count alone cannot tell whether
    // the two multiples hold real values.
    bool multipleSeen = false;
};

// The width a reflowed line contributes: its text at the planned size, else
// its box, else the union of its runs' boxes.
double reflowLineWidth(const OcrLine& line, double font, double dpiX)
{
    const double measured = textWidthPixels(ocrLineText(line), font, dpiX);
    if (measured > 0.0) {
        return measured;
    }
    if (line.width > 0.0) {
        return line.width;
    }
    // Runs without a size are left out of the union; a line with no sized run at all adds 0 to the
    // paragraph's total.
    Box runs;
    for (const OcrWord& run : line.words) {
        if (hasSize(wordBox(run))) {
            uniteBox(runs, wordBox(run));
        }
    }
    return hasSize(runs) ? runs.width : 0.0;
}

// The planned pitch agrees with the source: with the box height per line,
// or with the median step between the line tops.
bool sourcePitchConsistent(const Paragraph& paragraph)
{
    const std::size_t count = paragraph.lines.size();
    // A single line has no step to compare, so it never counts as consistent.
    if (count < 2) {
        return false;
    }
    const double pitch = paragraph.lineSpacingPx;
    const double average = paragraph.bbox.height / static_cast<double>(count);
    // The tolerance is 6% of the average but at least 2 px: a box 120 px high with 3 lines
    // averages 40, so a pitch from 37.6 to 42.4 agrees.
    if (average > 0.0 && std::max(2.0, 0.06 * average) >= std::abs(pitch - average)) {
        return true;
    }
    // Sorts a copy, as the paragraph's own line order has to stay as it is.
    std::vector<OcrLine> lines = paragraph.lines;
    sortLinesByTop(lines);
    std::vector<double> steps;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (hasSize(lineBox(lines[i - 1])) && hasSize(lineBox(lines[i]))) {
            const double step = lines[i].y - lines[i - 1].y;
            // Lines with almost the same top lie on one row; their tiny steps would pull the
            // median towards 0.
            if (step > 1.0) {
                steps.push_back(step);
            }
        }
    }
    if (steps.empty()) {
        return false;
    }
    const double median = medianOf(std::move(steps), 0.0);
    return median > 0.0 && std::max(2.0, 0.05 * median) >= std::abs(pitch - median);
}

// Adds pitch times line count plus the spacing to the flow height, and for body roles also updates
// the font and pitch extremes. The line count comes from pouring the text anew, or from the source
// lines where breaks are kept.
void measureParagraph(const FlowFrame& frame, const Paragraph& paragraph, FlowTally& tally)
{
    const PageAnalysis& page = *frame.page;
    WordFlowPageMetrics& m = tally.metrics;
    const double font = effectiveFontSize(paragraph);
    // A line takes at least 1.2 times the font size: 10 pt at 144 dpi gives 24 px, so a planned
    // pitch of 20 is raised to 24 while one of 30 stays.
    const double lineHeight = font * 1.2 * page.dpiY / 72.0;
    const double pitch = paragraph.lineSpacingPx > 0.0 ? std::max(lineHeight, paragraph.lineSpacingPx)
                                                       : std::max(lineHeight, paragraph.bbox.height);

    const double pageWidth = std::max(1, page.width);
    const double writable = pageWidth - frame.margins.leftPx - frame.margins.rightPx;
    // The width between the margins is preferred; if they leave 1 px or less, the content box is
    // used, and failing that the whole page.
    double base = pageWidth;
    if (writable > 1.0) {
        base = writable;
    } else if (page.contentBoxPx.width > 1.0 && page.contentBoxPx.height > 0.0) {
        base = page.contentBoxPx.width;
    }
    const double available = std::max(1.0, base - paragraph.leftIndentPx - paragraph.rightIndentPx);
    // With 550 px available, a first-line indent of 30 leaves 520 for the first line and 550 for
    // the others; a hanging indent of 30 gives 580 and 520. The floor of 1 keeps both usable as
    // divisors.
    const double firstCapacity = std::max(1.0, available - paragraph.firstLineIndentPx + paragraph.hangingIndentPx);
    const double capacity = std::max(1.0, available - paragraph.hangingIndentPx);

    const std::size_t lineCount = paragraph.lines.size();
    double lines = 0.0;
    // Free text is treated as one long line. With capacities of 520 and then 550, a total of 1500
    // leaves 980 after the first line, which needs 2 more lines, so 3 in all.
    if (!paragraph.preserveLineBreaks && lineCount >= 2) {
        double total = 0.0;
        for (const OcrLine& line : paragraph.lines) {
            total += reflowLineWidth(line, font, page.dpiX);
        }
        // Nothing could be measured, so the source line count is the best estimate left.
        if (total <= 1.0) {
            lines = static_cast<double>(lineCount);
        } else if (total <= firstCapacity) {
            lines = 1.0;
        } else {
            lines = std::ceil((total - firstCapacity) / capacity) + 1.0;
        }
    } else {
        // Kept lines are judged one by one. A line of 700 px in a capacity of 550 has a ratio of
        // 1.27 and needs 2 lines, which adds 1 to the wrap count; a line without measurable text
        // takes 1.
        double taken = 0.0;
        for (std::size_t i = 0; i < lineCount; ++i) {
            const double cap = i == 0 ? firstCapacity : capacity;
            const double width = textWidthPixels(ocrLineText(paragraph.lines[i]), font, page.dpiX);
            const double ratio = width > 0.0 ? width / cap : 0.0;
            double needed = width <= 0.0 || cap <= 1.0 ? 1.0 : std::ceil(width / cap);
            needed = needed < 2.0 ? 1.0 : needed;
            m.sourceLineWrapRiskCount += static_cast<int>(needed - 1.0);
            m.maxSourceLineWrapRatio = std::max(m.maxSourceLineWrapRatio, ratio);
            taken += needed;
        }
        // The floor of 1 makes a paragraph without lines still take one pitch of height.
        lines = std::max({taken, static_cast<double>(lineCount), 1.0});
    }
    m.estimatedFlowHeightPx += pitch * lines + paragraph.spaceBeforePx + paragraph.spaceAfterPx;

    // Other roles take up height and can wrap, but do not influence the font and pitch checks.
    if (!isBodyTextRole(paragraph.role)) {
        return;
    }
    ++m.bodyParagraphCount;
    tally.minFont = std::min(tally.minFont, font);
    tally.maxFont = std::max(tally.maxFont, font);
    const double fontPx = font * page.dpiY / 72.0;
    if (paragraph.lineSpacingPx > 0.0 && fontPx > 0.0) {
        m.maxParagraphSpaceAfterMultiple =
            std::max(m.maxParagraphSpaceAfterMultiple, paragraph.spaceAfterPx / std::max(paragraph.lineSpacingPx, 1.0));
        const double multiple = paragraph.lineSpacingPx / fontPx;
        tally.minMultiple = std::min(tally.minMultiple, multiple);
        tally.maxMultiple = std::max(tally.maxMultiple, multiple);
        tally.multipleSeen = true;
        // A pitch that is too tight is a risk in any case, while a wide one is accepted when the
        // source lines were set equally far apart.
        if (multiple < 1.05 || (multiple > 2.25 && !sourcePitchConsistent(paragraph))) {
            m.lineSpacingRisk = true;
        }
    }
}

double writableHeight(const PageAnalysis& page)
{
    // At least 1, because finishRisks divides by it.
    return std::max(1.0, std::max(1, page.height) - page.marginsPx.topPx - page.marginsPx.bottomPx);
}

// Call this once height and wrap count are complete. The ratio has 5% of slack: 1040 px of flow in
// 1000 px passes, 1060 px is an overflow.
void finishRisks(WordFlowPageMetrics& m)
{
    m.capacityRatio = m.estimatedFlowHeightPx / m.writableHeightPx;
    m.overflowRisk = m.capacityRatio > 1.05;
    m.sourceLineWrapRisk = m.sourceLineWrapRiskCount > 0;
}

// Measures the given paragraphs and tables one after another in the frame.
WordFlowPageMetrics measureFlow(const FlowFrame& frame, const std::vector<const Paragraph*>& paragraphs,
                                const std::vector<const RecognizedTable*>& tables)
{
    FlowTally tally;
    WordFlowPageMetrics& m = tally.metrics;
    m.pageIndex = frame.page->pageIndex;
    m.writableHeightPx = writableHeight(*frame.page);
    for (const Paragraph* paragraph : paragraphs) {
        // Left out so that they do not use up the writable height.
        if (!isFooterOrPageNumberRole(paragraph->role)) {
            measureParagraph(frame, *paragraph, tally);
        }
    }
    for (const RecognizedTable* table : tables) {
        m.estimatedFlowHeightPx += tableFlowHeight(*table);
    }
    finishRisks(m);
    // Without body text the font figures stay 0, which lowerPositive later reads as no value.
    if (m.bodyParagraphCount > 0) {
        m.minBodyFontPt = tally.minFont;
        m.maxBodyFontPt = tally.maxFont;
        m.bodyFontSpreadPt = std::max(0.0, m.maxBodyFontPt - m.minBodyFontPt);
        m.smallBodyFontRisk = m.minBodyFontPt > 0.0 && m.minBodyFontPt < 8.8;
        // Sizes from 9 to 11 pt pass with a spread of 2.0; 9 to 11.5 pt is flagged.
        m.fontConvergenceRisk = m.bodyFontSpreadPt > 2.1;
    }
    if (tally.multipleSeen) {
        m.minBodyLineSpacingMultiple = tally.minMultiple;
        m.maxBodyLineSpacingMultiple = tally.maxMultiple;
    }
    return m;
}

// A frame whose side margins leave exactly the box's width.
FlowFrame frameAround(const PageAnalysis& page, double x, double width)
{
    // On a page 800 px wide, a box at x 100 with width 300 gives margins of 100 and 400, which
    // leaves 300.
    FlowFrame frame{&page, page.marginsPx};
    frame.margins.leftPx = x;
    frame.margins.rightPx = std::max(1, page.width) - (x + width);
    return frame;
}

// Smallest positive value of a running minimum that starts at 0.
void lowerPositive(double& running, double value)
{
    // Fed with 0, 11, 0 and 9 in turn, the result is 9: zeros mean no value and are passed over.
    if (value > 0.0 && (running <= 0.0 || value < running)) {
        running = value;
    }
}

// Frames have places of their own, so heights are not summed: the flow height is the lowest bottom
// edge below the top margin. A frame at y 500 with a top margin of 100 and 60 px of text reaches
// 460. Pitch figures and the font convergence flag keep their defaults here.
WordFlowPageMetrics measurePositionedPage(const PageAnalysis& page)
{
    WordFlowPageMetrics m;
    m.pageIndex = page.pageIndex;
    m.writableHeightPx = writableHeight(page);
    // Starting at 0 means that a frame ending above the top margin changes nothing.
    double extent = 0.0;
    for (const Paragraph& paragraph : page.paragraphs) {
        if (isFooterOrPageNumberRole(paragraph.role)) {
            continue;
        }
        const WordFlowPageMetrics frame =
            measureFlow(frameAround(page, paragraph.bbox.x, paragraph.bbox.width), {&paragraph}, {});
        extent = std::max(extent, paragraph.bbox.y - page.marginsPx.topPx + frame.estimatedFlowHeightPx);
        m.bodyParagraphCount += frame.bodyParagraphCount;
        m.sourceLineWrapRiskCount += frame.sourceLineWrapRiskCount;
        m.maxSourceLineWrapRatio = std::max(m.maxSourceLineWrapRatio, frame.maxSourceLineWrapRatio);
        m.maxBodyFontPt = std::max(m.maxBodyFontPt, frame.maxBodyFontPt);
        lowerPositive(m.minBodyFontPt, frame.minBodyFontPt);
        m.smallBodyFontRisk = m.smallBodyFontRisk || frame.smallBodyFontRisk;
    }
    for (const RecognizedTable& table : page.tables) {
        extent = std::max(extent, table.bbox.y - page.marginsPx.topPx + tableFlowHeight(table));
    }
    m.estimatedFlowHeightPx = extent;
    finishRisks(m);
    m.bodyFontSpreadPt = std::max(0.0, m.maxBodyFontPt - m.minBodyFontPt);
    return m;
}

// Columns stand side by side, so a section is as high as its tallest column, while sections stack
// and add up: columns of 300 and 420 followed by a section of 200 make 620.
WordFlowPageMetrics measureSectionedPage(const PageAnalysis& page)
{
    WordFlowPageMetrics m;
    m.pageIndex = page.pageIndex;
    m.writableHeightPx = writableHeight(page);
    for (const WordSection& section : page.wordSections) {
        double sectionHeight = 0.0;
        for (const WordColumn& column : section.columns) {
            std::vector<const Paragraph*> paragraphs;
            std::vector<const RecognizedTable*> tables;
            for (const FlowBlock& item : column.flowBlocks) {
                // The index is checked against the page, so a block that points past the end is
                // skipped rather than read.
                if (item.kind == FlowBlockParagraph && item.index < page.paragraphs.size()) {
                    paragraphs.push_back(&page.paragraphs[item.index]);
                } else if (item.kind == FlowBlockTable && item.index < page.tables.size()) {
                    tables.push_back(&page.tables[item.index]);
                }
            }
            // Only two-column sections are narrowed to the column's box; any other count uses the
            // page margins.
            const FlowFrame frame = section.columns.size() == 2
                                        ? frameAround(page, column.bbox.x, column.bbox.width)
                                        : FlowFrame{&page, page.marginsPx};
            const WordFlowPageMetrics c = measureFlow(frame, paragraphs, tables);
            sectionHeight = std::max(sectionHeight, c.estimatedFlowHeightPx);
            m.bodyParagraphCount += c.bodyParagraphCount;
            m.sourceLineWrapRiskCount += c.sourceLineWrapRiskCount;
            m.maxSourceLineWrapRatio = std::max(m.maxSourceLineWrapRatio, c.maxSourceLineWrapRatio);
            m.maxBodyFontPt = std::max(m.maxBodyFontPt, c.maxBodyFontPt);
            m.maxBodyLineSpacingMultiple = std::max(m.maxBodyLineSpacingMultiple, c.maxBodyLineSpacingMultiple);
            m.maxParagraphSpaceAfterMultiple =
                std::max(m.maxParagraphSpaceAfterMultiple, c.maxParagraphSpaceAfterMultiple);
            lowerPositive(m.minBodyFontPt, c.minBodyFontPt);
            lowerPositive(m.minBodyLineSpacingMultiple, c.minBodyLineSpacingMultiple);
            m.smallBodyFontRisk = m.smallBodyFontRisk || c.smallBodyFontRisk;
            m.lineSpacingRisk = m.lineSpacingRisk || c.lineSpacingRisk;
        }
        m.estimatedFlowHeightPx += sectionHeight;
    }
    finishRisks(m);
    m.bodyFontSpreadPt = std::max(0.0, m.maxBodyFontPt - m.minBodyFontPt);
    // Judged again over the whole page: two columns set evenly in 9 pt and 12 pt each pass alone,
    // but together they spread by 3 pt.
    m.fontConvergenceRisk = m.bodyFontSpreadPt > 2.1;
    return m;
}

} // namespace

// Passes paragraphs and tables as two separate lists; their order on the page does not matter, as
// the heights are only summed.
WordFlowPageMetrics measurePageFlow(const PageAnalysis& page)
{
    std::vector<const Paragraph*> paragraphs;
    paragraphs.reserve(page.paragraphs.size());
    for (const Paragraph& paragraph : page.paragraphs) {
        paragraphs.push_back(&paragraph);
    }
    std::vector<const RecognizedTable*> tables;
    tables.reserve(page.tables.size());
    for (const RecognizedTable& table : page.tables) {
        tables.push_back(&table);
    }
    return measureFlow(FlowFrame{&page, page.marginsPx}, paragraphs, tables);
}

WordFlowValidation validateWordFlow(const DocumentAnalysis& document)
{
    WordFlowValidation validation;
    validation.pageCount = static_cast<int>(document.pages.size());
    for (const PageAnalysis& page : document.pages) {
        WordFlowPageMetrics m;
        // Tested first, because a positioned page can carry word sections too and would otherwise
        // be measured as stacked columns.
        if (page.positionedLayout) {
            m = measurePositionedPage(page);
        } else if (!page.wordSections.empty()) {
            m = measureSectionedPage(page);
        } else {
            m = measurePageFlow(page);
        }

        // Each row holds a reference to its counter, so the loop below updates the validation
        // directly. A page raises a counter by at most 1, however many paragraphs caused the risk.
        const struct {
            bool risk;
            int& counter;
            const char* message;
        } checks[] = {
            {m.overflowRisk, validation.overflowRiskPageCount, "flow content exceeds source page capacity"},
            {m.smallBodyFontRisk, validation.smallBodyFontPageCount,
             "body font is below commercial readability threshold"},
            {m.fontConvergenceRisk, validation.fontConvergenceRiskPageCount,
             "body font sizes are not converged on the page"},
            {m.lineSpacingRisk, validation.lineSpacingRiskPageCount,
             "body line spacing is outside stable Word flow range"},
            {m.sourceLineWrapRisk, validation.sourceLineWrapRiskPageCount,
             "preserved source lines would wrap inside Word paragraphs"},
        };
        for (const auto& check : checks) {
            if (check.risk) {
                ++check.counter;
                appendUniqueMessage(validation.failures, check.message);
            }
        }

        validation.maxCapacityRatio = std::max(validation.maxCapacityRatio, m.capacityRatio);
        validation.maxBodyFontSpreadPt = std::max(validation.maxBodyFontSpreadPt, m.bodyFontSpreadPt);
        validation.maxParagraphSpaceAfterMultiple =
            std::max(validation.maxParagraphSpaceAfterMultiple, m.maxParagraphSpaceAfterMultiple);
        validation.maxSourceLineWrapRatio = std::max(validation.maxSourceLineWrapRatio, m.maxSourceLineWrapRatio);
        // A plain minimum would stick at 0 as soon as one page had no body text.
        lowerPositive(validation.minBodyFontPt, m.minBodyFontPt);
        validation.pages.push_back(m);
    }
    return validation;
}

} // namespace doc::convert
