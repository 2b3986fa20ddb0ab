/*
 * Steps a WorkspaceSessionController through opening a document, with the loader, the task
 * executor and the event sink replaced by doubles and the workspace kept real. An open puts a task
 * in the executor's queue, and nothing loads until the test calls runNext, which runs the loader
 * and passes its result to the controller's callback in the same call. The outcome is then read
 * from the sink's lists, the workspace snapshot and the operation registry. Since loading moves by
 * hand, a test can place a cancel, a second open or a workspace reset between the submission and
 * the result.
 */
#include "doc-app/controllers/workspace_session_controller.h"
#include "doc-app/executors/workspace_document_loader_gateway.h"
#include "doc-app/executors/workspace_load_task_executor.h"
#include "doc-app/tests/workspace_test_support.h"
#include "doc-app/workspace/operation_registry.h"

#include <deque>

using namespace workspace_test;
using doc::app::OperationRegistry;
using doc::app::OperationState;
using doc::app::WorkspaceLoadRequest;
using doc::app::WorkspaceLoadResult;
using doc::app::WorkspaceMaterializationPlan;
using doc::app::WorkspaceOpenHandle;
using doc::app::WorkspaceOpenRequest;
using doc::app::WorkspaceSessionController;
using doc::app::WorkspaceSessionMessage;
using Kind = doc::app::WorkspaceSessionMessageKind;

namespace {

// A loader whose pages the test chooses; it records what it was asked.
class ScriptedLoader : public doc::app::WorkspaceDocumentLoader {
public:
    // Has to hold a callable before a task runs, because an empty std::function throws when
    // called. SetUp installs a default that tests replace.
    std::function<WorkspaceLoadResult(const WorkspaceLoadRequest&)> answer;
    // Copies kept in call order; a stored request can still be asked later whether its open was
    // cancelled.
    QList<WorkspaceLoadRequest> seen;

    WorkspaceLoadResult load(const WorkspaceLoadRequest& request) override
    {
        // Recorded before the answer is computed, so a request is kept even when the answer
        // throws.
        seen.append(request);
        return answer(request);
    }
};

// Keeps open tasks until the test runs them.
class ManualLoadExecutor : public doc::app::WorkspaceLoadTaskExecutor {
public:
    struct Pending {
        std::function<WorkspaceLoadResult()> task;
        std::function<void(WorkspaceLoadResult)> callback;
    };
    std::deque<Pending> pending;
    // While set, submit drops both functions and returns false, so neither the task nor its
    // callback ever runs.
    bool refuse = false;

    bool submit(std::function<WorkspaceLoadResult()> task, std::function<void(WorkspaceLoadResult)> callback) override
    {
        if (refuse) {
            return false;
        }
        pending.push_back({std::move(task), std::move(callback)});
        return true;
    }
    // Runs the oldest task and then its callback, both on the calling thread, so the effects are
    // complete when it returns.
    void runNext()
    {
        // A failed ASSERT leaves only this function; the calling test carries on with the failure
        // recorded.
        ASSERT_FALSE(pending.empty());
        // The entry is moved out and popped before it runs, so a callback that submits another
        // task meets a queue without the one in progress.
        Pending next = std::move(pending.front());
        pending.pop_front();
        // Nothing here catches exceptions. The "threw" case can therefore pass only if the
        // submitted task itself turns the loader's exception into a result.
        next.callback(next.task());
    }
};

// Files each kind of event in a list of its own. The order within a kind can be checked, but not
// the order between, say, a state change and a message.
struct RecordingSink : doc::app::WorkspaceSessionEventSink {
    QList<bool> states;
    QList<WorkspaceSnapshot> loaded;
    QList<WorkspaceMaterializationPlan> plans;
    QList<WorkspaceSessionMessage> messages;

    void sessionStateChanged(bool opening) override { states.append(opening); }
    void documentLoaded(const WorkspaceOpenHandle&, const WorkspaceSnapshot& snapshot) override { loaded.append(snapshot); }
    void materializationRequested(const WorkspaceMaterializationPlan& plan) override { plans.append(plan); }
    void sessionMessage(const WorkspaceSessionMessage& message) override { messages.append(message); }
};

class SessionControllerTest : public WorkspaceFixture {
protected:
    OperationRegistry registry;
    std::shared_ptr<ScriptedLoader> loader = std::make_shared<ScriptedLoader>();
    ManualLoadExecutor executor;
    RecordingSink sink;
    // Built from the members above and declared after them, so that it is also destroyed before
    // them.
    std::unique_ptr<WorkspaceSessionController> controller;

    void SetUp() override
    {
        controller = std::make_unique<WorkspaceSessionController>(*workspace, loader, executor, sink, registry);
        // The default document has two pages without ids, so opening it succeeds and has something
        // to materialise.
        loader->answer = [this](const WorkspaceLoadRequest& request) { return pagesResult(request, {cold(0), cold(1)}); };
    }
    // The controller goes first because the base TearDown destroys the workspace it was built on.
    // Tasks still queued are discarded without running, so their captures are not used after the
    // test body has ended.
    void TearDown() override
    {
        controller.reset();
        executor.pending.clear();
        WorkspaceFixture::TearDown();
    }

    // Unlike the fixture's coldPage this leaves the id null, which lets a test see that opening
    // fills it in.
    static PageRecord cold(int index)
    {
        PageRecord page;
        page.source = {QStringLiteral("/docs/book.pdf"), index};
        page.dpi = 200;
        return page;
    }
    // Echoes the token and operation id of the request, as a result with another token is refused.
    // Tests start from this acceptable result and spoil one thing in it.
    static WorkspaceLoadResult pagesResult(const WorkspaceLoadRequest& request, QList<PageRecord> pages)
    {
        WorkspaceLoadResult result;
        result.requestToken = request.requestToken;
        result.operationId = request.operation.operationId;
        result.status = 0;
        result.sourceKind = 2;
        result.sourcePath = QStringLiteral("/docs/book.pdf");
        result.needsMaterialization = true;
        result.pages = std::move(pages);
        return result;
    }
    // The index is passed on unchecked, so tests can ask for pages that do not exist, such as 99
    // or -3.
    static WorkspaceOpenRequest pdf(int initialPage = 0)
    {
        WorkspaceOpenRequest request;
        request.kind = 3;
        request.sourcePath = QStringLiteral("/docs/book.pdf");
        request.initialPageIndex = initialPage;
        return request;
    }
};

TEST_F(SessionControllerTest, ANewerOpenSupersedesTheOlderOne)
{
    const WorkspaceOpenHandle first = controller->open(pdf());
    const WorkspaceOpenHandle second = controller->open(pdf(1));
    ASSERT_TRUE(first.isValid() && second.isValid());
    EXPECT_NE(first.operation.workspaceId, second.operation.workspaceId);
    // Still 1 although an open was submitted before, so an open that never installed a document
    // does not use up a generation.
    EXPECT_EQ(second.operation.generation, 1U);
    EXPECT_EQ(registry.state(first.operation.operationId), OperationState::Superseded);
    // Superseding does not take the older task out of the queue. It still runs here, but its
    // request reads as cancelled and its result causes neither a message nor a document.
    executor.runNext();
    EXPECT_TRUE(loader->seen.first().isCancelled());
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_FALSE(workspace->isOpen());
    executor.runNext();
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.last().kind, Kind::Opened);
    EXPECT_EQ(workspace->snapshot().workspaceId, second.operation.workspaceId);
    EXPECT_EQ(workspace->snapshot().currentPageId, workspace->snapshot().pages.at(1).id);
    ASSERT_EQ(sink.plans.size(), 1);
    // The plan starts with the page the user will see, not with page 0: with initial index 1 the
    // second page comes first, and both pages are still covered.
    EXPECT_EQ(sink.plans.last().pageIds.first(), workspace->snapshot().pages.at(1).id);
    EXPECT_EQ(sink.plans.last().pageIds.size(), 2);
    EXPECT_FALSE(sink.states.last());

    // The next open of this object raises the generation.
    const WorkspaceOpenHandle third = controller->open(pdf());
    EXPECT_EQ(third.operation.generation, 2U);
}

TEST_F(SessionControllerTest, CancellingReportsAtOnceAndDropsTheLateResult)
{
    const WorkspaceOpenHandle handle = controller->open(pdf());
    EXPECT_TRUE(sink.states.last());
    // The message, the idle state and the registry entry are all checked before the task has run,
    // so cancelling must not wait for the loader.
    EXPECT_TRUE(controller->cancelOpen());
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.last().kind, Kind::Cancelled);
    EXPECT_FALSE(sink.states.last());
    EXPECT_EQ(registry.state(handle.operation.operationId), OperationState::Cancelled);
    // The late result arrives here and must not add a second message or open the workspace.
    executor.runNext();
    EXPECT_EQ(sink.messages.size(), 1);
    EXPECT_FALSE(workspace->isOpen());
    // With no open left to cancel, the call reports false.
    EXPECT_FALSE(controller->cancelOpen());
}

TEST_F(SessionControllerTest, LoadedPagesAreNormalisedOrRefused)
{
    PageRecord zeroDpi = cold(0);
    zeroDpi.dpi = 0;
    PageRecord withId = cold(1);
    withId.id = PageId::create();
    // The lambda refers to locals of this test, which holds because tasks run only through runNext
    // inside the test body.
    loader->answer = [&](const WorkspaceLoadRequest& request) { return pagesResult(request, {zeroDpi, withId, cold(2)}); };
    // Index 99 lies beyond the three pages, so the document is expected to open on the last one,
    // index 2.
    controller->open(pdf(99));
    executor.runNext();
    ASSERT_EQ(sink.messages.last().kind, Kind::Opened);
    const WorkspaceSnapshot& open = workspace->snapshot();
    EXPECT_FALSE(open.pages.at(0).id.isNull());
    EXPECT_EQ(open.pages.at(1).id, withId.id);
    // A dpi of 0 becomes 300, both on the page and on its image reference, so that the two agree.
    EXPECT_EQ(open.pages.at(0).dpi, 300);
    EXPECT_EQ(open.pages.at(0).imageAsset.dpi, 300);
    EXPECT_EQ(open.currentPageId, open.pages.at(2).id);
    EXPECT_EQ(open.sourceKind, 2);

    // Taken as a copy, so that the comparison after the refused load cannot compare the live
    // snapshot with itself.
    const WorkspaceSnapshot before = workspace->snapshot();
    // The same page twice gives one id to two pages. The whole result is refused rather than
    // repaired, and the document opened before stays as it was.
    loader->answer = [&](const WorkspaceLoadRequest& request) { return pagesResult(request, {withId, withId}); };
    controller->open(pdf(-3));
    executor.runNext();
    EXPECT_EQ(sink.messages.last().kind, Kind::InvalidResult);
    EXPECT_EQ(sink.messages.last().message, QStringLiteral("loader 返回了重复 PageId"));
    expectSameDocument(workspace->snapshot(), before);
}

TEST_F(SessionControllerTest, LoaderFailuresAndBadResultsAreReported)
{
    const ImageAssetRef stored = storePattern(3);
    PageRecord materialized = cold(0);
    materialized.imageAsset = stored;
    materialized.materializationState = 2;
    struct Case {
        const char* name;
        std::function<WorkspaceLoadResult(const WorkspaceLoadRequest&)> answer;
        Kind kind;
        QString message;
    };
    // Each entry breaks one rule of a load result. All run on the same controller, so a failure
    // must also leave it able to start the next open.
    const Case cases[] = {
        {"failed", [](const WorkspaceLoadRequest& r) {
             WorkspaceLoadResult result = pagesResult(r, {});
             result.status = 2;
             result.message = QStringLiteral("无法识别文档来源");
             return result;
         }, Kind::Failed, QStringLiteral("无法识别文档来源")},
        {"threw", [](const WorkspaceLoadRequest&) -> WorkspaceLoadResult { throw std::runtime_error("磁盘错误"); },
         Kind::Failed, QStringLiteral("磁盘错误")},
        {"no pages", [](const WorkspaceLoadRequest& r) { return pagesResult(r, {}); }, Kind::InvalidResult,
         QStringLiteral("loader 成功结果不包含任何页面")},
        {"wrong token", [](const WorkspaceLoadRequest& r) {
             WorkspaceLoadResult result = pagesResult(r, {cold(0)});
             result.requestToken += 1;
             return result;
         }, Kind::InvalidResult, QStringLiteral("loader 结果的 request token 或 operation id 不匹配")},
        {"no lease", [&](const WorkspaceLoadRequest& r) { return pagesResult(r, {materialized}); }, Kind::InvalidResult,
         QStringLiteral("loader 的已物化页面缺少资产租约")},
        {"lease misses the page", [&](const WorkspaceLoadRequest& r) {
             WorkspaceLoadResult result = pagesResult(r, {materialized});
             // The lease holds pattern 4 while the page shows pattern 3. Having a lease is thus
             // not enough: it must cover the page's own image, and the message names the hash that
             // is not covered.
             result.lease = doc::fileio::ImageAssetLease::acquireFromStore(*store, {storePattern(4)});
             return result;
         }, Kind::InvalidResult, QStringLiteral("loader 资产租约未覆盖页面资源：%1").arg(stored.hash)},
    };
    for (const Case& test : cases) {
        loader->answer = test.answer;
        controller->open(pdf());
        executor.runNext();
        ASSERT_FALSE(sink.messages.isEmpty()) << test.name;
        EXPECT_EQ(sink.messages.last().kind, test.kind) << test.name;
        EXPECT_EQ(sink.messages.last().message, test.message) << test.name;
        EXPECT_FALSE(workspace->isOpen()) << test.name;
        EXPECT_FALSE(sink.states.last()) << test.name;
    }

    // With the lease, a document whose only page was stored at load needs
    // no background materialisation.
    loader->answer = [&](const WorkspaceLoadRequest& r) {
        WorkspaceLoadResult result = pagesResult(r, {materialized});
        result.needsMaterialization = false;
        result.lease = doc::fileio::ImageAssetLease::acquireFromStore(*store, {stored});
        return result;
    };
    controller->open(pdf());
    executor.runNext();
    EXPECT_EQ(sink.messages.last().kind, Kind::Opened);
    EXPECT_TRUE(sink.plans.isEmpty());
    EXPECT_EQ(count(stored), 2); // the test's and the workspace's; the lease is gone
}

TEST_F(SessionControllerTest, AWorkspaceReplacedDuringTheLoadDropsItsResult)
{
    const WorkspaceOpenHandle handle = controller->open(pdf());
    // Puts another document in the workspace while the load is still queued; the result must not
    // overwrite it.
    ASSERT_TRUE(workspace->reset(document({coldPage(0)})));
    executor.runNext();
    EXPECT_EQ(sink.messages.last().kind, Kind::Cancelled);
    EXPECT_EQ(sink.messages.last().message, QStringLiteral("打开期间工作区已切换，已丢弃旧结果"));
    // The user sees a Cancelled message, yet the operation counts as Finished, because the load
    // ran to its end and nobody cancelled it.
    EXPECT_EQ(registry.state(handle.operation.operationId), OperationState::Finished);
}

TEST_F(SessionControllerTest, InvalidAndRefusedOpensStartNothing)
{
    WorkspaceOpenRequest tooFine = pdf();
    tooFine.renderDpi = 1201;
    WorkspaceOpenRequest negative = pdf();
    negative.renderDpi = -1;
    WorkspaceOpenRequest noPath = pdf();
    noPath.sourcePath = QStringLiteral("  ");
    // A dpi of 1201, a dpi of -1 and a path of blanks are each turned away with an invalid handle
    // and a Rejected message.
    for (const WorkspaceOpenRequest& request : {tooFine, negative, noPath}) {
        EXPECT_FALSE(controller->open(request).isValid());
        EXPECT_EQ(sink.messages.last().kind, Kind::Rejected);
    }
    // An image sequence is described by imagePaths alone and is valid without a sourcePath.
    WorkspaceOpenRequest sequence;
    sequence.kind = 1;
    sequence.imagePaths = {QStringLiteral("/scans/a.png")};
    EXPECT_TRUE(sequence.isValid());

    executor.refuse = true;
    // The rejections above are already in the list, so the count is taken here to show that the
    // refused submission adds exactly one message.
    const int before = static_cast<int>(sink.messages.size());
    EXPECT_FALSE(controller->open(pdf()).isValid());
    ASSERT_EQ(sink.messages.size(), before + 1);
    EXPECT_EQ(sink.messages.last().kind, Kind::SubmitFailed);
    EXPECT_FALSE(sink.states.last());
    // An operation left running after the refusal would make the registry report an open that no
    // task will ever end.
    EXPECT_FALSE(registry.hasRunning(doc::app::OperationKind::WorkspaceOpen));
}

} // namespace
