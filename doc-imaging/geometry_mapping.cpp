/*
 * Builds geometry mappings and decides whether one is consistent. The static builders only fill in
 * fields and reject nothing, so a mapping made from bad input exists but fails isValid(). That
 * check takes one of two paths by kind: planar mappings are judged by their matrix or their grid,
 * structure mappings by their list of pieces. Each path also demands that the fields belonging to
 * the other stay at their empty defaults. The fuzzy comparisons at the end are shared by both
 * paths and absorb rounding in double arithmetic.
 */
#include "doc-imaging/geometry_mapping.h"

#include "doc-domain/records/value_rules.h"

#include <QSet>

#include <cmath>

namespace doc::imaging {

namespace {

// Used as an absolute slack for coordinates, cross products and the perspective divisor, but
// scaled by magnitude in fuzzyEqualSizes.
constexpr double kEpsilon = 1e-10;

// The default size of -1 x -1 counts as not set, and so do zero, NaN and infinite sizes.
bool isSet(const QSizeF& size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0.0
        && size.height() > 0.0;
}

// A NaN side compares false and so counts as no area, but an infinite side passes, which is why
// callers pair this with rectIsFinite.
bool hasPositiveArea(const QRectF& rect)
{
    return rect.width() > 0.0 && rect.height() > 0.0;
}

bool rectIsFinite(const QRectF& rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
        && std::isfinite(rect.height());
}

bool pointIsFinite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool transformIsFinite(const QTransform& t)
{
    const double values[] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    for (double v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

bool gridSizeEmpty(const QSize& size)
{
    return size.width() < 1 || size.height() < 1;
}

// Zero would come out as -1, so isValidGrid drops near-zero values before asking for a sign.
int signOf(double v)
{
    return v > 0.0 ? 1 : -1;
}

bool isValidPlanar(const GeometryMapping& m)
{
    if (m.structureMode != GeometryStructureMode::None || !m.pieces.isEmpty()) {
        return false;
    }
    if (!isSet(m.sourceSize) || !isSet(m.resultSize) || !transformIsFinite(m.transform)) {
        return false;
    }
    // A half-filled grid, with a size but no points or the reverse, does not count as absent; it
    // goes on to isValidGrid and fails there.
    const bool noGrid = gridSizeEmpty(m.gridSize) && m.gridPoints.isEmpty();
    switch (m.kind) {
    case GeometryKind::Identity:
        return fuzzyEqualSizes(m.sourceSize, m.resultSize) && m.transform.type() == QTransform::TxNone
            && !hasPositiveArea(m.sourceRect) && noGrid;
    case GeometryKind::Transform:
        // QTransform's types rise from none to projective, so this admits everything up to shear.
        // A projective matrix has to come as kind Grid, the way fromPerspective labels it.
        if (!noGrid || m.transform.type() >= QTransform::TxProject) {
            return false;
        }
        break;
    case GeometryKind::Grid:
        break;
    default:
        return false;
    }

    // The matrix only has to behave on the part of the source it is used for: sourceRect if it has
    // an area, otherwise the whole source.
    QRectF region(QPointF(0.0, 0.0), m.sourceSize);
    if (hasPositiveArea(m.sourceRect)) {
        if (!rectIsFinite(m.sourceRect) || !containsRectFuzzy(region, m.sourceRect)) {
            return false;
        }
        region = m.sourceRect.normalized();
    }
    // For kind Grid, no grid means a perspective mapping, judged by its matrix just like kind
    // Transform.
    if (noGrid) {
        return m.transform.isInvertible() && isTransformDefinedOnRect(m.transform, region);
    }
    return m.kind == GeometryKind::Grid && m.isValidGrid();
}

// A split has a result per piece, so the mapping's own resultSize must stay unset; a set one is
// refused.
bool isValidSplit(const GeometryMapping& m)
{
    if (!isSet(m.sourceSize) || isSet(m.resultSize)) {
        return false;
    }
    const QRectF sourceRegion(QPointF(0.0, 0.0), m.sourceSize);
    // Pieces land unscaled, so the source rectangle's own size, placed at resultOffset, must fit
    // the piece's result. A 100 x 50 rectangle at offset (10, 0) needs a result at least 110 wide.
    for (const GeometryPiece& piece : m.pieces) {
        if (piece.sourceIndex != 0 || !fuzzyEqualSizes(piece.sourceSize, m.sourceSize)
            || !rectIsFinite(piece.sourceRect) || !hasPositiveArea(piece.sourceRect)
            || !containsRectFuzzy(sourceRegion, piece.sourceRect) || !isSet(piece.resultSize)
            || !pointIsFinite(piece.resultOffset)
            || !containsRectFuzzy(QRectF(QPointF(0.0, 0.0), piece.resultSize),
                                  QRectF(piece.resultOffset, piece.sourceRect.size()))) {
            return false;
        }
    }
    return true;
}

// The mirror image of a split: many sources and one result, so sourceSize must stay unset and each
// piece must repeat the shared resultSize.
bool isValidMerge(const GeometryMapping& m)
{
    if (isSet(m.sourceSize) || !isSet(m.resultSize)) {
        return false;
    }
    const QRectF resultRegion(QPointF(0.0, 0.0), m.resultSize);
    QSet<int> seen;
    for (const GeometryPiece& piece : m.pieces) {
        if (piece.sourceIndex < 0 || seen.contains(piece.sourceIndex) || !isSet(piece.sourceSize)
            || !rectIsFinite(piece.sourceRect) || !hasPositiveArea(piece.sourceRect)
            || !containsRectFuzzy(QRectF(QPointF(0.0, 0.0), piece.sourceSize), piece.sourceRect)
            || !fuzzyEqualSizes(piece.resultSize, m.resultSize) || !pointIsFinite(piece.resultOffset)) {
            return false;
        }
        seen.insert(piece.sourceIndex);
        if (!containsRectFuzzy(resultRegion, QRectF(piece.resultOffset, piece.sourceRect.size()))) {
            return false;
        }
    }
    // The indexes are already known to be distinct and not negative, so finding 0 to n - 1 among n
    // pieces proves that no source is skipped. Two pieces with indexes 0 and 2 fail at i = 1. The
    // order of the pieces does not matter.
    for (int i = 0; i < m.pieces.size(); ++i) {
        if (!seen.contains(i)) {
            return false;
        }
    }
    return true;
}

bool isValidStructure(const GeometryMapping& m)
{
    // A structure mapping describes itself by its pieces alone, so a leftover matrix, grid or
    // source rectangle makes it invalid, as does an empty piece list.
    if (m.transform.type() != QTransform::TxNone || !gridSizeEmpty(m.gridSize) || !m.gridPoints.isEmpty()
        || hasPositiveArea(m.sourceRect) || m.pieces.isEmpty()) {
        return false;
    }
    switch (m.structureMode) {
    case GeometryStructureMode::Split:
        return isValidSplit(m);
    case GeometryStructureMode::Merge:
        return isValidMerge(m);
    default:
        return false;
    }
}

} // namespace

GeometryMapping GeometryMapping::identity(const QSizeF& size)
{
    GeometryMapping m;
    m.kind = GeometryKind::Identity;
    m.sourceSize = size;
    m.resultSize = size;
    return m;
}

GeometryMapping GeometryMapping::fromTransform(const QSizeF& sourceSize, const QSizeF& resultSize,
                                               const QTransform& transform, const QRectF& sourceRect)
{
    GeometryMapping m;
    m.kind = GeometryKind::Transform;
    m.sourceSize = sourceSize;
    m.resultSize = resultSize;
    m.transform = transform;
    m.sourceRect = sourceRect;
    return m;
}

// Stored as kind Grid with an empty grid, because kind Transform refuses projective matrices.
GeometryMapping GeometryMapping::fromPerspective(const QSizeF& sourceSize, const QSizeF& resultSize,
                                                 const QTransform& transform, const QRectF& sourceRect)
{
    GeometryMapping m = fromTransform(sourceSize, resultSize, transform, sourceRect);
    m.kind = GeometryKind::Grid;
    return m;
}

GeometryMapping GeometryMapping::fromGrid(const QSizeF& sourceSize, const QSizeF& resultSize, const QSize& gridSize,
                                          QList<QPointF> gridPoints, const QRectF& sourceRect)
{
    GeometryMapping m;
    m.kind = GeometryKind::Grid;
    m.sourceSize = sourceSize;
    m.resultSize = resultSize;
    m.gridSize = gridSize;
    m.gridPoints = std::move(gridPoints);
    m.sourceRect = sourceRect;
    return m;
}

GeometryMapping GeometryMapping::split(const QSizeF& sourceSize, const QList<QRectF>& rects)
{
    GeometryMapping m;
    m.kind = GeometryKind::Structure;
    m.structureMode = GeometryStructureMode::Split;
    m.sourceSize = sourceSize;
    m.pieces.reserve(rects.size());
    for (const QRectF& rect : rects) {
        // A rectangle with negative sides is turned round first: x 10 with width -4 becomes x 6
        // with width 4. Without this the piece would fail the positive area check.
        const QRectF normalized = rect.normalized();
        m.pieces.append(GeometryPiece{0, sourceSize, normalized, QPointF(0.0, 0.0), normalized.size()});
    }
    return m;
}

GeometryMapping GeometryMapping::merge(const QList<QSizeF>& sourceSizes, const QList<QPointF>& resultOffsets,
                                       const QSizeF& resultSize)
{
    GeometryMapping m;
    m.kind = GeometryKind::Structure;
    m.structureMode = GeometryStructureMode::Merge;
    m.resultSize = resultSize;
    // Lists of different lengths leave the mapping without pieces, so the mismatch shows up as
    // isValid() being false.
    if (sourceSizes.size() == resultOffsets.size()) {
        m.pieces.reserve(sourceSizes.size());
        for (int i = 0; i < sourceSizes.size(); ++i) {
            m.pieces.append(GeometryPiece{i, sourceSizes[i], QRectF(QPointF(0.0, 0.0), sourceSizes[i]),
                                          resultOffsets[i], resultSize});
        }
    }
    return m;
}

bool GeometryMapping::isValid() const
{
    if (kind == GeometryKind::Structure) {
        return isValidStructure(*this);
    }
    return isValidPlanar(*this);
}

// Relies on isValidPlanar having checked sourceSize, which bounds the points below.
bool GeometryMapping::isValidGrid() const
{
    const int columns = gridSize.width();
    const int rows = gridSize.height();
    // These count nodes, not cells: 2 to 257 nodes make 1 to 256 cells along a side.
    if (columns < 2 || columns > 257 || rows < 2 || rows > 257) {
        return false;
    }
    if (gridPoints.size() != qsizetype(columns) * rows || transform.type() != QTransform::TxNone) {
        return false;
    }
    // Nodes are positions in the source, held to the whole source canvas even when sourceRect is
    // narrower.
    const double maxX = sourceSize.width() + kEpsilon;
    const double maxY = sourceSize.height() + kEpsilon;
    for (const QPointF& p : gridPoints) {
        if (!pointIsFinite(p) || p.x() < -kEpsilon || p.y() < -kEpsilon || p.x() > maxX || p.y() > maxY) {
            return false;
        }
    }
    // Nodes are stored row by row.
    const auto node = [&](int c, int r) { return gridPoints[qsizetype(r) * columns + c]; };
    const auto cross = [](const QPointF& u, const QPointF& v) { return u.x() * v.y() - u.y() * v.x(); };
    int carried = 0;
    for (int r = 1; r < rows; ++r) {
        for (int c = 1; c < columns; ++c) {
            const QPointF p00 = node(c - 1, r - 1);
            const QPointF p01 = node(c, r - 1);
            const QPointF p11 = node(c, r);
            const QPointF p10 = node(c - 1, r);
            // Each cell is cut along its p00 to p11 diagonal, and the two cross products give the
            // triangles' doubled signed areas. With p01, p11 and p10 at (10, 0), (10, 10) and (0,
            // 10) from p00, both are 100. Moving p11 to (-5, 10) gives 100 and -50: the cell has
            // folded over and is refused.
            const double a = cross(p01 - p00, p11 - p00);
            const double b = cross(p11 - p00, p10 - p00);
            if (!std::isfinite(a) || !std::isfinite(b) || std::abs(a) <= kEpsilon || std::abs(b) <= kEpsilon) {
                return false;
            }
            // The sign is carried from cell to cell, so the whole grid must wind one way. A grid
            // mirrored throughout passes; one that flips midway does not.
            if ((carried != 0 && signOf(a) != carried) || signOf(b) != signOf(a)) {
                return false;
            }
            carried = signOf(b);
        }
    }
    return true;
}

bool isValidMappedImageAsset(const MappedImageAsset& mapped)
{
    return doc::domain::isNonBlank(mapped.asset.hash) && mapped.mapping.isValid();
}

// Tells whether the perspective divisor w keeps clear of zero over the whole rectangle. As w is
// linear in x and y, its extremes lie at the corners, so four corners of one sign settle it. With
// m13 = -0.01, m23 = 0 and m33 = 1, a width of 50 gives w from 1 to 0.5 and passes; a width of 150
// reaches -0.5 and fails.
bool isTransformDefinedOnRect(const QTransform& transform, const QRectF& rect)
{
    const QRectF r = rect.normalized();
    const QPointF corners[] = {r.topLeft(), QPointF(r.x() + r.width(), r.y()),
                               QPointF(r.x() + r.width(), r.y() + r.height()), QPointF(r.x(), r.y() + r.height())};
    int positive = 0;
    int negative = 0;
    for (const QPointF& p : corners) {
        const double w = transform.m13() * p.x() + transform.m23() * p.y() + transform.m33();
        if (!std::isfinite(w) || std::abs(w) <= kEpsilon) {
            return false;
        }
        if (w > kEpsilon) {
            ++positive;
        } else if (w < -kEpsilon) {
            ++negative;
        }
    }
    // All negative is as good as all positive, since dividing by w cancels a common sign.
    return positive == 4 || negative == 4;
}

bool fuzzyEqualSizes(const QSizeF& a, const QSizeF& b)
{
    const auto close = [](double x, double y) {
        // The slack is absolute up to 1 and relative above it: about 4e-7 for a side of 4000. NaN
        // never equals anything here.
        return std::abs(x - y) <= kEpsilon * std::max({1.0, std::abs(x), std::abs(y)});
    };
    return close(a.width(), b.width()) && close(a.height(), b.height());
}

// Edges that touch count as inside. Unlike the size comparison, the slack here does not grow with
// the coordinates.
bool containsRectFuzzy(const QRectF& outer, const QRectF& inner)
{
    const QRectF o = outer.normalized();
    const QRectF i = inner.normalized();
    return i.left() >= o.left() - kEpsilon && i.left() + i.width() <= o.left() + o.width() + kEpsilon
        && i.top() >= o.top() - kEpsilon && i.top() + i.height() <= o.top() + o.height() + kEpsilon;
}

} // namespace doc::imaging
