#pragma once

#include "ofd/core/graphic_objects.h"

#include <pugixml.hpp>

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// Page content elements into the page object model.
namespace ofd::reader {

// Appends the objects that are children of a Layer or PageBlock element.
// Page blocks nested deeper than OFDReader::kMaxPageBlockDepth are left out.
void parseGraphicObjects(const pugi::xml_node& container, std::vector<std::shared_ptr<core::GraphicBase>>& target,
                         int blockDepth = 0);

void parseGraphicBase(const pugi::xml_node& element, core::GraphicBase& object);

// A DeltaX or DeltaY value for a text of count characters. "g n v" repeats
// v n times, but never past the characters still to fill: the excess of an
// over-long repeat is dropped, so "g 2000000000 1" costs nothing. A short
// list is padded with its last value. Throws std::invalid_argument or
// std::out_of_range for a token that is not a number.
std::vector<double> parseDeltaList(const char* text, std::size_t count);

// Characters of UTF-8 text, counted by lead bytes without validation.
std::size_t utf8CharacterCount(std::string_view text);

} // namespace ofd::reader
