/*
 * Checks that dark punch holes near the chosen page edges are replaced by paper colour, and that
 * inpainting a list of boxes equals one inpaint of the whole image. The hole tests run
 * fillPunchHoles on a generated page and look at both parts of its result, the image and the list
 * of hole boxes. makeOfficialDocument supplies a page with holes at known positions, while
 * pageWith paints one exact shape for a case. The inpaint test needs no page and compares against
 * cv::inpaint on blurred noise.
 */
#include "doc-imaging/src/opencv/box_inpaint.h"
#include "doc-imaging/src/opencv/punch_hole_fill.h"
#include "doc-imaging/tests/official_document.h"

#include <QPainter>

#include <opencv2/photo.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

// Edges are given as left, right, top, bottom. The default diameters accept the 40 px candidate
// that a 30 px shape becomes.
PunchHoleFillSettings edges(bool left, bool right, bool top, bool bottom, int minDiameter = 8, int maxDiameter = 60)
{
    PunchHoleFillSettings s;
    s.minDiameter = minDiameter;
    s.maxDiameter = maxDiameter;
    s.left = left;
    s.right = right;
    s.top = top;
    s.bottom = bottom;
    return s;
}

// A light page with dark shapes painted on it.
QImage pageWith(const std::function<void(QPainter&)>& draw, QSize size = QSize(600, 800))
{
    QImage page(size, QImage::Format_RGB888);
    page.fill(QColor(242, 240, 236));
    QPainter painter(&page);
    // Without a pen a shape stays inside the rectangle it is given; an outline would widen it and
    // shift the sizes the tests expect.
    painter.setPen(Qt::NoPen);
    draw(painter);
    return page;
}

TEST(PunchHoleFill, ThreeHolesAtTheLeftEdgeAreFilledWithPaper)
{
    OfficialDocumentOptions options;
    options.punchHoles = 3;
    const OfficialDocument doc = makeOfficialDocument(options);
    const PunchHoleFillResult result = fillPunchHoles(doc.image, PunchHoleFillSettings{});
    ASSERT_FALSE(result.image.isNull());
    ASSERT_EQ(result.holes.size(), 3);
    for (const QRect& drawn : doc.holes) {
        // The listed box is the hole widened by the candidate dilation.
        const auto found = std::find_if(result.holes.begin(), result.holes.end(),
                                        [&drawn](const QRect& hole) { return hole.contains(drawn); });
        ASSERT_NE(found, result.holes.end());
        // The dilation adds 5 px on each side, 10 in all, so 12 leaves 2 px of slack while still
        // failing a box that grew well past its hole.
        EXPECT_LE(found->width(), drawn.width() + 12);
    }

    // Inside each hole: paper, not the dark background.
    const cv::Mat filled = CvEngine::qImageToMat(result.image);
    for (const QRect& hole : doc.holes) {
        // Stepping in 4 px from each side keeps the blended rim out of the colour check.
        const cv::Rect inner(hole.x() + 4, hole.y() + 4, hole.width() - 8, hole.height() - 8);
        const cv::Scalar mean = cv::mean(filled(inner));
        // The expected channels run blue, green, red: 236, 240, 242 is the light paper colour.
        EXPECT_NEAR(mean[0], 236, 8);
        EXPECT_NEAR(mean[1], 240, 8);
        EXPECT_NEAR(mean[2], 242, 8);
        double darkest = 0;
        // minMaxLoc takes a single channel when it gets no mask, so the three channels are laid
        // out as one. The minimum catches a few dark pixels left behind, which the mean would
        // average away.
        cv::minMaxLoc(filled(inner).reshape(1), &darkest);
        EXPECT_GT(darkest, 200);
    }

    // Nothing outside the listed boxes changes.
    cv::Mat changed = differenceMask(doc.image, result.image);
    // Blanking the listed boxes leaves only changes made elsewhere, so one remaining pixel fails
    // the test. Each box must lie within the image, or taking the submatrix throws.
    for (const QRect& hole : result.holes) {
        changed(cv::Rect(hole.x(), hole.y(), hole.width(), hole.height())).setTo(0);
    }
    EXPECT_EQ(cv::countNonZero(changed), 0);

    // A second run on the same input must give the same pixels and the same boxes in the same
    // order.
    const PunchHoleFillResult again = fillPunchHoles(doc.image, PunchHoleFillSettings{});
    EXPECT_EQ(again.image, result.image);
    EXPECT_EQ(again.holes, result.holes);
}

TEST(PunchHoleFill, NothingToDoGivesTheSourceBack)
{
    OfficialDocumentOptions options;
    options.punchHoles = 3;
    const QImage page = makeOfficialDocument(options).image;
    const PunchHoleFillResult none = fillPunchHoles(page, edges(false, false, false, false));
    // An equal cache key means the result shares the source's pixel data; comparing images with ==
    // would also accept a fresh copy.
    EXPECT_EQ(none.image.cacheKey(), page.cacheKey());
    EXPECT_TRUE(none.holes.isEmpty());
    // Holes on the left only: the right edge finds nothing.
    const PunchHoleFillResult right = fillPunchHoles(page, edges(false, true, false, false));
    EXPECT_EQ(right.image.cacheKey(), page.cacheKey());
    EXPECT_TRUE(right.holes.isEmpty());

    const PunchHoleFillResult null = fillPunchHoles(QImage(), PunchHoleFillSettings{});
    EXPECT_TRUE(null.image.isNull());
    EXPECT_TRUE(null.holes.isEmpty());
}

TEST(PunchHoleFill, CandidatesAreJudgedOnTheWidenedBlob)
{
    struct Case {
        const char* what;
        std::function<void(QPainter&)> draw;
        PunchHoleFillSettings settings;
        int holes;
    };
    const auto square = [](QColor color, int side) {
        return [color, side](QPainter& p) { p.fillRect(20, 300, side, side, color); };
    };
    // The order matters, since the checks after the loop pick entries 0 and 7 by index. With
    // minimum 40 and maximum 10 only 40 px passes, so the 40 px candidate is kept; raising the
    // minimum to 41 rejects it. The bars widen to 100 x 20 and 20 x 100, both within 8 to 120, so
    // size alone cannot explain why only the upright one counts.
    const Case cases[] = {
        // A 30 px square becomes a 40 x 40 candidate.
        {"square in range", square(QColor(30, 30, 30), 30), edges(true, false, false, false), 1},
        {"maximum below minimum acts as the minimum", square(QColor(30, 30, 30), 30), edges(true, false, false, false, 40, 10), 1},
        {"just above that size", square(QColor(30, 30, 30), 30), edges(true, false, false, false, 41, 10), 0},
        {"grey lighter than 125", square(QColor(140, 140, 140), 30), edges(true, false, false, false), 0},
        {"a 2 x 2 dot widens to 12 x 12 but is mostly bright", [](QPainter& p) { p.fillRect(20, 300, 2, 2, Qt::black); },
         edges(true, false, false, false, 0, 60), 0},
        {"a wide bar in the top band", [](QPainter& p) { p.fillRect(250, 20, 90, 10, Qt::black); },
         edges(false, false, true, false, 8, 120), 0},
        {"the same bar upright in the left band", [](QPainter& p) { p.fillRect(20, 300, 10, 90, Qt::black); },
         edges(true, false, false, false, 8, 120), 1},
        {"a corner blob seen from two bands", [](QPainter& p) {
             p.setBrush(Qt::black);
             p.drawEllipse(QRect(10, 10, 30, 30));
         }, edges(true, false, true, false), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PunchHoleFillResult result = fillPunchHoles(pageWith(c.draw), c.settings);
        EXPECT_EQ(result.holes.size(), c.holes);
    }
    const PunchHoleFillResult square30 = fillPunchHoles(pageWith(cases[0].draw), cases[0].settings);
    ASSERT_EQ(square30.holes.size(), 1);
    // The square starts at (20, 300) with side 30; 5 px more on every side gives (15, 295) and
    // side 40.
    EXPECT_EQ(square30.holes[0], QRect(15, 295, 40, 40));
    const PunchHoleFillResult twice = fillPunchHoles(pageWith(cases[7].draw), cases[7].settings);
    ASSERT_EQ(twice.holes.size(), 2);
    // Bands are searched separately and their finds are not merged, so a blob in the corner is
    // listed twice with the same box.
    EXPECT_EQ(twice.holes[0], twice.holes[1]);
}

TEST(PunchHoleFill, AlphaIsDroppedOnlyWhenSomethingIsFilled)
{
    QImage page = pageWith([](QPainter& p) {
        p.setBrush(QColor(25, 25, 25));
        p.drawEllipse(QRect(20, 300, 30, 30));
    }).convertToFormat(QImage::Format_ARGB32);
    // The resolution is set after the conversion, on the very image passed in, and must carry over
    // to the RGB888 result.
    page.setDotsPerMeterX(7874);
    const PunchHoleFillResult filled = fillPunchHoles(page, PunchHoleFillSettings{});
    ASSERT_EQ(filled.holes.size(), 1);
    EXPECT_EQ(filled.image.format(), QImage::Format_RGB888);
    EXPECT_EQ(filled.image.dotsPerMeterX(), 7874);

    // The only hole is on the left, so searching the right edge fills nothing and the ARGB32
    // format stays.
    const PunchHoleFillResult clean = fillPunchHoles(page, edges(false, true, false, false));
    EXPECT_EQ(clean.image.format(), QImage::Format_ARGB32);
}

TEST(BoxInpaint, SameAsOneWholeImageInpaint)
{
    cv::Mat image(300, 400, CV_8UC3);
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    cv::RNG rng(5);
    rng.fill(image, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(image, image, cv::Size(7, 7), 2.0);
    // With radius 5, a gap of ten pixels is where the surroundings of two boxes just meet: the
    // first ends at x = 50 and the second starts at 60. The corner boxes reach exactly to 400 x
    // 300, leaving no pixels beyond them on those sides.
    const std::vector<std::vector<cv::Rect>> layouts = {
        {{20, 20, 30, 30}, {300, 200, 40, 40}},                    // far apart
        {{20, 100, 30, 30}, {60, 100, 30, 30}},                    // ten pixels apart
        {{0, 0, 25, 25}, {375, 275, 25, 25}, {0, 140, 12, 30}},    // at the edges and corners
        {{100, 100, 50, 40}, {130, 120, 50, 40}, {100, 100, 50, 40}}, // overlapping and repeated
        {{5, 5, 390, 290}},                                        // nearly everything
    };
    for (const std::vector<cv::Rect>& boxes : layouts) {
        SCOPED_TRACE(boxes.size());
        cv::Mat mask = cv::Mat::zeros(image.size(), CV_8U);
        for (const cv::Rect& box : boxes) {
            // Overlapping and repeated boxes merge in the mask, so inpaintBoxes must treat them as
            // one area too.
            mask(box).setTo(255);
        }
        cv::Mat expected;
        cv::inpaint(image, mask, expected, 5.0, cv::INPAINT_TELEA);
        // inpaintBoxes works in place; the clone keeps the source unchanged for the next layout.
        cv::Mat actual = image.clone();
        detail::inpaintBoxes(actual, boxes, 5.0);
        // The infinity norm is the largest single channel difference, so zero demands identical
        // pixels, not merely close ones.
        EXPECT_EQ(cv::norm(actual, expected, cv::NORM_INF), 0.0);
    }
}

} // namespace
