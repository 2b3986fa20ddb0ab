#pragma once

#include <QImage>
#include <QPolygonF>
#include <QSize>

namespace doc::imaging {

// Cheap geometric test of a full-image quad: inside the image plus a margin,
// near at most two image borders, opposite sides within 2.8 : 1.
bool isPlausibleDocumentQuad(const QPolygonF& quad, const QSize& imageSize, double marginRatio);

// True when every side of the quad runs along a visible brightness edge (one
// side along an image border may go unsupported).
bool measureQuadEdgeEvidence(const QImage& image, const QPolygonF& quad, double marginRatio);

} // namespace doc::imaging
