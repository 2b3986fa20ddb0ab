#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Number text of OFD parts. The process locale never takes part: a Qt
// program runs under the user's LC_NUMERIC, where the C library's strtod,
// sscanf and printf would read and write "1,5".
namespace ofd::core {

bool isXmlSpace(char c);

// Reads one number at pos the way stream extraction in the classic locale
// does: leading white space is skipped, then the longest prefix that forms a
// finite decimal number is taken. On success pos moves past the number.
// Infinities, NaN and values out of range are not numbers here.
bool readNumber(std::string_view text, std::size_t& pos, double& value);

// The number at the start of text (after white space), 0 when there is none.
double leadingNumber(std::string_view text);

// Numbers separated by white space, up to the first text that is not one.
std::vector<double> readNumberList(std::string_view text);

} // namespace ofd::core
