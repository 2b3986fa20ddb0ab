/*
 * Builds the widgets of the scanner capture page and keeps them matched to the selected scanner.
 * buildUi creates the widget tree once, and the click handlers write scan settings straight to
 * AppConfig. When the device list or the chosen entry changes, selectedDevice is refilled and
 * selectDevice runs applyCapabilities, which rebuilds the options, reads the stored values back
 * into them and refits the grids. Two colour values run side by side: processingSettings.colorMode
 * is the user's choice, effectiveColorMode is what the present device can deliver. Signal blockers
 * around the rebuilds stop a device's limits from being stored as if the user had picked them.
 */
#include "doc-ui/pages/capture/scannercapturepage.h"

#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-domain/config/app_config.h"
#include "doc-integration/scanner/scan_settings.h"
#include "doc-integration/scanner/scanner_service.h"
#include "doc-ui/pages/capture/scansettingoptions.h"
#include "doc-ui/shell/windowchrome.h"
#include "doc-ui/widgets/appcombobox.h"
#include "doc-ui/widgets/apptopnav.h"
#include "doc-ui/widgets/captureoutputbar.h"
#include "doc-ui/widgets/captureresultqueue.h"
#include "doc-ui/widgets/captureworkspacepanel.h"
#include "doc-ui/widgets/helppopup.h"
#include "doc-ui/widgets/icon_utils.h"
#include "doc-ui/widgets/overlaydialog.h"
#include "doc-ui/widgets/responsive.h"
#include "doc-ui/widgets/settingspopup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QSignalBlocker>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace doc::integration;

namespace {

// For texts marked with QT_TRANSLATE_NOOP in this file's context.
QString uiText(const char* text)
{
    // The context string has to equal the one given to QT_TRANSLATE_NOOP, because the lookup is by
    // context and source text together. A text without a translation comes back as it was passed
    // in, so a mismatch shows up as untranslated labels, not as an error.
    return QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", text);
}

const QString kSecondaryButtonStyle = QStringLiteral(
    "QPushButton { background: #FFFFFF; color: #334155; border: 1px solid #CBD5E1; border-radius: 6px; font-size: "
    "12px; }QPushButton:hover { background: #F8FAFC; color: #2563EB; border-color: #93C5FD; }QPushButton:disabled { "
    "background: #F8FAFC; color: #CBD5E1; border-color: #F1F5F9; }");

// The parent owns the returned button through Qt's object tree, so callers keep a plain pointer
// and do not delete it. The name becomes the object name, by which the button can be found from
// outside.
QPushButton* secondaryButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedHeight(32);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(kSecondaryButtonStyle);
    return button;
}

} // namespace

// The order of building matters. sessionCoordinator must already exist, since the output bar's
// settings are handed to it halfway through. The settings panel has to be complete before
// applyCapabilities fills its controls, and both side panels must exist before
// updateResponsiveLayout does anything.
void ScannerCapturePage::buildUi()
{
    setObjectName(QStringLiteral("ScannerCapturePage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildTopBar(), 0);

    auto* body = new QWidget(this);
    body->setStyleSheet(QStringLiteral("background: #F6F8FB;"));
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(12, 12, 12, 12);
    bodyLayout->setSpacing(10);
    bodyLayout->addWidget(buildSettingsPanel(), 0);
    workspacePanel = new CaptureWorkspacePanel(body);
    workspacePanel->setWorkspaceMode(2);
    workspacePanel->setScannerHeader(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "扫描结果工作台"), QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "选择设备后点击开始扫描"));
    bodyLayout->addWidget(workspacePanel, 1);

    resultPanel = new QWidget(body);
    resultPanel->setObjectName(QStringLiteral("ScannerResultPanel"));
    auto* results = new QVBoxLayout(resultPanel);
    results->setContentsMargins(0, 0, 0, 0);
    results->setSpacing(8);
    outputBarWidget = new CaptureOutputBar(resultPanel);
    // The signal connected next reports later changes, so the settings the bar starts with are
    // passed over once by hand. Without this the coordinator would not get them from here until
    // the user first touched the bar.
    sessionCoordinator->setOutputSettings(outputBarWidget->settings());
    connect(outputBarWidget, &CaptureOutputBar::settingsChanged, this, [this](const CaptureOutputSettings& settings) {
        sessionCoordinator->setOutputSettings(settings);
        autoSave();
    });
    results->addWidget(outputBarWidget, 0);
    resultQueue = new CaptureResultQueue(resultPanel);
    resultQueue->setObjectName(QStringLiteral("scannerResultQueue"));
    connect(resultQueue, &CaptureResultQueue::currentImageChanged, this, [this](const QImage& image) {
        // A null image is ignored, so the workspace keeps showing the last picture instead of
        // being blanked when the queue has no current image to give.
        if (!image.isNull()) {
            workspacePanel->setScannerImage(image);
        }
    });
    connect(resultQueue, &CaptureResultQueue::itemsChanged, this, [this] {
        // Listeners hear about the changed queue before the automatic save runs, so whatever
        // reacts to the session update has already done so when saving starts.
        emitSessionUpdated();
        autoSave();
    });
    connect(resultQueue, &CaptureResultQueue::clearRequested, this, &ScannerCapturePage::requestClearSession);
    connect(resultQueue, &CaptureResultQueue::insertRequested, this, &ScannerCapturePage::scanAtQueuePosition);
    connect(resultQueue, &CaptureResultQueue::retakeRequested, this, &ScannerCapturePage::retakePage);
    connect(resultQueue, &CaptureResultQueue::pageOpenRequested, this, &ScannerCapturePage::openPageInEditor);
    results->addWidget(resultQueue, 1);

    auto* actionRow = new QWidget(resultPanel);
    auto* actions = new QHBoxLayout(actionRow);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    finishNewButton = secondaryButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "完成并新建"), QStringLiteral("scannerFinishNewButton"), actionRow);
    editButton = secondaryButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "在编辑中打开"), QStringLiteral("scannerEditButton"), actionRow);
    editButton->setToolTip(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "直接移交采集会话到编辑器，最终 PDF/OFD 请在编辑页导出"));
    actions->addWidget(finishNewButton, 1);
    actions->addWidget(editButton, 1);
    results->addWidget(actionRow, 0);
    insertButton = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "插入当前文档"), resultPanel);
    insertButton->setObjectName(QStringLiteral("scannerInsertButton"));
    insertButton->setFixedHeight(34);
    insertButton->setCursor(Qt::PointingHandCursor);
    insertButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: #EFF6FF; color: #1D4ED8; border: 1px solid #BFDBFE; border-radius: 6px; font-size: "
        "13px; font-weight: 600; }QPushButton:hover { background: #DBEAFE; }QPushButton:disabled { background: "
        "#F8FAFC; color: #CBD5E1; border-color: #F1F5F9; }"));
    // The button is built with the others but starts hidden, so a page opened for ordinary
    // scanning does not offer to insert into a document.
    insertButton->hide();
    results->addWidget(insertButton, 0);
    connect(finishNewButton, &QPushButton::clicked, this, &ScannerCapturePage::startNewOutputFile);
    connect(editButton, &QPushButton::clicked, this, &ScannerCapturePage::openSessionInEditor);
    connect(insertButton, &QPushButton::clicked, this, &ScannerCapturePage::insertCurrentSession);

    // Called after the three action buttons have been created and connected, and after the queue
    // exists, so the action state can be worked out from finished widgets.
    updateSessionActions();
    bodyLayout->addWidget(resultPanel, 0);
    root->addWidget(body, 1);
    // Run even though no device has been picked here: it replaces the provisional options of the
    // settings panel with those that scannerScanChoices gives for the current selectedDevice, and
    // reads the stored parameters into the controls.
    applyCapabilities();
    updateResponsiveLayout();
}

// The helper returns the bar to be placed in the layout and hands the navigation widget back
// through the last argument. The navigation signals are connected here, because what they do
// depends on the state of this page.
QWidget* ScannerCapturePage::buildTopBar()
{
    AppTopNav* nav = nullptr;
    QWidget* bar = createCaptureTopBar(this, AppTopNav::Scanner, QStringLiteral("scanner"),
                                       QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "设置"),
                                       QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "帮助"), &nav);
    connect(nav, &AppTopNav::editRequested, this, [this] {
        // With pages in the queue "编辑" takes them along.
        if (!insertModeActive && resultQueue && resultQueue->count() > 0) {
            openSessionInEditor();
        } else {
            emit editRequested();
        }
    });
    connect(nav, &AppTopNav::cameraRequested, this, &ScannerCapturePage::cameraCaptureRequested);
    return bar;
}

// Stacks a fixed header, a scrolling middle part and a fixed footer, so that the device choice and
// the scan button stay visible while the parameters scroll. The controls get their starting values
// first and are connected at the end, so setting them up writes nothing to the configuration.
QWidget* ScannerCapturePage::buildSettingsPanel()
{
    leftPanel = new QWidget(this);
    leftPanel->setObjectName(QStringLiteral("ScannerLeftPanel"));
    leftPanel->setAttribute(Qt::WA_StyledBackground);
    // The object name has to be set before this line, since the style sheet is made from it. With
    // the name still empty the helper would receive nothing to address the panel by. The option
    // boxes and cells below follow the same order.
    leftPanel->setStyleSheet(captureLeftPanelStyleSheet(leftPanel->objectName()));
    auto* column = new QVBoxLayout(leftPanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(leftPanel);
    header->setObjectName(QStringLiteral("ScannerFixedHeader"));
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    fixedHeaderLayout = new QVBoxLayout(header);
    fixedHeaderLayout->setContentsMargins(14, 14, 14, 14);
    fixedHeaderLayout->setSpacing(10);
    fixedHeaderLayout->addWidget(createSectionTitle(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "设备"), header));
    auto* deviceRow = new QHBoxLayout();
    deviceCombo = new AppComboBox(header);
    deviceCombo->setObjectName(QStringLiteral("scannerDeviceCombo"));
    deviceCombo->setMinimumContentsLength(12);
    // The width hint comes from the minimum of 12 characters and not from the longest entry, so a
    // long device name with an id and a status suffix does not force the panel wider.
    deviceCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    refreshButton = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "刷新"), header);
    refreshButton->setObjectName(QStringLiteral("scannerRefreshButton"));
    refreshButton->setCursor(Qt::PointingHandCursor);
    refreshButton->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #E2E8F0; border-radius: 5px; background: #FFFFFF; font-size: 12px; color: "
        "#334155; padding: 5px 10px; }QPushButton:hover { background: #F8FAFC; }"));
    deviceRow->addWidget(deviceCombo, 1);
    deviceRow->addWidget(refreshButton);
    fixedHeaderLayout->addLayout(deviceRow);
    insertBanner = new QLabel(header);
    insertBanner->setObjectName(QStringLiteral("scannerInsertBanner"));
    insertBanner->setWordWrap(true);
    insertBanner->setStyleSheet(QStringLiteral("background: #EFF6FF; border: 1px solid #BFDBFE; border-radius: "
                                               "6px;font-size: 12px; color: #1D4ED8; padding: 8px;"));
    insertBanner->hide();
    fixedHeaderLayout->addWidget(insertBanner);
    column->addWidget(header, 0);

    auto* scroll = new doc::ui::responsive::FocusAwareScrollArea(leftPanel);
    parameterScroll = scroll;
    scroll->setObjectName(QStringLiteral("ScannerParameterScroll"));
    scroll->setStyleSheet(captureParameterScrollStyleSheet());
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("ScannerParameterContent"));
    parameterLayout = new QVBoxLayout(content);
    parameterLayout->setContentsMargins(14, 0, 14, 10);
    parameterLayout->setSpacing(10);

    auto* settingsRow = new QHBoxLayout();
    settingsRow->addWidget(createSectionTitle(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "扫描设置"), content));
    settingsRow->addStretch();
    resetButton = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "恢复默认"), content);
    resetButton->setObjectName(QStringLiteral("ScannerResetSettings"));
    resetButton->setToolTip(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "恢复扫描参数、色彩优化和自定义处理的默认设置"));
    resetButton->setFixedHeight(28);
    resetButton->setMinimumWidth(68);
    resetButton->setCursor(Qt::PointingHandCursor);
    resetButton->setStyleSheet(QStringLiteral(
        "QPushButton { padding: 0 8px; background:#FFFFFF; border:1px solid #CBD5E1; border-radius:5px; "
        "color:#475569; font-size:11px; }QPushButton:hover { background:#F8FAFC; border-color:#93C5FD; "
        "color:#2563EB; }QPushButton:pressed { background:#EFF6FF; }QPushButton:disabled { background:#F8FAFC; "
        "border-color:#E2E8F0; color:#94A3B8; }"));
    settingsRow->addWidget(resetButton);
    dpiCombo = new AppComboBox(content);
    dpiCombo->setObjectName(QStringLiteral("ScannerDpiCombo"));
    dpiCombo->addItems({QStringLiteral("200"), QStringLiteral("300"), QStringLiteral("600")});
    dpiCombo->setCurrentText(QStringLiteral("300"));
    dpiCombo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    dpiCombo->setMinimumContentsLength(4);
    dpiCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    dpiCombo->setEnabled(false);
    // Both inserts look up the reset button's current position, which places label and combo in
    // front of it. The row holds title 0, stretch 1, reset 2; the label goes in at 2 and pushes
    // reset to 3, then the combo goes in at 3, giving title, stretch, label, combo, reset.
    settingsRow->insertWidget(settingsRow->indexOf(resetButton), createScanFieldLabel(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "分辨率"), content));
    settingsRow->insertWidget(settingsRow->indexOf(resetButton), dpiCombo);
    parameterLayout->addLayout(settingsRow);

    capabilityNote = new QLabel(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "此设备的扫描参数读取不完整；开始扫描时将重新确认，失败会在软件内提示。"), content);
    capabilityNote->setObjectName(QStringLiteral("scannerCapabilityNote"));
    capabilityNote->setWordWrap(true);
    capabilityNote->setStyleSheet(QStringLiteral("background:#FFF7ED; border:1px solid #FED7AA; border-radius:6px; "
                                                 "font-size:12px; color:#9A3412; padding:7px;"));
    capabilityNote->hide();
    parameterLayout->addWidget(capabilityNote);

    const ScanSettingRow modeRow =
        addScanSettingRow(content, parameterLayout, QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "模式"), QStringLiteral("ScannerScanModeBox"));
    scanModeGroup = modeRow.group;
    scanModeGrid = modeRow.grid;
    const ScanSettingRow sourceRow =
        addScanSettingRow(content, parameterLayout, QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "来源"), QStringLiteral("ScannerSourceBox"));
    sourceGroup = sourceRow.group;
    sourceGrid = sourceRow.grid;

    auto* brightnessRow = new QHBoxLayout();
    brightnessRow->setSpacing(8);
    brightnessLabel = createScanFieldLabel(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "亮度"), content);
    brightnessLabel->setFixedWidth(56);
    brightnessSlider = new QSlider(Qt::Horizontal, content);
    brightnessSlider->setObjectName(QStringLiteral("scannerBrightnessSlider"));
    // The range is the same as the clamp in restoreScanParameters, and the two have to be changed
    // together. Zero is the middle and stands for the device's default brightness, as the tooltip
    // tells the user.
    brightnessSlider->setRange(-100, 100);
    brightnessSlider->setSingleStep(1);
    brightnessSlider->setPageStep(10);
    brightnessSlider->setValue(0);
    brightnessSlider->setToolTip(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "向左变暗，向右变亮；中间为设备默认亮度"));
    brightnessSlider->setStyleSheet(QStringLiteral(
        "QSlider { background: transparent; }QSlider::groove:horizontal { height: 4px; background: #E2E8F0; "
        "border-radius: 2px; }QSlider::sub-page:horizontal { background: #93C5FD; border-radius: 2px; }"
        "QSlider::handle:horizontal { width: 16px; height: 16px; margin: -6px 0; background: #FFFFFF; border: 2px "
        "solid #2563EB; border-radius: 8px; }"));
    brightnessValue = createScanFieldLabel(QStringLiteral("0"), content);
    brightnessValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    brightnessValue->setFixedWidth(28);
    brightnessRow->addWidget(brightnessLabel);
    brightnessRow->addWidget(brightnessSlider, 1);
    brightnessRow->addWidget(brightnessValue);
    // The three brightness widgets stay hidden until applyCapabilities finds a device that reports
    // support for brightness. They are shown and hidden together, so the row leaves no lone label
    // behind.
    brightnessLabel->hide();
    brightnessSlider->hide();
    brightnessValue->hide();
    parameterLayout->addLayout(brightnessRow);

    buildProcessingControls(content, parameterLayout);
    parameterLayout->addStretch();
    doc::ui::responsive::setScrollContent(scroll, content);
    column->addWidget(scroll, 1);

    auto* footer = new QWidget(leftPanel);
    footer->setObjectName(QStringLiteral("ScannerFixedFooter"));
    footer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    fixedFooterLayout = new QVBoxLayout(footer);
    fixedFooterLayout->setContentsMargins(14, 8, 14, 14);
    fixedFooterLayout->setSpacing(8);
    statusLabel = new QLabel(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "选择设备后开始扫描"), footer);
    statusLabel->setObjectName(QStringLiteral("ScannerStatusLabel"));
    statusLabel->setWordWrap(true);
    statusLabel->setStyleSheet(QStringLiteral("background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: "
                                              "6px;font-size: 12px; color: #64748B; padding: 8px;"));
    fixedFooterLayout->addWidget(statusLabel);
    scanButton = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "开始扫描"), footer);
    scanButton->setObjectName(QStringLiteral("ScannerPrimaryAction"));
    scanButton->setFixedHeight(40);
    scanButton->setEnabled(false);
    scanButton->setCursor(Qt::PointingHandCursor);
    scanButton->setStyleSheet(capturePrimaryActionStyleSheet());
    fixedFooterLayout->addWidget(scanButton);
    column->addWidget(footer, 0);

    // Provisional options, disabled below, that give both groups some content while no device is
    // known. applyCapabilities later replaces them with what the device offers. The keys, such as
    // adf_duplex, are the values stored in the configuration, while the labels are translated text
    // and must not be stored.
    rebuildScanSettingOptions(scanModeGroup, scanModeGrid,
                              {{QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "彩色"), QStringLiteral("Color")},
                               {QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "灰度"), QStringLiteral("Gray")},
                               {QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "黑白"), QStringLiteral("Lineart")}});
    rebuildScanSettingOptions(sourceGroup, sourceGrid,
                              {{QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "进纸器正面"), QStringLiteral("adf_front")},
                               {QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "进纸器背面"), QStringLiteral("adf_back")},
                               {QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "进纸器双面"), QStringLiteral("adf_duplex")}});
    setScanSettingOptionsEnabled(scanModeGroup, false);
    setScanSettingOptionsEnabled(sourceGroup, false);

    connect(deviceCombo, &QComboBox::currentIndexChanged, this, &ScannerCapturePage::onDeviceIndexChanged);
    connect(refreshButton, &QPushButton::clicked, this, &ScannerCapturePage::onRefreshClicked);
    // idClicked reports a click, not a setChecked call made in code. Stored mode and source
    // therefore follow what the user clicks, and a fallback that is merely checked for a weaker
    // device does not replace the stored choice.
    connect(scanModeGroup, &QButtonGroup::idClicked, this, [this] {
        AppConfig::instance().setCaptureValue(QStringLiteral("scannerCapture/scanMode"),
                                              checkedScanSettingValue(scanModeGroup, QStringLiteral("Color")));
    });
    connect(dpiCombo, &QComboBox::currentIndexChanged, this, [this] {
        const int dpi = dpiCombo->currentText().toInt();
        // Unlike a click signal, currentIndexChanged also fires when the list is changed from
        // code. An emptied combo has no current text, which converts to 0, and this test keeps
        // that from being stored as a resolution.
        if (dpi > 0) {
            AppConfig::instance().setCaptureValue(QStringLiteral("scannerCapture/dpi"), dpi);
        }
    });
    connect(sourceGroup, &QButtonGroup::idClicked, this, [this] {
        AppConfig::instance().setCaptureValue(QStringLiteral("scannerCapture/scanSource"),
                                              checkedScanSettingValue(sourceGroup, QStringLiteral("adf_duplex")));
    });
    connect(brightnessSlider, &QSlider::valueChanged, this, [this](int value) {
        // Positive values get an explicit sign: 5 is shown as +5, 0 as 0 and -5 as -5.
        // restoreScanParameters formats the label in the same way, because it moves the slider
        // with its signals blocked and this handler does not run then.
        brightnessValue->setText(value >= 1 ? QStringLiteral("+%1").arg(value) : QString::number(value));
        AppConfig::instance().setCaptureValue(QStringLiteral("scannerCapture/brightness"), value);
    });
    connect(resetButton, &QPushButton::clicked, this, &ScannerCapturePage::confirmRestoreDefaults);
    connect(scanButton, &QPushButton::clicked, this, &ScannerCapturePage::toggleScan);
    return leftPanel;
}

// The colour presets and the processing switches with their settings
// buttons; every change is stored at once and applies to the next page.
void ScannerCapturePage::buildProcessingControls(QWidget* panel, QVBoxLayout* column)
{
    column->addWidget(createSectionTitle(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "色彩优化"), panel));
    auto* colorBox = new QWidget(panel);
    colorBox->setObjectName(QStringLiteral("ScannerColorOptimizationBox"));
    colorBox->setAttribute(Qt::WA_StyledBackground);
    colorBox->setStyleSheet(optionBoxStyleSheet(colorBox->objectName()));
    colorPresetGrid = new QGridLayout(colorBox);
    setupOptionGrid(colorPresetGrid);
    colorPresetGroup = new QButtonGroup(this);
    const struct {
        const char* label;
        CaptureColorMode preset;
    } presets[] = {
        {QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "自动优化"), CaptureColorMode::AutoOptimize},
        {QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "智能增强"), CaptureColorMode::SmartEnhance},
        {QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "彩色增强"), CaptureColorMode::Enhance},
        {QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "黑白模式"), CaptureColorMode::BlackWhite},
        {QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "灰度模式"), CaptureColorMode::Gray},
        {QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "白纸印章"), CaptureColorMode::Seal},
        {QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "证件底纹"), CaptureColorMode::IdTexture},
        {QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "古籍模式"), CaptureColorMode::Ancient},
        {QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "无优化"), CaptureColorMode::None},
    };
    const QString cellName = QStringLiteral("ScannerColorOptimizationCell");
    // The bound must equal the number of rows in the table above; a new preset needs both changed.
    // The id is the button's position, not its preset value: id 5 lands in row 1, column 2.
    // updateResponsiveLayout may later lay the cells out in fewer columns.
    for (int id = 0; id < 9; ++id) {
        auto* cell = new QWidget(colorBox);
        cell->setObjectName(cellName);
        cell->setAttribute(Qt::WA_StyledBackground);
        cell->setStyleSheet(optionCellStyleSheet(cellName));
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(6, 2, 6, 2);
        auto* option = new QRadioButton(uiText(presets[id].label), cell);
        // The numeric value of the enum is what gets stored and what the colour test below
        // compares, not the row in the table. Reordering the table is therefore harmless, while
        // renumbering the enum would change the meaning of saved settings and of the values listed
        // in that test.
        const int preset = static_cast<int>(presets[id].preset);
        option->setProperty("scannerColorPreset", preset);
        // The presets that only make sense on a colour scan.
        option->setProperty("requiresColor", preset == 0 || preset == 1 || preset == 4 || preset == 5 || preset == 6);
        option->setStyleSheet(captureToggleStyleSheet());
        option->setCursor(Qt::PointingHandCursor);
        colorPresetGroup->addButton(option, id);
        row->addWidget(option, 1);
        colorPresetGrid->addWidget(cell, id / 3, id % 3);
    }
    column->addWidget(colorBox);

    column->addWidget(createSectionTitle(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "自定义处理"), panel));
    customProcessingBox = new QWidget(panel);
    customProcessingBox->setObjectName(QStringLiteral("ScannerCustomProcessingBox"));
    customProcessingBox->setAttribute(Qt::WA_StyledBackground);
    customProcessingBox->setStyleSheet(optionBoxStyleSheet(customProcessingBox->objectName()));
    customProcessingGrid = new QGridLayout(customProcessingBox);
    setupOptionGrid(customProcessingGrid);
    const char* items[] = {
        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "旋转"),
        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "孔洞填充"),
        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "空白页检测"),
        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "统一规格"),
        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "红/绿头文件"),
        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "专业裁剪"),
    };
    // The number kind ties several places together: the label table, the switch below, the object
    // names and the dialog opened by the cell's settings button. Inserting an entry in the middle
    // shifts them all, so each of these places has to be changed with it.
    for (int kind = 0; kind < 6; ++kind) {
        auto* toggle = new QCheckBox(uiText(items[kind]), customProcessingBox);
        toggle->setObjectName(QStringLiteral("scannerProcessingToggle%1").arg(kind));
        // The toggle needs its text and object name before this call, as the cell builds the
        // tooltip of its settings button from the toggle's text. The call also moves the toggle
        // from the box into the new cell, which owns it from then on.
        addCustomProcessingCell(toggle, kind);
        processingToggles.append(toggle);
        connect(toggle, &QCheckBox::toggled, this, [this, kind](bool on) {
            ScannerCustomSettings& s = processingSettings;
            switch (kind) {
            case 0:
                s.rotationEnabled = on;
                break;
            case 1:
                s.holeFill = on;
                break;
            case 2:
                s.deleteBlank = on;
                break;
            case 3:
                s.unifySize = on;
                break;
            case 4:
                // Switching on keeps a green head chosen in the settings.
                if (!on) {
                    // One toggle stands for two flags, so switching off clears both and the colour
                    // is not remembered. A green head switched off and on again with this toggle
                    // comes back as red, because neither flag is set by then.
                    s.redHead = s.greenHead = false;
                } else if (!s.redHead && !s.greenHead) {
                    s.redHead = true;
                }
                break;
            default:
                s.professionalCrop = on;
                break;
            }
            saveSettings();
        });
    }
    column->addWidget(customProcessingBox);

    connect(colorPresetGroup, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
        // A preset the device cannot deliver is disabled by applyColorPresetSupport and cannot be
        // clicked. A clicked preset is therefore usable as it is, and choice and effective mode
        // can be set to the same value without asking for the capabilities again.
        processingSettings.colorMode = button->property("scannerColorPreset").toInt();
        effectiveColorMode = processingSettings.colorMode;
        saveSettings();
    });
    // Shows the settings the page already holds. Whether the device supports the checked preset is
    // decided later, when applyCapabilities calls applyColorPresetSupport.
    selectColorPreset(processingSettings.colorMode);
    syncProcessingToggles();
}

void ScannerCapturePage::addCustomProcessingCell(QCheckBox* toggle, int kind)
{
    const QString cellName = QStringLiteral("ScannerCustomProcessingCell");
    auto* cell = new QWidget(customProcessingBox);
    cell->setObjectName(cellName);
    cell->setAttribute(Qt::WA_StyledBackground);
    cell->setStyleSheet(optionCellStyleSheet(cellName));
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(6, 2, 2, 2);
    row->setSpacing(2);
    toggle->setParent(cell);
    toggle->setStyleSheet(captureCheckBoxStyleSheet());
    toggle->setCursor(Qt::PointingHandCursor);
    row->addWidget(toggle, 1);
    auto* more = new QPushButton(cell);
    more->setObjectName(QStringLiteral("scannerProcessingSettings%1").arg(kind));
    more->setFixedSize(28, 28);
    more->setCursor(Qt::PointingHandCursor);
    more->setIcon(makeStateIcon(QStringLiteral("settings"), 14, QColor(QStringLiteral("#64748B"))));
    more->setToolTip(toggle->text() + QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "设置"));
    more->setStyleSheet(QStringLiteral("QPushButton { background:transparent; border:none; border-radius:4px; }"
                                       "QPushButton:hover { background:#E8F1FD; }QPushButton:pressed { "
                                       "background:#DBEAFE; }"));
    row->addWidget(more);
    connect(more, &QPushButton::clicked, this, [this, kind] { openCustomSettingsDialog(kind); });
    // The number of cells already placed gives the next position, so it is read before the new
    // cell is added. With 4 cells present, the fifth goes to row 1, column 1.
    const int n = customProcessingGrid->count();
    customProcessingGrid->addWidget(cell, n / 3, n % 3);
}

void ScannerCapturePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateResponsiveLayout();
}

// The settings panel takes what the workspace can spare, within 320..450;
// a short window tightens the spacing before anything scrolls.
void ScannerCapturePage::updateResponsiveLayout()
{
    // Resize events can arrive before the page is built. The result panel is created after
    // buildSettingsPanel has returned, so once it exists the layouts, grids and scroll area used
    // below exist too. Moving its creation further up in buildUi would break this.
    if (!leftPanel || !resultPanel) {
        return;
    }
    // A page 1000 wide gives a panel of 432. At 888 and below the panel stays at 320, and from
    // 1018 upwards it stays at 450, leaving the further width to the workspace.
    const int panelWidth = std::clamp(width() - 568, 320, 450);
    leftPanel->setFixedWidth(panelWidth);
    resultPanel->setFixedWidth(220);
    const bool compact = height() < 720;
    applyCapturePanelDensity(fixedHeaderLayout, fixedFooterLayout, parameterLayout, compact);
    // Read after the density call, which is handed this layout, so the width below is worked out
    // from the margins now in force.
    const QMargins margins = parameterLayout->contentsMargins();
    // The scroll bar's width is taken off even while it is hidden, so its appearance does not
    // change the column count and set off another change of height. For example, a panel of 320
    // with margins of 14 and 14 and a bar of 12 leaves 280, and the mode and source grids are then
    // given 216.
    const int available = std::max(
        0, panelWidth - (parameterScroll->verticalScrollBar()->sizeHint().width() + margins.left() + margins.right()));
    const struct {
        QGridLayout* grid;
        int width;
    } grids[] = {{scanModeGrid, available - 64},
                 {sourceGrid, available - 64},
                 {colorPresetGrid, available},
                 {customProcessingGrid, available}};
    for (const auto& [grid, gridWidth] : grids) {
        // The column count is worked out for one grid at a time from the width it really has, so
        // long labels in one group do not cost the others their columns.
        doc::ui::responsive::applyGridColumns(grid,
                                              doc::ui::responsive::fittingColumnCount(grid, gridWidth, 3));
        grid->setVerticalSpacing(compact ? 1 : 2);
    }
}

void ScannerCapturePage::confirmRestoreDefaults()
{
    QWidget* host = window() ? window() : this;
    auto* dialog = new OverlayDialog(host);
    dialog->setTitle(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "恢复默认设置"));
    dialog->setMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "将恢复扫描模式、分辨率、扫描来源、色彩优化和自定义处理的默认设置。扫描仪设备、输出位置及已扫描页面不会改变。"));
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "恢复默认设置"), QStringLiteral("restore"), true);
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "取消"), QStringLiteral("cancel"), false);
    // exec returns the id given to addButton. The test is for the confirming id, so cancelling, or
    // closing the dialog with some other result, leaves the settings as they are.
    if (dialog->exec() == QLatin1String("restore")) {
        restoreDefaultSettings();
    }
}

// Works through the configuration: the defaults are written first and then read back into the
// controls by restoreScanParameters. In the reverse order the controls would show the old values
// while the new ones were already stored. The stored device id is not touched.
void ScannerCapturePage::restoreDefaultSettings()
{
    processingSettings = ScannerCustomSettings();
    effectiveColorMode = processingSettings.colorMode;
    AppConfig& config = AppConfig::instance();
    config.setCaptureValue(QStringLiteral("scannerCapture/scanMode"), QStringLiteral("Color"));
    config.setCaptureValue(QStringLiteral("scannerCapture/dpi"), 300);
    config.setCaptureValue(QStringLiteral("scannerCapture/scanSource"), QStringLiteral("adf_duplex"));
    config.setCaptureValue(QStringLiteral("scannerCapture/brightness"), 0);
    saveSettings();
    restoreScanParameters();
    // The default preset may need colour that the present device lacks. This recomputes
    // effectiveColorMode, which was set above straight from the defaults, and checks the matching
    // button.
    applyColorPresetSupport();
    updateCancelButton(scanInProgress);
    // Shown last, because restoreScanParameters puts its own message in the banner and would
    // otherwise replace this one.
    showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "已恢复默认设置。"), false);
}

// Fits the stored values to the options now on offer, so it has to run after the option groups and
// the resolution list have been rebuilt for a device. Nothing happens while the controls do not
// exist yet.
void ScannerCapturePage::restoreScanParameters()
{
    if (!scanModeGroup || !sourceGroup || !dpiCombo) {
        return;
    }
    AppConfig& config = AppConfig::instance();
    selectScanSettingOption(scanModeGroup,
                            config.captureValue(QStringLiteral("scannerCapture/scanMode"), QStringLiteral("Color")).toString(),
                            QStringLiteral("Color"));
    // A device without the stored resolution offers its nearest one.
    const int storedDpi = config.captureValue(QStringLiteral("scannerCapture/dpi"), 300).toInt();
    int dpiIndex = 0;
    // Finds the entry nearest to the stored value, starting from the first. With 200, 300 and 600
    // on offer, a stored 400 is off by 200, 100 and 200, so 300 is taken. The comparison is
    // strict, so on a tie the earlier entry stays: a stored 450 also gives 300.
    for (int i = 1; i < dpiCombo->count(); ++i) {
        if (std::abs(dpiCombo->itemText(i).toInt() - storedDpi) < std::abs(dpiCombo->itemText(dpiIndex).toInt() - storedDpi)) {
            dpiIndex = i;
        }
    }
    dpiCombo->setCurrentIndex(dpiIndex);
    // Read without a default so that a source the user picked can be told from none at all. When
    // it is empty the duplex flag decides, and that counts as true when unset: with neither value
    // stored the source is adf_duplex, with the flag stored as false it is adf_front.
    const QString storedSource = config.captureValue(QStringLiteral("scannerCapture/scanSource")).toString();
    const QString source = !storedSource.isEmpty() ? scanSourceKey(scanSourceFromKey(storedSource))
                           : config.captureValue(QStringLiteral("scannerCapture/duplex"), true).toBool()
                               ? QStringLiteral("adf_duplex")
                               : QStringLiteral("adf_front");
    // A source the user chose is never swapped for another the device has:
    // none is checked, and the scan names the missing source. The source a
    // run starts with, chosen by nobody, falls back to what the device has.
    if (!storedSource.isEmpty() && !sourceGroup->buttons().isEmpty() && !offersScanSettingOption(sourceGroup, source)) {
        // With adf_duplex stored and a device that offers just adf_front, nothing stays checked.
        // With nothing stored, the same device takes the other branch, where adf_front is passed
        // as the fallback.
        clearScanSettingOption(sourceGroup);
    } else {
        selectScanSettingOption(sourceGroup, source, QStringLiteral("adf_front"));
    }
    {
        // The brightness last chosen is offered again, as the other parameters are.
        const QSignalBlocker quiet(brightnessSlider);
        // The stored number is not trusted to lie within the slider's range. A stored 150 becomes
        // 100 here, so slider and label show the same value.
        const int brightness =
            std::clamp(config.captureValue(QStringLiteral("scannerCapture/brightness"), 0).toInt(), -100, 100);
        brightnessSlider->setValue(brightness);
        // The blocked slider does not run its valueChanged handler, so the label has to be set by
        // hand or it would keep the previous number.
        brightnessValue->setText(brightness >= 1 ? QStringLiteral("+%1").arg(brightness) : QString::number(brightness));
    }
    syncProcessingToggles();
    showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "已恢复扫描参数。"), false);
}

void ScannerCapturePage::onRefreshClicked()
{
    qInfo().noquote() << QStringLiteral("[ScannerCapturePage] user action=refresh busy=%1 refreshInProgress=%2")
                             .arg(scanInProgress ? QStringLiteral("true") : QStringLiteral("false"),
                                  refreshInProgress ? QStringLiteral("true") : QStringLiteral("false"));
    refreshDevices(true);
}

// Rebuilds the device list after a search and picks the entry to use. Row i of the combo always
// belongs to devices.at(i), which the selection code here, onDeviceIndexChanged and selectDevice
// rely on; sorting or filtering the combo alone would select the wrong scanner.
void ScannerCapturePage::populateDevices()
{
    // The key the user chose comes before the key of the current selection. An empty device list
    // resets selectedDevice but leaves chosenDeviceKey alone, so a scanner that drops out and
    // reappears with the same key is selected again.
    const QString previous = chosenDeviceKey.isEmpty() ? selectedDevice.key : chosenDeviceKey;
    {
        // Clearing the list and adding the first entry both change the current index. Unblocked,
        // that would run onDeviceIndexChanged in the middle of the rebuild and record the first
        // device as the user's choice.
        const QSignalBlocker block(deviceCombo);
        deviceCombo->clear();
        if (devices.isEmpty()) {
            // This entry is a message with no device behind it, so the combo is disabled. The
            // selection is emptied before applyCapabilities, which would otherwise still work from
            // the scanner that has gone.
            deviceCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "未发现扫描仪"));
            deviceCombo->setEnabled(false);
            selectedDevice = SelectedDevice();
            applyCapabilities();
            // Has to follow applyCapabilities, which writes to the banner through
            // restoreScanParameters and would cover this message.
            showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "没有找到扫描仪。请确认设备已开机并连接电脑。"), true);
            updateCancelButton(false);
            return;
        }
        const QString remembered =
            AppConfig::instance().captureValue(QStringLiteral("scannerCapture/deviceId")).toString();
        const char* const suffixes[] = {QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "（检测中）"), "",
                                        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "（离线）"),
                                        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "（忙碌）"),
                                        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "（不可用）")};
        int byKey = -1;
        int byId = -1;
        int ready = -1;
        for (int i = 0; i < devices.size(); ++i) {
            const ScannerDevice& device = devices.at(i);
            // Keeps the index inside the five suffixes: a value of 7 is labelled like 4, and -1
            // like 0. The clamped number serves the label alone, and the item data below keeps the
            // value as reported.
            const int availability = std::clamp(device.availability, 0, 4);
            const QString suffix = availability == ScannerAvailabilityAvailable ? QString() : uiText(suffixes[availability]);
            // Two scanners of one model are told apart by their ids.
            const bool shared = std::count_if(devices.cbegin(), devices.cend(), [&device](const ScannerDevice& other) {
                                    return other.name == device.name;
                                }) > 1;
            // The count includes the device itself, so the id is added from two equal names
            // upwards. Two devices named X with ids a and b are listed as X (a) and X (b), each
            // followed by its own status suffix.
            deviceCombo->addItem((shared ? QStringLiteral("%1 (%2)").arg(device.name, device.id) : device.name) + suffix);
            deviceCombo->setItemData(i, device.backend, Qt::UserRole);
            deviceCombo->setItemData(i, device.id, Qt::UserRole + 1);
            deviceCombo->setItemData(i, device.applicationControl, Qt::UserRole + 2);
            deviceCombo->setItemData(i, device.key, Qt::UserRole + 3);
            deviceCombo->setItemData(i, device.availability, Qt::UserRole + 4);
            deviceCombo->setItemData(i, device.capabilityState, Qt::UserRole + 5);
            if (!previous.isEmpty() && device.key == previous) {
                byKey = i;
            }
            if (!remembered.isEmpty() && device.id == remembered) {
                byId = i;
            }
            // Keeps the first available device, while the matches on key and id above take the
            // last entry that fits. An available device is a fallback and does not displace a
            // remembered one.
            if (ready < 0 && device.availability == ScannerAvailabilityAvailable) {
                ready = i;
            }
        }
        deviceCombo->setEnabled(!scanInProgress);
        // The order of preference is the key from this session, the stored id, the first available
        // device, then row 0. With no key match and the stored id in row 2, row 2 is taken. With
        // nothing found, ready is still -1 and becomes 0, which is valid because the list is not
        // empty here.
        deviceCombo->setCurrentIndex(byKey >= 0 ? byKey : byId >= 0 ? byId : std::max(ready, 0));
        const ScannerDevice& chosen = devices.at(deviceCombo->currentIndex());
        // The values are given by position, so their order must follow the fields of
        // SelectedDevice. onDeviceIndexChanged fills it in the same way, and a change to the type
        // has to be carried into both places.
        selectedDevice = {chosen.backend,         chosen.id,       chosen.key, chosen.availability,
                          chosen.capabilityState, chosen.applicationControl, chosen.capabilities};
    }
    // Called by hand, once, since the blocked combo did not report the new index. chosenDeviceKey
    // is not set on this path, so an automatic pick does not count as the user's choice in the
    // next rebuild.
    selectDevice();
}

void ScannerCapturePage::onDeviceIndexChanged(int index)
{
    // Copied before selectedDevice is overwritten, because the test that decides about closing the
    // old device needs the previous values.
    const QString previousBackend = selectedDevice.backend;
    const QString previousId = selectedDevice.id;
    // The combo reports -1 when nothing is selected, and a row without a device behind it falls
    // outside the list as well. The selection is then emptied and an open TWAIN source closed,
    // while chosenDeviceKey keeps the last real choice.
    if (index < 0 || index >= devices.size()) {
        if (previousBackend == QLatin1String("twain")) {
            scannerService->closeDevice();
        }
        selectedDevice = SelectedDevice();
        updateCancelButton(false);
        return;
    }
    const ScannerDevice& device = devices.at(index);
    selectedDevice = {device.backend,         device.id,       device.key, device.availability,
                      device.capabilityState, device.applicationControl, device.capabilities};
    // Remembered for the next populateDevices, which looks for this key before the id stored in
    // the configuration.
    chosenDeviceKey = device.key;
    // A TWAIN source the page opened for a scan is released before another
    // device is used; WIA and SANE devices are not held between scans.
    if (previousBackend == QLatin1String("twain") && (device.backend != previousBackend || device.id != previousId)) {
        // Changing from one TWAIN device to another closes the first. Picking the same backend and
        // id again leaves the source open, and coming from a WIA or SANE device nothing is closed.
        scannerService->closeDevice();
    }
    selectDevice();
}

void ScannerCapturePage::selectDevice()
{
    // Must come first for two reasons: it recomputes effectiveColorMode, which the readiness test
    // below compares with the user's choice, and it leaves a message in the banner that the
    // readiness text then replaces.
    applyCapabilities();
    if (selectedDevice.availability == ScannerAvailabilityOffline
        || selectedDevice.availability == ScannerAvailabilityBusy) {
        const int index = deviceCombo->currentIndex();
        // This branch just writes a log entry and does not change the selection. The index is
        // checked because the combo can be without a current row or show the placeholder entry.
        if (index >= 0 && index < devices.size() && devices.at(index).vendorTwainRoute) {
            qInfo().noquote() << "[ScannerCapturePage] using vendor TWAIN route for device:" << devices.at(index).name;
        }
    }
    const ScannerReadiness readiness = scannerReadiness(selectedDevice.availability, selectedDevice.capabilityState,
                                                        effectiveColorMode == processingSettings.colorMode);
    showStatusBanner(readiness.text, readiness.error);
    // A list refresh can lead here while pages are still being scanned. Passing false at that
    // moment would put the button into its idle state although a scan is running.
    if (!scanInProgress) {
        updateCancelButton(false);
    }
}

// A preset that needs colour is closed to a device without colour scans;
// the user's choice is kept and comes back with a colour device.
void ScannerCapturePage::applyColorPresetSupport()
{
    if (!colorPresetGroup) {
        return;
    }
    const QStringList& modes = selectedDevice.capabilities.colorModes;
    QAbstractButton* chosen = nullptr;
    for (QAbstractButton* button : colorPresetGroup->buttons()) {
        const bool needsColor = button->property("requiresColor").toBool();
        const int preset = button->property("scannerColorPreset").toInt();
        // Asks what the device would make of this preset: if the answer is the preset itself it
        // can be used, and if another one comes back the button is disabled and its tooltip gives
        // the reason.
        const bool enabled = effectiveScannerColorPreset(preset, needsColor, modes) == preset;
        button->setEnabled(enabled);
        button->setToolTip(enabled ? QString() : QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "当前扫描仪不支持彩色采集"));
        if (preset == processingSettings.colorMode) {
            chosen = button;
        }
    }
    // If no button carries the stored preset, chosen is null and the preset is treated as not
    // needing colour. processingSettings.colorMode is read but not written here, which is how the
    // user's choice survives a device without colour.
    effectiveColorMode = effectiveScannerColorPreset(
        processingSettings.colorMode, chosen && chosen->property("requiresColor").toBool(), modes);
    const QSignalBlocker block(colorPresetGroup);
    // Checks the preset that will really be applied, which can differ from the stored one. The
    // blocker above keeps the group's handler, which would save this as a new choice, from
    // running.
    selectColorPreset(effectiveColorMode);
}

void ScannerCapturePage::applyCapabilities()
{
    if (!scanModeGroup || !sourceGroup || !dpiCombo) {
        return;
    }
    // The first entry added to an empty combo becomes current. With 300 stored and 200 listed
    // first, the handler would write 200 before restoreScanParameters could read 300. The blocker
    // lasts to the end of the method, so a nearest match is not stored either: on a device with
    // just 200 and 600 the combo shows 200 and the configuration keeps 300.
    const QSignalBlocker quietDpi(dpiCombo);
    const ScannerScanChoices choices =
        scannerScanChoices(selectedDevice.availability, selectedDevice.capabilityState, selectedDevice.capabilities);
    capabilityNote->setVisible(choices.incompleteNote);
    rebuildScanSettingOptions(scanModeGroup, scanModeGrid, choices.modes);
    rebuildScanSettingOptions(sourceGroup, sourceGrid, choices.sources);
    dpiCombo->clear();
    for (int dpi : choices.resolutions) {
        dpiCombo->addItem(QString::number(dpi));
    }
    // Comes after the rebuild so that it applies to the new buttons. During a scan the options
    // stay locked even for a usable device, because a list refresh can bring control here in the
    // middle of a run.
    setScanSettingOptionsEnabled(scanModeGroup, choices.usable && !scanInProgress);
    setScanSettingOptionsEnabled(sourceGroup, choices.usable && !scanInProgress && !choices.sources.isEmpty());
    dpiCombo->setEnabled(choices.usable && !scanInProgress);
    // The device's own brightness is left alone where it cannot be set.
    const bool brightness = selectedDevice.capabilities.supportsBrightness;
    brightnessLabel->setVisible(brightness);
    brightnessSlider->setVisible(brightness);
    brightnessValue->setVisible(brightness);
    brightnessSlider->setEnabled(brightness && choices.usable && !scanInProgress);
    // Needs the new options in place, since it chooses among what the groups and the combo now
    // hold. The preset support follows separately, as it depends on the colour modes and not on
    // these lists.
    restoreScanParameters();
    applyColorPresetSupport();
    // A device change alters the number and length of the options and may show the note or the
    // brightness row, so the columns are fitted again even though the window has kept its size.
    updateResponsiveLayout();
}
