#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/core/page_raster.h"
#include "doc-convert-core/core/status.h"
#include "doc-convert-core/inference/inference_types.h"
#include "doc-convert-core/models/model_locator.h"

#include <memory>
#include <vector>

namespace doc::convert {

struct PreprocessResult {
    Status status;
    std::vector<PageImage> pages;
};

// Turns pages upright with the four-class document orientation model. A
// page is turned only when its class is confident (0.55); any failing page
// ends the run with no pages, so callers never get a partial document.
class DocumentPreprocessor {
public:
    DocumentPreprocessor();
    ~DocumentPreprocessor();

    DocumentPreprocessor(const DocumentPreprocessor&) = delete;
    DocumentPreprocessor& operator=(const DocumentPreprocessor&) = delete;

    Status initialize(const ModelLocator& locator, const InferenceOptions& options);
    PreprocessResult process(const std::vector<PageImage>& pages) const;

private:
    PreprocessResult processPages(const std::vector<PageImage>& pages) const;

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The 1 x 3 x 224 x 224 classification input of a page (shorter side scaled
// to 256, centre crop, normalised); empty when the page cannot be read.
std::vector<float> prepareOrientationInput(const PageImage& page);

// Confidence of the winning class: the value itself for a probability
// vector, else its softmax share.
double orientationConfidence(const std::vector<float>& values, std::size_t index);

// The page turned by 90, 180 or 270 degrees (clockwise) as an RGB24 page
// owning its pixels; an empty page when the raster cannot be read.
PageImage rotatePageImage(const PageImage& page, int angle);

} // namespace doc::convert
