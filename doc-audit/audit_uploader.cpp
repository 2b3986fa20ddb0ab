#include "doc-audit/audit_uploader.h"

#include "doc-audit/audit_spool_cleaner.h"
#include "doc-audit/device_api_client.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <QtCore/QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace doc::audit {

namespace {

constexpr int kStepIntervalMs = 1000;
constexpr qint64 kPurgeAfterDays = 7;
constexpr int kRetryBaseSeconds[] = {5, 30, 120, 600, 3600};

} // namespace

QDateTime nextAuditRetryTime(int earlierAttempts, const QDateTime& now, double fraction)
{
    double u = 0;
    if (fraction >= 0) {
        u = std::clamp(fraction, 0.0, 1.0);
    } else {
        u = static_cast<double>(QRandomGenerator::global()->generate64() >> 11) * 0x1.0p-53;
    }
    const int base = kRetryBaseSeconds[std::clamp(earlierAttempts, 0, 4)];
    const qint64 seconds = std::max<qint64>(1, std::llround(base * (0.8 + 0.4 * u)));
    return now.addSecs(seconds);
}

QList<int> acceptedAuditPages(const QJsonObject& data, int pageCount, const QList<AuditPage>& pages)
{
    QSet<int> staged;
    for (const AuditPage& page : pages) {
        if (page.pageNo >= 1 && page.pageNo <= pageCount) {
            staged.insert(page.pageNo);
        }
    }
    // A server may list a page many times or name pages the event never
    // had; each real page counts once, whatever the array's length.
    QList<int> accepted;
    for (const QJsonValue& value : data.value(QStringLiteral("acceptedPages")).toArray()) {
        int pageNo = 0;
        if (jsonWholeNumber(value, &pageNo) && staged.remove(pageNo)) {
            accepted.append(pageNo);
        }
        if (staged.isEmpty()) {
            break;
        }
    }
    std::sort(accepted.begin(), accepted.end());
    return accepted;
}

AuditUploader::AuditUploader(AuditQueue* queue, DeviceApiClient* client, const QString& spoolDirectory, QObject* parent)
    : QObject(parent)
    , queue_(queue)
    , client_(client)
    , timer_(new QTimer(this))
    , spoolRoot_(QDir::cleanPath(QFileInfo(spoolDirectory).absoluteFilePath()))
{
    timer_->setInterval(kStepIntervalMs);
    connect(timer_, &QTimer::timeout, this, &AuditUploader::tick);
    if (client_) {
        connect(client_, &DeviceApiClient::eventUpsertFinished, this, &AuditUploader::onEventUpsertFinished);
        connect(client_, &DeviceApiClient::pageUploadFinished, this, &AuditUploader::onPageUploadFinished);
        connect(client_, &DeviceApiClient::eventCompleteFinished, this, &AuditUploader::onEventCompleteFinished);
        connect(client_, &DeviceApiClient::uploadStateFinished, this, &AuditUploader::onUploadStateFinished);
    }
}

AuditUploader::~AuditUploader() = default;

void AuditUploader::start()
{
    if (running_) {
        return;
    }
    running_ = true;
    timer_->start();
    scheduleStep();
}

void AuditUploader::stop()
{
    running_ = false;
    timer_->stop();
}

void AuditUploader::kick()
{
    if (running_ && phase_ == Idle) {
        scheduleStep();
    }
}

void AuditUploader::setPolicy(const DevicePolicy& policy)
{
    policy_ = policy;
}

void AuditUploader::setTiming(int stepIntervalMs, double retryDelayScale)
{
    timer_->setInterval(std::max(1, stepIntervalMs));
    retryDelayScale_ = retryDelayScale > 0 ? retryDelayScale : 1.0;
}

void AuditUploader::setClock(std::function<QDateTime()> clock)
{
    clock_ = std::move(clock);
}

QDateTime AuditUploader::now() const
{
    return clock_ ? clock_() : QDateTime::currentDateTimeUtc();
}

void AuditUploader::scheduleStep()
{
    QTimer::singleShot(0, this, &AuditUploader::tick);
}

QDateTime AuditUploader::retryTime(int earlierAttempts, const QDateTime& now) const
{
    const QDateTime next = nextAuditRetryTime(earlierAttempts, now, -1);
    if (retryDelayScale_ == 1.0) {
        return next;
    }
    return now.addMSecs(std::max<qint64>(1, std::llround(now.msecsTo(next) * retryDelayScale_)));
}

void AuditUploader::tick()
{
    if (!running_ || phase_ != Idle || !queue_ || !client_) {
        return;
    }
    const QDateTime now = this->now();
    QString purgeError;
    if (!queue_->purgeCompleted(now.addDays(-kPurgeAfterDays), &purgeError)) {
        emit uploadError(purgeError);
    }
    if (!cleanupPausedUntil_.isValid() || now >= cleanupPausedUntil_) {
        const QList<AuditCleanupCandidate> candidates = queue_->cleanupCandidates(now, 1);
        if (!candidates.isEmpty()) {
            if (cleanupSpool(candidates.first())) {
                unrecordedCleanups_ = 0;
                cleanupPausedUntil_ = QDateTime();
                if (running_) {
                    scheduleStep();
                }
                return;
            }
            // The same candidate would come back at once: clean-up waits,
            // uploads go on.
            cleanupPausedUntil_ = retryTime(unrecordedCleanups_++, now);
        }
    }

    const QList<AuditQueueEntry> ready = queue_->fetchReady(now, 1);
    if (ready.isEmpty()) {
        return;
    }
    current_ = ready.first();
    QString claimError;
    if (!queue_->claim(current_.event.clientEventId, &claimError)) {
        emit uploadError(claimError);
        return;
    }
    pages_ = queue_->pages(current_.event.clientEventId);
    if (current_.completionSent) {
        // The server may have recorded that completion with its answer lost
        // (a kill, a time-out): a second one would count the event twice.
        phase_ = AskingState;
        client_->requestUploadState(current_.event.clientEventId);
        return;
    }
    sendCurrent();
}

void AuditUploader::sendCurrent()
{
    phase_ = Upserting;
    client_->upsertEvent(current_.event);
}

void AuditUploader::onUploadStateFinished(const QString& clientEventId, bool success, const QString& message,
                                          const QJsonObject& data)
{
    if (phase_ != AskingState || clientEventId != current_.event.clientEventId) {
        return;
    }
    if (!success) {
        failCurrent(message);
    } else if (data.value(QStringLiteral("state")).toString() == QLatin1String("COMPLETE")) {
        finishCurrent();
    } else {
        sendCurrent();
    }
}

void AuditUploader::onEventUpsertFinished(const QString& clientEventId, bool success, const QString& message,
                                          const QJsonObject& data)
{
    if (phase_ != Upserting || clientEventId != current_.event.clientEventId) {
        return;
    }
    if (!success) {
        failCurrent(message);
        return;
    }
    QString markError;
    if (!queue_->markPagesUploaded(clientEventId, acceptedAuditPages(data, current_.event.pageCount, pages_),
                                   &markError)) {
        failCurrent(markError);
        return;
    }
    pages_ = queue_->pages(clientEventId);
    uploadNextPage();
}

void AuditUploader::uploadNextPage()
{
    const auto next =
        std::find_if(pages_.cbegin(), pages_.cend(), [](const AuditPage& page) { return !page.uploaded; });
    const QString& id = current_.event.clientEventId;
    if (next == pages_.cend()) {
        // Committed before the request leaves: whatever happens to the
        // answer, a restart asks the server before completing again.
        QString markError;
        if (!current_.completionSent && !queue_->markCompletionSent(id, &markError)) {
            failCurrent(markError);
            return;
        }
        current_.completionSent = true;
        phase_ = Completing;
        client_->completeEvent(id);
        return;
    }
    const QString& mode = current_.event.imageMode;
    const bool includeThumbnail = mode != QLatin1String("METADATA_ONLY");
    const bool includeOriginal = mode == QLatin1String("ORIGINAL_AND_THUMBNAIL");
    phase_ = UploadingPage;
    client_->uploadPage(id, *next, includeOriginal, includeThumbnail);
}

void AuditUploader::onPageUploadFinished(const QString& clientEventId, int pageNo, bool success, const QString& message,
                                         const QJsonObject&)
{
    if (phase_ != UploadingPage || clientEventId != current_.event.clientEventId) {
        return;
    }
    if (!success) {
        failCurrent(message);
        return;
    }
    QString markError;
    if (!queue_->markPageUploaded(clientEventId, pageNo, &markError)) {
        failCurrent(markError);
        return;
    }
    pages_ = queue_->pages(clientEventId);
    uploadNextPage();
}

void AuditUploader::onEventCompleteFinished(const QString& clientEventId, bool success, const QString& message,
                                            const QJsonObject&)
{
    if (phase_ != Completing || clientEventId != current_.event.clientEventId) {
        return;
    }
    if (success) {
        finishCurrent();
    } else {
        failCurrent(message);
    }
}

void AuditUploader::finishCurrent()
{
    const QString id = current_.event.clientEventId;
    QString completeError;
    if (!queue_->markComplete(id, &completeError)) {
        failCurrent(completeError);
        return;
    }
    if (!cleanupSpool({id, 0})) {
        cleanupPausedUntil_ = retryTime(unrecordedCleanups_++, now());
    }
    phase_ = Idle;
    emit eventUploaded(id);
    emit pendingCountChanged(queue_->pendingCount());
    if (running_) {
        scheduleStep();
    }
}

void AuditUploader::failCurrent(const QString& message)
{
    const QString text =
        message.isEmpty() ? QCoreApplication::translate("Quillo::doc-audit/audit_uploader", "审计上传失败") : message;
    const QDateTime next = retryTime(current_.retryCount, now());
    QString retryError;
    if (queue_->markRetry(current_.event.clientEventId, text, next, &retryError)) {
        emit uploadError(text);
    } else {
        emit uploadError(retryError.isEmpty() ? text : retryError);
    }
    phase_ = Idle;
    emit pendingCountChanged(queue_->pendingCount());
}

bool AuditUploader::cleanupSpool(const AuditCleanupCandidate& candidate)
{
    const QList<AuditPage> pages = queue_->pages(candidate.clientEventId);
    QString removeError;
    QString queueError;
    if (removeAuditEventSpool(spoolRoot_, candidate.clientEventId, pages, &removeError)) {
        if (!queue_->markSpoolCleaned(candidate.clientEventId, &queueError)) {
            emit uploadError(queueError);
            return false;
        }
        if (candidate.quarantined) {
            qWarning().noquote() << QStringLiteral("[AuditUploader] quarantined event spool removed clientEventId=%1")
                                        .arg(candidate.clientEventId);
        }
        return true;
    }
    const QDateTime next = retryTime(candidate.cleanupRetryCount, now());
    if (!queue_->markCleanupRetry(candidate.clientEventId, removeError, next, &queueError)) {
        emit uploadError(queueError);
        return false;
    }
    emit uploadError(removeError);
    return true;
}

} // namespace doc::audit
