#pragma once

#include "doc-ui/widgets/annotationitem.h"
#include "doc-ui/widgets/imageviewer.h"

#include <QList>
#include <QPointF>
#include <QPointer>

// The viewer of one comparison cell: the canvas with temporary red ink. Ink
// lies over the preview only; it never changes the image's pixels.
class ComparisonViewer : public ImageViewer {
public:
    explicit ComparisonViewer(QWidget* parent = nullptr);
    ~ComparisonViewer() override;

    void setPenMode(bool on);
    bool penMode() const { return m_penMode; }
    // Drops a stroke being drawn; the strokes before its press stay.
    void cancelStroke();

    AnnotationItem* inkLayer() const { return m_inkLayer; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void commitInk();

    QPointer<AnnotationItem> m_inkLayer;
    QList<AnnotationShape> m_shapesAtPress;
    QPointF m_lastPointerPos;
    bool m_penMode = false;
    bool m_leftButtonDown = false;
};
