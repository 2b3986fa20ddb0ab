/*
 * Runs QtCameraBackend through its public calls and signals, mostly against simulated cameras and
 * once against the machine's real ones. A case describes its devices as FakeCameraSetup values,
 * which go into the FakeCameraRig singleton before the back end is built on the fake platform.
 * Calls such as openDevice and captureStill then act on the fake device, the results come back as
 * signals recorded by QSignalSpy, and state() reads what the device itself saw. Frames and stills
 * arrive later than the calls that cause them, so spies are attached before the triggering call
 * and results are awaited with waitFor. The rig and the stored user settings outlive a single
 * case, which is why the fixture resets both.
 */
#include "camera_test_support.h"

#include "doc-integration/camera/backends/camera_brightness.h"
#include "doc-integration/camera/backends/fake_camera_platform.h"
#include "doc-integration/camera/backends/preview_format_profile.h"
#include "doc-integration/camera/backends/qt_camera_backend.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtMultimedia/QVideoSink>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace doc::integration;
using namespace doc::integration::testing;

// Owns the back end and, for cases that start from a running preview, the spy on its frames. The
// rig behind it is shared by the whole process, so cases using this fixture cannot run in parallel
// threads.
class QtCameraBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Learned preview formats and saved brightness outlive a back end, and many cases use the
        // same native id "cam". Without this clearing, a value stored by one case could decide the
        // opening format or the brightness of the next.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillo"), QStringLiteral("QuilloTool"))
            .clear();
    }
    void TearDown() override
    {
        // The spy goes before the back end it watches, and the device list is emptied last, when
        // no back end is left to react to the cameras disappearing.
        frames_.reset();
        backend_.reset();
        FakeCameraRig::instance().setDevices({});
    }

    // The devices must be in the rig before the back end is constructed. The returned reference
    // points into backend_, so a second call in the same case would destroy the first back end and
    // leave the earlier reference dangling.
    QtCameraBackend& backend(const QList<FakeCameraSetup>& devices)
    {
        FakeCameraRig::instance().setDevices(devices);
        backend_ = std::make_unique<QtCameraBackend>(nullptr, createFakeCameraPlatform());
        // As the camera page does: converting every frame would measure the
        // conversion, not the camera.
        backend_->setPreviewFrameRate(12);
        return *backend_;
    }

    // The back end previewing `camera` at 640x480, its first frame arrived.
    QtCameraBackend& previewing(const FakeCameraSetup& camera)
    {
        // The spy is connected before the device opens, so the first frame cannot slip by
        // uncounted. The preview size is also set first, because the opening format is chosen
        // inside openDevice. These checks are EXPECT rather than ASSERT since ASSERT needs a void
        // function; after a failure here the calling case still runs on.
        QtCameraBackend& qt = backend({camera});
        frames_ = std::make_unique<QSignalSpy>(&qt, &CameraBackend::frameReady);
        qt.setPreviewResolution(QSize(640, 480));
        EXPECT_TRUE(qt.openDevice(idOf(camera)));
        EXPECT_TRUE(waitFor([this] { return !frames_->isEmpty(); }));
        return qt;
    }

    // Returns a snapshot by value. A condition that waits for a change has to call this again each
    // time instead of keeping an earlier result.
    static FakeCameraState state(const FakeCameraSetup& setup) { return FakeCameraRig::instance().state(setup.nativeId); }

    std::unique_ptr<QtCameraBackend> backend_;
    // Null unless the case went through previewing(); only then may it be dereferenced.
    std::unique_ptr<QSignalSpy> frames_;
};

// Size of the image in the newest recorded frame signal. With no frame yet it gives the invalid
// QSize(), which equals no real frame size, so the function can be polled from the start.
QSize lastFrameSize(const QSignalSpy& frames)
{
    return frames.isEmpty() ? QSize() : frames.last().at(0).value<QImage>().size();
}

TEST_F(QtCameraBackendTest, ListsCamerasAsTheirDevicesDescribeThem)
{
    // The formats differ in rate and pixel layout, repeat one size and include one with no valid
    // size, so that merging, ordering and filtering each have something to act on.
    FakeCameraSetup first = fakeCamera("cam-a", {CameraVideoFormat{QSize(1280, 720), 5, 15, QVideoFrameFormat::Format_YUYV},
                                                CameraVideoFormat{QSize(1280, 720), 5, 30, QVideoFrameFormat::Format_NV12},
                                                CameraVideoFormat{QSize(640, 480), 5, 25, QVideoFrameFormat::Format_YUYV},
                                                CameraVideoFormat{QSize(-1, -1), 5, 10, QVideoFrameFormat::Format_Jpeg}});
    first.description = QStringLiteral("   ");
    first.photoResolutions = {QSize(640, 480), QSize(1920, 1080), QSize(640, 480), QSize(1280, 960)};
    FakeCameraSetup second = fakeCamera("cam-b", {jpeg(1280, 720, 30), jpeg(640, 480, 30)});
    QtCameraBackend& qt = backend({first, second});

    const QList<CameraBackendDevice> devices = qt.enumerateDevices();
    ASSERT_EQ(devices.size(), 2);
    const CameraBackendDevice& a = devices.at(0);
    // The id is the native id in hexadecimal: the bytes of "cam-a" are 63 61 6d 2d 61.
    EXPECT_EQ(a.id, QStringLiteral("63616d2d61"));
    EXPECT_EQ(a.nativeId, QByteArray("cam-a"));
    // A description of nothing but spaces counts as missing and is replaced by a generic name.
    EXPECT_EQ(a.description, QStringLiteral("UVC Camera"));
    // Four photo sizes come in unordered with 640x480 twice; three come out, largest first and
    // without the repeat.
    EXPECT_EQ(a.stillResolutions, QList<QSize>({QSize(1920, 1080), QSize(1280, 960), QSize(640, 480)}));
    // The -1x-1 entry yields no preview size, yet its JPEG layout still appears among the pixel
    // formats below.
    EXPECT_EQ(a.previewResolutions, QList<QSize>({QSize(1280, 720), QSize(640, 480)}));
    EXPECT_EQ(a.pixelFormats, QList<QString>({QVideoFrameFormat::pixelFormatToString(QVideoFrameFormat::Format_YUYV),
                                              QVideoFrameFormat::pixelFormatToString(QVideoFrameFormat::Format_NV12),
                                              QVideoFrameFormat::pixelFormatToString(QVideoFrameFormat::Format_Jpeg)}));
    // The highest rate over all formats counts, here 30 out of 15, 30, 25 and 10, whichever size
    // it belongs to.
    EXPECT_DOUBLE_EQ(a.maxFrameRate, 30.0);
    // Without photo resolutions the stills come from the video formats.
    EXPECT_EQ(devices.at(1).stillResolutions, QList<QSize>({QSize(1280, 720), QSize(640, 480)}));
    EXPECT_EQ(qt.enumerateResolutions(a.id), a.stillResolutions);
    // An id that matches no device gives an empty list rather than the sizes of some other camera.
    EXPECT_TRUE(qt.enumerateResolutions(QStringLiteral("00")).isEmpty());
    // The prefix is compared with case: the lower-case "v4l2:" id is turned down while the
    // upper-case spelling is accepted, and so is an empty id.
    EXPECT_FALSE(qt.ownsDeviceId(QStringLiteral("v4l2:/dev/video0")));
    EXPECT_TRUE(qt.ownsDeviceId(QStringLiteral("V4L2:/dev/video0")));
    EXPECT_TRUE(qt.ownsDeviceId(QString()));
}

TEST_F(QtCameraBackendTest, OpensInTheBestFormatAndStreams)
{
    // The smaller size is listed first and both run at 30 frames a second, so opening at 640x480
    // shows that size decides and not list order.
    const FakeCameraSetup camera = fakeCamera("cam", {jpeg(320, 240, 30), jpeg(640, 480, 30)});
    QtCameraBackend& qt = backend({camera});
    QSignalSpy frames(&qt, &CameraBackend::frameReady);
    QSignalSpy errors(&qt, &CameraBackend::errorOccurred);

    // An empty id and an unknown id both fail, but each emits its own message, so the user can
    // tell "nothing chosen" from "not found".
    EXPECT_FALSE(qt.openDevice(QString()));
    EXPECT_FALSE(qt.openDevice(QStringLiteral("0badc0de")));
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("请先选择高拍仪设备。"));
    EXPECT_EQ(errors.at(1).at(0).toString(), QStringLiteral("没有找到高拍仪，请检查设备连接后重试。"));

    ASSERT_TRUE(qt.openDevice(idOf(camera)));
    // Read without waiting: the format is already set on the device when openDevice returns.
    EXPECT_EQ(state(camera).format.resolution, QSize(640, 480));
    ASSERT_TRUE(waitFor([&] { return frames.size() >= 3; }));
    EXPECT_EQ(lastFrameSize(frames), QSize(640, 480));
    EXPECT_TRUE(qt.isPreviewActive());
    EXPECT_EQ(qt.latestPreviewFrame().size(), QSize(640, 480));

    // Opening the open device again changes nothing; after a pause it resumes.
    EXPECT_TRUE(qt.openDevice(idOf(camera)));
    // Pausing takes effect before the call returns. The device is stopped and the cached frame
    // dropped, so a caller cannot pick up an old picture as the current one.
    qt.pausePreview();
    EXPECT_FALSE(state(camera).active);
    EXPECT_TRUE(qt.latestPreviewFrame().isNull());
    const qsizetype paused = frames.size();
    // qWait keeps the event loop running, so a frame still on its way would be delivered and
    // counted here. A plain sleep would hide it.
    QTest::qWait(150);
    EXPECT_EQ(frames.size(), paused);
    EXPECT_TRUE(qt.openDevice(idOf(camera)));
    EXPECT_TRUE(waitFor([&] { return frames.size() > paused; }));
    // Still the two errors from the failed opens at the top: neither the repeated open nor the
    // resume reported anything.
    EXPECT_EQ(errors.size(), 2);

    qt.closeDevice();
    EXPECT_FALSE(state(camera).open);
    EXPECT_FALSE(qt.isPreviewActive());
}

TEST_F(QtCameraBackendTest, APreviewRateLimitPacesTheFrames)
{
    const FakeCameraSetup camera = fakeCamera("cam", {jpeg(320, 240, 60)});
    QtCameraBackend& qt = backend({camera});
    QSignalSpy frames(&qt, &CameraBackend::frameReady);
    // Replaces the limit of 12 that the fixture sets. It is set before opening, so it holds from
    // the first frame.
    qt.setPreviewFrameRate(5);
    ASSERT_TRUE(qt.openDevice(idOf(camera)));
    QTest::qWait(1000);
    // 60 delivered, 5 a second let through (with slack for a busy machine).
    EXPECT_GE(frames.size(), 3);
    EXPECT_LE(frames.size(), 7);
    // The camera's own counter passes 30 while about 5 frames come out, so the limit works inside
    // the back end and does not slow the device down.
    EXPECT_GT(state(camera).framesDelivered, 30u);
}

// Regression: every frame the camera delivered while the back end's thread
// was busy waited in its event queue; a large stream on a busy machine
// queued frames until the process ran out of memory.
TEST_F(QtCameraBackendTest, FramesThatArriveWhileTheThreadIsBusyAreDroppedButTheNewest)
{
    const FakeCameraSetup camera = fakeCamera("cam", {jpeg(320, 240, 60)});
    QtCameraBackend& qt = backend({camera});
    // Replaces the fixture's limit of 12 a second, which would otherwise thin out the frames by
    // itself and mask a backlog.
    qt.setPreviewFrameRate(0);
    QSignalSpy frames(&qt, &CameraBackend::frameReady);
    ASSERT_TRUE(qt.openDevice(idOf(camera)));
    ASSERT_TRUE(waitFor([&] { return !frames.isEmpty(); }));
    const quint64 before = state(camera).framesDelivered;
    // Blocks this thread without running its event loop, while the fake camera goes on delivering.
    // At 60 frames a second about 30 arrive in this time, well above the 10 required next.
    QThread::msleep(500);
    ASSERT_GT(state(camera).framesDelivered, before + 10);
    // Forgets the frames seen so far, then runs the pending events once. A backlog would show up
    // as a burst of signals; at most one frame may come out.
    frames.clear();
    QCoreApplication::processEvents();
    EXPECT_LE(frames.size(), 1);
    // Dropping frames must not stall the stream, so newer ones have to keep coming once the thread
    // is free.
    EXPECT_TRUE(waitFor([&] { return frames.size() >= 2; }));
}

TEST_F(QtCameraBackendTest, AStillInTheRunningFormatIsTheNextFrame)
{
    const FakeCameraSetup camera = fakeCamera("cam", {jpeg(640, 480, 30), jpeg(1600, 1200, 20)});
    QtCameraBackend& qt = previewing(camera);
    QSignalSpy stills(&qt, &CameraBackend::stillImageCaptured);

    LogCapture log;
    // The size is given upright on purpose. 480x640 matches the running 640x480 format with its
    // sides swapped, so no switch takes place and the still comes out as 640x480.
    qt.setStillCaptureResolution(QSize(480, 640));
    ASSERT_TRUE(qt.captureStill());
    // A second request is refused while the first is pending, and the refusal does not disturb the
    // first.
    EXPECT_FALSE(qt.captureStill());
    ASSERT_TRUE(waitFor([&] { return !stills.isEmpty(); }));
    EXPECT_EQ(stills.at(0).at(0).value<QImage>().size(), QSize(640, 480));
    EXPECT_EQ(log.count(QStringLiteral("switched=false")), 1);
    // Nothing was switched, so there is nothing to put back.
    EXPECT_EQ(log.count(QStringLiteral("previewRestored=false")), 1);
    EXPECT_EQ(state(camera).format.resolution, QSize(640, 480));
}

TEST_F(QtCameraBackendTest, AStillInAnotherFormatSwitchesAndComesBack)
{
    FakeCameraSetup camera = fakeCamera("cam", {jpeg(640, 480, 30), jpeg(1600, 1200, 20)});
    // Imitates a device with frames still in flight at a switch. The sequence after it is 640x480,
    // 640x480, then 1600x1200 frames, so taking simply the next frame would give a still of the
    // wrong size.
    camera.framesOfPreviousFormatAfterSwitch = 2;
    QtCameraBackend& qt = previewing(camera);
    QSignalSpy& frames = *frames_;
    QSignalSpy stills(&qt, &CameraBackend::stillImageCaptured);

    LogCapture log;
    qt.setStillCaptureResolution(QSize(1600, 1200));
    ASSERT_TRUE(qt.captureStill());
    ASSERT_TRUE(waitFor([&] { return !stills.isEmpty(); }));
    const QImage still = stills.at(0).at(0).value<QImage>();
    EXPECT_EQ(still.size(), QSize(1600, 1200));
    EXPECT_EQ(log.count(QStringLiteral("switched=true")), 1);
    EXPECT_EQ(log.count(QStringLiteral("previewRestored=true")), 1);

    // Two late frames of the old size arrive first and must not count: of
    // the new size, the first two are dropped and the still is a later one
    // (the third, unless the thread was busy and newer frames replaced it).
    const QList<QPair<quint64, QSize>> delivered = state(camera).recentFrames;
    // Collects the sequence numbers of the full-size frames in delivery order, so that index 2 is
    // the third of them.
    QList<quint64> large;
    for (const auto& [sequence, size] : delivered) {
        if (size == QSize(1600, 1200)) {
            large.append(sequence);
        }
    }
    // Guards the access to index 2 below; an ASSERT leaves the function before the list is read
    // out of range.
    ASSERT_GE(large.size(), 3);
    // The sequence number is read back from the picture itself, which ties the still to one
    // particular delivered frame. With large frames numbered 10, 11 and 12, for example, a still
    // numbered 10 or 11 would fail.
    EXPECT_GE(frameSequence(still), large.at(2));
    EXPECT_TRUE(large.contains(frameSequence(still)));

    // The preview format is back and streams again (after the frames of the
    // still size that were already on their way).
    EXPECT_EQ(state(camera).format.resolution, QSize(640, 480));
    EXPECT_TRUE(state(camera).active);
    EXPECT_TRUE(waitFor([&] { return lastFrameSize(frames) == QSize(640, 480); }));
}

TEST_F(QtCameraBackendTest, AStillThatNeverComesTimesOutAndRestoresThePreview)
{
    // The last argument has one entry per format: with -1 the format streams normally, with 0 it
    // delivers nothing. The preview therefore runs, but the switch to 1600x1200 brings no frame.
    const FakeCameraSetup camera = fakeCamera("cam", {jpeg(640, 480, 30), jpeg(1600, 1200, 20)}, {-1, 0});
    QtCameraBackend& qt = previewing(camera);
    QSignalSpy failures(&qt, &CameraBackend::stillCaptureFailed);
    qt.setStillCaptureResolution(QSize(1600, 1200));
    ASSERT_TRUE(qt.captureStill());
    // The limit of 6000 only has to be longer than the back end's own timeout, which is what ends
    // the wait.
    ASSERT_TRUE(waitFor([&] { return !failures.isEmpty(); }, 6000));
    EXPECT_EQ(failures.at(0).at(0).toString(), QStringLiteral("按当前预览分辨率拍照时未收到有效静态帧"));
    // A failed still has to leave the camera as a successful one does: in the preview format and
    // running.
    EXPECT_EQ(state(camera).format.resolution, QSize(640, 480));
    EXPECT_TRUE(state(camera).active);
}

// Pausing while a still waits in the still format used to leave the camera
// in that format, so the next activation streamed stills as preview.
TEST_F(QtCameraBackendTest, PausingDuringAStillPutsThePreviewFormatBack)
{
    const FakeCameraSetup camera = fakeCamera("cam", {jpeg(640, 480, 30), jpeg(1600, 1200, 20)}, {-1, 0});
    QtCameraBackend& qt = previewing(camera);
    QSignalSpy& frames = *frames_;
    QSignalSpy stills(&qt, &CameraBackend::stillImageCaptured);
    QSignalSpy failures(&qt, &CameraBackend::stillCaptureFailed);
    qt.setStillCaptureResolution(QSize(1600, 1200));
    ASSERT_TRUE(qt.captureStill());
    // The switch has already happened when captureStill returns. This confirms that the pause
    // below really hits the camera in the still format; otherwise the case would pass without
    // testing anything.
    ASSERT_EQ(state(camera).format.resolution, QSize(1600, 1200));

    qt.pausePreview();
    EXPECT_FALSE(state(camera).active);
    // The preview format is restored during the pause itself and not at the next activation, even
    // though the device is now stopped.
    EXPECT_EQ(state(camera).format.resolution, QSize(640, 480));

    // Frames from before the pause are already in the spy, so only growth beyond this count proves
    // that the stream has resumed.
    const qsizetype before = frames.size();
    ASSERT_TRUE(qt.openDevice(idOf(camera)));
    ASSERT_TRUE(waitFor([&] { return frames.size() > before; }));
    EXPECT_EQ(lastFrameSize(frames), QSize(640, 480));
    // The abandoned still ends silently.
    EXPECT_TRUE(stills.isEmpty());
    EXPECT_TRUE(failures.isEmpty());
}

// A format switch queued just before a pause used to start the camera again.
TEST_F(QtCameraBackendTest, PausingDropsAFormatSwitchAlreadyQueued)
{
    // The first format delivers too slowly and is rejected by the rate measurement; the second
    // runs normally and is the one a switch would go to.
    const FakeCameraSetup camera = fakeCamera("cam", {jpeg(640, 480, 30), jpeg(320, 240, 30)}, {1, -1});
    QtCameraBackend& qt = backend({camera});
    LogCapture log;
    bool paused = false;
    // The rejection is logged just before the switch is queued; a pause queued
    // from here runs between the two.
    log.onLine([&](const QString& line) {
        // The flag keeps the hook from queuing more than one pause and also tells the wait below
        // that the moment was reached.
        if (!paused && line.contains(QLatin1String("preview format rejected"))) {
            paused = true;
            // Queued and not called directly, because this hook runs in the middle of the back
            // end's own rejection code. Queued calls for one object run in order, so this pause
            // comes ahead of the switch that is queued right after the log line.
            QMetaObject::invokeMethod(&qt, [&qt] { qt.pausePreview(); }, Qt::QueuedConnection);
        }
    });
    ASSERT_TRUE(qt.openDevice(idOf(camera)));
    ASSERT_TRUE(waitFor([&] { return paused; }, 4000));
    // Leaves time for the queued switch to run. If it ignored the pause, the camera would be
    // active again by now.
    QTest::qWait(300);
    EXPECT_FALSE(state(camera).active);
    EXPECT_FALSE(qt.isPreviewActive());
    // Ranks count from 0, so rank=1 is the second choice, 320x240. It must never have been tried.
    EXPECT_EQ(log.count(QStringLiteral("adaptive preview format rank=1")), 0);
}

TEST_F(QtCameraBackendTest, ASlowFormatIsReplacedAndTheOneThatWorksIsRemembered)
{
    // The larger format is the first choice but delivers too slowly; the smaller one keeps its
    // rate. The back end can only find this out by measuring after it has opened.
    const FakeCameraSetup camera = fakeCamera("cam", {jpeg(640, 480, 30), jpeg(320, 240, 30)}, {1, -1});
    QtCameraBackend& qt = backend({camera});
    LogCapture log;
    ASSERT_TRUE(qt.openDevice(idOf(camera)));
    EXPECT_EQ(state(camera).format.resolution, QSize(640, 480));
    // Frames that arrive between the rejection and the switch may store the
    // slow format first, as the best measured so far.
    const QString learnedFast = QStringLiteral("Camera preview profile learned | backend=qt | resolution=320x240");
    ASSERT_TRUE(waitFor([&] { return log.count(learnedFast) > 0; }, 8000));
    // Exactly one rejection: the slow format is given up once and its replacement is not measured
    // out in turn.
    EXPECT_EQ(log.count(QStringLiteral("reason=measured frame rate below target")), 1);
    EXPECT_EQ(state(camera).format.resolution, QSize(320, 240));

    // The next open starts with the format that worked.
    qt.closeDevice();
    // Without the remembered profile this open would start at 640x480 again, as the first one did,
    // and repeat the slow start.
    ASSERT_TRUE(qt.openDevice(idOf(camera)));
    EXPECT_EQ(state(camera).format.resolution, QSize(320, 240));
    EXPECT_EQ(log.count(QStringLiteral("Camera preview profile hit | backend=qt | resolution=320x240")), 1);
}

TEST_F(QtCameraBackendTest, ACameraThatNeverDeliversSaysSoOnce)
{
    const FakeCameraSetup camera = fakeCamera("cam", {jpeg(640, 480, 30)}, {0});
    QtCameraBackend& qt = backend({camera});
    QSignalSpy errors(&qt, &CameraBackend::errorOccurred);
    ASSERT_TRUE(qt.openDevice(idOf(camera)));
    ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }, 4000));
    // Extra time in which a repeated report would show up, since the error must come only once.
    QTest::qWait(300);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("高拍仪已打开但未返回画面，请重新插拔设备或点击刷新后重试。"));
    // The failure is reported but the session stays open, so the preview counts as active until
    // the caller closes it.
    EXPECT_TRUE(qt.isPreviewActive());
}

TEST_F(QtCameraBackendTest, TheImageCaptureTakesStillsNoVideoFormatOffers)
{
    // With no video formats listed, no format can be matched to the requested still size. The
    // preview still runs, but the still has to come from the image capture.
    FakeCameraSetup camera = fakeCamera("cam", {});
    camera.photoResolutions = {QSize(640, 480)};
    QtCameraBackend& qt = backend({camera});
    QSignalSpy frames(&qt, &CameraBackend::frameReady);
    QSignalSpy stills(&qt, &CameraBackend::stillImageCaptured);
    ASSERT_TRUE(qt.openDevice(idOf(camera)));
    ASSERT_TRUE(waitFor([&] { return !frames.isEmpty(); }));
    qt.setStillCaptureResolution(QSize(640, 480));
    ASSERT_TRUE(qt.captureStill());
    EXPECT_FALSE(qt.captureStill());
    ASSERT_TRUE(waitFor([&] { return !stills.isEmpty(); }));
    const QImage still = stills.at(0).at(0).value<QImage>();
    EXPECT_EQ(still.size(), QSize(640, 480));
    // The number is read from the picture and marks it as the answer to the first image-capture
    // request, not as a preview frame that happens to have the same size.
    EXPECT_EQ(captureNumber(still), 1);
    // Once a still is delivered the next request is accepted, without reopening or cancelling
    // anything.
    EXPECT_TRUE(qt.captureStill());
}

// The answer of an image-capture request that a pause abandoned arrives
// while the next still waits for a frame in another format: it used to be
// taken as that still, and the transaction never ended.
TEST_F(QtCameraBackendTest, AnAbandonedImageCaptureAnswerIsNotTheNextStill)
{
    // 2048x1536 exists only as a photo size and goes to the image capture, which answers after 800
    // ms. The later 1600x1200 still uses a video format that delivers nothing, so the only picture
    // that could reach it is the late answer to the first request.
    FakeCameraSetup camera = fakeCamera("cam", {jpeg(640, 480, 30), jpeg(1600, 1200, 20)}, {-1, 0});
    camera.photoResolutions = {QSize(2048, 1536)};
    camera.imageCaptureDelaysMs = {800};
    QtCameraBackend& qt = previewing(camera);
    QSignalSpy& frames = *frames_;
    QSignalSpy stills(&qt, &CameraBackend::stillImageCaptured);
    QSignalSpy failures(&qt, &CameraBackend::stillCaptureFailed);
    qt.setStillCaptureResolution(QSize(2048, 1536));
    ASSERT_TRUE(qt.captureStill());
    // Abandons the first request while its answer is still outstanding. The answer arrives later
    // all the same and has to be recognised as belonging to no current still.
    qt.pausePreview();
    const qsizetype before = frames.size();
    ASSERT_TRUE(qt.openDevice(idOf(camera)));
    ASSERT_TRUE(waitFor([&] { return frames.size() > before; }));

    qt.setStillCaptureResolution(QSize(1600, 1200));
    ASSERT_TRUE(qt.captureStill());
    // Waits for either outcome, so a wrongly accepted picture ends the wait at once and is named
    // by the check below.
    ASSERT_TRUE(waitFor([&] { return !failures.isEmpty() || !stills.isEmpty(); }, 6000));
    EXPECT_TRUE(stills.isEmpty()) << "the late answer was taken";
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.at(0).at(0).toString(), QStringLiteral("按当前预览分辨率拍照时未收到有效静态帧"));
    EXPECT_EQ(state(camera).format.resolution, QSize(640, 480));
    // Counted after the failure, so the wait needs a frame that is newer than the restored format.
    const qsizetype restored = frames.size();
    EXPECT_TRUE(waitFor([&] { return frames.size() > restored; })) << "the preview streams again";
}

// An image capture that never answers: it times out, or the caller cancels
// it, and the next still can be taken.
TEST_F(QtCameraBackendTest, AnImageCaptureThatNeverAnswersEndsAndFreesTheNextStill)
{
    FakeCameraSetup camera = fakeCamera("cam", {jpeg(640, 480, 30)});
    camera.photoResolutions = {QSize(2048, 1536)};
    // One delay per request, in order. The first two are far beyond the waits used here and never
    // answer in time: one runs into the back end's timeout, the other is cancelled. The third
    // answers after 30 ms.
    camera.imageCaptureDelaysMs = {60000, 60000, 30};
    QtCameraBackend& qt = previewing(camera);
    QSignalSpy stills(&qt, &CameraBackend::stillImageCaptured);
    QSignalSpy failures(&qt, &CameraBackend::stillCaptureFailed);
    qt.setStillCaptureResolution(QSize(2048, 1536));

    ASSERT_TRUE(qt.captureStill());
    EXPECT_FALSE(qt.captureStill()) << "one still at a time";
    ASSERT_TRUE(waitFor([&] { return !failures.isEmpty(); }, 6000));
    // The image-capture route has its own timeout message, different from the one for a still
    // awaited as a video frame.
    EXPECT_EQ(failures.at(0).at(0).toString(), QStringLiteral("静态拍照等待超时"));

    ASSERT_TRUE(qt.captureStill());
    // The cancel frees the slot immediately, so the request on the next line is accepted without
    // any wait.
    qt.cancelStillCapture();
    ASSERT_TRUE(qt.captureStill());
    ASSERT_TRUE(waitFor([&] { return !stills.isEmpty(); }));
    EXPECT_EQ(stills.at(0).at(0).value<QImage>().size(), QSize(2048, 1536));
    // Number 3 proves that the picture answers the third request; size alone could not tell the
    // three apart.
    EXPECT_EQ(captureNumber(stills.at(0).at(0).value<QImage>()), 3);
    EXPECT_EQ(failures.size(), 1) << "a cancelled still ends silently";
}

TEST_F(QtCameraBackendTest, BrightnessIsClampedRememberedAndRestored)
{
    FakeCameraSetup camera = fakeCamera("cam", {jpeg(640, 480, 30)});
    QtCameraBackend& qt = backend({camera});
    QSignalSpy frames(&qt, &CameraBackend::frameReady);
    QString error;
    // Controls need an open device. The failure is returned with its text through the pointer.
    EXPECT_FALSE(qt.applyCameraControls(CameraControlSettings(), &error));
    EXPECT_EQ(error, QStringLiteral("当前没有已打开的摄像头设备。"));
    ASSERT_TRUE(qt.openDevice(idOf(camera)));

    const CameraControlSnapshot before = qt.cameraControls();
    EXPECT_TRUE(before.available);
    EXPECT_TRUE(before.brightness.isUsable());
    EXPECT_TRUE(before.exposureCompensation.supported);
    EXPECT_TRUE(before.message.isEmpty());

    // A request the device cannot follow applies nothing, brightness included.
    CameraControlSettings refused;
    // The brightness of 10 would be acceptable by itself. Manual white balance is not supported by
    // this device, so the whole request is refused before anything is written and the brightness
    // stays at 0.
    refused.applyBrightness = true;
    refused.brightness = 10;
    refused.applyWhiteBalance = true;
    refused.autoWhiteBalance = false;
    EXPECT_FALSE(qt.applyCameraControls(refused, &error));
    EXPECT_EQ(error, QStringLiteral("当前设备不支持白平衡设置。"));
    EXPECT_DOUBLE_EQ(state(camera).brightness, 0.0);

    CameraControlSettings brighter;
    brighter.applyBrightness = true;
    // Above the device's upper end of 64, so 64 is what gets applied, read back and saved. Saving
    // the raw 100.4 would store a value the device never had.
    brighter.brightness = 100.4;
    ASSERT_TRUE(qt.applyCameraControls(brighter, &error)) << error.toStdString();
    EXPECT_DOUBLE_EQ(state(camera).brightness, 64.0);
    EXPECT_DOUBLE_EQ(qt.cameraControls().brightness.value, 64.0);
    EXPECT_EQ(CameraBrightness::loadSavedBrightness(camera.nativeId), std::optional<double>(64.0));

    // A freshly plugged device starts at its default; the saved value is
    // written once the first frame arrives.
    qt.closeDevice();
    // Setting the list again gives the rig a fresh device with its default brightness and a write
    // counter at zero, which makes the count of exactly one write below meaningful.
    FakeCameraRig::instance().setDevices({camera});
    ASSERT_TRUE(qt.openDevice(idOf(camera)));
    ASSERT_TRUE(waitFor([&] { return state(camera).brightness == 64.0; }));
    EXPECT_EQ(state(camera).brightnessWrites, 1);
    // Already at the saved value: nothing is written again.
    qt.pausePreview();
    frames.clear();
    ASSERT_TRUE(qt.openDevice(idOf(camera)));
    ASSERT_TRUE(waitFor([&] { return frames.size() >= 2; }));
    // A little longer than the second frame, so that a late second write would still be counted.
    QTest::qWait(50);
    EXPECT_EQ(state(camera).brightnessWrites, 1);
}

TEST_F(QtCameraBackendTest, ABrightnessTheDeviceDoesNotKeepIsAFailure)
{
    FakeCameraSetup camera = fakeCamera("cam", {jpeg(640, 480, 30)});
    // The device keeps its old value despite the write, so the back end must judge success by the
    // resulting brightness and not by having sent the request.
    camera.brightnessIgnoresWrites = true;
    QtCameraBackend& qt = backend({camera});
    ASSERT_TRUE(qt.openDevice(idOf(camera)));
    CameraControlSettings brighter;
    brighter.applyBrightness = true;
    brighter.brightness = 20;
    QString error;
    EXPECT_FALSE(qt.applyCameraControls(brighter, &error));
    EXPECT_EQ(error, QStringLiteral("设备亮度设置失败，请检查设备是否支持调节或被其他程序占用。"));
    // A value that did not take effect must not be saved, or the next open would try to restore
    // it.
    EXPECT_FALSE(CameraBrightness::loadSavedBrightness(camera.nativeId).has_value());
}

TEST_F(QtCameraBackendTest, AnUnpluggedCameraReportsAnError)
{
    const FakeCameraSetup camera = fakeCamera("cam", {jpeg(640, 480, 30)});
    QtCameraBackend& qt = backend({camera});
    QSignalSpy frames(&qt, &CameraBackend::frameReady);
    QSignalSpy errors(&qt, &CameraBackend::errorOccurred);
    QSignalSpy changes(&qt, &CameraBackend::devicesChanged);
    ASSERT_TRUE(qt.openDevice(idOf(camera)));
    ASSERT_TRUE(waitFor([&] { return !frames.isEmpty(); }));

    FakeCameraRig::instance().unplug(camera.nativeId);
    // Both signals are required and the order between them is left open, so the condition waits
    // until each has arrived.
    ASSERT_TRUE(waitFor([&] { return !errors.isEmpty() && !changes.isEmpty(); }));
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("高拍仪预览异常，请重新连接设备后重试。"));
    EXPECT_TRUE(qt.enumerateDevices().isEmpty());
    // Closing has to work for a device that is already gone. The open that follows then fails with
    // the "not found" message instead of the one for a broken preview.
    qt.closeDevice();
    EXPECT_FALSE(qt.openDevice(idOf(camera)));
    EXPECT_EQ(errors.last().at(0).toString(), QStringLiteral("没有找到高拍仪，请检查设备连接后重试。"));
}

TEST_F(QtCameraBackendTest, TheGpuSinkIsFedAndLetGoOf)
{
    const FakeCameraSetup camera = fakeCamera("cam", {jpeg(320, 240, 30)});
    QtCameraBackend& qt = backend({camera});
    QVideoSink gpu;
    QSignalSpy gpuFrames(&gpu, &QVideoSink::videoFrameChanged);
    QSignalSpy transports(&qt, &CameraBackend::previewTransportChanged);
    QSignalSpy frames(&qt, &CameraBackend::frameReady);
    // Attached before opening. Only one transport change is recorded afterwards, so attaching a
    // sink to a closed back end announces nothing by itself.
    qt.setVideoSink(&gpu);
    ASSERT_TRUE(qt.openDevice(idOf(camera)));
    ASSERT_EQ(transports.size(), 1);
    EXPECT_TRUE(transports.at(0).at(0).toBool());
    EXPECT_EQ(transports.at(0).at(1).toString(), QStringLiteral("camera session opened"));
    // Both paths run together: the sink gets video frames while frameReady goes on delivering
    // images.
    ASSERT_TRUE(waitFor([&] { return gpuFrames.size() >= 5 && !frames.isEmpty(); }));
    EXPECT_TRUE(gpu.videoFrame().isValid());

    // Detaching on a running camera switches the transport back at once, and the signal carries
    // the reason as its second argument.
    qt.setVideoSink(nullptr);
    EXPECT_FALSE(transports.last().at(0).toBool());
    EXPECT_EQ(transports.last().at(1).toString(), QStringLiteral("native sink detached"));
    // The GPU layer is left showing nothing.
    EXPECT_TRUE(waitFor([&] { return !gpu.videoFrame().isValid(); }));

    qt.setVideoSink(&gpu);
    EXPECT_TRUE(transports.last().at(0).toBool());
    // Taken before closing so that each close can be judged by itself: the first adds exactly one
    // change, the second adds none because the session is already closed.
    const qsizetype before = transports.size();
    qt.closeDevice();
    ASSERT_EQ(transports.size(), before + 1);
    EXPECT_EQ(transports.last().at(1).toString(), QStringLiteral("camera session closed"));
    qt.closeDevice();
    EXPECT_EQ(transports.size(), before + 1);
}

TEST_F(QtCameraBackendTest, AStarvedGpuPreviewFallsBackToFrames)
{
    // The only format delivers nothing, so the sink never gets a first frame.
    const FakeCameraSetup camera = fakeCamera("cam", {jpeg(320, 240, 30)}, {0});
    QtCameraBackend& qt = backend({camera});
    QVideoSink gpu;
    QSignalSpy transports(&qt, &CameraBackend::previewTransportChanged);
    qt.setVideoSink(&gpu);
    ASSERT_TRUE(qt.openDevice(idOf(camera)));
    ASSERT_TRUE(waitFor([&] { return transports.size() >= 2; }, 3000));
    // Entry 0 is the switch to the sink on opening; entry 1 is the fallback, made by the back end
    // itself after waiting in vain for a frame.
    EXPECT_FALSE(transports.at(1).at(0).toBool());
    EXPECT_EQ(transports.at(1).at(1).toString(), QStringLiteral("native first-frame timeout"));
}

} // namespace

namespace {

// The real cameras of this machine, through Qt Multimedia as the program uses
// it; skipped where the machine has none.
TEST(QtMultimediaCamera, ListsAndOpensTheMachinesCamera)
{
    // Has to be set before Qt Multimedia is first used in the process, because the variable is
    // read when the media backend is loaded.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QtCameraBackend qt;
    const QList<CameraBackendDevice> devices = qt.enumerateDevices();
    QSignalSpy errors(&qt, &CameraBackend::errorOccurred);
    EXPECT_FALSE(qt.openDevice(QStringLiteral("00")));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("没有找到高拍仪，请检查设备连接后重试。"));
    // The skip comes after the unknown-id check, so that part also runs on machines without a
    // camera.
    if (devices.isEmpty()) {
        GTEST_SKIP() << "no camera on this machine";
    }
    QSignalSpy frames(&qt, &CameraBackend::frameReady);
    qt.setPreviewFrameRate(10);
    ASSERT_TRUE(qt.openDevice(devices.first().id));
    // Real hardware may take much longer to start than the fake, hence the generous limit.
    EXPECT_TRUE(waitFor([&] { return !frames.isEmpty(); }, 10000));
    EXPECT_TRUE(qt.cameraControls().available);
    qt.closeDevice();
}

} // namespace

namespace {

TEST_F(QtCameraBackendTest, TheSimulatedCameraStreamsTheImageItIsGiven)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Left half red and right half blue, so the frames show both that the file is used and that it
    // is not mirrored.
    QImage page(400, 300, QImage::Format_RGB32);
    page.fill(Qt::red);
    for (int y = 0; y < page.height(); ++y) {
        for (int x = page.width() / 2; x < page.width(); ++x) {
            page.setPixel(x, y, qRgb(0, 0, 255));
        }
    }
    const QString path = folder.filePath(QStringLiteral("page.png"));
    ASSERT_TRUE(page.save(path));
    qputenv("QUILLO_FAKE_CAMERA", QStringLiteral("image=%1;preview=320x240@20;still=800x600@5;name=Desk Camera")
                                      .arg(path)
                                      .toUtf8());
    const FakeCameraSetup camera = FakeCameraRig::deviceFromEnvironment();
    // Removed as soon as it has been read, so that later cases in this process do not find a
    // simulated camera in their environment.
    qunsetenv("QUILLO_FAKE_CAMERA");
    EXPECT_EQ(camera.description, QStringLiteral("Desk Camera"));
    // The preview and the still size each become a video format, preview first; only the still
    // size is also listed as a photo resolution.
    ASSERT_EQ(camera.videoFormats.size(), 2);
    EXPECT_EQ(camera.videoFormats.at(0).resolution, QSize(320, 240));
    EXPECT_FLOAT_EQ(camera.videoFormats.at(0).maxFps, 20.0f);
    EXPECT_EQ(camera.photoResolutions, QList<QSize>({QSize(800, 600)}));
    // A second device after "|" is a camera of its own.
    qputenv("QUILLO_FAKE_CAMERA", "name=Desk Camera|name=Side Camera;preview=640x480@10");
    const QList<FakeCameraSetup> cameras = FakeCameraRig::devicesFromEnvironment();
    qunsetenv("QUILLO_FAKE_CAMERA");
    ASSERT_EQ(cameras.size(), 2);
    EXPECT_NE(cameras.at(0).nativeId, cameras.at(1).nativeId);
    EXPECT_EQ(cameras.at(1).description, QStringLiteral("Side Camera"));
    // value(0) returns a default format if the list is empty, so a parsing failure shows as a
    // failed check and not as an access out of range.
    EXPECT_EQ(cameras.at(1).videoFormats.value(0).resolution, QSize(640, 480));

    // The page asks for its preview size; left to itself the camera would
    // preview in the larger still format.
    QtCameraBackend& qt = backend({camera});
    QSignalSpy frames(&qt, &CameraBackend::frameReady);
    qt.setPreviewResolution(QSize(320, 240));
    ASSERT_TRUE(qt.openDevice(idOf(camera)));
    ASSERT_TRUE(waitFor([&] { return !frames.isEmpty(); }));
    const quint64 start = state(camera).framesDelivered;
    QTest::qWait(1000);
    // Measures the rate at the device, where the preview limit has no effect. The nominal 20 a
    // second must fall between 14 and 22, which leaves room for timer drift and a busy machine.
    const quint64 perSecond = state(camera).framesDelivered - start;
    EXPECT_GE(perSecond, 14u);
    EXPECT_LE(perSecond, 22u);

    const QImage frame = frames.last().at(0).value<QImage>();
    ASSERT_EQ(frame.size(), QSize(320, 240));
    // The 400x300 page scaled to 320x240 has its colour edge at x = 160, so the samples at 60 and
    // 260 lie 100 pixels to either side. Limits instead of exact values allow for losses in
    // conversion.
    EXPECT_GT(qRed(frame.pixel(60, 120)), 200);
    EXPECT_LT(qBlue(frame.pixel(60, 120)), 50);
    EXPECT_GT(qBlue(frame.pixel(260, 120)), 200);
    EXPECT_LT(qRed(frame.pixel(260, 120)), 50);

    // A new file in its place is the next page under the camera.
    page.fill(Qt::green);
    // Written under another name and moved into place when complete, so the camera cannot read a
    // half-written page. The old file is removed first because QFile::rename does not overwrite.
    ASSERT_TRUE(page.save(folder.filePath(QStringLiteral("next.png"))));
    QFile::remove(path);
    ASSERT_TRUE(QFile::rename(folder.filePath(QStringLiteral("next.png")), path));
    QFile renamed(path);
    ASSERT_TRUE(renamed.open(QIODevice::ReadWrite));
    // A time 5 seconds ahead makes the new page differ from the old one even on a file system with
    // coarse time stamps. The file has to be open for its time to be set.
    renamed.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    renamed.close();
    // This pixel was red, with almost no green in it, so a green value above 200 can only come
    // from the new page.
    EXPECT_TRUE(waitFor([&] { return qGreen(frames.last().at(0).value<QImage>().pixel(60, 120)) > 200; }, 5000));
}

} // namespace
