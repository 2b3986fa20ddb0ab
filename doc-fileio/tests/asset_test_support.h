/*
 * Gives asset store tests their sample images, file checks and a store whose writes they can
 * steer. A test built on StoreFixture calls makeStore(), which puts the store in the fixture's
 * temporary folder and hands it a callback into the fixture's WriteHook. The test sets stages on
 * that hook while writes report theirs through the callback, and one mutex guards the stage state
 * they share. ForwardingAssetStore stands apart and wraps a store that already exists.
 */
#pragma once

#include "doc-fileio/assets/content_addressed_image_asset_store.h"
#include "doc-fileio/tests/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace asset_test {

using doc::fileio::ContentAddressedImageAssetStore;
using doc::fileio::ImageAssetMetadata;
using doc::fileio::ImageAssetRef;

constexpr qint64 kCacheBytes = 256LL * 1024 * 1024;

// An image whose pixels depend on the seed, so different seeds give
// different assets.
inline QImage patternImage(int width, int height, int seed = 0, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The mask wraps each channel to 0-255: pixel (1, 2) with seed 1 is (8, 13, 14). Seeds
            // that differ by a multiple of 256 therefore draw the same picture.
            line[x] = qRgb((x * 7 + seed) & 0xff, (y * 5 + seed * 3) & 0xff, ((x ^ y) + seed * 11) & 0xff);
        }
    }
    return format == QImage::Format_RGB32 ? image : image.convertToFormat(format);
}

// Both sides are brought to ARGB32 first, so the storage format does not count: an RGB32 image
// equals its ARGB32 copy with alpha 255. Two null images have the same size and no rows, and so
// compare equal.
inline bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row) {
        if (memcmp(x.constScanLine(row), y.constScanLine(row), static_cast<size_t>(x.width()) * 4) != 0) {
            return false;
        }
    }
    return true;
}

// Hash of a file as the system tool computes it.
inline QString sha256sum(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("sha256sum"), {path});
    // A tool that cannot start or runs past ten seconds gives an empty string.
    if (!process.waitForFinished(10000)) {
        return {};
    }
    return QString::fromLatin1(process.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
}

// Every file below the root, relative to it, hidden ones included.
inline std::set<QString> filesBelow(const QString& root)
{
    std::set<QString> files;
    // Hidden and System matter to checks for leftovers: without them dot files and broken links
    // would be missed.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.insert(QDir(root).relativeFilePath(it.next()));
    }
    return files;
}

// Writes a file, making its folder first.
inline void placeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // ASSERT_TRUE returns from this helper only; the calling test is marked failed but runs on. A
    // folder that could not be made shows up here too, as a failed write.
    ASSERT_TRUE(doc::fileio::test::writeBytes(path, bytes));
}

// Drives the store's fault-injection hook: it can fail a stage, or hold the
// first write that reaches a stage until the test lets it go.
class WriteHook {
public:
    // The callback keeps a bare pointer to this hook, so the hook must outlive every store that
    // was given it.
    std::function<bool(int)> function()
    {
        return [this](int stage) { return onStage(stage); };
    }

    void failAt(int stage)
    {
        std::lock_guard lock(mutex_);
        failStage_ = stage;
    }
    void holdAt(int stage)
    {
        std::lock_guard lock(mutex_);
        holdStage_ = stage;
        // Clearing held_ arms the hook again, so one hook can hold several writes in turn.
        held_ = false;
    }
    // Returns false if no write arrives within ten seconds. The answer stays true after letGo(),
    // until the next holdAt().
    bool waitUntilHeld()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return held_; });
    }
    void letGo()
    {
        std::lock_guard lock(mutex_);
        holdStage_ = -1;
        changed_.notify_all();
    }
    // Runs on the writing thread before the lock is taken, so it may call failAt() or holdAt()
    // itself. It is read without the lock: set it before writes begin.
    std::function<void(int)> onStageSeen;

private:
    bool onStage(int stage)
    {
        if (onStageSeen) {
            onStageSeen(stage);
        }
        std::unique_lock lock(mutex_);
        // Only the first write to reach the stage is held; others pass.
        if (stage == holdStage_ && !held_) {
            held_ = true;
            changed_.notify_all();
            // Waiting releases the mutex, so other writes and the test can go on meanwhile.
            // failStage_ is read only after the wake-up, which lets a test call failAt() while the
            // write is held and so choose what onStage() returns for it.
            changed_.wait(lock, [this, stage] { return holdStage_ != stage; });
        }
        return stage == failStage_;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int failStage_ = -1;
    int holdStage_ = -1;
    bool held_ = false;
};

struct StoreFixture : ::testing::Test {
    QTemporaryDir dir;
    WriteHook hook;

    QString root() const { return dir.filePath(QStringLiteral("assets")); }

    std::unique_ptr<ContentAddressedImageAssetStore> makeStore(qint64 cacheBytes = kCacheBytes, int cacheImages = 5,
                                                               qint64 sourceBudget = kCacheBytes)
    {
        return std::make_unique<ContentAddressedImageAssetStore>(root(), hook.function(), cacheBytes, cacheImages,
                                                                 sourceBudget);
    }
};

// Hands every call to another store; tests override the calls whose faults
// they inject or watch.
class ForwardingAssetStore : public doc::fileio::ImageAssetStore {
public:
    // Calls the inner store makes on itself do not come back through this wrapper, so an override
    // sees only calls made on the wrapper. The inner store must not be null, as each method
    // dereferences it.
    explicit ForwardingAssetStore(std::shared_ptr<doc::fileio::ImageAssetStore> inner)
        : inner_(std::move(inner))
    {
    }

    doc::fileio::ImageAssetPutResult put(const QImage& image, const ImageAssetMetadata& metadata) override
    {
        return inner_->put(image, metadata);
    }
    doc::fileio::ImageAssetPutResult putReconstructableSource(const QImage& image,
                                                              const ImageAssetMetadata& metadata) override
    {
        return inner_->putReconstructableSource(image, metadata);
    }
    QImage read(const ImageAssetRef& ref, QString* error) override { return inner_->read(ref, error); }
    QImage cachedImage(const ImageAssetRef& ref) override { return inner_->cachedImage(ref); }
    QImage cachedOrPendingImage(const ImageAssetRef& ref) override { return inner_->cachedOrPendingImage(ref); }
    QString verifiedFilePath(const ImageAssetRef& ref, QString* error) override
    {
        return inner_->verifiedFilePath(ref, error);
    }
    QString filePath(const ImageAssetRef& ref, QString* error) override { return inner_->filePath(ref, error); }
    bool retain(const ImageAssetRef& ref, QString* error) override { return inner_->retain(ref, error); }
    bool adoptExisting(const ImageAssetRef& ref, QString* error) override { return inner_->adoptExisting(ref, error); }
    bool release(const ImageAssetRef& ref, QString* error) override { return inner_->release(ref, error); }
    qint64 referenceCount(const ImageAssetRef& ref) const override { return inner_->referenceCount(ref); }
    doc::fileio::ImageAssetSweepResult sweepUnreferenced() override { return inner_->sweepUnreferenced(); }
    doc::fileio::ImageAssetCacheStatistics cacheStatistics() const override { return inner_->cacheStatistics(); }

protected:
    std::shared_ptr<doc::fileio::ImageAssetStore> inner_;
};

} // namespace asset_test
