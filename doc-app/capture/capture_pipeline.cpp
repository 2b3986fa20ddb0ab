/*
 * Takes one captured image through the steps of its mode and returns finished pages, a blank-page
 * mark or a failure. processCaptureJob checks the image and the cancel flag, starts the job timer
 * and picks a path; book captures go to processBookCapture, the rest are handled here. Each path
 * starts from startResult, which counts as succeeded, and appends pages or returns a failure
 * result in its place. The request is read-only, so paths that change options do so on a copy. The
 * cancel flag and the job timer are polled between steps, so a running step finishes before the
 * job stops.
 */
#include "doc-app/capture/capture_pipeline.h"

#include "doc-imaging/blank_page_analysis.h"
#include "doc-imaging/color/color_optimizer.h"
#include "doc-imaging/detection/document_detector.h"
#include "doc-imaging/document_straightener.h"
#include "doc-imaging/geometry/page_geometry.h"
#include "doc-imaging/planar_rect_cropper.h"
#include "doc-imaging/smart_document_enhancer.h"
#include "doc-imaging/tools/border_remover.h"
#include "doc-imaging/tools/corner_hole_tool.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>

namespace {

// The first argument of translate is the lookup context. It must match the context in the
// translation files exactly, or the source text is shown untranslated.
QString cancelledText()
{
    return QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator", "采集处理已取消");
}

// Whether the mode permits dropping blank pages at all. Callers combine it with the request's own
// detectBlank, so a setting carried over from another mode has no effect where the option is not
// offered.
bool deleteBlankAllowed(const CaptureJobRequest& request)
{
    return isCaptureOptionAllowed(request.mode, static_cast<int>(CaptureOptionKind::DeleteBlank), 0);
}

// The result fields every mode fills before it adds pages: those of a
// failure result without a failure; flat documents keep default book settings.
CaptureJobResult startResult(quint64 requestId, const CaptureJobRequest& request)
{
    // Status 0 is CaptureJobStatus::Succeeded, so the result counts as a success from the start,
    // and a path that adds pages need not set the status.
    CaptureJobResult result = makeFailedCaptureJobResult(requestId, request, 0, QString());
    if (request.mode == static_cast<int>(CaptureMode::Document)) {
        result.book = BookCaptureSettings();
    }
    return result;
}

// The job's own time-out, checked after a page and at the end of a mode.
bool timeoutCheckpoint(CaptureJobResult& result, quint64 requestId, const CaptureJobRequest& request,
                       const QElapsedTimer& jobTimer, const QString& message)
{
    // The limit itself still passes: with timeoutMs 10000 a job at 10000 ms goes on and one at
    // 10001 ms fails. Zero or a negative value switches the check off.
    if (request.timeoutMs > 0 && jobTimer.elapsed() > request.timeoutMs) {
        // Overwrites the whole result, so pages already finished are not handed out with a
        // time-out.
        result = makeFailedCaptureJobResult(requestId, request, static_cast<int>(CaptureJobStatus::TimedOut), message);
        return true;
    }
    return false;
}

// The flat modes pass this to timeoutCheckpoint. processDocument does not use it, as its time-outs
// go through failCaptureJobCancelledOrTimedOut.
QString timeoutText()
{
    return QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator", "采集处理超时");
}

// Wraps a finished image as a result page. Barcodes are read from the finished image, so cropping
// and colour changes affect what can be recognised.
CaptureJobPage makePage(const QImage& image, const QStringList& warnings, const CaptureJobRequest& request)
{
    CaptureJobPage page;
    page.image = image;
    // Must come before the barcode step, which receives page.warnings by reference; assigned
    // afterwards, this would wipe what the reader reported.
    page.warnings = warnings;
    if (isCaptureBarcodeRecognitionEnabled(request)) {
        page.barcodes = recognizeCaptureBarcodes(image, request.custom, page.warnings);
    }
    return page;
}

// Flat document path: blank test, page geometry, orientation, straightening, edge repair, colour,
// post processor, custom options. It yields at most one page, and `image` carries the output of
// one step to the next.
CaptureJobResult processDocument(quint64 requestId, const CaptureJobRequest& request, const CaptureTaskState& state,
                                 const QElapsedTimer& jobTimer)
{
    CaptureJobResult result = startResult(requestId, request);
    QImage image = request.image;
    QElapsedTimer stage;
    stage.start();
    // When it returns true, `result` has already been turned into the cancel or time-out outcome,
    // so the caller only has to return it.
    const auto interrupted = [&] {
        if (isCaptureJobCancelledOrTimedOut(state, request, jobTimer)) {
            failCaptureJobCancelledOrTimedOut(result, requestId, request, state);
            return true;
        }
        return false;
    };
    // `text` is a source literal marked with QT_TRANSLATE_NOOP, which only makes it known to the
    // translation tools. The lookup happens here at run time, and %1 then takes the step's own
    // message.
    const auto failStep = [&](const char* text, const QString& detail) {
        return makeFailedCaptureJobResult(
            requestId, request, static_cast<int>(CaptureJobStatus::Failed),
            QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator", text).arg(detail));
    };

    qint64 blankMs = 0;
    // Tested on the untouched capture before the costly steps. A blank page ends the job as a
    // success with blankPage set and no pages.
    if (request.postProcess.detectBlank && deleteBlankAllowed(request)) {
        const doc::imaging::BlankPageAnalysis blank =
            doc::imaging::analyzeBlankPage(image, request.postProcess.blankStrength);
        blankMs = stage.elapsed();
        if (blank.decision == doc::imaging::BlankPageDecision::Blank) {
            result.blankPage = true;
            return result;
        }
    }
    if (interrupted()) {
        return result;
    }

    qint64 geometryMs = 0;
    qint64 orientationMs = 0;
    bool geometryApplied = false;
    // A page kept whole when a crop was asked for says so, or the user finds
    // the desk around it only in the saved file.
    QString notCropped;
    if (request.postProcess.autoCrop && !doc::imaging::isPageGeometryModelPresent(request.modelsRoot)) {
        // The run would only detect the orientation, which the step below
        // detects again, and hand the page back unchanged.
        qInfo().noquote() << "[capture] document geometry skipped; retaining source: page geometry model is missing";
        notCropped = QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                                 "缺少页面几何模型");
    } else if (request.postProcess.autoCrop) {
        stage.restart();
        // The geometry step takes the opposite of the user's option: autoOrient on means the
        // orientation need not be kept.
        const bool keepOrientation = !request.postProcess.autoOrient;
        const doc::imaging::PageGeometryOutput geometry =
            doc::imaging::applyPageGeometry(image, request.modelsRoot, keepOrientation);
        // A null image fails the job. A skipped run is different: it still returns an image, and
        // the job goes on with the reason noted.
        if (geometry.image.isNull()) {
            return failStep(QT_TRANSLATE_NOOP("Quillo::doc-app/capture/capture_session_coordinator",
                                              "文档展平失败：%1"),
                            geometry.message);
        }
        image = geometry.image;
        if (geometry.status == doc::imaging::PageGeometrySkipped) {
            qInfo().noquote() << "[capture] document geometry skipped; retaining source:" << geometry.message;
            notCropped = QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                                     "未能确定页面边界");
        }
        // Decides two later steps: with geometry applied, the separate orientation step is left
        // out and the edge repair runs.
        geometryApplied = geometry.status == doc::imaging::PageGeometryApplied;
        orientationMs = geometry.orientationMs;
        // Orientation is timed inside the geometry call and logged on its own, so it is taken out
        // here: 120 ms in all with 45 ms of orientation leaves 75 ms. The floor of 0 covers two
        // clocks that disagree slightly.
        geometryMs = std::max<qint64>(0, stage.elapsed() - geometry.orientationMs);
    }
    if (interrupted()) {
        return result;
    }

    // Runs when no crop was asked for, the model is missing or geometry was not applied. Otherwise
    // applyPageGeometry has already dealt with the orientation under the same autoOrient option.
    if (!geometryApplied) {
        image = autoOrientCapturePage(image, request, &orientationMs);
    }
    if (interrupted()) {
        return result;
    }

    qint64 straightenMs = 0;
    // Limits the setting to one or two passes: 0 and 1 give 1, while 2 and 5 give 2.
    const int passes = request.straightenPasses < 2 ? 1 : 2;
    if (request.straighten) {
        stage.restart();
        const doc::imaging::DocumentStraightenResult straightened =
            doc::imaging::DocumentStraightener::process(image, passes, request.modelsRoot);
        // Either sign of failure ends the job, so the page is never replaced by a null image or by
        // one returned with an error status.
        if (straightened.status != 0 || straightened.image.isNull()) {
            return failStep(QT_TRANSLATE_NOOP("Quillo::doc-app/capture/capture_session_coordinator",
                                              "文档拉直失败：%1"),
                            straightened.message);
        }
        image = straightened.image;
        straightenMs = stage.elapsed();
    }
    if (interrupted()) {
        return result;
    }

    qint64 edgeRepairMs = 0;
    // Only a page cut out by the geometry step has its border cleaned. A page kept whole goes on
    // with its edges as captured.
    if (geometryApplied) {
        stage.restart();
        image = BorderRemover().removeBorderDefault(image);
        edgeRepairMs = stage.elapsed();
    }
    if (interrupted()) {
        return result;
    }

    qint64 colorMs = 0;
    if (request.applyColorMode) {
        stage.restart();
        // Colour mode 0 has its own enhancer, whose failure ends the job. The other modes are
        // mapped to a ColorOptimizer mode.
        if (request.colorMode == 0) {
            const doc::imaging::SmartDocumentEnhanceResult enhanced =
                doc::imaging::SmartDocumentEnhancer::process(image, request.modelsRoot, request.blackLevelCorrection);
            if (enhanced.status != 0 || enhanced.image.isNull()) {
                return failStep(QT_TRANSLATE_NOOP("Quillo::doc-app/capture/capture_session_coordinator",
                                                  "文档增强失败：%1"),
                                enhanced.message);
            }
            image = enhanced.image;
        } else {
            image = ColorOptimizer().optimize(image, doc::imaging::colorOptimizerModeForCapture(request.colorMode),
                                              request.modelsRoot);
        }
        colorMs = stage.elapsed();
    }
    if (interrupted()) {
        return result;
    }

    // The post processor gets a copy with border removal and blank detection off, because this
    // path has already settled both above. Left on, they would act a second time on the changed
    // page.
    CapturePostProcessOptions options = request.postProcess;
    options.removeBorder = false;
    options.detectBlank = false;
    const CapturePostProcessResult post = CapturePostProcessor().postProcessCapturedPage(image, options);
    // Restarted after the post processor, so customMs covers the custom options and the barcode
    // reading but not the post processing.
    stage.restart();
    const QImage page = applyCaptureCustomOptions(post.image, request);
    CaptureJobPage jobPage;
    if (!page.isNull()) {
        QStringList warnings = post.warnings;
        // Put in front of the other warnings, so the missing crop is read first. With no geometry
        // model the text becomes "未裁剪：缺少页面几何模型，已保留整幅画面".
        if (!notCropped.isEmpty()) {
            warnings.prepend(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                                         "未裁剪：%1，已保留整幅画面")
                                 .arg(notCropped));
        }
        jobPage = makePage(page, warnings, request);
        jobPage.notCroppedReason = notCropped;
    }
    const qint64 customMs = stage.elapsed();
    // Comes before the null check, so a job cancelled during the last steps is reported as
    // cancelled even if it produced no image.
    if (interrupted()) {
        return result;
    }
    if (page.isNull()) {
        return makeFailedCaptureJobResult(
            requestId, request, static_cast<int>(CaptureJobStatus::Failed),
            QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator", "文档处理未生成有效图像"));
    }
    // Each arg call fills the lowest marker still open, so the calls must follow the marker
    // numbers and not the text order: edgeRepairMs is %14 and comes last. Input is the size of the
    // capture, output that of the finished page.
    qInfo().noquote() << QStringLiteral("[PERF][document.capture] requestId=%1 input=%2x%3 output=%4x%5 blankMs=%6 "
                                        "geometryMs=%7 straightenMs=%8 passes=%9 orientationMs=%10 colorMs=%11 "
                                        "customMs=%12 totalMs=%13 edgeRepairMs=%14")
                             .arg(requestId)
                             .arg(request.image.width())
                             .arg(request.image.height())
                             .arg(page.width())
                             .arg(page.height())
                             .arg(blankMs)
                             .arg(geometryMs)
                             .arg(straightenMs)
                             .arg(request.straighten ? passes : 0)
                             .arg(orientationMs)
                             .arg(colorMs)
                             .arg(customMs)
                             .arg(jobTimer.elapsed())
                             .arg(edgeRepairMs);
    result.pages.append(jobPage);
    return result;
}

// Cuts the selected rectangles out of the capture and finishes each as its own page, in the order
// of the selection.
CaptureJobResult processRegions(quint64 requestId, const CaptureJobRequest& request, const CaptureTaskState& state,
                                const QElapsedTimer& jobTimer)
{
    CaptureJobResult result = startResult(requestId, request);
    QList<QRect> taken = request.regions;
    // The single region counts only when the list is empty; with both set, the list wins.
    if (taken.isEmpty() && !request.region.isEmpty()) {
        taken.append(request.region);
    }
    // At most 20 selections are processed; the first 20 in list order are kept.
    if (taken.size() > 20) {
        taken.resize(20);
    }
    QList<QRect> kept;
    for (const QRect& rect : std::as_const(taken)) {
        // Clips to the image: on one 1000 pixels wide, a rectangle starting at x 900 with width
        // 200 keeps 100 columns. One lying fully outside becomes empty and is dropped.
        const QRect inside = rect.intersected(request.image.rect());
        if (!inside.isEmpty()) {
            kept.append(inside);
        }
    }
    // Reported as EmptyImage although the capture itself has pixels: no selection overlaps it.
    if (kept.isEmpty()) {
        return makeFailedCaptureJobResult(
            requestId, request, static_cast<int>(CaptureJobStatus::EmptyImage),
            QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator", "手动采集区域无效"));
    }
    // Border removal is off for selections whatever the request says, while blank detection stays
    // on if both the user and the mode allow it.
    CapturePostProcessOptions options = request.postProcess;
    options.removeBorder = false;
    options.removeBorderStrength = 0;
    options.detectBlank = options.detectBlank && deleteBlankAllowed(request);
    bool blankSeen = false;
    for (const QRect& rect : std::as_const(kept)) {
        // Checked before each region. A cancelled job returns no pages, not even those already
        // finished.
        if (state.cancelled.load()) {
            return makeFailedCaptureJobResult(requestId, request, static_cast<int>(CaptureJobStatus::Cancelled),
                                              cancelledText());
        }
        const CapturePostProcessResult post =
            CapturePostProcessor().postProcessCapturedPage(request.image.copy(rect), options);
        // A blank selection is left out on its own; the remaining ones are still processed.
        if (post.blankPage) {
            blankSeen = true;
        } else {
            const QImage page = finishFlatCapturePage(post.image, request,
                                                      doc::imaging::colorOptimizerModeForCapture(request.colorMode));
            if (!page.isNull()) {
                result.pages.append(makePage(page, post.warnings, request));
            }
        }
        // Also checked after the last region, so a job that ends too late fails even with all its
        // pages complete.
        if (timeoutCheckpoint(result, requestId, request, jobTimer, timeoutText())) {
            return result;
        }
    }
    // Counts the selections lost to clipping. `taken` has been cut to 20 by now, so those beyond
    // the limit are not part of the number.
    const qsizetype skipped = taken.size() - kept.size();
    // Warnings belong to pages, so the notice needs a first page to hang on.
    if (skipped > 0 && !result.pages.isEmpty()) {
        result.pages.first().warnings.append(
            QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator", "已跳过 %1 个无效选区")
                .arg(skipped));
    }
    // Without pages, one blank selection is enough to call the job blank; if none was blank, it
    // failed.
    if (result.pages.isEmpty()) {
        if (blankSeen) {
            result.blankPage = true;
        } else {
            return makeFailedCaptureJobResult(requestId, request, static_cast<int>(CaptureJobStatus::Failed),
                                              QCoreApplication::translate(
                                                  "Quillo::doc-app/capture/capture_session_coordinator",
                                                  "选区处理未生成有效图像"));
        }
    }
    return result;
}

// The common end of the ID-card, duplex and keep-original paths.
void finishFlatModes(CaptureJobResult& result, quint64 requestId, const CaptureJobRequest& request,
                     const QElapsedTimer& jobTimer)
{
    // An empty page list is legitimate only with blankPage set; otherwise the caller would get a
    // success with nothing in it.
    if (result.pages.isEmpty() && !result.blankPage) {
        result = makeFailedCaptureJobResult(
            requestId, request, static_cast<int>(CaptureJobStatus::Failed),
            QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator", "采集后处理未生成有效图像"));
    }
    // Runs last, so a time-out overrides both finished pages and the failure set above. The return
    // value is not needed, as callers return `result` next anyway.
    timeoutCheckpoint(result, requestId, request, jobTimer, timeoutText());
}

// Finishes the frame without looking for a boundary. It serves ID card and duplex captures with
// autoCrop off and modes that have no path of their own.
CaptureJobResult processKeepOriginal(quint64 requestId, const CaptureJobRequest& request,
                                     const QElapsedTimer& jobTimer)
{
    CaptureJobResult result = startResult(requestId, request);
    CapturePostProcessOptions options = request.postProcess;
    // For these two modes border removal is off even when requested; other modes keep the
    // request's setting.
    if (request.mode == static_cast<int>(CaptureMode::IdCard) || request.mode == static_cast<int>(CaptureMode::Duplex)) {
        options.removeBorder = false;
    }
    options.detectBlank = options.detectBlank && deleteBlankAllowed(request);
    CapturePostProcessResult post = CapturePostProcessor().postProcessCapturedPage(request.image, options);
    result.blankPage = post.blankPage;
    if (post.blankPage) {
        logCaptureStageTimings(requestId, request, post, 0, 0);
        return result;
    }
    CaptureFinishTimes times;
    const QImage page = finishFlatCapturePage(
        post.image, request, doc::imaging::colorOptimizerModeForCapture(request.colorMode), {}, &times);
    // Orientation can take time in the post processor and again in the finishing, so the log gets
    // the sum.
    post.orientMs += times.orientMs;
    logCaptureStageTimings(requestId, request, post, times.colorMs, times.customMs);
    if (!page.isNull()) {
        result.pages.append(makePage(page, post.warnings, request));
    }
    finishFlatModes(result, requestId, request, jobTimer);
    return result;
}

// Negative sides count as 0, so an empty or inverted box has no area instead of a misleading
// positive or negative one.
double boxArea(const QRectF& box)
{
    return std::max(0.0, box.width()) * std::max(0.0, box.height());
}

// Cuts ID cards or duplex sides out of the frame: choose candidate quads, crop each, finish each
// as a page. When no boundary holds, ID cards fall back to the full frame, while duplex stops with
// an error.
CaptureJobResult processCards(quint64 requestId, const CaptureJobRequest& request, const CaptureTaskState& state,
                              const QElapsedTimer& jobTimer)
{
    CaptureJobResult result = startResult(requestId, request);
    const bool duplex = request.mode == static_cast<int>(CaptureMode::Duplex);
    CapturePostProcessOptions options = request.postProcess;
    options.removeBorder = false;
    options.detectBlank = options.detectBlank && deleteBlankAllowed(request);
    // Tests the whole frame first. `options` keeps detectBlank, so the post processor tests each
    // cropped card again.
    if (options.detectBlank) {
        const doc::imaging::BlankPageAnalysis blank =
            doc::imaging::analyzeBlankPage(request.image, options.blankStrength);
        if (blank.decision == doc::imaging::BlankPageDecision::Blank) {
            result.blankPage = true;
            return result;
        }
    }

    // Duplex takes one side per capture, so several targets are possible for ID cards only.
    const bool multiTarget = request.multiTarget && request.mode == static_cast<int>(CaptureMode::IdCard);
    const PreviewDocumentQuads& preview = request.previewQuads;
    // The quads are in pixels of the preview's source, so they fit only a capture of exactly that
    // size. Steady means at least two stable frames, overlap of 0.92 or more and drift up to
    // 0.008; the defaults of overlap 0 and drift 1 do not qualify.
    const bool steadyPreview = request.image.size() == preview.sourceSize && preview.isUsable()
                               && preview.stableFrames > 1 && preview.overlap >= 0.92 && preview.drift <= 0.008;
    QList<QPolygonF> candidates;
    int selected = 0;
    bool detectedOnStill = false;
    // Order of preference: steady preview quads, then the quads shown to the user, then a
    // four-point fallback quad. Detection on the capture runs only when none of these exists.
    if (steadyPreview) {
        candidates = preview.quads;
        selected = preview.selectedIndex;
    } else if (request.postProcess.shownQuads.isEmpty() && request.postProcess.fallbackQuad.size() != 4) {
        candidates = doc::imaging::detectDocumentCorners(request.image, duplex ? 1 : 0, multiTarget);
        detectedOnStill = true;
    } else if (!request.postProcess.shownQuads.isEmpty()) {
        candidates = request.postProcess.shownQuads;
    } else {
        candidates = {request.postProcess.fallbackQuad};
    }
    if (!multiTarget && !candidates.isEmpty()) {
        // Clamps the index into the list: -1 becomes 0, and 5 with three candidates becomes 2.
        const qsizetype index = std::max<qsizetype>(0, std::min<qsizetype>(candidates.size() - 1, selected));
        candidates = {candidates.at(index)};
    }
    doc::imaging::QuadDetectionResult reference;
    // A second, independent detection for ID cards, used below to confirm the candidates. Duplex
    // skips it and accepts its candidate directly.
    if (!duplex) {
        reference = DocumentDetector().detectQuadWithFallback(request.image, 0);
    }
    const QRectF referenceBox = reference.quad.boundingRect();

    bool cropFailed = false;
    QString cropMessage;
    bool blankSeen = false;
    QElapsedTimer stage;
    for (const QPolygonF& candidate : std::as_const(candidates)) {
        if (state.cancelled.load()) {
            return makeFailedCaptureJobResult(requestId, request, static_cast<int>(CaptureJobStatus::Cancelled),
                                              cancelledText());
        }
        bool trusted = duplex;
        if (!duplex && reference.method == 2) {
            const QRectF box = candidate.boundingRect();
            const double intersection = boxArea(box.intersected(referenceBox));
            const double united = boxArea(box) + boxArea(referenceBox) - intersection;
            // Intersection over union of the bounding boxes. A 400x250 candidate inside a 420x250
            // reference gives 100000 / 105000, about 0.95, and passes; if only half of it
            // overlaps, 50000 / 155000, about 0.32, does not. The check on `united` comes first
            // and keeps the division away from zero.
            trusted = united > 1.0 && intersection / united >= 0.55;
        }
        stage.start();
        doc::imaging::PlanarRectCropOptions crop;
        // The agreement found above selects the crop's detection mode here and the colour mode
        // further down.
        crop.detectionMode = trusted ? 1 : 0;
        crop.evidence = detectedOnStill ? 1 : 0;
        crop.previewQuad = QList<QPointF>(candidate.cbegin(), candidate.cend());
        crop.detectWhenNoQuad = false;
        // Orientation is left to finishFlatCapturePage, which applies it after the blank test.
        crop.autoOrient = false;
        crop.minOrientConfidence = 0.6;
        crop.minStepSupport = 0.55;
        crop.minStepConsistency = 0.5;
        crop.maxLineResidual = 0.003;
        crop.searchBandFraction = 0.04;
        crop.minDeskewDegrees = 0.15;
        crop.edgeMarginPx = duplex ? 1 : 0;
        const doc::imaging::PlanarRectCropResult cropped = doc::imaging::cropPlanarRect(request.image, crop);
        qInfo().noquote() << QStringLiteral("[PERF][planar-rect-crop] evidence=%1 support=%2 deskew=%3 applied=%4 "
                                            "orient=%5 perspective=%6 rectified=%7 elapsedMs=%8")
                                 .arg(cropped.evidence)
                                 .arg(cropped.minimumEdgeSupport(), 0, 'f', 3)
                                 .arg(cropped.deskewAngle, 0, 'f', 3)
                                 .arg(cropped.deskewApplied ? 1 : 0)
                                 .arg(cropped.orientAngle)
                                 .arg(cropped.perspectiveDetected ? 1 : 0)
                                 .arg(cropped.perspectiveRectified ? 1 : 0)
                                 .arg(stage.elapsed());
        // One failed crop ends the loop instead of skipping the card, since the fallback below
        // then covers the whole frame.
        if (cropped.image.isNull() || cropped.quad.size() != 4) {
            cropFailed = true;
            cropMessage = cropped.message;
            break;
        }
        const CapturePostProcessResult post = CapturePostProcessor().postProcessCapturedPage(cropped.image, options);
        if (post.blankPage) {
            blankSeen = true;
            continue;
        }
        QStringList warnings = post.warnings + cropped.notes;
        ColorOptimizer::ColorMode mode = doc::imaging::colorOptimizerModeForCapture(request.colorMode);
        // For a confirmed card the two automatic modes give way to the card texture mode; any
        // other colour choice stays as the user set it. It takes effect only if the request
        // applies its colour mode.
        if (trusted && (mode == ColorOptimizer::SmartEnhance || mode == ColorOptimizer::AutoOptimize)) {
            mode = ColorOptimizer::IdCardTexture;
        }
        const bool corners = duplex ? request.duplex.cornerWhitespace : request.cornerWhitespace;
        // The callback runs after the colour step and before the custom options. Corners are
        // rounded first, then ID cards get their edge offsets; if rounding yields nothing, the
        // square card is kept.
        const QImage page = finishFlatCapturePage(post.image, request, mode, [&](QImage card) {
            if (corners && !card.isNull()) {
                const QImage rounded = doc::imaging::applyCaptureRoundCorners(card, card.rect(), 0);
                if (!rounded.isNull()) {
                    card = rounded;
                }
            }
            return duplex ? card : adjustCaptureEdges(card, request.cropWidthOffset, request.cropHeightOffset);
        });
        if (!page.isNull()) {
            result.pages.append(makePage(page, warnings, request));
        }
    }

    const auto stopDuplex = [&](const QString& message) {
        return makeFailedCaptureJobResult(requestId, request, static_cast<int>(CaptureJobStatus::BoundaryNotFound),
                                          message);
    };
    if (cropFailed) {
        if (duplex) {
            return stopDuplex(!cropMessage.isEmpty()
                                  ? cropMessage
                                  : QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                                                "实体边不可靠，双面合成已暂停"));
        }
        // Drops cards finished before the failure. If the third of three fails, the first two
        // would otherwise be delivered beside the full frame that already contains them.
        result.pages.clear();
        keepFullFrameWithoutBoundary(options, request.image, request, result);
    } else if (candidates.isEmpty()) {
        if (duplex) {
            return stopDuplex(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                                          "未识别到清晰的证件边界，双面合成已暂停"));
        }
        keepFullFrameWithoutBoundary(options, request.image, request, result);
    } else if (result.pages.isEmpty() && blankSeen) {
        // Every crop worked but no page came out and at least one card was blank. Without this
        // mark finishFlatModes would turn the job into a failure.
        result.blankPage = true;
    }
    finishFlatModes(result, requestId, request, jobTimer);
    return result;
}

} // namespace

CaptureJobResult processCaptureJob(quint64 requestId, const CaptureJobRequest& request,
                                   const std::shared_ptr<CaptureTaskState>& state,
                                   const std::shared_ptr<doc::vision::IPageInstanceSegmenter>& segmenter)
{
    // Pixels must already be in request.image; a scanner page descriptor alone does not count.
    // This comes before the cancel check, so an empty job reports EmptyImage even when cancelled.
    if (request.image.isNull()) {
        return makeFailedCaptureJobResult(
            requestId, request, static_cast<int>(CaptureJobStatus::EmptyImage),
            QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator", "采集图像为空"));
    }
    // Starts here, so time the job spent waiting beforehand does not count towards timeoutMs.
    QElapsedTimer jobTimer;
    jobTimer.start();
    if (state && state->cancelled.load()) {
        return makeFailedCaptureJobResult(requestId, request, static_cast<int>(CaptureJobStatus::Cancelled),
                                          cancelledText());
    }
    // A job without shared state still reads a cancel flag.
    const std::shared_ptr<CaptureTaskState> taskState = state ? state : std::make_shared<CaptureTaskState>();
    // Decided before the mode is looked at, so the page leaves with its original pixels, no
    // barcodes and no time-out check.
    if (request.skipProcessing) {
        CaptureJobResult result = startResult(requestId, request);
        CaptureJobPage page;
        page.image = request.image;
        result.pages.append(page);
        return result;
    }
    switch (static_cast<CaptureMode>(request.mode)) {
    case CaptureMode::Region:
        return processRegions(requestId, request, *taskState, jobTimer);
    case CaptureMode::Book:
        return processBookCapture(requestId, request, taskState, segmenter, jobTimer);
    case CaptureMode::Document:
        return processDocument(requestId, request, *taskState, jobTimer);
    case CaptureMode::IdCard:
    case CaptureMode::Duplex:
        // Without autoCrop no boundary is wanted, so these modes leave the switch and take the
        // keep-original path.
        if (request.postProcess.autoCrop) {
            return processCards(requestId, request, *taskState, jobTimer);
        }
        break;
    default:
        break;
    }
    return processKeepOriginal(requestId, request, jobTimer);
}
