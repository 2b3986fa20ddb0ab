/*
 * Moves capture sessions from the scanner and camera pages into the editor, as a new document, as
 * pages inserted at a chosen place or as later additions, and clears them again. A page sends a
 * token; captureHandoff turns its session id into the hand-off that the edit page takes, and the
 * flow stops if that hand-off is not usable. Where the editor must first give up its document, the
 * request is stored in a pending member before requestSafeLeave is called, and is picked up once
 * the answer comes. The same members block a second request while one is waiting.
 */
#include "doc-ui/shell/mainwindow.h"

#include "doc-app/capture/capture_session_repository.h"
#include "doc-ui/pages/edit/editpage.h"
#include "doc-ui/widgets/overlaydialog.h"
#include "doc-ui/pages/capture/cameracapturepage.h"
#include "doc-ui/pages/capture/scannercapturepage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QStackedWidget>

void MainWindow::enterScannerCapture()
{
    // Going to capture drops whatever waited for the editor; an approval
    // arriving later finds no record and opens nothing.
    pendingOpen.reset();
    pendingCaptureOpen.reset();
    // Capture entered from here is not an insert: with no anchor pending,
    // onInsertCapturedSessionRequested returns without doing anything.
    pendingCaptureInsert.reset();
    scannerCapturePage->leaveInsertMode();
    showPage(ScannerCapturePageId);
}

void MainWindow::enterCameraCapture()
{
    // The same three records are dropped as in enterScannerCapture; the two entry points have to
    // stay in step.
    pendingOpen.reset();
    pendingCaptureOpen.reset();
    pendingCaptureInsert.reset();
    cameraCapturePage->leaveInsertMode();
    showPage(CameraCapturePageId);
}

void MainWindow::returnFromCapture()
{
    // Only the capture is given up: the document open in the editor stays
    // as it is, unsaved changes included, and is not asked about.
    pendingCaptureInsert.reset();
    // Both pages are reset because the pending anchor does not record which of them was put into
    // insert mode.
    scannerCapturePage->leaveInsertMode();
    cameraCapturePage->leaveInsertMode();
    showPage(WelcomePageId);
}

void MainWindow::beginCaptureInsert(const doc::ui::WorkspaceInsertAnchor& anchor, bool camera)
{
    QString error;
    // The anchor is checked before anything changes, so a refused one leaves the visible page and
    // any earlier pending anchor as they were.
    if (!editPage->validateCaptureInsertAnchor(anchor, &error)) {
        if (!error.isEmpty()) {
            updateStatusBar(error);
        }
        return;
    }
    // Kept until the page delivers its session; onInsertCapturedSessionRequested compares this
    // index with the one the page sends back.
    pendingCaptureInsert = anchor;
    if (camera) {
        cameraCapturePage->enterInsertMode(anchor.insertIndex);
        showPage(CameraCapturePageId);
    } else {
        scannerCapturePage->enterInsertMode(anchor.insertIndex);
        showPage(ScannerCapturePageId);
    }
}

// Without a repository the hand-off carries just an error text, so callers handle that case
// through the same object as any other refusal.
doc::app::CaptureSessionHandoff MainWindow::captureHandoff(const QUuid& sessionId) const
{
    if (!captureSessions) {
        doc::app::CaptureSessionHandoff missing;
        missing.error = QStringLiteral("采集会话不存在");
        return missing;
    }
    return captureSessions->createHandoff(sessionId);
}

void MainWindow::tellCaptureCleared(bool fromCamera, const QUuid& sessionId)
{
    if (fromCamera) {
        cameraCapturePage->handleSessionCleared(sessionId);
    } else {
        scannerCapturePage->handleSessionCleared(sessionId);
    }
}

void MainWindow::onOpenCapturedSessionRequested(const doc::app::CaptureSessionToken& token, const QUuid& initialPageId)
{
    if (token.sessionId.isNull()) {
        return;
    }
    // One switch at a time: a second request would overwrite the record that the first answer
    // depends on.
    if (pendingCaptureOpen || pendingOpen) {
        updateStatusBar(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow_capture", "已有文档切换请求正在等待确认"));
        return;
    }
    PendingCaptureOpen request{token, initialPageId};
    // Only a capture page is remembered, 2 for the scanner or 3 for the camera. From any other
    // page returnPage stays -1 and restoreOnReject stays false.
    if (currentPage() == ScannerCapturePageId || currentPage() == CameraCapturePageId) {
        request.returnPage = currentPage();
        request.restoreOnReject = true;
    }
    // With no document open, or with this very session already in the editor, there is nothing to
    // leave, so the session opens at once and no record is stored.
    if (editPage->isEditingCaptureSession(token.sessionId) || !editPage->hasOpenDocument()) {
        openCaptureSessionInEditor(token.sessionId, initialPageId);
        return;
    }
    // Unsaved changes get the edit page's own prompt instead of ours.
    const QPointer<MainWindow> self(this);
    // The order of the tests matters: self is read after the dialog has closed, because the window
    // may have been destroyed while it was open.
    if (!editPage->hasUnsavedChanges() && (!confirmReplaceWithCapture() || !self)) {
        return;
    }
    // The answer may arrive before requestSafeLeave returns.
    pendingCaptureOpen = request;
    editPage->requestSafeLeave(doc::app::EditLeaveAction::OpenFile);
    // A record that is still set means the answer is outstanding. If it was dealt with inside the
    // call, the page must not be switched again here.
    if (self && pendingCaptureOpen) {
        // A save runs first; wait for it in the editor, from where a refusal
        // returns to the capture page.
        showPage(EditPageId);
        editPage->setActive(true);
        updateStatusBar(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow_capture", "正在准备采集会话编辑工作区…"));
    }
}

bool MainWindow::confirmReplaceWithCapture()
{
    auto* dialog = new OverlayDialog(this);
    dialog->setTitle(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow_capture", "新建采集"));
    dialog->setMessage(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow_capture", "新的采集结果将替换当前文档，是否继续？"));
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow_capture", "继续"), QStringLiteral("continue"), true);
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow_capture", "取消"), QStringLiteral("cancel"), false);
    // Only the id of the continue button counts as consent; any other result keeps the current
    // document.
    return dialog->exec() == QLatin1String("continue");
}

// Returns true once the edit page has accepted the session. On failure the visible page does not
// change and the capture pages are not told of a hand-over.
bool MainWindow::openCaptureSessionInEditor(const QUuid& sessionId, const QUuid& initialPageId)
{
    QElapsedTimer timer;
    timer.start();
    const doc::app::CaptureSessionHandoff handoff = captureHandoff(sessionId);
    QString error;
    doc::domain::PageId initialPage;
    initialPage.uuid = initialPageId;
    if (!handoff.isUsable()) {
        // The hand-off's own text is for the log; the user gets the plain refusal.
        qWarning().noquote() << QStringLiteral("[MainWindow] capture hand-off failed: session=%1 %2")
                                    .arg(sessionId.toString(QUuid::WithoutBraces), handoff.error);
    }
    // isUsable is tested first, so the edit page is not given a failed hand-off. In that case
    // error is still empty and the general message is shown.
    if (!handoff.isUsable() || !editPage->openCaptureSession(handoff, initialPage, &error)) {
        updateStatusBar(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow_capture", "无法打开采集会话") : error);
        return false;
    }
    showPage(EditPageId);
    editPage->setActive(true);
    editPage->fitImageIfShown();
    // Both pages are told, whichever one captured the session, and only after the editor has taken
    // it.
    scannerCapturePage->handleSessionHandedOver(sessionId);
    cameraCapturePage->handleSessionHandedOver(sessionId);
    const doc::app::CaptureSessionStatistics statistics =
        captureSessions ? captureSessions->sessionStatistics(sessionId) : doc::app::CaptureSessionStatistics{};
    // elapsedMs runs from the start of the method, so it covers building the hand-off, opening it
    // in the editor and switching the page.
    qInfo().noquote() << QStringLiteral("[PERF][capture.handoff] session=%1 revision=%2 elapsedMs=%3 pages=%4 "
                                        "pending=%5 assetDecodedBytes=%6 thumbnailBytes=%7")
                             .arg(sessionId.toString(QUuid::WithoutBraces))
                             .arg(handoff.session.revision)
                             .arg(timer.elapsed())
                             .arg(statistics.pages)
                             .arg(statistics.pending)
                             .arg(statistics.assetCache.cachedBytes)
                             .arg(statistics.thumbnailBytes);
    updateStatusBar(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow_capture", "采集页面已直接移交到编辑器"));
    return true;
}

void MainWindow::onInsertCapturedSessionRequested(const doc::app::CaptureSessionToken& token, int insertIndex)
{
    if (token.sessionId.isNull() || !pendingCaptureInsert) {
        return;
    }
    // The page must return the index it was given. With an anchor at 3, a request for 3 goes on,
    // while a request for 5 drops the anchor and the user has to choose the place again.
    if (pendingCaptureInsert->insertIndex != insertIndex) {
        pendingCaptureInsert.reset();
        updateStatusBar(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow_capture", "采集插页位置已失效，请重新选择"));
        return;
    }
    const doc::app::CaptureSessionHandoff handoff = captureHandoff(token.sessionId);
    if (!handoff.isUsable()) {
        // The anchor stays, so the page can try again.
        updateStatusBar(handoff.error);
        return;
    }
    // The anchor is taken out before the editor is called, so it serves one insert; a repeated
    // request finds none and returns at the top.
    const doc::ui::WorkspaceInsertAnchor anchor = *std::exchange(pendingCaptureInsert, std::nullopt);
    showPage(EditPageId);
    editPage->setActive(true);
    editPage->insertCaptureSession(handoff, anchor);
    scannerCapturePage->handleSessionHandedOver(token.sessionId);
    cameraCapturePage->handleSessionHandedOver(token.sessionId);
}

void MainWindow::onCaptureSessionUpdated(const doc::app::CaptureSessionToken& token)
{
    if (token.sessionId.isNull()) {
        return;
    }
    // The edit page takes the pages only when it shows this session at an
    // older revision.
    const doc::app::CaptureSessionHandoff handoff = captureHandoff(token.sessionId);
    // An unusable hand-off is passed over without a status message. The token's revision is not
    // consulted here; the session id alone selects the session.
    if (handoff.isUsable()) {
        editPage->appendCaptureSessionPages(handoff);
    }
}

// Once the id is known to be valid, each refusal has to go through tellCaptureCleared, or the
// asking page would go on waiting. The one exit without it is the destroyed window, where no page
// is left to tell.
void MainWindow::requestClearCaptureSession(const doc::app::CaptureSessionToken& token, bool fromCamera)
{
    if (token.sessionId.isNull()) {
        return;
    }
    if (pendingCaptureClear || pendingCaptureOpen || pendingOpen) {
        updateStatusBar(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow_capture", "已有文档切换或清空请求正在等待处理"));
        tellCaptureCleared(fromCamera, token.sessionId);
        return;
    }
    const doc::app::CaptureSessionRepository::Session snapshot =
        captureSessions ? captureSessions->sessionSnapshot(token.sessionId) : doc::app::CaptureSessionRepository::Session{};
    // A null id means there is no session behind the snapshot, which includes the case of a window
    // without a repository.
    if (snapshot.sessionId.isNull()) {
        updateStatusBar(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow_capture", "待清空的采集会话已经失效"));
        tellCaptureCleared(fromCamera, token.sessionId);
        return;
    }
    const bool editing = editPage->isEditingCaptureSession(token.sessionId);
    // Unsaved changes matter only if the editor shows this session; edits to another document are
    // not part of the clear and stay out of the warning.
    const bool dirty = editing && editPage->hasUnsavedChanges();
    const QPointer<MainWindow> self(this);
    const bool confirmed = confirmClearCaptureSession(snapshot.pages.size(), editing, dirty);
    // This test must come before the one on confirmed, because tellCaptureCleared reaches the
    // pages through members of the window.
    if (!self) {
        return;
    }
    if (!confirmed) {
        tellCaptureCleared(fromCamera, token.sessionId);
        return;
    }
    // The token is rebuilt from the snapshot, not copied from the caller. If the request came with
    // revision 4 and the snapshot was at 5, then 5 is stored, matching the page count shown in the
    // dialog. It must be set before requestSafeLeave, as the answer may come during that call.
    pendingCaptureClear = PendingCaptureClear{{snapshot.sessionId, snapshot.revision}, fromCamera,
                                              fromCamera ? CameraCapturePageId : ScannerCapturePageId};
    if (editing) {
        // The user already agreed to drop the editor's copy; the edit page
        // leaves it without another prompt.
        editPage->requestSafeLeave(doc::app::EditLeaveAction::ClearCaptureSession);
    } else {
        finishPendingCaptureClear();
    }
}

bool MainWindow::confirmClearCaptureSession(qsizetype pageCount, bool editing, bool dirty)
{
    auto* dialog = new OverlayDialog(this);
    dialog->setObjectName(QStringLiteral("captureSessionClearDialog"));
    dialog->setTitle(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow_capture", "清空当前采集"));
    // The count is filled in first, then both optional clauses together. For 3 pages open in the
    // editor without changes, the editor clause appears and the unsaved one is empty.
    dialog->setMessage(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow_capture", "将删除页面队列中的 %1 页、相关自动保存结果%2，并开始一个新的空白采集文档。%3此操作不可撤销。")
                           .arg(pageCount)
                           .arg(editing ? QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow_capture", "，以及编辑器中的对应采集文档") : QString(),
                                dirty ? QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow_capture", "编辑器中的未保存修改也会被删除。") : QString()));
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow_capture", "取消"), QStringLiteral("cancel"), false);
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow_capture", "清空"), QStringLiteral("clear"), true);
    return dialog->exec() == QLatin1String("clear");
}

// False means either that no clear was waiting or that the capture page refused it; only the
// refusal produces a status message.
bool MainWindow::finishPendingCaptureClear()
{
    if (!pendingCaptureClear) {
        return false;
    }
    // Taking the record out first means it runs once, and that requestClearCaptureSession is no
    // longer blocked by it.
    const PendingCaptureClear request = *std::exchange(pendingCaptureClear, std::nullopt);
    QString error;
    const bool cleared = request.fromCamera ? cameraCapturePage->clearCaptureSession(request.token, &error)
                                            : scannerCapturePage->clearCaptureSession(request.token, &error);
    if (!cleared) {
        tellCaptureCleared(request.fromCamera, request.token.sessionId);
        updateStatusBar(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow_capture", "无法清空当前采集") : error);
    }
    // Applies after a refused clear too. If a capture page is already showing, it stays where it
    // is.
    if (currentPage() == EditPageId) {
        showPage(static_cast<PageId>(request.returnPage));
    }
    return cleared;
}
