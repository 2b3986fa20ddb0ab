#pragma once

#include "doc-convert-core/core/document_analysis.h"

#include <string>
#include <vector>

namespace doc::convert {

enum SealInkMode : int {
    SealInkNone = 0,
    SealInkChromatic = 1,
    SealInkNeutral = 2,
};

struct SealImageCheck {
    int pageIndex = 0;
    int objectIndex = 0;
    int widthPx = 0;
    int heightPx = 0;
    bool hasAlpha = false;
    int inkMode = SealInkNone;
    double opaquePixelRatio = 0.0;
    double transparentPixelRatio = 0.0;
    double meanAlpha = 0.0;
    double chromaticInkRatio = 0.0;
    double darkResidualRatio = 0.0;
    double lightBackgroundResidualRatio = 0.0;
    std::vector<std::string> failures;
};

struct SealQualityReport {
    int sealCount = 0;
    int sealImageCount = 0;
    int failedSealCount = 0;
    int chromaticSealCount = 0;
    int neutralSealCount = 0;
    double maxOpaquePixelRatio = 0.0;
    double minTransparentPixelRatio = 1.0;
    double maxDarkResidualRatio = 0.0;
    double maxLightBackgroundResidualRatio = 0.0;
    std::vector<SealImageCheck> seals;
    // Every distinct message of all seals, in order of first occurrence.
    std::vector<std::string> failures;
};

// Classifies every pixel of every seal crop and decides whether the crop
// shows only clearly coloured or clearly dark stamp ink on a transparent
// background, without text remnants or paper.
SealQualityReport checkSealImages(const DocumentAnalysis& document);

} // namespace doc::convert
