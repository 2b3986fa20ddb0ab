#pragma once

// Generated photographs of curved book pages with known geometry: a flat
// page (cream paper, blue rulings, lines of black glyph boxes) is laid on a
// known bent surface over a desk, and the page mask comes with it. Header
// only, so benchmarks can build the same scenes.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPolygonF>
#include <QRandomGenerator>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace doc::imaging::testing {

struct PageTexture {
    QImage image; // Format_RGB888
    QList<double> rulingRows;
    QList<double> textRows;
};

// Cream paper with blue rulings every rulingSpacing pixels and, between
// them, lines of glyph boxes (word gaps included).
inline PageTexture makePageTexture(const QSize& size, int rulingSpacing, bool text, quint32 seed = 7,
                                   bool rulings = true)
{
    PageTexture texture;
    texture.image = QImage(size, QImage::Format_RGB888);
    texture.image.fill(QColor(246, 242, 232));
    QPainter painter(&texture.image);
    painter.setPen(Qt::NoPen);
    QRandomGenerator random(seed);
    const int margin = std::max(8, size.width() / 40);
    for (int y = rulingSpacing; rulings && y + rulingSpacing / 2 < size.height(); y += rulingSpacing) {
        painter.fillRect(QRect(margin, y - 1, size.width() - 2 * margin, 3), QColor(40, 70, 220));
        texture.rulingRows.append(y);
    }
    if (text) {
        const int glyphHeight = std::max(6, rulingSpacing * 3 / 10);
        for (int y = rulingSpacing / 2; y + glyphHeight < size.height(); y += rulingSpacing) {
            const int top = y - glyphHeight / 2;
            int x = margin + 2 * glyphHeight;
            const int end = size.width() - margin - 2 * glyphHeight;
            while (x < end) {
                const int word = 2 + int(random.bounded(6));
                for (int g = 0; g < word && x < end; ++g) {
                    const int w = glyphHeight / 2 + int(random.bounded(quint32(glyphHeight / 2 + 1)));
                    const int lift = int(random.bounded(3));
                    painter.fillRect(QRect(x, top + lift, std::min(w, end - x), glyphHeight - lift),
                                     QColor(25, 25, 30));
                    x += w + std::max(2, glyphHeight / 6);
                }
                x += glyphHeight / 2;
            }
            texture.textRows.append(y);
        }
    }
    return texture;
}

// A page laid on a bent surface: flat page position (u, v) lands at
// photo position origin + (u * scaleX, v * scaleY + bend(v) * shape(u)).
// bend runs linearly from bendTop to bendBottom plus bendMiddle * sin(pi v/H),
// so the middle lines bend more than the edges alone tell.
struct CurvedSurface {
    QPointF origin;
    QSizeF flat;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double bendTop = 0.0;
    double bendBottom = 0.0;
    double bendMiddle = 0.0;
    // 0: a bow over the whole width; 1: rising toward the right edge (a
    // left page toward its spine); 2: rising toward the left edge; 3: one
    // whole sine wave across the width.
    int shape = 0;

    double shapeAt(double u) const
    {
        const double t = u / flat.width();
        switch (shape) {
        case 1:
            return std::sin(M_PI / 2.0 * t);
        case 2:
            return std::sin(M_PI / 2.0 * (1.0 - t));
        case 3:
            return std::sin(2.0 * M_PI * t);
        default:
            return std::sin(M_PI * t);
        }
    }

    double bendAt(double v) const
    {
        const double t = v / flat.height();
        return bendTop + (bendBottom - bendTop) * t + bendMiddle * std::sin(M_PI * t);
    }

    QPointF map(double u, double v) const
    {
        return {origin.x() + u * scaleX, origin.y() + v * scaleY + bendAt(v) * shapeAt(u)};
    }

    // The flat position seen at photo position (x, y).
    QPointF unmap(double x, double y) const
    {
        const double u = (x - origin.x()) / scaleX;
        const double s = shapeAt(u);
        const double target = y - origin.y();
        double v = (target - bendTop * s) / scaleY;
        for (int i = 0; i < 6; ++i) {
            const double t = v / flat.height();
            const double f = v * scaleY + bendAt(v) * s - target;
            const double df
                = scaleY + s * ((bendBottom - bendTop) + bendMiddle * M_PI * std::cos(M_PI * t)) / flat.height();
            v -= f / df;
        }
        return {u, v};
    }

    QPolygonF corners() const
    {
        return {map(0, 0), map(flat.width(), 0), map(flat.width(), flat.height()), map(0, flat.height())};
    }

    // Largest minus smallest photo y of the flat row v.
    double rowSpread(double v) const
    {
        double low = 1e30;
        double high = -1e30;
        for (int i = 0; i <= 200; ++i) {
            const double y = map(flat.width() * i / 200.0, v).y();
            low = std::min(low, y);
            high = std::max(high, y);
        }
        return high - low;
    }
};

struct BookScene {
    QImage photo; // Format_RGB888
    QList<QImage> masks; // Format_Grayscale8, one per page, left to right
    QList<CurvedSurface> surfaces;
    QList<PageTexture> textures;
};

inline QImage makeDesk(const QSize& size, quint32 seed)
{
    cv::Mat desk(size.height(), size.width(), CV_8UC3);
    cv::Mat noise(size.height() / 8 + 1, size.width() / 8 + 1, CV_8UC1);
    cv::RNG rng(seed);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 40);
    cv::Mat smooth;
    cv::resize(noise, smooth, cv::Size(size.width(), size.height()), 0, 0, cv::INTER_LINEAR);
    for (int y = 0; y < size.height(); ++y) {
        const uchar* n = smooth.ptr<uchar>(y);
        auto* row = desk.ptr<cv::Vec3b>(y);
        for (int x = 0; x < size.width(); ++x) {
            const int grain = n[x] + int(12.0 * std::sin(y * 0.05 + x * 0.002));
            row[x] = cv::Vec3b(uchar(std::clamp(60 + grain, 0, 255)), uchar(std::clamp(38 + grain, 0, 255)),
                               uchar(std::clamp(28 + grain / 2, 0, 255)));
        }
    }
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        std::memcpy(image.scanLine(y), desk.ptr(y), size_t(size.width()) * 3);
    }
    return image;
}

// Lays each page on its surface over the desk; light falls off gently
// toward one corner, as under a desk lamp.
inline BookScene renderBookScene(const QSize& imageSize, const QList<CurvedSurface>& surfaces,
                                 const QList<PageTexture>& textures, quint32 seed = 11)
{
    BookScene scene;
    scene.photo = makeDesk(imageSize, seed);
    scene.surfaces = surfaces;
    scene.textures = textures;
    for (qsizetype p = 0; p < surfaces.size(); ++p) {
        const CurvedSurface& surface = surfaces[p];
        const QImage& texture = textures[p].image;
        QImage mask(imageSize, QImage::Format_Grayscale8);
        mask.fill(0);
        const QRect area = surface.corners()
                               .boundingRect()
                               .adjusted(-std::abs(surface.bendTop) - std::abs(surface.bendMiddle) - 4,
                                         -std::abs(surface.bendTop) - std::abs(surface.bendMiddle) - 4,
                                         std::abs(surface.bendBottom) + std::abs(surface.bendMiddle) + 4,
                                         std::abs(surface.bendBottom) + std::abs(surface.bendMiddle) + 4)
                               .toAlignedRect()
            & QRect(QPoint(0, 0), imageSize);
        const cv::Mat source(texture.height(), texture.width(), CV_8UC3, const_cast<uchar*>(texture.constBits()),
                             size_t(texture.bytesPerLine()));
        cv::Mat mapX(area.height(), area.width(), CV_32FC1);
        cv::Mat mapY(area.height(), area.width(), CV_32FC1);
        for (int y = 0; y < area.height(); ++y) {
            auto* mx = mapX.ptr<float>(y);
            auto* my = mapY.ptr<float>(y);
            uchar* m = mask.scanLine(area.y() + y) + area.x();
            for (int x = 0; x < area.width(); ++x) {
                const QPointF uv = surface.unmap(area.x() + x + 0.0, area.y() + y + 0.0);
                const bool inside
                    = uv.x() >= 0.0 && uv.x() < surface.flat.width() && uv.y() >= 0.0 && uv.y() < surface.flat.height();
                m[x] = inside ? 255 : 0;
                mx[x] = inside ? float(uv.x()) : -10.0f;
                my[x] = inside ? float(uv.y()) : -10.0f;
            }
        }
        cv::Mat target(imageSize.height(), imageSize.width(), CV_8UC3, scene.photo.bits(),
                       size_t(scene.photo.bytesPerLine()));
        cv::Mat roi = target(cv::Rect(area.x(), area.y(), area.width(), area.height()));
        cv::remap(source, roi, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
        scene.masks.append(mask);
    }
    // Uneven light: a soft fall-off toward the bottom-right corner.
    const double diagonal = std::hypot(double(imageSize.width()), double(imageSize.height()));
    for (int y = 0; y < imageSize.height(); ++y) {
        uchar* row = scene.photo.scanLine(y);
        for (int x = 0; x < imageSize.width(); ++x) {
            const double light = 1.0 - 0.18 * std::hypot(double(x), double(y)) / diagonal;
            for (int c = 0; c < 3; ++c) {
                row[3 * x + c] = uchar(std::clamp(row[3 * x + c] * light, 0.0, 255.0));
            }
        }
    }
    return scene;
}

// One curved page in the middle of a landscape photograph.
inline BookScene makeCurvedPageScene(const QSize& imageSize, bool text = true)
{
    const double scale = imageSize.height() / 1200.0;
    const QSize flat(int(760 * scale), int(1000 * scale));
    CurvedSurface surface;
    surface.flat = QSizeF(flat);
    surface.origin = QPointF(imageSize.width() / 2.0 - flat.width() / 2.0, 110 * scale);
    surface.bendTop = -28 * scale;
    surface.bendBottom = 30 * scale;
    surface.bendMiddle = 14 * scale;
    return renderBookScene(imageSize, {surface}, {makePageTexture(flat, int(46 * scale), text)});
}

// An open book: two pages that rise toward the spine between them.
inline BookScene makeBookSpreadScene(const QSize& imageSize, bool text = true)
{
    const double scale = imageSize.height() / 1200.0;
    const QSize flat(int(640 * scale), int(960 * scale));
    const double spineX = imageSize.width() / 2.0;
    CurvedSurface left;
    left.flat = QSizeF(flat);
    left.origin = QPointF(spineX - flat.width(), 120 * scale);
    left.bendTop = 64 * scale;
    left.bendBottom = -48 * scale;
    left.bendMiddle = 10 * scale;
    left.shape = 1;
    CurvedSurface right = left;
    right.origin = QPointF(spineX, 120 * scale);
    right.shape = 2;
    return renderBookScene(
        imageSize, {left, right},
        {makePageTexture(flat, int(44 * scale), text, 7), makePageTexture(flat, int(44 * scale), text, 9)});
}

// Centroids of the blue ruling pixels of each column near row expected,
// within +-window; NaN where a column holds none.
inline std::vector<double> rulingTrace(const QImage& rgb, double expected, double window, int fromX, int toX)
{
    std::vector<double> trace;
    for (int x = fromX; x < toX; ++x) {
        double sum = 0.0;
        double weight = 0.0;
        const int y0 = std::max(0, int(expected - window));
        const int y1 = std::min(rgb.height() - 1, int(expected + window));
        for (int y = y0; y <= y1; ++y) {
            const uchar* p = rgb.constScanLine(y) + 3 * x;
            const int blue = int(p[2]) - std::max(int(p[0]), int(p[1]));
            if (blue > 50) {
                sum += y * double(blue);
                weight += blue;
            }
        }
        trace.push_back(weight > 0.0 ? sum / weight : std::nan(""));
    }
    return trace;
}

// Spread (98th minus 2nd percentile) of the finite values; NaN when fewer
// than half of them are finite.
inline double traceSpread(std::vector<double> trace)
{
    const size_t total = trace.size();
    trace.erase(std::remove_if(trace.begin(), trace.end(), [](double v) { return !std::isfinite(v); }), trace.end());
    if (trace.size() * 2 < total || trace.empty()) {
        return std::nan("");
    }
    std::sort(trace.begin(), trace.end());
    return trace[size_t(0.98 * double(trace.size() - 1))] - trace[size_t(0.02 * double(trace.size() - 1))];
}

} // namespace doc::imaging::testing
