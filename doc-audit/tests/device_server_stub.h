#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <memory>

namespace audit_test {

struct ReceivedRequest {
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

struct StubReply {
    int status = 200;
    QByteArray body = R"({"code":200,"msg":"ok","data":{}})";
};

// A device-management server on 127.0.0.1 that records every request and
// answers from a per-path script (the default reply when none is queued).
// With a certificate and key it speaks HTTPS.
class DeviceServerStub
{
public:
    DeviceServerStub(const QByteArray& certificatePem = {}, const QByteArray& keyPem = {})
    {
        if (!certificatePem.isEmpty()) {
            auto secure = std::make_unique<QSslServer>();
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(QSslCertificate(certificatePem));
            config.setPrivateKey(QSslKey(keyPem, QSsl::Rsa));
            secure->setSslConfiguration(config);
            QObject::connect(secure.get(), &QSslServer::errorOccurred,
                             [this](QSslSocket*, QAbstractSocket::SocketError) { ++handshakeFailures; });
            server = std::move(secure);
        } else {
            server = std::make_unique<QTcpServer>();
        }
        QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, [this] { acceptAll(); });
        server->listen(QHostAddress::LocalHost);
    }

    QString url(const char* scheme = "http") const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(server->serverPort());
    }

    void queue(const QByteArray& path, const StubReply& reply) { scripted[path].append(reply); }

    QList<ReceivedRequest> requests;
    StubReply defaultReply;
    int handshakeFailures = 0;

private:
    void acceptAll()
    {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                serve(socket, *buffer);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void serve(QTcpSocket* socket, const QByteArray& data)
    {
        const int headerEnd = data.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        ReceivedRequest request;
        const QList<QByteArray> lines = data.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0) {
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
        }
        const int length = request.headers.value("content-length").toInt();
        if (data.size() < headerEnd + 4 + length) {
            return;
        }
        request.body = data.mid(headerEnd + 4, length);
        requests.append(request);
        const StubReply reply = scripted[request.path].isEmpty() ? defaultReply : scripted[request.path].takeFirst();
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status)
                      + " X\r\nContent-Type: application/json\r\n"
                        "Content-Length: "
                      + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
        socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> server;
    QHash<QByteArray, QList<StubReply>> scripted;
};

} // namespace audit_test
