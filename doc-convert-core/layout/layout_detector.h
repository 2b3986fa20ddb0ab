#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/core/status.h"
#include "doc-convert-core/layout/layout_region.h"

#include <vector>

namespace doc::convert {

class ILayoutDetector {
public:
    virtual ~ILayoutDetector() = default;

    virtual const char* name() const = 0;
    virtual bool isReady() const = 0;
    // Fills the regions of the page in reading order; on failure the list is empty.
    virtual Status detect(const PageImage& page, std::vector<LayoutRegion>* regions) = 0;
};

} // namespace doc::convert
