/*
 * Recolours document images, either by a preset mode or by signed strengths where 0 means no
 * change. optimize runs optimizeMode inside guardedToolCall, and optimizeMode picks one recipe per
 * mode: some are pixel loops or OpenCV chains here, others are calls into the enhancement tools.
 * The single adjustments each do one operation from image to image, while applyAdjustCombo chains
 * contrast, saturation and one unsharp pass on a single matrix. contrastFactor and contrastTable
 * serve the single contrast, the combined pass and the ID card recipe alike, so a change to the
 * curve shows in each of them. Nothing is kept between calls.
 */
#include "doc-imaging/color/color_optimizer.h"

#include "doc-imaging/cv_engine.h"
#include "doc-imaging/detail/image_rows.h"
#include "doc-imaging/smart_document_enhancer.h"
#include "doc-imaging/src/opencv/auto_color_optimizer.h"
#include "doc-imaging/tools/doc_color_ops.h"
#include "doc-imaging/tools/document_enhance_tool.h"
#include "doc-imaging/tools/tool_guard.h"

#include <QDebug>
#include <QElapsedTimer>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

using doc::imaging::detail::contrastFactor;
using doc::imaging::detail::histogramPercentile;

namespace {

int clampByte(int v)
{
    return std::clamp(v, 0, 255);
}

// (v − 128) × x(n) + 128, truncated toward zero and clamped, for every level.
std::array<std::uint8_t, 256> contrastTable(int n)
{
    // With n = 25 the factor is about 1.215, so level 200 becomes 72 × 1.215 + 128 = 215.5, stored
    // as 215, and level 0 lands at -27 and is clamped to 0. Level 128 stays fixed for any n.
    const double x = contrastFactor(n);
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        table[size_t(v)] = static_cast<std::uint8_t>(clampByte(static_cast<int>((v - 128) * x + 128)));
    }
    return table;
}

// Runs body(row pointer, width) over every row of an ARGB32 image, the rows
// split across OpenCV's threads.
template <typename Body>
void forEachArgbRow(QImage& image, Body body)
{
    // One body object is called from several threads at once, so it may write only to the row it
    // is given; anything it captures must be read-only.
    const int width = image.width();
    const doc::imaging::detail::ImageRows lines(image);
    cv::parallel_for_(cv::Range(0, image.height()), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            body(lines.as<QRgb>(y), width);
        }
    });
}

// Keeps strong reds, such as stamps and red headings, in colour and turns the rest into
// high-contrast grey. The result is fully opaque whatever alpha the source had, and a source that
// cannot be converted gives a null image.
QImage officialDocument(const QImage& source)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        return image;
    }
    forEachArgbRow(image, [](QRgb* line, int width) {
        for (int x = 0; x < width; ++x) {
            const int r = qRed(line[x]);
            const int g = qGreen(line[x]);
            const int b = qBlue(line[x]);
            // Red must be bright and at least half as strong again as both other channels. (200,
            // 60, 50) passes and becomes (230, 30, 25); (200, 150, 50) fails because 1.5 × 150 is
            // 225, and goes to grey.
            if (r > 150 && r > 1.5 * g && r > 1.5 * b) {
                // Capping red at 225 before adding 30 keeps the sum within 255; qRgba keeps only
                // the low eight bits, so a larger sum would wrap to a dark value.
                line[x] = qRgba(std::min(r, 225) + 30, g >> 1, b >> 1, 255);
            } else {
                // Doubling the luma and taking off 128 stretches the middle range: luma 64 or less
                // becomes black, 100 becomes 72, and 192 or more becomes white.
                const int h = 2 * ((30 * r + 59 * g + 11 * b) / 100);
                const int v = clampByte(h - 128);
                line[x] = qRgba(v, v, v, 255);
            }
        }
    });
    return image;
}

// Applies the contrast table first and then an unsharp mask, so the sharpening works on the
// already stretched levels. Alpha is dropped, because the working matrix has three channels.
QImage contrastedAndSharpened(const QImage& image, int contrast, int sharpness)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) {
        return image.copy();
    }
    const std::array<std::uint8_t, 256> table = contrastTable(contrast);
    cv::Mat bgr(argb.height(), argb.width(), CV_8UC3);
    cv::parallel_for_(cv::Range(0, argb.height()), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            auto* out = bgr.ptr<std::uint8_t>(y);
            for (int x = 0; x < argb.width(); ++x) {
                // OpenCV expects blue first, hence the reversed channel order.
                out[3 * x] = table[size_t(qBlue(in[x]))];
                out[3 * x + 1] = table[size_t(qGreen(in[x]))];
                out[3 * x + 2] = table[size_t(qRed(in[x]))];
            }
        }
    });
    cv::Mat blurred;
    cv::GaussianBlur(bgr, blurred, cv::Size(0, 0), 3.0, 0.0, cv::BORDER_DEFAULT);
    const double amount = sharpness / 50.0;
    cv::Mat result;
    // The weights add up to 1, so flat areas keep their level and only differences from the blur
    // grow. With sharpness 6 the amount is 0.12: a pixel of 100 in surroundings of 150 becomes 112
    // - 18 = 94.
    cv::addWeighted(bgr, 1.0 + amount, blurred, -amount, 0.0, result);
    return CvEngine::matToQImage(result);
}

// Mutes colours, raises contrast and then tints towards warm paper. Black ends as (8, 4, 0) and
// white as (255, 255, 245); alpha is kept.
QImage ancientBookTone(const QImage& source)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        return source.copy();
    }
    const double x = 1.215351097704039; // the contrast factor of 25
    forEachArgbRow(image, [x](QRgb* line, int width) {
        for (int i = 0; i < width; ++i) {
            const int r = qRed(line[i]);
            const int g = qGreen(line[i]);
            const int b = qBlue(line[i]);
            const double y = 0.0722 * b + (0.2126 * r + 0.7152 * g);
            // Moves each channel 30 percent of the way to the pixel's luma, which lowers
            // saturation but leaves brightness nearly unchanged.
            const auto muted = [y](int c) { return clampByte(static_cast<int>(y + 0.7 * (c - y))); };
            // Left unclamped on purpose of the next step: the limits applied with the tint offsets
            // below also catch values under 0 or over 255.
            const auto contrasted = [x](int c) { return static_cast<int>((c - 128) * x + 128); };
            const int r2 = contrasted(muted(r));
            const int g2 = contrasted(muted(g));
            const int b2 = contrasted(muted(b));
            line[i] = qRgba(std::min(std::max(r2, 0), 247) + 8, std::min(std::max(g2, 0), 251) + 4,
                            std::min(std::max(b2, 10), 255) - 10, qAlpha(line[i]));
        }
    });
    return image;
}

// Works in three stages: a slight white balance measured on the paper, a small lightness
// correction, then mild contrast and sharpening. An image that yields an empty matrix gives a null
// result.
QImage idCardTexture(const QImage& source)
{
    cv::Mat bgr = CvEngine::qImageToMat(source);
    if (bgr.empty()) {
        return {};
    }
    cv::Mat gray;
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    const int p70 = histogramPercentile(gray, 0.7);
    cv::Mat bright;
    // The comparison is strict, so at most about 30 percent of the pixels count as bright. If the
    // 70th percentile is already 255, none do, and the white balance below is skipped.
    cv::threshold(gray, bright, std::max(p70, 160), 255, cv::THRESH_BINARY);

    std::vector<cv::Mat> planes;
    cv::split(bgr, planes);
    cv::Mat minimum;
    cv::Mat maximum;
    cv::min(planes[0], planes[1], minimum);
    cv::min(minimum, planes[2], minimum);
    cv::max(planes[0], planes[1], maximum);
    cv::max(maximum, planes[2], maximum);
    cv::Mat lowChroma;
    // A spread of at most 12 between the strongest and weakest channel marks a pixel as nearly
    // neutral. Paper must be both neutral and bright, which keeps coloured print out of the
    // measurement.
    cv::compare(maximum - minimum, 12, lowChroma, cv::CMP_LE);
    cv::Mat paper;
    cv::bitwise_and(lowChroma, bright, paper);
    // Below one percent of the area the sample is too small to steer the colour of the whole
    // image.
    if (cv::countNonZero(paper) / std::max(double(gray.total()), 1.0) >= 0.01) {
        const cv::Scalar means = cv::mean(bgr, paper);
        const double target = (means[0] + means[1] + means[2]) / 3.0;
        for (int i = 0; i < 3; ++i) {
            // Each channel is drawn towards the common mean, by no more than 2 percent. Paper
            // means of 200, 206 and 212 have the target 206, so the gains 1.03, 1.0 and 0.97 end
            // as 1.02, 1.0 and 0.98. The floor of 1.0 prevents a division by zero.
            const double gain = std::clamp(target / std::max(means[i], 1.0), 0.98, 1.02);
            planes[size_t(i)].convertTo(planes[size_t(i)], CV_8U, gain, 0.0);
        }
        cv::merge(planes, bgr);
    }

    cv::Mat lab;
    cv::cvtColor(bgr, lab, cv::COLOR_BGR2Lab);
    std::vector<cv::Mat> labPlanes;
    cv::split(lab, labPlanes);
    // In 8-bit Lab, OpenCV scales lightness to 0..255, so this percentile and the limits below are
    // on that scale, not 0..100.
    const int p90 = histogramPercentile(labPlanes[0], 0.9);
    int shift = 0;
    // A 90th percentile from 150 to 248 is left alone. At 140 the shift is +10, at 100 it is held
    // to +12, at 252 it is -4, and at 255 it is held to -6. Only lightness moves, so the colour
    // planes stay as they are.
    if (p90 <= 149) {
        shift = std::min(150 - p90, 12);
    } else if (p90 >= 249) {
        shift = std::max(248 - p90, -6);
    }
    if (shift != 0) {
        cv::add(labPlanes[0], cv::Scalar(shift), labPlanes[0]);
    }
    cv::merge(labPlanes, lab);
    cv::cvtColor(lab, bgr, cv::COLOR_Lab2BGR);
    return contrastedAndSharpened(CvEngine::matToQImage(bgr), 8, 6);
}

// Logs one piece of the combined adjustment's timing, unquoted.
template <typename... Parts>
void logCombo(const Parts&... parts)
{
    // A named stream gathers the parts into one log message, which is written when the stream is
    // destroyed at the end of the function.
    QDebug stream = qDebug();
    (stream << ... << parts);
}

} // namespace

namespace doc::imaging::detail {

// Gives 1 at n = 0, about 2.27 at 100 and about 0.44 at -100. The divisor is zero at n = 259 and
// negative beyond it, so callers must keep n below that.
double contrastFactor(int n)
{
    return (double(n) + 255.0) * 259.0 / ((259.0 - double(n)) * 255.0);
}

// Returns the lowest level at which the running pixel count reaches the given share of the image.
// With 4 pixels at 50 and 6 at 200, a fraction of 0.7 needs 7 pixels and returns 200. Fractions
// outside 0..1 are clamped, and 0 returns level 0 even if no pixel is black.
int histogramPercentile(const cv::Mat& gray, double fraction)
{
    const int channels[] = {0};
    const int bins[] = {256};
    // The upper bound is exclusive, so 256 is needed for level 255 to be counted.
    const float range[] = {0.0f, 256.0f};
    const float* ranges[] = {range};
    cv::Mat histogram;
    cv::calcHist(&gray, 1, channels, cv::Mat(), histogram, 1, bins, ranges, true, false);
    const double target = std::min(std::max(fraction, 0.0), 1.0) * double(gray.total());
    double running = 0.0;
    for (int i = 0; i < 256; ++i) {
        running += histogram.at<float>(i);
        if (running >= target) {
            return i;
        }
    }
    return 255;
}

} // namespace doc::imaging::detail

// A null image is returned before any mode runs, and error is then left untouched.
QImage ColorOptimizer::optimize(const QImage& image, ColorMode mode, const QString& modelRoot, QString* error) const
{
    if (image.isNull()) {
        return image.copy();
    }
    return doc::imaging::detail::guardedToolCall(nullptr,
                                                 [&] { return optimizeMode(image, mode, modelRoot, error); });
}

// Only SmartEnhance uses modelRoot and error. Text already in error survives a successful run, so
// the caller has to clear it beforehand.
QImage ColorOptimizer::optimizeMode(const QImage& image, ColorMode mode, const QString& modelRoot,
                                    QString* error) const
{
    switch (mode) {
    case Grayscale:
        return image.convertToFormat(QImage::Format_Grayscale8);
    case BlackWhite:
        return doc::imaging::applyDocumentEnhanceTool(
            QStringLiteral("document-enhance"), image,
            {{QStringLiteral("mode"), QStringLiteral("bw")}, {QStringLiteral("removeBorder"), false}});
    case SmartEnhance: {
        doc::imaging::SmartDocumentEnhanceResult enhanced
            = doc::imaging::SmartDocumentEnhancer::process(image, modelRoot, true);
        // A non-zero status reports its message, but the image that came with it is still
        // returned.
        if (error && enhanced.status != 0) {
            *error = enhanced.message;
        }
        return enhanced.image;
    }
    case OfficialDoc:
        return officialDocument(image);
    case SealOnWhite:
        return DocColorOps().applySealOnWhite(image);
    case IdCardTexture:
        return idCardTexture(image);
    case ColorEnhance:
        return doc::imaging::enhanceColors(image);
    case AncientBook:
        return ancientBookTone(image);
    case AutoOptimize:
        return doc::imaging::autoOptimizeColors(image);
    case FullColor:
    // These modes share the plain copy below, as does any value the switch does not list.
    case NoOptimize:
        break;
    }
    return image.copy();
}

// At the limits, -100 squeezes the levels into 71..183, while 100 more than doubles their distance
// from 128. Alpha is kept.
QImage ColorOptimizer::adjustContrast(const QImage& image, int factor) const
{
    if (image.isNull() || factor == 0) {
        return image.copy();
    }
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    if (result.isNull()) {
        return result;
    }
    // Batch requests arrive unvalidated: the factor's pole at 259 (and the
    // inverted curve beyond it) must never be reached, so the single
    // adjustment keeps to the range the combined pass clamps to.
    const std::array<std::uint8_t, 256> table = contrastTable(std::clamp(factor, -100, 100));
    forEachArgbRow(result, [&table](QRgb* line, int width) {
        for (int x = 0; x < width; ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(table[size_t(qRed(p))], table[size_t(qGreen(p))], table[size_t(qBlue(p))], qAlpha(p));
        }
    });
    return result;
}

QImage ColorOptimizer::adjustSaturation(const QImage& image, int factor) const
{
    if (image.isNull() || factor == 0) {
        return image.copy();
    }
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    if (result.isNull()) {
        return result;
    }
    // A factor of -100 gives scale 0 and thus plain grey; 100 doubles the distance from grey. With
    // 50, (200, 100, 100) has luma 121.26 and becomes (239, 89, 89).
    const double scale = 1.0 + factor / 100.0;
    forEachArgbRow(result, [scale](QRgb* line, int width) {
        for (int x = 0; x < width; ++x) {
            const QRgb p = line[x];
            const double y = 0.0722 * qBlue(p) + (0.2126 * qRed(p) + 0.7152 * qGreen(p));
            const auto saturated = [&](int c) { return clampByte(static_cast<int>((c - y) * scale + y)); };
            line[x] = qRgba(saturated(qRed(p)), saturated(qGreen(p)), saturated(qBlue(p)), qAlpha(p));
        }
    });
    return result;
}

QImage ColorOptimizer::adjustSharpness(const QImage& image, int factor) const
{
    if (image.isNull() || factor == 0) {
        return image.copy();
    }
    const cv::Mat bgr = CvEngine::qImageToMat(image);
    cv::Mat blurred;
    cv::GaussianBlur(bgr, blurred, cv::Size(0, 0), 3.0, 0.0, cv::BORDER_DEFAULT);
    // A factor of 50 gives weights 2 and -1. A negative factor softens instead: -50 gives weights
    // 0 and 1, which is the blurred image itself.
    const double amount = factor / 50.0;
    cv::Mat result;
    cv::addWeighted(bgr, 1.0 + amount, blurred, -amount, 0.0, result);
    return CvEngine::matToQImage(result);
}

QImage ColorOptimizer::adjustClarity(const QImage& image, int factor) const
{
    if (image.isNull() || factor == 0) {
        return image.copy();
    }
    const cv::Mat bgr = CvEngine::qImageToMat(image);
    cv::Mat blurred;
    cv::GaussianBlur(bgr, blurred, cv::Size(0, 0), 5.0, 0.0, cv::BORDER_DEFAULT);
    // Saturating 8-bit difference: only what is brighter than its
    // surroundings counts as detail.
    cv::Mat detail;
    cv::subtract(bgr, blurred, detail);
    cv::Mat result;
    // With factor 50, a pixel of 140 over a blur of 120 rises to 160, while one of 100 over the
    // same blur stays at 100. A negative factor pulls the brighter pixels down and still leaves
    // the darker ones alone.
    cv::addWeighted(bgr, 1.0, detail, factor / 50.0, 0.0, result);
    return CvEngine::matToQImage(result);
}

// Thickens dark strokes for a positive factor and thins them for a negative one. The change is
// found on the grey image and carried over to the colours as a ratio, so coloured text roughly
// keeps its hue.
QImage ColorOptimizer::adjustTextWeight(const QImage& image, int factor, double previewScale) const
{
    if (image.isNull() || factor == 0) {
        return image.copy();
    }
    const cv::Mat bgr = CvEngine::qImageToMat(image);
    cv::Mat gray;
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    // Factors of 1 to 19 in size give k = 1, a single-pixel kernel that changes nothing; 40 gives
    // 3 and 100 gives 6.
    int k = std::abs(factor) / 20 + 1;
    if (previewScale > 0.0 && previewScale < 1.0) {
        // A reduced preview needs a smaller kernel to look like the full-size result: k = 6 at
        // scale 0.5 becomes 3.
        k = static_cast<int>(previewScale * k + 0.5);
        if (k < 2) {
            k = 1;
        }
    }
    // Setting the lowest bit makes the size odd, so the kernel has a centre pixel and strokes do
    // not shift; 6 becomes 7.
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k | 1, k | 1));
    cv::Mat morphed;
    if (factor > 0) {
        // Erosion takes the darkest neighbour, so dark text grows into the paper; dilation does
        // the reverse.
        cv::erode(gray, morphed, kernel);
    } else {
        cv::dilate(gray, morphed, kernel);
    }
    // Each channel is scaled by morphed / gray, in single precision as the
    // float pipeline computes it. Where gray is 0 that ratio has no value
    // (0/0 or x/0); the pixel then takes the morphed grey itself, the limit
    // of the scaling as gray goes to 0, so black strokes thin too instead of
    // staying black.
    constexpr float kUnit = 1.0f / 255.0f;
    cv::Mat result(bgr.size(), CV_8UC3);
    cv::parallel_for_(cv::Range(0, bgr.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const auto* in = bgr.ptr<std::uint8_t>(y);
            const auto* g = gray.ptr<std::uint8_t>(y);
            const auto* m = morphed.ptr<std::uint8_t>(y);
            auto* out = result.ptr<std::uint8_t>(y);
            for (int x = 0; x < bgr.cols; ++x) {
                if (g[x] == 0) {
                    out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = m[x];
                    continue;
                }
                const float ratio = (float(m[x]) * kUnit) / (float(g[x]) * kUnit);
                for (int c = 0; c < 3; ++c) {
                    // Where grey rises from 100 to 200 the ratio is 2: a channel of 80 becomes
                    // 160, and one of 150 would reach 300 and saturates at 255.
                    out[3 * x + c] = cv::saturate_cast<std::uint8_t>((float(in[3 * x + c]) * kUnit) * ratio * 255.0f);
                }
            }
        }
    });
    return CvEngine::matToQImage(result);
}

// The result can differ from running the single adjustments in turn: saturation uses OpenCV's grey
// weights here, and clarity is folded into the unsharp pass, so it also darkens pixels below the
// blur.
QImage ColorOptimizer::applyAdjustCombo(const QImage& image, int contrast, int sharpness, int clarity,
                                        int saturation, double previewScale) const
{
    if (image.isNull() || (contrast == 0 && sharpness == 0 && clarity == 0 && saturation == 0)) {
        return image.copy();
    }
    QElapsedTimer total;
    total.start();
    logCombo("[PERF][applyAdjustCombo] START", "size=", image.width(), "x", image.height(), "format=", image.format(),
             "c=", contrast, "s=", sharpness, "k=", clarity, "a=", saturation);
    cv::Mat bgr = CvEngine::qImageToMat(image);
    logCombo("[PERF][applyAdjustCombo] qImageToMat:", total.elapsed(), "ms");

    if (contrast != 0) {
        QElapsedTimer step;
        step.start();
        const std::array<std::uint8_t, 256> table = contrastTable(std::clamp(contrast, -100, 100));
        // The matrix only points at the table's memory, so the table must outlive the lookup. The
        // one-channel table is applied to each colour channel.
        const cv::Mat lut(1, 256, CV_8U, const_cast<std::uint8_t*>(table.data()));
        cv::LUT(bgr, lut, bgr);
        logCombo("[PERF][applyAdjustCombo] contrast LUT:", step.elapsed(), "ms");
    }
    if (saturation != 0) {
        QElapsedTimer step;
        step.start();
        const double v = 1.0 + std::clamp(saturation, -100, 100) / 100.0;
        cv::Mat gray;
        cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
        cv::Mat grayBgr;
        cv::cvtColor(gray, grayBgr, cv::COLOR_GRAY2BGR);
        // The weights sum to 1, so neutral pixels stay put. Saturation 50 gives 1.5 and -0.5; -100
        // leaves only the grey image.
        cv::addWeighted(bgr, v, grayBgr, 1.0 - v, 0.0, bgr);
        logCombo("[PERF][applyAdjustCombo] saturation:", step.elapsed(), "ms");
    }
    if (sharpness != 0 || clarity != 0) {
        QElapsedTimer step;
        step.start();
        // One blur serves both strengths, with a radius between their separate values of 3 and 5
        // when both are set.
        double sigma = sharpness != 0 && clarity != 0 ? 4.0 : (sharpness != 0 ? 3.0 : 5.0);
        if (previewScale > 0.0 && previewScale < 1.0) {
            // Sigma is measured in pixels and shrinks with the preview. The floor of 0.5 keeps it
            // usable for tiny scales: 3.0 at 0.1 would be 0.3.
            sigma = std::max(sigma * previewScale, 0.5);
        }
        cv::Mat blurred;
        cv::GaussianBlur(bgr, blurred, cv::Size(0, 0), sigma, 0.0, cv::BORDER_DEFAULT);
        // The strengths add up, so sharpness 30 with clarity -30 cancels out and leaves the image
        // as it was.
        const double amount = (sharpness + clarity) / 50.0;
        cv::addWeighted(bgr, 1.0 + amount, blurred, -amount, 0.0, bgr);
        logCombo("[PERF][applyAdjustCombo] unsharp(sigma=", sigma, "):", step.elapsed(), "ms");
    }
    QElapsedTimer step;
    step.start();
    QImage result = CvEngine::matToQImage(bgr);
    logCombo("[PERF][applyAdjustCombo] matToQImage:", step.elapsed(), "ms", "| TOTAL:", total.elapsed(), "ms");
    return result;
}
