#include "doc-audit/device_api_client.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonDocument>
#include <QtCore/QSysInfo>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslConfiguration>

namespace doc::audit {

namespace {

const QString kApiPrefix = QStringLiteral("/api/device/v1");
constexpr int kJsonTimeoutMs = 15000;

QString addressMessage()
{
    return QCoreApplication::translate("Quillo::doc-audit/device_api_client",
                                       "服务器地址必须是 HTTP 或 HTTPS 根地址，不能包含账号密码、路径、查询参数或片段");
}

} // namespace

DeviceApiClient::DeviceApiClient(QObject* parent)
    : QObject(parent)
{
    networkManager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

DeviceApiClient::~DeviceApiClient() = default;

bool DeviceApiClient::normalizeServerUrl(const QString& text, QString* normalized, QString* error)
{
    QString candidate = text.trimmed();
    while (candidate.endsWith(QLatin1Char('/'))) {
        candidate.chop(1);
    }
    const QUrl url(candidate, QUrl::TolerantMode);
    const QString path = url.path(QUrl::FullyDecoded);
    const bool valid = url.isValid() && !url.host(QUrl::FullyDecoded).isEmpty()
                       && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
                       && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment()
                       && (path.isEmpty() || path == QLatin1String("/"));
    if (!valid) {
        if (error) {
            *error = addressMessage();
        }
        return false;
    }
    if (normalized) {
        *normalized = candidate;
    }
    return true;
}

void DeviceApiClient::setBaseUrl(const QString& address)
{
    QString normalized;
    baseUrl_ = normalizeServerUrl(address, &normalized, nullptr) ? normalized : address.trimmed();
}

void DeviceApiClient::setDeviceCode(const QString& code)
{
    deviceCode_ = code.trimmed();
}

void DeviceApiClient::allowPlainHttpPassword(const QStringList& addresses)
{
    plainHttpPasswordAddresses_ = QSet<QString>(addresses.cbegin(), addresses.cend());
}

QJsonObject DeviceApiClient::clientInfo() const
{
    QJsonObject info;
    info.insert(QStringLiteral("hostname"), QSysInfo::machineHostName());
    info.insert(QStringLiteral("operatingSystem"), QSysInfo::prettyProductName());
    info.insert(QStringLiteral("clientVersion"), QCoreApplication::applicationVersion());
    return info;
}

void DeviceApiClient::enrollDevice(const QString& accessPassword, const QString& deviceName,
                                   const QString& installationId)
{
    QJsonObject body = clientInfo();
    body.insert(QStringLiteral("accessPassword"), accessPassword);
    body.insert(QStringLiteral("deviceCode"), deviceCode_);
    body.insert(QStringLiteral("deviceName"), deviceName.trimmed());
    body.insert(QStringLiteral("installationId"), installationId);
    sendJson("POST", QStringLiteral("/devices/enroll"), body, false, true,
             [this](bool success, const QString& message, const QJsonObject& data) {
                 emit deviceEnrollFinished(success, message, data);
             });
}

void DeviceApiClient::heartbeat(const QJsonArray& externalDevices)
{
    QJsonObject body = clientInfo();
    body.insert(QStringLiteral("externalDevices"), externalDevices);
    sendJson("POST", QStringLiteral("/heartbeat"), body, true, false,
             [this](bool success, const QString& message, const QJsonObject& data) {
                 emit heartbeatFinished(success, message, data);
             });
}

void DeviceApiClient::sendJson(const QByteArray& verb, const QString& endpoint, const QJsonObject& body,
                               bool authenticated, bool carriesPassword, const Completion& completion)
{
    QString normalized;
    QNetworkReply* reply = nullptr;
    if (!normalizeServerUrl(baseUrl_, &normalized, nullptr)) {
        // The network layer fails this with its own unknown-protocol text.
        reply = networkManager_.get(QNetworkRequest(QUrl(QStringLiteral("invalid://device-management"))));
    } else {
        const QUrl url(normalized + kApiPrefix + endpoint, QUrl::TolerantMode);
        if (carriesPassword && url.scheme() != QLatin1String("https")
            && !plainHttpPasswordAddresses_.contains(normalized)) {
            QTimer::singleShot(0, this, [completion] {
                completion(false,
                           QCoreApplication::translate("Quillo::doc-audit/device_api_client",
                                                       "接入密码只能通过 HTTPS 发送，未发送请求"),
                           {});
            });
            return;
        }
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("Accept", "application/json");
        request.setTransferTimeout(kJsonTimeoutMs);
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(ssl);
        if (authenticated && !deviceCode_.isEmpty()) {
            request.setRawHeader("X-Device-Code", deviceCode_.toUtf8());
        }
        const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        reply = networkManager_.sendCustomRequest(request, verb, bytes);
    }
    if (!reply) {
        completion(false, QCoreApplication::translate("Quillo::doc-audit/device_api_client", "无法创建网络请求"), {});
        return;
    }
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, authenticated, completion] { handleReply(reply, authenticated, completion); });
}

void DeviceApiClient::handleReply(QNetworkReply* reply, bool authenticated, const Completion& completion)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonObject envelope = QJsonDocument::fromJson(reply->readAll()).object();
    const QJsonValue codeValue = envelope.value(QStringLiteral("code"));
    const double codeNumber = codeValue.toDouble();
    const bool integral = codeValue.isDouble() && codeNumber == static_cast<double>(static_cast<qint64>(codeNumber));
    const qint64 code = integral ? static_cast<qint64>(codeNumber) : status;
    const bool networkError = reply->error() != QNetworkReply::NoError;
    QString message = envelope.value(QStringLiteral("msg")).toString();
    if (message.isEmpty() && networkError) {
        message = reply->errorString();
    }
    if (message.isEmpty()) {
        message = code == 200
                      ? QCoreApplication::translate("Quillo::doc-audit/device_api_client", "操作成功")
                      : QCoreApplication::translate("Quillo::doc-audit/device_api_client", "后台返回了未知错误");
    }
    const QJsonObject data = envelope.value(QStringLiteral("data")).toObject();
    if (authenticated && (status == 401 || status == 403 || code == 401 || code == 403)) {
        emit authorizationInvalid(message);
    }
    reply->deleteLater();
    const bool success = code == 200 && !networkError && status >= 200 && status <= 299;
    completion(success, message, data);
}

} // namespace doc::audit
