/*
 * Checks how the presenter turns requests into answers and workspace states into what the edit
 * page shows. The plain tests run it without a facade: they hand it states built by hand and read
 * the result from its stateChanged signal. The fixture tests send requests to a presenter with a
 * workspace behind it, open real files and wait for the state to follow. Many refusals are
 * compared by their exact text, so rewording a message means changing it here too.
 */
#include "doc-ui/tests/edit_test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace doc::ui;
using doc::app::WorkspaceViewState;
using doc::domain::PageId;
using doc::domain::PageRecord;
using doc::domain::WorkspaceId;
using edit_test::waitFor;

// Needs at least one recorded signal, so call it only after something that makes the presenter
// publish a state.
EditViewState lastState(const QSignalSpy& spy)
{
    return spy.last().at(0).value<EditViewState>();
}

TEST(EditPresenterTest, WithoutAFacadeEveryRequestIsRefused)
{
    EditWorkspacePresenter presenter(nullptr);
    const QList<EditUiRequest> requests{doc::app::WorkspaceOpenRequest{0, QStringLiteral("/a.png")},
                                        SelectPageRequest{},
                                        UndoRequest{},
                                        CancelImagePreviewRequest{0},
                                        PageRecognitionRequest{},
                                        doc::app::WorkspaceExportRequest{}};
    // Taken by value because the request is moved into the call and the list is const. The loop
    // covers opening, paging, history, cancelling, recognition and export, which must all give the
    // same answer.
    for (EditUiRequest request : requests) {
        const EditRequestResult result = presenter.handleRequest(std::move(request));
        EXPECT_FALSE(result.accepted);
        EXPECT_EQ(result.message, QStringLiteral("编辑工作区尚未初始化"));
        // Zero stands for no request; accepted work gets another number, as the batch test below
        // checks.
        EXPECT_EQ(result.requestId, 0u);
    }
    const EditViewState empty = presenter.state();
    EXPECT_EQ(empty.mode, EditViewMode::NoDocument);
    EXPECT_EQ(empty.currentPageIndex, -1);
    // (-1, -1) is Qt's invalid default size and tells "no canvas" from an empty one.
    EXPECT_EQ(empty.annotationLayer.canvasSize, QSizeF(-1, -1));
    // True even with no document open, so this flag alone does not say that there is something to
    // edit; the mode does.
    EXPECT_TRUE(empty.editable);
    EXPECT_EQ(presenter.prepareOutputPages().message, QStringLiteral("编辑工作区尚未初始化"));
    QString error;
    EXPECT_FALSE(presenter.requestSafeLeave(doc::app::EditLeaveAction::BackToWelcome, nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("编辑工作区尚未初始化"));
}

// A facade state of two pages, the second current, built by hand so that the
// availability rules can be checked flag by flag.
WorkspaceViewState twoPageState()
{
    WorkspaceViewState state;
    state.documentOpen = true;
    state.snapshot.workspaceId = WorkspaceId::create();
    state.snapshot.generation = 3;
    state.snapshot.sourceKind = 1;
    state.snapshot.sourcePath = QStringLiteral("/scans");
    for (int i = 0; i < 2; ++i) {
        PageRecord page;
        page.id = PageId::create();
        // The pages get revisions 5 and 6 and different hashes, so a mix-up of the two shows in
        // the tests that compare them.
        page.imageRevision = 5 + i;
        page.pixelSize = QSize(100, 80);
        page.materializationState = 2;
        page.imageAsset.hash = QString(64, QLatin1Char('a' + i));
        page.source.path = QStringLiteral("/scans/p%1.png").arg(i + 1);
        state.snapshot.pages.append(page);
    }
    // With the second page current, the expected index is 1, which neither a default of 0 nor the
    // -1 for no page can imitate.
    state.snapshot.currentPageId = state.snapshot.pages.at(1).id;
    state.canUndo = true;
    state.canRedo = true;
    // One fingerprint is the beginning of the other, so a comparison over the shorter length alone
    // would wrongly take them as equal and offer no reset.
    state.snapshot.originalFingerprint = QByteArray("ab");
    state.snapshot.workspaceFingerprint = QByteArray("abc");
    return state;
}

TEST(EditPresenterTest, BusyWorkHidesHistoryButAPreviewAloneDoesNot)
{
    // No facade is needed, as the view is worked out from the state passed to
    // workspaceStateChanged.
    EditWorkspacePresenter presenter(nullptr);
    QSignalSpy states(&presenter, &EditWorkspacePresenter::stateChanged);

    WorkspaceViewState facadeState = twoPageState();
    presenter.workspaceStateChanged(facadeState);
    EditViewState view = lastState(states);
    EXPECT_EQ(view.currentPageIndex, 1);
    EXPECT_TRUE(view.canUndo);
    EXPECT_TRUE(view.canReset); // fingerprints of different length differ
    EXPECT_EQ(view.pages.at(0).label, QStringLiteral("/scans/p1.png"));
    // Page numbers count from one, so the entry at index 1 has number 2.
    EXPECT_EQ(view.pages.at(1).number, 2);
    EXPECT_TRUE(view.currentTarget.isComplete());

    doc::app::OperationContext preview;
    preview.kind = doc::app::OperationKind::ImagePreview;
    // The preview is the only operation listed, so what the view shows next is due to it alone.
    facadeState.runningOperations = {preview};
    presenter.workspaceStateChanged(facadeState);
    view = lastState(states);
    EXPECT_TRUE(view.previewRunning);
    EXPECT_TRUE(view.canUndo);
    EXPECT_TRUE(view.canRedo);

    // The facade state still says that undo and redo are possible, so the false values below come
    // from the presenter's own rule for busy work.
    facadeState.batchRunning = true;
    presenter.workspaceStateChanged(facadeState);
    view = lastState(states);
    EXPECT_EQ(view.mode, EditViewMode::Busy);
    EXPECT_FALSE(view.canUndo);
    EXPECT_FALSE(view.canRedo);
    EXPECT_FALSE(view.canReset);
    EXPECT_FALSE(view.imageToolsEnabled);
}

// A page not rendered in full shows its source drawn at tile size; a page
// with an image never does, for the image may be an edit of it.
TEST(EditPresenterTest, AColdPageShowsItsSourceDrawingAndAnImagedPageOnlyItsImage)
{
    EditWorkspacePresenter presenter(nullptr);
    QSignalSpy states(&presenter, &EditWorkspacePresenter::stateChanged);
    WorkspaceViewState facadeState = twoPageState();
    PageRecord& cold = facadeState.snapshot.pages[0];
    // Both the state and the image reference are reset, which makes this the page without an
    // image; the second page keeps its own.
    cold.materializationState = 0;
    cold.imageAsset = doc::domain::ImageAssetRef();
    QImage drawing(200, 283, QImage::Format_RGB32);
    drawing.fill(Qt::gray);
    // Drawings of a source and images of a page share one thumbnail map and differ only in their
    // key: one made from the source here, the image hash further down.
    facadeState.thumbnails.insert(doc::app::sourceThumbnailKey(cold.source), drawing);
    facadeState.snapshot.currentPageId = PageId();
    const PageRecord& imaged = facadeState.snapshot.pages.at(1);
    // The drawing is offered for the second page too, so the empty thumbnail below means it was
    // passed over and not that there was none.
    facadeState.thumbnails.insert(doc::app::sourceThumbnailKey(imaged.source), drawing);

    presenter.workspaceStateChanged(facadeState);
    EditViewState view = lastState(states);
    // Equal cache keys mean the very same image data, which copies of a QImage share until one is
    // changed. Another picture of the same grey would not pass.
    EXPECT_EQ(view.pages.at(0).thumbnail.cacheKey(), drawing.cacheKey());
    EXPECT_TRUE(view.pages.at(1).thumbnail.isNull());

    QImage own(100, 80, QImage::Format_RGB32);
    own.fill(Qt::white);
    // Stored under the page's image hash, this one belongs to its current pixels and may be shown.
    facadeState.thumbnails.insert(imaged.imageAsset.hash, own);
    presenter.workspaceStateChanged(facadeState);
    view = lastState(states);
    EXPECT_EQ(view.pages.at(1).thumbnail.cacheKey(), own.cacheKey());
}

TEST(EditPresenterTest, APreviewIsShownOnlyForTheCurrentPageRevision)
{
    EditWorkspacePresenter presenter(nullptr);
    QSignalSpy states(&presenter, &EditWorkspacePresenter::stateChanged);
    WorkspaceViewState facadeState = twoPageState();
    const PageRecord& current = facadeState.snapshot.pages.at(1);
    facadeState.imageEditStatus.state = doc::app::ImagePreviewState::Running;
    facadeState.imageEditStatus.previewId = 17;
    // Workspace, generation and page all match the current page, so only the revision set in the
    // loop decides whether the preview counts.
    facadeState.imageEditStatus.workspaceId = facadeState.snapshot.workspaceId;
    facadeState.imageEditStatus.generation = facadeState.snapshot.generation;
    facadeState.imageEditStatus.pageId = current.id;
    facadeState.imageEditStatus.invocation = doc::domain::ToolInvocation();

    // The current page has revision 6. A preview made for 5 is hidden, with status 0 and request
    // 0; the one for 6 shows status 1 and request 17.
    for (const quint64 revision : {current.imageRevision - 1, current.imageRevision}) {
        facadeState.imageEditStatus.imageRevision = revision;
        presenter.workspaceStateChanged(facadeState);
        const EditViewState view = lastState(states);
        const bool matches = revision == current.imageRevision;
        EXPECT_EQ(view.previewStatus, matches ? 1 : 0);
        EXPECT_EQ(view.previewRequestId, matches ? 17u : 0u);
    }
}

TEST(EditPresenterTest, BrowseServicesInstallOnceAndRefuseWhatTheyCannotOwn)
{
    EditWorkspacePresenter presenter(nullptr);
    QString error;
    // One missing part is enough for a refusal, and nothing is kept of the attempt, since the
    // complete set is accepted right after it.
    EXPECT_FALSE(presenter.installFolderBrowse(nullptr, std::make_shared<doc::app::SourceFolderPreviewLoader>(),
                                               std::make_unique<doc::app::QtFolderPreviewTaskExecutor>(), &error));
    EXPECT_EQ(error, QStringLiteral("文件夹浏览服务依赖不完整"));
    EXPECT_TRUE(presenter.installFolderBrowse(std::make_unique<doc::app::LocalFolderBrowseDirectoryProvider>(10),
                                              std::make_shared<doc::app::SourceFolderPreviewLoader>(),
                                              std::make_unique<doc::app::QtFolderPreviewTaskExecutor>(), &error));
    // The earlier refusal left its text in this string, so success has to clear it.
    EXPECT_TRUE(error.isNull());
    EXPECT_FALSE(presenter.installFolderBrowse(std::make_unique<doc::app::LocalFolderBrowseDirectoryProvider>(10),
                                               std::make_shared<doc::app::SourceFolderPreviewLoader>(),
                                               std::make_unique<doc::app::QtFolderPreviewTaskExecutor>(), &error));
    EXPECT_EQ(error, QStringLiteral("文件夹浏览服务已经安装"));

    QObject owner;
    // The presenter takes the coordinator as a unique_ptr. A QObject parent would be a second
    // owner that deletes its children as well, so an object with a parent is refused.
    EXPECT_FALSE(presenter.installBrowseBatch(std::make_unique<FileBatchCoordinator>(&owner), &error));
    EXPECT_EQ(error, QStringLiteral("浏览批处理服务必须非空且没有 QObject parent"));
    // The request is empty too, but the missing service is reported first. The same empty request
    // gets its own message once a service is installed.
    EXPECT_FALSE(presenter.startBrowseBatch(FileBatchRequest(), &error));
    EXPECT_EQ(error, QStringLiteral("浏览批处理服务尚未初始化"));

    std::atomic<bool> release{false};
    auto runner = std::make_unique<FileBatchCoordinator>(
        nullptr, [&](const FileBatchRequest&, const auto&, const std::atomic<bool>* cancelled) {
            // Holds the batch open until the test lets go, so that a second start surely meets a
            // running one. Cancelling also ends the loop, which keeps a stopped batch from hanging
            // its worker.
            while (!release.load() && !cancelled->load()) {
                QThread::msleep(1);
            }
            return FileBatchResult{1, 0, QStringLiteral("done"), {}, false};
        });
    QPointer<FileBatchCoordinator> installed(runner.get());
    ASSERT_TRUE(presenter.installBrowseBatch(std::move(runner), &error));
    QPointer<FileBatchCoordinator> second(new FileBatchCoordinator());
    EXPECT_FALSE(presenter.installBrowseBatch(std::unique_ptr<FileBatchCoordinator>(second.data()), &error));
    EXPECT_EQ(error, QStringLiteral("浏览批处理服务已经安装"));
    // The pointer was handed over for good: a refused coordinator is destroyed and not given back,
    // which the QPointer shows by turning null.
    EXPECT_TRUE(second.isNull());

    QSignalSpy finished(&presenter, &EditWorkspacePresenter::browseBatchFinished);
    FileBatchRequest request;
    request.sourceFiles = {QStringLiteral("/a.png")};
    EXPECT_FALSE(presenter.startBrowseBatch(FileBatchRequest(), &error));
    EXPECT_EQ(error, QStringLiteral("浏览批处理目标为空"));
    ASSERT_TRUE(presenter.startBrowseBatch(request, &error));
    EXPECT_FALSE(presenter.startBrowseBatch(request, &error));
    EXPECT_EQ(error, QStringLiteral("上一个批量任务还在进行中，请稍候。"));
    // Only now may the runner return its result; before this line the refusal of the second start
    // did not depend on timing.
    release.store(true);
    // The end of the batch is awaited through the signal, whose third argument carries the
    // runner's message.
    ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }));
    EXPECT_EQ(finished.first().at(2).toString(), QStringLiteral("done"));
}

// Browsing is installed by the tests that need it, and only after makePresenter, as the helper
// uses the presenter directly.
class EditPresenterFacadeTest : public edit_test::PresenterFixture {
protected:
    void installBrowsing()
    {
        ASSERT_TRUE(presenter->installFolderBrowse(std::make_unique<doc::app::LocalFolderBrowseDirectoryProvider>(10),
                                                   std::make_shared<doc::app::SourceFolderPreviewLoader>(),
                                                   std::make_unique<doc::app::QtFolderPreviewTaskExecutor>()));
    }
};

TEST_F(EditPresenterFacadeTest, RequestsReachTheFacadeAndComeBackAsStatesAndEvents)
{
    makePresenter();
    QSignalSpy states(presenter.get(), &EditWorkspacePresenter::stateChanged);
    EditViewState state = open(3, pdfOfPages(3));
    ASSERT_EQ(state.pages.size(), 3);
    EXPECT_EQ(state.sourceType, 2);
    EXPECT_GT(states.size(), 0);

    EditRequestResult result = presenter->handleRequest(SelectPageRequest{state.pages.at(1).pageId});
    EXPECT_TRUE(result.accepted) << result.message.toStdString();
    // Read without waiting: selecting a page has published its state by the time the request
    // returns, unlike the moves below.
    EXPECT_EQ(lastState(states).currentPageIndex, 1);
    // A freshly created id belongs to no page of the workspace, so the selection is refused. The
    // reason must not be empty, but its wording is left open.
    result = presenter->handleRequest(SelectPageRequest{PageId::create()});
    EXPECT_FALSE(result.accepted);
    EXPECT_FALSE(result.message.isEmpty());

    // Pairs a cancel request with the refusal it must get when nothing is running. The number 0 is
    // invalid as such, while 99 and 42 could have been real and are echoed, so the caller can tell
    // which request the answer belongs to. Saving and exporting are cancelled without a number and
    // answer with 0.
    struct Cancel {
        EditUiRequest request;
        QString message;
        quint64 echoed;
    };
    const QList<Cancel> cancels{
        {CancelImagePreviewRequest{0}, QStringLiteral("图像预览请求序号无效"), 0},
        {CancelImagePreviewRequest{99}, QStringLiteral("目标图像预览已经结束或被替代"), 99},
        {CancelDocumentBatchRequest{0}, QStringLiteral("文档批处理请求序号无效"), 0},
        {CancelDocumentBatchRequest{42}, QStringLiteral("目标文档批处理已经结束或被替代"), 42},
        {CancelSaveRequest{}, QStringLiteral("保存已结束或已进入文件发布阶段"), 0},
        {CancelExportRequest{}, QStringLiteral("导出任务已结束或不可取消"), 0},
    };
    for (Cancel cancel : cancels) {
        const EditRequestResult answer = presenter->handleRequest(std::move(cancel.request));
        EXPECT_FALSE(answer.accepted);
        EXPECT_EQ(answer.message, cancel.message);
        EXPECT_EQ(answer.requestId, cancel.echoed);
    }

    // Page order and history belong to the workspace: a move, its undo and redo.
    const PageId first = state.pages.at(0).pageId;
    // Asks the presenter for its state each time, because the copy taken on opening does not
    // follow the changes.
    const auto firstIsLast = [&] { return presenter->state().pages.last().pageId == first; };
    // Naming no page to move before puts the page at the end: A B C becomes B C A, undo gives A B
    // C and redo B C A again.
    result = presenter->handleRequest(MovePageRequest{first, {}});
    ASSERT_TRUE(result.accepted) << result.message.toStdString();
    // Waiting for each change before the next request keeps undo and redo from being sent while
    // the order is still being updated.
    EXPECT_TRUE(waitFor(firstIsLast));
    EXPECT_TRUE(presenter->handleRequest(UndoRequest{}).accepted);
    EXPECT_TRUE(waitFor([&] { return !firstIsLast(); }));
    EXPECT_TRUE(presenter->handleRequest(RedoRequest{}).accepted);
    EXPECT_TRUE(waitFor(firstIsLast));

    // Requests naming no page or workspace come back with the workspace's reason.
    for (EditUiRequest request : QList<EditUiRequest>{doc::app::AnnotationEditRequest{}, MovePageRequest{},
                                                      DeletePagesRequest{}, doc::app::WorkspaceExportRequest{}}) {
        const EditRequestResult answer = presenter->handleRequest(std::move(request));
        EXPECT_FALSE(answer.accepted);
        EXPECT_FALSE(answer.message.isEmpty());
    }
}

TEST_F(EditPresenterFacadeTest, BatchTargetsAreCheckedAgainstTheOpenWorkspace)
{
    makePresenter();
    open(3, pdfOfPages(2));
    const EditViewState state = ready();

    PageBatchRequest batch;
    batch.tool = doc::domain::ToolType::Rotate;
    doc::domain::RotateToolParameters rotate;
    rotate.commands = {doc::domain::QuickTransformCommand::Rotate180};
    batch.parameters = rotate;
    batch.label = QStringLiteral("批量旋转");
    for (const EditViewPageEntry& entry : state.pages) {
        // Each target carries the workspace, generation and page revision it was chosen from, so
        // that a page changed in the meantime can be recognised.
        batch.targets.append({state.workspaceId, state.generation, entry.pageId, entry.revision});
    }

    PageBatchRequest mixed = batch;
    // Only the second target is altered, which shows that a single bad page turns down the whole
    // batch and not just itself.
    mixed.targets[1].generation = state.generation + 1;
    EXPECT_EQ(presenter->handleRequest(mixed).message, QStringLiteral("批处理页面属于旧工作区或旧代际"));
    PageBatchRequest stale = batch;
    // One revision ahead is refused as well, so the check is for equality and not merely for pages
    // that are too old.
    stale.targets[0].revision += 1;
    EXPECT_EQ(presenter->handleRequest(stale).message, QStringLiteral("批处理页面尚未准备完成或像素已变化"));
    EXPECT_EQ(presenter->handleRequest(PageBatchRequest{}).message, QStringLiteral("文档批处理没有有效工作区或目标页"));

    // The unaltered batch goes last: its acceptance shows that the refusals above were due to the
    // changed fields and left no batch behind to block it.
    const EditRequestResult accepted = presenter->handleRequest(batch);
    EXPECT_TRUE(accepted.accepted) << accepted.message.toStdString();
    EXPECT_NE(accepted.requestId, 0u);
}

TEST_F(EditPresenterFacadeTest, ASourceSavesInPlaceOnlyWhenItsSuffixFitsAndSomethingChanged)
{
    makePresenter();
    open(0, writeImage(QStringLiteral("SCAN.JPG")));
    EditViewState state = ready();
    EXPECT_FALSE(state.dirty);
    // The file could be written in place, as the check after the rotation shows; what is missing
    // here is a change to save.
    EXPECT_FALSE(state.saveEnabled);
    state = rotateCurrentPage();
    EXPECT_TRUE(state.dirty);
    EXPECT_TRUE(state.saveEnabled); // the upper-case suffix is compared lower-cased
}

TEST_F(EditPresenterFacadeTest, OpeningAListedFileKeepsTheListingAndAnyOtherDocumentClearsIt)
{
    makePresenter();
    installBrowsing();
    // The folder must exist before images are written into it, since saving an image does not
    // create directories.
    QDir().mkpath(dir.filePath(QStringLiteral("folder")));
    writeImage(QStringLiteral("folder/one.png"));
    const QString two = writeImage(QStringLiteral("folder/two.png"));
    const QString elsewhere = writeImage(QStringLiteral("elsewhere.png"));

    QSignalSpy activations(presenter.get(), &EditWorkspacePresenter::folderBrowseFileActivationRequested);
    QSignalSpy notices(presenter.get(), &EditWorkspacePresenter::folderBrowseNotice);
    ASSERT_TRUE(presenter->openFolder(dir.filePath(QStringLiteral("folder")), two));
    // openFolder returns before the listing is there; the notice tells that it has been read.
    ASSERT_TRUE(waitFor([&] { return notices.size() > 0; }));
    // Checked without a further wait, so the request to activate the file must come no later than
    // the notice.
    ASSERT_EQ(activations.size(), 1);
    EXPECT_EQ(presenter->browseFilePath(activations.first().at(0).value<doc::app::BrowseFileId>()), two);
    EXPECT_EQ(notices.first().at(0).value<doc::app::FolderBrowseMessage>().kind, 0);
    EXPECT_EQ(presenter->state().mode, EditViewMode::FolderBrowse);
    EXPECT_FALSE(presenter->state().canUndo);

    // The activation is only a request; the test opens the file itself, as the receiver of the
    // signal would.
    open(0, two);
    EditViewState state = ready();
    EXPECT_FALSE(state.folderBrowseActive);
    // The folder is no longer on show but its listing is kept, which is what makes the return
    // below possible.
    EXPECT_TRUE(state.activeBrowseFileListed);
    EXPECT_TRUE(state.canReturnToFolderBrowse);
    ASSERT_TRUE(presenter->returnToFolderBrowse());
    EXPECT_TRUE(presenter->state().folderBrowseActive);

    // Opened while the folder is on show again, so it is the file's absence from the listing that
    // ends the session, not the earlier opening of two.png.
    open(0, elsewhere);
    state = ready();
    EXPECT_FALSE(state.activeBrowseFileListed);
    QString error;
    EXPECT_FALSE(presenter->returnToFolderBrowse(&error));
    EXPECT_EQ(error, QStringLiteral("原文件夹浏览会话已经失效"));

    // A file that is not in the folder gives one notice and nothing else.
    activations.clear();
    // Drops the records of the first folder, so that the counts below belong to the second opening
    // alone.
    notices.clear();
    // Still succeeds, because the folder itself can be listed; the missing file is found only when
    // the listing arrives.
    ASSERT_TRUE(presenter->openFolder(dir.filePath(QStringLiteral("folder")), elsewhere));
    ASSERT_TRUE(waitFor([&] { return notices.size() > 0; }));
    // That no signal comes cannot be waited for, so a short pause gives a stray activation or
    // second notice the chance to appear.
    facade_test::settle(50);
    EXPECT_TRUE(activations.isEmpty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().at(0).value<doc::app::FolderBrowseMessage>().text,
              QStringLiteral("指定的采集文件已不在当前目录中"));
}

TEST_F(EditPresenterFacadeTest, AListingWithoutAFileToActivatePreviewsTheFirstFile)
{
    makePresenter();
    installBrowsing();
    QDir().mkpath(dir.filePath(QStringLiteral("folder")));
    const QString first = writeImage(QStringLiteral("folder/a.png"));
    // The second file gives the presenter a choice, without which picking the first would prove
    // nothing.
    writeImage(QStringLiteral("folder/b.png"));
    ASSERT_TRUE(presenter->openFolder(dir.filePath(QStringLiteral("folder")), QString()));
    ASSERT_TRUE(waitFor([&] {
        // The preview is loaded after the listing, so Ready implies that a file has been selected,
        // and the optional id can be read below.
        return presenter->state().folderBrowse.previewStatus == doc::app::FolderPreviewStatus::Ready;
    }));
    const EditViewState state = presenter->state();
    EXPECT_EQ(presenter->browseFilePath(*state.folderBrowse.selectedFileId), first);
    EXPECT_FALSE(state.folderBrowse.previewImage.isNull());
}

} // namespace
