#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QVariantMap>

#include <atomic>

// Runs image engine requests (dispatchImageTool) on worker threads, one
// image or a batch, and reports through signals emitted on the processor's
// own thread. Destroying the processor cancels its batches and waits for
// every task it started.
class ImageProcessor : public QObject {
    Q_OBJECT

public:
    explicit ImageProcessor(QObject* parent = nullptr);
    ~ImageProcessor() override;

    // The tool id is the engine identifier. Returns the request id (1 for
    // the first call) that processingFinished or processingError carries.
    quint64 applyTool(const QString& toolId, const QImage& image, const QVariantMap& params);
    // Images run in parallel on the global pool; results keep the input
    // order, with null images where a run failed.
    void applyToolBatch(const QString& toolId, const QList<QImage>& images, const QVariantMap& params);

    // Batches started so far skip the images they have not begun and end
    // with batchCancelled; batches started later run normally.
    void cancel();

signals:
    // Emitted by applyTool and applyToolBatch before the work is handed to
    // a thread.
    void processingStarted(const QString& toolId);
    void progressChanged(int percent, const QString& message);
    void processingFinished(const QString& toolId, const QImage& result, quint64 requestId);
    void batchFinished(const QString& toolId, const QList<QImage>& results);
    void batchCancelled(const QString& toolId);
    void processingError(const QString& toolId, const QString& error, quint64 requestId);

private:
    // Raised by every cancel(); a batch is cancelled once it differs from
    // the value it started with, so one cancel never outlives its batches.
    std::atomic<quint64> cancelRequested{0};
    quint64 nextRequestId = 1;
    // The outer tasks, so that destruction can wait for exactly them.
    QThreadPool tasks;
};
