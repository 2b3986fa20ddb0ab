/*
 * Checks how an edit workspace facade is built, torn down and observed, and when pages from a
 * capture session may be saved back over their own files. The tests share a fixture that supplies
 * the store, the temporary directory, the recording observer and the facade. A facade has to be
 * made, and a document opened, before page ids or snapshots mean anything. Work finishes
 * asynchronously, so tests wait on a condition and then read either the observer's last state or
 * the facade's shared state.
 */
#include "doc-app/tests/facade_test_support.h"

#include "doc-app/workspace/edit_command.h"

#include <QThread>

#include <atomic>

namespace facade_test {
namespace {

using FacadeConstructionTest = FacadeFixture;

TEST_F(FacadeConstructionTest, RefusesMissingCollaboratorsWithTheirOwnMessage)
{
    QString error = QStringLiteral("stale");
    EXPECT_FALSE(EditWorkspaceFacade::createProduction(nullptr, 300, &error));
    EXPECT_EQ(error, QStringLiteral("工作区资产仓库不能为空"));

    using Deps = EditWorkspaceFacade::Dependencies;
    // Each entry spoils one thing in an otherwise complete set. The fixture's set has neither half
    // of the recognition pair, so adding just one half is what breaks it.
    const std::vector<std::pair<std::function<void(Deps&)>, QString>> cases = {
        {[](Deps& d) { d.assetStore.reset(); }, QStringLiteral("工作区门面缺少资产仓库")},
        {[](Deps& d) { d.documentLoader.reset(); }, QStringLiteral("工作区门面缺少文档 loader")},
        {[](Deps& d) { d.loadTaskExecutor.reset(); }, QStringLiteral("工作区门面缺少打开任务执行器")},
        {[](Deps& d) { d.materializationExecutor.reset(); }, QStringLiteral("工作区门面缺少页面物化执行器")},
        {[](Deps& d) { d.imageEditExecutor.reset(); }, QStringLiteral("工作区门面缺少图像任务执行器")},
        {[](Deps& d) { d.recognitionTaskExecutor = std::make_unique<QtRecognitionTaskExecutor>(); },
         QStringLiteral("识别网关和任务执行器必须成对注入")},
        {[](Deps& d) { d.recognitionGateway = std::make_shared<ScriptedRecognitionGateway>(); },
         QStringLiteral("识别网关和任务执行器必须成对注入")},
        {[](Deps& d) { d.outputGateway.reset(); }, QStringLiteral("工作区门面缺少输出网关")},
    };
    for (const auto& [damage, message] : cases) {
        // A fresh set per case, because create() takes the set by move and an earlier case's
        // damage must not carry over.
        Deps deps = dependencies();
        damage(deps);
        // The two recognition cases expect the same text, so without clearing, the first one's
        // message could satisfy the second.
        error.clear();
        EXPECT_FALSE(EditWorkspaceFacade::create(std::move(deps), &error));
        EXPECT_EQ(error, message);
    }
}

TEST_F(FacadeConstructionTest, IsMadeOnTheApplicationThreadOnly)
{
    QString error;
    // Starts as true so that the test fails if the worker never reaches create().
    bool made = true;
    QThread* worker = QThread::create([&] {
        // The set lacks just the recognition pair, which is optional, so the calling thread is the
        // one thing left to refuse.
        EditWorkspaceFacade::Dependencies deps;
        deps.assetStore = store;
        deps.documentLoader = std::make_shared<WorkspaceDocumentLoaderGateway>(store, 100);
        deps.loadTaskExecutor = std::make_unique<QtWorkspaceLoadTaskExecutor>();
        deps.materializationExecutor = std::make_unique<QtWorkspaceMaterializationExecutor>(store);
        deps.imageEditExecutor = std::make_unique<QtImageEditExecutor>(store);
        deps.outputGateway = std::make_unique<QtWorkspaceOutputGateway>(store);
        made = static_cast<bool>(EditWorkspaceFacade::create(std::move(deps), &error));
    });
    worker->start();
    // The wait also makes the worker's writes to made and error visible here, and a QThread must
    // have finished before it is deleted.
    ASSERT_TRUE(worker->wait(30000));
    delete worker;
    EXPECT_FALSE(made);
    EXPECT_EQ(error, QStringLiteral("工作区门面必须在 Qt 应用线程创建"));
}

TEST_F(FacadeConstructionTest, WithoutTheRecognitionPairThereIsNoRecognitionButEverythingElse)
{
    makeFacade();
    const std::shared_ptr<State> s = facadeState();
    EXPECT_FALSE(s->recognition);
    EXPECT_TRUE(s->documentBatch);
    EXPECT_EQ(s->imageReadService, ImageReadService::forStore(store));
    QString error;
    // The request is empty too, yet the message is about the controller: its absence is reported
    // ahead of any fault in the request.
    EXPECT_FALSE(facade->recognizePage({}, &error).isValid());
    EXPECT_EQ(error, QStringLiteral("识别控制器不可用"));
}

TEST_F(FacadeConstructionTest, ProductionFacadeHasEveryControllerAndOpensAPdf)
{
    // Seeded with text so that the empty check below proves a successful creation clears the
    // caller's error.
    QString error = QStringLiteral("stale");
    facade = EditWorkspaceFacade::createProduction(store, 100, &error);
    ASSERT_TRUE(facade);
    EXPECT_TRUE(error.isEmpty());
    // makeFacade() attaches the observer itself; a facade assigned directly needs it done by hand,
    // before the file is opened.
    facade->setObserver(&observer);
    const std::shared_ptr<State> s = facadeState();
    EXPECT_TRUE(s->recognition && s->documentBatch && s->materialization && s->output && s->session);
    EXPECT_TRUE(s->exportCoordinator);
    EXPECT_TRUE(s->pageRectifier);
    EXPECT_EQ(s->imageReadService, ImageReadService::forStore(store));

    const WorkspaceSnapshot opened = openFile(3, pdfOfPages(2));
    ASSERT_EQ(opened.pages.size(), 2);
    // The loader's default resolution applies: A5 at 100 dpi.
    EXPECT_TRUE(waitFor([&] { return allMaterialized(); }));
    // A5 is 148 mm wide: 148 / 25.4 * 100 is about 582.7 pixels. The tolerance of 2 absorbs
    // rounding in the page size and the rendering.
    EXPECT_NEAR(snapshot().pages.first().pixelSize.width(), 583, 2);
}

// Only page 1 is asked for text before the first screen; the rest of the
// probe runs afterwards and finds text on a later page all the same.
TEST_F(FacadeConstructionTest, APdfWhoseTextStartsOnALaterPageGetsItsTextLayer)
{
    QString error;
    facade = EditWorkspaceFacade::createProduction(store, 72, &error);
    ASSERT_TRUE(facade) << error.toStdString();
    facade->setObserver(&observer);
    const QString late = dir.filePath(QStringLiteral("late-text.pdf"));
    // One inner list per page, so the first two pages carry no text and the third has a single
    // line.
    ASSERT_TRUE(writeTextPdf(late, {{}, {}, {QStringLiteral("Text only on the third page")}}));
    ASSERT_EQ(openFile(3, late).pages.size(), 3);
    EXPECT_TRUE(waitFor([&] { return snapshot().textLayer; }));

    // Opened in the same facade, whose last document had a text layer, so the final check also
    // shows that the flag does not leak from one document to the next.
    const QString blank = dir.filePath(QStringLiteral("no-text.pdf"));
    ASSERT_TRUE(writeTextPdf(blank, {{}, {}, {}}));
    ASSERT_EQ(openFile(3, blank).pages.size(), 3);
    EXPECT_TRUE(waitFor([&] { return allMaterialized(); }));
    EXPECT_FALSE(snapshot().textLayer);
}

TEST_F(FacadeConstructionTest, LateCompletionsAfterDestructionReachNoOne)
{
    makeFacade();
    const WorkspaceSnapshot opened = openFile(3, pdfOfPages(3));
    // Reads and materialisations are in flight when the facade goes.
    facade->updateVisiblePages(opened.workspaceId, opened.generation, {opened.pages[0].id});
    facade->previewPageImage(opened.pages[0].id);
    // Held weakly so that the test itself does not keep the state alive; the shared pointer
    // returned here dies with the statement.
    const std::weak_ptr<State> weak = facadeState();
    // Counted before the reset, so a notification sent during destruction would be caught as well
    // as a late one.
    const qsizetype states = observer.states.size();
    const qsizetype events = observer.events.size();
    facade.reset();
    settle(300);
    EXPECT_EQ(observer.states.size(), states);
    EXPECT_EQ(observer.events.size(), events);
    // Checked after settling, since work in flight may hold the state for a while. If it never
    // expired, some callback would still own it.
    EXPECT_TRUE(weak.expired());
}

using FacadeViewStateTest = FacadeFixture;

TEST_F(FacadeViewStateTest, ObserverGetsTheStateAtOnceAndNothingWhenDetached)
{
    makeFacade();
    ASSERT_EQ(observer.states.size(), 1);
    const WorkspaceViewState& view = observer.last();
    EXPECT_FALSE(view.documentOpen);
    EXPECT_TRUE(view.displayPath.isEmpty());
    EXPECT_FALSE(view.fromCaptureSession);
    EXPECT_FALSE(view.captureSaveAllowed);
    EXPECT_TRUE(view.captureSaveBlockedReason.isEmpty());
    EXPECT_TRUE(view.snapshot.workspaceId.isNull());

    facade->setObserver(nullptr);
    const WorkspaceSnapshot opened = [&] {
        WorkspaceOpenRequest request;
        request.kind = 3;
        request.sourcePath = pdfOfPages(1);
        facade->openDocument(request);
        // Progress is polled from the facade's state because the detached observer cannot report
        // the opening.
        waitFor([&] { return facadeState()->workspaceOpen(); });
        return snapshot();
    }();
    EXPECT_FALSE(opened.workspaceId.isNull());
    EXPECT_EQ(observer.states.size(), 1);
    EXPECT_TRUE(observer.events.isEmpty());

    // Attached while a document is open, so its first state must describe that document and not
    // the empty start.
    RecordingObserver second;
    facade->setObserver(&second);
    ASSERT_EQ(second.states.size(), 1);
    EXPECT_TRUE(second.last().documentOpen);
    EXPECT_EQ(second.last().displayPath, opened.sourcePath);
    EXPECT_FALSE(second.last().captureSaveAllowed);
    // A plain file cannot be saved back to a session, but that is no blocked save: the flag is
    // false and the reason stays empty.
    EXPECT_TRUE(second.last().captureSaveBlockedReason.isEmpty());
    // The observer is a local and the facade outlives it in the fixture, so it has to be detached
    // before the test returns.
    facade->setObserver(nullptr);
}

// A capture session workspace of two ready pages whose files are saved.
class CaptureSaveRulesTest : public FacadeFixture {
protected:
    // One id for all handoffs of a test, so that later ones continue the session that was opened.
    QUuid sessionId = QUuid::createUuid();
    QList<CaptureSessionPage> pages;

    // Builds a handoff that meets the file rules, with an absolute path for each page. It indexes
    // two pages, so openSaved() must have filled the list first.
    CaptureSessionHandoff savedSession(quint64 revision, bool frozen, bool saving)
    {
        CaptureSessionHandoff h = handoff(sessionId, revision, pages, frozen);
        h.session.saving = saving;
        h.session.outputDirectory = dir.filePath(QStringLiteral("out"));
        // The upper-case extension is deliberate: saving is allowed with it, so the file type
        // check ignores case.
        h.session.pagePaths.insert(pages[0].summary.pageId, dir.filePath(QStringLiteral("out/1.JPG")));
        h.session.pagePaths.insert(pages[1].summary.pageId, dir.filePath(QStringLiteral("out/2.tiff")));
        return h;
    }

    // Opens at revision 1 with capture finished and no auto-save running; later handoffs must use
    // higher revisions. It returns void because ASSERT_TRUE requires that.
    void openSaved(const FacadeOptions& options)
    {
        makeFacade(options);
        pages = {capturePage(1, 1), capturePage(1, 2)};
        ASSERT_TRUE(facade->openCaptureSession(savedSession(1, true, false), {}).ok);
    }
};

TEST_F(CaptureSaveRulesTest, SaveBackNeedsTheServiceAFinishedCaptureTheBaselineOrderAndSavedImageFiles)
{
    const FacadeOptions withRepository{.captureSessions = std::make_shared<CaptureSessionRepository>(
                                           dir.filePath(QStringLiteral("sessions")), store, nullptr)};
    openSaved(withRepository);
    EXPECT_TRUE(observer.last().fromCaptureSession);
    EXPECT_TRUE(observer.last().captureSaveChecked);
    EXPECT_EQ(observer.last().displayPath, dir.filePath(QStringLiteral("out")));
    EXPECT_TRUE(observer.last().captureSaveAllowed) << observer.last().captureSaveBlockedReason.toStdString();

    struct Case {
        const char* what;
        std::function<void(CaptureSessionHandoff&)> change;
        // Empty means that saving is allowed; the loop derives both expectations from this one
        // field.
        QString reason;
    };
    const QString notSaved = QStringLiteral("采集文件尚未保存成功");
    const std::vector<Case> cases = {
        {"capture goes on", [](CaptureSessionHandoff& h) { h.session.frozen = false; },
         QStringLiteral("采集仍在进行或页面仍在处理；已就绪页面可以编辑，采集结束并完成自动保存后可保存")},
        {"auto-save runs", [](CaptureSessionHandoff& h) { h.session.saving = true; },
         QStringLiteral("正在自动保存采集页面，完成后可保存")},
        {"a WebP file", [&](CaptureSessionHandoff& h) {
             // Just the second page is changed here and just the first in the next two cases: one
             // unsuitable file blocks the whole session.
             h.session.pagePaths[pages[1].summary.pageId] = dir.filePath(QStringLiteral("out/2.webp"));
         }, notSaved},
        {"a relative path", [&](CaptureSessionHandoff& h) {
             h.session.pagePaths[pages[0].summary.pageId] = QStringLiteral("out/1.png");
         }, notSaved},
        {"no file yet", [&](CaptureSessionHandoff& h) { h.session.pagePaths.remove(pages[0].summary.pageId); },
         notSaved},
        {"all saved again", [](CaptureSessionHandoff&) {}, QString()},
    };
    quint64 revision = 1;
    for (const Case& c : cases) {
        // Every case starts again from a good handoff, with revisions 2 to 7, so one rule is
        // broken at a time and the last case shows that the block lifts.
        CaptureSessionHandoff next = savedSession(++revision, true, false);
        c.change(next);
        ASSERT_TRUE(facade->appendCapturedPages(next).ok) << c.what;
        EXPECT_EQ(observer.last().captureSaveBlockedReason, c.reason) << c.what;
        EXPECT_EQ(observer.last().captureSaveAllowed, c.reason.isEmpty()) << c.what;
    }

    // Reordering pages in the editor means the session's files no longer
    // match the document, whatever is saved.
    const std::shared_ptr<State> s = facadeState();
    EditCommand move;
    move.historyName = QStringLiteral("move");
    move.change = PageMove{pageIdOf(pages[1]), pageIdOf(pages[0])};
    // The command goes straight to the workspace, so the checks below ask currentState(), which
    // works out the answer anew, instead of the observer's last record.
    ASSERT_TRUE(s->workspace.applyCommand(move));
    EXPECT_EQ(facade->currentState().captureSaveBlockedReason,
              QStringLiteral("页面已插入、删除或重新排序，不能覆盖原采集文件，请导出 PDF/OFD 或将图片另存到新文件夹"));
    // Undo restores the order and with it the permission: the rule compares the present order with
    // the session's, not whether edits were ever made.
    ASSERT_TRUE(s->workspace.undo());
    EXPECT_TRUE(facade->currentState().captureSaveAllowed);
    // A fingerprint missing for a single page is enough to block saving, even with order and files
    // intact.
    s->captureBaselineFingerprints.remove(pageIdOf(pages[0]));
    EXPECT_EQ(facade->currentState().captureSaveBlockedReason, QStringLiteral("采集页面保存基线尚未就绪"));
}

TEST_F(CaptureSaveRulesTest, WithoutTheSessionServiceNothingMaySaveBackEvenWhileCaptureRuns)
{
    openSaved({});
    // Capture is still running here, so two reasons could apply; the missing service is the one
    // reported, while the pending flag stays set.
    CaptureSessionHandoff running = savedSession(2, false, false);
    ASSERT_TRUE(facade->appendCapturedPages(running).ok);
    EXPECT_TRUE(observer.last().capturePending);
    EXPECT_EQ(observer.last().captureSaveBlockedReason, QStringLiteral("采集会话保存服务不可用"));
    EXPECT_FALSE(observer.last().captureSaveAllowed);
}

TEST_F(FacadeViewStateTest, BlankPageDetectionCountsAsABatchNotAsRecognition)
{
    // Holds the analyzer until the test has seen the batch running. It is atomic because the
    // analyzer spins on it while the test thread sets it.
    std::atomic<bool> release{false};
    FacadeOptions options;
    // With recognition available, a false recognitionRunning below really tells the two kinds of
    // work apart.
    options.recognition = std::make_shared<ScriptedRecognitionGateway>();
    options.blankPageAnalyzer = [&release](const QImage&, int) {
        while (!release.load()) {
            QThread::msleep(2);
        }
        return doc::imaging::BlankPageAnalysis{};
    };
    makeFacade(options);
    const WorkspaceSnapshot opened = openFile(3, pdfOfPages(1));
    WorkspaceBlankPageDetectionRequest request;
    request.workspaceId = opened.workspaceId;
    request.generation = opened.generation;
    request.pages = {opened.pages[0].id};
    request.invocation.type = doc::domain::ToolType::BatchBlankDetect;
    request.invocation.scope = doc::domain::ToolScope::DocumentBatch;
    request.invocation.parameters = doc::domain::BlankDetectToolParameters{10};
    QString error;
    ASSERT_TRUE(facade->detectBlankPages(request, &error).isValid()) << error.toStdString();
    EXPECT_TRUE(observer.last().batchRunning);
    EXPECT_FALSE(observer.last().recognitionRunning);
    release = true;
    EXPECT_TRUE(waitFor([&] { return !observer.eventsOf<WorkspaceBlankPageDetectionOutcome>().isEmpty(); }));
    // Waited for separately from the outcome, so the test assumes no order between the two. It
    // also ensures that the refusal below is not caused by a batch still running.
    EXPECT_TRUE(waitFor([&] { return !observer.last().batchRunning; }));

    // The tool must be the batch form of the blank-page tool.
    request.invocation.scope = doc::domain::ToolScope::SinglePage;
    EXPECT_FALSE(facade->detectBlankPages(request, &error).isValid());
    EXPECT_EQ(error, QStringLiteral("空白页检测请求的工具或页面集合无效"));
}

} // namespace
} // namespace facade_test
