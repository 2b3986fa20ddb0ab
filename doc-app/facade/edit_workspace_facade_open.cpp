/*
 * Brings documents and capture sessions into the editor and clears what belonged to the workspace
 * before. A document goes through the session object, while a capture session is turned into a
 * snapshot here and put straight into the workspace; both then need documentLoaded to reset
 * queues, caches and running operations. Later handoffs of the open capture session are merged
 * into the workspace by appendCapturedPages, which tracks known, removed and baseline pages in the
 * shared State. The remaining callbacks fill the materialization queue and look for a text layer
 * in small background steps.
 */
#include "doc-app/facade/edit_workspace_facade_state.h"

#include "doc-app/workspace/page_load_state.h"
#include "doc-domain/concurrency/background_work.h"
#include "doc-fileio/document/source_classifier.h"

#include <QCoreApplication>
#include <QTimer>

namespace doc::app {

namespace {

// A deferred text probe asks this many pages per turn (each a PDFium page
// load as large as the page's image) and waits this long while tiles in
// view or the page moved to are being drawn.
constexpr qint32 kTextProbePagesPerStep = 4;
constexpr int kTextProbeBackOffMs = 150;

using doc::domain::PageMaterializationState;

// The state alone is not enough: a page marked Ready with a blank image hash is treated as still
// waiting for its image.
bool isReadyWithImage(const CaptureSessionPage& page)
{
    return page.summary.state == static_cast<int>(CapturePageState::Ready)
        && doc::domain::isNonBlank(page.imageAsset.hash);
}

QString joinedBarcodeTexts(const CaptureSessionPage& page)
{
    QStringList texts;
    for (const CaptureBarcode& barcode : page.summary.barcodes) {
        const QString text = barcode.text.trimmed();
        if (!text.isEmpty()) {
            texts.append(text);
        }
    }
    return texts.join(QLatin1Char('\n'));
}

// The engine name is set only together with barcode text, so a page without barcodes keeps an
// untouched default analysis.
doc::domain::WorkspacePageAnalysis captureAnalysis(const CaptureSessionPage& page)
{
    doc::domain::WorkspacePageAnalysis analysis;
    const QString barcodes = joinedBarcodeTexts(page);
    if (!barcodes.isEmpty()) {
        analysis.barcodeText = barcodes;
        analysis.textEngine = QStringLiteral("capture");
    }
    return analysis;
}

// The fallback for a missing or negative resolution also keeps physicalSizeOf from dividing by
// zero.
int pageDpi(int dpi)
{
    return dpi > 0 ? dpi : 300;
}

// Converts pixels to units of 1/72 inch: 2480 pixels at 300 dpi give 2480 * 72 / 300 = 595.2. The
// dpi must be positive, so pass it through pageDpi first.
QSizeF physicalSizeOf(const QSize& pixels, int dpi)
{
    return QSizeF(pixels.width() * 72.0 / dpi, pixels.height() * 72.0 / dpi);
}

// Builds a page in one of three conditions: materialized with its image, failed, or left in the
// default state to be completed by a later handoff. The capture's own page id is kept, since
// appendCapturedPages matches pages by it.
PageRecord workspacePageFromCapture(const CaptureSessionPage& capture, const QString& sourcePath, int position)
{
    PageRecord page;
    page.id.uuid = capture.summary.pageId;
    page.imageRevision = 1;
    page.source.path = sourcePath;
    page.source.pageIndex = position;
    const bool ready = isReadyWithImage(capture);
    // Until the image is there, size and resolution come from the capture summary and may still be
    // unset.
    const QSize size = ready ? capture.imageAsset.size : capture.summary.size;
    page.pixelSize = size;
    page.dpi = pageDpi(ready ? capture.imageAsset.dpi : capture.summary.dpi);
    // Without a usable size the physical size and the annotation canvas keep their defaults.
    if (size.isValid() && !size.isEmpty()) {
        page.physicalSize = physicalSizeOf(size, page.dpi);
        page.annotations.canvasSize = QSizeF(size);
    }
    page.colorMode = QStringLiteral("RGB");
    page.analysis = captureAnalysis(capture);
    if (ready) {
        page.imageAsset = capture.imageAsset;
        page.analysisRevision = 1;
        page.materializationState = static_cast<int>(PageMaterializationState::Materialized);
    } else if (capture.summary.state == static_cast<int>(CapturePageState::Failed)) {
        page.materializationState = static_cast<int>(PageMaterializationState::Failed);
    }
    return page;
}

// A label that identifies the session, not a path on disk; it must not be opened as a file.
QString captureSourcePath(const QUuid& sessionId)
{
    return QStringLiteral("capture-session:%1").arg(sessionId.toString(QUuid::WithoutBraces));
}

PageId pageIdOf(const CaptureSessionPage& page)
{
    PageId id;
    id.uuid = page.summary.pageId;
    return id;
}

bool saveOrExportRunning(const OperationRegistry& operations)
{
    return operations.hasRunning(OperationKind::Save) || operations.hasRunning(OperationKind::Export);
}

} // namespace

// Returns a default handle when opening is not allowed now. Pending rectification is cancelled
// only once the session has taken the request, so a rejected open leaves the current work alone.
WorkspaceOpenHandle EditWorkspaceFacade::openDocument(const WorkspaceOpenRequest& request)
{
    const std::shared_ptr<State> s = state;
    if (!s || !s->session || s->safeLeavePending || saveOrExportRunning(s->operations)) {
        return {};
    }
    const WorkspaceOpenHandle handle = s->session->open(request);
    if (handle.isValid()) {
        cancelPendingRectification(*s);
    }
    return handle;
}

// If this session is already open, its new pages are merged and the user's edits stay; otherwise
// the workspace is replaced. That is why the check for a running save or export comes after the
// merge branch: it guards replacement only.
EditActionResult EditWorkspaceFacade::openCaptureSession(const CaptureSessionHandoff& handoff,
                                                         const QUuid& preferredPage)
{
    const std::shared_ptr<State> s = state;
    if (!s || !s->alive || !handoff.isUsable()) {
        return EditActionResult::refused(
            handoff.error.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_open", "采集会话移交无效")
                : handoff.error);
    }
    const CaptureSessionRepository::Session& session = handoff.session;
    if (s->workspaceOpen() && s->captureSessionId == session.sessionId) {
        const EditActionResult appended = appendCapturedPages(handoff);
        // Merging publishes state, and the observer may shut the facade down in that call, hence
        // the second look at alive.
        if (!appended.ok || !s->alive || preferredPage.isNull()) {
            return appended;
        }
        PageId preferred;
        preferred.uuid = preferredPage;
        // A preferred page that is not in the workspace, perhaps because the user deleted it, is
        // no error; the current page simply stays.
        if (s->workspace.findPage(preferred) == nullptr) {
            return appended;
        }
        return setCurrentPage(preferred);
    }
    if (s->safeLeavePending || saveOrExportRunning(s->operations)) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_open", "编辑器正在保存或导出，暂时不能打开采集会话"));
    }
    // Pages refer to their images by hash, and these hashes can only be resolved if both sides use
    // the same store.
    if (handoff.lease->store() != s->assetStore.get()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_open", "采集会话与编辑器没有共用图像资产仓"));
    }
    if (session.pages.isEmpty()) {
        return EditActionResult::refused(
            QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_open", "采集会话没有页面"));
    }

    WorkspaceSnapshot snapshot;
    snapshot.workspaceId = WorkspaceId::create();
    // A new generation makes late results for the previous workspace fail the identity check. Zero
    // is skipped: if the addition wraps round to 0, the generation becomes 1.
    snapshot.generation = s->snapshot().generation + 1;
    if (snapshot.generation == 0) {
        snapshot.generation = 1;
    }
    snapshot.sourceKind = 1;
    snapshot.sourcePath = captureSourcePath(session.sessionId);
    for (qsizetype i = 0; i < session.pages.size(); ++i) {
        snapshot.pages.append(workspacePageFromCapture(session.pages.at(i), snapshot.sourcePath, static_cast<int>(i)));
    }
    PageId preferred;
    preferred.uuid = preferredPage;
    // Falls back to the first page, which exists because an empty session was refused above.
    snapshot.currentPageId =
        !preferred.isNull() && snapshot.findPage(preferred) != nullptr ? preferred : snapshot.pages.first().id;

    // Stops a document that is still opening, so that it does not arrive on top of the capture
    // session.
    if (s->session) {
        s->session->cancelOpen();
    }
    QString error;
    // The capture fields below are written only after the reset has succeeded; on failure they
    // still describe the earlier workspace.
    if (!s->workspace.reset(snapshot, &error)) {
        return EditActionResult::refused(
            error.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_open", "无法打开采集会话")
                : error);
    }

    s->captureSessionId = session.sessionId;
    s->captureOutputDirectory = session.outputDirectory;
    s->captureDocumentPath = session.documentPath;
    s->capturePagePaths = session.pagePaths;
    s->captureSaving = session.saving;
    s->captureRevision = session.revision;
    s->captureRunning = !session.frozen;
    s->captureKnownPages.clear();
    s->captureRemovedPages.clear();
    s->captureBaselineOrder.clear();
    s->captureBaselineFingerprints.clear();
    for (const CaptureSessionPage& capture : session.pages) {
        const PageId id = pageIdOf(capture);
        s->captureKnownPages.insert(id);
        s->captureBaselineOrder.append(id);
        const PageRecord* page = s->workspace.findPage(id);
        // Only pages that have their image get a baseline fingerprint now. The others get theirs
        // in appendCapturedPages, once they are materialized.
        if (page != nullptr && page->materializationState == static_cast<int>(PageMaterializationState::Materialized)) {
            s->captureBaselineFingerprints.insert(id, page->fingerprint);
        }
    }
    cancelPendingRectification(*s);
    // A copy, so the snapshot passed on stays the same while documentLoaded changes the state.
    const WorkspaceSnapshot loaded = s->snapshot();
    // The default handle marks this as a capture session: documentLoaded forgets the capture
    // fields only for a valid handle, and would otherwise wipe those just set.
    documentLoaded(WorkspaceOpenHandle{}, loaded);
    return EditActionResult::accepted();
}

// Merges a newer revision of the open session in a fixed order: departed pages, new pages, then
// pages whose image arrived or failed. The stored revision moves on only at the end, so a refused
// handoff can be delivered again.
EditActionResult EditWorkspaceFacade::appendCapturedPages(const CaptureSessionHandoff& handoff)
{
    const std::shared_ptr<State> s = state;
    const CaptureSessionRepository::Session& session = handoff.session;
    if (!s || !s->workspaceOpen() || !handoff.isUsable() || session.sessionId != s->captureSessionId) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_open", "当前编辑工作区不是该采集会话"));
    }
    // Repeated or late handoffs are accepted without effect, so an older revision cannot undo a
    // newer one.
    if (session.revision <= s->captureRevision) {
        return EditActionResult::accepted();
    }
    if (handoff.lease->store() != s->assetStore.get()) {
        return EditActionResult::refused(
            QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_open", "采集会话资产仓已经失效"));
    }
    const bool wasRunning = s->captureRunning;
    s->captureRunning = !session.frozen;
    // Puts the running flag back, since it was already changed for this handoff.
    const auto refuse = [&s, wasRunning](const QString& message) {
        s->captureRunning = wasRunning;
        return EditActionResult::refused(message);
    };
    bool changed = false;

    // Pages that left the session: those that never had an image leave the
    // workspace too; pages with an image stay, the user may be editing them.
    QSet<PageId> inHandoff;
    for (const CaptureSessionPage& capture : session.pages) {
        inHandoff.insert(pageIdOf(capture));
    }
    QList<PageId> departed;
    // Ids stay in captureKnownPages after they depart, so captureRemovedPages is what keeps a page
    // from being handled as departed again at each later revision.
    for (const PageId& id : std::as_const(s->captureKnownPages)) {
        if (!inHandoff.contains(id) && !s->captureRemovedPages.contains(id)) {
            departed.append(id);
        }
    }
    if (!departed.isEmpty()) {
        // A page the user has deleted is missing from the workspace, so the original snapshot is
        // asked whether it ever had an image. A page found in neither counts as imageless.
        const WorkspaceSnapshot original = s->workspace.originalSnapshot();
        QList<PageId> imageless;
        for (const PageId& id : departed) {
            const PageRecord* page = s->workspace.findPage(id);
            if (page == nullptr) {
                page = original.findPage(id);
            }
            if (page == nullptr
                || (!doc::domain::isNonBlank(page->imageAsset.hash)
                    && page->materializationState != static_cast<int>(PageMaterializationState::Materialized))) {
                imageless.append(id);
            }
        }
        QString error;
        if (!s->workspace.removeCapturePages(imageless, &error)) {
            return refuse(error);
        }
        changed = changed || !imageless.isEmpty();
        // Departed pages that stay because of their image are recorded too.
        for (const PageId& id : departed) {
            s->captureRemovedPages.insert(id);
        }
    }

    QList<PageRecord> appended;
    for (qsizetype i = 0; i < session.pages.size(); ++i) {
        const CaptureSessionPage& capture = session.pages.at(i);
        if (s->captureKnownPages.contains(pageIdOf(capture))) {
            continue;
        }
        // A page that claims to be ready must have its image held by the lease. The new pages are
        // gathered first and appended in one call, so one incomplete page keeps the whole group
        // out.
        if (capture.summary.state == static_cast<int>(CapturePageState::Ready)
            && (!doc::domain::isNonBlank(capture.imageAsset.hash) || !handoff.lease->contains(capture.imageAsset))) {
            return refuse(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_open",
                                                      "新采集页的资产租约不完整"));
        }
        appended.append(workspacePageFromCapture(capture, s->snapshot().sourcePath, static_cast<int>(i)));
    }
    if (!appended.isEmpty()) {
        QString error;
        if (!s->workspace.appendCapturePages(appended, &error)) {
            return refuse(error.isEmpty() ? QCoreApplication::translate(
                                                "Quillo::doc-app/facade/edit_workspace_facade_open", "无法追加新采集页")
                                          : error);
        }
        for (const CaptureSessionPage& capture : session.pages) {
            s->captureKnownPages.insert(pageIdOf(capture));
        }
        changed = true;
    }

    // Pages that became ready or failed since the last revision.
    const WorkspaceSnapshot current = s->snapshot();
    // The page pointers lead into the copy taken above, not into the live workspace, so the
    // commits below do not invalidate them. Pages deleted by the user are not found here, and
    // pages appended with their image are already materialized; both are skipped.
    for (const CaptureSessionPage& capture : session.pages) {
        const PageRecord* page = current.findPage(pageIdOf(capture));
        if (page == nullptr || page->materializationState == static_cast<int>(PageMaterializationState::Materialized)) {
            continue;
        }
        // A page that is ready but whose image the lease does not hold matches neither branch and
        // keeps its state until a later revision.
        if (isReadyWithImage(capture) && handoff.lease->contains(capture.imageAsset)) {
            MaterializationCommit commit;
            commit.workspaceId = current.workspaceId;
            commit.generation = current.generation;
            commit.page = page->id;
            // Names the image revision this result was made for, so the commit can be checked
            // against the page as it is now.
            commit.inputRevision = page->imageRevision;
            commit.image = capture.imageAsset;
            commit.physicalSize = physicalSizeOf(capture.imageAsset.size, pageDpi(capture.imageAsset.dpi));
            commit.colorMode = QStringLiteral("RGB");
            commit.analysis = captureAnalysis(capture);
            // The call stands to the left of the || on purpose: written the other way round, it
            // would be skipped as soon as changed is true, and later pages would never get their
            // images.
            changed = validateMaterializationResult(s->workspace, commit) || changed;
        } else if (capture.summary.state == static_cast<int>(CapturePageState::Failed)) {
            changed = validatePageLoadTarget(s->workspace, current.workspaceId, current.generation, page->id,
                                             page->imageRevision,
                                             static_cast<unsigned int>(PageMaterializationState::Failed))
                || changed;
        }
    }

    s->captureRevision = session.revision;
    // The baseline order is rebuilt from the session's present order, while existing fingerprints
    // are left alone.
    s->captureBaselineOrder.clear();
    for (const CaptureSessionPage& capture : session.pages) {
        const PageId id = pageIdOf(capture);
        s->captureBaselineOrder.append(id);
        const PageRecord* page = s->workspace.findPage(id);
        // The first fingerprint is kept. The user may have edited the page since, and taking its
        // present fingerprint would make the edited page pass for the captured one.
        if (!s->captureBaselineFingerprints.contains(id) && page != nullptr
            && page->materializationState == static_cast<int>(PageMaterializationState::Materialized)) {
            s->captureBaselineFingerprints.insert(id, page->fingerprint);
        }
    }

    // Must be worked out before the assignments below, which make both sides equal. A handoff that
    // changes neither pages nor these values causes no publication.
    const bool outputsChanged = s->captureOutputDirectory != session.outputDirectory
        || s->captureDocumentPath != session.documentPath || s->capturePagePaths != session.pagePaths
        || s->captureSaving != session.saving || wasRunning != s->captureRunning;
    s->captureOutputDirectory = session.outputDirectory;
    s->captureDocumentPath = session.documentPath;
    s->capturePagePaths = session.pagePaths;
    s->captureSaving = session.saving;
    if (changed || outputsChanged) {
        publishState(s);
    }
    return EditActionResult::accepted();
}

void EditWorkspaceFacade::sessionStateChanged(bool)
{
    if (state) {
        publishState(state);
    }
}

// With the session id cleared, a later handoff of the same session is opened afresh instead of
// being merged.
void EditWorkspaceFacade::forgetCaptureSession(State& s)
{
    s.captureSessionId = QUuid();
    s.captureOutputDirectory.clear();
    s.captureDocumentPath.clear();
    s.capturePagePaths.clear();
    s.captureSaving = false;
    s.captureRevision = 0;
    s.captureRunning = false;
    s.captureKnownPages.clear();
    s.captureRemovedPages.clear();
    s.captureBaselineOrder.clear();
    s.captureBaselineFingerprints.clear();
}

// Drops pictures, reads and queues that belong to the previous pages. Reads are cancelled before
// their tickets are cleared, because the ticket is the only handle on them here.
void EditWorkspaceFacade::resetPerDocumentState(State& s)
{
    s.thumbnailCache.clear();
    s.thumbnailLeases.clear();
    s.cancelRead(s.thumbnailTicket);
    s.cancelRead(s.prefetchTicket);
    s.cancelRead(s.pagePreviewSlot.ticket);
    s.cancelRead(s.imageToolPreviewSlot.ticket);
    // The slots are replaced only now, after the tickets inside them have been used to cancel the
    // reads.
    s.imageToolPreviewSlot = {};
    s.pagePreviewSlot = {};
    for (quint64 ticket : std::as_const(s.materializedThumbnailTickets)) {
        s.cancelRead(ticket);
    }
    for (quint64 ticket : std::as_const(s.annotationImageTickets)) {
        s.cancelRead(ticket);
    }
    s.materializedThumbnailTickets.clear();
    // These requests have no ticket; each shares a flag with its owner here, and setting it tells
    // the request that its result is no longer wanted. Clearing the list alone would not reach it.
    for (const std::shared_ptr<std::atomic<bool>>& dropped : std::as_const(s.sourceThumbnailRequests)) {
        dropped->store(true);
    }
    s.sourceThumbnailRequests.clear();
    s.annotationImageTickets.clear();
    s.annotationImages.clear();
    s.annotationImageScope.clear();
    s.thumbnailInFlight = false;
    s.prefetchQueue.clear();
    s.thumbnailLru.clear();
    s.visiblePages.clear();
    s.failedThumbnails.clear();
    // Work that remembers the earlier numbers can tell from the change that it is out of date.
    s.visibleGeneration->fetch_add(1);
    s.prefetchGeneration->fetch_add(1);
}

// Runs once the workspace holds the new snapshot. It empties the materialization queue in any
// case, so a plan given to materializationRequested must come after this call, not before.
void EditWorkspaceFacade::documentLoaded(const WorkspaceOpenHandle& handle, const WorkspaceSnapshot& snapshot)
{
    const std::shared_ptr<State> s = state;
    if (!s) {
        return;
    }
    if (handle.isValid()) {
        forgetCaptureSession(*s);
    }
    cancelOutputs(s);
    MaterializationQueue& queue = s->materializationQueue;
    // Has to come before the reset, which clears the old workspace id needed for cancelling. If
    // the queue already belongs to the loaded snapshot, its jobs are left running.
    if (s->materialization && !queue.workspaceId.isNull()
        && (queue.workspaceId != snapshot.workspaceId || queue.generation != snapshot.generation)) {
        s->materialization->cancelWorkspace(queue.workspaceId);
    }
    resetMaterializationQueue(*s);
    // resetMaterializationQueue leaves this field, so it is cleared here by hand.
    queue.inFlightPage = PageId();
    resetPerDocumentState(*s);
    // Operations that already belong to the loaded workspace and generation go on; the rest would
    // report on pages that are gone.
    for (const OperationContext& running : s->operations.runningOperations()) {
        if (running.workspaceId != snapshot.workspaceId || running.generation != snapshot.generation) {
            s->operations.cancel(running);
        }
    }
    cancelStaleImagePreview(*s);
    publishState(s);
}

// Replaces the queue with the plan instead of adding to it, and demands made earlier are dropped
// as well. A plan for another workspace or generation is ignored.
void EditWorkspaceFacade::materializationRequested(const WorkspaceMaterializationPlan& plan)
{
    const std::shared_ptr<State> s = state;
    if (!s || !s->alive || !s->materialization || !s->isCurrentIdentity(plan.workspaceId, plan.generation)) {
        return;
    }
    MaterializationQueue& queue = s->materializationQueue;
    queue.workspaceId = plan.workspaceId;
    queue.generation = plan.generation;
    queue.inFlight = false;
    queue.pages.clear();
    queue.demanded.clear();
    for (const PageId& id : plan.pageIds) {
        const PageRecord* page = s->workspace.findPage(id);
        // Keeps the plan's order but leaves out unknown, repeated and finished pages: a plan of A,
        // B, A, C with B already materialized queues A, C.
        if (page != nullptr && !queue.pages.contains(id) && !isMaterializedPage(*page)) {
            queue.pages.append(id);
        }
    }
    startNextMaterialization(s);
    publishState(s);
}

void EditWorkspaceFacade::textProbeDeferred(const WorkspaceId& workspaceId, quint64 generation,
                                            const QString& sourcePath, qint32 resumePage)
{
    continueTextProbe(state, DeferredTextProbe{workspaceId, generation, sourcePath, resumePage});
}

// Runs one step of the probe and calls itself again, through a timer or after a background step,
// until text is found, the pages run out or the workspace changes. The identity check at the top
// ends a probe whose document has been replaced.
void EditWorkspaceFacade::continueTextProbe(const std::shared_ptr<State>& s, const DeferredTextProbe& probe)
{
    if (!s || !s->alive || !s->isCurrentIdentity(probe.workspaceId, probe.generation)) {
        return;
    }
    const std::weak_ptr<State> weak = s;
    // Each page asked holds PDFium as long as a tile's drawing: the tiles in
    // view and the page moved to go first, and the probe asks a few pages
    // at a time between them.
    const MaterializationQueue& queue = s->materializationQueue;
    if (visibleThumbnailsPending(*s) || (queue.inFlight && queue.inFlightPage == s->snapshot().currentPageId)) {
        // Nothing is probed in this turn; the same probe comes back later with its position
        // unchanged. The weak pointer lets the facade go away while the timer waits.
        QTimer::singleShot(kTextProbeBackOffMs, QCoreApplication::instance(),
                           [weak, probe] { continueTextProbe(weak.lock(), probe); });
        return;
    }
    // The background part works on its own copy of the probe and does not touch the facade state,
    // which is used again only in the call posted to the application thread.
    doc::domain::startInBackground([weak, probe] {
        const doc::fileio::PdfTextProbeStep step
            = doc::fileio::probePdfText(probe.sourcePath, probe.nextPage, kTextProbePagesPerStep);
        postToApplication([weak, probe, step] {
            const std::shared_ptr<State> s = weak.lock();
            if (!s || !s->alive) {
                return;
            }
            // One page with text settles the question and ends the probe. Without text, a positive
            // nextPage continues from there; otherwise the probe stops and records nothing.
            if (step.hasText) {
                // The identity goes along because the workspace may have been replaced while the
                // step ran. State is published only if the workspace took the value.
                if (s->workspace.setSourceTextLayer(probe.workspaceId, probe.generation, true)) {
                    publishState(s);
                }
            } else if (step.nextPage > 0) {
                DeferredTextProbe next = probe;
                next.nextPage = step.nextPage;
                continueTextProbe(s, next);
            }
        });
    });
}

void EditWorkspaceFacade::sessionMessage(const WorkspaceSessionMessage& message)
{
    publishEvent(state, doc::ui::EditUiEvent(message));
}

} // namespace doc::app
