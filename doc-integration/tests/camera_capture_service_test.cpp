/*
 * Drives the camera service against a fake camera rig and checks its asynchronous answers. A test
 * describes its cameras, builds the service through the fixture, records signals with QSignalSpy
 * and waits for them with waitFor(), while FakeCameraRig shows what state the device side is in. A
 * spy has to exist before the call it observes, because it does not record earlier signals. Where
 * a test claims that nothing more is emitted, a short fixed wait gives a stray signal time to
 * appear. The rig, the permission source and the environment variable are process-wide, so the
 * fixture resets them after each test.
 */
#include "camera_test_support.h"

#include "doc-integration/camera/backends/fake_camera_platform.h"
#include "doc-integration/camera/camera_capture_service.h"
#include "doc-integration/camera/camera_permission.h"

#include <QtCore/QSettings>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace doc::integration;
using namespace doc::integration::testing;

class CameraCaptureServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before a test builds the service, so the backend choice is in place by then.
        qputenv("QUILLO_CAMERA_BACKEND", "fake");
        // Stored settings are cleared so that values kept by an earlier test or run do not reach
        // this one.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillo"), QStringLiteral("QuilloTool"))
            .clear();
    }
    void TearDown() override
    {
        // The service goes first, while the rig and the permission source it works with are still
        // in place.
        service_.reset();
        FakeCameraRig::instance().setDevices({});
        // A test's source may refer to local variables of that test, which are gone by now, so it
        // must not stay installed.
        setCameraPermissionSource({});
        qunsetenv("QUILLO_CAMERA_BACKEND");
    }

    // Fills the rig before the service exists. The reference holds until TearDown() or the next
    // call, which replaces the service.
    CameraCaptureService& service(const QList<FakeCameraSetup>& devices)
    {
        FakeCameraRig::instance().setDevices(devices);
        service_ = std::make_unique<CameraCaptureService>();
        return *service_;
    }

    // Opens the camera at the page's highest preview rate and waits for its
    // answer and a first frame.
    static bool openAndStream(CameraCaptureService& camera, const FakeCameraSetup& setup, QSignalSpy& frames)
    {
        // The caller's frames spy must still be empty, or the last wait below would end on an old
        // frame.
        QSignalSpy opened(&camera, &CameraCaptureService::previewOpenFinished);
        CameraPreviewSettings settings;
        settings.previewFrameRate = 24;
        camera.setSettings(settings);
        camera.openDeviceAsync(idOf(setup), false);
        // Argument 1 of the signal is the success flag, so a refused open returns false without
        // waiting for frames.
        return waitFor([&] { return !opened.isEmpty(); }) && opened.at(0).at(1).toBool()
               && waitFor([&] { return !frames.isEmpty(); });
    }

    std::unique_ptr<CameraCaptureService> service_;
};

TEST_F(CameraCaptureServiceTest, OnlyTheLatestEnumerationAnswers)
{
    const FakeCameraSetup a = fakeCamera("/dev/video0", {jpeg(640, 480, 30)});
    const FakeCameraSetup b = fakeCamera("cam-b", {jpeg(1280, 720, 30)});
    CameraCaptureService& camera = service({a, b});
    QSignalSpy found(&camera, &CameraCaptureService::devicesFound);
    camera.enumerateDevices();
    // Sent right after the first request, which it makes obsolete: two requests, one answer.
    camera.enumerateDevices();
    ASSERT_TRUE(waitFor([&] { return !found.isEmpty(); }));
    QTest::qWait(100);
    ASSERT_EQ(found.size(), 1);
    const auto devices = found.at(0).at(0).value<QList<CameraDevice>>();
    ASSERT_EQ(devices.size(), 2);
    // The id is the native name in hexadecimal: /dev/video0 becomes 2f6465762f766964656f30.
    EXPECT_EQ(devices.at(0).id, QString::fromLatin1(QByteArray("/dev/video0").toHex()));
    EXPECT_EQ(devices.at(1).description, QStringLiteral("Fake Document Camera"));
    EXPECT_EQ(devices.at(1).role, CameraDeviceRole::Primary);

    // With no device left the answer is an empty list, not silence.
    FakeCameraRig::instance().setDevices({});
    camera.enumerateDevices();
    ASSERT_TRUE(waitFor([&] { return found.size() == 2; }));
    EXPECT_TRUE(found.at(1).at(0).value<QList<CameraDevice>>().isEmpty());
}

TEST_F(CameraCaptureServiceTest, PreviewFramesReachThePageNewestFirst)
{
    const FakeCameraSetup setup = fakeCamera("cam", {jpeg(320, 240, 60)});
    CameraCaptureService& camera = service({setup});
    QSignalSpy frames(&camera, &CameraCaptureService::frameReady);
    ASSERT_TRUE(openAndStream(camera, setup, frames));
    ASSERT_TRUE(waitFor([&] { return frames.size() >= 3; }));

    // While the GUI thread is busy the camera keeps sending; what waits for
    // it afterwards is one delivery of the newest frame, not a queue.
    const quint64 seen = frameSequence(frames.last().at(0).value<QImage>());
    const qsizetype before = frames.size();
    // At 60 frames per second the camera can produce about 24 frames in this time, well above the
    // 5 asked for below.
    QThread::msleep(400);
    QCoreApplication::processEvents();
    // One pass of the event loop may deliver the frame or not yet, hence an upper bound here and a
    // wait after it.
    EXPECT_LE(frames.size() - before, 1);
    ASSERT_TRUE(waitFor([&] { return frames.size() > before; }));
    // With 10 as the last number seen, a queue would hand out 11 next, while the newest frame has
    // to be 15 or more.
    EXPECT_GE(frameSequence(frames.at(before).at(0).value<QImage>()), seen + 5);
}

TEST_F(CameraCaptureServiceTest, AStillNeedsAStreamingDeviceAndOneRequestAtATime)
{
    const FakeCameraSetup setup = fakeCamera("cam", {jpeg(640, 480, 30)});
    CameraCaptureService& camera = service({setup});
    QSignalSpy frames(&camera, &CameraCaptureService::frameReady);
    QSignalSpy stills(&camera, &CameraCaptureService::stillImageCaptured);
    QSignalSpy errors(&camera, &CameraCaptureService::cameraError);

    // No device is open, so the refusal comes from within the call and needs no wait.
    camera.captureStillImage();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("当前没有可用于拍照的预览画面"));

    ASSERT_TRUE(openAndStream(camera, setup, frames));
    camera.captureStillImage();
    // The second press is refused at once and does not disturb the first, whose photo still
    // arrives below.
    camera.captureStillImage();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors.at(1).at(0).toString(), QStringLiteral("上一张静态照片仍在采集中，请稍候"));
    ASSERT_TRUE(waitFor([&] { return !stills.isEmpty(); }));
    EXPECT_EQ(stills.at(0).at(0).value<QImage>().size(), QSize(640, 480));
    // Argument 1 tells a real still from a preview frame used in its place.
    EXPECT_TRUE(stills.at(0).at(1).toBool());
    EXPECT_EQ(FakeCameraRig::instance().state(setup.nativeId).format.resolution, QSize(640, 480));
}

// A document camera whose largest format is too slow for the preview: the
// preview runs lower, the photo is still taken at the largest size or at
// the size asked for, by switching the format for one frame.
TEST_F(CameraCaptureServiceTest, AStillIsTakenAtTheAskedSizeNotAtTheLoweredPreviews)
{
    FakeCameraSetup setup = fakeCamera("cam", {jpeg(3264, 2448, 5), jpeg(2592, 1944, 5), jpeg(1920, 1080, 30)},
                                       {2.0, 2.0, 30.0});
    // Only the largest size is listed as a photo size; 2592x1944 exists just as a stream format,
    // so that case depends on the format switch.
    setup.photoResolutions = {QSize(3264, 2448)};
    CameraCaptureService& camera = service({setup});
    QSignalSpy frames(&camera, &CameraCaptureService::frameReady);
    QSignalSpy stills(&camera, &CameraCaptureService::stillImageCaptured);
    ASSERT_TRUE(openAndStream(camera, setup, frames));
    // The presses begin only when the preview has come down to 1920x1080; before that the test
    // would not show a still larger than the preview.
    ASSERT_TRUE(waitFor([&] { return frames.last().at(0).value<QImage>().size() == QSize(1920, 1080); }, 15000));
    struct Case {
        QSize asked;
        QSize photo;
    };
    // An empty size asks for the largest photo. The last case equals the preview size, and even
    // there the flag must report a real still.
    for (const Case c : {Case{QSize(), QSize(3264, 2448)}, Case{QSize(2592, 1944), QSize(2592, 1944)},
                         Case{QSize(1920, 1080), QSize(1920, 1080)}}) {
        SCOPED_TRACE(::testing::Message() << c.asked.width() << "x" << c.asked.height());
        // Taken anew for each case, so the wait ends on this press's photo. The 9 s allowed are
        // longer than the 5 s still time-out, so a missed still shows up as a false flag and not
        // as a missing answer.
        const qsizetype before = stills.size();
        camera.captureStillImage(c.asked);
        ASSERT_TRUE(waitFor([&] { return stills.size() > before; }, 9000));
        EXPECT_EQ(stills.last().at(0).value<QImage>().size(), c.photo);
        EXPECT_TRUE(stills.last().at(1).toBool()) << "not the preview frame";
        // The preview goes back to its own size.
        EXPECT_TRUE(waitFor([&] { return FakeCameraRig::instance().state(setup.nativeId).format.resolution == QSize(1920, 1080); }));
    }
}

// A still that misses the time-out ends in the preview frame; its photo,
// arriving while the next shutter press waits, used to be taken as that
// press's photo.
TEST_F(CameraCaptureServiceTest, ALateStillIsNotTheNextShuttersPhoto)
{
    FakeCameraSetup setup = fakeCamera("cam", {});
    setup.photoResolutions = {QSize(640, 480)};
    // The first photo comes 1.5 s after the 5 s still time-out, so a loaded
    // machine firing the time-out late still sees it late.
    setup.imageCaptureDelaysMs = {6500, 30};
    CameraCaptureService& camera = service({setup});
    QSignalSpy frames(&camera, &CameraCaptureService::frameReady);
    QSignalSpy stills(&camera, &CameraCaptureService::stillImageCaptured);
    ASSERT_TRUE(openAndStream(camera, setup, frames));

    // The order of events: press at 0 s, time-out at 5 s answered by a preview frame, late photo
    // at 6.5 s, end of the sleep at about 7 s, then the second press, whose own photo takes 30 ms.
    camera.captureStillImage();
    ASSERT_TRUE(waitFor([&] { return !stills.isEmpty(); }, 9000));
    EXPECT_FALSE(stills.at(0).at(1).toBool());
    // The preview frame carries no photo number, hence 0.
    EXPECT_EQ(captureNumber(stills.at(0).at(0).value<QImage>()), 0);

    // The late photo reaches the GUI thread's queue while it is busy; the
    // next press comes before the queue is served.
    QThread::msleep(2000);
    camera.captureStillImage();
    ASSERT_TRUE(waitFor([&] { return stills.size() >= 2; }));
    QTest::qWait(100);
    // Two presses give exactly two answers; the late photo must not come out as a third.
    ASSERT_EQ(stills.size(), 2);
    EXPECT_TRUE(stills.at(1).at(1).toBool());
    // Photo 1 is the late one. Reading 1 here would mean that it was taken for the answer to the
    // second press.
    EXPECT_EQ(captureNumber(stills.at(1).at(0).value<QImage>()), 2);
}

TEST_F(CameraCaptureServiceTest, PauseStopsFramesUntilTheNextOpen)
{
    const FakeCameraSetup setup = fakeCamera("cam", {jpeg(320, 240, 30)});
    CameraCaptureService& camera = service({setup});
    QSignalSpy frames(&camera, &CameraCaptureService::frameReady);
    QSignalSpy opened(&camera, &CameraCaptureService::previewOpenFinished);
    ASSERT_TRUE(openAndStream(camera, setup, frames));

    camera.pausePreview();
    // The pause reaches the device some time after the call, so the test waits for the rig to show
    // it.
    ASSERT_TRUE(waitFor([&] { return !FakeCameraRig::instance().state(setup.nativeId).active; }));
    // Frames already on their way may arrive after the device has stopped; they are let through
    // before the count is taken.
    QTest::qWait(100);
    const qsizetype paused = frames.size();
    QTest::qWait(200);
    EXPECT_EQ(frames.size(), paused);
    // A pause stops the stream but keeps the device open; closeDevice() at the end is what
    // releases it.
    EXPECT_TRUE(FakeCameraRig::instance().state(setup.nativeId).open);

    camera.openDeviceAsync(idOf(setup), false);
    ASSERT_TRUE(waitFor([&] { return opened.size() == 1; }));
    EXPECT_TRUE(opened.at(0).at(1).toBool());
    // Frames beyond the paused count show that the stream runs again.
    EXPECT_TRUE(waitFor([&] { return frames.size() > paused; }));

    camera.closeDevice();
    ASSERT_TRUE(waitFor([&] { return !FakeCameraRig::instance().state(setup.nativeId).open; }));
}

TEST_F(CameraCaptureServiceTest, AnUnpluggedCameraIsReportedAndGone)
{
    const FakeCameraSetup setup = fakeCamera("cam", {jpeg(320, 240, 30)});
    CameraCaptureService& camera = service({setup});
    QSignalSpy frames(&camera, &CameraCaptureService::frameReady);
    QSignalSpy errors(&camera, &CameraCaptureService::cameraError);
    QSignalSpy changed(&camera, &CameraCaptureService::devicesChanged);
    QSignalSpy found(&camera, &CameraCaptureService::devicesFound);
    QSignalSpy opened(&camera, &CameraCaptureService::previewOpenFinished);
    ASSERT_TRUE(openAndStream(camera, setup, frames));

    FakeCameraRig::instance().unplug(setup.nativeId);
    // The error and the device change are awaited together, so their order does not matter.
    ASSERT_TRUE(waitFor([&] { return !errors.isEmpty() && !changed.isEmpty(); }));
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("高拍仪预览异常，请重新连接设备后重试。"));

    camera.enumerateDevices();
    ASSERT_TRUE(waitFor([&] { return !found.isEmpty(); }));
    EXPECT_TRUE(found.at(0).at(0).value<QList<CameraDevice>>().isEmpty());
    camera.closeDevice();
    // The id is still the one of the unplugged camera, and opening it has to end in a failed
    // answer, not in silence.
    camera.openDeviceAsync(idOf(setup), false);
    // Two, because this spy has already recorded the successful open made by openAndStream().
    ASSERT_TRUE(waitFor([&] { return opened.size() == 2; }));
    EXPECT_FALSE(opened.at(1).at(1).toBool());
    // Read without a further wait, so the message has to be out by the time the open is answered.
    EXPECT_EQ(errors.last().at(0).toString(), QStringLiteral("没有找到高拍仪，请检查设备连接后重试。"));
}

TEST_F(CameraCaptureServiceTest, SupersededOpensAndControlReadsAnswerNothing)
{
    const FakeCameraSetup setup = fakeCamera("cam", {jpeg(320, 240, 30)});
    CameraCaptureService& camera = service({setup});
    QSignalSpy opened(&camera, &CameraCaptureService::previewOpenFinished);
    QSignalSpy ready(&camera, &CameraCaptureService::cameraControlsReady);
    QSignalSpy applied(&camera, &CameraCaptureService::cameraControlsApplied);

    // With no device open both calls still answer, with a snapshot marked unavailable; the apply
    // also returns a failure flag and a reason.
    camera.applyCameraControls(CameraControlSettings());
    camera.refreshCameraControls();
    ASSERT_TRUE(waitFor([&] { return !applied.isEmpty() && !ready.isEmpty(); }));
    EXPECT_FALSE(applied.at(0).at(0).value<CameraControlSnapshot>().available);
    EXPECT_FALSE(applied.at(0).at(1).toBool());
    EXPECT_EQ(applied.at(0).at(2).toString(), QStringLiteral("当前没有已打开的摄像头设备。"));
    EXPECT_FALSE(ready.at(0).at(0).value<CameraControlSnapshot>().available);

    LogCapture log;
    // The close makes the first open obsolete, and the third open does the same to the second. So
    // one open answers, two are logged as stale, and the control read behind them finds an open
    // device.
    camera.openDeviceAsync(idOf(setup), false);
    camera.closeDevice();
    camera.openDeviceAsync(idOf(setup), false);
    camera.openDeviceAsync(idOf(setup), false);
    camera.refreshCameraControls();
    // The spy already holds the control answer from the part without a device, so the burst brings
    // it to 2.
    ASSERT_TRUE(waitFor([&] { return !opened.isEmpty() && ready.size() == 2; }));
    QTest::qWait(200);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.at(0).at(1).toBool());
    // Each superseded open is dropped before it starts, or paused after it
    // (when the worker got to it first), and answers nothing.
    EXPECT_EQ(log.count(QStringLiteral("openDeviceAsync stale before open"))
                  + log.count(QStringLiteral("openDeviceAsync stale after open")),
              2);
    EXPECT_TRUE(ready.at(1).at(0).value<CameraControlSnapshot>().available);

    // A control read queued before a new open is answered by nothing.
    camera.refreshCameraControls();
    camera.openDeviceAsync(idOf(setup), true);
    ASSERT_TRUE(waitFor([&] { return opened.size() == 2; }));
    QTest::qWait(100);
    EXPECT_EQ(ready.size(), 2);
}

TEST_F(CameraCaptureServiceTest, AnOpenWaitsForThePermissionAnswer)
{
    const FakeCameraSetup setup = fakeCamera("cam", {jpeg(320, 240, 30)});
    // Holds the callback of the latest request, so the test decides when and how the permission
    // question is answered.
    std::function<void(CameraPermissionStatus)> answer;
    // The status stays Undetermined whatever was answered before, so each open asks again and
    // replaces the stored callback.
    setCameraPermissionSource({[] { return CameraPermissionStatus::Undetermined; },
                               [&answer](QObject*, std::function<void(CameraPermissionStatus)> callback) {
                                   answer = std::move(callback);
                               }});
    CameraCaptureService& camera = service({setup});
    QSignalSpy opened(&camera, &CameraCaptureService::previewOpenFinished);
    QSignalSpy errors(&camera, &CameraCaptureService::cameraError);

    // An answer that comes after the page moved on is ignored.
    camera.openDeviceAsync(idOf(setup), false);
    // The question is asked from within openDeviceAsync(), so the callback must be there without a
    // wait; calling an empty std::function would throw.
    ASSERT_TRUE(answer);
    camera.closeDevice();
    answer(CameraPermissionStatus::Granted);
    QTest::qWait(200);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(FakeCameraRig::instance().state(setup.nativeId).open);

    camera.openDeviceAsync(idOf(setup), false);
    answer(CameraPermissionStatus::Denied);
    // A denial is answered from within the callback, as no device has to be opened for it. The
    // grant further down needs the device first and is waited for.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_FALSE(opened.at(0).at(1).toBool());
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("没有相机权限，请在系统设置中允许本软件使用相机。"));

    camera.openDeviceAsync(idOf(setup), false);
    answer(CameraPermissionStatus::Granted);
    ASSERT_TRUE(waitFor([&] { return opened.size() == 2; }));
    EXPECT_TRUE(opened.at(1).at(1).toBool());
}

} // namespace
