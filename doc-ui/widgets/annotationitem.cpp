/*
 * Keeps a list of annotation shapes and paints, hit-tests, selects and edits them over a parent
 * graphics item, whose bounding rectangle serves as the canvas. List order is stacking order:
 * painting runs from first to last and hit testing from last to first. The selection is an index
 * into that list, so code that shortens or replaces the list must also correct the index. A shape
 * still being dragged out lives apart in m_pending and is painted above the rest.
 */
#include "doc-ui/widgets/annotationitem.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace {

const QColor kSelectionBlue(46, 144, 250);

// The kind decides which field holds the geometry. A drag from (50,40) to (10,10) is normalised to
// a 40 by 30 box at (10,10). Kinds without bounds give an empty rectangle, which callers skip.
QRectF selectionBounds(const AnnotationShape& shape)
{
    switch (shape.kind) {
    case AnnotationShape::KindFreehand:
        return shape.path.boundingRect().normalized();
    case AnnotationShape::KindRect:
    case AnnotationShape::KindEllipse:
    case AnnotationShape::KindTriangle:
    case AnnotationShape::KindStar:
    case AnnotationShape::KindArrow:
        return QRectF(shape.start, shape.end).normalized();
    case AnnotationShape::KindSticker:
    case AnnotationShape::KindText:
    case AnnotationShape::KindRasterPatch:
        return shape.rect.normalized();
    default:
        return {};
    }
}

} // namespace

AnnotationItem::AnnotationItem(QGraphicsItem* parent)
    : QGraphicsObject(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setFlag(QGraphicsItem::ItemIsFocusable, false);
}

void AnnotationItem::setTool(int tool)
{
    if (tool == m_tool) {
        return;
    }
    m_tool = tool;
    setItemCursor(tool != AnnotationShape::KindNone ? Qt::CrossCursor : Qt::ArrowCursor);
    update();
}

// Stored shapes carry their own pen, font and colours, so nothing needs repainting. A font size of
// zero or less keeps the previous size.
void AnnotationItem::setCurrentStyle(const CanvasToolBar::ToolStyle& style)
{
    m_strokeColor = style.strokeColor;
    m_strokeWidth = style.strokeWidth;
    m_fillEnabled = style.fillEnabled;
    m_fillColor = style.fillColor;
    m_fontFamily = style.fontFamily;
    m_fontBold = style.fontBold;
    if (style.fontPixelSize > 0) {
        m_fontPixelSize = style.fontPixelSize;
    }
}

// Clears drag, move, resize and selection state along with the list, because an old index could
// point at a different shape or past the end. With notify false shapesChanged stays silent, but a
// dropped selection is still announced.
void AnnotationItem::setShapes(const QList<AnnotationShape>& shapes, bool notify)
{
    m_shapes = shapes;
    resetDrag();
    m_moving = false;
    m_activeHandle = 0;
    if (m_selectedIndex != -1) {
        m_selectedIndex = -1;
        emit selectedShapeChanged(-1);
    }
    update();
    if (notify) {
        emit shapesChanged();
    }
}

AnnotationShape AnnotationItem::shapeAt(int index) const
{
    if (index < 0 || index >= m_shapes.size()) {
        return {};
    }
    return m_shapes.at(index);
}

QRectF AnnotationItem::shapeBounds(int index) const
{
    if (index < 0 || index >= m_shapes.size()) {
        return {};
    }
    return selectionBounds(m_shapes.at(index));
}

bool AnnotationItem::hasSelectedShape() const
{
    return m_selectedIndex >= 0 && m_selectedIndex < m_shapes.size();
}

void AnnotationItem::setSelectedShape(int index)
{
    if (index < -1 || index >= m_shapes.size()) {
        index = -1;
    }
    if (index == m_selectedIndex) {
        return;
    }
    m_selectedIndex = index;
    update();
    emit selectedShapeChanged(index);
}

// Neither checks the range nor repaints, so callers pass a valid index or -1 and call update
// themselves.
void AnnotationItem::changeSelection(int index)
{
    if (index == m_selectedIndex) {
        return;
    }
    m_selectedIndex = index;
    emit selectedShapeChanged(index);
}

bool AnnotationItem::removeSelectedShape()
{
    if (!hasSelectedShape()) {
        return false;
    }
    const int removed = m_selectedIndex;
    m_shapes.removeAt(removed);
    m_moving = false;
    m_activeHandle = 0;
    // The shape that moves into the gap becomes selected, or the new last one if the end was
    // removed. Index 2 of 3 leads to 1; index 0 of 3 stays 0, so only shapesChanged is emitted.
    const int next = m_shapes.isEmpty() ? -1 : std::min(removed, static_cast<int>(m_shapes.size()) - 1);
    changeSelection(next);
    update();
    emit shapesChanged();
    return true;
}

// Takes a copy so that it can give it a new id, whatever id came in. The shape lands on top and is
// selected; both signals go out after the list already holds it.
void AnnotationItem::appendShape(AnnotationShape shape)
{
    shape.id = QUuid::createUuid();
    m_shapes.append(shape);
    changeSelection(static_cast<int>(m_shapes.size()) - 1);
    update();
    emit shapesChanged();
}

// Limits the longer image side to a fraction of the longer canvas side and never enlarges. On a
// 1000 by 800 canvas a 400 by 200 image at 0.3 gets s = 0.75 and becomes 300 by 150. Without a
// parent the canvas is empty and nothing is added.
void AnnotationItem::addSticker(const QImage& image, const QPointF& centre, double scaleFactor)
{
    const QRectF canvas = boundingRect();
    if (image.isNull() || canvas.isEmpty()) {
        return;
    }
    const double f = std::clamp(scaleFactor, 0.05, 1.0);
    const double longerCanvas = std::max(canvas.width(), canvas.height());
    const double longerImage = std::max(image.width(), image.height());
    const double s = std::min(1.0, f * longerCanvas / longerImage);
    const QSizeF size(image.width() * s, image.height() * s);
    QPointF topLeft = centre - QPointF(size.width() / 2.0, size.height() / 2.0);
    // Pushes the sticker back inside the canvas. The right and bottom checks come last, so they
    // decide when it is larger than the canvas.
    topLeft.setX(std::max(topLeft.x(), canvas.left()));
    topLeft.setY(std::max(topLeft.y(), canvas.top()));
    if (topLeft.x() + size.width() > canvas.right()) {
        topLeft.setX(canvas.right() - size.width());
    }
    if (topLeft.y() + size.height() > canvas.bottom()) {
        topLeft.setY(canvas.bottom() - size.height());
    }
    AnnotationShape shape;
    shape.kind = AnnotationShape::KindSticker;
    shape.image = image;
    shape.rect = QRectF(topLeft, size);
    appendShape(shape);
}

void AnnotationItem::addText(const QString& text, const QRectF& rect, const QFont& font)
{
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    AnnotationShape shape;
    shape.kind = AnnotationShape::KindText;
    shape.text = text;
    shape.rect = rect;
    shape.font = font;
    shape.textColor = m_strokeColor;
    appendShape(shape);
}

// The image must already show the finished effect: effect and strength are only stored with the
// shape, and paintShape draws the image as it is.
void AnnotationItem::addRasterPatch(const QImage& image, const QRectF& rect, int effect, int strength)
{
    if (image.isNull() || rect.isEmpty()) {
        return;
    }
    AnnotationShape shape;
    shape.kind = AnnotationShape::KindRasterPatch;
    shape.image = image;
    shape.rect = rect;
    shape.rasterEffect = effect;
    shape.rasterStrength = strength;
    appendShape(shape);
}

void AnnotationItem::replaceShape(int index, const AnnotationShape& shape, bool notify)
{
    if (index < 0 || index >= m_shapes.size()) {
        return;
    }
    AnnotationShape& stored = m_shapes[index];
    const QUuid id = stored.id;
    // Has to be compared before the assignment overwrites the old image. cacheKey identifies image
    // data, not pixels, so an equal image built separately counts as changed.
    const bool imageChanged = shape.image.cacheKey() != stored.image.cacheKey();
    stored = shape;
    stored.id = id;
    if (imageChanged) {
        // The stored asset describes the old pixels; the workspace stores the
        // new ones under a new reference.
        stored.imageAsset = doc::domain::ImageAssetRef{};
    }
    update();
    if (notify) {
        emit shapesChanged();
    }
}

// Empty text is accepted here, unlike in addText; the shape then stays in the list but paints
// nothing. The box is not refitted to the new text.
void AnnotationItem::updateTextShape(int index, const QString& text, const QFont& font, const QColor& color)
{
    if (index < 0 || index >= m_shapes.size() || m_shapes.at(index).kind != AnnotationShape::KindText) {
        return;
    }
    AnnotationShape& shape = m_shapes[index];
    shape.text = text;
    shape.font = font;
    if (color.isValid()) {
        shape.textColor = color;
    }
    update();
    emit shapesChanged();
}

// 1.2 percent of the longer canvas side, held between 6 and 18: a side of 1000 gives 12, below 500
// gives 6 and above 1500 gives 18.
double AnnotationItem::handleSize() const
{
    const QRectF canvas = boundingRect();
    return std::clamp(std::max(canvas.width(), canvas.height()) * 0.012, 6.0, 18.0);
}

int AnnotationItem::handleAt(const QPointF& position) const
{
    if (!hasSelectedShape()) {
        return 0;
    }
    const AnnotationShape& shape = m_shapes.at(m_selectedIndex);
    const QRectF bounds = selectionBounds(shape);
    if (!AnnotationShape::isBoxKind(shape.kind) || bounds.width() <= 0 || bounds.height() <= 0) {
        return 0;
    }
    // Measured from the handle's centre: at size 12 it reaches 10.8 each way, while the drawn
    // square reaches 6. Where areas overlap on small shapes the lower number wins, so corners come
    // before edges.
    const double tolerance = 0.9 * handleSize();
    for (int handle = 1; handle <= 8; ++handle) {
        const QPointF point = handlePoint(handle, bounds);
        if (std::abs(point.x() - position.x()) <= tolerance && std::abs(point.y() - position.y()) <= tolerance) {
            return handle;
        }
    }
    return 0;
}

// Goes from the last shape to the first so that the one painted on top is hit. Box kinds are hit
// anywhere inside, even when drawn without a fill.
int AnnotationItem::shapeIndexAt(const QPointF& position) const
{
    for (int i = static_cast<int>(m_shapes.size()) - 1; i >= 0; --i) {
        const AnnotationShape& shape = m_shapes.at(i);
        if (shape.kind == AnnotationShape::KindFreehand) {
            // A freehand line is hit near its stroke, not anywhere in its bounds. A pen of 4 gives
            // a band 10 wide, 5 to each side; thin pens get at least 8.
            QPainterPathStroker stroker;
            stroker.setWidth(std::max(shape.pen.widthF() + 6.0, 8.0));
            stroker.setCapStyle(Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            if (stroker.createStroke(shape.path).contains(position)) {
                return i;
            }
        } else if (AnnotationShape::isBoxKind(shape.kind)) {
            const QRectF bounds = selectionBounds(shape);
            if (bounds.width() > 0 && bounds.height() > 0 && bounds.contains(position)) {
                return i;
            }
        }
    }
    return -1;
}

// Handles are tested as well because they reach beyond the bounds of the selected shape, where
// shapeIndexAt may find nothing.
bool AnnotationItem::hitsAnnotation(const QPointF& position) const
{
    return (hasSelectedShape() && handleAt(position) != 0) || shapeIndexAt(position) >= 0;
}

QRectF AnnotationItem::boundingRect() const
{
    return parentItem() ? parentItem()->boundingRect() : QRectF();
}

// Numbers 1 to 4 are corners and 5 to 8 edge midpoints. handleAt and paint share this numbering,
// so the drawn handles are the ones that can be grabbed.
QPointF AnnotationItem::handlePoint(int handle, const QRectF& rect)
{
    switch (handle) {
    case 1:
        return rect.topLeft();
    case 2:
        return rect.topRight();
    case 3:
        return rect.bottomLeft();
    case 4:
        return rect.bottomRight();
    case 5:
        return QPointF(rect.center().x(), rect.top());
    case 6:
        return QPointF(rect.center().x(), rect.bottom());
    case 7:
        return QPointF(rect.left(), rect.center().y());
    case 8:
        return QPointF(rect.right(), rect.center().y());
    default:
        return rect.center();
    }
}

QPainterPath AnnotationItem::buildShapePath(int kind, const QPointF& start, const QPointF& end,
                                            const QPainterPath& stored)
{
    if (kind == AnnotationShape::KindFreehand) {
        return stored;
    }
    const QRectF r = QRectF(start, end).normalized();
    QPainterPath path;
    switch (kind) {
    case AnnotationShape::KindRect:
        path.addRect(r);
        break;
    case AnnotationShape::KindEllipse:
        path.addEllipse(r);
        break;
    case AnnotationShape::KindTriangle: {
        QPolygonF polygon;
        // addPolygon does not close the outline, so the first point is repeated at the end.
        polygon << QPointF(r.center().x(), r.top()) << r.bottomRight() << r.bottomLeft()
                << QPointF(r.center().x(), r.top());
        path.addPolygon(polygon);
        break;
    }
    case AnnotationShape::KindStar: {
        const double outer = std::min(r.width(), r.height()) / 2.0;
        QPolygonF polygon;
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart, starting straight up and alternating between the two
            // radii. A 100 by 60 box gives 30 and 12.6, so the star does not stretch with the box.
            const double angle = i * M_PI / 5.0 - M_PI / 2.0;
            const double radius = (i % 2 == 0) ? outer : 0.42 * outer;
            polygon << r.center() + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
        }
        polygon << polygon.first();
        path.addPolygon(polygon);
        break;
    }
    case AnnotationShape::KindArrow: {
        path.moveTo(start);
        path.lineTo(end);
        const QPointF delta = end - start;
        const double length = std::hypot(delta.x(), delta.y());
        // Too short to have a direction; stopping here avoids dividing by zero and leaves just the
        // shaft.
        if (length < 0.001) {
            break;
        }
        // The head follows the height of the box, so a flat arrow keeps the
        // minimum head.
        const double head = std::max(8.0, 0.25 * r.height());
        // u points along the arrow and n across it with half the head's width. From (0,0) to
        // (100,0) the head is 8, the base lies at (92,0) and the barbs start at (92,4) and
        // (92,-4).
        const QPointF u = delta / length;
        const QPointF n = QPointF(-u.y(), u.x()) * (head / 2.0);
        const QPointF base = end - head * u;
        path.moveTo(base + n);
        path.lineTo(end);
        path.lineTo(base - n);
        break;
    }
    default:
        break;
    }
    return path;
}

void AnnotationItem::paintShape(QPainter* painter, const AnnotationShape& shape) const
{
    switch (shape.kind) {
    case AnnotationShape::KindSticker:
    case AnnotationShape::KindRasterPatch:
        if (shape.image.isNull() || shape.rect.width() <= 0 || shape.rect.height() <= 0) {
            return;
        }
        painter->drawImage(shape.rect, shape.image);
        return;
    case AnnotationShape::KindText:
        if (shape.text.isEmpty() || shape.rect.isEmpty()) {
            return;
        }
        painter->save();
        painter->setPen(shape.textColor);
        painter->setFont(shape.font);
        painter->drawText(shape.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shape.text);
        painter->restore();
        return;
    default:
        break;
    }
    painter->setPen(shape.pen);
    // Freehand lines and arrows are open paths, and a brush would fill them as if their ends were
    // joined.
    const bool filled = shape.fillEnabled && shape.fillColor.isValid() && shape.kind != AnnotationShape::KindFreehand
        && shape.kind != AnnotationShape::KindArrow;
    painter->setBrush(filled ? QBrush(shape.fillColor) : QBrush(Qt::NoBrush));
    painter->drawPath(buildShapePath(shape.kind, shape.start, shape.end, shape.path));
}

void AnnotationItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    for (const AnnotationShape& shape : std::as_const(m_shapes)) {
        paintShape(painter, shape);
    }

    if (hasSelectedShape()) {
        const AnnotationShape& selected = m_shapes.at(m_selectedIndex);
        const QRectF bounds = selectionBounds(selected);
        if (bounds.width() > 0 && bounds.height() > 0) {
            painter->save();
            QPen outline(kSelectionBlue, 1.5, Qt::DashLine);
            outline.setCosmetic(true);
            painter->setPen(outline);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(bounds.adjusted(-1, -1, 1, 1));
            // Must match the test in handleAt, so that handles show just where they can be
            // grabbed.
            if (AnnotationShape::isBoxKind(selected.kind)) {
                const double h = handleSize();
                QPen handlePen(kSelectionBlue, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
                painter->setPen(handlePen);
                painter->setBrush(Qt::white);
                for (int handle = 1; handle <= 8; ++handle) {
                    const QPointF point = handlePoint(handle, bounds);
                    painter->drawRect(QRectF(point.x() - h / 2.0, point.y() - h / 2.0, h, h));
                }
            }
            painter->restore();
        }
    }

    if (m_dragging) {
        // The range test needs the area kinds to stay consecutive in the enum. They get a dashed
        // frame; other kinds are previewed by the code that paints stored shapes.
        if (m_pending.kind >= AnnotationShape::KindMosaicArea && m_pending.kind <= AnnotationShape::KindTextArea) {
            painter->save();
            QPen marker(QColor(227, 66, 79), 2, Qt::DashLine);
            marker.setCosmetic(true);
            painter->setPen(marker);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(m_pending.start, m_pending.end).normalized());
            painter->restore();
        } else {
            paintShape(painter, m_pending);
        }
    }
}

void AnnotationItem::setItemCursor(Qt::CursorShape shape)
{
    // m_cursorSet lets the first call through even if the shape equals the member's initial value.
    if (m_cursorSet && shape == m_cursorShape) {
        return;
    }
    m_cursorShape = shape;
    m_cursorSet = true;
    setCursor(QCursor(shape));
}

void AnnotationItem::resetDrag()
{
    m_dragging = false;
    m_pending = AnnotationShape{};
    m_lastFreehandPoint = QPointF();
    m_hasLastFreehandPoint = false;
}

// Counterpart of selectionBounds: afterwards the bounds of the kinds handled here equal the
// normalised rectangle. Other kinds, freehand among them, are left unchanged.
void AnnotationItem::setShapeRect(AnnotationShape& shape, const QRectF& rect)
{
    const QRectF r = rect.normalized();
    switch (shape.kind) {
    case AnnotationShape::KindSticker:
    case AnnotationShape::KindText:
    case AnnotationShape::KindRasterPatch:
        shape.rect = r;
        break;
    case AnnotationShape::KindRect:
    case AnnotationShape::KindEllipse:
    case AnnotationShape::KindTriangle:
    case AnnotationShape::KindStar:
        shape.start = r.topLeft();
        shape.end = r.bottomRight();
        break;
    case AnnotationShape::KindArrow: {
        // Keep which way the arrow points on each axis.
        const bool forwardX = shape.start.x() <= shape.end.x();
        const bool forwardY = shape.start.y() <= shape.end.y();
        // Both directions are read before start is overwritten. An arrow from (100,0) to (0,50)
        // fitted to a 40 by 20 box at (10,10) still points left and down, so it runs from (50,10)
        // to (10,30).
        shape.start = QPointF(forwardX ? r.left() : r.right(), forwardY ? r.top() : r.bottom());
        shape.end = QPointF(forwardX ? r.right() : r.left(), forwardY ? r.bottom() : r.top());
        break;
    }
    default:
        break;
    }
}
