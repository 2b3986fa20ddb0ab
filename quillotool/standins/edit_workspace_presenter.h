/*
 * Declares the presenter that owns a doc::app facade and, once installed, the parts for folder
 * browsing and batch work. The install calls take ownership, return false on refusal and put the
 * reason in error, which may be null.
 */
#pragma once

#include "doc-app/facade/edit_workspace_facade.h"
#include "quillotool/standins/folder_browse.h"

#include <QtCore/QObject>

namespace standin {

class EditWorkspacePresenter : public QObject
{
    Q_OBJECT

public:
    EditWorkspacePresenter(std::unique_ptr<doc::app::EditWorkspaceFacade> facade, QObject* parent);
    ~EditWorkspacePresenter() override;

    bool installFolderBrowse(std::unique_ptr<LocalFolderBrowseDirectoryProvider> provider,
                             std::shared_ptr<SourceFolderPreviewLoader> loader,
                             std::unique_ptr<QtFolderPreviewTaskExecutor> executor, QString* error);
    bool installBrowseBatch(std::unique_ptr<FileBatchCoordinator> coordinator, QString* error);

private:
    std::unique_ptr<doc::app::EditWorkspaceFacade> facade_;
    // Null until installFolderBrowse() succeeds; a non-null value is what makes a second call
    // fail.
    std::unique_ptr<LocalFolderBrowseDirectoryProvider> folderProvider_;
    std::shared_ptr<SourceFolderPreviewLoader> folderLoader_;
    std::unique_ptr<QtFolderPreviewTaskExecutor> folderExecutor_;
    std::unique_ptr<FileBatchCoordinator> browseBatch_;
};

} // namespace standin
