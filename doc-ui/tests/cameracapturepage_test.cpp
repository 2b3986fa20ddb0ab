#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-app/tests/capture_test_support.h"
#include "doc-domain/config/app_config.h"
#include "doc-integration/camera/camera_capture_service.h"
#include "doc-integration/camera/camera_permission.h"
#include "doc-integration/tests/camera_test_support.h"
#include "doc-recognition/tests/barcode_test_support.h"
#include "doc-ui/pages/capture/cameracapturepage.h"
#include "doc-ui/widgets/captureoutputbar.h"
#include "doc-ui/widgets/captureresultqueue.h"
#include "doc-ui/widgets/captureworkspacepanel.h"

#include <QtCore/QDirIterator>
#include <QtCore/QSettings>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace doc::integration;
using doc::integration::testing::waitFor;

// A sheet of paper with a QR code lying on a dark desk, as a document camera sees it.
QImage deskWithSheet(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(70, 74, 80));
    QPainter painter(&image);
    const QRect sheet(size.width() / 5, size.height() / 8, size.width() * 3 / 5, size.height() * 3 / 4);
    painter.fillRect(sheet, QColor(245, 245, 240));
    painter.setPen(QColor(40, 40, 40));
    for (int line = 0; line < 8; ++line) {
        painter.fillRect(sheet.left() + sheet.width() / 10, sheet.top() + sheet.height() / 12 * (line + 1),
                         sheet.width() * 5 / 10, qMax(2, sheet.height() / 80), QColor(50, 50, 50));
    }
    const QImage code = barcode_testing::symbolImage(ZXing::BarcodeFormat::QRCode, "VELLUMO-39", 160, 160);
    const int side = sheet.width() / 4;
    painter.drawImage(QRect(sheet.right() - side - sheet.width() / 12, sheet.bottom() - side - sheet.height() / 12,
                            side, side),
                      code);
    return image;
}

class CameraCapturePageTest : public capture_test::CaptureRepositoryFixture {
protected:
    QTemporaryDir output;
    std::shared_ptr<doc::app::CaptureSessionRepository> repository;
    std::unique_ptr<CameraCapturePage> page;

    void SetUp() override
    {
        qputenv("QUILLO_CAMERA_BACKEND", "fake");
        qputenv("QUILLO_CAMERA_PREVIEW_PATH", "image");
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillo"), QStringLiteral("QuilloTool"))
            .clear();
        AppConfig::instance().setCaptureValue(QStringLiteral("camera/pageMode"), QVariant());
        AppConfig::instance().setCaptureValue(QStringLiteral("camera/custom/barcodeRecognition"), QVariant());
        AppConfig::instance().setCaptureValue(QStringLiteral("captureOutput/dir"), output.path());
        FakeCameraSetup camera = doc::integration::testing::fakeCamera("/dev/video7", {doc::integration::testing::jpeg(960, 720, 30)});
        camera.photoResolutions = {QSize(1600, 1200)};
        camera.source = deskWithSheet(QSize(1600, 1200));
        FakeCameraRig::instance().setDevices({camera});
        repository = std::shared_ptr<doc::app::CaptureSessionRepository>(makeRepository().release());
    }

    void TearDown() override
    {
        page.reset();
        FakeCameraRig::instance().setDevices({});
        setCameraPermissionSource({});
        qunsetenv("QUILLO_CAMERA_BACKEND");
        qunsetenv("QUILLO_CAMERA_PREVIEW_PATH");
    }

    void showPage(int mode = -1)
    {
        page = std::make_unique<CameraCapturePage>(nullptr, repository);
        if (mode >= 0) {
            page->setCaptureMode(mode);
        }
        page->resize(1280, 800);
        page->show();
        ASSERT_TRUE(waitFor([&] { return !page->workspacePanel()->cameraFrame().isNull(); }, 15000))
            << page->statusText().toStdString();
        ASSERT_TRUE(waitFor([&] { return page->findChild<QPushButton*>(QStringLiteral("CameraPrimaryAction"))->isEnabled(); }));
    }

    void shoot()
    {
        auto* shutter = page->findChild<QPushButton*>(QStringLiteral("CameraPrimaryAction"));
        ASSERT_TRUE(waitFor([&] { return shutter->isEnabled(); }, 15000)) << page->statusText().toStdString();
        shutter->click();
    }

    bool queueSettled(int pages)
    {
        return waitFor(
            [&] {
                const QList<CaptureItem> items = page->resultQueue()->items();
                return items.size() == pages && page->jobsInFlight() == 0
                       && std::none_of(items.cbegin(), items.cend(), [](const CaptureItem& i) { return i.pending; });
            },
            30000);
    }

    doc::app::CapturePageSummary storedPage(int row) const
    {
        const auto session = repository->sessionSnapshot(page->currentSession().sessionId);
        return row < session.pages.size() ? session.pages.at(row).summary : doc::app::CapturePageSummary();
    }
};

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
