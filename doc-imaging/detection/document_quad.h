#pragma once

#include <opencv2/core.hpp>

#include <QImage>
#include <QPolygonF>
#include <QSize>

#include <limits>
#include <vector>

namespace doc::imaging {

// Four corners top-left, top-right, bottom-right, bottom-left in pixels of
// the full input image, or empty when nothing was found.
using DocumentQuad = QPolygonF;

// The shrunken BGR copy the detectors run on; scale is full-image pixels per
// working pixel. An empty image marks an unusable input.
struct WorkingImage {
    cv::Mat image;
    double scale = 1.0;
};

// Limits of the contour method.
struct ContourQuadLimits {
    double minAreaRatio = 0.08;
    double minAreaRatioAtBorder = 0.05;
    double minSideLength = 40.0;
    double minAspect = 0.0;
    double maxAspect = std::numeric_limits<double>::max();
};

WorkingImage prepareWorkingImage(const QImage& image);

QPolygonF orderCornerPoints(const std::vector<cv::Point2f>& points);

bool quadMeetsAreaAndSides(const QPolygonF& quad, const QSize& workingSize, double areaRatio, double minSideLength);

DocumentQuad detectContourQuad(const QImage& image, double minAreaRatio, double minAreaRatioAtBorder,
                               double minSideLength, double minAspect, double maxAspect);

namespace detail {

DocumentQuad detectContourQuadOnWorkingImage(const WorkingImage& working, const ContourQuadLimits& limits);

// Brings a working-image quad back to full-image pixels.
DocumentQuad scaleToFullImage(DocumentQuad quad, double scale);

// Grey, blurred, Canny (L1) and closed edge map shared by the detectors.
cv::Mat closedEdgeMap(const cv::Mat& bgr, int blurKernel, double lowThreshold, double highThreshold, int closeKernel);

} // namespace detail

} // namespace doc::imaging
