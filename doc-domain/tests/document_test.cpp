/*
 * Pins how a page finds its pixels, when its recognition results count as stale, and how a
 * document hands out its pages and signals. Pages keep pixels in one process-wide image store,
 * keyed by the cache file's path or, without a file, by a transient key. Tests therefore check
 * both the page and the store after each step. Because that store outlives a single test, the
 * store tests use key strings of their own. The prefetch test has to wait for Qt's global thread
 * pool before it looks at the store.
 */
#include "doc-domain/document/document.h"
#include "doc-domain/document/page_image_store.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

QImage filled(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The prefix "transient:" is 10 characters long, so mid(10) leaves just the digits. If the rest is
// not a number, toInt gives 0, which the caller's check for at least 1 catches.
int transientNumber(const Page& page)
{
    const QString key = page.transientKey();
    EXPECT_TRUE(key.startsWith(QStringLiteral("transient:")));
    return key.mid(10).toInt();
}

} // namespace

TEST(PageModel, TransientKeysCountUpAndIdsAreKeptOrFresh)
{
    const Page first;
    const Page second;
    EXPECT_GE(transientNumber(first), 1);
    // The counter is shared by pages, so this holds only while no other page is constructed
    // between first and second.
    EXPECT_EQ(transientNumber(second), transientNumber(first) + 1);
    // Without a cache file the store key falls back to the transient key.
    EXPECT_EQ(first.storeKey(), first.transientKey());

    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(Page(id, QString()).uuid(), id);
    // A null id is replaced by a fresh one, whereas a given id is kept.
    EXPECT_FALSE(Page(QUuid(), QString()).uuid().isNull());

    const Page defaults;
    EXPECT_EQ(defaults.dpi(), 300);
    EXPECT_EQ(defaults.pageSizePoints(), QSizeF(-1, -1));
    EXPECT_EQ(defaults.colorMode(), QStringLiteral("RGB"));
    EXPECT_EQ(defaults.sourcePageIndex(), -1);
    EXPECT_FALSE(defaults.imageSize().isValid());
}

// Follows one file-backed page from size query to decode to release. Its store key is the file
// path, which is why the store is asked for path here and not for a transient key.
TEST(PageModel, CacheFileIsReadForSizeThenDecodedOnceIntoTheStore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("page.png"));
    ASSERT_TRUE(filled(40, 30, Qt::red).save(path));

    Page page(QUuid(), path);
    EXPECT_EQ(page.imageSize(), QSize(40, 30));
    // Asking for the size must not pull the pixels into the store; only currentImage does that.
    EXPECT_FALSE(PageImageStore::instance().contains(path));

    const QImage decoded = page.currentImage();
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(PageImageStore::instance().contains(path));

    // The stored pixels answer from now on: the file is no longer needed.
    ASSERT_TRUE(QFile::remove(path));
    // With the file gone, a second decode would give a null image, so a red pixel here proves the
    // store answered.
    EXPECT_EQ(page.currentImage().pixelColor(5, 5), QColor(Qt::red));

    page.releaseCachedImage();
    EXPECT_FALSE(PageImageStore::instance().contains(path));
    // Release dropped the stored pixels and the file no longer exists, so there is nothing left to
    // decode and the result is null.
    EXPECT_TRUE(page.currentImage().isNull());

    Page unreadable(QUuid(), dir.filePath(QStringLiteral("missing.png")));
    EXPECT_FALSE(unreadable.imageSize().isValid());
    EXPECT_TRUE(unreadable.currentImage().isNull());
}

TEST(PageModel, InMemoryImageLivesUnderTransientKeyUntilReleased)
{
    Page page;
    page.setCurrentImage(filled(8, 6, Qt::blue));
    EXPECT_EQ(page.imageSize(), QSize(8, 6));
    EXPECT_TRUE(PageImageStore::instance().contains(page.transientKey()));

    {
        // Copies share the key, so either may read the pixels.
        Page copy = page;
        EXPECT_EQ(copy.currentImage().pixelColor(0, 0), QColor(Qt::blue));
    }
    // The copy has been destroyed by now. Its destructor must not release the shared key, or the
    // surviving page would lose its only pixels.
    EXPECT_TRUE(PageImageStore::instance().contains(page.transientKey()));

    // Setting a null image frees the stored pixels but keeps the last known size, so 8 x 6 is
    // still reported below.
    page.setCurrentImage(QImage());
    EXPECT_FALSE(PageImageStore::instance().contains(page.transientKey()));
    EXPECT_EQ(page.imageSize(), QSize(8, 6));
}

// Staleness needs a result to apply to: new pixels or markResultsStale have no effect on a page
// without one. Setting a new result clears the flag, while setters for side information leave it
// as it is.
TEST(PageModel, StaleRuleFollowsResultSetters)
{
    Page page;
    page.setBarcodeText(QStringLiteral("code"));
    page.setCurrentImage(filled(2, 2, Qt::white));
    EXPECT_FALSE(page.resultsStale()) << "a barcode alone is not a result";

    page.setRecognizedText(QStringLiteral("hello"));
    // Recognized text on a page without an origin sets the origin to 2. The layered page further
    // down shows that an origin of 1 set beforehand is kept.
    EXPECT_EQ(page.textOrigin(), 2);
    page.setCurrentImage(filled(2, 2, Qt::black));
    EXPECT_TRUE(page.resultsStale());
    page.setFullText(QStringLiteral("full"));
    EXPECT_FALSE(page.resultsStale());

    page.markResultsStale();
    EXPECT_TRUE(page.resultsStale());
    // None of these four setters delivers a new result, so the stale flag has to survive them.
    page.setBarcodeText(QStringLiteral("other"));
    page.setTextEngine(QStringLiteral("paddleocr"));
    page.setStructureSource(QStringLiteral("structured-core"));
    page.setHasTextLayer(true);
    EXPECT_TRUE(page.resultsStale());
    // Origin 0 does not count as a fresh result, but origin 1 does and clears the flag.
    page.setTextOrigin(0);
    EXPECT_TRUE(page.resultsStale());
    page.setTextOrigin(1);
    EXPECT_FALSE(page.resultsStale());

    Page layered;
    layered.setTextOrigin(1);
    layered.setRecognizedText(QStringLiteral("from layer"));
    EXPECT_EQ(layered.textOrigin(), 1);

    Page seals;
    // Seal regions alone count as a result, so the page can become stale; an engine name alone, as
    // on the bare page, does not.
    seals.setHasSealRegions(true);
    seals.markResultsStale();
    EXPECT_TRUE(seals.resultsStale());
    Page bare;
    bare.setTextEngine(QStringLiteral("x"));
    bare.markResultsStale();
    EXPECT_FALSE(bare.resultsStale());
}

TEST(DocumentModel, SignalsAndSourceTypeRules)
{
    Document document;
    EXPECT_EQ(document.currentIndex(), -1);
    QSignalSpy added(&document, &Document::pageAdded);
    QSignalSpy current(&document, &Document::currentPageChanged);

    document.addPageSilent(Page());
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toInt(), 0);
    // The first page added also becomes the current one, moving the index from -1 to 0. The second
    // page leaves it there, so this count stays at 1 below.
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 0);

    document.addPageSilent(Page());
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(added.at(1).at(0).toInt(), 1);
    EXPECT_EQ(current.count(), 1);

    document.setCurrentIndex(0);
    // Selecting the index that is already current emits nothing.
    EXPECT_EQ(current.count(), 1);
    document.setCurrentIndex(1);
    EXPECT_EQ(current.count(), 2);

    document.setSourceType(Document::PdfFile);
    // Values just outside the accepted range on both sides. Each must leave PdfFile in place and
    // write a message, so stderr is captured anew for each value.
    for (int bad : {4, -1}) {
        testing::internal::CaptureStderr();
        document.setSourceType(bad);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(document.sourceType(), Document::PdfFile);
        EXPECT_NE(log.find("Document::setSourceType rejected invalid source type"), std::string::npos) << log;
    }
}

TEST(DocumentModel, PageAccessDetachesAndMarkAllCleanReachesEveryPage)
{
    Document document;
    Page page;
    page.setDpi(150);
    page.markModified();
    document.addPageSilent(page);
    document.addPageSilent(page);
    document.addPageSilent(Page());
    // Pages 0 and 1 were added from the same object and may share data. Writing through page(1)
    // has to detach it first, or page 0 would change to 600 as well.
    document.page(1)->setDpi(600);
    EXPECT_EQ(document.pageAt(0)->dpi(), 150);
    EXPECT_EQ(document.pageAt(1)->dpi(), 600);
    document.page(2)->markModified();
    // Sets the document's own flag in addition to the page flags, so markAllClean has both kinds
    // to clear.
    document.markModified();
    ASSERT_TRUE(document.pageAt(0)->isModified());
    ASSERT_TRUE(document.pageAt(1)->isModified());
    ASSERT_TRUE(document.pageAt(2)->isModified());

    document.markAllClean();
    EXPECT_FALSE(document.isModified());
    for (int i = 0; i < document.pageCount(); ++i) {
        EXPECT_FALSE(document.pageAt(i)->isModified()) << i;
    }
    EXPECT_TRUE(page.isModified()) << "the document holds copies of the page";
}

TEST(PageImageStoreTest, EmptyKeysAndUnknownKeysDoNothing)
{
    PageImageStore& store = PageImageStore::instance();
    store.put(QString(), filled(1, 1, Qt::red));
    EXPECT_FALSE(store.contains(QString()));
    EXPECT_TRUE(store.get(QString(), QStringLiteral("/nonexistent.png")).isNull());
    store.release(QStringLiteral("never-seen"));
    store.touch(QString());
    // Touching an unknown key must not create an entry for it.
    store.touch(QStringLiteral("touched-only"));
    EXPECT_FALSE(store.contains(QStringLiteral("touched-only")));
    EXPECT_TRUE(store.get(QStringLiteral("touched-only"), QString()).isNull());

    store.put(QStringLiteral("kept"), filled(3, 3, Qt::green));
    store.touch(QStringLiteral("kept"));
    EXPECT_TRUE(store.contains(QStringLiteral("kept")));
}

TEST(PageImageStoreTest, PrefetchDecodesInTheBackgroundAndSkipsBadRequests)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("good.png"));
    ASSERT_TRUE(filled(5, 4, Qt::yellow).save(good));
    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    {
        // The inner scope closes the file, which flushes its bytes to disk before the prefetch
        // reads them.
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an image");
    }

    PageImageStore& store = PageImageStore::instance();
    // The two unusable requests come first, so the good one is stored only if a failure does not
    // stop the rest of the batch.
    store.prefetch({{QStringLiteral("prefetch:bad"), bad},
                    {QStringLiteral("prefetch:nofile"), QString()},
                    {QStringLiteral("prefetch:good"), good}});
    // Decoding happens on this pool, so without the wait the checks below would race with it.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(store.contains(QStringLiteral("prefetch:good")));
    EXPECT_FALSE(store.contains(QStringLiteral("prefetch:bad")));
    EXPECT_FALSE(store.contains(QStringLiteral("prefetch:nofile")));
}
