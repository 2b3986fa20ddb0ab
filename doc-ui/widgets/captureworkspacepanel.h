#pragma once

#include "doc-imaging/book/book_geometry.h"
#include "doc-imaging/vision/page_region.h"
#include "doc-ui/widgets/camerapreviewsurface.h"

#include <QtCore/QRectF>
#include <QtGui/QImage>
#include <QtGui/QPolygonF>
#include <QtWidgets/QWidget>

#include <utility>

class ImageViewer;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVideoSink;

// The outline style of everything drawn on the live preview.
void paintTrackedPolygon(QPainter* painter, const QPolygonF& polygon, qreal width);

// The spinner veil laid over a busy widget; it never takes mouse input.
class CaptureLoadingIndicator : public QWidget {
public:
    CaptureLoadingIndicator(QWidget* parent, const QString& accessibleName);
    void start(const QString& title, const QString& detail);
    void stop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* spinTimer_ = nullptr;
    int spinAngle_ = 0;
    QString title_;
    QString detail_;
};

// The centre panel of both capture pages: a mode chooser, the live camera
// page (preview, region selections, live detection overlays) and the
// scanner result page. It owns no capture logic: the pages push frames,
// results and messages in, and it reports what the user does.
class CaptureWorkspacePanel : public QWidget {
    Q_OBJECT

public:
    explicit CaptureWorkspacePanel(QWidget* parent = nullptr);
    ~CaptureWorkspacePanel() override;

    void setWorkspaceMode(int index);
    int workspaceMode() const;
    void setCameraHeader(const QString& title, const QString& hint);
    void setScannerHeader(const QString& title, const QString& hint);
    void resetCameraPreview(const QString& placeholder);
    void showCameraLoading(bool keepFrame);
    void hideCameraLoading();
    void setCameraSettingsEnabled(bool enabled);
    QRect cameraSettingsButtonRect() const;
    QSize previewRequestSize() const;
    QVideoSink* cameraVideoSink();
    void setGpuPreviewActive(bool active);
    bool isGpuPreviewActive() const;

    void showFrameWithDocumentQuad(const QImage& frame, const QPolygonF& quad, const QString& label);
    void showFrameWithDocumentQuads(const QImage& frame, const QList<QPolygonF>& quads, const QString& label);
    void showFrameWithContour(const QImage& frame, const QPolygonF& points);
    void clearLiveContour();
    void showFrameWithBookAnalysis(const QImage& frame, const doc::imaging::BookGeometry& geometry,
                                   const QList<QImage>& masks);
    void showFrameWithDocumentDetection(const QImage& frame, const doc::imaging::PageRegion& region);
    void setFaceHighlights(const QList<QRectF>& rects, const QSize& frameSize);
    void clearFaceHighlights();
    void setBarcodeHighlights(const QList<QRectF>& rects, const QSize& frameSize, bool deferRefresh, bool keepActive);
    void setActiveBarcodeHighlight(int index);
    void clearBarcodeHighlights();

    void showScannerMessage(const QString& message);
    void showScannerProcessing(const QString& message);
    void setScannerImage(const QImage& image);

    // Region selections, normalised to the frame (0..1), at most 20.
    void setRegionSelectionEnabled(bool enabled);
    // Locks only while a selection exists.
    void setRegionSelectionOptions(bool multiTarget, bool locked, bool keepAspect);
    void setSelectionsLocked(bool locked);
    void setSelectionEditable(bool editable);
    void setCameraSelections(const QList<QRectF>& selections);
    QList<QRectF> cameraSelections() const { return selections_; }
    bool selectionsLocked() const { return selectionsLocked_; }

    // Overlay state, as the preview paints it.
    QImage cameraFrame() const { return cameraFrame_; }
    QList<QPolygonF> documentQuads() const { return documentQuads_; }
    QString detectionLabel() const { return detectionLabel_; }
    QList<QRectF> barcodeRects() const { return barcodeRects_; }
    int activeBarcode() const { return activeBarcode_; }
    // The page masks tinted for the last debug paint, kept while the masks
    // and the picture's size stay the same.
    QList<QImage> tintedMaskCache() const { return tintedMaskCache_; }
    CameraPreviewSurface* previewSurface() const { return previewSurface_; }

    void paintPreviewOverlays(QPainter* painter, const PreviewDisplayMapping& mapping);

public slots:
    void onRotateScannerLeft();
    void onRotateScannerRight();

signals:
    void cameraSelectionsChanged(QList<QRectF> selections);
    void cameraSelectionLockChanged(bool locked);
    void cameraSettingsRequested();
    void cameraBarcodeHighlightActivated(int index);
    void cameraPreviewRendererFailed(QString reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildUi();
    QWidget* buildModeChooser();
    QWidget* buildCameraPage();
    QWidget* buildScannerPage();
    // Takes a frame in and clears the overlays of the other kinds.
    bool intakeFrame(const QImage& frame);
    void clearAnalysisOverlays();
    void dropTintedMasks();
    void paintBookOverlay(QPainter* painter, const PreviewDisplayMapping& mapping);
    void paintBookMasks(QPainter* painter, const QRectF& target);
    void refreshCameraPreview();
    void refreshScannerView();
    void raiseCameraChrome();
    void updateSelectionControls();
    QRectF selectionToWidget(const QRectF& normalised) const;
    QPointF widgetToNormalised(const QPointF& point) const;
    bool handleSelectionEvent(QEvent* event);
    void paintSelections(QPainter* painter);
    // The selection and handle (-1: the body) under a widget point.
    std::pair<int, int> hitTestSelection(const QPointF& point) const;
    void beginSelectionEdit(const QPointF& point);
    void updateSelectionEdit(const QPointF& point);
    void commitSelectionEdit();
    void cancelSelectionEdit();
    void finishSelectionEdit(bool undo);
    void updateSelectionCursor(const QPointF& point);

    QStackedWidget* workspaceStack_ = nullptr;
    QLabel* cameraTitleLabel_ = nullptr;
    QLabel* cameraHintLabel_ = nullptr;
    QPushButton* deleteSelectionButton_ = nullptr;
    QPushButton* clearSelectionsButton_ = nullptr;
    QPushButton* lockSelectionsButton_ = nullptr;
    CameraPreviewSurface* previewSurface_ = nullptr;
    QWidget* selectionOverlay_ = nullptr;
    QPushButton* settingsButton_ = nullptr;
    CaptureLoadingIndicator* cameraLoadingIndicator_ = nullptr;
    QLabel* scannerTitleLabel_ = nullptr;
    QLabel* scannerHintLabel_ = nullptr;
    QStackedWidget* scannerStack_ = nullptr;
    QLabel* scannerPlaceholderLabel_ = nullptr;
    ImageViewer* scannerViewer_ = nullptr;
    CaptureLoadingIndicator* scannerLoadingIndicator_ = nullptr;

    QImage cameraFrame_;
    QList<QPolygonF> documentQuads_;
    QPolygonF liveContour_;
    QString detectionLabel_;
    doc::imaging::BookGeometry bookGeometry_;
    doc::imaging::PageRegion documentRegion_;
    QList<QImage> bookPageMasks_;
    QList<QImage> tintedMaskCache_;
    QList<qint64> tintedMaskKeys_;
    QSize tintedMaskSize_;
    bool bookOverlayValid_ = false;
    bool documentOverlayValid_ = false;
    QList<QRectF> barcodeRects_;
    QList<QRectF> faceRects_;
    int activeBarcode_ = -1;
    // The barcode rectangle under a preview point, the last drawn first; -1 for none.
    int barcodeHighlightAt(const QPointF& point) const;
    void placeSettingsButton();
    QImage scannerImage_;
    int scannerRotation_ = 0;

    bool selectionEnabled_ = false;
    bool multiTarget_ = false;
    bool selectionsLocked_ = false;
    bool selectionEditable_ = true;
    bool keepAspect_ = false;
    QList<QRectF> selections_;
    int currentSelection_ = -1;
    enum class SelectionEditMode { None, Create, Move, Resize };
    SelectionEditMode editMode_ = SelectionEditMode::None;
    int dragHandle_ = -1;
    bool editCreatedSelection_ = false;
    QPointF dragStart_;
    QRectF editOriginalRect_;
};
