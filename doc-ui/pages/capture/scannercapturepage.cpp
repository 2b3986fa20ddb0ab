/*
 * Lets the user find a scanner, run a scan and pass the resulting pages to an editor or into the
 * open document. ScannerService signals devices, progress and the end of acquisition, while the
 * session coordinator processes and saves the pages, so a run can outlast the scan itself.
 * toggleScan starts or cancels a run, onScanEnded closes the acquisition, and updateCancelButton
 * derives the controls from the run flags. Pages belong to a repository session that the result
 * queue shows; it is frozen on hand-over, reopened by a new scan and replaced on clearing. Free
 * functions load and store processing options and turn device capabilities into choices.
 */
#include "doc-ui/pages/capture/scannercapturepage.h"

#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-app/capture/capture_session_repository.h"
#include "doc-domain/config/app_config.h"
#include "doc-integration/scanner/scan_settings.h"
#include "doc-integration/scanner/scanner_service.h"
#include "doc-ui/dialogs/scannercustomsettingsdialog.h"
#include "doc-ui/widgets/captureoutputbar.h"
#include "doc-ui/widgets/captureresultqueue.h"
#include "doc-ui/widgets/captureworkspacepanel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

using namespace doc::integration;

// The order of the body matters. The settings are read before the widgets are built, and the
// session is created after them because adoptSession binds the result queue and refreshes the
// buttons. The service and the coordinator are children of the page, so Qt deletes them with it.
ScannerCapturePage::ScannerCapturePage(QWidget* parent, std::shared_ptr<doc::app::CaptureSessionRepository> repository)
    : QWidget(parent)
    , scannerService(new ScannerService(this))
    , sessionCoordinator(new CaptureSessionCoordinator(this))
    , sessionRepository(std::move(repository))
{
    setObjectName(QStringLiteral("ScannerCapturePage"));
    loadSettings();
    buildUi();
    ensureCaptureSession(false);
    // The list is stored before populateDevices runs, since the other methods judge by this member
    // whether there are devices at all.
    connect(scannerService, &ScannerService::devicesUpdated, this, [this](const QList<ScannerDevice>& list) {
        devices = list;
        populateDevices();
    });
    connect(scannerService, &ScannerService::deviceRefreshFinished, this, &ScannerCapturePage::onDeviceRefreshFinished);
    connect(scannerService, &ScannerService::scanPageReady, this, &ScannerCapturePage::onScanPageReady);
    connect(sessionCoordinator, &CaptureSessionCoordinator::jobFinished, this,
            &ScannerCapturePage::onCaptureJobFinished);
    connect(sessionCoordinator, &CaptureSessionCoordinator::sessionOutputDirectoryChanged, this,
            &ScannerCapturePage::captureSessionUpdated);
    // The bar learns the files before the page reacts to the save.
    connect(sessionCoordinator, &CaptureSessionCoordinator::saveSucceeded, outputBarWidget,
            &CaptureOutputBar::setSessionOutputFiles);
    connect(sessionCoordinator, &CaptureSessionCoordinator::saveSucceeded, this, &ScannerCapturePage::onSaveSucceeded);
    connect(sessionCoordinator, &CaptureSessionCoordinator::saveStarted, this, [this] {
        saveInProgress = true;
        outputBarWidget->setSaveStatus(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "正在保存扫描结果…"), false);
        updateSessionActions();
    });
    connect(sessionCoordinator, &CaptureSessionCoordinator::saveFailed, this, &ScannerCapturePage::onSaveFailed);
    connect(scannerService, &ScannerService::scanProgress, this, &ScannerCapturePage::onScanProgress);
    connect(scannerService, &ScannerService::scanStatusChanged, this, &ScannerCapturePage::onScanStatusChanged);
    // Both ways a scan can end go through onScanEnded, which tells them apart by its flag, so the
    // bookkeeping of a finished run exists once.
    connect(scannerService, &ScannerService::scanCompleted, this,
            [this](const QString& reason) { onScanEnded(reason, false); });
    connect(scannerService, &ScannerService::scanError, this, [this](const QString& error) { onScanEnded(error, true); });
    // Gives the insert members their neutral values, hides the banner and restores the scan
    // parameters. It comes last because it works on the widgets and the buttons that depend on the
    // session.
    leaveInsertMode();
}

ScannerCapturePage::~ScannerCapturePage() = default;

void ScannerCapturePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The flag is set on every show, so coming back to the page looks for devices again. The
    // update call asks for the paint that consumes the flag.
    refreshOnNextPaint = true;
    update();
}

// Discovery starts only once the page has been painted, so showing it is
// never held up by the probes.
void ScannerCapturePage::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!refreshOnNextPaint) {
        return;
    }
    refreshOnNextPaint = false;
    // The page can be hidden again during the 16 ms wait. The flag is then set again so that the
    // next paint retries. If a scan has started meanwhile, the discovery is dropped until the page
    // is next shown or refreshed.
    QTimer::singleShot(16, this, [this] {
        if (!isVisible()) {
            refreshOnNextPaint = true;
        } else if (!scanInProgress) {
            refreshDevices(false);
        }
    });
}

QString ScannerCapturePage::statusText() const
{
    return statusLabel->text();
}

int ScannerCapturePage::queueCount() const
{
    return resultQueue->count();
}

// Starts a discovery unless a scan or another discovery is running. The refreshInProgress flag set
// here is cleared by onDeviceRefreshFinished, which also enables the buttons again.
void ScannerCapturePage::refreshDevices(bool force)
{
    if (scanInProgress || refreshInProgress) {
        return;
    }
    refreshInProgress = true;
    if (force) {
        discoveryFinished = false;
    }
    // The placeholder is an ordinary combo box entry, so the signals are blocked to keep it from
    // being announced as a device choice.
    if (devices.isEmpty()) {
        // A list that already has entries stays usable while discovery runs.
        const QSignalBlocker block(deviceCombo);
        deviceCombo->clear();
        deviceCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "正在查找扫描仪…"));
        deviceCombo->setEnabled(false);
    }
    refreshButton->setEnabled(false);
    // Scanning is held back during discovery even when a device is already selected. The
    // updateCancelButton call at the end of the discovery decides afresh from the selected device
    // whether the button may be used.
    scanButton->setEnabled(false);
    showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "正在查找扫描仪…"), false);
    scannerService->enumerateDevices(force ? 1 : 0);
}

// Ends what refreshDevices began. The failure text appears when no device is known; with a filled
// list the error is not shown, because the known devices can still be chosen.
void ScannerCapturePage::onDeviceRefreshFinished(const QString& error)
{
    discoveryFinished = true;
    refreshInProgress = false;
    refreshButton->setEnabled(!scanInProgress);
    if (devices.isEmpty() && !error.isEmpty()) {
        showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "扫描仪检测失败：%1").arg(error), true);
    } else if (devices.isEmpty()) {
        // A discovery that found nothing may never have delivered a list.
        populateDevices();
    }
    // Passing the current state changes nothing about the run and merely recomputes the controls.
    // refreshInProgress must already be false here, or the refresh button would stay disabled.
    updateCancelButton(scanInProgress);
}

void ScannerCapturePage::onScanProgress(int percent)
{
    // Late progress must not overwrite the message that a cancel is under way, and a value of 0
    // would say no more than the plain scanning text already shown.
    if (scanInProgress && !scanCancelRequested && percent > 0) {
        showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "正在扫描…%1%").arg(percent), false);
    }
}

void ScannerCapturePage::onScanStatusChanged(const QString& status)
{
    if (scanInProgress && !scanCancelRequested && !status.isEmpty()) {
        showStatusBanner(status, false);
    }
}

// Records the end of acquisition, which is not yet the end of the run: pages may still be in
// processing. With pendingJobCount above 0 the button changes to its processing state and
// scanInProgress stays true, so no second scan can start meanwhile. finishScanRun is called in
// both cases.
void ScannerCapturePage::onScanEnded(const QString& text, bool failed)
{
    // A retake that brought no page keeps the page it was to replace.
    retakenPage.reset();
    // Counterpart of the call with true in toggleScan; it tells the coordinator that the device
    // delivers no more pages.
    sessionCoordinator->setAcquisitionActive(false);
    // Must be set before updateCancelButton is called below, which otherwise would still offer to
    // cancel a scan that has ended.
    scanRunFinished = true;
    if (failed) {
        scanRunFailed = true;
        // The failure that stopped the run explains it, not the stop itself.
        if (lastScanError.isEmpty()) {
            lastScanError = text;
        }
    } else {
        lastScanReason = text;
    }
    if (pendingJobCount > 0) {
        updateCancelButton(true);
    }
    finishScanRun();
}

// Normal messages are also emitted as statusMessage, while errors stay in the label.
// updateSessionActions reads the label's text back as the workspace hint, so the last text set
// here shows up there as well when nothing is running or being saved.
void ScannerCapturePage::showStatusBanner(const QString& text, bool error)
{
    static const QString style = QStringLiteral(
        "background: %1; border: 1px solid %2; border-radius: 6px;font-size: 12px; color: %3; padding: 8px;");
    statusLabel->setText(text);
    statusLabel->setStyleSheet(error ? style.arg(QStringLiteral("#FEF3F2"), QStringLiteral("#FDA29B"),
                                                 QStringLiteral("#B42318"))
                                     : style.arg(QStringLiteral("#F8FAFC"), QStringLiteral("#E2E8F0"),
                                                 QStringLiteral("#64748B")));
    if (!error) {
        emit statusMessage(text);
    }
}

// Reads the controls into one settings object. Each control has a fallback for the time when it
// holds nothing usable, and the result passes through normalizeScanSettings before anyone sees it.
ScannerScanSettings ScannerCapturePage::currentScanSettings() const
{
    ScannerScanSettings settings;
    const int dpi = dpiCombo->currentText().toInt();
    // QString::toInt gives 0 for text that is not a plain number, so an empty combo box leads to
    // 300 and not to a resolution of 0.
    settings.dpi = dpi > 0 ? dpi : 300;
    settings.colorMode = checkedScanSettingValue(scanModeGroup, QStringLiteral("Color"));
    // With no source checked the chosen one is asked for, and refused by a
    // device that lacks it.
    const QString stored = AppConfig::instance().captureValue(QStringLiteral("scannerCapture/scanSource")).toString();
    settings.source = checkedScanSettingValue(sourceGroup, stored.isEmpty() ? QStringLiteral("adf_duplex") : stored);
    // Derived from the source just chosen, so the two fields cannot contradict each other.
    settings.duplex = scanSourceFromKey(settings.source) == ScannerScanSource::AdfDuplex;
    // The slider is offered only where the device takes a brightness; a
    // value left from another device is not sent.
    settings.brightness = selectedDevice.capabilities.supportsBrightness ? brightnessSlider->value() : 0;
    settings.maxPages = 0;
    return normalizeScanSettings(settings);
}

// Checks what a scan needs before any state of the run is touched, in the order device chosen,
// device ready, output directory present. A false result has already told the user why, so callers
// show no message of their own.
bool ScannerCapturePage::startPreconditions()
{
    if (selectedDevice.id.isEmpty()) {
        showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "请先选择扫描仪设备。"), true);
        return false;
    }
    if (selectedDevice.availability != ScannerAvailabilityAvailable) {
        showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "扫描仪尚未就绪，请等待检测完成或选择其它可用设备。"), true);
        return false;
    }
    // Pages that could not be saved are not worth scanning.
    QString error;
    if (!sessionCoordinator->ensureOutputDirectory(&error)) {
        showStatusBanner(error, true);
        // The bar that holds the output settings repeats the error, because the cause lies there
        // and not with the scanner.
        outputBarWidget->setSaveStatus(error, true);
        return false;
    }
    return true;
}

// One button both starts and cancels. Cancelling only asks the service to stop: scanInProgress
// stays true until the end is reported through onScanEnded. Starting checks the preconditions,
// makes sure an open session exists, resets the run's records and then opens the device.
void ScannerCapturePage::toggleScan()
{
    qInfo().noquote() << "[ScannerCapturePage] user action=" + QString(scanInProgress ? "cancelScan" : "startScan")
                      << "backend=" + selectedDevice.backend << "device=" + selectedDevice.id;
    if (clearRequestPending) {
        return;
    }
    if (scanInProgress) {
        // A press does nothing once the device has finished and pages are still in processing, or
        // when a cancel has already been asked for.
        if (scanRunFinished || scanCancelRequested) {
            return;
        }
        scanCancelRequested = true;
        qInfo() << "[ScannerCapturePage] cancel reason=user";
        scannerService->cancelScan();
        updateCancelButton(true);
        showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "正在取消扫描…"), false);
        return;
    }
    if (!startPreconditions()) {
        // Forgets the place meant for this attempt, so that the next ordinary scan does not insert
        // its pages there.
        nextInsertPosition = -1;
        return;
    }
    AppConfig::instance().setCaptureValue(QStringLiteral("scannerCapture/deviceId"), selectedDevice.id);
    const ScannerScanSettings settings = currentScanSettings();
    // Parameters a device could not confirm are not offered next time.
    if (selectedDevice.capabilityState != ScannerCapabilityIncomplete) {
        storeScanParameters();
    }
    if (sessionId.isNull() && !ensureCaptureSession(false)) {
        return;
    }
    // The session may have been frozen when the editor took it over, and a frozen session takes no
    // pages. It has to be reopened before the device delivers any.
    if (!reopenCaptureSession()) {
        return;
    }
    saveSettings();
    runDpi = settings.dpi;
    // Everything that describes a run is renewed before the scan starts, so that pages and
    // messages arriving from now on are counted for this run. The settings are kept as a copy of
    // what is sent to the device.
    runStartedAt = QDateTime::currentDateTimeUtc();
    runId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    runSettings = settings;
    runCapturedPages.clear();
    auditRecorded = false;
    runPagesSubmitted = runBlankPagesRemoved = 0;
    // These flags must be reset before updateCancelButton(true) below. With scanRunFinished left
    // over from the previous run, the button would show the processing state and could not cancel.
    scanRunFinished = scanRunFailed = scanCancelRequested = false;
    lastScanError.clear();
    lastScanReason.clear();
    updateCancelButton(true);
    // The position counts from 0 and -1 means none was asked for. The text counts from 1, so
    // position 2 is announced as page 3.
    const QString scanning = nextInsertPosition < 0 ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "正在扫描…")
                                                    : QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "正在扫描并插入到第 %1 页位置…").arg(nextInsertPosition + 1);
    showStatusBanner(scanning, false);
    // updateCancelButton has just set a general header through updateSessionActions; this call
    // replaces it with the text that may name the insert position.
    workspacePanel->setScannerHeader(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "扫描结果工作台"), scanning);
    // Set before the device is opened. Should the service report an end during the next two calls,
    // onScanEnded sets it to false, and a later true would undo that.
    sessionCoordinator->setAcquisitionActive(true);
    scannerService->openDevice(selectedDevice.backend, selectedDevice.id);
    scannerService->startScan(settings);
}

// The page stays until its replacement has arrived: a retake whose scan
// cannot start, fails, is cancelled or finds no paper leaves the queue and
// the session as they were.
void ScannerCapturePage::retakePage(int row)
{
    if (scanInProgress || row < 0 || row >= resultQueue->count()) {
        return;
    }
    // Both members are set before toggleScan, which reads the position for its message. The item
    // is kept by value so that dropRetakenPage can still identify the page when the queue has
    // changed.
    retakenPage = resultQueue->itemAt(row);
    nextInsertPosition = row;
    toggleScan();
    // A scan that did not start leaves scanInProgress false. The retake is then forgotten, or the
    // next ordinary scan would replace this page.
    if (!scanInProgress) {
        retakenPage.reset();
        nextInsertPosition = -1;
    }
}

// Removes the page that a retake replaces. The caller must make sure that retakenPage holds an
// item, as it is read without a check. On failure the result is false and error carries what the
// repository or the queue reported.
bool ScannerCapturePage::dropRetakenPage(QString* error)
{
    const CaptureItem item = *retakenPage;
    // Forgotten before the removal is tried, so a failed removal is not repeated for the following
    // pages of the same run.
    retakenPage.reset();
    // The removal is one half of a replacement, so the queue must not announce it as a change of
    // its own.
    const QSignalBlocker quiet(resultQueue);
    const bool bound = sessionRepository && !sessionId.isNull() && !item.pageId.isNull();
    // A capture split into several pages shares its sequence: only the
    // row's own page goes.
    const bool removed = bound ? sessionRepository->removePage(sessionId, item.pageId, error)
                               : resultQueue->removeBySequence(item.sequence, error);
    if (removed && bound) {
        // The page was removed in the repository, not in the queue. Binding the session again
        // makes the queue show the repository's current pages.
        resultQueue->bindSession(sessionRepository, sessionId);
    }
    return removed;
}

void ScannerCapturePage::scanAtQueuePosition(int row)
{
    if (scanInProgress) {
        return;
    }
    // A row equal to the count means the end of the queue. With 5 pages, row 9 becomes 5 and row
    // -3 becomes 0.
    nextInsertPosition = std::clamp(row, 0, resultQueue->count());
    toggleScan();
}

// Sets scanInProgress and derives the controls from it and the run flags. The button has four
// states: idle, processing, cancelling and scanning. Callers therefore set scanRunFinished and
// scanCancelRequested first and call this afterwards.
void ScannerCapturePage::updateCancelButton(bool scanning)
{
    scanInProgress = scanning;
    if (!scanning) {
        scanButton->setText(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "开始扫描"));
        scanButton->setEnabled(selectedDevice.availability == ScannerAvailabilityAvailable
                               && !selectedDevice.id.isEmpty());
    } else if (scanRunFinished) {
        scanButton->setText(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "正在处理…"));
        scanButton->setEnabled(false);
    } else if (scanCancelRequested) {
        scanButton->setText(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "正在取消…"));
        scanButton->setEnabled(false);
    } else {
        scanButton->setText(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "取消扫描"));
        scanButton->setEnabled(true);
    }
    deviceCombo->setEnabled(!scanning && !devices.isEmpty());
    refreshButton->setEnabled(!scanning && !refreshInProgress);
    resetButton->setEnabled(!scanning);
    // The scan options need more than the scan button does. A device that is available but whose
    // capabilities were read incompletely or not at all can still be started, while its options
    // stay locked.
    const bool usable = !scanning && selectedDevice.availability == ScannerAvailabilityAvailable
                        && !(selectedDevice.capabilityState == ScannerCapabilityIncomplete && !selectedDevice.id.isEmpty())
                        && selectedDevice.capabilityState != ScannerCapabilityFailed;
    setScanSettingOptionsEnabled(scanModeGroup, usable);
    setScanSettingOptionsEnabled(sourceGroup, usable && !sourceGroup->buttons().isEmpty());
    dpiCombo->setEnabled(usable);
    brightnessSlider->setEnabled(usable && selectedDevice.capabilities.supportsBrightness);
    updateSessionActions();
}

// Recomputes everything that depends on the queue, the session and running work. It changes none
// of the state it reads, so it can be called after any change to those members, and the callers do
// so last.
void ScannerCapturePage::updateSessionActions()
{
    if (workspacePanel) {
        const QString hint = scanInProgress && scanRunFinished ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "正在处理扫描结果…")
                             : scanInProgress                  ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "正在扫描…")
                             : saveInProgress                  ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "正在保存扫描结果…")
                                                               : statusLabel->text();
        workspacePanel->setScannerHeader(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "扫描结果工作台"), hint);
    }
    bool hasFinished = false;
    bool anyPending = false;
    for (const CaptureItem& item : resultQueue->items()) {
        anyPending = anyPending || item.pending;
        // An excluded page does not count as finished. A queue that holds nothing but pending and
        // excluded pages therefore offers neither editing nor inserting.
        hasFinished = hasFinished || (!item.pending && !item.excluded);
    }
    const bool hasPages = resultQueue->count() > 0;
    const bool idle = !scanInProgress && pendingJobCount <= 0;
    resultQueue->setClearEnabled(idle && !saveInProgress && !newFileAfterSavePending && !clearRequestPending);
    // The output settings are locked from the first page on, so that all pages of one document are
    // saved in the same way.
    outputBarWidget->setSettingsLocked(hasPages);
    const bool hasOutputFiles = !sessionCoordinator->outputFiles().isEmpty();
    finishNewButton->setVisible(hasPages && !insertModeActive);
    // The button also works while a save is running. The request then waits for that save, which
    // newFileAfterSavePending marks and which the text and tooltip below explain.
    finishNewButton->setEnabled(hasPages && !insertModeActive && !scanInProgress && !newFileAfterSavePending
                                && (hasOutputFiles || saveInProgress));
    finishNewButton->setText(newFileAfterSavePending ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "保存后确认…")
                                                     : QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "完成并新建"));
    finishNewButton->setToolTip(newFileAfterSavePending ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "正在等待最新页面保存完成")
                                : saveInProgress ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "点击后将在当前页面保存完成时显示保存结果")
                                : hasOutputFiles ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "查看当前文件保存结果，并选择是否开始下一份")
                                                 : QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "当前采集保存成功后可开始下一份"));
    editButton->setVisible(hasPages && !insertModeActive);
    editButton->setEnabled(idle && hasFinished && sessionRepository && !sessionId.isNull());
    insertButton->setVisible(insertModeActive);
    // Inserting asks for more than editing: no page may be pending, because the session is handed
    // over as it stands, and it must not have been handed over before.
    insertButton->setEnabled(insertModeActive && !sessionHandedOver && idle && hasFinished && !anyPending);
}

// Starts a separate session for pages meant for the open document, so they do not mix with those
// already captured. insertIndex is kept unchanged for insertCurrentSession; the banner alone
// raises it to at least 1.
void ScannerCapturePage::enterInsertMode(int insertIndex)
{
    if (sessionRepository) {
        // The pages still in processing belong to the session being left.
        sessionCoordinator->cancelAll();
        ensureCaptureSession(true);
        pendingJobCount = 0;
    }
    insertModeActive = true;
    insertPageIndex = insertIndex;
    nextInsertPosition = -1;
    insertBanner->setText(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "插入模式：采集页将插入当前文档第 %1 页后，同时按输出设置保存。")
                              .arg(std::max(insertIndex, 1)));
    insertBanner->show();
    showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "插入模式已开启，扫描后可插入当前文档。"), false);
    updateSessionActions();
}

// Ends insert mode without touching the session or its pages. The value -1 stands for no position
// in both members.
void ScannerCapturePage::leaveInsertMode()
{
    insertModeActive = false;
    insertPageIndex = -1;
    nextInsertPosition = -1;
    insertBanner->hide();
    restoreScanParameters();
    updateSessionActions();
}

// Creates a new session and makes it the current one; with freezeCurrent the old one is closed to
// further pages first. Without a repository the page works without sessions, which counts as
// success and leaves sessionId null. If freezing fails, the old session stays current.
bool ScannerCapturePage::ensureCaptureSession(bool freezeCurrent)
{
    if (!sessionRepository) {
        return true;
    }
    QString error;
    if (freezeCurrent && !sessionId.isNull()) {
        if (!sessionRepository->freezeSession(sessionId, &error)) {
            return false;
        }
        // Must come before adoptSession changes sessionId, because the signal is meant to carry
        // the new revision of the session just frozen.
        emitSessionUpdated();
    }
    const doc::app::CaptureSessionToken token = sessionRepository->createSession(0, &error);
    if (token.sessionId.isNull()) {
        if (!error.isEmpty()) {
            showStatusBanner(error, true);
        }
        return false;
    }
    adoptSession(token);
    return true;
}

// Switches coordinator, queue and page to one session in a single place, so that they cannot refer
// to different ones. Flags that belonged to the old session, such as a pending clear request, are
// dropped, and the page sequence starts at 0 again.
void ScannerCapturePage::adoptSession(const doc::app::CaptureSessionToken& token)
{
    sessionId = token.sessionId;
    sessionCoordinator->setCaptureSession(sessionRepository, sessionId);
    lastScanReason.clear();
    sessionHandedOver = false;
    clearRequestPending = false;
    pageSequence = 0;
    {
        // A new session is not a change to save: its files are not the old one's.
        const QSignalBlocker quiet(resultQueue);
        resultQueue->bindSession(sessionRepository, sessionId);
    }
    updateSessionActions();
}

// Pairs the session id with the revision the repository holds now, so a receiver can tell which
// state is meant. Without a repository or a session the revision is 0.
doc::app::CaptureSessionToken ScannerCapturePage::currentSession() const
{
    if (!sessionRepository || sessionId.isNull()) {
        return {sessionId, 0};
    }
    const doc::app::CaptureSessionRepository::Session snapshot = sessionRepository->sessionSnapshot(sessionId);
    return {snapshot.sessionId.isNull() ? sessionId : snapshot.sessionId, snapshot.revision};
}

void ScannerCapturePage::emitSessionUpdated()
{
    if (!sessionRepository || sessionId.isNull()) {
        return;
    }
    const doc::app::CaptureSessionToken token = currentSession();
    if (!token.sessionId.isNull()) {
        emit captureSessionUpdated(token);
    }
}

// A notice about another id is ignored, since the page may have moved on to a new session. If the
// run is still busy, finishSessionState returns without freezing, and the flag set here lets a
// later call complete it.
void ScannerCapturePage::handleSessionHandedOver(const QUuid& handedOver)
{
    if (!handedOver.isNull() && handedOver == sessionId) {
        sessionHandedOver = true;
        finishSessionState();
        updateSessionActions();
    }
}

// The editor owns a handed-over session: once nothing of the run is left
// to arrive it takes no further pages until the user scans into it again.
void ScannerCapturePage::finishSessionState()
{
    if (!sessionHandedOver || !scanRunFinished || scanInProgress || pendingJobCount > 0) {
        return;
    }
    if (sessionRepository && !sessionId.isNull()) {
        // The state before the freeze shows whether this call changes anything. A session that was
        // already frozen triggers no further update signal when the method runs again.
        const doc::app::CaptureSessionRepository::Session before = sessionRepository->sessionSnapshot(sessionId);
        QString error;
        if (!sessionRepository->freezeSession(sessionId, &error)) {
            if (!error.isEmpty()) {
                showStatusBanner(error, true);
            }
            return;
        }
        if (!before.sessionId.isNull() && !before.frozen) {
            emitSessionUpdated();
        }
    }
    updateCancelButton(false);
}

// Makes a frozen session accept pages again before a scan. sessionHandedOver stays set, so
// finishSessionState can freeze the session once more after the run.
bool ScannerCapturePage::reopenCaptureSession()
{
    if (!sessionRepository) {
        return true;
    }
    QString error;
    if (!sessionRepository->unfreezeSession(sessionId, &error)) {
        showStatusBanner(error, true);
        return false;
    }
    emitSessionUpdated();
    return true;
}

// Takes back the pending request when the session it named is still the current one. After a
// successful clear the page already has a new session, and adoptSession has reset the flag, so the
// old id no longer matches here.
void ScannerCapturePage::handleSessionCleared(const QUuid& cleared)
{
    if (!cleared.isNull() && cleared == sessionId) {
        clearRequestPending = false;
        updateSessionActions();
    }
}

// Only asks for the clear: the work is done by clearCaptureSession once the receiver of the signal
// calls it with the token. Until then clearRequestPending blocks both a new scan and a second
// request.
void ScannerCapturePage::requestClearSession()
{
    if (resultQueue->count() == 0 || clearRequestPending) {
        return;
    }
    if (scanInProgress || pendingJobCount > 0 || saveInProgress || newFileAfterSavePending) {
        showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "仍有扫描、处理或保存任务，请完成后再清空。"), false);
        return;
    }
    const doc::app::CaptureSessionToken token = currentSession();
    if (!sessionRepository || sessionId.isNull() || sessionRepository->sessionSnapshot(sessionId).sessionId.isNull()) {
        showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "当前采集会话不可用，无法安全清空。"), true);
        return;
    }
    // Set before the signal is emitted. A receiver connected directly may answer during the emit
    // and reset the flag, and setting it afterwards would leave the page blocked.
    clearRequestPending = true;
    updateSessionActions();
    emit clearCaptureSessionRequested(token);
}

// The new session is made before anything of the old one goes, so a clear
// that cannot finish leaves the user's pages where they were.
bool ScannerCapturePage::clearCaptureSession(const doc::app::CaptureSessionToken& token, QString* error)
{
    // Callers may pass a null error pointer, so the message is stored only when there is a place
    // for it, and every refusal returns false.
    const auto refuse = [error](const QString& message) {
        if (error != nullptr) {
            *error = message;
        }
        return false;
    };
    if (error != nullptr) {
        error->clear();
    }
    // The user may have confirmed for a session that has since been replaced. The ids must match,
    // or the wrong pages would be cleared.
    if (!sessionRepository || token.sessionId.isNull() || token.sessionId != sessionId) {
        return refuse(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "待清空的采集会话已经变化"));
    }
    if (sessionRepository->sessionSnapshot(token.sessionId).sessionId.isNull()) {
        return refuse(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "待清空的采集会话已经失效"));
    }
    // A save that started after the user confirmed does not block the clear.
    if (scanInProgress || pendingJobCount > 0 || newFileAfterSavePending) {
        return refuse(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "仍有扫描、处理或保存任务，暂时不能清空"));
    }
    QString createError;
    const doc::app::CaptureSessionToken fresh = sessionRepository->createSession(0, &createError);
    if (fresh.sessionId.isNull()) {
        return refuse(!createError.isEmpty() ? createError
                                             : QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "无法创建新的采集文档"));
    }
    // From here on the clear can no longer be refused. Files, flags and run records of the old
    // session are reset before adoptSession, whose button refresh reads several of them.
    sessionCoordinator->discardOutputFiles();
    saveInProgress = newFileAfterSavePending = false;
    scanRunFinished = scanRunFailed = scanCancelRequested = false;
    lastScanError.clear();
    lastScanReason.clear();
    deferredSaveNotice.clear();
    runId.clear();
    runPagesSubmitted = runBlankPagesRemoved = 0;
    runStartedAt = QDateTime();
    runCapturedPages.clear();
    auditRecorded = false;
    nextInsertPosition = -1;
    adoptSession(fresh);
    workspacePanel->showScannerMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "已清空当前采集\n\n继续扫描会生成新的文档。"));
    outputBarWidget->setSessionOutputFiles({});
    outputBarWidget->setSaveStatus(QString(), false);
    QString removeError;
    // The old session goes last, when nothing on the page uses it any more. A failure here is
    // shown and logged, but the result stays true because the page already works on the new
    // session.
    if (sessionRepository->removeSession(token.sessionId, &removeError)) {
        showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "已清空当前采集，可以开始新文档。"), false);
    } else {
        qWarning().noquote() << QStringLiteral("[ScannerCapturePage] cleared session cache cleanup failed: %1").arg(removeError);
        showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "当前采集已清空，但旧缓存清理失败：%1").arg(removeError), true);
    }
    updateSessionActions();
    return true;
}

void ScannerCapturePage::openSessionInEditor()
{
    if (!sessionRepository || sessionId.isNull() || scanInProgress) {
        return;
    }
    // In insert mode or with an empty queue there is no captured document to open, so the plain
    // edit request is sent instead.
    if (insertModeActive || resultQueue->count() == 0) {
        emit editRequested();
        return;
    }
    const int current = resultQueue->currentRow();
    // A queue without a current row gives -1. The id is then null, which names no page to start
    // with.
    const QUuid initial = current >= 0 ? resultQueue->itemAt(current).pageId : QUuid();
    emit openCapturedSessionRequested(currentSession(), initial);
}

void ScannerCapturePage::openPageInEditor(int row)
{
    if (insertModeActive || row < 0 || row >= resultQueue->count()) {
        return;
    }
    const CaptureItem item = resultQueue->itemAt(row);
    // Refuses a page that has been processed and excluded. A page still pending passes, even if it
    // is marked as excluded.
    if (!item.pending && item.excluded) {
        showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "当前页未参与保存，暂时不能打开编辑。"), false);
        return;
    }
    if (!sessionRepository || sessionId.isNull()) {
        showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "采集会话暂不可用。"), false);
        return;
    }
    QString error;
    const doc::app::CaptureSessionRepository::Session snapshot = sessionRepository->sessionSnapshot(sessionId, &error);
    if (snapshot.sessionId.isNull()) {
        showStatusBanner(error, true);
        return;
    }
    // The token is built from the snapshot just checked, so the id and revision sent are those of
    // the session that was found.
    emit openCapturedSessionRequested({snapshot.sessionId, snapshot.revision}, item.pageId);
}

void ScannerCapturePage::insertCurrentSession()
{
    if (!insertModeActive || sessionHandedOver || !sessionRepository || sessionId.isNull()) {
        return;
    }
    // The index is the one given to enterInsertMode. Whether the pages are finished is not checked
    // here; updateSessionActions enables the button under that condition.
    emit insertCapturedSessionRequested(currentSession(), insertPageIndex);
}

namespace {

// Gives the full configuration key, for example scannerCapture/custom/cropTop for cropTop.
// Changing a name makes the stored value unreachable, and the default is used in its place.
QString customKey(const char* name)
{
    return QStringLiteral("scannerCapture/custom/") + QLatin1String(name);
}

// The stored processing options that load and save share: key, field and default.
template <typename Visit>
void visitSavedCustomFields(ScannerCustomSettings& s, Visit&& visit)
{
    visit("rotationEnabled", s.rotationEnabled, true);
    visit("autoRotate", s.autoRotate, true);
    visit("rotationDegrees", s.rotationDegrees, 0);
    visit("flipHorizontal", s.flipHorizontal, false);
    visit("flipVertical", s.flipVertical, false);
    visit("holeFill", s.holeFill, false);
    visit("holeMinDiameter", s.holeMinDiameter, 8);
    visit("holeMaxDiameter", s.holeMaxDiameter, 60);
    visit("fillLeftHoles", s.fillLeftHoles, true);
    visit("fillRightHoles", s.fillRightHoles, true);
    visit("fillTopHoles", s.fillTopHoles, false);
    visit("fillBottomHoles", s.fillBottomHoles, false);
    visit("deleteBlank", s.deleteBlank, true);
    visit("unifySize", s.unifySize, false);
    visit("targetPaper", s.targetPaper, 1);
    visit("targetDpi", s.targetDpi, 0);
    visit("paperOrientation", s.paperOrientation, 0);
    visit("canvasFit", s.canvasFit, 0);
    visit("horizontalAlignment", s.horizontalAlignment, 1);
    visit("verticalAlignment", s.verticalAlignment, 1);
    visit("redHead", s.redHead, false);
    visit("greenHead", s.greenHead, false);
    visit("professionalCrop", s.professionalCrop, false);
    visit("cropAsWhitespace", s.cropAsWhitespace, false);
    visit("cropTop", s.cropTop, 0);
    visit("cropBottom", s.cropBottom, 0);
    visit("cropLeft", s.cropLeft, 0);
    visit("cropRight", s.cropRight, 0);
}

} // namespace

// Brings an older configuration up to version 4 and then reads it. A missing version counts as 0
// and passes through both steps. The steps write to the configuration itself, so they must run
// before the values are read.
ScannerCustomSettings loadScannerCustomSettings(AppConfig& config)
{
    const int version = config.captureValue(QStringLiteral("scannerCapture/processingVersion"), 0).toInt();
    if (version <= 1) {
        config.setCaptureValue(customKey("targetDpi"), 0);
    }
    if (version <= 3) {
        const bool autoRotate = config.captureValue(customKey("autoRotate"), true).toBool();
        const int degrees = config.captureValue(customKey("rotationDegrees"), 0).toInt();
        const bool flipH = config.captureValue(customKey("flipHorizontal"), false).toBool();
        const bool flipV = config.captureValue(customKey("flipVertical"), false).toBool();
        // Older versions had no rotation switch: plain automatic turning means it was on.
        if (autoRotate && degrees == 0 && !flipH && !flipV) {
            config.setCaptureValue(customKey("rotationEnabled"), true);
        }
        // Recording the version makes the steps run once. Without it each load would set the
        // stored options again and override what the user chose later.
        config.setCaptureValue(QStringLiteral("scannerCapture/processingVersion"), 4);
    }

    ScannerCustomSettings s;
    // The colour mode is stored as a text key and not as a number, so the stored setting does not
    // depend on the order of the enumeration.
    s.colorMode = static_cast<int>(captureColorModeFromKey(
        config.captureValue(QStringLiteral("scannerCapture/colorMode"), captureColorModeKey(CaptureColorMode::AutoOptimize))
            .toString()));
    s.deskewEnabled = config.captureValue(customKey("deskewEnabled"), true).toBool();
    s.removeBorder = config.captureValue(customKey("removeBorder"), true).toBool();
    const int border = config.captureValue(customKey("removeBorderStrength"), 5).toInt();
    // A value out of range is replaced by the default and not moved to the nearest limit: 12
    // becomes 5, not 10.
    s.removeBorderStrength = border >= 0 && border <= 10 ? border : 5;
    visitSavedCustomFields(s, [&config](const char* name, auto& field, auto fallback) {
        // The type to convert to is taken from the field itself, so one function serves switches
        // and numbers alike. The fallback applies when the key is missing.
        field = config.captureValue(customKey(name), fallback).template value<std::decay_t<decltype(field)>>();
    });
    s.canvasColor = config.captureValue(customKey("canvasColor"), QColor(Qt::white)).value<QColor>();

    const QVariant adjustment = config.captureValue(customKey("blankStrengthAdjustment"));
    const QVariant strength = config.captureValue(customKey("blankStrength"));
    // Three ways of storing the same option are tried, the most direct first. An adjustment is
    // limited to -50 to 50. A strength from 0 to 100 is shifted by 50, so 70 gives 20 and 150 is
    // first limited to 100 and gives 50. A sensitivity of 0 gives -25, 2 gives 30 and anything
    // else 0.
    if (adjustment.isValid()) {
        s.blankStrengthAdjustment = std::clamp(adjustment.toInt(), -50, 50);
    } else if (strength.isValid()) {
        s.blankStrengthAdjustment = std::clamp(strength.toInt(), 0, 100) - 50;
    } else {
        const int sensitivity = config.captureValue(customKey("blankSensitivity"), 1).toInt();
        s.blankStrengthAdjustment = sensitivity == 0 ? -25 : sensitivity == 2 ? 30 : 0;
    }
    return s;
}

void saveScannerCustomSettings(AppConfig& config, const ScannerCustomSettings& settings)
{
    // The shared visitor needs fields it could change, so saving works on a copy of the constant
    // settings.
    ScannerCustomSettings s = settings;
    // Written with the values so that the next load does not run its upgrade steps over what has
    // just been saved.
    config.setCaptureValue(QStringLiteral("scannerCapture/processingVersion"), 4);
    config.setCaptureValue(QStringLiteral("scannerCapture/colorMode"),
                           captureColorModeKey(static_cast<CaptureColorMode>(s.colorMode)));
    visitSavedCustomFields(s, [&config](const char* name, auto& field, auto) {
        config.setCaptureValue(customKey(name), QVariant::fromValue(field));
    });
    config.setCaptureValue(customKey("blankStrengthAdjustment"), std::clamp(s.blankStrengthAdjustment, -50, 50));
    config.setCaptureValue(customKey("canvasColor"), s.canvasColor);
}

void ScannerCapturePage::loadSettings()
{
    processingSettings = loadScannerCustomSettings(AppConfig::instance());
    // The mode in effect starts as the chosen one but is kept apart from it, so a device that
    // cannot honour the choice need not change the stored setting.
    effectiveColorMode = processingSettings.colorMode;
}

void ScannerCapturePage::saveSettings()
{
    saveScannerCustomSettings(AppConfig::instance(), processingSettings);
}

// Turns the device state into a message and a flag that marks it as an error. Availability is
// judged first, since capabilities mean nothing for a device that cannot be used. presetHonoured
// matters only when the device is available and its capability state has no message of its own.
ScannerReadiness scannerReadiness(int availability, int capabilityState, bool presetHonoured)
{
    switch (availability) {
    case ScannerAvailabilityProbing:
        return {QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "正在检测所选扫描仪的能力…"), false};
    case ScannerAvailabilityAvailable:
        break;
    case ScannerAvailabilityOffline:
        return {QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "所选扫描仪处于离线状态，请检查电源和连接。"), true};
    case ScannerAvailabilityBusy:
        return {QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "所选扫描仪正被其它程序占用，请稍后重试。"), true};
    default:
        return {QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "所选扫描仪当前不可用，请刷新或检查驱动。"), true};
    }
    switch (capabilityState) {
    case ScannerCapabilityNotRead:
        return {QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "扫描仪已就绪"), false};
    case ScannerCapabilityReading:
        return {QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "正在读取当前扫描仪的可选参数；仍可直接开始扫描。"), false};
    case ScannerCapabilityFailed:
        return {QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "无法读取当前扫描仪的能力，请刷新设备后重试。"), true};
    default:
        return {presetHonoured ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "扫描仪已就绪")
                               : QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage", "扫描仪已就绪；当前设备不支持所选彩色预设，已临时使用自动优化。"),
                false};
    }
}

// Replaces a preset that needs colour when the device cannot deliver it. With only Gray reported
// such a preset becomes AutoOptimize, while a preset that works without colour is returned as it
// is.
int effectiveScannerColorPreset(int chosen, bool chosenRequiresColor, const QStringList& deviceColorModes)
{
    // A device that reported no modes is taken to scan in colour.
    const bool color = deviceColorModes.isEmpty()
                       || deviceColorModes.contains(QStringLiteral("Color"), Qt::CaseInsensitive);
    return color || !chosenRequiresColor ? chosen : static_cast<int>(CaptureColorMode::AutoOptimize);
}

// Stores the settings as they would be sent, after fallbacks and normalisation, and not the raw
// state of the controls.
void ScannerCapturePage::storeScanParameters()
{
    const ScannerScanSettings settings = currentScanSettings();
    AppConfig& config = AppConfig::instance();
    config.setCaptureValue(QStringLiteral("scannerCapture/scanMode"), settings.colorMode);
    config.setCaptureValue(QStringLiteral("scannerCapture/dpi"), settings.dpi);
    config.setCaptureValue(QStringLiteral("scannerCapture/scanSource"), settings.source);
    config.setCaptureValue(QStringLiteral("scannerCapture/brightness"), settings.brightness);
}

void ScannerCapturePage::selectColorPreset(int preset)
{
    // The button with id 0 is the fallback for a preset that no button carries, so the group must
    // contain one.
    QAbstractButton* chosen = colorPresetGroup->button(0);
    for (QAbstractButton* button : colorPresetGroup->buttons()) {
        if (button->property("scannerColorPreset").toInt() == preset) {
            chosen = button;
        }
    }
    chosen->setChecked(true);
}

void ScannerCapturePage::syncProcessingToggles()
{
    const ScannerCustomSettings& s = processingSettings;
    // The order must match that of processingToggles, as both are read with the same index. The
    // table has six entries, so a new toggle needs an entry here too. The red and green options
    // share one toggle, which is on if either is set.
    const bool states[] = {s.rotationEnabled, s.holeFill, s.deleteBlank, s.unifySize, s.redHead || s.greenHead,
                           s.professionalCrop};
    for (int kind = 0; kind < processingToggles.size(); ++kind) {
        // Without the block, setting the state from the program would look like a click by the
        // user.
        const QSignalBlocker block(processingToggles[kind]);
        processingToggles[kind]->setChecked(states[kind]);
    }
}

void ScannerCapturePage::openCustomSettingsDialog(int item)
{
    auto* dialog = new ScannerCustomSettingsDialog(item, processingSettings, this);
    // QDialog::exec returns 1 when the dialog was accepted. Any other result leaves the settings
    // and the stored values as they were.
    if (dialog->exec() == 1) {
        processingSettings = dialog->settings();
        syncProcessingToggles();
        saveSettings();
    }
    // The page is the dialog's parent and would otherwise keep each opened dialog until the page
    // itself is destroyed.
    delete dialog;
}

// Works out what the page can offer for a device, without touching any widget. Each list falls
// back to common values when the device reports nothing usable, so modes and resolutions are never
// empty.
ScannerScanChoices scannerScanChoices(int availability, int capabilityState, const ScannerCapabilities& capabilities)
{
    const char* const context = "Quillo::doc-ui/pages/capture/scannercapturepage_ui";
    ScannerScanChoices choices;
    const bool ready = availability == ScannerAvailabilityAvailable;
    const bool incomplete = capabilityState == ScannerCapabilityIncomplete;
    choices.incompleteNote = ready && incomplete;
    choices.usable = ready && !incomplete && capabilityState != ScannerCapabilityFailed;

    const QStringList reported = capabilities.colorModes.isEmpty()
                                     ? QStringList{QStringLiteral("Color"), QStringLiteral("Gray"), QStringLiteral("Lineart")}
                                     : capabilities.colorModes;
    const struct {
        const char* mode;
        const char* label;
    } modes[] = {{"Color", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "彩色")},
                 {"Gray", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "灰度")},
                 {"Lineart", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "黑白")}};
    // The outer loop fixes the order shown, whatever order the device reports, and modes outside
    // the table are left out. The first matching entry is taken, so a device that reports gray
    // twice in different spellings gets one choice.
    for (const auto& [mode, label] : modes) {
        // The value is the device's own spelling, which the scan sends back.
        for (const QString& entry : reported) {
            if (entry.compare(QLatin1String(mode), Qt::CaseInsensitive) == 0) {
                choices.modes.append({QCoreApplication::translate(context, label), entry});
                break;
            }
        }
    }
    // Reached when the device reports modes but none from the table; colour is then offered so
    // that there is something to choose.
    if (choices.modes.isEmpty()) {
        choices.modes.append({QCoreApplication::translate(context, modes[0].label), QStringLiteral("Color")});
    }

    // Until the device's sources are known every source is offered; the
    // scan itself refuses one the device lacks.
    const QList<ScannerScanSource> sources =
        choices.incompleteNote || capabilityState == ScannerCapabilityNotRead
            ? QList<ScannerScanSource>{ScannerScanSource::Auto, ScannerScanSource::Flatbed, ScannerScanSource::AdfFront,
                                       ScannerScanSource::AdfBack, ScannerScanSource::AdfDuplex}
            : supportedScanSources(capabilities);
    // Indexed by the numeric value of ScannerScanSource, so the labels must keep the order of that
    // enumeration. They are only marked for translation here and translated when a choice is
    // added.
    const char* const sourceLabels[] = {QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "自动选择"),
                                        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "平板"),
                                        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "进纸器正面"),
                                        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "进纸器背面"),
                                        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/scannercapturepage_ui", "进纸器双面")};
    for (ScannerScanSource source : sources) {
        // Limits the index to the five labels. The key stored beside the label still comes from
        // the source itself.
        const int kind = std::clamp(static_cast<int>(source), 0, 4);
        choices.sources.append({QCoreApplication::translate(context, sourceLabels[kind]), scanSourceKey(source)});
    }

    // The device's own resolutions: one it does not have would be rounded
    // by the device, and the page would not be what was chosen.
    for (int dpi : capabilities.dpiValues) {
        // Drops values below 1 and repeats. A device reporting 600, 0, 300 and 300 ends up with
        // 300 and 600 after the sort.
        if (dpi >= 1 && !choices.resolutions.contains(dpi)) {
            choices.resolutions.append(dpi);
        }
    }
    std::sort(choices.resolutions.begin(), choices.resolutions.end());
    if (choices.resolutions.isEmpty()) {
        choices.resolutions = {200, 300, 600};
    }
    return choices;
}
