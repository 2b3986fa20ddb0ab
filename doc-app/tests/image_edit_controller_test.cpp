/*
 * Drives an image edit controller over a workspace with two open pages, an asset store and an
 * executor that queues what it is given. A test asks for a preview or an apply, then plays the
 * executor's part by handing a prepared result to the queued callback, so it decides when and in
 * which order work ends. What happened is read from the callback reports, the controller's preview
 * status, the workspace history, the operation registry and the store's reference counts.
 * Selection results take a shorter path: they are committed within the call itself, with no
 * executor in between.
 */
#include "doc-app/controllers/image_edit_controller.h"
#include "doc-app/tests/controller_test_support.h"

using namespace controller_test;
using doc::app::ImageEditController;
using doc::app::ImageEditOutcome;
using doc::app::ImageEditOutcomeKind;
using doc::app::ImageEditRequest;
using doc::app::ImagePreviewState;
using doc::app::OperationRegistry;
using doc::app::OperationState;
using doc::domain::ColorModeToolParameters;
using doc::domain::ToolInvocation;
using doc::domain::ToolScope;
using doc::domain::ToolType;

namespace {

// The flag and the scale are set independently, so a test can also build pairs the controller must
// refuse, such as no preview flag with scale 0.5.
ImageEditRequest colourRequest(bool preview, double scale = 1.0, const QString& name = QStringLiteral("灰度"))
{
    ToolInvocation invocation;
    invocation.type = ToolType::ColorMode;
    invocation.scope = ToolScope::SinglePage;
    invocation.parameters = ColorModeToolParameters{1};
    invocation.preview = preview;
    invocation.previewScale = scale;
    return {invocation, name};
}

// The selection is given in fractions of the page: (0.5, 0.5, 0.5, 0.5) on 40 x 30 pixels means
// the rectangle at (20, 15) of size 20 x 15. The preview flag and scale keep their defaults, which
// makes this a request for apply().
ImageEditRequest cropRequest(const QRectF& selection)
{
    ToolInvocation invocation;
    invocation.type = ToolType::Crop;
    invocation.selection = selection;
    return {invocation, QStringLiteral("裁剪")};
}

// Pages of 40 x 30 pixels; previews at scale 0.5 run on 20 x 15.
class ImageEditControllerTest : public WorkspaceFixture {
protected:
    OperationRegistry registry;
    ManualImageExecutor executor;
    std::unique_ptr<ImageEditController> controller;
    // In page order: ids.at(0) names the same page as snapshot().pages.at(0).
    QList<PageId> ids;
    Reports<ImageEditOutcome> a, b, c;

    void SetUp() override
    {
        ids = openPages(2);
        controller = std::make_unique<ImageEditController>(*workspace, registry, *store, executor);
    }
    void TearDown() override
    {
        // The controller works on the fixture's workspace and store, so it goes first. Edits still
        // queued follow with their callbacks, and then the base fixture may clean up.
        controller.reset();
        executor.edits.clear();
        WorkspaceFixture::TearDown();
    }

    // Returns the preview id, which is 0 for a refused request. The scale matches previewOutput(),
    // whose image is half the page in each direction.
    quint64 preview(Reports<ImageEditOutcome>& reports, int page = 0)
    {
        return controller->requestPreview(ids.at(page), colourRequest(true, 0.5), reports.callback());
    }
    ImageEditExecutionResult previewOutput(int seed = 50)
    {
        // The mapping starts from the 20 x 15 proxy the preview ran on, not from the 40 x 30 page;
        // a result that names the page as its source is refused.
        return succeeded(*store, asset_test::patternImage(20, 15, seed), GeometryMapping::identity(QSizeF(20, 15)));
    }
    ImageEditExecutionResult applyOutput(int seed = 60)
    {
        return succeeded(*store, asset_test::patternImage(40, 30, seed), GeometryMapping::identity(QSizeF(40, 30)));
    }
    void answer(ImageEditExecutionResult result)
    {
        // The edit leaves the queue before its callback runs, because that callback may submit the
        // next waiting preview to the same queue. Edits are answered in the order they were
        // submitted.
        ManualImageExecutor::Edit edit = executor.takeEdit();
        edit.callback(std::move(result));
    }
};

// One preview runs and at most one waits. The second request takes the waiting place and the third
// pushes it out, so the second ends without ever reaching the executor.
TEST_F(ImageEditControllerTest, RapidPreviewsRunOneAtATimeAndKeepOnlyTheNewest)
{
    const quint64 first = preview(a);
    const quint64 second = preview(b);
    const quint64 third = preview(c);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, first + 2);
    ASSERT_EQ(executor.edits.size(), 1U);
    EXPECT_TRUE(executor.edits.front().request.preview);
    EXPECT_EQ(executor.edits.front().request.operation.key, QStringLiteral("image-edit:preview:") + ids.at(0).toString());
    ASSERT_EQ(b.count(), 1);
    EXPECT_EQ(b.last().kind, ImageEditOutcomeKind::Cancelled);
    EXPECT_EQ(b.last().message, QStringLiteral("连续预览中间值已被更新值替代"));
    // No operation was begun for a preview that only waited. The first preview, which did run,
    // reports a valid one further down.
    EXPECT_FALSE(b.last().operation.isValid());
    EXPECT_EQ(controller->status().state, ImagePreviewState::Running);
    // The status already follows the newest request, although the executor is still busy with the
    // first.
    EXPECT_EQ(controller->status().previewId, third);
    EXPECT_TRUE(controller->status().waiting);

    // This one answer does two things: it ends the first preview as superseded, whatever its
    // pixels, and starts the waiting one. The queue therefore holds one edit again afterwards.
    answer(previewOutput(1));
    ASSERT_EQ(a.count(), 1);
    EXPECT_EQ(a.last().kind, ImageEditOutcomeKind::Cancelled);
    EXPECT_EQ(a.last().message, QStringLiteral("预览结果已被更新的参数替代"));
    EXPECT_TRUE(a.last().operation.isValid());
    EXPECT_FALSE(controller->status().waiting);
    ASSERT_EQ(executor.edits.size(), 1U);

    ImageEditExecutionResult ready = previewOutput(2);
    // Copied before the move, since the result is gone once it has been answered.
    const ImageAssetRef output = ready.output.asset;
    answer(std::move(ready));
    ASSERT_EQ(c.count(), 1);
    EXPECT_EQ(c.last().kind, ImageEditOutcomeKind::PreviewReady);
    EXPECT_EQ(c.last().result->asset, output);
    EXPECT_EQ(controller->status().state, ImagePreviewState::Ready);
    EXPECT_EQ(controller->status().result->asset, output);
    // The preview image lives while the status holds it, and no longer.
    EXPECT_EQ(count(output), 1);
    // A preview leaves the workspace untouched, however far it gets.
    EXPECT_EQ(workspace->changeCount(), 0U);
    // Cancelling also works on a finished preview: the status gives up its result, and with it the
    // last reference to the image, so the count falls from 1 to 0.
    EXPECT_TRUE(controller->cancelPreview());
    EXPECT_EQ(count(output), 0);
    EXPECT_EQ(controller->status().state, ImagePreviewState::Cancelled);
    // With nothing left to cancel the call returns false and keeps the earlier state and message.
    EXPECT_FALSE(controller->cancelPreview());
    EXPECT_EQ(controller->status().message, QStringLiteral("图像预览已取消"));
}

TEST_F(ImageEditControllerTest, CancellingStopsTheRunningAndTheWaitingPreview)
{
    preview(a);
    preview(b);
    // Copied because answer() later takes the edit, and the operation inside it, out of the queue.
    const doc::app::OperationContext running = executor.edits.front().request.operation;
    // Both callbacks are answered during this call. The executor is not waited for, so its edit
    // stays queued and is answered below.
    EXPECT_TRUE(controller->cancelPreview());
    ASSERT_EQ(a.count(), 1);
    EXPECT_EQ(a.last().kind, ImageEditOutcomeKind::Cancelled);
    EXPECT_EQ(a.last().operation, running);
    ASSERT_EQ(b.count(), 1);
    EXPECT_FALSE(b.last().operation.isValid());
    EXPECT_EQ(b.last().message, QStringLiteral("图像预览已取消"));
    EXPECT_EQ(registry.state(running.operationId), OperationState::Cancelled);
    // The late result belongs to a cancelled operation. It must neither report a second time nor
    // bring the status back from Cancelled.
    answer(previewOutput());
    EXPECT_EQ(a.count(), 1);
    EXPECT_EQ(controller->status().state, ImagePreviewState::Cancelled);
}

TEST_F(ImageEditControllerTest, AWaitingPreviewOfAnEditedPageNeverRuns)
{
    preview(a);
    preview(b);
    // Replacing the image makes both requests out of date, the running one and the waiting one.
    // The waiting request is looked at again when its turn comes, so it is cancelled then instead
    // of being submitted.
    ASSERT_TRUE(workspace->applyCommand(
        command(QStringLiteral("图像"), doc::app::ImageReplacement{ids.at(0), storePattern(9), 0})));
    answer(previewOutput());
    ASSERT_EQ(b.count(), 1);
    EXPECT_EQ(b.last().kind, ImageEditOutcomeKind::Cancelled);
    EXPECT_EQ(b.last().message, QStringLiteral("预览请求绑定的页面已经失效"));
    EXPECT_TRUE(executor.edits.empty());
    EXPECT_EQ(controller->status().state, ImagePreviewState::Cancelled);
}

// A result marked as succeeded can still be refused. Each case ends the preview as Failed and
// leaves no result in the status, so nothing doubtful can be displayed.
TEST_F(ImageEditControllerTest, PreviewResultsAreCheckedBeforeTheyAreShown)
{
    ImageEditExecutionResult wideLease = previewOutput(3);
    // A second stored asset makes the lease cover two images while the result names one as its
    // output.
    const ImageAssetRef extra = storePattern(4);
    wideLease.outputLease = doc::fileio::ImageAssetLease::acquireFromStore(*store, {wideLease.output.asset, extra});
    store->release(wideLease.output.asset); // the executor's own reference, now in the wider lease
    ImageEditExecutionResult wrongSource
        = succeeded(*store, asset_test::patternImage(20, 15, 5), GeometryMapping::identity(QSizeF(20, 15)));
    // The image has the expected 20 x 15 pixels, but the mapping describes a 40 x 30 page scaled
    // by 0.5. A colour change on the proxy has to map 20 x 15 onto itself.
    wrongSource.output.mapping = GeometryMapping::fromTransform(QSizeF(40, 30), QSizeF(20, 15),
                                                                QTransform::fromScale(0.5, 0.5), {});
    struct Case {
        const char* name;
        ImageEditExecutionResult result;
        QString message;
    };
    Case cases[] = {
        {"lease covers more", std::move(wideLease),
         QStringLiteral("图像执行器成功结果的资产租约必须且只能覆盖输出资产")},
        {"mapping not from the proxy", std::move(wrongSource), QStringLiteral("执行结果的 GeometryKind 与强类型工具协议不一致")},
        {"executor failed", failedResult(QStringLiteral("算法失败")), QStringLiteral("算法失败")},
        {"executor failed silently", failedResult(QString()), QStringLiteral("图像预览执行失败")},
    };
    // The cases are not const because each result is moved into its answer. An executor's own
    // error text is passed on; an empty one is replaced by a general message, as the last case
    // shows.
    for (Case& test : cases) {
        Reports<ImageEditOutcome> reports;
        preview(reports);
        answer(std::move(test.result));
        ASSERT_EQ(reports.count(), 1) << test.name;
        EXPECT_EQ(reports.last().kind, ImageEditOutcomeKind::Failed) << test.name;
        EXPECT_EQ(reports.last().message, test.message) << test.name;
        EXPECT_EQ(controller->status().state, ImagePreviewState::Failed) << test.name;
        EXPECT_FALSE(controller->status().result.has_value()) << test.name;
    }
}

// Refusals are decided inside the call: the callback has been answered by the time it returns, and
// nothing is queued at the executor.
TEST_F(ImageEditControllerTest, RefusedRequestsAreReportedAtOnce)
{
    ImageEditRequest batchOnly = colourRequest(false);
    // Changing the type is enough: the scope stays SinglePage, which this tool does not support.
    batchOnly.invocation.type = ToolType::BatchUnifiedSize;
    // The page is part of the workspace, so the lookup succeeds and the request fails one check
    // later, for lack of a usable image.
    PageRecord cold = coldPage(4);
    ASSERT_TRUE(workspace->appendCapturePages({cold}));
    struct Case {
        const char* name;
        // Chooses the entry point: true for requestPreview(), false for apply(). The two report a
        // refusal differently to their caller.
        bool previewCall;
        PageId page;
        ImageEditRequest request;
        QString message;
    };
    const Case cases[] = {
        {"preview without the flag", true, ids.at(0), colourRequest(false),
         QStringLiteral("预览请求必须使用 previewRequested=true")},
        {"apply with the flag", false, ids.at(0), colourRequest(true, 0.5),
         QStringLiteral("正式应用必须使用 previewRequested=false 且 previewScale=1.0")},
        {"apply at half scale", false, ids.at(0), colourRequest(false, 0.5), QStringLiteral("预览缩放比例无效")},
        {"batch tool", false, ids.at(0), batchOnly, QStringLiteral("工具不支持当前单页或批量范围")},
        {"unknown page", true, PageId::create(), colourRequest(true, 0.5), QStringLiteral("图像编辑目标页不存在")},
        {"cold page", false, cold.id, colourRequest(false), QStringLiteral("目标页没有可用的图像输入或 revision")},
    };
    for (const Case& test : cases) {
        Reports<ImageEditOutcome> reports;
        if (test.previewCall) {
            // A refused preview returns id 0 and is also written to the status, while a refused
            // apply returns an invalid job.
            EXPECT_EQ(controller->requestPreview(test.page, test.request, reports.callback()), 0U) << test.name;
            EXPECT_EQ(controller->status().state, ImagePreviewState::Failed) << test.name;
            EXPECT_EQ(controller->status().previewId, 0U) << test.name;
            EXPECT_EQ(controller->status().message, test.message) << test.name;
        } else {
            EXPECT_FALSE(controller->apply(test.page, test.request, reports.callback()).isValid()) << test.name;
        }
        ASSERT_EQ(reports.count(), 1) << test.name;
        EXPECT_EQ(reports.last().kind, ImageEditOutcomeKind::Failed) << test.name;
        EXPECT_EQ(reports.last().requestId, 0U) << test.name;
        // The report repeats the page id it was asked about, even when the workspace has no such
        // page.
        EXPECT_EQ(reports.last().pageId, test.page) << test.name;
        EXPECT_EQ(reports.last().workspaceId, workspace->snapshot().workspaceId) << test.name;
        EXPECT_EQ(reports.last().message, test.message) << test.name;
    }
    EXPECT_TRUE(executor.edits.empty());

    // A refusal while a preview runs takes the status; the running preview
    // still reports to its own callback but no longer changes the status.
    preview(a);
    // Without the preview flag this request is refused and gets id 0. It does not stop the preview
    // already running, whose result arrives on the next line.
    controller->requestPreview(ids.at(0), colourRequest(false), b.callback());
    answer(previewOutput());
    EXPECT_EQ(a.last().kind, ImageEditOutcomeKind::PreviewReady);
    EXPECT_EQ(controller->status().state, ImagePreviewState::Failed);
    EXPECT_EQ(controller->status().previewId, 0U);
}

// Applies compete per page: a newer one for the same page replaces the older, while the one for
// the other page is left alone. Each that survives becomes one undo step.
TEST_F(ImageEditControllerTest, AppliesCommitOneStepPerPageWhileThePageHolds)
{
    const doc::app::ImageEditJob first = controller->apply(ids.at(0), colourRequest(false, 1.0, QString()), a.callback());
    const doc::app::ImageEditJob second = controller->apply(ids.at(0), colourRequest(false), b.callback());
    const doc::app::ImageEditJob other = controller->apply(ids.at(1), colourRequest(false), c.callback());
    ASSERT_TRUE(first.isValid() && second.isValid() && other.isValid());
    EXPECT_EQ(second.requestId, first.requestId + 1);
    // The replaced apply is reported at once, before the executor has answered anything.
    ASSERT_EQ(a.count(), 1);
    EXPECT_EQ(a.last().kind, ImageEditOutcomeKind::Cancelled);
    EXPECT_EQ(a.last().message, QStringLiteral("图像应用任务已被更新请求替代"));

    answer(applyOutput(70)); // the superseded run: dropped
    EXPECT_EQ(a.count(), 1);
    EXPECT_EQ(workspace->changeCount(), 0U);
    ImageEditExecutionResult result = applyOutput(71);
    const ImageAssetRef output = result.output.asset;
    answer(std::move(result));
    ASSERT_EQ(b.count(), 1);
    EXPECT_EQ(b.last().kind, ImageEditOutcomeKind::Applied);
    // The page is only 40 pixels wide, so the thumbnail is an enlargement here.
    EXPECT_EQ(b.last().thumbnail.width(), 200);
    EXPECT_EQ(workspace->snapshot().pages.at(0).imageAsset, output);
    EXPECT_EQ(count(output), 1); // the workspace's own reference only
    answer(applyOutput(72));
    EXPECT_EQ(c.last().kind, ImageEditOutcomeKind::Applied);
    // Two steps, one for each page; the superseded run left none.
    EXPECT_EQ(workspace->history().size(), 2);
    EXPECT_EQ(workspace->undoDescription(), QStringLiteral("灰度"));
    EXPECT_EQ(registry.state(second.operation.operationId), OperationState::Finished);
}

TEST_F(ImageEditControllerTest, AppliesOfAChangedPageOrWithoutChangeCommitNothing)
{
    controller->apply(ids.at(0), colourRequest(false), a.callback());
    ASSERT_TRUE(workspace->applyCommand(
        command(QStringLiteral("图像"), doc::app::ImageReplacement{ids.at(0), storePattern(8), 0})));
    ImageEditExecutionResult stale = applyOutput(80);
    // Kept so that the count can be checked after the result has been moved away.
    const ImageAssetRef staleOutput = stale.output.asset;
    answer(std::move(stale));
    EXPECT_EQ(a.last().kind, ImageEditOutcomeKind::Cancelled);
    EXPECT_EQ(a.last().message, QStringLiteral("图像结果对应的文档、页面或 revision 已失效"));
    // The refused output is not left behind in the store: its reference goes with the dropped
    // result.
    EXPECT_EQ(count(staleOutput), 0);
    // The one step is the image replacement made above, not the apply.
    EXPECT_EQ(workspace->history().size(), 1);

    // The tool gave back the very image it read.
    controller->apply(ids.at(1), colourRequest(false, 1.0, QStringLiteral("  ")), b.callback());
    ImageEditExecutionResult same;
    same.status = ImageEditExecutionStatus::Succeeded;
    const ImageAssetRef input = workspace->snapshot().pages.at(1).imageAsset;
    // The lease takes over an existing reference, so one is added for it first. Otherwise giving
    // back the lease would use up the reference the page depends on.
    store->retain(input);
    same.output = {input, GeometryMapping::identity(QSizeF(40, 30))};
    same.outputLease = doc::fileio::ImageAssetLease::adoptFromStore(*store, input);
    same.note = QStringLiteral("已保留完整原图");
    answer(std::move(same));
    // Output and input are the same asset, so there is nothing to undo and the history stays at
    // one step. The executor's note becomes the message, and the blank name is replaced by a
    // default.
    EXPECT_EQ(b.last().kind, ImageEditOutcomeKind::Unchanged);
    EXPECT_EQ(b.last().message, QStringLiteral("已保留完整原图"));
    EXPECT_EQ(b.last().historyName, QStringLiteral("图像编辑"));
    EXPECT_EQ(workspace->history().size(), 1);
}

TEST_F(ImageEditControllerTest, CropsCarryTheAnnotationsInTheSameStep)
{
    AnnotationLayer layer;
    layer.canvasSize = QSizeF(40, 30);
    // Moved by (-20, -15), the first rectangle starts at (22 - 20, 16 - 15) = (2, 1) and stays.
    // The second ends at (8, 8), wholly outside the crop, and is dropped.
    layer.objects = {rectangle({22, 16}, {30, 24}), rectangle({2, 2}, {8, 8})};
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("标注"), doc::app::AnnotationReplacement{ids.at(0), layer})));
    controller->apply(ids.at(0), cropRequest(QRectF(0.5, 0.5, 0.5, 0.5)), a.callback());
    const QRectF crop(20, 15, 20, 15);
    answer(succeeded(*store, asset_test::patternImage(20, 15, 90),
                     GeometryMapping::fromTransform(QSizeF(40, 30), QSizeF(20, 15),
                                                    QTransform::fromTranslate(-20, -15), crop)));
    ASSERT_EQ(a.last().kind, ImageEditOutcomeKind::Applied) << a.last().message.toStdString();
    const PageRecord& page = workspace->snapshot().pages.at(0);
    EXPECT_EQ(page.pixelSize, QSize(20, 15));
    EXPECT_EQ(page.annotations.canvasSize, QSizeF(20, 15));
    ASSERT_EQ(page.annotations.objects.size(), 1);
    EXPECT_EQ(page.annotations.objects.at(0).startPoint, QPointF(2, 1));
    // One step for the annotations and one for the crop. Image and annotations must share that
    // second step, or a single undo would leave the layer in the wrong coordinates.
    EXPECT_EQ(workspace->history().size(), 2);
    ASSERT_TRUE(workspace->undo());
    EXPECT_EQ(workspace->snapshot().pages.at(0).annotations, layer);
}

// The executor may outlive the controller and still hold its callbacks. Calling them then must do
// no harm and tell nobody.
TEST_F(ImageEditControllerTest, ResultsAfterDestructionAreDropped)
{
    preview(a);
    controller->apply(ids.at(1), colourRequest(false), b.callback());
    // Taken from the queue now, because the answers below empty it.
    const doc::app::OperationContext previewOperation = executor.edits.at(0).request.operation;
    // Destruction cancels the running operations in the registry but does not call the request
    // callbacks; both counts are still 0 at the end.
    controller.reset();
    EXPECT_EQ(registry.state(previewOperation.operationId), OperationState::Cancelled);
    answer(previewOutput());
    answer(applyOutput());
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(b.count(), 0);
    EXPECT_EQ(workspace->changeCount(), 0U);
    EXPECT_EQ(registry.state(previewOperation.operationId), OperationState::Cancelled);
}

TEST_F(ImageEditControllerTest, AThrowingExecutorEndsTheRequestAsFailed)
{
    // submit() now throws while apply() is still on the stack. The exception must not reach the
    // caller: the job comes back valid, and its failure has already been reported.
    executor.throwOnSubmit = true;
    const doc::app::ImageEditJob job = controller->apply(ids.at(0), colourRequest(false), a.callback());
    EXPECT_TRUE(job.isValid());
    ASSERT_EQ(a.count(), 1);
    EXPECT_EQ(a.last().kind, ImageEditOutcomeKind::Failed);
    EXPECT_EQ(a.last().message, QStringLiteral("执行器不可用"));
    // The operation is closed as Finished, so a failed submit does not leave it running in the
    // registry.
    EXPECT_EQ(registry.state(job.operation.operationId), OperationState::Finished);
}

TEST_F(ImageEditControllerTest, SelectionResultsCommitSynchronously)
{
    // A copy, not a reference: the commits below change the snapshot, and the original asset is
    // still needed for comparison.
    const PageRecord page = workspace->snapshot().pages.at(0);
    const quint64 revision = page.imageRevision;
    const QImage edited = asset_test::patternImage(40, 30, 77);
    struct Case {
        const char* name;
        quint64 revision;
        QImage image;
        QString name2;
        QString error;
    };
    // Each case spoils one argument and keeps the others valid, so the message shows which check
    // refused it.
    const Case refusals[] = {
        {"narrower", revision, asset_test::patternImage(39, 30, 1), QStringLiteral("框选"),
         QStringLiteral("框选结果为空或改变了页面像素尺寸")},
        {"revision 0", 0, edited, QStringLiteral("框选"), QStringLiteral("框选结果绑定的页面或像素 revision 已失效")},
        {"blank name", revision, edited, QStringLiteral("  "), QStringLiteral("框选结果缺少历史名称")},
    };
    for (const Case& test : refusals) {
        const doc::app::SelectionCommitResult result
            = controller->commitSelectionResult(ids.at(0), test.revision, test.image, test.name2);
        EXPECT_FALSE(result.accepted) << test.name;
        EXPECT_EQ(result.error, test.error) << test.name;
    }
    // Reading back the page's own pixels gives an accepted commit that changes nothing, which is
    // not an error.
    const doc::app::SelectionCommitResult same = controller->commitSelectionResult(
        ids.at(0), revision, store->read(page.imageAsset), QStringLiteral("框选"));
    EXPECT_TRUE(same.accepted);
    EXPECT_FALSE(same.changed);
    EXPECT_EQ(count(page.imageAsset), 2);

    // The name is given with spaces around it and appears trimmed in the history.
    const doc::app::SelectionCommitResult changed
        = controller->commitSelectionResult(ids.at(0), revision, edited, QStringLiteral(" 框选清除 "));
    ASSERT_TRUE(changed.accepted && changed.changed) << changed.error.toStdString();
    EXPECT_EQ(changed.thumbnail.width(), 200);
    EXPECT_EQ(workspace->undoDescription(), QStringLiteral("框选清除"));
    EXPECT_EQ(workspace->snapshot().pages.at(0).imageAsset, changed.asset);
    EXPECT_EQ(count(changed.asset), 1);

    WorkspaceSnapshot readOnly = workspace->snapshot();
    readOnly.generation += 1;
    readOnly.editable = false;
    ASSERT_TRUE(workspace->reset(readOnly));
    const doc::app::SelectionCommitResult refused = controller->commitSelectionResult(
        ids.at(0), workspace->snapshot().pages.at(0).imageRevision, edited, QStringLiteral("框选"));
    EXPECT_EQ(refused.error, QStringLiteral("当前工作区不能修改页面图像"));
}

} // namespace
