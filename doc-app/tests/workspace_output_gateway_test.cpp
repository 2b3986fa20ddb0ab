/*
 * Checks that a save over the source file writes the edited pages, carries the untouched ones
 * over, and leaves the source as it was when the save is cancelled, fails or is refused. Each test
 * writes a small document and opens it through the driver, most turn a page before saving, and a
 * successful save is read back from disk. A black mark on the pages shows the turn, file hashes
 * show an unchanged source, and a folder listing shows leftover files. The asset store is wrapped
 * so that reading a chosen image can raise a cancel or fail.
 */
#include "doc-app/tests/output_test_support.h"
#include "doc-app/tests/workspace_driver.h"
#include "doc-fileio/export/export_raster_writer_backend.h"
#include "doc-fileio/ofd/ofd_service.h"
#include "doc-fileio/ofd/ofd_writer.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"
#include "doc-integration/resources/image_resource_governor.h"

#include <QCryptographicHash>
#include <QImageReader>
#include <QThread>

using namespace workspace_driver;
using doc::fileio::ExportRasterWriter;
using doc::fileio::ImageAssetMetadata;
using doc::fileio::ImageAssetRef;
using output_test::ObservedStore;

namespace {

// An unreadable file gives an empty array, which differs from the hash of any readable one, so a
// source that vanished does not pass as unchanged.
QByteArray sha256Of(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// Everything in the folder, hidden files included.
QStringList filesIn(const QString& folder)
{
    // QDir leaves out hidden files by default; the extra filters make a leftover temporary file
    // show up in the comparison.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// On a 300 x 200 page the mark is 75 pixels wide and 50 high, so after a right turn it is 50 wide
// and 75 high.
QImage page(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    // A mark in the top-left corner shows where a turn put it.
    for (int y = 0; y < height / 4; ++y) {
        for (int x = 0; x < width / 4; ++x) {
            image.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return image;
}

class OutputGateway : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<doc::fileio::ContentAddressedImageAssetStore> realStore
        = std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
            dir.filePath(QStringLiteral(".assets")), nullptr, asset_test::kCacheBytes, 8, asset_test::kCacheBytes);
    std::shared_ptr<ObservedStore> store = std::make_shared<ObservedStore>(realStore);
    // Kept apart from the asset store so that filesIn lists documents and save leftovers but no
    // stored images.
    QString folder = dir.filePath(QStringLiteral("docs"));

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder)); }

    // Three pages of 300 x 200 pixels at 100 dpi: 216 x 144 points.
    QString threePagePdf()
    {
        const QString path = QDir(folder).filePath(QStringLiteral("three.pdf"));
        QString error;
        EXPECT_TRUE(ExportRasterWriter::writePdf({page(300, 200, Qt::white), page(300, 200, Qt::yellow),
                                                  page(300, 200, Qt::cyan)},
                                                 {100, 100, 100}, path, &error, {}))
            << error.toStdString();
        return path;
    }
};

} // namespace

TEST_F(OutputGateway, PdfSavedOverItselfKeepsItsPagesAndTurnsTheEditedOne)
{
    const QString pdf = threePagePdf();
    WorkspaceDriver driver(store);
    ASSERT_TRUE(driver.open(3, pdf, 100));
    ASSERT_EQ(driver.workspace.pages.size(), 3);
    const ImageEditExecutionResult rotated = driver.apply(1, rotateRight());
    ASSERT_EQ(rotated.status, ImageEditExecutionStatus::Succeeded) << rotated.error.toStdString();
    EXPECT_EQ(rotated.output.asset.size, QSize(200, 300));

    const OutputGatewayResult saved = driver.save(QStringLiteral("pdf"));
    ASSERT_EQ(saved.status, 0) << saved.message.toStdString();
    output_test::expectValidPdf(pdf, 3);
    PdfiumWrapper reader;
    ASSERT_TRUE(reader.open(pdf));
    EXPECT_EQ(reader.pageSize(0), QSizeF(216, 144));
    // The edited page alone swaps its sides: 200 x 300 pixels at 100 dpi is 2 x 3 inches, or 144 x
    // 216 points.
    EXPECT_EQ(reader.pageSize(1), QSizeF(144, 216));
    EXPECT_EQ(reader.pageSize(2), QSizeF(216, 144));
    // The turned mark now sits in the top-right corner of page 2.
    const QImage second = reader.renderPage(1, 100);
    // The page renders about 200 pixels wide, and the turned mark spans columns 150 to 199 and
    // rows 0 to 74. The sample at column 190 falls inside it, while column 10 hits the yellow
    // page. The wide limits of 60 and 150 leave room for small changes from encoding and
    // rendering.
    EXPECT_LT(qGray(second.pixel(second.width() - 10, 10)), 60);
    EXPECT_GT(qGray(second.pixel(10, 10)), 150);
    reader.close();
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("three.pdf")});
}

TEST_F(OutputGateway, PdfSaveCancelledAfterTheFirstPageLeavesTheSourceAlone)
{
    const QString pdf = threePagePdf();
    WorkspaceDriver driver(store);
    ASSERT_TRUE(driver.open(3, pdf, 100));
    ASSERT_EQ(driver.apply(1, rotateRight()).status, ImageEditExecutionStatus::Succeeded);
    const QByteArray before = sha256Of(pdf);

    auto token = std::make_shared<OutputCancellationToken>();
    // Page 2 is read only once page 1 has been handed to the encoder.
    store->watchedHash = driver.workspace.pages[1].imageAsset.hash;
    // Cancelling from inside the read puts the cancel in the middle of the save, at the same point
    // in each run, which a timer could not promise. The lambda holds its own copy of the token
    // pointer.
    store->onRead = [token] { token->cancel(); };
    const OutputGatewayResult saved = driver.save(QStringLiteral("pdf"), token);
    EXPECT_EQ(saved.status, 1);
    EXPECT_EQ(saved.message, QStringLiteral("PDF 保存已取消，源文件未发布"));
    EXPECT_EQ(sha256Of(pdf), before);
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("three.pdf")});
}

TEST_F(OutputGateway, APageThatCannotBeReadFailsTheSaveAndKeepsTheSource)
{
    const QString pdf = threePagePdf();
    WorkspaceDriver driver(store);
    ASSERT_TRUE(driver.open(3, pdf, 100));
    // Only a changed page is read back; the others are copied from the file.
    ASSERT_EQ(driver.apply(1, rotateRight()).status, ImageEditExecutionStatus::Succeeded);
    const QByteArray before = sha256Of(pdf);
    store->watchedHash = driver.workspace.pages[1].imageAsset.hash;
    // With a failure text set, reading the watched asset fails with it, and the gateway must pass
    // that text on word for word.
    store->failure = QStringLiteral("图像资产内容哈希校验失败：x");
    const OutputGatewayResult saved = driver.save(QStringLiteral("pdf"));
    EXPECT_EQ(saved.status, 2);
    EXPECT_EQ(saved.message, store->failure);
    EXPECT_EQ(sha256Of(pdf), before);
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("three.pdf")});
}

// The turned frame is written anew as LZW; the others keep their frames as
// the file stored them, uncompressed here.
TEST_F(OutputGateway, MultiFrameTiffKeepsUntouchedFramesAndWritesTheTurnedOneLzw)
{
    const QString tiff = QDir(folder).filePath(QStringLiteral("scan.tif"));
    ExportRasterWriter::TiffWriteOptions options;
    options.compression = QStringLiteral("none");
    QString error;
    ASSERT_TRUE(ExportRasterWriter::writeMultipageTiff({page(120, 80, Qt::red), page(120, 80, Qt::green),
                                                        page(120, 80, Qt::blue)},
                                                       {150, 150, 150}, tiff, &error, options))
        << error.toStdString();
    WorkspaceDriver driver(store);
    ASSERT_TRUE(driver.open(2, tiff, 150));
    // The open request numbers TIFF as 2, but the loaded workspace reports 1.
    ASSERT_EQ(driver.workspace.sourceKind, 1);
    ASSERT_EQ(driver.workspace.pages.size(), 3);
    ASSERT_EQ(driver.apply(2, rotateRight()).status, ImageEditExecutionStatus::Succeeded);

    const OutputGatewayResult saved = driver.save(QStringLiteral("tif"));
    ASSERT_EQ(saved.status, 0) << saved.message.toStdString();
    int lzw = 0;
    EXPECT_EQ(output_test::tiffDirectories(tiff, &lzw), 3);
    // Exactly one LZW frame among three shows that the other two were not encoded again with it.
    EXPECT_EQ(lzw, 1);
    QImageReader reader(tiff);
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage frame = reader.read();
        EXPECT_EQ(frame.size(), i == 2 ? QSize(80, 120) : QSize(120, 80)) << i;
        // The bottom-right pixel lies outside the mark in both positions, top left before the turn
        // and top right after it, so it shows the frame's fill colour. Exact comparison works
        // because neither storage form loses colour.
        EXPECT_EQ(frame.pixelColor(frame.width() - 1, frame.height() - 1), colours[i]) << i;
    }
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("scan.tif")});
}

TEST_F(OutputGateway, OfdSavesBackAndReadsAgain)
{
    const QString ofd = QDir(folder).filePath(QStringLiteral("doc.ofd"));
    QString error;
    ASSERT_TRUE(OfdWriter::exportImages({{page(200, 300, Qt::white), 100, 144, 216},
                                         {page(200, 300, Qt::lightGray), 100, 144, 216}},
                                        ofd, 95, &error))
        << error.toStdString();
    WorkspaceDriver driver(store);
    ASSERT_TRUE(driver.open(4, ofd, 100));
    ASSERT_EQ(driver.workspace.pages.size(), 2);
    ASSERT_EQ(driver.apply(0, rotateRight()).status, ImageEditExecutionStatus::Succeeded);

    const OutputGatewayResult saved = driver.save(QStringLiteral("ofd"));
    ASSERT_EQ(saved.status, 0) << saved.message.toStdString();
    EXPECT_EQ(OfdService::pageCount(ofd), 2);
    const QImage first = OfdService::renderPage(ofd, 0, 100);
    const QImage second = OfdService::renderPage(ofd, 1, 100);
    // The tolerance of 2 pixels allows for rounding between page units and pixels.
    EXPECT_NEAR(first.width(), 300, 2);
    EXPECT_NEAR(first.height(), 200, 2);
    EXPECT_NEAR(second.width(), 200, 2);
    // The mark was 50 wide and 75 high and is now 75 wide and 50 high in the top-right corner,
    // roughly columns 225 to 299, so a sample near column 290 falls in it.
    EXPECT_LT(qGray(first.pixel(first.width() - 10, 10)), 80);
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("doc.ofd")});
}

TEST_F(OutputGateway, SingleImageIsRewrittenInItsOwnFormat)
{
    const QString jpg = QDir(folder).filePath(QStringLiteral("scan.JPG"));
    ASSERT_TRUE(page(64, 48, Qt::white).save(jpg, "JPEG", 95));
    WorkspaceDriver driver(store);
    ASSERT_TRUE(driver.open(0, jpg, 100));
    ASSERT_EQ(driver.apply(0, rotateRight()).status, ImageEditExecutionStatus::Succeeded);
    // The format name jpeg has to match the upper-case extension JPG, so neither letter case nor
    // the longer name counts as a mismatch.
    const OutputGatewayResult saved = driver.save(QStringLiteral("jpeg"));
    ASSERT_EQ(saved.status, 0) << saved.message.toStdString();
    EXPECT_EQ(QImageReader(jpg).format(), QByteArray("jpeg"));
    EXPECT_EQ(QImage(jpg).size(), QSize(48, 64));
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("scan.JPG")});

    // The same driver saves again, so just the format is wrong. The message names the extension in
    // lower case although the file has JPG.
    const OutputGatewayResult png = driver.save(QStringLiteral("png"));
    EXPECT_EQ(png.status, 2);
    EXPECT_EQ(png.message, QStringLiteral("保存格式与源文件扩展名不一致：png / jpg"));
}

TEST_F(OutputGateway, RequestsThatAreNotOverwriteSavesAreRefused)
{
    const QString pdf = threePagePdf();
    WorkspaceDriver driver(store);
    ASSERT_TRUE(driver.open(3, pdf, 100));
    const auto snapshot = driver.snapshot();
    const QByteArray before = sha256Of(pdf);
    struct Case {
        OutputKind kind;
        QString target;
        QString format;
        QString message;
    };
    // Each row differs from a valid overwrite in one respect: its kind, its target or its format.
    // An empty target is treated like a wrong one.
    const QList<Case> cases = {
        {OutputKind::SaveAs, pdf, QStringLiteral("pdf"), QStringLiteral("工作区保存网关只接受覆盖保存请求")},
        {OutputKind::Print, pdf, QStringLiteral("pdf"), QStringLiteral("工作区保存网关只接受覆盖保存请求")},
        {OutputKind::Save, QDir(folder).filePath(QStringLiteral("other.pdf")), QStringLiteral("pdf"),
         QStringLiteral("覆盖保存目标必须与快照源路径一致")},
        {OutputKind::Save, QString(), QStringLiteral("pdf"), QStringLiteral("覆盖保存目标必须与快照源路径一致")},
        {OutputKind::Save, pdf, QStringLiteral("ofd"), QStringLiteral("PDF 保存格式与源文件扩展名不一致")},
    };
    for (const Case& c : cases) {
        OutputRequest request;
        request.kind = c.kind;
        request.targetPath = c.target;
        request.format = c.format;
        Awaited<OutputGatewayResult> done;
        // Goes to the gateway directly because the driver's save fixes the kind and the target.
        driver.gateway.submit(request, snapshot, std::make_shared<OutputCancellationToken>(), done.callback());
        const OutputGatewayResult result = done.take();
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.message, c.message);
    }
    EXPECT_EQ(sha256Of(pdf), before);

    // From a worker thread nothing starts; the refusal arrives on the
    // gateway's thread.
    Awaited<OutputGatewayResult> fromWorker;
    QThread* callbackThread = nullptr;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        OutputRequest request;
        request.targetPath = pdf;
        request.format = QStringLiteral("pdf");
        driver.gateway.submit(request, snapshot, std::make_shared<OutputCancellationToken>(),
                              [&fromWorker, &callbackThread, done = fromWorker.callback()](OutputGatewayResult r) {
                                  callbackThread = QThread::currentThread();
                                  done(r);
                              });
    }));
    worker->start();
    // This thread is blocked here and runs no events, so the refusal stays queued until take()
    // enters its loop. Waiting also keeps the locals captured by reference alive for as long as
    // the worker uses them.
    worker->wait();
    const OutputGatewayResult refused = fromWorker.take();
    EXPECT_EQ(refused.message, QStringLiteral("单图片输出任务从错误线程提交"));
    EXPECT_EQ(callbackThread, QThread::currentThread());
}

// A save waiting for output memory gives up as soon as it is cancelled.
TEST_F(OutputGateway, CancelEndsTheWaitForMemory)
{
    const QString png = QDir(folder).filePath(QStringLiteral("a.png"));
    ASSERT_TRUE(page(64, 48, Qt::white).save(png));
    WorkspaceDriver driver(store);
    ASSERT_TRUE(driver.open(0, png, 100));
    ASSERT_EQ(driver.apply(0, rotateRight()).status, ImageEditExecutionStatus::Succeeded);
    const QByteArray before = sha256Of(png);

    using doc::integration::ImageResourceGovernor;
    // Takes the whole processing budget once the edit has finished, so the save finds no memory
    // and has to wait. The handle holds the budget until the test ends.
    const auto held = ImageResourceGovernor::instance()->acquire(doc::integration::ImageResourceKind::outputEstimate,
                                                                 ImageResourceGovernor::kProcessingBudget);
    ASSERT_TRUE(held);
    auto token = std::make_shared<OutputCancellationToken>();
    // The timer fires on this thread, inside the event loop that the save below waits in. A
    // gateway that waited for memory on this thread would hold up the timer too, and the cancel
    // would not come.
    QTimer::singleShot(300, [token] { token->cancel(); });
    const OutputGatewayResult saved = driver.save(QStringLiteral("png"), token);
    EXPECT_EQ(saved.status, 1);
    EXPECT_EQ(saved.message, QStringLiteral("单图片保存已取消，源文件未发布"));
    EXPECT_EQ(sha256Of(png), before);
}
