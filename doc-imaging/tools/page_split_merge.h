#pragma once

#include "doc-imaging/geometry_mapping.h"

#include <QImage>
#include <QList>

namespace doc::imaging {

// Cuts a page in two: orientation Qt::Horizontal (1) cuts along the
// vertical line x = position (left piece first), any other value along
// y = position (top piece first). Empty on failure; mapping, when given, is
// the Split structure mapping of a success.
QList<QImage> splitPageImage(const QImage& image, int orientation, int position,
                             GeometryMapping* mapping = nullptr);

// Joins two pages on a white ARGB32 premultiplied canvas, side by side for
// Qt::Horizontal (first on the left), else stacked (first on top), each
// centred across the joint. Null on failure; mapping, when given, is the
// Merge structure mapping of a success.
QImage mergePageImages(const QImage& first, const QImage& second, int orientation,
                       GeometryMapping* mapping = nullptr);

} // namespace doc::imaging
