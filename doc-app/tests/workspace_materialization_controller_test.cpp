/*
 * Checks the controller that turns cold pages of an open document into stored ones, with a
 * hand-driven executor in place of real rendering. A request passes from the controller into the
 * fake's queue and waits there until the test answers it with a made-up result, which the
 * controller then commits or throws away. The outcome is read from the reports, the page state in
 * the workspace and the operation registry. Because no job runs by itself, a test can cancel or
 * edit between request and answer.
 */
#include "doc-app/controllers/workspace_materialization_controller.h"
#include "doc-app/executors/workspace_materialization_executor.h"
#include "doc-app/tests/controller_test_support.h"

using namespace controller_test;
using doc::app::OperationRegistry;
using doc::app::OperationState;
using doc::app::WorkspaceMaterializationController;
using doc::app::WorkspaceMaterializationExecutionResult;
using doc::app::WorkspaceMaterializationOutcome;
using doc::app::WorkspaceMaterializationTask;

namespace {

class ManualMaterializer : public doc::app::IWorkspaceMaterializationExecutor {
public:
    struct Pending {
        WorkspaceMaterializationTask task;
        std::function<void(WorkspaceMaterializationExecutionResult)> callback;
    };
    std::deque<Pending> pending;
    bool refuse = false;

    bool submit(const WorkspaceMaterializationTask& task,
                std::function<void(WorkspaceMaterializationExecutionResult)> callback) override
    {
        // Returning false leaves the queue untouched and the callback uncalled, which is the
        // refusal the controller has to handle.
        if (refuse || !task.isValid()) {
            return false;
        }
        pending.push_back({task, std::move(callback)});
        return true;
    }
};

// A document of one stored page and two cold pages of a PDF.
class MaterializationControllerTest : public WorkspaceFixture {
protected:
    OperationRegistry registry;
    ManualMaterializer executor;
    std::unique_ptr<WorkspaceMaterializationController> controller;
    QList<PageId> ids;
    Reports<WorkspaceMaterializationOutcome> reports;

    void SetUp() override { openDocument(true, 2); }
    void TearDown() override
    {
        // The controller goes first, while the workspace it was built on still exists, then the
        // unanswered callbacks, and the base fixture last.
        controller.reset();
        executor.pending.clear();
        WorkspaceFixture::TearDown();
    }

    void openDocument(bool editable, int sourceKind)
    {
        PageRecord first = materializedPage(storePattern(1));
        PageRecord second = coldPage(1);
        PageRecord third = coldPage(2);
        ids = {first.id, second.id, third.id};
        WorkspaceSnapshot snapshot = document({first, second, third});
        snapshot.editable = editable;
        snapshot.sourceKind = sourceKind;
        // A test may open a second document, so the old controller is destroyed before the
        // workspace beneath it is replaced.
        controller.reset();
        workspace = std::make_unique<EditWorkspace>(store.get(), 20);
        ASSERT_TRUE(workspace->reset(snapshot));
        controller = std::make_unique<WorkspaceMaterializationController>(*workspace, registry, *store, executor);
    }

    // The tests see four states: 0 for a cold page, 1 while a job runs, 2 once stored and 3 after
    // a failure. Cancelling returns a page to 0, and it can then be requested again.
    int loadState(int index) const { return workspace->snapshot().pages.at(index).materializationState; }

    // Stores a real asset, so reference counts can be checked, and passes its lease along inside
    // the result. Another seed gives another picture, and so a separate asset to count.
    WorkspaceMaterializationExecutionResult rendered(const WorkspaceMaterializationTask& task, int seed = 10)
    {
        WorkspaceMaterializationExecutionResult result;
        result.context = task.context;
        result.status = 0;
        std::unique_ptr<doc::fileio::ImageAssetLease> lease;
        result.asset = storeOutput(*store, asset_test::patternImage(40, 30, seed), {}, &lease).asset;
        result.lease = std::move(lease);
        result.physicalSize = QSizeF(96, 72);
        result.colorMode = QStringLiteral("RGB");
        return result;
    }
    void answer(std::function<WorkspaceMaterializationExecutionResult(const WorkspaceMaterializationTask&)> make)
    {
        // The oldest task is taken off the queue before its callback runs, so a callback that
        // submits again does not disturb it.
        ManualMaterializer::Pending next = std::move(executor.pending.front());
        executor.pending.pop_front();
        next.callback(make(next.task));
    }
};

TEST_F(MaterializationControllerTest, APageIsStoredAndCommittedOnce)
{
    QString error;
    const auto job = controller->requestPage(ids.at(1), reports.callback(), &error);
    ASSERT_TRUE(job.isValid()) << error.toStdString();
    EXPECT_EQ(job.operation.key, QStringLiteral("page-materialization:") + ids.at(1).toString());
    EXPECT_EQ(loadState(1), 1);
    const WorkspaceMaterializationTask& task = executor.pending.front().task;
    EXPECT_EQ(task.mode, 0);
    EXPECT_EQ(task.pageIndex, 1);
    // This refusal and the next set the error text but send no report, which is why one report is
    // counted after three requests.
    EXPECT_FALSE(controller->requestPage(ids.at(1), reports.callback(), &error).isValid());
    EXPECT_EQ(error, QStringLiteral("目标页面已经在物化中"));
    EXPECT_FALSE(controller->requestPage(ids.at(0), reports.callback(), &error).isValid());
    EXPECT_EQ(error, QStringLiteral("目标页面已经完成物化"));

    ImageAssetRef committed;
    answer([&](const WorkspaceMaterializationTask& t) {
        WorkspaceMaterializationExecutionResult result = rendered(t);
        committed = result.asset;
        return result;
    });
    ASSERT_EQ(reports.count(), 1);
    EXPECT_TRUE(reports.last().succeeded);
    EXPECT_EQ(reports.last().assetHash, committed.hash);
    EXPECT_EQ(loadState(1), 2);
    EXPECT_EQ(workspace->snapshot().pages.at(1).imageAsset.hash, committed.hash);
    // The result's lease has been handed over by now, so the one remaining reference belongs to
    // the document.
    EXPECT_EQ(count(committed), 1);
    // Storing a page is not an edit, so it does not mark the document as changed.
    EXPECT_FALSE(workspace->hasUnsavedChanges());
    EXPECT_EQ(registry.state(job.operation.operationId), OperationState::Finished);
}

TEST_F(MaterializationControllerTest, CancelledStaleAndFailedJobsEndOnceAndResetThePage)
{
    controller->requestPage(ids.at(1), reports.callback());
    EXPECT_TRUE(controller->cancel(ids.at(1)));
    EXPECT_FALSE(controller->cancel(ids.at(1)));
    EXPECT_EQ(loadState(1), 0);
    // The executor may still answer a cancelled job. That late success must neither commit the
    // page nor add a second report.
    answer([&](const WorkspaceMaterializationTask& t) { return rendered(t); });
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports.last().status, 1);
    EXPECT_EQ(reports.last().message, QStringLiteral("页面物化已取消"));

    // The page's image changed while the job ran: the result is expired.
    controller->requestPage(ids.at(2), reports.callback());
    ASSERT_TRUE(workspace->applyCommand(
        command(QStringLiteral("替换"), doc::app::PageReplacement{ids.at(2), 0, {coldPage(2)}})));
    ImageAssetRef expired;
    answer([&](const WorkspaceMaterializationTask& t) {
        auto result = rendered(t, 11);
        expired = result.asset;
        return result;
    });
    EXPECT_EQ(reports.last().status, 1);
    EXPECT_EQ(reports.last().message, QStringLiteral("页面物化结果已经过期"));
    // The expired result gives up its lease, so the unused asset has no references left.
    EXPECT_EQ(count(expired), 0);

    controller->requestPage(ids.at(1), reports.callback());
    answer([&](const WorkspaceMaterializationTask& t) {
        auto result = rendered(t, 12);
        // 7 is outside the known statuses 0, 1 and 2, so the controller reports a failure (2) even
        // though asset and lease are present.
        result.status = 7;
        return result;
    });
    EXPECT_EQ(reports.last().status, 2);
    EXPECT_EQ(reports.last().message, QStringLiteral("页面物化执行器返回了无效终态"));
    EXPECT_EQ(loadState(1), 3);
    EXPECT_EQ(reports.count(), 3);
}

TEST_F(MaterializationControllerTest, ReadOnlyDocumentsGetBoundedPreviews)
{
    // A read-only document asks for mode 1, a preview with a bounded edge, where the editable one
    // uses mode 0. The bound depends on the source kind: 1600 for kind 2 and 2000 for kind 3.
    for (const auto& [kind, edge] : {std::pair{2, 1600}, std::pair{3, 2000}}) {
        openDocument(false, kind);
        ASSERT_TRUE(controller->requestPage(ids.at(1), reports.callback()).isValid());
        EXPECT_EQ(executor.pending.back().task.mode, 1);
        EXPECT_EQ(executor.pending.back().task.previewMaxEdge, edge);
        executor.pending.clear();
    }
}

TEST_F(MaterializationControllerTest, RefusalsAndWorkspaceCancels)
{
    QString error;
    EXPECT_EQ(controller->cancelWorkspace(WorkspaceId::create()), 0);
    controller->requestPage(ids.at(1), reports.callback());
    controller->requestPage(ids.at(2), reports.callback());
    // Both jobs are reported as soon as they are cancelled, without an answer from the executor.
    EXPECT_EQ(controller->cancelWorkspace(workspace->snapshot().workspaceId), 2);
    EXPECT_EQ(reports.count(), 2);

    executor.refuse = true;
    // Here the page itself was acceptable and the executor said no, so the refusal is also
    // reported as a failure and leaves the page in state 3.
    EXPECT_FALSE(controller->requestPage(ids.at(1), reports.callback(), &error).isValid());
    EXPECT_EQ(error, QStringLiteral("页面物化执行器拒绝任务"));
    EXPECT_EQ(reports.last().status, 2);
    EXPECT_EQ(loadState(1), 3);
    EXPECT_FALSE(controller->requestPage(PageId::create(), reports.callback(), &error).isValid());
    EXPECT_EQ(error, QStringLiteral("页面物化目标或来源无效"));

    // Destruction cancels without reporting.
    executor.refuse = false;
    const int reported = static_cast<int>(reports.count());
    const auto job = controller->requestPage(ids.at(2), reports.callback());
    // The running job ends as cancelled in the registry and its page goes back to 0, which can be
    // checked because the workspace outlives the controller.
    controller.reset();
    EXPECT_EQ(reports.count(), reported);
    EXPECT_EQ(registry.state(job.operation.operationId), OperationState::Cancelled);
    EXPECT_EQ(loadState(2), 0);
}

} // namespace
