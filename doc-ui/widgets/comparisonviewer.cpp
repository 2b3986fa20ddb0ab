#include "doc-ui/widgets/comparisonviewer.h"

#include <QMouseEvent>
#include <QPointingDevice>
#include <QSignalBlocker>

namespace {

const QColor kInkColour(QStringLiteral("#EF4444"));
constexpr double kInkScreenWidth = 3.0;

} // namespace

ComparisonViewer::ComparisonViewer(QWidget* parent)
    : ImageViewer(parent)
{
}

ComparisonViewer::~ComparisonViewer() = default;

void ComparisonViewer::mousePressEvent(QMouseEvent* event)
{
    const bool left = event->button() == Qt::LeftButton;
    if (left) {
        m_shapesAtPress = annotationShapes();
        m_leftButtonDown = true;
        m_lastPointerPos = event->position();
        if (m_penMode && m_inkLayer) {
            // 3 screen pixels at the zoom the stroke is drawn at.
            CanvasToolBar::ToolStyle style;
            style.strokeColor = kInkColour;
            style.strokeWidth = kInkScreenWidth / std::max(transform().m11(), 0.001);
            style.fillEnabled = m_inkLayer->fillEnabled();
            style.fillColor = m_inkLayer->fillColor();
            style.fontFamily = m_inkLayer->fontFamily();
            style.fontBold = m_inkLayer->fontBold();
            style.fontPixelSize = m_inkLayer->fontPixelSize();
            m_inkLayer->setCurrentStyle(style);
        }
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (!m_penMode && left) {
        // Outside pen mode every left drag pans, also one that starts on ink.
        event->setModifiers(modifiers | Qt::ShiftModifier);
    }
    ImageViewer::mousePressEvent(event);
    event->setModifiers(modifiers);
}

void ComparisonViewer::mouseMoveEvent(QMouseEvent* event)
{
    m_lastPointerPos = event->position();
    ImageViewer::mouseMoveEvent(event);
}

void ComparisonViewer::mouseReleaseEvent(QMouseEvent* event)
{
    ImageViewer::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_leftButtonDown = false;
    }
}

void ComparisonViewer::hideEvent(QHideEvent* event)
{
    cancelStroke();
    QWidget::hideEvent(event);
}

bool ComparisonViewer::viewportEvent(QEvent* event)
{
    return ImageViewer::viewportEvent(event);
}

void ComparisonViewer::setPenMode(bool on)
{
    cancelStroke();
    m_penMode = on;
    setAnnotationsEnabled(false);
    setAnnotationTool(on ? AnnotationShape::KindFreehand : AnnotationShape::KindNone);
    AnnotationItem* annotations = annotationItem();
    if (!m_inkLayer && annotations) {
        auto* layer = new AnnotationItem(annotations->parentItem());
        layer->setZValue(annotations->zValue() + 1.0);
        layer->setTool(AnnotationShape::KindFreehand);
        connect(layer, &AnnotationItem::shapesChanged, this, [this] { commitInk(); });
        m_inkLayer = layer;
    }
    if (m_inkLayer) {
        m_inkLayer->setEnabled(on);
        m_inkLayer->setVisible(on);
    }
}

void ComparisonViewer::commitInk()
{
    if (!m_inkLayer) {
        return;
    }
    QList<AnnotationShape> strokes = annotationShapes();
    strokes.append(m_inkLayer->shapes());
    m_inkLayer->setShapes({}, false);
    setAnnotationShapes(strokes, true);
}

void ComparisonViewer::cancelStroke()
{
    if (!m_leftButtonDown) {
        return;
    }
    AnnotationItem* annotations = annotationItem();
    const QSignalBlocker viewerBlock(this);
    std::optional<QSignalBlocker> annotationBlock;
    std::optional<QSignalBlocker> inkBlock;
    if (annotations) {
        annotationBlock.emplace(annotations);
    }
    if (m_inkLayer) {
        inkBlock.emplace(m_inkLayer.data());
    }
    QMouseEvent release(QEvent::MouseButtonRelease, m_lastPointerPos,
                        QPointF(viewport()->mapToGlobal(m_lastPointerPos.toPoint())), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    ImageViewer::mouseReleaseEvent(&release);
    m_leftButtonDown = false;
    if (m_inkLayer) {
        m_inkLayer->setShapes({}, false);
    }
    setAnnotationShapes(m_shapesAtPress, true);
}
