/*
 * Estimates text styling for recognised page content from two sources: the page's pixels, which
 * give an ink colour, and line geometry, which gives font sizes. One size path scales box height
 * by a factor for the role; the other divides a line's pixel width by the em width of its text,
 * then gathers the results per paragraph. The functions keep no state between calls, so they can
 * be called in any order. Input they can't use yields a neutral result, such as a default style or
 * size, zero coverage or 0 pt, instead of an error.
 */
#include "doc-convert-core/typography/typography_estimators.h"

#include "doc-convert-core/layout/text_role.h"
#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/raster/page_pixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace doc::convert {

namespace {

struct InkSample {
    RgbPixel pixel;
    double luma = 0.0;
};

} // namespace

// Takes a bright quantile of the sampled lumas as paper, counts clearly darker samples as ink and
// averages the darkest of those. An early exit returns black with coverage 0, so coverage, not
// colour, tells real black ink from nothing found.
InkColorEstimate estimateRegionInkColor(const PageImage& page, const Box& region)
{
    InkColorEstimate none;
    // The negated comparisons also reject NaN, which a plain <= 0.0 test would let through.
    if (page.width < 1 || page.height < 1 || !(page.dpiX > 0.0) || !(page.dpiY > 0.0) ||
        bytesPerPixel(page.pixelFormat) == 0) {
        return none;
    }
    if (!(region.width > 0.0) || !(region.height > 0.0) || !std::isfinite(region.x) || !std::isfinite(region.y) ||
        !std::isfinite(region.x + region.width) || !std::isfinite(region.y + region.height)) {
        return none;
    }

    // Rounding outward keeps partly covered edge pixels: x 10.4 with width 5.2 ends at 15.6 and
    // gives columns 10 to 15. A region wholly off the page clamps to an empty range and is turned
    // away below.
    const int x0 = clampedPixel(std::floor(region.x), 0, page.width);
    const int y0 = clampedPixel(std::floor(region.y), 0, page.height);
    const int x1 = std::max(clampedPixel(std::ceil(region.x + region.width), 0, page.width), x0);
    const int y1 = std::max(clampedPixel(std::ceil(region.y + region.height), 0, page.height), y0);
    if (x1 - x0 < 1 || y1 - y0 < 1) {
        return none;
    }

    // Integer division sets the grid: a shorter side of 200 gives step 4 and 50 samples, while 95
    // still gives step 1 and 95 samples.
    const int step = std::max(1, std::min(x1 - x0, y1 - y0) / 48);
    std::vector<InkSample> samples;
    for (int y = y0; y < y1; y += step) {
        for (int x = x0; x < x1; x += step) {
            if (const auto pixel = readPagePixel(page, x, y)) {
                samples.push_back({*pixel, pixelLuma(pixel->r, pixel->g, pixel->b)});
            }
        }
    }
    if (samples.empty()) {
        return none;
    }

    // Only two order statistics are needed: selection instead of sorting
    // keeps the same values at a fraction of the cost on line-sized boxes.
    std::vector<double> lumas;
    lumas.reserve(samples.size());
    for (const InkSample& sample : samples) {
        lumas.push_back(sample.luma);
    }
    // The index stays below the size for any non-empty list: 100 samples give 85, one sample gives
    // 0.
    const auto paperAt = lumas.begin() + static_cast<std::ptrdiff_t>(std::floor(0.85 * static_cast<double>(lumas.size())));
    std::nth_element(lumas.begin(), paperAt, lumas.end());
    const double paper = *paperAt;
    // With paper at 240 a sample must be at least 38.4 darker to be ink; below a paper luma of
    // 112.5 the fixed minimum of 18 takes over.
    const double threshold = std::max(0.16 * paper, 18.0);

    // These pointers refer into samples, which must not grow or be reordered from here on.
    std::vector<const InkSample*> ink;
    lumas.clear();
    for (const InkSample& sample : samples) {
        if (paper - sample.luma >= threshold) {
            ink.push_back(&sample);
            lumas.push_back(sample.luma);
        }
    }
    if (ink.empty()) {
        return none;
    }

    // The darkest 35 %: everything darker than the k-th darkest luma, then
    // samples of exactly that luma in page order, as a stable sort takes them.
    const std::size_t m = ink.size();
    const std::size_t k = std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(0.35 * static_cast<double>(m))),
                                                  1, m);
    std::nth_element(lumas.begin(), lumas.begin() + static_cast<std::ptrdiff_t>(k - 1), lumas.end());
    const double cut = lumas[k - 1];
    // Slots left for samples exactly at the cut. For lumas 10, 20, 20, 20, 30, k is 2 and the cut
    // 20; one sample is darker, so one slot remains and only the first 20 is taken. Exactly k
    // samples are summed, which makes k the right divisor below.
    std::size_t atCut = k - static_cast<std::size_t>(std::count_if(lumas.begin(), lumas.end(),
                                                                      [&](double luma) { return luma < cut; }));
    std::array<double, 3> sums{0.0, 0.0, 0.0};
    for (const InkSample* sample : ink) {
        if (sample->luma > cut || (sample->luma == cut && atCut == 0)) {
            continue;
        }
        if (sample->luma == cut) {
            --atCut;
        }
        sums[0] += sample->pixel.r;
        sums[1] += sample->pixel.g;
        sums[2] += sample->pixel.b;
    }
    std::array<int, 3> rgb{};
    for (std::size_t c = 0; c < 3; ++c) {
        rgb[c] = static_cast<int>(sums[c] / static_cast<double>(k) + 0.5);
    }

    // Dark, nearly grey ink is black ink under uneven light.
    const auto [lowest, highest] = std::minmax({rgb[0], rgb[1], rgb[2]});
    if (highest - lowest <= 18 && pixelLuma(rgb[0], rgb[1], rgb[2]) <= 120.0) {
        rgb = {0, 0, 0};
    }

    InkColorEstimate estimate;
    estimate.color = formatHexColor(rgb[0], rgb[1], rgb[2]);
    // Uses all the ink, not just the darkest part. 90 ink samples of 1000 give 90 / 180 = 0.5; the
    // minimum divisor of 8 keeps a few dark samples in a tiny region from reading as full
    // coverage.
    estimate.coverage =
        std::min(static_cast<double>(m) / std::max(0.18 * static_cast<double>(samples.size()), 8.0), 1.0);
    return estimate;
}

double estimateFontPointSize(const Box& box, double dpi, int role)
{
    if (!(dpi > 0.0) || !(box.height > 0.0) || !std::isfinite(dpi) || !std::isfinite(box.height)) {
        return role == static_cast<int>(TextRole::title) ? 16.0 : 10.5;
    }
    double factor = 0.78;
    if (role == static_cast<int>(TextRole::title) || role == static_cast<int>(TextRole::section_heading)) {
        // This range test depends on the order of the TextRole enumerators: a role inserted
        // between header and page_number gets this factor too.
        factor = 0.86;
    } else if (role >= static_cast<int>(TextRole::header) && role <= static_cast<int>(TextRole::page_number)) {
        factor = 0.7;
    }
    // A 50 px box at 300 dpi is 12 pt high, which gives 9.36 pt for body text and 10.32 pt for a
    // title.
    const double size = box.height / dpi * 72.0 * factor;
    return std::max(std::min(size, 72.0), 5.0);
}

TextStyle estimateParagraphFont(const OcrLine& line, double dpi, int role)
{
    const bool heading = role == static_cast<int>(TextRole::title) || role == static_cast<int>(TextRole::section_heading);
    // A label down a column is sized by its characters, not its tall box.
    return {"SimSun", estimateFontPointSize(readingAnchor(line), dpi, role), heading, false, false, "000000"};
}

TextStyle estimateParagraphStyle(const Paragraph& paragraph, double dpi)
{
    const bool heading = paragraph.role == static_cast<int>(TextRole::title) ||
                         paragraph.role == static_cast<int>(TextRole::section_heading);
    TextStyle style{"SimSun", paragraph.role == static_cast<int>(TextRole::title) ? 16.0 : 10.5, heading, false, false,
                    "000000"};
    if (!paragraph.lines.empty()) {
        std::vector<double> sizes;
        sizes.reserve(paragraph.lines.size());
        for (const OcrLine& line : paragraph.lines) {
            // A line with an unusable box still enters the median, with the fallback size for its
            // role.
            sizes.push_back(estimateFontPointSize(readingAnchor(line), dpi, paragraph.role));
        }
        style.fontSizePt = medianOf(std::move(sizes), style.fontSizePt);
    }
    return style;
}

std::string ocrLineText(const OcrLine& line)
{
    if (!line.text.empty()) {
        return line.text;
    }
    std::string text;
    for (const OcrWord& word : line.words) {
        // Words are joined without a separator, so a blank counts towards the width only if a
        // word's own text holds it.
        text += word.text;
    }
    return text;
}

namespace {

double codePointWidthUnits(uint32_t codePoint)
{
    if (codePoint == 0 || codePoint == '\n' || codePoint == '\r') {
        return 0.0;
    }
    // Must come before the ASCII test, which would give blanks 0.42.
    if (codePoint == '\t' || codePoint == ' ') {
        return 0.33;
    }
    if (codePoint < 0x80) {
        const bool alnum = (codePoint >= '0' && codePoint <= '9') || (codePoint >= 'A' && codePoint <= 'Z') ||
                           (codePoint >= 'a' && codePoint <= 'z');
        return alnum ? 0.55 : 0.42;
    }
    if ((codePoint >= 0x3000 && codePoint <= 0x303F) || (codePoint >= 0xFF00 && codePoint <= 0xFFEF)) {
        return 0.75;
    }
    return 1.0;
}

} // namespace

double measureTextWidthUnits(std::string_view text)
{
    double units = 0.0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        uint32_t codePoint = lead;
        // The lead byte gives the sequence length and the top bits of the code point. For E4 B8 AD
        // the value goes from 4 to 0x138 to 0x4E2D.
        if ((lead & 0xE0u) == 0xC0u) {
            length = 2;
            codePoint = lead & 0x1Fu;
        } else if ((lead & 0xF0u) == 0xE0u) {
            length = 3;
            codePoint = lead & 0x0Fu;
        } else if ((lead & 0xF8u) == 0xF0u) {
            length = 4;
            codePoint = lead & 0x07u;
        } else if (lead >= 0x80) {
            units += 1.0; // a stray continuation byte or 11111xxx
            ++i;
            continue;
        }
        if (length > 1) {
            bool wellFormed = true;
            for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0u) != 0x80u) {
                    wellFormed = false;
                    break;
                }
                codePoint = (codePoint << 6) | (next & 0x3Fu);
            }
            if (!wellFormed) {
                units += 1.0;
                // Only the lead byte is skipped, so a valid character right after it is still
                // measured: E4 followed by "A" gives 1.0 + 0.55.
                ++i;
                continue;
            }
            if (i + length > text.size()) {
                return units + 1.0; // cut off by the end of the text
            }
        }
        units += codePointWidthUnits(codePoint);
        i += length;
    }
    return units;
}

double textWidthPixels(std::string_view text, double fontSizePt, double dpi)
{
    if (!(fontSizePt > 0.0) || !(dpi > 0.0)) {
        return 0.0;
    }
    const double units = measureTextWidthUnits(text);
    if (!(units > 0.0)) {
        return 0.0;
    }
    // The 0.86 here and in fontSizeFromTextWidth must stay equal for the two to remain inverses:
    // 10 em at 12 pt and 96 dpi is about 186 px, which converts back to 12 pt.
    return dpi * (fontSizePt * units) / 72.0 / 0.86;
}

double fontSizeFromTextWidth(std::string_view text, double widthPx, double dpi)
{
    if (!(widthPx > 0.0) || !(dpi > 0.0)) {
        return 0.0;
    }
    const double units = measureTextWidthUnits(text);
    // Seven digits measure 3.85 em and give no size; eight measure 4.4 and do.
    if (units < 4.0) {
        return 0.0;
    }
    return widthPx / units * 72.0 / dpi * 0.86;
}

double estimateLineFontSizeFromWidth(const OcrLine& line, double dpi)
{
    if (!(line.width > 0.0) || !(dpi > 0.0)) {
        return 0.0;
    }
    return fontSizeFromTextWidth(ocrLineText(line), line.width, dpi);
}

WidthFontEvidence collectWidthFontEvidence(const Paragraph& paragraph, double dpi)
{
    WidthFontEvidence evidence;
    std::vector<double> kept;
    for (const OcrLine& line : paragraph.lines) {
        const double size = estimateLineFontSizeFromWidth(line, dpi);
        // The lower bound also drops the 0 that stands for no estimate, which lets a minFontPt of
        // 0 mean that no size has been kept yet.
        if (size >= 5.0 && size <= 36.0) {
            kept.push_back(size);
            if (evidence.minFontPt <= 0.0 || size < evidence.minFontPt) {
                evidence.minFontPt = size;
            }
            evidence.maxFontPt = std::max(evidence.maxFontPt, size);
            ++evidence.evidenceCount;
        }
        evidence.longestLineWidthPx = std::max(evidence.longestLineWidthPx, std::max(line.width, 0.0));
    }
    evidence.medianFontPt = medianOf(std::move(kept), 0.0);
    return evidence;
}

double medianWidthFontPt(const Paragraph& paragraph, double dpi)
{
    // Gathers the full evidence on each call; code that needs several of its values should call
    // collectWidthFontEvidence once.
    return collectWidthFontEvidence(paragraph, dpi).medianFontPt;
}

} // namespace doc::convert
