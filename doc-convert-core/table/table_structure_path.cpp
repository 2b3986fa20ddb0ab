/*
 * Reads a table from one region with the structure model. The raster becomes the model's input,
 * inference gives token scores and cell corners, these are decoded into cells, and the cells are
 * fitted to a grid from which the finished table is built. Each step needs the one before it, so
 * the function leaves at the first that fails, with a status, or that finds no table, with a
 * default outcome.
 */
#include "doc-convert-core/table/table_structure_path.h"

#include "doc-convert-core/perf/perf_stage.h"
#include "doc-convert-core/raster/model_input.h"
#include "doc-convert-core/table/table_grid.h"
#include "doc-convert-core/table/table_grid_builder.h"
#include "doc-convert-core/table/table_structure_decoder.h"

namespace doc::convert {

namespace {

// Given to every table built here, whatever scores the model gave.
constexpr double kStructureTableConfidence = 0.7;

} // namespace

// The pointers lead into `outputs`, so they hold only while that vector lives unchanged; one stays
// null when no output fits it.
TableStructureOutputs selectTableStructureOutputs(const std::vector<InferenceTensor>& outputs)
{
    TableStructureOutputs chosen;
    for (const InferenceTensor& output : outputs) {
        if (output.elementType != TensorElementType::Float32 || output.shape.size() < 3) {
            continue;
        }
        // The last dimension alone tells the two apart, in either order: [1, 40, 50] is taken as
        // scores, [1, 40, 8] as corners.
        if (chosen.probabilities == nullptr && output.shape.back() > 8) {
            chosen.probabilities = &output;
        } else if (chosen.boxes == nullptr && output.shape.back() == 8) {
            chosen.boxes = &output;
        }
    }
    return chosen;
}

TablePathOutcome runTableStructurePath(const PageImage& page, const TableRegionRaster& raster, const Box& region,
                                       const OnnxInferenceEngine& engine, const std::vector<std::string>& dictionary,
                                       IOcrEngine* ocrEngine)
{
    TableStructureInput input;
    {
        PerfStage stage("table.prepare_structure_input");
        input = prepareTableStructureInput(raster.rgb);
    }
    if (input.data.empty()) {
        return {};
    }

    InferenceResult inference;
    {
        PerfStage stage("table.structure_infer");
        std::vector<InferenceTensor> inputs;
        // Only the values are moved out; the sizes, offsets and scale in `input` are still needed
        // to decode the boxes.
        inputs.push_back(makeFloatTensor("x", {1, 3, kStructureSide, kStructureSide}, std::move(input.data)));
        inference = engine.run(inputs);
    }
    if (!inference.status.ok()) {
        return {inference.status, std::nullopt};
    }
    const TableStructureOutputs outputs = selectTableStructureOutputs(inference.outputs);
    // The selection looks at type and shape alone, so a tensor without values is caught here.
    if (outputs.probabilities == nullptr || outputs.boxes == nullptr || outputs.probabilities->floatData.empty() ||
        outputs.boxes->floatData.empty()) {
        return {{4, "table structure model produced invalid outputs"}, std::nullopt};
    }

    std::vector<TableCellCandidate> candidates;
    int rows = 0;
    int cols = 0;
    {
        PerfStage stage("table.decode_structure");
        // Model boxes are raster pixels; the raster starts at its crop origin.
        const TableStructureDecoding decoding = decodeTableStructure(*outputs.probabilities, *outputs.boxes,
                                                                     dictionary, input, raster.left, raster.top);
        // From here the grid's own counts are used, not the decoder's, since the candidates come
        // from the grid.
        const TableGridResult grid = resolveTableGrid(decoding.cells, decoding.rows, decoding.cols, region, {}, {});
        candidates = gridCellsToCandidates(grid);
        rows = grid.rows;
        cols = grid.cols;
        stage.setDetail("candidates=" + std::to_string(candidates.size()) + " rows=" + std::to_string(rows) +
                        " cols=" + std::to_string(cols));
    }
    if (rows <= 0 || cols <= 0 || candidates.empty()) {
        return {};
    }

    PerfStage stage("table.build_from_structure", "candidates=" + std::to_string(candidates.size()));
    TableBuildResult built =
        buildRecognizedTable(page, region, candidates, rows, cols, kStructureTableConfidence, ocrEngine, {}, {});
    if (!built.status.ok()) {
        return {built.status, std::nullopt};
    }
    if (built.table.rows <= 0 || built.table.cols <= 0 || built.table.cells.empty()) {
        return {};
    }
    return {{}, std::move(built.table)};
}

} // namespace doc::convert
