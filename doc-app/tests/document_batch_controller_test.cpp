/*
 * Drives a document batch controller against a real workspace and asset store, with an executor
 * that holds page requests until the test answers them by hand. A batch runs from start(), through
 * one request per target page, to a single report and, on success, a single workspace change.
 * Holding the answers lets a test put an edit, a cancel or a second batch between two page
 * results. The fixture's controller refers to the workspace, registry, executor, gateway and
 * store, so it is torn down before them.
 */
#include "doc-app/controllers/document_batch_controller.h"
#include "doc-app/tests/controller_test_support.h"

using namespace controller_test;
using doc::app::DocumentBatchController;
using doc::app::DocumentBatchJob;
using doc::app::DocumentBatchOutcome;
using doc::app::DocumentBatchRequest;
using doc::app::DocumentBatchStatus;
using doc::app::EditWorkspaceBatchCommandGateway;
using doc::app::OperationRegistry;
using doc::app::OperationState;
using doc::domain::ColorModeToolParameters;
using doc::domain::ToolScope;
using doc::domain::ToolType;

namespace {

// An empty page list stands for the whole document: started on the three-page fixture it yields
// three targets. The label comes back as the undo description of the committed step.
DocumentBatchRequest greyBatch(QList<PageId> pages = {}, const QString& label = QStringLiteral("批量灰度"))
{
    DocumentBatchRequest request;
    request.tool.type = ToolType::ColorMode;
    request.tool.scope = ToolScope::DocumentBatch;
    request.tool.parameters = ColorModeToolParameters{1};
    request.pages = std::move(pages);
    request.label = label;
    return request;
}

class DocumentBatchControllerTest : public WorkspaceFixture {
protected:
    OperationRegistry registry;
    ManualImageExecutor executor;
    EditWorkspaceBatchCommandGateway gateway;
    std::unique_ptr<DocumentBatchController> controller;
    QList<PageId> ids;
    Reports<DocumentBatchOutcome> reports;

    void SetUp() override
    {
        ids = openPages(3);
        controller = std::make_unique<DocumentBatchController>(*workspace, registry, executor, gateway, *store);
    }
    void TearDown() override
    {
        // The controller goes first, because it holds references to the workspace and store. The
        // unanswered requests follow, because their callbacks pin input assets and must let go
        // before the base fixture tears down.
        controller.reset();
        executor.pages.clear();
        WorkspaceFixture::TearDown();
    }

    // Tests pass different seeds so that the stored outputs of different pages can be told apart.
    DocumentBatchPageExecutionResult grey(int seed)
    {
        return pageSucceeded(*store, asset_test::patternImage(40, 30, seed), GeometryMapping::identity(QSizeF(40, 30)));
    }
    // Answers come in submission order. The page is taken off the executor before its callback
    // runs, so whatever the callback does meets a queue that no longer holds it.
    void answerNext(DocumentBatchPageExecutionResult result)
    {
        ManualImageExecutor::Page page = executor.takePage();
        page.callback(std::move(result));
    }
};

TEST_F(DocumentBatchControllerTest, AllPagesCommitAsOneHistoryStep)
{
    const DocumentBatchJob job = controller->start(greyBatch(), reports.callback());
    ASSERT_TRUE(job.isValid());
    ASSERT_EQ(job.targets.size(), 3);
    ASSERT_EQ(executor.pages.size(), 3U);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(executor.pages.at(i).request.pageId, ids.at(i));
        EXPECT_EQ(executor.pages.at(i).request.operation.key, QStringLiteral("document-batch:image"));
    }
    QList<ImageAssetRef> outputs;
    for (int i = 0; i < 3; ++i) {
        DocumentBatchPageExecutionResult result = grey(40 + i);
        outputs.append(result.output.asset);
        answerNext(std::move(result));
        // The first two answers leave the change count at 0; the third completes the set and moves
        // it to 1. Pages are never committed one by one.
        EXPECT_EQ(workspace->changeCount(), i < 2 ? 0U : 1U);
    }
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports.last().status, DocumentBatchStatus::Succeeded);
    EXPECT_EQ(workspace->history().size(), 1);
    EXPECT_EQ(workspace->undoDescription(), QStringLiteral("批量灰度"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(workspace->snapshot().pages.at(i).imageAsset.hash, outputs.at(i).hash);
        // One holder per output is left after the commit, so the batch has dropped its own hold on
        // the results.
        EXPECT_EQ(count(outputs.at(i)), 1);
    }
    EXPECT_EQ(registry.state(job.operation.operationId), OperationState::Finished);
}

TEST_F(DocumentBatchControllerTest, RefusedStartsReportOnceAndChangeNothing)
{
    PageRecord cold = coldPage(9);
    ASSERT_TRUE(workspace->appendCapturePages({cold}));
    DocumentBatchRequest singlePage = greyBatch();
    // The scope is the one field that differs from a valid request, so it alone must cause the
    // refusal.
    singlePage.tool.scope = ToolScope::SinglePage;
    struct Case {
        const char* name;
        DocumentBatchRequest request;
        QString message;
    };
    // A repeated page and a wrong scope share one message, while an unknown page and a page
    // without a usable image share another. The cold page is paired with a good one to show that a
    // single bad target refuses the whole batch.
    const Case cases[] = {
        {"same page twice", greyBatch({ids.at(0), ids.at(0)}), QStringLiteral("文档批处理 ToolInvocation 或页面集合无效")},
        {"unknown page", greyBatch({PageId::create()}), QStringLiteral("批处理目标页重复、缺失或没有有效图像输入")},
        {"cold page", greyBatch({ids.at(0), cold.id}), QStringLiteral("批处理目标页重复、缺失或没有有效图像输入")},
        {"single-page scope", singlePage, QStringLiteral("文档批处理 ToolInvocation 或页面集合无效")},
    };
    for (const Case& test : cases) {
        Reports<DocumentBatchOutcome> refused;
        // A refusal is reported twice over: the returned job is invalid, and the callback has
        // already run, exactly once, with job id 0.
        EXPECT_FALSE(controller->start(test.request, refused.callback()).isValid()) << test.name;
        ASSERT_EQ(refused.count(), 1) << test.name;
        EXPECT_EQ(refused.last().status, DocumentBatchStatus::Failed) << test.name;
        EXPECT_EQ(refused.last().jobId, 0U) << test.name;
        EXPECT_EQ(refused.last().workspaceId, workspace->snapshot().workspaceId) << test.name;
        EXPECT_EQ(refused.last().message, test.message) << test.name;
    }
    // No page reached the executor and no operation stays running, so a refused start needs no
    // clean-up.
    EXPECT_TRUE(executor.pages.empty());
    EXPECT_FALSE(registry.hasRunning(doc::app::OperationKind::DocumentBatch));

    // With no pages in the document, the empty list that means "all pages" resolves to nothing,
    // which has a message of its own.
    ASSERT_TRUE(workspace->close());
    ASSERT_TRUE(workspace->reset(document({})));
    EXPECT_FALSE(controller->start(greyBatch(), reports.callback()).isValid());
    EXPECT_EQ(reports.last().message, QStringLiteral("文档批处理没有目标页"));
}

TEST_F(DocumentBatchControllerTest, ANewerBatchSupersedesTheRunningOne)
{
    Reports<DocumentBatchOutcome> second;
    controller->start(greyBatch(), reports.callback());
    // Starting again cancels the first batch inside this call, so its report is there before any
    // page is answered. The executor now holds four requests, three old ones followed by the new
    // one.
    const DocumentBatchJob newer = controller->start(greyBatch({ids.at(1)}), second.callback());
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports.last().status, DocumentBatchStatus::Cancelled);
    EXPECT_EQ(reports.last().message, QStringLiteral("文档批处理已被更新任务替代"));
    for (int i = 0; i < 3; ++i) {
        answerNext(grey(i)); // the first batch's pages: dropped
    }
    // The three late answers neither count towards the new batch nor produce a second report for
    // the old one.
    EXPECT_EQ(second.count(), 0);
    answerNext(grey(20));
    ASSERT_EQ(second.count(), 1);
    EXPECT_EQ(second.last().status, DocumentBatchStatus::Succeeded);
    EXPECT_EQ(second.last().jobId, newer.jobId);
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(workspace->history().size(), 1);
}

TEST_F(DocumentBatchControllerTest, OneBadPageAppliesNothing)
{
    controller->start(greyBatch(), reports.callback());
    answerNext(grey(1));
    DocumentBatchPageExecutionResult failed;
    failed.error = QStringLiteral("第二页失败");
    answerNext(std::move(failed));
    answerNext(grey(3));
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports.last().status, DocumentBatchStatus::Failed);
    EXPECT_EQ(reports.last().message, QStringLiteral("第二页失败"));
    // Pages one and three succeeded, yet neither is applied.
    EXPECT_EQ(workspace->changeCount(), 0U);

    // A page the user edits while its result is still out.
    controller->start(greyBatch(), reports.callback());
    // The edit hits the second page. The answer for page one is still good, and the answer for
    // page two is then found to be stale.
    ASSERT_TRUE(workspace->applyCommand(
        command(QStringLiteral("图像"), doc::app::ImageReplacement{ids.at(1), storePattern(30), 0})));
    answerNext(grey(4));
    answerNext(grey(5));
    EXPECT_EQ(reports.last().status, DocumentBatchStatus::Cancelled);
    EXPECT_EQ(reports.last().message, QStringLiteral("批处理结果对应的文档、页面或 revision 已失效"));
    // The third page's request was never answered. Left in the queue, it would take the next
    // batch's first answer.
    executor.pages.clear();

    // A page edited after it already reported: found at the commit.
    controller->start(greyBatch(), reports.callback());
    answerNext(grey(6));
    ASSERT_TRUE(workspace->applyCommand(
        command(QStringLiteral("图像"), doc::app::ImageReplacement{ids.at(0), storePattern(31), 0})));
    answerNext(grey(7));
    answerNext(grey(8));
    EXPECT_EQ(reports.last().status, DocumentBatchStatus::Cancelled);
    EXPECT_EQ(reports.last().message, QStringLiteral("批处理提交前文档、页面或 revision 已变化"));
    // The two history steps are the manual edits; none of the three batches added one.
    EXPECT_EQ(workspace->history().size(), 2);
}

TEST_F(DocumentBatchControllerTest, CancelReportsOnceAndOnlyForTheRunningJob)
{
    const DocumentBatchJob job = controller->start(greyBatch(), reports.callback());
    EXPECT_FALSE(controller->cancel(job.jobId + 1));
    // Zero is the id carried by refused starts, so it must never match a running job.
    EXPECT_FALSE(controller->cancel(0));
    EXPECT_TRUE(controller->cancel(job.jobId));
    EXPECT_FALSE(controller->cancel(job.jobId));
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports.last().status, DocumentBatchStatus::Cancelled);
    EXPECT_EQ(reports.last().message, QStringLiteral("文档批处理已取消"));
    EXPECT_EQ(registry.state(job.operation.operationId), OperationState::Cancelled);
    // The executor still holds the cancelled job's requests, and an answer that arrives late must
    // not report again.
    answerNext(grey(1));
    EXPECT_EQ(reports.count(), 1);
}

TEST_F(DocumentBatchControllerTest, AStoppedExecutorEndsTheBatchDuringStart)
{
    // The executor now answers inside start(), so the batch fails before start() has returned. The
    // caller still gets a valid job, and the callback runs once although the batch has three
    // pages.
    executor.answerPagesAtOnce = [](const DocumentBatchPageExecutionRequest&) {
        DocumentBatchPageExecutionResult result;
        result.error = QStringLiteral("图像执行网关已经停止");
        return result;
    };
    const DocumentBatchJob job = controller->start(greyBatch(), reports.callback());
    EXPECT_TRUE(job.isValid());
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports.last().status, DocumentBatchStatus::Failed);
    EXPECT_EQ(reports.last().message, QStringLiteral("图像执行网关已经停止"));
}

TEST_F(DocumentBatchControllerTest, InputsStayPinnedUntilEveryPageReported)
{
    const ImageAssetRef input = workspace->snapshot().pages.at(0).imageAsset;
    controller->start(greyBatch(), reports.callback());
    EXPECT_EQ(count(input), 3); // test, workspace, batch lease
    controller.reset();
    // Destroying the controller in the middle of a batch does not call the report callback.
    EXPECT_EQ(reports.count(), 0);
    // The executor's callbacks still pin the inputs until they are dropped.
    EXPECT_EQ(count(input), 3);
    executor.pages.clear();
    EXPECT_EQ(count(input), 2);
}

} // namespace
