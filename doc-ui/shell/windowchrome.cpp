/*
 * Turns application-wide mouse events into resizing, moving and maximising of one window. A left
 * press is tested against the window edges first and then against the marked drag areas. The
 * platform is asked to run the resize or move; if it declines, the manual path records the press
 * position and geometry, follows later mouse moves and ends on release. Hovering near an edge
 * borrows the cursor of the widget under the mouse, and restoreCursor() gives it back.
 */
#include "doc-ui/shell/windowchrome.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace {

constexpr int kHitMargin = 6;

} // namespace

WindowChromeController::WindowChromeController(QWidget* window)
    : QObject(window)
    , window_(window)
{
    // The filter sits on the application because mouse events go to the child widget under the
    // pointer, so a filter on the window alone would miss them.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    }
}

WindowChromeController::~WindowChromeController()
{
    restoreCursor();
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

// Both bands are `margin` pixels wide. With width 100 and margin 6, x from 0 to 5 is left and x
// from 95 to 100 is right. If the bands overlap in a very small window, left and top win. A corner
// returns two flags.
Qt::Edges WindowChromeController::hitTestEdges(const QPoint& point, const QSize& size, int margin)
{
    Qt::Edges edges;
    if (margin <= 0 || size.isEmpty()) {
        return edges;
    }
    const int x = point.x();
    const int y = point.y();
    if (x >= 0 && x < margin) {
        edges |= Qt::LeftEdge;
    } else if (x > size.width() - margin && x <= size.width()) {
        edges |= Qt::RightEdge;
    }
    if (y >= 0 && y < margin) {
        edges |= Qt::TopEdge;
    } else if (y > size.height() - margin && y <= size.height()) {
        edges |= Qt::BottomEdge;
    }
    return edges;
}

// Walks from the innermost widget outwards, so a button or an interactive mark inside a marked bar
// wins over the bar. The window itself is not examined.
bool WindowChromeController::isWindowDragArea(QWidget* widget) const
{
    for (QWidget* current = widget; current && current != window_; current = current->parentWidget()) {
        if (current->property("windowChromeInteractive").toBool() || qobject_cast<QAbstractButton*>(current)) {
            return false;
        }
        if (current->property("windowDragArea").toBool()) {
            return true;
        }
    }
    return false;
}

bool WindowChromeController::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    const QEvent::Type type = event->type();
    const bool mouseEvent = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
                            || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
    // The type check must come before the cast to QMouseEvent below. Events of other windows, and
    // those sent to objects that are not widgets, pass through untouched.
    if (!window_ || !widget || widget->window() != window_ || !mouseEvent) {
        return QObject::eventFilter(watched, event);
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint globalPos = mouse->globalPosition().toPoint();
    const QPoint localPos = window_->mapFromGlobal(globalPos);
    const bool maximized = window_->isMaximized();
    QWindow* handle = window_->windowHandle();

    switch (type) {
    case QEvent::MouseButtonPress: {
        if (mouse->button() != Qt::LeftButton) {
            break;
        }
        // Edges come before drag areas, so the outer pixels of a title bar resize instead of move.
        // A maximized window does neither.
        if (!maximized) {
            const Qt::Edges edges = hitTestEdges(localPos, window_->size(), kHitMargin);
            if (edges) {
                restoreCursor();
                if (handle && handle->startSystemResize(edges)) {
                    return true;
                }
                resizing_ = true;
                dragging_ = false;
                resizeEdges_ = edges;
                pressGlobalPos_ = globalPos;
                // Resizing uses geometry(), without the frame, because setGeometry() takes the
                // same rectangle.
                pressGeometry_ = window_->geometry();
                return true;
            }
        }
        if (maximized || !isWindowDragArea(widget)) {
            break;
        }
        if (!handle || !handle->startSystemMove()) {
            beginManualMove(globalPos);
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        clearManualState();
        break;
    case QEvent::MouseButtonDblClick:
        if (mouse->button() == Qt::LeftButton && isWindowDragArea(widget)) {
            if (maximized) {
                window_->showNormal();
            } else {
                window_->showMaximized();
            }
            restoreCursor();
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (dragging_ || resizing_) {
            if (mouse->buttons().testFlag(Qt::LeftButton)) {
                applyManualMoveResize(globalPos);
                return true;
            }
            // The left button is already up, so the release never got here; the drag ends instead
            // of following the pointer.
            clearManualState();
        }
        if (!maximized && mouse->buttons() == Qt::NoButton) {
            updateHoverCursor(widget, hitTestEdges(localPos, window_->size(), kHitMargin));
        } else {
            restoreCursor();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowChromeController::beginManualMove(const QPoint& globalPos)
{
    dragging_ = true;
    resizing_ = false;
    pressGlobalPos_ = globalPos;
    // QWidget::move() positions the frame, so the offset is measured from frameGeometry().
    dragOffset_ = globalPos - window_->frameGeometry().topLeft();
}

void WindowChromeController::applyManualMoveResize(const QPoint& globalPos)
{
    if (dragging_) {
        window_->move(globalPos - dragOffset_);
        return;
    }
    if (!resizing_) {
        return;
    }
    // Each step starts from the geometry at the press, so clamping does not add up over many
    // moves. QRect::right() is left + width - 1, hence the ones below: with left 100, right 499
    // and a minimum of 200, left stops at 300 and the width is 200.
    QRect geometry = pressGeometry_;
    const int minWidth = std::max(1, window_->minimumWidth());
    const int minHeight = std::max(1, window_->minimumHeight());
    const QPoint delta = globalPos - pressGlobalPos_;
    if (resizeEdges_.testFlag(Qt::LeftEdge)) {
        geometry.setLeft(std::min(geometry.right() - minWidth + 1, geometry.left() + delta.x()));
    }
    if (resizeEdges_.testFlag(Qt::RightEdge)) {
        geometry.setRight(std::max(geometry.left() + minWidth - 1, geometry.right() + delta.x()));
    }
    if (resizeEdges_.testFlag(Qt::TopEdge)) {
        geometry.setTop(std::min(geometry.bottom() - minHeight + 1, geometry.top() + delta.y()));
    }
    if (resizeEdges_.testFlag(Qt::BottomEdge)) {
        geometry.setBottom(std::max(geometry.top() + minHeight - 1, geometry.bottom() + delta.y()));
    }
    window_->setGeometry(geometry);
}

void WindowChromeController::updateHoverCursor(QWidget* widget, Qt::Edges edges)
{
    if (!edges) {
        restoreCursor();
        return;
    }
    if (cursorWidget_ && cursorWidget_ != widget) {
        restoreCursor();
    }
    // Saved only on entering a new widget; saving again on the same one would store the resize
    // cursor as its own.
    if (cursorWidget_ != widget) {
        cursorWidget_ = widget;
        cursorWidgetHadCursor_ = widget->testAttribute(Qt::WA_SetCursor);
        savedCursor_ = widget->cursor();
    }
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    Qt::CursorShape shape = Qt::SizeHorCursor;
    if (horizontal && vertical) {
        const bool mainDiagonal = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        shape = mainDiagonal ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    } else if (vertical) {
        shape = Qt::SizeVerCursor;
    }
    widget->setCursor(shape);
}

void WindowChromeController::restoreCursor()
{
    if (cursorWidget_) {
        // A widget without a cursor of its own goes back to inheriting its parent's.
        if (cursorWidgetHadCursor_) {
            cursorWidget_->setCursor(savedCursor_);
        } else {
            cursorWidget_->unsetCursor();
        }
    }
    cursorWidget_ = nullptr;
    cursorWidgetHadCursor_ = false;
}

void WindowChromeController::clearManualState()
{
    dragging_ = false;
    resizing_ = false;
    resizeEdges_ = {};
}

void markWindowDragArea(QWidget* widget, QLayout* layout)
{
    if (!widget || !layout) {
        return;
    }
    widget->setProperty("windowDragArea", true);
}
