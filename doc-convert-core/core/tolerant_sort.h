#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace doc::convert {

// A stable sort that stays memory-safe for comparators that are not strict
// weak orderings (the tolerance-based reading orders): insertion sort for up
// to 32 elements, merge sort with a buffer of half the range beyond. Every
// access is bounded by the range itself, so an inconsistent comparator only
// affects the order, never memory.
template <typename RandomIt, typename Less>
void tolerantStableSort(RandomIt first, RandomIt last, Less less)
{
    using Value = typename std::iterator_traits<RandomIt>::value_type;
    const auto count = static_cast<std::size_t>(last - first);
    if (count < 2) {
        return;
    }
    if (count <= 32) {
        for (RandomIt it = first + 1; it != last; ++it) {
            if (!less(*it, *(it - 1))) {
                continue;
            }
            Value moving = std::move(*it);
            RandomIt hole = it;
            do {
                *hole = std::move(*(hole - 1));
                --hole;
            } while (hole != first && less(moving, *(hole - 1)));
            *hole = std::move(moving);
        }
        return;
    }

    const RandomIt middle = first + static_cast<std::ptrdiff_t>(count / 2);
    tolerantStableSort(first, middle, less);
    tolerantStableSort(middle, last, less);
    if (!less(*middle, *(middle - 1))) {
        return;
    }

    std::vector<Value> left;
    left.reserve(count / 2);
    for (RandomIt it = first; it != middle; ++it) {
        left.push_back(std::move(*it));
    }
    auto l = left.begin();
    RandomIt r = middle;
    RandomIt out = first;
    // Right elements move only when strictly less, which keeps the sort stable.
    while (l != left.end() && r != last) {
        if (less(*r, *l)) {
            *out++ = std::move(*r++);
        } else {
            *out++ = std::move(*l++);
        }
    }
    while (l != left.end()) {
        *out++ = std::move(*l++);
    }
}

} // namespace doc::convert

namespace doc::convert {

// Line-by-line order of boxes (anything with x, y and height): by centre line
// when the centres differ by more than max(4, 0.45 x the smaller height),
// else by x. Not transitive; sort with tolerantStableSort only.
template <typename Box>
bool boxReadingOrderLess(const Box& a, const Box& b)
{
    const double tolerance = std::max(4.0, 0.45 * std::min(a.height, b.height));
    const double dy = (a.y + a.height / 2.0) - (b.y + b.height / 2.0);
    if (dy > tolerance || -dy > tolerance) {
        return dy < 0.0;
    }
    return a.x < b.x;
}

} // namespace doc::convert
