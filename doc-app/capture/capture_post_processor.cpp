/*
 * Checks and cleans a single captured page, collecting warnings for the user and the time spent
 * per stage. A blank verdict ends the work early; otherwise border removal runs before the quality
 * checks, which then judge the cleaned picture. Darkness and sharpness are measured on small grey
 * thumbnails, so their cost hardly depends on the capture resolution.
 */
#include "doc-app/capture/capture_post_processor.h"

#include "doc-imaging/blank_page_analysis.h"
#include "doc-imaging/tools/border_remover.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdlib>

CapturePostProcessResult CapturePostProcessor::postProcessCapturedPage(const QImage& image,
                                                                       const CapturePostProcessOptions& options) const
{
    CapturePostProcessResult result;
    if (image.isNull()) {
        // A null picture gives a default result, whose image is null too.
        return result;
    }
    result.image = image;
    QElapsedTimer timer;
    if (options.detectBlank) {
        timer.start();
        const doc::imaging::BlankPageAnalysis analysis = doc::imaging::analyzeBlankPage(result.image, options.blankStrength);
        result.blankMs = timer.elapsed();
        result.blankPage = analysis.decision == doc::imaging::BlankPageDecision::Blank;
        if (result.blankPage) {
            result.warnings.append(
                QCoreApplication::translate("Quillo::doc-app/capture/capture_post_processor", "疑似空白页"));
            // The blank page keeps its untouched image and the warning; deciding what to do with
            // it is left to the caller.
            return result;
        }
        if (analysis.decision == doc::imaging::BlankPageDecision::LowContent) {
            result.warnings.append(QCoreApplication::translate("Quillo::doc-app/capture/capture_post_processor",
                                                               "页面内容较少，已保守保留"));
        }
    }
    if (options.removeBorder) {
        timer.start();
        const BorderRemover remover;
        const QImage cleaned =
            remover.removeBorderWithOptions(result.image, options.removeBorderStrength, options.dpi, 2.0, 0.03);
        // A null answer from the remover keeps the uncleaned page, so this stage cannot lose it.
        if (!cleaned.isNull()) {
            result.image = cleaned;
        }
        result.borderMs = timer.elapsed();
    }
    if (options.qualityCheck) {
        timer.start();
        if (isImageTooDark(result.image)) {
            result.warnings.append(
                QCoreApplication::translate("Quillo::doc-app/capture/capture_post_processor", "画面偏暗"));
        }
        if (isImageBlurry(result.image)) {
            result.warnings.append(
                QCoreApplication::translate("Quillo::doc-app/capture/capture_post_processor", "清晰度偏低"));
        }
        result.qualityMs = timer.elapsed();
    }
    return result;
}

QImage makeGreyThumbnail(const QImage& image, int n)
{
    if (image.isNull()) {
        return {};
    }
    return image.scaled(n, n, Qt::KeepAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_Grayscale8);
}

// Averages the grey values, 0 being black and 255 white. The division drops the fraction: over 48
// by 36 pixels a sum of 95039 gives 54 and counts as dark, while 95040 gives 55 and does not.
bool isImageTooDark(const QImage& image)
{
    const QImage thumbnail = makeGreyThumbnail(image, 48);
    if (thumbnail.isNull() || thumbnail.width() <= 0 || thumbnail.height() <= 0) {
        return false;
    }
    qint64 sum = 0;
    for (int y = 0; y < thumbnail.height(); ++y) {
        // Rows may be padded in memory, so each one is fetched by scan line.
        const uchar* row = thumbnail.constScanLine(y);
        for (int x = 0; x < thumbnail.width(); ++x) {
            sum += row[x];
        }
    }
    return sum / (static_cast<qint64>(thumbnail.width()) * thumbnail.height()) < 55;
}

// Compares each inner pixel with its four neighbours and averages the absolute differences. A
// pixel of 200 among neighbours of 190 adds 800 - 760 = 40, an even area adds 0. A low mean
// signals few sharp edges, so an evenly coloured page counts as blurry as well.
bool isImageBlurry(const QImage& image)
{
    const QImage thumbnail = makeGreyThumbnail(image, 96);
    // Without an inner pixel the division below would be by zero. A null thumbnail has width 0 and
    // ends here too.
    if (thumbnail.width() < 3 || thumbnail.height() < 3) {
        return false;
    }
    qint64 sum = 0;
    for (int y = 1; y < thumbnail.height() - 1; ++y) {
        const uchar* above = thumbnail.constScanLine(y - 1);
        const uchar* row = thumbnail.constScanLine(y);
        const uchar* below = thumbnail.constScanLine(y + 1);
        for (int x = 1; x < thumbnail.width() - 1; ++x) {
            sum += std::abs(4 * row[x] - (row[x - 1] + row[x + 1] + above[x] + below[x]));
        }
    }
    const qint64 interior = static_cast<qint64>(thumbnail.width() - 2) * (thumbnail.height() - 2);
    return sum / interior < 4;
}
