/*
 * Drives BookPreviewAnalyzer with prepared masks in place of a model and checks what it delivers
 * through the analysisReady signal. submit returns a request id, or 0 for a refused frame; the
 * answer arrives later, while spy.wait runs the event loop. GatedSegmenter holds the work inside
 * segment, so that a second submit, a pause or a delete can be placed while a frame is in flight.
 * The remaining tests tie page counts and failures to status, layout, message and log line.
 */
#include "doc-imaging/book/book_preview_analyzer.h"
#include "doc-imaging/tests/book_scenes.h"
#include "doc-imaging/tests/log_capture.h"
#include "doc-imaging/tests/mask_file_segmenter.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

// Masks of the given rectangles, in the pixels of a frame of frameSize.
QList<QImage> rectangleMasks(const QSize& frameSize, const QList<QRect>& pages)
{
    QList<QImage> masks;
    for (const QRect& page : pages) {
        QImage mask(frameSize, QImage::Format_Grayscale8);
        mask.fill(0);
        // The temporary painter is destroyed at the end of this statement, so painting is finished
        // before the mask is shared with the list.
        QPainter(&mask).fillRect(page, Qt::white);
        masks.append(mask);
    }
    return masks;
}

// Segments like the mask segmenter, but only after the test lets it, and
// can answer "done, no page".
class GatedSegmenter final : public doc::vision::IPageInstanceSegmenter {
public:
    // A null inner segmenter is allowed and stands for a model that ran and found no page. With
    // gated false, segment does not wait for open().
    explicit GatedSegmenter(std::shared_ptr<MaskFileSegmenter> inner, bool gated = true)
        : m_inner(std::move(inner))
        , m_gated(gated)
    {
    }

    // Reports its start before it blocks at the gate, so once waitStarted() returns true the
    // analyzer is certain to be busy. The gate is a counter: one open() lets one call through, and
    // an open() that comes early is not lost.
    doc::vision::PageInstanceResult segment(const QImage& image, const std::atomic<bool>* cancel) override
    {
        m_started.release();
        if (m_gated) {
            m_gate.acquire();
        }
        if (!m_inner) {
            doc::vision::PageInstanceResult none;
            none.status = doc::vision::PageInstanceStatus::Ok;
            none.modelVersion = QStringLiteral("gated");
            return none;
        }
        return m_inner->segment(image, cancel);
    }

    void releaseResources() override { }
    bool isLoaded() override { return true; }

    void open() { m_gate.release(); }
    // Uses up one start signal per call and gives up after 5 seconds, so a job that never starts
    // fails the test instead of hanging it.
    bool waitStarted() { return m_started.tryAcquire(1, 5000); }

private:
    std::shared_ptr<MaskFileSegmenter> m_inner;
    bool m_gated;
    QSemaphore m_gate;
    QSemaphore m_started;
};

QImage frameOf(const QSize& size)
{
    QImage frame(size, QImage::Format_RGB888);
    frame.fill(QColor(60, 40, 30));
    return frame;
}

// Lets the pool finish and then delivers the events it queued; the second round picks up events
// posted during the first. The wait has no time limit, so open the gate first, or a job held there
// in this pool blocks it for good.
void drain()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Sets a variable for the length of a scope. The destructor removes it and does not bring back an
// earlier value. The name is kept as a pointer, so it must outlive the object, as a string literal
// does.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value)
        : m_name(name)
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment() { qunsetenv(m_name); }

private:
    const char* m_name;
};

TEST(BookPreviewAnalyzer, OneFrameAtATimeOthersRefused)
{
    const QSize size(640, 480);
    auto gated = std::make_shared<GatedSegmenter>(
        std::make_shared<MaskFileSegmenter>(rectangleMasks(size, {QRect(150, 40, 340, 400)}), QList<float>{0.95f}));
    BookPreviewAnalyzer analyzer(gated, {});
    QSignalSpy spy(&analyzer, &BookPreviewAnalyzer::analysisReady);

    // A null frame is refused and takes no id, which is why the next frame gets 1.
    EXPECT_EQ(analyzer.submit(QImage()), 0u);
    EXPECT_EQ(analyzer.submit(frameOf(size)), 1u);
    ASSERT_TRUE(gated->waitStarted());
    EXPECT_EQ(analyzer.submit(frameOf(size)), 0u);
    EXPECT_EQ(analyzer.submit(frameOf(size)), 0u);
    gated->open();
    ASSERT_TRUE(spy.wait(5000));
    const auto result = spy.takeFirst().at(0).value<BookPreviewAnalysisResult>();
    EXPECT_EQ(result.requestId, 1u);
    EXPECT_EQ(result.status, int(BookPreviewStatus::Ok));
    EXPECT_EQ(result.layout, int(BookPreviewLayout::SinglePage));
    EXPECT_GT(result.completedAtMs, 0);
    EXPECT_GE(result.completedAtMs, result.submittedAtMs);

    // Refused frames used no id.
    EXPECT_EQ(analyzer.submit(frameOf(size)), 2u);
    // The first open() was used up by the first frame, so this one needs its own.
    gated->open();
    ASSERT_TRUE(spy.wait(5000));
}

TEST(BookPreviewAnalyzer, PausingDropsTheResultInFlight)
{
    const QSize size(640, 480);
    auto gated = std::make_shared<GatedSegmenter>(
        std::make_shared<MaskFileSegmenter>(rectangleMasks(size, {QRect(150, 40, 340, 400)}), QList<float>{0.95f}));
    BookPreviewAnalyzer analyzer(gated, {});
    QSignalSpy spy(&analyzer, &BookPreviewAnalyzer::analysisReady);
    ScopedEnvironment perf("QUILLO_VISION_PERF_LOG", "1");
    LogCapture log;

    ASSERT_EQ(analyzer.submit(frameOf(size)), 1u);
    ASSERT_TRUE(gated->waitStarted());
    // Comes after waitStarted(), so the pause meets a frame already being segmented, not one still
    // waiting to start.
    analyzer.setPaused(true);
    gated->open();
    drain();
    EXPECT_EQ(spy.count(), 0);
    // The line in the log shows that the job did run to its end, so the missing signal means a
    // dropped result and not one that is still to come.
    EXPECT_EQ(log.count(QStringLiteral("[vision][book-preview] source=640x480 analysis=640x480")), 1);
    EXPECT_EQ(analyzer.submit(frameOf(size)), 0u);

    analyzer.setPaused(false);
    analyzer.setPaused(false);
    // The dropped job must have freed the analyzer, or this frame would be refused. The id is 2
    // because the frame submitted during the pause took none.
    ASSERT_EQ(analyzer.submit(frameOf(size)), 2u);
    gated->open();
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.takeFirst().at(0).value<BookPreviewAnalysisResult>().requestId, 2u);
}

TEST(BookPreviewAnalyzer, DestroyingTheAnalyzerWhileItWorksDeliversNothing)
{
    const QSize size(640, 480);
    auto gated = std::make_shared<GatedSegmenter>(
        std::make_shared<MaskFileSegmenter>(rectangleMasks(size, {QRect(150, 40, 340, 400)}), QList<float>{0.95f}));
    int delivered = 0;
    {
        auto* analyzer = new BookPreviewAnalyzer(gated, {});
        QObject::connect(analyzer, &BookPreviewAnalyzer::analysisReady, [&delivered] { ++delivered; });
        ASSERT_EQ(analyzer->submit(frameOf(size)), 1u);
        ASSERT_TRUE(gated->waitStarted());
        // The gate is still shut here, so the destructor must not wait for the job: it would hang.
        // The worker goes on after the analyzer is gone, and the segmenter stays alive through the
        // test's own shared pointer.
        delete analyzer;
    }
    gated->open();
    drain();
    EXPECT_EQ(delivered, 0);
}

struct LayoutCase {
    const char* name;
    QList<QRect> pages; // in a 1920 x 1080 frame
    BookPreviewStatus status;
    BookPreviewLayout layout;
    const char* message;
};

TEST(BookPreviewAnalyzer, LayoutFollowsTheNumberOfPages)
{
    const QSize frame(1920, 1080);
    const LayoutCase cases[] = {
        {"one page", {QRect(600, 60, 720, 960)}, BookPreviewStatus::Ok, BookPreviewLayout::SinglePage, ""},
        {"two pages",
         {QRect(180, 90, 780, 900), QRect(960, 90, 780, 900)},
         BookPreviewStatus::Ok,
         BookPreviewLayout::BookSpread,
         ""},
        {"three pages",
         {QRect(30, 90, 600, 900), QRect(660, 90, 600, 900), QRect(1290, 90, 600, 900)},
         BookPreviewStatus::TooManyPages,
         BookPreviewLayout::None,
         "同时识别到过多页面，无法确定当前书页"},
    };
    // Asks for the debug instances checked below; the failure cases of the next test run without
    // it and expect an empty list.
    ScopedEnvironment debug("QUILLO_BOOK_MASK_DEBUG", "1");
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        BookPreviewAnalyzer analyzer(
            std::make_shared<MaskFileSegmenter>(rectangleMasks(frame, c.pages), QList<float>{0.95f, 0.95f, 0.95f}), {});
        QSignalSpy spy(&analyzer, &BookPreviewAnalyzer::analysisReady);
        ASSERT_NE(analyzer.submit(frameOf(frame)), 0u);
        ASSERT_TRUE(spy.wait(5000));
        const auto result = spy.takeFirst().at(0).value<BookPreviewAnalysisResult>();
        EXPECT_EQ(result.status, int(c.status));
        EXPECT_EQ(result.layout, int(c.layout));
        EXPECT_EQ(result.message, QString::fromUtf8(c.message));
        EXPECT_EQ(result.sourceSize, frame);
        EXPECT_EQ(result.modelVersion, QStringLiteral("test"));
        // Debug masks stay at the analysis size; geometry comes back in
        // frame pixels.
        ASSERT_EQ(result.debugInstances.size(), c.pages.size());
        // The frame is reduced by 3, from 1920 x 1080 to 640 x 360. The tolerance of 8 frame
        // pixels on the corner below is thus less than 3 pixels at the analysis size.
        EXPECT_EQ(result.debugInstances[0].mask.size(), QSize(640, 360));
        if (c.layout == BookPreviewLayout::SinglePage) {
            EXPECT_TRUE(isUsablePageRegion(result.pageRegion, frame));
            EXPECT_LT(QLineF(result.pageRegion.boundary.top.first(), QPointF(600, 60)).length(), 8.0);
            EXPECT_NEAR(result.pageRegion.boundary.outputSize.width(), 720, 12);
        }
        if (c.layout == BookPreviewLayout::BookSpread) {
            EXPECT_TRUE(isValidBookGeometry(result.bookGeometry, frame));
            // The left page spans x 180 to 960 and the right one begins at 960, so the spine
            // belongs on their common edge.
            EXPECT_NEAR(result.bookGeometry.spine.first().x(), 960, 8);
        } else {
            EXPECT_TRUE(result.bookGeometry.spine.isEmpty());
        }
    }
}

TEST(BookPreviewAnalyzer, WhatTheSegmenterCannotGiveIsReported)
{
    struct Case {
        const char* name;
        std::shared_ptr<doc::vision::IPageInstanceSegmenter> segmenter;
        QSize frame;
        int status;
        const char* message;
        const char* warning;
    };
    // Frames of this width are not reduced, so the rectangles below are in analysis pixels too.
    const QSize small(640, 360);
    // A null warning means that the log is not checked. In the last case the rectangles are 4 px
    // apart and share 396 of their 400 columns, so they count as one page found twice and not as a
    // spread.
    const Case cases[] = {
        {"no segmenter", nullptr, small, int(BookPreviewStatus::ModelUnavailable), "页面实例分割模型不可用", nullptr},
        {"done without a page", std::make_shared<GatedSegmenter>(nullptr, false), small, int(BookPreviewStatus::NoPage),
         "未识别到当前书页", nullptr},
        {"nothing in the masks", std::make_shared<MaskFileSegmenter>(rectangleMasks(small, {}), QList<float>{}), small,
         int(BookPreviewStatus::NoPage), "", nullptr},
        {"a page narrower than 64 px once smoothed",
         std::make_shared<MaskFileSegmenter>(rectangleMasks(small, {QRect(300, 120, 56, 110)}), QList<float>{0.95f}),
         small, int(BookPreviewStatus::GeometryRejected), "平滑单页轮廓未能生成有效展平几何",
         "[vision][book-preview] single-page geometry rejected: 平滑单页轮廓未能生成有效展平几何"},
        {"two pages that are one",
         std::make_shared<MaskFileSegmenter>(
             rectangleMasks(small, {QRect(100, 40, 400, 300), QRect(104, 40, 400, 300)}), QList<float>{0.95f, 0.95f}),
         small, int(BookPreviewStatus::GeometryRejected), "左右页面积、位置、重叠或重复度检查未通过",
         "[vision][book-preview] geometry rejected: 左右页面积、位置、重叠或重复度检查未通过"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BookPreviewAnalyzer analyzer(c.segmenter, {});
        QSignalSpy spy(&analyzer, &BookPreviewAnalyzer::analysisReady);
        LogCapture log;
        ASSERT_NE(analyzer.submit(frameOf(c.frame)), 0u);
        ASSERT_TRUE(spy.wait(5000));
        const auto result = spy.takeFirst().at(0).value<BookPreviewAnalysisResult>();
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.layout, int(BookPreviewLayout::None));
        EXPECT_EQ(result.message, QString::fromUtf8(c.message));
        EXPECT_TRUE(result.debugInstances.isEmpty());
        if (c.warning) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.warning)));
        }
    }
}

TEST(BookPreviewAnalyzer, SmallFramesAreAnalysedAtTheirOwnSize)
{
    ScopedEnvironment perf("QUILLO_VISION_PERF_LOG", "1");
    const QSize frame(400, 300);
    BookPreviewAnalyzer analyzer(
        std::make_shared<MaskFileSegmenter>(rectangleMasks(frame, {QRect(110, 20, 180, 260)}), QList<float>{0.95f}),
        {});
    QSignalSpy spy(&analyzer, &BookPreviewAnalyzer::analysisReady);
    LogCapture log;
    ASSERT_NE(analyzer.submit(frameOf(frame)), 0u);
    ASSERT_TRUE(spy.wait(5000));
    // The analysis size equals the source size: a frame narrower than 640 is not enlarged.
    EXPECT_EQ(log.count(QStringLiteral("[vision][book-preview] source=400x300 analysis=400x300 inference=")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("status=0 layout=1")));
}

} // namespace
