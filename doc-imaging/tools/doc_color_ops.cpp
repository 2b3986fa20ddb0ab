/*
 * Carries out the document colour operations and dispatches to them by engine id or by head type.
 * Both dispatchers create a stateless DocColorOps, whose methods hand the work to the local
 * helpers or to the library functions. Black heads are processed here in fixed passes: classify
 * the region's pixels, group them into components, drop unlikely shapes, pick the lettering and
 * blend it toward the target. The candidate, core and marked masks all share the index y * region
 * width + x, so a component's pixel list can address any of them. Colour replacement and ID
 * texture instead convert the picture to an OpenCV matrix and back.
 */
#include "doc-imaging/tools/doc_color_ops.h"

#include "doc-imaging/cv_engine.h"
#include "doc-imaging/src/opencv/auto_color_optimizer.h"
#include "doc-imaging/src/opencv/doc_head_recolor.h"
#include "doc-imaging/tools/doc_color_presets.h"
#include "doc-imaging/tools/document_enhance_tool.h"
#include "doc-imaging/tools/tool_guard.h"
#include "doc-imaging/tools/tool_parameters.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using doc::imaging::BlackHeadComponent;

namespace {

const QColor kBlackHeadTarget(34, 34, 34, 255);

// A4 at 300 dpi, the page size the black head's size limits are tuned for.
constexpr double kA4Pixels = 8699840.0;

// Shared path of red (kind 0) and green (any other kind) heads. The kind also selects the preset
// that stands in for an invalid colour. A null result of the recolouring becomes a copy of the
// input, so callers get a picture back for a picture passed in.
QImage recolorHead(const QImage& image, int kind, const QRect& region, const QColor& headColor)
{
    if (image.isNull()) {
        return image.copy();
    }
    const QJsonObject& presets = doc::imaging::docColorPresets();
    doc::imaging::DocHeadRecolorOptions options;
    options.headKind = kind;
    options.region = region;
    options.headColor = headColor.isValid()
        ? headColor
        : (kind == 0 ? doc::imaging::redHeadTargetColor(presets) : doc::imaging::greenHeadTargetColor(presets));
    options.sealColor = doc::imaging::sealRedTargetColor(presets);
    options.maxAnalysisSide = 2000;
    const QImage result = doc::imaging::recolorDocHead(image, options).image;
    return result.isNull() ? image.copy() : result;
}

struct BlackHeadLimits {
    int minPixels = 2;
    int minCore = 2;
};

// Breadth-first flood fills over the candidate mask of the region, in
// row-major seed order.
QList<BlackHeadComponent> findComponents(const std::vector<std::uint8_t>& candidate,
                                         const std::vector<std::uint8_t>& core, int regionWidth, int regionHeight)
{
    // The fill uses a flat queue instead of recursion, so a large connected area cannot exhaust
    // the stack.
    QList<BlackHeadComponent> components;
    std::vector<std::uint8_t> visited(candidate.size(), 0);
    std::vector<int> queue;
    for (int seed = 0; seed < int(candidate.size()); ++seed) {
        if (!candidate[size_t(seed)] || visited[size_t(seed)]) {
            continue;
        }
        BlackHeadComponent component;
        int minX = regionWidth;
        int minY = regionHeight;
        int maxX = -1;
        int maxY = -1;
        queue.clear();
        queue.push_back(seed);
        // Pixels are flagged when queued, not when taken out. Otherwise a pixel touching several
        // queued ones would enter more than once and inflate the pixel count, core count and fill
        // ratio.
        visited[size_t(seed)] = 1;
        for (size_t head = 0; head < queue.size(); ++head) {
            const int index = queue[head];
            component.pixels.push_back(index);
            component.coreCount += core[size_t(index)] ? 1 : 0;
            const int x = index % regionWidth;
            const int y = index / regionWidth;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    // The column test must come before the index is formed: in a region 10 wide,
                    // stepping right from x = 9 in row 0 would give index 10, which is the first
                    // pixel of row 1.
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= regionWidth || ny >= regionHeight) {
                        continue;
                    }
                    const int neighbour = ny * regionWidth + nx;
                    if (candidate[size_t(neighbour)] && !visited[size_t(neighbour)]) {
                        visited[size_t(neighbour)] = 1;
                        queue.push_back(neighbour);
                    }
                }
            }
        }
        // A QRect built from two points includes both, so a single pixel gives a 1 × 1 box and the
        // fill ratio of a solid rectangle is exactly 1.
        component.bounds = QRect(QPoint(minX, minY), QPoint(maxX, maxY));
        component.fillRatio =
            double(component.pixels.size()) / std::max(1, component.bounds.width() * component.bounds.height());
        components.push_back(std::move(component));
    }
    return components;
}

// Tells whether two components could be characters of one text line: similar height, similar
// vertical position and a limited horizontal gap. The test is symmetric, so argument order does
// not matter.
bool areNeighbours(const BlackHeadComponent& k, const BlackHeadComponent& l, int pageWidth)
{
    const int lo = std::min(k.bounds.height(), l.bounds.height());
    const int hi = std::max(k.bounds.height(), l.bounds.height());
    // Heights may differ by a factor of four at most: 10 and 40 pass, 10 and 41 do not.
    if (lo <= 0 || 4 * lo < hi) {
        return false;
    }
    if (std::abs(k.bounds.center().y() - l.bounds.center().y()) > std::max(4, hi)) {
        return false;
    }
    // Counts the free columns between the boxes, 0 when they touch or overlap. With one box ending
    // at column 20 and the next starting at 26 the gap is 5. For a taller box of 30 on a page 2480
    // wide the limit is max(120, 62) = 120.
    const int gap = std::max(0, std::max(k.bounds.left(), l.bounds.left())
                                    - std::min(k.bounds.right(), l.bounds.right()) - 1);
    return gap <= std::max(4 * hi, qRound(0.025 * pageWidth));
}

// Returns an unchanged copy in the source's own format when there is nothing to recolour, but an
// ARGB32 picture once lettering has been marked. An empty region switches on the automatic search,
// which applies stricter tests than a region given by the caller.
QImage blackHead(const QImage& source, const QRect& givenRegion, const QColor& givenTarget)
{
    const QColor target = givenTarget.isValid() ? givenTarget : kBlackHeadTarget;
    if (source.isNull()) {
        return source.copy();
    }
    const int W = source.width();
    const int H = source.height();
    const bool automatic = givenRegion.isEmpty();
    QRect region = givenRegion;
    if (automatic) {
        // The automatic region is the top 40 % of the page without 3 % at either side: 2480 × 3508
        // gives m = 74 and a region of 2332 × 1403. The minimum of 1 keeps it non-empty on tiny
        // pictures.
        const int m = qRound(0.03 * W);
        int width = W - 2 * m;
        if (width < 2) {
            width = 1;
        }
        int height = qRound(0.4 * H);
        if (height < 2) {
            height = 1;
        }
        region = QRect(m, 0, width, height);
    }
    // Clipping keeps the row and column offsets below inside the picture. A given region wholly
    // outside it ends up empty and changes nothing.
    region = region.intersected(QRect(0, 0, W, H));
    if (region.isEmpty()) {
        return source.copy();
    }

    // The classification reads 32-bit pixels, so every other format is
    // converted first (reading grey or 24-bit rows as 32-bit ones would run
    // past their ends).
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        return source.copy();
    }
    const int rw = region.width();
    const int rh = region.height();
    std::vector<std::uint8_t> candidate(size_t(rw) * rh, 0);
    std::vector<std::uint8_t> core(size_t(rw) * rh, 0);
    for (int y = 0; y < rh; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(region.top() + y)) + region.left();
        for (int x = 0; x < rw; ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) == 0) {
                continue;
            }
            const int mx = std::max({qRed(p), qGreen(p), qBlue(p)});
            const int mn = std::min({qRed(p), qGreen(p), qBlue(p)});
            // Saturation on a 0 to 255 scale, with black handled apart to avoid dividing by zero.
            // Pixel (60, 50, 40) gives 20 * 255 / 60 = 85: a candidate, since 85 < 105 and 60 <
            // 190, but not core, which needs less than 80. Both core limits are tighter, so core
            // pixels are a subset of candidates.
            const int s = mx == 0 ? 0 : (mx - mn) * 255 / mx;
            const size_t i = size_t(y) * rw + x;
            candidate[i] = (s < 105 && mx < 190) ? 1 : 0;
            core[i] = (s < 80 && mx < 155) ? 1 : 0;
        }
    }

    BlackHeadLimits limits;
    // Scales the speck limit with page area: 3 pixels at 2480 × 3508, 12 at twice that resolution,
    // never under 2. Half of it, again at least 2, must be core pixels, which drops faint smudges
    // made of candidates only.
    limits.minPixels = std::max(2, qRound(double(W) * H / kA4Pixels * 3.0));
    limits.minCore = std::max(2, limits.minPixels / 2);
    const int heightLimit = automatic ? std::max(10, qRound(0.075 * H)) : H;

    QList<BlackHeadComponent> kept;
    for (BlackHeadComponent& c : findComponents(candidate, core, rw, rh)) {
        const int w = c.bounds.width();
        const int h = c.bounds.height();
        // Long thin shapes count as ruled lines, but only beyond 8 % of the page width, so a short
        // dash survives. At 2480 wide, 300 × 10 is a rule while 60 × 3 is not, although its ratio
        // is 20.
        const bool rule = double(w) / h > 14.0 && w > qRound(0.08 * W);
        // Large, nearly solid areas are left alone. All three conditions are needed, since a small
        // solid shape may be a dot or a thick stroke.
        const bool block = c.fillRatio > 0.72 && w > qRound(0.025 * W) && h > qRound(0.018 * H);
        if (c.pixels.size() >= limits.minPixels && w >= 1 && h >= 1 && c.coreCount >= limits.minCore
            && h <= heightLimit && !rule && !block && (!automatic || c.pixels.size() <= 0.0045 * W * H)) {
            // Moving takes over the pixel list without copying it; the component is not read again
            // in this loop.
            kept.push_back(std::move(c));
        }
    }

    std::vector<std::uint8_t> marked(size_t(rw) * rh, 0);
    bool any = false;
    for (int k = 0; k < kept.size(); ++k) {
        const BlackHeadComponent& c = kept[k];
        // In a region chosen by the caller each component that passed the filter is lettering. The
        // automatic search wants more evidence: a wide, open shape such as joined strokes, or at
        // least two neighbours.
        bool mark = !automatic;
        if (automatic) {
            const bool wideAndOpen =
                double(c.bounds.width()) / std::max(1, c.bounds.height()) >= 2.2 && c.fillRatio < 0.65;
            int neighbours = 0;
            // Neighbours are counted among all kept components, marked or not, so the outcome does
            // not depend on their order. Two lone narrow characters have one neighbour each and
            // both stay unchanged; three close together in a row qualify.
            for (int l = 0; l < kept.size() && neighbours < 2 && !wideAndOpen; ++l) {
                if (l != k && areNeighbours(c, kept[l], W)) {
                    ++neighbours;
                }
            }
            mark = wideAndOpen || neighbours >= 2;
        }
        if (mark) {
            for (int index : c.pixels) {
                marked[size_t(index)] = 1;
            }
            any = true;
        }
    }
    if (!any) {
        return source.copy();
    }

    const double targetChannels[3] = {double(target.red()), double(target.green()), double(target.blue())};
    for (int y = 0; y < rh; ++y) {
        // The non-const scanLine detaches the image first. That matters when the source was
        // already ARGB32 and the conversion shares its pixels: the caller's picture is not written
        // to.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(region.top() + y)) + region.left();
        for (int x = 0; x < rw; ++x) {
            if (!marked[size_t(y) * rw + x]) {
                continue;
            }
            const QRgb p = line[x];
            const int channels[3] = {qRed(p), qGreen(p), qBlue(p)};
            const int mx = std::max({channels[0], channels[1], channels[2]});
            const double t = std::clamp(mx / 190.0, 0.0, 1.0);
            // The target's weight runs from 0.35 near brightness 190 to 0.80 at black, so pale
            // edge pixels keep more of their own shade and strokes stay smooth. Grey 95 with
            // target 34 gives t = 0.5, w = 0.575 and 95 * 0.425 + 34 * 0.575, rounded to 60.
            const double w = 0.35 + 0.45 * (1.0 - t);
            int out[3];
            for (int c = 0; c < 3; ++c) {
                out[c] = std::clamp(qRound(channels[c] * (1.0 - w) + targetChannels[c] * w), 0, 255);
            }
            line[x] = qRgba(out[0], out[1], out[2], qAlpha(p));
        }
    }
    return image;
}

QImage colorReplace(const QImage& image, const QColor& from, const QColor& to, double deltaE)
{
    if (image.isNull()) {
        return {};
    }
    // Written as a negation so that NaN also takes the preset, along with zero and negative
    // distances.
    if (!(deltaE > 0.0)) {
        deltaE = doc::imaging::colorReplaceDeltaEDefault(doc::imaging::docColorPresets());
    }
    cv::Mat bgr = CvEngine::qImageToMat(image);
    if (bgr.empty()) {
        return {};
    }
    cv::Mat lab;
    cv::cvtColor(bgr, lab, cv::COLOR_BGR2Lab);
    // The reference goes through the same 8-bit conversion as the page, so both sides carry the
    // same scaling and offsets. OpenCV expects blue first, hence the channel order.
    cv::Mat reference(1, 1, CV_8UC3, cv::Scalar(from.blue(), from.green(), from.red()));
    cv::cvtColor(reference, reference, cv::COLOR_BGR2Lab);
    const cv::Vec3b ref = reference.at<cv::Vec3b>(0, 0);
    // Comparing squared distances saves a square root per pixel.
    const float limit = static_cast<float>(deltaE * deltaE);
    const cv::Vec3b replacement(static_cast<uchar>(to.blue()), static_cast<uchar>(to.green()),
                                static_cast<uchar>(to.red()));
    cv::parallel_for_(cv::Range(0, bgr.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const auto* l = lab.ptr<cv::Vec3b>(y);
            auto* out = bgr.ptr<cv::Vec3b>(y);
            for (int x = 0; x < bgr.cols; ++x) {
                // 8-bit Lab stores lightness stretched from 100 to 255, and 100 / 255 undoes that;
                // the offset of a and b cancels in the subtraction. Differences of 20, 6 and 6
                // give about 61.5 + 36 + 36 = 133.5, within the limit of 144 for a distance of 12.
                const float dL = (float(l[x][0]) - float(ref[0])) * 0.39215687f;
                const float da = float(l[x][1]) - float(ref[1]);
                const float db = float(l[x][2]) - float(ref[2]);
                if (dL * dL + da * da + db * db <= limit) {
                    out[x] = replacement;
                }
            }
        }
    });
    return CvEngine::matToQImage(bgr);
}

// Raises contrast and removes faint tints by remapping value and saturation through tables; hue is
// left as it is.
QImage idTexture(const QImage& image)
{
    if (image.isNull()) {
        return {};
    }
    const cv::Mat bgr = CvEngine::qImageToMat(image);
    if (bgr.empty()) {
        return {};
    }
    cv::Mat hsv;
    cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);
    std::vector<cv::Mat> planes;
    cv::split(hsv, planes);
    cv::Mat valueTable(1, 256, CV_8U);
    cv::Mat saturationTable(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i) {
        // Stretches brightness by 1.35 around 128: 200 becomes 225, while 33 and below clip to 0
        // and 223 and above to 255.
        valueTable.at<uchar>(i) = static_cast<uchar>(std::clamp(static_cast<int>((i - 128) * 1.35 + 128), 0, 255));
        // Saturation up to 30 turns to grey, 31 to 59 is lowered by 30 (45 becomes 15), and 60
        // upward is kept.
        saturationTable.at<uchar>(i) = static_cast<uchar>(i <= 30 ? 0 : (i < 60 ? i - 30 : i));
    }
    cv::LUT(planes[2], valueTable, planes[2]);
    cv::LUT(planes[1], saturationTable, planes[1]);
    cv::merge(planes, hsv);
    cv::Mat out;
    cv::cvtColor(hsv, out, cv::COLOR_HSV2BGR);
    return CvEngine::matToQImage(out);
}

} // namespace

DocColorOps::DocColorOps(QObject* parent)
    : QObject(parent)
{
}

QImage DocColorOps::applyRedHead(const QImage& image, const QRect& region, const QColor& headColor) const
{
    return recolorHead(image, 0, region, headColor);
}

QImage DocColorOps::applyGreenHead(const QImage& image, const QRect& region, const QColor& headColor) const
{
    return recolorHead(image, 1, region, headColor);
}

QImage DocColorOps::applyBlackHead(const QImage& image, const QRect& region, const QColor& target) const
{
    return blackHead(image, region, target);
}

QImage DocColorOps::applyColorReplace(const QImage& image, const QColor& from, const QColor& to, double deltaE) const
{
    return colorReplace(image, from, to, deltaE);
}

QImage DocColorOps::applySealOnWhite(const QImage& image) const
{
    // Border removal is on by default in the enhance tool, so it must be switched off explicitly
    // here to keep the page edges. A null result falls back to a copy of the input.
    const QImage result = doc::imaging::applyDocumentEnhanceTool(
        QStringLiteral("document-enhance"), image,
        {{QStringLiteral("mode"), QStringLiteral("seal-on-white")}, {QStringLiteral("removeBorder"), false}});
    return result.isNull() ? image.copy() : result;
}

QImage DocColorOps::applyIdTexture(const QImage& image) const
{
    return idTexture(image);
}

QImage DocColorOps::applyAutoOptimize(const QImage& image) const
{
    return doc::imaging::autoOptimizeColors(image);
}

namespace doc::imaging {

// Gatekeeper for applyDocColorTool, whose last branch runs the automatic optimisation without
// testing the id. An id added here needs its own branch there, or it ends up in that one.
bool isDocColorTool(const QString& engineId)
{
    return engineId == QLatin1String("doc-red-head") || engineId == QLatin1String("doc-green-head")
        || engineId == QLatin1String("doc-black-head") || engineId == QLatin1String("doc-color-replace")
        || engineId == QLatin1String("color-seal-on-white") || engineId == QLatin1String("color-id-texture")
        || engineId == QLatin1String("color-auto");
}

QColor readDocColorTarget(const QVariantMap& params)
{
    return readColorParameter(params, QStringLiteral("target"), QColor());
}

// An empty rectangle means no selection, which makes the black head search the page by itself.
QRect readDocColorSelection(const QImage& image, const QVariantMap& params)
{
    if (image.isNull() || !params.contains(QStringLiteral("selection"))) {
        return {};
    }
    return readPixelSelection(params, image.size());
}

QImage applyDocColorTool(const QString& engineId, const QImage& image, const QVariantMap& params)
{
    if (image.isNull() || !isDocColorTool(engineId)) {
        return {};
    }
    return detail::guardedToolCall(nullptr, [&]() -> QImage {
        const DocColorOps ops;
        if (engineId == QLatin1String("doc-red-head")) {
            return ops.applyRedHead(image, readDocColorSelection(image, params), readDocColorTarget(params));
        }
        if (engineId == QLatin1String("doc-green-head")) {
            return ops.applyGreenHead(image, readDocColorSelection(image, params), readDocColorTarget(params));
        }
        if (engineId == QLatin1String("doc-black-head")) {
            const QColor target = readDocColorTarget(params);
            return ops.applyBlackHead(image, readDocColorSelection(image, params),
                                      target.isValid() ? target : kBlackHeadTarget);
        }
        if (engineId == QLatin1String("doc-color-replace")) {
            const QColor from = readColorParameter(params, QStringLiteral("from"), QColor());
            const QColor to = readColorParameter(params, QStringLiteral("to"), QColor());
            // Neither colour has a default, so a missing or invalid one yields a null image
            // instead of a copy.
            if (!from.isValid() || !to.isValid()) {
                return {};
            }
            // A missing distance is passed as 0, which colorReplace turns into the preset.
            return ops.applyColorReplace(image, from, to, params.value(QStringLiteral("deltaE"), 0.0).toDouble());
        }
        if (engineId == QLatin1String("color-seal-on-white")) {
            return ops.applySealOnWhite(image);
        }
        if (engineId == QLatin1String("color-id-texture")) {
            return ops.applyIdTexture(image);
        }
        return ops.applyAutoOptimize(image);
    });
}

QImage applyDocHeadColor(const QImage& image, int headType, const QRect& region, const QColor& color)
{
    if (image.isNull()) {
        return {};
    }
    return detail::guardedToolCall(nullptr, [&]() -> QImage {
        const DocColorOps ops;
        // Types 0 and 1 match the kind numbers of recolorHead; black exists only at this level. An
        // unknown type returns a copy, whereas applyDocColorTool answers an unknown id with a null
        // image.
        switch (headType) {
        case 2:
            return ops.applyBlackHead(image, region, color.isValid() ? color : kBlackHeadTarget);
        case 1:
            return ops.applyGreenHead(image, region, color);
        case 0:
            return ops.applyRedHead(image, region, color);
        default:
            return image.copy();
        }
    });
}

} // namespace doc::imaging
