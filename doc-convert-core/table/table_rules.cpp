#include "doc-convert-core/table/table_rules.h"

#include "doc-convert-core/raster/page_pixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace doc::convert {

namespace {

// Ink is this much darker than the paper at least.
constexpr int kInkBelowPaper = 40;
// A faint rule is this many grey levels darker than its surround at least:
// more than a scan's grain.
constexpr int kFaintestRule = 16;

} // namespace

RuleStrokes findRuleStrokes(const cv::Mat& grey, int thinnerThan)
{
    RuleStrokes strokes;
    if (grey.empty() || grey.type() != CV_8UC1) {
        return strokes;
    }
    const int paper = medianGrey(grey);
    const int ink = medianGrey(grey, paper - kInkBelowPaper);
    if (ink < 0 || paper - ink < 60) {
        return strokes;
    }
    const double contrast = (paper - ink) / 4.0;
    // Closing with a square takes away what is thin in either direction:
    // rules where they cross as well as between, while a shaded cell stays.
    cv::Mat closed;
    cv::morphologyEx(grey, closed, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size{thinnerThan, thinnerThan}));
    const cv::Mat darker = closed - grey;
    strokes.line = darker > contrast;
    strokes.faint = darker > std::max<double>(kFaintestRule, contrast / 3.0);
    strokes.paper = paper;
    return strokes;
}

RuleMasks ruleMasksOf(const cv::Mat& grey, const RuleStrokes& strokes, int across, int down)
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
                   cv::getStructuringElement(cv::MORPH_RECT, sideways ? cv::Size{1, 3} : cv::Size{3, 1}));
        cv::morphologyEx(widened, sideways ? masks.across : masks.down, cv::MORPH_OPEN,
                         cv::getStructuringElement(cv::MORPH_RECT, sideways ? cv::Size{across, 1} : cv::Size{1, down}));
    }
    // The rules' own grey: a fill nearly as dark (a quarter of the way from
    // it to the paper) would hide a rule drawn in it. The masks are a pixel
    // wider than the rules: only their dark strokes count.
    cv::Mat rules;
    cv::bitwise_or(masks.across, masks.down, rules);
    rules &= line;
    const int ruleGrey = medianGrey(grey, 256, rules);
    masks.fills = ruleGrey < 0 ? cv::Mat::zeros(grey.size(), CV_8UC1)
                               : (grey < ruleGrey + (strokes.paper - ruleGrey) / 4) & ~line;
    return masks;
}

RuleMasks findRuleMasks(const cv::Mat& grey, int across, int down, int thinnerThan)
{
    return ruleMasksOf(grey, findRuleStrokes(grey, thinnerThan), across, down);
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
        pieces.emplace_back(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                            stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
    }
    return pieces;
}

} // namespace doc::convert
