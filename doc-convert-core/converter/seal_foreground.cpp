#include "doc-convert-core/converter/seal_foreground.h"

#include "doc-convert-core/converter/page_routines.h"
#include "doc-convert-core/core/page_raster.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/raster/page_pixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace doc::convert {

namespace {

cv::Rect pageRect(const PageImage& page, const Box& box)
{
    const PageRect rect = pageRectOfBox(page, box);
    if (rect.empty()) {
        return {};
    }
    return {rect.left, rect.top, rect.width(), rect.height()};
}

cv::Mat ellipse(int k)
{
    return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k));
}

// The kernel that closes the strokes of coloured ink, growing with the crop.
int closingSize(const cv::Mat& rgb)
{
    return 3 + std::min(4, std::max(0, 2 * (std::min(rgb.rows, rgb.cols) / 180)));
}

cv::Mat hsvOf(const cv::Mat& rgb)
{
    cv::Mat hsv;
    cv::cvtColor(rgb, hsv, cv::COLOR_RGB2HSV);
    return hsv;
}

cv::Mat chromaOf(const cv::Mat& rgb)
{
    cv::Mat channels[3];
    cv::split(rgb, channels);
    cv::Mat high;
    cv::Mat low;
    cv::max(channels[0], channels[1], high);
    cv::max(high, channels[2], high);
    cv::min(channels[0], channels[1], low);
    cv::min(low, channels[2], low);
    return high - low;
}

} // namespace

cv::Mat pageRegionToRgbMat(const PageImage& page, const cv::Rect& rect)
{
    const int bpp = bytesPerPixel(page.pixelFormat);
    if (bpp == 0 || page.width < 1 || page.height < 1 || page.dpiX <= 0.0 || page.dpiY <= 0.0 ||
        !hasPixelData(page) || rect.width < 1 || rect.height < 1 || rect.x < 0 || rect.y < 0 ||
        rect.x + rect.width > page.width || rect.y + rect.height > page.height) {
        return {};
    }
    // The stated size must fit the buffer before OpenCV is handed a view of it.
    const std::size_t row = rowLength(page);
    const std::size_t packedRow = static_cast<std::size_t>(page.width) * static_cast<std::size_t>(bpp);
    const std::size_t needed = row * static_cast<std::size_t>(page.height - 1) + packedRow;
    if (row < packedRow || pixelDataSize(page) < needed) {
        return {};
    }
    static const int types[] = {0, CV_8UC1, CV_8UC3, CV_8UC4, CV_8UC4};
    const cv::Mat whole(page.height, page.width, types[page.pixelFormat], const_cast<uint8_t*>(pixelData(page)), row);
    const cv::Mat region = whole(rect);
    cv::Mat rgb;
    switch (page.pixelFormat) {
    case Gray8:
        cv::cvtColor(region, rgb, cv::COLOR_GRAY2RGB);
        break;
    case Rgb24:
        rgb = region.clone();
        break;
    case Rgba32:
        cv::cvtColor(region, rgb, cv::COLOR_RGBA2RGB);
        break;
    default:
        cv::cvtColor(region, rgb, cv::COLOR_BGRA2RGB);
        break;
    }
    return rgb;
}

cv::Mat coloredInkMask(const cv::Mat& rgb)
{
    if (rgb.empty()) {
        return {};
    }
    cv::Mat hsv[3];
    cv::split(hsvOf(rgb), hsv);
    const cv::Mat chroma = chromaOf(rgb);
    const cv::Mat strong = (hsv[1] > 55) & (chroma > 34);
    const cv::Mat weak = (hsv[1] > 26) & (chroma > 18) & (hsv[2] > 35);
    const cv::Mat kernel = ellipse(closingSize(rgb));
    cv::Mat grown;
    cv::dilate(strong, grown, kernel);
    cv::Mat mask = weak & grown;
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, kernel);
    cv::medianBlur(mask, mask, 3);
    return mask;
}

cv::Mat darkInkMask(const cv::Mat& rgb)
{
    if (rgb.empty()) {
        return {};
    }
    cv::Mat hsv[3];
    cv::split(hsvOf(rgb), hsv);
    return (hsv[2] <= 150) & (hsv[1] <= 65);
}

bool isSealInk(const PageImage& page, const Box& a, const Box& b)
{
    const double left = std::max(a.x, b.x);
    const double top = std::max(a.y, b.y);
    const double right = std::min(a.x + a.width, b.x + b.width);
    const double bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) {
        return false;
    }
    const cv::Mat crop = pageRegionToRgbMat(page, pageRect(page, {left, top, right - left, bottom - top}));
    if (crop.empty()) {
        return false;
    }
    const int c = cv::countNonZero(coloredInkMask(crop));
    const int d = cv::countNonZero(darkInkMask(crop));
    const double area = static_cast<double>(crop.rows) * crop.cols;
    return c >= 8 && area > 0 && c / area >= 0.012 && d / area <= 0.03 && c >= static_cast<int>(1.8 * d);
}

namespace {

// The coloured ink of a mask that has the hue most of it has: a red stamp
// without the blue name signed under it, which is read as the page's text.
void keepCommonestHue(const cv::Mat& rgb, cv::Mat& mask)
{
    constexpr int kHues = 180;      // OpenCV's hue steps, two degrees each
    constexpr int kHueReach = 20;   // either side of the commonest hue
    constexpr int kLeastSaturation = 26;
    const cv::Mat hsv = hsvOf(rgb);
    std::array<int, kHues> counts{};
    for (int y = 0; y < mask.rows; ++y) {
        const uint8_t* m = mask.ptr<uint8_t>(y);
        const cv::Vec3b* p = hsv.ptr<cv::Vec3b>(y);
        for (int x = 0; x < mask.cols; ++x) {
            counts[p[x][0] % kHues] += m[x] != 0 && p[x][1] >= kLeastSaturation ? 1 : 0;
        }
    }
    const auto near = [](int a, int b) {
        const int d = std::abs(a - b) % kHues;
        return std::min(d, kHues - d) <= kHueReach;
    };
    int commonest = 0;
    int most = -1;
    for (int h = 0; h < kHues; ++h) {
        int around = 0;
        for (int k = 0; k < kHues; ++k) {
            around += near(h, k) ? counts[k] : 0;
        }
        if (around > most) {
            most = around;
            commonest = h;
        }
    }
    // Ink of another hue goes, with the paper the mask's closing took in
    // round it (grey, whose hue means nothing), but not the stamp's own ink.
    cv::Mat other(mask.size(), CV_8U, cv::Scalar(0));
    cv::Mat own(mask.size(), CV_8U, cv::Scalar(0));
    for (int y = 0; y < mask.rows; ++y) {
        const uint8_t* m = mask.ptr<uint8_t>(y);
        const cv::Vec3b* p = hsv.ptr<cv::Vec3b>(y);
        for (int x = 0; x < mask.cols; ++x) {
            if (m[x] != 0 && p[x][1] >= kLeastSaturation) {
                (near(p[x][0] % kHues, commonest) ? own : other).at<uint8_t>(y, x) = 255;
            }
        }
    }
    cv::dilate(other, other, ellipse(closingSize(rgb) + 2));
    mask.setTo(0, other & ~own);
}

} // namespace

SealForeground extractSealForeground(const PageImage& page, const Box& box)
{
    const cv::Rect rect = pageRect(page, box);
    const cv::Mat crop = pageRegionToRgbMat(page, rect);
    if (crop.empty()) {
        return {};
    }
    cv::Mat mask = coloredInkMask(crop);
    const bool dark = mask.empty() || cv::countNonZero(mask) <= 7;
    if (!dark) {
        keepCommonestHue(crop, mask);
    } else {
        mask = darkInkMask(crop);
        if (mask.empty() || cv::countNonZero(mask) < 8) {
            return {};
        }
        const int k = 3 + std::min(6, std::max(0, 2 * (std::min(crop.rows, crop.cols) / 160)));
        cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, ellipse(k));
        cv::medianBlur(mask, mask, 3);
    }
    std::vector<cv::Point> points;
    cv::findNonZero(mask, points);
    if (points.empty()) {
        return {};
    }
    const cv::Rect ink = cv::boundingRect(points);
    const int left = std::max(ink.x, 2) - 2;
    const int top = std::max(ink.y, 2) - 2;
    const int right = std::min(ink.x + ink.width + 2, crop.cols);
    const int bottom = std::min(ink.y + ink.height + 2, crop.rows);
    if (right <= left || bottom <= top) {
        return {};
    }
    const int w = right - left;
    const int h = bottom - top;
    const cv::Rect tight(left, top, w, h);

    SealForeground result;
    const int inkCount = cv::countNonZero(mask(tight));
    result.inkRatio = static_cast<double>(inkCount) / std::max(1, w * h);
    result.confidence = std::clamp(4.0 * result.inkRatio + (dark ? 0.28 : 0.35), 0.0, 1.0);
    result.x = rect.x + left;
    result.y = rect.y + top;
    result.width = w;
    result.height = h;

    PageImage& image = result.image;
    image.pageIndex = page.pageIndex;
    image.width = w;
    image.height = h;
    image.dpiX = page.dpiX;
    image.dpiY = page.dpiY;
    image.widthPt = w / page.dpiX * 72.0;
    image.heightPt = h / page.dpiY * 72.0;
    image.pixelFormat = Rgba32;
    image.stride = 4 * w;
    image.sourceId = page.sourceId + "#seal-foreground";
    image.ownedPixels.assign(static_cast<std::size_t>(4) * w * h, 0);
    for (int row = 0; row < h; ++row) {
        const uint8_t* m = mask.ptr<uint8_t>(top + row) + left;
        const cv::Vec3b* src = crop.ptr<cv::Vec3b>(top + row) + left;
        uint8_t* dst = image.ownedPixels.data() + static_cast<std::size_t>(row) * image.stride;
        for (int col = 0; col < w; ++col) {
            if (m[col] == 0) {
                continue;
            }
            const int r = src[col][0];
            const int g = src[col][1];
            const int b = src[col][2];
            const int chroma = std::max({r, g, b}) - std::min({r, g, b});
            const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
            const bool kept = (chroma >= 18 && !(chroma < 48 && luma < 80)) || (dark && luma <= 175 && chroma <= 80);
            if (kept) {
                uint8_t* px = dst + 4 * col;
                px[0] = static_cast<uint8_t>(r);
                px[1] = static_cast<uint8_t>(g);
                px[2] = static_cast<uint8_t>(b);
                px[3] = m[col];
            }
        }
    }
    return result;
}

namespace {

constexpr double kSealReach = 0.15;     // of a region's sides, beyond them: a frame its box cut
constexpr double kSmallestFrame = 0.4;  // inches across a square seal's frame at least
constexpr double kWidestFrame = 1.8;    // its longer over its shorter side
constexpr double kFrameSide = 0.12;     // depth of the strip along each side, as a share of that side
constexpr double kClosedSide = 0.8;     // share of each side its ink runs along
constexpr double kHeldInk = 0.02;       // least ink inside the frame, as a share of its inside

bool containsPoint(const Box& box, double x, double y)
{
    return x >= box.x && x <= box.x + box.width && y >= box.y && y <= box.y + box.height;
}

// How much of a side a piece of ink runs along: the share of the side's
// positions where the strip inside it holds the piece's ink.
double sideReach(const cv::Mat& piece, const cv::Rect& strip, bool alongRows)
{
    cv::Mat along;
    cv::reduce(piece(strip), along, alongRows ? 0 : 1, cv::REDUCE_MAX);
    return static_cast<double>(cv::countNonZero(along)) / std::max(1, alongRows ? strip.width : strip.height);
}

// Whether coloured ink holds a square seal's frame: one piece closed along
// all four sides of its box, as large as a seal and holding ink of its own
// inside (a letter's box of strokes is smaller, a rule is no box).
bool holdsSealFrame(const cv::Mat& rgb, double dpi)
{
    const cv::Mat mask = coloredInkMask(rgb);
    if (mask.empty()) {
        return false;
    }
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int pieces = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    const int smallest = std::max(16, static_cast<int>(kSmallestFrame * dpi));
    for (int label = 1; label < pieces; ++label) {
        const cv::Rect box = componentBox(stats, label);
        const int shorter = std::min(box.width, box.height);
        if (shorter < smallest || std::max(box.width, box.height) > kWidestFrame * shorter) {
            continue;
        }
        const cv::Mat piece = labels == label;
        const int dx = std::max(1, static_cast<int>(kFrameSide * box.width));
        const int dy = std::max(1, static_cast<int>(kFrameSide * box.height));
        const bool closed =
            sideReach(piece, {box.x, box.y, box.width, dy}, true) >= kClosedSide &&
            sideReach(piece, {box.x, box.y + box.height - dy, box.width, dy}, true) >= kClosedSide &&
            sideReach(piece, {box.x, box.y, dx, box.height}, false) >= kClosedSide &&
            sideReach(piece, {box.x + box.width - dx, box.y, dx, box.height}, false) >= kClosedSide;
        if (!closed) {
            continue;
        }
        const cv::Rect inside(box.x + dx, box.y + dy, box.width - 2 * dx, box.height - 2 * dy);
        if (inside.area() > 0 && cv::countNonZero(mask(inside) & ~piece(inside)) >= kHeldInk * inside.area()) {
            return true;
        }
    }
    return false;
}

} // namespace

bool holdsSealOutline(const PageImage& page, const Box& box, const std::vector<SealRing>& rings)
{
    if (std::any_of(rings.begin(), rings.end(),
                    [&](const SealRing& ring) { return containsPoint(box, ring.centreX, ring.centreY); })) {
        return true;
    }
    const Box reach{box.x - kSealReach * box.width, box.y - kSealReach * box.height,
                    (1.0 + 2.0 * kSealReach) * box.width, (1.0 + 2.0 * kSealReach) * box.height};
    const cv::Mat crop = pageRegionToRgbMat(page, pageRect(page, reach));
    return !crop.empty() && holdsSealFrame(crop, std::min(page.dpiX, page.dpiY));
}

namespace {

constexpr int kPieceInk = 160; // the lowest channel under this: ink of any colour

// Whether a hundredth of the line's box at least is ink of any colour
// where `counts` (page pixels) says.
template <typename Where>
bool holdsInkWhere(const PageImage& page, const Box& line, Where counts)
{
    constexpr double kInkShare = 0.01;
    const cv::Rect rect = pageRect(page, line);
    const cv::Mat crop = pageRegionToRgbMat(page, rect);
    if (crop.empty()) {
        return false;
    }
    int ink = 0;
    for (int y = 0; y < crop.rows; ++y) {
        const uint8_t* p = crop.ptr<uint8_t>(y);
        for (int x = 0; x < crop.cols; ++x, p += 3) {
            ink += std::min({p[0], p[1], p[2]}) < kPieceInk && counts(rect.x + x, rect.y + y) ? 1 : 0;
        }
    }
    return ink >= kInkShare * crop.rows * crop.cols;
}

// Whether the line's box holds ink beyond the seal's box. A seal's own
// words lie within it; a line running out of it is the page's, whatever
// colour its letters are under the stamp.
bool runsOutOfSeal(const PageImage& page, const Box& line, const Box& seal)
{
    const cv::Rect within = pageRect(page, seal);
    return holdsInkWhere(page, line, [&](int x, int y) { return !within.contains({x, y}); });
}

// Whether the line's box holds ink out past one of the rings that lies in
// the seal's box, past the ring's edge as a scan blurs it.
bool inkPastRing(const PageImage& page, const Box& line, const Box& seal, const std::vector<SealRing>& rings)
{
    constexpr double kPastRing = 1.03;
    return std::any_of(rings.begin(), rings.end(), [&](const SealRing& ring) {
        return containsPoint(seal, ring.centreX, ring.centreY) && holdsInkWhere(page, line, [&](int x, int y) {
                   return ringRadius(ring, x + 0.5, y + 0.5) > kPastRing;
               });
    });
}

// Whether a pixel is print under a stamp (a form's label in red or brown
// the ring runs through, "销售方：（章）"), solid where the stamp is thin:
// darker than the stamp's ink in the channels a red stamp leaves light, or
// clearly darker in any (a scan's noise darkens the stamp a little).
bool printedPixel(const uint8_t* p, const SealInk& stamp)
{
    constexpr int kClearlyDarker = 30;
    return (p[1] < stamp.least[1] && p[2] < stamp.least[2]) || p[0] < stamp.least[0] - kClearlyDarker ||
           p[1] < stamp.least[1] - kClearlyDarker || p[2] < stamp.least[2] - kClearlyDarker;
}

// The share of a piece's ink printed under a stamp.
double printedShare(const cv::Mat& rgb, const SealInk& stamp)
{
    int ink = 0;
    int printed = 0;
    for (int y = 0; y < rgb.rows; ++y) {
        const uint8_t* p = rgb.ptr<uint8_t>(y);
        for (int x = 0; x < rgb.cols; ++x, p += 3) {
            if (std::min({p[0], p[1], p[2]}) < kPieceInk) {
                ++ink;
                printed += printedPixel(p, stamp) ? 1 : 0;
            }
        }
    }
    return ink > 0 ? static_cast<double>(printed) / ink : 0.0;
}

// This much of a piece's ink printed under a seal makes it the page's text.
constexpr double kPrintedShare = 0.15;

// Whether a line a seal's box covers is print under the stamp rather than
// the stamp's own words: the stamp's ink as the ring of an oval seal
// filling its box shows it.
bool printedUnderSeal(const PageImage& page, const Box& line, const Box& seal)
{
    const cv::Rect rect = pageRect(page, seal);
    const cv::Mat crop = pageRegionToRgbMat(page, rect);
    if (crop.empty()) {
        return false;
    }
    const SealRing ring{seal.x + seal.width / 2.0 - rect.x, seal.y + seal.height / 2.0 - rect.y, seal.width / 2.0,
                        seal.height / 2.0};
    const std::optional<SealInk> stamp = sealInkOf(crop, ring);
    const cv::Mat piece = pageRegionToRgbMat(page, pageRect(page, line));
    return stamp && !piece.empty() && printedShare(piece, *stamp) >= kPrintedShare;
}

} // namespace

bool isLineCoveredByVisual(const VisualObject& object, const PageImage& page, const Box& line)
{
    const Box& o = object.bbox;
    if (object.kind < VisualFigure || object.kind > VisualFormulaImage || !hasSize(o) || !hasSize(line)) {
        return false;
    }
    const double r = intersectionArea(line, o) / (line.width * line.height);
    const bool covered = r >= 0.72 || (r >= 0.45 && containsPoint(o, line.x + line.width / 2.0, line.y + line.height / 2.0) &&
                                       line.width <= 0.9 * o.width && line.height <= 0.45 * o.height);
    return covered && (object.kind != VisualSeal || (isSealInk(page, line, o) && !printedUnderSeal(page, line, o)));
}

bool isParagraphCoveredByVisual(const std::vector<VisualObject>& objects, const PageImage& page,
                                const Paragraph& paragraph, const std::vector<SealRing>& rings)
{
    if (paragraph.lines.empty()) {
        return false;
    }
    if (paragraph.roleEvidence.find("layout_region:seal") != std::string::npos) {
        const Box u = paragraphTextBox(paragraph);
        if (hasSize(u)) {
            for (const VisualObject& seal : objects) {
                if (seal.kind != VisualSeal || !hasSize(seal.bbox)) {
                    continue;
                }
                // Black text the seal is stamped over (a signature's date)
                // is the page's, though the seal's region took it in, and so
                // is a line running out of the seal.
                if ((intersectionArea(u, seal.bbox) / (u.width * u.height) >= 0.35 ||
                     containsPoint(seal.bbox, u.x + u.width / 2.0, u.y + u.height / 2.0)) &&
                    isSealInk(page, u, seal.bbox) && !runsOutOfSeal(page, u, seal.bbox) &&
                    !inkPastRing(page, u, seal.bbox, rings) && !printedUnderSeal(page, u, seal.bbox)) {
                    return true;
                }
            }
        }
    }
    if (objects.empty()) {
        return false;
    }
    return std::all_of(paragraph.lines.begin(), paragraph.lines.end(), [&](const OcrLine& line) {
        return std::any_of(objects.begin(), objects.end(), [&](const VisualObject& object) {
            return isLineCoveredByVisual(object, page, lineBox(line)) &&
                   !(object.kind == VisualSeal && (runsOutOfSeal(page, lineBox(line), object.bbox) ||
                                                   inkPastRing(page, lineBox(line), object.bbox, rings)));
        });
    });
}

bool isMarkOnSeal(const std::vector<VisualObject>& objects, const PageImage& page, const VisualObject& candidate)
{
    const Box& c = candidate.bbox;
    if (candidate.kind != VisualFigure || !hasSize(c)) {
        return false;
    }
    const double pw = std::max(page.width, 1);
    const double ph = std::max(page.height, 1);
    const double area = c.width * c.height;
    const double cx = c.x + c.width / 2.0;
    const double cy = c.y + c.height / 2.0;
    for (const VisualObject& seal : objects) {
        const Box& s = seal.bbox;
        if (seal.kind != VisualSeal || !hasSize(s)) {
            continue;
        }
        if (area > 0.35 * s.width * s.height || c.width > 0.12 * pw || c.height > 0.08 * ph) {
            continue;
        }
        const double r = intersectionArea(c, s) / area;
        const double mx = std::max(0.08 * s.width, 0.012 * pw);
        const double my = std::max(0.05 * s.height, 0.008 * ph);
        if (r >= 0.45 || (cx >= s.x - mx && cx <= s.x + s.width + mx && cy >= s.y - my &&
                          cy <= s.y + s.height + my && r >= 0.2)) {
            return true;
        }
    }
    return false;
}

const std::vector<SealRing>& PageSealRings::red()
{
    if (!m_red) {
        const cv::Mat rgb = pageImageToRgbMat(m_page);
        m_readable = !rgb.empty();
        m_red = m_readable ? findSealRings(rgb, std::min(m_page.dpiX, m_page.dpiY)) : std::vector<SealRing>{};
    }
    return *m_red;
}

const std::vector<SealRing>& PageSealRings::dark()
{
    if (!m_dark) {
        const cv::Mat rgb = pageImageToRgbMat(m_page);
        m_dark = rgb.empty() ? std::vector<SealRing>{} : findDarkSealRings(rgb, std::min(m_page.dpiX, m_page.dpiY));
    }
    return *m_dark;
}

std::optional<PageImage> withoutSealInk(const PageImage& page, PageSealRings& seals)
{
    const std::vector<SealRing>& rings = seals.red();
    const cv::Mat rgb = rings.empty() ? cv::Mat() : pageImageToRgbMat(page);
    if (rgb.empty()) {
        return std::nullopt;
    }
    PageImage unsealed = rgbPageImage(rgb, page, 1.0, "");
    cv::Mat pixels(unsealed.height, unsealed.width, CV_8UC3, unsealed.ownedPixels.data(),
                   static_cast<std::size_t>(unsealed.stride));
    eraseSealInk(pixels, rings);
    return unsealed;
}

int sealHolding(const std::vector<SealRing>& rings, const Box& box)
{
    constexpr double kWellInside = 0.9;
    constexpr double kBounds = 1.05; // of the radii: the ring as a photograph's fit finds it
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const SealRing& ring = rings[r];
        const double rx = kBounds * ring.radiusX;
        const double ry = kBounds * ring.radiusY;
        if (ringRadius(ring, box.x + box.width / 2.0, box.y + box.height / 2.0) <= kWellInside &&
            box.x >= ring.centreX - rx && box.y >= ring.centreY - ry && box.x + box.width <= ring.centreX + rx &&
            box.y + box.height <= ring.centreY + ry) {
            return static_cast<int>(r);
        }
    }
    return -1;
}

cv::Mat printedUnderSeals(const PageImage& page, const std::vector<SealRing>& rings, int cell, cv::Size size)
{
    constexpr double kWithin = 1.05; // of the radii: the ring as a scan blurs it
    cv::Mat printed = cv::Mat::zeros(size, CV_8UC1);
    const cv::Mat rgb = rings.empty() || cell < 1 ? cv::Mat() : pageImageToRgbMat(page);
    for (const SealRing& ring : rgb.empty() ? std::vector<SealRing>{} : rings) {
        const std::optional<SealInk> stamp = sealInkOf(rgb, ring);
        if (!stamp) {
            continue;
        }
        const double rx = kWithin * ring.radiusX;
        const double ry = kWithin * ring.radiusY;
        const cv::Rect bounds = pageRect(page, Box{ring.centreX - rx, ring.centreY - ry, 2.0 * rx, 2.0 * ry});
        for (int y = bounds.y; y < bounds.y + bounds.height; ++y) {
            const uint8_t* p = rgb.ptr<uint8_t>(y) + 3 * bounds.x;
            for (int x = bounds.x; x < bounds.x + bounds.width; ++x, p += 3) {
                if (std::min({p[0], p[1], p[2]}) < kPieceInk && printedPixel(p, *stamp) &&
                    ringRadius(ring, x + 0.5, y + 0.5) <= kWithin && y / cell < size.height && x / cell < size.width) {
                    printed.at<uint8_t>(y / cell, x / cell) = 255;
                }
            }
        }
    }
    return printed;
}

std::vector<bool> stampedBySeals(const PageImage& page, const std::vector<SealRing>& rings,
                                 const std::vector<Box>& boxes, const std::vector<int>& sealOf)
{
    constexpr double kStampShare = 0.7; // of a piece's ink painted out
    // Or of its ink red as a stamp is: a photograph's dull light leaves
    // much of a seal's ink unpainted.
    constexpr int kRedder = 24;
    constexpr double kRedShare = 0.5;
    std::vector<bool> stamped(boxes.size(), false);
    for (std::size_t r = 0; r < rings.size(); ++r) {
        if (std::find(sealOf.begin(), sealOf.end(), static_cast<int>(r)) == sealOf.end()) {
            continue;
        }
        const SealRing& ring = rings[r];
        const cv::Rect rect = pageRect(page, Box{ring.centreX - ring.radiusX, ring.centreY - ring.radiusY,
                                                 2.0 * ring.radiusX, 2.0 * ring.radiusY});
        const cv::Mat before = pageRegionToRgbMat(page, rect);
        if (before.empty()) {
            continue;
        }
        cv::Mat after = before.clone();
        SealRing shifted = ring;
        shifted.centreX -= rect.x;
        shifted.centreY -= rect.y;
        const std::optional<SealInk> stamp = sealInkOf(before, shifted);
        if (stamp) {
            eraseSealInk(after, shifted, *stamp);
        }
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (sealOf[i] != static_cast<int>(r)) {
                continue;
            }
            const cv::Rect box = (pageRect(page, boxes[i]) - rect.tl()) & cv::Rect(0, 0, before.cols, before.rows);
            int ink = 0;
            int painted = 0;
            int red = 0;
            for (int y = box.y; y < box.y + box.height; ++y) {
                const uint8_t* a = before.ptr<uint8_t>(y) + 3 * box.x;
                const uint8_t* b = after.ptr<uint8_t>(y) + 3 * box.x;
                for (int x = 0; x < box.width; ++x, a += 3, b += 3) {
                    if (std::min({a[0], a[1], a[2]}) < kPieceInk) {
                        ++ink;
                        painted += a[0] != b[0] || a[1] != b[1] || a[2] != b[2] ? 1 : 0;
                        red += a[0] >= std::max(a[1], a[2]) + kRedder ? 1 : 0;
                    }
                }
            }
            // Unless enough of it is print under the stamp.
            stamped[i] = ink > 0 && (painted >= kStampShare * ink || red >= kRedShare * ink) &&
                         !(stamp && printedShare(before(box), *stamp) >= kPrintedShare);
        }
    }
    return stamped;
}

} // namespace doc::convert
