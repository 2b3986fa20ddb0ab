#pragma once

#include "doc-domain/records/image_asset_ref.h"
#include "doc-ui/widgets/canvastoolbar.h"

#include <QColor>
#include <QFont>
#include <QGraphicsObject>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>

// One annotation on the canvas, in page pixels. The kind numbers double as
// the canvas's annotation tool numbers; 10 to 12 are tools only and never
// stored (10 and 11 are also a raster patch's effect).
struct AnnotationShape {
    enum Kind : int {
        KindNone = 0,
        KindFreehand = 1,
        KindRect = 2,
        KindEllipse = 3,
        KindTriangle = 4,
        KindStar = 5,
        KindArrow = 6,
        KindSticker = 7,
        KindText = 8,
        KindRasterPatch = 9,
        KindMosaicArea = 10,
        KindBlurArea = 11,
        KindTextArea = 12,
    };

    // The kinds drawn inside a box from start to end.
    static bool isBoxKind(int kind) { return kind >= KindRect && kind <= KindRasterPatch; }

    QUuid id;
    int kind = KindNone;
    int rasterEffect = 0;
    QPen pen;
    QPainterPath path;
    QPointF start;
    QPointF end;
    QImage image;
    doc::domain::ImageAssetRef imageAsset;
    QRectF rect;
    QString text;
    QFont font;
    QColor textColor;
    bool fillEnabled = false;
    QColor fillColor;
    int rasterStrength = 0;
};

// The annotation layer of the canvas: a child of the page image item whose
// coordinates are page pixels. It paints the shapes, decorates the selected
// one, and lets the user draw, select, move and resize them. Mosaic, blur and
// text boxes are only marked here; the owner renders them and adds them back.
class AnnotationItem : public QGraphicsObject {
    Q_OBJECT

public:
    explicit AnnotationItem(QGraphicsItem* parent = nullptr);

    void setTool(int tool);
    int tool() const { return m_tool; }
    void setCurrentStyle(const CanvasToolBar::ToolStyle& style);

    QList<AnnotationShape> shapes() const { return m_shapes; }
    void setShapes(const QList<AnnotationShape>& shapes, bool notify);
    AnnotationShape shapeAt(int index) const;
    QRectF shapeBounds(int index) const;
    int selectedIndex() const { return m_selectedIndex; }
    bool hasSelectedShape() const;
    void setSelectedShape(int index);
    bool removeSelectedShape();

    void addSticker(const QImage& image, const QPointF& centre, double scaleFactor);
    void addText(const QString& text, const QRectF& rect, const QFont& font);
    void addRasterPatch(const QImage& image, const QRectF& rect, int effect, int strength);
    void replaceShape(int index, const AnnotationShape& shape, bool notify);
    void updateTextShape(int index, const QString& text, const QFont& font, const QColor& color);

    bool hitsAnnotation(const QPointF& position) const;
    int handleAt(const QPointF& position) const;
    int shapeIndexAt(const QPointF& position) const;

    // The style given to new shapes.
    QColor strokeColor() const { return m_strokeColor; }
    double strokeWidth() const { return m_strokeWidth; }
    bool fillEnabled() const { return m_fillEnabled; }
    QColor fillColor() const { return m_fillColor; }
    int fontPixelSize() const { return m_fontPixelSize; }
    QString fontFamily() const { return m_fontFamily; }
    bool fontBold() const { return m_fontBold; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    static QPainterPath buildShapePath(int kind, const QPointF& start, const QPointF& end, const QPainterPath& path);
    static QPointF handlePoint(int handle, const QRectF& rect);
    static void setShapeRect(AnnotationShape& shape, const QRectF& rect);

signals:
    void shapesChanged();
    void selectedShapeChanged(int shapeIndex);
    void shapeGeometryChanged(int shapeIndex);
    void rasterRectRequested(int tool, const QRectF& rectPx);
    void textEditRequested(int shapeIndex);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    void paintShape(QPainter* painter, const AnnotationShape& shape) const;
    void appendShape(AnnotationShape shape);
    void changeSelection(int index);
    void setItemCursor(Qt::CursorShape shape);
    void resetDrag();
    double handleSize() const;
    QRectF resizedRect(const QPointF& point) const;

    int m_tool = AnnotationShape::KindNone;
    Qt::CursorShape m_cursorShape = Qt::ArrowCursor;
    bool m_cursorSet = false;

    QColor m_strokeColor = QColor(227, 66, 79);
    double m_strokeWidth = 2.5;
    bool m_fillEnabled = false;
    QColor m_fillColor = QColor(255, 209, 102);
    int m_fontPixelSize = 32;
    QString m_fontFamily = QStringLiteral("Noto Sans SC");
    bool m_fontBold = false;

    QList<AnnotationShape> m_shapes;
    int m_selectedIndex = -1;

    bool m_dragging = false;
    AnnotationShape m_pending;
    QPointF m_lastFreehandPoint;
    bool m_hasLastFreehandPoint = false;

    bool m_moving = false;
    QPointF m_pressPosition;
    QRectF m_grabRect;
    int m_activeHandle = 0;
};
