#pragma once

#include "doc-app/capture/preview_analysis_task.h"

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPolygonF>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>

// The flat documents found on one preview frame.
struct FlatPagePreviewAnalysisResult {
    quint64 requestId = 0;
    QSize sourceSize;
    // In frame pixels, in reading order.
    QList<QPolygonF> quads;
    QList<double> scores;
    int selectedIndex = -1;
    int candidateCount = 0;
    // 0 found, 3 none found, 4 not run, 6 unusable frame, 7 cancelled.
    int status = 4;
    QString version = QStringLiteral("opencv-geometry-v1");
    QString error;
    qint64 inferenceMs = 0;
    qint64 geometryMs = 0;
    qint64 totalMs = 0;
    qint64 completedAtMs = 0;
};

Q_DECLARE_METATYPE(FlatPagePreviewAnalysisResult)

// Finds the documents lying flat on a frame without a model; `cancelled`
// may be null. With `refineCardAspect`, a single quad far more elongated
// than an ID-1 card gets its missing strip back when the contrast shows it.
FlatPagePreviewAnalysisResult analyzeFlatPagePreview(const QImage& frame, const bool* cancelled,
                                                     bool refineCardAspect);
bool quadReadingOrderLess(const QPolygonF& a, const QPolygonF& b);

// Runs analyzeFlatPagePreview on preview frames, one at a time.
class FlatPagePreviewAnalyzer : public QObject {
    Q_OBJECT

public:
    explicit FlatPagePreviewAnalyzer(QObject* parent = nullptr);
    ~FlatPagePreviewAnalyzer() override;

    // The request id, or 0 when the frame was refused.
    quint64 submit(const QImage& frame, bool refineCardAspect);
    void reset();

signals:
    void analysisReady(FlatPagePreviewAnalysisResult result);

private:
    std::atomic<quint64> nextRequestId_{1};
    std::shared_ptr<PreviewAnalyzerState> state_;
};
