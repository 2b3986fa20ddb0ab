/*
 * Runs folder browsing and browse batches for the presenter and reports both through its signals.
 * Each service is installed once by handing over ownership, and calls made before that fail or do
 * nothing. openFolder stores the file to activate, and folderBrowseMessagePosted uses it once the
 * listing has loaded. The active flag and active file are shared with the handling of document
 * opens, which sets them so that returnToFolderBrowse can find its way back. Controller calls and
 * signals may run code that deletes the presenter, so a QPointer is checked before members are
 * touched again.
 */
#include "doc-ui/pages/edit/edit_workspace_presenter.h"

#include "doc-domain/records/error_text.h"

#include <QCoreApplication>
#include <QPointer>

namespace doc::ui {

namespace {

using doc::domain::setError;

// Methods with an error parameter call this first, so text left from an earlier call cannot be
// taken for a new failure.
void clearError(QString* error)
{
    if (error) {
        *error = QString();
    }
}

// Tells whether an id kept from earlier still belongs to the current listing.
bool listsFile(const doc::app::FolderBrowseState& state, const doc::app::BrowseFileId& id)
{
    for (const doc::app::FolderBrowseFile& file : state.files) {
        if (file.id == id) {
            return true;
        }
    }
    return false;
}

} // namespace

bool EditWorkspacePresenter::installBrowseBatch(std::unique_ptr<FileBatchCoordinator> runner, QString* error)
{
    clearError(error);
    // A second install is refused and the first runner stays. The refused one is destroyed along
    // with the parameter.
    if (browseBatchRunner_) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter_browse",
                                                    "浏览批处理服务已经安装"));
        return false;
    }
    // A QObject parent would delete the runner as well, and the unique_ptr would then delete it a
    // second time.
    if (!runner || runner->parent() != nullptr) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter_browse",
                                                    "浏览批处理服务必须非空且没有 QObject parent"));
        return false;
    }
    // Signals are connected straight to signals, so the runner's progress and result pass through
    // unchanged. Qt drops the connections when either object is destroyed.
    connect(runner.get(), &FileBatchCoordinator::progressStarted, this,
            &EditWorkspacePresenter::browseBatchProgressStarted);
    connect(runner.get(), &FileBatchCoordinator::progressChanged, this,
            &EditWorkspacePresenter::browseBatchProgressChanged);
    connect(runner.get(), &FileBatchCoordinator::finished, this, &EditWorkspacePresenter::browseBatchFinished);
    browseBatchRunner_ = std::move(runner);
    return true;
}

bool EditWorkspacePresenter::startBrowseBatch(const FileBatchRequest& request, QString* error)
{
    clearError(error);
    if (!browseBatchRunner_) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter_browse",
                                                    "浏览批处理服务尚未初始化"));
        return false;
    }
    if (request.sourceFiles.isEmpty()) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter_browse",
                                                    "浏览批处理目标为空"));
        return false;
    }
    // One batch runs at a time; a second request is refused, not queued.
    if (browseBatchRunner_->isRunning()) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter_browse",
                                                    "上一个批量任务还在进行中，请稍候。"));
        return false;
    }
    return browseBatchRunner_->start(request);
}

void EditWorkspacePresenter::cancelBrowseBatch()
{
    // The runner stays installed after a cancel, so another batch can be started once it no longer
    // reports itself as running.
    if (browseBatchRunner_) {
        browseBatchRunner_->cancel();
    }
}

bool EditWorkspacePresenter::installFolderBrowse(std::unique_ptr<doc::app::FolderBrowseDirectoryProvider> provider,
                                                 std::shared_ptr<doc::app::FolderPreviewLoader> loader,
                                                 std::unique_ptr<doc::app::FolderPreviewTaskExecutor> executor,
                                                 QString* error)
{
    clearError(error);
    if (folderBrowseController_) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter_browse",
                                                    "文件夹浏览服务已经安装"));
        return false;
    }
    if (!provider || !loader || !executor) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter_browse",
                                                    "文件夹浏览服务依赖不完整"));
        return false;
    }
    // The dependencies are stored before the controller is built, because it receives references
    // to the provider and executor objects. Do not replace these members while the controller
    // exists.
    directoryProvider_ = std::move(provider);
    previewLoader_ = std::move(loader);
    previewTaskExecutor_ = std::move(executor);
    // This presenter is passed as the event sink, which is how the folderBrowse and folderPreview
    // callbacks below get called.
    folderBrowseController_ = std::make_unique<doc::app::FolderBrowseController>(
        *directoryProvider_, previewLoader_, *previewTaskExecutor_, *this,
        doc::app::FolderPreviewCacheLimits{4, 134217728}, 4096);
    return true;
}

bool EditWorkspacePresenter::openFolder(const QString& folderPath, const QString& activatePath, QString* error)
{
    clearError(error);
    if (!folderBrowseController_) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter_browse",
                                                    "文件夹浏览服务尚未初始化"));
        return false;
    }
    // The old values are kept for a rollback: if file A was active and the new folder is refused,
    // A is active again afterwards.
    const bool wasActive = folderBrowseActive_;
    const doc::app::BrowseFileId previousFile = activeBrowseFile_;
    const QString previousActivation = pendingActivationPath_;
    // The fields are set before the controller is called, since it may report back during
    // openFolder and the callbacks read them.
    folderBrowseActive_ = true;
    activeBrowseFile_ = {};
    // A path of blanks becomes empty, which means no particular file is wanted and the first
    // listed one may be previewed.
    pendingActivationPath_ = activatePath.trimmed();

    const QPointer<EditWorkspacePresenter> self(this);
    const bool accepted = folderBrowseController_->openFolder(folderPath);
    // If the presenter was deleted during the call, neither the members nor the error text are
    // touched.
    if (!accepted && self) {
        folderBrowseActive_ = wasActive;
        activeBrowseFile_ = previousFile;
        pendingActivationPath_ = previousActivation;
        setError(error, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter_browse",
                                                    "无法打开所选文件夹"));
    }
    return accepted;
}

bool EditWorkspacePresenter::previewBrowseFile(const doc::app::BrowseFileId& id, QString* error)
{
    clearError(error);
    if (!folderBrowseController_ || id.isNull()) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter_browse",
                                                    "文件夹预览目标无效"));
        return false;
    }
    const QPointer<EditWorkspacePresenter> self(this);
    const bool valid = folderBrowseController_->requestPreview(id).isValid();
    if (!valid && self) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter_browse",
                                                    "无法启动所选文件的高清预览"));
    }
    return valid;
}

QString EditWorkspacePresenter::browseFilePath(const doc::app::BrowseFileId& id) const
{
    // An empty string stands for a missing service, a null id or an id that is not in the current
    // listing.
    if (!folderBrowseController_ || id.isNull()) {
        return {};
    }
    for (const doc::app::FolderBrowseFile& file : folderBrowseController_->state().files) {
        if (file.id == id) {
            return file.path;
        }
    }
    return {};
}

bool EditWorkspacePresenter::returnToFolderBrowse(QString* error)
{
    clearError(error);
    // Going back needs a file that was opened from the folder and is still listed; a cleared or
    // reloaded folder may no longer have it.
    if (!folderBrowseController_ || activeBrowseFile_.isNull()
        || !listsFile(folderBrowseController_->state(), activeBrowseFile_)) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter_browse",
                                                    "原文件夹浏览会话已经失效"));
        return false;
    }
    // Set before selectFile, so that any state reported during that call already shows the folder
    // view.
    folderBrowseActive_ = true;
    const QPointer<EditWorkspacePresenter> self(this);
    const bool valid = folderBrowseController_->selectFile(activeBrowseFile_).isValid();
    // valid is a local and can still be returned when the presenter is gone; resetting the flag
    // could not be done.
    if (!self) {
        return valid;
    }
    if (!valid) {
        // Undoes the switch, leaving the document view in place when the file cannot be selected.
        folderBrowseActive_ = false;
        setError(error, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter_browse",
                                                    "无法恢复原文件的目录预览"));
        return false;
    }
    return true;
}

void EditWorkspacePresenter::folderBrowseStateChanged(const doc::app::FolderBrowseState&)
{
    // The whole view state is rebuilt from the facade, so the listing passed in is not needed.
    // Without a facade, a default state is sent.
    emit stateChanged(state());
}

// The sink interface requires this override; the presenter does nothing when the busy flag
// changes.
void EditWorkspacePresenter::folderPreviewBusyChanged(bool)
{
}

void EditWorkspacePresenter::folderPreviewReady(const doc::app::FolderPreviewContext&, const QImage&, bool)
{
}

// Finishes what openFolder began: a loaded listing leads to an activation request, a first preview
// or a notice, after which the message is normally forwarded.
void EditWorkspacePresenter::folderBrowseMessagePosted(const doc::app::FolderBrowseMessage& message)
{
    const QPointer<EditWorkspacePresenter> self(this);
    if (message.kind == static_cast<int>(doc::app::FolderBrowseMessageKind::ListingFailed)) {
        // Drops the wanted file, so it is not looked for in some later listing.
        pendingActivationPath_.clear();
    } else if (message.kind == static_cast<int>(doc::app::FolderBrowseMessageKind::ListingLoaded)
               && folderBrowseActive_ && folderBrowseController_) {
        // Copied and cleared before anything is emitted, because a slot may call openFolder and
        // store a new path. It also makes the activation happen once, not again on a later load.
        const QString pendingPath = pendingActivationPath_;
        pendingActivationPath_.clear();
        const doc::app::FolderBrowseState& listing = folderBrowseController_->state();
        if (pendingPath.isEmpty()) {
            // An existing selection is left alone; only a non-empty listing with nothing selected
            // gets its first file previewed.
            if (!listing.files.isEmpty() && !listing.selectedFileId) {
                (void)folderBrowseController_->requestPreview(listing.files.first().id);
            }
        } else {
            const doc::app::BrowseFileId found = findBrowseFileByPath(listing, pendingPath);
            if (found.isNull()) {
                // The folder did load, but the wanted file is not in it. This notice takes the
                // place of the loaded message, which the return keeps from being forwarded.
                emit folderBrowseNotice(
                    {static_cast<int>(doc::app::FolderBrowseMessageKind::ListingFailed),
                     QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_presenter_browse",
                                                 "指定的采集文件已不在当前目录中")});
                return;
            }
            emit folderBrowseFileActivationRequested(found);
            if (!self) {
                return;
            }
        }
    }
    if (self) {
        // The slots get a copy that outlives the sender's message, should one of them destroy its
        // owner.
        const doc::app::FolderBrowseMessage copy = message;
        emit folderBrowseNotice(copy);
    }
}

} // namespace doc::ui
