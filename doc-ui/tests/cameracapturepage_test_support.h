/*
 * Feeds a fake camera showing a drawn sheet into a real CameraCapturePage and lets tests follow a
 * shot through to the repository. SetUp prepares the backend, settings, device and repository but
 * builds no page, so a test can still change them. showPage then creates the page and waits for
 * its first frame, shoot clicks the shutter, queueSettled waits for processing, and storedPage
 * reads the result back. The page and the fixture share one repository, which is why storedPage
 * sees what the page saved.
 */
#pragma once

#include "doc-app/tests/capture_test_support.h"
#include "doc-domain/config/app_config.h"
#include "doc-integration/camera/camera_capture_service.h"
#include "doc-integration/camera/camera_permission.h"
#include "doc-integration/tests/camera_test_support.h"
#include "doc-imaging/vision/page_instance_segmenter.h"
#include "doc-recognition/tests/barcode_test_support.h"
#include "doc-ui/pages/capture/cameracapturepage.h"
#include "doc-ui/widgets/captureoutputbar.h"
#include "doc-ui/widgets/captureresultqueue.h"
#include "doc-ui/widgets/captureworkspacepanel.h"

#include <QtCore/QSettings>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

// The camera page streaming a fake camera that looks at a sheet with a QR code.
namespace camera_page_test {

using namespace doc::integration;
using doc::integration::testing::waitFor;

// A job's answer of one page, without the models behind the real processing.
inline CaptureJobResult oneJobPage(quint64 requestId, const CaptureJobRequest& request, const QImage& image, int dpi)
{
    // Sequence and mode are copied from the request, so the answer matches the job it belongs to;
    // the id and dpi come from the caller.
    CaptureJobResult result;
    result.requestId = requestId;
    result.sequence = request.sequence;
    result.mode = request.mode;
    result.dpi = dpi;
    CaptureJobPage page;
    page.image = image;
    result.pages = {page};
    return result;
}

// A sheet of paper with a QR code lying on a dark desk, as a document camera
// sees it; another variant is the next sheet, laid a little further left.
inline QImage deskWithSheet(const QSize& size, int variant = 0)
{
    // At 1600 x 1200 the sheet starts at (320, 150) and measures 960 x 900. Variant 1 moves it 133
    // px left, to x = 187; from variant 3 on its left edge falls outside the image.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(70, 74, 80));
    QPainter painter(&image);
    const QRect sheet(size.width() / 5 - variant * size.width() / 12, size.height() / 8, size.width() * 3 / 5,
                      size.height() * 3 / 4);
    painter.fillRect(sheet, QColor(245, 245, 240));
    painter.setPen(QColor(40, 40, 40));
    // The bars stand in for text. On the 960 x 900 sheet they lie 75 px apart and end at x = 896,
    // left of the code that starts at x = 959, so they never cover it.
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
    // Built by showPage rather than SetUp, because the segmenter is handed over in the
    // constructor: a test must set it first.
    std::unique_ptr<CameraCapturePage> page;
    // The page instance model is not shipped: tests that need pages found
    // lay them out here.
    std::shared_ptr<doc::vision::IPageInstanceSegmenter> segmenter;

    void SetUp() override
    {
        qputenv("QUILLO_CAMERA_BACKEND", "fake");
        qputenv("QUILLO_CAMERA_PREVIEW_PATH", "image");
        // Stored settings outlive a test, so they are emptied before a page can read them.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillo"), QStringLiteral("QuilloTool"))
            .clear();
        // AppConfig is shared by the whole process, so values left by one test would otherwise
        // reach the next.
        AppConfig::instance().setCaptureValue(QStringLiteral("camera/pageMode"), QVariant());
        AppConfig::instance().setCaptureValue(QStringLiteral("camera/custom/barcodeRecognition"), QVariant());
        AppConfig::instance().setCaptureValue(QStringLiteral("camera/custom/pageTurnAutoCapture"), QVariant());
        AppConfig::instance().setCaptureValue(QStringLiteral("captureOutput/dir"), output.path());
        FakeCameraSetup camera = doc::integration::testing::fakeCamera("/dev/video7", {doc::integration::testing::jpeg(960, 720, 30)});
        // Photos are larger than the 960 x 720 preview but have the same 4:3 shape, and the source
        // image has exactly the photo size.
        camera.photoResolutions = {QSize(1600, 1200)};
        camera.source = deskWithSheet(QSize(1600, 1200));
        FakeCameraRig::instance().setDevices({camera});
        repository = std::shared_ptr<doc::app::CaptureSessionRepository>(makeRepository().release());
    }

    void TearDown() override
    {
        // The page goes first, while its camera and the backend variables are still in place.
        page.reset();
        FakeCameraRig::instance().setDevices({});
        setCameraPermissionSource({});
        qunsetenv("QUILLO_CAMERA_BACKEND");
        qunsetenv("QUILLO_CAMERA_PREVIEW_PATH");
    }

    // A negative mode leaves the page in the mode it starts with. A failed wait returns only from
    // this helper, so the test body carries on after it.
    void showPage(int mode = -1)
    {
        page = std::make_unique<CameraCapturePage>(nullptr, repository, segmenter);
        if (mode >= 0) {
            page->setCaptureMode(mode);
        }
        page->resize(1280, 800);
        page->show();
        ASSERT_TRUE(waitFor([&] { return !page->workspacePanel()->cameraFrame().isNull(); }, 15000))
            << page->statusText().toStdString();
        ASSERT_TRUE(waitFor([&] { return page->findChild<QPushButton*>(QStringLiteral("CameraPrimaryAction"))->isEnabled(); }));
    }

    // Waits for the button first, because click() on a disabled button does nothing and the shot
    // would be lost silently.
    void shoot()
    {
        auto* shutter = page->findChild<QPushButton*>(QStringLiteral("CameraPrimaryAction"));
        ASSERT_TRUE(waitFor([&] { return shutter->isEnabled(); }, 15000)) << page->statusText().toStdString();
        shutter->click();
    }

    // True once the queue holds exactly this many items, no job is running and no item is pending,
    // all seen in the same check. The count is the total in the queue, not the number added by the
    // last shot.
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
        // Takes a new snapshot on each call, so call it after queueSettled. A row past the end
        // gives a default summary instead of failing; rows count from 0.
        const auto session = repository->sessionSnapshot(page->currentSession().sessionId);
        return row < session.pages.size() ? session.pages.at(row).summary : doc::app::CapturePageSummary();
    }
};

} // namespace camera_page_test
