/*
 * Wraps pugixml with the lookups and conversions that the parsers share. Element searches return a
 * null node when nothing matches, and pugixml answers queries on a null node with empty values, so
 * calls can be chained without a check. Mandatory values and files throw when they are absent,
 * while optional attributes take a default.
 */
#include "ofd/reader/xml_utils.h"

#include "ofd/core/numbers.h"
#include "ofd/pkg/package.h"
#include "ofd/reader/ofd_error.h"

#include <algorithm>
#include <system_error>
#include <stdexcept>

namespace ofd::reader {

bool hasLocalName(const pugi::xml_node& node, std::string_view localName)
{
    // Text, comment and declaration nodes never match, whatever name is asked for.
    if (node.type() != pugi::node_element)
        return false;
    std::string_view name = node.name();
    // Only the first colon counts: "ofd:Page" matches "Page", and a name without a prefix is
    // compared whole.
    const std::size_t colon = name.find(':');
    if (colon != std::string_view::npos)
        name.remove_prefix(colon + 1);
    return name == localName;
}

pugi::xml_node findChildByLocalName(const pugi::xml_node& node, std::string_view localName)
{
    // Looks at direct children only and returns the first match in document order.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (hasLocalName(child, localName))
            return child;
    }
    return {};
}

std::string elementText(const pugi::xml_node& node)
{
    return node.text().get();
}

std::string requiredAttribute(const pugi::xml_node& node, const char* name)
{
    // Present but empty is accepted and returns the empty text; only an absent attribute throws.
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        throw std::runtime_error(std::string("missing required attribute '") + name + "' on element <" + node.name() + ">");
    return attribute.value();
}

core::Box parseStBox(std::string_view text)
{
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    std::size_t pos = 0;
    // readNumber moves pos past each number it reads. "0 0 210 297" fills all four values, and
    // whatever follows the fourth number is not looked at.
    for (double& value : values) {
        if (!core::readNumber(text, pos, value))
            throw std::invalid_argument("invalid ST_Box value: " + std::string(text));
    }
    return core::Box{values[0], values[1], values[2], values[3]};
}

std::string pathToUtf8(const std::filesystem::path& path)
{
    return pkg::pathToUtf8(path);
}

pugi::xml_parse_result loadXmlFile(pugi::xml_document& document, const std::filesystem::path& path)
{
    // The overload with an error code does not throw, so a path that cannot be queried also ends
    // as "file not found".
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        pugi::xml_parse_result result;
        result.status = pugi::status_file_not_found;
        return result;
    }
    return document.load_file(path.c_str());
}

void loadXmlPart(pugi::xml_document& document, const std::filesystem::path& path, const char* part)
{
    const pugi::xml_parse_result result = loadXmlFile(document, path);
    if (!result)
        throw OFDError(std::string(part) + " parse error: " + result.description() + " in " + pathToUtf8(path));
}

std::vector<double> parseNumberList(std::string_view text)
{
    return core::readNumberList(text);
}

namespace {

// The Value numbers of colour stops: Segment/Color of axial and radial
// shadings, Point/Color of Gouraud shadings.
std::vector<std::vector<double>> shadingStops(const pugi::xml_node& colour)
{
    std::vector<std::vector<double>> stops;
    for (pugi::xml_node shading = colour.first_child(); shading; shading = shading.next_sibling()) {
        if (!hasLocalName(shading, "AxialShd") && !hasLocalName(shading, "RadialShd") && !hasLocalName(shading, "GouraudShd")
            && !hasLocalName(shading, "LaGouraudShd"))
            continue;
        for (pugi::xml_node stop = shading.first_child(); stop; stop = stop.next_sibling()) {
            const pugi::xml_node inner = findChildByLocalName(stop, "Color");
            // A child without a Color gives a null node, hence an empty Value and no numbers, and
            // adds no stop.
            std::vector<double> numbers = parseNumberList(inner.attribute("Value").value());
            if (!numbers.empty())
                stops.push_back(std::move(numbers));
        }
    }
    return stops;
}

} // namespace

core::Color parseColor(const pugi::xml_node& element)
{
    core::Color color;
    const std::string_view value = element.attribute("Value").value();
    // A Value that is not empty wins over any shading. At most four of its numbers are kept, and
    // componentCount tells later code which colour space to assume.
    if (!value.empty()) {
        const std::vector<double> numbers = parseNumberList(value);
        const std::size_t count = std::min<std::size_t>(numbers.size(), 4);
        color.componentCount = static_cast<std::int32_t>(count);
        std::copy_n(numbers.begin(), count, color.components);
    } else if (const std::vector<std::vector<double>> stops = shadingStops(element); !stops.empty()) {
        // A gradient is drawn flat in the mean of its stops, not black:
        // a black box would hide the text laid over it.
        const std::size_t count = std::min<std::size_t>(stops.front().size(), 4);
        std::size_t used = 0;
        for (const std::vector<double>& stop : stops) {
            // Stops with fewer numbers than the first cannot be averaged with it. The first stop
            // always passes, so used is at least 1 at the division below.
            if (stop.size() < count)
                continue;
            for (std::size_t c = 0; c < count; ++c)
                color.components[c] += stop[c];
            ++used;
        }
        // Stops "255 0 0" and "0 0 255" give 127.5 0 127.5 with a componentCount of 3.
        for (std::size_t c = 0; c < count; ++c)
            color.components[c] /= double(used);
        color.componentCount = static_cast<std::int32_t>(count);
    }
    // Alpha is written from 0 to 255 and stored as a fraction: 51 becomes 0.2. Without the
    // attribute the colour keeps its default alpha.
    if (const pugi::xml_attribute alpha = element.attribute("Alpha"))
        color.alpha = core::leadingNumber(alpha.value()) / 255.0;
    return color;
}

std::uint32_t unsignedAttribute(const pugi::xml_node& node, const char* name)
{
    // Text that is not a number also gives 0, so callers that must tell 0 from absent test the
    // attribute first.
    return node.attribute(name).as_uint(0);
}

double realAttribute(const pugi::xml_node& node, const char* name, double fallback)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? core::leadingNumber(attribute.value()) : fallback;
}

bool isTrueText(std::string_view text)
{
    // The match is exact: "TRUE" and " 1" are both false.
    return text == "1" || text == "true";
}

bool booleanAttribute(const pugi::xml_node& node, const char* name, bool fallback)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    // The fallback serves absence only. An attribute reading "yes" is false even when the fallback
    // is true.
    return attribute ? isTrueText(attribute.value()) : fallback;
}

} // namespace ofd::reader
