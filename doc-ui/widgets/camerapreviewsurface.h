#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QTransform>
#include <QtQuick/QSGRendererInterface>
#include <QtWidgets/QWidget>

class CaptureWorkspacePanel;
class QQuickWidget;
class QVideoSink;

// How a preview frame is fitted into the preview widget.
struct PreviewDisplayMapping {
    QSize sourceSize;
    QSize viewSize;
    QRectF targetRect;
    QTransform transform;

    bool isUsable() const { return sourceSize.isValid() && targetRect.width() > 0 && targetRect.height() > 0; }
};

PreviewDisplayMapping makePreviewDisplayMapping(const QSize& source, const QSize& view);
// The size in which preview frames are asked for: 1.5 times the widget.
QSize scaledPreviewRequestSize(const QSize& size);

// Why the GPU layer is not even tried, from the QT_QUICK_BACKEND value, the
// platform's name and the graphics API Qt Quick would pick.
enum class RasterPreviewReason { None, SoftwareQuickBackend, OffscreenPlatform, NoHardwareRenderer };
RasterPreviewReason rasterPreviewReason(const QString& quickBackend, const QString& platformName,
                                        QSGRendererInterface::GraphicsApi api);

// Times one stage of the preview path when camera timing is on.
class CameraPerfScope {
public:
    CameraPerfScope(const char* stage, const QSize& frameSize);
    ~CameraPerfScope();
    CameraPerfScope(const CameraPerfScope&) = delete;
    CameraPerfScope& operator=(const CameraPerfScope&) = delete;

private:
    const char* stage_;
    QSize frameSize_;
    QElapsedTimer timer_;
};

// The live camera picture: raster frames painted by the widget, or video
// composited by Qt Quick straight from the camera's sink. The GPU layer is
// tried once; whatever fails leaves the surface in raster mode for good. A
// transparent layer on top asks the owner to paint the overlays.
class CameraPreviewSurface : public QWidget {
    Q_OBJECT

public:
    CameraPreviewSurface(CaptureWorkspacePanel* owner, QWidget* parent);
    ~CameraPreviewSurface() override;

    void setFrame(const QImage& frame);
    void setPlaceholderText(const QString& text);
    void refreshOverlay();
    QVideoSink* videoSink();
    void setGpuPreviewActive(bool active);
    bool isGpuPreviewActive() const { return gpuActive_; }
    PreviewDisplayMapping displayMapping() const;
    QRect displayRect() const;
    QImage frame() const { return frame_; }
    QString placeholderText() const { return placeholderText_; }

signals:
    void gpuPreviewFailed(QString reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool ensureGpuPreview();
    void disableGpuPreview(const QString& reason);

    CaptureWorkspacePanel* owner_ = nullptr;
    QImage frame_;
    QString placeholderText_;
    QSize gpuVideoSize_ = QSize(-1, -1);
    QQuickWidget* gpuLayer_ = nullptr;
    QWidget* vectorOverlay_ = nullptr;
    QPointer<QVideoSink> videoSink_;
    bool gpuActive_ = false;
    bool gpuAttempted_ = false;
    bool gpuAvailable_ = false;
};
