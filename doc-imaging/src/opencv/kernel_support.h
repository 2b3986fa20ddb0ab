#pragma once

#include <QColorSpace>
#include <QImage>

#include <opencv2/core.hpp>

#include <cmath>
#include <new>

namespace doc::imaging::detail {

// Kernels hand their callers a result record, never an exception: an OpenCV
// error or a failed allocation inside body() becomes `failure`.
template <typename Result, typename Body>
Result guardedKernel(Result failure, const Body& body)
{
    try {
        return body();
    } catch (const cv::Exception&) {
        return failure;
    } catch (const std::bad_alloc&) {
        return failure;
    }
}

// Each body call owns the destination rows [begin, end) and takes no lock.
template <typename Body>
void forEachRowRange(int rows, const Body& body)
{
    cv::parallel_for_(cv::Range(0, rows), [&body](const cv::Range& range) { body(range.start, range.end); });
}

// Nearest integer, halves away from zero.
inline int roundAway(double v)
{
    return static_cast<int>(std::lround(v));
}

// Resolution and colour space of the page travel with its processed copy.
inline void copyResolutionAndColorSpace(const QImage& from, QImage& to)
{
    to.setDotsPerMeterX(from.dotsPerMeterX());
    to.setDotsPerMeterY(from.dotsPerMeterY());
    to.setColorSpace(from.colorSpace());
}

} // namespace doc::imaging::detail
