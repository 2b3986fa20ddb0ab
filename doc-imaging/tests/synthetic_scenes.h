#pragma once

// Generated photographs with a known answer: text pages and cards warped by
// a known homography onto a noisy dark desk, optionally under a shadow and
// with a thumb over one edge.

#include "doc-imaging/cv_engine.h"
#include "doc-imaging/planar_rect_cropper.h"

#include <opencv2/imgproc.hpp>

#include <QImage>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QSize>

#include <array>
#include <cmath>
#include <random>
#include <string>

namespace doc::imaging::testing {

// Corners TL, TR, BR, BL of the physical sheet, in pixel-centre coordinates.
using Corners = std::array<QPointF, 4>;

struct SceneOptions {
    QSize imageSize{1600, 1200};
    bool shadow = false;
    int thumbSide = -1;    // side 0 top, 1 right, 2 bottom, 3 left; -1 none
    double noise = 6.0;    // grey levels, standard deviation
    double textFraction = 1.0; // share of the page height that holds text
    unsigned seed = 7;
};

inline cv::Mat renderTextPage(cv::Size size, unsigned seed, bool heading = true, double textFraction = 1.0,
                              cv::Scalar paper = cv::Scalar(236, 238, 240))
{
    cv::Mat page(size, CV_8UC3, paper);
    std::mt19937 random(seed);
    const int margin = size.width / 12;
    const int lineHeight = std::max(4, size.height / 70);
    int y = size.height / 14;
    if (heading) {
        cv::rectangle(page, cv::Rect(margin, y, size.width / 2, lineHeight * 2), cv::Scalar(40, 40, 45), cv::FILLED);
        y += lineHeight * 5;
    }
    std::uniform_int_distribution<int> wordWidth(lineHeight * 2, lineHeight * 7);
    const int textEnd = std::min(size.height - size.height / 12, int(size.height * textFraction));
    while (y + lineHeight < textEnd) {
        int x = margin;
        const int lineEnd = size.width - margin - int(random() % unsigned(std::max(1, size.width / 6)));
        while (true) {
            const int w = wordWidth(random);
            if (x + w > lineEnd) {
                break;
            }
            cv::rectangle(page, cv::Rect(x, y, w, lineHeight), cv::Scalar(45, 42, 40), cv::FILLED);
            x += w + lineHeight;
        }
        y += lineHeight * 2 + lineHeight / 2;
    }
    return page;
}

inline cv::Mat renderCard(cv::Size size, unsigned seed)
{
    cv::Mat card(size, CV_8UC3, cv::Scalar(232, 218, 196));
    std::mt19937 random(seed);
    cv::rectangle(card, cv::Rect(size.width * 6 / 100, size.height * 22 / 100, size.width * 26 / 100, size.height * 60 / 100),
                  cv::Scalar(150, 160, 175), cv::FILLED);
    const int lineHeight = std::max(3, size.height / 16);
    for (int row = 0; row < 5; ++row) {
        const int w = size.width * (30 + int(random() % 25)) / 100;
        cv::rectangle(card, cv::Rect(size.width * 40 / 100, size.height * 20 / 100 + row * lineHeight * 2, w, lineHeight),
                      cv::Scalar(60, 55, 50), cv::FILLED);
    }
    return card;
}

inline cv::Mat renderDesk(cv::Size size, std::mt19937& random)
{
    cv::Mat desk(size, CV_32FC3);
    const float phase = float(random() % 1000) / 100.0f;
    for (int y = 0; y < size.height; ++y) {
        auto* row = desk.ptr<cv::Vec3f>(y);
        for (int x = 0; x < size.width; ++x) {
            // Wood-like grain and a broad lighting falloff.
            const float grain = 6.0f * std::sin(0.021f * float(x) + 0.004f * float(y) + phase)
                + 3.0f * std::sin(0.11f * float(y) + phase);
            const float light = 1.0f - 0.25f * float(std::hypot(x - size.width * 0.4, y - size.height * 0.35))
                    / float(std::max(size.width, size.height));
            row[x] = cv::Vec3f(38.0f + grain, 46.0f + grain, 58.0f + grain) * light;
        }
    }
    return desk;
}

// Composites content warped onto the given corners over the desk. Only the
// sheet's bounding box is warped; the shift is a whole number of pixels, so
// the result is the same as warping the full frame.
inline void placeSheet(cv::Mat& canvas, const cv::Mat& content, const Corners& corners)
{
    const float w = float(content.cols);
    const float h = float(content.rows);
    const std::vector<cv::Point2f> from = {{-0.5f, -0.5f}, {w - 0.5f, -0.5f}, {w - 0.5f, h - 0.5f}, {-0.5f, h - 0.5f}};
    double minX = 1e9;
    double minY = 1e9;
    double maxX = -1e9;
    double maxY = -1e9;
    for (const QPointF& c : corners) {
        minX = std::min(minX, c.x());
        minY = std::min(minY, c.y());
        maxX = std::max(maxX, c.x());
        maxY = std::max(maxY, c.y());
    }
    const cv::Rect box = cv::Rect(cv::Point(int(std::floor(minX)) - 2, int(std::floor(minY)) - 2),
                                  cv::Point(int(std::ceil(maxX)) + 3, int(std::ceil(maxY)) + 3))
        & cv::Rect(0, 0, canvas.cols, canvas.rows);
    if (box.empty()) {
        return;
    }
    std::vector<cv::Point2f> to;
    for (const QPointF& c : corners) {
        to.emplace_back(float(c.x() - box.x), float(c.y() - box.y));
    }
    const cv::Mat homography = cv::getPerspectiveTransform(from, to);
    cv::Mat warped;
    cv::Mat coverage;
    cv::Mat content32;
    content.convertTo(content32, CV_32FC3);
    cv::warpPerspective(content32, warped, homography, box.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    // Coverage from a supersampled mask gives an antialiased paper edge.
    cv::Mat ones(content.rows, content.cols, CV_32F, cv::Scalar(1.0f));
    cv::warpPerspective(ones, coverage, homography, box.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0.0);
    cv::Mat region = canvas(box);
    for (int y = 0; y < region.rows; ++y) {
        auto* dst = region.ptr<cv::Vec3f>(y);
        const auto* src = warped.ptr<cv::Vec3f>(y);
        const float* a = coverage.ptr<float>(y);
        for (int x = 0; x < region.cols; ++x) {
            dst[x] = src[x] * a[x] + dst[x] * (1.0f - a[x]);
        }
    }
}

inline void addShadow(cv::Mat& canvas)
{
    cv::Mat shade(canvas.size(), CV_32F, cv::Scalar(1.0f));
    const cv::Point centre(canvas.cols * 3 / 4, canvas.rows * 3 / 4);
    cv::ellipse(shade, centre, cv::Size(canvas.cols * 45 / 100, canvas.rows * 30 / 100), -25.0, 0.0, 360.0,
                cv::Scalar(0.55f), cv::FILLED);
    cv::GaussianBlur(shade, shade, cv::Size(0, 0), canvas.cols / 40.0);
    for (int y = 0; y < canvas.rows; ++y) {
        auto* row = canvas.ptr<cv::Vec3f>(y);
        const float* s = shade.ptr<float>(y);
        for (int x = 0; x < canvas.cols; ++x) {
            row[x] *= s[x];
        }
    }
}

// A thumb pressing on one side, 30 % along it: its tip lies on the sheet,
// the rest reaches a little way out over the desk.
inline void addThumb(cv::Mat& canvas, const Corners& corners, int side)
{
    const QPointF a = corners[size_t(side)];
    const QPointF b = corners[size_t((side + 1) % 4)];
    const double length = QLineF(a, b).length();
    const QPointF along = (b - a) / length;
    const QPointF outward(along.y(), -along.x());
    const QPointF onEdge = a + 0.3 * (b - a);
    const QPointF mid = onEdge + outward * (0.012 * length);
    const double angle = std::atan2(outward.y(), outward.x()) * 180.0 / M_PI;
    cv::Mat thumb(canvas.size(), CV_32F, cv::Scalar(0.0f));
    cv::ellipse(thumb, cv::Point(int(std::lround(mid.x())), int(std::lround(mid.y()))),
                cv::Size(int(0.045 * length), int(0.03 * length)), angle, 0.0, 360.0, cv::Scalar(1.0f), cv::FILLED);
    cv::GaussianBlur(thumb, thumb, cv::Size(0, 0), 1.2);
    for (int y = 0; y < canvas.rows; ++y) {
        auto* row = canvas.ptr<cv::Vec3f>(y);
        const float* t = thumb.ptr<float>(y);
        for (int x = 0; x < canvas.cols; ++x) {
            const float shading = 0.85f + 0.15f * float(y) / float(canvas.rows);
            row[x] = cv::Vec3f(118.0f, 146.0f, 196.0f) * (t[x] * shading) + row[x] * (1.0f - t[x]);
        }
    }
}

inline QImage finishPhoto(cv::Mat& canvas, const SceneOptions& options, std::mt19937& random)
{
    cv::GaussianBlur(canvas, canvas, cv::Size(0, 0), 0.8);
    cv::Mat noise(canvas.size(), CV_32FC3);
    cv::theRNG().state = random();
    cv::randn(noise, cv::Scalar::all(0.0), cv::Scalar::all(options.noise));
    canvas += noise;
    cv::Mat bytes;
    canvas.convertTo(bytes, CV_8UC3);
    return CvEngine::matToQImage(bytes);
}

// A text page (A4 proportions) at the given corners.
inline QImage makePagePhoto(const Corners& corners, const SceneOptions& options = {})
{
    std::mt19937 random(options.seed);
    cv::Mat canvas = renderDesk(cv::Size(options.imageSize.width(), options.imageSize.height()), random);
    const double width = std::max(QLineF(corners[0], corners[1]).length(), QLineF(corners[3], corners[2]).length());
    const cv::Mat page =
        renderTextPage(cv::Size(int(width), int(width * 297.0 / 210.0)), options.seed, true, options.textFraction);
    placeSheet(canvas, page, corners);
    if (options.shadow) {
        addShadow(canvas);
    }
    if (options.thumbSide >= 0) {
        addThumb(canvas, corners, options.thumbSide);
    }
    return finishPhoto(canvas, options, random);
}

inline QImage makeCardPhoto(const Corners& corners, const SceneOptions& options = {})
{
    std::mt19937 random(options.seed);
    cv::Mat canvas = renderDesk(cv::Size(options.imageSize.width(), options.imageSize.height()), random);
    const double width = QLineF(corners[0], corners[1]).length();
    placeSheet(canvas, renderCard(cv::Size(int(width), int(width * 54.0 / 85.6)), options.seed), corners);
    if (options.thumbSide >= 0) {
        addThumb(canvas, corners, options.thumbSide);
    }
    return finishPhoto(canvas, options, random);
}

// Sheets side by side, each at its corners.
inline QImage makeSheetsPhoto(const QList<Corners>& sheets, const SceneOptions& options = {})
{
    std::mt19937 random(options.seed);
    cv::Mat canvas = renderDesk(cv::Size(options.imageSize.width(), options.imageSize.height()), random);
    unsigned seed = options.seed;
    for (const Corners& corners : sheets) {
        const double width = QLineF(corners[0], corners[1]).length();
        placeSheet(canvas, renderTextPage(cv::Size(int(width), int(width * 297.0 / 210.0)), ++seed), corners);
    }
    return finishPhoto(canvas, options, random);
}

// Corners of a w x h rectangle centred at (cx, cy), turned by angle degrees
// (clockwise on screen).
inline Corners rotatedRect(double cx, double cy, double w, double h, double angleDegrees)
{
    const double t = angleDegrees * M_PI / 180.0;
    const double c = std::cos(t);
    const double s = std::sin(t);
    Corners corners;
    const double xs[4] = {-w / 2, w / 2, w / 2, -w / 2};
    const double ys[4] = {-h / 2, -h / 2, h / 2, h / 2};
    for (size_t i = 0; i < 4; ++i) {
        corners[i] = QPointF(cx + xs[i] * c - ys[i] * s, cy + xs[i] * s + ys[i] * c);
    }
    return corners;
}

// Clean shapes on a plain background, for geometric tests without noise.
struct FlatShape {
    Corners corners;
    cv::Scalar colour = cv::Scalar(235, 235, 235);
};

inline QImage makeFlatScene(QSize size, const QList<FlatShape>& shapes, cv::Scalar background = cv::Scalar(40, 40, 40))
{
    cv::Mat canvas(size.height(), size.width(), CV_8UC3, background);
    for (const FlatShape& shape : shapes) {
        std::vector<cv::Point> polygon;
        for (const QPointF& c : shape.corners) {
            polygon.emplace_back(int(std::lround(c.x())), int(std::lround(c.y())));
        }
        cv::fillPoly(canvas, std::vector<std::vector<cv::Point>>{polygon}, shape.colour, cv::LINE_8);
    }
    return CvEngine::matToQImage(canvas);
}

inline Corners axisRect(double x, double y, double w, double h)
{
    return {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)};
}

// Corners moved by up to `amount` pixels each way, as a preview boundary
// found on another frame would be.
inline QList<QPointF> jittered(const Corners& corners, double amount, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> offset(-amount, amount);
    QList<QPointF> points;
    for (const QPointF& c : corners) {
        points << c + QPointF(offset(random), offset(random));
    }
    return points;
}

// The longer of the sides a-b and d-e.
inline double longerOf(const Corners& c, int a, int b, int d, int e)
{
    return std::max(QLineF(c[size_t(a)], c[size_t(b)]).length(), QLineF(c[size_t(d)], c[size_t(e)]).length());
}

// Cropper options for a given candidate quad, with no detection of its own.
inline PlanarRectCropOptions previewOptions(const QList<QPointF>& quad, int evidence = 0)
{
    PlanarRectCropOptions options;
    options.previewQuad = quad;
    options.evidence = evidence;
    options.detectWhenNoQuad = false;
    return options;
}

template <typename Points>
std::string describePoints(const Points& points)
{
    std::string text;
    for (const QPointF& p : points) {
        text += "(" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ") ";
    }
    return text;
}

inline double maxCornerError(const QList<QPointF>& found, const Corners& truth)
{
    if (found.size() != 4) {
        return 1e9;
    }
    double worst = 0.0;
    for (size_t i = 0; i < 4; ++i) {
        worst = std::max(worst, QLineF(found[int(i)], truth[i]).length());
    }
    return worst;
}

// Skew of the text in a page image, in degrees: the angle whose horizontal
// projection of dark pixels is sharpest.
inline double textSkewDegrees(const QImage& image)
{
    cv::Mat grey;
    cv::cvtColor(CvEngine::qImageToMat(image), grey, cv::COLOR_BGR2GRAY);
    cv::Mat ink = grey < 110;
    std::vector<cv::Point2f> points;
    // Every pixel: sampling every other row would favour angle 0, where the
    // samples fall into every other bin.
    for (int y = 0; y < ink.rows; ++y) {
        for (int x = 0; x < ink.cols; ++x) {
            if (ink.at<uchar>(y, x)) {
                points.emplace_back(float(x), float(y));
            }
        }
    }
    double bestAngle = 0.0;
    double bestScore = -1.0;
    for (int step = -30; step <= 30; ++step) {
        const double angle = step / 10.0;
        const double t = angle * M_PI / 180.0;
        std::vector<double> bins(size_t(ink.rows + ink.cols) * 2 + 8, 0.0);
        for (const cv::Point2f& p : points) {
            const double y = -p.x * std::sin(t) + p.y * std::cos(t) + ink.cols;
            bins[size_t(std::clamp(int(y), 0, int(bins.size()) - 1))] += 1.0;
        }
        double score = 0.0;
        for (double b : bins) {
            score += b * b;
        }
        if (score > bestScore) {
            bestScore = score;
            bestAngle = angle;
        }
    }
    return bestAngle;
}

// Share of the outermost two rows and columns that show desk (wood is
// strongly orange or dark) rather than paper, which stays near neutral and
// bright under every light of these scenes.
inline double deskShareOnBorder(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    int desk = 0;
    int total = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* row = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            if (x >= 2 && y >= 2 && x < rgb.width() - 2 && y < rgb.height() - 2) {
                continue;
            }
            const int r = row[x * 3];
            const int g = row[x * 3 + 1];
            const int b = row[x * 3 + 2];
            const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
            ++total;
            desk += (r - b > 45 || luma < 110.0) ? 1 : 0;
        }
    }
    return total > 0 ? double(desk) / total : 1.0;
}

} // namespace doc::imaging::testing
