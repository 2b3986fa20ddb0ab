/*
 * Fixes the root path as absolute at construction, so a later change of working directory does not
 * move it, and falls back to a read service for the same store when none is given.
 */
#include "quillotool/standins/capture_sessions.h"

#include <QtCore/QFileInfo>

namespace standin {

CaptureSessionRepository::CaptureSessionRepository(const QString& rootPath,
                                                   std::shared_ptr<doc::fileio::ImageAssetStore> store,
                                                   std::shared_ptr<doc::app::ImageReadService> readService)
    : rootPath_(QFileInfo(rootPath).absoluteFilePath())
    , store_(std::move(store))
    , readService_(readService ? std::move(readService) : doc::app::ImageReadService::forStore(store_))
{}

} // namespace standin
