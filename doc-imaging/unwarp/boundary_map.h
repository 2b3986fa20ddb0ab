#pragma once

#include "doc-imaging/unwarp/document_unwarp_boundary.h"
#include "doc-imaging/unwarp/grid_safety.h"

#include <QSize>

#include <opencv2/core.hpp>

#include <vector>

// Sampling maps of a page boundary: CV_32FC2 matrices holding, for every
// pixel of the flattened page, the source position it takes its colour from.
namespace doc::imaging::detail {

// The four edges resampled to the output size, meeting exactly at the
// averaged corners.
struct BoundaryEdgeSamples {
    std::vector<cv::Point2f> top;
    std::vector<cv::Point2f> bottom;
    std::vector<cv::Point2f> left;
    std::vector<cv::Point2f> right;
    cv::Point2f topLeft;
    cv::Point2f topRight;
    cv::Point2f bottomLeft;
    cv::Point2f bottomRight;
};

BoundaryEdgeSamples sampleBoundaryEdges(const DocumentUnwarpBoundary& boundary);
// The boundary alone spanned as a Coons patch; the caller checks isValid.
cv::Mat makeBoundaryMap(const DocumentUnwarpBoundary& boundary);
// Bilinear resize that keeps the corner nodes (align corners); empty for an
// empty grid or a target with a side of 0 or less.
cv::Mat resizeGridAlignCorners(const cv::Mat& grid, const QSize& size);
// Replaces every canonical node ([-1, 1]^2) by its source position.
void composeCanonicalGridWithBoundary(cv::Mat* grid, const DocumentUnwarpBoundary& boundary);
// The canonical grid composed with the boundary when it passes the safety
// checks, else the boundary map; report and gridUsed may be null.
cv::Mat makeGridGuidedBoundaryMap(const cv::Mat& grid, const DocumentUnwarpBoundary& boundary,
                                  GridSafetyReport* report, bool* gridUsed);

} // namespace doc::imaging::detail
