#include "doc-convert-core/planning/table_track_sizes.h"

#include "doc-convert-core/planning/layout_ordering.h"

#include <algorithm>
#include <functional>

namespace doc::convert {

namespace {

// Fills `sizes` up to `count` entries: the measured one at a position when
// there is one, else the median of the cell sizes given for that track.
void completeTrack(std::vector<double>& sizes, int count, const std::vector<double>* measured, double tableExtent,
                   double fallback, const std::function<void(int, std::vector<double>&)>& cellSizesAt)
{
    const std::size_t wanted = static_cast<std::size_t>(std::max(0, count));
    const double share = tableExtent > 0.0 ? tableExtent / count : fallback;
    for (std::size_t i = sizes.size(); i < wanted; ++i) {
        if (measured != nullptr && i < measured->size()) {
            sizes.push_back((*measured)[i]);
            continue;
        }
        std::vector<double> cellSizes;
        cellSizesAt(static_cast<int>(i), cellSizes);
        sizes.push_back(medianOf(std::move(cellSizes), share));
    }
}

} // namespace

void completeTableTrackSizes(RecognizedTable& table, const TableFeatures* features)
{
    completeTrack(table.columnWidths, table.cols, features != nullptr ? &features->columnWidthsPx : nullptr,
                  table.bbox.width, 72.0, [&](int column, std::vector<double>& out) {
                      for (const TableCell& cell : table.cells) {
                          if (cell.col == column && cell.colSpan == 1 && cell.bbox.width > 0.0) {
                              out.push_back(cell.bbox.width);
                          }
                      }
                  });
    completeTrack(table.rowHeights, table.rows, features != nullptr ? &features->rowHeightsPx : nullptr,
                  table.bbox.height, 28.0, [&](int row, std::vector<double>& out) {
                      for (const TableCell& cell : table.cells) {
                          if (cell.row == row && cell.rowSpan == 1 && cell.bbox.height > 0.0) {
                              out.push_back(cell.bbox.height);
                          }
                      }
                  });
}

} // namespace doc::convert
