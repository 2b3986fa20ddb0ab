#pragma once

#include <array>
#include <cstddef>

namespace doc::imaging::detail {

// Indices of the top-left, top-right, bottom-right and bottom-left corners of
// four points: smallest x + y, smallest y - x, largest x + y, largest y - x.
// Comparisons are strict, so the earliest point wins a tie; one point may
// fill two roles.
template <typename Points, typename X, typename Y>
std::array<size_t, 4> cornerRoles(const Points& points, X x, Y y)
{
    std::array<size_t, 4> roles{0, 0, 0, 0};
    const auto sum = [&](size_t i) { return double(x(points[i])) + double(y(points[i])); };
    const auto diff = [&](size_t i) { return double(y(points[i])) - double(x(points[i])); };
    for (size_t i = 1; i < 4; ++i) {
        if (sum(i) < sum(roles[0])) {
            roles[0] = i;
        }
        if (diff(i) < diff(roles[1])) {
            roles[1] = i;
        }
        if (sum(i) > sum(roles[2])) {
            roles[2] = i;
        }
        if (diff(i) > diff(roles[3])) {
            roles[3] = i;
        }
    }
    return roles;
}

} // namespace doc::imaging::detail
