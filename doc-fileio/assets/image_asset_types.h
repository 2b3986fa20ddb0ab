#pragma once

#include "doc-domain/records/image_asset_ref.h"

#include <QImage>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace doc::fileio {

using doc::domain::ImageAssetRef;

// What to record when an image is stored.
struct ImageAssetMetadata {
    // 0 or below: the image's own resolution, else 300.
    int dpi = 0;
    // 0 writes PNG, anything else JPEG.
    int encodeJpeg = 0;
    int jpegQuality = 90;
    // A page materialised from a document can be made again from it: with
    // this, putReconstructableSource may drop the page's file to keep the
    // cache within its budget and re-make it when the page is read again.
    // Returns a null image when the document can no longer give the page.
    std::function<QImage()> rebuild = {};
};

struct ImageAssetPutResult {
    ImageAssetRef ref;
    QString error;

    bool isOk() const { return doc::domain::isNonBlank(ref.hash) && error.isEmpty(); }
};

struct ImageAssetCacheStatistics {
    qint64 cachedImages = 0;
    qint64 cachedBytes = 0;
    qint64 maxCachedBytes = 0;
    qint64 diskDecodes = 0;
    qint64 readJoins = 0;
    qint64 sourcePendingBytes = 0;
    qint64 sourceByteBudget = 0;
    // Bytes of the asset files the store holds references to, and the budget
    // beyond which it drops re-makeable source pages (0: none).
    qint64 storedBytes = 0;
    qint64 storedByteBudget = 0;
    // Source-page files dropped for the budget, and re-made since.
    qint64 droppedSourcePages = 0;
    qint64 rebuiltSourcePages = 0;
};

struct ImageAssetSweepResult {
    int removedAssets = 0;
    int removedStageFiles = 0;
    QString error;
};

// The stages a write passes, as the fault-injection hook sees them.
enum AssetWriteStage : int {
    BeforeStage = 0,
    AfterStageWritten = 1,
    BeforePublish = 2,
};

} // namespace doc::fileio
