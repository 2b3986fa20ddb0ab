/*
 * Gives the columns and rows of a table their missing sizes by appending to the stored lists.
 * Measured features are asked first and singleSpanTrackSize second; that fallback reads the cells
 * and the table box but not the lists being filled, so columns and rows do not depend on each
 * other.
 */
#include "doc-convert-core/planning/table_track_sizes.h"

#include "doc-convert-core/planning/layout_ordering.h"

#include <algorithm>

namespace doc::convert {

namespace {

// Fills the planned sizes up to the grid: the measured one at a position
// when there is one, else what the cells of that track show.
void completeTrack(RecognizedTable& table, bool columns, const std::vector<double>* measured)
{
    std::vector<double>& sizes = columns ? table.columnWidths : table.rowHeights;
    const std::size_t wanted = static_cast<std::size_t>(std::max(0, columns ? table.cols : table.rows));
    // Starts behind the stored entries, so a list that is long enough stays as it is. With 4
    // columns, 2 stored and 3 measured, column 2 takes its measured value and column 3 is worked
    // out from its cells.
    for (std::size_t i = sizes.size(); i < wanted; ++i) {
        sizes.push_back(measured != nullptr && i < measured->size()
                            ? (*measured)[i]
                            : singleSpanTrackSize(table, static_cast<int>(i), columns));
    }
}

} // namespace

void completeTableTrackSizes(RecognizedTable& table, const TableFeatures* features)
{
    completeTrack(table, true, features != nullptr ? &features->columnWidthsPx : nullptr);
    completeTrack(table, false, features != nullptr ? &features->rowHeightsPx : nullptr);
}

double singleSpanTrackSize(const RecognizedTable& table, int track, bool columns)
{
    const int count = columns ? table.cols : table.rows;
    const double extent = columns ? table.bbox.width : table.bbox.height;
    const double share = extent > 0.0 ? extent / count : (columns ? 72.0 : 28.0);
    std::vector<double> cellSizes;
    for (const TableCell& cell : table.cells) {
        const int position = columns ? cell.col : cell.row;
        const int span = columns ? cell.colSpan : cell.rowSpan;
        const double size = columns ? cell.bbox.width : cell.bbox.height;
        // A merged cell covers several tracks, so its size does not tell how large one of them is.
        if (position == track && span == 1 && size > 0.0) {
            cellSizes.push_back(size);
        }
    }
    return medianOf(std::move(cellSizes), share);
}

} // namespace doc::convert
