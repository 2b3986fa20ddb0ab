#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QEvent;
class QLabel;
class QScrollArea;
class QWidget;

namespace doc::ui {

// The scroll area of a preview card: the canvas label centred in it, the
// hand cursor on its viewport.
QScrollArea* createPreviewScroll(QWidget* parent, QLabel* canvas);

// The 320-pixel parameter column beside a preview: the tool's editor (may be
// null) in a scroll area taking the column's height. Callers may add more
// below it through the column's QVBoxLayout.
QWidget* createParamColumn(QWidget* parent, QWidget* editor);

// Zooms a preview about `anchor` (a viewport position): `rescale` resizes
// the area's canvas, and the scroll bars then bring the canvas point that
// was under the anchor back under it.
void zoomAboutPoint(QScrollArea* area, QPoint anchor, const std::function<void()>& rescale);

// The zoom control floats 12 px inside the viewport's bottom-right corner;
// on an axis with less than 25 px to spare, 12 px from its left or top.
void placeZoomControl(QWidget* control, const QWidget* viewport);

// Drag-to-pan and wheel zoom on a preview scroll area's viewport. The owner
// turns each wheel notch's factor into its own zoom about the pointer.
class PreviewPanZoom : public QObject {
public:
    using ZoomBy = std::function<void(double factor, QPoint anchor)>;

    PreviewPanZoom(QScrollArea* area, ZoomBy zoomBy);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollArea* area_;
    ZoomBy zoomBy_;
    bool dragging_ = false;
    QPoint lastMouse_;
};

} // namespace doc::ui
