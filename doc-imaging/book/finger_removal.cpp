/*
 * Paints fingers out of page photos in two separate ways that share rounding helpers and messages.
 * cleanupBookPage shrinks the page to a square proxy, has models find hand and print there, joins
 * their answers into a mask, and paints the masked area at full size with the paper colour or a
 * repair model's output. removeEdgeFingers works without models: colour thresholds on a smaller
 * copy give blobs near the page edges, which are scored, carried to full resolution and blended
 * into the paper colour or inpainted. In both, the result starts out holding the input page and
 * takes a new image only once painting has succeeded. Exceptions thrown by the model helpers or
 * OpenCV inside the two guarded bodies end there as an unchanged page with a message.
 */
#include "doc-imaging/book/finger_removal.h"

#include "doc-imaging/cv_engine.h"
#include "doc-imaging/detail/image_rows.h"
#include "doc-imaging/detail/sample_statistics.h"
#include "doc-imaging/document_model_session.h"
#include "doc-recognition/models/model_directory.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace doc::imaging {

namespace {

// Proxies and model tensors are squares of this side, so a page's aspect ratio is not kept and
// each axis has its own scale. runCleanupModel writes this number into the tensor shape, so it
// must match what the models accept.
constexpr int kProxySide = 320;
// Upper limit for the long side in the colour-based detection; smaller pages are not enlarged. A
// 3072 x 2304 page is scaled by 0.25 to 768 x 576.
constexpr int kProxyLongSide = 768;
// Page rows converted (and sharpened) for the proxy at a time.
constexpr int kProxyBandRows = 48;
// detectEdgeFingers starts its score at 0.25, so a detection must earn another 0.10 from closeness
// to the edge, mask size and core share to get past this.
constexpr double kMinimumConfidence = 0.35;
// The hand model's answer above this is a finger.
constexpr float kOccluded = 0.05f;
// Colours within this of the found finger's (largest channel difference on
// the sharpened proxy) are the finger's, not print.
constexpr float kFingerLike = 0.07f;
// Around the finger, only pixels this far from its colour are kept as page.
constexpr float kFingerApart = 0.16f;
// ... and only this many proxy pixels or more from it: the composite
// enlarges the mask bilinearly, so a pixel taken out next to the finger
// would leave its rim at full size unpainted.
constexpr int kKeptFromFinger = 2;

// Shown when a clean-up stops early or throws; the page that goes with it is the unchanged input.
QString unfinishedMessage()
{
    return QCoreApplication::translate("Quillo::doc-imaging/book/finger_removal", "手指清理未完成，已保留当前页面");
}

// Used by the edge path both when detection gives no mask and when the repair yields no usable
// image.
QString nothingFoundMessage()
{
    return QCoreApplication::translate("Quillo::doc-imaging/book/finger_removal",
                                       "未发现可安全清理的边缘手指区域，已保留原图");
}

// Half away from zero, for the non-negative sizes of this file.
int rnd(double v)
{
    return int(std::lround(v));
}

// Gives structuring elements a centre pixel, so that they reach equally far on both sides: 20
// becomes 21, 21 stays.
int odd(int v)
{
    return v | 1;
}

cv::Mat ellipse(int size)
{
    return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(size, size));
}

// ---- Clean-up models ----------------------------------------------------

// The horizontal taps of one proxy axis, one source pixel apart.
struct ProxyTaps {
    // Taps averaged per proxy pixel. The three arrays below are flat, with tap k of proxy pixel i
    // at i * count + k.
    int count = 1;
    std::vector<int> lower;
    std::vector<int> upper;
    // Weight of the upper pixel; the lower one gets 1 - fraction.
    std::vector<float> fraction;
};

// Spreads the samples of each proxy pixel over the source pixels it covers, so that shrinking
// averages the page instead of skipping most of it. The positions never decrease with the index,
// which pageCleanupProxy relies on to find the rows it needs.
ProxyTaps proxyTaps(int length)
{
    ProxyTaps taps;
    // The shrink factor rounded to the nearest whole number, at least 1: length 2400 gives 7.5 +
    // 0.5 = 8 taps, length 100 gives 0 and is raised to 1.
    taps.count = std::max(1, int(std::floor(length / double(kProxySide) + 0.5)));
    const size_t entries = size_t(kProxySide) * size_t(taps.count);
    taps.lower.resize(entries);
    taps.upper.resize(entries);
    taps.fraction.resize(entries);
    for (int i = 0; i < kProxySide; ++i) {
        for (int k = 0; k < taps.count; ++k) {
            // Position in source pixels, with -0.5 moving from pixel edges to pixel centres. For
            // length 640, proxy pixel 1 has taps at 1.5 and 2.5, each halfway between two source
            // pixels.
            float x = (float(i) / float(kProxySide) + float(k) / float(length)) * float(length) - 0.5f;
            // The first tap of proxy pixel 0 falls at -0.5, before the first pixel centre;
            // clamping makes it read pixel 0 alone.
            x = std::clamp(x, 0.0f, float(length - 1));
            const int x0 = int(x);
            const size_t e = size_t(i) * size_t(taps.count) + size_t(k);
            taps.lower[e] = x0;
            // At the last pixel both indices are the same, so the blend stays inside the row.
            taps.upper[e] = std::min(x0 + 1, length - 1);
            taps.fraction[e] = x - float(x0);
        }
    }
    return taps;
}

// One source row (RGBA bytes) sampled at every column tap: 320 x taps x 4
// floats, (1 - f) a + f b of the two pixels around each tap.
void sampleRow(const uchar* row, const ProxyTaps& columns, float* out)
{
    // Loads exactly the four bytes of one pixel and widens them to floats, so the last pixel of a
    // row is read without running past it.
    const auto pixel = [row](int x) {
        return cv::v_cvt_f32(cv::v_reinterpret_as_s32(cv::v_load_expand_q(row + 4 * size_t(x))));
    };
    for (size_t e = 0; e < columns.lower.size(); ++e, out += 4) {
        const float f = columns.fraction[e];
        cv::v_store(out, cv::v_setall_f32(1.0f - f) * pixel(columns.lower[e])
                             + cv::v_setall_f32(f) * pixel(columns.upper[e]));
    }
}

// A band of the page's rows as RGBA bytes, sharpened when asked. Only a
// band is converted (and sharpened) at a time: a whole page's converted
// and sharpened copies were two more page-sized buffers to fault in, and
// the sampling read them back from memory. The kernel reads one row
// either side, so the band carries those along (at the page's own edges
// it replicates, as over the whole page); bands of a few proxy rows keep
// those extra rows few.
class ProxyBand {
public:
    ProxyBand(const QImage& image, bool sharpen)
        : m_image(image)
        , m_sharpen(sharpen)
    {
    }

    // Tests the rows that were asked for, not the extra neighbour rows in m_rows: those were
    // filtered against a replicated border inside the page and would give wrong sharpened values.
    bool holds(int first, int last) const { return !m_rows.empty() && first >= m_held[0] && last <= m_held[1]; }

    // Replaces the band with rows first to last, both inclusive. Pointers handed out by row()
    // before this call must not be used after it.
    void load(int first, int last)
    {
        const int from = m_sharpen ? std::max(0, first - 1) : first;
        const int to = m_sharpen ? std::min(m_image.height() - 1, last + 1) : last;
        const int width = m_image.width();
        const uchar* bits = m_image.constScanLine(from);
        qsizetype stride = m_image.bytesPerLine();
        // Wraps just the band's rows without copying, then converts them. An indexed image keeps
        // its colours in a table that the wrapper does not inherit, so the table is set before the
        // conversion.
        if (m_image.format() != QImage::Format_RGBA8888) {
            QImage rows(bits, width, to - from + 1, stride, m_image.format());
            rows.setColorTable(m_image.colorTable());
            m_rgba = rows.convertToFormat(QImage::Format_RGBA8888);
            bits = m_rgba.constBits();
            stride = m_rgba.bytesPerLine();
        }
        // A header over the image's own memory or over m_rgba, not a copy. The const_cast only
        // satisfies the constructor; the pixels are read, not written, through this class.
        const cv::Mat rgba(to - from + 1, width, CV_8UC4, const_cast<uchar*>(bits), size_t(stride));
        if (m_sharpen) {
            // The weights add up to 1 (1.75 - 4 x 0.0625 - 4 x 0.125), so flat areas keep their
            // value and only local contrast grows. Results are saturated to bytes.
            const cv::Matx33f kernel(-0.0625f, -0.125f, -0.0625f, -0.125f, 1.75f, -0.125f, -0.0625f, -0.125f,
                                     -0.0625f);
            cv::filter2D(rgba, m_rows, -1, kernel, cv::Point(-1, -1), 0.0, cv::BORDER_REPLICATE);
        } else {
            // Without sharpening m_rows still points into the page or m_rgba, which is why m_rgba
            // is a member and not a local of this method.
            m_rows = rgba;
        }
        m_first = from;
        m_held[0] = first;
        m_held[1] = last;
    }

    // y is a page row and must lie in a range for which holds() is true; nothing is checked here.
    const uchar* row(int y) const { return m_rows.ptr<uchar>(y - m_first); }

private:
    // Held by reference, so the image must outlive the band.
    const QImage& m_image;
    bool m_sharpen;
    QImage m_rgba;
    cv::Mat m_rows;
    int m_first = 0;
    // First and last requested page row, both inclusive; the initial 0 and -1 describe an empty
    // range.
    int m_held[2] = {0, -1};
};

// Builds the path without checking that it exists; runCleanupModel throws if no ready session can
// be had for a file in it.
QDir cleanupFolder(const QString& root)
{
    return QDir(QDir(root).filePath(QStringLiteral("ONNX/book_cleanup_v1")));
}

// Where a clean-up's time went (a stage not reached is 0), logged as a
// timing line of its own beside the clean-up's line.
struct CleanupStages {
    qint64 detectionProxyMs = 0;
    qint64 contentMs = 0;
    qint64 occlusionMs = 0;
    qint64 maskMs = 0;
    qint64 repairProxyMs = 0;
    qint64 repairMs = 0;
    qint64 compositeMs = 0;

    // Called when the mask is empty and after compositing; the exits that report an unfinished
    // clean-up do not reach it.
    void log(qint64 totalMs) const
    {
        qInfo().noquote() << QStringLiteral("[PERF][book-cleanup] detectionProxy=%1ms content=%2ms occlusion=%3ms "
                                            "mask=%4ms repairProxy=%5ms repair=%6ms composite=%7ms total=%8ms")
                                 .arg(detectionProxyMs)
                                 .arg(contentMs)
                                 .arg(occlusionMs)
                                 .arg(maskMs)
                                 .arg(repairProxyMs)
                                 .arg(repairMs)
                                 .arg(compositeMs)
                                 .arg(totalMs);
    }
};

} // namespace

namespace detail {

// Returns a continuous 320 x 320 float image, R, G, B in 0 to 1 and the fourth channel 1. Each
// value is the mean of bilinear samples on a grid of taps. The image must not be null;
// cleanupBookPage checks that first.
cv::Mat pageCleanupProxy(const QImage& image, bool sharpen)
{
    const int width = image.width();
    const int height = image.height();
    const ProxyTaps columns = proxyTaps(width);
    const ProxyTaps rows = proxyTaps(height);
    cv::Mat proxy(kProxySide, kProxySide, CV_32FC4);
    // Turns the sum over all taps into a mean. A 2400 x 3200 page has 8 column taps and 10 row
    // taps, so each proxy pixel averages 80 samples.
    const float inverseTaps = 1.0f / float(columns.count * rows.count);
    const size_t sampledFloats = size_t(kProxySide) * size_t(columns.count) * 4;
    cv::parallel_for_(
        cv::Range(0, kProxySide),
        [&](const cv::Range& range) {
            // Band, row cache and sums belong to one worker, and each worker writes its own proxy
            // rows, so no locking is needed.
            ProxyBand band(image, sharpen);
            // The two most recently sampled source rows, reused by the next
            // tap row that needs them.
            int cachedRow[2] = {-1, -1};
            std::vector<float> cached[2] = {std::vector<float>(sampledFloats), std::vector<float>(sampledFloats)};
            int recent = 0;
            // Returns the row y sampled at all column taps, from the cache if possible. On a miss
            // the row must lie in the current band, and the slot not used last is overwritten.
            const auto sampled = [&](int y) -> const float* {
                for (int c = 0; c < 2; ++c) {
                    if (cachedRow[c] == y) {
                        recent = c;
                        return cached[c].data();
                    }
                }
                const int slot = 1 - recent;
                sampleRow(band.row(y), columns, cached[slot].data());
                cachedRow[slot] = y;
                recent = slot;
                return cached[slot].data();
            };
            // R, G, B and a lane that is not read, per proxy column.
            std::vector<float> sum(size_t(kProxySide) * 4);
            const cv::v_float32x4 inverseByte = cv::v_setall_f32(1.0f / 255.0f);
            // One past the last source row this worker's proxy rows need, so that a band does not
            // convert rows belonging to the next worker.
            const int lastOfRange = rows.upper[size_t(range.end) * size_t(rows.count) - 1] + 1;
            for (int r = range.start; r < range.end; ++r) {
                const size_t firstTap = size_t(r) * size_t(rows.count);
                // Because taps are in rising order, the first tap's lower row and the last tap's
                // upper row enclose all source rows of this proxy row.
                const int first = rows.lower[firstTap];
                const int last = rows.upper[firstTap + size_t(rows.count) - 1];
                if (!band.holds(first, last)) {
                    // Loads ahead by up to 48 rows but not past the worker's range, and never less
                    // than this proxy row needs. With first 100 and lastOfRange 120 it loads rows
                    // 100 to 119.
                    band.load(first, std::max(last, std::min(first + kProxyBandRows, lastOfRange) - 1));
                }
                std::fill(sum.begin(), sum.end(), 0.0f);
                for (int k = 0; k < rows.count; ++k) {
                    const size_t e = firstTap + size_t(k);
                    const float fy = rows.fraction[e];
                    const cv::v_float32x4 lowerWeight = cv::v_setall_f32(1.0f - fy);
                    const cv::v_float32x4 upperWeight = cv::v_setall_f32(fy);
                    // The lower row must be fetched first: that marks its slot as recent, so
                    // fetching the upper row can only overwrite the other slot and lowerRow stays
                    // valid.
                    const float* lowerRow = sampled(rows.lower[e]);
                    const float* upperRow = sampled(rows.upper[e]);
                    for (int i = 0; i < kProxySide; ++i) {
                        cv::v_float32x4 total = cv::v_load(sum.data() + size_t(i) * 4);
                        for (int t = 0; t < columns.count; ++t) {
                            const size_t o = (size_t(i) * size_t(columns.count) + size_t(t)) * 4;
                            const cv::v_float32x4 value
                                = lowerWeight * cv::v_load(lowerRow + o) + upperWeight * cv::v_load(upperRow + o);
                            total = total + value * inverseByte;
                        }
                        cv::v_store(sum.data() + size_t(i) * 4, total);
                    }
                }
                auto* out = proxy.ptr<cv::Vec4f>(r);
                for (int i = 0; i < kProxySide; ++i) {
                    for (int c = 0; c < 3; ++c) {
                        out[i][c] = sum[size_t(i) * 4 + size_t(c)] * inverseTaps;
                    }
                    // Replaces whatever alpha the page had with opaque. For the repair model
                    // cleanupBookPage later puts the mask in this channel.
                    out[i][3] = 1.0f;
                }
            }
        },
        std::max(1, cv::getNumThreads()) * 4);
    return proxy;
}

// Runs one model on one image and returns its named output as a float image with the given channel
// count. Any failure is thrown, so callers get either a complete, finite result or an exception.
// The input must be a float image of kProxySide squared, since the size goes into the shape
// unchecked.
cv::Mat runCleanupModel(const QDir& folder, const QString& fileName, const char* inputName, const cv::Mat& input,
                        const char* outputName, int channels)
{
    const std::shared_ptr<DocumentModelSession> session = acquireDocumentModelSession(folder.filePath(fileName));
    if (!session || !session->isReady()) {
        throw std::runtime_error("page cleanup model unavailable");
    }
    // The values are copied below as one run from the first row's pointer, which is valid only if
    // there are no gaps between rows.
    const cv::Mat continuous = input.isContinuous() ? input : input.clone();
    doc::convert::InferenceTensor tensor;
    tensor.name = inputName;
    // Batch, height, width, channels: the channels stay interleaved as OpenCV stores them, so no
    // reordering is needed in either direction.
    tensor.shape = {1, kProxySide, kProxySide, continuous.channels()};
    tensor.elementType = doc::convert::TensorElementType::Float32;
    const auto* values = continuous.ptr<float>();
    tensor.floatData.assign(values, values + continuous.total() * size_t(continuous.channels()));
    const doc::convert::InferenceResult result = session->run({tensor});
    if (result.status.code != 0) {
        throw std::runtime_error("page cleanup inference failed");
    }
    const auto found
        = std::find_if(result.outputs.begin(), result.outputs.end(),
                       [outputName](const doc::convert::InferenceTensor& t) { return t.name == outputName; });
    if (found == result.outputs.end()) {
        throw std::runtime_error("page cleanup output missing");
    }
    // Shape and element count are both checked because the copy below trusts the count. NaN is
    // refused too: comparisons with it are false, so it would slip through the later thresholds
    // unnoticed.
    const std::vector<int64_t> shape{1, kProxySide, kProxySide, channels};
    const size_t expected = size_t(kProxySide) * size_t(kProxySide) * size_t(channels);
    if (found->elementType != doc::convert::TensorElementType::Float32 || found->shape != shape
        || found->floatData.size() != expected
        || std::any_of(found->floatData.begin(), found->floatData.end(), [](float v) { return !std::isfinite(v); })) {
        throw std::runtime_error("page cleanup tensor invalid");
    }
    cv::Mat output(kProxySide, kProxySide, CV_32FC(channels));
    std::copy(found->floatData.begin(), found->floatData.end(), output.ptr<float>());
    return output;
}

// Measures how far each proxy pixel is from the finger's typical colour, taken as the median per
// channel over pixels above kOccluded. The median keeps a few wrongly marked pixels from shifting
// the tone. Returns an empty matrix when no pixel is above it, which the two consumers accept.
cv::Mat fingerToneDistance(const cv::Mat& detection, const cv::Mat& occlusion)
{
    std::array<std::vector<float>, 3> values;
    for (int y = 0; y < occlusion.rows; ++y) {
        const auto* o = occlusion.ptr<float>(y);
        const auto* p = detection.ptr<cv::Vec4f>(y);
        for (int x = 0; x < occlusion.cols; ++x) {
            if (o[x] > kOccluded) {
                for (int c = 0; c < 3; ++c) {
                    values[size_t(c)].push_back(p[x][c]);
                }
            }
        }
    }
    // The three lists grow together, so looking at one is enough.
    if (values[0].empty()) {
        return cv::Mat();
    }
    // The median, of the two middle values when their count is even.
    std::array<float, 3> tone{};
    for (int c = 0; c < 3; ++c) {
        std::vector<float>& v = values[size_t(c)];
        const size_t half = v.size() / 2;
        // Puts the upper middle value at half with nothing larger before it, so the largest of the
        // front part is the lower middle value. For 0.1, 0.3, 0.5, 0.9 these are 0.5 and 0.3,
        // giving a tone of 0.4.
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(half), v.end());
        const float upper = v[half];
        if (v.size() % 2 == 1) {
            tone[size_t(c)] = upper;
        } else {
            const float lower = *std::max_element(v.begin(), v.begin() + std::ptrdiff_t(half));
            tone[size_t(c)] = (lower + upper) / 2.0f;
        }
    }
    cv::Mat distance(occlusion.size(), CV_32FC1);
    for (int y = 0; y < distance.rows; ++y) {
        const auto* p = detection.ptr<cv::Vec4f>(y);
        auto* d = distance.ptr<float>(y);
        for (int x = 0; x < distance.cols; ++x) {
            // The largest of the three channel differences: a pixel counts as finger-coloured only
            // if all channels are close.
            float far = 0.0f;
            for (int c = 0; c < 3; ++c) {
                far = std::max(far, std::abs(p[x][c] - tone[size_t(c)]));
            }
            d[x] = far;
        }
    }
    return distance;
}

// Produces a mask of exactly 0 or 1: the finger itself, plus a wide surround from which confident
// print is left out. With an empty toneDistance no pixel is above kOccluded, so the mask comes out
// all zero.
cv::Mat combineCleanupMasks(const cv::Mat& occlusion, const cv::Mat& content, const cv::Mat& toneDistance)
{
    cv::Mat dilated;
    // Dilation takes the maximum over 25 x 25 pixels, reaching 12 proxy pixels each way, which is
    // 120 page pixels on an axis of 3200. Beyond the proxy's border the value counts as 0, no
    // finger.
    cv::dilate(occlusion, dilated, cv::Mat::ones(25, 25, CV_8U), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
               cv::Scalar(0));
    const bool toned = !toneDistance.empty();
    cv::Mat mask(occlusion.size(), CV_32FC1);
    for (int y = 0; y < mask.rows; ++y) {
        const auto* d = dilated.ptr<float>(y);
        const auto* o = occlusion.ptr<float>(y);
        const auto* c = content.ptr<float>(y);
        const float* t = toned ? toneDistance.ptr<float>(y) : nullptr;
        auto* m = mask.ptr<float>(y);
        for (int x = 0; x < mask.cols; ++x) {
            // Content the model is sure of stays, unless it has the finger's
            // own colour: a dark finger the hand model half missed reads as
            // print to the content model.
            const bool kept = c[x] >= 0.95f && (!toned || t[x] > kFingerLike);
            // Finger pixels are masked whatever the content model says. In the surround, content
            // 0.97 with tone distance 0.20 is kept and gives 0, while the same content with
            // distance 0.05 is finger-coloured and gives 1.
            m[x] = (d[x] > kOccluded && (o[x] > kOccluded || !kept)) ? 1.0f : 0.0f;
        }
    }
    return mask;
}

// Only takes pixels out of the mask, in place, and never adds any. It compares each candidate with
// what would be painted there: the repaired pixel, or the flat paper colour when repaired is
// empty.
void keepBrighterPage(cv::Mat& mask, const cv::Mat& occlusion, const cv::Mat& toneDistance, const cv::Mat& page,
                      const cv::Mat& repaired, const cv::Vec4f& paperColour)
{
    const auto grey = [](float r, float g, float b) { return 0.299f * r + 0.587f * g + 0.114f * b; };
    // The composite clamps its colours the same way, so the comparison uses the brightness that
    // will really be painted.
    const auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    const float paperGrey = grey(paperColour[0], paperColour[1], paperColour[2]);
    cv::Mat near;
    // A 3 x 3 square for kKeptFromFinger 2: direct neighbours of the finger count as near, and
    // pixels two steps away are the first that can be released.
    const int side = 2 * kKeptFromFinger - 1;
    cv::dilate(occlusion, near, cv::Mat::ones(side, side, CV_8U), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
               cv::Scalar(0));
    for (int y = 0; y < mask.rows; ++y) {
        auto* m = mask.ptr<float>(y);
        const auto* o = near.ptr<float>(y);
        const float* t = toneDistance.empty() ? nullptr : toneDistance.ptr<float>(y);
        const auto* p = page.ptr<cv::Vec4f>(y);
        const cv::Vec4f* r = repaired.empty() ? nullptr : repaired.ptr<cv::Vec4f>(y);
        for (int x = 0; x < mask.cols; ++x) {
            // Passes over pixels that are not masked, lie on or beside the finger, or are too
            // close to its colour to be trusted as page.
            if (m[x] <= 0.5f || o[x] > kOccluded || (t != nullptr && t[x] <= kFingerApart)) {
                continue;
            }
            const float painted = r != nullptr ? grey(unit(r[x][0]), unit(r[x][1]), unit(r[x][2])) : paperGrey;
            // Equal brightness stays masked; page grey 0.90 against paint 0.80 is released.
            if (grey(p[x][0], p[x][1], p[x][2]) > painted) {
                m[x] = 0.0f;
            }
        }
    }
}

// Reads the paper colour from the unmasked pixels that share a side with the mask. They are ranked
// by grey, while the colour comes from proxy, so the two images must have the same size, and grey
// must be continuous. Returns false when there is no such pixel, as when the mask covers
// everything.
bool estimatePaperColour(const cv::Mat& proxy, const cv::Mat& grey, const cv::Mat& mask, cv::Vec4f* colour)
{
    std::vector<int> ring;
    const int rows = mask.rows;
    const int cols = mask.cols;
    for (int y = 0; y < rows; ++y) {
        const auto* m = mask.ptr<float>(y);
        for (int x = 0; x < cols; ++x) {
            if (m[x] > 0.1f) {
                continue;
            }
            const bool touches = (x > 0 && m[x - 1] > 0.1f) || (x + 1 < cols && m[x + 1] > 0.1f)
                || (y > 0 && mask.ptr<float>(y - 1)[x] > 0.1f) || (y + 1 < rows && mask.ptr<float>(y + 1)[x] > 0.1f);
            if (touches) {
                ring.push_back(y * cols + x);
            }
        }
    }
    if (ring.empty()) {
        return false;
    }
    // The 85th percentile leans to bright paper rather than print or shadow, yet skips the very
    // brightest glare. For 100 ring pixels it is index 85, for one pixel index 0, so it stays
    // below the size.
    const size_t k = size_t(double(ring.size()) * 0.85);
    const auto* greyValues = grey.ptr<float>();
    // Equal greys are ordered by position, so the chosen pixel does not depend on how nth_element
    // arranges ties.
    std::nth_element(ring.begin(), ring.begin() + std::ptrdiff_t(k), ring.end(), [greyValues](int a, int b) {
        return greyValues[a] < greyValues[b] || (greyValues[a] == greyValues[b] && a < b);
    });
    // Undoes the y * cols + x packing used when the ring was collected.
    const int index = ring[k];
    *colour = proxy.at<cv::Vec4f>(index / cols, index % cols);
    return true;
}

// Enlarges mask and paint to page size and overwrites the page pixels where the enlarged mask is
// above 0.9. The page itself comes back, with applied false, when nothing is painted; otherwise
// the result is an RGBA8888 copy.
QImage pageCleanupComposite(const QImage& page, const cv::Mat& mask, const cv::Mat& repaired,
                            const cv::Vec4f& paperColour, bool* applied)
{
    *applied = false;
    if (page.isNull() || mask.empty()) {
        return page;
    }
    int minRow = mask.rows;
    int maxRow = -1;
    int minColumn = mask.cols;
    int maxColumn = -1;
    for (int y = 0; y < mask.rows; ++y) {
        const auto* m = mask.ptr<float>(y);
        for (int x = 0; x < mask.cols; ++x) {
            if (m[x] > 0.9f) {
                minRow = std::min(minRow, y);
                maxRow = std::max(maxRow, y);
                minColumn = std::min(minColumn, x);
                maxColumn = std::max(maxColumn, x);
            }
        }
    }
    // maxRow is still -1 when no mask pixel passed the threshold, so there is nothing to paint and
    // no conversion is made.
    if (maxRow < 0) {
        return page;
    }
    QImage work = page.convertToFormat(QImage::Format_RGBA8888);
    const int width = work.width();
    const int height = work.height();

    // For each page index along one axis: the two source indices around it, the weight of the
    // second, and a flag for the final index.
    struct AxisMap {
        std::vector<int> s0;
        std::vector<int> s1;
        std::vector<float> f;
        std::vector<char> last;
    };
    const auto axisMap = [](int target, int source) {
        AxisMap map;
        map.s0.resize(size_t(target));
        map.s1.resize(size_t(target));
        map.f.resize(size_t(target));
        map.last.resize(size_t(target));
        for (int t = 0; t < target; ++t) {
            // Maps first to first and last to last. With 3200 page columns and 320 mask columns,
            // column 1600 lands at about 159.55, so it blends 159 and 160 with weight 0.55. The
            // max avoids dividing by zero on an axis of one pixel.
            const float s = float(t) / float(std::max(1, target - 1)) * float(source - 1);
            const int s0 = std::clamp(int(s), 0, source - 1);
            map.s0[size_t(t)] = s0;
            map.s1[size_t(t)] = std::min(s0 + 1, source - 1);
            map.f[size_t(t)] = s - float(s0);
            map.last[size_t(t)] = t == target - 1 ? 1 : 0;
        }
        return map;
    };
    const AxisMap maskColumns = axisMap(width, mask.cols);
    const AxisMap maskRows = axisMap(height, mask.rows);
    const bool useRepair = !repaired.empty();
    const AxisMap repairColumns = useRepair ? axisMap(width, repaired.cols) : AxisMap();
    const AxisMap repairRows = useRepair ? axisMap(height, repaired.rows) : AxisMap();

    int firstColumn = 0;
    int lastColumn = width - 1;
    if (mask.cols >= 2 && width >= 2) {
        const double m = double(width - 1) / double(mask.cols - 1);
        // A mask pixel influences the page up to one mask step either side, and one more pixel
        // absorbs rounding. With m = 10, mask columns 5 to 10 limit the work to page columns 39 to
        // 111.
        firstColumn = std::max(0, int(std::floor((minColumn - 1) * m)) - 1);
        lastColumn = std::min(width - 1, int(std::ceil((maxColumn + 1) * m)) + 1);
    }
    int firstRow = 0;
    int endRow = height;
    if (mask.rows >= 2 && height >= 2) {
        const double o = double(height - 1) / double(mask.rows - 1);
        firstRow = std::max(0, int(std::floor((minRow - 1) * o)) - 1);
        // The row end is exclusive, for cv::Range, hence the extra 1; lastColumn above is
        // inclusive.
        endRow = std::min(height - 1, int(std::ceil((maxRow + 1) * o)) + 1) + 1;
    }
    if (firstRow >= endRow || firstColumn > lastColumn) {
        return page;
    }

    const auto byteOf = [](float v) { return uchar(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // Set by any worker that paints a pixel.
    std::atomic<bool> changed{false};
    const detail::ImageRows rows(work);
    cv::parallel_for_(cv::Range(firstRow, endRow), [&](const cv::Range& range) {
        for (int y = range.start; y < range.end; ++y) {
            uchar* line = rows[y];
            const int my0 = maskRows.s0[size_t(y)];
            const int my1 = maskRows.s1[size_t(y)];
            const float fy = maskRows.f[size_t(y)];
            const bool lastRow = maskRows.last[size_t(y)] != 0;
            for (int x = firstColumn; x <= lastColumn; ++x) {
                const int mx0 = maskColumns.s0[size_t(x)];
                float value = 0.0f;
                // The final page row and column read one mask pixel without blending; the paint
                // below follows the same rule.
                if (lastRow || maskColumns.last[size_t(x)] != 0) {
                    value = mask.at<float>(my0, mx0);
                } else {
                    const int mx1 = maskColumns.s1[size_t(x)];
                    const float fx = maskColumns.f[size_t(x)];
                    value = (1.0f - fy) * ((1.0f - fx) * mask.at<float>(my0, mx0) + fx * mask.at<float>(my0, mx1))
                        + fy * ((1.0f - fx) * mask.at<float>(my1, mx0) + fx * mask.at<float>(my1, mx1));
                }
                // A page pixel between a set and a clear mask pixel is painted only when the set
                // one has more than 0.9 of the weight, so the painted area ends slightly inside
                // the mask's outer pixels. The negated form also skips NaN.
                if (!(value > 0.9f)) {
                    continue;
                }
                cv::Vec4f colour = paperColour;
                if (useRepair) {
                    const int ry0 = repairRows.s0[size_t(y)];
                    const int rx0 = repairColumns.s0[size_t(x)];
                    if (repairRows.last[size_t(y)] != 0 || repairColumns.last[size_t(x)] != 0) {
                        colour = repaired.at<cv::Vec4f>(ry0, rx0);
                    } else {
                        const int ry1 = repairRows.s1[size_t(y)];
                        const int rx1 = repairColumns.s1[size_t(x)];
                        const float gx = repairColumns.f[size_t(x)];
                        const float gy = repairRows.f[size_t(y)];
                        colour = (1.0f - gy)
                                * ((1.0f - gx) * repaired.at<cv::Vec4f>(ry0, rx0)
                                   + gx * repaired.at<cv::Vec4f>(ry0, rx1))
                            + gy
                                * ((1.0f - gx) * repaired.at<cv::Vec4f>(ry1, rx0)
                                   + gx * repaired.at<cv::Vec4f>(ry1, rx1));
                    }
                }
                // Only the three colour bytes are written; the pixel keeps its alpha.
                uchar* p = line + 4 * x;
                p[0] = byteOf(colour[0]);
                p[1] = byteOf(colour[1]);
                p[2] = byteOf(colour[2]);
                // Relaxed order is enough: the flag only ever goes to true and is read after
                // parallel_for_ has returned.
                changed.store(true, std::memory_order_relaxed);
            }
        }
    });
    *applied = changed.load();
    return *applied ? work : page;
}

} // namespace detail

// The steps build on each other: proxies, content and occlusion, mask, paper colour, optional
// model repair, release of brighter pixels, composite. On every failing path the returned image is
// the page as given.
FingerRemovalResult cleanupBookPage(const QImage& detectionImage, const QImage& page, const QString& modelRoot)
{
    QElapsedTimer timer;
    timer.start();
    FingerRemovalResult result;
    result.image = page;
    if (page.isNull()) {
        return result;
    }
    // The mask is found on one image and painted on the other, so both must cover the same pixel
    // grid.
    if (detectionImage.isNull() || detectionImage.size() != page.size()) {
        result.message = unfinishedMessage();
        return result;
    }
    try {
        const QString root = modelRoot.isEmpty() ? cachedModelDirectory() : modelRoot;
        if (root.isEmpty()) {
            result.message = unfinishedMessage();
            return result;
        }
        const QDir folder = cleanupFolder(root);
        CleanupStages stages;
        QElapsedTimer stage;
        stage.start();
        const cv::Mat detection = detail::pageCleanupProxy(detectionImage, true);
        cv::Mat grey;
        // Needs the R, G, B order that the proxy has; the grey image feeds the content model and
        // later ranks the ring pixels for the paper colour.
        cv::cvtColor(detection, grey, cv::COLOR_RGBA2GRAY);
        stages.detectionProxyMs = stage.restart();
        const cv::Mat content = detail::runCleanupModel(folder, QStringLiteral("page_content_v1.onnx"), "image_gray",
                                                        grey, "content_mask", 1);
        stages.contentMs = stage.restart();
        const cv::Mat occlusion = detail::runCleanupModel(folder, QStringLiteral("hand_occlusion_v1.onnx"),
                                                          "image_rgba", detection, "occlusion_mask", 1);
        stages.occlusionMs = stage.restart();
        const cv::Mat toneDistance = detail::fingerToneDistance(detection, occlusion);
        cv::Mat mask = detail::combineCleanupMasks(occlusion, content, toneDistance);
        stages.maskMs = stage.restart();
        // A page without fingers is a normal outcome, so it returns with applied false and no
        // message.
        if (cv::countNonZero(mask) == 0) {
            const qint64 totalMs = timer.elapsed();
            qInfo().noquote() << "[book-cleanup] unchanged; totalMs=" << totalMs;
            stages.log(totalMs);
            return result;
        }
        // Paint colours come from the page itself and without sharpening, since sharpening would
        // overshoot beside edges and distort them.
        cv::Mat repairProxy = detail::pageCleanupProxy(page, false);
        stages.repairProxyMs = stage.restart();
        cv::Vec4f colour(0.0f, 0.0f, 0.0f, 0.0f);
        if (!detail::estimatePaperColour(repairProxy, grey, mask, &colour)) {
            result.message = unfinishedMessage();
            return result;
        }
        bool white = true;
        for (int c = 0; c < 3; ++c) {
            // Cuts the colour down to whole byte steps and tests for near white. 0.985 gives 251
            // and passes, 0.98 gives 249 and does not; one channel below 250 is enough to call the
            // repair model.
            const int q = int(std::clamp(colour[c] * 255.0f, 0.0f, 255.0f));
            colour[c] = float(q) / 255.0f;
            white = white && q >= 250;
        }
        // Stays empty on white paper, which makes keepBrighterPage and the composite use the flat
        // colour.
        cv::Mat repaired;
        if (!white) {
            // The repair model paints where the fourth channel is 1.
            cv::Mat planes[4];
            cv::split(repairProxy, planes);
            // The model is given the full mask here, before keepBrighterPage removes pixels from
            // it, so the order of these steps affects what it paints.
            planes[3] = mask;
            cv::merge(planes, 4, repairProxy);
            repaired = detail::runCleanupModel(folder, QStringLiteral("page_repair_v1.onnx"), "image_and_mask",
                                               repairProxy, "repaired_rgba", 4);
        }
        stages.repairMs = stage.restart();
        // The widening is there for the finger's soft rim and its shadow,
        // both darker than the paper: where the page around the finger is
        // brighter than the paint, painting it would draw a dark mark.
        detail::keepBrighterPage(mask, occlusion, toneDistance, repairProxy, repaired, colour);
        bool applied = false;
        const QImage composite = detail::pageCleanupComposite(page, mask, repaired, colour, &applied);
        stages.compositeMs = stage.elapsed();
        if (applied) {
            result.image = composite;
        }
        result.applied = applied;
        const qint64 totalMs = timer.elapsed();
        qInfo().noquote() << "[book-cleanup] applied=" << applied << "repair=" << (white ? "paper-colour" : "model")
                          << "totalMs=" << totalMs;
        stages.log(totalMs);
        return result;
    } catch (const std::exception&) {
        // A fresh result, so that nothing set before the exception can leak out.
        FingerRemovalResult unchanged;
        unchanged.image = page;
        unchanged.message = unfinishedMessage();
        return unchanged;
    }
}

// ---- Edge finger removal ---------------------------------------------------

namespace {

// An empty mask means nothing was found, and confidence is then 0. Otherwise the mask has the size
// of the proxy.
struct EdgeFingerDetection {
    cv::Mat mask;
    double confidence = 0.0;
};

// roi is in full-resolution page coordinates; mask has the size of roi and counts from its corner.
struct EdgeFingerRegion {
    cv::Rect roi;
    cv::Mat mask;
};

int medianSaturation(const cv::Mat& hsv)
{
    // Samples a grid instead of every pixel: 768 x 576 gives sqrt(55.3) = 7.4, so a step of 7 and
    // about 9000 values.
    const int step = std::max(1, rnd(std::sqrt(double(hsv.rows) * hsv.cols / 8000.0)));
    std::vector<uchar> values;
    for (int y = 0; y < hsv.rows; y += step) {
        const auto* row = hsv.ptr<cv::Vec3b>(y);
        for (int x = 0; x < hsv.cols; x += step) {
            values.push_back(row[x][1]);
        }
    }
    return detail::upperMedian(std::move(values));
}

// The quadrilateral that joins a finger's inner part to the nearest page
// edge and widens toward it, so the hand beyond the finger is covered too.
std::array<cv::Point, 4> cuffQuad(const cv::Rect& box, int rows, int cols, int margin)
{
    const int x = box.x;
    const int y = box.y;
    const int w = box.width;
    const int h = box.height;
    // How much the quad spreads past the box at the page edge, on each side: 24 % of the box, but
    // at least margin.
    const int wExt = std::max(margin, rnd(0.24 * w));
    const int hExt = std::max(margin, rnd(0.24 * h));
    const int w14 = rnd(0.14 * w);
    const int h14 = rnd(0.14 * h);
    // Order left, right, top, bottom, matching cases 0 to 3. Equal distances take the first.
    const int distances[4] = {x, cols - (x + w), y, rows - (y + h)};
    const int nearest = int(std::min_element(std::begin(distances), std::end(distances)) - std::begin(distances));
    switch (nearest) {
    case 0:
        // For a box at (10, 100) of 50 x 100 with margin 32, the inner side is at x = 41 from y
        // 114 to 186, and the side on the page edge runs from y 68 to 232. The corners go round
        // the outline in order, as fillConvexPoly requires.
        return {cv::Point(x + rnd(0.62 * w), y + h14), cv::Point(x + rnd(0.62 * w), y + h - h14),
                cv::Point(0, std::min(rows - 1, y + h + hExt)), cv::Point(0, std::max(0, y - hExt))};
    case 1:
        return {cv::Point(x + rnd(0.38 * w), y + h14), cv::Point(cols - 1, std::max(0, y - hExt)),
                cv::Point(cols - 1, std::min(rows - 1, y + h + hExt)), cv::Point(x + rnd(0.38 * w), y + h - h14)};
    case 2:
        return {cv::Point(x + w14, y + rnd(0.62 * h)), cv::Point(std::max(0, x - wExt), 0),
                cv::Point(std::min(cols - 1, x + w + wExt), 0), cv::Point(x + w - w14, y + rnd(0.62 * h))};
    default:
        return {cv::Point(x + w14, y + rnd(0.38 * h)), cv::Point(x + w - w14, y + rnd(0.38 * h)),
                cv::Point(std::min(cols - 1, x + w + wExt), rows - 1), cv::Point(std::max(0, x - wExt), rows - 1)};
    }
}

// Works with two colour masks: the strict one finds reliable cores near an edge, the loose one
// limits how far these may grow. Each rejection returns an empty mask. The pixel sizes scale with
// the shorter proxy side and are held within limits.
EdgeFingerDetection detectEdgeFingers(const cv::Mat& proxy, int appearance)
{
    EdgeFingerDetection detection;
    const int mn = std::min(proxy.rows, proxy.cols);
    const double area = double(proxy.rows) * proxy.cols;
    cv::Mat strict = detail::buildFingerColourMask(proxy, appearance, false);
    cv::Mat loose = detail::buildFingerColourMask(proxy, appearance, true);

    const int v1 = (mn / 8) / 45;
    // Opening removes specks smaller than the element before blobs are counted. On a short side of
    // 576 the division gives 1, so the size is 3.
    cv::morphologyEx(strict, strict, cv::MORPH_OPEN, ellipse(odd(v1 < 4 ? 3 : std::min(v1, 7))));
    const int v2 = mn / 105;
    // Closing fills small gaps so that growth is not cut off by single missing pixels; a short
    // side of 576 gives 5 and so size 7.
    cv::morphologyEx(loose, loose, cv::MORPH_CLOSE, ellipse(odd(v2 < 8 ? 7 : std::min(v2, 17))));

    // Finger cores: colour blobs that touch or nearly touch an edge.
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(strict, labels, stats, centroids, 8, CV_32S);
    const int edgeTolerance = std::max(10, rnd(0.075 * mn));
    cv::Mat candidate = cv::Mat::zeros(proxy.size(), CV_8UC1);
    double coreArea = 0.0;
    double edgeScore = 0.0;
    // Label 0 is the background.
    for (int i = 1; i < count; ++i) {
        const int left = stats.at<int>(i, cv::CC_STAT_LEFT);
        const int top = stats.at<int>(i, cv::CC_STAT_TOP);
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        const double pixels = stats.at<int>(i, cv::CC_STAT_AREA);
        const int minDistance = std::min({left, top, proxy.cols - (left + w), proxy.rows - (top + h)});
        // On 768 x 576 a core must have at least about 133 pixels and lie within 43 pixels of an
        // edge. The last test drops blobs that fill less than 18 % of their box, such as thin
        // slanted or outline shapes.
        if (minDistance > edgeTolerance || pixels < 0.0003 * area || pixels > 0.34 * area
            || pixels / std::max(1.0, double(w) * h) < 0.18) {
            continue;
        }
        candidate.setTo(255, labels == i);
        coreArea += pixels;
        // 1 for a blob touching the edge, falling to 0 at the tolerance; the best blob alone
        // decides.
        edgeScore = std::max(edgeScore, 1.0 - double(minDistance) / edgeTolerance);
    }
    if (count < 2 || coreArea == 0.0) {
        return detection;
    }

    // Grow the cores through the loose colour mask, then close.
    const int t3 = rnd(0.05 * mn);
    cv::Mat grown;
    // Spreads the cores by half the element, 14 pixels for a short side of 576; the AND below then
    // keeps only finger-coloured ground.
    cv::dilate(candidate, grown, ellipse(odd(std::min(t3 < 18 ? 17 : t3, 61))));
    cv::bitwise_and(grown, loose, grown);
    // Puts the cores back whole, so growth can add to them but not eat into them.
    cv::bitwise_or(grown, candidate, grown);
    const int t4 = rnd(0.035 * mn);
    cv::morphologyEx(grown, grown, cv::MORPH_CLOSE, ellipse(odd(t4 < 14 ? 13 : std::min(t4, 45))));

    cv::Mat finalMask = cv::Mat::zeros(proxy.size(), CV_8UC1);
    const int edgeTolerance2 = std::max(5, t4);
    const int margin = rnd(0.055 * mn);
    std::vector<std::vector<cv::Point>> contours;
    // Only outer outlines are taken and later filled, so holes inside a finger, for example a pale
    // nail, become part of the mask.
    cv::findContours(grown, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    for (size_t c = 0; c < contours.size(); ++c) {
        const double contourArea = std::abs(cv::contourArea(contours[c]));
        if (contours[c].size() < 3 || contourArea < 0.0004 * area || contourArea > 0.38 * area) {
            continue;
        }
        cv::drawContours(finalMask, contours, int(c), cv::Scalar(255), cv::FILLED, cv::LINE_AA);
        const cv::Rect box = cv::boundingRect(contours[c]);
        const int nearest
            = std::min({box.x, box.y, proxy.cols - (box.x + box.width), proxy.rows - (box.y + box.height)});
        // Tighter than the test for cores (20 against 43 pixels on a short side of 576): a region
        // further in is masked but gets no extension to the edge.
        if (nearest <= edgeTolerance2) {
            const std::array<cv::Point, 4> quad = cuffQuad(box, proxy.rows, proxy.cols, margin);
            cv::fillConvexPoly(finalMask, quad.data(), 4, cv::Scalar(255), cv::LINE_AA);
        }
    }
    if (cv::countNonZero(finalMask) == 0) {
        return detection;
    }
    const int t5 = rnd(0.024 * mn);
    // Widens the mask past the finger's soft rim, by 7 pixels for a short side of 576.
    cv::dilate(finalMask, finalMask, ellipse(odd(std::min(t5 < 10 ? 9 : t5, 35))));
    const double maskArea = cv::countNonZero(finalMask);
    // A mask over 42 % of the picture is more likely a coloured page or table than a finger, so it
    // is dropped.
    if (maskArea > 0.42 * area) {
        return detection;
    }
    detection.mask = finalMask;
    // Mask size earns its full share from 2.5 % of the picture, and cores from 35 % of the mask.
    // With edgeScore 0.5, a mask of 1.25 % and cores at 17.5 % of it, the sum is 0.25 + 0.175 +
    // 0.1 + 0.1 = 0.625.
    detection.confidence = std::clamp(0.25 + 0.35 * edgeScore + 0.2 * std::min(1.0, maskArea / (0.025 * area))
                                          + 0.2 * std::min(1.0, coreArea / (0.35 * std::max(1.0, maskArea))),
                                      0.0, 1.0);
    return detection;
}

// Scales only the part of the mask in use and places it in a padded cut-out of the page, so the
// repair need not touch the whole image. An empty mask gives an empty region, which
// repairEdgeFingers turns down.
EdgeFingerRegion carryToFullResolution(const cv::Mat& detectionMask, const cv::Size& source)
{
    EdgeFingerRegion region;
    const cv::Rect box = cv::boundingRect(detectionMask);
    if (box.empty()) {
        return region;
    }
    const double sx = double(source.width) / detectionMask.cols;
    const double sy = double(source.height) / detectionMask.rows;
    // Start is rounded down and end up, so the scaled box never loses a partly covered pixel; the
    // max below keeps it at least one pixel wide and high.
    const int x0 = std::clamp(int(std::floor(box.x * sx)), 0, source.width - 1);
    const int y0 = std::clamp(int(std::floor(box.y * sy)), 0, source.height - 1);
    const int x1 = std::min(source.width, int(std::ceil((box.x + box.width) * sx)));
    const int y1 = std::min(source.height, int(std::ceil((box.y + box.height) * sy)));
    const int wF = std::max(x0 + 1, x1) - x0;
    const int hF = std::max(y0 + 1, y1) - y0;
    const int padding = rnd(0.055 * std::min(source.width, source.height));
    // The rim of paper around the finger from which its colour is estimated: 127 pixels on a page
    // with a short side of 2304, limited to 36 to 144.
    const int pad = std::min(padding < 37 ? 36 : padding, 144);
    region.roi = cv::Rect(x0 - pad, y0 - pad, wF + 2 * pad, hF + 2 * pad) & cv::Rect(0, 0, source.width, source.height);
    if (region.roi.empty()) {
        return region;
    }
    region.mask = cv::Mat::zeros(region.roi.size(), CV_8UC1);
    cv::Mat resized;
    // Nearest neighbour copies mask values as they are and invents no new in-between ones.
    cv::resize(detectionMask(box), resized, cv::Size(wF, hF), 0.0, 0.0, cv::INTER_NEAREST);
    // Clipping at the page border can shift the roi's corner by less than pad, so the offset is
    // worked out from the corner itself.
    resized.copyTo(region.mask(cv::Rect(x0 - region.roi.x, y0 - region.roi.y, wF, hF)));
    return region;
}

// The paper just around the fingers: the most common colour among flat,
// bright samples outside the grown finger region.
bool estimateEdgePaperColour(const cv::Mat& roi, const cv::Mat& regionMask, cv::Vec3b* paper)
{
    const int m = std::min(roi.rows, roi.cols);
    const int t6 = rnd(0.035 * m);
    cv::Mat sampleMask;
    // Grows the finger region before inverting it, so that its rim and close shadow do not count
    // as paper.
    cv::dilate(regionMask, sampleMask, ellipse(odd(std::min(t6 < 10 ? 9 : t6, 41))));
    cv::bitwise_not(sampleMask, sampleMask);
    const int border = std::max(2, rnd(0.025 * m));
    // The outer strip of the roi is left out as well; rowRange and colRange share sampleMask's
    // pixels, so setTo changes it directly.
    sampleMask.rowRange(0, std::min(border, roi.rows)).setTo(0);
    sampleMask.rowRange(std::max(0, roi.rows - border), roi.rows).setTo(0);
    sampleMask.colRange(0, std::min(border, roi.cols)).setTo(0);
    sampleMask.colRange(std::max(0, roi.cols - border), roi.cols).setTo(0);

    cv::Mat grey;
    cv::cvtColor(roi, grey, cv::COLOR_BGR2GRAY);
    cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0);
    cv::Mat gx;
    cv::Mat gy;
    cv::Sobel(grey, gx, CV_16S, 1, 0, 3);
    cv::Sobel(grey, gy, CV_16S, 0, 1, 3);

    // Aims at roughly 12000 grid points: a roi of 1000 x 1200 gives a step of 10.
    const int step = std::max(1, rnd(std::sqrt(double(roi.rows) * roi.cols / 12000.0)));
    std::vector<cv::Vec3b> samples;
    for (int y = 0; y < roi.rows; y += step) {
        const auto* pixels = roi.ptr<cv::Vec3b>(y);
        for (int x = 0; x < roi.cols; x += step) {
            const cv::Vec3b& p = pixels[x];
            // Keeps unmasked points with little brightness change around them, which drops the
            // edges of print, and with at least one channel of 45 or more, which drops very dark
            // areas.
            if (sampleMask.at<uchar>(y, x) != 0 && std::abs(gx.at<short>(y, x)) + std::abs(gy.at<short>(y, x)) <= 20
                && std::max({p[0], p[1], p[2]}) >= 45) {
                samples.push_back(p);
            }
        }
    }
    // Too few points for a dependable colour; the caller then inpaints instead.
    if (samples.size() < 40) {
        return false;
    }
    const auto luma = [](const cv::Vec3b& p) { return (11 * p[0] + 59 * p[1] + 30 * p[2]) / 100; };
    std::vector<int> lumas;
    lumas.reserve(samples.size());
    for (const cv::Vec3b& p : samples) {
        lumas.push_back(luma(p));
    }
    // Anything more than 12 below the median brightness is left out as print or shade. At least
    // half of the samples pass, so the histogram is never empty.
    const int threshold = detail::upperMedian(std::move(lumas)) - 12;
    // 16 steps per channel make 4096 bins: blue 230, green 235, red 240 fall in 14 * 256 + 14 * 16
    // + 15 = 3823.
    const auto binOf = [](const cv::Vec3b& p) { return (p[0] / 16) * 256 + (p[1] / 16) * 16 + p[2] / 16; };
    std::vector<int> histogram(4096, 0);
    for (const cv::Vec3b& p : samples) {
        if (luma(p) >= threshold) {
            ++histogram[size_t(binOf(p))];
        }
    }
    // The fullest bin; a tie goes to the lowest index. Averaging its members below gives a finer
    // colour than the 16-wide bin.
    const int mode = int(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
    double sums[3] = {0.0, 0.0, 0.0};
    int members = 0;
    for (const cv::Vec3b& p : samples) {
        if (luma(p) >= threshold && binOf(p) == mode) {
            for (int c = 0; c < 3; ++c) {
                sums[c] += p[c];
            }
            ++members;
        }
    }
    for (int c = 0; c < 3; ++c) {
        (*paper)[c] = uchar(std::clamp(rnd(sums[c] / std::max(members, 1)), 0, 255));
    }
    return true;
}

struct RepairOutcome {
    bool applied = false;
    bool inpainted = false;
};

// Changes source in place. With a paper colour it blends that in with soft edges; without one it
// inpaints the region. An empty or mismatched region leaves source alone.
RepairOutcome repairEdgeFingers(cv::Mat& source, const EdgeFingerRegion& region)
{
    RepairOutcome outcome;
    if (region.roi.empty() || region.mask.size() != region.roi.size()) {
        return outcome;
    }
    // A view into source, so writing to roi is what changes the page.
    cv::Mat roi = source(region.roi);
    cv::Vec3b paper;
    if (estimateEdgePaperColour(roi, region.mask, &paper)) {
        cv::Mat alpha;
        region.mask.convertTo(alpha, CV_32F, 1.0 / 255.0);
        // Softness of the blend grows with the page: short side 1000 gives 5, while 2304 would
        // give 11.5 and is held at 8.
        const double sigma = std::clamp(0.005 * std::min(source.rows, source.cols), 3.0, 8.0);
        cv::GaussianBlur(alpha, alpha, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
        const int grow = int(3.0 * sigma + 0.5);
        // The blur spreads paint beyond the mask, so the box grows by three sigma each way, 24
        // pixels at sigma 8, and is clipped to the roi. The added point moves the corner, the
        // added size restores the far side.
        const cv::Rect painted
            = (cv::boundingRect(region.mask) + cv::Point(-grow, -grow) + cv::Size(2 * grow, 2 * grow))
            & cv::Rect(0, 0, roi.cols, roi.rows);
        for (int y = painted.y; y < painted.y + painted.height; ++y) {
            auto* pixels = roi.ptr<cv::Vec3b>(y);
            const auto* weights = alpha.ptr<float>(y);
            for (int x = painted.x; x < painted.x + painted.width; ++x) {
                if (!(weights[x] > 0.0f)) {
                    continue;
                }
                const double a = std::min(1.0, double(weights[x]));
                if (a <= 0.001) {
                    continue;
                }
                for (int c = 0; c < 3; ++c) {
                    // Linear blend by weight: pixel 100 over paper 240 with weight 0.25 gives 75 +
                    // 60 = 135.
                    pixels[x][c] = uchar(std::clamp(int(std::lround(pixels[x][c] * (1.0 - a) + paper[c] * a)), 0, 255));
                }
            }
        }
        outcome.applied = true;
        return outcome;
    }
    cv::Mat inpainted;
    // Fills the non-zero mask pixels from their surroundings with a radius of 3. The result goes
    // to its own matrix and is then copied through the view into the page.
    cv::inpaint(roi, region.mask, inpainted, 3.0, cv::INPAINT_TELEA);
    if (!inpainted.empty()) {
        inpainted.copyTo(roi);
        outcome.applied = true;
        outcome.inpainted = true;
    }
    return outcome;
}

// The running call's figures, for its one timing line.
struct FingerRemovalRun {
    QElapsedTimer timer;
    QSize source;
    cv::Size proxy;
    // 0 selects bare skin, any other value finger cots, as in buildFingerColourMask.
    int appearance = 0;
    qint64 convertMs = 0;
    qint64 proxyBuildMs = 0;
    qint64 detectMs = 0;
    double confidence = 0.0;
};

// Fallback names the paint method only when something was applied; otherwise it reads none,
// whatever was tried.
void logFingerRemovalPerf(const FingerRemovalRun& run, bool applied, bool inpainted, qint64 repairMs, qint64 outputMs)
{
    qInfo().noquote() << QStringLiteral("[PERF][finger-removal] source=%1x%2 proxy=%3x%4 appearance=%5 convert=%6ms "
                                        "proxyBuild=%7ms detect=%8ms repair=%9ms output=%10ms total=%11ms applied=%12 "
                                        "confidence=%13 fallback=%14")
                             .arg(run.source.width())
                             .arg(run.source.height())
                             .arg(run.proxy.width)
                             .arg(run.proxy.height)
                             .arg(run.appearance == 0 ? QStringLiteral("bare") : QStringLiteral("cot"))
                             .arg(run.convertMs)
                             .arg(run.proxyBuildMs)
                             .arg(run.detectMs)
                             .arg(repairMs)
                             .arg(outputMs)
                             .arg(run.timer.elapsed())
                             .arg(applied ? QStringLiteral("yes") : QStringLiteral("no"))
                             .arg(run.confidence, 0, 'f', 4)
                             .arg(!applied
                                      ? QStringLiteral("none")
                                      : (inpainted ? QStringLiteral("telea-roi") : QStringLiteral("paper-colour")));
}

// The full edge pass. OpenCV errors pass through it, so it is meant to be called by way of
// removeEdgeFingers.
FingerRemovalResult removeEdgeFingersUnguarded(const QImage& source, int appearance)
{
    FingerRemovalRun run;
    run.timer.start();
    run.source = source.size();
    run.appearance = appearance;
    FingerRemovalResult result;
    result.image = source;
    if (source.isNull()) {
        return result;
    }
    cv::Mat matrix = CvEngine::qImageToMat(source);
    if (matrix.empty()) {
        return result;
    }
    run.convertMs = run.timer.elapsed();
    const double scale = double(kProxyLongSide) / std::max(1, std::max(matrix.rows, matrix.cols));
    // Shares pixels with matrix when no shrinking is needed; that is fine because detection only
    // reads the proxy.
    cv::Mat proxy = matrix;
    if (scale < 1.0) {
        cv::resize(matrix, proxy, cv::Size(), scale, scale, cv::INTER_AREA);
    }
    run.proxy = proxy.size();
    run.proxyBuildMs = run.timer.elapsed() - run.convertMs;
    const EdgeFingerDetection detection = detectEdgeFingers(proxy, appearance);
    run.detectMs = run.timer.elapsed() - (run.convertMs + run.proxyBuildMs);

    if (detection.mask.empty() || cv::countNonZero(detection.mask) == 0) {
        result.message = nothingFoundMessage();
        logFingerRemovalPerf(run, false, false, 0, 0);
        return result;
    }
    // Set before the threshold test, so a caller also sees the score of a rejected detection.
    result.confidence = detection.confidence;
    run.confidence = detection.confidence;
    if (detection.confidence < kMinimumConfidence) {
        result.message
            = QCoreApplication::translate("Quillo::doc-imaging/book/finger_removal", "未能可靠识别手指，已保留原图");
        logFingerRemovalPerf(run, false, false, 0, 0);
        return result;
    }
    const EdgeFingerRegion region = carryToFullResolution(detection.mask, matrix.size());
    const qint64 repairStart = run.timer.elapsed();
    // Paints into matrix while result.image still holds source, so a failed conversion back simply
    // leaves the original in place.
    const RepairOutcome repair = repairEdgeFingers(matrix, region);
    const qint64 repairMs = run.timer.elapsed() - repairStart;
    qint64 outputMs = 0;
    bool applied = repair.applied;
    if (applied) {
        const qint64 outputStart = run.timer.elapsed();
        const QImage repaired = CvEngine::matToQImage(matrix);
        outputMs = run.timer.elapsed() - outputStart;
        if (repaired.isNull()) {
            applied = false;
        } else {
            result.image = repaired;
        }
    }
    result.applied = applied;
    result.message = applied
        ? QCoreApplication::translate("Quillo::doc-imaging/book/finger_removal",
                                      "已清理边缘手指并重建纸张背景；被遮挡文字无法恢复，可从原图重新处理")
        : nothingFoundMessage();
    logFingerRemovalPerf(run, applied, repair.inpainted, repairMs, outputMs);
    return result;
}

} // namespace

namespace detail {

// Returns a mask of 0 or 255 for finger-coloured pixels of a BGR image. The loose form has lower
// limits and is used for growing, the strict one for finding cores.
cv::Mat buildFingerColourMask(const cv::Mat& proxy, int appearance, bool loose)
{
    cv::Mat hsv;
    cv::cvtColor(proxy, hsv, cv::COLOR_BGR2HSV);
    cv::Mat mask;
    if (appearance != 0) {
        // Finger cots: yellow-green through blue.
        const int s = loose ? 28 : 45;
        const int v = loose ? 28 : 35;
        cv::Mat second;
        // OpenCV stores 8-bit hue in steps of two degrees, 0 to 179. This range and the next
        // overlap at 90 to 95, so together they cover 28 to 142 without a gap.
        cv::inRange(hsv, cv::Scalar(28, s, v), cv::Scalar(95, 255, 255), mask);
        cv::inRange(hsv, cv::Scalar(90, s, v), cv::Scalar(142, 255, 255), second);
        cv::bitwise_or(mask, second, mask);
        return mask;
    }
    // Bare skin: a skin tone in YCrCb and a warm, saturated hue, the
    // saturation floor raised on saturated paper.
    cv::Mat ycrcb;
    cv::cvtColor(proxy, ycrcb, cv::COLOR_BGR2YCrCb);
    const int medianS = medianSaturation(hsv);
    cv::Mat skin;
    if (loose) {
        cv::inRange(ycrcb, cv::Scalar(0, 124, 68), cv::Scalar(255, 194, 158), skin);
        // The floor follows the page: at a median saturation of 30 it is 41 here and 57 in the
        // strict form, at 10 it falls back to 22 and 45. The cap of 205 leaves room for strong
        // colours even on very saturated paper.
        cv::inRange(hsv, cv::Scalar(0, std::min(205, std::max(22, medianS + 11)), 24), cv::Scalar(25, 255, 255), mask);
    } else {
        cv::inRange(ycrcb, cv::Scalar(0, 133, 77), cv::Scalar(255, 180, 135), skin);
        cv::inRange(hsv, cv::Scalar(0, std::min(205, std::max(45, medianS + 27)), 32), cv::Scalar(24, 245, 255), mask);
    }
    // Both colour spaces must agree, which rejects warm print or paper that passes only one test.
    cv::bitwise_and(mask, skin, mask);
    return mask;
}

} // namespace detail

// Guarded entry to the edge pass: the error text goes to the log, while the caller gets a general
// message with the source image.
FingerRemovalResult removeEdgeFingers(const QImage& source, int appearance)
{
    // OpenCV refuses some shapes (a page a pixel high, memory running out);
    // the page then stays as it was instead of the error reaching the
    // capture pipeline.
    try {
        return removeEdgeFingersUnguarded(source, appearance);
    } catch (const std::exception& error) {
        qWarning().noquote() << "[finger-removal] failed:" << QString::fromLocal8Bit(error.what());
        FingerRemovalResult unchanged;
        unchanged.image = source;
        unchanged.message = unfinishedMessage();
        return unchanged;
    }
}

} // namespace doc::imaging
