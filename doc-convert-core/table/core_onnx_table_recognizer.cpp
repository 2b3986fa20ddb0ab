#include "doc-convert-core/table/core_onnx_table_recognizer.h"

#include "doc-convert-core/core/wide_path.h"

#include "doc-convert-core/inference/onnx_inference_engine.h"
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-convert-core/perf/perf_stage.h"
#include "doc-convert-core/table/banded_table_grid.h"
#include "doc-convert-core/table/table_cell_detector_path.h"
#include "doc-convert-core/table/table_region_raster.h"
#include "doc-convert-core/table/table_region_selection.h"
#include "doc-convert-core/table/table_structure_path.h"
#include "doc-convert-core/table/turned_table.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace doc::convert {

struct TableRecognizerState {
    OnnxInferenceEngine structureEngine;
    OnnxInferenceEngine cellDetectorEngine;
    // "sos", the entries of the dictionary file, "eos": token id = position.
    std::vector<std::string> structureDictionary;
    bool cellDetectorReady = false;
    bool initialized = false;
};

namespace {

// A file that cannot be read has no entries.
std::vector<std::string> structureDictionaryFrom(const std::wstring& path)
{
    std::vector<std::string> dictionary{"sos"};
    std::ifstream in(filesystemPath(path), std::ios::binary);
    if (in) {
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> entries = parseOcrDictionary(bytes);
        dictionary.insert(dictionary.end(), std::make_move_iterator(entries.begin()),
                          std::make_move_iterator(entries.end()));
    }
    dictionary.push_back("eos");
    return dictionary;
}

// One table region: the cell-detector path first, then the structure path;
// a table found is appended. Only failures come back as a non-zero status.
Status readTableRegion(const TableRecognizerState& state, const PageImage& page, const Box& box, std::size_t index,
                       IOcrEngine* ocrEngine, std::vector<RecognizedTable>& tables, PerfStage& regionStage)
{
    TableRegionRaster raster;
    {
        PerfStage cropStage("table.region_to_rgb");
        raster = cropTableRegion(page, box);
    }
    if (raster.rgb.empty()) {
        return {};
    }

    if (state.cellDetectorReady) {
        TablePathOutcome outcome = runTableCellDetectorPath(page, raster, box, state.cellDetectorEngine, ocrEngine);
        if (!outcome.status.ok()) {
            return outcome.status;
        }
        if (outcome.table) {
            regionStage.setDetail("index=" + std::to_string(index) +
                                  " path=cell_detector cells=" + std::to_string(outcome.table->cells.size()));
            tables.push_back(std::move(*outcome.table));
            return {};
        }
    }
    if (state.structureEngine.isLoaded()) {
        TablePathOutcome outcome =
            runTableStructurePath(page, raster, box, state.structureEngine, state.structureDictionary, ocrEngine);
        if (!outcome.status.ok()) {
            return outcome.status;
        }
        if (outcome.table) {
            regionStage.setDetail("index=" + std::to_string(index) +
                                  " path=structure cells=" + std::to_string(outcome.table->cells.size()));
            tables.push_back(std::move(*outcome.table));
        }
    }
    return {};
}

// A table turned half a degree or more, its rows drifting by a line or more
// (half a line when wide and without rules down), is read from the page
// straightened round its middle, and its cells put back where they stand on
// the page.
Status recognizeTableRegion(const TableRecognizerState& state, const PageImage& page, const Box& box, std::size_t index,
                            IOcrEngine* ocrEngine, std::vector<RecognizedTable>& tables, PerfStage& regionStage)
{
    const TableRegionRaster raster = cropTableRegion(page, box);
    const std::optional<TurnedRows> rows = turnOfRows(raster.rgb);
    // Its rules are looked for only when the turn leaves it in doubt.
    const bool straightened =
        rows && (readStraightened(*rows, raster.rgb.cols, true) ||
                 (readStraightened(*rows, raster.rgb.cols, false) && !tableRuledDown(tableRulingOf(raster.rgb))));
    if (!straightened) {
        return readTableRegion(state, page, box, index, ocrEngine, tables, regionStage);
    }
    const cv::Point2d centre(box.x + box.width / 2.0, box.y + box.height / 2.0);
    const PageImage straight = straightenedPage(page, centre, rows->turn);
    const std::size_t before = tables.size();
    const Box straightBox = straightenedTableBox(straight, box, rows->turn);
    const Status status = readTableRegion(state, straight, straightBox, index, ocrEngine, tables, regionStage);
    for (std::size_t i = before; i < tables.size(); ++i) {
        turnTableBack(tables[i], centre, rows->turn);
    }
    return status;
}

} // namespace

CoreOnnxTableRecognizer::CoreOnnxTableRecognizer()
    : m_state(std::make_unique<TableRecognizerState>())
{
}

CoreOnnxTableRecognizer::~CoreOnnxTableRecognizer() = default;

Status CoreOnnxTableRecognizer::initialize(const ModelLocator& locator, const InferenceOptions& options)
{
    PerfStage stage("table.initialize");
    const ModelLocation structure = locator.locate(ModelKind::table_structure);
    const ModelLocation cellDetector = locator.locate(ModelKind::table_cell_detection_wired);
    // The cell detector's path is tried first and reads ruled tables on its
    // own, so an installation without the structure model still reads them.
    if (!structure.available && !cellDetector.available) {
        return {1, "table structure model is unavailable"};
    }
    if (structure.available) {
        std::vector<std::string> dictionary = structureDictionaryFrom(structure.auxiliaryPath);
        if (dictionary.size() <= 2) {
            return {1, "table structure dictionary is empty"};
        }
        // Kept only once it has entries, so a failed reload cannot leave a
        // working recognizer with an empty vocabulary.
        m_state->structureDictionary = std::move(dictionary);
        PerfStage loadStage("table.load_structure_model");
        Status status = m_state->structureEngine.initialize(structure.modelPath, options);
        if (!status.ok()) {
            return status;
        }
    }

    if (!cellDetector.available) {
        return {1, "table cell detection model is unavailable"};
    }
    {
        PerfStage loadStage("table.load_cell_detector_model");
        Status status = m_state->cellDetectorEngine.initialize(cellDetector.modelPath, options);
        if (!status.ok()) {
            return status;
        }
    }
    m_state->cellDetectorReady = true;
    m_state->initialized = true;
    return {};
}

const char* CoreOnnxTableRecognizer::name() const
{
    return "doc-convert-core-onnx-table";
}

bool CoreOnnxTableRecognizer::isReady() const
{
    return m_state->initialized && (m_state->structureEngine.isLoaded() || m_state->cellDetectorReady);
}

Status CoreOnnxTableRecognizer::recognize(const PageImage& page, const std::vector<LayoutRegion>& regions,
                                          IOcrEngine* ocrEngine, std::vector<RecognizedTable>* tables)
{
    PerfStage stage("table.recognize", "page=" + std::to_string(page.pageIndex) +
                                           " layoutRegions=" + std::to_string(regions.size()));
    if (tables == nullptr) {
        return {1, "table output is null"};
    }
    tables->clear();
    if (!isReady()) {
        return {3, "table recognizer is not initialized"};
    }
    if (page.width <= 0 || page.height <= 0 || !(page.dpiX > 0.0) || !(page.dpiY > 0.0)) {
        return {1, "invalid page image"};
    }

    const std::vector<LayoutRegion> tableRegions = selectTableRegions(regions);
    for (std::size_t i = 0; i < tableRegions.size(); ++i) {
        PerfStage regionStage("table.region", "index=" + std::to_string(i));
        try {
            const Status status = recognizeTableRegion(*m_state, page, tableRegions[i].bbox, i, ocrEngine, *tables,
                                                       regionStage);
            if (!status.ok()) {
                return status;
            }
        } catch (const std::exception& error) {
            // OpenCV and allocation failures of a region's rasters end the call like any failing region.
            return {4, std::string("table recognition exception: ") + error.what()};
        }
    }
    stage.setDetail("tableRegions=" + std::to_string(tableRegions.size()) +
                    " tables=" + std::to_string(tables->size()));
    return {};
}

} // namespace doc::convert
