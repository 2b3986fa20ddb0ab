/*
 * Runs export jobs against a temporary folder and checks both what they signal and what they leave
 * on disk. A test builds a Document in memory, attaches a JobWatcher, calls exportDocument and
 * waits until an ending signal has reached the test thread. It then compares the ending, and where
 * it matters the progress values and the folder's files, with exact expectations. Where a test
 * must stop or hold a job at a known page, it hooks progressChanged directly on the worker.
 * Documents are declared ahead of the backend that reads them, so they are destroyed after it.
 */
#include "doc-domain/document/document.h"
#include "doc-fileio/document/source_classifier.h"
#include "doc-fileio/export/export_service_backend.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"
#include "doc-fileio/tests/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageReader>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace doc::fileio;
using namespace doc::fileio::test;

namespace {

// Collects one job's signals on the test thread (queued from the worker).
struct JobWatcher : QObject {
    // With this object as context, signals emitted on a worker are queued to the thread that
    // created the watcher. The lists therefore need no lock, but they fill only while that thread
    // processes events. Create the watcher before exportDocument, or early signals are lost.
    explicit JobWatcher(ExportServiceBackend* backend)
    {
        connect(backend, &ExportServiceBackend::progressChanged, this, [this](int p) { progress.append(p); });
        connect(backend, &ExportServiceBackend::exportFinished, this, [this](const QString& p) { end(QStringLiteral("finished:") + p); });
        connect(backend, &ExportServiceBackend::exportCancelled, this, [this] { end(QStringLiteral("cancelled")); });
        connect(backend, &ExportServiceBackend::exportError, this, [this](const QString& e) { end(QStringLiteral("error:") + e); });
    }
    // Folds kind and detail into one string to compare. Calling quit() on a loop that isn't
    // running does nothing, which is why wait() looks at the list first.
    void end(const QString& outcome)
    {
        outcomes.append(outcome);
        loop.quit();
    }
    // Returns the first ending, or an empty string if none came within 30 seconds, so a stuck job
    // fails the comparison instead of hanging the test.
    QString wait()
    {
        if (outcomes.isEmpty()) {
            QTimer::singleShot(30000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        QCoreApplication::processEvents();
        return outcomes.value(0);
    }

    QList<int> progress;
    QStringList outcomes;
    QEventLoop loop;
};

// Builds one page per image, in order. A null QImage gives a page without an image, which the
// failure tests use as a hole.
std::unique_ptr<Document> makeDocument(const QList<QImage>& images, int dpi = 150)
{
    auto document = std::make_unique<Document>();
    for (const QImage& image : images) {
        Page page;
        page.setDpi(dpi);
        document->addPageSilent(page);
        document->page(document->pageCount() - 1)->setCurrentImage(image);
    }
    return document;
}

class ExportServiceBackendTest : public TempDirTest
{
};

TEST_F(ExportServiceBackendTest, ExportsAPdfAndReplacesTheOldFile)
{
    const QString target = path(QStringLiteral("out.pdf"));
    ASSERT_TRUE(writeBytes(target, "old pdf"));
    auto document = makeDocument({solidImage(300, 150, Qt::red), solidImage(150, 300, Qt::blue)});
    ExportServiceBackend backend;
    JobWatcher watcher(&backend);
    backend.exportDocument(document.get(), QStringLiteral("pdf"), target, 80);
    EXPECT_EQ(watcher.wait(), QStringLiteral("finished:") + target);
    // Pages share the first 85 percent: with two pages, 85 * 1 / 2 is cut to 42 and 85 * 2 / 2 is
    // 85. The closing steps are 90 and 100.
    EXPECT_EQ(watcher.progress, (QList<int>{42, 85, 90, 100}));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("out.pdf")});

    PdfiumWrapper reader;
    ASSERT_TRUE(reader.open(target));
    ASSERT_EQ(reader.pageCount(), 2);
    // Sizes are in points: 300 pixels at 150 dpi are 2 inches, so 144 points, and 150 pixels are
    // 72.
    EXPECT_EQ(reader.pageSize(0), QSizeF(144, 72));
    EXPECT_EQ(reader.pageSize(1), QSizeF(72, 144));

    auto single = makeDocument({solidImage(10, 10, Qt::white)});
    JobWatcher second(&backend);
    backend.exportDocument(single.get(), QStringLiteral("pdf"), target, 80);
    EXPECT_EQ(second.wait(), QStringLiteral("finished:") + target);
    // A single page takes the whole 85 percent share at once.
    EXPECT_EQ(second.progress, (QList<int>{85, 90, 100}));
}

TEST_F(ExportServiceBackendTest, PdfFailuresAndCancelsKeepTheOldFile)
{
    const QString target = path(QStringLiteral("keep.pdf"));
    auto withHole = makeDocument({solidImage(20, 20, Qt::red), QImage(), solidImage(20, 20, Qt::red)});
    auto complete = makeDocument({solidImage(20, 20, Qt::red), solidImage(20, 20, Qt::red), solidImage(20, 20, Qt::red)});
    struct Case {
        const char* name;
        Document* document;
        bool cancelOnProgress;
        QString outcome;
    };
    const Case cases[] = {
        {"page without image", withHole.get(), false, QStringLiteral("error:页面图像为空：第 2 页")},
        {"cancelled after page 1", complete.get(), true, QStringLiteral("cancelled")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeBytes(target, "old pdf"));
        ExportServiceBackend backend;
        JobWatcher watcher(&backend);
        if (c.cancelOnProgress) {
            // Runs cancel() on the emitting thread, before the job can move on from page 1. A
            // queued call would wait for the test thread's event loop, and the job could have
            // finished by then.
            QObject::connect(&backend, &ExportServiceBackend::progressChanged, &backend,
                             [&backend] { backend.cancel(); }, Qt::DirectConnection);
        }
        backend.exportDocument(c.document, QStringLiteral("pdf"), target, 80);
        EXPECT_EQ(watcher.wait(), c.outcome);
        EXPECT_EQ(readBytes(target), QByteArray("old pdf"));
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("keep.pdf")});
    }
}

TEST_F(ExportServiceBackendTest, ExportsAnOfdAndReplacesTheOldFile)
{
    const QString target = path(QStringLiteral("out.ofd"));
    ASSERT_TRUE(writeBytes(target, "old ofd"));
    auto document = makeDocument({solidImage(300, 150, Qt::red), solidImage(150, 300, Qt::blue)});
    ExportServiceBackend backend;
    JobWatcher watcher(&backend);
    backend.exportDocument(document.get(), QStringLiteral("ofd"), target, 80);
    EXPECT_EQ(watcher.wait(), QStringLiteral("finished:") + target);
    EXPECT_EQ(watcher.progress, (QList<int>{25, 50, 75, 100}));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("out.ofd")});
    const DocumentSourceInfo info = classifyDocumentSource(PageSourceKind::Ofd, target);
    EXPECT_EQ(info.pageCount, 2);
    EXPECT_EQ(info.traits.contentMode, DocumentContentMode::ScannedDocument);
}

TEST_F(ExportServiceBackendTest, OfdWriterFailuresBecomeExportErrors)
{
    Document empty;
    ExportServiceBackend backend;
    JobWatcher watcher(&backend);
    backend.exportDocument(&empty, QStringLiteral("ofd"), path(QStringLiteral("out.ofd")), 80);
    EXPECT_EQ(watcher.wait(), QStringLiteral("error:无页面可导出"));
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

TEST_F(ExportServiceBackendTest, PicksTheImageEncoderFromTheFormat)
{
    auto document = makeDocument({solidImage(16, 12, Qt::green), solidImage(16, 12, Qt::yellow)});
    // The format decides encoder and suffix: "jpg" and "jpeg" share an encoder but keep their own
    // suffix. Case matters, so "PDF" doesn't start a PDF export but falls back to PNG pages, like
    // the unknown "docx".
    struct Case {
        const char* format;
        const char* fileName;
        QByteArray detected;
    };
    const Case cases[] = {
        {"jpg", "page_001.jpg", "jpeg"},   {"jpeg", "page_001.jpeg", "jpeg"}, {"bmp", "page_001.bmp", "bmp"},
        {"png", "page_001.png", "png"},    {"tif", "page_001.tif", "tiff"},   {"webp", "page_001.webp", "webp"},
        {"PDF", "page_001.png", "png"},    {"docx", "page_001.png", "png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const QString folder = path(QString::fromLatin1(c.format));
        ExportServiceBackend backend;
        JobWatcher watcher(&backend);
        backend.exportDocument(document.get(), QString::fromLatin1(c.format), folder, 90);
        EXPECT_EQ(watcher.wait(), QStringLiteral("finished:") + folder);
        EXPECT_EQ(watcher.progress, (QList<int>{50, 100}));
        const QString file = QDir(folder).filePath(QString::fromLatin1(c.fileName));
        QImageReader reader(file);
        EXPECT_EQ(reader.format(), c.detected);
        EXPECT_EQ(reader.size(), QSize(16, 12));
        EXPECT_EQ(entries(folder).size(), 2);
    }

    // Without pages the image export still succeeds and creates the folder, missing parents
    // included, whereas the OFD export reports an error.
    Document empty;
    const QString folder = path(QStringLiteral("nested/empty"));
    ExportServiceBackend backend;
    JobWatcher watcher(&backend);
    backend.exportDocument(&empty, QStringLiteral("png"), folder, 90);
    EXPECT_EQ(watcher.wait(), QStringLiteral("finished:") + folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// Older files of the same names survive a cancel or a failed page: nothing
// is published until every page was written.
TEST_F(ExportServiceBackendTest, ImageExportPublishesAllPagesOrNone)
{
    const QString folder = path(QStringLiteral("pages"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList names = {QStringLiteral("page_001.png"), QStringLiteral("page_002.png"), QStringLiteral("page_003.png")};
    const auto resetOld = [&] {
        for (const QString& name : names) {
            ASSERT_TRUE(writeBytes(QDir(folder).filePath(name), "old " + name.toUtf8()));
        }
    };
    // Compares the complete listing, so a new page_004.png or a leftover stage file fails the
    // check just as a changed old file does.
    const auto expectOld = [&] {
        EXPECT_EQ(entries(folder), names);
        for (const QString& name : names) {
            EXPECT_EQ(readBytes(QDir(folder).filePath(name)), "old " + name.toUtf8());
        }
    };

    // Two holes show that the job goes on past the first bad page and reports pages 2 and 4
    // together.
    auto withHole = makeDocument({solidImage(8, 8, Qt::red), QImage(), solidImage(8, 8, Qt::red), QImage()});
    resetOld();
    {
        ExportServiceBackend backend;
        JobWatcher watcher(&backend);
        backend.exportDocument(withHole.get(), QStringLiteral("png"), folder, 90);
        EXPECT_EQ(watcher.wait(), QStringLiteral("error:部分页面未能导出，已保留原有文件：第 2、4 页"));
    }
    expectOld();

    auto complete = makeDocument({solidImage(8, 8, Qt::red), solidImage(8, 8, Qt::green), solidImage(8, 8, Qt::blue)});
    {
        ExportServiceBackend backend;
        JobWatcher watcher(&backend);
        QObject::connect(&backend, &ExportServiceBackend::progressChanged, &backend,
                         [&backend](int percent) {
                             // Three pages report 33, 66 and 100, so this cancels after the second
                             // page, when new pages exist but the set is incomplete.
                             if (percent >= 66) {
                                 backend.cancel();
                             }
                         },
                         Qt::DirectConnection);
        backend.exportDocument(complete.get(), QStringLiteral("png"), folder, 90);
        EXPECT_EQ(watcher.wait(), QStringLiteral("cancelled"));
    }
    expectOld();

    {
        ExportServiceBackend backend;
        backend.cancel();
        JobWatcher watcher(&backend);
        backend.exportDocument(complete.get(), QStringLiteral("png"), folder, 90);
        EXPECT_EQ(watcher.wait(), QStringLiteral("finished:") + folder) << "a new export clears an old cancel";
    }
    EXPECT_EQ(entries(folder), names);
    // PNG is lossless, so the green of page 2 can be compared exactly. The old text content
    // wouldn't decode as an image.
    EXPECT_EQ(QImage(QDir(folder).filePath(names[1])).pixelColor(0, 0), QColor(Qt::green));
}

// Starting another export must not undo the cancel of one still running:
// the cancelled job ends cancelled and its target never appears.
TEST_F(ExportServiceBackendTest, ANewExportKeepsAnEarlierCancelInForce)
{
    auto document = makeDocument({solidImage(40, 40, Qt::red), solidImage(40, 40, Qt::green), solidImage(40, 40, Qt::blue)});
    ExportServiceBackend backend;
    // A two-way handshake: the worker releases firstPageDone when it is about to park, and the
    // test releases resume once the cancel and the second export are in place.
    QSemaphore firstPageDone;
    QSemaphore resume;
    std::atomic_bool held{false};
    // Holds the first job on its own thread right after its first page.
    QObject::connect(&backend, &ExportServiceBackend::progressChanged, &backend, [&](int) {
        // exchange() returns the old value, so the first progress signal finds false and blocks,
        // and later ones from either job pass. It is atomic because the jobs may emit on different
        // threads.
        if (!held.exchange(true)) {
            firstPageDone.release();
            resume.acquire();
        }
    }, Qt::DirectConnection);
    JobWatcher watcher(&backend);

    const QString cancelledTarget = path(QStringLiteral("cancelled.pdf"));
    const QString folder = path(QStringLiteral("next"));
    backend.exportDocument(document.get(), QStringLiteral("pdf"), cancelledTarget, 90);
    // From here until resume.release() the first job can't advance, so cancel() meets it
    // unfinished. The second exportDocument has to return in the meantime; if it waited for the
    // first job, the test would lock up.
    ASSERT_TRUE(firstPageDone.tryAcquire(1, 30000));
    backend.cancel();
    backend.exportDocument(document.get(), QStringLiteral("png"), folder, 90);
    resume.release();

    QElapsedTimer timer;
    timer.start();
    // wait() returns at the first ending, but both jobs report to this one watcher, so the loop
    // collects two. Either may come first, hence the sort below.
    while (watcher.outcomes.size() < 2 && timer.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QStringList outcomes = watcher.outcomes;
    outcomes.sort();
    EXPECT_EQ(outcomes.join(QLatin1Char('|')).toStdString(),
              (QStringLiteral("cancelled|finished:") + folder).toStdString());
    // entries() lists files, not folders: the new folder "next" doesn't show here, but a PDF or
    // its stage file would.
    EXPECT_TRUE(entries(dir.path()).isEmpty()) << entries(dir.path()).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(entries(folder).size(), 3);
}

TEST_F(ExportServiceBackendTest, DestroyingTheBackendStopsItsJobFirst)
{
    // Forty pages give the destructor time to meet a job at work. The red value i * 6 peaks at
    // 234, within a colour channel's range.
    QList<QImage> images;
    for (int i = 0; i < 40; ++i) {
        images.append(solidImage(400, 400, QColor(i * 6, 0, 0)));
    }
    auto document = makeDocument(images);
    const QString folder = path(QStringLiteral("big"));
    // Declared outside the block because handlers may still touch both on a worker while the
    // backend is being destroyed.
    std::atomic<int> terminal{0};
    QSemaphore running;
    {
        auto backend = std::make_unique<ExportServiceBackend>();
        const auto ended = [&] { ++terminal; };
        // Direct, since the test thread processes no events in this block: a queued handler
        // wouldn't run before the backend is gone.
        QObject::connect(backend.get(), &ExportServiceBackend::exportCancelled, backend.get(), ended, Qt::DirectConnection);
        QObject::connect(backend.get(), &ExportServiceBackend::exportFinished, backend.get(), ended, Qt::DirectConnection);
        QObject::connect(backend.get(), &ExportServiceBackend::exportError, backend.get(), ended, Qt::DirectConnection);
        QObject::connect(backend.get(), &ExportServiceBackend::progressChanged, backend.get(),
                         [&](int) { running.release(); }, Qt::DirectConnection);
        backend->exportDocument(document.get(), QStringLiteral("pdf"), path(QStringLiteral("big.pdf")), 90);
        backend->exportDocument(document.get(), QStringLiteral("png"), folder, 90);
        // Destroy it while a job is writing pages.
        ASSERT_TRUE(running.tryAcquire(1, 30000));
    }
    // The running job had ended when the destructor returned; the other one
    // ended too or never began. Nothing of either runs on afterwards.
    const int endedBeforeReturn = terminal.load();
    // Taken before the pool is drained. A job that outlived the destructor would finish during
    // waitForDone() and could change the second listing.
    const QStringList filesAtReturn = entries(dir.path()) + entries(folder);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_GE(endedBeforeReturn, 1);
    EXPECT_LE(endedBeforeReturn, 2);
    EXPECT_EQ(entries(dir.path()) + entries(folder), filesAtReturn);
    for (const QString& where : {dir.path(), folder}) {
        // The Hidden filter includes dot files. If the image job never began, the folder may not
        // exist, and its listing is then empty.
        const QStringList leftovers = QDir(where).entryList({QStringLiteral("*quillo-stage*")}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(QLatin1Char(' ')).toStdString();
    }
}

// Calls the publishing step without a backend, through one success and two failures. After the
// success neither the stage file nor a backup remains.
TEST_F(ExportServiceBackendTest, PublishesOneFileBesideABackup)
{
    const QString target = path(QStringLiteral("a.pdf"));
    ASSERT_TRUE(writeBytes(target, "old"));
    const QString stage = makeExportStagePath(target);
    ASSERT_TRUE(writeBytes(stage, "new"));
    QString error;
    ASSERT_TRUE(publishExportFile(stage, target, &error));
    EXPECT_EQ(readBytes(target), QByteArray("new"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("a.pdf")});

    // A folder in the target's place makes the publish fail before anything is replaced. The stage
    // file is deleted and the folder stays.
    const QString folderTarget = path(QStringLiteral("folder.pdf"));
    ASSERT_TRUE(QDir().mkpath(folderTarget));
    const QString second = makeExportStagePath(folderTarget);
    ASSERT_TRUE(writeBytes(second, "new"));
    EXPECT_FALSE(publishExportFile(second, folderTarget, &error));
    EXPECT_EQ(error, QStringLiteral("无法保护已有目标文件：%1").arg(folderTarget));
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo(folderTarget).isDir());

    // Nothing is written at this stage path, so there is no file to put in place. The target must
    // still end up under its own name with its previous content.
    const QString missingStage = makeExportStagePath(target);
    EXPECT_FALSE(publishExportFile(missingStage, target, &error));
    EXPECT_EQ(error, QStringLiteral("无法发布输出文件：%1").arg(target));
    EXPECT_EQ(readBytes(target), QByteArray("new"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("a.pdf")});
}

} // namespace
