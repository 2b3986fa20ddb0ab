#pragma once

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtNetwork/QNetworkAccessManager>

#include <functional>

class QNetworkReply;
class QNetworkRequest;

namespace doc::audit {

// The program's client of the device-management server ("/api/device/v1").
// Every request ends in exactly one completion signal with success, a
// readable message and the server's "data" object.
//
// The access password travels only over HTTPS with the server's certificate
// verified; plain HTTP carries it only to an address an administrator has
// explicitly allowed (allowPlainHttpPassword). Redirects are never followed,
// so a reply cannot send the password on to another address.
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

    void enrollDevice(const QString& accessPassword, const QString& deviceName, const QString& installationId);
    void heartbeat(const QJsonArray& externalDevices);

signals:
    void deviceEnrollFinished(bool success, const QString& message, const QJsonObject& data);
    void heartbeatFinished(bool success, const QString& message, const QJsonObject& data);
    void authorizationInvalid(const QString& message);

private:
    using Completion = std::function<void(bool, const QString&, const QJsonObject&)>;

    QJsonObject clientInfo() const;
    void sendJson(const QByteArray& verb, const QString& endpoint, const QJsonObject& body, bool authenticated,
                  bool carriesPassword, const Completion& completion);
    void handleReply(QNetworkReply* reply, bool authenticated, const Completion& completion);

    QNetworkAccessManager networkManager_;
    QString baseUrl_;
    QString deviceCode_;
    QSet<QString> plainHttpPasswordAddresses_;
};

} // namespace doc::audit
