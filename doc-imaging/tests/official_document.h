#pragma once

// Generated scanned pages with a known layout: an official document (red
// title, red rule, red ring seal, black body text) on slightly noisy paper,
// optionally with punched holes showing a dark background and a dark
// scanner margin.

#include "doc-imaging/cv_engine.h"

#include <opencv2/imgproc.hpp>

#include <QImage>
#include <QRect>

#include <random>
#include <vector>

namespace doc::imaging::testing {

struct OfficialDocumentOptions {
    cv::Size size{1240, 1754}; // A4 at 150 dpi
    cv::Scalar paper{236, 240, 242};
    cv::Scalar headInk{48, 40, 196}; // printed red, BGR
    cv::Scalar sealInk{60, 50, 205};
    bool head = true;
    bool seal = true;
    bool bodyText = true;
    int punchHoles = 0;      // evenly spaced along the left edge
    int holeDiameter = 0;    // 0: 3 % of the width
    int leftMargin = 0;      // dark scanner margin along the left side, pixels
    int darkCorner = 0;      // dark triangle in the top-right corner, leg length in pixels
    double noise = 3.0;      // paper noise, grey levels
    unsigned seed = 11;
};

struct OfficialDocument {
    QImage image;           // RGB888
    QRect title;            // red title text
    QRect rule;             // red rule under the title
    QRect seal;             // bounding box of the ring seal
    std::vector<QRect> holes;
};

inline QRect qtRect(const cv::Rect& r)
{
    return {r.x, r.y, r.width, r.height};
}

inline OfficialDocument makeOfficialDocument(const OfficialDocumentOptions& o = {})
{
    const int w = o.size.width;
    const int h = o.size.height;
    cv::Mat page(o.size, CV_8UC3, o.paper);
    std::mt19937 random(o.seed);
    OfficialDocument doc;

    const double unit = w / 1240.0;
    const int margin = int(w * 0.12);
    if (o.head) {
        // Letters apart from each other, as a printed head's characters are.
        const double fontScale = 2.6 * unit;
        const int thickness = std::max(2, int(7 * unit));
        const std::string title = "GOV OFFICE NOTICE";
        int baseline = 0;
        const cv::Size text = cv::getTextSize(title, cv::FONT_HERSHEY_SIMPLEX, fontScale, thickness, &baseline);
        const cv::Point origin((w - text.width) / 2, int(h * 0.10) + text.height);
        cv::putText(page, title, origin, cv::FONT_HERSHEY_SIMPLEX, fontScale, o.headInk, thickness, cv::LINE_AA);
        doc.title = qtRect(cv::Rect(origin.x, origin.y - text.height, text.width, text.height + baseline));
        const int ruleY = int(h * 0.19);
        const int ruleH = std::max(3, int(4 * unit));
        const cv::Rect rule(margin, ruleY, w - 2 * margin, ruleH);
        cv::rectangle(page, rule, o.headInk, cv::FILLED);
        doc.rule = qtRect(rule);
    }

    // Body text: black word blocks in lines.
    const int lineHeight = std::max(6, int(14 * unit));
    std::uniform_int_distribution<int> wordWidth(lineHeight * 2, lineHeight * 6);
    for (int y = int(h * 0.24); o.bodyText && y + lineHeight < int(h * 0.78); y += lineHeight * 2 + lineHeight / 2) {
        for (int x = margin; ;) {
            const int ww = wordWidth(random);
            if (x + ww > w - margin) {
                break;
            }
            cv::rectangle(page, cv::Rect(x, y, ww, lineHeight), cv::Scalar(38, 36, 34), cv::FILLED);
            x += ww + lineHeight;
        }
    }

    if (o.seal) {
        const cv::Point centre(int(w * 0.68), int(h * 0.84));
        const int radius = int(w * 0.09);
        const int ring = std::max(3, int(9 * unit));
        cv::circle(page, centre, radius, o.sealInk, ring, cv::LINE_AA);
        // A star in the middle, as official seals carry.
        std::vector<cv::Point> star;
        for (int i = 0; i < 10; ++i) {
            const double a = -CV_PI / 2 + i * CV_PI / 5;
            const double r = (i % 2 == 0 ? 0.32 : 0.13) * radius;
            star.emplace_back(centre.x + int(r * std::cos(a)), centre.y + int(r * std::sin(a)));
        }
        cv::fillPoly(page, std::vector<std::vector<cv::Point>>{star}, o.sealInk, cv::LINE_AA);
        const int outer = radius + ring / 2 + 1;
        doc.seal = qtRect(cv::Rect(centre.x - outer, centre.y - outer, 2 * outer + 1, 2 * outer + 1));
    }

    const int diameter = o.holeDiameter > 0 ? o.holeDiameter : int(w * 0.03);
    for (int i = 0; i < o.punchHoles; ++i) {
        const cv::Point centre(int(w * 0.035), h * (2 * i + 1) / (2 * o.punchHoles));
        cv::circle(page, centre, diameter / 2, cv::Scalar(34, 32, 30), cv::FILLED, cv::LINE_AA);
        doc.holes.push_back(qtRect(cv::Rect(centre.x - diameter / 2, centre.y - diameter / 2, diameter + 1, diameter + 1)));
    }

    if (o.leftMargin > 0) {
        cv::rectangle(page, cv::Rect(0, 0, o.leftMargin, h), cv::Scalar(22, 22, 24), cv::FILLED);
    }

    if (o.darkCorner > 0) {
        const std::vector<cv::Point> wedge{{w - o.darkCorner, 0}, {w, 0}, {w, o.darkCorner}};
        cv::fillPoly(page, std::vector<std::vector<cv::Point>>{wedge}, cv::Scalar(26, 25, 27));
    }

    if (o.noise > 0.0) {
        cv::Mat noise(o.size, CV_16SC3);
        cv::RNG rng(o.seed);
        rng.fill(noise, cv::RNG::NORMAL, 0, o.noise);
        cv::Mat noisy;
        page.convertTo(noisy, CV_16SC3);
        noisy += noise;
        noisy.convertTo(page, CV_8UC3);
    }
    doc.image = CvEngine::matToQImage(page);
    return doc;
}

// Pixels of `a` and `b` (same size, any formats) that differ, as a mask
// over the image; both are compared as ARGB32.
inline cv::Mat differenceMask(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    cv::Mat mask = cv::Mat::zeros(x.height(), x.width(), CV_8U);
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            mask.at<uchar>(row, col) = p[col] != q[col] ? 255 : 0;
        }
    }
    return mask;
}

} // namespace doc::imaging::testing
