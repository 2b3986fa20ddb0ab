#pragma once

#include "ofd/core/box.h"
#include "ofd/core/color.h"

#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Parsing rules shared by the document, resource and page content readers.
// Elements match by local name (the part after the first ':'), attributes
// by their exact written name.
namespace ofd::reader {

bool hasLocalName(const pugi::xml_node& node, std::string_view localName);
pugi::xml_node findChildByLocalName(const pugi::xml_node& node, std::string_view localName);

// The first text or CDATA child, untrimmed; empty when there is none.
std::string elementText(const pugi::xml_node& node);

// Throws std::runtime_error "missing required attribute '<name>' on element
// <written name>" when the attribute is absent.
std::string requiredAttribute(const pugi::xml_node& node, const char* name);

// x y width height; throws std::invalid_argument "invalid ST_Box value: "
// + text when fewer than four numbers are given.
core::Box parseStBox(std::string_view text);

std::string pathToUtf8(const std::filesystem::path& path);

// pugixml's load_file, for regular files only: a directory would be read
// as a file of some huge size. Anything else reports "file not found".
pugi::xml_parse_result loadXmlFile(pugi::xml_document& document, const std::filesystem::path& path);

// Loads an XML part; throws OFDError "<part> parse error: <description> in
// <path>" when it is missing or not well-formed.
void loadXmlPart(pugi::xml_document& document, const std::filesystem::path& path, const char* part);

core::Color parseColor(const pugi::xml_node& element);
std::vector<double> parseNumberList(std::string_view text);

// Attribute conversions: unsigned (0 when absent), real (the default when
// absent, 0 when not a number), boolean (exactly "1" or "true").
std::uint32_t unsignedAttribute(const pugi::xml_node& node, const char* name);
double realAttribute(const pugi::xml_node& node, const char* name, double fallback);
bool booleanAttribute(const pugi::xml_node& node, const char* name, bool fallback);
bool isTrueText(std::string_view text);

} // namespace ofd::reader
