#include "doc-imaging/geometry/document_raster.h"

#include "doc-imaging/geometry/page_geometry_grid.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace doc::imaging::detail::documentRaster {

namespace {

constexpr float kIdentityTolerance = 0.00048828125f; // 2^-11 pixel

struct Tap {
    int i0 = 0;
    int i1 = 0;
    float f = 0.0f;
};

float clampToExtent(float value, int extent)
{
    const float last = float(extent - 1);
    return value > last ? last : std::max(0.0f, value);
}

Tap makeTap(float position, int extent)
{
    const float clamped = clampToExtent(position, extent);
    Tap tap;
    tap.i0 = int(std::floor(clamped));
    tap.i1 = std::min(tap.i0 + 1, extent - 1);
    tap.f = clamped - float(tap.i0);
    return tap;
}

uchar toByte(float v)
{
    return uchar(int(std::min(std::max(v, 0.0f), 1.0f) * 255.0f + 0.5f));
}

QImage asRgba(const QImage& image)
{
    return image.format() == QImage::Format_RGBA8888 ? image : image.convertToFormat(QImage::Format_RGBA8888);
}

// Bilinear value of channel ch between two rows of byte pixels.
float blend(const uchar* row0, const uchar* row1, const Tap& tx, float fy, int ch)
{
    const float a = row0[tx.i0 * 4 + ch] / 255.0f * (1.0f - tx.f) + row0[tx.i1 * 4 + ch] / 255.0f * tx.f;
    const float b = row1[tx.i0 * 4 + ch] / 255.0f * (1.0f - tx.f) + row1[tx.i1 * 4 + ch] / 255.0f * tx.f;
    return a * (1.0f - fy) + b * fy;
}

void resampleRow(const uchar* row0, const uchar* row1, float fy, const std::vector<Tap>& columns, uchar* out)
{
    for (size_t i = 0; i < columns.size(); ++i) {
        for (int ch = 0; ch < 4; ++ch) {
            out[i * 4 + ch] = toByte(blend(row0, row1, columns[i], fy, ch));
        }
    }
}

template <typename Body>
void forEachRowRange(int rows, const Body& body)
{
    cv::parallel_for_(cv::Range(0, rows), [&body](const cv::Range& range) { body(range.start, range.end); });
}

} // namespace

QImage pad(const QImage& source, const QSize& target, float scaleX, float scaleY)
{
    if (scaleX == 1.0f && scaleY == 1.0f && target == source.size()) {
        return source;
    }
    if (source.isNull() || target.isEmpty()) {
        return {};
    }
    const QImage input = asRgba(source);
    QImage output(target, QImage::Format_RGBA8888);
    if (input.isNull() || output.isNull()) {
        return {};
    }
    const int ws = input.width();
    const int hs = input.height();
    const int wo = target.width();
    const int ho = target.height();

    std::vector<Tap> columns(wo);
    bool columnIdentity = wo == ws;
    for (int i = 0; i < wo; ++i) {
        const float u = float(ws) * (((float(i) + 0.5f) / float(wo) - 0.5f) * scaleX + 0.5f) - 0.5f;
        columns[i] = makeTap(u, ws);
        if (std::abs(float(columns[i].i0 - i) + columns[i].f) > kIdentityTolerance) {
            columnIdentity = false;
        }
    }

    const qsizetype rowBytes = qsizetype(wo) * 4;
    std::vector<uchar> topRow(rowBytes);
    std::vector<uchar> bottomRow(rowBytes);
    resampleRow(input.constScanLine(0), input.constScanLine(0), 0.0f, columns, topRow.data());
    resampleRow(input.constScanLine(hs - 1), input.constScanLine(hs - 1), 0.0f, columns, bottomRow.data());

    uchar* outBits = output.bits();
    const qsizetype outStride = output.bytesPerLine();
    forEachRowRange(ho, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            uchar* out = outBits + qsizetype(y) * outStride;
            const float v = clampToExtent(float(hs) * (((float(y) + 0.5f) / float(ho) - 0.5f) * scaleY + 0.5f) - 0.5f, hs);
            const int y0 = int(std::floor(v));
            const int y1 = std::min(y0 + 1, hs - 1);
            const float f = v - float(y0);
            if (columnIdentity && std::min(f, 1.0f - f) <= kIdentityTolerance) {
                std::memcpy(out, input.constScanLine(f <= 0.5f ? y0 : y1), size_t(rowBytes));
            } else if (f == 0.0f && (y0 == 0 || y0 == hs - 1)) {
                std::memcpy(out, y0 == 0 ? topRow.data() : bottomRow.data(), size_t(rowBytes));
            } else {
                resampleRow(input.constScanLine(y0), input.constScanLine(y1), f, columns, out);
            }
        }
    });
    return output;
}

cv::Mat areaInput(const QImage& image, int width, int height)
{
    if (image.isNull() || width <= 0 || height <= 0) {
        return {};
    }
    const QImage input = asRgba(image);
    if (input.isNull()) {
        return {};
    }
    const int ws = input.width();
    const int hs = input.height();
    cv::Mat out(height, width, CV_32FC4);
    const bool identity = ws == width && hs == height;

    int nx = int(std::floor(float(ws) / float(width) + 0.5f));
    int ny = int(std::floor(float(hs) / float(height) + 0.5f));
    nx = nx < 2 ? 1 : nx;
    ny = ny < 2 ? 1 : ny;
    std::vector<Tap> columnTaps(size_t(width) * nx);
    std::vector<Tap> rowTaps(size_t(height) * ny);
    for (int i = 0; i < width; ++i) {
        for (int k = 0; k < nx; ++k) {
            columnTaps[size_t(i) * nx + k] = makeTap(float(ws) * (float(k) / float(ws) + float(i) / float(width)) - 0.5f, ws);
        }
    }
    for (int i = 0; i < height; ++i) {
        for (int k = 0; k < ny; ++k) {
            rowTaps[size_t(i) * ny + k] = makeTap(float(hs) * (float(k) / float(hs) + float(i) / float(height)) - 0.5f, hs);
        }
    }
    const float samples = float(ny * nx);

    forEachRowRange(height, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            auto* dst = out.ptr<cv::Vec4f>(y);
            if (identity) {
                const uchar* src = input.constScanLine(y);
                for (int x = 0; x < width; ++x) {
                    for (int ch = 0; ch < 4; ++ch) {
                        dst[x][ch] = src[x * 4 + ch] / 255.0f;
                    }
                }
                continue;
            }
            for (int x = 0; x < width; ++x) {
                cv::Vec4f sum(0.0f, 0.0f, 0.0f, 0.0f);
                for (int ky = 0; ky < ny; ++ky) {
                    const Tap& ty = rowTaps[size_t(y) * ny + ky];
                    const uchar* row0 = input.constScanLine(ty.i0);
                    const uchar* row1 = input.constScanLine(ty.i1);
                    for (int kx = 0; kx < nx; ++kx) {
                        const Tap& tx = columnTaps[size_t(x) * nx + kx];
                        for (int ch = 0; ch < 4; ++ch) {
                            sum[ch] += blend(row0, row1, tx, ty.f, ch);
                        }
                    }
                }
                dst[x] = sum / samples;
            }
        }
    });
    return out;
}

QImage render(const QImage& canvas, const cv::Mat& grid, const QSize& outputSize)
{
    if (canvas.isNull() || outputSize.isEmpty() || grid.type() != CV_32FC2 || grid.rows < 2 || grid.cols < 2) {
        return {};
    }
    const QImage input = asRgba(canvas);
    QImage output(outputSize, QImage::Format_RGBA8888);
    if (input.isNull() || output.isNull()) {
        return {};
    }
    const int wp = input.width();
    const int hp = input.height();
    uchar* outBits = output.bits();
    const qsizetype outStride = output.bytesPerLine();
    forEachRowRange(outputSize.height(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            uchar* out = outBits + qsizetype(y) * outStride;
            for (int x = 0; x < outputSize.width(); ++x) {
                const cv::Point2f g = outputGridPosition(grid, float(x), float(y), outputSize);
                const cv::Point2f uv = interpolateGridCell(grid, g.x, g.y);
                const float cx = uv.x + 0.5f;
                const float cy = 0.75f * uv.y + 0.5f;
                uchar* px = out + qsizetype(x) * 4;
                if (!(cx >= 0.0f && cx <= 1.0f && cy >= 0.0f && cy <= 1.0f)) {
                    std::memset(px, 0, 4);
                    continue;
                }
                const Tap tx = makeTap(cx * float(wp) - 0.5f, wp);
                const Tap ty = makeTap(cy * float(hp) - 0.5f, hp);
                const uchar* row0 = input.constScanLine(ty.i0);
                const uchar* row1 = input.constScanLine(ty.i1);
                for (int ch = 0; ch < 4; ++ch) {
                    px[ch] = toByte(blend(row0, row1, tx, ty.f, ch));
                }
            }
        }
    });
    return output;
}

QImage sharpen(const QImage& image)
{
    if (image.isNull()) {
        return {};
    }
    const QImage input = asRgba(image);
    QImage output(input.size(), QImage::Format_RGBA8888);
    if (input.isNull() || output.isNull()) {
        return {};
    }
    const int w = input.width();
    const int h = input.height();
    uchar* outBits = output.bits();
    const qsizetype outStride = output.bytesPerLine();
    forEachRowRange(h, [&](int begin, int end) {
        std::array<std::vector<float>, 3> window;
        const auto load = [&](std::vector<float>& row, int y) {
            const uchar* src = input.constScanLine(std::clamp(y, 0, h - 1));
            row.resize(size_t(w) * 4);
            for (int i = 0; i < w * 4; ++i) {
                row[size_t(i)] = src[i] / 255.0f;
            }
        };
        load(window[0], begin - 1);
        load(window[1], begin);
        load(window[2], begin + 1);
        for (int y = begin; y < end; ++y) {
            uchar* out = outBits + qsizetype(y) * outStride;
            for (int x = 0; x < w; ++x) {
                const int xs[3] = {std::max(x - 1, 0), x, std::min(x + 1, w - 1)};
                for (int ch = 0; ch < 3; ++ch) {
                    float s = 0.0f;
                    for (int r = 0; r < 3; ++r) {
                        const float rowWeight = r == 1 ? 2.0f : 1.0f;
                        const std::vector<float>& row = window[size_t(r)];
                        s += rowWeight * (row[size_t(xs[0]) * 4 + ch] + 2.0f * row[size_t(xs[1]) * 4 + ch] + row[size_t(xs[2]) * 4 + ch]);
                    }
                    out[x * 4 + ch] = toByte(2.0f * window[1][size_t(x) * 4 + ch] - s / 16.0f);
                }
                out[x * 4 + 3] = 255;
            }
            if (y + 1 < end) {
                std::rotate(window.begin(), window.begin() + 1, window.end());
                load(window[2], y + 2);
            }
        }
    });
    return output;
}

} // namespace doc::imaging::detail::documentRaster
