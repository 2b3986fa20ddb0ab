/*
 * Tests two repairs of scanned pages, rounded card corners and punch holes, each through the
 * editor's tool call with a parameter map and through the capture functions. The editor paints
 * rounded corners with the card's own surface, while the capture form turns what lies outside the
 * arc white. Input that does not qualify comes back unchanged, whereas a null page or an unknown
 * tool name gives a null image. The median helpers are checked on a tiny matrix.
 */
#include "doc-imaging/tools/corner_hole_tool.h"

#include "doc-imaging/cv_engine.h"
#include "doc-imaging/tests/official_document.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

const QColor kDesk(35, 38, 42);
const QColor kCard(232, 226, 214);
const QRect kCardRect(100, 110, 600, 380);

// A card on a dark desk; rounded gives the radius of each corner (TL, TR,
// BR, BL), 0 for a square one.
QImage card(const std::array<int, 4>& rounded)
{
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(kDesk);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(kCardRect);
    // The outline runs clockwise from the top edge. Qt counts arc angles counter-clockwise from
    // three o'clock, hence the sweeps of -90. A radius of 0 gives an empty arc rectangle that adds
    // no curve, so the two edges meet in a square corner.
    QPainterPath path;
    path.moveTo(r.left() + rounded[0], r.top());
    path.lineTo(r.right() + 1 - rounded[1], r.top());
    path.arcTo(QRectF(r.right() + 1 - 2 * rounded[1], r.top(), 2 * rounded[1], 2 * rounded[1]), 90, -90);
    path.lineTo(r.right() + 1, r.bottom() + 1 - rounded[2]);
    path.arcTo(QRectF(r.right() + 1 - 2 * rounded[2], r.bottom() + 1 - 2 * rounded[2], 2 * rounded[2], 2 * rounded[2]),
               0, -90);
    path.lineTo(r.left() + rounded[3], r.bottom() + 1);
    path.arcTo(QRectF(r.left(), r.bottom() + 1 - 2 * rounded[3], 2 * rounded[3], 2 * rounded[3]), 270, -90);
    path.lineTo(r.left(), r.top() + rounded[0]);
    path.arcTo(QRectF(r.left(), r.top(), 2 * rounded[0], 2 * rounded[0]), 180, -90);
    path.closeSubpath();
    painter.fillPath(path, kCard);
    painter.fillRect(QRect(300, 250, 300, 20), QColor(60, 60, 70)); // a line of print
    return image;
}

// By qGray the desk is about 37 and the card about 226, so the limits 80 and 180 used below
// separate them clearly.
int lightness(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

} // namespace

TEST(CornerHoleToolTest, EditorFillsOnlyTheRoundedCorners)
{
    const QImage source = card({40, 0, 40, 0});
    const QImage result = applyCornerHoleTool(QStringLiteral("round-corner"), source, {});
    ASSERT_FALSE(result.isNull());
    ASSERT_EQ(result.format(), QImage::Format_RGB888);
    // Two pixels in from a corner of radius 40, the distance to the arc's centre is 38 * 1.414,
    // about 54, so the point lies outside the arc and shows desk.
    const QPoint tl = kCardRect.topLeft() + QPoint(2, 2);
    const QPoint br = kCardRect.bottomRight() - QPoint(2, 2);
    // If this point were already card, the brightness checks on the result would prove nothing.
    ASSERT_LT(lightness(source, tl.x(), tl.y()), 80);
    // The rounded corners now show the card surface.
    EXPECT_GT(lightness(result, tl.x(), tl.y()), 180);
    EXPECT_GT(lightness(result, br.x(), br.y()), 180);
    // The square corners, the desk and the print are untouched.
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(result.pixel(kCardRect.right() - 2, kCardRect.top() + 2), rgb.pixel(kCardRect.right() - 2, kCardRect.top() + 2));
    EXPECT_EQ(result.pixel(20, 20), rgb.pixel(20, 20));
    EXPECT_EQ(result.pixel(450, 260), rgb.pixel(450, 260));
}

TEST(CornerHoleToolTest, OneRoundedCornerIsNotEnough)
{
    const QImage source = card({40, 0, 0, 0});
    // An explicit radius does not override the rule. Equality with the RGB32 source also shows
    // that no RGB888 copy is returned here.
    EXPECT_EQ(applyCornerHoleTool(QStringLiteral("round-corner"), source, {{"radius", 30}}), source);
    const QImage square = card({0, 0, 0, 0});
    EXPECT_EQ(applyCornerHoleTool(QStringLiteral("round-corner"), square, {}), square);
}

TEST(CornerHoleToolTest, CaptureWhitensOutsideTheArc)
{
    const QImage source = card({40, 40, 40, 40});
    const QImage result = applyCaptureRoundCorners(source, kCardRect, 0);
    ASSERT_FALSE(result.isNull());
    // The very corner pixel turns white; inside the arc nothing changes.
    EXPECT_EQ(result.pixel(kCardRect.topLeft()), qRgb(255, 255, 255));
    EXPECT_EQ(result.pixel(kCardRect.bottomRight()), qRgb(255, 255, 255));
    // This point is about 14 pixels from the arc's centre, well within the radius of 40.
    const QPoint inside = kCardRect.topLeft() + QPoint(30, 30);
    EXPECT_EQ(result.pixel(inside), source.convertToFormat(QImage::Format_RGB888).pixel(inside));
}

TEST(CornerHoleToolTest, SmallRegionsAreLeftAlone)
{
    const QImage source = card({40, 40, 40, 40});
    // A region 23 pixels wide is too small, however tall it is.
    EXPECT_EQ(applyCaptureRoundCorners(source, QRect(100, 110, 23, 500), 0), source);
    EXPECT_TRUE(applyRoundCorners(QImage(), 10, QRect()).isNull());
    EXPECT_TRUE(applyCornerHoleTool(QStringLiteral("Round-corner"), source, {}).isNull());
}

TEST(CornerHoleToolTest, HoleFillForms)
{
    OfficialDocumentOptions options;
    options.punchHoles = 2;
    options.head = false;
    QImage page = makeOfficialDocument(options).image;
    // 11811 dots per metre is 300 dpi, or 11.811 pixels per millimetre; the millimetre radii below
    // are converted with it.
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);

    PunchHoleFillSettings millimetres;
    // The parameters are radii and the settings diameters: 2 mm gives 4 * 11.811 = 47.2, rounded
    // to 47, and 3 mm gives 70.9, rounded to 71.
    millimetres.minDiameter = 47;
    millimetres.maxDiameter = 71;
    millimetres.left = millimetres.right = millimetres.top = millimetres.bottom = true;
    EXPECT_EQ(applyCornerHoleTool("hole-fill", page, {{"holeMinRadiusMm", 2.0}, {"holeMaxRadiusMm", 3.0}}),
              fillPunchHoles(page, millimetres).image);

    EXPECT_EQ(applyCornerHoleTool("hole-fill", page, {}), fillPunchHoles(page, PunchHoleFillSettings{}).image);
    // Guards the equalities around it, which would also hold if no hole were ever filled.
    EXPECT_NE(applyCornerHoleTool("hole-fill", page, {}), page);
    EXPECT_EQ(applyCaptureHoleFill(page, PunchHoleFillSettings{}), fillPunchHoles(page, PunchHoleFillSettings{}).image);

    // Incomplete or out-of-range millimetre radii leave the page unchanged.
    for (const QVariantMap& params : {QVariantMap{{"holeMinRadiusMm", 2.0}}, QVariantMap{{"holeMinRadiusMm", 0.5}, {"holeMaxRadiusMm", 3.0}},
                                      QVariantMap{{"holeMinRadiusMm", 4.0}, {"holeMaxRadiusMm", 3.0}},
                                      QVariantMap{{"holeMinRadiusMm", 2.0}, {"holeMaxRadiusMm", 101.0}}}) {
        // In turn: no maximum, a minimum too small, a minimum above the maximum, a maximum too
        // large. None falls back to the default settings, which would have changed this page.
        EXPECT_EQ(applyCornerHoleTool("hole-fill", page, params), page);
    }
}

TEST(CornerHoleToolTest, UpperMedians)
{
    cv::Mat mat(1, 4, CV_8UC3);
    mat.at<cv::Vec3b>(0, 0) = {10, 0, 0};
    mat.at<cv::Vec3b>(0, 1) = {20, 0, 0};
    mat.at<cv::Vec3b>(0, 2) = {30, 0, 0};
    mat.at<cv::Vec3b>(0, 3) = {40, 0, 0};
    // For an even count the upper of the two middle values is taken, here 30 and not the mean 25.
    EXPECT_EQ(medianColorInRect(mat, cv::Rect(0, 0, 4, 1))[0], 30.0);
    // The rectangle is clipped to the matrix, leaving 30 and 40, whose upper median is 40. One
    // wholly outside has no pixels and gives 0.
    EXPECT_EQ(medianColorInRect(mat, cv::Rect(2, 0, 10, 10))[0], 40.0);
    EXPECT_EQ(medianColorInRect(mat, cv::Rect(10, 10, 2, 2))[0], 0.0);
    // The distances from 20 are 10, 0, 10 and 20; sorted, the upper middle one is 10.
    EXPECT_EQ(medianColorDistanceInRect(mat, cv::Rect(0, 0, 4, 1), {20, 0, 0}), 10.0);
    EXPECT_EQ(medianColorDistanceInRect(mat, cv::Rect(5, 5, 1, 1), {20, 0, 0}), 0.0);
}
