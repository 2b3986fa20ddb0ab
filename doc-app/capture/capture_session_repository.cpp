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

CaptureSessionCommitResult CaptureSessionRepository::saveEditedPages(const CaptureEditSaveRequest& request)
{
    CaptureSessionCommitResult result;
    if (request.token.sessionId.isNull()) {
        result.error = QStringLiteral("采集会话保存请求缺少有效版本");
    } else if (request.workspaceFingerprint.size() != 32) {
        result.error = QStringLiteral("采集会话保存请求缺少有效工作区指纹");
    } else if (request.pages.isEmpty()) {
        result.error = QStringLiteral("没有需要提交的采集页面");
    } else if (!assetStore_) {
        result.error = QStringLiteral("采集会话资产仓库不可用");
    } else {
        // The session table comes with the capture pages that create
        // sessions; until then no session can be found.
        result.error = QStringLiteral("采集会话不存在");
    }
    return result;
}

} // namespace doc::app
