/*
 * Builds the camera settings popup and turns its controls into requests that the owner carries
 * out. The constructor creates the controls from a snapshot; one slider then drives either the
 * brightness or, if that cannot be varied, the exposure compensation. Slider changes pass through
 * a short timer to sendSliderValue, which emits the request. The owner answers with setApplying,
 * which locks the controls, and setControlSnapshot, which loads the resulting values. The
 * refreshing flag keeps such programmatic updates from being sent back as user changes.
 */
#include "doc-ui/widgets/camerasettingspopover.h"

#include "doc-ui/widgets/icon_utils.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using doc::integration::CameraControlRange;
using doc::integration::CameraControlSettings;
using doc::integration::CameraControlSnapshot;
using doc::integration::CameraPreviewFormatPreference;

namespace {

// The slider works in whole steps from 0 to 1000 whatever the device's range, because QSlider
// holds integers and control values are doubles.
constexpr int kSliderSpan = 1000;
// Values closer than this count as equal, which absorbs rounding from the trip through slider
// positions.
constexpr double kSameValue = 0.0001;

QLabel* settingLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size:13px;font-weight:500;color:#475569;background:transparent;"));
    return label;
}

QFrame* separatorLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:#EEF2F7;border:none;"));
    return line;
}

QHBoxLayout* settingRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

} // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent relies on this size: the 16 px knob moves from x = 2 when off to 38 - 20 = 18
    // when on.
    setFixedSize(38, 22);
}

void ToggleSwitch::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const bool enabled = isEnabled();
    // The disabled colour takes precedence over the checked one; the knob's position still shows
    // the state.
    painter.setBrush(QColor(!enabled ? "#E2E8F0" : isChecked() ? "#1677FF" : "#D8DEE7"));
    painter.drawRoundedRect(QRectF(0, 1, width(), height() - 2), 10, 10);
    painter.setBrush(enabled ? QColor(Qt::white) : QColor("#F8FAFC"));
    painter.drawEllipse(QRectF(isChecked() ? width() - 20 : 2, 3, 16, 16));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor("#60A5FA"), 1));
        painter.drawRoundedRect(QRectF(0, 0, width() - 1, height() - 1), 11, 11);
    }
}

CameraSettingsPopover::CameraSettingsPopover(const CameraControlSnapshot& snapshot,
                                             CameraPreviewFormatPreference preference, bool captureSoundEnabled,
                                             QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , controlSnapshot(snapshot)
{
    setObjectName(QStringLiteral("CameraSettingsPopover"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The popup is destroyed when it closes, so the owner must not hold a plain pointer to it
    // beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(330);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(0);

    auto* header = settingRow();
    auto* title = new QLabel(tr("设置"), this);
    title->setStyleSheet(QStringLiteral("font-size:17px;font-weight:700;color:#0F172A;background:transparent;"));
    header->addWidget(title);
    header->addStretch();
    resetButton = new QPushButton(this);
    resetButton->setObjectName(QStringLiteral("cameraResetButton"));
    resetButton->setIcon(makeStateIcon(QStringLiteral("reset-original"), 19, QColor("#334155")));
    resetButton->setIconSize(QSize(19, 19));
    resetButton->setFixedSize(32, 32);
    resetButton->setCursor(Qt::PointingHandCursor);
    resetButton->setToolTip(tr("恢复提示音、曝光补偿和预览格式"));
    resetButton->setAccessibleName(tr("重置摄像头设置"));
    resetButton->setStyleSheet(QStringLiteral(
        "QPushButton{background:transparent;border:none;border-radius:7px;}QPushButton:hover{background:#F1F5F9;}"
        "QPushButton:pressed{background:#E2E8F0;}QPushButton:disabled{background:transparent;}"));
    connect(resetButton, &QPushButton::clicked, this, &CameraSettingsPopover::resetToDefaults);
    header->addWidget(resetButton);
    layout->addLayout(header);

    layout->addSpacing(16);
    auto* soundRow = settingRow();
    soundRow->addWidget(settingLabel(tr("拍照提示音"), this));
    soundRow->addStretch();
    soundSwitch = new ToggleSwitch(this);
    soundSwitch->setObjectName(QStringLiteral("captureSoundSwitch"));
    soundSwitch->setAccessibleName(tr("拍照提示音"));
    // Set before the connection below, so opening the popup reports no change.
    soundSwitch->setChecked(captureSoundEnabled);
    connect(soundSwitch, &QAbstractButton::toggled, this, [this](bool enabled) {
        if (!refreshing) {
            emit captureSoundEnabledChanged(enabled);
        }
    });
    soundRow->addWidget(soundSwitch);
    layout->addLayout(soundRow);

    layout->addSpacing(15);
    layout->addWidget(separatorLine(this));
    layout->addSpacing(14);
    auto* brightnessRow = settingRow();
    brightnessRow->addWidget(settingLabel(tr("亮度"), this));
    brightnessRow->addStretch();
    brightnessValueLabel = new QLabel(this);
    brightnessValueLabel->setObjectName(QStringLiteral("cameraBrightnessValue"));
    brightnessValueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    brightnessValueLabel->setStyleSheet(QStringLiteral("font-size:12px;color:#64748B;background:transparent;"));
    brightnessRow->addWidget(brightnessValueLabel);
    layout->addLayout(brightnessRow);

    layout->addSpacing(10);
    brightnessSlider = new QSlider(Qt::Horizontal, this);
    brightnessSlider->setObjectName(QStringLiteral("cameraBrightnessSlider"));
    brightnessSlider->setRange(0, kSliderSpan);
    brightnessSlider->setSingleStep(10);
    brightnessSlider->setPageStep(50);
    brightnessSlider->setAccessibleName(tr("亮度"));
    brightnessSlider->setStyleSheet(
        QStringLiteral("QSlider::sub-page:horizontal:disabled{background:#D8DEE7;}"
                       "QSlider::handle:horizontal:disabled{background:#F8FAFC;border:1px solid #CBD5E1;}"));
    // A single-shot timer of 0 ms fires once control returns to the event loop. Several changes in
    // one pass restart it and end in a single request.
    applyTimer = new QTimer(this);
    applyTimer->setSingleShot(true);
    applyTimer->setInterval(0);
    connect(applyTimer, &QTimer::timeout, this, &CameraSettingsPopover::sendSliderValue);
    // The filter tracks the mouse buttons itself, since a press on the groove changes the value
    // without the slider counting as held down.
    brightnessSlider->installEventFilter(this);
    connect(brightnessSlider, &QSlider::sliderReleased, this, [this] {
        if (!refreshing && !applying && !sliderPressed) {
            applyTimer->start();
        }
    });
    // The label follows the handle during a drag, although nothing is sent yet.
    connect(brightnessSlider, &QSlider::valueChanged, this, [this](int position) {
        if (refreshing) {
            return;
        }
        if (activeRange().isUsable()) {
            brightnessValueLabel->setText(formatControlValue(valueForSliderPosition(position)));
        }
        // Keyboard and wheel changes send at once; a drag waits for the release.
        if (!brightnessSlider->isSliderDown() && !applying && !sliderPressed) {
            applyTimer->start();
        }
    });
    layout->addWidget(brightnessSlider);

    layout->addSpacing(16);
    layout->addWidget(separatorLine(this));
    layout->addSpacing(14);
    auto* formatRow = settingRow();
    formatRow->addWidget(settingLabel(tr("预览格式"), this));
    formatRow->addStretch();
    previewFormatCombo = new QComboBox(this);
    previewFormatCombo->setObjectName(QStringLiteral("cameraPreviewFormatCombo"));
    previewFormatCombo->setAccessibleName(tr("预览格式"));
    previewFormatCombo->setMinimumWidth(148);
    previewFormatCombo->setCursor(Qt::PointingHandCursor);
    previewFormatCombo->addItem(tr("JPEG 优先（推荐）"), int(CameraPreviewFormatPreference::JpegFirst));
    previewFormatCombo->addItem(tr("NV12 优先"), int(CameraPreviewFormatPreference::Nv12First));
    // An unknown preference gives -1 from findData and falls back to entry 0, JPEG first.
    previewFormatCombo->setCurrentIndex(qMax(0, previewFormatCombo->findData(int(preference))));
    previewFormatCombo->setToolTip(tr("设备不支持首选格式时会自动尝试其他格式"));
    connect(previewFormatCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && !refreshing) {
            emit previewFormatPreferenceChangeRequested(
                CameraPreviewFormatPreference(previewFormatCombo->itemData(index).toInt()));
        }
    });
    formatRow->addWidget(previewFormatCombo);
    layout->addLayout(formatRow);

    // Comes last because it touches the slider, label, reset button, switch and combo box, which
    // must all exist by now.
    refreshBrightnessControl(true);
}

// A range with equal ends counts as not adjustable, so the slider then moves on to exposure
// compensation.
bool CameraSettingsPopover::brightnessIsActive() const
{
    const CameraControlRange& brightness = controlSnapshot.brightness;
    return brightness.isUsable() && brightness.maximum > brightness.minimum;
}

// Returns a reference into controlSnapshot. Its contents, and which of the two ranges it should
// be, can change with each setControlSnapshot.
const CameraControlRange& CameraSettingsPopover::activeRange() const
{
    return brightnessIsActive() ? controlSnapshot.brightness : controlSnapshot.exposureCompensation;
}

bool CameraSettingsPopover::activeRangeAdjustable() const
{
    const CameraControlRange& range = activeRange();
    return range.isUsable() && range.maximum > range.minimum;
}

// Maps a value linearly to 0..1000. Example: 0.5 in a range of -2 to 2 gives 2.5 / 4 * 1000 = 625.
int CameraSettingsPopover::sliderPositionForValue(double value) const
{
    const CameraControlRange& range = activeRange();
    // An empty range would otherwise divide by zero below.
    if (range.minimum >= range.maximum) {
        return 0;
    }
    const double x = std::clamp(value, range.minimum, range.maximum);
    return int(std::round((x - range.minimum) / (range.maximum - range.minimum) * kSliderSpan));
}

// The inverse of sliderPositionForValue: position 625 in a range of -2 to 2 gives -2 + 4 * 0.625 =
// 0.5, which then goes through the control's own clamping.
double CameraSettingsPopover::valueForSliderPosition(int position) const
{
    const CameraControlRange& range = activeRange();
    if (range.minimum >= range.maximum) {
        return range.minimum;
    }
    const double p = std::clamp(position, 0, kSliderSpan);
    return doc::integration::clampCameraControlValue(range,
                                                     range.minimum + (range.maximum - range.minimum) * p / kSliderSpan);
}

QString CameraSettingsPopover::formatControlValue(double value) const
{
    if (brightnessIsActive()) {
        return QString::number(qint64(std::round(value)));
    }
    // A rounding remainder such as 0.00005 counts as zero; otherwise it would read "+0.0 EV".
    const double v = std::abs(value) < kSameValue ? 0.0 : value;
    return QStringLiteral("%1%2 EV").arg(v > 0.0 ? QStringLiteral("+") : QString(), QString::number(v, 'f', 1));
}

// Brings the controls in line with the snapshot and the applying state. With updateValue false, an
// adjustable slider keeps the position the user chose while the request is under way.
void CameraSettingsPopover::refreshBrightnessControl(bool updateValue)
{
    // setValue below emits valueChanged; without this flag, loading a snapshot would schedule a
    // request.
    refreshing = true;
    const bool adjustable = controlSnapshot.available && activeRangeAdjustable();
    brightnessSlider->setEnabled(adjustable && !applying);
    if (adjustable) {
        const CameraControlRange& range = activeRange();
        if (updateValue) {
            brightnessSlider->setValue(sliderPositionForValue(range.value));
            brightnessValueLabel->setText(formatControlValue(range.value));
        }
        // Converts the device's step to slider units: 0.5 in a range of -2 to 2 is 0.5 * 1000 / 4
        // = 125. The minimum of 1 keeps the keys working for tiny or zero steps.
        brightnessSlider->setSingleStep(
            qMax(1, int(std::round(range.step * kSliderSpan / (range.maximum - range.minimum)))));
        brightnessSlider->setToolTip(brightnessIsActive() ? tr("调节摄像头输出画面的亮度")
                                                          : tr("通过自动曝光补偿调节画面亮度"));
    } else {
        // With nothing to adjust, the handle rests in the middle at 500 whatever updateValue says.
        brightnessSlider->setValue(kSliderSpan / 2);
        brightnessValueLabel->setText(tr("暂不可调"));
        brightnessSlider->setToolTip(tr("当前设备或驱动未开放亮度调节"));
    }
    resetButton->setEnabled(!applying);
    soundSwitch->setEnabled(!applying);
    previewFormatCombo->setEnabled(!applying);
    refreshing = false;
}

// Marks just the control the slider stands for, so a request does not ask for the other one as
// well.
CameraControlSettings CameraSettingsPopover::settingsFor(double value) const
{
    CameraControlSettings settings;
    if (brightnessIsActive()) {
        settings.applyBrightness = true;
        settings.brightness = value;
    } else {
        settings.applyExposureCompensation = true;
        settings.exposureCompensation = value;
    }
    return settings;
}

void CameraSettingsPopover::sendSliderValue()
{
    // Checked again here because a press, a running change or a new snapshot may have come between
    // starting the timer and its firing.
    if (applying || sliderPressed || brightnessSlider->isSliderDown() || !controlSnapshot.available
        || !activeRangeAdjustable()) {
        return;
    }
    const double value = valueForSliderPosition(brightnessSlider->value());
    // Compares with the value last reported by the owner, so a drag that ends where it began sends
    // nothing.
    if (std::abs(value - activeRange().value) < kSameValue) {
        return;
    }
    emit brightnessChangeRequested(settingsFor(value));
}

bool CameraSettingsPopover::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == brightnessSlider) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            sliderPressed = true;
            // Cancels a change still waiting from the keyboard or wheel; the release will send the
            // final position.
            applyTimer->stop();
            break;
        case QEvent::MouseButtonRelease:
            // buttons() lists those still held after this release, so letting go of one of two
            // buttons does not end the press.
            sliderPressed = static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
            if (!sliderPressed && !refreshing && !applying) {
                // The filter sees the release before the slider does. The timer fires later, when
                // the slider has handled it and is no longer down.
                applyTimer->start();
            }
            break;
        // A popup hidden during a drag may get no release event, so the press is ended here.
        // Signals are blocked because setSliderDown(false) would emit sliderReleased and start the
        // timer again.
        case QEvent::Hide: {
            applyTimer->stop();
            sliderPressed = false;
            const QSignalBlocker block(brightnessSlider);
            brightnessSlider->setSliderDown(false);
            break;
        }
        default:
            break;
        }
    }
    // The events are just observed; passing them on lets the slider react as usual.
    return QFrame::eventFilter(watched, event);
}

// Resets the sound, then the slider's control, then the preview format. The format may have to
// wait for the owner's answer to the second step.
void CameraSettingsPopover::resetToDefaults()
{
    if (applying) {
        return;
    }
    if (!soundSwitch->isChecked()) {
        // This goes through the toggled handler, so the owner hears of the change just as for a
        // click.
        soundSwitch->setChecked(true);
    }
    const CameraControlRange& range = activeRange();
    // A brightness without a known default is left as it is.
    const bool resettable = range.hasDefault || !brightnessIsActive();
    // Exposure compensation without a known default goes back to 0: a value of 1.0 in a range of
    // -2 to 2 yields a request for 0.0.
    const double target =
        doc::integration::clampCameraControlValue(range, range.hasDefault ? range.defaultValue : 0.0);
    if (resettable && controlSnapshot.available && range.isUsable() && std::abs(target - range.value) > kSameValue) {
        // Set before the emit because a directly connected owner may call setApplying or
        // setControlSnapshot inside it.
        previewFormatResetPending = true;
        emit brightnessChangeRequested(settingsFor(target));
        // The owner's answer finishes the reset: a format switch now would
        // reopen the camera under the change in flight.
        if (applying) {
            return;
        }
        // The owner did not start a lasting change, so the format is reset right away. If a
        // snapshot already did that during the emit, the call below finds nothing to change.
        previewFormatResetPending = false;
    }
    resetPreviewFormat();
}

void CameraSettingsPopover::resetPreviewFormat()
{
    const int jpeg = previewFormatCombo->findData(int(CameraPreviewFormatPreference::JpegFirst));
    // Changing the index emits the format request through the combo box's handler; an unchanged
    // index sends none.
    if (jpeg >= 0 && jpeg != previewFormatCombo->currentIndex()) {
        previewFormatCombo->setCurrentIndex(jpeg);
    }
}

// Locks or unlocks the controls without moving an adjustable slider. Unlocking does not finish a
// pending format reset; setControlSnapshot does that.
void CameraSettingsPopover::setApplying(bool value)
{
    applying = value;
    refreshBrightnessControl(false);
}

void CameraSettingsPopover::setControlSnapshot(const CameraControlSnapshot& snapshot)
{
    controlSnapshot = snapshot;
    refreshBrightnessControl(true);
    // The owner has to call setApplying(false) before handing over the final snapshot. While
    // applying is still set, the pending reset waits for a later snapshot.
    if (previewFormatResetPending && !applying) {
        previewFormatResetPending = false;
        resetPreviewFormat();
    }
}

// Lines the panel's right edge up with the anchor's and prefers the space above it. Example: area
// 0,0 1280x800, anchor 1200,700 40x40, panel 330x300 gives x = 1239 - 330 + 1 = 910 and y = 700 -
// 300 - 8 = 392.
QPoint cameraSettingsPopoverPosition(const QRect& anchor, const QSize& panel, const QRect& area)
{
    const int w = panel.width();
    const int h = panel.height();
    const int left = area.left() + 8;
    const int top = area.top() + 8;
    const int x0 = anchor.right() - w + 1;
    int y0 = anchor.top() - h - 8;
    // Too little room above moves the panel below the anchor; the limits at the end may then shift
    // it back over the anchor.
    if (y0 < top) {
        y0 = anchor.bottom() + 8;
    }
    // For a panel larger than the area, the inner qMax makes the left and top margins win.
    return {qMax(left, qMin(x0, qMax(left, area.right() - w - 7))),
            qMax(top, qMin(y0, qMax(top, area.bottom() - h - 7)))};
}

// The area leaves out taskbars and the like. An anchor whose centre is on no screen uses the
// primary screen, and a fixed rectangle stands in when there is none at all.
QRect popoverScreenArea(const QRect& anchor)
{
    QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

// Draws the card shared by both camera popups. The pixels outside the rounded corners stay
// untouched, so the popup needs a translucent background.
void paintPopoverCard(QWidget* popover)
{
    QPainter painter(popover);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset centres the 1 px border on whole pixels and keeps it inside the widget.
    card.addRoundedRect(QRectF(popover->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(card, QColor("#FFFFFF"));
    painter.setPen(QPen(QColor("#DCE3EC"), 1));
    painter.drawPath(card);
}

void CameraSettingsPopover::showNear(const QRect& anchor)
{
    // The position depends on the final size, so the layout is settled before size() is read.
    adjustSize();
    move(cameraSettingsPopoverPosition(anchor, size(), popoverScreenArea(anchor)));
    show();
    raise();
}

void CameraSettingsPopover::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    paintPopoverCard(this);
}
