#include "doc-convert-core/ocr/light_text_fills.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace doc::convert {

namespace {

constexpr double kWorkingDpi = 100.0; // the finest fills are looked for at
constexpr double kFillShare = 0.5;    // of the paper's grey round it: a dark fill
constexpr double kLetterShare = 0.75; // of the paper's grey: a light letter on the fill
constexpr double kPaperReach = 1.0;   // inches: the paper round a fill is found this far off
constexpr double kLeastWidth = 1.0;   // inches: a fill's narrowest
constexpr double kLeastHeight = 0.08; // inches: a line of small type on its fill
constexpr double kMostHeight = 1.2;   // inches: taller is a picture or a panel, not a bar
constexpr double kSolid = 0.9;        // of a fill's turned box it covers, its letters' holes closed
constexpr double kFillSpread = 24.0;  // grey levels: a fill is one colour
constexpr double kStroke = 0.05;      // inches: a letter's stroke, the widest hole closed in a fill
constexpr double kFewestLetters = 0.01; // of a fill's inside light: no letters under
constexpr double kMostLetters = 0.45;   // or more: a frame round paper

} // namespace

std::vector<cv::Rect> darkFillsWithLightText(const cv::Mat& page, double dpi)
{
    std::vector<cv::Rect> fills;
    if (page.empty() || page.type() != CV_8UC1 || !(dpi > 0.0)) {
        return fills;
    }
    // A bar and its letters still show at 100 dpi, and a finer page takes
    // many times the work.
    cv::Mat grey = page;
    const double scale = std::min(1.0, kWorkingDpi / dpi);
    if (scale < 1.0) {
        cv::resize(page, grey, cv::Size(), scale, scale, cv::INTER_AREA);
        dpi *= scale;
    }
    // The paper round a fill: the lightest grey within reach, across and
    // down (a bar is less tall than the reach, so paper lies over or under it).
    const int reach = std::max(3, static_cast<int>(std::lround(kPaperReach * dpi)));
    cv::Mat paper;
    cv::dilate(grey, paper, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(reach | 1, reach | 1)));
    cv::Mat dark;
    cv::compare(grey, paper * kFillShare, dark, cv::CMP_LT);
    // The letters are holes in the fill: closed over a stroke's width.
    const int stroke = std::max(3, static_cast<int>(std::lround(kStroke * dpi))) | 1; // odd: centred on its pixel
    cv::Mat closed;
    cv::morphologyEx(dark, closed, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(stroke, stroke)));
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int parts = cv::connectedComponentsWithStats(closed, labels, stats, centroids, 8, CV_32S);
    for (int p = 1; p < parts; ++p) {
        const cv::Rect box(stats.at<int>(p, cv::CC_STAT_LEFT), stats.at<int>(p, cv::CC_STAT_TOP),
                           stats.at<int>(p, cv::CC_STAT_WIDTH), stats.at<int>(p, cv::CC_STAT_HEIGHT));
        if (box.width < kLeastWidth * dpi || box.height < kLeastHeight * dpi) {
            continue;
        }
        // The fill's own box, turned as a scan turns the sheet.
        const cv::Mat part = labels(box) == p;
        std::vector<cv::Point> points;
        cv::findNonZero(part, points);
        const cv::RotatedRect turned = cv::minAreaRect(points);
        const double longSide = std::max(turned.size.width, turned.size.height);
        const double shortSide = std::min(turned.size.width, turned.size.height);
        if (longSide < kLeastWidth * dpi || shortSide < kLeastHeight * dpi || shortSide > kMostHeight * dpi ||
            stats.at<int>(p, cv::CC_STAT_AREA) < kSolid * longSide * shortSide) {
            continue;
        }
        // One colour under the letters, and light marks on it: letters, not
        // a picture's shades nor a black bar. They are counted inside the
        // fill's rim, which a scan's blur lightens.
        cv::Scalar mean;
        cv::Scalar spread;
        cv::meanStdDev(grey(box), mean, spread, dark(box) & part);
        if (spread[0] > kFillSpread) {
            continue;
        }
        const int rim = std::max(1, stroke / 4);
        cv::Mat inside;
        cv::erode(part, inside, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * rim + 1, 2 * rim + 1)));
        const int area = cv::countNonZero(inside);
        if (area == 0) {
            continue;
        }
        cv::Mat light;
        cv::compare(grey(box), paper(box) * kLetterShare, light, cv::CMP_GT);
        const double share = static_cast<double>(cv::countNonZero(light & inside)) / area;
        if (share < kFewestLetters || share > kMostLetters) {
            continue;
        }
        // Back on the page, out to the working pixels' edges.
        const int left = static_cast<int>(std::floor(box.x / scale));
        const int top = static_cast<int>(std::floor(box.y / scale));
        const int right = std::min(page.cols, static_cast<int>(std::ceil((box.x + box.width) / scale)));
        const int bottom = std::min(page.rows, static_cast<int>(std::ceil((box.y + box.height) / scale)));
        fills.emplace_back(left, top, right - left, bottom - top);
    }
    return fills;
}

} // namespace doc::convert
