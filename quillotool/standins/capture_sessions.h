/*
 * Keeps a root path together with the image store and read service that belong to it.
 */
#pragma once

#include "doc-app/images/image_read_service.h"

namespace standin {

class CaptureSessionRepository
{
public:
    CaptureSessionRepository(const QString& rootPath, std::shared_ptr<doc::fileio::ImageAssetStore> store,
                             std::shared_ptr<doc::app::ImageReadService> readService);

    QString rootPath() const { return rootPath_; }

private:
    QString rootPath_;
    // Must stay declared before readService_: the fallback service is built from this member,
    // after the constructor parameter has been moved from.
    std::shared_ptr<doc::fileio::ImageAssetStore> store_;
    std::shared_ptr<doc::app::ImageReadService> readService_;
};

} // namespace standin
