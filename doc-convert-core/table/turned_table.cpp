#include "doc-convert-core/table/turned_table.h"

#include "doc-convert-core/converter/ruled_tables.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/raster/page_pixels.h"
#include "doc-convert-core/table/table_region_raster.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace doc::convert {

namespace {

// Ink is darker than this share of the paper; the turn is sought over
// a raster this many pixels wide at most, within this many degrees either
// way, in steps of so many.
constexpr double kInkShare = 0.6;
constexpr double kWorkingWidth = 800.0;
constexpr double kWidestTurn = 4.0;
constexpr double kTurnStep = 0.1;
// The paper round a pixel is sought over a square a tenth of the raster's
// width (five pixels of the quarter-size copy at least): wider than any
// stroke or a table's filled head, narrower than a hand's shadow.
constexpr int kPaperSides = 10;
constexpr int kLeastPaperSide = 5;
constexpr double kPaperShrink = 4.0;
// A table turned less (degrees), or whose rows drift over its width by
// less than a line of its text is tall, is read as it is: a narrow till
// slip's columns read no better straightened. A wide table without rules
// down is read from its lines' rows, which a smaller drift already runs
// together; a ruled one is read along its rules as they lean.
constexpr double kStraightenFrom = 0.5;
constexpr double kUnruledDriftFrom = 0.5; // of a line's height
constexpr double kWideInLines = 48.0;     // a wide table's width, in lines' heights
// A row of the turned raster is inked when it holds this share of the most
// inked one; a line of text is this many rows tall at least.
constexpr double kInkedRow = 0.05;
constexpr std::size_t kThinnestLine = 3;
// A grid of the straightened page is the table's when it takes in this
// share of the table's straightened box and lies to this share within the
// reach of its box turned.
constexpr double kGridTakesIn = 0.8;
constexpr double kGridWithin = 0.9;

cv::Point2d turned(const cv::Point2d& point, const cv::Point2d& centre, double turn)
{
    const double c = std::cos(turn);
    const double s = std::sin(turn);
    const cv::Point2d d = point - centre;
    return {centre.x + c * d.x - s * d.y, centre.y + s * d.x + c * d.y};
}

template <typename Quad>
void turnBackQuad(Quad& quad, const cv::Point2d& centre, double turn)
{
    for (auto& point : quad) {
        const cv::Point2d back = turned({point.x, point.y}, centre, turn);
        point.x = back.x;
        point.y = back.y;
    }
}

} // namespace

std::optional<TurnedRows> turnOfRows(const cv::Mat& rgb)
{
    if (rgb.empty() || rgb.cols < 16 || rgb.rows < 16) {
        return std::nullopt;
    }
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    // The turn shows as well at a fraction of the size.
    const double shrink = std::min(1.0, kWorkingWidth / grey.cols);
    if (shrink < 1.0) {
        cv::resize(grey, grey, cv::Size(), shrink, shrink, cv::INTER_AREA);
    }
    // Ink is told against the paper round it: the shadow of a hand or a
    // phone over a photographed page is darker than the page's median, and
    // its long slanted edge would pass for the sharpest row of all. The
    // closing wipes strokes, rules, letters and filled heads and keeps what
    // is as wide as a shadow; the paper's level varies slowly, so it is
    // found on a copy a quarter as large.
    cv::Mat paper;
    cv::resize(grey, paper, cv::Size(), 1.0 / kPaperShrink, 1.0 / kPaperShrink, cv::INTER_AREA);
    const int side = std::max(kLeastPaperSide, paper.cols / kPaperSides) | 1;
    cv::morphologyEx(paper, paper, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, {side, side}));
    cv::resize(paper, paper, grey.size(), 0, 0, cv::INTER_LINEAR);
    cv::Mat inked;
    paper.convertTo(paper, CV_32F, kInkShare);
    grey.convertTo(inked, CV_32F);
    std::vector<cv::Point> ink;
    cv::findNonZero(inked < paper, ink);
    if (ink.size() < 2 * static_cast<std::size_t>(grey.cols)) {
        return std::nullopt;
    }
    // Each ink pixel falls into the row it lies on once the raster is
    // turned back by the angle tried; rows of ink are sharpest at the
    // raster's turn (a rule across, or a line of text, in one row).
    const double middle = grey.cols / 2.0;
    const int reach = static_cast<int>(std::ceil(middle * std::tan(kWidestTurn * CV_PI / 180.0))) + 1;
    std::vector<double> rows(static_cast<std::size_t>(grey.rows + 2 * reach));
    double best = 0.0;
    double sharpest = -1.0;
    double level = 0.0;
    std::vector<double> sharpestRows;
    for (double degrees = -kWidestTurn; degrees <= kWidestTurn + 1e-9; degrees += kTurnStep) {
        const double slope = std::tan(degrees * CV_PI / 180.0);
        std::fill(rows.begin(), rows.end(), 0.0);
        for (const cv::Point& p : ink) {
            ++rows[static_cast<std::size_t>(std::lround(p.y - (p.x - middle) * slope) + reach)];
        }
        double sharpness = 0.0;
        for (const double r : rows) {
            sharpness += r * r;
        }
        if (sharpness > sharpest) {
            sharpest = sharpness;
            best = degrees;
            sharpestRows = rows;
        }
        if (std::fabs(degrees) < kTurnStep / 2.0) {
            level = sharpness;
        }
    }
    // The lines of text are the runs of rows inked at the turn, rules (a
    // row or two thin) left out; their median height is a row's.
    const double most = *std::max_element(sharpestRows.begin(), sharpestRows.end());
    std::vector<int> heights;
    for (std::size_t i = 0; i < sharpestRows.size();) {
        if (sharpestRows[i] < kInkedRow * most) {
            ++i;
            continue;
        }
        const std::size_t from = i;
        while (i < sharpestRows.size() && sharpestRows[i] >= kInkedRow * most) {
            ++i;
        }
        if (i - from >= kThinnestLine) {
            heights.push_back(static_cast<int>(i - from));
        }
    }
    TurnedRows turned;
    if (!heights.empty()) {
        std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
        turned.rowHeight = heights[heights.size() / 2] / shrink;
    }
    // A turn no sharper than the raster as it stands is none.
    turned.turn = sharpest > level ? best * CV_PI / 180.0 : 0.0;
    return turned;
}

bool readStraightened(const TurnedRows& rows, double width, bool ruledDown)
{
    const bool rowsAlone = !ruledDown && width >= kWideInLines * rows.rowHeight;
    const double drift = rowsAlone ? kUnruledDriftFrom : 1.0;
    return std::fabs(rows.turn) >= kStraightenFrom * CV_PI / 180.0 && rows.rowHeight > 0.0 &&
           width * std::fabs(std::tan(rows.turn)) >= drift * rows.rowHeight;
}

PageImage straightenedPage(const PageImage& page, const cv::Point2d& centre, double turn)
{
    const cv::Mat rgb = copyPageRegionRgb(page, 0, 0, page.width, page.height);
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    const double paper = std::max(0, medianGrey(grey, 256, {}, 4));
    const cv::Mat turning = cv::getRotationMatrix2D(centre, turn * 180.0 / CV_PI, 1.0);
    cv::Mat straight;
    cv::warpAffine(rgb, straight, turning, rgb.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   cv::Scalar(paper, paper, paper));
    return rgbPageImage(straight, page, 1.0, "#straightened");
}

Box straightenedBox(const Box& box, double turn)
{
    const double c = std::cos(turn);
    const double s = std::fabs(std::sin(turn));
    const double d = c * c - s * s;
    const double width = (box.width * c - box.height * s) / d;
    const double height = (box.height * c - box.width * s) / d;
    if (!(d > 0.0) || !(width > 0.0) || !(2.0 * height >= box.height)) {
        return box;
    }
    return {box.x + (box.width - width) / 2.0, box.y + (box.height - height) / 2.0, width, height};
}

// The box with its top and foot moved off the lines of text they cut, each
// to the end of that line within `reach`: a photographed table is no turned
// rectangle (its rows fan out a little), and the box cut from the layout's
// clips its head's or its last row's letters, whose words were then lost.
Box offTheLinesItCuts(const PageImage& straight, const Box& inner, const Box& reach)
{
    const int left = clampedPixel(std::floor(inner.x), 0, straight.width);
    const int right = clampedPixel(std::ceil(inner.x + inner.width), 0, straight.width);
    const int top = clampedPixel(std::floor(reach.y), 0, straight.height);
    const int bottom = clampedPixel(std::ceil(reach.y + reach.height), 0, straight.height);
    if (right - left < 2 || bottom - top < 2) {
        return inner;
    }
    const cv::Mat grey = pageGreyImage(straight, cv::Rect(left, top, right - left, bottom - top));
    if (grey.empty()) {
        return inner;
    }
    const cv::Mat ink = inkUnderItsLight(grey, std::max(0, medianGrey(grey, 256, {}, 4)), kInkShare);
    cv::Mat counts;
    cv::reduce(ink / 255, counts, 1, cv::REDUCE_SUM, CV_32S);
    double most = 0.0;
    cv::minMaxLoc(counts, nullptr, &most);
    const auto inked = [&](int y) { return counts.at<int>(y, 0) >= std::max(1.0, kInkedRow * most); };
    int first = std::clamp(static_cast<int>(std::floor(inner.y)) - top, 0, grey.rows - 1);
    int last = std::clamp(static_cast<int>(std::ceil(inner.y + inner.height)) - 1 - top, first, grey.rows - 1);
    if (inked(first)) {
        while (first > 0 && inked(first - 1)) {
            --first;
        }
    }
    if (inked(last)) {
        while (last + 1 < grey.rows && inked(last + 1)) {
            ++last;
        }
    }
    const double from = std::min(inner.y, static_cast<double>(top + first));
    const double to = std::max(inner.y + inner.height, static_cast<double>(top + last + 1));
    return {inner.x, from, inner.width, to - from};
}

Box straightenedTableBox(const PageImage& straight, const Box& box, double turn)
{
    const Box inner = straightenedBox(box, turn);
    const double c = std::cos(turn);
    const double s = std::fabs(std::sin(turn));
    const double width = box.width * c + box.height * s;
    const double height = box.height * c + box.width * s;
    const Box reach{box.x + (box.width - width) / 2.0, box.y + (box.height - height) / 2.0, width, height};
    Box best = offTheLinesItCuts(straight, inner, reach);
    double most = 0.0;
    for (const Box& grid : findRuledGrids(straight)) {
        const double takenIn = intersectionArea(grid, inner);
        if (takenIn >= kGridTakesIn * areaOf(inner) && intersectionArea(grid, reach) >= kGridWithin * areaOf(grid) &&
            takenIn > most) {
            best = grid;
            most = takenIn;
        }
    }
    return best;
}

void turnLineAbout(OcrLine& line, const cv::Point2d& centre, double turn)
{
    turnBoxAbout(line, centre, turn);
    for (OcrWord& word : line.words) {
        turnBoxAbout(word, centre, turn);
    }
}

Box turnedBackBox(const Box& box, const cv::Point2d& centre, double turn)
{
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    for (int corner = 0; corner < 4; ++corner) {
        const cv::Point2d back =
            turned({box.x + (corner % 2) * box.width, box.y + (corner / 2) * box.height}, centre, turn);
        x0 = corner == 0 ? back.x : std::min(x0, back.x);
        y0 = corner == 0 ? back.y : std::min(y0, back.y);
        x1 = corner == 0 ? back.x : std::max(x1, back.x);
        y1 = corner == 0 ? back.y : std::max(y1, back.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void turnTableBack(RecognizedTable& table, const cv::Point2d& centre, double turn)
{
    table.bbox = turnedBackBox(table.bbox, centre, turn);
    table.turn = turn;
    for (TableCell& cell : table.cells) {
        turnBoxAbout(cell.bbox, centre, turn);
        for (OcrLine& line : cell.lines) {
            turnBoxAbout(line, centre, turn);
            turnBackQuad(line.quad, centre, turn);
            for (auto& word : line.words) {
                turnBoxAbout(word, centre, turn);
                turnBackQuad(word.quad, centre, turn);
            }
        }
    }
}

Box cellsBox(const RecognizedTable& table)
{
    if (table.cells.empty()) {
        return table.bbox;
    }
    Box held = table.cells.front().bbox;
    for (const TableCell& cell : table.cells) {
        uniteBox(held, cell.bbox);
    }
    // Across, the table's own box: ink beside the cells is the table's
    // (a chart's grid read as a table leaves its curves beside them).
    const double top = std::max(held.y, table.bbox.y);
    const double bottom = std::min(held.y + held.height, table.bbox.y + table.bbox.height);
    return bottom > top ? Box{table.bbox.x, top, table.bbox.width, bottom - top} : table.bbox;
}

namespace {

// A turned table's cells and a point of the page straightened together, round
// the first cell's middle; any pivot would do, as long as both turn round it.
struct StraightenedCells {
    Box cells;
    cv::Point2d point;
};

StraightenedCells straightenedWithCells(const RecognizedTable& table, double x, double y)
{
    const TableCell& first = table.cells.front();
    const cv::Point2d pivot(first.bbox.x + first.bbox.width / 2.0, first.bbox.y + first.bbox.height / 2.0);
    StraightenedCells out;
    for (const TableCell& cell : table.cells) {
        const cv::Point2d middle =
            turned({cell.bbox.x + cell.bbox.width / 2.0, cell.bbox.y + cell.bbox.height / 2.0}, pivot, -table.turn);
        uniteBox(out.cells, {middle.x - cell.bbox.width / 2.0, middle.y - cell.bbox.height / 2.0, cell.bbox.width,
                             cell.bbox.height});
    }
    out.point = turned({x, y}, pivot, -table.turn);
    return out;
}

} // namespace

bool turnedCellsHold(const RecognizedTable& table, double x, double y)
{
    if (table.cells.empty()) {
        return false;
    }
    const StraightenedCells s = straightenedWithCells(table, x, y);
    return s.point.x >= s.cells.x && s.point.x <= s.cells.x + s.cells.width && s.point.y >= s.cells.y &&
           s.point.y <= s.cells.y + s.cells.height;
}

bool belowTurnedCellsTop(const RecognizedTable& table, double x, double y)
{
    if (table.cells.empty()) {
        return false;
    }
    const StraightenedCells s = straightenedWithCells(table, x, y);
    return s.point.y >= s.cells.y;
}

} // namespace doc::convert
