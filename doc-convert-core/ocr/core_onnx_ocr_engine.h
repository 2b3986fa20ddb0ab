#pragma once

#include "doc-convert-core/inference/inference_types.h"
#include "doc-convert-core/models/model_locator.h"
#include "doc-convert-core/ocr/ocr_engine.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>

namespace doc::convert {

struct TextRegion;

// Page OCR with the DB text detector and a CTC line recogniser: crops each
// detected region with perspective correction, recognises crops of equal
// input width in batches, and returns the lines in reading order with the
// pieces of one physical line joined. Serves one call at a time.
class CoreOnnxOcrEngine final : public IOcrEngine {
public:
    CoreOnnxOcrEngine();
    ~CoreOnnxOcrEngine() override;

    CoreOnnxOcrEngine(const CoreOnnxOcrEngine&) = delete;
    CoreOnnxOcrEngine& operator=(const CoreOnnxOcrEngine&) = delete;

    Status initialize(const ModelLocator& locator, const InferenceOptions& options);
    int modelSize() const;

    const char* name() const override;
    bool isReady() const override;
    Status recognize(const PageImage& page, std::vector<OcrLine>* lines) override;
    const std::vector<OcrCandidate>* candidates() const override;
    Status recognizeLine(const PageImage& crop, OcrLine* line) override;
    // Text is found in each raster on its own; the lines of all of them are
    // then recognised together, in batches of equal width on every thread.
    Status recognizeEach(const std::vector<PageImage>& rasters, std::vector<std::vector<OcrLine>>* lines,
                         std::vector<std::vector<OcrCandidate>>* candidates) override;
    // The rings given are painted out no more and searched for no more: a
    // line running out of one is read again from the raster as it was; one
    // within a ring is left as read.
    Status recognizeEachUnsealed(const std::vector<PageImage>& rasters, const std::vector<RasterSeals>& seals,
                                 std::vector<std::vector<OcrLine>>* lines,
                                 std::vector<std::vector<OcrCandidate>>* candidates) override;
    Status recognizeLines(const std::vector<PageImage>& crops, std::vector<OcrLine>* lines) override;

private:
    struct RasterRead;
    // `seals`, when given, holds one entry a page (see recognizeEachUnsealed).
    Status readRasters(const std::vector<const PageImage*>& pages, std::vector<std::vector<OcrLine>>& lineLists,
                       std::vector<std::vector<OcrCandidate>>& candidateLists,
                       const std::vector<RasterSeals>* seals = nullptr);
    Status detectRegions(RasterRead& read, const RasterSeals* seals) const;
    Status readEach(const std::vector<PageImage>& rasters, const std::vector<RasterSeals>* seals,
                    std::vector<std::vector<OcrLine>>* lines, std::vector<std::vector<OcrCandidate>>* candidates);
    Status recognizeRasterRegions(const std::vector<RasterRead>& reads, std::size_t threads,
                                  std::vector<std::vector<OcrLine>>& lineLists,
                                  std::vector<std::vector<OcrCandidate>>& candidateLists);
    // With failOnCrop, the first crop that cannot be read fails the call.
    Status readLines(const std::vector<const PageImage*>& crops, std::vector<OcrLine>& lines, bool failOnCrop);

    struct State;
    std::unique_ptr<State> m_state;
};

// Regions per chunk and crops per batch: 4 below 5 processors the process
// may use, 8 below 9, otherwise 12.
int recognitionBatchSize(unsigned hardwareThreads);

// One run of neighbouring crops of equal tensor width.
struct RecognitionGroup {
    std::size_t first = 0;
    std::size_t count = 0;
};

// Groups the crops of one chunk: tensorWidths holds 0 for an empty crop.
// Crops are never reordered; an empty crop or a new width ends a group.
std::vector<RecognitionGroup> groupRecognitionCrops(const std::vector<int>& tensorWidths, int batchSize);

// Dictionary entries of a key file: one per line, a trailing carriage
// return removed, empty lines skipped, nothing else changed.
std::vector<std::string> parseOcrDictionary(const std::string& bytes);

} // namespace doc::convert
