/*
 * These methods tie one capture page to a stored session: they create it, bind it to the queue and
 * the coordinator, save its pages, and hand it on for editing, insertion or clearing. sessionId_
 * names the bound session, and adoptSession is where it is replaced. Requests that leave the page
 * freeze the session first and carry a token of id and revision, so the receiver can tell which
 * state was meant. Queue changes flow through onItemsChanged into requestSave, which compares a
 * fingerprint to skip needless saves. Flags such as capturing_, inFlight_ and saving_ hold back
 * steps that need an idle page.
 */
#include "doc-ui/pages/capture/cameracapturepage.h"

#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-app/capture/capture_session_repository.h"
#include "doc-domain/records/value_rules.h"
#include "doc-ui/widgets/captureoutputbar.h"
#include "doc-ui/widgets/captureresultqueue.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDataStream>
#include <QtCore/QDebug>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>

// Returns true without doing anything when there is no repository, so callers can carry on with
// the queue alone. On false the page stays bound to its old session, because adoptSession runs
// only once a new token exists. That old session may already be frozen if creation was the step
// that failed.
bool CameraCapturePage::startNewCaptureSession(bool freezeCurrent)
{
    if (!repository_) {
        return true;
    }
    if (freezeCurrent && !sessionId_.isNull()) {
        if (!repository_->freezeSession(sessionId_)) {
            return false;
        }
        // Read after the freeze, so listeners get the revision as the freeze left it.
        const auto frozen = repository_->sessionSnapshot(sessionId_);
        emit captureSessionUpdated({frozen.sessionId, frozen.revision});
    }
    QString error;
    const doc::app::CaptureSessionToken token = repository_->createSession(1, &error);
    if (token.sessionId.isNull()) {
        if (!error.isEmpty()) {
            showStatusMessage(error, true);
        }
        return false;
    }
    // The remembered fingerprint belongs to the previous session's pages and must not suppress the
    // first save of this one.
    lastSavedFingerprint_.clear();
    adoptSession(token);
    return true;
}

// Single switch-over point for a session. It drops the state tied to the old one, including a
// pending clear request and the hand-over mark, then points both coordinator and queue at the same
// id so that saves and the visible list refer to the same pages.
void CameraCapturePage::adoptSession(const doc::app::CaptureSessionToken& token)
{
    sessionId_ = token.sessionId;
    retakes_.clear();
    handedOver_ = false;
    clearPending_ = false;
    captureSequence_ = 0;
    coordinator_->setCaptureSession(repository_, sessionId_);
    queue_->bindSession(repository_, sessionId_);
    // Has to follow bindSession, since it reads the items of the newly bound session. The next
    // number is one above the highest in use: items numbered 0, 3 and 4 give 5, and an empty
    // session leaves 0. Numbers therefore don't collide after pages were removed or reordered.
    for (const CaptureItem& item : queue_->items()) {
        captureSequence_ = qMax(captureSequence_, item.sequence + 1);
    }
    updateSessionActions();
}

// The id is taken from the snapshot, not from sessionId_, so a null id in the result also covers a
// session that the repository can't supply. Callers test the id before they trust the revision.
doc::app::CaptureSessionToken CameraCapturePage::currentSession() const
{
    if (!repository_ || sessionId_.isNull()) {
        return {};
    }
    const auto snapshot = repository_->sessionSnapshot(sessionId_);
    return {snapshot.sessionId, snapshot.revision};
}

// token must not be null. It is left untouched when the freeze fails; otherwise it is filled after
// the freeze, so its revision describes the frozen state. False can also mean that the freeze
// worked but no snapshot came back.
bool CameraCapturePage::freezeSession(doc::app::CaptureSessionToken* token)
{
    if (!repository_ || sessionId_.isNull() || !repository_->freezeSession(sessionId_)) {
        return false;
    }
    *token = currentSession();
    return !token->sessionId.isNull();
}

void CameraCapturePage::onItemsChanged()
{
    settleRetakes();
    updateSessionActions();
    updateShutterButton(capturing_);
    // Reordering, removing or rotating pages changes what the saved folder
    // must hold; the fingerprint keeps unchanged queues from saving again.
    requestSave();
}

// Condenses everything that decides the saved output into a SHA-256 digest: the output settings,
// then the eligible pages in order. Swapping two pages or changing a dpi value gives a different
// digest. An empty result occurs only without a coordinator, and requestSave never treats it as a
// match.
QByteArray CameraCapturePage::computeSaveFingerprint() const
{
    if (!coordinator_) {
        return {};
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pins the encoding, so equal input gives equal bytes whatever default the linked Qt uses.
    out.setVersion(QDataStream::Qt_6_0);
    const CaptureOutputSettings output = coordinator_->outputSettings();
    out << output.outputDirectory.trimmed() << qint32(output.format) << output.fileNameTemplate.trimmed()
        << qint32(output.assetQuality);
    const doc::app::CaptureSessionRepository::Session session =
        repository_ && !sessionId_.isNull() ? repository_->sessionSnapshot(sessionId_)
                                            : doc::app::CaptureSessionRepository::Session();
    // Stored pages are identified by content hash. Pages that are not ready, are excluded or have
    // no hash are left out, so the digest changes when such a page becomes eligible.
    if (!session.sessionId.isNull()) {
        for (const CaptureSessionPage& page : session.pages) {
            if (page.summary.state == int(doc::app::CapturePageState::Ready) && !page.summary.excluded
                && doc::domain::isNonBlank(page.imageAsset.hash)) {
                out << qint8(1) << page.summary.pageId << page.imageAsset.hash << qint32(page.summary.dpi);
            }
        }
    } else {
        // Without a usable stored session the queue is the source. There is no stored hash here,
        // so the image's cache key stands for its content. The leading 2 instead of 1 keeps
        // records from the two sources distinct.
        for (const CaptureItem& item : queue_->items()) {
            if (!item.pending && !item.excluded && (!item.pageId.isNull() || !item.image.isNull())) {
                out << qint8(2) << item.pageId << qint32(item.sequence) << qint32(item.dpi) << item.size
                    << qint64(item.image.cacheKey());
            }
        }
    }
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Decides whether the queue needs writing out. The checks are ordered: an empty result is dealt
// with even while a save runs, a running save defers the request, and only then is the fingerprint
// worked out and compared.
void CameraCapturePage::requestSave()
{
    if (!queue_ || clearPending_) {
        return;
    }
    const QList<CaptureItem> items = queue_->items();
    const bool savable = std::any_of(items.cbegin(), items.cend(), [](const CaptureItem& item) {
        return !item.pending && !item.excluded && (!item.pageId.isNull() || !item.image.isNull());
    });
    if (!savable) {
        // Files of pages the user has since removed must not stay behind.
        lastSavedFingerprint_.clear();
        coordinator_->discardOutputFiles();
        saving_ = false;
        savePending_ = false;
        waitingToConfirm_ = false;
        outputBar_->setSessionOutputFiles({});
        outputBar_->setSaveStatus(QString(), false);
        updateSessionActions();
        return;
    }
    if (saving_) {
        // Any number of requests during one save collapse into this single flag.
        savePending_ = true;
        return;
    }
    const QByteArray fingerprint = computeSaveFingerprint();
    if (!fingerprint.isEmpty() && fingerprint == lastSavedFingerprint_) {
        return;
    }
    QString error;
    if (coordinator_->saveAsync(queue_->items(), &error, true)) {
        // Recorded when the save is accepted, not when it finishes, so repeated requests for the
        // same content don't start it again. A refused save leaves the old value in place, and the
        // next request can try once more.
        lastSavedFingerprint_ = fingerprint;
    } else if (!error.isEmpty()) {
        outputBar_->setSaveStatus(error, true);
    }
}

void CameraCapturePage::openSessionInEditor()
{
    doc::app::CaptureSessionToken token;
    if (!freezeSession(&token)) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "采集会话暂不可用。"), true);
        return;
    }
    // With no current row, -1 becomes 0 and the first page is opened. onEditRequested calls this
    // only when the queue holds at least one item.
    emit openCapturedSessionRequested(token, queue_->itemAt(qMax(0, queue_->currentRow())).pageId);
}

void CameraCapturePage::onEditRequested()
{
    if (!isInsertMode() && queue_ && queue_->count() > 0) {
        openSessionInEditor();
    } else {
        emit editRequested();
    }
}

void CameraCapturePage::openPageInEditor(int row)
{
    if (isInsertMode() || row < 0 || row >= queue_->count()) {
        return;
    }
    // A local copy, so the page id sent below is the one checked here, whatever the freeze does to
    // the queue.
    const CaptureItem item = queue_->itemAt(row);
    if (item.excluded || item.pending) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "当前页未参与保存，暂时不能打开编辑。"), true);
        return;
    }
    doc::app::CaptureSessionToken token;
    if (!freezeSession(&token)) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "采集会话暂不可用。"), true);
        return;
    }
    emit openCapturedSessionRequested(token, item.pageId);
}

void CameraCapturePage::insertSessionIntoDocument()
{
    const bool readyPage = std::any_of(queue_->items().cbegin(), queue_->items().cend(),
                                       [](const CaptureItem& item) { return !item.pending; });
    if (!isInsertMode() || !readyPage || capturing_ || inFlight_ > 0 || duplexFrontSequence_ >= 0) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "没有可插入的页面。"), true);
        return;
    }
    doc::app::CaptureSessionToken token;
    if (!freezeSession(&token)) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "没有可插入的页面。"), true);
        return;
    }
    emit insertCapturedSessionRequested(token, insertIndex_);
}

// First half of clearing: nothing is removed here. The session is frozen and the request is
// emitted; the pages go only when clearCaptureSession is called with a matching token. The freeze
// comes first so that the token requestClearSession builds carries the revision after it.
void CameraCapturePage::onQueueClearRequested()
{
    if (queue_->count() == 0) {
        return;
    }
    if (capturing_ || inFlight_ > 0 || saving_) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "仍有拍摄、处理或保存任务，请完成后再清空。"), false);
        return;
    }
    doc::app::CaptureSessionToken token;
    if (!freezeSession(&token)) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "当前采集会话不可用，无法安全清空。"), true);
        return;
    }
    requestClearSession();
}

void CameraCapturePage::requestClearSession()
{
    if (sessionId_.isNull() || clearPending_) {
        return;
    }
    // Blocks a second request and also stops requestSave while the answer is outstanding. It is
    // lifted by adoptSession after a successful clear, or by handleSessionCleared when the session
    // is still the bound one.
    clearPending_ = true;
    const doc::app::CaptureSessionToken token = currentSession();
    // A session the store no longer holds is still named, so the window can say so.
    emit clearCaptureSessionRequested(token.sessionId.isNull() ? doc::app::CaptureSessionToken{sessionId_, 0} : token);
}

// Finishes the current capture file and lets the user choose what follows. Choice 2 starts a new
// session and file, 1 shows the saved output, and any other value leaves the page as it is.
void CameraCapturePage::finishAndStartNew()
{
    if (capturing_) {
        return;
    }
    if (inFlight_ > 0 || duplexFrontSequence_ >= 0) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "仍有页面正在处理，请等待队列完成后新建。"), false);
        return;
    }
    if (saving_) {
        // Remembers that the user asked to finish. Until it is reset, clearCaptureSession refuses
        // to run.
        waitingToConfirm_ = true;
        outputBar_->setSaveStatus(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "正在保存最新页面，完成后将显示保存结果…"), false);
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已接收完成操作，正在等待当前采集件保存。"), false);
        updateSessionActions();
        return;
    }
    if (outputBar_->sessionOutputFiles().isEmpty()) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "当前采集尚未成功保存，请先检查保存位置。"), true);
        return;
    }
    const int choice = outputBar_->showSavedDialog(queue_->count());
    if (choice == 2) {
        // The session is switched before the output file. If that fails, the method returns with
        // the current output file and its listing unchanged.
        if (!startNewCaptureSession(true)) {
            return;
        }
        coordinator_->startNewOutputFile();
        outputBar_->setSessionOutputFiles({});
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已保留上一份文件，继续拍照会生成新的输出文件。"), false);
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已开始新的采集文件"));
    } else if (choice == 1) {
        if (outputBar_->revealSavedOutput()) {
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已在系统文件管理器中打开保存位置，当前采集文件保持不变。"), false);
        } else {
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "无法打开系统文件管理器，当前采集文件保持不变。"), true);
        }
    } else {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "当前采集文件已保存，可以继续采集。"), false);
    }
}

void CameraCapturePage::enterInsertMode(int insertIndex)
{
    insertIndex_ = qMax(0, insertIndex);
    // Inserted pages make a session of their own: whatever still runs for
    // the earlier one is dropped, and its pages stay out of the insertion.
    coordinator_->cancelAll();
    if (!repository_) {
        coordinator_->startNewOutputFile();
    }
    // These counters are zeroed outright instead of being counted down, which relies on cancelAll
    // having run first. A leftover inFlight_ above zero would keep insertSessionIntoDocument and
    // finishAndStartNew refusing.
    pendingCaptures_.clear();
    retakes_.clear();
    inFlight_ = 0;
    captureSequence_ = 0;
    capturing_ = false;
    stillPending_ = false;
    placeholderSequence_ = -1;
    shotSessionId_ = QUuid();
    saving_ = false;
    savePending_ = false;
    waitingToConfirm_ = false;
    lastSavedFingerprint_.clear();
    pendingInsertRow_ = -1;
    autoShotPending_ = false;
    contourTracker_.reset();
    resetPageTurnTracking();
    resetAutoCaptureTracking();
    resetDuplexState();
    if (repository_) {
        // The earlier session is frozen and kept, not removed. Binding the new one replaces the
        // queue's content, so only the branch without a repository clears the queue itself.
        startNewCaptureSession(true);
    } else {
        queue_->clear();
    }
    outputBar_->setSessionOutputFiles({});
    outputBar_->setSaveStatus(QString(), false);
    if (insertModeLabel_) {
        insertModeLabel_->setText(
            QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "插入模式：采集页将插入当前文档第 %1 页后，同时按输出设置保存。").arg(qMax(1, insertIndex_)));
        insertModeLabel_->show();
    }
    updateShutterButton(false);
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "插入模式已开启，高拍仪采集后可插入当前文档。"), false);
    updateSessionActions();
}

void CameraCapturePage::leaveInsertMode()
{
    insertIndex_ = -1;
    if (insertModeLabel_) {
        insertModeLabel_->hide();
    }
    updateSessionActions();
}

// Ignores ids other than the bound one, so a late notice about an earlier session can't mark the
// current one as handed over. The final freeze may have to wait for running work.
void CameraCapturePage::handleSessionHandedOver(const QUuid& sessionId)
{
    if (sessionId.isNull() || sessionId != sessionId_) {
        return;
    }
    handedOver_ = true;
    // Page-turn shots would keep adding pages to a document the user is editing.
    if (optionBoxes_.size() > 6) {
        optionBoxes_.at(6)->setChecked(false);
    }
    completeHandOverIfIdle();
}

// May be called repeatedly; it does nothing until every kind of running work has ended.
// handedOver_ stays set afterwards and is reset by adoptSession, so a later call freezes the
// session again and reports its new revision.
void CameraCapturePage::completeHandOverIfIdle()
{
    if (!handedOver_ || capturing_ || inFlight_ > 0 || stillPending_ || placeholderSequence_ >= 0 || saving_) {
        return;
    }
    // Frozen again once idle, so the editor takes the pages as they stand;
    // the next shot reopens the session.
    if (repository_ && !sessionId_.isNull()) {
        QString error;
        if (!repository_->freezeSession(sessionId_, &error)) {
            showStatusMessage(error, true);
            return;
        }
        emit captureSessionUpdated(currentSession());
    }
    updateShutterButton(false);
}

// Ends a clear request whose session is still bound, by lifting the block and undoing the freeze.
// After a successful clear sessionId_ already names the fresh session, so the old id no longer
// matches and nothing happens.
void CameraCapturePage::handleSessionCleared(const QUuid& sessionId)
{
    if (!sessionId.isNull() && sessionId == sessionId_) {
        clearPending_ = false;
        if (repository_) {
            repository_->unfreezeSession(sessionId_);
        }
    }
}

// Second half of clearing. All refusals come before any change, so false means the bound session
// and its pages are as they were. error may be null. The token must name the bound session at its
// present revision: one taken at revision 7 is refused once the store reports 8.
bool CameraCapturePage::clearCaptureSession(const doc::app::CaptureSessionToken& token, QString* error)
{
    const auto refuse = [error](const QString& message) {
        if (error) {
            *error = message;
        }
        return false;
    };
    if (!repository_ || token.sessionId.isNull() || token.sessionId != sessionId_) {
        return refuse(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "待清空的采集会话已经失效"));
    }
    const auto snapshot = repository_->sessionSnapshot(token.sessionId);
    if (snapshot.sessionId.isNull()) {
        return refuse(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "待清空的采集会话已经失效"));
    }
    // The user confirmed what the session held at that revision, not later pages.
    if (snapshot.revision != token.revision) {
        return refuse(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "待清空的采集会话已经变化"));
    }
    if (capturing_ || inFlight_ > 0 || stillPending_ || placeholderSequence_ >= 0 || waitingToConfirm_) {
        return refuse(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "仍有拍摄、处理或保存任务，暂时不能清空"));
    }
    // The new session exists and is bound before the old one goes: a store
    // that cannot make one leaves the user's pages where they were.
    QString createError;
    const doc::app::CaptureSessionToken fresh = repository_->createSession(1, &createError);
    if (fresh.sessionId.isNull()) {
        return refuse(createError.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "无法创建新的采集文档") : createError);
    }
    // Done before adoptSession, while the coordinator is still bound to the session being cleared.
    coordinator_->discardOutputFiles();
    saving_ = false;
    savePending_ = false;
    waitingToConfirm_ = false;
    lastSavedFingerprint_.clear();
    pendingInsertRow_ = -1;
    resetDuplexState();
    adoptSession(fresh);
    outputBar_->setSessionOutputFiles({});
    outputBar_->setSaveStatus(QString(), false);
    QString removeError;
    // By now neither the queue nor the coordinator is bound to the old id. A failed removal is
    // therefore only logged and shown: the page already works on the fresh session, and the method
    // still returns true.
    if (repository_->removeSession(token.sessionId, &removeError)) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已清空当前采集，可以开始新文档。"), false);
    } else {
        qWarning().noquote() << QStringLiteral("[CameraCapturePage] cleared session cache cleanup failed: %1").arg(removeError);
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "当前采集已清空，但旧缓存清理失败：%1").arg(removeError), true);
    }
    updateSessionActions();
    return true;
}
