/*
 * Cuts a page into small weighted views on which an orientation vote can run. OrientationViews
 * prepares a working copy once; view() then makes one view by index, either the page on a white
 * square, the page as it is, or one of four bands. Every view ends in makeSample, which shrinks
 * it, optionally converts it, and weighs its ink, dropping nearly blank ones. view() only reads
 * members set by the constructor, which is what lets calls run side by side.
 * buildOrientationSamples is the sequential way through the same path.
 */
#include "doc-imaging/orientation/orientation_samples.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace doc::imaging {

namespace {

constexpr int kMaxSide = 1024;
constexpr int kInkSide = 128;

struct Band {
    const char* name;
    double x;
    double y;
    double width;
    double height;
};

// Fractions of the page. Top and bottom stop at 0.45 and start at 0.55, as do left and right, so
// opposite bands never share pixels. view() picks an entry by index minus 2, so the order here is
// part of the view numbering.
constexpr std::array<Band, 4> kBands = {{
    {"top", 0.05, 0.0, 0.9, 0.45},
    {"bottom", 0.05, 0.55, 0.9, 0.45},
    {"left", 0.0, 0.05, 0.45, 0.9},
    {"right", 0.55, 0.05, 0.45, 0.9},
}};

// Share of dark pixels and strong local steps in a small grey copy.
double inkWeight(const QImage& view)
{
    QImage grey = view;
    // Shrinks only, so a copy that already fits in 128 pixels is measured as it is.
    if (std::max(grey.width(), grey.height()) >= kInkSide + 1) {
        grey = grey.scaled(kInkSide, kInkSide, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    grey = grey.convertToFormat(QImage::Format_Grayscale8);
    // Too thin to measure: a 1024 x 50 strip shrinks to 128 x 6. The negative weight falls under
    // makeSample's limit, so such a view is dropped.
    if (grey.width() < 8 || grey.height() < 8) {
        return -1.0;
    }
    const qint64 n = qint64(grey.width()) * grey.height();
    std::array<qint64, 256> histogram{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            ++histogram[row[x]];
        }
    }
    // Zero-based rank of the 95th percentile in integer arithmetic: 101 pixels give rank 95, the
    // 96th darkest value. That level stands for the paper's brightness without letting a few
    // glaring pixels set it.
    const qint64 rank = (95 * n - 95) / 100;
    int p95 = 255;
    qint64 cumulative = 0;
    for (int level = 0; level < 256; ++level) {
        cumulative += histogram[size_t(level)];
        if (cumulative > rank) {
            p95 = level;
            break;
        }
    }
    // Dark is relative to the page's own paper: with p95 at 200, values up to 182 count. On a
    // solid black view the threshold is negative, so nothing counts and the weight is 0.
    const int threshold = p95 - 18;
    qint64 dark = 0;
    qint64 pairs = 0;
    qint64 edges = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        const uchar* below = y + 1 < grey.height() ? grey.constScanLine(y + 1) : nullptr;
        for (int x = 0; x < grey.width(); ++x) {
            const int value = row[x];
            if (value <= threshold) {
                ++dark;
            }
            // The last row and column lack a neighbour below or to the right, so they count
            // towards the dark share but not towards the pairs.
            if (below && x + 1 < grey.width()) {
                ++pairs;
                if (std::max(std::abs(row[x + 1] - value), std::abs(below[x] - value)) > 23) {
                    ++edges;
                }
            }
        }
    }
    const double edgePercent = pairs > 0 ? double(edges) * 100.0 / double(pairs) : 0.0;
    const double darkPercent = double(dark) * 100.0 / double(n);
    // Steps weigh more than darkness: 4 percent edges and 2 percent dark give (6 + 2) / 10 = 0.8.
    // The cap keeps a very busy view from outweighing others without limit.
    return std::min(1.0, (edgePercent * 1.5 + darkPercent) / 10.0);
}

} // namespace

// An image that already fits, or a null one, comes back as it is, sharing its pixels with the
// argument.
QImage limitLongSide(const QImage& image)
{
    if (image.isNull() || std::max(image.width(), image.height()) <= kMaxSide) {
        return image;
    }
    return image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage cropRelativeRegion(const QImage& image, double x, double y, double width, double height)
{
    if (image.isNull()) {
        return {};
    }
    const double w = image.width();
    const double h = image.height();
    // Position and size are rounded separately, so their sum can pass the image by a pixel; the
    // intersection cuts that off. The top band of a 2000 x 3000 page is 1800 x 1350 at (100, 0).
    const QRect region = QRect(int(std::lround(x * w)), int(std::lround(y * h)), int(std::lround(width * w)),
                               int(std::lround(height * h)))
                             .intersected(image.rect());
    if (region.width() < 24 || region.height() < 24) {
        return {};
    }
    const QImage::Format format = image.format();
    // Wrapping raw pixels carries over no colour table and needs whole bytes per pixel, so other
    // formats take the copying path.
    const bool viewable = format == QImage::Format_RGB888 || format == QImage::Format_BGR888
        || format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
    if (std::max(region.width(), region.height()) <= kMaxSide || !viewable) {
        return limitLongSide(image.copy(region));
    }
    // Large bands are scaled straight from the source pixels; the view is
    // always scaled into a new image, so it never outlives this call.
    const int bytesPerPixel = image.depth() / 8;
    const uchar* first = image.constBits() + qsizetype(region.y()) * image.bytesPerLine()
        + qsizetype(region.x()) * bytesPerPixel;
    const QImage view(first, region.width(), region.height(), image.bytesPerLine(), format);
    return limitLongSide(view);
}

namespace {

std::optional<OrientationSample> makeSample(const QImage& image, const QString& name,
                                            std::optional<QImage::Format> format)
{
    if (image.isNull()) {
        return std::nullopt;
    }
    // Shrinking comes before the conversion, so at most 1024 x 1024 pixels are converted.
    QImage view = limitLongSide(image);
    if (format) {
        view = view.convertToFormat(*format);
    }
    if (view.isNull()) {
        return std::nullopt;
    }
    const double weight = inkWeight(view);
    // Also catches the -1 of a view too small to measure.
    if (weight < 0.03) {
        return std::nullopt;
    }
    return OrientationSample{view, name, weight};
}

} // namespace

void addOrientationSample(OrientationSampleList& list, const QImage& image, const QString& name,
                          std::optional<QImage::Format> format)
{
    if (std::optional<OrientationSample> sample = makeSample(image, name, format)) {
        list.append(std::move(*sample));
    }
}

OrientationViews::OrientationViews(const QImage& source)
    : source(source)
    , working(source)
{
    if (source.isNull()) {
        return;
    }
    const QImage::Format format = source.format();
    // Holds from a short side of 2277 pixels (0.9 x 2277 rounds to 2049). The 24-bit page is then
    // widened once for all views, and target makes each finished view return to the source's
    // format. Otherwise working just shares the source's pixels.
    if ((format == QImage::Format_RGB888 || format == QImage::Format_BGR888)
        && std::lround(0.9 * std::min(source.width(), source.height())) > 2048) {
        working = source.convertToFormat(QImage::Format_RGB32);
        target = format;
    }
}

std::optional<OrientationSample> OrientationViews::view(int index) const
{
    if (source.isNull() || index < 0 || index >= kCount) {
        return std::nullopt;
    }
    if (index == 0) {
        const int side = std::min(std::max(source.width(), source.height()), kMaxSide);
        if (side < 1) {
            return std::nullopt;
        }
        QImage canvas(side, side, QImage::Format_RGB32);
        const QSize scaled = source.size().scaled(side, side, Qt::KeepAspectRatio);
        // An extremely long source can lose its short side in scaling: 5000 x 1 fits as 1024 x 0.
        if (canvas.isNull() || !scaled.isValid() || scaled.isEmpty()) {
            return std::nullopt;
        }
        // The new canvas holds undefined pixels until filled. A 4000 x 3000 page lands as 1024 x
        // 768, with 128 white rows above and below.
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRect(QPoint((side - scaled.width()) / 2, (side - scaled.height()) / 2), scaled), source);
        painter.end();
        return makeSample(canvas, QStringLiteral("whole"), std::nullopt);
    }
    if (index == 1) {
        // Takes the full working image without crop or padding, so unlike view 0 it keeps the
        // page's proportions.
        return makeSample(working, QStringLiteral("center"), target);
    }
    const Band& band = kBands[size_t(index - 2)];
    // A band that came out null passes through makeSample as no sample.
    return makeSample(cropRelativeRegion(working, band.x, band.y, band.width, band.height),
                      QString::fromLatin1(band.name), target);
}

OrientationSampleList buildOrientationSamples(const QImage& source)
{
    OrientationSampleList samples;
    const OrientationViews views(source);
    for (int i = 0; i < OrientationViews::kCount; ++i) {
        // Rejected views leave no gap, so a sample's place in the list doesn't tell which view it
        // is; its name does.
        if (std::optional<OrientationSample> sample = views.view(i)) {
            samples.append(std::move(*sample));
        }
    }
    return samples;
}

} // namespace doc::imaging
