/*
 * Checks the page and card detectors on synthetic scenes whose true corners are known. Images are
 * first shrunk to a working size, and quads found there are scaled back to the original. The
 * contour method and the card search are tested alone and joined: detectQuadWithFallback tries
 * both in an order set by its mode and reports which one succeeded, as 1 for contours, 2 for cards
 * and 0 for neither. detectDocumentCorners returns several candidates in reading order or falls
 * back to a single quad. The helpers behind these, for corner order, line merging, overlap and
 * sorting, are tested at their limits.
 */
#include "doc-imaging/detection/card_detector.h"
#include "doc-imaging/detection/document_detector.h"
#include "testing/failing_cv_allocations.h"
#include "doc-imaging/tests/log_capture.h"
#include "doc-imaging/tests/synthetic_scenes.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace doc::imaging;
using namespace doc::imaging::testing;
using quillo::testing::FailingCvAllocations;

namespace {

QList<QPointF> points(const QPolygonF& polygon)
{
    return QList<QPointF>(polygon.begin(), polygon.end());
}

QPolygonF polygon(const Corners& corners)
{
    // Four points, with the first not repeated at the end, which is the form the detectors return.
    return QPolygonF(QList<QPointF>(corners.begin(), corners.end()));
}

// As the upper aspect limit, together with a lower one of 0, this lets detectContourQuad accept
// any proportions.
const double kHuge = std::numeric_limits<double>::max();

TEST(DocumentDetector, NullImageFindsNothingAnywhere)
{
    const QImage null;
    const DocumentDetector detector;
    EXPECT_TRUE(detector.detectDocument(null).isEmpty());
    EXPECT_TRUE(detectContourQuad(null, 0.08, 0.05, 40.0, 0.0, kHuge).isEmpty());
    EXPECT_TRUE(detectCardQuad(null).isEmpty());
    const QuadDetectionResult fallback = detector.detectQuadWithFallback(null, 1);
    // Method 0 goes with an empty quad, so a caller may test either one.
    EXPECT_EQ(fallback.method, 0);
    EXPECT_TRUE(fallback.quad.isEmpty());
    EXPECT_TRUE(detector.detectDocumentCandidates(null).isEmpty());
    EXPECT_TRUE(detectDocumentCorners(null, 0, true).isEmpty());
    EXPECT_TRUE(prepareWorkingImage(null).image.empty());
}

// Capture and the image tools call every entry directly: an OpenCV error or a
// failed allocation inside one is "nothing found" and a warning.
TEST(DocumentDetector, OpenCvFailuresAreCaughtAtEveryEntry)
{
    const QImage photo = makePagePhoto(rotatedRect(800, 620, 700, 960, 3.0));
    const DocumentDetector detector;
    // The same photo must give a quad while nothing fails. Otherwise the empty results below could
    // come from the scene and not from the failure.
    ASSERT_EQ(detector.detectDocument(photo).size(), 4);
    struct Entry {
        const char* name;
        std::function<bool()> foundNothing;
        // detectDocumentCorners gets its quads from detectDocumentCandidates, which catches the
        // failure first and logs it under its own name.
        const char* warnedBy = nullptr; // when not the entry itself
    };
    const Entry entries[] = {
        {"detectDocument", [&] { return detector.detectDocument(photo).isEmpty(); }},
        {"detectContourQuad", [&] { return detectContourQuad(photo, 0.08, 0.05, 40.0, 0.0, kHuge).isEmpty(); }},
        {"detectCardQuad", [&] { return detectCardQuad(photo).isEmpty(); }},
        {"detectQuadWithFallback",
         [&] {
             const QuadDetectionResult result = detector.detectQuadWithFallback(photo, 1);
             return result.quad.isEmpty() && result.method == 0;
         }},
        {"detectDocumentCandidates", [&] { return detector.detectDocumentCandidates(photo).isEmpty(); }},
        {"detectDocumentCorners", [&] { return detectDocumentCorners(photo, 0, true).isEmpty(); },
         "detectDocumentCandidates"},
    };
    using Failure = FailingCvAllocations::Failure;
    // The two failures are logged in different words, so each run also shows that the right one
    // was recognised.
    for (const Failure failure : {Failure::OpenCvError, Failure::OutOfMemory}) {
        const QString logged = failure == Failure::OpenCvError ? QStringLiteral("failed: ")
                                                               : QStringLiteral("ran out of memory");
        for (const Entry& entry : entries) {
            SCOPED_TRACE(entry.name);
            // A new capture for each entry: a warning left by an earlier one cannot satisfy the
            // checks.
            LogCapture log;
            bool nothing = false;
            {
                // Lives for this one call only, so that the checks afterwards run with allocations
                // working again.
                const FailingCvAllocations failing(failure);
                // nothing starts as false, so if the call throws, the expectation after this block
                // fails too.
                EXPECT_NO_THROW(nothing = entry.foundNothing());
            }
            EXPECT_TRUE(nothing);
            const char* warnedBy = entry.warnedBy ? entry.warnedBy : entry.name;
            EXPECT_TRUE(log.contains(QStringLiteral("[DocumentDetector] %1 ").arg(QLatin1String(warnedBy))))
                << log.lines().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(log.contains(logged));
        }
    }
    // The same detector finds the page again, so the failures left no lasting state behind.
    EXPECT_EQ(detector.detectDocument(photo).size(), 4);
}

TEST(DocumentDetector, WorkingImageShrinksOnlyAbove1280)
{
    // A longest side of exactly 1280 is still within the limit and is not resized.
    const WorkingImage exact = prepareWorkingImage(QImage(1280, 700, QImage::Format_RGB888));
    EXPECT_EQ(exact.image.cols, 1280);
    EXPECT_DOUBLE_EQ(exact.scale, 1.0);
    // The longer side counts, here the height: 2560 / 1280 = 2, and the width becomes 700 / 2 =
    // 350. The scale is what working coordinates are multiplied by to get back to the original, so
    // it is above 1 for a shrunk image.
    const WorkingImage halved = prepareWorkingImage(QImage(700, 2560, QImage::Format_RGB888));
    EXPECT_EQ(halved.image.rows, 1280);
    EXPECT_EQ(halved.image.cols, 350);
    EXPECT_DOUBLE_EQ(halved.scale, 2.0);
}

TEST(DocumentDetector, QuadFoundOnHalfSizeWorkingImageIsScaledBack)
{
    const Corners sheet = rotatedRect(600, 500, 500, 700, 4.0);
    const QImage small = makeFlatScene(QSize(1280, 1000), {{sheet}});
    Corners doubled;
    for (size_t i = 0; i < 4; ++i) {
        // Same scene at twice the size: after shrinking, both images have equal working sizes, and
        // only the scaling back differs.
        doubled[i] = sheet[i] * 2.0;
    }
    const QImage large = makeFlatScene(QSize(2560, 2000), {{doubled}});
    const QPolygonF a = DocumentDetector().detectDocument(small);
    const QPolygonF b = DocumentDetector().detectDocument(large);
    ASSERT_EQ(a.size(), 4);
    ASSERT_EQ(b.size(), 4);
    EXPECT_LE(maxCornerError(points(a), sheet), 1.5);
    // 3 px in the large image are 1.5 px in its working image, the same tolerance as for the small
    // one.
    EXPECT_LE(maxCornerError(points(b), doubled), 3.0);
}

TEST(DocumentDetector, OrderCornerPointsAssignsRolesWithEarliestWinningTies)
{
    // The result runs top left, top right, bottom right, bottom left, whatever the order of the
    // input.
    const std::vector<cv::Point2f> shuffled = {{100, 100}, {0, 0}, {0, 100}, {100, 0}};
    EXPECT_EQ(orderCornerPoints(shuffled), QPolygonF({QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100)}));
    // A square turned 45 degrees: the left and top points share x + y = 50.
    const std::vector<cv::Point2f> diamond = {{0, 50}, {50, 0}, {100, 50}, {50, 100}};
    // Left and top tie for the top-left role; the left point wins because it comes first in the
    // list.
    const QPolygonF ordered = orderCornerPoints(diamond);
    EXPECT_EQ(ordered[0], QPointF(0, 50));
    // Anything but four points gives an empty polygon, here a list of three.
    EXPECT_TRUE(orderCornerPoints({{0, 0}, {1, 1}, {2, 2}}).isEmpty());
}

TEST(DocumentDetector, AreaAndSideTest)
{
    const QPolygonF square({QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100)});
    // The square covers 10,000 of 40,000 px, exactly 0.25, and its sides are exactly 100, so both
    // limits are inclusive.
    EXPECT_TRUE(quadMeetsAreaAndSides(square, QSize(200, 200), 0.25, 100.0));
    EXPECT_FALSE(quadMeetsAreaAndSides(square, QSize(200, 200), 0.26, 100.0));
    EXPECT_FALSE(quadMeetsAreaAndSides(square, QSize(200, 200), 0.1, 100.5));
    // Two points are refused for their number alone: with both limits at 0, nothing else could
    // reject them.
    EXPECT_FALSE(quadMeetsAreaAndSides(QPolygonF({QPointF(0, 0), QPointF(1, 1)}), QSize(200, 200), 0.0, 0.0));
}

struct PhotoCase {
    const char* name;
    Corners truth;
    bool shadow;
    // The edge a thumb covers, 0 to 3, or -1 for no thumb.
    int thumbSide;
};

class DocumentPhoto : public ::testing::TestWithParam<PhotoCase> {
};

// A text page on a noisy dark desk: the contour method's quad is within
// 3 px of the true sheet, with a shadow and with a thumb over one edge.
TEST_P(DocumentPhoto, ContourQuadWithinThreePixels)
{
    SceneOptions options;
    options.shadow = GetParam().shadow;
    options.thumbSide = GetParam().thumbSide;
    const QImage photo = makePagePhoto(GetParam().truth, options);
    const QPolygonF quad = DocumentDetector().detectDocument(photo);
    EXPECT_LE(maxCornerError(points(quad), GetParam().truth), 3.0) << describePoints(quad);
    // With the last argument false there is no candidate search; the list holds the single quad of
    // the contour method.
    const QList<QPolygonF> corners = detectDocumentCorners(photo, 0, false);
    ASSERT_EQ(corners.size(), 1);
    EXPECT_LE(maxCornerError(points(corners.first()), GetParam().truth), 3.0);
}

// The top edge is 600 wide and the bottom one 900, as for a sheet seen at a slant. The corners
// follow the order the detectors use, so they can be compared one by one.
const Corners kPerspective = {QPointF(500, 150), QPointF(1100, 160), QPointF(1250, 1100), QPointF(350, 1090)};

INSTANTIATE_TEST_SUITE_P(Scenes, DocumentPhoto,
                         ::testing::Values(PhotoCase{"tilted", rotatedRect(800, 620, 700, 960, 3.0), false, -1},
                                           PhotoCase{"shadow", rotatedRect(800, 620, 700, 960, -5.0), true, -1},
                                           PhotoCase{"thumb", rotatedRect(780, 600, 720, 980, 1.0), false, 1},
                                           PhotoCase{"perspective", kPerspective, true, 2}),
                         [](const ::testing::TestParamInfo<PhotoCase>& info) { return std::string(info.param.name); });

TEST(DocumentDetector, SheetCutByTheFrameUsesTheBorderFloor)
{
    // About 6.5 % of the frame: enough at the border (5 %), too little inside (8 %).
    const QImage atBorder = makeFlatScene(QSize(1000, 800), {{axisRect(-50, 200, 300, 260)}});
    const QImage inside = makeFlatScene(QSize(1000, 800), {{axisRect(300, 200, 200, 260)}});
    EXPECT_EQ(DocumentDetector().detectDocument(atBorder).size(), 4);
    // The inner sheet covers 200 × 260 = 52,000 of 800,000 px, or 6.5 %, which is under the 8 %
    // floor for sheets that do not touch the border.
    EXPECT_TRUE(DocumentDetector().detectDocument(inside).isEmpty());
}

TEST(DocumentDetector, LongStripAtTheBorderIsRejected)
{
    const QImage strip = makeFlatScene(QSize(1200, 800), {{axisRect(-20, 300, 1100, 150)}});
    EXPECT_TRUE(detectContourQuad(strip, 0.08, 0.05, 40.0, 0.0, kHuge).isEmpty());
    // Nearly the same strip, but clear of the border, is accepted. Both cover about 17 % of the
    // frame, far above the area floors, so what rejects the first is its long shape at the border.
    const QImage inside = makeFlatScene(QSize(1200, 800), {{axisRect(40, 300, 1100, 150)}});
    EXPECT_EQ(detectContourQuad(inside, 0.08, 0.05, 40.0, 0.0, kHuge).size(), 4);
}

TEST(DocumentDetector, EqualScoresKeepTheFirstContourFound)
{
    // Two identical sheets: the contour finder lists the lower one first.
    const QImage twins =
        makeFlatScene(QSize(1200, 900), {{axisRect(100, 80, 400, 300)}, {axisRect(700, 520, 400, 300)}});
    const QPolygonF quad = DocumentDetector().detectDocument(twins);
    ASSERT_EQ(quad.size(), 4);
    // The first corner is the top left one: y = 520 belongs to the lower sheet and 80 would be the
    // upper. A later contour has to score strictly better to replace the first.
    EXPECT_NEAR(quad[0].y(), 520.0, 2.0);
}

// Cards of 85.6 : 54 with a thumb over one edge.
TEST(CardDetector, FindsCardsWithAThumbOverAnEdge)
{
    for (int side = 0; side < 4; ++side) {
        SceneOptions options;
        options.thumbSide = side;
        options.seed = 11 + unsigned(side);
        // Centre, angle (-9, -2, 5 and 12 degrees) and noise seed change with the side. The size
        // 514 × 324 has the ratio 1.586, that of a real card.
        const Corners truth = rotatedRect(800 + 30 * side, 600, 514, 324, 7.0 * side - 9.0);
        const QImage photo = makeCardPhoto(truth, options);
        EXPECT_LE(maxCornerError(points(detectCardQuad(photo)), truth), 3.0) << "side " << side;
        // The Hough line search alone finds the same card.
        const QPolygonF lines = detail::detectCardQuadOnWorkingImage(prepareWorkingImage(photo));
        EXPECT_LE(maxCornerError(points(lines), truth), 3.0) << "line search, side " << side;
        // Mode 1 tries the card search first, so method 2 is reported although the contour method
        // might also have found the outline.
        const QuadDetectionResult preferred = DocumentDetector().detectQuadWithFallback(photo, 1);
        EXPECT_EQ(preferred.method, 2);
    }
}

TEST(CardDetector, LineSearchFindsABrokenOutline)
{
    // A dark card on a dark desk shows only its light, broken rim: no
    // closed contour exists, but the rim's dashes line up into four edges.
    const Corners card = rotatedRect(640, 480, 514, 324, 5.0);
    // The canvas is at most 1280 on its longer side, so it is searched at full size and the dashes
    // are not thinned by shrinking.
    cv::Mat mat(960, 1280, CV_8UC3, cv::Scalar(40, 40, 40));
    for (size_t side = 0; side < 4; ++side) {
        const QPointF a = card[side];
        const QPointF b = card[(side + 1) % 4];
        const double length = QLineF(a, b).length();
        // Dashes of 50 px start every 70 px, leaving gaps of 20. The last one is cut at the
        // corner, so no dash runs past its side.
        for (double t = 0.0; t < length; t += 70.0) {
            const QPointF p = a + (t / length) * (b - a);
            const QPointF q = a + (std::min(t + 50.0, length) / length) * (b - a);
            cv::line(mat, cv::Point(int(p.x()), int(p.y())), cv::Point(int(q.x()), int(q.y())), cv::Scalar(230, 230, 230), 4);
        }
    }
    const QImage photo = CvEngine::matToQImage(mat);
    // The limits are the narrow ones for cards: aspects from 1.32 to 1.95 around the card's 1.586.
    // As the contour method finds nothing here, the quad from detectCardQuad must come from the
    // line search.
    EXPECT_TRUE(detectContourQuad(photo, 0.02, 0.02, 28.0, 1.32, 1.95).isEmpty());
    EXPECT_LE(maxCornerError(points(detectCardQuad(photo)), card), 3.0);
}

TEST(CardDetector, LineSearchRefusesSquaresAndFramesCoveringTheImage)
{
    // Its four edges are clean, but an aspect of 1 is too far from a card's.
    const QImage square = makeFlatScene(QSize(1000, 800), {{rotatedRect(500, 400, 400, 400, 10.0)}});
    EXPECT_TRUE(detail::detectCardQuadOnWorkingImage(prepareWorkingImage(square)).isEmpty());
    EXPECT_TRUE(detectCardQuad(square).isEmpty());
    // The aspect of 960 / 640 = 1.5 would suit a card. It is refused for its size: it covers
    // 614,400 of 700,000 px, about 88 % of the image.
    const QImage huge = makeFlatScene(QSize(1000, 700), {{axisRect(20, 30, 960, 640)}});
    EXPECT_TRUE(detail::detectCardQuadOnWorkingImage(prepareWorkingImage(huge)).isEmpty());
}

TEST(DocumentDetector, FallbackReportsTheMethodThatFoundTheQuad)
{
    const DocumentDetector detector;
    // A receipt (aspect 3) is no card: mode 1 falls back to the contour method.
    const QImage receipt = makeFlatScene(QSize(1200, 900), {{axisRect(450, 100, 250, 750)}});
    // Mode 1 sets only the order of the two methods; it does not restrict the result to cards.
    const QuadDetectionResult fromContours = detector.detectQuadWithFallback(receipt, 1);
    EXPECT_EQ(fromContours.method, 1);
    EXPECT_EQ(fromContours.quad.size(), 4);
    // A card of 4 % of the frame is below the contour method's 8 % floor.
    const QImage smallCard = makeFlatScene(QSize(1200, 900), {{rotatedRect(600, 450, 340, 214, 3.0)}});
    // Mode 0 runs the contour method first and turns to the card search only when that gives
    // nothing.
    const QuadDetectionResult fromCard = detector.detectQuadWithFallback(smallCard, 0);
    EXPECT_EQ(fromCard.method, 2);
    EXPECT_EQ(fromCard.quad.size(), 4);
    // A scene without any sheet: both methods fail, and the result is the same as for a null
    // image.
    const QuadDetectionResult nothing = detector.detectQuadWithFallback(makeFlatScene(QSize(800, 600), {}), 0);
    EXPECT_EQ(nothing.method, 0);
    EXPECT_TRUE(nothing.quad.isEmpty());
}

TEST(CardDetector, MergeParallelSegments)
{
    EXPECT_TRUE(mergeParallelSegments({}, 6.0, 28.0).empty());
    // Two records 4 apart merge into one strength-weighted line; a third far
    // away covers too little and is dropped.
    const std::vector<MergedLine> merged = mergeParallelSegments(
        {{10.0, 0.0, 20.0, 30.0}, {14.0, 15.0, 40.0, 10.0}, {100.0, 0.0, 10.0, 50.0}}, 6.0, 28.0);
    ASSERT_EQ(merged.size(), 1u);
    // Weighted by strength: (10 × 30 + 14 × 10) / 40 = 11. The strengths add up to 40.
    EXPECT_DOUBLE_EQ(merged[0].offset, 11.0);
    EXPECT_DOUBLE_EQ(merged[0].tMin, 0.0);
    // The spans 0 to 20 and 15 to 40 join into 0 to 40. Neither alone reaches the required 28, so
    // coverage has to be judged after merging; the third record spans only 10.
    EXPECT_DOUBLE_EQ(merged[0].tMax, 40.0);
    EXPECT_DOUBLE_EQ(merged[0].strength, 40.0);

    std::vector<MergedLine> many;
    // Offsets 50 apart are far beyond the merging distance of 6, and each line spans 100, so all
    // 20 survive to the final cut.
    for (int i = 0; i < 20; ++i) {
        many.push_back({i * 50.0, 0.0, 100.0, double(i)});
    }
    const std::vector<MergedLine> strongest = mergeParallelSegments(many, 6.0, 28.0);
    // Only the 14 strongest are kept, strongest first: strengths 19 down to 6.
    ASSERT_EQ(strongest.size(), 14u);
    EXPECT_DOUBLE_EQ(strongest.front().strength, 19.0);
    EXPECT_DOUBLE_EQ(strongest.back().strength, 6.0);
}

TEST(CardDetector, AngularDistanceFoldsDirections)
{
    // A line has no front or back, so angles count modulo pi: 0.1 and pi − 0.1 lie only 0.2 apart,
    // across the fold.
    EXPECT_NEAR(detail::angularDistance(0.1, M_PI - 0.1), 0.2, 1e-12);
    EXPECT_NEAR(detail::angularDistance(-0.1, 0.1), 0.2, 1e-12);
    // A right angle is the largest distance two lines can have.
    EXPECT_NEAR(detail::angularDistance(0.0, M_PI / 2), M_PI / 2, 1e-12);
    // Three half turns are taken off before comparing. The tolerance is wider because rounding
    // grows with the size of the angle.
    EXPECT_NEAR(detail::angularDistance(3 * M_PI + 0.05, 0.0), 0.05, 1e-9);
}

TEST(DocumentCandidates, CardsComeBackInReadingOrder)
{
    const DocumentDetector detector;
    const Corners left = rotatedRect(330, 450, 400, 252, 2.0);
    const Corners right = rotatedRect(900, 470, 400, 252, -3.0);
    // The right card is drawn first, so the expected order cannot simply be the order of drawing.
    const QList<QPolygonF> sideBySide = detector.detectDocumentCandidates(makeFlatScene(QSize(1280, 900), {{right}, {left}}));
    ASSERT_EQ(sideBySide.size(), 2);
    EXPECT_LT(sideBySide[0].boundingRect().center().x(), sideBySide[1].boundingRect().center().x());
    EXPECT_LE(maxCornerError(points(sideBySide[0]), left), 3.0);

    const Corners upper = rotatedRect(640, 230, 400, 252, 1.0);
    const Corners lower = rotatedRect(600, 650, 400, 252, 0.0);
    const QList<QPolygonF> stacked = detector.detectDocumentCandidates(makeFlatScene(QSize(1280, 900), {{lower}, {upper}}));
    ASSERT_EQ(stacked.size(), 2);
    // The upper card is drawn last and its centre lies further right, so only its height on the
    // page can put it first.
    EXPECT_LE(maxCornerError(points(stacked[0]), upper), 3.0);
}

TEST(DocumentCandidates, RowsAndDuplicatesFollowTheirLimits)
{
    // Centres 30 apart with a smaller height of 100: 35 >= 30, one row.
    QList<QPolygonF> row = {polygon(axisRect(500, 30, 100, 100)), polygon(axisRect(100, 0, 100, 120))};
    detail::sortCandidatesInReadingOrder(row);
    EXPECT_EQ(row[0].boundingRect().x(), 100.0);
    QList<QPolygonF> column = {polygon(axisRect(100, 40, 100, 100)), polygon(axisRect(500, 0, 100, 100))};
    // These centres are 40 apart, more than the 35 allowed for boxes 100 high, so they form two
    // rows. The upper box comes first although it lies further right.
    detail::sortCandidatesInReadingOrder(column);
    EXPECT_EQ(column[0].boundingRect().y(), 0.0);

    const QList<QPolygonF> accepted = {polygon(axisRect(0, 0, 100, 100))};
    // The shift by 45 leaves 55 × 100 of the 10,000 px shared, exactly the limit, which still
    // counts as distinct. A shift by 44 leaves 56 % and makes a duplicate.
    EXPECT_FALSE(detail::overlapsAcceptedCandidate(polygon(axisRect(45, 0, 100, 100)), accepted)); // exactly 55 %
    EXPECT_TRUE(detail::overlapsAcceptedCandidate(polygon(axisRect(44, 0, 100, 100)), accepted));
    EXPECT_FALSE(detail::overlapsAcceptedCandidate(polygon(axisRect(100, 0, 100, 100)), accepted)); // touching
}

TEST(DocumentCandidates, ChainedRowsStillSortWithinTheList)
{
    // Each box shares a row with its neighbour but not with the next but one:
    // the comparison does not chain, and the sort must stay in bounds.
    QList<QPolygonF> chain;
    // Centres are 30 apart, within the row limit of 35, but 60 apart for the next but one. The x
    // values jump about, so neighbours often ask for an order that contradicts the one by height.
    // Such a comparison is no strict weak ordering, and std::sort may run out of bounds with it.
    for (int i = 0; i < 40; ++i) {
        chain << polygon(axisRect((i * 37) % 400, i * 30.0, 50, 100));
    }
    const QList<QPolygonF> before = chain;
    detail::sortCandidatesInReadingOrder(chain);
    ASSERT_EQ(chain.size(), before.size());
    // No single order is right for such a chain, so the test asks only that every box is still
    // there.
    for (const QPolygonF& p : before) {
        EXPECT_TRUE(chain.contains(p));
    }
}

TEST(DocumentCorners, FallsBackWhenNoCandidateAndHoldsOneQuadWithoutCandidates)
{
    // A sheet filling more than 92 % of the frame is no candidate, but the
    // contour method still finds it.
    const QImage filling = makeFlatScene(QSize(1000, 800), {{axisRect(8, 8, 984, 784)}});
    // The sheet covers 984 × 784 = 771,456 of 800,000 px, about 96 %.
    EXPECT_TRUE(DocumentDetector().detectDocumentCandidates(filling).isEmpty());
    // The candidate search was asked for but came back empty, so the one quad here is the
    // fallback's.
    EXPECT_EQ(detectDocumentCorners(filling, 0, true).size(), 1);

    const QImage two = makeFlatScene(QSize(1280, 900), {{rotatedRect(330, 450, 400, 560, 0)}, {rotatedRect(900, 450, 400, 560, 0)}});
    EXPECT_EQ(detectDocumentCorners(two, 0, true).size(), 2);
    // Without candidates the second sheet is dropped, even though it is just as clear as the
    // first.
    EXPECT_EQ(detectDocumentCorners(two, 0, false).size(), 1);
}

} // namespace
