/*
 * Flattens one page of the open workspace into two or more new pages and commits them as a single
 * edit command. rectifyPage checks the request, pins the source image with a lease and registers a
 * PageStructure operation, then preparePageRectification does the slow work through QtConcurrent
 * without touching State. A QFutureWatcher hands the result to commitPageRectification, which
 * checks that the operation and the page are still current before it changes the document.
 * Cancelling works through an atomic flag, shared by State and the worker, and through the
 * operation registry, which makes a late result stale.
 */
#include "doc-app/facade/edit_workspace_facade_state.h"

#include "doc-app/workspace/edit_command.h"
#include "doc-imaging/book/single_page_rectification_engine.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace doc::app {

// The flattened pages of one rectification, stored and waiting for their
// commit; dropping it releases every image that was not committed.
struct PreparedPageRectification {
    OperationContext context;
    WorkspacePageRectificationDisposition disposition = WorkspacePageRectificationDisposition::KeepOriginal;
    PageId sourcePage;
    // Image revision the pixels were read at. A replacement passes it on with sourcePage, so the
    // command names the exact state it was made from.
    quint64 sourceRevision = 0;
    QList<PageRecord> pages;
    QHash<QString, QImage> thumbnails;
    // Must stay with the pages until the command has been applied; the commit holds this struct
    // until it returns.
    std::vector<std::unique_ptr<doc::fileio::ImageAssetLease>> assetLeases;
    // Checked before error at the commit: a cancelled result may carry a message in error and
    // still counts as cancelled, not as failed.
    bool cancelled = false;
    QString error;
};

namespace {

const QString kRectificationKey = QStringLiteral("workspace-page-rectification");

// Runs on a pool thread and uses only its arguments. It never returns null: a failure is told in
// error, a stop in cancelled, and pages is filled only when every step succeeded, so the commit
// can close the operation in each case.
std::shared_ptr<PreparedPageRectification>
preparePageRectification(const std::shared_ptr<doc::fileio::ImageAssetStore>& store,
                         const WorkspacePageRectifier& rectifier, const OperationContext& context,
                         WorkspacePageRectificationDisposition disposition, const PageRecord& page,
                         const std::shared_ptr<doc::fileio::ImageAssetLease>& sourceLease,
                         const std::shared_ptr<std::atomic<bool>>& cancelRequested)
{
    auto prepared = std::make_shared<PreparedPageRectification>();
    prepared->context = context;
    prepared->disposition = disposition;
    prepared->sourcePage = page.id;
    prepared->sourceRevision = page.imageRevision;
    if (!store || !rectifier || !sourceLease || sourceLease->store() == nullptr) {
        prepared->error = QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_rectification",
                                                      "自动展平任务依赖不完整");
        return prepared;
    }
    // A missing flag counts as not cancelled. The same test is handed to the resource governor, so
    // a request waiting there can see the cancel too.
    const auto isCancelled = [cancelRequested] { return cancelRequested && cancelRequested->load(); };
    if (isCancelled()) {
        prepared->cancelled = true;
        return prepared;
    }
    // Held through reading, flattening and storing.
    const std::shared_ptr<doc::integration::ImageResourceGovernor::Lease> reservation =
        doc::integration::ImageResourceGovernor::instance()->acquire(
            doc::integration::ImageResourceKind::processingEstimate,
            doc::integration::ImageResourceGovernor::estimateProcessingBytes(page.pixelSize), isCancelled);
    // No reservation is reported as a cancel without text, which the commit turns into status 1
    // with an empty message.
    if (!reservation) {
        prepared->cancelled = true;
        return prepared;
    }
    const ImageReadResult read = ImageReadService::forStore(store)->readOriginal(page.imageAsset);
    const QImage image = read.image();
    if (image.isNull()) {
        prepared->error =
            read.error.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_rectification",
                                              "无法读取自动展平源图")
                : read.error;
        return prepared;
    }
    // The raw pointer is good for the whole call, because the task's closure owns a share of the
    // flag.
    const WorkspacePageRectificationResult result = rectifier(image, cancelRequested.get());
    // The flag is read again because the rectifier can return complete pages although a cancel
    // came in while it ran; those pages are then dropped before anything is stored.
    if (result.cancelled || isCancelled()) {
        prepared->cancelled = true;
        prepared->error = result.message;
        return prepared;
    }
    // A message means failure even when pages came with it, and a single page is no useful result.
    // One page and no message gives the default error below; two pages and no message go on to be
    // stored.
    if (!result.message.isEmpty() || result.pages.size() < 2) {
        prepared->error =
            result.message.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_rectification",
                                              "未能安全生成多个展平页面")
                : result.message;
        return prepared;
    }
    QList<InsertPageImage> images;
    for (const QImage& flattened : result.pages) {
        InsertPageImage item;
        item.image = flattened;
        // The new pages all keep the path and page index of the page they came from.
        item.sourcePath = page.source.path;
        item.sourcePageIndex = page.source.pageIndex;
        // A missing resolution falls back to 300: a page with dpi 0 is stored with 300, one with
        // 150 keeps 150.
        item.dpi = page.dpi < 1 ? 300 : page.dpi;
        images.append(item);
    }
    // Collected apart from prepared, so a write that fails midway leaves no pages in the result,
    // and the leases taken so far go when scratch does.
    PreparedInsertPages scratch;
    if (!writeInsertPageImages(store, images, &scratch)) {
        prepared->error =
            scratch.error.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_rectification",
                                              "无法无损保存自动展平页面")
                : scratch.error;
        return prepared;
    }
    prepared->pages = std::move(scratch.pages);
    prepared->thumbnails = std::move(scratch.thumbnails);
    prepared->assetLeases = std::move(scratch.assetLeases);
    return prepared;
}

} // namespace

// Accepted means only that the work has started; the result comes later as an event. The checks
// stand before the operation is registered, so a refusal has no operation to take back.
EditActionResult EditWorkspaceFacade::rectifyPage(const WorkspacePageRectificationRequest& request)
{
    // This local share keeps State alive to the end of the call, even if the facade lets go of it
    // meanwhile.
    const std::shared_ptr<State> s = state;
    if (!s || !s->alive || !s->workspaceOpen()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_rectification", "当前没有打开的编辑工作区"));
    }
    if (!s->pageRectifier) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_rectification", "自动展平执行器不可用"));
    }
    // Only the two named dispositions: anything else must not reach the
    // destructive replacement of the original page.
    if (request.disposition != WorkspacePageRectificationDisposition::KeepOriginal
        && request.disposition != WorkspacePageRectificationDisposition::ReplaceOriginal) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_rectification", "自动展平页面处理方式无效"));
    }
    if (!s->isCurrentIdentity(request.workspaceId, request.generation)) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_rectification", "自动展平请求所属工作区已经失效"));
    }
    const WorkspaceSnapshot& snapshot = s->snapshot();
    if (!snapshot.editable) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_rectification", "当前文档不允许自动展平"));
    }
    const PageRecord* page = snapshot.findPage(request.page);
    // Revision 0 is refused by itself, so an unset request cannot match by chance. With the page
    // at revision 4, a request made at 3 is refused, since the user saw other pixels.
    if (page == nullptr || request.expectedImageRevision == 0 || request.expectedImageRevision != page->imageRevision
        || !isMaterializedPage(*page)) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_rectification", "自动展平目标页或像素版本已经失效"));
    }
    // pendingRectification has room for one task. A second start would overwrite the first one's
    // cancel flag and leave that worker without a way to be stopped.
    if (s->operations.hasRunning(OperationKind::PageStructure)) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_rectification", "已有页面结构任务正在处理"));
    }
    QString leaseError;
    // Taken before the operation begins and later moved into the task, so the source image stays
    // held while the worker reads it, even if the page leaves the document meanwhile.
    std::shared_ptr<doc::fileio::ImageAssetLease> sourceLease =
        doc::fileio::ImageAssetLease::acquire(s->assetStore, {page->imageAsset}, &leaseError);
    if (!sourceLease) {
        return EditActionResult::refused(
            leaseError.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_rectification",
                                              "无法保护自动展平源图资产")
                : leaseError);
    }
    // The page and its revision go into the context, so the commit can ask with isCurrentForPage
    // whether the page is still the one that was flattened.
    const OperationContext context = s->operations.begin(OperationKind::PageStructure, kRectificationKey,
                                                         snapshot.workspaceId, snapshot.generation, page->id,
                                                         request.expectedImageRevision);
    if (!context.isValid()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_rectification", "无法登记自动展平任务"));
    }
    // Shared ownership lets State drop its record while the worker still reads the flag; atomic
    // because the two sides run on different threads.
    auto cancelRequested = std::make_shared<std::atomic<bool>>(false);
    s->pendingRectification = PendingRectification{context, cancelRequested};

    using Watcher = QFutureWatcher<std::shared_ptr<PreparedPageRectification>>;
    // Belongs to the application and not to the facade, so it can outlive the workspace. Its
    // callback holds State weakly and does not keep it alive.
    auto* watcher = new Watcher(QCoreApplication::instance());
    const std::weak_ptr<State> weak = s;
    // Connected before setFuture, so a task that ends at once is not missed. The application
    // object as context makes the callback run on its thread, where State may be changed.
    QObject::connect(watcher, &Watcher::finished, QCoreApplication::instance(), [weak, watcher] {
        std::shared_ptr<PreparedPageRectification> prepared = watcher->result();
        watcher->deleteLater();
        commitPageRectification(weak, std::move(prepared));
    });
    // The page record is copied into the task: the snapshot it points into may change as soon as
    // this method returns.
    watcher->setFuture(QtConcurrent::run([store = s->assetStore, rectifier = s->pageRectifier, context,
                                          disposition = request.disposition, record = *page,
                                          sourceLease = std::move(sourceLease), cancelRequested] {
        return preparePageRectification(store, rectifier, context, disposition, record, sourceLease,
                                        cancelRequested);
    }));
    publishState(s);
    return EditActionResult::accepted();
}

// Sends one outcome with status 0 for committed, 1 for cancelled or 2 for failed. A result that is
// out of date ends without an event.
void EditWorkspaceFacade::commitPageRectification(const std::weak_ptr<State>& weak,
                                                  std::shared_ptr<PreparedPageRectification> prepared)
{
    const std::shared_ptr<State> s = weak.lock();
    // After cancelPendingRectification the context is no longer current, so a late result stops
    // here; its images go with the last share of prepared.
    if (!s || !s->alive || !prepared || !s->operations.isCurrent(prepared->context)) {
        return;
    }
    WorkspacePageRectificationOutcome outcome;
    outcome.context = prepared->context;
    outcome.disposition = prepared->disposition;
    // Failure is the starting value. Only a cancel or a successful applyCommand below changes it.
    outcome.status = 2;
    if (prepared->cancelled) {
        outcome.status = 1;
        outcome.message = prepared->error;
    } else if (!prepared->error.isEmpty()) {
        outcome.message = prepared->error;
    } else if (!s->operations.isCurrentForPage(prepared->context, s->snapshot())) {
        // The page changed or went while it was flattened: nothing to report.
        s->operations.cancel(prepared->context);
        clearPendingRectification(*s);
        publishState(s);
        return;
    } else {
        EditCommand command;
        if (prepared->disposition == WorkspacePageRectificationDisposition::KeepOriginal) {
            const QList<PageRecord>& pages = s->snapshot().pages;
            // The new pages go right after their source. With pages A, B, C and source B,
            // beforePage becomes C; with source C no page follows, so it keeps its default value.
            PageId beforePage;
            for (qsizetype i = 0; i + 1 < pages.size(); ++i) {
                if (pages.at(i).id == prepared->sourcePage) {
                    beforePage = pages.at(i + 1).id;
                    break;
                }
            }
            command.historyName = QCoreApplication::translate(
                "Quillo::doc-app/facade/edit_workspace_facade_rectification", "自动展平并插入页面");
            command.change = PageInsertion{prepared->pages, beforePage};
        } else {
            command.historyName = QCoreApplication::translate(
                "Quillo::doc-app/facade/edit_workspace_facade_rectification", "自动展平并替换原图");
            command.change = PageReplacement{prepared->sourcePage, prepared->sourceRevision, prepared->pages};
        }
        QString error;
        // Page ids and thumbnails are taken over only after the command succeeded, so a refused
        // command leaves no thumbnails of pages that are not in the document.
        if (s->workspace.applyCommand(command, &error)) {
            outcome.status = 0;
            for (const PageRecord& page : prepared->pages) {
                outcome.resultPages.append(page.id);
            }
            for (auto it = prepared->thumbnails.cbegin(); it != prepared->thumbnails.cend(); ++it) {
                storeThumbnail(*s, it.key(), it.value());
            }
        } else {
            outcome.message =
                error.isEmpty()
                    ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_rectification",
                                                  "自动展平页面提交失败")
                    : error;
        }
    }
    // The operation and its record end before anything is published. Observers then see a finished
    // task, and one that starts the next rectification from the event is not turned away as busy.
    s->operations.finish(prepared->context);
    clearPendingRectification(*s);
    publishStateThenEvent(s, doc::ui::EditUiEvent(std::move(outcome)));
}

// The returned function captures nothing and builds its engine on each call, so it can run on a
// pool thread after the facade is gone.
WorkspacePageRectifier EditWorkspaceFacade::productionPageRectifier()
{
    return [](const QImage& page, const std::atomic<bool>* cancelRequested) {
        // The engine of the default models directory over the process-wide
        // page segmenter; every page it finds is flattened.
        const doc::imaging::SinglePageRectificationEngine engine;
        const doc::imaging::SinglePageRectificationResult result = engine.rectify(page, true, cancelRequested);
        WorkspacePageRectificationResult rectified;
        rectified.cancelled = result.failure == doc::imaging::SinglePageRectificationFailure::Cancelled;
        // When no page was found and the engine gave no text, message stays empty, and the page
        // count check in preparePageRectification supplies the error.
        if (result.pages.isEmpty() || result.failure != doc::imaging::SinglePageRectificationFailure::None
            || !result.message.isEmpty() || result.originalKept) {
            rectified.message = result.message;
        }
        for (const doc::imaging::RectifiedPage& flattened : result.pages) {
            // Empty images do not count as pages: two found pages with one of them null leave one,
            // which is below the minimum of two.
            if (!flattened.image.isNull()) {
                rectified.pages.append(flattened.image);
            }
        }
        return rectified;
    };
}

// Does nothing when no rectification is pending. It raises the flag so the worker can stop early,
// and cancels the operation so that a result which still arrives is ignored; it does not wait for
// the worker.
void EditWorkspaceFacade::cancelPendingRectification(State& s)
{
    if (!s.pendingRectification) {
        return;
    }
    if (s.pendingRectification->cancelRequested) {
        s.pendingRectification->cancelRequested->store(true);
    }
    s.operations.cancel(s.pendingRectification->context);
    s.pendingRectification.reset();
}

// For work that has already ended: it only forgets the record, without raising the flag or
// touching the operation.
void EditWorkspaceFacade::clearPendingRectification(State& s)
{
    s.pendingRectification.reset();
}

} // namespace doc::app
