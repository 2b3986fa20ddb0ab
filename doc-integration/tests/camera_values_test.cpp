/*
 * Tests camera calculations that need no device: fitting a requested control value into its range,
 * comparing picture sizes, and summing up timing samples per stage. CameraPerfStatistics is fed
 * through add() and read with one summary() call, from whose JSON stageOf() picks the stage to
 * check.
 */
#include "camera_test_support.h"

#include "doc-integration/camera/camera_capture_service.h"
#include "doc-integration/camera/camera_perf_sampler.h"
#include "doc-integration/camera/camera_types.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace doc::integration;

CameraControlRange range(double minimum, double maximum, double step, double value)
{
    // The value given here is the current setting, which comes back when a request cannot be used.
    return CameraControlRange{true, minimum, maximum, step, value, false, 0.0};
}

TEST(CameraControlValue, ClampsSnapsOrKeepsTheCurrentValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        CameraControlRange range;
        double requested;
        double expected;
    };
    CameraControlRange unsupported = range(0, 10, 1, 4);
    unsupported.supported = false;
    // Steps are counted from the minimum, rounded, and the result is clamped again. From -5 in
    // steps of 2, a request of 0 lies 2.5 steps up, rounds to 3 and gives 1. With 0 to 10 in steps
    // of 4, a request of 10 also rounds to 3 steps, which is 12, and comes back to 10, a value off
    // the grid. A step of 0 means no grid at all.
    const Case cases[] = {
        {"inside, on the grid", range(-64, 64, 1, 0), 12, 12},
        {"snapped half away from zero", range(0, 255, 10, 0), 15, 20},
        {"snapped down", range(0, 255, 10, 0), 14.9, 10},
        {"grid counted from the minimum", range(-5, 5, 2, 0), 0, 1},
        {"above the maximum", range(-64, 64, 1, 0), 300, 64},
        {"below the minimum", range(-64, 64, 1, 0), -300, -64},
        {"snap beyond the top clamped back", range(0, 10, 4, 0), 10, 10},
        {"snap inside the range", range(0, 10, 4, 0), 8.5, 8},
        {"no grid", range(-2, 2, 0, 0), 0.37, 0.37},
        {"unsupported keeps the value", unsupported, 8, 4},
        {"reversed bounds keep the value", range(10, 0, 1, 3), 5, 3},
        {"nan request keeps the value", range(0, 10, 1, 6), nan, 6},
        {"infinite step keeps the value", range(0, 10, inf, 6), 2, 6},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(clampCameraControlValue(c.range, c.requested), c.expected) << c.what;
    }
}

TEST(CameraStillSize, SameSizeIgnoresOrientationOnly)
{
    // An unset first size makes no demand on the second, so the two count as the same.
    EXPECT_TRUE(sameSizeIgnoringOrientation(QSize(), QSize(10, 20)));
    EXPECT_TRUE(sameSizeIgnoringOrientation(QSize(4000, 3000), QSize(4000, 3000)));
    EXPECT_TRUE(sameSizeIgnoringOrientation(QSize(4000, 3000), QSize(3000, 4000)));
    EXPECT_FALSE(sameSizeIgnoringOrientation(QSize(4000, 3000), QSize(4000, 2999)));
}

QJsonObject stageOf(const QJsonObject& summary, const QString& name)
{
    for (const QJsonValue& value : summary.value(QStringLiteral("stages")).toArray()) {
        if (value.toObject().value(QStringLiteral("stage")).toString() == name) {
            return value.toObject();
        }
    }
    // An unknown stage gives an empty object, whose numbers read as 0, so the checks on its count
    // or percentiles fail.
    return {};
}

TEST(CameraPerfSampler, SummarisesEachStageOverItsLatestSamples)
{
    CameraPerfStatistics statistics;
    statistics.add("single", 1200, QSize(1920, 1080));
    for (qint64 v = 1; v <= 100; ++v) {
        // No size is passed here, and the summary must then leave the width out.
        statistics.add("hundred", v, QSize());
    }
    // 3000 samples: count, mean and max cover all, percentiles the last 2048.
    for (qint64 v = 1; v <= 3000; ++v) {
        statistics.add("many", v, QSize(640, 480));
    }
    const QJsonObject summary = statistics.summary(5012);
    EXPECT_EQ(summary.value(QStringLiteral("window_ms")).toInteger(), 5012);
    EXPECT_EQ(summary.value(QStringLiteral("unit")).toString(), QStringLiteral("microseconds"));

    const QJsonObject single = stageOf(summary, QStringLiteral("single"));
    EXPECT_EQ(single.value(QStringLiteral("count")).toInteger(), 1);
    EXPECT_DOUBLE_EQ(single.value(QStringLiteral("mean_us")).toDouble(), 1200.0);
    for (const char* key : {"p50_us", "p95_us", "p99_us", "max_us"}) {
        EXPECT_EQ(single.value(QLatin1String(key)).toInteger(), 1200) << key;
    }
    EXPECT_EQ(single.value(QStringLiteral("width")).toInt(), 1920);

    const QJsonObject hundred = stageOf(summary, QStringLiteral("hundred"));
    // The percentiles fit the sorted sample at floor((n - 1) * p / 100), counted from 0. For 95
    // that is floor(94.05) = 94, the value 95; nothing is interpolated.
    EXPECT_EQ(hundred.value(QStringLiteral("p50_us")).toInteger(), 50);
    EXPECT_EQ(hundred.value(QStringLiteral("p95_us")).toInteger(), 95);
    EXPECT_EQ(hundred.value(QStringLiteral("p99_us")).toInteger(), 99);
    EXPECT_EQ(hundred.value(QStringLiteral("max_us")).toInteger(), 100);
    EXPECT_FALSE(hundred.contains(QStringLiteral("width")));

    const QJsonObject many = stageOf(summary, QStringLiteral("many"));
    EXPECT_EQ(many.value(QStringLiteral("count")).toInteger(), 3000);
    // (1 + 3000) / 2 is the mean of all samples; the last 2048 alone would give 1976.5.
    EXPECT_DOUBLE_EQ(many.value(QStringLiteral("mean_us")).toDouble(), 1500.5);
    EXPECT_EQ(many.value(QStringLiteral("max_us")).toInteger(), 3000);
    // The window holds 953..3000; its median is 953 + floor(2047 / 2).
    EXPECT_EQ(many.value(QStringLiteral("p50_us")).toInteger(), 953 + 1023);

    // The input is unsorted on purpose of the check: in order it is 10, 20, and floor(1 * 0.99) =
    // 0 picks 10.
    EXPECT_EQ(cameraPerfPercentile({20, 10}, 99), 10);
    // Without samples the result is 0, and no element is read.
    EXPECT_EQ(cameraPerfPercentile({}, 50), 0);
}

} // namespace
