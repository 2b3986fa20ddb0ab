// Boundary sampling maps and the safety checks of canonical unwarp grids.

#include "doc-imaging/unwarp/boundary_map.h"
#include "doc-imaging/unwarp/grid_safety.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace doc::imaging;
using namespace doc::imaging::detail;

namespace {

// Samples each side at five evenly spaced points, top and bottom from left to right, left and
// right from top to bottom. With x0 = 30 and x1 = 330 the top has x = 30, 105, 180, 255, 330.
// Neighbouring sides share their end points exactly, which the tests then disturb on purpose.
DocumentUnwarpBoundary rectangleBoundary(double x0, double y0, double x1, double y1, const QSize& output)
{
    DocumentUnwarpBoundary b;
    for (int i = 0; i < 5; ++i) {
        const double t = i / 4.0;
        b.top.append(QPointF(x0 + t * (x1 - x0), y0));
        b.bottom.append(QPointF(x0 + t * (x1 - x0), y1));
        b.left.append(QPointF(x0, y0 + t * (y1 - y0)));
        b.right.append(QPointF(x1, y0 + t * (y1 - y0)));
    }
    b.outputSize = output;
    return b;
}

cv::Mat identityGrid(int rows, int cols)
{
    // Nodes run from -1 to 1 on both axes, so five columns give -1, -0.5, 0, 0.5, 1. A single row
    // divides 0 by 0 and makes y NaN; the "one row" case relies on the shape being refused before
    // that is reported as nonfinite.
    cv::Mat grid(rows, cols, CV_32FC2);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            grid.at<cv::Point2f>(i, j)
                = cv::Point2f(2.0f * float(j) / float(cols - 1) - 1.0f, 2.0f * float(i) / float(rows - 1) - 1.0f);
        }
    }
    return grid;
}

// Vertical displacement s * x * (1 - e^2) / 2 of a canonical grid: a shear
// strongest across the middle rows, gone at the top and bottom.
cv::Mat shearedResidual(double s)
{
    cv::Mat grid = identityGrid(33, 33);
    for (int i = 0; i < grid.rows; ++i) {
        for (int j = 0; j < grid.cols; ++j) {
            cv::Point2f& p = grid.at<cv::Point2f>(i, j);
            // The right side still reads the undisplaced y. With s = 0.3 the node at x = 1, y = 0
            // moves by 0.15, its mirror at x = -1 by -0.15, and nodes at y = 1 or -1 stay put. x
            // is untouched, as the residual fit demands.
            p.y = float(p.y + s * p.x * (1.0 - p.y * p.y) * 0.5);
        }
    }
    return grid;
}

double maxDifference(const cv::Mat& a, const cv::Mat& b)
{
    // The largest absolute difference over both channels, so 0.0 means the maps are equal element
    // by element.
    return cv::norm(a, b, cv::NORM_INF);
}

TEST(BoundaryMaps, RectangleBoundaryGivesTheIdentityAndExactCorners)
{
    const QSize size(120, 90);
    // The far corner is (119, 89), not (120, 90): map entries are source pixel positions, and the
    // last output pixel has to hit the last source pixel for the map to be the identity.
    const DocumentUnwarpBoundary identity = rectangleBoundary(0, 0, 119, 89, size);
    const cv::Mat map = makeBoundaryMap(identity);
    ASSERT_EQ(map.size(), cv::Size(120, 90));
    for (int i = 0; i < 90; i += 7) {
        for (int j = 0; j < 120; j += 11) {
            EXPECT_NEAR(map.at<cv::Point2f>(i, j).x, j, 1e-3);
            EXPECT_NEAR(map.at<cv::Point2f>(i, j).y, i, 1e-3);
        }
    }

    // Ends that do not quite meet: the corner pixels are their means.
    DocumentUnwarpBoundary loose = rectangleBoundary(10, 20, 110, 80, size);
    loose.top.first() = QPointF(12, 18);
    loose.right.last() = QPointF(111, 82);
    const cv::Mat corners = makeBoundaryMap(loose);
    // The top side starts at (12, 18) and the left side at (10, 20), mean (11, 19). At the other
    // corner (111, 82) and (110, 80) give (110.5, 81).
    EXPECT_EQ(corners.at<cv::Point2f>(0, 0), cv::Point2f(11, 19));
    EXPECT_EQ(corners.at<cv::Point2f>(89, 119), cv::Point2f(110.5f, 81));
}

TEST(BoundaryMaps, GridResizeKeepsCornersAndGridsComposeLikeTheBoundary)
{
    cv::Mat small(2, 2, CV_32FC2);
    small.at<cv::Point2f>(0, 0) = {0, 0};
    small.at<cv::Point2f>(0, 1) = {4, 0};
    small.at<cv::Point2f>(1, 0) = {0, 8};
    small.at<cv::Point2f>(1, 1) = {4, 12};
    const cv::Mat resized = resizeGridAlignCorners(small, QSize(3, 3));
    EXPECT_EQ(resized.at<cv::Point2f>(0, 0), cv::Point2f(0, 0));
    EXPECT_EQ(resized.at<cv::Point2f>(2, 2), cv::Point2f(4, 12));
    // The middle node is the mean of all four corners: (0 + 4 + 0 + 4) / 4 = 2 and (0 + 0 + 8 +
    // 12) / 4 = 5.
    EXPECT_EQ(resized.at<cv::Point2f>(1, 1), cv::Point2f(2, 5));
    EXPECT_TRUE(resizeGridAlignCorners(small, QSize(0, 3)).empty());
    EXPECT_TRUE(resizeGridAlignCorners(cv::Mat(), QSize(3, 3)).empty());

    const DocumentUnwarpBoundary bow = [] {
        DocumentUnwarpBoundary b = rectangleBoundary(30, 40, 330, 440, QSize(150, 200));
        for (int i = 1; i < 4; ++i) {
            // Points 1 to 3 of the top move down by about 17.7, 25 and 17.7. The end points are
            // left out so that the top still meets the left and right sides.
            b.top[i].ry() += 25 * std::sin(M_PI * i / 4);
        }
        return b;
    }();
    cv::Mat composed = identityGrid(200, 150);
    // Composition works in place, replacing canonical positions by source positions. An identity
    // grid of the output's size, 200 rows by 150 columns, must therefore reproduce the plain
    // boundary map.
    composeCanonicalGridWithBoundary(&composed, bow);
    EXPECT_LT(maxDifference(composed, makeBoundaryMap(bow)), 1e-3);

    GridSafetyReport report;
    bool used = false;
    const cv::Mat guided = makeGridGuidedBoundaryMap(identityGrid(17, 13), bow, &report, &used);
    EXPECT_TRUE(used);
    EXPECT_TRUE(report.reasons.isEmpty());
    EXPECT_LT(maxDifference(guided, makeBoundaryMap(bow)), 1e-3);

    // With 129 columns the grid is refused and the result falls back to the boundary alone, equal
    // to the last bit. Report and flag still hold the previous success, so the call must overwrite
    // both.
    const cv::Mat refused = makeGridGuidedBoundaryMap(identityGrid(5, 129), bow, &report, &used);
    EXPECT_FALSE(used);
    EXPECT_EQ(report.reasons, QStringList{QStringLiteral("invalid_grid")});
    EXPECT_EQ(maxDifference(refused, makeBoundaryMap(bow)), 0.0);
}

TEST(BoundaryMaps, RowsOnDemandEqualTheMaterialisedMap)
{
    DocumentUnwarpBoundary b = rectangleBoundary(5, 7, 400, 300, QSize(333, 251));
    b.bottom[2].ry() -= 30;
    const cv::Mat grid = shearedResidual(0.2);
    // Both optional outputs, the report and the used flag, may be null.
    const SourceMapRows rows = gridGuidedBoundaryRows(grid, b, nullptr, nullptr);
    // The reference takes the long way: resize the grid to the full output size, then compose it
    // with the boundary.
    const cv::Mat separate = [&] {
        cv::Mat resized = resizeGridAlignCorners(grid, b.outputSize);
        composeCanonicalGridWithBoundary(&resized, b);
        return resized;
    }();
    std::vector<cv::Point2f> row(size_t(rows.cols()));
    // The first two rows, the middle and the last of 251 rows, so that end handling and
    // interpolation are both covered.
    for (int r : {0, 1, 125, 250}) {
        rows.fillRow(r, row.data());
        for (int c = 0; c < rows.cols(); ++c) {
            // Equality is exact, so both paths have to do the same arithmetic in the same
            // precision; even a harmless-looking reordering of one can fail here.
            ASSERT_EQ(row[size_t(c)], separate.at<cv::Point2f>(r, c)) << r << "," << c;
        }
    }
}

TEST(GridSafety, VerdictsOfTheCheck)
{
    const QString oob = QStringLiteral("canonical_oob");
    struct Case {
        const char* name;
        std::function<cv::Mat()> grid;
        // Compared as a whole list, so the order of the reasons matters and no extra reason may
        // appear.
        QStringList reasons;
    };
    // Sides from 2 to 128 nodes are accepted. Scaling by 0.7 shrinks every cell's area to 0.7 *
    // 0.7 = 0.49, which breaks the determinant bounds without changing the orientation.
    const Case cases[] = {
        {"identity 2 x 2", [] { return identityGrid(2, 2); }, {}},
        {"identity 128 x 128", [] { return identityGrid(128, 128); }, {}},
        {"129 columns", [] { return identityGrid(4, 129); }, {QStringLiteral("invalid_grid")}},
        {"one row", [] { return identityGrid(1, 8).clone(); }, {QStringLiteral("invalid_grid")}},
        {"wrong type", [] { return cv::Mat(8, 8, CV_32FC1, cv::Scalar(0)); }, {QStringLiteral("invalid_grid")}},
        {"mirrored",
         [] {
             cv::Mat g = identityGrid(9, 9);
             for (int i = 0; i < 9; ++i) {
                 for (int j = 0; j < 9; ++j) {
                     // Flipping x turns the determinant from 1 to -1, so the grid fails both for
                     // its orientation and for its range.
                     g.at<cv::Point2f>(i, j).x *= -1.0f;
                 }
             }
             return g;
         },
         {QStringLiteral("orientation"), QStringLiteral("determinant_range")}},
        {"scaled by 0.7",
         [] { return cv::Mat(identityGrid(9, 9) * 0.7); },
         {QStringLiteral("determinant_range"), QStringLiteral("singular_scale_p95")}},
        {"x at exactly 1 is in range",
         [] {
             cv::Mat g = identityGrid(9, 9);
             g.at<cv::Point2f>(4, 8).x = 1.0f;
             return g;
         },
         {}},
        {"the float nearest 1.0001 is out of range",
         [] {
             cv::Mat g = identityGrid(9, 9);
             // The stored float is about 1.000100017, slightly above 1.0001, and has to be
             // refused. Comparing against a limit rounded to float could let it pass.
             g.at<cv::Point2f>(0, 8).x = 1.0001f;
             return g;
         },
         {oob}},
    };
    // One workspace serves all the cases although their grids differ in size, so nothing left from
    // a larger grid may influence a later verdict.
    GridCheckWorkspace workspace;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridSafetyReport report;
        checkUnwarpGrid(&report, c.grid(), &workspace);
        EXPECT_EQ(report.reasons, c.reasons);
    }
}

TEST(GridSafety, MetricsOfIdentityAndOfRefusedShapes)
{
    GridCheckWorkspace workspace;
    GridSafetyReport report;
    checkUnwarpGrid(&report, identityGrid(65, 97), &workspace);
    EXPECT_NEAR(report.minDeterminant, 1.0, 1e-5);
    EXPECT_NEAR(report.maxDeterminant, 1.0, 1e-5);
    EXPECT_NEAR(report.singularScaleP95, 0.0, 1e-5);
    EXPECT_NEAR(report.conditionP95, 1.0, 1e-5);
    EXPECT_NEAR(report.maxNeighborLogChange, 0.0, 1e-5);

    // The same report is used again, so a refusal must also replace the old metrics. Minimum and
    // maximum come back as +infinity and -infinity, the values of a search that has seen no cell.
    checkUnwarpGrid(&report, identityGrid(3, 129), &workspace);
    EXPECT_TRUE(std::isinf(report.minDeterminant) && report.minDeterminant > 0);
    EXPECT_TRUE(std::isinf(report.maxDeterminant) && report.maxDeterminant < 0);
    EXPECT_TRUE(std::isinf(report.singularScaleP95));
    EXPECT_EQ(report.maxCondition, 0.0);
}

TEST(GridSafety, OneNaNNodeIsReportedOnceAndTheRestIsStillChecked)
{
    cv::Mat grid = identityGrid(9, 9);
    // Four cells touch this node, yet the reason may be listed only once.
    grid.at<cv::Point2f>(4, 4).y = std::numeric_limits<float>::quiet_NaN();
    // The next node in the row is at -0.75, so the first cell's top edge runs backwards by 0.25.
    // Finding it shows that the check goes on past the NaN.
    grid.at<cv::Point2f>(0, 0).x = -0.5f; // a fold far from the NaN
    GridCheckWorkspace workspace;
    GridSafetyReport report;
    checkUnwarpGrid(&report, grid, &workspace);
    EXPECT_EQ(report.reasons.count(QStringLiteral("nonfinite")), 1);
    EXPECT_TRUE(report.reasons.contains(QStringLiteral("determinant_range")));
}

TEST(GridSafety, NeighbourChangeCatchesAKinkThatEachCellAloneAllows)
{
    // Columns of cells stretched by 1.15 and 0.85 in turn: every Jacobian is
    // within bounds on its own, but neighbours differ by 1.35.
    cv::Mat grid(9, 9, CV_32FC2);
    for (int i = 0; i < 9; ++i) {
        float x = -1.0f;
        for (int j = 0; j < 9; ++j) {
            // The steps are 0.2875 and 0.2125 in turn, each pair adding 0.5, so eight cells lead
            // from -1 to 1. The min keeps float rounding in that sum from pushing the last node
            // out of range and adding a second reason.
            grid.at<cv::Point2f>(i, j) = cv::Point2f(std::min(x, 1.0f), 2.0f * float(i) / 8.0f - 1.0f);
            x += (j % 2 == 0 ? 1.15f : 0.85f) / 4.0f;
        }
    }
    GridCheckWorkspace workspace;
    GridSafetyReport report;
    checkUnwarpGrid(&report, grid, &workspace);
    EXPECT_EQ(report.reasons, QStringList{QStringLiteral("neighbor_change")});
    // The change is measured as a logarithm of the ratio: ln(1.15 / 0.85) is about 0.302.
    EXPECT_NEAR(report.maxNeighborLogChange, std::log(1.15 / 0.85), 1e-4);
}

TEST(GridSafety, Percentile95IsTheNearestRank)
{
    std::vector<double> twenty;
    // Filled in descending order, so the function has to order the values itself. The rank is
    // ceil(0.95 * 20) = 19, with no interpolation between 19 and 20.
    for (int i = 20; i >= 1; --i) {
        twenty.push_back(i);
    }
    EXPECT_EQ(percentile95(twenty), 19.0);
    std::vector<double> one{7.5};
    EXPECT_EQ(percentile95(one), 7.5);
    std::vector<double> none;
    EXPECT_EQ(percentile95(none), 0.0);
}

TEST(TextLineResidualFit, BlendSearchKeepsAsMuchBendAsIsSafe)
{
    struct Case {
        const char* name;
        double shear;
        int evaluations;
        double alphaLow;
        double alphaHigh;
    };
    // Three quarters of a shear of 0.4 is 0.3, which the first row accepts whole, hence the lower
    // bound of 0.75. The evaluation counts are exact, so changing the steps of the search means
    // changing them too.
    const Case cases[] = {
        {"safe as measured", 0.3, 1, 1.0, 1.0},
        {"safe at three quarters", 0.4, 8, 0.75, 0.999},
        {"safe only below a quarter", 2.0, 11, 0.0, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextLineResidualFit fit = fitTextLineResidualGrid(shearedResidual(c.shear));
        EXPECT_EQ(fit.evaluations, c.evaluations);
        EXPECT_GE(fit.alpha, c.alphaLow);
        EXPECT_LE(fit.alpha, c.alphaHigh);
        ASSERT_FALSE(fit.grid.empty());
        // Blends rejected on the way must leave no reasons behind once a usable grid is found.
        EXPECT_TRUE(fit.reasons.isEmpty());
        GridSafetyReport recheck;
        GridCheckWorkspace workspace;
        checkUnwarpGrid(&recheck, fit.grid, &workspace);
        EXPECT_TRUE(recheck.reasons.isEmpty());
        // The last case admits an alpha of 0, which would be a trivially safe flat grid; this line
        // rules that out.
        EXPECT_GT(fit.maxDisplacement, 0.0);
    }
}

TEST(TextLineResidualFit, OnlyVerticalBendsAreAccepted)
{
    cv::Mat bent = shearedResidual(0.2);
    bent.at<cv::Point2f>(10, 10).x += 0.0001f;
    TextLineResidualFit fit = fitTextLineResidualGrid(bent);
    EXPECT_EQ(fit.reasons, QStringList{QStringLiteral("non_vertical_textline_residual")});
    // Zero evaluations show that the refusal comes before the blend search, which could otherwise
    // shrink the sideways shift until it passed.
    EXPECT_EQ(fit.evaluations, 0);
    EXPECT_EQ(fit.alpha, 0.0);
    EXPECT_TRUE(fit.grid.empty());

    cv::Mat broken = shearedResidual(0.2);
    broken.at<cv::Point2f>(3, 3).y = std::numeric_limits<float>::infinity();
    fit = fitTextLineResidualGrid(broken);
    EXPECT_TRUE(fit.reasons.contains(QStringLiteral("nonfinite")));
    EXPECT_EQ(fit.evaluations, 0);
    EXPECT_TRUE(fit.grid.empty());
}

} // namespace
