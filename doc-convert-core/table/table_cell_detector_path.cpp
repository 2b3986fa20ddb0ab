#include "doc-convert-core/table/table_cell_detector_path.h"

#include "doc-convert-core/perf/perf_stage.h"
#include "doc-convert-core/raster/model_input.h"
#include "doc-convert-core/table/banded_table_grid.h"
#include "doc-convert-core/table/ruled_cell_grid.h"
#include "doc-convert-core/table/table_cell_detection.h"
#include "doc-convert-core/table/table_grid_builder.h"

#include <string>
#include <utility>

namespace doc::convert {

namespace {

constexpr double kCellDetectorTableConfidence = 0.82;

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
    std::vector<Box> boxes = withoutCaptionBoxes(ruling, originY, std::move(detected), tableBox);
    boxes = withoutBoxesInsideARowsText(ruling, originX, originY, std::move(boxes), tableBox);
    boxes = withoutBlankEdgeRows(ruling, originX, originY, std::move(boxes), tableBox);
    boxes = cellBoxesAlongRules(ruling, originX, originY, std::move(boxes), tableBox);
    boxes = withoutBlankSlivers(ruling, originX, originY, std::move(boxes), tableBox);
    boxes = withColumnLinesOffTheText(ruling, originX, originY, std::move(boxes), tableBox);
    boxes = withInkedSlotsFilled(ruling, originX, originY, std::move(boxes), tableBox);
    SnappedCellGrid grid = snapCellBoxesToGrid(boxes, tableBox);
    const std::vector<Box> fromInk = unruledInkCells(ruling, originX, originY, grid);
    if (!fromInk.empty()) {
        return snapCellBoxesToGrid(fromInk, tableBox);
    }
    return grid;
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
