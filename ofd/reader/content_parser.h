#pragma once

#include "ofd/core/graphic_objects.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Page content elements into the page object model.
namespace ofd::reader {

// Told of each object, or text code of a text object, left out because its
// data cannot be read: the object's ID (0 without one), what it is ("path",
// "text", "image", "text code of text") and why.
using SkippedObjectHandler = std::function<void(std::uint32_t id, std::string_view kind, const std::string& reason)>;

// Appends the objects that are children of a Layer or PageBlock element.
// Page blocks nested deeper than OFDReader::kMaxPageBlockDepth are left out.
// An object whose attributes cannot be read is left out and passed to
// skipped; the objects around it are kept.
void parseGraphicObjects(const pugi::xml_node& container, std::vector<std::shared_ptr<core::GraphicBase>>& target,
                         int blockDepth = 0, const SkippedObjectHandler& skipped = {});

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
