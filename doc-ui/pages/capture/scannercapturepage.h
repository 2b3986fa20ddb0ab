#pragma once

#include "doc-app/capture/capture_job_result.h"
#include "doc-app/capture/capture_session_records.h"
#include "doc-audit/audit_event.h"
#include "doc-audit/audit_recorder.h"
#include "doc-integration/scanner/scanner_page_file.h"
#include "doc-integration/scanner/scanner_types.h"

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
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class CaptureOutputBar;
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
    const doc::integration::ScannerCustomSettings& processing() const { return processingSettings; }
    // The audit record of the last finished run.
    const ScannerRunAudit& lastRunAudit() const { return lastAudit; }
    QString statusText() const;
    int queueCount() const;

    void refreshDevices(bool force);
    void toggleScan();
    void retakePage(int row);
    void openSessionInEditor();
    // "完成并新建": shows what was saved and lets the user start the next document.
    void startNewOutputFile();
    void openCustomSettingsDialog(int item);
    void resetToDefaults();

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

private:
    // Item data of the page queue's rows.
    static constexpr int kSequenceRole = Qt::UserRole;
    static constexpr int kPendingRole = Qt::UserRole + 1;
    static constexpr int kExcludedRole = Qt::UserRole + 2;
    static constexpr int kPageIdRole = Qt::UserRole + 3;

    struct SelectedDevice {
        QString backend;
        QString id;
        QString key;
        int availability = 4;
        int capabilityState = 0;
        doc::integration::ScannerCapabilities capabilities;
    };

    void buildUi();
    void buildProcessingControls(QWidget* panel, QVBoxLayout* column);
    void populateDevices();
    void onDeviceSelected(int index);
    void applyCapabilities();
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
    doc::integration::ScannerScanSettings currentScanSettings() const;
    void showStatusBanner(const QString& text, bool error);
    void updateCancelButton(bool scanning);
    void updateSessionActions();
    bool ensureCaptureSession(bool freezeCurrent);
    void finishSessionState();
    bool reopenCaptureSession();
    void emitSessionUpdated();
    int rowOfSequence(int sequence) const;
    void removeRow(int row);
    // Removes a capture's rows from the queue and its pages from the session.
    bool removeSequence(int sequence, QString* error);
    void insertCurrentSession();

    ScannerService* scannerService = nullptr;
    CaptureSessionCoordinator* sessionCoordinator = nullptr;
    std::shared_ptr<doc::app::CaptureSessionRepository> sessionRepository;

    QComboBox* deviceCombo = nullptr;
    QPushButton* refreshButton = nullptr;
    QComboBox* modeCombo = nullptr;
    QComboBox* sourceCombo = nullptr;
    QComboBox* dpiCombo = nullptr;
    QPushButton* scanButton = nullptr;
    QLabel* statusLabel = nullptr;
    QLabel* insertBanner = nullptr;
    QListWidget* resultQueue = nullptr;
    QPushButton* retakeButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* insertButton = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* finishNewButton = nullptr;
    QPushButton* resetButton = nullptr;
    QButtonGroup* colorPresetGroup = nullptr;
    QList<QCheckBox*> processingToggles;
    CaptureOutputBar* outputBarWidget = nullptr;

    QList<doc::integration::ScannerDevice> devices;
    SelectedDevice selectedDevice;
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
    bool refreshOnNextPaint = false;
    QUuid sessionId;
};
