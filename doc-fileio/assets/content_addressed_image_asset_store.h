#pragma once

#include "doc-fileio/assets/image_asset_store.h"
#include "doc-fileio/assets/pixel_buffer_pool.h"
#include "doc-integration/resources/image_resource_governor.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace doc::fileio {

// Files named by the SHA-256 of their encoded bytes, in 256 fan-out folders,
// written stage-then-publish and counted in memory. A small decoded-image
// cache charged to the image governor spares repeated decodes, and equal
// concurrent reads share one decode.
class ContentAddressedImageAssetStore final : public ImageAssetStore {
public:
    // The hook sees each AssetWriteStage of a write and stops it by
    // answering true; the program passes none.
    ContentAddressedImageAssetStore(const QString& root, std::function<bool(int)> failpoint, qint64 maxCachedBytes,
                                    int maxCachedImages, qint64 sourceByteBudget);
    ~ContentAddressedImageAssetStore() override;

    ContentAddressedImageAssetStore(const ContentAddressedImageAssetStore&) = delete;
    ContentAddressedImageAssetStore& operator=(const ContentAddressedImageAssetStore&) = delete;

    QString root() const { return root_; }

    // The roots of the stores alive in this process. Files below them are
    // named by their content; nobody may write other bytes there.
    static QStringList liveRoots();

    // Answers whether this process is the only one registered on the cache
    // root. When it is, a sweep also removes the stage files and unreferenced
    // assets that ended processes left, those older than this process. The
    // program sweeps only after capture sessions adopted their assets.
    void setSoleCacheUserCheck(std::function<bool()> check);

    // Keeps the files of the pages the store holds within `bytes` (0: no
    // limit): beyond it, source pages that can be made again from their
    // document and that only their one owner holds lose their files, least
    // recently used first, and are made again when they are next read.
    void setStoredByteBudget(qint64 bytes);

    ImageAssetPutResult put(const QImage& image, const ImageAssetMetadata& metadata) override;
    ImageAssetPutResult putReconstructableSource(const QImage& image, const ImageAssetMetadata& metadata) override;
    QImage read(const ImageAssetRef& ref, QString* error = nullptr) override;
    QImage cachedImage(const ImageAssetRef& ref) override;
    QImage cachedOrPendingImage(const ImageAssetRef& ref) override;
    QString verifiedFilePath(const ImageAssetRef& ref, QString* error = nullptr) override;
    QString filePath(const ImageAssetRef& ref, QString* error = nullptr) override;
    bool retain(const ImageAssetRef& ref, QString* error = nullptr) override;
    bool adoptExisting(const ImageAssetRef& ref, QString* error = nullptr) override;
    bool release(const ImageAssetRef& ref, QString* error = nullptr) override;
    qint64 referenceCount(const ImageAssetRef& ref) const override;
    ImageAssetSweepResult sweepUnreferenced() override;
    ImageAssetCacheStatistics cacheStatistics() const override;
    void keepSourcePages() override;

private:
    struct CachedAssetImage {
        std::shared_ptr<doc::integration::ImageResourceGovernor::Lease> pixelLease;
        QImage image;
        qint64 bytes = 0;
        quint64 lastUse = 0;
    };

    struct ReadFlight {
        std::condition_variable finished;
        bool done = false;
        QImage image;
        QString error;
    };

    struct ReconstructableSourceState;

    QString canonicalAssetPath(const QString& normalizedHash) const;
    bool ensureRootDirectory(QString* error) const;
    bool failpointTriggered(int stage);
    QImage loadAssetImage(const ImageAssetRef& ref, QString* error);
    void writeReconstructableSource(const QString& hash);
    // Puts back the file of a source page dropped for the budget, or waits
    // while another caller does; `lock` holds the mutex on entry and exit.
    // The re-made pixels come back in `rebuilt` when this call made them.
    bool restoreDroppedSource(const QString& hash, std::unique_lock<std::mutex>& lock, QString* error,
                              QImage* rebuilt);
    // The sweep's helpers expect the mutex to be held.
    void sweepEarlierRunLeftovers(ImageAssetSweepResult& result);
    void removeSweptStageFile(const QString& path, ImageAssetSweepResult& result);
    void removeSweptAsset(const QString& hash, const QString& path, ImageAssetSweepResult& result);

    // The helpers below expect the mutex to be held.
    QImage memoryCacheHit(const QString& hash);
    // The memory cache, else the pixels of a pending source page.
    QImage keptImage(const QString& hash);
    void insertMemoryCache(const QString& hash, const QImage& image);
    void enforceMemoryCacheLimits();
    void removeMemoryCache(const QString& hash);
    void touchSource(const QString& hash);
    void noteFileBytes(const QString& hash, qint64 bytes);
    void forgetFileBytes(const QString& hash);
    // Drops source-page files, least recently used first, until the stored
    // bytes fit the budget; `exempt` is the page a caller is being handed.
    void enforceStoredByteBudget(const QString& exempt);

    const QString root_;
    const std::function<bool(int)> failpoint_;
    mutable std::mutex mutex_;
    std::function<bool()> soleCacheUser_;
    QHash<QString, qint64> referenceCounts_;
    QSet<QString> activeStageFiles_;
    // Files this process created and then failed to delete: stage files,
    // and source pages published after their last release. The cache root
    // may be shared with other running instances, so the sweep removes only
    // these; any other file may belong to a live process or to a capture
    // session that has not been adopted yet.
    QSet<QString> abandonedStageFiles_;
    QSet<QString> abandonedAssetFiles_;
    const qint64 maxCachedImages_;
    const qint64 maxCachedBytes_;
    QHash<QString, CachedAssetImage> cachedImages_;
    qint64 cachedBytes_ = 0;
    quint64 useCounter_ = 0;
    QHash<QString, std::shared_ptr<ReadFlight>> readFlights_;
    qint64 diskDecodes_ = 0;
    qint64 readJoins_ = 0;
    qint64 storedByteBudget_ = 0;
    // Sizes of the asset files of the hashes counted above.
    QHash<QString, qint64> fileBytes_;
    qint64 storedBytes_ = 0;
    qint64 droppedSourcePages_ = 0;
    qint64 rebuiltSourcePages_ = 0;
    std::unique_ptr<ReconstructableSourceState> sourceState_;
    // Decoded pages reuse the memory of pages finished with.
    const std::shared_ptr<PixelBufferPool> pixelBuffers_;
};

} // namespace doc::fileio
