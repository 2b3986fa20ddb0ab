/*
 * Turns a grid of normalised page positions into a lookup from flat output pixels to source
 * pixels. A control grid is resampled and smoothed to 64 x 64, can be tested for folds, and is
 * read by triangle interpolation; the pad geometry then converts the result into source pixels. No
 * state is shared. A grid that smoothing rejects comes back empty, which the fold test refuses
 * too.
 */
#include "doc-imaging/geometry/page_geometry_grid.h"

#include <array>
#include <cmath>

namespace doc::imaging {

namespace {

constexpr int kSmoothSize = 64;
// The 48.0f divisors in buildPageMapping are this count minus one, so they must change together.
constexpr int kMappingLattice = 49;
// Half of a symmetric kernel, indexed by distance from the centre; the first weight plus twice the
// others comes to about 1, so a constant line keeps its value.
constexpr std::array<float, 5> kSmoothWeights = {0.212552f, 0.183544f, 0.120781f, 0.0627632f, 0.0266355f};

bool isUsableGrid(const cv::Mat& grid)
{
    return grid.type() == CV_32FC2 && grid.rows >= 2 && grid.cols >= 2;
}

// One smoothing pass over a line of 64 values, ends extrapolated linearly.
void smoothLine(const std::array<cv::Point2f, kSmoothSize>& in, std::array<cv::Point2f, kSmoothSize>& out)
{
    // Beyond an end the line runs on at its last slope, so position -1 reads 2 * in[0] - in[1]. An
    // evenly spaced line thus stays as it is; repeating the end value would pull the page's border
    // inward.
    const auto sample = [&in](int k) {
        if (k < 0) {
            const float n = float(-k);
            return in[0] + n * (in[0] - in[1]);
        }
        if (k > kSmoothSize - 1) {
            const float n = float(k - (kSmoothSize - 1));
            return in[kSmoothSize - 1] + n * (in[kSmoothSize - 1] - in[kSmoothSize - 2]);
        }
        return in[k];
    };
    for (int k = 0; k < kSmoothSize; ++k) {
        cv::Point2f sum(0.0f, 0.0f);
        for (int d = -4; d <= 4; ++d) {
            sum += kSmoothWeights[std::abs(d)] * sample(k + d);
        }
        out[k] = sum;
    }
}

} // namespace

PadGeometry modelPadGeometry(const QSize& sourceSize)
{
    PadGeometry pad;
    pad.sourceSize = sourceSize;
    if (sourceSize.isEmpty()) {
        return pad;
    }
    const qint64 heightProduct = qint64(sourceSize.height()) * kPageGeometryCanvasWidth;
    const qint64 widthProduct = qint64(sourceSize.width()) * kPageGeometryCanvasHeight;
    // Above 1 the source is taller than 3:4 and gets padded sideways, below 1 vertically. A 1000 x
    // 2000 source gives 1.5, hence a padded size of 1500 x 2000.
    const float r = float(heightProduct) / float(widthProduct);
    pad.scaleX = r > 1.0f ? r : 1.0f;
    pad.scaleY = r < 1.0f ? 1.0f / r : 1.0f;
    pad.paddedSize = QSize(int(float(sourceSize.width()) * pad.scaleX), int(float(sourceSize.height()) * pad.scaleY));
    return pad;
}

GridStep gridStep(float position, int count)
{
    position = position > float(count - 1) ? float(count - 1) : std::max(0.0f, position);
    // Stopping at count - 2 keeps index + 1 a valid line: position 63 of 64 lines gives index 62
    // and fraction 1. The axis needs at least two lines.
    const int index = std::min(int(std::floor(position)), count - 2);
    return {index, position - float(index)};
}

cv::Point2f interpolateGridCell(const cv::Mat& grid, float gx, float gy)
{
    return interpolateGridCell(grid, gridStep(gx, grid.cols), gridStep(gy, grid.rows));
}

cv::Point2f outputGridPosition(const cv::Mat& grid, float x, float y, const QSize& outputSize)
{
    // Half a pixel is added to reach the centre: with 64 columns and a width of 100, x = 0 gives
    // 0.315 and x = 99 gives 62.685. The output size is a divisor and must not be empty.
    const float gx = float(grid.cols - 1) * (x + 0.5f) / float(outputSize.width());
    const float gy = float(grid.rows - 1) * (y + 0.5f) / float(outputSize.height());
    return {gx, gy};
}

QPointF normalizedToSourcePixel(const cv::Point2f& point, const PadGeometry& pad)
{
    const double w = pad.sourceSize.width();
    const double h = pad.sourceSize.height();
    // The 0.75 brings v to the same -0.5..0.5 span as u. Nothing is clamped, so padding lands
    // outside the source: u = 0.5 with scaleX 1.5 and width 1000 gives x = 1249.5.
    const double x = w * (double(pad.scaleX) * double(point.x) + 0.5) - 0.5;
    const double y = h * (double(pad.scaleY) * double(point.y) * 0.75 + 0.5) - 0.5;
    return {x, y};
}

QPointF samplePageGrid(float x, float y, const cv::Mat& grid, const PadGeometry& pad, const QSize& outputSize)
{
    const cv::Point2f g = outputGridPosition(grid, x, y, outputSize);
    return normalizedToSourcePixel(interpolateGridCell(grid, g.x, g.y), pad);
}

bool isMeshUnfolded(const cv::Mat& grid)
{
    if (!isUsableGrid(grid)) {
        return false;
    }
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.cols; ++c) {
            const cv::Point2f& p = grid.at<cv::Point2f>(r, c);
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                return false;
            }
        }
    }
    for (int r = 0; r + 1 < grid.rows; ++r) {
        for (int c = 0; c + 1 < grid.cols; ++c) {
            const cv::Point2f p00 = grid.at<cv::Point2f>(r, c);
            const cv::Point2f p01 = grid.at<cv::Point2f>(r, c + 1);
            const cv::Point2f p10 = grid.at<cv::Point2f>(r + 1, c);
            const cv::Point2f p11 = grid.at<cv::Point2f>(r + 1, c + 1);
            // Twice the signed areas of the two triangles that interpolateGridCell reads. Both
            // must be positive, so a mirrored cell fails as well as a folded or collapsed one.
            const double a = double(p10.y - p00.y) * double(p01.x - p00.x) - double(p10.x - p00.x) * double(p01.y - p00.y);
            const double b = double(p10.y - p01.y) * double(p11.x - p01.x) - double(p11.y - p01.y) * double(p10.x - p01.x);
            if (!std::isfinite(a) || !std::isfinite(b) || a <= 1e-8 || b <= 1e-8) {
                return false;
            }
        }
    }
    return true;
}

cv::Mat smoothControlGrid(const cv::Mat& grid)
{
    if (!isUsableGrid(grid)) {
        return {};
    }
    cv::Mat out(kSmoothSize, kSmoothSize, CV_32FC2);
    const int rows = grid.rows;
    const int columns = grid.cols;
    for (int i = 0; i < kSmoothSize; ++i) {
        const float sy = float(rows - 1) * float(i) / float(kSmoothSize - 1);
        const int r0 = int(sy);
        // The last output row falls on rows - 1, where r0 + 1 would leave the grid; fy is 0 there,
        // so the repeated row adds nothing.
        const int r1 = std::min(r0 + 1, rows - 1);
        const float fy = sy - float(r0);
        for (int j = 0; j < kSmoothSize; ++j) {
            const float sx = float(columns - 1) * float(j) / float(kSmoothSize - 1);
            const int c0 = int(sx);
            const int c1 = std::min(c0 + 1, columns - 1);
            const float fx = sx - float(c0);
            out.at<cv::Point2f>(i, j) = grid.at<cv::Point2f>(r0, c0) * ((1.0f - fx) * (1.0f - fy))
                + grid.at<cv::Point2f>(r0, c1) * (fx * (1.0f - fy)) + grid.at<cv::Point2f>(r1, c0) * ((1.0f - fx) * fy)
                + grid.at<cv::Point2f>(r1, c1) * (fx * fy);
        }
    }

    std::array<cv::Point2f, kSmoothSize> line{};
    std::array<cv::Point2f, kSmoothSize> smoothed{};
    // Columns first, then rows over that result. Lines are copied out because smoothLine reads up
    // to four neighbours each way and would otherwise read values already smoothed.
    for (int j = 0; j < kSmoothSize; ++j) {
        for (int i = 0; i < kSmoothSize; ++i) {
            line[i] = out.at<cv::Point2f>(i, j);
        }
        smoothLine(line, smoothed);
        for (int i = 0; i < kSmoothSize; ++i) {
            out.at<cv::Point2f>(i, j) = smoothed[i];
        }
    }
    for (int i = 0; i < kSmoothSize; ++i) {
        for (int j = 0; j < kSmoothSize; ++j) {
            line[j] = out.at<cv::Point2f>(i, j);
        }
        smoothLine(line, smoothed);
        for (int j = 0; j < kSmoothSize; ++j) {
            out.at<cv::Point2f>(i, j) = smoothed[j];
        }
    }
    return out;
}

GeometryMapping buildPageMapping(const cv::Mat& grid, const PadGeometry& pad, const QSize& outputSize)
{
    const double maxX = pad.sourceSize.width() - 1;
    const double maxY = pad.sourceSize.height() - 1;
    QList<QPointF> points;
    points.reserve(kMappingLattice * kMappingLattice);
    for (int b = 0; b < kMappingLattice; ++b) {
        for (int a = 0; a < kMappingLattice; ++a) {
            const float x = float(a) / 48.0f * float(outputSize.width());
            const float y = float(b) / 48.0f * float(outputSize.height());
            const QPointF p = samplePageGrid(x, y, grid, pad, outputSize);
            // Points on the padding are moved to the nearest edge pixel of the source.
            points.append(QPointF(p.x() > maxX ? maxX : std::max(0.0, p.x()), p.y() > maxY ? maxY : std::max(0.0, p.y())));
        }
    }
    return GeometryMapping::fromGrid(QSizeF(pad.sourceSize), QSizeF(outputSize), QSize(kMappingLattice, kMappingLattice),
                                     std::move(points), QRectF());
}

} // namespace doc::imaging
