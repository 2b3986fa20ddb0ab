#include "doc-ui/pages/capture/scannercapturepage.h"

#include "doc-app/capture/capture_session_repository.h"
#include "doc-audit/device_audit_manager.h"
#include "doc-integration/scanner/scanner_service.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFutureWatcher>
#include <QtCore/QJsonObject>
#include <QtWidgets/QListWidget>

using namespace doc::integration;

namespace {

constexpr int kPendingRole = Qt::UserRole + 1;
constexpr int kExcludedRole = Qt::UserRole + 2;

} // namespace

ScannerRunSummary scannerRunSummary(int received, int removed, int saved, bool failed, const QString& lastError,
                                    const QString& lastReason)
{
    const QString suffix = removed < 1 ? QString() : QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "，已删除 %1 页空白页").arg(removed);
    if (received < 1) {
        return {failed ? lastError
                       : !lastReason.isEmpty() ? lastReason
                                               : QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "未检测到页面，请确认已放好纸张后重试。"),
                failed, false};
    }
    if (saved < 1) {
        return {failed ? lastError : QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "未检测到有效页面，请确认纸张和进纸状态后重试。"), failed, false};
    }
    if (failed) {
        return {QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "扫描中断：%1。已保存已采集的 %2 页%3").arg(lastError).arg(saved).arg(suffix), true, true};
    }
    if (!lastReason.isEmpty()) {
        return {QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "扫描结束，已保存 %1 页%2。%3").arg(saved).arg(suffix, lastReason), false, true};
    }
    return {QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "扫描完成，共 %1 页，已自动保存%2").arg(saved).arg(suffix), false, true};
}

ScannerRunAudit buildScannerRunAudit(const ScannerRunFacts& facts, const ScannerRunPages& pages,
                                     const std::function<QString(const QUuid&)>& assetPath)
{
    ScannerRunAudit audit;
    doc::audit::AuditEvent& event = audit.event;
    event.clientEventId = facts.runId;
    event.eventType = doc::audit::AuditEventType::SCAN;
    const bool captured = !pages.isEmpty();
    event.result = facts.failed && !captured ? doc::audit::AuditResult::FAILED : doc::audit::AuditResult::SUCCESS;
    event.outcomeDetail = !facts.failed ? QStringLiteral("SUCCESS")
                          : captured   ? QStringLiteral("PARTIAL_CAPTURE")
                                       : QStringLiteral("SCAN_FAILED");
    event.clientOccurredAt = facts.startedAt.isValid() ? facts.startedAt : QDateTime::currentDateTimeUtc();
    event.physicalPageCount = facts.received;
    if (facts.failed) {
        event.errorCode = QStringLiteral("SCANNER_ERROR");
        event.errorMessage = facts.lastError;
    }
    event.externalDevice = {{QStringLiteral("type"), QStringLiteral("SCANNER")},
                            {QStringLiteral("name"), facts.device.name},
                            {QStringLiteral("manufacturer"), facts.device.vendor},
                            {QStringLiteral("backend"), facts.device.backend},
                            {QStringLiteral("deviceId"), facts.device.id}};
    event.parameters = {{QStringLiteral("dpi"), facts.settings.dpi},
                        {QStringLiteral("colorMode"), facts.settings.colorMode},
                        {QStringLiteral("source"), facts.settings.source},
                        {QStringLiteral("duplex"), facts.settings.duplex},
                        {QStringLiteral("brightness"), facts.settings.brightness},
                        {QStringLiteral("excludedBlankPages"), facts.removed}};
    for (const doc::app::CaptureItem& item : pages) {
        doc::audit::AuditPageImage page;
        page.image = item.image;
        page.dpi = item.dpi >= 1 ? item.dpi : facts.settings.dpi;
        if (assetPath && !item.pageId.isNull()) {
            page.assetPath = assetPath(item.pageId);
            if (!page.assetPath.isEmpty()) {
                page.image = QImage();
                page.pixelSize = item.size;
            }
        }
        audit.pages.append(page);
    }
    return audit;
}

ScannerPageIntake::ScannerPageIntake(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<ScannerPageIntake::Result>("ScannerPageIntake::Result");
}

quint64 ScannerPageIntake::submit(const ScannerPageDescriptor& page, int sequence)
{
    const qint64 bytes = std::max<qint64>(page.byteCount, 1);
    if (inFlightBytes_ + bytes > budgetBytes_) {
        return 0;
    }
    inFlightBytes_ += bytes;
    ++pending_;
    auto* watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcher<Result>::finished, this, [this, watcher, bytes] {
        inFlightBytes_ -= bytes;
        --pending_;
        const Result result = watcher->result();
        watcher->deleteLater();
        emit jobFinished(result);
    });
    watcher->setFuture(QtConcurrent::run([page, sequence] {
        Result result;
        result.sequence = sequence;
        result.image = loadScannerPageImage(page, &result.error);
        return result;
    }));
    return nextId_++;
}

int ScannerCapturePage::rowOfSequence(int sequence) const
{
    for (int row = 0; row < resultQueue->count(); ++row) {
        if (resultQueue->item(row)->data(Qt::UserRole).toInt() == sequence) {
            return row;
        }
    }
    return -1;
}

void ScannerCapturePage::removeRow(int row)
{
    if (row < 0 || row >= resultQueue->count()) {
        return;
    }
    delete resultQueue->takeItem(row);
    updateSessionActions();
}

void ScannerCapturePage::onScanPageReady(const ScannerPageDescriptor& page)
{
    if (!page.file || page.file->path.isEmpty()) {
        return;
    }
    const int sequence = pageSequence++;
    ++runPagesReceived;
    const int sheet = runPagesReceived;
    auto* item = new QListWidgetItem(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "第 %1 页\n处理中…").arg(sheet));
    item->setData(Qt::UserRole, sequence);
    item->setData(kPendingRole, true);
    const int count = resultQueue->count();
    const int row = nextInsertPosition < 0 ? count : std::clamp(nextInsertPosition, 0, count);
    resultQueue->insertItem(row, item);
    if (nextInsertPosition >= 0) {
        nextInsertPosition = row + 1;
    }
    if (pageIntake->submit(page, sequence) == 0) {
        // The sheet has left the feeder: the user must know it was not
        // kept, or it would be missing from the batch without a word.
        delete resultQueue->takeItem(rowOfSequence(sequence));
        scanCancelRequested = true;
        scanRunFailed = true;
        lastScanError = QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "第 %1 页未能处理，本次扫描已停止。已扫描页面会继续处理；处理完成后，请从第 %1 页起重新放入该页及剩余纸张继续扫描。")
                            .arg(sheet);
        qWarning() << "[ScannerCapturePage] cancel reason=submission-rejected";
        scannerService->cancelScan();
        showStatusBanner(lastScanError, true);
        updateSessionActions();
        return;
    }
    ++pendingJobCount;
    ++runPagesSubmitted;
    updateSessionActions();
}

void ScannerCapturePage::onJobFinished(const ScannerPageIntake::Result& result)
{
    const int sequence = result.sequence;
    const int row = rowOfSequence(sequence);
    bool stored = false;
    if (!result.image.isNull() && sessionRepository && !sessionId.isNull()) {
        doc::app::CaptureItem item;
        item.image = result.image;
        item.size = result.image.size();
        item.dpi = runDpi >= 1 ? runDpi : 300;
        item.source = 0;
        item.sequence = sequence;
        item.status = QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "已保存");
        const doc::app::CaptureSessionCommitResult commit =
            sessionRepository->commitCapturedPages(sessionId, sequence, {item}, 1);
        stored = commit.succeeded();
        if (stored) {
            const doc::app::CaptureSessionRepository::Session snapshot = sessionRepository->sessionSnapshot(sessionId);
            for (const doc::app::CaptureSessionPage& page : snapshot.pages) {
                if (page.summary.sequence == sequence) {
                    item.pageId = page.summary.pageId;
                }
            }
            runCapturedPages.insert({sequence, 0}, item);
        } else {
            lastScanError = commit.error;
        }
    } else if (!result.image.isNull() && !sessionRepository) {
        stored = true;
    }
    if (row >= 0) {
        QListWidgetItem* queued = resultQueue->item(row);
        if (stored) {
            queued->setIcon(QIcon(QPixmap::fromImage(
                result.image.scaled(320, 320, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
            queued->setText(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "第 %1 页").arg(row + 1));
            queued->setData(kPendingRole, false);
        } else {
            delete resultQueue->takeItem(row);
        }
    }
    if (!stored) {
        scanRunFailed = true;
        if (lastScanError.isEmpty()) {
            lastScanError = result.error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "本页处理失败") : result.error;
        }
        if (!scanCancelRequested && !scanRunFinished) {
            scanCancelRequested = true;
            qWarning() << "[ScannerCapturePage] cancel reason=processing-failed" << lastScanError;
            scannerService->cancelScan();
        }
    }
    if (pendingJobCount > 0) {
        --pendingJobCount;
    }
    emitSessionUpdated();
    updateSessionActions();
    finishScanRun();
}

void ScannerCapturePage::finishScanRun()
{
    if (!scanRunFinished || pendingJobCount > 0) {
        return;
    }
    nextInsertPosition = -1;
    scanCancelRequested = false;
    updateCancelButton(false);
    recordScanAuditEvent();
    const ScannerRunSummary summary =
        scannerRunSummary(runPagesReceived, runBlankPagesRemoved, static_cast<int>(runCapturedPages.size()),
                          scanRunFailed, lastScanError, lastScanReason);
    showStatusBanner(summary.text, summary.error);
    updateSessionActions();
}

void ScannerCapturePage::recordScanAuditEvent()
{
    if (auditRecorded || runId.isEmpty()) {
        return;
    }
    auditRecorded = true;
    ScannerRunFacts facts;
    facts.runId = runId;
    facts.startedAt = runStartedAt;
    facts.received = runPagesReceived;
    facts.removed = runBlankPagesRemoved;
    facts.failed = scanRunFailed;
    facts.lastError = lastScanError;
    facts.settings = runSettings;
    for (const ScannerDevice& device : devices) {
        if (device.backend == selectedDevice.backend && device.id == selectedDevice.id) {
            facts.device = device;
            break;
        }
    }
    facts.device.backend = selectedDevice.backend;
    facts.device.id = selectedDevice.id;
    const ScannerRunAudit audit = buildScannerRunAudit(facts, runCapturedPages);
    QString error;
    if (!doc::audit::DeviceAuditManager::instance().submitEvent(audit.event, audit.pages, &error)) {
        qWarning().noquote() << "[EnterpriseAudit] 扫描事件入队失败:" << error;
    }
}
