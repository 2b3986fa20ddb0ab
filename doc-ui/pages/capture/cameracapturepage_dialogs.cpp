/*
 * Places a gear button beside a capture mode or option, opens the settings dialog behind it, and
 * moves the settings between memory and the application configuration. The data passes through
 * settings_: a dialog starts from the values it is given, an accepted result replaces them, and a
 * save method writes them out. The custom settings are loaded under the same leaf names they are
 * saved with, so a key renamed on one side falls back to its default. Restoring the defaults uses
 * the same save methods and then brings the controls and the live tracking in line.
 */
#include "doc-ui/pages/capture/cameracapturepage.h"

#include "doc-domain/config/app_config.h"
#include "doc-ui/dialogs/bookcapturesettingsdialog.h"
#include "doc-ui/dialogs/capturecustomsettingsdialog.h"
#include "doc-ui/pages/capture/scansettingoptions.h"
#include "doc-ui/widgets/captureworkspacepanel.h"
#include "doc-ui/widgets/icon_utils.h"
#include "doc-ui/widgets/overlaydialog.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

namespace {

// Takes the full path of the key, such as camera/region/lock; no prefix is added here, unlike in
// loadCustomSettings(), which works with leaf names.
void store(const char* key, const QVariant& value)
{
    AppConfig::instance().setCaptureValue(QString::fromLatin1(key), value);
}

// side is the fixed width and height of the button, iconSide that of the drawing inside it. The
// button has no text, so its tooltip also serves as the name a screen reader gets.
QPushButton* settingsButton(QWidget* parent, int side, int iconSide, const QString& subject)
{
    auto* button = new QPushButton(parent);
    button->setFixedSize(side, side);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(makeStateIcon(QStringLiteral("settings"), iconSide, QColor(QStringLiteral("#64748B"))));
    button->setIconSize(QSize(iconSide, iconSide));
    button->setToolTip(subject + QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "设置"));
    button->setAccessibleName(button->toolTip());
    button->setStyleSheet(QStringLiteral("QPushButton { background:transparent; border:none; border-radius:4px; }"
                                         "QPushButton:hover { background:#E8F1FD; }QPushButton:pressed { background:#DBEAFE; }"));
    return button;
}

// Moves control out of its present parent into a new cell, which owns it from then on. The stretch
// of 1 gives spare width to the control, while the button keeps its fixed size. The style sheet is
// built for the cell's object name, so both must use the same name.
QWidget* cellWith(QWidget* control, QPushButton* button, QWidget* parent, const QString& name, const QMargins& margins)
{
    auto* cell = new QWidget(parent);
    cell->setObjectName(name);
    cell->setAttribute(Qt::WA_StyledBackground, true);
    cell->setStyleSheet(optionCellStyleSheet(name));
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(margins);
    layout->setSpacing(2);
    control->setParent(cell);
    layout->addWidget(control, 1);
    layout->addWidget(button);
    return cell;
}

} // namespace

// modeButton must really be a QAbstractButton, as its text is read through an unchecked
// static_cast. The gear is filed under the mode number, which is also the id in modeGroup_;
// syncSettingsButtons() pairs the two by it.
QWidget* CameraCapturePage::withModeSettingsButton(QWidget* modeButton, int mode, QWidget* parent)
{
    QPushButton* button = settingsButton(parent, 24, 13, static_cast<QAbstractButton*>(modeButton)->text());
    button->setObjectName(QStringLiteral("PageProcessingModeSettingsButton"));
    button->setProperty("captureMode", mode);
    connect(button, &QPushButton::clicked, this, [this, mode] { openModeSettingsDialog(mode); });
    modeSettingsButtons_.insert(mode, button);
    return cellWith(modeButton, button, parent, QStringLiteral("PageProcessingModeCell"), QMargins(6, 2, 6, 2));
}

// The gears are told apart by the item number at the end of their object name, while the cells
// share one name and style. The item is also the index of the box in optionBoxes_, which
// syncSettingsButtons() relies on.
QWidget* CameraCapturePage::withOptionSettingsButton(QCheckBox* option, int item, QWidget* parent)
{
    QPushButton* button = settingsButton(parent, 28, 14, option->text());
    button->setObjectName(QStringLiteral("CustomProcessingSettingsButton%1").arg(item));
    connect(button, &QPushButton::clicked, this, [this, item] { openCustomSettingsDialog(item); });
    optionSettingsButtons_.insert(item, button);
    return cellWith(option, button, parent, QStringLiteral("CustomProcessingCell"), QMargins(6, 2, 2, 2));
}

// Run this after a change to what is enabled, since the gears do not follow their controls by
// themselves. An option's gear copies the state of its box; a mode's gear also needs the secondary
// camera not to be selected.
void CameraCapturePage::syncSettingsButtons()
{
    for (auto it = optionSettingsButtons_.cbegin(); it != optionSettingsButtons_.cend(); ++it) {
        const QCheckBox* box = optionBoxes_.value(it.key());
        if (!box) {
            continue;
        }
        QPushButton* button = it.value();
        button->setEnabled(box->isEnabled());
        button->setCursor(box->isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // An unavailable option tells why on its button too.
        button->setToolTip(box->isEnabled() || box->toolTip().isEmpty()
                               ? box->text() + QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "设置")
                               : box->toolTip());
    }
    for (auto it = modeSettingsButtons_.cbegin(); it != modeSettingsButtons_.cend(); ++it) {
        // Without a group, or without a button under this id, mode is null and the gear is
        // disabled.
        const QAbstractButton* mode = modeGroup_ ? modeGroup_->button(it.key()) : nullptr;
        it.value()->setEnabled(mode && mode->isEnabled() && !isSecondaryCameraSelected());
    }
}

// Changes reach settings_ on acceptance alone. The settings are replaced before the boxes are
// touched, so handlers started by setChecked() already see the new values, and saving comes after
// both.
void CameraCapturePage::openCustomSettingsDialog(int option)
{
    CaptureCustomSettingsDialog dialog(option, settings_.custom, this);
    if (dialog.exec() != 1) {
        return;
    }
    settings_.custom = dialog.settings();
    // Their toggle handlers run when the state changes, as a click would.
    if (QCheckBox* rotation = optionBoxes_.value(int(CustomProcessingItem::Rotation))) {
        rotation->setChecked(settings_.custom.rotationEnabled);
    }
    // One box stands for two flags: with redHead false and greenHead true it ends up checked, and
    // it is cleared when both are false.
    if (QCheckBox* head = optionBoxes_.value(int(CustomProcessingItem::HeadDocument))) {
        head->setChecked(settings_.custom.redHead || settings_.custom.greenHead);
    }
    saveCustomSettings();
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "%1已保存。").arg(dialog.windowTitle()), false);
}

// Book mode has a dialog of its own over settings_.book; the other modes share one that returns
// the whole settings block. The mode being set up need not be the active one, which is why current
// is read first.
void CameraCapturePage::openModeSettingsDialog(int mode)
{
    const int current = currentCaptureMode();
    if (mode == int(CaptureMode::Book)) {
        BookCaptureSettingsDialog dialog(settings_.book, this);
        if (dialog.exec() != 1) {
            return;
        }
        settings_.book = dialog.settings();
        // What the live analysis found was judged by the options just replaced.
        contourTracker_.reset();
        flatAnalyzer_->reset();
        resetAutoCaptureTracking();
        analysisFrameSize_ = QSize();
        analysisClock_.invalidate();
        saveModeSettings();
        applyModeOptionConstraints();
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "书籍采集设置已保存。"), false);
        return;
    }
    // Must be read before settings_ is overwritten below; together with the new value it shows
    // whether remembering was just switched off.
    const bool rememberedBefore = settings_.regionRemember;
    PageProcessingSettingsDialog dialog(mode, settings_, this);
    if (dialog.exec() != 1) {
        return;
    }
    settings_ = dialog.settings();
    // The returned block replaces everything, pageMode included, so the active mode is put back:
    // setting up Region while Document is active must not make Region the current mode.
    settings_.pageMode = current;
    saveModeSettings();
    if (mode == int(CaptureMode::Region)) {
        // Example: remembering was on and is now off, so the stored regions are cleared in
        // whichever mode is active. If it is on after the dialog, they are saved again when Region
        // is the active mode and left alone otherwise.
        const bool forgetRegions = rememberedBefore && !settings_.regionRemember;
        if (current == int(CaptureMode::Region)) {
            applyRegionSelectionSettings();
            if (settings_.regionRemember) {
                saveRememberedRegions();
            } else if (forgetRegions) {
                clearRememberedRegions();
            }
        } else if (forgetRegions) {
            clearRememberedRegions();
        }
    }
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "%1已保存。").arg(dialog.windowTitle()), false);
}

// Writes the settings of all modes at once, whichever dialog changed them. The active mode and the
// colour mode are not among them, and the custom block has its own saveCustomSettings().
void CameraCapturePage::saveModeSettings()
{
    const PageProcessingSettings& s = settings_;
    store("camera/document/straighten", s.documentStraighten);
    store("camera/document/geometryDefaultsV2", true);
    // Stored as 1 or 2 whatever the field holds: 0 becomes 1 and 5 becomes 2.
    store("camera/document/straightenPasses", s.documentStraightenPasses >= 2 ? 2 : 1);
    store("camera/document/darkenText", s.documentDarkenText);
    store("camera/flat/cropWidthOffset", s.flatCropWidthOffset);
    store("camera/flat/cropHeightOffset", s.flatCropHeightOffset);
    store("camera/flat/cornerWhitespace", s.flatCornerWhitespace);
    store("camera/flat/multiTarget", s.flatMultiTarget);
    store("camera/book/livePreviewRecognition", s.book.livePreviewRecognition);
    store("camera/book/autoFlatten", s.book.autoFlatten);
    store("camera/book/manualOnLowConfidence", s.book.manualOnLowConfidence);
    store("camera/book/pageSelection", s.book.pageSelection);
    store("camera/book/pageOrder", s.book.pageOrder);
    store("camera/book/cropWidthOffset", s.book.cropWidthOffset);
    store("camera/book/cropHeightOffset", s.book.cropHeightOffset);
    store("camera/book/fingerRemoval", s.book.fingerRemoval);
    store("camera/duplex/layout", s.duplex.layout);
    store("camera/duplex/paper", s.duplex.paper);
    store("camera/duplex/outputPpi", s.duplex.outputPpi);
    store("camera/duplex/gapMm", s.duplex.gapMm);
    store("camera/duplex/certificateScalePercent", s.duplex.certificateScalePercent);
    store("camera/duplex/customWidth", s.duplex.customSize.width());
    store("camera/duplex/customHeight", s.duplex.customSize.height());
    store("camera/duplex/cornerWhitespace", s.duplex.cornerWhitespace);
    store("camera/region/lock", s.regionLock);
    store("camera/region/keepAspect", s.regionKeepAspect);
    store("camera/region/remember", s.regionRemember);
    store("camera/region/multiTarget", s.regionMultiTarget);
}

void CameraCapturePage::saveCustomSettings()
{
    // deskewEnabled, removeBorder and removeBorderStrength have no control on
    // this page and keep their defaults.
    const CaptureCustomSettings& c = settings_.custom;
    const auto put = [this](const char* key, const QVariant& value) { saveCustomSetting(QString::fromLatin1(key), value); };
    put("rotationEnabled", c.rotationEnabled);
    put("autoRotate", c.autoRotate);
    put("rotationDegrees", c.rotationDegrees);
    put("flipHorizontal", c.flipHorizontal);
    put("flipVertical", c.flipVertical);
    put("holeFill", c.holeFill);
    put("holeMinDiameter", c.holeMinDiameter);
    put("holeMaxDiameter", c.holeMaxDiameter);
    put("fillLeftHoles", c.fillLeftHoles);
    put("fillRightHoles", c.fillRightHoles);
    put("fillTopHoles", c.fillTopHoles);
    put("fillBottomHoles", c.fillBottomHoles);
    // Kept in -50..50, the range loadCustomSettings() enforces too, so a stray 70 is stored as 50.
    put("blankStrengthAdjustment", qBound(-50, c.blankStrengthAdjustment, 50));
    put("deleteBlank", c.deleteBlank);
    put("unifySize", c.unifySize);
    put("targetPaper", c.targetPaper);
    put("targetDpi", c.targetDpi);
    put("paperOrientation", c.paperOrientation);
    put("canvasColor", c.canvasColor);
    put("canvasFit", c.canvasFit);
    put("horizontalAlignment", c.horizontalAlignment);
    put("verticalAlignment", c.verticalAlignment);
    put("redHead", c.redHead);
    put("greenHead", c.greenHead);
    put("cropAsWhitespace", c.cropAsWhitespace);
    put("cropTop", c.cropTop);
    put("cropBottom", c.cropBottom);
    put("cropLeft", c.cropLeft);
    put("cropRight", c.cropRight);
    put("professionalCrop", c.professionalCrop);
    put("pageTurnAutoCapture", c.pageTurnAutoCapture);
    put("pageTurnSensitivity", c.pageTurnSensitivity);
    put("pageTurnStableFrames", c.pageTurnStableFrames);
    put("pageTurnCooldownMs", c.pageTurnCooldownMs);
    put("pageTurnChangeThreshold", c.pageTurnChangeThreshold);
    put("pageTurnDuplicateThreshold", c.pageTurnDuplicateThreshold);
    put("barcodeRecognition", c.barcodeRecognition);
    put("recognizeMatrixCodes", c.recognizeMatrixCodes);
    put("recognizeLinearCodes", c.recognizeLinearCodes);
    put("barcodeEnhancedRetry", c.barcodeEnhancedRetry);
}

// Fills settings_.custom field by field; a key that was not stored yields the default given beside
// it. The page-turn values must be read before the sensitivity is handled: one branch there
// overwrites them, the other computes the percentage from them.
void CameraCapturePage::loadCustomSettings()
{
    AppConfig& config = AppConfig::instance();
    // The default fallback is an invalid QVariant, which lets the code below tell an absent key
    // from a stored 0 or false.
    const auto value = [&config](const char* leaf, const QVariant& fallback = QVariant()) {
        return config.captureValue(QStringLiteral("camera/custom/") + QLatin1String(leaf), fallback);
    };
    CaptureCustomSettings& c = settings_.custom;
    c.deskewEnabled = value("deskewEnabled", true).toBool();
    c.removeBorder = value("removeBorder", true).toBool();
    // A strength outside 0..10 is replaced, not clamped: 12 becomes 5, not 10.
    const int border = value("removeBorderStrength", 5).toInt();
    c.removeBorderStrength = border >= 0 && border <= 10 ? border : 5;
    c.holeFill = value("holeFill", false).toBool();
    c.holeMinDiameter = value("holeMinDiameter", 8).toInt();
    c.holeMaxDiameter = value("holeMaxDiameter", 60).toInt();
    c.fillLeftHoles = value("fillLeftHoles", true).toBool();
    c.fillRightHoles = value("fillRightHoles", true).toBool();
    c.fillTopHoles = value("fillTopHoles", false).toBool();
    c.fillBottomHoles = value("fillBottomHoles", false).toBool();
    c.deleteBlank = value("deleteBlank", false).toBool();
    c.unifySize = value("unifySize", false).toBool();
    c.redHead = value("redHead", false).toBool();
    c.greenHead = value("greenHead", false).toBool();
    c.professionalCrop = value("professionalCrop", false).toBool();
    c.pageTurnAutoCapture = value("pageTurnAutoCapture", false).toBool();
    c.barcodeRecognition = value("barcodeRecognition", false).toBool();
    // Older versions stored the blank-page strength as 0..100 or as one of three steps.
    const QVariant adjustment = value("blankStrengthAdjustment");
    const QVariant strength = value("blankStrength");
    if (adjustment.isValid()) {
        c.blankStrengthAdjustment = qBound(-50, adjustment.toInt(), 50);
    } else if (strength.isValid()) {
        // Shifts the 0..100 scale so that its middle becomes zero: 80 gives 30, 50 gives 0, and
        // 130 is first cut to 100 and gives 50.
        c.blankStrengthAdjustment = qBound(0, strength.toInt(), 100) - 50;
    } else {
        // With none of the three keys stored the step is 1, so a fresh configuration ends at 0;
        // steps 0 and 2 map to -25 and 30.
        const int step = value("blankSensitivity", 1).toInt();
        c.blankStrengthAdjustment = step == 0 ? -25 : step == 2 ? 30 : 0;
    }
    c.targetPaper = value("targetPaper", 1).toInt();
    c.targetDpi = value("targetDpi", 200).toInt();
    c.paperOrientation = value("paperOrientation", 0).toInt();
    c.canvasColor = value("canvasColor", QColor(Qt::white)).value<QColor>();
    c.canvasFit = value("canvasFit", 0).toInt();
    c.horizontalAlignment = value("horizontalAlignment", 1).toInt();
    c.verticalAlignment = value("verticalAlignment", 1).toInt();
    c.rotationDegrees = value("rotationDegrees", 0).toInt();
    c.rotationEnabled = value("rotationEnabled", true).toBool();
    c.autoRotate = value("autoRotate", true).toBool();
    c.flipHorizontal = value("flipHorizontal", false).toBool();
    c.flipVertical = value("flipVertical", false).toBool();
    c.cropAsWhitespace = value("cropAsWhitespace", false).toBool();
    c.cropTop = value("cropTop", 0).toInt();
    c.cropBottom = value("cropBottom", 0).toInt();
    c.cropLeft = value("cropLeft", 0).toInt();
    c.cropRight = value("cropRight", 0).toInt();
    c.pageTurnStableFrames = value("pageTurnStableFrames", 7).toInt();
    c.pageTurnCooldownMs = value("pageTurnCooldownMs", 1800).toInt();
    c.pageTurnChangeThreshold = value("pageTurnChangeThreshold", 12.0).toDouble();
    c.pageTurnDuplicateThreshold = value("pageTurnDuplicateThreshold", 4.5).toDouble();
    // A stored sensitivity decides the thresholds; without one it is read back from them.
    const QVariant sensitivity = value("pageTurnSensitivity");
    if (sensitivity.isValid()) {
        setAutoCaptureSensitivity(&c, sensitivity.toInt());
    } else {
        c.pageTurnSensitivity = autoCaptureSensitivityPercent(c);
    }
    c.recognizeMatrixCodes = value("recognizeMatrixCodes", true).toBool();
    c.recognizeLinearCodes = value("recognizeLinearCodes", true).toBool();
    c.barcodeEnhancedRetry = value("barcodeEnhancedRetry", true).toBool();
}

void CameraCapturePage::confirmRestoreDefaults()
{
    auto* dialog = new OverlayDialog(window());
    dialog->setTitle(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "恢复默认设置"));
    dialog->setMessage(QCoreApplication::translate(
        "Quillo::doc-ui/pages/capture/cameracapturepage_ui",
        "将恢复页面处理、色彩优化、自定义处理和采集辅助的默认设置。设备、输出位置及已采集页面不会改变。"));
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "恢复默认设置"),
                      QStringLiteral("restore"), true);
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "取消"),
                      QStringLiteral("cancel"), false);
    // exec() returns the id of the chosen button, so a result other than restore leaves everything
    // as it was.
    if (dialog->exec() == QLatin1String("restore")) {
        restoreDefaultSettings();
    }
}

void CameraCapturePage::resetLiveState()
{
    contourTracker_.reset();
    // Also drops the document analysis still running.
    resetAutoCaptureTracking();
    resetPageTurnTracking();
    autoShotPending_ = false;
}

// The order matters: the settings are replaced first, the controls are then set to match with
// their signals held back, the result is stored, and applyCaptureMode() adapts the page once near
// the end.
void CameraCapturePage::restoreDefaultSettings()
{
    // Taken before the mode changes to Document; it decides below whether the vision model is
    // released.
    const bool wasBook = currentCaptureMode() == int(CaptureMode::Book);
    clearRememberedRegions();
    settings_ = PageProcessingSettings();
    {
        // With the group signals on, handlers connected to them would run halfway through the
        // reset. The blockers end with this block, so later changes signal as usual.
        const QSignalBlocker blockModes(modeGroup_);
        const QSignalBlocker blockColors(colorGroup_);
        if (QAbstractButton* flat = modeGroup_->button(int(CaptureMode::Document))) {
            flat->setChecked(true);
        }
        for (QAbstractButton* button : colorGroup_->buttons()) {
            if (button->property("captureColorMode").toString() == QLatin1String("auto_optimize")) {
                button->setChecked(true);
                break;
            }
        }
        // Rotation is the one box left on, in line with the true that loadCustomSettings() falls
        // back to for rotationEnabled.
        for (int item = 0; item < optionBoxes_.size(); ++item) {
            const QSignalBlocker blockOption(optionBoxes_.at(item));
            optionBoxes_.at(item)->setChecked(item == int(CustomProcessingItem::Rotation));
        }
    }
    store("camera/pageMode", int(CaptureMode::Document));
    store("camera/colorMode", QStringLiteral("auto_optimize"));
    saveModeSettings();
    saveCustomSettings();
    // Must come after settings_ was replaced, because it copies settings_.duplex into the options
    // of the next pair.
    resetDuplexState();
    pendingInsertRow_ = -1;
    flatAnalyzer_->reset();
    resetLiveState();
    resetLiveBarcodeState();
    if (panel_) {
        panel_->setCameraSelections({});
    }
    if (wasBook) {
        releaseInactiveVisionModel();
    }
    applyCaptureMode();
    updateShutterButton(capturing_);
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "已恢复默认设置。"),
                      false);
}
