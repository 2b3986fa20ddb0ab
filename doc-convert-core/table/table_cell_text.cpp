#include "doc-convert-core/table/table_cell_text.h"

#include "doc-convert-core/core/tolerant_sort.h"
#include "doc-convert-core/layout/text_role.h"
#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/raster/page_pixels.h"
#include "doc-convert-core/table/cell_marks.h"
#include "doc-convert-core/typography/typography_estimators.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace doc::convert {

namespace {

constexpr double kSameLineTolerance = 4.0;
constexpr double kMinimumInkCoverage = 0.2;
constexpr int kSmallestSide = 96;
constexpr double kCellDpi = 300.0;
// The lone line of a cell: ink is darker than kCellInkShare of the paper; a rule
// runs over kCellRuleShare of the cell; in inches, a speck is under kSpeck
// square, a line at most kTallestLine tall. Read lines under
// kLoneLineConfidence are noise.
constexpr double kCellInkShare = 0.6;
// Under this share of the paper the darkest of a cell is ink, however faint.
constexpr double kFaintInkShare = 0.75;
constexpr double kCellRuleShare = 0.7;
constexpr double kSpeck = 0.01;
constexpr double kTallestLine = 0.35;
constexpr double kLineMargin = 0.02;
constexpr double kLoneLineConfidence = 0.5;
// A piece of a rule cut aslant by the cell's edge: at least this share of the
// cell's side long, and this many times as long as it is thick.
constexpr double kRuleStub = 0.25;
constexpr double kRuleThinness = 4.0;
// A dash of a dashed rule is this many times lower than a line of text at least.
constexpr double kDashFlatness = 3.0;
// A cell's rule runs this many page pixels into its box at most.
constexpr double kRuleIntoCell = 2.0;
// Ink off a lone line's rows this many times thinner than its largest piece.
constexpr int kResidueThinness = 4;

// Where a cell raster's pixels lie on the page: page = left + (x - offsetX) / scale.
struct CellPlacement {
    double scale = 1.0;
    int offsetX = 0;
    int offsetY = 0;
};

// The cell's pixels enlarged to 300 dpi when the page is coarser, on a
// margin of its own paper (the median of each channel) to at least
// kSmallestSide pixels and a multiple of 32 each way. The text detector
// misses a lone digit of a coarse page in a crop scarcely taller than it,
// and pads its input to steps of 32 with black.
// A neighbour's letter the crop's margin cut (a column set a padding from
// the next, the edge a pixel or two off its letters) reads as a mark of the
// cell's own (":Deductions"): a stroke in the `margin` pixels at either side
// that runs out past the crop but not into the cell is painted over with the
// paper, and a speck cut there beside it. A speck alone stays, and so does a
// side a rule runs down, however pale or broken: painted in part, its pieces
// would read as marks.
void paperOverCutNeighbours(cv::Mat& rgb, int margin)
{
    constexpr int kRuleStep = 40; // grey levels under the paper: a pale rule's
    const int strip = margin + 1; // the margin and the cell's first column
    if (margin <= 0 || rgb.cols <= 2 * strip || rgb.rows < 3) {
        return;
    }
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    std::vector<std::uint8_t> values(grey.begin<std::uint8_t>(), grey.end<std::uint8_t>());
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    const double paper = values[values.size() / 2];
    const cv::Vec3b fill = cv::Vec3b::all(static_cast<std::uint8_t>(paper));
    for (const bool left : {true, false}) {
        const int x = left ? 0 : rgb.cols - strip;
        const cv::Mat side = grey(cv::Rect(x, 0, strip, rgb.rows));
        cv::Mat shaded;
        cv::reduce(side < paper - kRuleStep, shaded, 0, cv::REDUCE_SUM, CV_32S);
        bool ruled = false;
        for (int c = 0; c < strip; ++c) {
            ruled = ruled || shaded.at<int>(0, c) / 255 >= 0.8 * rgb.rows;
        }
        if (ruled) {
            continue;
        }
        const cv::Mat ink = side < kCellInkShare * paper;
        cv::Mat labels;
        cv::Mat stats;
        cv::Mat centroids;
        const int marks = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
        const auto cut = [&](int m) {
            const int from = stats.at<int>(m, cv::CC_STAT_LEFT);
            const int to = from + stats.at<int>(m, cv::CC_STAT_WIDTH) - 1;
            return left ? from == 0 && to < margin : to == strip - 1 && from > 0;
        };
        // Beside a cut stroke, a speck cut there too is its letter's (the
        // point of a "!"); so are specks cut there one over another, a
        // serifed letter's serifs whose stem the crop left out ("Amount!"
        // for "Amount" before "Deductions").
        bool stroked = false;
        int cutTop = rgb.rows;
        int cutBottom = -1;
        int cuts = 0;
        for (int m = 1; m < marks; ++m) {
            if (!cut(m)) {
                continue;
            }
            const int top = stats.at<int>(m, cv::CC_STAT_TOP);
            const int height = stats.at<int>(m, cv::CC_STAT_HEIGHT);
            stroked = stroked || height >= 3;
            cutTop = std::min(cutTop, top);
            cutBottom = std::max(cutBottom, top + height);
            ++cuts;
        }
        stroked = stroked || (cuts >= 2 && cutBottom - cutTop >= 3);
        for (int m = 1; m < marks; ++m) {
            if (!stroked || !cut(m)) {
                continue;
            }
            for (int y = 0; y < rgb.rows; ++y) {
                for (int c = 0; c < strip; ++c) {
                    if (labels.at<int>(y, c) == m) {
                        rgb.at<cv::Vec3b>(y, x + c) = fill;
                    }
                }
            }
        }
    }
}

PageImage cellRaster(const PageImage& page, int left, int top, int width, int height, int margin,
                     CellPlacement& placement)
{
    cv::Mat rgb = copyPageRegionRgb(page, left, top, width, height);
    paperOverCutNeighbours(rgb, margin);
    const double dpi = std::max(page.dpiX, page.dpiY);
    placement.scale = dpi > 0.0 && dpi < kCellDpi ? std::min(3.0, kCellDpi / dpi) : 1.0;
    if (placement.scale > 1.0) {
        cv::resize(rgb, rgb, cv::Size(), placement.scale, placement.scale, cv::INTER_CUBIC);
        width = rgb.cols;
        height = rgb.rows;
    }
    const auto canvas = [](int side) { return std::max(kSmallestSide, (side + 31) / 32 * 32); };
    placement.offsetX = (canvas(width) - width) / 2;
    placement.offsetY = (canvas(height) - height) / 2;
    if (placement.offsetX > 0 || placement.offsetY > 0) {
        cv::Scalar paper;
        std::vector<cv::Mat> channels;
        cv::split(rgb, channels);
        for (int c = 0; c < 3; ++c) {
            std::vector<std::uint8_t> values(channels[c].begin<std::uint8_t>(), channels[c].end<std::uint8_t>());
            std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
            paper[c] = values[values.size() / 2];
        }
        cv::copyMakeBorder(rgb, rgb, placement.offsetY, canvas(height) - height - placement.offsetY,
                           placement.offsetX, canvas(width) - width - placement.offsetX, cv::BORDER_CONSTANT, paper);
        width = rgb.cols;
        height = rgb.rows;
    }
    return rgbPageImage(rgb, page, placement.scale, "#cell");
}

// The corners of a line's box, clockwise from its top left.
std::vector<Point2d> quadOf(const OcrLine& line)
{
    return {{line.x, line.y}, {line.x + line.width, line.y}, {line.x + line.width, line.y + line.height},
            {line.x, line.y + line.height}};
}

// The strokes of a cell's ink (`across` and `down` its straight rules, a
// pixel grown) that are rules running aslant: a rule of a turned table, or
// of a column a photograph's perspective leans, lies in no row or column of
// the pixels for the opening's length. Such a stroke still runs in from
// where the rule goes on: the cell's side past which it runs, or a rule the
// other way it meets; a dash or a digit in the cell reaches neither. It is
// looked for once the rules the other way are out, which would join it
// into the cell's frame.
cv::Mat aslantRuleStubs(const cv::Mat& ink, const cv::Mat& across, const cv::Mat& down)
{
    const cv::Mat grow = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
    cv::Mat aslant = cv::Mat::zeros(ink.size(), CV_8U);
    for (const bool lying : {true, false}) {
        const cv::Mat& crossing = lying ? down : across;
        // Where a stroke running in from the rule's far end starts.
        cv::Mat ends;
        cv::dilate(crossing, ends, grow);
        const cv::Rect inner = lying ? cv::Rect(2, 0, ink.cols - 4, ink.rows) : cv::Rect(0, 2, ink.cols, ink.rows - 4);
        if (inner.width > 0 && inner.height > 0) {
            cv::Mat frame(ink.size(), CV_8U, cv::Scalar(255));
            frame(inner).setTo(0);
            ends |= frame;
        }
        cv::Mat rest = ink.clone();
        rest.setTo(0, crossing);
        cv::Mat labels;
        cv::Mat stats;
        cv::Mat centroids;
        const int count = cv::connectedComponentsWithStats(rest, labels, stats, centroids, 8, CV_32S);
        for (int i = 1; i < count; ++i) {
            const int w = stats.at<int>(i, cv::CC_STAT_WIDTH);
            const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
            const bool thin = lying ? w >= kRuleStub * ink.cols && w >= kRuleThinness * h
                                    : h >= kRuleStub * ink.rows && h >= kRuleThinness * w;
            if (!thin) {
                continue;
            }
            const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP), w, h);
            const cv::Mat stroke = labels(box) == i;
            if (cv::countNonZero(stroke & ends(box)) > 0) {
                aslant(box).setTo(255, stroke);
            }
        }
    }
    return aslant;
}

// The ink of the part of a cell raster the cell covers, its rules (and the
// page beyond them, running most of its width or height) left out. `light`
// is set for light text on a dark cell, whose letters are then the ink.
cv::Mat cellInkOf(const cv::Mat& rgb, const cv::Rect& cell, bool& light)
{
    cv::Mat grey;
    cv::cvtColor(rgb(cell), grey, cv::COLOR_RGB2GRAY);
    std::vector<std::uint8_t> values(grey.begin<std::uint8_t>(), grey.end<std::uint8_t>());
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    int paper = values[values.size() / 2];
    // The darkest and the lightest hundredth of the cell: its rules' or its
    // text's core, and light letters' where the cell is dark. A dim
    // photograph's paper is dark too, but its ink lies further below it.
    const std::size_t darkAt = values.size() / 100;
    std::nth_element(values.begin(), values.begin() + darkAt, values.end());
    int darkest = values[darkAt];
    const std::size_t lightAt = values.size() - 1 - values.size() / 100;
    std::nth_element(values.begin(), values.begin() + lightAt, values.end());
    const int lightest = values[lightAt];
    light = paper < 128 && lightest - paper > paper - darkest;
    if (light) {
        grey = 255 - grey;
        paper = 255 - paper;
        darkest = 255 - lightest;
    }
    // Ink is darker than kCellInkShare of the paper, or on a dim photograph,
    // whose ink is scarcely darker than that, than halfway from the paper to
    // the darkest ink: a digit there is otherwise no more than its core, and
    // a grey letter on grey paper none at all.
    double cut = kCellInkShare * paper;
    if (darkest < kFaintInkShare * paper) {
        cut = std::max(cut, (paper + darkest) / 2.0);
    }
    cv::Mat ink = grey < cut;
    cv::Mat across;
    cv::Mat down;
    cv::morphologyEx(ink, across, cv::MORPH_OPEN,
                     cv::getStructuringElement(cv::MORPH_RECT, {std::max(1, static_cast<int>(kCellRuleShare * cell.width)), 1}));
    cv::morphologyEx(ink, down, cv::MORPH_OPEN,
                     cv::getStructuringElement(cv::MORPH_RECT, {1, std::max(1, static_cast<int>(kCellRuleShare * cell.height))}));
    const cv::Mat grow = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
    cv::dilate(across, across, grow);
    cv::dilate(down, down, grow);
    cv::Mat aslant = aslantRuleStubs(ink, across, down);
    cv::Mat rules = across | down;
    if (cv::countNonZero(aslant) > 0) {
        cv::dilate(aslant, aslant, grow);
        rules |= aslant;
    }
    ink.setTo(0, rules);
    return ink;
}

// The pieces of a cell's ink, specks left out.
std::vector<cv::Rect> inkPiecesOf(const cv::Mat& ink, double dpi)
{
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    std::vector<cv::Rect> pieces;
    for (int i = 1; i < count; ++i) {
        if (stats.at<int>(i, cv::CC_STAT_AREA) >= (kSpeck * dpi) * (kSpeck * dpi)) {
            pieces.push_back(componentBox(stats, i));
        }
    }
    return pieces;
}

// The one line of a cell's `ink` (as cellInkOf gives it for `cell`, the part
// of the raster the cell covers), for a cell the text detector found
// nothing in: the box of its ink, rules and
// specks left out, grown by a fiftieth of an inch; empty when there is no
// ink or it is taller than a line. Thin bits off the rows of its largest
// piece are what the rule over or under it left on a photograph (its blur
// and its slant leave broken stubs of it), not the line's: taken in, they
// would stretch its box to the rule and the line would not read.
cv::Rect loneLineOf(const cv::Mat& ink, const cv::Rect& cell, double dpi)
{
    std::vector<cv::Rect> pieces = inkPiecesOf(ink, dpi);
    // Ink against the cell's edge is what its rules left (a blurred corner,
    // a broken rule) where other ink lies clear of it.
    const auto atEdge = [&](const cv::Rect& piece) {
        return piece.x <= 1 || piece.y <= 1 || piece.br().x >= cell.width - 1 || piece.br().y >= cell.height - 1;
    };
    if (!std::all_of(pieces.begin(), pieces.end(), atEdge)) {
        std::erase_if(pieces, atEdge);
    }
    const auto largest = std::max_element(pieces.begin(), pieces.end(),
                                          [](const cv::Rect& a, const cv::Rect& b) { return a.area() < b.area(); });
    cv::Rect line;
    for (const cv::Rect& piece : pieces) {
        const bool onItsRows = piece.br().y > largest->y && piece.y < largest->br().y;
        if (!onItsRows && piece.height * kResidueThinness <= largest->height) {
            continue;
        }
        line = line.empty() ? piece : (line | piece);
    }
    if (line.empty() || line.height > kTallestLine * dpi) {
        return {};
    }
    const int margin = static_cast<int>(std::lround(kLineMargin * dpi));
    line = cv::Rect(line.x - margin, line.y - margin, line.width + 2 * margin, line.height + 2 * margin) &
           cv::Rect(0, 0, cell.width, cell.height);
    return line + cell.tl();
}

// A detected line's box (cell raster pixels) grown over the ink beside it
// on its rows, a letter's space or less away: the text detector can stop
// short of a line's small end glyphs (the star before an item's name, the
// last digits of an amount set against its rule), which the recogniser then
// never sees. The line's own box when no such ink lies beside it.
cv::Rect lineOverItsInk(const std::vector<cv::Rect>& pieces, const cv::Rect& line)
{
    cv::Rect grown = line;
    const int reach = std::max(2, line.height / 2);
    const int middle = line.y + line.height / 2;
    for (bool growing = true; growing;) {
        growing = false;
        for (const cv::Rect& piece : pieces) {
            const bool onRows = piece.y <= middle + line.height / 4 && piece.br().y >= middle - line.height / 4 &&
                                piece.height <= 2 * line.height;
            const bool beside = piece.br().x >= grown.x - reach && piece.x <= grown.br().x + reach;
            if (onRows && beside && (piece.x < grown.x || piece.br().x > grown.br().x)) {
                const int left = std::min(grown.x, piece.x);
                const int right = std::max(grown.br().x, piece.br().x);
                grown = cv::Rect(left, grown.y, right - left, grown.height);
                growing = true;
            }
        }
    }
    return grown;
}

// Not transitive (centres within 4 pixels, or lines sharing three fifths of
// the taller one's rows, count as one line: a photograph's slant sets the
// fields of a cell's one line at steps down it; a mark read apart inside a
// line's rows is not such a field), so it is sorted with the range-bound
// sort only.
bool cellLineReadingOrderLess(const OcrLine& first, const OcrLine& second)
{
    // A label down a column stands where its first character does.
    const Box a = readingAnchor(first);
    const Box b = readingAnchor(second);
    const double centreA = a.y + a.height / 2.0;
    const double centreB = b.y + b.height / 2.0;
    if (std::fabs(centreA - centreB) > kSameLineTolerance && !shareMostRows(a, b)) {
        return centreA < centreB;
    }
    return a.x < b.x;
}

TextStyle cellStyle(const PageImage& raster, const std::vector<OcrLine>& lines)
{
    TextStyle style;
    style.fontFamily = "SimSun";
    std::vector<double> sizes;
    double bestCoverage = 0.0;
    std::string bestColor = style.color;
    for (const OcrLine& line : lines) {
        if (!(line.width > 0.0) || !(line.height > 0.0)) {
            continue;
        }
        const Box box{line.x, line.y, line.width, line.height};
        sizes.push_back(estimateFontPointSize(box, raster.dpiY, static_cast<int>(TextRole::body)));
        const InkColorEstimate ink = estimateRegionInkColor(raster, box);
        if (ink.coverage > bestCoverage) {
            bestCoverage = ink.coverage;
            bestColor = ink.color;
        }
    }
    if (!sizes.empty()) {
        std::sort(sizes.begin(), sizes.end());
        style.fontSizePt = sizes[sizes.size() / 2];
    }
    if (bestCoverage >= kMinimumInkCoverage) {
        style.color = bestColor;
    }
    return style;
}

// A cell on its way through the reading: where its raster lies on the page
// and the lines read in it, in its raster's pixels.
struct CellRead {
    bool read = false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // The page's margin round the cell's box in its raster, in page pixels.
    double pad = 0.0;
    CellPlacement placement;
    std::size_t raster = 0;
    std::vector<OcrLine> lines;
};

// A line read again as one crop: of which cell, and which of its lines it
// replaces (none for a cell's lone line).
struct LineReread {
    std::size_t cell = 0;
    std::optional<std::size_t> line;
    cv::Rect box;
    std::string_view mark; // the tick or cross a lone line's ink draws
};

// The cell raster of a box, or nothing for a box outside the page or a page
// without resolution.
std::optional<PageImage> cellRasterOf(const PageImage& page, const Box& box, CellRead& cell)
{
    if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.width) || !std::isfinite(box.height)) {
        return std::nullopt;
    }
    const double pad = std::max(2.0, 0.02 * std::min(box.width, box.height));
    const double cropX = box.x - pad;
    const double cropY = box.y - pad;
    cell.left = clampedPixel(std::floor(cropX), 0, std::max(page.width, 0));
    cell.top = clampedPixel(std::floor(cropY), 0, std::max(page.height, 0));
    cell.right = clampedPixel(std::ceil(cropX + (box.width + 2.0 * pad)), 0, std::max(page.width, 0));
    cell.bottom = clampedPixel(std::ceil(cropY + (box.height + 2.0 * pad)), 0, std::max(page.height, 0));
    if (cell.right <= cell.left || cell.bottom <= cell.top || !(page.dpiX > 0.0) || !(page.dpiY > 0.0)) {
        return std::nullopt;
    }
    cell.read = true;
    cell.pad = pad;
    return cellRaster(page, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top,
                      static_cast<int>(std::floor(pad)), cell.placement);
}

// The part of a cell raster the cell covers.
cv::Rect coveredPart(const CellRead& cell, const cv::Mat& rgb)
{
    return cv::Rect(cell.placement.offsetX, cell.placement.offsetY,
                    static_cast<int>(std::lround((cell.right - cell.left) * cell.placement.scale)),
                    static_cast<int>(std::lround((cell.bottom - cell.top) * cell.placement.scale))) &
           cv::Rect(0, 0, rgb.cols, rgb.rows);
}

// A cell raster's pixels, not copied.
cv::Mat rasterPixels(const PageImage& raster)
{
    return cv::Mat(raster.height, raster.width, CV_8UC3, const_cast<std::uint8_t*>(raster.ownedPixels.data()),
                   static_cast<std::size_t>(raster.stride));
}

// A line's box in whole pixels of its cell raster.
cv::Rect linePixels(const OcrLine& line)
{
    return {static_cast<int>(std::floor(line.x)), static_cast<int>(std::floor(line.y)),
            static_cast<int>(std::ceil(line.width)), static_cast<int>(std::ceil(line.height))};
}

// What of a cell is read again as single lines: a detected line grown over
// ink beside it, whole on a margin of its paper; or, when nothing was
// detected, a lone digit or short word as the one line it is (its colours
// turned for light text on a dark cell).
void planRereads(const PageImage& raster, std::size_t index, CellRead& cell, std::vector<LineReread>& rereads,
                 std::vector<PageImage>& crops)
{
    const cv::Mat rgb = rasterPixels(raster);
    const cv::Rect covered = coveredPart(cell, rgb);
    if (covered.empty()) {
        return;
    }
    bool light = false;
    const cv::Mat ink = cellInkOf(rgb, covered, light);
    const std::vector<cv::Rect> pieces = cell.lines.empty() ? std::vector<cv::Rect>{} : inkPiecesOf(ink, raster.dpiY);
    // A line read doubtfully over no ink but the cell's rules is a stroke of
    // a rule (a narrow unit column's side read as "L" beside its "台"); one
    // mostly inside a surer line is a piece of that line read twice (a "7"
    // in an item's name); one running out past the cell over the margin
    // round it is ink the cell's edge cut, of the row beside it on a tilted
    // scan ("Li·" over a tax amount).
    const std::vector<OcrLine> detected = cell.lines;
    // Of the row over or under the cell, only the foot or the top of its
    // letters comes inside: a line under half as high as the cell's highest
    // that runs out past its edge is that sliver, however surely it read
    // ("开V/HPX田" over an item's name on a coarse scan).
    double highest = 0.0;
    for (const OcrLine& line : detected) {
        highest = std::max(highest, line.height);
    }
    // A line over nothing but flat pieces of ink, where another line of the
    // cell holds letters, is a dashed rule the cell took in over or under
    // its text, read as figures ("11100" over "单价" on a turned scan).
    const auto overDashes = [&](const OcrLine& line) {
        const cv::Rect box = linePixels(line) - covered.tl();
        int flat = 0;
        for (const cv::Rect& piece : pieces) {
            if ((piece & box).empty()) {
                continue;
            }
            if (kDashFlatness * piece.height > line.height || piece.width < 2 * piece.height) {
                return false;
            }
            ++flat;
        }
        return flat >= 2;
    };
    const bool lettered = std::any_of(detected.begin(), detected.end(), [&](const OcrLine& line) {
        return !overDashes(line) && strokeMarks(line.text).second > 0;
    });
    std::erase_if(cell.lines, [&](const OcrLine& line) {
        if (2.0 * line.height < highest && (linePixels(line) & covered) != linePixels(line)) {
            return true;
        }
        if (lettered && overDashes(line)) {
            return true;
        }
        if (line.confidence >= kLoneLineConfidence) {
            return false;
        }
        const cv::Rect box = linePixels(line);
        const bool inside = std::any_of(detected.begin(), detected.end(), [&](const OcrLine& other) {
            return other.confidence > line.confidence && 2 * (linePixels(other) & box).area() >= box.area();
        });
        return inside || (box & covered) != box ||
               std::none_of(pieces.begin(), pieces.end(),
                            [&](const cv::Rect& piece) { return !(piece & (box - covered.tl())).empty(); });
    });
    if (cell.lines.empty()) {
        const cv::Rect box = loneLineOf(ink, covered, raster.dpiY);
        if (!box.empty()) {
            PageImage crop = rgbPageImage(rgb(box).clone(), raster, 1.0, "#cell");
            if (light) {
                for (std::uint8_t& value : crop.ownedPixels) {
                    value = static_cast<std::uint8_t>(255 - value);
                }
            }
            rereads.push_back({index, std::nullopt, box, handMarkOf(ink(box - covered.tl()))});
            crops.push_back(std::move(crop));
        }
        return;
    }
    // A checklist's tick detected alone in its cell reads as another sign
    // or a letter ("<", "V", "?"): the mark its ink draws stands, unless a
    // letter or digit was read surely.
    constexpr double kSureLetter = 0.9;
    const auto surelyAlphanumeric = [](const OcrLine& line) {
        return std::isalnum(static_cast<unsigned char>(line.text.front())) != 0 && line.confidence >= kSureLetter;
    };
    if (cell.lines.size() == 1 && !light && utf8Characters(cell.lines.front().text) == 1 &&
        !surelyAlphanumeric(cell.lines.front())) {
        OcrLine& line = cell.lines.front();
        const cv::Rect box = linePixels(line) - covered.tl();
        cv::Rect inked;
        for (const cv::Rect& piece : pieces) {
            if (!(piece & box).empty()) {
                inked |= piece;
            }
        }
        const std::string_view mark = inked.empty() ? std::string_view() : handMarkOf(ink(inked));
        if (!mark.empty()) {
            line.text = std::string(mark);
            line.confidence = std::max(line.confidence, kLoneLineConfidence);
            return;
        }
    }
    for (std::size_t i = 0; i < cell.lines.size(); ++i) {
        const OcrLine& line = cell.lines[i];
        const cv::Rect box = linePixels(line) - covered.tl();
        // A label set a character a line down a column reads downwards: the
        // ink on its rows is the lines of the cell beside it, and read across
        // with them it drowns them ("购买" over "名称：…" read "奖名称：…").
        if (isGlyphColumn(line)) {
            continue;
        }
        const cv::Rect grown = lineOverItsInk(pieces, box);
        if (light || line.text.empty() || grown == box) {
            continue;
        }
        const int margin = static_cast<int>(std::lround(kLineMargin * raster.dpiY));
        const cv::Rect crop =
            (cv::Rect(grown.x - margin, grown.y, grown.width + 2 * margin, grown.height) + covered.tl()) &
            cv::Rect(0, 0, rgb.cols, rgb.rows);
        rereads.push_back({index, i, crop, {}});
        crops.push_back(rgbPageImage(rgb(crop).clone(), raster, 1.0, "#cell"));
    }
}

// Whether a reading is one sign: no letter, digit or ideograph.
bool isOneSign(std::string_view text)
{
    return !text.empty() && utf8Length(static_cast<unsigned char>(text.front())) == text.size() &&
           !isIdeograph(firstCodePoint(text)) && std::isalnum(static_cast<unsigned char>(text.front())) == 0;
}

// Whether the reading again gives the yuan sign where the detected line
// read the letter "Y" before a figure, all else alike: no letter opens an
// amount, so the sign stands even when read a little less surely.
bool yuanSignForLetter(const std::string& detected, const std::string& reread)
{
    for (const std::string_view sign : {std::string_view("￥"), std::string_view("¥")}) {
        if (detected.size() > 1 && detected[0] == 'Y' && std::isdigit(static_cast<unsigned char>(detected[1])) &&
            reread.starts_with(sign) && std::string_view(reread).substr(sign.size()) == detected.substr(1)) {
            return true;
        }
    }
    return false;
}

// A line read again, over all its ink, takes the place of the detected one
// when it reads more of it, counted in characters (an ideograph is three
// bytes: a "家" read for the "*" opening an item's name is no more than the
// "*"), or as many more surely: the detected box may have cut a mark and
// read it as something else. Of two about as sure readings that differ in
// one ideograph ("天" and "大"), the surer stays; an amount's sign read as
// "Y" is the sign. A lone line is kept when it reads anything with
// confidence.
void applyReread(const LineReread& reread, OcrLine read, CellRead& cell)
{
    // A checklist's lone tick reads unsurely, or as another sign ("<", "~").
    if (!reread.line && !reread.mark.empty() && (read.confidence < kLoneLineConfidence || isOneSign(read.text))) {
        read.text = std::string(reread.mark);
        read.confidence = std::max(read.confidence, kLoneLineConfidence);
    }
    if (read.confidence < kLoneLineConfidence) {
        return;
    }
    if (reread.line) {
        OcrLine& line = cell.lines[*reread.line];
        // A line another's reading took in stays gone.
        if (line.text.empty()) {
            return;
        }
        const std::size_t readCharacters = utf8Characters(read.text);
        const std::size_t lineCharacters = utf8Characters(line.text);
        if (readCharacters > lineCharacters ||
            (readCharacters == lineCharacters &&
             (read.confidence > line.confidence || yuanSignForLetter(line.text, read.text)))) {
            line.text = std::move(read.text);
            line.confidence = read.confidence;
            line.x = reread.box.x;
            line.width = reread.box.width;
            line.quad = quadOf(line);
            // A piece of ink beside the line the detector read on its own
            // (the star before an item's name, read "★") is now read with
            // the line: kept, it came out a line of the cell over the name.
            const cv::Rect grown = linePixels(line);
            for (std::size_t k = 0; k < cell.lines.size(); ++k) {
                const cv::Rect other = linePixels(cell.lines[k]);
                if (k != *reread.line && other.area() > 0 && 2 * (grown & other).area() >= other.area()) {
                    cell.lines[k].text.clear();
                }
            }
        }
    } else if (!read.text.empty()) {
        read.x = reread.box.x;
        read.y = reread.box.y;
        read.width = reread.box.width;
        read.height = reread.box.height;
        read.quad = quadOf(read);
        cell.lines.push_back(std::move(read));
    }
}

// An amount read with the letter "Y" for its yuan sign ("Y436.05"): no
// letter opens an amount, so the sign it stands for is set in.
void mendYuanSign(std::string& text)
{
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    // "Y", then figures (thousands parted by commas) and two decimals.
    const std::size_t point = text.size() >= 5 ? text.size() - 3 : std::string::npos;
    if (point == std::string::npos || text[0] != 'Y' || !digit(text[1]) || text.find('.') != point ||
        !std::all_of(text.begin() + 1, text.end(), [&](char c) { return digit(c) || c == ',' || c == '.'; }) ||
        !digit(text[point + 1]) || !digit(text[point + 2])) {
        return;
    }
    text.replace(0, 1, "\xEF\xBF\xA5");
}

// Whether a UTF-8 text is ideographs alone, two or more of them.
bool ideographsAlone(std::string_view text)
{
    std::size_t count = 0;
    while (!text.empty()) {
        if (!isIdeograph(firstCodePoint(text))) {
            return false;
        }
        text.remove_prefix(std::min(text.size(), utf8Length(static_cast<unsigned char>(text.front()))));
        ++count;
    }
    return count >= 2;
}

// An item's name as a VAT invoice prints it, "*类别*名称", read with its
// first star lost ("办公用品*中性笔") or a speck by it read as a letter
// ("*y纸制品*复印纸"): both parts are ideographs, and no other text sets a
// lone star between two runs of them.
void mendItemNameStars(std::string& text)
{
    const bool opened = !text.empty() && text.front() == '*';
    const std::size_t star = text.find('*', opened ? 1 : 0);
    if (star == std::string::npos) {
        return;
    }
    const std::string_view category = std::string_view(text).substr(opened ? 1 : 0, star - (opened ? 1 : 0));
    const std::string_view name = std::string_view(text).substr(star + 1);
    if (name.find('*') != std::string_view::npos || !ideographsAlone(name)) {
        return;
    }
    if (!opened && ideographsAlone(category)) {
        text.insert(0, "*");
    } else if (opened && category.size() > 1 && std::isalpha(static_cast<unsigned char>(category[0])) != 0 &&
               ideographsAlone(category.substr(1))) {
        text.erase(1, 1);
    }
}

// A dashed rule the cell's box took in over or under its text, read as a
// run of dashes, is no line of the cell: it goes where another line has
// text, with a lone dash beside such a run (its last piece). A cell of
// dashes alone keeps them: a blank written out.
void withoutDashedRules(std::vector<OcrLine>& lines)
{
    // The strokes a line is made of, 0 when anything else is in it.
    const auto dashes = [](const OcrLine& line) {
        const auto [strokes, others] = strokeMarks(line.text);
        return others == 0 ? strokes : 0;
    };
    const auto worded = [&](const OcrLine& line) { return strokeMarks(line.text).second > 0; };
    if (std::none_of(lines.begin(), lines.end(), worded)) {
        return;
    }
    const bool run = std::any_of(lines.begin(), lines.end(), [&](const OcrLine& line) { return dashes(line) >= 2; });
    std::erase_if(lines, [&](const OcrLine& line) { return dashes(line) >= 2 || (dashes(line) == 1 && run); });
}

// A cell's rule just inside its raster's margin, read as a mark opening
// its line ("[技术服务费 标准" beside a red rule): the mark goes when the
// line's first ink off the rules is no upright stroke that could be it.
// Ink against the cell's left side is the rule's (a scan breaks it into
// pieces too short to be taken out as a rule); a bracket or bar printed
// before the text is such a stroke, and stays.
void withoutRuleReadAsAMark(const PageImage& raster, CellRead& cell)
{
    const auto marked = [](const OcrLine& line) -> std::size_t {
        for (const std::string_view mark : kUprightStrokeMarks) {
            if (line.text.size() > mark.size() && line.text.starts_with(mark)) {
                return mark.size();
            }
        }
        return 0;
    };
    if (std::none_of(cell.lines.begin(), cell.lines.end(), [&](const OcrLine& line) { return marked(line) > 0; })) {
        return;
    }
    const cv::Mat rgb = rasterPixels(raster);
    const cv::Rect covered = coveredPart(cell, rgb);
    bool light = false;
    const std::vector<cv::Rect> pieces =
        covered.empty() ? std::vector<cv::Rect>{} : inkPiecesOf(cellInkOf(rgb, covered, light), raster.dpiY);
    // Where the rule at the cell's left side lies: its margin and two page pixels in.
    const double side = (cell.pad + kRuleIntoCell) * cell.placement.scale;
    for (OcrLine& line : cell.lines) {
        const std::size_t mark = marked(line);
        if (mark == 0) {
            continue;
        }
        // The line's ink: pieces on the middle half of its rows, within its box.
        const cv::Rect box = linePixels(line) - covered.tl();
        const int top = box.y + box.height / 4;
        const int bottom = box.y + box.height - box.height / 4;
        const cv::Rect* first = nullptr;
        int tallest = 0;
        for (const cv::Rect& piece : pieces) {
            if (piece.y < bottom && piece.br().y > top && piece.br().x > box.x && piece.x < box.br().x &&
                piece.x >= side) {
                tallest = std::max(tallest, piece.height);
                if (first == nullptr || piece.x < first->x) {
                    first = &piece;
                }
            }
        }
        const bool upright = first != nullptr && 2 * first->height >= tallest && 3 * first->width <= first->height;
        if (first != nullptr && !upright) {
            line.text.erase(0, mark);
        }
    }
}

// The cell's lines in reading order and page coordinates, its text and style.
TableCellText finishedCell(const PageImage& raster, CellRead& cell)
{
    TableCellText result;
    std::vector<OcrLine>& lines = cell.lines;
    withoutDashedRules(lines);
    withoutRuleReadAsAMark(raster, cell);
    tolerantStableSort(lines.begin(), lines.end(), cellLineReadingOrderLess);
    result.style = cellStyle(raster, lines);
    const CellPlacement& placement = cell.placement;
    const auto pageX = [&](double x) { return cell.left + (x - placement.offsetX) / placement.scale; };
    const auto pageY = [&](double y) { return cell.top + (y - placement.offsetY) / placement.scale; };
    for (const OcrLine& line : lines) {
        if (line.text.empty()) {
            continue;
        }
        OcrLine placed;
        placed.text = line.text;
        mendYuanSign(placed.text);
        mendItemNameStars(placed.text);
        placed.x = pageX(line.x);
        placed.y = pageY(line.y);
        placed.width = line.width / placement.scale;
        placed.height = line.height / placement.scale;
        placed.confidence = line.confidence;
        for (const Point2d& point : line.quad) {
            placed.quad.push_back({pageX(point.x), pageY(point.y)});
        }
        // Pieces of one printed line read apart, side by side (fields set an
        // ideographic space or two apart: "交通费：3,200 元　住宿费：2,000 元"),
        // are one line of the cell, a space between them, not lines of
        // their own.
        const auto besideOnItsRow = [&](const OcrLine& before) {
            const double overlap = before.x + before.width - placed.x;
            return shareMostRows(lineBox(before), lineBox(placed)) &&
                   overlap <= 0.25 * std::min(before.height, placed.height);
        };
        if (!result.lines.empty() && besideOnItsRow(result.lines.back())) {
            OcrLine& before = result.lines.back();
            Box joined = lineBox(before);
            uniteBox(joined, lineBox(placed));
            before.text += ' ' + placed.text;
            if (before.quad.size() == 4 && placed.quad.size() == 4) {
                before.quad = {before.quad[0], placed.quad[1], placed.quad[2], before.quad[3]};
            } else {
                before.quad.clear();
            }
            before.x = joined.x;
            before.y = joined.y;
            before.width = joined.width;
            before.height = joined.height;
            before.confidence = std::min(before.confidence, placed.confidence);
            continue;
        }
        result.lines.push_back(std::move(placed));
    }
    for (OcrLine& line : result.lines) {
        // One run for the whole line; its style is the cell's.
        line.words = {{line.text, line.x, line.y, line.width, line.height, line.quad, line.confidence}};
    }
    result.text = cellTextOf(result.lines);
    return result;
}

} // namespace

bool isFigure(std::string_view text)
{
    for (const std::string_view sign : {"¥", "￥", "$", "€", "£", "-", "("}) {
        if (text.starts_with(sign)) {
            text.remove_prefix(sign.size());
        }
    }
    if (text.ends_with(")")) {
        text.remove_suffix(1);
    }
    return !text.empty() && text.front() >= '0' && text.front() <= '9' && text.back() >= '0' && text.back() <= '9' &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == ',' || c == '.'; });
}

Status recognizeTableCellTexts(const PageImage& page, const std::vector<Box>& boxes, IOcrEngine& ocrEngine,
                               std::vector<TableCellText>& results)
{
    results.assign(boxes.size(), TableCellText{});
    std::vector<CellRead> cells(boxes.size());
    std::vector<PageImage> rasters;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (std::optional<PageImage> raster = cellRasterOf(page, boxes[i], cells[i])) {
            cells[i].raster = rasters.size();
            rasters.push_back(std::move(*raster));
        }
    }
    if (rasters.empty()) {
        return {};
    }
    std::vector<std::vector<OcrLine>> read;
    if (Status status = ocrEngine.recognizeEach(rasters, &read, nullptr); !status.ok()) {
        return status;
    }
    std::vector<LineReread> rereads;
    std::vector<PageImage> crops;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].read) {
            cells[i].lines = std::move(read.at(cells[i].raster));
            planRereads(rasters[cells[i].raster], i, cells[i], rereads, crops);
        }
    }
    // An engine that reads no single lines leaves the cells as detected.
    std::vector<OcrLine> reread;
    if (!crops.empty() && ocrEngine.recognizeLines(crops, &reread).ok() && reread.size() == rereads.size()) {
        for (std::size_t i = 0; i < rereads.size(); ++i) {
            applyReread(rereads[i], std::move(reread[i]), cells[rereads[i].cell]);
        }
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].read) {
            results[i] = finishedCell(rasters[cells[i].raster], cells[i]);
        }
    }
    return {};
}

std::string cellTextOf(const std::vector<OcrLine>& lines)
{
    std::string text;
    for (const OcrLine& line : lines) {
        if (line.text.empty()) {
            continue;
        }
        if (!text.empty()) {
            text += '\n';
        }
        text += line.text;
    }
    return text;
}

Status recognizeTableCellText(const PageImage& page, const Box& box, IOcrEngine& ocrEngine, TableCellText& result)
{
    std::vector<TableCellText> results;
    const Status status = recognizeTableCellTexts(page, {box}, ocrEngine, results);
    result = status.ok() ? std::move(results.front()) : TableCellText{};
    return status;
}

} // namespace doc::convert
