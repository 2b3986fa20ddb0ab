/*
 * Exercises the capture coordinator from submit to delivery over a session repository on disk. A
 * submitted job is run by a processor off the test's thread, its pages are stored in the session,
 * and the result comes back through jobFinished into the fixture's finished list while events are
 * processed. Several tests swap in their own processor to control duration, size or outcome, then
 * compare the results with what the repository holds. Statuses are checked mostly as plain
 * numbers: 0 is success, 1 cancelled, 2 timed out, 8 a failure.
 */
#include "doc-app/capture/capture_pipeline.h"
#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-app/tests/capture_test_support.h"
#include "doc-integration/scanner/scanner_entrance.h"
#include "doc-integration/scanner/scanner_page_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <optional>

namespace {

using doc::app::CaptureItem;
using doc::app::CaptureSessionRepository;
using doc::app::CaptureSessionPage;

class CaptureSessionCoordinatorTest : public capture_test::CaptureRepositoryFixture {
protected:
    std::shared_ptr<CaptureSessionRepository> repository = makeRepository();
    QUuid session = repository->createSession(1).sessionId;
    std::unique_ptr<CaptureSessionCoordinator> coordinator = makeCoordinator();
    // Results in order of delivery, which can differ from the order of submission once jobs run
    // side by side. The list is never emptied, so a test that submits in rounds waits for the
    // running total.
    QList<CaptureJobResult> finished;

    std::unique_ptr<CaptureSessionCoordinator> makeCoordinator()
    {
        auto made = std::make_unique<CaptureSessionCoordinator>(nullptr);
        made->setCaptureSession(repository, session);
        // The coordinator is also the connection's context object: the lambda runs in the thread
        // the coordinator lives in, so finished needs no lock, and the connection ends when the
        // coordinator is destroyed.
        QObject::connect(made.get(), &CaptureSessionCoordinator::jobFinished, made.get(),
                         [this](const CaptureJobResult& result) { finished.append(result); });
        return made;
    }

    // Results are delivered while events are processed, so waiting has to pump the event loop
    // instead of just sleeping. The answer is true for count or more, so a test that cares about
    // surplus results checks the size itself; after a time-out it is false and finished keeps what
    // did arrive.
    bool waitForFinished(qsizetype count, int timeoutMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (finished.size() < count && timer.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return finished.size() >= count;
    }

    static CaptureJobRequest photo(const QImage& image, int sequence)
    {
        CaptureJobRequest request;
        request.mode = static_cast<int>(CaptureMode::Original);
        request.image = image;
        request.sequence = sequence;
        // With orientation, blank detection and the quality check off, the outcome depends on the
        // test's own image and processor and not on what these steps make of a generated pattern.
        request.postProcess.autoOrient = false;
        request.postProcess.detectBlank = false;
        request.postProcess.qualityCheck = false;
        return request;
    }

    // The asset files of the store, thumbnails aside.
    int assetFiles() const
    {
        int count = 0;
        QDirIterator it(dir.filePath(QStringLiteral("assets")), {QStringLiteral("*.png")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            count += it.next().contains(QLatin1String("/.thumbnails/")) ? 0 : 1;
        }
        return count;
    }
};

TEST_F(CaptureSessionCoordinatorTest, ThreeCapturedPagesAreBackAfterARestart)
{
    QList<QImage> images;
    for (int i = 1; i <= 3; ++i) {
        // Widths of 330, 340 and 350 let the size checks after the restart tell the pages apart.
        images.append(asset_test::patternImage(320 + 10 * i, 240, i));
        QUuid placeholder;
        CaptureItem pending;
        pending.sequence = i;
        pending.pending = true;
        // The placeholder has the sequence number the job will carry. The result takes over that
        // page instead of adding one, so the session ends with 3 pages and not 6.
        ASSERT_TRUE(repository->appendPage(session, pending, &placeholder));
        EXPECT_NE(coordinator->submit(photo(images.last(), i)), 0U);
    }
    ASSERT_TRUE(waitForFinished(3));
    for (const CaptureJobResult& result : std::as_const(finished)) {
        EXPECT_EQ(result.status, 0) << result.message.toStdString();
        ASSERT_EQ(result.persistedPages.size(), 1);
        // Stored results arrive without pixels, so a receiver that wants the picture has to load
        // it from the repository.
        EXPECT_TRUE(result.sourceImage.isNull());
        EXPECT_TRUE(result.pages.first().image.isNull());
    }
    EXPECT_EQ(coordinator->decodedInFlightBytes(), 0);

    // Quit: everything goes; start again over the same cache.
    coordinator.reset();
    const CaptureSessionRepository::Session before = repository->sessionSnapshot(session);
    repository.reset();
    store = makeStore();
    repository = makeRepository();
    const CaptureSessionRepository::Session after = repository->sessionSnapshot(session);
    ASSERT_EQ(after.pages.size(), 3);
    EXPECT_EQ(after.revision, before.revision);
    for (int i = 0; i < 3; ++i) {
        const CaptureSessionPage& page = after.pages.at(i);
        EXPECT_EQ(page.summary.sequence, i + 1);
        EXPECT_EQ(page.summary.state, 1);
        EXPECT_EQ(page.summary.taskId, QStringLiteral("camera.capture"));
        EXPECT_EQ(page.summary.size, images.at(i).size());
        EXPECT_EQ(store->referenceCount(page.imageAsset), 1);
        EXPECT_EQ(repository->pageImage(session, page.summary.pageId).size(), images.at(i).size());
    }
    EXPECT_EQ(assetFiles(), 3);
    EXPECT_EQ(repository->sessionStatistics(session).ready, 3);
}

TEST_F(CaptureSessionCoordinatorTest, TwentyJobsStayWithinTheBudgetAndEachIsDeliveredOnce)
{
    // 24 MiB each: sixteen fill the 384 MiB budget exactly.
    const QImage image = asset_test::patternImage(3072, 2048, 1);
    // 3072 x 2048 pixels at 4 bytes are 25,165,824 bytes. With another pixel format a different
    // number of jobs would fit, and the refusals expected below would no longer hold.
    ASSERT_EQ(image.sizeInBytes(), 25'165'824);
    std::atomic<qint64> highest{0};
    std::atomic<int> calls{0};
    CaptureSessionCoordinator* raw = coordinator.get();
    coordinator->setJobProcessor([&, raw](quint64 id, const CaptureJobRequest& request,
                                         const std::shared_ptr<CaptureTaskState>&,
                                         const std::shared_ptr<doc::vision::IPageInstanceSegmenter>&) {
        ++calls;
        qint64 seen = raw->decodedInFlightBytes();
        qint64 known = highest.load();
        // Raises the shared maximum without a lock. When the exchange fails, known is reloaded
        // with the current value, so the loop ends once this thread has stored its number or
        // another has stored one at least as high.
        while (seen > known && !highest.compare_exchange_weak(known, seen)) {
        }
        QThread::msleep(5);
        // With status 0 and an empty message this helper builds a success in spite of its name;
        // only the pages have to be added.
        CaptureJobResult result = makeFailedCaptureJobResult(id, request, 0, QString());
        result.pages.append(CaptureJobPage{asset_test::patternImage(32, 24, static_cast<int>(id)), 0, 0, {}, {}});
        return result;
    });
    QSet<quint64> accepted;
    QList<int> refused;
    for (int i = 0; i < 20; ++i) {
        // Jobs 0 to 15 use 16 x 24 = 384 MiB. Job 16 would need 408, so submit answers 0 at once;
        // a refused job is not queued and delivers no failed result later.
        const quint64 id = coordinator->submit(photo(image, i));
        if (id == 0) {
            refused.append(i);
        } else {
            accepted.insert(id);
        }
        EXPECT_LE(coordinator->decodedInFlightBytes(), CaptureSessionCoordinator::kBudgetBytes);
    }
    EXPECT_EQ(accepted.size(), 16);
    EXPECT_EQ(refused, (QList<int>{16, 17, 18, 19}));
    ASSERT_TRUE(waitForFinished(16));
    // The refused ones are accepted once the budget is back.
    for (int sequence : std::as_const(refused)) {
        const quint64 id = coordinator->submit(photo(image, sequence));
        EXPECT_NE(id, 0U);
        accepted.insert(id);
    }
    ASSERT_TRUE(waitForFinished(20));
    // waitForFinished stops as soon as 20 results are in. One more round of events gives a surplus
    // delivery the chance to arrive, and the exact comparison then catches it.
    QCoreApplication::processEvents();
    ASSERT_EQ(finished.size(), 20);
    QSet<quint64> delivered;
    for (const CaptureJobResult& result : std::as_const(finished)) {
        EXPECT_FALSE(delivered.contains(result.requestId)) << result.requestId;
        delivered.insert(result.requestId);
        EXPECT_EQ(result.persistedPages.size(), 1);
    }
    EXPECT_EQ(delivered, accepted);
    EXPECT_EQ(calls.load(), 20);
    EXPECT_LE(highest.load(), CaptureSessionCoordinator::kBudgetBytes);
    // The count is read inside the processor, so it has to include the running job; 0 would mean
    // that a job's bytes are given back before its work is done.
    EXPECT_GT(highest.load(), 0);
    EXPECT_EQ(coordinator->decodedInFlightBytes(), 0);
    EXPECT_EQ(repository->sessionSnapshot(session).pages.size(), 20);
}

// A processor that takes `ms` and gives up early only when told to stop.
CaptureSessionCoordinator::JobProcessor slowProcessor(int ms)
{
    return [ms](quint64 id, const CaptureJobRequest& request, const std::shared_ptr<CaptureTaskState>& state,
                const std::shared_ptr<doc::vision::IPageInstanceSegmenter>&) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms && !state->cancelled.load()) {
            QThread::msleep(2);
        }
        // The flag is read again because the loop may have ended by the clock or by the stop; a
        // stop that comes at the last moment still counts.
        if (state->cancelled.load()) {
            return makeFailedCaptureJobResult(id, request, 1, QStringLiteral("stopped"));
        }
        CaptureJobResult result = makeFailedCaptureJobResult(id, request, 0, QString());
        // The 10 x 10 cut-out marks this processor's own output: a stored page of the full size
        // must then be the raw capture.
        result.pages.append(CaptureJobPage{request.image.copy(0, 0, 10, 10), 0, 0, {}, {}});
        return result;
    };
}

TEST_F(CaptureSessionCoordinatorTest, AJobPastItsTimeOutKeepsTheRawCapture)
{
    coordinator->setJobProcessor(slowProcessor(2000));
    const QImage raw = asset_test::patternImage(200, 150, 3);
    CaptureJobRequest request = photo(raw, 1);
    request.mode = static_cast<int>(CaptureMode::Duplex);
    // 60 ms against 2000 ms of work. When the limit is passed the result is delivered with status
    // 2, although a processor told to stop answers with status 1.
    request.timeoutMs = 60;
    QElapsedTimer timer;
    timer.start();
    ASSERT_NE(coordinator->submit(request), 0U);
    ASSERT_TRUE(waitForFinished(1));
    // The time-out stopped the work long before it would have ended.
    EXPECT_LT(timer.elapsed(), 1500);
    // Refers into finished and is valid only until the next result is appended, which may move the
    // list's storage. Nothing after the second submit uses it.
    const CaptureJobResult& result = finished.first();
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.message, QStringLiteral("采集处理超时，已保留原始采集画面"));
    ASSERT_EQ(result.persistedPages.size(), 1);
    const CaptureSessionPage& kept = result.persistedPages.first();
    EXPECT_EQ(kept.summary.taskId, QStringLiteral("capture.processing.failed"));
    EXPECT_FALSE(kept.summary.excluded);
    EXPECT_EQ(kept.summary.size, raw.size());
    EXPECT_TRUE(kept.summary.warnings.contains(result.message));

    // With the coordinator's thread busy the timer cannot fire: the overrun
    // itself turns the finished job into a time-out.
    coordinator->setJobProcessor(slowProcessor(150));
    request.mode = static_cast<int>(CaptureMode::Original);
    request.sequence = 2;
    ASSERT_NE(coordinator->submit(request), 0U);
    // 150 ms of work overruns the 60 ms limit and is over well within this sleep. No events run
    // meanwhile, so the job's own answer is ready before the timer's event can be handled.
    QThread::msleep(600);
    ASSERT_TRUE(waitForFinished(2));
    EXPECT_EQ(finished.at(1).status, 2);
    ASSERT_EQ(finished.at(1).persistedPages.size(), 1);
    // 200 x 150 and not 10 x 10: the page the processor did finish is given up for the raw
    // capture.
    EXPECT_EQ(finished.at(1).persistedPages.first().summary.size, raw.size());
}

TEST_F(CaptureSessionCoordinatorTest, CancelledJobsAreDeliveredAndStoreNothing)
{
    coordinator->setJobProcessor(slowProcessor(300));
    const QImage raw = asset_test::patternImage(64, 48, 2);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(coordinator->submit(photo(raw, i)), 0U);
    }
    // Camera jobs run one at a time, so this has to reach a running job as well as waiting ones.
    // Both kinds must come back with status 1, or a caller counting its submitted jobs would wait
    // for good.
    coordinator->cancelAll();
    ASSERT_TRUE(waitForFinished(3));
    for (const CaptureJobResult& result : std::as_const(finished)) {
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.persistedPages.isEmpty());
        EXPECT_FALSE(result.sourceImage.isNull());
    }
    EXPECT_TRUE(repository->sessionSnapshot(session).pages.isEmpty());
}

TEST_F(CaptureSessionCoordinatorTest, DestroyingTheCoordinatorDuringAJobCancelsItAndStoresNothing)
{
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto sawCancel = std::make_shared<std::atomic<bool>>(false);
    coordinator->setJobProcessor([started, sawCancel](quint64 id, const CaptureJobRequest& request,
                                                      const std::shared_ptr<CaptureTaskState>& state,
                                                      const std::shared_ptr<doc::vision::IPageInstanceSegmenter>&) {
        started->store(true);
        QElapsedTimer timer;
        timer.start();
        // The 20 s limit only matters if the stop does not come: sawCancel then records false and
        // the test fails instead of hanging.
        while (timer.elapsed() < 20000 && !state->cancelled.load()) {
            QThread::msleep(2);
        }
        sawCancel->store(state->cancelled.load());
        return makeFailedCaptureJobResult(id, request, state->cancelled.load() ? 1 : 0, QString());
    });
    ASSERT_NE(coordinator->submit(photo(asset_test::patternImage(64, 48, 2), 0)), 0U);
    QElapsedTimer wait;
    wait.start();
    // The job must be running before the coordinator is destroyed, or the test would only cover a
    // job that was still waiting. Sleeping without events is enough, as the processor runs on
    // another thread.
    while (!started->load() && wait.elapsed() < 10000) {
        QThread::msleep(2);
    }
    ASSERT_TRUE(started->load());
    const int assetsBefore = assetFiles();
    // The destructor waits for the job; it must have told the job to stop.
    coordinator.reset();
    EXPECT_TRUE(sawCancel->load());
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(assetFiles(), assetsBefore);
    EXPECT_TRUE(repository->sessionSnapshot(session).pages.isEmpty());
}

TEST_F(CaptureSessionCoordinatorTest, CameraJobsRunAloneWhileScannedOriginalsRunSideBySide)
{
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    coordinator->setJobProcessor([&](quint64 id, const CaptureJobRequest& request,
                                     const std::shared_ptr<CaptureTaskState>&,
                                     const std::shared_ptr<doc::vision::IPageInstanceSegmenter>&) {
        // Counts the jobs that are inside the processor at this moment; the 80 ms sleep makes jobs
        // overlap if they are allowed to.
        const int now = ++running;
        int known = most.load();
        while (now > known && !most.compare_exchange_weak(known, now)) {
        }
        QThread::msleep(80);
        --running;
        return makeFailedCaptureJobResult(id, request, 1, QString());
    });
    const QImage raw = asset_test::patternImage(64, 48, 2);
    for (int i = 0; i < 3; ++i) {
        coordinator->submit(photo(raw, i));
    }
    ASSERT_TRUE(waitForFinished(3));
    EXPECT_EQ(most.load(), 1);
    // With one worker the scanned jobs cannot overlap, so the 2 expected below is out of reach.
    // The camera half has been checked by now.
    if (coordinator->processingWorkers() < 2) {
        GTEST_SKIP() << "one processing worker on this machine";
    }
    most = 0;
    for (int i = 0; i < 4; ++i) {
        CaptureJobRequest scanned = photo(raw, 10 + i);
        scanned.source = static_cast<int>(CaptureSource::Scanner);
        scanned.timeoutMs = 0;
        coordinator->submit(scanned);
    }
    // 3 camera jobs and 4 scanned ones make 7, as finished keeps the first round. Exactly 2 may
    // run at once, even where there are more workers.
    ASSERT_TRUE(waitForFinished(7));
    EXPECT_EQ(most.load(), 2);
}

TEST_F(CaptureSessionCoordinatorTest, ASmallerKeepOriginalPhotoIsEnlargedToTheChosenResolution)
{
    coordinator->setJobProcessor([](quint64 id, const CaptureJobRequest& request,
                                    const std::shared_ptr<CaptureTaskState>&,
                                    const std::shared_ptr<doc::vision::IPageInstanceSegmenter>&) {
        CaptureJobResult result = makeFailedCaptureJobResult(id, request, 0, QString());
        // Fitting 200 x 160 into the chosen 800 x 600 gives factors of 4 and 3.75; the smaller one
        // keeps the shape and makes 750 x 600. The barcode has to grow with its page, so x goes
        // from 10 to 37.5 and the height from 40 to 150; left unscaled, it would mark the wrong
        // place.
        result.pages.append(
            CaptureJobPage{request.image.copy(0, 0, 200, 160), 0, 0, {}, {CaptureBarcode{"x", "QR", 10, 20, 30, 40}}});
        return result;
    });
    CaptureJobRequest request = photo(asset_test::patternImage(800, 600, 4), 1);
    request.requestedResolution = QSize(800, 600);
    ASSERT_NE(coordinator->submit(request), 0U);
    ASSERT_TRUE(waitForFinished(1));
    ASSERT_EQ(finished.first().persistedPages.size(), 1);
    const doc::app::CapturePageSummary& page = finished.first().persistedPages.first().summary;
    EXPECT_EQ(page.size, QSize(750, 600));
    ASSERT_EQ(page.barcodes.size(), 1);
    EXPECT_DOUBLE_EQ(page.barcodes.first().x, 37.5);
    EXPECT_DOUBLE_EQ(page.barcodes.first().height, 150.0);
}

// Regression: a throw while the persistence pool stored a job's pages left
// the pool's thread, which ends the program, instead of failing that job.
TEST_F(CaptureSessionCoordinatorTest, AThrowWhileStoringFailsTheJobAndItsPlaceholder)
{
    struct ThrowingStore : asset_test::ForwardingAssetStore {
        using ForwardingAssetStore::ForwardingAssetStore;
        doc::fileio::ImageAssetPutResult put(const QImage&, const doc::fileio::ImageAssetMetadata&) override
        {
            throw std::bad_alloc();
        }
    };
    auto throwing = std::make_shared<CaptureSessionRepository>(dir.filePath(QStringLiteral("throwing")),
                                                               std::make_shared<ThrowingStore>(store), nullptr);
    // Reports 1 TiB free, 1 << 40 bytes, so the outcome does not depend on the disk of the machine
    // running the test.
    throwing->setFreeSpaceProbe([](const QString&) { return std::optional<qint64>(1LL << 40); });
    const QUuid id = throwing->createSession(1).sessionId;
    QUuid placeholder;
    ASSERT_TRUE(throwing->appendPage(id, item(1, 0), &placeholder));
    coordinator->setCaptureSession(throwing, id);
    ASSERT_NE(coordinator->submit(photo(asset_test::patternImage(64, 48, 2), 1)), 0U);
    ASSERT_TRUE(waitForFinished(1));
    EXPECT_EQ(finished.first().status, static_cast<int>(CaptureJobStatus::Failed));
    EXPECT_EQ(finished.first().message, QStringLiteral("采集结果写入会话缓存失败"));
    EXPECT_TRUE(finished.first().persistedPages.isEmpty());
    // The placeholder is neither removed nor left pending: it stays in the session as a failed
    // page and is excluded.
    const doc::app::CapturePageSummary page = throwing->page(id, placeholder).summary;
    EXPECT_EQ(page.state, static_cast<int>(doc::app::CapturePageState::Failed));
    EXPECT_TRUE(page.excluded);
}

TEST_F(CaptureSessionCoordinatorTest, AScannedPageIsDecodedOnTheWorkerOrKeptForARetry)
{
    QDir().mkpath(doc::integration::scannerSpoolDirectory());
    const auto spool = [](const QByteArray& bytes) {
        const QString path = QDir(doc::integration::scannerSpoolDirectory())
                                 .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".png");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        asset_test::patternImage(120, 160, 5).save(&buffer, "PNG");
    }
    const auto scanned = [](const QString& path, int sequence) {
        CaptureJobRequest request;
        request.source = static_cast<int>(CaptureSource::Scanner);
        request.mode = static_cast<int>(CaptureMode::Original);
        request.sequence = sequence;
        request.dpi = 0;
        request.timeoutMs = 0;
        request.postProcess.autoCrop = false;
        request.postProcess.autoOrient = false;
        request.postProcess.detectBlank = false;
        request.postProcess.qualityCheck = false;
        // The page file is a shared handle that deletes the spooled file with its last holder,
        // unless a session has taken the file over.
        request.scannerPage.file = doc::integration::makeScannerPageFile(path, nullptr);
        request.scannerPage.dpi = 300;
        request.scannerPage.byteCount = QFileInfo(path).size();
        return request;
    };
    const QString good = spool(png);
    const QString broken = spool("not an image");
    // Only the broken scan gets a placeholder. A failed scan stores no page of its own, so the
    // path for the retry needs an existing one to be recorded on; the good scan adds its page
    // itself.
    ASSERT_TRUE(repository->appendPage(session, [] {
        CaptureItem placeholder;
        placeholder.sequence = 2;
        placeholder.pending = true;
        return placeholder;
    }()));
    ASSERT_NE(coordinator->submit(scanned(good, 1)), 0U);
    ASSERT_NE(coordinator->submit(scanned(broken, 2)), 0U);
    ASSERT_TRUE(waitForFinished(2));
    QCoreApplication::processEvents();
    // Scanned originals may run side by side, so the order of arrival is open and the sequence
    // number tells which result is which.
    const CaptureJobResult& decoded = finished.at(0).sequence == 1 ? finished.at(0) : finished.at(1);
    const CaptureJobResult& failed = finished.at(0).sequence == 1 ? finished.at(1) : finished.at(0);
    ASSERT_EQ(decoded.status, 0) << decoded.message.toStdString();
    EXPECT_EQ(decoded.dpi, 300);
    ASSERT_EQ(decoded.persistedPages.size(), 1);
    EXPECT_EQ(decoded.persistedPages.first().summary.taskId, QStringLiteral("scanner.capture"));
    EXPECT_EQ(decoded.persistedPages.first().summary.size, QSize(120, 160));
    // The spooled file goes with the job's last hold on it, which the worker
    // may still release just after the result was delivered.
    QElapsedTimer released;
    released.start();
    while (QFile::exists(good) && released.elapsed() < 5000) {
        QThread::msleep(5);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(QFile::exists(good));

    EXPECT_EQ(failed.status, 8);
    EXPECT_TRUE(failed.persistedPages.isEmpty());
    const CaptureSessionRepository::Session stored = repository->sessionSnapshot(session);
    const auto kept = std::find_if(stored.pages.cbegin(), stored.pages.cend(),
                                   [](const CaptureSessionPage& page) { return page.summary.sequence == 2; });
    ASSERT_NE(kept, stored.pages.cend());
    EXPECT_EQ(kept->retryEntrancePath, broken);
    EXPECT_TRUE(QFile::exists(broken));
    QString error;
    ASSERT_TRUE(repository->removeSession(session, &error));
    EXPECT_FALSE(QFile::exists(broken));
}

// persistJobResult is called directly, so each outcome can be set by hand without a worker or any
// timing. It works on the result in place, filling persistedPages and releasing images.
TEST(CapturePersistence, EachOutcomeIsStoredAsItsModeWants)
{
    QTemporaryDir dir;
    auto store = std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
        dir.filePath(QStringLiteral("assets")), nullptr, asset_test::kCacheBytes, 8, asset_test::kCacheBytes);
    auto repository = std::make_shared<CaptureSessionRepository>(dir.filePath(QStringLiteral("s")), store, nullptr);
    repository->setFreeSpaceProbe([](const QString&) { return std::optional<qint64>(1LL << 40); });
    const QUuid session = repository->createSession(1).sessionId;
    const QImage raw = asset_test::patternImage(90, 60, 1);

    // The first four fields describe the result to be stored; taskId, excluded and pending are
    // what its page must show.
    struct Case {
        CaptureMode mode;
        int status;
        bool needsCorrection;
        bool withPages;
        QString taskId;
        bool excluded;
        bool pending;
    };
    // A result without pages still stores one page here. It is excluded in the two such Book rows
    // but stays in for the timed-out Duplex and the failed Document. The first row is the reverse:
    // the job succeeded, yet its duplex side is excluded and pending.
    const Case cases[] = {
        {CaptureMode::Duplex, 0, false, true, QStringLiteral("camera.duplex.side"), true, true},
        {CaptureMode::Book, 0, false, true, QStringLiteral("camera.book"), false, false},
        {CaptureMode::Duplex, 2, false, false, QStringLiteral("capture.processing.failed"), false, false},
        {CaptureMode::Book, 8, false, false, QStringLiteral("capture.processing.failed"), true, false},
        {CaptureMode::Book, 6, true, false, QStringLiteral("camera.book.needs_correction"), true, false},
        {CaptureMode::Document, 4, false, false, QStringLiteral("capture.processing.failed"), false, false},
    };
    int sequence = 0;
    for (const Case& c : cases) {
        CaptureJobRequest request;
        request.mode = static_cast<int>(c.mode);
        request.image = raw;
        request.sequence = ++sequence;
        CaptureJobResult result = makeFailedCaptureJobResult(1, request, c.status, QStringLiteral("原因"));
        result.needsCorrection = c.needsCorrection;
        if (c.withPages) {
            result.pages.append(CaptureJobPage{raw.copy(0, 0, 40, 30), 1, 0, {QStringLiteral("提示")}, {}});
        }
        CaptureSessionCoordinator::persistJobResult(result, repository, session, 2);
        ASSERT_EQ(result.persistedPages.size(), 1) << sequence;
        const doc::app::CapturePageSummary& page = result.persistedPages.first().summary;
        EXPECT_EQ(page.taskId, c.taskId) << sequence;
        EXPECT_EQ(page.excluded, c.excluded) << sequence;
        EXPECT_EQ(page.state, c.pending ? 0 : 1) << sequence;
        // Only the Book rows keep the source beside the page, in success and failure alike.
        EXPECT_EQ(page.hasOriginalAsset, c.mode == CaptureMode::Book) << sequence;
        EXPECT_EQ(page.status, c.withPages ? QStringLiteral("需检查")
                               : c.needsCorrection ? QStringLiteral("需要人工校正")
                                                   : QStringLiteral("原因"))
            << sequence;
        EXPECT_TRUE(result.sourceImage.isNull());
    }

    // Cancelled and blank captures store nothing.
    CaptureJobRequest request;
    request.image = raw;
    CaptureJobResult cancelled = makeFailedCaptureJobResult(1, request, 1, QString());
    CaptureSessionCoordinator::persistJobResult(cancelled, repository, session, 2);
    EXPECT_TRUE(cancelled.persistedPages.isEmpty());
    EXPECT_FALSE(cancelled.sourceImage.isNull());
    // A blank capture is a success without a page, so its picture is dropped, while the cancelled
    // result above keeps its own.
    CaptureJobResult blank = makeFailedCaptureJobResult(1, request, 0, QString());
    blank.blankPage = true;
    CaptureSessionCoordinator::persistJobResult(blank, repository, session, 2);
    EXPECT_TRUE(blank.sourceImage.isNull());
    EXPECT_EQ(repository->sessionSnapshot(session).pages.size(), static_cast<qsizetype>(std::size(cases)));

    // A frozen session without this capture's placeholders refuses it.
    ASSERT_TRUE(repository->freezeSession(session));
    CaptureJobResult late = makeFailedCaptureJobResult(1, request, 0, QString());
    // No capture above used 99, so no page of the session waits for this one. The refusal turns
    // the status from 0 to 8 and empties the result's pages, so they cannot be taken for stored
    // ones.
    late.sequence = 99;
    late.pages.append(CaptureJobPage{raw, 0, 0, {}, {}});
    CaptureSessionCoordinator::persistJobResult(late, repository, session, 2);
    EXPECT_EQ(late.status, 8);
    EXPECT_EQ(late.message, QStringLiteral("冻结会话不再接受新页面"));
    EXPECT_TRUE(late.pages.isEmpty());
}

} // namespace
