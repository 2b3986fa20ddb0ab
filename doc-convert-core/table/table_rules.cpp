#include "doc-convert-core/table/table_rules.h"

#include "doc-convert-core/raster/page_pixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace doc::convert {

namespace {

// Ink is this much darker than the paper at least.
constexpr int kInkBelowPaper = 40;
// A faint rule is this many grey levels darker than its surround at least:
// more than a scan's grain.
constexpr int kFaintestRule = 16;
// Ink of a page is this much darker than its paper at least, or nothing on
// it counts as a rule.
constexpr int kInkDepth = 60;
// The share of the strokes' pixels that reach the darkness they are
// measured by.
constexpr double kStrokeShare = 0.25;

// The paper's light round each pixel, the brightest paper within an eighth
// of the raster's length, measured on a raster an eighth as fine.
constexpr int kLightStep = 8;
constexpr int kLightWindowShare = 8;

cv::Mat paperLightOf(const cv::Mat& grey)
{
    cv::Mat small;
    cv::resize(grey, small, cv::Size(std::max(1, grey.cols / kLightStep), std::max(1, grey.rows / kLightStep)), 0, 0,
               cv::INTER_AREA);
    const int window = std::max(3, std::max(small.cols, small.rows) / kLightWindowShare) | 1;
    cv::dilate(small, small, cv::getStructuringElement(cv::MORPH_RECT, {window, window}));
    cv::blur(small, small, {window, window});
    cv::Mat light;
    cv::resize(small, light, grey.size(), 0, 0, cv::INTER_LINEAR);
    return cv::max(light, 1);
}

} // namespace

RuleStrokes findRuleStrokes(const cv::Mat& grey, int thinnerThan)
{
    RuleStrokes strokes;
    if (grey.empty() || grey.type() != CV_8UC1) {
        return strokes;
    }
    const int paper = medianGrey(grey);
    int ink = medianGrey(grey, paper - kInkBelowPaper);
    // A form's hairlines can outnumber its letters' pixels, each a light
    // grey: the ink is then the darker half's.
    if (ink >= 0 && paper - ink < kInkDepth) {
        ink = medianGrey(grey, ink);
    }
    // Closing with a square takes away what is thin in either direction:
    // rules where they cross as well as between, while a shaded cell stays.
    cv::Mat closed;
    cv::morphologyEx(grey, closed, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size{thinnerThan, thinnerThan}));
    const cv::Mat darker = closed - grey;
    int depth = ink < 0 ? 0 : paper - ink;
    // A shadow over a photographed page darkens much of its paper below the
    // paper's median, which then passes for the ink: the ink is measured
    // against the paper round each stroke instead, as dark as a quarter of
    // the strokes' pixels are (a coarse photograph's thin strokes are
    // lighter at their edges than in their middles, and their median passed
    // for no ink).
    if (depth < kInkDepth) {
        const int lighter = greyAtShare(255 - darker, kStrokeShare, 256 - kInkBelowPaper);
        depth = lighter < 0 ? 0 : 255 - lighter;
    }
    if (depth < kInkDepth) {
        return strokes;
    }
    const double contrast = depth / 4.0;
    strokes.line = darker > contrast;
    strokes.faint = darker > std::max<double>(kFaintestRule, contrast / 3.0);
    strokes.paper = paper;
    return strokes;
}

RuleMasks ruleMasksOf(const cv::Mat& grey, const RuleStrokes& strokes, int across, int down, int drift)
{
    RuleMasks masks;
    if (strokes.line.empty()) {
        return masks;
    }
    const cv::Mat& line = strokes.line;
    masks.strokes = line;
    const cv::Mat& ruled = strokes.faint.empty() ? line : strokes.faint;
    for (const bool sideways : {true, false}) {
        cv::Mat widened;
        cv::dilate(ruled, widened,
                   cv::getStructuringElement(cv::MORPH_RECT, sideways ? cv::Size{1, 2 * drift + 1} : cv::Size{2 * drift + 1, 1}));
        cv::morphologyEx(widened, sideways ? masks.across : masks.down, cv::MORPH_OPEN,
                         cv::getStructuringElement(cv::MORPH_RECT, sideways ? cv::Size{across, 1} : cv::Size{1, down}));
    }
    // The rules' own grey: a fill nearly as dark (a quarter of the way from
    // it to the paper) would hide a rule drawn in it. The masks are a pixel
    // wider than the rules: only their dark strokes count. Both are taken
    // under the paper's light round them: a photograph's shadow darkens the
    // paper and its rules alike, and half a form under it passed for filled.
    cv::Mat rules;
    cv::bitwise_or(masks.across, masks.down, rules);
    rules &= line;
    cv::Mat lit;
    cv::divide(grey, paperLightOf(grey), lit, strokes.paper);
    const int ruleGrey = medianGrey(lit, 256, rules);
    masks.fills = ruleGrey < 0 ? cv::Mat::zeros(grey.size(), CV_8UC1)
                               : (lit < ruleGrey + (strokes.paper - ruleGrey) / 4) & ~line;
    return masks;
}

RuleMasks findRuleMasks(const cv::Mat& grey, int across, int down, int thinnerThan)
{
    return ruleMasksOf(grey, findRuleStrokes(grey, thinnerThan), across, down);
}

bool ruledBetween(const RuleMasks& masks, bool vertical, double at, double from, double to, double band)
{
    const cv::Mat& mask = vertical ? masks.down : masks.across;
    const int limitAcross = vertical ? mask.cols : mask.rows;
    const int limitAlong = vertical ? mask.rows : mask.cols;
    // A slot a line cut thin still gets six pixels looked at.
    const double trim = std::min(0.2 * (to - from) + 2.0, std::max(0.0, (to - from - 6.0) / 2.0));
    const int first = std::clamp(static_cast<int>(std::lround(from + trim)), 0, limitAlong);
    const int last = std::clamp(static_cast<int>(std::lround(to - trim)), 0, limitAlong);
    const int low = std::clamp(static_cast<int>(std::floor(at - band)), 0, limitAcross - 1);
    const int high = std::clamp(static_cast<int>(std::ceil(at + band)), 0, limitAcross - 1);
    if (high < low) {
        return false;
    }
    if (last - first < 4) {
        return true;
    }
    const int pieces = (last - first + 47) / 48;
    for (int piece = 0; piece < pieces; ++piece) {
        const int start = first + (last - first) * piece / pieces;
        const int end = first + (last - first) * (piece + 1) / pieces;
        int best = 0;
        for (int across = low; across <= high; ++across) {
            int count = 0;
            for (int along = start; along < end; ++along) {
                count += (vertical ? mask.at<std::uint8_t>(along, across) : mask.at<std::uint8_t>(across, along)) != 0;
            }
            best = std::max(best, count);
        }
        if (best < 0.85 * (end - start)) {
            return false;
        }
    }
    return true;
}

std::vector<std::pair<int, int>> wordsSetApart(const cv::Mat& inkedColumns, double gap)
{
    std::vector<std::pair<int, int>> words;
    double paper = gap;
    for (int x = 0; x < inkedColumns.cols; ++x) {
        if (inkedColumns.at<std::uint8_t>(0, x) == 0) {
            ++paper;
            continue;
        }
        if (paper >= gap) {
            words.emplace_back(x, x + 1);
        }
        words.back().second = x + 1;
        paper = 0;
    }
    return words;
}

std::vector<cv::Rect> rulePieces(const cv::Mat& mask)
{
    std::vector<cv::Rect> pieces;
    if (mask.empty()) {
        return pieces;
    }
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    for (int i = 1; i < count; ++i) {
        pieces.push_back(componentBox(stats, i));
    }
    return pieces;
}

} // namespace doc::convert
