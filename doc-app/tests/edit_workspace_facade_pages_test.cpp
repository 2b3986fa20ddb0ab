#include "doc-app/tests/facade_test_support.h"

#include "doc-app/workspace/edit_command.h"

#include <QFile>

namespace facade_test {
namespace {

// A capture workspace of ready pages, so every page has its image at once.
class FacadePagesTest : public FacadeFixture {
protected:
    QList<CaptureSessionPage> pages;

    void openCapturedPages(int count, int width = 60, int height = 80)
    {
        makeFacade();
        for (int i = 0; i < count; ++i) {
            CaptureSessionPage page;
            page.summary.pageId = QUuid::createUuid();
            page.summary.state = kReady;
            page.summary.dpi = 200;
            page.imageAsset = storeImage(asset_test::patternImage(width, height, i + 1), 200);
            pages.append(page);
        }
        ASSERT_TRUE(facade->openCaptureSession(handoff(QUuid::createUuid(), 1, pages, true), {}).ok);
    }

    QList<PageId> ids() const
    {
        QList<PageId> result;
        for (const PageRecord& page : snapshot().pages) {
            result.append(page.id);
        }
        return result;
    }

    void show(const QList<PageId>& visible)
    {
        facade->updateVisiblePages(snapshot().workspaceId, snapshot().generation, visible);
    }

    bool hasThumbnail(int index) const
    {
        return facadeState()->thumbnailCache.contains(snapshot().pages[index].imageAsset.hash);
    }
};

TEST_F(FacadePagesTest, VisiblePagesKeepTheFirst32DistinctPagesOfTheWorkspace)
{
    openCapturedPages(40, 8, 8);
    QList<PageId> reported = {PageId::create(), ids()[3], ids()[3]};
    reported.append(ids());
    show(reported);
    const QList<PageId>& visible = facadeState()->visiblePages;
    ASSERT_EQ(visible.size(), 32);
    EXPECT_EQ(visible.first(), ids()[3]);
    EXPECT_EQ(visible[1], ids()[0]);
    EXPECT_EQ(visible.last(), ids()[31]);

    // Another workspace generation's report changes nothing.
    const QList<PageId> before = visible;
    facade->updateVisiblePages(snapshot().workspaceId, snapshot().generation + 1, {ids()[39]});
    EXPECT_EQ(facadeState()->visiblePages, before);
}

TEST_F(FacadePagesTest, ThumbnailsAreDecodedOneAtATimeForTheVisiblePages)
{
    openCapturedPages(4);
    const std::shared_ptr<State> s = facadeState();
    show({ids()[1], ids()[2]});
    EXPECT_TRUE(s->thumbnailInFlight);
    ASSERT_TRUE(waitFor([&] { return hasThumbnail(1) && hasThumbnail(2); }));
    EXPECT_FALSE(s->thumbnailInFlight);
    const QImage thumbnail = observer.last().thumbnails.value(snapshot().pages[1].imageAsset.hash);
    EXPECT_EQ(thumbnail.width(), 200);
    EXPECT_NEAR(thumbnail.height(), 267, 1);
    // Neither visible nor current: never decoded.
    EXPECT_FALSE(hasThumbnail(3));

    // The same list again starts nothing new.
    const quint64 generation = s->visibleGeneration->load();
    show({ids()[1], ids()[2]});
    EXPECT_EQ(s->visibleGeneration->load(), generation);
    EXPECT_FALSE(s->thumbnailInFlight);

    // Scrolling on keeps only the current and the visible pages.
    show({ids()[0], ids()[1]});
    ASSERT_TRUE(waitFor([&] { return hasThumbnail(0); }));
    show({ids()[3]});
    ASSERT_TRUE(waitFor([&] { return hasThumbnail(3); }));
    EXPECT_TRUE(hasThumbnail(0));
    EXPECT_FALSE(hasThumbnail(1));
    EXPECT_FALSE(hasThumbnail(2));
}

TEST_F(FacadePagesTest, PagesSharingAnImageAreDecodedOnce)
{
    makeFacade();
    CaptureSessionPage a = capturePage(kReady, 5);
    CaptureSessionPage b = a;
    b.summary.pageId = QUuid::createUuid();
    ASSERT_TRUE(facade->openCaptureSession(handoff(QUuid::createUuid(), 1, {a, b}, true), {}).ok);
    int requests = 0;
    const std::shared_ptr<State> s = facadeState();
    const auto reader = s->readThumbnail;
    s->readThumbnail = [&requests, reader](const ImageAssetRef& asset, const ThumbnailSpec& shape,
                                           std::function<void(ImageReadResult)> callback) {
        ++requests;
        return reader(asset, shape, std::move(callback));
    };
    facade->updateVisiblePages(snapshot().workspaceId, snapshot().generation, {pageIdOf(a), pageIdOf(b)});
    ASSERT_TRUE(waitFor([&] { return !s->thumbnailInFlight; }));
    settle();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(s->thumbnailCache.size(), 1);
}

// Regression: a read the service refused never calls back, and the queue
// used to wait for that callback until the visible pages changed.
TEST_F(FacadePagesTest, ARefusedThumbnailReadDoesNotHoldUpThePagesAfterIt)
{
    openCapturedPages(3);
    const std::shared_ptr<State> s = facadeState();
    const QString refusedHash = snapshot().pages[0].imageAsset.hash;
    const auto reader = s->readThumbnail;
    s->readThumbnail = [refusedHash, reader](const ImageAssetRef& asset, const ThumbnailSpec& shape,
                                             std::function<void(ImageReadResult)> callback) -> quint64 {
        return asset.hash == refusedHash ? 0 : reader(asset, shape, std::move(callback));
    };
    show(ids());
    ASSERT_TRUE(waitFor([&] { return hasThumbnail(1) && hasThumbnail(2); }, 10000));
    EXPECT_FALSE(hasThumbnail(0));
    EXPECT_FALSE(s->thumbnailInFlight);
    EXPECT_TRUE(s->failedThumbnails.contains(refusedHash));

    // A new list of visible pages tries the refused page again.
    s->readThumbnail = reader;
    show({ids()[0]});
    EXPECT_TRUE(waitFor([&] { return hasThumbnail(0); }));
}

TEST_F(FacadePagesTest, AFailedDecodeIsNotRetriedUntilTheVisiblePagesChange)
{
    openCapturedPages(2);
    const std::shared_ptr<State> s = facadeState();
    const ImageAssetRef broken = snapshot().pages[1].imageAsset;
    // Push the page's pixels out of the store's memory, then spoil its file.
    for (int seed = 100; seed < 112; ++seed) {
        storeImage(asset_test::patternImage(16, 16, seed));
    }
    QFile file(store->filePath(broken));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a png");
    file.close();
    int requests = 0;
    const auto reader = s->readThumbnail;
    s->readThumbnail = [&requests, reader](const ImageAssetRef& asset, const ThumbnailSpec& shape,
                                           std::function<void(ImageReadResult)> callback) {
        ++requests;
        return reader(asset, shape, std::move(callback));
    };
    show({ids()[1]});
    ASSERT_TRUE(waitFor([&] { return s->failedThumbnails.contains(broken.hash); }));
    show({ids()[1]});
    settle();
    EXPECT_EQ(requests, 1);
    show({ids()[0], ids()[1]});
    ASSERT_TRUE(waitFor([&] { return !s->thumbnailInFlight && s->failedThumbnails.contains(broken.hash); }));
    EXPECT_EQ(requests, 3);
}

TEST_F(FacadePagesTest, TheThumbnailCacheEvictsTheOldestBeyond48MiB)
{
    openCapturedPages(4);
    const std::shared_ptr<State> s = facadeState();
    show(ids());
    ASSERT_TRUE(waitFor([&] { return !s->thumbnailInFlight && s->thumbnailCache.size() == 4; }));
    // Four visible pages with thumbnails of 16 MiB each: the oldest goes.
    QStringList hashes;
    for (const PageRecord& page : snapshot().pages) {
        hashes.append(page.imageAsset.hash);
        EditWorkspaceFacadeTestAccess::storeThumbnail(*s, page.imageAsset.hash, QImage(2048, 2048, QImage::Format_ARGB32));
    }
    EXPECT_EQ(s->thumbnailCache.size(), 3);
    EXPECT_FALSE(s->thumbnailCache.contains(hashes[0]));
    EXPECT_EQ(s->thumbnailLru, hashes.mid(1));
    EXPECT_EQ(s->thumbnailLeases.size(), 3);

    // A thumbnail of a page neither current nor visible is not kept.
    show({ids()[2]});
    EditWorkspaceFacadeTestAccess::storeThumbnail(*s, hashes[3], QImage(8, 8, QImage::Format_ARGB32));
    EXPECT_FALSE(s->thumbnailCache.contains(hashes[3]));
}

TEST_F(FacadePagesTest, PrefetchDecodesTheMaterialisedNeighboursNearestFirst)
{
    openCapturedPages(5, 16, 16);
    const std::shared_ptr<State> s = facadeState();
    ASSERT_TRUE(facade->setCurrentPage(ids()[0]).ok);
    // The first of the queue is already being decoded.
    EXPECT_NE(s->prefetchTicket, 0u);
    EXPECT_EQ(s->prefetchQueue, (QList<ImageAssetRef>{snapshot().pages[2].imageAsset}));

    ASSERT_TRUE(facade->setCurrentPage(ids()[2]).ok);
    EXPECT_EQ(s->prefetchQueue, (QList<ImageAssetRef>{snapshot().pages[3].imageAsset, snapshot().pages[0].imageAsset,
                                                      snapshot().pages[4].imageAsset}));
    ASSERT_TRUE(waitFor([&] { return s->prefetchQueue.isEmpty() && s->prefetchTicket == 0; }));
}

TEST_F(FacadePagesTest, PrefetchAmongColdNeighboursLeavesARunningPrefetchAlone)
{
    makeFacade();
    const QList<CaptureSessionPage> capture = {capturePage(kReady, 1), capturePage(kPending), capturePage(kReady, 2),
                                               capturePage(kPending), capturePage(kPending), capturePage(kPending)};
    ASSERT_TRUE(facade->openCaptureSession(handoff(QUuid::createUuid(), 1, capture), {}).ok);
    const std::shared_ptr<State> s = facadeState();
    EditWorkspaceFacadeTestAccess::prefetchNeighbourPages(s, pageIdOf(capture[1]));
    const quint64 ticket = s->prefetchTicket;
    const quint64 generation = s->prefetchGeneration->load();
    ASSERT_NE(ticket, 0u);
    EditWorkspaceFacadeTestAccess::prefetchNeighbourPages(s, pageIdOf(capture[5]));
    EXPECT_EQ(s->prefetchTicket, ticket);
    EXPECT_EQ(s->prefetchGeneration->load(), generation);
}

class FacadeMaterializationTest : public FacadeFixture {
protected:
    void SetUp() override
    {
        makeFacade();
        opened = openFile(3, pdfOfPages(5));
        pageIds.clear();
        for (const PageRecord& page : opened.pages) {
            pageIds.append(page.id);
        }
    }
    const MaterializationQueue& queue() const { return facadeState()->materializationQueue; }

    WorkspaceSnapshot opened;
    QList<PageId> pageIds;
};

TEST_F(FacadeMaterializationTest, TheQueueRunsOnePageAtATimeWithTheCurrentPageFirst)
{
    // Page 1 is in flight now, pages 2 to 4 wait.
    ASSERT_TRUE(queue().inFlight);
    EXPECT_EQ(queue().inFlightPage, pageIds[1]);
    EXPECT_EQ(queue().pages, pageIds.mid(2));

    ASSERT_TRUE(facade->setCurrentPage(pageIds[4]).ok);
    EXPECT_EQ(queue().pages, (QList<PageId>{pageIds[4], pageIds[2], pageIds[3]}));
    // Moving to the page in flight queues nothing twice.
    ASSERT_TRUE(facade->setCurrentPage(pageIds[1]).ok);
    EXPECT_EQ(queue().pages, (QList<PageId>{pageIds[4], pageIds[2], pageIds[3]}));

    // Selected pages go first, in selection order.
    ASSERT_TRUE(facade->prepareSelectedOutputPages({pageIds[3], pageIds[2]}).ok);
    EXPECT_EQ(queue().pages, (QList<PageId>{pageIds[3], pageIds[2], pageIds[4]}));
    EXPECT_EQ(facade->prepareSelectedOutputPages({pageIds[3], pageIds[3]}).message,
              QStringLiteral("输出选页包含空或重复 PageId"));
    EXPECT_EQ(facade->prepareSelectedOutputPages({PageId::create()}).message, QStringLiteral("所选输出页面已经不存在"));
    EXPECT_EQ(facade->prepareSelectedOutputPages({}).message, QStringLiteral("没有选择需要准备的输出页面"));
    EXPECT_EQ(queue().pages, (QList<PageId>{pageIds[3], pageIds[2], pageIds[4]}));

    // Page 5 is three pages from the current page 2: it waits until an
    // output asks for it.
    ASSERT_TRUE(waitFor([&] { return observer.eventsOf<WorkspaceMaterializationOutcome>().size() == 3; }));
    settle(200);
    EXPECT_EQ(queue().pages, QList<PageId>{pageIds[4]});
    EXPECT_FALSE(queue().inFlight);
    EXPECT_TRUE(facade->prepareOutputPages().ok);
    ASSERT_TRUE(waitFor([&] { return allMaterialized(); }));
    QList<PageId> order;
    for (const WorkspaceMaterializationOutcome& outcome : observer.eventsOf<WorkspaceMaterializationOutcome>()) {
        order.append(*outcome.context.pageId);
    }
    EXPECT_EQ(order, (QList<PageId>{pageIds[1], pageIds[3], pageIds[2], pageIds[4]}));

    // Everything is there: accepted without another publication.
    const qsizetype states = observer.states.size();
    EXPECT_TRUE(facade->prepareOutputPages().ok);
    EXPECT_EQ(observer.states.size(), states);
}

TEST_F(FacadeMaterializationTest, OutputPreparationNeedsAStableSourceForEveryColdPage)
{
    // A cold page that names no source behind the cold pages that do.
    PageRecord unstable;
    unstable.id = PageId::create();
    unstable.pixelSize = QSize(10, 10);
    EditCommand insert;
    insert.historyName = QStringLiteral("insert");
    insert.change = PageInsertion{{unstable}, PageId()};
    QString error;
    ASSERT_TRUE(facadeState()->workspace.applyCommand(insert, &error)) << error.toStdString();
    const QList<PageId> before = queue().pages;
    EXPECT_EQ(facade->prepareOutputPages().message, QStringLiteral("输出页面缺少可重新物化的稳定来源"));
    EXPECT_EQ(facade->prepareSelectedOutputPages({pageIds[2], unstable.id}).message,
              QStringLiteral("所选输出页面缺少可重新物化的稳定来源"));
    EXPECT_EQ(queue().pages, before);
}

TEST_F(FacadeMaterializationTest, OutcomesOfAnEarlierDocumentChangeNothing)
{
    const WorkspaceSnapshot reopened = openFile(3, pdfOfPages(2, QStringLiteral("second.pdf")));
    settle(300);
    for (const WorkspaceMaterializationOutcome& outcome : observer.eventsOf<WorkspaceMaterializationOutcome>()) {
        EXPECT_TRUE(outcome.context.workspaceId == reopened.workspaceId
                    || outcome.context.workspaceId == opened.workspaceId);
    }
    EXPECT_TRUE(waitFor([&] { return allMaterialized(); }));
    EXPECT_EQ(snapshot().workspaceId, reopened.workspaceId);
    EXPECT_EQ(queue().workspaceId, reopened.workspaceId);
    EXPECT_FALSE(queue().inFlight);
}

TEST_F(FacadeMaterializationTest, AFailedPageIsMaterialisedAgainWhenItIsAskedForAgain)
{
    // The file goes away while its pages are materialised, and comes back.
    const QString path = opened.sourcePath;
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".away")));
    // The fifth page waits until an output asks for it: asked for now, it is
    // read while the file is gone, however far the pages near the current
    // one had got before.
    EXPECT_TRUE(facade->prepareSelectedOutputPages({pageIds[4]}).ok);
    const auto failed = [this] {
        int count = 0;
        for (const PageRecord& page : snapshot().pages) {
            count += page.materializationState == static_cast<int>(doc::domain::PageMaterializationState::Failed);
        }
        return count;
    };
    ASSERT_TRUE(waitFor([&] { return !queue().inFlight && failed() > 0; }));
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".away"), path));
    EXPECT_TRUE(facade->prepareOutputPages().ok);
    EXPECT_TRUE(queue().inFlight);
    EXPECT_TRUE(waitFor([&] { return allMaterialized(); }));
}

TEST_F(FacadeMaterializationTest, APageDeletedWhileInFlightComesBackColdOnUndo)
{
    using doc::domain::PageMaterializationState;
    const auto outcomeFor = [this](const PageId& id) {
        for (const WorkspaceMaterializationOutcome& outcome : observer.eventsOf<WorkspaceMaterializationOutcome>()) {
            if (outcome.context.pageId == id) {
                return true;
            }
        }
        return false;
    };
    // Page 1 is being rendered when the user deletes it; its job ends with
    // nothing left to commit into.
    ASSERT_EQ(queue().inFlightPage, pageIds[1]);
    ASSERT_TRUE(facade->deletePages({pageIds[1]}, PageId(), QString()).ok);
    ASSERT_TRUE(waitFor([&] { return outcomeFor(pageIds[1]); }));

    // The history froze it as materialising; undone, it must be cold again
    // so that preparing the output (as a save does) renders it.
    ASSERT_TRUE(facade->undo().ok);
    const PageRecord* restored = snapshot().findPage(pageIds[1]);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->materializationState, static_cast<int>(PageMaterializationState::Cold));
    ASSERT_TRUE(facade->prepareOutputPages().ok);
    EXPECT_TRUE(waitFor([&] { return allMaterialized(); }, 20000));

    // Redo and undo again with every page ready change nothing of that.
    ASSERT_TRUE(facade->redo().ok);
    ASSERT_TRUE(facade->undo().ok);
    EXPECT_TRUE(allMaterialized());
}

// A document longer than the stretch around the current page that the
// queue renders in full on its own.
class FacadeLongDocumentTest : public FacadeFixture {
protected:
    void SetUp() override
    {
        makeFacade();
        openFile(3, pdfOfPages(9));
        ids = order();
    }
    const MaterializationQueue& queue() const { return facadeState()->materializationQueue; }
    QList<PageId> outcomeOrder() const
    {
        QList<PageId> result;
        for (const WorkspaceMaterializationOutcome& outcome : observer.eventsOf<WorkspaceMaterializationOutcome>()) {
            result.append(*outcome.context.pageId);
        }
        return result;
    }
    bool materialized(int index) const { return isMaterializedPage(page(index)); }
    void show(const QList<int>& indexes)
    {
        QList<PageId> visible;
        for (int index : indexes) {
            visible.append(ids[index]);
        }
        facade->updateVisiblePages(snapshot().workspaceId, snapshot().generation, visible);
    }
    QImage drawn(int index) const
    {
        return facadeState()->thumbnailCache.value(sourceThumbnailKey(page(index).source));
    }
    // Source drawings wait here until the test answers them.
    struct HeldDrawing {
        doc::domain::PageSource source;
        std::shared_ptr<const std::atomic<bool>> dropped;
        std::function<void(QImage)> done;
    };
    void holdDrawings()
    {
        facadeState()->renderSourceThumbnail = [this](const doc::domain::PageSource& source, const QSize&,
                                                      std::shared_ptr<const std::atomic<bool>> dropped,
                                                      std::function<void(QImage)> done) {
            held.append({source, std::move(dropped), std::move(done)});
        };
    }
    void answer(qsizetype i)
    {
        QImage tile(100, 130, QImage::Format_RGB32);
        tile.fill(QColor(200, 200, 200 - static_cast<int>(i)));
        // The answer may ask for the next drawing, which grows the list.
        const std::function<void(QImage)> done = held[i].done;
        done(tile);
    }

    QList<PageId> ids;
    QList<HeldDrawing> held;
};

TEST_F(FacadeLongDocumentTest, TheQueueRendersInFullOnlyNearTheCurrentPageAndWhatIsAskedFor)
{
    // Pages 2 and 3 (indexes 1 and 2) come on their own; the rest wait in
    // their order.
    ASSERT_TRUE(waitFor([&] { return materialized(1) && materialized(2); }));
    settle(200);
    EXPECT_FALSE(queue().inFlight);
    EXPECT_EQ(queue().pages, ids.mid(3));
    for (int i = 3; i < 9; ++i) {
        EXPECT_FALSE(materialized(i)) << i;
    }

    // Moving to page 7: it first, then its neighbours in queue order.
    ASSERT_TRUE(facade->setCurrentPage(ids[6]).ok);
    ASSERT_TRUE(waitFor([&] { return outcomeOrder().size() == 7; }));
    settle(200);
    EXPECT_EQ(outcomeOrder(), (QList<PageId>{ids[1], ids[2], ids[6], ids[4], ids[5], ids[7], ids[8]}));
    EXPECT_EQ(queue().pages, QList<PageId>{ids[3]});

    // An output needs every page.
    ASSERT_TRUE(facade->prepareOutputPages().ok);
    ASSERT_TRUE(waitFor([&] { return allMaterialized(); }));
    EXPECT_EQ(outcomeOrder().last(), ids[3]);
}

TEST_F(FacadeLongDocumentTest, ColdPagesInViewAreDrawnFromTheirSourceAtTileSize)
{
    ASSERT_TRUE(waitFor([&] { return materialized(2) && !queue().inFlight; }));
    show({5, 6});
    ASSERT_TRUE(waitFor([&] { return !drawn(5).isNull() && !drawn(6).isNull(); }));
    // An A5 page fitted into the 200 x 320 tile box; nothing was rendered
    // in full for it.
    EXPECT_EQ(drawn(5).width(), 200);
    EXPECT_NEAR(drawn(5).height(), 283, 1);
    EXPECT_FALSE(materialized(5));
    EXPECT_FALSE(materialized(6));
    EXPECT_FALSE(queue().inFlight);
    EXPECT_EQ(observer.last().thumbnails.value(sourceThumbnailKey(page(5).source)).size(), drawn(5).size());
    // Each page is its own picture.
    EXPECT_NE(drawn(5), drawn(6));

    // Rendered in full when asked for, the page keeps its picture at once,
    // under its new image.
    const QImage drawing = drawn(5);
    ASSERT_TRUE(facade->prepareSelectedOutputPages({ids[5]}).ok);
    ASSERT_TRUE(waitFor([&] { return materialized(5); }));
    settle(200);
    EXPECT_FALSE(facadeState()->thumbnailCache.value(page(5).imageAsset.hash).isNull());
    // Its full image is not decoded again to draw the same picture.
    EXPECT_EQ(facadeState()->thumbnailCache.value(page(5).imageAsset.hash), drawing);
    EXPECT_TRUE(facadeState()->materializedThumbnailTickets.isEmpty());

    // Pages out of view lose their drawings with the next change of view.
    show({0});
    EXPECT_TRUE(drawn(6).isNull());
}

TEST_F(FacadeLongDocumentTest, ThePageMovedToIsRenderedBeforeTheTilesAreDrawn)
{
    ASSERT_TRUE(waitFor([&] { return materialized(2) && !queue().inFlight; }));
    holdDrawings();
    ASSERT_TRUE(facade->setCurrentPage(ids[6]).ok);
    show({5, 6, 7});
    EXPECT_TRUE(held.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !held.isEmpty(); }));
    EXPECT_TRUE(materialized(6));
    EXPECT_EQ(held[0].source, page(5).source);
}

TEST_F(FacadeLongDocumentTest, DrawingsComeBeforeNearbyPagesAndLeaveWithTheirPages)
{
    ASSERT_TRUE(waitFor([&] { return materialized(2) && !queue().inFlight; }));
    holdDrawings();
    show({5, 6, 7});
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].source, page(5).source);
    EXPECT_TRUE(facadeState()->thumbnailInFlight);

    // The page the user moves to is rendered at once; its neighbours wait
    // for the tiles in view.
    ASSERT_TRUE(facade->setCurrentPage(ids[6]).ok);
    ASSERT_TRUE(waitFor([&] { return materialized(6); }));
    settle(200);
    EXPECT_FALSE(queue().inFlight);
    EXPECT_FALSE(materialized(4));
    EXPECT_FALSE(materialized(7));

    // Page 7's drawing comes after page 6's thumbnail, read from its image.
    answer(0);
    ASSERT_TRUE(waitFor([&] { return held.size() == 2; }));
    EXPECT_EQ(held[1].source, page(7).source);
    EXPECT_FALSE(queue().inFlight);
    answer(1);
    EXPECT_FALSE(drawn(5).isNull());
    EXPECT_FALSE(drawn(7).isNull());
    ASSERT_TRUE(waitFor([&] { return materialized(4) && materialized(5) && materialized(7) && materialized(8); }));
    EXPECT_FALSE(materialized(3));

    // A page scrolled away before its drawing ends: its request is dropped
    // and a late picture is not kept.
    show({0, 1, 3});
    ASSERT_TRUE(waitFor([&] { return held.size() == 3; }));
    EXPECT_EQ(held[2].source, page(3).source);
    show({0, 1});
    EXPECT_TRUE(held[2].dropped->load());
    answer(2);
    EXPECT_TRUE(drawn(3).isNull());
    EXPECT_FALSE(facadeState()->thumbnailInFlight);
}

using FacadePreviewTest = FacadePagesTest;

TEST_F(FacadePreviewTest, PagePreviewsDecodeOnceAndServeTheCurrentPageOnly)
{
    makeFacade();
    const QList<CaptureSessionPage> capture = {capturePage(kReady, 1), capturePage(kPending), capturePage(kReady, 2)};
    ASSERT_TRUE(facade->openCaptureSession(handoff(QUuid::createUuid(), 1, capture), {}).ok);
    const std::shared_ptr<State> s = facadeState();

    EXPECT_TRUE(facade->previewPageImage(pageIdOf(capture[1])).isNull());
    EXPECT_TRUE(s->pagePreviewSlot.key.isEmpty());

    const PageId current = pageIdOf(capture[0]);
    QImage image = facade->previewPageImage(current);
    if (image.isNull()) {
        const quint64 ticket = s->pagePreviewSlot.ticket;
        EXPECT_NE(ticket, 0u);
        EXPECT_TRUE(facade->previewPageImage(current).isNull());
        EXPECT_EQ(s->pagePreviewSlot.ticket, ticket);
        ASSERT_TRUE(waitFor([&] { return s->pagePreviewSlot.ticket == 0; }));
        image = facade->previewPageImage(current);
    }
    EXPECT_TRUE(asset_test::samePixels(image, asset_test::patternImage(60, 80, 1)));

    // Another page's preview lasts until the next publication.
    facade->previewPageImage(pageIdOf(capture[2]));
    ASSERT_TRUE(facade->setCurrentPage(current).ok);
    EXPECT_TRUE(s->pagePreviewSlot.key.isEmpty());
    EXPECT_EQ(s->pagePreviewSlot.ticket, 0u);
}

TEST_F(FacadePreviewTest, AnnotationImagesAreSharedByHashAndDroppedWithTheirAnnotations)
{
    openCapturedPages(2);
    const std::shared_ptr<State> s = facadeState();
    const ImageAssetRef sticker = storeImage(asset_test::patternImage(12, 12, 42));
    const auto stickerAnnotation = [&sticker] {
        doc::domain::AnnotationObject a;
        a.id = doc::domain::AnnotationId::create();
        a.kind = doc::domain::AnnotationObject::Sticker;
        a.strokeColor = Qt::red;
        a.strokeWidth = 1;
        a.imageAsset = sticker;
        a.rect = QRectF(2, 2, 12, 12);
        return a;
    };
    const doc::domain::AnnotationObject first = stickerAnnotation();
    const doc::domain::AnnotationObject second = stickerAnnotation();
    EditCommand annotate;
    annotate.historyName = QStringLiteral("stickers");
    doc::domain::AnnotationLayer layer = snapshot().pages[0].annotations;
    layer.objects = {first, second};
    annotate.change = AnnotationReplacement{ids()[0], layer};
    QString error;
    ASSERT_TRUE(s->workspace.applyCommand(annotate, &error)) << error.toStdString();

    const QImage a = facade->previewAnnotationImage(ids()[0], first.id);
    const QImage b = facade->previewAnnotationImage(ids()[0], second.id);
    EXPECT_LE(s->annotationImageTickets.size(), 1);
    ASSERT_TRUE(waitFor([&] { return !facade->previewAnnotationImage(ids()[0], second.id).isNull(); }));
    EXPECT_EQ(s->annotationImages.size(), 1);
    EXPECT_TRUE(facade->previewAnnotationImage(ids()[1], first.id).isNull());

    // Without the annotations, their image goes at the next publication.
    layer.objects.clear();
    annotate.change = AnnotationReplacement{ids()[0], layer};
    ASSERT_TRUE(s->workspace.applyCommand(annotate, &error)) << error.toStdString();
    ASSERT_TRUE(facade->setCurrentPage(ids()[0]).ok);
    EXPECT_TRUE(s->annotationImages.isEmpty());
    Q_UNUSED(a);
    Q_UNUSED(b);
}

} // namespace
} // namespace facade_test
