#include "doc-convert-core/table/table_cell_detector_path.h"

#include "doc-convert-core/perf/perf_stage.h"
#include "doc-convert-core/raster/model_input.h"
#include "doc-convert-core/table/banded_table_grid.h"
#include "doc-convert-core/table/ruled_cell_grid.h"
#include "doc-convert-core/table/table_cell_detection.h"
#include "doc-convert-core/table/table_cell_grid_lines.h"
#include "doc-convert-core/table/table_grid_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace doc::convert {

namespace {

constexpr double kCellDetectorTableConfidence = 0.82;
constexpr double kFillAcross = 0.9; // of the ink's width one mark spans: a fill, no letters

// The text ink less its marks that reach across nearly the table's whole
// width: a dark head band, whose edge a row's box takes in over its line,
// holds no letters there, and would read as words run across every edge.
cv::Mat withoutFills(cv::Mat text)
{
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(text, labels, stats, centroids, 8, CV_32S);
    int left = text.cols;
    int right = 0;
    for (int k = 1; k < count; ++k) {
        left = std::min(left, stats.at<int>(k, cv::CC_STAT_LEFT));
        right = std::max(right, stats.at<int>(k, cv::CC_STAT_LEFT) + stats.at<int>(k, cv::CC_STAT_WIDTH));
    }
    for (int k = 1; k < count; ++k) {
        if (stats.at<int>(k, cv::CC_STAT_WIDTH) >= kFillAcross * (right - left)) {
            text.setTo(0, labels == k);
        }
    }
    return text;
}

// Two cells side by side whose shared edge a line of text runs through
// (ink either side of it, closer than a tenth of the row's height, in two
// pixel rows or more: the gap between two of a word's characters), in a row
// whose other cells are blank, are one cell: a slip's date line that the
// table's region took in over its items was cut at the items' column edge
// into "19:42:" and ":07". Where the row's other cells hold text, the row
// is the items', whose columns a photograph's blur sets as close, unless
// no other row runs across that edge: an invoice's "Subtotal" under its
// items, cut at their columns' edge into "Su" and "btotal". A rule down
// near the edge parts a form's label from its value.
SnappedCellGrid withCellsTextRunsAcross(const TableRuling& ruling, double originX, double originY,
                                        SnappedCellGrid grid)
{
    if (grid.candidates.size() < 2 || ruling.ink.empty() || tableRuledDown(ruling)) {
        return grid;
    }
    std::vector<Box> boxes;
    for (const TableCellCandidate& cell : grid.candidates) {
        boxes.push_back({cell.x, cell.y, cell.width, cell.height});
    }
    const RuleMasks rules = detail::tableRuleMasks(ruling, boxes);
    const cv::Mat text = withoutFills(detail::tableTextInk(ruling, rules));
    const auto inked = [&](int from, int to, int y) {
        const std::uint8_t* row = text.ptr<std::uint8_t>(y);
        for (int x = std::max(0, from); x < std::min(text.cols, to); ++x) {
            if (row[x] != 0) {
                return true;
            }
        }
        return false;
    };
    const auto cutAt = [&](const TableCellCandidate& cell, double edge) {
        const int x = static_cast<int>(std::lround(edge - originX));
        const int near = std::max(2, static_cast<int>(std::lround(0.1 * cell.height)));
        const int from = std::max(0, static_cast<int>(std::ceil(cell.y - originY)));
        const int to = std::min(text.rows, static_cast<int>(std::floor(cell.y + cell.height - originY)));
        // A rule down within half a row's height, however short, parts the
        // cells: the detector's edge may lie a glyph's width off it.
        const int reach = static_cast<int>(std::lround(0.5 * cell.height));
        const cv::Rect beside = cv::Rect(x - reach, from, 2 * reach, std::max(0, to - from)) &
                                cv::Rect(0, 0, rules.down.cols, rules.down.rows);
        if (!rules.down.empty() && !beside.empty() && cv::countNonZero(rules.down(beside)) > 0) {
            return false;
        }
        int rows = 0;
        for (int y = from; y < to; ++y) {
            rows += inked(x - near, x, y) && inked(x, x + near, y) ? 1 : 0;
        }
        return rows >= 2;
    };
    std::vector<TableCellCandidate> cells = grid.candidates;
    std::sort(cells.begin(), cells.end(), [](const TableCellCandidate& a, const TableCellCandidate& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
    const auto holdsText = [&](const TableCellCandidate& cell) {
        const cv::Rect inside =
            cv::Rect(static_cast<int>(std::lround(cell.x - originX)), static_cast<int>(std::lround(cell.y - originY)),
                     static_cast<int>(std::lround(cell.width)), static_cast<int>(std::lround(cell.height))) &
            cv::Rect(0, 0, text.cols, text.rows);
        return !inside.empty() && cv::countNonZero(text(inside)) >= detail::kSlotInkPixels;
    };
    const auto othersBlank = [&](const TableCellCandidate& left, const TableCellCandidate& right) {
        return std::none_of(cells.begin(), cells.end(), [&](const TableCellCandidate& other) {
            return other.row == left.row && (other.col < left.col || other.col >= right.col + right.colSpan) &&
                   holdsText(other);
        });
    };
    // Whether the word run across the edge `right` starts at is all the two
    // cells hold (a word's letters stand closer than a sixth of the row's
    // height), and no other row's text runs across that edge: there the
    // edge stands on the paper between its columns.
    const auto aloneAcross = [&](const TableCellCandidate& left, const TableCellCandidate& right) {
        const int from = std::max(0, static_cast<int>(std::ceil(right.y - originY)));
        const int to = std::min(text.rows, static_cast<int>(std::floor(right.y + right.height - originY)));
        const int begin = std::max(0, static_cast<int>(std::lround(left.x - originX)));
        const int end = std::min(text.cols, static_cast<int>(std::lround(right.x + right.width - originX)));
        const int edge = static_cast<int>(std::lround(right.x - originX));
        if (to <= from || edge <= begin || edge >= end) {
            return false;
        }
        cv::Mat columns;
        cv::reduce(text(cv::Range(from, to), cv::Range(begin, end)), columns, 0, cv::REDUCE_MAX);
        const int apart = std::max(3, static_cast<int>(std::lround(right.height / 6.0)));
        const auto inkedAt = [&](int x) { return columns.at<std::uint8_t>(0, x - begin) != 0; };
        // Walks from the edge to the run's end, then finds any ink past it.
        const auto onlyTheRun = [&](int step, int stop) {
            int paper = 0;
            for (int x = edge; x != stop; x += step) {
                if (inkedAt(x)) {
                    if (paper >= apart) {
                        return false;
                    }
                    paper = 0;
                } else {
                    ++paper;
                }
            }
            return true;
        };
        return onlyTheRun(1, end) && onlyTheRun(-1, begin - 1) &&
               std::none_of(cells.begin(), cells.end(), [&](const TableCellCandidate& other) {
                   return other.row != right.row && other.col == right.col && cutAt(other, other.x);
               });
    };
    // Columns set flush against the paper between them (a statement's
    // right-aligned balances, the names a padding after them): where three
    // rows or more meet the edge on both sides within three tenths of their
    // height, leaving it paper, it stands between columns though a head set
    // as close runs across it ("余额对方户名", "AmountDeductions").
    const auto metAcross = [&](const TableCellCandidate& right) {
        int met = 0;
        for (const TableCellCandidate& other : cells) {
            if (other.row == right.row || other.col != right.col) {
                continue;
            }
            const int x = static_cast<int>(std::lround(other.x - originX));
            const int near = std::max(2, static_cast<int>(std::lround(0.3 * other.height)));
            const int from = std::max(0, static_cast<int>(std::ceil(other.y - originY)));
            const int to = std::min(text.rows, static_cast<int>(std::floor(other.y + other.height - originY)));
            bool before = false;
            bool after = false;
            bool paper = true;
            for (int y = from; y < to && paper; ++y) {
                before = before || inked(x - near, x, y);
                after = after || inked(x + 1, x + 1 + near, y);
                paper = !inked(x, x + 1, y);
            }
            met += before && after && paper ? 1 : 0;
        }
        return met >= 3;
    };
    std::vector<TableCellCandidate> joined;
    for (const TableCellCandidate& cell : cells) {
        if (!joined.empty()) {
            TableCellCandidate& left = joined.back();
            if (left.row == cell.row && left.rowSpan == cell.rowSpan && left.col + left.colSpan == cell.col &&
                cutAt(cell, cell.x) && (othersBlank(left, cell) || (aloneAcross(left, cell) && !metAcross(cell)))) {
                left.width = cell.x + cell.width - left.x;
                left.colSpan += cell.colSpan;
                continue;
            }
        }
        joined.push_back(cell);
    }
    if (joined.size() < cells.size()) {
        grid.candidates = std::move(joined);
    }
    return grid;
}

} // namespace

SnappedCellGrid cellGridOfDetections(const TableRuling& ruling, double originX, double originY,
                                     std::vector<Box> detected, Box& tableBox)
{
    // A table drawn wholly in rules is read as its rules make it.
    const std::vector<Box> ruled = ruledGridCells(ruling, originX, originY, detected);
    if (!ruled.empty()) {
        return snapCellBoxesToGrid(ruled, tableBox);
    }
    // And one set in filled bands as its fills and ink make it.
    const std::vector<Box> banded = bandedTableCells(ruling, originX, originY);
    if (!banded.empty()) {
        return snapCellBoxesToGrid(banded, tableBox);
    }
    std::vector<Box> boxes = withoutCaptionBoxes(ruling, originX, originY, std::move(detected), tableBox);
    boxes = withoutBoxesInsideARowsText(ruling, originX, originY, std::move(boxes), tableBox);
    boxes = withoutBlankEdgeRows(ruling, originX, originY, std::move(boxes), tableBox);
    boxes = cellBoxesAlongRules(ruling, originX, originY, std::move(boxes), tableBox);
    boxes = withoutBlankSlivers(ruling, originX, originY, std::move(boxes), tableBox);
    boxes = withColumnLinesOffTheText(ruling, originX, originY, std::move(boxes), tableBox);
    boxes = withInkedSlotsFilled(ruling, originX, originY, std::move(boxes), tableBox);
    SnappedCellGrid grid = snapCellBoxesToGrid(boxes, tableBox);
    const std::vector<Box> fromInk = unruledInkCells(ruling, originX, originY, grid);
    if (!fromInk.empty()) {
        return withCellsTextRunsAcross(ruling, originX, originY, snapCellBoxesToGrid(fromInk, tableBox));
    }
    return withCellsTextRunsAcross(ruling, originX, originY, std::move(grid));
}

TablePathOutcome runTableCellDetectorPath(const PageImage& page, const TableRegionRaster& raster, const Box& region,
                                          const OnnxInferenceEngine& engine, IOcrEngine* ocrEngine)
{
    Status pathStatus;
    SnappedCellGrid grid;
    Box tableBox = region;
    {
        PerfStage stage("table.cell_detector");
        const InferenceResult inference = engine.run(makeCellDetectorInputs(raster.rgb));
        if (!inference.status.ok()) {
            pathStatus = inference.status;
        } else if (const InferenceTensor* output = selectDetectionRowsOutput(inference.outputs)) {
            // Detector boxes are raster pixels; the raster starts at its crop origin.
            const TableRuling ruling = tableRulingOf(raster.rgb);
            std::vector<Box> detected =
                decodeCellDetections(*output, raster.rgb.cols, raster.rgb.rows, raster.left, raster.top);
            grid = cellGridOfDetections(ruling, raster.left, raster.top, std::move(detected), tableBox);
        } else {
            pathStatus = {4, "table cell detection model produced invalid outputs"};
        }
        stage.setDetail("candidates=" + std::to_string(grid.candidates.size()) + " rows=" + std::to_string(grid.rows) +
                        " cols=" + std::to_string(grid.cols));
    }
    if (!pathStatus.ok()) {
        return {pathStatus, std::nullopt};
    }
    if (grid.rows <= 0 || grid.cols <= 0 || grid.candidates.empty()) {
        return {};
    }

    PerfStage stage("table.build_from_cell_candidates", "candidates=" + std::to_string(grid.candidates.size()));
    TableBuildResult built =
        buildRecognizedTable(page, tableBox, grid.candidates, grid.rows, grid.cols, kCellDetectorTableConfidence,
                             ocrEngine, std::move(grid.rowHeights), std::move(grid.columnWidths));
    if (!built.status.ok()) {
        return {built.status, std::nullopt};
    }
    if (built.table.cells.empty()) {
        return {};
    }
    return {{}, std::move(built.table)};
}

} // namespace doc::convert
