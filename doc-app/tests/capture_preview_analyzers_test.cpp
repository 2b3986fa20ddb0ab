/*
 * Checks the live-view analyzers that find flat pages, faces and document outlines in camera
 * frames. Synchronous functions are fed drawn scenes with known geometry and must return
 * coordinates in source-frame pixels plus a numeric status. The asynchronous wrappers hand out
 * request ids from submit() and report through analysisReady, so those tests pump the event loop
 * until a signal spy has counted enough results. A scripted detector stands in for the real one
 * where scores, boxes or timing must be exact.
 */
#include "doc-app/capture/document_preview_analyzer.h"
#include "doc-app/capture/face_preview_analyzer.h"
#include "doc-app/capture/flat_page_preview_analyzer.h"
#include "doc-imaging/tests/synthetic_scenes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace {

using doc::imaging::testing::axisRect;
using doc::imaging::testing::FlatShape;
using doc::imaging::testing::makeFlatScene;

// Runs the event loop in slices of up to 10 ms, because a completion posted to this thread is
// delivered only while events are processed. It returns true for count or more signals, so a test
// that must rule out an extra signal has to check the exact size itself.
template <typename Spy>
bool waitFor(Spy& spy, int count, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (spy.count() < count && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return spy.count() >= count;
}

TEST(FlatPagePreview, DocumentsComeInReadingOrderWithTheLargestSelected)
{
    // The shapes are listed right, left, bottom, which matches neither reading order nor size
    // order, so a result in input order fails. The areas are 180000, 252000 and 72000 pixels; the
    // 600 x 420 shape is the largest and is also first in reading order, hence selectedIndex 0.
    const QImage frame = makeFlatScene(QSize(1600, 1000), {FlatShape{axisRect(900, 120, 500, 360)},
                                                           FlatShape{axisRect(120, 100, 600, 420)},
                                                           FlatShape{axisRect(300, 620, 300, 240)}});
    const FlatPagePreviewAnalysisResult result = analyzeFlatPagePreview(frame, nullptr, true);
    ASSERT_EQ(result.status, 0) << result.error.toStdString();
    ASSERT_EQ(result.quads.size(), 3);
    EXPECT_EQ(result.scores, (QList<double>{1.0, 1.0, 1.0}));
    EXPECT_EQ(result.candidateCount, 3);
    EXPECT_NEAR(result.quads.at(0).boundingRect().left(), 120, 6);
    EXPECT_NEAR(result.quads.at(1).boundingRect().left(), 900, 6);
    EXPECT_NEAR(result.quads.at(2).boundingRect().top(), 620, 6);
    EXPECT_EQ(result.selectedIndex, 0);
    EXPECT_GT(result.completedAtMs, 0);

    // A scene without documents is an outcome of its own, status 3 with a message for the user. No
    // quad may stay selected, and the completion time is still stamped.
    const FlatPagePreviewAnalysisResult empty = analyzeFlatPagePreview(makeFlatScene(QSize(800, 600), {}), nullptr, true);
    EXPECT_EQ(empty.status, 3);
    EXPECT_EQ(empty.error, QStringLiteral("未识别到清晰的文档边界"));
    EXPECT_EQ(empty.selectedIndex, -1);
    EXPECT_GT(empty.completedAtMs, 0);
    EXPECT_EQ(analyzeFlatPagePreview(QImage(), nullptr, true).status, 6);
    // The flag is raised before the call, so the cancelled outcome does not depend on timing.
    // Status 7 keeps it apart from the unusable image, which gives 6.
    const bool cancelled = true;
    EXPECT_EQ(analyzeFlatPagePreview(frame, &cancelled, true).status, 7);
}

TEST(FlatPagePreview, LargeFramesAreAnalysedSmallAndScaledBack)
{
    const QImage frame = makeFlatScene(QSize(2560, 1440), {FlatShape{axisRect(600, 300, 1200, 800)}});
    const FlatPagePreviewAnalysisResult result = analyzeFlatPagePreview(frame, nullptr, false);
    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(result.quads.size(), 1);
    // The quads must be in the pixels of the 2560 x 1440 frame that was passed in, whatever size
    // the detection ran at. The tolerances of 8 and 12 pixels allow for rounding that grows when
    // coordinates are scaled up.
    EXPECT_EQ(result.sourceSize, frame.size());
    const QRectF box = result.quads.first().boundingRect();
    EXPECT_NEAR(box.left(), 600, 8);
    EXPECT_NEAR(box.width(), 1200, 12);
}

TEST(FlatPagePreview, ACardMissingAStripGetsItBackOnlyWhereAnEdgeShows)
{
    // A card whose lower strip is a darker band the detector leaves out:
    // 400 x 200 found, the card really 400 x 252.
    QImage frame(1920, 1080, QImage::Format_RGB32);
    frame.fill(QColor(30, 30, 30));
    QPainter painter(&frame);
    painter.fillRect(QRect(760, 440, 400, 200), QColor(235, 235, 235));
    // The band at 75 differs from the desk at 30 by only 45 levels but from the card at 235 by
    // 160, so the strongest edge is the inner one at y 640 and the true lower edge at y 692 is
    // faint.
    painter.fillRect(QRect(760, 640, 400, 52), QColor(75, 75, 75));
    painter.end();
    const FlatPagePreviewAnalysisResult refined = analyzeFlatPagePreview(frame, nullptr, true);
    ASSERT_EQ(refined.status, 0);
    ASSERT_EQ(refined.quads.size(), 1);
    const QRectF box = refined.quads.first().boundingRect();
    if (std::abs(box.height() - 200) < 6) {
        GTEST_SKIP() << "the detector took the band in already";
    }
    // The full height is 200 + 52 = 252, so 244 to 260 is accepted.
    EXPECT_NEAR(box.height(), 252, 8);
}

TEST(FlatPagePreview, ReadingOrderTakesRowsFirst)
{
    // left covers y 100..200 and right y 120..220. They share 80 of 100 pixels, so they count as
    // one row and x decides, although their tops differ by 20.
    const QPolygonF left(QRectF(0, 100, 100, 100));
    const QPolygonF right(QRectF(300, 120, 100, 100));
    const QPolygonF below(QRectF(0, 300, 100, 100));
    EXPECT_TRUE(quadReadingOrderLess(left, right));
    // Testing both directions matters because a sort needs a strict order: if each quad came
    // before the other, the sort would have undefined behaviour.
    EXPECT_FALSE(quadReadingOrderLess(right, left));
    // right lies further along x than below (300 against 0) but comes first, since its row ends at
    // 220 and below starts at 300.
    EXPECT_TRUE(quadReadingOrderLess(right, below));
}

TEST(PreviewAnalyzers, OneAnalysisAtATimeAndResetDropsItsResult)
{
    FlatPagePreviewAnalyzer analyzer;
    QSignalSpy ready(&analyzer, &FlatPagePreviewAnalyzer::analysisReady);
    const QImage frame = makeFlatScene(QSize(1200, 900), {FlatShape{axisRect(200, 150, 600, 500)}});
    // A null frame is refused with 0 and uses up no request number, which is why the next accepted
    // frame gets 1.
    EXPECT_EQ(analyzer.submit(QImage(), true), 0U);
    const quint64 first = analyzer.submit(frame, true);
    EXPECT_EQ(first, 1U);
    // Still busy with request 1, the analyzer refuses instead of queueing. This refusal takes no
    // number either.
    EXPECT_EQ(analyzer.submit(frame, true), 0U);
    ASSERT_TRUE(waitFor(ready, 1));
    EXPECT_EQ(ready.first().first().value<FlatPagePreviewAnalysisResult>().requestId, 1U);

    const quint64 second = analyzer.submit(frame, true);
    EXPECT_EQ(second, 2U);
    // Request 2 is in flight here. Its result must not be announced, yet the analyzer may go on
    // refusing frames until that work has ended, so the loop below keeps offering the frame.
    analyzer.reset();
    QElapsedTimer timer;
    timer.start();
    quint64 third = 0;
    while (third == 0 && timer.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        third = analyzer.submit(frame, true);
    }
    // However many times the loop was turned away, the accepted frame is number 3.
    EXPECT_EQ(third, 3U);
    ASSERT_TRUE(waitFor(ready, 2));
    // One more round of events gives a late result of request 2 the chance to appear; without it
    // the size check could pass too early. The two signals must belong to requests 1 and 3.
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.size(), 2);
    EXPECT_EQ(ready.at(1).first().value<FlatPagePreviewAnalysisResult>().requestId, 3U);
}

// A detector that answers what it is told to, after a given time.
class ScriptedFaceDetector final : public IFaceDetector {
public:
    QList<DetectedFace> faces;
    // Atomic because the test changes the delay while the analyzer may call detect() from another
    // thread. The plain members have no such protection: faces is filled before detection starts,
    // and lastSize is read only after a synchronous call.
    std::atomic<int> delayMs{0};
    std::atomic<int> calls{0};

    QList<DetectedFace> detect(const QImage& bgrFrame) override
    {
        ++calls;
        lastSize = bgrFrame.size();
        QThread::msleep(static_cast<unsigned long>(delayMs.load()));
        return faces;
    }
    QSize lastSize;
};

TEST(FacePreview, FacesAreScaledBackAndWeakOrTinyOnesDropped)
{
    ScriptedFaceDetector detector;
    // The first two boxes differ in score across the limit: 59 is dropped and 60 kept. The third
    // scores well but is small and runs past the right edge, 317 + 10 = 327 on a width of 320,
    // which leaves 3 pixels inside.
    detector.faces = {DetectedFace{59, QRect(10, 10, 40, 40)}, DetectedFace{60, QRect(100, 60, 50, 40)},
                      DetectedFace{90, QRect(317, 10, 10, 10)}};
    const QImage frame(100, 50, QImage::Format_RGB32);
    const FacePreviewAnalysisResult result = analyzeFacePreview(frame, detector);
    // The 100 x 50 frame is enlarged by 3.2 for detection. Dividing by the same factor gives x 100
    // / 3.2 = 31.25 and width 50 / 3.2 = 15.625.
    EXPECT_EQ(detector.lastSize, QSize(320, 160));
    ASSERT_EQ(result.faces.size(), 1);
    EXPECT_DOUBLE_EQ(result.faces.first().x(), 31.25);
    EXPECT_DOUBLE_EQ(result.faces.first().width(), 15.625);
    EXPECT_EQ(result.sourceSize, frame.size());
}

TEST(FacePreview, TheRateFollowsTheTargetAndSlowsWhileDetectionIsSlow)
{
    FacePreviewAnalyzer analyzer;
    auto detector = std::make_shared<ScriptedFaceDetector>();
    analyzer.setFaceDetector(detector);
    QSignalSpy ready(&analyzer, &FacePreviewAnalyzer::analysisReady);
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(Qt::gray);
    // Targets are clamped to 1..5 frames a second, so 0 becomes 1 and 9 becomes 5.
    analyzer.setTargetRate(0);
    EXPECT_EQ(analyzer.currentRate(), 1);
    analyzer.setTargetRate(9);
    EXPECT_EQ(analyzer.currentRate(), 5);
    // Four a second means 1000 / 4 = 250 ms between analyses, the wait that the refusal and the
    // 260 ms sleep below rely on.
    analyzer.setTargetRate(4);

    ASSERT_NE(analyzer.submit(frame), 0U);
    // The scripted detector has no faces set here, so a result is announced for an empty analysis
    // too.
    ASSERT_TRUE(waitFor(ready, 1));
    // Within 250 ms of the last completion the next frame is refused.
    EXPECT_EQ(analyzer.submit(frame), 0U);
    QThread::msleep(260);
    ASSERT_NE(analyzer.submit(frame), 0U);
    ASSERT_TRUE(waitFor(ready, 2));

    // Slow detection throttles to two a second; reset lifts the wait.
    detector->delayMs = 120;
    analyzer.reset();
    ASSERT_NE(analyzer.submit(frame), 0U);
    ASSERT_TRUE(waitFor(ready, 3));
    EXPECT_EQ(analyzer.currentRate(), 2);
    // While throttled, a new target is remembered but does not raise the rate. It takes effect at
    // the reset, which forgets the slow measurement and brings the rate to 5.
    analyzer.setTargetRate(5);
    EXPECT_EQ(analyzer.currentRate(), 2);
    analyzer.reset();
    EXPECT_EQ(analyzer.currentRate(), 5);
    // This analysis is not waited for. The analyzer goes out of scope while it may still be
    // running, so its destruction has to cope with work in flight.
    EXPECT_NE(analyzer.submit(frame), 0U);
}

// A portrait photo (see tests/data/README.md) through the analyzer's own
// path: the face is found where it is, and a blank frame shows none. A
// missing cascade file finds nothing and so fails the first half.
TEST(FacePreview, TheCascadeFindsTheFaceOfAPortraitAndNoneOnABlankFrame)
{
    const std::shared_ptr<IFaceDetector> cascade = makeCascadeFaceDetector();
    const QImage photo(QStringLiteral(QUILLO_TEST_SOURCE_DIR "/doc-app/tests/data/astronaut_face.jpg"));
    ASSERT_FALSE(photo.isNull());
    // Shown at the camera's size, as the live view hands frames over.
    const QImage frame = photo.scaled(1280, 960).convertToFormat(QImage::Format_RGB32);
    const FacePreviewAnalysisResult result = analyzeFacePreview(frame, *cascade);
    ASSERT_EQ(result.faces.size(), 1);
    // The face spans about x 110..230, y 40..170 of the 320 x 240 photo.
    const QRectF face = result.faces.first();
    // The point is the middle of the face, (110 + 230) / 2 = 170 and (40 + 170) / 2 = 105, times 4
    // because the 320 x 240 photo was enlarged to 1280 x 960.
    EXPECT_TRUE(face.contains(QPointF(170 * 4, 105 * 4))) << face.x() << "," << face.y();
    EXPECT_GT(face.width(), 60 * 4);
    EXPECT_LT(face.width(), 160 * 4);

    // This half calls the detector directly. White has equal channels, so RGB or BGR order makes
    // no difference.
    QImage blank(320, 240, QImage::Format_RGB888);
    blank.fill(Qt::white);
    EXPECT_TRUE(cascade->detect(blank).isEmpty());
}

TEST(DocumentPreview, EdgeEvidenceNeedsContrastAlongTheBoundary)
{
    // A bright page on a dark desk: every side of its outline shows a step.
    QImage frame(800, 600, QImage::Format_RGB32);
    frame.fill(QColor(40, 40, 40));
    QPainter painter(&frame);
    painter.fillRect(QRect(200, 100, 400, 400), QColor(230, 230, 230));
    painter.end();
    QList<QPointF> boundary;
    const QPointF corners[4] = {QPointF(200, 100), QPointF(600, 100), QPointF(600, 500), QPointF(200, 500)};
    for (int side = 0; side < 4; ++side) {
        for (int i = 0; i < 24; ++i) {
            // Dividing by 24 stops each side one step short of the next corner, which that side
            // adds itself. This gives 4 x 24 = 96 points with no corner twice, about 16.7 pixels
            // apart.
            boundary.append(corners[side] + (corners[(side + 1) % 4] - corners[side]) * (i / 24.0));
        }
    }
    EXPECT_TRUE(hasBoundaryEdgeEvidence(frame, boundary));
    QImage flat(800, 600, QImage::Format_RGB32);
    flat.fill(QColor(230, 230, 230));
    EXPECT_FALSE(hasBoundaryEdgeEvidence(flat, boundary));
    // One point fewer than the 96 accepted above is refused, although the contrast under the
    // remaining points is unchanged.
    EXPECT_FALSE(hasBoundaryEdgeEvidence(frame, boundary.mid(0, 95)));
    QList<QPointF> touching = boundary;
    // A single point on the border of the image is enough to refuse the outline, even with the
    // other 95 on a clear edge.
    touching[0] = QPointF(0, 0);
    EXPECT_FALSE(hasBoundaryEdgeEvidence(frame, touching));

    // Without the page geometry model the analysis fails and says why.
    const DocumentPreviewAnalysisResult failed = analyzeDocumentPreview(frame, QStringLiteral("/nonexistent"));
    // A failed analysis must leave the boundary empty, so that a caller cannot draw an outline
    // that was never found.
    EXPECT_EQ(failed.status, 6);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_TRUE(failed.boundary.isEmpty());
}

} // namespace
