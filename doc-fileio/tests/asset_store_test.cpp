/*
 * Checks how a store writes, names, verifies and caches image files. A put encodes the image into
 * a stage file and publishes it under the SHA-256 of its bytes; a read checks that digest before
 * it hands out pixels. Tests that need an empty cache and no counts write with one store, drop it,
 * and read with a second on the same directory. The statistics tell a cache hit from a decode, and
 * the last test uses the shared decode budget to hold one reader while others join it.
 */
#include "asset_test_support.h"

#include "doc-integration/resources/image_resource_governor.h"

#include <QCryptographicHash>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <atomic>
#include <thread>
#include <vector>

using namespace asset_test;
using doc::fileio::ImageAssetPutResult;

namespace {

// Qt's message handler is a plain function pointer and cannot capture a local variable, so the
// lines are collected here. A test clears the list before it installs the handler.
QStringList capturedLines;

// Does not pass messages on to the earlier handler, so nothing is printed while this one is
// installed.
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedLines.append(message);
}

} // namespace

using AssetStorePut = StoreFixture;

TEST_F(AssetStorePut, SameImageTwiceIsOneFileNamedByItsSha256WithTwoReferences)
{
    auto store = makeStore();
    // Both puts use the same image and metadata, so they encode to the same bytes and meet at one
    // name. The second put adds a reference and has to drop its stage file.
    const QImage image = patternImage(64, 48);
    const ImageAssetPutResult first = store->put(image, ImageAssetMetadata{200, 0, 0});
    const ImageAssetPutResult second = store->put(image, ImageAssetMetadata{200, 0, 0});
    ASSERT_TRUE(first.isOk()) << first.error.toStdString();
    ASSERT_TRUE(second.isOk()) << second.error.toStdString();
    EXPECT_EQ(first.ref, second.ref);

    const QString hash = first.ref.hash;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(hash).hasMatch());
    const QString relative = hash.left(2) + QLatin1Char('/') + hash + QStringLiteral(".png");
    EXPECT_EQ(filesBelow(root()), std::set<QString>{relative}) << "the second stage file must be gone";
    EXPECT_EQ(first.ref.path, QDir(root()).filePath(relative));
    EXPECT_EQ(sha256sum(first.ref.path), hash);
    EXPECT_EQ(store->referenceCount(first.ref), 2);
    EXPECT_EQ(first.ref.size, image.size());
    EXPECT_EQ(first.ref.dpi, 200);

    // An independent reader sees the pixels and the recorded resolution.
    const QImage back(first.ref.path);
    EXPECT_TRUE(samePixels(back, image));
    // 200 dpi divided by 0.0254 metres per inch is 7874.02, stored as the whole number 7874.
    EXPECT_EQ(back.dotsPerMeterX(), 7874);
}

TEST_F(AssetStorePut, ResolutionIsPartOfTheContent)
{
    auto store = makeStore();
    QImage image = patternImage(40, 30);
    // 5906 dots per metre times 0.0254 is 150.01, so the image itself stands for 150 dpi.
    image.setDotsPerMeterX(5906);
    image.setDotsPerMeterY(5906);

    struct Case {
        int metadataDpi;
        int expectedDpi;
    };
    // A metadata value of 0 means the image's own resolution; other values replace it. The files
    // then hold 5906, 11811 and 23622 dots per metre.
    const Case cases[] = {{0, 150}, {300, 300}, {600, 600}};
    QSet<QString> hashes;
    for (const Case& c : cases) {
        const ImageAssetPutResult result = store->put(image, ImageAssetMetadata{c.metadataDpi, 0, 0});
        ASSERT_TRUE(result.isOk());
        EXPECT_EQ(result.ref.dpi, c.expectedDpi);
        EXPECT_EQ(QImage(result.ref.path).dotsPerMeterX(), static_cast<int>(c.expectedDpi * 39.37007874015748 + 0.5));
        hashes.insert(result.ref.hash);
    }
    // The pixels are the same in all three, but the resolution is written into the file and so
    // changes the digest.
    EXPECT_EQ(hashes.size(), 3);

    // A fresh QImage says 3780 dots per metre, its own 96 dpi.
    EXPECT_EQ(store->put(patternImage(10, 10), {}).ref.dpi, 96);
}

TEST_F(AssetStorePut, JpegAssetKeepsThePngSuffixAndReadsBackByContent)
{
    auto store = makeStore();
    const QImage image = patternImage(80, 60);
    const ImageAssetPutResult result = store->put(image, ImageAssetMetadata{300, 1, 90});
    ASSERT_TRUE(result.isOk());
    // The suffix belongs to the naming scheme and says nothing about the encoding, so whatever
    // opens an asset has to detect the format from its content.
    EXPECT_TRUE(result.ref.path.endsWith(QStringLiteral(".png")));
    EXPECT_EQ(QImageReader(result.ref.path).format(), QByteArray("jpeg"));
    EXPECT_EQ(sha256sum(result.ref.path), result.ref.hash);

    EXPECT_EQ(store->cacheStatistics().cachedImages, 0) << "a JPEG put does not fill the memory cache";
    QString error;
    const QImage back = store->read(result.ref, &error);
    ASSERT_FALSE(back.isNull()) << error.toStdString();
    // JPEG is lossy, so the size is compared and not the pixels.
    EXPECT_EQ(back.size(), image.size());
    EXPECT_EQ(store->cacheStatistics().cachedImages, 1) << "the first read of a referenced asset does";
    EXPECT_EQ(store->cacheStatistics().diskDecodes, 1);
}

TEST_F(AssetStorePut, PerfLineTellsWhetherPixelsWereCopied)
{
    auto store = makeStore();
    QImage image = patternImage(30, 20);
    // 1000 dots per metre is about 25 dpi, which differs from the 300 asked for. Under that
    // difference the PNG write reports a pixel copy and the JPEG write none.
    image.setDotsPerMeterX(1000);
    image.setDotsPerMeterY(1000);

    capturedLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    const ImageAssetPutResult jpeg = store->put(image, ImageAssetMetadata{300, 1, 80});
    const ImageAssetPutResult png = store->put(image, ImageAssetMetadata{300, 0, 0});
    store->put(QImage(), {});
    // The earlier handler is restored before the assertions, because an ASSERT that fails returns
    // at once and would leave the capturing one installed.
    qInstallMessageHandler(previous);

    ASSERT_TRUE(jpeg.isOk() && png.isOk());
    const QStringList perf = capturedLines.filter(QStringLiteral("[PERF][asset.put]"));
    ASSERT_EQ(perf.size(), 2) << "failed writes log nothing";
    // The line carries the first 12 digits of the hash, enough to find the asset without printing
    // all 64.
    EXPECT_TRUE(perf.at(0).startsWith(QStringLiteral("[PERF][asset.put] hash=%1 encoding=jpeg width=30 height=20 ")
                                          .arg(jpeg.ref.hash.left(12))));
    EXPECT_TRUE(perf.at(0).endsWith(QStringLiteral("copiedPixels=0"))) << perf.at(0).toStdString();
    EXPECT_TRUE(perf.at(1).contains(QStringLiteral("encoding=png")));
    EXPECT_TRUE(perf.at(1).endsWith(QStringLiteral("copiedPixels=1"))) << perf.at(1).toStdString();
    const QRegularExpression bytes(QStringLiteral("encodedBytes=(\\d+) "));
    // The size in the log must be that of the published file, so it is compared with the file on
    // disk.
    EXPECT_EQ(bytes.match(perf.at(1)).captured(1).toLongLong(), QFileInfo(png.ref.path).size());
}

TEST_F(AssetStorePut, FailedWritesLeaveNoStageFileAndNoCount)
{
    struct Case {
        int failStage;
        const char* message;
    };
    // The stages follow the course of a put: 0 before the stage file is written, 1 once it is
    // there, 2 at publishing. The last two have a file to clean up.
    const Case cases[] = {
        {0, "图像资产写入在 stage 前由 failpoint 中止"},
        {1, "图像资产写入在 stage 后由 failpoint 中止"},
        {2, "图像资产发布由 failpoint 中止"},
    };
    auto store = makeStore();
    const ImageAssetPutResult kept = store->put(patternImage(20, 20, 1), {});
    ASSERT_TRUE(kept.isOk());
    // The bytes are kept from before the failures, to show at the end that an existing asset was
    // not rewritten.
    const QByteArray keptBytes = [&] {
        QFile file(kept.ref.path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    for (const Case& c : cases) {
        hook.failAt(c.failStage);
        const ImageAssetPutResult failed = store->put(patternImage(20, 20, 2), {});
        EXPECT_EQ(failed.error, QString::fromUtf8(c.message));
        EXPECT_TRUE(failed.ref.hash.isEmpty());
        // A failed result has no hash and reports 300 here, not a resolution worked out from the
        // image.
        EXPECT_EQ(failed.ref.dpi, 300);
        // The one file is the asset stored at the start; a stage file left behind would make it
        // two.
        EXPECT_EQ(filesBelow(root()).size(), 1U) << c.failStage;
    }
    hook.failAt(-1);
    QFile file(kept.ref.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), keptBytes);
    EXPECT_EQ(store->referenceCount(kept.ref), 1);
}

TEST_F(AssetStorePut, RefusedInputs)
{
    auto store = makeStore();
    EXPECT_EQ(store->put(QImage(), {}).error, QStringLiteral("不能保存空图像资产"));

    // An empty root is no error at construction; it is reported by each operation tried here,
    // writing and sweeping alike.
    ContentAddressedImageAssetStore rootless(QString(), {}, kCacheBytes, 5, kCacheBytes);
    EXPECT_EQ(rootless.put(patternImage(4, 4), {}).error, QStringLiteral("图像资产根目录为空"));
    EXPECT_EQ(rootless.putReconstructableSource(patternImage(4, 4), {}).error, QStringLiteral("图像资产根目录为空"));
    EXPECT_EQ(rootless.sweepUnreferenced().error, QStringLiteral("图像资产根目录为空"));

    // A file where the root should be cannot become a directory.
    placeBytes(dir.filePath(QStringLiteral("blocked")), "x");
    // The parent "blocked" is a plain file, so creating "assets" beneath it fails. The system's
    // reason after the colon is not compared.
    ContentAddressedImageAssetStore blocked(dir.filePath(QStringLiteral("blocked/assets")), {}, kCacheBytes, 5,
                                            kCacheBytes);
    EXPECT_TRUE(blocked.put(patternImage(4, 4), {}).error.startsWith(QStringLiteral("无法创建图像资产根目录：")));
}

TEST_F(AssetStorePut, ForeignContentAtTheTargetIsRefusedAndLeftAlone)
{
    const QImage image = patternImage(16, 16);
    QString hash;
    QString path;
    {
        // The name of an asset is not known before it is encoded, so it is learnt from a put. The
        // release then deletes the file and frees the path for other content.
        auto probe = makeStore();
        const ImageAssetPutResult result = probe->put(image, {});
        hash = result.ref.hash;
        path = result.ref.path;
        ASSERT_TRUE(probe->release(result.ref));
    }
    placeBytes(path, "something else entirely");

    auto store = makeStore();
    const ImageAssetPutResult result = store->put(image, {});
    // A file at the target is not taken for the same asset on its name alone: its content is
    // hashed, and a mismatch fails the put without overwriting it. The count of one file also
    // shows that the stage was removed.
    EXPECT_FALSE(result.isOk());
    EXPECT_EQ(result.error, QStringLiteral("图像资产内容哈希校验失败：%1").arg(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("something else entirely"));
    EXPECT_EQ(filesBelow(root()).size(), 1U);
}

using AssetStoreRead = StoreFixture;

TEST_F(AssetStoreRead, HashSpellingAndSizeRules)
{
    auto store = makeStore();
    const QImage image = patternImage(33, 17);
    const ImageAssetRef ref = store->put(image, {}).ref;

    ImageAssetRef spelled = ref;
    // White space around the hash and capitals are accepted; the store trims and lowers them
    // before use.
    spelled.hash = QStringLiteral("  ") + ref.hash.toUpper() + QStringLiteral("\t");
    // An invalid size means the reference does not know it, so no comparison is made.
    spelled.size = QSize();
    QString error;
    EXPECT_TRUE(samePixels(store->read(spelled, &error), image));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(store->filePath(spelled), ref.path);

    ImageAssetRef wrongSize = ref;
    // One row too many is enough for a refusal. The image is in memory from the put, so the rule
    // covers cached images as well as files.
    wrongSize.size = QSize(33, 18);
    EXPECT_TRUE(store->read(wrongSize, &error).isNull());
    EXPECT_EQ(error, QStringLiteral("图像资产尺寸与引用元数据不一致"));
    EXPECT_TRUE(store->cachedImage(wrongSize).isNull());

    ImageAssetRef shortHash = ref;
    // 63 digits are not a SHA-256, so the reference is refused before a path is formed from it.
    shortHash.hash.chop(1);
    EXPECT_TRUE(store->read(shortHash, &error).isNull());
    EXPECT_EQ(error, QStringLiteral("图像资产内容哈希无效"));
    EXPECT_TRUE(store->filePath(shortHash, &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("图像资产内容哈希无效"));
}

TEST_F(AssetStoreRead, CorruptedFileIsRefusedOnReadAndRetain)
{
    ImageAssetRef ref;
    {
        auto writer = makeStore();
        ref = writer->put(patternImage(50, 50), {}).ref;
    }
    QByteArray bytes;
    {
        QFile file(ref.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
    }
    // XOR with a value other than zero is certain to change the byte. The length stays the same,
    // so a check of the file size would not notice.
    bytes[bytes.size() / 2] = static_cast<char>(bytes.at(bytes.size() / 2) ^ 0x55);
    placeBytes(ref.path, bytes);

    // A new run of the program: nothing is counted or cached.
    auto store = makeStore();
    const QString expected = QStringLiteral("图像资产内容哈希校验失败：%1").arg(ref.path);
    QString error;
    EXPECT_TRUE(store->read(ref, &error).isNull());
    EXPECT_EQ(error, expected);
    EXPECT_FALSE(store->retain(ref, &error));
    EXPECT_EQ(error, expected);
    EXPECT_EQ(store->referenceCount(ref), 0);
    EXPECT_TRUE(store->verifiedFilePath(ref, &error).isEmpty());
    EXPECT_EQ(error, expected);
    EXPECT_EQ(store->filePath(ref, &error), ref.path) << "the plain path query does not read the content";
    // The failed attempts do not count as decodes.
    EXPECT_EQ(store->cacheStatistics().diskDecodes, 0);

    QFile::remove(ref.path);
    // A file that is missing is reported as unreadable, not as a mismatch, so callers can tell
    // loss from damage.
    EXPECT_TRUE(store->read(ref, &error).isNull());
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法读取图像资产 %1：").arg(ref.path)));
    EXPECT_TRUE(store->filePath(ref, &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("图像资产不存在：%1").arg(ref.path));
}

// The decoder stops at the image's end and need not read every byte; the
// check still covers the whole file, for PNG and JPEG assets alike: here a
// tail longer than any read-ahead.
TEST_F(AssetStoreRead, DamageWhereTheDecoderDoesNotLookIsStillRefused)
{
    for (const int encodeJpeg : {0, 1}) {
        SCOPED_TRACE(encodeJpeg ? "jpeg" : "png");
        ImageAssetRef ref;
        {
            auto writer = makeStore();
            // The loop value also varies the pattern, so the two passes use different pictures as
            // well as different encodings.
            ref = writer->put(patternImage(300, 200, encodeJpeg), ImageAssetMetadata{300, encodeJpeg, 90}).ref;
        }
        QByteArray bytes;
        {
            QFile file(ref.path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            bytes = file.readAll();
        }
        // The picture in front is intact and would decode, so only a digest over the whole file
        // can refuse it.
        placeBytes(ref.path, bytes + QByteArray(300'000, 'x'));

        auto store = makeStore();
        QString error;
        EXPECT_TRUE(store->read(ref, &error).isNull());
        EXPECT_EQ(error, QStringLiteral("图像资产内容哈希校验失败：%1").arg(ref.path));
        EXPECT_EQ(store->cacheStatistics().diskDecodes, 0);
        QFile::remove(ref.path);
    }
}

TEST_F(AssetStoreRead, UndecodableContentWithTheRightHash)
{
    auto store = makeStore();
    const QByteArray garbage("not an image at all");
    // The file is named by its true digest, so it passes the hash check and fails at decoding.
    // That separates the two errors, and verifiedFilePath, which promises the bytes and not a
    // picture, still returns the path.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(garbage, QCryptographicHash::Sha256).toHex());
    const QString path = QDir(root()).filePath(hash.left(2) + QLatin1Char('/') + hash + QStringLiteral(".png"));
    placeBytes(path, garbage);
    ImageAssetRef ref;
    ref.hash = hash;
    QString error;
    EXPECT_TRUE(store->read(ref, &error).isNull());
    EXPECT_TRUE(error.startsWith(QStringLiteral("图像资产编码无效 %1：").arg(path))) << error.toStdString();
    EXPECT_EQ(store->verifiedFilePath(ref, &error), path);
}

TEST_F(AssetStoreRead, MemoryCacheEvictsLeastRecentlyUsedAndNeverHoldsOversizedImages)
{
    auto store = makeStore(kCacheBytes, 5);
    std::vector<ImageAssetRef> refs;
    for (int i = 0; i < 5; ++i) {
        refs.push_back(store->put(patternImage(20, 20, i), {}).ref);
    }
    EXPECT_EQ(store->cacheStatistics().cachedImages, 5);
    // Reading the oldest makes the second-oldest the one to go.
    EXPECT_FALSE(store->cachedImage(refs[0]).isNull());
    // After the touch the order from oldest to newest is 1, 2, 3, 4, 0, so the sixth image pushes
    // out number 1.
    refs.push_back(store->put(patternImage(20, 20, 99), {}).ref);
    EXPECT_EQ(store->cacheStatistics().cachedImages, 5);
    EXPECT_FALSE(store->cachedImage(refs[0]).isNull());
    EXPECT_TRUE(store->cachedImage(refs[1]).isNull());
    // A 20x20 image takes 1600 bytes at four bytes a pixel, so five take 8000. Asking for the
    // evicted image did not load it again.
    EXPECT_EQ(store->cacheStatistics().cachedBytes, 5 * 20 * 20 * 4);

    // The limit of 1000 bytes is below the 1600 of a single image. Such an image is still stored
    // and read, but each read goes to the file.
    auto small = makeStore(1000, 5);
    const ImageAssetRef big = small->put(patternImage(20, 20, 7), {}).ref;
    EXPECT_TRUE(small->cachedImage(big).isNull());
    EXPECT_EQ(small->cacheStatistics().cachedBytes, 0);
    EXPECT_FALSE(small->read(big).isNull());
    EXPECT_EQ(small->cacheStatistics().cachedImages, 0);
    EXPECT_EQ(small->cacheStatistics().maxCachedBytes, 1000);
}

TEST_F(AssetStoreRead, UnreferencedAssetsAreDecodedButNotCached)
{
    ImageAssetRef ref;
    {
        auto writer = makeStore();
        ref = writer->put(patternImage(12, 12), {}).ref;
    }
    auto store = makeStore();
    // The new store has no count for this asset, so the read succeeds and its result is not kept.
    // After the adoption the next read decodes again, the second time in all, and fills the cache.
    EXPECT_FALSE(store->read(ref).isNull());
    EXPECT_EQ(store->cacheStatistics().cachedImages, 0);
    ASSERT_TRUE(store->adoptExisting(ref));
    EXPECT_FALSE(store->read(ref).isNull());
    EXPECT_EQ(store->cacheStatistics().cachedImages, 1);
    EXPECT_EQ(store->cacheStatistics().diskDecodes, 2);
}

TEST_F(AssetStoreRead, ConcurrentReadsOfOneAssetDecodeOnce)
{
    using doc::integration::ImageResourceGovernor;
    using doc::integration::ImageResourceKind;
    ImageAssetRef ref;
    const QImage image = patternImage(300, 200);
    {
        auto writer = makeStore();
        ref = writer->put(image, {}).ref;
    }
    auto store = makeStore();
    ASSERT_TRUE(store->adoptExisting(ref));

    // Holding the whole decode budget parks the first reader inside its
    // read, so every other reader must find that read and join it.
    auto budget = ImageResourceGovernor::instance()->acquire(ImageResourceKind::decodeReservation,
                                                             ImageResourceGovernor::kDecodeBudget);
    ASSERT_TRUE(budget);
    // The governor is shared by the whole process and its counter may already be above zero, so
    // the test compares it with a value taken beforehand.
    const auto delayedAdmissions = [] {
        return QJsonDocument::fromJson(ImageResourceGovernor::instance()->perfSnapshotJson().toUtf8())
            .object()
            .value(QStringLiteral("delayedAdmissions"))
            .toInteger();
    };
    const qint64 delayedBefore = delayedAdmissions();
    constexpr int kReaders = 6;
    // Sized before the threads start, so each one writes its own element and the vector does not
    // move under them. Slot 0 is the held reader, 1 to 5 join by read(), and 6 joins by
    // cachedOrPendingImage().
    std::vector<QImage> results(kReaders + 1);
    std::vector<std::thread> threads;
    threads.emplace_back([&] { results[0] = store->read(ref); });
    const auto waitFor = [&](const std::function<bool()>& condition) {
        // Gives up after 2000 pauses of 2 ms, at least four seconds, so a condition that is not
        // met fails the test instead of hanging it.
        for (int i = 0; i < 2000 && !condition(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return condition();
    };
    // The others may start only when the first reader is waiting for the budget; started sooner,
    // one of them could become the reader that decodes.
    ASSERT_TRUE(waitFor([&] { return delayedAdmissions() > delayedBefore; }));
    for (int i = 1; i < kReaders; ++i) {
        threads.emplace_back([&, i] { results[i] = store->read(ref); });
    }
    threads.emplace_back([&] { results[kReaders] = store->cachedOrPendingImage(ref); });
    // Five reads and one pending query make 6 joins, which equals kReaders though the first reader
    // is not among them.
    ASSERT_TRUE(waitFor([&] { return store->cacheStatistics().readJoins == kReaders; }));
    EXPECT_EQ(store->cacheStatistics().diskDecodes, 0);
    // Giving the budget back lets the held reader decode; the joined calls receive that one
    // result.
    budget.reset();
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(store->cacheStatistics().diskDecodes, 1);
    for (const QImage& result : results) {
        EXPECT_TRUE(samePixels(result, image));
    }
}
