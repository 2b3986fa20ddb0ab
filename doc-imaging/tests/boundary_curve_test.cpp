/*
 * Checks the building blocks under the book spread fit: the calibration loader, the validity rules
 * and mapping of a book geometry, and the curve helpers. The calibration tests write small JSON
 * files into a temporary directory and load them back. The curve tests feed generated samples,
 * with the position along an edge in x and the edge's offset in y, to the fits and compare the
 * evaluated curve with the known function. Expected numbers depend on the default calibration, so
 * a changed default shows up here too.
 */
#include "doc-imaging/book/book_geometry.h"
#include "doc-imaging/book/boundary_curve.h"
#include "doc-imaging/book/page_geometry_calibration.h"
#include "doc-imaging/tests/test_models.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- Calibration ------------------------------------------------------------

QString writeCalibration(const QTemporaryDir& root, const QByteArray& bytes)
{
    const QString path = root.path() + QStringLiteral("/ONNX/vision/page_instance_v1/calibration.json");
    // Succeeds as well when the directory already exists, so a test can call this once per case.
    QDir().mkpath(root.path() + QStringLiteral("/ONNX/vision/page_instance_v1"));
    QFile file(path);
    // Truncate drops the content of the case before; without it a shorter JSON text would keep the
    // tail of a longer one. The file is closed when the function returns, so the loader sees all
    // bytes.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

TEST(PageGeometryCalibration, MissingOrMalformedFilesGiveTheDefaults)
{
    QTemporaryDir root;
    QString error;
    // Nothing has been written yet, so this takes the path for a file that cannot be read. The
    // defaults come back together with the error.
    PageGeometryCalibration calibration = loadPageGeometryCalibration(root.path(), &error);
    EXPECT_EQ(error,
              QStringLiteral("无法读取页面几何校准文件: %1")
                  .arg(root.path() + QStringLiteral("/ONNX/vision/page_instance_v1/calibration.json")));
    EXPECT_EQ(calibration.boundarySampleBins, 64);
    EXPECT_DOUBLE_EQ(calibration.singlePageConfidence, 0.8);

    // With an empty root the path is relative and must not start with a slash, which would point
    // at the file system's root.
    loadPageGeometryCalibration(QString(), &error);
    EXPECT_EQ(error, QStringLiteral("无法读取页面几何校准文件: ONNX/vision/page_instance_v1/calibration.json"));

    // The first two are well-formed JSON without an object at the top, the third does not parse.
    // All must end in the same message.
    for (const QByteArray& bytes : {QByteArray("[]"), QByteArray("\"text\""), QByteArray("{broken")}) {
        SCOPED_TRACE(bytes.toStdString());
        writeCalibration(root, bytes);
        // Cleared so that a message left from the round before cannot satisfy the check.
        error.clear();
        calibration = loadPageGeometryCalibration(root.path(), &error);
        EXPECT_TRUE(error.startsWith(QStringLiteral("页面几何校准文件无效: "))) << error.toStdString();
        EXPECT_DOUBLE_EQ(calibration.minimumPageAreaRatio, 0.025);
    }
}

TEST(PageGeometryCalibration, BinCountIsDoubledAndBounded)
{
    PageGeometryCalibration calibration;
    // The result is twice the bin count, kept within 64 to 256: 100 gives 200, while 20 gives 40
    // and is raised to 64. Doubling the largest int overflows, so the bound has to hold there too.
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, and the
    // pair would get another type.
    for (const auto& [bins, expected] : {std::pair{64, 128}, std::pair{100, 200}, std::pair{20, 64}, std::pair{-5, 64},
                                         std::pair{2147483647, 256}, std::pair{-2147483647 - 1, 64}}) {
        calibration.boundarySampleBins = bins;
        EXPECT_EQ(boundaryBinCount(calibration), expected) << bins;
    }
}

TEST(PageGeometryCalibration, KeysOfTheRightTypeReplaceTheirDefaults)
{
    QTemporaryDir root;
    struct Case {
        const char* json;
        int bins;
        double confidence;
        double outlierRatio;
    };
    // A key is taken only if its value fits the field: 40.5 is no integer, 1e10 exceeds an int,
    // and "0.01" is a string, so each leaves the default. There is no range check, as -0.5 shows,
    // and unknown keys are ignored.
    const Case cases[] = {
        {R"({"single_page_confidence": 0.6})", 64, 0.6, 0.008},
        {R"({"boundary_sample_bins": 40.5})", 64, 0.8, 0.008},
        {R"({"boundary_sample_bins": 1e10})", 64, 0.8, 0.008},
        {R"({"boundary_sample_bins": 100})", 100, 0.8, 0.008},
        {R"({"boundary_outlier_distance_ratio": "0.01"})", 64, 0.8, 0.008},
        {R"({"boundary_outlier_distance_ratio": -0.5, "unknown": true})", 64, 0.8, -0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        writeCalibration(root, c.json);
        QString error;
        const PageGeometryCalibration calibration = loadPageGeometryCalibration(root.path(), &error);
        // A value of the wrong type is skipped without an error; only an unreadable or malformed
        // file reports one.
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(calibration.boundarySampleBins, c.bins);
        EXPECT_DOUBLE_EQ(calibration.singlePageConfidence, c.confidence);
        EXPECT_DOUBLE_EQ(calibration.boundaryOutlierDistanceRatio, c.outlierRatio);
        // No case sets this key, so it must keep its default whatever else the file holds.
        EXPECT_EQ(calibration.boundaryCurveControlPoints, 8);
    }
}

// ---- Book geometry validity ------------------------------------------------------

BookGeometry validSpreadGeometry()
{
    // Pages of 400 x 800 px that share the spine at x = 500, with the fewest points the structure
    // check accepts: two for the spine and four for each outline.
    BookGeometry g;
    g.spine = QPolygonF{{500, 100}, {500, 900}};
    g.left = QPolygonF{{100, 100}, {500, 100}, {500, 900}, {100, 900}};
    g.right = QPolygonF{{500, 100}, {900, 100}, {900, 900}, {500, 900}};
    return g;
}

TEST(BookGeometryValidity, StructureAndImageChecks)
{
    struct Case {
        const char* name;
        std::function<void(BookGeometry&)> edit;
        QSize imageSize;
        bool valid;
    };
    // Cases with QSize() test the structure alone. The checks against the image are then skipped,
    // which is why a page moved 5000 px to the left still passes.
    const QSize image(1000, 1000);
    const Case cases[] = {
        {"spread", nullptr, image, true},
        {"any finite coordinates without a size", [](BookGeometry& g) { g.left.translate(-5000, 0); }, QSize(), true},
        {"spine jitter under a pixel",
         [](BookGeometry& g) {
             // The spine goes up by 0.5 and then 0.3 px, 0.8 px in total, so it stays under a
             // pixel however the steps are counted.
             g.spine = {{500, 100}, {500, 99.5}, {500, 99.2}};
         },
         QSize(), true},
        {"spine going up",
         [](BookGeometry& g) {
             // A rise of 1.1 px is just over the tolerated pixel.
             g.spine = {{500, 100}, {500, 98.9}};
         },
         QSize(), false},
        {"one spine point",
         [](BookGeometry& g) {
             g.spine = {{500, 100}};
         },
         QSize(), false},
        {"three outline points", [](BookGeometry& g) { g.right.removeLast(); }, QSize(), false},
        {"NaN", [](BookGeometry& g) { g.right[2].setX(kNaN); }, QSize(), false},
        {"one pixel outside is inside",
         [](BookGeometry& g) {
             // Exactly one pixel beyond the right and the top edge, so the limit itself still
             // counts as inside.
             g.right[1] = {1001, -1};
         },
         image, true},
        {"beyond a pixel outside",
         [](BookGeometry& g) {
             g.right[1] = {1001.5, 100};
         },
         image, false},
        {"narrow page",
         [](BookGeometry& g) {
             // The page is 70 px wide in an image of 1000 px.
             g.left = {{430, 100}, {500, 100}, {500, 900}, {430, 900}};
         },
         image, false},
        {"low page",
         [](BookGeometry& g) {
             // The page is 190 px high in an image of 1000 px; its width of 400 px is unchanged.
             g.right = {{500, 100}, {900, 100}, {900, 290}, {500, 290}};
         },
         image, false},
        {"pages swapped", [](BookGeometry& g) { std::swap(g.left, g.right); }, image, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BookGeometry g = validSpreadGeometry();
        // The unedited case has an empty std::function, and calling one throws.
        if (c.edit) {
            c.edit(g);
        }
        EXPECT_EQ(isValidBookGeometry(g, c.imageSize), c.valid);
    }
}

TEST(BookGeometryValidity, MappedMovesEveryPointAndKeepsTheRest)
{
    BookGeometry g = validSpreadGeometry();
    g.confidence = 0.7;
    g.manuallyAdjusted = true;
    // Different factors for x and y reveal swapped axes: (500, 900) becomes (1000, 2700).
    const BookGeometry m = g.mapped(QTransform::fromScale(2.0, 3.0));
    EXPECT_EQ(m.spine[1], QPointF(1000, 2700));
    EXPECT_EQ(m.right[2], QPointF(1800, 2700));
    EXPECT_EQ(m.left.size(), 4);
    EXPECT_DOUBLE_EQ(m.confidence, 0.7);
    EXPECT_TRUE(m.manuallyAdjusted);
}

// ---- Curve helpers ---------------------------------------------------------------

QList<QPointF> sampled(int count, double from, double to, const std::function<double(double)>& f)
{
    QList<QPointF> samples;
    for (int i = 0; i < count; ++i) {
        // Both ends are included, so 7 samples over 0 to 600 lie 100 apart. The lower bound of 1
        // avoids a division by zero for a single sample, which then lies at from.
        const double t = from + (to - from) * i / std::max(count - 1, 1);
        samples.append(QPointF(t, f(t)));
    }
    return samples;
}

TEST(BoundaryCurves, TooFewOrDegenerateSamplesGiveInvalidCurves)
{
    const PageGeometryCalibration calibration;
    const auto line = [](double t) { return 0.1 * t + 5; };
    // Seven samples are one fewer than the eight control points of the default calibration.
    const QList<QPointF> seven = sampled(7, 0, 600, line);
    EXPECT_FALSE(fitBoundaryCurve(seven, calibration, 500, false).valid);
    EXPECT_FALSE(fitBoundaryCurve(seven, calibration, 500, true).valid);
    EXPECT_FALSE(fitAnchoredBoundaryCurve(calibration, 500, seven, {0, 5}, {600, 65}).valid);
    EXPECT_EQ(bridgeBoundaryNotches(seven, true, 500), seven);

    // There are enough samples here, but all share one position, so the curve has no length to run
    // over.
    QList<QPointF> stacked;
    for (int i = 0; i < 20; ++i) {
        stacked.append(QPointF(40.0, i));
    }
    EXPECT_FALSE(fitBoundaryCurve(stacked, calibration, 500, false).valid);
}

TEST(BoundaryCurves, StraightSideWithOutliersIsALine)
{
    const PageGeometryCalibration calibration;
    QList<QPointF> samples = sampled(40, 100, 900, [](double t) { return 0.02 * t + 120; });
    // The shifts of 40, 55 and 25 px are large against the rest, which lies exactly on the line.
    samples[5].ry() += 40;
    samples[17].ry() -= 55;
    samples[30].ry() += 25;
    const BoundaryCurve curve = fitBoundaryCurve(samples, calibration, 1000, true);
    ASSERT_TRUE(curve.valid);
    EXPECT_TRUE(curve.isLine);
    // So tight a tolerance holds only if the three outliers are left out entirely; even a small
    // weight would tilt the line.
    EXPECT_NEAR(curve.slope, 0.02, 1e-9);
    EXPECT_NEAR(curve.intercept, 120, 1e-6);
    // 37 of the 40 samples agree with the line, which gives 0.75 + 0.25 * 0.925 = 0.98125.
    EXPECT_NEAR(curve.quality, 0.75 + 0.25 * 37 / 40, 1e-12);
}

TEST(BoundaryCurves, FreeFitFollowsABowAndShrugsOffOutliers)
{
    const PageGeometryCalibration calibration;
    const auto bow = [](double t) { return 200 + 40 * std::sin(M_PI * (t - 100) / 800); };
    const QList<QPointF> clean = sampled(128, 100, 900, bow);
    QList<QPointF> samples = clean;
    // Three outliers in a row are harder to reject than single ones, since neighbours support each
    // other. The shift of 80 is twice the height of the bow.
    for (int i : {10, 11, 12, 60, 90}) {
        samples[i].ry() += 80;
    }
    const BoundaryCurve curve = fitBoundaryCurve(samples, calibration, 1000, true);
    // The same fit without outliers separates their effect from that of the smoothing.
    const BoundaryCurve reference = fitBoundaryCurve(clean, calibration, 1000, true);
    ASSERT_TRUE(curve.valid);
    ASSERT_TRUE(reference.valid);
    EXPECT_FALSE(curve.isLine);
    for (double t = 100; t <= 900; t += 20) {
        // The smoothing penalty flattens the bow a little; the outliers must
        // not move the fit beyond that.
        EXPECT_NEAR(evaluateBoundaryCurve(curve, t), bow(t), 5.0) << "t " << t;
        EXPECT_NEAR(evaluateBoundaryCurve(curve, t), evaluateBoundaryCurve(reference, t), 1.0) << "t " << t;
    }
}

TEST(BoundaryCurves, AnchoredFitsPassThroughBothEndsAndNeverWave)
{
    const PageGeometryCalibration calibration;
    struct Case {
        const char* name;
        std::function<double(double)> f;
    };
    // The last shape turns three times, at t = 100, 300 and 500, so a fit that simply followed the
    // samples would break the limit of one turn below. The second gains about three quarters of
    // its 30 px in the last fifth of the edge.
    const Case cases[] = {
        {"gentle bow", [](double t) { return 100 + 0.01 * t + 25 * std::sin(M_PI * t / 600); }},
        {"sharp dip at the spine", [](double t) { return 100 + 30 * std::pow(t / 600, 6); }},
        {"one and a half waves", [](double t) { return 100 + 12 * std::sin(3 * M_PI * t / 600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The samples stop 3 px short of both ends, and the anchors are set off by 1.5 and -2 px.
        // Hitting the anchors therefore shows that they win over the samples.
        const QList<QPointF> samples = sampled(120, 3, 597, c.f);
        const QPointF corner(0, c.f(0) + 1.5);
        const QPointF spineEnd(600, c.f(600) - 2.0);
        const BoundaryCurve curve = fitAnchoredBoundaryCurve(calibration, 800, samples, corner, spineEnd);
        ASSERT_FALSE(curve.coefficients.isEmpty());
        EXPECT_DOUBLE_EQ(evaluateBoundaryCurve(curve, corner.x()), corner.y());
        EXPECT_DOUBLE_EQ(evaluateBoundaryCurve(curve, spineEnd.x()), spineEnd.y());
        EXPECT_LE(countDirectionChanges(curve, 600, 800, false), 1);
        EXPECT_LE(countDirectionChanges(curve, 600, 800, true), 1);
    }
}

TEST(BoundaryCurves, ClampedSplineEndsOnItsFirstAndLastControlValues)
{
    BoundaryCurve spline;
    spline.domainStart = 10;
    spline.domainEnd = 110;
    spline.coefficients = {3, 9, -4, 7, 1, 8};
    EXPECT_DOUBLE_EQ(evaluateBoundaryCurve(spline, 10), 3);
    EXPECT_DOUBLE_EQ(evaluateBoundaryCurve(spline, 110), 8);
    // Positions past the domain take the value at its end; the curve is not extrapolated.
    EXPECT_DOUBLE_EQ(evaluateBoundaryCurve(spline, 500), 8);
    // Six control values of a cubic need 6 + 4 = 10 knots. Four equal knots at each end make the
    // curve start and finish on its outer control values, and the two in between split the domain
    // into three equal spans.
    EXPECT_EQ(clampedCubicKnots(6), (std::vector<double>{0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1}));
    double sum = 0;
    // The weights at any position must add up to 1, or a curve with equal control values would not
    // be constant. Position 47 is 0.37 of the domain, inside the middle span.
    for (double b : cubicBSplineBasis(47, 10, 110, 6, clampedCubicKnots(6))) {
        sum += b;
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(evaluateBoundaryCurve(BoundaryCurve(), 0.3), 0.0);
}

TEST(BoundaryCurves, NotchesWithinReachAreBridgedLongerOnesKept)
{
    // minSide 500: depth 4, step threshold 6; samples every 8 px over 600 px
    // give a reach of 120.
    const auto edgeWithDip = [](int first, int count) {
        // 76 samples at y = 50, with the dip at 70. Image y grows downward, so on a top edge the
        // dip cuts into the page, and its step of 20 is well over the threshold.
        QList<QPointF> samples;
        for (int i = 0; i <= 75; ++i) {
            const bool inDip = i >= first && i < first + count;
            samples.append(QPointF(8.0 * i, 50 + (inDip ? 20 : 0)));
        }
        return samples;
    };
    // From the last sample before the dip (29) to the first after it (40) is 11 * 8 = 88 px,
    // within reach.
    const QList<QPointF> shortDip = edgeWithDip(30, 10);
    const QList<QPointF> bridged = bridgeBoundaryNotches(shortDip, true, 500);
    ASSERT_EQ(bridged.size(), shortDip.size());
    for (int i = 30; i < 40; ++i) {
        EXPECT_EQ(bridged[i], QPointF(8.0 * i, 50)) << i;
    }
    // Here the gap runs from sample 29 to 50, 21 * 8 = 168 px, beyond the reach, so it counts as
    // the real shape of the edge.
    const QList<QPointF> longDip = edgeWithDip(30, 20);
    EXPECT_EQ(bridgeBoundaryNotches(longDip, true, 500), longDip);
    // On a bottom edge a step down is no notch.
    EXPECT_EQ(bridgeBoundaryNotches(shortDip, false, 500), shortDip);
}

TEST(BoundaryCurves, InterpolationHelpers)
{
    const QList<QPointF> samples{{0, 10}, {10, 20}, {40, 50}, {41, 60}};
    double v = 0;
    EXPECT_TRUE(interpolateWithinGap(samples.constData(), samples.size(), 5, 15, &v));
    EXPECT_DOUBLE_EQ(v, 15);
    // Position 11 is only 1 from a sample, but the samples around it are 30 apart, over the limit
    // of 15. The gap between neighbours counts, not the distance to the nearest one.
    EXPECT_FALSE(interpolateWithinGap(samples.constData(), samples.size(), 11, 15, &v));
    // Past the last sample there is no pair to interpolate between, so the call fails instead of
    // extending the curve.
    EXPECT_FALSE(interpolateWithinGap(samples.constData(), samples.size(), 41.5, 15, &v));
    EXPECT_TRUE(interpolateWithinGap(samples.constData(), samples.size(), 0, 15, &v));
    EXPECT_DOUBLE_EQ(v, 10);

    // This helper has no gap limit and holds the end values outside the samples. Position 25 is
    // halfway across the gap from 10 to 40 and gives 35; the fallback 99 is used only without
    // samples.
    EXPECT_DOUBLE_EQ(interpolateAtX(samples.constData(), samples.size(), -3, 99), 10);
    EXPECT_DOUBLE_EQ(interpolateAtX(samples.constData(), samples.size(), 25, 99), 35);
    EXPECT_DOUBLE_EQ(interpolateAtX(samples.constData(), samples.size(), 50, 99), 60);
    EXPECT_DOUBLE_EQ(interpolateAtX(samples.constData(), 0, 5, 99), 99);
}

TEST(BoundaryCurves, SideAndEdgeCurvesIntersectAtTheCorner)
{
    // Side: x = 100 + 0.05 y; edge: y = 80 + 0.1 x. They meet near (104.6, 90.5).
    BoundaryCurve side;
    side.isLine = true;
    side.slope = 0.05;
    side.intercept = 100;
    side.domainStart = 0;
    side.domainEnd = 1000;
    // The copy takes over the line flag and the domain, which holds the corner for both curves.
    // The side gives x for a y, the edge gives y for an x.
    BoundaryCurve edge = side;
    edge.slope = 0.1;
    edge.intercept = 80;
    const double y = intersectBoundaryCurves(side, edge, 100);
    // Putting the side into the edge gives y = 80 + 0.1 * (100 + 0.05 y) = 90 + 0.005 y, hence 90
    // / 0.995, about 90.45.
    EXPECT_NEAR(y, 90.0 / 0.995, 0.01);
}

TEST(BoundaryCurves, LinearSolverFindsSolutionsAndRefusesSingularSystems)
{
    LinearSystem system(3);
    // The zero in the first diagonal place means that plain elimination would divide by zero; the
    // solver has to swap rows.
    const double m[3][3] = {{0, 2, 1}, {1, 1, 1}, {2, 1, 3}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            system.at(r, c) = m[r][c];
        }
    }
    system.rhs = {7, 6, 13}; // x = (1, 2, 3)
    std::vector<double> x;
    ASSERT_TRUE(solveLinearSystem(system, &x));
    EXPECT_NEAR(x[0], 1, 1e-12);
    EXPECT_NEAR(x[1], 2, 1e-12);
    EXPECT_NEAR(x[2], 3, 1e-12);

    // Fixing a coefficient must hold whatever the equations say: the free solution was 3, and the
    // solver has to return 10.
    fixCoefficient(&system, 2, 10);
    ASSERT_TRUE(solveLinearSystem(system, &x));
    EXPECT_DOUBLE_EQ(x[2], 10);

    // The rows (1, 0) and (2, 0) are multiples of each other, so no unique solution exists and the
    // solver must report that rather than return numbers.
    LinearSystem singular(2);
    singular.at(0, 0) = 1;
    singular.at(1, 0) = 2;
    EXPECT_FALSE(solveLinearSystem(singular, &x));
}

} // namespace
