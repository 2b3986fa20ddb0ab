#include "doc-audit/device_api_client.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QSysInfo>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslConfiguration>

namespace doc::audit {

namespace {

const QString kApiPrefix = QStringLiteral("/api/device/v1");
constexpr int kJsonTimeoutMs = 15000;
constexpr int kPageTimeoutMs = 120000;
constexpr char kOversizeProperty[] = "quilloReplyTooLarge";

QString eventPath(const QString& clientEventId)
{
    return QStringLiteral("/events/") + QString::fromLatin1(QUrl::toPercentEncoding(clientEventId));
}

QHttpPart textPart(const char* name, const QByteArray& value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(name)));
    part.setBody(value);
    return part;
}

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

void DeviceApiClient::setPlainHttpServers(const QStringList& addresses)
{
    plainHttpServers_ = QSet<QString>(addresses.cbegin(), addresses.cend());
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
             [this](bool success, const QString& message, const QJsonObject& data, const Outcome& outcome) {
                 if (!success && outcome.unreachable) {
                     emit enrollmentServerUnreachable(message);
                 }
                 emit deviceEnrollFinished(success, message, data);
             });
}

void DeviceApiClient::heartbeat(const QJsonArray& externalDevices)
{
    QJsonObject body = clientInfo();
    body.insert(QStringLiteral("externalDevices"), externalDevices);
    sendJson("POST", QStringLiteral("/heartbeat"), body, true, false,
             [this](bool success, const QString& message, const QJsonObject& data, const Outcome&) {
                 emit heartbeatFinished(success, message, data);
             });
}

void DeviceApiClient::upsertEvent(const AuditEvent& event)
{
    const QString id = event.clientEventId;
    sendJson("PUT", eventPath(id), auditEventToJson(event), true, false,
             [this, id](bool success, const QString& message, const QJsonObject& data, const Outcome&) {
                 emit eventUpsertFinished(id, success, message, data);
             });
}

void DeviceApiClient::completeEvent(const QString& clientEventId)
{
    sendJson("POST", eventPath(clientEventId) + QStringLiteral("/complete"), QJsonObject(), true, false,
             [this, clientEventId](bool success, const QString& message, const QJsonObject& data, const Outcome&) {
                 emit eventCompleteFinished(clientEventId, success, message, data);
             });
}

void DeviceApiClient::requestUploadState(const QString& clientEventId)
{
    sendJson("GET", eventPath(clientEventId), QJsonObject(), true, false,
             [this, clientEventId](bool success, const QString& message, const QJsonObject& data,
                                   const Outcome& outcome) {
                 const int status = outcome.httpStatus;
                 if (!success && (status == 404 || status == 405 || status == 501)) {
                     emit uploadStateFinished(clientEventId, true, message,
                                              {{QStringLiteral("state"), QStringLiteral("UNKNOWN")}});
                     return;
                 }
                 emit uploadStateFinished(clientEventId, success, message, data);
             });
}

void DeviceApiClient::uploadPage(const QString& clientEventId, const AuditPage& page, bool includeOriginal,
                                 bool includeThumbnail)
{
    const int pageNo = page.pageNo;
    const Completion completion = [this, clientEventId, pageNo](bool success, const QString& message,
                                                                const QJsonObject& data, const Outcome&) {
        emit pageUploadFinished(clientEventId, pageNo, success, message, data);
    };
    QString refusal;
    const QUrl url = endpointUrl(eventPath(clientEventId) + QStringLiteral("/pages/%1").arg(pageNo), false, &refusal);
    if (url.isEmpty()) {
        failLater(refusal, completion);
        return;
    }
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(textPart("width", QByteArray::number(page.width)));
    form->append(textPart("height", QByteArray::number(page.height)));
    form->append(textPart("dpi", QByteArray::number(page.dpi)));
    bool readable = true;
    const auto appendFile = [form, &readable](const char* name, const char* fileName, const char* type,
                                              const QString& path) {
        auto* file = new QFile(path, form);
        if (!file->open(QIODevice::ReadOnly)) {
            readable = false;
            return;
        }
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentTypeHeader, QLatin1String(type));
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
                           .arg(QLatin1String(name), QLatin1String(fileName)));
        part.setBodyDevice(file);
        form->append(part);
    };
    if (includeOriginal) {
        appendFile("original", "page-original.png", "image/png", page.originalPath);
    }
    if (includeThumbnail) {
        appendFile("thumbnail", "page-thumbnail.jpg", "image/jpeg", page.thumbnailPath);
    }
    if (!readable) {
        delete form;
        failLater(
            QCoreApplication::translate("Quillo::doc-audit/device_api_client", "第 %1 页审计暂存图片不存在或无法读取")
                .arg(pageNo),
            completion);
        return;
    }
    if (includeOriginal) {
        form->append(textPart("originalSha256", page.originalSha256.toUtf8()));
    }
    if (includeThumbnail) {
        form->append(textPart("thumbnailSha256", page.thumbnailSha256.toUtf8()));
    }
    QNetworkRequest request = jsonRequest(url, true, kPageTimeoutMs);
    // The form sets its own multipart content type with the boundary.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
    QNetworkReply* reply = networkManager_.put(request, form);
    if (reply) {
        form->setParent(reply);
    } else {
        delete form;
    }
    dispatch(reply, true, completion);
}

QUrl DeviceApiClient::endpointUrl(const QString& endpoint, bool carriesPassword, QString* refusal)
{
    QString normalized;
    QString addressError;
    if (!normalizeServerUrl(baseUrl_, &normalized, &addressError)) {
        *refusal = addressError;
        return {};
    }
    QUrl url(normalized + kApiPrefix + endpoint, QUrl::TolerantMode);
    if (url.scheme() == QLatin1String("https")) {
        return url;
    }
    if (carriesPassword && plainHttpPasswordAddresses_.contains(normalized)) {
        return url;
    }
    if (!plainHttpServers_.contains(normalized)) {
        *refusal =
            carriesPassword
                ? QCoreApplication::translate("Quillo::doc-audit/device_api_client",
                                              "接入密码只能通过 HTTPS 发送，未发送请求")
                : QCoreApplication::translate("Quillo::doc-audit/device_api_client",
                                              "后台地址未使用 HTTPS，且管理员未允许以 HTTP 连接该地址，未发送请求");
        return {};
    }
    if (!plainHttpWarned_.contains(normalized)) {
        plainHttpWarned_.insert(normalized);
        qWarning().noquote() << QStringLiteral("[DeviceApiClient] plain HTTP allowed by administrator server=%1: "
                                               "device code, events and page images travel unencrypted")
                                    .arg(normalized);
    }
    return url;
}

QNetworkRequest DeviceApiClient::jsonRequest(const QUrl& url, bool authenticated, int timeoutMs) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(timeoutMs);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(ssl);
    if (authenticated && !deviceCode_.isEmpty()) {
        request.setRawHeader("X-Device-Code", deviceCode_.toUtf8());
    }
    return request;
}

void DeviceApiClient::sendJson(const QByteArray& verb, const QString& endpoint, const QJsonObject& body,
                               bool authenticated, bool carriesPassword, const Completion& completion)
{
    QString normalized;
    if (!normalizeServerUrl(baseUrl_, &normalized, nullptr)) {
        // The network layer fails this with its own unknown-protocol text.
        dispatch(networkManager_.get(QNetworkRequest(QUrl(QStringLiteral("invalid://device-management")))),
                 authenticated, completion);
        return;
    }
    QString refusal;
    const QUrl url = endpointUrl(endpoint, carriesPassword, &refusal);
    if (url.isEmpty()) {
        failLater(refusal, completion);
        return;
    }
    const QByteArray bytes = body.isEmpty() ? QByteArray() : compactJsonText(body);
    dispatch(networkManager_.sendCustomRequest(jsonRequest(url, authenticated, kJsonTimeoutMs), verb, bytes),
             authenticated, completion);
}

void DeviceApiClient::failLater(const QString& message, const Completion& completion)
{
    QTimer::singleShot(0, this, [completion, message] { completion(false, message, {}, {}); });
}

void DeviceApiClient::dispatch(QNetworkReply* reply, bool authenticated, const Completion& completion)
{
    if (!reply) {
        completion(false, QCoreApplication::translate("Quillo::doc-audit/device_api_client", "无法创建网络请求"), {},
                   {});
        return;
    }
    // The time-out fires only when nothing arrives; a body that never ends
    // is cut off by its size. The read buffer holds the network thread back
    // once the cap is passed, so memory stays bounded however fast it comes.
    reply->setReadBufferSize(kMaxDeviceReplyBytes + 1);
    const auto limit = [reply] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if ((reply->bytesAvailable() > kMaxDeviceReplyBytes || announced > kMaxDeviceReplyBytes)
            && reply->isRunning()) {
            reply->setProperty(kOversizeProperty, true);
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, limit);
    connect(reply, &QNetworkReply::readyRead, this, limit);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, authenticated, completion] { handleReply(reply, authenticated, completion); });
}

DeviceReply parseDeviceReply(int httpStatus, const QByteArray& body, bool transportFailed,
                             const QString& transportError)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    const bool envelope = parseError.error == QJsonParseError::NoError && document.isObject();
    const QJsonObject object = document.object();
    qint64 code = httpStatus;
    jsonWholeNumber(object.value(QStringLiteral("code")), &code);
    DeviceReply reply;
    reply.message = object.value(QStringLiteral("msg")).toString();
    if (reply.message.isEmpty() && transportFailed) {
        reply.message = transportError;
    }
    if (reply.message.isEmpty()) {
        if (!envelope) {
            reply.message = QCoreApplication::translate("Quillo::doc-audit/device_api_client",
                                                        "后台应答不是有效的 JSON，未被视为成功");
        } else {
            reply.message = code == 200 ? QCoreApplication::translate("Quillo::doc-audit/device_api_client", "操作成功")
                                        : QCoreApplication::translate("Quillo::doc-audit/device_api_client",
                                                                      "后台返回了未知错误");
        }
    }
    reply.data = object.value(QStringLiteral("data")).toObject();
    reply.authorizationRefused = httpStatus == 401 || httpStatus == 403 || code == 401 || code == 403;
    reply.success = envelope && code == 200 && !transportFailed && httpStatus >= 200 && httpStatus <= 299;
    return reply;
}

void DeviceApiClient::handleReply(QNetworkReply* reply, bool authenticated, const Completion& completion)
{
    reply->deleteLater();
    if (reply->property(kOversizeProperty).toBool()) {
        completion(false,
                   QCoreApplication::translate("Quillo::doc-audit/device_api_client",
                                               "后台应答超过 1 MB，已中止接收"),
                   {}, {});
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const DeviceReply parsed = parseDeviceReply(status, reply->readAll(), reply->error() != QNetworkReply::NoError,
                                                reply->errorString());
    if (authenticated && parsed.authorizationRefused) {
        emit authorizationInvalid(parsed.message);
    }
    Outcome outcome;
    outcome.httpStatus = status;
    // A server that answered anything, even a broken TLS handshake, was
    // reached; these are the cases where nothing did.
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        outcome.unreachable = status == 0;
        break;
    default:
        break;
    }
    completion(parsed.success, parsed.message, parsed.data, outcome);
}

} // namespace doc::audit
