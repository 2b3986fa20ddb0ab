/*
 * Runs capture jobs through two thread pools, one that decodes and processes images and one that
 * stores the pages, then hands each result back through the coordinator's event loop. A job passes
 * from submit to the queue, dispatchQueuedJobs, runCaptureJobWorker, persistCaptureJob and
 * deliverCaptureJobResult, carried by one shared JobContext. The TaskState phase settles the race
 * between worker and time-out, and its cancelled flag asks work to stop. jobMutex_ guards the
 * queue, the task map and the byte and slot counters, while sessionMutex_ guards the repository
 * and session id pair. A processing slot is freed once storing has been queued, but the byte
 * budget is given back after delivery.
 */
#include "doc-app/capture/capture_session_coordinator.h"

#include "doc-app/capture/capture_pipeline.h"
#include "doc-app/capture/capture_session_repository.h"
#include "doc-domain/concurrency/steady_time.h"
#include "doc-imaging/cv_engine.h"
#include "doc-integration/resources/image_resource_governor.h"
#include "doc-integration/scanner/scanner_entrance.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include <chrono>
#include <exception>

using doc::app::CaptureItem;
using doc::app::CaptureSessionCommitResult;
using doc::app::CaptureSessionRepository;
using doc::integration::ImageResourceGovernor;
using doc::integration::ImageResourceKind;

namespace {

// Whole milliseconds, with the rest cut off: 1,999,999 ns gives 1.
qint64 msBetween(qint64 fromNs, qint64 toNs)
{
    return (toNs - fromNs) / 1'000'000;
}

QString timedOutText()
{
    return QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                       "采集处理超时，已保留原始采集画面");
}

} // namespace

// Everything one job carries from submit to delivery.
struct CaptureSessionCoordinator::JobContext {
    // Cleared by Qt when the coordinator is destroyed, so worker and delivery code test it before
    // use.
    QPointer<CaptureSessionCoordinator> coordinator;
    quint64 requestId = 0;
    CaptureJobRequest request;
    std::shared_ptr<TaskState> state;
    std::shared_ptr<doc::vision::IPageInstanceSegmenter> segmenter;
    std::shared_ptr<CaptureSessionRepository> repository;
    QUuid sessionId;
    qint64 submitNs = 0;
    // Set after the processing lease has been obtained, so waiting for that lease counts as queue
    // time and not against the time-out.
    qint64 workerStartNs = 0;
    // An invalid size means that pages are stored at the size the processor returned.
    QSize targetSize;
    quint64 targetBytes = 0;
    // Copied at submit, so a later setJobProcessor does not affect jobs already accepted.
    JobProcessor processor;
    // Held until the result has been delivered.
    std::shared_ptr<ImageResourceGovernor::Lease> inputLease;
    std::shared_ptr<ImageResourceGovernor::Lease> processingLease;
    // Covers the image the worker ends up with. For a scanner page that is the decoded file, which
    // did not exist yet when inputLease was taken.
    std::shared_ptr<ImageResourceGovernor::Lease> imageLease;
};

CaptureSessionCoordinator::CaptureSessionCoordinator(std::shared_ptr<doc::vision::IPageInstanceSegmenter> segmenter,
                                                     QObject* parent)
    : QObject(parent)
    , pageSegmenter_(std::move(segmenter))
    , processor_(processCaptureJob)
{
    // Fewer than four logical threads give one worker, otherwise two. The value is kept because
    // setAcquisitionActive lowers the pool limit and later restores it from here.
    processingWorkers_ = QThread::idealThreadCount() < 4 ? 1 : 2;
    for (QThreadPool* pool : {&processingPool_, &persistencePool_}) {
        pool->setMaxThreadCount(processingWorkers_);
        // A negative expiry keeps idle threads alive between captures.
        pool->setExpiryTimeout(-1);
        pool->setThreadPriority(QThread::LowPriority);
    }
    qInfo().noquote() << QStringLiteral("[PERF][capture.config] logicalThreads=%1 processingWorkers=%2 "
                                        "persistenceWorkers=%3 opencvThreads=%4")
                             .arg(QThread::idealThreadCount())
                             .arg(processingWorkers_)
                             .arg(persistencePool_.maxThreadCount())
                             .arg(CvEngine::threadCount());
    // Qt needs the type registered to carry a CaptureJobResult through queued signal connections.
    qRegisterMetaType<CaptureJobResult>("CaptureJobResult");
    saveCoordinator_ = new CaptureSaveCoordinator(this);
    connect(saveCoordinator_, &CaptureSaveCoordinator::saveStarted, this, &CaptureSessionCoordinator::saveStarted);
    connect(saveCoordinator_, &CaptureSaveCoordinator::saveSucceeded, this, &CaptureSessionCoordinator::saveSucceeded);
    connect(saveCoordinator_, &CaptureSaveCoordinator::saveFailed, this, &CaptureSessionCoordinator::saveFailed);
    connect(saveCoordinator_, &CaptureSaveCoordinator::sessionOutputDirectoryChanged, this,
            &CaptureSessionCoordinator::sessionOutputDirectoryChanged);
}

CaptureSessionCoordinator::CaptureSessionCoordinator(QObject* parent)
    : CaptureSessionCoordinator(nullptr, parent)
{
}

// The processing pool is drained first because its workers add tasks to the persistence pool; the
// other order could leave a store task running on a half-destroyed object. The QPointer in each
// job is still set during these waits, so workers finish their normal path. Results posted
// meanwhile are dropped with the object, and jobFinished is not emitted for them.
CaptureSessionCoordinator::~CaptureSessionCoordinator()
{
    cancelAll();
    processingPool_.waitForDone(-1);
    persistencePool_.waitForDone(-1);
}

// An empty processor restores processCaptureJob, so processor_ is callable whenever submit copies
// it.
void CaptureSessionCoordinator::setJobProcessor(JobProcessor processor)
{
    processor_ = processor ? std::move(processor) : JobProcessor(processCaptureJob);
}

// Counts accepted jobs up to the end of their delivery, including those still queued or being
// stored.
qint64 CaptureSessionCoordinator::decodedInFlightBytes() const
{
    const QMutexLocker lock(&jobMutex_);
    return decodedInFlightBytes_;
}

// Returns 0 when the scanner entrance reservation or the byte budget refuses the job. In both
// cases no task is registered, jobStarted is not emitted and the counters stay as they were,
// though a request id has been used up.
quint64 CaptureSessionCoordinator::submit(CaptureJobRequest request)
{
    // The output settings decide the quality; a value set by the caller is overwritten.
    request.quality = static_cast<int>(saveCoordinator_->outputSettings().assetQuality);
    // Only a camera capture in Original mode is enlarged to the requested resolution. Other jobs
    // get an invalid size, which turns off the scaling in persistCaptureJob and adds no target
    // bytes here.
    const QSize targetSize = request.source == static_cast<int>(CaptureSource::Camera)
                                     && request.mode == static_cast<int>(CaptureMode::Original)
                                 ? request.requestedResolution
                                 : QSize();
    // At least four bytes are counted per pixel: a 24-bit image gives 3 and is raised to 4, a
    // 64-bit image counts as 8, and a null image with depth 0 also counts as 4.
    const int bytesPerPixel = std::max(4, request.image.depth() / 8);
    const quint64 targetBytes = targetSize.isValid() ? ImageResourceGovernor::estimateImageBytes(targetSize, bytesPerPixel)
                                                     : 0;
    const quint64 decodedBytes =
        (request.image.isNull() ? 0 : static_cast<quint64>(request.image.sizeInBytes())) + targetBytes;
    const std::shared_ptr<doc::integration::ScannerPageFile>& pageFile = request.scannerPage.file;
    const bool holdsEntrance = pageFile && !pageFile->path.isEmpty();
    const qint64 entranceBytes = holdsEntrance ? request.scannerPage.byteCount : 0;
    const quint64 requestId = nextRequestId_.fetch_add(1);
    const qint64 submitNs = doc::domain::steadyNs();

    auto state = std::make_shared<TaskState>();
    // Scanner pages in Original mode may share the pool; any other job runs alone.
    state->concurrent = request.source == static_cast<int>(CaptureSource::Scanner)
                        && request.mode == static_cast<int>(CaptureMode::Original);
    // A page file that already carries a reservation is not reserved a second time. A reservation
    // made here is owned by the task state and lives as long as it does.
    if (holdsEntrance && !pageFile->reservation) {
        state->entranceReservation =
            doc::integration::reserveScannerEntrance(static_cast<quint64>(std::max<qint64>(0, entranceBytes)));
        if (!state->entranceReservation) {
            return 0;
        }
    }
    {
        const QMutexLocker lock(&jobMutex_);
        const quint64 budget = static_cast<quint64>(kBudgetBytes);
        // The first test keeps the unsigned subtraction from wrapping. With a budget of 100 and 70
        // in flight, a job of 30 passes since 70 is not above 70, while one of 40 is refused since
        // 70 is above 60.
        if (decodedBytes > budget || static_cast<quint64>(decodedInFlightBytes_) > budget - decodedBytes) {
            qWarning().noquote() << QStringLiteral(
                                        "[PERF][capture] reject requestId=%1 imageBytes=%2 inFlightBytes=%3 budgetBytes=%4")
                                        .arg(requestId)
                                        .arg(decodedBytes)
                                        .arg(decodedInFlightBytes_)
                                        .arg(kBudgetBytes);
            return 0;
        }
        // The amounts are stored with the task so that releaseJobBudget takes back exactly what
        // was added here.
        state->decodedBytes = static_cast<qint64>(decodedBytes);
        state->scannerEntranceBytes = entranceBytes;
        state->holdsScannerEntrance = holdsEntrance;
        decodedInFlightBytes_ += state->decodedBytes;
        if (holdsEntrance) {
            scannerEntranceBytes_ += entranceBytes;
            ++scannerEntrancePages_;
        }
        // Registered before jobStarted is emitted, so a cancelAll from a handler of that signal
        // already reaches this job.
        tasks_.insert(requestId, state);
    }
    // Emitted without jobMutex_, since a handler may call methods that lock it. The job is not
    // queued yet, so its result cannot come before this signal.
    emit jobStarted(requestId, request.sequence);
    {
        const QMutexLocker lock(&jobMutex_);
        const QSize shown = request.image.isNull() ? request.scannerPage.size : request.image.size();
        qInfo().noquote() << QStringLiteral("[PERF][capture] submit requestId=%1 sequence=%2 mode=%3 image=%4x%5 "
                                            "timeoutMs=%6 decodedInFlightBytes=%7 scannerEntranceBytes=%8 "
                                            "scannerEntrancePages=%9 queuedJobs=%10 quality=%11 workers=%12")
                                 .arg(requestId)
                                 .arg(request.sequence)
                                 .arg(request.mode)
                                 .arg(shown.width())
                                 .arg(shown.height())
                                 .arg(request.timeoutMs)
                                 .arg(decodedInFlightBytes_)
                                 .arg(scannerEntranceBytes_)
                                 .arg(scannerEntrancePages_)
                                 .arg(queue_.size())
                                 .arg(captureQualityKey(static_cast<CaptureQuality>(request.quality)))
                                 .arg(processingPool_.maxThreadCount());
    }
    auto job = std::make_shared<JobContext>();
    {
        // The job keeps the session that was current at submit. Switching sessions while it waits
        // or runs does not redirect its pages.
        const QMutexLocker lock(&sessionMutex_);
        job->repository = repository_;
        job->sessionId = sessionId_;
    }
    // Must come before the request is moved into the job below, because it reads the request's
    // image.
    job->inputLease = ImageResourceGovernor::instance()->leaseImage(request.image, ImageResourceKind::inputPixels);
    job->coordinator = this;
    job->requestId = requestId;
    job->request = std::move(request);
    job->state = state;
    job->segmenter = pageSegmenter_;
    job->submitNs = submitNs;
    job->targetSize = targetSize;
    job->targetBytes = targetBytes;
    job->processor = processor_;
    {
        const QMutexLocker lock(&jobMutex_);
        // The functor shares ownership of the job, which keeps the image and its leases alive
        // while it waits in the queue.
        queue_.append(QueuedJob{[job] { runCaptureJobWorker(job); }, state});
    }
    dispatchQueuedJobs();
    return requestId;
}

// Starts as many queued jobs as the rules allow. It has to be called after each change that can
// unblock the queue: a new job, a freed slot or a raised worker limit. For example, with two
// workers and a shared job A, an exclusive job B and a shared job C, A starts, B waits for A to
// end, and C waits behind B although a slot is free.
void CaptureSessionCoordinator::dispatchQueuedJobs()
{
    for (;;) {
        std::function<void()> run;
        {
            const QMutexLocker lock(&jobMutex_);
            // The test uses >= because the limit can drop below the number of running jobs when
            // acquisition becomes active.
            if (exclusiveRunning_ || queue_.isEmpty() || runningJobs_ >= processingPool_.maxThreadCount()) {
                return;
            }
            // Strictly first in, first out: a job that must run alone waits
            // at the head until nothing else runs.
            if (!queue_.first().state->concurrent && runningJobs_ != 0) {
                return;
            }
            QueuedJob next = queue_.takeFirst();
            // Slot and exclusive flag are taken under the same lock as the checks, so two threads
            // dispatching at once cannot both claim the last slot.
            exclusiveRunning_ = !next.state->concurrent;
            ++runningJobs_;
            run = std::move(next.run);
        }
        processingPool_.start(std::move(run));
    }
}

// Gives the slot back once per task; the exchange turns a repeated call into a no-op, so
// runningJobs_ is not lowered twice. The lock is dropped before dispatchQueuedJobs, which takes it
// again.
void CaptureSessionCoordinator::releaseProcessingSlot(const std::shared_ptr<TaskState>& state)
{
    {
        const QMutexLocker lock(&jobMutex_);
        if (state->slotReleased.exchange(true)) {
            return;
        }
        runningJobs_ = std::max(runningJobs_ - 1, 0);
        if (!state->concurrent) {
            exclusiveRunning_ = false;
        }
    }
    dispatchQueuedJobs();
}

// Undoes the additions made in submit, once per task. The clamps keep the counters from going
// below zero.
void CaptureSessionCoordinator::releaseJobBudget(const std::shared_ptr<TaskState>& state)
{
    const QMutexLocker lock(&jobMutex_);
    if (state->budgetReleased.exchange(true)) {
        return;
    }
    decodedInFlightBytes_ = std::max<qint64>(0, decodedInFlightBytes_ - state->decodedBytes);
    if (state->holdsScannerEntrance) {
        scannerEntranceBytes_ = std::max<qint64>(0, scannerEntranceBytes_ - state->scannerEntranceBytes);
        scannerEntrancePages_ = std::max<qint64>(scannerEntrancePages_ - 1, 0);
    }
}

// Sets flags and does not wait. Jobs still in the queue are not removed: they go through the
// worker, come out as Cancelled and are delivered, which is what frees their slot and budget.
void CaptureSessionCoordinator::cancelAll()
{
    const QMutexLocker lock(&jobMutex_);
    for (const std::shared_ptr<TaskState>& state : std::as_const(tasks_)) {
        state->cancelled.exchange(true);
    }
}

// Limits processing to one worker while acquisition runs. Jobs already running are not
// interrupted, and the persistence pool keeps its size.
void CaptureSessionCoordinator::setAcquisitionActive(bool active)
{
    int workers = 0;
    {
        const QMutexLocker lock(&jobMutex_);
        if (active == acquisitionActive_) {
            return;
        }
        acquisitionActive_ = active;
        workers = active ? 1 : processingWorkers_;
        processingPool_.setMaxThreadCount(workers);
    }
    qInfo().noquote() << QStringLiteral("[PERF][capture.qos] acquisitionActive=%1 processingWorkers=%2 opencvThreads=%3")
                             .arg(active ? 1 : 0)
                             .arg(workers)
                             .arg(CvEngine::threadCount());
    // When the limit rises again no job may be about to finish, so waiting jobs have to be started
    // from here.
    dispatchQueuedJobs();
}

// Both values change under one lock, so submit cannot pair the new repository with the old session
// id. The save coordinator gets the same pair.
void CaptureSessionCoordinator::setCaptureSession(std::shared_ptr<CaptureSessionRepository> repository,
                                                  const QUuid& sessionId)
{
    {
        const QMutexLocker lock(&sessionMutex_);
        repository_ = repository;
        sessionId_ = sessionId;
    }
    saveCoordinator_->setCaptureSession(std::move(repository), sessionId);
}

// The asset quality in these settings applies to jobs submitted from now on; earlier jobs carry
// the value they were given at submit.
void CaptureSessionCoordinator::setOutputSettings(const CaptureOutputSettings& settings)
{
    saveCoordinator_->setOutputSettings(settings);
}

CaptureOutputSettings CaptureSessionCoordinator::outputSettings() const
{
    return saveCoordinator_->outputSettings();
}

QStringList CaptureSessionCoordinator::outputFiles() const
{
    return saveCoordinator_->outputFiles();
}

bool CaptureSessionCoordinator::ensureOutputDirectory(QString* error)
{
    return saveCoordinator_->ensureOutputDirectory(error);
}

bool CaptureSessionCoordinator::saveAsync(const QList<CaptureItem>& items, QString* error, bool automatic)
{
    return saveCoordinator_->saveAsync(items, error, automatic);
}

void CaptureSessionCoordinator::discardOutputFiles()
{
    saveCoordinator_->discardOutputFiles();
}

void CaptureSessionCoordinator::startNewOutputFile()
{
    saveCoordinator_->resetOutputTracking();
}

// Runs on a processing thread: reserves memory, decodes a scanner page if needed, processes,
// settles the time-out, then queues storing. Failures on the way are collected in errorText or a
// failed result rather than ending the job early, because the later stages must still run to free
// its slot and budget.
void CaptureSessionCoordinator::runCaptureJobWorker(const std::shared_ptr<JobContext>& job)
{
    const std::shared_ptr<TaskState>& state = job->state;
    // A scanner page is not decoded yet, so its descriptor supplies the size for the estimate.
    const QSize workSize = job->request.image.isNull() ? job->request.scannerPage.size : job->request.image.size();
    QString errorText;
    try {
        job->processingLease = ImageResourceGovernor::instance()->acquire(
            ImageResourceKind::processingEstimate,
            ImageResourceGovernor::estimateProcessingBytes(workSize) + job->targetBytes,
            [state] { return state->cancelled.load(); });
    } catch (const std::exception&) {
        errorText = QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                                "无法预留图像处理资源");
    }
    job->workerStartNs = doc::domain::steadyNs();
    // A working copy takes the decoded image and the dpi. job->request keeps the request as
    // submitted, which persistCaptureJob later reads for sequence, quality and scanner page.
    CaptureJobRequest request = job->request;
    const doc::integration::ScannerPageDescriptor& scanned = request.scannerPage;
    if (request.image.isNull() && scanned.file && !scanned.file->path.isEmpty() && !state->cancelled.load()
        && errorText.isEmpty()) {
        try {
            request.image = doc::integration::loadScannerPageImage(scanned, &errorText);
        } catch (const std::exception&) {
            errorText = QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                                    "扫描入口解码或内存分配失败");
        }
        // The scanner's dpi fills in when the request gives none.
        if (request.dpi < 1) {
            request.dpi = scanned.dpi;
        }
    }
    try {
        job->imageLease = ImageResourceGovernor::instance()->leaseImage(request.image, ImageResourceKind::inputPixels);
    } catch (const std::exception&) {
        errorText = QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                                "无法登记采集图像资源");
    }
    qInfo().noquote() << QStringLiteral("[PERF][capture] worker.start requestId=%1 sequence=%2 queueMs=%3 timeoutMs=%4")
                             .arg(job->requestId)
                             .arg(request.sequence)
                             .arg(msBetween(job->submitNs, job->workerStartNs))
                             .arg(request.timeoutMs);
    if (job->coordinator && request.timeoutMs > 0) {
        const qint64 queueMs = msBetween(job->submitNs, job->workerStartNs);
        // The timer has to be created in the coordinator's thread, so arming is posted there. If
        // the job is finished before the call runs, armCaptureJobTimeout finds the phase changed
        // and does nothing.
        QMetaObject::invokeMethod(
            job->coordinator.data(),
            [coordinator = job->coordinator, state, requestId = job->requestId, sequence = request.sequence,
             timeoutMs = request.timeoutMs, workerStartNs = job->workerStartNs, queueMs] {
                if (coordinator) {
                    coordinator->armCaptureJobTimeout(state, requestId, sequence, timeoutMs, workerStartNs, queueMs);
                }
            },
            Qt::QueuedConnection);
    }
    const qint64 processingStartNs = doc::domain::steadyNs();
    CaptureJobResult result;
    try {
        // Cancellation is checked before errorText, so a job that is both cancelled and failed is
        // reported as Cancelled.
        if (state->cancelled.load()) {
            result = makeFailedCaptureJobResult(
                job->requestId, request, static_cast<int>(CaptureJobStatus::Cancelled),
                QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator", "采集处理已取消"));
        } else if (!errorText.isEmpty()) {
            result = makeFailedCaptureJobResult(job->requestId, request, static_cast<int>(CaptureJobStatus::Failed),
                                                errorText);
        } else {
            // The processor receives the task state and can watch the cancelled flag, which
            // cancelAll and the time-out both set.
            result = job->processor(job->requestId, request, state, job->segmenter);
        }
    } catch (const std::exception& exception) {
        result = makeFailedCaptureJobResult(job->requestId, request, static_cast<int>(CaptureJobStatus::Failed),
                                            QString::fromUtf8(exception.what()));
    } catch (...) {
        // Anything else from an engine still ends as this job's failure, never the worker's.
        result = makeFailedCaptureJobResult(
            job->requestId, request, static_cast<int>(CaptureJobStatus::Failed),
            QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                        "图像处理内存分配或算法失败"));
    }
    const qint64 endNs = doc::domain::steadyNs();
    int expected = static_cast<int>(CaptureTaskPhase::Pending);
    // Worker and timer both try to move the phase away from Pending, and one of them succeeds. On
    // failure the exchange writes the phase it found into expected, which tells whether the timer
    // won.
    const bool swapped = state->phase.compare_exchange_strong(expected, static_cast<int>(CaptureTaskPhase::Processed));
    const bool timerFired = !swapped && expected == static_cast<int>(CaptureTaskPhase::TimedOut);
    // Catches a late job whose timer did not fire, for instance because the coordinator's thread
    // was busy. With a limit of 8000 ms, a job that took 8500 ms is timed out even though it won
    // the exchange. Cancelled results are left as they are, unless the timer itself caused the
    // cancellation.
    const bool overran = request.timeoutMs > 0 && msBetween(job->workerStartNs, endNs) > request.timeoutMs
                         && result.status != static_cast<int>(CaptureJobStatus::Cancelled);
    if (timerFired || overran) {
        result = makeFailedCaptureJobResult(job->requestId, request, static_cast<int>(CaptureJobStatus::TimedOut),
                                            timedOutText());
    }
    state->phase.store(static_cast<int>(CaptureTaskPhase::Processed));
    const qint64 processMs = msBetween(processingStartNs, endNs);
    qInfo().noquote() << QStringLiteral(
                             "[PERF][capture] worker.processed requestId=%1 sequence=%2 decodeMs=%3 processMs=%4 "
                             "blankPage=%5")
                             .arg(job->requestId)
                             .arg(request.sequence)
                             .arg(msBetween(job->workerStartNs, processingStartNs))
                             .arg(processMs)
                             .arg(result.blankPage ? 1 : 0);
    CaptureSessionCoordinator* coordinator = job->coordinator.data();
    if (!coordinator) {
        return;
    }
    const qint64 persistQueuedNs = doc::domain::steadyNs();
    // Storing moves to its own pool so that the next capture need not wait for it. It is queued
    // before the slot is released and before this worker ends, which the destructor's order of
    // waits relies on.
    coordinator->persistencePool_.start([job, result, processingStartNs, persistQueuedNs, processMs]() mutable {
        persistCaptureJob(job, std::move(result), processingStartNs, persistQueuedNs, processMs);
    });
    coordinator->releaseProcessingSlot(state);
}

// Runs in the coordinator's thread, where the timer lives and where deliverCaptureJobResult later
// stops it. The worker keeps running after a time-out and holds its slot until it returns; it is
// the worker that builds the TimedOut result.
void CaptureSessionCoordinator::armCaptureJobTimeout(const std::shared_ptr<TaskState>& state, quint64 requestId,
                                                     int sequence, int timeoutMs, qint64 workerStartNs, qint64 queueMs)
{
    if (state->phase.load() != static_cast<int>(CaptureTaskPhase::Pending)) {
        return;
    }
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    state->timeoutTimer = timer;
    // The time-out counts from the worker's start; time in the queue is free.
    connect(timer, &QTimer::timeout, this, [state, timer, requestId, sequence, queueMs, timeoutMs] {
        // Cleared before the timer is deleted, so delivery does not touch a dead timer.
        state->timeoutTimer = nullptr;
        timer->deleteLater();
        int expected = static_cast<int>(CaptureTaskPhase::Pending);
        // The worker got there first, so its result stands and the job is not cancelled.
        if (!state->phase.compare_exchange_strong(expected, static_cast<int>(CaptureTaskPhase::TimedOut))) {
            return;
        }
        state->cancelled.store(true);
        qWarning().noquote() << QStringLiteral("[PERF][capture] timeout requestId=%1 sequence=%2 queueMs=%3 "
                                               "timeoutMs=%4 fallback=worker")
                                    .arg(requestId)
                                    .arg(sequence)
                                    .arg(queueMs)
                                    .arg(timeoutMs);
    });
    // Takes off the time already used: with a limit of 8000 ms and a worker that started 300 ms
    // ago, 7700 ms remain. A limit already passed becomes 0 and fires on the next turn of the
    // event loop.
    timer->start(static_cast<int>(std::max<qint64>(0, timeoutMs - msBetween(workerStartNs, doc::domain::steadyNs()))));
}

// Runs on a persistence thread: enlarges pages to the requested resolution, stores them, and posts
// the result back to the coordinator.
void CaptureSessionCoordinator::persistCaptureJob(const std::shared_ptr<JobContext>& job, CaptureJobResult result,
                                                  qint64 processingStartNs, qint64 persistQueuedNs, qint64 processMs)
{
    const qint64 persistStartNs = doc::domain::steadyNs();
    const QSize target = job->targetSize;
    if (target.isValid() && result.status == static_cast<int>(CaptureJobStatus::Succeeded) && !result.pages.isEmpty()) {
        for (CaptureJobPage& page : result.pages) {
            const QSize pageSize = page.image.size();
            QSize oriented = target;
            const bool targetLandscape = target.height() <= target.width();
            const bool pagePortrait = pageSize.width() < pageSize.height();
            // The two flags are equal exactly when the orientations differ, and then the target is
            // turned. A 4000x3000 target with a 1500x2000 page becomes 3000x4000. A square target
            // or page counts as landscape.
            if (targetLandscape == pagePortrait) {
                oriented.transpose();
            }
            const QSize frame = result.sourceImage.size();
            const bool wholeFrame = pageSize == frame || pageSize.transposed() == frame;
            // A page that is the whole frame takes the target size exactly, while a cropped page
            // is fitted inside it with its own proportions. For a turned target of 3000x4000, a
            // 1000x2000 crop becomes 2000x4000.
            const QSize wanted = wholeFrame ? oriented : pageSize.scaled(oriented, Qt::KeepAspectRatio);
            // Pages are enlarged but not reduced: one that already reaches the wanted size in
            // either direction keeps its pixels.
            if (pageSize.width() < wanted.width() && pageSize.height() < wanted.height()) {
                const QImage scaled = page.image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                if (scaled.isNull()) {
                    result.status = static_cast<int>(CaptureJobStatus::Failed);
                    result.message = QCoreApplication::translate(
                        "Quillo::doc-app/capture/capture_session_coordinator", "无法生成所选分辨率的照片");
                    break;
                }
                const double sx = static_cast<double>(wanted.width()) / pageSize.width();
                const double sy = static_cast<double>(wanted.height()) / pageSize.height();
                // Barcode boxes are in page pixels and must grow with the image, or they would
                // point at the wrong place.
                for (CaptureBarcode& code : page.barcodes) {
                    code.x *= sx;
                    code.width *= sx;
                    code.y *= sy;
                    code.height *= sy;
                }
                page.image = scaled;
            }
        }
        if (result.status != static_cast<int>(CaptureJobStatus::Succeeded)) {
            // One page that cannot be scaled fails the whole job, so pages already enlarged are
            // dropped too. persistJobResult can then still store the source image as a failed
            // capture.
            result.pages.clear();
        }
    }
    // The worker's barrier again: a throw while storing still ends the job
    // with its one result, and its placeholders fail with it.
    try {
        persistJobResult(result, job->repository, job->sessionId, job->request.quality);
    } catch (...) {
        const QString message =
            QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator", "采集结果写入会话缓存失败");
        result = makeFailedCaptureJobResult(job->requestId, job->request, static_cast<int>(CaptureJobStatus::Failed),
                                            message);
        result.sourceImage = QImage();
        try {
            if (job->repository) {
                // Marking can throw as well, so it has its own try block; an exception escaping
                // here would skip the delivery that releases the budget.
                job->repository->markTaskPagesFailed(job->sessionId, job->request.sequence, message);
            }
        } catch (...) {
            qWarning().noquote() << QStringLiteral("[capture] cannot mark the pages of a failed job sequence=%1")
                                        .arg(job->request.sequence);
        }
    }
    const qint64 persistEndNs = doc::domain::steadyNs();
    const doc::integration::ScannerPageDescriptor& scanned = job->request.scannerPage;
    // When nothing was stored, the scanner page file is recorded under this sequence as input for
    // a retry. It uses the submitted request, whose descriptor still names the file.
    if (result.persistedPages.isEmpty() && result.status > 1 && scanned.file && !scanned.file->path.isEmpty()
        && job->repository) {
        QString error;
        if (!job->repository->recordScannerRetryEntrance(job->sessionId, job->request.sequence, scanned, &error)) {
            qWarning() << "Scanner retry input retained:" << scanned.file->path << error;
        }
    }
    qInfo().noquote() << "[PERF][image.resources]" << ImageResourceGovernor::instance()->perfSnapshotJson();
    qInfo().noquote() << QStringLiteral("[PERF][capture] worker.end requestId=%1 sequence=%2 processingMs=%3 error=%4 "
                                        "pages=%5 decodeMs=%6 processMs=%7 persistQueueMs=%8 persistMs=%9 "
                                        "blankPage=%10")
                             .arg(job->requestId)
                             .arg(job->request.sequence)
                             .arg(msBetween(processingStartNs, persistEndNs))
                             .arg(result.status)
                             .arg(result.pages.size())
                             .arg(msBetween(job->workerStartNs, processingStartNs))
                             .arg(processMs)
                             .arg(msBetween(persistQueuedNs, persistStartNs))
                             .arg(msBetween(persistStartNs, persistEndNs))
                             .arg(result.blankPage ? 1 : 0);
    job->state->phase.store(static_cast<int>(CaptureTaskPhase::Persisted));
    if (job->coordinator) {
        // The job's leases live in the functor: its memory stays accounted
        // until the page's handlers have seen the result.
        QMetaObject::invokeMethod(
            job->coordinator.data(),
            [job, result] {
                if (job->coordinator) {
                    job->coordinator->deliverCaptureJobResult(job->state, result);
                }
            },
            Qt::QueuedConnection);
    }
}

// Runs in the coordinator's thread. The task leaves the map before the signal, so a cancelAll from
// a handler no longer touches it.
void CaptureSessionCoordinator::deliverCaptureJobResult(const std::shared_ptr<TaskState>& state,
                                                        const CaptureJobResult& result)
{
    if (state->timeoutTimer) {
        state->timeoutTimer->stop();
        state->timeoutTimer->deleteLater();
        state->timeoutTimer = nullptr;
    }
    {
        const QMutexLocker lock(&jobMutex_);
        tasks_.remove(result.requestId);
    }
    emit jobFinished(result);
    // Released after the handlers, which may still hold the result's images. A submit made inside
    // a directly connected handler is therefore still measured against this job's bytes.
    releaseJobBudget(state);
}

// Turns a result into capture items, commits them in one call and rewrites the result to match.
// Without a repository or session it changes nothing, so the receiver gets the images in the
// result itself.
void CaptureSessionCoordinator::persistJobResult(CaptureJobResult& result,
                                                 const std::shared_ptr<CaptureSessionRepository>& repository,
                                                 const QUuid& sessionId, int quality)
{
    if (!repository || sessionId.isNull()) {
        return;
    }
    // A blank page stores nothing and loses its images, but keeps its status and the blankPage
    // flag for the receiver.
    if (result.blankPage) {
        result.pages.clear();
        result.persistedPages.clear();
        result.sourceImage = QImage();
        return;
    }
    const bool book = result.mode == static_cast<int>(CaptureMode::Book);
    const bool duplex = result.mode == static_cast<int>(CaptureMode::Duplex);
    const auto bookGeometryValid = [&result] {
        return doc::imaging::isValidBookGeometry(result.bookGeometry, result.sourceImage.size());
    };
    QList<CaptureItem> items;
    if ((result.status == 0 && !result.pages.isEmpty()) || !result.persistedPages.isEmpty()) {
        for (const CaptureJobPage& page : std::as_const(result.pages)) {
            CaptureItem item;
            item.image = page.image;
            item.source = result.source;
            // A missing or negative dpi is stored as 1.
            item.dpi = std::max(1, result.dpi);
            item.sequence = result.sequence;
            // Duplex sides are stored as pending and excluded at first.
            item.pending = duplex;
            item.excluded = duplex;
            // The first match wins, so a scanner page gets the scanner id even in Book or Duplex
            // mode.
            item.taskId = result.source == static_cast<int>(CaptureSource::Scanner) ? QStringLiteral("scanner.capture")
                          : book                                                    ? QStringLiteral("camera.book")
                          : duplex ? QStringLiteral("camera.duplex.side")
                                   : QStringLiteral("camera.capture");
            // A missing crop takes precedence over warnings in the status text; the warnings
            // themselves are stored either way.
            item.status = !page.notCroppedReason.isEmpty()
                              ? QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                                            "未裁剪（已保留整幅画面）")
                          : page.warnings.isEmpty()
                              ? QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                                            "已保存")
                              : QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                                            "需检查");
            item.warnings = page.warnings;
            item.barcodes = page.barcodes;
            if (book) {
                // Every side of a book keeps the full photograph and the geometry along with its
                // own page image. The geometry is flagged as present only if it is valid for the
                // size of that photograph.
                item.originalImage = result.sourceImage;
                item.bookGeometry = result.bookGeometry;
                item.bookSide = page.bookSide;
                item.bookSelection = result.book.pageSelection;
                item.hasBookGeometry = bookGeometryValid();
            }
            items.append(item);
        }
    } else if (!result.sourceImage.isNull() && result.status != static_cast<int>(CaptureJobStatus::Cancelled)) {
        // A failed or late capture keeps what was photographed.
        const bool kept = result.status == static_cast<int>(CaptureJobStatus::TimedOut)
                          || result.status == static_cast<int>(CaptureJobStatus::BoundaryNotFound);
        CaptureItem item;
        item.image = result.sourceImage;
        item.source = result.source;
        item.dpi = std::max(1, result.dpi);
        item.sequence = result.sequence;
        if (result.needsCorrection) {
            item.taskId = QStringLiteral("camera.book.needs_correction");
            item.excluded = !kept;
            item.status = QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                                      "需要人工校正");
        } else {
            item.taskId = QStringLiteral("capture.processing.failed");
            // A failed Book or Duplex capture is stored but excluded, while a timed-out one is
            // included. In other modes the photograph is included whatever the failure.
            item.excluded = (book || duplex) && !kept;
            item.status = result.message;
        }
        if (!result.message.isEmpty()) {
            item.warnings.append(result.message);
        }
        if (result.needsCorrection || book) {
            item.originalImage = result.sourceImage;
            item.bookGeometry = result.bookGeometry;
            item.bookSelection = result.book.pageSelection;
            item.hasBookGeometry = bookGeometryValid();
        }
        items.append(item);
    }
    // Reached with no items when, for example, the job was cancelled or has no source image; the
    // result then goes back as it is.
    if (items.isEmpty()) {
        return;
    }
    const CaptureSessionCommitResult committed =
        repository->commitCapturedPages(sessionId, result.sequence, items, quality);
    // The commit counts as stored only with a session id, at least one page and no error text.
    // Anything else turns the result into a failure, even if processing succeeded.
    if (!committed.sessionId.isNull() && !committed.pages.isEmpty() && committed.error.isEmpty()) {
        result.persistedPages = committed.pages;
        for (CaptureJobPage& page : result.pages) {
            // The pixels are in the session now, so the result drops them before it is posted. The
            // page entries stay, with their barcodes and warnings.
            page.image = QImage();
        }
    } else {
        result.status = static_cast<int>(CaptureJobStatus::Failed);
        result.message = !committed.error.isEmpty()
                             ? committed.error
                             : QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                                           "采集结果写入会话缓存失败");
        result.pages.clear();
    }
    // After a commit attempt the source image is released whether it succeeded or not.
    result.sourceImage = QImage();
}
