#include "doc-convert-core/table/table_cell_detection.h"

#include "doc-convert-core/raster/model_input.h"
#include "doc-convert-core/table/table_grid.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace doc::convert {

namespace {

constexpr int kDetectorSide = 640;
constexpr float kMinimumScore = 0.5f;
constexpr double kMinimumCellSide = 4.0;
// A rule: a raster row dark (grey 128 or under) across 70 % of the width.
constexpr double kRuleShare = 0.7;
constexpr int kRuleGrey = 128;
// Boxes beyond the outer rules spanning less of the table than this are a caption.
constexpr double kCaptionShare = 0.6;

std::size_t nearestLine(const std::vector<double>& lines, double value)
{
    std::size_t best = 0;
    double bestDistance = std::fabs(lines[0] - value);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const double distance = std::fabs(lines[i] - value);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Grid lines less the stray ones: an inner line that the spans (start, end)
// of the boxes only start at or only end at, while some box runs across it,
// is one box's edge drawn into the next row or column (the detector's cells
// of one row reaching into the row below), not a line between cells.
std::vector<double> withoutStrayLines(const std::vector<double>& lines,
                                      const std::vector<std::pair<double, double>>& spans, double tolerance)
{
    if (lines.size() < 3) {
        return lines;
    }
    std::vector<double> kept{lines.front()};
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        bool starts = false;
        bool ends = false;
        bool crossed = false;
        for (const auto& [start, end] : spans) {
            starts = starts || nearestLine(lines, start) == i;
            ends = ends || nearestLine(lines, end) == i;
            crossed = crossed || (start < lines[i] - tolerance && end > lines[i] + tolerance);
        }
        if ((starts && ends) || !crossed) {
            kept.push_back(lines[i]);
        }
    }
    kept.push_back(lines.back());
    return kept;
}

} // namespace

std::vector<InferenceTensor> makeCellDetectorInputs(const cv::Mat& rgb)
{
    std::vector<InferenceTensor> inputs;
    inputs.push_back(makeFloatTensor("im_shape", {1, 2}, {static_cast<float>(rgb.rows), static_cast<float>(rgb.cols)}));
    inputs.push_back(
        makeFloatTensor("image", {1, 3, kDetectorSide, kDetectorSide}, squareUnitRgbPlanes(rgb, kDetectorSide)));
    inputs.push_back(makeFloatTensor("scale_factor", {1, 2}, {1.0f, 1.0f}));
    return inputs;
}

std::vector<Box> decodeCellDetections(const InferenceTensor& output, int rasterWidth, int rasterHeight,
                                      double originX, double originY)
{
    std::vector<Box> boxes;
    if (output.shape.empty() || output.shape.back() < 6) {
        return boxes;
    }
    const auto stride = static_cast<std::size_t>(output.shape.back());
    const std::size_t count = output.floatData.size() / stride;
    for (std::size_t k = 0; k < count; ++k) {
        const float* row = output.floatData.data() + k * stride;
        if (!std::isfinite(row[0]) || std::round(row[0]) != 0.0f || !(row[1] >= kMinimumScore)) {
            continue;
        }
        const auto clampTo = [](float value, int limit) {
            return std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), 0.0, static_cast<double>(limit));
        };
        const double x1 = clampTo(row[2], rasterWidth);
        const double y1 = clampTo(row[3], rasterHeight);
        const double x2 = clampTo(row[4], rasterWidth);
        const double y2 = clampTo(row[5], rasterHeight);
        if (!(x1 < x2) || !(y1 < y2) || x2 - x1 < kMinimumCellSide || y2 - y1 < kMinimumCellSide) {
            continue;
        }
        boxes.push_back({originX + x1, originY + y1, x2 - x1, y2 - y1});
    }
    return boxes;
}

std::vector<Box> withoutCaptionBoxes(const cv::Mat& rgb, double originY, std::vector<Box> boxes, Box& region)
{
    if (rgb.empty() || boxes.size() < 2) {
        return boxes;
    }
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    // Each rule's first and last row on the page.
    std::vector<std::pair<double, double>> rules;
    const int needed = static_cast<int>(std::ceil(kRuleShare * grey.cols));
    for (int y = 0; y < grey.rows; ++y) {
        if (grey.cols - cv::countNonZero(grey.row(y) > kRuleGrey) < needed) {
            continue;
        }
        const double row = originY + y;
        if (!rules.empty() && row == rules.back().second + 1.0) {
            rules.back().second = row;
        } else {
            rules.emplace_back(row, row);
        }
    }
    if (rules.size() < 2) {
        return boxes;
    }
    double left = boxes.front().x;
    double right = boxes.front().x + boxes.front().width;
    for (const Box& box : boxes) {
        left = std::min(left, box.x);
        right = std::max(right, box.x + box.width);
    }
    const double tolerance = 2.0;
    const auto outside = [&](bool above) {
        double span = 0.0;
        bool any = false;
        for (const Box& box : boxes) {
            if (above ? box.y + box.height <= rules.front().second + tolerance
                      : box.y >= rules.back().first - tolerance) {
                span += box.width;
                any = true;
            }
        }
        return any && span < kCaptionShare * (right - left);
    };
    const bool captionAbove = outside(true);
    const bool captionBelow = outside(false);
    if (!captionAbove && !captionBelow) {
        return boxes;
    }
    std::erase_if(boxes, [&](const Box& box) {
        return (captionAbove && box.y + box.height <= rules.front().second + tolerance) ||
               (captionBelow && box.y >= rules.back().first - tolerance);
    });
    const double top = captionAbove ? std::max(region.y, rules.front().first - tolerance) : region.y;
    const double bottom = captionBelow ? std::min(region.y + region.height, rules.back().second + 1.0 + tolerance)
                                       : region.y + region.height;
    region = {region.x, top, region.width, bottom - top};
    return boxes;
}

SnappedCellGrid snapCellBoxesToGrid(const std::vector<Box>& boxes, const Box& region)
{
    SnappedCellGrid grid;
    if (boxes.empty()) {
        return grid;
    }
    const double tolerance = std::max(0.015 * std::min(region.width, region.height), 5.0);
    std::vector<double> xs;
    std::vector<double> ys;
    xs.reserve(2 * boxes.size());
    ys.reserve(2 * boxes.size());
    for (const Box& box : boxes) {
        xs.push_back(box.x);
        xs.push_back(box.x + box.width);
        ys.push_back(box.y);
        ys.push_back(box.y + box.height);
    }
    std::vector<std::pair<double, double>> across;
    std::vector<std::pair<double, double>> down;
    across.reserve(boxes.size());
    down.reserve(boxes.size());
    for (const Box& box : boxes) {
        across.emplace_back(box.x, box.x + box.width);
        down.emplace_back(box.y, box.y + box.height);
    }
    const std::vector<double> columnLines =
        withoutStrayLines(clusterLinePositions(std::move(xs), tolerance), across, tolerance);
    const std::vector<double> rowLines = withoutStrayLines(clusterLinePositions(std::move(ys), tolerance), down, tolerance);
    if (columnLines.size() < 2 || rowLines.size() < 2) {
        return grid;
    }

    std::vector<TableCellCandidate> candidates;
    candidates.reserve(boxes.size());
    for (const Box& box : boxes) {
        const int c0 = static_cast<int>(nearestLine(columnLines, box.x));
        const int c1 = static_cast<int>(nearestLine(columnLines, box.x + box.width));
        const int r0 = static_cast<int>(nearestLine(rowLines, box.y));
        const int r1 = static_cast<int>(nearestLine(rowLines, box.y + box.height));
        if (c0 == c1 || r0 == r1) {
            continue;
        }
        candidates.push_back({box.x, box.y, box.width, box.height, std::min(r0, r1), std::min(c0, c1),
                              std::abs(r1 - r0), std::abs(c1 - c0)});
    }
    sortCandidatesByGrid(candidates);

    const TableGridResult resolved =
        resolveTableGrid(candidates, static_cast<int>(rowLines.size()) - 1, static_cast<int>(columnLines.size()) - 1,
                         region, columnLines, rowLines);
    grid.candidates = gridCellsToCandidates(resolved);
    grid.rows = resolved.rows;
    grid.cols = resolved.cols;
    grid.rowHeights = resolved.rowHeights;
    grid.columnWidths = resolved.columnWidths;
    return grid;
}

} // namespace doc::convert
