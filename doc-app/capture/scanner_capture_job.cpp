/*
 * Translates the scanner page's settings into a capture job request. Values go to two places: the
 * post-processing options, which handle border removal, orientation and blank detection, and the
 * custom block, which takes the remaining settings mostly unchanged. Resolution, colour mode and
 * blank strength are brought into range first, so both places work with the same corrected
 * numbers.
 */
#include "doc-app/capture/scanner_capture_job.h"

#include "doc-recognition/models/model_directory.h"

#include <algorithm>

CaptureJobRequest makeScannerCaptureJobRequest(const QImage& image, int dpi, int sequence,
                                               const doc::integration::ScannerCustomSettings& settings)
{
    CaptureJobRequest request;
    request.source = static_cast<int>(CaptureSource::Scanner);
    request.mode = static_cast<int>(CaptureMode::Original);
    request.image = image;
    // A missing or negative resolution falls back to 300; post.dpi below copies this corrected
    // value, not the argument.
    request.dpi = dpi > 0 ? dpi : 300;
    request.sequence = sequence;
    // The cast turns a negative mode into a huge number, so one comparison rejects both ends: 0 to
    // 8 pass, while -1 and 9 become 7.
    request.colorMode = static_cast<unsigned>(settings.colorMode) <= 8u ? settings.colorMode : 7;
    request.applyColorMode = true;
    request.straighten = false;

    // Shared by the post-processing options and the custom block so the two cannot disagree; a
    // setting of 80 becomes 50 in both.
    const int blankStrength = std::clamp(settings.blankStrengthAdjustment, -50, 50);
    CapturePostProcessOptions& post = request.postProcess;
    post.autoCrop = false;
    post.removeBorder = true;
    post.removeBorderStrength = 5.0;
    post.dpi = request.dpi;
    // The automatic turn needs the general rotation switch as well, so autoRotate alone has no
    // effect here.
    post.autoOrient = settings.rotationEnabled && settings.autoRotate;
    post.detectBlank = settings.deleteBlank;
    post.blankStrength = blankStrength;
    post.qualityCheck = false;

    // Border removal runs once, in the finishing stage above; the block's own
    // border and deskew switches stay off so nothing is done twice.
    CaptureCustomSettings& custom = request.custom;
    custom.deskewEnabled = false;
    custom.removeBorder = false;
    custom.removeBorderStrength = 0;
    custom.holeFill = settings.holeFill;
    custom.holeMinDiameter = settings.holeMinDiameter;
    custom.holeMaxDiameter = settings.holeMaxDiameter;
    custom.fillLeftHoles = settings.fillLeftHoles;
    custom.fillRightHoles = settings.fillRightHoles;
    custom.fillTopHoles = settings.fillTopHoles;
    custom.fillBottomHoles = settings.fillBottomHoles;
    custom.deleteBlank = settings.deleteBlank;
    custom.blankStrengthAdjustment = blankStrength;
    custom.unifySize = settings.unifySize;
    custom.targetPaper = settings.targetPaper;
    custom.targetDpi = settings.targetDpi;
    custom.paperOrientation = settings.paperOrientation;
    custom.canvasColor = settings.canvasColor;
    custom.canvasFit = settings.canvasFit;
    custom.horizontalAlignment = settings.horizontalAlignment;
    custom.verticalAlignment = settings.verticalAlignment;
    custom.rotationEnabled = settings.rotationEnabled;
    custom.autoRotate = settings.autoRotate;
    custom.rotationDegrees = settings.rotationDegrees;
    custom.flipHorizontal = settings.flipHorizontal;
    custom.flipVertical = settings.flipVertical;
    custom.redHead = settings.redHead;
    custom.greenHead = settings.greenHead;
    custom.professionalCrop = settings.professionalCrop;
    custom.cropAsWhitespace = settings.cropAsWhitespace;
    custom.cropTop = settings.cropTop;
    custom.cropBottom = settings.cropBottom;
    custom.cropLeft = settings.cropLeft;
    custom.cropRight = settings.cropRight;

    request.modelsRoot = cachedModelDirectory();
    request.timeoutMs = 0;
    return request;
}
