/*
 * Launches the probe program as a child process for each request and turns its JSON output into a
 * validated ScannerProbeReply. Once started, a request lives in `requests_` under its QProcess,
 * and the slots look it up there, so a process that has been taken out of the hash is ignored by
 * late signals. A request leaves the hash through `complete`, which emits the result, through
 * `cancelRequest`, which only logs, or when the client is destroyed. Time-outs and oversized
 * output store a prepared reply, kill the child and let `onFinished` deliver it.
 */
#include "doc-integration/scanner/scanner_probe_client.h"

#include "doc-integration/camera/capture_process_lease.h"
#include "doc-integration/scanner/scanner_child_process.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <array>

namespace doc::integration {

namespace {

// 1024 * 1024 bytes. Exactly this many bytes still pass; one more is refused.
constexpr qsizetype kOutputLimit = 1'048'576;

// Indexed by the numeric value of ScannerProbeOperation, so the order must match the enum:
// TwainEnumerate is 2 and names "twain-enumerate". These texts are both the `--operation` argument
// and what the reply must echo.
constexpr std::array<const char*, 5> kOperationNames = {
    "wia-enumerate", "wia-capabilities", "twain-enumerate", "twain-capabilities", "twain-scan",
};

bool failParse(QString* error, const QString& message)
{
    if (error != nullptr) {
        *error = message;
    }
    return false;
}

// A value that is not an array gives an empty list, and elements that are not strings are dropped
// without failing the reply.
QStringList stringElements(const QJsonValue& value)
{
    QStringList items;
    for (const QJsonValue& element : value.toArray()) {
        if (element.isString()) {
            items.append(element.toString());
        }
    }
    return items;
}

// Only a JSON `true` counts. A missing key, the number 1 or the text "true" all read as false.
bool flag(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isBool() && value.toBool();
}

} // namespace

QString scannerProbeOperationName(ScannerProbeOperation operation)
{
    // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295, which is not
    // below 5, so a null text comes back instead of a read outside the array.
    const auto index = static_cast<unsigned>(operation);
    return index < kOperationNames.size() ? QString::fromLatin1(kOperationNames[index]) : QString();
}

bool scannerProbeOperationFromName(const QString& name, ScannerProbeOperation* operation)
{
    if (operation == nullptr) {
        return false;
    }
    for (std::size_t i = 0; i < kOperationNames.size(); ++i) {
        if (name == QLatin1String(kOperationNames[i])) {
            *operation = static_cast<ScannerProbeOperation>(i);
            return true;
        }
    }
    return false;
}

// Lenient on purpose of shape: anything other than an object reads as an empty one, which leaves
// the lists empty and the flags false. The stricter check that `capabilities` is an object is made
// by `parseScannerProbeReply`.
ScannerCapabilities parseScannerCapabilities(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    ScannerCapabilities capabilities;
    capabilities.sources = stringElements(object.value(QLatin1String("sources")));
    capabilities.colorModes = stringElements(object.value(QLatin1String("colorModes")));
    for (const QJsonValue& element : object.value(QLatin1String("dpiValues")).toArray()) {
        // Only JSON numbers are taken; a resolution sent as the text "300" is skipped.
        if (element.isDouble()) {
            capabilities.dpiValues.append(element.toInt());
        }
    }
    capabilities.supportsBrightness = flag(object, "supportsBrightness");
    capabilities.supportsApplicationControl = flag(object, "supportsApplicationControl");
    capabilities.supportsDuplex = flag(object, "supportsDuplex");
    capabilities.supportsBackSide = flag(object, "supportsBackSide");
    capabilities.probed = flag(object, "probed");
    return capabilities;
}

bool parseScannerProbeReply(const QByteArray& output, ScannerProbeOperation expected, ScannerProbeReply* reply,
                            QString* error)
{
    if (reply == nullptr) {
        return failParse(error, QStringLiteral("missing reply destination"));
    }
    if (output.isEmpty() || output.size() > kOutputLimit) {
        return failParse(error, QStringLiteral("helper output is empty or exceeds the 1 MB limit"));
    }
    QJsonParseError jsonError;
    const QJsonDocument document = QJsonDocument::fromJson(output, &jsonError);
    if (jsonError.error != QJsonParseError::NoError || !document.isObject()) {
        return failParse(error, QStringLiteral("invalid helper JSON: %1").arg(jsonError.errorString()));
    }
    const QJsonObject object = document.object();
    // A missing version or one sent as text falls back to -1 and is refused like any other number
    // than 2.
    if (object.value(QLatin1String("version")).toInt(-1) != 2) {
        return failParse(error, QStringLiteral("unsupported helper protocol version"));
    }
    // Everything is collected in a local value and copied to `reply` at the end. `onFinished`
    // relies on this: after a refusal its prepared failure reply still has the right operation and
    // `ok` false.
    ScannerProbeReply parsed;
    // The echoed operation must be the requested one, so well-formed output for another operation
    // is refused too.
    if (!scannerProbeOperationFromName(object.value(QLatin1String("operation")).toString(), &parsed.operation)
        || parsed.operation != expected) {
        return failParse(error, QStringLiteral("unexpected helper operation"));
    }
    const QJsonValue ok = object.value(QLatin1String("ok"));
    const QJsonValue devices = object.value(QLatin1String("devices"));
    const QJsonValue capabilities = object.value(QLatin1String("capabilities"));
    // All three fields are required even when the operation has nothing to put in them; an empty
    // array and an empty object are enough.
    if (!ok.isBool() || !devices.isArray() || !capabilities.isObject()) {
        return failParse(error, QStringLiteral("helper JSON is missing required fields"));
    }
    parsed.ok = ok.toBool();
    parsed.error = object.value(QLatin1String("error")).toString();

    // The code travels as hexadecimal text, with or without "0x": "0x80210006" is cut to
    // "80210006" and read as 2149646342. Successful replies need it as well, for instance "0",
    // since empty text does not convert.
    const QJsonValue code = object.value(QLatin1String("nativeErrorCode"));
    QString digits = code.toString().trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits = digits.mid(2);
    }
    bool converted = false;
    parsed.nativeErrorCode = digits.toUInt(&converted, 16);
    // A JSON number is refused here, and so is text with non-hex characters or a value wider than
    // 32 bits.
    if (!code.isString() || !converted) {
        return failParse(error, QStringLiteral("invalid native error code"));
    }

    // One bad entry refuses the whole reply rather than shortening the list. Backend and id must
    // be filled; name, vendor and type may be empty.
    for (const QJsonValue& entry : devices.toArray()) {
        if (!entry.isObject()) {
            return failParse(error, QStringLiteral("invalid device entry"));
        }
        const QJsonObject fields = entry.toObject();
        ScannerProbeDevice device;
        device.backend = fields.value(QLatin1String("backend")).toString();
        device.id = fields.value(QLatin1String("id")).toString();
        device.name = fields.value(QLatin1String("name")).toString();
        device.vendor = fields.value(QLatin1String("vendor")).toString();
        device.type = fields.value(QLatin1String("type")).toString();
        if (device.backend.isEmpty() || device.id.isEmpty()) {
            return failParse(error, QStringLiteral("device entry has no backend or id"));
        }
        parsed.devices.append(device);
    }
    parsed.capabilities = parseScannerCapabilities(capabilities);
    *reply = parsed;
    if (error != nullptr) {
        error->clear();
    }
    return true;
}

int scannerAvailabilityFromNativeError(int code)
{
    // The code arrives as a signed int, in which 0x80210006 is -2145320954. The cast restores the
    // unsigned value that the case labels use.
    switch (static_cast<quint32>(code)) {
    case 0x80210005u:
        return ScannerAvailabilityOffline;
    case 0x80210006u:
        return ScannerAvailabilityBusy;
    default:
        return ScannerAvailabilityUnavailable;
    }
}

QString defaultScannerProbeProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("QuilloScannerProbe"));
}

// State of one started child process. It is shared so that a slot holding a copy can go on using
// it after the entry has been taken out of `requests_`.
struct ScannerProbeClient::Request {
    quint64 generation = 0;
    ScannerProbeOperation operation = WiaEnumerate;
    QString requestKey;
    QElapsedTimer elapsed;
    QByteArray output;
    // Owned by the process as its QObject child, so it must not be touched once the process is
    // deleted.
    QTimer* timer = nullptr;
    // Set once a time-out or oversized output has settled the result while the child may still be
    // running. From then on `forcedReply` and `timedOut` decide the answer, not the output.
    bool completionRequested = false;
    bool canceled = false;
    bool timedOut = false;
    ScannerProbeReply forcedReply;
};

// A time-out of zero or less is raised to 1 ms.
ScannerProbeClient::ScannerProbeClient(QObject* parent, const QString& programPath, int timeoutMs)
    : QObject(parent)
    , programPath_(programPath.isEmpty() ? defaultScannerProbeProgram() : programPath)
    , timeoutMs_(std::max(1, timeoutMs))
{
    // Registration lets the reply type be carried by queued signal connections.
    qRegisterMetaType<ScannerProbeReply>("doc::integration::ScannerProbeReply");
}

ScannerProbeClient::~ScannerProbeClient()
{
    // The hash is emptied before the processes are given up, so a slot that still runs finds no
    // request and emits nothing from a client being destroyed.
    const auto pending = requests_;
    requests_.clear();
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        it.value()->timer->stop();
        abandonScannerChildProcess(it.key(), this);
    }
}

ScannerProbeReply ScannerProbeClient::failedReply(ScannerProbeOperation operation, const QString& error) const
{
    ScannerProbeReply reply;
    reply.operation = operation;
    reply.error = error;
    return reply;
}

void ScannerProbeClient::begin(quint64 generation, ScannerProbeOperation operation, const QString& requestKey,
                               const QString& deviceId)
{
    QString leaseError;
    // The lease comes before the process: without one no child is created and no entry is made in
    // `requests_`.
    std::shared_ptr<CaptureProcessLease> lease = CaptureProcessLease::acquire(&leaseError);
    if (!lease) {
        // Never from inside begin: callers set up their state after it.
        const ScannerProbeReply reply = failedReply(operation, leaseError);
        // `this` is the timer's context object, so the callback is dropped if the client is
        // destroyed before the event loop reaches it.
        QTimer::singleShot(0, this, [this, generation, requestKey, reply] {
            emit operationFinished(generation, requestKey, reply, false);
        });
        return;
    }

    auto* process = new QProcess(this);
    holdLeaseWithProcess(process, std::move(lease));
    auto request = std::make_shared<Request>();
    request->generation = generation;
    request->operation = operation;
    request->requestKey = requestKey;
    request->elapsed.start();
    qInfo() << "[ScannerProbe] begin generation=" << generation << "operation=" << scannerProbeOperationName(operation)
            << "request=" << requestKey << "device=" << deviceId << "timeoutMs=" << timeoutMs_;
    request->timer = new QTimer(process);
    request->timer->setSingleShot(true);
    // The entry must exist before the process starts, because each slot returns at once when it
    // finds no request for its process.
    requests_.insert(process, request);

    // Keeps the child's diagnostics out of the standard output, which has to parse as a single
    // JSON document.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] { onStandardOutput(process); });
    connect(process, &QProcess::readyReadStandardError, this, [this, process] { onStandardError(process); });
    connect(process, &QProcess::finished, this,
            [this, process](int exitCode, QProcess::ExitStatus status) { onFinished(process, exitCode, status); });
    connect(process, &QProcess::errorOccurred, this,
            [this, process](QProcess::ProcessError error) { onError(process, error); });
    connect(request->timer, &QTimer::timeout, this, [this, process, operation] {
        // 5000 ms is shown as "5" and 1500 ms as "1.5".
        const QString seconds = QString::number(timeoutMs_ / 1000.0, 'g', 2);
        requestCompletion(process, failedReply(operation, QCoreApplication::translate("doc::integration::ScannerProbeClient", "扫描仪检测超时（%1 秒）").arg(seconds)), true);
    });

    // An argument list, never a command line: a device id is passed as it is.
    QStringList arguments{QStringLiteral("--operation"), scannerProbeOperationName(operation)};
    if (!deviceId.isEmpty()) {
        arguments << QStringLiteral("--device-id") << deviceId;
    }
    // Started before the process, so launching counts towards the limit.
    request->timer->start(timeoutMs_);
    process->start(programPath_, arguments, QIODevice::ReadOnly);
}

void ScannerProbeClient::cancel()
{
    // Iterates over a copy because `cancelRequest` removes entries from `requests_` inside the
    // loop.
    const auto pending = requests_;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        it.value()->timer->stop();
        // Set before `kill`, so that `onFinished`, which runs when the child ends, takes the
        // silent path instead of reporting an abnormal exit.
        it.value()->canceled = true;
        if (it.key()->state() != QProcess::NotRunning) {
            it.key()->kill();
        } else {
            cancelRequest(it.key());
        }
    }
}

void ScannerProbeClient::onStandardOutput(QProcess* process)
{
    const auto request = requests_.value(process);
    if (!request) {
        return;
    }
    request->output.append(process->readAllStandardOutput());
    // Checked after each chunk, so a child that keeps writing is stopped early instead of filling
    // memory until the time-out.
    if (request->output.size() > kOutputLimit) {
        requestCompletion(process, failedReply(request->operation, QCoreApplication::translate("doc::integration::ScannerProbeClient", "扫描仪检测程序输出超过 1 MB 限制")), false);
    }
}

void ScannerProbeClient::onStandardError(QProcess* process)
{
    logChildStandardError(process, "[ScannerProbe]");
}

void ScannerProbeClient::requestCompletion(QProcess* process, const ScannerProbeReply& reply, bool timedOut)
{
    const auto request = requests_.value(process);
    // The first reason wins: a time-out that follows oversized output, or further output after the
    // kill, changes nothing.
    if (!request || request->completionRequested) {
        return;
    }
    request->timer->stop();
    request->completionRequested = true;
    request->forcedReply = reply;
    request->timedOut = timedOut;
    const bool running = process->state() != QProcess::NotRunning;
    qWarning() << "[ScannerProbe] completion requested generation=" << request->generation
               << "operation=" << scannerProbeOperationName(request->operation) << "request=" << request->requestKey
               << "elapsedMs=" << request->elapsed.elapsed() << "timedOut=" << timedOut << "error=" << reply.error
               << "killRequired=" << running;
    // A child that is starting or running is only killed here; its entry stays until `onFinished`
    // calls `complete` with the stored reply.
    if (running) {
        process->kill();
    } else {
        complete(process, reply, timedOut);
    }
}

void ScannerProbeClient::onFinished(QProcess* process, int exitCode, int exitStatus)
{
    const auto request = requests_.value(process);
    if (!request) {
        return;
    }
    if (!request->canceled) {
        // Picks up bytes that are still buffered when the child exits; the size is therefore
        // checked once more below.
        request->output.append(process->readAllStandardOutput());
    }
    // Cancellation is tested before `completionRequested`, so a request canceled after its
    // time-out still reports nothing.
    if (request->canceled) {
        cancelRequest(process);
        return;
    }
    if (request->completionRequested) {
        complete(process, request->forcedReply, request->timedOut);
        return;
    }
    ScannerProbeReply reply = failedReply(request->operation, QString());
    if (request->output.size() > kOutputLimit) {
        // Size, then exit status, then content: valid JSON from a child that exited with a code
        // other than 0 is still a failure.
        reply.error = QCoreApplication::translate("doc::integration::ScannerProbeClient", "扫描仪检测程序输出超过 1 MB 限制");
    } else if (exitCode != 0 || exitStatus != QProcess::NormalExit) {
        reply.error = QCoreApplication::translate("doc::integration::ScannerProbeClient", "扫描仪检测程序异常退出（代码 %1）").arg(exitCode);
    } else {
        QString parseError;
        // Success here means the output was well formed. The reply may still carry `ok` false with
        // the helper's own error text, and is passed on like that.
        if (!parseScannerProbeReply(request->output, request->operation, &reply, &parseError)) {
            reply.error = QCoreApplication::translate("doc::integration::ScannerProbeClient", "扫描仪检测程序返回了无效数据：%1").arg(parseError);
        }
    }
    complete(process, reply, false);
}

void ScannerProbeClient::onError(QProcess* process, int error)
{
    const auto request = requests_.value(process);
    // Only a failed start is handled, since no `finished` signal follows it. A crash, including
    // the one caused by `kill`, is left to `onFinished`.
    if (!request || error != QProcess::FailedToStart) {
        return;
    }
    if (request->canceled) {
        cancelRequest(process);
        return;
    }
    complete(process, failedReply(request->operation, QCoreApplication::translate("doc::integration::ScannerProbeClient", "无法启动扫描仪检测程序：%1").arg(process->errorString())),
             false);
}

void ScannerProbeClient::complete(QProcess* process, const ScannerProbeReply& reply, bool timedOut)
{
    // Taking the entry out makes this the single point of delivery: a second call for the same
    // process finds nothing and returns.
    const auto request = requests_.take(process);
    if (!request) {
        return;
    }
    request->timer->stop();
    qInfo() << "[ScannerProbe] completed" << "generation=" << request->generation
            << "operation=" << scannerProbeOperationName(request->operation) << "requestKey=" << request->requestKey
            << "elapsedMs=" << request->elapsed.elapsed() << "timedOut=" << timedOut << "ok=" << reply.ok
            << "exitCode=" << process->exitCode() << "exitStatus=" << process->exitStatus() << "error=" << reply.error;
    // Deferred deletion, because this usually runs inside a slot called by that very process.
    process->deleteLater();
    // Emitted last, when the request is already out of `requests_`, so a receiver may call `begin`
    // or `cancel` without meeting this one again.
    emit operationFinished(request->generation, request->requestKey, reply, timedOut);
}

void ScannerProbeClient::cancelRequest(QProcess* process)
{
    const auto request = requests_.take(process);
    if (!request) {
        return;
    }
    qInfo() << "[ScannerProbe] canceled generation=" << request->generation
            << "operation=" << scannerProbeOperationName(request->operation) << "request=" << request->requestKey
            << "elapsedMs=" << request->elapsed.elapsed();
    request->timer->stop();
    process->deleteLater();
}

} // namespace doc::integration
