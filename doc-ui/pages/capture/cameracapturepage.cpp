/*
 * Builds the capture page and wires it up, then turns preview frames and analysis results into
 * overlays, hints and live state. A camera frame enters handlePreviewFrame(), which branches on
 * device role and capture mode, hands the frame to an analyzer and draws what earlier analyses
 * left behind. Results come back later through the analyzers' signals, and the handlers check
 * visibility, mode or role and frame size before storing outlines, times and stability counts in
 * shared members. Changing the frame size therefore has to clear that state along with the
 * remembered size. The constructor relies on its order: settings, widgets, preview sink,
 * connections, then the initial mode.
 */
#include "doc-ui/pages/capture/cameracapturepage.h"

#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-app/capture/capture_session_repository.h"
#include "doc-app/capture/face_preview_analyzer.h"
#include "doc-domain/config/app_config.h"
#include "doc-domain/memory/heap_reuse.h"
#include "doc-imaging/book/page_geometry_calibration.h"
#include "doc-imaging/geometry/polygon_area.h"
#include "doc-imaging/vision/page_instance_segmenter_factory.h"
#include "doc-integration/camera/camera_capture_service.h"
#include "doc-integration/camera/camera_device_role_manager.h"
#include "doc-ui/widgets/cameradeviceinfopopover.h"
#include "doc-integration/camera/camera_perf_sampler.h"
#include "doc-recognition/models/model_directory.h"
#include "doc-ui/widgets/barcoderesultpanel.h"
#include "doc-ui/widgets/captureoutputbar.h"
#include "doc-ui/widgets/captureresultqueue.h"
#include "doc-ui/widgets/capturesoundplayer.h"
#include "doc-ui/widgets/captureworkspacepanel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QDebug>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtGui/QShowEvent>
#include <QtMultimedia/QVideoSink>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using doc::integration::CameraCaptureService;
using doc::integration::CameraDevice;
using doc::integration::CameraDeviceRole;

// The widget pointers start out null, so code that uses panel_, outputBar_ or barcodePanel_ has to
// stay below setupUi(). The analyzers and the coordinator are children of the page and are deleted
// with it.
CameraCapturePage::CameraCapturePage(QWidget* parent, std::shared_ptr<doc::app::CaptureSessionRepository> repository,
                                     std::shared_ptr<doc::vision::IPageInstanceSegmenter> segmenter)
    : QWidget(parent)
    , repository_(std::move(repository))
{
    doc::integration::registerCameraMetaTypes();
    // The analysis results travel as signal arguments. A queued connection can copy an argument
    // only if Qt's meta type system knows its type, so registration comes before the connections.
    qRegisterMetaType<FlatPagePreviewAnalysisResult>("FlatPagePreviewAnalysisResult");
    qRegisterMetaType<DocumentPreviewAnalysisResult>("DocumentPreviewAnalysisResult");
    qRegisterMetaType<BookPreviewAnalysisResult>("BookPreviewAnalysisResult");
    qRegisterMetaType<FacePreviewAnalysisResult>("FacePreviewAnalysisResult");
    camera_ = new CameraCaptureService(this);
    roleManager_ = doc::integration::createCameraDeviceRoleManager(QString());
    // The `segmenter` parameter may be moved from here, so the code below uses segmenter_. The
    // coordinator and the book analyzer share this one instance.
    segmenter_ = segmenter ? std::move(segmenter) : doc::vision::createLazyPageInstanceSegmenter(cachedModelDirectory());
    coordinator_ = new CaptureSessionCoordinator(segmenter_, this);
    bookAnalyzer_ = new BookPreviewAnalyzer(segmenter_, doc::imaging::loadPageGeometryCalibration(cachedModelDirectory()),
                                            this);
    flatAnalyzer_ = new FlatPagePreviewAnalyzer(this);
    documentAnalyzer_ = new DocumentPreviewAnalyzer(this);
    faceAnalyzer_ = new FacePreviewAnalyzer(this);
    // An unset or non-numeric variable reads as 0, which leaves the overlay off; a positive number
    // turns it on.
    bookMaskDebug_ = qEnvironmentVariableIntValue("QUILLO_BOOK_MASK_DEBUG") > 0;
    if (bookMaskDebug_) {
        qInfo().noquote() << "[vision][book-preview] raw mask debug overlay enabled";
    }
    // The face analysis rate follows the inference profile: 3 for low memory, 5 for high
    // performance and 4 for any other.
    switch (AppConfig::instance().effectiveInferenceProfile()) {
    case AppConfig::InferenceResourceProfile::LowMemory:
        faceAnalyzer_->setTargetRate(3);
        break;
    case AppConfig::InferenceResourceProfile::HighPerformance:
        faceAnalyzer_->setTargetRate(5);
        break;
    default:
        faceAnalyzer_->setTargetRate(4);
        break;
    }
    soundPlayer_ = new CaptureSoundPlayer(this);
    // Live barcodes yield to the preview and the capture jobs.
    barcodePool_.setMaxThreadCount(1);
    barcodePool_.setThreadPriority(QThread::LowPriority);
    // An idle barcode thread ends after 3000 ms; the pool starts another when a later reading
    // needs it.
    barcodePool_.setExpiryTimeout(3000);
    loadSettings();
    setupUi();
    // The page has no earlier session yet, so there is nothing to freeze.
    startNewCaptureSession(false);
    connect(panel_, &CaptureWorkspacePanel::cameraPreviewRendererFailed, this, &CameraCapturePage::onRendererFailed);

    // The preview path is decided once: a GPU sink handed over here is the
    // only one the camera ever gets.
    gpuPathRequest_ = qEnvironmentVariable("QUILLO_CAMERA_PREVIEW_PATH").trimmed().toLower();
    // Trimming and lowercasing come first, so " GPU " counts as "gpu". Unset and "auto" fall back
    // to image transport silently when the panel has no sink, while "gpu" and "native" log a
    // warning. "image" skips the sink, and an unknown value does the same with a warning.
    const bool automatic = gpuPathRequest_.isEmpty() || gpuPathRequest_ == QLatin1String("auto");
    const bool explicitGpu = gpuPathRequest_ == QLatin1String("gpu") || gpuPathRequest_ == QLatin1String("native");
    if (automatic || explicitGpu) {
        QVideoSink* sink = panel_->cameraVideoSink();
        gpuPreview_ = sink != nullptr;
        if (explicitGpu && !sink) {
            qWarning().noquote() << "[CameraCapturePage] requested GPU preview is unavailable; using image transport";
        }
        if (sink) {
            camera_->setVideoSink(sink);
        }
    } else if (gpuPathRequest_ != QLatin1String("image")) {
        qWarning().noquote() << "[CameraCapturePage] unknown preview path:" << gpuPathRequest_
                             << "; using image transport";
    }

    connectDeviceSignals();
    connect(panel_, &CaptureWorkspacePanel::cameraSelectionsChanged, this, [this](const QList<QRectF>& selections) {
        settings_.regionSelections = selections;
        saveRememberedRegions();
        updateShutterButton(capturing_);
    });
    connect(panel_, &CaptureWorkspacePanel::cameraSettingsRequested, this, &CameraCapturePage::onCameraSettingsRequested);
    connect(panel_, &CaptureWorkspacePanel::cameraSelectionLockChanged, this, [this](bool locked) {
        settings_.regionLock = locked;
        AppConfig::instance().setCaptureValue(QStringLiteral("camera/region/lock"), locked);
    });
    // The same index goes to the preview highlights and to the result panel, so both have to list
    // the codes in the same order.
    connect(panel_, &CaptureWorkspacePanel::cameraBarcodeHighlightActivated, this, [this](int index) {
        panel_->setActiveBarcodeHighlight(index);
        barcodePanel_->setCurrentIndex(index);
    });

    // The page is the receiver of these connections. With Qt's automatic connection type a signal
    // emitted on another thread is queued to the page's thread, which lets the handlers touch
    // widgets and live state directly.
    connect(camera_, &CameraCaptureService::frameReady, this, &CameraCapturePage::handlePreviewFrame);
    connect(camera_, &CameraCaptureService::cameraControlsReady, this, &CameraCapturePage::onCameraControlsReady);
    connect(camera_, &CameraCaptureService::cameraControlsApplied, this, &CameraCapturePage::onCameraControlsApplied);
    connect(camera_, &CameraCaptureService::stillImageCaptured, this, &CameraCapturePage::handleStillImageCaptured);
    connect(flatAnalyzer_, &FlatPagePreviewAnalyzer::analysisReady, this, &CameraCapturePage::onFlatAnalysis);
    connect(documentAnalyzer_, &DocumentPreviewAnalyzer::analysisReady, this, &CameraCapturePage::onDocumentAnalysis);
    connect(bookAnalyzer_, &BookPreviewAnalyzer::analysisReady, this, &CameraCapturePage::onBookAnalysis);
    connect(faceAnalyzer_, &FacePreviewAnalyzer::analysisReady, this, &CameraCapturePage::onFaceAnalysis);
    connect(coordinator_, &CaptureSessionCoordinator::jobFinished, this, &CameraCapturePage::handleCaptureJobResult);
    // Qt calls slots in the order they were connected, so the output bar learns the written files
    // before the page's own saveSucceeded handler below can request a further save.
    connect(coordinator_, &CaptureSessionCoordinator::saveSucceeded, outputBar_, &CaptureOutputBar::setSessionOutputFiles);
    connect(coordinator_, &CaptureSessionCoordinator::sessionOutputDirectoryChanged, this,
            &CameraCapturePage::captureSessionUpdated);
    connect(coordinator_, &CaptureSessionCoordinator::saveStarted, this, [this] {
        saving_ = true;
        outputBar_->setSaveStatus(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "正在保存采集结果…"), false);
        updateSessionActions();
    });
    connect(coordinator_, &CaptureSessionCoordinator::saveSucceeded, this, [this] {
        // The flag is cleared before requestSave() so that the follow-up request does not find the
        // finished save still marked as running. savePending_ is reset first for the same reason:
        // one pending request leads to one more save.
        saving_ = false;
        updateSessionActions();
        if (savePending_) {
            savePending_ = false;
            requestSave();
        }
        // Deferred to the next event loop pass, after the other slots of this signal have run. If
        // the follow-up save has set saving_ again by then, waitingToConfirm_ stays set and the
        // new session waits for that later save to succeed.
        QTimer::singleShot(0, this, [this] {
            if (waitingToConfirm_ && !saving_) {
                waitingToConfirm_ = false;
                finishAndStartNew();
            }
            completeHandOverIfIdle();
        });
    });
    connect(coordinator_, &CaptureSessionCoordinator::saveFailed, this, [this](const QString& error) {
        saving_ = false;
        outputBar_->setSaveStatus(error, true);
        updateSessionActions();
        // `error` is captured by value because the signal's reference may be gone when the timer
        // fires. If another save has begun meanwhile, its own outcome decides and nothing here is
        // changed.
        QTimer::singleShot(0, this, [this, error] {
            if (saving_) {
                return;
            }
            // The next change saves again rather than trusting the failed output.
            lastSavedFingerprint_.clear();
            if (waitingToConfirm_) {
                // Waiting ends without finishAndStartNew(), so the session and its pages stay
                // where they are and the user can try again.
                waitingToConfirm_ = false;
                showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "当前采集保存失败，已保留页面队列：%1").arg(error), true);
                updateSessionActions();
            }
            completeHandOverIfIdle();
        });
    });
    // The signal connected below reports later changes only, so the initial settings are handed
    // over once by hand.
    coordinator_->setOutputSettings(outputBar_->settings());
    connect(outputBar_, &CaptureOutputBar::settingsChanged, coordinator_, &CaptureSessionCoordinator::setOutputSettings);

    // Applied after the widgets, analyzers and connections exist, so signals raised by the mode
    // change already reach their slots.
    setCaptureMode(settings_.pageMode);
    leaveInsertMode();
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "高拍仪采集"), false);
}

CameraCapturePage::~CameraCapturePage()
{
    // The camera service is a child object and is deleted by the QObject base after this body, so
    // it is still valid here. Taking its sink away first stops it from feeding the panel's sink
    // while the widgets are torn down.
    if (camera_) {
        camera_->setVideoSink(nullptr);
    }
    if (panel_) {
        panel_->setGpuPreviewActive(false);
    }
    // Raising the generation marks readings still under way as out of date. Waiting for the pool
    // then keeps its tasks from outliving the page's members.
    ++barcodeGeneration_;
    barcodePool_.waitForDone();
    holdLargeBlocks(false);
}

// --- devices and preview ---

void CameraCapturePage::holdLargeBlocks(bool hold)
{
    // The stream's frames and each shot's full-size buffers are reused from
    // the heap while the page is shown; once it is left they are of no use.
    if (hold == largeBlocksHeld_) {
        // Repeated calls with the same value do nothing, which keeps begin and end paired: two
        // hides in a row end the reuse once.
        return;
    }
    largeBlocksHeld_ = hold;
    if (hold) {
        doc::domain::beginLargeBlockReuse();
        return;
    }
    doc::domain::endLargeBlockReuse();
    // The camera closes on its own thread and frames still queued are
    // dropped after this: what they free then is given back once they have.
    QTimer::singleShot(2000, this, [this] {
        // A page shown again within the 2000 ms holds the blocks once more, so the return is
        // skipped. The page is the timer's context object, so the call is dropped if the page is
        // destroyed first.
        if (!largeBlocksHeld_) {
            doc::domain::returnFreedMemory();
        }
    });
}

// Analysis is asynchronous: a frame is submitted here, but what is drawn over it comes from
// results stored earlier. Null frames and frames that arrive while the page is hidden are dropped
// before they change any state.
void CameraCapturePage::handlePreviewFrame(const QImage& frame)
{
    if (!isVisible() || frame.isNull() || !panel_) {
        return;
    }
    QElapsedTimer work;
    work.start();
    if (frame.size() != lastFrameSize_) {
        // An invalid last size means that no frame came before, so there are no barcode results to
        // discard. Otherwise they belong to the old size and their positions no longer fit.
        if (lastFrameSize_.isValid()) {
            resetLiveBarcodeState();
        }
        lastFrameSize_ = frame.size();
        camera_->setPreviewViewportSize(panel_->previewRequestSize());
        qInfo().noquote() << "[CameraCapturePage] capture resolution follows preview:" << frame.size();
    }
    firstFrameTimer_->stop();
    panel_->hideCameraLoading();
    if (!firstFrameSeen_) {
        firstFrameSeen_ = true;
        qInfo().noquote() << "[CameraCapturePage] first preview frame: size=" << frame.size()
                          << "selectedDeviceId=" << deviceId_;
        updateShutterButton(false);
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "高拍仪已就绪，可以拍照采集。"), false);
    }
    const qint64 now = previewAnalysisClockMs();
    // The guard runs at every return below, so the secondary camera's early return is timed too.
    const auto finishTiming = qScopeGuard([&] {
        if (doc::integration::cameraPerfEnabled()) {
            // Nanoseconds divided by 1000 give microseconds.
            doc::integration::recordCameraPerfSample("ui.preview_frame", work.nsecsElapsed() / 1000, frame.size());
        }
        static thread_local qint64 lastSlowWarning = 0;
        // Only frames that took 250 ms or more are reported, with more than 2000 ms between
        // warnings. After a warning at 10000, a slow frame at 12000 stays silent and one at 12001
        // is logged.
        if (work.elapsed() >= 250 && now - lastSlowWarning > 2000) {
            lastSlowWarning = now;
            qWarning().noquote() << "[CameraCapturePage] slow preview UI work:"
                                 << "elapsedMs=" << work.elapsed() << "frameSize=" << frame.size();
        }
    });
    if (isSecondaryCameraSelected()) {
        // Portrait frames use none of the document state, so it is cleared on each of them and
        // cannot carry over to a primary camera. The return below also keeps these frames away
        // from live barcodes and page-turn capture.
        resetPageTurnTracking();
        bookAnalyzer_->reset();
        flatAnalyzer_->reset();
        resetAutoCaptureTracking();
        releaseInactiveVisionModel();
        panel_->setCameraHeader(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "人像实时预览"), QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "副摄采用人像原图采集，不执行文档优化"));
        panel_->showFrameWithDocumentQuad(frame, {}, QString());
        faceAnalyzer_->submit(frame);
        return;
    }
    scheduleLiveBarcodeRecognition(frame);
    const int mode = currentCaptureMode();
    // This runs before the mode branches submit the frame, so page-turn capture works with the
    // outlines of earlier analyses.
    dispatchAutoCapture(frame);
    if (mode == int(CaptureMode::Document)) {
        if (frame.size() != documentFrameSize_) {
            // The reset has to come before the assignment, because it clears documentFrameSize_
            // itself. It also invalidates the clock, so the new size is submitted without waiting.
            resetAutoCaptureTracking();
            documentFrameSize_ = frame.size();
        }
        if (!documentClock_.isValid() || documentClock_.elapsed() >= 400) {
            // When submit() returns 0 the clock is left alone, and the next frame tries again. An
            // accepted result restarts the clock on arrival: submitted at 0 and answered at 150
            // ms, the next submission comes at 550 ms or later.
            if (documentAnalyzer_->submit(frame, cachedModelDirectory()) != 0) {
                documentClock_.start();
            }
        }
        panel_->setRegionSelectionEnabled(false);
        panel_->setCameraHeader(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "平整单张实时预览"),
                                liveDocumentModelMissing_ ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "缺少页面几何模型：实时轮廓和翻页自动拍摄已关闭，拍照保留整幅画面")
                                                          : QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "请将整张纸放入画面，拍摄后自动裁剪展平"));
        // A time of 0 means no result yet. An outline completed at 10000 is drawn up to 13000 and
        // dropped from 13001, so a stalled analysis does not leave an old contour on the preview.
        const bool fresh = liveDocumentTime_ >= 1 && now - liveDocumentTime_ <= 3000;
        panel_->showFrameWithContour(frame, fresh ? QPolygonF(liveDocumentOutline_) : QPolygonF());
    } else if (mode == int(CaptureMode::Book)) {
        showBookPreviewFrame(frame);
    } else if (mode == int(CaptureMode::Original)) {
        panel_->setRegionSelectionEnabled(false);
        panel_->setCameraHeader(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "高拍仪实时预览"),
                                QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "原图采集已开启，可拍照采集"));
        panel_->showFrameWithDocumentQuad(frame, {}, QString());
    } else if (mode == int(CaptureMode::Region)) {
        panel_->setRegionSelectionEnabled(true);
        panel_->setCameraHeader(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "选区扫描实时预览"), QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "在预览上拖拽选区，然后点击拍照采集"));
        panel_->showFrameWithDocumentQuad(frame, {}, QString());
    } else {
        if (frame.size() != analysisFrameSize_) {
            // Outlines are in the coordinates of the frame they were found in, so a new size voids
            // them all. The frame is then submitted at once instead of after the 400 ms interval.
            liveOutlines_.clear();
            liveDetection_ = {};
            selectedOutline_ = -1;
            liveDetectionTime_ = 0;
            documentPartlyOutside_ = false;
            trustedBookOutline_ = {};
            analysisFrameSize_ = frame.size();
            if (flatAnalyzer_->submit(frame, true) != 0) {
                analysisClock_.start();
            }
        } else if (!analysisClock_.isValid() || analysisClock_.elapsed() >= 400) {
            if (flatAnalyzer_->submit(frame, true) != 0) {
                analysisClock_.start();
            }
        }
        if (liveDetectionTime_ == 0 || now - liveDetectionTime_ >= 3001) {
            // Results older than 3000 ms are dropped. Clearing liveDetection_ also empties
            // stableLiveOutlines() and makes the stability count start over.
            liveOutlines_.clear();
            liveDetection_ = {};
            selectedOutline_ = -1;
        }
        QList<QPolygonF> outlines;
        // ID cards with several targets show every outline. Otherwise only the selected one is
        // shown, and an index of -1 or past the end shows none.
        if (mode == int(CaptureMode::IdCard) && settings_.flatMultiTarget) {
            outlines = liveOutlines_;
        } else if (selectedOutline_ >= 0 && selectedOutline_ < liveOutlines_.size()) {
            outlines = {liveOutlines_.at(selectedOutline_)};
        }
        QString label;
        if (outlines.isEmpty()) {
            label = documentPartlyOutside_ ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "请将纸张四个角全部移入画面") : QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "请将纸张放入画面");
        }
        QString hint = outlines.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "%1；仍可拍照，将保留完整画面").arg(label)
                                          : QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "已识别到 %1 份文档，可以拍照").arg(outlines.size());
        if (mode == int(CaptureMode::Duplex)) {
            // Sequence numbers below 0 mean the side has not been shot. With front 4 and back -1
            // the hint asks for the back; with both set it asks for the next front.
            const QString side = duplexFrontSequence_ < 0   ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "正面")
                                 : duplexBackSequence_ < 0 ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "反面")
                                                           : QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "下一组正面");
            // The two-argument arg() fills both places in one pass, so text inside `hint` is not
            // searched for place markers.
            hint = QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "请拍摄%1；%2").arg(side, hint);
        }
        panel_->setRegionSelectionEnabled(false);
        panel_->setCameraHeader(mode == int(CaptureMode::IdCard) ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "证件卡片实时预览")
                                                                 : QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "双面合成实时预览"),
                                hint);
        panel_->showFrameWithDocumentQuads(frame, outlines, label);
    }
}

// Compares each result with the one before it to count how long the outlines have held still.
// Results that arrive after a mode switch, a hide or a size change are ignored, as they describe
// frames no longer shown.
void CameraCapturePage::onFlatAnalysis(const FlatPagePreviewAnalysisResult& result)
{
    const int mode = currentCaptureMode();
    if ((mode != int(CaptureMode::IdCard) && mode != int(CaptureMode::Duplex)) || !isVisible()
        || result.sourceSize != analysisFrameSize_) {
        return;
    }
    analysisClock_.start();
    PreviewDocumentQuads next;
    next.sourceSize = result.sourceSize;
    next.quads = result.quads;
    next.scores = result.scores;
    next.selectedIndex = result.selectedIndex;
    next.version = result.version;
    next.analysisStamp = result.completedAtMs;
    // A result with quads counts as the first of a new series, an empty one as 0. Overlap 0 and
    // drift 1 stand until a comparison succeeds in replacing them.
    next.stableFrames = result.quads.isEmpty() ? 0 : 1;
    next.overlap = 0.0;
    next.drift = 1.0;
    // Quads are paired by index, so both results need the same frame size and the same number of
    // quads; otherwise the series starts again.
    if (!result.quads.isEmpty() && liveDetection_.sourceSize == result.sourceSize
        && liveDetection_.quads.size() == result.quads.size()) {
        // Corner movement is measured against the shorter frame side, so the limit is the same at
        // every resolution. The lower bound of 1 avoids a division by zero.
        const double s = qMax(1, qMin(result.sourceSize.width(), result.sourceSize.height()));
        double overlap = 1.0;
        double motion = 0.0;
        for (int i = 0; i < result.quads.size(); ++i) {
            const QPolygonF& now = result.quads.at(i);
            const QPolygonF& kept = liveDetection_.quads.at(i);
            if (now.size() == 4 && kept.size() == 4) {
                const double shared = doc::imaging::polygonArea(now.intersected(kept));
                const double joined = doc::imaging::polygonArea(now) + doc::imaging::polygonArea(kept) - shared;
                // Intersection over union, where the worst quad decides for the whole result. A
                // union of 1 square pixel or less counts as no overlap.
                overlap = qMin(overlap, joined > 1 ? shared / joined : 0.0);
                for (int c = 0; c < 4; ++c) {
                    motion = qMax(motion, QLineF(now.at(c), kept.at(c)).length() / s);
                }
            } else {
                // A polygon without four corners cannot be compared corner by corner, so these
                // values make the stability test fail.
                overlap = qMin(overlap, 0.0);
                motion = 1.0;
            }
        }
        next.overlap = overlap;
        next.drift = motion;
        // In a 1920 x 1080 frame, a 1000 x 600 quad shifted sideways by 5 pixels overlaps by 0.990
        // and drifts by 0.0046, which is stable. Shifted by 10 pixels it still overlaps by 0.980,
        // but its drift of 0.0093 ends the series.
        if (overlap >= 0.92 && motion <= 0.008) {
            next.stableFrames = liveDetection_.stableFrames + 1;
        }
    }
    // Stored after the comparison, which still needed the previous detection.
    liveDetection_ = next;
    liveOutlines_ = result.quads;
    selectedOutline_ = result.selectedIndex;
    liveDetectionTime_ = result.completedAtMs;
    // Candidates without a usable quad lead the preview to ask for all four corners to be moved
    // into view.
    documentPartlyOutside_ = result.candidateCount >= 1 && result.quads.isEmpty();
    if (result.status == 6) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "未识别到文档边界，请调整摆放或改用选区扫描。"), true);
    } else if (result.status == 0 && !capturing_) {
        // Not shown while capturing_ is set, so this text does not replace the status of a running
        // shot.
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已识别到 %1 份文档，可以拍照。").arg(result.quads.size()), false);
    }
}

QList<QPolygonF> CameraCapturePage::stableLiveOutlines() const
{
    // At least two matching analyses in a row are needed. Age is not checked here:
    // handlePreviewFrame() clears detections that are too old.
    return liveDetection_.stableFrames > 1 ? liveDetection_.quads : QList<QPolygonF>{};
}

// resetAutoCaptureTracking() clears documentFrameSize_, so a result still on its way at that
// moment fails the size check until a new frame sets the size again.
void CameraCapturePage::onDocumentAnalysis(const DocumentPreviewAnalysisResult& result)
{
    if (!isVisible() || isSecondaryCameraSelected() || currentCaptureMode() != int(CaptureMode::Document)
        || result.sourceSize != documentFrameSize_) {
        return;
    }
    documentClock_.start();
    // Without an outline neither the live contour nor page-turn capture can
    // work, and shots keep the whole frame: the preview's hint says so.
    liveDocumentModelMissing_ = result.modelMissing;
    if (result.status != 0 || result.boundary.size() < 3) {
        // The empty outline differs in point count from any later boundary, so the next good
        // result starts at a count of 1.
        liveDocumentStable_ = 0;
        liveDocumentAccepted_ = false;
        liveDocumentTime_ = result.completedAtMs;
        liveDocumentOutline_.clear();
        panel_->clearLiveContour();
        return;
    }
    bool steady = false;
    // Points are compared by index, which needs equal counts and an earlier result.
    if (liveDocumentOutline_.size() == result.boundary.size() && liveDocumentTime_ > 0) {
        const double s = qMax(1, qMin(result.sourceSize.width(), result.sourceSize.height()));
        double largest = 0.0;
        double sum = 0.0;
        for (int i = 0; i < result.boundary.size(); ++i) {
            const double d = QLineF(result.boundary.at(i), liveDocumentOutline_.at(i)).length();
            largest = qMax(largest, d);
            sum += d;
        }
        // No point may move more than 2% of the shorter side, and the mean may not exceed 1%. At
        // 1080 that is 21.6 and 10.8 pixels: four points moving 20, 5, 5 and 5 are steady, but
        // four moving 12 each are not, because their sum of 48 exceeds 43.2.
        steady = largest <= 0.02 * s && sum <= 0.01 * s * result.boundary.size();
    }
    // An unsteady outline is itself the first of a new series, hence 1. The cap keeps the count
    // from growing without end under a page that stays put.
    liveDocumentStable_ = steady ? qMin(100, liveDocumentStable_ + 1) : 1;
    liveDocumentAccepted_ = result.edgeEvidence;
    liveDocumentTime_ = result.completedAtMs;
    liveDocumentOutline_ = result.boundary;
    // Page-turn capture is withdrawn unless the outline has edge evidence and has held still for
    // two analyses in a row.
    if (!liveDocumentAccepted_ || liveDocumentStable_ <= 1) {
        withdrawFlatAutoCapture();
    }
}

void CameraCapturePage::resetAutoCaptureTracking()
{
    documentAnalyzer_->reset();
    // An invalid clock lets the next document frame be submitted at once.
    documentClock_.invalidate();
    documentFrameSize_ = QSize();
    liveDocumentOutline_.clear();
    liveDocumentStable_ = 0;
    liveDocumentAccepted_ = false;
    if (panel_) {
        panel_->clearLiveContour();
    }
    // Zero marks the outline as absent, both for drawing and for the steadiness comparison.
    liveDocumentTime_ = 0;
}

void CameraCapturePage::onFaceAnalysis(const FacePreviewAnalysisResult& result)
{
    if (!isVisible() || !isSecondaryCameraSelected() || result.sourceSize != lastFrameSize_) {
        return;
    }
    // Highlights are refreshed even during a shot; only the status text below gives way while a
    // still image or a job is outstanding.
    panel_->setFaceHighlights(result.faces, result.sourceSize);
    if (stillPending_ || inFlight_ > 0) {
        return;
    }
    // The macro only marks the text for translation and the lookup happens in translate() below,
    // so the context must be the same string in both places.
    const char* text = result.faces.size() == 1  ? QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage", "已检测到人脸，可以拍照。")
                       : result.faces.size() > 1 ? QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage", "检测到多张人脸，仍可拍照。")
                                                 : QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage", "未检测到人脸，仍可拍照。");
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", text), false);
}
