/*
 * Tests the service that reads original images and thumbnails on background threads and delivers
 * them in the main thread. GatedStore sits between the service and a content-addressed store: it
 * can hold every read at its first step and counts the calls that lead to a decode. A typical test
 * closes the gate, places its requests, waits until the expected number of reads is held, cancels
 * or adds something, then opens the gate and pumps events. Delivery records what reached a
 * callback. Other tests cover thumbnail sizes, the files kept on disk and the limit of the memory
 * cache.
 */
#include "doc-app/images/image_read_service.h"

#include "doc-domain/concurrency/background_work.h"
#include "doc-fileio/tests/asset_test_support.h"

#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace asset_test;
using doc::app::ImageReadResult;
using doc::app::ImageReadService;
using doc::app::ThumbnailSpec;
using doc::fileio::ImageAssetStore;

namespace {

// Forwards to a real store; retains (the first step of every read) can be
// held at a gate, and the calls that mean "decode from the file" are
// counted.
class GatedStore final : public ImageAssetStore {
public:
    explicit GatedStore(std::shared_ptr<ContentAddressedImageAssetStore> inner)
        : inner_(std::move(inner))
    {
    }

    void close()
    {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        // All held reads have to go on, not just one of them.
        changed_.notify_all();
    }
    // The hash is trimmed and lowered as in retain(), so differently spelled references to one
    // asset share a count. A read is counted on arrival, even while it is held or if the inner
    // store then refuses it.
    int retainsOf(const ImageAssetRef& ref)
    {
        std::lock_guard lock(mutex_);
        return retains_.value(ref.hash.trimmed().toLower());
    }
    // Tells a test that its reads have really started; before that, cancelling or opening the gate
    // would check something else.
    int waitingAtGate()
    {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

    // Raised on the service's background threads and read by the test without the mutex, hence
    // atomic.
    std::atomic<int> reads{0};
    std::atomic<int> verifiedPaths{0};

    doc::fileio::ImageAssetPutResult put(const QImage& image, const ImageAssetMetadata& metadata) override
    {
        return inner_->put(image, metadata);
    }
    doc::fileio::ImageAssetPutResult putReconstructableSource(const QImage& image,
                                                              const ImageAssetMetadata& metadata) override
    {
        return inner_->putReconstructableSource(image, metadata);
    }
    QImage read(const ImageAssetRef& ref, QString* error) override
    {
        ++reads;
        return inner_->read(ref, error);
    }
    // The cache lookups are forwarded uncounted, because they return pixels already in memory.
    QImage cachedImage(const ImageAssetRef& ref) override { return inner_->cachedImage(ref); }
    QImage cachedOrPendingImage(const ImageAssetRef& ref) override { return inner_->cachedOrPendingImage(ref); }
    QString verifiedFilePath(const ImageAssetRef& ref, QString* error) override
    {
        ++verifiedPaths;
        return inner_->verifiedFilePath(ref, error);
    }
    QString filePath(const ImageAssetRef& ref, QString* error) override { return inner_->filePath(ref, error); }
    bool retain(const ImageAssetRef& ref, QString* error) override
    {
        {
            // The lock ends with this block, before the inner store is called, so the reads let
            // through do not queue up behind the gate's mutex. While a read waits the mutex is
            // free, so others can arrive and be counted too.
            std::unique_lock lock(mutex_);
            retains_[ref.hash.trimmed().toLower()] += 1;
            ++waiting_;
            // With the gate open the condition holds at once and nothing waits. The predicate also
            // covers spurious wake-ups.
            changed_.wait(lock, [this] { return open_; });
            --waiting_;
        }
        return inner_->retain(ref, error);
    }
    bool adoptExisting(const ImageAssetRef& ref, QString* error) override { return inner_->adoptExisting(ref, error); }
    bool release(const ImageAssetRef& ref, QString* error) override { return inner_->release(ref, error); }
    qint64 referenceCount(const ImageAssetRef& ref) const override { return inner_->referenceCount(ref); }
    doc::fileio::ImageAssetSweepResult sweepUnreferenced() override { return inner_->sweepUnreferenced(); }
    doc::fileio::ImageAssetCacheStatistics cacheStatistics() const override { return inner_->cacheStatistics(); }

private:
    std::shared_ptr<ContentAddressedImageAssetStore> inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int waiting_ = 0;
    QHash<QString, int> retains_;
};

struct Delivery {
    int calls = 0;
    ImageReadResult result;
    std::function<void(ImageReadResult)> callback()
    {
        // Captures this, so a Delivery must stay at its address until its callback can no longer
        // run. The plain counter relies on deliveries coming in the main thread.
        return [this](ImageReadResult r) {
            ++calls;
            result = std::move(r);
        };
    }
};

class ReadServiceTest : public StoreFixture {
protected:
    void SetUp() override
    {
        // The service runs up to six reads at once; a two-core machine's
        // background pool would hold the rest back and hide that limit.
        poolThreads = doc::domain::backgroundThreadCount();
        // Raises a small pool to 8 and leaves a larger one as it is: 2 becomes 8, 12 stays 12.
        // TearDown puts the old number back.
        doc::domain::setBackgroundThreadCount(std::max(poolThreads, 8));
        inner = std::shared_ptr<ContentAddressedImageAssetStore>(makeStore(kCacheBytes, 0));
        store = std::make_shared<GatedStore>(inner);
        service = ImageReadService::forStore(store);
    }

    void TearDown() override
    {
        // The gate has to open first. A test that failed early may have left reads behind it, and
        // waiting for background work would then never end.
        store->open();
        doc::domain::waitForBackgroundWork();
        QCoreApplication::processEvents();
        doc::domain::setBackgroundThreadCount(poolThreads);
    }

    ImageAssetRef putImage(const QImage& image)
    {
        // Goes straight to the inner store, so preparing an image is possible with the gate closed
        // and does not disturb the counts.
        const auto result = inner->put(image, ImageAssetMetadata{300, 0, 0});
        EXPECT_TRUE(result.isOk()) << result.error.toStdString();
        return result.ref;
    }

    // Runs the event loop while it waits, which deliveries depend on. It returns as soon as the
    // condition holds and fails after five seconds.
    bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

    std::shared_ptr<ContentAddressedImageAssetStore> inner;
    std::shared_ptr<GatedStore> store;
    std::shared_ptr<ImageReadService> service;
    QObject receiver;
    int poolThreads = 0;
};

} // namespace

TEST(ThumbnailSpecTest, KeyAndTargetSize)
{
    ThumbnailSpec facade;
    facade.size = QSize(200, 320);
    facade.quality = -1;
    // The key ends in "--1" because the quality -1 is written with its sign after the separator.
    EXPECT_EQ(facade.key(), QStringLiteral("v1-200x320-0-1--1"));
    EXPECT_EQ(ThumbnailSpec{}.key(), QStringLiteral("v1-320x320-0-1-75"));

    struct Case {
        QSize box;
        bool fitWidth;
        QSize source;
        QSize expected;
    };
    // Without fitWidth the image is fitted into the box and fractions are cut off: 1000 x 3000 in
    // 200 x 320 gives 106.67, so 106. With fitWidth the height of the box is ignored and the
    // result is rounded: 3 x 1 at width 200 gives 66.67, so 67, and 1000 x 3 gives 0.6, so 1. A
    // zero side that is needed makes the size empty.
    const Case cases[] = {
        {QSize(320, 320), false, QSize(1000, 500), QSize(320, 160)},
        {QSize(200, 320), false, QSize(1000, 3000), QSize(106, 320)},
        {QSize(200, 0), true, QSize(1000, 3), QSize(200, 1)},
        {QSize(200, 0), true, QSize(1000, 2500), QSize(200, 500)},
        {QSize(200, 0), true, QSize(3, 1), QSize(200, 67)},
        {QSize(0, 320), false, QSize(100, 100), QSize()},
        {QSize(200, 0), false, QSize(100, 100), QSize()},
        {QSize(200, 200), false, QSize(0, 100), QSize()},
    };
    for (const Case& c : cases) {
        ThumbnailSpec shape;
        shape.size = c.box;
        shape.fitWidth = c.fitWidth;
        EXPECT_EQ(shape.targetSize(c.source), c.expected) << c.box.width() << "x" << c.box.height();
    }
}

TEST_F(ReadServiceTest, OneServicePerStoreWhileItLives)
{
    EXPECT_EQ(ImageReadService::forStore(store), service);
    EXPECT_EQ(ImageReadService::forStore(nullptr), nullptr);
    auto other = ImageReadService::forStore(inner);
    // The service belongs to the store object it was asked for. The inner store gets a service of
    // its own, although the gated one forwards to it.
    EXPECT_NE(other, service);
    std::weak_ptr<ImageReadService> weak = service;
    service.reset();
    // Looking services up does not keep them alive: the fixture's pointer was the last owner. The
    // same store can be given a new service afterwards.
    EXPECT_TRUE(weak.expired());
    EXPECT_NE(ImageReadService::forStore(store), nullptr);
}

TEST_F(ReadServiceTest, RefusedRequestsNeverCallBack)
{
    const ImageAssetRef ref = putImage(patternImage(20, 20));
    Delivery delivery;
    QThread worker;
    QObject elsewhere;
    // The thread is never started; moving the object is enough to give it another thread affinity
    // than the caller's.
    elsewhere.moveToThread(&worker);
    ImageAssetRef blank = ref;
    // A hash of nothing but white space counts as missing.
    blank.hash = QStringLiteral(" \t");

    EXPECT_EQ(service->requestOriginal(ref, nullptr, delivery.callback()), 0U);
    EXPECT_EQ(service->requestOriginal(ref, &receiver, {}), 0U);
    EXPECT_EQ(service->requestThumbnail(blank, ThumbnailSpec{}, &receiver, delivery.callback()), 0U);
    EXPECT_EQ(service->requestOriginal(ref, &elsewhere, delivery.callback()), 0U);
    // First the pool, then the event queue: a callback could come by either route, and the count
    // proves nothing until both are empty.
    doc::domain::waitForBackgroundWork();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivery.calls, 0);
}

TEST_F(ReadServiceTest, OriginalIsDeliveredLaterInTheMainThreadUnderAnAssetLease)
{
    const QImage image = patternImage(64, 32);
    const ImageAssetRef ref = putImage(image);
    Delivery delivery;
    bool inMainThread = false;
    const quint64 ticket = service->requestOriginal(ref, &receiver, [&](ImageReadResult r) {
        inMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        delivery.callback()(std::move(r));
    });
    EXPECT_NE(ticket, 0U);
    EXPECT_EQ(delivery.calls, 0) << "never inside the request";
    ASSERT_TRUE(waitFor([&] { return delivery.calls == 1; }));
    EXPECT_TRUE(inMainThread);
    EXPECT_TRUE(samePixels(delivery.result.image(), image));
    EXPECT_TRUE(delivery.result.error.isEmpty());
    // One retain for the whole read; the count of 1 below is then the reference from putImage().
    EXPECT_EQ(store->retainsOf(ref), 1);
    EXPECT_EQ(inner->referenceCount(ref), 1) << "the read's lease is given back";
    ASSERT_TRUE(delivery.result.pixels->lease);
    EXPECT_EQ(delivery.result.pixels->lease->kind(), doc::integration::ImageResourceKind::assetPixels);

    const ImageReadResult sync = service->readOriginal(ref);
    EXPECT_TRUE(samePixels(sync.image(), image));
    ImageAssetRef missing = ref;
    // Has the length of a real hash but names no stored asset, so the failure comes from the
    // lookup. It is returned as an error text with no pixels.
    missing.hash = QString(64, QLatin1Char('e'));
    const ImageReadResult failed = service->readOriginal(missing);
    EXPECT_EQ(failed.pixels, nullptr);
    EXPECT_TRUE(failed.error.startsWith(QStringLiteral("图像资产不存在：")));
    EXPECT_TRUE(samePixels(doc::app::readAssetImage(*inner, ref).image(), image));
}

TEST_F(ReadServiceTest, EqualRequestsShareOneDecodeEachWithItsTicket)
{
    const ImageAssetRef ref = putImage(patternImage(400, 300));
    // Holds the first read so that the second request surely arrives while the job is unfinished.
    store->close();
    Delivery first;
    Delivery second;
    const quint64 a = service->requestThumbnail(ref, ThumbnailSpec{}, &receiver, first.callback());
    const quint64 b = service->requestThumbnail(ref, ThumbnailSpec{}, &receiver, second.callback());
    EXPECT_NE(a, b);
    // Two requests, one read at the gate: the second has joined the first. Each still has its own
    // ticket and its own callback.
    ASSERT_TRUE(waitFor([&] { return store->waitingAtGate() == 1; }));
    store->open();
    ASSERT_TRUE(waitFor([&] { return first.calls == 1 && second.calls == 1; }));
    EXPECT_EQ(store->retainsOf(ref), 1);
    // Here the thumbnail decodes from the verified file, so this counter stands for the decodes.
    EXPECT_EQ(store->verifiedPaths.load(), 1);
    EXPECT_EQ(first.result.image().size(), QSize(320, 240));
    // The same object, not merely equal pixels: both callbacks share one result.
    EXPECT_EQ(first.result.pixels, second.result.pixels);

    // Later requests come from the memory cache without a decode.
    Delivery third;
    service->requestThumbnail(ref, ThumbnailSpec{}, &receiver, third.callback());
    ASSERT_TRUE(waitFor([&] { return third.calls == 1; }));
    EXPECT_EQ(store->verifiedPaths.load(), 1);
    EXPECT_EQ(service->cachedThumbnail(ref, ThumbnailSpec{}).pixels, first.result.pixels);
}

TEST_F(ReadServiceTest, CancellingOneOfTwoWaitersStillDeliversToTheOther)
{
    const ImageAssetRef ref = putImage(patternImage(40, 40));
    store->close();
    Delivery kept;
    Delivery cancelled;
    const quint64 cancelledTicket = service->requestOriginal(ref, &receiver, cancelled.callback());
    service->requestOriginal(ref, &receiver, kept.callback());
    // The job has another waiter, so cancelling removes this ticket and leaves the read going.
    service->cancel(cancelledTicket);
    store->open();
    ASSERT_TRUE(waitFor([&] { return kept.calls == 1; }));
    doc::domain::waitForBackgroundWork();
    QCoreApplication::processEvents();
    EXPECT_EQ(cancelled.calls, 0);
    // Ticket 0 and a ticket that was never handed out are ignored.
    service->cancel(0);
    service->cancel(987654);
}

TEST_F(ReadServiceTest, CancellingTheOnlyWaiterOfAQueuedJobDropsItUndecoded)
{
    // Six running reads fill the service; the seventh waits in the queue.
    std::vector<ImageAssetRef> busy;
    // Sized once and not changed afterwards, because the callbacks hold the addresses of its
    // elements.
    std::vector<Delivery> busyDeliveries(6);
    store->close();
    for (int i = 0; i < 6; ++i) {
        // Different seeds give different assets; equal ones would share a job and not fill the six
        // places.
        busy.push_back(putImage(patternImage(16, 16, i)));
        service->requestOriginal(busy.back(), &receiver, busyDeliveries[i].callback());
    }
    ASSERT_TRUE(waitFor([&] { return store->waitingAtGate() == 6; }));
    const ImageAssetRef queued = putImage(patternImage(16, 16, 100));
    Delivery queuedDelivery;
    const quint64 ticket = service->requestThumbnail(queued, ThumbnailSpec{}, &receiver, queuedDelivery.callback());
    // The queued job loses its only waiter before any place is free, so it is dropped without ever
    // touching the store.
    service->cancel(ticket);
    store->open();
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(busyDeliveries.begin(), busyDeliveries.end(), [](const Delivery& d) { return d.calls == 1; });
    }));
    doc::domain::waitForBackgroundWork();
    QCoreApplication::processEvents();
    EXPECT_EQ(queuedDelivery.calls, 0);
    EXPECT_EQ(store->retainsOf(queued), 0) << "the cancelled job never started";
}

TEST_F(ReadServiceTest, CancellingAfterTheResultWasPostedSuppressesTheCallback)
{
    const ImageAssetRef ref = putImage(patternImage(40, 40));
    Delivery delivery;
    const quint64 ticket = service->requestOriginal(ref, &receiver, delivery.callback());
    // The job ends on the pool; its delivery waits in the event queue.
    doc::domain::waitForBackgroundWork();
    EXPECT_EQ(delivery.calls, 0);
    // The result already exists, so it is too late to save the read. The ticket has to be checked
    // again on delivery.
    service->cancel(ticket);
    QCoreApplication::processEvents();
    EXPECT_EQ(delivery.calls, 0);
    // The read did take place; only the callback was held back.
    EXPECT_EQ(store->retainsOf(ref), 1);
}

TEST_F(ReadServiceTest, ReceiverDestroyedBeforeDeliveryLosesItsResult)
{
    const ImageAssetRef ref = putImage(patternImage(40, 40));
    Delivery delivery;
    auto shortLived = std::make_unique<QObject>();
    service->requestOriginal(ref, shortLived.get(), delivery.callback());
    doc::domain::waitForBackgroundWork();
    // The job has ended and its delivery is pending when the receiver goes. The callback must not
    // run for an object that no longer exists.
    shortLived.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivery.calls, 0);
}

TEST_F(ReadServiceTest, ThumbnailWaitsForTheQueuedOriginalAndScalesItsPixels)
{
    const QImage image = patternImage(500, 250);
    const ImageAssetRef ref = putImage(image);
    store->close();
    QStringList order;
    Delivery original;
    Delivery thumbnail;
    service->requestOriginal(ref, &receiver, [&](ImageReadResult r) {
        order.append(QStringLiteral("original"));
        original.callback()(std::move(r));
    });
    service->requestThumbnail(ref, ThumbnailSpec{}, &receiver, [&](ImageReadResult r) {
        order.append(QStringLiteral("thumbnail"));
        thumbnail.callback()(std::move(r));
    });
    ASSERT_TRUE(waitFor([&] { return store->waitingAtGate() == 1; }));
    // Gives a wrongly started thumbnail job time to reach the gate, where it would raise the
    // number to 2.
    QTest::qWait(50);
    EXPECT_EQ(store->waitingAtGate(), 1) << "the thumbnail must not start beside its original";
    store->open();
    ASSERT_TRUE(waitFor([&] { return thumbnail.calls == 1; }));
    EXPECT_EQ(order, (QStringList{QStringLiteral("original"), QStringLiteral("thumbnail")}));
    // The thumbnail was scaled from the pixels of the original, so the file was not opened for it.
    // 500 x 250 fitted into 320 x 320 gives 320 x 160.
    EXPECT_EQ(store->verifiedPaths.load(), 0) << "no second decode of the file";
    EXPECT_EQ(thumbnail.result.image().size(), QSize(320, 160));
    // A thumbnail made this way is still saved to disk for later.
    EXPECT_TRUE(QFileInfo::exists(thumbnail.result.cachePath));
}

TEST_F(ReadServiceTest, DiskThumbnailsAreNamedByTheNormalisedHashAndGoWithTheAsset)
{
    const ImageAssetRef stored = putImage(patternImage(300, 200));
    ImageAssetRef spelled = stored;
    // The same hash in capitals with spaces around it. The file name must use the stored spelling,
    // or one asset could end up with two sets of thumbnails.
    spelled.hash = QStringLiteral(" ") + stored.hash.toUpper() + QStringLiteral(" ");
    ThumbnailSpec lossless;
    lossless.size = QSize(200, 320);
    lossless.quality = -1;

    struct Case {
        ThumbnailSpec shape;
        const char* suffix;
        QByteArray format;
    };
    // Quality -1 is saved as PNG, any quality from the default spec as JPEG. From 300 x 200 the
    // first comes out at 200 x 133, the second at 320 x 213.
    const Case cases[] = {{lossless, ".png", "png"}, {ThumbnailSpec{}, ".jpg", "jpeg"}};
    QStringList written;
    for (const Case& c : cases) {
        Delivery delivery;
        service->requestThumbnail(spelled, c.shape, &receiver, delivery.callback());
        ASSERT_TRUE(waitFor([&] { return delivery.calls == 1; }));
        const QString path = delivery.result.cachePath;
        EXPECT_EQ(QFileInfo(path).fileName(),
                  stored.hash + QLatin1Char('-') + c.shape.key() + QString::fromLatin1(c.suffix));
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(stored.path).absolutePath() + QStringLiteral("/.thumbnails"));
        EXPECT_EQ(QImageReader(path).format(), c.format);
        EXPECT_EQ(QImage(path).size(), c.shape.targetSize(stored.size));
        written.append(path);
    }
    // Gives back the only reference. The asset's thumbnails must go with it, or they would pile up
    // with nothing to refer to them.
    ASSERT_TRUE(inner->release(stored));
    for (const QString& path : written) {
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    }
}

TEST_F(ReadServiceTest, DiskThumbnailOfTheWrongSizeIsReplacedAndOneOfTheRightSizeIsUsed)
{
    const ImageAssetRef ref = putImage(patternImage(300, 200));
    const ThumbnailSpec shape;
    const QString file = QFileInfo(ref.path).absolutePath() + QStringLiteral("/.thumbnails/") + ref.hash
        + QLatin1Char('-') + shape.key() + QStringLiteral(".jpg");
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Plants a readable image under the exact name the service will look for, but of 10 x 10
    // pixels instead of the 320 x 213 that the spec asks for.
    ASSERT_TRUE(patternImage(10, 10).save(file, "JPEG"));

    auto first = ImageReadService::forStore(store);
    const ImageReadResult replaced = first->thumbnailFor(ref, patternImage(300, 200), shape);
    // 200 * 320 / 300 is 213.33, cut off to 213. The result and the file on disk must both have
    // the new size.
    EXPECT_EQ(replaced.image().size(), QSize(320, 213));
    EXPECT_EQ(QImage(file).size(), QSize(320, 213));

    // A new run finds the file and reads it instead of decoding the asset.
    first.reset();
    // Both pointers own the same service, so both have to go. Its memory cache goes with it, and
    // the next service can only find the file.
    service.reset();
    auto fresh = ImageReadService::forStore(store);
    const int verifiedBefore = store->verifiedPaths.load();
    Delivery delivery;
    fresh->requestThumbnail(ref, shape, &receiver, delivery.callback());
    ASSERT_TRUE(waitFor([&] { return delivery.calls == 1; }));
    EXPECT_EQ(delivery.result.cachePath, file);
    EXPECT_EQ(delivery.result.image().size(), QSize(320, 213));
    // The file on disk answered the request: no further decode of the asset took place.
    EXPECT_EQ(store->verifiedPaths.load(), verifiedBefore);
}

TEST_F(ReadServiceTest, ThumbnailErrors)
{
    const ImageAssetRef ref = putImage(patternImage(30, 30));
    ThumbnailSpec zeroWidth;
    // A spec with no possible size is accepted as a request and fails through the callback,
    // whereas a blank hash is refused at once without one.
    zeroWidth.size = QSize(0, 100);
    Delivery invalid;
    service->requestThumbnail(ref, zeroWidth, &receiver, invalid.callback());
    ASSERT_TRUE(waitFor([&] { return invalid.calls == 1; }));
    EXPECT_EQ(invalid.result.pixels, nullptr);
    EXPECT_EQ(invalid.result.error, QStringLiteral("缩略图尺寸无效"));
    EXPECT_EQ(service->cachedThumbnail(ref, zeroWidth).pixels, nullptr);

    ImageAssetRef missing;
    missing.hash = QString(64, QLatin1Char('d'));
    missing.size = QSize(30, 30);
    Delivery absent;
    service->requestThumbnail(missing, ThumbnailSpec{}, &receiver, absent.callback());
    ASSERT_TRUE(waitFor([&] { return absent.calls == 1; }));
    EXPECT_TRUE(absent.result.error.startsWith(QStringLiteral("图像资产不存在：")));
}

TEST_F(ReadServiceTest, FreshCaptureThumbnailStaysInMemory)
{
    ImageAssetRef notYetWritten;
    notYetWritten.hash = QString(64, QLatin1Char('f'));
    // The folder does not exist either. Making a thumbnail must not create it, which the search
    // below the root confirms.
    notYetWritten.path = dir.filePath(QStringLiteral("assets/ff/not-there.png"));
    const ImageReadResult result = service->thumbnailFor(notYetWritten, patternImage(640, 480), ThumbnailSpec{});
    EXPECT_EQ(result.image().size(), QSize(320, 240));
    EXPECT_TRUE(result.cachePath.isEmpty());
    EXPECT_TRUE(filesBelow(root()).empty());
    EXPECT_EQ(service->cachedThumbnail(notYetWritten, ThumbnailSpec{}).pixels, result.pixels);
    // An empty source gives no pixels, although a thumbnail for this very reference is in the
    // memory cache.
    EXPECT_EQ(service->thumbnailFor(notYetWritten, QImage(), ThumbnailSpec{}).pixels, nullptr);
}

// Sources Qt cannot scale directly are reduced in bands first: the
// thumbnail must still show what Qt's smooth scaling of the whole source
// shows, up to the edges and in every channel.
TEST_F(ReadServiceTest, ThumbnailsOfOtherFormatsMatchSmoothScaling)
{
    // Neither side is a multiple of the 320 x 239 target, so the reduction does not come out even
    // and a fault at the right or lower edge shows.
    QImage colour(1283, 961, QImage::Format_ARGB32);
    for (int y = 0; y < colour.height(); ++y) {
        for (int x = 0; x < colour.width(); ++x) {
            // Squares, a gradient and an edge on the last column.
            const int square = (x / 40 + y / 40) % 2 ? 220 : 30;
            colour.setPixel(x, y, qRgba(square, x * 255 / colour.width(), x == colour.width() - 1 ? 0 : 200,
                                        y < colour.height() / 2 ? 255 : 128));
        }
    }
    const QImage opaque = colour.convertToFormat(QImage::Format_RGB32);
    for (const QImage& source : {opaque.convertToFormat(QImage::Format_RGB888),
                                 opaque.convertToFormat(QImage::Format_Grayscale8), colour}) {
        SCOPED_TRACE(int(source.format()));
        ImageAssetRef fresh;
        fresh.hash = QString(64, QLatin1Char('e'));
        // Gives each format a hash of its own. With a shared one the memory cache could answer the
        // second format with the thumbnail of the first.
        fresh.hash[0] = QLatin1Char('a' + int(source.format()) % 6);
        fresh.path = dir.filePath(QStringLiteral("assets/ee/not-there.png"));
        const QImage thumbnail = service->thumbnailFor(fresh, source, ThumbnailSpec{}).image();
        // The comparison image is scaled with premultiplied alpha, so half-transparent pixels
        // weigh less in the average. Only the last source still has its alpha; the other two were
        // made opaque before.
        const QImage expected =
            source.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                .scaled(QSize(320, 320), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(thumbnail.size(), expected.size());
        const QImage actual = thumbnail.convertToFormat(QImage::Format_ARGB32);
        int worst = 0;
        double total = 0.0;
        for (int y = 0; y < actual.height(); ++y) {
            for (int x = 0; x < actual.width(); ++x) {
                const QRgb a = actual.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                // The largest difference among the four channels counts, so a fault in one channel
                // is not hidden by three good ones.
                const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                 std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                worst = std::max(worst, difference);
                total += difference;
            }
        }
        // Rounding may cost up to 3 steps at single pixels. The mean below 1 also rules out a
        // slight shift of the whole picture.
        EXPECT_LE(worst, 3);
        EXPECT_LT(total / (actual.width() * actual.height()), 1.0);
    }
}

TEST_F(ReadServiceTest, MemoryCacheKeepsAtMost48MiBLeastRecentlyUsedOut)
{
    // 2800 x 2800 x 4 bytes is just under 30 MiB; 2300 x 2300 x 4 just over 20.
    const auto thumbnailOf = [&](char digit, int side) {
        ImageAssetRef ref;
        ref.hash = QString(64, QLatin1Char(digit));
        // Points to no existing file. The source has the size of the thumbnail and the fast mode
        // is chosen, so the large images cost little time.
        ref.path = dir.filePath(QStringLiteral("nowhere.png"));
        ThumbnailSpec shape;
        shape.size = QSize(side, side);
        shape.transformationMode = Qt::FastTransformation;
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::gray);
        EXPECT_NE(service->thumbnailFor(ref, image, shape).pixels, nullptr);
        return std::make_pair(ref, shape);
    };
    const auto big = thumbnailOf('1', 2800);
    const auto medium = thumbnailOf('2', 2300);
    // Storing the medium one brings the total to about 50 MiB, over the limit of 48, so the older
    // entry goes.
    EXPECT_EQ(service->cachedThumbnail(big.first, big.second).pixels, nullptr) << "30 + 20 MiB do not fit";
    EXPECT_NE(service->cachedThumbnail(medium.first, medium.second).pixels, nullptr);

    // A lookup makes an entry the most recent, so the other one goes.
    const auto second = thumbnailOf('3', 2300);
    // The two medium images take about 40 MiB and fit together. This lookup is part of the test:
    // it makes the first of them the more recently used.
    EXPECT_NE(service->cachedThumbnail(medium.first, medium.second).pixels, nullptr);
    // A third would bring the total to about 60 MiB, so one has to leave: the second, which has
    // not been looked up since it was stored.
    const auto third = thumbnailOf('4', 2300);
    EXPECT_NE(service->cachedThumbnail(medium.first, medium.second).pixels, nullptr);
    EXPECT_EQ(service->cachedThumbnail(second.first, second.second).pixels, nullptr);
    EXPECT_NE(service->cachedThumbnail(third.first, third.second).pixels, nullptr);
}

TEST_F(ReadServiceTest, DestroyedServiceDeliversNothing)
{
    const ImageAssetRef ref = putImage(patternImage(40, 40));
    store->close();
    Delivery delivery;
    service->requestOriginal(ref, &receiver, delivery.callback());
    ASSERT_TRUE(waitFor([&] { return store->waitingAtGate() == 1; }));
    // The read is still held at the gate, so this must return without waiting for it; the gate
    // opens only on the next line.
    service.reset();
    store->open();
    // Lets the orphaned read finish and then runs the event queue, the two places from which a
    // late callback could still come.
    doc::domain::waitForBackgroundWork();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivery.calls, 0);
}
