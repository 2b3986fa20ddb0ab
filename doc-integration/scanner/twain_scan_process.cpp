/*
 * Runs one TWAIN scan at a time in a helper process and turns its standard output into Qt signals.
 * start() launches the helper; its output gathers in buffer_, readEvents() cuts it into lines, and
 * parseTwainScanEvent() checks each line and adopts the page file. A time-out or refused line
 * records an error and kills the helper, whose exit leads to onProcessFinished(), the one place
 * that emits scanFinished. process_ and the timers last one run; the cooldown after a forced kill
 * reaches into later ones. The desktop's dragging setting is saved before a run and put back
 * afterwards.
 */
#include "doc-integration/scanner/twain_scan_process.h"

#include "doc-integration/camera/capture_process_lease.h"
#include "doc-integration/scanner/scan_settings.h"
#include "doc-integration/scanner/scanner_child_process.h"
#include "doc-integration/scanner/scanner_entrance.h"
#include "doc-integration/scanner/scanner_probe_client.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QTimer>

namespace doc::integration {

namespace {

// Largest event line in bytes, 128 KiB. readEvents() applies the same limit to an unfinished line,
// so a helper that sends no newline cannot grow buffer_ without end.
constexpr qsizetype kEventLimit = 131'072;
// Pause after cancel() had to kill the helper, during which start() refuses a new run. Kills
// through killChild() do not begin it.
constexpr qint64 kForcedKillCooldownMs = 5000;

bool failEvent(QString* error, const QString& message)
{
    if (error != nullptr) {
        *error = message;
    }
    return false;
}

// A decimal string of an unsigned number, the way the probe writes byte
// counts too large for every JSON reader's numbers.
std::optional<quint64> decimalString(const QJsonValue& value)
{
    if (!value.isString()) {
        return std::nullopt;
    }
    const QString text = value.toString();
    bool ok = false;
    const quint64 number = text.toULongLong(&ok, 10);
    // The digit test refuses forms such as "+5" that a number conversion may let through. A value
    // above 18446744073709551615 leaves ok false, so it is refused and not wrapped.
    if (!ok || text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); })) {
        return std::nullopt;
    }
    return number;
}

// Who deletes the file depends on how far this gets: before the reservation a refusal leaves it in
// place, a failed reservation removes it by hand, and after that the descriptor cleans up.
// event->page is written only on success.
bool parsePageEvent(const QJsonObject& object, TwainScanEvent* event, QString* error)
{
    const QJsonObject page = object.value(QLatin1String("page")).toObject();
    const std::optional<quint64> bytes = decimalString(page.value(QLatin1String("bytes")));
    // Both bounds are inclusive: "1" and "2147483648" (2 GiB) pass, "0" and "2147483649" do not. A
    // missing page object ends here too, because toObject() then gives an empty one.
    if (page.isEmpty() || !bytes || *bytes < 1 || *bytes > 2'147'483'648ULL) {
        return failEvent(error, QStringLiteral("TWAIN page byte count is invalid"));
    }
    QString path;
    if (!resolveSpoolPagePath(page.value(QLatin1String("path")).toString(), path)) {
        return failEvent(error, QStringLiteral("TWAIN page is outside the scanner spool"));
    }
    if (static_cast<quint64>(QFileInfo(path).size()) != *bytes) {
        return failEvent(error, QStringLiteral("TWAIN page file size does not match its descriptor"));
    }
    // toInt() gives its default for a missing, non-numeric or fractional value. 0 is out of range
    // for the first three but a valid encoding, which is why that one falls back to -1.
    const int width = page.value(QLatin1String("width")).toInt(0);
    const int height = page.value(QLatin1String("height")).toInt(0);
    const int dpi = page.value(QLatin1String("dpi")).toInt(0);
    const int encoding = page.value(QLatin1String("encoding")).toInt(-1);
    if (width < 1 || height < 1 || dpi < 1 || dpi > 100000 || (encoding != 0 && encoding != 1)) {
        return failEvent(error, QStringLiteral("TWAIN page metadata is invalid"));
    }
    std::shared_ptr<ScannerEntranceReservation> reservation = reserveScannerEntrance(*bytes);
    if (!reservation) {
        QFile::remove(path);
        return failEvent(error, scannerEntranceStoppedMessage());
    }
    // From here the descriptor owns the file: a refusal below deletes it.
    ScannerPageDescriptor descriptor;
    descriptor.file = makeScannerPageFile(path, std::move(reservation));
    descriptor.size = QSize(width, height);
    descriptor.dpi = dpi;
    descriptor.byteCount = static_cast<qint64>(*bytes);
    descriptor.encoding = encoding;

    const QJsonObject raster = page.value(QLatin1String("raster")).toObject();
    // The raster block may be absent for encoding 0 but not for encoding 1; that is settled
    // further down, once the block has been read.
    if (!raster.isEmpty()) {
        const std::optional<quint64> stride = decimalString(raster.value(QLatin1String("rowStride")));
        // The stride is stored as a signed 64-bit number, so a larger value would turn negative in
        // the cast below. Zero passes here and is refused only for encoding 1.
        if (!stride || *stride > static_cast<quint64>(std::numeric_limits<qint64>::max())) {
            return failEvent(error, QStringLiteral("TWAIN raster row stride is invalid"));
        }
        ScannerRasterLayout& layout = descriptor.raster;
        layout.width = raster.value(QLatin1String("width")).toInt(0);
        layout.height = raster.value(QLatin1String("height")).toInt(0);
        layout.pixelFormat = raster.value(QLatin1String("format")).toInt(0);
        layout.dpi = raster.value(QLatin1String("dpi")).toInt(0);
        layout.bottomUp = raster.value(QLatin1String("bottomUp")).toBool(false);
        layout.normalizeLineart = raster.value(QLatin1String("normalizeLineart")).toBool(false);
        layout.rowStride = static_cast<qint64>(*stride);
        const QJsonArray palette = raster.value(QLatin1String("palette")).toArray();
        if (palette.size() > 256) {
            return failEvent(error, QStringLiteral("TWAIN raster palette is invalid"));
        }
        for (const QJsonValue& entry : palette) {
            bool ok = false;
            // Entries are hexadecimal strings: "ff8000" becomes 16744448. An entry sent as a JSON
            // number reads as an empty string, and one bad entry refuses the whole page.
            const quint32 colour = entry.toString().toUInt(&ok, 16);
            if (!ok) {
                return failEvent(error, QStringLiteral("TWAIN raster palette is invalid"));
            }
            layout.palette.append(colour);
        }
    }
    // For encoding 1 the raster has to describe the same picture as the page: a page 2480 wide
    // with a raster width of 2479 is refused. Fields left out read as 0, which fails the
    // comparison or the range test.
    if (encoding == 1) {
        const ScannerRasterLayout& layout = descriptor.raster;
        if (raster.isEmpty() || layout.width != width || layout.height != height || layout.dpi != dpi
            || layout.rowStride == 0 || layout.pixelFormat < 1 || layout.pixelFormat > 6) {
            return failEvent(error, QStringLiteral("TWAIN raw raster descriptor is invalid"));
        }
    }
    event->page = descriptor;
    return true;
}

// One port for the whole process. The mutex guards replacing and copying it, so a reader gets the
// old pair of callbacks or the new one, not half of each.
struct DraggingPortHolder {
    QMutex mutex;
    FullWindowDraggingPort port;
};

DraggingPortHolder& draggingPort()
{
    static DraggingPortHolder holder;
    return holder;
}

// Returns a copy so that the callbacks run after the lock is released; a callback that called
// setFullWindowDraggingPort() would otherwise block on a mutex its own caller holds.
FullWindowDraggingPort currentDraggingPort()
{
    DraggingPortHolder& holder = draggingPort();
    QMutexLocker lock(&holder.mutex);
    return holder.port;
}

} // namespace

// Counts from the next read of the port, even in mid-scan: a run saves with the port set at its
// start and restores with the one set at its end.
void setFullWindowDraggingPort(FullWindowDraggingPort port)
{
    DraggingPortHolder& holder = draggingPort();
    QMutexLocker lock(&holder.mutex);
    holder.port = std::move(port);
}

// Compares canonical paths, in which links and ".." are already resolved, so a link inside the
// spool that leads elsewhere counts as outside. The result is written only on success.
bool resolveSpoolPagePath(const QString& path, QString& resolved)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty when the file does not exist, so a page announced before its
    // file is there is refused.
    if (canonical.isEmpty()) {
        return false;
    }
    // The spool is this user's private folder; a folder of that name that
    // fails the check (another user's, or a link) holds no page of ours.
    if (!ensureScannerSpoolDirectory()) {
        return false;
    }
    const QString spool = scannerSpoolDirectory();
    const QFileInfo spoolInfo(spool);
    // The root has to be canonical like the file: with a link somewhere above the spool, the two
    // would not share a prefix and pages would seem to lie outside.
    const QString root = spoolInfo.exists() ? spoolInfo.canonicalFilePath() : QDir::cleanPath(spoolInfo.absoluteFilePath());
    if (!QFileInfo(canonical).isFile()) {
        return false;
    }
    const QString relative = QDir(root).relativeFilePath(canonical);
    // For the root /t/spool, the file /t/other/p1 gives "../other/p1" and is refused, while
    // /t/spool/..p1 gives "..p1" and passes. On Windows a file on another drive gives an absolute
    // path.
    if (relative == QLatin1String("..") || relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative)) {
        return false;
    }
    resolved = canonical;
    return true;
}

// Fills a local event and moves it out at the end, so a refused line leaves the caller's event as
// it was. A page line has side effects, the reservation and the adopted file, so a line is to be
// parsed once.
bool parseTwainScanEvent(const QByteArray& line, TwainScanEvent* event, QString* error)
{
    if (event == nullptr) {
        return failEvent(error, QStringLiteral("missing TWAIN event destination"));
    }
    if (line.isEmpty() || line.size() > kEventLimit) {
        return failEvent(error, QStringLiteral("TWAIN event is empty or too large"));
    }
    QJsonParseError jsonError;
    const QJsonDocument document = QJsonDocument::fromJson(line, &jsonError);
    if (jsonError.error != QJsonParseError::NoError || !document.isObject()) {
        return failEvent(error, QStringLiteral("invalid TWAIN event JSON"));
    }
    const QJsonObject object = document.object();
    if (object.value(QLatin1String("version")).toInt(-1) != 2) {
        return failEvent(error, QStringLiteral("unsupported TWAIN stream version"));
    }
    // The position in this list is cast to TwainScanEventType, so its order must follow the enum:
    // "page" sits at 2, the value of Page. An unknown or missing type gives -1.
    static const QStringList types{QStringLiteral("ready"), QStringLiteral("status"), QStringLiteral("page"),
                                   QStringLiteral("error"), QStringLiteral("completed")};
    const qsizetype type = types.indexOf(object.value(QLatin1String("type")).toString());
    if (type < 0) {
        return failEvent(error, QStringLiteral("unknown TWAIN event type"));
    }
    TwainScanEvent parsed;
    parsed.type = static_cast<TwainScanEventType>(type);
    switch (parsed.type) {
    case TwainScanEventType::Status:
        parsed.phase = object.value(QLatin1String("phase")).toString().trimmed();
        // "driver-ui" is a valid phase here; it is readEvents() that stops the scan for it.
        if (parsed.phase != QLatin1String("headless") && parsed.phase != QLatin1String("driver-ui")
            && parsed.phase != QLatin1String("transferring")) {
            return failEvent(error, QStringLiteral("TWAIN status phase is invalid"));
        }
        break;
    case TwainScanEventType::Error:
        parsed.error = object.value(QLatin1String("error")).toString().trimmed();
        if (parsed.error.isEmpty()) {
            return failEvent(error, QStringLiteral("TWAIN error event has no message"));
        }
        break;
    case TwainScanEventType::Completed: {
        const QJsonValue count = object.value(QLatin1String("pageCount"));
        const QJsonValue canceled = object.value(QLatin1String("canceled"));
        // Checked by type, because toBool() would quietly turn a missing flag into false. A count
        // of 2.5 passes this test, then becomes -1 in toInt() and is refused.
        if (!count.isDouble() || !canceled.isBool()) {
            return failEvent(error, QStringLiteral("TWAIN completion event is incomplete"));
        }
        parsed.pageCount = count.toInt(-1);
        if (parsed.pageCount < 0) {
            return failEvent(error, QStringLiteral("TWAIN completion page count is invalid"));
        }
        parsed.canceled = canceled.toBool();
        break;
    }
    case TwainScanEventType::Page:
        if (!parsePageEvent(object, &parsed, error)) {
            return false;
        }
        break;
    case TwainScanEventType::Ready:
        break;
    }
    *event = std::move(parsed);
    if (error != nullptr) {
        error->clear();
    }
    return true;
}

// Time-outs are raised to a floor: 0 ms for start or inactivity becomes 100 ms, and a negative
// grace becomes 0.
TwainScanProcess::TwainScanProcess(QObject* parent, const QString& programPath, int startTimeoutMs, int cancelGraceMs,
                                   int inactivityTimeoutMs)
    : QObject(parent)
    , programPath_(programPath.isEmpty() ? defaultScannerProbeProgram() : programPath)
    , startTimeoutMs_(std::max(100, startTimeoutMs))
    , cancelGraceMs_(std::max(0, cancelGraceMs))
    , inactivityTimeoutMs_(std::max(100, inactivityTimeoutMs))
{
    // Registered under the full name used in the signature of pageScanned, so that the descriptor
    // can pass through queued connections.
    qRegisterMetaType<ScannerPageDescriptor>("doc::integration::ScannerPageDescriptor");
}

// A run cut off here emits no scanFinished. The timers belong to the process object, not to this
// one, so they are stopped before the process is given away.
TwainScanProcess::~TwainScanProcess()
{
    if (process_ != nullptr) {
        startTimer_->stop();
        inactivityTimer_->stop();
        abandonScannerChildProcess(process_, this);
        process_ = nullptr;
    }
    restoreFullWindowDragging();
}

bool TwainScanProcess::isRunning() const
{
    return process_ != nullptr && process_->state() != QProcess::NotRunning;
}

// A refusal returns false with the reason in lastError_ and emits no signal. After true the
// outcome, even a helper that cannot be launched, comes through scanFinished.
bool TwainScanProcess::start(const QString& deviceId, const ScannerScanSettings& settings)
{
    lastError_.clear();
    if (deviceId.trimmed().isEmpty()) {
        lastError_ = tr("未指定 TWAIN 扫描设备");
        return false;
    }
    if (isRunning()) {
        lastError_ = tr("上一轮 TWAIN 扫描仍在收尾，请稍候重试。");
        return false;
    }
    // The timer is invalid until a first forced kill, and start() does not reset it, so the
    // cooldown outlasts the run. The seconds are rounded up: 1 ms after the kill (5999 - 1) / 1000
    // gives 5, after 4500 ms it gives 1.
    if (forcedKillTimer_.isValid() && forcedKillTimer_.elapsed() <= kForcedKillCooldownMs - 1) {
        const qint64 seconds = (5999 - forcedKillTimer_.elapsed()) / 1000;
        lastError_ = tr("扫描仪正在从强制取消中恢复，请等待约 %1 秒后重试。").arg(seconds);
        return false;
    }
    std::shared_ptr<CaptureProcessLease> lease = CaptureProcessLease::acquire(&lastError_);
    if (!lease) {
        return false;
    }

    draggingSaved_ = false;
    // Read before the helper runs, since a driver may change the setting. Without a port or a
    // value draggingSaved_ stays false, and the end of the run leaves the setting alone.
    if (const FullWindowDraggingPort port = currentDraggingPort(); port.read) {
        if (const std::optional<bool> value = port.read()) {
            savedDragging_ = *value;
            draggingSaved_ = true;
        }
    }

    runTimer_.start();
    buffer_.clear();
    // error_ belongs to this run and leaves through scanFinished; lastError_ is for refusals by
    // start().
    error_.clear();
    phase_.clear();
    pageCount_ = 0;
    readySeen_ = completedSeen_ = completedCanceled_ = cancelRequested_ = forcedKill_ = finished_ = false;

    auto* process = new QProcess(this);
    process_ = process;
    holdLeaseWithProcess(process, std::move(lease));
    // Both timers are children of the process object and are deleted with it, so the pointers must
    // be cleared together with process_.
    startTimer_ = new QTimer(process);
    startTimer_->setSingleShot(true);
    inactivityTimer_ = new QTimer(process);
    inactivityTimer_->setSingleShot(true);
    // The handlers get the process they were connected for, so a late signal of an earlier helper
    // that still waits for deletion can be told from the current one.
    connect(startTimer_, &QTimer::timeout, this, [this, process] { onStartTimeout(process); });
    connect(inactivityTimer_, &QTimer::timeout, this, [this, process] { onInactivityTimeout(process); });
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] { onStandardOutput(process); });
    connect(process, &QProcess::readyReadStandardError, this, [this, process] { onStandardError(process); });
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        onChildFinished(process, exitCode, status);
    });
    connect(process, &QProcess::errorOccurred, this,
            [this, process](QProcess::ProcessError error) { onErrorOccurred(process, error); });

    // An argument list, never a command line: nothing in the settings or the
    // device id can change what runs.
    const ScannerScanSettings normalized = normalizeScanSettings(settings);
    const QStringList arguments{
        QStringLiteral("--operation"), scannerProbeOperationName(TwainScan),
        QStringLiteral("--device-id"), deviceId,
        QStringLiteral("--dpi"),       QString::number(normalized.dpi),
        QStringLiteral("--color"),     normalized.colorMode,
        QStringLiteral("--source"),    normalized.source,
        QStringLiteral("--brightness"), QString::number(normalized.brightness),
        QStringLiteral("--max-pages"), QString::number(normalized.maxPages),
    };
    // Armed before the launch: QProcess can report FailedToStart from inside start(), and
    // onProcessFinished() then clears startTimer_, so arming it afterwards would go through a null
    // pointer.
    startTimer_->start(startTimeoutMs_);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(programPath_, arguments, QIODevice::ReadWrite);
    return true;
}

// Asks the helper to stop and returns at once; scanFinished reports the end. Repeated calls do
// nothing, so they do not start a second grace period.
void TwainScanProcess::cancel()
{
    if (process_ == nullptr || process_->state() == QProcess::NotRunning || cancelRequested_) {
        return;
    }
    cancelRequested_ = true;
    startTimer_->stop();
    inactivityTimer_->stop();
    if (process_->write("cancel\n", 7) != 7) {
        qWarning() << "[TwainScanHost] failed to queue cancellation command:" << process_->errorString();
    } else {
        qInfo() << "[TwainScanHost] cancellation requested; waiting for TWAIN cleanup";
    }
    // The channel closes only after the queued command is written, so the helper reads "cancel"
    // and then the end of its input. After a failed write the end of input and the grace timer
    // remain.
    process_->closeWriteChannel();
    QTimer::singleShot(cancelGraceMs_, this, [this, child = QPointer<QProcess>(process_)] {
        // This timer may fire during a later run. With 15 s of grace, a helper gone after 2 s and
        // a new scan begun at 5 s, the check at 15 s finds another process and leaves it alone.
        if (child.isNull() || child != process_ || child->state() == QProcess::NotRunning) {
            return;
        }
        qWarning() << "[TwainScanHost] graceful cancellation timed out; killing helper";
        forcedKill_ = true;
        forcedKillTimer_.start();
        child->kill();
    });
}

void TwainScanProcess::onStandardOutput(QProcess* process)
{
    if (process != process_) {
        return;
    }
    buffer_.append(process->readAllStandardOutput());
    readEvents();
}

void TwainScanProcess::onStandardError(QProcess* process)
{
    logChildStandardError(process, "[TwainScanHost]");
}

void TwainScanProcess::onStartTimeout(QProcess* process)
{
    if (process != process_ || readySeen_ || finished_) {
        return;
    }
    noteError(tr("TWAIN 扫描进程启动超时"));
    killChild();
}

void TwainScanProcess::onInactivityTimeout(QProcess* process)
{
    if (process != process_ || finished_) {
        return;
    }
    qWarning() << "[TwainScanHost] no progress before inactivity deadline" << "phase=" << phase_
               << "timeoutMs=" << inactivityTimeoutMs_;
    noteError(tr("扫描仪超过 %1 秒没有返回进度，已结束无响应的驱动进程。")
                  .arg(QString::number(inactivityTimeoutMs_ / 1000.0, 'g', 3)));
    killChild();
}

// QProcess emits finished after a crash but not after a failed launch, so only the failed launch
// ends the run here. Ending it for a crash as well would skip the last output.
void TwainScanProcess::onErrorOccurred(QProcess* process, int error)
{
    if (process != process_ || error != QProcess::FailedToStart) {
        return;
    }
    error_ = tr("无法启动 TWAIN 扫描进程：%1").arg(process->errorString());
    onProcessFinished(-1, QProcess::CrashExit);
}

void TwainScanProcess::onChildFinished(QProcess* process, int exitCode, int exitStatus)
{
    if (process != process_) {
        return;
    }
    // The Completed line can still lie unread when the helper exits, so the rest is read before
    // the run is judged. A last line without a newline stays in buffer_ and does not count.
    buffer_.append(process->readAllStandardOutput());
    readEvents();
    onProcessFinished(exitCode, exitStatus);
}

// Handles the complete lines and keeps the unfinished rest for the next read. A line leaves
// buffer_ before it is handled, so none is handled twice.
void TwainScanProcess::readEvents()
{
    if (finished_) {
        return;
    }
    while (true) {
        const qsizetype end = buffer_.indexOf('\n');
        if (end < 0) {
            break;
        }
        const QByteArray line = buffer_.left(end).trimmed();
        buffer_.remove(0, end + 1);
        if (line.isEmpty()) {
            continue;
        }
        TwainScanEvent event;
        QString parseError;
        if (!parseTwainScanEvent(line, &event, &parseError)) {
            qWarning().noquote() << "[TwainScanHost] invalid protocol event" << "bytes=" << line.size()
                                 << "pages=" << pageCount_ << "phase=" << phase_
                                 << "completed=" << (completedSeen_ ? "true" : "false") << "reason=" << parseError
                                 << "headHex=" << line.left(64).toHex();
            // noteError() comes before killChild(), so the run reports this cause and not the
            // abnormal exit that the kill produces.
            noteError(tr("TWAIN 扫描进程返回无效数据：%1").arg(parseError));
            killChild();
            return;
        }
        switch (event.type) {
        case TwainScanEventType::Ready:
            // The first Ready passes the watch from the start timer to the inactivity timer; a
            // repeated one does not even move the deadline.
            if (!readySeen_) {
                readySeen_ = true;
                startTimer_->stop();
                inactivityTimer_->start(inactivityTimeoutMs_);
            }
            break;
        case TwainScanEventType::Status:
            if (event.phase == QLatin1String("driver-ui")) {
                noteError(tr("扫描驱动请求打开厂商窗口，已停止本次扫描。请更新扫描仪驱动。"));
                killChild();
                return;
            }
            phase_ = event.phase;
            qInfo() << "[TwainScanHost] phase=" << phase_;
            restartInactivityTimer();
            emit scanPhaseChanged(phase_);
            break;
        case TwainScanEventType::Page:
            restartInactivityTimer();
            ++pageCount_;
            emit pageScanned(event.page);
            break;
        case TwainScanEventType::Error:
            // The helper is not killed for an error it reports itself, so it can still send
            // Completed and exit.
            noteError(event.error);
            break;
        case TwainScanEventType::Completed:
            inactivityTimer_->stop();
            completedSeen_ = true;
            completedCanceled_ = event.canceled;
            // Three page events and a count of 4 mean that a page was lost on the way: the run
            // ends with an error, although the three pages have already been emitted.
            if (event.pageCount != pageCount_) {
                noteError(tr("TWAIN 扫描进程页数校验失败"));
            }
            break;
        }
        if (finished_) {
            return;
        }
    }
    // Applies to the unfinished rest only: many short lines in one read may total more, but 131073
    // bytes without a newline end the run.
    if (buffer_.size() > kEventLimit) {
        noteError(tr("TWAIN 扫描进程事件超过大小限制"));
        killChild();
    }
}

void TwainScanProcess::onProcessFinished(int exitCode, int exitStatus)
{
    if (finished_) {
        return;
    }
    startTimer_->stop();
    inactivityTimer_->stop();
    // Cancellation wins over an error noted earlier, whose text is replaced, so a helper killed
    // after the grace period still counts as a canceled scan.
    const bool canceled = completedCanceled_ || cancelRequested_;
    if (canceled) {
        error_ = tr("扫描已取消");
        if (!forcedKill_) {
            qInfo() << "[TwainScanHost] TWAIN cancellation completed gracefully";
        }
    } else if ((exitCode != 0 || exitStatus != QProcess::NormalExit) && error_.isEmpty()) {
        error_ = tr("TWAIN 扫描进程异常退出（代码 %1）").arg(exitCode);
    } else if (error_.isEmpty() && !completedSeen_) {
        // Exit code 0 alone is no success: without a Completed event the page count was not
        // confirmed.
        error_ = tr("TWAIN 扫描进程未返回完成状态");
    }
    finished_ = true;
    // The members are cleared and the setting is restored before scanFinished, so a slot may call
    // start() at once. deleteLater() is needed because this can run inside a signal of the
    // process.
    QProcess* process = process_;
    process_ = nullptr;
    startTimer_ = nullptr;
    inactivityTimer_ = nullptr;
    process->deleteLater();
    qInfo() << "[TwainScanHost] finished" << "elapsedMs=" << (runTimer_.isValid() ? runTimer_.elapsed() : -1)
            << "pages=" << pageCount_ << "canceled=" << canceled << "error=" << error_;
    restoreFullWindowDragging();
    emit scanFinished(pageCount_, error_, canceled);
}

// Keeps the first error, because later ones may be mere consequences of it.
void TwainScanProcess::noteError(const QString& error)
{
    if (error_.isEmpty()) {
        error_ = error;
    }
}

void TwainScanProcess::restartInactivityTimer()
{
    if (!finished_ && inactivityTimer_ != nullptr) {
        inactivityTimer_->start(inactivityTimeoutMs_);
    }
}

void TwainScanProcess::killChild()
{
    if (process_ != nullptr && process_->state() != QProcess::NotRunning) {
        process_->kill();
    }
}

void TwainScanProcess::restoreFullWindowDragging()
{
    if (!draggingSaved_) {
        return;
    }
    // Cleared first, so that the end of a run and the destructor can both call this and the
    // setting is handled once.
    draggingSaved_ = false;
    const FullWindowDraggingPort port = currentDraggingPort();
    if (!port.read || !port.write) {
        return;
    }
    const std::optional<bool> current = port.read();
    // Saved true and now false calls write(true); an unchanged setting is not written, and one
    // that cannot be read is left alone.
    if (current && *current != savedDragging_) {
        if (port.write(savedDragging_)) {
            qInfo() << "[TwainScanHost] restored full-window dragging after TWAIN scan";
        } else {
            qWarning() << "[TwainScanHost] failed to restore full-window dragging";
        }
    }
}

} // namespace doc::integration
