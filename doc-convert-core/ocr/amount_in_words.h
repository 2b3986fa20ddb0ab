#pragma once

#include "doc-convert-core/ocr/ocr_recognition.h"

#include <opencv2/core.hpp>

#include <string>

namespace doc::convert {

// Mends a line's amount written in capital numerals ("肆拾陆万玖仟参佰…"):
// the recogniser takes 叁 for the common 参, which no amount in capitals
// holds. A 参 next to a capital numeral or unit, in a text with three of
// them at least, becomes 叁; a 方, 伯, 圈 or 圖 between two capitals becomes
// 万, 佰 or 圆. A symbol or a lone figure read right before a run of capitals with a
// unit of money ("β壹拾圆整", "×)壹拾圆整", "8壹拾圆整"), or any character
// and a bracket opening the text there ("区)壹拾圆整"), is the circled cross
// an invoice prints there, and becomes "ⓧ"; its label read "金额页（大写）" is
// "金额（大写）" (and a column's "金额页（元）" is "金额（元）"), and the totals'
// labels' brackets read as square ones ("（大写】", "【小写）") are round
// again. The yuan sign of the total in figures after its label, read as a
// letter ("（小写）Y64528.24"), is the sign again, as is that of an amount
// that is the whole line ("V7375.71", a total's cell). Any other text is
// left as it is.
void mendAmountInWords(std::string& text);

// No space stands between the yuan sign and its figures: the recogniser
// reads one for the sign's width ("￥ 36,000.00"). A sign before no figure
// stays as read.
void mendYuanSignSpace(std::string& text);

// The circled cross before an amount in capitals that the recogniser read
// as nothing at all (it has no character for it): where a line opens with
// such an amount and a capital's width of ink lies before its first
// capital, "ⓧ" opens the line's text. `crop` is what was read.
void restoreUnreadCrossBeforeAmount(const cv::Mat& crop, LineRecognition& line);

} // namespace doc::convert
