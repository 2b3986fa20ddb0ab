#pragma once

#include "doc-convert-core/layout/layout_region.h"
#include "doc-convert-core/ocr/ocr_engine.h"

#include <functional>
#include <vector>

namespace doc::convert::testing {

// An OCR engine that answers with scripted lines and remembers the rasters it
// was given; a call number may be set to fail.
class FakeOcrEngine final : public IOcrEngine {
public:
    const char* name() const override { return "fake-ocr"; }
    bool isReady() const override { return ready; }
    Status recognize(const PageImage& page, std::vector<OcrLine>* lines) override
    {
        rasters.push_back(page);
        if (static_cast<int>(rasters.size()) == failOnCall) {
            return {4, "fake OCR failure"};
        }
        *lines = answer ? answer(page) : scripted;
        return {};
    }
    const std::vector<OcrCandidate>* candidates() const override { return nullptr; }
    Status recognizeEachUnsealed(const std::vector<PageImage>& rasters, const std::vector<RasterSeals>& given,
                                 std::vector<std::vector<OcrLine>>* lines,
                                 std::vector<std::vector<OcrCandidate>>* candidateLists) override
    {
        seals = given;
        return recognizeEach(rasters, lines, candidateLists);
    }
    Status recognizeLine(const PageImage& crop, OcrLine* line) override
    {
        lineCrops.push_back(crop);
        if (!lineAnswer) {
            return IOcrEngine::recognizeLine(crop, line);
        }
        *line = lineAnswer(crop);
        return {};
    }

    bool ready = true;
    int failOnCall = 0; // 1-based; 0 never fails
    std::vector<OcrLine> scripted;
    std::function<std::vector<OcrLine>(const PageImage&)> answer;
    std::vector<PageImage> rasters;
    // What the last read of rasters whose seals were painted out was told.
    std::vector<RasterSeals> seals;
    // Single-line reading: unset fails as an engine without it does.
    std::function<OcrLine(const PageImage&)> lineAnswer;
    std::vector<PageImage> lineCrops;
};

inline OcrLine ocrLine(std::string text, double x, double y, double w, double h, double confidence = 0.9)
{
    OcrLine line;
    line.text = std::move(text);
    line.x = x;
    line.y = y;
    line.width = w;
    line.height = h;
    line.quad = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    line.confidence = confidence;
    return line;
}

// A layout region of a text block at the box.
inline LayoutRegion regionAt(const Box& box)
{
    LayoutRegion region;
    region.bbox = box;
    return region;
}

// Page lines as the crop of the region reads them, on the margin the page's
// text regions are cropped with on the test pages.
inline std::vector<OcrLine> inCrop(const LayoutRegion& region, std::vector<OcrLine> pieces)
{
    for (OcrLine& piece : pieces) {
        piece.x -= region.bbox.x - 20;
        piece.y -= region.bbox.y - 20;
    }
    return pieces;
}

} // namespace doc::convert::testing
