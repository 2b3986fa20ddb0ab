/*
 * Fixes the store's root as an absolute path and creates that directory, so a later change of
 * working directory does not move it. The read service only shares ownership of the store given to
 * it.
 */
#include "quillotool/standins/assets.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace standin {

ContentAddressedImageAssetStore::ContentAddressedImageAssetStore(const QString& rootPath, FaultHook, qint64, int,
                                                                 qint64)
    : rootPath_(QFileInfo(rootPath).absoluteFilePath())
{
    QDir().mkpath(rootPath_);
}

std::shared_ptr<ImageReadService> ImageReadService::forStore(const std::shared_ptr<ImageAssetStore>& store)
{
    return std::make_shared<ImageReadService>(store);
}

ImageReadService::ImageReadService(std::shared_ptr<ImageAssetStore> store)
    : store_(std::move(store))
{}

} // namespace standin
