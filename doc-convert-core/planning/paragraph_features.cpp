/*
 * Works in two phases. measureParagraphFeatures looks at one paragraph alone: line heights, ink
 * and width evidence, line steps, alignment and indents. Once the page's typical line height and
 * body font are known, inferParagraphFontSizes and then inferLineSpacing go over all paragraphs
 * and turn that evidence into sizes and pitches. The order matters: the spacing pass reads the
 * inferred font size and falls back to the body font when it is still 0.
 */
#include "doc-convert-core/planning/paragraph_features.h"

#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/planning/paragraph_reconstruction.h"
#include "doc-convert-core/planning/role_groups.h"
#include "doc-convert-core/planning/typography_profile.h"
#include "doc-convert-core/typography/typography_estimators.h"

#include <algorithm>
#include <cmath>

namespace doc::convert {

namespace {

// A confidence of 0.45 marks a default, not a finding: no pattern matched, or the paragraph has no
// box to judge.
struct AlignmentHint {
    int32_t alignment = AlignLeft;
    double confidence = 0.45;
};

// Where a paragraph's lines start: the first line, the median of the
// others, and the leftmost of all.
struct LineStarts {
    double first = 0.0;
    double continuation = 0.0;
    double leftmost = 0.0;
};

// The list must not be empty, since the first line is read unchecked, and it must be in reading
// order for that line to be the opening one.
LineStarts lineStarts(const std::vector<OcrLine>& lines)
{
    LineStarts starts;
    starts.first = lines.front().x;
    starts.continuation = continuationLineLeft(lines, starts.first);
    bool found = false;
    for (const OcrLine& line : lines) {
        if (hasSize(lineBox(line)) && (!found || line.x < starts.leftmost)) {
            starts.leftmost = line.x;
            found = true;
        }
    }
    // No line has size, so the smaller of the other two starts stands in.
    if (!found) {
        starts.leftmost = std::min(starts.continuation, starts.first);
    }
    return starts;
}

// Measured against the page and not the column, so a title inside one column of two fails this
// test and goes on to the later ones.
bool isCenteredTitle(const Paragraph& paragraph, const Box& textBox, double pageWidth)
{
    return hasRole(paragraph.role, TextRole::title) &&
           std::abs(textBox.x + textBox.width / 2.0 - pageWidth / 2.0) <= 0.16 * pageWidth;
}

// A cascade in which the first match wins, so the order of the tests is part of the result: moving
// one changes which paragraphs reach the rest.
AlignmentHint alignmentHint(const Paragraph& paragraph, const std::vector<OcrLine>& lines, const Box& u, double h,
                            const Box& flowBox, double pageWidth)
{
    if (isFooterOrPageNumberRole(paragraph.role)) {
        // A footer stored as left reads as right; a stored centre, right or justified alignment is
        // kept.
        return {paragraph.alignment == AlignLeft ? static_cast<int32_t>(AlignRight) : paragraph.alignment, 0.8};
    }
    if (!hasSize(u)) {
        return {paragraph.alignment, 0.45};
    }
    if (isCenteredTitle(paragraph, u, pageWidth)) {
        return {AlignCenter, 0.9};
    }
    const bool flowKnown = hasSize(flowBox);
    // Without a flow box the edges are those of the page, 0 and its width.
    const double left = flowKnown ? flowBox.x : 0.0;
    const double right = flowKnown ? boxRight(flowBox) : pageWidth;
    const double referenceWidth = std::max(right - left, 1.0);

    // Runs before the centring tests, which some full paragraphs would also pass: in a frame 1000
    // wide, text that starts 80 px in and is 840 wide has even gaps, but the last clause below
    // reads it as left.
    if (isBodyTextRole(paragraph.role) && lines.size() >= 2 && hasSize(lineBox(lines.front()))) {
        const double lead = std::max(h, 1.0);
        const double wRef = flowKnown ? std::max(flowBox.width, 1.0) : std::max(u.width, 1.0);
        const LineStarts starts = lineStarts(lines);
        const double tolerance = std::max(0.025 * wRef, 0.85 * lead);
        // Any one of four signs will do: the continuation lines start at the edge; the leftmost
        // line does; the first line is indented and the rest start near the edge (within 96 px for
        // a frame of 800 and lines of 20); or the text starts in the first 18 % of the frame and
        // fills at least 82 % of it.
        const bool flushLeft =
            std::abs(starts.continuation - left) <= tolerance || std::abs(starts.leftmost - left) <= tolerance ||
            (starts.first - starts.continuation > std::max(0.28 * lead, 3.0) &&
             starts.continuation - left <= std::max(0.12 * wRef, 2.0 * lead)) ||
            (starts.leftmost - left <= 0.18 * wRef && u.width >= 0.82 * wRef);
        if (flushLeft) {
            return {AlignLeft, 0.78};
        }
    }

    // Headings need only their centre within 12 % of the frame width of the middle, 96 px in a
    // frame of 800; their width is not looked at.
    const double centreOffset = std::abs(u.x + u.width / 2.0 - (left + right) / 2.0);
    if (isHeadingRole(paragraph.role) && centreOffset <= 0.12 * referenceWidth) {
        return {AlignCenter, 0.82};
    }
    // Other text must be nearer the middle, no wider than 85 % of the frame, and have similar gaps
    // at both sides. In a frame of 800, text 400 wide passes when its gaps differ by at most 28
    // px.
    if (centreOffset <= 0.06 * referenceWidth && u.width <= 0.85 * referenceWidth) {
        const double leftGap = std::max(0.0, u.x - left);
        const double rightGap = std::max(0.0, right - boxRight(u));
        if (referenceWidth <= 1.0 || (leftGap <= 1.0 && rightGap <= 1.0) ||
            std::abs(leftGap - rightGap) <= std::max(0.04 * u.width, 0.035 * referenceWidth)) {
            return {AlignCenter, 0.72};
        }
    }
    // Right-aligned when the distance to the right edge is under 45 % of that to the left: 100 px
    // on the left needs less than 45 on the right.
    if (0.45 * std::abs(u.x - left) > std::abs(boxRight(u) - right)) {
        return {AlignRight, 0.7};
    }
    return {AlignLeft, 0.45};
}

void measureIndents(ParagraphFeatures& features, const Paragraph& paragraph, const std::vector<OcrLine>& lines,
                    double h, const Box& flowBox)
{
    // Without a sized first line there is no start to compare, and the indents and line starts
    // stay 0.
    if (lines.empty() || !hasSize(lineBox(lines.front()))) {
        return;
    }
    const double origin = hasSize(flowBox) ? flowBox.x : 0.0;
    const LineStarts starts = lineStarts(lines);
    double base = starts.leftmost;
    // Starts that differ by less than this are taken as noise: 5.6 px for 20 px lines, and at
    // least 3 px for small ones.
    const double threshold = std::max(0.28 * std::max(h, 1.0), 3.0);
    double firstIndent = 0.0;
    double hanging = 0.0;
    if (starts.first - starts.continuation > threshold) {
        // The left indent is that of the continuation lines, with the first-line indent on top. A
        // frame at 80, a first line at 140 and others at 100 give a left indent of 20 and a
        // first-line indent of 40.
        firstIndent = starts.first - starts.continuation;
        base = starts.continuation;
    } else if (starts.continuation - starts.first > threshold) {
        // The first line starts left of the rest. With the frame at 80, a first line at 100 and
        // others at 130, the left indent is 50 and the first line hangs back by 30.
        hanging = starts.continuation - starts.first;
        base = starts.continuation;
    }
    features.firstLineLeftPx = starts.first;
    features.continuationLineLeftPx = starts.continuation;
    // Headings record where their lines start but get no indents.
    if (isHeadingRole(paragraph.role)) {
        return;
    }
    // Text that starts left of the frame gets 0, not a negative indent.
    features.inferredLeftIndentPx = std::max(0.0, base - origin);
    features.inferredFirstLineIndentPx = firstIndent;
    features.inferredHangingIndentPx = hanging;
}

// Font sizes move in half points: 10.3 becomes 10.5 and 10.2 becomes 10.
double roundToHalf(double value)
{
    return std::round(2.0 * value) / 2.0;
}

// Bounds of a paragraph's size as a multiple of the body size; the defaults serve roles without a
// case of their own.
struct RatioLimits {
    double low = 0.88;
    double high = 1.16;
};

RatioLimits ratioLimits(int role)
{
    switch (static_cast<TextRole>(role)) {
    case TextRole::title:
        return {1.35, 2.35};
    case TextRole::section_heading:
        return {1.05, 1.65};
    case TextRole::header:
        return {0.8, 1.15};
    case TextRole::footer:
    case TextRole::page_number:
        return {0.6, 0.95};
    case TextRole::caption:
        return {0.75, 1.0};
    default:
        return {};
    }
}

// Font-size multiple from which inferLineSpacing starts a non-body paragraph's pitch; a measured
// step of enough confidence replaces it.
double pitchFactor(int role)
{
    if (isBodyTextRole(role)) {
        return 1.28;
    }
    switch (static_cast<TextRole>(role)) {
    case TextRole::title:
        return 1.18;
    case TextRole::section_heading:
        return 1.25;
    case TextRole::header:
    case TextRole::caption:
        return 1.16;
    case TextRole::footer:
    case TextRole::page_number:
        return 1.12;
    default:
        return 1.22;
    }
}

// Null when the index lies past the page's paragraphs; the font pass skips such an entry, and the
// spacing pass handles it as role 0 without lines.
const Paragraph* paragraphOf(const PageAnalysis& page, const ParagraphFeatures& features)
{
    return features.paragraphIndex < page.paragraphs.size() ? &page.paragraphs[features.paragraphIndex] : nullptr;
}

double inferredFontSize(const Paragraph& paragraph, const ParagraphFeatures& f, double body, double typicalLine,
                        double dpiX, double dpiY)
{
    const int role = paragraph.role;
    const double h = f.medianLineHeightPx;
    // With either height unknown the ratio is 1, which leaves the body size to the role limits.
    const double ratio = h > 0.0 && typicalLine > 0.0 ? h / typicalLine : 1.0;
    const RatioLimits limits = ratioLimits(role);
    // The exponent below 1 damps the ratio, since measured heights exaggerate differences less
    // than they are trusted here: 1.5 becomes about 1.41. A section heading over a 10 pt body is
    // then 14.1; blended with a height size of 15 it comes to 14.36 and rounds to 14.5.
    const double scaled = std::clamp(std::pow(ratio, 0.85), limits.low, limits.high) * body;
    const double heightSize = fontPointsFromLineHeight(h, dpiY);
    const double blended = heightSize > 0.0 ? 0.72 * scaled + 0.28 * heightSize : scaled;

    double size = body;
    bool widthCapped = false;
    if (isBodyTextRole(role)) {
        // A body paragraph ignores its own line height and takes the page's size, so body text
        // does not change size from paragraph to paragraph.
        size = std::clamp(roundToHalf(body), 8.0, 16.0);
    } else {
        switch (static_cast<TextRole>(role)) {
        case TextRole::title:
            // The cap of 26 is applied before the two minimums. They cannot pass it, since the
            // caller holds the body at 16 or less and 1.35 x 16 is 21.6.
            size = roundToHalf(std::max({std::min(blended, 26.0), 14.0, 1.35 * body}));
            widthCapped = true;
            break;
        case TextRole::section_heading:
            size = roundToHalf(std::max({std::min(blended, 18.0), 10.5, 1.05 * body}));
            widthCapped = true;
            break;
        case TextRole::header:
            size = roundToHalf(std::clamp(blended, 7.0, 12.0));
            widthCapped = true;
            break;
        case TextRole::caption:
            size = roundToHalf(std::clamp(blended, 6.0, 10.5));
            widthCapped = true;
            break;
        case TextRole::footer:
        case TextRole::page_number:
            // Footers and page numbers take no width limit afterwards, unlike the other display
            // roles.
            size = roundToHalf(std::clamp(blended, 5.0, 9.0));
            break;
        default:
            break;
        }
    }
    if (widthCapped) {
        // Display lines are rarely wider than their text at the chosen size.
        const double widthSize = medianWidthFontPt(paragraph, dpiX);
        if (widthSize > 0.0 && size > widthSize) {
            // Rounded down, because the nearest half could exceed the limit: 12.4 gives 12, not
            // 12.5. Coming last, this can take a title below its minimum of 14. A width size of 0
            // means no evidence and leaves the size alone.
            size = std::floor(2.0 * widthSize) / 2.0;
        }
    }
    return size;
}

} // namespace

double medianParagraphLineHeight(const Paragraph& paragraph)
{
    std::vector<double> heights;
    // A label down a column is a line of its characters' height.
    for (const OcrLine& line : paragraph.lines) {
        const double height = readingAnchor(line).height;
        if (height > 0.0) {
            heights.push_back(height);
        }
    }
    const Box textBox = paragraphTextBox(paragraph);
    // The result is above 0 in each case, even for a paragraph without lines or a box, so later
    // ratios can use it.
    return medianOf(std::move(heights), textBox.height > 0.0 ? textBox.height : 1.0);
}

// The median keeps one odd line from moving the result: starts of 100, 100 and 240 give 100. A
// single line returns its own start, so no indent is read from it.
double continuationLineLeft(const std::vector<OcrLine>& linesInReadingOrder, double firstLeft)
{
    if (linesInReadingOrder.size() < 2) {
        return firstLeft;
    }
    std::vector<double> lefts;
    for (std::size_t i = 1; i < linesInReadingOrder.size(); ++i) {
        if (hasSize(lineBox(linesInReadingOrder[i]))) {
            lefts.push_back(linesInReadingOrder[i].x);
        }
    }
    return medianOf(std::move(lefts), firstLeft);
}

// The index must be valid, as it is not checked. Gaps, inferred font size and inferred spacing are
// left at 0 here, because they depend on the whole page.
ParagraphFeatures measureParagraphFeatures(const PageAnalysis& page, std::size_t index, const InkMask* mask,
                                           const Box& flowBox)
{
    const Paragraph& paragraph = page.paragraphs[index];
    ParagraphFeatures f;
    f.paragraphIndex = index;
    f.textBox = paragraphTextBox(paragraph);
    const double h = medianParagraphLineHeight(paragraph);
    f.medianLineHeightPx = h;

    const ParagraphInkEvidence ink = measureParagraphInkEvidence(page, paragraph, mask);
    f.medianInkHeightPx = ink.medianInkHeightPx;
    f.rawFontEvidencePt = ink.rawFontEvidencePt;
    f.fontEvidenceConfidence = ink.fontEvidenceConfidence;

    // One ordered copy serves the steps, the alignment and the indents, which all take its first
    // entry as the opening line.
    const std::vector<OcrLine> lines = linesInReadingOrder(paragraph);
    f.sourceLineSpacingPx = 1.18 * h;
    if (lines.size() >= 2) {
        std::vector<double> steps;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const double step = lines[i].y - lines[i - 1].y;
            // Takes in every downward step, unlike measureLineSteps, which drops far ones. For 20
            // px lines, steps of 30 and 60 give 60 here (the upper median) and 30 there.
            if (step > 0.0) {
                steps.push_back(step);
            }
        }
        f.sourceLineSpacingPx = medianOf(std::move(steps), 1.18 * h);
    }
    if (!lines.empty() && f.textBox.height > 0.0) {
        // Shares the whole box among the lines, spaces between them included: four lines in 100 px
        // give 25 each.
        f.sourceWordLineBoxPx = f.textBox.height / static_cast<double>(lines.size());
    }
    f.sourceHeightFontPt = fontPointsFromLineHeight(h, page.dpiY);

    const WidthFontEvidence width = collectWidthFontEvidence(paragraph, page.dpiX);
    f.sourceWidthEvidenceCount = width.evidenceCount;
    f.sourceWidthFontPt = width.medianFontPt;
    f.sourceMinWidthFontPt = width.minFontPt;
    f.sourceMaxWidthFontPt = width.maxFontPt;
    f.longestSourceLineWidthPx = width.longestLineWidthPx;

    if (h > 0.0 && lines.size() >= 2) {
        const LineStepStatistics steps = measureLineSteps(lines, h);
        f.medianLineTopStepPx = steps.medianStepPx;
        f.lineSpacingEvidenceCount = steps.count;
        f.lineSpacingEvidenceConfidence = steps.confidence;
    }

    const AlignmentHint hint =
        alignmentHint(paragraph, lines, f.textBox, h, flowBox, static_cast<double>(std::max(1, page.width)));
    f.alignmentHint = hint.alignment;
    f.alignmentConfidence = hint.confidence;
    measureIndents(f, paragraph, lines, h, flowBox);
    return f;
}

// Needs the typical line height and body font already stored in the features; it writes only
// inferredFontSizePt.
void inferParagraphFontSizes(const PageAnalysis& page, PageLayoutFeatures& features)
{
    const double body = std::clamp(features.mainBodyFontPt > 0.0 ? features.mainBodyFontPt : 10.5, 8.0, 16.0);
    double typicalLine = features.typicalLineHeightPx;
    // Written as a negation so that NaN also takes the estimate. A 10.5 pt body at 150 dpi gives
    // 10.5 / 0.78 x 150 / 72, about 28 px.
    if (!(typicalLine > 0.0)) {
        typicalLine = page.dpiY * (body / 0.78) / 72.0;
    }
    for (ParagraphFeatures& f : features.paragraphs) {
        if (const Paragraph* paragraph = paragraphOf(page, f)) {
            f.inferredFontSizePt = inferredFontSize(*paragraph, f, body, typicalLine, page.dpiX, page.dpiY);
        }
    }
}

// Goes over the paragraphs twice: first to settle the page's body pitch from those with usable
// steps, then to give each paragraph its own pitch, for which the body pitch is the second choice.
void inferLineSpacing(const PageAnalysis& page, PageLayoutFeatures& features)
{
    const double typicalLine = features.typicalLineHeightPx;
    const bool typicalKnown = typicalLine > 0.0;
    const double bodyPx = (features.mainBodyFontPt > 0.0 ? features.mainBodyFontPt : 10.5) * page.dpiY / 72.0;

    std::vector<double> steps;
    std::vector<double> confidences;
    for (const ParagraphFeatures& f : features.paragraphs) {
        const Paragraph* paragraph = paragraphOf(page, f);
        // Single lines have no steps, and below 0.3 the steps are too uneven to help set the
        // page's pitch.
        if (paragraph == nullptr || !isBodyTextRole(paragraph->role) || paragraph->lines.size() < 2 ||
            !(f.medianLineTopStepPx > 0.0) || f.lineSpacingEvidenceConfidence < 0.3) {
            continue;
        }
        // Paragraphs with more measured steps weigh more, up to six votes.
        for (int32_t i = 0; i < std::min<int32_t>(f.lineSpacingEvidenceCount, 6); ++i) {
            steps.push_back(f.medianLineTopStepPx);
        }
        // Once per paragraph, not per vote, so a long paragraph weighs on the pitch but not on its
        // confidence.
        confidences.push_back(f.lineSpacingEvidenceConfidence);
    }
    // Used when no paragraph voted: a typical line of 20 px and a body font of 16 px give the
    // larger of 23.6 and 24.
    const double fallback = std::max({1.0, typicalKnown ? 1.18 * typicalLine : 0.0, 1.5 * bodyPx});
    const double median = medianOf(std::move(steps), fallback);
    // Holds the median in a plausible range. With the same 20 and 16 px the range is 19 to 34.88,
    // so a median of 40 is cut to 34.88.
    const double lower = std::max(typicalKnown ? 0.95 * typicalLine : 1.12 * bodyPx, 1.12 * bodyPx);
    const double upper = std::max({lower + 1.0, 2.18 * bodyPx, typicalKnown ? 1.6 * typicalLine : 2.18 * bodyPx});
    features.bodyLineSpacingPx = std::max(std::min(median, upper), lower);
    features.bodyLineSpacingMultiple = bodyPx > 0.0 ? features.bodyLineSpacingPx / bodyPx : 0.0;
    features.bodyLineSpacingConfidence = confidences.empty() ? 0.2 : medianOf(std::move(confidences), 0.65);

    for (ParagraphFeatures& f : features.paragraphs) {
        const Paragraph* paragraph = paragraphOf(page, f);
        const int role = paragraph != nullptr ? paragraph->role : 0;
        const std::size_t lineCount = paragraph != nullptr ? paragraph->lines.size() : 0;
        const double h = f.medianLineHeightPx;
        const double step = f.medianLineTopStepPx;
        const double confidence = f.lineSpacingEvidenceConfidence;
        // One step reaches only 0.4375, so at least two steps are needed; two equal ones give
        // 0.625.
        const bool strong = step > 0.0 && confidence >= 0.55;
        const double fontPt = f.inferredFontSizePt > 0.0    ? f.inferredFontSizePt
                              : features.mainBodyFontPt > 0.0 ? features.mainBodyFontPt
                                                              : 10.5;
        const double fontPx = fontPt * page.dpiY / 72.0;
        const double fontPx10 = (f.inferredFontSizePt > 0.0 ? f.inferredFontSizePt : 10.5) * page.dpiY / 72.0;

        // The start for non-body text, kept at 5 % above the line height or more. The body branch
        // below replaces it.
        double pitch = std::max({1.0, fontPx10 * pitchFactor(role), 1.05 * h});
        if (isBodyTextRole(role)) {
            // The paragraph's own steps come first, then the page's body pitch, and last a guess
            // from font and line height.
            double estimate = 0.0;
            if (lineCount >= 2 && strong) {
                estimate = step;
            } else if (lineCount >= 2 && features.bodyLineSpacingPx > 0.0) {
                estimate = features.bodyLineSpacingPx;
            } else {
                // Comes to between 1.22 and 1.38 font heights: for a 20 px font, lines of 20 px
                // give 24.4 and lines of 30 px stop at 27.6.
                estimate = std::max(1.1 * fontPx, std::min(1.38 * fontPx, std::max(1.22 * fontPx, 1.18 * h)));
            }
            const double lo = std::max(h > 0.0 ? 0.95 * h : 1.12 * fontPx, 1.12 * fontPx);
            const double up = std::max({lo + 1.0, 2.18 * fontPx, h > 0.0 ? 1.6 * h : 2.18 * fontPx});
            estimate = std::max(std::min(estimate, up), lo);
            // Repeats the cap because the lower bound may have lifted a single tall line: a 20 px
            // font with a 40 px line is raised to 38 and comes back to 27.6.
            if (lineCount <= 1) {
                estimate = std::min(1.38 * fontPx, estimate);
            }
            pitch = estimate;
        } else if (step > 0.0 && confidence >= 0.5) {
            // Headings and other non-body text follow their measured steps from 0.5 on.
            pitch = step;
        }

        const bool title = hasRole(role, TextRole::title);
        double lo = 0.0;
        double up = 0.0;
        if (isBodyTextRole(role) && lineCount < 2) {
            lo = 1.05 * fontPx;
            up = strong ? std::max({lo + 1.0, 2.25 * fontPx, 1.12 * step}) : std::max(2.2 * fontPx, lo + 1.0);
        } else if (strong) {
            // A strong step outranks the line height, which has no say in this range. For text
            // other than titles the upper end includes 1.12 steps, so the range does not cut the
            // measured step itself.
            lo = 1.05 * fontPx;
            up = title ? std::max(1.7 * fontPx, lo + 1.0) : std::max({lo + 1.0, 2.25 * fontPx, 1.12 * step});
        } else {
            // Without a strong step the pitch may not fall below 92 % of the line height. In each
            // branch the added 1 px keeps the upper end above the lower.
            lo = std::max(0.92 * h, 1.05 * fontPx);
            up = title ? std::max(1.7 * fontPx, lo + 1.0) : std::max(2.2 * fontPx, lo + 1.0);
        }
        // A title with a 40 px font, 50 px lines and no steps starts at 52.5; its range is 46 to
        // 68, so it stays, a multiple of 1.3125.
        f.inferredLineSpacingPx = std::max(std::min(pitch, up), lo);
        f.inferredLineSpacingMultiple = fontPx > 0.0 ? f.inferredLineSpacingPx / fontPx : 0.0;
    }
}

} // namespace doc::convert
