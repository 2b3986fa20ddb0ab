#pragma once

#include "doc-convert-core/core/ocr_types.h"
#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/core/status.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace doc::convert {

struct TextDetectionOptions {
    double binaryThreshold = 0.3;
    double boxThreshold = 0.5;
    int maxCandidates = 1000;
    // Keeps the characters of labels printed down a form's columns out of
    // the lines beside them (see markGlyphStacks); for reading the page, not
    // for judging its turn from its lines.
    bool keepLabelColumns = false;
    // When set, the image detected is a reduced copy of a page this size,
    // and the regions come back in that page's pixels, as they would from
    // the page itself once the detector had reduced it to the same size.
    int sourceWidth = 0;
    int sourceHeight = 0;
};

// One detected text region in source page pixels. The quad runs top-left,
// top-right, bottom-right, bottom-left; the score is the mean text
// probability inside the region (the smallest of its parts after a join).
struct TextRegion {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    std::vector<Point2d> quad;
    double score = 0.0;
    // Regions of one label printed a character a line down a form's column
    // share a number (see markGlyphStacks); -1 for every other region.
    int glyphStack = -1;
};

// The corners of an upright box as a region's quad.
inline std::vector<Point2d> boxCorners(double x, double y, double width, double height)
{
    return {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
}

// Whether a region's quad runs level (its top and foot within a twentieth
// of its width), or it has none.
inline bool isUprightRegion(const TextRegion& region)
{
    if (region.quad.size() != 4) {
        return true;
    }
    const double width = std::max(1.0, region.quad[1].x - region.quad[0].x);
    return std::abs(region.quad[1].y - region.quad[0].y) <= 0.05 * width &&
           std::abs(region.quad[2].y - region.quad[3].y) <= 0.05 * width;
}

class ITextDetector {
public:
    virtual ~ITextDetector() = default;

    virtual bool isReady() const = 0;
    virtual Status detect(const PageImage& page, std::vector<TextRegion>* regions,
                          const TextDetectionOptions& options) const = 0;
};

} // namespace doc::convert
