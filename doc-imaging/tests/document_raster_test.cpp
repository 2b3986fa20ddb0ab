#include "doc-imaging/geometry/document_raster.h"
#include "doc-imaging/geometry/page_geometry_grid.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace raster = doc::imaging::detail::documentRaster;

namespace {

QImage rgba(int width, int height, const std::function<QRgb(int, int)>& colour)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, colour(x, y));
        }
    }
    return image;
}

TEST(DocumentRaster, PadReturnsTheSourceWhenNothingChanges)
{
    const QImage source(144, 192, QImage::Format_RGB888);
    const QImage same = raster::pad(source, QSize(144, 192), 1.0f, 1.0f);
    EXPECT_EQ(same.cacheKey(), source.cacheKey());
    EXPECT_EQ(same.format(), QImage::Format_RGB888);
}

TEST(DocumentRaster, PadRepeatsTheOutermostRowsAroundTheCentredPage)
{
    // Rows of a known gradient: row r has grey r / 4.
    const QImage page = rgba(1000, 1000, [](int, int y) { return qRgba(y / 4, y / 4, y / 4, 255); });
    const doc::imaging::PadGeometry pad = doc::imaging::modelPadGeometry(page.size());
    const QImage canvas = raster::pad(page, pad.paddedSize, pad.scaleX, pad.scaleY);
    ASSERT_EQ(canvas.size(), QSize(1000, 1333));
    EXPECT_EQ(canvas.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(qRed(canvas.pixel(500, 10)), 0);
    EXPECT_EQ(qRed(canvas.pixel(500, 1320)), 249);
    // Output row y shows source row y - 166.5 or so.
    for (const int y : {300, 666, 1000}) {
        EXPECT_NEAR(qRed(canvas.pixel(321, y)), (y - 166.5) / 4.0, 1.0) << y;
    }
}

TEST(DocumentRaster, AreaInputAveragesSamplesPerElement)
{
    const QImage same = rgba(144, 192, [](int x, int y) { return qRgba(x, y, 7, 200); });
    const cv::Mat identity = raster::areaInput(same, 144, 192);
    ASSERT_EQ(identity.type(), CV_32FC4);
    EXPECT_EQ(identity.at<cv::Vec4f>(100, 50), cv::Vec4f(50 / 255.0f, 100 / 255.0f, 7 / 255.0f, 200 / 255.0f));

    // Columns alternate white and black: two samples per element, half a
    // pixel either side of each white column.
    const QImage stripes = rgba(288, 384, [](int x, int) { return x % 2 == 0 ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 255); });
    const cv::Mat reduced = raster::areaInput(stripes, 144, 192);
    EXPECT_NEAR(reduced.at<cv::Vec4f>(50, 10)[0], 0.5f, 1e-6);
    EXPECT_NEAR(reduced.at<cv::Vec4f>(50, 0)[0], 0.75f, 1e-6);
    EXPECT_NEAR(reduced.at<cv::Vec4f>(50, 0)[3], 1.0f, 1e-6);

    // A smaller image is sampled once per element.
    const QImage small = rgba(72, 96, [](int x, int) { return qRgba(x * 2, 0, 0, 255); });
    const cv::Mat enlarged = raster::areaInput(small, 144, 192);
    EXPECT_NEAR(enlarged.at<cv::Vec4f>(0, 21)[0] * 255.0f, 20.0f, 1e-3);
    EXPECT_NEAR(enlarged.at<cv::Vec4f>(0, 22)[0] * 255.0f, 21.0f, 1e-3);
}

TEST(DocumentRaster, RenderSamplesTheCanvasThroughTheGrid)
{
    const QImage canvas = rgba(144, 192, [](int x, int y) { return qRgba(x, y, 99, 255); });
    cv::Mat full(25, 25, CV_32FC2);
    cv::Mat beyond(25, 25, CV_32FC2);
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 25; ++c) {
            full.at<cv::Point2f>(r, c) = {-0.5f + c / 24.0f, (-2.0f + 4.0f * r / 24.0f) / 3.0f};
            beyond.at<cv::Point2f>(r, c) = {-1.0f + 2.0f * c / 24.0f, (-2.0f + 4.0f * r / 24.0f) / 3.0f};
        }
    }
    // The full-canvas lattice reproduces the canvas pixel for pixel.
    EXPECT_EQ(raster::render(canvas, full, canvas.size()), canvas);
    // Where the grid leaves the canvas the page is transparent black.
    const QImage wide = raster::render(canvas, beyond, canvas.size());
    EXPECT_EQ(wide.pixel(2, 50), qRgba(0, 0, 0, 0));
    EXPECT_EQ(qAlpha(wide.pixel(72, 50)), 255);
    EXPECT_TRUE(raster::render(canvas, full, QSize(70000000, 1)).isNull());
    EXPECT_TRUE(raster::pad(canvas, QSize(70000000, 1), 1.0f, 1.5f).isNull());
}

TEST(DocumentRaster, SharpenIsOpaqueAndKeepsFlatColour)
{
    const QImage flat = rgba(9, 7, [](int, int) { return qRgba(40, 120, 200, 30); });
    const QImage sharpened = raster::sharpen(flat);
    EXPECT_EQ(sharpened, rgba(9, 7, [](int, int) { return qRgba(40, 120, 200, 255); }));
    EXPECT_EQ(raster::sharpen(rgba(1, 1, [](int, int) { return qRgba(1, 2, 3, 4); })).pixel(0, 0), qRgba(1, 2, 3, 255));
    // A step gains contrast on both sides.
    const QImage step = rgba(10, 4, [](int x, int) { return x < 5 ? qRgba(100, 100, 100, 255) : qRgba(200, 200, 200, 255); });
    const QImage crisp = raster::sharpen(step);
    EXPECT_EQ(qRed(crisp.pixel(4, 1)), 75);
    EXPECT_EQ(qRed(crisp.pixel(5, 1)), 225);
    EXPECT_TRUE(raster::sharpen(QImage()).isNull());
}

} // namespace

namespace {

// Opaque pixels of a fixed pseudo-random pattern, sharp from pixel to pixel,
// so that any misplaced sample or weight shows.
QImage speckled(int width, int height)
{
    return rgba(width, height, [](int x, int y) {
        const unsigned h = unsigned(x) * 2654435761u ^ unsigned(y) * 40503u;
        return qRgba(int(h & 255u), int((h >> 8) & 255u), int((h >> 16) & 255u), 255);
    });
}

int maxByteDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != QImage::Format_RGBA8888 || b.format() != QImage::Format_RGBA8888) {
        return 256;
    }
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int i = 0; i < a.width() * 4; ++i) {
            worst = std::max(worst, std::abs(int(a.constScanLine(y)[i]) - int(b.constScanLine(y)[i])));
        }
    }
    return worst;
}

} // namespace

TEST(DocumentRaster, ModelInputStraightFromThePageMatchesTheCanvasSteps)
{
    // Wide, tall and nearly 3:4 pages, in the formats cameras and decoders give.
    struct Case {
        QSize size;
        QImage::Format format;
    };
    const Case cases[] = {
        {QSize(1000, 700), QImage::Format_RGB32},    {QSize(700, 1000), QImage::Format_RGB888},
        {QSize(1201, 1203), QImage::Format_ARGB32},  {QSize(900, 1201), QImage::Format_RGBA8888},
        {QSize(1000, 700), QImage::Format_Grayscale8}, {QSize(200, 260), QImage::Format_RGB32},
    };
    for (const Case& c : cases) {
        const QImage page = speckled(c.size.width(), c.size.height()).convertToFormat(c.format);
        const doc::imaging::PadGeometry pad = doc::imaging::modelPadGeometry(page.size());
        const cv::Mat steps = raster::areaInput(raster::pad(page.convertToFormat(QImage::Format_RGBA8888), pad.paddedSize,
                                                            pad.scaleX, pad.scaleY),
                                                144, 192);
        const cv::Mat folded = raster::paddedAreaInput(page, pad.paddedSize, pad.scaleX, pad.scaleY, 144, 192);
        ASSERT_EQ(folded.type(), CV_32FC4);
        ASSERT_EQ(folded.size(), cv::Size(144, 192));
        // The canvas steps round every canvas pixel to a byte; nothing else differs.
        EXPECT_LE(cv::norm(steps, folded, cv::NORM_INF), 0.5 / 255.0) << c.size.width() << " " << int(c.format);
        EXPECT_LE(cv::norm(steps, folded, cv::NORM_L1) / double(steps.total() * 4), 0.05 / 255.0) << c.size.width();
    }
    EXPECT_TRUE(raster::paddedAreaInput(QImage(), QSize(10, 10), 1.0f, 1.0f, 144, 192).empty());
}

TEST(DocumentRaster, RenderingFromTheCanvasUnderThePageIsTheFullCanvasRendering)
{
    const QImage page = speckled(700, 500);
    const doc::imaging::PadGeometry pad = doc::imaging::modelPadGeometry(page.size());
    const QImage canvas = raster::pad(page, pad.paddedSize, pad.scaleX, pad.scaleY);
    // A tilted, bent page inside the canvas, and one running past its edges.
    for (const float reach : {0.4f, 0.62f}) {
        cv::Mat grid(64, 64, CV_32FC2);
        for (int r = 0; r < 64; ++r) {
            for (int c = 0; c < 64; ++c) {
                const float u = -reach + 2.0f * reach * float(c) / 63.0f + 0.02f * std::sin(float(r) * 0.2f);
                const float v = (-reach + 2.0f * reach * float(r) / 63.0f) * 1.2f + 0.1f * u;
                grid.at<cv::Point2f>(r, c) = {u, v};
            }
        }
        const QRect window = raster::renderWindow(grid, pad.paddedSize);
        ASSERT_TRUE(QRect(QPoint(0, 0), pad.paddedSize).contains(window));
        const QImage part = raster::padRegion(page.convertToFormat(QImage::Format_RGB888), pad.paddedSize, pad.scaleX,
                                              pad.scaleY, window);
        EXPECT_EQ(maxByteDifference(part, canvas.copy(window)), 0) << reach;
        const QSize output(430, 610);
        EXPECT_EQ(maxByteDifference(raster::renderRegion(part, window.topLeft(), pad.paddedSize, grid, output),
                                    raster::render(canvas, grid, output)),
                  0)
            << reach;
    }
    EXPECT_TRUE(raster::padRegion(page, pad.paddedSize, 1.0f, 1.0f, QRect(-1, 0, 5, 5)).isNull());
}

TEST(DocumentRaster, CutInputAveragesBoxesAndCarriesTheBorderOn)
{
    // Columns alternate black and white: a box of two pixels averages to
    // grey, a bilinear sample between two pixels too; a box that runs past
    // the left edge repeats the first column.
    const QImage stripes = rgba(400, 300, [](int x, int) { return x % 2 == 0 ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255); });
    const cv::Mat boxes = raster::cutAreaInput(stripes, QPointF(100.5, 50.0), 2.0, 144, 192);
    ASSERT_EQ(boxes.size(), cv::Size(144, 192));
    EXPECT_NEAR(boxes.at<cv::Vec4f>(10, 20)[0], 0.5f, 1e-5);
    EXPECT_NEAR(boxes.at<cv::Vec4f>(10, 20)[3], 1.0f, 1e-5);
    const cv::Mat between = raster::cutAreaInput(stripes, QPointF(100.5, 50.0), 1.0, 144, 192);
    EXPECT_NEAR(between.at<cv::Vec4f>(0, 0)[0], 0.5f, 1e-5);
    const cv::Mat onPixels = raster::cutAreaInput(stripes, QPointF(101.0, 50.0), 1.0, 144, 192);
    EXPECT_NEAR(onPixels.at<cv::Vec4f>(0, 0)[0], 1.0f, 1e-5);
    EXPECT_NEAR(onPixels.at<cv::Vec4f>(0, 1)[0], 0.0f, 1e-5);
    // Element 0 covers -10.5 .. -2.5: all of it the black first column.
    const cv::Mat beyond = raster::cutAreaInput(stripes, QPointF(-6.5, 50.0), 8.0, 144, 192);
    EXPECT_NEAR(beyond.at<cv::Vec4f>(5, 0)[0], 0.0f, 1e-5);
    EXPECT_NEAR(beyond.at<cv::Vec4f>(5, 3)[0], 0.5f, 1e-5);
    EXPECT_TRUE(raster::cutAreaInput(stripes, QPointF(0, 0), 0.0, 144, 192).empty());
}

// The desk's slivers along a flat page's edges.
namespace desk_edges {

using doc::imaging::detail::documentRaster::clearDeskAtEdges;


constexpr int kWidth = 800;
constexpr int kHeight = 1100;

// A flat page of paper `paper` with what the case draws on it, in RGBA8888.
QImage page(QColor paper, const std::function<void(QPainter&)>& draw)
{
    QImage image(kWidth, kHeight, QImage::Format_RGBA8888);
    image.fill(paper);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    draw(painter);
    painter.end();
    return image;
}

// Pixels of the outermost `depth` rows and columns farther than 12 grey
// levels from `paper`.
int unlikePaper(const QImage& image, QColor paper, int depth)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool edge = x < depth || y < depth || x >= image.width() - depth || y >= image.height() - depth;
            const QColor c = image.pixelColor(x, y);
            if (edge && (c.alpha() < 255 || std::abs(qGray(c.rgb()) - qGray(paper.rgb())) > 12)) {
                ++count;
            }
        }
    }
    return count;
}

struct SliverCase {
    const char* name;
    QColor paper;
    std::function<void(QPainter&)> draw;
};

// Desk slivers a few pixels deep (one outside the canvas, transparent) go,
// on white paper and on paper greyed by a shadow; the rest of the page is
// untouched.
TEST(PageEdges, DeskSliversAlongTheEdgesBecomePaper)
{
    const QColor wood(139, 90, 51);
    const SliverCase cases[] = {
        {"wood along three edges, white paper", QColor(235, 235, 232),
         [&](QPainter& p) {
             p.fillRect(0, 0, kWidth, 3, wood);
             p.fillRect(kWidth - 2, 0, 2, kHeight, wood);
             p.fillRect(0, kHeight - 4, kWidth / 2, 4, wood);
         }},
        {"outside of the canvas along the left edge", QColor(235, 235, 232),
         [](QPainter& p) { p.fillRect(0, 0, 2, kHeight, Qt::transparent); }},
        {"dark cloth wedge on paper in shadow", QColor(150, 148, 140),
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(40, 50, 70));
             p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(kWidth, 0), QPoint(kWidth, 1), QPoint(0, 5)}));
         }},
    };
    for (const SliverCase& c : cases) {
        QImage image = page(c.paper, c.draw);
        clearDeskAtEdges(image);
        EXPECT_EQ(unlikePaper(image, c.paper, 6), 0) << c.name;
    }
}

// What belongs to the page and reaches its edge stays: a dark band printed
// to the edge, a picture bled off the page, text cut by the edge, and a rule
// drawn a little inside it.
TEST(PageEdges, WhatThePageItselfHasAtItsEdgesStays)
{
    const SliverCase cases[] = {
        {"a dark heading band printed to the edge", Qt::white,
         [](QPainter& p) { p.fillRect(0, 0, kWidth, 120, QColor(20, 60, 120)); }},
        {"a photo bled off the right edge", Qt::white,
         [](QPainter& p) {
             QLinearGradient photo(kWidth - 300, 0, kWidth, 0);
             photo.setColorAt(0, QColor(200, 40, 40));
             photo.setColorAt(1, QColor(30, 120, 60));
             p.fillRect(kWidth - 300, 200, 300, 400, photo);
         }},
        {"text cut by the top edge", Qt::white,
         [](QPainter& p) {
             for (int x = 40; x < kWidth - 40; x += 9) {
                 p.fillRect(x, 0, 3, 14, Qt::black);
             }
         }},
        {"a rule drawn just inside the bottom edge", Qt::white,
         [](QPainter& p) { p.fillRect(0, kHeight - 5, kWidth, 2, Qt::black); }},
    };
    for (const SliverCase& c : cases) {
        const QImage drawn = page(c.paper, c.draw);
        QImage image = drawn;
        clearDeskAtEdges(image);
        EXPECT_TRUE(image == drawn) << c.name;
    }
}

} // namespace desk_edges
