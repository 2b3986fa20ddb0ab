/*
 * Couples a facade, which shares ownership of the image store, read service and capture
 * repository, with a presenter that is the facade's sole owner. The presenter is constructed with
 * a facade alone; the folder browsing and batch parts are handed over later through the two
 * install calls.
 */
#pragma once

#include "quillotool/standins/capture_sessions.h"
#include "quillotool/standins/folder_browse.h"

#include <QtCore/QObject>

namespace standin {

class EditWorkspaceFacade
{
public:
    static std::unique_ptr<EditWorkspaceFacade>
    createProduction(std::shared_ptr<doc::fileio::ImageAssetStore> store, int pageResolution, QString* error,
                     std::shared_ptr<doc::app::ImageReadService> readService,
                     std::shared_ptr<CaptureSessionRepository> repository);
    ~EditWorkspaceFacade();

private:
    // Private, so outside code gets a facade only through createProduction(); std::make_unique
    // cannot reach this constructor either.
    EditWorkspaceFacade() = default;

    std::shared_ptr<doc::fileio::ImageAssetStore> store_;
    std::shared_ptr<doc::app::ImageReadService> readService_;
    std::shared_ptr<CaptureSessionRepository> repository_;
    int pageResolution_ = 300;
};

class EditWorkspacePresenter : public QObject
{
    Q_OBJECT

public:
    EditWorkspacePresenter(std::unique_ptr<EditWorkspaceFacade> facade, QObject* parent);
    ~EditWorkspacePresenter() override;

    bool installFolderBrowse(std::unique_ptr<LocalFolderBrowseDirectoryProvider> provider,
                             std::shared_ptr<SourceFolderPreviewLoader> loader,
                             std::unique_ptr<QtFolderPreviewTaskExecutor> executor, QString* error);
    bool installBrowseBatch(std::unique_ptr<FileBatchCoordinator> coordinator, QString* error);

private:
    std::unique_ptr<EditWorkspaceFacade> facade_;
    std::unique_ptr<LocalFolderBrowseDirectoryProvider> folderProvider_;
    // Shared, unlike its neighbours, so the loader lives on after the presenter if someone else
    // still holds it.
    std::shared_ptr<SourceFolderPreviewLoader> folderLoader_;
    std::unique_ptr<QtFolderPreviewTaskExecutor> folderExecutor_;
    std::unique_ptr<FileBatchCoordinator> browseBatch_;
};

} // namespace standin
