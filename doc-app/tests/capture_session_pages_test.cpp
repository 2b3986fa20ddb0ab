/*
 * Checks how the session repository edits the pages of a session and keeps its memory, its
 * manifest on disk and the files it owns in step. A change that takes effect raises the session's
 * revision, while the tests expect a refused one to leave it alone and fill the error text. Images
 * are followed through the store's reference counts, thumbnails and spooled scans through the
 * existence of their files. Several tests drop the repository and build it again over the same
 * folder, since only then does the manifest alone decide what a page holds.
 */
#include "doc-app/capture/capture_session_repository.h"
#include "doc-app/tests/capture_test_support.h"
#include "doc-integration/scanner/scanner_entrance.h"
#include "doc-integration/scanner/scanner_page_file.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using doc::app::CaptureItem;
using doc::app::CaptureSessionRepository;
using doc::app::CaptureSessionOutputFiles;
using doc::app::CaptureSessionPage;

// The repository is held by a unique_ptr so that a test can drop it and open the same folder
// again; id stays valid across that, because the session is found by it in the reloaded data.
class CaptureSessionPagesTest : public capture_test::CaptureRepositoryFixture {
protected:
    std::unique_ptr<CaptureSessionRepository> repository = makeRepository();
    QUuid id = repository->createSession(1).sessionId;

    CaptureSessionRepository::Session snapshot() const { return repository->sessionSnapshot(id); }

    // Pages of captures 1, 2 and 3, one each.
    void captureThree()
    {
        for (int sequence = 1; sequence <= 3; ++sequence) {
            // No placeholder was appended, so each commit adds a page of its own. A failed ASSERT
            // leaves only this helper and not the calling test, whose later size checks then fail
            // as well.
            ASSERT_TRUE(repository->commitCapturedPages(id, sequence, {item(sequence, sequence)}, 3).succeeded());
        }
    }

    // Every later manifest write fails: a folder stands where the file goes.
    void blockManifest() const
    {
        const QString path = repository->manifestPath(id);
        // The removal is asserted because the file has to exist already: a session whose manifest
        // was written under another path would slip past the block.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QDir().mkpath(path));
    }
};

TEST_F(CaptureSessionPagesTest, PagesAreMovedUpdatedAndMarkedUnderNewRevisions)
{
    captureThree();
    const quint64 before = snapshot().revision;
    QString error;
    // A move to the page's own place succeeds but is no change, so the revision stays.
    EXPECT_TRUE(repository->movePage(id, 1, 1, &error));
    EXPECT_EQ(snapshot().revision, before);
    // With three pages the valid positions are 0 to 2, so -1 and 3 are the nearest wrong ones on
    // either side.
    for (const auto& [from, to] : {std::pair{-1, 0}, std::pair{0, 3}}) {
        EXPECT_FALSE(repository->movePage(id, from, to, &error));
        EXPECT_EQ(error, QStringLiteral("采集页面移动位置无效"));
    }
    // Both positions are wrong as well, so the message shows that the session is looked up first.
    EXPECT_FALSE(repository->movePage(QUuid::createUuid(), -1, 9, &error));
    EXPECT_EQ(error, QStringLiteral("采集会话不存在"));
    // The target is the page's position after the move: taking index 0 out of 1, 2, 3 leaves 2, 3,
    // and putting it at index 2 gives 2, 3, 1.
    ASSERT_TRUE(repository->movePage(id, 0, 2, &error));
    QList<int> order;
    // The loop binds to a member of the returned session, which keeps the whole temporary alive
    // until the loop ends.
    for (const CaptureSessionPage& page : snapshot().pages) {
        order.append(page.summary.sequence);
    }
    EXPECT_EQ(order, (QList<int>{2, 3, 1}));

    // The caller's size, dpi, thumbnail and image are not taken over.
    CaptureSessionPage changed = snapshot().pages.first();
    const doc::domain::ImageAssetRef asset = changed.imageAsset;
    changed.summary.status = QStringLiteral("需检查");
    changed.summary.size = QSize(1, 1);
    changed.summary.dpi = 9;
    changed.summary.thumbnail = QStringLiteral("/etc/passwd");
    changed.imageAsset = doc::domain::ImageAssetRef();
    ASSERT_TRUE(repository->updatePage(id, changed, &error)) << error.toStdString();
    const CaptureSessionPage updated = repository->page(id, changed.summary.pageId);
    EXPECT_EQ(updated.summary.status, QStringLiteral("需检查"));
    EXPECT_EQ(updated.summary.size, asset.size);
    EXPECT_EQ(updated.summary.dpi, asset.dpi);
    EXPECT_TRUE(updated.summary.thumbnail.isEmpty());
    EXPECT_EQ(updated.imageAsset, asset);
    changed.summary.pageId = QUuid();
    EXPECT_FALSE(repository->updatePage(id, changed, &error));
    EXPECT_EQ(error, QStringLiteral("采集页面身份无效"));

    const quint64 marked = snapshot().revision;
    EXPECT_FALSE(repository->markTaskPagesFailed(id, 42, QStringLiteral("x"), &error));
    EXPECT_EQ(error, QStringLiteral("未找到对应的采集页面"));
    EXPECT_EQ(snapshot().revision, marked);
    ASSERT_TRUE(repository->markTaskPagesFailed(id, 3, QStringLiteral("相机断开"), &error));
    // Capture 3 is at index 1 since the move above, as pages are marked by sequence number and not
    // by position.
    const CaptureSessionPage failed = snapshot().pages.at(1);
    EXPECT_EQ(failed.summary.state, 2);
    EXPECT_TRUE(failed.summary.excluded);
    EXPECT_EQ(failed.summary.status, QStringLiteral("相机断开"));
    EXPECT_EQ(repository->sessionStatistics(id).failed, 1);
}

TEST_F(CaptureSessionPagesTest, RemovingReplacingAndClearingGiveBackImagesAndThumbnails)
{
    QUuid placeholder;
    ASSERT_TRUE(repository->appendPage(id, item(5, 0), &placeholder));
    // The request comes before the page has an image. It is remembered under the page's id, so the
    // commit that fills the placeholder makes the thumbnail right away.
    repository->requestThumbnail(placeholder);
    ASSERT_TRUE(repository->commitCapturedPages(id, 5, {item(5, 1, asset_test::patternImage(60, 40, 9))}, 3)
                    .succeeded());
    CaptureSessionPage page = repository->page(id, placeholder);
    ASSERT_FALSE(page.summary.thumbnail.isEmpty());
    EXPECT_TRUE(QFile::exists(page.summary.thumbnail));
    EXPECT_EQ(QImage(page.summary.thumbnail).size(), QSize(320, 248));

    QString error;
    // Failure is told by a returned page with a null id, so a caller has to look at the id before
    // using the page.
    EXPECT_TRUE(repository->replacePageImage(id, placeholder, QImage(), QString(), &error).summary.pageId.isNull());
    EXPECT_EQ(error, QStringLiteral("不能用空图像更新采集页面"));
    const QImage rotated = asset_test::patternImage(30, 40, 3);
    const CaptureSessionPage replaced =
        repository->replacePageImage(id, placeholder, rotated, QStringLiteral("已旋转"), &error);
    ASSERT_EQ(replaced.summary.pageId, placeholder) << error.toStdString();
    EXPECT_EQ(replaced.summary.size, QSize(30, 40));
    EXPECT_EQ(replaced.summary.state, 1);
    // The old thumbnail shows the image before the turn, so both its path and its file have to go,
    // and the reference on the old asset with them. The original is kept: it still measures 60 x
    // 40 while the page is now 30 x 40.
    EXPECT_TRUE(replaced.summary.thumbnail.isEmpty());
    EXPECT_FALSE(QFile::exists(page.summary.thumbnail));
    EXPECT_EQ(store->referenceCount(page.imageAsset), 0);
    EXPECT_EQ(replaced.originalAsset, page.originalAsset);
    EXPECT_TRUE(asset_test::samePixels(repository->pageImage(id, placeholder, &error), rotated));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(repository->pageOriginalImage(id, placeholder).size(), QSize(60, 40));

    ASSERT_TRUE(repository->removePage(id, placeholder, &error));
    // Removing the page gives back two references, for the image and for the original; missing
    // either would keep that asset in the store for good.
    EXPECT_EQ(store->referenceCount(replaced.imageAsset), 0);
    EXPECT_EQ(store->referenceCount(replaced.originalAsset), 0);
    EXPECT_FALSE(repository->removePage(id, placeholder, &error));
    EXPECT_EQ(error, QStringLiteral("采集页面不存在"));

    captureThree();
    const QList<CaptureSessionPage> pages = snapshot().pages;
    const quint64 revision = snapshot().revision;
    ASSERT_TRUE(repository->clearPages(id, &error));
    EXPECT_TRUE(snapshot().pages.isEmpty());
    // Three pages go under one new revision. Clearing the empty session again raises it once more,
    // unlike a move to the same place, which leaves it alone.
    EXPECT_EQ(snapshot().revision, revision + 1);
    for (const CaptureSessionPage& gone : pages) {
        EXPECT_EQ(store->referenceCount(gone.imageAsset), 0);
    }
    ASSERT_TRUE(repository->clearPages(id, &error));
    EXPECT_EQ(snapshot().revision, revision + 2);
}

TEST_F(CaptureSessionPagesTest, AFailedManifestWriteChangesNothingAndLosesNoImage)
{
    captureThree();
    const CaptureSessionRepository::Session before = snapshot();
    // The block comes after the captures, which need a manifest that can be written. From here on
    // each edit has to fail and leave the session in memory as the copy in before shows it.
    blockManifest();
    QString error;
    EXPECT_FALSE(repository->movePage(id, 0, 2, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("采集会话清单"))) << error.toStdString();
    EXPECT_FALSE(repository->removePage(id, before.pages.first().summary.pageId, &error));
    const CaptureSessionPage unchanged =
        repository->replacePageImage(id, before.pages.first().summary.pageId, asset_test::patternImage(9, 9, 1),
                                     QString(), &error);
    EXPECT_TRUE(unchanged.summary.pageId.isNull());
    EXPECT_FALSE(repository->clearPages(id, &error));
    EXPECT_FALSE(repository->freezeSession(id, &error));
    const CaptureSessionRepository::Session after = snapshot();
    EXPECT_EQ(after.revision, before.revision);
    EXPECT_FALSE(after.frozen);
    ASSERT_EQ(after.pages.size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        EXPECT_EQ(after.pages.at(i).imageAsset, before.pages.at(i).imageAsset);
        // Still one reference each: an image may be released only after the manifest that no
        // longer names it is written, or a reload would find a page without its picture.
        EXPECT_EQ(store->referenceCount(after.pages.at(i).imageAsset), 1);
    }
}

TEST_F(CaptureSessionPagesTest, AtMost128ThumbnailsWait)
{
    QList<QUuid> ids;
    // These ids belong to no page yet, which is allowed for a request. Ids 0 to 127 fill the list,
    // and the last one, index 128, finds it full.
    for (int i = 0; i < 129; ++i) {
        ids.append(QUuid::createUuid());
        repository->requestThumbnail(ids.last());
    }
    repository->requestThumbnail(ids.first());
    repository->requestThumbnail(QUuid());
    // The 129th id was dropped: its page gets no eager thumbnail.
    CaptureItem last = item(1, 1);
    ASSERT_TRUE(repository->appendPage(id, [&] {
        CaptureItem placeholder = item(1, 0);
        // The placeholder takes the dropped id as its own. Had the request been remembered, the
        // commit below would have made a thumbnail, as it does in the test for replaced images.
        placeholder.pageId = ids.last();
        return placeholder;
    }()));
    ASSERT_TRUE(repository->commitCapturedPages(id, 1, {last}, 3).succeeded());
    EXPECT_TRUE(repository->page(id, ids.last()).summary.thumbnail.isEmpty());
}

TEST_F(CaptureSessionPagesTest, TheSessionFreezesAndRecordsWhereItWasSaved)
{
    QString error;
    const quint64 start = snapshot().revision;
    // Unfreezing a session that is not frozen succeeds without a new revision, and so does the
    // second freeze below: two calls, but only start + 1.
    EXPECT_TRUE(repository->unfreezeSession(id, &error));
    EXPECT_EQ(snapshot().revision, start);
    ASSERT_TRUE(repository->freezeSession(id, &error));
    ASSERT_TRUE(repository->freezeSession(id, &error));
    EXPECT_EQ(snapshot().revision, start + 1);
    EXPECT_TRUE(snapshot().frozen);

    EXPECT_FALSE(repository->setOutputDirectory(id, QStringLiteral("relative/out"), &error));
    EXPECT_EQ(error, QStringLiteral("采集输出目录必须是绝对路径"));
    ASSERT_TRUE(repository->setOutputDirectory(id, QStringLiteral("/tmp/a/../out//x"), &error));
    EXPECT_EQ(snapshot().outputDirectory, QStringLiteral("/tmp/out/x"));
    const quint64 afterDirectory = snapshot().revision;
    ASSERT_TRUE(repository->setOutputDirectory(id, QStringLiteral("/tmp/out/x"), &error));
    EXPECT_EQ(snapshot().revision, afterDirectory);

    CaptureSessionOutputFiles files;
    files.documentPath = QStringLiteral("/tmp/out/x/all.pdf");
    // The id belongs to no page of the session, and that alone is accepted further down. The
    // refusal here is for naming a document and page files in the same record.
    files.pagePaths.insert(QUuid::createUuid(), QStringLiteral("/tmp/out/x/page-001.jpg"));
    EXPECT_FALSE(repository->recordOutputFiles(id, files, &error));
    EXPECT_EQ(error, QStringLiteral("采集输出文件记录无效"));
    files.documentPath.clear();
    // One entry with a null page id refuses the whole record, although its path is absolute.
    files.pagePaths.insert(QUuid(), QStringLiteral("/tmp/out/x/page-002.jpg"));
    EXPECT_FALSE(repository->recordOutputFiles(id, files, &error));
    EXPECT_EQ(error, QStringLiteral("采集页输出路径必须是绝对路径"));
    files.pagePaths.remove(QUuid());

    // The saving flag raises the revision once and is never written.
    ASSERT_TRUE(repository->setOutputSaving(id, true, &error));
    ASSERT_TRUE(repository->setOutputSaving(id, true, &error));
    EXPECT_EQ(snapshot().revision, afterDirectory + 1);
    // Memory is one revision ahead of the file here. A restart would therefore come back with the
    // old revision and without the flag, so an interrupted save does not leave the session marked
    // as saving.
    EXPECT_EQ(manifest(*repository, id).value(QStringLiteral("revision")).toInt(), static_cast<int>(afterDirectory));
    ASSERT_TRUE(repository->recordOutputFiles(id, files, &error));
    EXPECT_FALSE(snapshot().saving);
    EXPECT_EQ(snapshot().pagePaths, files.pagePaths);
    const quint64 recorded = snapshot().revision;
    ASSERT_TRUE(repository->recordOutputFiles(id, files, &error));
    EXPECT_EQ(snapshot().revision, recorded);
    EXPECT_FALSE(repository->setOutputSaving(QUuid::createUuid(), true, &error));
}

// A page file in the spool of the scanner, as a scan leaves it.
std::shared_ptr<doc::integration::ScannerPageFile> spooledPage()
{
    QDir().mkpath(doc::integration::scannerSpoolDirectory());
    const QString path =
        QDir(doc::integration::scannerSpoolDirectory()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".png");
    EXPECT_TRUE(asset_test::patternImage(20, 20, 1).save(path));
    return doc::integration::makeScannerPageFile(path, nullptr);
}

TEST_F(CaptureSessionPagesTest, ARecordedScanFileStaysWithItsPageAndGoesWithIt)
{
    QUuid placeholder;
    ASSERT_TRUE(repository->appendPage(id, item(4, 0), &placeholder));
    doc::integration::ScannerPageDescriptor descriptor;
    descriptor.file = spooledPage();
    descriptor.size = QSize(20, 20);
    const QString path = descriptor.file->path;
    QString error;
    EXPECT_FALSE(repository->recordScannerRetryEntrance(id, 4, doc::integration::ScannerPageDescriptor(), &error));
    EXPECT_EQ(error, QStringLiteral("没有已落盘的扫描入口"));
    EXPECT_FALSE(repository->recordScannerRetryEntrance(id, 5, descriptor, &error));
    EXPECT_EQ(error, QStringLiteral("扫描占位页已被删除"));
    // Noting the scan file is not an edit of the page, so the time of the last change has to stay
    // as it is.
    const QDateTime updated = snapshot().updatedAt;
    ASSERT_TRUE(repository->recordScannerRetryEntrance(id, 4, descriptor, &error)) << error.toStdString();
    EXPECT_EQ(snapshot().updatedAt, updated);
    EXPECT_EQ(repository->page(id, placeholder).retryEntrancePath, path);
    // This drops the test's hold on the file. It survives because the page has taken it over;
    // without that, the last holder would delete it, as the next test shows.
    descriptor = doc::integration::ScannerPageDescriptor();
    EXPECT_TRUE(QFile::exists(path));

    // Reloaded, the page still names the file; removing the page deletes it.
    repository.reset();
    store = makeStore();
    repository = makeRepository();
    EXPECT_EQ(repository->page(id, placeholder).retryEntrancePath, path);
    ASSERT_TRUE(repository->removePage(id, placeholder, &error));
    EXPECT_FALSE(QFile::exists(path));
}

// Regression: a spooled scan whose manifest write failed was marked kept
// and then named by nothing, so it stayed in the spool for good.
TEST_F(CaptureSessionPagesTest, AScanFileTheSessionCouldNotRecordIsNotKept)
{
    ASSERT_TRUE(repository->appendPage(id, item(4, 0)));
    doc::integration::ScannerPageDescriptor descriptor;
    descriptor.file = spooledPage();
    const QString path = descriptor.file->path;
    // The placeholder has to be appended first, because that needs a manifest that can be written.
    blockManifest();
    QString error;
    EXPECT_FALSE(repository->recordScannerRetryEntrance(id, 4, descriptor, &error));
    // The flag would tell the handle to leave the file alone. It has to be false after the failed
    // write, so that dropping the descriptor deletes a file no page names.
    EXPECT_FALSE(descriptor.file->handedOver.load());
    descriptor = doc::integration::ScannerPageDescriptor();
    EXPECT_FALSE(QFile::exists(path));
}

// Regression: the thumbnail, asset and output paths of a manifest were
// trusted as written, so an edited manifest could make removing a page
// delete any file, or have the editor write its pages anywhere.
// Regression: the manifest's own "outputDirectory" decided which page files
// the editor may write over ("/" let it keep /etc/hosts), and thumbnails were
// compared as cleaned paths, so a link under the session's thumbnail folder
// let removing a page delete a file outside the cache.
TEST_F(CaptureSessionPagesTest, PathsReadFromAManifestStayInsideTheSessionsFolders)
{
    captureThree();
    const QString outside = dir.filePath(QStringLiteral("elsewhere/precious.txt"));
    QDir().mkpath(QFileInfo(outside).path());
    for (const QString& path : {outside, dir.filePath(QStringLiteral("elsewhere/page-001.jpg"))}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const QString idText = id.toString(QUuid::WithoutBraces);
    const QString saveFolder = dir.filePath(QStringLiteral("out/采集件"));
    QDir().mkpath(saveFolder);
    // The save folder is recorded apart from the manifest under test. The cases rewrite only the
    // manifest, so this record is what decides which page files are accepted.
    capture_test::recordSaveFolder(dir.filePath(QStringLiteral("sessions")), idText, saveFolder);
    const QString thumbnails = dir.filePath(QStringLiteral("sessions/thumbnails/") + idText);
    QDir().mkpath(thumbnails);
    const QString thumbnail = QDir(thumbnails).filePath(QStringLiteral("own.jpg"));
    ASSERT_TRUE(asset_test::patternImage(8, 8, 1).save(thumbnail));
    // Two links lead from a permitted-looking folder to the outside one, the third is another name
    // for the save folder, and the fourth is a page file that is itself a link. Judged by their
    // text alone, the paths through them would give the wrong answer.
    ASSERT_TRUE(QFile::link(QFileInfo(outside).path(), QDir(thumbnails).filePath(QStringLiteral("linked"))));
    ASSERT_TRUE(QFile::link(QFileInfo(outside).path(), dir.filePath(QStringLiteral("out/linked"))));
    ASSERT_TRUE(QFile::link(saveFolder, dir.filePath(QStringLiteral("alias"))));
    ASSERT_TRUE(QFile::link(outside, QDir(saveFolder).filePath(QStringLiteral("page-002.jpg"))));
    const QJsonObject original = manifest(*repository, id);

    struct Case {
        const char* what;
        QString outputDirectory;
        QString pagePath;
        QString thumbnail;
        bool kept;
    };
    const QString home = QDir::homePath();
    // In the second case the thumbnail climbs from sessions/thumbnails/<id> by three folders to
    // the test folder and then down to elsewhere/precious.txt, so it starts with the right prefix
    // and still ends outside. The two kept cases name other output folders, "/" and "out", which
    // shows that the manifest's own entry does not count.
    const Case cases[] = {
        {"the root as output folder", QStringLiteral("/"), QStringLiteral("/etc/hosts"), outside, false},
        {"the home folder as output folder", home, QDir(home).filePath(QStringLiteral(".profile")),
         thumbnails + QStringLiteral("/../../../elsewhere/precious.txt"), false},
        {"the manifest's own output folder, never recorded", dir.filePath(QStringLiteral("out")),
         dir.filePath(QStringLiteral("out/other/page-001.jpg")), QDir(thumbnails).filePath(QStringLiteral("linked/precious.txt")),
         false},
        {"a linked folder inside the output folder", dir.filePath(QStringLiteral("out")),
         dir.filePath(QStringLiteral("out/linked/page-001.jpg")), QString(), false},
        {"a page file that is a link", dir.filePath(QStringLiteral("out")),
         QDir(saveFolder).filePath(QStringLiteral("page-002.jpg")), QString(), false},
        {"the recorded save folder", QStringLiteral("/"), QDir(saveFolder).filePath(QStringLiteral("page-001.jpg")),
         thumbnail, true},
        {"the recorded save folder through a link to it", dir.filePath(QStringLiteral("out")),
         dir.filePath(QStringLiteral("alias/page-001.jpg")), thumbnail, true},
    };
    for (const Case& c : cases) {
        // Each case starts from the untouched manifest. Values taken out of a QJsonObject are
        // copies, so every changed level has to be inserted into the one above it again, from the
        // innermost outwards.
        QJsonObject object = original;
        QJsonArray pages = object.value(QStringLiteral("pages")).toArray();
        QJsonObject page = pages.at(0).toObject();
        QJsonObject summary = page.value(QStringLiteral("summary")).toObject();
        summary.insert(QStringLiteral("thumbnail"), c.thumbnail);
        page.insert(QStringLiteral("summary"), summary);
        QJsonObject asset = page.value(QStringLiteral("imageAsset")).toObject();
        // Set in every case, even the kept ones: the path of an image comes from the store and is
        // not taken from the manifest.
        asset.insert(QStringLiteral("path"), outside);
        page.insert(QStringLiteral("imageAsset"), asset);
        pages[0] = page;
        object.insert(QStringLiteral("pages"), pages);
        object.insert(QStringLiteral("outputDirectory"), c.outputDirectory);
        const QJsonObject pagePaths{{summary.value(QStringLiteral("pageId")).toString(), c.pagePath}};
        object.insert(QStringLiteral("outputFiles"), QJsonObject{{QStringLiteral("documentPath"), QString()},
                                                                 {QStringLiteral("pagePaths"), pagePaths}});
        // The old repository goes before the file is written, so it cannot write its own state
        // over the edited manifest, and the new one has to read the edited text.
        repository.reset();
        writeManifest(idText + QStringLiteral(".json"), object);
        store = makeStore();
        repository = makeRepository();

        const CaptureSessionRepository::Session loaded = snapshot();
        ASSERT_EQ(loaded.pages.size(), 3) << c.what;
        const CaptureSessionPage& first = loaded.pages.first();
        EXPECT_EQ(loaded.pagePaths.value(first.summary.pageId), c.kept ? c.pagePath : QString()) << c.what;
        EXPECT_EQ(first.summary.thumbnail, c.kept ? c.thumbnail : QString()) << c.what;
        EXPECT_NE(first.imageAsset.path, outside) << c.what;
        EXPECT_TRUE(QFile::exists(first.imageAsset.path)) << c.what;
    }
    QString error;
    // Runs on what the last case loaded, whose first page had an asset path to the outside file in
    // its manifest. Neither removing that page nor clearing the rest may touch the files in
    // elsewhere.
    ASSERT_TRUE(repository->removePage(id, snapshot().pages.first().summary.pageId, &error));
    ASSERT_TRUE(repository->clearPages(id, &error));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("elsewhere/page-001.jpg"))));
}

} // namespace
