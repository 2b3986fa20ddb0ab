#include "doc-convert-core/table/table_grid_builder.h"

#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/raster/page_pixels.h"
#include "doc-convert-core/table/cell_border_estimator.h"
#include "doc-convert-core/table/cell_mends.h"
#include "doc-convert-core/table/table_cell_text.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace doc::convert {

namespace {

constexpr double kDefaultRowHeight = 28.0;
constexpr double kDefaultColumnWidth = 80.0;
constexpr double kEmptyCellConfidenceFactor = 0.7;
constexpr double kOuterCellReach = 0.08; // inches: about a letter of body type
// Ink is darker than this share of the cell's paper; a rule down a side is
// inked over this share of it.
constexpr double kSideInkShare = 0.6;
constexpr double kSideRuleShare = 0.7;

// Sizes of the grid's rows (or columns): the given list when it has one entry
// each, else per line the upper median of the single-span cells starting on it.
template <typename Start, typename Span, typename Extent>
std::vector<double> lineSizes(std::vector<double>&& given, int count, double fallback,
                              const std::vector<TableCellCandidate>& candidates, Start start, Span span, Extent extent)
{
    if (given.size() == static_cast<std::size_t>(std::max(count, 0))) {
        return std::move(given);
    }
    const std::size_t lines = static_cast<std::size_t>(std::max(count, 0));
    std::vector<std::vector<double>> measured(lines);
    for (const TableCellCandidate& candidate : candidates) {
        const int line = start(candidate);
        if (span(candidate) == 1 && line >= 0 && static_cast<std::size_t>(line) < lines) {
            measured[static_cast<std::size_t>(line)].push_back(extent(candidate));
        }
    }
    std::vector<double> sizes(lines, fallback);
    for (std::size_t i = 0; i < lines; ++i) {
        std::vector<double>& values = measured[i];
        if (!values.empty()) {
            std::sort(values.begin(), values.end());
            sizes[i] = values[values.size() / 2];
        }
    }
    return sizes;
}

// Whether ink lies on a cell's left (right) side, off any rule down it: a
// letter the cell's box cuts through.
bool inkOnSide(const PageImage& page, const Box& box, bool right)
{
    const int left = static_cast<int>(std::floor(box.x));
    const int top = static_cast<int>(std::floor(box.y));
    const int width = static_cast<int>(std::ceil(box.x + box.width)) - left;
    const int height = static_cast<int>(std::ceil(box.y + box.height)) - top;
    const cv::Rect cell = cv::Rect(left, top, width, height) & cv::Rect(0, 0, page.width, page.height);
    if (cell.width < 4 || cell.height < 4) {
        return false;
    }
    const cv::Mat grey = pageGreyImage(page, cell);
    if (grey.empty()) {
        return false;
    }
    const int paper = medianGrey(grey, 256, {}, 2);
    const cv::Mat side = grey(cv::Rect(right ? grey.cols - 2 : 0, 0, 2, grey.rows)) < kSideInkShare * paper;
    for (int x = 0; x < side.cols; ++x) {
        const int inked = cv::countNonZero(side.col(x));
        if (inked > 0 && inked < kSideRuleShare * side.rows) {
            return true;
        }
    }
    return false;
}

// Whether a row's ink (a box across the table, down to `bottom`) holds a
// letter wholly inside it: a piece clear of its top and foot, no rule down
// or across.
bool holdsLettersOver(const PageImage& page, const Box& row, int bottom)
{
    const int top = static_cast<int>(std::floor(row.y));
    const int left = static_cast<int>(std::floor(row.x));
    const cv::Rect part = cv::Rect(left, top, static_cast<int>(std::ceil(row.x + row.width)) - left, bottom - top) &
                          cv::Rect(0, 0, page.width, page.height);
    if (part.width < 4 || part.height < 6) {
        return false;
    }
    const cv::Mat grey = pageGreyImage(page, part);
    if (grey.empty()) {
        return false;
    }
    const cv::Mat ink = grey < kSideInkShare * medianGrey(grey, 256, {}, 2);
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centres;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centres, 8, CV_32S);
    for (int label = 1; label < count; ++label) {
        const int y = stats.at<int>(label, cv::CC_STAT_TOP);
        const int height = stats.at<int>(label, cv::CC_STAT_HEIGHT);
        const int width = stats.at<int>(label, cv::CC_STAT_WIDTH);
        if (y > 0 && y + height < part.height && height >= 3 && width <= 4 * part.height) {
            return true;
        }
    }
    return false;
}

// How far a last row's cell is read past its foot: down to where the
// letters its foot cuts end, at most `reach` (the ink pieces crossing its
// last row of pixels, a rule across left out); 0 when none does. A
// letter's tail is shorter than the part of it over the foot, and a
// letter the foot ends on has none. Pieces all mostly under the foot, in
// a last row (`row`, across the table) holding its own letters over them,
// are the tops of the line set under the table, which a turned table's
// straight box reaches over: the reading then stops short of them (a
// negative reach), or the cell reads a sliver of that line. Without
// letters over them they are the row's own, its box cut short.
double inkPastFoot(const PageImage& page, const Box& box, const Box& row, double reach)
{
    constexpr int kClear = 3; // pixels of paper left over the line under the foot
    const int left = static_cast<int>(std::floor(box.x));
    const int top = static_cast<int>(std::floor(box.y));
    const int foot = static_cast<int>(std::ceil(box.y + box.height)) - 1;
    const int width = static_cast<int>(std::ceil(box.x + box.width)) - left;
    const int height = foot + 1 + static_cast<int>(std::ceil(reach)) - top;
    const cv::Rect part = cv::Rect(left, top, width, height) & cv::Rect(0, 0, page.width, page.height);
    if (part.width < 4 || foot - top < 4 || foot >= part.y + part.height) {
        return 0.0;
    }
    const cv::Mat grey = pageGreyImage(page, part);
    if (grey.empty()) {
        return 0.0;
    }
    const int paper = medianGrey(grey, 256, {}, 2);
    cv::Mat ink = grey < kSideInkShare * paper;
    const int edge = foot - part.y;
    const auto ruleAcross = [&](int y) { return cv::countNonZero(ink.row(y)) >= kSideRuleShare * ink.cols; };
    if (ruleAcross(edge)) {
        return 0.0;
    }
    // The table's foot rule under the edge joins the rules down to the
    // line under the table where a letter of it touches the rule: the row
    // past the rule parts them (no tail of the row's letters).
    int past = edge + 1;
    while (past < ink.rows && !ruleAcross(past)) {
        ++past;
    }
    while (past < ink.rows && ruleAcross(past)) {
        ++past;
    }
    if (past < ink.rows) {
        ink.row(past).setTo(0);
    }
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centres;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centres, 8, CV_32S);
    int lowest = edge;
    int underTop = edge;
    bool tails = false;
    for (int x = 0; x < ink.cols; ++x) {
        const int label = labels.at<int>(edge, x);
        if (label <= 0 || label >= count || stats.at<int>(label, cv::CC_STAT_TOP) >= edge) {
            continue;
        }
        const int pieceTop = stats.at<int>(label, cv::CC_STAT_TOP);
        const int bottom = pieceTop + stats.at<int>(label, cv::CC_STAT_HEIGHT) - 1;
        lowest = std::max(lowest, bottom);
        tails = tails || bottom - edge < edge - pieceTop;
        underTop = std::min(underTop, pieceTop);
    }
    const int clearOf = std::max(top + (foot - top) / 2, part.y + underTop - kClear);
    if (!tails && underTop < edge && holdsLettersOver(page, row, clearOf)) {
        // Never above the cell's middle: the line under it is no more than
        // a sliver of the row.
        return -static_cast<double>(foot - clearOf);
    }
    // A piece still running at the crop's foot is a rule down or the next
    // row's letters joined on: no letter's tail.
    return lowest >= ink.rows - 1 ? 0.0 : static_cast<double>(lowest - edge);
}

// What a cell is read from: its box, and for a cell on the table's left or
// right side out to the region's edge, a little way, where ink lies on that
// side: the detector's box can start on a row's first letter or end on its
// last digit. A cell of the last row takes in the tails of its letters the
// table's foot cut (a "g" read as "a"), and stops short of the tops of the
// line under a turned table its foot cuts.
Box readingBox(const PageImage& page, const Box& regionBox, const TableCell& cell, int rows, int cols)
{
    Box reading = cell.bbox;
    const double reach = kOuterCellReach * std::max(page.dpiX, page.dpiY);
    if (cell.col == 0 && regionBox.x < reading.x && inkOnSide(page, cell.bbox, false)) {
        const double grow = std::min(reach, reading.x - regionBox.x);
        reading.x -= grow;
        reading.width += grow;
    }
    const double regionRight = regionBox.x + regionBox.width;
    if (cell.col + cell.colSpan >= cols && regionRight > reading.x + reading.width &&
        inkOnSide(page, cell.bbox, true)) {
        reading.width += std::min(reach, regionRight - (reading.x + reading.width));
    }
    if (cell.row + cell.rowSpan >= rows) {
        const Box row{regionBox.x, cell.bbox.y, regionBox.width, cell.bbox.height};
        reading.height += inkPastFoot(page, cell.bbox, row, reach);
    }
    return reading;
}

// Whether a rule runs down a cell's left (right) side: a pixel column by it,
// two pixels either way, inked over most of the cell's height, against the
// cell's own paper.
bool ruledDownBeside(const PageImage& page, const Box& box, bool right)
{
    const cv::Rect bounds(0, 0, page.width, page.height);
    const int top = static_cast<int>(std::floor(box.y));
    const int height = static_cast<int>(std::ceil(box.y + box.height)) - top;
    const int left = static_cast<int>(std::floor(box.x));
    const cv::Rect cell = cv::Rect(left, top, static_cast<int>(std::ceil(box.x + box.width)) - left, height) & bounds;
    const int side = static_cast<int>(std::lround(right ? box.x + box.width : box.x));
    const cv::Rect strip = cv::Rect(side - 2, top, 5, height) & bounds;
    if (cell.width < 4 || strip.width < 1 || strip.height < 4) {
        return false;
    }
    const cv::Mat grey = pageGreyImage(page, strip);
    const cv::Mat inside = pageGreyImage(page, cell);
    if (grey.empty() || inside.empty()) {
        return false;
    }
    const cv::Mat ink = grey < kSideInkShare * medianGrey(inside, 256, {}, 2);
    for (int x = 0; x < ink.cols; ++x) {
        if (cv::countNonZero(ink.col(x)) >= kSideRuleShare * ink.rows) {
            return true;
        }
    }
    return false;
}

bool endsInColon(const std::string& text)
{
    std::string_view rest = text;
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\n')) {
        rest.remove_suffix(1);
    }
    return rest.ends_with(":") || rest.ends_with("\uFF1A");
}

double lineCentre(const OcrLine& line)
{
    return line.y + line.height / 2.0;
}

// The median step between the rows' first lines, 0 with under three rows
// of text: how far apart the rows stand.
double rowPitch(const RecognizedTable& table)
{
    std::vector<double> firsts(static_cast<std::size_t>(table.rows), -1.0);
    for (const TableCell& cell : table.cells) {
        if (cell.rowSpan == 1 && cell.row >= 0 && cell.row < table.rows) {
            for (const OcrLine& line : cell.lines) {
                double& first = firsts[static_cast<std::size_t>(cell.row)];
                first = first < 0.0 ? lineCentre(line) : std::min(first, lineCentre(line));
            }
        }
    }
    std::vector<double> steps;
    for (std::size_t r = 1; r < firsts.size(); ++r) {
        if (firsts[r] >= 0.0 && firsts[r - 1] >= 0.0) {
            steps.push_back(firsts[r] - firsts[r - 1]);
        }
    }
    return steps.size() < 2 ? 0.0 : medianOf(std::move(steps), 0.0);
}

// Where a row parts from the heading on the first cell's last line (first
// line when not `under`): the middle of the paper between the heading and
// the row's other lines, all of them on the other side and `apart` from it
// at least; none when the heading shares its line or the gap.
std::optional<double> headingCut(const std::vector<TableCell*>& row, const OcrLine& heading, bool under,
                                 double apart)
{
    double nearest = -1.0;
    for (const TableCell* cell : row) {
        for (const OcrLine& line : cell->lines) {
            if (&line == &heading) {
                continue;
            }
            const bool beyond = under ? lineCentre(line) < lineCentre(heading) : lineCentre(line) > lineCentre(heading);
            if (!beyond || std::fabs(lineCentre(line) - lineCentre(heading)) < apart) {
                return std::nullopt;
            }
            nearest = under ? std::max(nearest, line.y + line.height)
                            : (nearest < 0.0 ? line.y : std::min(nearest, line.y));
        }
    }
    const double gapFrom = under ? nearest : heading.y + heading.height;
    const double gapTo = under ? heading.y : nearest;
    if (nearest < 0.0 || gapTo <= gapFrom) {
        return std::nullopt;
    }
    return (gapFrom + gapTo) / 2.0;
}

// The table with row `r` (its cells `row`) parted at `cut`: the heading,
// the first cell's last line (first when not `under`), a row of its own
// under (over) the rest, the rows below moved down one.
void partRowAt(RecognizedTable& table, int r, const std::vector<TableCell*>& row, TableCell& first, bool under,
               double cut)
{
    const double rowTop = first.bbox.y;
    const double rowBottom = first.bbox.y + first.bbox.height;
    for (TableCell& cell : table.cells) {
        if (cell.row > r) {
            ++cell.row;
        }
    }
    std::vector<TableCell> added;
    for (TableCell* cell : row) {
        TableCell apart = *cell;
        apart.lines.clear();
        apart.text.clear();
        const double top = cell->bbox.y;
        const double bottom = cell->bbox.y + cell->bbox.height;
        const Box upper{cell->bbox.x, top, cell->bbox.width, std::max(0.0, cut - top)};
        const Box lower{cell->bbox.x, cut, cell->bbox.width, std::max(0.0, bottom - cut)};
        cell->bbox = under ? upper : lower;
        cell->row = under ? r : r + 1;
        apart.bbox = under ? lower : upper;
        apart.row = under ? r + 1 : r;
        if (cell == &first) {
            std::vector<OcrLine>& lines = first.lines;
            apart.lines = {under ? lines.back() : lines.front()};
            apart.text = apart.lines.front().text;
            lines.erase(under ? lines.end() - 1 : lines.begin());
            first.text = cellTextOf(lines);
        }
        added.push_back(std::move(apart));
    }
    table.cells.insert(table.cells.end(), added.begin(), added.end());
    if (static_cast<std::size_t>(r) < table.rowHeights.size()) {
        table.rowHeights[static_cast<std::size_t>(r)] = std::max(1.0, cut - rowTop);
        table.rowHeights.insert(table.rowHeights.begin() + r + 1, std::max(1.0, rowBottom - cut));
    }
    ++table.rows;
    std::sort(table.cells.begin(), table.cells.end(), [](const TableCell& a, const TableCell& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
}

// A section's heading on a line of its own ("流动资产：" over a statement's
// items) that the cells run into the row over or under it: the first or last
// line of its row's first cell, ending in a colon, alone on its line across
// the row and as far from the row's other lines as the rows stand apart, is
// a row of its own, unless rules box the cell.
void withHeadingRowsApart(const PageImage& page, RecognizedTable& table)
{
    constexpr double kRowApart = 0.6; // of the rows' pitch: a row of its own, not a wrapped line
    const double pitch = rowPitch(table);
    if (!(pitch > 0.0)) {
        return;
    }
    for (int r = 0; r < table.rows; ++r) {
        std::vector<TableCell*> row;
        TableCell* first = nullptr;
        bool plain = true;
        for (TableCell& cell : table.cells) {
            if (cell.row <= r && cell.row + cell.rowSpan > r) {
                plain = plain && cell.rowSpan == 1;
                row.push_back(&cell);
                first = cell.col == 0 ? &cell : first;
            }
        }
        // A box ruled down both sides is one cell whatever its lines (a
        // form's "备注：" over its note).
        if (!plain || first == nullptr || first->lines.size() < 2 ||
            (ruledDownBeside(page, first->bbox, false) && ruledDownBeside(page, first->bbox, true))) {
            continue;
        }
        for (const bool under : {true, false}) {
            const OcrLine& heading = under ? first->lines.back() : first->lines.front();
            const std::optional<double> cut =
                endsInColon(heading.text) ? headingCut(row, heading, under, kRowApart * pitch) : std::nullopt;
            if (cut) {
                partRowAt(table, r, row, *first, under, *cut);
                ++r; // the new row holds no heading of its own
                break;
            }
        }
    }
}

// A sum in a cell spanning columns that the other rows part, its lines all
// within one of them, stands in that column: the detector boxed a
// statement's "30,000.00" under "已收金额" together with the blank
// "应收金额" beside it, and the sum went to the first column of the span.
void withSumsInTheirColumns(RecognizedTable& table)
{
    constexpr std::size_t kPartingRows = 2; // one-column cells starting on an edge: the column stands
    std::map<int, std::vector<double>> starts;
    for (const TableCell& cell : table.cells) {
        if (cell.colSpan == 1) {
            starts[cell.col].push_back(cell.bbox.x);
        }
    }
    std::vector<TableCell> parted;
    for (TableCell& cell : table.cells) {
        if (cell.colSpan < 2 || cell.rowSpan != 1 || cell.lines.empty() ||
            !std::all_of(cell.lines.begin(), cell.lines.end(), [](const OcrLine& l) { return isFigure(l.text); })) {
            continue;
        }
        std::vector<double> edges{cell.bbox.x};
        for (int c = cell.col + 1; c < cell.col + cell.colSpan; ++c) {
            const auto found = starts.find(c);
            if (found == starts.end() || found->second.size() < kPartingRows) {
                edges.clear();
                break;
            }
            edges.push_back(medianOf(found->second, 0.0));
        }
        if (edges.empty()) {
            continue;
        }
        edges.push_back(boxRight(cell.bbox));
        double left = boxRight(cell.bbox);
        double right = cell.bbox.x;
        for (const OcrLine& line : cell.lines) {
            left = std::min(left, line.x);
            right = std::max(right, line.x + line.width);
        }
        int at = -1;
        for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
            at = left >= edges[k] && right <= edges[k + 1] ? static_cast<int>(k) : at;
        }
        if (at < 0 || !std::is_sorted(edges.begin(), edges.end())) {
            continue;
        }
        for (int k = 0; k + 1 < static_cast<int>(edges.size()); ++k) {
            const Box box{edges[k], cell.bbox.y, edges[k + 1] - edges[k], cell.bbox.height};
            if (k != at) {
                TableCell blank;
                blank.row = cell.row;
                blank.col = cell.col + k;
                blank.bbox = box;
                parted.push_back(std::move(blank));
            }
        }
        cell.bbox = {edges[at], cell.bbox.y, edges[at + 1] - edges[at], cell.bbox.height};
        cell.col += at;
        cell.colSpan = 1;
    }
    table.cells.insert(table.cells.end(), parted.begin(), parted.end());
    std::sort(table.cells.begin(), table.cells.end(), [](const TableCell& a, const TableCell& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
}

} // namespace

TableBuildResult buildRecognizedTable(const PageImage& page, const Box& regionBox,
                                      const std::vector<TableCellCandidate>& candidates, int rows, int cols,
                                      double confidence, IOcrEngine* ocrEngine, std::vector<double>&& rowHeights,
                                      std::vector<double>&& columnWidths)
{
    TableBuildResult result;
    RecognizedTable& table = result.table;
    table.rowHeights = lineSizes(
        std::move(rowHeights), rows, kDefaultRowHeight, candidates, [](const TableCellCandidate& c) { return c.row; },
        [](const TableCellCandidate& c) { return c.rowSpan; }, [](const TableCellCandidate& c) { return c.height; });
    table.columnWidths = lineSizes(
        std::move(columnWidths), cols, kDefaultColumnWidth, candidates,
        [](const TableCellCandidate& c) { return c.col; }, [](const TableCellCandidate& c) { return c.colSpan; },
        [](const TableCellCandidate& c) { return c.width; });

    table.cells.reserve(candidates.size());
    for (const TableCellCandidate& candidate : candidates) {
        TableCell cell;
        cell.row = candidate.row;
        cell.col = candidate.col;
        cell.rowSpan = candidate.rowSpan;
        cell.colSpan = candidate.colSpan;
        cell.bbox = {candidate.x, candidate.y, candidate.width, candidate.height};
        table.cells.push_back(std::move(cell));
    }
    if (ocrEngine != nullptr && ocrEngine->isReady()) {
        std::vector<Box> reading;
        reading.reserve(table.cells.size());
        for (const TableCell& cell : table.cells) {
            reading.push_back(readingBox(page, regionBox, cell, rows, cols));
        }
        std::vector<TableCellText> texts;
        if (Status status = recognizeTableCellTexts(page, reading, *ocrEngine, texts); !status.ok()) {
            return {status, RecognizedTable{}};
        }
        for (std::size_t i = 0; i < table.cells.size(); ++i) {
            table.cells[i].text = std::move(texts[i].text);
            table.cells[i].style = std::move(texts[i].style);
            table.cells[i].lines = std::move(texts[i].lines);
        }
        mendRatesDownTheirColumns(table.cells);
        mendRowNumbersDownTheirColumns(table.cells);
        mendRingsAmongMarks(table.cells);
        withSumsInTheirColumns(table);
    }
    table.rows = rows;
    table.cols = cols;
    withHeadingRowsApart(page, table);
    for (TableCell& cell : table.cells) {
        const CellBorder border = estimateCellBorder(page, cell.bbox);
        cell.borderTop = border;
        cell.borderRight = border;
        cell.borderBottom = border;
        cell.borderLeft = border;
        cell.confidence = cell.text.empty() ? kEmptyCellConfidenceFactor * confidence : confidence;
    }

    table.bbox = regionBox;
    table.confidence = confidence;
    return result;
}

} // namespace doc::convert
