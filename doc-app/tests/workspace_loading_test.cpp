/*
 * Checks how documents become page lists and how single pages are rendered into the asset store.
 * The loader is called directly and returns its answer, while the two executors answer through
 * callbacks that the tests wait for in an event loop. The tests share a fixture whose temporary
 * folder holds both the source files they write and the store's own files. Load and
 * materialisation results use the same status numbers: 0 for success, 1 for cancelled and 2 for
 * failed.
 */
#include "doc-app/executors/workspace_document_loader_gateway.h"
#include "doc-app/executors/workspace_load_task_executor.h"
#include "doc-app/executors/workspace_materialization_executor.h"
#include "doc-app/tests/output_test_support.h"
#include "doc-app/tests/workspace_driver.h"
#include "doc-fileio/export/export_raster_writer_backend.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

using namespace workspace_driver;

namespace {

class WorkspaceLoading : public ::testing::Test {
protected:
    // Declared first so that it is destroyed last, after the store whose files live in it.
    QTemporaryDir dir;
    std::shared_ptr<doc::fileio::ContentAddressedImageAssetStore> store
        = std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
            dir.filePath(QStringLiteral(".assets")), nullptr, asset_test::kCacheBytes, 8, asset_test::kCacheBytes);
    OperationRegistry registry;
    doc::domain::WorkspaceId workspaceId = doc::domain::WorkspaceId::create();

    // The file's extension picks the image format. Missing parent folders are created first
    // because QImage::save does not make them.
    QString write(const QString& name, QSize size = QSize(40, 30))
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    WorkspaceLoadRequest request(int kind, const QString& path, int renderDpi = 0)
    {
        WorkspaceLoadRequest load;
        load.requestToken = 7;
        load.operation = registry.begin(OperationKind::WorkspaceOpen, QStringLiteral("workspace-session:open"),
                                        workspaceId, 1);
        load.request.kind = kind;
        load.request.sourcePath = path;
        load.request.renderDpi = renderDpi;
        load.cancellation = std::make_shared<WorkspaceOpenCancellation>();
        return load;
    }

    // Gives each page as its path below the test folder plus its index in the file, so the second
    // frame of t.tif reads seq/t.tif#1 and one list comparison covers order, folders and frames.
    QStringList sources(const WorkspaceLoadResult& result)
    {
        QStringList paths;
        for (const PageRecord& page : result.pages) {
            paths.append(QDir(dir.path()).relativeFilePath(page.source.path) + QLatin1Char('#')
                         + QString::number(page.source.pageIndex));
        }
        return paths;
    }
};

} // namespace

// Byte order puts A (0x41) before a (0x61), where a case-blind sort would put a.jpg ahead of
// A.png. The subfolder's name takes part in the order, so sub/c.png falls between b.png and t.tif.
// The hidden file and the text file are left out.
TEST_F(WorkspaceLoading, ImageSequencesListFilesInByteOrder)
{
    write(QStringLiteral("seq/b.png"));
    write(QStringLiteral("seq/A.png"));
    write(QStringLiteral("seq/a.jpg"));
    write(QStringLiteral("seq/sub/c.png"));
    write(QStringLiteral("seq/.hidden.png"));
    QFile text(dir.filePath(QStringLiteral("seq/notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    const QString tiff = dir.filePath(QStringLiteral("seq/t.tif"));
    QString error;
    ASSERT_TRUE(doc::fileio::ExportRasterWriter::writeMultipageTiff(
        {QImage(8, 8, QImage::Format_RGB32), QImage(8, 8, QImage::Format_RGB32)}, {300, 300}, tiff, &error, {}));

    WorkspaceDocumentLoaderGateway loader(store, 0);
    WorkspaceLoadResult result = loader.load(request(1, dir.filePath(QStringLiteral("seq"))));
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    EXPECT_EQ(result.requestToken, 7U);
    EXPECT_EQ(sources(result), (QStringList{QStringLiteral("seq/A.png#0"), QStringLiteral("seq/a.jpg#0"),
                                            QStringLiteral("seq/b.png#0"), QStringLiteral("seq/sub/c.png#0"),
                                            QStringLiteral("seq/t.tif#0"), QStringLiteral("seq/t.tif#1")}));
    EXPECT_EQ(result.sourceKind, 1);
    EXPECT_TRUE(result.needsMaterialization);
    // Only the first page is stored, at the gateway's resolution of 1.
    EXPECT_EQ(result.pages[0].materializationState, 2);
    EXPECT_EQ(result.pages[1].materializationState, 0);
    ASSERT_TRUE(result.lease);
    EXPECT_EQ(result.lease->size(), 1);

    // An explicit list keeps the order given, b before A. Index 9 is past the end of two pages and
    // is clamped to 1, so the second page is the one stored. The source path becomes the folder of
    // the listed files.
    WorkspaceLoadRequest explicitList = request(1, QString());
    explicitList.request.imagePaths = {dir.filePath(QStringLiteral("seq/b.png")), dir.filePath(QStringLiteral("seq/A.png"))};
    explicitList.request.initialPageIndex = 9;
    result = loader.load(explicitList);
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    EXPECT_EQ(sources(result), (QStringList{QStringLiteral("seq/b.png#0"), QStringLiteral("seq/A.png#0")}));
    EXPECT_EQ(result.sourcePath, dir.filePath(QStringLiteral("seq")));
    EXPECT_EQ(result.pages[1].materializationState, 2); // the clamped initial page

    // A folder without images is a failure with its own message, not a success with no pages.
    QDir().mkpath(dir.filePath(QStringLiteral("empty")));
    result = loader.load(request(1, dir.filePath(QStringLiteral("empty"))));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.message, QStringLiteral("图片序列不包含可读取文件"));
    EXPECT_TRUE(result.pages.isEmpty());
}

TEST_F(WorkspaceLoading, SingleFilesGiveTheirKindAndFirstScreen)
{
    const QString png = write(QStringLiteral("one.png"), QSize(300, 150));
    WorkspaceDocumentLoaderGateway loader(store, 300);
    WorkspaceLoadResult result = loader.load(request(0, png));
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    EXPECT_EQ(result.sourceKind, 0);
    // A single page is stored during the load itself, so nothing is left to materialise.
    EXPECT_FALSE(result.needsMaterialization);
    ASSERT_EQ(result.pages.size(), 1);
    const PageRecord& page = result.pages.first();
    EXPECT_EQ(page.pixelSize, QSize(300, 150));
    EXPECT_EQ(page.annotations.canvasSize, QSizeF(300, 150));
    EXPECT_EQ(page.colorMode, QStringLiteral("RGB"));
    // The id stays null here, so whoever takes over the pages has to assign one.
    EXPECT_TRUE(page.id.isNull());

    const QString tiff = dir.filePath(QStringLiteral("two.tif"));
    QString error;
    ASSERT_TRUE(doc::fileio::ExportRasterWriter::writeMultipageTiff(
        {QImage(8, 8, QImage::Format_RGB32), QImage(8, 8, QImage::Format_RGB32)}, {300, 300}, tiff, &error, {}));
    // The kind asked for and the kind reported can differ: a two-frame TIFF opened as a single
    // image (0) comes back as kind 1, with a page still to be stored.
    result = loader.load(request(0, tiff));
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    EXPECT_EQ(result.sourceKind, 1);
    EXPECT_TRUE(result.needsMaterialization);

    result = loader.load(request(3, dir.filePath(QStringLiteral("missing.pdf"))));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.message, QStringLiteral("未找到文件，请重新选择。"));
}

// The flag is raised before the load starts, so the loader has to notice it ahead of storing the
// first page. A cancelled load has an empty message, unlike a failed one.
TEST_F(WorkspaceLoading, CancelledOpensStoreNothing)
{
    const QString png = write(QStringLiteral("one.png"));
    WorkspaceDocumentLoaderGateway loader(store, 300);
    WorkspaceLoadRequest cancelled = request(0, png);
    cancelled.cancellation->cancelled = true;
    const WorkspaceLoadResult result = loader.load(cancelled);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral(".assets"))).entryList(QDir::Files).isEmpty());
}

TEST_F(WorkspaceLoading, LoadExecutorDeliversOnItsThreadAndWaitsOnShutdown)
{
    auto executor = std::make_unique<QtWorkspaceLoadTaskExecutor>();
    // A job without a callback is refused at submission.
    EXPECT_FALSE(executor->submit([] { return WorkspaceLoadResult{}; }, {}));
    Awaited<WorkspaceLoadResult> done;
    QThread* taskThread = nullptr;
    ASSERT_TRUE(executor->submit(
        [&taskThread] {
            taskThread = QThread::currentThread();
            WorkspaceLoadResult result;
            result.requestToken = 42;
            return result;
        },
        done.callback()));
    EXPECT_EQ(done.take().requestToken, 42U);
    EXPECT_NE(taskThread, QThread::currentThread());

    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};
    bool called = false;
    ASSERT_TRUE(executor->submit(
        [&] {
            running = true;
            QThread::msleep(200);
            finished = true;
            return WorkspaceLoadResult{};
        },
        [&called](WorkspaceLoadResult) { called = true; }));
    // Waits until the task is running. Otherwise the executor could be destroyed before the task
    // began, and the check on finished would say nothing about waiting for a running task.
    while (!running) {
        QThread::msleep(1);
    }
    // The task is inside its 200 ms sleep, so finished is true after this line because destruction
    // waited for it. The task also writes to locals of this test by reference, which makes that
    // wait necessary.
    executor.reset();
    EXPECT_TRUE(finished);
    // Gives a delivery that was already queued the chance to run, which shows that a result is
    // dropped once its executor is gone.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST_F(WorkspaceLoading, MaterializationExecutorStoresPagesAndGivesUpCleanly)
{
    const QString png = write(QStringLiteral("one.png"), QSize(100, 50));
    QtWorkspaceMaterializationExecutor executor(store);
    const PageId pageId = PageId::create();
    WorkspaceMaterializationTask task;
    task.context = registry.begin(OperationKind::PageMaterialization,
                                  QStringLiteral("page-materialization:") + pageId.toString(), workspaceId, 1, pageId,
                                  3);
    task.sourcePath = png;
    task.pageIndex = 0;
    task.dpi = 150;
    task.cancellation = std::make_shared<WorkspaceMaterializationCancellation>();
    EXPECT_FALSE(executor.submit(task, {}));

    Awaited<WorkspaceMaterializationExecutionResult> done;
    ASSERT_TRUE(executor.submit(task, done.callback()));
    WorkspaceMaterializationExecutionResult result = done.take();
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    EXPECT_EQ(result.context, task.context);
    EXPECT_EQ(result.asset.size, QSize(100, 50));
    EXPECT_EQ(result.colorMode, QStringLiteral("RGB"));
    EXPECT_TRUE(result.analysis.text.isEmpty());
    ASSERT_TRUE(result.lease);
    const doc::domain::ImageAssetRef asset = result.asset;
    EXPECT_EQ(store->referenceCount(asset), 1);
    // Destroys the lease held in the result, the one reference to the asset, so the count drops
    // from 1 to 0. The asset reference was copied out above because this line wipes it too.
    result = {};
    EXPECT_EQ(store->referenceCount(asset), 0);

    struct Case {
        QString path;
        bool cancelled;
        int status;
        QString message;
    };
    // Neither page.xyz nor gone.png is created. The first is refused for its unknown format, the
    // second with some other text; an empty message in a row means that any non-empty text will
    // do.
    const QList<Case> cases = {
        {png, true, 1, QStringLiteral("页面物化已取消")},
        {dir.filePath(QStringLiteral("page.xyz")), false, 2, QStringLiteral("无法识别页面来源格式")},
        {dir.filePath(QStringLiteral("gone.png")), false, 2, QString()},
    };
    for (const Case& c : cases) {
        WorkspaceMaterializationTask other = task;
        other.sourcePath = c.path;
        // Copying the task shares its cancellation pointer, so each row gets a fresh object and
        // its flag stays out of the other tasks.
        other.cancellation = std::make_shared<WorkspaceMaterializationCancellation>();
        other.cancellation->cancelled = c.cancelled;
        ASSERT_TRUE(executor.submit(other, done.callback()));
        const WorkspaceMaterializationExecutionResult refused = done.take();
        EXPECT_EQ(refused.status, c.status) << c.path.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(refused.message, c.message);
        } else {
            EXPECT_FALSE(refused.message.isEmpty());
        }
        EXPECT_FALSE(refused.lease);
    }
}
