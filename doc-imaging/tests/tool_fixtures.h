#pragma once

// Generated pages with a known answer for the image tool tests and
// benchmarks: printed text lines, optionally turned by a known angle.

#include "doc-imaging/cv_engine.h"

#include <opencv2/imgproc.hpp>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cmath>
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
    // Named faces, both installed by the bootstrap: fontconfig's own fallback
    // for the CJK words moves with whatever other fonts a machine has, and
    // pinned outputs were taken with these two (the fallback on a machine
    // with only the bootstrap's fonts).
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK JP")});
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

enum class PageScript { Latin, Chinese, Mixed };

// How a generated printed page looks: typeface, type size, baseline pitch as
// a multiple of the type size, script, and how much of the page carries
// text (a short letter or a full page).
struct PrintedPageStyle {
    QString family;
    int pixelSize = 42;
    double lineSpacing = 1.7;
    PageScript script = PageScript::Mixed;
    bool sparse = false;
    // A book page: justified lines at an even pitch, paragraphs marked by
    // an indent only.
    bool book = false;
    unsigned seed = 7;
};

// A page set in paragraphs: indented first lines, ragged Latin lines, full
// CJK lines, short last lines and a gap between paragraphs; a sparse page
// holds a heading and a few short paragraphs at the top.
inline QImage printedPage(QSize size, const PrintedPageStyle& style)
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(style.family);
    font.setPixelSize(style.pixelSize);
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 25));
    std::mt19937 random(style.seed);
    const QStringList latin{"the", "of", "and", "contract", "delivery", "payment", "was", "received", "on", "terms",
                            "quarterly", "report", "for", "all", "parties", "shall", "within", "thirty", "days",
                            "invoice", "amount", "agreed", "notice", "in", "writing", "to", "by", "account"};
    const QString chinese = QStringLiteral("本合同由双方于年月日签订甲方乙方应当按照约定的期限支付货款并在收到发票后三十日内完成"
                                           "结算如有争议协商解决不成的提交仲裁委员会本报告说明了季度经营情况收入成本利润均有增长"
                                           "部门负责人审核签字盖章后生效文件一式两份各执一份具有同等法律效力");
    const auto word = [&](bool cjk) {
        if (cjk) {
            QString w;
            const int n = 2 + int(random() % 5u);
            for (int i = 0; i < n; ++i) {
                w += chinese[int(random() % unsigned(chinese.size()))];
            }
            return w;
        }
        return latin[int(random() % unsigned(latin.size()))] + QLatin1Char(' ');
    };
    const QFontMetrics metrics = painter.fontMetrics();
    const int margin = size.width() / 9;
    const int right = size.width() - margin;
    const int pitch = std::max(1, int(std::lround(style.pixelSize * style.lineSpacing)));
    const int bottom = style.sparse ? size.height() * 2 / 5 : size.height() - size.height() / 12;
    int y = size.height() / 12 + style.pixelSize;
    if (style.sparse) {
        QFont heading = font;
        heading.setPixelSize(style.pixelSize * 3 / 2);
        painter.setFont(heading);
        painter.drawText(size.width() / 3, y, style.script == PageScript::Latin ? QStringLiteral("Notice of payment")
                                                                              : QStringLiteral("付款通知书"));
        painter.setFont(font);
        y += pitch * 2;
    }
    while (y < bottom) {
        const int lines = 2 + int(random() % (style.sparse ? 3u : 7u));
        for (int l = 0; l < lines && y < bottom; ++l, y += pitch) {
            const bool cjk = style.script == PageScript::Chinese
                || (style.script == PageScript::Mixed && (random() % 2u) == 0u);
            const int start = margin + (l == 0 ? style.pixelSize * 2 : 0);
            const bool last = l + 1 == lines;
            const int end = last ? start + int((right - start) * (0.2 + 0.5 * (random() % 100u) / 100.0))
                                 : right - (cjk || style.book ? 0 : int(random() % unsigned(style.pixelSize * 3)));
            QString line;
            for (;;) {
                const QString next = line + word(cjk);
                if (metrics.horizontalAdvance(next) > end - start) {
                    break;
                }
                line = next;
            }
            if (style.book && !last) {
                // Justified: the line spans the measure exactly.
                painter.drawText(QRect(start, y - metrics.ascent(), end - start, metrics.height()),
                                 Qt::AlignJustify | Qt::TextJustificationForced, line);
            } else {
                painter.drawText(start, y, line);
            }
        }
        if (!style.book) {
            y += pitch / 2;
        }
    }
    return page;
}

// The look of a cheap scan: grey paper, a touch of blur, sensor noise and
// dust specks.
inline QImage scannedLook(const QImage& page, unsigned seed = 3)
{
    cv::Mat bgr = CvEngine::qImageToMat(page);
    bgr.convertTo(bgr, CV_8UC3, 0.9, 12.0);
    cv::GaussianBlur(bgr, bgr, cv::Size(3, 3), 0.8);
    cv::Mat noise(bgr.size(), CV_16SC3);
    cv::RNG rng(seed);
    rng.fill(noise, cv::RNG::NORMAL, 0, 9);
    cv::Mat wide;
    bgr.convertTo(wide, CV_16SC3);
    wide += noise;
    wide.convertTo(bgr, CV_8UC3);
    for (int i = 0; i < bgr.rows * bgr.cols / 20000; ++i) {
        cv::circle(bgr, cv::Point(rng.uniform(0, bgr.cols), rng.uniform(0, bgr.rows)), rng.uniform(1, 3),
                   cv::Scalar::all(rng.uniform(40, 120)), cv::FILLED);
    }
    return CvEngine::matToQImage(bgr);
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
