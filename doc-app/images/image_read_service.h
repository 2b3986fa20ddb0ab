#pragma once

#include "doc-app/images/image_read_result.h"
#include "doc-app/images/thumbnail_shape.h"
#include "doc-fileio/assets/image_asset_store.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace doc::app {

using doc::domain::ImageAssetRef;

// Turns stored page images into pixels: full-size decodes and thumbnails on
// the global thread pool (at most six at a time), one decode for equal
// requests, results handed to receivers in the main thread. Thumbnails are
// kept in memory (48 MiB) and on disk beside the asset files.
class ImageReadService {
public:
    struct State;

    // The one service of a store, made when none lives.
    static std::shared_ptr<ImageReadService> forStore(std::shared_ptr<doc::fileio::ImageAssetStore> store);

    ~ImageReadService();
    ImageReadService(const ImageReadService&) = delete;
    ImageReadService& operator=(const ImageReadService&) = delete;

    // Called from the main thread. The callback runs there later, never
    // inside this call; 0 means refused, and then it never runs.
    quint64 requestOriginal(const ImageAssetRef& ref, QObject* receiver,
                            std::function<void(ImageReadResult)> callback);
    quint64 requestThumbnail(const ImageAssetRef& ref, const ThumbnailSpec& shape, QObject* receiver,
                             std::function<void(ImageReadResult)> callback);
    // The callback of a cancelled ticket is never called.
    void cancel(quint64 ticket);

    // Synchronous forms for code already on a worker thread.
    ImageReadResult readOriginal(const ImageAssetRef& ref);
    ImageReadResult thumbnailFor(const ImageAssetRef& ref, const QImage& image, const ThumbnailSpec& shape);
    // The memory cache only; never decodes.
    ImageReadResult cachedThumbnail(const ImageAssetRef& ref, const ThumbnailSpec& shape);

private:
    explicit ImageReadService(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

// A plain store read charged as asset pixels, without an asset lease.
ImageReadResult readAssetImage(doc::fileio::ImageAssetStore& store, const ImageAssetRef& ref);

} // namespace doc::app
