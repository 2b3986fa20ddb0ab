#pragma once

#include "doc-convert-core/inference/inference_types.h"
#include "doc-convert-core/models/model_locator.h"
#include "doc-convert-core/ocr/text_detector.h"

#include <memory>

namespace doc::convert {

// The prepared model input, handed from input preparation to decoding.
struct TextDetectionInput {
    std::vector<float> values;
    int paddedHeight = 0;
    int paddedWidth = 0;
    int sourceHeight = 0;
    int sourceWidth = 0;
    int resizedHeight = 0;
    int resizedWidth = 0;
};

// The DB text detector: runs the detection model on a resized, normalised
// copy of the page and turns its probability map into ordered, joined text
// regions. One call at a time for initialize(); detect() only reads.
class CoreOnnxTextDetector final : public ITextDetector {
public:
    CoreOnnxTextDetector();
    ~CoreOnnxTextDetector() override;

    CoreOnnxTextDetector(const CoreOnnxTextDetector&) = delete;
    CoreOnnxTextDetector& operator=(const CoreOnnxTextDetector&) = delete;

    Status initialize(const ModelLocator& locator, const InferenceOptions& options);

    bool isReady() const override;
    Status detect(const PageImage& page, std::vector<TextRegion>* regions,
                  const TextDetectionOptions& options) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Longest model input side for a resolution: 736 below 300 dpi, 960 from 300, 1216 from 600.
int textDetectionLimitSide(double dpi);

// The sizes of a page's model input: resized to the limit side, padded to
// the model's multiple.
struct TextDetectionSize {
    int resizedWidth = 0;
    int resizedHeight = 0;
    int paddedWidth = 0;
    int paddedHeight = 0;
};
TextDetectionSize textDetectionSize(const PageImage& page);

// The model input of a page; empty values when the page cannot be prepared.
TextDetectionInput prepareTextDetectionInput(const PageImage& page);

// Decodes a probability (or logit) map into regions in line order.
// Numbers the stacks of regions that look like one label printed a
// character a line down a column (characters, or a few the detector ran
// together, of like width on one centre line, evenly spaced, nothing
// between them and no heading just above): each stack's regions get its
// number in glyphStack. Detection marks them before joining neighbours
// when asked to keep label columns, the OCR engine again once the regions
// are parted at a form's rules; the recogniser decides from what they read
// whether they are one label.
void markGlyphStacks(std::vector<TextRegion>& regions);

std::vector<TextRegion> decodeTextRegions(const InferenceTensorView& probabilityMap, const TextDetectionInput& input,
                                          const TextDetectionOptions& options);
std::vector<TextRegion> decodeTextRegions(const InferenceTensor& probabilityMap, const TextDetectionInput& input,
                                          const TextDetectionOptions& options);

} // namespace doc::convert
