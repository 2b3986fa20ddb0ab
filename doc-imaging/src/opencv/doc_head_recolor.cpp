/*
 * Recolours the head and the seals of a page at full resolution. The mask is built at analysis
 * size, and each image pixel looks up its nearest mask pixel for label, weight and paper
 * brightness. Labelled pixels are tested again for ink colour, then moved in HSV towards the
 * target hue, saturation and darkness by a strength that grows with how inky they look. Everything
 * else keeps its colour.
 */
#include "doc-imaging/src/opencv/doc_head_recolor.h"

#include "doc-imaging/detail/image_rows.h"
#include "doc-imaging/src/opencv/doc_head_mask.h"
#include "doc-imaging/src/opencv/kernel_support.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <vector>

namespace doc::imaging {

namespace {

// Hue 0 to 359, saturation and value 0 to 255.
struct IntHsv {
    int h = 0;
    int s = 0;
    int v = 0;
};

// Integer HSV of 8-bit RGB: hue in whole degrees, divisions truncating.
IntHsv toHsv(int r, int g, int b)
{
    const int v = std::max({r, g, b});
    const int low = std::min({r, g, b});
    IntHsv out;
    out.v = v;
    if (v == 0) {
        return out;
    }
    const int d = v - low;
    // For (204, 51, 51) the spread is 153, so the saturation is 191 and the hue 0.
    out.s = d * 255 / v;
    // Greys have no hue; 0 stands in and the divisions by d are avoided.
    if (d == 0) {
        return out;
    }
    if (r == v) {
        out.h = (g - b) * 60 / d;
    } else if (g == v) {
        out.h = (b - r) * 60 / d + 120;
    } else {
        out.h = (r - g) * 60 / d + 240;
    }
    // Reds that lean towards blue come out negative: (200, 50, 80) gives -12, stored as 348.
    if (out.h < 0) {
        out.h += 360;
    }
    return out;
}

// Expects a hue from 0 to 359, as the last sector is the default case; recolorPixel wraps its hue
// beforehand.
QRgb fromHsv(int h, int s, int v, int alpha)
{
    const int sector = h / 60;
    // Position within the 60 degree sector, scaled to 0 to 255: hue 90 is sector 1 with fr 127.
    const int fr = (h - 60 * sector) * 255 / 60;
    const int p = (255 - s) * v / 255;
    const int q = (255 - fr * s / 255) * v / 255;
    const int t = (255 - (255 - fr) * s / 255) * v / 255;
    switch (sector) {
    case 0:
        return qRgba(v, t, p, alpha);
    case 1:
        return qRgba(q, v, p, alpha);
    case 2:
        return qRgba(p, v, t, alpha);
    case 3:
        return qRgba(p, q, v, alpha);
    case 4:
        return qRgba(t, p, v, alpha);
    default:
        return qRgba(v, p, q, alpha);
    }
}

int hueOf(const QColor& color)
{
    return toHsv(color.red(), color.green(), color.blue()).h;
}

// How far one kind of ink may move: the largest share of the way, the saturation aimed at, the
// distance below the paper brightness, and the limit for darkening one pixel. Seals move less than
// head ink.
struct InkKind {
    double factor;
    int targetSaturation;
    int darkMargin;
    int darkestStep;
};

constexpr InkKind kHeadInk{0.72, 184, 48, 18};
constexpr InkKind kSealInk{0.52, 204, 36, 12};

struct RecolorContext {
    bool greenHead = false;
    int headHue = 0;
    int sealHue = 0;
};

// One pixel moved towards its target hue, saturation and darkness by how
// much it looks like ink; pixels that fail the ink test are returned as
// they are.
QRgb recolorPixel(QRgb pixel, bool seal, double weight, int background, const RecolorContext& c)
{
    const int r = qRed(pixel);
    const int g = qGreen(pixel);
    const int b = qBlue(pixel);
    const IntHsv hsv = toHsv(r, g, b);
    const int minSaturation = seal ? 12 : 14;
    int dom = 0;
    double hueCloseness = 0.0;
    if (!seal && c.greenHead) {
        dom = g - std::max(r, b);
        // The mask is coarser than the image, so a labelled spot can cover paper or black strokes;
        // those fail here and stay as they are.
        if (dom < 2 || hsv.h < 62 || hsv.h > 178 || hsv.v < 32 || hsv.s < minSaturation) {
            return pixel;
        }
        hueCloseness = std::clamp(1.0 - std::abs(hsv.h - 120) / 70.0, 0.0, 1.0);
    } else {
        dom = r - std::max(g, b);
        const int fromRed = std::min(hsv.h, 360 - hsv.h);
        if (dom < 3 || fromRed >= 37 || hsv.v < 32 || hsv.s < minSaturation) {
            return pixel;
        }
        hueCloseness = std::clamp(1.0 - fromRed / 42.0, 0.0, 1.0);
    }
    const int saturationForStrength = seal ? hsv.s : hsv.s - 2;
    // The weights add up to 1, and a pixel that passed the test starts at 0.25. Closeness 1,
    // dominance 24 and a saturation term of 50 give 0.725.
    const double strength = std::clamp(0.2 * hueCloseness + 0.2 * std::clamp(dom / 48.0, 0.0, 1.0) + 0.25
                                           + 0.35 * std::clamp(saturationForStrength / 100.0, 0.0, 1.0),
                                       0.0, 1.0);
    const InkKind& kind = seal ? kSealInk : kHeadInk;
    const double k = weight * kind.factor * strength;

    // Darker by a share of the way to the margin below the paper, never
    // lighter, never by more than the darkest step.
    const int step = std::clamp(detail::roundAway((std::min(hsv.v, background - kind.darkMargin) - hsv.v) * k),
                                -kind.darkestStep, 0);
    const int value = std::clamp(hsv.v + step, 0, 255);
    // Saturation is raised but not lowered: head ink at 100 with k 0.5 becomes 142.
    int saturation = detail::roundAway(std::max(kind.targetSaturation - hsv.s, 0) * k + hsv.s);
    if (saturation <= 0) {
        return qRgba(value, value, value, qAlpha(pixel));
    }
    saturation = std::min(saturation, 255);
    // Takes the short way round the hue circle: from 350 to 0 is +10, not -350.
    int delta = (seal ? c.sealHue : c.headHue) - hsv.h;
    if (delta > 180) {
        delta -= 360;
    } else if (delta < -180) {
        delta += 360;
    }
    // Ink already dark and saturated enough still moves a little in hue.
    const double f = (background - hsv.v < kind.darkMargin || hsv.s < kind.targetSaturation) ? k : 0.22;
    int hue = detail::roundAway(hsv.h + delta * f) % 360;
    // The remainder keeps the sign, so a hue just below 0 has to be wrapped.
    if (hue < 0) {
        hue += 360;
    }
    return fromHsv(hue, saturation, value, qAlpha(pixel));
}

DocHeadRecolorResult recolor(const QImage& image, const DocHeadRecolorOptions& options)
{
    const DocHeadMask mask = buildDocHeadMask(image, options);
    DocHeadRecolorResult result{image, mask.headComponentCount, mask.headLineCount, mask.sealCount};
    // Nothing found: the input image goes back unchanged, along with the counts.
    if (mask.labels.empty() || cv::countNonZero(mask.labels) == 0) {
        return result;
    }
    // Gives 32-bit pixels with colours not multiplied by alpha, as the QRgb access below needs.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    if (out.isNull()) {
        return {QImage(), mask.headComponentCount, mask.headLineCount, mask.sealCount};
    }

    RecolorContext context{options.headKind != 0, 0, 0};
    if (options.headColor.isValid()) {
        // Just the hue of the chosen colour is used; saturation and darkness follow from the ink
        // kind.
        context.headHue = hueOf(options.headColor);
    } else {
        context.headHue = hueOf(QColor(context.greenHead ? QStringLiteral("#339933") : QStringLiteral("#CC3333")));
    }
    context.sealHue = hueOf(options.sealColor.isValid() ? options.sealColor : QColor(QStringLiteral("#B7181E")));

    const QRect area = options.region.isEmpty() ? out.rect() : out.rect().intersected(options.region);
    const int maskW = mask.labels.cols;
    const int maskH = mask.labels.rows;
    const detail::ImageRows rows(out);
    // Nearest mask column of every image column, looked up once.
    std::vector<int> maskColumn(static_cast<size_t>(area.width()));
    for (int i = 0; i < area.width(); ++i) {
        // Rounding can reach maskW at the right edge, hence the clamp; rows need the same.
        maskColumn[static_cast<size_t>(i)] = std::clamp(detail::roundAway((area.x() + i) * mask.scale), 0, maskW - 1);
    }
    // Ranges write separate image rows and share the mask and context for reading.
    detail::forEachRowRange(area.height(), [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            const int y = area.y() + row;
            const int my = std::clamp(detail::roundAway(y * mask.scale), 0, maskH - 1);
            const uchar* labels = mask.labels.ptr<uchar>(my);
            const uchar* weights = mask.weight.empty() ? nullptr : mask.weight.ptr<uchar>(my);
            const uchar* paper = mask.background.ptr<uchar>(my);
            auto* line = rows.as<QRgb>(y) + area.x();
            for (int i = 0; i < area.width(); ++i) {
                const int mx = maskColumn[static_cast<size_t>(i)];
                const uchar label = labels[mx];
                if (label == 0) {
                    continue;
                }
                const double weight = weights ? weights[mx] / 255.0 : 1.0;
                line[i] = recolorPixel(line[i], label == 2, weight, paper[mx], context);
            }
        }
    });
    detail::copyResolutionAndColorSpace(image, out);
    result.image = out;
    return result;
}

} // namespace

DocHeadRecolorResult recolorDocHead(const QImage& image, const DocHeadRecolorOptions& options)
{
    if (image.isNull()) {
        return {};
    }
    return detail::guardedKernel(DocHeadRecolorResult{}, [&] { return recolor(image, options); });
}

} // namespace doc::imaging
