#pragma once

#include "doc-domain/records/annotation_layer.h"
#include "doc-imaging/geometry_mapping.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <optional>

namespace doc::app {

using doc::domain::AnnotationLayer;
using doc::imaging::GeometryMapping;

enum class AnnotationMappingErrorCode : int {
    None = 0,
    InvalidLayer = 1,
    InvalidMapping = 2,
    CanvasMismatch = 3,
    SingularMatrix = 4,
    UnmappableCoordinates = 5,
    InvalidPathStructure = 6,
    InvalidStructureMapping = 7,
    DuplicateAnnotationId = 8,
};

// The first failure of a mapping, with where it happened; -1 where the
// failure is not tied to a layer or an annotation.
struct AnnotationMappingError {
    AnnotationMappingErrorCode code = AnnotationMappingErrorCode::None;
    QString message;
    int layerIndex = -1;
    int annotationIndex = -1;

    bool ok() const { return code == AnnotationMappingErrorCode::None; }
};

struct AnnotationLayerMappingResult {
    std::optional<AnnotationLayer> layer;
    AnnotationMappingErrorCode code = AnnotationMappingErrorCode::None;
    QString message;
    int layerIndex = -1;
    int annotationIndex = -1;

    bool succeeded() const { return layer.has_value() && code == AnnotationMappingErrorCode::None; }
};

struct AnnotationLayerSplitResult {
    std::optional<QList<AnnotationLayer>> layers;
    AnnotationMappingErrorCode code = AnnotationMappingErrorCode::None;
    QString message;
    int layerIndex = -1;
    int annotationIndex = -1;

    bool succeeded() const { return layers.has_value() && code == AnnotationMappingErrorCode::None; }
};

// Carries a page's annotations through what an operation did to its pixels.
// Pure functions: inputs are validated whole before anything is mapped and
// a failure returns no layer at all.
AnnotationLayerMappingResult mapAnnotationLayer(const AnnotationLayer& layer, const GeometryMapping& mapping);
AnnotationLayerSplitResult splitAnnotationLayer(const AnnotationLayer& layer, const GeometryMapping& mapping);
AnnotationLayerMappingResult mergeAnnotationLayers(const QList<AnnotationLayer>& layers,
                                                   const GeometryMapping& mapping);

AnnotationMappingError validateAnnotationLayer(const AnnotationLayer& layer, int layerIndex);
// expectedStructureKind: 1 split, 2 merge.
AnnotationMappingError validateStructureMapping(const GeometryMapping& mapping, int expectedStructureKind);
bool mapAnnotationPoint(const GeometryMapping& mapping, QPointF in, QPointF& out);
// True when the projective line at infinity stays outside the rect.
bool isMappingDefinedOnRect(const QTransform& transform, const QRectF& rect);

} // namespace doc::app
