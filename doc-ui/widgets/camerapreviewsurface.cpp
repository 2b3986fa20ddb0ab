/*
 * Shows the camera picture in one of two ways and keeps an overlay widget on top of either. In
 * raster mode setFrame stores an image and paintEvent draws it; in GPU mode frames go into the
 * video sink of a QML layer and paintEvent fills just the background. displayMapping tells both
 * the painting code and the owner where the picture lies, using the video size or the image size
 * depending on the mode. Asking for the sink or activating the GPU preview triggers the single
 * attempt to build that layer, and disableGpuPreview is the common way back to raster.
 */
#include "doc-ui/widgets/camerapreviewsurface.h"

#include "doc-integration/camera/camera_perf_sampler.h"
#include "doc-ui/widgets/captureworkspacepanel.h"

#include <QtCore/QDebug>
#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGRendererInterface>
#include <QtQuickWidgets/QQuickWidget>

// Fits the source into the view with its aspect ratio kept and centres it. Example: 1920x1080 in
// 800x600 scales to 800x450 with offsets 0 and 75, so the transform takes source point (1920,
// 1080) to (800, 525).
PreviewDisplayMapping makePreviewDisplayMapping(const QSize& source, const QSize& view)
{
    PreviewDisplayMapping mapping;
    mapping.sourceSize = source;
    mapping.viewSize = view;
    // An early return leaves targetRect empty, so isUsable() is false and callers draw no picture.
    if (!source.isValid() || source.isEmpty() || view.isEmpty()) {
        return mapping;
    }
    const QSize scaled = source.scaled(view, Qt::KeepAspectRatio);
    // Integer scaling can reduce a very thin source to nothing: 4000x1 in 100x100 becomes 100x0.
    if (scaled.isEmpty()) {
        return mapping;
    }
    const int offsetX = (view.width() - scaled.width()) / 2;
    const int offsetY = (view.height() - scaled.height()) / 2;
    mapping.targetRect = QRectF(offsetX, offsetY, scaled.width(), scaled.height());
    // Points are scaled first and then shifted, so the offsets are in view pixels, not source
    // pixels.
    mapping.transform = QTransform::fromTranslate(offsetX, offsetY)
                            .scale(double(scaled.width()) / source.width(), double(scaled.height()) / source.height());
    return mapping;
}

QSize scaledPreviewRequestSize(const QSize& size)
{
    if (size.isEmpty()) {
        return {};
    }
    // Rounds to the nearest pixel, halves upwards: a side of 801 gives 1201.5 and so 1202.
    const auto side = [](int value) { return qMax(1, int(std::lround(value * 1.5))); };
    return {side(size.width()), side(size.height())};
}

// The stage pointer is kept, not the text, so it must outlive the scope; string literals do.
CameraPerfScope::CameraPerfScope(const char* stage, const QSize& frameSize)
    : stage_(stage)
    , frameSize_(frameSize)
{
    if (doc::integration::cameraPerfEnabled()) {
        timer_.start();
    }
}

CameraPerfScope::~CameraPerfScope()
{
    // A timer that was not started is invalid, which doubles as the "timing was off" flag. Turning
    // timing on in the middle of a scope therefore records nothing for it. The sample is in
    // microseconds.
    if (timer_.isValid()) {
        doc::integration::recordCameraPerfSample(stage_, timer_.nsecsElapsed() / 1000, frameSize_);
    }
}

CameraPreviewSurface::CameraPreviewSurface(CaptureWorkspacePanel* owner, QWidget* parent)
    : QWidget(parent)
    , owner_(owner)
{
    // Qt does not clear the background of an opaque widget, so paintEvent has to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setAttribute(Qt::WA_MouseTracking, true);
    vectorOverlay_ = new QWidget(this);
    vectorOverlay_->setObjectName(QStringLiteral("cameraPreviewVectorOverlay"));
    vectorOverlay_->setAttribute(Qt::WA_NoSystemBackground, true);
    vectorOverlay_->setAttribute(Qt::WA_TranslucentBackground, true);
    // Mouse events pass through the overlay to this surface, which has mouse tracking on.
    vectorOverlay_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // The overlay is a plain QWidget; its paint events are handled in eventFilter below.
    vectorOverlay_->installEventFilter(this);
    vectorOverlay_->setGeometry(0, 0, width(), height());
    vectorOverlay_->show();
}

CameraPreviewSurface::~CameraPreviewSurface() = default;

void CameraPreviewSurface::setFrame(const QImage& frame)
{
    // A null frame is ignored and the last picture stays. Clearing the picture is the job of
    // setPlaceholderText.
    if (frame.isNull()) {
        return;
    }
    frame_ = frame;
    if (!placeholderText_.isNull()) {
        placeholderText_ = QString();
    }
    update();
    vectorOverlay_->update();
}

void CameraPreviewSurface::setPlaceholderText(const QString& text)
{
    // Dropping the frame makes the raster mapping unusable, which is what lets paintEvent reach
    // the text branch.
    frame_ = QImage();
    placeholderText_ = text;
    update();
    vectorOverlay_->update();
}

void CameraPreviewSurface::refreshOverlay()
{
    vectorOverlay_->update();
}

// The first call may build the GPU layer. A null result means raster mode, and frames must then
// come through setFrame.
QVideoSink* CameraPreviewSurface::videoSink()
{
    return ensureGpuPreview() && videoSink_ ? videoSink_.data() : nullptr;
}

PreviewDisplayMapping CameraPreviewSurface::displayMapping() const
{
    // Until the first video frame reports its size, GPU mode falls back to the size of the last
    // raster frame. With neither a frame nor GPU mode, the invalid QSize() makes the mapping
    // unusable.
    const QSize source = gpuActive_ && gpuVideoSize_.isValid() ? gpuVideoSize_ : frame_.size();
    return makePreviewDisplayMapping(frame_.isNull() && !gpuActive_ ? QSize() : source, size());
}

QRect CameraPreviewSurface::displayRect() const
{
    return displayMapping().targetRect.toAlignedRect();
}

// The first match wins. The backend name is compared without regard to case or outer spaces, so "
// Software " counts as software, while the platform name must match exactly.
RasterPreviewReason rasterPreviewReason(const QString& quickBackend, const QString& platformName,
                                        QSGRendererInterface::GraphicsApi api)
{
    if (quickBackend.trimmed().toLower() == QLatin1String("software")) {
        return RasterPreviewReason::SoftwareQuickBackend;
    }
    // The offscreen platform has no window system to composite a Qt Quick layer into.
    if (platformName == QLatin1String("offscreen")) {
        return RasterPreviewReason::OffscreenPlatform;
    }
    if (api == QSGRendererInterface::Software || api == QSGRendererInterface::Null) {
        return RasterPreviewReason::NoHardwareRenderer;
    }
    return RasterPreviewReason::None;
}

bool CameraPreviewSurface::ensureGpuPreview()
{
    if (gpuAttempted_) {
        return gpuAvailable_;
    }
    // Set before any work starts, so a failed attempt is not repeated and a nested call gets the
    // current gpuAvailable_ instead of building a second layer.
    gpuAttempted_ = true;
    const QSGRendererInterface::GraphicsApi api = QQuickWindow::graphicsApi();
    switch (rasterPreviewReason(qEnvironmentVariable("QT_QUICK_BACKEND"), QGuiApplication::platformName(), api)) {
    case RasterPreviewReason::SoftwareQuickBackend:
        qInfo().noquote() << "[CameraPreview] Qt Quick software backend requested; using raster preview";
        return false;
    case RasterPreviewReason::OffscreenPlatform:
        qInfo().noquote() << "[CameraPreview] offscreen platform; using raster preview";
        return false;
    case RasterPreviewReason::NoHardwareRenderer:
        qWarning().noquote() << QStringLiteral(
                                    "[CameraPreview] Qt Quick hardware renderer unavailable; using raster preview. "
                                    "graphicsApi=%1")
                                    .arg(int(api));
        return false;
    case RasterPreviewReason::None:
        break;
    }
    gpuLayer_ = new QQuickWidget(this);
    gpuLayer_->setObjectName(QStringLiteral("cameraGpuPreviewLayer"));
    gpuLayer_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    gpuLayer_->setFocusPolicy(Qt::NoFocus);
    gpuLayer_->setResizeMode(QQuickWidget::SizeRootObjectToView);
    gpuLayer_->setClearColor(QColor(248, 250, 252, 255));
    gpuLayer_->setGeometry(0, 0, width(), height());
    gpuLayer_->hide();
    // Qt ends the application on a scene graph error if nothing is connected to this signal, so
    // the connection is also what makes the fallback possible.
    connect(gpuLayer_, &QQuickWidget::sceneGraphError, this,
            [this](QQuickWindow::SceneGraphError, const QString& message) {
                disableGpuPreview(message.trimmed().isEmpty() ? QStringLiteral("Qt Quick scene graph failed")
                                                              : message);
            });
    // The lambda runs directly in the thread that emits the signal, while the renderer in use can
    // be queried. The switch to raster is queued, so the layer is not hidden in the middle of
    // scene graph setup, and the QPointer covers a surface destroyed before the call arrives.
    const QPointer<CameraPreviewSurface> self(this);
    connect(
        gpuLayer_->quickWindow(), &QQuickWindow::sceneGraphInitialized, this,
        [self, window = QPointer<QQuickWindow>(gpuLayer_->quickWindow())] {
            if (!window) {
                return;
            }
            const auto used = window->rendererInterface()->graphicsApi();
            if (used == QSGRendererInterface::Software || used == QSGRendererInterface::Null) {
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, used] {
                        if (self) {
                            self->disableGpuPreview(
                                QStringLiteral("Qt Quick selected a non-GPU renderer (%1)").arg(int(used)));
                        }
                    },
                    Qt::QueuedConnection);
            }
        },
        Qt::DirectConnection);
    connect(gpuLayer_, &QQuickWidget::statusChanged, this, [this](QQuickWidget::Status status) {
        if (status == QQuickWidget::Error) {
            disableGpuPreview(QStringLiteral("camera preview QML failed"));
        }
    });
    // The handlers above are connected first because a qrc source can load, and report its status,
    // within this call.
    gpuLayer_->setSource(QUrl(QStringLiteral("qrc:/quillo/Quillo/CameraPreview/CameraGpuPreview.qml")));
    if (gpuLayer_->status() == QQuickWidget::Ready && gpuLayer_->rootObject()) {
        videoSink_ = gpuLayer_->rootObject()->property("videoSink").value<QVideoSink*>();
        if (videoSink_) {
            connect(videoSink_.data(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
                // Invalid frames, such as the empty one pushed on deactivation, do not touch the
                // size. The overlay is repainted on a size change rather than for each frame,
                // since its mapping depends on the size alone.
                if (frame.isValid() && frame.size() != gpuVideoSize_) {
                    gpuVideoSize_ = frame.size();
                    if (gpuActive_) {
                        vectorOverlay_->update();
                    }
                }
            });
            gpuAvailable_ = true;
            qInfo().noquote() << QStringLiteral("[CameraPreview] GPU-composited renderer ready; graphicsApi=%1")
                                     .arg(int(api));
            return true;
        }
        disableGpuPreview(QStringLiteral("QML VideoOutput has no video sink"));
        return false;
    }
    for (const QQmlError& error : gpuLayer_->errors()) {
        qWarning().noquote() << "[CameraPreview]" << error.toString();
    }
    disableGpuPreview(QStringLiteral("camera preview QML unavailable"));
    return false;
}

void CameraPreviewSurface::disableGpuPreview(const QString& reason)
{
    // Read before the flags are cleared. A failure during the first attempt emits no signal, as
    // the caller already learns of it from the return value; losing a layer that was ready does
    // emit one.
    const bool wasUsable = gpuActive_ || gpuAvailable_;
    gpuAvailable_ = false;
    gpuActive_ = false;
    gpuVideoSize_ = QSize(-1, -1);
    if (videoSink_) {
        videoSink_->setVideoFrame(QVideoFrame());
    }
    if (gpuLayer_) {
        gpuLayer_->hide();
    }
    update();
    vectorOverlay_->update();
    qWarning().noquote() << "[CameraPreview] GPU preview disabled:" << reason;
    // Emitted last, so a receiver already finds the surface in raster mode.
    if (wasUsable) {
        emit gpuPreviewFailed(reason);
    }
}

void CameraPreviewSurface::setGpuPreviewActive(bool active)
{
    bool madeUnavailable = false;
    if (active) {
        const bool available = ensureGpuPreview();
        // Nothing changes if GPU mode is already on, or if it was off and cannot be had.
        if (gpuActive_ == available) {
            return;
        }
        gpuActive_ = available;
        if (available && gpuLayer_) {
            gpuLayer_->setGeometry(0, 0, width(), height());
            gpuLayer_->show();
            // The layer is created after the overlay and would sit above it, hiding the overlay
            // drawings.
            gpuLayer_->lower();
        }
        madeUnavailable = !available;
    } else {
        if (!gpuActive_) {
            return;
        }
        gpuActive_ = false;
        madeUnavailable = true;
    }
    if (madeUnavailable) {
        // Forgetting the size and pushing an empty frame keeps the next activation from starting
        // with the old picture or its mapping.
        gpuVideoSize_ = QSize(-1, -1);
        if (videoSink_) {
            videoSink_->setVideoFrame(QVideoFrame());
        }
        if (gpuLayer_) {
            gpuLayer_->hide();
        }
    }
    update();
    vectorOverlay_->update();
}

void CameraPreviewSurface::paintEvent(QPaintEvent*)
{
    const CameraPerfScope timing("ui.render.surface", frame_.size());
    QPainter painter(this);
    // The fill comes before the rounded clip, so the corners are painted too, as an opaque widget
    // requires.
    painter.fillRect(rect(), QColor(248, 250, 252));
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.setClipPath(clip, Qt::ReplaceClip);
    const PreviewDisplayMapping mapping = displayMapping();
    if (!gpuActive_ && mapping.isUsable()) {
        const CameraPerfScope base("ui.paint.base", frame_.size());
        // Nearest-pixel scaling keeps the cost of each live frame low.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(mapping.targetRect, frame_);
    } else if (!gpuActive_ && !placeholderText_.trimmed().isEmpty()) {
        painter.setClipping(false);
        painter.setPen(QColor(100, 116, 139));
        QFont font = painter.font();
        font.setPixelSize(13);
        painter.setFont(font);
        painter.drawText(rect().adjusted(24, 24, -24, -24), Qt::AlignCenter | Qt::TextWordWrap, placeholderText_);
    }
}

// Paints the overlay in place of its own paint event and returns true so that event goes no
// further. The owner draws first, and the dashed border ends up on top.
bool CameraPreviewSurface::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != vectorOverlay_ || event->type() != QEvent::Paint) {
        return QWidget::eventFilter(watched, event);
    }
    QPainter painter(vectorOverlay_);
    const PreviewDisplayMapping mapping = makePreviewDisplayMapping(displayMapping().sourceSize, size());
    if (mapping.isUsable() && owner_) {
        owner_->paintPreviewOverlays(&painter, mapping);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QBrush(QColor(216, 225, 234)), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(vectorOverlay_->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    return true;
}

void CameraPreviewSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the two child layers, so they follow the surface's size by hand; the GPU
    // layer may not exist yet.
    if (gpuLayer_) {
        gpuLayer_->setGeometry(0, 0, width(), height());
    }
    vectorOverlay_->setGeometry(0, 0, width(), height());
}
