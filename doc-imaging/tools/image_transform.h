#pragma once

#include "doc-imaging/geometry_mapping.h"

#include <QImage>
#include <QObject>
#include <QPolygonF>

// The four-point perspective correction: straightens the quadrilateral
// spanned by a page's corners into an upright rectangle. Holds no state;
// callers make one per call on their own thread.
class ImageTransform : public QObject {
    Q_OBJECT

public:
    explicit ImageTransform(QObject* parent = nullptr);

    // quad: exactly four corners in source pixels, in any order. Returns an
    // RGB888 image (uncovered parts white) or a null image; mapping, when
    // given, receives a perspective (Grid) mapping only on success.
    QImage warpQuadrilateral(const QImage& source, const QPolygonF& quad,
                             doc::imaging::GeometryMapping* mapping = nullptr) const;
};
