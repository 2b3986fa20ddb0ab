#include "doc-audit/device_audit_manager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QSettings>
#include <QtCore/QSysInfo>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <limits>
#include <type_traits>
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
    return manager;
}

DeviceAuditManager::DeviceAuditManager(std::function<QString()> deviceCodeSource)
    : deviceCodeSource_(std::move(deviceCodeSource))
    , settings_(deviceManagementSettings())
    , apiClient_(std::make_unique<DeviceApiClient>())
{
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
}

DeviceAuditManager::~DeviceAuditManager() = default;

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
    if (!bound_) {
        return;
    }
    apiClient_->setBaseUrl(binding_.serverUrl);
    apiClient_->setDeviceCode(binding_.deviceCode);
    heartbeatTimer_.start();
    setState(Connecting, QString());
    apiClient_->heartbeat(externalDevices_);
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
    const QJsonValue policy = data.value(QStringLiteral("policy"));
    applyPolicy(policy.isObject() ? policy.toObject() : QJsonObject());
    startSync();
    emit enrollmentFinished(true, message);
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
        setState(Offline, message);
        return;
    }
    writeLastHeartbeatAt(*settings_, QDateTime::currentDateTime());
    const QJsonValue policy = data.value(QStringLiteral("policy"));
    applyPolicy(policy.isObject() ? policy.toObject() : QJsonObject());
    setState(Online, QString());
}

void DeviceAuditManager::onAuthorizationInvalid(const QString& message)
{
    heartbeatTimer_.stop();
    setState(Rejected, message);
}

void DeviceAuditManager::applyPolicy(const QJsonObject& object)
{
    if (object.isEmpty()) {
        return;
    }
    DevicePolicy policy = loadDevicePolicy(*settings_);
    const auto wholeNumber = [&object](const char* key, auto* field) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isDouble()) {
            return;
        }
        const double number = value.toDouble();
        using Field = std::remove_pointer_t<decltype(field)>;
        if (number != static_cast<double>(static_cast<qint64>(number))
            || number < static_cast<double>(std::numeric_limits<Field>::min())
            || number > static_cast<double>(std::numeric_limits<Field>::max())) {
            return;
        }
        *field = static_cast<Field>(number);
    };
    wholeNumber("policyVersion", &policy.version);
    if (object.value(QStringLiteral("uploadEnabled")).isBool()) {
        policy.uploadEnabled = object.value(QStringLiteral("uploadEnabled")).toBool();
    }
    if (object.value(QStringLiteral("imageMode")).isString()) {
        policy.imageMode = object.value(QStringLiteral("imageMode")).toString();
    }
    wholeNumber("imageRetentionDays", &policy.imageRetentionDays);
    wholeNumber("metadataRetentionDays", &policy.metadataRetentionDays);
    wholeNumber("queueLimitGb", &policy.queueLimitGb);
    wholeNumber("maxPageMb", &policy.maxPageMb);
    saveDevicePolicy(*settings_, policy);
}

} // namespace doc::audit
