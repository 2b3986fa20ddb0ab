/*
 * Resamples a curved page into a flat one by looking up the source position of each result pixel.
 * unwarpWithTextLines first flattens a small preview by the boundary alone, has the remaining
 * slope of its text lines measured, and builds the full-size map from the boundary and the part of
 * that correction that passes the grid checks. With too little evidence or no accepted fit, it
 * uses the boundary alone. The public functions all end in remapThroughRows, which does the pixel
 * work and records the geometry when a mapping is wanted.
 */
#include "doc-imaging/unwarp/page_unwarp.h"

#include "doc-imaging/unwarp/boundary_map.h"
#include "doc-imaging/unwarp/grid_safety.h"
#include "doc-imaging/unwarp/text_line_analysis.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace doc::imaging {

namespace {

constexpr int kLatticeLimit = 65;
// At 4000 columns a strip of 32 rows takes 32 * 4000 * 8 bytes, about 1 MB per buffer.
constexpr int kStripRows = 32;

// The map sampled on a lattice of at most 65 x 65 nodes; an unset mapping
// when the map cannot be recorded.
GeometryMapping latticeMappingOf(const detail::SourceMapRows& map, const QSize& sourceSize)
{
    // Two nodes per side are the minimum, since the node spacing divides by gw - 1 and gh - 1.
    if (map.rows() < 2 || map.cols() < 2 || sourceSize.isEmpty()) {
        return {};
    }
    const int gw = std::min(map.cols(), kLatticeLimit);
    const int gh = std::min(map.rows(), kLatticeLimit);
    std::vector<cv::Point2f> row0(size_t(map.cols()));
    std::vector<cv::Point2f> row1(size_t(map.cols()));
    QList<QPointF> nodes;
    nodes.reserve(gw * gh);
    // The limits start reversed; the first node replaces them, because nodes are clamped to the
    // source size.
    double minX = sourceSize.width();
    double minY = sourceSize.height();
    double maxX = 0.0;
    double maxY = 0.0;
    for (int i = 0; i < gh; ++i) {
        // The end nodes fall on the first and last map rows, the others usually between rows: with
        // 1000 rows and 65 nodes, node 1 lies at 999 / 64 = 15.61, so rows 15 and 16 are mixed
        // with fy 0.61.
        const float v = float(map.rows() - 1) * float(i) / float(gh - 1);
        const int r0 = std::clamp(int(std::floor(v)), 0, map.rows() - 1);
        const int r1 = std::min(r0 + 1, map.rows() - 1);
        const float fy = v - float(r0);
        map.fillRow(r0, row0.data());
        map.fillRow(r1, row1.data());
        for (int j = 0; j < gw; ++j) {
            const float u = float(map.cols() - 1) * float(j) / float(gw - 1);
            const int c0 = std::clamp(int(std::floor(u)), 0, map.cols() - 1);
            const int c1 = std::min(c0 + 1, map.cols() - 1);
            const float fx = u - float(c0);
            const cv::Point2f p = (1.0f - fy) * ((1.0f - fx) * row0[size_t(c0)] + fx * row0[size_t(c1)])
                + fy * ((1.0f - fx) * row1[size_t(c0)] + fx * row1[size_t(c1)]);
            // Tested before the clamp, which would let NaN through.
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                return {};
            }
            // A position outside the source is recorded at the nearest border, although the remap
            // paints such pixels white.
            const double x = std::clamp(double(p.x), 0.0, double(sourceSize.width()));
            const double y = std::clamp(double(p.y), 0.0, double(sourceSize.height()));
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            nodes.append(QPointF(x, y));
        }
    }
    const QRectF sourceRect = QRectF(QPointF(minX, minY), QPointF(maxX, maxY)).normalized();
    return GeometryMapping::fromGrid(QSizeF(sourceSize), QSizeF(map.cols(), map.rows()), QSize(gw, gh),
                                     std::move(nodes), sourceRect);
}

// Remaps the source strip by strip, each strip's map rows made just before
// they are used, so no full-size map is ever held: a 12-megapixel map would
// be 96 MB written once and read once.
QImage remapThroughRows(const QImage& source, const detail::SourceMapRows& map, GeometryMapping* mapping)
{
    if (mapping) {
        *mapping = GeometryMapping();
    }
    // A null image is refused here too, as its format is not RGB888.
    if (source.format() != QImage::Format_RGB888 || map.rows() < 1 || map.cols() < 1) {
        return {};
    }
    // Built before any pixel work and handed over only at the end, so a map that cannot be
    // recorded costs no remap and a failure leaves the caller's mapping unset.
    GeometryMapping candidate;
    if (mapping) {
        candidate = latticeMappingOf(map, source.size());
        if (!candidate.isValid()) {
            return {};
        }
    }
    QImage result(map.cols(), map.rows(), QImage::Format_RGB888);
    if (result.isNull()) {
        return {};
    }
    // Both matrices wrap QImage memory without copying; input is only read, despite the
    // const_cast. The stride must be passed because QImage pads its lines to 4 bytes: 333 RGB
    // pixels fill 999 bytes of a 1000-byte line.
    const cv::Mat input(source.height(), source.width(), CV_8UC3, const_cast<uchar*>(source.constBits()),
                        size_t(source.bytesPerLine()));
    cv::Mat output(result.height(), result.width(), CV_8UC3, result.bits(), size_t(result.bytesPerLine()));
    // Rounded up: 100 rows make (100 + 31) / 32 = 4 strips, the last with 4 rows.
    const int strips = (map.rows() + kStripRows - 1) / kStripRows;
    // Strips cover separate result rows, so the workers need no lock. The buffer is local to each
    // call, but map is shared, so fillRow must allow calls from several threads at once.
    cv::parallel_for_(cv::Range(0, strips), [&](const cv::Range& range) {
        std::vector<cv::Point2f> buffer;
        for (int s = range.start; s < range.end; ++s) {
            const int first = s * kStripRows;
            const int count = std::min(kStripRows, map.rows() - first);
            cv::Mat stripMap;
            if (map.isStored()) {
                stripMap = map.storedMap().rowRange(first, first + count);
            } else {
                buffer.resize(size_t(count) * size_t(map.cols()));
                for (int r = 0; r < count; ++r) {
                    map.fillRow(first + r, buffer.data() + size_t(r) * size_t(map.cols()));
                }
                stripMap = cv::Mat(count, map.cols(), CV_32FC2, buffer.data());
            }
            // target already has the size and type that cv::remap produces, so the pixels go
            // straight into the result image and no new matrix is allocated.
            cv::Mat target = output.rowRange(first, first + count);
            cv::remap(input, target, stripMap, cv::noArray(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                      cv::Scalar(255, 255, 255));
        }
    });
    result.setDotsPerMeterX(source.dotsPerMeterX());
    result.setDotsPerMeterY(source.dotsPerMeterY());
    if (mapping) {
        *mapping = std::move(candidate);
    }
    return result;
}

// Works on a copy, so the caller's boundary keeps its size. The edges are in source pixels and
// need no scaling.
DocumentUnwarpBoundary resizedTo(DocumentUnwarpBoundary boundary, const QSize& size)
{
    boundary.outputSize = size;
    return boundary;
}

} // namespace

// Does not convert the source, unlike flattenPageWithBoundary: one that is not RGB888 yields a
// null image.
QImage remapWithSourceMap(const QImage& source, const cv::Mat& map, GeometryMapping* mapping)
{
    if (mapping) {
        *mapping = GeometryMapping();
    }
    if (map.empty() || (mapping && map.type() != CV_32FC2)) {
        return {};
    }
    return remapThroughRows(source, detail::SourceMapRows::stored(map), mapping);
}

QImage flattenPageWithBoundary(const QImage& source, const DocumentUnwarpBoundary& boundary)
{
    if (source.isNull() || !boundary.isValid(source.size())) {
        return {};
    }
    return remapThroughRows(source.convertToFormat(QImage::Format_RGB888), detail::SourceMapRows::coons(boundary),
                            nullptr);
}

// Tests the boundary before any image work and reports it with its own message. The callee tests
// again, as it can also be called directly.
QImage unwarpPageWithBoundary(const QImage& source, const DocumentUnwarpBoundary& boundary, QString* errorMessage,
                              GeometryMapping* mapping)
{
    if (mapping) {
        *mapping = GeometryMapping();
    }
    if (!boundary.isValid(source.size())) {
        if (errorMessage) {
            *errorMessage = QCoreApplication::translate("Quillo::doc-imaging/tools/page_utility_tool",
                                                        "书页四边界无法建立曲面展平网格");
        }
        return {};
    }
    return detail::unwarpWithTextLines(source, boundary, errorMessage, mapping);
}

namespace detail {

// errorMessage is written only when the image or the boundary is unfit. A failed remap shows as a
// null image alone, and falling back to the boundary is a normal result.
QImage unwarpWithTextLines(const QImage& source, const DocumentUnwarpBoundary& boundary, QString* errorMessage,
                           GeometryMapping* mapping)
{
    if (mapping) {
        *mapping = GeometryMapping();
    }
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    // Started after the conversion, so the logged times leave that out.
    QElapsedTimer timer;
    timer.start();
    if (rgb.format() != QImage::Format_RGB888 || !boundary.isValid(rgb.size())) {
        if (errorMessage) {
            *errorMessage = QCoreApplication::translate("Quillo::doc-imaging/tools/page_utility_tool",
                                                        "页面边界不足以建立文字结构展平网格");
        }
        return {};
    }

    // Measure the remaining bend on a small flattening of the whole page.
    const QSize output = boundary.outputSize;
    // At most 1000 pixels wide and never wider than the output: 2480 x 3508 gives 1000 x 1415. The
    // grid measured on the preview is in normalised page positions, so it applies to the full
    // output as well.
    const int previewWidth = std::min(output.width(), 1000);
    const int previewHeight = std::max(64, int(std::lround(double(previewWidth) * output.height() / output.width())));
    const QImage preview
        = remapThroughRows(rgb, SourceMapRows::coons(resizedTo(boundary, QSize(previewWidth, previewHeight))), nullptr);
    const qint64 t1 = timer.elapsed();
    const TextLineGridAnalysis analysis = analyzeTextLineGrid(preview);
    const qint64 t2 = timer.elapsed();

    // Stricter than the analysis, which already accepts a slope field with 40 inliers.
    if (analysis.fragmentCount < 10 || analysis.inlierCount < 400 || analysis.residualGrid.empty()) {
        qInfo().noquote() << QStringLiteral("[PERF][textline-unwarp] source=%1x%2 fragments=%3 inliers=%4 preview=%5ms "
                                            "analysis=%6ms fallback=boundary")
                                 .arg(rgb.width())
                                 .arg(rgb.height())
                                 .arg(analysis.fragmentCount)
                                 .arg(analysis.inlierCount)
                                 .arg(t1)
                                 .arg(t2 - t1);
        return remapThroughRows(rgb, SourceMapRows::coons(boundary), mapping);
    }

    const TextLineResidualFit fit = fitTextLineResidualGrid(analysis.residualGrid);
    // An alpha of 0 is the plain identity and would add nothing to the boundary map.
    const bool accepted = fit.alpha > 0.0 && !fit.grid.empty() && fit.reasons.isEmpty();
    // Normalised height 2 spans previewHeight - 1 pixels: a displacement of 0.02 at height 1415 is
    // 0.02 * 1414 / 2 = 14.1 preview pixels.
    const double effectiveDisparity = fit.maxDisplacement * (previewHeight - 1) * 0.5;
    GridSafetyReport report;
    bool gridUsed = false;
    const SourceMapRows map
        = accepted ? gridGuidedBoundaryRows(fit.grid, boundary, &report, &gridUsed) : SourceMapRows::coons(boundary);
    const qint64 t3 = timer.elapsed();

    QImage result = remapThroughRows(rgb, map, mapping);
    // Without reasons, "not-run" means that no grid was used. The log's accepted field likewise
    // follows gridUsed, not the local accepted.
    const QString safety = !report.reasons.isEmpty() ? report.reasons.join(QLatin1Char('+'))
                                                     : (gridUsed ? QStringLiteral("ok") : QStringLiteral("not-run"));
    const qint64 now = timer.elapsed();
    qInfo().noquote() << QStringLiteral(
                             "[PERF][textline-unwarp] source=%1x%2 fragments=%3 inliers=%4 raw_disparity=%5px "
                             "effective_disparity=%6px alpha=%7 accepted=%8 grid_safety=%9 preview=%10ms "
                             "analysis=%11ms projection=%12ms final_remap=%13ms total=%14ms")
                             .arg(rgb.width())
                             .arg(rgb.height())
                             .arg(analysis.fragmentCount)
                             .arg(analysis.inlierCount)
                             .arg(double(analysis.rawDisparityPx), 0, 'f', 1)
                             .arg(effectiveDisparity, 0, 'f', 1)
                             .arg(fit.alpha, 0, 'f', 4)
                             .arg(gridUsed ? QStringLiteral("yes") : QStringLiteral("no"))
                             .arg(safety)
                             .arg(t1)
                             .arg(t2 - t1)
                             .arg(t3 - t2)
                             .arg(now - t3)
                             .arg(now);
    return result;
}

} // namespace detail

} // namespace doc::imaging
