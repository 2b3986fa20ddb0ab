/*
 * Creates read services that share ownership of the given store, so the store lives at least as
 * long as they do.
 */
#include "quillotool/standins/image_read_service.h"

namespace standin {

std::shared_ptr<ImageReadService> ImageReadService::forStore(const std::shared_ptr<doc::fileio::ImageAssetStore>& store)
{
    return std::make_shared<ImageReadService>(store);
}

ImageReadService::ImageReadService(std::shared_ptr<doc::fileio::ImageAssetStore> store)
    : store_(std::move(store))
{}

} // namespace standin
