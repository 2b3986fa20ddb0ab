/*
 * Edits, extracts or pixelates a rectangular part of an image and returns the outcome as a new
 * image. The painting operations share one helper that clips the selection, makes an ARGB32 copy
 * and lets a callback draw on it, while extraction and outside filling do their own clipping. The
 * object holds no state of its own, so calls do not depend on one another.
 */
#include "doc-imaging/tools/selection_ops.h"

#include <QPainter>

#include <algorithm>

namespace {

// The ARGB32 copy of the source with paint(painter, clipped selection,
// copy) applied; an unchanged copy when the selection misses the image.
template <typename Paint>
QImage paintedCopy(const QImage& source, const QRect& selection, Paint paint)
{
    if (source.isNull()) {
        return {};
    }
    const QRect region = selection.intersected(source.rect());
    // This copy keeps the source's pixel format, whereas a painted result is ARGB32; callers must
    // not rely on one fixed format.
    if (region.isEmpty()) {
        return source.copy();
    }
    QImage result = source.convertToFormat(QImage::Format_ARGB32);
    if (result.isNull()) {
        return {};
    }
    QPainter painter(&result);
    paint(painter, region, result);
    return result;
}

QImage paintedOver(const QImage& source, const QRect& selection, const QColor& color,
                   QPainter::CompositionMode mode)
{
    return paintedCopy(source, selection, [&](QPainter& painter, const QRect& region, const QImage&) {
        // The mode must be set before the fill. Half-transparent black on white turns mid grey
        // with SourceOver, but stays half-transparent black with Source.
        painter.setCompositionMode(mode);
        painter.fillRect(region, color);
    });
}

} // namespace

SelectionOps::SelectionOps(QObject* parent)
    : QObject(parent)
{
}

QImage SelectionOps::clearSelection(const QImage& source, const QRect& selection, const QColor& fill) const
{
    return paintedOver(source, selection, fill, QPainter::CompositionMode_Source);
}

QImage SelectionOps::maskSelection(const QImage& source, const QRect& selection, const QColor& color) const
{
    return paintedOver(source, selection, color, QPainter::CompositionMode_SourceOver);
}

QImage SelectionOps::copySelection(const QImage& source, const QRect& selection) const
{
    if (source.isNull()) {
        return {};
    }
    const QRect region = selection.intersected(source.rect());
    // QImage::copy takes a null rectangle to mean the whole image, so without this check a
    // selection beside the page would return the full page.
    if (region.isEmpty()) {
        return {};
    }
    return source.copy(region);
}

QImage SelectionOps::fillOutsideSelection(const QImage& source, const QRect& selection, const QColor& fill) const
{
    if (source.isNull()) {
        return {};
    }
    const QRect region = selection.intersected(source.rect());
    if (region.isEmpty()) {
        return source.copy();
    }
    QImage result(source.size(), QImage::Format_ARGB32);
    if (result.isNull()) {
        return {};
    }
    result.fill(fill);
    QPainter painter(&result);
    // Source mode lets transparent pixels of the selection replace the fill; with the default mode
    // the fill colour would show through them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(region.topLeft(), source.copy(region));
    return result;
}

QImage SelectionOps::cutOutsideSelection(const QImage& source, const QRect& selection) const
{
    return copySelection(source, selection);
}

QImage SelectionOps::mosaicSelection(const QImage& source, const QRect& selection, int blockSize) const
{
    // Sizes below 3, zero and negative ones included, become 2, so the divisions below cannot hit
    // zero.
    const int block = blockSize >= 3 ? blockSize : 2;
    return paintedCopy(source, selection, [block](QPainter& painter, const QRect& region, const QImage& result) {
        // The block count is rounded down and the blocks stretch to fit: a 100 × 30 region at
        // block 12 gives 8 × 2 blocks of about 12.5 × 15 pixels. The lower bound of 1 keeps a
        // region smaller than one block from scaling to nothing.
        const QSize small(std::max(1, region.width() / block), std::max(1, region.height() / block));
        // Nearest-neighbour both ways: each block takes the colour of one
        // picked pixel, nothing is averaged.
        const QImage reduced = result.copy(region).scaled(small, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QImage blocks = reduced.scaled(region.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(region.topLeft(), blocks);
    });
}
