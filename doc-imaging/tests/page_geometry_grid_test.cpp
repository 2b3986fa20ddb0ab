/*
 * Checks the grid arithmetic behind page flattening on small hand-made grids: padding a source to
 * a 3:4 canvas, interpolating inside cells, spotting folds, smoothing and building the final
 * mapping. Expected values come from hand calculation or from a second lattice, so no model file
 * is involved. The last test chains the steps: a smoothed grid and the pad geometry go into
 * buildPageMapping, which yields points in source pixels.
 */
#include "doc-imaging/geometry/page_geometry_grid.h"

#include <gtest/gtest.h>

#include <limits>

using namespace doc::imaging;

namespace {

// Grid of rows x columns points spanning [u0, u1] x [v0, v1].
cv::Mat lattice(int rows, int columns, float u0, float u1, float v0, float v1)
{
    cv::Mat grid(rows, columns, CV_32FC2);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Dividing by the count minus one puts the first and last points exactly on the
            // bounds: 5 rows over 0 to 40 lie 10 apart.
            grid.at<cv::Point2f>(r, c) =
                cv::Point2f(u0 + (u1 - u0) * float(c) / float(columns - 1), v0 + (v1 - v0) * float(r) / float(rows - 1));
        }
    }
    return grid;
}

TEST(PageGeometryGrid, PadGeometryPlacesThePageOnTheThreeByFourCanvas)
{
    struct Case {
        QSize source;
        float scaleX;
        float scaleY;
        QSize padded;
    };
    // One side is stretched, the other keeps scale 1. 1000 x 1000 needs a height of 1000 * 4 / 3 =
    // 1333.3, rounded to 1333; 1000 x 2000 needs a width of 2000 * 3 / 4 = 1500.
    const Case cases[] = {
        {QSize(144, 192), 1.0f, 1.0f, QSize(144, 192)},
        {QSize(1000, 1000), 1.0f, 1.3333334f, QSize(1000, 1333)},
        {QSize(1000, 2000), 1.5f, 1.0f, QSize(1500, 2000)},
    };
    for (const Case& c : cases) {
        const PadGeometry pad = modelPadGeometry(c.source);
        EXPECT_EQ(pad.sourceSize, c.source);
        EXPECT_FLOAT_EQ(pad.scaleX, c.scaleX);
        EXPECT_FLOAT_EQ(pad.scaleY, c.scaleY);
        EXPECT_EQ(pad.paddedSize, c.padded);
    }
    const PadGeometry empty = modelPadGeometry(QSize(0, 100));
    // QSize counts zero sides as valid, so an empty source must give a negative size here, not 0 x
    // 0.
    EXPECT_FALSE(empty.paddedSize.isValid());
    EXPECT_EQ(empty.scaleX, 1.0f);
}

TEST(PageGeometryGrid, CellsInterpolateOverTheirTwoTriangles)
{
    // A 2 x 2 grid whose bottom-right node is pulled away: the cell is no
    // parallelogram, so triangles and bilinear blending differ.
    cv::Mat grid(2, 2, CV_32FC2);
    grid.at<cv::Point2f>(0, 0) = {0, 0};
    grid.at<cv::Point2f>(0, 1) = {10, 0};
    grid.at<cv::Point2f>(1, 0) = {0, 10};
    grid.at<cv::Point2f>(1, 1) = {20, 30};
    EXPECT_EQ(interpolateGridCell(grid, 1.0f, 1.0f), cv::Point2f(20, 30));
    // The column position comes before the row position, while at() takes the row first: (0, 1) is
    // node (1, 0).
    EXPECT_EQ(interpolateGridCell(grid, 0.0f, 1.0f), cv::Point2f(0, 10));
    // Upper-left triangle: P00, P01, P10 only.
    EXPECT_EQ(interpolateGridCell(grid, 0.25f, 0.25f), cv::Point2f(2.5f, 2.5f));
    // Lower-right triangle: P11, P01, P10.
    const cv::Point2f lower = interpolateGridCell(grid, 0.75f, 0.75f);
    // The weights are x + y - 1 = 0.5 for P11, 1 - y for P01 and 1 - x for P10, giving x = 12.5.
    // Bilinear blending would give 13.125.
    EXPECT_NEAR(lower.x, 0.5f * 20 + 0.25f * 10 + 0.25f * 0, 1e-5);
    EXPECT_NEAR(lower.y, 0.5f * 30 + 0.25f * 0 + 0.25f * 10, 1e-5);
    // On the diagonal both formulas meet.
    const cv::Point2f diagonal = interpolateGridCell(grid, 0.3f, 0.7f);
    EXPECT_NEAR(diagonal.x, 3.0f, 1e-5);
    EXPECT_NEAR(diagonal.y, 7.0f, 1e-5);
    // Outside the grid the position clamps to the border.
    EXPECT_EQ(interpolateGridCell(grid, -5.0f, 9.0f), cv::Point2f(0, 10));
}

TEST(PageGeometryGrid, OutputPositionsArePixelCentred)
{
    const cv::Mat grid = lattice(25, 25, -0.5f, 0.5f, -2.0f / 3.0f, 2.0f / 3.0f);
    // Pixel 0 has its centre at 0.5 of 300 pixels, and 25 nodes span 24 intervals, so the position
    // is 0.04 and not 0.
    EXPECT_FLOAT_EQ(outputGridPosition(grid, 0.0f, 0.0f, QSize(300, 400)).x, 24.0f * 0.5f / 300.0f);
    // The full-canvas lattice maps output pixel centres onto the same pixel
    // centres of an upright 3:4 page.
    const PadGeometry pad = modelPadGeometry(QSize(300, 400));
    const QPointF p = samplePageGrid(10.0f, 20.0f, grid, pad, QSize(300, 400));
    EXPECT_NEAR(p.x(), 10.0, 1e-3);
    EXPECT_NEAR(p.y(), 20.0, 1e-3);
}

TEST(PageGeometryGrid, FoldTest)
{
    const cv::Mat regular = lattice(5, 6, 0, 50, 0, 40);
    EXPECT_TRUE(isMeshUnfolded(regular));

    cv::Mat swapped = regular.clone();
    // Both copies read from the untouched grid; swapping in place would overwrite one column
    // before it was read.
    regular.col(2).copyTo(swapped.col(3));
    regular.col(3).copyTo(swapped.col(2));
    EXPECT_FALSE(isMeshUnfolded(swapped));

    cv::Mat collapsed = regular.clone();
    collapsed.at<cv::Point2f>(2, 2) = collapsed.at<cv::Point2f>(2, 1);
    EXPECT_FALSE(isMeshUnfolded(collapsed));

    cv::Mat mirrored;
    // Mirroring turns every cell the same way round, so the mesh is consistent in itself. It is
    // still refused because the sign of the area counts.
    cv::flip(regular, mirrored, 1);
    EXPECT_FALSE(isMeshUnfolded(mirrored));

    cv::Mat nan = regular.clone();
    nan.at<cv::Point2f>(4, 5).y = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(isMeshUnfolded(nan));
    EXPECT_FALSE(isMeshUnfolded(lattice(1, 6, 0, 50, 0, 0)));
    cv::Mat doubles;
    // The points are the same; only the element type differs, and anything but CV_32FC2 is
    // refused.
    regular.convertTo(doubles, CV_64FC2);
    EXPECT_FALSE(isMeshUnfolded(doubles));

    // The area floor is absolute: tiny normalised cells count as folded.
    EXPECT_FALSE(isMeshUnfolded(lattice(25, 25, 0, 1e-4f, 0, 1e-4f)));
}

TEST(PageGeometryGrid, SmoothingKeepsLinearGridsAndScalesConstants)
{
    cv::Mat constant(25, 25, CV_32FC2, cv::Scalar(0.25, -0.5));
    const cv::Mat smoothed = smoothControlGrid(constant);
    ASSERT_EQ(smoothed.size(), cv::Size(64, 64));
    // Smoothing shrinks a constant by about 1.2e-6. For 0.25 that is 3e-7, more than the 1e-7
    // tolerance, so returning the constant unchanged would fail.
    const float factor = 0.9999994f * 0.9999994f;
    for (const cv::Point& at : {cv::Point(0, 0), cv::Point(63, 63), cv::Point(20, 41)}) {
        EXPECT_NEAR(smoothed.at<cv::Point2f>(at).x, 0.25f * factor, 1e-7);
        EXPECT_NEAR(smoothed.at<cv::Point2f>(at).y, -0.5f * factor, 1e-7);
    }
    const cv::Mat linear = smoothControlGrid(lattice(25, 25, -0.5f, 0.5f, -0.6f, 0.6f));
    const cv::Mat upsampled = lattice(64, 64, -0.5f, 0.5f, -0.6f, 0.6f);
    EXPECT_LT(cv::norm(linear, upsampled, cv::NORM_INF), 2e-6);
    EXPECT_TRUE(smoothControlGrid(cv::Mat()).empty());
}

TEST(PageGeometryGrid, MappingStaysInsideTheSource)
{
    const PadGeometry pad = modelPadGeometry(QSize(300, 400));
    const GeometryMapping inside =
        buildPageMapping(smoothControlGrid(lattice(25, 25, -0.5f, 0.5f, -2.0f / 3, 2.0f / 3)), pad, QSize(300, 400));
    EXPECT_TRUE(inside.isValid());
    EXPECT_EQ(inside.gridSize, QSize(49, 49));
    ASSERT_EQ(inside.gridPoints.size(), 2401);
    EXPECT_EQ(inside.sourceSize, QSizeF(300, 400));

    // The grid reaches far past the canvas, so points must be clamped to the last pixel centres,
    // 299 and 399, not to the sizes 300 and 400.
    const GeometryMapping beyond = buildPageMapping(lattice(25, 25, -2.0f, 2.0f, -3.0f, 3.0f), pad, QSize(300, 400));
    for (const QPointF& p : beyond.gridPoints) {
        ASSERT_TRUE(p.x() >= 0.0 && p.x() <= 299.0 && p.y() >= 0.0 && p.y() <= 399.0);
    }
    // Clamped onto the border, neighbouring lattice points collapse.
    EXPECT_FALSE(beyond.isValid());
}

} // namespace
