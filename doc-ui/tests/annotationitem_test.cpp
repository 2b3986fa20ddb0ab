/*
 * Drives an AnnotationItem on a 500 x 400 canvas with hand-made mouse events and checks the
 * resulting shapes, selection, cursors and signals. The events go straight to the handlers in item
 * coordinates, so no view, event loop or real pointer is involved. Signal spies are created after
 * the setup steps, so their counts cover just the action under test. The expected rectangles are
 * worked out from the canvas size, which is why the fixture fixes it.
 */
#include "doc-ui/widgets/annotationitem.h"

#include "doc-ui/tests/widget_test_support.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Reaches the item's mouse handlers without a view in between.
class DrivenItem : public AnnotationItem {
public:
    using AnnotationItem::AnnotationItem;

    void press(const QPointF& p) { send(QEvent::GraphicsSceneMousePress, p, Qt::LeftButton); }
    void move(const QPointF& p) { send(QEvent::GraphicsSceneMouseMove, p, Qt::LeftButton); }
    void release(const QPointF& p) { send(QEvent::GraphicsSceneMouseRelease, p, Qt::NoButton); }
    // Sends two moves, one at the midpoint and one at the end, so a signal emitted for each move
    // is counted twice per drag.
    void drag(const QPointF& from, const QPointF& to)
    {
        press(from);
        move((from + to) / 2);
        move(to);
        release(to);
    }
    bool pressAccepted(const QPointF& p) { return send(QEvent::GraphicsSceneMousePress, p, Qt::LeftButton); }
    void hover(const QPointF& p)
    {
        QGraphicsSceneHoverEvent event(QEvent::GraphicsSceneHoverMove);
        event.setPos(p);
        hoverMoveEvent(&event);
    }
    void doubleClick(const QPointF& p)
    {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseDoubleClick);
        event.setPos(p);
        event.setButton(Qt::LeftButton);
        mouseDoubleClickEvent(&event);
    }

private:
    bool send(QEvent::Type type, const QPointF& p, Qt::MouseButton button)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setPos(p);
        // As in real Qt events, a move names no changed button in button() and reports the held
        // one in buttons().
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : button);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        // Accepted beforehand, so the value returned at the end shows whether the handler called
        // ignore().
        event.accept();
        if (type == QEvent::GraphicsSceneMousePress) {
            mousePressEvent(&event);
        } else if (type == QEvent::GraphicsSceneMouseMove) {
            mouseMoveEvent(&event);
        } else {
            mouseReleaseEvent(&event);
        }
        return event.isAccepted();
    }
};

class AnnotationItemTest : public ::testing::Test {
protected:
    AnnotationItemTest()
    {
        canvas = new QGraphicsRectItem(0, 0, 500, 400);
        // Without a pen the boundingRect() is exactly 500 x 400; the default pen would widen it by
        // half its width on each side.
        canvas->setPen(Qt::NoPen);
        // The scene owns the canvas and the canvas owns the item, so neither pointer is deleted by
        // the fixture.
        scene.addItem(canvas);
        item = new DrivenItem(canvas);
    }

    // Text, stickers and raster patches keep their box in `rect`, while the other kinds are
    // spanned by `start` and `end`. Filling the wrong pair would leave the shape without a size.
    AnnotationShape box(int kind, const QRectF& r)
    {
        AnnotationShape shape;
        shape.kind = kind;
        shape.id = QUuid::createUuid();
        if (kind == AnnotationShape::KindText || kind == AnnotationShape::KindSticker
            || kind == AnnotationShape::KindRasterPatch) {
            shape.rect = r;
        } else {
            shape.start = r.topLeft();
            shape.end = r.bottomRight();
        }
        return shape;
    }

    QGraphicsScene scene;
    QGraphicsRectItem* canvas = nullptr;
    DrivenItem* item = nullptr;
};

TEST_F(AnnotationItemTest, ATextClickRequestsABoxSizedForTheFont)
{
    struct Case {
        int fontPixelSize;
        QPointF click;
        QRectF expected;
    };
    // The box is 8 font sizes wide and 1.45 high: 32 px gives 256 x 46.4. Small fonts stop at 160
    // x 24, where 10 px would give 80 x 14.5. For 50 px the width is held at 360 instead of 400,
    // while the height is still 72.5.
    const Case cases[] = {
        {32, {10, 10}, {10, 10, 256, 46.4}},
        {10, {10, 10}, {10, 10, 160, 24}},
        {50, {10, 10}, {10, 10, 360, 72.5}},
        // 20 px from the right edge: the box moves left to end at the edge.
        {32, {480, 10}, {244, 10, 256, 46.4}},
    };
    item->setTool(AnnotationShape::KindTextArea);
    for (const Case& c : cases) {
        CanvasToolBar::ToolStyle style;
        style.fontPixelSize = c.fontPixelSize;
        item->setCurrentStyle(style);
        QSignalSpy requested(item, &AnnotationItem::rasterRectRequested);
        // A drag of one pixel in each direction still counts as a click.
        item->drag(c.click, c.click + QPointF(1, 1));
        ASSERT_EQ(requested.count(), 1) << c.fontPixelSize;
        EXPECT_EQ(requested.at(0).at(0).toInt(), int(AnnotationShape::KindTextArea));
        const QRectF got = requested.at(0).at(1).toRectF();
        EXPECT_NEAR(got.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(got.y(), c.expected.y(), 1e-9);
        EXPECT_NEAR(got.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(got.height(), c.expected.height(), 1e-9);
    }
    // The item only asks for a text box; it adds no shape by itself.
    EXPECT_TRUE(item->shapes().isEmpty());
}

TEST_F(AnnotationItemTest, DrawingAddsShapesOnlyForRealDrags)
{
    QSignalSpy changed(item, &AnnotationItem::shapesChanged);
    item->setTool(AnnotationShape::KindRect);
    // Two pixels are too short to count as a drag, so no shape is added. The next drag spans 100 x
    // 70 and is kept, selected and reported once.
    item->drag(QPointF(50, 50), QPointF(52, 50));
    EXPECT_TRUE(item->shapes().isEmpty());
    item->drag(QPointF(50, 50), QPointF(150, 120));
    ASSERT_EQ(item->shapes().size(), 1);
    EXPECT_FALSE(item->shapes().first().id.isNull());
    EXPECT_EQ(item->selectedIndex(), 0);
    EXPECT_EQ(changed.count(), 1);

    // The pencil keeps any stroke, and drops points closer than 0.75 px.
    item->setTool(AnnotationShape::KindFreehand);
    item->press(QPointF(300, 300));
    // Half a pixel from the start is dropped. The next point is measured from the last kept one,
    // so 302 is 2 px away and stays.
    item->move(QPointF(300.5, 300));
    item->move(QPointF(302, 300));
    item->release(QPointF(302, 300));
    ASSERT_EQ(item->shapes().size(), 2);
    const QPainterPath path = item->shapes().last().path;
    // The start, a segment for the 2 px step and the closing segment; Qt
    // stores each quadratic segment as a cubic of three elements.
    EXPECT_EQ(path.elementCount(), 1 + 2 * 3);

    // Mosaic areas are only marked; the owner renders them.
    item->setTool(AnnotationShape::KindMosaicArea);
    QSignalSpy marked(item, &AnnotationItem::rasterRectRequested);
    // Dragged up and to the left on purpose: the reported rectangle must still have a positive
    // size.
    item->drag(QPointF(400, 300), QPointF(350, 250));
    ASSERT_EQ(marked.count(), 1);
    EXPECT_EQ(marked.at(0).at(1).toRectF(), QRectF(350, 250, 50, 50));
    EXPECT_EQ(item->shapes().size(), 2);

    // Without a tool, a press on empty canvas is left to the view.
    item->setTool(AnnotationShape::KindNone);
    EXPECT_FALSE(item->pressAccepted(QPointF(450, 50)));
    EXPECT_EQ(item->selectedIndex(), -1);
}

TEST_F(AnnotationItemTest, CornerResizeKeepsTheAspectOfShapesButNotOfTextBoxes)
{
    item->setShapes({box(AnnotationShape::KindRect, QRectF(100, 100, 100, 50)),
                     box(AnnotationShape::KindText, QRectF(100, 250, 100, 50))},
                    false);
    item->setSelectedShape(0);
    // The pointer asks for 200 x 70, which is 2 times the width but 1.4 times the height. The
    // larger factor applies to both sides and gives 200 x 100.
    item->drag(QPointF(200, 150), QPointF(300, 170));
    EXPECT_EQ(item->shapeBounds(0), QRectF(100, 100, 200, 100));

    item->setSelectedShape(1);
    // The text box follows the pointer on each axis separately: 60 wider and 10 higher.
    item->drag(QPointF(200, 300), QPointF(260, 310));
    EXPECT_EQ(item->shapeBounds(1), QRectF(100, 250, 160, 60));

    // The left edge dragged past the right one leaves a minimum-width box
    // against the old right edge: 1.5 x the handle size of a 500 px canvas.
    const double minimum = 1.5 * 6.0;
    // Grabs the middle of the left edge, as the box now spans y from 250 to 310. The minimum is 9,
    // so the left edge stops at 251.
    item->drag(QPointF(100, 280), QPointF(400, 280));
    EXPECT_EQ(item->shapeBounds(1), QRectF(260 - minimum, 250, minimum, 60));
}

TEST_F(AnnotationItemTest, MovesStayOnTheCanvas)
{
    item->setShapes({box(AnnotationShape::KindEllipse, QRectF(100, 100, 80, 40))}, false);
    QSignalSpy geometry(item, &AnnotationItem::shapeGeometryChanged);
    QSignalSpy changed(item, &AnnotationItem::shapesChanged);
    // The pointer travels by (-340, 10). That would put x at -240, so it is held at 0, while y
    // still moves to 110. Geometry is reported for both moves, the finished change once.
    item->drag(QPointF(140, 120), QPointF(-200, 130));
    EXPECT_EQ(item->shapeBounds(0), QRectF(0, 110, 80, 40));
    EXPECT_EQ(geometry.count(), 2);
    EXPECT_EQ(changed.count(), 1);

    // At 600 px the sticker cannot fit between both edges, and the right edge is expected to end
    // on the canvas edge.
    item->setShapes({box(AnnotationShape::KindSticker, QRectF(0, 0, 600, 100))}, false);
    item->drag(QPointF(50, 50), QPointF(60, 50));
    EXPECT_EQ(item->shapeBounds(0).right(), 500);
}

TEST_F(AnnotationItemTest, RemovingAndReplacingKeepSelectionAndIdentityRules)
{
    item->setShapes({box(AnnotationShape::KindRect, QRectF(0, 0, 10, 10)),
                     box(AnnotationShape::KindRect, QRectF(20, 0, 10, 10)),
                     box(AnnotationShape::KindRect, QRectF(40, 0, 10, 10))},
                    false);
    const QUuid third = item->shapes().at(2).id;
    item->setSelectedShape(1);
    QSignalSpy selection(item, &AnnotationItem::selectedShapeChanged);
    QSignalSpy changed(item, &AnnotationItem::shapesChanged);
    ASSERT_TRUE(item->removeSelectedShape());
    // The third shape slides into index 1. The selected number stays the same, so no selection
    // signal is sent although another shape is now selected. The second removal leaves one shape,
    // and the selection falls back to 0.
    EXPECT_EQ(item->selectedIndex(), 1);
    EXPECT_EQ(item->shapes().at(1).id, third);
    EXPECT_TRUE(selection.isEmpty());
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(item->removeSelectedShape());
    EXPECT_EQ(item->selectedIndex(), 0);

    // An index past the end clears the selection instead of being clamped to the last shape.
    item->setSelectedShape(5);
    EXPECT_EQ(item->selectedIndex(), -1);
    EXPECT_FALSE(item->removeSelectedShape());

    AnnotationShape sticker = box(AnnotationShape::KindSticker, QRectF(0, 0, 20, 20));
    sticker.image = QImage(4, 4, QImage::Format_RGB32);
    sticker.imageAsset.hash = QStringLiteral("abc");
    item->setShapes({sticker}, false);
    const QUuid id = item->shapes().first().id;
    AnnotationShape moved = item->shapeAt(0);
    moved.rect.translate(5, 5);
    // The new id must be ignored: replacing a shape keeps the identity it had in the list.
    moved.id = QUuid::createUuid();
    item->replaceShape(0, moved, false);
    EXPECT_EQ(item->shapeAt(0).id, id);
    EXPECT_EQ(item->shapeAt(0).imageAsset.hash, QStringLiteral("abc"));
    // Same size and format, but a different image, so the stored asset no longer describes the
    // pixels and is reset. The untouched image above kept its asset.
    moved.image = QImage(4, 4, QImage::Format_RGB32);
    item->replaceShape(0, moved, false);
    EXPECT_FALSE(item->shapeAt(0).imageAsset.isValid());
    EXPECT_EQ(item->shapeAt(0).imageAsset.dpi, 300);

    // Replacing the list quietly still reports a dropped selection.
    item->setSelectedShape(0);
    QSignalSpy dropped(item, &AnnotationItem::selectedShapeChanged);
    QSignalSpy quiet(item, &AnnotationItem::shapesChanged);
    item->setShapes({}, false);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toInt(), -1);
    EXPECT_TRUE(quiet.isEmpty());
}

TEST_F(AnnotationItemTest, StickersTakeAShareOfTheCanvasButNeverGrow)
{
    // A share of 0.4 allows 200 x 160. The 800 x 600 image is scaled by 0.25 to 200 x 150 and
    // centred on the given point.
    item->addSticker(QImage(800, 600, QImage::Format_RGB32), QPointF(250, 200), 0.4);
    // Already small enough, so it keeps 100 x 50. Centred on (490, 390) it would start at (440,
    // 365); it is pushed back to (400, 350) to stay on the canvas.
    item->addSticker(QImage(100, 50, QImage::Format_RGB32), QPointF(490, 390), 0.4);
    ASSERT_EQ(item->shapes().size(), 2);
    EXPECT_EQ(item->shapes().at(0).rect, QRectF(150, 125, 200, 150));
    EXPECT_EQ(item->shapes().at(1).rect, QRectF(400, 350, 100, 50));
}

TEST_F(AnnotationItemTest, HitTestsAndCursorsFollowTheShapeKind)
{
    AnnotationShape stroke;
    stroke.kind = AnnotationShape::KindFreehand;
    stroke.pen = QPen(Qt::red, 2);
    stroke.path.moveTo(50, 300);
    stroke.path.lineTo(150, 300);
    item->setShapes({stroke, box(AnnotationShape::KindArrow, QRectF(200, 100, 100, 0.0001))}, false);

    // A flat stroke has no outline box, but it is hit along its path.
    EXPECT_EQ(item->shapeIndexAt(QPointF(100, 303)), 0);
    EXPECT_EQ(item->shapeIndexAt(QPointF(100, 310)), -1);
    item->hover(QPointF(100, 300));
    EXPECT_EQ(item->cursor().shape(), Qt::PointingHandCursor);
    item->press(QPointF(100, 300));
    item->move(QPointF(140, 340));
    item->release(QPointF(140, 340));
    EXPECT_EQ(item->selectedIndex(), 0);
    // The drag selects the flat stroke but leaves its path in place.
    EXPECT_EQ(item->shapes().first().path.boundingRect(), QRectF(50, 300, 100, 0));
    EXPECT_EQ(item->handleAt(QPointF(50, 300)), 0);

    // A horizontal arrow gets the minimum head of 8 px.
    const QPainterPath arrow =
        AnnotationItem::buildShapePath(AnnotationShape::KindArrow, QPointF(0, 0), QPointF(100, 0), {});
    EXPECT_NEAR(arrow.boundingRect().left(), 0, 1e-9);
    EXPECT_NEAR(arrow.boundingRect().height(), 8, 1e-9);
    const QPainterPath dot =
        AnnotationItem::buildShapePath(AnnotationShape::KindArrow, QPointF(5, 5), QPointF(5, 5.0001), {});
    // A line this short gets no head, just the move and line elements.
    EXPECT_EQ(dot.elementCount(), 2);

    // A double click on a text shape asks for its editor.
    item->setShapes({box(AnnotationShape::KindText, QRectF(10, 10, 100, 30))}, false);
    QSignalSpy edit(item, &AnnotationItem::textEditRequested);
    item->doubleClick(QPointF(20, 20));
    ASSERT_EQ(edit.count(), 1);
    EXPECT_EQ(edit.at(0).at(0).toInt(), 0);
    // The bottom-right corner of the 100 x 30 box at (10, 10) is (110, 40), so the resize cursor
    // replaces the pointing hand.
    item->hover(QPointF(110, 40));
    EXPECT_EQ(item->cursor().shape(), Qt::SizeFDiagCursor);
}

} // namespace
