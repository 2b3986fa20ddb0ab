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
