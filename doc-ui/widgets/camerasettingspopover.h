#pragma once

#include "doc-integration/camera/camera_types.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFrame>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;

// An on/off switch drawn as a track with a knob; it behaves as any
// checkable button.
class ToggleSwitch : public QAbstractButton {
public:
    explicit ToggleSwitch(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The small panel over the live preview with the shutter sound, the picture
// brightness and the preferred preview format. It stores nothing and never
// talks to the camera: its owner carries out the requests and hands back
// the device's state.
class CameraSettingsPopover : public QFrame {
    Q_OBJECT

public:
    CameraSettingsPopover(const doc::integration::CameraControlSnapshot& snapshot,
                          doc::integration::CameraPreviewFormatPreference preference, bool captureSoundEnabled,
                          QWidget* parent);

    // Shows the panel above anchor (global coordinates), right edges aligned,
    // or below it when there is no room, 8 px inside the screen's area.
    void showNear(const QRect& anchor);
    // A brightness change is in flight: every control waits for its answer.
    void setApplying(bool applying);
    void setControlSnapshot(const doc::integration::CameraControlSnapshot& snapshot);

signals:
    void captureSoundEnabledChanged(bool enabled);
    void brightnessChangeRequested(doc::integration::CameraControlSettings settings);
    void previewFormatPreferenceChangeRequested(doc::integration::CameraPreviewFormatPreference preference);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Brightness when the device offers a real range, else exposure compensation.
    bool brightnessIsActive() const;
    const doc::integration::CameraControlRange& activeRange() const;
    bool activeRangeAdjustable() const;
    int sliderPositionForValue(double value) const;
    double valueForSliderPosition(int position) const;
    QString formatControlValue(double value) const;
    void refreshBrightnessControl(bool updateValue);
    void sendSliderValue();
    void resetToDefaults();
    void resetPreviewFormat();
    doc::integration::CameraControlSettings settingsFor(double value) const;

    doc::integration::CameraControlSnapshot controlSnapshot;
    ToggleSwitch* soundSwitch = nullptr;
    QComboBox* previewFormatCombo = nullptr;
    QSlider* brightnessSlider = nullptr;
    QTimer* applyTimer = nullptr;
    bool sliderPressed = false;
    QLabel* brightnessValueLabel = nullptr;
    QPushButton* resetButton = nullptr;
    bool refreshing = false;
    bool applying = false;
    bool previewFormatResetPending = false;
};

// Where a panel of the given size goes next to anchor within area.
QPoint cameraSettingsPopoverPosition(const QRect& anchor, const QSize& panel, const QRect& area);

// The two camera popovers share their card and the screen area they keep to.
void paintPopoverCard(QWidget* popover);
QRect popoverScreenArea(const QRect& anchor);
