/*
 * Estimates the body font size of a page by collecting weighted votes and taking their median.
 * buildTypographyProfile gathers votes through collectParagraphFontEvidence, widening its sources
 * only while it has none, then picks ink votes alone or all votes together. The median is snapped
 * to a common size, and the distance moved lowers the confidence. Sizes already set in the
 * document serve as the last resort. The conversion helpers signal missing input differently, with
 * 10.5 for line heights and 0 for ink, and callers rely on that 0.
 */
#include "doc-convert-core/planning/typography_profile.h"

#include "doc-convert-core/layout/text_role.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/planning/role_groups.h"
#include "doc-convert-core/typography/typography_estimators.h"

#include <algorithm>
#include <cmath>

namespace doc::convert {

namespace {

// NaN fails both comparisons, so an undefined estimate counts as out of range.
bool within(double value, double low, double high)
{
    return value >= low && value <= high;
}

// Folds a missing mask and one that is not ready into null, so callers have a single case to test.
const InkMask* readyMask(const InkMask* mask)
{
    return mask != nullptr && mask->isReady() ? mask : nullptr;
}

// The size at which the running weight first reaches half the total.
double weightedMedianFontPt(const std::vector<FontEvidence>& evidence)
{
    // Votes without a positive, finite size and weight are dropped first, so they cannot upset the
    // sort or the total. For 9 pt at 0.35, 10.5 pt at 1.1 and 12 pt at 0.95 the total is 2.4; the
    // running weight passes 1.2 at the second entry, giving 10.5.
    std::vector<FontEvidence> kept;
    for (const FontEvidence& entry : evidence) {
        if (std::isfinite(entry.fontPt) && entry.fontPt > 0.0 && std::isfinite(entry.weight) && entry.weight > 0.0) {
            kept.push_back(entry);
        }
    }
    if (kept.empty()) {
        return 10.5;
    }
    std::sort(kept.begin(), kept.end(), [](const FontEvidence& a, const FontEvidence& b) { return a.fontPt < b.fontPt; });
    double total = 0.0;
    for (const FontEvidence& entry : kept) {
        total += entry.weight;
    }
    double running = 0.0;
    for (const FontEvidence& entry : kept) {
        running += entry.weight;
        if (running >= 0.5 * total) {
            return entry.fontPt;
        }
    }
    return kept.back().fontPt;
}

} // namespace

bool isUsableFontSize(double pt)
{
    return std::isfinite(pt) && pt >= 4.0 && pt <= 80.0;
}

double effectiveFontSize(const Paragraph& paragraph)
{
    // Runs can raise this but not lower it: a 9 pt paragraph with a 12 pt word gives 12, while an
    // unusable paragraph size with 9 pt words gives 10.5.
    double size = isUsableFontSize(paragraph.style.fontSizePt) ? paragraph.style.fontSizePt : 10.5;
    for (const OcrLine& line : paragraph.lines) {
        for (const OcrWord& word : line.words) {
            if (isUsableFontSize(word.style.fontSizePt)) {
                size = std::max(size, word.style.fontSizePt);
            }
        }
    }
    return size;
}

double fontPointsFromLineHeight(double heightPx, double dpi)
{
    if (!(dpi > 0.0) || !(heightPx > 0.0)) {
        return 10.5;
    }
    return heightPx / dpi * 72.0 * 0.78;
}

double fontPointsFromInkHeight(double inkHeightPx, double dpi)
{
    if (!(inkHeightPx > 0.0) || !(dpi > 0.0)) {
        // Returns 0 instead of a default size, so that callers can tell absent ink from a measured
        // size.
        return 0.0;
    }
    return inkHeightPx / dpi * 72.0 / 0.82;
}

double snapBodyFontSize(double pt)
{
    if (!std::isfinite(pt) || !(pt > 0.0)) {
        return 10.5;
    }
    const auto distance = [pt](double size) { return std::abs(pt - size); };
    const double nearest = distance(10.5) < distance(9.0) ? 10.5 : 9.0;
    const double dN = distance(nearest);
    const double d12 = distance(12.0);
    const double d14 = distance(14.0);
    // The penalty narrows the range that snaps to 15 to roughly 14.56 up to 15.44: 14.52 becomes
    // 14 although 15 is nearly as close, and 15.5 becomes 16.
    const double d15 = distance(15.0) + 0.12;
    const double d16 = distance(16.0);
    // Tested from the largest size down with strict comparisons, so a tie falls through to a
    // smaller size. Anything finite above 16 also ends here, 40 pt included.
    if (d16 < std::min({d15, d14, d12, dN})) {
        return 16.0;
    }
    if (d15 < std::min({d14, d12, dN})) {
        return 15.0;
    }
    if (d14 < std::min(d12, dN)) {
        return 14.0;
    }
    if (d12 < dN) {
        return 12.0;
    }
    return nearest;
}

ParagraphInkEvidence measureParagraphInkEvidence(const PageAnalysis& page, const Paragraph& paragraph,
                                                 const InkMask* mask)
{
    ParagraphInkEvidence evidence;
    std::vector<double> inkHeights;
    double confidenceSum = 0.0;
    if (const InkMask* ink = readyMask(mask)) {
        for (const OcrLine& line : paragraph.lines) {
            const InkHeightMeasure measure = ink->measureInkHeight(lineBox(line));
            if (measure.inkHeightPx > 0.0 && measure.confidence > 0.0) {
                inkHeights.push_back(measure.inkHeightPx);
                confidenceSum += measure.confidence;
            }
        }
    }
    evidence.medianInkHeightPx = medianOf(std::move(inkHeights), 0.0);
    if (!paragraph.lines.empty()) {
        // Divides by all lines, not just those with ink, so unmeasured lines pull the confidence
        // down: two of four lines at 0.8 give 0.4.
        const double mean = confidenceSum / static_cast<double>(paragraph.lines.size());
        evidence.fontEvidenceConfidence = mean > 0.0 ? std::min(1.0, mean) : 0.0;
    }

    std::vector<double> lineHeights;
    for (const OcrLine& line : paragraph.lines) {
        if (line.height > 0.0) {
            lineHeights.push_back(line.height);
        }
    }
    const double inkSize = fontPointsFromInkHeight(evidence.medianInkHeightPx, page.dpiY);
    // When no line has a height, the height of the whole paragraph box stands in.
    const double heightSize =
        fontPointsFromLineHeight(medianOf(std::move(lineHeights), paragraph.bbox.height), page.dpiY);
    evidence.rawFontEvidencePt = evidence.fontEvidenceConfidence > 0.0 && inkSize > 0.0 ? inkSize : heightSize;
    return evidence;
}

void collectParagraphFontEvidence(const PageAnalysis& page, const InkMask* mask, const Paragraph& paragraph,
                                  std::vector<FontEvidence>& inkEvidence, std::vector<FontEvidence>& fontEvidence,
                                  std::vector<double>& inkHeights)
{
    const double pageWidth = std::max(1, page.width);
    const InkMask* ink = readyMask(mask);
    for (const OcrLine& line : paragraph.lines) {
        if (!(line.height > 0.0)) {
            continue;
        }
        const double widthSize = estimateLineFontSizeFromWidth(line, page.dpiX);
        // Short lines are left out of the width votes: on a page 1000 px wide a line needs at
        // least 420 px.
        const bool widthUsable = within(widthSize, 6.0, 24.0) && line.width >= 0.42 * pageWidth;
        const double heightSize = fontPointsFromLineHeight(line.height, page.dpiY);

        if (ink != nullptr) {
            const InkHeightMeasure measure = ink->measureInkHeight(lineBox(line));
            double inkSize = fontPointsFromInkHeight(measure.inkHeightPx, page.dpiY);
            if (within(inkSize, 6.0, 24.0) && measure.confidence > 0.0) {
                // Bold or heavy glyphs overstate the size that the height
                // and the width agree on.
                if (widthUsable && within(heightSize, 6.0, 28.0) && std::isfinite(widthSize) && widthSize > 0.0) {
                    // Width and height agree when they differ by at most 1 pt or 14 % of the
                    // larger. With 10 from the width and 11 from the height, an ink size of 13 is
                    // cut to 11; if they disagree, the ink size stands.
                    const double larger = std::max(widthSize, heightSize);
                    if (std::abs(heightSize - widthSize) <= std::max(1.0, 0.14 * larger)) {
                        inkSize = std::min(inkSize, larger);
                    }
                }
                // Ink outweighs the other votes: at a confidence of 0.5 it counts 3.0, against 1.1
                // at most for a line height. The ink height is stored as measured, without the cut
                // made above.
                inkEvidence.push_back({inkSize, 2.4 * measure.confidence + 1.8});
                inkHeights.push_back(measure.inkHeightPx);
            }
        }

        if (within(heightSize, 6.0, 28.0)) {
            // Heights above 18 pt count less than half as much, so a few tall lines do not pull
            // the body size up.
            fontEvidence.push_back({heightSize, heightSize > 18.0 ? 0.45 : 1.1});
        }
        if (widthUsable) {
            // The weight depends on the line height. For a height size of 12, a width size of 11.8
            // agrees and gets 0.95, 8 is too small and gets 0.18, and 16 keeps the starting 0.35.
            double weight = 0.35;
            if (!(std::isfinite(widthSize) && widthSize > 0.0)) {
                weight = 0.0;
            } else if (std::isfinite(heightSize) && heightSize > 0.0 &&
                       std::abs(widthSize - heightSize) <= std::max(1.0, 0.14 * std::max(heightSize, widthSize))) {
                weight = 0.95;
            } else if (heightSize > 0.0 && widthSize < heightSize) {
                weight = 0.18;
            }
            fontEvidence.push_back({widthSize, weight});
        }
        for (const OcrWord& word : line.words) {
            // Each sized word votes, so a line of ten such words adds 3.5 in total, more than the
            // vote of its height.
            if (isUsableFontSize(word.style.fontSizePt)) {
                fontEvidence.push_back({word.style.fontSizePt, 0.35});
            }
        }
    }
    if (isUsableFontSize(paragraph.style.fontSizePt)) {
        fontEvidence.push_back({paragraph.style.fontSizePt, 0.3});
    }
}

void collectRunFontSizes(const std::vector<OcrLine>& lines, std::vector<double>& sizes)
{
    for (const OcrLine& line : lines) {
        for (const OcrWord& word : line.words) {
            if (isUsableFontSize(word.style.fontSizePt)) {
                sizes.push_back(word.style.fontSizePt);
            }
        }
    }
}

std::vector<double> declaredBodyFontSizes(const PageAnalysis& page)
{
    // Runs on lines without a height are still counted here, whereas collectParagraphFontEvidence
    // skips such lines entirely. Table cells are included whatever paragraphs the page has.
    std::vector<double> sizes;
    for (const Paragraph& paragraph : page.paragraphs) {
        if (!isBodyOrCaptionRole(paragraph.role)) {
            continue;
        }
        if (isUsableFontSize(paragraph.style.fontSizePt)) {
            sizes.push_back(paragraph.style.fontSizePt);
        }
        collectRunFontSizes(paragraph.lines, sizes);
    }
    for (const RecognizedTable& table : page.tables) {
        for (const TableCell& cell : table.cells) {
            if (isUsableFontSize(cell.style.fontSizePt)) {
                sizes.push_back(cell.style.fontSizePt);
            }
            collectRunFontSizes(cell.lines, sizes);
        }
    }
    return sizes;
}

TypographyProfile buildTypographyProfile(const PageAnalysis& page, const InkMask* mask)
{
    TypographyProfile profile;
    std::vector<FontEvidence> inkEvidence;
    std::vector<FontEvidence> fontEvidence;
    std::vector<double> inkHeights;
    const auto collect = [&](const Paragraph& paragraph) {
        collectParagraphFontEvidence(page, mask, paragraph, inkEvidence, fontEvidence, inkHeights);
    };
    // Reads the vectors by reference, so each call sees what has been collected so far and a wider
    // source is tried only if the earlier ones gave nothing.
    const auto noEvidence = [&] { return inkEvidence.empty() && fontEvidence.empty(); };

    for (const Paragraph& paragraph : page.paragraphs) {
        if (isBodyTextRole(paragraph.role)) {
            collect(paragraph);
        }
    }
    if (noEvidence()) {
        // A page that is one big table: its cells are the body text.
        for (const RecognizedTable& table : page.tables) {
            for (const TableCell& cell : table.cells) {
                Paragraph body;
                body.role = static_cast<int>(TextRole::body);
                body.bbox = cell.bbox;
                body.lines = cell.lines;
                body.style = cell.style;
                collect(body);
            }
        }
    }
    // Body paragraphs are visited again but gave no votes before, so anything new comes from
    // captions.
    if (noEvidence()) {
        for (const Paragraph& paragraph : page.paragraphs) {
            if (isBodyOrCaptionRole(paragraph.role)) {
                collect(paragraph);
            }
        }
    }

    profile.typicalInkHeightPx = medianOf(std::move(inkHeights), 0.0);
    const auto inkCount = static_cast<int32_t>(inkEvidence.size());
    profile.bodyInkEvidenceCount = inkCount;
    // Five ink votes give 5 / 12, about 0.42, and miss the 0.45 below; six give 0.5 and pass.
    const double inkShare = inkCount == 0 ? 0.0 : std::clamp(inkCount / 12.0, 0.2, 0.95);
    profile.bodyFontUsesInkEvidence = inkShare >= 0.45 && inkCount >= 3;

    std::vector<FontEvidence> chosen = inkEvidence;
    if (!profile.bodyFontUsesInkEvidence) {
        // With too little ink, its votes join the others and keep their higher weights.
        chosen = fontEvidence;
        chosen.insert(chosen.end(), inkEvidence.begin(), inkEvidence.end());
    }
    profile.bodyFontEvidenceCount = static_cast<int32_t>(chosen.size());

    if (chosen.empty()) {
        std::vector<double> sizes = declaredBodyFontSizes(page);
        profile.rawMainBodyFontPt = medianOf(std::move(sizes), 10.5);
        // The clamp applies only to the value being snapped; the raw size is stored as found. A
        // median of 20 pt is kept as raw 20 and planned as 16.
        profile.mainBodyFontPt = snapBodyFontSize(std::clamp(profile.rawMainBodyFontPt, 7.5, 16.0));
        profile.bodyFontConfidence = 0.2;
        return profile;
    }

    profile.rawMainBodyFontPt = weightedMedianFontPt(chosen);
    profile.mainBodyFontPt = snapBodyFontSize(profile.rawMainBodyFontPt);
    // A raw size of 11.1 snaps to 10.5, a move of 0.6 pt, so agreement is 0.8. With 8 votes
    // support is 0.5 and the confidence 0.4.
    const double agreement =
        std::max(std::min(1.0 - std::abs(profile.rawMainBodyFontPt - profile.mainBodyFontPt) / 3.0, 1.0), 0.2);
    const double support = std::max(std::min(profile.bodyFontEvidenceCount / 16.0, 0.95), 0.2);
    profile.bodyFontConfidence = support * agreement;
    // Ink reaches full support sooner, at twelfths instead of sixteenths: 8 ink votes with an
    // agreement of 0.8 give about 0.53 instead of 0.4.
    if (profile.bodyFontUsesInkEvidence) {
        profile.bodyFontConfidence = std::max(inkShare * agreement, support * agreement);
    }
    return profile;
}

} // namespace doc::convert
