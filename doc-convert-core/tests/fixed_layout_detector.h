#pragma once

#include "doc-convert-core/layout/layout_detector.h"

#include <vector>

namespace doc::convert::testing {

// A layout detector that answers every page with fixed regions.
class FixedLayoutDetector final : public ILayoutDetector {
public:
    const char* name() const override { return "fixed-layout"; }
    bool isReady() const override { return true; }
    Status detect(const PageImage&, std::vector<LayoutRegion>* regions) override
    {
        *regions = answer;
        return {};
    }
    std::vector<LayoutRegion> answer;
};

} // namespace doc::convert::testing
