#pragma once

#include <QLineF>
#include <QList>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace doc::imaging::detail {

// NaN sorts after every number, so partial selections over measured values
// always see a strict weak order.
inline bool nanLastLess(double a, double b)
{
    if (std::isnan(a)) {
        return false;
    }
    return std::isnan(b) || a < b;
}

// The value of rank n / 2 (the upper of the middle two for an even count);
// a default value for none. Takes the values by copy: the selection
// reorders them.
template <typename Values>
auto upperMedian(Values values) -> std::decay_t<decltype(*std::begin(values))>
{
    if (std::empty(values)) {
        return {};
    }
    const auto middle = std::begin(values) + std::ssize(values) / 2;
    std::nth_element(std::begin(values), middle, std::end(values), nanLastLess);
    return *middle;
}

// The middle value, or the mean of the middle two; 0 for none.
template <typename Values>
double median(Values values)
{
    const auto n = std::ssize(values);
    if (n == 0) {
        return 0.0;
    }
    const auto upper = std::begin(values) + n / 2;
    std::nth_element(std::begin(values), upper, std::end(values), nanLastLess);
    if (n % 2 == 1) {
        return double(*upper);
    }
    return (double(*std::max_element(std::begin(values), upper, nanLastLess)) + double(*upper)) / 2.0;
}

inline double polylineLength(const QList<QPointF>& polyline)
{
    double length = 0.0;
    for (qsizetype i = 1; i < polyline.size(); ++i) {
        length += QLineF(polyline[i - 1], polyline[i]).length();
    }
    return length;
}

} // namespace doc::imaging::detail
