/*
 * Drives ImageProcessor through its signals: single runs, batches, cancelling and destruction in
 * the middle of work. The work runs on other threads, so the tests attach their spies before
 * starting it and then wait in an event loop until the expected signal has come. In the finished
 * signals the result is argument 1, and for single runs argument 2 is the request id that
 * applyTool returned.
 */
#include "doc-imaging/processor/image_processor_backend.h"
#include "doc-imaging/processor/image_tool_dispatcher.h"

#include "doc-imaging/tests/log_capture.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QtTest/QSignalSpy>

#include <memory>

namespace {

QImage page(int width = 64, int height = 48)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // At the default size neither product reaches 256 (63 * 3 = 189 and 47 * 5 = 235), so
            // no two pixels share a colour and a misplaced one shows up in a comparison.
            image.setPixel(x, y, qRgb(x * 3 % 256, y * 5 % 256, 100));
        }
    }
    return image;
}

bool waitFor(QSignalSpy& spy, int count = 1)
{
    // The count is tested before waiting, so signals that have already come are not missed. 200
    // rounds of up to 50 ms give slow machines about ten seconds, while a fast run returns at
    // once.
    for (int i = 0; i < 200 && spy.count() < count; ++i) {
        spy.wait(50);
    }
    return spy.count() >= count;
}

} // namespace

TEST(ImageProcessorTest, SingleRunsReportTheirRequestIds)
{
    ImageProcessor processor;
    QSignalSpy started(&processor, &ImageProcessor::processingStarted);
    QSignalSpy finished(&processor, &ImageProcessor::processingFinished);
    QSignalSpy failed(&processor, &ImageProcessor::processingError);
    // Has to exist before the run starts, or the BEGIN line would be lost.
    doc::imaging::testing::LogCapture log;

    const QImage source = page();
    EXPECT_EQ(processor.applyTool(QStringLiteral("flip-h"), source, {}), 1u);
    ASSERT_TRUE(waitFor(finished));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished[0][0].toString(), QStringLiteral("flip-h"));
    EXPECT_EQ(finished[0][1].value<QImage>(), source.mirrored(true, false));
    EXPECT_EQ(finished[0][2].toULongLong(), 1u);
    EXPECT_TRUE(log.contains(QStringLiteral("[PERF][applyTool] BEGIN \"flip-h\" imageSize= 64 x 48 format= QImage::Format_RGB32")));
    EXPECT_TRUE(log.contains(QStringLiteral("[PERF][applyTool] END \"flip-h\" elapsed=")));

    // An unknown tool is reported by signal and not by the return value: the call still takes the
    // next id, 2, and the error carries it.
    EXPECT_EQ(processor.applyTool(QStringLiteral("no-such-tool"), source, {}), 2u);
    ASSERT_TRUE(waitFor(failed));
    EXPECT_EQ(failed[0][1].toString(), QStringLiteral("处理失败，请调整设置后重试"));
    EXPECT_EQ(failed[0][2].toULongLong(), 2u);
}

TEST(ImageProcessorTest, BatchesReportProgressAndKeepTheOrder)
{
    ImageProcessor processor;
    QSignalSpy progress(&processor, &ImageProcessor::progressChanged);
    QSignalSpy finished(&processor, &ImageProcessor::batchFinished);

    // The null image in the middle must keep its place in the results, so that the third result
    // still belongs to the third page.
    const QList<QImage> images{page(10, 20), QImage(), page(30, 40)};
    processor.applyToolBatch(QStringLiteral("rotate"), images, {});
    ASSERT_TRUE(waitFor(finished));
    const QList<QImage> results = finished[0][1].value<QList<QImage>>();
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0].size(), QSize(20, 10));
    EXPECT_TRUE(results[1].isNull());
    EXPECT_EQ(results[2].size(), QSize(40, 30));
    ASSERT_EQ(progress.count(), 3);
    // Sets, because the images may finish in any order. The percentages are cut to whole numbers:
    // 1 of 3 gives 33 and 2 of 3 gives 66.
    QSet<int> percents;
    QSet<QString> messages;
    for (const QList<QVariant>& signal : progress) {
        percents << signal[0].toInt();
        messages << signal[1].toString();
    }
    EXPECT_EQ(percents, (QSet<int>{33, 66, 100}));
    EXPECT_EQ(messages, (QSet<QString>{"处理第 1/3 张", "处理第 2/3 张", "处理第 3/3 张"}));

    // An empty batch still finishes, with an empty list, and adds no progress to the three signals
    // counted before.
    processor.applyToolBatch(QStringLiteral("rotate"), {}, {});
    ASSERT_TRUE(waitFor(finished, 2));
    EXPECT_TRUE(finished[1][1].value<QList<QImage>>().isEmpty());
    EXPECT_EQ(progress.count(), 3);
}

TEST(ImageProcessorTest, CancelStopsEarlierBatchesOnly)
{
    ImageProcessor processor;
    QSignalSpy progress(&processor, &ImageProcessor::progressChanged);
    QSignalSpy cancelled(&processor, &ImageProcessor::batchCancelled);
    QSignalSpy finished(&processor, &ImageProcessor::batchFinished);

    // Cancelled before any image started: processingStarted comes before
    // the batch's task is handed to a thread, so cancelling from it is
    // certain to be in time. Nothing runs, nothing progresses.
    const QMetaObject::Connection cancelAtStart =
        QObject::connect(&processor, &ImageProcessor::processingStarted, &processor, &ImageProcessor::cancel,
                         Qt::DirectConnection);
    processor.applyToolBatch(QStringLiteral("rotate"), QList<QImage>(8, page()), {});
    // Left connected, this would cancel the next batch at its start as well.
    QObject::disconnect(cancelAtStart);
    ASSERT_TRUE(waitFor(cancelled));
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(finished.count(), 0);

    // The next batch is not touched by that cancel.
    processor.applyToolBatch(QStringLiteral("rotate"), QList<QImage>(4, page()), {});
    // Four progress signals in all show that the second batch ran completely and the cancelled one
    // contributed none.
    ASSERT_TRUE(waitFor(finished));
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(progress.count(), 4);
}

TEST(ImageProcessorTest, CancelInTheMiddleSkipsTheRest)
{
    ImageProcessor processor;
    QSignalSpy progress(&processor, &ImageProcessor::progressChanged);
    QSignalSpy cancelled(&processor, &ImageProcessor::batchCancelled);
    // The list shares one image, so 200 entries cost little memory while giving the batch enough
    // work to be still running when cancel() is called.
    const QList<QImage> images(200, page(900, 1200));
    processor.applyToolBatch(QStringLiteral("remove-watermark"), images, {});
    // Waits for the first finished image, so the cancel falls in the middle and not before the
    // start.
    ASSERT_TRUE(waitFor(progress));
    processor.cancel();
    ASSERT_TRUE(waitFor(cancelled));
    // How many images finish depends on thread timing, so the test asks just for fewer than all.
    EXPECT_LT(progress.count(), 200);
}

TEST(ImageProcessorTest, DestroyingTheProcessorMidBatchIsSafe)
{
    // Held by pointer so the test can choose the moment of destruction while work is under way.
    auto processor = std::make_unique<ImageProcessor>();
    bool anySignal = false;
    QObject::connect(processor.get(), &ImageProcessor::batchFinished, [&] { anySignal = true; });
    QObject::connect(processor.get(), &ImageProcessor::batchCancelled, [&] { anySignal = true; });
    processor->applyToolBatch(QStringLiteral("remove-watermark"), QList<QImage>(50, page(600, 800)), {});
    processor->applyTool(QStringLiteral("remove-watermark"), page(600, 800), {});
    // The destructor cancels, waits for the tasks, and drops what they
    // posted: nothing arrives for a processor that is gone.
    processor.reset();
    // Delivers whatever is still queued before the flag is read; a late signal would otherwise go
    // unnoticed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(anySignal);
}
