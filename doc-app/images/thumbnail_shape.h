#pragma once

#include "doc-domain/records/page_source.h"

#include <QSize>
#include <QString>
#include <Qt>

namespace doc::app {

// How a thumbnail is made and stored. The key names the variant in request
// keys and in the thumbnail file names, so any field that changes the
// pixels or the file format is part of it.
struct ThumbnailSpec {
    QSize size = QSize(320, 320);
    // false fits the image inside the box; true scales it to the box width.
    bool fitWidth = false;
    // 0 or more: the disk copy is JPEG of that quality; negative: PNG.
    int quality = 75;
    Qt::TransformationMode transformationMode = Qt::SmoothTransformation;

    QString key() const;
    // Invalid when nothing sensible can be made from the source size.
    QSize targetSize(const QSize& sourceSize) const;
};

// The key of a thumbnail drawn from a page's source instead of its image
// asset, for the pages not yet rendered at full resolution; it never equals
// an asset hash.
QString sourceThumbnailKey(const doc::domain::PageSource& source);

} // namespace doc::app
