/*
 * Turns mouse input on the annotation layer into one of three gestures: resizing by a handle,
 * moving a shape, or drawing a new one. The press picks the gesture and stores it in
 * m_activeHandle, m_moving or m_dragging; move events test these in that order, and the release
 * ends the gesture. Resizes and moves are worked out from the rectangle stored at the press, while
 * a new shape grows in m_pending and joins the list only on release. Area tools add no shape here
 * but emit a rectangle request. Hovering shows in the cursor what a press would do.
 */
#include "doc-ui/widgets/annotationitem.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Relies on the area tools having consecutive numbers; a kind inserted between them would count as
// an area tool too.
bool isAreaTool(int tool)
{
    return tool >= AnnotationShape::KindMosaicArea && tool <= AnnotationShape::KindTextArea;
}

// Left squared to spare the root on each move; callers compare it with squared limits.
double squaredDistance(const QPointF& a, const QPointF& b)
{
    const QPointF d = a - b;
    return d.x() * d.x() + d.y() * d.y();
}

} // namespace

void AnnotationItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF point = event->pos();
    if (hasSelectedShape()) {
        // Handles are tested before shapes, so a press on one resizes the selected shape even
        // where another shape lies under it. Zero means no handle was hit.
        if (const int handle = handleAt(point)) {
            m_activeHandle = handle;
            m_pressPosition = point;
            m_grabRect = shapeBounds(m_selectedIndex);
            event->accept();
            return;
        }
    }

    const int index = shapeIndexAt(point);
    if (index < 0) {
        if (m_selectedIndex != -1) {
            changeSelection(-1);
            // The return for the tool-less case below skips the common update() at the end, so the
            // lost selection is repainted here.
            update();
        }
        if (m_tool == AnnotationShape::KindNone) {
            // Empty canvas without a tool belongs to the view (panning).
            event->ignore();
            return;
        }
        m_dragging = true;
        m_pending = AnnotationShape{};
        m_pending.kind = m_tool;
        m_pending.pen = QPen(m_strokeColor, m_strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        // A non-cosmetic pen has its width in page pixels, so strokes scale with the page when the
        // view zooms.
        m_pending.pen.setCosmetic(false);
        m_pending.fillEnabled = m_fillEnabled;
        m_pending.fillColor = m_fillColor;
        m_pending.start = point;
        m_pending.end = point;
        m_hasLastFreehandPoint = false;
        if (m_tool == AnnotationShape::KindFreehand) {
            // The path starts with a single move element; the release handler counts elements to
            // tell whether any curve followed it.
            m_pending.path = QPainterPath(point);
            m_lastFreehandPoint = point;
            m_hasLastFreehandPoint = true;
        }
    } else {
        changeSelection(index);
        // Pressing an existing shape selects it even while a tool is active. Freehand strokes are
        // not box kinds, so they are selected but not moved.
        if (AnnotationShape::isBoxKind(m_shapes.at(index).kind)) {
            m_moving = true;
            m_pressPosition = point;
            m_grabRect = shapeBounds(index);
        }
    }
    update();
    event->accept();
}

// Computes the selected shape's new rectangle from m_grabRect and the pointer, so rounding and
// clamping do not build up over a drag. Handles 1 to 4 are the corners top left, top right, bottom
// left and bottom right; 5 to 8 are the top, bottom, left and right edges.
QRectF AnnotationItem::resizedRect(const QPointF& p) const
{
    const QRectF canvas = boundingRect();
    const QRectF r0 = m_grabRect;
    const double m = 1.5 * handleSize();
    const int kind = m_shapes.at(m_selectedIndex).kind;
    const bool aspectKind = kind == AnnotationShape::KindRect || kind == AnnotationShape::KindEllipse
        || kind == AnnotationShape::KindTriangle || kind == AnnotationShape::KindStar
        || kind == AnnotationShape::KindSticker;

    // Corners of these kinds keep the aspect ratio; edge handles and the other kinds resize
    // freely. Sides of 0.5 or less also go the free way, as the scale factors divide by them.
    if (aspectKind && m_activeHandle >= 1 && m_activeHandle <= 4 && r0.width() > 0.5 && r0.height() > 0.5) {
        QPointF anchor;
        switch (m_activeHandle) {
        case 1:
            anchor = r0.bottomRight();
            break;
        case 2:
            anchor = r0.bottomLeft();
            break;
        case 3:
            anchor = r0.topRight();
            break;
        default:
            anchor = r0.topLeft();
            break;
        }
        // Without a canvas size the room stays infinite and sets no limit.
        double roomX = std::numeric_limits<double>::infinity();
        double roomY = std::numeric_limits<double>::infinity();
        if (!canvas.isEmpty()) {
            const bool towardsLeft = m_activeHandle == 1 || m_activeHandle == 3;
            const bool towardsTop = m_activeHandle == 1 || m_activeHandle == 2;
            roomX = towardsLeft ? anchor.x() - canvas.left() : canvas.right() - anchor.x();
            roomY = towardsTop ? anchor.y() - canvas.top() : canvas.bottom() - anchor.y();
        }
        const double smin = std::max(m / r0.width(), m / r0.height());
        const double smax = std::min(roomX / r0.width(), roomY / r0.height());
        const double swant =
            std::max(std::abs(p.x() - anchor.x()) / r0.width(), std::abs(p.y() - anchor.y()) / r0.height());
        // The minimum size wins over the canvas limit. For a 100 by 50 box dragged by handle 4 to
        // 150, 60 from its anchor, swant is max(1.5, 1.2) = 1.5, giving 150 by 75; with only 120
        // of room to the right, smax cuts it to 1.2, giving 120 by 60.
        const double s = std::max(smin, std::min(swant, std::max(smax, smin)));
        const QSizeF size(r0.width() * s, r0.height() * s);
        QPointF topLeft;
        switch (m_activeHandle) {
        case 1:
            topLeft = anchor - QPointF(size.width(), size.height());
            break;
        case 2:
            topLeft = QPointF(anchor.x(), anchor.y() - size.height());
            break;
        case 3:
            topLeft = QPointF(anchor.x() - size.width(), anchor.y());
            break;
        default:
            topLeft = anchor;
            break;
        }
        return QRectF(topLeft, size).normalized();
    }

    QRectF r = r0;
    switch (m_activeHandle) {
    case 1:
        r.setTopLeft(p);
        break;
    case 2:
        r.setTopRight(p);
        break;
    case 3:
        r.setBottomLeft(p);
        break;
    case 4:
        r.setBottomRight(p);
        break;
    case 5:
        r.setTop(p.y());
        break;
    case 6:
        r.setBottom(p.y());
        break;
    case 7:
        r.setLeft(p.x());
        break;
    case 8:
        r.setRight(p.x());
        break;
    default:
        break;
    }
    // Dragging past the opposite edge leaves a minimum-size box against that
    // edge instead of flipping the shape.
    if (r.width() < m) {
        // The side being dragged gives way and the opposite one stays. With m at 12, a box from 10
        // to 110 whose left edge is dragged to 130 becomes 98 to 110.
        if (m_activeHandle == 1 || m_activeHandle == 3 || m_activeHandle == 7) {
            r.setLeft(r.right() - m);
        } else {
            r.setWidth(m);
        }
    }
    if (r.height() < m) {
        if (m_activeHandle == 1 || m_activeHandle == 2 || m_activeHandle == 5) {
            r.setTop(r.bottom() - m);
        } else {
            r.setHeight(m);
        }
    }
    // Here the canvas limit comes last and cuts edges instead of shifting the box, so it wins over
    // the minimum size.
    if (canvas.width() > 0 && canvas.height() > 0) {
        if (r.left() < canvas.left()) {
            r.setLeft(canvas.left());
        }
        if (r.top() < canvas.top()) {
            r.setTop(canvas.top());
        }
        if (r.right() > canvas.right()) {
            r.setRight(canvas.right());
        }
        if (r.bottom() > canvas.bottom()) {
            r.setBottom(canvas.bottom());
        }
    }
    return r.normalized();
}

void AnnotationItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF point = event->pos();
    if (m_activeHandle != 0 && hasSelectedShape()) {
        setShapeRect(m_shapes[m_selectedIndex], resizedRect(point));
        update();
        emit shapeGeometryChanged(m_selectedIndex);
        event->accept();
        return;
    }
    if (m_moving && hasSelectedShape()) {
        const QRectF canvas = boundingRect();
        // Uses the whole distance since the press, so a box held at the canvas border rejoins the
        // pointer when it comes back.
        QRectF r = m_grabRect.translated(point - m_pressPosition);
        if (r.left() < canvas.left()) {
            r.moveLeft(canvas.left());
        }
        if (r.top() < canvas.top()) {
            r.moveTop(canvas.top());
        }
        if (r.right() > canvas.right()) {
            r.moveRight(canvas.right());
        }
        if (r.bottom() > canvas.bottom()) {
            r.moveBottom(canvas.bottom());
        }
        setShapeRect(m_shapes[m_selectedIndex], r);
        update();
        emit shapeGeometryChanged(m_selectedIndex);
        event->accept();
        return;
    }
    if (m_dragging) {
        m_pending.end = point;
        if (m_tool == AnnotationShape::KindFreehand && m_hasLastFreehandPoint
            && m_pending.kind == AnnotationShape::KindFreehand) {
            // Points closer than 0.75 px add nothing but path elements.
            if (squaredDistance(m_lastFreehandPoint, point) >= 0.5625) {
                // Each sampled point is the control point of a curve ending halfway to the next,
                // which rounds corners. Samples (0,0), (4,0), (4,4) give curves ending at (2,0)
                // and (4,2), so the path trails the pointer until release.
                m_pending.path.quadTo(m_lastFreehandPoint, (m_lastFreehandPoint + point) / 2.0);
                m_lastFreehandPoint = point;
            }
        }
        update();
        event->accept();
        return;
    }
    QGraphicsObject::mouseMoveEvent(event);
}

void AnnotationItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_activeHandle != 0) {
        m_activeHandle = 0;
        update();
        // Moves emit shapeGeometryChanged continuously; shapesChanged comes once, at the end, even
        // if the pointer never moved.
        emit shapesChanged();
        event->accept();
        return;
    }
    if (m_moving) {
        m_moving = false;
        update();
        emit shapesChanged();
        event->accept();
        return;
    }
    if (!m_dragging) {
        QGraphicsObject::mouseReleaseEvent(event);
        return;
    }

    const QPointF point = event->pos();
    m_pending.end = point;
    if (m_pending.kind == AnnotationShape::KindFreehand && m_hasLastFreehandPoint) {
        const bool onlyStart = m_pending.path.elementCount() <= 1;
        // Adds the last piece, from the halfway point to the release point. A click without
        // movement is left out and keeps only its start element.
        if (!(onlyStart && squaredDistance(point, m_lastFreehandPoint) <= 1e-12)) {
            m_pending.path.quadTo(m_lastFreehandPoint, point);
        }
    }
    const double distance = std::sqrt(squaredDistance(m_pending.start, m_pending.end));
    // Copied before the drag state is reset, because the code below still needs the start and end
    // points.
    AnnotationShape shape = m_pending;
    resetDrag();
    update();

    if (!isAreaTool(m_tool)) {
        // Freehand is exempt from the 3 px minimum, since a long stroke may end where it began.
        if (distance >= 3.0 || m_tool == AnnotationShape::KindFreehand) {
            appendShape(shape);
        }
    } else if (m_tool != AnnotationShape::KindTextArea) {
        if (distance >= 3.0) {
            emit rasterRectRequested(m_tool, QRectF(shape.start, shape.end).normalized());
        }
    } else {
        QRectF box = QRectF(shape.start, shape.end).normalized();
        if (box.width() < 3.0 && box.height() < 3.0) {
            // A click opens a box sized for a line of text at the current size.
            const double width = std::max(std::min(8.0 * m_fontPixelSize, 360.0), 160.0);
            const double height = std::max(1.45 * m_fontPixelSize, 24.0);
            // A 32 px font gives 256 by 46.4, a 16 px font the minimum width of 160 and the
            // minimum height of 24.
            box = QRectF(shape.start, QSizeF(width, height));
            const QRectF canvas = boundingRect();
            if (!canvas.isEmpty()) {
                // Right and bottom are corrected before left and top, so a box larger than the
                // canvas still starts at its top left corner.
                if (box.right() > canvas.right()) {
                    box.moveRight(canvas.right());
                }
                if (box.bottom() > canvas.bottom()) {
                    box.moveBottom(canvas.bottom());
                }
                if (box.left() < canvas.left()) {
                    box.moveLeft(canvas.left());
                }
                if (box.top() < canvas.top()) {
                    box.moveTop(canvas.top());
                }
            }
        }
        emit rasterRectRequested(AnnotationShape::KindTextArea, box);
    }
    event->accept();
}

// Only text shapes are handled here. For the rest, Qt's default handler calls mousePressEvent, so
// a double click acts as another press.
void AnnotationItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    const int index = shapeIndexAt(event->pos());
    if (index >= 0 && m_shapes.at(index).kind == AnnotationShape::KindText) {
        changeSelection(index);
        update();
        emit textEditRequested(index);
        event->accept();
        return;
    }
    QGraphicsObject::mouseDoubleClickEvent(event);
}

void AnnotationItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    const QPointF point = event->pos();
    Qt::CursorShape shape = m_tool != AnnotationShape::KindNone ? Qt::CrossCursor : Qt::ArrowCursor;
    // Tested in the same order as in the press handler, so the cursor matches the gesture that
    // would start.
    if (const int handle = handleAt(point)) {
        switch (handle) {
        case 1:
        case 4:
            shape = Qt::SizeFDiagCursor;
            break;
        case 2:
        case 3:
            shape = Qt::SizeBDiagCursor;
            break;
        case 5:
        case 6:
            shape = Qt::SizeVerCursor;
            break;
        default:
            shape = Qt::SizeHorCursor;
            break;
        }
    } else if (const int index = shapeIndexAt(point); index >= 0) {
        shape = m_shapes.at(index).kind == AnnotationShape::KindFreehand ? Qt::PointingHandCursor : Qt::SizeAllCursor;
    }
    setItemCursor(shape);
    QGraphicsObject::hoverMoveEvent(event);
}
