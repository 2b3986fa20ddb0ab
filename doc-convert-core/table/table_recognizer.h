#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/core/status.h"
#include "doc-convert-core/layout/layout_region.h"
#include "doc-convert-core/ocr/ocr_engine.h"
#include "doc-convert-core/table/recognized_table.h"

#include <vector>

namespace doc::convert {

class ITableRecognizer {
public:
    virtual ~ITableRecognizer() = default;

    virtual const char* name() const = 0;
    virtual bool isReady() const = 0;
    // Recognises the "table" regions of the page in reading order; cell text
    // is read with the OCR engine when one is given and ready.
    virtual Status recognize(const PageImage& page, const std::vector<LayoutRegion>& regions, IOcrEngine* ocrEngine,
                             std::vector<RecognizedTable>* tables) = 0;
};

} // namespace doc::convert
