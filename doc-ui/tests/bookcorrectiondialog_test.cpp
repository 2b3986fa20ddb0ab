/*
 * Exercises the canvas on which a book's spine and page outlines are corrected by hand, and the
 * dialog around it. The canvas tests feed it a known spread, send mouse events at converted image
 * points and compare the resulting geometry in image coordinates. They cover the fallback for
 * unusable lines, which handle a press picks, and how spine and outlines move together. The dialog
 * test checks how the result is marked.
 */
#include "doc-ui/dialogs/bookcorrectiondialog.h"
#include "doc-ui/tests/widget_test_support.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using doc::imaging::BookGeometry;
using Target = BookCorrectionCanvas::Target;

// A 400 x 300 spread whose spine's middle point is also a left outline point.
BookGeometry spread()
{
    BookGeometry g;
    // The left outline shares all three spine points, at its indexes 1 to 3, while the right one
    // shares only the two ends, first and last. The drag tests rely on these exact matches.
    g.spine = QPolygonF({{200, 20}, {200, 150}, {200, 280}});
    g.left = QPolygonF({{20, 20}, {200, 20}, {200, 150}, {200, 280}, {20, 280}});
    g.right = QPolygonF({{200, 20}, {380, 20}, {380, 280}, {200, 280}});
    g.confidence = 0.4;
    return g;
}

// The canvas at 824 x 624 shows the 400 x 300 image at twice its size, from (12, 12).
struct Canvas {
    explicit Canvas(const BookGeometry& geometry, const QImage& image = QImage(400, 300, QImage::Format_RGB32))
        : widget(image, geometry)
    {
        // (824 - 24) / 400 and (624 - 24) / 300 are both 2, so image point (200, 150) lands on
        // widget point (412, 312).
        widget.resize(824, 624);
    }
    QPoint at(QPointF imagePoint) const { return widget.toWidget(imagePoint).toPoint(); }
    // The start is an image point but the end is already in widget coordinates, so callers convert
    // it with at().
    void drag(QPointF from, QPoint to)
    {
        const QPoint start = at(from);
        widget_test::sendMouse(&widget, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        widget_test::sendMouse(&widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        widget_test::sendMouse(&widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    BookCorrectionCanvas widget;
};

TEST(BookCorrectionCanvasTest, UnusableLinesAreReplacedByTheDefaultSpread)
{
    // Three ways to be unusable: a spine of one point, an outline of three points, and a point at
    // x = 402 on an image 400 wide.
    BookGeometry shortSpine = spread();
    shortSpine.spine = QPolygonF({{200, 150}});
    BookGeometry threePointOutline = spread();
    threePointOutline.left = QPolygonF({{20, 20}, {200, 20}, {20, 280}});
    BookGeometry outside = spread();
    outside.right[1] = QPointF(402, 20);
    for (const BookGeometry& given : {shortSpine, threePointOutline, outside}) {
        Canvas canvas(given);
        const BookGeometry g = canvas.widget.geometry();
        // One bad line replaces all three. The default is inset by 12 from the image's edges with
        // the spine at half the width; the confidence given is kept.
        EXPECT_EQ(g.spine, QPolygonF({{200, 12}, {200, 150}, {200, 288}}));
        EXPECT_EQ(g.left.first(), QPointF(12, 12));
        EXPECT_EQ(g.right[1], QPointF(388, 12));
        EXPECT_EQ(g.right.last(), QPointF(200, 150));
        EXPECT_DOUBLE_EQ(g.confidence, 0.4);
    }
    Canvas kept(spread());
    EXPECT_EQ(kept.widget.geometry().spine, spread().spine);
}

TEST(BookCorrectionCanvasTest, HitTestPrefersTheSpineAndIgnoresFarPresses)
{
    Canvas canvas(spread());
    // This point is also index 2 of the left outline, and the spine wins.
    EXPECT_EQ(canvas.widget.hitTest(canvas.at({200, 150})), std::make_pair(Target::Spine, 1));
    EXPECT_EQ(canvas.widget.hitTest(canvas.at({20, 280})), std::make_pair(Target::Left, 4));
    // A press 13 pixels from the handle still takes it, one 14 pixels away does not; the distance
    // is in widget pixels.
    EXPECT_EQ(canvas.widget.hitTest(canvas.at({380, 20}) + QPoint(13, 0)), std::make_pair(Target::Right, 1));
    EXPECT_EQ(canvas.widget.hitTest(canvas.at({380, 20}) + QPoint(14, 0)).first, Target::None);

    Canvas blank(spread(), QImage());
    // With an image this position would be the middle of the spine; a null image offers nothing to
    // hit.
    EXPECT_EQ(blank.widget.hitTest(QPointF(412, 312)).first, Target::None);
}

TEST(BookCorrectionCanvasTest, DraggingTheSpineCarriesTheOutlinesThatSitOnIt)
{
    // The middle point moves the whole spine, stopping at the image's edge.
    Canvas middle(spread());
    // x = -1 is within the one pixel tolerated outside, so it is clamped to 0 and the whole spine
    // shifts by -200.
    middle.drag({200, 150}, middle.at({-1, 150}));
    BookGeometry g = middle.widget.geometry();
    EXPECT_EQ(g.spine, QPolygonF({{0, 20}, {0, 150}, {0, 280}}));
    EXPECT_EQ(g.left[1], QPointF(0, 20));
    EXPECT_EQ(g.right.last(), QPointF(0, 280));
    // This corner does not lie on the spine and stays put.
    EXPECT_EQ(g.left.first(), QPointF(20, 20));

    // An end point moves alone and the inner points are spaced again.
    Canvas top(spread());
    top.drag({200, 20}, top.at({240, 40}));
    g = top.widget.geometry();
    // The middle point is set halfway between (240, 40) and (200, 280), which is (220, 160).
    EXPECT_EQ(g.spine, QPolygonF({{240, 40}, {220, 160}, {200, 280}}));
    EXPECT_EQ(g.right.first(), QPointF(240, 40));

    // A move more than a pixel outside the image is ignored.
    Canvas outside(spread());
    outside.drag({380, 280}, outside.at({420, 280}));
    EXPECT_EQ(outside.widget.geometry().right[2], QPointF(380, 280));

    // An outline corner moves alone; it never drags the spine.
    Canvas outline(spread());
    outline.drag({20, 280}, outline.at({30, 270}));
    g = outline.widget.geometry();
    EXPECT_EQ(g.left[4], QPointF(30, 270));
    EXPECT_EQ(g.spine, spread().spine);
}

TEST(BookCorrectionDialogTest, AcceptingReturnsTheLinesAsAManualCorrection)
{
    widget_test::ensureResources();
    QWidget host;
    host.resize(1200, 900);
    BookCorrectionDialog dialog(QImage(400, 300, QImage::Format_RGB32), spread(), &host);
    // Read without any drag: the lines come back unchanged, yet the confidence rises from 0.4 to
    // 1.0 and the result is marked as manual.
    const BookGeometry g = dialog.correctedGeometry();
    EXPECT_EQ(g.spine, spread().spine);
    EXPECT_EQ(g.left, spread().left);
    EXPECT_DOUBLE_EQ(g.confidence, 1.0);
    EXPECT_TRUE(g.manuallyAdjusted);
}

} // namespace
