#pragma once

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace doc::imaging::detail {

// Merge sort that stays inside the range whatever the comparison answers:
// reading orders and NaN-bearing keys are not strict weak orders, and
// std::sort may run past the range end on such comparisons.
template <typename RandomIt, typename Less>
void boundedSort(RandomIt first, RandomIt last, Less less)
{
    using Value = typename std::iterator_traits<RandomIt>::value_type;
    using Index = typename std::iterator_traits<RandomIt>::difference_type;
    const Index count = std::distance(first, last);
    if (count < 2) {
        return;
    }
    std::vector<Value> buffer;
    buffer.reserve(size_t(count));
    for (Index width = 1; width < count; width *= 2) {
        for (Index lo = 0; lo < count - width; lo += 2 * width) {
            const auto mid = lo + width;
            const auto hi = std::min(lo + 2 * width, count);
            buffer.clear();
            auto left = lo;
            auto right = mid;
            while (left < mid && right < hi) {
                // Take from the right only when it is strictly smaller, so
                // equal elements keep their order.
                if (less(first[right], first[left])) {
                    buffer.push_back(std::move(first[right++]));
                } else {
                    buffer.push_back(std::move(first[left++]));
                }
            }
            while (left < mid) {
                buffer.push_back(std::move(first[left++]));
            }
            while (right < hi) {
                buffer.push_back(std::move(first[right++]));
            }
            std::move(buffer.begin(), buffer.end(), first + lo);
        }
    }
}

template <typename Container, typename Less>
void boundedSort(Container& container, Less less)
{
    boundedSort(container.begin(), container.end(), less);
}

} // namespace doc::imaging::detail
