#pragma once

#include "doc-convert-core/core/ocr_types.h"
#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/layout/layout_region.h"

#include <string>
#include <vector>

namespace doc::convert {

// One band of inked rows of a text region and whether an OCR line reads it.
struct InkBandEvidence {
    std::size_t regionIndex = 0;
    std::string regionType;
    Box regionBox;
    Box bandBox;
    double inkDensity = 0.0;
    bool hadOcrLine = false;
    // "covered_by_existing_ocr_line", "low_ink_density" or
    // "uncovered_ink_band_requires_preprocess_or_ocr_detection_fix".
    std::string reason;
};

// The bands of dark rows in each text region of at least 80 x 48 pixels that
// holds two bands or more, each said covered when an OCR line centred in the
// region sits on it: text the OCR missed shows up as an uncovered band.
// Diagnostics only.
std::vector<InkBandEvidence> measureInkBandCoverage(const PageImage& page, const std::vector<LayoutRegion>& textRegions,
                                                    const std::vector<OcrLine>& lines);

} // namespace doc::convert
