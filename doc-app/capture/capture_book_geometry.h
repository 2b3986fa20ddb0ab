#pragma once

#include "doc-imaging/book/book_geometry.h"
#include "doc-imaging/vision/page_instance_types.h"
#include "doc-imaging/vision/page_region.h"

#include <QImage>
#include <QPolygonF>
#include <QSize>

// A plausible two-page layout of an image, offered for manual correction
// when book detection fails; refined with the one page the segmentation
// found, when it found exactly one.
doc::imaging::BookGeometry makeFallbackBookGeometry(const QSize& imageSize,
                                                    const doc::vision::PageInstanceResult& segmentation);
// The region's four edges as one clockwise outline: top, right, bottom
// reversed, left reversed.
QPolygonF unwarpBoundaryOutline(const doc::imaging::PageRegion& region);
// The part of the image inside the polygon on white; null below 64 by 64.
QImage cutOutPolygon(const QImage& source, const QPolygonF& polygon);
