/*
 * Gives the report checks one way to print numbers, to collect failure messages without repeats
 * and to order lines.
 */
#include "doc-convert-core/report/quality_check_helpers.h"

#include "doc-convert-core/core/tolerant_sort.h"

#include <algorithm>
#include <charconv>

namespace doc::convert {

namespace {

std::string formatFixed(double value, int decimals)
{
    // The longest finite double has 309 digits before the point, so a sign, the point and six
    // decimals still fit in 400 characters.
    char text[400];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    return std::string(text, end);
}

} // namespace

std::string formatFixed4(double value)
{
    return formatFixed(value, 4);
}

std::string formatFixed6(double value)
{
    return formatFixed(value, 6);
}

void appendUniqueMessage(std::vector<std::string>& messages, const std::string& message)
{
    if (std::find(messages.begin(), messages.end(), message) == messages.end()) {
        messages.push_back(message);
    }
}

void sortLinesByTop(std::vector<OcrLine>& lines)
{
    tolerantStableSort(lines.begin(), lines.end(), [](const OcrLine& a, const OcrLine& b) { return a.y < b.y; });
}

} // namespace doc::convert
