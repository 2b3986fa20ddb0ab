/*
 * Measures where a text region holds rows of ink and whether an OCR line sits on them. Regions
 * that are large enough are clipped to the page, their dark pixels are counted row by row, and the
 * smoothed counts are cut at a threshold taken from the region's own darkest row. Long enough runs
 * of inked rows become bands, which are then matched with the OCR lines by their centres. Page,
 * regions and lines share one pixel space, so coordinates are compared without scaling.
 */
#include "doc-convert-core/converter/ink_bands.h"

#include "doc-convert-core/layout/text_role.h"

#include <algorithm>
#include <cmath>

namespace doc::convert {

namespace {

// Dark pixels per row of [left, right) x [top, bottom); a pixel outside the
// buffer or of an unknown format counts as light.
std::vector<int> darkRowCounts(const PageImage& page, int left, int top, int right, int bottom)
{
    // The size needs bottom >= top, and the offsets below need left and top not negative; the
    // caller clamps both and asks for at least 9 rows.
    std::vector<int> counts(static_cast<std::size_t>(bottom - top), 0);
    const int bpp = bytesPerPixel(page.pixelFormat);
    const uint8_t* data = pixelData(page);
    const std::size_t size = pixelDataSize(page);
    const std::size_t stride = rowLength(page);
    if (bpp == 0 || data == nullptr) {
        return counts;
    }
    for (int y = top; y < bottom; ++y) {
        int dark = 0;
        for (int x = left; x < right; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * bpp;
            if (at + bpp > size) {
                continue;
            }
            const uint8_t* px = data + at;
            int r = px[0];
            // Grey uses its one byte for all three channels; the weights below add up to 1, so the
            // luminance is then the grey value itself.
            int g = page.pixelFormat == Gray8 ? px[0] : px[1];
            int b = page.pixelFormat == Gray8 ? px[0] : px[2];
            if (page.pixelFormat == Bgra32) {
                std::swap(r, b);
            }
            // Coloured ink counts by its luminance: pure red gives 76 and is dark, pure yellow
            // gives 226 and is light.
            if (std::lround(0.299 * r + 0.587 * g + 0.114 * b) < 185) {
                ++dark;
            }
        }
        counts[static_cast<std::size_t>(y - top)] = dark;
    }
    return counts;
}

} // namespace

// Results follow the order of the regions and run from top to bottom within one; regionIndex stays
// the position in textRegions even when earlier regions yield nothing.
std::vector<InkBandEvidence> measureInkBandCoverage(const PageImage& page, const std::vector<LayoutRegion>& textRegions,
                                                    const std::vector<OcrLine>& lines)
{
    std::vector<InkBandEvidence> out;
    const double pw = page.width;
    const double ph = page.height;
    for (std::size_t index = 0; index < textRegions.size(); ++index) {
        const LayoutRegion& region = textRegions[index];
        const Box& r = region.bbox;
        if (!isTextLabel(region.type) || r.height < 48.0 || r.width < 80.0) {
            continue;
        }
        const double x0 = std::max(std::min(r.x, pw), 0.0);
        const double y0 = std::max(std::min(r.y, ph), 0.0);
        const double w0 = std::min(pw - x0, r.width);
        const double h0 = std::min(ph - y0, r.height);
        if (w0 <= 0.0 || h0 <= 0.0) {
            continue;
        }
        const int left = std::max(static_cast<int>(std::floor(x0)), 0);
        const int right = std::min(static_cast<int>(std::ceil(x0 + w0)), page.width);
        const int top = std::max(static_cast<int>(std::floor(y0)), 0);
        const int bottom = std::min(static_cast<int>(std::ceil(y0 + h0)), page.height);
        if (right - left < 9 || bottom - top < 9) {
            continue;
        }
        const std::vector<int> counts = darkRowCounts(page, left, top, right, bottom);
        const int rows = bottom - top;
        const int maxRow = *std::max_element(counts.begin(), counts.end());
        // A darkest row of 210 pixels gives a threshold of 26. With the floor of 3, a region whose
        // darkest row has 2 or fewer, or whose pixels could not be read, ends at the next test.
        const int threshold = std::max(3, static_cast<int>(std::ceil(0.12 * maxRow)));
        if (maxRow < threshold) {
            continue;
        }
        // Rows inked by a 5-row running mean, so a stroke gap inside a text
        // line does not split it.
        std::vector<bool> inked(static_cast<std::size_t>(rows), false);
        // Counts of 5, 5, 0, 5, 5 average 4, so at threshold 3 the empty row still counts as
        // inked. At the region's edges the window and its divisor shrink together.
        for (int row = 0; row < rows; ++row) {
            const int from = std::max(row - 2, 0);
            const int to = std::min(row + 2, rows - 1);
            long sum = 0;
            for (int k = from; k <= to; ++k) {
                sum += counts[static_cast<std::size_t>(k)];
            }
            inked[static_cast<std::size_t>(row)] = sum / (to - from + 1) >= threshold;
        }
        // 300 rows ask for a run of 8; small regions ask for 4.
        const int minRun = std::max(4, static_cast<int>(std::ceil(0.025 * rows)));
        std::vector<InkBandEvidence> bands;
        for (int row = 0; row < rows;) {
            if (!inked[static_cast<std::size_t>(row)]) {
                ++row;
                continue;
            }
            int end = row;
            long sum = 0;
            while (end < rows && inked[static_cast<std::size_t>(end)]) {
                sum += counts[static_cast<std::size_t>(end)];
                ++end;
            }
            const int run = end - row;
            if (run >= minRun) {
                InkBandEvidence band;
                band.regionIndex = index;
                band.regionType = region.type;
                band.regionBox = r;
                band.bandBox = {static_cast<double>(left), static_cast<double>(top + row),
                                static_cast<double>(right - left), static_cast<double>(run)};
                // Density comes from the raw counts, not the smoothed ones, over the full width of
                // the clipped region.
                band.inkDensity = static_cast<double>(sum) / (static_cast<double>(run) * (right - left));
                bands.push_back(std::move(band));
            }
            row = end;
        }
        if (bands.size() < 2) {
            continue;
        }
        for (InkBandEvidence& band : bands) {
            const double bandCentre = band.bandBox.y + band.bandBox.height / 2.0;
            band.hadOcrLine = std::any_of(lines.begin(), lines.end(), [&](const OcrLine& line) {
                if (line.width <= 0.0 || line.height <= 0.0) {
                    return false;
                }
                const double cx = line.x + line.width / 2.0;
                const double cy = line.y + line.height / 2.0;
                return cx >= r.x && cx <= r.x + r.width && cy >= r.y && cy <= r.y + r.height &&
                       std::abs(cy - bandCentre) <= std::max({0.2 * line.height, 0.65 * band.bandBox.height, 4.0});
            });
            band.reason = band.hadOcrLine        ? "covered_by_existing_ocr_line"
                          : band.inkDensity <= 0.0008 ? "low_ink_density"
                                                      : "uncovered_ink_band_requires_preprocess_or_ocr_detection_fix";
            out.push_back(std::move(band));
        }
    }
    return out;
}

} // namespace doc::convert
