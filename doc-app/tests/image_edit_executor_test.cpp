/*
 * Runs image tools on a stored 400 x 200 picture, first by calling runImageTool directly and then
 * through QtImageEditExecutor, which hands the same kind of result to a callback. A request has to
 * agree with itself in operation kind, preview flag and tool, or it fails before the image is
 * read. A successful result owns its output through a lease, and a failed one carries an error
 * text and no lease. The last test turns to the recognition executor, which runs its tasks
 * strictly in sequence and delivers through the event loop.
 */
#include "doc-app/executors/image_edit_executor.h"
#include "doc-app/executors/recognition_task_executor.h"
#include "doc-app/tests/output_test_support.h"
#include "doc-app/tests/workspace_driver.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <new>
#include <stdexcept>

using namespace workspace_driver;
using doc::domain::ToolInvocation;
using doc::domain::ToolType;

namespace {

class ImageEdit : public output_test::OutputFixture {
protected:
    OperationRegistry registry;
    PageId pageId = PageId::create();
    // Twice as wide as high, so a quarter turn shows in the size: 400 x 200 becomes 200 x 400.
    doc::domain::ImageAssetRef input = storeImage(asset_test::patternImage(400, 200, 5));

    // Derives the operation kind, the request's flag and the tool's flag from one argument, so the
    // request is consistent until a test spoils it.
    ImageEditExecutionRequest request(bool preview, ToolInvocation tool = rotateRight())
    {
        ImageEditExecutionRequest r;
        r.operation = registry.begin(preview ? OperationKind::ImagePreview : OperationKind::ImageApply,
                                     QStringLiteral("image-edit:x:") + pageId.toString(), workspace.workspaceId, 1,
                                     pageId, 9);
        r.requestId = 1;
        r.preview = preview;
        // The tool is passed by value, so the flag is set on this copy and not on the caller's.
        tool.preview = preview;
        r.tool = tool;
        r.input = input;
        return r;
    }

    // Runs in the calling thread and returns the result, so tests of the tool itself need no
    // waiting.
    ImageEditExecutionResult run(const ImageEditExecutionRequest& r)
    {
        return runImageTool(r, store, 1, r.preview ? 4 : 5);
    }
};

} // namespace

TEST_F(ImageEdit, RequestsAreCheckedBeforeAnyPixelIsRead)
{
    const QString identity = QStringLiteral("图像执行请求缺少完整任务身份或输入资产");
    struct Case {
        const char* name;
        std::function<void(ImageEditExecutionRequest&)> spoil;
        QString error;
    };
    // Each entry damages one property of an otherwise valid apply request. The first swaps in an
    // operation of the preview kind, which contradicts the request's own flag.
    const QList<Case> cases = {
        {"preview kind for an apply", [this](ImageEditExecutionRequest& r) { r.operation = request(true).operation; },
         identity},
        {"no request id", [](ImageEditExecutionRequest& r) { r.requestId = 0; }, identity},
        {"no revision", [](ImageEditExecutionRequest& r) { r.operation.pageRevision = 0; }, identity},
        {"blank hash", [](ImageEditExecutionRequest& r) { r.input.hash = QStringLiteral(" "); }, identity},
        {"tool says preview", [](ImageEditExecutionRequest& r) { r.tool.preview = true; },
         QStringLiteral("图像执行范围或预览标记与任务类型不一致")},
        {"batch scope", [](ImageEditExecutionRequest& r) { r.tool.scope = doc::domain::ToolScope::DocumentBatch; },
         QStringLiteral("图像执行范围或预览标记与任务类型不一致")},
        {"ocr", [](ImageEditExecutionRequest& r) { r.tool.type = ToolType::Ocr; },
         QStringLiteral("工具没有注册到图像编辑控制器")},
        // The store itself refuses a reference whose size is not the file's.
        {"one pixel off", [](ImageEditExecutionRequest& r) { r.input.size = QSize(400, 201); },
         QStringLiteral("图像资产尺寸与引用元数据不一致")},
    };
    for (const Case& c : cases) {
        ImageEditExecutionRequest r = request(false);
        c.spoil(r);
        const ImageEditExecutionResult result = run(r);
        EXPECT_EQ(result.status, ImageEditExecutionStatus::Failed) << c.name;
        EXPECT_EQ(result.error, c.error) << c.name;
        // A failure must not hold on to an asset.
        EXPECT_FALSE(result.outputLease) << c.name;
    }
    ImageEditExecutionRequest noStore = request(false);
    // Without a store the run answers with an error of its own instead of reaching for the input.
    EXPECT_EQ(runImageTool(noStore, nullptr, 1, 5).error, QStringLiteral("图像执行网关缺少资产仓库"));
}

TEST_F(ImageEdit, AppliesStoreTheOutputUnderTheOnlyReference)
{
    ImageEditExecutionResult result = run(request(false));
    ASSERT_EQ(result.status, ImageEditExecutionStatus::Succeeded) << result.error.toStdString();
    EXPECT_EQ(result.output.asset.size, QSize(200, 400));
    EXPECT_EQ(result.output.asset.dpi, input.dpi);
    // The mapping records the turn from the full input to the output, which for an apply means
    // real page pixels.
    EXPECT_EQ(result.output.mapping.sourceSize, QSizeF(400, 200));
    EXPECT_EQ(result.output.mapping.resultSize, QSizeF(200, 400));
    EXPECT_EQ(result.thumbnail.width(), 200);
    EXPECT_TRUE(result.note.isEmpty());
    ASSERT_TRUE(result.outputLease);
    const doc::domain::ImageAssetRef output = result.output.asset;
    EXPECT_EQ(store->referenceCount(output), 1);
    // The lease holds the one reference counted above. Whoever drops the result without taking the
    // output over thereby gives the image up, and the count returns to 0.
    result.outputLease.reset();
    EXPECT_EQ(store->referenceCount(output), 0);
}

TEST_F(ImageEdit, PreviewsRunOnAProxy)
{
    ImageEditExecutionRequest r = request(true);
    // A quarter of 400 x 200 is a proxy of 100 x 50. The turn makes it 50 x 100, and the mapping
    // starts from the proxy, not from the input.
    r.tool.previewScale = 0.25;
    const ImageEditExecutionResult result = run(r);
    ASSERT_EQ(result.status, ImageEditExecutionStatus::Succeeded) << result.error.toStdString();
    EXPECT_EQ(result.output.mapping.sourceSize, QSizeF(100, 50));
    EXPECT_EQ(result.output.asset.size, QSize(50, 100));
    // Applies come with a thumbnail, previews do not.
    EXPECT_TRUE(result.thumbnail.isNull());
}

TEST_F(ImageEdit, ExecutorDeliversOnItsThreadAndAnswersAtOnceWhenStopped)
{
    Awaited<ImageEditExecutionResult> done;
    {
        // The inner block ends this executor before the stopped one is tried.
        QtImageEditExecutor executor(store);
        executor.submit(request(false), done.callback());
        EXPECT_EQ(done.take().status, ImageEditExecutionStatus::Succeeded);

        DocumentBatchPageExecutionRequest page;
        // A batch operation is begun without a page; the page and its revision travel in the
        // request instead.
        page.operation = registry.begin(OperationKind::DocumentBatch, QStringLiteral("document-batch:image"),
                                        workspace.workspaceId, 1);
        page.jobId = 3;
        page.tool = rotateRight();
        page.tool.scope = doc::domain::ToolScope::DocumentBatch;
        page.pageId = pageId;
        page.input = input;
        Awaited<DocumentBatchPageExecutionResult> pageDone;
        executor.submitPage(page, pageDone.callback()); // revision 0
        DocumentBatchPageExecutionResult refused = pageDone.take();
        EXPECT_EQ(refused.error, QStringLiteral("图像执行请求缺少完整任务身份或输入资产"));
        // The revision was the only thing lacking: the same request is accepted once it is not 0.
        page.revision = 4;
        executor.submitPage(page, pageDone.callback());
        DocumentBatchPageExecutionResult accepted = pageDone.take();
        EXPECT_EQ(accepted.status, ImageEditExecutionStatus::Succeeded) << accepted.error.toStdString();
        EXPECT_TRUE(accepted.outputLease);
    }
    QtImageEditExecutor stopped(nullptr);
    bool called = false;
    // A plain flag is enough, with nothing to wait for, because an executor without a store calls
    // back inside submit().
    stopped.submit(request(false), [&called](ImageEditExecutionResult result) {
        called = true;
        EXPECT_EQ(result.error, QStringLiteral("图像执行网关已经停止"));
    });
    EXPECT_TRUE(called);
}

// A store whose decode or write throws, as a failed allocation would.
class ThrowingStore final : public asset_test::ForwardingAssetStore {
public:
    using ForwardingAssetStore::ForwardingAssetStore;
    // Both switches are plain values, so they are to be changed between runs and not during one.
    bool throwOnRead = false;
    bool throwOnPut = false;

    QImage read(const doc::domain::ImageAssetRef& ref, QString* error) override
    {
        if (throwOnRead) {
            throw std::bad_alloc();
        }
        return inner_->read(ref, error);
    }
    doc::fileio::ImageAssetPutResult put(const QImage& image, const doc::fileio::ImageAssetMetadata& metadata) override
    {
        if (throwOnPut) {
            throw std::runtime_error("disk gone");
        }
        return inner_->put(image, metadata);
    }
};

TEST_F(ImageEdit, AThrowAnywhereInTheRunStillAnswersTheCaller)
{
    const auto throwing = std::make_shared<ThrowingStore>(store);
    const QString message = QStringLiteral("图像工具运行时发生异常，页面未改变");
    // Each pass makes exactly one of the two steps throw: the decode of the input first, then the
    // write of the output.
    for (const bool onRead : {true, false}) {
        SCOPED_TRACE(onRead ? "read" : "put");
        throwing->throwOnRead = onRead;
        throwing->throwOnPut = !onRead;
        const ImageEditExecutionResult direct = runImageTool(request(false), throwing, 1, 5);
        EXPECT_EQ(direct.status, ImageEditExecutionStatus::Failed);
        // An exception of any kind ends in the same message; its own text, such as that of the
        // failed write, is not passed on.
        EXPECT_EQ(direct.error, message);
        EXPECT_FALSE(direct.outputLease);

        // Through the executor the callback comes, as it does for any failure.
        Awaited<ImageEditExecutionResult> done;
        QtImageEditExecutor executor(throwing);
        // A preview this time, so both kinds of request are covered; a preview stores its output
        // as well and meets the failing write.
        executor.submit(request(true), done.callback());
        EXPECT_EQ(done.take(10000).error, message);
    }
    // The last pass left only the write switch on. With it off the same store works again, so an
    // earlier throw has no lasting effect.
    throwing->throwOnPut = false;
    EXPECT_EQ(runImageTool(request(false), throwing, 1, 5).status, ImageEditExecutionStatus::Succeeded);
}

TEST(RecognitionExecutor, RunsTasksOneAfterAnotherInOrder)
{
    auto executor = std::make_unique<QtRecognitionTaskExecutor>();
    // An empty task is refused through the return value.
    EXPECT_FALSE(executor->submit({}, [](RecognitionTaskResult) {}));
    std::atomic<int> running{0};
    std::atomic<int> overlap{0};
    QList<int> delivered;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(executor->submit(
            [&running, &overlap, i] {
                // fetch_add returns the count before the increment, so anything but 0 means that
                // another task was still inside.
                if (running.fetch_add(1) != 0) {
                    ++overlap;
                }
                // Keeps each task inside long enough for an overlap to show if two ever ran
                // together.
                QThread::msleep(20);
                running.fetch_sub(1);
                doc::recognition::TextRecognitionResult text;
                text.text = QString::number(i);
                return RecognitionTaskResult(text);
            },
            [&delivered](RecognitionTaskResult result) {
                // The text result is the first alternative of the variant; std::get throws if the
                // task produced another.
                delivered.append(std::get<0>(result).text.toInt());
            }));
    }
    // Deliveries need a running event loop, so the loop pumps it by hand. It gives up after 500
    // rounds, so a lost result fails the test instead of hanging it.
    for (int spins = 0; delivered.size() < 4 && spins < 500; ++spins) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    EXPECT_EQ(delivered, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(overlap, 0);

    bool late = false;
    ASSERT_TRUE(executor->submit(
        [] {
            // Long enough for the executor to be destroyed before the result can be delivered.
            QThread::msleep(100);
            return RecognitionTaskResult(BlankPageDetectionResult{});
        },
        [&late](RecognitionTaskResult) { late = true; }));
    executor.reset();
    // Would run a delivery that had been posted all the same. None may arrive, since the receiver
    // of the result can be gone by then.
    QCoreApplication::processEvents();
    EXPECT_FALSE(late);
}
