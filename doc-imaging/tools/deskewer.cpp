#include "doc-imaging/tools/deskewer.h"

#include "doc-imaging/cv_engine.h"
#include "doc-imaging/detail/bounded_sort.h"
#include "doc-imaging/detail/sample_statistics.h"
#include "doc-imaging/tools/tool_guard.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

using doc::imaging::GeometryMapping;

namespace {

constexpr int kWorkingWidth = 800;
constexpr double kLargestSearch = 45.0;
// How much sharper the row profile's steps must be at the chosen angle than
// at a typical trial angle. Text lines give 3 to 100 times (fewer for a few
// lines of large, tightly set type); dots, speckle and textures stay below
// 1.3 whatever their density.
constexpr double kMinEdgeContrast = 2.0;
// The typical trial angle is taken over at least this span either side of
// 0, so that a narrow search still has angles where the lines are smeared.
constexpr double kReferenceSpan = 5.0;

struct ProfileScores {
    // Variance of the row sums: the estimate's score.
    double variance = 0.0;
    // Sum of the squared steps between neighbouring row sums: the edges of
    // the lines, which smear away as soon as the lines leave the rows.
    // Unlike the variance it ignores how the ink is spread down the page
    // (a short letter, the corners lost by the turn), so it tells lines
    // from scattered marks.
    double edges = 0.0;
};

// The row profile of the ink image turned by angle degrees.
ProfileScores projectionProfileScores(const cv::Mat& bin, double angle)
{
    const cv::Point2f centre(static_cast<float>(bin.cols * 0.5), static_cast<float>(bin.rows * 0.5));
    const cv::Mat rotation = cv::getRotationMatrix2D(centre, angle, 1.0);
    cv::Mat rotated;
    cv::warpAffine(bin, rotated, rotation, bin.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::Mat rowSums;
    cv::reduce(rotated, rowSums, 1, cv::REDUCE_SUM, CV_64F);
    cv::Scalar mean;
    cv::Scalar stddev;
    cv::meanStdDev(rowSums, mean, stddev);
    ProfileScores scores;
    scores.variance = stddev[0] * stddev[0];
    for (int i = 1; i < rowSums.rows; ++i) {
        const double step = rowSums.at<double>(i) - rowSums.at<double>(i - 1);
        scores.edges += step * step;
    }
    return scores;
}

// The scores of the trial angles, computed side by side: each is
// independent, and the caller picks the best in angle order afterwards.
std::vector<ProfileScores> scoresAt(const cv::Mat& bin, const std::vector<double>& angles)
{
    std::vector<ProfileScores> scores(angles.size());
    cv::parallel_for_(cv::Range(0, int(angles.size())), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) {
            scores[size_t(i)] = projectionProfileScores(bin, angles[size_t(i)]);
        }
    });
    return scores;
}

// Whether the row profile at the chosen angle shows lines. Scattered marks
// (dots, speckle, texture) have none: their best variance is only the
// largest of many random ones, often well above the score at 0 and far from
// the search limit. Lines show as profile edges far sharper at their angle
// than at the typical trial angle, taken over the coarse angles searched
// (0 included) and at least ±kReferenceSpan.
bool showsLines(const cv::Mat& bin, const ProfileScores& atAngle, const ProfileScores& base,
                const std::vector<ProfileScores>& coarseScores, double searched)
{
    std::vector<double> referenceEdges{base.edges};
    for (const ProfileScores& s : coarseScores) {
        referenceEdges.push_back(s.edges);
    }
    std::vector<double> outerAngles;
    for (double theta = 0.5; theta <= kReferenceSpan + 1e-9; theta += 0.5) {
        if (theta > searched + 1e-9) {
            outerAngles.push_back(theta);
            outerAngles.push_back(-theta);
        }
    }
    for (const ProfileScores& s : scoresAt(bin, outerAngles)) {
        referenceEdges.push_back(s.edges);
    }
    return atAngle.edges >= kMinEdgeContrast * doc::imaging::detail::median(std::move(referenceEdges));
}

// Length-weighted median of the straight segments' angles, folded into
// ±45 degrees; false when no segment was found.
bool medianSegmentAngle(const cv::Mat& gray, double* median)
{
    cv::Mat edges;
    cv::Canny(gray, edges, 50, 200, 3, false);
    std::vector<cv::Vec4i> segments;
    cv::HoughLinesP(edges, segments, 1, std::numbers::pi / 720.0, 80, std::max(50, gray.cols / 8), 20);
    if (segments.empty()) {
        return false;
    }
    std::vector<std::pair<double, double>> weighted;
    weighted.reserve(segments.size());
    double total = 0.0;
    for (const cv::Vec4i& s : segments) {
        const double dx = s[2] - s[0];
        const double dy = s[3] - s[1];
        double angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
        while (angle > 90.0) {
            angle -= 180.0;
        }
        while (angle < -90.0) {
            angle += 180.0;
        }
        if (angle > 45.0) {
            angle -= 90.0;
        } else if (angle < -45.0) {
            angle += 90.0;
        }
        const double length = std::hypot(dx, dy);
        weighted.emplace_back(angle, length);
        total += length;
    }
    doc::imaging::detail::boundedSort(weighted.begin(), weighted.end(), [](const auto& a, const auto& b) {
        return a.first < b.first || (a.first == b.first && a.second < b.second);
    });
    double running = 0.0;
    for (const auto& [angle, length] : weighted) {
        running += length;
        if (running >= total * 0.5) {
            *median = angle;
            return true;
        }
    }
    *median = weighted.back().first;
    return true;
}

double estimateAngle(const QImage& image, double maxAngle, double minConfidence)
{
    // Skews beyond 45 degrees cannot be told from turned pages (the segment
    // check folds at ±45), and an unbounded limit would run the search for
    // ever.
    const double a = std::min(std::abs(maxAngle), kLargestSearch);
    if (!(a >= 0.05)) {
        return 0.0;
    }
    const QImage working = image.width() > kWorkingWidth
        ? image.scaledToWidth(kWorkingWidth, Qt::FastTransformation)
        : image;
    const cv::Mat bgr = CvEngine::qImageToMat(working);
    if (bgr.empty()) {
        return 0.0;
    }
    cv::Mat gray;
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    cv::Mat bin;
    cv::threshold(gray, bin, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);

    const ProfileScores base = projectionProfileScores(bin, 0.0);
    double best = base.variance;
    double bestAngle = 0.0;
    // The coarse trial angles, accumulated by repeated addition; 0 is the
    // base already scored.
    std::vector<double> coarseAngles;
    for (double theta = -a; theta <= a + 1e-9; theta += 0.5) {
        if (std::abs(theta) >= 1e-9) {
            coarseAngles.push_back(theta);
        }
    }
    const std::vector<ProfileScores> coarseScores = scoresAt(bin, coarseAngles);
    ProfileScores atAngle = base;
    for (size_t i = 0; i < coarseAngles.size(); ++i) {
        if (coarseScores[i].variance > best) {
            best = coarseScores[i].variance;
            bestAngle = coarseAngles[i];
            atAngle = coarseScores[i];
        }
    }
    const double coarse = bestAngle;
    double angle = coarse;
    std::vector<double> fineAngles;
    const double fineEnd = std::min(coarse + 0.5, a) + 1e-9;
    for (double theta = std::max(coarse - 0.5, -a); theta <= fineEnd; theta += 0.05) {
        if (std::abs(theta - coarse) >= 1e-9) {
            fineAngles.push_back(theta);
        }
    }
    const std::vector<ProfileScores> fineScores = scoresAt(bin, fineAngles);
    for (size_t i = 0; i < fineAngles.size(); ++i) {
        if (fineScores[i].variance > best) {
            best = fineScores[i].variance;
            angle = fineAngles[i];
            atAngle = fineScores[i];
        }
    }

    const double confidence =
        (base.variance <= 0.0 || best <= 0.0) ? 1.0 : std::clamp((best - base.variance) / best, 0.0, 1.0);
    if (confidence < std::clamp(minConfidence, 0.0, 1.0)) {
        return 0.0;
    }
    if (!showsLines(bin, atAngle, base, coarseScores, a)) {
        return 0.0;
    }
    // Near the search limit the profile may only have run into the edge of
    // the range; straight segments must then agree.
    if (std::abs(angle) > 0.9 * a) {
        double median = 0.0;
        if (medianSegmentAngle(gray, &median)) {
            if (std::abs(median) > a + 1e-6 || std::abs(median) < 1.0 || std::abs(median - angle) > 2.5) {
                return 0.0;
            }
            angle = median;
        }
    }
    if (std::abs(angle) > a + 1e-6 || std::abs(angle) < 0.05) {
        return 0.0;
    }
    return angle;
}

} // namespace

Deskewer::Deskewer(QObject* parent)
    : QObject(parent)
{
}

double Deskewer::estimateSkewAngle(const QImage& image, double maxAngle, double minConfidence) const
{
    if (image.isNull()) {
        return 0.0;
    }
    try {
        return estimateAngle(image, maxAngle, minConfidence);
    } catch (const std::exception&) {
        return 0.0;
    }
}

QImage Deskewer::deskew(const QImage& source, double maxAngle, double minConfidence, GeometryMapping* mapping) const
{
    return doc::imaging::detail::guardedToolCall(
        mapping, [&] { return deskewImage(source, maxAngle, minConfidence, mapping); });
}

QImage Deskewer::deskewImage(const QImage& source, double maxAngle, double minConfidence,
                             GeometryMapping* mapping) const
{
    if (mapping) {
        *mapping = GeometryMapping();
    }
    if (source.isNull()) {
        return source.copy();
    }
    const QSizeF sourceSize(source.size());
    const double theta = estimateSkewAngle(source, maxAngle, minConfidence);
    if (std::abs(theta) <= 1e-12) {
        if (mapping) {
            *mapping = GeometryMapping::fromTransform(sourceSize, sourceSize, QTransform(), QRectF());
        }
        return source.copy();
    }
    const cv::Mat m = CvEngine::qImageToMat(source);
    if (m.empty()) {
        return source.copy();
    }
    const cv::Point2f centre(static_cast<float>(m.cols * 0.5), static_cast<float>(m.rows * 0.5));
    const cv::Mat rotation = cv::getRotationMatrix2D(centre, theta, 1.0);
    cv::Mat out;
    cv::warpAffine(m, out, rotation, m.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    QImage result = CvEngine::matToQImage(out);
    if (result.isNull()) {
        return {};
    }
    if (mapping) {
        const QTransform transform(rotation.at<double>(0, 0), rotation.at<double>(1, 0), rotation.at<double>(0, 1),
                                   rotation.at<double>(1, 1), rotation.at<double>(0, 2), rotation.at<double>(1, 2));
        *mapping = GeometryMapping::fromTransform(sourceSize, QSizeF(result.size()), transform, QRectF());
    }
    return result;
}

QImage Deskewer::deskewDefault(const QImage& source) const
{
    return deskew(source, 10.0, 0.03, nullptr);
}

namespace doc::imaging {

QImage applyDeskewTool(const QImage& source, const QVariantMap& params, GeometryMapping* mapping)
{
    if (mapping) {
        *mapping = GeometryMapping();
    }
    if (source.isNull()) {
        return {};
    }
    const double maxAngle = params.value(QStringLiteral("maxAngle"), 10.0).toDouble();
    const double minConfidence = params.value(QStringLiteral("minConfidence"), 0.03).toDouble();
    return Deskewer().deskew(source, maxAngle, minConfidence, mapping);
}

} // namespace doc::imaging
