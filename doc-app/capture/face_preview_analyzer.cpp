#include "doc-app/capture/face_preview_analyzer.h"

#include "doc-imaging/preview_clock.h"

#include <QElapsedTimer>

#include <algorithm>

FacePreviewAnalysisResult analyzeFacePreview(const QImage& frame, IFaceDetector& detector)
{
    FacePreviewAnalysisResult result;
    result.sourceSize = frame.size();
    const QSize detectorSize = frame.size().scaled(320, 240, Qt::KeepAspectRatio);
    const QImage bgr = frame.scaled(detectorSize, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                           .convertToFormat(QImage::Format_RGB888)
                           .rgbSwapped();
    if (bgr.isNull()) {
        return result;
    }
    QElapsedTimer timer;
    timer.start();
    const QList<DetectedFace> found = detector.detect(bgr);
    result.inferenceMs = timer.elapsed();
    const double sx = static_cast<double>(frame.width()) / std::max(1, bgr.width());
    const double sy = static_cast<double>(frame.height()) / std::max(1, bgr.height());
    const QRectF bounds(0, 0, frame.width(), frame.height());
    const qsizetype count = std::clamp<qsizetype>(found.size(), 0, 1024);
    result.faces.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const DetectedFace& face = found.at(i);
        if (face.confidence < 60) {
            continue;
        }
        const QRectF scaled =
            QRectF(face.rect.x() * sx, face.rect.y() * sy, face.rect.width() * sx, face.rect.height() * sy)
                .normalized()
                .intersected(bounds);
        if (scaled.width() >= 8.0 && scaled.height() >= 8.0) {
            result.faces.append(scaled);
        }
    }
    return result;
}

FacePreviewAnalyzer::FacePreviewAnalyzer(QObject* parent)
    : QObject(parent)
    , state_(std::make_shared<SharedState>())
    , detector_(makeCascadeFaceDetector())
{
    qRegisterMetaType<FacePreviewAnalysisResult>("FacePreviewAnalysisResult");
}

FacePreviewAnalyzer::~FacePreviewAnalyzer()
{
    preview_analysis::markDestroyed(*state_);
}

void FacePreviewAnalyzer::setFaceDetector(std::shared_ptr<IFaceDetector> detector)
{
    detector_ = detector ? std::move(detector) : makeCascadeFaceDetector();
}

int FacePreviewAnalyzer::currentRate() const
{
    const QMutexLocker lock(&state_->mutex);
    return state_->currentRate;
}

quint64 FacePreviewAnalyzer::submit(const QImage& frame)
{
    if (frame.isNull()) {
        return 0;
    }
    // The interval runs from the end of the last delivered analysis.
    const auto tooEarly = [](SharedState& state) {
        const qint64 now = doc::imaging::previewAnalysisClockMs();
        return state.lastCompletedAtMs > 0 && now - state.lastCompletedAtMs < 1000 / std::max(1, state.currentRate);
    };
    const auto adapt = [](SharedState& state, const FacePreviewAnalysisResult& result) {
        const double e = static_cast<double>(result.inferenceMs);
        state.lastCompletedAtMs = doc::imaging::previewAnalysisClockMs();
        state.averageInferenceMs = state.averageInferenceMs > 0 ? 0.8 * state.averageInferenceMs + 0.2 * e : e;
        if (state.averageInferenceMs > 80.0) {
            state.currentRate = 2;
            state.fastStreak = 0;
        } else if (state.currentRate == 2) {
            if (e >= 60) {
                state.fastStreak = 0;
            } else if (state.fastStreak++ >= 9) {
                state.currentRate = state.targetRate;
                state.fastStreak = 0;
            }
        }
    };
    return preview_analysis::start<FacePreviewAnalyzer, SharedState, FacePreviewAnalysisResult>(
        this, nextRequestId_, state_, [frame, detector = detector_] { return analyzeFacePreview(frame, *detector); },
        tooEarly, adapt);
}

void FacePreviewAnalyzer::setTargetRate(int perSecond)
{
    const QMutexLocker lock(&state_->mutex);
    state_->targetRate = std::clamp(perSecond, 1, 5);
    if (state_->currentRate != 2) {
        state_->currentRate = state_->targetRate;
    }
}

void FacePreviewAnalyzer::reset()
{
    const QMutexLocker lock(&state_->mutex);
    ++state_->generation;
    state_->lastCompletedAtMs = 0;
    state_->averageInferenceMs = 0.0;
    state_->currentRate = state_->targetRate;
    state_->fastStreak = 0;
}
