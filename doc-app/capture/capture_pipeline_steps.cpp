/*
 * Holds the steps that turn a captured picture into a finished page, along with helpers for
 * barcodes, timing logs and jobs that fail, are cancelled or run out of time. A flat page goes
 * through finishFlatCapturePage: text orientation, colour mode, an optional hook, then
 * applyCaptureCustomOptions for holes, turning, cropping, head colour and paper size. Steps such
 * as orientation, hole filling and paper fitting hand back the picture they were given when their
 * tool or canvas yields nothing. No state is kept between calls, so everything a step needs
 * arrives through the request or its arguments.
 */
#include "doc-app/capture/capture_pipeline.h"

#include "doc-imaging/color/color_optimizer.h"
#include "doc-imaging/geometry/page_geometry.h"
#include "doc-imaging/tools/auto_orient_tool.h"
#include "doc-imaging/tools/corner_hole_tool.h"
#include "doc-imaging/tools/doc_color_ops.h"
#include "doc-recognition/barcode/zxing_wrapper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

bool allowed(const CaptureJobRequest& request, CaptureOptionKind kind)
{
    return isCaptureOptionAllowed(request.mode, static_cast<int>(kind), request.book.pageSelection);
}

// Limits a margin to 30 percent, so two opposite margins still leave about 40 percent of the side.
// 5 percent of 2480 pixels gives 124; a setting of 45 counts as 30 and gives 744.
int percentOf(int percent, int length)
{
    return static_cast<int>(std::lround(std::clamp(percent, 0, 30) * static_cast<double>(length) / 100.0));
}

QImage professionalCrop(const QImage& image, const CaptureCustomSettings& custom)
{
    const int top = percentOf(custom.cropTop, image.height());
    const int bottom = percentOf(custom.cropBottom, image.height());
    const int left = percentOf(custom.cropLeft, image.width());
    const int right = percentOf(custom.cropRight, image.width());
    const QRect inner(left, top, image.width() - left - right, image.height() - top - bottom);
    // On a tiny picture the margins could leave next to nothing, so below 8 pixels in either
    // direction the crop is skipped and the page stays whole.
    if (inner.width() < 8 || inner.height() < 8) {
        return image;
    }
    if (!custom.cropAsWhitespace) {
        return image.copy(inner);
    }
    // The margins are painted over and the pixel size stays the same. Converting to RGB32 comes
    // first because QPainter cannot draw on palette images.
    QImage whitened = image.convertToFormat(QImage::Format_RGB32);
    const QColor colour = custom.canvasColor.isValid() ? custom.canvasColor : QColor(Qt::white);
    QPainter painter(&whitened);
    painter.fillRect(QRect(0, 0, image.width(), top), colour);
    painter.fillRect(QRect(0, image.height() - bottom, image.width(), bottom), colour);
    // The top and bottom strips already cover the corners, so the side strips span only the inner
    // height.
    painter.fillRect(QRect(0, top, left, inner.height()), colour);
    painter.fillRect(QRect(image.width() - right, top, right, inner.height()), colour);
    painter.end();
    return whitened;
}

// Places the page on a canvas of the chosen paper size. The custom resolution wins when it is
// above zero, otherwise the request's own applies. Without a usable paper size, or when the canvas
// cannot be allocated, the page comes back unchanged.
QImage unifyPageSize(const QImage& image, const CaptureJobRequest& request)
{
    const CaptureCustomSettings& custom = request.custom;
    const int dpi = custom.targetDpi > 0 ? custom.targetDpi : request.dpi;
    QSize paper = paperPixelSize(custom.targetPaper, dpi, QSize());
    if (!paper.isValid() || paper.isEmpty()) {
        return image;
    }
    // 2 forces landscape and 1 portrait; any other value follows the picture, where a square one
    // counts as portrait.
    const bool landscape = custom.paperOrientation == 2   ? true
                           : custom.paperOrientation == 1 ? false
                                                          : image.width() > image.height();
    // The paper is swapped only if it lies the wrong way round: 1240 by 1754 becomes 1754 by 1240
    // for a landscape page.
    if ((paper.width() > paper.height()) != landscape) {
        paper.transpose();
    }
    QImage canvas(paper, QImage::Format_RGB32);
    if (canvas.isNull()) {
        return image;
    }
    canvas.fill(custom.canvasColor.isValid() ? custom.canvasColor : QColor(Qt::white));
    QSize drawn = paper;
    // A canvasFit of 2 stretches the picture to the full paper, 1 covers the paper and lets the
    // excess fall off the canvas, and any other value fits the whole picture inside.
    if (custom.canvasFit != 2) {
        drawn = image.size().scaled(paper, custom.canvasFit == 1 ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    }
    // Alignment 2 means the far edge, 1 the centre, anything else the near edge. The free space is
    // negative when the picture covers the paper: a 1000 by 1000 page on 1000 by 1400 is drawn
    // 1400 wide, so centring gives x = -200 and trims both sides equally.
    const auto offset = [](int alignment, int free) {
        return alignment == 2 ? free : alignment == 1 ? free / 2 : 0;
    };
    const QRect target(offset(custom.horizontalAlignment, paper.width() - drawn.width()),
                       offset(custom.verticalAlignment, paper.height() - drawn.height()), drawn.width(),
                       drawn.height());
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, image);
    painter.end();
    return canvas;
}

} // namespace

// Copies the identifying fields of the request, so that the failure can be matched to its shot,
// and keeps the captured picture as sourceImage.
CaptureJobResult makeFailedCaptureJobResult(quint64 requestId, const CaptureJobRequest& request, int status,
                                            const QString& message)
{
    CaptureJobResult result;
    result.requestId = requestId;
    result.sequence = request.sequence;
    result.dpi = request.dpi;
    result.source = request.source;
    result.mode = request.mode;
    result.book = request.book;
    result.status = status;
    result.message = message;
    result.sourceImage = request.image;
    return result;
}

// Writes elapsedMs only when the tool has actually run; on the early return the caller's value
// stands, which is why finishFlatCapturePage starts it at 0.
QImage autoOrientCapturePage(const QImage& image, const CaptureJobRequest& request, qint64* elapsedMs)
{
    if (image.isNull() || !request.postProcess.autoOrient || !allowed(request, CaptureOptionKind::Rotation)) {
        return image;
    }
    QElapsedTimer timer;
    timer.start();
    const QImage upright =
        doc::imaging::applyAutoOrientTool(QStringLiteral("auto-orient-text"), image, QVariantMap());
    if (elapsedMs) {
        *elapsedMs = timer.elapsed();
    }
    return upright.isNull() ? image : upright;
}

// Orientation comes first, so that the colour step, the hook and the custom options all work on
// the upright page. The times are filled in only if the caller asks for them.
QImage finishFlatCapturePage(const QImage& image, const CaptureJobRequest& request,
                             ColorOptimizer::ColorMode colourMode,
                             const std::function<QImage(const QImage&)>& beforeCustom, CaptureFinishTimes* times)
{
    qint64 orientMs = 0;
    QImage page = autoOrientCapturePage(image, request, &orientMs);
    QElapsedTimer stage;
    stage.start();
    qint64 colorMs = 0;
    if (request.applyColorMode && !page.isNull()) {
        page = ColorOptimizer().optimize(page, colourMode, request.modelsRoot);
        colorMs = stage.elapsed();
    }
    // The hook also runs when the page is null, so it has to cope with that. Its own duration
    // appears in none of the reported times, because the stage timer restarts after it.
    if (beforeCustom) {
        page = beforeCustom(page);
    }
    stage.restart();
    page = applyCaptureCustomOptions(page, request);
    if (times) {
        *times = CaptureFinishTimes{orientMs, colorMs, stage.elapsed()};
    }
    return page;
}

// The order of the steps matters: hole sides refer to the page before the manual turn, crop
// margins to the page after it, and the paper size comes last so that no later step changes the
// final dimensions. Each step needs both its setting and the permission of the capture mode.
QImage applyCaptureCustomOptions(const QImage& input, const CaptureJobRequest& request)
{
    const CaptureCustomSettings& custom = request.custom;
    QImage image = input;
    if (!image.isNull() && allowed(request, CaptureOptionKind::HoleFill) && custom.holeFill) {
        doc::imaging::PunchHoleFillSettings holes;
        holes.minDiameter = custom.holeMinDiameter;
        holes.maxDiameter = custom.holeMaxDiameter;
        holes.left = custom.fillLeftHoles;
        holes.right = custom.fillRightHoles;
        holes.top = custom.fillTopHoles;
        holes.bottom = custom.fillBottomHoles;
        const QImage filled = doc::imaging::applyCaptureHoleFill(image, holes);
        if (!filled.isNull()) {
            image = filled;
        }
    }
    // A stored angle outside -180..180 names the same turn wrapped, never a
    // clamped one: 270 is a quarter turn back, not a half turn.
    const int degrees = ((custom.rotationDegrees % 360) + 540) % 360 - 180;
    // 180 and -180 are the same half turn, and the formula above yields -180 for both. For 270 it
    // computes 810 % 360 - 180 = -90.
    const int turn = degrees == -180 ? 180 : degrees;
    if (!image.isNull() && allowed(request, CaptureOptionKind::Rotation) && custom.rotationEnabled
        && (turn != 0 || custom.flipHorizontal || custom.flipVertical)) {
        QTransform transform;
        // QTransform applies the operation added last to the points first, so the page is turned
        // and then mirrored. A horizontal flip therefore swaps left and right of the turned page,
        // not of the original one.
        transform.scale(custom.flipHorizontal ? -1 : 1, custom.flipVertical ? -1 : 1);
        transform.rotate(turn);
        image = image.transformed(transform, Qt::SmoothTransformation);
    }
    if (!image.isNull() && allowed(request, CaptureOptionKind::ProfessionalCrop) && custom.professionalCrop) {
        image = professionalCrop(image, custom);
    }
    if (!image.isNull() && allowed(request, CaptureOptionKind::HeadDocument) && (custom.redHead || custom.greenHead)) {
        // Red wins when both head colours are switched on.
        const QImage recoloured = doc::imaging::applyDocHeadColor(image, custom.redHead ? 0 : 1, QRect(), QColor());
        if (!recoloured.isNull()) {
            image = recoloured;
        }
    }
    if (!image.isNull() && allowed(request, CaptureOptionKind::UnifySize) && custom.unifySize) {
        image = unifyPageSize(image, request);
    }
    return image;
}

// Convenience form that builds a default reader for this one call; the overload below does the
// work with a reader of the caller's choice.
QList<CaptureBarcode> recognizeCaptureBarcodes(const QImage& image, const CaptureCustomSettings& custom,
                                               QStringList& warnings)
{
    return recognizeCaptureBarcodes(image, custom, warnings, ZxingWrapper());
}

QList<CaptureBarcode> recognizeCaptureBarcodes(const QImage& image, const CaptureCustomSettings& custom,
                                               QStringList& warnings, const ZxingWrapper& reader)
{
    // A missing reader is no failure: the page is kept and says why it has no codes.
    if (!reader.isAvailable()) {
        warnings.append(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                                    "二维码和条码识别暂不可用，已跳过此步骤"));
        return {};
    }
    ZxingWrapper::ReadOptions options;
    options.matrixCodes = custom.recognizeMatrixCodes;
    options.linearCodes = custom.recognizeLinearCodes;
    options.enhancedRetry = custom.barcodeEnhancedRetry;
    QList<CaptureBarcode> barcodes;
    for (const ZxingWrapper::BarcodeResult& found : reader.readBarcodes(image, options)) {
        const QRectF& box = found.boundingBox;
        barcodes.append(CaptureBarcode{found.text, found.format, box.x(), box.y(), box.width(), box.height()});
    }
    return barcodes;
}

// Asks with page selection 0, so unlike the checks made through allowed() the answer does not
// depend on the book settings.
bool isCaptureBarcodeRecognitionEnabled(const CaptureJobRequest& request)
{
    return request.custom.barcodeRecognition
           && isCaptureOptionAllowed(request.mode, static_cast<int>(CaptureOptionKind::BarcodeRecognition), 0);
}

// Positive offsets cut pixels off, negative ones add white, each total being split over two
// opposite edges. A width offset of 20 on a 1000 pixel page starts at x = 10 and keeps 980. With
// an odd offset such as 5, the left edge loses 2 and the right one 3.
QImage adjustCaptureEdges(const QImage& image, int widthOffset, int heightOffset)
{
    if (image.isNull() || (widthOffset == 0 && heightOffset == 0)) {
        return image;
    }
    const int W = std::clamp(widthOffset, -100, 100);
    const int H = std::clamp(heightOffset, -100, 100);
    if (widthOffset >= 0 && heightOffset >= 0) {
        const QRect cut(W / 2, H / 2, image.width() - W, image.height() - H);
        return cut.width() < 8 || cut.height() < 8 ? image : image.copy(cut);
    }
    const int ex = W < 0 ? -W : 0;
    const int ey = H < 0 ? -H : 0;
    QImage extended(image.width() + ex, image.height() + ey, QImage::Format_RGB32);
    if (extended.isNull()) {
        return image;
    }
    extended.fill(Qt::white);
    QPainter painter(&extended);
    painter.drawImage(QPoint(ex / 2, ey / 2), image);
    painter.end();
    // With mixed signs the page is first extended in one direction and then cut in the other.
    // Offsets of -20 and 10 add 10 white pixels left and right, then take 5 rows off the top and 5
    // off the bottom.
    if (widthOffset > 0 || heightOffset > 0) {
        const int cutW = widthOffset > 0 ? W : 0;
        const int cutH = heightOffset > 0 ? H : 0;
        return extended.copy(cutW / 2, cutH / 2, extended.width() - cutW, extended.height() - cutH);
    }
    return extended;
}

// Fallback for a shot without a dependable page outline. Border removal is switched off on a copy
// of the options, since it could trim the very frame that is meant to be kept. The warnings travel
// with the page, so a null page adds neither.
void keepFullFrameWithoutBoundary(const CapturePostProcessOptions& options, const QImage& image,
                                  const CaptureJobRequest& request, CaptureJobResult& result)
{
    CapturePostProcessOptions whole = options;
    whole.removeBorder = false;
    const CapturePostProcessResult post = CapturePostProcessor().postProcessCapturedPage(image, whole);
    QStringList warnings = post.warnings;
    warnings.append(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                                "未找到可靠边界，已保留完整画面"));
    const QImage page =
        finishFlatCapturePage(post.image, request, doc::imaging::colorOptimizerModeForCapture(request.colorMode));
    if (!page.isNull()) {
        CaptureJobPage jobPage;
        jobPage.image = page;
        jobPage.warnings = warnings;
        result.pages.append(jobPage);
    }
}

void logCaptureStageTimings(quint64 requestId, const CaptureJobRequest& request, const CapturePostProcessResult& post,
                            qint64 colorMs, qint64 customMs)
{
    // Each arg() fills the lowest placeholder still open, so the calls must stay in the order of
    // the numbers in the text. Stages written as 0 are constants and are not measured here.
    qInfo().noquote() << QStringLiteral("[PERF][capture.stage] requestId=%1 sequence=%2 blankMs=%3 borderMs=%4 "
                                        "deskewMs=0 orientMs=%5 colorMs=%6 customMs=%7 autoCropMs=0 whitenMs=0 "
                                        "enhanceMs=0 qualityMs=%8 blankPage=%9")
                             .arg(requestId)
                             .arg(request.sequence)
                             .arg(post.blankMs)
                             .arg(post.borderMs)
                             .arg(post.orientMs)
                             .arg(colorMs)
                             .arg(customMs)
                             .arg(post.qualityMs)
                             .arg(post.blankPage ? 1 : 0);
}

// A timeout of zero or less means no limit, and a job that has used exactly its limit may still go
// on.
bool isCaptureJobCancelledOrTimedOut(const CaptureTaskState& state, const CaptureJobRequest& request,
                                     const QElapsedTimer& jobTimer)
{
    if (state.cancelled.load()) {
        return true;
    }
    return request.timeoutMs > 0 && jobTimer.elapsed() > request.timeoutMs;
}

// Replaces the whole result, including pages gathered so far. The flag is read again here, so a
// cancellation arriving after a timeout is reported as Cancelled.
void failCaptureJobCancelledOrTimedOut(CaptureJobResult& result, quint64 requestId, const CaptureJobRequest& request,
                                       const CaptureTaskState& state)
{
    const auto status = state.cancelled.load() ? CaptureJobStatus::Cancelled : CaptureJobStatus::TimedOut;
    result = makeFailedCaptureJobResult(
        requestId, request, static_cast<int>(status),
        QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator", "文档处理已取消或超时"));
}
