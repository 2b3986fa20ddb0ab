#pragma once

#include <QPointF>

#include <span>

namespace doc::imaging {

// The area a closed outline encloses, whichever way it runs (the shoelace
// formula); 0 for fewer than three points.
double polygonArea(std::span<const QPointF> outline);

} // namespace doc::imaging
