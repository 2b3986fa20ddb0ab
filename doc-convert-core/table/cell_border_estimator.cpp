/*
 * Judges a cell's printed ruling from the page's pixels: the box is cut to the page, the pixels
 * along its four edges are tallied into one BorderSamples, and the share of dark ones decides both
 * whether there is a ruling and how heavy it is. Each early return hands back the default
 * CellBorder.
 */
#include "doc-convert-core/table/cell_border_estimator.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace doc::convert {

namespace {

constexpr int kDarkLuma = 170;

} // namespace

void sampleBorderPixel(const PageImage& page, int px, int py, BorderSamples& samples)
{
    const auto pixel = readPagePixel(page, px, py);
    if (!pixel) {
        return;
    }
    ++samples.readable;
    if (static_cast<int>(pixelLuma(pixel->r, pixel->g, pixel->b)) < kDarkLuma) {
        samples.dark.push_back(*pixel);
    }
}

CellBorder estimateCellBorder(const PageImage& page, const Box& box)
{
    CellBorder border;
    // Written as !(x > 0.0) so that NaN is turned away too; the sums are tested because an
    // infinite width or an overflow shows there.
    if (page.width <= 0 || page.height <= 0 || !(page.dpiX > 0.0) || !(page.dpiY > 0.0) || !(box.width > 0.0) ||
        !(box.height > 0.0) || !std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.x + box.width) ||
        !std::isfinite(box.y + box.height)) {
        return border;
    }
    // x0 and y0 may lie beyond the page; the x1 > x0 test then declines.
    const int x0 = clampedPixel(std::floor(box.x), 0, page.width);
    const int y0 = clampedPixel(std::floor(box.y), 0, page.height);
    const int x1 = clampedPixel(std::ceil(box.x + box.width), -1, page.width - 1);
    const int y1 = clampedPixel(std::ceil(box.y + box.height), -1, page.height - 1);
    if (x1 <= x0 || y1 <= y0) {
        return border;
    }

    BorderSamples samples;
    // Corner pixels are visited by both loops and count more than once, as readable and as dark
    // alike.
    for (int px = x0; px <= x1; ++px) {
        sampleBorderPixel(page, px, y0, samples);
        sampleBorderPixel(page, px, y1, samples);
        sampleBorderPixel(page, px, y0 + 1, samples);
        sampleBorderPixel(page, px, y1 - 1, samples);
    }
    for (int py = y0; py <= y1; ++py) {
        sampleBorderPixel(page, x0, py, samples);
        sampleBorderPixel(page, x1, py, samples);
        sampleBorderPixel(page, x0 + 1, py, samples);
        sampleBorderPixel(page, x1 - 1, py, samples);
    }

    const int s = samples.readable;
    const int d = static_cast<int>(samples.dark.size());
    // A small ring has a threshold of zero dark samples; without a single
    // dark sample there is no ruling to describe.
    if (s <= 0 || d < 1 || d < static_cast<int>(std::floor(0.08 * s))) {
        return border;
    }

    std::array<std::vector<int>, 3> channels;
    for (const RgbPixel& pixel : samples.dark) {
        channels[0].push_back(pixel.r);
        channels[1].push_back(pixel.g);
        channels[2].push_back(pixel.b);
    }
    std::array<int, 3> median{};
    // Each channel is sorted by itself, so the colour may match no single pixel; an even count
    // takes the upper middle (10, 20, 30, 40 gives 30).
    for (std::size_t c = 0; c < 3; ++c) {
        std::sort(channels[c].begin(), channels[c].end());
        median[c] = channels[c][static_cast<std::size_t>(d / 2)];
    }
    border.color = formatHexColor(median[0], median[1], median[2]);
    // Of 210 readable samples, 16 dark ones make a ruling and 37 the heavier one.
    border.lineWidth = d >= static_cast<int>(std::floor(0.18 * s)) ? 1.5 : 1.0;
    return border;
}

} // namespace doc::convert
