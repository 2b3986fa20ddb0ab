#include "doc-convert-core/table/banded_table_grid.h"

#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/table/table_cell_grid_lines.h"
#include "doc-convert-core/table/table_rules.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace doc::convert {

namespace {

constexpr int kTintStep = 20;         // grey levels under the paper: a fill, not noise
constexpr double kRowFilled = 0.5;    // of the ink's width filled: a band across the table
constexpr double kGutterShare = 0.2; // of the rows under the head at most inked in a gutter
constexpr double kDarkShare = 0.6;    // of the paper's grey: a fill dark enough to pass for ink
constexpr double kRuleAcross = 0.7;   // of the table's width: a rule across it
constexpr int kSpeckShare = 200;      // a row with under 1/200 of its width inked is between lines
constexpr double kSpeckOfALine = 0.2; // or with under a fifth of a typical inked row's ink
constexpr std::size_t kFootLines = 3; // lines under a table's items that a foot can take
constexpr double kFlushGap = 0.4;     // of a line's height: paper columns set flush against it leave, past a word space
constexpr int kFlushRows = 3;         // rows at least meeting such paper on both sides

struct Run {
    int from;
    int to; // one past the last
};

// Runs of the rows (or columns) where `on` holds, each `least` long at least.
std::vector<Run> runsOf(const std::vector<bool>& on, int least)
{
    std::vector<Run> runs;
    for (int i = 0; i < static_cast<int>(on.size());) {
        if (!on[i]) {
            ++i;
            continue;
        }
        const int from = i;
        while (i < static_cast<int>(on.size()) && on[i]) {
            ++i;
        }
        if (i - from >= least) {
            runs.push_back({from, i});
        }
    }
    return runs;
}

// A table's rows and column edges read from its ink; `banded` when it
// shows two filled bands or more, `ruledDown` when a stroke runs down
// through its lines.
struct InkGrid {
    std::vector<Run> rows;
    std::vector<double> edges;
    bool banded = false;
    bool ruledDown = false;
    std::size_t foot = 0;    // rows under the last rule across
    bool headFilled = false; // the first row alone on a fill, the next on paper
    cv::Mat words;           // the ink less the rules across
    std::size_t counted = 0; // rows the columns were counted over, the head first
    int letter = 0;          // a line's height
    cv::Mat head;            // the head's marks across, joined over a word's gaps
};

InkGrid inkGridOf(const TableRuling& ruling, std::size_t footLeftOut = 0)
{
    const cv::Mat& grey = ruling.grey;
    const cv::Mat& ink = ruling.ink;
    if (grey.empty() || ink.size() != grey.size() || ruling.strokes.paper <= 0) {
        return InkGrid{};
    }
    // Lines of text: runs of rows with ink, their height the scale of all
    // else (the raster's resolution is not known here).
    cv::Mat counts;
    cv::reduce(ink / 255, counts, 1, cv::REDUCE_SUM, CV_32S);
    // A scan's blur and noise leave a few inked pixels between lines
    // set close: a row of a line has more than a speck's.
    std::vector<int> rowCounts;
    for (int y = 0; y < grey.rows; ++y) {
        if (counts.at<int>(y, 0) > 0) {
            rowCounts.push_back(counts.at<int>(y, 0));
        }
    }
    if (rowCounts.empty()) {
        return InkGrid{};
    }
    std::nth_element(rowCounts.begin(), rowCounts.begin() + rowCounts.size() / 2, rowCounts.end());
    const int least = std::max({2, grey.cols / kSpeckShare,
                                static_cast<int>(kSpeckOfALine * rowCounts[rowCounts.size() / 2])});
    std::vector<bool> inked(grey.rows);
    for (int y = 0; y < grey.rows; ++y) {
        inked[y] = counts.at<int>(y, 0) >= least;
    }
    std::vector<Run> lines = runsOf(inked, 4);
    if (lines.size() < 3) {
        return InkGrid{};
    }
    std::vector<int> heights;
    for (const Run& line : lines) {
        heights.push_back(line.to - line.from);
    }
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const int letter = heights[heights.size() / 2];
    cv::Mat columnsInked;
    cv::reduce(ink, columnsInked, 0, cv::REDUCE_MAX);
    int left = 0;
    int right = grey.cols;
    while (left < right && columnsInked.at<std::uint8_t>(0, left) == 0) {
        ++left;
    }
    while (right > left && columnsInked.at<std::uint8_t>(0, right - 1) == 0) {
        --right;
    }
    if (right - left < 4 * letter) {
        return InkGrid{};
    }

    // Fills: paper tinted under its lightest grey nearby (a scan's light
    // falls off across the sheet), clear of the letters' blurred rims, and
    // standing wide and tall; a fill dark enough to be ink counts too.
    // The tint is read in the darkest channel, where a light colour shows,
    // evened over a third of a letter against a photograph's grain.
    const int side = std::max(2, letter / 3);
    cv::Mat shade;
    cv::blur(ruling.darkest.size() == grey.size() ? ruling.darkest : grey, shade, cv::Size(side, side));
    const int reach = std::max(2, 4 * letter);
    cv::Mat paper;
    cv::dilate(shade, paper, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * reach + 1, 2 * reach + 1)));
    cv::blur(paper, paper, cv::Size(2 * reach + 1, 2 * reach + 1));
    cv::Mat tinted;
    cv::subtract(paper, shade, tinted);
    tinted = tinted > kTintStep;
    const int rim = std::max(1, letter / 6);
    cv::Mat nearInk;
    cv::dilate(ink, nearInk, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * rim + 1, 2 * rim + 1)));
    const cv::Mat dark = grey < kDarkShare * ruling.strokes.paper;
    tinted.setTo(0, nearInk & ~dark);
    cv::morphologyEx(tinted, tinted, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(side, side)));
    cv::Mat filledCounts;
    cv::reduce(tinted(cv::Rect(left, 0, right - left, grey.rows)) / 255, filledCounts, 1, cv::REDUCE_SUM, CV_32S);
    std::vector<bool> filled(grey.rows);
    for (int y = 0; y < grey.rows; ++y) {
        filled[y] = filledCounts.at<int>(y, 0) >= kRowFilled * (right - left);
    }
    InkGrid grid;
    std::vector<Run> bands = runsOf(filled, std::max(2, letter / 2));
    grid.banded = bands.size() >= 2;
    const std::vector<Run> fills = bands;
    if (!grid.banded) {
        bands.clear();
    }
    // A stroke down through most of the lines' height: a rule between columns.
    cv::Mat down;
    cv::reduce(ink.rowRange(lines.front().from, lines.back().to) / 255, down, 0, cv::REDUCE_SUM, CV_32S);
    for (int x = left; x < right && !grid.ruledDown; ++x) {
        grid.ruledDown = down.at<int>(0, x) >= 0.8 * (lines.back().to - lines.front().from);
    }

    // Rows: the bands, and the lines of text on the paper outside them; a
    // line mostly inside a band is that band's. A line across the gap
    // between two bands, or a quarter of it inside one, joins the band or
    // bands it meets into one row: a band the letters' rims and a
    // photograph's light broke in two, read as two rows, split its line
    // through the middle.
    // A line a rim and a fill's side from a piece of a band, or between two,
    // whose paper between its words is filled to the pieces' own tint, stands
    // inside the band its letters broke (the fill is read clear of their
    // rims, and a shaded head's line of words leaves too little of it
    // across): line and pieces are one row. The paper of a row between two
    // stripes is lighter than they are, however a photograph's light greys it.
    const auto paperLevel = [&](const Run& run) {
        const cv::Rect strip(left, run.from, right - left, run.to - run.from);
        const cv::Mat clear = nearInk(strip) == 0;
        return cv::countNonZero(clear) > 0 ? cv::mean(shade(strip), clear)[0] : -1.0;
    };
    const auto piecesRound = [&](const Run& line) -> std::pair<const Run*, const Run*> {
        const Run* over = nullptr;
        const Run* under = nullptr;
        for (const Run& band : bands) {
            // Touching the line or a little into it: the rims' reach is not exact.
            if (band.from < line.from && band.to <= line.to && band.to >= line.from - rim - side) {
                over = &band;
            }
            if (under == nullptr && band.to > line.to && band.from >= line.from &&
                band.from <= line.to + rim + side) {
                under = &band;
            }
        }
        const double level = paperLevel(line);
        const auto sameTint = [&](const Run* band) {
            const double tint = band != nullptr ? paperLevel(*band) : -1.0;
            return level >= 0.0 && tint >= 0.0 && std::abs(level - tint) <= kTintStep / 2.0;
        };
        if ((over == nullptr && under == nullptr) || (over != nullptr && !sameTint(over)) ||
            (under != nullptr && !sameTint(under))) {
            return {nullptr, nullptr};
        }
        return {over, under};
    };
    std::vector<Run> rows = bands;
    for (const Run& line : lines) {
        const auto overlap = [&](const Run& band) { return std::min(line.to, band.to) - std::max(line.from, band.from); };
        const auto inBand = [&](const Run& band) { return 2 * overlap(band) > line.to - line.from; };
        if (std::any_of(bands.begin(), bands.end(), inBand)) {
            continue;
        }
        if (const auto [over, under] = piecesRound(line); over != nullptr || under != nullptr) {
            const auto piece = [&](const Run& row) {
                return (over != nullptr && row.from == over->from && row.to == over->to) ||
                       (under != nullptr && row.from == under->from && row.to == under->to);
            };
            std::erase_if(rows, piece);
            rows.push_back({over != nullptr ? over->from : line.from, under != nullptr ? under->to : line.to});
            continue;
        }
        std::vector<std::size_t> met;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (overlap(rows[r]) > 0) {
                met.push_back(r);
            }
        }
        const bool bridges = met.size() >= 2;
        const bool partly = met.size() == 1 && 4 * overlap(rows[met.front()]) >= line.to - line.from;
        if (!bridges && !partly) {
            rows.push_back(line);
            continue;
        }
        Run joined = line;
        for (auto r = met.rbegin(); r != met.rend(); ++r) {
            joined.from = std::min(joined.from, rows[*r].from);
            joined.to = std::max(joined.to, rows[*r].to);
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(*r));
        }
        rows.push_back(joined);
    }
    std::sort(rows.begin(), rows.end(), [](const Run& a, const Run& b) { return a.from < b.from; });
    if (rows.size() < 2) {
        return grid;
    }
    if (fills.size() == 1) {
        const Run& fill = fills.front();
        const auto onFill = [&](const Run& row) {
            return 2 * (std::min(row.to, fill.to) - std::max(row.from, fill.from)) > row.to - row.from;
        };
        grid.headFilled = onFill(rows[0]) && !onFill(rows[1]);
    }

    // Columns: parted by paper that the rows under the head all but a few
    // leave blank, between words joined across their letters' gaps.
    // A rule across (under the head, between rows) is no word: left out.
    const int join = std::max(1, letter / 2); // wider than a word space
    cv::Mat rules;
    cv::morphologyEx(ink, rules, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(8 * letter, 1)));
    const RuleMasks masks = ruleMasksOf(grey, ruling.strokes, 8 * letter, std::max(2 * letter, grey.rows / 2));
    grid.ruledDown = grid.ruledDown || (!masks.down.empty() && cv::countNonZero(masks.down) > 0);
    if (!masks.across.empty() && masks.across.size() == rules.size()) {
        rules |= masks.across; // a scan's grey hairline too, lighter than ink
    }
    const cv::Mat words = ink & ~rules;
    // A turned scan's rule drifts over a few rows: counted over them.
    cv::Mat across;
    cv::dilate(rules, across, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(1, 5)));
    cv::reduce(across / 255, across, 1, cv::REDUCE_SUM, CV_32S);
    int lastRule = -1;
    for (int y = 0; y < grey.rows; ++y) {
        if (across.at<int>(y, 0) >= kRuleAcross * (right - left)) {
            lastRule = y - 2; // the widening's reach below it
        }
    }
    for (auto row = rows.rbegin(); lastRule >= 0 && row != rows.rend() && row->from > lastRule; ++row) {
        ++grid.foot;
    }
    // The columns are counted over the rows under the head, less the last
    // `footLeftOut` of them while two rows or more are left.
    const std::size_t counted = rows.size() - 1 > footLeftOut + 1 ? rows.size() - footLeftOut : rows.size();
    std::vector<int> occupied(grey.cols, 0);
    for (std::size_t r = 1; r < counted; ++r) {
        cv::Mat columns;
        cv::reduce(words.rowRange(rows[r].from, rows[r].to), columns, 0, cv::REDUCE_MAX);
        cv::dilate(columns, columns, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * join + 1, 1)));
        for (int x = 0; x < grey.cols; ++x) {
            occupied[x] += columns.at<std::uint8_t>(0, x) != 0;
        }
    }
    // Gutters lie between words: a rule reaching past the text leaves
    // paper at the sides, no column.
    cv::Mat wordColumns;
    cv::reduce(words.rowRange(rows.front().from, rows.back().to), wordColumns, 0, cv::REDUCE_MAX);
    int wordsLeft = left;
    int wordsRight = right;
    while (wordsLeft < wordsRight && wordColumns.at<std::uint8_t>(0, wordsLeft) == 0) {
        ++wordsLeft;
    }
    while (wordsRight > wordsLeft && wordColumns.at<std::uint8_t>(0, wordsRight - 1) == 0) {
        --wordsRight;
    }
    const double under = static_cast<double>(counted - 1);
    std::vector<bool> blank(grey.cols);
    for (int x = 0; x < grey.cols; ++x) {
        blank[x] = x > wordsLeft && x < wordsRight - 1 && occupied[x] <= kGutterShare * under;
    }
    // A head's words centred over their columns can stand in a gutter:
    // the edge goes where the head leaves the gutter blank too, nearest
    // its middle, so no word of the head is cut.
    const cv::Rect headBox(left, rows.front().from, right - left, rows.front().to - rows.front().from);
    cv::Mat head = cv::Mat::zeros(1, grey.cols, CV_8U);
    for (int y = headBox.y; y < headBox.y + headBox.height; ++y) {
        const cv::Mat row = grey(cv::Rect(left, y, right - left, 1));
        const double level = cv::mean(row)[0];
        // On a dark fill the letters are the light pixels.
        const cv::Mat marks = level < kDarkShare * ruling.strokes.paper
                                  ? cv::Mat(row > (level + ruling.strokes.paper) / 2.0)
                                  : cv::Mat(ink(cv::Rect(left, y, right - left, 1)));
        cv::Mat part = head(cv::Rect(left, 0, right - left, 1));
        part |= marks;
    }
    // A head's word is whole across its letters' gaps: the small blank
    // between two ideographs is no place for an edge.
    cv::dilate(head, head, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * join + 1, 1)));
    std::vector<double> edges{static_cast<double>(left)};
    for (const Run& gutter : runsOf(blank, letter)) {
        const double middle = (gutter.from + gutter.to) / 2.0;
        double edge = middle;
        double nearest = -1.0;
        for (int x = gutter.from; x < gutter.to; ++x) {
            if (head.at<std::uint8_t>(0, x) == 0 && (nearest < 0.0 || std::abs(x - middle) < nearest)) {
                nearest = std::abs(x - middle);
                edge = x;
            }
        }
        edges.push_back(edge);
    }
    edges.push_back(static_cast<double>(right));

    grid.rows = std::move(rows);
    grid.edges = std::move(edges);
    grid.words = words;
    grid.counted = counted;
    grid.letter = letter;
    grid.head = head;
    return grid;
}

// One cell box for each row and column of the grid, each row reaching
// halfway to its neighbours.
std::vector<Box> cellsOf(const InkGrid& grid, double originX, double originY)
{
    const std::vector<Run>& rows = grid.rows;
    const std::vector<double>& edges = grid.edges;
    std::vector<double> tops{static_cast<double>(rows.front().from)};
    for (std::size_t r = 1; r < rows.size(); ++r) {
        tops.push_back((rows[r - 1].to + rows[r].from) / 2.0);
    }
    tops.push_back(static_cast<double>(rows.back().to));
    std::vector<Box> cells;
    for (std::size_t r = 0; r + 1 < tops.size(); ++r) {
        for (std::size_t c = 0; c + 1 < edges.size(); ++c) {
            cells.push_back({originX + edges[c], originY + tops[r], edges[c + 1] - edges[c], tops[r + 1] - tops[r]});
        }
    }
    return cells;
}

// Whether columns (their edges on the raster) stand on the paper between
// the rows' words: by each edge, within a line's height, a strip half a
// line wide that the words of no more rows than a gutter may cross (a word
// space is narrower); `filled` counts for each column the rows under the
// head that hold its words.
bool edgesOnPaper(const InkGrid& grid, const std::vector<double>& edges, std::vector<int>& filled)
{
    filled.assign(edges.size() > 1 ? edges.size() - 1 : 0, 0);
    if (grid.words.empty() || edges.size() < 3 || grid.counted < 3 || grid.letter <= 0) {
        return false;
    }
    const int width = grid.words.cols;
    const auto column = [&](double x) { return std::clamp(static_cast<int>(std::lround(x)), 0, width - 1); };
    const double under = static_cast<double>(grid.counted - 1);
    std::vector<int> rowsInked(width, 0);
    for (std::size_t r = 1; r < grid.counted; ++r) {
        cv::Mat inked;
        cv::reduce(grid.words.rowRange(grid.rows[r].from, grid.rows[r].to), inked, 0, cv::REDUCE_MAX);
        for (int x = 0; x < width; ++x) {
            rowsInked[x] += inked.at<std::uint8_t>(0, x) != 0;
        }
        for (std::size_t c = 0; c + 1 < edges.size(); ++c) {
            const int from = column(edges[c]);
            const int to = std::max(from + 1, column(edges[c + 1]));
            filled[c] += cv::countNonZero(inked.colRange(from, to)) > 0;
        }
    }
    std::vector<bool> clear(width);
    for (int x = 0; x < width; ++x) {
        clear[x] = rowsInked[x] <= kGutterShare * under;
    }
    const std::vector<Run> strips = runsOf(clear, std::max(1, grid.letter / 2));
    for (std::size_t e = 1; e + 1 < edges.size(); ++e) {
        const int at = column(edges[e]);
        const bool paperBy = std::any_of(strips.begin(), strips.end(), [&](const Run& strip) {
            return strip.from <= at + grid.letter && strip.to >= at - grid.letter;
        });
        if (!paperBy) {
            return false;
        }
    }
    return true;
}

// Whether the detector's columns stand on the paper between the rows'
// words, each holding words in most rows, or in some under a head of its
// own that no edge cuts. A till's columns set a figure's width apart are
// such columns, with less paper between them than the ink's gutters take;
// so is a statement's column of credits, one figure among five rows, that
// the ink's gutter counts as a speck.
bool detectorColumnsStand(const InkGrid& grid, const std::vector<double>& edges)
{
    std::vector<int> filled;
    if (!edgesOnPaper(grid, edges, filled)) {
        return false;
    }
    const double under = static_cast<double>(grid.counted - 1);
    const int width = grid.head.cols;
    const int join = std::max(1, grid.letter / 2);
    const auto headed = [&](std::size_t c) {
        const int from = std::clamp(static_cast<int>(std::lround(edges[c])), 0, width);
        const int to = std::clamp(static_cast<int>(std::lround(edges[c + 1])), 0, width);
        const auto inked = [&](int a, int b) {
            a = std::clamp(a, 0, width);
            b = std::clamp(b, 0, width);
            return b > a && cv::countNonZero(grid.head.colRange(a, b)) > 0;
        };
        return !grid.head.empty() && inked(from + join, to - join) && !inked(from - 1, from + 1) &&
               !inked(to - 1, to + 1);
    };
    for (std::size_t c = 0; c < filled.size(); ++c) {
        if (2 * filled[c] <= under && (filled[c] == 0 || !headed(c))) {
            return false;
        }
    }
    return true;
}

// The head's marks across the table (its first row's words), to tell where
// its words stand against a column's edge.
struct HeadMarks {
    cv::Mat marks;
    int width = 0;
    int join = 1; // half a line: a word's letters stand closer

    explicit HeadMarks(const InkGrid& grid)
        : width(grid.words.cols), join(std::max(1, grid.letter / 2))
    {
        cv::reduce(grid.words.rowRange(grid.rows.front().from, grid.rows.front().to), marks, 0, cv::REDUCE_MAX);
    }
    int column(double x) const { return std::clamp(static_cast<int>(std::lround(x)), 0, width); }
    bool inked(int from, int to) const
    {
        from = std::max(from, 0);
        to = std::min(to, width);
        return to > from && cv::countNonZero(marks.colRange(from, to)) > 0;
    }
    // Whether words of the head stand either side of the edge at `at`,
    // between `from` and `to`, clear of it.
    bool parts(double from, double at, double to) const
    {
        const int x = column(at);
        return inked(column(from), x - join) && inked(x + join, column(to)) && !inked(x - join, x + join);
    }
};

// Paper narrower than a gutter between two columns set flush against it
// (a statement's balances, right-aligned, and the names a padding after
// them, left-aligned, under heads set as close: "余额对方户名"): every row
// under the head meets it within a few pixels on both sides, or on one
// side with its other side blank, three rows at least on both; and the
// head leaves paper there between words either side, or runs its letters on
// over it where four rows or more meet it on both sides. The x of the head's
// paper nearest the middle of each (of the rows' paper where the head has
// none), inside the ink's columns.
std::vector<double> flushGutters(const InkGrid& grid)
{
    std::vector<double> found;
    if (grid.counted < 1 + kFlushRows || grid.edges.size() < 2 || grid.words.empty()) {
        return found;
    }
    const int width = grid.words.cols;
    const int tolerance = std::max(2, grid.letter / 6);
    const int least = std::max(3, static_cast<int>(std::lround(kFlushGap * grid.letter)));
    std::vector<cv::Mat> inked(grid.counted);
    for (std::size_t r = 0; r < grid.counted; ++r) {
        cv::reduce(grid.words.rowRange(grid.rows[r].from, grid.rows[r].to), inked[r], 0, cv::REDUCE_MAX);
    }
    const auto column = [&](double x) { return std::clamp(static_cast<int>(std::lround(x)), 0, width); };
    // The last and the first inked x of [from, to); -1 where none is.
    const auto lastInk = [](const cv::Mat& marks, int from, int to) {
        for (int x = to - 1; x >= from; --x) {
            if (marks.at<std::uint8_t>(0, x) != 0) {
                return x;
            }
        }
        return -1;
    };
    const auto firstInk = [](const cv::Mat& marks, int from, int to) {
        for (int x = from; x < to; ++x) {
            if (marks.at<std::uint8_t>(0, x) != 0) {
                return x;
            }
        }
        return -1;
    };
    for (std::size_t c = 0; c + 1 < grid.edges.size(); ++c) {
        const int from = column(grid.edges[c]);
        const int to = column(grid.edges[c + 1]);
        std::vector<bool> blank(static_cast<std::size_t>(std::max(0, to - from)), true);
        for (std::size_t r = 1; r < grid.counted; ++r) {
            for (int x = from; x < to; ++x) {
                if (inked[r].at<std::uint8_t>(0, x) != 0) {
                    blank[static_cast<std::size_t>(x - from)] = false;
                }
            }
        }
        for (const Run& run : runsOf(blank, least)) {
            if (run.from == 0 || run.to == static_cast<int>(blank.size())) {
                continue; // the paper at the column's sides
            }
            const int paperFrom = from + run.from;
            const int paperTo = from + run.to;
            bool flush = true;
            int both = 0;
            for (std::size_t r = 1; r < grid.counted && flush; ++r) {
                const int before = lastInk(inked[r], from, paperFrom);
                const int after = firstInk(inked[r], paperTo, to);
                const bool left = before >= 0 && before >= paperFrom - 1 - tolerance;
                const bool right = after >= 0 && after <= paperTo + tolerance;
                both += left && right ? 1 : 0;
                flush = (left || before < 0) && (right || after < 0);
            }
            // The head's letters stand close: a pixel of its paper over the
            // rows' is a space between two heads; the edge goes through the
            // one nearest the middle.
            const double middle = (paperFrom + paperTo) / 2.0;
            double edge = -1.0;
            for (int x = std::max(from, paperFrom - tolerance); x < std::min(to, paperTo + tolerance); ++x) {
                const bool parts = inked[0].at<std::uint8_t>(0, x) == 0 &&
                                   lastInk(inked[0], std::max(from, paperFrom - grid.letter), x) >= 0 &&
                                   firstInk(inked[0], x, std::min(to, paperTo + grid.letter)) >= 0;
                if (parts && (edge < 0.0 || std::abs(x - middle) < std::abs(edge - middle))) {
                    edge = x;
                }
            }
            // Heads whose letters run on over it leave the edge to the rows'
            // paper, where four rows or more meet it on both sides and the
            // rows' words are not the same in each (a word space of "Item
            // number 3" stands where every row's does).
            if (flush && edge < 0.0 && both > kFlushRows) {
                int nearest = width;
                int farthest = 0;
                int earliest = width;
                int latest = 0;
                for (std::size_t r = 1; r < grid.counted; ++r) {
                    const int start = firstInk(inked[r], from, paperFrom);
                    const int end = lastInk(inked[r], paperTo, to);
                    if (start >= 0 && end >= 0) {
                        nearest = std::min(nearest, start);
                        farthest = std::max(farthest, start);
                        earliest = std::min(earliest, end);
                        latest = std::max(latest, end);
                    }
                }
                if (farthest - nearest > grid.letter / 2 || latest - earliest > grid.letter / 2) {
                    edge = middle;
                }
            }
            if (flush && both >= kFlushRows && edge >= 0.0) {
                found.push_back(edge);
            }
        }
    }
    return found;
}

// The edges with each of `more` put in among them; an edge between the
// table's sides standing within `apart` of one moves onto it: a flush
// gutter is the paper itself, where the detector's edge may lie a few
// pixels into the next column's first letter ("15五" for "15" before "盘").
std::vector<double> withEdgesAt(std::vector<double> edges, const std::vector<double>& more, double apart)
{
    for (const double at : more) {
        const auto near = std::min_element(edges.begin(), edges.end(), [&](double a, double b) {
            return std::abs(a - at) < std::abs(b - at);
        });
        if (near == edges.end() || std::abs(*near - at) >= apart) {
            edges.insert(std::upper_bound(edges.begin(), edges.end(), at), at);
        } else if (near != edges.begin() && near + 1 != edges.end()) {
            *near = at;
        }
    }
    return edges;
}

// The ink's column edges (the table's sides kept) at whose gutters the
// head's words stand either side, clear of the gutter; empty when none
// does.
std::vector<double> guttersTheHeadParts(const InkGrid& grid)
{
    if (grid.rows.empty() || grid.edges.size() < 3) {
        return {};
    }
    const HeadMarks head(grid);
    std::vector<double> edges{grid.edges.front()};
    for (std::size_t e = 1; e + 1 < grid.edges.size(); ++e) {
        if (head.parts(grid.edges[e - 1], grid.edges[e], grid.edges[e + 1])) {
            edges.push_back(grid.edges[e]);
        }
    }
    if (edges.size() == 1) {
        return {};
    }
    edges.push_back(grid.edges.back());
    return edges;
}

// The detector's columns, each parted again at a gutter of the ink down
// its rows where the head's words stand either side, clear of the gutter:
// a statement's debit and credit columns, sparse and set close under their
// heads, that the detector took for one. Empty where no such gutter parts
// a column, or the detector's own edges do not stand on paper.
std::vector<double> columnsTheHeadParts(const InkGrid& grid, const std::vector<double>& detectorEdges)
{
    std::vector<int> filled;
    if (!edgesOnPaper(grid, detectorEdges, filled) || grid.rows.empty()) {
        return {};
    }
    const int width = grid.words.cols;
    const HeadMarks head(grid);
    const int join = head.join;
    const auto column = [&](double x) { return head.column(x); };
    const auto headInk = [&](int from, int to) { return head.inked(from, to); };
    std::vector<double> edges(detectorEdges.begin() + 1, detectorEdges.end() - 1);
    bool parted = false;
    for (std::size_t e = 1; e + 1 < grid.edges.size(); ++e) {
        const double at = grid.edges[e];
        const auto next = std::upper_bound(detectorEdges.begin(), detectorEdges.end(), at);
        if (next == detectorEdges.begin() || next == detectorEdges.end()) {
            continue;
        }
        const double from = *(next - 1);
        const double to = *next;
        if (at - from < grid.letter || to - at < grid.letter) {
            continue;
        }
        if (head.parts(from, at, to)) {
            edges.push_back(at);
            parted = true;
        }
    }
    if (!parted) {
        return {};
    }
    std::sort(edges.begin(), edges.end());
    // Where the ink parts the columns, a detector's edge through a word of
    // the head ("數量 | Qty", "單價 Un | it") is no column's where it cuts a
    // row's word too, or stands beside a column the rows leave blank, a
    // piece of the head alone: the head's words sit over their columns
    // whole. The rows are those under the head over a rule closing them
    // (the totals under it stand where they like).
    const std::size_t last = grid.rows.size() > grid.foot + 1 ? grid.rows.size() - 1 - grid.foot : 0;
    cv::Mat body;
    if (last >= 1) {
        cv::reduce(grid.words.rowRange(grid.rows[1].from, grid.rows[last].to), body, 0, cv::REDUCE_MAX);
    }
    const auto bodyInk = [&](int from, int to) {
        from = std::clamp(from, 0, width);
        return std::clamp(to, 0, width) > from && cv::countNonZero(body.colRange(from, std::clamp(to, 0, width))) > 0;
    };
    for (std::size_t e = 0; e < edges.size() && !body.empty();) {
        const int x = column(edges[e]);
        const bool detectors = std::find(grid.edges.begin(), grid.edges.end(), edges[e]) == grid.edges.end();
        const double before = e > 0 ? edges[e - 1] : grid.edges.front();
        const double after = e + 1 < edges.size() ? edges[e + 1] : grid.edges.back();
        const bool cutsBody = bodyInk(x - join, x) && bodyInk(x, x + join);
        if (detectors && headInk(x - join, x + join) && headInk(x - 2 * join, x - join) &&
            headInk(x + join, x + 2 * join) &&
            (cutsBody || !bodyInk(column(before), x) || !bodyInk(x, column(after)))) {
            edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(e));
        } else {
            ++e;
        }
    }
    edges.insert(edges.begin(), grid.edges.front());
    edges.push_back(grid.edges.back());
    return edges;
}

// The edges with each column the detector boxed on blank paper given up:
// one holding no word in any row and none of the head's (the paper between
// a statement's longest description and the figures right of it) is the
// gutter's, its two edges giving way to the ink's edge inside it.
std::vector<double> withoutBlankColumns(const InkGrid& grid, std::vector<double> edges)
{
    if (grid.words.empty() || grid.head.empty() || grid.rows.size() < 2) {
        return edges;
    }
    const int width = grid.words.cols;
    const auto column = [&](double x) { return std::clamp(static_cast<int>(std::lround(x)), 0, width); };
    const int join = std::max(1, grid.letter / 2);
    cv::Mat body;
    cv::reduce(grid.words.rowRange(grid.rows[1].from, grid.rows.back().to), body, 0, cv::REDUCE_MAX);
    for (std::size_t c = 1; c + 2 < edges.size(); ++c) {
        const int from = column(edges[c]);
        const int to = column(edges[c + 1]);
        // The head's marks are joined across their gaps: their reach past a
        // word's end into the column is none of its words.
        if (to - from <= 2 * join || cv::countNonZero(body.colRange(from, to)) > 0 ||
            cv::countNonZero(grid.head.colRange(from + join, to - join)) > 0) {
            continue;
        }
        const auto inside = std::find_if(grid.edges.begin() + 1, grid.edges.end() - 1,
                                         [&](double at) { return at > edges[c] && at < edges[c + 1]; });
        if (inside == grid.edges.end() - 1) {
            continue;
        }
        edges[c] = *inside;
        edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(c) + 1);
    }
    return edges;
}

// The detector's column edges on the raster, from its cells one column wide:
// the median left side of each column's cells, the right side of the last.
std::vector<double> detectorColumnEdges(const SnappedCellGrid& detected, double originX)
{
    std::vector<std::vector<double>> lefts(static_cast<std::size_t>(std::max(detected.cols, 0)));
    std::vector<double> rights;
    for (const TableCellCandidate& cell : detected.candidates) {
        if (cell.colSpan == 1 && cell.col >= 0 && cell.col < detected.cols) {
            lefts[static_cast<std::size_t>(cell.col)].push_back(cell.x - originX);
            if (cell.col == detected.cols - 1) {
                rights.push_back(cell.x + cell.width - originX);
            }
        }
    }
    std::vector<double> edges;
    for (std::vector<double>& column : lefts) {
        if (column.empty()) {
            return {};
        }
        edges.push_back(medianOf(std::move(column), 0.0));
    }
    if (rights.empty()) {
        return {};
    }
    edges.push_back(medianOf(std::move(rights), 0.0));
    return edges;
}

// How many of the detector's rows hold words of the ink's. The fill of a
// shaded head, deeper than its line of words, can give the detector a row
// of its own under them that no ink of the table's rows matches.
int detectorRowsHoldingWords(const SnappedCellGrid& detected, const InkGrid& grid, double originX, double originY)
{
    if (grid.words.empty() || detected.rows <= 0) {
        return detected.rows;
    }
    std::vector<bool> inked(static_cast<std::size_t>(detected.rows), false);
    const cv::Rect raster(0, 0, grid.words.cols, grid.words.rows);
    for (const TableCellCandidate& cell : detected.candidates) {
        if (cell.row < 0 || cell.row >= detected.rows) {
            continue;
        }
        const int last = std::min(detected.rows, cell.row + std::max(1, cell.rowSpan));
        const cv::Rect inside =
            cv::Rect(static_cast<int>(std::lround(cell.x - originX)), static_cast<int>(std::lround(cell.y - originY)),
                     static_cast<int>(std::lround(cell.width)), static_cast<int>(std::lround(cell.height))) &
            raster;
        // A cell spanning rows keeps them all: its words may stand in one.
        if (cell.rowSpan > 1 || (!inside.empty() && cv::countNonZero(grid.words(inside)) >= detail::kSlotInkPixels)) {
            for (int r = cell.row; r < last; ++r) {
                inked[static_cast<std::size_t>(r)] = true;
            }
        }
    }
    return static_cast<int>(std::count(inked.begin(), inked.end(), true));
}

} // namespace

std::vector<Box> bandedTableCells(const TableRuling& ruling, double originX, double originY)
{
    const InkGrid grid = inkGridOf(ruling);
    if (!grid.banded || grid.ruledDown || grid.rows.size() < 2 || grid.edges.size() < 3) {
        return {};
    }
    return cellsOf(grid, originX, originY);
}

bool tableRuledDown(const TableRuling& ruling)
{
    return inkGridOf(ruling).ruledDown;
}

std::vector<Box> unruledInkCells(const TableRuling& ruling, double originX, double originY,
                                 const SnappedCellGrid& detected)
{
    const InkGrid grid = inkGridOf(ruling);
    const int rows = detectorRowsHoldingWords(detected, grid, originX, originY);
    const int lastRow = detected.rows - 1;
    const int cols = detected.cols;
    const int inkCols = static_cast<int>(grid.edges.size()) - 1;
    InkGrid table = grid;
    // A note under the table's closing rule is no row for the detector
    // either, nor are lines over its first row that the region took in (a
    // slip's date and till number over its items).
    if (static_cast<int>(grid.rows.size()) != rows) {
        table.rows.resize(grid.rows.size() - grid.foot);
    }
    // The ink's rows that `keep` keeps, the columns counted over those kept.
    const auto keptRows = [&](const auto& keep) {
        table.rows.clear();
        table.counted = 0;
        for (std::size_t r = 0; r < grid.rows.size(); ++r) {
            if (keep(grid.rows[r])) {
                table.rows.push_back(grid.rows[r]);
                table.counted += r < grid.counted ? 1 : 0;
            }
        }
    };
    // Nor is a run under half a line tall (a photograph's blurred dashed
    // rule, the foot of a line the box cut).
    const auto tall = [&](const Run& row) { return 2 * (row.to - row.from) >= grid.letter; };
    if (static_cast<int>(table.rows.size()) != rows) {
        keptRows(tall);
    }
    // How many of the ink's columns hold words on a row.
    const auto columnsHeld = [&](const Run& row) {
        const int width = table.words.cols;
        const auto column = [&](double x) { return std::clamp(static_cast<int>(std::lround(x)), 0, width); };
        cv::Mat inked;
        cv::reduce(table.words.rowRange(row.from, row.to), inked, 0, cv::REDUCE_MAX);
        int holding = 0;
        for (std::size_t c = 0; c + 1 < table.edges.size(); ++c) {
            const int from = column(table.edges[c]);
            const int to = column(table.edges[c + 1]);
            holding += to > from && cv::countNonZero(inked.colRange(from, to)) > 0 ? 1 : 0;
        }
        return holding;
    };
    std::size_t beyond = 0;
    if (static_cast<int>(table.rows.size()) != rows && !detected.candidates.empty()) {
        double top = detected.candidates.front().y;
        double bottom = top;
        for (const TableCellCandidate& cell : detected.candidates) {
            top = std::min(top, cell.y);
            bottom = std::max(bottom, cell.y + cell.height);
        }
        keptRows([&](const Run& row) {
            const double middle = originY + (row.from + row.to) / 2.0;
            return tall(row) && middle >= top && middle <= bottom;
        });
        // Items the detector's boxes stop short of (a payslip's last two
        // lines, inside the region): the ink's rows after its last, each a
        // line tall with words in two of the ink's columns or more, up to
        // the first that is not, or the table's closing rule under its
        // boxes, are rows of the table too.
        const auto last = std::find_if(grid.rows.begin(), grid.rows.end(), [&](const Run& row) {
            return !table.rows.empty() && row.from == table.rows.back().from && row.to == table.rows.back().to;
        });
        const auto closing = static_cast<std::ptrdiff_t>(grid.rows.size() - grid.foot);
        if (static_cast<int>(table.rows.size()) == rows && last != grid.rows.end() && !table.words.empty()) {
            for (auto row = last + 1; row != grid.rows.end() && tall(*row) && columnsHeld(*row) >= 2 &&
                                      (row - grid.rows.begin() < closing || last - grid.rows.begin() >= closing);
                 ++row) {
                table.rows.push_back(*row);
                table.counted += static_cast<std::size_t>(row - grid.rows.begin()) < grid.counted ? 1 : 0;
                ++beyond;
            }
        }
    }
    // The detector can run the lines of the table's foot together into its
    // last row ("Total Credits" over "Balance Due" under a folio's items,
    // each with its figure): lines under that row's top that each hold words
    // in two of the ink's columns or more are rows of their own. A line of
    // one column there is a cell's text run on to a second line.
    const auto footRunTogether = [&] {
        if (static_cast<int>(table.rows.size()) <= rows || rows < 2 || table.words.empty()) {
            return false;
        }
        double lastTop = static_cast<double>(table.words.rows);
        for (const TableCellCandidate& cell : detected.candidates) {
            if (cell.row == lastRow) {
                lastTop = std::min(lastTop, cell.y - originY);
            }
        }
        std::size_t under = 0;
        for (const Run& row : table.rows) {
            if ((row.from + row.to) / 2.0 < lastTop) {
                continue;
            }
            ++under;
            if (columnsHeld(row) < 2) {
                return false;
            }
        }
        return under >= 2 && table.rows.size() == static_cast<std::size_t>(rows) - 1 + under;
    };
    // Nor the head's fill ending over the line of the first row under it,
    // which the detector ran into the head's row.
    const auto headRunTogether = [&] {
        if (!grid.headFilled || table.rows.size() != static_cast<std::size_t>(rows) + 1 || rows < 2) {
            return false;
        }
        double secondTop = static_cast<double>(table.words.rows);
        for (const TableCellCandidate& cell : detected.candidates) {
            if (cell.row == 1) {
                secondTop = std::min(secondTop, cell.y - originY);
            }
        }
        const auto middle = [&](std::size_t r) { return (table.rows[r].from + table.rows[r].to) / 2.0; };
        return middle(1) < secondTop && middle(2) > secondTop;
    };
    const std::size_t kept = table.rows.size();
    const bool headApart = static_cast<int>(kept) != rows && headRunTogether();
    const bool rowsMatch = static_cast<int>(kept) == rows || beyond > 0 || footRunTogether() || headApart;
    if (grid.banded || grid.ruledDown || !rowsMatch || kept < 2 || inkCols < 2) {
        return {};
    }
    // Lines under the items that run across their gutters (a subtotal, a
    // VAT line, a total the box took in) close a gutter the items leave:
    // then the columns are not sure, and the detector's stand.
    // A sparse column's few figures may all lie in those last rows, and
    // its gutters then run together there: where the ink parts columns the
    // detector joined, only a gutter the foot closes makes them unsure.
    const std::size_t footless = inkGridOf(ruling, kFootLines).edges.size();
    if (footless > grid.edges.size() || (inkCols < cols && footless != grid.edges.size())) {
        return {};
    }
    // Columns the detector set on the paper between the words stay, on the
    // ink's rows.
    const std::vector<double> detectorEdges = detectorColumnEdges(detected, originX);
    if (inkCols >= cols) {
        std::vector<double> edges = columnsTheHeadParts(table, detectorEdges);
        // As many columns as the detector's, whose edges cut the rows'
        // words (an item's name parted at its dash, two sparse columns of
        // figures run together): the ink's gutters are the columns.
        std::vector<int> filled;
        const bool detectorsOnPaper = edgesOnPaper(table, detectorEdges, filled);
        if (edges.empty() && inkCols == cols && !detectorsOnPaper) {
            edges = table.edges;
        } else if (edges.empty() && inkCols > cols && !detectorsOnPaper) {
            // More columns in the ink than the detector's, whose edges cut
            // the rows' words (a statement's balance and the name set a
            // space after it): the ink's gutters the head's words stand
            // either side of, clear of them.
            edges = guttersTheHeadParts(table);
        }
        // Two columns set flush against the paper between them stand apart,
        // though that paper is narrower than a gutter: inside the detector's
        // columns too, where they stand on paper.
        const std::vector<double> flushes = flushGutters(table);
        if (edges.empty() && detectorsOnPaper && (headApart || !flushes.empty())) {
            // The detector's columns, on the ink's rows.
            edges.assign(detectorEdges.begin() + 1, detectorEdges.end() - 1);
            edges.insert(edges.begin(), table.edges.front());
            edges.push_back(table.edges.back());
        }
        if (!edges.empty()) {
            edges = withEdgesAt(std::move(edges), flushes, grid.letter);
        }
        table.edges = withoutBlankColumns(table, std::move(edges));
        return table.edges.size() < 3 ? std::vector<Box>{} : cellsOf(table, originX, originY);
    }
    if (detectorColumnsStand(table, detectorEdges)) {
        table.edges.assign(detectorEdges.begin() + 1, detectorEdges.end() - 1);
        table.edges.insert(table.edges.begin(), grid.edges.front());
        table.edges.push_back(grid.edges.back());
        table.edges = withoutBlankColumns(table, std::move(table.edges));
    }
    table.edges = withEdgesAt(std::move(table.edges), flushGutters(table), grid.letter);
    return cellsOf(table, originX, originY);
}

} // namespace doc::convert
