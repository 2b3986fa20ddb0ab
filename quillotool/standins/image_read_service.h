/*
 * Declares a holder for a shared image store, made either directly or through forStore(), which
 * returns it already shared.
 */
#pragma once

#include "doc-fileio/assets/image_asset_store.h"

#include <memory>

namespace standin {

class ImageReadService
{
public:
    static std::shared_ptr<ImageReadService> forStore(const std::shared_ptr<doc::fileio::ImageAssetStore>& store);

    explicit ImageReadService(std::shared_ptr<doc::fileio::ImageAssetStore> store);

private:
    std::shared_ptr<doc::fileio::ImageAssetStore> store_;
};

} // namespace standin
