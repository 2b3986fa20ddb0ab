#pragma once

#include "doc-app/capture/face_detector.h"
#include "doc-app/capture/preview_analysis_task.h"

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QRectF>
#include <QSize>

#include <atomic>
#include <memory>

struct FacePreviewAnalysisResult {
    quint64 requestId = 0;
    QSize sourceSize;
    // In frame pixels, in detector order.
    QList<QRectF> faces;
    qint64 inferenceMs = 0;
};

Q_DECLARE_METATYPE(FacePreviewAnalysisResult)

// The faces on a frame: the detector sees it fitted into 320 x 240.
FacePreviewAnalysisResult analyzeFacePreview(const QImage& frame, IFaceDetector& detector);

// Finds faces on preview frames at 1 to 5 analyses a second, slowing to 2
// while detection is slow.
class FacePreviewAnalyzer : public QObject {
    Q_OBJECT

public:
    explicit FacePreviewAnalyzer(QObject* parent = nullptr);
    ~FacePreviewAnalyzer() override;

    quint64 submit(const QImage& frame);
    void setTargetRate(int perSecond);
    void reset();
    // Replaces the cascade detector (tests).
    void setFaceDetector(std::shared_ptr<IFaceDetector> detector);
    int currentRate() const;

signals:
    void analysisReady(FacePreviewAnalysisResult result);

private:
    struct SharedState : PreviewAnalyzerState {
        int targetRate = 4;
        int currentRate = 4;
        qint64 lastCompletedAtMs = 0;
        double averageInferenceMs = 0.0;
        int fastStreak = 0;
    };

    std::atomic<quint64> nextRequestId_{1};
    std::shared_ptr<SharedState> state_;
    std::shared_ptr<IFaceDetector> detector_;
};
