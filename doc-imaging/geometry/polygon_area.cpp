/*
 * Computes an outline's area by summing the signed cross products of neighbouring points.
 */
#include "doc-imaging/geometry/polygon_area.h"

#include <cmath>

namespace doc::imaging {

double polygonArea(std::span<const QPointF> outline)
{
    if (outline.size() < 3) {
        return 0.0;
    }
    double sum = 0.0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const QPointF& a = outline[i];
        // The modulo joins the last point back to the first.
        const QPointF& b = outline[(i + 1) % outline.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(sum) * 0.5;
}

} // namespace doc::imaging
