#pragma once

#include <QString>

#include <cstdint>

namespace doc::imaging {

// Thresholds of the page geometry fitting. The defaults are the built-in
// calibration; a file beside the page instance model may replace any of
// them. Fields are not range-checked: each reader clamps what it uses.
struct PageGeometryCalibration {
    double minimumPageAreaRatio = 0.025;
    double minimumPageHeightRatio = 0.55;
    double minimumVerticalOverlapRatio = 0.55;
    double singlePageConfidence = 0.8;
    double twoPageCombinationConfidence = 0.8;
    double duplicateMaskIou = 0.85;
    double maximumInnerOverlapRatio = 0.04;
    double straightEdgeResidualRatio = 0.006;
    int32_t boundarySampleBins = 64;
    int32_t boundaryCurveControlPoints = 8;
    double boundaryOutlierDistanceRatio = 0.008;
};

// Reads "ONNX/vision/page_instance_v1/calibration.json" below modelRoot. A
// record comes back in every case: a missing or broken file gives the
// defaults, with the reason in error when asked for.
PageGeometryCalibration loadPageGeometryCalibration(const QString& modelRoot, QString* error = nullptr);

// The sampling bins of a page edge: twice the calibrated count, 64 to 256.
int boundaryBinCount(const PageGeometryCalibration& calibration);

} // namespace doc::imaging
