/*
 * Exercises the page viewer as a user would, with synthetic mouse, wheel and key events sent to
 * its viewport. Page positions are turned into viewport pixels, the gesture is sent, and the
 * result is read back through the viewer's state or its signals. Three coordinate systems meet
 * here: whole viewport pixels, scene units equal to the page's logical pixels, and selections
 * normalised to the page size. Rendering of the display pixmap and some zoom changes finish later,
 * so those checks wait for a condition instead of testing at once.
 */
#include "doc-ui/widgets/imageviewer.h"

#include "doc-ui/tests/widget_test_support.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

using namespace widget_test;

namespace {

// Gives each test a fresh, visible viewer of 800 x 600. The size matters, because fit scales and
// the visibility of page points depend on it.
class ImageViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureResources();
        viewer.resize(800, 600);
        viewer.show();
        // The viewport has its final geometry once the window is exposed; loading a page earlier
        // could compute the fit scale from another size.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    }

    QWidget* viewport() { return viewer.viewport(); }

    // Rounds to a whole pixel, so mapping the result back can miss the scene point by part of a
    // pixel. Tests either allow for that or compute their expectation from the rounded pixel.
    QPoint toViewport(const QPointF& scenePoint) { return viewer.mapFromScene(scenePoint); }

    // Types any text, one key event a character, as an input method hands
    // it over (QTest's key clicks know only ASCII).
    static void typeText(QWidget* widget, const QString& text)
    {
        for (const QChar c : text) {
            // The key code says nothing, so a widget has to take the character from the event's
            // text.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &release);
        }
    }

    // Puts a text shape on the page and double-clicks it open.
    QPlainTextEdit* openText(const QString& content, const QRectF& rect, int pixelSize)
    {
        AnnotationShape text;
        text.kind = AnnotationShape::KindText;
        text.text = content;
        text.rect = rect;
        text.font.setPixelSize(pixelSize);
        text.textColor = QColor(10, 20, 30);
        viewer.setAnnotationShapes({text}, false);
        // With no tool in hand the double-click reaches the text shape instead of starting a new
        // one.
        viewer.setAnnotationTool(AnnotationShape::KindNone);
        const QPoint at = toViewport(rect.center());
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), QPointF(viewport()->mapToGlobal(at)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // A real double-click arrives as press, release, double-click, release, and the events are
        // sent in that order. The position is the centre of the shape, so its rectangle must be
        // inside the viewport.
        sendMouse(viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        sendMouse(viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        QApplication::sendEvent(viewport(), &dbl);
        sendMouse(viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        // Null if the double-click opened no editor, which is why callers check it.
        return viewer.inlineTextEditor();
    }

    // Sends one wheel event. The delta uses Qt's unit of an eighth of a degree, so 120 is one
    // notch; a positive value zooms in.
    void wheel(const QPoint& at, int delta)
    {
        QWheelEvent event(QPointF(at), QPointF(viewport()->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &event);
    }

    // Finds the button by the green in its style sheet, as nothing else is used here to tell it
    // apart. Changing that colour in the viewer breaks this lookup, which then returns null.
    QPushButton* confirmButton()
    {
        for (QPushButton* button : viewport()->findChildren<QPushButton*>()) {
            if (button->styleSheet().contains(QStringLiteral("#16a34a"))) {
                return button;
            }
        }
        return nullptr;
    }

    ImageViewer viewer;
};

TEST_F(ImageViewerTest, LargePageFitsAndIsRedrawnNearScreenResolution)
{
    // Attached before the image is set, so that it catches the zoom reported by the initial fit.
    QSignalSpy zoom(&viewer, &ImageViewer::zoomChanged);
    viewer.setImage(makePage(4000, 3000));

    ASSERT_TRUE(viewer.hasImage());
    EXPECT_TRUE(viewer.isFitMode());
    ASSERT_FALSE(zoom.isEmpty());
    EXPECT_EQ(zoom.last().at(0).toInt(), viewer.zoomPercent());
    // The whole page lies inside the viewport, touching it on one axis.
    const QRect onScreen = QRect(toViewport(QPointF(0, 0)), toViewport(QPointF(4000, 3000)));
    // One pixel of slack on each side absorbs the rounding of the mapped corners.
    EXPECT_TRUE(viewport()->rect().adjusted(-1, -1, 1, 1).contains(onScreen))
        << onScreen.width() << "x" << onScreen.height();
    // The page and the viewport are both near 4:3, so a fitted page should also nearly fill the
    // width.
    EXPECT_GT(onScreen.width(), viewport()->width() - 8);

    // No full-page pixmap is made on the GUI thread: the first one, rendered
    // in the background, is near 1.08 x the size shown.
    EXPECT_FALSE(viewer.displayPixmapSize().isValid());
    ASSERT_TRUE(waitUntil([&] { return viewer.displayPixmapSize().isValid(); }));
    const QSize display = viewer.displayPixmapSize();
    // At a zoom of 0.2 on a screen with ratio 1 this is 4000 * 0.2 * 1.08 = 864 pixels. A ratio
    // below 1 does not shrink the pixmap.
    const double expectedWidth = 4000 * viewer.zoomScale() * 1.08 * std::max(1.0, viewport()->devicePixelRatioF());
    EXPECT_NEAR(display.width(), expectedWidth, 2.0);
    EXPECT_NEAR(double(display.width()) / display.height(), 4.0 / 3.0, 0.01);
    // The logical size stays that of the page, however small the pixmap that stands in for it.
    EXPECT_EQ(viewer.logicalSize(), QSize(4000, 3000));
}

TEST_F(ImageViewerTest, WheelNotchZoomsAroundThePointerAndStaysInRange)
{
    viewer.setImage(makePage(4000, 3000));
    const double fit = viewer.zoomScale();
    const QPoint at(300, 200);
    // Taken before zooming: this is the page point that has to stay under the pointer.
    const QPointF scenePoint = viewer.mapToScene(at);

    wheel(at, 120);
    EXPECT_FALSE(viewer.isFitMode());
    // One notch multiplies the scale by 1.08, so four notches give about 1.36 times the fit scale.
    EXPECT_NEAR(viewer.zoomScale(), fit * 1.08, 1e-9);
    // Uses the transform directly because it keeps fractions; mapFromScene would round away the
    // very error being measured.
    const QPointF after = viewer.viewportTransform().map(scenePoint);
    EXPECT_LE(std::abs(after.x() - at.x()), 0.5);
    EXPECT_LE(std::abs(after.y() - at.y()), 0.5);

    // Three more notches, then back: the same page point stays put throughout.
    for (int i = 0; i < 3; ++i) {
        wheel(at, 120);
    }
    const QPointF deeper = viewer.viewportTransform().map(scenePoint);
    EXPECT_LE(std::abs(deeper.x() - at.x()), 1.0);
    EXPECT_LE(std::abs(deeper.y() - at.y()), 1.0);

    // 80 notches multiply the scale by about 470, more than enough to run from a fit scale near
    // 0.2 into the upper limit.
    for (int i = 0; i < 80; ++i) {
        wheel(at, 120);
    }
    EXPECT_DOUBLE_EQ(viewer.zoomScale(), 10.0);
    QSignalSpy zoom(&viewer, &ImageViewer::zoomChanged);
    wheel(at, 120);
    // A notch that cannot change the scale must not announce a zoom.
    EXPECT_TRUE(zoom.isEmpty());
    // Going from 10 down to 0.1 takes about 60 notches, so 120 end firmly at the lower limit.
    for (int i = 0; i < 120; ++i) {
        wheel(at, -120);
    }
    EXPECT_DOUBLE_EQ(viewer.zoomScale(), 0.1);

    // Far in, the pixmap is never larger than the page itself.
    for (int i = 0; i < 60; ++i) {
        wheel(at, 120);
    }
    // 60 notches bring the scale from 0.1 back to about 10. The usual 1.08 rule would then ask for
    // 43200 pixels of width, so this shows the cap at the page's own size.
    ASSERT_TRUE(waitUntil([&] { return viewer.displayPixmapSize() == QSize(4000, 3000); }));
}

TEST_F(ImageViewerTest, CropDragYieldsTheNormalisedRectangle)
{
    viewer.setImage(makePage(2000, 1000));
    QSignalSpy mode(&viewer, &ImageViewer::selectionModeChanged);
    QSignalSpy confirmed(&viewer, &ImageViewer::selectionActionConfirmed);
    viewer.setSelectionActionMode(ImageViewer::SelectionCrop);
    // Entering the mode is announced exactly once.
    ASSERT_EQ(mode.count(), 1);
    EXPECT_TRUE(mode.at(0).at(0).toBool());

    // Dragged from bottom-right to top-left: the region still comes out
    // normalised.
    const QPoint from = toViewport(QPointF(1500, 800));
    const QPoint to = toViewport(QPointF(500, 200));
    drag(viewport(), from, to);
    // The end of the drag is the top-left corner here. Mapping the pixels back gives the points
    // the viewer really received, which allows the tight tolerance below.
    const QPointF a = viewer.mapToScene(to);
    const QPointF b = viewer.mapToScene(from);
    const QRectF expected(a.x() / 2000, a.y() / 1000, (b.x() - a.x()) / 2000, (b.y() - a.y()) / 1000);
    const QRectF selection = viewer.normalizedSelection();
    EXPECT_NEAR(selection.x(), expected.x(), 1e-9);
    EXPECT_NEAR(selection.y(), expected.y(), 1e-9);
    EXPECT_NEAR(selection.width(), expected.width(), 1e-9);
    EXPECT_NEAR(selection.height(), expected.height(), 1e-9);
    // A coarse check against the intended numbers: 500 / 2000 = 0.25 and 800 / 1000 = 0.8. The
    // slack covers the rounding to whole viewport pixels.
    EXPECT_NEAR(selection.x(), 0.25, 0.005);
    EXPECT_NEAR(selection.bottom(), 0.8, 0.005);

    QPushButton* confirm = confirmButton();
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->isVisible());
    confirm->click();
    ASSERT_EQ(confirmed.count(), 1);
    EXPECT_EQ(confirmed.at(0).at(0).value<ImageViewer::SelectionActionMode>(), ImageViewer::SelectionCrop);
    EXPECT_EQ(confirmed.at(0).at(1).toRectF(), selection);
    // Confirming ends the mode and resets the selection, so a receiver has to use the rectangle
    // carried by the signal.
    EXPECT_FALSE(viewer.isSelectionMode());
    EXPECT_EQ(viewer.selectionActionMode(), ImageViewer::SelectionActionNone);
    EXPECT_EQ(viewer.normalizedSelection(), QRectF(0, 0, 0, 0));
}

TEST_F(ImageViewerTest, SelectionClicksAndSplitsFollowTheirRules)
{
    viewer.setImage(makePage(1000, 800));
    QSignalSpy changed(&viewer, &ImageViewer::selectionChanged);
    QSignalSpy confirmed(&viewer, &ImageViewer::selectionActionConfirmed);
    QSignalSpy cancelled(&viewer, &ImageViewer::selectionActionCancelled);

    // A click without a drag leaves no selection.
    viewer.setSelectionActionMode(ImageViewer::SelectionEraseInside);
    const QPoint p = toViewport(QPointF(400, 400));
    // Press and release fall on the same pixel, so the rectangle has no extent.
    drag(viewport(), p, p, 1);
    EXPECT_EQ(viewer.normalizedSelection(), QRectF(0, 0, 0, 0));
    // The signal must report the empty selection too, or listeners would keep an outdated one.
    EXPECT_EQ(changed.last().at(0).toRectF(), QRectF(0, 0, 0, 0));

    // Switching mode drops the drawn rectangle without a cancel signal.
    drag(viewport(), toViewport(QPointF(100, 100)), toViewport(QPointF(600, 500)));
    // Makes sure a rectangle exists, otherwise the reset after the mode switch would prove
    // nothing.
    EXPECT_GT(viewer.normalizedSelection().width(), 0);
    viewer.setSelectionActionMode(ImageViewer::SelectionCrop);
    EXPECT_EQ(viewer.normalizedSelection(), QRectF(0, 0, 0, 0));
    EXPECT_TRUE(cancelled.isEmpty());

    // A split starts as a centred strip; confirming at once reports it.
    viewer.setSelectionActionMode(ImageViewer::SelectionSplitLeftRight);
    const QRectF strip = viewer.normalizedSelection();
    // The strip is 0.002 wide and centred, so it starts at 0.5 - 0.001 = 0.499 and spans the full
    // height.
    EXPECT_NEAR(strip.x(), 0.499, 1e-12);
    EXPECT_NEAR(strip.width(), 0.002, 1e-12);
    EXPECT_EQ(strip.height(), 1.0);
    confirmButton()->click();
    ASSERT_EQ(confirmed.count(), 1);
    EXPECT_EQ(confirmed.at(0).at(0).value<ImageViewer::SelectionActionMode>(), ImageViewer::SelectionSplitLeftRight);
    // The receiver gets the strip, not a line; the split position is its centre.
    EXPECT_NEAR(confirmed.at(0).at(1).toRectF().center().x(), 0.5, 1e-12);

    // Escape cancels an action mode and is consumed even with nothing to do.
    viewer.setSelectionActionMode(ImageViewer::SelectionCopy);
    // Leaves the action mode, so the second Escape below meets a viewer with nothing to cancel.
    QTest::keyClick(&viewer, Qt::Key_Escape);
    ASSERT_EQ(cancelled.count(), 1);
    EXPECT_EQ(cancelled.at(0).at(0).value<ImageViewer::SelectionActionMode>(), ImageViewer::SelectionCopy);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&viewer, &escape);
    // Events start out accepted, so this fails if Escape is ignored and passed on.
    EXPECT_TRUE(escape.isAccepted());
}

TEST_F(ImageViewerTest, ReplacingKeepsZoomAndClearingDropsALateRender)
{
    viewer.setImage(makePage(3000, 2000));
    // Two notches in one event take the view out of fit mode; a fitted view would choose its own
    // scale again.
    wheel(QPoint(400, 300), 240);
    const double scale = viewer.zoomScale();
    const QPointF centre = viewer.mapToScene(viewport()->rect().center());

    // A smaller preview shown at the page's full logical size.
    viewer.replaceImage(makePage(1500, 1000), QSize(3000, 2000));
    // The replacement has half the pixels, yet neither the scale nor the scene may change, because
    // both follow the logical size.
    EXPECT_DOUBLE_EQ(viewer.zoomScale(), scale);
    EXPECT_EQ(viewer.logicalSize(), QSize(3000, 2000));
    EXPECT_EQ(viewer.sceneRect(), QRectF(0, 0, 3000, 2000));
    const QPointF now = viewer.mapToScene(viewport()->rect().center());
    // Two screen pixels expressed in page units: at a scale of 0.25 that is 8 units.
    EXPECT_NEAR(now.x(), centre.x(), 2.0 / scale);
    EXPECT_NEAR(now.y(), centre.y(), 2.0 / scale);

    QSignalSpy zoom(&viewer, &ImageViewer::zoomChanged);
    QSignalSpy selection(&viewer, &ImageViewer::selectionChanged);
    // The zoom and the clearing follow each other directly, so a render asked for by the zoom may
    // still be on its way when the page is gone.
    wheel(QPoint(400, 300), -360);
    viewer.clearImage();
    // With no page the zoom is reported as 100 percent.
    EXPECT_EQ(zoom.last().at(0).toInt(), 100);
    EXPECT_EQ(selection.last().at(0).toRectF(), QRectF(0, 0, 0, 0));
    // Gives a late render time to arrive; if its result were accepted, the pixmap size below would
    // become valid again.
    QTest::qWait(300);
    EXPECT_FALSE(viewer.displayPixmapSize().isValid());
    EXPECT_FALSE(viewer.hasImage());
}

TEST_F(ImageViewerTest, DoubleClickTogglesBetweenFitAndActualSize)
{
    viewer.setImage(makePage(4000, 3000));
    const double fit = viewer.zoomScale();
    const QPoint at = toViewport(QPointF(1000, 1000));
    // The return value says whether the click was taken as a zoom gesture. The new scale is
    // reached later, hence the wait.
    ASSERT_TRUE(viewer.fitOnDoubleClick(at));
    ASSERT_TRUE(waitUntil([&] { return std::abs(viewer.zoomScale() - 1.0) < 1e-9; }));
    EXPECT_FALSE(viewer.isFitMode());
    ASSERT_TRUE(viewer.fitOnDoubleClick(viewport()->rect().center()));
    // Both conditions matter: reaching the fit scale without fit mode would leave the view behind
    // on the next resize.
    ASSERT_TRUE(waitUntil([&] { return viewer.isFitMode() && std::abs(viewer.zoomScale() - fit) < 1e-9; }));

    // On a barcode frame, or with a tool, it is not a zoom gesture.
    viewer.setBarcodeHighlights({QRectF(1000, 1000, 200, 200)});
    EXPECT_FALSE(viewer.fitOnDoubleClick(toViewport(QPointF(1100, 1100))));
    viewer.setAnnotationTool(AnnotationShape::KindRect);
    // This point lies outside the barcode frame, so the tool alone makes the viewer refuse.
    EXPECT_FALSE(viewer.fitOnDoubleClick(toViewport(QPointF(2000, 500))));
}

TEST_F(ImageViewerTest, BarcodeSignalsCarryTheResultIndexEvenWhenARectangleIsSkipped)
{
    viewer.setImage(makePage(1000, 800));
    // Result 0 has no usable rectangle; results 1 and 2 are drawn.
    viewer.setBarcodeHighlights({QRectF(10, 10, 0.5, 0.5), QRectF(100, 100, 80, 80), QRectF(400, 300, 120, 60)});
    // The first result that can be drawn becomes active. It keeps its index 1 in the result list,
    // although it is the first frame on the page.
    EXPECT_EQ(viewer.activeBarcodeHighlight(), 1);

    QSignalSpy activated(&viewer, &ImageViewer::barcodeHighlightActivated);
    QSignalSpy hovered(&viewer, &ImageViewer::barcodeHighlightHovered);
    // The centre of the last frame: 400 + 120 / 2 = 460 and 300 + 60 / 2 = 330.
    const QPoint third = toViewport(QPointF(460, 330));
    sendMouse(viewport(), QEvent::MouseMove, third, Qt::NoButton, Qt::NoButton);
    // Still inside the same frame, so hovering is reported on entry and not on each move.
    sendMouse(viewport(), QEvent::MouseMove, third + QPoint(1, 0), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(hovered.count(), 1);
    EXPECT_EQ(hovered.at(0).at(0).toInt(), 2);
    sendMouse(viewport(), QEvent::MouseButtonPress, third, Qt::LeftButton, Qt::LeftButton);
    sendMouse(viewport(), QEvent::MouseButtonRelease, third, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 2);
    EXPECT_EQ(viewer.activeBarcodeHighlight(), 2);

    // The panel speaks in result indices too.
    viewer.setActiveBarcodeHighlight(1);
    EXPECT_EQ(viewer.activeBarcodeHighlight(), 1);
    viewer.setActiveBarcodeHighlight(0);
    // Result 0 exists but has no frame, so nothing can be active; an index past the end, as below,
    // ends the same way.
    EXPECT_EQ(viewer.activeBarcodeHighlight(), -1);
    viewer.setActiveBarcodeHighlight(3);
    EXPECT_EQ(viewer.activeBarcodeHighlight(), -1);
    const QPoint anchor = viewport()->mapFromGlobal(viewer.barcodeHighlightAnchor(2));
    // The anchor sits 12 viewport pixels above the centre of the frame. The offset is in screen
    // pixels, so it does not grow with the zoom.
    EXPECT_EQ(anchor, toViewport(QPointF(460, 330)) - QPoint(0, 12));
    // A result without a frame falls back to the middle of the viewport, so the caller still gets
    // a usable position.
    EXPECT_EQ(viewer.barcodeHighlightAnchor(0), viewport()->mapToGlobal(viewport()->rect().center()));
}

TEST_F(ImageViewerTest, TextHighlightsGrowByTwoPixelsAndStayOnThePage)
{
    viewer.setImage(makePage(1000, 800));
    // Covers an ordinary line, one that touches the right edge of the page, and one too narrow to
    // be drawn.
    viewer.setOcrLineHighlights({QRectF(10, 20, 300, 18), QRectF(900, 100, 100, 20), QRectF(5, 5, 0.5, 10)});
    QList<QRectF> drawn;
    for (QGraphicsItem* item : viewer.scene()->items()) {
        auto* rect = qgraphicsitem_cast<QGraphicsRectItem*>(item);
        // The z value separates the highlight rectangles from other items in the scene; changing
        // it in the viewer means changing it here.
        if (rect && rect->zValue() == 100) {
            drawn.append(rect->rect());
        }
    }
    ASSERT_EQ(drawn.size(), 2);
    // Two units are added on each side: x goes from 10 to 8 and the width from 300 to 304.
    EXPECT_TRUE(drawn.contains(QRectF(8, 18, 304, 22)));
    // Growing would put the right edge at 1002; it is cut at the page width of 1000, which leaves
    // a width of 102 from 898.
    EXPECT_TRUE(drawn.contains(QRectF(898, 98, 102, 24)));
}

TEST_F(ImageViewerTest, MosaicAreaRendersBlocksOnlyInsideItsArea)
{
    const QImage page = makePage(600, 400);
    viewer.setImage(page);
    viewer.setAnnotationTool(AnnotationShape::KindMosaicArea);
    drag(viewport(), toViewport(QPointF(100, 80)), toViewport(QPointF(300, 240)));
    const QList<AnnotationShape> shapes = viewer.annotationShapes();
    ASSERT_EQ(shapes.size(), 1);
    const AnnotationShape patch = shapes.first();
    // The tool's kind is not the kind of the shape it leaves: the result is a raster patch that
    // remembers the effect and its strength.
    EXPECT_EQ(patch.kind, AnnotationShape::KindRasterPatch);
    EXPECT_EQ(patch.rasterEffect, AnnotationShape::KindMosaicArea);
    EXPECT_EQ(patch.rasterStrength, 16);
    const QRect area = patch.rect.toRect();
    EXPECT_NEAR(area.left(), 100, 2);
    // QRect::bottom is top plus height minus one, so part of the tolerance goes to that and the
    // rest to pixel rounding.
    EXPECT_NEAR(area.bottom(), 240, 2);

    // Draw the page with its annotations at 1:1, without the selection frame.
    viewer.annotationItem()->setSelectedShape(-1);
    QImage rendered(page.size(), QImage::Format_RGB32);
    rendered.fill(Qt::black);
    {
        // The inner scope ends the painter before the image is read back.
        QPainter painter(&rendered);
        viewer.scene()->render(&painter, QRectF(0, 0, 600, 400), QRectF(0, 0, 600, 400));
    }
    // The patch is placed at fractional scene coordinates: its one-pixel rim
    // may blend, everything beyond it must be the page untouched.
    const QRect outer = patch.rect.toAlignedRect().adjusted(-1, -1, 1, 1);
    // The ring between the two rectangles belongs to neither test below, which leaves the blended
    // rim unchecked.
    const QRect inner = patch.rect.toAlignedRect().adjusted(1, 1, -1, -1);
    int differentInside = 0;
    QSet<QRgb> insideColours;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb got = rendered.pixel(x, y);
            if (inner.contains(x, y)) {
                insideColours.insert(got);
                differentInside += got != page.pixel(x, y);
            } else if (!outer.contains(x, y)) {
                // Asserts instead of expecting, so one stray area does not produce thousands of
                // failures.
                ASSERT_EQ(got, page.pixel(x, y)) << x << "," << y;
            }
        }
    }
    // Each block has one colour: a patch of 200 x 160 holds 12 * 10 = 120 whole blocks, so there
    // can be no more colours than that.
    const int blocks = (patch.image.width() / 16) * (patch.image.height() / 16);
    EXPECT_LE(insideColours.size(), blocks);
    // Fewer colours alone could come from a plain page, so more than half of the pixels must
    // differ from the original too.
    EXPECT_GT(differentInside, inner.width() * inner.height() / 2);
}

TEST_F(ImageViewerTest, ReopeningATextAtLowZoomKeepsItsPageSize)
{
    viewer.setImage(makePage(4000, 3000));
    // The fit scale of so large a page may already be low enough, in which case the loop does
    // nothing.
    while (viewer.zoomScale() > 0.26) {
        wheel(QPoint(400, 300), -120);
    }
    ASSERT_LT(viewer.zoomScale(), 0.3);

    // The editor shows the text at 11 px, its minimum; closing it must not
    // store that on-screen size back.
    QPlainTextEdit* editor = openText(QStringLiteral("第一行"), QRectF(1000, 1000, 600, 200), 20);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->font().pixelSize(), 11);

    QSignalSpy changed(&viewer, &ImageViewer::annotationsChanged);
    // Moves the cursor to the end, so the typed text is appended wherever the editor had placed
    // the cursor.
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    typeText(editor, QStringLiteral("，续"));
    // Return with Ctrl commits, whereas a plain Return adds a line.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(viewer.inlineTextEditor(), nullptr);
    EXPECT_EQ(changed.count(), 1);
    const AnnotationShape after = viewer.annotationShapes().first();
    EXPECT_EQ(after.text, QStringLiteral("第一行，续"));
    // Neither the 11 pixels on screen nor that size divided by the zoom may end up in the shape;
    // at 0.2 the latter would be 55.
    EXPECT_EQ(after.font.pixelSize(), 20);
    EXPECT_EQ(after.textColor, QColor(10, 20, 30));
}

TEST_F(ImageViewerTest, ATextOpenedAndLeftAsItWasIsNoEdit)
{
    viewer.setImage(makePage(1200, 900));
    const QRectF box(100, 100, 300, 90);
    // Double-click the text, then click elsewhere: the editor commits on
    // losing focus, with the text as it was.
    ASSERT_NE(openText(QStringLiteral("unchanged"), box, 30), nullptr);
    // Attached after the editor is open, so it counts just what closing it reports.
    QSignalSpy changed(&viewer, &ImageViewer::annotationsChanged);
    // Sent by hand, as a click elsewhere would also do other things in the viewer.
    QFocusEvent away(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(viewer.inlineTextEditor(), &away);
    EXPECT_EQ(viewer.inlineTextEditor(), nullptr);
    EXPECT_EQ(changed.count(), 0);
    // The box must be identical, since even a small refit would be a change the user did not make.
    EXPECT_EQ(viewer.annotationShapes().first().rect, box);
}

// A sentence wider than its box wraps; the editor grows by the wrapped
// lines and the committed box holds them all, for several fonts and sizes.
TEST_F(ImageViewerTest, WrappedTextKeepsEveryLine)
{
    struct Case {
        const char* family;
        int pixels;
        QString text;
    };
    // The last sentence has no spaces, so it tests breaking between characters rather than between
    // words.
    const QList<Case> cases = {
        {"DejaVu Sans", 32, QStringLiteral("The quick brown fox jumps over the lazy dog near the river bank")},
        {"DejaVu Serif", 24, QStringLiteral("Wrapped lines in a narrow box must all stay visible after commit")},
        {"Noto Sans SC", 40, QStringLiteral("批注文字在较窄的文本框中会自动换行，每一行都必须显示出来")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        viewer.setImage(makePage(1600, 1200));
        viewer.setAnnotationTool(AnnotationShape::KindTextArea);
        CanvasToolBar::ToolStyle style;
        style.fontPixelSize = c.pixels;
        style.fontFamily = QString::fromLatin1(c.family);
        // The style has to be set before the drag, because the editor takes its font from the
        // current style.
        viewer.annotationItem()->setCurrentStyle(style);
        const QPoint from = toViewport(QPointF(100, 100));
        const QPoint to = toViewport(QPointF(500, 160));
        // The box is about 400 units wide and 60 high, too small for any of the sentences on one
        // line.
        drag(viewport(), from, to, 4);
        QPlainTextEdit* editor = viewer.inlineTextEditor();
        ASSERT_NE(editor, nullptr);
        // The height before typing serves as the baseline for the growth.
        const int oneLine = editor->height();
        typeText(editor, c.text);
        const int lineSpacing = QFontMetrics(editor->font()).lineSpacing();
        EXPECT_GE(editor->height(), oneLine + 2 * lineSpacing) << "no Return typed, yet three lines or more";
        // Lets pending layout and scrolling happen before the scroll position is read.
        QApplication::processEvents();
        EXPECT_EQ(editor->verticalScrollBar()->value(), 0) << "the first line scrolled out of view";
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);

        ASSERT_EQ(viewer.annotationShapes().size(), 1);
        const AnnotationShape shape = viewer.annotationShapes().first();
        EXPECT_EQ(shape.text, c.text);
        // Lays the stored text out again at the stored width, with a height of 1e7 as good as
        // unlimited. The result is the height the text needs in the page's own units.
        const QRectF laidOut = QFontMetricsF(shape.font).boundingRect(
            QRectF(shape.rect.left(), shape.rect.top(), shape.rect.width(), 1e7),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shape.text);
        // Confirms that the text wrapped to at least three lines; a text on one line would make
        // the next check trivial.
        EXPECT_GT(laidOut.height(), 2.5 * QFontMetricsF(shape.font).lineSpacing());
        EXPECT_LE(laidOut.height(), shape.rect.height());
        viewer.setAnnotationShapes({}, false);
    }
}

TEST_F(ImageViewerTest, TextToolOpensAnEditorThatCommitsOrDiscards)
{
    viewer.setImage(makePage(1000, 800));
    viewer.setAnnotationTool(AnnotationShape::KindTextArea);
    const QPoint at = toViewport(QPointF(100, 100));
    // A click without a drag is enough to open an editor with the text tool.
    drag(viewport(), at, at, 1);
    QPlainTextEdit* editor = viewer.inlineTextEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("abc"));
    QTest::keyClick(editor, Qt::Key_Escape);
    // Escape throws away the typed text, and no empty shape stays behind.
    EXPECT_TRUE(viewer.annotationShapes().isEmpty());

    drag(viewport(), at, at, 1);
    editor = viewer.inlineTextEditor();
    ASSERT_NE(editor, nullptr);
    const int singleLine = editor->height();
    QTest::keyClicks(editor, QStringLiteral("abc"));
    QTest::keyClick(editor, Qt::Key_Return);
    // A plain Return adds a line and leaves the editor open, so it grows.
    EXPECT_GT(editor->height(), singleLine);
    QTest::keyClicks(editor, QStringLiteral("def"));
    // Loading another page commits into the old page's layer first.
    QSignalSpy changed(&viewer, &ImageViewer::annotationsChanged);
    viewer.setImage(makePage(500, 500));
    // The single change is the commit of the open text. It has to come before the layer is emptied
    // for the new page, or the text would be lost.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(viewer.annotationShapes().isEmpty());
}

TEST_F(ImageViewerTest, StyleEditsApplyOnlyToShapesThatHaveThatStyle)
{
    viewer.setImage(makePage(600, 400));
    AnnotationShape arrow;
    arrow.kind = AnnotationShape::KindArrow;
    arrow.start = QPointF(10, 10);
    arrow.end = QPointF(200, 100);
    AnnotationShape mosaic;
    mosaic.kind = AnnotationShape::KindRasterPatch;
    mosaic.rasterEffect = AnnotationShape::KindMosaicArea;
    mosaic.rect = QRectF(300, 200, 100, 50);
    mosaic.image = QImage(100, 50, QImage::Format_RGB32);
    mosaic.rasterStrength = 16;
    viewer.setAnnotationShapes({arrow, mosaic}, false);
    QSignalSpy style(&viewer, &ImageViewer::annotationStyleEdited);

    viewer.annotationItem()->setSelectedShape(0);
    // An arrow has no fill, so the call reports false and changes nothing.
    EXPECT_FALSE(viewer.setSelectedAnnotationFillEnabled(true));
    // An invalid colour is refused even though an arrow does have a stroke.
    EXPECT_FALSE(viewer.setSelectedAnnotationStrokeColor(QColor()));
    EXPECT_TRUE(style.isEmpty());
    // What the metric means depends on the selected shape: the pen width for the arrow, the block
    // size for the mosaic patch below.
    EXPECT_TRUE(viewer.setSelectedAnnotationMetric(7));
    EXPECT_EQ(viewer.selectedAnnotation().pen.widthF(), 7.0);

    viewer.annotationItem()->setSelectedShape(1);
    // Drops the signals from the arrow edit, so the count below belongs to the mosaic alone.
    style.clear();
    ASSERT_TRUE(viewer.setSelectedAnnotationMetric(32));
    ASSERT_EQ(style.count(), 1);
    // The style is reported under the effect, not as a raster patch, so it reaches the settings of
    // the tool that made the patch.
    EXPECT_EQ(style.at(0).at(0).toInt(), int(AnnotationShape::KindMosaicArea));
    EXPECT_EQ(style.at(0).at(1).value<CanvasToolBar::ToolStyle>().mosaicBlockSize, 32);
    const AnnotationShape rendered = viewer.selectedAnnotation();
    EXPECT_EQ(rendered.rasterStrength, 32);
    // The patch is rendered again with blocks of 32 pixels but keeps its size; without an asset it
    // is not tied to any stored image.
    EXPECT_EQ(rendered.image.size(), QSize(100, 50));
    EXPECT_FALSE(rendered.imageAsset.isValid());

    // Switching annotations off leaves no tool or selection and says nothing.
    viewer.setAnnotationTool(AnnotationShape::KindRect);
    // Attached after the tool change, so a selection signal caused by that does not count.
    QSignalSpy selection(&viewer, &ImageViewer::annotationSelectionChanged);
    viewer.setAnnotationsEnabled(false);
    EXPECT_EQ(viewer.annotationTool(), 0);
    EXPECT_FALSE(viewer.hasSelectedAnnotation());
    EXPECT_TRUE(selection.isEmpty());

    // Delete without a selected shape goes on to the view.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    del.ignore();
    QApplication::sendEvent(&viewer, &del);
    // With nothing selected, Delete must leave both shapes in place.
    EXPECT_EQ(viewer.annotationShapes().size(), 2);
}

TEST_F(ImageViewerTest, RightClickOnlyOnThePageAsksForTheContextMenu)
{
    // A tall page in a wide view leaves empty margins at the left and right, which the second
    // click needs.
    viewer.setImage(makePage(300, 600));
    QSignalSpy menu(&viewer, &ImageViewer::imageContextMenuRequested);
    const QPoint onPage = toViewport(QPointF(150, 300));
    QContextMenuEvent inside(QContextMenuEvent::Mouse, onPage, viewport()->mapToGlobal(onPage));
    QApplication::sendEvent(viewport(), &inside);
    EXPECT_EQ(menu.count(), 1);
    const QPoint background = toViewport(QPointF(-50, 300));
    // Ensures that the point is visible background; outside the viewport the check after it would
    // say nothing.
    ASSERT_TRUE(viewport()->rect().contains(background));
    QContextMenuEvent outside(QContextMenuEvent::Mouse, background, viewport()->mapToGlobal(background));
    QApplication::sendEvent(viewport(), &outside);
    EXPECT_EQ(menu.count(), 1);
}

} // namespace
