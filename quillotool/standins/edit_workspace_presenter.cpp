/*
 * Owns the edit page's facade and accepts the folder browsing and batch parts once each after
 * construction. Both install calls clear the caller's error text, refuse a second installation,
 * check the new parts and only then move them into members, so a refusal leaves what is already
 * installed untouched.
 */
#include "quillotool/standins/edit_workspace_presenter.h"

#include <QtCore/QCoreApplication>

namespace standin {

namespace {

void setError(QString* error, const QString& text)
{
    if (error) {
        *error = text;
    }
}

} // namespace

EditWorkspacePresenter::EditWorkspacePresenter(std::unique_ptr<doc::app::EditWorkspaceFacade> facade, QObject* parent)
    : QObject(parent)
    , facade_(std::move(facade))
{}

// The order is spelled out: the batch coordinator and executor go before the loader and provider,
// and the facade goes last, after the parts installed on top of it.
EditWorkspacePresenter::~EditWorkspacePresenter()
{
    browseBatch_.reset();
    folderExecutor_.reset();
    folderLoader_.reset();
    folderProvider_.reset();
    facade_.reset();
}

// The parts come by value, so on a refusal the provider and executor are destroyed with the
// parameters and the caller cannot retry with them.
bool EditWorkspacePresenter::installFolderBrowse(std::unique_ptr<LocalFolderBrowseDirectoryProvider> provider,
                                                 std::shared_ptr<SourceFolderPreviewLoader> loader,
                                                 std::unique_ptr<QtFolderPreviewTaskExecutor> executor, QString* error)
{
    if (error) {
        error->clear();
    }
    // The provider stands for the whole set, since the three are only stored together.
    if (folderProvider_) {
        setError(error,
                 QCoreApplication::translate("Quillo::doc-ui/edit/edit_workspace_presenter", "文件夹浏览服务已经安装"));
        return false;
    }
    if (!provider || !loader || !executor) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/edit/edit_workspace_presenter",
                                                    "文件夹浏览服务依赖不完整"));
        return false;
    }
    folderProvider_ = std::move(provider);
    folderLoader_ = std::move(loader);
    folderExecutor_ = std::move(executor);
    return true;
}

bool EditWorkspacePresenter::installBrowseBatch(std::unique_ptr<FileBatchCoordinator> coordinator, QString* error)
{
    if (error) {
        error->clear();
    }
    if (browseBatch_) {
        setError(error,
                 QCoreApplication::translate("Quillo::doc-ui/edit/edit_workspace_presenter", "浏览批处理服务已经安装"));
        return false;
    }
    // A QObject parent would delete the coordinator as well as browseBatch_, so a parented one is
    // refused.
    if (!coordinator || coordinator->parent()) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/edit/edit_workspace_presenter",
                                                    "浏览批处理服务必须非空且没有 QObject parent"));
        return false;
    }
    browseBatch_ = std::move(coordinator);
    return true;
}

} // namespace standin
