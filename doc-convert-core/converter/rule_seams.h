#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace doc::convert {

// Where a piece of joined rules parts into tables standing side by side,
// the right side of one a few pixels from the left side of the other (a
// payslip's earnings and deductions): two rules down that close, or one
// rule down as wide as two where a scan's blur ran them together, down
// most of the piece, with rules across reaching them from each side at
// heights the other side has none at. Tables whose rows run on across such
// a pair are one, also where one side has a rule more (a two-row head's
// rule under its groups, beside a head spanning both rows). The columns to
// part at, left to right; none where nothing parts the piece.
std::vector<int> seamsOf(const std::vector<cv::Rect>& across, const std::vector<cv::Rect>& down, const cv::Rect& piece);

// The rules of `rules` inside `piece` that run over column `at`, cut there.
void cutRulesAt(std::vector<cv::Rect>& rules, const cv::Rect& piece, int at);

// `grid` (a piece of joined rules, grown by two pixels each side) ended at
// its top and bottom rules across, those over half its width, where one rule
// down alone runs on past them, or inner ones while the frame's sides stop
// there: a letter's stroke set tight against the frame (a note right under
// a scan's table, its blur closing the paper between) carries that rule on
// in its mask, a line's letters several, and the grid took in the note's
// line. Rules down that all run on, or a side with others (a table open at
// its foot), keep it. On a tilted scan a side meets the top (foot) rule
// anywhere across the rows that rule spans: one side ends rows above the
// other.
cv::Rect withinRulesAcross(const std::vector<cv::Rect>& across, const std::vector<cv::Rect>& down,
                           const cv::Rect& grid);

} // namespace doc::convert
