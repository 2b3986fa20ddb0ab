/*
 * Pins down how the medians treat even, odd, empty and NaN-bearing samples, and that a polyline's
 * length is the sum of its segments.
 */
#include "doc-imaging/detail/sample_statistics.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace doc::imaging::detail;

TEST(SampleStatistics, MediansOfEvenOddAndEmptySamples)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_DOUBLE_EQ(median(std::vector<double>{}), 0.0);
    EXPECT_DOUBLE_EQ(median(std::vector<double>{5, 1, 3}), 3.0);
    // Sorted this is 1, 2, 3, 4, and the two middle values average to 2.5.
    EXPECT_DOUBLE_EQ(median(QList<double>{4, 1, 3, 2}), 2.5);
    EXPECT_DOUBLE_EQ(median(QList<int>{640, 600, 700, 610}), 625.0);
    // A NaN counts as the largest value instead of breaking the selection.
    EXPECT_DOUBLE_EQ(median(std::vector<double>{nan, 2, 1}), 2.0);

    EXPECT_DOUBLE_EQ(upperMedian(std::vector<double>{}), 0.0);
    // The higher middle value is taken without averaging, 3 here.
    EXPECT_DOUBLE_EQ(upperMedian(std::vector<double>{4, 1, 3, 2}), 3.0);
    EXPECT_EQ(upperMedian(std::vector<unsigned char>{9, 200, 30}), 30);
    EXPECT_DOUBLE_EQ(upperMedian(std::vector<double>{nan, 3, 1}), 3.0);
}

TEST(SampleStatistics, PolylineLength)
{
    EXPECT_DOUBLE_EQ(polylineLength({}), 0.0);
    EXPECT_DOUBLE_EQ(polylineLength({{4, 4}}), 0.0);
    // 5 for the 3-4-5 diagonal plus 6 straight up.
    EXPECT_DOUBLE_EQ(polylineLength({{0, 0}, {3, 4}, {3, 10}}), 11.0);
}
