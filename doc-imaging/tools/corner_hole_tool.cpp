/*
 * Repairs two kinds of page damage: background showing at rounded corners, and punch holes. For
 * corners it picks a page region, derives its pixel sizes from the region's shorter side, mirrors
 * each corner window to the top-left so that one mask routine serves all four, then paints or
 * inpaints the patches and mirrors them back into the page. For holes it only translates
 * parameters into settings for fillPunchHoles. Both paths run inside guardedToolCall, and cases
 * that cannot be handled return the source as it came.
 */
#include "doc-imaging/tools/corner_hole_tool.h"

#include "doc-imaging/cv_engine.h"
#include "doc-imaging/detection/document_detector.h"
#include "doc-imaging/tools/tool_guard.h"

#include <QColorSpace>

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace doc::imaging {

namespace {

// x + 0.5 truncated: the rounding of the corner sizes.
int roundedProduct(double x)
{
    return static_cast<int>(x + 0.5);
}

// Euclidean distance over the three channels; the callers here pass 8-bit Lab pixels, so
// thresholds are in those units.
double distance3(const cv::Vec3b& p, const std::array<double, 3>& q)
{
    const double d0 = p[0] - q[0];
    const double d1 = p[1] - q[1];
    const double d2 = p[2] - q[2];
    return std::sqrt(d0 * d0 + d1 * d1 + d2 * d2);
}

// Needs at least one value and reorders the vector. For an even count it takes the higher middle
// value: 1, 2, 3, 4 gives 3.
double upperMedian(std::vector<double>& values)
{
    const auto middle = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Pixel lengths for one corner window, derived from the search radius r: a small square at the
// very corner samples the background, and one further in along the diagonal samples the page.
struct CornerSizes {
    int r = 0;
    int window = 0;
    int cornerSide = 0;
    int innerOffset = 0;
    int innerSide = 0;
    int smallestSide = 0;
    int dilation = 3;
};

// With m = 1000 and radius 0: r = 80, window = 160, cornerSide = 13, innerOffset = 54, innerSide =
// 26, smallestSide = 14 and dilation = 5.
CornerSizes cornerSizes(int m, int radius)
{
    CornerSizes s;
    const int requested = radius > 0 ? radius : roundedProduct(0.08 * m);
    // A requested radius is held between 6 and a third of the shorter side, so an oversized
    // request is reduced, not refused.
    s.r = std::max(6, std::min(m / 3, requested));
    s.window = std::min(m, std::max(2 * s.r, s.r + 12));
    const int v = std::min(s.r / 3, roundedProduct(0.16 * s.r));
    s.cornerSide = v < 3 ? 2 : v;
    // Starts past the corner square, so the two samples never share a pixel.
    s.innerOffset = std::max(s.cornerSide + 1, std::min(s.r - 2, roundedProduct(0.68 * s.r)));
    s.innerSide = s.r - s.innerOffset < 3 ? 2 : s.r - s.innerOffset;
    const int q = roundedProduct(0.18 * s.r);
    s.smallestSide = q < 4 ? 3 : q;
    s.dilation = s.r < 80 ? 3 : 5;
    return s;
}

// Flip codes that bring each corner to the top-left (top-left itself is
// not mirrored).
constexpr int kNoFlip = 2;
// Indexed by CornerPatch::corner: 1 swaps left and right, 0 swaps top and bottom, -1 does both.
// kNoFlip must not reach cv::flip, which would take any positive code as a left-right swap.
constexpr int kFlipCodes[4] = {kNoFlip, 1, -1, 0};

// Each flip undoes itself, so the same call also turns a patch back. The top-left case clones
// because the input is a view into the page, and editing the patch would otherwise edit the page
// directly.
cv::Mat mirrored(const cv::Mat& m, int corner)
{
    cv::Mat out;
    if (kFlipCodes[corner] == kNoFlip) {
        out = m.clone();
    } else {
        cv::flip(m, out, kFlipCodes[corner]);
    }
    return out;
}

// The background of a normalised corner patch, or an empty matrix when the
// corner shows none.
cv::Mat backgroundMask(const cv::Mat& patch, const CornerSizes& s)
{
    cv::Mat lab;
    cv::cvtColor(patch, lab, cv::COLOR_BGR2Lab);
    const int H = s.cornerSide;
    const cv::Rect cornerSquare(0, 0, H, H);
    const cv::Rect innerSquare(s.innerOffset, s.innerOffset, s.innerSide, s.innerSide);
    const std::array<double, 3> K = medianColorInRect(lab, cornerSquare);
    const std::array<double, 3> P = medianColorInRect(lab, innerSquare);
    const double innerSpread = medianColorDistanceInRect(lab, innerSquare, P);
    const double N = std::sqrt((K[0] - P[0]) * (K[0] - P[0]) + (K[1] - P[1]) * (K[1] - P[1])
                               + (K[2] - P[2]) * (K[2] - P[2]));
    // The corner must differ clearly from the page inside, and more so on a noisy page: with an
    // inner spread of 4 the distance has to reach 19, with 0 it has to reach 14.
    if (N < std::max(3.0 * innerSpread + 7.0, 14.0)) {
        return {};
    }
    const double cornerSpread = medianColorDistanceInRect(lab, cornerSquare, K);
    const double far = std::max(0.3 * N, 10.0);
    // A background pixel must be close to the corner colour and also far from the page colour.
    // With N = 60 and a corner spread of 3, near is 15 and far is 18.
    const double near = std::min(std::max(std::min(0.52 * N, 48.0), 10.0), std::max(3.0 * cornerSpread + 6.0, 10.0));

    // The mask has the size of the whole window, but only its first r rows and columns are tested;
    // the rest stays page.
    cv::Mat mask = cv::Mat::zeros(patch.size(), CV_8U);
    const int rows = std::min(s.r, lab.rows);
    const int cols = std::min(s.r, lab.cols);
    for (int y = 0; y < rows; ++y) {
        const auto* line = lab.ptr<cv::Vec3b>(y);
        auto* out = mask.ptr<uchar>(y);
        for (int x = 0; x < cols; ++x) {
            if (distance3(line[x], K) <= near && distance3(line[x], P) >= far) {
                out[x] = 255;
            }
        }
    }
    // Closing fills pinholes and joins narrow gaps, so that noise does not split the background
    // into several components.
    const cv::Mat ellipse3 = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3));
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, ellipse3, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                     cv::morphologyDefaultBorderValue());

    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    // Label 0 is the unmarked area and is included in the count, so fewer than 2 means that
    // nothing was marked.
    const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    if (count < 2) {
        return {};
    }
    // Votes for the component that covers most of the corner square. Label 0 collects votes too,
    // but the search below starts at 1.
    std::vector<int> inCorner(size_t(count), 0);
    for (int y = 0; y < std::min(H, labels.rows); ++y) {
        const int* line = labels.ptr<int>(y);
        for (int x = 0; x < std::min(H, labels.cols); ++x) {
            ++inCorner[size_t(line[x])];
        }
    }
    int chosen = 0;
    int best = 0;
    for (int label = 1; label < count; ++label) {
        if (inCorner[size_t(label)] > best) {
            best = inCorner[size_t(label)];
            chosen = label;
        }
    }
    // The winner must hold half of the corner square, so a dark mark near the corner is not
    // enough: with H = 13 it needs 84 of 169 pixels.
    if (chosen == 0 || best < (H * H) / 2) {
        return {};
    }
    const int width = stats.at<int>(chosen, cv::CC_STAT_WIDTH);
    const int height = stats.at<int>(chosen, cv::CC_STAT_HEIGHT);
    // Area relative to the r by r square. The region outside a quarter circle of radius r takes
    // about 0.215 of it, well inside the accepted 0.02 to 0.82.
    const double share = double(stats.at<int>(chosen, cv::CC_STAT_AREA)) / (double(s.r) * s.r);
    if (width < s.smallestSide || height < s.smallestSide || share < 0.02 || share > 0.82) {
        return {};
    }
    cv::Mat component;
    cv::compare(labels, chosen, component, cv::CMP_EQ);
    const cv::Mat finalKernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(s.dilation, s.dilation));
    // Grows the mask by 1 or 2 pixels to take in the blended pixels along the edge. This comes
    // after the size tests, which measure the component itself.
    cv::dilate(component, component, finalKernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
               cv::morphologyDefaultBorderValue());
    return component;
}

// The radius k (6..r) whose cut-off corner region best matches the mask,
// or 0 when no match reaches 0.55.
int estimateRadius(const cv::Mat& mask, int r)
{
    // Counts the marked pixels in a square slightly larger than r, so that background reaching
    // past the candidate arc lowers the score.
    const int n = std::min({mask.cols, mask.rows, r + 5});
    int total = 0;
    for (int i = 0; i < n; ++i) {
        const uchar* line = mask.ptr<uchar>(i);
        for (int j = 0; j < n; ++j) {
            total += line[j] ? 1 : 0;
        }
    }
    int bestK = 0;
    double bestScore = -1.0;
    for (int k = 6; k <= r; ++k) {
        int cut = 0;
        int covered = 0;
        const int limit = std::min(k, n);
        for (int i = 0; i < limit; ++i) {
            const uchar* line = mask.ptr<uchar>(i);
            const double dy = i + 0.5 - k;
            for (int j = 0; j < limit; ++j) {
                const double dx = j + 0.5 - k;
                // True for pixel centres outside the circle of radius k around (k, k), which is
                // the part a rounded corner cuts off.
                if (dx * dx + dy * dy > double(k) * k) {
                    ++cut;
                    covered += line[j] ? 1 : 0;
                }
            }
        }
        const double denominator = double(cut) + total;
        // Overlap score from 0 to 1, where 1 is an exact match. With 100 cut pixels, 120 marked
        // and 90 in both, it is 180 / 220 = 0.82.
        const double score = denominator < 1.0 ? 0.0 : 2.0 * covered / denominator;
        // The strict comparison keeps the smallest k when scores tie.
        if (score > bestScore) {
            bestScore = score;
            bestK = k;
        }
    }
    return bestScore >= 0.55 ? bestK : 0;
}

// The page region of the editor: the detected page when it is large enough,
// else the whole image.
QRect editorRegion(const QImage& source)
{
    const QRect whole = source.rect();
    const QPolygonF quad = DocumentDetector().detectDocument(source);
    if (quad.size() != 4) {
        return whole;
    }
    // Rounding outwards to whole pixels can step over the image edge, hence the intersection.
    const QRect found = quad.boundingRect().toAlignedRect().intersected(whole);
    // A find narrower or lower than 18 percent of the image is dropped: at a width of 1000 it
    // needs 180 pixels.
    if (found.width() >= 0.18 * source.width() && found.height() >= 0.18 * source.height()) {
        return found;
    }
    return whole;
}

QImage roundCorners(const QImage& source, int radius, const QRect& givenRegion)
{
    cv::Mat bgr = CvEngine::qImageToMat(source);
    if (bgr.empty()) {
        return source;
    }
    // A valid region selects both the area and the method: white paint outside an arc. Otherwise
    // the page is detected and its corners are inpainted.
    const bool capture = givenRegion.isValid();
    const QRect region = (capture ? givenRegion : editorRegion(source)).intersected(source.rect());
    const int m = std::min(region.width(), region.height());
    // From 24 pixels on, a third of the side is at least 8, so the lower bound of 6 for r fits and
    // the windows stay inside the region.
    if (m <= 23) {
        return source;
    }
    const CornerSizes s = cornerSizes(m, radius);
    const int L = s.window;
    // QRect::right() and bottom() are the last pixel inside, hence the + 1: a region 100 wide from
    // 0 with L = 20 starts its right windows at 80. The order matches the corner numbers and
    // kFlipCodes.
    const cv::Point origins[4] = {{region.left(), region.top()},
                                  {region.right() - L + 1, region.top()},
                                  {region.right() - L + 1, region.bottom() - L + 1},
                                  {region.left(), region.bottom() - L + 1}};
    // The radius estimate is only read by capture with an automatic radius.
    const bool wantEstimate = capture && radius <= 0;
    std::vector<CornerPatch> patches;
    for (int corner = 0; corner < 4; ++corner) {
        CornerPatch p;
        p.corner = corner;
        p.window = cv::Rect(origins[corner], cv::Size(L, L));
        p.patch = mirrored(bgr(p.window), corner);
        p.mask = backgroundMask(p.patch, s);
        if (p.mask.empty() || cv::countNonZero(p.mask) == 0) {
            continue;
        }
        if (wantEstimate) {
            p.estimatedRadius = estimateRadius(p.mask, s.r);
        }
        patches.push_back(std::move(p));
    }
    // One matching corner alone may be page content, so the page changes only when at least two
    // show background.
    if (patches.size() < 2) {
        return source;
    }

    if (capture) {
        // A given radius is used as limited by cornerSizes. In automatic mode the upper median of
        // the estimates gives all corners the same arc, and r remains when no corner had an
        // estimate.
        int u = s.r;
        if (radius <= 0) {
            std::vector<int> estimates;
            for (const CornerPatch& p : patches) {
                if (p.estimatedRadius > 0) {
                    estimates.push_back(p.estimatedRadius);
                }
            }
            if (!estimates.empty()) {
                std::sort(estimates.begin(), estimates.end());
                u = estimates[estimates.size() / 2];
            }
        }
        // Draws the stencil at four times the size: a filled square, from which the circle is
        // cleared, leaves only the area outside the arc. Shrinking with INTER_AREA turns partial
        // coverage into values between 0 and 255, which gives a smooth edge.
        cv::Mat large = cv::Mat::zeros(4 * L, 4 * L, CV_8U);
        const int side = std::min(4 * u, 4 * L);
        large(cv::Rect(0, 0, side, side)).setTo(255);
        cv::circle(large, cv::Point(4 * u, 4 * u), 4 * u, cv::Scalar(0), cv::FILLED, cv::LINE_8, 0);
        cv::Mat stencil;
        cv::resize(large, stencil, cv::Size(L, L), 0, 0, cv::INTER_AREA);
        for (CornerPatch& p : patches) {
            for (int y = 0; y < L; ++y) {
                const uchar* a = stencil.ptr<uchar>(y);
                auto* line = p.patch.ptr<cv::Vec3b>(y);
                for (int x = 0; x < L; ++x) {
                    if (a[x] == 0) {
                        continue;
                    }
                    for (int c = 0; c < 3; ++c) {
                        // Blends towards white by coverage; the + 127 rounds the division. A value
                        // of 100 at coverage 128 becomes 178.
                        line[x][c] = static_cast<uchar>((line[x][c] * (255 - a[x]) + 255 * a[x] + 127) / 255);
                    }
                }
            }
        }
    } else {
        // Grows with the corner but stays within 3 to 12: r = 80 gives 9.6.
        const double inpaintRadius = std::clamp(0.12 * s.r, 3.0, 12.0);
        for (CornerPatch& p : patches) {
            cv::Mat inpainted;
            cv::inpaint(p.patch, p.mask, inpainted, inpaintRadius, cv::INPAINT_TELEA);
            inpainted.copyTo(p.patch, p.mask);
        }
    }
    for (const CornerPatch& p : patches) {
        // Mirrors the patch back and writes through the view into bgr. Size and type match, so
        // copyTo fills the page pixels and does not allocate a new matrix.
        mirrored(p.patch, p.corner).copyTo(bgr(p.window));
    }
    QImage result = CvEngine::matToQImage(bgr);
    if (result.isNull()) {
        return source;
    }
    // The matrix carries neither resolution nor colour space, so both are taken over from the
    // source.
    result.setDotsPerMeterX(source.dotsPerMeterX());
    result.setDotsPerMeterY(source.dotsPerMeterY());
    result.setColorSpace(source.colorSpace());
    return result;
}

QImage fillHoles(const QImage& source, const QVariantMap& params)
{
    PunchHoleFillSettings settings;
    const QString minKey = QStringLiteral("holeMinRadiusMm");
    const QString maxKey = QStringLiteral("holeMaxRadiusMm");
    // One millimetre key is enough to select this mode, and the pixel and edge parameters are then
    // ignored. Both values must convert and satisfy 1 <= minimum <= maximum <= 100, or the source
    // is returned; NaN fails the comparisons too.
    if (params.contains(minKey) || params.contains(maxKey)) {
        bool minOk = false;
        bool maxOk = false;
        const double minimum = params.value(minKey).toDouble(&minOk);
        const double maximum = params.value(maxKey).toDouble(&maxOk);
        if (!(minOk && maxOk && minimum >= 1.0 && maximum >= minimum && maximum <= 100.0)) {
            return source;
        }
        const double pixelsPerMm =
            source.dotsPerMeterX() > 0 ? source.dotsPerMeterX() / 1000.0 : 11.811023622047244;
        // The parameters are radii but the settings are diameters, hence the factor 2. At the
        // fallback scale a radius of 3 mm becomes 71 pixels.
        settings.minDiameter = static_cast<int>(std::round(2.0 * minimum * pixelsPerMm));
        settings.maxDiameter = static_cast<int>(std::round(2.0 * maximum * pixelsPerMm));
        settings.left = settings.right = settings.top = settings.bottom = true;
    } else {
        settings.minDiameter = params.value(QStringLiteral("minDiameter"), 8).toInt();
        settings.maxDiameter = params.value(QStringLiteral("maxDiameter"), 60).toInt();
        settings.left = params.value(QStringLiteral("left"), true).toBool();
        settings.right = params.value(QStringLiteral("right"), true).toBool();
        settings.top = params.value(QStringLiteral("top"), false).toBool();
        settings.bottom = params.value(QStringLiteral("bottom"), false).toBool();
    }
    return fillPunchHoles(source, settings).image;
}

} // namespace

// Each channel has its own median, so the result can be a colour that no single pixel has. The
// check for an empty overlap keeps upperMedian from getting an empty vector, and the zeros it
// returns look the same as black.
std::array<double, 3> medianColorInRect(const cv::Mat& mat, const cv::Rect& rect)
{
    const cv::Rect clipped = rect & cv::Rect(0, 0, mat.cols, mat.rows);
    if (clipped.empty()) {
        return {0.0, 0.0, 0.0};
    }
    std::array<double, 3> result{};
    std::vector<double> values;
    values.reserve(size_t(clipped.area()));
    for (int c = 0; c < 3; ++c) {
        values.clear();
        for (int y = clipped.y; y < clipped.y + clipped.height; ++y) {
            const auto* line = mat.ptr<cv::Vec3b>(y);
            for (int x = clipped.x; x < clipped.x + clipped.width; ++x) {
                values.push_back(line[x][c]);
            }
        }
        result[size_t(c)] = upperMedian(values);
    }
    return result;
}

// Serves as a measure of spread that a few outliers do not move: at least half of the pixels lie
// within the returned distance of the reference.
double medianColorDistanceInRect(const cv::Mat& mat, const cv::Rect& rect, const std::array<double, 3>& reference)
{
    const cv::Rect clipped = rect & cv::Rect(0, 0, mat.cols, mat.rows);
    if (clipped.empty()) {
        return 0.0;
    }
    std::vector<double> distances;
    distances.reserve(size_t(clipped.area()));
    for (int y = clipped.y; y < clipped.y + clipped.height; ++y) {
        const auto* line = mat.ptr<cv::Vec3b>(y);
        for (int x = clipped.x; x < clipped.x + clipped.width; ++x) {
            distances.push_back(distance3(line[x], reference));
        }
    }
    return upperMedian(distances);
}

bool isCornerHoleTool(const QString& engineId)
{
    return engineId == QLatin1String("round-corner") || engineId == QLatin1String("hole-fill");
}

QImage applyCornerHoleTool(const QString& engineId, const QImage& source, const QVariantMap& params)
{
    if (source.isNull() || !isCornerHoleTool(engineId)) {
        return {};
    }
    if (engineId == QLatin1String("round-corner")) {
        // The empty QRect is invalid and so selects the page detection in roundCorners.
        return applyRoundCorners(source, params.value(QStringLiteral("radius"), 0).toInt(), QRect());
    }
    return applyHoleFillTool(source, params);
}

QImage applyRoundCorners(const QImage& source, int radius, const QRect& region)
{
    if (source.isNull()) {
        return {};
    }
    return detail::guardedToolCall(nullptr, [&] { return roundCorners(source, radius, region); });
}

// An invalid region is not refused here; it leads to the same page detection and inpainting as the
// editor call.
QImage applyCaptureRoundCorners(const QImage& source, const QRect& region, int radius)
{
    return applyRoundCorners(source, radius, region);
}

QImage applyHoleFillTool(const QImage& source, const QVariantMap& params)
{
    if (source.isNull()) {
        return {};
    }
    return detail::guardedToolCall(nullptr, [&] { return fillHoles(source, params); });
}

QImage applyCaptureHoleFill(const QImage& source, const PunchHoleFillSettings& settings)
{
    // Sets no millimetre key, so fillHoles takes its pixel branch and rebuilds these six settings
    // unchanged.
    const QVariantMap params{{QStringLiteral("minDiameter"), settings.minDiameter},
                             {QStringLiteral("maxDiameter"), settings.maxDiameter},
                             {QStringLiteral("left"), settings.left},
                             {QStringLiteral("right"), settings.right},
                             {QStringLiteral("top"), settings.top},
                             {QStringLiteral("bottom"), settings.bottom}};
    return applyHoleFillTool(source, params);
}

} // namespace doc::imaging
