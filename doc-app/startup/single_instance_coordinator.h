#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace doc::app {

// Decides whether this process is the primary instance for an instance
// directory (a held "primary-instance.lock") and, if not, hands its files to
// the primary over a local socket. The socket lives inside the instance
// directory, which only this user can enter, so no other local user can
// stand in for the primary.
//
// Wire format, one frame per connection, no reply: a 4-byte big-endian
// length N (1 ... 1 MiB) followed by N bytes of compact UTF-8 JSON
// {"command":"activate","paths":[...],"version":1}.
class SingleInstanceCoordinator : public QObject
{
    Q_OBJECT

public:
    enum class StartResult { Primary = 0, Forwarded = 1, Failed = 2 };
    Q_ENUM(StartResult)

    static constexpr int kMaxPaths = 256;
    static constexpr int kMaxPathLength = 32768;
    static constexpr quint32 kMaxFrameBytes = 1048576;

    SingleInstanceCoordinator(const QString& instanceDirectory, const QString& applicationId,
                              QObject* parent = nullptr);
    ~SingleInstanceCoordinator() override;

    StartResult start(const QStringList& paths, QString* errorMessage, int timeoutMs);
    void shutdown();

    // Full path of the local socket the primary listens on.
    QString serverName() const { return serverName_; }

    // Empty when the paths do not fit into a frame.
    static QByteArray encodeActivateFrame(const QStringList& paths);

signals:
    void activationRequested(const QStringList& openPaths);

private:
    bool listenAsPrimary(QString* errorMessage);
    bool forwardToPrimary(const QByteArray& frame, int timeoutMs);
    void acceptConnections();
    void readFrame(QLocalSocket* socket);
    void dropConnection(QLocalSocket* socket);

    QString instanceDirectory_;
    QString applicationId_;
    QString serverName_;
    std::unique_ptr<QLockFile> lockFile_;
    std::unique_ptr<QLocalServer> server_;
    QHash<QLocalSocket*, QByteArray> receiveBuffers_;
    bool started_ = false;
};

} // namespace doc::app
