#pragma once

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

} // namespace doc::app
