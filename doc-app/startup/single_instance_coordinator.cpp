/*
 * Elects one primary process through a lock file and passes the paths of later starts to it over a
 * local socket. The start loop alternates between taking the lock and forwarding a frame until one
 * succeeds or the time is up. In the primary, the event loop then drives accepting, reading and
 * dropping connections, which share receiveBuffers_: a socket without an entry there is finished
 * and is not touched again. The endpoint is created and removed only while the lock is held.
 */
#include "doc-app/startup/single_instance_coordinator.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLockFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <algorithm>

#include <unistd.h>

namespace doc::app {

namespace {

// A Unix socket path holds at most 107 bytes before its terminating zero.
constexpr int kMaxSocketPathBytes = 106;

// Sender and receiver apply the same test. An embedded null character would cut the path short in
// system calls.
bool validPath(const QString& path)
{
    return path.size() <= SingleInstanceCoordinator::kMaxPathLength && !path.contains(QChar(u'\0'));
}

bool ownedByUs(const QFileInfo& info)
{
    return info.ownerId() == static_cast<uint>(::geteuid());
}

} // namespace

SingleInstanceCoordinator::SingleInstanceCoordinator(const QString& instanceDirectory, const QString& applicationId,
                                                     QObject* parent)
    : QObject(parent)
    , instanceDirectory_(instanceDirectory.isEmpty() ? QString() : QFileInfo(instanceDirectory).absoluteFilePath())
    , applicationId_(applicationId)
{
    // The absolute directory makes processes started from different working directories agree on
    // the name, and the digest keeps instances apart when they share the runtime folder. The name
    // is always 35 bytes, 11 for the prefix and 24 hex digits, so with the separator a directory
    // of up to 70 bytes fits the limit of 106.
    const QByteArray digest =
        QCryptographicHash::hash(applicationId_.toUtf8() + '\n' + QDir::toNativeSeparators(instanceDirectory_).toUtf8(),
                                 QCryptographicHash::Sha256);
    const QString name = QStringLiteral("quillotool-") + QString::fromLatin1(digest.toHex().left(24));
    serverName_ = QDir(instanceDirectory_).filePath(name);
    if (serverName_.toUtf8().size() > kMaxSocketPathBytes) {
        // A deep home folder leaves no room for the socket; the user's runtime
        // folder is private to the user as well.
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty()) {
            serverName_ = QDir(runtime).filePath(name);
        }
    }
}

SingleInstanceCoordinator::~SingleInstanceCoordinator()
{
    // The endpoint must go before the lock. In the other order a new primary could already be
    // listening, and removing the server would delete its socket.
    shutdown();
    if (lockFile_) {
        lockFile_->unlock();
        lockFile_.reset();
    }
}

QByteArray SingleInstanceCoordinator::encodeActivateFrame(const QStringList& paths)
{
    // An empty list is valid and gives a frame that only activates the primary; the empty result
    // is kept for errors.
    if (paths.size() > kMaxPaths || !std::all_of(paths.begin(), paths.end(), validPath)) {
        return {};
    }
    QJsonObject object;
    object.insert(QStringLiteral("version"), 1);
    object.insert(QStringLiteral("command"), QStringLiteral("activate"));
    object.insert(QStringLiteral("paths"), QJsonArray::fromStringList(paths));
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // The path limits alone do not ensure this: 256 paths of 32768 characters come to over 8
    // million bytes.
    if (json.isEmpty() || json.size() > static_cast<qsizetype>(kMaxFrameBytes)) {
        return {};
    }
    QByteArray frame(4, Qt::Uninitialized);
    // A JSON text of 70 bytes gets the prefix 00 00 00 46.
    qToBigEndian<quint32>(static_cast<quint32>(json.size()), frame.data());
    return frame + json;
}

SingleInstanceCoordinator::StartResult SingleInstanceCoordinator::start(const QStringList& paths, QString* errorMessage,
                                                                        int timeoutMs)
{
    if (errorMessage) {
        errorMessage->clear();
    }
    const auto fail = [errorMessage](const QString& text) {
        if (errorMessage) {
            *errorMessage = text;
        }
        return StartResult::Failed;
    };
    // The flag stays set after a failure too, so another attempt needs a new object.
    if (started_) {
        return fail(QCoreApplication::translate("Quillo::doc-app/startup/single_instance_coordinator",
                                                "单实例协调器不能重复启动"));
    }
    started_ = true;
    if (instanceDirectory_.isEmpty()) {
        return fail(QCoreApplication::translate("Quillo::doc-app/startup/single_instance_coordinator",
                                                "系统没有提供可写的应用数据目录"));
    }
    if (applicationId_.trimmed().isEmpty()) {
        return fail(
            QCoreApplication::translate("Quillo::doc-app/startup/single_instance_coordinator", "应用标识不能为空"));
    }
    // Built before the lock is tried, so unsuitable paths fail the start even when this process
    // would have become the primary.
    const QByteArray frame = encodeActivateFrame(paths);
    if (frame.isEmpty()) {
        return fail(QCoreApplication::translate("Quillo::doc-app/startup/single_instance_coordinator",
                                                "转交给已有实例的文件参数过多或过长"));
    }
    // The socket lives here: the folder must be ours and closed to others.
    if (!QDir().mkpath(instanceDirectory_) || !ownedByUs(QFileInfo(instanceDirectory_))
        || !QFile::setPermissions(instanceDirectory_,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        return fail(QCoreApplication::translate("Quillo::doc-app/startup/single_instance_coordinator",
                                                "无法创建单实例状态目录：%1")
                        .arg(instanceDirectory_));
    }

    lockFile_ = std::make_unique<QLockFile>(QDir(instanceDirectory_).filePath(QStringLiteral("primary-instance.lock")));
    // The primary holds the lock for its whole run, far beyond QLockFile's default age limit of 30
    // seconds. Zero turns the age limit off; a lock left by a dead process can still be recognised
    // by its process ID.
    lockFile_->setStaleLockTime(0);

    const qint64 budget = std::max(0, timeoutMs);
    QElapsedTimer timer;
    timer.start();
    // A held lock without a reachable socket means the other process is still starting or already
    // leaving. Trying both ways each round covers either outcome: it begins to listen, or it frees
    // the lock. A timeout of zero or less still gets one round.
    for (;;) {
        if (lockFile_->tryLock(0)) {
            if (listenAsPrimary(errorMessage)) {
                return StartResult::Primary;
            }
            lockFile_->unlock();
            lockFile_.reset();
            return StartResult::Failed;
        }
        // Waiting does not cure missing permissions, so this fails at once. The name is copied
        // before the lock object goes.
        if (lockFile_->error() == QLockFile::PermissionError) {
            const QString name = lockFile_->fileName();
            lockFile_.reset();
            return fail(QCoreApplication::translate("Quillo::doc-app/startup/single_instance_coordinator",
                                                    "无法访问单实例进程锁：%1")
                            .arg(name));
        }
        const qint64 remaining = budget - timer.elapsed();
        // Each wait gets 1 to 200 ms: 5000 ms remaining gives 200, 30 gives 30, and -5 gives 1.
        // The limit applies to connecting and to each write separately, not to the whole call.
        if (forwardToPrimary(frame, static_cast<int>(std::clamp<qint64>(remaining, 1, 200)))) {
            lockFile_.reset();
            return StartResult::Forwarded;
        }
        if (remaining <= 0) {
            break;
        }
        // Without the pause the loop would spin whenever no socket exists yet.
        QThread::msleep(20);
        if (timer.elapsed() > budget) {
            break;
        }
    }
    lockFile_.reset();
    return fail(QCoreApplication::translate("Quillo::doc-app/startup/single_instance_coordinator",
                                            "已有实例正在启动或退出，无法将请求转交给它，请稍后重试"));
}

// Ends listening but keeps the lock until destruction, so no other process becomes primary in
// between. Repeated calls do nothing.
void SingleInstanceCoordinator::shutdown()
{
    if (!server_) {
        return;
    }
    // Signals are cut first, since closing the sockets could otherwise run the disconnect handlers
    // and deliver a request during the teardown.
    server_->disconnect(this);
    // The accepted sockets are the server's children and go with it.
    for (auto it = receiveBuffers_.cbegin(); it != receiveBuffers_.cend(); ++it) {
        it.key()->disconnect(this);
    }
    receiveBuffers_.clear();
    server_->close();
    server_.reset();
    QLocalServer::removeServer(serverName_);
}

bool SingleInstanceCoordinator::listenAsPrimary(QString* errorMessage)
{
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A crashed primary leaves its socket file behind, and listening would fail on it. Removing it
    // is correct only because the caller holds the lock.
    QLocalServer::removeServer(serverName_);
    if (!server_->listen(serverName_)) {
        if (errorMessage) {
            *errorMessage = QCoreApplication::translate("Quillo::doc-app/startup/single_instance_coordinator",
                                                        "无法创建单实例通信端点：%1")
                                .arg(server_->errorString());
        }
        server_.reset();
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstanceCoordinator::acceptConnections);
    return true;
}

bool SingleInstanceCoordinator::forwardToPrimary(const QByteArray& frame, int timeoutMs)
{
    const int t = std::max(1, timeoutMs);
    // Only a socket this user created counts as the primary.
    const QFileInfo endpoint(serverName_);
    if (!endpoint.exists() || !ownedByUs(endpoint)) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(serverName_, QIODevice::WriteOnly);
    if (!socket.waitForConnected(t)) {
        return false;
    }
    if (socket.fullServerName() != serverName_) {
        socket.abort();
        return false;
    }
    if (socket.write(frame) != frame.size()) {
        socket.abort();
        return false;
    }
    socket.flush();
    // The frame may leave in several pieces. Success means the system accepted all bytes, not that
    // the primary has acted on them.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(t)) {
            socket.abort();
            return false;
        }
    }
    socket.disconnectFromServer();
    return true;
}

void SingleInstanceCoordinator::acceptConnections()
{
    // One signal can stand for several connections. The server is checked each round because a
    // receiver of activationRequested may call shutdown.
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        if (!socket) {
            break;
        }
        receiveBuffers_.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrame(socket); });
        // The sender disconnects right after writing, so the last bytes may still be unread at
        // this point.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            readFrame(socket);
            dropConnection(socket);
        });
        // Data may have arrived before readyRead was connected, and no further signal need follow.
        readFrame(socket);
    }
}

// Runs again for every piece that arrives and does nothing until the whole frame is there. A
// missing entry means the connection was already dealt with.
void SingleInstanceCoordinator::readFrame(QLocalSocket* socket)
{
    const auto found = receiveBuffers_.find(socket);
    if (found == receiveBuffers_.end()) {
        return;
    }
    found->append(socket->readAll());
    const QByteArray buffer = *found;
    if (buffer.size() < 4) {
        return;
    }
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length == 0 || length > kMaxFrameBytes) {
        dropConnection(socket);
        return;
    }
    // With N = 70 and 50 bytes received, 46 is less than 70, so the buffer waits for more.
    if (buffer.size() - 4 < static_cast<qsizetype>(length)) {
        return;
    }

    const QJsonDocument document = QJsonDocument::fromJson(buffer.mid(4, length));
    const QJsonObject object = document.object();
    // A missing or non-numeric version reads as 0 and is rejected too.
    if (!document.isObject() || object.value(QStringLiteral("version")).toInt(0) != 1
        || object.value(QStringLiteral("command")).toString() != QLatin1String("activate")) {
        dropConnection(socket);
        return;
    }
    const QJsonValue pathsValue = object.value(QStringLiteral("paths"));
    const QJsonArray array = pathsValue.toArray();
    // toArray also gives an empty array for a missing or wrong value, so the type is checked to
    // tell that from a valid empty list.
    if (!pathsValue.isArray() || array.size() > kMaxPaths) {
        dropConnection(socket);
        return;
    }
    QStringList paths;
    for (const QJsonValue& value : array) {
        const QString path = value.toString();
        // One bad entry rejects the whole request before anything is emitted; empty and repeated
        // paths are merely skipped.
        if (!value.isString() || !validPath(path)) {
            dropConnection(socket);
            return;
        }
        if (!path.isEmpty() && !paths.contains(path)) {
            paths.append(path);
        }
    }
    emit activationRequested(paths);
    dropConnection(socket);
}

void SingleInstanceCoordinator::dropConnection(QLocalSocket* socket)
{
    // The entry goes first because abort can emit disconnected, whose handler calls readFrame and
    // this method again; both then find nothing.
    if (receiveBuffers_.remove(socket) == 0) {
        return;
    }
    socket->abort();
    // Deferred, as this may run inside one of the socket's own signals.
    socket->deleteLater();
}

} // namespace doc::app
