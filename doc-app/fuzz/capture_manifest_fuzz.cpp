// The capture-session manifest reader: JSON parse, range checks and path
// confinement, exactly as loading a session runs them, without the file
// read. What it accepts must be written and read back to the same text.

#include "doc-app/capture/capture_session_repository.h"
#include "doc-fileio/assets/content_addressed_image_asset_store.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using doc::app::CaptureSessionRepository;

const CaptureSessionRepository::ManifestContext& context()
{
    static const CaptureSessionRepository::ManifestContext made = [] {
        const QString root = QDir::temp().filePath(QStringLiteral("capture-manifest-fuzz"));
        QDir().mkpath(root + QStringLiteral("/thumbnails"));
        static const auto store = std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
            QDir(root).filePath(QStringLiteral("assets")), nullptr, 1 << 20, 1, 1 << 20);
        CaptureSessionRepository::ManifestContext context;
        context.root = root;
        context.assetPath = [](const doc::domain::ImageAssetRef& ref) { return store->filePath(ref); };
        // A recorded save folder for one session id, so that kept page paths are reached too.
        context.saveFolders.insert(QUuid(QStringLiteral("{6d1c3d0e-54a5-4d55-9a0e-6b1f4c1e2a10}")),
                                   {QFileInfo(QDir::tempPath()).canonicalFilePath()});
        return context;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::shared_ptr<CaptureSessionRepository::Session> session =
        CaptureSessionRepository::parseManifest(json, context());
    if (!session) {
        return 0;
    }
    const QByteArray written = CaptureSessionRepository::manifestJson(*session);
    const std::shared_ptr<CaptureSessionRepository::Session> again =
        CaptureSessionRepository::parseManifest(written, context());
    if (!again || CaptureSessionRepository::manifestJson(*again) != written) {
        std::abort();
    }
    return 0;
}
