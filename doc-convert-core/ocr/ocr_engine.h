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
    // Reads the whole raster as one line, without looking for text in it:
    // for a crop already known to hold one line the detector may miss (a
    // lone digit). An engine that cannot fails, and callers go without.
    virtual Status recognizeLine(const PageImage& crop, OcrLine* line)
    {
        (void)crop;
        (void)line;
        return {3, "OCR engine reads no single lines"};
    }
};

} // namespace doc::convert
