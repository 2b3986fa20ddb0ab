#pragma once

#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QStringList>

// Which finishing steps a captured page gets. Four fields steer the capture
// pipeline and are not read by the post processor itself.
struct CapturePostProcessOptions {
    // Pipeline: find and cut out the page.
    bool autoCrop = true;
    // Pipeline (ID card, duplex): the candidate when shownQuads is empty.
    QPolygonF fallbackQuad;
    // Pipeline (ID card, duplex): the quads the preview showed at the shot.
    QList<QPolygonF> shownQuads;
    bool removeBorder = false;
    double removeBorderStrength = 5.5;
    // At least 1 whenever removeBorder is set.
    int dpi = 0;
    // Pipeline: turn the page upright by its text.
    bool autoOrient = true;
    bool detectBlank = true;
    int blankStrength = 0;
    bool qualityCheck = true;
};

struct CapturePostProcessResult {
    QImage image;
    bool blankPage = false;
    QStringList warnings;
    qint64 blankMs = 0;
    qint64 borderMs = 0;
    // The pipeline adds its own orientation time here.
    qint64 orientMs = 0;
    qint64 qualityMs = 0;
};

// The common finishing stage of a captured page: blank check, scan-border
// removal and the darkness and sharpness checks, in that order.
class CapturePostProcessor {
public:
    CapturePostProcessResult postProcessCapturedPage(const QImage& image, const CapturePostProcessOptions& options) const;
};

bool isImageTooDark(const QImage& image);
bool isImageBlurry(const QImage& image);
// Fits the image into n by n with nearest-pixel scaling, in 8-bit grey.
QImage makeGreyThumbnail(const QImage& image, int n);
