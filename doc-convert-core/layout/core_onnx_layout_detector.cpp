/*
 * Turns a page image into layout regions in reading order by running a detection model.
 * initialize() has to succeed before detect(), which builds the input tensors, runs the engine,
 * picks the output with the detection rows, decodes it against the page size and sorts the
 * regions. The engine and the ready flag live in one state object that these calls share.
 */
#include "doc-convert-core/layout/core_onnx_layout_detector.h"

#include "doc-convert-core/inference/onnx_inference_engine.h"
#include "doc-convert-core/layout/layout_decoding.h"
#include "doc-convert-core/layout/layout_inputs.h"
#include "doc-convert-core/perf/perf_stage.h"
#include "doc-convert-core/raster/model_input.h"

#include <exception>
#include <string>

namespace doc::convert {

struct LayoutDetectorState {
    OnnxInferenceEngine engine;
    bool ready = false;
};

CoreOnnxLayoutDetector::CoreOnnxLayoutDetector()
    : m_state(std::make_unique<LayoutDetectorState>())
{
}

// Defined here because the header only forward-declares the state, and unique_ptr needs the
// complete type to delete it.
CoreOnnxLayoutDetector::~CoreOnnxLayoutDetector() = default;

Status CoreOnnxLayoutDetector::initialize(const ModelLocator& locator, const InferenceOptions& options)
{
    PerfStage stage("layout_detector.initialize");
    const ModelLocation location = locator.locate(ModelKind::layout_detection);
    if (!location.available) {
        return {1, "layout detection model is unavailable"};
    }
    Status status = m_state->engine.initialize(location.modelPath, options);
    if (!status.ok()) {
        return status;
    }
    // Reached only once the engine has accepted the model, so a failed first attempt leaves
    // detect() answering with status 3.
    m_state->ready = true;
    return {};
}

const char* CoreOnnxLayoutDetector::name() const
{
    return "doc-convert-core-onnx-layout";
}

bool CoreOnnxLayoutDetector::isReady() const
{
    // The flag is never cleared again, so the engine is asked too.
    return m_state->ready && m_state->engine.isLoaded();
}

Status CoreOnnxLayoutDetector::detect(const PageImage& page, std::vector<LayoutRegion>* regions)
{
    PerfStage detectStage("layout_detector.detect", "page=" + std::to_string(page.pageIndex) + " size=" +
                                                        std::to_string(page.width) + "x" + std::to_string(page.height));
    if (regions == nullptr) {
        return {1, "layout output is null"};
    }
    // Cleared before the remaining checks so that an early return cannot leave a previous page's
    // regions in the list.
    regions->clear();
    if (!isReady()) {
        return {3, "layout detector is not initialized"};
    }
    // The negated comparisons also reject a NaN resolution, which "dpiX <= 0.0" would let through.
    if (page.width <= 0 || page.height <= 0 || !(page.dpiX > 0.0) || !(page.dpiY > 0.0)) {
        return {1, "invalid page image"};
    }

    std::vector<InferenceTensor> inputs;
    {
        PerfStage prepareStage("layout_detector.prepare_input");
        try {
            inputs = makeLayoutDetectorInputs(page);
        } catch (const std::exception& error) {
            // OpenCV and allocation failures of the page raster end here.
            inputs.clear();
            prepareStage.setDetail(std::string("exception=") + error.what());
        }
        // A page without a raster and a caught exception both arrive here as an empty list and
        // give the same status.
        if (inputs.empty()) {
            return {1, "layout input preprocessing failed"};
        }
    }

    InferenceResult result;
    {
        PerfStage inferStage("layout_detector.infer");
        result = m_state->engine.run(inputs);
    }
    if (!result.status.ok()) {
        return result.status;
    }
    if (result.outputs.empty()) {
        return {4, "layout model produced no outputs"};
    }
    const InferenceTensor* output = selectDetectionRowsOutput(result.outputs);
    if (output == nullptr) {
        return {4, "layout model produced invalid outputs"};
    }

    {
        PerfStage decodeStage("layout_detector.decode_regions");
        *regions = decodeLayoutDetections(*output, page.width, page.height);
        // Decoding keeps the model's row order; this call sorts and also fills readingOrder.
        sortLayoutRegionsForReading(*regions);
        decodeStage.setDetail("regions=" + std::to_string(regions->size()));
    }
    detectStage.setDetail("page=" + std::to_string(page.pageIndex) + " regions=" + std::to_string(regions->size()));
    return {};
}

} // namespace doc::convert
