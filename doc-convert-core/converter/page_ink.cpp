#include "doc-convert-core/converter/page_ink.h"

#include "doc-convert-core/converter/page_routines.h"
#include "doc-convert-core/raster/page_pixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace doc::convert {

namespace {

// Ink is what is clearly darker than the paper: the 185-of-255 cut the
// program uses elsewhere, taken relative to this page's paper.
constexpr double kInkOfPaper = 185.0 / 255.0;
constexpr int kLightestDarkPaper = 100;
constexpr double kPaperReach = 0.12; // inches: wider than a letter's strokes are apart

} // namespace

cv::Mat inkOf(const PageImage& page, const cv::Rect& rect)
{
    const cv::Mat grey = pageGreyImage(page, rect);
    if (grey.empty()) {
        return {};
    }
    // The median grey of the page, from every fourth pixel of every fourth row.
    const int paper = medianGrey(grey, 256, {}, 4);
    if (paper < kLightestDarkPaper) {
        return {};
    }
    cv::Mat ink;
    cv::threshold(grey, ink, std::floor(kInkOfPaper * paper), 255, cv::THRESH_BINARY_INV);
    return ink;
}

double paperDpi(const PageImage& page, double sourceDpi)
{
    return std::max({page.dpiX, page.dpiY, sourceDpi});
}

cv::Mat inkAgainstNearPaper(const PageImage& page, const cv::Rect& rect, double dpi)
{
    const cv::Mat grey = pageGreyImage(page, rect);
    if (grey.empty() || medianGrey(grey, 256, {}, 4) < kLightestDarkPaper) {
        return {};
    }
    // Worked out at a quarter of the size: the paper changes slowly.
    constexpr int kShrink = 4;
    cv::Mat small;
    cv::resize(grey, small, cv::Size((grey.cols + kShrink - 1) / kShrink, (grey.rows + kShrink - 1) / kShrink), 0, 0,
               cv::INTER_AREA);
    const int reach = std::max(1, static_cast<int>(std::lround(kPaperReach * dpi / kShrink)));
    cv::Mat paper;
    cv::morphologyEx(small, paper, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * reach + 1, 2 * reach + 1)));
    const int smooth = std::max(1, reach / 4);
    cv::blur(paper, paper, cv::Size(2 * smooth + 1, 2 * smooth + 1));
    cv::resize(paper, paper, grey.size(), 0, 0, cv::INTER_LINEAR);
    // Ink is a grey no lighter than the paper's share, worked out in float
    // as it always was; a grey is a whole number, so each paper's cut is a
    // table of 256 whole greys. No float copies of the page (four bytes a
    // pixel each, twice), and the cut and the ink reuse the paper's pixels.
    cv::Mat cut(1, 256, CV_8U);
    for (int level = 0; level < 256; ++level) {
        cut.at<uchar>(level) = static_cast<uchar>(std::floor(static_cast<float>(level) * static_cast<float>(kInkOfPaper)));
    }
    cv::LUT(paper, cut, paper);
    cv::compare(grey, paper, paper, cv::CMP_LE);
    return paper;
}

cv::Rect pixelsOf(const PageImage& page, const Box& box)
{
    const PageRect r = pageRectOfBox(page, box);
    return r.empty() ? cv::Rect() : cv::Rect(r.left, r.top, r.width(), r.height());
}

} // namespace doc::convert
