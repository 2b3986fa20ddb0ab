#pragma once

#include "doc-convert-core/core/ocr_types.h"

#include <string>
#include <vector>

namespace doc::convert {

// Fixed notation with four decimals and "." whatever the locale (0.9 gives
// 0.9000): the numbers of every threshold message.
std::string formatFixed4(double value);

// The same with six decimals, as printf "%f" writes in the C locale (10.5
// gives 10.500000): the numbers of stage details and fallback reasons.
std::string formatFixed6(double value);

// Appends the message unless an equal one is already in the list, so a list
// built through it keeps each text once, in order of first occurrence.
void appendUniqueMessage(std::vector<std::string>& messages, const std::string& message);

// Stable sort by the top edge of each line; a top that is not a number
// disturbs only the order.
void sortLinesByTop(std::vector<OcrLine>& lines);

} // namespace doc::convert
