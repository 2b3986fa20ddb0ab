/*
 * Shows one image in a graphics view that can be zoomed and panned, with a pixmap rendered to suit
 * the current zoom. Scene coordinates stay the page's logical pixels whatever resolution the
 * pixmap has. Zoom changes keep m_zoomScale equal to the view's transform and then schedule a
 * render; a worker thread scales the source, and the GUI thread applies the result if its
 * generation is still current. While m_fitMode is set the image is fitted again on a resize, and
 * zooming by hand clears it. Mouse presses are offered to annotations, barcode highlights, panning
 * and selection in that order.
 */
#include "doc-ui/widgets/imageviewer.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QThreadPool>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Limits for zooming by hand and by animation, 10 % to 1000 %. zoomFit sets the transform directly
// and is not held to them, so a very large page can be shown below 10 %.
constexpr double kMinScale = 0.1;
constexpr double kMaxScale = 10.0;
// Up to this many pixels an image becomes a pixmap on the GUI thread in a
// few milliseconds.
constexpr qint64 kQuickPixmapPixels = 1024 * 1024;

double clampScale(double scale)
{
    return std::min(kMaxScale, std::max(kMinScale, scale));
}

// Draws whatever pixmap it holds stretched into the page's logical
// rectangle, so scene coordinates stay page pixels while the pixmap follows
// the zoom.
class AdaptivePixmapItem : public QGraphicsPixmapItem {
public:
    // The base class's own pixmap stays null, which is why bounds, shape and painting are all
    // overridden to work from the members here.
    AdaptivePixmapItem(const QPixmap& pixmap, const QSize& logicalSize) { setDisplayPixmap(pixmap, logicalSize); }

    void setDisplayPixmap(const QPixmap& pixmap, const QSize& logicalSize)
    {
        const QRectF rect(0, 0, logicalSize.width(), logicalSize.height());
        if (rect != m_logicalRect) {
            // Has to come before the rectangle changes, or the scene's index would keep the old
            // bounds. A new resolution of the same page leaves the rectangle alone and needs just
            // the repaint.
            prepareGeometryChange();
            m_logicalRect = rect;
        }
        m_pixmap = pixmap;
        update();
    }

    const QPixmap& displayPixmap() const { return m_pixmap; }

    QRectF boundingRect() const override { return m_logicalRect; }

    QPainterPath shape() const override
    {
        QPainterPath path;
        path.addRect(m_logicalRect);
        return path;
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        if (m_logicalRect.width() <= 0 || m_logicalRect.height() <= 0) {
            return;
        }
        if (m_pixmap.isNull()) {
            // Blank paper while the first pixmap is rendered in the background.
            painter->fillRect(m_logicalRect, Qt::white);
            return;
        }
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawPixmap(m_logicalRect, m_pixmap, QRectF(0, 0, m_pixmap.width(), m_pixmap.height()));
    }

private:
    QPixmap m_pixmap;
    QRectF m_logicalRect;
};

// The worker hands its image over whole so that the GUI thread can wrap it
// in a pixmap without another copy.
using RenderedImage = std::shared_ptr<QImage>;

// Runs on a render thread and does the scaling and the format conversion there, which leaves
// little for the GUI thread to do when it makes the pixmap.
RenderedImage renderDisplayImage(QImage source, QSize target)
{
    QImage result =
        source.size() == target ? source : source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Formats that a raster pixmap can take over as they are, with or without transparency.
    const QImage::Format native = result.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (result.format() != native) {
        result.convertTo(native);
    }
    // Detach from the viewer's source here, off the GUI thread.
    result.detach();
    return std::make_shared<QImage>(std::move(result));
}

// Display renders run on threads of their own: held on Qt's global pool, a
// render would keep from it the pieces of large fills and scaling that the
// GUI thread's painting hands to that pool and waits for.
struct DisplayRenderPool : QThreadPool {
    DisplayRenderPool()
    {
        setMaxThreadCount(2);
        // Qt runs this routine while the application object is being destroyed, so no render is
        // still at work when the rest is taken down. The pool is built on first use, so the
        // routine is registered with the first render.
        qAddPostRoutine(&waitForDisplayRenders);
    }
    static void waitForDisplayRenders();
};
Q_GLOBAL_STATIC(DisplayRenderPool, displayRenderPool)

void DisplayRenderPool::waitForDisplayRenders()
{
    // A Q_GLOBAL_STATIC yields null once its object has been destroyed.
    if (DisplayRenderPool* pool = displayRenderPool()) {
        pool->waitForDone();
    }
}

} // namespace

ImageViewer::ImageViewer(QWidget* parent)
    : QGraphicsView(parent)
{
    setScene(new QGraphicsScene(this));
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setStyleSheet(QStringLiteral(
        "QScrollBar:vertical, QScrollBar:horizontal, QScrollBar::add-page:vertical, "
        "QScrollBar::sub-page:vertical, QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal "
        "{ background: #F1F5F9; }"));
    setBackgroundBrush(QColor(241, 245, 249));
    setFrameShape(QFrame::NoFrame);
    setDragMode(QGraphicsView::NoDrag);
    // Hover cursors need move events while no button is pressed.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    // Every scheduleDisplayRefresh starts this timer anew, so a run of wheel steps leads to a
    // single render, 90 ms after the last one.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(90);
    connect(m_refreshTimer, &QTimer::timeout, this, &ImageViewer::refreshDisplayPixmap);

    ensureSelectionButtons();
}

ImageViewer::~ImageViewer()
{
    // No edit may commit into a scene that is being torn down.
    if (m_textEditor) {
        m_textEditor->removeEventFilter(this);
    }
}

void ImageViewer::resetScenePointers()
{
    scene()->clear();
    m_imageItem = nullptr;
    m_annotationItem = nullptr;
    // The scene deleted the highlight items; only the pointers are left.
    m_ocrHighlights.clear();
    m_barcodeHighlights.clear();
    // The list is already empty here, so this call finds no deleted item in it.
    clearBarcodeHighlights();
    m_selectionRectItem = nullptr;
    m_splitLineItem = nullptr;
}

// Needs an empty scene, so resetScenePointers has to run first. The scale is left to the caller,
// who sets it before asking for a render.
void ImageViewer::showNewImage(const QImage& image, QSize logicalSize, const QPixmap& interim)
{
    m_sourceImage = image;
    m_logicalSize = logicalSize;
    // Converting a full page to a pixmap here would stall the GUI thread for
    // a noticeable time, so the first pixmap of a large image is rendered in
    // the background like every later one; until it arrives the item draws
    // `interim` (the previous revision of the same page) or blank paper. A
    // small image is shown at once.
    const bool quick = qint64(image.width()) * image.height() <= kQuickPixmapPixels;
    // An image of 1024 x 1024 is just small enough to be converted here; a page scan of 2480 x
    // 3508 is not.
    auto* item = new AdaptivePixmapItem(quick ? QPixmap::fromImage(image) : interim, logicalSize);
    scene()->addItem(item);
    m_imageItem = item;
    // An invalid size records that the image has no pixmap of its own yet, and renderDisplayNow
    // starts a render on that sign.
    m_lastDisplaySize = quick ? image.size() : QSize();
    setSceneRect(QRectF(0, 0, logicalSize.width(), logicalSize.height()));
    ensureAnnotationItem();
    // The selection outlives a change of image; only its overlay went with the old scene and is
    // drawn again.
    if (m_selection.width() > 0 && m_selection.height() > 0) {
        updateSelectionOverlay();
    }
}

void ImageViewer::setImage(const QImage& image)
{
    if (image.isNull()) {
        return;
    }
    // A render still running for the old image now fails the check in applyDisplayPixmap.
    ++m_renderGeneration;
    m_refreshTimer->stop();
    // An open text edit has to be finished while the annotation item exists, because the next call
    // deletes it with the scene.
    finishInlineTextEdit(true);
    resetScenePointers();
    showNewImage(image, image.size(), QPixmap());
    m_fitMode = true;
    zoomFit();
    // Follows the fit, so the first render is made for the scale that is actually shown.
    renderDisplayNow();
}

// Swaps in another rendering of a page and keeps the zoom and the centre, unless the view was
// fitted. The logical size may differ from the image's: a 2000 x 2800 image with a logical size of
// 1000 x 1400 keeps the scene at 1000 x 1400. An invalid logical size means the image's own.
void ImageViewer::replaceImage(const QImage& image, QSize logicalSize)
{
    if (!logicalSize.isValid()) {
        logicalSize = image.size();
    }
    if (image.isNull()) {
        return;
    }
    ++m_renderGeneration;
    m_refreshTimer->stop();
    finishInlineTextEdit(true);

    const bool hadImage = m_imageItem != nullptr;
    // Read before the scene is cleared, since clearing it and setting a new scene rectangle can
    // move the view.
    const QPointF centre = hadImage ? mapToScene(viewport()->rect().center()) : QPointF(0, 0);
    const double scale = m_zoomScale;
    const bool wasFit = m_fitMode;
    // The same page's previous pixmap stands in until the new one is drawn,
    // when it covers the same page rectangle.
    const QPixmap interim = hadImage && logicalSize == m_logicalSize
                                ? static_cast<AdaptivePixmapItem*>(m_imageItem)->displayPixmap()
                                : QPixmap();

    resetScenePointers();
    showNewImage(image, logicalSize, interim);

    if (!hadImage || wasFit) {
        m_fitMode = true;
        zoomFit();
    } else {
        // The transform is set up from scratch, so the view's scale and m_zoomScale start out
        // equal.
        resetTransform();
        QGraphicsView::scale(scale, scale);
        m_zoomScale = m_targetScale = scale;
        m_fitMode = false;
        // Centred after scaling, because the range of the scroll bars depends on the scale.
        centerOn(centre);
        emitZoomChanged();
    }
    renderDisplayNow();
}

void ImageViewer::clearImage()
{
    // A further animation step would change the scale again after it has been reset below.
    if (m_zoomAnimation && m_zoomAnimation->state() == QAbstractAnimation::Running) {
        m_zoomAnimation->stop();
    }
    finishInlineTextEdit(false);
    resetScenePointers();
    m_sourceImage = QImage();
    m_lastDisplaySize = QSize();
    ++m_renderGeneration;
    m_refreshTimer->stop();
    m_logicalSize = QSize();
    m_zoomScale = m_targetScale = 1.0;
    m_fitMode = true;
    resetTransform();
    // Unlike setImage and replaceImage, this drops the selection too, and the two signals at the
    // end pass the reset values on.
    m_selection = QRectF(0, 0, 0, 0);
    m_annotationItem = nullptr;
    updateSelectionButtons();
    emit zoomChanged(100);
    emit selectionChanged(QRectF(0, 0, 0, 0));
}

int ImageViewer::zoomPercent() const
{
    return qRound(m_zoomScale * 100.0);
}

// Works from the source and not from the pixmap on screen, so the result does not depend on the
// zoom, and its pixels match scene coordinates one to one.
QImage ImageViewer::imageAtLogicalSize() const
{
    if (m_sourceImage.isNull()) {
        return {};
    }
    if (m_logicalSize.isValid() && m_logicalSize != m_sourceImage.size()) {
        return m_sourceImage.scaled(m_logicalSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return m_sourceImage;
}

// Chooses the pixmap size for the current zoom and starts a render when the present pixmap is too
// far from it. It returns at once; applyDisplayPixmap receives the result later.
void ImageViewer::refreshDisplayPixmap()
{
    if (!m_imageItem || m_sourceImage.isNull() || !m_logicalSize.isValid() || !viewport()) {
        return;
    }
    const double dpr = viewport()->devicePixelRatioF();
    const QTransform t = transform();
    const double sx = std::abs(t.m11());
    const double sy = std::abs(t.m22());
    if (sx <= 0 || sy <= 0) {
        return;
    }
    const double r = std::max(dpr, 1.0);
    // Device pixels needed, with 8 % to spare: a logical width of 1000 at scale 0.5 and a pixel
    // ratio of 2 gives 1000 * 0.5 * 2 * 1.08 = 1080.
    int tw = std::max(1, qRound(m_logicalSize.width() * sx * r * 1.08));
    int th = std::max(1, qRound(m_logicalSize.height() * sy * r * 1.08));
    // The source has no more detail than this to offer; beyond it the item stretches the pixmap
    // while painting.
    tw = std::min(tw, m_sourceImage.width());
    th = std::min(th, m_sourceImage.height());
    const QSize target = m_sourceImage.size().scaled(QSize(tw, th), Qt::KeepAspectRatio);

    // A render is worth it only when the wanted size moved by more than 8 %.
    if (m_lastDisplaySize.isValid()
        && std::abs(target.width() - m_lastDisplaySize.width()) <= std::max(2, qRound(target.width() * 0.08))
        && std::abs(target.height() - m_lastDisplaySize.height()) <= std::max(2, qRound(target.height() * 0.08))) {
        // For a target 1080 wide the tolerance is 86, so a pixmap between 994 and 1166 wide is
        // kept if its height is as close.
        return;
    }

    // Two renders can run side by side and the older may finish last; with a new number for each,
    // only the one started last is applied.
    const quint64 generation = ++m_renderGeneration;
    auto* watcher = new QFutureWatcher<RenderedImage>(this);
    connect(watcher, &QFutureWatcher<RenderedImage>::finished, this, [this, watcher, generation]() {
        RenderedImage rendered = watcher->result();
        watcher->deleteLater();
        applyDisplayPixmap(rendered ? std::move(*rendered) : QImage(), generation);
    });
    // The source is passed by value, which shares its pixels without copying them. A later change
    // of m_sourceImage does not reach the worker.
    watcher->setFuture(QtConcurrent::run(static_cast<QThreadPool*>(displayRenderPool()), &renderDisplayImage, m_sourceImage, target));
}

// Runs on the GUI thread, where pixmaps have to be made. A result is dropped when a later render,
// a new image or clearImage has raised the generation since it was started.
void ImageViewer::applyDisplayPixmap(QImage image, quint64 generation)
{
    if (generation != m_renderGeneration || image.isNull() || !m_imageItem) {
        return;
    }
    const QSize size = image.size();
    static_cast<AdaptivePixmapItem*>(m_imageItem)
        ->setDisplayPixmap(QPixmap::fromImage(std::move(image)), m_logicalSize);
    // Noted only when the pixmap is in place, so until then refreshDisplayPixmap compares with
    // what is really on screen.
    m_lastDisplaySize = size;
}

void ImageViewer::renderDisplayNow()
{
    // A new image without a pixmap of its own yet has nothing worth waiting
    // for the zoom to settle on.
    if (!m_lastDisplaySize.isValid()) {
        m_refreshTimer->stop();
        refreshDisplayPixmap();
    }
}

void ImageViewer::scheduleDisplayRefresh()
{
    if (m_refreshTimer && m_imageItem && !m_sourceImage.isNull()) {
        m_refreshTimer->start();
    }
}

void ImageViewer::emitZoomChanged()
{
    emit zoomChanged(qRound(m_zoomScale * 100.0));
}

void ImageViewer::applyZoomScale(double scale)
{
    const double s = clampScale(scale);
    // At a limit nothing changes and no signal is sent, for example when zooming in further at
    // 10.0.
    if (qFuzzyCompare(s, m_zoomScale)) {
        return;
    }
    QGraphicsView::scale(s / m_zoomScale, s / m_zoomScale);
    m_zoomScale = s;
    updateSelectionButtons();
    positionInlineTextEditor();
    emitZoomChanged();
}

// Scrolls by the distance the point has moved on screen: if it now lies at x = 340 and belongs at
// 300, the scroll value rises by 40. The scroll bars hold the value within their range, so near an
// edge the point may not get all the way back.
void ImageViewer::keepScenePointUnder(const QPointF& scenePoint, const QPoint& viewportPoint)
{
    const QPoint now = mapFromScene(scenePoint);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + (now.x() - viewportPoint.x()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + (now.y() - viewportPoint.y()));
}

// Works in two ways. With `centrePan` the scene point travels to the middle of the view; without
// it the point is held under m_anchorViewportX and m_anchorViewportY, which the caller must set
// first.
void ImageViewer::animateZoomTo(double scale, const QPointF& scenePoint, bool centrePan)
{
    if (!m_zoomAnimation) {
        m_zoomAnimation = new QVariantAnimation(this);
        m_zoomAnimation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_zoomAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { onAnimationStep(value.toDouble()); });
        connect(m_zoomAnimation, &QVariantAnimation::finished, this, &ImageViewer::onAnimationFinished);
    }
    if (m_zoomAnimation->state() == QAbstractAnimation::Running) {
        // An animation stopped halfway does not emit finished, so onAnimationFinished does not run
        // for the abandoned target.
        m_zoomAnimation->stop();
    }
    m_animationCentrePan = centrePan;
    m_animationStartCentre = mapToScene(viewport()->rect().center());
    m_anchorScenePoint = scenePoint;
    m_targetScale = clampScale(scale);
    m_zoomAnimation->setDuration(centrePan ? 260 : 180);
    m_zoomAnimation->setStartValue(m_zoomScale);
    m_zoomAnimation->setEndValue(m_targetScale);
    m_zoomAnimation->start();
}

void ImageViewer::onAnimationStep(double value)
{
    applyZoomScale(value);
    if (m_animationCentrePan) {
        const int duration = std::max(1, m_zoomAnimation->duration());
        // The centre follows the same easing curve as the scale, so both arrive together. At t =
        // 0.5 the view is centred halfway between the start and the goal.
        const double t = m_zoomAnimation->easingCurve().valueForProgress(
            std::min(1.0, double(m_zoomAnimation->currentTime()) / duration));
        centerOn(m_animationStartCentre + t * (m_anchorScenePoint - m_animationStartCentre));
    } else {
        keepScenePointUnder(m_anchorScenePoint, QPoint(m_anchorViewportX, m_anchorViewportY));
    }
}

void ImageViewer::onAnimationFinished()
{
    // The animated target was computed in advance and clamped, and resizes are not followed while
    // the animation runs, so an exact fit is made at the end. zoomFit schedules the render itself.
    if (m_animationCentrePan && m_fitMode) {
        zoomFit();
    } else {
        scheduleDisplayRefresh();
    }
}

void ImageViewer::zoomIn()
{
    m_fitMode = false;
    // Steps from the scale reached so far, so a second call during an animation multiplies the
    // current value and not the earlier target.
    const double target = clampScale(m_zoomScale * 1.15);
    m_anchorViewportX = viewport()->width() / 2;
    m_anchorViewportY = viewport()->height() / 2;
    animateZoomTo(target, mapToScene(QPoint(m_anchorViewportX, m_anchorViewportY)), false);
}

void ImageViewer::zoomOut()
{
    m_fitMode = false;
    // Divides by the factor that zoomIn multiplies with, so one step undoes the other away from
    // the limits.
    const double target = clampScale(m_zoomScale / 1.15);
    m_anchorViewportX = viewport()->width() / 2;
    m_anchorViewportY = viewport()->height() / 2;
    animateZoomTo(target, mapToScene(QPoint(m_anchorViewportX, m_anchorViewportY)), false);
}

// Jumps to 100 % without animation; a running one is stopped first, or its next step would
// override the jump.
void ImageViewer::zoomReset()
{
    if (!m_imageItem) {
        return;
    }
    if (m_zoomAnimation && m_zoomAnimation->state() == QAbstractAnimation::Running) {
        m_zoomAnimation->stop();
    }
    m_fitMode = false;
    resetTransform();
    m_zoomScale = m_targetScale = 1.0;
    updateSelectionButtons();
    positionInlineTextEditor();
    emitZoomChanged();
    scheduleDisplayRefresh();
}

void ImageViewer::zoomFit()
{
    if (!m_imageItem) {
        return;
    }
    if (m_zoomAnimation && m_zoomAnimation->state() == QAbstractAnimation::Running) {
        m_zoomAnimation->stop();
    }
    fitInView(m_imageItem, Qt::KeepAspectRatio);
    // Read back from the transform because fitInView picks the scale itself. The aspect ratio is
    // kept, so the horizontal factor stands for both.
    m_zoomScale = m_targetScale = transform().m11();
    m_fitMode = true;
    updateSelectionButtons();
    positionInlineTextEditor();
    emitZoomChanged();
    scheduleDisplayRefresh();
}

// Switches between 100 % and the fitted view. It returns false and changes nothing when the click
// is off the image, lands on an annotation or a barcode highlight, or when a tool, the selection
// mode or a text edit is active.
bool ImageViewer::fitOnDoubleClick(const QPoint& viewportPosition)
{
    if (!m_imageItem || m_annotationTool != AnnotationShape::KindNone || m_selectionMode || m_textEditor) {
        return false;
    }
    const QPointF scenePoint = mapToScene(viewportPosition);
    if (!m_imageItem->boundingRect().contains(m_imageItem->mapFromScene(scenePoint))) {
        return false;
    }
    if (annotationHit(scenePoint) || barcodeHighlightAt(scenePoint) >= 0) {
        return false;
    }
    const bool animating = m_zoomAnimation && m_zoomAnimation->state() == QAbstractAnimation::Running;
    // During an animation the scale being approached counts, so a second double click turns back
    // instead of going on.
    const double s = animating ? m_targetScale : m_zoomScale;
    // A fitted view that happens to be at 100 % takes the other branch, which ends the fit mode
    // and centres the clicked point.
    if (qFuzzyCompare(s, 1.0) && !m_fitMode) {
        m_fitMode = true;
        // Measured without scroll bars, since those on screen now may disappear at the fitted
        // scale.
        const QSize available = maximumViewportSize() - QSize(4, 4);
        const QRectF bounds = m_imageItem->sceneBoundingRect();
        // The tighter side decides: 1000 x 800 available for an image of 2000 x 1000 gives the
        // smaller of 0.5 and 0.8.
        const double fit = std::min(available.width() / bounds.width(), available.height() / bounds.height());
        animateZoomTo(fit, bounds.center(), true);
    } else {
        m_fitMode = false;
        animateZoomTo(1.0, scenePoint, true);
    }
    return true;
}

bool ImageViewer::annotationHit(const QPointF& scenePoint) const
{
    return m_annotationItem && m_annotationItem->hitsAnnotation(m_annotationItem->mapFromScene(scenePoint));
}

void ImageViewer::setViewportCursor(Qt::CursorShape shape)
{
    // The last shape is remembered so that a stream of mouse moves does not set the same cursor
    // over and over.
    if (!viewport() || shape == m_viewportCursor) {
        return;
    }
    m_viewportCursor = shape;
    viewport()->setCursor(QCursor(shape));
}

void ImageViewer::startPan(QMouseEvent* event)
{
    m_panning = true;
    m_lastPanPosition = event->position().toPoint();
    setViewportCursor(Qt::ClosedHandCursor);
    event->accept();
}

void ImageViewer::wheelEvent(QWheelEvent* event)
{
    if (!m_imageItem) {
        event->ignore();
        return;
    }
    // A running animation would otherwise overwrite the wheel's scale at its next step.
    if (m_zoomAnimation && m_zoomAnimation->state() == QAbstractAnimation::Running) {
        m_zoomAnimation->stop();
    }
    m_fitMode = false;
    // A usual wheel notch reports 120, and 120 * 0.125 / 15 = 1, so it zooms by 8 %. Smaller
    // deltas act as fractions of the exponent, and two half notches multiply to exactly one whole.
    const double factor = std::pow(1.08, event->angleDelta().y() * 0.125 / 15.0);
    const QPoint anchor = event->position().toPoint();
    // Taken before the scale changes, so that the same point can be put back under the pointer
    // afterwards.
    const QPointF sceneAnchor = mapToScene(anchor);
    applyZoomScale(clampScale(factor * m_zoomScale));
    m_targetScale = m_zoomScale;
    keepScenePointUnder(sceneAnchor, anchor);
    scheduleDisplayRefresh();
    event->accept();
}

bool ImageViewer::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture && m_imageItem) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            if (m_zoomAnimation && m_zoomAnimation->state() == QAbstractAnimation::Running) {
                m_zoomAnimation->stop();
            }
            m_fitMode = false;
            const QPoint anchor = gesture->position().toPoint();
            const QPointF sceneAnchor = mapToScene(anchor);
            // The gesture reports a relative change: 0.1 becomes a factor of 1.1, and -0.1 a
            // factor of 0.9.
            applyZoomScale(clampScale((gesture->value() + 1.0) * m_zoomScale));
            m_targetScale = m_zoomScale;
            keepScenePointUnder(sceneAnchor, anchor);
            scheduleDisplayRefresh();
            event->accept();
            return true;
        }
    }
    return QGraphicsView::viewportEvent(event);
}

// The order of the tests decides who gets the press. The move and release handlers have to agree
// with it, so that a drag stays with whoever took its press.
void ImageViewer::mousePressEvent(QMouseEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool left = event->button() == Qt::LeftButton;
    const QPointF scenePoint = mapToScene(event->position().toPoint());

    // With Shift or Ctrl held the press passes the tool by, which leaves a way to pan while a tool
    // is active.
    if (m_annotationTool != AnnotationShape::KindNone && left && !shift && !ctrl) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    if (m_annotationTool == AnnotationShape::KindNone && left && !shift && !ctrl && m_annotationItem && m_imageItem
        && !m_selectionMode && annotationHit(scenePoint)) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    if (!m_selectionMode && left && m_imageItem) {
        const int drawn = barcodeHighlightAt(scenePoint);
        if (drawn >= 0) {
            // Translates the index of the drawn rectangle into that of the result; without an
            // entry the drawn index is used as it is.
            const int result = m_barcodeResultIndex.value(drawn, drawn);
            setActiveBarcodeHighlight(result);
            emit barcodeHighlightActivated(result, viewport()->mapToGlobal(event->position().toPoint()));
            event->accept();
            return;
        }
    }
    // Outside selection mode a plain left press that nothing above has claimed pans. In selection
    // mode that press draws, so panning there takes the middle button, Shift or Ctrl.
    if (event->button() == Qt::MiddleButton || (left && shift) || (!m_selectionMode && left)) {
        startPan(event);
        return;
    }
    if (m_selectionMode && left && m_imageItem) {
        if (ctrl) {
            startPan(event);
            return;
        }
        selectionPress(scenePoint);
        event->accept();
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void ImageViewer::mouseMoveEvent(QMouseEvent* event)
{
    const bool leftHeld = event->buttons().testFlag(Qt::LeftButton);
    if (m_annotationTool != AnnotationShape::KindNone && !m_panning && leftHeld) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    if (m_annotationTool == AnnotationShape::KindNone && !m_panning && leftHeld) {
        // An annotation that accepted the press holds the scene's mouse grab, so with no tool
        // active the grabber shows that the drag belongs to it.
        QGraphicsItem* grabber = scene()->mouseGrabberItem();
        if ((m_annotationItem && grabber == m_annotationItem) || (!m_annotationItem && !grabber)) {
            QGraphicsView::mouseMoveEvent(event);
            return;
        }
    }
    const QPoint position = event->position().toPoint();
    if (!m_selectionMode && m_imageItem && !m_barcodeRects.isEmpty()) {
        trackBarcodeHover(position);
    }
    if (m_panning) {
        // Moving the pointer 10 pixels to the right lowers the scroll value by 10, so the image
        // follows the hand.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + (m_lastPanPosition.x() - position.x()));
        verticalScrollBar()->setValue(verticalScrollBar()->value() + (m_lastPanPosition.y() - position.y()));
        m_lastPanPosition = position;
        event->accept();
        return;
    }
    const QPointF scenePoint = mapToScene(position);
    if (hasSelectionDrag()) {
        selectionMove(scenePoint);
        event->accept();
        return;
    }
    if (!m_selectionMode && m_imageItem) {
        if (m_barcodeRects.isEmpty()) {
            QGraphicsView::mouseMoveEvent(event);
            return;
        }
        if (barcodeHighlightAt(scenePoint) >= 0) {
            setViewportCursor(Qt::PointingHandCursor);
            event->accept();
            return;
        }
    }
    if (m_selectionMode && m_imageItem) {
        updateSelectionHoverCursor(scenePoint);
        event->accept();
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void ImageViewer::mouseReleaseEvent(QMouseEvent* event)
{
    const bool left = event->button() == Qt::LeftButton;
    // A pan begun with a modifier key can end while a tool is active, so m_panning is tested
    // before the release goes to the tool.
    if (m_annotationTool != AnnotationShape::KindNone && !m_panning && left) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    if (m_annotationTool == AnnotationShape::KindNone && !m_panning && left) {
        QGraphicsItem* grabber = scene()->mouseGrabberItem();
        if ((m_annotationItem && grabber == m_annotationItem) || (!m_annotationItem && !grabber)) {
            QGraphicsView::mouseReleaseEvent(event);
            return;
        }
    }
    if (m_panning) {
        m_panning = false;
        setViewportCursor(m_selectionMode ? Qt::CrossCursor : Qt::ArrowCursor);
        event->accept();
        return;
    }
    if (hasSelectionDrag()) {
        selectionRelease();
        event->accept();
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void ImageViewer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        // With no annotation selected, or when the deletion does not succeed, the key goes on to
        // the base class.
        if (hasSelectedAnnotation() && deleteSelectedAnnotation()) {
            event->accept();
            return;
        }
    } else if (event->key() == Qt::Key_Escape) {
        handleEscape();
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void ImageViewer::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_imageItem) {
        const QPointF scenePoint = mapToScene(event->pos());
        // A click beside the image is ignored at the end, so that the parent widget can offer a
        // menu of its own.
        if (m_imageItem->boundingRect().contains(m_imageItem->mapFromScene(scenePoint))) {
            emit imageContextMenuRequested(viewport()->mapToGlobal(event->pos()));
            event->accept();
            return;
        }
    }
    event->ignore();
}

void ImageViewer::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    const bool animating = m_zoomAnimation && m_zoomAnimation->state() == QAbstractAnimation::Running;
    // Fitting now would stop the animation. One that is heading for the fitted view fits again
    // when it finishes, so the new size is still taken into account.
    if (m_fitMode && m_imageItem && !animating) {
        zoomFit();
    }
    updateSelectionButtons();
    positionInlineTextEditor();
}

// Called for scrolling by bar, by pan or through a zoom, so the selection buttons and the inline
// text editor keep their place over the image.
void ImageViewer::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    updateSelectionButtons();
    positionInlineTextEditor();
}
