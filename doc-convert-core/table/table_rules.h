#pragma once

#include <opencv2/core.hpp>

#include <utility>
#include <vector>

namespace doc::convert {

// The rules of a grey raster, as masks of 255 where a rule runs.
struct RuleMasks {
    cv::Mat across;
    cv::Mat down;
    // Every thin dark stroke, rules, letters and curves alike, before the
    // lengths sort the rules out; a filled area is none.
    cv::Mat strokes;
    // Filled areas nearly as dark as the rules (a quarter of the way from
    // their grey to the paper), where a rule would not show: no stroke.
    // Both greys are taken under the paper's light round them, so a
    // photograph's shadow is none.
    cv::Mat fills;
};

// The thin dark strokes of a grey raster, 255 where one runs, and its
// paper's grey (the median): a stroke is darker than what lies a few pixels
// to either side (closer than `thinnerThan`) by a quarter of the way from the
// paper to the ink (the median of what is 40 darker or more, or of the
// darker half of that when it lies under 60 from the paper, as a form's
// light hairlines make it; a sparse page has few dark pixels), so a shaded cell is none while the rules inside it
// are. No strokes when the raster has too little contrast to tell.
//
// `faint` adds thin strokes a third as dark as that (a few grey levels at
// least): a form's hairline in a light ink, half a pixel wide, is averaged
// with its paper far under the text's contrast, while only a rule runs long
// enough in it to count.
struct RuleStrokes {
    cv::Mat line;
    cv::Mat faint;
    int paper = -1;
};

RuleStrokes findRuleStrokes(const cv::Mat& grey, int thinnerThan);

// Rules are the strokes, faint ones among them (found on `grey`), that run at least `across` pixels
// long sideways, or `down` long downwards, each allowed `drift` pixels'
// drift either way (a tilted scan). Lengths longer than a glyph's strokes
// leave the text out. Empty masks without strokes.
RuleMasks ruleMasksOf(const cv::Mat& grey, const RuleStrokes& strokes, int across, int down, int drift = 1);

// The strokes and the rules among them at once.
RuleMasks findRuleMasks(const cv::Mat& grey, int across, int down, int thinnerThan);

// Whether a rule runs along a grid line between two crossing lines (raster
// pixels): cut into pieces of at most 48 pixels, since a tilted scan's rule
// drifts across the band, each piece must have one line of the band on the
// rule mask over 85 % of it. The ends are left out: the crossing lines too
// may lie off their rules.
bool ruledBetween(const RuleMasks& masks, bool vertical, double at, double from, double to, double band);

// The connected pieces of a rule mask (8-connected) as their bounding
// rectangles: each rule whole, though a tilted scan's drifts across rows.
std::vector<cv::Rect> rulePieces(const cv::Mat& mask);

// The words along a line of ink, given as one row nonzero where a column
// holds ink (the line's rows reduced): runs of inked columns parted by paper
// `gap` columns wide or more, each as its first column and the one past its
// last. A head's words set far apart are told from a caption's by it.
std::vector<std::pair<int, int>> wordsSetApart(const cv::Mat& inkedColumns, double gap);

} // namespace doc::convert
