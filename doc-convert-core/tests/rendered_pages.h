#pragma once

// Pages drawn with real fonts through Qt's painter, for tests and benchmarks
// of the conversion: the library itself never uses Qt.

#include "doc-convert-core/core/page_image.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

namespace doc::convert::testing {

inline void ensureGuiApplication()
{
    if (QGuiApplication::instance() != nullptr) {
        return;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "doc-convert-core-tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

// An RGB page of a drawn image.
inline PageImage pageFromImage(const QImage& drawn, double dpi, const std::string& sourceId = {})
{
    const QImage image = drawn.convertToFormat(QImage::Format_RGB888);
    PageImage page;
    page.width = image.width();
    page.height = image.height();
    page.dpiX = dpi;
    page.dpiY = dpi;
    page.pixelFormat = Rgb24;
    page.stride = static_cast<int>(image.bytesPerLine());
    page.ownedPixels.assign(image.constBits(), image.constBits() + image.sizeInBytes());
    page.sourceId = sourceId;
    return page;
}

// A drawn line and the box its ink covers, in page pixels.
struct DrawnLine {
    std::string text;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

struct RenderedTextPage {
    PageImage image;
    std::vector<DrawnLine> lines;
};

// A white A4 page at the given resolution with one line of text per entry,
// from the top margin down, each in the given family and point size.
inline RenderedTextPage renderTextPage(const std::vector<std::string>& lines, const char* family, double pointSize,
                                       double dpi, int pageIndex = 0)
{
    ensureGuiApplication();
    const int width = static_cast<int>(8.27 * dpi + 0.5);
    const int height = static_cast<int>(11.69 * dpi + 0.5);
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(static_cast<int>(pointSize * dpi / 72.0 + 0.5));
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(font, &image);

    RenderedTextPage page;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const double left = dpi;
    double baseline = dpi + metrics.ascent();
    for (const std::string& text : lines) {
        const QString line = QString::fromStdString(text);
        painter.drawText(QPointF(left, baseline), line);
        const QRectF ink = metrics.tightBoundingRect(line).translated(left, baseline);
        page.lines.push_back({text, ink.x(), ink.y(), ink.width(), ink.height()});
        baseline += metrics.height() * 2.2;
    }
    painter.end();

    page.image.pageIndex = pageIndex;
    page.image.width = width;
    page.image.height = height;
    page.image.dpiX = dpi;
    page.image.dpiY = dpi;
    page.image.pixelFormat = Rgb24;
    page.image.stride = static_cast<int>(image.bytesPerLine());
    page.image.ownedPixels.assign(image.constBits(), image.constBits() + image.sizeInBytes());
    return page;
}

// A page as a soft scanner gives it: the ink's edges spread over a few
// pixels (a Gaussian of `sigma` pixels). R, G, B pages.
inline void soften(PageImage& page, double sigma)
{
    cv::Mat pixels(page.height, page.width, CV_8UC3, page.ownedPixels.data(), static_cast<std::size_t>(page.stride));
    cv::GaussianBlur(pixels, pixels, cv::Size(0, 0), sigma);
}

// A face drawn at a size and a resolution, and a soft scanner's blur of
// it (none at 0): the cases of the recognition tests across typefaces.
struct DrawnType {
    const char* family;
    double points;
    double dpi;
    double softness = 0.0;

    std::string name() const
    {
        return std::string(family) + " " + std::to_string(points) + " pt at " +
               std::to_string(static_cast<int>(dpi)) + " dpi, softened " + std::to_string(softness);
    }
};

// renderTextPage in that face, then softened.
inline RenderedTextPage renderTextPage(const std::vector<std::string>& lines, const DrawnType& type)
{
    RenderedTextPage drawn = renderTextPage(lines, type.family, type.points, type.dpi);
    if (type.softness > 0.0) {
        soften(drawn.image, type.softness);
    }
    return drawn;
}

// A small sheet to stamp seals over lines on: `width` x `height` inches of
// paper at `dpi`, painted with antialiasing until page() is taken.
class StampSheet {
public:
    explicit StampSheet(double width = 5.0, double height = 4.0, double dpi = 300.0)
        : dpi(dpi)
    {
        ensureGuiApplication();
        image = QImage(static_cast<int>(width * dpi), static_cast<int>(height * dpi), QImage::Format_RGB888);
        image.fill(QColor(252, 252, 250));
        painter.begin(&image);
        painter.setRenderHint(QPainter::Antialiasing);
    }

    // A line of `points` type in `face` on `baseline` (pixels), its ink's
    // left edge at `left`, or its right edge at -left when that is negative;
    // the box its ink covers.
    DrawnLine write(const char* text, const QColor& ink, double points, double left, double baseline,
                    const char* face = "Noto Sans CJK SC")
    {
        QFont font(QString::fromUtf8(face));
        font.setPixelSize(static_cast<int>(points * dpi / 72.0 + 0.5));
        painter.setFont(font);
        painter.setPen(ink);
        const QString line = QString::fromUtf8(text);
        const QRectF drawn = QFontMetricsF(font, &image).tightBoundingRect(line);
        const double x = left < 0.0 ? -left - drawn.right() : left;
        painter.drawText(QPointF(x, baseline), line);
        const QRectF box = drawn.translated(x, baseline);
        return {text, box.x(), box.y(), box.width(), box.height()};
    }

    // A seal's ring in `stamp` ink, laid over what is drawn as stamp ink is.
    void ring(const QPointF& centre, double radiusX, double radiusY, const QColor& stamp)
    {
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.setPen(QPen(stamp, 0.026 * dpi));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, radiusX - 0.013 * dpi, radiusY - 0.013 * dpi);
    }

    PageImage page()
    {
        if (painter.isActive()) {
            painter.end();
        }
        return pageFromImage(image, dpi);
    }

    double dpi;
    QImage image;
    QPainter painter;
};

} // namespace doc::convert::testing
