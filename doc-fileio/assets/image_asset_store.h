#pragma once

#include "doc-fileio/assets/image_asset_types.h"

#include <QImage>
#include <QString>

namespace doc::fileio {

// Page images stored by content. Every error argument may be null; a
// non-null one is cleared on entry and receives the message of a failure.
class ImageAssetStore {
public:
    virtual ~ImageAssetStore() = default;

    // Stores the image and hands the caller one reference to it.
    virtual ImageAssetPutResult put(const QImage& image, const ImageAssetMetadata& metadata) = 0;
    // Stores a page materialised from a document: the reference comes back
    // at once and the file is written in the background.
    virtual ImageAssetPutResult putReconstructableSource(const QImage& image, const ImageAssetMetadata& metadata) = 0;
    // Decoded pixels, checked against the hash and the reference's size.
    virtual QImage read(const ImageAssetRef& ref, QString* error = nullptr) = 0;
    // Pixels already in memory only; never touches the disk or waits.
    virtual QImage cachedImage(const ImageAssetRef& ref) = 0;
    // As cachedImage, but joins a disk read of the asset in progress.
    virtual QImage cachedOrPendingImage(const ImageAssetRef& ref) = 0;
    virtual QString verifiedFilePath(const ImageAssetRef& ref, QString* error = nullptr) = 0;
    // Waits for a background write of the asset; the content is not checked.
    virtual QString filePath(const ImageAssetRef& ref, QString* error = nullptr) = 0;
    virtual bool retain(const ImageAssetRef& ref, QString* error = nullptr) = 0;
    // Counts a file found on disk (a recovered manifest), checking its header.
    virtual bool adoptExisting(const ImageAssetRef& ref, QString* error = nullptr) = 0;
    // At zero references the file and its thumbnails are deleted.
    virtual bool release(const ImageAssetRef& ref, QString* error = nullptr) = 0;
    virtual qint64 referenceCount(const ImageAssetRef& ref) const = 0;
    virtual ImageAssetSweepResult sweepUnreferenced() = 0;
    virtual ImageAssetCacheStatistics cacheStatistics() const = 0;
    // The document the store's source pages are made from is about to be
    // written over: none of them may lose its file from now on, since it
    // could not be made the same again. A store that never drops files
    // has nothing to do.
    virtual void keepSourcePages() {}
};

} // namespace doc::fileio
