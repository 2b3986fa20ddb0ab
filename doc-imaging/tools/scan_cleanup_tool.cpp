/*
 * Cleans up scanned pages through three engines chosen by id: border trimming, watermark
 * lightening and deskewing. The dispatcher refuses a null image or a foreign id with a null image
 * and hands the parameter map on unchanged. Trimming is left to BorderRemover, and its rectangle
 * is turned into a geometry mapping. Lightening happens here in three steps that must keep their
 * order: sample the paper colour, mark the pixels that protect ink, then blend the remaining light
 * pixels toward the target. Both full-page passes run in parallel over rows and read an unmodified
 * working copy.
 */
#include "doc-imaging/tools/scan_cleanup_tool.h"

#include "doc-imaging/detail/image_rows.h"
#include "doc-imaging/tools/border_remover.h"
#include "doc-imaging/tools/deskewer.h"
#include "doc-imaging/tools/tool_guard.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace doc::imaging {

namespace {

// The weights add up to 1, so the result stays within 0..255 and a grey pixel keeps its own value.
double luma(QRgb p)
{
    return 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
}

// Zero for any grey, 255 for a fully saturated colour such as pure red; brightness alone does not
// raise it.
int chroma(QRgb p)
{
    const int r = qRed(p);
    const int g = qGreen(p);
    const int b = qBlue(p);
    return std::max({r, g, b}) - std::min({r, g, b});
}

double ramp(double v, double a, double b)
{
    return std::clamp((v - a) / b, 0.0, 1.0);
}

// Expects t in 0..1, which ramp guarantees. The slope is flat at both ends, so weights built from
// it start and stop without a visible edge; 0.25 becomes about 0.16 and 0.5 stays 0.5.
double smooth(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

int roundHalfAway(double v)
{
    return static_cast<int>(std::round(v));
}

struct PaperTarget {
    double channel[3]; // red, green, blue, unrounded
    double luma;
};

// The paper colour from bright, colourless samples, and the target one step
// further toward white.
PaperTarget paperTarget(const QImage& work)
{
    // Sampling thins out on large scans: a short side of 2100 pixels gives step 3, so about one
    // pixel in nine is read.
    const int step = std::max(1, std::min(work.width(), work.height()) / 700);
    double sumR = 0.0;
    double sumG = 0.0;
    double sumB = 0.0;
    double sumW = 0.0;
    for (int y = 0; y < work.height(); y += step) {
        const auto* line = reinterpret_cast<const QRgb*>(work.constScanLine(y));
        for (int x = 0; x < work.width(); x += step) {
            const QRgb p = line[x];
            if (qAlpha(p) == 0) {
                continue;
            }
            // A sample counts only above luma 188 and below chroma 90, with full weight from luma
            // 248 and up to chroma 18. Ink and strong colours therefore do not shift the estimate.
            const double w = smooth(ramp(luma(p), 188.0, 60.0)) * (1.0 - smooth(ramp(chroma(p), 18.0, 72.0)));
            if (w > 0.0) {
                sumR += w * qRed(p);
                sumG += w * qGreen(p);
                sumB += w * qBlue(p);
                sumW += w;
            }
        }
    }
    int paper[3] = {255, 255, 255};
    // With almost no bright samples, as on a dark page, the paper stays white; the test also keeps
    // the division away from a zero sum.
    if (sumW > 1.0) {
        paper[0] = std::clamp(roundHalfAway(sumR / sumW), 0, 255);
        paper[1] = std::clamp(roundHalfAway(sumG / sumW), 0, 255);
        paper[2] = std::clamp(roundHalfAway(sumB / sumW), 0, 255);
    }
    PaperTarget target{};
    for (int c = 0; c < 3; ++c) {
        // Covers 82 percent of the distance to white: a paper channel of 200 becomes 245.1.
        target.channel[c] = paper[c] + (255 - paper[c]) * 0.82;
    }
    target.luma = 0.299 * roundHalfAway(target.channel[0]) + 0.587 * roundHalfAway(target.channel[1])
        + 0.114 * roundHalfAway(target.channel[2]);
    return target;
}

QImage lightenWatermark(const QImage& source, int strength)
{
    // Non-premultiplied 32-bit pixels are required, because the rows are read as QRgb and colour
    // is judged apart from alpha.
    const QImage work = source.convertToFormat(QImage::Format_ARGB32);
    if (work.isNull()) {
        return {};
    }
    QImage result = work.copy();
    if (result.isNull()) {
        return {};
    }
    const int width = work.width();
    const int height = work.height();
    const PaperTarget target = paperTarget(work);
    // The default strength 55 gives 0.55 × 1.55 + 0.58 = 1.4325. A gain above 1 lets medium
    // weights reach the full pull as well.
    const double gain = strength / 100.0 * 1.55 + 0.58;

    // Dark or strongly coloured pixels protect their 3 x 3 neighbourhood.
    std::vector<std::uint8_t> protects(static_cast<size_t>(width) * height);
    cv::parallel_for_(cv::Range(0, height), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(work.constScanLine(y));
            std::uint8_t* out = protects.data() + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                const double Y = luma(line[x]);
                // One byte per pixel, so parallel rows write to separate memory. The map must be
                // complete before the next pass, which also looks at the rows above and below.
                out[x] = (Y < 132.0 || (Y < 172.0 && chroma(line[x]) > 92)) ? 1 : 0;
            }
        }
    });

    const detail::ImageRows resultRows(result);
    cv::parallel_for_(cv::Range(0, height), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(work.constScanLine(y));
            auto* out = resultRows.as<QRgb>(y);
            const int top = std::max(0, y - 1);
            const int bottom = std::min(height - 1, y + 1);
            for (int x = 0; x < width; ++x) {
                const QRgb p = line[x];
                const double Y = luma(p);
                // Transparent and darker pixels keep the value already copied into the result.
                if (qAlpha(p) == 0 || Y < 150.0) {
                    continue;
                }
                const int left = std::max(0, x - 1);
                const int right = std::min(width - 1, x + 1);
                bool guarded = false;
                for (int ny = top; ny <= bottom && !guarded; ++ny) {
                    const std::uint8_t* row = protects.data() + static_cast<size_t>(ny) * width;
                    for (int nx = left; nx <= right; ++nx) {
                        if (row[nx]) {
                            guarded = true;
                            break;
                        }
                    }
                }
                // Pale pixels touching ink are usually the soft edge of a stroke; lightening them
                // would thin the text.
                if (guarded) {
                    continue;
                }
                const double C = chroma(p);
                const double d = std::max(target.luma - Y, 0.0);
                // Weight for pale, weakly coloured marks. It needs a pixel more than 5 darker than
                // the target, so clean paper is left alone, and it vanishes at chroma 172.
                const double w1 = smooth(ramp(d, 5.0, 37.0)) * smooth(ramp(Y, 154.0, 70.0))
                    * (1.0 - smooth(ramp(C, 72.0, 100.0)));
                // Weight for tinted marks, which may be as bright as the paper, so the distance to
                // the target plays no part. It rises from chroma 22 and fades out between 120 and
                // 205.
                const double w2 = 0.85 * smooth(ramp(Y, 164.0, 66.0)) * smooth(ramp(C, 22.0, 98.0))
                    * (1.0 - smooth(ramp(C, 120.0, 85.0)));
                const double w = std::max(w1, w2);
                if (w <= 0.001) {
                    continue;
                }
                // Grey 210 against a grey target of 250 has a weight near 0.89; at the default
                // gain that is capped at 0.985, and the pixel ends at 249.
                const double a = std::clamp(w * gain, 0.0, 0.985);
                const int channels[3] = {qRed(p), qGreen(p), qBlue(p)};
                int moved[3];
                for (int c = 0; c < 3; ++c) {
                    moved[c] = std::clamp(roundHalfAway(channels[c] + (target.channel[c] - channels[c]) * a), 0, 255);
                }
                out[x] = qRgba(moved[0], moved[1], moved[2], qAlpha(p));
            }
        }
    });
    return result;
}

} // namespace

bool isScanCleanupTool(const QString& engineId)
{
    return engineId == QLatin1String("remove-border") || engineId == QLatin1String("remove-watermark")
        || engineId == QLatin1String("deskew");
}

QImage applyScanCleanupTool(const QString& engineId, const QImage& source, const QVariantMap& params)
{
    if (source.isNull() || !isScanCleanupTool(engineId)) {
        return {};
    }
    if (engineId == QLatin1String("remove-border")) {
        return applyRemoveBorderTool(source, params, nullptr);
    }
    if (engineId == QLatin1String("remove-watermark")) {
        return applyRemoveWatermarkTool(source, params);
    }
    // The check at the top leaves "deskew" as the one id that can arrive here.
    return applyDeskewTool(source, params, nullptr);
}

QImage applyRemoveBorderTool(const QImage& source, const QVariantMap& params, GeometryMapping* mapping)
{
    // Reset before any early return, so a failed call leaves a default mapping instead of one from
    // an earlier call.
    if (mapping) {
        *mapping = GeometryMapping();
    }
    if (source.isNull()) {
        return {};
    }
    const double strength = params.value(QStringLiteral("sensitivity"), 5.0).toDouble();
    QRect rect;
    const QImage result = BorderRemover().removeBorder(source, strength, &rect);
    // The mapping below is a pure shift, which holds only if the result has exactly the size of
    // the reported rectangle.
    if (result.isNull() || rect.isEmpty() || result.size() != rect.size()) {
        return {};
    }
    if (mapping) {
        // An untrimmed page passes an empty source rectangle. Otherwise a trim starting at (12,
        // 20) moves that source point to (0, 0).
        const QRectF sourceRect = rect == source.rect() ? QRectF() : QRectF(rect);
        *mapping = GeometryMapping::fromTransform(QSizeF(source.size()), QSizeF(result.size()),
                                                  QTransform::fromTranslate(-rect.x(), -rect.y()), sourceRect);
    }
    return result;
}

QImage applyRemoveWatermarkTool(const QImage& source, const QVariantMap& params)
{
    if (source.isNull()) {
        return {};
    }
    // 55 applies only when the key is absent; a value that does not convert to a number reads as 0
    // and is raised to 1.
    const int strength = std::clamp(params.value(QStringLiteral("strength"), 55).toInt(), 1, 100);
    return detail::guardedToolCall(nullptr, [&] { return lightenWatermark(source, strength); });
}

} // namespace doc::imaging
