#pragma once

#include "doc-app/batch/browse_batch_processor.h"

#include <QCoreApplication>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

// One batch over files: a tool applied to every file, or an export of
// every file into one format.
struct FileBatchRequest {
    QStringList sourceFiles;
    QString toolId;
    QVariantMap toolParameters;
    QString formatId;
    QVariantMap options;
    // 0 replaces every source in place, 1 writes into outputDirectory.
    int outputMode = 1;
    QString outputDirectory;
    QString heading = QCoreApplication::translate("Quillo::doc-app/batch/file_batch_coordinator", "批量处理进行中");
    int dpi = 300;
};

// The coordinator hands back what the folder batch processor reports.
using FileBatchResult = doc::app::BrowseBatchProcessResult;

// Runs one request on a worker thread: reports (current, total, stage,
// detail) through the callback and stops early once the flag is raised.
using FileBatchProcessor = std::function<FileBatchResult(
    const FileBatchRequest& request, const std::function<void(int, int, const QString&, const QString&)>& progress,
    const std::atomic<bool>* cancelRequested)>;

// The application's batch runner over files: one batch at a time on the
// thread pool, progress and the result reported on the GUI thread. Without
// a processor of its own it runs the folder-browse batch processor. The
// cancel flag is atomic: the GUI thread raises it while the batch reads it.
class FileBatchCoordinator : public QObject {
    Q_OBJECT

public:
    explicit FileBatchCoordinator(QObject* parent = nullptr, FileBatchProcessor processor = {});
    // Cancels a running batch and waits for it to stop.
    ~FileBatchCoordinator() override;

    bool start(const FileBatchRequest& request);
    bool isRunning() const { return running_; }
    void cancel();

signals:
    void progressStarted(const QString& heading, const QString& stage, const QString& detail, int current,
                         int total);
    void progressChanged(const QString& stage, const QString& detail, int current, int total);
    void finished(int successCount, int failCount, const QString& summary, const QStringList& outputPaths,
                  bool hasFailure);

private:
    FileBatchProcessor processor_;
    std::shared_ptr<std::atomic<bool>> cancelFlag_;
    QFuture<void> work_;
    bool running_ = false;
    quint64 batchSerial_ = 0;
};
