#include "doc-app/tests/capture_test_support.h"
#include "doc-app/capture/capture_types.h"
#include "doc-app/images/image_read_service.h"
#include "doc-ui/widgets/captureresultqueue.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMimeData>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

namespace {

using capture_test::CaptureRepositoryFixture;
using doc::app::CaptureItem;

// A queue bound to a fresh session of a real repository, shown offscreen so
// that rows have places to drop on.
class CaptureResultQueueTest : public CaptureRepositoryFixture {
protected:
    std::shared_ptr<doc::app::CaptureSessionRepository> repository;
    QUuid sessionId;
    std::unique_ptr<CaptureResultQueue> queue;

    void SetUp() override
    {
        repository = std::shared_ptr<doc::app::CaptureSessionRepository>(makeRepository().release());
        sessionId = repository->createSession(1).sessionId;
        ASSERT_FALSE(sessionId.isNull());
        queue = std::make_unique<CaptureResultQueue>();
        queue->resize(260, 900);
        queue->show();
        queue->bindSession(repository, sessionId);
    }

    static CaptureItem placeholder(int sequence)
    {
        CaptureItem item;
        item.sequence = sequence;
        item.pending = true;
        item.source = 1;
        item.taskId = QStringLiteral("camera.processing");
        item.size = QSize(40, 30);
        return item;
    }

    // Stored pages in rows 0..n-1, sequences 0..n-1.
    void fill(int pages)
    {
        for (int i = 0; i < pages; ++i) {
            ASSERT_EQ(queue->insertItem(i, item(i, i + 1)), i);
        }
    }

    QList<QUuid> listIds() const
    {
        QList<QUuid> ids;
        for (const CaptureItem& it : queue->items()) {
            ids.append(it.pageId);
        }
        return ids;
    }

    QList<QUuid> sessionIds() const
    {
        QList<QUuid> ids;
        for (const auto& page : repository->sessionSnapshot(sessionId).pages) {
            ids.append(page.summary.pageId);
        }
        return ids;
    }

    // As a click on the row would.
    void select(int row) const
    {
        auto* view = queue->findChild<QListView*>(QStringLiteral("captureQueueList"));
        view->setCurrentIndex(view->model()->index(row, 0));
    }

    // From now on the session cannot write its manifest: every change is refused.
    void breakManifest()
    {
        const QString path = repository->manifestPath(sessionId);
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QDir().mkpath(path));
    }
};

TEST_F(CaptureResultQueueTest, InsertsStoreInTheSessionInListOrder)
{
    fill(3);
    EXPECT_EQ(queue->insertItem(-5, item(7, 9)), 0);
    EXPECT_EQ(queue->insertItem(100, placeholder(8)), 4);
    EXPECT_EQ(listIds(), sessionIds());
    EXPECT_EQ(queue->currentRow(), 4);
    // The placeholder is stored at once, counted, and keeps the queue from being cleared.
    EXPECT_FALSE(queue->itemAt(4).pageId.isNull());
    EXPECT_TRUE(queue->itemAt(4).pending);
    EXPECT_EQ(queue->findChild<QLabel*>(QStringLiteral("captureQueueCountLabel"))->text(), QStringLiteral("5 页"));
    EXPECT_FALSE(queue->findChild<QPushButton*>(QStringLiteral("captureQueueClearButton"))->isEnabled());
    // Stored items carry no pixels.
    EXPECT_TRUE(queue->itemAt(0).image.isNull());

    CaptureResultQueue unbound;
    CaptureItem bare;
    EXPECT_EQ(unbound.insertItem(0, bare), -1);
    EXPECT_EQ(unbound.count(), 0);
}

TEST_F(CaptureResultQueueTest, PlaceholdersTurnIntoPagesKeepingTheCurrentItem)
{
    fill(1);
    ASSERT_EQ(queue->insertItem(1, placeholder(10)), 1);
    fill(0);
    ASSERT_EQ(queue->insertItem(2, item(2, 3)), 2);
    ASSERT_EQ(queue->insertItem(3, item(3, 4)), 3);
    EXPECT_FALSE(queue->replaceBySequence(99, item(99, 5)));

    // Current row below the placeholder: the same item stays current.
    const QUuid current = queue->itemAt(3).pageId;
    EXPECT_TRUE(queue->replaceSequenceWithItems(10, {item(10, 6), item(10, 7)}));
    EXPECT_EQ(queue->count(), 5);
    EXPECT_EQ(queue->itemAt(queue->currentRow()).pageId, current);
    EXPECT_EQ(queue->currentRow(), 4);
    EXPECT_FALSE(queue->itemAt(1).pending);
    EXPECT_EQ(listIds(), sessionIds());
}

TEST_F(CaptureResultQueueTest, AFinishedPlaceholderWithAProblemIsStoredExcluded)
{
    ASSERT_EQ(queue->insertItem(0, placeholder(4)), 0);
    QString error = QStringLiteral("stale");
    EXPECT_FALSE(queue->markSequenceTerminal(5, QStringLiteral("x"), {}, {}, &error));
    EXPECT_EQ(error, QStringLiteral("目标采集页已不存在"));

    EXPECT_TRUE(queue->markSequenceTerminal(4, QStringLiteral("处理失败（原图已保存）"),
                                            QStringLiteral("camera.failed"),
                                            {QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b")}, &error));
    const auto page = repository->page(sessionId, queue->itemAt(0).pageId).summary;
    EXPECT_EQ(page.state, int(doc::app::CapturePageState::Failed));
    EXPECT_TRUE(page.excluded);
    EXPECT_EQ(page.warnings, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(queue->itemAt(0).pending);
    EXPECT_EQ(captureQueueItemText(queue->itemAt(0), 0), QStringLiteral("第 1 页\n处理失败"));
}

TEST_F(CaptureResultQueueTest, RemovalsMoveTheCurrentRowAsTheUserExpects)
{
    fill(4);
    queue->listView()->setCurrentIndex(queue->listView()->model()->index(2, 0));
    EXPECT_TRUE(queue->removeBySequence(2));
    EXPECT_EQ(queue->currentRow(), 1);
    queue->listView()->setCurrentIndex(queue->listView()->model()->index(2, 0));
    queue->removeCurrent();
    EXPECT_EQ(queue->currentRow(), 1);
    EXPECT_EQ(queue->count(), 2);
    EXPECT_EQ(listIds(), sessionIds());
    queue->clear();
    EXPECT_EQ(queue->count(), 0);
    EXPECT_TRUE(sessionIds().isEmpty());
}

// Whatever the session refuses, the list keeps showing what is stored.
TEST_F(CaptureResultQueueTest, RefusedStoreChangesLeaveTheListMatchingTheSession)
{
    fill(3);
    ASSERT_EQ(queue->insertItem(3, placeholder(9)), 3);
    const QList<QUuid> before = sessionIds();
    breakManifest();

    queue->listView()->setCurrentIndex(queue->listView()->model()->index(1, 0));
    queue->removeCurrent();
    EXPECT_EQ(listIds(), before);
    queue->clear();
    EXPECT_EQ(listIds(), before);
    EXPECT_FALSE(queue->removeBySequence(0));
    EXPECT_EQ(listIds(), before);
    EXPECT_FALSE(queue->replaceSequenceWithItems(9, {item(9, 4), item(9, 5)}));
    EXPECT_EQ(listIds(), sessionIds());
}

TEST_F(CaptureResultQueueTest, AnInsertTheSessionCannotPlaceIsShownWhereItWasStored)
{
    fill(2);
    // A stored page the session no longer holds cannot be placed: the list
    // stays the session's.
    CaptureItem page = item(5, 6);
    doc::app::CaptureSessionCommitResult stored = repository->commitCapturedPages(sessionId, 5, {page}, 2);
    ASSERT_TRUE(stored.succeeded());
    CaptureItem known = doc::app::makeCaptureItem(stored.pages.first().summary);
    ASSERT_TRUE(repository->removePage(sessionId, known.pageId));
    EXPECT_EQ(queue->insertItem(0, known), -1);
    EXPECT_EQ(listIds(), sessionIds());
}

// A spread is stored whole or not at all: a page that cannot be stored
// leaves the placeholder waiting rather than half a spread in the session.
TEST_F(CaptureResultQueueTest, ASpreadWithAPageThatCannotBeStoredStoresNothing)
{
    fill(1);
    ASSERT_EQ(queue->insertItem(1, placeholder(3)), 1);
    CaptureItem imageless;
    imageless.sequence = 3;
    EXPECT_FALSE(queue->replaceSequenceWithItems(3, {item(3, 7), imageless}));
    EXPECT_EQ(listIds(), sessionIds());
    EXPECT_EQ(queue->count(), 2);
    EXPECT_TRUE(queue->itemAt(1).pending);
}

TEST(CaptureQueueRowsTest, RowDragDataAndCaptions)
{
    EXPECT_EQ(encodeCaptureRow(0), QByteArray("0"));
    EXPECT_EQ(encodeCaptureRow(137), QByteArray("137"));
    struct Case {
        QByteArray data;
        int expected;
    };
    for (const Case& c : {Case{"2", 2}, Case{"3", -1}, Case{"-1", -1}, Case{"x", -1}, Case{"", -1}}) {
        EXPECT_EQ(decodeCaptureRow(c.data, 3), c.expected) << c.data.constData();
    }
    CaptureItem item;
    item.excluded = true;
    EXPECT_EQ(captureQueueItemText(item, 0), QStringLiteral("第 1 页\n已采集"));
    item.status = QStringLiteral("边界未识别（原图已保存）");
    EXPECT_EQ(captureQueueItemText(item, 1), QStringLiteral("第 2 页\n边界未识别"));
    item.status = QStringLiteral("(a) b");
    EXPECT_EQ(captureQueueItemText(item, 1), QStringLiteral("第 2 页\n(a) b"));
    item.status = QStringLiteral("x(1)（2）");
    EXPECT_EQ(captureQueueItemText(item, 0), QStringLiteral("第 1 页\nx"));
    item.pending = true;
    EXPECT_EQ(captureQueueItemText(item, 0), QStringLiteral("第 1 页"));
    item.warnings = {QStringLiteral(" w "), QStringLiteral(""), QStringLiteral("w")};
    EXPECT_EQ(captureQueueItemToolTip(item), QStringLiteral("x(1)（2）\nw"));
}

// A drop on the lower half of a row lands after it, and moves the stored page too.
TEST_F(CaptureResultQueueTest, DroppingARowReordersTheSession)
{
    fill(4);
    QApplication::processEvents();
    const QList<QUuid> before = listIds();
    auto* view = static_cast<CenteredQueueListView*>(queue->listView());
    const QRect row3 = view->visualRect(view->model()->index(3, 0));
    const QRect row0 = view->visualRect(view->model()->index(0, 0));
    EXPECT_EQ(view->dropTarget(0, QPoint(row3.center().x(), row3.bottom() - 4)), 3);
    EXPECT_EQ(view->dropTarget(0, QPoint(row3.center().x(), row3.top() + 4)), 2);
    EXPECT_EQ(view->dropTarget(3, QPoint(row0.center().x(), row0.top() + 4)), 0);
    EXPECT_EQ(view->dropTarget(1, QPoint(row0.center().x(), row3.bottom() + 300)), 3);

    view->moveHandler(0, view->dropTarget(0, QPoint(row3.center().x(), row3.bottom() - 4)));
    EXPECT_EQ(listIds(), (QList<QUuid>{before[1], before[2], before[3], before[0]}));
    EXPECT_EQ(listIds(), sessionIds());
    EXPECT_EQ(queue->currentRow(), 3);

    // A move the session refuses moves nothing.
    breakManifest();
    view->moveHandler(0, 2);
    EXPECT_EQ(listIds(), sessionIds());
}

// A page with a problem shows its number and, on a second line, what went
// wrong: both lines stay inside the page's card.
TEST_F(CaptureResultQueueTest, ATwoLineCaptionFitsInsideItsCard)
{
    CaptureItem excluded = item(0, 1);
    excluded.excluded = true;
    excluded.status = QStringLiteral("边界未识别（原图已保存）");
    ASSERT_EQ(queue->insertItem(0, excluded), 0);
    queue->listView()->clearSelection();
    QApplication::processEvents();
    QAbstractItemView* view = queue->listView();
    const QRect row = view->visualRect(view->model()->index(0, 0));
    QImage shot(view->viewport()->size(), QImage::Format_ARGB32);
    shot.fill(Qt::white);
    view->viewport()->render(&shot);

    const int captionTop = row.top() + 4 + captureQueueThumbnailSize().height() + 2;
    int bands = 0;
    int lastInk = -1;
    bool inBand = false;
    for (int y = captionTop; y < shot.height(); ++y) {
        bool ink = false;
        for (int x = row.left(); x <= row.right() && !ink; ++x) {
            ink = qGray(shot.pixel(x, y)) < 150;
        }
        bands += ink && !inBand;
        inBand = ink;
        lastInk = ink ? y : lastInk;
    }
    EXPECT_EQ(bands, 2);
    EXPECT_LE(lastInk, row.bottom());
}

} // namespace

// Turning a stored page runs off the GUI thread: meanwhile the row is
// processing, so its actions and clearing wait; a page that cannot be stored
// turned keeps its image and says so.
TEST_F(CaptureResultQueueTest, AStoredPageTurnsWithItsRowHeldUntilTheNewImageIsStored)
{
    for (const bool storable : {true, false}) {
        SCOPED_TRACE(storable ? "stored" : "refused");
        if (!storable) {
            SetUp();
        }
        fill(2);
        select(1);
        const QUuid pageId = queue->itemAt(1).pageId;
        const auto before = repository->page(sessionId, pageId);
        const QSize size = repository->pageImage(sessionId, pageId).size();
        if (!storable) {
            breakManifest();
        }
        auto* clear = queue->findChild<QPushButton*>(QStringLiteral("captureQueueClearButton"));
        auto* rotate = queue->findChild<QToolButton*>(QStringLiteral("captureQueueRotateRight"));
        ASSERT_TRUE(clear->isEnabled());
        rotate->click();
        EXPECT_FALSE(clear->isEnabled()) << "clearing waits for the turn";
        rotate->click(); // the row is busy: no second turn on top
        ASSERT_TRUE(QTest::qWaitFor([&] { return clear->isEnabled(); }, 10000));
        ASSERT_EQ(queue->itemAt(1).pageId, pageId);
        const auto after = repository->page(sessionId, pageId);
        if (storable) {
            EXPECT_EQ(repository->pageImage(sessionId, pageId).size(), size.transposed());
            EXPECT_NE(after.imageAsset.hash, before.imageAsset.hash);
            EXPECT_EQ(after.originalAsset.hash, before.originalAsset.hash);
            EXPECT_EQ(queue->itemAt(1).status, QStringLiteral("已更新"));
        } else {
            EXPECT_EQ(after.imageAsset.hash, before.imageAsset.hash);
            EXPECT_EQ(queue->itemAt(1).status, QStringLiteral("旋转失败"));
        }
        EXPECT_EQ(queue->currentRow(), 1);
    }
}

// The current page shows at once from the thumbnail cache, then in full; a
// thumbnail never follows the full image of the same load.
TEST_F(CaptureResultQueueTest, TheCurrentPageShowsItsCachedThumbnailFirstThenTheFullImage)
{
    for (int i = 0; i < 2; ++i) {
        CaptureItem page = item(i, i + 1);
        page.image = asset_test::patternImage(1200, 900, i + 1);
        ASSERT_EQ(queue->insertItem(i, page), i);
    }
    QList<QSize> shown;
    QObject::connect(queue.get(), &CaptureResultQueue::currentImageChanged, queue.get(),
            [&](const QImage& image) { shown.append(image.size()); });
    const auto settle = [&] {
        QElapsedTimer quiet;
        quiet.start();
        int seen = -1;
        while (quiet.elapsed() < 400 || seen != shown.size()) {
            if (seen != shown.size()) {
                seen = shown.size();
                quiet.restart();
            }
            QTest::qWait(20);
        }
    };
    const QSize full(1200, 900);
    const QSize thumbnail = full.scaled(320, 320, Qt::KeepAspectRatio);

    // Row 0 has nothing cached: whatever order the reads end in, the full
    // image is the last one shown.
    select(0);
    settle();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), full);
    EXPECT_EQ(shown.count(full), 1);

    // Row 1's thumbnail is in the cache: it shows before the call returns.
    const auto service = doc::app::ImageReadService::forStore(repository->assetStore());
    bool cached = false;
    service->requestThumbnail(repository->page(sessionId, queue->itemAt(1).pageId).imageAsset, {}, queue.get(),
                              [&](doc::app::ImageReadResult) { cached = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return cached; }, 10000));
    shown.clear();
    select(1);
    EXPECT_EQ(shown, (QList<QSize>{thumbnail}));
    settle();
    EXPECT_EQ(shown, (QList<QSize>{thumbnail, full}));
}
