#include "doc-convert-core/table/table_grid_builder.h"

#include "doc-convert-core/table/cell_border_estimator.h"
#include "doc-convert-core/table/table_cell_text.h"

#include <algorithm>

namespace doc::convert {

namespace {

constexpr double kDefaultRowHeight = 28.0;
constexpr double kDefaultColumnWidth = 80.0;
constexpr double kEmptyCellConfidenceFactor = 0.7;
constexpr double kOuterCellReach = 0.08; // inches: about a letter of body type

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

        if (ocrEngine != nullptr && ocrEngine->isReady()) {
            // A cell on the table's left or right side is read out to the
            // region's edge, a little way: the detector's box can start on a
            // row's first letter or end on its last digit.
            Box reading = cell.bbox;
            const double reach = kOuterCellReach * std::max(page.dpiX, page.dpiY);
            if (cell.col == 0 && regionBox.x < reading.x) {
                const double grow = std::min(reach, reading.x - regionBox.x);
                reading.x -= grow;
                reading.width += grow;
            }
            const double regionRight = regionBox.x + regionBox.width;
            if (cell.col + cell.colSpan >= cols && regionRight > reading.x + reading.width) {
                reading.width += std::min(reach, regionRight - (reading.x + reading.width));
            }
            TableCellText text;
            const Status status = recognizeTableCellText(page, reading, *ocrEngine, text);
            if (!status.ok()) {
                return {status, RecognizedTable{}};
            }
            cell.text = std::move(text.text);
            cell.style = std::move(text.style);
            cell.lines = std::move(text.lines);
        }

        const CellBorder border = estimateCellBorder(page, cell.bbox);
        cell.borderTop = border;
        cell.borderRight = border;
        cell.borderBottom = border;
        cell.borderLeft = border;
        cell.confidence = cell.text.empty() ? kEmptyCellConfidenceFactor * confidence : confidence;
        table.cells.push_back(std::move(cell));
    }

    table.bbox = regionBox;
    table.rows = rows;
    table.cols = cols;
    table.confidence = confidence;
    return result;
}

} // namespace doc::convert
