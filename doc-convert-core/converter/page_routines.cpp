/*
 * Turns fractional page boxes into whole pixels and crops, and orders, tests and trims layout
 * regions. pageRectOfBox is the common step from a box to pixels, used both for cropping and for
 * reading a region's ink at a gutter. No state is kept between calls. insertInReadingOrder and
 * trimRegionsAtGutters change the caller's region list in place, and the insertion relies on a
 * list that is already in reading order.
 */
#include "doc-convert-core/converter/page_routines.h"

#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/raster/page_pixels.h"
#include "doc-convert-core/table/turned_table.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace doc::convert {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The caller must pass at least two characters, which isChromaticColor ensures by testing for six
// first. "1F" gives 1 * 16 + 15 = 31.
int hexPair(std::string_view text)
{
    const int high = hexDigit(text[0]);
    const int low = hexDigit(text[1]);
    return high < 0 || low < 0 ? 0 : high * 16 + low;
}

// On a page of 1000 by 1400 a box of a listed type must start right of 40, be at least 300 wide,
// end left of 960 and be at least 21 high.
bool isBodyLikeRegion(const LayoutRegion& region, double pageWidth, double pageHeight)
{
    static constexpr std::string_view kBody[] = {"text", "content", "abstract", "doc_title", "paragraph_title"};
    const Box& b = region.bbox;
    return std::find(std::begin(kBody), std::end(kBody), region.type) != std::end(kBody) && b.width > 0.0 &&
           b.height > 0.0 && b.x > 0.04 * pageWidth && b.width >= 0.3 * pageWidth &&
           b.x + b.width < 0.96 * pageWidth && b.height >= 0.015 * pageHeight;
}

} // namespace

// Rounding outwards keeps partly covered pixels: x 10.2 with width 5.5 gives left 10 and right 16,
// six columns. right and bottom are exclusive. A box wholly off the page comes out inverted, so
// test empty() before using the size.
PageRect pageRectOfBox(const PageImage& page, const Box& box)
{
    PageRect rect;
    rect.left = std::max(0, static_cast<int>(std::floor(box.x)));
    rect.top = std::max(0, static_cast<int>(std::floor(box.y)));
    rect.right = std::min(static_cast<int>(std::ceil(box.x + box.width)), page.width);
    rect.bottom = std::min(static_cast<int>(std::ceil(box.y + box.height)), page.height);
    return rect;
}

bool tablesHold(const std::vector<RecognizedTable>& tables, double x, double y)
{
    return std::any_of(tables.begin(), tables.end(), [&](const RecognizedTable& table) {
        if (table.turn != 0.0) {
            return turnedCellsHold(table, x, y);
        }
        const Box held = cellsBox(table);
        return x >= held.x && x <= held.x + held.width && y >= held.y && y <= held.y + held.height;
    });
}

PageCrop cropPageImage(const PageImage& page, const Box& box, const std::string& suffix, int paper)
{
    PageCrop crop;
    const PageRect rect = pageRectOfBox(page, box);
    if (rect.empty()) {
        return crop;
    }
    // A negative border would make the image smaller than the rectangle copied into it, so it
    // counts as 0.
    paper = std::max(paper, 0);
    PageImage& image = crop.image;
    image.pageIndex = page.pageIndex;
    image.width = rect.width() + 2 * paper;
    image.height = rect.height() + 2 * paper;
    image.dpiX = page.dpiX;
    image.dpiY = page.dpiY;
    // The physical size includes the added paper: 300 pixels at 150 dpi are 300 / 150 * 72 = 144
    // points.
    image.widthPt = page.dpiX > 0.0 ? image.width / page.dpiX * 72.0 : 0.0;
    image.heightPt = page.dpiY > 0.0 ? image.height / page.dpiY * 72.0 : 0.0;
    image.pixelFormat = Rgb24;
    image.stride = 3 * image.width;
    image.ownedPixels.assign(static_cast<std::size_t>(image.stride) * image.height, 255);
    image.sourceId = page.sourceId + suffix;
    // Adding the origin to a crop coordinate gives the page coordinate; with paper it can be
    // negative near the page's edge.
    crop.originX = rect.left - paper;
    crop.originY = rect.top - paper;

    const int bpp = bytesPerPixel(page.pixelFormat);
    const uint8_t* data = pixelData(page);
    const std::size_t size = pixelDataSize(page);
    if (bpp == 0 || page.stride <= 0 || data == nullptr) {
        return crop;
    }
    const std::size_t stride = static_cast<std::size_t>(page.stride);
    for (int y = rect.top; y < rect.bottom; ++y) {
        uint8_t* out = image.ownedPixels.data() + static_cast<std::size_t>(y - rect.top + paper) * image.stride + 3 * paper;
        for (int x = rect.left; x < rect.right; ++x, out += 3) {
            const std::size_t at = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * bpp;
            // A buffer that ends early leaves its missing pixels white. The loop header still
            // advances out, so later pixels keep their columns.
            if (at + bpp > size) {
                continue;
            }
            const uint8_t* px = data + at;
            switch (page.pixelFormat) {
            case Gray8:
                out[0] = out[1] = out[2] = px[0];
                break;
            case Bgra32:
                out[0] = px[2];
                out[1] = px[1];
                out[2] = px[0];
                break;
            default:
                out[0] = px[0];
                out[1] = px[1];
                out[2] = px[2];
                break;
            }
        }
    }
    return crop;
}

Box visualCropBox(const PageImage& page, const Box& box)
{
    const double margin = std::max(2.0, 0.01 * std::min(box.width, box.height));
    Box crop;
    crop.x = std::max(std::min(box.x - margin, static_cast<double>(page.width)), 0.0);
    crop.y = std::max(std::min(box.y - margin, static_cast<double>(page.height)), 0.0);
    crop.width = std::min(page.width - crop.x, box.width + 2.0 * margin);
    crop.height = std::min(page.height - crop.y, box.height + 2.0 * margin);
    return crop;
}

bool regionReadingOrderLess(const LayoutRegion& a, const LayoutRegion& b)
{
    if (a.readingOrder != b.readingOrder) {
        return a.readingOrder < b.readingOrder;
    }
    const double ay = a.bbox.y + a.bbox.height / 2.0;
    const double by = b.bbox.y + b.bbox.height / 2.0;
    if (ay != by) {
        return ay < by;
    }
    return a.bbox.x < b.bbox.x;
}

void insertInReadingOrder(std::vector<LayoutRegion>& regions, const LayoutRegion& region)
{
    // The first match wins, so regions must already be in order; without a match the region goes
    // last. Its readingOrder is neither read nor set here, so a later sort with
    // regionReadingOrderLess may move it.
    const auto before = std::find_if(regions.begin(), regions.end(), [&](const LayoutRegion& t) {
        if (holdEachOthersMiddle(region.bbox, t.bbox)) {
            return region.bbox.x < t.bbox.x;
        }
        return region.bbox.y != t.bbox.y ? region.bbox.y < t.bbox.y : region.bbox.x < t.bbox.x;
    });
    regions.insert(before, region);
}

bool isPeripheralAsideText(const LayoutRegion& region, const PageImage& page,
                           const std::vector<LayoutRegion>& regions)
{
    const Box& r = region.bbox;
    if (region.type != "aside_text" || r.width <= 0.0 || r.height <= 0.0 || regions.empty()) {
        return false;
    }
    const double w = std::max(page.width, 1);
    const double h = std::max(page.height, 1);
    if (std::none_of(regions.begin(), regions.end(),
                     [&](const LayoutRegion& q) { return isBodyLikeRegion(q, w, h); })) {
        return false;
    }
    const bool atEdge = r.x <= 0.08 * w || r.x + r.width >= 0.92 * w;
    const bool narrow = r.width <= 0.14 * w;
    const bool tall = r.height >= 2.4 * r.width || r.height >= 0.12 * h;
    // A confidence of 0 does not count as weak, so such a strip is not taken for a margin mark.
    const bool weak = region.confidence > 0.0 && region.confidence <= 0.58;
    return atEdge && narrow && tall && weak;
}

bool endsOpen(std::string_view text)
{
    static constexpr std::string_view kClosers[] = {"!", ".", ";", "?", "\xE3\x80\x82", "\xEF\xBC\x81",
                                                    "\xEF\xBC\x9F", "\xEF\xBC\x9B"};
    // Only the last bytes are compared, so a trailing blank, a comma or a colon leaves the text
    // open, and so does empty text.
    return std::none_of(std::begin(kClosers), std::end(kClosers), [&](std::string_view c) { return text.ends_with(c); });
}

bool isChromaticColor(std::string_view color)
{
    if (color.size() != 6) {
        return false;
    }
    const int r = hexPair(color.substr(0, 2));
    const int g = hexPair(color.substr(2, 2));
    const int b = hexPair(color.substr(4, 2));
    // "C03030" gives 192 - 48 = 144 and is chromatic; "404850" gives 80 - 64 = 16 and is not.
    return std::max({r, g, b}) - std::min({r, g, b}) > 32;
}

namespace {

// Where a blank band of columns (no dark pixel from the region's top to its
// bottom, at least `minimum` wide) starting between `from` and `to` ends, in
// page columns: the first inked column after it; -1 when there is none. With
// `leftwards` the search runs from `from` down to `to` and gives the last
// inked column before the band.
int gutterEdge(const cv::Mat& dark, const PageRect& rect, int from, int to, int minimum, bool leftwards)
{
    // x is a page column while dark starts at rect.left, hence the shift. One dark pixel anywhere
    // in the height makes a column inked.
    const auto blank = [&](int x) {
        return cv::countNonZero(dark(cv::Rect(x - rect.left, 0, 1, rect.height()))) == 0;
    };
    const int step = leftwards ? -1 : 1;
    for (int x = from; leftwards ? x >= to : x <= to; x += step) {
        if (x < rect.left || x >= rect.right || !blank(x)) {
            continue;
        }
        int end = x;
        while (end + step >= rect.left && end + step < rect.right && blank(end + step)) {
            end += step;
        }
        // A band that reaches the region's edge has no ink behind it, so it is a margin and gives
        // no edge. With minimum 15, blank columns 200 to 219 give 220 when searched rightwards
        // from 190, and 199 when searched leftwards from 230.
        if (std::abs(end - x) + 1 >= minimum && end + step >= rect.left && end + step < rect.right) {
            return end + step;
        }
        x = end;
    }
    return -1;
}

} // namespace

void trimRegionsAtGutters(const PageImage& page, std::vector<LayoutRegion>& regions, const std::vector<bool>& isText)
{
    if (regions.size() != isText.size()) {
        return;
    }
    // A gutter is at least a tenth of an inch of paper.
    const int minimum = std::max(3, static_cast<int>(std::lround(0.1 * std::max(page.dpiX, 1.0))));
    for (std::size_t a = 0; a < regions.size(); ++a) {
        if (!isText[a]) {
            continue;
        }
        for (std::size_t b = 0; b < regions.size(); ++b) {
            const Box& other = regions[b].bbox;
            // box refers to the list itself, so a cut made for one neighbour is what later
            // comparisons see, also when this region is the neighbour.
            Box& box = regions[a].bbox;
            if (a == b || !isText[b]) {
                continue;
            }
            const double shared = std::min(box.y + box.height, other.y + other.height) - std::max(box.y, other.y);
            if (shared < 0.5 * std::min(box.height, other.height)) {
                continue;
            }
            const double otherRight = other.x + other.width;
            const double right = box.x + box.width;
            // The other region holds this one's left (right) edge and ends
            // inside it, within its first (last) 40 %.
            const bool leftPiece = other.x < box.x && otherRight > box.x && otherRight < box.x + 0.4 * box.width;
            // The two cases exclude each other: in the first the other region ends inside this
            // one, in the second past its right edge.
            const bool rightPiece = otherRight > right && other.x < right && other.x > right - 0.4 * box.width;
            if (!leftPiece && !rightPiece) {
                continue;
            }
            const PageRect rect = pageRectOfBox(page, box);
            if (rect.empty()) {
                continue;
            }
            const cv::Mat grey = pageGreyImage(page, cv::Rect(rect.left, rect.top, rect.width(), rect.height()));
            if (grey.empty()) {
                continue;
            }
            cv::Mat dark;
            // Otsu picks the threshold from this region's own greys, so the 0 passed is ignored.
            // Inverting makes ink non-zero, which is what gutterEdge counts.
            cv::threshold(grey, dark, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
            const int reach = static_cast<int>(0.3 * box.width);
            if (leftPiece) {
                // Starts one gutter width before the neighbour's edge, in case its box reaches
                // into the blank band. A box from 480 to 1000 beside a neighbour ending at 520, at
                // 150 dpi, is searched from 505 to 661; blank columns 525 to 554 give edge 555, so
                // x becomes 555 and the width 445.
                const int from = static_cast<int>(std::floor(otherRight)) - minimum;
                const int edge = gutterEdge(dark, rect, from, from + reach, minimum, false);
                if (edge > 0) {
                    box.width = right - edge;
                    box.x = edge;
                }
            } else {
                const int from = static_cast<int>(std::ceil(other.x)) + minimum;
                const int edge = gutterEdge(dark, rect, from, from - reach, minimum, true);
                if (edge > 0) {
                    // edge is the last inked column and still belongs to the region, hence + 1: x
                    // 60 and edge 499 give width 440.
                    box.width = edge + 1 - box.x;
                }
            }
        }
    }
}

} // namespace doc::convert
