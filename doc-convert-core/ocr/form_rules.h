#pragma once

#include "doc-convert-core/ocr/text_detector.h"

#include <opencv2/core.hpp>

#include <vector>

namespace doc::convert {

// Text regions parted at the vertical rules of a form that cross them. The
// detector runs a form's neighbouring cells into one region where a thin
// rule parts them: a label down a box's left column and the box's first
// line ("购" and "名称：…"), the figures of a line item's columns ("605.64"
// and "6%" read "605.646%"), and the recogniser reads the rule itself as a
// character ("丨", "「"). A rule is a column of ink over the region's whole
// height that goes on above or below it, which no glyph's stroke does.
// Pieces thinner than a third of the region's height (the rule's own
// margins) are dropped; regions that are turned, or cross no rule, are kept
// as they are. `rgb` is the page the regions were found on.
std::vector<TextRegion> partTextRegionsAtRules(const cv::Mat& rgb, std::vector<TextRegion> regions);

// Regions much taller than wide (1.8 times or more) parted into their
// characters: a label printed a character a line down a form's column that
// the detector found as one tall box, two characters set close among
// them, which the recogniser, reading left to right, cannot read. The column is cut where paper rows divide its ink, into boxes about
// a character high (the strokes of "二" stay in one); these are then found
// as a stack of characters and read top to bottom. A region that gives
// fewer than two is kept as it is.
std::vector<TextRegion> splitColumnsIntoCharacters(const cv::Mat& rgb, std::vector<TextRegion> regions);

// Regions grown over a narrow mark (a bracket) standing alone just past
// either end of their line, within its rows, which the detector left out of
// a line of large type, and over a heading's numeral "一、" before it. Marks
// whose ink goes on above or below the line are a form's rules and stay out.
std::vector<TextRegion> takeInEndMarks(const cv::Mat& rgb, std::vector<TextRegion> regions);

// The characters of labels down a form's columns (regions sharing a
// glyphStack number) that the detector missed at a column's ends: ink of a
// character's size one step of the column past its first or last
// character, on its centre line, with no region on it and no rule across
// the column between, becomes a region of that column. A label's first or
// last character the detector left out ("买方" for "购买方") is read.
void completeLabelColumns(const cv::Mat& rgb, std::vector<TextRegion>& regions);

// Whether a rule as above stands between left and right over the rows top
// to bottom: a thin column of ink across them that goes on above or below.
bool ruleBetween(const cv::Mat& rgb, double left, double right, double top, double bottom);

} // namespace doc::convert
