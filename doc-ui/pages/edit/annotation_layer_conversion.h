#pragma once

#include "doc-domain/ids/annotation_id.h"
#include "doc-domain/records/annotation_layer.h"
#include "doc-ui/widgets/annotationitem.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPen>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

namespace doc::ui {

// Pixels of a new sticker or raster annotation that the workspace stores
// as an asset when it applies the edit.
struct PendingAnnotationPixels {
    doc::domain::AnnotationId id;
    QImage image;
};

struct CanvasAnnotationConversion {
    std::optional<doc::domain::AnnotationLayer> layer;
    QList<PendingAnnotationPixels> pending;
    int failedIndex = -1;
    QString error;

    bool succeeded() const { return layer.has_value() && error.isEmpty(); }
};

struct CanvasShapeConversion {
    std::optional<QList<AnnotationShape>> shapes;
    int failedIndex = -1;
    QString error;

    bool succeeded() const { return shapes.has_value() && error.isEmpty(); }
    void fail(int index, const QString& message)
    {
        shapes.reset();
        failedIndex = index;
        error = message;
    }
};

// The canvas shapes as the workspace layer of a page of `pageSize` pixels.
// All or nothing: a shape the layer cannot hold exactly fails the whole
// conversion with its index.
CanvasAnnotationConversion annotationLayerFromCanvasShapes(const QList<AnnotationShape>& shapes,
                                                           const QSize& pageSize);
// The workspace layer as canvas shapes; image annotations take their
// decoded pixels from `pixels`.
CanvasShapeConversion canvasShapesFromAnnotationLayer(const doc::domain::AnnotationLayer& layer,
                                                      const QSize& pageSize,
                                                      const QHash<doc::domain::AnnotationId, QImage>& pixels);

// The canvas pen of a stored stroke: colour, width, pen, cap and join
// style as given, never cosmetic.
QPen makeAnnotationPen(const QColor& colour, double width, int penStyle, int capStyle, int joinStyle);
QPen makeAnnotationPen(const doc::domain::AnnotationObject& object);

} // namespace doc::ui
