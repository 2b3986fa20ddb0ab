/*
 * Holds one annotation as a single flat record for all kinds, so a field that a kind does not use
 * simply keeps its default.
 */
#pragma once

#include "doc-domain/ids/annotation_id.h"
#include "doc-domain/records/image_asset_ref.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace doc::domain {

// One annotation drawn on a page, in the pixel space of its layer's canvas.
struct AnnotationObject {
    enum Kind : int {
        Freehand = 0,
        Rectangle = 1,
        Ellipse = 2,
        Triangle = 3,
        Star = 4,
        Arrow = 5,
        Sticker = 6,
        Text = 7,
        RasterEffect = 8,
    };

    AnnotationId id;
    // An int, not a Kind, so it can hold a value outside the enum until isValid rejects it.
    int kind = Freehand;
    QColor strokeColor = QColor(227, 66, 79, 255);
    double strokeWidth = 2.5;
    int penStyle = 1;
    int capStyle = 0x20;
    int joinStyle = 0x80;
    QPainterPath path;
    QPointF startPoint;
    QPointF endPoint;
    ImageAssetRef imageAsset;
    QRectF rect;
    QString text;
    QFont font;
    // A default QColor is invalid, so a Text annotation passes isValid only after a colour is set.
    QColor textColor;
    bool fillEnabled = false;
    QColor fillColor;
    int rasterEffect = 0;
    int rasterStrength = 0;

    bool isValid() const;

    friend bool operator==(const AnnotationObject& a, const AnnotationObject& b);
};

} // namespace doc::domain
