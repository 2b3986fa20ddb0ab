/*
 * Turns the XML of a page into graphic objects, kept in document order. parseGraphicObjects walks
 * the children of a container, fills the shared attributes through parseGraphicBase, hands text
 * and paths on to their own parsers, and calls itself for page blocks. The token parsers throw the
 * exceptions of std::stod and std::stoi, both kinds of std::logic_error. These are caught per text
 * code and per object, so one unreadable number costs only that piece, and the handler, if set,
 * hears of it.
 */
#include "ofd/reader/content_parser.h"

#include "ofd/core/numbers.h"
#include "ofd/core/utf8.h"
#include "ofd/reader/ofd_reader.h"
#include "ofd/reader/xml_utils.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace ofd::reader {
namespace {

// The tokens are views into text and stay valid only as long as it does.
std::vector<std::string_view> splitWhitespace(std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && core::isXmlSpace(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !core::isXmlSpace(text[i]))
            ++i;
        if (i > start)
            tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

// std::stod of one token, without the process locale.
double tokenToDouble(std::string_view token)
{
    // readNumber reports every failure as false, so the second scan below only finds out which
    // exception fits: "1e999" is out of range, "abc" is invalid. Text after the number is ignored,
    // so "1.5x" gives 1.5.
    std::size_t pos = 0;
    double value = 0.0;
    if (core::readNumber(token, pos, value))
        return value;
    const std::size_t start = (!token.empty() && token[0] == '+') ? 1 : 0;
    double ignored = 0.0;
    const auto [end, ec] = std::from_chars(token.data() + start, token.data() + token.size(), ignored);
    if (ec == std::errc::result_out_of_range)
        throw std::out_of_range("stod argument out of range");
    throw std::invalid_argument("invalid stod argument");
}

// std::stoi of one token: base 10, an optional sign, digits up to the first
// other character.
int tokenToInt(std::string_view token)
{
    std::size_t start = 0;
    // from_chars takes no '+', so it is stepped over, except before a '-': there it stays, and
    // "+-5" is refused.
    if (!token.empty() && token[0] == '+' && (token.size() < 2 || token[1] != '-'))
        start = 1;
    // Wider than int, so that 2147483648 still parses and is then refused by the range test; a
    // number too long even for this type ends in the same exception.
    long long value = 0;
    const auto [end, ec] = std::from_chars(token.data() + start, token.data() + token.size(), value, 10);
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && (value > INT_MAX || value < INT_MIN)))
        throw std::out_of_range("stoi argument out of range");
    if (ec != std::errc())
        throw std::invalid_argument("invalid stoi argument");
    return static_cast<int>(value);
}

// Converting a double beyond the int32 range is undefined, so the ends are clamped first. The
// negated comparisons also catch NaN, which becomes the minimum; 400.9 becomes 400.
std::int32_t truncateToInt32(double value)
{
    if (!(value > double(std::numeric_limits<std::int32_t>::min())))
        return std::numeric_limits<std::int32_t>::min();
    if (!(value < double(std::numeric_limits<std::int32_t>::max())))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

std::vector<std::uint32_t> parseGlyphs(std::string_view text)
{
    std::vector<std::uint32_t> glyphs;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && core::isXmlSpace(text[i]))
            ++i;
        if (i < text.size() && text[i] == '+')
            ++i;
        std::uint32_t value = 0;
        const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value, 10);
        // The end of the text fails here too, which is the normal way out. Any other text ends the
        // list but keeps what was read: "12 13 x 14" gives 12 and 13, and so would a number too
        // large for 32 bits in place of the x.
        if (ec != std::errc())
            break;
        glyphs.push_back(value);
        i = std::size_t(end - text.data());
    }
    return glyphs;
}

void parseTextObject(const pugi::xml_node& element, core::TextObject& text, const SkippedObjectHandler& skipped)
{
    text.font = unsignedAttribute(element, "Font");
    text.size = realAttribute(element, "Size", 9.0);
    text.italic = booleanAttribute(element, "Italic", false);
    text.weight = truncateToInt32(realAttribute(element, "Weight", 400.0));
    // Tested for presence first, so that an absent HScale stays empty and does not take the
    // fallback 0.
    if (element.attribute("HScale"))
        text.hScale = realAttribute(element, "HScale", 0.0);
    text.fill = booleanAttribute(element, "Fill", true);
    text.stroke = booleanAttribute(element, "Stroke", false);
    // A text code without X or Y continues at the previous code's value, as
    // producers write one X for the lines of a paragraph.
    double lastX = 0.0;
    double lastY = 0.0;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (hasLocalName(child, "CGTransform")) {
            core::CGTransform transform;
            transform.codePosition = child.attribute("CodePosition").as_ullong(0);
            // The format's default: a transform without a count covers one code.
            transform.codeCount = child.attribute("CodeCount").as_ullong(1);
            if (const pugi::xml_node glyphs = findChildByLocalName(child, "Glyphs"))
                transform.glyphs = parseGlyphs(elementText(glyphs));
            // A transform without a single readable glyph is dropped.
            if (!transform.glyphs.empty())
                text.cgTransforms.push_back(std::move(transform));
        } else if (hasLocalName(child, "StrokeColor")) {
            text.strokeColor = parseColor(child);
        } else if (hasLocalName(child, "FillColor")) {
            text.fillColor = parseColor(child);
        } else if (hasLocalName(child, "TextCode")) {
            core::TextCode code;
            // Both positions are stored before the spacing is read, so a code that is then left
            // out still sets where the next one continues. After X=10 Y=20, a code with only Y=30
            // lands at (10, 30).
            code.x = lastX = realAttribute(child, "X", lastX);
            code.y = lastY = realAttribute(child, "Y", lastY);
            code.text = elementText(child);
            const std::size_t count = utf8CharacterCount(code.text);
            // pugixml gives an empty string, not null, for a missing attribute, so the first
            // character can be tested directly.
            const char* deltaX = child.attribute("DeltaX").value();
            const char* deltaY = child.attribute("DeltaY").value();
            // A code whose spacing cannot be read is left out; the other
            // codes of the object still draw.
            try {
                if (*deltaX)
                    code.deltaX = parseDeltaList(deltaX, count);
                if (*deltaY)
                    code.deltaY = parseDeltaList(deltaY, count);
            } catch (const std::logic_error& error) {
                // invalid_argument or out_of_range of a number
                if (skipped)
                    skipped(text.id, "text code of text", error.what());
                continue;
            }
            text.textCodes.push_back(std::move(code));
        }
    }
}

void parsePathObject(const pugi::xml_node& element, core::PathObject& path)
{
    path.stroke = booleanAttribute(element, "Stroke", true);
    path.fill = booleanAttribute(element, "Fill", false);
    // Only this exact spelling selects EvenOdd; any other value, or none, keeps NonZero.
    if (std::string_view(element.attribute("Rule").value()) == "Even-Odd")
        path.rule = core::FillRule::EvenOdd;
    // When a child name occurs twice, the later one replaces the earlier.
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (hasLocalName(child, "StrokeColor"))
            path.strokeColor = parseColor(child);
        else if (hasLocalName(child, "FillColor"))
            path.fillColor = parseColor(child);
        else if (hasLocalName(child, "AbbreviatedData"))
            path.abbreviatedData = elementText(child);
    }
}

} // namespace

// Goes by lead bytes alone and does not check what follows them. A sequence cut off at the end
// counts as one character and carries i past the end, which stops the loop.
std::size_t utf8CharacterCount(std::string_view text)
{
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // A byte that starts no sequence counts as one character.
        const std::size_t length = std::max<std::size_t>(core::utf8SequenceLength(static_cast<unsigned char>(text[i])), 1);
        ++count;
        i += length;
    }
    return count;
}

// "g n v" stands for n times v, and a list shorter than count is filled up with its last value: "g
// 2 5 3" with count 5 gives 5 5 3 3 3.
std::vector<double> parseDeltaList(const char* text, std::size_t count)
{
    std::vector<double> values;
    if (!text || !*text)
        return values;
    const std::vector<std::string_view> tokens = splitWhitespace(text);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == "g") {
            // A run missing its number or value ends the list; the values before it are kept.
            if (i + 2 >= tokens.size())
                break;
            // Both tokens are read before repeats is tested, so a malformed value throws even in a
            // run that adds nothing.
            const int repeats = tokenToInt(tokens[i + 1]);
            const double value = tokenToDouble(tokens[i + 2]);
            i += 2;
            if (repeats <= 0)
                continue;
            // Runs stop at count, so a huge repeat number cannot claim memory beyond the text's
            // length: "1 g 1000000 2" with count 3 gives 1 2 2. Plain numbers are not capped and
            // can make the list longer than count, hence the test before subtracting.
            const std::size_t stillToFill = count > values.size() ? count - values.size() : 0;
            values.insert(values.end(), std::min<std::size_t>(std::size_t(repeats), stillToFill), value);
        } else {
            values.push_back(tokenToDouble(tokens[i]));
        }
    }
    // An empty list stays empty, having no last value to repeat.
    if (count > 0 && !values.empty() && values.size() < count)
        values.resize(count, values.back());
    return values;
}

void parseGraphicBase(const pugi::xml_node& element, core::GraphicBase& object)
{
    object.id = unsignedAttribute(element, "ID");
    const std::string_view boundary = element.attribute("Boundary").value();
    if (!boundary.empty())
        object.boundary = parseStBox(boundary);
    const std::string_view ctm = element.attribute("CTM").value();
    if (!ctm.empty()) {
        const std::vector<double> numbers = parseNumberList(ctm);
        // With fewer than six numbers the matrix stays unset; numbers after the sixth are ignored.
        if (numbers.size() >= 6)
            object.ctm = core::Matrix{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
    }
    if (element.attribute("DrawParam"))
        object.drawParam = unsignedAttribute(element, "DrawParam");
    if (element.attribute("LineWidth"))
        object.lineWidth = realAttribute(element, "LineWidth", 0.0);
}

void parseGraphicObjects(const pugi::xml_node& container, std::vector<std::shared_ptr<core::GraphicBase>>& target,
                         int blockDepth, const SkippedObjectHandler& skipped)
{
    for (pugi::xml_node child = container.first_child(); child; child = child.next_sibling()) {
        if (hasLocalName(child, "PageBlock")) {
            // Bounds the recursion: a block at the limit is passed over with everything in it.
            if (blockDepth >= OFDReader::kMaxPageBlockDepth)
                continue;
            auto block = std::make_shared<core::PageBlock>();
            // A block only groups; its own attributes place nothing, so one
            // that cannot be read does not cost the objects inside it.
            try {
                parseGraphicBase(child, *block);
            } catch (const std::logic_error&) {
                *block = core::PageBlock{};
            }
            // Runs outside the try above, since the inner call deals with unreadable objects
            // itself. The depth grows by one per block, not per sibling.
            parseGraphicObjects(child, block->children, blockDepth + 1, skipped);
            target.push_back(std::move(block));
            continue;
        }
        // Set before an object is parsed, so the handler below can name what failed.
        const char* kind = "";
        try {
            if (hasLocalName(child, "ImageObject")) {
                kind = "image";
                auto image = std::make_shared<core::ImageObject>();
                parseGraphicBase(child, *image);
                image->resourceId = unsignedAttribute(child, "ResourceID");
                // Added only once fully read, here and in the branches below, so a failed object
                // never lands half filled in target.
                target.push_back(std::move(image));
            } else if (hasLocalName(child, "TextObject")) {
                kind = "text";
                auto text = std::make_shared<core::TextObject>();
                parseGraphicBase(child, *text);
                parseTextObject(child, *text, skipped);
                target.push_back(std::move(text));
            } else if (hasLocalName(child, "PathObject")) {
                kind = "path";
                auto path = std::make_shared<core::PathObject>();
                parseGraphicBase(child, *path);
                parsePathObject(child, *path);
                target.push_back(std::move(path));
            }
        } catch (const std::logic_error& error) {
            // A number that cannot be read; one such object never costs the page.
            if (skipped)
                skipped(unsignedAttribute(child, "ID"), kind, error.what());
        }
    }
}

} // namespace ofd::reader
