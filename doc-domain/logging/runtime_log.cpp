/*
 * Formats Qt messages as single lines, appends them to a log file, repeats them on standard error
 * and forwards them to the earlier handler. One global state holds the log path and that handler,
 * and its mutex also serialises the file writes. The path is settled on first use and cached, so
 * writing, reading and exporting all resolve the same file. installRuntimeLog has to run before
 * messages reach the file.
 */
#include "doc-domain/logging/runtime_log.h"

#include "doc-domain/logging/environment_probe.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QSysInfo>
#include <QtCore/QTextStream>
#include <QtCore/QThread>

#include <cstdio>

namespace {

// The mutex guards the three fields below it.
struct RuntimeLogState {
    QMutex mutex;
    QString cachedPath;
    QtMessageHandler previousHandler = nullptr;
    bool installed = false;
};

// Created on first use; unlike a plain static, it can be asked whether it has already been
// destroyed.
Q_GLOBAL_STATIC(RuntimeLogState, runtimeLogState)

const char* levelWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "DEBUG";
    case QtWarningMsg:
        return "WARN";
    case QtCriticalMsg:
        return "ERROR";
    case QtFatalMsg:
        return "FATAL";
    case QtInfoMsg:
        return "INFO";
    }
    return "LOG";
}

// Caller holds the log mutex. Emits no log message: the mutex is not recursive.
QString runtimeLogPath(RuntimeLogState& state)
{
    if (!state.cachedPath.isEmpty()) {
        return state.cachedPath;
    }
    // This location contains the organisation and application names, so both must be set before
    // the first call fixes the path.
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty()) {
        base = QDir::home().filePath(QStringLiteral(".quillotool"));
    }
    QDir().mkpath(base);
    const QString logs = QDir(base).filePath(QStringLiteral("logs"));
    QDir().mkpath(logs);
    const QString name =
        QStringLiteral("runtime-%1.txt").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    state.cachedPath = QDir(logs).filePath(name);
    return state.cachedPath;
}

bool copyInto(QFile& source, QSaveFile& target)
{
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        // A short write counts as failure, so the caller drops the copy instead of committing a
        // truncated one.
        if (target.write(buffer, n) != n) {
            return false;
        }
    }
}

} // namespace

QString formatRuntimeLogLine(QtMsgType type, const QMessageLogContext& context, const QString& message,
                             const QDateTime& time)
{
    // One arg call with all three values replaces the markers in a single pass, so a "%1" inside
    // the message stays as it is. Chained calls would substitute into it.
    QString line = QStringLiteral("%1 [%2] %3")
                       .arg(time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                            QString::fromLatin1(levelWord(type)), message);
    if (context.category && *context.category) {
        line += QStringLiteral(" | category=") + QString::fromLocal8Bit(context.category);
    }
    // Qt leaves the file null in release builds unless QT_MESSAGELOGCONTEXT is defined. With
    // everything present, a line ends like "[WARN] text | category=default | main.cpp:12".
    if (context.file && *context.file) {
        line += QStringLiteral(" | ") + QString::fromLocal8Bit(context.file) + QLatin1Char(':')
                + QString::number(context.line);
    }
    return line;
}

void runtimeMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString line = formatRuntimeLogLine(type, context, message, QDateTime::currentDateTime());

    QtMessageHandler previous = nullptr;
    // Messages emitted while static objects are torn down still reach stderr.
    if (!runtimeLogState.isDestroyed()) {
        RuntimeLogState& state = *runtimeLogState;
        QMutexLocker lock(&state.mutex);
        // Declared after the lock, so the file is flushed and closed before the mutex is released
        // and lines from different threads do not mix. If it cannot be opened, the line still goes
        // to standard error.
        QFile file(runtimeLogPath(state));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            QTextStream stream(&file);
            stream << line << '\n';
        }
        previous = state.previousHandler;
    }

    const QByteArray local = line.toLocal8Bit();
    std::fwrite(local.constData(), 1, static_cast<size_t>(local.size()), stderr);
    std::fputc('\n', stderr);
    // Qt ends the process after a fatal message, so the line is pushed out before the handler
    // returns.
    std::fflush(stderr);

    // Called after the mutex is released, so a slow handler does not hold up logging on other
    // threads.
    if (previous) {
        previous(type, context, message);
    }
}

void installRuntimeLog()
{
    RuntimeLogState& state = *runtimeLogState;
    QMutexLocker lock(&state.mutex);
    // A second installation would get runtimeMessageHandler back as the previous handler, and each
    // message would then call itself without end.
    if (state.installed) {
        return;
    }
    // Creates the directories before the handler goes live and the first message needs them.
    runtimeLogPath(state);
    // A message arriving from another thread at this moment waits for the mutex, so it finds
    // previousHandler already set.
    state.previousHandler = qInstallMessageHandler(runtimeMessageHandler);
    state.installed = true;
}

QString currentRuntimeLogPath()
{
    RuntimeLogState& state = *runtimeLogState;
    QMutexLocker lock(&state.mutex);
    return runtimeLogPath(state);
}

QString readRuntimeLog()
{
    // The mutex is held only while the path is looked up, so other threads can go on logging
    // during the read. An unreadable log gives the same empty text as an empty one.
    QFile file(currentRuntimeLogPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

bool exportRuntimeLog(const QString& targetPath, QString* error)
{
    // Cleared first so that text from an earlier failure does not outlive a success.
    if (error) {
        error->clear();
    }
    const auto fail = [error](const QString& text) {
        if (error) {
            *error = text;
        }
        return false;
    };
    if (targetPath.trimmed().isEmpty()) {
        return fail(QCoreApplication::translate("Quillo::doc-domain/logging/runtime_log", "请选择保存位置。"));
    }

    const QString logPath = currentRuntimeLogPath();
    // Replacing the live log with a copy of itself would cut it short; refuse.
    const QString canonicalLog = QFileInfo(logPath).canonicalFilePath();
    // canonicalFilePath resolves symbolic links and is empty for a file that does not exist.
    // Without the emptiness check, a missing log and a new target would compare equal and be
    // refused as the same file.
    if (!canonicalLog.isEmpty() && QFileInfo(targetPath).canonicalFilePath() == canonicalLog) {
        return fail(QCoreApplication::translate("Quillo::doc-domain/logging/runtime_log",
                                                "不能把运行日志导出到它自己的位置。"));
    }

    QFile source(logPath);
    // Opened without the Text flag so the bytes are copied unchanged.
    if (!source.open(QIODevice::ReadOnly)) {
        return fail(QCoreApplication::translate("Quillo::doc-domain/logging/runtime_log",
                                                "导出失败，请检查保存位置是否可写。"));
    }
    // The old file at the target stays until the complete copy replaces it.
    QSaveFile target(targetPath);
    // Evaluation stops at the first failure, so commit runs only after the whole copy has
    // succeeded.
    if (!target.open(QIODevice::WriteOnly) || !copyInto(source, target) || !target.commit()) {
        target.cancelWriting();
        return fail(QCoreApplication::translate("Quillo::doc-domain/logging/runtime_log",
                                                "导出失败，请检查保存位置是否可写。"));
    }
    return true;
}

// These lines travel through the installed message handler like other messages, so they reach the
// log file only after installRuntimeLog. nospace keeps each key joined to its value.
void logEnvironment()
{
    qInfo().nospace() << "[Environment] appVersion=" << QCoreApplication::applicationVersion()
                      << " pid=" << QCoreApplication::applicationPid() << " qt=" << qVersion()
                      << " os=" << QSysInfo::prettyProductName() << " kernel=" << QSysInfo::kernelVersion()
                      << " systemArch=" << QSysInfo::currentCpuArchitecture()
                      << " buildArch=" << QSysInfo::buildCpuArchitecture()
                      << " logicalThreads=" << QThread::idealThreadCount();

    const EnvironmentHardware hardware = probeEnvironmentHardware();
    qInfo().nospace() << "[Environment] cpu=" << hardware.processorName
                      << " manufacturer=" << hardware.systemManufacturer << " model=" << hardware.systemProductName;

    const EnvironmentMemory memory = probeEnvironmentMemory();
    if (memory.ok) {
        // Whole mebibytes, rounded down: 1572864 bytes print as 1.
        qInfo().nospace() << "[Environment] totalMemoryMiB=" << memory.totalBytes / 1048576
                          << " availableMemoryMiB=" << memory.availableBytes / 1048576;
    } else {
        qInfo().nospace() << "[Environment] memory=unknown error=" << memory.errorCode;
    }
}
