/*
 * Drives a camera capture page against a simulated camera rig and compares its queue, session
 * store, output files and status text. A shot goes through the coordinator's job processor, and
 * the pages of its result end up in the result queue and, while there is a repository, in the
 * session under the same page ids. Tests that swap the segmenter, drop the repository or change a
 * setting do so before the page is built, whereas a job processor is set afterwards because the
 * coordinator belongs to the page. Shots, live recognition and saves finish asynchronously, so the
 * tests poll for a state before they assert on it. The plain TEST cases check free helper
 * functions without a page.
 */
#include "doc-app/capture/capture_pipeline.h"
#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-app/tests/capture_test_support.h"
#include "doc-domain/config/app_config.h"
#include "doc-integration/camera/camera_capture_service.h"
#include "doc-integration/camera/camera_permission.h"
#include "doc-integration/tests/camera_test_support.h"
#include "doc-imaging/geometry/page_geometry.h"
#include "doc-imaging/tests/mask_file_segmenter.h"
#include "doc-ui/dialogs/bookcorrectiondialog.h"
#include "doc-recognition/models/model_directory.h"
#include "doc-recognition/tests/barcode_test_support.h"
#include "doc-ui/pages/capture/cameracapturepage.h"
#include "doc-ui/pages/capture/camerainterpolation.h"
#include "doc-ui/widgets/captureoutputbar.h"
#include "doc-ui/widgets/captureresultqueue.h"
#include "doc-ui/tests/cameracapturepage_test_support.h"
#include "doc-ui/widgets/apptopnav.h"
#include "doc-ui/widgets/cameradeviceinfopopover.h"
#include "doc-ui/widgets/captureworkspacepanel.h"

#include <QtCore/QDirIterator>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtCore/QThread>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace doc::integration;
using doc::integration::testing::waitFor;
using camera_page_test::CameraCapturePageTest;
using camera_page_test::deskWithSheet;
using camera_page_test::oneJobPage;

// Pages laid under the camera, found where the test puts them (fractions of
// the image), as the page instance network would find them.
class LaidOutPages final : public doc::vision::IPageInstanceSegmenter {
public:
    // Replaces the whole layout under the lock, so a test can change what lies under the camera
    // while the page is streaming. The next segment() call sees the new layout; an empty list
    // means that no page is found.
    void lay(const QList<QRectF>& pages)
    {
        const std::lock_guard lock(mutex_);
        pages_ = pages;
    }

    // Draws one mask per laid-out page at the size of the given image, white on black, and lets
    // MaskFileSegmenter turn the masks into a result. On a 1000 x 800 image the rectangle (0.1,
    // 0.08, 0.4, 0.84) becomes a white area at (100, 64) of 400 x 672 pixels.
    doc::vision::PageInstanceResult segment(const QImage& image, const std::atomic<bool>* cancel) override
    {
        QList<QImage> masks;
        {
            // The lock is held just while the rectangles are read and drawn. The delegated call
            // below runs without it, so lay() does not have to wait for that call.
            const std::lock_guard lock(mutex_);
            for (const QRectF& page : std::as_const(pages_)) {
                QImage mask(image.size(), QImage::Format_Grayscale8);
                // QImage leaves the pixels of a newly sized image uninitialised, so the background
                // has to be cleared before the page is drawn.
                mask.fill(0);
                // The temporary painter is destroyed at the end of this statement, so painting has
                // finished before the mask is appended to the list.
                QPainter(&mask).fillRect(QRectF(page.x() * image.width(), page.y() * image.height(),
                                                page.width() * image.width(), page.height() * image.height()),
                                         Qt::white);
                masks.append(mask);
            }
        }
        return doc::imaging::testing::MaskFileSegmenter(masks, {0.95f, 0.95f}).segment(image, cancel);
    }

    void releaseResources() override { }
    bool isLoaded() override { return true; }

private:
    // Guards pages_, which lay() writes and segment() reads; mutable access is not needed, as
    // neither method is const.
    std::mutex mutex_;
    QList<QRectF> pages_;
};

// What a job makes of a shot, without the models behind the real processing.
CaptureJobResult processedPage(quint64 requestId, const CaptureJobRequest& request)
{
    // scaled() ignores the aspect ratio by default, so the page is exactly 400 x 300 whatever the
    // shape of the photo, at 200 dpi.
    return oneJobPage(requestId, request, request.image.scaled(400, 300), 200);
}

// One page in the middle of the image: x runs from 0.3 to 0.7 and y from 0.08 to 0.92.
const QList<QRectF> kOnePage = {QRectF(0.3, 0.08, 0.4, 0.84)};
// The two pages meet at x = 0.5, so the spine is expected at half the image width.
const QList<QRectF> kSpread = {QRectF(0.1, 0.08, 0.4, 0.84), QRectF(0.5, 0.08, 0.4, 0.84)};


// Follows one shot from the preview to the JPEG on disk. The queue row, the stored page and the
// saved file must describe the same page.
TEST_F(CameraCapturePageTest, AShotBecomesAProcessedStoredPageAndIsSavedAsNamed)
{
    showPage(int(CaptureMode::Document));
    // Checked without waiting, so this relies on showPage() returning with a frame already on
    // display.
    EXPECT_EQ(page->workspacePanel()->cameraFrame().size(), QSize(960, 720));
    shoot();
    // The placeholder is in the queue and the session at once.
    ASSERT_TRUE(waitFor([&] { return page->resultQueue()->count() == 1; }));
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    const doc::app::CapturePageSummary stored = storedPage(0);
    EXPECT_EQ(stored.state, int(doc::app::CapturePageState::Ready));
    // The page id is what ties a queue row to its stored page; rows can move and sequences can be
    // shared by two pages of a spread.
    EXPECT_EQ(stored.pageId, page->resultQueue()->itemAt(0).pageId);

    // Saving writes page-001 into a folder named by the template.
    ASSERT_TRUE(waitFor([&] { return !page->outputBar()->sessionOutputFiles().isEmpty(); }, 20000));
    const QString file = page->outputBar()->sessionOutputFiles().first();
    EXPECT_TRUE(file.startsWith(output.path()));
    EXPECT_TRUE(file.endsWith(QStringLiteral("/page-001.jpg"))) << file.toStdString();
    EXPECT_TRUE(QFileInfo(file).dir().dirName().startsWith(QStringLiteral("采集件-")));
    // A QImage is null when its file is missing or cannot be decoded, so this proves that a
    // readable picture was written.
    EXPECT_FALSE(QImage(file).isNull());
}

// No shot is taken here; both the outline and the code come from the preview stream alone.
TEST_F(CameraCapturePageTest, TheLiveOutlineSettlesAndTheQrCodeIsReadWhileStreaming)
{
    AppConfig::instance().setCaptureValue(QStringLiteral("camera/custom/barcodeRecognition"), true);
    showPage(int(CaptureMode::IdCard));
    // The outline counts as stable only after live recognition has settled, which takes several
    // frames and therefore gets a longer timeout.
    ASSERT_TRUE(waitFor([&] { return !page->stableLiveOutlines().isEmpty(); }, 15000))
        << page->statusText().toStdString();
    EXPECT_EQ(page->workspacePanel()->documentQuads().size(), 1);
    ASSERT_TRUE(waitFor([&] { return !page->liveBarcodes().isEmpty(); }, 15000));
    EXPECT_EQ(page->liveBarcodes().first().text, QStringLiteral("VELLUMO-39"));
    // The panel is given one box for the one code, so the list of texts and the drawn boxes agree.
    EXPECT_EQ(page->workspacePanel()->barcodeRects().size(), 1);
}

// The first shot is held as the front side, and the second completes the pair. Both end as a
// single row and a single stored page.
TEST_F(CameraCapturePageTest, TwoSidesComposeIntoOneSheet)
{
    showPage(int(CaptureMode::Duplex));
    shoot();
    // duplexFrontSequence() is -1 while no front is waiting and otherwise holds the front's
    // sequence. The second shot must not come before the front's job is done, hence both
    // conditions.
    ASSERT_TRUE(waitFor([&] { return page->duplexFrontSequence() >= 0 && page->jobsInFlight() == 0; }, 30000));
    shoot();
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    // Back to -1: the composed pair is closed, and the next shot would be a front again.
    EXPECT_EQ(page->duplexFrontSequence(), -1);
    const CaptureItem sheet = page->resultQueue()->itemAt(0);
    EXPECT_EQ(sheet.taskId, QStringLiteral("camera.duplex"));
    EXPECT_EQ(storedPage(0).state, int(doc::app::CapturePageState::Ready));
    // The session must not keep the two sides next to the sheet, so one page is expected here as
    // well as in the queue.
    EXPECT_EQ(repository->sessionSnapshot(page->currentSession().sessionId).pages.size(), 1);
}

// Regression: cancelling a pair left its stored front page pending for good.
TEST_F(CameraCapturePageTest, ACancelledPairLeavesItsFrontFinishedWithTheReason)
{
    showPage(int(CaptureMode::Duplex));
    shoot();
    ASSERT_TRUE(waitFor([&] { return page->duplexFrontSequence() >= 0 && page->jobsInFlight() == 0; }, 30000));
    // Cancels the pair after its front was processed, when there is no running job left that could
    // settle the page's state.
    page->clearDuplexComposition();
    const doc::app::CapturePageSummary front = storedPage(0);
    EXPECT_NE(front.state, int(doc::app::CapturePageState::Pending));
    // The front stays as a row and as a stored page instead of being deleted; being excluded is
    // what keeps it out of the automatic save.
    EXPECT_TRUE(front.excluded);
    EXPECT_EQ(front.status, QStringLiteral("双面合成已取消"));
    EXPECT_EQ(front.taskId, QStringLiteral("camera.duplex.cancelled"));
    EXPECT_TRUE(front.warnings.contains(QStringLiteral("仅有单面，未加入自动保存")));
    // The queue row has to leave the pending state together with the stored page.
    EXPECT_FALSE(page->resultQueue()->itemAt(0).pending);
    EXPECT_EQ(page->statusText(), QStringLiteral("已清空双面合成，请重新拍摄正面。"));
}

// Regression: a side whose stored image could not be read back kept its
// shot in flight, and three of them closed the shutter for good.
TEST_F(CameraCapturePageTest, ARefusedReadBackFailsTheSideAtOnce)
{
    showPage(int(CaptureMode::Duplex));
    const QUuid sessionId = page->currentSession().sessionId;
    // The processor keeps its own copy of the shared pointer and of the session id, so it does not
    // depend on the fixture's members while a job runs.
    auto sessions = repository;
    page->coordinator()->setJobProcessor(
        [sessions, sessionId](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
            CaptureJobResult result;
            result.requestId = requestId;
            result.sequence = request.sequence;
            result.mode = request.mode;
            // The shot's stored page, whose image nobody can read back.
            for (const CaptureSessionPage& stored : sessions->sessionSnapshot(sessionId).pages) {
                // The session may hold pages of earlier shots too, so the page is picked by the
                // sequence of this request.
                if (stored.summary.sequence == request.sequence) {
                    // The result names a page that is already persisted and carries no processed
                    // image, so the page has to read the image back from the store.
                    result.persistedPages = {stored};
                }
            }
            return result;
        });
    // The live outline reports into the same status line, so every text the
    // line showed is kept rather than only the last one.
    QStringList shown;
    // Three rounds, because a shot that stayed in flight would count against the shutter's limit
    // and block a later round.
    for (int shot = 0; shot < 3; ++shot) {
        shoot();
        // Each shot leaves one finished page; waiting for it keeps the next
        // shot from landing while this one is still in flight.
        ASSERT_TRUE(waitFor(
            [&] {
                // Runs on each poll and appends a text only when it differs from the last one,
                // which gives the sequence of messages without repeats.
                if (shown.isEmpty() || shown.constLast() != page->statusText()) {
                    shown.append(page->statusText());
                }
                const QList<CaptureItem> items = page->resultQueue()->items();
                // Each round must add one finished row and leave no front waiting. After round 0
                // that is one row, after round 1 two rows; a front below 0 means that the next
                // shot starts a new pair and does not complete a failed one.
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
    // Dropped before showPage(), so that the page is built without a session store and has to
    // cache the images itself.
    repository.reset();
    showPage(int(CaptureMode::Document));
    page->coordinator()->setJobProcessor([](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
        CaptureJobResult result;
        result.requestId = requestId;
        result.sequence = request.sequence;
        result.mode = request.mode;
        result.dpi = 200;
        // One default-constructed page, whose image is null. The list is not empty, so the job
        // itself has delivered a page and the refusal happens when the queue takes it over.
        result.pages = {CaptureJobPage()};
        return result;
    });
    shoot();
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    const CaptureItem failed = page->resultQueue()->itemAt(0);
    // The placeholder ends as a finished but excluded row, so the user can see which shot was lost
    // and it does not count as stored.
    EXPECT_TRUE(failed.excluded);
    EXPECT_EQ(failed.status, QStringLiteral("图像写入会话缓存失败"));
}

// A book spread the processing could not flatten on its own, as the queue
// keeps it for manual correction.
CaptureItem spreadNeedingCorrection(int sequence)
{
    // The lines are in the pixels of the 400 x 300 image: the spine stands at x = 200, the left
    // page spans x from 20 to 200 and the right page from 200 to 380, both with y from 20 to 280.
    CaptureItem item;
    item.sequence = sequence;
    item.source = 1;
    item.dpi = 200;
    item.image = deskWithSheet(QSize(400, 300));
    // Correction works on the original photo, so the item carries it besides the page image; here
    // the two are the same picture.
    item.originalImage = item.image;
    item.taskId = QStringLiteral("camera.book.needs_correction");
    item.bookGeometry.spine = QPolygonF({{200, 20}, {200, 150}, {200, 280}});
    item.bookGeometry.left = QPolygonF({{20, 20}, {200, 20}, {200, 280}, {20, 280}});
    item.bookGeometry.right = QPolygonF({{200, 20}, {380, 20}, {380, 280}, {200, 280}});
    item.bookGeometry.confidence = 0.3;
    // The geometry counts only together with this flag; clearing it turns the item into an
    // ordinary page, as the reordering test does.
    item.hasBookGeometry = true;
    // Selects the right page of the spread; 1 stands for the left one.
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
    // Read back from the queue and not taken from the inserted copy, because the queue is what
    // gives the item its page id.
    const CaptureItem target = queue->itemAt(1);
    ASSERT_FALSE(target.pageId.isNull());
    ASSERT_TRUE(target.hasBookGeometry);

    // Shared between the test and the processor, which records each request it gets. It is read
    // only after the queue has settled.
    auto submitted = std::make_shared<QList<CaptureJobRequest>>();
    page->coordinator()->setJobProcessor(
        [submitted](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
            submitted->append(request);
            // Returns the right half of the 400 x 300 original, which matches the page selection
            // of 2.
            return oneJobPage(requestId, request, request.image.copy(200, 0, 200, 300), request.dpi);
        });
    // While the dialog is open the page before the spread is deleted; then the user applies.
    QTimer::singleShot(0, page.get(), [&] {
        auto* dialog = page->findChild<BookCorrectionDialog*>();
        // An ASSERT inside a lambda leaves the lambda and not the test, so a missing dialog shows
        // up again in the checks that follow.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->canvas()->geometry().spine, target.bookGeometry.spine);
        // With row 0 gone, the target moves from row 1 to row 0, while the request was made with
        // row 1. Only the page id still leads to it.
        EXPECT_TRUE(queue->removeBySequence(100));
        dialog->accept();
    });
    emit queue->bookCorrectionRequested(1, target);

    // One row is left: the page with sequence 100 was deleted, and the corrected page took the
    // place of the target.
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    ASSERT_EQ(submitted->size(), 1);
    const CaptureJobRequest& request = submitted->first();
    EXPECT_EQ(request.mode, int(CaptureMode::Book));
    // The job gets the whole original again, not the page cut out of it earlier.
    EXPECT_EQ(request.image.size(), QSize(400, 300));
    EXPECT_EQ(request.book.pageSelection, 2);
    // Set although the dialog was accepted without moving a line: accepting counts as the user's
    // decision on the geometry.
    EXPECT_TRUE(request.manualGeometry.manuallyAdjusted);
    EXPECT_EQ(request.timeoutMs, 12000);
    const doc::app::CapturePageSummary stored = storedPage(0);
    // The corrected page is stored under the sequence of its own job and no longer under the 101
    // of the page it replaces.
    EXPECT_EQ(stored.sequence, request.sequence);
    EXPECT_EQ(stored.taskId, QStringLiteral("camera.book"));
    EXPECT_EQ(stored.state, int(doc::app::CapturePageState::Ready));
    EXPECT_EQ(repository->sessionSnapshot(page->currentSession().sessionId).pages.size(), 1);
}

TEST_F(CameraCapturePageTest, ASpreadWithoutItsOriginalCannotBeCorrected)
{
    // Without a repository there is no stored original to fall back on, so the empty originalImage
    // set below really leaves the page without a source.
    repository.reset();
    showPage(int(CaptureMode::Book));
    CaptureItem item = spreadNeedingCorrection(7);
    item.originalImage = QImage();
    ASSERT_EQ(page->resultQueue()->insertItem(0, item), 0);
    // Called directly, because the request has to be refused before a dialog opens; there is no
    // event loop to wait for.
    page->handleBookCorrectionRequest(0, item);
    EXPECT_EQ(page->findChild<BookCorrectionDialog*>(), nullptr);
    EXPECT_EQ(page->statusText(), QStringLiteral("无法读取书籍原图，暂不能校正。"));
    // The refusal leaves the item as it was, still marked as needing correction.
    EXPECT_EQ(page->resultQueue()->itemAt(0).taskId, QStringLiteral("camera.book.needs_correction"));
}

// Regression: reordering the queue left the saved folder in the old order.
TEST_F(CameraCapturePageTest, ReorderedPagesAreSavedInTheirNewOrder)
{
    showPage(int(CaptureMode::Document));
    CaptureResultQueue* queue = page->resultQueue();
    CaptureItem wide = spreadNeedingCorrection(50);
    // The helper builds a book spread; the new task id and the cleared flag make it an ordinary
    // page. Both items are then told apart by their shape alone, 400 x 300 against 300 x 400.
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
    // Reads the sizes from the files on disk, in output order. A file that is not written yet
    // gives an empty size, so the comparison fails and the wait goes on.
    const auto savedSizes = [&] {
        QList<QSize> sizes;
        for (const QString& file : page->outputBar()->sessionOutputFiles()) {
            sizes.append(QImage(file).size());
        }
        return sizes;
    };
    ASSERT_TRUE(waitFor([&] { return savedSizes() == QList<QSize>{QSize(400, 300), QSize(300, 400)}; }, 20000));

    // Calls the handler that the list view uses for a move, here row 1 to row 0, without
    // simulating a drag. The cast relies on the queue's view being a CenteredQueueListView.
    static_cast<CenteredQueueListView*>(queue->listView())->moveHandler(1, 0);
    // No save is requested after the move; the reordering has to trigger it.
    EXPECT_TRUE(waitFor([&] { return savedSizes() == QList<QSize>{QSize(300, 400), QSize(400, 300)}; }, 20000));
    // File numbers follow the position in the queue, so the first file keeps its name while its
    // content is now the tall page.
    EXPECT_TRUE(page->outputBar()->sessionOutputFiles().first().endsWith(QStringLiteral("/page-001.jpg")));
}

// Keys are matched exactly: "Auto" and " gray" are neither lowercased nor trimmed, and end at 8
// like the unknown "xyz". That is the same mode as "auto_optimize".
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
    // From 100 x 75 to 4000 x 3000 both axes scale by 40, so the corner (90, 60) lands on (3600,
    // 2400).
    EXPECT_EQ(mapOutlineToImage(quad, QSize(100, 75), QSize(4000, 3000)).at(2), QPointF(3600, 2400));
    // A 16:9 preview does not show the same field as a 4:3 photo, so the outline is refused and
    // not stretched.
    EXPECT_TRUE(mapOutlineToImage(quad, QSize(1920, 1080), QSize(4000, 3000)).isEmpty());
    // Both sizes are 4:3 here, so it is the single point, too few for an outline, that gives the
    // empty result.
    EXPECT_TRUE(mapOutlineToImage(QPolygonF({QPointF(1, 1)}), QSize(100, 75), QSize(400, 300)).isEmpty());
}

// Guards against a single misread frame: a change from one page to two is first announced and
// takes effect only after it has been confirmed.
TEST_F(CameraCapturePageTest, ASpreadAfterASinglePageIsTrustedOnlyWhenSeenTwiceInARow)
{
    // The test keeps its own pointer, so it can change the layout after the page has taken the
    // segmenter.
    auto pages = std::make_shared<LaidOutPages>();
    pages->lay(kOnePage);
    segmenter = pages;
    showPage(int(CaptureMode::Book));
    ASSERT_TRUE(waitFor([&] { return page->trustedBookOutline().isUsable(); }, 15000))
        << page->statusText().toStdString();
    // Kind 1 is a single page and kind 2 a spread.
    EXPECT_EQ(page->trustedBookOutline().kind, 1);
    EXPECT_EQ(page->statusText(), QStringLiteral("已识别到曲面单页，可以拍照。"));

    pages->lay(kSpread);
    const QString confirming = QStringLiteral("检测到页面类型变化，正在确认，请保持书本不动。");
    ASSERT_TRUE(waitFor([&] { return page->statusText() == confirming; }, 15000)) << page->statusText().toStdString();
    // While the change is being confirmed, the outline of the single page stays the trusted one,
    // so there is no moment without an outline or with an unconfirmed one.
    EXPECT_EQ(page->trustedBookOutline().kind, 1);
    ASSERT_TRUE(waitFor([&] { return page->trustedBookOutline().kind == 2; }, 15000));
    EXPECT_TRUE(page->trustedBookOutline().isUsable());
    EXPECT_EQ(page->statusText(), QStringLiteral("已识别到左右两页，可以拍照。"));
}

TEST_F(CameraCapturePageTest, ABookShotNeedsAFreshTrustedOutline)
{
    // Starts with no pages laid out, so live recognition runs but has nothing to report.
    auto pages = std::make_shared<LaidOutPages>();
    segmenter = pages;
    showPage(int(CaptureMode::Book));
    // Nothing under the camera: no outline to shoot with.
    ASSERT_TRUE(waitFor([&] { return page->statusText() == QStringLiteral("未识别到当前页，请调整书本位置或光线"); }, 15000))
        << page->statusText().toStdString();
    shoot();
    EXPECT_EQ(page->statusText(), QStringLiteral("当前没有可信的书页轮廓，请保持书本不动，等待识别完成。"));
    // The shot is refused before a placeholder is made, so no row has to be cleaned up.
    EXPECT_EQ(page->resultQueue()->count(), 0);

    pages->lay(kSpread);
    ASSERT_TRUE(waitFor([&] { return page->trustedBookOutline().isUsable(); }, 15000));
    // Filled by the job processor through a reference and read once the queue has settled, when
    // the job has delivered its answer.
    CaptureJobRequest submitted;
    page->coordinator()->setJobProcessor([&](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
        submitted = request;
        return processedPage(requestId, request);
    });
    shoot();
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    // The preview's spread, in the photo's pixels.
    const QSize photo = submitted.image.size();
    // The outline was found on a preview frame, so it has to be rescaled before the job can use
    // it; source size and geometry must both refer to the photo.
    ASSERT_EQ(submitted.previewGeometry.kind, 2);
    EXPECT_EQ(submitted.previewGeometry.sourceSize, photo);
    EXPECT_TRUE(doc::imaging::isValidBookGeometry(submitted.previewGeometry.bookGeometry, photo));
    // kSpread puts the spine at half the width. The tolerance is an integer division: on a photo
    // 1600 pixels wide, x must be within 26 pixels of 800.
    EXPECT_NEAR(submitted.previewGeometry.bookGeometry.spine.first().x(), photo.width() / 2, photo.width() / 60);
}

// With live recognition switched off no outline can ever come, so a book
// shot must not wait for one: the job finds the pages on the photo.
TEST_F(CameraCapturePageTest, ABookShotWithLiveRecognitionOffGoesAheadWithoutAnOutline)
{
    // Finds no pages either, so no outline can reach the request by way of the segmenter.
    segmenter = std::make_shared<LaidOutPages>();
    AppConfig::instance().setCaptureValue(QStringLiteral("camera/book/livePreviewRecognition"), false);
    showPage(int(CaptureMode::Book));
    CaptureJobRequest submitted;
    page->coordinator()->setJobProcessor([&](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
        submitted = request;
        return processedPage(requestId, request);
    });
    shoot();
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    // The job did get a photo, while its preview geometry stays unusable; the processing has to
    // find the pages itself.
    EXPECT_FALSE(submitted.image.isNull());
    EXPECT_FALSE(submitted.previewGeometry.isUsable());
    EXPECT_NE(page->statusText(), QStringLiteral("当前没有可信的书页轮廓，请保持书本不动，等待识别完成。"));
}

// Auto capture shoots a page once it has settled, not again while it lies
// there, and the next page once it is turned in.
TEST_F(CameraCapturePageTest, APageTurnedUnderTheCameraIsShotOnceItSettles)
{
    struct Case {
        const char* name;
        CaptureMode mode;
        bool pagesFound;
    };
    for (const Case& c : {Case{"book", CaptureMode::Book, true}, Case{"keep original", CaptureMode::Original, false},
                          Case{"id card", CaptureMode::IdCard, false}}) {
        SCOPED_TRACE(c.name);
        auto pages = std::make_shared<LaidOutPages>();
        // Book mode gets a spread to find. The other two modes run with a segmenter that finds
        // nothing, so their shots must come about without page instances.
        if (c.pagesFound) {
            pages->lay(kSpread);
        }
        segmenter = pages;
        AppConfig::instance().setCaptureValue(QStringLiteral("camera/custom/pageTurnAutoCapture"), true);
        showPage(int(c.mode));
        page->coordinator()->setJobProcessor(
            [](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
                return processedPage(requestId, request);
            });
        // shoot() is not called anywhere in this test: the first page has to be captured by the
        // automatic trigger.
        ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
        // The same page stays under the camera: no second shot.
        QTest::qWait(2500);
        EXPECT_EQ(page->resultQueue()->count(), 1);

        // Swaps the sheet in the camera picture while the laid-out pages stay the same, so in book
        // mode the turn has to be noticed from the image and not from a changed outline.
        FakeCameraRig::instance().showPage("/dev/video7", deskWithSheet(QSize(1600, 1200), 1));
        ASSERT_TRUE(queueSettled(2)) << page->statusText().toStdString();
        // The page is destroyed before the first sheet comes back. Otherwise the swap would look
        // like another turned page, and the next case would not start from the same picture.
        page.reset();
        FakeCameraRig::instance().showPage("/dev/video7", deskWithSheet(QSize(1600, 1200)));
    }
}

// When the last page is removed, the saved output has to go with it, and nothing empty may be left
// behind.
TEST_F(CameraCapturePageTest, RemovingTheLastSavedPageDeletesItsFile)
{
    showPage(int(CaptureMode::Original));
    page->coordinator()->setJobProcessor([](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
        return processedPage(requestId, request);
    });
    shoot();
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    ASSERT_TRUE(waitFor([&] { return !page->outputBar()->sessionOutputFiles().isEmpty(); }, 20000));
    const QString file = page->outputBar()->sessionOutputFiles().first();
    // A path in the output list is not yet proof of a file, so its existence is awaited before the
    // removal is tested.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(file); }, 20000));

    ASSERT_TRUE(page->resultQueue()->removeBySequence(page->resultQueue()->itemAt(0).sequence));
    EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(file); }, 10000)) << file.toStdString();
    // The folder was made for this session, so it goes together with its last file.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).absolutePath()));
    EXPECT_TRUE(page->outputBar()->sessionOutputFiles().isEmpty());
}

// "完成并新建" pressed while a save runs waits for it; a failed save says so
// instead of leaving the request silently dropped.
TEST_F(CameraCapturePageTest, AFinishWaitingForAFailedSaveReportsTheFailure)
{
    showPage(int(CaptureMode::Original));
    // The test emits the coordinator's save signals itself, which lets it choose the order of
    // start and failure without a real save.
    CaptureSessionCoordinator* saves = page->coordinator();
    const QString waiting = QStringLiteral("已接收完成操作，正在等待当前采集件保存。");
    struct Case {
        const char* name;
        bool anotherSaveStarts;
        const char* shown;
    };
    for (const Case& c : {Case{"failed", false, "当前采集保存失败，已保留页面队列：磁盘已满"},
                          Case{"superseded by the next save", true, "已接收完成操作，正在等待当前采集件保存。"}}) {
        SCOPED_TRACE(c.name);
        // Makes the page believe that a save is running, so the finish below has to wait for it.
        emit saves->saveStarted();
        page->finishAndStartNew();
        ASSERT_EQ(page->statusText(), waiting);
        emit saves->saveFailed(QStringLiteral("磁盘已满"));
        // The new save starts before the event loop runs again. The waiting request must then
        // attach itself to the new save, and the failure of the old one must not end it.
        if (c.anotherSaveStarts) {
            emit saves->saveStarted();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(page->statusText(), QString::fromUtf8(c.shown));
        // Ends the wait that the superseded case still has, so the round does not leave a finish
        // request behind.
        emit saves->saveFailed(QStringLiteral("磁盘已满"));
        QCoreApplication::processEvents();
    }
}

// A camera with interpolated sizes opens at its native size with the largest
// of them chosen; moving between them keeps the camera running, a smaller
// real size reopens it, and the choice is kept per device.
TEST_F(CameraCapturePageTest, ResolutionChoicesAreKeptPerDeviceAndReopenOnlyWhenNeeded)
{
    FakeCameraSetup camera = doc::integration::testing::fakeCamera(
        "usb\\vid_2bdf&pid_0281\\demo", {doc::integration::testing::jpeg(3264, 2448, 5), doc::integration::testing::jpeg(1280, 960, 15)},
        {2.0, 15.0});
    camera.source = deskWithSheet(QSize(1600, 1200));
    FakeCameraRig::instance().setDevices({camera});
    // An invalid value clears a choice remembered for this device, so the first page starts from
    // the default.
    AppConfig::instance().setCaptureValue(previewResolutionSettingsKey(doc::integration::testing::idOf(camera)), QVariant());
    // Reads the fixture's page at the time of the call, so the same check serves both pages built
    // below. The camera service can still be absent, hence the order of the two conditions.
    const auto devicesListed = [&] { return page->cameraService() && !page->offeredPreviewResolutions().isEmpty(); };
    page = std::make_unique<CameraCapturePage>(nullptr, repository, segmenter);
    page->show();
    ASSERT_TRUE(waitFor(devicesListed, 15000)) << page->statusText().toStdString();
    // The interpolated sizes keep the 4:3 shape and grow by pixel count: 4899 x 3674 is about 18
    // million pixels, against about 8 million for the real 3264 x 2448.
    EXPECT_EQ(page->selectedPreviewResolution(), QSize(4899, 3674));
    // An interpolated size cannot be requested from the camera, so it resolves to the real size
    // from which it is computed.
    EXPECT_EQ(page->resolveOpenResolution(QSize(4899, 3674)), QSize(3264, 2448));
    EXPECT_TRUE(page->offeredPreviewResolutions().contains(QSize(3651, 2739)));

    // 4619 x 3464, about 16 million pixels, is computed from the same real size as the current
    // choice, so the camera need not reopen and no switching message appears.
    page->onPreviewResolutionChangeRequested(QSize(4619, 3464));
    EXPECT_NE(page->statusText(), QStringLiteral("正在切换预览分辨率…"));
    // A real size other than the open one, so the device has to be reopened. The message is there
    // at once, while the new frame size arrives later.
    page->onPreviewResolutionChangeRequested(QSize(1280, 960));
    EXPECT_EQ(page->statusText(), QStringLiteral("正在切换预览分辨率…"));
    ASSERT_TRUE(waitFor([&] { return page->workspacePanel()->cameraFrame().size() == QSize(1280, 960); }, 15000));

    // A second page for the same device. The assignment destroys the first page only after the new
    // one has been constructed, so the choice must not depend on being written when the old page
    // closes.
    page = std::make_unique<CameraCapturePage>(nullptr, repository, segmenter);
    page->show();
    ASSERT_TRUE(waitFor(devicesListed, 15000));
    EXPECT_EQ(page->selectedPreviewResolution(), QSize(1280, 960));
}

TEST(CameraCaptureHelpers, FrameSignaturesSeeWhereTheFrameChanged)
{
    const QImage frame = deskWithSheet(QSize(640, 480));
    QImage rightChanged = frame;
    // The filled area spans x from 330 to 610 in a frame 640 wide, so it lies entirely in the
    // right half.
    QPainter(&rightChanged).fillRect(QRect(330, 30, 280, 420), Qt::white);

    const QByteArray whole = computeFrameSignature(frame, false);
    const QByteArray halves = computeFrameSignature(frame, true);
    // A signature is one leading byte plus 768 bytes per region: 769 for the whole frame, 1537
    // when the halves are kept apart.
    ASSERT_EQ(whole.size(), 1 + 768);
    ASSERT_EQ(halves.size(), 1 + 2 * 768);
    EXPECT_EQ(frameSignatureDifference(whole, whole), 0.0);
    // Another pixel format of the same picture gives the same signature.
    EXPECT_LT(frameSignatureDifference(computeFrameSignature(frame.convertToFormat(QImage::Format_RGB888), true), halves), 1.5);
    EXPECT_LT(frameSignatureDifference(computeFrameSignature(frame.convertToFormat(QImage::Format_Grayscale8), true), halves), 1.5);
    // A change in one half counts in full with halves and is diluted over the whole frame.
    const double byHalves = frameSignatureDifference(computeFrameSignature(rightChanged, true), halves);
    const double byWhole = frameSignatureDifference(computeFrameSignature(rightChanged, false), whole);
    EXPECT_GT(byHalves, 60.0);
    // The whole frame averages the changed half with the unchanged one, so about half the
    // difference remains: 90 by halves would give 45, with a tolerance of 15.
    EXPECT_NEAR(byWhole, byHalves / 2, byHalves / 6);
    // Signatures that cannot be compared differ by everything.
    EXPECT_TRUE(computeFrameSignature(QImage(QSize(1, 1), QImage::Format_RGB32), false).isEmpty());
    // The lengths differ, 769 against 1537, so the result is the largest difference a byte can
    // have. Callers then see a changed frame and never a match.
    EXPECT_EQ(frameSignatureDifference(whole, halves), 255.0);
    // Two empty signatures are equal as bytes, yet they count as fully different: without a
    // signature nothing is known about the frame.
    EXPECT_EQ(frameSignatureDifference(QByteArray(), QByteArray()), 255.0);
}

TEST(CameraCaptureHelpers, BookContourFitsFollowTheSensitivity)
{
    const QSize frame(1000, 800);
    PreviewPageGeometry spread;
    spread.kind = 2;
    // A flat spread with its spine at x = 500 and pages 400 pixels wide on either side. The spine
    // has three points, which matters for the pairing checks further down.
    spread.bookGeometry.spine = QPolygonF({QPointF(500, 100), QPointF(500, 400), QPointF(500, 700)});
    spread.bookGeometry.left = QPolygonF({QPointF(100, 100), QPointF(500, 100), QPointF(500, 700), QPointF(100, 700)});
    spread.bookGeometry.right = QPolygonF({QPointF(500, 100), QPointF(900, 100), QPointF(900, 700), QPointF(500, 700)});
    spread.sourceSize = frame;
    spread.previewRequestId = 1;
    spread.submittedAtMs = 10;
    spread.completedAtMs = 20;
    ASSERT_TRUE(spread.isUsable());
    // Returns the same spread moved sideways. A plain shift moves each point by the same distance,
    // so the mean shift is exactly dx and can be compared with the limit directly.
    const auto shifted = [&](double dx) {
        PreviewPageGeometry moved = spread;
        moved.bookGeometry = spread.bookGeometry.mapped(QTransform::fromTranslate(dx, 0));
        // A new request id makes this a separate reading and not the same one compared with
        // itself.
        moved.previewRequestId = 2;
        return moved;
    };
    struct Case {
        int sensitivity;
        double shift;
        bool fits;
    };
    // Limits relative to the 800-pixel side: mean 0.009 at 0, 0.015 at 50, 0.021 at 100.
    for (const Case& c : {Case{50, 11.0, true}, Case{50, 13.0, false}, Case{0, 7.0, true}, Case{0, 8.0, false},
                          Case{100, 16.0, true}, Case{100, 17.5, false}}) {
        // The shifts lie just on either side of the limits. At 50, 11 / 800 = 0.01375 passes and
        // 13 / 800 = 0.01625 does not; at 0, 0.00875 passes against 0.009 and 0.01 fails; at 100,
        // 0.02 passes against 0.021 and 0.021875 fails.
        const BookContourFit fit = evaluateBookContourFit(spread, shifted(c.shift), c.sensitivity);
        EXPECT_EQ(fit.fits, c.fits) << c.sensitivity << " " << c.shift;
        EXPECT_NEAR(fit.meanShiftRatio, c.shift / 800, 1e-9);
    }
    const BookContourFit atFifty = evaluateBookContourFit(spread, shifted(0), 50);
    EXPECT_DOUBLE_EQ(atFifty.meanLimitRatio, 0.015);
    // The limit for a single point is three times the mean limit, so in the uniform shifts above
    // it is the mean that decides.
    EXPECT_DOUBLE_EQ(atFifty.maximumLimitRatio, 0.045);

    // Outlines that cannot be paired are never a fit.
    PreviewPageGeometry fewerPoints = shifted(0);
    // The last point is taken off and put back, then one more is inserted, which leaves four spine
    // points against three. The line itself is unchanged, so the count alone prevents the pairing.
    fewerPoints.bookGeometry.spine.removeLast();
    fewerPoints.bookGeometry.spine.append(QPointF(500, 700));
    fewerPoints.bookGeometry.spine.insert(1, QPointF(500, 250));
    PreviewPageGeometry otherFrame = shifted(0);
    // One pixel more in height is enough: the shapes are identical, but they refer to another
    // frame.
    otherFrame.sourceSize = QSize(1000, 801);
    for (const PreviewPageGeometry& other : {fewerPoints, otherFrame, PreviewPageGeometry()}) {
        const BookContourFit fit = evaluateBookContourFit(spread, other, 50);
        EXPECT_FALSE(fit.fits);
        // -1 marks that nothing was measured; a 0 would read as a perfect match.
        EXPECT_EQ(fit.meanShiftRatio, -1.0);
    }
}

// "编辑处理" in the top bar takes the captured pages to the editor, unless
// there are none or they are meant for the document the editor has open.
TEST_F(CameraCapturePageTest, EditInTheTopBarHandsOverOnlyAQueueNotMeantForInsertion)
{
    showPage(int(CaptureMode::Document));
    page->coordinator()->setJobProcessor(
        [](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
            return processedPage(requestId, request);
        });
    QPushButton* edit = nullptr;
    for (QPushButton* button : page->findChildren<QPushButton*>()) {
        // Both properties are checked, as the navigation section alone need not identify this
        // button among the page's other buttons.
        if (button->property("navSection").toInt() == AppTopNav::Edit && button->property("iconName").isValid()) {
            edit = button;
        }
    }
    ASSERT_NE(edit, nullptr);
    struct Case {
        bool pages;
        bool insertMode;
        bool handedOver;
    };
    for (const Case c : {Case{false, false, false}, Case{false, true, false}, Case{true, true, false},
                         Case{true, false, true}}) {
        SCOPED_TRACE(::testing::Message() << "pages " << c.pages << " insert " << c.insertMode);
        // Shoots when the case needs a page and the queue has none, so a case does not depend on
        // what the previous one left there. The cases without pages run first, while the queue is
        // still empty.
        if (c.pages && page->resultQueue()->count() == 0) {
            shoot();
            ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
        }
        if (c.insertMode) {
            page->enterInsertMode(2);
        } else {
            page->leaveInsertMode();
        }
        // The spies are created after the mode change, so they count just what the click causes.
        QSignalSpy opened(page.get(), &CameraCapturePage::openCapturedSessionRequested);
        QSignalSpy plain(page.get(), &CameraCapturePage::editRequested);
        QTest::mouseClick(edit, Qt::LeftButton);
        EXPECT_EQ(opened.size(), c.handedOver ? 1 : 0);
        // The click must give exactly one of the two signals: either the session is handed over or
        // the editor is merely opened.
        EXPECT_EQ(plain.size(), c.handedOver ? 0 : 1);
        if (c.handedOver && !opened.isEmpty()) {
            const auto token = opened.first().at(0).value<doc::app::CaptureSessionToken>();
            EXPECT_EQ(token.sessionId, page->currentSession().sessionId);
            // The token carries no pages; whoever receives it looks them up in the repository, so
            // the session must still hold the page.
            EXPECT_EQ(repository->sessionSnapshot(token.sessionId).pages.size(), 1);
        }
    }
}

// Retaking row 1 of 3 puts the new shot at row 1; the old page leaves the
// list and the session only once the new one has arrived.
TEST_F(CameraCapturePageTest, ARetakenPageIsReplacedAtItsPlace)
{
    showPage(int(CaptureMode::Document));
    page->coordinator()->setJobProcessor(
        [](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
            return processedPage(requestId, request);
        });
    for (int shot = 1; shot <= 3; ++shot) {
        shoot();
        ASSERT_TRUE(queueSettled(shot)) << page->statusText().toStdString();
    }
    // Kept as the reference for what may change: after the retake, rows 0 and 2 must have the same
    // ids as here.
    const QList<CaptureItem> before = page->resultQueue()->items();

    emit page->resultQueue()->retakeRequested(1);
    // While the new shot is on its way both are there, the new one first.
    ASSERT_EQ(page->resultQueue()->count(), 4);
    EXPECT_TRUE(page->resultQueue()->itemAt(1).pending);
    EXPECT_EQ(page->resultQueue()->itemAt(2).pageId, before.at(1).pageId);
    // A second retake while the camera works changes nothing.
    emit page->resultQueue()->retakeRequested(0);
    EXPECT_EQ(page->resultQueue()->count(), 4);

    // The count goes from four to three, because the old page is removed once the new one is
    // ready.
    ASSERT_TRUE(queueSettled(3)) << page->statusText().toStdString();
    const QList<CaptureItem> after = page->resultQueue()->items();
    EXPECT_EQ(after.at(0).pageId, before.at(0).pageId);
    EXPECT_EQ(after.at(2).pageId, before.at(2).pageId);
    // Sequences count shots and not rows: the first three shots took 0, 1 and 2, so the retake is
    // 3 although it sits in row 1.
    EXPECT_EQ(after.at(1).sequence, 3);
    EXPECT_FALSE(after.at(1).excluded);
    EXPECT_EQ(page->resultQueue()->rowOfPage(before.at(1).pageId), -1);
    const auto stored = repository->sessionSnapshot(page->currentSession().sessionId).pages;
    ASSERT_EQ(stored.size(), 3);
    for (int row = 0; row < 3; ++row) {
        // The session must follow the queue's order too; a new page simply appended to the store
        // would be at row 2 here.
        EXPECT_EQ(stored.at(row).summary.pageId, after.at(row).pageId) << row;
    }
}

// Regression: the retaken page was removed before the new shot existed, so
// a shot that could not start, failed or came back blank lost the page.
TEST_F(CameraCapturePageTest, ARetakeThatFailsKeepsThePage)
{
    enum class Failure { CannotStart, NoPhoto, ProcessingFails, Blank };
    // Atomic because the test sets it while the processor reads it from a job.
    std::atomic<Failure> failure = Failure::CannotStart;
    showPage(int(CaptureMode::Document));
    page->coordinator()->setJobProcessor(
        [&failure](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
            CaptureJobResult result = processedPage(requestId, request);
            // Sequences 0 and 1 are the two good shots taken first, so only retakes can be made to
            // fail.
            if (request.sequence >= 2 && failure == Failure::ProcessingFails) {
                result.status = int(CaptureJobStatus::Failed);
                result.message = QStringLiteral("处理失败");
                // A failed result must not deliver a page; otherwise there would be something to
                // put in place of the old one.
                result.pages.clear();
            }
            result.blankPage = request.sequence >= 2 && failure == Failure::Blank;
            return result;
        });
    for (int shot = 1; shot <= 2; ++shot) {
        shoot();
        ASSERT_TRUE(queueSettled(shot)) << page->statusText().toStdString();
    }
    const QUuid kept = page->resultQueue()->itemAt(1).pageId;
    const QUuid session = page->currentSession().sessionId;
    // Reads the ids afresh on each call, so the store can be checked after each case.
    const auto storedIds = [&] {
        QList<QUuid> ids;
        for (const auto& stored : repository->sessionSnapshot(session).pages) {
            ids.append(stored.summary.pageId);
        }
        return ids;
    };

    struct Case {
        Failure failure;
        int pagesAfter;  // a failed shot stays as a failed page beside the old one
        const char* status;
    };
    // The camera is still busy with the photo it was not waited for: that
    // case comes last.
    for (const Case c : {Case{Failure::CannotStart, 2, "请先在实时预览中拖拽选区。"},
                         Case{Failure::ProcessingFails, 3, "处理失败"},
                         Case{Failure::Blank, 2, "检测到空白页，已从页面队列中删除。"},
                         Case{Failure::NoPhoto, 3, "高拍仪静态拍照没有返回图像"}}) {
        SCOPED_TRACE(c.status);
        failure = c.failure;
        // Region mode without a selected area refuses to shoot, which gives a retake that never
        // gets as far as a placeholder.
        page->setCaptureMode(int(c.failure == Failure::CannotStart ? CaptureMode::Region : CaptureMode::Document));
        const int pagesBefore = page->resultQueue()->count();
        emit page->resultQueue()->retakeRequested(1);
        if (c.failure == Failure::NoPhoto) {
            // Stands in for the camera's answer: a null image arrives for the shot in progress, so
            // the test does not wait for the real photo.
            emit page->cameraService()->stillImageCaptured(QImage(), true);
        }
        // Adds what the case leaves behind to the rows before it. With two rows before, a
        // processing failure gives 2 + 3 - 2 = 3, and a blank page 2 + 2 - 2 = 2.
        ASSERT_TRUE(queueSettled(pagesBefore + c.pagesAfter - 2)) << page->statusText().toStdString();
        EXPECT_EQ(page->statusText(), QString::fromUtf8(c.status));
        // Looked up by id, because a failed page inserted at row 1 pushes the kept page down to
        // row 2.
        const int row = page->resultQueue()->rowOfPage(kept);
        ASSERT_GE(row, 0);
        EXPECT_FALSE(page->resultQueue()->itemAt(row).excluded);
        EXPECT_TRUE(storedIds().contains(kept));
        EXPECT_EQ(storedIds().size(), page->resultQueue()->count());
        // The failed shot sits where the new page would have gone.
        if (c.pagesAfter == 3) {
            EXPECT_EQ(row, 2);
            EXPECT_TRUE(page->resultQueue()->itemAt(1).excluded);
            QString error;
            // Removes the failed page, so the next case again starts with two rows and the kept
            // page at row 1.
            ASSERT_TRUE(page->resultQueue()->removeRow(1, &error)) << error.toStdString();
        }
    }
}

// Insert mode while a shot is still processing, after earlier shots: the
// earlier session keeps its pages, the running job is dropped, and the
// insertion holds only what is shot from then on.
TEST_F(CameraCapturePageTest, InsertModeStartsAFreshSessionAndDropsTheRunningJob)
{
    // Shared with the running job: hold keeps it inside the processor, and release lets it go. The
    // first shot runs through because hold is still false.
    std::atomic<bool> hold = false;
    std::atomic<bool> release = false;
    showPage(int(CaptureMode::Document));
    page->coordinator()->setJobProcessor(
        [&](quint64 requestId, const CaptureJobRequest& request, const auto& state, const auto&) {
            // Also ends when the job is cancelled, so a dropped job does not occupy its thread for
            // the rest of the test.
            while (hold && !release && !state->cancelled) {
                QThread::msleep(5);
            }
            return processedPage(requestId, request);
        });
    shoot();
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    hold = true;
    shoot();
    // Makes sure that the second shot is really being processed and its placeholder is in the
    // queue before insert mode starts.
    ASSERT_TRUE(waitFor([&] { return page->jobsInFlight() == 1 && page->resultQueue()->count() == 2; }));
    const QUuid earlier = page->currentSession().sessionId;

    page->enterInsertMode(0);
    // Checked at once: the page stops counting the job the moment insert mode starts, without
    // waiting for the processor to return.
    EXPECT_EQ(page->jobsInFlight(), 0);
    EXPECT_EQ(page->resultQueue()->count(), 0);
    const QUuid fresh = page->currentSession().sessionId;
    EXPECT_NE(fresh, earlier);
    // The earlier session is frozen and not deleted, so the pages shot before insert mode are kept
    // there.
    EXPECT_TRUE(repository->sessionSnapshot(earlier).frozen);
    // The position passed is 0 and the label says page 1: the argument counts from zero, the text
    // from one.
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("cameraInsertModeLabel"))->text(),
              QStringLiteral("插入模式：采集页将插入当前文档第 1 页后，同时按输出设置保存。"));
    release = true;
    // Gives a late answer time to reach the page. An absence cannot be polled for, so a fixed wait
    // is needed before the count is checked.
    QTest::qWait(200);
    EXPECT_EQ(page->resultQueue()->count(), 0) << "the dropped job's answer stays out";

    hold = false;
    shoot();
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    auto* insert = page->findChild<QPushButton*>(QStringLiteral("cameraInsertButton"));
    ASSERT_TRUE(insert->isVisible());
    ASSERT_TRUE(insert->isEnabled());
    QSignalSpy inserted(page.get(), &CameraCapturePage::insertCapturedSessionRequested);
    insert->click();
    ASSERT_EQ(inserted.size(), 1);
    const auto token = inserted.first().at(0).value<doc::app::CaptureSessionToken>();
    EXPECT_EQ(token.sessionId, fresh);
    // One page: the shot made after insert mode began. Neither the earlier page nor the dropped
    // one has slipped into the insertion.
    EXPECT_EQ(repository->sessionSnapshot(fresh).pages.size(), 1);
}

// "平整单张" without the page geometry model: the live view says that the
// outline and page-turn capture are off, and the shot, kept whole, says so
// on its queue item, in its stored page and in the banner.
TEST_F(CameraCapturePageTest, AFlatShotThatCouldNotBeCroppedIsMarked)
{
    // An empty folder that stands for a model directory without models. It lives until the test
    // ends, so the path remains valid while the job runs.
    QTemporaryDir noModels;
    showPage(int(CaptureMode::Document));
    // The live view looks in the real model directory, so its hint can be expected only on a
    // machine where the model is absent. The shot below does not depend on this.
    if (!doc::imaging::isPageGeometryModelPresent(cachedModelDirectory())) {
        const QString off = QStringLiteral("缺少页面几何模型：实时轮廓和翻页自动拍摄已关闭，拍照保留整幅画面");
        EXPECT_TRUE(waitFor([&] {
            const QList<QLabel*> labels = page->workspacePanel()->findChildren<QLabel*>();
            return std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel* label) { return label->text() == off; });
        }));
    }
    page->coordinator()->setJobProcessor(
        [models = noModels.path()](quint64 requestId, CaptureJobRequest request, const auto& state, const auto& segmenter) {
            // The request is taken by value so that its model folder can be replaced before the
            // real processing runs. That makes the missing model certain, whatever is installed.
            request.modelsRoot = models;
            return processCaptureJob(requestId, request, state, segmenter);
        });
    shoot();
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    const QString warning = QStringLiteral("未裁剪：缺少页面几何模型，已保留整幅画面");
    const CaptureItem item = page->resultQueue()->itemAt(0);
    EXPECT_EQ(item.status, QStringLiteral("未裁剪（已保留整幅画面）"));
    EXPECT_TRUE(item.warnings.contains(warning)) << item.warnings.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(item.excluded) << "the whole frame is still saved";
    // The mark must also be in the session, so that it is still there when the pages are loaded
    // from the store.
    EXPECT_EQ(storedPage(0).status, item.status);
    EXPECT_EQ(page->statusText(), QStringLiteral("已拍照，但未裁剪：缺少页面几何模型，已保留整幅画面。"));
}

// A document camera whose largest format is too slow for the preview: the
// preview runs lower, while shots are taken at the chosen capture
// resolution, or at the device's largest size.
TEST_F(CameraCapturePageTest, ShotsAreTakenAtTheCaptureResolutionNotThePreviewSize)
{
    FakeCameraSetup camera = doc::integration::testing::fakeCamera(
        "/dev/video7", {doc::integration::testing::jpeg(3264, 2448, 5), doc::integration::testing::jpeg(1920, 1080, 30)},
        {2.0, 30.0});
    // The size offered for still photos is given separately from the preview formats, which lets a
    // shot be larger than the running preview.
    camera.photoResolutions = {QSize(3264, 2448)};
    camera.source = deskWithSheet(QSize(1600, 1200));
    FakeCameraRig::instance().setDevices({camera});
    // Clears a remembered choice before the page is built, so the page itself picks the lower
    // preview size.
    AppConfig::instance().setCaptureValue(previewResolutionSettingsKey(doc::integration::testing::idOf(camera)), QVariant());
    showPage(int(CaptureMode::Document));
    std::mutex mutex;
    QList<QSize> sources;
    page->coordinator()->setJobProcessor(
        [&](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
            const std::lock_guard lock(mutex);
            sources.append(request.image.size());
            // Passes the image on unscaled, so the size of the queue item shows the size at which
            // the shot was taken.
            return oneJobPage(requestId, request, request.image, 200);
        });
    ASSERT_TRUE(waitFor([&] { return page->workspacePanel()->cameraFrame().size() == QSize(1920, 1080); }, 15000))
        << "the preview is lowered for its frame rate";
    shoot();
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    // Nothing was chosen yet, so the shot uses the device's largest size although the preview runs
    // at 1920 x 1080.
    EXPECT_EQ(page->resultQueue()->itemAt(0).size, QSize(3264, 2448));

    // An explicit choice also applies to shots: the next one is taken at 1920 x 1080 and no longer
    // at the largest size.
    page->onPreviewResolutionChangeRequested(QSize(1920, 1080));
    shoot();
    ASSERT_TRUE(queueSettled(2)) << page->statusText().toStdString();
    EXPECT_EQ(page->resultQueue()->itemAt(1).size, QSize(1920, 1080));
    const std::lock_guard lock(mutex);
    // Compares what reached the processor, in shot order. This rules out that a smaller frame was
    // enlarged only after it was taken.
    EXPECT_EQ(sources, (QList<QSize>{QSize(3264, 2448), QSize(1920, 1080)}));
}

// Correcting one page of a spread: both pages came from one shot, yet only
// the corrected one is replaced, in the queue and in the session alike.
TEST_F(CameraCapturePageTest, CorrectingOnePageOfASpreadReplacesThatPageOnly)
{
    showPage(int(CaptureMode::Book));
    CaptureResultQueue* queue = page->resultQueue();
    std::atomic<bool> fail = false;
    page->coordinator()->setJobProcessor(
        [&fail](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
            if (fail) {
                return makeFailedCaptureJobResult(requestId, request, int(CaptureJobStatus::Failed),
                                                  QStringLiteral("处理失败"));
            }
            // The same left half is returned whichever page is corrected. It serves as a marker:
            // 200 x 300 can be told from the 400 x 300 of the uncorrected pages.
            return oneJobPage(requestId, request, request.image.copy(0, 0, 200, 300), request.dpi);
        });
    struct Case {
        const char* name;
        int row;
        bool fails;
    };
    for (const Case c : {Case{"left", 0, false}, Case{"right", 1, false}, Case{"failed", 1, true}}) {
        SCOPED_TRACE(c.name);
        // A fresh session holding the two pages of one shot.
        QString error;
        const doc::app::CaptureSessionToken token = repository->createSession(1, &error);
        // Both pages carry sequence 5, as they come from one shot. The sequence therefore cannot
        // tell them apart, and a replacement that went by it would hit both.
        CaptureItem left = spreadNeedingCorrection(5);
        left.bookSelection = 1;
        const CaptureItem right = spreadNeedingCorrection(5);
        ASSERT_TRUE(repository->commitCapturedPages(token.sessionId, 5, {left, right}, 2).succeeded());
        // Loads the prepared session into the page, so the queue rows have the ids that the store
        // gave them.
        page->adoptSession(token);
        ASSERT_EQ(queue->count(), 2);
        const QList<CaptureItem> before = queue->items();
        fail = c.fails;

        // Runs once the dialog is open and accepts it unchanged; that is enough to submit the
        // correction.
        QTimer::singleShot(0, page.get(), [&] {
            auto* dialog = page->findChild<BookCorrectionDialog*>();
            ASSERT_NE(dialog, nullptr);
            dialog->accept();
        });
        emit queue->bookCorrectionRequested(c.row, before.at(c.row));
        ASSERT_TRUE(waitFor([&] { return page->jobsInFlight() == 0; })) << page->statusText().toStdString();
        // The job count can reach zero while a row is still marked as pending, so the rows are
        // awaited separately.
        ASSERT_TRUE(waitFor([&] {
            const QList<CaptureItem> items = queue->items();
            return std::none_of(items.cbegin(), items.cend(), [](const CaptureItem& i) { return i.pending; });
        }));

        const QList<CaptureItem> after = queue->items();
        const auto stored = repository->sessionSnapshot(token.sessionId).pages;
        ASSERT_EQ(after.size(), 2);
        ASSERT_EQ(stored.size(), 2);
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(after.at(row).pageId, stored.at(row).summary.pageId) << row;
            EXPECT_NE(stored.at(row).summary.state, int(doc::app::CapturePageState::Pending)) << row;
        }
        // The row of the uncorrected page: 1 for row 0, and 0 for row 1.
        const int other = 1 - c.row;
        EXPECT_EQ(after.at(other).pageId, before.at(other).pageId) << "the other page stays as it was";
        EXPECT_EQ(after.at(other).taskId, before.at(other).taskId);
        // After a failure the corrected row remains as an excluded page, so the spread still has
        // two rows and the other page is untouched.
        EXPECT_EQ(after.at(c.row).excluded, c.fails);
        if (!c.fails) {
            // The size proves that the stored page was replaced, not just the row in the queue.
            EXPECT_EQ(stored.at(c.row).summary.size, QSize(200, 300));
        }
    }
}

// Clearing makes the new session before the old one goes: when the store
// cannot make one, the pages stay in the queue and in the session.
TEST_F(CameraCapturePageTest, AClearThatCannotStartANewSessionKeepsThePages)
{
    showPage(int(CaptureMode::Document));
    page->coordinator()->setJobProcessor(
        [](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
            return processedPage(requestId, request);
        });
    shoot();
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    const doc::app::CaptureSessionToken token = page->currentSession();

    // A file where the sessions folder was: no new session can be made.
    const QString root = QFileInfo(repository->manifestPath(token.sessionId)).absolutePath();
    // The folder is moved aside and not deleted, because the old session has to be intact for the
    // second attempt.
    ASSERT_TRUE(QDir().rename(root, root + QStringLiteral(".aside")));
    QFile blocker(root);
    // Opening for writing creates the file even though nothing is written. A directory cannot be
    // created at a path taken by a file.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(page->clearCaptureSession(token, &error));
    EXPECT_FALSE(error.isEmpty());
    // The page still works with the old session, so its token stays valid for the second call
    // below.
    EXPECT_EQ(page->currentSession().sessionId, token.sessionId);
    EXPECT_EQ(repository->sessionSnapshot(token.sessionId).pages.size(), 1);
    EXPECT_EQ(page->resultQueue()->count(), 1);

    // The blocking file has to go first, as the rename back needs the path to be free.
    ASSERT_TRUE(QFile::remove(root));
    ASSERT_TRUE(QDir().rename(root + QStringLiteral(".aside"), root));
    ASSERT_TRUE(page->clearCaptureSession(token, &error)) << error.toStdString();
    EXPECT_NE(page->currentSession().sessionId, token.sessionId);
    // For a session that no longer exists the repository returns a snapshot with a null id, which
    // is how its removal can be seen.
    EXPECT_TRUE(repository->sessionSnapshot(token.sessionId).sessionId.isNull());
    EXPECT_EQ(page->resultQueue()->count(), 0);
    EXPECT_EQ(page->statusText(), QStringLiteral("已清空当前采集，可以开始新文档。"));
}

// A shot of the secondary camera (a portrait of the person at the desk) is
// stored as taken: no crop, no turn, no colour change.
TEST_F(CameraCapturePageTest, ASecondaryCameraShotIsStoredAsTaken)
{
    showPage(int(CaptureMode::Document));
    std::mutex mutex;
    QImage still;
    page->coordinator()->setJobProcessor(
        [&](quint64 requestId, const CaptureJobRequest& request, const auto& state, const auto& segmenter) {
            {
                // The lock covers just the copy of the image and is released before the
                // processing, which takes far longer.
                const std::lock_guard lock(mutex);
                still = request.image;
            }
            return processCaptureJob(requestId, request, state, segmenter);
        });
    page->showDeviceInfoPopover();
    auto* popover = page->findChild<CameraDeviceInfoPopover*>();
    ASSERT_NE(popover, nullptr);
    // The role is changed through the signal that the popover sends, before the shot is taken, so
    // the request is made for a secondary camera.
    emit popover->roleChangeRequested(CameraDeviceRole::Secondary);
    shoot();
    ASSERT_TRUE(queueSettled(1)) << page->statusText().toStdString();
    // Both pictures are brought to RGB32, so that the comparison of grey values does not depend on
    // the pixel format the file was decoded to.
    const QImage stored = repository->pageImage(page->currentSession().sessionId, page->resultQueue()->itemAt(0).pageId)
                              .convertToFormat(QImage::Format_RGB32);
    const std::lock_guard lock(mutex);
    // A crop or a quarter turn would change the size of this picture, and equal sizes are also
    // needed for the comparison below.
    ASSERT_EQ(stored.size(), still.size());
    const QImage taken = still.convertToFormat(QImage::Format_RGB32);
    // The stored file is encoded with loss; a processed page differs by far more.
    double difference = 0;
    // Every fourth pixel in both directions is enough for an average and reads a sixteenth of the
    // picture.
    for (int y = 0; y < taken.height(); y += 4) {
        for (int x = 0; x < taken.width(); x += 4) {
            difference += std::abs(qGray(taken.pixel(x, y)) - qGray(stored.pixel(x, y)));
        }
    }
    // The number of samples is rounded up per axis: for a width of 10 the loop visits x = 0, 4 and
    // 8, and (10 + 3) / 4 gives 3.
    difference /= double((taken.width() + 3) / 4) * ((taken.height() + 3) / 4);
    EXPECT_LT(difference, 3.0);

    page->showDeviceInfoPopover();
    // Looked up again, as the popover found earlier need not exist any more after it has been
    // opened a second time.
    popover = page->findChild<CameraDeviceInfoPopover*>();
    ASSERT_NE(popover, nullptr);
    emit popover->roleChangeRequested(CameraDeviceRole::Primary);
}

// What the live view draws goes with what it shows: a code taken off the
// desk leaves the list and its box after a few readings, closing the list
// does not stop reading, and a book taken away leaves no outline or hint.
TEST_F(CameraCapturePageTest, LiveOverlaysLeaveWithWhatTheyShow)
{
    AppConfig::instance().setCaptureValue(QStringLiteral("camera/custom/barcodeRecognition"), true);
    showPage(int(CaptureMode::Document));
    const QByteArray device = FakeCameraRig::instance().devices().first().nativeId;
    // A bare desk without a sheet, and so without a code, in the same size as the picture with the
    // sheet.
    QImage desk(1600, 1200, QImage::Format_RGB32);
    desk.fill(QColor(70, 74, 80));
    auto* list = page->findChild<QWidget*>(QStringLiteral("cameraBarcodePanel"));
    ASSERT_TRUE(waitFor([&] { return page->liveBarcodes().size() == 1; }, 15000));
    EXPECT_TRUE(list->isVisible());

    FakeCameraRig::instance().showPage(device, desk);
    ASSERT_TRUE(waitFor([&] { return page->liveBarcodes().isEmpty(); }, 15000)) << "the code left the desk";
    // The drawn boxes have to disappear with the list entries; otherwise an empty spot on the desk
    // would stay marked.
    EXPECT_TRUE(page->workspacePanel()->barcodeRects().isEmpty());
    EXPECT_FALSE(list->isVisible());

    // Closing the list hides it while the same code is seen; a change shows it again.
    FakeCameraRig::instance().showPage(device, deskWithSheet(QSize(1600, 1200)));
    ASSERT_TRUE(waitFor([&] { return list->isVisible(); }, 15000));
    // The panel is held as a plain QWidget, so its signal is invoked by name through the
    // meta-object system, as if the user had closed the list.
    QMetaObject::invokeMethod(list, "closeRequested");
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(page->workspacePanel()->barcodeRects().isEmpty());
    // The code stays in view and goes on being read during this time. The list must not open again
    // for a code that the user has already dismissed.
    QTest::qWait(1500);
    EXPECT_FALSE(list->isVisible());
    FakeCameraRig::instance().showPage(device, desk);
    // The code has to be seen leaving first; only then does the same code count as a change that
    // opens the list again.
    ASSERT_TRUE(waitFor([&] { return page->liveBarcodes().isEmpty(); }, 15000));
    FakeCameraRig::instance().showPage(device, deskWithSheet(QSize(1600, 1200)));
    EXPECT_TRUE(waitFor([&] { return list->isVisible() && page->liveBarcodes().size() == 1; }, 15000))
        << "reading went on after the list was closed";
}

TEST_F(CameraCapturePageTest, ABookTakenAwayLeavesNoOutline)
{
    auto pages = std::make_shared<LaidOutPages>();
    pages->lay(kSpread);
    // The layout can be changed later through the test's own pointer, while the page goes on using
    // the same segmenter.
    segmenter = pages;
    showPage(int(CaptureMode::Book));
    ASSERT_TRUE(waitFor([&] { return page->trustedBookOutline().isUsable(); }, 15000))
        << page->statusText().toStdString();
    // Searches the panel's labels for an exact text, because the hint is drawn by the live view
    // and is not part of the page's status text.
    const auto hint = [&](const QString& text) {
        const QList<QLabel*> labels = page->workspacePanel()->findChildren<QLabel*>();
        return std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel* label) { return label->text() == text; });
    };
    // Only the segmenter's answer changes; the camera picture stays the same. The outline must
    // therefore go because no page is found any more.
    pages->lay({});
    ASSERT_TRUE(waitFor([&] { return !page->trustedBookOutline().isUsable(); }, 15000));
    EXPECT_TRUE(waitFor([&] { return hint(QStringLiteral("正在识别当前单页或展开双页…")); }, 5000));
    // The hint that a page is being confirmed must not outlast the page it was about.
    EXPECT_FALSE(hint(QStringLiteral("已检测到页面，正在确认页面类型")));
}

} // namespace
