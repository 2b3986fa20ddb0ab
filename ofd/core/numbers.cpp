/*
 * Turns number text into doubles with std::from_chars. readNumber does all the scanning and the
 * other two build on it: leadingNumber calls it once from position 0, and readNumberList calls it
 * until it refuses, with pos carrying the place from one call to the next.
 */
#include "ofd/core/numbers.h"

#include <charconv>
#include <cmath>

namespace ofd::core {

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool readNumber(std::string_view text, std::size_t& pos, double& value)
{
    std::size_t p = pos;
    while (p < text.size() && isXmlSpace(text[p]))
        ++p;
    if (p >= text.size())
        return false;
    std::size_t start = p;
    // from_chars takes no '+', stream extraction does.
    if (text[p] == '+') {
        ++start;
        if (start >= text.size() || text[start] == '-' || text[start] == '+')
            return false;
    }
    double parsed = 0.0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, parsed, std::chars_format::general);
    if (ec != std::errc() || !std::isfinite(parsed))
        return false;
    // from_chars reads "inf" and "nan"; neither is a number of an OFD part.
    const char lead = (*first == '-') ? (first + 1 < last ? first[1] : '\0') : *first;
    if (lead != '.' && (lead < '0' || lead > '9'))
        return false;
    // The outputs are written only here, after every check, so a failed call leaves pos and value
    // as the caller had them.
    value = parsed;
    pos = std::size_t(end - text.data());
    return true;
}

double leadingNumber(std::string_view text)
{
    std::size_t pos = 0;
    double value = 0.0;
    return readNumber(text, pos, value) ? value : 0.0;
}

std::vector<double> readNumberList(std::string_view text)
{
    std::vector<double> values;
    std::size_t pos = 0;
    double value = 0.0;
    // "1 2,5" gives 1 and 2: pos then stands at the comma, which starts no number.
    while (readNumber(text, pos, value))
        values.push_back(value);
    return values;
}

} // namespace ofd::core
