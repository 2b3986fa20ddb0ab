/*
 * Sets up a preview canvas in a scroll area and lets the mouse pan and zoom it. PreviewPanZoom
 * filters the viewport's events: a left drag moves the scroll bars directly, while a wheel turn
 * becomes a factor passed to the owner's callback with the pointer position. An owner can answer
 * with zoomAboutPoint, which resizes the canvas through a second callback and then realigns the
 * scroll bars. The other functions build the parameter column and place the floating zoom control.
 */
#include "doc-ui/widgets/previewpanzoom.h"

#include "doc-ui/widgets/responsive.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace doc::ui {

QScrollArea* createPreviewScroll(QWidget* parent, QLabel* canvas)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("PreviewScroll"));
    // The canvas keeps the size a rescale gives it; a resizable area would size it on its own.
    scroll->setWidgetResizable(false);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setMinimumSize(240, 180);
    scroll->viewport()->setCursor(Qt::OpenHandCursor);
    canvas->setObjectName(QStringLiteral("PreviewCanvas"));
    canvas->setAlignment(Qt::AlignCenter);
    canvas->setMinimumSize(240, 180);
    scroll->setWidget(canvas);
    return scroll;
}

QWidget* createParamColumn(QWidget* parent, QWidget* editor)
{
    auto* column = new QWidget(parent);
    column->setFixedWidth(320);
    column->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* scroll = new responsive::FocusAwareScrollArea(column);
    scroll->setObjectName(QStringLiteral("ParamScroll"));
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 8, 0);
    contentLayout->setSpacing(0);
    if (editor) {
        // Lets a wide editor shrink to the fixed column width.
        editor->setMinimumWidth(0);
        editor->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        contentLayout->addWidget(editor);
    }
    // Takes up spare height, so a short editor stays at the top.
    contentLayout->addStretch(1);
    responsive::setScrollContent(scroll, content);
    layout->addWidget(scroll, 1);
    return column;
}

void zoomAboutPoint(QScrollArea* area, QPoint anchor, const std::function<void()>& rescale)
{
    const QSize before = area->widget()->size();
    QScrollBar* horizontal = area->horizontalScrollBar();
    QScrollBar* vertical = area->verticalScrollBar();
    // Records the anchor as a fraction of the canvas. With width 400, scroll value 100 and anchor
    // 60 this is 0.4; once the canvas is 800 wide, the bar goes to 0.4 * 800 - 60 = 260. An empty
    // canvas has no such point, hence the early return after rescaling.
    const double fx = before.width() > 0 ? (horizontal->value() + anchor.x()) / double(before.width()) : 0.5;
    const double fy = before.height() > 0 ? (vertical->value() + anchor.y()) / double(before.height()) : 0.5;
    // Must resize the canvas before returning, because the new size is read right after it.
    rescale();
    if (before.isEmpty()) {
        return;
    }
    const QSize after = area->widget()->size();
    horizontal->setValue(static_cast<int>(std::lround(fx * after.width())) - anchor.x());
    vertical->setValue(static_cast<int>(std::lround(fy * after.height())) - anchor.y());
}

void placeZoomControl(QWidget* control, const QWidget* viewport)
{
    control->adjustSize();
    const int spareX = viewport->width() - control->width();
    const int spareY = viewport->height() - control->height();
    // Spare room of 200 puts the control at 188, 25 puts it at 13, and 24 falls back to 12.
    control->move(spareX < 25 ? 12 : spareX - 12, spareY < 25 ? 12 : spareY - 12);
    control->raise();
}

PreviewPanZoom::PreviewPanZoom(QScrollArea* area, ZoomBy zoomBy)
    : QObject(area)
    , area_(area)
    , zoomBy_(std::move(zoomBy))
{
    // The viewport, not the scroll area, receives the mouse events over the canvas area. Being a
    // child of the area, this filter is destroyed with it.
    area_->viewport()->installEventFilter(this);
}

bool PreviewPanZoom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != area_->viewport()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Wheel: {
        // angleDelta counts eighths of a degree: 120 gives 1.08, -120 about 0.926 and a fine step
        // of 60 about 1.039. Consuming the event keeps the area from scrolling as well.
        auto* wheel = static_cast<QWheelEvent*>(event);
        // 1.08 per notch of 15 degrees, as the page viewer zooms.
        zoomBy_(std::pow(1.08, wheel->angleDelta().y() / 8.0 / 15.0), wheel->position().toPoint());
        event->accept();
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) {
            return false;
        }
        dragging_ = true;
        lastMouse_ = mouse->position().toPoint();
        area_->viewport()->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseMove: {
        if (!dragging_) {
            return false;
        }
        const QPoint now = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Old minus new, so the canvas follows the pointer: moving from x = 100 to 90 adds 10 to
        // the scroll bar.
        const QPoint delta = lastMouse_ - now;
        area_->horizontalScrollBar()->setValue(area_->horizontalScrollBar()->value() + delta.x());
        area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->value() + delta.y());
        // Updated even when a bar is at its limit, so reversing the drag there moves the canvas at
        // once.
        lastMouse_ = now;
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Releasing another button leaves the drag running.
        if (!dragging_ || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
            return false;
        }
        dragging_ = false;
        area_->viewport()->setCursor(Qt::OpenHandCursor);
        return true;
    default:
        return false;
    }
}

} // namespace doc::ui
