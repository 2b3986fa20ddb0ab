#pragma once

#include "doc-app/capture/preview_analysis_task.h"

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>

// The page boundary the page geometry model found on one preview frame.
struct DocumentPreviewAnalysisResult {
    quint64 requestId = 0;
    QSize sourceSize;
    // 96 points around the page, 24 per side, on success.
    QList<QPointF> boundary;
    // 0 success, 6 failed, 4 not run yet.
    int status = 4;
    QString error;
    // The boundary is backed by visible contrast.
    bool edgeEvidence = false;
    // No outline can come while the page geometry model is missing.
    bool modelMissing = false;
    qint64 inferenceMs = 0;
    qint64 totalMs = 0;
    qint64 completedAtMs = 0;
};

Q_DECLARE_METATYPE(DocumentPreviewAnalysisResult)

DocumentPreviewAnalysisResult analyzeDocumentPreview(const QImage& frame, const QString& modelDirectory);
// Whether at least three sides of a 96-point boundary show a contrast step.
bool hasBoundaryEdgeEvidence(const QImage& frame, const QList<QPointF>& boundary);

// Runs the page geometry model on preview frames, one at a time.
class DocumentPreviewAnalyzer : public QObject {
    Q_OBJECT

public:
    explicit DocumentPreviewAnalyzer(QObject* parent = nullptr);
    ~DocumentPreviewAnalyzer() override;

    quint64 submit(const QImage& frame, const QString& modelDirectory);
    void reset();

signals:
    void analysisReady(DocumentPreviewAnalysisResult result);

private:
    std::atomic<quint64> nextRequestId_{1};
    std::shared_ptr<PreviewAnalyzerState> state_;
};
