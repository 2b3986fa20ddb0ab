/*
 * Turns the edit page's requests into facade calls and the facade's reports into Qt signals.
 * handleRequest picks a handler by the type held in the request, copies page identity and tool
 * fields into the facade's structures and answers at once. That answer only says whether the work
 * was accepted; later news arrives through workspaceStateChanged and workspaceEventOccurred.
 * Opening a document also involves the folder browser: handleRequest remembers the token of the
 * open, and the event handler settles the active browse file when the matching message arrives.
 * The facade may be null, so the public calls check it first, while handleBatch relies on the
 * check in handleRequest.
 */
#include "doc-ui/pages/edit/edit_workspace_presenter.h"

#include "doc-domain/records/value_rules.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <cstdlib>
#include <exception>

namespace doc::ui {

namespace {

using doc::app::EditActionResult;

// Translated when needed rather than at start-up, so it follows the language
// the user chose.
QString noFacade()
{
    return QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter", "编辑工作区尚未初始化");
}

// Inherits from a set of lambdas and merges their call operators into one overload set, so
// std::visit picks the handler by the type the variant holds. A request type that no lambda
// accepts stops the build instead of being dropped at run time.
template <typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets Overloaded{...} deduce its bases from the lambdas, whose types cannot be written out. C++17
// needs this guide for an aggregate.
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// For actions that report only success and text: the request id is 0 and the pending flag is
// false.
EditRequestResult fromAction(const EditActionResult& result)
{
    return {result.ok, result.message, 0, false};
}

// requestId stays 0 unless the caller named a job or preview, in which case it is echoed so that
// the refusal can be matched to it.
EditRequestResult refused(const QString& message, quint64 requestId = 0)
{
    return {false, message, requestId, false};
}

void registerMetaTypes()
{
    // The initialiser of a function-local static runs once per process, however many presenters
    // are built. The types are registered under their fully qualified names, as the signals spell
    // them, because queued connections must be able to find them.
    static const bool registered = [] {
        qRegisterMetaType<doc::ui::EditViewState>("doc::ui::EditViewState");
        qRegisterMetaType<doc::ui::EditUiEvent>("doc::ui::EditUiEvent");
        qRegisterMetaType<doc::app::FolderBrowseMessage>("doc::app::FolderBrowseMessage");
        qRegisterMetaType<doc::app::BrowseFileId>("doc::app::BrowseFileId");
        return true;
    }();
    (void)registered;
}

// Shared by preview and apply, so both address the page by the same four values: workspace,
// generation, page id and image revision.
doc::app::WorkspaceImageEditRequest imageEditRequest(const ImageToolRequestFields& fields, bool preview)
{
    doc::app::WorkspaceImageEditRequest request;
    request.workspaceId = fields.target.workspaceId;
    request.generation = static_cast<quint64>(fields.target.generation);
    request.pageId = fields.target.pageId;
    request.imageRevision = static_cast<quint64>(fields.target.revision);
    request.invocation.type = fields.tool;
    request.invocation.scope = doc::domain::ToolScope::SinglePage;
    request.invocation.parameters = fields.parameters;
    request.invocation.selection = fields.selection;
    request.invocation.preview = preview;
    // The scale counts for previews only. With previewScale 0.5 a preview runs at 0.5, while
    // applying the same fields runs at 1.0, so a reduced scale cannot reach the stored page.
    request.invocation.previewScale = preview ? fields.previewScale : 1.0;
    request.label = fields.label;
    return request;
}

QString comparablePath(const QString& path)
{
    // canonicalFilePath resolves links and "..", so "/a/b/../c.pdf" and "/a/c.pdf" compare equal.
    // It is empty for a file that does not exist; without the fallback to the absolute path, two
    // different missing files would both give an empty string and match.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

doc::app::BrowseFileId findBrowseFileByPath(const doc::app::FolderBrowseState& listing, const QString& path)
{
    // The wanted path is resolved once, but each listed file costs a file system lookup until one
    // matches, so avoid calling this in tight loops.
    const QString wanted = comparablePath(path);
    for (const doc::app::FolderBrowseFile& file : listing.files) {
        if (comparablePath(file.path) == wanted) {
            return file.id;
        }
    }
    return {};
}

EditWorkspacePresenter::EditWorkspacePresenter(std::unique_ptr<doc::app::EditWorkspaceFacade> facade,
                                               QObject* parent)
    : QObject(parent)
    , facade_(std::move(facade))
{
    // Registration comes before setObserver, so a report that arrives as soon as the observer is
    // attached can already pass through a queued connection.
    registerMetaTypes();
    if (facade_) {
        facade_->setObserver(this);
    }
}

EditWorkspacePresenter::~EditWorkspacePresenter()
{
    // The teardown order matters. The batch runner and the browse controller go first, since both
    // report into this object and the controller was built on the provider, loader and executor
    // released below.
    if (browseBatchRunner_) {
        browseBatchRunner_->cancel();
        browseBatchRunner_.reset();
    }
    // shutdown runs while the provider and executor still exist; the controller was given
    // references to them, so releasing them earlier would leave those dangling.
    if (folderBrowseController_) {
        folderBrowseController_->shutdown();
        folderBrowseController_.reset();
    }
    previewTaskExecutor_.reset();
    previewLoader_.reset();
    directoryProvider_.reset();
    // The facade may not outlive this observer, and a failure here would
    // leave it reporting into a dead object: end the process instead.
    try {
        // Detaching first keeps the facade from calling back into a half-destroyed presenter while
        // it is itself being destroyed.
        if (facade_) {
            facade_->setObserver(nullptr);
        }
        facade_.reset();
    } catch (...) {
        std::abort();
    }
}

EditViewState EditWorkspacePresenter::state()
{
    if (!facade_) {
        return {};
    }
    return buildViewState(facade_->currentState());
}

// The variant is visited as an lvalue, so handlers take non-const references and may move images
// out of it. The caller must treat the request as used up afterwards.
EditRequestResult EditWorkspacePresenter::handleRequest(EditUiRequest&& request)
{
    if (!facade_) {
        return refused(noFacade());
    }
    doc::app::EditWorkspaceFacade& facade = *facade_;
    return std::visit(
        Overloaded{
            [&](doc::app::WorkspaceOpenRequest& open) {
                const doc::app::WorkspaceOpenHandle handle = facade.openDocument(open);
                if (!handle.isValid()) {
                    return refused(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter",
                                                               "打开请求无效或无法启动"));
                }
                // The open is tracked only while a folder listing exists, because its outcome
                // decides what happens to that listing. Opening a listed file while browsing
                // stores that file's id, which later allows a return to the folder. Opening a path
                // outside the listing, or opening while browsing is not active, stores a null id,
                // and a successful open then clears the folder.
                if (folderBrowseController_ && !folderBrowseController_->state().listingId.isNull()) {
                    pendingOpenId_ = handle.requestToken;
                    pendingOpenBrowseFile_ =
                        folderBrowseActive_ ? findBrowseFileByPath(folderBrowseController_->state(), open.sourcePath)
                                            : doc::app::BrowseFileId{};
                }
                // The type is spelled out because a lambda cannot deduce its return type from a
                // bare braced list, and std::visit needs the same return type from each handler.
                return EditRequestResult{true, QString(), 0, false};
            },
            [&](SelectPageRequest& select) { return fromAction(facade.setCurrentPage(select.pageId)); },
            [&](ImagePreviewRequest& preview) {
                QString message;
                // An id of 0 means the preview did not start, and message then carries the
                // facade's text. Any other id is the one to pass in a later
                // CancelImagePreviewRequest.
                const quint64 id = facade.requestImagePreview(imageEditRequest(preview, true), &message);
                return EditRequestResult{id != 0, message, id, false};
            },
            [&](ImageApplyRequest& apply) {
                QString message;
                const doc::app::ImageEditJob job = facade.applyImage(imageEditRequest(apply, false), &message);
                return EditRequestResult{job.isValid(), message, job.requestId, false};
            },
            [&](SelectionResultCommitRequest& commit) {
                doc::app::WorkspaceSelectionCommitRequest forwarded;
                forwarded.workspaceId = commit.target.workspaceId;
                forwarded.generation = static_cast<quint64>(commit.target.generation);
                forwarded.pageId = commit.target.pageId;
                forwarded.imageRevision = static_cast<quint64>(commit.target.revision);
                // Moving the image leaves no second reference to the pixels in the request, which
                // is discarded after this call.
                forwarded.image = std::move(commit.result);
                forwarded.historyName = commit.label;
                return fromAction(facade.commitSelectionResult(forwarded));
            },
            [&](PageBatchRequest& batch) { return handleBatch(batch); },
            [&](CancelDocumentBatchRequest& cancel) {
                // Id 0 is turned down before the facade is asked, and the answer carries id 0.
                // Cancelling job 7 after it has ended is a different refusal, which carries 7 so
                // the page can tell which job it concerns.
                if (cancel.jobId == 0) {
                    return refused(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter",
                                                               "文档批处理请求序号无效"));
                }
                if (!facade.cancelDocumentBatch(cancel.jobId)) {
                    return refused(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter",
                                                               "目标文档批处理已经结束或被替代"),
                                   cancel.jobId);
                }
                return EditRequestResult{true, QString(), cancel.jobId, false};
            },
            [&](BlankPageDetectionRequest& blank) {
                QString message;
                const doc::app::OperationContext context = facade.detectBlankPages(blank, &message);
                // Only acceptance is reported here; the operation context is not passed on, so the
                // request id stays 0.
                return EditRequestResult{context.isValid(), message, 0, false};
            },
            [&](PageRecognitionRequest& recognition) {
                doc::app::WorkspaceRecognitionRequest forwarded;
                forwarded.workspaceId = recognition.target.workspaceId;
                forwarded.generation = static_cast<quint64>(recognition.target.generation);
                forwarded.pageId = recognition.target.pageId;
                forwarded.imageRevision = static_cast<quint64>(recognition.target.revision);
                forwarded.kind = recognition.kind;
                // As with a selection commit, the image is handed over rather than shared, and the
                // request no longer holds it.
                forwarded.image = std::move(recognition.image);
                QString message;
                const doc::app::OperationContext context = facade.recognizePage(forwarded, &message);
                return EditRequestResult{context.isValid(), message, 0, false};
            },
            [&](doc::app::WorkspaceInsertPagesRequest& insert) { return fromAction(facade.insertPages(insert)); },
            [&](CancelImagePreviewRequest& cancel) {
                if (cancel.previewRequestId == 0) {
                    return refused(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter",
                                                               "图像预览请求序号无效"));
                }
                // A false answer is a normal race: the preview may have finished or been replaced
                // between the click and this call. The id is echoed so that a newer preview is not
                // mistaken for the refused one.
                if (!facade.cancelImagePreview(cancel.previewRequestId)) {
                    return refused(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter",
                                                               "目标图像预览已经结束或被替代"),
                                   cancel.previewRequestId);
                }
                return EditRequestResult{true, QString(), cancel.previewRequestId, false};
            },
            [&](MovePageRequest& move) { return fromAction(facade.movePages(move.pageId, move.beforePageId)); },
            [&](DeletePagesRequest& remove) {
                return fromAction(facade.deletePages(remove.pageIds, remove.nextCurrentPageId, remove.label));
            },
            [&](doc::app::WorkspacePageSplitRequest& split) { return fromAction(facade.splitPage(split)); },
            [&](doc::app::WorkspacePageMergeRequest& merge) { return fromAction(facade.mergePages(merge)); },
            [&](doc::app::AnnotationEditRequest& annotations) {
                const doc::app::AnnotationEditResult result = facade.setAnnotationLayer(annotations);
                // The one handler whose pending flag can be true: an annotation edit can be
                // accepted while its result is still outstanding.
                return EditRequestResult{result.accepted, result.message, 0, result.pending};
            },
            [&](doc::app::WorkspacePageRectificationRequest& rectify) {
                return fromAction(facade.rectifyPage(rectify));
            },
            [&](UndoRequest&) { return fromAction(facade.undo()); },
            [&](RedoRequest&) { return fromAction(facade.redo()); },
            [&](ResetToOriginalRequest&) { return fromAction(facade.resetToOriginal()); },
            [&](SaveRequest&) { return fromAction(facade.save()); },
            [&](CancelSaveRequest&) {
                // cancelSave gives only a yes or no, so the explanation for a refusal is supplied
                // here. Cancelling an export works the same way.
                return facade.cancelSave()
                           ? EditRequestResult{true, QString(), 0, false}
                           : refused(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter",
                                                                 "保存已结束或已进入文件发布阶段"));
            },
            [&](doc::app::WorkspaceExportRequest& exportRequest) {
                return fromAction(facade.exportDocument(exportRequest));
            },
            [&](CancelExportRequest&) {
                return facade.cancelExport()
                           ? EditRequestResult{true, QString(), 0, false}
                           : refused(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter",
                                                                 "导出任务已结束或不可取消"));
            },
        },
        request);
}

// Checks every target against one snapshot before anything starts, so a single stale page refuses
// the whole batch and no page is processed. Call it only through handleRequest, which has already
// ruled out a null facade.
EditRequestResult EditWorkspacePresenter::handleBatch(const PageBatchRequest& request)
{
    const doc::app::WorkspaceViewState current = facade_->currentState();
    if (!current.documentOpen || request.targets.isEmpty()) {
        return refused(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter",
                                                   "文档批处理没有有效工作区或目标页"));
    }
    // Refers into the local copy of the state, so current must stay alive as long as snapshot and
    // the page pointers found in it are used.
    const doc::domain::WorkspaceSnapshot& snapshot = current.snapshot;
    QList<doc::domain::PageId> pages;
    pages.reserve(request.targets.size());
    for (const BatchPageTarget& target : request.targets) {
        // Targets collected under generation 3 are refused once the workspace is at generation 4,
        // even if their page ids still exist.
        if (!target.isComplete() || target.workspaceId != snapshot.workspaceId
            || static_cast<quint64>(target.generation) != snapshot.generation) {
            return refused(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter",
                                                       "批处理页面属于旧工作区或旧代际"));
        }
        const doc::domain::PageRecord* page = snapshot.findPage(target.pageId);
        // The null test must come first, as the other tests read the page. A target taken at
        // revision 5 fails when the page is at 6, since its pixels have changed. The page must
        // also be materialized and have a non-blank image hash.
        if (!page || page->imageRevision != static_cast<quint64>(target.revision)
            || page->materializationState != static_cast<int>(doc::domain::PageMaterializationState::Materialized)
            || !doc::domain::isNonBlank(page->imageAsset.hash)) {
            return refused(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter",
                                                       "批处理页面尚未准备完成或像素已变化"));
        }
        // Target order is kept, and a page listed twice is added twice.
        pages.append(target.pageId);
    }
    // The batch carries page ids but no generation or revision, so the checks in the loop are what
    // tie it to the pages the user saw. Start it straight after them.
    doc::app::DocumentBatchRequest batch;
    batch.tool.type = request.tool;
    batch.tool.scope = doc::domain::ToolScope::DocumentBatch;
    batch.tool.parameters = request.parameters;
    batch.tool.selection = request.selection;
    batch.tool.preview = false;
    batch.tool.previewScale = 1.0;
    batch.pages = pages;
    batch.label = request.label;
    QString message;
    const doc::app::DocumentBatchJob job = facade_->applyDocumentBatch(batch, &message);
    return {job.isValid(), message, job.jobId, false};
}

void EditWorkspacePresenter::updateVisiblePages(const doc::domain::WorkspaceId& workspaceId, qint64 generation,
                                                const QList<doc::domain::PageId>& pageIds)
{
    // There is no result to report through, so without a facade the call is dropped silently.
    if (facade_) {
        facade_->updateVisiblePages(workspaceId, static_cast<quint64>(generation), pageIds);
    }
}

EditActionResult EditWorkspacePresenter::openCaptureSession(const doc::app::CaptureSessionHandoff& handoff,
                                                            const doc::domain::PageId& pageToShow)
{
    if (!facade_) {
        return EditActionResult::refused(noFacade());
    }
    // Only the uuid of the page to show is handed on.
    return facade_->openCaptureSession(handoff, pageToShow.uuid);
}

EditActionResult EditWorkspacePresenter::appendCaptureSessionPages(const doc::app::CaptureSessionHandoff& handoff)
{
    if (!facade_) {
        return EditActionResult::refused(noFacade());
    }
    return facade_->appendCapturedPages(handoff);
}

doc::app::WorkspacePrintSnapshot EditWorkspacePresenter::capturePrintSnapshot(const doc::app::PrintSnapshotRequest& request,
                                                                              QString* error)
{
    // error is optional and must be tested before it is written. The empty snapshot returned here
    // is the same as a default-constructed one, so the error text is what explains it.
    if (!facade_) {
        if (error) {
            *error = noFacade();
        }
        return {};
    }
    return facade_->capturePrintSnapshot(request, error);
}

doc::app::OutputPreviewResult EditWorkspacePresenter::captureOutputSnapshot(const doc::app::OutputPreviewRequest& request,
                                                                           QString* error)
{
    // Follows the same rule as capturePrintSnapshot: a default result, plus a message if the
    // caller asked for one.
    if (!facade_) {
        if (error) {
            *error = noFacade();
        }
        return {};
    }
    return facade_->captureOutputSnapshot(request, error);
}

EditActionResult EditWorkspacePresenter::prepareOutputPages()
{
    if (!facade_) {
        return EditActionResult::refused(noFacade());
    }
    return facade_->prepareOutputPages();
}

EditActionResult EditWorkspacePresenter::prepareSelectedOutputPages(const QList<doc::domain::PageId>& pageIds)
{
    if (!facade_) {
        return EditActionResult::refused(noFacade());
    }
    return facade_->prepareSelectedOutputPages(pageIds);
}

bool EditWorkspacePresenter::requestSafeLeave(doc::app::EditLeaveAction action, doc::app::ISafeLeavePrompt* prompt,
                                              QString* error)
{
    // A false return means the request was not taken, so the caller must not wait for an outcome
    // event.
    if (!facade_) {
        if (error) {
            *error = noFacade();
        }
        return false;
    }
    return facade_->requestSafeLeave(action, prompt, error);
}

void EditWorkspacePresenter::workspaceStateChanged(const doc::app::WorkspaceViewState& facadeState)
{
    // The view is a local, so the reference given to the slots stays valid even if one of them
    // triggers another state report or deletes this presenter.
    const EditViewState view = buildViewState(facadeState);
    emit stateChanged(view);
}

// Settles a pending open before passing the event on, so uiEvent slots that ask for the state
// already see the new browse fields.
void EditWorkspacePresenter::workspaceEventOccurred(const EditUiEvent& event)
{
    const QPointer<EditWorkspacePresenter> self(this);
    // Only the latest tracked open counts. If opens with tokens 4 and 5 were requested, a message
    // for 4 leaves the browse fields alone and is merely forwarded.
    if (const auto* message = std::get_if<doc::app::WorkspaceSessionMessage>(&event);
        message && pendingOpenId_ != 0 && message->handle.requestToken == pendingOpenId_) {
        // The pending fields are copied and cleared before any signal goes out. A slot may start
        // another open, and clearing them afterwards would wipe that new token.
        const doc::app::BrowseFileId pendingFile = pendingOpenBrowseFile_;
        pendingOpenId_ = 0;
        pendingOpenBrowseFile_ = {};
        // Any other kind of message still ends the tracking, but leaves the folder view as it was.
        if (message->kind == doc::app::WorkspaceSessionMessageKind::Opened && folderBrowseController_) {
            folderBrowseActive_ = false;
            if (!pendingFile.isNull()) {
                activeBrowseFile_ = pendingFile;
                // Only presenter fields have changed at this point, so the new view has to be
                // announced by hand.
                emit stateChanged(state());
            } else {
                activeBrowseFile_ = {};
                folderBrowseController_->clearFolder();
            }
        }
    }
    // Slots run by the calls above may delete this presenter, and emitting from a deleted object
    // is undefined.
    if (self) {
        // The event belongs to the caller. A copy on the stack stays valid for later slots even if
        // an earlier one destroys the original's owner.
        const EditUiEvent copy = event;
        emit uiEvent(copy);
    }
}

} // namespace doc::ui
