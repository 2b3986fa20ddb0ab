/*
 * Measures how much of a page is covered by ink, colour and edges, and sorts it into blank,
 * low-content or content. The page is shrunk to a small BGR copy, its outer margin is cut off, and
 * the grey levels are evened out against a blurred background before anything is thresholded. The
 * resulting masks share one size, so a scan border found while counting ink components can be
 * erased from all of them before their coverage is taken. The decision comes last because it reads
 * the finished percentages and component figures. The strength given by the caller widens or
 * narrows the blank limits and also controls whether scan borders are erased.
 */
#include "doc-imaging/blank_page_analysis.h"

#include "doc-imaging/cv_engine.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <vector>

namespace doc::imaging {

namespace {

// Thresholds further down that are plain pixel counts, such as 3-pixel lines and 18-pixel
// components, assume a page reduced to this size.
constexpr int kWorkingSide = 512;

// Level whose cumulative count first exceeds rank floor((N*p - p) / 100).
int percentile(const cv::Mat& plane, unsigned p)
{
    std::array<uint64_t, 256> histogram{};
    for (int y = 0; y < plane.rows; ++y) {
        const uchar* row = plane.ptr<uchar>(y);
        for (int x = 0; x < plane.cols; ++x) {
            ++histogram[row[x]];
        }
    }
    const uint64_t n = uint64_t(plane.rows) * uint64_t(plane.cols);
    // Must come before the rank: with n = 0 the unsigned n * p - p would wrap round to a huge
    // number.
    if (n == 0) {
        return 0;
    }
    // With 5 pixels and p = 50 the rank is (250 - 50) / 100 = 2, so the loop stops at the third
    // smallest value, the true median. For p up to 100 the rank stays below n, so some level
    // always passes it.
    const uint64_t rank = (n * p - p) / 100;
    uint64_t cumulative = 0;
    for (int v = 0; v < 256; ++v) {
        cumulative += histogram[size_t(v)];
        if (cumulative > rank) {
            return v;
        }
    }
    return 255;
}

// How a large page's own pixels are reduced before they become BGR: the
// matrix type its buffer holds and the conversion after the reduction;
// type 0 for formats that are converted whole first.
struct PackedLayout {
    int type = 0;
    int conversion = -1; // -1: already BGR
};

PackedLayout packedLayout(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB888:
        return {CV_8UC3, cv::COLOR_RGB2BGR};
    case QImage::Format_BGR888:
        return {CV_8UC3, -1};
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        // B, G, R, A in memory on little-endian hosts; alpha is dropped.
        return {CV_8UC4, cv::COLOR_BGRA2BGR};
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
        return {CV_8UC4, cv::COLOR_RGBA2BGR};
    case QImage::Format_Grayscale8:
        return {CV_8UC1, cv::COLOR_GRAY2BGR};
    // Premultiplied, indexed and other formats land here; averaging palette indices, for example,
    // would give meaningless colours.
    default:
        return {};
    }
}

// BGR working image at no more than 512 pixels along the longer side. Pages
// whose pixels OpenCV can read as they are get reduced straight from their
// buffer and converted afterwards: area averaging works channel by channel,
// so this gives the same pixels as converting the whole page first, without
// a full-size copy.
cv::Mat workingImage(const QImage& image)
{
    // Needs a non-null image, since the longer side is a divisor; analyzeBlankPage checks that
    // first. A 2480 x 3508 page gets the scale 512 / 3508 and becomes 362 x 512.
    const int longer = std::max(image.width(), image.height());
    const double scale = double(kWorkingSide) / double(longer);
    // The lower bound of 1 keeps a very long, narrow strip from rounding to a zero-sized target,
    // which resize rejects.
    const cv::Size reduced(std::max(1, int(std::lround(image.width() * scale))),
                           std::max(1, int(std::lround(image.height() * scale))));
    const PackedLayout layout = packedLayout(image.format());
    cv::Mat working;
    // Small pages are never enlarged, so they may come back shorter than 512 on both sides.
    if (longer <= kWorkingSide || layout.type == 0) {
        working = CvEngine::qImageToMat(image);
        if (longer > kWorkingSide && !working.empty()) {
            cv::resize(working, working, reduced, 0, 0, cv::INTER_AREA);
        }
        return working;
    }
    // Wraps the image's buffer without copying, so it is only read and must not outlive the image.
    // The stride is passed because QImage may pad its rows.
    const cv::Mat pixels(image.height(), image.width(), layout.type, const_cast<uchar*>(image.constBits()),
                         size_t(image.bytesPerLine()));
    cv::resize(pixels, working, reduced, 0, 0, cv::INTER_AREA);
    if (layout.conversion >= 0) {
        cv::cvtColor(working, working, layout.conversion);
    }
    return working;
}

// Paper mapped near 240 and ink below it: saturate(g*grey - g*background +
// 240), rounded half away from zero, as a table over (grey, background).
cv::Mat normalise(const cv::Mat& grey, const cv::Mat& background, double gain)
{
    // There are only 65536 pairs of grey and background, so the floating-point work is done once
    // per pair instead of once per pixel. With gain 1.175, grey 100 on background 180 gives 240 -
    // 94 = 146, while a pixel equal to its background gives 240 at any gain.
    std::vector<uchar> table(256 * 256);
    for (int g = 0; g < 256; ++g) {
        for (int b = 0; b < 256; ++b) {
            const double v = gain * g - gain * b + 240.0;
            const double rounded = v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
            table[size_t(g) * 256 + size_t(b)] = uchar(std::clamp(rounded, 0.0, 255.0));
        }
    }
    cv::Mat normalised(grey.size(), CV_8UC1);
    for (int y = 0; y < grey.rows; ++y) {
        const uchar* gr = grey.ptr<uchar>(y);
        const uchar* bg = background.ptr<uchar>(y);
        uchar* out = normalised.ptr<uchar>(y);
        for (int x = 0; x < grey.cols; ++x) {
            out[x] = table[size_t(gr[x]) * 256 + bg[x]];
        }
    }
    return normalised;
}

// Pixels whose chroma strays at least 18 levels from the page's median
// chroma, ignoring near-white highlights.
cv::Mat colourMask(const cv::Mat& colourRegion)
{
    cv::Mat ycrcb;
    cv::cvtColor(colourRegion, ycrcb, cv::COLOR_BGR2YCrCb);
    cv::Mat planes[3];
    cv::split(ycrcb, planes);
    // Measuring from the median rather than from neutral grey keeps evenly tinted paper out of the
    // mask. With a median Cr of 128, a pixel at 146 is marked and one at 145 is not.
    const int medianCr = percentile(planes[1], 50);
    const int medianCb = percentile(planes[2], 50);
    cv::Mat mask(colourRegion.size(), CV_8UC1);
    for (int y = 0; y < mask.rows; ++y) {
        const uchar* luma = planes[0].ptr<uchar>(y);
        const uchar* cr = planes[1].ptr<uchar>(y);
        const uchar* cb = planes[2].ptr<uchar>(y);
        uchar* out = mask.ptr<uchar>(y);
        for (int x = 0; x < mask.cols; ++x) {
            const int deviation = std::max(std::abs(cr[x] - medianCr), std::abs(cb[x] - medianCb));
            out[x] = deviation >= 18 && luma[x] <= 250 ? 255 : 0;
        }
    }
    return mask;
}

// All masks are 0 or 255 and cover the region inside the margin, pixel for pixel.
struct Masks {
    cv::Mat ink;
    cv::Mat strongInk;
    cv::Mat localContrast;
    cv::Mat strongLocalContrast;
    cv::Mat colour;
    cv::Mat edges;
};

// Figures for the counted components only; lines is a subset of count, and area is a sum of ink
// pixels, not of bounding boxes.
struct Components {
    int count = 0;
    int64_t area = 0;
    int largest = 0;
    int lines = 0;
};

// Counts the ink components that can be content. Components touching the
// region's edge that span the page or run along it as thin lines are scan
// borders: never counted when spanning, and with strength >= 16 marked so
// their pixels can be erased from every mask.
Components countComponents(const cv::Mat& ink, int strength, cv::Mat& erase)
{
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int labelCount = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    const int rows = ink.rows;
    const int cols = ink.cols;
    const int area = rows * cols;
    const int minimumArea = std::max(3, area / 220000);
    const int horizontalLine = std::max(16, cols / 12);
    const int verticalLine = std::max(16, rows / 12);
    const bool eraseBorders = strength >= 16;

    Components components;
    // Indexed by label. Entry 0, the background, stays 0 because the loop starts at 1, so the
    // background is never erased.
    std::vector<uchar> marked(size_t(std::max(labelCount, 1)), 0);
    bool anyMarked = false;
    for (int label = 1; label < labelCount; ++label) {
        const int left = stats.at<int>(label, cv::CC_STAT_LEFT);
        const int top = stats.at<int>(label, cv::CC_STAT_TOP);
        const int width = stats.at<int>(label, cv::CC_STAT_WIDTH);
        const int height = stats.at<int>(label, cv::CC_STAT_HEIGHT);
        const int pixels = stats.at<int>(label, cv::CC_STAT_AREA);
        if (pixels < minimumArea) {
            continue;
        }
        const bool interior = left != 0 && top != 0 && left + width < cols && top + height < rows;
        if (!interior) {
            // For a region 290 pixels wide the limit is 261. Below strength 16 such a component is
            // left out of the count, but its pixels still weigh in the mask percentages.
            if (width >= 9 * cols / 10 || height >= 9 * rows / 10) {
                if (eraseBorders) {
                    marked[size_t(label)] = 1;
                    anyMarked = true;
                }
                continue;
            }
            const bool thinLine = (height <= 3 && width >= std::max(24, cols / 5))
                || (width <= 3 && height >= std::max(24, rows / 5));
            // Below strength 16 a thin line at the edge falls through and is counted like any
            // other component, so it can keep the page from being blank.
            if (thinLine && eraseBorders) {
                marked[size_t(label)] = 1;
                anyMarked = true;
                continue;
            }
        }
        if (width < 3 && height < 3 && pixels < 5) {
            continue;
        }
        ++components.count;
        components.area += pixels;
        components.largest = std::max(components.largest, pixels);
        // On a 290-pixel-wide region a horizontal line needs at least 24 pixels of width and five
        // times its height: 60 x 4 qualifies, 60 x 13 does not.
        if ((width >= horizontalLine && width >= 5 * height) || (height >= verticalLine && height >= 5 * width)) {
            ++components.lines;
        }
    }
    // Without a marked border, erase stays empty, which is how the caller knows there is nothing
    // to clear.
    if (anyMarked) {
        erase = cv::Mat(ink.size(), CV_8UC1);
        for (int y = 0; y < rows; ++y) {
            const int* row = labels.ptr<int>(y);
            uchar* out = erase.ptr<uchar>(y);
            for (int x = 0; x < cols; ++x) {
                out[x] = marked[size_t(row[x])] ? 255 : 0;
            }
        }
        // Grows the border by one pixel on each side so that its fringe, such as edge pixels just
        // outside the ink, goes with it.
        cv::dilate(erase, erase, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)), cv::Point(-1, -1), 1,
                   cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    }
    return components;
}

double percentOf(const cv::Mat& mask, double area)
{
    return area > 0 ? 100.0 * cv::countNonZero(mask) / area : 0.0;
}

// Rules are tried in order and the first match wins. The percentages must already be final, with
// scan borders erased.
BlankPageDecision decide(const BlankPageAnalysis& a, int strength, int p50n, int p95n, int regionArea)
{
    // A page that is too dark, or whose evened-out levels do not look like mostly paper, is
    // treated as content before any coverage is considered.
    if (p95n < 210 || a.grayP95 < 48 || p50n < 190) {
        return BlankPageDecision::Content;
    }
    const int t = std::clamp(strength, -50, 50);
    // Strength -50, 0 and 50 give factors of 0.5, 1 and 2, so the 4.5 percent ink limit becomes
    // 2.25, 4.5 or 9.
    const double w = std::pow(2.0, double(t) / 50.0);
    // At strength 0 a single line component covering less than 2 percent of the region already
    // makes the page busy, so a page holding just one thin rule fails the first blank test.
    const bool busy = a.componentCount > 12
        || (a.lineComponentCount > 0 && (a.componentCount >= 3 || a.componentAreaPercent < 2.0 * w));
    // Allows fairly wide ink coverage, but only when contrast, colour and edges are nearly absent,
    // as with faint, soft shading.
    if (a.strongInkPercent < 0.4 * w && a.inkPercent < 4.5 * w && a.localContrastPercent < 0.18 * w
        && a.strongLocalContrastPercent < 0.04 * w && a.colorPercent < 0.04 * w && a.edgePercent < 0.12 * w
        && !busy) {
        return BlankPageDecision::Blank;
    }
    // Applies only at high strength and uses fixed limits that do not scale with w. Unlike the
    // rules after it, it tolerates one line component.
    if (strength >= 40 && a.strongInkPercent < 0.2 && a.inkPercent < 0.5 && a.localContrastPercent < 0.12
        && a.strongLocalContrastPercent < 0.06 && a.colorPercent < 0.2 && a.edgePercent < 0.15
        && a.componentAreaPercent < 0.25 && a.largestComponentArea < std::max(18, regionArea / 500)
        && a.lineComponentCount < 2) {
        return BlankPageDecision::Blank;
    }
    const bool quiet = a.strongInkPercent < 0.12 * w && a.inkPercent < 0.95 * w && a.colorPercent < 0.08 * w
        && a.edgePercent < 1.1 * w;
    // Accepts up to two tiny specks. For a 290 x 440 region, 127600 pixels, the largest must stay
    // below 12 pixels.
    if (a.lineComponentCount == 0 && quiet
        && (a.componentCount == 0
            || (a.componentCount <= 2 && a.componentAreaPercent < 0.03 * w
                && a.largestComponentArea < std::max(10, regionArea / 10000)))) {
        return BlankPageDecision::Blank;
    }
    // Looser than the rule above in every limit, so it has to come after it; tried earlier, it
    // would claim those blank pages as low-content.
    if (a.strongInkPercent < 0.24 * w && a.inkPercent < 1.5 * w && a.colorPercent < 0.16 * w && a.edgePercent < 1.8 * w
        && a.lineComponentCount == 0 && a.componentCount <= 3 && a.componentAreaPercent < 0.08 * w) {
        return BlankPageDecision::LowContent;
    }
    return BlankPageDecision::Content;
}

BlankPageAnalysis analyse(const QImage& image, int strength)
{
    BlankPageAnalysis analysis;
    const cv::Mat working = workingImage(image);
    if (working.empty() || working.rows < 8 || working.cols < 8) {
        return analysis;
    }
    cv::Mat grey;
    cv::cvtColor(working, grey, cv::COLOR_BGR2GRAY);

    // A 362 x 512 working image loses 36 pixels per side and leaves 290 x 440. At the minimum of 8
    // pixels the margin becomes 2, which leaves just the 4 pixels required below.
    int margin = int(std::lround(0.1 * std::min(working.rows, working.cols)));
    if (margin < 3) {
        margin = 2;
    }
    margin = std::min(margin, 52);
    const cv::Rect region(margin, margin, working.cols - 2 * margin, working.rows - 2 * margin);
    if (region.width < 4 || region.height < 4) {
        return analysis;
    }
    // A copy, so the blur below reflects at the region's own edge rather
    // than reading the margin.
    const cv::Mat greyRegion = grey(region).clone();
    // A view into the working image, not a copy; that is enough here because the colour test looks
    // at each pixel by itself.
    const cv::Mat colourRegion = working(region);
    analysis.grayMedian = percentile(greyRegion, 50);
    analysis.grayP95 = percentile(greyRegion, 95);

    cv::Mat background;
    cv::GaussianBlur(greyRegion, background, cv::Size(0, 0), 7.0, 7.0, cv::BORDER_REFLECT_101);
    cv::Mat darkness;
    // The subtraction saturates at 0, so pixels brighter than their surroundings count as no
    // darkness. Background 200 and grey 170 give 30: local contrast, but not strong.
    cv::subtract(background, greyRegion, darkness);

    // Dim pages get more contrast: a 95th percentile of 200 gives 1.175, and anything from 94 down
    // gives the cap of 2.5. The floor of 48 also avoids dividing by zero on a black page.
    const double gain = std::max(1.0, std::min(2.5, 235.0 / double(std::max(48, analysis.grayP95))));
    const cv::Mat normalised = normalise(greyRegion, background, gain);
    const int p50n = percentile(normalised, 50);
    const int p95n = percentile(normalised, 95);

    Masks masks;
    masks.colour = colourMask(colourRegion);
    masks.ink.create(region.size(), CV_8UC1);
    masks.strongInk.create(region.size(), CV_8UC1);
    masks.localContrast.create(region.size(), CV_8UC1);
    masks.strongLocalContrast.create(region.size(), CV_8UC1);
    // With a 95th percentile of 240, ink starts at 216 and below, strong ink at 192 and below.
    const int inkLevel = p95n - 24;
    const int strongInkLevel = std::min(p95n, 253) - 48;
    for (int y = 0; y < region.height; ++y) {
        const uchar* n = normalised.ptr<uchar>(y);
        const uchar* d = darkness.ptr<uchar>(y);
        const uchar* c = masks.colour.ptr<uchar>(y);
        uchar* ink = masks.ink.ptr<uchar>(y);
        uchar* strong = masks.strongInk.ptr<uchar>(y);
        uchar* contrast = masks.localContrast.ptr<uchar>(y);
        uchar* strongContrast = masks.strongLocalContrast.ptr<uchar>(y);
        for (int x = 0; x < region.width; ++x) {
            // Ink takes in every pixel of the colour, strong ink and both contrast masks, so
            // counting components on the ink mask alone covers them too.
            ink[x] = (n[x] <= inkLevel || d[x] >= 18 || c[x]) ? 255 : 0;
            strong[x] = (n[x] <= strongInkLevel || d[x] >= 36) ? 255 : 0;
            contrast[x] = d[x] >= 18 ? 255 : 0;
            strongContrast[x] = d[x] >= 36 ? 255 : 0;
        }
    }
    cv::Mat smoothed;
    cv::GaussianBlur(normalised, smoothed, cv::Size(3, 3), 0.0);
    // Runs on the evened-out levels, so the same two thresholds serve dim and bright scans.
    cv::Canny(smoothed, masks.edges, 40.0, 120.0, 3, true);

    cv::Mat erase;
    const Components components = countComponents(masks.ink, strength, erase);
    if (!erase.empty()) {
        // Must happen before the percentages are taken, or a dark scan border would count as ink
        // and edges.
        for (cv::Mat* mask : {&masks.ink, &masks.strongInk, &masks.localContrast, &masks.strongLocalContrast,
                              &masks.colour, &masks.edges}) {
            mask->setTo(0, erase);
        }
    }

    // The whole region stays the divisor even after erasing, so erased pixels count as clean
    // paper.
    const double area = double(region.area());
    analysis.inkPercent = percentOf(masks.ink, area);
    analysis.strongInkPercent = percentOf(masks.strongInk, area);
    analysis.localContrastPercent = percentOf(masks.localContrast, area);
    analysis.strongLocalContrastPercent = percentOf(masks.strongLocalContrast, area);
    analysis.colorPercent = percentOf(masks.colour, area);
    analysis.edgePercent = percentOf(masks.edges, area);
    analysis.componentAreaPercent = area > 0 ? 100.0 * double(components.area) / area : 0.0;
    analysis.componentCount = components.count;
    analysis.largestComponentArea = components.largest;
    analysis.lineComponentCount = components.lines;
    // Set only after a full pass; the early returns above leave the default value.
    analysis.analyzed = true;
    analysis.decision = decide(analysis, strength, p50n, p95n, region.area());
    return analysis;
}

} // namespace

BlankPageAnalysis analyzeBlankPage(const QImage& image, int strength)
{
    if (image.isNull()) {
        return {};
    }
    try {
        return analyse(image, strength);
    } catch (const std::exception&) {
        // Out of memory in OpenCV: a page that cannot be measured is kept.
        return {};
    }
}

// A low-content page gives false here; callers who want to tell it from full content need
// analyzeBlankPage.
bool isBlankPage(const QImage& image, int strength)
{
    return analyzeBlankPage(image, strength).decision == BlankPageDecision::Blank;
}

} // namespace doc::imaging
