/*
 * Rotates, flips, crops and resizes images, and reports how source points map to result points.
 * applyTransformTool picks the function by engine identifier; quick transforms chain
 * applyRotationStep and applyFlipStep over a working image and one accumulated transform, while
 * crop and resize build their transform in one go. The functions that take a mapping reset it on
 * entry and fill it just before returning an image, so a null image goes with a default mapping.
 */
#include "doc-imaging/tools/transform_tool.h"

#include "doc-imaging/tools/tool_parameters.h"

#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace doc::imaging {

namespace {

// Keeps a composed transform affine: the projective terms of every step are
// exactly 0, 0, 1, and rounding must not make them otherwise.
QTransform affinePart(const QTransform& t)
{
    return QTransform(t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
}

void resetMapping(GeometryMapping* mapping)
{
    if (mapping) {
        *mapping = GeometryMapping();
    }
}

QSizeF sizeOf(const QImage& image)
{
    return QSizeF(image.size());
}

// The fallback serves a missing key; a value that cannot be converted gives 0 instead.
int intParam(const QVariantMap& params, const char* key, int fallback)
{
    return params.value(QString::fromLatin1(key), fallback).toInt();
}

} // namespace

bool isTransformTool(const QString& engineId)
{
    return isQuickTransformTool(engineId) || engineId == QLatin1String("crop") || engineId == QLatin1String("resize");
}

bool isQuickTransformTool(const QString& engineId)
{
    return engineId == QLatin1String("rotate") || engineId == QLatin1String("rotate-custom")
        || engineId == QLatin1String("quick-transform") || engineId == QLatin1String("flip-h")
        || engineId == QLatin1String("flip-v");
}

QImage applyTransformTool(const QString& engineId, const QImage& source, const QVariantMap& params)
{
    if (source.isNull() || !isTransformTool(engineId)) {
        return {};
    }
    if (isQuickTransformTool(engineId)) {
        return applyQuickTransform(engineId, source, params, nullptr);
    }
    if (engineId == QLatin1String("crop")) {
        return applyCropTool(source, params, nullptr);
    }
    // isTransformTool has let through just the known identifiers, so resize is what remains.
    return applyResizeTool(source, params, nullptr);
}

bool applyRotationStep(QImage& image, QTransform& accumulated, double angle)
{
    QTransform rotation;
    rotation.rotate(angle, Qt::ZAxis);
    // transformed() shifts the rotated image back to start at (0, 0), and trueMatrix gives the
    // matrix with that shift. For 90 degrees on 200 × 100 the result is 100 × 200, and source
    // point (0, 0) lands on (100, 0). The size must be read before image is replaced.
    const QTransform step = QImage::trueMatrix(rotation, image.width(), image.height());
    QImage rotated = image.transformed(rotation, Qt::SmoothTransformation);
    if (rotated.isNull()) {
        return false;
    }
    // Qt applies the left operand first, so the new step goes on the right. Both outputs change
    // after the null check, so a failed step leaves them as they were.
    accumulated = affinePart(accumulated * step);
    image = std::move(rotated);
    return true;
}

bool applyFlipStep(QImage& image, QTransform& accumulated, Qt::Orientation orientation)
{
    const double w = image.width();
    const double h = image.height();
    QImage flipped;
    QTransform step;
    if (orientation == Qt::Horizontal) {
        flipped = image.mirrored(true, false);
        // The offset is w, not w - 1, because the transform maps pixel edges: with w = 100, column
        // 0 spans 0 to 1 and goes to 99 to 100.
        step = QTransform(-1.0, 0.0, 0.0, 1.0, w, 0.0);
    } else {
        flipped = image.mirrored(false, true);
        step = QTransform(1.0, 0.0, 0.0, -1.0, 0.0, h);
    }
    if (flipped.isNull()) {
        return false;
    }
    accumulated = affinePart(accumulated * step);
    image = std::move(flipped);
    return true;
}

QImage applyQuickTransform(const QString& engineId, const QImage& source, const QVariantMap& params,
                           GeometryMapping* mapping)
{
    resetMapping(mapping);
    if (source.isNull() || !isQuickTransformTool(engineId)) {
        return {};
    }
    QImage working = source;
    QTransform accumulated;
    bool ok = true;
    if (engineId == QLatin1String("quick-transform")) {
        const QStringList commands = params.value(QStringLiteral("commands")).toStringList();
        // Commands run in list order, each on the result of the one before. Other words are
        // skipped, and an empty list leaves image and transform unchanged.
        for (const QString& command : commands) {
            if (command == QLatin1String("left90")) {
                ok = applyRotationStep(working, accumulated, -90.0);
            } else if (command == QLatin1String("right90")) {
                ok = applyRotationStep(working, accumulated, 90.0);
            } else if (command == QLatin1String("rotate180")) {
                ok = applyRotationStep(working, accumulated, 180.0);
            } else if (command == QLatin1String("flip-h")) {
                ok = applyFlipStep(working, accumulated, Qt::Horizontal);
            } else if (command == QLatin1String("flip-v")) {
                ok = applyFlipStep(working, accumulated, Qt::Vertical);
            }
            // Stops at the first failing step, as the next command would overwrite ok.
            if (!ok) {
                return {};
            }
        }
    } else if (engineId == QLatin1String("rotate")) {
        // times counts quarter turns: 3 gives 270 degrees, and the default of 1 gives 90.
        ok = applyRotationStep(working, accumulated, intParam(params, "times", 1) * 90.0);
    } else if (engineId == QLatin1String("rotate-custom")) {
        ok = applyRotationStep(working, accumulated, params.value(QStringLiteral("angle"), 0.0).toDouble());
    } else if (engineId == QLatin1String("flip-h")) {
        ok = applyFlipStep(working, accumulated, Qt::Horizontal);
    } else {
        ok = applyFlipStep(working, accumulated, Qt::Vertical);
    }
    if (!ok) {
        return {};
    }
    // Built even when no mapping is wanted, so the returned image does not depend on whether the
    // caller passed a pointer.
    const GeometryMapping result = GeometryMapping::fromTransform(sizeOf(source), sizeOf(working), accumulated, QRectF());
    if (!result.isValid()) {
        return {};
    }
    if (mapping) {
        *mapping = result;
    }
    return working;
}

QImage applyCropTool(const QImage& source, const QVariantMap& params, GeometryMapping* mapping)
{
    resetMapping(mapping);
    if (source.isNull()) {
        return {};
    }
    // A usable selection wins over x, y, width and height. When it is missing or empty after
    // clipping, those keys are read instead, with defaults that cover the whole image.
    QRect rect = readPixelSelection(params, source.size());
    if (rect.isEmpty()) {
        // toLongLong keeps x + width from overflowing before the clip.
        const long long x = params.value(QStringLiteral("x"), 0).toInt();
        const long long y = params.value(QStringLiteral("y"), 0).toInt();
        const long long width = params.value(QStringLiteral("width"), source.width()).toInt();
        const long long height = params.value(QStringLiteral("height"), source.height()).toInt();
        // The rectangle is clipped, not rejected: x = 30 with the default width 200 on a 200-wide
        // image leaves 170 columns.
        rect = clippedPixelRect(x, y, width, height, source.size());
    }
    if (rect.isEmpty()) {
        return {};
    }
    QImage cropped = source.copy(rect);
    if (cropped.isNull()) {
        return {};
    }
    if (mapping) {
        *mapping = GeometryMapping::fromTransform(sizeOf(source), sizeOf(cropped),
                                                  QTransform::fromTranslate(-rect.x(), -rect.y()), QRectF(rect));
    }
    return cropped;
}

QImage applyResizeTool(const QImage& source, const QVariantMap& params, GeometryMapping* mapping)
{
    resetMapping(mapping);
    if (source.isNull()) {
        return {};
    }
    const int width = intParam(params, "width", source.width());
    const int height = intParam(params, "height", source.height());
    const QString mode = params.value(QStringLiteral("scaleMode"), QStringLiteral("fit")).toString();
    if (mode != QLatin1String("fit") && mode != QLatin1String("fill") && mode != QLatin1String("stretch")) {
        return {};
    }
    // The default 72 lies above the threshold of 45, so scaling is smooth unless a quality below
    // 45 is given.
    const int quality = intParam(params, "quality", 72);
    const Qt::TransformationMode transformation =
        quality >= 45 ? Qt::SmoothTransformation : Qt::FastTransformation;
    // Qt returns a null image for an empty size, so zero or negative sides are raised to 1.
    const QSize target(std::max(1, width), std::max(1, height));

    QImage scaled;
    if (mode == QLatin1String("stretch")) {
        scaled = source.scaled(target, Qt::IgnoreAspectRatio, transformation);
    } else if (mode == QLatin1String("fill")) {
        scaled = source.scaled(target, Qt::KeepAspectRatioByExpanding, transformation);
    } else {
        scaled = source.scaled(target, Qt::KeepAspectRatio, transformation);
    }
    if (scaled.isNull()) {
        return {};
    }
    // Taken from the size Qt produced, since scaled sides are whole pixels: 300 × 200 fitted into
    // 100 × 100 cannot be 66.67 high.
    const double sx = double(scaled.width()) / source.width();
    const double sy = double(scaled.height()) / source.height();

    QImage result;
    QTransform transform;
    if (mode == QLatin1String("stretch")) {
        result = scaled;
        transform = QTransform::fromScale(sx, sy);
    } else if (mode == QLatin1String("fill")) {
        // Cuts the middle out of an image that covers the target: 200 × 100 filling 100 × 100
        // stays 200 × 100, so cx is 50 and source x = 50 maps to 0.
        const int cx = (scaled.width() - target.width()) / 2;
        const int cy = (scaled.height() - target.height()) / 2;
        result = scaled.copy(cx, cy, target.width(), target.height());
        if (result.isNull()) {
            return {};
        }
        transform = QTransform(sx, 0.0, 0.0, sy, -cx, -cy);
    } else {
        // Centres the image between white bars: 200 × 100 fitted into 100 × 100 becomes 100 × 50,
        // so oy is 25 and y maps to 0.5y + 25.
        const int ox = (target.width() - scaled.width()) / 2;
        const int oy = (target.height() - scaled.height()) / 2;
        result = QImage(target, QImage::Format_ARGB32);
        // A failed allocation skips the painting and is caught by the null check below. The end of
        // this block also ends the painter before result is used.
        if (!result.isNull()) {
            result.fill(Qt::white);
            QPainter painter(&result);
            painter.drawImage(QPoint(ox, oy), scaled);
        }
        transform = QTransform(sx, 0.0, 0.0, sy, ox, oy);
    }
    if (result.isNull()) {
        return {};
    }
    const GeometryMapping built = GeometryMapping::fromTransform(sizeOf(source), sizeOf(result), transform, QRectF());
    if (!built.isValid()) {
        return {};
    }
    if (mapping) {
        *mapping = built;
    }
    return result;
}

} // namespace doc::imaging
