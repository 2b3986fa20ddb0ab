/*
 * Connects the viewer to its AnnotationItem, which holds the shapes drawn over the image, and
 * passes that item's signals on. Style changes share one path: a copy of the selected shape is
 * edited, written back with replaceShape, and its new style is announced through
 * annotationStyleEdited. Mosaic and blur patches are pictures rendered from the page, so they are
 * rendered again when their strength or geometry changes. An annotation tool and a selection
 * action exclude each other, and choosing one ends the other. Without an annotation item the
 * queries return empty results and the edits return false.
 */
#include "doc-ui/widgets/imageviewer.h"

#include <QGraphicsPixmapItem>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// A raster patch with another rasterEffect has no strength to change, and renderRasterPatch
// refuses it.
bool isEffectPatch(const AnnotationShape& shape)
{
    return shape.kind == AnnotationShape::KindRasterPatch
        && (shape.rasterEffect == AnnotationShape::KindMosaicArea
            || shape.rasterEffect == AnnotationShape::KindBlurArea);
}

// Mosaic: average into k-pixel blocks by shrinking, then blow the blocks up
// without smoothing. Blur: halve n times with smoothing and scale back.
QImage renderEffect(const QImage& crop, int effect, int strength)
{
    if (effect == AnnotationShape::KindMosaicArea) {
        // At least 2, so a strength of 0 cannot divide by zero. A 100 by 40 crop with strength 12
        // shrinks to 8 by 3 and is then stretched back to 100 by 40.
        const int k = std::max(2, strength);
        const QImage small = crop.scaled(std::max(1, crop.width() / k), std::max(1, crop.height() / k),
                                         Qt::IgnoreAspectRatio, Qt::FastTransformation);
        return small.scaled(crop.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    // With strength 3 a 200 by 80 crop goes through 100 by 40 and 50 by 20 to 25 by 10 before it
    // is scaled back. The floor of 1 pixel per side keeps a narrow crop from shrinking to an empty
    // image.
    const int passes = std::min(8, std::max(1, strength));
    QImage image = crop;
    for (int i = 0; i < passes; ++i) {
        image = image.scaled(std::max(1, image.width() / 2), std::max(1, image.height() / 2), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }
    return image.scaled(crop.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

void ImageViewer::ensureAnnotationItem()
{
    if (!m_imageItem) {
        return;
    }
    m_annotationItem = new AnnotationItem(m_imageItem);
    // setAnnotationTool may have run before the item existed and kept the tool only in
    // m_annotationTool, so it is handed over here.
    m_annotationItem->setTool(m_annotationTool);
    connect(m_annotationItem, &AnnotationItem::shapesChanged, this, &ImageViewer::annotationsChanged);
    connect(m_annotationItem, &AnnotationItem::shapesChanged, this, &ImageViewer::annotationSelectionChanged);
    connect(m_annotationItem, &AnnotationItem::selectedShapeChanged, this,
            [this](int) { emit annotationSelectionChanged(); });
    connect(m_annotationItem, &AnnotationItem::shapeGeometryChanged, this, &ImageViewer::onAnnotationGeometryChanged);
    connect(m_annotationItem, &AnnotationItem::rasterRectRequested, this, &ImageViewer::onRasterRectRequested);
    connect(m_annotationItem, &AnnotationItem::textEditRequested, this, &ImageViewer::onTextEditRequested);
}

void ImageViewer::setAnnotationTool(int tool)
{
    // Only a real tool ends a pending selection action. setSelectionActionMode calls this method
    // with KindNone after storing its new mode, which would be lost if KindNone reset it too. The
    // action dropped here sends no selectionActionCancelled.
    if (tool != AnnotationShape::KindNone && m_actionMode != SelectionActionNone) {
        m_actionMode = SelectionActionNone;
        if (m_selectionMode) {
            setSelectionMode(false);
        }
    }
    m_annotationTool = tool;
    if (m_annotationItem) {
        m_annotationItem->setTool(tool);
    }
    if (tool != AnnotationShape::KindNone) {
        if (m_selectionMode) {
            setSelectionMode(false);
        }
        // Set after setSelectionMode(false), which puts the arrow cursor back.
        setViewportCursor(Qt::CrossCursor);
    } else {
        setViewportCursor(Qt::ArrowCursor);
    }
    emit annotationSelectionChanged();
}

// Disabling discards an open text edit and drops the tool and the selection without a signal,
// since both the viewer and the item are blocked. Enabling does not bring the tool back: it stays
// KindNone until setAnnotationTool is called.
void ImageViewer::setAnnotationsEnabled(bool enabled)
{
    if (enabled) {
        if (m_annotationItem) {
            m_annotationItem->setEnabled(true);
        }
        return;
    }
    finishInlineTextEdit(false);
    const QSignalBlocker viewerBlock(this);
    m_annotationTool = AnnotationShape::KindNone;
    if (m_annotationItem) {
        const QSignalBlocker itemBlock(m_annotationItem);
        m_annotationItem->setTool(AnnotationShape::KindNone);
        m_annotationItem->setSelectedShape(-1);
        m_annotationItem->setEnabled(false);
    }
    setViewportCursor(Qt::ArrowCursor);
}

QList<AnnotationShape> ImageViewer::annotationShapes() const
{
    return m_annotationItem ? m_annotationItem->shapes() : QList<AnnotationShape>();
}

void ImageViewer::setAnnotationShapes(const QList<AnnotationShape>& shapes, bool notify)
{
    if (m_annotationItem) {
        m_annotationItem->setShapes(shapes, notify);
    }
}

bool ImageViewer::hasAnnotations() const
{
    return m_annotationItem && !m_annotationItem->shapes().isEmpty();
}

bool ImageViewer::hasSelectedAnnotation() const
{
    return m_annotationItem && m_annotationItem->hasSelectedShape();
}

AnnotationShape ImageViewer::selectedAnnotation() const
{
    if (!hasSelectedAnnotation()) {
        return {};
    }
    return m_annotationItem->shapeAt(m_annotationItem->selectedIndex());
}

// Runs the edit on a copy of the selected shape. An edit that returns false, for instance for a
// kind without that property, leaves the stored shape as it was and sends no style signal.
template <typename Edit> bool ImageViewer::editSelectedAnnotation(Edit edit)
{
    if (!hasSelectedAnnotation()) {
        return false;
    }
    const int index = m_annotationItem->selectedIndex();
    AnnotationShape shape = m_annotationItem->shapeAt(index);
    if (!edit(shape)) {
        return false;
    }
    m_annotationItem->replaceShape(index, shape, true);
    // Comes after replaceShape because it reads the style back from the item, not from this copy.
    emitSelectedAnnotationStyle();
    return true;
}

bool ImageViewer::setSelectedAnnotationStrokeColor(const QColor& color)
{
    if (!color.isValid()) {
        return false;
    }
    return editSelectedAnnotation([&](AnnotationShape& s) {
        // The test relies on the order of the kind constants: kinds drawn with the pen have to
        // stay between KindFreehand and KindArrow.
        if (s.kind >= AnnotationShape::KindFreehand && s.kind <= AnnotationShape::KindArrow) {
            s.pen.setColor(color);
            return true;
        }
        if (s.kind == AnnotationShape::KindText) {
            s.textColor = color;
            return true;
        }
        return false;
    });
}

// The number is a pen width, a font pixel size or an effect strength, depending on the selected
// kind. A blur strength of 12 is stored as 12, although renderEffect runs 8 passes and the
// reported style says 8.
bool ImageViewer::setSelectedAnnotationMetric(int value)
{
    return editSelectedAnnotation([&](AnnotationShape& s) {
        if (s.kind >= AnnotationShape::KindFreehand && s.kind <= AnnotationShape::KindArrow) {
            s.pen.setWidthF(value);
            return true;
        }
        if (s.kind == AnnotationShape::KindText) {
            s.font.setPixelSize(value);
            return true;
        }
        if (isEffectPatch(s)) {
            return renderRasterPatch(s, value);
        }
        return false;
    });
}

bool ImageViewer::setSelectedAnnotationFontFamily(const QString& family)
{
    const QString trimmed = family.trimmed();
    if (trimmed.isEmpty()) {
        return false;
    }
    return editSelectedAnnotation([&](AnnotationShape& s) {
        if (s.kind != AnnotationShape::KindText) {
            return false;
        }
        s.font.setFamily(trimmed);
        return true;
    });
}

bool ImageViewer::setSelectedAnnotationBold(bool bold)
{
    return editSelectedAnnotation([&](AnnotationShape& s) {
        if (s.kind != AnnotationShape::KindText) {
            return false;
        }
        s.font.setWeight(bold ? QFont::Bold : QFont::Normal);
        return true;
    });
}

bool ImageViewer::setSelectedAnnotationFillEnabled(bool enabled)
{
    return editSelectedAnnotation([&](AnnotationShape& s) {
        if (s.kind < AnnotationShape::KindRect || s.kind > AnnotationShape::KindStar) {
            return false;
        }
        s.fillEnabled = enabled;
        return true;
    });
}

bool ImageViewer::setSelectedAnnotationFillColor(const QColor& color)
{
    if (!color.isValid()) {
        return false;
    }
    return editSelectedAnnotation([&](AnnotationShape& s) {
        if (s.kind < AnnotationShape::KindRect || s.kind > AnnotationShape::KindStar) {
            return false;
        }
        s.fillColor = color;
        // Choosing a colour also turns the fill on, so an unfilled shape shows it at once.
        s.fillEnabled = true;
        return true;
    });
}

bool ImageViewer::deleteSelectedAnnotation()
{
    return m_annotationItem ? m_annotationItem->removeSelectedShape() : false;
}

void ImageViewer::emitSelectedAnnotationStyle()
{
    if (!hasSelectedAnnotation()) {
        return;
    }
    const AnnotationShape s = selectedAnnotation();
    if (s.kind == AnnotationShape::KindSticker) {
        return;
    }
    int tool = s.kind;
    if (s.kind == AnnotationShape::KindRasterPatch) {
        // An effect patch is reported under the tool that made it; other patches keep
        // KindRasterPatch and a default style.
        tool = isEffectPatch(s) ? s.rasterEffect : AnnotationShape::KindRasterPatch;
    }
    CanvasToolBar::ToolStyle style;
    if (s.kind == AnnotationShape::KindRasterPatch) {
        if (s.rasterEffect == AnnotationShape::KindBlurArea) {
            style.blurStrength = std::min(8, std::max(1, s.rasterStrength));
        } else if (s.rasterEffect == AnnotationShape::KindMosaicArea) {
            style.mosaicBlockSize = std::max(4, s.rasterStrength);
        }
    } else if (s.kind == AnnotationShape::KindText) {
        if (s.textColor.isValid()) {
            style.strokeColor = s.textColor;
        }
        // pixelSize() is -1 for a font set in points. The point size then stands in for it, so
        // 10.5 points is reported as 11.
        const int pixel = s.font.pixelSize() > 0 ? s.font.pixelSize() : qRound(s.font.pointSizeF());
        style.fontPixelSize = std::max(8, pixel);
        style.fontFamily = s.font.family();
        style.fontBold = s.font.weight() > 500;
    } else {
        if (s.pen.color().isValid()) {
            style.strokeColor = s.pen.color();
        }
        style.strokeWidth = std::max(1.0, s.pen.widthF());
        style.fillEnabled = s.fillEnabled;
        if (s.fillColor.isValid()) {
            style.fillColor = s.fillColor;
        }
    }
    emit annotationStyleEdited(tool, style);
}

void ImageViewer::onRasterRectRequested(int tool, const QRectF& rect)
{
    if (!m_imageItem || !m_annotationItem) {
        return;
    }
    if (tool == AnnotationShape::KindTextArea) {
        beginInlineTextEdit(rect, -1, QString(), QFont(), QColor());
        return;
    }
    const QImage page = imageAtLogicalSize();
    if (page.isNull()) {
        return;
    }
    // Clipped to the page first, so a rectangle drawn mostly outside it can fall under the 2 pixel
    // minimum and add nothing.
    const QRectF r = rect.intersected(QRectF(0, 0, page.width(), page.height()));
    if (r.width() < 2 || r.height() < 2) {
        return;
    }
    const QImage crop = page.copy(r.toRect());
    if (crop.isNull()) {
        return;
    }
    const bool mosaic = tool == AnnotationShape::KindMosaicArea;
    const int strength = mosaic ? m_mosaicBlockSize : m_blurStrength;
    m_annotationItem->addRasterPatch(
        renderEffect(crop, mosaic ? AnnotationShape::KindMosaicArea : AnnotationShape::KindBlurArea, strength), r, tool,
        strength);
}

// The crop comes from the page and not from shape.image, so repeated strength changes do not pile
// one effect on another. Every check precedes the writes: on false the shape is untouched, and on
// true the caller still has to store its copy with replaceShape.
bool ImageViewer::renderRasterPatch(AnnotationShape& shape, int strength) const
{
    if (!m_imageItem || !isEffectPatch(shape)) {
        return false;
    }
    const QImage page = imageAtLogicalSize();
    if (page.isNull()) {
        return false;
    }
    const QRectF r = shape.rect.intersected(QRectF(0, 0, page.width(), page.height()));
    if (r.width() < 2 || r.height() < 2) {
        return false;
    }
    const QImage crop = page.copy(r.toRect());
    if (crop.isNull()) {
        return false;
    }
    shape.image = renderEffect(crop, shape.rasterEffect, strength);
    // The reference was set for the earlier picture and no longer matches the new one.
    shape.imageAsset = doc::domain::ImageAssetRef{};
    shape.rasterStrength = strength;
    return true;
}

// A moved or resized patch covers other page content, so its picture is made again at the strength
// it already has. If rendering fails, the stored shape keeps its old picture.
void ImageViewer::onAnnotationGeometryChanged(int shapeIndex)
{
    if (!m_annotationItem) {
        return;
    }
    AnnotationShape shape = m_annotationItem->shapeAt(shapeIndex);
    if (isEffectPatch(shape) && renderRasterPatch(shape, shape.rasterStrength)) {
        m_annotationItem->replaceShape(shapeIndex, shape, false);
    }
}
