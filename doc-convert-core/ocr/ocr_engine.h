#pragma once

#include "doc-convert-core/core/ocr_types.h"
#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/core/status.h"

#include <vector>

namespace doc::convert {

class IOcrEngine {
public:
    virtual ~IOcrEngine() = default;

    virtual const char* name() const = 0;
    virtual bool isReady() const = 0;
    virtual Status recognize(const PageImage& page, std::vector<OcrLine>* lines) = 0;
    // Per-region records of the last recognize call; null for an engine that keeps none.
    virtual const std::vector<OcrCandidate>* candidates() const = 0;
};

} // namespace doc::convert
