#pragma once

#include <string>

namespace ofd::writer {

struct Box;

// Ampersand, angle brackets and both quotes as entities; control characters
// other than tab, line feed and carriage return as a space; all other bytes
// unchanged.
std::string escapeXml(const std::string& text);

// Fixed four decimals, trailing zeros and a bare decimal point removed, in
// every locale: 12.5 -> "12.5", 3.0 -> "3", -0.00001 -> "-0".
std::string formatNumber(double value);

// x y width height, each with formatNumber.
std::string formatBox(const Box& box);

// ".jpg" -> "JPEG", ".png" -> "PNG", other extensions upper-cased without
// their dot, no extension -> "JPEG".
std::string imageFormatFromExtension(const std::string& extension);

} // namespace ofd::writer
