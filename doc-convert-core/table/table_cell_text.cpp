#include "doc-convert-core/table/table_cell_text.h"

#include "doc-convert-core/core/tolerant_sort.h"
#include "doc-convert-core/layout/text_role.h"
#include "doc-convert-core/raster/page_pixels.h"
#include "doc-convert-core/typography/typography_estimators.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace doc::convert {

namespace {

constexpr double kSameLineTolerance = 4.0;
constexpr double kMinimumInkCoverage = 0.2;

PageImage cellRaster(const PageImage& page, int left, int top, int width, int height)
{
    PageImage raster;
    raster.pageIndex = page.pageIndex;
    raster.width = width;
    raster.height = height;
    raster.dpiX = page.dpiX;
    raster.dpiY = page.dpiY;
    raster.widthPt = page.dpiX > 0.0 ? width / page.dpiX * 72.0 : 0.0;
    raster.heightPt = page.dpiY > 0.0 ? height / page.dpiY * 72.0 : 0.0;
    raster.pixelFormat = Rgb24;
    raster.stride = 3 * width;
    raster.sourceId = page.sourceId + "#cell";
    const cv::Mat rgb = copyPageRegionRgb(page, left, top, width, height);
    raster.ownedPixels.resize(static_cast<std::size_t>(raster.stride) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        std::memcpy(raster.ownedPixels.data() + static_cast<std::size_t>(row) * raster.stride, rgb.ptr<uint8_t>(row),
                    static_cast<std::size_t>(raster.stride));
    }
    return raster;
}

// Not transitive (centres within 4 pixels count as one line), so it is
// sorted with the range-bound sort only.
bool cellLineReadingOrderLess(const OcrLine& a, const OcrLine& b)
{
    const double centreA = a.y + a.height / 2.0;
    const double centreB = b.y + b.height / 2.0;
    if (std::fabs(centreA - centreB) > kSameLineTolerance) {
        return centreA < centreB;
    }
    return a.x < b.x;
}

TextStyle cellStyle(const PageImage& raster, const std::vector<OcrLine>& lines)
{
    TextStyle style;
    style.fontFamily = "SimSun";
    std::vector<double> sizes;
    double bestCoverage = 0.0;
    std::string bestColor = style.color;
    for (const OcrLine& line : lines) {
        if (!(line.width > 0.0) || !(line.height > 0.0)) {
            continue;
        }
        const Box box{line.x, line.y, line.width, line.height};
        sizes.push_back(estimateFontPointSize(box, raster.dpiY, static_cast<int>(TextRole::body)));
        const InkColorEstimate ink = estimateRegionInkColor(raster, box);
        if (ink.coverage > bestCoverage) {
            bestCoverage = ink.coverage;
            bestColor = ink.color;
        }
    }
    if (!sizes.empty()) {
        std::sort(sizes.begin(), sizes.end());
        style.fontSizePt = sizes[sizes.size() / 2];
    }
    if (bestCoverage >= kMinimumInkCoverage) {
        style.color = bestColor;
    }
    return style;
}

} // namespace

Status recognizeTableCellText(const PageImage& page, const Box& box, IOcrEngine& ocrEngine, TableCellText& result)
{
    result = TableCellText{};
    if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.width) || !std::isfinite(box.height)) {
        return {};
    }
    const double pad = std::max(2.0, 0.02 * std::min(box.width, box.height));
    const double cropX = box.x - pad;
    const double cropY = box.y - pad;
    const int left = clampedPixel(std::floor(cropX), 0, std::max(page.width, 0));
    const int top = clampedPixel(std::floor(cropY), 0, std::max(page.height, 0));
    const int right = clampedPixel(std::ceil(cropX + (box.width + 2.0 * pad)), 0, std::max(page.width, 0));
    const int bottom = clampedPixel(std::ceil(cropY + (box.height + 2.0 * pad)), 0, std::max(page.height, 0));
    if (right <= left || bottom <= top) {
        return {};
    }
    if (!(page.dpiX > 0.0) || !(page.dpiY > 0.0)) {
        return {};
    }

    const PageImage raster = cellRaster(page, left, top, right - left, bottom - top);
    std::vector<OcrLine> lines;
    Status status = ocrEngine.recognize(raster, &lines);
    if (!status.ok()) {
        return status;
    }
    tolerantStableSort(lines.begin(), lines.end(), cellLineReadingOrderLess);
    result.style = cellStyle(raster, lines);

    for (const OcrLine& line : lines) {
        if (line.text.empty()) {
            continue;
        }
        OcrLine placed;
        placed.text = line.text;
        placed.x = line.x + left;
        placed.y = line.y + top;
        placed.width = line.width;
        placed.height = line.height;
        placed.confidence = line.confidence;
        for (const Point2d& point : line.quad) {
            placed.quad.push_back({point.x + left, point.y + top});
        }
        // One run for the whole line; its style is the cell's.
        placed.words.push_back({placed.text, placed.x, placed.y, placed.width, placed.height, placed.quad,
                                placed.confidence});
        if (!result.text.empty()) {
            result.text += '\n';
        }
        result.text += placed.text;
        result.lines.push_back(std::move(placed));
    }
    return {};
}

} // namespace doc::convert
