/*
 * Ties scanner child processes to the capture lease and winds them down when their owner goes
 * away. The lease share lives in a connection on the process object, so it is released by that
 * object's destruction, not by the child's exit.
 */
#include "doc-integration/scanner/scanner_child_process.h"

#include "doc-integration/camera/capture_process_lease.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QProcess>
#include <QTimer>

namespace doc::integration {

void holdLeaseWithProcess(QProcess* process, std::shared_ptr<CaptureProcessLease> lease)
{
    QObject::connect(process, &QObject::destroyed, [lease = std::move(lease)]() mutable { lease.reset(); });
}

void logChildStandardError(QProcess* process, const char* tag)
{
    const QByteArray bytes = process->readAllStandardError();
    if (!bytes.isEmpty()) {
        qWarning().noquote() << tag << QString::fromLocal8Bit(bytes).trimmed();
    }
}

void abandonScannerChildProcess(QProcess* process, QObject* owner)
{
    if (process == nullptr) {
        return;
    }
    // Only the owner's connections go: the lease share rides on another one.
    QObject::disconnect(process, nullptr, owner, nullptr);
    // No finished signal will come from a process that is not running, so it is deleted here.
    if (process->state() == QProcess::NotRunning) {
        delete process;
        return;
    }
    process->setParent(QCoreApplication::instance());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // The process is the timer's context, so the timer lapses if the finished signal has already
    // had it deleted.
    QTimer::singleShot(1000, process, [process] {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
        }
        process->deleteLater();
    });
    process->kill();
}

} // namespace doc::integration
