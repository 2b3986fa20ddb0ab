/*
 * Tests the store's putReconstructableSource, which hands out a reference before the page's file
 * exists and writes the file in the background. The fixture's hook holds or fails that write at a
 * chosen stage, so a test can examine the state in between; it must let a held write go before
 * anything that waits for it, such as filePath or destroying the store. The later tests use pages
 * that carry a rebuild function: a stored-byte budget deletes their files, and read or filePath
 * makes them again.
 */
#include "asset_test_support.h"

#include <QImageReader>

#include <future>
#include <thread>

using namespace asset_test;
using doc::fileio::ImageAssetPutResult;

namespace {

// The rebuild function stays unset, so a page stored with this metadata cannot be made again
// unless the test adds one.
ImageAssetMetadata sourceMetadata(int dpi = 200)
{
    return ImageAssetMetadata{dpi, 0, 100};
}

// True means the call had not returned within 150 ms. The future must come from
// std::launch::async: a deferred one reports another status and would count as not waiting.
template <typename T>
bool stillWaiting(std::future<T>& f)
{
    return f.wait_for(std::chrono::milliseconds(150)) == std::future_status::timeout;
}

} // namespace

using SourcePageCache = StoreFixture;

TEST_F(SourcePageCache, ReferenceComesBackAtOnceAndFilePathWaitsForTheWrite)
{
    auto store = makeStore(kCacheBytes, 0);
    const QImage page = patternImage(120, 80);
    // The hold is set before the put; set afterwards, the background write could already have
    // passed the stage.
    hook.holdAt(1);
    const ImageAssetPutResult result = store->putReconstructableSource(page, sourceMetadata());
    ASSERT_TRUE(result.isOk()) << result.error.toStdString();
    // Once the writer is known to be held, the missing file below is a certain result and not a
    // matter of timing.
    ASSERT_TRUE(hook.waitUntilHeld());
    EXPECT_FALSE(QFile::exists(result.ref.path));
    EXPECT_EQ(result.ref.size, page.size());
    EXPECT_EQ(result.ref.dpi, 200);
    EXPECT_EQ(store->referenceCount(result.ref), 1);
    // Pending bytes count the uncompressed pixels kept in memory, not the size the file will have.
    EXPECT_EQ(store->cacheStatistics().sourcePendingBytes, page.sizeInBytes());

    // Reads come from the kept pixels meanwhile.
    EXPECT_TRUE(samePixels(store->read(result.ref), page));
    EXPECT_TRUE(samePixels(store->cachedImage(result.ref), page));
    EXPECT_EQ(store->cacheStatistics().diskDecodes, 0);

    // filePath blocks until the write ends, so it runs on another thread. Called here while the
    // hook holds the writer, it would never reach letGo.
    auto path = std::async(std::launch::async, [&] { return store->filePath(result.ref); });
    EXPECT_TRUE(stillWaiting(path));
    hook.letGo();
    EXPECT_EQ(path.get(), result.ref.path);
    EXPECT_TRUE(QFile::exists(result.ref.path));
    EXPECT_EQ(store->cacheStatistics().sourcePendingBytes, 0);
    EXPECT_EQ(store->verifiedFilePath(result.ref), result.ref.path);

    // Without a memory cache the file is decoded now, without a content
    // hash to check.
    QString error;
    EXPECT_TRUE(samePixels(store->read(result.ref, &error), page)) << error.toStdString();
    EXPECT_EQ(store->cacheStatistics().diskDecodes, 1);
    // PNG keeps its resolution in dots per metre: 200 dpi / 0.0254 = 7874.
    EXPECT_EQ(QImage(result.ref.path).dotsPerMeterX(), 7874);

    // After a restart the name is not the content's hash.
    store.reset();
    auto restarted = makeStore();
    // The first store knew this as a source page and read it without a hash check. The new store
    // has no such record, compares the file with the reference's hash and refuses it, so source
    // references do not outlive their store.
    EXPECT_TRUE(restarted->read(result.ref, &error).isNull());
    EXPECT_EQ(error, QStringLiteral("图像资产内容哈希校验失败：%1").arg(result.ref.path));
}

// The put succeeds before the background write fails, so the failure can only show up later, when
// a caller asks for the path. The pixels stay readable until release, and no partial file may
// remain at any of the three stages.
TEST_F(SourcePageCache, FailedWriteKeepsPixelsAndReportsThroughThePath)
{
    struct Case {
        int failStage;
        const char* message;
    };
    const Case cases[] = {
        {0, "来源页面缓存写入在 stage 前由 failpoint 中止"},
        {1, "来源页面缓存写入在 stage 后由 failpoint 中止"},
        {2, "来源页面缓存发布由 failpoint 中止"},
    };
    for (const Case& c : cases) {
        auto store = makeStore(kCacheBytes, 0);
        hook.failAt(c.failStage);
        const QImage page = patternImage(40, 30, c.failStage);
        const ImageAssetPutResult result = store->putReconstructableSource(page, sourceMetadata());
        ASSERT_TRUE(result.isOk());
        QString error;
        EXPECT_TRUE(store->filePath(result.ref, &error).isEmpty());
        EXPECT_EQ(error, QString::fromUtf8(c.message));
        EXPECT_TRUE(store->verifiedFilePath(result.ref, &error).isEmpty());
        EXPECT_TRUE(samePixels(store->read(result.ref, &error), page));
        EXPECT_TRUE(filesBelow(root()).empty()) << c.failStage;
        ASSERT_TRUE(store->release(result.ref));
        // Releasing the page must give its bytes back although no file was ever published;
        // otherwise failed writes would slowly use up the pending budget.
        EXPECT_EQ(store->cacheStatistics().sourcePendingBytes, 0);
        // Stage -1 matches none of the cases, which disarms the hook before the next store is
        // used.
        hook.failAt(-1);
    }
}

TEST_F(SourcePageCache, BudgetSendsPagesThatDoNotFitToTheSynchronousPut)
{
    const QImage page = patternImage(100, 100);
    const qint64 pageBytes = page.sizeInBytes();
    // The pending limit is two and a half pages. Multiplying before dividing keeps the half page
    // in integer arithmetic.
    auto store = makeStore(kCacheBytes, 5, 5 * pageBytes / 2);

    hook.holdAt(1);
    const ImageAssetRef first = store->putReconstructableSource(page, sourceMetadata()).ref;
    ASSERT_TRUE(hook.waitUntilHeld());
    const ImageAssetRef second = store->putReconstructableSource(patternImage(100, 100, 1), sourceMetadata()).ref;
    EXPECT_EQ(store->cacheStatistics().sourcePendingBytes, 2 * pageBytes);

    // Half a page of room is left: this one is written at once, named by
    // its content.
    const QImage third = patternImage(100, 100, 2);
    // This put returns while the background writer is still held, so the synchronous path does not
    // wait for it.
    const ImageAssetRef synchronous = store->putReconstructableSource(third, sourceMetadata()).ref;
    EXPECT_TRUE(QFile::exists(synchronous.path));
    // A name equal to the file's SHA-256 is how this test recognises the synchronous path;
    // background pages are named before their file exists.
    EXPECT_EQ(sha256sum(synchronous.path), synchronous.hash);
    EXPECT_EQ(store->cacheStatistics().sourcePendingBytes, 2 * pageBytes);

    hook.letGo();
    // Each filePath call waits for its own page, so the pending count is settled when it is read
    // below.
    EXPECT_FALSE(store->filePath(second).isEmpty());
    EXPECT_FALSE(store->filePath(first).isEmpty());
    EXPECT_EQ(store->cacheStatistics().sourcePendingBytes, 0);
    const ImageAssetRef again = store->putReconstructableSource(third, sourceMetadata()).ref;
    EXPECT_NE(again.hash, synchronous.hash) << "room again: back to the background write";

    // One byte short of a page: even with nothing pending the page does not fit, so it goes
    // straight to the synchronous put.
    auto tiny = makeStore(kCacheBytes, 5, pageBytes - 1);
    const ImageAssetRef oversized = tiny->putReconstructableSource(page, sourceMetadata()).ref;
    EXPECT_EQ(sha256sum(oversized.path), oversized.hash);
    EXPECT_EQ(tiny->cacheStatistics().sourcePendingBytes, 0);
}

// The first page occupies the writer, which keeps the second one queued. Releasing the queued page
// must drop its pending bytes at once and cancel its write.
TEST_F(SourcePageCache, ReleaseBeforeTheWriteStartsWritesNothing)
{
    auto store = makeStore();
    hook.holdAt(1);
    const ImageAssetRef busy = store->putReconstructableSource(patternImage(30, 30), sourceMetadata()).ref;
    ASSERT_TRUE(hook.waitUntilHeld());
    const qint64 pendingBefore = store->cacheStatistics().sourcePendingBytes;
    const ImageAssetRef queued = store->putReconstructableSource(patternImage(30, 30, 1), sourceMetadata()).ref;
    ASSERT_TRUE(store->release(queued));
    EXPECT_EQ(store->cacheStatistics().sourcePendingBytes, pendingBefore);
    hook.letGo();
    // Destroying the store finishes the write in progress, so the files can be checked without
    // waiting for a path.
    store.reset();
    EXPECT_TRUE(QFile::exists(busy.path));
    EXPECT_FALSE(QFile::exists(queued.path));
    EXPECT_EQ(filesBelow(root()).size(), 1U);
}

// Stage 2 is the publishing step in the failure table above. The reference count falls to zero
// while the writer is held there, so the writer itself has to notice the release and leave nothing
// on disk.
TEST_F(SourcePageCache, ReleaseDuringTheWriteLeavesNoFileBehind)
{
    auto store = makeStore();
    hook.holdAt(2);
    const ImageAssetRef ref = store->putReconstructableSource(patternImage(64, 64), sourceMetadata()).ref;
    ASSERT_TRUE(hook.waitUntilHeld());
    ASSERT_TRUE(store->release(ref));
    EXPECT_EQ(store->referenceCount(ref), 0);
    hook.letGo();
    store.reset();
    EXPECT_TRUE(filesBelow(root()).empty());
}

TEST_F(SourcePageCache, RetainMustAgreeWithThePendingPage)
{
    auto store = makeStore();
    hook.holdAt(1);
    const ImageAssetRef ref = store->putReconstructableSource(patternImage(20, 10), sourceMetadata(150)).ref;
    ASSERT_TRUE(hook.waitUntilHeld());

    // An invalid size and a dpi of 0 mean "not stated" and are accepted. A stated value must
    // match: 10 by 20 is refused although its area equals that of 20 by 10.
    struct Case {
        QSize size;
        int dpi;
        bool accepted;
    };
    const Case cases[] = {
        {QSize(20, 10), 150, true}, {QSize(), 0, true}, {QSize(10, 20), 150, false}, {QSize(20, 10), 300, false}};
    // The put itself holds one reference. The two accepted probes raise the count to 3, and the
    // refused ones must leave it there.
    qint64 expected = 1;
    for (const Case& c : cases) {
        ImageAssetRef probe = ref;
        probe.size = c.size;
        probe.dpi = c.dpi;
        QString error;
        EXPECT_EQ(store->retain(probe, &error), c.accepted);
        if (c.accepted) {
            ++expected;
        } else {
            EXPECT_EQ(error, QStringLiteral("来源页面资产元数据与引用不一致"));
        }
        EXPECT_EQ(store->referenceCount(ref), expected);
    }
    // Reading checks the size too: one pixel of extra width is enough to get a null image.
    ImageAssetRef wrongSize = ref;
    wrongSize.size = QSize(21, 10);
    QString error;
    EXPECT_TRUE(store->cachedImage(wrongSize).isNull());
    EXPECT_TRUE(store->read(wrongSize, &error).isNull());
    // The writer must be free before the store goes out of scope, because its destructor waits for
    // the write.
    hook.letGo();
}

TEST_F(SourcePageCache, PagesArePublishedWithoutLoss)
{
    QImage gray = patternImage(50, 40);
    for (int y = 0; y < gray.height(); ++y) {
        for (int x = 0; x < gray.width(); ++x) {
            // The sum reaches 49 * 5 + 39 * 3 = 362, so the mask wraps it to 106 and keeps each
            // value within a byte.
            const int v = (x * 5 + y * 3) & 0xff;
            gray.setPixel(x, y, qRgb(v, v, v));
        }
    }
    QImage palette(50, 40, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(10, 20, 30)});
    for (int y = 0; y < palette.height(); ++y) {
        for (int x = 0; x < palette.width(); ++x) {
            palette.setPixel(x, y, (x + y) % 3);
        }
    }
    QImage deep(50, 40, QImage::Format_Grayscale16);
    for (int y = 0; y < deep.height(); ++y) {
        auto* line = reinterpret_cast<quint16*>(deep.scanLine(y));
        for (int x = 0; x < deep.width(); ++x) {
            // The largest value is 49 * 1000 + 39 * 7 + 1 = 49274, which fits 16 bits. The low
            // bytes vary, so a cut to 8 bits would show.
            line[x] = static_cast<quint16>(x * 1000 + y * 7 + 1);
        }
    }
    // 16 bits per channel, gray when cut to 8 bits; the lowest bit of blue
    // tells the channels apart.
    QImage deepColour(50, 40, QImage::Format_RGBX64);
    for (int y = 0; y < deepColour.height(); ++y) {
        for (int x = 0; x < deepColour.width(); ++x) {
            // Multiplying by 257 repeats the byte, so 0x12 becomes 0x1212. Flipping blue's lowest
            // bit gives 0x1213: the top bytes still agree, and a gray test on 8 bits would wrongly
            // merge the channels.
            const quint16 v = static_cast<quint16>(((x * 5 + y * 3) & 0xff) * 257);
            deepColour.setPixelColor(x, y, QColor::fromRgba64(v, v, v ^ 1));
        }
    }
    struct Case {
        const char* name;
        QImage page;
        QImage::Format published;
    };
    // An RGB page whose channels agree is published as 8-bit gray; the others keep their palette,
    // depth or colour.
    const Case cases[] = {
        {"opaque gray RGB", gray, QImage::Format_Grayscale8},
        {"colour palette", palette, QImage::Format_Indexed8},
        {"16-bit gray", deep, QImage::Format_Grayscale16},
        {"16-bit RGB gray at 8 bits", deepColour, QImage::Format_RGBX64},
        {"colour RGB", patternImage(50, 40), QImage::Format_RGB32},
    };
    auto store = makeStore();
    for (const Case& c : cases) {
        const ImageAssetRef ref = store->putReconstructableSource(c.page, sourceMetadata()).ref;
        const QString path = store->filePath(ref);
        ASSERT_FALSE(path.isEmpty()) << c.name;
        const QImage back(path);
        EXPECT_EQ(back.format(), c.published) << c.name;
        // Deep colour is compared through 16-bit channel values, since an 8-bit comparison would
        // miss the flipped blue bit.
        if (c.page.depth() > 32) {
            bool equal = back.size() == c.page.size();
            for (int y = 0; equal && y < back.height(); ++y) {
                for (int x = 0; equal && x < back.width(); ++x) {
                    equal = back.pixelColor(x, y).rgba64() == c.page.pixelColor(x, y).rgba64();
                }
            }
            EXPECT_TRUE(equal) << c.name;
        } else if (c.page.format() == QImage::Format_Grayscale16) {
            // The format is checked first because a row compared below is 50 pixels of 2 bytes,
            // 100 in all, while an 8-bit gray row holds only 52 with padding.
            bool equal = back.format() == QImage::Format_Grayscale16;
            for (int y = 0; equal && y < back.height(); ++y) {
                equal = memcmp(back.constScanLine(y), c.page.constScanLine(y), 100) == 0;
            }
            EXPECT_TRUE(equal) << c.name;
        } else {
            EXPECT_TRUE(samePixels(back, c.page)) << c.name;
        }
    }
}

TEST_F(SourcePageCache, RefusedInputs)
{
    auto store = makeStore();
    // A null image is refused with an error before anything is queued.
    EXPECT_EQ(store->putReconstructableSource(QImage(), {}).error, QStringLiteral("不能保存空的来源页面资产"));
    EXPECT_EQ(store->putReconstructableSource(QImage(), {}).ref.dpi, 300);
}

// A 300-dpi text page is mostly paper: stored with the fastest deflate it
// takes a small part of its pixels' bytes (stored blocks took all of them).
TEST_F(SourcePageCache, PageFilesAreDeflatedWithoutLoss)
{
    QImage page(1240, 1754, QImage::Format_Grayscale8);
    page.fill(250);
    for (int y = 150; y < page.height() - 150; y += 40) {
        for (int x = 120; x < page.width() - 120; x += 13) {
            page.setPixel(x, y, 20);
            // The loop margins of 120 and 150 keep x + 1 and y + 3 inside the page.
            page.setPixel(x + 1, y + 3, 35);
        }
    }
    const qint64 pixelBytes = page.sizeInBytes();
    auto store = makeStore();
    const ImageAssetRef stored = store->put(page, sourceMetadata()).ref;
    const ImageAssetRef source = store->putReconstructableSource(page, sourceMetadata()).ref;
    qint64 total = 0;
    for (const ImageAssetRef& ref : {stored, source}) {
        const QString path = store->filePath(ref);
        ASSERT_FALSE(path.isEmpty());
        const qint64 bytes = QFileInfo(path).size();
        // The page has 1240 * 1754 = 2174960 pixel bytes, so each file must stay under 271870.
        EXPECT_LT(bytes, pixelBytes / 8) << path.toStdString();
        EXPECT_TRUE(samePixels(QImage(path), page));
        total += bytes;
    }
    // Both puts hold the same pixels but count as two files, as the source page is not matched to
    // the stored one by content.
    EXPECT_EQ(store->cacheStatistics().storedBytes, total);
}

// Pages materialised from a document can be made again from it: beyond the
// cache budget they lose their files, least recently used first, unless
// somebody besides their owner holds them, and come back the same when read.
TEST_F(SourcePageCache, BudgetDropsRemakeablePagesAndMakesThemAgainOnRead)
{
    auto store = makeStore(kCacheBytes, 0);
    std::atomic<int> made{0};
    QList<ImageAssetRef> pages;
    for (int i = 0; i < 3; ++i) {
        ImageAssetMetadata metadata = sourceMetadata();
        metadata.rebuild = [&made, i] {
            ++made;
            return patternImage(200, 150, i);
        };
        pages.append(store->putReconstructableSource(patternImage(200, 150, i), metadata).ref);
        // Waiting for each file in turn publishes the pages in order 0, 1, 2, which fixes the
        // order of last use that the drops below rely on.
        ASSERT_FALSE(store->filePath(pages.last()).isEmpty());
    }
    // Neither an edit's image nor a page that cannot be made again is dropped.
    const ImageAssetRef edited = store->put(patternImage(200, 150, 7), sourceMetadata()).ref;
    const ImageAssetRef unrecorded = store->putReconstructableSource(patternImage(200, 150, 8), sourceMetadata()).ref;
    ASSERT_FALSE(store->filePath(unrecorded).isEmpty());

    // Page 1 is the oldest one only its owner holds: page 0 is in use.
    ASSERT_TRUE(store->retain(pages[0]));
    // One byte under the present total means that dropping a single page is enough, so exactly one
    // file may go.
    store->setStoredByteBudget(store->cacheStatistics().storedBytes - 1);
    EXPECT_TRUE(QFile::exists(pages[0].path));
    EXPECT_FALSE(QFile::exists(pages[1].path));
    EXPECT_TRUE(QFile::exists(pages[2].path));
    EXPECT_TRUE(QFile::exists(edited.path));
    EXPECT_TRUE(QFile::exists(unrecorded.path));
    EXPECT_EQ(store->cacheStatistics().droppedSourcePages, 1);
    EXPECT_LE(store->cacheStatistics().storedBytes, store->cacheStatistics().storedByteBudget);

    // Read again, page 1 is made again with its file; the cache is over its
    // budget again, and page 2 goes in its turn.
    QString error;
    EXPECT_TRUE(samePixels(store->read(pages[1], &error), patternImage(200, 150, 1))) << error.toStdString();
    EXPECT_EQ(made.load(), 1);
    EXPECT_TRUE(QFile::exists(pages[1].path));
    EXPECT_FALSE(QFile::exists(pages[2].path));
    // Asked for its file, a dropped page gets it back first.
    EXPECT_EQ(store->filePath(pages[2], &error), pages[2].path) << error.toStdString();
    EXPECT_TRUE(samePixels(QImage(pages[2].path), patternImage(200, 150, 2)));
    // One rebuild came from read for page 1, the other from filePath for page 2. The second pushed
    // page 1 out again, as the assertion below confirms.
    EXPECT_EQ(store->cacheStatistics().rebuiltSourcePages, 2);

    // A dropped page is released like any other.
    ASSERT_FALSE(QFile::exists(pages[1].path));
    EXPECT_TRUE(store->release(pages[1], &error)) << error.toStdString();
    EXPECT_EQ(store->referenceCount(pages[1]), 0);
}

// A rebuilt page is accepted only if its size and pixels match the original; its pixel format may
// differ. On a mismatch read and filePath both fail and no file is written, so a caller never gets
// content from a changed document.
TEST_F(SourcePageCache, APageThatCannotBeMadeTheSameAgainIsNotHandedOut)
{
    struct Case {
        const char* name;
        std::function<QImage()> rebuild;
        bool same;
    };
    const QImage page = patternImage(90, 60, 4);
    const Case cases[] = {
        {"the same page", [page] { return page; }, true},
        {"the same pixels in another format", [page] { return page.convertToFormat(QImage::Format_RGB888); }, true},
        {"a changed document", [] { return patternImage(90, 60, 5); }, false},
        {"another page size", [] { return patternImage(91, 60, 4); }, false},
        {"an unreadable document", [] { return QImage(); }, false},
    };
    for (const Case& c : cases) {
        // With no memory cache, read cannot answer from kept pixels and has to call the rebuild
        // function.
        auto store = makeStore(kCacheBytes, 0);
        ImageAssetMetadata metadata = sourceMetadata();
        metadata.rebuild = c.rebuild;
        const ImageAssetRef ref = store->putReconstructableSource(page, metadata).ref;
        ASSERT_FALSE(store->filePath(ref).isEmpty()) << c.name;
        // Any file is larger than one byte, so this budget forces the page out.
        store->setStoredByteBudget(1);
        ASSERT_FALSE(QFile::exists(ref.path)) << c.name;
        QString error;
        const QImage back = store->read(ref, &error);
        if (c.same) {
            EXPECT_TRUE(samePixels(back, page)) << c.name << ": " << error.toStdString();
        } else {
            EXPECT_TRUE(back.isNull()) << c.name;
            EXPECT_EQ(error, QStringLiteral("原文档已经改变或无法读取，不能重新生成页面：%1").arg(ref.path)) << c.name;
            EXPECT_TRUE(store->filePath(ref).isEmpty()) << c.name;
            EXPECT_FALSE(QFile::exists(ref.path)) << c.name;
        }
        // Release must succeed even when the page has no file and could not be made again.
        EXPECT_TRUE(store->release(ref)) << c.name;
        EXPECT_TRUE(filesBelow(root()).empty()) << c.name;
    }
}

// Before the document is written over, its pages are kept: one dropped
// already is made again by the write's read and is not dropped again.
TEST_F(SourcePageCache, PagesOfADocumentAboutToBeWrittenOverKeepTheirFiles)
{
    auto store = makeStore(kCacheBytes, 0);
    QList<ImageAssetRef> pages;
    for (int i = 0; i < 2; ++i) {
        ImageAssetMetadata metadata = sourceMetadata();
        metadata.rebuild = [i] { return patternImage(200, 150, i); };
        pages.append(store->putReconstructableSource(patternImage(200, 150, i), metadata).ref);
        ASSERT_FALSE(store->filePath(pages.last()).isEmpty());
    }
    // Page 0 was used least recently, so it is the one dropped to save the single byte.
    store->setStoredByteBudget(store->cacheStatistics().storedBytes - 1);
    ASSERT_FALSE(QFile::exists(pages[0].path));

    store->keepSourcePages();
    // Without keepSourcePages this budget would drop page 1. Kept pages stay even though the store
    // is then over its limit.
    store->setStoredByteBudget(1);
    EXPECT_TRUE(QFile::exists(pages[1].path));
    QString error;
    EXPECT_TRUE(samePixels(store->read(pages[0], &error), patternImage(200, 150, 0))) << error.toStdString();
    // Setting the budget again gives the store a fresh chance to drop the page just rebuilt; the
    // drop count of 1 below is still the one from before keepSourcePages.
    store->setStoredByteBudget(1);
    EXPECT_TRUE(QFile::exists(pages[0].path));
    EXPECT_TRUE(QFile::exists(pages[1].path));
    EXPECT_EQ(store->cacheStatistics().droppedSourcePages, 1);
}
