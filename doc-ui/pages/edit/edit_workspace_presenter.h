#pragma once

#include "doc-app/batch/file_batch_coordinator.h"
#include "doc-app/edit/folder_browse_controller.h"
#include "doc-app/facade/edit_workspace_facade.h"
#include "doc-app/facade/edit_workspace_facade_requests.h"
#include "doc-app/output/workspace_print_snapshot.h"
#include "doc-ui/pages/edit/edit_ui_request.h"
#include "doc-ui/pages/edit/edit_view_state.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

namespace doc::ui {

// The one door between the edit page's widgets and the document editor. It
// owns the facade, turns each widget request into one facade call with an
// immediate answer, and turns everything the facade reports into a complete
// view state (stateChanged) and one event per finished operation (uiEvent).
// It also hosts folder browsing and the browse-batch runner, which change
// what the edit page shows in the same way. GUI thread only.
class EditWorkspacePresenter : public QObject,
                               public doc::app::EditWorkspaceFacadeObserver,
                               public doc::app::FolderBrowseEventSink {
    Q_OBJECT

public:
    EditWorkspacePresenter(std::unique_ptr<doc::app::EditWorkspaceFacade> facade, QObject* parent = nullptr);
    ~EditWorkspacePresenter() override;

    EditViewState state();
    EditRequestResult handleRequest(EditUiRequest&& request);

    // Forwarders to the facade; without one each fails with "编辑工作区尚未初始化".
    void updateVisiblePages(const doc::domain::WorkspaceId& workspaceId, qint64 generation,
                            const QList<doc::domain::PageId>& pageIds);
    doc::app::EditActionResult openCaptureSession(const doc::app::CaptureSessionHandoff& handoff,
                                                  const doc::domain::PageId& pageToShow);
    doc::app::EditActionResult appendCaptureSessionPages(const doc::app::CaptureSessionHandoff& handoff);
    doc::app::WorkspacePrintSnapshot capturePrintSnapshot(const doc::app::PrintSnapshotRequest& request,
                                                          QString* error);
    doc::app::OutputPreviewResult captureOutputSnapshot(const doc::app::OutputPreviewRequest& request, QString* error);
    doc::app::EditActionResult prepareOutputPages();
    doc::app::EditActionResult prepareSelectedOutputPages(const QList<doc::domain::PageId>& pageIds);
    // True when the request was taken: a SafeLeaveOutcome event follows.
    bool requestSafeLeave(doc::app::EditLeaveAction action, doc::app::ISafeLeavePrompt* prompt, QString* error);

    // Folder browsing and browse batches.
    bool installFolderBrowse(std::unique_ptr<doc::app::FolderBrowseDirectoryProvider> provider,
                             std::shared_ptr<doc::app::FolderPreviewLoader> loader,
                             std::unique_ptr<doc::app::FolderPreviewTaskExecutor> executor, QString* error = nullptr);
    bool openFolder(const QString& folderPath, const QString& activatePath, QString* error = nullptr);
    bool previewBrowseFile(const doc::app::BrowseFileId& id, QString* error = nullptr);
    QString browseFilePath(const doc::app::BrowseFileId& id) const;
    bool returnToFolderBrowse(QString* error = nullptr);
    bool installBrowseBatch(std::unique_ptr<FileBatchCoordinator> runner, QString* error = nullptr);
    bool startBrowseBatch(const FileBatchRequest& request, QString* error = nullptr);
    void cancelBrowseBatch();

    // EditWorkspaceFacadeObserver
    void workspaceStateChanged(const doc::app::WorkspaceViewState& state) override;
    void workspaceEventOccurred(const EditUiEvent& event) override;

    // FolderBrowseEventSink
    void folderBrowseStateChanged(const doc::app::FolderBrowseState& state) override;
    void folderPreviewBusyChanged(bool busy) override;
    void folderPreviewReady(const doc::app::FolderPreviewContext& context, const QImage& image,
                            bool fromCache) override;
    void folderBrowseMessagePosted(const doc::app::FolderBrowseMessage& message) override;

signals:
    void stateChanged(const doc::ui::EditViewState& state);
    void uiEvent(const doc::ui::EditUiEvent& event);
    void folderBrowseNotice(const doc::app::FolderBrowseMessage& message);
    void folderBrowseFileActivationRequested(const doc::app::BrowseFileId& fileId);
    void browseBatchProgressStarted(const QString& heading, const QString& stage, const QString& detail, int current,
                                    int total);
    void browseBatchProgressChanged(const QString& stage, const QString& detail, int current, int total);
    void browseBatchFinished(int successCount, int failCount, const QString& summary, const QStringList& outputPaths,
                             bool hasFailure);

private:
    struct StickerCacheEntry {
        QString assetHash;
        QImage image;
    };

    EditViewState buildViewState(const doc::app::WorkspaceViewState& facadeState);
    QHash<doc::domain::AnnotationId, QImage> collectStickerPreviews(const doc::app::WorkspaceViewState& facadeState,
                                                                   const doc::domain::PageRecord& page);
    EditRequestResult handleBatch(const PageBatchRequest& request);
    QImage currentPageThumbnail(const doc::domain::PageRecord& page, const QImage& image,
                                const QImage& cachedThumbnail);

    std::unique_ptr<doc::app::EditWorkspaceFacade> facade_;
    std::unique_ptr<doc::app::FolderBrowseDirectoryProvider> directoryProvider_;
    std::shared_ptr<doc::app::FolderPreviewLoader> previewLoader_;
    std::unique_ptr<doc::app::FolderPreviewTaskExecutor> previewTaskExecutor_;
    std::unique_ptr<doc::app::FolderBrowseController> folderBrowseController_;
    std::unique_ptr<FileBatchCoordinator> browseBatchRunner_;
    quint64 pendingOpenId_ = 0;
    doc::app::BrowseFileId pendingOpenBrowseFile_;
    doc::app::BrowseFileId activeBrowseFile_;
    QString pendingActivationPath_;
    bool folderBrowseActive_ = false;
    doc::domain::WorkspaceId stickerCacheWorkspace_;
    qint64 stickerCacheGeneration_ = 0;
    doc::domain::PageId stickerCachePage_;
    QHash<doc::domain::AnnotationId, StickerCacheEntry> stickerCache_;
    // The thumbnail scaled from the current page image, kept per image (its
    // cache key), and the image whose scaling runs on a worker now.
    qint64 currentThumbnailSource_ = 0;
    QImage currentThumbnail_;
    qint64 currentThumbnailPending_ = 0;
};

// The first listed file whose canonical (else absolute) path equals that of
// `path`; a null id when none.
doc::app::BrowseFileId findBrowseFileByPath(const doc::app::FolderBrowseState& listing, const QString& path);

} // namespace doc::ui
