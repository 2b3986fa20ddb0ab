/*
 * Decides how one paragraph is set: its alignment, font size and line pitch, from its place on the
 * page, its role and its measured features. Alignment only reads its input and returns a value,
 * while sizing edits the paragraph in place. Sizing runs in a fixed order: take the measured size,
 * cap it by role, then lower body text to what the line widths allow. The pitch comes last because
 * it is computed from the size those steps leave behind. The width steps compare against
 * effectiveFontSize, so the largest usable run decides.
 */
#include "doc-convert-core/planning/paragraph_typography.h"

#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/planning/paragraph_features.h"
#include "doc-convert-core/planning/role_groups.h"
#include "doc-convert-core/planning/typography_profile.h"
#include "doc-convert-core/typography/typography_estimators.h"

#include <algorithm>
#include <cmath>

namespace doc::convert {

namespace {

// Planned sizes never fall below this when evidence lowers them.
constexpr double kMinimumReducedFontPt = 8.8;

// Limits in points: factor times the body size, held between minimum and maximum. With a body of
// 10.5 pt a title may reach 22.05 pt and a caption 9.975 pt; with a body of 6 pt the title cap is
// its minimum of 15 pt, not 12.6.
struct SizeCap {
    double factor = 1.05;
    double minimum = 8.0;
    double maximum = 17.0;
};

SizeCap roleSizeCap(int role)
{
    switch (static_cast<TextRole>(role)) {
    case TextRole::title:
        return {2.1, 15.0, 32.0};
    case TextRole::section_heading:
        return {1.45, 11.0, 24.0};
    case TextRole::header:
        return {1.05, 7.0, 15.0};
    case TextRole::footer:
    case TextRole::page_number:
        return {0.85, 6.0, 9.0};
    case TextRole::caption:
        return {0.95, 6.0, 12.0};
    default:
        return {};
    }
}

// Bounds for the line pitch as multiples of the font size, both taken in pixels.
struct PitchRange {
    double lowest = 1.08;
    double highest = 1.65;
};

PitchRange rolePitchRange(int role, bool multiLine)
{
    // Negative roles share the body range. Two lines or more may be set looser, up to 2.18 times
    // the size instead of 1.55.
    if (isBodyTextRole(role) || role < 0) {
        return multiLine ? PitchRange{1.12, 2.18} : PitchRange{1.1, 1.55};
    }
    switch (static_cast<TextRole>(role)) {
    case TextRole::title:
        return {1.08, 1.7};
    case TextRole::section_heading:
        return {1.1, 1.85};
    case TextRole::header:
        return {1.05, 1.45};
    case TextRole::footer:
    case TextRole::page_number:
        return {1.02, 1.35};
    case TextRole::caption:
        return {1.06, 1.45};
    default:
        return {};
    }
}

// Flattens the paragraph to one size, so differences between runs are lost; capFontSize, in
// contrast, leaves runs below the cap as they are.
void setFontSize(Paragraph& paragraph, double size)
{
    paragraph.style.fontSizePt = size;
    for (OcrLine& line : paragraph.lines) {
        for (OcrWord& word : line.words) {
            word.style.fontSizePt = size;
        }
    }
}

// Lowers the paragraph to what evidence says, but never below 8.8 pt.
void reduceFontSize(Paragraph& paragraph, double evidence, double current)
{
    const double size = std::max(std::min(evidence, current), kMinimumReducedFontPt);
    if (std::isfinite(size) && size > 0.0) {
        setFontSize(paragraph, size);
    }
}

void capFontSize(Paragraph& paragraph, double cap)
{
    const auto capped = [cap](double& size) {
        // An unusable size, such as 0, stays untouched and so still reads as missing afterwards.
        if (isUsableFontSize(size) && size > cap) {
            size = cap;
        }
    };
    capped(paragraph.style.fontSizePt);
    for (OcrLine& line : paragraph.lines) {
        for (OcrWord& word : line.words) {
            capped(word.style.fontSizePt);
        }
    }
}

void applyWidthEvidence(Paragraph& paragraph, const ParagraphFeatures& features)
{
    // A paragraph of several lines with just one measured line is left alone, and so is one
    // without lines. The line count is tested first, which keeps front() from being reached on an
    // empty list.
    if (features.sourceWidthEvidenceCount == 1 || paragraph.lines.size() <= 1) {
        // One measured line says little unless it carries enough text.
        if (paragraph.lines.size() != 1 || measureTextWidthUnits(ocrLineText(paragraph.lines.front())) < 18.0) {
            return;
        }
    }
    // Allows 12 % above the measured size, then rounds down to a half point: 10 pt gives 11.2 and
    // so 11 pt.
    const double target = std::floor(features.sourceWidthFontPt * 1.12 * 2.0) / 2.0;
    if (target <= 0.0) {
        return;
    }
    const double current = effectiveFontSize(paragraph);
    if (current > target + 0.01) {
        reduceFontSize(paragraph, target, current);
    }
}

// Preserved lines must fit the available width at the planned size.
void fitLinesToWidth(Paragraph& paragraph, double availableWidthPx, double dpiX)
{
    // Indents that use up the whole width leave 1 px rather than a zero or negative width.
    const double base = std::max(1.0, availableWidthPx - paragraph.leftIndentPx - paragraph.rightIndentPx);
    double fit = 0.0;
    for (std::size_t i = 0; i < paragraph.lines.size(); ++i) {
        // Entry 0 is treated as the first line of the text, so the stored line order matters;
        // nothing sorts it here.
        const double width = i == 0 ? std::max(1.0, base - paragraph.firstLineIndentPx + paragraph.hangingIndentPx)
                                    : std::max(1.0, base - paragraph.hangingIndentPx);
        const double size = fontSizeFromTextWidth(ocrLineText(paragraph.lines[i]), width, dpiX);
        // One size must suit every line, so the smallest estimate wins; a line that yields none is
        // skipped.
        if (size > 0.0) {
            fit = fit <= 0.0 ? size : std::min(size, fit);
        }
    }
    if (!(fit > 0.0)) {
        return;
    }
    // Rounding down keeps the tightest line inside its width: 10.8 becomes 10.5, where the nearest
    // half point, 11, would be too wide.
    const double rounded = std::floor(2.0 * fit) / 2.0;
    const double current = effectiveFontSize(paragraph);
    if (rounded > 0.0 && rounded + 0.01 < current) {
        reduceFontSize(paragraph, rounded, current);
    }
}

} // namespace

int32_t inferParagraphAlignment(const PageAnalysis& page, const Paragraph& paragraph)
{
    const Box tb = paragraphTextBox(paragraph);
    if (!hasSize(tb)) {
        return paragraph.alignment;
    }
    const double pageWidth = std::max(1, page.width);
    const double x = tb.x;
    const double w = tb.width;
    const int role = paragraph.role;
    const bool title = hasRole(role, TextRole::title);
    // Titles are judged against the whole page, not the content box: on a page 1000 px wide, a
    // centre between 340 and 660 counts.
    if (title && std::abs(x + 0.5 * w - 0.5 * pageWidth) <= 0.16 * pageWidth) {
        return AlignCenter;
    }

    const bool contentKnown = hasSize(page.contentBoxPx);
    const double left = contentKnown ? page.contentBoxPx.x : page.marginsPx.leftPx;
    const double right = contentKnown ? boxRight(page.contentBoxPx) : pageWidth - page.marginsPx.rightPx;
    const double centreOffset = std::abs(x + 0.5 * w - (left + right) / 2.0);
    const double contentWidth = std::max(1.0, right - left);
    const double leftGap = std::abs(x - left);
    const double rightGap = std::abs(x + w - right);

    if (isFooterOrPageNumberRole(role)) {
        if (centreOffset <= 0.08 * contentWidth) {
            return AlignCenter;
        }
        // The right gap must be clearly the smaller one. With gaps of 500 left and 250 right, 300
        // beats 250 and the footer goes right; the stricter 0.45 at the end of this method gives
        // 225, which would stay left.
        return 0.6 * leftGap > rightGap ? AlignRight : AlignLeft;
    }

    if (isBodyTextRole(role)) {
        // Sorts a copy, since the paragraph is const and front() has to be the top line for the
        // indent tests.
        std::vector<OcrLine> lines = paragraph.lines;
        sortLinesInReadingOrder(lines.begin(), lines.end());
        if (lines.size() >= 2 && hasSize(lineBox(lines.front()))) {
            const double reference = contentKnown ? page.contentBoxPx.x : 0.0;
            const double span = std::max(1.0, contentKnown ? page.contentBoxPx.width : w);
            const double lineHeight = std::max(1.0, medianParagraphLineHeight(paragraph));
            const double first = lines.front().x;
            double minX = first;
            for (const OcrLine& line : lines) {
                if (hasSize(lineBox(line))) {
                    minX = std::min(minX, line.x);
                }
            }
            const double continuation = continuationLineLeft(lines, first);
            const double tolerance = std::max(0.025 * span, 0.85 * lineHeight);
            // Signs of text held at the left edge settle the matter before the centring tests
            // below, which an evenly indented or wide block could also pass: lines starting at the
            // edge, a first line indented past its continuation, or a block filling most of the
            // span.
            if (std::abs(continuation - reference) <= tolerance || std::abs(minX - reference) <= tolerance ||
                (first - continuation > std::max(0.28 * lineHeight, 3.0) &&
                 continuation - reference <= std::max(0.12 * span, 2.0 * lineHeight)) ||
                (minX - reference <= 0.18 * span && w >= 0.82 * span)) {
                return AlignLeft;
            }
        }
    }

    if (isHeadingRole(role) && centreOffset <= 0.12 * contentWidth) {
        return AlignCenter;
    }
    // Wider text has small gaps on both sides whatever its alignment, so it is not read as
    // centred. Up to 85 %, 4 % of the box width is at most 3.4 % of the content width, so the 3.5
    // % limit decides in isCenteredBetween.
    if (centreOffset <= 0.06 * contentWidth && w <= 0.85 * contentWidth &&
        isCenteredBetween(x, w, left, right, contentWidth)) {
        return AlignCenter;
    }
    return 0.45 * leftGap > rightGap ? AlignRight : AlignLeft;
}

bool isCenteredBetween(double x, double width, double left, double right, double contentWidth)
{
    if (contentWidth <= 1.0) {
        return true;
    }
    // A box reaching past an edge counts as having no gap there. For a width of 400 in a content
    // width of 600 the gaps may differ by 21 px, so 110 and 90 pass.
    const double a = std::max(0.0, x - left);
    const double b = std::max(0.0, right - (x + width));
    if (a <= 1.0 && b <= 1.0) {
        return true;
    }
    return std::abs(a - b) <= std::max(0.04 * width, 0.035 * contentWidth);
}

bool planParagraphTypography(Paragraph& paragraph, const ParagraphFeatures* features, double bodyFontPt,
                             double availableWidthPx, double dpiX, double dpiY)
{
    const int role = paragraph.role;
    if (features != nullptr && std::isfinite(features->inferredFontSizePt) && features->inferredFontSizePt > 0.0) {
        setFontSize(paragraph, features->inferredFontSizePt);
    }

    const SizeCap cap = roleSizeCap(role);
    capFontSize(paragraph, std::max(std::min(bodyFontPt * cap.factor, cap.maximum), cap.minimum));

    if (features != nullptr && isBodyTextRole(role) && features->sourceWidthEvidenceCount > 0 &&
        features->sourceWidthFontPt > 0.0) {
        applyWidthEvidence(paragraph, *features);
    }
    // Flowing lines can wrap again at any size, so only kept breaks and single lines have to fit.
    if (!paragraph.lines.empty() && isBodyTextRole(role) &&
        (paragraph.preserveLineBreaks || paragraph.lines.size() <= 1)) {
        fitLinesToWidth(paragraph, availableWidthPx, dpiX);
    }

    const bool multiLineBody = paragraph.lines.size() >= 2 && isBodyOrCaptionRole(role);
    const double size = effectiveFontSize(paragraph);
    const bool evidence = features != nullptr && features->medianLineTopStepPx > 0.0 &&
                          features->lineSpacingEvidenceCount > 0 && features->lineSpacingEvidenceConfidence >= 0.55;
    const PitchRange range = rolePitchRange(role, paragraph.lines.size() >= 2);
    // At 96 dpi, 10.5 pt is 14 px. A missing pitch then becomes 20.3 px for several body lines and
    // 17.08 px for a single one. A given pitch without firm evidence is clamped, for several body
    // lines to between 15.68 and 30.52 px, while a confident one passes unchanged.
    const double pointPx = size * dpiY / 72.0;
    if (paragraph.lineSpacingPx <= 0.0) {
        paragraph.lineSpacingPx = pointPx * (multiLineBody ? 1.45 : 1.22);
    } else if (!evidence) {
        paragraph.lineSpacingPx =
            std::max(std::min(paragraph.lineSpacingPx, range.highest * pointPx), range.lowest * pointPx);
    }
    return multiLineBody;
}

} // namespace doc::convert
