/*
 * Carries a scan run from a delivered sheet to saved files and an audit record. A delivered sheet
 * gets a sequence number and a pending row at its place in the queue, then goes to the coordinator
 * as a job; the job's result finds that row again by sequence and replaces, marks or removes it.
 * pendingJobCount and scanRunFinished together decide when the run is over, and finishScanRun then
 * records the audit event, saves the queue and shows the summary. Saves report back through
 * onSaveSucceeded and onSaveFailed, which also complete a request for a new output file that had
 * to wait.
 */
#include "doc-ui/pages/capture/scannercapturepage.h"

#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-app/capture/capture_session_repository.h"
#include "doc-app/capture/scanner_capture_job.h"
#include "doc-audit/device_audit_manager.h"
#include "doc-integration/scanner/scanner_service.h"
#include "doc-ui/widgets/captureoutputbar.h"
#include "doc-ui/widgets/captureresultqueue.h"
#include "doc-ui/widgets/captureworkspacepanel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>

using namespace doc::integration;
using doc::app::CaptureItem;


// Picks the banner from the most basic outcome down: nothing received, received but nothing kept,
// then pages kept. Only the last case sets `save`. One sheet can yield several pages, so `saved`
// may exceed `received`.
ScannerRunSummary scannerRunSummary(int received, int removed, int saved, bool failed, const QString& lastError,
                                    const QString& lastReason)
{
    // Empty when no blank page was removed, so the sentences below can append it unconditionally.
    // With 5 received, 1 removed and 4 saved, the success text names 4 pages and ends with 1
    // deleted blank page.
    const QString suffix = removed < 1 ? QString() : QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "，已删除 %1 页空白页").arg(removed);
    // A sheet rejected at submission is taken off the count again, so a run whose only sheet was
    // rejected ends here and shows its error.
    if (received < 1) {
        return {failed ? lastError
                       : !lastReason.isEmpty() ? lastReason
                                               : QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "未检测到页面，请确认已放好纸张后重试。"),
                QString(), failed, false};
    }
    if (saved < 1) {
        // Reached, for instance, when all the received sheets were blank. That is no failure by
        // itself, so `error` follows `failed` alone.
        return {failed ? lastError : QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "未检测到有效页面，请确认纸张和进纸状态后重试。"), QString(), failed, false};
    }
    ScannerRunSummary summary;
    summary.error = failed;
    summary.save = true;
    summary.saving = QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "已采集 %1 页，正在保存…%2").arg(saved).arg(suffix);
    if (failed) {
        summary.text = QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "扫描中断：%1。已保存已采集的 %2 页%3").arg(lastError).arg(saved).arg(suffix);
    } else if (!lastReason.isEmpty()) {
        // The two strings are filled in by one call, so a percent sign inside the suffix or the
        // reason is not taken for another placeholder.
        summary.text = QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "扫描结束，已保存 %1 页%2。%3").arg(saved).arg(suffix, lastReason);
    } else {
        summary.text = QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "扫描完成，共 %1 页，已自动保存%2").arg(saved).arg(suffix);
    }
    return summary;
}

// Builds the record from its arguments alone and submits nothing. `pages` is a sorted map, so its
// pages come out by capture sequence and then by index within the capture, in whatever order the
// jobs finished.
ScannerRunAudit buildScannerRunAudit(const ScannerRunFacts& facts, const ScannerRunPages& pages,
                                     const std::function<QString(const QUuid&)>& assetPath)
{
    ScannerRunAudit audit;
    doc::audit::AuditEvent& event = audit.event;
    event.clientEventId = facts.runId;
    event.eventType = doc::audit::AuditEventType::SCAN;
    const bool captured = !pages.isEmpty();
    // A run that failed after capturing something still counts as SUCCESS here; outcomeDetail
    // tells it apart. Failed with 3 pages gives SUCCESS with PARTIAL_CAPTURE, failed with none
    // gives FAILED with SCAN_FAILED.
    event.result = facts.failed && !captured ? doc::audit::AuditResult::FAILED : doc::audit::AuditResult::SUCCESS;
    event.outcomeDetail = !facts.failed ? QStringLiteral("SUCCESS")
                          : captured   ? QStringLiteral("PARTIAL_CAPTURE")
                                       : QStringLiteral("SCAN_FAILED");
    // A run without a valid start time is dated to the moment the record is built.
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
        // The page's own resolution wins; the requested one stands in when the page has none.
        page.dpi = item.dpi >= 1 ? item.dpi : facts.settings.dpi;
        if (assetPath && !item.pageId.isNull()) {
            page.assetPath = assetPath(item.pageId);
            // With a stored file to point to, the in-memory image is dropped and the size is
            // recorded separately, since an empty QImage can no longer supply it. An empty path
            // keeps the image.
            if (!page.assetPath.isEmpty()) {
                page.image = QImage();
                page.pixelSize = item.size;
            }
        }
        audit.pages.append(page);
    }
    return audit;
}

// Returns the first matching row, or -1. A capture that became several pages owns several rows
// with the same sequence, so callers that want all of them must repeat the search.
int ScannerCapturePage::rowOfSequence(int sequence) const
{
    const QList<CaptureItem> items = resultQueue->items();
    for (int row = 0; row < items.size(); ++row) {
        if (items.at(row).sequence == sequence) {
            return row;
        }
    }
    return -1;
}

bool ScannerCapturePage::removeSequence(int sequence, QString* error)
{
    // The page drives this change and saves for it itself.
    const QSignalBlocker quiet(resultQueue);
    // Searches afresh after each removal because the rows shift. A sequence with no rows counts as
    // success; a failure midway leaves the rows already removed out of the queue.
    while (rowOfSequence(sequence) >= 0) {
        if (!resultQueue->removeBySequence(sequence, error)) {
            return false;
        }
    }
    updateSessionActions();
    return true;
}

namespace {

// Turns a stored page into a queue item that keeps the stored page id, by which later steps find
// its file. `image` may be null when the job returned fewer images than stored pages.
CaptureItem itemOfStoredPage(const doc::app::CaptureSessionPage& page, const QImage& image)
{
    CaptureItem item;
    item.pageId = page.summary.pageId;
    item.size = page.summary.size;
    item.image = image;
    item.source = page.summary.source;
    item.dpi = page.summary.dpi;
    item.sequence = page.summary.sequence;
    item.excluded = page.summary.excluded;
    item.taskId = page.summary.taskId;
    item.status = page.summary.status;
    item.warnings = page.summary.warnings;
    return item;
}

} // namespace

// Replaces a placeholder by the finished pages, keyed by capture sequence
// since jobs may finish out of order.
void ScannerCapturePage::replacePlaceholder(int sequence, const QList<CaptureItem>& items)
{
    // A result may arrive after its row has gone; it is then not put back into the queue.
    if (items.isEmpty() || rowOfSequence(sequence) < 0) {
        return;
    }
    const QSignalBlocker quiet(resultQueue);
    resultQueue->replaceSequenceWithItems(sequence, items);
}

// After a hand-over the editor shows the session's pages, so a page that
// could not be processed stays there, excluded, with its reason.
bool ScannerCapturePage::markPlaceholderTerminal(int sequence, const QString& text)
{
    QString error;
    const QSignalBlocker quiet(resultQueue);
    // A false return does not always come with a message: the banner and the log entry appear only
    // if the queue supplied an error text.
    if (resultQueue->markSequenceTerminal(sequence, text, QString(), {}, &error)) {
        return true;
    }
    if (!error.isEmpty()) {
        qWarning().noquote() << "[ScannerCapturePage] terminal page update failed:" << sequence << error;
        showStatusBanner(error, true);
    }
    return false;
}

// Reserves the sheet's place first and submits it second, so the result has a row to land in. Each
// way of failing takes the sheet off the counters again and cancels the scan.
void ScannerCapturePage::onScanPageReady(const ScannerPageDescriptor& page)
{
    if (!page.file || page.file->path.isEmpty()) {
        return;
    }
    if (retakenPage) {
        QString error;
        if (!dropRetakenPage(&error)) {
            // The replacement goes beside the old page rather than be lost.
            qWarning().noquote() << "[ScannerCapturePage] retaken page stays:" << error;
        }
        emitSessionUpdated();
    }
    // Counted up front, so the failure branches below must each undo both counters, or
    // finishScanRun would wait for a job that never reports. The sequence number is not given
    // back; a gap does no harm because sequences serve as keys.
    const int sequence = pageSequence++;
    ++pendingJobCount;
    ++runPagesSubmitted;
    // Kept as a copy because a rejected submission lowers runPagesSubmitted before the message is
    // built. If the third sheet is rejected, the user is still told to continue from page 3.
    const int sheet = runPagesSubmitted;
    // The device may have scanned at another resolution than the one asked.
    const int dpi = page.dpi >= 1 ? page.dpi : runDpi >= 1 ? runDpi : 300;
    const int count = resultQueue->count();
    // A negative position means append. Otherwise it is limited to the current queue, which may
    // have shrunk since: position 5 with 3 rows left becomes row 3.
    const int row = nextInsertPosition < 0 ? count : std::clamp(nextInsertPosition, 0, count);
    // The placeholder holds the page's place in the session, so pages keep
    // their scanning order however their processing finishes.
    QUuid placeholderId;
    if (sessionRepository && !sessionId.isNull()) {
        CaptureItem placeholder;
        placeholder.size = page.size;
        placeholder.dpi = dpi;
        placeholder.sequence = sequence;
        placeholder.pending = true;
        placeholder.taskId = insertModeActive ? QStringLiteral("scanner.insert") : QStringLiteral("scanner.capture");
        QString error;
        // A page can only be appended here and is then moved into place. With 4 pages and row 1,
        // it is stored at index 4 and moved to 1. This relies on queue rows and session pages
        // having the same order and number.
        const bool stored = sessionRepository->appendPage(sessionId, placeholder, &placeholderId, &error)
                            && (row == count || sessionRepository->movePage(sessionId, count, row, &error));
        if (!stored) {
            // A set id means the append worked and the move failed, so the misplaced page is taken
            // out again.
            if (!placeholderId.isNull()) {
                sessionRepository->removePage(sessionId, placeholderId);
            }
            --pendingJobCount;
            --runPagesSubmitted;
            // Marks the cancellation as already requested, so a job failing later does not cancel
            // the scanner a second time.
            scanCancelRequested = true;
            scanRunFailed = true;
            lastScanError = QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "扫描占位页清单写入失败，已停止继续取页，已完成页仍保留。");
            qWarning().noquote() << "[ScannerCapturePage] cancel reason=queue-insert-failed" << lastScanError << error;
            scannerService->cancelScan();
            showStatusBanner(lastScanError, true);
            return;
        }
    }
    // The queue row shares id and sequence with the stored placeholder. Without a session the id
    // stays null, and finishedPageCount leaves such rows out.
    CaptureItem shown;
    shown.pageId = placeholderId;
    shown.size = page.size;
    shown.dpi = dpi;
    shown.sequence = sequence;
    shown.pending = true;
    {
        const QSignalBlocker quiet(resultQueue);
        resultQueue->insertItem(row, shown);
    }
    // Advances past the new row so that the following sheets keep their order: starting at row 2,
    // they land on 2, 3 and 4.
    if (nextInsertPosition >= 0) {
        nextInsertPosition = row + 1;
    }
    workspacePanel->showScannerProcessing(QString());
    emitSessionUpdated();

    // Works on a copy so that the colour mode in effect for the device reaches the job while the
    // user's own choice in processingSettings stays as it is.
    ScannerCustomSettings settings = processingSettings;
    settings.colorMode = effectiveColorMode;
    // The request carries no image; the page descriptor set on the next line refers to the scanned
    // file instead.
    CaptureJobRequest request = makeScannerCaptureJobRequest(QImage(), dpi, sequence, settings);
    request.scannerPage = page;
    // A return of 0 means the job was not accepted and no result will follow, so the clean-up has
    // to happen here. A session already handed over keeps the page, marked with the reason;
    // otherwise its placeholder is removed.
    if (sessionCoordinator->submit(std::move(request)) == 0) {
        --pendingJobCount;
        --runPagesSubmitted;
        if (sessionHandedOver && sessionRepository) {
            markPlaceholderTerminal(sequence, QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "入口队列已满，本页未处理"));
        } else {
            removeSequence(sequence, nullptr);
        }
        // The sheet has left the feeder: the user must know it was not
        // kept, or it would be missing from the batch without a word.
        scanCancelRequested = true;
        scanRunFailed = true;
        lastScanError = QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "第 %1 页未能处理，本次扫描已停止。已扫描页面会继续处理；处理完成后，请从第 %1 页起重新放入该页及剩余纸张继续扫描。")
                            .arg(sheet);
        qWarning() << "[ScannerCapturePage] cancel reason=submission-rejected";
        scannerService->cancelScan();
        showStatusBanner(lastScanError, true);
        emitSessionUpdated();
    }
    updateSessionActions();
}

// Settles one job in one of four ways: blank page, pages stored in the session, a page held only
// in memory, or failure. The blank check comes first, so a blank sheet is never kept as a result.
// The shared ending then saves, lowers the pending count and tries to close the run, in that
// order.
void ScannerCapturePage::onCaptureJobFinished(const CaptureJobResult& result)
{
    const int sequence = result.sequence;
    if (result.blankPage) {
        // Read before the removal, after which the row could no longer be found.
        const int row = rowOfSequence(sequence);
        QString error;
        if (removeSequence(sequence, &error)) {
            ++runBlankPagesRemoved;
            // Removing a row above the insert position moves everything below up by one. With the
            // next insert at 3 and a blank at row 1, the next sheet belongs at 2.
            if (nextInsertPosition >= 0 && row >= 0 && row < nextInsertPosition) {
                --nextInsertPosition;
            }
            // Drops whatever the run recorded under this sequence, so blank pages reach neither
            // the saved count nor the audit pages. The erase call returns the next valid iterator,
            // which is why the loop header does not advance.
            for (auto it = runCapturedPages.begin(); it != runCapturedPages.end();) {
                it = it.key().first == sequence ? runCapturedPages.erase(it) : std::next(it);
            }
            showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "检测到空白页，已从页面队列中删除。"), false);
        } else {
            scanRunFailed = true;
            lastScanError = error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "空白页删除失败，原页面仍保留在队列中。") : error;
            qWarning().noquote() << "[ScannerCapturePage] blank page removal failed:" << sequence << error;
            showStatusBanner(lastScanError, true);
        }
    } else if (!result.persistedPages.isEmpty()) {
        QList<CaptureItem> items;
        for (int i = 0; i < result.persistedPages.size(); ++i) {
            const QImage image = i < result.pages.size() ? result.pages.at(i).image : QImage();
            items.append(itemOfStoredPage(result.persistedPages.at(i), image));
        }
        replacePlaceholder(sequence, items);
        // The index keeps pages of one capture apart: if capture 7 is split in two, they are
        // recorded as (7, 0) and (7, 1).
        for (int i = 0; i < items.size(); ++i) {
            runCapturedPages.insert({sequence, i}, items.at(i));
        }
        // A timeout or an unrecognised boundary still left a stored page, so the user gets a
        // notice and the run is not marked as failed. Other unsuccessful results mark it failed
        // even though their pages are kept.
        if (result.status == static_cast<int>(CaptureJobStatus::TimedOut)
            || result.status == static_cast<int>(CaptureJobStatus::BoundaryNotFound)) {
            showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "页面处理未完成，原图已安全落盘，可在编辑中继续处理。"), false);
        } else if (result.status != static_cast<int>(CaptureJobStatus::Succeeded)) {
            scanRunFailed = true;
            lastScanError = result.message;
        }
    } else if ((result.status == static_cast<int>(CaptureJobStatus::Succeeded) && !result.pages.isEmpty())
               || (result.status == static_cast<int>(CaptureJobStatus::BoundaryNotFound)
                   && !result.sourceImage.isNull())) {
        // Without a session nothing was stored: the page is shown as processed.
        const bool kept = result.pages.isEmpty();
        // A processed page is preferred. The source image is used only when the boundary was not
        // found and no processed page came back, and taskId and status then say so.
        CaptureItem item;
        item.image = kept ? result.sourceImage : result.pages.first().image;
        item.size = item.image.size();
        item.dpi = result.dpi >= 1 ? result.dpi : 300;
        item.sequence = sequence;
        item.taskId = kept ? QStringLiteral("scanner.autocrop.failed")
                           : insertModeActive ? QStringLiteral("scanner.insert") : QStringLiteral("scanner.capture");
        item.status = kept ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "边界未识别（原图已保存）") : QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "已保存");
        replacePlaceholder(sequence, {item});
        runCapturedPages.insert({sequence, 0}, item);
    } else {
        if (sessionHandedOver && sessionRepository) {
            markPlaceholderTerminal(sequence, result.message.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "本页处理失败") : result.message);
        } else {
            removeSequence(sequence, nullptr);
        }
        scanRunFailed = true;
        // The first failure explains the run; later ones are its echoes.
        if (lastScanError.isEmpty()) {
            lastScanError = result.message.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "本页处理失败") : result.message;
        }
        // Only the Failed status stops the feeder, and only while the run is still going and no
        // cancellation has been requested. Other statuses ending here mark the run as failed but
        // let scanning continue.
        if (result.status == static_cast<int>(CaptureJobStatus::Failed) && !scanCancelRequested
            && !scanRunFinished) {
            scanCancelRequested = true;
            qWarning().noquote() << "[ScannerCapturePage] cancel reason=processing-failed" << result.message;
            scannerService->cancelScan();
        }
    }
    // The queue changed while this job still counts as pending, so the run's
    // last page leaves the whole save to the end of the run.
    autoSave();
    // Comes after autoSave and before finishScanRun, which needs the count at zero to close the
    // run. The guard keeps the count from going negative.
    if (pendingJobCount > 0) {
        --pendingJobCount;
    }
    emitSessionUpdated();
    updateSessionActions();
    finishScanRun();
}

void ScannerCapturePage::finishScanRun()
{
    // The scanner may finish before or after the last job, so both conditions are needed. As each
    // finished job calls this method, the last one closes a run whose scanning has already ended.
    if (!scanRunFinished || pendingJobCount > 0) {
        return;
    }
    nextInsertPosition = -1;
    scanCancelRequested = false;
    updateCancelButton(false);
    recordScanAuditEvent();
    const ScannerRunSummary summary =
        scannerRunSummary(runPagesSubmitted, runBlankPagesRemoved, static_cast<int>(runCapturedPages.size()),
                          scanRunFailed, lastScanError, lastScanReason);
    // The summary counts pages of this run, while the save takes the whole queue, which may be
    // empty by now or hold pages of earlier runs.
    if (summary.save && resultQueue->count() > 0) {
        showStatusBanner(summary.saving, summary.error);
        saveResults(summary.text, false);
    } else {
        showStatusBanner(summary.text, summary.error);
        updateSessionActions();
    }
    finishSessionState();
}

// Counts rows that are settled, not excluded and have a stored id. With `leadingOnly` it stops at
// the first pending row: for done, done, pending, done it returns 2, otherwise 3.
int ScannerCapturePage::finishedPageCount(bool leadingOnly) const
{
    int count = 0;
    for (const CaptureItem& item : resultQueue->items()) {
        if (item.pending) {
            if (leadingOnly) {
                break;
            }
            continue;
        }
        if (!item.excluded && !item.pageId.isNull()) {
            ++count;
        }
    }
    return count;
}

// Every change of the queue may save: the finished run is saved whole;
// while scanning into single-page image files, each finished leading page
// is written at once, so a crash mid-batch loses little.
void ScannerCapturePage::autoSave()
{
    // The session is about to be cleared, so nothing should be written for it now.
    if (clearRequestPending) {
        return;
    }
    // An empty queue has nothing to finish: the coordinator is told to discard its output files,
    // and a waiting request for a new file is dropped too.
    if (resultQueue->count() == 0) {
        sessionCoordinator->discardOutputFiles();
        saveInProgress = false;
        newFileAfterSavePending = false;
        outputBarWidget->setSaveStatus(QString(), false);
        updateSessionActions();
        return;
    }
    // The pending count must be zero as well; a job calling from onCaptureJobFinished still counts
    // itself, so it does not pass this test.
    if (!scanInProgress && scanRunFinished && pendingJobCount <= 0) {
        updateSessionActions();
        saveResults(QString(), false);
        return;
    }
    // Only a run that appends may save in steps, because inserting into the middle would shift
    // pages whose files are already written.
    if (scanInProgress && nextInsertPosition < 0 && sessionRepository && !sessionId.isNull()) {
        const CaptureOutputFormat format = sessionCoordinator->outputSettings().format;
        const bool pageFiles = format == CaptureOutputFormat::Jpg || format == CaptureOutputFormat::Jpeg
                               || format == CaptureOutputFormat::Png;
        // Compares files written with finished leading pages, assuming one file per page for these
        // formats. With 2 files and 3 leading pages a save starts; if page 3 is still pending, a
        // finished page 4 waits for it.
        if (pageFiles && sessionCoordinator->outputFiles().size() < finishedPageCount(true)) {
            saveResults(QString(), true);
            return;
        }
    }
    updateSessionActions();
    outputBarWidget->setSaveStatus(QString(), false);
}

// Starts a save and returns whether it started, not whether it succeeded; the outcome comes later
// through onSaveSucceeded or onSaveFailed. An empty `notice` leaves the banner alone on a normal
// start.
bool ScannerCapturePage::saveResults(const QString& notice, bool incremental)
{
    if (resultQueue->count() == 0) {
        return false;
    }
    outputBarWidget->setSaveStatus(QString(), false);
    // Set before the save starts so that the success handler can find it. It replaces the notice
    // of an earlier save, even with an empty one.
    deferredSaveNotice = notice;
    QString error;
    // The coordinator saves the bound session's pages, not the list passed.
    const bool started = sessionCoordinator->saveAsync({}, &error, incremental);
    if (!started) {
        deferredSaveNotice.clear();
        showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "保存失败：%1").arg(error), true);
        outputBarWidget->setSaveStatus(error, true);
    } else if (!notice.isEmpty()) {
        showStatusBanner(notice, false);
    }
    updateSessionActions();
    return started;
}

void ScannerCapturePage::onSaveSucceeded()
{
    saveInProgress = false;
    if (!deferredSaveNotice.isEmpty()) {
        showStatusBanner(deferredSaveNotice, false);
        deferredSaveNotice.clear();
    }
    updateSessionActions();
    // Runs on the next turn of the event loop, after the current handler has returned, because
    // startNewOutputFile may open a dialog. The flag is checked again there since another save may
    // have begun meanwhile. Passing `this` as context cancels the call if the page is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        if (newFileAfterSavePending && !saveInProgress) {
            startNewOutputFile();
        }
        finishSessionState();
    });
}

void ScannerCapturePage::onSaveFailed(const QString& error)
{
    saveInProgress = false;
    deferredSaveNotice.clear();
    outputBarWidget->setSaveStatus(error, true);
    updateSessionActions();
    // The error is captured by value because the reference will not outlive this call. If a newer
    // save is running by then, its own outcome decides what happens to the waiting request.
    QTimer::singleShot(0, this, [this, error] {
        if (saveInProgress) {
            return;
        }
        if (newFileAfterSavePending) {
            newFileAfterSavePending = false;
            showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "当前采集保存失败，已保留页面队列：%1").arg(error), true);
            updateSessionActions();
        }
        finishSessionState();
    });
}

// Can run twice for one click: during a save it only notes the request and returns, and
// onSaveSucceeded calls it again. It does nothing while scanning and refuses when no file has been
// written.
void ScannerCapturePage::startNewOutputFile()
{
    if (scanInProgress) {
        return;
    }
    if (saveInProgress) {
        newFileAfterSavePending = true;
        outputBarWidget->setSaveStatus(QString(), false);
        showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "已接收完成操作，正在等待当前采集件保存。"), false);
        updateSessionActions();
        return;
    }
    if (sessionCoordinator->outputFiles().isEmpty()) {
        newFileAfterSavePending = false;
        showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "当前采集尚未成功保存，请先检查保存位置。"), true);
        updateSessionActions();
        return;
    }
    const int finished = finishedPageCount(false);
    newFileAfterSavePending = false;
    // 2 starts a new document, 1 shows the saved files in the file manager, and any other answer
    // keeps the current document open for more pages.
    const int choice = outputBarWidget->showSavedDialog(finished);
    if (choice == 2) {
        if (!sessionRepository) {
            // The written files stay on disk; the next scan starts a new set.
            sessionCoordinator->startNewOutputFile();
            // Signals stay off while clearing, because autoSave answers an empty queue by
            // discarding output files, and the files just finished are meant to stay.
            const QSignalBlocker quiet(resultQueue);
            resultQueue->clear();
        } else if (!ensureCaptureSession(true)) {
            return;
        }
        nextInsertPosition = -1;
        // Restarting at 0 is possible because the new document begins without the old rows; a
        // sequence must not be shared by two captures in the queue, as rows are found by it.
        pageSequence = 0;
        workspacePanel->showScannerMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "已开始新的采集文件\n\n继续扫描会生成新的输出文件。"));
        outputBarWidget->setSessionOutputFiles({});
        outputBarWidget->setSaveStatus(QString(), false);
        showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "已保留上一份文件，继续扫描会生成新的输出文件。"), false);
    } else if (choice == 1) {
        if (outputBarWidget->revealSavedOutput()) {
            showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "已在系统文件管理器中打开保存位置，当前采集文件保持不变。"), false);
        } else {
            showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "无法打开系统文件管理器，当前采集文件保持不变。"), true);
        }
    } else {
        showStatusBanner(QCoreApplication::translate("Quillo::doc-ui/pages/capture/scannercapturepage_flow", "当前采集文件已保存，可以继续采集。"), false);
    }
    updateSessionActions();
}

// Runs at most once per run: the flag is set before submission, so an event that could not be
// queued is logged and not tried again.
void ScannerCapturePage::recordScanAuditEvent()
{
    if (auditRecorded || runId.isEmpty()) {
        return;
    }
    auditRecorded = true;
    ScannerRunFacts facts;
    facts.runId = runId;
    facts.startedAt = runStartedAt;
    facts.received = runPagesSubmitted;
    facts.removed = runBlankPagesRemoved;
    facts.failed = scanRunFailed;
    facts.lastError = lastScanError;
    facts.settings = runSettings;
    // The device list supplies details such as name and vendor. If the device is no longer listed,
    // those stay empty, while backend and id are still filled in from the selection below.
    for (const ScannerDevice& device : devices) {
        if (device.backend == selectedDevice.backend && device.id == selectedDevice.id) {
            facts.device = device;
            break;
        }
    }
    facts.device.backend = selectedDevice.backend;
    facts.device.id = selectedDevice.id;
    // Looks up a page's stored file in the current session. Without a session it returns an empty
    // path, which makes the audit record keep the image itself.
    const auto assetPath = [this](const QUuid& pageId) {
        if (!sessionRepository || sessionId.isNull()) {
            return QString();
        }
        return sessionRepository->page(sessionId, pageId).imageAsset.path;
    };
    // Stored before submission, so lastRunAudit() returns this run's record even if queuing it
    // fails.
    lastAudit = buildScannerRunAudit(facts, runCapturedPages, assetPath);
    const ScannerRunAudit& audit = lastAudit;
    QString error;
    if (!doc::audit::DeviceAuditManager::instance().submitEvent(audit.event, audit.pages, &error)) {
        qWarning().noquote() << "[EnterpriseAudit] 扫描事件入队失败:" << error;
    }
}
