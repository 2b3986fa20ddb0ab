/*
 * Checks what opening does to the workspace, for files and for capture sessions handed over by the
 * capture side. A file shows its first page at once and loads the others in the background; it is
 * turned away while a save runs and clears what the former workspace left behind. A capture
 * session comes as a handoff with pages, a revision and a lease on their images. A later handoff
 * of the same session with a newer revision is merged into the open workspace instead of replacing
 * it. Neither loading nor merging counts as an edit, so the document stays clean and there is
 * nothing to undo.
 */
#include "doc-app/tests/facade_test_support.h"

namespace facade_test {
namespace {

using doc::domain::PageMaterializationState;

// capturePage() takes the state as a plain integer, hence the cast.
constexpr int kFailed = static_cast<int>(CapturePageState::Failed);

// Gives -1 for a page that is not there instead of dereferencing null, so it can be used directly
// inside an expectation.
int loadState(const WorkspaceSnapshot& snapshot, const PageId& id)
{
    const PageRecord* page = snapshot.findPage(id);
    return page == nullptr ? -1 : page->materializationState;
}

using FacadeOpenTest = FacadeFixture;

TEST_F(FacadeOpenTest, OpeningAPdfShowsTheFirstPageAndMaterialisesTheRestInTheBackground)
{
    makeFacade();
    const QString path = pdfOfPages(3);
    const WorkspaceSnapshot opened = openFile(3, path);
    ASSERT_EQ(opened.pages.size(), 3);
    EXPECT_TRUE(isMaterializedPage(opened.pages[0]));
    EXPECT_EQ(observer.last().displayPath, opened.sourcePath);

    ASSERT_TRUE(waitFor([&] { return allMaterialized(); }));
    const QList<WorkspaceMaterializationOutcome> outcomes = observer.eventsOf<WorkspaceMaterializationOutcome>();
    // Three pages but two outcomes: the first page is loaded as part of opening and has no
    // background event of its own.
    ASSERT_EQ(outcomes.size(), 2);
    for (const WorkspaceMaterializationOutcome& outcome : outcomes) {
        EXPECT_TRUE(outcome.succeeded);
        // Events never carry full-size pixels.
        EXPECT_TRUE(outcome.image.isNull());
    }
    // The background loads follow the page order, second page before third.
    EXPECT_EQ(*outcomes[0].context.pageId, opened.pages[1].id);
    EXPECT_EQ(*outcomes[1].context.pageId, opened.pages[2].id);
    // Loading a document is not an edit.
    EXPECT_FALSE(observer.last().hasUnsavedChanges);
    EXPECT_FALSE(observer.last().canUndo);
}

TEST_F(FacadeOpenTest, OpeningWaitsForSavesAndExportsAndLeavesTheRectificationAlone)
{
    makeFacade();
    const WorkspaceSnapshot opened = openFile(3, pdfOfPages(1));
    const std::shared_ptr<State> s = facadeState();
    // Registered by hand with no work behind it, so this save counts as running until finish() is
    // called below.
    const OperationContext save = s->operations.begin(OperationKind::Save, QStringLiteral("document-output:save"),
                                                      opened.workspaceId, opened.generation);
    s->pendingRectification = PendingRectification{
        s->operations.begin(OperationKind::PageStructure, QStringLiteral("workspace-page-rectification"),
                            opened.workspaceId, opened.generation),
        std::make_shared<std::atomic<bool>>(false)};
    WorkspaceOpenRequest request;
    request.kind = 3;
    request.sourcePath = pdfOfPages(2, QStringLiteral("other.pdf"));
    // A refused open must have no side effects: the rectification is still pending and its cancel
    // flag still down.
    EXPECT_FALSE(facade->openDocument(request).isValid());
    EXPECT_TRUE(s->pendingRectification.has_value());
    EXPECT_FALSE(s->pendingRectification->cancelRequested->load());

    s->operations.finish(save);
    // The flag is copied out first because a successful open empties pendingRectification. The
    // copy lets the test see that the work was told to stop and not merely forgotten.
    const std::shared_ptr<std::atomic<bool>> flag = s->pendingRectification->cancelRequested;
    EXPECT_TRUE(facade->openDocument(request).isValid());
    EXPECT_FALSE(s->pendingRectification.has_value());
    EXPECT_TRUE(flag->load());
    EXPECT_TRUE(waitFor([&] { return snapshot().pages.size() == 2; }));
}

TEST_F(FacadeOpenTest, LoadingAFileDropsEverythingOfThePreviousWorkspace)
{
    makeFacade();
    const QUuid sessionId = QUuid::createUuid();
    const QList<CaptureSessionPage> pages = {capturePage(kReady, 1), capturePage(kPending)};
    ASSERT_TRUE(facade->openCaptureSession(handoff(sessionId, 1, pages), {}).ok);
    const WorkspaceSnapshot captured = snapshot();
    // Visible pages, a thumbnail and a page preview are requested first, so that the checks after
    // opening have leftovers to look for.
    facade->updateVisiblePages(captured.workspaceId, captured.generation, {captured.pages[0].id});
    ASSERT_TRUE(waitFor([&] { return !observer.last().thumbnails.isEmpty(); }));
    facade->previewPageImage(captured.pages[0].id);

    const WorkspaceSnapshot opened = openFile(3, pdfOfPages(2));
    // The generation rises across the change of workspace too, so a request stamped with the
    // captured generation cannot match the opened one.
    EXPECT_GT(opened.generation, captured.generation);
    const std::shared_ptr<State> s = facadeState();
    EXPECT_TRUE(s->captureSessionId.isNull());
    EXPECT_FALSE(observer.last().fromCaptureSession);
    EXPECT_TRUE(s->visiblePages.isEmpty());
    EXPECT_TRUE(s->pagePreviewSlot.key.isEmpty());
    EXPECT_EQ(s->pagePreviewSlot.ticket, 0u);
    // Thumbnails are keyed by image hash; none may remain from the captured page.
    for (const QString& hash : observer.last().thumbnails.keys()) {
        EXPECT_NE(hash, captured.pages[0].imageAsset.hash);
    }
    // The loading queue now belongs to the new workspace, not to the session.
    EXPECT_EQ(s->materializationQueue.workspaceId, opened.workspaceId);
}

// Each test gets its own fixture object, and with it a fresh session id and a facade with nothing
// open.
class CaptureSessionOpenTest : public FacadeFixture {
protected:
    void SetUp() override { makeFacade(); }
    QUuid sessionId = QUuid::createUuid();
};

TEST_F(CaptureSessionOpenTest, PagesArriveAsTheirCaptureStateSays)
{
    CaptureSessionPage pending = capturePage(kPending);
    CaptureSessionPage failed = capturePage(kFailed);
    CaptureSessionPage ready = capturePage(kReady, 3);
    ready.summary.barcodes = {{QStringLiteral(" A-1 ")}, {QStringLiteral("  ")}, {QStringLiteral("B-2")}};
    // An id that belongs to none of the pages, passed as the preferred page.
    const QUuid stranger = QUuid::createUuid();
    ASSERT_TRUE(facade->openCaptureSession(handoff(sessionId, 4, {pending, failed, ready}), stranger).ok);

    const WorkspaceSnapshot opened = snapshot();
    EXPECT_EQ(opened.sourcePath, QStringLiteral("capture-session:") + sessionId.toString(QUuid::WithoutBraces));
    // The unknown preferred page is passed over and the first page becomes current, even though it
    // has no image yet.
    EXPECT_EQ(opened.currentPageId, pageIdOf(pending));
    EXPECT_EQ(loadState(opened, pageIdOf(pending)), static_cast<int>(PageMaterializationState::Cold));
    EXPECT_EQ(loadState(opened, pageIdOf(failed)), static_cast<int>(PageMaterializationState::Failed));
    const PageRecord* page = opened.findPage(pageIdOf(ready));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(isMaterializedPage(*page));
    EXPECT_EQ(page->imageRevision, 1u);
    EXPECT_EQ(page->imageAsset, ready.imageAsset);
    EXPECT_EQ(page->dpi, 200);
    // Pixels become points, 72 to the inch: 60 pixels at 200 dpi are 60 * 72 / 200 = 21.6 points.
    EXPECT_DOUBLE_EQ(page->physicalSize.width(), 60 * 72.0 / 200);
    // The codes are trimmed, the blank one is dropped and the rest are joined by line breaks: "
    // A-1 ", "  " and "B-2" give two lines.
    EXPECT_EQ(page->analysis.barcodeText, QStringLiteral("A-1\nB-2"));
    EXPECT_EQ(page->analysis.textEngine, QStringLiteral("capture"));
    EXPECT_TRUE(observer.last().capturePending);
    EXPECT_TRUE(observer.last().fromCaptureSession);
}

TEST_F(CaptureSessionOpenTest, RefusalsNameWhatIsWrongWithTheHandoff)
{
    CaptureSessionHandoff broken = handoff(sessionId, 1, {capturePage(kReady)});
    // An error carried by the handoff is passed on word for word. It is cleared before the next
    // check so that the missing lease is the one thing wrong there.
    broken.error = QStringLiteral("采集会话不存在");
    EXPECT_EQ(facade->openCaptureSession(broken, {}).message, QStringLiteral("采集会话不存在"));
    broken.error.clear();
    broken.lease.reset();
    EXPECT_EQ(facade->openCaptureSession(broken, {}).message, QStringLiteral("采集会话移交无效"));
    EXPECT_EQ(facade->openCaptureSession(handoff(sessionId, 1, {}), {}).message, QStringLiteral("采集会话没有页面"));

    QTemporaryDir otherDir;
    // A second store in another directory. Its lease is well formed, but it covers images in a
    // place the editor does not share.
    auto otherStore = std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
        otherDir.filePath(QStringLiteral("assets")), nullptr, asset_test::kCacheBytes, 8, asset_test::kCacheBytes);
    CaptureSessionHandoff foreign = handoff(sessionId, 1, {capturePage(kPending)});
    foreign.lease = doc::fileio::ImageAssetLease::acquire(otherStore, {});
    EXPECT_EQ(facade->openCaptureSession(foreign, {}).message,
              QStringLiteral("采集会话与编辑器没有共用图像资产仓"));
    // None of the refused handoffs opened a document.
    EXPECT_FALSE(facade->currentState().documentOpen);
}

TEST_F(CaptureSessionOpenTest, NewerRevisionsAppendCommitAndDropPagesWithoutHistory)
{
    CaptureSessionPage first = capturePage(kReady, 1);
    CaptureSessionPage pendingThenReady = capturePage(kPending);
    CaptureSessionPage pendingThenGone = capturePage(kPending);
    CaptureSessionPage readyThenGone = capturePage(kReady, 2);
    ASSERT_TRUE(
        facade->openCaptureSession(handoff(sessionId, 1, {first, pendingThenReady, pendingThenGone, readyThenGone}),
                                   {})
            .ok);
    const WorkspaceId workspaceId = snapshot().workspaceId;

    // The same revision again changes nothing.
    const qsizetype states = observer.states.size();
    // This handoff lists one page of the four. Applied as an update it could drop others, so the
    // unchanged state count shows that a revision already merged is skipped.
    EXPECT_TRUE(facade->appendCapturedPages(handoff(sessionId, 1, {first})).ok);
    EXPECT_EQ(observer.states.size(), states);

    // Keeps its page id and gains a state and an image, so the merge has to fill the existing page
    // rather than add one.
    pendingThenReady.summary.state = kReady;
    pendingThenReady.imageAsset = storeImage(asset_test::patternImage(60, 80, 7), 200);
    CaptureSessionPage added = capturePage(kReady, 8);
    const CaptureSessionHandoff next = handoff(sessionId, 2, {first, pendingThenReady, added}, true);
    ASSERT_TRUE(facade->appendCapturedPages(next).ok);
    // One published state for the whole merge, though it fills one page, drops one and appends
    // one.
    EXPECT_EQ(observer.states.size(), states + 1);

    const WorkspaceSnapshot now = snapshot();
    EXPECT_EQ(now.workspaceId, workspaceId);
    QList<PageId> order;
    for (const PageRecord& page : now.pages) {
        order.append(page.id);
    }
    // The page that had an image stays; the one that never had one goes.
    EXPECT_EQ(order, (QList<PageId>{pageIdOf(first), pageIdOf(pendingThenReady), pageIdOf(readyThenGone),
                                    pageIdOf(added)}));
    EXPECT_TRUE(isMaterializedPage(*now.findPage(pageIdOf(pendingThenReady))));
    EXPECT_EQ(now.findPage(pageIdOf(pendingThenReady))->imageAsset.hash, pendingThenReady.imageAsset.hash);
    EXPECT_TRUE(isMaterializedPage(*now.findPage(pageIdOf(added))));
    EXPECT_FALSE(observer.last().canUndo);
    EXPECT_FALSE(observer.last().hasUnsavedChanges);
    EXPECT_FALSE(facadeState()->captureRunning);

    // A ready page whose image the lease does not hold is refused, and the
    // running flag stays as it was.
    CaptureSessionHandoff unleased = handoff(sessionId, 3, {first, pendingThenReady, added});
    CaptureSessionPage outsider = capturePage(kReady, 9);
    // Added after handoff() made the lease, so the lease knows nothing of this page's image.
    unleased.session.pages.append(outsider);
    // Differs from the merged handoff on purpose: a flag taken over before the lease check would
    // show in the last expectation.
    unleased.session.frozen = false;
    EXPECT_EQ(facade->appendCapturedPages(unleased).message, QStringLiteral("新采集页的资产租约不完整"));
    EXPECT_FALSE(facadeState()->captureRunning);
}

TEST_F(CaptureSessionOpenTest, OpeningTheOpenSessionAgainAppendsAndGoesToThePreferredPage)
{
    CaptureSessionPage first = capturePage(kReady, 1);
    ASSERT_TRUE(facade->openCaptureSession(handoff(sessionId, 1, {first}), {}).ok);
    const WorkspaceId workspaceId = snapshot().workspaceId;
    CaptureSessionPage second = capturePage(kReady, 2);
    // Goes through openCaptureSession(), not appendCapturedPages(). The unchanged workspace id
    // shows that the pages were merged and the workspace not built anew.
    ASSERT_TRUE(facade->openCaptureSession(handoff(sessionId, 2, {first, second}), second.summary.pageId).ok);
    EXPECT_EQ(snapshot().workspaceId, workspaceId);
    EXPECT_EQ(snapshot().pages.size(), 2);
    EXPECT_EQ(snapshot().currentPageId, pageIdOf(second));
}

TEST_F(CaptureSessionOpenTest, AppendingToAnotherSessionIsRefused)
{
    ASSERT_TRUE(facade->openCaptureSession(handoff(sessionId, 1, {capturePage(kReady)}), {}).ok);
    // Revision 5 is newer than the open revision 1, so the session id is what this refusal rests
    // on.
    EXPECT_EQ(facade->appendCapturedPages(handoff(QUuid::createUuid(), 5, {capturePage(kReady)})).message,
              QStringLiteral("当前编辑工作区不是该采集会话"));
}

} // namespace
} // namespace facade_test
