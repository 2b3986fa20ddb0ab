/*
 * Declares a graphics view that shows one page image and lets the user zoom, pan, select a region,
 * pick barcode highlights and draw annotations on it. Hosts drive it through the public setters
 * and slots and hear back through signals, so it holds no pointer to its host. Input arrives in
 * the event overrides, in viewport pixels, while the selection, hit-test and annotation helpers
 * take scene points. Zoom, page item and logical size are shared by all these parts, so a change
 * to any of them also concerns the overlays and the inline text editor.
 */
#pragma once

#include "doc-ui/widgets/annotationitem.h"
#include "doc-ui/widgets/canvastoolbar.h"

#include <QFont>
#include <QGraphicsView>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>

// Forward declarations are enough for classes used here through pointers. The two project headers
// above must be included in full, because AnnotationShape::KindNone and the nested
// CanvasToolBar::ToolStyle need complete types.
class QGraphicsLineItem;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QVariantAnimation;

// The page canvas. Scene coordinates are logical page pixels whatever the
// resolution of the pixmap drawn: every overlay (highlights, the selection,
// the annotation layer) is a child of the page item at the origin. The
// pixmap is re-rendered near screen resolution in the background after the
// zoom settles, so large pages draw cheaply at any zoom.
class ImageViewer : public QGraphicsView {
    Q_OBJECT

public:
    // The explicit numbers keep each value fixed if the entries are reordered. None is zero and is
    // also the starting mode.
    enum SelectionActionMode {
        SelectionActionNone = 0,
        SelectionEraseInside = 1,
        SelectionEraseOutside = 2,
        SelectionCopy = 3,
        SelectionCrop = 4,
        SelectionSplitLeftRight = 5,
        SelectionSplitTopBottom = 6,
    };
    // Must follow the enum. It registers the names with Qt's meta-object system, so values can be
    // turned into text and back at run time.
    Q_ENUM(SelectionActionMode)

    explicit ImageViewer(QWidget* parent = nullptr);
    ~ImageViewer() override;

    // Display, zoom and navigation.
    void setImage(const QImage& image);
    // A default-constructed QSize is invalid, not 0 by 0, so an omitted logical size can be told
    // apart from a given one.
    void replaceImage(const QImage& image, QSize logicalSize = QSize());
    void clearImage();
    // The page item pointer doubles as the "has image" flag, so it must be null again once the
    // item is gone. Otherwise this reports an image and callers follow a dangling pointer.
    bool hasImage() const { return m_imageItem != nullptr; }
    int zoomPercent() const;
    double zoomScale() const { return m_zoomScale; }
    bool isFitMode() const { return m_fitMode; }
    // Measured in scene units, so it can differ from displayPixmapSize: a 2000 by 3000 page may be
    // drawn from a 1000 by 1500 pixmap while overlay coordinates still run to 2000 and 3000.
    QSize logicalSize() const { return m_logicalSize; }
    // Pixel size of the pixmap drawn now; invalid without an image.
    QSize displayPixmapSize() const { return m_lastDisplaySize; }
    bool fitOnDoubleClick(const QPoint& viewportPosition);

    // Region actions.
    void setSelectionActionMode(SelectionActionMode mode);
    SelectionActionMode selectionActionMode() const { return m_actionMode; }
    void clearSelection();
    void setSelectionMode(bool on);
    bool isSelectionMode() const { return m_selectionMode; }
    QRectF normalizedSelection() const { return m_selection; }

    // Recognition highlights; rectangles in logical page pixels. Barcode
    // indices everywhere are positions in the list given, also when some
    // rectangles could not be drawn.
    void setOcrLineHighlights(const QList<QRectF>& rects);
    void clearOcrLineHighlights();
    void setBarcodeHighlights(const QList<QRectF>& rects);
    void clearBarcodeHighlights();
    void setActiveBarcodeHighlight(int index);
    int activeBarcodeHighlight() const;
    QPoint barcodeHighlightAnchor(int index) const;

    // Annotations.
    void setAnnotationTool(int tool);
    int annotationTool() const { return m_annotationTool; }
    void setAnnotationsEnabled(bool enabled);
    QList<AnnotationShape> annotationShapes() const;
    void setAnnotationShapes(const QList<AnnotationShape>& shapes, bool notify);
    bool hasAnnotations() const;
    bool hasSelectedAnnotation() const;
    AnnotationShape selectedAnnotation() const;
    bool setSelectedAnnotationStrokeColor(const QColor& color);
    bool setSelectedAnnotationMetric(int value);
    bool setSelectedAnnotationFontFamily(const QString& family);
    bool setSelectedAnnotationBold(bool bold);
    bool setSelectedAnnotationFillEnabled(bool enabled);
    bool setSelectedAnnotationFillColor(const QColor& color);
    bool deleteSelectedAnnotation();
    AnnotationItem* annotationItem() const { return m_annotationItem; }
    int mosaicBlockSize() const { return m_mosaicBlockSize; }
    // Plain assignment: no range check, no signal and no repaint, so this call leaves existing
    // shapes as they are. setBlurStrength behaves the same way.
    void setMosaicBlockSize(int size) { m_mosaicBlockSize = size; }
    int blurStrength() const { return m_blurStrength; }
    void setBlurStrength(int strength) { m_blurStrength = strength; }

    // The inline text editor while a text is being typed, else null.
    QPlainTextEdit* inlineTextEditor() const { return m_textEditor; }

public slots:
    void zoomIn();
    void zoomOut();
    void zoomReset();
    void zoomFit();

signals:
    void zoomChanged(int percent);
    void selectionModeChanged(bool on);
    void selectionChanged(const QRectF& normalizedRect);
    // The enum is written with its class name because moc records parameter types as text, and
    // string-based connections and queued calls look them up by that spelling.
    void selectionActionConfirmed(ImageViewer::SelectionActionMode mode, const QRectF& normalizedRect);
    void selectionActionCancelled(ImageViewer::SelectionActionMode mode);
    void annotationsChanged();
    void annotationStyleEdited(int tool, const CanvasToolBar::ToolStyle& style);
    void annotationSelectionChanged();
    void imageModifiedBySelection(const QImage& newImage);
    void barcodeHighlightActivated(int index, const QPoint& globalPos);
    void barcodeHighlightHovered(int index, const QPoint& globalPos);
    void imageContextMenuRequested(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Viewport events pass through here before the specific mouse, wheel and paint handlers. An
    // event not forwarded to the base class never reaches them.
    bool viewportEvent(QEvent* event) override;
    // Qt calls this for scroll bar changes made in code as well as by the user. The base call does
    // the actual scrolling, so without it the page would stay put.
    void scrollContentsBy(int dx, int dy) override;

    bool isPanning() const { return m_panning; }
    // Derived from the four drag flags, so there is no fifth state to keep in step. A flag left
    // set after the button is released would keep this true. Panning is tracked separately.
    bool hasSelectionDrag() const { return m_creating || m_moving || m_resizing || m_splitting; }

private slots:
    void refreshDisplayPixmap();

private:
    // Display core.
    void showNewImage(const QImage& image, QSize logicalSize, const QPixmap& interim);
    // Deleting a graphics item deletes its children too. As the overlays are children of the page
    // item, their raw pointers and lists go stale together with it and must be reset before
    // anything reads them.
    void resetScenePointers();
    // Takes a QImage because that type may be produced off the GUI thread, whereas a QPixmap
    // belongs on it. Passing by value is cheap, as the pixel data is shared until written.
    void applyDisplayPixmap(QImage image, quint64 generation);
    void scheduleDisplayRefresh();
    void renderDisplayNow();
    void emitZoomChanged();
    void applyZoomScale(double scale);
    void animateZoomTo(double scale, const QPointF& scenePoint, bool centrePan);
    void onAnimationStep(double value);
    void onAnimationFinished();
    // At scale 2 a point at scene x 300 lies 600 pixels from the page's left edge, so holding it
    // under viewport x 100 needs 500 pixels of page scrolled off to the left.
    void keepScenePointUnder(const QPointF& scenePoint, const QPoint& viewportPoint);
    QImage imageAtLogicalSize() const;
    void setViewportCursor(Qt::CursorShape shape);
    void startPan(QMouseEvent* event);
    bool annotationHit(const QPointF& scenePoint) const;

    // Selection actions.
    void leaveSelectionMode();
    QRect selectionPixelRect() const;
    void updateSelectionOverlay();
    void updateSelectionButtons();
    int selectionHandleAt(const QPointF& scenePoint) const;
    // Static, so the result depends on the arguments alone and not on the current selection or
    // zoom.
    static QRectF splitLineRect(const QSize& logicalSize, SelectionActionMode mode, double position);
    void storeSelection(const QRectF& logicalRect);
    QRectF selectionLogicalRect() const;
    void ensureSelectionButtons();
    void onConfirmClicked();
    void onCancelClicked();
    void handleEscape();
    void selectionPress(const QPointF& scenePoint);
    void selectionMove(const QPointF& scenePoint);
    void selectionRelease();
    void updateSelectionHoverCursor(const QPointF& scenePoint);
    Qt::CursorShape restingSelectionCursor() const;

    // Recognition highlights.
    void restyleBarcodeHighlights();
    int barcodeHighlightAt(const QPointF& scenePoint) const;
    void trackBarcodeHover(const QPoint& viewportPosition);

    // Annotation layer.
    void ensureAnnotationItem();
    void onAnnotationGeometryChanged(int shapeIndex);
    void onRasterRectRequested(int tool, const QRectF& rect);
    // Const, so it cannot store its output in the viewer's members; the result goes into the shape
    // the caller passes by reference.
    bool renderRasterPatch(AnnotationShape& shape, int strength) const;
    void emitSelectedAnnotationStyle();
    // Edit is deduced from the argument, so a lambda can be passed. With no body here, the
    // definition must be visible in the source file that uses it, or linking fails.
    template <typename Edit> bool editSelectedAnnotation(Edit edit);

    // Inline text editor.
    void onTextEditRequested(int shapeIndex);
    void beginInlineTextEdit(const QRectF& sceneRect, int shapeIndex, const QString& text, const QFont& font,
                             const QColor& color);
    void finishInlineTextEdit(bool commit);
    void positionInlineTextEditor();
    int inlineEditorTextHeight() const;
    void fitInlineEditorHeight();
    // Static, so callers hand in both the font and the scale, and must ask again when the zoom
    // changes.
    static QFont inlineEditorFont(const QFont& font, double zoomScale);

    QGraphicsPixmapItem* m_imageItem = nullptr;
    QImage m_sourceImage;
    QSize m_logicalSize;
    QSize m_lastDisplaySize;
    QTimer* m_refreshTimer = nullptr;
    // Number to compare with the one handed to applyDisplayPixmap. If a render tagged 7 arrives
    // when this is already 8, it can be recognised as outdated.
    quint64 m_renderGeneration = 0;
    // A factor, not a percentage: 1.0 is 100 percent. The target is held separately because the
    // scale in force lags behind it during an animation.
    double m_zoomScale = 1.0;
    double m_targetScale = 1.0;
    bool m_fitMode = true;
    QVariantAnimation* m_zoomAnimation = nullptr;
    bool m_animationCentrePan = false;
    QPointF m_anchorScenePoint;
    int m_anchorViewportX = 0;
    int m_anchorViewportY = 0;
    QPointF m_animationStartCentre;
    bool m_panning = false;
    QPoint m_lastPanPosition;
    Qt::CursorShape m_viewportCursor = Qt::ArrowCursor;

    SelectionActionMode m_actionMode = SelectionActionNone;
    bool m_selectionMode = false;
    QRectF m_selection;
    bool m_creating = false;
    bool m_moving = false;
    bool m_resizing = false;
    bool m_splitting = false;
    int m_activeHandle = -2;
    QPointF m_dragAnchor;
    QGraphicsRectItem* m_selectionRectItem = nullptr;
    QGraphicsLineItem* m_splitLineItem = nullptr;
    QPushButton* m_confirmButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

    QList<QGraphicsRectItem*> m_ocrHighlights;
    // This list, m_barcodeRects and m_barcodeResultIndex describe the drawn barcodes and must stay
    // in the same order.
    QList<QGraphicsRectItem*> m_barcodeHighlights;
    QList<QRectF> m_barcodeRects;
    // For each drawn barcode rectangle, its position in the list the host
    // gave; the host's result panel counts every result.
    QList<int> m_barcodeResultIndex;
    // Can exceed the number drawn. If the second of four rectangles cannot be drawn, this is 4 and
    // m_barcodeResultIndex holds 0, 2, 3, so the host's index 2 is drawn entry 1.
    int m_barcodeInputCount = 0;
    int m_activeBarcode = -1;
    int m_hoveredBarcode = -1;

    AnnotationItem* m_annotationItem = nullptr;
    int m_annotationTool = AnnotationShape::KindNone;
    int m_mosaicBlockSize = 16;
    int m_blurStrength = 3;

    QPlainTextEdit* m_textEditor = nullptr;
    QRectF m_editAnchor;
    // A list position, not a stable identity: removing an earlier shape during an edit would make
    // it refer to a different one. It starts at -1, which no list entry has.
    int m_editShapeIndex = -1;
    QFont m_editFont;
    QColor m_editColor;
    // Hiding or deleting a focused editor triggers a focus-out event, which can lead back into the
    // finishing code while it is still running; this flag makes that state visible.
    bool m_finishing = false;
};
