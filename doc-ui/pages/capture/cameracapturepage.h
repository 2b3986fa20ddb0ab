#pragma once

#include "doc-app/capture/capture_job_result.h"
#include "doc-app/capture/capture_session_records.h"
#include "doc-app/capture/capture_settings.h"
#include "doc-app/capture/capture_types.h"
#include "doc-app/capture/flat_page_preview_analyzer.h"
#include "doc-app/capture/live_barcode_reading.h"
#include "doc-app/capture/document_preview_analyzer.h"
#include "doc-imaging/book/book_preview_analyzer.h"
#include "doc-imaging/preview_clock.h"
#include "doc-integration/camera/camera_types.h"
#include "doc-recognition/barcode/zxing_wrapper.h"
#include "doc-recognition/recognition/recognition_results.h"
#include "doc-ui/dialogs/pageprocessingsettingsdialog.h"
#include "doc-ui/pages/capture/livecontourtracker.h"
#include "doc-ui/widgets/camerasettingspopover.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <chrono>
#include <memory>

using doc::imaging::previewAnalysisClockMs;

class BarcodeResultPanel;
class CaptureOutputBar;
class CaptureResultQueue;
class CaptureSoundPlayer;
class CaptureSessionCoordinator;
class CaptureWorkspacePanel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;
class FacePreviewAnalyzer;
class CameraDeviceInfoPopover;
struct FacePreviewAnalysisResult;

namespace doc::app {
class CaptureSessionRepository;
}
namespace doc::vision {
class IPageInstanceSegmenter;
}
namespace doc::integration {
class CameraCaptureService;
class CameraDeviceRoleManager;
struct ImagePixelLease;
}

// The colour mode number of a stored colour key; unknown keys give 8.
int cameraColorModeFromKey(const QString& key);
// The outline scaled from one frame size to another of the same shape; empty
// when it is not a quadrilateral or the shapes differ.
QPolygonF mapOutlineToImage(const QPolygonF& outline, const QSize& from, const QSize& to);

// A coarse grey thumbnail of a frame (or of its two book halves): the first
// byte counts the regions, then 32 x 24 grey bytes per region. Empty when a
// region is under 2 x 2 pixels.
QByteArray computeFrameSignature(const QImage& frame, bool halves);
// The largest mean absolute grey difference over the regions; 255 when the
// signatures cannot be compared.
double frameSignatureDifference(const QByteArray& a, const QByteArray& b);

// How far a book outline moved between two analyses, relative to the
// shorter frame side, and whether that is within the sensitivity's limits.
struct BookContourFit {
    bool fits = false;
    double meanShiftRatio = -1.0;
    double maximumShiftRatio = -1.0;
    double meanLimitRatio = 0.0;
    double maximumLimitRatio = 0.0;
};
BookContourFit evaluateBookContourFit(const PreviewPageGeometry& reference, const PreviewPageGeometry& candidate,
                                      int sensitivity);

// The entry of `devices` a rebuilt device list selects: the camera whose
// preview was running (`liveId`, empty when none ran), else the primary
// camera of the saved camera's group, else the first primary camera of a
// group of several, else the first primary camera, else the first entry.
// -1 for an empty list.
int chooseCameraDeviceIndex(const QList<doc::integration::CameraDevice>& devices, const QString& liveId,
                            const QString& savedId);
// The preview frame rate of an inference profile (AppConfig's numbering).
int cameraPreviewFrameRate(int inferenceProfile);

// One accepted shot, kept from submission until its result is handled.
struct PendingCameraCapture {
    int sequence = -1;
    int mode = static_cast<int>(CaptureMode::Document);
    int dpi = 200;
    bool duplexFront = false;
    DuplexSheetSettings duplex;
    int regionCount = 0;
    QDateTime capturedAt;
    QImage stillImage;
};

// The camera capture page: live preview of a document camera with the
// analysis of the chosen capture mode, the shutter, the page queue of the
// capture session and its saving, and the hand-over to the editor.
class CameraCapturePage : public QWidget {
    Q_OBJECT

public:
    // The segmenter is the page instance model's unless one is given.
    CameraCapturePage(QWidget* parent, std::shared_ptr<doc::app::CaptureSessionRepository> repository,
                      std::shared_ptr<doc::vision::IPageInstanceSegmenter> segmenter = {});
    ~CameraCapturePage() override;

    // Main window hand-over.
    void enterInsertMode(int insertIndex);
    void leaveInsertMode();
    bool isInsertMode() const { return insertIndex_ >= 0; }
    int insertIndex() const { return insertIndex_; }
    // Makes `token`'s session the page's own, as a capture run would.
    void adoptSession(const doc::app::CaptureSessionToken& token);
    doc::app::CaptureSessionToken currentSession() const;
    bool isSessionHandedOver() const { return handedOver_; }
    bool isClearPending() const { return clearPending_; }
    // Asks the window to clear the page's session and waits for its answer.
    void requestClearSession();
    void handleSessionHandedOver(const QUuid& sessionId);
    void handleSessionCleared(const QUuid& sessionId);
    // Tests shorten the time a device search may take before it is reported.
    void setRefreshWatchdogInterval(int ms) { refreshWatchdogMs_ = ms; }
    bool clearCaptureSession(const doc::app::CaptureSessionToken& token, QString* error);

    // The page's operations, as its controls call them.
    void triggerCapture();
    void captureAtInsertPosition(int row);
    // Shoots the page at `row` again; the new page takes its place once it
    // has arrived, and the old one stays when the new shot fails.
    void retakePage(int row);
    void clearDuplexComposition();
    // Opens the manual correction of a book page whose boundaries the
    // processing could not establish, and processes it again on apply.
    void handleBookCorrectionRequest(int index, const doc::app::CaptureItem& item);
    void openSessionInEditor();
    void finishAndStartNew();
    void onQueueClearRequested();
    void openPageInEditor(int row);
    void insertSessionIntoDocument();
    void requestSave();
    int currentCaptureMode() const;
    QString currentColorMode() const;
    void setCaptureMode(int mode);
    // The settings buttons of the capture modes and the processing options.
    void openModeSettingsDialog(int mode);
    void openCustomSettingsDialog(int option);

    // Read by tests and the benchmark.
    CaptureResultQueue* resultQueue() const { return queue_; }
    CaptureWorkspacePanel* workspacePanel() const { return panel_; }
    CaptureOutputBar* outputBar() const { return outputBar_; }
    CaptureSessionCoordinator* coordinator() const { return coordinator_; }
    doc::integration::CameraCaptureService* cameraService() const { return camera_; }
    QString statusText() const;
    int jobsInFlight() const { return inFlight_; }
    int duplexFrontSequence() const { return duplexFrontSequence_; }
    int duplexBackSequence() const { return duplexBackSequence_; }
    QList<CaptureBarcode> liveBarcodes() const { return liveBarcodes_.codes(); }
    // Readings of the live barcode pass started since its last reset.
    int liveBarcodeSubmissions() const { return barcodeSubmissions_; }
    QList<QPolygonF> stableLiveOutlines() const;
    void handleCaptureJobResult(const CaptureJobResult& result);
    void handlePreviewFrame(const QImage& frame);
    // Capture resolution of the current device: what is offered, what a
    // choice opens the camera with, what was chosen.
    QList<QSize> offeredPreviewResolutions() const;
    QSize resolveOpenResolution(const QSize& selected) const;
    QSize selectedPreviewResolution() const { return selectedPreviewResolution_; }
    // The size a shot in `mode` asks the camera for.
    QSize stillResolution(int mode) const;
    void showDeviceInfoPopover();
    void onPreviewResolutionChangeRequested(const QSize& resolution);
    // The camera settings popover over the preview: reads the device's
    // controls first and opens once they arrive.
    void onCameraSettingsRequested();
    void onPreviewFormatPreferenceChangeRequested(doc::integration::CameraPreviewFormatPreference preference);
    CameraSettingsPopover* settingsPopover() const { return settingsPopover_; }
    bool isCaptureSoundEnabled() const { return captureSoundEnabled_; }
    // Region selections remembered per camera.
    void loadRememberedRegions();
    void saveRememberedRegions();
    void clearRememberedRegions();
    void applyRegionSelectionSettings();
    // Back to the default processing settings, after the user confirmed.
    void confirmRestoreDefaults();
    void restoreDefaultSettings();
    const PreviewPageGeometry& trustedBookOutline() const { return trustedBookOutline_; }
    bool isAutoCaptureWaitingForPage() const { return bookWaiting_; }
    int bookStableFits() const { return bookStableFits_; }

signals:
    void editRequested();
    void openCapturedSessionRequested(doc::app::CaptureSessionToken token, QUuid initialPageId);
    void insertCapturedSessionRequested(doc::app::CaptureSessionToken token, int insertIndex);
    void captureSessionUpdated(doc::app::CaptureSessionToken token);
    void clearCaptureSessionRequested(doc::app::CaptureSessionToken token);
    void statusMessage(const QString& message);
    void scannerCaptureRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Whether the heap keeps blocks of photo size for reuse (while shown).
    void holdLargeBlocks(bool hold);
    // Layout, controls and settings.
    void setupUi();
    QWidget* buildTopBar();
    // "编辑" in the top bar takes the captured pages along, unless there
    // are none or they are meant for a document already open.
    void onEditRequested();
    QWidget* buildControlPanel();
    // Page-turn capture and live barcodes, under the preview.
    QWidget* buildAssistBar(QWidget* parent);
    // Column widths, option grid columns, spacing and the assist bar's
    // direction follow the page size.
    void updateResponsiveLayout();
    void loadSettings();
    void saveCustomSetting(const QString& key, const QVariant& value);
    void loadCustomSettings();
    void saveCustomSettings();
    void saveModeSettings();
    // The control with its settings button beside it, as one grid cell.
    QWidget* withModeSettingsButton(QWidget* modeButton, int mode, QWidget* parent);
    QWidget* withOptionSettingsButton(QCheckBox* option, int item, QWidget* parent);
    // Settings buttons follow the enabled state and reason of their controls.
    void syncSettingsButtons();
    void applyCaptureMode();
    void applyModeOptionConstraints();
    void updateShutterButton(bool capturing);
    void updateSessionActions();
    void showStatusMessage(const QString& text, bool error);

    // Devices and preview.
    enum RefreshReason { RefreshInitial = 0, RefreshByUser = 1, RefreshDeviceChange = 2 };
    void connectDeviceSignals();
    void refreshDevices(int reason);
    // After a show: a search when the list is not known, else a reopen of
    // the paused preview.
    void refreshDevicesIfNeeded();
    void onRefreshClicked();
    void onDevicesFound(const QList<doc::integration::CameraDevice>& devices);
    void onDevicesChanged();
    void onRefreshTimedOut(quint64 generation);
    void rebuildDeviceList();
    void onDeviceChanged(int index);
    void openSelectedDevice(bool forceReopen);
    void onPreviewOpenFinished(const QString& deviceId, bool ok);
    void onFirstFrameTimedOut();
    void onCameraError(const QString& message);
    void onRendererFailed(const QString& reason);
    // A secondary camera takes portraits kept as taken; a primary one
    // returns to the capture mode.
    void applyDeviceRole();
    // What was derived from the frames of the current open, and the frozen
    // settings of a shot not yet taken.
    void dropLiveAnalysis();
    void onFlatAnalysis(const FlatPagePreviewAnalysisResult& result);
    void onDocumentAnalysis(const DocumentPreviewAnalysisResult& result);
    void onBookAnalysis(const BookPreviewAnalysisResult& result);
    void onFaceAnalysis(const FacePreviewAnalysisResult& result);
    void showBookPreviewFrame(const QImage& frame);
    void releaseInactiveVisionModel();
    void chooseStoredPreviewResolution();
    void onRoleChangeRequested(doc::integration::CameraDeviceRole role);
    void refreshDeviceLabels();
    void resetAutoCaptureTracking();
    void onCameraControlsReady(const doc::integration::CameraControlSnapshot& snapshot);
    void onCameraControlsApplied(const doc::integration::CameraControlSnapshot& snapshot, bool ok,
                                 const QString& error);
    void onBrightnessChangeRequested(const doc::integration::CameraControlSettings& settings);
    // Ends a controls read or change; the settings button follows.
    void finishControlsRequest();
    void closeSettingsPopover();

    // Page-turn auto capture.
    void dispatchAutoCapture(const QImage& frame);
    void evaluateBookAutoCapture(const QImage& frame);
    void evaluateFlatAutoCapture(const QImage& frame);
    void countBookContourFit(const PreviewPageGeometry& geometry);
    void withdrawFlatAutoCapture();
    void resetPageTurnTracking();
    // Drops what the page derived from recent preview frames, as a mode
    // switch and restore defaults do.
    void resetLiveState();
    void scheduleAutoCaptureShot();
    bool isSecondaryCameraSelected() const;
    // The device list's entry of the current device, or null.
    const doc::integration::CameraDevice* currentDevice() const;

    // Live barcodes.
    void scheduleLiveBarcodeRecognition(const QImage& frame);
    void resetLiveBarcodeState();
    bool liveBarcodeSwitchOn() const;
    void finishLiveBarcodeTask(const LiveBarcodeTaskResult& result, quint64 generation);
    // Merges a finished reading into the codes shown.
    void applyLiveBarcodeResults(const QList<CaptureBarcode>& codes, const QSize& frameSize);

    // Shutter and jobs.
    bool createCapturePlaceholder();
    void handleStillImageCaptured(const QImage& image, bool usedStillCapture);
    bool submitCapturedImage(const QImage& image);
    void failPendingCapture(const QString& message);
    // Drops the retaken pages whose new shot has arrived as a usable page,
    // and forgets the retakes whose shot failed or went away.
    void settleRetakes();
    void applyDuplexSide(const PendingCameraCapture& pending, const CaptureJobResult& result);
    void readBackDuplexSide(quint64 requestId, const CaptureJobResult& result);
    void resetDuplexState();
    bool resubmitManualCorrection(const QImage& image, const doc::imaging::BookGeometry& geometry,
                                  BookCaptureSettings options, int sequence);
    // Final outcomes of shots go to the device audit when the machine is bound.
    void recordCameraAudit(const PendingCameraCapture& pending, bool success, int physicalPages, const QString& outcome,
                           const QString& errorCode, const QString& errorMessage, const QList<QImage>& images,
                           const QList<CaptureSessionPage>& pages = {});
    bool markPageTerminal(int sequence, const QString& status, const QString& taskId, const QStringList& warnings);

    // Sessions, saving and hand-over.
    // Freezing first keeps the finished session as it was handed on; a
    // session that cannot be frozen stays bound and no new one starts.
    bool startNewCaptureSession(bool freezeCurrent);
    bool freezeSession(doc::app::CaptureSessionToken* token);
    // After a hand-over: freezes the session again once nothing runs and
    // tells the editor of the pages.
    void completeHandOverIfIdle();
    void onItemsChanged();
    // What an automatic save would write; equal fingerprints need no save.
    QByteArray computeSaveFingerprint() const;

    std::shared_ptr<doc::app::CaptureSessionRepository> repository_;
    std::shared_ptr<doc::vision::IPageInstanceSegmenter> segmenter_;
    QUuid sessionId_;
    doc::integration::CameraCaptureService* camera_ = nullptr;
    CaptureSessionCoordinator* coordinator_ = nullptr;
    FlatPagePreviewAnalyzer* flatAnalyzer_ = nullptr;
    DocumentPreviewAnalyzer* documentAnalyzer_ = nullptr;
    BookPreviewAnalyzer* bookAnalyzer_ = nullptr;
    FacePreviewAnalyzer* faceAnalyzer_ = nullptr;
    CaptureSoundPlayer* soundPlayer_ = nullptr;
    QThreadPool barcodePool_;
    LiveContourTracker contourTracker_;

    // Widgets.
    CaptureWorkspacePanel* panel_ = nullptr;
    CaptureResultQueue* queue_ = nullptr;
    CaptureOutputBar* outputBar_ = nullptr;
    BarcodeResultPanel* barcodePanel_ = nullptr;
    QComboBox* deviceCombo_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QPushButton* deviceInfoButton_ = nullptr;
    QPointer<CameraDeviceInfoPopover> deviceInfoPopover_;
    QPointer<CameraSettingsPopover> settingsPopover_;
    QPushButton* restoreDefaultsButton_ = nullptr;
    QPushButton* shutterButton_ = nullptr;
    QPushButton* clearDuplexButton_ = nullptr;
    QPushButton* finishButton_ = nullptr;
    QPushButton* openEditorButton_ = nullptr;
    QPushButton* insertButton_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* insertModeLabel_ = nullptr;
    QButtonGroup* modeGroup_ = nullptr;
    QButtonGroup* colorGroup_ = nullptr;
    QWidget* leftPanel_ = nullptr;
    QWidget* resultPanel_ = nullptr;
    QVBoxLayout* parameterLayout_ = nullptr;
    QGridLayout* modeGrid_ = nullptr;
    QGridLayout* colorGrid_ = nullptr;
    QGridLayout* customGrid_ = nullptr;
    QList<QCheckBox*> optionBoxes_;
    QHash<int, QPushButton*> modeSettingsButtons_;
    QHash<int, QPushButton*> optionSettingsButtons_;
    QTimer* firstFrameTimer_ = nullptr;

    // Settings.
    PageProcessingSettings settings_;
    bool captureSoundEnabled_ = true;
    doc::integration::CameraPreviewFormatPreference previewFormat_ =
        doc::integration::CameraPreviewFormatPreference::JpegFirst;
    QString gpuPathRequest_;
    bool gpuPreview_ = false;

    // Devices.
    QList<doc::integration::CameraDevice> devices_;
    std::unique_ptr<doc::integration::CameraDeviceRoleManager> roleManager_;
    // Invalid: the camera service picks the resolution.
    QSize selectedPreviewResolution_;
    QString deviceId_;
    bool enumerating_ = false;
    // Each search's watchdog reports only while its own search is running.
    quint64 refreshGeneration_ = 0;
    int refreshWatchdogMs_ = 10000;
    int refreshReason_ = RefreshInitial;
    // The camera selected when the running search began.
    QString deviceIdAtRefreshStart_;
    // A device list arrived since the last invalidation; a change reported
    // while hidden or busy invalidates it, so the next show searches again.
    bool devicesLoaded_ = false;
    bool forceReopenPending_ = true;
    // Counts shows and hides: a first-paint check of an earlier show is stale.
    quint64 visibilityGeneration_ = 0;
    bool firstPaintPending_ = false;
    QTimer* deferredRefreshTimer_ = nullptr;
    bool deviceOpen_ = false;
    bool largeBlocksHeld_ = false;
    bool firstFrameSeen_ = false;
    QSize lastFrameSize_;
    // A read or a change of the camera controls waits for its answer; opens
    // and hides drop it, so a late answer is ignored.
    bool controlsRequestInFlight_ = false;

    // Live analysis.
    QSize analysisFrameSize_;
    QElapsedTimer analysisClock_;
    QSize documentFrameSize_;
    QElapsedTimer documentClock_;
    QList<QPointF> liveDocumentOutline_;
    int liveDocumentStable_ = 0;
    bool liveDocumentAccepted_ = false;
    qint64 liveDocumentTime_ = 0;
    // The live outline is off for want of its model.
    bool liveDocumentModelMissing_ = false;
    PreviewDocumentQuads liveDetection_;
    QList<QPolygonF> liveOutlines_;
    int selectedOutline_ = -1;
    qint64 liveDetectionTime_ = 0;
    bool documentPartlyOutside_ = false;
    PreviewPageGeometry trustedBookOutline_;
    int pendingPageKind_ = 0;
    int pendingPageKindCount_ = 0;
    QList<QImage> pageMaskImages_;
    bool bookMaskDebug_ = false;

    // Page-turn auto capture; the book mode keeps its own state.
    QElapsedTimer signatureClock_;
    QByteArray lastFrameSignature_;
    bool autoArmed_ = true;
    qint64 stableSince_ = -1;
    QElapsedTimer lastAutoShotClock_;
    QByteArray lastShotSignature_;
    QElapsedTimer bookEvaluationClock_;
    QByteArray bookLastShotSignature_;
    bool bookWaiting_ = true;
    qint64 bookPageChangeTime_ = -1;
    PreviewPageGeometry bookFitReference_;
    int bookStableFits_ = 0;
    QElapsedTimer bookLastAutoShotClock_;
    bool autoShotPending_ = false;

    // Live barcodes.
    quint64 barcodeGeneration_ = 0;
    bool barcodeRunning_ = false;
    QElapsedTimer barcodeClock_;
    bool barcodeDismissed_ = false;
    int barcodeSubmissions_ = 0;
    // The newest frame that came while a reading ran or too early for one.
    QImage pendingBarcodeFrame_;
    LiveBarcodeList liveBarcodes_;

    // Shots.
    bool capturing_ = false;
    bool stillPending_ = false;
    int placeholderSequence_ = -1;
    QUuid shotSessionId_;
    int inFlight_ = 0;
    int captureSequence_ = 0;
    int pendingInsertRow_ = -1;
    int shotMode_ = static_cast<int>(CaptureMode::Document);
    bool shotSecondary_ = false;
    PreviewDocumentQuads shotQuads_;
    QList<QRectF> shotRegions_;
    QSize shotRegionPreviewSize_;
    PreviewPageGeometry shotPageGeometry_;
    // The enlarged size a keep-original shot is stored at; invalid otherwise.
    QSize shotTargetSize_;
    QHash<quint64, PendingCameraCapture> pendingCaptures_;
    // Retakes in progress: the new shot's sequence and the page it replaces.
    QHash<int, doc::app::CaptureItem> retakes_;

    // Duplex pair.
    int duplexFrontSequence_ = -1;
    int duplexBackSequence_ = -1;
    bool duplexFrontReady_ = false;
    bool duplexBackReady_ = false;
    bool duplexFailed_ = false;
    QImage duplexFrontImage_;
    QImage duplexBackImage_;
    QStringList duplexWarnings_;
    DuplexSheetSettings duplexPairOptions_;
    std::shared_ptr<doc::integration::ImagePixelLease> duplexFrontLease_;
    std::shared_ptr<doc::integration::ImagePixelLease> duplexBackLease_;

    // Session and hand-over.
    int insertIndex_ = -1;
    bool handedOver_ = false;
    bool clearPending_ = false;
    bool saving_ = false;
    bool savePending_ = false;
    QByteArray lastSavedFingerprint_;
    bool waitingToConfirm_ = false;
};
