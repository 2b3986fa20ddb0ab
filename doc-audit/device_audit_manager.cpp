#include "doc-audit/device_audit_manager.h"

#include "doc-audit/audit_spool_cleaner.h"
#include "doc-audit/owner_only_files.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QSysInfo>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <algorithm>
#include <utility>

namespace doc::audit {

namespace {

constexpr int kHeartbeatIntervalMs = 60000;
bool isPlainHttp(const QString& normalizedUrl)
{
    return QUrl(normalizedUrl, QUrl::TolerantMode).scheme() == QLatin1String("http");
}

} // namespace

QString machineDeviceCode()
{
    const QByteArray machineId = QSysInfo::machineUniqueId();
    if (machineId.isEmpty()) {
        return {};
    }
    // The machine id itself stays private; the code is a digest of it.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("Quillo device code\n"));
    hash.addData(machineId);
    const QString hex = QString::fromLatin1(hash.result().toHex().left(20)).toUpper();
    QStringList groups;
    for (int i = 0; i < hex.size(); i += 4) {
        groups.append(hex.mid(i, 4));
    }
    return groups.join(QLatin1Char('-'));
}

DeviceAuditManager& DeviceAuditManager::instance()
{
    static DeviceAuditManager manager;
    // Qt's SQL connection registry is gone by the time function-local
    // statics are destroyed; the queue goes while the application still
    // exists.
    static const bool releasedWithApplication = [] {
        qAddPostRoutine([] { instance().releaseQueue(); });
        return true;
    }();
    Q_UNUSED(releasedWithApplication);
    return manager;
}

DeviceAuditManager::DeviceAuditManager(std::function<QString()> deviceCodeSource)
    : deviceCodeSource_(std::move(deviceCodeSource))
    , settings_(deviceManagementSettings())
    , apiClient_(std::make_unique<DeviceApiClient>())
{
    recordPool_.setMaxThreadCount(1);
    recordPool_.setExpiryTimeout(-1);
    apiClient_->setPlainHttpServers(readPlainHttpServers(*settings_));
    heartbeatTimer_.setInterval(kHeartbeatIntervalMs);
    connect(&heartbeatTimer_, &QTimer::timeout, this, [this] {
        if (bound_) {
            apiClient_->heartbeat(externalDevices_);
        }
    });
    connect(apiClient_.get(), &DeviceApiClient::deviceEnrollFinished, this, &DeviceAuditManager::onEnrollFinished);
    connect(apiClient_.get(), &DeviceApiClient::heartbeatFinished, this, &DeviceAuditManager::onHeartbeatFinished);
    connect(apiClient_.get(), &DeviceApiClient::authorizationInvalid, this,
            &DeviceAuditManager::onAuthorizationInvalid);
    connect(apiClient_.get(), &DeviceApiClient::enrollmentServerUnreachable, this, [this] {
        boundServerUnreachable_ = phase_ == EnrolmentPhase::ConfirmingWithBoundServer;
    });
}

DeviceAuditManager::~DeviceAuditManager()
{
    releaseQueue();
    apiClient_.reset();
}

void DeviceAuditManager::releaseQueue()
{
    // A recording still running reports to the manager; it finishes first.
    recordPool_.waitForDone();
    heartbeatTimer_.stop();
    uploader_.reset();
    queue_.reset();
}

QString DeviceAuditManager::stateText() const
{
    switch (state_) {
    case Unconfigured:
        return QCoreApplication::translate("Quillo::doc-audit/device_audit_manager", "未绑定");
    case Connecting:
        return QCoreApplication::translate("Quillo::doc-audit/device_audit_manager", "正在连接");
    case Online:
        return QCoreApplication::translate("Quillo::doc-audit/device_audit_manager", "已连接");
    case Offline:
        return QCoreApplication::translate("Quillo::doc-audit/device_audit_manager", "后台暂不可用");
    case Rejected:
        return QCoreApplication::translate("Quillo::doc-audit/device_audit_manager", "设备未被后台接受");
    case Error:
        return QCoreApplication::translate("Quillo::doc-audit/device_audit_manager", "审计模块异常");
    }
    return {};
}

QDateTime DeviceAuditManager::lastHeartbeatAt() const
{
    return readLastHeartbeatAt(*settings_);
}

void DeviceAuditManager::setState(State state, const QString& message)
{
    state_ = state;
    statusMessage_ = message;
    emit statusChanged();
}

void DeviceAuditManager::initialize()
{
    if (initialized_) {
        return;
    }
    initialized_ = true;
    localDeviceCode_ = deviceCodeSource_ ? deviceCodeSource_().trimmed() : QString();
    DeviceBinding stored;
    if (!localDeviceCode_.isEmpty() && bindingStore_.readDeviceBinding(localDeviceCode_, &stored)) {
        QString normalized;
        if (!DeviceApiClient::normalizeServerUrl(stored.serverUrl, &normalized, nullptr)) {
            setState(Error,
                     QCoreApplication::translate("Quillo::doc-audit/device_audit_manager", "已保存的后台地址无效"));
            return;
        }
        stored.serverUrl = normalized;
        binding_ = stored;
        bound_ = true;
        startSync();
        return;
    }
    setState(Unconfigured, QString());
}

void DeviceAuditManager::startSync()
{
    if (!bound_ || !ensureAuditQueue(nullptr)) {
        return;
    }
    apiClient_->setBaseUrl(binding_.serverUrl);
    apiClient_->setDeviceCode(binding_.deviceCode);
    apiClient_->setPlainHttpServers(readPlainHttpServers(*settings_));
    heartbeatTimer_.start();
    uploader_->start();
    setState(Connecting, QString());
    apiClient_->heartbeat(externalDevices_);
}

bool DeviceAuditManager::ensureAuditQueue(QString* error)
{
    if (queue_) {
        return true;
    }
    const QDir folder(QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                          .filePath(QStringLiteral("device-management")));
    queuePath_ = folder.filePath(QStringLiteral("audit-queue.db"));
    spoolPath_ = folder.filePath(QStringLiteral("spool"));
    uploader_.reset();
    auto queue = std::make_unique<AuditQueue>(queuePath_);
    QString openError;
    if (!queue->open(&openError)) {
        if (error) {
            *error = openError;
        }
        setState(Error, openError);
        return false;
    }
    // A program killed between staging and the queue's commit left spool
    // folders that no row names and nothing else would remove.
    removeOrphanAuditSpoolFolders(
        spoolPath_, [&queue](const QString& id) { return queue->contains(id); }, auditProcessStartTime());
    // What an earlier run staged with wider permissions becomes owner-only.
    restrictTreeToOwner(spoolPath_);
    queue_ = std::move(queue);
    uploader_ = std::make_unique<AuditUploader>(queue_.get(), apiClient_.get(), spoolPath_);
    if (uploaderStepMs_ > 0) {
        uploader_->setTiming(uploaderStepMs_, uploaderRetryScale_);
    }
    connect(uploader_.get(), &AuditUploader::uploadError, this, [this](const QString& message) {
        statusMessage_ = message;
        emit statusChanged();
    });
    connect(uploader_.get(), &AuditUploader::pendingCountChanged, this, [this] { emit statusChanged(); });
    uploader_->setPolicy(currentPolicy());
    return true;
}

void DeviceAuditManager::setUploaderTiming(int stepIntervalMs, double retryDelayScale)
{
    uploaderStepMs_ = stepIntervalMs;
    uploaderRetryScale_ = retryDelayScale;
    if (uploader_) {
        uploader_->setTiming(stepIntervalMs, retryDelayScale);
    }
}

DevicePolicy DeviceAuditManager::currentPolicy() const
{
    return boundedDevicePolicy(loadDevicePolicy(*settings_));
}

void DeviceAuditManager::setExternalDevices(const QJsonArray& devices)
{
    externalDevices_ = devices;
    if (bound_ && state_ == Online) {
        apiClient_->heartbeat(externalDevices_);
    }
}

bool DeviceAuditManager::submitEvent(AuditEvent event, const QList<AuditPageImage>& pages, QString* error)
{
    if (!bound_) {
        return true;
    }
    if (!ensureAuditQueue(error)) {
        return false;
    }
    const DevicePolicy policy = currentPolicy();
    const qint64 estimate = estimateAuditMemoryBytes(pages, policy);
    const qint64 limit = policy.queueLimitBytes();
    if (estimate + queue_->pendingBytes() + inFlightBytes_ > limit) {
        if (error) {
            *error = QCoreApplication::translate("Quillo::doc-audit/device_audit_manager",
                                                 "审计图片队列容量不足，未提交后台编码任务");
        }
        return false;
    }
    inFlightBytes_ += estimate;
    const QPointer<DeviceAuditManager> self(this);
    recordPool_.start([self, queuePath = queuePath_, spoolPath = spoolPath_, event = std::move(event), pages, policy,
                       estimate] {
        QString message;
        bool recorded = false;
        {
            AuditQueue queue(queuePath);
            if (queue.open(&message)) {
                AuditRecorder recorder(&queue, spoolPath);
                recorded = recorder.record(event, pages, policy, &message);
            }
        }
        // The manager waits for this pool before it goes, so it is alive
        // here; the queued call is dropped if it goes before delivery.
        if (DeviceAuditManager* manager = self.data()) {
            QMetaObject::invokeMethod(
                manager,
                [manager, recorded, message, estimate] { manager->onRecordingFinished(recorded, message, estimate); },
                Qt::QueuedConnection);
        }
    });
    return true;
}

void DeviceAuditManager::onRecordingFinished(bool recorded, const QString& message, qint64 estimate)
{
    inFlightBytes_ = std::max<qint64>(0, inFlightBytes_ - estimate);
    if (recorded) {
        if (uploader_ && bound_) {
            uploader_->kick();
        }
    } else {
        statusMessage_ = message;
    }
    emit statusChanged();
}

QStringList DeviceAuditManager::plainHttpPasswordTargets(const QString& serverAddress) const
{
    QString normalized;
    if (!DeviceApiClient::normalizeServerUrl(serverAddress, &normalized, nullptr)) {
        return {};
    }
    QStringList targets;
    if (bound_ && normalized != binding_.serverUrl && isPlainHttp(binding_.serverUrl)) {
        targets.append(binding_.serverUrl);
    }
    if (isPlainHttp(normalized)) {
        targets.append(normalized);
    }
    return targets;
}

void DeviceAuditManager::allowPlainHttpOnce(const QStringList& addresses)
{
    plainHttpApproved_ = addresses;
}

bool DeviceAuditManager::bindDevice(const QString& serverAddress, const QString& deviceName,
                                    const QString& accessPassword, QString* error)
{
    // An approval covers one attempt, whatever becomes of it.
    const QStringList approved = std::exchange(plainHttpApproved_, {});
    const auto refuse = [error](const QString& message) {
        if (error) {
            *error = message;
        }
        return false;
    };
    if (enrolling_) {
        return refuse(QCoreApplication::translate("Quillo::doc-audit/device_audit_manager", "设备绑定正在进行中"));
    }
    QString normalized;
    QString addressError;
    if (!DeviceApiClient::normalizeServerUrl(serverAddress, &normalized, &addressError)) {
        return refuse(addressError);
    }
    if (deviceName.trimmed().isEmpty()) {
        return refuse(QCoreApplication::translate("Quillo::doc-audit/device_audit_manager", "设备名称不能为空"));
    }
    if (accessPassword.size() < 8) {
        return refuse(
            QCoreApplication::translate("Quillo::doc-audit/device_audit_manager", "请输入至少 8 位设备接入密码"));
    }
    if (localDeviceCode_.isEmpty()) {
        localDeviceCode_ = deviceCodeSource_ ? deviceCodeSource_().trimmed() : QString();
        if (localDeviceCode_.isEmpty()) {
            return refuse(QCoreApplication::translate("Quillo::doc-audit/device_audit_manager", "无法取得本机设备码"));
        }
    }
    const QStringList plainTargets = plainHttpPasswordTargets(normalized);
    for (const QString& target : plainTargets) {
        if (!approved.contains(target)) {
            return refuse(QCoreApplication::translate("Quillo::doc-audit/device_audit_manager",
                                                      "接入密码只能通过 HTTPS 发送。%1 使用未加密的 HTTP，"
                                                      "需要管理员确认风险后才能使用。")
                              .arg(target));
        }
    }

    boundServerUnreachable_ = false;
    pendingBinding_.serverUrl = normalized;
    pendingBinding_.deviceName = deviceName.trimmed();
    pendingBinding_.deviceCode = localDeviceCode_;
    pendingBinding_.installationId = bound_ && !binding_.installationId.isEmpty()
                                         ? binding_.installationId
                                         : QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    enrolling_ = true;
    setState(Connecting, QString());
    apiClient_->allowPlainHttpPassword(plainTargets);
    apiClient_->setDeviceCode(localDeviceCode_);
    if (bound_ && normalized != binding_.serverUrl) {
        // The bound server has the say: it must accept the password in a
        // re-enrolment of the binding in force before the password goes to
        // an address someone has just typed.
        phase_ = EnrolmentPhase::ConfirmingWithBoundServer;
        pendingPassword_ = accessPassword;
        apiClient_->setBaseUrl(binding_.serverUrl);
        apiClient_->enrollDevice(accessPassword, binding_.deviceName, binding_.installationId);
    } else {
        phase_ = EnrolmentPhase::EnrollingNewBinding;
        apiClient_->setBaseUrl(pendingBinding_.serverUrl);
        apiClient_->enrollDevice(accessPassword, pendingBinding_.deviceName, pendingBinding_.installationId);
    }
    return true;
}

void DeviceAuditManager::onEnrollFinished(bool success, const QString& message, const QJsonObject& data)
{
    if (!enrolling_) {
        return;
    }
    if (phase_ == EnrolmentPhase::ConfirmingWithBoundServer) {
        if (!success) {
            pendingPassword_.clear();
            failEnrolment(QCoreApplication::translate("Quillo::doc-audit/device_audit_manager",
                                                      "当前绑定的后台未确认本次更换，接入密码未发送到新地址：%1")
                              .arg(message));
            return;
        }
        phase_ = EnrolmentPhase::EnrollingNewBinding;
        apiClient_->setBaseUrl(pendingBinding_.serverUrl);
        apiClient_->enrollDevice(std::exchange(pendingPassword_, {}), pendingBinding_.deviceName,
                                 pendingBinding_.installationId);
        return;
    }
    if (!success) {
        failEnrolment(message);
        return;
    }
    enrolling_ = false;
    phase_ = EnrolmentPhase::None;
    apiClient_->allowPlainHttpPassword({});
    QString writeError;
    if (!bindingStore_.writeDeviceBinding(pendingBinding_, &writeError)) {
        setState(bound_ ? Offline : Error, writeError);
        emit enrollmentFinished(false, writeError);
        return;
    }
    binding_ = pendingBinding_;
    bound_ = true;
    // Binding to a plain-HTTP address took the administrator's explicit
    // consent for that address; it now carries the device's traffic too.
    QStringList plainServers;
    if (isPlainHttp(binding_.serverUrl)) {
        plainServers.append(binding_.serverUrl);
        qWarning().noquote() << QStringLiteral("[DeviceAuditManager] administrator allowed plain HTTP server=%1")
                                    .arg(binding_.serverUrl);
    }
    writePlainHttpServers(*settings_, plainServers);
    const QJsonValue policy = data.value(QStringLiteral("policy"));
    applyPolicy(policy.isObject() ? policy.toObject() : QJsonObject());
    startSync();
    emit enrollmentFinished(true, message);
}

int DeviceAuditManager::queuedEventCount()
{
    return queue_ ? queue_->pendingCount() : 0;
}

bool DeviceAuditManager::unbindLocally(QString* error)
{
    if (!canUnbindLocally()) {
        if (error) {
            *error = QCoreApplication::translate("Quillo::doc-audit/device_audit_manager",
                                                 "只有在当前绑定的后台无法连接时，才能在本机解除绑定");
        }
        return false;
    }
    if (!bindingStore_.removeDeviceBinding(error)) {
        return false;
    }
    heartbeatTimer_.stop();
    if (uploader_) {
        uploader_->stop();
    }
    qWarning().noquote() << QStringLiteral("[DeviceAuditManager] binding removed locally by an administrator, bound "
                                           "server unreachable server=%1 time=%2 queuedEvents=%3")
                                .arg(binding_.serverUrl, auditTimeText(QDateTime::currentDateTimeUtc()))
                                .arg(queuedEventCount());
    writePlainHttpServers(*settings_, {});
    apiClient_->setPlainHttpServers({});
    bound_ = false;
    boundServerUnreachable_ = false;
    binding_ = DeviceBinding();
    setState(Unconfigured, QString());
    return true;
}

void DeviceAuditManager::failEnrolment(const QString& message)
{
    enrolling_ = false;
    phase_ = EnrolmentPhase::None;
    apiClient_->allowPlainHttpPassword({});
    if (bound_) {
        apiClient_->setBaseUrl(binding_.serverUrl);
        apiClient_->setDeviceCode(binding_.deviceCode);
    }
    setState(bound_ ? Offline : Unconfigured, message);
    emit enrollmentFinished(false, message);
}

void DeviceAuditManager::onHeartbeatFinished(bool success, const QString& message, const QJsonObject& data)
{
    if (!success) {
        // A refusal of the device's credentials raised Rejected just before
        // this completion; the server is reachable, so it is not Offline.
        if (state_ != Rejected) {
            setState(Offline, message);
        }
        return;
    }
    boundServerUnreachable_ = false;
    writeLastHeartbeatAt(*settings_, QDateTime::currentDateTime());
    const QJsonValue policy = data.value(QStringLiteral("policy"));
    applyPolicy(policy.isObject() ? policy.toObject() : QJsonObject());
    setState(Online, QString());
}

void DeviceAuditManager::onAuthorizationInvalid(const QString& message)
{
    heartbeatTimer_.stop();
    if (uploader_) {
        uploader_->stop();
    }
    setState(Rejected, message);
}

void DeviceAuditManager::applyPolicy(const QJsonObject& object)
{
    if (object.isEmpty()) {
        return;
    }
    const DevicePolicy policy = devicePolicyFromJson(object, loadDevicePolicy(*settings_));
    saveDevicePolicy(*settings_, policy);
    if (uploader_) {
        uploader_->setPolicy(policy);
    }
}

} // namespace doc::audit
