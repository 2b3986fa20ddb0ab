/*
 * Builds small documents in memory and drives the static calls of ImageSaveService on them inside
 * a temporary folder, then checks the returned tallies, messages and progress labels against what
 * is really on disk. The tests cover three routes: saving pages into a folder under new names,
 * overwriting the files the pages came from, and saving one page to a chosen path. Pages are
 * described by PageSetup values, which makeDocument turns into a Document. Error texts are
 * compared literally, so a changed message in the service has to be changed here too.
 */
#include "doc-domain/document/document.h"
#include "doc-domain/document/page_image_store.h"
#include "doc-fileio/assets/content_addressed_image_asset_store.h"
#include "doc-fileio/export/multipage_tiff_writer.h"
#include "doc-fileio/images/image_save_service.h"
#include "doc-fileio/tests/test_support.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <memory>

using doc::fileio::ImageSaveService;
using namespace doc::fileio::test;

namespace {

// Describes one page for makeDocument. The constructor's defaults let a case name just a source
// and an image; the default of 200 dpi is the value the TIFF resolution check of the folder test
// reads back.
struct PageSetup {
    PageSetup(QString source, QImage pixels, QString cache = {}, int resolution = 200)
        : sourcePath(std::move(source)), image(std::move(pixels)), cachePath(std::move(cache)), dpi(resolution)
    {
    }
    QString sourcePath;
    QImage image;
    QString cachePath;
    int dpi;
};

// Pages keep the order of the list, so list position and page index agree. The image is set on the
// page held by the document, fetched again as the last one, and not on the local Page. A null
// image is skipped, which leaves a page without an image for the refusal cases.
std::unique_ptr<Document> makeDocument(const QList<PageSetup>& setups)
{
    auto document = std::make_unique<Document>();
    for (const PageSetup& setup : setups) {
        Page page(QUuid(), setup.cachePath);
        page.setSourcePath(setup.sourcePath);
        page.setDpi(setup.dpi);
        document->addPageSilent(page);
        if (!setup.image.isNull()) {
            document->page(document->pageCount() - 1)->setCurrentImage(setup.image);
        }
    }
    return document;
}

class ImageSaveServiceTest : public TempDirTest
{
};

TEST_F(ImageSaveServiceTest, NamesFolderFilesAfterTheirSourcesWithoutReplacingAny)
{
    const QString folder = path(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QImage red = solidImage(6, 4, Qt::red);
    // Three pages share one source to force numbered copies. The PDF name and the name without a
    // suffix both end up as .png, the empty source is named after its position (index 4 gives
    // page_5.png), and the upper-case .TIF suffix is kept as it is.
    auto document = makeDocument({
        {QStringLiteral("/scans/scan.jpg"), red},
        {QStringLiteral("/scans/scan.jpg"), red},
        {QStringLiteral("/scans/scan.jpg"), red},
        {QStringLiteral("/docs/report.pdf"), red},
        {QString(), red},
        {QStringLiteral("/scans/noext"), red},
        {QStringLiteral("/scans/Page.TIF"), red},
    });

    QStringList labels;
    const auto progress = [&](int done, int total, const QString& label) {
        labels.append(QStringLiteral("%1/%2 %3").arg(done).arg(total).arg(label));
    };
    // The document has pages 0 to 6, so index 9 is out of range. It counts as one failure without
    // stopping the batch, and its label is still built from the index: 9 + 1 gives page_10.png.
    const ImageSaveService::BatchSaveResult batch =
        ImageSaveService::savePagesToFolder(document.get(), {0, 1, 2, 3, 4, 5, 6, 9}, folder, progress, {}, false);
    EXPECT_EQ(batch.total, 8);
    EXPECT_EQ(batch.saved, 7);
    EXPECT_EQ(batch.failed, 1);
    EXPECT_EQ(batch.firstError, QStringLiteral("页面索引越界"));
    EXPECT_FALSE(batch.cancelled);
    // Progress is reported for the failing entry as well, and the first number runs from 1 up to
    // the total. The labels show the final file name, with the copy suffix already chosen.
    EXPECT_EQ(labels, (QStringList{
                          QStringLiteral("1/8 scan.jpg"), QStringLiteral("2/8 scan_copy.jpg"),
                          QStringLiteral("3/8 scan_copy_2.jpg"), QStringLiteral("4/8 report.png"),
                          QStringLiteral("5/8 page_5.png"), QStringLiteral("6/8 noext.png"),
                          QStringLiteral("7/8 Page.TIF"), QStringLiteral("8/8 page_10.png"),
                      }));

    struct Expected {
        const char* name;
        QByteArray format;
    };
    for (const Expected& e : {Expected{"scan.jpg", "jpeg"}, Expected{"scan_copy_2.jpg", "jpeg"},
                              Expected{"report.png", "png"}, Expected{"page_5.png", "png"},
                              Expected{"noext.png", "png"}, Expected{"Page.TIF", "tiff"}}) {
        // The size is read from the file, so a file that merely carries the right name does not
        // pass.
        SCOPED_TRACE(e.name);
        QImageReader reader(QDir(folder).filePath(QString::fromLatin1(e.name)));
        EXPECT_EQ(reader.format(), e.format);
        EXPECT_EQ(reader.size(), QSize(6, 4));
    }
    // The file is opened with libtiff directly to see the stored tags, which the checks through
    // QImageReader above do not look at. The expected 200 is the page's own dpi from PageSetup.
    TIFF* tiff = TIFFOpen(QDir(folder).filePath(QStringLiteral("Page.TIF")).toLocal8Bit().constData(), "r");
    ASSERT_NE(tiff, nullptr);
    uint16_t compression = 0;
    float resolution = 0;
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &resolution);
    TIFFClose(tiff);
    EXPECT_EQ(compression, COMPRESSION_LZW);
    EXPECT_EQ(resolution, 200.f);

    // A second run into the same folder adds copies and keeps the first files.
    const QByteArray first = readBytes(QDir(folder).filePath(QStringLiteral("page_5.png")));
    // The same page is asked for twice while page_5.png exists from the first run, so both the
    // files on disk and the names used earlier in this batch have to be avoided: the results are
    // page_5_copy.png and page_5_copy_2.png.
    const ImageSaveService::BatchSaveResult again = ImageSaveService::savePagesToFolder(document.get(), {4, 4}, folder, {}, {}, false);
    EXPECT_EQ(again.saved, 2);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("page_5_copy.png"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("page_5_copy_2.png"))));
    EXPECT_EQ(readBytes(QDir(folder).filePath(QStringLiteral("page_5.png"))), first);
}

TEST_F(ImageSaveServiceTest, RefusesWholeBatchesAndStopsAtACancel)
{
    auto document = makeDocument({{QString(), solidImage(4, 4, Qt::red)}, {QString(), solidImage(4, 4, Qt::red)}});
    struct Case {
        Document* document;
        QString folder;
        QString error;
    };
    const QString missing = path(QStringLiteral("missing"));
    // Each of these refuses the batch as a whole, yet both requested pages are counted as failed,
    // so a caller that looks only at the tallies still sees that nothing was written.
    for (const Case& c : {Case{nullptr, dir.path(), QStringLiteral("当前无文档")},
                          Case{document.get(), QString(), QStringLiteral("输出文件夹为空")},
                          Case{document.get(), missing, QStringLiteral("输出文件夹不存在：%1").arg(missing)}}) {
        const ImageSaveService::BatchSaveResult batch = ImageSaveService::savePagesToFolder(c.document, {0, 1}, c.folder, {}, {}, false);
        EXPECT_EQ(batch.failed, 2);
        EXPECT_EQ(batch.saved, 0);
        EXPECT_EQ(batch.firstError, c.error);
    }
    // The refusal must not create the folder as a side effect.
    EXPECT_FALSE(QFileInfo::exists(missing));

    // The callback answers true on its second call. With one page saved by then, this also fixes
    // how often it is asked: once before the first page and once before the second. The page not
    // reached is neither saved nor failed, so 1 + 0 stays below the total of 2.
    int polls = 0;
    const ImageSaveService::BatchSaveResult cancelled = ImageSaveService::savePagesToFolder(
        document.get(), {0, 1}, dir.path(), {}, [&] { return ++polls == 2; }, false);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.saved, 1);
    EXPECT_LT(cancelled.saved + cancelled.failed, cancelled.total);
}

TEST_F(ImageSaveServiceTest, OverwritesOnlyWritableSingleImageSources)
{
    // Old and new pixels are opposites, so a file left alone and a file overwritten cannot be
    // mistaken for each other.
    const QImage old = solidImage(5, 5, Qt::black);
    const QImage fresh = solidImage(5, 5, Qt::white);
    const QString png = path(QStringLiteral("photo.png"));
    ASSERT_TRUE(old.save(png));
    const QString oneTiff = path(QStringLiteral("single.tiff"));
    ASSERT_TRUE(doc::fileio::writeMultipageTiff({old}, {}, oneTiff, nullptr, {}));
    // Writing one page over this file would drop its other two frames.
    const QString threeTiff = path(QStringLiteral("three.tif"));
    ASSERT_TRUE(doc::fileio::writeMultipageTiff({old, old, old}, {}, threeTiff, nullptr, {}));
    const QString pdf = path(QStringLiteral("doc.pdf"));
    ASSERT_TRUE(writeEditedPdf(pdf, {FixturePage{}}));
    const QString ofd = path(QStringLiteral("doc.ofd"));
    ASSERT_TRUE(writeBytes(ofd, "ofd package"));
    const QString folderPng = path(QStringLiteral("folder.png"));
    // A directory with an image suffix: the name alone must not make a source writable.
    ASSERT_TRUE(QDir().mkpath(folderPng));
    const QString brokenPng = path(QStringLiteral("broken.png"));
    ASSERT_TRUE(writeBytes(brokenPng, "not a png"));
    // A source only its owner may change stays that way once overwritten.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(png, ownerOnly));

    struct Case {
        QString source;
        bool allowed;
    };
    for (const Case& c : {Case{png, true}, Case{oneTiff, true}, Case{threeTiff, false}, Case{pdf, false},
                          Case{ofd, false}, Case{folderPng, false}, Case{brokenPng, false},
                          Case{path(QStringLiteral("gone.png")), false}}) {
        SCOPED_TRACE(c.source.toStdString());
        const QByteArray before = readBytes(c.source);
        // A new document for each case keeps the page at index 0 and its image independent of the
        // earlier overwrites.
        auto document = makeDocument({{c.source, fresh}});
        const ImageSaveService::SaveResult result = ImageSaveService::overwriteSourcePage(document.get(), 0);
        EXPECT_EQ(result.ok, c.allowed) << result.error.toStdString();
        EXPECT_EQ(result.path, c.source);
        if (c.allowed) {
            // QImage equality also compares the pixel format, and a loaded file may come back in
            // another one, so the image is converted before the comparison.
            EXPECT_EQ(QImage(c.source).convertToFormat(QImage::Format_RGB888), fresh);
            if (c.source == png) {
                // On Unix, Qt reports the current user's rights in the User flags next to the
                // Owner flags. They are masked out so that just the stored owner, group and other
                // bits are compared.
                EXPECT_EQ(QFile::permissions(png) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnly);
            }
        } else {
            EXPECT_EQ(result.error, QStringLiteral("源文件不是可写的单页图片，不能用当前页覆盖：%1").arg(c.source));
            EXPECT_EQ(readBytes(c.source), before);
        }
    }

    EXPECT_TRUE(entries(dir.path()).filter(QStringLiteral(".quillo-")).isEmpty()) << "no stage or backup is left";

    // With no source there is no path to report, unlike the refusals above, which return the
    // source path; the missing path is counted in its own field instead.
    auto noSource = makeDocument({{QString(), fresh}});
    const ImageSaveService::SaveResult refused = ImageSaveService::overwriteSourcePage(noSource.get(), 0);
    EXPECT_EQ(refused.error, QStringLiteral("源文件路径为空"));
    EXPECT_EQ(refused.sourcePathMissing, 1);
    EXPECT_TRUE(refused.path.isEmpty());
    // The source is the PNG that was overwritten successfully above, so the missing page image is
    // the only reason left to refuse. Index 1 is one past the last page.
    auto noImage = makeDocument({{png, QImage()}});
    EXPECT_EQ(ImageSaveService::overwriteSourcePage(noImage.get(), 0).error, QStringLiteral("当前页无图像"));
    EXPECT_EQ(ImageSaveService::overwriteSourcePage(noImage.get(), 1).error, QStringLiteral("页面索引越界"));
    EXPECT_EQ(ImageSaveService::overwriteSourcePage(nullptr, 0).error, QStringLiteral("当前无文档"));
}

// The page's cache copy follows the overwrite, except inside the asset
// store, whose files are named by their content and never rewritten. The
// store's root is its own: here a folder of this test, not the cache.
TEST_F(ImageSaveServiceTest, UpdatesThePageCacheCopyOutsideTheAssetStoreOnly)
{
    const QImage old = solidImage(5, 5, Qt::black);
    const QImage fresh = solidImage(5, 5, Qt::white);
    // The store is used for its root() alone. The asset is put in place by hand below, under a
    // made-up name of 64 characters, "ab" and 62 zeros.
    const doc::fileio::ContentAddressedImageAssetStore store(path(QStringLiteral("store root")), nullptr, 1 << 20, 1,
                                                             1 << 20);
    const QString assetDir = QDir(store.root()).filePath(QStringLiteral("ab"));
    ASSERT_TRUE(QDir().mkpath(assetDir));
    const QString asset = QDir(assetDir).filePath(QStringLiteral("ab") + QString(62, QLatin1Char('0')) + QStringLiteral(".png"));
    ASSERT_TRUE(old.save(asset));
    const QByteArray assetBytes = readBytes(asset);
    const QString cache = path(QStringLiteral("cache-copy.png"));
    ASSERT_TRUE(old.save(cache));

    struct Case {
        const char* name;
        QString cachePath;
        bool cacheRewritten;
        bool warning;
    };
    // A cache copy that is not updated never turns the overwrite into a failure: the result stays
    // ok and carries a warning.
    const Case cases[] = {
        {"cache file", cache, true, false},
        {"asset store file", asset, false, true},
        {"cache in a missing folder", path(QStringLiteral("missing/c.png")), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = path(QStringLiteral("source.png"));
        // The source is reset in each round, because the round before replaced it with the new
        // image.
        ASSERT_TRUE(old.save(source));
        auto document = makeDocument({{source, QImage(), c.cachePath}});
        document->page(0)->setCurrentImage(fresh);
        const ImageSaveService::SaveResult result = ImageSaveService::overwriteSourcePage(document.get(), 0);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(result.warning.isEmpty(), !c.warning);
        if (c.warning) {
            EXPECT_EQ(result.warning, QStringLiteral("文件已保存，但当前页面可能需要重新打开才能显示最新内容。"));
        }
        if (c.cacheRewritten) {
            EXPECT_EQ(QImage(c.cachePath).convertToFormat(QImage::Format_RGB888), fresh);
        }
        // The page in memory shows the new pixels even where the cache copy was left alone.
        EXPECT_EQ(document->page(0)->currentImage().convertToFormat(QImage::Format_RGB888), fresh);
    }
    EXPECT_EQ(readBytes(asset), assetBytes);
    // Hidden files are counted too, so a temporary file left beside the asset would show up.
    EXPECT_EQ(QDir(assetDir).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ImageSaveServiceTest, OverwriteBatchTalliesAndReleasesPages)
{
    const QImage fresh = solidImage(5, 5, Qt::white);
    const QString a = path(QStringLiteral("a.png"));
    const QString b = path(QStringLiteral("b.pdf"));
    ASSERT_TRUE(solidImage(5, 5, Qt::black).save(a));
    ASSERT_TRUE(writeBytes(b, "%PDF"));
    auto document = makeDocument({{a, fresh}, {b, fresh}, {QString(), fresh}});
    QStringList labels;
    // The last argument is true here, and it is what the loop over the store keys below checks:
    // afterwards none of the three pages is held in PageImageStore, whether its save succeeded or
    // failed.
    const ImageSaveService::BatchSaveResult batch = ImageSaveService::overwriteSourcePages(
        document.get(), {0, 1, 2}, [&](int, int, const QString& label) { labels.append(label); }, {}, true);
    EXPECT_EQ(batch.total, 3);
    EXPECT_EQ(batch.saved, 1);
    EXPECT_EQ(batch.failed, 2);
    // Two pages fail for different reasons. The message kept is that of the PDF at index 1, not
    // the later one about the empty source.
    EXPECT_TRUE(batch.firstError.startsWith(QStringLiteral("源文件不是可写的单页图片")));
    // A page without a source is labelled by its number, index 2 becoming 3.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("a.png"), QStringLiteral("b.pdf"), QStringLiteral("第 3 页")}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(PageImageStore::instance().contains(document->page(i)->storeKey()));
    }

    const ImageSaveService::BatchSaveResult none = ImageSaveService::overwriteSourcePages(nullptr, {0, 1}, {}, {}, false);
    EXPECT_EQ(none.failed, 2);
    EXPECT_EQ(none.firstError, QStringLiteral("当前无文档"));
}

TEST_F(ImageSaveServiceTest, SaveAsWritesByTheSuffix)
{
    // The resolution is 0 on purpose, to reach the fallback checked below.
    auto document = makeDocument({{QString(), solidImage(7, 3, Qt::blue), QString(), 0}});
    // The suffix is in capitals, and TIFFOpen succeeding on the result shows that its case does
    // not matter.
    const QString tiff = path(QStringLiteral("saved.TIFF"));
    const ImageSaveService::SaveResult saved = ImageSaveService::saveCurrentPageImage(document.get(), 0, tiff);
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    TIFF* file = TIFFOpen(tiff.toLocal8Bit().constData(), "r");
    ASSERT_NE(file, nullptr);
    float resolution = 0;
    TIFFGetField(file, TIFFTAG_XRESOLUTION, &resolution);
    TIFFClose(file);
    EXPECT_EQ(resolution, 300.f) << "a page without resolution is written at 300 dpi";

    EXPECT_EQ(ImageSaveService::saveCurrentPageImage(document.get(), 0, QString()).error, QStringLiteral("未选择保存位置"));
    EXPECT_EQ(ImageSaveService::saveCurrentPageImage(document.get(), 3, tiff).error, QStringLiteral("页面索引越界"));
    // The parent folder does not exist. The failed result still carries the requested path, and
    // the message repeats it.
    const QString unwritable = path(QStringLiteral("missing/x.png"));
    const ImageSaveService::SaveResult failed = ImageSaveService::saveCurrentPageImage(document.get(), 0, unwritable);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.path, unwritable);
    EXPECT_EQ(failed.error, QStringLiteral("无法写入导出文件：\n%1").arg(unwritable));
}

} // namespace
