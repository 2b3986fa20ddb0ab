/*
 * Finds coloured head ink and red seals on a page and returns them as a label image with a soft
 * weight and the paper brightness. The page is scaled down if needed, its colour planes are
 * computed once, and per-pixel tests turn them into loose and strict ink masks. The searches then
 * share one state and must run in order: rule lines first, because the lowest rule limits the head
 * text from below and tells the seal search where to start. Seals come last and overwrite head
 * labels where both claim a pixel.
 */
#include "doc-imaging/src/opencv/doc_head_mask.h"

#include "doc-imaging/cv_engine.h"
#include "doc-imaging/detail/bounded_sort.h"
#include "doc-imaging/src/opencv/disc_morphology.h"
#include "doc-imaging/src/opencv/kernel_support.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace doc::imaging {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxSeals = 6;
// An A4 page at 300 dpi (2480 x 3508): the area the size rules refer to.
constexpr double kReferencePageArea = 8699840.0;

cv::Rect toCv(const QRect& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

// Paper brightness: the value channel with dark strokes closed away.
cv::Mat paperBrightness(const cv::Mat& hsv)
{
    cv::Mat value;
    cv::extractChannel(hsv, value, 2);
    // The disc grows with the page, 0.9% of the shorter side but at least 7: a side of 1000 gives
    // 9, which closes dark strokes up to about 18 pixels wide.
    const int radius = std::max(detail::roundAway(std::min(hsv.cols, hsv.rows) * 0.009), 7);
    // Source and result may be the same here, because the closing dilates into a temporary before
    // it writes.
    detail::closeDisc(value, value, radius);
    // An empty kernel size lets OpenCV derive it from the sigma.
    cv::GaussianBlur(value, value, cv::Size(0, 0), 3.0, 3.0, cv::BORDER_DEFAULT);
    return value;
}

// The colour planes both ink tests read: HSV, Lab a* and its
// neighbourhood mean.
struct InkPlanes {
    // Computed once per page, so that the test for the head colour and the one for red seals can
    // share them.
    cv::Mat hsv;
    cv::Mat a;
    cv::Mat aMean;
};

InkPlanes inkPlanes(const cv::Mat& bgr)
{
    InkPlanes planes;
    cv::cvtColor(bgr, planes.hsv, cv::COLOR_BGR2HSV);
    cv::Mat lab;
    cv::cvtColor(bgr, lab, cv::COLOR_BGR2Lab);
    // Channel 1 of Lab is a*, which rises towards red and falls towards green.
    cv::extractChannel(lab, planes.a, 1);
    // Ink redder (or greener) than the paper around it stands out even
    // where its hue is off.
    cv::GaussianBlur(planes.a, planes.aMean, cv::Size(0, 0), 13.0, 13.0, cv::BORDER_DEFAULT);
    return planes;
}

// Fills both masks in one pass over the page. The strict limits lie inside the loose ones, so a
// strict pixel is also a loose one: loose gives the shapes, strict confirms that they hold real
// colour. A range of rows writes just its own rows, so ranges can run side by side.
void classifyInk(const cv::Mat& bgr, const InkPlanes& planes, int headKind, cv::Mat& loose, cv::Mat& strict)
{
    loose.create(bgr.size(), CV_8UC1);
    strict.create(bgr.size(), CV_8UC1);
    const bool green = headKind != 0;
    detail::forEachRowRange(bgr.rows, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const uchar* px = bgr.ptr<uchar>(y);
            const uchar* hsvRow = planes.hsv.ptr<uchar>(y);
            const uchar* aRow = planes.a.ptr<uchar>(y);
            const uchar* meanRow = planes.aMean.ptr<uchar>(y);
            uchar* looseRow = loose.ptr<uchar>(y);
            uchar* strictRow = strict.ptr<uchar>(y);
            for (int x = 0; x < bgr.cols; ++x) {
                const int b = px[3 * x];
                const int g = px[3 * x + 1];
                const int r = px[3 * x + 2];
                // 8-bit OpenCV hue is stored in steps of two degrees; doubling gives 0 to 358.
                const int h = 2 * hsvRow[3 * x];
                const int sat = hsvRow[3 * x + 1];
                const int v = hsvRow[3 * x + 2];
                // Positive where the pixel is redder than its surroundings, negative where it is
                // greener, hence the minus sign in the green test.
                const int contrast = aRow[x] - meanRow[x];
                bool isLoose = false;
                bool isStrict = false;
                if (green) {
                    const int dom = g - std::max(b, r);
                    // Two ways to pass: a hue in range with some saturation, or weaker saturation
                    // if the pixel is clearly greener than its surroundings.
                    isLoose = v >= 32 && dom >= 2 && ((h >= 62 && h <= 178 && sat >= 20) || (sat >= 13 && -contrast >= 3));
                    isStrict = v >= 40 && dom >= 5 && h >= 76 && h <= 166 && sat >= 44;
                } else {
                    const int dom = r - std::max(b, g);
                    // Distance from pure red around the hue circle, so 350 degrees counts as 10,
                    // just like 10 itself.
                    const int d = std::min(h, 360 - h);
                    isLoose = v >= 32 && dom >= 3 && ((d <= 36 && sat >= 22) || (sat >= 14 && contrast >= 4));
                    // For example (200, 120, 120) has dominance 80, hue 0 and saturation 102, and
                    // passes both tests.
                    isStrict = v >= 42 && dom >= 7 && d <= 24 && sat >= 48;
                }
                looseRow[x] = isLoose ? 255 : 0;
                strictRow[x] = isStrict ? 255 : 0;
            }
        }
    });
}

// Bounding box and pixel count of one component. The position is relative to the image that was
// labelled, often a crop, so users add the crop's origin to get page coordinates.
struct ComponentBox {
    int label = 0;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int area = 0;
};

struct Components {
    cv::Mat labels;
    std::vector<ComponentBox> boxes; // index 0 is the background
};

Components components(const cv::Mat& binary)
{
    Components result;
    cv::Mat stats;
    cv::Mat centroids;
    // 8-connectivity keeps strokes together that touch just at a corner. The count includes the
    // background, which is why loops over the boxes start at 1.
    const int count = cv::connectedComponentsWithStats(binary, result.labels, stats, centroids, 8, CV_32S);
    result.boxes.resize(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        result.boxes[static_cast<size_t>(i)] = {i,
                                                stats.at<int>(i, cv::CC_STAT_LEFT),
                                                stats.at<int>(i, cv::CC_STAT_TOP),
                                                stats.at<int>(i, cv::CC_STAT_WIDTH),
                                                stats.at<int>(i, cv::CC_STAT_HEIGHT),
                                                stats.at<int>(i, cv::CC_STAT_AREA)};
    }
    return result;
}

// Sets `labels` to `value` on the pixels of `componentLabels` equal to
// `label` inside `box` (all in the coordinates of `area`).
void labelComponent(cv::Mat& labels, const cv::Rect& area, const cv::Mat& componentLabels, const ComponentBox& c,
                    uchar value)
{
    const cv::Rect box(c.x, c.y, c.w, c.h);
    // A view into labels, so writing to it changes the page-sized image.
    cv::Mat target = labels(area)(box);
    const cv::Mat source = componentLabels(box);
    for (int y = 0; y < box.height; ++y) {
        const int* from = source.ptr<int>(y);
        uchar* to = target.ptr<uchar>(y);
        for (int x = 0; x < box.width; ++x) {
            // Boxes of different components can overlap, so the label decides and not the box.
            if (from[x] == c.label) {
                to[x] = value;
            }
        }
    }
}

// Inputs and progress shared by the three searches. It holds references, so the mask and the ink
// images must outlive it.
struct SearchState {
    DocHeadMask& mask;
    const cv::Mat& looseHead;
    const cv::Mat& strictHead;
    const cv::Mat& looseRed;
    bool automatic = true;
    // Page row just below the lowest rule found, or -1 while there is none.
    int lineBottom = -1;
};

// Long thin horizontal runs of head ink in the band: the rules under the
// head. They limit the head downwards.
void findRuleLines(SearchState& s, const cv::Rect& band)
{
    const int height = s.mask.labels.rows;
    // A copy: the opening must not see ink beside the band.
    const cv::Mat crop = s.looseHead(band).clone();
    // Opening with a k x 1 element deletes horizontal runs shorter than k: in a band 1000 wide,
    // runs under 100 pixels vanish, and letters with them.
    const int k = std::max(band.width / 10, 15);
    cv::Mat opened;
    cv::morphologyEx(crop, opened, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, 1)),
                     cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    const Components found = components(opened);
    const int tallest = std::max(detail::roundAway(height * 0.012), 6);
    for (size_t i = 1; i < found.boxes.size(); ++i) {
        const ComponentBox& c = found.boxes[i];
        // A rule spans at least a fifth of the band and is at least 14 times as wide as high. In a
        // band 1000 wide, 300 x 5 passes with a ratio of 60, while 300 x 25 fails with 12.
        if (c.w < 0.2 * band.width || c.h > tallest || static_cast<double>(c.w) / std::max(c.h, 1) < 14.0) {
            continue;
        }
        // The opening drops the ragged edge rows of a rule, so the stripe takes in a little more
        // above and below, clipped to the band.
        const int top = std::max(c.y - 2, 0);
        const cv::Rect stripe(c.x, top, c.w, std::min(band.height - top, c.h + 4));
        // Masked with the unopened ink, so paper pixels inside the stripe stay unlabelled.
        s.mask.labels(band)(stripe).setTo(1, crop(stripe));
        ++s.mask.headLineCount;
        // Boxes are relative to the band; adding band.y gives a page row.
        s.lineBottom = std::max(s.lineBottom, band.y + c.y + c.h);
    }
}

// Tells whether two boxes could be characters of one line: similar height, similar vertical centre
// and a small gap. For heights 20 and 30 the centres may differ by 30 pixels and the gap may be
// 120, or widthGap if that is larger.
bool areNeighbours(const ComponentBox& a, const ComponentBox& b, int widthGap)
{
    const int hmin = std::min(a.h, b.h);
    const int hmax = std::max(a.h, b.h);
    // Rejecting empty heights and ratios above 4 keeps specks and accents from vouching for large
    // characters.
    if (hmin <= 0 || hmax > 4 * hmin) {
        return false;
    }
    if (std::abs((a.h / 2 + a.y) - (b.h / 2 + b.y)) > std::max(hmax, 4)) {
        return false;
    }
    // Boxes that overlap horizontally have a negative distance, which counts as gap 0.
    const int gap = std::max(0, std::max(a.x, b.x) - std::min(a.x + a.w, b.x + b.w));
    return gap <= std::max(4 * hmax, widthGap);
}

// Characters of the head: coloured components of text size that stand in a
// row with others (automatic mode) or anything plausible inside a given
// region.
void findHeadText(SearchState& s, const cv::Rect& band)
{
    const int width = s.mask.labels.cols;
    const int height = s.mask.labels.rows;
    cv::Rect area = band;
    // Text below the lowest rule is body text in automatic mode. With the band at row 0 and
    // lineBottom 150, rows 0 to 150 remain. A region given by the caller is searched whole.
    if (s.automatic && s.lineBottom > band.y) {
        const int last = std::min(band.y + band.height - 1, s.lineBottom);
        area.height = last - band.y + 1;
    }
    const Components found = components(s.looseHead(area));

    // Strict pixels per component, indexed by label. They later weed out components made up of
    // faint, doubtful colour.
    std::vector<int> strictCounts(found.boxes.size(), 0);
    const cv::Mat strict = s.strictHead(area);
    for (int y = 0; y < area.height; ++y) {
        const int* label = found.labels.ptr<int>(y);
        const uchar* set = strict.ptr<uchar>(y);
        for (int x = 0; x < area.width; ++x) {
            if (label[x] > 0 && set[x] != 0) {
                ++strictCounts[static_cast<size_t>(label[x])];
            }
        }
    }

    const double pageArea = static_cast<double>(width) * height;
    // Limits in pixels follow the analysis size: 3 pixels on the reference page, fewer on a
    // smaller one, but at least 2.
    const int minArea = std::max(detail::roundAway(3.0 * pageArea / kReferencePageArea), 2);
    const int minStrict = std::max(minArea / 2, 2);
    // Automatic mode allows characters up to 7.5% of the page height; a region given by the caller
    // may hold larger ones.
    const int maxHeight = s.automatic ? std::max(detail::roundAway(height * 0.075), 10) : height;
    const int longStroke = detail::roundAway(width * 0.08);
    const int blockWidth = detail::roundAway(width * 0.025);
    const int blockHeight = detail::roundAway(height * 0.018);
    std::vector<ComponentBox> candidates;
    for (size_t i = 1; i < found.boxes.size(); ++i) {
        const ComponentBox& c = found.boxes[i];
        if (c.area < minArea || strictCounts[i] < minStrict || c.w <= 0 || c.h <= 0 || c.h > maxHeight) {
            continue;
        }
        // Rules are labelled by findRuleLines already; here long thin strokes would just pass for
        // text.
        if (static_cast<double>(c.w) / c.h > 14.0 && c.w > longStroke) {
            continue;
        }
        const double fill = static_cast<double>(c.area) / (static_cast<double>(c.w) * c.h);
        // Characters leave gaps in their box, so a large box filled by more than 72% is a bar or a
        // patch of colour.
        if (fill > 0.72 && c.w > blockWidth && c.h > blockHeight) {
            continue;
        }
        // On a 1000 x 1400 page this drops components of more than 6300 pixels.
        if (s.automatic && c.area > 0.0045 * pageArea) {
            continue;
        }
        candidates.push_back(c);
    }

    const int widthGap = detail::roundAway(width * 0.025);
    for (size_t i = 0; i < candidates.size(); ++i) {
        const ComponentBox& c = candidates[i];
        // In a region chosen by the caller, passing the size tests is enough; no row of neighbours
        // is asked for.
        bool take = !s.automatic;
        if (!take) {
            int neighbours = 0;
            // Stops at the second neighbour, which keeps this pairwise search short on lines full
            // of text.
            for (size_t j = 0; j < candidates.size() && neighbours < 2; ++j) {
                if (j != i && areNeighbours(c, candidates[j], widthGap)) {
                    ++neighbours;
                }
            }
            // A lone component counts when it is a wide, airy group of
            // characters that merged into one.
            take = neighbours >= 2
                || (static_cast<double>(c.w) / std::max(c.h, 1) >= 2.2
                    && static_cast<double>(c.area) / std::max(c.w * c.h, 1) < 0.65);
        }
        if (take) {
            labelComponent(s.mask.labels, area, found.labels, c, 1);
            ++s.mask.headComponentCount;
        }
    }
}

// The box is in page coordinates and tight around the ink itself, not the dilated blob.
struct SealCandidate {
    cv::Rect rect;
    double score = 0.0;
};

// The defaults are the worst case: nothing covered, all ink outside.
struct RingMeasures {
    double coverage = 0.0;
    double outerRatio = 1.0;
};

// How much of an ellipse around the box the ink covers, and how much ink
// lies outside it.
RingMeasures ringMeasures(const cv::Mat& looseRed, const cv::Rect& rect)
{
    const int cx = rect.x + rect.width / 2;
    const int cy = rect.y + rect.height / 2;
    // Half axes of at least 1 keep the divisions below defined for tiny boxes.
    const double ax = std::max(rect.width / 2, 1);
    const double ay = std::max(rect.height / 2, 1);
    // 24 sectors of 15 degrees; one inked pixel in the ring marks its sector.
    std::array<bool, 24> sectors{};
    long inner = 0;
    long outer = 0;
    for (int py = rect.y; py < rect.y + rect.height; ++py) {
        const uchar* row = looseRed.ptr<uchar>(py);
        for (int px = rect.x; px < rect.x + rect.width; ++px) {
            if (row[px] == 0) {
                continue;
            }
            const double u = (px - cx) / ax;
            const double v = (py - cy) / ay;
            // Distance scaled by the half axes: 0 at the centre, 1 on the ellipse that touches the
            // box sides, about 1.41 in the corners.
            const double q = std::sqrt(u * u + v * v);
            if (q >= 0.62 && q <= 1.14) {
                double theta = std::atan2(v, u);
                if (theta < 0.0) {
                    theta += 2.0 * kPi;
                }
                // An angle of 100 degrees gives 6.67 and so sector 6. The clamp catches an angle
                // that rounds up to a full turn.
                const int sector = std::clamp(static_cast<int>(std::floor(theta / (2.0 * kPi) * 24.0)), 0, 23);
                sectors[static_cast<size_t>(sector)] = true;
            }
            // Ink near the centre, such as an emblem, is ignored. Ink beyond 1.1 is counted in
            // both sums, so the ratio stays between 0 and 1: 90 of 900 pixels gives 0.1.
            if (q >= 0.45) {
                ++inner;
                if (q > 1.1) {
                    ++outer;
                }
            }
        }
    }
    RingMeasures m;
    m.coverage = static_cast<double>(std::count(sectors.begin(), sectors.end(), true)) / 24.0;
    m.outerRatio = inner > 0 ? static_cast<double>(outer) / static_cast<double>(inner) : 1.0;
    return m;
}

// Best agreement of an ink outline with its fitted ellipse, 0..1.
double ellipseFit(const cv::Mat& looseRed, const cv::Rect& rect)
{
    cv::Mat ink = looseRed(rect).clone();
    std::vector<std::vector<cv::Point>> contours;
    // Lists inner outlines too, as either edge of a ring may fit best, and keeps every outline
    // point so that the mean below weighs the whole length evenly.
    cv::findContours(ink, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
    const double longSide = std::max(rect.width, rect.height);
    const double shortSide = std::min(rect.width, rect.height);
    double best = 0.0;
    for (const std::vector<cv::Point>& contour : contours) {
        // fitEllipse needs at least five points; shorter outlines than 12 say little about a
        // shape.
        if (contour.size() < 12) {
            continue;
        }
        const cv::RotatedRect e = cv::fitEllipse(contour);
        const double a = std::max(e.size.width, e.size.height);
        const double b = std::min(e.size.width, e.size.height);
        // Skips ellipses too small for the box or too flat, such as those fitted to single
        // characters. The test for b also keeps the half axes used as divisors above zero.
        if (a < 0.42 * longSide || b <= 1.0 || a / b > 2.4 || b < 0.32 * shortSide) {
            continue;
        }
        const double radians = e.angle * kPi / 180.0;
        const double c = std::cos(radians);
        const double s = std::sin(radians);
        const double halfW = e.size.width / 2.0;
        const double halfH = e.size.height / 2.0;
        double deviation = 0.0;
        for (const cv::Point& p : contour) {
            const double dx = p.x - e.center.x;
            const double dy = p.y - e.center.y;
            // The point is turned into the ellipse's own axes and scaled, so a point on the
            // ellipse lies at distance 1 from the centre.
            const double rx = (dx * c + dy * s) / halfW;
            const double ry = (-dx * s + dy * c) / halfH;
            // Capped at 1 so that a few stray points cannot dominate the mean.
            deviation += std::min(std::abs(std::sqrt(rx * rx + ry * ry) - 1.0), 1.0);
        }
        const double mean = deviation / static_cast<double>(contour.size());
        // A mean deviation of 0.06 scores 0.75, and 0.24 or more scores 0.
        best = std::max(best, std::clamp(1.0 - mean / 0.24, 0.0, 1.0));
    }
    return best;
}

// Pixel limits for the longer side of a seal. Below smallSide the ring has to be more complete.
struct SealSizes {
    double minSide = 0.0;
    double maxSide = 0.0;
    double smallSide = 0.0;
};

// Appends the seals found with one dilation radius. The ink is thickened until a broken ring forms
// one blob, and every blob is then measured on the original ink. The same seal may turn up for
// several radii; findSeals drops the repeats.
void collectSealCandidates(const cv::Mat& looseRed, const cv::Rect& area, int radius, const SealSizes& sizes,
                           std::vector<SealCandidate>& out)
{
    const cv::Mat ink = looseRed(area);
    cv::Mat blob;
    detail::dilateDisc(ink, blob, radius);
    cv::morphologyEx(blob, blob, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)),
                     cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(blob, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    std::vector<cv::Point> points;
    for (const std::vector<cv::Point>& contour : contours) {
        const cv::Rect br = cv::boundingRect(contour);
        if (br.empty()) {
            continue;
        }
        cv::Mat filled = cv::Mat::zeros(br.size(), CV_8U);
        const std::vector<std::vector<cv::Point>> one{contour};
        // The negative offset moves the outline from area coordinates into the small mask.
        cv::drawContours(filled, one, 0, cv::Scalar(255), cv::FILLED, cv::LINE_8, cv::noArray(), INT_MAX, -br.tl());
        // Leaves just real ink within the outline, so the box loses the margin that the dilation
        // added.
        cv::bitwise_and(filled, ink(br), filled);
        cv::findNonZero(filled, points);
        if (points.empty()) {
            continue;
        }
        // Offsets add up from blob to area to page: a point box at (3, 3), blob at (100, 50) and
        // area at (0, 400) give (103, 453).
        const cv::Rect rect = cv::boundingRect(points) + br.tl() + area.tl();
        const int side = std::max(rect.width, rect.height);
        const double aspect = static_cast<double>(rect.width) / std::max(rect.height, 1);
        if (side < sizes.minSide || side > sizes.maxSide || aspect < 0.45 || aspect > 2.2) {
            continue;
        }
        const double density = static_cast<double>(cv::countNonZero(looseRed(rect))) / std::max(rect.area(), 1);
        // Too little ink is scattered noise, too much is a solid patch and not a ring with
        // lettering.
        if (density < 0.008 || density > 0.56) {
            continue;
        }
        const double length = cv::arcLength(contour, true);
        // 1 for a circle and about 0.79 for a square. Outlines without length, such as a single
        // point, get 0.
        const double circularity = length > 0.0 ? 4.0 * kPi * std::abs(cv::contourArea(contour)) / (length * length) : 0.0;
        const RingMeasures ring = ringMeasures(looseRed, rect);
        const double fit = ellipseFit(looseRed, rect);
        const bool small = side < sizes.smallSide;
        // The weights add up to 1. Fit 0.8, coverage 0.9, circularity 0.7, density 0.2 and outer
        // ratio 0.05 give 0.858.
        const double score = 0.25 * fit + 0.42 * ring.coverage + 0.15 * std::min(circularity, 1.0)
            + 0.08 * std::min(density / 0.16, 1.0) + 0.1 * (1.0 - ring.outerRatio);
        // Each measure has its own limit, so a high score cannot hide one bad value. Coverage
        // means at least 12 of the 24 sectors, or 17 for small seals.
        if (circularity >= 0.12 && ring.coverage >= (small ? 0.68 : 0.46) && ring.outerRatio <= 0.15 && fit >= 0.45
            && score >= 0.5) {
            out.push_back({rect, score});
        }
    }
}

// Red rings below the head (or inside the given region): up to six seals,
// best first, overlapping finds merged.
void findSeals(SearchState& s)
{
    DocHeadMask& mask = s.mask;
    const int width = mask.labels.cols;
    const int height = mask.labels.rows;
    cv::Rect area = toCv(mask.region);
    if (s.automatic) {
        // Starts below the lowest rule, or without a rule below the top 30% of the page, to keep
        // red head text out.
        const int top = s.lineBottom >= 0 ? std::min(height, s.lineBottom + 1) : detail::roundAway(height * 0.3);
        area = cv::Rect(0, top, width, std::max(height - top, 0));
    }
    if (area.empty()) {
        return;
    }
    const int side = std::min(width, height);
    // Small radii keep a seal apart from nearby ink, large ones bridge worn rings. A shorter side
    // of 2000 gives 5, 10 and 18.
    std::vector<int> radii{std::max(detail::roundAway(0.0025 * side), 1), std::max(detail::roundAway(0.005 * side), 2),
                           std::max(detail::roundAway(0.009 * side), 3)};
    std::sort(radii.begin(), radii.end());
    // On small pages radii can coincide; a repeated one would just find the same candidates again.
    radii.erase(std::unique(radii.begin(), radii.end()), radii.end());
    const SealSizes sizes{std::max(0.018 * side, 12.0), 0.45 * side, 0.045 * side};

    std::vector<SealCandidate> candidates;
    for (int radius : radii) {
        collectSealCandidates(s.looseRed, area, radius, sizes, candidates);
    }
    // Best first, because the loop below keeps a box and drops later ones that overlap it.
    detail::boundedSort(candidates, [](const SealCandidate& a, const SealCandidate& b) { return a.score > b.score; });

    std::vector<cv::Rect> kept;
    for (const SealCandidate& candidate : candidates) {
        if (static_cast<int>(kept.size()) >= kMaxSeals) {
            break;
        }
        const bool overlaps = std::any_of(kept.begin(), kept.end(), [&candidate](const cv::Rect& k) {
            // Measured against the smaller box, so a 40 x 40 find inside a 100 x 100 seal is
            // dropped: 1600 is more than 720.
            return (candidate.rect & k).area() > 0.45 * std::min(candidate.rect.area(), k.area());
        });
        if (overlaps) {
            continue;
        }
        // Relabels all loose red ink in the box, including pixels marked as head ink before.
        mask.labels(candidate.rect).setTo(2, s.looseRed(candidate.rect));
        kept.push_back(candidate.rect);
        ++mask.sealCount;
    }
}

} // namespace

void inkColorMasks(const cv::Mat& bgr, int headKind, cv::Mat& loose, cv::Mat& strict)
{
    classifyInk(bgr, inkPlanes(bgr), headKind, loose, strict);
}

// Runs the whole analysis. The labels stay empty if the page can't be converted, and are all 0 if
// the region misses the page; callers must expect both.
DocHeadMask buildDocHeadMask(const QImage& page, const DocHeadRecolorOptions& options)
{
    DocHeadMask mask;
    const int longest = std::max(page.width(), page.height());
    // Pages are scaled down but not up: a longest side of 3508 with a limit of 1754 gives 0.5.
    if (longest > options.maxAnalysisSide) {
        mask.scale = static_cast<double>(options.maxAnalysisSide) / longest;
    }
    const int width = std::max(1, detail::roundAway(page.width() * mask.scale));
    const int height = std::max(1, detail::roundAway(page.height() * mask.scale));
    const QImage analysis = mask.scale < 1.0
        ? page.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        : page;
    const cv::Mat bgr = CvEngine::qImageToMat(analysis);
    if (bgr.empty()) {
        return mask;
    }
    mask.labels = cv::Mat::zeros(bgr.size(), CV_8UC1);
    const InkPlanes planes = inkPlanes(bgr);
    mask.background = paperBrightness(planes.hsv);

    const bool automatic = options.region.isEmpty();
    const QRect bounds(0, 0, bgr.cols, bgr.rows);
    if (automatic) {
        mask.region = bounds;
    } else {
        const QRect& r = options.region;
        // The caller's region is in image pixels. It keeps at least one pixel after scaling and is
        // then clipped to the page.
        mask.region = QRect(detail::roundAway(r.x() * mask.scale), detail::roundAway(r.y() * mask.scale),
                            std::max(1, detail::roundAway(r.width() * mask.scale)),
                            std::max(1, detail::roundAway(r.height() * mask.scale)))
                          .intersected(bounds);
    }
    if (mask.region.isEmpty()) {
        return mask;
    }

    cv::Mat looseHead;
    cv::Mat strictHead;
    classifyInk(bgr, planes, options.headKind, looseHead, strictHead);
    // Seals are red whatever the head colour.
    cv::Mat looseRed;
    if (options.headKind != 0) {
        cv::Mat strictRed;
        classifyInk(bgr, planes, 0, looseRed, strictRed);
    } else {
        // Shares the pixels instead of testing twice, which works because the searches just read
        // the ink masks.
        looseRed = looseHead;
    }

    cv::Rect band = toCv(mask.region);
    if (automatic) {
        // The head is sought in the top 40% without 3% at either side: on 1000 x 1400 that is x
        // 30, width 940, height 560.
        const int margin = detail::roundAway(bgr.cols * 0.03);
        band = cv::Rect(margin, 0, std::max(1, bgr.cols - 2 * margin), std::max(1, detail::roundAway(bgr.rows * 0.4)))
            & cv::Rect(0, 0, bgr.cols, bgr.rows);
    }
    SearchState state{mask, looseHead, strictHead, looseRed, automatic, -1};
    if (!band.empty()) {
        findRuleLines(state, band);
        findHeadText(state, band);
    }
    findSeals(state);

    cv::Mat labelled;
    cv::compare(mask.labels, 0, labelled, cv::CMP_GT);
    cv::GaussianBlur(labelled, mask.weight, cv::Size(3, 3), 0.65, 0.65, cv::BORDER_REPLICATE);
    // The blur lowers the weight at the edges of the ink but also spills over; this clears
    // whatever lies outside the labels.
    cv::bitwise_and(mask.weight, labelled, mask.weight);
    return mask;
}

} // namespace doc::imaging
