#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/core/status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace doc::convert {

// The paper level of each channel of one raster.
struct PaperWhiteEstimate {
    double red = 255.0;
    double green = 255.0;
    double blue = 255.0;
    bool valid = false;
};

// How far a page rendered from the output differs from the page it came from.
struct PageImageComparison {
    Status status;
    int referenceWidth = 0;
    int referenceHeight = 0;
    int candidateWidth = 0;
    int candidateHeight = 0;
    bool normalizedCandidateSize = false;
    double channelSimilarity = 0.0;
    double luminanceSimilarity = 0.0;
    double visualSimilarity = 0.0;
    double meanAbsoluteChannelError = 0.0;
    double differingPixelRatio = 0.0;
    double maxDiffComponentRatio = 0.0;
    int maxDiffComponentPixels = 0;
    int comparedPixels = 0;
    int referenceForegroundPixels = 0;
    int candidateForegroundPixels = 0;
    int foregroundMissPixels = 0;
    int foregroundExtraPixels = 0;
    int foregroundDiffPixels = 0;
    int foregroundMaxDiffComponentPixels = 0;
    double foregroundCoverage = 0.0;
    double foregroundMissRatio = 0.0;
    double foregroundExtraRatio = 0.0;
    double foregroundDiffRatio = 0.0;
    double foregroundMaxDiffComponentRatio = 0.0;
};

struct VisualComparisonOptions {
    double minimumVisualSimilarity = 0.0;
    double maxMeanAbsoluteChannelError = 12.0;
    double maxDifferingPixelRatio = 0.12;
    double maxVisualDiffComponentRatio = 0.025;
    double minForegroundCoverage = 0.82;
    double maxForegroundExtraRatio = 0.55;
    double maxForegroundDiffRatio = 0.6;
    double maxForegroundDiffComponentRatio = 0.035;
};

struct VisualGateEvaluation {
    bool passed = false;
    std::vector<std::string> failures;
};

// Scales the candidate onto the reference grid, evens out both papers and
// measures the overall and the ink differences.
PageImageComparison comparePageImages(const PageImage& reference, const PageImage& candidate);

// Turns the measures into a pass or failure messages against the thresholds.
VisualGateEvaluation evaluateVisualGate(const PageImageComparison& comparison, const VisualComparisonOptions& options);

PaperWhiteEstimate estimatePaperWhite(const PageImage& image);

// The element at index count / 2 of the sorted levels; 255 for none.
int medianLevel(std::vector<int> levels);

// Pixels of the largest 4-connected set region of a row-major 0/1 mask.
int largestMaskComponent(const std::vector<uint8_t>& mask, int width, int height);

// Clears every set pixel 4-connected to the mask's border (scan edges).
void clearBorderConnectedForeground(std::vector<uint8_t>& mask, int width, int height);

// A pixel is set when a set pixel lies within `radius` rows and columns.
std::vector<uint8_t> dilateMask(const std::vector<uint8_t>& mask, int width, int height, int radius);

} // namespace doc::convert
