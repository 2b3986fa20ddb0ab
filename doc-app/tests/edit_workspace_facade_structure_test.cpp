/*
 * Checks the facade's page structure edits (move, delete, split, merge, rectify) together with
 * undo, reset and annotation layers. The fixture opens stored images as a capture session, and its
 * request builders copy the identity, generation and revision of the current snapshot, so tests
 * get a refusal by altering one field of a valid request. Moves, deletions and plain annotation
 * layers take effect within the call. Splits, merges, rectifications and layers with new pixels
 * run as tasks whose outcome arrives later as an observer event, so those tests wait before
 * looking at the document. Several tests change the document during such a task to see its result
 * dropped.
 */
#include "doc-app/tests/facade_test_support.h"
#include "doc-app/tests/output_test_support.h"

#include "doc-app/workspace/edit_command.h"

#include <QSemaphore>

#include <cmath>
#include <limits>

namespace facade_test {
namespace {

using doc::domain::AnnotationLayer;
using doc::domain::AnnotationObject;
using output_test::rectangleAnnotation;
using Direction = PageStructureDirection;
using Disposition = WorkspacePageRectificationDisposition;

QImage solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A captured document of ready pages, so every page has its image at once,
// over a facade whose page rectifier the test chooses.
class FacadeStructureTest : public FacadeFixture {
protected:
    // Replaces the fixture's facade with one that has the given rectifier. The observer is
    // attached only after creation succeeded, so tests must call this before opening pages or
    // reading observer state.
    void makeStructureFacade(WorkspacePageRectifier rectifier = {})
    {
        EditWorkspaceFacade::Dependencies deps = dependencies();
        deps.pageRectifier = std::move(rectifier);
        QString error;
        facade = EditWorkspaceFacade::create(std::move(deps), &error);
        ASSERT_TRUE(facade) << error.toStdString();
        facade->setObserver(&observer);
    }

    // Stores each image at 200 dpi and hands the pages over as Ready under fresh ids, in list
    // order. A page's index in the list is therefore its index in the document.
    void openImages(const QList<QImage>& images)
    {
        QList<CaptureSessionPage> pages;
        for (const QImage& image : images) {
            CaptureSessionPage page;
            page.summary.pageId = QUuid::createUuid();
            page.summary.state = static_cast<int>(CapturePageState::Ready);
            page.summary.dpi = 200;
            page.imageAsset = storeImage(image, 200);
            pages.append(page);
        }
        ASSERT_TRUE(facade->openCaptureSession(handoff(QUuid::createUuid(), 1, pages, true), {}).ok);
    }

    void openPatterns(int count, int width = 400, int height = 300)
    {
        QList<QImage> images;
        for (int i = 0; i < count; ++i) {
            // Passes i + 1 so that no two pages ask for the same pattern, which lets pixel and
            // hash checks tell pages apart.
            images.append(asset_test::patternImage(width, height, i + 1));
        }
        openImages(images);
    }

    // Reads the full stored image through the asset reference, not a thumbnail, so comparisons are
    // exact to the pixel.
    QImage pixels(const PageRecord& record) const
    {
        return ImageReadService::forStore(store)->readOriginal(record.imageAsset).image();
    }

    // Returns the first event of type T after the `before` ones already seen, waiting for it if
    // needed. With before = 2 it returns the third event, even if a fourth has arrived too. After
    // a timeout it records a failure and returns a default T.
    template <typename T>
    T nextEvent(qsizetype before)
    {
        EXPECT_TRUE(waitFor([&] { return observer.eventsOf<T>().size() > before; }));
        const QList<T> events = observer.eventsOf<T>();
        return events.size() > before ? events.at(before) : T{};
    }

    // Builds a thin guide in page fractions whose middle is the wanted cut. A centre of 0.5 gives
    // a guide from 0.499 to 0.501, which on a 400-pixel page means a cut at pixel 200.
    WorkspacePageSplitRequest splitRequest(int index, Direction direction, double centre)
    {
        const QRectF guide = direction == Direction::LeftRight ? QRectF(centre - 0.001, 0, 0.002, 1)
                                                               : QRectF(0, centre - 0.001, 1, 0.002);
        return {snapshot().workspaceId, snapshot().generation, page(index).id, page(index).imageRevision, direction,
                guide};
    }

    // Each source page carries its own revision, so a change to either one can be told from the
    // request.
    WorkspacePageMergeRequest mergeRequest(int first, int second, Direction direction)
    {
        return {snapshot().workspaceId, snapshot().generation, page(first).id, page(first).imageRevision,
                page(second).id,        page(second).imageRevision, direction};
    }

    AnnotationEditRequest annotationRequest(int index, const QList<AnnotationObject>& objects,
                                            const QString& historyName = QStringLiteral("标注"))
    {
        AnnotationEditRequest request;
        request.workspaceId = snapshot().workspaceId;
        request.workspaceGeneration = snapshot().generation;
        request.pageId = page(index).id;
        request.imageRevision = page(index).imageRevision;
        // The canvas has to equal the page's pixel size; the annotation test sends a different one
        // to see it refused.
        request.layer.canvasSize = QSizeF(page(index).pixelSize);
        request.layer.objects = objects;
        request.historyName = historyName;
        return request;
    }

    WorkspacePageRectificationRequest rectifyRequest(int index, Disposition disposition)
    {
        return {snapshot().workspaceId, snapshot().generation, page(index).id, page(index).imageRevision,
                disposition};
    }

    // Runs a split or merge and returns its outcome.
    WorkspacePageStructureOutcome structureEdit(const EditActionResult& started)
    {
        EXPECT_TRUE(started.ok) << started.message.toStdString();
        // The events are counted after the task was started, so this relies on the outcome not
        // having been delivered yet. Nothing that handles events may run between starting the edit
        // and this call.
        return nextEvent<WorkspacePageStructureOutcome>(observer.eventsOf<WorkspacePageStructureOutcome>().size());
    }

    // The same document, now read-only.
    void makeReadOnly()
    {
        WorkspaceSnapshot readOnly = snapshot();
        // The new generation makes requests built earlier stale. Tests therefore build theirs
        // after this call, so that a refusal comes from the read-only state and not from an old
        // generation.
        readOnly.generation += 1;
        readOnly.editable = false;
        QString error;
        ASSERT_TRUE(facadeState()->workspace.reset(readOnly, &error)) << error.toStdString();
    }
};

// Builds up a history of moves and deletions, then walks it with reset, redo and undo. The second
// argument of movePages is the page to land in front of: moving page 0 before page 3 turns 0 1 2 3
// 4 into 1 2 0 3 4.
TEST_F(FacadeStructureTest, MovesAndDeletionsAreNamedUndoableSteps)
{
    makeStructureFacade();
    openPatterns(5, 40, 30);
    const QList<PageId> ids = order();

    ASSERT_TRUE(facade->movePages(ids[0], ids[3]).ok);
    EXPECT_EQ(order(), (QList<PageId>{ids[1], ids[2], ids[0], ids[3], ids[4]}));
    EXPECT_EQ(observer.last().undoDescription, QStringLiteral("移动页面"));
    // Before itself: accepted, nothing moves.
    ASSERT_TRUE(facade->movePages(ids[2], ids[2]).ok);
    EXPECT_EQ(order(), (QList<PageId>{ids[1], ids[2], ids[0], ids[3], ids[4]}));
    EXPECT_FALSE(facade->movePages(PageId::create(), {}).ok);
    EXPECT_FALSE(facade->movePages(ids[0], PageId::create()).message.isEmpty());

    // Shows how the recorded step name is chosen. An empty or blank name falls back to a default,
    // which differs for one page and for several, and a given name is stored without its outer
    // spaces.
    struct Deletion {
        QList<PageId> pages;
        QString historyName;
        QString recorded;
    };
    const Deletion deletions[] = {
        {{ids[4]}, QString(), QStringLiteral("删除页面")},
        {{ids[3], ids[2]}, QStringLiteral("  "), QStringLiteral("批量删除页面")},
        {{ids[0]}, QStringLiteral(" 清理封面 "), QStringLiteral("清理封面")},
    };
    for (const Deletion& deletion : deletions) {
        ASSERT_TRUE(facade->deletePages(deletion.pages, {}, deletion.historyName).ok);
        EXPECT_EQ(observer.last().undoDescription, deletion.recorded);
    }
    // Traced from 1 2 0 3 4: removing 4 leaves 1 2 0 3, removing 3 and 2 leaves 1 0, and removing
    // 0 leaves only 1.
    EXPECT_EQ(order(), (QList<PageId>{ids[1]}));
    EXPECT_FALSE(facade->deletePages({PageId::create()}).ok);

    // Reset returns to the loaded state; the recorded steps stay redoable.
    ASSERT_TRUE(facade->resetToOriginal().ok);
    EXPECT_EQ(order(), ids);
    EXPECT_FALSE(observer.last().canUndo);
    EXPECT_TRUE(observer.last().undoDescription.isEmpty());
    EXPECT_EQ(observer.last().redoDescription, QStringLiteral("移动页面"));
    ASSERT_TRUE(facade->redo().ok);
    EXPECT_EQ(order(), (QList<PageId>{ids[1], ids[2], ids[0], ids[3], ids[4]}));
    // Redoes until nothing is left instead of a fixed number of times, so the test does not depend
    // on whether the move of a page before itself was recorded as a step.
    while (observer.last().canRedo) {
        ASSERT_TRUE(facade->redo().ok);
    }
    EXPECT_EQ(order(), (QList<PageId>{ids[1]}));
    EXPECT_EQ(facade->redo().message, QStringLiteral("当前没有可恢复的编辑"));
    // Takes back only the last deletion, so page 0 returns behind page 1.
    ASSERT_TRUE(facade->undo().ok);
    EXPECT_EQ(order(), (QList<PageId>{ids[1], ids[0]}));

    // A reset of a document that is already as loaded still publishes.
    ASSERT_TRUE(facade->resetToOriginal().ok);
    // Counted after the first reset, so the one extra state can only come from the second, which
    // changes nothing in the document.
    const qsizetype states = observer.states.size();
    ASSERT_TRUE(facade->resetToOriginal().ok);
    EXPECT_EQ(observer.states.size(), states + 1);
}

// Compares the exact refusal messages, first with no document and then with a read-only one. A
// rectifier is supplied so that rectifyPage cannot be refused for lack of one.
TEST_F(FacadeStructureTest, WithoutADocumentOrOnAReadOnlyOneEditsAreRefused)
{
    makeStructureFacade([](const QImage& image, const std::atomic<bool>*) {
        return WorkspacePageRectificationResult{{image, image}, false, QString()};
    });
    EXPECT_EQ(facade->undo().message, QStringLiteral("当前没有可撤销的编辑"));
    EXPECT_EQ(facade->redo().message, QStringLiteral("当前没有可恢复的编辑"));
    EXPECT_EQ(facade->resetToOriginal().message, QStringLiteral("当前没有打开的编辑工作区"));
    EXPECT_EQ(facade->movePages(PageId::create(), {}).message, QStringLiteral("当前没有打开的编辑工作区"));
    EXPECT_EQ(facade->deletePages({PageId::create()}).message, QStringLiteral("当前没有打开的编辑工作区"));
    // Empty requests are enough here: the missing workspace is reported before anything in the
    // request is looked at.
    EXPECT_EQ(facade->splitPage({}).message, QStringLiteral("当前没有打开的编辑工作区"));
    EXPECT_EQ(facade->mergePages({}).message, QStringLiteral("当前没有打开的编辑工作区"));
    EXPECT_EQ(facade->rectifyPage({}).message, QStringLiteral("当前没有打开的编辑工作区"));

    openPatterns(2, 40, 30);
    makeReadOnly();
    const QList<PageId> ids = order();
    EXPECT_EQ(facade->movePages(ids[1], ids[0]).message, QStringLiteral("当前文档不允许调整页序"));
    EXPECT_EQ(facade->deletePages({ids[1]}).message, QStringLiteral("当前文档不允许删除页面"));
    EXPECT_EQ(facade->splitPage(splitRequest(0, Direction::LeftRight, 0.5)).message,
              QStringLiteral("当前文档不允许拆分页面"));
    EXPECT_EQ(facade->mergePages(mergeRequest(0, 1, Direction::LeftRight)).message,
              QStringLiteral("当前文档不允许合并页面"));
    EXPECT_EQ(facade->rectifyPage(rectifyRequest(0, Disposition::KeepOriginal)).message,
              QStringLiteral("当前文档不允许自动展平"));
    EXPECT_EQ(facade->setAnnotationLayer(annotationRequest(0, {rectangleAnnotation({1, 1}, {5, 5})})).message,
              QStringLiteral("当前文档为只读模式，不能修改标注"));
    EXPECT_EQ(order(), ids);
    // A refused call must not leave an operation registered, or a later task could find the facade
    // busy.
    EXPECT_TRUE(facadeState()->operations.runningOperations().isEmpty());
}

// Splits an annotated page, merges the two pieces and goes back and forth through the history.
// Because the cut loses no pixels and the pieces have equal height, the merged page must match the
// original exactly, annotations included.
TEST_F(FacadeStructureTest, SplitInTwoAndMergedBackRestoresPagesAnnotationsAndHistory)
{
    makeStructureFacade();
    openPatterns(3);
    const QList<PageId> ids = order();
    // With the cut at x 200, this box (20 to 80) lies wholly on the left piece and the next one
    // (250 to 350) wholly on the right, so each piece should end up with exactly one object.
    const AnnotationObject left = rectangleAnnotation({20, 20}, {80, 80});
    const AnnotationObject right = rectangleAnnotation({250, 50}, {350, 150}, Qt::blue);
    ASSERT_TRUE(facade->setAnnotationLayer(annotationRequest(1, {left, right})).accepted);
    // Copied after the annotations were set, since the comparison after the undos covers them as
    // well as the image hash.
    const PageRecord original = page(1);
    const QImage originalPixels = pixels(original);

    const WorkspacePageStructureOutcome split = structureEdit(facade->splitPage(splitRequest(1, Direction::LeftRight, 0.5)));
    ASSERT_EQ(split.status, 0) << split.message.toStdString();
    ASSERT_EQ(split.resultPages.size(), 2);
    EXPECT_EQ(split.sourcePages, (QList<PageId>{ids[1]}));
    EXPECT_EQ(order(), (QList<PageId>{ids[0], split.resultPages[0], split.resultPages[1], ids[2]}));
    // The split page was replaced, so the current page has to be one that still exists; the first
    // piece takes that role.
    EXPECT_EQ(snapshot().currentPageId, split.resultPages[0]);
    EXPECT_EQ(observer.last().undoDescription, QStringLiteral("左右分割页面"));
    EXPECT_FALSE(observer.last().pageStructureRunning);
    const PageRecord leftPage = page(1);
    const PageRecord rightPage = page(2);
    EXPECT_EQ(leftPage.pixelSize, QSize(200, 300));
    EXPECT_EQ(rightPage.pixelSize, QSize(200, 300));
    EXPECT_TRUE(observer.last().thumbnails.contains(leftPage.imageAsset.hash));
    ASSERT_EQ(leftPage.annotations.objects.size(), 1);
    EXPECT_EQ(leftPage.annotations.objects[0].id, left.id);
    ASSERT_EQ(rightPage.annotations.objects.size(), 1);
    EXPECT_EQ(rightPage.annotations.objects[0].id, right.id);
    // Shifted into the piece's own coordinates: 250 - 200 = 50 across, while y stays at 50.
    EXPECT_EQ(rightPage.annotations.objects[0].startPoint, QPointF(50, 50));
    EXPECT_TRUE(asset_test::samePixels(pixels(rightPage), originalPixels.copy(200, 0, 200, 300)));
    // Undone, the split pages keep their thumbnails while a redo may bring
    // them back.
    ASSERT_TRUE(facade->undo().ok);
    EXPECT_EQ(order(), ids);
    EXPECT_TRUE(observer.last().thumbnails.contains(leftPage.imageAsset.hash));
    ASSERT_TRUE(facade->redo().ok);
    EXPECT_EQ(order(), (QList<PageId>{ids[0], leftPage.id, rightPage.id, ids[2]}));

    // The order of the two pages in the request does not matter.
    const WorkspacePageStructureOutcome merged = structureEdit(facade->mergePages(mergeRequest(2, 1, Direction::LeftRight)));
    ASSERT_EQ(merged.status, 0) << merged.message.toStdString();
    // Sources are reported in document order although the request named index 2 before index 1.
    EXPECT_EQ(merged.sourcePages, (QList<PageId>{leftPage.id, rightPage.id}));
    ASSERT_EQ(merged.resultPages.size(), 1);
    EXPECT_EQ(order(), (QList<PageId>{ids[0], merged.resultPages[0], ids[2]}));
    EXPECT_EQ(observer.last().undoDescription, QStringLiteral("左右合并页面"));
    const PageRecord whole = page(1);
    EXPECT_EQ(whole.colorMode, QStringLiteral("RGB"));
    // Both pieces are 300 pixels tall, so the merge needs no white margin and every pixel can be
    // compared.
    EXPECT_TRUE(asset_test::samePixels(pixels(whole), originalPixels));
    ASSERT_EQ(whole.annotations.objects.size(), 2);
    EXPECT_EQ(whole.annotations.objects[0].id, left.id);
    // The left piece starts at x 0, so its object needs no shift. The right one gets 200 added
    // back, which takes its end point from 150 to 350 again.
    EXPECT_EQ(whole.annotations.objects[0].startPoint, left.startPoint);
    EXPECT_EQ(whole.annotations.objects[1].id, right.id);
    EXPECT_EQ(whole.annotations.objects[1].endPoint, right.endPoint);

    // Two undos bring back the original page itself; two redos the merge.
    ASSERT_TRUE(facade->undo().ok);
    EXPECT_EQ(order(), (QList<PageId>{ids[0], leftPage.id, rightPage.id, ids[2]}));
    ASSERT_TRUE(facade->undo().ok);
    EXPECT_EQ(order(), ids);
    // The hash shows that undo brings back the stored original image, not a page put together
    // again from the pieces.
    EXPECT_EQ(page(1).imageAsset.hash, original.imageAsset.hash);
    EXPECT_EQ(page(1).annotations, original.annotations);
    ASSERT_TRUE(facade->redo().ok);
    ASSERT_TRUE(facade->redo().ok);
    EXPECT_EQ(order(), (QList<PageId>{ids[0], merged.resultPages[0], ids[2]}));
    EXPECT_EQ(page(1).annotations, whole.annotations);
}

// Uses plain colours in different sizes so that single pixels tell where each source landed. The
// merged page sits at the position of the earlier source, even though the green page lies between
// the two.
TEST_F(FacadeStructureTest, MergedPagesAreCentredOnWhiteAndSplitPiecesKeepTheirColourMode)
{
    makeStructureFacade();
    QImage mono(40, 30, QImage::Format_Mono);
    mono.fill(1);
    openImages({solid(100, 200, Qt::red), solid(20, 20, Qt::green), solid(300, 100, Qt::blue), mono});

    // The later page named first still lands on the right.
    const WorkspacePageStructureOutcome sideBySide =
        structureEdit(facade->mergePages(mergeRequest(2, 0, Direction::LeftRight)));
    ASSERT_EQ(sideBySide.status, 0) << sideBySide.message.toStdString();
    EXPECT_EQ(page(0).id, sideBySide.resultPages[0]);
    const QImage merged = pixels(page(0));
    // The widths add up to 100 + 300 and the height is the larger one, 200. The blue page is 100
    // tall, so it starts at row (200 - 100) / 2 = 50 and fills rows 50 to 149 and columns 100 to
    // 399. The pixels below test its first and last corner and the white above and below it.
    ASSERT_EQ(merged.size(), QSize(400, 200));
    EXPECT_EQ(merged.pixelColor(50, 100), QColor(Qt::red));
    EXPECT_EQ(merged.pixelColor(100, 50), QColor(Qt::blue));
    EXPECT_EQ(merged.pixelColor(399, 149), QColor(Qt::blue));
    EXPECT_EQ(merged.pixelColor(250, 10), QColor(Qt::white));
    EXPECT_EQ(merged.pixelColor(250, 190), QColor(Qt::white));
    // Brings the red and blue pages back as separate pages 0 and 2, which the next merge needs.
    ASSERT_TRUE(facade->undo().ok);

    const WorkspacePageStructureOutcome stacked =
        structureEdit(facade->mergePages(mergeRequest(0, 2, Direction::TopBottom)));
    ASSERT_EQ(stacked.status, 0) << stacked.message.toStdString();
    const QImage column = pixels(page(0));
    // Here the width is the larger one, 300, and the heights add up to 200 + 100. The red page
    // starts at column (300 - 100) / 2 = 100, so column 99 is still white, and blue begins at row
    // 200.
    ASSERT_EQ(column.size(), QSize(300, 300));
    EXPECT_EQ(column.pixelColor(100, 0), QColor(Qt::red));
    EXPECT_EQ(column.pixelColor(99, 0), QColor(Qt::white));
    EXPECT_EQ(column.pixelColor(0, 200), QColor(Qt::blue));
    EXPECT_EQ(observer.last().undoDescription, QStringLiteral("上下合并页面"));

    // The stacked merge is not undone, so the document now holds the merged page, the green page
    // and the mono page, which puts the mono page at index 2. Its 30 rows become two pieces of 15.
    const WorkspacePageStructureOutcome monoSplit =
        structureEdit(facade->splitPage(splitRequest(2, Direction::TopBottom, 0.5)));
    ASSERT_EQ(monoSplit.status, 0) << monoSplit.message.toStdString();
    EXPECT_EQ(page(2).pixelSize, QSize(40, 15));
    EXPECT_EQ(page(2).colorMode, QStringLiteral("Mono"));
    EXPECT_EQ(page(3).colorMode, QStringLiteral("Mono"));
    EXPECT_EQ(observer.last().undoDescription, QStringLiteral("上下分割页面"));
}

// Probes the limits of the cut on a 400-pixel-wide page. The centre is multiplied by the width and
// rounded, and both pieces must then be at least 9 pixels wide: 0.02 gives 8 and is refused, and
// 0.98 gives 392, which leaves 8 on the right.
TEST_F(FacadeStructureTest, SplitsStayNinePixelsAwayFromTheEdges)
{
    makeStructureFacade();
    openPatterns(1, 400, 60);
    const QString tooClose = QStringLiteral("分割位置过于靠边，请把虚线拖回页面中间一些再确认");
    WorkspacePageSplitRequest flat = splitRequest(0, Direction::LeftRight, 0.5);
    // A guide without width is rejected as a guide, before its position matters.
    flat.guide.setWidth(0);
    WorkspacePageSplitRequest notANumber = splitRequest(0, Direction::LeftRight, 0.5);
    // moveLeft keeps the width, so this guide still has a proper size and fails on its position
    // instead, with a different message.
    notANumber.guide.moveLeft(std::numeric_limits<double>::quiet_NaN());
    WorkspacePageSplitRequest sideways = splitRequest(0, Direction::LeftRight, 0.5);
    sideways.direction = static_cast<Direction>(2);
    WorkspacePageSplitRequest stale = splitRequest(0, Direction::LeftRight, 0.5);
    stale.generation += 1;
    WorkspacePageSplitRequest edited = splitRequest(0, Direction::LeftRight, 0.5);
    edited.expectedImageRevision += 1;
    // Each row departs from a valid request in one respect, so the message shows which check
    // refused it. The centre 1e300 is far beyond the range of an int and still has to get the
    // ordinary edge message.
    const struct {
        WorkspacePageSplitRequest request;
        QString message;
    } refusals[] = {
        {splitRequest(0, Direction::LeftRight, 0.02), tooClose},
        {splitRequest(0, Direction::LeftRight, 0.98), tooClose},
        // 391.5 rounds half away from zero to 392.
        {splitRequest(0, Direction::LeftRight, 0.97875), tooClose},
        {splitRequest(0, Direction::LeftRight, 1e300), tooClose},
        {flat, QStringLiteral("页面拆分引导线无效")},
        {notANumber, QStringLiteral("页面拆分位置无效")},
        {sideways, QStringLiteral("页面拆分方向无效")},
        {stale, QStringLiteral("页面拆分请求所属工作区已经失效")},
        {edited, QStringLiteral("待拆分页面尚未准备完成或像素已变化")},
    };
    for (const auto& refusal : refusals) {
        const EditActionResult result = facade->splitPage(refusal.request);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, refusal.message);
    }

    // The smallest and largest cuts that pass: 0.0225 * 400 = 9; 0.02125 * 400 = 8.5, which rounds
    // up to 9; and 0.9775 * 400 = 391, which leaves 9 on the right.
    const struct {
        double centre;
        int leftWidth;
    } accepted[] = {{0.0225, 9}, {0.02125, 9}, {0.9775, 391}};
    for (const auto& cut : accepted) {
        const WorkspacePageStructureOutcome outcome =
            structureEdit(facade->splitPage(splitRequest(0, Direction::LeftRight, cut.centre)));
        ASSERT_EQ(outcome.status, 0) << cut.centre;
        EXPECT_EQ(page(0).pixelSize.width(), cut.leftWidth) << cut.centre;
        EXPECT_EQ(page(1).pixelSize.width(), 400 - cut.leftWidth) << cut.centre;
        // Restores the 400-pixel page, because the next cut is measured against that width.
        ASSERT_TRUE(facade->undo().ok);
    }
    // A 60-pixel page split across: 30 and 30.
    const WorkspacePageStructureOutcome across =
        structureEdit(facade->splitPage(splitRequest(0, Direction::TopBottom, 0.5)));
    ASSERT_EQ(across.status, 0);
    EXPECT_EQ(page(0).pixelSize, QSize(400, 30));
}

// Starts tasks and changes the document before their results are taken in. A move leaves the
// result usable, while a changed annotation on a source page makes it stale.
TEST_F(FacadeStructureTest, OnePageStructureTaskAtATimeAndAStaleResultIsDroppedSilently)
{
    makeStructureFacade([](const QImage& image, const std::atomic<bool>*) {
        return WorkspacePageRectificationResult{{image, image}, false, QString()};
    });
    openPatterns(4, 60, 40);
    const QList<PageId> ids = order();
    ASSERT_TRUE(facade->mergePages(mergeRequest(0, 1, Direction::LeftRight)).ok);
    // The flag is already set when mergePages returns, without waiting for an event.
    EXPECT_TRUE(observer.last().pageStructureRunning);
    const QString busy = QStringLiteral("已有页面结构任务正在处理");
    // Pages 2 and 3 have no part in the running merge and are refused all the same: the limit
    // holds for the whole workspace, not per page.
    EXPECT_EQ(facade->splitPage(splitRequest(2, Direction::LeftRight, 0.5)).message, busy);
    EXPECT_EQ(facade->mergePages(mergeRequest(2, 3, Direction::LeftRight)).message, busy);
    EXPECT_EQ(facade->rectifyPage(rectifyRequest(2, Disposition::KeepOriginal)).message, busy);
    // Moves and deletions go on; moving does not make the merge stale.
    ASSERT_TRUE(facade->movePages(ids[3], ids[0]).ok);
    // Starts nothing new. The ready-made accepted result only lets the helper wait for the merge
    // begun above. The move made the order 3 0 1 2, and the merged page then takes the place of 0
    // and 1.
    const WorkspacePageStructureOutcome moved = structureEdit(EditActionResult::accepted());
    ASSERT_EQ(moved.status, 0) << moved.message.toStdString();
    EXPECT_EQ(order(), (QList<PageId>{ids[3], moved.resultPages[0], ids[2]}));

    // An annotation of a merge source changes its fingerprint: the merge
    // result no longer fits and ends without an outcome.
    ASSERT_TRUE(facade->mergePages(mergeRequest(1, 2, Direction::TopBottom)).ok);
    const std::shared_ptr<State> s = facadeState();
    // Taken while the merge is still running, since its final state has to be looked up by id
    // after it has ended.
    const OperationContext running = s->operations.runningOperations().first();
    ASSERT_TRUE(facade->setAnnotationLayer(annotationRequest(2, {rectangleAnnotation({1, 1}, {9, 9})})).changed);
    // Counted before waiting, so an outcome from the stale merge would raise the number and fail
    // the check below.
    const qsizetype outcomes = observer.eventsOf<WorkspacePageStructureOutcome>().size();
    ASSERT_TRUE(waitFor([&] { return s->operations.state(running.operationId) != OperationState::Running; }));
    // An unwanted event could arrive shortly after the state changes, so there is a pause before
    // its absence is checked.
    settle();
    EXPECT_EQ(s->operations.state(running.operationId), OperationState::Cancelled);
    EXPECT_EQ(observer.eventsOf<WorkspacePageStructureOutcome>().size(), outcomes);
    EXPECT_FALSE(observer.last().pageStructureRunning);
    EXPECT_EQ(snapshot().pages.size(), 3);

    // Undoing the last edit of the page being split has the same effect.
    ASSERT_TRUE(facade->setAnnotationLayer(annotationRequest(1, {rectangleAnnotation({1, 1}, {9, 9})})).changed);
    ASSERT_TRUE(facade->splitPage(splitRequest(1, Direction::LeftRight, 0.5)).ok);
    // Takes back the annotation set just before the split. The page's pixels are the same
    // throughout, so it is the annotation change alone that drops the result.
    ASSERT_TRUE(facade->undo().ok);
    ASSERT_TRUE(waitFor([&] { return !observer.last().pageStructureRunning; }));
    settle();
    EXPECT_EQ(observer.eventsOf<WorkspacePageStructureOutcome>().size(), outcomes);
}

// Runs a rectifier whose number of result pages is set between calls, and follows the page order
// as results are inserted, appended or put in place of the source. Each call builds on the
// document left by the one before.
TEST_F(FacadeStructureTest, RectifiedPagesFollowOrReplaceTheOriginal)
{
    // Atomic because the rectifier may read it on another thread than the one that sets it.
    std::atomic<int> pageCount{2};
    makeStructureFacade([&pageCount](const QImage& image, const std::atomic<bool>*) {
        WorkspacePageRectificationResult result;
        for (int i = 0; i < pageCount; ++i) {
            // Half the width at full height, so an 80 x 60 source gives pages of 40 x 60, which
            // can be told from the original by size.
            result.pages.append(image.copy(0, 0, image.width() / 2, image.height()));
        }
        return result;
    });
    openPatterns(3, 80, 60);
    const QList<PageId> ids = order();
    const auto rectify = [&](int index, Disposition disposition) {
        // Counted before the call, so the outcome is found whenever it arrives after that.
        const qsizetype before = observer.eventsOf<WorkspacePageRectificationOutcome>().size();
        const EditActionResult started = facade->rectifyPage(rectifyRequest(index, disposition));
        EXPECT_TRUE(started.ok) << started.message.toStdString();
        return nextEvent<WorkspacePageRectificationOutcome>(before);
    };

    const WorkspacePageRectificationOutcome kept = rectify(1, Disposition::KeepOriginal);
    ASSERT_EQ(kept.status, 0) << kept.message.toStdString();
    ASSERT_EQ(kept.resultPages.size(), 2);
    EXPECT_EQ(order(), (QList<PageId>{ids[0], ids[1], kept.resultPages[0], kept.resultPages[1], ids[2]}));
    EXPECT_EQ(observer.last().undoDescription, QStringLiteral("自动展平并插入页面"));
    EXPECT_EQ(page(2).pixelSize, QSize(40, 60));
    // An inserted page takes over the source of the page it was made from, which stands directly
    // before it at index 1.
    EXPECT_EQ(page(2).source, page(1).source);
    EXPECT_TRUE(observer.last().thumbnails.contains(page(2).imageAsset.hash));

    // On the last page they are appended.
    pageCount = 3;
    const WorkspacePageRectificationOutcome appended = rectify(4, Disposition::KeepOriginal);
    ASSERT_EQ(appended.status, 0);
    // The document had five pages, so the three new ones fill indexes 5 to 7.
    EXPECT_EQ(order().mid(5), appended.resultPages);

    const WorkspacePageRectificationOutcome replaced = rectify(0, Disposition::ReplaceOriginal);
    ASSERT_EQ(replaced.status, 0) << replaced.message.toStdString();
    // The three results take the first places, where the replaced page stood alone.
    EXPECT_EQ(order().mid(0, 3), replaced.resultPages);
    EXPECT_FALSE(order().contains(ids[0]));
    EXPECT_EQ(observer.last().undoDescription, QStringLiteral("自动展平并替换原图"));

    // One page is no safe result: the document stays as it is.
    pageCount = 1;
    const QList<PageId> before = order();
    const WorkspacePageRectificationOutcome single = rectify(0, Disposition::ReplaceOriginal);
    // Here 2 means failure. The source page stays although replacement was asked for, because the
    // results are checked before anything is removed.
    EXPECT_EQ(single.status, 2);
    EXPECT_EQ(single.message, QStringLiteral("未能安全生成多个展平页面"));
    EXPECT_EQ(order(), before);
    // Must be empty after a failure too, since a leftover entry would stand for a task that has
    // already ended.
    EXPECT_FALSE(facadeState()->pendingRectification.has_value());
}

// Regression: any disposition besides the two named ones was taken as
// "replace original" and deleted the user's page.
TEST_F(FacadeStructureTest, AnUnknownRectificationDispositionIsRefusedAndReplacesNothing)
{
    // This rectifier would deliver two usable pages, so if a bad request got through, the page
    // order or the history would show it.
    makeStructureFacade([](const QImage& image, const std::atomic<bool>*) {
        return WorkspacePageRectificationResult{{image, image}, false, QString()};
    });
    openPatterns(2, 40, 30);
    const QList<PageId> ids = order();
    WorkspacePageRectificationRequest zeroRevision = rectifyRequest(0, Disposition::KeepOriginal);
    // Zero is refused as a revision outright. The stale request has a good revision and fails on
    // its generation, with another message.
    zeroRevision.expectedImageRevision = 0;
    WorkspacePageRectificationRequest stale = rectifyRequest(0, Disposition::KeepOriginal);
    stale.generation += 1;
    // The values 2, 7 and -1 lie on both sides of the named dispositions, so neither a lower nor
    // an upper bound alone would catch them all.
    const struct {
        WorkspacePageRectificationRequest request;
        QString message;
    } refusals[] = {
        {rectifyRequest(0, static_cast<Disposition>(2)), QStringLiteral("自动展平页面处理方式无效")},
        {rectifyRequest(0, static_cast<Disposition>(7)), QStringLiteral("自动展平页面处理方式无效")},
        {rectifyRequest(0, static_cast<Disposition>(-1)), QStringLiteral("自动展平页面处理方式无效")},
        {zeroRevision, QStringLiteral("自动展平目标页或像素版本已经失效")},
        {stale, QStringLiteral("自动展平请求所属工作区已经失效")},
    };
    for (const auto& refusal : refusals) {
        EXPECT_EQ(facade->rectifyPage(refusal.request).message, refusal.message);
    }
    // Gives a wrongly started task time to act before its absence is checked.
    settle();
    EXPECT_EQ(order(), ids);
    EXPECT_FALSE(observer.last().canUndo);
    EXPECT_TRUE(observer.eventsOf<WorkspacePageRectificationOutcome>().isEmpty());
    EXPECT_TRUE(facadeState()->operations.runningOperations().isEmpty());
}

// Holds the rectifier at a fixed point with two semaphores, so that the document is sure to change
// while the task is running. Each run signals `entered` once and needs one release from the test
// to go on.
TEST_F(FacadeStructureTest, ARectificationWhosePageWentOrWhoseDocumentClosedEndsWithoutAnOutcome)
{
    QSemaphore entered;
    QSemaphore release;
    std::atomic<bool> sawCancel{false};
    makeStructureFacade([&](const QImage& image, const std::atomic<bool>* cancel) {
        entered.release();
        release.acquire();
        // Read only after the release, so it shows what happened to the task while it was held.
        sawCancel = cancel != nullptr && cancel->load();
        return WorkspacePageRectificationResult{{image, image}, false, QString()};
    });
    openPatterns(3, 40, 30);
    const std::shared_ptr<State> s = facadeState();

    // The page is deleted while it is flattened.
    ASSERT_TRUE(facade->rectifyPage(rectifyRequest(1, Disposition::ReplaceOriginal)).ok);
    // Copied now because pendingRectification is cleared when the task ends, while the operation's
    // final state is still wanted then.
    const OperationContext first = s->pendingRectification->context;
    // Waits up to ten seconds for the rectifier to start. Without this the page could be deleted
    // before the task had begun, which is another case.
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    ASSERT_TRUE(facade->deletePages({page(1).id}).ok);
    release.release();
    ASSERT_TRUE(waitFor([&] { return s->operations.state(first.operationId) != OperationState::Running; }));
    EXPECT_EQ(s->operations.state(first.operationId), OperationState::Cancelled);
    EXPECT_FALSE(s->pendingRectification.has_value());
    // Only the deletion took effect; the two result pages did not go in where the deleted page had
    // been.
    EXPECT_EQ(snapshot().pages.size(), 2);

    // Another document opens: the task sees the flag and its result is dropped.
    ASSERT_TRUE(facade->rectifyPage(rectifyRequest(0, Disposition::KeepOriginal)).ok);
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    openPatterns(1, 40, 30);
    // Checked while the rectifier is still held, which shows that opening a document clears the
    // entry at once and does not wait for the task.
    EXPECT_FALSE(s->pendingRectification.has_value());
    release.release();
    ASSERT_TRUE(waitFor([&] { return sawCancel.load(); }));
    settle(100);
    // Covers both runs, the deleted page and the replaced document, because events are kept over
    // the whole test.
    EXPECT_TRUE(observer.eventsOf<WorkspacePageRectificationOutcome>().isEmpty());
    EXPECT_EQ(snapshot().pages.size(), 1);
}

// Covers layers that bring no image data of their own. They are decided within the call, so the
// result tells at once whether the layer was accepted and whether it changed anything.
TEST_F(FacadeStructureTest, AnnotationLayersWithoutNewPixelsAreCheckedAndCommittedAtOnce)
{
    makeStructureFacade();
    openPatterns(1, 40, 30);
    const AnnotationObject box = rectangleAnnotation({1, 1}, {9, 9});
    ASSERT_TRUE(facade->setAnnotationLayer(annotationRequest(0, {box}, QStringLiteral("画框"))).changed);
    EXPECT_EQ(observer.last().undoDescription, QStringLiteral("画框"));
    // The same layer sent again is accepted but adds no step, even though its history name differs
    // from the first one.
    const qsizetype steps = facadeState()->workspace.history().size();
    const AnnotationEditResult same = facade->setAnnotationLayer(annotationRequest(0, {box}));
    EXPECT_TRUE(same.accepted);
    EXPECT_FALSE(same.changed);
    EXPECT_EQ(facadeState()->workspace.history().size(), steps);

    AnnotationObject mosaic = box;
    mosaic.id = doc::domain::AnnotationId::create();
    mosaic.kind = AnnotationObject::RasterEffect;
    mosaic.rect = QRectF(0, 0, 10, 10);
    // Points at an asset that is already stored, so the effect needs no new pixels and stays on
    // the immediate path.
    mosaic.imageAsset = page(0).imageAsset;
    mosaic.rasterEffect = 1;
    // Strength 3 is refused, while 4 and 64 are accepted; the two accepted ones are the finest and
    // coarsest used here.
    AnnotationObject weakMosaic = mosaic;
    weakMosaic.rasterStrength = 3;
    AnnotationObject finestMosaic = mosaic;
    finestMosaic.rasterStrength = 4;
    AnnotationObject coarsestMosaic = mosaic;
    coarsestMosaic.rasterStrength = 64;
    AnnotationObject unnamed = box;
    unnamed.id = {};
    AnnotationEditRequest wrongCanvas = annotationRequest(0, {box});
    // Twice the page's 40 x 30 in each direction, so the shape of the canvas is right and only its
    // size is wrong.
    wrongCanvas.layer.canvasSize = QSizeF(80, 60);
    AnnotationEditRequest staleRevision = annotationRequest(0, {box});
    staleRevision.imageRevision += 1;
    AnnotationEditRequest noRevision = annotationRequest(0, {box});
    noRevision.imageRevision = 0;
    AnnotationEditRequest otherGeneration = annotationRequest(0, {box});
    otherGeneration.workspaceGeneration += 1;
    // An empty message marks a row that must be accepted. The requests are built before the loop,
    // and the accepted mosaics change the annotations but not the image revision, so the rows
    // after them still fit the page.
    const struct {
        AnnotationEditRequest request;
        QString message;
    } cases[] = {
        {annotationRequest(0, {weakMosaic}), QStringLiteral("标注形状数据无效")},
        {annotationRequest(0, {finestMosaic}), QString()},
        {annotationRequest(0, {coarsestMosaic}), QString()},
        {annotationRequest(0, {box}, QStringLiteral("  ")), QStringLiteral("标注历史名称不能为空")},
        {annotationRequest(0, {box, box}), QStringLiteral("同一标注层不能包含重复的 AnnotationId")},
        {annotationRequest(0, {unnamed}), QStringLiteral("标注身份不能为空")},
        {wrongCanvas, QStringLiteral("标注画布尺寸与目标页像素尺寸不一致")},
        {staleRevision, QStringLiteral("标注目标页图像 revision 已变化")},
        {noRevision, QStringLiteral("标注请求缺少完整的工作区或页面身份")},
        {otherGeneration, QStringLiteral("标注请求所属工作区已经变化")},
    };
    for (const auto& c : cases) {
        const AnnotationEditResult result = facade->setAnnotationLayer(c.request);
        EXPECT_EQ(result.accepted, c.message.isEmpty()) << c.message.toStdString();
        EXPECT_EQ(result.message, c.message);
        EXPECT_FALSE(result.pending);
    }
}

// Follows new sticker pixels from the request into the store and onto the page, then checks that
// each way of failing leaves no extra reference behind.
TEST_F(FacadeStructureTest, NewStickerPixelsAreStoredLosslesslyBeforeTheLayerIsCommitted)
{
    makeStructureFacade();
    openPatterns(1, 40, 30);
    const QImage stickerImage = asset_test::patternImage(12, 8, 42);
    AnnotationObject sticker = rectangleAnnotation({0, 0}, {0, 0});
    sticker.kind = AnnotationObject::Sticker;
    // Has the same 12 x 8 size as the sticker image and lies within the 40 x 30 page.
    sticker.rect = QRectF(2, 2, 12, 8);
    // Builds the request from the current snapshot at each call, so it carries the revision valid
    // at that moment.
    const auto withSticker = [&](const QList<AnnotationImageInput>& images, const QList<AnnotationObject>& objects) {
        AnnotationEditRequest request = annotationRequest(0, objects, QStringLiteral("贴纸"));
        request.newImages = images;
        return request;
    };
    // For requests that must go through the pending path, including those that fail later. Like
    // structureEdit, it counts events after the start and relies on the outcome not being there
    // yet.
    const auto finish = [&](const AnnotationEditResult& started) {
        EXPECT_TRUE(started.pending) << started.message.toStdString();
        return nextEvent<WorkspaceAnnotationEditOutcome>(observer.eventsOf<WorkspaceAnnotationEditOutcome>().size());
    };

    const AnnotationEditResult started = facade->setAnnotationLayer(withSticker({{sticker.id, stickerImage}}, {sticker}));
    EXPECT_TRUE(started.accepted);
    EXPECT_TRUE(observer.last().annotationEditRunning);
    // A second request during the save is refused, not queued, so the caller has to send it again.
    EXPECT_EQ(facade->setAnnotationLayer(withSticker({{sticker.id, stickerImage}}, {sticker})).message,
              QStringLiteral("已有图像标注正在保存，请稍候"));
    // Index 0 is the first outcome of this test, which belongs to the save started above.
    const WorkspaceAnnotationEditOutcome stored = nextEvent<WorkspaceAnnotationEditOutcome>(0);
    ASSERT_EQ(stored.status, 0) << stored.message.toStdString();
    ASSERT_EQ(page(0).annotations.objects.size(), 1);
    const ImageAssetRef asset = page(0).annotations.objects[0].imageAsset;
    EXPECT_TRUE(asset_test::samePixels(ImageReadService::forStore(store)->readOriginal(asset).image(), stickerImage));
    EXPECT_EQ(observer.last().undoDescription, QStringLiteral("贴纸"));
    EXPECT_GE(store->referenceCount(asset), 1);

    // Pixels that do not fit the layer are refused before anything is stored.
    AnnotationObject second = sticker;
    second.id = doc::domain::AnnotationId::create();
    const QImage secondImage = asset_test::patternImage(12, 8, 43);
    // The sticker on the page already has an asset. Sending pixels for its id again is refused,
    // even though the second sticker in the same request is new.
    const WorkspaceAnnotationEditOutcome repeated =
        finish(facade->setAnnotationLayer(withSticker({{second.id, secondImage}, {sticker.id, stickerImage}},
                                                      {page(0).annotations.objects[0], second})));
    EXPECT_EQ(repeated.status, 1);
    EXPECT_EQ(repeated.message, QStringLiteral("已有内容资产的标注不能重复提交新图像像素"));
    const AnnotationObject box = rectangleAnnotation({1, 1}, {2, 2});
    EXPECT_EQ(finish(facade->setAnnotationLayer(withSticker({{box.id, secondImage}}, {box}))).message,
              QStringLiteral("纯矢量或文字标注不能携带新图像像素"));
    // The second image carries an id that no object in the layer has, so the whole request fails,
    // including the image that does match.
    EXPECT_EQ(finish(facade->setAnnotationLayer(withSticker(
                         {{second.id, secondImage}, {doc::domain::AnnotationId::create(), secondImage}}, {second})))
                  .message,
              QStringLiteral("新标注图像没有对应的贴纸或光栅 shape"));

    // A blank history name fails only at the commit, after the pixels were
    // stored: they are released again.
    AnnotationEditRequest unnamed = withSticker({{second.id, secondImage}}, {second});
    unnamed.historyName = QStringLiteral(" ");
    const WorkspaceAnnotationEditOutcome blank = finish(facade->setAnnotationLayer(unnamed));
    EXPECT_EQ(blank.status, 1);
    EXPECT_EQ(blank.message, QStringLiteral("标注历史名称不能为空"));
    // Storing the same pixels at the same dpi gives the reference to ask about, and holds one
    // count itself. A total of 1 therefore means that the failed commit kept none; a leftover
    // would make it higher.
    const ImageAssetRef secondRef = storeImage(secondImage, page(0).dpi);
    EXPECT_EQ(store->referenceCount(secondRef), 1);
    // Only the annotations changed meanwhile: refused with a message.
    AnnotationObject third = sticker;
    third.id = doc::domain::AnnotationId::create();
    ASSERT_TRUE(facade->setAnnotationLayer(withSticker({{third.id, secondImage}}, {third})).pending);
    // Clears the layer while the sticker is still being saved. It brings no pixels, so it is
    // committed at once and does not meet the busy refusal.
    ASSERT_TRUE(facade->setAnnotationLayer(annotationRequest(0, {})).changed);
    const WorkspaceAnnotationEditOutcome raced = nextEvent<WorkspaceAnnotationEditOutcome>(
        observer.eventsOf<WorkspaceAnnotationEditOutcome>().size());
    EXPECT_EQ(raced.status, 1);
    EXPECT_EQ(raced.message, QStringLiteral("标注资产准备期间目标页面已经变化"));

    // The page got a new image meanwhile: cancelled without a message.
    ASSERT_TRUE(facade->setAnnotationLayer(withSticker({{third.id, secondImage}}, {third})).pending);
    // Replaces the image directly in the workspace, with one of the same 40 x 30 size, so the new
    // image and not a changed canvas ends the save.
    ASSERT_TRUE(facadeState()->workspace.applyCommand(
        EditCommand{QStringLiteral("图像"), ImageReplacement{page(0).id, storeImage(asset_test::patternImage(40, 30, 9)), 0}}));
    const WorkspaceAnnotationEditOutcome moved = nextEvent<WorkspaceAnnotationEditOutcome>(
        observer.eventsOf<WorkspaceAnnotationEditOutcome>().size());
    // Status 2 stands for cancelled here, against 1 for the refusals above, and the empty message
    // leaves nothing to show the user.
    EXPECT_EQ(moved.status, 2);
    EXPECT_TRUE(moved.message.isEmpty());
    settle();
    // Still only the test's own reference: the raced save and the cancelled one both used these
    // pixels, and both gave them back.
    EXPECT_EQ(store->referenceCount(secondRef), 1);
}

} // namespace
} // namespace facade_test
