/*
 * Takes the dark margins off a scanned page by cropping thin bands at the sides, then painting
 * paper texture over dark regions that still reach the frame. The public entry runs removeBorder
 * inside an exception guard, and removeBorder calls the other helpers in a fixed order. A page
 * mask splits the cropped picture into page and frame-connected dark. It steers both the texture
 * growth on a half-size copy and the search for dark regions worth keeping, so both must read it
 * before it is eroded for blending. Page and kept content are finally copied over the fill.
 */
#include "doc-imaging/src/opencv/scan_border_removal.h"

#include "doc-imaging/cv_engine.h"
#include "doc-imaging/src/opencv/kernel_support.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace doc::imaging {

namespace {

// A narrow dark strip along one side, held back until all strips of that side are known, because
// keepCandidates judges them by their averages. The contour is in the coordinates of the inner
// mask, one pixel off the full mask.
struct EdgeBandCandidate {
    std::vector<cv::Point> contour;
    // Width over height of the bounding box: below 0.3 for left and right strips, above about 3.3
    // for top and bottom ones.
    float aspect = 0.0f;
    float vertexCount = 0.0f;
    // Vertices of the simplified outline per pixel of box width plus height, so that long and
    // short strips compare. It stays 0 for areas of 25 pixels or less, which are not simplified.
    float vertexDensity = 0.0f;
};

// The values index the four-element candidates array in contentRegions, so they must stay 0 to 3.
enum Side { LeftSide, RightSide, TopSide, BottomSide };

struct Cuts {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

bool hasTransparency(const QImage& source)
{
    if (!source.hasAlphaChannel()) {
        return false;
    }
    // A single format puts alpha in byte 3 of each pixel whatever the source layout. An alpha
    // channel that is opaque throughout does not count as transparency.
    const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* p = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            if (p[4 * x + 3] != 255) {
                return true;
            }
        }
    }
    return false;
}

// Thickness of the dark band along one side: the lines (rows or columns,
// from the outside in) that hold at most `threshold` bright pixels. A band
// as deep as `depthLimit` is page content, not a scanner margin.
int darkBandDepth(const cv::Mat& bright, bool rows, bool fromEnd, int threshold, int depthLimit)
{
    const int count = rows ? bright.rows : bright.cols;
    int band = count;
    for (int i = 0; i < count; ++i) {
        const int index = fromEnd ? count - 1 - i : i;
        const cv::Mat line = rows ? bright.row(index) : bright.col(index);
        if (cv::countNonZero(line) > threshold) {
            band = i;
            break;
        }
        // Stops the scan once the answer can only be 0. With a limit of 20, a band of 19 lines is
        // returned as 19, while 20 dark lines or more give 0.
        if (i >= depthLimit) {
            band = i + 1;
            break;
        }
    }
    // A limit of 0, which images under 50 pixels wide get, makes this 0 for every side, so nothing
    // is cropped from them.
    return band >= depthLimit ? 0 : band;
}

cv::Rect darkBandRect(const cv::Mat& gray)
{
    cv::Mat bright;
    cv::threshold(gray, bright, 30, 1, cv::THRESH_BINARY);
    const int depthLimit = gray.cols / 50;
    // One threshold from the width for all four sides.
    const int threshold = (2 * gray.cols) / 3;
    const int top = darkBandDepth(bright, true, false, threshold, depthLimit);
    const int bottom = darkBandDepth(bright, true, true, threshold, depthLimit);
    const int left = darkBandDepth(bright, false, false, threshold, depthLimit);
    const int right = darkBandDepth(bright, false, true, threshold, depthLimit);
    // The depth limit comes from the width alone, so on a very wide, low image the top and bottom
    // bands together can use up all rows. The full rectangle is returned then instead of an empty
    // or negative one.
    if (gray.cols - (left + right) <= 0 || gray.rows - (top + bottom) <= 0) {
        return {0, 0, gray.cols, gray.rows};
    }
    return {left, top, gray.cols - left - right, gray.rows - top - bottom};
}

// 255 on the page (dark holes it encloses included), 0 on dark regions that
// reach the frame.
cv::Mat pageMaskOf(const cv::Mat& roi, int threshold)
{
    cv::Mat g;
    cv::cvtColor(roi, g, cv::COLOR_BGR2GRAY);
    // Stretches the darkest pixel to 0 and the brightest to 255, so the threshold is relative to
    // this picture's own contrast.
    cv::normalize(g, g, 0, 255, cv::NORM_MINMAX);
    cv::Mat lit;
    cv::threshold(g, lit, threshold, 1, cv::THRESH_BINARY);
    cv::Mat closed;
    // Closes dark gaps of a pixel or two. The zero border value also makes the erosion half clear
    // the outermost pixel ring, so the returned mask is 0 all along its frame; contentRegions
    // relies on cutting that ring off.
    cv::morphologyEx(lit, closed, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)),
                     cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::Mat padded;
    // The extra ring of zeros links all four sides, so one fill from the corner reaches each dark
    // region that touches the frame.
    cv::copyMakeBorder(closed, padded, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::floodFill(padded, cv::Point(0, 0), cv::Scalar(255), nullptr, cv::Scalar(0), cv::Scalar(0), 4);
    cv::Mat outside = padded(cv::Rect(1, 1, closed.cols, closed.rows));
    cv::Mat mask;
    // After the fill, outside pixels hold 255, lit ones 1 and enclosed dark holes 0. Inverted,
    // they are 0, 254 and 255; OR with the closed mask (0, 1, 0) gives 0, 255 and 255.
    cv::bitwise_or(closed, ~outside, mask);
    return mask;
}

// Bounding box of the zero pixels of `m` inside `within`; empty when none.
cv::Rect zeroBounds(const cv::Mat& m, const cv::Rect& within)
{
    cv::Mat zeros;
    cv::compare(m(within), 0, zeros, cv::CMP_EQ);
    const cv::Rect box = cv::boundingRect(zeros);
    return box.empty() ? cv::Rect() : box + within.tl();
}

// Grows the page over the border ring by ring; every border pixel copies a
// random page pixel from its 23 x 23 neighbourhood, so the border takes on
// the paper's texture instead of a smooth smear.
void growPaperTexture(cv::Mat& fill, cv::Mat& m, std::minstd_rand0& random)
{
    const cv::Mat ringKernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 7));
    const int total = m.cols * m.rows;
    int count = cv::countNonZero(m);
    cv::Rect zeros(0, 0, m.cols, m.rows);
    std::vector<cv::Point> points;
    // With no page pixel there is nothing to copy, and with no zero left there is nothing to
    // paint; both skip the loop.
    while (count > 0 && count < total) {
        // The ring lies among the remaining zeros; its dilation reads at
        // most three pixels beyond them.
        zeros = zeroBounds(m, zeros);
        if (zeros.empty()) {
            break;
        }
        // Three pixels more on each side, clipped to the image: zeros at x 10 with width 10 give x
        // 7 with width 16. Without this margin the dilation would miss page pixels just outside
        // the bounds.
        const cv::Rect reach = (zeros - cv::Point(3, 3) + cv::Size(6, 6)) & cv::Rect(0, 0, m.cols, m.rows);
        cv::Mat grown;
        cv::dilate(m(reach), grown, ringKernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                   cv::morphologyDefaultBorderValue());
        const cv::Rect inner(zeros.tl() - reach.tl(), zeros.size());
        cv::Mat ring = (m(zeros) == 0) & (grown(inner) > 0);
        cv::findNonZero(ring, points);
        if (points.empty()) {
            break;
        }
        for (cv::Point& p : points) {
            p += zeros.tl();
            const int x0 = std::max(p.x - 11, 0);
            const int x1 = std::min(p.x + 11, m.cols - 1);
            const int y0 = std::max(p.y - 11, 0);
            const int y1 = std::min(p.y + 11, m.rows - 1);
            cv::Point from(-1, -1);
            // Random tries come first for texture. If 256 of them miss, the scan below takes the
            // first page pixel of the window; there is one, since a ring pixel lies within three
            // pixels of the page and the window reaches eleven.
            for (int attempt = 0; attempt < 256; ++attempt) {
                const int sy = y0 + static_cast<int>(random() % static_cast<unsigned>(y1 - y0 + 1));
                const int sx = x0 + static_cast<int>(random() % static_cast<unsigned>(x1 - x0 + 1));
                if (m.at<uchar>(sy, sx) != 0) {
                    from = {sx, sy};
                    break;
                }
            }
            for (int y = y0; from.x < 0 && y <= y1; ++y) {
                const uchar* row = m.ptr<uchar>(y);
                for (int x = x0; x <= x1; ++x) {
                    if (row[x] != 0) {
                        from = {x, y};
                        break;
                    }
                }
            }
            if (from.x < 0) {
                from = p;
            }
            // Marked at once, so later pixels of the same ring may copy from this one. The result
            // therefore depends on the visiting order as well as on the random sequence.
            m.at<uchar>(p) = 1;
            fill.at<cv::Vec3b>(p) = fill.at<cv::Vec3b>(from);
        }
        count += static_cast<int>(points.size());
    }
}

// Tells whether a corner of the box lies within 8 pixels of the matching image corner, adding the
// horizontal and vertical distances: offsets 3 and 4 pass, 4 and 4 do not.
bool nearCorner(int x, int y, int w, int h, int width, int height)
{
    const int right = std::abs(x + w - width);
    const int bottom = std::abs(y + h - height);
    return x + y < 8 || right + y < 8 || x + bottom < 8 || right + bottom < 8;
}

// Judges the strips of one side together, then singly. A lone 30 x 900 strip with 18 vertices has
// density 18 / 930 = 0.019 and is dropped; with 19 it has 0.0204 and is kept. Once the averages
// pass, a smooth strip is still kept if it is stocky enough, by its aspect. Strips not added to
// `keep` get painted over.
void keepCandidates(const std::vector<EdgeBandCandidate>& list, bool sideList,
                    std::vector<std::vector<cv::Point>>& keep)
{
    if (list.empty()) {
        return;
    }
    float vertexSum = 0.0f;
    float densitySum = 0.0f;
    for (const EdgeBandCandidate& c : list) {
        vertexSum += c.vertexCount;
        densitySum += c.vertexDensity;
    }
    const float n = static_cast<float>(list.size());
    // Straight, smooth bands are scanner margins; ragged ones are content.
    if (vertexSum / n <= 17.0f || densitySum / n <= 0.02f) {
        return;
    }
    for (const EdgeBandCandidate& c : list) {
        if (c.vertexDensity >= 0.02f || (sideList ? c.aspect >= 0.1f : c.aspect <= 10.0f)) {
            keep.push_back(c.contour);
        }
    }
}

// Dark regions reaching the frame whose shape marks them as content (a
// photo or a dark block touching the edge) rather than margin.
std::vector<std::vector<cv::Point>> contentRegions(const cv::Mat& pageMask)
{
    // Leaves out the zero ring of the mask, which would otherwise join separate dark regions into
    // one contour around the page.
    const cv::Mat inner = pageMask(cv::Rect(1, 1, pageMask.cols - 2, pageMask.rows - 2));
    const int width = inner.cols;
    const int height = inner.rows;
    const float area = static_cast<float>(width) * static_cast<float>(height);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(~inner, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);

    std::vector<EdgeBandCandidate> candidates[4];
    std::vector<std::vector<cv::Point>> keep;
    std::vector<cv::Point> approx;
    for (const std::vector<cv::Point>& contour : contours) {
        const cv::Rect box = cv::boundingRect(contour);
        const int x = box.x;
        const int y = box.y;
        const int w = box.width;
        const int h = box.height;
        float a = static_cast<float>(cv::contourArea(contour));
        // Contour area runs through pixel centres, so a line one pixel wide has area 0; 1 stands
        // in for it.
        if (a == 0.0f) {
            a = 1.0f;
        }
        const float boxArea = static_cast<float>(w) * static_cast<float>(h);
        const float extent = a / boxArea;
        float vertexCount = 1.0f;
        float vertexDensity = 0.0f;
        if (a > 25.0f) {
            cv::approxPolyDP(contour, approx, 2.0, true);
            vertexCount = static_cast<float>(approx.size());
            vertexDensity = vertexCount / static_cast<float>(w + h);
        }
        const float aspect = static_cast<float>(w) / static_cast<float>(h);

        // Skipping a region here means it is painted over. On an inner mask of 1000 x 1000 this
        // drops boxes under 400 pixels.
        if (boxArea < 0.0004f * area) {
            continue;
        }
        // A large box that is hardly filled and starts at a corner is a thin outline, such as an L
        // along two sides, and counts as margin.
        if (extent < 0.1f && boxArea > 0.04f * area && nearCorner(x, y, w, h, width, height)) {
            continue;
        }
        // A region that reaches all four sides surrounds the page: the bed
        // around a page smaller than the scanner's, or one lying askew. Its
        // outline encloses the page, so the extent above reads it as solid
        // and it would be kept, however wide the border.
        if (x == 0 && y == 0 && x + w >= width - 1 && y + h >= height - 1) {
            continue;
        }
        const bool touchesLR = x == 0 || x + w >= width - 1;
        const bool touchesTB = y == 0 || y + h >= height - 1;
        bool corner = false;
        bool vertical = false;
        bool horizontal = false;
        // Narrow strips only: under 80 pixels on a width of 1000. Upright ones wait for the
        // verdict on their side, except short pieces in a corner, which are decided below.
        if (touchesLR && static_cast<float>(w) < 0.08f * static_cast<float>(width)) {
            corner = touchesTB && h < height / 3;
            vertical = aspect < 0.3f;
            if (vertical && !corner) {
                candidates[x == 0 ? LeftSide : RightSide].push_back({contour, aspect, vertexCount, vertexDensity});
                continue;
            }
        }
        if (touchesTB && static_cast<float>(h) < 0.08f * static_cast<float>(height)) {
            const bool nearSide = touchesLR && w < width / 3;
            corner = corner || nearSide;
            horizontal = 1.0 / static_cast<double>(aspect) < 0.3;
            if (horizontal && !nearSide) {
                candidates[y == 0 ? TopSide : BottomSide].push_back({contour, aspect, vertexCount, vertexDensity});
                continue;
            }
        }
        // Regions that are not narrow strips, such as a photo running off the page, get here with
        // `corner` false and are kept.
        bool kept = true;
        if (corner) {
            if ((vertical || horizontal) && extent > 0.95f) {
                kept = true;
            } else if ((vertical && aspect < 0.1f) || (horizontal && aspect > 0.1f)) {
                kept = false;
            }
        }
        if (kept) {
            keep.push_back(contour);
        }
    }
    keepCandidates(candidates[LeftSide], true, keep);
    keepCandidates(candidates[RightSide], true, keep);
    keepCandidates(candidates[TopSide], false, keep);
    keepCandidates(candidates[BottomSide], false, keep);
    // Moves the points back from the inner mask to full mask coordinates, undoing the one-pixel
    // cut above.
    for (std::vector<cv::Point>& contour : keep) {
        for (cv::Point& p : contour) {
            p += cv::Point(1, 1);
        }
    }
    return keep;
}

int pageThreshold(int level, double edgeMean)
{
    if (level == static_cast<int>(BorderRemovalLevel::Strong)) {
        return 70;
    }
    if (level == static_cast<int>(BorderRemovalLevel::Adaptive)) {
        return edgeMean > 190.0 ? 70 : 50;
    }
    return 50;
}

ScanBorderRemovalResult removeBorder(const QImage& source, int level, QSize limits)
{
    const ScanBorderRemovalResult unchanged{source, source.rect()};
    // The 16-pixel minimum also keeps the edge strips below, a tenth of each side, at least one
    // pixel thick.
    if (source.isNull() || source.width() < 16 || source.height() < 16 || hasTransparency(source)) {
        return unchanged;
    }
    const cv::Mat bgr = CvEngine::qImageToMat(source);
    cv::Mat gray;
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    const int cols = gray.cols;
    const int rows = gray.rows;
    const double edgeMean = (cv::mean(gray(cv::Rect(0, 0, cols, rows / 10)))[0]
                             + cv::mean(gray(cv::Rect(0, 0, cols / 10, rows)))[0]
                             + cv::mean(gray(cv::Rect(0, rows * 9 / 10, cols, rows / 10)))[0]
                             + cv::mean(gray(cv::Rect(cols * 9 / 10, 0, cols / 10, rows)))[0])
                            * 0.25;
    const double overallMean = cv::mean(gray)[0];
    // Dark pictures, and pages whose sides are dark on average, are left
    // alone: there is no paper to fill with.
    if (overallMean < 100.0 || edgeMean < 100.0) {
        return unchanged;
    }

    const cv::Rect band = edgeMean > 150.0 ? darkBandRect(gray) : cv::Rect(0, 0, cols, rows);
    // A negative limit becomes the full size and so never binds; a limit of 0 rules out both the
    // crop and the later trim on that axis.
    const int limitX = limits.width() < 0 ? cols : limits.width();
    const int limitY = limits.height() < 0 ? rows : limits.height();
    Cuts cut;
    cut.left = std::min(band.x, limitX);
    cut.top = std::min(band.y, limitY);
    cut.right = std::min(cols - (band.x + band.width), limitX);
    cut.bottom = std::min(rows - (band.y + band.height), limitY);
    const cv::Rect kept(cut.left, cut.top, cols - cut.left - cut.right, rows - cut.top - cut.bottom);
    // Ten pixels leave a half-size copy of at least 5 x 5 and a non-empty inner mask for
    // contentRegions.
    if (kept.width < 10 || kept.height < 10) {
        return unchanged;
    }

    const cv::Mat roi = bgr(kept);
    cv::Mat pageMask = pageMaskOf(roi, pageThreshold(level, edgeMean));

    // At half size there is a quarter of the pixels to grow, and the 23-pixel window spans about
    // 46 pixels of the page.
    const cv::Size half(roi.cols / 2, roi.rows / 2);
    cv::Mat fill;
    cv::resize(roi, fill, half, 0, 0, cv::INTER_LINEAR);
    cv::Mat grownPage;
    cv::resize(pageMask, grownPage, half, 0, 0, cv::INTER_LINEAR);
    // Pulls the page back by two half-size pixels, about four in full size, so the shaded rim of a
    // dark region is painted over instead of being copied outwards.
    cv::erode(grownPage, grownPage, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    // The fixed seed, with a generator whose sequence the C++ standard defines, makes equal inputs
    // give equal textures.
    std::minstd_rand0 random(1);
    growPaperTexture(fill, grownPage, random);
    cv::medianBlur(fill, fill, 5);
    cv::resize(fill, fill, roi.size(), 0, 0, cv::INTER_LINEAR);

    // Must run before the erosion below, which widens the dark regions by six pixels and would
    // change their sizes, shapes and contacts with the frame.
    const std::vector<std::vector<cv::Point>> keepList = contentRegions(pageMask);
    const cv::Mat seamKernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(13, 13));
    // Lets the fill reach six pixels into the page to cover the dark fringe. As the mask's outer
    // ring is already 0, the outermost seven pixels come from the fill too, unless kept content
    // covers them.
    cv::erode(pageMask, pageMask, seamKernel);
    cv::Mat keep = cv::Mat::zeros(pageMask.size(), CV_8U);
    if (!keepList.empty()) {
        cv::drawContours(keep, keepList, -1, cv::Scalar(1), cv::FILLED, cv::LINE_8, cv::noArray(), INT_MAX);
        // Widens kept content by the same six pixels the page lost, so the two meet again without
        // a painted gap between them.
        cv::dilate(keep, keep, seamKernel);
    }
    roi.copyTo(fill, pageMask);
    roi.copyTo(fill, keep);

    // Trim two more pixels where the limits allow, to drop the seam of a
    // cropped band.
    const int l = std::min(2, limitX - cut.left);
    const int t = std::min(2, limitY - cut.top);
    const int r = std::min(2, limitX - cut.right);
    const int b = std::min(2, limitY - cut.bottom);
    // The trims cannot be negative, because each cut was capped at its limit: limit 10 and cut 9
    // trim 1 pixel. They apply even to sides that were not cropped. At least 10 pixels were kept,
    // so 6 or more remain.
    const cv::Mat out = fill(cv::Rect(l, t, roi.cols - l - r, roi.rows - t - b));
    QImage image = CvEngine::matToQImage(out);
    if (image.isNull()) {
        return unchanged;
    }
    detail::copyResolutionAndColorSpace(source, image);
    image.setDevicePixelRatio(source.devicePixelRatio());
    // Adds crop and trim to get back to source coordinates: a cut of 12 and a trim of 2 put the
    // left edge at 14.
    return {image, QRect(cut.left + l, cut.top + t, out.cols, out.rows)};
}

} // namespace

ScanBorderRemovalResult removeScanBorder(const QImage& source, int level, QSize limits)
{
    // Only OpenCV errors and failed allocations turn into the empty result; other exceptions pass
    // through to the caller.
    return detail::guardedKernel(ScanBorderRemovalResult{}, [&] { return removeBorder(source, level, limits); });
}

} // namespace doc::imaging
