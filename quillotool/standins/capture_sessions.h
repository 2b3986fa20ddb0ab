#pragma once

#include "quillotool/standins/assets.h"

namespace standin {

class CaptureSessionRepository
{
public:
    CaptureSessionRepository(const QString& rootPath, std::shared_ptr<ImageAssetStore> store,
                             std::shared_ptr<ImageReadService> readService);

    QString rootPath() const { return rootPath_; }

private:
    QString rootPath_;
    std::shared_ptr<ImageAssetStore> store_;
    std::shared_ptr<ImageReadService> readService_;
};

} // namespace standin
