#pragma once

namespace doc::integration {

// Kinds of charged image memory. Only decodes (1) and processing and output
// estimates (2, 7) are admitted against budgets; the others are reported.
enum class ImageResourceKind : int {
    inputPixels = 0,
    decodeReservation = 1,
    processingEstimate = 2,
    nativeAlgorithmPixels = 3,
    idleScratch = 4,
    assetPixels = 5,
    thumbnailPixels = 6,
    outputEstimate = 7,
    none = 8,
};

inline constexpr int kImageResourceKindCount = 8;

} // namespace doc::integration
