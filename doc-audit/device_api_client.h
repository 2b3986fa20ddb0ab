#pragma once

#include "doc-audit/audit_event.h"
#include "doc-audit/audit_queue.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtNetwork/QNetworkAccessManager>

#include <functional>

class QNetworkReply;
class QNetworkRequest;
class QUrl;

namespace doc::audit {

// No reply the server sends is near this size; a longer one is cut off as
// a failure, so an endless body cannot fill the memory.
constexpr qint64 kMaxDeviceReplyBytes = 1048576;

// What one reply says, from its HTTP status, its body and whether the
// transport failed (with the transport's text).
struct DeviceReply {
    bool success = false;
    // A 401 or 403 in the status or the envelope's "code".
    bool authorizationRefused = false;
    QString message;
    QJsonObject data;
};
DeviceReply parseDeviceReply(int httpStatus, const QByteArray& body, bool transportFailed = false,
                             const QString& transportError = QString());

// The program's client of the device-management server ("/api/device/v1").
// Every request ends in exactly one completion signal with success, a
// readable message and the server's "data" object.
//
// Everything travels over HTTPS with the server's certificate verified.
// Plain HTTP carries the access password only to an address an
// administrator allowed for that one enrolment (allowPlainHttpPassword),
// and the device's own traffic (its code, events, page images) only to a
// server an administrator allowed for good (setPlainHttpServers); anything
// else is refused before a byte is sent. Redirects are never followed, so
// a reply cannot send any of it on to another address.
//
// A reply counts as a success only when its body is a JSON object: a
// gateway's or portal's HTML page answered with 200 must not pass for the
// server's acceptance of an event.
class DeviceApiClient : public QObject
{
    Q_OBJECT

public:
    explicit DeviceApiClient(QObject* parent = nullptr);
    ~DeviceApiClient() override;

    static bool normalizeServerUrl(const QString& text, QString* normalized, QString* error);

    void setBaseUrl(const QString& address);
    QString baseUrl() const { return baseUrl_; }
    void setDeviceCode(const QString& code);

    // The administrator's explicit choice to send the password to these
    // normalised plain-HTTP addresses; replaced by each call.
    void allowPlainHttpPassword(const QStringList& addresses);
    // The normalised plain-HTTP servers the device's traffic may go to.
    void setPlainHttpServers(const QStringList& addresses);

    void enrollDevice(const QString& accessPassword, const QString& deviceName, const QString& installationId);
    void heartbeat(const QJsonArray& externalDevices);
    void upsertEvent(const AuditEvent& event);
    // Streams the staged files from disk; with both flags false only the
    // page's size and resolution are sent.
    void uploadPage(const QString& clientEventId, const AuditPage& page, bool includeOriginal, bool includeThumbnail);
    void completeEvent(const QString& clientEventId);
    // GET /events/<id>: whether the server holds the event and its
    // completion, as "state" in the data ("COMPLETE" once completed). A
    // server that does not know the event, or has no such endpoint (404,
    // 405, 501), is reported as a success with the state "UNKNOWN", so that
    // the caller sends the event the ordinary way.
    void requestUploadState(const QString& clientEventId);

signals:
    void deviceEnrollFinished(bool success, const QString& message, const QJsonObject& data);
    void heartbeatFinished(bool success, const QString& message, const QJsonObject& data);
    void eventUpsertFinished(const QString& clientEventId, bool success, const QString& message,
                             const QJsonObject& data);
    void pageUploadFinished(const QString& clientEventId, int pageNo, bool success, const QString& message,
                            const QJsonObject& data);
    void eventCompleteFinished(const QString& clientEventId, bool success, const QString& message,
                               const QJsonObject& data);
    void uploadStateFinished(const QString& clientEventId, bool success, const QString& message,
                             const QJsonObject& data);
    void authorizationInvalid(const QString& message);
    // Raised just before a failed enrolment's completion when no server
    // answered at all: no connection, unknown host, time-out.
    void enrollmentServerUnreachable(const QString& message);

private:
    // How a request ended beyond its envelope.
    struct Outcome {
        int httpStatus = 0;
        // Nothing answered: no connection, unknown host, time-out.
        bool unreachable = false;
    };
    using Completion = std::function<void(bool, const QString&, const QJsonObject&, const Outcome&)>;

    QJsonObject clientInfo() const;
    // The URL of an endpoint, or an empty URL with the reason nothing may be
    // sent there.
    QUrl endpointUrl(const QString& endpoint, bool carriesPassword, QString* refusal);
    QNetworkRequest jsonRequest(const QUrl& url, bool authenticated, int timeoutMs) const;
    void sendJson(const QByteArray& verb, const QString& endpoint, const QJsonObject& body, bool authenticated,
                  bool carriesPassword, const Completion& completion);
    void failLater(const QString& message, const Completion& completion);
    void dispatch(QNetworkReply* reply, bool authenticated, const Completion& completion);
    void handleReply(QNetworkReply* reply, bool authenticated, const Completion& completion);

    QNetworkAccessManager networkManager_;
    QString baseUrl_;
    QString deviceCode_;
    QSet<QString> plainHttpPasswordAddresses_;
    QSet<QString> plainHttpServers_;
    QSet<QString> plainHttpWarned_;
};

} // namespace doc::audit
