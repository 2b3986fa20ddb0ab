/*
 * Drives the camera page through its own widgets and slots against a fake camera rig, then
 * compares what the page shows with the stored capture settings and with what the fake device
 * received. A test usually writes settings before showPage(), so that the page starts from them,
 * and reads them back after acting. The fixture's helpers stand in for the user: they draw
 * selections, pick a camera or open the settings popover. The rig and the settings are
 * process-wide singletons, so a test that changes the rig's listing delay puts it back when it
 * ends. Answers that come through the event loop are awaited with waitFor().
 */
#include "doc-ui/pages/capture/camerainterpolation.h"
#include "doc-ui/tests/cameracapturepage_test_support.h"
#include "doc-ui/widgets/camerasettingspopover.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QScopeGuard>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>

namespace {

using namespace doc::integration;
using camera_page_test::CameraCapturePageTest;
using camera_page_test::deskWithSheet;
using doc::integration::testing::idOf;
using doc::integration::testing::waitFor;

QVariant stored(const QString& key)
{
    return AppConfig::instance().captureValue(key);
}

void setStored(const QString& key, const QVariant& value)
{
    AppConfig::instance().setCaptureValue(key, value);
}

// Builds a stored selection list of `count` equal rectangles. The comma goes before each entry but
// the first, so 2 gives [[0.1,0.1,0.2,0.3],[0.1,0.1,0.2,0.3]] and 0 gives [].
QByteArray rectsJson(int count)
{
    QByteArray json = "[";
    for (int i = 0; i < count; ++i) {
        json += (i ? "," : "") + QByteArray("[0.1,0.1,0.2,0.3]");
    }
    return json + "]";
}

class CameraPageControlsTest : public CameraCapturePageTest {
protected:
    // Filled by plugSecondCamera(); idOf(second) names a listed camera only after that call.
    FakeCameraSetup second;

    // A second camera beside the first, for switching.
    void plugSecondCamera()
    {
        // The first camera is read back and listed again in front, because setDevices() takes the
        // whole list. It stays at index 0, which is where firstId() looks.
        FakeCameraSetup first = FakeCameraRig::instance().devices().value(0);
        second = doc::integration::testing::fakeCamera("/dev/video8", {doc::integration::testing::jpeg(960, 720, 30)});
        second.description = QStringLiteral("Second Camera");
        second.photoResolutions = {QSize(1600, 1200)};
        second.source = deskWithSheet(QSize(1600, 1200), 1);
        FakeCameraRig::instance().setDevices({first, second});
    }

    QString firstId() const { return idOf(FakeCameraRig::instance().devices().value(0)); }

    // The user finishing a drag on the preview.
    void drawSelections(const QList<QRectF>& selections)
    {
        // The signal is emitted by hand after the selections are set, and it carries what the
        // panel then holds, not the argument. The page therefore gets the selections in the form
        // the panel kept them.
        page->workspacePanel()->setCameraSelections(selections);
        emit page->workspacePanel()->cameraSelectionsChanged(page->workspacePanel()->cameraSelections());
    }

    void chooseDevice(const QString& id)
    {
        auto* combo = page->findChild<QComboBox*>(QStringLiteral("cameraDeviceCombo"));
        const int index = combo->findData(id);
        // ASSERT_GE returns from this helper only, which is why the helper returns void; the
        // calling test runs on after a failure here.
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
    }

    // Asks for the settings and waits up to 5 seconds for the popover. The outcome of the wait is
    // dropped, so a caller has to test the returned pointer for null.
    CameraSettingsPopover* openSettings()
    {
        page->onCameraSettingsRequested();
        waitFor([&] { return page->settingsPopover() && page->settingsPopover()->isVisible(); }, 5000);
        return page->settingsPopover();
    }
};

TEST_F(CameraPageControlsTest, TheSettingsPopoverReadsTheCameraOnceAndItsChangesReachTheDevice)
{
    showPage();
    const QByteArray nativeId = FakeCameraRig::instance().devices().value(0).nativeId;
    QSignalSpy reads(page->cameraService(), &CameraCaptureService::cameraControlsReady);
    // Two requests in a row: the second arrives while the first is still being read and must not
    // start a read of its own.
    page->onCameraSettingsRequested();
    page->onCameraSettingsRequested();
    EXPECT_EQ(page->statusText(), QStringLiteral("正在读取设备设置…"));
    ASSERT_TRUE(waitFor([&] { return page->settingsPopover() != nullptr; }));
    // Leaves time for a second answer to turn up before the answers are counted.
    QTest::qWait(100);
    EXPECT_EQ(reads.count(), 1);

    // The camera's own brightness (-64..64) on the slider; a keyboard step
    // is applied while the preview keeps running.
    CameraSettingsPopover* popover = page->settingsPopover();
    auto* slider = popover->findChild<QSlider*>(QStringLiteral("cameraBrightnessSlider"));
    EXPECT_EQ(slider->value(), 500);
    // The figures fit a slider of 0 to 1000 laid over -64..64: 750 gives -64 + 0.75 * 128 = 32.
    // That number is expected on the device and in the label.
    slider->setValue(750);
    ASSERT_TRUE(waitFor([&] { return FakeCameraRig::instance().state(nativeId).brightness == 32.0; }));
    // The device may hold the new value before the page has finished with the change, so the
    // status text is read only once the slider is enabled again.
    ASSERT_TRUE(waitFor([&] { return slider->isEnabled(); }));
    EXPECT_EQ(page->statusText(), QStringLiteral("摄像头参数已应用，预览会话保持连接。"));
    EXPECT_EQ(popover->findChild<QLabel*>(QStringLiteral("cameraBrightnessValue"))->text(), QStringLiteral("32"));
    EXPECT_EQ(FakeCameraRig::instance().state(nativeId).brightnessWrites, 1);

    popover->findChild<QAbstractButton*>(QStringLiteral("captureSoundSwitch"))->click();
    EXPECT_FALSE(page->isCaptureSoundEnabled());
    EXPECT_EQ(stored(QStringLiteral("camera/captureSoundEnabled")), QVariant(false));

    // Another preview format is stored and reopens the camera; the stored
    // one again changes nothing.
    const quint64 framesBefore = FakeCameraRig::instance().state(nativeId).framesDelivered;
    popover->findChild<QComboBox*>(QStringLiteral("cameraPreviewFormatCombo"))->setCurrentIndex(1);
    EXPECT_EQ(stored(QStringLiteral("camera/previewFormatPreference")).toInt(), 1);
    EXPECT_EQ(page->statusText(), QStringLiteral("正在切换预览格式…"));
    // The popover goes away with the format change. The old pointer is not used after this; a new
    // popover is fetched further down.
    ASSERT_TRUE(waitFor([&] { return page->settingsPopover() == nullptr; }));
    // More than three further frames are asked for, so a single late frame of the old stream is
    // not enough to pass.
    ASSERT_TRUE(waitFor([&] { return FakeCameraRig::instance().state(nativeId).framesDelivered > framesBefore + 3; },
                        15000));
    ASSERT_TRUE(waitFor([&] { return page->statusText() == QStringLiteral("高拍仪已就绪，可以拍照采集。"); }, 15000));
    // Asks for the preference that is already stored. A reopening would replace the ready text
    // with the switching text, as it did above.
    page->onPreviewFormatPreferenceChangeRequested(doc::integration::CameraPreviewFormatPreference::Nv12First);
    EXPECT_EQ(page->statusText(), QStringLiteral("高拍仪已就绪，可以拍照采集。"));

    popover = openSettings();
    ASSERT_NE(popover, nullptr);
    // A popover made after the change has to show the stored values, not its defaults.
    EXPECT_EQ(popover->findChild<QComboBox*>(QStringLiteral("cameraPreviewFormatCombo"))->currentData().toInt(), 1);
    EXPECT_FALSE(popover->findChild<QAbstractButton*>(QStringLiteral("captureSoundSwitch"))->isChecked());
}

TEST_F(CameraPageControlsTest, AControlsAnswerAfterTheHideOpensNothing)
{
    showPage();
    page->onCameraSettingsRequested();
    // The page is hidden before control returns to the event loop, so the answer to the request
    // finds it hidden.
    page->hide();
    QTest::qWait(300);
    EXPECT_EQ(page->settingsPopover(), nullptr);
    page->show();
    ASSERT_TRUE(waitFor([&] { return page->statusText() == QStringLiteral("高拍仪已就绪，可以拍照采集。"); }, 15000));
    EXPECT_NE(openSettings(), nullptr) << "the dropped request does not block the next one";
}

TEST_F(CameraPageControlsTest, OnlyTheRunningSearchsWatchdogReportsATimeOut)
{
    showPage();
    auto* refresh = page->findChild<QPushButton*>(QStringLiteral("cameraRefreshButton"));
    ASSERT_TRUE(waitFor([&] { return refresh->isEnabled(); }));
    QSignalSpy found(page->cameraService(), &CameraCaptureService::devicesFound);
    // The listing delay belongs to the shared rig, so it is set back to 0 however the test ends, a
    // failed ASSERT included.
    const auto quick = qScopeGuard([] { FakeCameraRig::instance().setListingDelayMs(0); });
    const QString timedOut = QStringLiteral("刷新设备列表超时，继续使用当前高拍仪。");

    // A quick search, its watchdog still pending when a slow one starts.
    page->setRefreshWatchdogInterval(1000);
    QElapsedTimer clock;
    clock.start();
    refresh->click();
    ASSERT_TRUE(waitFor([&] { return found.count() == 1 && refresh->isEnabled(); }));
    // The first watchdog is due 1000 ms after the click. Ending before 700 ms leaves it pending
    // while the second search starts.
    ASSERT_LT(clock.elapsed(), 700) << "the first search must end well before its watchdog";
    FakeCameraRig::instance().setListingDelayMs(1500);
    page->setRefreshWatchdogInterval(5000);
    refresh->click();
    // Waits until 1300 ms after the first click. The first watchdog was due at 1000 ms, and the
    // second search, listing for 1500 ms, cannot have ended. If the first search took 50 ms, the
    // second runs until about 1550 ms. A time-out shown now could come only from the old watchdog.
    QTest::qWait(int(1300 - clock.elapsed()));
    EXPECT_NE(page->statusText(), timedOut);
    EXPECT_FALSE(refresh->isEnabled()) << "the slow search is still running";
    ASSERT_TRUE(waitFor([&] { return found.count() == 2; }, 5000));

    // A search that outlasts its own watchdog is still reported.
    FakeCameraRig::instance().setListingDelayMs(600);
    // 200 ms against a listing of 600 ms: this time the watchdog fires while its own search is
    // still running.
    page->setRefreshWatchdogInterval(200);
    ASSERT_TRUE(waitFor([&] { return refresh->isEnabled(); }));
    refresh->click();
    EXPECT_TRUE(waitFor([&] { return page->statusText() == timedOut; }, 2000));
    // The time-out does not cancel the search; its list still arrives as the third one.
    ASSERT_TRUE(waitFor([&] { return found.count() == 3; }, 5000));
}

TEST_F(CameraPageControlsTest, RegionSelectionsAreRememberedPerCamera)
{
    plugSecondCamera();
    setStored(QStringLiteral("camera/region/multiTarget"), true);
    setStored(QStringLiteral("camera/settingsVersion"), 12);
    // Each camera has a key of its own, made from its id. Writing an invalid QVariant clears it,
    // so the test starts with nothing remembered for either camera.
    setStored(rememberedRegionsSettingsKey(firstId()), QVariant());
    setStored(rememberedRegionsSettingsKey(idOf(second)), QVariant());
    showPage(int(CaptureMode::Region));
    chooseDevice(firstId());
    ASSERT_TRUE(waitFor([&] { return page->workspacePanel()->cameraSelections().isEmpty(); }));

    const QList<QRectF> mine = {QRectF(0.1, 0.2, 0.3, 0.4), QRectF(0.5, 0.5, 0.25, 0.25)};
    drawSelections(mine);
    const QByteArray json = stored(rememberedRegionsSettingsKey(firstId())).toByteArray();
    // The prefix stops inside the third number, so an entry written as 0.30000000000000004 passes
    // too. The number of rectangles is checked on the parsed array.
    EXPECT_TRUE(json.startsWith("[[0.1,0.2,0.3")) << json.constData();
    EXPECT_EQ(QJsonDocument::fromJson(json).array().size(), 2);

    chooseDevice(idOf(second));
    // Checked without a wait: the selections have to change within the combo box's index change
    // itself.
    EXPECT_TRUE(page->workspacePanel()->cameraSelections().isEmpty()) << "the second camera has its own";
    drawSelections({QRectF(0.2, 0.2, 0.2, 0.2)});
    chooseDevice(firstId());
    EXPECT_EQ(page->workspacePanel()->cameraSelections(), mine);

    // Leaving the region mode keeps them; clearing them removes the key.
    page->setCaptureMode(int(CaptureMode::Document));
    // The first camera is the chosen one, so only its key is removed; the second camera's key must
    // survive.
    drawSelections({});
    EXPECT_FALSE(stored(rememberedRegionsSettingsKey(firstId())).isValid());
    EXPECT_TRUE(stored(rememberedRegionsSettingsKey(idOf(second))).isValid());
}

TEST_F(CameraPageControlsTest, RememberedSelectionsAreReadWithinTheirLimits)
{
    setStored(QStringLiteral("camera/region/multiTarget"), true);
    setStored(QStringLiteral("camera/settingsVersion"), 12);
    showPage(int(CaptureMode::Region));
    const QString key = rememberedRegionsSettingsKey(firstId());
    // One stored value and the selections to be read from it. In the second case the zero width,
    // the entry of two numbers and the entry of five numbers all drop out, which leaves the fourth
    // entry alone.
    struct Case {
        const char* what;
        QByteArray json;
        QList<QRectF> expected;
    } cases[] = {
        {"at most twenty", rectsJson(25), QList<QRectF>(20, QRectF(0.1, 0.1, 0.2, 0.3))},
        {"empty rectangles and wrong shapes are skipped",
         "[[0.1,0.1,0,0.5],[0.1,0.2],[0.3,0.3,0.2,0.2,1],[0.4,0.4,0.5,0.5]]", {QRectF(0.4, 0.4, 0.5, 0.5)}},
        {"entries that are no numbers count as 0", "[[\"x\",0.2,0.3,0.3]]", {QRectF(0, 0.2, 0.3, 0.3)}},
        {"an object", "{}", {}},
        {"not JSON", "[[0.1,", {}},
    };
    for (const Case& c : cases) {
        // The page stays open through all cases, so each load has to replace what the case before
        // left. The object case expects an empty list right after a case that left one rectangle.
        setStored(key, c.json);
        page->loadRememberedRegions();
        EXPECT_EQ(page->workspacePanel()->cameraSelections(), c.expected) << c.what;
        // The list of 25 is still 25 in the settings although 20 were taken: loading does not
        // write the trimmed list back.
        EXPECT_EQ(stored(key).toByteArray(), c.json) << c.what << ": reading leaves the value";
    }
}

TEST_F(CameraPageControlsTest, ALockIsKeptAcrossAStartOnlyWhileItHoldsASelection)
{
    setStored(QStringLiteral("camera/region/lock"), true);
    setStored(QStringLiteral("camera/settingsVersion"), 12);
    setStored(rememberedRegionsSettingsKey(firstId()), QByteArray("[[0.1,0.1,0.5,0.5]]"));
    showPage(int(CaptureMode::Region));
    EXPECT_TRUE(page->workspacePanel()->selectionsLocked());
    EXPECT_EQ(stored(QStringLiteral("camera/region/lock")), QVariant(true));

    // The first page is destroyed before its selection is removed, so the second showPage() is a
    // fresh start. The stored lock is still true at that point.
    page.reset();
    setStored(rememberedRegionsSettingsKey(firstId()), QVariant());
    showPage(int(CaptureMode::Region));
    EXPECT_FALSE(page->workspacePanel()->selectionsLocked());
    // The lock is also cleared in the settings, so it does not come back at a later start.
    EXPECT_EQ(stored(QStringLiteral("camera/region/lock")), QVariant(false));
}

TEST_F(CameraPageControlsTest, RestoringDefaultsResetsProcessingButKeepsTheCameraSettings)
{
    // Every value here differs from the one expected after the reset, or, for the sound and the
    // preview format, from its usual one. An option that was left out of the reset would show.
    setStored(QStringLiteral("camera/colorMode"), QStringLiteral("bw"));
    setStored(QStringLiteral("camera/custom/holeFill"), true);
    setStored(QStringLiteral("camera/custom/barcodeRecognition"), true);
    setStored(QStringLiteral("camera/custom/rotationEnabled"), false);
    setStored(QStringLiteral("camera/captureSoundEnabled"), false);
    setStored(QStringLiteral("camera/previewFormatPreference"), 1);
    setStored(rememberedRegionsSettingsKey(firstId()), QByteArray("[[0.1,0.1,0.5,0.5]]"));
    showPage(int(CaptureMode::Region));

    // The two live options sit under the preview, not in the option grid.
    auto* assist = page->findChild<QWidget*>(QStringLiteral("CameraAssistBar"));
    ASSERT_NE(assist, nullptr);
    // Searched below the assist bar and not below the page, so finding the box also proves where
    // it sits.
    auto* barcodes = assist->findChild<QCheckBox*>(QStringLiteral("barcodeRecognition"));
    ASSERT_NE(barcodes, nullptr);
    EXPECT_TRUE(barcodes->isChecked());
    EXPECT_NE(assist->findChild<QCheckBox*>(QStringLiteral("pageTurnAutoCapture")), nullptr);
    EXPECT_NE(assist->findChild<QPushButton*>(QStringLiteral("CustomProcessingSettingsButton7")), nullptr);

    // Cancelling the question changes nothing.
    auto* restore = page->findChild<QPushButton*>(QStringLiteral("CameraResetProcessingSettings"));
    ASSERT_TRUE(restore->isEnabled());
    for (const char* answer : {"cancel", "restore"}) {
        // restore->click() does not return until the question is answered, so the answer is queued
        // first and runs from the dialog's event loop. The first round cancels and the second
        // confirms.
        QTimer::singleShot(0, page.get(), [&, answer] {
            auto* button = page->window()->findChild<QPushButton*>(QStringLiteral("overlayDialogButton_") + answer);
            ASSERT_NE(button, nullptr);
            button->click();
        });
        restore->click();
        if (QByteArray(answer) == "cancel") {
            EXPECT_EQ(page->currentCaptureMode(), int(CaptureMode::Region));
            EXPECT_TRUE(stored(rememberedRegionsSettingsKey(firstId())).isValid());
        }
    }

    EXPECT_EQ(page->statusText(), QStringLiteral("已恢复默认设置。"));
    // Mode, colour and options are each checked twice, on the page and in the settings, because a
    // reset of one alone would be undone or lost at the next start.
    EXPECT_EQ(page->currentCaptureMode(), int(CaptureMode::Document));
    EXPECT_EQ(stored(QStringLiteral("camera/pageMode")).toInt(), int(CaptureMode::Document));
    EXPECT_EQ(page->currentColorMode(), QStringLiteral("auto_optimize"));
    EXPECT_EQ(stored(QStringLiteral("camera/colorMode")).toString(), QStringLiteral("auto_optimize"));
    EXPECT_FALSE(barcodes->isChecked());
    EXPECT_EQ(stored(QStringLiteral("camera/custom/barcodeRecognition")), QVariant(false));
    EXPECT_EQ(stored(QStringLiteral("camera/custom/holeFill")), QVariant(false));
    EXPECT_TRUE(page->findChild<QCheckBox*>(QStringLiteral("rotationEnabled"))->isChecked());
    EXPECT_EQ(stored(QStringLiteral("camera/custom/rotationEnabled")), QVariant(true));
    EXPECT_FALSE(stored(rememberedRegionsSettingsKey(firstId())).isValid());
    EXPECT_TRUE(page->workspacePanel()->cameraSelections().isEmpty());
    // The sound and the preview format belong to the camera, not to the processing, and keep the
    // values set at the top.
    EXPECT_EQ(stored(QStringLiteral("camera/captureSoundEnabled")), QVariant(false));
    EXPECT_EQ(stored(QStringLiteral("camera/previewFormatPreference")).toInt(), 1);
}

} // namespace
