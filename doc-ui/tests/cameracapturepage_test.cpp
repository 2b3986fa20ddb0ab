#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-app/tests/capture_test_support.h"
#include "doc-domain/config/app_config.h"
#include "doc-integration/camera/camera_capture_service.h"
#include "doc-integration/camera/camera_permission.h"
#include "doc-integration/tests/camera_test_support.h"
#include "doc-ui/dialogs/bookcorrectiondialog.h"
#include "doc-recognition/tests/barcode_test_support.h"
#include "doc-ui/pages/capture/cameracapturepage.h"
#include "doc-ui/widgets/captureoutputbar.h"
#include "doc-ui/widgets/captureresultqueue.h"
#include "doc-ui/tests/cameracapturepage_test_support.h"
#include "doc-ui/widgets/captureworkspacepanel.h"

#include <QtCore/QDirIterator>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace doc::integration;
using doc::integration::testing::waitFor;
using camera_page_test::CameraCapturePageTest;
using camera_page_test::deskWithSheet;

TEST_F(CameraCapturePageTest, AShotBecomesAProcessedStoredPageAndIsSavedAsNamed)
{
    showPage(int(CaptureMode::Document));
    EXPECT_EQ(page->workspacePanel()->cameraFrame().size(), QSize(960, 720));
    shoot();
    // The placeholder is in the queue and the session at once.
    ASSERT_TRUE(waitFor([&] { return page->resultQueue()->count() == 1; }));
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    const doc::app::CapturePageSummary stored = storedPage(0);
    EXPECT_EQ(stored.state, int(doc::app::CapturePageState::Ready));
    EXPECT_EQ(stored.pageId, page->resultQueue()->itemAt(0).pageId);

    // Saving writes page-001 into a folder named by the template.
    ASSERT_TRUE(waitFor([&] { return !page->outputBar()->sessionOutputFiles().isEmpty(); }, 20000));
    const QString file = page->outputBar()->sessionOutputFiles().first();
    EXPECT_TRUE(file.startsWith(output.path()));
    EXPECT_TRUE(file.endsWith(QStringLiteral("/page-001.jpg"))) << file.toStdString();
    EXPECT_TRUE(QFileInfo(file).dir().dirName().startsWith(QStringLiteral("采集件-")));
    EXPECT_FALSE(QImage(file).isNull());
}

TEST_F(CameraCapturePageTest, TheLiveOutlineSettlesAndTheQrCodeIsReadWhileStreaming)
{
    AppConfig::instance().setCaptureValue(QStringLiteral("camera/custom/barcodeRecognition"), true);
    showPage(int(CaptureMode::IdCard));
    ASSERT_TRUE(waitFor([&] { return !page->stableLiveOutlines().isEmpty(); }, 15000))
        << page->statusText().toStdString();
    EXPECT_EQ(page->workspacePanel()->documentQuads().size(), 1);
    ASSERT_TRUE(waitFor([&] { return !page->liveBarcodes().isEmpty(); }, 15000));
    EXPECT_EQ(page->liveBarcodes().first().text, QStringLiteral("VELLUMO-39"));
    EXPECT_EQ(page->workspacePanel()->barcodeRects().size(), 1);
}

TEST_F(CameraCapturePageTest, TwoSidesComposeIntoOneSheet)
{
    showPage(int(CaptureMode::Duplex));
    shoot();
    ASSERT_TRUE(waitFor([&] { return page->duplexFrontSequence() >= 0 && page->jobsInFlight() == 0; }, 30000));
    shoot();
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    EXPECT_EQ(page->duplexFrontSequence(), -1);
    const CaptureItem sheet = page->resultQueue()->itemAt(0);
    EXPECT_EQ(sheet.taskId, QStringLiteral("camera.duplex"));
    EXPECT_EQ(storedPage(0).state, int(doc::app::CapturePageState::Ready));
    EXPECT_EQ(repository->sessionSnapshot(page->currentSession().sessionId).pages.size(), 1);
}

// Regression: cancelling a pair left its stored front page pending for good.
TEST_F(CameraCapturePageTest, ACancelledPairLeavesItsFrontFinishedWithTheReason)
{
    showPage(int(CaptureMode::Duplex));
    shoot();
    ASSERT_TRUE(waitFor([&] { return page->duplexFrontSequence() >= 0 && page->jobsInFlight() == 0; }, 30000));
    page->clearDuplexComposition();
    const doc::app::CapturePageSummary front = storedPage(0);
    EXPECT_NE(front.state, int(doc::app::CapturePageState::Pending));
    EXPECT_TRUE(front.excluded);
    EXPECT_EQ(front.status, QStringLiteral("双面合成已取消"));
    EXPECT_EQ(front.taskId, QStringLiteral("camera.duplex.cancelled"));
    EXPECT_TRUE(front.warnings.contains(QStringLiteral("仅有单面，未加入自动保存")));
    EXPECT_FALSE(page->resultQueue()->itemAt(0).pending);
    EXPECT_EQ(page->statusText(), QStringLiteral("已清空双面合成，请重新拍摄正面。"));
}

// Regression: a side whose stored image could not be read back kept its
// shot in flight, and three of them closed the shutter for good.
TEST_F(CameraCapturePageTest, ARefusedReadBackFailsTheSideAtOnce)
{
    showPage(int(CaptureMode::Duplex));
    const QUuid sessionId = page->currentSession().sessionId;
    auto sessions = repository;
    page->coordinator()->setJobProcessor(
        [sessions, sessionId](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
            CaptureJobResult result;
            result.requestId = requestId;
            result.sequence = request.sequence;
            result.mode = request.mode;
            // The shot's stored page, whose image nobody can read back.
            for (const CaptureSessionPage& stored : sessions->sessionSnapshot(sessionId).pages) {
                if (stored.summary.sequence == request.sequence) {
                    result.persistedPages = {stored};
                }
            }
            return result;
        });
    // The live outline reports into the same status line, so every text the
    // line showed is kept rather than only the last one.
    QStringList shown;
    for (int shot = 0; shot < 3; ++shot) {
        shoot();
        // Each shot leaves one finished page; waiting for it keeps the next
        // shot from landing while this one is still in flight.
        ASSERT_TRUE(waitFor(
            [&] {
                if (shown.isEmpty() || shown.constLast() != page->statusText()) {
                    shown.append(page->statusText());
                }
                const QList<CaptureItem> items = page->resultQueue()->items();
                return items.size() == shot + 1 && page->jobsInFlight() == 0 && page->duplexFrontSequence() < 0
                       && std::none_of(items.cbegin(), items.cend(), [](const CaptureItem& i) { return i.pending; });
            },
            15000))
            << "shot " << shot << ": " << page->statusText().toStdString();
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("正面处理失败，请检查页面状态后重新拍摄。"))) << shown.join(u'|').toStdString();
    for (const CaptureItem& item : page->resultQueue()->items()) {
        EXPECT_FALSE(item.pending);
    }
}

// Regression: when the queue could not take a shot's processed pages, its
// placeholder stayed pending for good and the shot was reported as stored.
// Without a session store the page keeps the pages itself, and a page
// without an image is one it cannot keep.
TEST_F(CameraCapturePageTest, AProcessedPageTheQueueRefusesFailsItsPlaceholder)
{
    repository.reset();
    showPage(int(CaptureMode::Document));
    page->coordinator()->setJobProcessor([](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
        CaptureJobResult result;
        result.requestId = requestId;
        result.sequence = request.sequence;
        result.mode = request.mode;
        result.dpi = 200;
        result.pages = {CaptureJobPage()};
        return result;
    });
    shoot();
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    const CaptureItem failed = page->resultQueue()->itemAt(0);
    EXPECT_TRUE(failed.excluded);
    EXPECT_EQ(failed.status, QStringLiteral("图像写入会话缓存失败"));
}

// A book spread the processing could not flatten on its own, as the queue
// keeps it for manual correction.
CaptureItem spreadNeedingCorrection(int sequence)
{
    CaptureItem item;
    item.sequence = sequence;
    item.source = 1;
    item.dpi = 200;
    item.image = deskWithSheet(QSize(400, 300));
    item.originalImage = item.image;
    item.taskId = QStringLiteral("camera.book.needs_correction");
    item.bookGeometry.spine = QPolygonF({{200, 20}, {200, 150}, {200, 280}});
    item.bookGeometry.left = QPolygonF({{20, 20}, {200, 20}, {200, 280}, {20, 280}});
    item.bookGeometry.right = QPolygonF({{200, 20}, {380, 20}, {380, 280}, {200, 280}});
    item.bookGeometry.confidence = 0.3;
    item.hasBookGeometry = true;
    item.bookSelection = 2;
    return item;
}

// Regression: the corrected spread replaced the row it had when the dialog
// opened; a page removed meanwhile moved it, and the correction went nowhere.
TEST_F(CameraCapturePageTest, ACorrectedSpreadIsFoundAgainByIdAndProcessedWithTheNewLines)
{
    showPage(int(CaptureMode::Book));
    CaptureResultQueue* queue = page->resultQueue();
    ASSERT_EQ(queue->insertItem(0, spreadNeedingCorrection(100)), 0);
    ASSERT_EQ(queue->insertItem(1, spreadNeedingCorrection(101)), 1);
    const CaptureItem target = queue->itemAt(1);
    ASSERT_FALSE(target.pageId.isNull());
    ASSERT_TRUE(target.hasBookGeometry);

    auto submitted = std::make_shared<QList<CaptureJobRequest>>();
    page->coordinator()->setJobProcessor(
        [submitted](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
            submitted->append(request);
            CaptureJobResult result;
            result.requestId = requestId;
            result.sequence = request.sequence;
            result.mode = request.mode;
            result.dpi = request.dpi;
            CaptureJobPage right;
            right.image = request.image.copy(200, 0, 200, 300);
            result.pages = {right};
            return result;
        });
    // While the dialog is open the page before the spread is deleted; then the user applies.
    QTimer::singleShot(0, page.get(), [&] {
        auto* dialog = page->findChild<BookCorrectionDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->canvas()->geometry().spine, target.bookGeometry.spine);
        EXPECT_TRUE(queue->removeBySequence(100));
        dialog->accept();
    });
    emit queue->bookCorrectionRequested(1, target);

    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    ASSERT_EQ(submitted->size(), 1);
    const CaptureJobRequest& request = submitted->first();
    EXPECT_EQ(request.mode, int(CaptureMode::Book));
    EXPECT_EQ(request.sequence, 101);
    EXPECT_EQ(request.image.size(), QSize(400, 300));
    EXPECT_EQ(request.book.pageSelection, 2);
    EXPECT_TRUE(request.manualGeometry.manuallyAdjusted);
    EXPECT_EQ(request.timeoutMs, 12000);
    const doc::app::CapturePageSummary stored = storedPage(0);
    EXPECT_EQ(stored.sequence, 101);
    EXPECT_EQ(stored.taskId, QStringLiteral("camera.book"));
    EXPECT_EQ(stored.state, int(doc::app::CapturePageState::Ready));
    EXPECT_EQ(repository->sessionSnapshot(page->currentSession().sessionId).pages.size(), 1);
}

TEST_F(CameraCapturePageTest, ASpreadWithoutItsOriginalCannotBeCorrected)
{
    repository.reset();
    showPage(int(CaptureMode::Book));
    CaptureItem item = spreadNeedingCorrection(7);
    item.originalImage = QImage();
    ASSERT_EQ(page->resultQueue()->insertItem(0, item), 0);
    page->handleBookCorrectionRequest(0, item);
    EXPECT_EQ(page->findChild<BookCorrectionDialog*>(), nullptr);
    EXPECT_EQ(page->statusText(), QStringLiteral("无法读取书籍原图，暂不能校正。"));
    EXPECT_EQ(page->resultQueue()->itemAt(0).taskId, QStringLiteral("camera.book.needs_correction"));
}

// Regression: reordering the queue left the saved folder in the old order.
TEST_F(CameraCapturePageTest, ReorderedPagesAreSavedInTheirNewOrder)
{
    showPage(int(CaptureMode::Document));
    CaptureResultQueue* queue = page->resultQueue();
    CaptureItem wide = spreadNeedingCorrection(50);
    wide.taskId = QStringLiteral("camera.capture");
    wide.hasBookGeometry = false;
    CaptureItem tall = wide;
    tall.sequence = 51;
    tall.image = deskWithSheet(QSize(300, 400));
    tall.originalImage = QImage();
    wide.originalImage = QImage();
    ASSERT_EQ(queue->insertItem(0, wide), 0);
    ASSERT_EQ(queue->insertItem(1, tall), 1);
    page->requestSave();
    const auto savedSizes = [&] {
        QList<QSize> sizes;
        for (const QString& file : page->outputBar()->sessionOutputFiles()) {
            sizes.append(QImage(file).size());
        }
        return sizes;
    };
    ASSERT_TRUE(waitFor([&] { return savedSizes() == QList<QSize>{QSize(400, 300), QSize(300, 400)}; }, 20000));

    static_cast<CenteredQueueListView*>(queue->listView())->moveHandler(1, 0);
    EXPECT_TRUE(waitFor([&] { return savedSizes() == QList<QSize>{QSize(300, 400), QSize(400, 300)}; }, 20000));
    EXPECT_TRUE(page->outputBar()->sessionOutputFiles().first().endsWith(QStringLiteral("/page-001.jpg")));
}

TEST(CameraCaptureHelpers, ColourKeysAndOutlineMapping)
{
    struct Case {
        const char* key;
        int mode;
    };
    for (const Case& c : {Case{"auto_optimize", 8}, Case{"auto", 0}, Case{"Auto", 8}, Case{" gray", 8},
                          Case{"gray", 3}, Case{"bw", 2}, Case{"none", 7}, Case{"xyz", 8}}) {
        EXPECT_EQ(cameraColorModeFromKey(QString::fromLatin1(c.key)), c.mode) << c.key;
    }
    const QPolygonF quad({QPointF(10, 10), QPointF(90, 10), QPointF(90, 60), QPointF(10, 60)});
    EXPECT_EQ(mapOutlineToImage(quad, QSize(100, 75), QSize(4000, 3000)).at(2), QPointF(3600, 2400));
    EXPECT_TRUE(mapOutlineToImage(quad, QSize(1920, 1080), QSize(4000, 3000)).isEmpty());
    EXPECT_TRUE(mapOutlineToImage(QPolygonF({QPointF(1, 1)}), QSize(100, 75), QSize(400, 300)).isEmpty());
}

} // namespace
