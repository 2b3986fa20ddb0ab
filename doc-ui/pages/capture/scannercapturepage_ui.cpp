#include "doc-ui/pages/capture/scannercapturepage.h"

#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-domain/config/app_config.h"
#include "doc-integration/scanner/scan_settings.h"
#include "doc-integration/scanner/scanner_service.h"
#include "doc-ui/widgets/captureoutputbar.h"
#include "doc-ui/widgets/icon_utils.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace doc::integration;

namespace {

QPushButton* makeButton(const QString& text, const QString& name, const QString& cssClass, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("cssClass", cssClass);
    return button;
}

QString sourceLabel(const QString& key)
{
    if (key == QLatin1String("flatbed")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "平板");
    }
    if (key == QLatin1String("adf_front")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "进纸器（单面）");
    }
    if (key == QLatin1String("adf_back")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "进纸器（背面）");
    }
    if (key == QLatin1String("adf_duplex")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "进纸器（双面）");
    }
    return QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "自动");
}

QString modeLabel(const QString& mode)
{
    if (mode.compare(QLatin1String("Gray"), Qt::CaseInsensitive) == 0) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "灰度");
    }
    if (mode.compare(QLatin1String("Lineart"), Qt::CaseInsensitive) == 0) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "黑白");
    }
    return QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "彩色");
}

} // namespace

void ScannerCapturePage::buildUi()
{
    // The theme leaves pages transparent over the window's backdrop; this
    // page draws its own plain one.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#ScannerCapturePage { background: #F1F5F9; }"));
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(16);

    auto* settingsPanel = new QWidget(this);
    settingsPanel->setObjectName(QStringLiteral("ScannerSettingsPanel"));
    settingsPanel->setFixedWidth(320);
    auto* settings = new QVBoxLayout(settingsPanel);
    auto* title = new QLabel(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "扫描仪采集"), settingsPanel);
    title->setObjectName(QStringLiteral("scannerPageTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    settings->addWidget(title);

    auto* deviceRow = new QHBoxLayout();
    deviceCombo = new QComboBox(settingsPanel);
    deviceCombo->setObjectName(QStringLiteral("scannerDeviceCombo"));
    deviceCombo->setMinimumContentsLength(18);
    deviceCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    refreshButton = makeButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "刷新"), QStringLiteral("scannerRefreshButton"), QStringLiteral("secondary"),
                               settingsPanel);
    deviceRow->addWidget(deviceCombo, 1);
    deviceRow->addWidget(refreshButton);
    settings->addLayout(deviceRow);

    auto* form = new QFormLayout();
    modeCombo = new QComboBox(settingsPanel);
    modeCombo->setObjectName(QStringLiteral("scannerModeCombo"));
    sourceCombo = new QComboBox(settingsPanel);
    sourceCombo->setObjectName(QStringLiteral("scannerSourceCombo"));
    dpiCombo = new QComboBox(settingsPanel);
    dpiCombo->setObjectName(QStringLiteral("scannerDpiCombo"));
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "色彩"), modeCombo);
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "来源"), sourceCombo);
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "分辨率"), dpiCombo);
    settings->addLayout(form);
    buildProcessingControls(settingsPanel, settings);

    scanButton = makeButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "开始扫描"), QStringLiteral("scannerScanButton"), QStringLiteral("primary"),
                            settingsPanel);
    scanButton->setMinimumHeight(36);
    settings->addWidget(scanButton);
    statusLabel = new QLabel(settingsPanel);
    statusLabel->setObjectName(QStringLiteral("scannerStatusLabel"));
    statusLabel->setWordWrap(true);
    settings->addWidget(statusLabel);
    insertBanner = new QLabel(settingsPanel);
    insertBanner->setObjectName(QStringLiteral("scannerInsertBanner"));
    insertBanner->setWordWrap(true);
    settings->addWidget(insertBanner);
    settings->addStretch();
    auto* navigation = new QHBoxLayout();
    auto* back = makeButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "返回首页"), QStringLiteral("captureBackButton"), QStringLiteral("secondary"),
                            settingsPanel);
    auto* camera = makeButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "高拍仪采集"), QStringLiteral("scannerCameraButton"), QStringLiteral("secondary"),
                              settingsPanel);
    navigation->addWidget(back);
    navigation->addWidget(camera);
    settings->addLayout(navigation);
    root->addWidget(settingsPanel);

    auto* resultPanel = new QWidget(this);
    resultPanel->setObjectName(QStringLiteral("ScannerResultPanel"));
    auto* results = new QVBoxLayout(resultPanel);
    auto* header = new QLabel(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "扫描结果工作台"), resultPanel);
    header->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    results->addWidget(header);
    outputBarWidget = new CaptureOutputBar(resultPanel);
    results->addWidget(outputBarWidget);
    sessionCoordinator->setOutputSettings(outputBarWidget->settings());
    resultQueue = new QListWidget(resultPanel);
    resultQueue->setObjectName(QStringLiteral("scannerResultQueue"));
    resultQueue->setViewMode(QListView::IconMode);
    resultQueue->setIconSize(QSize(160, 160));
    resultQueue->setGridSize(QSize(190, 210));
    resultQueue->setResizeMode(QListView::Adjust);
    resultQueue->setMovement(QListView::Static);
    resultQueue->setWordWrap(true);
    results->addWidget(resultQueue, 1);
    auto* actions = new QHBoxLayout();
    retakeButton = makeButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "重扫此页"), QStringLiteral("scannerRetakeButton"), QStringLiteral("secondary"),
                              resultPanel);
    clearButton = makeButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "清空"), QStringLiteral("scannerClearButton"), QStringLiteral("secondary"),
                             resultPanel);
    insertButton = makeButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "插入当前文档"), QStringLiteral("scannerInsertButton"),
                              QStringLiteral("primary"), resultPanel);
    editButton = makeButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "在编辑中打开"), QStringLiteral("scannerEditButton"), QStringLiteral("primary"),
                            resultPanel);
    finishNewButton = makeButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "完成并新建"), QStringLiteral("scannerFinishNewButton"),
                                 QStringLiteral("secondary"), resultPanel);
    editButton->setToolTip(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "直接移交采集会话到编辑器，最终 PDF/OFD 请在编辑页导出"));
    actions->addWidget(retakeButton);
    actions->addWidget(clearButton);
    actions->addStretch();
    actions->addWidget(insertButton);
    actions->addWidget(finishNewButton);
    actions->addWidget(editButton);
    results->addLayout(actions);
    root->addWidget(resultPanel, 1);

    connect(refreshButton, &QPushButton::clicked, this, [this] { refreshDevices(true); });
    connect(deviceCombo, &QComboBox::currentIndexChanged, this, &ScannerCapturePage::onDeviceSelected);
    connect(deviceCombo, &QComboBox::activated, this,
            [this](int index) { chosenDeviceKey = deviceCombo->itemData(index).toString(); });
    for (QComboBox* combo : {modeCombo, sourceCombo, dpiCombo}) {
        connect(combo, &QComboBox::activated, this, &ScannerCapturePage::storeScanParameters);
    }
    connect(scanButton, &QPushButton::clicked, this, &ScannerCapturePage::toggleScan);
    connect(back, &QPushButton::clicked, this, &ScannerCapturePage::backRequested);
    connect(camera, &QPushButton::clicked, this, &ScannerCapturePage::cameraCaptureRequested);
    connect(retakeButton, &QPushButton::clicked, this, [this] { retakePage(resultQueue->currentRow()); });
    connect(clearButton, &QPushButton::clicked, this, &ScannerCapturePage::requestClearSession);
    connect(editButton, &QPushButton::clicked, this, &ScannerCapturePage::openSessionInEditor);
    connect(insertButton, &QPushButton::clicked, this, &ScannerCapturePage::insertCurrentSession);
    connect(finishNewButton, &QPushButton::clicked, this, &ScannerCapturePage::startNewOutputFile);
    connect(resultQueue, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { openSessionInEditor(); });
    connect(resultQueue, &QListWidget::currentRowChanged, this, [this](int) { updateSessionActions(); });
    applyCapabilities();
}

// The colour presets, the processing switches with their settings buttons
// and "恢复默认"; every change is stored at once and applies to the next page.
void ScannerCapturePage::buildProcessingControls(QWidget* panel, QVBoxLayout* column)
{
    const auto sectionTitle = [panel](const QString& text) {
        auto* label = new QLabel(text, panel);
        label->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 700; color: #0F172A; margin-top: 8px;"));
        return label;
    };
    auto* header = new QHBoxLayout();
    header->addWidget(sectionTitle(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "色彩优化")));
    header->addStretch();
    resetButton = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "恢复默认"), panel);
    resetButton->setObjectName(QStringLiteral("ScannerResetSettings"));
    resetButton->setToolTip(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "恢复扫描参数、色彩优化和自定义处理的默认设置"));
    resetButton->setFixedHeight(28);
    resetButton->setMinimumWidth(68);
    resetButton->setCursor(Qt::PointingHandCursor);
    header->addWidget(resetButton);
    column->addLayout(header);

    auto* colorBox = new QWidget(panel);
    colorBox->setObjectName(QStringLiteral("ScannerColorOptimizationBox"));
    auto* colorGrid = new QGridLayout(colorBox);
    colorGrid->setContentsMargins(8, 6, 8, 6);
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
    for (int id = 0; id < 9; ++id) {
        auto* option = new QRadioButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", presets[id].label), colorBox);
        const int preset = static_cast<int>(presets[id].preset);
        option->setProperty("scannerColorPreset", preset);
        // The presets that only make sense on a colour scan.
        option->setProperty("requiresColor", preset == 0 || preset == 1 || preset == 4 || preset == 5 || preset == 6);
        colorPresetGroup->addButton(option, id);
        colorGrid->addWidget(option, id / 3, id % 3);
    }
    column->addWidget(colorBox);

    column->addWidget(sectionTitle(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "自定义处理")));
    auto* customBox = new QWidget(panel);
    customBox->setObjectName(QStringLiteral("ScannerCustomProcessingBox"));
    auto* customGrid = new QGridLayout(customBox);
    customGrid->setContentsMargins(8, 6, 8, 6);
    const char* items[] = {
        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "旋转"),
        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "孔洞填充"),
        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "空白页检测"),
        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "统一规格"),
        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "红/绿头文件"),
        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "专业裁剪"),
    };
    for (int kind = 0; kind < 6; ++kind) {
        auto* cell = new QWidget(customBox);
        cell->setObjectName(QStringLiteral("ScannerCustomProcessingCell"));
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        auto* toggle = new QCheckBox(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", items[kind]), cell);
        toggle->setObjectName(QStringLiteral("scannerProcessingToggle%1").arg(kind));
        auto* more = new QPushButton(cell);
        more->setIcon(makeStateIcon(QStringLiteral("settings"), 14, QColor(QStringLiteral("#475569"))));
        more->setToolTip(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "设置"));
        more->setFixedSize(24, 24);
        more->setCursor(Qt::PointingHandCursor);
        more->setStyleSheet(QStringLiteral("QPushButton { background:transparent; border:none; border-radius:4px; }"
                                           "QPushButton:hover { background:#E8F1FD; }QPushButton:pressed { background:#DBEAFE; }"));
        more->setObjectName(QStringLiteral("scannerProcessingSettings%1").arg(kind));
        row->addWidget(toggle, 1);
        row->addWidget(more);
        customGrid->addWidget(cell, kind / 2, kind % 2);
        processingToggles.append(toggle);
        connect(more, &QPushButton::clicked, this, [this, kind] { openCustomSettingsDialog(kind); });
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
    column->addWidget(customBox);

    connect(colorPresetGroup, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
        processingSettings.colorMode = button->property("scannerColorPreset").toInt();
        effectiveColorMode = processingSettings.colorMode;
        saveSettings();
    });
    connect(resetButton, &QPushButton::clicked, this, &ScannerCapturePage::resetToDefaults);
    selectColorPreset(processingSettings.colorMode);
    syncProcessingToggles();
}

void ScannerCapturePage::populateDevices()
{
    // Discovery delivers its list in pieces: the user's choice survives a
    // piece that does not hold it yet.
    const QString previous = chosenDeviceKey.isEmpty() ? selectedDevice.key : chosenDeviceKey;
    QSignalBlocker block(deviceCombo);
    deviceCombo->clear();
    int chosen = -1;
    for (const ScannerDevice& device : devices) {
        const QString backend = device.backend.toUpper();
        deviceCombo->addItem(QStringLiteral("%1 (%2)").arg(device.name, backend), device.key);
        if (device.key == previous || (chosen < 0 && device.availability == ScannerAvailabilityAvailable)) {
            chosen = deviceCombo->count() - 1;
        }
    }
    if (devices.isEmpty()) {
        deviceCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "未发现扫描仪"));
    }
    deviceCombo->setCurrentIndex(std::max(chosen, 0));
    onDeviceSelected(deviceCombo->currentIndex());
}

void ScannerCapturePage::onDeviceSelected(int index)
{
    selectedDevice = SelectedDevice();
    if (index >= 0 && index < devices.size()) {
        const ScannerDevice& device = devices.at(index);
        selectedDevice = {device.backend, device.id, device.key, device.availability, device.capabilityState,
                          device.capabilities};
    }
    applyCapabilities();
    updateCancelButton(scanInProgress);
}

// The device's own lists when it reported them, else the usual choices.
void ScannerCapturePage::applyCapabilities()
{
    const ScannerCapabilities& caps = selectedDevice.capabilities;
    const QStringList modes = caps.colorModes.isEmpty()
                                  ? QStringList{QStringLiteral("Color"), QStringLiteral("Gray"), QStringLiteral("Lineart")}
                                  : caps.colorModes;
    QStringList sources = caps.sources;
    if (sources.isEmpty()) {
        sources = selectedDevice.backend == QLatin1String("sane")
                      ? QStringList{QStringLiteral("flatbed"), QStringLiteral("adf_front"), QStringLiteral("adf_duplex")}
                      : QStringList{QStringLiteral("adf_duplex"), QStringLiteral("adf_front"), QStringLiteral("flatbed")};
    }
    const QList<int> dpis = caps.dpiValues.isEmpty() ? QList<int>{150, 200, 300, 400, 600} : caps.dpiValues;
    const auto fill = [](QComboBox* combo, const QStringList& values, const std::function<QString(const QString&)>& label,
                         const QString& preferred) {
        const QString current = combo->currentData().toString();
        combo->clear();
        for (const QString& value : values) {
            combo->addItem(label(value), value);
        }
        int index = combo->findData(current.isEmpty() ? preferred : current, Qt::UserRole, Qt::MatchFixedString);
        combo->setCurrentIndex(index >= 0 ? index : 0);
    };
    // Until the user picks otherwise, the parameters of the last scan are offered.
    AppConfig& config = AppConfig::instance();
    fill(modeCombo, modes, modeLabel, config.captureValue(QStringLiteral("scannerCapture/scanMode"), QStringLiteral("Color")).toString());
    const QString storedSource = config.captureValue(QStringLiteral("scannerCapture/scanSource")).toString();
    const QString source = !storedSource.isEmpty() ? scanSourceKey(scanSourceFromKey(storedSource))
                           : config.captureValue(QStringLiteral("scannerCapture/duplex"), true).toBool()
                               ? QStringLiteral("adf_duplex")
                               : QStringLiteral("adf_front");
    fill(sourceCombo, sources, sourceLabel, sources.contains(source) ? source : QStringLiteral("adf_front"));
    QStringList dpiTexts;
    for (int dpi : dpis) {
        dpiTexts.append(QString::number(dpi));
    }
    fill(dpiCombo, dpiTexts, [](const QString& value) { return value; },
         QString::number(config.captureValue(QStringLiteral("scannerCapture/dpi"), 300).toInt()));
}
