#include "doc-app/capture/capture_session_repository.h"

#include "doc-app/images/image_read_service.h"
#include "doc-fileio/assets/image_asset_lease.h"

#include <QFileInfo>

namespace doc::app {

CaptureSessionRepository::CaptureSessionRepository(const QString& root,
                                                   std::shared_ptr<doc::fileio::ImageAssetStore> assetStore,
                                                   std::shared_ptr<ImageReadService> readService)
    : root_(root.isEmpty() ? QString() : QFileInfo(root).absoluteFilePath())
    , assetStore_(std::move(assetStore))
    , readService_(readService ? std::move(readService) : ImageReadService::forStore(assetStore_))
{
}

CaptureSessionRepository::~CaptureSessionRepository() = default;

} // namespace doc::app
