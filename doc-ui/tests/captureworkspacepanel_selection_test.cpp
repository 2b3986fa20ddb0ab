/*
 * Drives the camera selection overlay of a shown panel with synthetic mouse and key events, then
 * compares the panel's selections with expected rectangles. The fixture shows a grey 800 x 600
 * frame, enables region selection and waits for a usable display mapping before it stores where
 * the frame lies on screen. Tests write every position as a fraction of the frame and convert it
 * to pixels through that stored rectangle, so the panel has to keep its size after the set-up.
 */
#include "doc-ui/tests/widget_test_support.h"
#include "doc-ui/widgets/captureworkspacepanel.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

class RegionSelectionTest : public ::testing::Test {
protected:
    CaptureWorkspacePanel panel;
    QWidget* overlay = nullptr;
    QRectF frameRect;

    void SetUp() override
    {
        widget_test::ensureResources();
        panel.resize(900, 700);
        panel.setWorkspaceMode(1);
        panel.show();
        QImage frame(800, 600, QImage::Format_RGB32);
        frame.fill(Qt::darkGray);
        panel.showFrameWithContour(frame, {});
        panel.setRegionSelectionEnabled(true);
        overlay = panel.findChild<QWidget*>(QStringLiteral("cameraSelectionOverlay"));
        ASSERT_NE(overlay, nullptr);
        // Before the mapping is usable there is no frame position to convert with, so the target
        // rectangle is read only after this wait.
        ASSERT_TRUE(widget_test::waitUntil([&] { return panel.previewSurface()->displayMapping().isUsable(); }));
        frameRect = panel.previewSurface()->displayMapping().targetRect;
    }

    QPoint onScreen(const QPointF& normalised) const
    {
        // For a frame drawn 800 px wide from x = 50, the fraction 0.5 becomes 50 + 0.5 * 800 =
        // 450. Fractions above 1 give points outside the frame, which the clamping cases rely on.
        return QPointF(frameRect.left() + normalised.x() * frameRect.width(),
                       frameRect.top() + normalised.y() * frameRect.height())
            .toPoint();
    }

    // Selections come back as fractions, so the pixel tolerance is divided by the shorter side: a
    // frame shown 600 px high allows 1.5 / 600 = 0.0025.
    void expectNear(const QRectF& actual, const QRectF& expected) const
    {
        // One screen pixel of rounding in each coordinate.
        const double tolerance = 1.5 / std::min(frameRect.width(), frameRect.height());
        EXPECT_NEAR(actual.left(), expected.left(), tolerance);
        EXPECT_NEAR(actual.top(), expected.top(), tolerance);
        EXPECT_NEAR(actual.width(), expected.width(), tolerance);
        EXPECT_NEAR(actual.height(), expected.height(), tolerance);
    }
};

TEST_F(RegionSelectionTest, HandlesResizeTheCurrentSelection)
{
    struct Case {
        const char* name;
        QRectF start;
        bool keepAspect;
        QPointF grab;
        QPointF release;
        QRectF expected;
    };
    // The left edge dragged to 0.8 crosses the right one at 0.5, and the selection becomes 0.5 to
    // 0.8. With the ratio kept, an edge grows the other dimension about its centre: height 0.1 to
    // 0.2 doubles the width to 0.4 around x = 0.4. A corner follows the larger factor: width 0.2
    // to 0.6 is threefold and height only 1.5-fold, so the height becomes 0.3.
    const Case cases[] = {
        {"bottom-right corner", QRectF(0.2, 0.2, 0.3, 0.2), false, {0.5, 0.4}, {0.7, 0.5}, QRectF(0.2, 0.2, 0.5, 0.3)},
        {"top edge", QRectF(0.2, 0.2, 0.3, 0.2), false, {0.35, 0.2}, {0.6, 0.1}, QRectF(0.2, 0.1, 0.3, 0.3)},
        {"left edge past the right", QRectF(0.2, 0.2, 0.3, 0.2), false, {0.2, 0.3}, {0.8, 0.3}, QRectF(0.5, 0.2, 0.3, 0.2)},
        {"corner beyond the frame", QRectF(0.6, 0.6, 0.2, 0.2), false, {0.8, 0.8}, {1.2, 1.2}, QRectF(0.6, 0.6, 0.4, 0.4)},
        {"bottom edge keeping the ratio", QRectF(0.3, 0.3, 0.2, 0.1), true, {0.4, 0.4}, {0.4, 0.5}, QRectF(0.2, 0.3, 0.4, 0.2)},
        {"wide corner drag keeping the ratio", QRectF(0.2, 0.2, 0.2, 0.1), true, {0.4, 0.3}, {0.8, 0.35}, QRectF(0.2, 0.2, 0.6, 0.3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel.setRegionSelectionOptions(false, false, c.keepAspect);
        panel.setCameraSelections({c.start});
        // Created after the start selection is set, so that only signals from the drag are
        // counted.
        QSignalSpy changed(&panel, &CaptureWorkspacePanel::cameraSelectionsChanged);
        widget_test::drag(overlay, onScreen(c.grab), onScreen(c.release));
        ASSERT_EQ(panel.cameraSelections().size(), 1);
        expectNear(panel.cameraSelections().first(), c.expected);
        // Reported once, when the drag ends.
        EXPECT_EQ(changed.size(), 1);
    }
}

TEST_F(RegionSelectionTest, SlipsAndEscapeUndoTheEditAndBodiesMove)
{
    const QRectF start(0.2, 0.2, 0.3, 0.2);
    panel.setCameraSelections({start});
    // Squeezed below 12 screen pixels: taken for a slip.
    widget_test::drag(overlay, onScreen({0.5, 0.3}), onScreen({0.2, 0.3}) + QPoint(5, 0));
    // The right edge was let go 5 px from the left one. The whole edit is dropped rather than held
    // at the minimum width.
    expectNear(panel.cameraSelections().first(), start);

    // Escape in mid-drag puts the selection back.
    const QPoint grab = onScreen({0.5, 0.4});
    // Press, move and release are sent one by one here because the Escape key has to arrive while
    // the button is still down.
    widget_test::sendMouse(overlay, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    widget_test::sendMouse(overlay, QEvent::MouseMove, onScreen({0.9, 0.9}), Qt::NoButton, Qt::LeftButton);
    expectNear(panel.cameraSelections().first(), QRectF(0.2, 0.2, 0.7, 0.7));
    QTest::keyClick(overlay, Qt::Key_Escape);
    // The button is still released after Escape, and this late release must not bring the
    // cancelled edit back.
    widget_test::sendMouse(overlay, QEvent::MouseButtonRelease, onScreen({0.9, 0.9}), Qt::LeftButton, Qt::NoButton);
    expectNear(panel.cameraSelections().first(), start);

    // Pressing the body moves it, and the frame edge stops it.
    widget_test::drag(overlay, onScreen({0.3, 0.3}), onScreen({0.9, 0.3}));
    // The pointer travels 0.6 to the right, which would put the left side at 0.8. With a width of
    // 0.3 it can go no further than 0.7.
    expectNear(panel.cameraSelections().first(), QRectF(0.7, 0.2, 0.3, 0.2));

    // Locked selections show no handles to grab.
    panel.setSelectionsLocked(true);
    // This point is the bottom-left corner of the moved selection, where a drag would resize it if
    // it were not locked.
    widget_test::drag(overlay, onScreen({0.7, 0.4}), onScreen({0.1, 0.9}));
    expectNear(panel.cameraSelections().first(), QRectF(0.7, 0.2, 0.3, 0.2));
}

TEST_F(RegionSelectionTest, RepeatedEnablingKeepsTheCursorUnderThePointer)
{
    // The capture page enables the selection again with every preview frame.
    panel.setRegionSelectionOptions(false, false, false);
    panel.setCameraSelections({QRectF(0.2, 0.2, 0.4, 0.4)});
    struct Case {
        const char* name;
        QPointF pointer;
        Qt::CursorShape shape;
    };
    const Case cases[] = {
        {"over the body", {0.4, 0.4}, Qt::SizeAllCursor},
        {"over the bottom-right corner", {0.6, 0.6}, Qt::SizeFDiagCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No button is held, so this is a plain hover that lets the overlay choose the cursor for
        // what lies under the pointer.
        widget_test::sendMouse(overlay, QEvent::MouseMove, onScreen(c.pointer), Qt::NoButton, Qt::NoButton);
        ASSERT_EQ(overlay->cursor().shape(), c.shape);
        panel.setRegionSelectionEnabled(true);
        EXPECT_EQ(overlay->cursor().shape(), c.shape);
    }
    // A real change still resets it.
    panel.setRegionSelectionEnabled(false);
    panel.setRegionSelectionEnabled(true);
    EXPECT_EQ(overlay->cursor().shape(), Qt::CrossCursor);
}

} // namespace
