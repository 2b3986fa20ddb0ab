#pragma once

#include "doc-convert-core/inference/inference_types.h"
#include "doc-imaging/geometry/page_geometry_grid.h"
#include "doc-imaging/geometry_mapping.h"
#include "doc-imaging/color/color_optimizer.h"

#include <opencv2/core.hpp>

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QTransform>

#include <vector>

namespace doc::imaging {

// 0: the geometry can be applied; 2: it cannot (the message says why).
enum PageGeometryStatus : int {
    PageGeometryApplied = 0,
    PageGeometrySkipped = 2,
};

struct PageGeometryResult {
    int status = PageGeometrySkipped;
    QSize sourceSize;
    QSize outputSize;          // flat page size in the orientation of the result
    QList<QPointF> mesh;       // 25 x 25 input-image positions, row by row
    QList<QPointF> boundary;   // 96-point outline of the mesh, clockwise from top-left
    QString message;
    qint64 inferenceMs = 0;
    int orientationAngle = 0;
    double orientationConfidence = 0.0;
    QString orientationMethod;
    qint64 orientationMs = 0;
    int looks = 0; // network runs whose grid the result follows: 1, or 2 with the second look
};

// The working record behind a PageGeometryResult.
struct PageGeometryInference {
    PageGeometryResult result;
    cv::Mat smoothedGrid;         // 64 x 64 CV_32FC2, normalised frame
    QImage upright;               // the page turned upright; the 3:4 canvas is made from it
    PadGeometry pad;              // of the upright page
    QSize uprightOutputSize;
    QTransform sourceFromUpright; // upright-page pixels -> input-image pixels
    QTransform uprightFromOutput; // result pixels -> upright-output pixels
};

struct PageGeometryOutput {
    QImage image;
    GeometryMapping mapping;
    int status = PageGeometrySkipped;
    QString message;
    qint64 inferenceMs = 0;
    int orientationAngle = 0;
    double orientationConfidence = 0.0;
    QString orientationMethod;
    qint64 orientationMs = 0;
    int looks = 0;
};

// secondLook: after the first run, look again at the page cut out of the
// full-size image around the first outline, and follow that grid when it
// passes the same checks. It costs a second network run and places small
// pages' outlines markedly closer (models/page_geometry/MODEL_CARD.md).
// mirroredReads: each look is the mean of the network's reads of that many
// mirrors of its input (1, 2 or 4); four take about a fifth off the
// outline's error for four times the network's time.
struct PageGeometryOptions {
    bool secondLook = true;
    int mirroredReads = 4;
};

PageGeometryResult inferPageGeometry(const QImage& image, const QString& modelRoot, const bool& keepSourceOrientation);
PageGeometryInference runPageGeometryModel(const QImage& image, const QString& modelRoot,
                                           const bool& keepSourceOrientation);
PageGeometryResult inferPageGeometry(const QImage& image, const QString& modelRoot, const bool& keepSourceOrientation,
                                     const PageGeometryOptions& options);
PageGeometryInference runPageGeometryModel(const QImage& image, const QString& modelRoot,
                                           const bool& keepSourceOrientation, const PageGeometryOptions& options);
// Whether the page geometry model is in the models folder. Without it every
// run ends as "page geometry model is missing" with the input kept, after an
// orientation detection of the whole page: callers that need only the page
// may skip the run.
bool isPageGeometryModelPresent(const QString& modelRoot);
PageGeometryResult makePageGeometryFailure(const QImage& image, const QString& message, qint64 inferenceMs);
bool isWithinPageOutputLimits(const QSize& input, const QSize& output);
const doc::convert::InferenceTensor* findOutputTensor(const std::vector<doc::convert::InferenceTensor>& outputs,
                                                      const char* name);

// Flattens a photographed page through the page geometry model; on any
// failure the input comes back unchanged with an identity mapping.
PageGeometryOutput applyPageGeometry(const QImage& image, const QString& modelRoot, const bool& keepSourceOrientation);
PageGeometryOutput applyPageGeometry(const QImage& image, const QString& modelRoot, const bool& keepSourceOrientation,
                                     const PageGeometryOptions& options);
PageGeometryOutput passThroughPageGeometry(const QImage& image, const PageGeometryInference& inference,
                                           const QString& message);

ColorOptimizer::ColorMode colorOptimizerModeForCapture(int captureColorMode);

} // namespace doc::imaging
