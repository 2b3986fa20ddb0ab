/*
 * Cuts the area around a page out of a shot twice, as RGB888: once from the shot reduced to the
 * text detector's scale, once at full resolution. The crop is chosen on the reduced shot and
 * mapped back, so both images show about the same area. Failures return an empty ShotText.
 */
#include "doc-imaging/geometry/shot_text_region.h"

#include "doc-imaging/orientation/auto_orient.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace doc::imaging {

namespace {

// Around the page's box, for an outline a few per cent off the page.
constexpr double kMargin = 0.10;
constexpr int kGrid = 32;

bool readInPlace(QImage::Format format)
{
    return format == QImage::Format_RGB888 || format == QImage::Format_BGR888 || format == QImage::Format_RGB32
        || format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

// Shares the image's memory, so the image must outlive the matrix and the matrix must only be
// read. The stride is passed because QImage pads its rows: five RGB888 pixels take 16 bytes, not
// 15.
cv::Mat wrap(const QImage& image)
{
    return cv::Mat(image.height(), image.width(), CV_8UC(image.depth() / 8), const_cast<uchar*>(image.constBits()),
                   size_t(image.bytesPerLine()));
}

// Pixels of a 24- or 32-bit image (as readInPlace takes) as RGB888.
QImage toRgb888(const cv::Mat& pixels, QImage::Format format)
{
    QImage out(pixels.cols, pixels.rows, QImage::Format_RGB888);
    if (out.isNull()) {
        return {};
    }
    // Size and type match what OpenCV is about to write, so it fills out's own buffer instead of
    // allocating another.
    cv::Mat target(out.height(), out.width(), CV_8UC3, out.bits(), size_t(out.bytesPerLine()));
    if (format == QImage::Format_RGB888) {
        pixels.copyTo(target);
    } else {
        cv::cvtColor(pixels, target, format == QImage::Format_BGR888 ? cv::COLOR_BGR2RGB : cv::COLOR_BGRA2RGB);
    }
    return out;
}

} // namespace

ShotText shotText(const QImage& shot, const QRectF& pageBox)
{
    if (shot.isNull() || !pageBox.isValid()) {
        return {};
    }
    const QImage pixels = readInPlace(shot.format()) ? shot : shot.convertToFormat(QImage::Format_RGB888);
    if (pixels.isNull()) {
        return {};
    }
    // The reduced shot as the detector makes it of the whole shot.
    const double scale = AutoOrient::textDetectionScale(shot.size());
    const cv::Mat whole = wrap(pixels);
    cv::Mat reduced = whole;
    if (scale < 1.0) {
        cv::resize(whole, reduced,
                   cv::Size(std::max(1, int(std::round(shot.width() * scale))),
                            std::max(1, int(std::round(shot.height() * scale)))),
                   0, 0, cv::INTER_AREA);
    }
    const double margin = kMargin * std::max(pageBox.width(), pageBox.height());
    const QRectF grown = pageBox.adjusted(-margin, -margin, margin, margin);
    // Taken from the rounded size, not from scale, so that the reduced edges map back exactly.
    const double rx = double(reduced.cols) / shot.width();
    const double ry = double(reduced.rows) / shot.height();
    // Edges on the grid from both sides: x0 a multiple of 32 from the left,
    // x1 one from the right, likewise rows.
    const auto lowEdge = [](double at, int size) { return std::clamp(int(std::floor(at / kGrid)) * kGrid, 0, size); };
    // Both edges round outward. With a size of 1000, a low edge at 100 becomes 96 and a high edge
    // at 700 becomes 1000 - 9 * 32 = 712.
    const auto highEdge = [](double at, int size) {
        return std::clamp(size - int(std::floor((size - at) / kGrid)) * kGrid, 0, size);
    };
    const int x0 = lowEdge(grown.left() * rx, reduced.cols);
    const int x1 = highEdge(grown.right() * rx, reduced.cols);
    const int y0 = lowEdge(grown.top() * ry, reduced.rows);
    const int y1 = highEdge(grown.bottom() * ry, reduced.rows);
    // A box wholly outside the shot has both edges clamped to the same side and ends here.
    if (x1 - x0 < 1 || y1 - y0 < 1) {
        return {};
    }
    const int px0 = std::clamp(int(std::lround(x0 / rx)), 0, shot.width() - 1);
    // The lower bound px0 + 1 keeps the crop at least one pixel wide.
    const int px1 = std::clamp(int(std::lround(x1 / rx)), px0 + 1, shot.width());
    const int py0 = std::clamp(int(std::lround(y0 / ry)), 0, shot.height() - 1);
    const int py1 = std::clamp(int(std::lround(y1 / ry)), py0 + 1, shot.height());
    ShotText text;
    text.search = toRgb888(reduced(cv::Rect(x0, y0, x1 - x0, y1 - y0)), pixels.format());
    text.page = toRgb888(whole(cv::Rect(px0, py0, px1 - px0, py1 - py0)), pixels.format());
    if (text.search.isNull() || text.page.isNull()) {
        return {};
    }
    return text;
}

} // namespace doc::imaging
