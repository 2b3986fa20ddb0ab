#include "doc-imaging/tools/document_enhance_tool.h"

#include "doc-imaging/detail/image_rows.h"
#include "doc-imaging/tools/border_remover.h"
#include "doc-imaging/tools/tool_guard.h"

#include <leptonica/allheaders.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

namespace doc::imaging {

namespace {

enum class EnhanceMode : int {
    Color = 0,
    Gray = 1,
    BlackWhite = 2,
    Seal = 3,
};

struct PixDeleter {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

EnhanceMode parseMode(const QVariantMap& params)
{
    const QString mode = params.value(QStringLiteral("mode"), QStringLiteral("color")).toString().trimmed().toLower();
    if (mode == QLatin1String("bw") || mode == QLatin1String("black-white") || mode == QLatin1String("binary")) {
        return EnhanceMode::BlackWhite;
    }
    if (mode == QLatin1String("gray") || mode == QLatin1String("grayscale")) {
        return EnhanceMode::Gray;
    }
    if (mode == QLatin1String("seal") || mode == QLatin1String("seal-on-white")) {
        return EnhanceMode::Seal;
    }
    return EnhanceMode::Color;
}

// round(x) of the engine: x + 0.5 truncated, for non-negative x.
int roundUp(double x)
{
    return static_cast<int>(x + 0.5);
}

int luma(int r, int g, int b)
{
    return (11 * r + 16 * g + 5 * b) / 32;
}

int redOf(l_uint32 word)
{
    return int((word >> L_RED_SHIFT) & 0xff);
}

int greenOf(l_uint32 word)
{
    return int((word >> L_GREEN_SHIFT) & 0xff);
}

int blueOf(l_uint32 word)
{
    return int((word >> L_BLUE_SHIFT) & 0xff);
}

void setBit(l_uint32* line, int x)
{
    line[x >> 5] |= 0x80000000u >> (x & 31);
}

bool bitAt(const l_uint32* line, int x)
{
    return (line[x >> 5] >> (31 - (x & 31))) & 1u;
}

// Runs body(y) for every row, split across OpenCV's threads. Each body call
// writes only its own row.
template <typename Body>
void forEachRow(int height, Body body)
{
    cv::parallel_for_(cv::Range(0, height), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            body(y);
        }
    });
}

// The RGB32 page as a 32-bit Leptonica image, alpha dropped.
PixPtr toPix(const QImage& rgb32)
{
    // Every pixel is written below (32-bit rows have no pad), so the image
    // is not cleared first: on a full page that clearing is a pass of its
    // own.
    PixPtr pix(pixCreateNoInit(rgb32.width(), rgb32.height(), 32));
    if (!pix) {
        return nullptr;
    }
    l_uint32* data = pixGetData(pix.get());
    const int wpl = pixGetWpl(pix.get());
    const int width = rgb32.width();
    forEachRow(rgb32.height(), [&](int y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb32.constScanLine(y));
        l_uint32* out = data + size_t(y) * wpl;
        for (int x = 0; x < width; ++x) {
            out[x] = (l_uint32(qRed(in[x])) << L_RED_SHIFT) | (l_uint32(qGreen(in[x])) << L_GREEN_SHIFT)
                | (l_uint32(qBlue(in[x])) << L_BLUE_SHIFT);
        }
    });
    return pix;
}

// Specks whose bounding box is no wider and no higher than 2 (level 1) or
// 4 (level 2 and up) pixels are dropped; below level 1 the mask is kept.
PixPtr despeckle(PixPtr mask, int level)
{
    if (!mask || level < 1) {
        return mask;
    }
    const int size = level == 1 ? 2 : 4;
    PixPtr kept(pixSelectBySize(mask.get(), size, size, 8, L_SELECT_IF_EITHER, L_SELECT_IF_GT, nullptr));
    return kept ? std::move(kept) : std::move(mask);
}

// Leptonica resets a white value above 200 to 190, with a warning on every
// call; handing it 190 directly gives the same page without the noise.
int effectiveWhiteValue(int white)
{
    return white > 200 ? 190 : white;
}

// pixSauvolaBinarizeTiled with its tiles binarised side by side. Each tile
// carries a margin of halfWindow + 1 pixels of the page (mirrored at the page
// edge, as the library mirrors the whole page), so every pixel gets the
// window, and the threshold, the whole page gives it: the tiling changes
// only the work. The library's tiles of about 250 pixels redo that margin
// on every side (half as much work again); tiles of about 1000 by 500 redo
// far less and still give both threads a share. Each tile row is painted by
// one thread (the rows of a 1-bit image share no words; neighbouring tiles
// of a row may). Inputs that make the library shrink or skip its tiling go
// to the library call itself.
Pix* sauvolaTiledInParallel(Pix* gray, int halfWindow, float factor, int tilesAcross, int tilesDown)
{
    const int width = pixGetWidth(gray);
    const int height = pixGetHeight(gray);
    const bool plainTiling = halfWindow >= 2 && width >= 2 * halfWindow + 3 && height >= 2 * halfWindow + 3
        && (tilesAcross > 1 || tilesDown > 1) && width / tilesAcross >= halfWindow + 2
        && height / tilesDown >= halfWindow + 2 && !pixGetColormap(gray);
    if (!plainTiling) {
        Pix* binary = nullptr;
        if (pixSauvolaBinarizeTiled(gray, halfWindow, factor, tilesAcross, tilesDown, nullptr, &binary) != 0) {
            pixDestroy(&binary);
            return nullptr;
        }
        return binary;
    }
    PixPtr binary(pixCreate(width, height, 1));
    const int across = std::max(1, width / 1000);
    const int down = std::max(1, height / 500);
    PIXTILING* tiling = pixTilingCreate(gray, across, down, 0, 0, halfWindow + 1, halfWindow + 1);
    if (!binary || !tiling) {
        pixTilingDestroy(&tiling);
        return nullptr;
    }
    pixTilingNoStripOnPaint(tiling);
    std::atomic<bool> failed{false};
    cv::parallel_for_(cv::Range(0, down), [&](const cv::Range& rows) {
        for (int i = rows.start; i < rows.end; ++i) {
            for (int j = 0; j < across; ++j) {
                PixPtr tile(pixTilingGetTile(tiling, i, j));
                Pix* tileBinary = nullptr;
                if (!tile || pixSauvolaBinarize(tile.get(), halfWindow, factor, 0, nullptr, nullptr, nullptr,
                                                &tileBinary) != 0) {
                    failed = true;
                } else {
                    pixTilingPaintTile(binary.get(), i, j, tileBinary, tiling);
                }
                pixDestroy(&tileBinary);
            }
        }
    });
    pixTilingDestroy(&tiling);
    return failed ? nullptr : binary.release();
}

QImage whitePage(const QSize& size)
{
    QImage out(size, QImage::Format_RGB32);
    if (!out.isNull()) {
        out.fill(Qt::white);
    }
    return out;
}

// Fills `plane`, an 8-bit image of the page's size, with a colour channel of
// the page (0 red, 1 green, 2 blue) or its smallest channel (3, Leptonica's
// min-max grey).
void fillChannelPlane(const QImage& rgb32, int channel, Pix* plane)
{
    l_uint32* data = pixGetData(plane);
    const int wpl = pixGetWpl(plane);
    // The width is read once: QImage::width() is an out-of-line call that
    // otherwise runs for every pixel.
    const int width = rgb32.width();
    const auto fill = [&](auto valueOf) {
        forEachRow(rgb32.height(), [&](int y) {
            const auto* in = reinterpret_cast<const QRgb*>(rgb32.constScanLine(y));
            l_uint32* line = data + size_t(y) * wpl;
            for (int x = 0; x < width; ++x) {
                SET_DATA_BYTE(line, x, valueOf(in[x]));
            }
        });
    };
    switch (channel) {
    case 0:
        fill([](QRgb p) { return qRed(p); });
        break;
    case 1:
        fill([](QRgb p) { return qGreen(p); });
        break;
    case 2:
        fill([](QRgb p) { return qBlue(p); });
        break;
    default:
        fill([](QRgb p) { return std::min({qRed(p), qGreen(p), qBlue(p)}); });
        break;
    }
}

QImage blackAndWhite(const QImage& working, int strength, int despeckleLevel)
{
    const QSize size = working.size();
    // Each colour component is binarised on its own (the tiles of each run
    // side by side) and the text mask is their union; only when no
    // component binarises is the smallest channel tried instead. One plane
    // is filled in turn with each channel: fresh memory is slow to touch
    // the first time, and a page-sized plane is thousands of pages of it.
    // Every byte is written by the fill; only the pad bytes at the row ends
    // need clearing.
    PixPtr plane(pixCreateNoInit(size.width(), size.height(), 8));
    if (!plane) {
        return {};
    }
    pixSetPadBits(plane.get(), 0);
    PixPtr mask;
    for (int channel = 0; channel < 3; ++channel) {
        fillChannelPlane(working, channel, plane.get());
        PixPtr m(binarizeGrayPix(plane.get()));
        if (!m) {
            continue;
        }
        if (!mask) {
            mask = std::move(m);
        } else {
            pixOr(mask.get(), mask.get(), m.get());
        }
    }
    if (!mask) {
        fillChannelPlane(working, 3, plane.get());
        mask.reset(binarizeGrayPix(plane.get()));
        if (!mask) {
            return {};
        }
    }
    plane.reset();
    mask = despeckle(std::move(mask), despeckleLevel);

    // Every pixel is written below, so the page is not filled white first.
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull()) {
        return {};
    }
    const int k = std::clamp(72 - roundUp(0.34 * strength), 42, 72);
    const QRgb ink = qRgb(k, k, k);
    const QRgb paper = qRgb(255, 255, 255);
    const l_uint32* data = pixGetData(mask.get());
    const int wpl = pixGetWpl(mask.get());
    const int width = size.width();
    const detail::ImageRows rows(out);
    forEachRow(size.height(), [&](int y) {
        const l_uint32* line = data + size_t(y) * wpl;
        auto* row = rows.as<QRgb>(y);
        // A page is mostly paper: a mask word with no bit set is 32 white
        // pixels in one fill.
        for (int x0 = 0; x0 < width; x0 += 32) {
            const int n = std::min(32, width - x0);
            const l_uint32 word = line[x0 >> 5];
            QRgb* pixels = row + x0;
            if (word == 0) {
                std::fill_n(pixels, n, paper);
                continue;
            }
            for (int i = 0; i < n; ++i) {
                pixels[i] = (word << i) & 0x80000000u ? ink : paper;
            }
        }
    });
    return out;
}

QImage sealOnWhite(Pix* pix, const QSize& size)
{
    PixPtr cleaned(pixCleanBackgroundToWhite(pix, nullptr, nullptr, 1.0f, 70, 190));
    if (!cleaned) {
        return {};
    }
    if (pixGetDepth(cleaned.get()) != 32) {
        cleaned.reset(pixConvertTo32(cleaned.get()));
        if (!cleaned) {
            return {};
        }
    }
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull()) {
        return {};
    }
    const l_uint32* data = pixGetData(cleaned.get());
    const int wpl = pixGetWpl(cleaned.get());
    const detail::ImageRows rows(out);
    forEachRow(size.height(), [&](int y) {
        const l_uint32* line = data + size_t(y) * wpl;
        auto* row = rows.as<QRgb>(y);
        for (int x = 0; x < size.width(); ++x) {
            row[x] = qRgb(redOf(line[x]), greenOf(line[x]), blueOf(line[x]));
        }
    });
    return out;
}

// Red ink and seals (and, with preserveColor, every saturated colour) of
// the working image, before any cleaning.
PixPtr colourMaskOf(const QImage& working, bool preserveColor, int despeckleLevel)
{
    const int width = working.width();
    const int height = working.height();
    PixPtr colourMask(pixCreate(width, height, 1));
    if (colourMask) {
        l_uint32* data = pixGetData(colourMask.get());
        const int wpl = pixGetWpl(colourMask.get());
        forEachRow(height, [&](int y) {
            const auto* in = reinterpret_cast<const QRgb*>(working.constScanLine(y));
            l_uint32* line = data + size_t(y) * wpl;
            for (int x = 0; x < width; ++x) {
                const int r = qRed(in[x]);
                const int g = qGreen(in[x]);
                const int bl = qBlue(in[x]);
                const int weighted = 11 * r + 16 * g + 5 * bl;
                bool set = r >= 105 && r - std::max(g, bl) >= 22 && weighted < 7936;
                if (!set && preserveColor) {
                    set = std::max({r, g, bl}) - std::min({r, g, bl}) >= 38 && weighted < 7872;
                }
                if (set) {
                    setBit(line, x);
                }
            }
        });
        colourMask = despeckle(std::move(colourMask), despeckleLevel);
    }
    return colourMask;
}

QImage colourOrGrey(Pix* pix, const QImage& working, EnhanceMode mode, int s, bool preserveColor,
                    int despeckleLevel)
{
    const QSize size = working.size();
    const int a = roundUp(0.07 * s);
    const int white = std::clamp(202 - a, 190, 202);
    const int b = roundUp(0.14 * s);
    const int black = std::clamp(b, 0, 16) + 58;
    const float gamma = static_cast<float>(std::clamp(1.0 - 0.32 * s / 100.0, 0.6, 1.0));
    const int c = roundUp(0.04 * s);

    // The background cleaning (one long Leptonica call) and the colour mask,
    // which reads only the working image, run side by side.
    PixPtr cleaned;
    PixPtr colourMask;
    cv::parallel_for_(cv::Range(0, 2), [&](const cv::Range& jobs) {
        for (int job = jobs.start; job < jobs.end; ++job) {
            if (job == 0) {
                cleaned.reset(
                    pixCleanBackgroundToWhite(pix, nullptr, nullptr, gamma, black, effectiveWhiteValue(white)));
            } else {
                colourMask = colourMaskOf(working, preserveColor, despeckleLevel);
            }
        }
    });
    if (!cleaned) {
        return {};
    }
    if (pixGetDepth(cleaned.get()) != 32) {
        cleaned.reset(pixConvertTo32(cleaned.get()));
        if (!cleaned) {
            return {};
        }
    }
    const int width = size.width();
    const int height = size.height();
    const l_uint32* cleanData = pixGetData(cleaned.get());
    const int cleanWpl = pixGetWpl(cleaned.get());

    // Luma of the cleaned page, read three rows at a time by the edge test.
    const auto lumaPlane = std::make_unique_for_overwrite<std::uint8_t[]>(size_t(width) * height);
    forEachRow(height, [&](int y) {
        const l_uint32* line = cleanData + size_t(y) * cleanWpl;
        std::uint8_t* out = lumaPlane.get() + size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            out[x] = static_cast<std::uint8_t>(luma(redOf(line[x]), greenOf(line[x]), blueOf(line[x])));
        }
    });

    const int shift = std::clamp(a, -8, 8);
    const int candidateBelow = 214 + shift;
    const int darkEnough = 172 + shift;
    const int edgeStep = std::clamp(26 - c, 18, 26);
    PixPtr textMask(pixCreate(width, height, 1));
    if (textMask) {
        l_uint32* data = pixGetData(textMask.get());
        const int wpl = pixGetWpl(textMask.get());
        forEachRow(height, [&](int y) {
            const std::uint8_t* row = lumaPlane.get() + size_t(y) * width;
            const std::uint8_t* above = y > 0 ? row - width : row;
            const std::uint8_t* below = y + 1 < height ? row + width : row;
            l_uint32* line = data + size_t(y) * wpl;
            for (int x = 0; x < width; ++x) {
                const int v = row[x];
                if (v >= candidateBelow) {
                    continue;
                }
                const int left = x > 0 ? row[x - 1] : v;
                const int right = x + 1 < width ? row[x + 1] : v;
                const int step = std::max({std::abs(v - left), std::abs(v - right), std::abs(v - above[x]),
                                           std::abs(v - below[x])});
                if (step >= edgeStep || v <= darkEnough) {
                    setBit(line, x);
                }
            }
        });
        textMask = despeckle(std::move(textMask), despeckleLevel);
    }

    QImage out = whitePage(size);
    if (out.isNull()) {
        return {};
    }
    const int upperKnee = 224 + std::clamp(c, -6, 6);
    const int inkFloor = std::clamp(88 - b, 68, 88);
    const int lowerKnee = std::clamp(64 - roundUp(0.1 * s), 48, 64);
    const double span = upperKnee - lowerKnee;
    const double exponent = 1.32 + 0.16 * s / 100.0;
    // The tone curve depends only on the cleaned luma: one table.
    std::array<QRgb, 256> tone{};
    for (int y = 0; y < 256; ++y) {
        if (y >= upperKnee) {
            tone[size_t(y)] = qRgb(255, 255, 255);
            continue;
        }
        const double p = std::clamp((upperKnee - y) / span, 0.0, 1.0);
        const int v = std::clamp(roundUp(255.0 - std::pow(p, exponent) * (255 - inkFloor)), inkFloor, 255);
        tone[size_t(y)] = qRgb(v, v, v);
    }
    const l_uint32* textData = textMask ? pixGetData(textMask.get()) : nullptr;
    const int textWpl = textMask ? pixGetWpl(textMask.get()) : 0;
    const l_uint32* colourData = colourMask ? pixGetData(colourMask.get()) : nullptr;
    const int colourWpl = colourMask ? pixGetWpl(colourMask.get()) : 0;
    const bool keepColour = mode == EnhanceMode::Color;
    const detail::ImageRows rows(out);
    forEachRow(height, [&](int y) {
        const l_uint32* textLine = textData ? textData + size_t(y) * textWpl : nullptr;
        const l_uint32* colourLine = colourData ? colourData + size_t(y) * colourWpl : nullptr;
        const std::uint8_t* lumaRow = lumaPlane.get() + size_t(y) * width;
        const auto* in = reinterpret_cast<const QRgb*>(working.constScanLine(y));
        auto* row = rows.as<QRgb>(y);
        for (int x = 0; x < width; ++x) {
            const bool inColour = colourLine && bitAt(colourLine, x);
            const bool inText = textLine && bitAt(textLine, x);
            if (!inColour && !inText) {
                continue;
            }
            row[x] = keepColour && inColour ? (in[x] | 0xff000000u) : tone[lumaRow[x]];
        }
    });
    return out;
}

QImage enhance(const QImage& image, const QVariantMap& params)
{
    const EnhanceMode mode = parseMode(params);
    const int strength = std::clamp(params.value(QStringLiteral("strength"), 72).toInt(), 0, 100);
    const int despeckleLevel = params.value(QStringLiteral("despeckle"), 1).toInt();
    const bool preserveColor = params.value(QStringLiteral("preserveColor"), false).toBool();
    const bool removeBorder = params.value(QStringLiteral("removeBorder"), true).toBool();

    QImage working = image;
    if (removeBorder) {
        const QImage trimmed = BorderRemover().removeBorder(image, 5.5);
        if (!trimmed.isNull()) {
            working = trimmed;
        }
    }
    working = working.convertToFormat(QImage::Format_RGB32);
    if (working.isNull()) {
        return {};
    }
    if (mode == EnhanceMode::BlackWhite) {
        return blackAndWhite(working, strength, despeckleLevel);
    }
    PixPtr pix = toPix(working);
    if (!pix) {
        return {};
    }
    switch (mode) {
    case EnhanceMode::Seal:
        return sealOnWhite(pix.get(), working.size());
    case EnhanceMode::Color:
    case EnhanceMode::Gray:
    case EnhanceMode::BlackWhite:
        break;
    }
    return colourOrGrey(pix.get(), working, mode, strength, preserveColor, despeckleLevel);
}

} // namespace

Pix* binarizeGrayPix(Pix* gray)
{
    if (!gray || pixGetDepth(gray) != 8) {
        return nullptr;
    }
    const int width = pixGetWidth(gray);
    const int height = pixGetHeight(gray);
    const int m = std::min(width, height);
    if (m <= 6) {
        return pixThresholdToBinary(gray, 180);
    }
    const int halfWindow = std::min((m - 3) / 2, 25);
    const int tilesAcross = std::max(1, (width + 125) / 250);
    const int tilesDown = std::max(1, (height + 125) / 250);
    return sauvolaTiledInParallel(gray, halfWindow, 0.34f, tilesAcross, tilesDown);
}

bool isDocumentEnhanceTool(const QString& engineId)
{
    return engineId == QLatin1String("document-enhance");
}

QImage applyDocumentEnhanceTool(const QString& engineId, const QImage& image, const QVariantMap& params)
{
    if (image.isNull() || !isDocumentEnhanceTool(engineId)) {
        return {};
    }
    return detail::guardedToolCall(nullptr, [&] { return enhance(image, params); });
}

} // namespace doc::imaging
