/*
 * Checks how captured pages become numbered image files in an output folder. The coordinator takes
 * either a list of items or, for an empty list, the pages of the bound session; it saves in the
 * background and reports by signal, so tests wait through the event loop. Later saves compare the
 * pages with what was published before and reuse, copy, encode or remove files accordingly. The
 * writer works in two steps, staging files beside their targets and then publishing them, and the
 * tests hold it to leaving earlier output intact when a save is overtaken, fails or is killed.
 */
#include "doc-app/capture/capture_save_coordinator.h"
#include "doc-app/tests/capture_test_support.h"
#include "doc-fileio/assets/image_asset_lease.h"
#include "doc-fileio/document/publication_recovery.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>

namespace {

using doc::app::CaptureItem;
using doc::app::CaptureSessionRepository;
using doc::app::CaptureSessionPage;

TEST(CaptureSaveNames, TemplatesExpandAndNamesAreMadeSafe)
{
    // A blank template falls back to a default prefix with a timestamp. The time varies between
    // runs, so only the prefix and the length are compared.
    const QString expanded = expandCaptureFileNameTemplate(QStringLiteral("  "));
    EXPECT_TRUE(expanded.startsWith(QStringLiteral("采集件-")));
    EXPECT_EQ(expanded.size(), QStringLiteral("采集件-20240315-142530").size());
    // An unknown placeholder stays in the name as typed; the date part is cut off here because it
    // changes daily.
    EXPECT_EQ(expandCaptureFileNameTemplate(QStringLiteral("{x}-{yyyyMMdd}")).left(4), QStringLiteral("{x}-"));
    EXPECT_EQ(sanitizeCaptureFileName(QStringLiteral("a/b")), QStringLiteral("a_b"));
    // Nine reserved characters give nine underscores: each is replaced by itself and runs are not
    // merged.
    EXPECT_EQ(sanitizeCaptureFileName(QStringLiteral("\\/:*?\"<>|")), QStringLiteral("_________"));
    EXPECT_EQ(sanitizeCaptureFileName(QStringLiteral("  ")), QStringLiteral("采集件"));
    // A template must not name the output folder, its parent, or carry control characters.
    EXPECT_EQ(sanitizeCaptureFileName(QStringLiteral(".")), QStringLiteral("采集件"));
    // Blanks are trimmed before the check for dot names, otherwise this would slip through as a
    // name with spaces.
    EXPECT_EQ(sanitizeCaptureFileName(QStringLiteral(" .. ")), QStringLiteral("采集件"));
    // Leading dots may stay once the slash is gone, because .._x is an ordinary name in the output
    // folder and no longer leads to the parent.
    EXPECT_EQ(sanitizeCaptureFileName(QStringLiteral("../x")), QStringLiteral(".._x"));
    EXPECT_EQ(sanitizeCaptureFileName(QStringLiteral("a\tb\nc")), QStringLiteral("a_b_c"));
    EXPECT_EQ(captureSaveWriterFormat(CaptureOutputFormat::Jpeg), QByteArray("JPG"));
    // A value outside the enumeration gives an empty format, which a caller can test for, and not
    // some default format.
    EXPECT_TRUE(captureSaveWriterFormat(static_cast<CaptureOutputFormat>(9)).isEmpty());
}

// Regression: with every numbered name taken the unique name fell back to
// the plain name, so a save wrote its pages into somebody's folder.
TEST(CaptureSaveNames, AUniqueNameIsNeverAnExistingFolder)
{
    // Ten thousand folders are made fastest in memory, where there is one.
    QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/capture-names-XXXXXX")
                                                               : QDir::tempPath() + QStringLiteral("/capture-names-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    // A free name comes back unchanged. Numbering starts at 2, counting the plain name as the
    // first.
    EXPECT_EQ(uniqueCaptureFileName(dir.path(), QStringLiteral("scan")), QStringLiteral("scan"));
    ASSERT_TRUE(root.mkdir(QStringLiteral("scan")));
    EXPECT_EQ(uniqueCaptureFileName(dir.path(), QStringLiteral("scan")), QStringLiteral("scan (2)"));
    // With scan itself this occupies 9999 names, the plain one and the numbers 2 to 9999.
    for (int number = 2; number <= 9999; ++number) {
        ASSERT_TRUE(root.mkdir(QStringLiteral("scan (%1)").arg(number)));
    }
    const QString name = uniqueCaptureFileName(dir.path(), QStringLiteral("scan"));
    // The form of the name is left open here. What counts is that it is neither empty, which would
    // point at the output folder itself, nor taken.
    EXPECT_FALSE(name.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root.filePath(name)));
}

// Gives each test a repository with one empty session and a coordinator writing PNG files below a
// temporary folder. The member order matters: session is created through repository, and saver,
// declared after both, is destroyed before the repository and the output folder. The signals fill
// two lists: succeeded holds only the files of the latest successful save, while failures collects
// the errors.
class CaptureSaveTest : public capture_test::CaptureRepositoryFixture {
protected:
    QTemporaryDir outputRoot;
    std::shared_ptr<CaptureSessionRepository> repository = makeRepository();
    QUuid session = repository->createSession(1).sessionId;
    CaptureSaveCoordinator saver;
    QStringList succeeded;
    QStringList failures;

    CaptureSaveTest()
    {
        CaptureOutputSettings settings;
        settings.outputDirectory = outputRoot.path();
        settings.format = CaptureOutputFormat::Png;
        // The template has no placeholders, so the folder name is predictable: scan, then scan
        // (2).
        settings.fileNameTemplate = QStringLiteral("scan");
        saver.setOutputSettings(settings);
        QObject::connect(&saver, &CaptureSaveCoordinator::saveSucceeded, &saver,
                         [this](const QStringList& files) { succeeded = files; });
        QObject::connect(&saver, &CaptureSaveCoordinator::saveFailed, &saver,
                         [this](const QString& error) { failures.append(error); });
    }

    // Waits until the coordinator no longer reports a save and returns false on timeout. It says
    // nothing about success; a test has to look at succeeded and failures for that.
    bool waitIdle(int timeoutMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (saver.isSaving() && timer.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // A last round of events delivers signals that were posted just as the save ended, or
        // before the first check of isSaving().
        QCoreApplication::processEvents();
        return !saver.isSaving();
    }

    // Ready pages of captures 1..count.
    void capture(int count)
    {
        // A failed ASSERT leaves only this helper and not the test that called it, so the test
        // would run on with fewer pages. The sequence number also serves as the task number when
        // pages are marked failed.
        for (int sequence = 1; sequence <= count; ++sequence) {
            ASSERT_TRUE(repository->commitCapturedPages(session, sequence, {item(sequence, sequence)}, 3).succeeded());
        }
    }

    static std::string digest(const QString& path)
    {
        // EXPECT is used because ASSERT cannot return from a function with a value. An unreadable
        // file hashes as empty data, but the test has already failed by then.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
    }
};

TEST_F(CaptureSaveTest, AListSaveNumbersTheImagesItWrites)
{
    QList<CaptureItem> items{item(1, 1), item(2, 2), item(3, 3)};
    // The pending page is skipped and leaves no gap in the numbering: item 3 is the second image
    // written and becomes page-002.
    items[1].pending = true;
    QString error;
    ASSERT_TRUE(saver.saveAsync(items, &error, false)) << error.toStdString();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(succeeded.size(), 2);
    EXPECT_EQ(QFileInfo(succeeded.at(0)).fileName(), QStringLiteral("page-001.png"));
    EXPECT_EQ(QFileInfo(succeeded.at(1)).fileName(), QStringLiteral("page-002.png"));
    EXPECT_EQ(QFileInfo(succeeded.at(0)).dir().dirName(), QStringLiteral("scan"));
    EXPECT_TRUE(asset_test::samePixels(QImage(succeeded.at(1)), items.at(2).image));

    // A second save of the period replaces the first in the same folder.
    const QString folder = QFileInfo(succeeded.first()).absolutePath();
    // One page replaces two in the same folder, so page-002.png of the first save has to
    // disappear; the count of 1 below checks that.
    ASSERT_TRUE(saver.saveAsync({item(4, 4)}, &error, false));
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(succeeded.size(), 1);
    EXPECT_EQ(QFileInfo(succeeded.first()).absolutePath(), folder);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);

    // With no session bound an empty list means there is nothing to save. The refusal comes back
    // at once through the return value and error.
    EXPECT_FALSE(saver.saveAsync({}, &error, false));
    EXPECT_EQ(error, QStringLiteral("没有可保存的页面"));

    // A new output period never writes into a folder that is already there.
    saver.resetOutputTracking();
    ASSERT_TRUE(saver.saveAsync({item(5, 5)}, &error, false));
    ASSERT_TRUE(waitIdle());
    // The folder scan exists from the saves above, so the new period moves on to the next free
    // name.
    EXPECT_EQ(QFileInfo(succeeded.first()).dir().dirName(), QStringLiteral("scan (2)"));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("page-001.png"))));
}

TEST_F(CaptureSaveTest, ASessionSaveWritesItsPagesAndOnlyWhatChangedAfterwards)
{
    capture(3);
    saver.setCaptureSession(repository, session);
    QString error;
    // The empty list now stands for the pages of the bound session.
    ASSERT_TRUE(saver.saveAsync({}, &error, false)) << error.toStdString();
    // The session is marked as saving before saveAsync() returns, with no event processed in
    // between.
    EXPECT_TRUE(repository->sessionSnapshot(session).saving);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(succeeded.size(), 3);
    // This snapshot is used again further down, after page 2 has been removed, to look up the old
    // page ids and paths.
    const CaptureSessionRepository::Session recorded = repository->sessionSnapshot(session);
    EXPECT_FALSE(recorded.saving);
    EXPECT_EQ(recorded.outputDirectory, QFileInfo(succeeded.first()).absolutePath());
    for (qsizetype i = 0; i < 3; ++i) {
        // The session maps page ids, not positions, to files. That is what lets a later save
        // recognise a page that has moved.
        EXPECT_EQ(recorded.pagePaths.value(recorded.pages.at(i).summary.pageId), succeeded.at(i));
        EXPECT_TRUE(asset_test::samePixels(QImage(succeeded.at(i)), item(int(i) + 1, int(i) + 1).image));
    }
    EXPECT_EQ(saver.lastSave().encoded, 3);

    ASSERT_TRUE(saver.saveAsync({}, &error, false));
    ASSERT_TRUE(waitIdle());
    // Nothing changed, so the three files are kept as they are and no page is encoded again.
    EXPECT_EQ(saver.lastSave().reused, 3);
    EXPECT_EQ(saver.lastSave().encoded, 0);

    // Page 2 goes: page 3 moves into page-002 by a copy, page-003 goes.
    const std::string third = digest(succeeded.at(2));
    ASSERT_TRUE(repository->removePage(session, recorded.pages.at(1).summary.pageId));
    ASSERT_TRUE(saver.saveAsync({}, &error, false));
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(succeeded.size(), 2);
    // Page 1 is still in its place and counts as reused, page 3 as relocated, and the file
    // page-003 that nobody needs now as removed.
    EXPECT_EQ(saver.lastSave().reused, 1);
    EXPECT_EQ(saver.lastSave().relocated, 1);
    EXPECT_EQ(saver.lastSave().removed, 1);
    // The bytes must match the old page-003, which shows that the file was copied.
    EXPECT_EQ(digest(succeeded.at(1)), third);
    EXPECT_FALSE(QFile::exists(recorded.pagePaths.value(recorded.pages.at(2).summary.pageId)));
    // Hidden files are counted too, so that a forgotten stage file cannot go unnoticed.
    EXPECT_EQ(QDir(QFileInfo(succeeded.first()).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(CaptureSaveTest, AnAutomaticSaveNeverRemovesAPublishedFile)
{
    capture(2);
    saver.setCaptureSession(repository, session);
    QString error;
    ASSERT_TRUE(saver.saveAsync({}, &error, false));
    ASSERT_TRUE(waitIdle());
    // A pending page in front of the published ones stops an automatic save.
    CaptureItem pending = item(9, 0);
    pending.pending = true;
    QUuid placeholder;
    ASSERT_TRUE(repository->appendPage(session, pending, &placeholder));
    // The placeholder was appended at index 2, behind the two captured pages, and is now moved to
    // the front.
    ASSERT_TRUE(repository->movePage(session, 2, 0));
    // Only a successful save overwrites this list, so it is cleared to make the absence of a new
    // save visible.
    succeeded.clear();
    // The automatic save returns true although it starts nothing. True here means no error and
    // does not promise that files were written or that a signal will follow.
    ASSERT_TRUE(saver.saveAsync({}, &error, true));
    EXPECT_FALSE(saver.isSaving());
    EXPECT_TRUE(succeeded.isEmpty());
    // A manual save writes every ready page.
    ASSERT_TRUE(saver.saveAsync({}, &error, false));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(succeeded.size(), 2);

    // With the pages of captures 1 and 2 failed, only the pending placeholder is left, and that
    // cannot be saved. The session is not empty, yet the save is refused as if it were.
    ASSERT_TRUE(repository->markTaskPagesFailed(session, 1, QString()));
    ASSERT_TRUE(repository->markTaskPagesFailed(session, 2, QString()));
    EXPECT_FALSE(saver.saveAsync({}, &error, false));
    EXPECT_EQ(error, QStringLiteral("没有可保存的页面"));
}

// Regression: a save overtaken by a new output period or another session
// went on relocating pages over the files of the last successful save and
// deleting "stale" ones, so the earlier output and the session's record of
// it no longer matched. It now publishes nothing once overtaken.
TEST_F(CaptureSaveTest, AnOvertakenSaveLeavesTheEarlierOutputsIntact)
{
    // One way to overtake a running save. The action runs on the test thread right after
    // saveAsync() returns.
    struct Case {
        const char* what;
        std::function<void()> overtake;
    };
    const Case cases[] = {
        {"a new output", [this] { saver.resetOutputTracking(); }},
        {"another session", [this] { saver.setCaptureSession(repository, repository->createSession(1).sessionId); }},
    };
    int run = 0;
    for (const Case& c : cases) {
        // The fixture's session is replaced because capture() adds its pages to that member. Each
        // case thus starts with fresh captures 1 to 3.
        session = repository->createSession(1).sessionId;
        CaptureOutputSettings settings = saver.outputSettings();
        // A separate output folder per case keeps the files of the first run out of the counts of
        // the second.
        settings.outputDirectory = QDir(outputRoot.path()).filePath(QStringLiteral("run%1").arg(run++));
        saver.setOutputSettings(settings);
        capture(3);
        saver.setCaptureSession(repository, session);
        QString error;
        ASSERT_TRUE(saver.saveAsync({}, &error, false)) << c.what;
        ASSERT_TRUE(waitIdle()) << c.what;
        // A copy is needed, as succeeded is cleared before the save that gets overtaken.
        const QStringList earlier = succeeded;
        ASSERT_EQ(earlier.size(), 3) << c.what;
        QList<std::string> digests;
        for (const QString& file : earlier) {
            digests.append(digest(file));
        }
        // Page 1 goes and a page 4 comes: pages 2 and 3 would be relocated
        // over page-001 and page-002, page-004 created and nothing removed.
        ASSERT_TRUE(repository->removePage(session, repository->sessionSnapshot(session).pages.first().summary.pageId));
        ASSERT_TRUE(repository->commitCapturedPages(session, 4, {item(4, 4)}, 3).succeeded());
        succeeded.clear();
        ASSERT_TRUE(saver.saveAsync({}, &error, false)) << c.what;
        // No events are processed between the start of the save and this call, so a completion
        // that needs the event loop cannot have been handled yet.
        c.overtake();
        ASSERT_TRUE(waitIdle()) << c.what;
        // An overtaken save ends silently: it is neither a success nor an error to show the user.
        EXPECT_TRUE(succeeded.isEmpty()) << c.what;
        EXPECT_TRUE(failures.isEmpty()) << c.what;
        for (qsizetype i = 0; i < earlier.size(); ++i) {
            ASSERT_TRUE(QFile::exists(earlier.at(i))) << c.what << earlier.at(i).toStdString();
            // Comparing digests catches a file that was overwritten in place, which the existence
            // check alone would miss.
            EXPECT_EQ(digest(earlier.at(i)), digests.at(i)) << c.what << " " << earlier.at(i).toStdString();
        }
        const QDir folder(QFileInfo(earlier.first()).absolutePath());
        EXPECT_FALSE(folder.exists(QStringLiteral("page-004.png"))) << c.what;
        // Three files, hidden ones included, means that the stages prepared for the overtaken save
        // are gone as well.
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden).size(), 3) << c.what << ": stage files left";
        // What the session says of its files still holds.
        const CaptureSessionRepository::Session recorded = repository->sessionSnapshot(session);
        for (const CaptureSessionPage& page : recorded.pages) {
            // Page 4 was never published and has no path, so it is skipped. For pages 2 and 3 the
            // recorded file must still show the page's own image; had page 2 been copied over
            // page-001 without an update of the record, its old path page-002 would show page 3.
            const QString path = recorded.pagePaths.value(page.summary.pageId);
            if (!path.isEmpty()) {
                EXPECT_TRUE(asset_test::samePixels(QImage(path), store->read(page.imageAsset)))
                    << c.what << " " << path.toStdString();
            }
        }
    }
}

// A save whose coordinator went away while it ran (the page closed) is not
// published: no page file appears that no session records, no stage stays.
TEST_F(CaptureSaveTest, ASaveOfADestroyedCoordinatorLeavesNothingBehind)
{
    capture(2);
    const QString folder = QDir(outputRoot.path()).filePath(QStringLiteral("gone"));
    {
        // The inner block ends straight after the save has started, so the coordinator is
        // destroyed while its task may still be waiting or running.
        CaptureSaveCoordinator doomed;
        CaptureOutputSettings settings = saver.outputSettings();
        settings.outputDirectory = folder;
        doomed.setOutputSettings(settings);
        doomed.setCaptureSession(repository, session);
        QString error;
        ASSERT_TRUE(doomed.saveAsync({}, &error, false)) << error.toStdString();
    }
    // There is no coordinator left to ask, so the wait watches the global thread pool. Completions
    // posted meanwhile are delivered by the processEvents() after the loop.
    QElapsedTimer timer;
    timer.start();
    // The task ends on its own; its completion finds no coordinator.
    while (QThreadPool::globalInstance()->activeThreadCount() > 0 && timer.elapsed() < 30000) {
        QThread::msleep(10);
    }
    QCoreApplication::processEvents();
    // The search includes subfolders because the pages would lie in a folder below this one, and
    // hidden files because stages may be hidden.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
}

TEST_F(CaptureSaveTest, BindingAnotherSessionWhileSavingSupersedesTheSave)
{
    capture(2);
    saver.setCaptureSession(repository, session);
    QSignalSpy changed(&saver, &CaptureSaveCoordinator::sessionOutputDirectoryChanged);
    QString error;
    ASSERT_TRUE(saver.saveAsync({}, &error, false));
    // The save of the first session is under way when the second one is bound; no events run in
    // between.
    const QUuid other = repository->createSession(1).sessionId;
    saver.setCaptureSession(repository, other);
    // The new session starts at the configured root folder, not at the scan folder of the save
    // that was dropped.
    EXPECT_EQ(repository->sessionSnapshot(other).outputDirectory, QFileInfo(outputRoot.path()).absoluteFilePath());
    // The old session must lose its saving mark at once, without waiting for the background task,
    // or it would look busy with a save nobody will finish.
    EXPECT_FALSE(repository->sessionSnapshot(session).saving);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(succeeded.isEmpty());
    EXPECT_TRUE(failures.isEmpty());
    // The superseded save records no paths, so the session does not refer to files that were not
    // published.
    EXPECT_TRUE(repository->sessionSnapshot(session).pagePaths.isEmpty());
    EXPECT_FALSE(changed.isEmpty());
}

// The stored pages of a session, for the writer alone.
StoredCapturePages storedPages(CaptureSessionRepository& repository, const QUuid& session)
{
    // The pages and the lease come from the same handoff, so the lease belongs to exactly these
    // pages.
    const doc::app::CaptureSessionHandoff handoff = repository.createHandoff(session);
    StoredCapturePages pages;
    pages.pages = handoff.session.pages;
    pages.assetStore = repository.assetStore();
    // The lease travels with the pages because the handoff itself ends with this function. Keep
    // the returned value alive for as long as the writer reads the stored images.
    pages.assetLease = handoff.lease;
    return pages;
}

TEST_F(CaptureSaveTest, TheWriterSwapsPagesThroughStagingAndStopsCleanlyOnAFailure)
{
    capture(3);
    const QString folder = QDir(outputRoot.path()).filePath(QStringLiteral("direct"));
    StoredCapturePages pages = storedPages(*repository, session);
    CaptureWriteResult first;
    // The empty argument before the result says that nothing was published earlier, so there is
    // nothing to reuse and each file counts as created.
    ASSERT_TRUE(writeStoredImageFilesIncrementally(folder, QStringLiteral("page"), QStringLiteral("png"),
                                                   CaptureOutputFormat::Png, "PNG", pages, {}, &first))
        << first.error.toStdString();
    EXPECT_EQ(first.createdFiles, first.files);
    const std::string one = digest(first.files.at(0));
    const std::string two = digest(first.files.at(1));

    // Swapped pages are both copied from the old files before either is replaced.
    pages.pages.swapItemsAt(0, 1);
    CaptureWriteResult swapped;
    ASSERT_TRUE(writeStoredImageFilesIncrementally(folder, QStringLiteral("page"), QStringLiteral("png"),
                                                   CaptureOutputFormat::Png, "PNG", pages, first.publishedPages,
                                                   &swapped));
    // The order goes from A, B, C to B, A, C: two pages change places and C stays. Relocated files
    // replace existing ones, so none counts as created.
    EXPECT_EQ(swapped.relocated, 2);
    EXPECT_EQ(swapped.reused, 1);
    EXPECT_TRUE(swapped.createdFiles.isEmpty());
    // Without the staging step, writing B over page-001 would destroy A before it could be copied
    // to page-002, and both files would end up showing B.
    EXPECT_EQ(digest(swapped.files.at(0)), two);
    EXPECT_EQ(digest(swapped.files.at(1)), one);

    // The third target cannot be replaced: no target changes, and no
    // staging file is left.
    const std::string third = digest(swapped.files.at(2));
    pages.pages.swapItemsAt(0, 1);
    // The swap restores A, B, C and the move makes it C, A, B. The files on disk hold B, A, C, so
    // page-001 and page-003 need new content while page-002 already fits.
    pages.pages.move(2, 0);
    const QString blocked = swapped.files.at(2) + QStringLiteral(".blocked");
    ASSERT_TRUE(QFile::rename(swapped.files.at(2), blocked));
    // A folder now occupies the name page-003.png, so a staged file cannot take its place. The
    // real file is kept under another name for the comparison below.
    ASSERT_TRUE(QDir().mkdir(swapped.files.at(2)));
    CaptureWriteResult failed;
    EXPECT_FALSE(writeStoredImageFilesIncrementally(folder, QStringLiteral("page"), QStringLiteral("png"),
                                                    CaptureOutputFormat::Png, "PNG", pages, swapped.publishedPages,
                                                    &failed));
    // The message is the one for publishing, which shows that staging had succeeded and the
    // failure came in the second step.
    EXPECT_TRUE(failed.error.startsWith(QStringLiteral("无法发布保存暂存文件"))) << failed.error.toStdString();
    EXPECT_TRUE(failed.keepFilesOnFailure);
    // The list of files is filled even on failure. page-001 still holds B and not the C it was
    // meant to get, so no half-finished order is left behind.
    EXPECT_EQ(digest(failed.files.at(0)), two);
    EXPECT_EQ(digest(failed.files.at(1)), one);
    EXPECT_EQ(digest(blocked), third);
    // The three are page-001, page-002 and the renamed file; the blocking folder is not counted by
    // QDir::Files.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(CaptureSaveTest, JpegOutputCopiesStoredJpegPagesByteForByte)
{
    ASSERT_TRUE(repository->commitCapturedPages(session, 1, {item(1, 1)}, 1).succeeded());
    const QString folder = QDir(outputRoot.path()).filePath(QStringLiteral("jpeg"));
    const StoredCapturePages pages = storedPages(*repository, session);
    CaptureWriteResult result;
    ASSERT_TRUE(writeStoredImageFilesIncrementally(folder, QStringLiteral("page"), QStringLiteral("jpg"),
                                                   CaptureOutputFormat::Jpg, "JPG", pages, {}, &result));
    // Nothing is encoded because the stored image is already in the output format. Encoding a JPEG
    // again would lose quality and change its bytes, which the digest comparison would reveal.
    EXPECT_EQ(result.encoded, 0);
    QString error;
    EXPECT_EQ(digest(result.files.first()), digest(store->verifiedFilePath(pages.pages.first().imageAsset, &error)));
}

// Regression: stage files were named ".page-001.png-<uuid>.part", which
// nothing ever cleaned up, so a kill before publication left them in the
// user's output folder. They now carry the names the start-up recovery
// removes.
TEST_F(CaptureSaveTest, StageFilesLeftByAKillAreRecoveredAtTheNextStart)
{
    capture(2);
    const QString folder = QDir(outputRoot.path()).filePath(QStringLiteral("killed"));
    CaptureWriteResult staged;
    // Only the first half of a save is run, which leaves the folder just as it is when the process
    // ends between staging and publishing.
    ASSERT_TRUE(stageStoredImageFiles(folder, QStringLiteral("page"), QStringLiteral("png"), CaptureOutputFormat::Png,
                                      "PNG", storedPages(*repository, session), {}, &staged));
    // Killed here: nothing published, the stages lie beside their targets.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // The time passed in lies 60 seconds ahead, so the stage files written a moment ago fall
    // before it.
    const doc::fileio::PublicationRecoveryReport report =
        doc::fileio::recoverPublicationLeftovers(folder, QDateTime::currentDateTime().addSecs(60));
    EXPECT_EQ(report.removed.size(), 2);
    // Checking the folder as well as the report makes sure that the files reported as removed are
    // really gone.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
