#pragma once

#include "doc-app/capture/capture_job_request.h"
#include "doc-app/capture/capture_job_result.h"
#include "doc-app/capture/capture_post_processor.h"
#include "doc-app/capture/capture_task_state.h"
#include "doc-imaging/color/color_optimizer.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSemaphore>
#include <QStringList>

#include <functional>

class ZxingWrapper;
#include <memory>

namespace doc::vision {
class IPageInstanceSegmenter;
}

// Turns one capture job into its result: the mode's pipeline with the
// shared steps and the post processor. Runs on a processing pool thread,
// polls the job's cancel flag between steps and never throws for a
// processing failure.
CaptureJobResult processCaptureJob(quint64 requestId, const CaptureJobRequest& request,
                                   const std::shared_ptr<CaptureTaskState>& state,
                                   const std::shared_ptr<doc::vision::IPageInstanceSegmenter>& segmenter);

// The curved-book mode; `jobTimer` runs from the job's start.
CaptureJobResult processBookCapture(quint64 requestId, const CaptureJobRequest& request,
                                    const std::shared_ptr<CaptureTaskState>& state,
                                    const std::shared_ptr<doc::vision::IPageInstanceSegmenter>& segmenter,
                                    const QElapsedTimer& jobTimer);

// The steps all modes share.
CaptureJobResult makeFailedCaptureJobResult(quint64 requestId, const CaptureJobRequest& request, int status,
                                            const QString& message);
QImage autoOrientCapturePage(const QImage& image, const CaptureJobRequest& request, qint64* elapsedMs);
QImage applyCaptureCustomOptions(const QImage& image, const CaptureJobRequest& request);

// How long the finishing of one page took, for the stage log.
struct CaptureFinishTimes {
    qint64 orientMs = 0;
    qint64 colorMs = 0;
    qint64 customMs = 0;
};

// The end every flat path gives a page, in this order: automatic
// orientation, `colourMode` when the request applies its colour mode,
// `beforeCustom` (what a mode adds of its own), the custom options.
QImage finishFlatCapturePage(const QImage& image, const CaptureJobRequest& request,
                             ColorOptimizer::ColorMode colourMode,
                             const std::function<QImage(const QImage&)>& beforeCustom = {},
                             CaptureFinishTimes* times = nullptr);
QList<CaptureBarcode> recognizeCaptureBarcodes(const QImage& image, const CaptureCustomSettings& custom,
                                               QStringList& warnings);
// With a given reader; one that is not available adds a warning and reads nothing.
QList<CaptureBarcode> recognizeCaptureBarcodes(const QImage& image, const CaptureCustomSettings& custom,
                                               QStringList& warnings, const ZxingWrapper& reader);
// Positive offsets trim the page, negative ones extend it with white.
QImage adjustCaptureEdges(const QImage& image, int widthOffset, int heightOffset);
void keepFullFrameWithoutBoundary(const CapturePostProcessOptions& options, const QImage& image,
                                  const CaptureJobRequest& request, CaptureJobResult& result);
void logCaptureStageTimings(quint64 requestId, const CaptureJobRequest& request, const CapturePostProcessResult& post,
                            qint64 colorMs, qint64 customMs);
bool isCaptureJobCancelledOrTimedOut(const CaptureTaskState& state, const CaptureJobRequest& request,
                                     const QElapsedTimer& jobTimer);
void failCaptureJobCancelledOrTimedOut(CaptureJobResult& result, quint64 requestId, const CaptureJobRequest& request,
                                       const CaptureTaskState& state);
bool isCaptureBarcodeRecognitionEnabled(const CaptureJobRequest& request);

// Book side processing.
QSemaphore& bookRectificationGate();

// Holds the gate's permit from the moment it is marked held until it is
// released or goes out of scope; gives it back once.
class BookRectificationGateGuard {
public:
    BookRectificationGateGuard() = default;
    ~BookRectificationGateGuard() { release(); }
    BookRectificationGateGuard(const BookRectificationGateGuard&) = delete;
    BookRectificationGateGuard& operator=(const BookRectificationGateGuard&) = delete;

    void markHeld() { held_ = true; }
    bool isHeld() const { return held_; }
    void release();

private:
    bool held_ = false;
};

void applyEdgeFingerCleanup(const CaptureJobRequest& request, CaptureJobPage& page);
QImage applyCaptureColorMode(const QImage& image, int colorMode, ColorOptimizer& optimizer, const QString& modelsRoot);
void appendCaptureJobPage(CaptureJobResult& result, const CaptureJobPage& page);
