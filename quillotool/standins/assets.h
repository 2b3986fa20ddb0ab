/*
 * Declares an image store that is known to its users by its root path, and a read service built on
 * it. Callers share both through pointers and can depend on the abstract store alone.
 */
#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace standin {

class ImageAssetStore
{
public:
    virtual ~ImageAssetStore() = default;
    virtual QString rootPath() const = 0;
};

class ContentAddressedImageAssetStore : public ImageAssetStore
{
public:
    using FaultHook = std::function<bool(const QString& step)>;

    ContentAddressedImageAssetStore(const QString& rootPath, FaultHook faultHook, qint64 memoryCacheBytes,
                                    int memoryCacheEntries, qint64 sourcePageByteBudget);
    QString rootPath() const override { return rootPath_; }

private:
    QString rootPath_;
};

class ImageReadService
{
public:
    static std::shared_ptr<ImageReadService> forStore(const std::shared_ptr<ImageAssetStore>& store);

    explicit ImageReadService(std::shared_ptr<ImageAssetStore> store);

private:
    // Shared, so the store lives at least as long as the service.
    std::shared_ptr<ImageAssetStore> store_;
};

} // namespace standin
