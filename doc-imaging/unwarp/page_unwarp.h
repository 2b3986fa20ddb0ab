#pragma once

#include "doc-imaging/geometry_mapping.h"
#include "doc-imaging/unwarp/document_unwarp_boundary.h"

#include <QImage>
#include <QString>

#include <opencv2/core.hpp>

namespace doc::imaging {

// Flattens a curved page by its four-edge boundary and straightens its text
// lines where the page gives enough evidence. Returns an RGB888 page of the
// boundary's outputSize, or a null image; mapping (grid kind) tells where
// every result pixel came from. errorMessage and mapping may be null.
QImage unwarpPageWithBoundary(const QImage& source, const DocumentUnwarpBoundary& boundary, QString* errorMessage,
                              GeometryMapping* mapping);

// The flattening by the boundary alone; null for a null source or a
// boundary that does not fit it.
QImage flattenPageWithBoundary(const QImage& source, const DocumentUnwarpBoundary& boundary);

// Remaps an RGB888 source through a CV_32FC2 sampling map (source positions
// per result pixel; outside the source is white). With mapping given, the
// map is recorded as a grid mapping of at most 65 x 65 nodes, and a map
// that would not give a valid mapping yields a null image.
QImage remapWithSourceMap(const QImage& source, const cv::Mat& map, GeometryMapping* mapping);

namespace detail {

// The body of unwarpPageWithBoundary once its boundary passed.
QImage unwarpWithTextLines(const QImage& source, const DocumentUnwarpBoundary& boundary, QString* errorMessage,
                           GeometryMapping* mapping);

} // namespace detail

} // namespace doc::imaging
