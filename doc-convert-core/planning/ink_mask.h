#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/box.h"

#include <opencv2/core.hpp>

namespace doc::convert {

struct InkHeightMeasure {
    // In pixels of the page the mask was built from.
    double inkHeightPx = 0.0;
    // 0, or 0.2 to 0.95 when the rectangle looks like one line of text.
    double confidence = 0.0;
};

// Where dark ink lies on a page: pixels no brighter than Otsu's threshold
// and no brighter than 200. Pages longer than 3200 px are measured on a
// reduced copy; the mask owns its pixels and outlives the page.
struct InkMask {
    // Only tested for presence; never read after building.
    const PageImage* source = nullptr;
    // 8-bit, 255 for ink; empty when the page could not be read.
    cv::Mat mask;
    double scaleX = 1.0;
    double scaleY = 1.0;

    bool isReady() const { return source != nullptr && !mask.empty(); }

    // The height of the band holding the ink inside a page rectangle, the
    // outer 2.5 % of the ink at top and bottom left out.
    InkHeightMeasure measureInkHeight(const Box& rect) const;
};

// Never fails: a page without usable geometry or pixel bytes gives an empty
// mask.
InkMask buildInkMask(const PageImage& image);

} // namespace doc::convert
