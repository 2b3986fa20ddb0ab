/*
 * Checks boundedSort from two sides. With a proper ordering, equal keys must keep their input
 * order; with comparisons that contradict themselves, elements may land in any order but none may
 * be lost or doubled.
 */
#include "doc-imaging/detail/bounded_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

using doc::imaging::detail::boundedSort;

namespace {

TEST(BoundedSort, SortsStablyWithAConsistentComparison)
{
    std::vector<std::pair<int, int>> items;
    std::mt19937 random(4);
    for (int i = 0; i < 500; ++i) {
        items.emplace_back(int(random() % 20), i);
    }
    boundedSort(items, [](const auto& a, const auto& b) { return a.first < b.first; });
    // The pairs' own operator< compares the key first and the index second, so this passes only if
    // equal keys kept their insertion order.
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
}

TEST(BoundedSort, StaysAPermutationWhateverTheComparisonAnswers)
{
    // Random answers and NaN keys are no strict weak order; the result must
    // still hold every element exactly once.
    std::mt19937 random(9);
    std::vector<int> values(300);
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = int(i);
    }
    boundedSort(values, [&random](int, int) { return random() % 2 == 0; });
    std::vector<int> sorted = values;
    // Sorting a copy of 0 to 299 must give back i at place i, which exposes a lost or repeated
    // value.
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i) {
        ASSERT_EQ(sorted[i], int(i));
    }

    std::vector<double> keys = {3.0, std::numeric_limits<double>::quiet_NaN(), 1.0, 2.0,
                                std::numeric_limits<double>::quiet_NaN(), 0.5};
    boundedSort(keys, [](double a, double b) { return a < b; });
    // NaN equals nothing, itself included, so the NaNs are counted apart from the finite keys.
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](double v) { return std::isnan(v); }), 2);
    std::vector<double> finite;
    std::copy_if(keys.begin(), keys.end(), std::back_inserter(finite), [](double v) { return !std::isnan(v); });
    std::sort(finite.begin(), finite.end());
    EXPECT_EQ(finite, (std::vector<double>{0.5, 1.0, 2.0, 3.0}));
}

} // namespace
