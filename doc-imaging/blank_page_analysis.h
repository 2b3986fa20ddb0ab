#pragma once

#include <QImage>

#include <cstdint>

namespace doc::imaging {

enum class BlankPageDecision : int32_t {
    Blank = 0,
    LowContent = 1,
    Content = 2,
};

// The measures a blank-page decision rests on, over the page's inner region
// at no more than 512 pixels along the longer side. Percentages are of the
// region's pixels.
struct BlankPageAnalysis {
    bool analyzed = false;
    BlankPageDecision decision = BlankPageDecision::Content;
    int32_t grayMedian = 0;
    int32_t grayP95 = 0;
    double inkPercent = 0.0;
    double strongInkPercent = 0.0;
    double localContrastPercent = 0.0;
    double strongLocalContrastPercent = 0.0;
    double colorPercent = 0.0;
    double edgePercent = 0.0;
    double componentAreaPercent = 0.0;
    int32_t componentCount = 0;
    int32_t largestComponentArea = 0;
    int32_t lineComponentCount = 0;
};

// Whether a page is blank, holds little content, or has content. `strength`
// (-50..50) is the user's deletion strength: higher judges more pages blank.
// Pages too small to analyse come back unanalysed as Content, so callers
// keep them.
BlankPageAnalysis analyzeBlankPage(const QImage& image, int strength);

bool isBlankPage(const QImage& image, int strength);

} // namespace doc::imaging
