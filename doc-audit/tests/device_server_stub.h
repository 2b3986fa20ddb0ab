/*
 * Bytes from each accepted connection collect in a small per-connection buffer until one whole
 * HTTP request is there. The request is then recorded, a reply is chosen, and one of three routes
 * sends it: a cut-off answer, an endless-looking stream, or a normal answer that may wait first.
 * Everything runs on Qt signals and timers, so the thread that builds the server needs a running
 * event loop. The callbacks hold the server's address, so it must stay where it was built.
 */
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <functional>
#include <memory>
#include <utility>

namespace audit_test {

struct ReceivedRequest {
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;

    // A body that is not a JSON object, an empty one included, gives an empty object.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// The fields are not all used together: disconnect wins over everything else, and streamBytes
// above zero wins over status, body, delayMs and holdWhile.
struct StubReply {
    StubReply(int status = 200, QByteArray body = R"({"code":200,"msg":"ok","data":{}})", int delayMs = 0,
              bool disconnect = false)
        : status(status)
        , body(std::move(body))
        , delayMs(delayMs)
        , disconnect(disconnect)
    {}

    int status;
    QByteArray body;
    // Slowness: the answer goes out this much later.
    int delayMs;
    // The connection is dropped halfway through the answer.
    bool disconnect;
    // The answer waits while this says so.
    std::function<bool()> holdWhile;
    // Instead of `body`: an answer without a length that goes on for this
    // many bytes, as fast as the client takes them.
    qint64 streamBytes = 0;
};

// A device-management server on 127.0.0.1 that records every request and
// answers from a per-path script, else from `handler`, else with the
// default reply. With a certificate and key it speaks HTTPS. It can go down
// (listener closed, every connection dropped) and come back on its port.
class DeviceServerStub
{
public:
    DeviceServerStub(const QByteArray& certificatePem = {}, const QByteArray& keyPem = {})
    {
        // The certificate alone decides between TLS and plain TCP. The key is read as RSA, so a
        // key of another type does not load.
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
        // This signal comes once a connection is in the pending queue, which for TLS is after the
        // handshake, so acceptAll gets sockets that are ready to read.
        QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, [this] { acceptAll(); });
        // No port is given, so the system picks a free one. It is kept in port because comeBack
        // needs the same number after the listener has closed.
        server->listen(QHostAddress::LocalHost);
        port = server->serverPort();
    }

    // The scheme does not follow from the certificate: a caller with a TLS server has to pass
    // "https".
    QString url(const char* scheme = "http") const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(port);
    }

    // Replies for one path are used up in the order queued, one per request. After the last, the
    // path falls back to handler or defaultReply.
    void queue(const QByteArray& path, const StubReply& reply) { scripted[path].append(reply); }

    void goDown()
    {
        server->close();
        // The list is emptied before the loop because abort emits disconnected at once, and code
        // run from there must not find the list half walked. Sockets that closed earlier have
        // deleted themselves and show up here as null.
        for (const QPointer<QTcpSocket>& socket : std::exchange(open, {})) {
            if (socket) {
                socket->abort();
            }
        }
    }
    // Gives false if the port cannot be bound again, for example because another process took it
    // meanwhile.
    bool comeBack() { return server->listen(QHostAddress::LocalHost, port); }
    bool isUp() const { return server->isListening(); }

    // Holds complete requests in order of arrival. Each is added before its reply is chosen, so
    // handler already finds the current one here.
    QList<ReceivedRequest> requests;
    StubReply defaultReply;
    std::function<StubReply(const ReceivedRequest&)> handler;
    int handshakeFailures = 0;
    // Bytes of streamed answers handed to the sockets so far.
    qint64 streamedBytes = 0;

private:
    // Receive state of one connection. headerEnd stays -1 until the blank line after the headers
    // has been seen, and length stays 0 if no Content-Length arrives.
    struct Incoming {
        QByteArray data;
        qsizetype headerEnd = -1;
        qsizetype length = 0;
    };

    void acceptAll()
    {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            open.append(socket);
            // The lambda shares ownership of the buffer, so it lives exactly as long as the
            // socket's connection to readyRead.
            auto incoming = std::make_shared<Incoming>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, incoming] {
                incoming->data.append(socket->readAll());
                serve(socket, *incoming);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // Runs on every arrival of data and returns early until the request is whole, since TCP may
    // split it anywhere.
    void serve(QTcpSocket* socket, Incoming& incoming)
    {
        if (incoming.headerEnd < 0) {
            incoming.headerEnd = incoming.data.indexOf("\r\n\r\n");
            if (incoming.headerEnd < 0) {
                return;
            }
            for (const QByteArray& line : incoming.data.left(incoming.headerEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:")) {
                    // "content-length:" is 15 characters long, and trimmed removes the carriage
                    // return left by splitting at the line feed.
                    incoming.length = line.mid(15).trimmed().toLongLong();
                }
            }
        }
        // The 4 is the blank-line separator. With headerEnd at 100 and a length of 20, the request
        // is whole at 124 bytes.
        if (incoming.data.size() < incoming.headerEnd + 4 + incoming.length) {
            return;
        }
        ReceivedRequest request;
        const QList<QByteArray> lines = incoming.data.left(incoming.headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0) {
                // Names are stored in lower case, so lookups must use lower case too. A repeated
                // header keeps its last value.
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
        }
        request.body = incoming.data.mid(incoming.headerEnd + 4, incoming.length);
        incoming.data.clear();
        requests.append(request);
        StubReply reply;
        // The lookup uses the path exactly as sent, including any query string.
        if (!scripted[request.path].isEmpty()) {
            reply = scripted[request.path].takeFirst();
        } else if (handler) {
            reply = handler(request);
        } else {
            reply = defaultReply;
        }
        if (reply.disconnect) {
            // A connection closed before any answer is sent again by the
            // client's network layer on its own; one cut off mid-answer is
            // a failure the caller sees.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"co");
            // abort throws away unsent data, so the fragment is flushed first. The client then
            // sees 4 of the 100 promised bytes.
            socket->flush();
            socket->abort();
            return;
        }
        if (reply.streamBytes > 0) {
            stream(socket, reply.streamBytes);
            return;
        }
        const QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status)
                                 + " X\r\nContent-Type: application/json\r\nContent-Length: "
                                 + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
        answer(socket, bytes, reply.delayMs, reply.holdWhile);
    }

    void stream(QTcpSocket* socket, qint64 total)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"
                      "{\"code\":200,\"data\":{\"acceptedPages\":[");
        // Each chunk is 65536 bytes and goes out whole, so the total rounds up: asking for 100000
        // bytes sends 131072.
        const QByteArray chunk = QByteArray("1,").repeated(32768);
        auto sent = std::make_shared<qint64>(0);
        const auto pump = [this, socket, sent, total, chunk] {
            // At most about four chunks wait in the socket, which ties the pace to the client and
            // keeps memory flat. Each bytesWritten signal tops the buffer up again.
            while (socket->bytesToWrite() < 4 * chunk.size() && *sent < total) {
                socket->write(chunk);
                *sent += chunk.size();
                streamedBytes += chunk.size();
            }
            if (*sent >= total && socket->bytesToWrite() == 0) {
                socket->disconnectFromHost();
            }
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        // The first call is made by hand to queue the first chunks. The closing of the connection
        // marks the end of the body, as no length was sent.
        pump();
    }

    static void answer(QTcpSocket* socket, const QByteArray& bytes, int delayMs, const std::function<bool()>& hold)
    {
        // The delay runs first, then hold is asked again every 20 ms until it says no. The socket
        // is the timer's context, so a waiting answer is dropped when the socket is deleted.
        if (delayMs > 0 || (hold && hold())) {
            QTimer::singleShot(delayMs > 0 ? delayMs : 20, socket,
                               [socket, bytes, hold] { answer(socket, bytes, 0, hold); });
            return;
        }
        socket->write(bytes);
        // This closes only after the written bytes have gone out, unlike abort.
        socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> server;
    quint16 port = 0;
    QList<QPointer<QTcpSocket>> open;
    QHash<QByteArray, QList<StubReply>> scripted;
};

} // namespace audit_test
