#include "doc-ui/widgets/pagethumbnail.h"

#include "doc-ui/tests/widget_test_support.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using doc::domain::PageId;
using doc::domain::WorkspaceId;

class PageThumbnailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        widget_test::ensureResources();
        for (int i = 0; i < 3; ++i) {
            auto* tile = new PageThumbnail(i, &list);
            tile->setDragIdentity(workspace, 7, PageId::create());
            tiles.append(tile);
        }
    }

    void enter(QWidget* widget)
    {
        QEnterEvent event(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(widget, &event);
    }

    // `dragged`: the tile this program is dragging, none for a drag that
    // comes from another program.
    bool dragEnterAccepted(PageThumbnail* target, QMimeData* mime, PageThumbnail* dragged = nullptr)
    {
        const PageThumbnail::DragInProgress dragging(dragged);
        QDragEnterEvent event(QPoint(50, 50), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        static_cast<QObject*>(target)->event(&event);
        return event.isAccepted();
    }

    bool drop(PageThumbnail* target, QMimeData* mime, PageThumbnail* dragged = nullptr)
    {
        const PageThumbnail::DragInProgress dragging(dragged);
        QDropEvent event(QPointF(50, 50), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        // Straight to the tile: a synthetic drop has no drag session for the
        // application to route it through.
        static_cast<QObject*>(target)->event(&event);
        return event.isAccepted();
    }

    std::unique_ptr<QMimeData> payloadOf(const PageThumbnail* tile)
    {
        auto mime = std::make_unique<QMimeData>();
        mime->setData(QString::fromLatin1(PageThumbnail::kMimeType), tile->dragPayload());
        return mime;
    }

    QColor pixel(QWidget* widget, int x, int y) { return widget->grab().toImage().pixelColor(x, y); }

    WorkspaceId workspace = WorkspaceId::create();
    QWidget list;
    QList<PageThumbnail*> tiles;
};

TEST_F(PageThumbnailTest, OnlyATileOfTheSameListCanBeDroppedToReorder)
{
    PageThumbnail* target = tiles.at(2);
    QSignalSpy moved(target, &PageThumbnail::moveRequested);

    // Text from any other program, even in the old form, is no page.
    QMimeData text;
    text.setText(QStringLiteral("pagethumbnail:0"));
    EXPECT_FALSE(dragEnterAccepted(target, &text));
    EXPECT_FALSE(drop(target, &text));

    // The same page id in another list (another panel) is refused too.
    QWidget otherList;
    PageThumbnail foreign(0, &otherList);
    foreign.setDragIdentity(workspace, 7, PageId::create());
    EXPECT_FALSE(dragEnterAccepted(target, payloadOf(&foreign).get(), &foreign));
    EXPECT_FALSE(drop(target, payloadOf(&foreign).get(), &foreign));

    // A sibling of an older generation no longer counts.
    tiles.at(1)->setDragIdentity(workspace, 6, PageId::create());
    EXPECT_FALSE(drop(target, payloadOf(tiles.at(1)).get(), tiles.at(1)));
    EXPECT_TRUE(moved.isEmpty());

    // A sibling's exact payload from another program (copied there from an
    // earlier drag) while no tile is dragged here; or naming another tile
    // than the one being dragged.
    EXPECT_FALSE(dragEnterAccepted(target, payloadOf(tiles.at(0)).get()));
    EXPECT_FALSE(drop(target, payloadOf(tiles.at(0)).get()));
    EXPECT_FALSE(drop(target, payloadOf(tiles.at(0)).get(), tiles.at(1)));
    EXPECT_TRUE(moved.isEmpty());

    EXPECT_TRUE(dragEnterAccepted(target, payloadOf(tiles.at(0)).get(), tiles.at(0)));
    EXPECT_TRUE(drop(target, payloadOf(tiles.at(0)).get(), tiles.at(0)));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 0);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 2);

    // Onto itself: accepted, nothing to move. Not editable: no drops at all.
    EXPECT_TRUE(drop(target, payloadOf(target).get(), target));
    EXPECT_EQ(moved.count(), 1);
    target->setEditable(false);
    EXPECT_FALSE(dragEnterAccepted(target, payloadOf(tiles.at(0)).get(), tiles.at(0)));
}

TEST_F(PageThumbnailTest, PressesHitTheCheckBoxTheTrashOrTheTile)
{
    PageThumbnail* tile = tiles.at(0);
    QSignalSpy clicked(tile, &PageThumbnail::clicked);
    QSignalSpy checked(tile, &PageThumbnail::checkedChanged);
    QSignalSpy removed(tile, &PageThumbnail::deleteRequested);
    const QPoint checkCorner(8, 8);
    const QPoint trashCorner(118, 18);

    widget_test::sendMouse(tile, QEvent::MouseButtonPress, checkCorner, Qt::LeftButton, Qt::LeftButton);
    widget_test::sendMouse(tile, QEvent::MouseButtonPress, trashCorner, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_TRUE(removed.isEmpty());

    tile->setCheckable(true);
    enter(tile);
    widget_test::sendMouse(tile, QEvent::MouseButtonPress, checkCorner, Qt::LeftButton, Qt::LeftButton);
    widget_test::sendMouse(tile, QEvent::MouseButtonPress, trashCorner, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 2);
    ASSERT_EQ(checked.count(), 1);
    EXPECT_TRUE(checked.at(0).at(1).toBool());
    ASSERT_EQ(removed.count(), 1);

    tile->setEditable(false);
    widget_test::sendMouse(tile, QEvent::MouseButtonPress, trashCorner, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(clicked.count(), 3);

    tile->setCheckable(false);
    ASSERT_EQ(checked.count(), 2);
    EXPECT_FALSE(checked.at(1).at(1).toBool());
}

TEST_F(PageThumbnailTest, CheckedWinsOverSelectedInThePaintedFrame)
{
    PageThumbnail* tile = tiles.at(0);
    // The plain frame is a thin grey line, half on the edge pixel.
    const QColor plain = pixel(tile, 1, 100);
    EXPECT_TRUE(plain.red() >= 226 && plain.red() < 255 && plain.blue() >= 240) << plain.name().toStdString();
    tile->setSelected(true);
    EXPECT_EQ(pixel(tile, 1, 100), QColor(59, 130, 246));
    tile->setChecked(true);
    EXPECT_EQ(pixel(tile, 1, 100), QColor(245, 115, 22));

    // A landscape page fills the box's width and is centred vertically.
    QImage page(100, 50, QImage::Format_RGB32);
    page.fill(QColor(10, 200, 10));
    tile->setThumbnail(page);
    const QImage shown = tile->grab().toImage();
    EXPECT_EQ(shown.pixelColor(70, 100), QColor(10, 200, 10));
    EXPECT_EQ(shown.pixelColor(6, 100), QColor(10, 200, 10));
    EXPECT_NE(shown.pixelColor(70, 40), QColor(10, 200, 10));
}

} // namespace
