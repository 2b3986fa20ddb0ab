#pragma once

#include "doc-app/capture/capture_job_request.h"
#include "doc-app/capture/capture_job_result.h"
#include "doc-app/capture/capture_save_coordinator.h"
#include "doc-app/capture/capture_task_state.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QThreadPool>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>

namespace doc::app {
class CaptureSessionRepository;
}

namespace doc::vision {
class IPageInstanceSegmenter;
}

// Turns a capture page's shots into stored pages of its capture session:
// admits each job against a 384 MiB decoded-memory budget, runs it on a
// private processing pool with a time-out that keeps the raw capture,
// persists it on a private persistence pool and reports it exactly once.
// Also owns the page's save coordinator and forwards its signals. Every
// public operation is called on the GUI thread.
class CaptureSessionCoordinator : public QObject {
    Q_OBJECT

public:
    using TaskState = CaptureTaskState;
    using JobProcessor = std::function<CaptureJobResult(
        quint64 requestId, const CaptureJobRequest& request, const std::shared_ptr<TaskState>& state,
        const std::shared_ptr<doc::vision::IPageInstanceSegmenter>& segmenter)>;

    static constexpr qint64 kBudgetBytes = 402'653'184;

    CaptureSessionCoordinator(std::shared_ptr<doc::vision::IPageInstanceSegmenter> segmenter, QObject* parent);
    explicit CaptureSessionCoordinator(QObject* parent = nullptr);
    ~CaptureSessionCoordinator() override;

    // The request id, or 0 when the job was not accepted.
    quint64 submit(CaptureJobRequest request);
    void cancelAll();
    // Processing drops to one job at a time while a scanner acquires.
    void setAcquisitionActive(bool active);
    void setCaptureSession(std::shared_ptr<doc::app::CaptureSessionRepository> repository, const QUuid& sessionId);

    void setOutputSettings(const CaptureOutputSettings& settings);
    CaptureOutputSettings outputSettings() const;
    QStringList outputFiles() const;
    bool ensureOutputDirectory(QString* error);
    bool saveAsync(const QList<doc::app::CaptureItem>& items, QString* error, bool automatic);
    void discardOutputFiles();
    void startNewOutputFile();

    CaptureSaveCoordinator* saveCoordinator() const { return saveCoordinator_; }
    int processingWorkers() const { return processingWorkers_; }
    qint64 decodedInFlightBytes() const;
    // Replaces the mode pipelines (tests of scheduling and time-outs).
    void setJobProcessor(JobProcessor processor);

    // Stores a processed job in its session; turns a failed commit into a
    // status 8 result. Runs on the persistence pool.
    static void persistJobResult(CaptureJobResult& result,
                                 const std::shared_ptr<doc::app::CaptureSessionRepository>& repository,
                                 const QUuid& sessionId, int quality);

signals:
    void jobStarted(qulonglong requestId, int sequence);
    void jobFinished(CaptureJobResult result);
    void saveStarted();
    void saveSucceeded(QStringList files);
    void saveFailed(QString error);
    void sessionOutputDirectoryChanged(doc::app::CaptureSessionToken token);

private:
    struct QueuedJob {
        std::function<void()> run;
        std::shared_ptr<TaskState> state;
    };
    struct JobContext;

    void dispatchQueuedJobs();
    void releaseProcessingSlot(const std::shared_ptr<TaskState>& state);
    void releaseJobBudget(const std::shared_ptr<TaskState>& state);
    void armCaptureJobTimeout(const std::shared_ptr<TaskState>& state, quint64 requestId, int sequence,
                              int timeoutMs, qint64 workerStartNs, qint64 queueMs);
    void deliverCaptureJobResult(const std::shared_ptr<TaskState>& state, const CaptureJobResult& result);
    static void runCaptureJobWorker(const std::shared_ptr<JobContext>& job);
    static void persistCaptureJob(const std::shared_ptr<JobContext>& job, CaptureJobResult result,
                                  qint64 processingStartNs, qint64 persistQueuedNs, qint64 processMs);

    std::atomic<quint64> nextRequestId_{1};
    mutable QMutex jobMutex_;
    QHash<quint64, std::shared_ptr<TaskState>> tasks_;
    QList<QueuedJob> queue_;
    int runningJobs_ = 0;
    bool exclusiveRunning_ = false;
    qint64 decodedInFlightBytes_ = 0;
    qint64 scannerEntranceBytes_ = 0;
    qint64 scannerEntrancePages_ = 0;
    QThreadPool processingPool_;
    int processingWorkers_ = 1;
    bool acquisitionActive_ = false;
    QThreadPool persistencePool_;
    CaptureSaveCoordinator* saveCoordinator_ = nullptr;
    std::shared_ptr<doc::vision::IPageInstanceSegmenter> pageSegmenter_;
    mutable QMutex sessionMutex_;
    std::shared_ptr<doc::app::CaptureSessionRepository> repository_;
    QUuid sessionId_;
    JobProcessor processor_;
};
