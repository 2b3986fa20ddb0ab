/*
 * Turns two segmented page instances into the outlines of a photographed open book, or into an
 * error text with default geometry. The fit runs in a frame aligned with the line between the page
 * centres: edge evidence is collected per page, free curves give the outer corners, the two inner
 * edges together give one spine, and the top and bottom edges are then refitted through those
 * fixed points. Each stage needs the one before it and returns early on failure. Top and bottom
 * curves take x as their parameter and give y; spine and outer curves take y and give x, so their
 * sample points hold y in x().
 */
#include "doc-imaging/book/book_spread_fit.h"

#include "doc-imaging/book/single_page_boundary_fit.h"
#include "doc-imaging/detail/sample_statistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace doc::imaging {

namespace {

// One height at which both inner edges could be read, with y measured along the spine.
struct GutterSample {
    double y = 0.0;
    double centerX = 0.0;
    // Right inner x minus left inner x, so it is negative where the pages overlap.
    double gap = 0.0;
};

// Decodes the literal as UTF-8, which the non-ASCII messages in this file need. The geometry stays
// at its default.
BookSpreadFit failed(const char* message)
{
    BookSpreadFit fit;
    fit.error = QString::fromUtf8(message);
    return fit;
}

// Chosen when the segmentation supplies its own message, which is passed on unchanged.
BookSpreadFit failed(const QString& message)
{
    BookSpreadFit fit;
    fit.error = message;
    return fit;
}

// The mask must match the image pixel for pixel because later steps use mask coordinates as image
// coordinates. A null mask fails too, since the caller has already refused an empty image size.
bool maskContractHolds(const doc::vision::PageInstance& instance, const QSize& imageSize)
{
    return instance.mask.size() == imageSize && instance.mask.format() == QImage::Format_Grayscale8
        && instance.contour.size() >= 4;
}

QPolygonF polygon(const QList<QPointF>& points)
{
    return QPolygonF(points);
}

} // namespace

// No image size is known here, so an empty one is passed. fitBookSpreadGeometry has already run
// the same check with the real size before it returns a fit without an error.
bool isUsableBookSpreadFit(const BookSpreadFit& fit)
{
    return fit.error.isEmpty() && isValidBookGeometry(fit.geometry, QSize());
}

double maskOverlapRatio(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size()) {
        return 0.0;
    }
    // One byte per pixel is needed for the scan line access below. Any non-zero grey value counts
    // as page.
    const QImage ga = a.format() == QImage::Format_Grayscale8 ? a : a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.format() == QImage::Format_Grayscale8 ? b : b.convertToFormat(QImage::Format_Grayscale8);
    // Large masks are sampled on a grid: at 3000 x 2000 the step is 2000 / 640 = 3, so about one
    // pixel in nine is read. Below 1280 on the shorter side each pixel is read.
    const int step = std::max(1, std::min(a.width(), a.height()) / 640);
    qint64 intersection = 0;
    qint64 unionCount = 0;
    for (int y = 0; y < ga.height(); y += step) {
        const uchar* la = ga.constScanLine(y);
        const uchar* lb = gb.constScanLine(y);
        for (int x = 0; x < ga.width(); x += step) {
            const bool inA = la[x] != 0;
            const bool inB = lb[x] != 0;
            intersection += (inA && inB) ? 1 : 0;
            unionCount += (inA || inB) ? 1 : 0;
        }
    }
    return unionCount == 0 ? 0.0 : double(intersection) / double(unionCount);
}

bool validateSpreadCurves(const BoundaryCurve& leftTop, const BoundaryCurve& leftBottom, const BoundaryCurve& leftOuter,
                          const BoundaryCurve& rightTop, const BoundaryCurve& rightBottom,
                          const BoundaryCurve& rightOuter, const BoundaryCurve& spine, double yTop, double yBottom,
                          const QSize& imageSize)
{
    // The negated comparisons in this function also refuse NaN, which would slip through a plain
    // yTop >= yBottom test.
    if (!(yTop < yBottom)) {
        return false;
    }
    // The least width of each single page, not of the spread: 180 pixels for an image 3000 wide.
    // Testing it at 32 heights also catches outer edges that cross the spine.
    const double minWidth = std::max(0.06 * imageSize.width(), 16.0);
    for (int i = 0; i < 32; ++i) {
        const double y = yTop + i / 31.0 * (yBottom - yTop);
        const double spineX = evaluateBoundaryCurve(spine, y);
        if (!(spineX > evaluateBoundaryCurve(leftOuter, y) + minWidth)
            || !(evaluateBoundaryCurve(rightOuter, y) > spineX + minWidth)) {
            return false;
        }
    }
    // The x range for the height test is taken at mid-height only. On the right page the walk runs
    // from the outer edge leftwards to the spine, which the same formula covers because its step
    // is then negative.
    const double yc = (yTop + yBottom) / 2.0;
    const double minHeight = std::max(0.15 * imageSize.height(), 24.0);
    const double spineX = evaluateBoundaryCurve(spine, yc);
    const auto pageIsTall = [&](const BoundaryCurve& outer, const BoundaryCurve& top, const BoundaryCurve& bottom) {
        const double from = evaluateBoundaryCurve(outer, yc);
        for (int i = 0; i < 32; ++i) {
            const double x = from + i / 31.0 * (spineX - from);
            if (!(evaluateBoundaryCurve(bottom, x) > evaluateBoundaryCurve(top, x) + minHeight)) {
                return false;
            }
        }
        return true;
    };
    return pageIsTall(leftOuter, leftTop, leftBottom) && pageIsTall(rightOuter, rightTop, rightBottom);
}

// Joins a line that begins where the ring ends, so the shared corner is not stored twice. The ring
// must not be passed as its own part, as the loop would chase a growing size.
void appendSkippingFirst(QPolygonF* ring, const QPolygonF& part)
{
    for (qsizetype i = 1; i < part.size(); ++i) {
        ring->append(part[i]);
    }
}

// Closes a ring along a line whose two ends are already in it. A part of fewer than three points
// adds nothing; the signed index is what makes this hold for an empty part.
void appendReversedInterior(QPolygonF* ring, const QPolygonF& part)
{
    for (qsizetype i = part.size() - 2; i >= 1; --i) {
        ring->append(part[i]);
    }
}

BookSpreadFit fitBookSpreadGeometry(const doc::vision::PageInstanceResult& segmentation, const QSize& imageSize,
                                    const PageGeometryCalibration& calibration)
{
    if (imageSize.isEmpty()) {
        return failed("原图尺寸无效");
    }
    if (segmentation.status != doc::vision::PageInstanceStatus::Ok || segmentation.pages.size() != 2) {
        return segmentation.message.isEmpty() ? failed("页面实例分割结果不是可信的左右两页")
                                              : failed(segmentation.message);
    }
    // Order in the segmentation does not matter. Equal centres take the first page as left here
    // and are refused by the position check further down.
    const bool firstIsLeft = segmentation.pages[0].box.center().x() <= segmentation.pages[1].box.center().x();
    const doc::vision::PageInstance& L = segmentation.pages[firstIsLeft ? 0 : 1];
    const doc::vision::PageInstance& R = segmentation.pages[firstIsLeft ? 1 : 0];

    // Scores that are not numbers are no evidence: they fail like low ones.
    const double minScore = std::min(double(L.score), double(R.score));
    // The weaker page decides, and a score equal to the threshold passes.
    if (!std::isfinite(double(L.score)) || !std::isfinite(double(R.score))
        || calibration.twoPageCombinationConfidence > minScore) {
        return failed("左右当前页组合置信度不足");
    }
    if (!maskContractHolds(L, imageSize) || !maskContractHolds(R, imageSize)) {
        return failed("页面 mask 或轮廓契约无效");
    }

    const double W = imageSize.width();
    const double H = imageSize.height();
    const double minSide = std::min(W, H);
    BoundaryFrame frame;
    const QPointF axis = R.box.center() - L.box.center();
    const double axisLength = std::hypot(axis.x(), axis.y());
    // With practically coincident centres there is no direction to normalise, so the frame keeps
    // its default axes.
    if (axisLength > 1e-6) {
        frame.xAxis = axis / axisLength;
        // The perpendicular is picked so that its y component is not negative. Heights in the
        // frame therefore grow down the image, which the top and bottom comparisons rely on.
        frame.yAxis = frame.xAxis.x() < 0.0 ? QPointF(frame.xAxis.y(), -frame.xAxis.x())
                                            : QPointF(-frame.xAxis.y(), frame.xAxis.x());
    }
    const int bins = boundaryBinCount(calibration);
    const PageMaskEvidence left
        = collectPageMaskEvidence(L, L.contour.constData(), L.contour.size(), frame, true, bins);
    const PageMaskEvidence right
        = collectPageMaskEvidence(R, R.contour.constData(), R.contour.size(), frame, false, bins);

    {
        const double minimumArea = W * H * calibration.minimumPageAreaRatio;
        double heightThreshold = calibration.minimumPageHeightRatio;
        // Clear evidence earns a lower height limit: with a score 0.15 above the threshold and
        // both areas at twice the minimum, a required ratio of 0.5 drops to 0.45.
        if (minScore >= calibration.twoPageCombinationConfidence + 0.15 && left.area >= 2.0 * minimumArea
            && right.area >= 2.0 * minimumArea) {
            heightThreshold *= 0.9;
        }
        // Shared height relative to the shorter page. Pages spanning 100 to 900 and 200 to 1000
        // share 700 of 800, a ratio of 0.875; disjoint pages give 0.
        const double overlap = std::max(std::min(left.maxY, right.maxY) - std::max(left.minY, right.minY), 0.0);
        const double shorter = std::max(std::min(left.maxY - left.minY, right.maxY - right.minY), 1.0);
        // The mask comparison comes last because it is the only test that walks pixels. A high
        // overlap means that both instances describe the same page.
        if (left.area < minimumArea || right.area < minimumArea
            || std::min(L.box.height(), R.box.height()) / std::max(H, 1.0) < heightThreshold
            || overlap / shorter < calibration.minimumVerticalOverlapRatio || L.box.center().x() >= R.box.center().x()
            || maskOverlapRatio(L.mask, R.mask) >= calibration.duplicateMaskIou) {
            return failed("左右页面积、位置、重叠或重复度检查未通过");
        }
    }

    // Only top and bottom edges are bridged; the flag tells which direction counts as inward. The
    // bridged samples serve both the free fits and the anchored fits.
    const QList<QPointF> leftTopSamples = bridgeBoundaryNotches(left.topEdge, true, minSide);
    const QList<QPointF> leftBottomSamples = bridgeBoundaryNotches(left.bottomEdge, false, minSide);
    const QList<QPointF> rightTopSamples = bridgeBoundaryNotches(right.topEdge, true, minSide);
    const QList<QPointF> rightBottomSamples = bridgeBoundaryNotches(right.bottomEdge, false, minSide);

    // These free top and bottom curves serve only to locate the outer corners. The outer curves
    // are final and may be straight lines.
    const BoundaryCurve leftTopFree = fitBoundaryCurve(leftTopSamples, calibration, minSide, false);
    const BoundaryCurve leftBottomFree = fitBoundaryCurve(leftBottomSamples, calibration, minSide, false);
    const BoundaryCurve leftOuter = fitBoundaryCurve(left.outerEdge, calibration, minSide, true);
    const BoundaryCurve rightTopFree = fitBoundaryCurve(rightTopSamples, calibration, minSide, false);
    const BoundaryCurve rightBottomFree = fitBoundaryCurve(rightBottomSamples, calibration, minSide, false);
    const BoundaryCurve rightOuter = fitBoundaryCurve(right.outerEdge, calibration, minSide, true);
    if (!leftTopFree.valid || !leftBottomFree.valid || !leftOuter.valid || !rightTopFree.valid || !rightBottomFree.valid
        || !rightOuter.valid) {
        return failed("无法从模型证据建立完整书页边界");
    }

    if (left.innerEdge.size() < 2 || right.innerEdge.size() < 2) {
        return failed("左右内边证据不足，无法联合生成书脊");
    }
    // The spine can only be solved where both inner edges have samples, so the range is the
    // intersection of the two. Both edges are read as ascending in y.
    const double y0 = std::max(left.innerEdge.first().x(), right.innerEdge.first().x());
    const double y1 = std::min(left.innerEdge.last().x(), right.innerEdge.last().x());
    if (!(y0 < y1)) {
        return failed("左右内边没有可用于书脊求解的共同范围");
    }

    // The gutter: where the two inner edges meet or nearly meet.
    const double step = (y1 - y0) / (bins - 1);
    // The widest hole in y that may be interpolated across. With a range of 800 and 81 bins the
    // step is 10 and the limit 25, so one absent bin is tolerated but not two.
    const double maxGap = std::max(2.0, 2.5 * step);
    std::vector<GutterSample> gutter;
    gutter.reserve(size_t(bins));
    for (int i = 0; i < bins; ++i) {
        const double y = y0 + i * step;
        double xl = 0.0;
        double xr = 0.0;
        // Heights where either edge has a hole, or where the pages overlap by more than the
        // calibrated share of the image width, give no sample.
        if (!interpolateWithinGap(left.innerEdge.constData(), left.innerEdge.size(), y, maxGap, &xl)
            || !interpolateWithinGap(right.innerEdge.constData(), right.innerEdge.size(), y, maxGap, &xr)
            || xl > xr + W * calibration.maximumInnerOverlapRatio) {
            continue;
        }
        gutter.push_back({y, (xl + xr) / 2.0, xr - xl});
    }
    if (gutter.size() < 8) {
        return failed("左右内边共同证据不足，无法拟合书脊");
    }
    QList<double> gaps;
    gaps.reserve(qsizetype(gutter.size()));
    for (const GutterSample& g : gutter) {
        gaps.append(g.gap);
    }
    const double medianGap = detail::median(gaps);
    // Keeps heights whose gap is near the typical one and drops those where the pages drift apart.
    // For a 3000 x 2000 image, a median gap of 10 and maxGap 25, the limit is 10 + 12 = 22 pixels,
    // under the cap of 120. Negative gaps pass because the limit is positive.
    const double limit
        = std::min(0.04 * W, std::max(medianGap + std::max(0.25 * maxGap, 0.006 * minSide), 0.008 * minSide));
    QList<QPointF> spineEvidence;
    for (const GutterSample& g : gutter) {
        if (g.gap <= limit) {
            spineEvidence.append(QPointF(g.y, g.centerX));
        }
    }
    // At least a quarter of the bins must support the spine: 20 of 81, and no fewer than 8 however
    // few bins there are.
    if (spineEvidence.size() < std::max(bins / 4, 8)) {
        return failed("左右页面没有形成可信的装订沟槽");
    }
    const BoundaryCurve spine = fitBoundaryCurve(spineEvidence, calibration, minSide, false);
    if (!spine.valid) {
        return failed("无法从左右当前页拟合真实书脊");
    }

    // Spine ends: where the top and bottom edges of both pages cross it,
    // no farther than a fifth of the gutter gap from the gutter evidence.
    const double yFirst = spineEvidence.first().x();
    const double yLast = spineEvidence.last().x();
    const double d = maxGap / 5.0;
    const double xAtFirst = evaluateBoundaryCurve(spine, yFirst);
    const double xAtLast = evaluateBoundaryCurve(spine, yLast);
    const double tL = interpolateAtX(left.topEdge.constData(), left.topEdge.size(), xAtFirst, yFirst);
    const double tR = interpolateAtX(right.topEdge.constData(), right.topEdge.size(), xAtFirst, yFirst);
    // The mean height of both top edges is held between yFirst and yFirst + d. With yFirst 100 and
    // d 5, a mean of 103 stays and a mean of 90 becomes 100. The bottom end below mirrors this.
    const double yTop = std::max(std::min({yLast, yFirst + d, (tL + tR) / 2.0}), yFirst);
    const double bL = interpolateAtX(left.bottomEdge.constData(), left.bottomEdge.size(), xAtLast, yLast);
    const double bR = interpolateAtX(right.bottomEdge.constData(), right.bottomEdge.size(), xAtLast, yLast);
    const double yBottom = std::max(std::min(yLast, (bL + bR) / 2.0), std::max(yLast - d, yFirst));
    if (yBottom - yTop < 0.2 * minSide) {
        return failed("重建后的书脊高度不足");
    }

    // The x is read back from the side curve, so a corner lies exactly on the outer edge and only
    // approximately on the free top or bottom curve.
    const auto corner = [](const BoundaryCurve& side, const BoundaryCurve& edge, double start) {
        const double y = intersectBoundaryCurves(side, edge, start);
        return QPointF(evaluateBoundaryCurve(side, y), y);
    };
    const QPointF topLeft = corner(leftOuter, leftTopFree, yTop);
    const QPointF bottomLeft = corner(leftOuter, leftBottomFree, yBottom);
    const QPointF topRight = corner(rightOuter, rightTopFree, yTop);
    const QPointF bottomRight = corner(rightOuter, rightBottomFree, yBottom);
    const QPointF spineTop(evaluateBoundaryCurve(spine, yTop), yTop);
    const QPointF spineBottom(evaluateBoundaryCurve(spine, yBottom), yBottom);

    // Both pages are anchored to the same spineTop and spineBottom, so their edges meet at the
    // spine without a step.
    const BoundaryCurve leftTop = fitAnchoredBoundaryCurve(calibration, minSide, leftTopSamples, topLeft, spineTop);
    const BoundaryCurve leftBottom
        = fitAnchoredBoundaryCurve(calibration, minSide, leftBottomSamples, bottomLeft, spineBottom);
    const BoundaryCurve rightTop = fitAnchoredBoundaryCurve(calibration, minSide, rightTopSamples, topRight, spineTop);
    const BoundaryCurve rightBottom
        = fitAnchoredBoundaryCurve(calibration, minSide, rightBottomSamples, bottomRight, spineBottom);
    if (!leftTop.valid || !leftBottom.valid || !rightTop.valid || !rightBottom.valid) {
        return failed("无法在书脊角点约束下拟合完整上下边界");
    }
    if (!validateSpreadCurves(leftTop, leftBottom, leftOuter, rightTop, rightBottom, rightOuter, spine, yTop, yBottom,
                              imageSize)) {
        return failed("联合书页几何出现交叉、翻转或页面宽高不足");
    }

    // The directions passed below matter for the rings: each line has to start where the previous
    // one ends.
    const auto sample = [&](const BoundaryCurve& curve, double from, double to, int count, bool side) {
        return polygon(sampleBoundaryCurve(curve, from, to, count, side, frame, imageSize));
    };
    const QPolygonF spineLine = sample(spine, yTop, yBottom, 48, true);
    const QPolygonF leftTopLine = sample(leftTop, topLeft.x(), spineTop.x(), 64, false);
    const QPolygonF leftBottomLine = sample(leftBottom, spineBottom.x(), bottomLeft.x(), 64, false);
    const QPolygonF leftOuterLine = sample(leftOuter, topLeft.y(), bottomLeft.y(), 48, true);
    const QPolygonF rightTopLine = sample(rightTop, spineTop.x(), topRight.x(), 64, false);
    const QPolygonF rightOuterLine = sample(rightOuter, topRight.y(), bottomRight.y(), 48, true);
    const QPolygonF rightBottomLine = sample(rightBottom, bottomRight.x(), spineBottom.x(), 64, false);

    BookSpreadFit fit;
    BookGeometry& geometry = fit.geometry;
    geometry.spine = spineLine;
    // The left ring runs along the top to the spine, down the spine, back along the bottom and up
    // the outer edge. Lines of 64, 48, 64 and 48 points give 64 + 47 + 63 + 46 = 220 points, with
    // the first not repeated at the end.
    geometry.left = leftTopLine;
    appendSkippingFirst(&geometry.left, spineLine);
    appendSkippingFirst(&geometry.left, leftBottomLine);
    appendReversedInterior(&geometry.left, leftOuterLine);
    // The right ring has the same sense of rotation but starts at the spine, so the spine is the
    // line that is walked upwards to close it.
    geometry.right = rightTopLine;
    appendSkippingFirst(&geometry.right, rightOuterLine);
    appendSkippingFirst(&geometry.right, rightBottomLine);
    appendReversedInterior(&geometry.right, spineLine);

    const double heightRatio = std::min(L.box.height(), R.box.height()) / std::max(H, 1.0);
    const double areaRatio = std::min(left.area, right.area) / std::max(left.area, right.area);
    // The worst of the seven curves sets the quality, so one poor edge is not averaged away.
    const double quality = std::min({leftTop.quality, leftBottom.quality, leftOuter.quality, rightTop.quality,
                                     rightBottom.quality, rightOuter.quality, spine.quality});
    // A product, so each weakness lowers the result: 0.8 height, 0.9 score, 0.95 area ratio and
    // 0.96 quality give about 0.66.
    geometry.confidence = std::clamp(heightRatio * minScore * areaRatio * quality, 0.0, 1.0);
    geometry.manuallyAdjusted = false;
    // Checked last, on the sampled rings, because valid curves alone do not prove that the
    // finished polygons are valid.
    if (!isValidBookGeometry(geometry, imageSize)) {
        return failed("平滑轮廓未能生成有效 BookGeometry");
    }
    return fit;
}

} // namespace doc::imaging
