#include "doc-app/capture/document_preview_analyzer.h"

#include "doc-imaging/geometry/page_geometry.h"
#include "doc-imaging/geometry/polygon_area.h"
#include "doc-imaging/preview_clock.h"

#include <QElapsedTimer>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

int channelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

bool hasBoundaryEdgeEvidence(const QImage& frame, const QList<QPointF>& boundary)
{
    if (frame.isNull() || boundary.size() != 96) {
        return false;
    }
    const double W = frame.width();
    const double H = frame.height();
    const QRectF inner(1, 1, W - 3, H - 3);
    if (!std::all_of(boundary.cbegin(), boundary.cend(), [&inner](const QPointF& p) { return inner.contains(p); })) {
        return false;
    }
    const double areaRatio = doc::imaging::polygonArea(boundary) / (W * H);
    if (areaRatio < 0.04 || areaRatio > 0.95) {
        return false;
    }
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) {
        return false;
    }
    const double step = std::max(2.0, 0.008 * std::min(W, H));
    int sides[4] = {0, 0, 0, 0};
    int total = 0;
    const auto pixelAt = [&rgb](const QPointF& p) {
        return rgb.pixel(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
    };
    for (int d = 0; d < 96; ++d) {
        const QPointF a = boundary[d];
        const QPointF b = boundary[(d + 1) % 96];
        const QPointF delta = b - a;
        const double length = std::hypot(delta.x(), delta.y());
        if (length < 0.01) {
            continue;
        }
        const QPointF normal(-delta.y() / length, delta.x() / length);
        const QPointF middle = (a + b) / 2.0;
        for (int i = 1; i <= 3; ++i) {
            const QPointF inside = middle + i * step * normal;
            const QPointF outside = middle - i * step * normal;
            if (!inner.contains(inside) || !inner.contains(outside)) {
                continue;
            }
            if (channelDifference(pixelAt(inside), pixelAt(outside)) >= 16) {
                ++sides[d / 24];
                ++total;
                break;
            }
        }
    }
    const int supportedSides = static_cast<int>(std::count_if(std::begin(sides), std::end(sides),
                                                              [](int count) { return count > 5; }));
    return supportedSides >= 3 && total >= 32;
}

DocumentPreviewAnalysisResult analyzeDocumentPreview(const QImage& frame, const QString& modelDirectory)
{
    DocumentPreviewAnalysisResult result;
    result.sourceSize = frame.size();
    QElapsedTimer timer;
    timer.start();
    try {
        // Without the model every frame would pay a whole orientation
        // detection, under the process-wide orientation lock the shutter's
        // job waits for, to learn that the model is missing.
        if (!doc::imaging::isPageGeometryModelPresent(modelDirectory)) {
            result.status = 6;
            result.error = QStringLiteral("page geometry model is missing");
            result.modelMissing = true;
            result.totalMs = timer.elapsed();
            result.completedAtMs = doc::imaging::previewAnalysisClockMs();
            return result;
        }
        const bool keepFrameOrientation = true;
        // The live outline is redrawn every frame: one look of one read keeps
        // the preview at frame rate; the shot itself gets the closer second
        // look and the mirrored reads.
        doc::imaging::PageGeometryOptions previewOptions;
        previewOptions.secondLook = false;
        previewOptions.mirroredReads = 1;
        const doc::imaging::PageGeometryResult geometry =
            doc::imaging::inferPageGeometry(frame, modelDirectory, keepFrameOrientation, previewOptions);
        result.inferenceMs = geometry.inferenceMs;
        if (geometry.status == doc::imaging::PageGeometryApplied && geometry.boundary.size() == 96) {
            result.boundary = geometry.boundary;
            result.status = 0;
            result.edgeEvidence = hasBoundaryEdgeEvidence(frame, result.boundary);
        } else {
            result.status = 6;
            result.error = geometry.message;
        }
    } catch (const std::exception& exception) {
        result.status = 6;
        result.error = QString::fromUtf8(exception.what());
    }
    result.totalMs = timer.elapsed();
    result.completedAtMs = doc::imaging::previewAnalysisClockMs();
    return result;
}

DocumentPreviewAnalyzer::DocumentPreviewAnalyzer(QObject* parent)
    : QObject(parent)
    , state_(std::make_shared<PreviewAnalyzerState>())
{
    qRegisterMetaType<DocumentPreviewAnalysisResult>("DocumentPreviewAnalysisResult");
}

DocumentPreviewAnalyzer::~DocumentPreviewAnalyzer()
{
    preview_analysis::markDestroyed(*state_);
}

quint64 DocumentPreviewAnalyzer::submit(const QImage& frame, const QString& modelDirectory)
{
    if (frame.isNull()) {
        return 0;
    }
    return preview_analysis::start<DocumentPreviewAnalyzer, PreviewAnalyzerState, DocumentPreviewAnalysisResult>(
        this, nextRequestId_, state_, [frame, modelDirectory] { return analyzeDocumentPreview(frame, modelDirectory); });
}

void DocumentPreviewAnalyzer::reset()
{
    preview_analysis::reset(*state_);
}
