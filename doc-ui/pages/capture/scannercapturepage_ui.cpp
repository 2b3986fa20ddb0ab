#include "doc-ui/pages/capture/scannercapturepage.h"

#include "doc-integration/scanner/scanner_service.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QComboBox>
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
    editButton->setToolTip(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "直接移交采集会话到编辑器，最终 PDF/OFD 请在编辑页导出"));
    actions->addWidget(retakeButton);
    actions->addWidget(clearButton);
    actions->addStretch();
    actions->addWidget(insertButton);
    actions->addWidget(editButton);
    results->addLayout(actions);
    root->addWidget(resultPanel, 1);

    connect(refreshButton, &QPushButton::clicked, this, [this] { refreshDevices(true); });
    connect(deviceCombo, &QComboBox::currentIndexChanged, this, &ScannerCapturePage::onDeviceSelected);
    connect(deviceCombo, &QComboBox::activated, this,
            [this](int index) { chosenDeviceKey = deviceCombo->itemData(index).toString(); });
    connect(scanButton, &QPushButton::clicked, this, &ScannerCapturePage::toggleScan);
    connect(back, &QPushButton::clicked, this, &ScannerCapturePage::backRequested);
    connect(camera, &QPushButton::clicked, this, &ScannerCapturePage::cameraCaptureRequested);
    connect(retakeButton, &QPushButton::clicked, this, [this] { retakePage(resultQueue->currentRow()); });
    connect(clearButton, &QPushButton::clicked, this, &ScannerCapturePage::requestClearSession);
    connect(editButton, &QPushButton::clicked, this, &ScannerCapturePage::openSessionInEditor);
    connect(insertButton, &QPushButton::clicked, this, &ScannerCapturePage::insertCurrentSession);
    connect(resultQueue, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { openSessionInEditor(); });
    connect(resultQueue, &QListWidget::currentRowChanged, this, [this](int) { updateSessionActions(); });
    applyCapabilities();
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
        int index = combo->findData(current.isEmpty() ? preferred : current);
        combo->setCurrentIndex(index >= 0 ? index : 0);
    };
    fill(modeCombo, modes, modeLabel, QStringLiteral("Color"));
    fill(sourceCombo, sources, sourceLabel, sources.value(0));
    QStringList dpiTexts;
    for (int dpi : dpis) {
        dpiTexts.append(QString::number(dpi));
    }
    fill(dpiCombo, dpiTexts, [](const QString& value) { return value; }, QStringLiteral("300"));
}
