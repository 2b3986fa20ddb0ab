#include "doc-convert-core/converter/ruled_tables.h"

#include "doc-convert-core/converter/page_routines.h"
#include "doc-convert-core/layout/text_role.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/raster/page_pixels.h"
#include "doc-convert-core/table/table_rules.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace doc::convert {

namespace {

// Lengths in inches. A rule across is at least as long as a narrow column
// is wide, one down at least as long as a row of small type is tall; a
// glyph's strokes are shorter, and thinner than a rule is thin.
constexpr double kShortestRuleAcross = 0.3;
constexpr double kShortestRuleDown = 0.2;
constexpr double kRuleThinnerThan = 0.05;
constexpr double kNarrowestGrid = 1.0;
constexpr double kLowestGrid = 0.3;
constexpr double kWidestRowPitch = 1.0;
constexpr double kTallestRow = 3.0;
constexpr double kWorkingDpi = 150.0;
constexpr double kMostFilled = 0.5;
// A chart's curves run through its grid lines; a table's text does not.
constexpr double kMostCrossingsPerCell = 0.25;
// A rule that counts runs over this share of its grid's width or height.
constexpr double kLineShare = 0.5;
// Overlaps, as shares of the smaller box: a table region over this much of a
// grid stands for it; a text region this much inside a grid is its text; a
// grid this much inside a picture is the picture's.
constexpr double kTableOverlap = 0.3;
constexpr double kTextInside = 0.6;
constexpr double kInPicture = 0.5;

// Connected pieces of a mask as their bounding rectangles.
std::vector<cv::Rect> piecesOf(const cv::Mat& mask)
{
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    std::vector<cv::Rect> pieces;
    for (int i = 1; i < count; ++i) {
        pieces.emplace_back(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                            stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
    }
    return pieces;
}

// How many times ink runs through a rule (a piece of `mask`): ink against
// both of its sides at one place, give or take a few pixels, as a chart's
// curve crosses a grid line. Text stays on one side. Neighbouring places
// count once.
int crossingsOf(const cv::Mat& ink, const cv::Mat& mask, const cv::Rect& rule, bool sideways)
{
    const auto inkAt = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < ink.cols && y < ink.rows && ink.at<std::uint8_t>(y, x) != 0;
    };
    int crossings = 0;
    bool previous = false;
    const int length = sideways ? rule.width : rule.height;
    const int depth = sideways ? rule.height : rule.width;
    for (int along = 0; along < length; ++along) {
        int first = -1;
        int last = -1;
        for (int across = 0; across < depth; ++across) {
            const int x = sideways ? rule.x + along : rule.x + across;
            const int y = sideways ? rule.y + across : rule.y + along;
            if (mask.at<std::uint8_t>(y, x) != 0) {
                first = first < 0 ? across : first;
                last = across;
            }
        }
        // A slanting curve leaves the rule's other side a little further on.
        const int reach = last - first + 1;
        bool before = false;
        bool after = false;
        for (int shift = -reach; first >= 0 && shift <= reach; ++shift) {
            const int at = along + shift;
            before = before || (sideways ? inkAt(rule.x + at, rule.y + first - 1) : inkAt(rule.x + first - 1, rule.y + at));
            after = after || (sideways ? inkAt(rule.x + at, rule.y + last + 1) : inkAt(rule.x + last + 1, rule.y + at));
        }
        const bool crossed = before && after;
        crossings += crossed && !previous ? 1 : 0;
        previous = crossed;
    }
    return crossings;
}

} // namespace

std::vector<Box> findRuledGrids(const PageImage& page)
{
    std::vector<Box> grids;
    double dpi = std::max(page.dpiX, page.dpiY);
    if (!isCompletePageImage(page) || !(dpi >= 30.0)) {
        return grids;
    }
    cv::Mat grey = pageGreyImage(page);
    if (grey.empty()) {
        return grids;
    }
    // Rules are found at 150 dpi at most: a hairline averaged with its paper
    // still stands out, and a finer page takes four times the work.
    const double scale = std::min(1.0, kWorkingDpi / dpi);
    if (scale < 1.0) {
        cv::resize(grey, grey, cv::Size(), scale, scale, cv::INTER_AREA);
        dpi *= scale;
    }
    const auto pixels = [dpi](double inches) { return std::max(3, static_cast<int>(std::lround(inches * dpi))); };
    const RuleMasks masks = findRuleMasks(grey, pixels(kShortestRuleAcross), pixels(kShortestRuleDown),
                                          pixels(kRuleThinnerThan));
    if (masks.across.empty()) {
        return grids;
    }
    // A rule stopping a pixel or two short of the one it meets still joins it.
    cv::Mat both;
    cv::bitwise_or(masks.across, masks.down, both);
    cv::dilate(both, both, cv::getStructuringElement(cv::MORPH_RECT, {5, 5}));
    // Strokes apart from the rules: a shaded row or a filled header is not
    // ink that runs through its rule.
    cv::Mat ink = masks.strokes.clone();
    ink.setTo(0, masks.across);
    ink.setTo(0, masks.down);
    const std::vector<cv::Rect> across = piecesOf(masks.across);
    const std::vector<cv::Rect> down = piecesOf(masks.down);
    for (const cv::Rect& grid : piecesOf(both)) {
        if (grid.width < kNarrowestGrid * dpi || grid.height < kLowestGrid * dpi) {
            continue;
        }
        const cv::Rect reach(grid.x - 1, grid.y - 1, grid.width + 2, grid.height + 2);
        // Each rule's place and the times ink runs through it.
        std::vector<std::pair<int, int>> rows;
        for (const cv::Rect& rule : across) {
            if (rule.width >= kLineShare * grid.width && (reach & rule) == rule) {
                rows.emplace_back(rule.y + rule.height / 2, crossingsOf(ink, masks.across, rule, true));
            }
        }
        std::vector<std::pair<int, int>> columns;
        for (const cv::Rect& rule : down) {
            if (rule.height >= kLineShare * grid.height && (reach & rule) == rule) {
                columns.emplace_back(rule.x + rule.width / 2, crossingsOf(ink, masks.down, rule, false));
            }
        }
        if (rows.size() < 3 || columns.size() < 3) {
            continue;
        }
        std::sort(rows.begin(), rows.end());
        std::sort(columns.begin(), columns.end());
        std::vector<int> pitches;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            pitches.push_back(rows[i].first - rows[i - 1].first);
        }
        // Inner rules only: a caption set tight over the top rule, or a
        // word against the frame, is not a curve through the grid.
        int crossings = 0;
        for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
            crossings += rows[i].second;
        }
        for (std::size_t i = 1; i + 1 < columns.size(); ++i) {
            crossings += columns[i].second;
        }
        const int tallest = *std::max_element(pitches.begin(), pitches.end());
        std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
        const std::size_t cells = (rows.size() - 1) * (columns.size() - 1);
        // A screenshot or a drawing is mostly filled; a table is mostly paper.
        const double filled = cv::countNonZero(masks.fills(grid)) / static_cast<double>(grid.area());
        if (filled > kMostFilled || pitches[pitches.size() / 2] > kWidestRowPitch * dpi || tallest > kTallestRow * dpi ||
            static_cast<double>(crossings) > kMostCrossingsPerCell * static_cast<double>(cells)) {
            continue;
        }
        // The dilation grew the grid by two pixels on each side.
        const cv::Rect tight = cv::Rect(grid.x + 2, grid.y + 2, grid.width - 4, grid.height - 4);
        grids.push_back({tight.x / scale, tight.y / scale, tight.width / scale, tight.height / scale});
    }
    std::sort(grids.begin(), grids.end(), [](const Box& a, const Box& b) { return a.y < b.y; });
    return grids;
}

void takeInRuledTables(const PageImage& page, std::vector<LayoutRegion>& regions)
{
    const std::size_t before = regions.size();
    bool inserted = false;
    for (const Box& grid : findRuledGrids(page)) {
        const double gridArea = areaOf(grid);
        const bool inPicture = std::any_of(regions.begin(), regions.end(), [&](const LayoutRegion& region) {
            return isPictureLabel(region.type) && intersectionArea(region.bbox, grid) >= kInPicture * gridArea;
        });
        if (inPicture) {
            continue;
        }
        bool held = false;
        for (LayoutRegion& region : regions) {
            if (region.type == "table" && hasSize(region.bbox) &&
                intersectionArea(region.bbox, grid) >= kTableOverlap * std::min(gridArea, areaOf(region.bbox))) {
                uniteBox(region.bbox, grid);
                held = true;
            }
        }
        std::erase_if(regions, [&](const LayoutRegion& region) {
            return isTextLabel(region.type) && hasSize(region.bbox) &&
                   intersectionArea(region.bbox, grid) >= kTextInside * areaOf(region.bbox);
        });
        if (held) {
            continue;
        }
        LayoutRegion table;
        table.bbox = grid;
        table.type = "table";
        table.textRole = textRoleForLayoutLabel(table.type);
        table.confidence = 0.0;
        const double middle = grid.y + grid.height / 2.0;
        const auto below = std::find_if(regions.begin(), regions.end(), [&](const LayoutRegion& region) {
            return region.bbox.y + region.bbox.height / 2.0 > middle;
        });
        regions.insert(below, table);
        inserted = true;
    }
    if (!inserted && regions.size() == before) {
        return;
    }
    for (std::size_t i = 0; i < regions.size(); ++i) {
        regions[i].readingOrder = static_cast<int>(i);
    }
}

} // namespace doc::convert
