#pragma once

#include <optional>

#include "doc-app/capture/capture_job_result.h"
#include "doc-app/capture/capture_session_records.h"
#include "doc-audit/audit_event.h"
#include "doc-audit/audit_recorder.h"
#include "doc-integration/scanner/scanner_page_file.h"
#include "doc-integration/scanner/scanner_types.h"
#include "doc-ui/pages/capture/scansettingoptions.h"

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QVBoxLayout;
class CaptureOutputBar;
class CaptureWorkspacePanel;
class CaptureResultQueue;
class CaptureSessionCoordinator;
class ScannerService;

namespace doc::app {
class CaptureSessionRepository;
}

// A page of the current run, for the audit record; keyed by the capture
// sequence and the page's index within that capture, so a capture that
// became several pages never overwrites the next capture's entry.
using ScannerRunPages = QMap<QPair<int, int>, doc::app::CaptureItem>;

// What the end of a run tells the user: `saved` counts the pages that were
// stored, never pages that failed.
struct ScannerRunSummary {
    QString text;
    // Shown while the run's pages are being saved, when there is anything to save.
    QString saving;
    bool error = false;
    bool save = false;
};
ScannerRunSummary scannerRunSummary(int received, int removed, int saved, bool failed, const QString& lastError,
                                    const QString& lastReason);

// The banner for the selected device's state; `presetHonoured` tells
// whether the chosen colour preset is the one applied.
struct ScannerReadiness {
    QString text;
    bool error = false;
};
ScannerReadiness scannerReadiness(int availability, int capabilityState, bool presetHonoured);

// The colour preset applied to scanned pages: the chosen one, unless it
// needs a colour scan the device cannot make, then automatic optimisation.
int effectiveScannerColorPreset(int chosen, bool chosenRequiresColor, const QStringList& deviceColorModes);

// The scan modes, sources and resolutions offered for a device, and
// whether they can be changed.
struct ScannerScanChoices {
    QList<ScanSettingOption> modes;
    QList<ScanSettingOption> sources;
    QList<int> resolutions;
    bool usable = false;
    // The device is ready but its parameters could not all be read.
    bool incompleteNote = false;
};
ScannerScanChoices scannerScanChoices(int availability, int capabilityState,
                                      const doc::integration::ScannerCapabilities& capabilities);

class AppConfig;

// The processing options as stored for this program run; loading upgrades
// options written by older versions first.
doc::integration::ScannerCustomSettings loadScannerCustomSettings(AppConfig& config);
void saveScannerCustomSettings(AppConfig& config, const doc::integration::ScannerCustomSettings& settings);

// The audit record of one run and its pages, in capture order.
struct ScannerRunAudit {
    doc::audit::AuditEvent event;
    QList<doc::audit::AuditPageImage> pages;
};
struct ScannerRunFacts {
    QString runId;
    QDateTime startedAt;
    int received = 0;
    int removed = 0;
    bool failed = false;
    QString lastError;
    doc::integration::ScannerScanSettings settings;
    doc::integration::ScannerDevice device;
};
ScannerRunAudit buildScannerRunAudit(const ScannerRunFacts& facts, const ScannerRunPages& pages,
                                     const std::function<QString(const QUuid&)>& assetPath = {});

// The page on which a user picks a scanner, scans, watches the pages
// arrive in the page queue and hands the capture session to the editor.
class ScannerCapturePage : public QWidget {
    Q_OBJECT

public:
    ScannerCapturePage(QWidget* parent, std::shared_ptr<doc::app::CaptureSessionRepository> repository);
    ~ScannerCapturePage() override;

    void enterInsertMode(int insertIndex);
    void leaveInsertMode();
    bool isInsertMode() const { return insertModeActive; }
    int insertIndex() const { return insertPageIndex; }

    void handleSessionHandedOver(const QUuid& sessionId);
    void handleSessionCleared(const QUuid& sessionId);
    bool clearCaptureSession(const doc::app::CaptureSessionToken& token, QString* error);
    // Asks the window to clear the page's session and waits for its answer.
    void requestClearSession();
    // Makes `token`'s session the page's own, as a scan run would.
    void adoptSession(const doc::app::CaptureSessionToken& token);
    doc::app::CaptureSessionToken currentSession() const;
    bool isSessionHandedOver() const { return sessionHandedOver; }
    bool isClearPending() const { return clearRequestPending; }

    ScannerService* service() const { return scannerService; }
    CaptureSessionCoordinator* coordinator() const { return sessionCoordinator; }
    CaptureOutputBar* outputBar() const { return outputBarWidget; }
    CaptureResultQueue* queue() const { return resultQueue; }
    const doc::integration::ScannerCustomSettings& processing() const { return processingSettings; }
    // The audit record of the last finished run.
    const ScannerRunAudit& lastRunAudit() const { return lastAudit; }
    QString statusText() const;
    int queueCount() const;

    // What the next scan would ask of the device.
    doc::integration::ScannerScanSettings currentScanSettings() const;
    void refreshDevices(bool force);
    void toggleScan();
    void retakePage(int row);
    // Scans into the queue at `row` rather than at its end.
    void scanAtQueuePosition(int row);
    void openSessionInEditor();
    void openPageInEditor(int row);
    // "完成并新建": shows what was saved and lets the user start the next document.
    void startNewOutputFile();
    void openCustomSettingsDialog(int item);
    // "恢复默认": asks first; the device, output settings and pages stay.
    void confirmRestoreDefaults();
    void restoreDefaultSettings();
    // Panel widths, spacings and option columns for the page's size.
    void updateResponsiveLayout();

signals:
    void editRequested();
    void backRequested();
    void cameraCaptureRequested();
    void openCapturedSessionRequested(doc::app::CaptureSessionToken token, QUuid initialPageId);
    void insertCapturedSessionRequested(doc::app::CaptureSessionToken token, int insertIndex);
    void captureSessionUpdated(doc::app::CaptureSessionToken token);
    void clearCaptureSessionRequested(doc::app::CaptureSessionToken token);
    void statusMessage(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct SelectedDevice {
        QString backend;
        QString id;
        QString key;
        int availability = 4;
        int capabilityState = 0;
        bool applicationControl = false;
        doc::integration::ScannerCapabilities capabilities;
    };

    void buildUi();
    QWidget* buildTopBar();
    QWidget* buildSettingsPanel();
    void buildProcessingControls(QWidget* panel, QVBoxLayout* column);
    void addCustomProcessingCell(QCheckBox* toggle, int kind);
    void onRefreshClicked();
    void populateDevices();
    void onDeviceIndexChanged(int index);
    void selectDevice();
    void restoreScanParameters();
    void applyCapabilities();
    void applyColorPresetSupport();
    void onDeviceRefreshFinished(const QString& error);
    void onScanPageReady(const doc::integration::ScannerPageDescriptor& page);
    void onCaptureJobFinished(const CaptureJobResult& result);
    bool markPlaceholderTerminal(int sequence, const QString& text);
    void replacePlaceholder(int sequence, const QList<doc::app::CaptureItem>& items);
    void loadSettings();
    void saveSettings();
    void onScanProgress(int percent);
    void onScanStatusChanged(const QString& status);
    void onScanEnded(const QString& text, bool failed);
    void finishScanRun();
    void autoSave();
    bool saveResults(const QString& notice, bool incremental);
    void onSaveSucceeded();
    void onSaveFailed(const QString& error);
    int finishedPageCount(bool leadingOnly) const;
    void syncProcessingToggles();
    void storeScanParameters();
    void selectColorPreset(int preset);
    void recordScanAuditEvent();
    bool startPreconditions();
    void showStatusBanner(const QString& text, bool error);
    void updateCancelButton(bool scanning);
    void updateSessionActions();
    bool ensureCaptureSession(bool freezeCurrent);
    void finishSessionState();
    bool reopenCaptureSession();
    void emitSessionUpdated();
    bool dropRetakenPage(QString* error);
    int rowOfSequence(int sequence) const;
    // Removes a capture's rows from the queue and its pages from the session.
    bool removeSequence(int sequence, QString* error);
    void insertCurrentSession();

    ScannerService* scannerService = nullptr;
    CaptureSessionCoordinator* sessionCoordinator = nullptr;
    std::shared_ptr<doc::app::CaptureSessionRepository> sessionRepository;

    QComboBox* deviceCombo = nullptr;
    QPushButton* refreshButton = nullptr;
    QButtonGroup* scanModeGroup = nullptr;
    QGridLayout* scanModeGrid = nullptr;
    QButtonGroup* sourceGroup = nullptr;
    QGridLayout* sourceGrid = nullptr;
    QComboBox* dpiCombo = nullptr;
    QLabel* capabilityNote = nullptr;
    QLabel* brightnessLabel = nullptr;
    QSlider* brightnessSlider = nullptr;
    QLabel* brightnessValue = nullptr;
    QGridLayout* colorPresetGrid = nullptr;
    QGridLayout* customProcessingGrid = nullptr;
    QWidget* customProcessingBox = nullptr;
    QWidget* leftPanel = nullptr;
    QWidget* resultPanel = nullptr;
    QVBoxLayout* fixedHeaderLayout = nullptr;
    QVBoxLayout* fixedFooterLayout = nullptr;
    QScrollArea* parameterScroll = nullptr;
    QVBoxLayout* parameterLayout = nullptr;
    CaptureWorkspacePanel* workspacePanel = nullptr;
    QPushButton* scanButton = nullptr;
    QLabel* statusLabel = nullptr;
    QLabel* insertBanner = nullptr;
    CaptureResultQueue* resultQueue = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* insertButton = nullptr;
    QPushButton* finishNewButton = nullptr;
    QPushButton* resetButton = nullptr;
    QButtonGroup* colorPresetGroup = nullptr;
    QList<QCheckBox*> processingToggles;
    CaptureOutputBar* outputBarWidget = nullptr;

    QList<doc::integration::ScannerDevice> devices;
    SelectedDevice selectedDevice;
    // The device the user picked; discovery reports devices in pieces and a
    // piece without it must not lose the choice.
    QString chosenDeviceKey;
    bool insertModeActive = false;
    int insertPageIndex = -1;
    bool scanInProgress = false;
    bool clearRequestPending = false;
    bool saveInProgress = false;
    bool newFileAfterSavePending = false;
    QString deferredSaveNotice;
    bool scanRunFinished = false;
    bool scanRunFailed = false;
    bool scanCancelRequested = false;
    QString lastScanError;
    QString lastScanReason;
    int pendingJobCount = 0;
    bool sessionHandedOver = false;
    int runPagesSubmitted = 0;
    int runBlankPagesRemoved = 0;
    int nextInsertPosition = -1;
    // The page a retake replaces: it leaves only once the first page of
    // its replacement has arrived.
    std::optional<doc::app::CaptureItem> retakenPage;
    int pageSequence = 0;
    int runDpi = 200;
    QDateTime runStartedAt;
    QString runId;
    doc::integration::ScannerScanSettings runSettings;
    ScannerRunPages runCapturedPages;
    bool auditRecorded = false;
    ScannerRunAudit lastAudit;
    doc::integration::ScannerCustomSettings processingSettings;
    int effectiveColorMode = 8;
    bool refreshInProgress = false;
    bool discoveryFinished = false;
    bool refreshOnNextPaint = false;
    QUuid sessionId;
};
