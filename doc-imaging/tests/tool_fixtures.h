#pragma once

// Generated pages with a known answer for the image tool tests and
// benchmarks: printed text lines, optionally turned by a known angle.

#include "doc-imaging/cv_engine.h"

#include <opencv2/imgproc.hpp>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <random>

namespace doc::imaging::testing {

// A white page of printed text lines (Latin and CJK words of varying
// length) with margins, like a scanned letter.
inline QImage textPage(int width, int height, unsigned seed = 11)
{
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font;
    const int pixelSize = std::max(8, height / 80);
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(QColor(25, 25, 30));
    std::mt19937 random(seed);
    const QStringList words{"invoice", "总计", "payment", "合同编号", "the", "quarterly", "report", "签字", "of",
                            "delivery", "地址", "amount", "2024", "received", "部门", "reference"};
    const int margin = width / 10;
    for (int y = height / 10; y < height - height / 10; y += pixelSize * 2) {
        QString line;
        const int lineEnd = width - margin - int(random() % unsigned(std::max(1, width / 5)));
        while (painter.fontMetrics().horizontalAdvance(line) < lineEnd - margin - pixelSize * 6) {
            line += words[int(random() % unsigned(words.size()))] + QLatin1Char(' ');
        }
        painter.drawText(margin, y, line);
    }
    return page;
}

// The page turned by angle degrees counter-clockwise on screen (the sense of
// cv::getRotationMatrix2D) on the same canvas, with white let in.
inline QImage turnedPage(const QImage& page, double angle)
{
    const cv::Mat bgr = CvEngine::qImageToMat(page);
    const cv::Mat rotation =
        cv::getRotationMatrix2D(cv::Point2f(bgr.cols * 0.5f, bgr.rows * 0.5f), angle, 1.0);
    cv::Mat out;
    cv::warpAffine(bgr, out, rotation, bgr.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   cv::Scalar(255, 255, 255));
    return CvEngine::matToQImage(out);
}

// Dark dots scattered at random over white: nothing to straighten.
inline QImage randomDots(int width, int height, int count, unsigned seed = 5)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        const int x = int(random() % unsigned(width));
        const int y = int(random() % unsigned(height));
        painter.drawEllipse(QPoint(x, y), 2, 2);
    }
    return image;
}

} // namespace doc::imaging::testing
