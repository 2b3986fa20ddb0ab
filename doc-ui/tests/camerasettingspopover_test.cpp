/*
 * Checks how the camera settings panel turns a device snapshot into slider, label and tooltip, and
 * how input goes back out as change requests. A Popover holds one live panel with signal spies on
 * it; a test feeds it a snapshot, acts on the controls, lets events run with settle() and counts
 * what was emitted. No camera is involved: where a device's answer is needed, the test plays the
 * owner through setApplying() and setControlSnapshot(). The last two tests do without a Popover
 * and check the placement function and the pixels of a rendered ToggleSwitch.
 */
#include "doc-ui/widgets/camerasettingspopover.h"

#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <gtest/gtest.h>

#include <optional>

namespace {

using doc::integration::CameraControlRange;
using doc::integration::CameraControlSettings;
using doc::integration::CameraControlSnapshot;
using doc::integration::CameraPreviewFormatPreference;

// Without a defaultValue the range still stores 0.0, so hasDefault alone tells a real default of 0
// from none.
CameraControlRange range(double minimum, double maximum, double step, double value,
                         std::optional<double> defaultValue = {})
{
    CameraControlRange r;
    r.supported = true;
    r.minimum = minimum;
    r.maximum = maximum;
    r.step = step;
    r.value = value;
    r.hasDefault = defaultValue.has_value();
    r.defaultValue = defaultValue.value_or(0.0);
    return r;
}

CameraControlSnapshot snapshotWith(const CameraControlRange& brightness, const CameraControlRange& exposure)
{
    CameraControlSnapshot snapshot;
    snapshot.available = true;
    snapshot.brightness = brightness;
    snapshot.exposureCompensation = exposure;
    return snapshot;
}

// The popover shown as its owner would, with its controls at hand.
struct Popover {
    // Members are initialised in the order they are declared, whatever this list says. registered
    // has to stay first, so that the meta types are known before a spy is built, and widget has to
    // stay ahead of the pointers and spies made from it.
    explicit Popover(const CameraControlSnapshot& snapshot,
                     CameraPreviewFormatPreference preference = CameraPreviewFormatPreference::Nv12First,
                     bool sound = false)
        : registered((doc::integration::registerCameraMetaTypes(), true))
        , widget(new CameraSettingsPopover(snapshot, preference, sound, nullptr))
        , slider(widget->findChild<QSlider*>(QStringLiteral("cameraBrightnessSlider")))
        , value(widget->findChild<QLabel*>(QStringLiteral("cameraBrightnessValue")))
        , format(widget->findChild<QComboBox*>(QStringLiteral("cameraPreviewFormatCombo")))
        , sound(widget->findChild<QAbstractButton*>(QStringLiteral("captureSoundSwitch")))
        , reset(widget->findChild<QPushButton*>(QStringLiteral("cameraResetButton")))
        , brightness(widget, &CameraSettingsPopover::brightnessChangeRequested)
        , formats(widget, &CameraSettingsPopover::previewFormatPreferenceChangeRequested)
        , sounds(widget, &CameraSettingsPopover::captureSoundEnabledChanged)
    {
        // The destructor deletes the widget, so closing it must not delete it as well.
        widget->setAttribute(Qt::WA_DeleteOnClose, false);
        // Changing the window flags hides a widget, so this has to come before show().
        widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        widget->show();
    }
    ~Popover() { delete widget; }

    CameraControlSettings lastRequest() const
    {
        // last() needs a recorded signal, so the tests assert the count before they call this.
        return brightness.last().at(0).value<CameraControlSettings>();
    }

    bool registered;
    CameraSettingsPopover* widget;
    QSlider* slider;
    QLabel* value;
    QComboBox* format;
    QAbstractButton* sound;
    QPushButton* reset;
    QSignalSpy brightness;
    QSignalSpy formats;
    QSignalSpy sounds;
};

void settle()
{
    // Two passes, so that work queued during the first one gets its turn before a test counts
    // signals.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST(CameraSettingsPopover, TheSliderShowsTheDevicesControlOrSaysItCannotBeAdjusted)
{
    const CameraControlRange none;
    // Supported, but with minimum equal to maximum: the slider would have nowhere to go, so this
    // counts as not adjustable.
    const CameraControlRange flat = range(50, 50, 1, 50);
    struct Case {
        const char* what;
        CameraControlSnapshot snapshot;
        bool enabled;
        // The slider spans the device's range with 0 to 1000: 128 of 0..255 gives 501.96, so 502,
        // and -1.2 EV in -2..2 gives 0.8 / 4, so 200. With nothing to adjust it rests at 500.
        int position;
        const char* label;
        // One device step in slider units: 1000 / 255 is 3.92, so 4, and 1000 * 0.1 / 4 is 25. The
        // value -1 marks a row whose step is not compared.
        int singleStep;
        const char* tooltip;
    } cases[] = {
        {"native brightness", snapshotWith(range(0, 255, 1, 128), none), true, 502, "128", 4, "调节摄像头输出画面的亮度"},
        {"exposure when there is no brightness", snapshotWith(none, range(-2, 2, 0.1, 0)), true, 500, "0.0 EV", 25,
         "通过自动曝光补偿调节画面亮度"},
        {"exposure when brightness cannot move", snapshotWith(flat, range(-2, 2, 0.1, -1.2)), true, 200, "-1.2 EV",
         25, "通过自动曝光补偿调节画面亮度"},
        {"neither", snapshotWith(flat, none), false, 500, "暂不可调", -1, "当前设备或驱动未开放亮度调节"},
        {"device closed", [&] { auto s = snapshotWith(range(0, 255, 1, 128), none); s.available = false; return s; }(),
         false, 500, "暂不可调", -1, "当前设备或驱动未开放亮度调节"},
    };
    for (const Case& c : cases) {
        Popover p(c.snapshot);
        EXPECT_EQ(p.slider->isEnabled(), c.enabled) << c.what;
        EXPECT_EQ(p.slider->value(), c.position) << c.what;
        EXPECT_EQ(p.value->text(), QString::fromUtf8(c.label)) << c.what;
        if (c.singleStep > 0) {
            EXPECT_EQ(p.slider->singleStep(), c.singleStep) << c.what;
        }
        EXPECT_EQ(p.slider->toolTip(), QString::fromUtf8(c.tooltip)) << c.what;
        settle();
        EXPECT_EQ(p.brightness.count(), 0) << c.what << ": showing the state sends nothing";
    }
}

TEST(CameraSettingsPopover, AChangeIsSentOnceTheSliderIsLetGoAndOnlyWhenItMovesTheDevice)
{
    Popover p(snapshotWith({}, range(-2, 2, 0.1, 0)));
    // A drag: nothing while the button is down, the label follows.
    QTest::mousePress(p.slider, Qt::LeftButton, {}, QPoint(2, p.slider->height() / 2));
    // Setting the slider down directly makes the drag state independent of whether the press lands
    // on the handle.
    p.slider->setSliderDown(true);
    p.slider->setValue(1000);
    settle();
    EXPECT_EQ(p.brightness.count(), 0);
    EXPECT_EQ(p.value->text(), QStringLiteral("+2.0 EV"));
    p.slider->setSliderDown(false);
    QTest::mouseRelease(p.slider, Qt::LeftButton, {}, QPoint(2, p.slider->height() / 2));
    settle();
    ASSERT_EQ(p.brightness.count(), 1);
    EXPECT_TRUE(p.lastRequest().applyExposureCompensation);
    EXPECT_FALSE(p.lastRequest().applyBrightness);
    EXPECT_DOUBLE_EQ(p.lastRequest().exposureCompensation, 2.0);

    // Keyboard changes go at once, stepped onto the device's grid.
    p.slider->setValue(513);
    settle();
    ASSERT_EQ(p.brightness.count(), 2);
    EXPECT_NEAR(p.lastRequest().exposureCompensation, 0.1, 1e-9);

    // A position whose stepped value is the current one sends nothing.
    p.slider->setValue(501);
    settle();
    EXPECT_EQ(p.brightness.count(), 2);

    // While a change is applied nothing moves and nothing is sent.
    p.widget->setApplying(true);
    EXPECT_FALSE(p.slider->isEnabled());
    EXPECT_FALSE(p.reset->isEnabled());
    EXPECT_FALSE(p.format->isEnabled());
    // setValue() moves even a disabled slider, so the panel itself has to hold the request back.
    // click() on a disabled button does nothing.
    p.slider->setValue(900);
    p.reset->click();
    settle();
    EXPECT_EQ(p.brightness.count(), 2);

    // The device's answer moves the slider to what it took.
    p.widget->setApplying(false);
    p.widget->setControlSnapshot(snapshotWith({}, range(-2, 2, 0.1, 0.5)));
    settle();
    // 0.5 EV lies 2.5 of 4 above the minimum, so 625. This move must not count as a user change,
    // or an answer would set off another request.
    EXPECT_EQ(p.slider->value(), 625);
    EXPECT_EQ(p.value->text(), QStringLiteral("+0.5 EV"));
    EXPECT_EQ(p.brightness.count(), 2);
}

TEST(CameraSettingsPopover, ResetRestoresSoundAndFormatAndTheControlOnlyWhereItHasADefault)
{
    {
        // Brightness without a known default stays; sound and format return.
        Popover p(snapshotWith(range(0, 255, 1, 30), {}));
        // The panel was opened with sound off and Nv12First, so both differ from the reset state
        // and are announced once.
        p.reset->click();
        settle();
        EXPECT_EQ(p.brightness.count(), 0);
        ASSERT_EQ(p.sounds.count(), 1);
        EXPECT_TRUE(p.sounds.last().at(0).toBool());
        ASSERT_EQ(p.formats.count(), 1);
        EXPECT_EQ(p.formats.last().at(0).value<CameraPreviewFormatPreference>(),
                  CameraPreviewFormatPreference::JpegFirst);
    }
    {
        // Exposure goes back to 0; the format waits for the device's answer,
        // as switching it reopens the camera.
        Popover p(snapshotWith({}, range(-2, 2, 0.1, 1.0)));
        // Plays the owner, which enters the applying state while the request is still being
        // emitted. The format change has to stay pending across that.
        QObject::connect(p.widget, &CameraSettingsPopover::brightnessChangeRequested, p.widget,
                         [&] { p.widget->setApplying(true); });
        p.reset->click();
        settle();
        ASSERT_EQ(p.brightness.count(), 1);
        // This range has no default either: unlike brightness, exposure has a neutral value, 0, to
        // return to.
        EXPECT_DOUBLE_EQ(p.lastRequest().exposureCompensation, 0.0);
        EXPECT_EQ(p.formats.count(), 0);
        p.widget->setApplying(false);
        p.widget->setControlSnapshot(snapshotWith({}, range(-2, 2, 0.1, 0.0)));
        // There is no settle() before this, so the pending format change has to go out during the
        // two calls above and not from a queued event.
        ASSERT_EQ(p.formats.count(), 1);
        EXPECT_EQ(p.format->currentData().toInt(), 0);
    }
    {
        // A stored preference no entry knows shows the recommended one.
        Popover p(snapshotWith({}, {}), CameraPreviewFormatPreference(7), true);
        EXPECT_EQ(p.format->currentText(), QStringLiteral("JPEG 优先（推荐）"));
        // Sound is already on and the recommended format is already shown, so reset has nothing to
        // announce.
        p.reset->click();
        settle();
        EXPECT_EQ(p.sounds.count(), 0);
        EXPECT_EQ(p.formats.count(), 0);
    }
}

TEST(CameraSettingsPopover, ThePanelStaysInsideTheScreenBesideItsAnchor)
{
    const QRect area(0, 0, 1280, 800);
    const QSize panel(330, 200);
    struct Case {
        const char* what;
        QRect anchor;
        // Above: x = 600 + 36 - 330 = 306 and y = 500 - 200 - 8 = 292. Below, y counts from
        // QRect::bottom(), which is top + height - 1: 20 + 36 - 1 + 8 = 63. Near the right edge
        // 966 is cut to 1280 - 330 - 8 = 942, near the left edge -284 is raised to 8.
        QPoint expected;
    } cases[] = {
        {"above, right edges aligned", QRect(600, 500, 36, 36), QPoint(306, 292)},
        {"below when there is no room above", QRect(600, 20, 36, 36), QPoint(306, 63)},
        {"kept 8 px from the right edge", QRect(1260, 500, 36, 36), QPoint(942, 292)},
        {"kept 8 px from the left edge", QRect(10, 500, 36, 36), QPoint(8, 292)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cameraSettingsPopoverPosition(c.anchor, panel, area), c.expected) << c.what;
    }
}

TEST(CameraSettingsPopover, ADisabledSwitchIsGreyWhateverItsState)
{
    for (bool checked : {false, true}) {
        ToggleSwitch toggle(nullptr);
        toggle.setChecked(checked);
        toggle.setEnabled(false);
        QImage image(toggle.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        toggle.render(&image);
        // The knob sits on the right when checked and on the left when not, so the track is
        // sampled at the opposite end.
        EXPECT_EQ(image.pixelColor(checked ? 4 : 34, 11), QColor("#E2E8F0")) << "track, checked=" << checked;
        EXPECT_EQ(image.pixelColor(checked ? 28 : 10, 11), QColor("#F8FAFC")) << "knob, checked=" << checked;
    }
    ToggleSwitch toggle(nullptr);
    toggle.click();
    QImage image(toggle.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    toggle.render(&image);
    // The same track point is blue once the toggle is enabled and on, so the grey above comes from
    // the disabled state.
    EXPECT_EQ(image.pixelColor(4, 11), QColor("#1677FF"));
}

} // namespace
