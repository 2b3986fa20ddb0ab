#include "doc-ui/tests/cameracapturepage_test_support.h"
#include "doc-ui/widgets/barcoderesultpanel.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QListWidget>

namespace {

using camera_page_test::CameraCapturePageTest;
using doc::integration::testing::waitFor;

// A desk with QR codes, as the preview shows it.
QImage deskWithCodes(const QSize& size, const QList<std::pair<std::string, QPoint>>& codes)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(235, 235, 230));
    QPainter painter(&image);
    for (const auto& [text, at] : codes) {
        painter.drawImage(at, barcode_testing::symbolImage(ZXing::BarcodeFormat::QRCode, text, 180, 180));
    }
    return image;
}

QStringList liveTexts(const CameraCapturePage& page)
{
    QStringList texts;
    for (const CaptureBarcode& code : page.liveBarcodes()) {
        texts.append(code.text);
    }
    return texts;
}

class LiveBarcodeTest : public CameraCapturePageTest {
protected:
    QSize frameSize;

    // The page streaming with the switch on; then the camera stops, so the
    // test alone hands frames in.
    void showStoppedPage()
    {
        AppConfig::instance().setCaptureValue(QStringLiteral("camera/custom/barcodeRecognition"), true);
        showPage(int(CaptureMode::Document));
        frameSize = page->workspacePanel()->cameraFrame().size();
        page->cameraService()->closeDevice();
        // A reading that ran has finished and the interval is over; the
        // switch turned off and on forgets what the camera showed.
        QTest::qWait(600);
        auto* toggle = page->findChild<QCheckBox*>(QStringLiteral("barcodeRecognition"));
        ASSERT_NE(toggle, nullptr);
        toggle->setChecked(false);
        toggle->setChecked(true);
    }

    // Frames every 30 ms, as a camera delivers them, for `ms`.
    void stream(const QImage& frame, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            page->handlePreviewFrame(frame);
            QTest::qWait(30);
        }
    }
};

// About three readings a second however fast frames come, and a frame that
// arrives while one runs is read next: the newest of them, older ones dropped.
TEST_F(LiveBarcodeTest, ReadingsArePacedAndTheNewestWaitingFrameIsReadNext)
{
    showStoppedPage();
    const QImage code = deskWithCodes(frameSize, {{"PACED", QPoint(300, 200)}});
    const int first = page->liveBarcodeSubmissions();
    QElapsedTimer clock;
    clock.start();
    stream(code, 3000);
    const int readings = page->liveBarcodeSubmissions() - first;
    const qint64 elapsed = clock.elapsed();
    EXPECT_LE(readings, elapsed / 330 + 1) << "faster than one reading per 330 ms";
    EXPECT_GT(readings, elapsed / 700 + 1) << "no faster than the old pace of 700 ms";
    ASSERT_TRUE(waitFor([&] { return liveTexts(*page) == QStringList{"PACED"}; }));

    QTest::qWait(600);
    const int before = page->liveBarcodeSubmissions();
    page->handlePreviewFrame(deskWithCodes(frameSize, {{"PACED", QPoint(300, 200)}}));
    page->handlePreviewFrame(deskWithCodes(frameSize, {{"OLDER", QPoint(300, 200)}}));
    page->handlePreviewFrame(deskWithCodes(frameSize, {{"NEWEST", QPoint(500, 300)}}));
    EXPECT_TRUE(waitFor([&] { return liveTexts(*page) == QStringList({"PACED", "NEWEST"}); }, 5000))
        << liveTexts(*page).join(QLatin1Char(',')).toStdString();
    QTest::qWait(800);
    EXPECT_EQ(page->liveBarcodeSubmissions(), before + 2) << "one reading each for the first and the newest frame";
    EXPECT_FALSE(liveTexts(*page).contains(QStringLiteral("OLDER")));
}

// A code barely resolved is read only by the reader's enhanced pass, which
// every fourth reading takes; the count starts again with the switch.
TEST_F(LiveBarcodeTest, EveryFourthReadingTakesTheEnhancedPass)
{
    showStoppedPage();
    EXPECT_EQ(page->liveBarcodeSubmissions(), 0);
    const QImage faint =
        barcode_testing::barelyResolvedQrCode("FAINT", frameSize.width(), frameSize.height(), 400, 250);
    // The count is taken as the result is applied: on a slow machine the
    // next reading may already be under way when the loop looks again.
    int foundWith = 0;
    const QMetaObject::Connection found = QObject::connect(page.get(), &CameraCapturePage::statusMessage, [&] {
        if (foundWith == 0 && !page->liveBarcodes().isEmpty()) {
            foundWith = page->liveBarcodeSubmissions();
        }
    });
    QElapsedTimer clock;
    clock.start();
    while (foundWith == 0 && clock.elapsed() < 15000) {
        page->handlePreviewFrame(faint);
        QTest::qWait(30);
    }
    QObject::disconnect(found);
    EXPECT_EQ(foundWith, 4);
    EXPECT_EQ(liveTexts(*page), QStringList{"FAINT"});
}

// While the same codes are seen, the list keeps the row the user picked and
// the boxes follow the codes; a new code refreshes the list from its first row.
TEST_F(LiveBarcodeTest, TheSameCodesKeepThePickedRowWhileTheirBoxesMove)
{
    showStoppedPage();
    auto* rows = page->findChild<BarcodeResultPanel*>(QStringLiteral("cameraBarcodePanel"))->findChild<QListWidget*>();
    ASSERT_NE(rows, nullptr);
    stream(deskWithCodes(frameSize, {{"LEFT", QPoint(80, 200)}, {"RIGHT", QPoint(600, 200)}}), 1000);
    ASSERT_EQ(liveTexts(*page), QStringList({"LEFT", "RIGHT"}));
    rows->setCurrentRow(1);
    EXPECT_EQ(page->workspacePanel()->activeBarcode(), 1);
    const QRectF before = page->workspacePanel()->barcodeRects().at(0);

    stream(deskWithCodes(frameSize, {{"LEFT", QPoint(80, 320)}, {"RIGHT", QPoint(600, 200)}}), 1000);
    EXPECT_EQ(rows->currentRow(), 1);
    EXPECT_EQ(page->workspacePanel()->activeBarcode(), 1);
    EXPECT_GT(page->workspacePanel()->barcodeRects().at(0).y(), before.y() + 0.1);

    stream(deskWithCodes(frameSize, {{"LEFT", QPoint(80, 320)}, {"RIGHT", QPoint(600, 200)}, {"NEXT", QPoint(340, 480)}}),
           1000);
    EXPECT_EQ(liveTexts(*page), QStringList({"LEFT", "RIGHT", "NEXT"}));
    EXPECT_EQ(rows->currentRow(), 0);
    EXPECT_EQ(page->workspacePanel()->activeBarcode(), 0);
}

} // namespace
