#pragma once

#include "doc-imaging/detection/document_quad.h"

#include <vector>

namespace doc::imaging {

// One probabilistic Hough segment in working-image pixels; angle in [0, pi).
struct HoughSegment {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double angle = 0.0;
    double length = 0.0;
};

// A straight line of one family, in the family's rotated frame.
struct MergedLine {
    double offset = 0.0;
    double tMin = 0.0;
    double tMax = 0.0;
    double strength = 0.0;
};

// Rectangle of an identity card or similar card (near 85.6 : 54), also when
// its outline is broken by glare, fingers or a busy background.
DocumentQuad detectCardQuad(const QImage& image);

// Merges the per-segment records of one family into lines, strongest first,
// at most 14.
std::vector<MergedLine> mergeParallelSegments(std::vector<MergedLine> records, double mergeTolerance,
                                              double minLineExtent);

namespace detail {

// Angular distance of two directions, in [0, pi/2].
double angularDistance(double a, double b);

DocumentQuad detectCardQuadOnWorkingImage(const WorkingImage& working);

} // namespace detail

} // namespace doc::imaging
