#include "doc-imaging/tools/deskewer.h"

#include "doc-imaging/tests/tool_fixtures.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <vector>

using doc::imaging::GeometryKind;
using doc::imaging::GeometryMapping;
using namespace doc::imaging::testing;

namespace {

struct TiltedPage {
    const char* name;
    QImage page;
};

// Pages unlike each other in script, type, size, spacing and how full they
// are; the tilts run across the searched ±10 degrees, short of the last
// tenth, where straight segments have the last word.
const std::vector<TiltedPage>& printedPages()
{
    static const std::vector<TiltedPage> pages = [] {
        const QSize a4(1240, 1754);
        std::vector<TiltedPage> list{
            {"letter", textPage(a4.width(), a4.height())},
            {"Chinese serif book", printedPage(a4, {"Noto Serif CJK SC", 21, 1.7, PageScript::Chinese, false, true, 1})},
            {"Latin serif paragraphs", printedPage(a4, {"DejaVu Serif", 16, 1.5, PageScript::Latin, false, false, 2})},
            {"dense mixed sans", printedPage(a4, {"Noto Sans CJK SC", 12, 1.2, PageScript::Mixed, false, true, 3})},
            // A few lines of large, tightly set type: the weakest line
            // structure of them all.
            {"short note in large type", printedPage(a4, {"DejaVu Sans", 40, 1.4, PageScript::Mixed, true, false, 4})},
            {"narrow receipt", printedPage(QSize(600, 1800), {"DejaVu Sans Mono", 18, 1.3, PageScript::Mixed, false, false, 5})},
        };
        list.push_back({"scanned Chinese book", scannedLook(list[1].page)});
        return list;
    }();
    return pages;
}

} // namespace

TEST(DeskewerTest, FindsTheTiltOfPrintedPagesWithinATenthOfADegree)
{
    const Deskewer deskewer;
    for (const TiltedPage& p : printedPages()) {
        for (double tilt : {-8.9, -4.2, -1.5, -0.4, 0.8, 3.5, 7.35}) {
            const double found = deskewer.estimateSkewAngle(turnedPage(p.page, tilt), 10.0, 0.03);
            // The correction turns the other way.
            EXPECT_NEAR(found, -tilt, 0.1) << p.name << ", tilted " << tilt;
        }
        EXPECT_EQ(deskewer.estimateSkewAngle(p.page, 10.0, 0.03), 0.0) << p.name;
    }
}

TEST(DeskewerTest, RefusesMarksWithoutLines)
{
    const Deskewer deskewer;
    // Sparse to dense dots: the densest also lose ink at the turned
    // corners, which alone favours large angles. Then sensor noise and a
    // blotchy texture over the whole frame.
    const struct {
        int count;
        unsigned seed;
    } cases[] = {{300, 1}, {300, 3}, {3000, 1}, {3000, 4}, {20000, 1}, {20000, 2}, {50000, 3}};
    std::vector<QImage> marks;
    for (const auto& c : cases) {
        marks.push_back(randomDots(1000, 1400, c.count, c.seed));
    }
    cv::Mat noise(1400, 1000, CV_8UC3);
    cv::RNG random(2);
    random.fill(noise, cv::RNG::NORMAL, 160, 50);
    marks.push_back(CvEngine::matToQImage(noise));
    random.fill(noise, cv::RNG::UNIFORM, 0, 255);
    cv::GaussianBlur(noise, noise, cv::Size(0, 0), 6);
    cv::normalize(noise, noise, 0, 255, cv::NORM_MINMAX);
    marks.push_back(CvEngine::matToQImage(noise));
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(deskewer.estimateSkewAngle(marks[i], 10.0, 0.03), 0.0) << i;
        // Also when the search is narrow.
        EXPECT_EQ(deskewer.estimateSkewAngle(marks[i], 3.0, 0.03), 0.0) << i;
        GeometryMapping mapping;
        EXPECT_EQ(deskewer.deskew(marks[i], 10.0, 0.03, &mapping), marks[i]) << i;
        EXPECT_TRUE(mapping.transform.isIdentity());
        EXPECT_TRUE(mapping.isValid());
    }
}

TEST(DeskewerTest, SearchLimits)
{
    const QImage tilted = turnedPage(textPage(1000, 1400), 2.0);
    const Deskewer deskewer;
    EXPECT_EQ(deskewer.estimateSkewAngle(tilted, 0.04, 0.03), 0.0);
    EXPECT_EQ(deskewer.estimateSkewAngle(tilted, -10.0, 0.03), deskewer.estimateSkewAngle(tilted, 10.0, 0.03));
    // A narrow search still finds a tilt inside it.
    EXPECT_NEAR(deskewer.estimateSkewAngle(tilted, 3.0, 0.03), -2.0, 0.1);
    EXPECT_NEAR(deskewer.estimateSkewAngle(turnedPage(textPage(1000, 1400), 0.6), 1.0, 0.03), -0.6, 0.1);
    // A tilt outside the searched range is left alone.
    EXPECT_EQ(deskewer.estimateSkewAngle(turnedPage(textPage(1000, 1400), 6.0), 3.0, 0.03), 0.0);
    // Limits that are not numbers, or absurdly wide, neither hang nor turn
    // the page wildly.
    EXPECT_EQ(deskewer.estimateSkewAngle(tilted, qQNaN(), 0.03), 0.0);
    EXPECT_NEAR(deskewer.estimateSkewAngle(tilted, std::numeric_limits<double>::infinity(), 0.03), -2.0, 0.1);
    // Asking for full confidence turns nothing.
    EXPECT_EQ(deskewer.estimateSkewAngle(tilted, 10.0, 1.0), 0.0);
}

TEST(DeskewerTest, KeepsTheCanvasAndReportsTheRotation)
{
    const QImage tilted = turnedPage(textPage(1000, 1400), -2.0);
    GeometryMapping mapping;
    const QImage result = Deskewer().deskew(tilted, 10.0, 0.03, &mapping);
    ASSERT_EQ(result.size(), QSize(1000, 1400));
    EXPECT_EQ(result.format(), QImage::Format_RGB888);
    ASSERT_TRUE(mapping.isValid());
    EXPECT_EQ(mapping.kind, GeometryKind::Transform);
    EXPECT_EQ(mapping.sourceSize, QSizeF(1000, 1400));
    EXPECT_EQ(mapping.resultSize, QSizeF(1000, 1400));
    // The page leant clockwise, so the correction turns it 2 degrees
    // counter-clockwise on screen about the centre: the right end rises.
    const QPointF centre = mapping.transform.map(QPointF(500, 700));
    EXPECT_NEAR(centre.x(), 500, 1e-6);
    EXPECT_NEAR(centre.y(), 700, 1e-6);
    const QPointF right = mapping.transform.map(QPointF(1000, 700)) - centre;
    EXPECT_NEAR(std::atan2(right.y(), right.x()) * 180.0 / M_PI, -2.0, 0.1);
    // The straightened page measures straight.
    EXPECT_EQ(Deskewer().estimateSkewAngle(result, 10.0, 0.03), 0.0);
}

TEST(DeskewerTest, ToolReadsItsKeys)
{
    const QImage tilted = turnedPage(textPage(800, 1100), 4.0);
    GeometryMapping mapping;
    EXPECT_EQ(doc::imaging::applyDeskewTool(tilted, {{"maxAngle", 3.0}}, &mapping), tilted);
    EXPECT_TRUE(mapping.transform.isIdentity());
    EXPECT_NE(doc::imaging::applyDeskewTool(tilted, {}, &mapping), tilted);
    EXPECT_FALSE(mapping.transform.isIdentity());
    EXPECT_TRUE(doc::imaging::applyDeskewTool(QImage(), {}, &mapping).isNull());
    EXPECT_FALSE(mapping.isValid());
    EXPECT_TRUE(Deskewer().deskewDefault(QImage()).isNull());
}
