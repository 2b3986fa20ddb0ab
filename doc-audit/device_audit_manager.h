#pragma once

#include "doc-audit/audit_event.h"
#include "doc-audit/audit_queue.h"
#include "doc-audit/audit_recorder.h"
#include "doc-audit/audit_uploader.h"
#include "doc-audit/device_api_client.h"
#include "doc-audit/device_settings.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

#include <functional>
#include <memory>

class QSettings;

namespace doc::audit {

// This machine's device code: the same text at every start on the same
// machine, derived from the operating system's machine id; empty when there
// is none.
QString machineDeviceCode();

// The process-wide entry point of device audit reporting: binds the machine
// to a device-management server with an access password, restores the
// binding at every start, keeps the server informed by a heartbeat, and
// takes the capture pages' and the print bridge's audit events: each is
// staged on a one-thread pool into "audit-queue.db" and its spool, and the
// uploader sends it from there.
//
// The access password goes only where it is safe to send: over HTTPS with a
// verified certificate, or over plain HTTP to addresses an administrator
// has allowed for this one binding (allowPlainHttpOnce). A bound machine
// moving to another server first re-enrols with the server it is bound to;
// only when that server accepts the password is it sent to the new address.
class DeviceAuditManager : public QObject
{
    Q_OBJECT

public:
    enum State { Unconfigured = 0, Connecting = 1, Online = 2, Offline = 3, Rejected = 4, Error = 5 };
    Q_ENUM(State)

    static DeviceAuditManager& instance();

    // The program uses instance(); a manager of its own takes its device
    // code from `deviceCodeSource`.
    explicit DeviceAuditManager(std::function<QString()> deviceCodeSource = machineDeviceCode);
    ~DeviceAuditManager() override;

    void initialize();
    bool bindDevice(const QString& serverAddress, const QString& deviceName, const QString& accessPassword,
                    QString* error);

    // The plain-HTTP addresses a bindDevice with `serverAddress` would send
    // the password to; empty when every target is HTTPS (or the address is
    // invalid, which bindDevice refuses on its own).
    QStringList plainHttpPasswordTargets(const QString& serverAddress) const;
    // The administrator confirmed sending the password unencrypted to these
    // addresses; it holds for the next bindDevice only.
    void allowPlainHttpOnce(const QStringList& addresses);

    // A bound machine whose server can no longer be reached (its last
    // move to another server failed with no answer at all) may be unbound
    // here, by an administrator who confirmed it: every binding file goes,
    // the state becomes Unconfigured, and a warning with the server's
    // address, the time and the events still queued is logged. The queued
    // events stay and go to the next server bound.
    bool canUnbindLocally() const { return bound_ && !enrolling_ && boundServerUnreachable_; }
    int queuedEventCount();
    bool unbindLocally(QString* error);

    // Remembered for every heartbeat; sent at once while online.
    void setExternalDevices(const QJsonArray& devices);
    QJsonArray externalDevices() const { return externalDevices_; }
    // True when the machine is not bound (nothing is recorded) or the event
    // was accepted for recording; never waits for encoding or disk work.
    bool submitEvent(AuditEvent event, const QList<AuditPageImage>& pages, QString* error);

    // Test seam: the uploader's step interval and a scale for its retry
    // delays (AuditUploader::setTiming), for this and any later uploader.
    void setUploaderTiming(int stepIntervalMs, double retryDelayScale);

    bool isBound() const { return bound_; }
    State state() const { return state_; }
    QString stateText() const;
    QString statusMessage() const { return statusMessage_; }
    QDateTime lastHeartbeatAt() const;
    QString serverUrl() const { return bound_ ? binding_.serverUrl : QString(); }
    QString deviceName() const { return bound_ ? binding_.deviceName : QString(); }
    QString deviceCode() const { return localDeviceCode_; }

signals:
    void statusChanged();
    void enrollmentFinished(bool success, const QString& message);

private:
    enum class EnrolmentPhase { None, ConfirmingWithBoundServer, EnrollingNewBinding };

    void startSync();
    bool ensureAuditQueue(QString* error);
    // Waits for the recordings, then drops the uploader and the queue.
    void releaseQueue();
    DevicePolicy currentPolicy() const;
    void onRecordingFinished(bool recorded, const QString& message, qint64 estimate);
    void applyPolicy(const QJsonObject& policy);
    void setState(State state, const QString& message);
    void sendEnrolment(const QString& serverUrl, const QString& deviceName, const QString& installationId);
    void onEnrollFinished(bool success, const QString& message, const QJsonObject& data);
    void failEnrolment(const QString& message);
    void onHeartbeatFinished(bool success, const QString& message, const QJsonObject& data);
    void onAuthorizationInvalid(const QString& message);

    std::function<QString()> deviceCodeSource_;
    std::unique_ptr<QSettings> settings_;
    DeviceBindingStore bindingStore_;
    DeviceBinding binding_;
    DeviceBinding pendingBinding_;
    std::unique_ptr<AuditQueue> queue_;
    std::unique_ptr<DeviceApiClient> apiClient_;
    std::unique_ptr<AuditUploader> uploader_;
    QTimer heartbeatTimer_;
    QThreadPool recordPool_;
    QString queuePath_;
    QString spoolPath_;
    // Memory estimates of recordings handed to the pool and not yet back.
    qint64 inFlightBytes_ = 0;
    QJsonArray externalDevices_;
    State state_ = Unconfigured;
    QString localDeviceCode_;
    QString statusMessage_;
    bool initialized_ = false;
    bool bound_ = false;
    bool enrolling_ = false;
    bool boundServerUnreachable_ = false;
    EnrolmentPhase phase_ = EnrolmentPhase::None;
    // Held only between the bound server's approval and the new enrolment.
    QString pendingPassword_;
    QStringList plainHttpApproved_;
    int uploaderStepMs_ = 0;
    double uploaderRetryScale_ = 1.0;
};

} // namespace doc::audit
