#include "doc-imaging/src/opencv/auto_color_optimizer.h"

#include "doc-imaging/cv_engine.h"
#include "doc-imaging/src/opencv/kernel_support.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace doc::imaging {

namespace {

constexpr int kSumLevels = 766; // every value of B + G + R

// What one pass over the page gathers: for every value of B + G + R the
// number of pixels and their channel sums, and the range of each channel.
struct PageStatistics {
    std::array<std::uint64_t, kSumLevels> count{};
    std::array<std::array<std::uint64_t, 3>, kSumLevels> sum{};
    std::array<int, 3> low{255, 255, 255};
    std::array<int, 3> high{0, 0, 0};

    void add(const PageStatistics& other)
    {
        for (size_t v = 0; v < kSumLevels; ++v) {
            count[v] += other.count[v];
            for (size_t c = 0; c < 3; ++c) {
                sum[v][c] += other.sum[v][c];
            }
        }
        for (size_t c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], other.low[c]);
            high[c] = std::max(high[c], other.high[c]);
        }
    }
};

PageStatistics pageStatistics(const cv::Mat& input)
{
    const int rows = input.rows;
    const int cols = input.cols;
    // Fixed stripes, each with its own counters: the integer sums are the
    // same whatever the thread count.
    const int stripes = std::min(rows, 64);
    std::vector<PageStatistics> parts(static_cast<size_t>(stripes));
    cv::parallel_for_(cv::Range(0, stripes), [&](const cv::Range& range) {
        for (int s = range.start; s < range.end; ++s) {
            PageStatistics& part = parts[static_cast<size_t>(s)];
            const int begin = static_cast<int>(static_cast<std::int64_t>(rows) * s / stripes);
            const int end = static_cast<int>(static_cast<std::int64_t>(rows) * (s + 1) / stripes);
            for (int y = begin; y < end; ++y) {
                const uchar* p = input.ptr<uchar>(y);
                for (int x = 0; x < cols; ++x, p += 3) {
                    const size_t level = static_cast<size_t>(p[0] + p[1] + p[2]);
                    ++part.count[level];
                    for (size_t c = 0; c < 3; ++c) {
                        part.sum[level][c] += p[c];
                        part.low[c] = std::min<int>(part.low[c], p[c]);
                        part.high[c] = std::max<int>(part.high[c], p[c]);
                    }
                }
            }
        }
    });
    PageStatistics total;
    for (const PageStatistics& part : parts) {
        total.add(part);
    }
    return total;
}

// Channel means (B, G, R) of the pixels whose B + G + R lies in the top 5 %
// of the page.
std::array<double, 3> whitePatchMeans(const PageStatistics& stats, int rows, int cols)
{
    const float wanted = static_cast<float>(cols) * (static_cast<float>(rows) * 0.05f);
    std::uint64_t counted = 0;
    std::array<std::uint64_t, 3> sum{};
    for (int v = kSumLevels - 1; v >= 0; --v) {
        counted += stats.count[static_cast<size_t>(v)];
        for (size_t c = 0; c < 3; ++c) {
            sum[c] += stats.sum[static_cast<size_t>(v)][c];
        }
        if (static_cast<double>(counted) > static_cast<double>(wanted)) {
            break;
        }
    }
    const double n = static_cast<double>(counted);
    return {static_cast<double>(sum[0]) / n, static_cast<double>(sum[1]) / n, static_cast<double>(sum[2]) / n};
}

// Per-channel white-balance table: the bright pixels average 250.
cv::Mat whiteBalanceTable(const std::array<double, 3>& means)
{
    cv::Mat table(1, 256, CV_8UC3);
    for (int v = 0; v < 256; ++v) {
        cv::Vec3b& entry = table.at<cv::Vec3b>(0, v);
        for (int c = 0; c < 3; ++c) {
            if (means[c] > 0.0) {
                const double scaled = static_cast<double>(static_cast<float>(v) * 250.0f) / means[c];
                entry[c] = static_cast<uchar>(std::min(255, static_cast<int>(scaled)));
            } else {
                entry[c] = static_cast<uchar>(v);
            }
        }
    }
    return table;
}

void morphologyPass(bool dilate, const cv::Mat& source, int size, cv::Mat& result)
{
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(size, size));
    if (dilate) {
        cv::dilate(source, result, kernel);
    } else {
        cv::erode(source, result, kernel);
    }
}

void morphologyEnvelope(const cv::Mat& source, cv::Mat& result, bool dilate)
{
    cv::Mat pass19;
    cv::Mat pass13;
    cv::Mat pass7;
    morphologyPass(dilate, source, 19, pass19);
    morphologyPass(dilate, source, 13, pass13);
    morphologyPass(dilate, source, 7, pass7);
    const cv::Mat mean = (pass19 + pass13 + pass7) * (1.0 / 3.0);
    cv::blur(mean, result, cv::Size(13, 13), cv::Point(-1, -1), cv::BORDER_DEFAULT);
}

void localDeviation(const cv::Mat& source, cv::Mat& result, const cv::Mat& reference)
{
    const cv::Mat difference = source - reference;
    cv::Mat squared;
    cv::pow(difference, 2.0, squared);
    cv::Mat blurred;
    cv::blur(squared, blurred, cv::Size(13, 13), cv::Point(-1, -1), cv::BORDER_DEFAULT);
    cv::pow(cv::abs(blurred), 0.5, result);
    result = cv::max(result, 60.0);
}

// One output coordinate of an INTER_LINEAR resize: the two source samples
// and their weights, with OpenCV's pixel-centre mapping and edge clamping.
struct LinearTap {
    int i0 = 0;
    int i1 = 0;
    float w0 = 1.0f;
    float w1 = 0.0f;
};

std::vector<LinearTap> linearTaps(int target, int source)
{
    const double scale = 1.0 / (static_cast<double>(target) / source);
    std::vector<LinearTap> taps(static_cast<size_t>(target));
    for (int d = 0; d < target; ++d) {
        float f = static_cast<float>((d + 0.5) * scale - 0.5);
        int s = cvFloor(f);
        f -= static_cast<float>(s);
        if (s < 0) {
            s = 0;
            f = 0.0f;
        }
        if (s >= source - 1) {
            s = source - 1;
            f = 0.0f;
        }
        taps[static_cast<size_t>(d)] = {s, std::min(s + 1, source - 1), 1.0f - f, f};
    }
    return taps;
}

// The four envelope maps brought up to full size by INTER_LINEAR, one row
// at a time: each map row is widened once, and a full-size row is the
// blend of two widened rows, so no full-size float map is ever stored.
class EnvelopeRows {
public:
    EnvelopeRows(const std::array<const cv::Mat*, 4>& maps, cv::Size target)
        : m_width(target.width)
        , m_rows(linearTaps(target.height, maps[0]->rows))
    {
        const std::vector<LinearTap> columns = linearTaps(target.width, maps[0]->cols);
        for (size_t k = 0; k < 4; ++k) {
            const cv::Mat& map = *maps[k];
            m_wide[k].create(map.rows, target.width, CV_32F);
            for (int y = 0; y < map.rows; ++y) {
                const float* source = map.ptr<float>(y);
                float* out = m_wide[k].ptr<float>(y);
                for (int x = 0; x < target.width; ++x) {
                    const LinearTap& t = columns[static_cast<size_t>(x)];
                    out[x] = source[t.i0] * t.w0 + source[t.i1] * t.w1;
                }
            }
        }
    }

    // The two widened rows of each map that full-size row y blends, and
    // their weights.
    struct Blend {
        std::array<const float*, 4> upper{};
        std::array<const float*, 4> lower{};
        float w0 = 1.0f;
        float w1 = 0.0f;
    };

    Blend blend(int y) const
    {
        const LinearTap& t = m_rows[static_cast<size_t>(y)];
        Blend b;
        for (size_t k = 0; k < 4; ++k) {
            b.upper[k] = m_wide[k].ptr<float>(t.i0);
            b.lower[k] = m_wide[k].ptr<float>(t.i1);
        }
        b.w0 = t.w0;
        b.w1 = t.w1;
        return b;
    }

private:
    int m_width;
    std::vector<LinearTap> m_rows;
    std::array<cv::Mat, 4> m_wide;
};

// The brightness plane of `hsv` as float, reduced to `size` by INTER_LINEAR
// (the same taps and float arithmetic as cv::resize, without a full-size
// float copy).
cv::Mat reducedValue(const cv::Mat& hsv, cv::Size size)
{
    const std::vector<LinearTap> columns = linearTaps(size.width, hsv.cols);
    const std::vector<LinearTap> rows = linearTaps(size.height, hsv.rows);
    cv::Mat small(size, CV_32F);
    std::vector<float> upper(static_cast<size_t>(size.width));
    std::vector<float> lower(static_cast<size_t>(size.width));
    const auto widen = [&columns](const uchar* pixels, std::vector<float>& out) {
        for (size_t x = 0; x < columns.size(); ++x) {
            const LinearTap& t = columns[x];
            out[x] = static_cast<float>(pixels[3 * t.i0 + 2]) * t.w0 + static_cast<float>(pixels[3 * t.i1 + 2]) * t.w1;
        }
    };
    for (int y = 0; y < size.height; ++y) {
        const LinearTap& t = rows[static_cast<size_t>(y)];
        widen(hsv.ptr<uchar>(t.i0), upper);
        widen(hsv.ptr<uchar>(t.i1), lower);
        float* out = small.ptr<float>(y);
        for (int x = 0; x < size.width; ++x) {
            out[x] = upper[static_cast<size_t>(x)] * t.w0 + lower[static_cast<size_t>(x)] * t.w1;
        }
    }
    return small;
}

// One full-size row of the evened brightness, clipped to 0..255, and its
// range. The vector and scalar paths do the same IEEE operations in the
// same order, so every lane gives the scalar result.
std::pair<float, float> evenRowValues(const EnvelopeRows::Blend& r, const float* value, float* out, int width)
{
    int x = 0;
    float low = 255.0f;
    float high = 0.0f;
#if CV_SIMD
    const int lanes = cv::v_float32::nlanes;
    const cv::v_float32 w0 = cv::vx_setall_f32(r.w0);
    const cv::v_float32 w1 = cv::vx_setall_f32(r.w1);
    const cv::v_float32 gainDarkTop = cv::vx_setall_f32(45.0f);
    const cv::v_float32 gainBrightTop = cv::vx_setall_f32(15.0f);
    const cv::v_float32 epsilon = cv::vx_setall_f32(1e-7f);
    const cv::v_float32 three = cv::vx_setall_f32(3.0f);
    const cv::v_float32 top = cv::vx_setall_f32(255.0f);
    const cv::v_float32 zero = cv::vx_setzero_f32();
    cv::v_float32 lows = top;
    cv::v_float32 highs = zero;
    for (; x <= width - lanes; x += lanes) {
        const cv::v_float32 dark = cv::vx_load(r.upper[0] + x) * w0 + cv::vx_load(r.lower[0] + x) * w1;
        const cv::v_float32 bright = cv::vx_load(r.upper[1] + x) * w0 + cv::vx_load(r.lower[1] + x) * w1;
        const cv::v_float32 spreadDark = cv::vx_load(r.upper[2] + x) * w0 + cv::vx_load(r.lower[2] + x) * w1;
        const cv::v_float32 spreadBright = cv::vx_load(r.upper[3] + x) * w0 + cv::vx_load(r.lower[3] + x) * w1;
        const cv::v_float32 v = cv::vx_load(value + x);
        const cv::v_float32 lift = (v - dark) * (gainDarkTop / (spreadDark + epsilon));
        const cv::v_float32 push = (bright - v) * (gainBrightTop / (spreadBright + epsilon));
        const cv::v_float32 clipped = cv::v_max(cv::v_min(v + three * (lift - push), top), zero);
        cv::v_store(out + x, clipped);
        lows = cv::v_min(lows, clipped);
        highs = cv::v_max(highs, clipped);
    }
    low = cv::v_reduce_min(lows);
    high = cv::v_reduce_max(highs);
#endif
    for (; x < width; ++x) {
        const float dark = r.upper[0][x] * r.w0 + r.lower[0][x] * r.w1;
        const float bright = r.upper[1][x] * r.w0 + r.lower[1][x] * r.w1;
        const float spreadDark = r.upper[2][x] * r.w0 + r.lower[2][x] * r.w1;
        const float spreadBright = r.upper[3][x] * r.w0 + r.lower[3][x] * r.w1;
        const float v = value[x];
        const float lift = (v - dark) * (45.0f / (spreadDark + 1e-7f));
        const float push = (bright - v) * (15.0f / (spreadBright + 1e-7f));
        out[x] = std::max(std::min(v + 3.0f * (lift - push), 255.0f), 0.0f);
        low = std::min(low, out[x]);
        high = std::max(high, out[x]);
    }
    return {low, high};
}

// Brightness evened out against the light and dark envelopes: V pushed
// away from the dark envelope and towards the light one, each step scaled
// by the local spread; saturation lowered by 20. Rewrites `hsv` in place.
void evenBrightness(cv::Mat& hsv)
{
    const cv::Size full = hsv.size();
    const cv::Size reduced = full.height < 21 || full.width < 21 ? full : cv::Size(full.width / 20, full.height / 20);
    const cv::Mat small = reducedValue(hsv, reduced);
    cv::Mat holed = small.clone();
    for (int y = 0; y < holed.rows; y += 3) {
        float* row = holed.ptr<float>(y);
        for (int x = 0; x < holed.cols; x += 3) {
            row[x] = 0.0f;
        }
    }
    cv::Mat dark;
    cv::Mat bright;
    morphologyEnvelope(holed, dark, false);
    morphologyEnvelope(holed, bright, true);
    cv::Mat spreadDark;
    cv::Mat spreadBright;
    localDeviation(small, spreadDark, dark);
    localDeviation(small, spreadBright, bright);
    const EnvelopeRows envelopes({&dark, &bright, &spreadDark, &spreadBright}, full);

    // Two passes over the same arithmetic: the first finds the range of the
    // new brightness, the second writes it stretched. Cheaper than keeping
    // a full-size float map.
    const auto evenRow = [&envelopes, &hsv](int y, std::vector<float>& value, std::vector<float>& out) {
        const int width = hsv.cols;
        value.resize(static_cast<size_t>(width));
        out.resize(static_cast<size_t>(width));
        const uchar* pixels = hsv.ptr<uchar>(y);
        for (int x = 0; x < width; ++x) {
            value[static_cast<size_t>(x)] = pixels[3 * x + 2];
        }
        return evenRowValues(envelopes.blend(y), value.data(), out.data(), width);
    };

    std::vector<float> rowLow(static_cast<size_t>(full.height));
    std::vector<float> rowHigh(static_cast<size_t>(full.height));
    detail::forEachRowRange(full.height, [&](int begin, int end) {
        std::vector<float> value;
        std::vector<float> out;
        for (int y = begin; y < end; ++y) {
            const auto [low, high] = evenRow(y, value, out);
            rowLow[static_cast<size_t>(y)] = low;
            rowHigh[static_cast<size_t>(y)] = high;
        }
    });
    const float low = *std::min_element(rowLow.begin(), rowLow.end());
    const float high = *std::max_element(rowHigh.begin(), rowHigh.end());

    // Stretch to 0..255 as cv::normalize does. A page of one brightness (a
    // uniform red sheet) gives a constant map, which stretching would turn
    // black: it keeps its values.
    float a = 1.0f;
    float b = 0.0f;
    if (low < high) {
        const double scale = 255.0 * (1.0 / (static_cast<double>(high) - low));
        a = static_cast<float>(scale);
        b = static_cast<float>(-low * scale);
    }
    detail::forEachRowRange(full.height, [&](int begin, int end) {
        std::vector<float> value;
        std::vector<float> out;
        for (int y = begin; y < end; ++y) {
            evenRow(y, value, out);
            uchar* pixels = hsv.ptr<uchar>(y);
            for (int x = 0; x < full.width; ++x) {
                pixels[3 * x + 1] = cv::saturate_cast<uchar>(pixels[3 * x + 1] - 20);
                pixels[3 * x + 2] = cv::saturate_cast<uchar>(out[static_cast<size_t>(x)] * a + b);
            }
        }
    });
}

cv::Mat optimizeBgr(const cv::Mat& input)
{
    CV_Assert(!input.empty() && input.type() == CV_8UC3);

    const PageStatistics stats = pageStatistics(input);
    const cv::Mat balance = whiteBalanceTable(whitePatchMeans(stats, input.rows, input.cols));
    // The tables never decrease, so the balanced page's range follows from
    // each channel's range.
    int low = 255;
    int high = 0;
    for (int c = 0; c < 3; ++c) {
        low = std::min<int>(low, balance.at<cv::Vec3b>(0, stats.low[static_cast<size_t>(c)])[c]);
        high = std::max<int>(high, balance.at<cv::Vec3b>(0, stats.high[static_cast<size_t>(c)])[c]);
    }
    if (low >= high) {
        return input.clone();
    }
    // The min-max stretch over all channels, as cv::normalize computes it,
    // folded into the white-balance tables: one pass writes the stretched,
    // balanced page.
    const double scale = 255.0 * (1.0 / (static_cast<double>(high) - low));
    cv::Mat stretched;
    balance.convertTo(stretched, CV_8U, scale, -low * scale);
    cv::Mat work;
    cv::LUT(input, stretched, work);

    cv::Mat hsv;
    cv::cvtColor(work, hsv, cv::COLOR_BGR2HSV);
    evenBrightness(hsv);
    // The white-balanced copy is no longer needed: its buffer takes the
    // result.
    cv::cvtColor(hsv, work, cv::COLOR_HSV2BGR);
    return work;
}

// The brightness tone table of enhanceColors, or empty when the lit pixels
// give no usable range.
cv::Mat toneTable(const cv::Mat& value)
{
    cv::Mat lit;
    cv::threshold(value, lit, 30, 1, cv::THRESH_BINARY);
    cv::Mat histogram;
    const int channels[] = {0};
    const int bins[] = {256};
    const float range[] = {0.0f, 256.0f};
    const float* ranges[] = {range};
    cv::calcHist(&value, 1, channels, lit, histogram, 1, bins, ranges, true, false);

    float total = 0.0f;
    for (int i = 0; i < 256; ++i) {
        total += histogram.at<float>(i);
    }
    if (total <= 1.0f) {
        return {};
    }
    const auto lowTarget = static_cast<float>(std::floor(0.01 * total));
    const auto highTarget = static_cast<float>(std::floor(0.95 * total));
    int lo = -1;
    int hi = -1;
    float running = 0.0f;
    for (int i = 0; i < 256; ++i) {
        running += histogram.at<float>(i);
        if (lo < 0 && running >= lowTarget) {
            lo = i;
        }
        if (hi < 0 && running >= highTarget) {
            hi = i;
        }
    }
    if (lo < 0 || hi <= lo) {
        return {};
    }

    const int black = std::min(lo, 51);
    cv::Mat table(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i) {
        float s = 0.0f;
        if (i <= black) {
            s = 0.0f;
        } else if (i >= hi) {
            s = 255.0f;
        } else {
            s = (static_cast<float>(i - black) / static_cast<float>(hi - black)) * 255.0f;
        }
        // 8.716… = 242.25 / 255^0.6: the curve tops out at 242.
        table.at<uchar>(i) = static_cast<uchar>(static_cast<double>(std::pow(s, 0.6f)) * 8.716449737548828);
    }
    return table;
}

} // namespace

QImage autoOptimizeColors(const QImage& source)
{
    if (source.isNull()) {
        return {};
    }
    return detail::guardedKernel(QImage(), [&source] {
        QImage image = CvEngine::matToQImage(optimizeBgr(CvEngine::qImageToMat(source)));
        if (!image.isNull()) {
            detail::copyResolutionAndColorSpace(source, image);
        }
        return image;
    });
}

QImage enhanceColors(const QImage& source)
{
    if (source.isNull()) {
        return {};
    }
    return detail::guardedKernel(QImage(), [&source] {
        const cv::Mat bgr = CvEngine::qImageToMat(source);
        cv::Mat hsv;
        // The RGB code on a BGR matrix, undone below by its matching
        // inverse, so only the brightness plane matters here.
        cv::cvtColor(bgr, hsv, cv::COLOR_RGB2HSV);
        std::vector<cv::Mat> planes;
        cv::split(hsv, planes);
        const cv::Mat table = toneTable(planes[2]);
        if (table.empty()) {
            return source;
        }
        cv::LUT(planes[2], table, planes[2]);
        cv::merge(planes, hsv);
        cv::Mat toned;
        cv::cvtColor(hsv, toned, cv::COLOR_HSV2RGB);
        QImage image = CvEngine::matToQImage(toned);
        if (image.isNull()) {
            return image;
        }
        if (source.hasAlphaChannel()) {
            const QImage alpha = source.convertToFormat(QImage::Format_ARGB32);
            image = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y) {
                const auto* from = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
                auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    to[x] = (to[x] & 0x00FFFFFFu) | (from[x] & 0xFF000000u);
                }
            }
        }
        detail::copyResolutionAndColorSpace(source, image);
        return image;
    });
}

} // namespace doc::imaging
