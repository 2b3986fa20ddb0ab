#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace doc::domain {

// One recognised line of a page, in page pixel coordinates.
struct TextLine {
    QString text;
    QRectF box;
    QList<QPointF> polygon;
    float confidence = 0.0F;

    friend bool operator==(const TextLine&, const TextLine&) = default;
};

} // namespace doc::domain
