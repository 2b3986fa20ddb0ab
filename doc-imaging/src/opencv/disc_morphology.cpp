/*
 * Replaces a two-dimensional disc filter with cheap row operations. A source row is widened step
 * by step, level d holding for a pixel the extreme over d pixels to either side. An output row is
 * then the extreme over the 2r+1 source rows around it, read at the level that matches the disc's
 * half-width in that row. Threads take ranges of rows, and a range keeps its own ring of widened
 * rows, so the ranges share just the input.
 */
#include "doc-imaging/src/opencv/disc_morphology.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace doc::imaging::detail {

namespace {

struct MaxOp {
    // Neutral value for a maximum, so an output row can start from it; 255 does the same for the
    // minimum.
    static constexpr uchar identity = 0;
    static uchar apply(uchar a, uchar b) { return std::max(a, b); }
#if CV_SIMD
    static cv::v_uint8 apply(const cv::v_uint8& a, const cv::v_uint8& b) { return cv::v_max(a, b); }
#endif
};

struct MinOp {
    static constexpr uchar identity = 255;
    static uchar apply(uchar a, uchar b) { return std::min(a, b); }
#if CV_SIMD
    static cv::v_uint8 apply(const cv::v_uint8& a, const cv::v_uint8& b) { return cv::v_min(a, b); }
#endif
};

// Half-width of every row of the disc element: row i covers columns
// centre - halfWidth[i] .. centre + halfWidth[i].
std::vector<int> discRowHalfWidths(int radius)
{
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * radius + 1, 2 * radius + 1));
    std::vector<int> halfWidths(static_cast<size_t>(element.rows));
    for (int i = 0; i < element.rows; ++i) {
        // Relies on the set pixels of a row being one centred run of odd length 2h + 1. Radius 1
        // has rows of 1, 3 and 1 pixels, which give 0, 1, 0.
        halfWidths[static_cast<size_t>(i)] = (cv::countNonZero(element.row(i)) - 1) / 2;
    }
    return halfWidths;
}

// out = op of in[x - 1], in[x], in[x + 1], the neighbours beyond the row
// ends left out.
template <typename Op>
void widen(const uchar* in, uchar* out, int width)
{
    // With one column, in[1] and in[width - 2] would lie outside the row.
    if (width == 1) {
        out[0] = in[0];
        return;
    }
    out[0] = Op::apply(in[0], in[1]);
    out[width - 1] = Op::apply(in[width - 2], in[width - 1]);
    int x = 1;
#if CV_SIMD
    const int lanes = cv::v_uint8::nlanes;
    // The bound is width - 1 because the load at x + 1 must also stay inside the row.
    for (; x + lanes <= width - 1; x += lanes) {
        cv::v_store(out + x, Op::apply(Op::apply(cv::vx_load(in + x - 1), cv::vx_load(in + x)), cv::vx_load(in + x + 1)));
    }
#endif
    for (; x < width - 1; ++x) {
        out[x] = Op::apply(Op::apply(in[x - 1], in[x]), in[x + 1]);
    }
}

template <typename Op>
void combine(uchar* acc, const uchar* row, int width)
{
    int x = 0;
#if CV_SIMD
    const int lanes = cv::v_uint8::nlanes;
    for (; x + lanes <= width; x += lanes) {
        cv::v_store(acc + x, Op::apply(cv::vx_load(acc + x), cv::vx_load(row + x)));
    }
#endif
    for (; x < width; ++x) {
        acc[x] = Op::apply(acc[x], row[x]);
    }
}

template <typename Op>
void discFilter(const cv::Mat& source, cv::Mat& result, int radius)
{
    CV_Assert(source.type() == CV_8UC1 && radius >= 0);
    // Filtering in place needs a copy, since finished output rows would overwrite source rows
    // still to be read.
    const cv::Mat input = source.data == result.data ? source.clone() : source;
    result.create(input.size(), CV_8UC1);
    const int rows = input.rows;
    const int width = input.cols;
    const std::vector<int> halfWidths = discRowHalfWidths(radius);
    const int window = 2 * radius + 1;
    const size_t levelSize = static_cast<size_t>(width);
    const size_t slotSize = levelSize * static_cast<size_t>(radius + 1);

    const auto body = [&](const cv::Range& range) {
        // Ring of source rows, each widened by 0 .. radius pixels.
        std::vector<uchar> ring(slotSize * static_cast<size_t>(window));
        // Consecutive rows within one window get different slots. With radius 2 (window 5), row 12
        // replaces row 7 in slot 2 when y is 10, which needs just rows 8 to 12.
        const auto slot = [&](int sourceRow) { return ring.data() + slotSize * static_cast<size_t>(sourceRow % window); };
        int next = std::max(0, range.start - radius);
        for (int y = range.start; y < range.end; ++y) {
            for (; next <= std::min(rows - 1, y + radius); ++next) {
                uchar* levels = slot(next);
                std::copy_n(input.ptr<uchar>(next), width, levels);
                for (int d = 1; d <= radius; ++d) {
                    widen<Op>(levels + levelSize * static_cast<size_t>(d - 1), levels + levelSize * static_cast<size_t>(d), width);
                }
            }
            uchar* out = result.ptr<uchar>(y);
            std::fill_n(out, width, Op::identity);
            for (int i = 0; i < window; ++i) {
                const int sourceRow = y + i - radius;
                if (sourceRow < 0 || sourceRow >= rows) {
                    continue;
                }
                combine<Op>(out, slot(sourceRow) + levelSize * static_cast<size_t>(halfWidths[static_cast<size_t>(i)]), width);
            }
        }
    };
    // One stripe per thread, as a stripe has to widen up to radius rows before its start again.
    cv::parallel_for_(cv::Range(0, rows), body, std::max(1, cv::getNumThreads()));
}

} // namespace

void dilateDisc(const cv::Mat& source, cv::Mat& result, int radius)
{
    discFilter<MaxOp>(source, result, radius);
}

void erodeDisc(const cv::Mat& source, cv::Mat& result, int radius)
{
    discFilter<MinOp>(source, result, radius);
}

void closeDisc(const cv::Mat& source, cv::Mat& result, int radius)
{
    cv::Mat dilated;
    dilateDisc(source, dilated, radius);
    erodeDisc(dilated, result, radius);
}

} // namespace doc::imaging::detail
