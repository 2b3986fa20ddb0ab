/*
 * Cuts a flat document out of a photo and straightens it. A rough quad from the preview or the
 * detector gives four sides; each is searched for a real edge in the pixels, and the four lines
 * found are intersected into corners. Their shape decides between a perspective warp, a rotation
 * and a plain copy, after which the page may be turned upright. One Cropper carries this through
 * run(), filling m_result step by step, so a failure still reports the figures found before it.
 * cropPlanarRect turns OpenCV errors and memory exhaustion into such failures.
 */
#include "doc-imaging/planar_rect_cropper.h"

#include "doc-imaging/cropping/cropper_geometry.h"
#include "doc-imaging/cropping/planar_edge_search.h"
#include "doc-imaging/cv_engine.h"
#include "doc-imaging/detection/document_detector.h"
#include "doc-imaging/detection/quad_checks.h"
#include "doc-imaging/orientation/auto_orient.h"

#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QDebug>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace doc::imaging {

namespace {

constexpr double kMarginRatio = 0.015;

// Unit vector, or exactly (0, 0) for a length too small to give a direction; isZero relies on that
// exact zero.
QPointF unit(const QPointF& v)
{
    const double length = std::hypot(v.x(), v.y());
    return length > 1e-6 ? v / length : QPointF(0.0, 0.0);
}

bool isZero(const QPointF& v)
{
    return v.x() == 0.0 && v.y() == 0.0;
}

double radiansToDegrees(double r)
{
    return r * 180.0 / std::numbers::pi;
}

// Angle between two directions as lines, in 0..90 degrees.
double lineAngleGap(double a, double b)
{
    // Folds away both the wrap at 360 and the direction of travel: 358 and 1 differ by 357, which
    // becomes 177 and then 3. Opposite sides of a quad run in opposite directions, yet parallel
    // ones give 0.
    double gap = std::abs(a - b);
    while (gap >= 180.0) {
        gap -= 180.0;
    }
    return std::min(gap, 180.0 - gap);
}

// Limits to 0.2..0.95. The comparison is written so that NaN, which std::min passes through here,
// fails it and ends up as 0.2.
double clampThreshold(double value)
{
    value = std::min(value, 0.95);
    return value > 0.2 ? value : 0.2;
}

// BGR matrix of a source rectangle. Common formats are read straight from
// the source's pixels, saving a full copy of large warp regions.
cv::Mat regionMat(const QImage& source, const QRect& region)
{
    // An empty matrix is the sign of failure that callers test for.
    if (!region.isValid()) {
        return {};
    }
    switch (source.format()) {
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888:
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32: {
        const int bytesPerPixel = source.depth() / 8;
        // The temporary QImage borrows the source's rows and keeps the source's stride, since a
        // row of the region is followed by the rest of the source row. The 64-bit offset keeps
        // large images from overflowing int.
        const uchar* first = source.constBits() + qsizetype(region.y()) * source.bytesPerLine()
            + qsizetype(region.x()) * bytesPerPixel;
        return CvEngine::qImageToMat(QImage(first, region.width(), region.height(), source.bytesPerLine(), source.format()));
    }
    default:
        return CvEngine::qImageToMat(source.copy(region));
    }
}

cv::Mat toGrey(const cv::Mat& mat)
{
    cv::Mat grey;
    if (mat.channels() == 3) {
        cv::cvtColor(mat, grey, cv::COLOR_BGR2GRAY);
    } else if (mat.channels() == 4) {
        cv::cvtColor(mat, grey, cv::COLOR_BGRA2GRAY);
    } else {
        // Shares pixels with the argument instead of copying, so the result must not be written
        // to. An empty matrix has one channel and also ends here, staying empty rather than making
        // cvtColor throw.
        grey = mat;
    }
    return grey;
}

cv::Mat closedCanny(const cv::Mat& image, double low, double high)
{
    cv::Mat edges;
    cv::Canny(image, edges, low, high, 3, false);
    // Closing bridges one-pixel breaks in the edge map, so that a faintly interrupted border still
    // reads as one run.
    cv::morphologyEx(edges, edges, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)),
                     cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    return edges;
}

cv::Mat blurred3(const cv::Mat& image)
{
    cv::Mat out;
    // Mirrored borders keep the cut edge of the region from producing a brightness step of its
    // own.
    cv::GaussianBlur(image, out, cv::Size(3, 3), 0.0, 0.0, cv::BORDER_REFLECT_101);
    return out;
}

// One crop from start to end. It holds the source and options by reference, so both must outlive
// it, and m_result gathers across the steps without being reset, so an object serves one run.
class Cropper {
public:
    Cropper(const QImage& source, const PlanarRectCropOptions& options)
        : m_source(source)
        , m_options(options)
    {
    }

    PlanarRectCropResult run();

    // Ends a run that an exception broke off: the figures found so far stay,
    // nothing claims an image that was never made.
    PlanarRectCropResult abandon(const QString& message)
    {
        m_result.cropRect = QRect();
        m_result.deskewApplied = false;
        m_result.perspectiveRectified = false;
        m_result.orientApplied = false;
        m_result.orientAngle = 0;
        return fail(message);
    }

private:
    // Clears the image but leaves the other figures in place, so the caller can still see how far
    // the run got.
    PlanarRectCropResult fail(const QString& message)
    {
        m_result.message = message;
        m_result.notes << message;
        m_result.image = QImage();
        return m_result;
    }

    QList<QPointF> candidateQuad() const;
    std::optional<PlanarEdgeLine> searchSide(const QList<QPointF>& candidate, int side, int radius, double shortSide,
                                             bool* regionInvalid, bool* greyEmpty);
    bool perspectiveBranch(const QList<QPointF>& corners);
    bool deskewBranch(const QList<QPointF>& corners, bool tight);
    void orient();

    const QImage& m_source;
    const PlanarRectCropOptions& m_options;
    PlanarRectCropResult m_result;
    // Outward margin in pixels; run() must set it before searchSide, which adds it to each edge
    // found.
    int m_margin = 0;
};

QList<QPointF> Cropper::candidateQuad() const
{
    // A usable preview quad wins, and the detector runs only without one and when the options
    // allow it. The result may still lack four points, which run() checks.
    QList<QPointF> candidate = orderPlanarQuad(m_options.previewQuad);
    if (candidate.size() != 4 && m_options.detectWhenNoQuad) {
        const QList<QPolygonF> detected = detectDocumentCorners(m_source, m_options.detectionMode, false);
        if (!detected.isEmpty()) {
            candidate = orderPlanarQuad(QList<QPointF>(detected.first().begin(), detected.first().end()));
        }
    }
    return candidate;
}

// Looks for the real edge near one candidate side and returns it in source coordinates. The flags
// are only ever set to true, so the caller must clear them first. With neither set, an empty
// result means that the pixels show no edge, which run() may make up for; a set flag ends the run.
std::optional<PlanarEdgeLine> Cropper::searchSide(const QList<QPointF>& candidate, int side, int radius,
                                                  double shortSide, bool* regionInvalid, bool* greyEmpty)
{
    const QPointF p0 = candidate[side];
    const QPointF p1 = candidate[(side + 1) % 4];
    // A level side has a box without height, so the growth gives the search its room: radius 20
    // adds 28 pixels on every side, before clipping to the image.
    const int grow = radius + 8;
    const QRect region =
        QRectF(p0, p1).normalized().adjusted(-grow, -grow, grow, grow).toAlignedRect().intersected(m_source.rect());
    if (!region.isValid()) {
        *regionInvalid = true;
        return std::nullopt;
    }
    const cv::Mat grey = toGrey(regionMat(m_source, region));
    if (grey.empty()) {
        *greyEmpty = true;
        return std::nullopt;
    }
    // The search runs in the region's coordinates, so the end points are shifted here and the
    // origin is added back on return.
    const QPointF origin = region.topLeft();
    const QPointF a = p0 - origin;
    const QPointF b = p1 - origin;

    const cv::Mat blurred = blurred3(grey);
    // The options are clamped at the point of use, so extreme settings can't switch the evidence
    // test off or make it impossible to pass.
    PlanarEdgeEvidence evidence = findPlanarEdge(
        blurred, grey, closedCanny(blurred, 45.0, 145.0), a, b, radius, clampThreshold(m_options.minStepSupport),
        clampThreshold(m_options.minStepConsistency), std::clamp(m_options.maxLineResidual, 0.0005, 0.02), shortSide, 18);
    if (!evidence.found) {
        // Low-contrast edges (white paper on a pale desk, shadows): retry on a
        // locally equalised copy with lower thresholds.
        cv::Mat equalised;
        cv::createCLAHE(2.0, cv::Size(8, 8))->apply(grey, equalised);
        equalised = blurred3(equalised);
        // Support and consistency drop to 65 percent but not below 0.3: an option of 0.6 becomes
        // 0.39, one of 0.4 stops at 0.3 instead of 0.26. The residual limit grows by half, up to
        // 0.02.
        evidence = findPlanarEdge(equalised, equalised, closedCanny(equalised, 25.0, 100.0), a, b, radius,
                                  std::max(0.3, 0.65 * m_options.minStepSupport),
                                  std::max(0.3, 0.65 * m_options.minStepConsistency),
                                  std::min(0.02, 1.5 * m_options.maxLineResidual), shortSide, 10);
    }
    if (!evidence.found) {
        return std::nullopt;
    }
    QPointF point = evidence.point;
    if (m_options.edgeMarginPx > 0) {
        const QPointF outward = unit(QPointF(evidence.direction.y(), -evidence.direction.x()));
        point += outward * double(evidence.inset + m_margin);
    }
    // Written only for a side that was found, so a side taken from the preview keeps the initial
    // figures.
    m_result.edgeSupport[size_t(side)] = evidence.support;
    m_result.edgeInset[size_t(side)] = evidence.inset;
    return PlanarEdgeLine{point + origin, evidence.direction};
}

// Maps the four corners onto an upright rectangle. Corners must come as top left, top right,
// bottom right, bottom left, to pair up with the target points.
bool Cropper::perspectiveBranch(const QList<QPointF>& corners)
{
    const QRect region = expandedQuadBounds(corners, m_source.rect(), 4);
    const cv::Mat mat = regionMat(m_source, region);
    if (mat.empty()) {
        return false;
    }
    std::vector<cv::Point2f> from;
    for (const QPointF& c : corners) {
        // Only the region is warped, so the corners have to be relative to it.
        from.emplace_back(float(c.x() - region.x()), float(c.y() - region.y()));
    }
    const auto length = [&corners](int i, int j) { return QLineF(corners[i], corners[j]).length(); };
    // The longer of two opposite sides sets the size, so the far, shortened side is stretched and
    // the near one isn't squeezed: 800 and 1000 give 1000. The minimum of 2 keeps target points
    // apart, as a width of 1 would make them coincide and leave no solvable transform.
    const int width = std::max(int(std::lround(std::max(length(3, 2), length(0, 1)))), 2);
    const int height = std::max(int(std::lround(std::max(length(1, 2), length(0, 3)))), 2);
    const std::vector<cv::Point2f> to = {{0.0f, 0.0f},
                                         {float(width - 1), 0.0f},
                                         {float(width - 1), float(height - 1)},
                                         {0.0f, float(height - 1)}};
    const cv::Mat transform = cv::getPerspectiveTransform(from, to, cv::DECOMP_LU);
    cv::Mat warped;
    cv::warpPerspective(mat, warped, transform, cv::Size(width, height), cv::INTER_CUBIC, cv::BORDER_CONSTANT,
                        medianBorderColour(mat));
    m_result.image = CvEngine::matToQImage(warped);
    // Where the pixels came from in the source; its size generally differs from that of the warped
    // image.
    m_result.cropRect = region;
    m_result.perspectiveRectified = true;
    m_result.notes << QCoreApplication::translate("Quillo::doc-imaging/planar_rect_cropper",
                                                  "检测到拍摄透视，已按四条实体边校正");
    return true;
}

// Rotates the region by the measured tilt and cuts the page's inner rectangle out of it. On
// failure it only sets the message, which run() passes to fail().
bool Cropper::deskewBranch(const QList<QPointF>& corners, bool tight)
{
    const QRect region = expandedQuadBounds(corners, m_source.rect(), 6);
    const cv::Mat mat = regionMat(m_source, region);
    if (mat.empty()) {
        m_result.message = QCoreApplication::translate("Quillo::doc-imaging/planar_rect_cropper", "无法创建扶正图像");
        return false;
    }
    QPolygonF shifted;
    for (const QPointF& c : corners) {
        shifted << c - QPointF(region.topLeft());
    }
    const QPointF centre = shifted.boundingRect().center();
    cv::Mat rotation = makeRotationMatrix(cv::Point2f(float(centre.x()), float(centre.y())), m_result.deskewAngle);
    // Reads the matrix by reference, so its meaning changes below: before the shift it gives plain
    // rotated positions, afterwards positions in the output image.
    const auto mapPoint = [&rotation](double x, double y) {
        return QPointF(rotation.at<double>(0, 0) * x + rotation.at<double>(0, 1) * y + rotation.at<double>(0, 2),
                       rotation.at<double>(1, 0) * x + rotation.at<double>(1, 1) * y + rotation.at<double>(1, 2));
    };
    const double right = mat.cols - 1;
    const double bottom = mat.rows - 1;
    const QRectF frame =
        QPolygonF({mapPoint(0, 0), mapPoint(right, 0), mapPoint(0, bottom), mapPoint(right, bottom)}).boundingRect();
    // These are copied out before the matrix is changed, and both shifts must use the same frame.
    const double minX = frame.left();
    const double maxX = frame.right();
    const double minY = frame.top();
    const double maxY = frame.bottom();
    // Moves the rotated frame to start at (0, 0); otherwise the parts turned to negative
    // coordinates would be cut off.
    rotation.at<double>(0, 2) -= minX;
    rotation.at<double>(1, 2) -= minY;
    // The frame spans pixel centres, hence the added 1: 100 columns reach from 0 to 99 and still
    // need a width of 100.
    const int width = std::max(1, int(std::ceil(maxX - minX + 1.0)));
    const int height = std::max(1, int(std::ceil(maxY - minY + 1.0)));
    cv::Mat warped;
    cv::warpAffine(mat, warped, rotation, cv::Size(width, height), cv::INTER_CUBIC, cv::BORDER_CONSTANT,
                   medianBorderColour(mat));
    QList<QPointF> mapped;
    for (const QPointF& c : shifted) {
        // Must follow the shift, so that the corners match the warped pixels.
        mapped << mapPoint(c.x(), c.y());
    }
    const QRect inner = innerQuadRect(mapped, QRect(0, 0, width, height), tight);
    if (!inner.isValid()) {
        m_result.message =
            QCoreApplication::translate("Quillo::doc-imaging/planar_rect_cropper", "扶正后的裁剪矩形无效");
        return false;
    }
    // Only the inner rectangle of the warp is converted back.
    QImage straightened = CvEngine::matToQImage(warped(cv::Rect(inner.x(), inner.y(), inner.width(), inner.height())));
    copyImageMetadata(m_source, straightened);
    m_result.image = straightened;
    // The source area read for the rotation, not the smaller rectangle kept from it.
    m_result.cropRect = region;
    m_result.deskewApplied = true;
    return true;
}

void Cropper::orient()
{
    const AutoOrient orienter;
    const AutoOrientResult detection = orienter.detect(m_result.image, AutoOrient::Auto);
    // Recorded even when the page isn't turned, so the caller can see a decision that fell short.
    m_result.orientConfidence = detection.confidence;
    // Brings any angle into 0..359, so -90 becomes 270.
    const int angle = ((detection.correctionAngle % 360) + 360) % 360;
    if (detection.confidence >= std::clamp(m_options.minOrientConfidence, 0.0, 1.0)
        && (angle == 90 || angle == 180 || angle == 270)) {
        // Only the image turns; cropRect, quad and edges stay in source coordinates, and
        // orientAngle tells the difference.
        m_result.image = rotateQuarterTurns(m_result.image, angle);
        m_result.orientAngle = angle;
        // A note is left only when the classifier gave no decision. A weak vote or an upright page
        // from the model passes silently.
        m_result.orientApplied = true;
    } else if (detection.method != QLatin1String("model")) {
        m_result.notes << QCoreApplication::translate("Quillo::doc-imaging/planar_rect_cropper",
                                                      "方向识别不可用，已保持原方向");
    }
}

PlanarRectCropResult Cropper::run()
{
    m_result.evidence = m_options.evidence;
    if (m_source.isNull()) {
        m_result.message = QCoreApplication::translate("Quillo::doc-imaging/planar_rect_cropper", "裁剪图像为空");
        return m_result;
    }
    const QList<QPointF> candidate = candidateQuad();
    // Ordering may fail to give four points, and searchSide indexes four without checking, so the
    // size test has to come first.
    if (candidate.size() != 4 || !isPlausibleDocumentQuad(QPolygonF(candidate), m_source.size(), kMarginRatio)) {
        return fail(
            QCoreApplication::translate("Quillo::doc-imaging/planar_rect_cropper", "未找到可靠的平面材料候选区域"));
    }
    const QRectF bounds = QPolygonF(candidate).boundingRect();
    const double shortSide = std::min(bounds.width(), bounds.height());
    // The search band follows the page's size within 6..64 pixels: a short side of 1000 at 0.03
    // gives 30, while 3000 at 0.1 would give 300 and stops at 64.
    const int radius =
        std::clamp(int(std::lround(std::clamp(m_options.searchBandFraction, 0.01, 0.1) * shortSide)), 6, 64);
    m_margin = std::clamp(m_options.edgeMarginPx, 0, 4);

    std::array<std::optional<PlanarEdgeLine>, 4> found;
    QList<int> missing;
    // A missing side doesn't stop the loop, since the fallback must know whether it is the only
    // one.
    for (int side = 0; side < 4; ++side) {
        bool regionInvalid = false;
        bool greyEmpty = false;
        found[size_t(side)] = searchSide(candidate, side, radius, shortSide, &regionInvalid, &greyEmpty);
        if (regionInvalid) {
            return fail(QCoreApplication::translate("Quillo::doc-imaging/planar_rect_cropper", "候选实体边区域无效"));
        }
        if (greyEmpty) {
            return fail(QCoreApplication::translate("Quillo::doc-imaging/planar_rect_cropper", "暂时无法分析文档边界"));
        }
        if (!found[size_t(side)]) {
            missing << side;
        }
    }

    if (!missing.isEmpty()) {
        const int k = missing.first();
        const QString missingText =
            QCoreApplication::translate("Quillo::doc-imaging/planar_rect_cropper", "第 %1 条实体边缺少连续图像证据")
                .arg(k + 1);
        const QPointF d = unit(candidate[(k + 1) % 4] - candidate[k]);
        // The side across from the gap: for k = 3 it is side 1.
        const std::optional<PlanarEdgeLine>& opposite = found[size_t((k + 2) % 4)];
        // The preview's line stands in only for a single missing side, with evidence 0, and when
        // it runs within 3 degrees of the measured side across from it. A second gap would leave
        // too little measured to check it against.
        const bool fallback = missing.size() == 1 && m_options.evidence == 0 && !isZero(d) && opposite
            && lineAngleGap(radiansToDegrees(std::atan2(d.y(), d.x())),
                            radiansToDegrees(std::atan2(opposite->direction.y(), opposite->direction.x())))
                <= 3.0;
        if (!fallback) {
            return fail(missingText);
        }
        // Pushed out by the margin alone, as a preview line has no measured inset.
        found[size_t(k)] = PlanarEdgeLine{candidate[k] + double(m_margin) * QPointF(d.y(), -d.x()), d};
        m_result.previewEdgeUsed = true;
        m_result.notes << QCoreApplication::translate("Quillo::doc-imaging/planar_rect_cropper",
                                                      "第 %1 条边受反光或阴影影响，已使用稳定预览边界")
                              .arg(k + 1);
    }

    std::array<PlanarEdgeLine, 4> edges;
    for (size_t i = 0; i < 4; ++i) {
        // Every slot holds a line here: either no side was missing, or the single gap has just
        // been filled.
        edges[i] = *found[i];
    }
    QList<QPointF> intersections;
    for (int j = 0; j < 4; ++j) {
        // Corner j is where side j - 1 meets side j, so it is also the start of side j.
        const PlanarEdgeLine& previous = edges[size_t((j + 3) % 4)];
        const PlanarEdgeLine& current = edges[size_t(j)];
        const QPointF e = previous.direction;
        const QPointF f = current.direction;
        const double den = e.x() * f.y() - e.y() * f.x();
        // The cross product goes to zero as the lines become parallel and stop meeting. The
        // negated test also rejects NaN.
        if (!(std::abs(den) >= 1e-6)) {
            return fail(
                QCoreApplication::translate("Quillo::doc-imaging/planar_rect_cropper", "四条实体边无法形成可靠矩形"));
        }
        const QPointF delta = current.point - previous.point;
        // Distance along the previous line to the crossing. A left side through (10, 50) heading
        // (0, -1) and a top side through (50, 20) heading (1, 0) give den = 1, t = 30 and the
        // corner (10, 20).
        const double t = (delta.x() * f.y() - delta.y() * f.x()) / den;
        intersections << previous.point + t * e;
    }
    const QList<QPointF> corners = orderPlanarQuad(intersections);
    if (corners.size() != 4) {
        return fail(
            QCoreApplication::translate("Quillo::doc-imaging/planar_rect_cropper", "四条实体边无法形成可靠矩形"));
    }
    // Checked again because the refined lines can cross far from the candidate's corners, even
    // outside the image.
    if (!isPlausibleDocumentQuad(QPolygonF(corners), m_source.size(), kMarginRatio)) {
        return fail(QCoreApplication::translate("Quillo::doc-imaging/planar_rect_cropper", "原图实体边界无效"));
    }
    for (int i = 0; i < 4; ++i) {
        m_result.edges[size_t(i)] = QLineF(corners[i], corners[(i + 1) % 4]);
    }
    // From here on a rejected crop still carries its quad and edges.
    m_result.quad = corners;

    const auto ratio = [this](int a, int b) {
        const double la = m_result.edges[size_t(a)].length();
        const double lb = m_result.edges[size_t(b)].length();
        // The floor of 1 pixel avoids dividing by zero on a collapsed side.
        return std::max(la, lb) / std::max(std::min(la, lb), 1.0);
    };
    const double deviation02 = lineAngleGap(m_result.edges[0].angle(), m_result.edges[2].angle());
    const double deviation13 = lineAngleGap(m_result.edges[1].angle(), m_result.edges[3].angle());
    const double ratio02 = ratio(0, 2);
    const double ratio13 = ratio(1, 3);
    // Opposite sides of a page seen head-on are parallel and equally long. 900 against 1000 gives
    // 1.11 and passes; 880 against 1000 gives 1.14 and counts as perspective.
    m_result.perspectiveDetected = deviation02 > 2.0 || deviation13 > 2.0 || ratio02 > 1.12 || ratio13 > 1.12;
    double smallestAngle = 180.0;
    double largestAngle = 0.0;
    for (int j = 0; j < 4; ++j) {
        const QPointF toPrevious = unit(corners[(j + 3) % 4] - corners[j]);
        const QPointF toNext = unit(corners[(j + 1) % 4] - corners[j]);
        // Rounding can push the product just past 1 or -1, where acos would return NaN.
        const double cosine = std::clamp(toPrevious.x() * toNext.x() + toPrevious.y() * toNext.y(), -1.0, 1.0);
        const double angle = radiansToDegrees(std::acos(cosine));
        smallestAngle = std::min(smallestAngle, angle);
        largestAngle = std::max(largestAngle, angle);
    }
    // Beyond these limits the shape is refused rather than warped, unlike the milder perspective
    // above, which is corrected.
    if (ratio02 > 2.0 || ratio13 > 2.0 || smallestAngle < 30.0 || largestAngle > 150.0) {
        return fail(QCoreApplication::translate("Quillo::doc-imaging/planar_rect_cropper",
                                                "材料存在明显透视或不可见边，请重新摆正"));
    }

    const EdgeTilt tilt = medianEdgeAngle(edges, corners);
    // Reported whichever branch follows; deskewApplied tells whether it was used for a rotation.
    m_result.deskewAngle = tilt.median;
    m_result.touchesBorder = quadTouchesImageBorder(corners, m_source.size());
    if (m_result.touchesBorder) {
        return fail(QCoreApplication::translate("Quillo::doc-imaging/planar_rect_cropper",
                                                "材料接触或超出画面边缘，请重新摆放"));
    }

    const bool tight = m_options.detectionMode == 1 && m_options.edgeMarginPx <= 0;
    // The order matters: one rotation can straighten the page only when its sides agree on the
    // tilt, so disagreement of over 1 degree goes to the warp. With a limit of 0.5, a common tilt
    // of 0.8 is rotated and one of 0.3 is copied as it stands. A limit of 0 rotates even a level
    // page.
    if (tilt.maxDeviation > 1.0 || m_result.perspectiveDetected) {
        if (!perspectiveBranch(corners)) {
            return fail(QCoreApplication::translate("Quillo::doc-imaging/planar_rect_cropper", "无法创建透视校正图像"));
        }
    } else if (std::abs(m_result.deskewAngle) >= std::clamp(m_options.minDeskewDegrees, 0.0, 2.0)) {
        if (!deskewBranch(corners, tight)) {
            return fail(m_result.message);
        }
    } else {
        const QRect inner = innerQuadRect(corners, m_source.rect(), tight);
        // A null rectangle would make QImage::copy return the whole capture.
        if (!inner.isValid()) {
            return fail(
                QCoreApplication::translate("Quillo::doc-imaging/planar_rect_cropper", "四条实体边无法形成可靠矩形"));
        }
        m_result.cropRect = inner;
        m_result.image = m_source.copy(inner);
    }
    // A warped image comes out of a cv::Mat, which carries no image metadata, so it is taken over
    // from the source here.
    copyImageMetadata(m_source, m_result.image);
    if (m_options.autoOrient && !m_result.image.isNull()) {
        orient();
    }
    return m_result;
}

} // namespace

double PlanarRectCropResult::minimumEdgeSupport() const
{
    return *std::min_element(edgeSupport.begin(), edgeSupport.end());
}

PlanarRectCropResult cropPlanarRect(const QImage& source, const PlanarRectCropOptions& options)
{
    // Built outside the try block so that the handlers can still reach its partly filled result.
    Cropper cropper(source, options);
    // Capture workers need a result record, never an exception.
    try {
        return cropper.run();
    } catch (const cv::Exception& e) {
        qWarning().noquote() << "[planar-rect-cropper] crop failed:" << QString::fromStdString(e.what());
        return cropper.abandon(
            QCoreApplication::translate("Quillo::doc-imaging/planar_rect_cropper", "图像处理出错，无法完成裁剪"));
    } catch (const std::bad_alloc&) {
        qWarning().noquote() << "[planar-rect-cropper] crop ran out of memory";
        return cropper.abandon(
            QCoreApplication::translate("Quillo::doc-imaging/planar_rect_cropper", "内存不足，无法完成裁剪"));
    }
}

} // namespace doc::imaging
