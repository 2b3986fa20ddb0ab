#pragma once

#include "doc-domain/records/image_asset_ref.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QTransform>

namespace doc::imaging {

enum class GeometryKind : int {
    Identity = 0,
    Transform = 1,
    Grid = 2,
    Structure = 3,
};

enum class GeometryStructureMode : int {
    None = 0,
    Split = 1,
    Merge = 2,
};

// One region of a split or merge: sourceRect of image sourceIndex lands,
// unscaled, at resultOffset in a result of resultSize.
struct GeometryPiece {
    int sourceIndex = 0;
    QSizeF sourceSize;
    QRectF sourceRect;
    QPointF resultOffset;
    QSizeF resultSize;
};

// How one image operation moved pixels from its source canvas to its result.
struct GeometryMapping {
    GeometryKind kind = GeometryKind::Identity;
    QSizeF sourceSize{-1.0, -1.0};
    QSizeF resultSize{-1.0, -1.0};
    QTransform transform;
    QSize gridSize;
    QList<QPointF> gridPoints;
    QRectF sourceRect;
    GeometryStructureMode structureMode = GeometryStructureMode::None;
    QList<GeometryPiece> pieces;

    static GeometryMapping identity(const QSizeF& size);
    static GeometryMapping fromTransform(const QSizeF& sourceSize, const QSizeF& resultSize,
                                         const QTransform& transform, const QRectF& sourceRect);
    static GeometryMapping fromPerspective(const QSizeF& sourceSize, const QSizeF& resultSize,
                                           const QTransform& transform, const QRectF& sourceRect);
    static GeometryMapping fromGrid(const QSizeF& sourceSize, const QSizeF& resultSize, const QSize& gridSize,
                                    QList<QPointF> gridPoints, const QRectF& sourceRect);
    static GeometryMapping split(const QSizeF& sourceSize, const QList<QRectF>& rects);
    static GeometryMapping merge(const QList<QSizeF>& sourceSizes, const QList<QPointF>& resultOffsets,
                                 const QSizeF& resultSize);

    bool isValid() const;
    bool isValidGrid() const;
};

// A stored page image with the mapping that produced it; the leading pair of
// the records that carry an edited page.
struct MappedImageAsset {
    doc::domain::ImageAssetRef asset;
    GeometryMapping mapping;
};

bool isValidMappedImageAsset(const MappedImageAsset& mapped);

bool isTransformDefinedOnRect(const QTransform& transform, const QRectF& rect);
bool fuzzyEqualSizes(const QSizeF& a, const QSizeF& b);
bool containsRectFuzzy(const QRectF& outer, const QRectF& inner);

} // namespace doc::imaging
