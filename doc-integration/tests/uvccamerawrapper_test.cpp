/*
 * Checks how the camera back end is chosen from QUILLO_CAMERA_BACKEND and how UvcCameraWrapper
 * behaves with a fake camera in place of hardware. The parsing test calls the free functions
 * directly, while the fixture selects the fake back end and fills the shared FakeCameraRig before
 * a test makes its wrapper. The capture lease is followed through its lock file, and the results
 * are read from signals, return values and captured log lines.
 */
#include "camera_test_support.h"

#include "doc-integration/camera/capture_process_lease.h"
#include "doc-integration/camera/uvccamerawrapper.h"

#include <QtCore/QFile>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace doc::integration;
using namespace doc::integration::testing;

TEST(CameraBackendPreference, ParsesTheEnvironmentValue)
{
    // known tells a recognised value from one that merely falls back: an empty value and
    // "directshow" both parse to Auto, but only the second is reported as unknown.
    struct Case {
        const char* value;
        bool known;
        CameraBackendKind kind;
    };
    const Case cases[] = {
        {"", true, CameraBackendKind::Auto},          {"auto", true, CameraBackendKind::Auto},
        {"  QT \n", true, CameraBackendKind::Qt},     {"v4l2", true, CameraBackendKind::V4l2},
        {"Fake", true, CameraBackendKind::Fake},      {"directshow", false, CameraBackendKind::Auto},
    };
    // Case and surrounding white space do not matter, so "  QT \n" parses to Qt.
    for (const Case& c : cases) {
        EXPECT_EQ(isKnownCameraBackendValue(c.value), c.known) << c.value;
        EXPECT_EQ(parseCameraBackendKind(c.value), c.kind) << c.value;
    }
    using Slots = QList<CameraBackendSlot>;
    const auto v4l2 = CameraBackendSlot::V4l2;
    const auto platform = CameraBackendSlot::Platform;
    EXPECT_EQ(cameraBackendOrder(CameraBackendKind::Auto, CameraPlatform::Linux), Slots({v4l2, platform}));
    EXPECT_EQ(cameraBackendOrder(CameraBackendKind::Qt, CameraPlatform::Linux), Slots({platform}));
    EXPECT_EQ(cameraBackendOrder(CameraBackendKind::V4l2, CameraPlatform::Linux), Slots({v4l2}));
    // Off Linux the preference makes no difference here: even an explicit V4l2 yields the platform
    // slot.
    for (CameraBackendKind kind : {CameraBackendKind::Auto, CameraBackendKind::Qt, CameraBackendKind::V4l2}) {
        EXPECT_EQ(cameraBackendOrder(kind, CameraPlatform::Other), Slots({platform}));
    }
}

class UvcCameraWrapperTest : public ::testing::Test {
protected:
    // The variable and the device list are process-wide, so both are set before the test body
    // creates a wrapper and undone in TearDown(). The spaces around "fake" must be ignored for the
    // fake camera to be found.
    void SetUp() override
    {
        qputenv("QUILLO_CAMERA_BACKEND", " fake ");
        FakeCameraRig::instance().setDevices({camera_});
    }
    void TearDown() override
    {
        FakeCameraRig::instance().setDevices({});
        qunsetenv("QUILLO_CAMERA_BACKEND");
    }

    const FakeCameraSetup camera_ = fakeCamera("cam", {jpeg(320, 240, 30)});
};

TEST_F(UvcCameraWrapperTest, ListsOpensAndHoldsTheLeaseWhileOpen)
{
    UvcCameraWrapper wrapper;
    QString error;
    const QList<CameraBackendDevice> devices = wrapper.enumerateDevices(&error);
    ASSERT_EQ(devices.size(), 1);
    EXPECT_TRUE(error.isEmpty());
    // Listing borrows the lease for the call only.
    EXPECT_FALSE(QFile::exists(captureLockFilePath()));

    // The spy is attached before open(), so a frame sent early is still counted.
    QSignalSpy frames(&wrapper, &UvcCameraWrapper::frameReady);
    wrapper.setPreviewFrameRate(60);
    ASSERT_TRUE(wrapper.open(devices.at(0).id));
    EXPECT_TRUE(QFile::exists(captureLockFilePath()));
    EXPECT_TRUE(waitFor([&] { return !frames.isEmpty(); }));
    EXPECT_TRUE(wrapper.cameraControls().available);
    wrapper.close();
    EXPECT_FALSE(QFile::exists(captureLockFilePath()));
    // Closing again with nothing open must be harmless.
    wrapper.close();
}

TEST_F(UvcCameraWrapperTest, RefusesWhatItCannotOpen)
{
    UvcCameraWrapper wrapper;
    QSignalSpy errors(&wrapper, &UvcCameraWrapper::errorOccurred);
    EXPECT_FALSE(wrapper.open(QString()));
    // This id is not one the fake back end owns, so it is refused with a different message from
    // the unknown camera below.
    EXPECT_FALSE(wrapper.open(QStringLiteral("v4l2:/dev/video0")));
    // Owned by the back end, but no such camera: the lease goes again.
    EXPECT_FALSE(wrapper.open(QStringLiteral("0badc0de")));
    EXPECT_FALSE(QFile::exists(captureLockFilePath()));
    // Each refused open() gives exactly one error signal. The check is fatal because the lines
    // below index all three.
    ASSERT_EQ(errors.size(), 3);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("请先选择高拍仪设备。"));
    EXPECT_EQ(errors.at(1).at(0).toString(), QStringLiteral("无法打开所选设备，请刷新设备列表后重试。"));
    EXPECT_EQ(errors.at(2).at(0).toString(), QStringLiteral("没有找到高拍仪，请检查设备连接后重试。"));

    // Nothing open: controls, stills and pauses have nothing to act on.
    QString error;
    EXPECT_FALSE(wrapper.cameraControls().available);
    EXPECT_FALSE(wrapper.applyCameraControls(CameraControlSettings(), &error));
    EXPECT_EQ(error, QStringLiteral("当前没有已打开的摄像头设备。"));
    EXPECT_FALSE(wrapper.captureStill());
    // Neither call returns anything; the test only requires that they can be made with no camera
    // open.
    wrapper.pausePreview();
    wrapper.cancelStillCapture();
}

TEST(UvcCameraWrapperLog, SaysWhichPreferenceItUses)
{
    struct Case {
        const char* value;
        const char* line;
        const char* warning;
    };
    // line is the preference as logged, and a null warning means that none may appear. " QT " is
    // logged with its spaces, while empty and unknown values are logged as auto. The v4l2 row
    // expects the fallback to the platform back end.
    const Case cases[] = {
        {"", "preference=auto", nullptr},
        {" QT ", "preference= QT ", nullptr},
        {"directshow", "preference=auto", "unknown QUILLO_CAMERA_BACKEND value: directshow; using auto"},
        {"v4l2", "preference=v4l2", "no v4l2 backend is built; using platform backend"},
    };
    for (const Case& c : cases) {
        qputenv("QUILLO_CAMERA_BACKEND", c.value);
        // Declared before the wrapper so that the lines written by its constructor are captured.
        LogCapture log;
        UvcCameraWrapper wrapper;
        EXPECT_EQ(log.count(QLatin1String(c.line)), 1) << c.value;
        // Adds up both kinds of warning, so a row fails if the wrong one appears beside the right
        // one.
        EXPECT_EQ(log.count(QStringLiteral("[UvcCamera] unknown")) + log.count(QStringLiteral("v4l2 was requested")),
                  c.warning != nullptr ? 1 : 0)
            << c.value;
        if (c.warning != nullptr) {
            EXPECT_EQ(log.count(QLatin1String(c.warning)), 1) << c.value;
        }
    }
    // There is no fixture here to clear the variable for later tests.
    qunsetenv("QUILLO_CAMERA_BACKEND");
}

} // namespace
