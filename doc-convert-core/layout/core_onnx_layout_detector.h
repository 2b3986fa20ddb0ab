#pragma once

#include "doc-convert-core/inference/inference_types.h"
#include "doc-convert-core/layout/layout_detector.h"
#include "doc-convert-core/models/model_locator.h"

#include <memory>

namespace doc::convert {

struct LayoutDetectorState;

// Layout regions of a page from the layout model, run on an 800 x 800 copy
// of the page. Initialise once, then call from one thread at a time.
class CoreOnnxLayoutDetector final : public ILayoutDetector {
public:
    CoreOnnxLayoutDetector();
    ~CoreOnnxLayoutDetector() override;

    CoreOnnxLayoutDetector(const CoreOnnxLayoutDetector&) = delete;
    CoreOnnxLayoutDetector& operator=(const CoreOnnxLayoutDetector&) = delete;

    Status initialize(const ModelLocator& locator, const InferenceOptions& options);

    const char* name() const override;
    bool isReady() const override;
    Status detect(const PageImage& page, std::vector<LayoutRegion>* regions) override;

private:
    std::unique_ptr<LayoutDetectorState> m_state;
};

} // namespace doc::convert
