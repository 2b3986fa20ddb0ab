#pragma once

#include "doc-audit/audit_queue.h"
#include "doc-audit/device_settings.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

class QTimer;

namespace doc::audit {

class DeviceApiClient;

// When an event (or a spool clean-up) that failed `earlierAttempts` times
// is due again: 5 s, 30 s, 2 min, 10 min, then hourly, each ±20 % by
// `fraction` in [0, 1] (a negative fraction draws one at random).
QDateTime nextAuditRetryTime(int earlierAttempts, const QDateTime& now, double fraction);

// The pages of an event that a server's "acceptedPages" (in `data`) says it
// holds: whole numbers naming one of `pages`, within 1..pageCount, each
// once, in ascending order. Anything else in the array is ignored.
QList<int> acceptedAuditPages(const QJsonObject& data, int pageCount, const QList<AuditPage>& pages);

// Drains the audit queue to the server one event at a time: claim, send the
// event, upload each page the server does not hold yet, complete, remove
// the spool files. A failure puts the event back with a growing, jittered
// delay; each step first purges old events and retries due clean-ups.
class AuditUploader : public QObject
{
    Q_OBJECT

public:
    AuditUploader(AuditQueue* queue, DeviceApiClient* client, const QString& spoolDirectory, QObject* parent = nullptr);
    ~AuditUploader() override;

    void start();
    // The event in flight still runs to COMPLETE or RETRY_WAIT.
    void stop();
    void kick();
    void setPolicy(const DevicePolicy& policy);

    // Test seam: a shorter pause between steps and retry delays scaled down,
    // so a test of back-off runs in seconds. The product uses 1000 ms and 1.
    void setTiming(int stepIntervalMs, double retryDelayScale);

    // Test seam: the time the steps go by (UTC); the product uses the
    // system clock.
    void setClock(std::function<QDateTime()> clock);

    bool isRunning() const { return running_; }

signals:
    void eventUploaded(const QString& clientEventId);
    void uploadError(const QString& message);
    void pendingCountChanged(int count);

private:
    // AskingState: a completion was sent before the program was stopped;
    // whether the server holds it decides whether it goes again.
    enum Phase { Idle = 0, Upserting = 1, UploadingPage = 2, Completing = 3, AskingState = 4 };

    void tick();
    void scheduleStep();
    void onEventUpsertFinished(const QString& clientEventId, bool success, const QString& message,
                               const QJsonObject& data);
    void onPageUploadFinished(const QString& clientEventId, int pageNo, bool success, const QString& message,
                              const QJsonObject& data);
    void onEventCompleteFinished(const QString& clientEventId, bool success, const QString& message,
                                 const QJsonObject& data);
    void onUploadStateFinished(const QString& clientEventId, bool success, const QString& message,
                               const QJsonObject& data);
    void sendCurrent();
    void uploadNextPage();
    void finishCurrent();
    void failCurrent(const QString& message);
    // False when the outcome of the clean-up could not be recorded.
    bool cleanupSpool(const AuditCleanupCandidate& candidate);
    QDateTime retryTime(int earlierAttempts, const QDateTime& now) const;
    QDateTime now() const;

    AuditQueue* queue_;
    DeviceApiClient* client_;
    QTimer* timer_;
    QString spoolRoot_;
    DevicePolicy policy_;
    AuditQueueEntry current_;
    QList<AuditPage> pages_;
    int phase_ = Idle;
    bool running_ = false;
    double retryDelayScale_ = 1.0;
    std::function<QDateTime()> clock_;
    // A queue that cannot record clean-up outcomes would hand out the same
    // candidate at every step; clean-up pauses, with back-off, meanwhile.
    int unrecordedCleanups_ = 0;
    QDateTime cleanupPausedUntil_;
};

} // namespace doc::audit
