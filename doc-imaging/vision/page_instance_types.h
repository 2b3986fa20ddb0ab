#pragma once

#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>

namespace doc::vision {

enum class PageInstanceStatus : int {
    Ok = 0,
    NoPage = 1,
    ModelMissing = 4,
    ModelInvalid = 5,
    Failed = 6,
    Cancelled = 7,
};

// One paper page found in an image, in source-image pixels.
struct PageInstance {
    QImage mask;        // Format_Grayscale8 at the source size; 255 inside the page
    QPolygonF contour;  // simplified outer outline
    QRectF box;         // detection box, clamped to the image
    float score = 0.0f;
};

struct PageInstanceResult {
    PageInstanceStatus status = PageInstanceStatus::ModelMissing;
    QList<PageInstance> pages;  // left to right
    QString modelId;
    QString modelVersion;
    QString message;            // user-facing; empty on success, NoPage and Cancelled
    qint64 elapsedMs = 0;
};

} // namespace doc::vision
